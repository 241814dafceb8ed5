// The DWG export: the drawing as our DXF writer writes it, made a DWG by
// the DWG writer's helper (acad-ts under Node.js), checked by our own DWG
// import, which reads with LibreDWG, a reader independent of the writer.
// A drawing saved as DWG and imported back gives the same objects as the
// DXF our writer makes of it, for texts of code page 1252 and of 932;
// LibreDWG's own reading of the DWG and libdxfrw's (LibreCAD's reader) give
// the entities ezdxf reads from the DXF (closed flags and widths included),
// and neither reports anything wrong with the file. Every end
// of the helper (played by small shell scripts standing in for node) is
// refused with its cause, leaves a file of that name as it was and no
// temporary file; Cancel kills the helper; a failed export keeps no later
// export or import from working; what a killed export left is removed by
// the next; a full disk and a name too long are named as such.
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
#include "platform/CharSetCodePage.h"
#include "platform/CodePage.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"
#include "platform/Resources.h"
#include "platform/WholeFile.h"
#include "support/ChildTestRun.h"
#include "support/EveryKindDrawing.h"

#include "model/VQEllipse.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <csignal>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <tuple>
#include <typeinfo>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
    // Typed under the system code page: the run carries that code page's
    // character set, as the editor gives what it types.
    CStyledTextStyle style;
    style.m_font = TextParams().m_font;
    style.m_font.lfCharSet = CodePage::CharSetOf(CodePage::System());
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
    doc.SetActiveLayerIndex(0);
}

// A new drawing whose scale is chosen to fit what is imported.
void NewFittingDrawing(CSolvaneDoc& doc)
{
    NewImportDrawing(doc);
    doc.GetLayer(0)->m_scaleIndex = kMetricScaleLast;
}

// One object of an imported drawing, groups flattened: its layer, class,
// extents, characters and pen.
// One object of an imported drawing, groups flattened: everything the
// import gives it that a user sees: its layer, class, extents, points,
// closed outline, fill, characters and pen.
struct Object {
    std::string layer;
    std::string kind;
    LongRect extents;
    std::vector<LongPoint> points;
    bool closed = false;
    bool filled = false;
    BYTE fillKind = 0;
    std::int32_t fillValue = 0;
    std::string text;
    BYTE penKind = 0;
    std::int32_t penValue = 0;
    BYTE penWidth = 0;
    int dash = 0;
};

std::string Describe(const Object& o)
{
    std::ostringstream os;
    os << o.layer << " " << o.kind << " \"" << o.text << "\" " << o.extents.left << "," << o.extents.top << " .. "
       << o.extents.right << "," << o.extents.bottom << (o.closed ? " closed" : " open") << " points";
    for (const LongPoint& p : o.points)
        os << " " << p.x << "," << p.y;
    os << " fill " << o.filled << "/" << int(o.fillKind) << "/" << o.fillValue << " pen " << int(o.penKind) << "/"
       << o.penValue << "/" << int(o.penWidth) << " dash " << o.dash;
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
        for (int i = 0; i < s->GetNumShapePoints(); ++i)
            o.points.push_back(s->GetShapePoint(i));
        o.closed = s->IsClosed();
        o.filled = s->IsFilled();
        o.fillKind = s->GetFillModel().m_kind;
        o.fillValue = s->GetFillModel().m_value;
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
    const int result = path.endsWith(QLatin1String(".dwg"))
                           ? ImportDwgFile(*doc, path, 1000.0, true, host, problem, InstalledReader())
                           : ImportDxfFile(*doc, path, 1000.0, true, host, problem);
    EXPECT_EQ(result, 1) << FileProblemText(FileAction::Open, path, problem).toStdString();
    return result == 1 ? std::move(doc) : nullptr;
}

// The file imported as the program opens it: in the units its header
// declares (our files: inches), into a new drawing at its own scale.
std::unique_ptr<CSolvaneDoc> ImportAsOpened(const QString& path)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    NewImportDrawing(*doc);
    ScriptedImportHost host;
    FileProblem problem;
    const auto declared = [](double&, bool&) { return true; };
    const int result = path.endsWith(QLatin1String(".dwg"))
                           ? ImportDwgFile(*doc, path, 0.0, false, host, problem, InstalledReader(), declared)
                           : ImportDxfFile(*doc, path, 0.0, false, host, problem, declared);
    EXPECT_EQ(result, 1) << FileProblemText(FileAction::Open, path, problem).toStdString();
    return result == 1 ? std::move(doc) : nullptr;
}

// What the reader's own entities are: per layer name, the kinds and their
// counts, and the texts. A polyline counts as one kind whether 2D (as the
// DXF has it) or lightweight (as the DWG holds it).
std::map<std::pair<std::string, cad::EntityType>, int> Kinds(const cad::Database& db)
{
    std::map<std::pair<std::string, cad::EntityType>, int> out;
    for (const auto& e : db.modelSpace) {
        const cad::EntityType kind = e->Type() == cad::EntityType::Polyline2d ? cad::EntityType::LwPolyline : e->Type();
        ++out[{db.layers.at(e->layer).name, kind}];
    }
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


// ---- readers independent of ours: LibreDWG's and libdxfrw's reading of a
// DWG (tests/dwg/read-dwg.mjs), ezdxf's of a DXF

QString Python()
{
    return QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                             : QStringLiteral("python3");
}

bool HaveEzdxf()
{
    QProcess probe;
    probe.start(Python(), {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    return probe.waitForFinished(60000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

bool HaveLibdxfrw()
{
    return InstalledWriter()
           && QFileInfo::exists(InstalledWriter()->folder + "/node_modules/@mlightcad/libdxfrw-web/package.json");
}

#define REQUIRE_INDEPENDENT_READERS()                                                                                  \
    REQUIRE_DWG_HELPERS();                                                                                             \
    if (!HaveEzdxf())                                                                                                  \
        GTEST_SKIP() << "python3-ezdxf is not installed here; scripts/setup installs it";                             \
    if (!HaveLibdxfrw())                                                                                               \
    GTEST_SKIP() << "libdxfrw (tools/dwg/node_modules/@mlightcad/libdxfrw-web) is not installed; scripts/setup "     \
                    "installs it"

QJsonDocument RunForJson(const QString& program, const QStringList& arguments)
{
    QProcess run;
    run.start(program, arguments);
    if (!run.waitForFinished(300000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed: " << run.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(run.readAllStandardOutput());
}

// LibreDWG's own objects of the DWG and libdxfrw's entities and stage, as
// read-dwg.mjs gives them.
QJsonObject ReadDwgIndependently(const QString& dwg)
{
    const QString script = QFileInfo(QStringLiteral(__FILE__)).absoluteDir().filePath(QStringLiteral("read-dwg.mjs"));
    return RunForJson(InstalledWriter()->node, {script, InstalledWriter()->folder, dwg}).object();
}

// ezdxf's reading of a DXF: the entities of model space reduced as
// read-dwg.mjs reduces LibreDWG's, and the references to each block. Its
// tolerant reader, which decodes the \U+ escapes of names as AutoCAD does
// (its strict one refuses a layer name holding one).
QJsonObject ReadDxfWithEzdxf(const QString& dxf)
{
    static const QString script = QStringLiteral(
        "import sys, json, ezdxf\n"
        "from ezdxf import recover\n"
        "doc, auditor = recover.readfile(sys.argv[1])\n"
        "xy = lambda p: [p[0], p[1]]\n"
        "out = []\n"
        "inserts = {}\n"
        "for e in doc.modelspace():\n"
        "    t = e.dxftype()\n"
        "    d = {'kind': t, 'layer': e.dxf.layer, 'colour': e.dxf.get('color', 256),\n"
        "         'linetype': e.dxf.get('linetype', 'BYLAYER').upper()}\n"
        "    if t == 'LINE':\n"
        "        d['points'] = [xy(e.dxf.start), xy(e.dxf.end)]\n"
        "    elif t == 'POLYLINE':\n"
        "        d['closed'] = e.is_closed\n"
        "        d['widths'] = [e.dxf.get('default_start_width', 0.0), e.dxf.get('default_end_width', 0.0)]\n"
        "        d['points'] = [xy(v.dxf.location) + [v.dxf.get('bulge', 0.0)] for v in e.vertices]\n"
        "    elif t == 'ARC':\n"
        "        d['points'] = [xy(e.dxf.center)]\n"
        "        d['radius'] = e.dxf.radius\n"
        "        d['angles'] = [e.dxf.start_angle % 360, e.dxf.end_angle % 360]\n"
        "    elif t == 'CIRCLE':\n"
        "        d['points'] = [xy(e.dxf.center)]\n"
        "        d['radius'] = e.dxf.radius\n"
        "    elif t == 'TEXT':\n"
        "        d['points'] = [xy(e.dxf.insert)]\n"
        "        d['text'] = e.dxf.text\n"
        "        d['height'] = e.dxf.height\n"
        "        d['angles'] = [e.dxf.get('rotation', 0.0) % 360]\n"
        "    elif t == 'SOLID':\n"
        "        d['points'] = [xy(e.dxf.vtx0), xy(e.dxf.vtx1), xy(e.dxf.vtx2), xy(e.dxf.get('vtx3', e.dxf.vtx2))]\n"
        "    elif t == 'POINT':\n"
        "        d['points'] = [xy(e.dxf.location)]\n"
        "    elif t == 'INSERT':\n"
        "        inserts[e.dxf.name] = inserts.get(e.dxf.name, 0) + 1\n"
        "    out.append(d)\n"
        "print(json.dumps({'entities': out, 'inserts': inserts}))\n");
    return RunForJson(Python(), {QStringLiteral("-c"), script, dxf}).object();
}

// Whether two readings agree: the same keys, strings alike, numbers within
// a millionth (angles in degrees, lengths in inches); where they differ,
// the path to the first difference.
bool SameReading(const QJsonValue& a, const QJsonValue& b, std::string& where)
{
    if (a.isDouble() && b.isDouble()) {
        if (std::abs(a.toDouble() - b.toDouble()) <= 1e-6)
            return true;
        where = ": " + std::to_string(a.toDouble()) + " vs " + std::to_string(b.toDouble());
        return false;
    }
    if (a.type() != b.type()) {
        where = ": " + QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact).toStdString() + " vs "
                + QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact).toStdString();
        return false;
    }
    if (a.isArray()) {
        const QJsonArray x = a.toArray(), y = b.toArray();
        if (x.size() != y.size()) {
            where = ": " + std::to_string(x.size()) + " items vs " + std::to_string(y.size());
            return false;
        }
        for (qsizetype i = 0; i < x.size(); ++i) {
            if (!SameReading(x[i], y[i], where)) {
                where = "[" + std::to_string(i) + "]" + where;
                return false;
            }
        }
        return true;
    }
    if (a.isObject()) {
        const QJsonObject x = a.toObject(), y = b.toObject();
        if (x.keys() != y.keys()) {
            where = ": keys " + x.keys().join(',').toStdString() + " vs " + y.keys().join(',').toStdString();
            return false;
        }
        for (const QString& key : x.keys()) {
            if (!SameReading(x[key], y[key], where)) {
                where = "." + key.toStdString() + where;
                return false;
            }
        }
        return true;
    }
    if (a != b) {
        where = ": " + QJsonDocument(QJsonArray{a}).toJson(QJsonDocument::Compact).toStdString() + " vs "
                + QJsonDocument(QJsonArray{b}).toJson(QJsonDocument::Compact).toStdString();
        return false;
    }
    return true;
}

// A reading's entities in an order of their own: by what they hold, numbers
// rounded, for a reader that lists them in another order than the drawing's.
QJsonValue Rounded(const QJsonValue& v)
{
    if (v.isDouble())
        return std::round(v.toDouble() * 1e4) / 1e4;
    if (v.isArray()) {
        QJsonArray out;
        for (const QJsonValue& item : v.toArray())
            out.append(Rounded(item));
        return out;
    }
    if (v.isObject()) {
        QJsonObject out;
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it)
            out.insert(it.key(), Rounded(it.value()));
        return out;
    }
    return v;
}

QJsonArray Sorted(const QJsonArray& entities)
{
    std::vector<std::pair<QByteArray, QJsonValue>> keyed;
    for (const QJsonValue& e : entities)
        keyed.emplace_back(QJsonDocument(Rounded(e).toObject()).toJson(QJsonDocument::Compact), e);
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QJsonArray out;
    for (const auto& [key, e] : keyed)
        out.append(e);
    return out;
}

// LibreDWG's and libdxfrw's readings of the DWG against ezdxf's of the DXF
// our writer makes of the same drawing: the same entities, each with the
// same properties (LibreDWG's in the same order), the polylines' vertices
// included; the block records list as many references as there are inserts
// and own every entity; neither reader reports anything wrong with the
// file. libdxfrw lists the entities in an order of its own, so its reading
// is compared in one order; it gives the strings as the DWG holds them, so
// a character the DWG holds escaped differs from ezdxf's, which decodes.
void ExpectIndependentReadersAgree(const QString& dwg, const QString& dxf)
{
    const QJsonObject fromDwg = ReadDwgIndependently(dwg);
    const QJsonObject fromDxf = ReadDxfWithEzdxf(dxf);
    const QJsonObject libredwg = fromDwg["libredwg"].toObject();
    EXPECT_EQ(libredwg["error"].toInt(-1), 0) << "LibreDWG error " << libredwg["error"].toInt(-1);
    EXPECT_GE(libredwg["classes"].toInt(), 1);
    QJsonArray entities = libredwg["entities"].toArray();
    for (qsizetype i = 0; i < entities.size(); ++i) {
        QJsonObject e = entities[i].toObject();
        if (e["linetype"].toString().isEmpty())
            e["linetype"] = QStringLiteral("BYLAYER");
        entities[i] = e;
    }
    const QJsonArray expected = fromDxf["entities"].toArray();
    ASSERT_FALSE(expected.isEmpty());
    std::string where;
    EXPECT_TRUE(SameReading(entities, expected, where)) << "LibreDWG: entities" << where;
    for (const QJsonValue& b : libredwg["blocks"].toArray()) {
        const QJsonObject block = b.toObject();
        const QString name = block["name"].toString();
        EXPECT_EQ(block["inserts"].toInt(-1), fromDxf["inserts"].toObject()[name].toInt(0)) << name.toStdString();
        if (name.compare(QStringLiteral("*Model_Space"), Qt::CaseInsensitive) == 0) {
            EXPECT_EQ(block["owned"].toInt(-1), expected.size());
        }
    }

    const QJsonObject libdxfrw = fromDwg["libdxfrw"].toObject();
    EXPECT_TRUE(libdxfrw["read"].toBool()) << "libdxfrw stopped at stage " << libdxfrw["error"].toInt(-1);
    EXPECT_EQ(libdxfrw["error"].toInt(-1), 0);
    where.clear();
    EXPECT_TRUE(SameReading(Sorted(libdxfrw["entities"].toArray()), Sorted(expected), where))
        << "libdxfrw: entities" << where;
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

    // Readers that are not ours.
    if (HaveEzdxf() && HaveLibdxfrw())
        ExpectIndependentReadersAgree(dwg, dxf);
    else
        ADD_FAILURE() << "python3-ezdxf or libdxfrw is not installed; scripts/setup installs both";
}

// The outlines that lost most: closed and wide, in every form the writer
// writes as a polyline, beside open ones, each as LibreDWG reads the DWG and
// ezdxf the DXF, and every one closed that the drawing has closed.
TEST(DwgExport, ClosedAndWideOutlinesStayClosedAndWide)
{
    REQUIRE_INDEPENDENT_READERS();
    const CodePageScope codePage(CodePage::Western);
    QTemporaryDir dir;
    const OwnTempFolder temp;
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    using classicdrawing::P;
    auto* rectangle = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(60, 0), P(60, 30), P(0, 30)});
    PenModel wide = rectangle->GetPenModel();
    wide.m_widthCode = 6;
    rectangle->SetPenModel(wide);
    auto* closed = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, true);
    for (int i = 0; i < 4; ++i)
        closed->SetShapePoint(i, P(100 + 20 * (i % 2), 10 * i));
    closed->SetClosed(true);
    closed->SetPenModel(wide);
    auto* open = new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, false);
    for (int i = 0; i < 3; ++i)
        open->SetShapePoint(i, P(200 + 15 * i, 5 * (i % 2)));
    for (CVQShape* s : std::initializer_list<CVQShape*>{rectangle, closed, open}) {
        s->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(s);
    }
    const QString dwg = dir.filePath(QStringLiteral("outlines.dwg"));
    const QString dxf = dir.filePath(QStringLiteral("outlines.dxf"));
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_TRUE(ExportDWG(doc, dwg, host, problem, InstalledWriter()))
        << FileProblemText(FileAction::Save, dwg, problem).toStdString();
    ASSERT_TRUE(WriteDXFFile(doc, dxf, problem));
    ExpectIndependentReadersAgree(dwg, dxf);
    // What ezdxf reads of the DXF is what the drawing has: two closed
    // outlines of one width all round, and an open one.
    int closedCount = 0;
    for (const QJsonValue& v : ReadDxfWithEzdxf(dxf)["entities"].toArray()) {
        const QJsonObject e = v.toObject();
        if (e["kind"].toString() != QLatin1String("POLYLINE"))
            continue;
        if (e["closed"].toBool()) {
            ++closedCount;
            const QJsonArray widths = e["widths"].toArray();
            EXPECT_GT(widths[0].toDouble(), 0.0);
            EXPECT_EQ(widths[1].toDouble(), widths[0].toDouble());
        }
    }
    EXPECT_EQ(closedCount, 2);
    // Our import of the DWG closes them as the DXF's does.
    const std::unique_ptr<CSolvaneDoc> fromDwg = Import(dwg);
    const std::unique_ptr<CSolvaneDoc> fromDxf = Import(dxf);
    ASSERT_TRUE(fromDwg && fromDxf);
    EXPECT_EQ(Described(Objects(*fromDwg)), Described(Objects(*fromDxf)));
}

// ezdxf's strict reading of a DXF (ezdxf.readfile, without recovery, which
// refuses a file a strict reader refuses): the layer table's names, and
// each entity's kind, layer, text and vertices.
QJsonObject ReadDxfWithEzdxfStrictly(const QString& dxf)
{
    static const QString script = QStringLiteral(
        "import sys, json, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "out = []\n"
        "for e in doc.modelspace():\n"
        "    d = {'kind': e.dxftype(), 'layer': e.dxf.layer}\n"
        "    if e.dxftype() == 'TEXT':\n"
        "        d['text'] = e.dxf.text\n"
        "        d['points'] = [[e.dxf.insert[0], e.dxf.insert[1]]]\n"
        "    if e.dxftype() == 'POLYLINE':\n"
        "        d['points'] = len(e.vertices)\n"
        "        d['closed'] = e.is_closed\n"
        "    out.append(d)\n"
        "print(json.dumps({'layers': [l.dxf.name for l in doc.layers], 'entities': out}))\n");
    return RunForJson(Python(), {QStringLiteral("-c"), script, dxf}).object();
}

// The texts of a reading (one line of them), from left to right, joined;
// the layers its entities are on.
std::string JoinedTexts(const QJsonArray& entities)
{
    std::vector<std::pair<double, std::string>> texts;
    for (const QJsonValue& v : entities) {
        const QJsonObject e = v.toObject();
        if (e["kind"].toString() == QLatin1String("TEXT"))
            texts.emplace_back(e["points"].toArray()[0].toArray()[0].toDouble(), e["text"].toString().toStdString());
    }
    std::stable_sort(texts.begin(), texts.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string out;
    for (const auto& [x, text] : texts)
        out += text;
    return out;
}

std::set<std::string> EntityLayers(const QJsonArray& entities)
{
    std::set<std::string> out;
    for (const QJsonValue& v : entities)
        out.insert(v.toObject()["layer"].toString().toStdString());
    return out;
}

// A one-line text of the runs (bytes, character set), in a frame wide
// enough to hold it whole.
CVQText* MixedText(const std::vector<std::pair<std::string, BYTE>>& runs, LongPoint at, int width = 400)
{
    auto* text = WithPoints(new CVQText(CVQText::kFixedFrame),
                            {at, LongPoint{at.x + width * 0x10000, at.y},
                             LongPoint{at.x + width * 0x10000, at.y + 12 * 0x10000}, LongPoint{at.x, at.y + 12 * 0x10000}});
    CStyledTextStyle style;
    style.m_font = TextParams().m_font;
    for (const auto& [bytes, charSet] : runs) {
        style.m_font.lfCharSet = charSet;
        for (const char c : bytes)
            text->GetBody().AppendChar(c, style);
    }
    text->UpdateExtents();
    return text;
}

constexpr BYTE kWesternSet = 0;
constexpr BYTE kJapaneseSet = 128;

// A Japanese drawing saved under the English interface: the interface's
// own default layer name ("レイヤー-1") on a layer that holds a polyline, a
// Japanese text of 300 characters, and two layers whose names differ only
// in case. ezdxf (strictly) and libdxfrw read the DXF, and libdxfrw the DWG,
// each with the layer's name, the whole text and the polyline's vertices;
// the two layers stay two, in every reader and in our own import.
TEST(DwgExport, AJapaneseDrawingUnderEnglishReadsInEveryReader)
{
    REQUIRE_INDEPENDENT_READERS();
    const CodePageScope codePage(CodePage::Western);
    QTemporaryDir dir;
    const OwnTempFolder temp;
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    using classicdrawing::P;
    const std::string layerName = "\xE3\x83\xAC\xE3\x82\xA4\xE3\x83\xA4\xE3\x83\xBC-1";   // レイヤー-1
    doc.GetLayer(0)->m_name = layerName;
    auto* rectangle = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(60, 0), P(60, 30), P(0, 30)});
    rectangle->UpdateExtents();
    doc.GetLayer(0)->m_shapes.Add(rectangle);
    std::string japanese;
    for (int i = 0; i < 150; ++i)
        japanese += "\x90\x51\x8E\xBA";   // 寝室
    doc.GetLayer(0)->m_shapes.Add(MixedText({{japanese, kJapaneseSet}}, P(0, 60), 8000));
    for (const char* name : {"Dup", "dup"}) {
        CLayer* layer = doc.AddLayer(name);
        auto* line = new CVQLineShape(P(0, 100), P(50, 120), 0);
        line->UpdateExtents();
        layer->m_shapes.Add(line);
    }
    doc.SetActiveLayerIndex(0);

    const QString dwg = dir.filePath(QStringLiteral("plan.dwg"));
    const QString dxf = dir.filePath(QStringLiteral("plan.dxf"));
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_TRUE(ExportDWG(doc, dwg, host, problem, InstalledWriter()))
        << FileProblemText(FileAction::Save, dwg, problem).toStdString();
    ASSERT_TRUE(WriteDXFFile(doc, dxf, problem));

    const std::string layerUtf8 = layerName;
    const std::string textUtf8 = CodePage::ToUtf8(japanese, CodePage::Japanese);
    const std::set<std::string> layers{layerUtf8, "Dup", "dup 2"};

    const QJsonObject strict = ReadDxfWithEzdxfStrictly(dxf);
    ASSERT_FALSE(strict.isEmpty()) << "ezdxf.readfile refused the DXF";
    std::set<std::string> tableNames;
    for (const QJsonValue& v : strict["layers"].toArray())
        tableNames.insert(v.toString().toStdString());
    EXPECT_TRUE(std::includes(tableNames.begin(), tableNames.end(), layers.begin(), layers.end()));
    EXPECT_EQ(JoinedTexts(strict["entities"].toArray()), textUtf8);
    EXPECT_EQ(EntityLayers(strict["entities"].toArray()), layers);

    for (const QString& file : {dxf, dwg}) {
        SCOPED_TRACE(file.toStdString());
        const QJsonObject libdxfrw = ReadDwgIndependently(file)["libdxfrw"].toObject();
        EXPECT_TRUE(libdxfrw["read"].toBool()) << "libdxfrw stopped at stage " << libdxfrw["error"].toInt(-1);
        const QJsonArray entities = libdxfrw["entities"].toArray();
        EXPECT_EQ(JoinedTexts(entities), textUtf8);
        EXPECT_EQ(EntityLayers(entities), layers);
        int polylines = 0;
        for (const QJsonValue& v : entities) {
            const QJsonObject e = v.toObject();
            if (e["kind"].toString() != QLatin1String("POLYLINE"))
                continue;
            ++polylines;
            EXPECT_EQ(e["points"].toArray().size(), 4);
            EXPECT_TRUE(e["closed"].toBool());
        }
        EXPECT_EQ(polylines, 1);
    }

    // Our own import keeps the layers apart, of the DXF and of the DWG.
    for (const QString& file : {dxf, dwg}) {
        const std::unique_ptr<CSolvaneDoc> back = Import(file);
        ASSERT_TRUE(back);
        std::set<std::string> names;
        for (const Object& o : Objects(*back))
            names.insert(o.layer);
        EXPECT_EQ(names, layers) << file.toStdString();
    }
}

// A DWG holds its strings in Unicode: the characters that the DXF's code
// page lacks, which the DXF escapes, are characters in the DWG, as its
// readers see its raw strings (libdxfrw's, as LibreCAD shows them, and
// LibreDWG's): a Japanese text with a sign typed into it, on a layer whose
// name makes the file Western, and a layer named in a character of neither
// code page.
TEST(DwgExport, TheDwgHoldsTheCharactersThemselves)
{
    REQUIRE_INDEPENDENT_READERS();
    const CodePageScope codePage(CodePage::Japanese);
    QTemporaryDir dir;
    const OwnTempFolder temp;
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    using classicdrawing::P;
    doc.GetLayer(0)->m_name = "Walls \xC3\x84";   // "Walls Ä": a Western file
    // "寝室 12 m²", the "²" typed as a Western run.
    doc.GetLayer(0)->m_shapes.Add(MixedText({{"\x90\x51\x8E\xBA 12 m", kJapaneseSet}, {"\xB2", kWesternSet}}, P(0, 0)));
    auto* line = new CVQLineShape(P(0, 40), P(50, 60), 0);
    line->UpdateExtents();
    doc.GetLayer(0)->m_shapes.Add(line);
    CLayer* korean = doc.AddLayer("\xED\x95\x9C");   // 한
    auto* other = new CVQLineShape(P(0, 80), P(50, 90), 0);
    other->UpdateExtents();
    korean->m_shapes.Add(other);
    doc.SetActiveLayerIndex(0);

    const QString dwg = dir.filePath(QStringLiteral("signs.dwg"));
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_TRUE(ExportDWG(doc, dwg, host, problem, InstalledWriter()))
        << FileProblemText(FileAction::Save, dwg, problem).toStdString();
    const QJsonObject read = ReadDwgIndependently(dwg);
    for (const char* reader : {"libdxfrw", "libredwg"}) {
        SCOPED_TRACE(reader);
        const QJsonArray entities = read[QLatin1String(reader)].toObject()["entities"].toArray();
        EXPECT_EQ(JoinedTexts(entities), "\xE5\xAF\x9D\xE5\xAE\xA4 12 m\xC2\xB2");
        EXPECT_EQ(EntityLayers(entities), (std::set<std::string>{"Walls \xC3\x84", "\xED\x95\x9C"}));
    }
}

// The program's own drawing through DXF and DWG and back: each dash style
// (1 to 5) of lines and outlines, each pen width of an outline, and a
// closed ellipse come back as they were, where the dash ratio bucketed
// the styles, every width came back as 0.24 pt and the ellipse open.
TEST(DwgExport, OwnDashesWidthsAndClosedOutlinesComeBack)
{
    REQUIRE_DWG_HELPERS();
    const CodePageScope codePage(CodePage::Western);
    QTemporaryDir dir;
    const OwnTempFolder temp;
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    using classicdrawing::P;
    struct Expected {
        bool line;
        int dash;
        BYTE width;   // of an outline
        bool closed;
    };
    std::vector<Expected> expected;
    const auto add = [&](CVQShape* s, int dash, BYTE width) {
        PenModel pen = s->GetPenModel();
        pen.m_flags = BYTE((pen.m_flags & 0xF0) | dash);
        pen.m_widthCode = width;
        s->SetPenModel(pen);
        s->UpdateExtents();
        doc.GetLayer(0)->m_shapes.Add(s);
    };
    const BYTE widths[] = {2, 3, 4, 6, 8};
    for (int dash = 1; dash <= 5; ++dash) {
        add(new CVQLineShape(P(0, 20 * dash), P(80, 20 * dash), 0), dash, 1);
        expected.push_back({true, dash, 0, false});
        const BYTE width = widths[dash - 1];
        add(WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                       {P(100, 20 * dash), P(160, 20 * dash), P(160, 20 * dash + 10), P(100, 20 * dash + 10)}),
            dash, width);
        expected.push_back({false, dash, width, true});
    }
    add(WithPoints(new CVQEllipse(CVQRectangle::kCornerDrawn), {P(200, 0), P(300, 0), P(300, 40), P(200, 40)}), 3, 5);
    expected.push_back({false, 3, 5, true});

    const QString dwg = dir.filePath(QStringLiteral("pens.dwg"));
    const QString dxf = dir.filePath(QStringLiteral("pens.dxf"));
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_TRUE(ExportDWG(doc, dwg, host, problem, InstalledWriter()))
        << FileProblemText(FileAction::Save, dwg, problem).toStdString();
    ASSERT_TRUE(WriteDXFFile(doc, dxf, problem));
    const auto key = [](const Expected& e) { return std::make_tuple(e.line, e.dash, e.width, e.closed); };
    std::vector<std::tuple<bool, int, BYTE, bool>> wanted;
    for (const Expected& e : expected)
        wanted.push_back(key(e));
    std::sort(wanted.begin(), wanted.end());
    for (const QString& file : {dxf, dwg}) {
        SCOPED_TRACE(file.toStdString());
        const std::unique_ptr<CSolvaneDoc> back = ImportAsOpened(file);
        ASSERT_TRUE(back);
        std::vector<std::tuple<bool, int, BYTE, bool>> got;
        for (const Object& o : Objects(*back)) {
            const bool line = o.kind == typeid(CVQLineShape).name();
            // A line's width is not in the file: only its dash comes back.
            got.push_back(key({line, o.dash, line ? BYTE(0) : o.penWidth, o.closed}));
        }
        std::sort(got.begin(), got.end());
        EXPECT_EQ(got, wanted);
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

// What the fake helper hands over as read back of any DWG: a drawing
// without objects.
const QByteArray kEmptyDxf = "printf '0\\nSECTION\\n2\\nENTITIES\\n0\\nENDSEC\\n0\\nEOF\\n'";

// A folder standing in for tools/dwg: the scripts' names and the packages'
// manifests, and a "node" that is a shell script of the test's, playing the
// helper that writes the DWG and reads it back.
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

    // The fake node notes its process id, runs this shell text as the
    // writer ($3 the DXF, $4 the DWG), then readBack as the reading back
    // (its standard output is what was read back).
    void Node(const QByteArray& body, const QByteArray& readBack = kEmptyDxf)
    {
        WriteAll(m_setup.node,
                 "#!/bin/sh\necho $$ > \"" + Path("pid").toUtf8() + "\"\n" + body + "\n" + readBack + "\n");
        QFile::setPermissions(m_setup.node, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                | QFile::ReadOther | QFile::ExeOther);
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
    QByteArray readBack = kEmptyDxf;   // as the reading back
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
    fake.Node(c.node, c.readBack);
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
        // Killed without a word: the signal that ended it is said.
        EndCase{"killed", "kill -KILL $$", Cause::DwgWriterFailed,
                "The DWG writer failed on \"Site plan.dwg\": it was ended by signal 9 (SIGKILL)"},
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
                20'000, false, false, "echo 'the drawing is damaged: a section is missing' >&2\nexit 5"},
        // Read back, but not as DXF our reader reads.
        EndCase{"read back as no DXF", "printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"", Cause::DwgNotReadBack,
                "does not read back. The DWG reader handed \"Site plan.dwg\" over in a form that could not be read",
                20'000, false, false,
                "printf '0\\nSECTION\\n2\\nENTITIES\\n0\\nLINE\\n10\\nx\\n'"},
        // The helper's own word for a full disk, in the user's words.
        EndCase{"disk full", "echo 'cannot write the file: ENOSPC' >&2\nexit 6", Cause::DwgDiskFull,
                "\"Site plan.dwg\" cannot be written: the disk is full."},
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
    // Both temporary names say whose they are: ours, of this process.
    EXPECT_TRUE(QFileInfo(lines[2]).fileName().startsWith(QStringLiteral("dxf.solvane.%1.").arg(getpid())))
        << lines[2].toStdString();
    EXPECT_TRUE(QFileInfo(lines[3]).fileName().startsWith(QStringLiteral(".solvane-dwg.%1.").arg(getpid())))
        << lines[3].toStdString();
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

// A process that has ended: its id names no live process.
pid_t EndedProcess()
{
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    int status = 0;
    waitpid(child, &status, 0);
    return child;
}

// What an export killed mid-way (kill -9) leaves: its DXF in the temporary
// folder and its empty DWG beside the target. The next export removes them,
// and nothing else: not the files of a live process, not a name of another
// shape, not a link.
TEST(DwgExport, TheNextExportRemovesWhatAKilledOneLeft)
{
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    const OwnTempFolder temp;
    fake.Node("printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
    const pid_t ended = EndedProcess();
    ASSERT_EQ(kill(ended, 0), -1);
    const QString dead = QString::number(ended);
    const QStringList stale = {".solvane-dwg." + dead + ".a1B2c3", ".solvane-dwg." + dead + ".zz99ZZ"};
    const QStringList staleDxf = {"dxf.solvane." + dead + ".Qw3rt6.dxf"};
    // Kept: a live process's (process 1 lives as long as the system), names
    // of another shape, a link that looks like ours.
    const QStringList kept = {".solvane-dwg.1.a1B2c3", ".solvane-dwg." + dead + ".notes", "plan.dwg.a1B2c3",
                              ".solvane-dwg." + dead};
    const QStringList keptDxf = {"dxf.solvane.1.Qw3rt6.dxf", "dxfA1b2C3.dxf", "dxf.solvane." + dead + ".Qw3rt6.txt"};
    for (const QString& name : stale + kept)
        WriteAll(QDir(fake.Out()).filePath(name), "");
    for (const QString& name : staleDxf + keptDxf)
        WriteAll(QDir(temp.Path()).filePath(name), "0\nEOF\n");
    const QString link = ".solvane-dwg." + dead + ".LnK000";
    ASSERT_TRUE(QFile::link(QDir(fake.Out()).filePath(QStringLiteral("plan.dwg.a1B2c3")), QDir(fake.Out()).filePath(link)));

    CSolvaneDoc doc;
    SmallDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    const QString path = QDir(fake.Out()).filePath(QStringLiteral("plan.dwg"));
    ASSERT_TRUE(ExportDWG(doc, path, host, problem, &fake.Setup()))
        << FileProblemText(FileAction::Save, path, problem).toStdString();

    QStringList expected = kept + QStringList{link, QStringLiteral("plan.dwg")};
    std::vector<std::string> names;
    for (const QString& n : expected)
        names.push_back(n.toStdString());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(Entries(fake.Out()), names);
    std::vector<std::string> dxfNames;
    for (const QString& n : keptDxf)
        dxfNames.push_back(n.toStdString());
    std::sort(dxfNames.begin(), dxfNames.end());
    EXPECT_EQ(Entries(temp.Path()), dxfNames);
}

// Names near the file system's limit: a name that fits is written (the
// temporary names beside it do not grow with it); one that does not is
// refused before anything runs, saying the name is too long.
TEST(DwgExport, ANameNearTheLimitIsWrittenAndOneBeyondItIsNamedTooLong)
{
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    const OwnTempFolder temp;
    fake.Node("printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
    const long limit = pathconf(QFile::encodeName(fake.Out()).constData(), _PC_NAME_MAX);
    ASSERT_GT(limit, 10);
    CSolvaneDoc doc;
    SmallDrawing(doc);
    struct Case {
        qsizetype length;
        bool written;
    } const cases[] = {{limit, true}, {limit - 3, true}, {limit + 1, false}, {limit + 40, false}};
    for (const Case& c : cases) {
        const QString name = QString(c.length - 4, QLatin1Char('p')) + QStringLiteral(".dwg");
        const QString path = QDir(fake.Out()).filePath(name);
        ScriptedImportHost host;
        FileProblem problem;
        QFile::remove(fake.Path("pid"));
        const bool written = ExportDWG(doc, path, host, problem, &fake.Setup());
        EXPECT_EQ(written, c.written) << c.length << ": " << FileProblemText(FileAction::Save, path, problem).toStdString();
        if (c.written) {
            EXPECT_EQ(ReadAll(path), "AC1027" + QByteArray(200, '\0'));
            QFile::remove(path);
        } else {
            EXPECT_EQ(problem.m_cause, Cause::DwgNameTooLong);
            EXPECT_TRUE(FileFailureText(FileAction::Save, path, problem).contains(QStringLiteral("the name is too long")));
            EXPECT_FALSE(QFileInfo::exists(fake.Path("pid")));
        }
        EXPECT_EQ(Entries(fake.Out()), Names{});
        EXPECT_EQ(Entries(temp.Path()), Names{});
    }
}

// A tmpfs of the test's own, mounted over a folder for the length of a
// test; Mounted() is false where this process may not mount (not root, or
// in a container that forbids it).
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, const char* size) : m_folder(QFile::encodeName(folder))
    {
        const std::string options = std::string("size=") + size + ",mode=0777";
        m_mounted = ::mount("tmpfs", m_folder.constData(), "tmpfs", 0, options.c_str()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return m_mounted; }

private:
    QByteArray m_folder;
    bool m_mounted = false;
};

// The drawing of every kind, whose DXF and DWG are larger than a few pages.
void LargerDrawing(CSolvaneDoc& doc)
{
    classicdrawing::FillEveryKind(doc);
    doc.SetActiveLayerIndex(0);
}

// A full disk, where the DWG goes and where the DXF goes: the message says
// the disk is full (and which, for the temporary folder), the file of that
// name stays as it was, nothing is left.
TEST(DwgExport, AFullDiskIsNamedAsSuch)
{
    REQUIRE_DWG_HELPERS();
    const CodePageScope codePage(CodePage::Western);
    CSolvaneDoc doc;
    LargerDrawing(doc);
    {
        // The DWG's folder: room for its first page only.
        QTemporaryDir dir;
        const OwnTempFolder temp;
        const QString small = dir.filePath(QStringLiteral("small"));
        ASSERT_TRUE(QDir().mkpath(small));
        const SmallDisk disk(small, "4k");
        if (!disk.Mounted())
            GTEST_SKIP() << "this process may not mount a small file system to fill (needs root, outside a container "
                            "that forbids mounts)";
        const QString path = QDir(small).filePath(QStringLiteral("plan.dwg"));
        ScriptedImportHost host;
        FileProblem problem;
        EXPECT_FALSE(ExportDWG(doc, path, host, problem, InstalledWriter()));
        EXPECT_EQ(problem.m_cause, Cause::DwgDiskFull);
        EXPECT_EQ(FileFailureText(FileAction::Save, path, problem),
                  QStringLiteral("Failed to save document.\n\"plan.dwg\" cannot be written: the disk is full. Make room "
                                 "on it and save again."));
        EXPECT_EQ(Entries(small), Names{});
        EXPECT_EQ(Entries(temp.Path()), Names{});
    }
    {
        // The temporary folder: too small for the DXF.
        QTemporaryDir dir;
        const OwnTempFolder temp;
        const SmallDisk disk(temp.Path(), "4k");
        ASSERT_TRUE(disk.Mounted());
        const QString path = dir.filePath(QStringLiteral("plan.dwg"));
        WriteAll(path, "the older drawing");
        ScriptedImportHost host;
        FileProblem problem;
        EXPECT_FALSE(ExportDWG(doc, path, host, problem, InstalledWriter()));
        EXPECT_EQ(problem.m_cause, Cause::DwgDiskFull);
        const QString text = FileFailureText(FileAction::Save, path, problem);
        EXPECT_TRUE(text.contains(QStringLiteral("the disk of the temporary folder (") + temp.Path()
                                  + QStringLiteral(") is full")))
            << text.toStdString();
        EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
        EXPECT_EQ(Entries(dir.path()), Names{"plan.dwg"});
        EXPECT_EQ(Entries(temp.Path()), Names{});
    }
}

// A disk that takes no writing is named as every other save names it: the
// disk is read-only, not a permission denied; the file there stays.
TEST(DwgExport, AReadOnlyDiskIsNamedAsTheOtherSavesNameIt)
{
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    fake.Node("printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small"));
    ASSERT_TRUE(QDir().mkpath(small));
    const SmallDisk disk(small, "64k");
    if (!disk.Mounted())
        GTEST_SKIP() << "this process may not mount a small file system (needs root, outside a container that "
                        "forbids mounts)";
    const QString path = QDir(small).filePath(QStringLiteral("plan.dwg"));
    WriteAll(path, "the older drawing");
    if (::mount(nullptr, QFile::encodeName(small).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
        GTEST_SKIP() << "the disk cannot be made read-only here";
    for (const QString& target : {path, QDir(small).filePath(QStringLiteral("new.dwg"))}) {
        SCOPED_TRACE(target.toStdString());
        CSolvaneDoc doc;
        SmallDrawing(doc);
        ScriptedImportHost host;
        FileProblem problem;
        EXPECT_FALSE(ExportDWG(doc, target, host, problem, &fake.Setup()));
        EXPECT_EQ(problem.m_cause, Cause::ReadOnlyDisk);
        EXPECT_EQ(FileProblemText(FileAction::Save, target, problem),
                  LoadQString(13062).arg(QFileInfo(target).fileName()));
    }
    EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
}

// A layer without a name (which the DXF keeps) goes into the DWG under a
// name no layer of the drawing has, compared without case as a DWG compares
// them; every other layer keeps its own, and each object its layer.
TEST(DwgExport, AnUnnamedLayerTakesANameNoOtherLayerHas)
{
    REQUIRE_INDEPENDENT_READERS();
    const CodePageScope codePage(CodePage::Western);
    QTemporaryDir dir;
    const OwnTempFolder temp;
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    doc.GetLayer(0)->m_name = "";
    const std::vector<std::pair<const char*, int>> layers = {{"Unnamed", 2}, {"unnamed 2", 3}};
    for (const auto& [name, lines] : layers) {
        CLayer* layer = doc.AddLayer(name);
        for (int i = 0; i < lines; ++i)
            layer->m_shapes.Add(new CVQLineShape(classicdrawing::P(10 * i, 0), classicdrawing::P(10 * i, 20), 0));
    }
    doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(classicdrawing::P(0, 0), classicdrawing::P(50, 50), 0));
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        for (CVQShape* s : doc.GetLayer(i)->m_shapes.Objects())
            s->UpdateExtents();
    const QString dwg = dir.filePath(QStringLiteral("plan.dwg"));
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_TRUE(ExportDWG(doc, dwg, host, problem, InstalledWriter()))
        << FileProblemText(FileAction::Save, dwg, problem).toStdString();

    std::map<std::string, int> linesByLayer;
    for (const QJsonValue& v : ReadDwgIndependently(dwg)["libredwg"].toObject()["entities"].toArray())
        ++linesByLayer[v.toObject()["layer"].toString().toStdString()];
    ASSERT_EQ(linesByLayer.size(), 3u);
    EXPECT_EQ(linesByLayer["Unnamed"], 2);
    EXPECT_EQ(linesByLayer["unnamed 2"], 3);
    std::string unnamed;
    for (const auto& [name, count] : linesByLayer) {
        if (name != "Unnamed" && name != "unnamed 2") {
            unnamed = name;
            EXPECT_EQ(count, 1);
        }
    }
    EXPECT_FALSE(unnamed.empty());
    const QString chosen = QString::fromStdString(unnamed).toUpper();
    EXPECT_TRUE(chosen.startsWith(QStringLiteral("UNNAMED")));
    EXPECT_NE(chosen, QStringLiteral("UNNAMED"));
    EXPECT_NE(chosen, QStringLiteral("UNNAMED 2"));
}

// A drawing whose only unnamed layer meets no layer of that name: the layer
// is named "Unnamed" itself, not a numbered form of it; a layer that another
// of the drawing's names in another case takes the next free number.
TEST(DwgExport, AnUnnamedLayerAloneIsNamedUnnamed)
{
    REQUIRE_INDEPENDENT_READERS();
    const CodePageScope codePage(CodePage::Western);
    struct Case {
        const char* other;   // another layer's name, or none
        const char* chosen;
    };
    for (const Case& c : {Case{nullptr, "Unnamed"}, Case{"Walls", "Unnamed"}, Case{"UNNAMED", "Unnamed 2"}}) {
        SCOPED_TRACE(c.other ? c.other : "no other layer");
        QTemporaryDir dir;
        const OwnTempFolder temp;
        CSolvaneDoc doc;
        NewImportDrawing(doc);
        doc.GetLayer(0)->m_name = "";
        doc.GetLayer(0)->m_shapes.Add(new CVQLineShape(classicdrawing::P(0, 0), classicdrawing::P(50, 50), 0));
        if (c.other) {
            CLayer* layer = doc.AddLayer(c.other);
            layer->m_shapes.Add(new CVQLineShape(classicdrawing::P(0, 10), classicdrawing::P(10, 20), 0));
            layer->m_shapes.Add(new CVQLineShape(classicdrawing::P(0, 30), classicdrawing::P(10, 40), 0));
        }
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            for (CVQShape* s : doc.GetLayer(i)->m_shapes.Objects())
                s->UpdateExtents();
        const QString dwg = dir.filePath(QStringLiteral("plan.dwg"));
        ScriptedImportHost host;
        FileProblem problem;
        ASSERT_TRUE(ExportDWG(doc, dwg, host, problem, InstalledWriter()))
            << FileProblemText(FileAction::Save, dwg, problem).toStdString();
        std::map<std::string, int> linesByLayer;
        for (const QJsonValue& v : ReadDwgIndependently(dwg)["libredwg"].toObject()["entities"].toArray())
            ++linesByLayer[v.toObject()["layer"].toString().toStdString()];
        EXPECT_EQ(linesByLayer[c.chosen], 1) << "the unnamed layer's line is not on \"" << c.chosen << "\"";
        if (c.other) {
            EXPECT_EQ(linesByLayer[c.other], 2);
        }
        EXPECT_EQ(linesByLayer.size(), c.other ? 2u : 1u);
    }
}

// The helper's own word for a file it cannot write, through the helper as
// installed: a quota exceeded (EDQUOT) is a full disk to the user as no room
// left (ENOSPC) is, and any other cause is named by its code; the file that
// was there stays. Node.js runs the helper with its file writing made to
// fail so, for the DWG alone.
TEST(DwgExport, TheHelpersWriteFailuresAreNamedByTheirCause)
{
    REQUIRE_DWG_HELPERS();
    const CodePageScope codePage(CodePage::Western);
    struct Case {
        const char* code;
        Cause cause;
        const char* inMessage;
    };
    for (const Case& c : {Case{"EDQUOT", Cause::DwgDiskFull, "\"Site plan.dwg\" cannot be written: the disk is full."},
                          Case{"ENOSPC", Cause::DwgDiskFull, "\"Site plan.dwg\" cannot be written: the disk is full."},
                          Case{"EIO", Cause::DwgWriterFailed, "cannot write the file: EIO"}}) {
        SCOPED_TRACE(c.code);
        QTemporaryDir dir;
        const OwnTempFolder temp;
        // A preload that makes writing a DWG (the bytes the writer made)
        // fail with the code, and Node.js started with it.
        const QString preload = dir.filePath(QStringLiteral("fail-write.cjs"));
        WriteAll(preload, QByteArray("const fs = require('fs');\n"
                                     "const write = fs.writeFileSync;\n"
                                     "fs.writeFileSync = (file, data, ...rest) => {\n"
                                     "  if (data && data.length > 6 && String.fromCharCode(...data.slice(0, 4)) === 'AC10') {\n"
                                     "    const e = new Error('cannot write'); e.code = '")
                                + c.code
                                + QByteArray("'; throw e;\n"
                                             "  }\n"
                                             "  return write(file, data, ...rest);\n"
                                             "};\n"
                                             "require('module').syncBuiltinESMExports();\n"));
        const QString node = dir.filePath(QStringLiteral("node"));
        WriteAll(node, "#!/bin/sh\nexec '" + QFile::encodeName(InstalledWriter()->node) + "' --require '"
                           + QFile::encodeName(preload) + "' \"$@\"\n");
        ASSERT_TRUE(QFile::setPermissions(node, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        DwgWriterSetup setup = *InstalledWriter();
        setup.node = node;
        const QString path = dir.filePath(QStringLiteral("Site plan.dwg"));
        WriteAll(path, "the older drawing");
        CSolvaneDoc doc;
        SmallDrawing(doc);
        ScriptedImportHost host;
        FileProblem problem;
        EXPECT_FALSE(ExportDWG(doc, path, host, problem, &setup));
        EXPECT_EQ(problem.m_cause, c.cause);
        const QString text = FileFailureText(FileAction::Save, path, problem);
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.inMessage))) << text.toStdString();
        EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
    }
}

// Over a file the user may not write, as a user who is not root (root may
// write any file): the export says the file cannot be written and leaves it
// as it was. The test runs itself again as nobody (setpriv) for that part.
TEST(DwgExport, AFileTheUserMayNotWriteIsRefused)
{
    const QByteArray child = qgetenv("SOLVANE_TEST_READ_ONLY_TARGET");
    if (!child.isEmpty()) {
        // As nobody: the target is read-only, its folder writable.
        const CodePageScope codePage(CodePage::Western);
        FakeWriter fake;
        fake.Node("printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
        const QString path = QFile::decodeName(child);
        CSolvaneDoc doc;
        SmallDrawing(doc);
        ScriptedImportHost host;
        FileProblem problem;
        EXPECT_FALSE(ExportDWG(doc, path, host, problem, &fake.Setup()));
        EXPECT_EQ(problem.m_cause, Cause::AccessDenied);
        EXPECT_TRUE(FileFailureText(FileAction::Save, path, problem).contains(QStringLiteral("\"plan.dwg\"")));
        EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
        EXPECT_FALSE(QFileInfo::exists(fake.Path("pid")));
        return;
    }
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("nobody's"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QStringLiteral("plan.dwg"));
    WriteAll(path, "the older drawing");
    ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (geteuid() == 0 && setpriv.isEmpty())
        GTEST_SKIP() << "root may write any file, and setpriv (util-linux), which runs the case as nobody, is missing";
    if (geteuid() == 0) {
        // Nobody reaches the folders and owns the one of the file.
        ASSERT_EQ(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        ASSERT_EQ(chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
        ASSERT_EQ(chown(QFile::encodeName(path).constData(), 65534, 65534), 0);
        const QStringList asNobody{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                   QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()};
        // The case runs this program again as nobody: a build inside a folder
        // only its owner may enter (a private temporary folder) cannot be.
        QProcess probe;
        probe.setProcessEnvironment(childtest::Environment());
        probe.start(setpriv, asNobody + QStringList{QStringLiteral("--gtest_list_tests")});
        ASSERT_TRUE(probe.waitForFinished(120000));
        if (probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
            GTEST_SKIP() << "root may write any file, and this test program cannot be started as nobody from where "
                            "it was built (a folder above it is closed to other users)";
        QProcess run;
        QProcessEnvironment env = childtest::Environment();
        env.insert(QStringLiteral("SOLVANE_TEST_READ_ONLY_TARGET"), path);
        env.insert(QStringLiteral("TMPDIR"), folder);
        env.insert(QStringLiteral("HOME"), folder);
        // The case alone runs there, whichever shard of the tests this is.
        env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        run.setProcessEnvironment(env);
        run.start(setpriv, asNobody + QStringList{QStringLiteral("--gtest_filter=DwgExport.AFileTheUserMayNotWriteIsRefused")});
        ASSERT_TRUE(run.waitForFinished(120000));
        const QString out = QString::fromUtf8(run.readAllStandardOutput() + run.readAllStandardError());
        EXPECT_EQ(run.exitCode(), 0) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("[  PASSED  ] 1 test"))) << out.toStdString();
        EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
        return;
    }
    // Not root: this process is the user the case needs.
    ASSERT_NE(access(QFile::encodeName(path).constData(), W_OK), 0);
    const CodePageScope codePage(CodePage::Western);
    FakeWriter fake;
    fake.Node("printf 'AC1027' > \"$4\"; head -c 200 /dev/zero >> \"$4\"");
    CSolvaneDoc doc;
    SmallDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    EXPECT_FALSE(ExportDWG(doc, path, host, problem, &fake.Setup()));
    EXPECT_EQ(problem.m_cause, Cause::AccessDenied);
    EXPECT_EQ(ReadAll(path), QByteArray("the older drawing"));
}

} // namespace
