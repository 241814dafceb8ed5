#pragma once
// The DXF fixtures that ezdxf made (tests/fixtures/dxf/make.py) and what it
// says it wrote into each (expected.json), for the reader's and the
// import's tests.

#include "exchange/CadDatabase.h"
#include "exchange/DxfReader.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

inline std::vector<unsigned char> DxfFixtureBytes(const QString& name)
{
    QFile f(FixturePath(QStringLiteral("dxf/") + name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
    const QByteArray a = f.readAll();
    return {a.begin(), a.end()};
}

// Every fixture's description, in the order make.py wrote them.
inline const QJsonArray& DxfExpected()
{
    static const QJsonArray expected = [] {
        QFile f(FixturePath(QStringLiteral("dxf/expected.json")));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(f.readAll()).array();
    }();
    return expected;
}

inline QJsonObject DxfExpectedFor(const QString& file)
{
    for (const QJsonValue& v : DxfExpected()) {
        if (v.toObject().value("file").toString() == file)
            return v.toObject();
    }
    ADD_FAILURE() << "no description of " << file.toStdString();
    return {};
}

inline cad::Point3 JsonPoint(const QJsonValue& v)
{
    const QJsonArray a = v.toArray();
    return {a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble()};
}

inline std::unique_ptr<cad::Database> ReadDxfFixture(const QString& name)
{
    const std::vector<unsigned char> bytes = DxfFixtureBytes(name);
    return ReadDxf(bytes);
}
