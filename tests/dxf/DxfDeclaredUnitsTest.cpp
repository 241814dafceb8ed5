// The DXF file declares the unit it is written in, the paper drawing's inch,
// so that readers take it at its size: ezdxf reads the declaration from a
// file of version AC1006, our own import proposes the inch and brings the
// drawing back as large as it was.

#include "DxfTestSupport.h"
#include "dxf/DxfImportSupport.h"

#include "exchange/DxfReader.h"
#include "model/VQRectangle.h"
#include "platform/Language.h"
#include "support/ShapePoints.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A plan of 10 by 5 inches on paper (720 by 360 drawing units), its layer
// at 1 : 50.
void TenByFiveInches(CSolvaneDoc& doc)
{
    NewDrawing(doc, "Plan");
    AddShape(*doc.GetLayer(0),
             WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(720, 0), P(720, 360), P(0, 360)}));
    for (int i = 0; i < 64; ++i) {
        ScalePair r;
        doc.GetScaleRatio(i, r);
        if (r.numerator == 1 && r.denominator == 50) {
            doc.GetLayer(0)->m_scaleIndex = i;
            break;
        }
    }
}

std::span<const unsigned char> Bytes(const std::string& s)
{
    return {reinterpret_cast<const unsigned char*>(s.data()), s.size()};
}

TEST(DxfDeclaredUnits, EzdxfReadsTheInchFromAnAC1006File)
{
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                               : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";
    CSolvaneDoc doc;
    TenByFiveInches(doc);
    const std::string bytes = WriteToString(doc);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("plan.dxf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    // ezdxf's own reading of the header: the version, the unit, the
    // measurement system, and the extents in that unit.
    const QString script = QStringLiteral(
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "h = doc.header\n"
        "print(h['$ACADVER'], h.get('$INSUNITS', -1), h.get('$MEASUREMENT', -1),"
        " doc.units, round(h['$EXTMAX'][0], 6), round(h['$EXTMAX'][1], 6))\n");
    QProcess run;
    run.start(python, {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(run.waitForFinished(120000));
    ASSERT_EQ(run.exitCode(), 0) << run.readAllStandardError().toStdString();
    const QStringList said = QString::fromUtf8(run.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    ASSERT_EQ(said.size(), 6) << said.join(' ').toStdString();
    EXPECT_EQ(said[1], QStringLiteral("1"));   // inches
    EXPECT_EQ(said[2], QStringLiteral("0"));   // English
    EXPECT_EQ(said[3], QStringLiteral("1"));
    EXPECT_EQ(said[4].toDouble(), 10.0);
    EXPECT_EQ(said[5].toDouble(), 5.0);
    // The file is the AC1006 file it was.
    EXPECT_NE(bytes.find("AC1006"), std::string::npos);
}

// Our import proposes the unit the file declares and, taking it at 1 : 1 in
// a drawing of the same units, brings the plan back at its size.
TEST(DxfDeclaredUnits, OurImportProposesTheInchAndBringsThePlanBackAtItsSize)
{
    const UiLanguage language = InterfaceLanguage();
    SetInterfaceLanguage(UiLanguage::English);
    CSolvaneDoc original;
    TenByFiveInches(original);
    const std::string bytes = WriteToString(original);
    {
        const std::unique_ptr<cad::Database> db = ReadDxf(Bytes(bytes));
        EXPECT_EQ(db->version, "AC1006");
        EXPECT_EQ(db->insUnits, 1);
        EXPECT_EQ(db->measurement, 0);
    }
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    doc.SetUnitCode(original.UnitCode());
    doc.SetEnglishUnits(original.EnglishUnits());
    int oneToOne = -1;
    for (int i = 0; i < 64 && oneToOne < 0; ++i) {
        ScalePair r;
        doc.GetScaleRatio(i, r);
        if (r.numerator == 1 && r.denominator == 1)
            oneToOne = i;
    }
    ASSERT_GE(oneToOne, 0);
    doc.GetLayer(0)->m_scaleIndex = oneToOne;
    ScriptedImportHost host;
    FileProblem problem;
    double proposed = -1.0;
    bool proposedMetric = true;
    const auto ask = [&](double& units, bool& metric) {
        proposed = units;
        proposedMetric = metric;
        return true;
    };
    ASSERT_EQ(ImportDWG(doc, [&](cad::ProgressMeter& meter) { return ReadDxf(Bytes(bytes), {}, &meter); }, 1000.0,
                        true, host, problem, ask),
              1);
    EXPECT_EQ(proposed, 12.0);   // per foot: the inch
    EXPECT_FALSE(proposedMetric);
    LongRect r;
    doc.GetExtents(r, true);
    EXPECT_NEAR((std::int64_t(r.right) - r.left) / 65536.0, 720.0, 0.5);
    EXPECT_NEAR((std::int64_t(r.bottom) - r.top) / 65536.0, 360.0, 0.5);
    SetInterfaceLanguage(language);
}

} // namespace
