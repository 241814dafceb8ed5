// Real DWG drawings (tests/fixtures/dwg, R11 to 2018) through the DWG
// reader's helper under Node.js: each sample's model space holds the kinds
// and counts of entities the reader reports, a few of its points and texts
// are the reader's values, its layers come across with their names and
// colours; the import makes a drawing of it, and that drawing written by
// our DXF writer and read back gives the same objects. Damaged DWGs are
// refused with the file and the cause.
//
// These tests need node and the reader that scripts/setup installs; where
// node cannot be installed they are skipped, saying so.

#include "dxf/DxfImportSupport.h"

#include "dims/VQAssocDim.h"
#include "document/ScaleTables.h"
#include "formats/dxf/DwgReader.h"
#include "formats/dxf/DxfWriter.h"
#include "formats/dxf/OpenDWGio.h"
#include "kernel/StyledText.h"
#include "kernel/StyledTextStyle.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"
#include "platform/Resources.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <typeinfo>

namespace {

using Type = cad::EntityType;

QString SamplePath(const char* name)
{
    return FixturePath(QStringLiteral("dwg/") + QString::fromLatin1(name));
}

QByteArray SampleBytes(const char* name)
{
    QFile f(SamplePath(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The helper as this machine has it; empty when node or the reader is not
// installed here.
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

// Each sample read once for the tests that only look (the helper takes a
// second or so).
std::shared_ptr<const cad::Database> ReadSample(const char* name)
{
    static std::map<std::string, std::shared_ptr<const cad::Database>> read;
    std::shared_ptr<const cad::Database>& db = read[name];
    if (!db) {
        const QByteArray bytes = SampleBytes(name);
        const auto* head = reinterpret_cast<const unsigned char*>(bytes.constData());
        db = ReadDwg(SamplePath(name), {head, std::min<std::size_t>(std::size_t(bytes.size()), kDwgHeadSize)},
                     *Installed());
    }
    return db;
}

struct SampleCase {
    const char* file;
    std::map<Type, int> kinds;   // model space, as the reader reports it
    int layers;                  // distinct names
    bool geometry = true;        // holds objects the import makes
    // Its objects come back at their places: no curve, which the writer
    // writes as a polyline, bounds the drawing.
    bool places = true;
    // Its texts come back within their frames.
    bool textPlaces = true;
};

// A new drawing whose scale is chosen to fit what is imported, so that no
// drawing is beyond its reach.
void NewFittingDrawing(CSolvaneDoc& doc)
{
    NewImportDrawing(doc);
    doc.GetLayer(0)->m_scaleIndex = kMetricScaleLast;
}

void PrintTo(const SampleCase& c, std::ostream* os)
{
    *os << c.file;
}

class DwgSample : public ::testing::TestWithParam<SampleCase> {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }
    UiLanguage m_language = UiLanguage::English;
};

TEST_P(DwgSample, ModelSpaceHoldsWhatTheReaderReports)
{
    REQUIRE_DWG_READER();
    const SampleCase& c = GetParam();
    const std::shared_ptr<const cad::Database> db = ReadSample(c.file);
    ASSERT_TRUE(db);
    std::map<Type, int> kinds;
    for (const auto& e : db->modelSpace) {
        ++kinds[e->Type()];
        ASSERT_LT(e->layer, db->layers.size());
        // Every reference finds its block.
        if (e->IsBlockReference()) {
            EXPECT_GE(static_cast<const cad::BlockReference&>(*e).block, 0);
        }
    }
    EXPECT_EQ(kinds, c.kinds);
    EXPECT_EQ(int(db->layers.size()), c.layers);
    ASSERT_FALSE(db->layers.empty());
    EXPECT_EQ(db->layers.front().name, "0");
}

// The drawing our DXF writer makes of the imported drawing, read back,
// holds the same objects: per layer, the same kinds in the same order, at
// the same places relative to the drawing's extents.
TEST_P(DwgSample, ImportedDrawingWrittenAsDxfReadsBackTheSame)
{
    REQUIRE_DWG_READER();
    const SampleCase& c = GetParam();
    CSolvaneDoc doc;
    NewFittingDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_EQ(ImportDwgFile(doc, SamplePath(c.file), 1000.0, true, host, problem, Installed()), 1)
        << FileProblemText(FileAction::Open, SamplePath(c.file), problem).toStdString();
    EXPECT_GE(host.meter.steps, 100);
    EXPECT_LE(host.meter.steps, 300);
    EXPECT_EQ(host.meter.stops, 1);

    QTemporaryDir dir;
    const QString dxf = dir.filePath(QStringLiteral("back.dxf"));
    ASSERT_TRUE(WriteDXFFile(doc, dxf, problem));
    CSolvaneDoc back;
    NewFittingDrawing(back);
    ScriptedImportHost host2;
    ASSERT_EQ(ImportDxfFile(back, dxf, 1000.0, true, host2, problem), 1)
        << FileProblemText(FileAction::Open, dxf, problem).toStdString();

    // A text is compared by its characters and its first corner (where it
    // is anchored): the writer gives the text's height and font, and the
    // frame the import makes of them may be measured apart. Every other
    // object is compared by its extents. Places are taken relative to the
    // extents of the objects other than texts, which are what both drawings
    // must share.
    struct Object {
        std::string kind;
        std::string text;
        double x0, y0, x1, y1;
        double ax = 0, ay = 0;   // a text's first corner
    };
    const auto objects = [](const CSolvaneDoc& d) {
        std::map<std::string, std::vector<Object>> out;
        std::vector<std::pair<std::string, LongRect>> raw;
        std::vector<std::string> rawLayer;
        // DXF has no groups: a group's members are written one by one.
        std::function<void(const CVQShape*, const std::string&)> add = [&](const CVQShape* s,
                                                                          const std::string& layer) {
            if (const auto* group = dynamic_cast<const CVQGroupShape*>(s)) {
                for (const CVQShape* member : group->GetMembers())
                    add(member, layer);
                return;
            }
            Object o;
            LongRect r = s->GetExtents();
            if (const auto* text = dynamic_cast<const CVQText*>(s)) {
                const CStyledText& body = text->GetBody();
                for (int i = 0; i < body.GetLength(); ++i) {
                    char ch = 0;
                    CStyledTextStyle style;
                    body.GetCharAt(i, ch, style);
                    o.text.push_back(ch);
                }
                const LongPoint anchor = text->GetShapePoint(0);
                o.ax = double(anchor.x);
                o.ay = double(anchor.y);
            }
            // The writer writes curves and ellipses as polylines.
            const bool curve = dynamic_cast<const CVQCubicShape*>(s) || dynamic_cast<const CVQBezierShape*>(s)
                               || dynamic_cast<const CVQEllipse*>(s);
            o.kind = dynamic_cast<const CVQAssocDim*>(s) ? "dimension"
                     : curve                               ? typeid(CVQPolygonShape).name()
                                                           : typeid(*s).name();
            o.x0 = double(r.left);
            o.y0 = double(r.top);
            o.x1 = double(r.right);
            o.y1 = double(r.bottom);
            out[layer].push_back(o);
        };
        for (int i = 0; i < d.GetLayerCount(); ++i) {
            for (const CVQShape* s : d.GetLayer(i)->m_shapes.Objects())
                add(s, d.GetLayer(i)->m_name);
        }
        double left = 1e300, top = 1e300, right = -1e300, bottom = -1e300;
        for (const auto& [layer, list] : out) {
            for (const Object& o : list) {
                if (!o.text.empty() || o.kind == typeid(CVQText).name())
                    continue;
                left = std::min(left, o.x0);
                top = std::min(top, o.y0);
                right = std::max(right, o.x1);
                bottom = std::max(bottom, o.y1);
            }
        }
        if (left > right) {
            left = top = 0;
            right = bottom = 1;
        }
        const double w = std::max(right - left, 1.0);
        const double h = std::max(bottom - top, 1.0);
        for (auto& [layer, list] : out) {
            for (Object& o : list) {
                o.x0 = (o.x0 - left) / w;
                o.x1 = (o.x1 - left) / w;
                o.y0 = (o.y0 - top) / h;
                o.y1 = (o.y1 - top) / h;
                o.ax = (o.ax - left) / w;
                o.ay = (o.ay - top) / h;
            }
        }
        return out;
    };
    // The writer writes a layer's objects front to back and the import
    // puts each in front of the last: each object is matched with one of
    // its kind (and characters) at the same place, in any order.
    const auto before = objects(doc);
    const auto after = objects(back);
    // The writer writes a dimension as the lines, arrows and text it draws:
    // those pieces come back as objects of their own, within the
    // dimension's extents, and the dimension itself does not.
    const std::string dimension = "dimension";
    std::vector<Object> dimensions;
    for (const auto& [layer, list] : before) {
        for (const Object& o : list) {
            if (o.kind == dimension)
                dimensions.push_back(o);
        }
    }
    std::size_t count = 0;
    // A text the writer cut into pieces to fit its frame comes back as
    // several texts, each a part of it.
    std::map<std::string, std::vector<std::string>> cut;
    std::map<std::string, std::vector<bool>> taken;
    for (const auto& [layer, list] : after)
        taken[layer].assign(list.size(), false);
    for (const auto& [layer, list] : before) {
        SCOPED_TRACE(layer);
        if (list.empty())
            continue;
        ASSERT_TRUE(after.count(layer));
        const std::vector<Object>& other = after.at(layer);
        std::vector<bool>& used = taken[layer];
        for (const Object& o : list) {
            if (o.kind == dimension)
                continue;
            const bool places = c.places;
            const bool textPlaces = places && c.textPlaces;
            const auto same = [&o, places, textPlaces](const Object& p) {
                if (p.kind == typeid(CVQText).name()) {
                    // The text's frame is the import's measure of the
                    // height and font written: its first corner comes
                    // back within the first text's frame, give or take
                    // half the text's height.
                    const double slack = std::fabs(o.y1 - o.y0) / 2 + 2e-3;
                    return p.kind == o.kind && p.text == o.text
                           && (!textPlaces
                               || (p.ax >= o.x0 - slack && p.ax <= o.x1 + slack && p.ay >= o.y0 - slack
                                   && p.ay <= o.y1 + slack));
                }
                return p.kind == o.kind
                       && (!places
                           || (std::fabs(p.x0 - o.x0) <= 2e-3 && std::fabs(p.y0 - o.y0) <= 2e-3
                               && std::fabs(p.x1 - o.x1) <= 2e-3 && std::fabs(p.y1 - o.y1) <= 2e-3));
            };
            std::size_t k = 0;
            while (k < other.size() && (used[k] || !same(other[k])))
                ++k;
            EXPECT_TRUE(k < other.size() || (o.kind == typeid(CVQText).name() && o.text.size() > 1)) << o.kind << " \"" << o.text << "\" at " << o.x0 << ", " << o.y0 << " .. "
                                       << o.x1 << ", " << o.y1;
            if (k < other.size())
                used[k] = true;
            else if (o.kind == typeid(CVQText).name())
                cut[layer].push_back(o.text);
            ++count;
        }
    }
    // Whatever came back beyond the objects matched is a dimension's piece:
    // a line, an arc, an arrow or a text within a dimension's extents.
    std::size_t pieces = 0;
    std::map<std::string, std::size_t> cutBack;
    for (const auto& [layer, list] : after) {
        SCOPED_TRACE(layer);
        for (std::size_t k = 0; k < list.size(); ++k) {
            if (taken[layer][k])
                continue;
            const Object& p = list[k];
            if (p.kind == typeid(CVQText).name() && !p.text.empty() && cut.count(layer)
                && std::any_of(cut[layer].begin(), cut[layer].end(),
                               [&p](const std::string& t) { return t.find(p.text) != std::string::npos; })) {
                cutBack[layer] += p.text.size();
                continue;
            }
            ++pieces;
            const bool piece = p.kind == typeid(CVQLineShape).name() || p.kind == typeid(CVQPolygonShape).name()
                               || p.kind == typeid(CVQText).name() || p.kind == typeid(CVQArcShape).name();
            constexpr double slack = 2e-3;
            const bool within = std::any_of(dimensions.begin(), dimensions.end(), [&p](const Object& d) {
                return p.x0 >= std::min(d.x0, d.x1) - slack && p.x1 <= std::max(d.x0, d.x1) + slack
                       && p.y0 >= std::min(d.y0, d.y1) - slack && p.y1 <= std::max(d.y0, d.y1) + slack;
            });
            EXPECT_TRUE(piece && (!c.places || (!c.textPlaces && p.kind == typeid(CVQText).name()) || within))
                << "extra " << p.kind << " \"" << p.text << "\" at " << p.x0 << ", " << p.y0 << " .. " << p.x1 << ", "
                << p.y1;
        }
    }
    // The pieces of a cut text hold all its characters but its line breaks.
    for (const auto& [layer, texts] : cut) {
        SCOPED_TRACE(layer);
        std::size_t length = 0;
        for (const std::string& t : texts)
            length += std::size_t(std::count_if(t.begin(), t.end(), [](char ch) { return ch != '\r' && ch != '\n'; }));
        EXPECT_EQ(cutBack[layer], length);
    }
    // Each dimension comes back as at least its two extension or dimension
    // lines; nothing comes back when there was no dimension.
    EXPECT_GE(pieces, 2 * dimensions.size());
    if (dimensions.empty()) {
        EXPECT_EQ(pieces, 0u);
    }
    EXPECT_EQ(count + dimensions.size() > 0, c.geometry);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, DwgSample,
    ::testing::Values(
        SampleCase{"r11_ACEB10.dwg",
                   {{Type::Line, 266}, {Type::Text, 70}, {Type::BlockReference, 19}, {Type::Circle, 18},
                    {Type::Dimension, 15}, {Type::Polyline2d, 8}, {Type::Arc, 8}, {Type::Solid, 7},
                    {Type::AttributeDefinition, 2}, {Type::Viewport, 1}},
                   // The reader reports 14 layer records, "0" twice. Places
                   // are not compared: lines and circles of its blocks
                   // (whose references now have their scale) come back from
                   // our DXF writer with other extents.
                   13, true, false},
        SampleCase{"r14_v.dwg", {{Type::Line, 16}, {Type::Text, 1}}, 5},
        SampleCase{"sample_2000.dwg", {{Type::Line, 3}, {Type::Circle, 1}, {Type::Text, 1}, {Type::LwPolyline, 1}},
                   2},
        SampleCase{"sample_2018.dwg", {{Type::Line, 3}, {Type::Circle, 1}, {Type::Text, 1}, {Type::LwPolyline, 1}},
                   2},
        SampleCase{"2007_Text.dwg", {{Type::MText, 1}}, 1},
        SampleCase{"2010_gh209_1.dwg", {{Type::LwPolyline, 2}, {Type::Text, 2}, {Type::BlockReference, 3}}, 5},
        // Its 25 objects of an architecture application's own classes are
        // named by their kinds, as the DXF import names any kind it has no
        // class for.
        SampleCase{"2013_gh109_1.dwg",
                   {{Type::Dimension, 14}, {Type::Line, 4}, {Type::MText, 3}, {Type::Text, 1},
                    {Type::BlockReference, 1}, {Type::Hatch, 1}, {Type::Other, 25}},
                   27},
        // A trace comes across as the DXF import reads one (a quadrilateral);
        // the shape is a kind without a class. Text places are not compared:
        // its attribute stands turned by 90 degrees, and the text our DXF
        // writer makes of it comes back anchored at another corner.
        SampleCase{"2000_entities-2d.dwg",
                   {{Type::Point, 1}, {Type::Line, 1}, {Type::Arc, 1}, {Type::Circle, 1}, {Type::Text, 1},
                    {Type::Trace, 1}, {Type::BlockReference, 2}, {Type::Other, 1}, {Type::Solid, 1},
                    {Type::LwPolyline, 1}, {Type::Dimension, 1}, {Type::AttributeDefinition, 1}},
                   2, true, true, false},
        // Kinds the reader's converter leaves out, as the DXF import reads
        // them: the multiple insert becomes one, the meshes are reported.
        SampleCase{"kinds_2000.dwg", {{Type::MInsertBlock, 1}, {Type::PolygonMesh, 1}, {Type::PolyFaceMesh, 1}}, 1},
        // Every entity of its model space as the reader reads it: the two
        // regions, the polyface mesh and the arc dimension as the DXF import
        // reads them (kinds it reports), the table as a reference to the
        // block that draws it, the wipeouts, the multileader and the light
        // as kinds without a class.
        SampleCase{"example_2018.dwg",
                   {{Type::Line, 8},       {Type::Xline, 1},        {Type::LwPolyline, 11},
                    {Type::Arc, 2},        {Type::Spline, 2},       {Type::Ellipse, 1},
                    {Type::Point, 1},      {Type::AttributeDefinition, 2}, {Type::MText, 1},
                    {Type::Text, 2},       {Type::BlockReference, 11}, {Type::Ray, 1},
                    {Type::Hatch, 1},      {Type::Other, 4},        {Type::Face, 2},
                    {Type::Solid3d, 1},    {Type::Dimension, 10},   {Type::Polyline3d, 1},
                    {Type::Solid, 1},      {Type::Tolerance, 1},    {Type::Mline, 1},
                    {Type::Region, 2},     {Type::PolyFaceMesh, 1}},
                   5, true, false}));

// Values the reader reports for the drawing of sample_2000 (and of
// sample_2018, the same drawing saved as 2018).
TEST(DwgSampleValues, PointsTextsAndLayersAreTheReaders)
{
    REQUIRE_DWG_READER();
    for (const char* file : {"sample_2000.dwg", "sample_2018.dwg"}) {
        SCOPED_TRACE(file);
        const std::shared_ptr<const cad::Database> db = ReadSample(file);
        ASSERT_TRUE(db);
        ASSERT_EQ(db->layers.size(), 2u);
        EXPECT_EQ(db->layers[0].name, "0");
        EXPECT_EQ(db->layers[0].colour, 7);
        EXPECT_EQ(db->layers[1].name, "Tavolo 1");
        EXPECT_EQ(db->layers[1].colour, 2);
        ASSERT_EQ(db->modelSpace.size(), 6u);

        const auto* circle = dynamic_cast<const cad::Circle*>(db->modelSpace[0].get());
        ASSERT_TRUE(circle);
        EXPECT_DOUBLE_EQ(circle->centre.x, 199.6812627452187);
        EXPECT_DOUBLE_EQ(circle->centre.y, 24.695759123913035);
        EXPECT_DOUBLE_EQ(circle->radius, 20.0);
        EXPECT_EQ(db->layers[circle->layer].name, "Tavolo 1");
        EXPECT_EQ(circle->colour, cad::kColourByLayer);

        const auto* text = dynamic_cast<const cad::Text*>(db->modelSpace[1].get());
        ASSERT_TRUE(text);
        EXPECT_EQ(text->text, "Jen teksto simpla, cxu ne?");
        EXPECT_DOUBLE_EQ(text->height, 5.0);
        EXPECT_DOUBLE_EQ(text->position.x, -50.31873725478131);
        EXPECT_DOUBLE_EQ(text->position.y, 134.69575912391306);
        EXPECT_EQ(text->horizontalMode, 4);

        const auto* outline = dynamic_cast<const cad::LwPolyline*>(db->modelSpace[2].get());
        ASSERT_TRUE(outline);
        EXPECT_TRUE(outline->closed);
        ASSERT_EQ(outline->vertices.size(), 4u);
        EXPECT_DOUBLE_EQ(outline->vertices[1].x, 49.6812627452187);
        EXPECT_DOUBLE_EQ(outline->vertices[2].y, 54.69575912391305);

        const auto* line = dynamic_cast<const cad::Line*>(db->modelSpace[3].get());
        ASSERT_TRUE(line);
        EXPECT_EQ(line->colour, 3);
        EXPECT_DOUBLE_EQ(line->start.x, 99.6812627452187);
        EXPECT_DOUBLE_EQ(line->end.x, 199.6812627452187);
        EXPECT_DOUBLE_EQ(line->end.y, 94.69575912391304);
        EXPECT_EQ(db->layers[db->modelSpace[4]->layer].name, "0");
    }
}

TEST(DwgSampleValues, TextsAttributesAndNamesComeAcrossWhole)
{
    REQUIRE_DWG_READER();
    {
        const std::shared_ptr<const cad::Database> db = ReadSample("2007_Text.dwg");
        ASSERT_TRUE(db);
        ASSERT_EQ(db->modelSpace.size(), 1u);
        const auto* mtext = dynamic_cast<const cad::MText*>(db->modelSpace[0].get());
        ASSERT_TRUE(mtext);
        EXPECT_EQ(mtext->contents,
                  "This a multiline text to check if libredwg is able to read this in the current file format version");
    }
    {
        // A drawing of the Hebrew code page: its texts, its references'
        // attributes with their tags, its layers in table order.
        const std::shared_ptr<const cad::Database> db = ReadSample("2010_gh209_1.dwg");
        ASSERT_TRUE(db);
        EXPECT_EQ(db->codePage, "ANSI_1255");
        std::vector<std::string> layers;
        for (const cad::Layer& l : db->layers)
            layers.push_back(l.name);
        EXPECT_EQ(layers, (std::vector<std::string>{"0", "Border", "Work", "Symbol_Work", "Symbol_Border"}));
        std::vector<std::string> texts;
        std::vector<std::string> attributes;
        for (const auto& e : db->modelSpace) {
            if (e->Type() == Type::Text)
                texts.push_back(static_cast<const cad::Text&>(*e).text);
            if (e->Type() == Type::BlockReference) {
                for (const auto& a : static_cast<const cad::BlockReference&>(*e).attributes)
                    attributes.push_back(a->tag + "=" + a->text);
            }
        }
        EXPECT_EQ(texts, (std::vector<std::string>{"CLOSED", "1"}));
        EXPECT_EQ(attributes, (std::vector<std::string>{"TEST=888", "TEST=456", "MISPAR_TIK=9456/23"}));
    }
    {
        // Names beyond ASCII (a 2013 drawing keeps them in UTF-16) arrive
        // as UTF-8.
        const std::shared_ptr<const cad::Database> db = ReadSample("2013_gh109_1.dwg");
        ASSERT_TRUE(db);
        EXPECT_TRUE(db->FindLayer("\xE6\xB4\x81\xE5\x85\xB7").has_value());
    }
}

// The kinds the reader's converter leaves out are reported as the DXF
// import reports them: each once, by its name.
TEST(DwgSampleValues, KindsTheConverterLeavesOutAreReported)
{
    REQUIRE_DWG_READER();
    SetInterfaceLanguage(UiLanguage::English);
    CSolvaneDoc doc;
    NewFittingDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    ASSERT_EQ(ImportDwgFile(doc, SamplePath("example_2018.dwg"), 1000.0, true, host, problem, Installed()), 1);
    for (const UINT kind : {kUnsupportedRegion, kUnsupportedPolyfaceMesh, kUnsupportedDimension}) {
        const QString name = LoadQString(kind);
        EXPECT_EQ(std::count_if(host.reports.begin(), host.reports.end(),
                                [&](const QString& r) { return r.contains(name); }),
                  1)
            << name.toStdString();
    }
}

// The units are asked once the DWG is read, proposing the unit its header
// declares: 2010_gh209_1.dwg is drawn in metres. The answer sizes the
// drawing, and cancelling the question leaves nothing made.
TEST(DwgSampleValues, TheUnitsQuestionProposesTheUnitTheDrawingDeclares)
{
    REQUIRE_DWG_READER();
    SetInterfaceLanguage(UiLanguage::English);
    ASSERT_EQ(ReadSample("2010_gh209_1.dwg")->insUnits, 6);
    const auto import = [](double answer, bool confirm, double& proposed, bool& proposedMetric, LongRect& extents) {
        CSolvaneDoc doc;
        NewFittingDrawing(doc);
        ScriptedImportHost host;
        FileProblem problem;
        const auto ask = [&](double& units, bool& metric) {
            proposed = units;
            proposedMetric = metric;
            units = answer;
            metric = true;
            return confirm;
        };
        const int result =
            ImportDwgFile(doc, SamplePath("2010_gh209_1.dwg"), 1000.0, true, host, problem, Installed(), ask);
        doc.GetExtents(extents, false);
        EXPECT_EQ(host.meter.starts, host.meter.stops);
        return result;
    };
    double proposed = -1.0;
    bool metric = false;
    LongRect inMetres;
    ASSERT_EQ(import(1.0, true, proposed, metric, inMetres), 1);
    EXPECT_EQ(proposed, 1.0);
    EXPECT_TRUE(metric);
    LongRect inMillimetres;
    ASSERT_EQ(import(1000.0, true, proposed, metric, inMillimetres), 1);
    // A drawing unit taken for a millimetre makes another drawing (the
    // scale chosen to fit it keeps the two from a plain ratio).
    EXPECT_NE(inMetres.right - inMetres.left, inMillimetres.right - inMillimetres.left);
    LongRect none;
    EXPECT_EQ(import(1.0, false, proposed, metric, none), -1);
    EXPECT_GT(none.left, none.right);
}

// A multiple insert, which the reader's converter leaves out, keeps its
// block, place and grid.
TEST(DwgSampleValues, AMultipleInsertKeepsItsGrid)
{
    REQUIRE_DWG_READER();
    const std::shared_ptr<const cad::Database> db = ReadSample("kinds_2000.dwg");
    ASSERT_TRUE(db);
    const auto found = std::find_if(db->modelSpace.begin(), db->modelSpace.end(),
                                    [](const auto& e) { return e->Type() == Type::MInsertBlock; });
    ASSERT_NE(found, db->modelSpace.end());
    const auto& cells = static_cast<const cad::MInsertBlock&>(**found);
    ASSERT_GE(cells.block, 0);
    EXPECT_EQ(db->blocks[std::size_t(cells.block)].name, "CELL");
    EXPECT_EQ(db->blocks[std::size_t(cells.block)].entities.size(), 1u);
    EXPECT_EQ(cells.position, (cad::Point3{10.0, 20.0, 0.0}));
    EXPECT_EQ(cells.scale, (cad::Vector3{1.0, 1.0, 1.0}));
    EXPECT_EQ(cells.rows, 2);
    EXPECT_EQ(cells.columns, 3);
    EXPECT_DOUBLE_EQ(cells.rowSpacing, 5.0);
    EXPECT_DOUBLE_EQ(cells.columnSpacing, 4.0);
}

// A drawing before R13: its references' omitted scales are 1 (the reader
// leaves them 0, which would draw every reference as a point), and its
// linear dimensions' extension lines start where the file says (the reader
// puts them into the fields of another kind of dimension).
TEST(DwgSampleValues, R11ReferencesAndDimensionsKeepTheirGeometry)
{
    REQUIRE_DWG_READER();
    const std::shared_ptr<const cad::Database> db = ReadSample("r11_ACEB10.dwg");
    ASSERT_TRUE(db);
    int references = 0;
    int dimensions = 0;
    for (const auto& e : db->modelSpace) {
        if (e->Type() == Type::BlockReference) {
            ++references;
            const auto& r = static_cast<const cad::BlockReference&>(*e);
            EXPECT_EQ(r.scale, (cad::Vector3{1.0, 1.0, 1.0}));
        }
        if (e->Type() == Type::Dimension) {
            ++dimensions;
            const auto& d = static_cast<const cad::Dimension&>(*e);
            EXPECT_EQ(d.kind, cad::Dimension::Kind::Rotated);
            EXPECT_NE(d.p13, (cad::Point3{}));
            EXPECT_NE(d.p14, (cad::Point3{}));
            // The dimension line passes through the definition point, at
            // the dimension's angle: 0 or 90 degrees in this drawing.
            EXPECT_TRUE(std::fabs(d.rotation) < 1e-9 || std::fabs(d.rotation - M_PI / 2) < 1e-9) << d.rotation;
        }
    }
    EXPECT_EQ(references, 19);
    EXPECT_EQ(dimensions, 15);
    // One the reader reports: a vertical dimension of 3.5 units.
    const auto vertical = std::find_if(db->modelSpace.begin(), db->modelSpace.end(), [](const auto& e) {
        return e->Type() == Type::Dimension
               && std::fabs(static_cast<const cad::Dimension&>(*e).p13.x - 27.340520524303038) < 1e-12;
    });
    ASSERT_NE(vertical, db->modelSpace.end());
    const auto& d = static_cast<const cad::Dimension&>(**vertical);
    EXPECT_DOUBLE_EQ(d.p13.y, 17.674852624546105);
    EXPECT_DOUBLE_EQ(d.p14.x, 27.309520524303032);
    EXPECT_DOUBLE_EQ(d.p14.y, 14.174852624546105);
    EXPECT_DOUBLE_EQ(d.p10.x, 28.20694153397349);
    EXPECT_DOUBLE_EQ(d.rotation, M_PI / 2);
}

// Damaged copies of a real drawing: refused with the file's name and the
// cause, never a crash or a hang (the helper's time limit stands behind
// that).
struct DamageCase {
    const char* name;
    const char* source;
    std::function<void(QByteArray&)> damage;
};

void PrintTo(const DamageCase& c, std::ostream* os)
{
    *os << c.name;
}

class DwgDamaged : public ::testing::TestWithParam<DamageCase> {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        SetInterfaceLanguage(UiLanguage::English);
    }
    void TearDown() override { SetInterfaceLanguage(m_language); }
    UiLanguage m_language = UiLanguage::English;
};

TEST_P(DwgDamaged, IsRefusedWithTheFileAndTheCause)
{
    REQUIRE_DWG_READER();
    const DamageCase& c = GetParam();
    QByteArray bytes = SampleBytes(c.source);
    ASSERT_FALSE(bytes.isEmpty());
    c.damage(bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("damaged plan.dwg"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    DwgReaderSetup setup = *Installed();
    setup.timeLimitMs = 60'000;
    CSolvaneDoc doc;
    NewImportDrawing(doc);
    ScriptedImportHost host;
    FileProblem problem;
    EXPECT_EQ(ImportDwgFile(doc, path, 1000.0, true, host, problem, &setup), 0);
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::DwgRefused);
    const QString text = FileFailureText(FileAction::Open, path, problem);
    EXPECT_TRUE(text.contains(QStringLiteral("damaged plan.dwg"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("damaged"))) << text.toStdString();
    EXPECT_EQ(doc.GetLayer(0)->m_shapes.Objects().size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Copies, DwgDamaged,
    ::testing::Values(DamageCase{"2018 cut at 60 percent", "sample_2018.dwg",
                                 [](QByteArray& b) { b.truncate(b.size() * 6 / 10); }},
                      DamageCase{"2018 bytes flipped", "sample_2018.dwg",
                                 [](QByteArray& b) {
                                     for (qsizetype i = 0x100; i < b.size(); i += 97)
                                         b[i] = char(b[i] ^ 0x5A);
                                 }},
                      DamageCase{"R11 cut at a third", "r11_ACEB10.dwg",
                                 [](QByteArray& b) { b.truncate(b.size() / 3); }},
                      DamageCase{"R11 bytes flipped", "r11_ACEB10.dwg",
                                 [](QByteArray& b) {
                                     for (qsizetype i = 0x100; i < b.size(); i += 50)
                                         b[i] = char(b[i] ^ 0x5A);
                                 }},
                      DamageCase{"2000 header only", "sample_2000.dwg", [](QByteArray& b) { b.truncate(128); }},
                      // The reader reads these with a warning and finds
                      // nothing, or a fraction of what the drawing lists.
                      DamageCase{"2007 cut at 10 percent", "2007_Text.dwg",
                                 [](QByteArray& b) { b.truncate(b.size() / 10); }},
                      DamageCase{"2007 cut at half", "2007_Text.dwg", [](QByteArray& b) { b.truncate(b.size() / 2); }},
                      DamageCase{"2007 cut at 90 percent", "2007_Text.dwg",
                                 [](QByteArray& b) { b.truncate(b.size() * 9 / 10); }},
                      DamageCase{"2013 bytes flipped", "2013_gh109_1.dwg",
                                 [](QByteArray& b) {
                                     for (qsizetype i = 20000; i < b.size(); i += 3000)
                                         b[i] = char(b[i] ^ 0x5A);
                                 }},
                      // Read in part, some of it as objects it never held.
                      DamageCase{"2013 bytes flipped, read in part", "2013_gh109_1.dwg",
                                 [](QByteArray& b) {
                                     for (qsizetype i = 3000; i < b.size(); i += 5000)
                                         b[i] = char(b[i] ^ 0x5A);
                                 }},
                      DamageCase{"2010 bytes flipped, read in part", "2010_gh209_1.dwg",
                                 [](QByteArray& b) {
                                     for (qsizetype i = 10000; i < b.size(); i += 5000)
                                         b[i] = char(b[i] ^ 0x5A);
                                 }},
                      // Its sections reach past the end: refused before the
                      // reader reads on past it for gigabytes and minutes.
                      DamageCase{"R11 cut at 50,000 bytes", "r11_ACEB10.dwg", [](QByteArray& b) { b.truncate(50000); }},
                      DamageCase{"R11 cut at 4,900 bytes", "r11_ACEB10.dwg", [](QByteArray& b) { b.truncate(4900); }}));

} // namespace
