// The DWG import's side of the helper program, without Node.js: what the
// first bytes of a file tell (DWG or not, the version, a password), the
// refusals before anything runs (node or the reader missing, a protected
// drawing), and the helper's every way to end, played by small shell
// scripts standing in for node: refused, crashed, out of time, too much
// output, output that is no DXF, a Cancel that kills it, and the good case.

#include "dxf/DxfImportSupport.h"

#include "formats/dxf/DwgReader.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <vector>

namespace {

using Cause = cad::ImportError::Cause;

std::vector<unsigned char> Head(const char* version, std::uint32_t securityFlags = 0)
{
    std::vector<unsigned char> head(kDwgHeadSize, 0);
    for (int i = 0; i < 6 && version[i]; ++i)
        head[std::size_t(i)] = static_cast<unsigned char>(version[i]);
    for (int i = 0; i < 4; ++i)
        head[0x18 + std::size_t(i)] = static_cast<unsigned char>(securityFlags >> (8 * i));
    return head;
}

struct SniffCase {
    const char* name;
    std::vector<unsigned char> head;
    bool isDwg;
    bool known;
    bool passwordProtected;
    bool older = false;
};

void PrintTo(const SniffCase& c, std::ostream* os)
{
    *os << c.name;
}

class DwgSniff : public ::testing::TestWithParam<SniffCase> {};

TEST_P(DwgSniff, FirstBytesTellTheKindVersionAndPassword)
{
    const SniffCase& c = GetParam();
    const DwgSignature s = SniffDwg(c.head);
    EXPECT_EQ(s.isDwg, c.isDwg);
    EXPECT_EQ(s.known, c.known);
    EXPECT_EQ(s.passwordProtected, c.passwordProtected);
    EXPECT_EQ(s.older, c.older);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, DwgSniff,
    ::testing::Values(SniffCase{"R11", Head("AC1009"), true, true, false},
                      SniffCase{"R14", Head("AC1014"), true, true, false},
                      // Before 2004 the word at 0x18 is no security flag.
                      SniffCase{"2000 with bytes at 0x18", Head("AC1015", 0xFFFFFFFF), true, true, false},
                      SniffCase{"2004", Head("AC1018"), true, true, false},
                      SniffCase{"2004 encrypted", Head("AC1018", 0x1), true, true, true},
                      SniffCase{"2007 encrypted", Head("AC1021", 0x3), true, true, true},
                      SniffCase{"2013 signed only", Head("AC1027", 0x30), true, true, false},
                      SniffCase{"2018 encrypted", Head("AC1032", 0x1), true, true, true},
                      // Before R11: older than the reader takes.
                      SniffCase{"R10", Head("AC1006"), true, false, false, true},
                      SniffCase{"R9", Head("AC1004"), true, false, false, true},
                      SniffCase{"R2.6", Head("AC1003"), true, false, false, true},
                      SniffCase{"R2.10", Head("AC2.10"), true, false, false, true},
                      SniffCase{"R1.1", Head("MC0.0"), true, false, false, true},
                      SniffCase{"a version after 2018", Head("AC1040"), true, false, false},
                      SniffCase{"letters after AC", Head("ACAD10"), false, false, false},
                      SniffCase{"a zip file", {0x50, 0x4B, 0x03, 0x04, 0x14, 0x00, 0x00}, false, false, false},
                      SniffCase{"DXF text", Head("0\nSECT"), false, false, false},
                      SniffCase{"five bytes", {'A', 'C', '1', '0', '1'}, false, false, false},
                      SniffCase{"nothing", {}, false, false, false}));

// A folder standing in for tools/dwg: the script's name and the package's
// manifest, and a "node" that is a shell script of the test's.
class FakeHelper {
public:
    FakeHelper()
    {
        QDir dir(m_dir.path());
        dir.mkpath(QStringLiteral("reader/node_modules/@mlightcad/libredwg-web"));
        Write(QStringLiteral("reader/dwg2dxf.mjs"), "// stands in for the script\n");
        Write(QStringLiteral("reader/node_modules/@mlightcad/libredwg-web/package.json"), "{}\n");
        m_setup.folder = dir.filePath(QStringLiteral("reader"));
        m_setup.node = dir.filePath(QStringLiteral("node"));
        m_setup.timeLimitMs = 20'000;
    }

    // The fake node runs this shell text.
    void Node(const QByteArray& body)
    {
        Write(QStringLiteral("node"), "#!/bin/sh\n" + body + "\n");
        QFile::setPermissions(m_setup.node, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

    void Write(const QString& name, const QByteArray& bytes) const
    {
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    DwgReaderSetup& Setup() { return m_setup; }

private:
    QTemporaryDir m_dir;
    DwgReaderSetup m_setup;
};

// Whether the process of that id is gone (reaped: no zombie either).
bool ProcessGone(const QString& pidFile)
{
    QFile f(pidFile);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const pid_t pid = pid_t(f.readAll().trimmed().toLongLong());
    return pid > 0 && kill(pid, 0) == -1 && errno == ESRCH;
}

cad::ImportError::Cause CauseOf(const std::function<void()>& run, std::string* detail = nullptr)
{
    try {
        run();
    } catch (const cad::ImportError& e) {
        if (detail)
            *detail = e.m_detail;
        return e.m_cause;
    }
    ADD_FAILURE() << "not refused";
    return Cause::Damaged;
}

TEST(DwgBeforeRun, RefusesWithoutRunningAnything)
{
    FakeHelper fake;
    // A node that would leave a mark if it ran.
    fake.Node("touch \"" + fake.Path(QStringLiteral("ran")).toUtf8() + "\"; exit 2");
    const auto read = [&](const std::vector<unsigned char>& head, const DwgReaderSetup& setup) {
        return [&, head, setup] { ReadDwg(fake.Path(QStringLiteral("plan.dwg")), head, setup); };
    };
    std::string detail;
    EXPECT_EQ(CauseOf(read(Head("PK\x03\x04zz"), fake.Setup())), Cause::NotDxf);
    EXPECT_EQ(CauseOf(read(Head("AC1006"), fake.Setup()), &detail), Cause::DwgTooOld);
    EXPECT_EQ(detail, "AC1006 (R10)");
    EXPECT_EQ(CauseOf(read(Head("AC1003"), fake.Setup()), &detail), Cause::DwgTooOld);
    EXPECT_EQ(detail, "AC1003 (R2.6)");
    EXPECT_EQ(CauseOf(read(Head("AC1.50"), fake.Setup()), &detail), Cause::DwgTooOld);
    EXPECT_EQ(detail, "AC1.50");
    EXPECT_EQ(CauseOf(read(Head("AC1040"), fake.Setup()), &detail), Cause::DwgUnknownVersion);
    EXPECT_EQ(detail, "AC1040");
    // A password comes before any question of what is installed.
    DwgReaderSetup noNode = fake.Setup();
    noNode.node.clear();
    EXPECT_EQ(CauseOf(read(Head("AC1032", 1), noNode)), Cause::DwgProtected);
    EXPECT_EQ(CauseOf(read(Head("AC1032"), noNode)), Cause::DwgNodeMissing);
    DwgReaderSetup missingNode = fake.Setup();
    missingNode.node = fake.Path(QStringLiteral("no-such-node"));
    EXPECT_EQ(CauseOf(read(Head("AC1032"), missingNode)), Cause::DwgNodeMissing);
    DwgReaderSetup noPackage = fake.Setup();
    QFile::remove(fake.Path(QStringLiteral("reader/node_modules/@mlightcad/libredwg-web/package.json")));
    EXPECT_EQ(CauseOf(read(Head("AC1032"), noPackage), &detail), Cause::DwgReaderMissing);
    EXPECT_EQ(QString::fromStdString(detail), QDir::toNativeSeparators(fake.Setup().folder));
    EXPECT_FALSE(QFileInfo::exists(fake.Path(QStringLiteral("ran"))));
}

struct RunCase {
    const char* name;
    QByteArray node;      // the fake node's shell text
    Cause cause;
    const char* detail;   // what the detail holds; null: not checked
    int timeLimitMs = 20'000;
    std::uint64_t outputLimit = 1 << 20;
};

void PrintTo(const RunCase& c, std::ostream* os)
{
    *os << c.name;
}

class DwgHelperEnds : public ::testing::TestWithParam<RunCase> {};

TEST_P(DwgHelperEnds, EachEndIsRefusedWithItsCause)
{
    const RunCase& c = GetParam();
    FakeHelper fake;
    const QByteArray pidFile = fake.Path(QStringLiteral("pid")).toUtf8();
    fake.Node("echo $$ > \"" + pidFile + "\"\n" + c.node);
    fake.Setup().timeLimitMs = c.timeLimitMs;
    fake.Setup().outputLimit = c.outputLimit;
    std::string detail;
    const char* const outside[][2] = {{"NODE_OPTIONS", "--require /nowhere.js"}, {"NODE_PATH", "/nowhere"},
                                      {"NODE_V8_COVERAGE", "/nowhere"}, {"NODE_DEBUG", "module"},
                                      {"SOLVANE_TEST_SECRET", "hidden"}};
    for (const auto& v : outside)
        qputenv(v[0], v[1]);
    const Cause cause =
        CauseOf([&] { ReadDwg(fake.Path(QStringLiteral("plan.dwg")), Head("AC1032"), fake.Setup()); }, &detail);
    for (const auto& v : outside)
        qunsetenv(v[0]);
    EXPECT_EQ(cause, c.cause);
    if (c.detail) {
        EXPECT_EQ(detail, c.detail);
    }
    // Whatever the end, the helper is gone when the reading returns.
    EXPECT_TRUE(ProcessGone(QString::fromUtf8(pidFile)));
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DwgHelperEnds,
    ::testing::Values(
        RunCase{"refused", "echo 'the drawing is damaged: a section is missing' >&2\nexit 2", Cause::DwgRefused,
                "the drawing is damaged: a section is missing"},
        // Only the first line that says something, without control characters.
        RunCase{"refused, words cleaned", "printf '\\n  \\n bad\\tbytes \\n more\\n' >&2\nexit 2", Cause::DwgRefused,
                "bad bytes"},
        RunCase{"reader not loaded", "exit 3", Cause::DwgReaderMissing, nullptr},
        RunCase{"other exit", "echo 'oops' >&2\nexit 7", Cause::DwgReaderFailed, "oops"},
        RunCase{"crashed", "echo 'abort' >&2\nkill -SEGV $$", Cause::DwgReaderFailed, "abort"},
        // Killed without a word: the signal that ended it is said.
        RunCase{"killed", "kill -KILL $$", Cause::DwgReaderFailed, "it was ended by signal 9 (SIGKILL), as a program is when it runs out of memory or is "
                "stopped from outside."},
        // Node.js out of its heap: its fatal error, not the state of its heap before it.
        RunCase{"out of memory",
                "printf '\\n<--- Last few GCs --->\\n[1:0x1]  100 ms: Mark-Compact\\n\\nFATAL ERROR: Reached heap "
                "limit Allocation failed - JavaScript heap out of memory\\n 1: 0xb8 node::Abort()\\n' >&2\nkill -ABRT $$",
                Cause::DwgReaderFailed, "FATAL ERROR: Reached heap limit Allocation failed - JavaScript heap out of memory"},
        RunCase{"out of time", "exec sleep 30", Cause::DwgTimedOut, "1", 300},
        // Said as what it is, not as a drawing of too many objects.
        RunCase{"too much output", "exec yes 0", Cause::DwgOutputTooLarge, "1", 20'000, 64 * 1024},
        RunCase{"output no DXF", "echo 'hello'", Cause::DwgBadOutput, "0"},
        RunCase{"output cut short", "printf '0\\nSECTION\\n2\\nENTITIES\\n0\\nLINE\\n'", Cause::DwgBadOutput,
                nullptr},
        // What would steer node from outside never reaches it.
        RunCase{"environment", "echo \"[$NODE_OPTIONS$NODE_PATH$NODE_V8_COVERAGE$NODE_DEBUG$SOLVANE_TEST_SECRET]\" >&2\nexit 2",
                Cause::DwgRefused, "[]"}));

TEST(DwgHelper, ArgumentsGoAsAListAndTheOutputIsRead)
{
    FakeHelper fake;
    // A name no shell would pass through unquoted.
    const QString drawing = fake.Path(QStringLiteral("-plan 'a' \"b\" $(x) ;.dwg"));
    fake.Write(QFileInfo(drawing).fileName(), "AC1032");
    const QByteArray args = fake.Path(QStringLiteral("args")).toUtf8();
    fake.Node("for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + args + "\"; done\n"
              "printf '0\\nSECTION\\n2\\nENTITIES\\n0\\nLINE\\n8\\nWalls\\n10\\n1.5\\n20\\n2\\n30\\n0\\n"
              "11\\n3\\n21\\n4.25\\n31\\n0\\n0\\nENDSEC\\n0\\nEOF\\n'");
    const std::unique_ptr<cad::Database> db = ReadDwg(drawing, Head("AC1032"), fake.Setup());
    ASSERT_TRUE(db);
    ASSERT_EQ(db->modelSpace.size(), 1u);
    const auto* line = dynamic_cast<const cad::Line*>(db->modelSpace[0].get());
    ASSERT_TRUE(line);
    EXPECT_EQ(line->start, (cad::Point3{1.5, 2.0, 0.0}));
    EXPECT_EQ(line->end, (cad::Point3{3.0, 4.25, 0.0}));
    EXPECT_EQ(db->layers[line->layer].name, "Walls");

    QFile f(QString::fromUtf8(args));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("--max-old-space-size=%1").arg(fake.Setup().heapLimitMb));
    EXPECT_EQ(lines[1], QDir(fake.Setup().folder).filePath(QStringLiteral("dwg2dxf.mjs")));
    EXPECT_EQ(lines[2], QFileInfo(drawing).absoluteFilePath());
}

TEST(DwgHelper, CancelKillsTheHelper)
{
    FakeHelper fake;
    const QByteArray pidFile = fake.Path(QStringLiteral("pid")).toUtf8();
    fake.Node("echo $$ > \"" + pidFile + "\"\nexec sleep 30");
    ScriptedImportHost::Meter meter;
    meter.cancelAtStep = 2;
    EXPECT_THROW(ReadDwg(fake.Path(QStringLiteral("plan.dwg")), Head("AC1032"), fake.Setup(), {}, &meter),
                 cad::UserBreak);
    EXPECT_EQ(meter.steps, 2);
    EXPECT_TRUE(ProcessGone(QString::fromUtf8(pidFile)));
}

// A small file gets small limits: a few kilobytes of DWG take neither
// gigabytes nor minutes, and never become a gigabyte of DXF.
TEST(DwgHelper, LimitsFollowTheFileSize)
{
    const DwgReaderSetup setup;
    const DwgHelperLimits small = HelperLimitsFor(setup, 4900);
    EXPECT_LE(small.timeLimitMs, 30'000);
    EXPECT_LE(small.memoryLimit, 2200ull << 20);
    EXPECT_LE(small.outputLimit, 40ull << 20);
    // Larger files get more, up to the setup's limits.
    const DwgHelperLimits large = HelperLimitsFor(setup, 20ull << 20);
    EXPECT_GT(large.timeLimitMs, small.timeLimitMs);
    EXPECT_GT(large.outputLimit, 2 * (20ull << 20));
    const DwgHelperLimits huge = HelperLimitsFor(setup, 1ull << 50);
    EXPECT_EQ(huge.timeLimitMs, setup.timeLimitMs);
    EXPECT_EQ(huge.memoryLimit, setup.memoryLimit);
    EXPECT_EQ(huge.outputLimit, setup.outputLimit);
    // No limit of the setup's is raised.
    DwgReaderSetup tight;
    tight.timeLimitMs = 300;
    tight.outputLimit = 1000;
    tight.memoryLimit = 0;
    const DwgHelperLimits held = HelperLimitsFor(tight, 4900);
    EXPECT_EQ(held.timeLimitMs, 300);
    EXPECT_EQ(held.outputLimit, 1000u);
    EXPECT_EQ(held.memoryLimit, 0u);
}

// A helper that floods its output for a small file is stopped at the small
// file's limit, and the message says so.
TEST(DwgHelper, AFloodForASmallFileIsStoppedAndSaidSo)
{
    FakeHelper fake;
    const QString drawing = fake.Path(QStringLiteral("small.dwg"));
    fake.Write(QStringLiteral("small.dwg"), QByteArray(4900, 'x'));
    fake.Node("exec yes 0");
    fake.Setup().outputLimit = 1ull << 30;
    std::string detail;
    EXPECT_EQ(CauseOf([&] { ReadDwg(drawing, Head("AC1032"), fake.Setup()); }, &detail), Cause::DwgOutputTooLarge);
    EXPECT_EQ(detail, std::to_string((HelperLimitsFor(fake.Setup(), 4900).outputLimit + (1 << 20) - 1) >> 20));
    EXPECT_LE(std::stoull(detail), 40u);
}

// A build whose folder is outside the source tree finds the tree's reader,
// and a message about a missing reader names a folder that is there.
TEST(DwgHelper, ABuildOutsideTheTreeFindsTheTreesReader)
{
    QTemporaryDir elsewhere;
    const QByteArray saved = qgetenv("SOLVANE_DWG_READER");
    qunsetenv("SOLVANE_DWG_READER");
    const DwgReaderSetup setup = FindDwgReader(QDir(elsewhere.path()).filePath(QStringLiteral("build")));
    if (!saved.isNull())
        qputenv("SOLVANE_DWG_READER", saved);
    EXPECT_EQ(setup.folder, QDir::cleanPath(FixturePath(QStringLiteral("../../tools/dwg"))));
    EXPECT_TRUE(QFileInfo(setup.folder).isDir());
}

// Through the import, as the open command runs it: the file's name and the
// cause in the message, nothing left in the drawing.
struct ImportCase {
    const char* name;
    QByteArray file;                   // the .dwg's bytes
    bool withNode;                     // the fake node is there (and refuses)
    FileProblem::Cause cause;
    const char* inMessage;             // a piece of the message's second line
};

void PrintTo(const ImportCase& c, std::ostream* os)
{
    *os << c.name;
}

class DwgImportRefusal : public ::testing::TestWithParam<ImportCase> {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }
    UiLanguage m_language = UiLanguage::English;
};

QByteArray Bytes(const std::vector<unsigned char>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

TEST_P(DwgImportRefusal, SaysWhyAndLeavesTheDrawingEmpty)
{
    const ImportCase& c = GetParam();
    FakeHelper fake;
    fake.Node("echo 'the drawing is damaged: a page is missing (LibreDWG error 512)' >&2\nexit 2");
    if (!c.withNode)
        fake.Setup().node.clear();
    const QString path = fake.Path(QStringLiteral("Site plan.dwg"));
    fake.Write(QStringLiteral("Site plan.dwg"), c.file);

    CSolvaneDoc doc;
    NewImportDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    EXPECT_EQ(ImportDwgFile(doc, path, 1000.0, true, host, problem, &fake.Setup()), 0);
    EXPECT_EQ(problem.m_cause, c.cause);
    const QString text = FileFailureText(FileAction::Open, path, problem);
    EXPECT_TRUE(text.contains(QStringLiteral("Site plan.dwg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.inMessage))) << text.toStdString();
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.Objects().size(), 0u);

    // The check the open command makes before its dialogs says the same.
    FileProblem early;
    if (c.cause != FileProblem::Cause::DwgRefused) {
        EXPECT_FALSE(CheckDwgReadable(path, fake.Setup(), early));
        EXPECT_EQ(early.m_cause, c.cause);
    } else {
        EXPECT_TRUE(CheckDwgReadable(path, fake.Setup(), early));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, DwgImportRefusal,
    ::testing::Values(
        ImportCase{"not a DWG", "0\nSECTION\n", true, FileProblem::Cause::NotADrawing, "not a drawing"},
        ImportCase{"empty", "", true, FileProblem::Cause::Empty, nullptr},
        ImportCase{"protected", Bytes(Head("AC1027", 1)), true, FileProblem::Cause::DwgProtected, "password"},
        ImportCase{"unknown version", Bytes(Head("AC1040")), true, FileProblem::Cause::DwgUnknownVersion, "AC1040"},
        ImportCase{"older version", Bytes(Head("AC1004")), true, FileProblem::Cause::DwgTooOld,
                   "version AC1004 (R9), older than the program reads"},
        ImportCase{"no node", Bytes(Head("AC1015")), false, FileProblem::Cause::DwgNodeMissing, "scripts/setup"},
        ImportCase{"refused by the reader", Bytes(Head("AC1015")), true, FileProblem::Cause::DwgRefused,
                   "a page is missing"}));

} // namespace
