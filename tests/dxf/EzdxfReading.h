#pragma once
// ezdxf, another vendor's DXF library (the Debian package python3-ezdxf),
// reading the DXF our writer writes, for the tests that take their
// expectations from it.

#include "support/InterfaceScope.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

inline QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

inline bool HaveEzdxf()
{
    QProcess probe;
    probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

// A test that reads our DXF with ezdxf, written under the English
// interface; skipped where ezdxf is missing.
class EzdxfUnderEnglish : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!HaveEzdxf())
            GTEST_SKIP() << "python3-ezdxf is not installed here; scripts/setup installs it";
    }

private:
    InterfaceScope m_interface{UiLanguage::English, CodePage::Western};
};

// The entities of model space as ezdxf reads a DXF file's bytes, in
// order: kind, polyline flags and widths, points, an arc's radius and angles.
inline QJsonArray EzdxfEntities(const std::string& bytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("drawing.dxf"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
            ADD_FAILURE() << "the DXF could not be written";
            return {};
        }
    }
    static const QString script = QStringLiteral(
        "import sys, json, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "out = []\n"
        "for e in doc.modelspace():\n"
        "    d = {'kind': e.dxftype()}\n"
        "    if e.dxftype() == 'POLYLINE':\n"
        "        d['closed'] = e.is_closed\n"
        "        d['widths'] = [e.dxf.get('default_start_width', 0.0), e.dxf.get('default_end_width', 0.0)]\n"
        "        d['points'] = [[v.dxf.location[0], v.dxf.location[1]] for v in e.vertices]\n"
        "    elif e.dxftype() == 'LINE':\n"
        "        d['points'] = [[e.dxf.start[0], e.dxf.start[1]], [e.dxf.end[0], e.dxf.end[1]]]\n"
        "    elif e.dxftype() in ('SOLID', 'TRACE'):\n"
        "        d['points'] = [[p[0], p[1]] for p in (e.dxf.vtx0, e.dxf.vtx1, e.dxf.vtx2, e.dxf.get('vtx3', e.dxf.vtx2))]\n"
        "    elif e.dxftype() == 'ARC':\n"
        "        d['points'] = [[e.dxf.center[0], e.dxf.center[1]]]\n"
        "        d['radius'] = e.dxf.radius\n"
        "        d['angles'] = [e.dxf.start_angle, e.dxf.end_angle]\n"
        "    out.append(d)\n"
        "print(json.dumps(out))\n");
    QProcess run;
    run.start(Python(), {QStringLiteral("-c"), script, path});
    if (!run.waitForFinished(120000) || run.exitCode() != 0) {
        ADD_FAILURE() << "ezdxf did not read the file: " << run.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(run.readAllStandardOutput()).array();
}
