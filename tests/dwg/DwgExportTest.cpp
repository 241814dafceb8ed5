// The DWG export: the drawing as our DXF writer writes it, made a DWG by
// the DWG writer's helper (acad-ts under Node.js), checked by our own DWG
// import, which reads with LibreDWG, a reader independent of the writer.
// A drawing saved as DWG and imported back gives the same objects as the
// DXF our writer makes of it, for texts of code page 1252 and of 932; the
// reader's own entities agree with those of the DXF. Every end of the
// helper (played by small shell scripts standing in for node) is refused
// with its cause, leaves a file of that name as it was and no temporary
// file; Cancel kills the helper; a failed export keeps no later export or
// import from working.
//
// The tests of the real helper need node and the packages scripts/setup
// installs in tools/dwg; where node cannot be installed they are skipped,
// saying so.

#include "dxf/DxfImportSupport.h"

#include "document/ScaleTables.h"
#include "exchange/DxfReader.h"
#include "formats/dxf/DwgReader.h"
#include "formats/dxf/DwgWriter.h"
#include "formats/dxf/DxfWriter.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"
#include "platform/WholeFile.h"
#include "support/EveryKindDrawing.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <typeinfo>

namespace {

using Cause = FileProblem::Cause;

// The helpers as this machine has them; null when node or a package is not
// installed here.
const DwgWriterSetup* InstalledWriter()
{
    static const DwgWriterSetup setup = FindDwgWriter();
    static const bool ready =
        !setup.node.isEmpty()
        && QFileInfo::exists(setup.folder + "/node_modules/@node-projects/acad-ts/package.json")
        && QFileInfo::exists(setup.folder + "/node_modules/@mlightcad/libredwg-web/package.json");
    return ready ? &setup : nullptr;
}

const DwgReaderSetup* InstalledReader()
{
    static const DwgReaderSetup setup = FindDwgReader();
    return InstalledWriter() ? &setup : nullptr;
}

#define REQUIRE_DWG_HELPERS()                                                                                          \
    if (!InstalledWriter())                                                                                            \
    GTEST_SKIP() << "Node.js or the DWG reader and writer (tools/dwg/node_modules) are not installed here; "           \
                    "scripts/setup installs them"

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

std::vector<std::string> Entries(const QString& folder)
{
    std::vector<std::string> out;
    for (const QString& name : QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        out.push_back(name.toStdString());
    return out;
}

using Names = std::vector<std::string>;

// The system's temporary folder, for the length of a test, is a folder of
// its own: what an export leaves there is seen, and nothing else is.
class OwnTempFolder {
public:
    OwnTempFolder() : m_old(qgetenv("TMPDIR")), m_had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        qputenv("TMPDIR", m_dir.path().toUtf8());
    }
    ~OwnTempFolder()
    {
        if (m_had)
            qputenv("TMPDIR", m_old);
        else
            qunsetenv("TMPDIR");
    }
    OwnTempFolder(const OwnTempFolder&) = delete;
    OwnTempFolder& operator=(const OwnTempFolder&) = delete;
    QString Path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_had;
};

// Interface language and system code page of a test, put back after it.
class CodePageScope {
public:
    explicit CodePageScope(int codePage) : m_language(InterfaceLanguage()), m_codePage(CodePage::System())
    {
        SetInterfaceLanguage(UiLanguage::English);
        CodePage::SetSystem(codePage);
    }
    ~CodePageScope()
    {
        SetInterfaceLanguage(m_language);
        CodePage::SetSystem(m_codePage);
    }
    CodePageScope(const CodePageScope&) = delete;
    CodePageScope& operator=(const CodePageScope&) = delete;

private:
    UiLanguage m_language;
    int m_codePage;
};

// A text of one line at the point given, in a frame wide enough to hold
// it whole.
CVQText* Text(const std::string& bytes, LongPoint at)
{
    auto* text = WithPoints(new CVQText(CVQText::kFixedFrame),
                            {at, LongPoint{at.x + 400 * 0x10000, at.y}, LongPoint{at.x + 400 * 0x10000, at.y + 12 * 0x10000},
                             LongPoint{at.x, at.y + 12 * 0x10000}});
    CStyledTextStyle style;
    style.m_font = TextParams().m_font;
    for (const char c : bytes)
        text->GetBody().AppendChar(c, style);
    text->UpdateExtents();
    return text;
}

// Every kind of object the DXF writer writes (the drawing of every kind of
// the classic formats), spread over four layers, and a layer of texts in
// the system code page.
struct DrawingCase {
    const char* name;
    int codePage;
    const char* textLayer;              // UTF-8
    std::vector<std::string> texts;     // in the code page
};

void PrintTo(const DrawingCase& c, std::ostream* os)
{
    *os << c.name;
}

void FillDrawing(CSolvaneDoc& doc, const DrawingCase& c)
{
    classicdrawing::FillEveryKind(doc);
    CLayer* first = doc.GetLayer(0);
    CLayer* walls = doc.AddLayer("Walls");
    CLayer* doors = doc.AddLayer("Doors");
    // Every third object to each of the new layers, in order.
    std::vector<CVQShape*> kept;
    const std::vector<CVQShape*> all(first->m_shapes.begin(), first->m_shapes.end());
    for (std::size_t i = 0; i < all.size(); ++i) {
        CLayer* to = i % 3 == 1 ? walls : i % 3 == 2 ? doors : nullptr;
        if (to)
            to->m_shapes.Add(all[i]);
        else
            kept.push_back(all[i]);
    }
    first->m_shapes.RemoveAll();
    for (CVQShape* s : kept)
        first->m_shapes.Add(s);
    CLayer* texts = doc.AddLayer(c.textLayer);
    int y = 60;
    for (const std::string& t : c.texts) {
        texts->m_shapes.Add(Text(t, classicdrawing::P(0, y)));
        y += 20;
    }
    doc.m_activeLayer = 0;
}

// A new drawing whose scale is chosen to fit what is imported.
void NewFittingDrawing(CSolvaneDoc& doc)
{
    NewImportDrawing(doc);
    doc.GetLayer(0)->m_scaleIndex = kMetricScaleLast;
}

// One object of an imported drawing, groups flattened: its layer, class,
// extents, characters and pen.
struct Object {
    std::string layer;
    std::string kind;
    LongRect extents;
    std::string text;
    BYTE penKind = 0;
    std::int32_t penValue = 0;
    BYTE penWidth = 0;
    int dash = 0;

    auto Key() const
    {
        return std::tie(layer, kind, extents.left, extents.top, extents.right, extents.bottom, text, penKind, penValue,
                        penWidth, dash);
    }
    bool operator==(const Object& o) const { return Key() == o.Key(); }
};

std::string Describe(const Object& o)
{
    std::ostringstream os;
    os << o.layer << " " << o.kind << " \"" << o.text << "\" " << o.extents.left << "," << o.extents.top << " .. "
       << o.extents.right << "," << o.extents.bottom << " pen " << int(o.penKind) << "/" << o.penValue << "/"
       << int(o.penWidth) << " dash " << o.dash;
    return os.str();
}

std::vector<std::string> Described(const std::vector<Object>& objects)
{
    std::vector<std::string> out;
    for (const Object& o : objects)
        out.push_back(Describe(o));
    return out;
}

std::vector<Object> Objects(const CSolvaneDoc& doc)
{
    std::vector<Object> out;
    std::function<void(const CVQShape*, const std::string&)> add = [&](const CVQShape* s, const std::string& layer) {
        if (const auto* group = dynamic_cast<const CVQGroupShape*>(s)) {
            for (const CVQShape* member : group->GetMembers())
                add(member, layer);
            return;
        }
        Object o;
        o.layer = layer;
        o.kind = typeid(*s).name();
        o.extents = s->GetExtents();
        if (const auto* text = dynamic_cast<const CVQText*>(s))
            o.text.assign(text->GetBody().Chars().begin(), text->GetBody().Chars().end());
        const PenModel& pen = s->GetPenModel();
        o.penKind = pen.m_kind;
        o.penValue = pen.m_value;
        o.penWidth = pen.m_widthCode;
        o.dash = pen.DashStyle();
        out.push_back(o);
    };
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        for (const CVQShape* s : doc.GetLayer(i)->m_shapes.Objects())
            add(s, doc.GetLayer(i)->m_name);
    }
    return out;
}

// The file imported as the open command imports it, with a fitting scale.
std::unique_ptr<CSolvaneDoc> Import(const QString& path)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    NewFittingDrawing(*doc);
    ScriptedImportHost host;
    FileProblem problem;
    const int result = ImportDWG(*doc, path, 1000.0, true, host, problem, InstalledReader());
    EXPECT_EQ(result, 1) << FileProblemText(FileAction::Open, path, problem).toStdString();
    return result == 1 ? std::move(doc) : nullptr;
}

// What the reader's own entities are: per layer name, the kinds and their
// counts, and the texts.
std::map<std::pair<std::string, cad::EntityType>, int> Kinds(const cad::Database& db)
{
    std::map<std::pair<std::string, cad::EntityType>, int> out;
    for (const auto& e : db.modelSpace)
        ++out[{db.layers.at(e->layer).name, e->Type()}];
    return out;
}

std::vector<std::string> Texts(const cad::Database& db)
{
    std::vector<std::string> out;
    for (const auto& e : db.modelSpace) {
        if (e->Type() == cad::EntityType::Text)
            out.push_back(static_cast<const cad::Text&>(*e).text);
    }
    return out;
}

std::vector<unsigned char> Head(const QByteArray& bytes)
{
    return {bytes.begin(), bytes.begin() + std::min<qsizetype>(bytes.size(), qsizetype(kDwgHeadSize))};
}

class DwgExportRoundTrip : public ::testing::TestWithParam<DrawingCase> {};

TEST_P(DwgExportRoundTrip, ImportsAsTheDxfOfTheDrawingDoes)
{
    REQUIRE_DWG_HELPERS();
    const DrawingCase& c = GetParam();
    const CodePageScope codePage(c.codePage);
    QTemporaryDir dir;
    const OwnTempFolder temp;
    CSolvaneDoc doc;
    FillDrawing(doc, c);
    doc.SetModifiedFlag(true);
    const std::size_t before = Objects(doc).size();

    const QString dwg = dir.filePath(QStringLiteral("plan.dwg"));
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_TRUE(ExportDWG(doc, dwg, host, problem, InstalledWriter()))
        << FileProblemText(FileAction::Save, dwg, problem).toStdString();
    EXPECT_TRUE(ReadAll(dwg).startsWith("AC1027"));
    EXPECT_EQ(host.meter.starts, 1);
    EXPECT_EQ(host.meter.stops, 1);
    EXPECT_EQ(host.meter.steps, host.meter.limit);
    // Nothing is left but the file, and the drawing is as it was.
    EXPECT_EQ(Entries(temp.Path()), Names{});
    EXPECT_EQ(Entries(dir.path()), Names{"plan.dwg"});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(doc.GetPathName().isEmpty());
    EXPECT_EQ(Objects(doc).size(), before);

    const QString dxf = dir.filePath(QStringLiteral("plan.dxf"));
    ASSERT_TRUE(WriteDXFFile(doc, dxf, problem));
    const std::unique_ptr<CSolvaneDoc> fromDwg = Import(dwg);
    const std::unique_ptr<CSolvaneDoc> fromDxf = Import(dxf);
    ASSERT_TRUE(fromDwg && fromDxf);
    const std::vector<Object> objects = Objects(*fromDxf);
    EXPECT_EQ(Described(Objects(*fromDwg)), Described(objects));
    // Every layer with objects and every text came across.
    std::set<std::string> layers;
    std::vector<std::string> texts;
    for (const Object& o : objects) {
        layers.insert(o.layer);
        if (!o.text.empty())
            texts.push_back(o.text);
    }
    EXPECT_EQ(layers, (std::set<std::string>{"W\xC3\xA4nde \xC3\x98", "Notes", "Walls", "Doors", c.textLayer}));
    for (const std::string& t : c.texts)
        EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;

    // The reader's own entities, before the import converts them: the
    // kinds per layer and the texts of the DXF.
    const QByteArray dwgBytes = ReadAll(dwg);
    const QByteArray dxfBytes = ReadAll(dxf);
    const std::unique_ptr<cad::Database> read = ReadDwg(dwg, Head(dwgBytes), *InstalledReader());
    const std::unique_ptr<cad::Database> written = ReadDxf(FileBytes(dxfBytes));
    ASSERT_TRUE(read && written);
    EXPECT_EQ(Kinds(*read), Kinds(*written));
    EXPECT_EQ(Texts(*read), Texts(*written));
    for (const cad::Layer& layer : written->layers) {
        const std::optional<std::int32_t> at = read->FindLayer(layer.name);
        ASSERT_TRUE(at.has_value()) << layer.name;
        EXPECT_EQ(read->layers[std::size_t(*at)].colour, layer.colour) << layer.name;
    }
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, DwgExportRoundTrip,
    ::testing::Values(
        DrawingCase{"cp1252", CodePage::Western, "Texte \xC3\xA0 voir",
                    {"Caf\xE9 cr\xE8me \xBD \xA7 3", "\x80 100 \xD7 \xDF\xFC\xF1"}},
        // 図面の注記 and 寸法 in Shift-JIS, on a layer named 注記.
        DrawingCase{"cp932", CodePage::Japanese, "\xE6\xB3\xA8\xE8\xA8\x98",
                    {"\x90\x7D\x96\xCA\x82\xCC\x92\x8D\x8B\x4C", "\x90\xA1\x96\x40 12"}}),
    [](const ::testing::TestParamInfo<DrawingCase>& info) { return std::string(info.param.name); });

// ---- the helper's every end, played by shell scripts standing in for node

// What the fake reader hands over of any DWG: a drawing without objects.
const QByteArray kEmptyDxf = "printf '0\\nSECTION\\n2\\nENTITIES\\n0\\nENDSEC\\n0\\nEOF\\n'";

// A folder standing in for tools/dwg: the scripts' names and the packages'
// manifests, and a "node" that is a shell script of the test's, playing the
// writer and the reader that reads its DWG back.
class FakeWriter {
public:
    FakeWriter()
    {
        QDir dir(m_dir.path());
        dir.mkpath(QStringLiteral("writer/node_modules/@node-projects/acad-ts"));
        dir.mkpath(QStringLiteral("writer/node_modules/@mlightcad/libredwg-web"));
        dir.mkpath(QStringLiteral("out"));
        WriteAll(Path("writer/dxf2dwg.mjs"), "// stands in for the script\n");
        WriteAll(Path("writer/dwg2dxf.mjs"), "// stands in for the script\n");
        WriteAll(Path("writer/node_modules/@node-projects/acad-ts/package.json"), "{}\n");
        WriteAll(Path("writer/node_modules/@mlightcad/libredwg-web/package.json"), "{}\n");
        m_setup.folder = Path("writer");
        m_setup.node = Path("node");
        m_setup.timeLimitMs = 20'000;
        m_setup.reader.folder = m_setup.folder;
        m_setup.reader.node = m_setup.node;
        m_setup.reader.timeLimitMs = 20'000;
    }

    // The fake node runs this shell text as the writer ($3 the DXF, $4 the
    // DWG), after noting its process id; as the reader ($3 the DWG), reader.
    void Node(const QByteArray& body, const QByteArray& reader = kEmptyDxf)
    {
        WriteAll(m_setup.node, "#!/bin/sh\ncase \"$2\" in\n*dwg2dxf.mjs)\n" + reader + "\n;;\n*)\necho $$ > \""
                                   + Path("pid").toUtf8() + "\"\n" + body + "\n;;\nesac\n");
        QFile::setPermissions(m_setup.node, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    QString Path(const char* name) const { return QDir(m_dir.path()).filePath(QString::fromUtf8(name)); }
    // The folder the DWG goes to.
    QString Out() const { return Path("out"); }
    DwgWriterSetup& Setup() { return m_setup; }

    // Whether the fake node has ended and is reaped.
    bool HelperGone() const
    {
        const pid_t pid = pid_t(ReadAll(Path("pid")).trimmed().toLongLong());
        return pid > 0 && kill(pid, 0) == -1 && errno == ESRCH;
    }

private:
    QTemporaryDir m_dir;
    DwgWriterSetup m_setup;
};

// A small drawing: a line and a text.
void SmallDrawing(CSolvaneDoc& doc)
{
    NewImportDrawing(doc);
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(classicdrawing::P(0, 0), classicdrawing::P(30, 20), 0));
    doc.GetLayer(0)->m_shapes.Add(Text("Door", classicdrawing::P(5, 5)));
    doc.GetLayer(0)->m_shapes[0]->UpdateExtents();
}

// A DWG of the version the writer writes, as the fake node writes it.
const QByteArray kFakeDwg = "AC1027" + QByteArray(200, '\x5A');

struct EndCase {
    const char* name;
    QByteArray node;       // the fake node's shell text as the writer
    Cause cause;
    const char* inMessage; // a piece of the message's second line
    int timeLimitMs = 20'000;
    bool noNode = false;
    bool noPackage = false;
    QByteArray reader = kEmptyDxf;   // as the reader
};

void PrintTo(const EndCase& c, std::ostream* os)
{
    *os << c.name;
}

class DwgExportEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(DwgExportEnds, EachIsRefusedWithItsCauseAndLeavesTheFileAsItWas)
{
    const EndCase& c = GetParam();
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    const OwnTempFolder temp;
    fake.Node(c.node, c.reader);
    fake.Setup().timeLimitMs = c.timeLimitMs;
    if (c.noNode)
        fake.Setup().node = fake.Path("no-such-node");
    if (c.noPackage)
        QFile::remove(fake.Path("writer/node_modules/@node-projects/acad-ts/package.json"));
    const QString path = QDir(fake.Out()).filePath(QStringLiteral("Site plan.dwg"));
    WriteAll(path, "the older drawing");

    CSolvaneDoc doc;
    SmallDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    EXPECT_FALSE(ExportDWG(doc, path, host, problem, &fake.Setup()));
    EXPECT_EQ(problem.m_cause, c.cause);
    const QString text = FileFailureText(FileAction::Save, path, problem);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Failed to save document.\n"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("\"Site plan.dwg\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8(c.inMessage))) << text.toStdString();
    EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
    EXPECT_EQ(Entries(fake.Out()), Names{"Site plan.dwg"});
    EXPECT_EQ(Entries(temp.Path()), Names{});
    EXPECT_EQ(host.meter.starts, host.meter.stops);
    if (!c.noNode && !c.noPackage) {
        EXPECT_TRUE(fake.HelperGone());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, DwgExportEnds,
    ::testing::Values(
        EndCase{"no node", "exit 0", Cause::DwgNodeMissing, "written by Node.js", 20'000, true},
        EndCase{"no package", "exit 0", Cause::DwgWriterMissing, "@node-projects/acad-ts", 20'000, false, true},
        EndCase{"writer not loaded", "exit 3", Cause::DwgWriterMissing, "is not installed"},
        // The writer's own words, its first line that says something.
        EndCase{"refused", "printf '\\n the DWG writer failed on the drawing: Entry x not found\\n more\\n' >&2\nexit 2",
                Cause::DwgWriterFailed, "The DWG writer failed on \"Site plan.dwg\": the DWG writer failed on the "
                                        "drawing: Entry x not found"},
        EndCase{"other exit", "echo 'oops' >&2\nexit 9", Cause::DwgWriterFailed, ": oops"},
        EndCase{"crashed", "echo 'segmentation fault' >&2\nkill -SEGV $$", Cause::DwgWriterFailed,
                ": segmentation fault"},
        // Node.js out of its heap: its fatal error, after the state of its heap.
        EndCase{"out of memory",
                "printf '\\n<--- Last few GCs --->\\n[1:0x1]  100 ms: Mark-Compact\\n\\nFATAL ERROR: Reached heap limit "
                "Allocation failed - JavaScript heap out of memory\\n 1: 0xb8 node::Abort()\\n' >&2\nkill -ABRT $$",
                Cause::DwgWriterFailed, ": FATAL ERROR: Reached heap limit Allocation failed - JavaScript heap out of memory"},
        EndCase{"out of time", "exec sleep 30", Cause::DwgTimedOut, "took longer than 1 seconds", 300},
        // Half a file, then out of time: the old file stays.
        EndCase{"half written, out of time", "printf 'AC1027 half' > \"$4\"\nexec sleep 30", Cause::DwgTimedOut,
                "The DWG writer took longer", 300},
        EndCase{"nothing written", "exit 0", Cause::Unknown, "could not be written"},
        // A DWG that our import does not read is not put in place.
        EndCase{"not read back", "printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"", Cause::DwgNotReadBack,
                "\"Site plan.dwg\" was not written: what the DWG writer made of it does not read back. \"Site plan.dwg\" "
                "could not be read as a DWG drawing: the drawing is damaged: a section is missing",
                20'000, false, false, "echo 'the drawing is damaged: a section is missing' >&2\nexit 2"},
        EndCase{"no DWG written", "printf 'PK\\003\\004 a zip' > \"$4\"", Cause::Unknown, "could not be written"}));

TEST(DwgExport, TheHelperGetsItsArgumentsAsAListAndTheDwgTakesThePlace)
{
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    const OwnTempFolder temp;
    const QByteArray args = fake.Path("args").toUtf8();
    const QByteArray dxfCopy = fake.Path("seen.dxf").toUtf8();
    // It notes its arguments and the DXF it was given, then writes a DWG.
    fake.Node("for a in \"$@\"; do printf '%s\\n' \"$a\" >> \"" + args + "\"; done\n"
              "cp \"$3\" \"" + dxfCopy + "\"\n"
              "printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
    // A name no shell would pass through unquoted, over an older file.
    const QString path = QDir(fake.Out()).filePath(QStringLiteral("-plan 'a' \"b\" $(x) ;.dwg"));
    WriteAll(path, "the older drawing");
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);

    CSolvaneDoc doc;
    SmallDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_TRUE(ExportDWG(doc, path, host, problem, &fake.Setup()))
        << FileProblemText(FileAction::Save, path, problem).toStdString();
    EXPECT_EQ(ReadAll(path), "AC1027" + QByteArray(200, '\0'));
    // The file keeps its permissions; nothing is left beside it.
    EXPECT_EQ(QFileInfo(path).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    EXPECT_EQ(Entries(fake.Out()), Names{QFileInfo(path).fileName().toStdString()});
    EXPECT_EQ(Entries(temp.Path()), Names{});

    const QStringList lines = QString::fromUtf8(ReadAll(QString::fromUtf8(args))).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], QStringLiteral("--max-old-space-size=%1").arg(fake.Setup().heapLimitMb));
    EXPECT_EQ(lines[1], QDir(fake.Setup().folder).filePath(QStringLiteral("dxf2dwg.mjs")));
    // The DXF, in the temporary folder under a name that begins with "dxf",
    // is what our writer writes of the drawing.
    EXPECT_EQ(QFileInfo(lines[2]).absolutePath(), QFileInfo(temp.Path()).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(lines[2]).fileName().startsWith(QStringLiteral("dxf")));
    CMemFile expected;
    WriteDXF(doc, expected);
    EXPECT_EQ(ReadAll(QString::fromUtf8(dxfCopy)), expected.Detach());
    // The DWG first goes beside the target.
    EXPECT_EQ(QFileInfo(lines[3]).absolutePath(), QFileInfo(fake.Out()).absoluteFilePath());
    EXPECT_NE(QFileInfo(lines[3]).fileName(), QFileInfo(path).fileName());
}

TEST(DwgExport, AFolderThatCannotTakeTheFileIsRefusedBeforeTheHelperRuns)
{
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    const OwnTempFolder temp;
    fake.Node("touch \"$4.ran\"; exit 0");
    CSolvaneDoc doc;
    SmallDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    EXPECT_FALSE(ExportDWG(doc, QDir(fake.Out()).filePath("no folder/plan.dwg"), host, problem, &fake.Setup()));
    EXPECT_EQ(problem.m_cause, Cause::BadPath);
    QDir(fake.Out()).mkdir(QStringLiteral("plan.dwg"));
    EXPECT_FALSE(ExportDWG(doc, QDir(fake.Out()).filePath("plan.dwg"), host, problem, &fake.Setup()));
    EXPECT_EQ(problem.m_cause, Cause::AccessDenied);
    EXPECT_FALSE(QFileInfo::exists(fake.Path("pid")));
    EXPECT_EQ(Entries(fake.Out()), Names{"plan.dwg"});
    EXPECT_EQ(Entries(temp.Path()), Names{});
}

// Cancel on the meter while the helper writes: the helper is killed at
// once, the export ends as cancelled, nothing is left and the file of that
// name is as it was.
TEST(DwgExport, CancelKillsTheHelperAndLeavesNothing)
{
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    const OwnTempFolder temp;
    fake.Node("printf 'AC1027 half' > \"$4\"\nexec sleep 30");
    const QString path = QDir(fake.Out()).filePath(QStringLiteral("plan.dwg"));
    WriteAll(path, "the older drawing");
    CSolvaneDoc doc;
    SmallDrawing(doc);
    doc.SetModifiedFlag(true);
    const std::size_t before = Objects(doc).size();
    ScriptedImportHost host;
    host.meter.cancelAtStep = 3;
    FileProblem problem;
    COpenDWGio io(doc, host);
    EXPECT_FALSE(io.Export(doc, path, fake.Setup(), problem));
    EXPECT_TRUE(io.IsAborted());
    EXPECT_EQ(problem.m_cause, Cause::Cancelled);
    EXPECT_EQ(host.meter.steps, 3);
    EXPECT_EQ(host.meter.stops, 1);
    EXPECT_TRUE(fake.HelperGone());
    EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
    EXPECT_EQ(Entries(fake.Out()), Names{"plan.dwg"});
    EXPECT_EQ(Entries(temp.Path()), Names{});
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(Objects(doc).size(), before);
}

// A failed export and a cancelled one keep neither the next export nor an
// import from working.
TEST(DwgExport, AFailureOrCancelKeepsNoLaterExportOrImportFromWorking)
{
    REQUIRE_DWG_HELPERS();
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    QTemporaryDir dir;
    const OwnTempFolder temp;
    CSolvaneDoc doc;
    SmallDrawing(doc);
    const QString path = dir.filePath(QStringLiteral("plan.dwg"));
    FileProblem problem;
    {
        fake.Node("echo 'refused' >&2\nexit 2");
        ScriptedImportHost host;
        EXPECT_FALSE(ExportDWG(doc, path, host, problem, &fake.Setup()));
        EXPECT_EQ(problem.m_cause, Cause::DwgWriterFailed);
    }
    {
        // The real helper, cancelled at its first timed step.
        ScriptedImportHost host;
        host.meter.cancelAtStep = 2;
        EXPECT_FALSE(ExportDWG(doc, path, host, problem, InstalledWriter()));
        EXPECT_EQ(problem.m_cause, Cause::Cancelled);
    }
    EXPECT_FALSE(QFileInfo::exists(path));
    ScriptedImportHost host;
    ASSERT_TRUE(ExportDWG(doc, path, host, problem, InstalledWriter()))
        << FileProblemText(FileAction::Save, path, problem).toStdString();
    const std::unique_ptr<CSolvaneDoc> back = Import(path);
    ASSERT_TRUE(back);
    std::vector<std::string> kinds;
    for (const Object& o : Objects(*back))
        kinds.push_back(o.kind + " " + o.text);
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<std::string>{std::string(typeid(CVQLineShape).name()) + " ",
                                               std::string(typeid(CVQText).name()) + " Door"}));
    EXPECT_EQ(Entries(dir.path()), Names{"plan.dwg"});
    EXPECT_EQ(Entries(temp.Path()), Names{});
}

} // namespace
