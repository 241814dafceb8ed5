// The DWG reader's script and what the import makes of what it says: its
// conversions of the reader's objects (dwg2dxf-conversions.mjs gives it
// objects of the shapes LibreDWG hands over), damaged drawings that the
// reader reads past (opened with the reader's words, or refused with them,
// never blamed on the scale), and the unit the DXF export declares as
// LibreDWG reads it from the exported DWG.
//
// These tests need node and the reader that scripts/setup installs; where
// they are missing the tests are skipped, saying so.

#include "dxf/DxfImportSupport.h"

#include "formats/dxf/DwgReader.h"
#include "formats/dxf/OpenDWGio.h"
#include "model/VQRectangle.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"
#include "platform/Resources.h"
#include "support/ShapePoints.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const DwgReaderSetup* Installed()
{
    static const DwgReaderSetup setup = FindDwgReader();
    static const bool ready = !setup.node.isEmpty()
                              && QFileInfo::exists(setup.folder + "/node_modules/@mlightcad/libredwg-web/package.json");
    return ready ? &setup : nullptr;
}

#define REQUIRE_DWG_READER()                                                                                           \
    if (!Installed())                                                                                                  \
    GTEST_SKIP() << "Node.js or the DWG reader (tools/dwg/node_modules) is not installed here; scripts/setup "         \
                    "installs them"

class DwgHelperScript : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }
    UiLanguage m_language = UiLanguage::English;
};

TEST_F(DwgHelperScript, ItsConversionsOfTheReadersObjectsHold)
{
    REQUIRE_DWG_READER();
    QProcess run;
    run.setWorkingDirectory(Installed()->folder);
    // The cases beside this test's source, tests/dwg.
    const QString cases = QFileInfo(FixturePath(QStringLiteral("../dwg/dwg2dxf-conversions.mjs"))).absoluteFilePath();
    ASSERT_TRUE(QFileInfo::exists(cases)) << cases.toStdString();
    run.start(Installed()->node, {cases, QDir(Installed()->folder).filePath(QStringLiteral("dwg2dxf.mjs"))});
    ASSERT_TRUE(run.waitForFinished(120000));
    const std::string said = run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.exitCode(), 0) << said;
}

// A copy of a sample drawing with 32 bits flipped at places a fixed
// sequence picks: the linear congruential sequence computed in doubles, as
// the script that found these copies computed it in JavaScript, so that a
// seed gives the same copy on every machine.
QByteArray Flipped(const char* sample, std::uint32_t seed)
{
    QFile f(FixturePath(QStringLiteral("dwg/") + QString::fromLatin1(sample)));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray b = f.readAll();
    std::uint32_t rng = seed;
    const auto next = [&rng] {
        const double product = double(rng) * 1103515245.0;
        const double sum = product + 12345.0;
        rng = std::uint32_t(std::uint64_t(sum) & 0x7fffffffu);
        return rng;
    };
    for (int k = 0; k < 32; ++k) {
        const qsizetype at = 0x200 + qsizetype(next() % std::uint32_t(b.size() - 0x400));
        const int bit = int(next() % 8);
        b[at] = char(b[at] ^ (1 << bit));
    }
    return b;
}

struct Imported {
    int result = 0;
    FileProblem problem;
    std::vector<QString> errors;
    std::size_t objects = 0;
    QString path;
};

Imported ImportBytes(const QByteArray& bytes, const QTemporaryDir& dir, bool fitting)
{
    Imported out;
    out.path = dir.filePath(QStringLiteral("damaged plan.dwg"));
    QFile f(out.path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return out;
    f.close();
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    if (fitting)
        doc.GetLayer(0)->m_scaleIndex = 23;   // the metric table's automatic scale
    ScriptedImportHost host;
    out.result = ImportDwgFile(doc, out.path, 1000.0, true, host, out.problem, Installed());
    out.errors = host.errors;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        out.objects += doc.GetLayer(i)->m_shapes.Objects().size();
    return out;
}

// The reader reads these copies with checksums that do not match and every
// object its lists name: the drawing opens, and the import says that the
// reader found it damaged, in the reader's words.
TEST_F(DwgHelperScript, ADamagedDrawingWhoseListsAreWholeOpensSayingSo)
{
    REQUIRE_DWG_READER();
    for (const std::uint32_t seed : {3u, 11u}) {
        SCOPED_TRACE(seed);
        QTemporaryDir dir;
        const Imported got = ImportBytes(Flipped("2000_entities-2d.dwg", seed), dir, true);
        ASSERT_EQ(got.result, 1) << FileFailureText(FileAction::Open, got.path, got.problem).toStdString();
        EXPECT_GT(got.objects, 0u);
        const QString prefix = LoadQString(13022).section(QStringLiteral("%1"), 0, 0);
        const auto said = std::find_if(got.errors.begin(), got.errors.end(),
                                       [&](const QString& e) { return e.startsWith(prefix); });
        ASSERT_NE(said, got.errors.end());
        EXPECT_TRUE(said->contains(QStringLiteral("checksums that do not match"))) << said->toStdString();
        EXPECT_TRUE(said->contains(QStringLiteral("LibreDWG error"))) << said->toStdString();
        for (const QString& e : got.errors)
            EXPECT_NE(e, LoadQString(1037));
    }
    // The sound drawing says nothing of damage.
    QFile f(FixturePath(QStringLiteral("dwg/2000_entities-2d.dwg")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QTemporaryDir dir;
    const Imported sound = ImportBytes(f.readAll(), dir, true);
    ASSERT_EQ(sound.result, 1);
    for (const QString& e : sound.errors)
        EXPECT_FALSE(e.startsWith(LoadQString(13022).section(QStringLiteral("%1"), 0, 0))) << e.toStdString();
}

// A damaged copy in which the reader reads a dimension's point at 7e77: refused
// with the reader's words, never with the message that blames the scale.
TEST_F(DwgHelperScript, ADamagedDrawingBeyondReachIsRefusedWithTheReadersWords)
{
    REQUIRE_DWG_READER();
    QTemporaryDir dir;
    const Imported got = ImportBytes(Flipped("2000_entities-2d.dwg", 4), dir, false);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.problem.m_cause, FileProblem::Cause::DwgRefused);
    const QString text = FileFailureText(FileAction::Open, got.path, got.problem);
    EXPECT_TRUE(text.contains(QStringLiteral("damaged plan.dwg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("checksums that do not match"))) << text.toStdString();
    for (const QString& e : got.errors)
        EXPECT_NE(e, LoadQString(1037));
    EXPECT_EQ(got.objects, 0u);
}

// Its lists name no model space: refused with the reader's words.
TEST_F(DwgHelperScript, ADamagedDrawingWithoutModelSpaceIsRefused)
{
    REQUIRE_DWG_READER();
    QTemporaryDir dir;
    const Imported got = ImportBytes(Flipped("2000_entities-2d.dwg", 36), dir, true);
    EXPECT_EQ(got.result, 0);
    EXPECT_EQ(got.problem.m_cause, FileProblem::Cause::DwgRefused);
    const QString text = FileFailureText(FileAction::Open, got.path, got.problem);
    EXPECT_TRUE(text.contains(QStringLiteral("no model space"))) << text.toStdString();
    EXPECT_EQ(got.objects, 0u);
}

// The exported DWG declares the inch the DXF export writes in, as LibreDWG
// reads it.
TEST_F(DwgHelperScript, TheExportedDrawingDeclaresItsInchToLibreDwg)
{
    REQUIRE_DWG_READER();
    CSolvaneDoc doc;
    ASSERT_TRUE(doc.OnNewDocument(nullptr));
    doc.SetActiveLayerIndex(0);
    auto* frame = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                             {LongPoint{0, 0}, LongPoint{IntToFixed(720), 0}, LongPoint{IntToFixed(720), IntToFixed(360)},
                              LongPoint{0, IntToFixed(360)}});
    frame->UpdateExtents();
    doc.GetLayer(0)->m_shapes.Add(frame);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.dwg"));
    ScriptedImportHost host;
    FileProblem problem;
    if (!ExportDWG(doc, path, host, problem))
        GTEST_SKIP() << "the DWG writer is not installed here: "
                     << FileFailureText(FileAction::Save, path, problem).toStdString();
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray head = f.read(qint64(kDwgHeadSize));
    const std::unique_ptr<cad::Database> db =
        ReadDwg(path, {reinterpret_cast<const unsigned char*>(head.constData()), std::size_t(head.size())},
                *Installed());
    ASSERT_TRUE(db);
    EXPECT_EQ(db->insUnits, 1);
}

} // namespace
