// DXF output read back by the tests' own checker: a drawing of every object
// kind, each kind on a layer of its own so that the counts per layer show
// what each kind wrote; the empty drawing; the header, the linetypes, the
// code page of the strings, colour numbers, line ends and marks, curves
// split into polylines, dimensions and labels, and saving that never loses
// the previous file.

#include "DxfTestSupport.h"

#include "kernel/DimUnit.h"
#include "exchange/DxfReader.h"
#include "dims/VQAngularDim.h"
#include "model/VQArea.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/dxf/DxfOutput.h"
#include "model/BezierEdge.h"
#include "model/Edge.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"
#include "platform/CodePage.h"
#include "platform/Language.h"
#include "platform/Palette.h"
#include "render/EndMarks.h"
#include "render/Mapper.h"
#include "support/ScriptedShapeView.h"
#include "support/ShapePoints.h"

#include <QDir>
#include <QProcess>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

// The frame that fixes the drawing's extents: x from 0 to 720, y from 0 to
// 360 drawing units, so a point (x, y) is (x / 72, (360 - y) / 72) in the file.
double X(int x)
{
    return x / 72.0;
}
double Y(int y)
{
    return (360 - y) / 72.0;
}

CVQPolygonShape* Polygon(CVQPolygonShape* polygon, bool closed, std::initializer_list<LongPoint> points)
{
    polygon->SetClosed(closed);
    return WithPoints(polygon, points);
}

CLayer& Layer(CSolvaneDoc& doc, const char* name)
{
    return *doc.AddLayer(name);
}

class DxfWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_language = InterfaceLanguage();
        m_codePage = CodePage::System();
        SetInterfaceLanguage(UiLanguage::English);
        CodePage::SetSystem(CodePage::Western);
        CDimUnit::LoadSymbols();
    }
    void TearDown() override
    {
        SetInterfaceLanguage(m_language);
        CodePage::SetSystem(m_codePage);
        CDimUnit::LoadSymbols();
    }

    // Every kind of object, one kind per layer, inside the frame.
    void FillEveryKind(CSolvaneDoc& doc)
    {
        NewDrawing(doc, "Frame");
        AddShape(*doc.GetLayer(0),
                 WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(720, 0), P(720, 360), P(0, 360)}));
        AddShape(Layer(doc, "Line"), new CVQLineShape(P(10, 20), P(110, 20), 0));
        AddShape(Layer(doc, "Polygon"),
                 Polygon(new CVQPolygonShape(CVQPolygonShape::kPolygon, 3, true), true, {P(20, 40), P(60, 40), P(40, 80)}));
        AddShape(Layer(doc, "Freehand"), Polygon(new CVQPolygonShape(CVQPolygonShape::kFreehand, 3, false), false,
                                                  {P(100, 40), P(110, 50), P(130, 45)}));
        AddShape(Layer(doc, "FreeSpline"), Polygon(new CVQPolygonShape(CVQPolygonShape::kFreeSpline, 4, false), false,
                                                    {P(150, 40), P(170, 60), P(190, 40), P(210, 60)}));
        AddShape(Layer(doc, "PolySpline"), Polygon(new CVQPolygonShape(CVQPolygonShape::kPolySpline, 4, true), true,
                                                    {P(230, 40), P(260, 40), P(260, 70), P(230, 70)}));
        AddShape(Layer(doc, "Bezier"), Polygon(new CVQBezierShape(4), false, {P(280, 40), P(290, 70), P(310, 70), P(320, 40)}));
        AddShape(Layer(doc, "Cubic"), Polygon(new CVQCubicShape(3, false), false, {P(340, 40), P(360, 60), P(380, 40)}));
        AddShape(Layer(doc, "Rectangle"),
                 WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(20, 100), P(80, 100), P(80, 130), P(20, 130)}));
        auto* rounded =
            WithPoints(new CVQRndRectangle(1), {P(100, 100), P(180, 100), P(180, 140), P(100, 140)});
        rounded->m_radii = P(10, 8);
        AddShape(Layer(doc, "RoundRect"), rounded);
        AddShape(Layer(doc, "Ellipse"),
                 WithPoints(new CVQEllipse(CVQRectangle::kCornerDrawn), {P(200, 100), P(260, 100), P(260, 130), P(200, 130)}));
        AddShape(Layer(doc, "RoundEllipse"),
                 WithPoints(new CVQEllipse(CVQRectangle::kCornerDrawn), {P(280, 100), P(320, 100), P(320, 140), P(280, 140)}));
        AddShape(Layer(doc, "Circle"), WithPoints(new CVQCircle(CVQCircle::kCentreRadius), {P(360, 120), P(380, 120)}));
        auto* radial = WithPoints(new CVQArcShape(CVQArcShape::kRadial), {P(420, 120), P(440, 120), P(420, 100)});
        radial->m_direction = CVQArcShape::kCounterClockwise;
        AddShape(Layer(doc, "Arc"), radial);
        auto* three = WithPoints(new CVQArcShape(CVQArcShape::kThreePoint), {P(460, 120), P(480, 100), P(500, 120)});
        three->m_direction = CVQArcShape::ThreePointDirection(P(460, 120), P(480, 100), P(500, 120));
        AddShape(Layer(doc, "ThreePointArc"), three);
        auto* elliptic =
            WithPoints(new CVQArcShape(CVQArcShape::kElliptic), {P(560, 120), P(600, 120), P(560, 100), P(600, 100)});
        elliptic->m_direction = CVQArcShape::kCounterClockwise;
        AddShape(Layer(doc, "EllipticArc"), elliptic);
        AddShape(Layer(doc, "ParallelLine"), new CVQParallelLine(P(20, 180), P(120, 180), ParallelAttr(0)));
        AddShape(Layer(doc, "ParallelPolygon"), WithPoints(new CVQParallelPolygon(3, false, ParallelAttr(0)),
                                                           {P(150, 180), P(200, 180), P(200, 230)}));
        CEdgeList edges;
        edges.push_back(std::make_unique<CEdge>(P(240, 180), P(300, 180)));
        edges.push_back(std::make_unique<CBezierEdge>(P(300, 180), P(320, 200), P(320, 220), P(300, 230)));
        edges.push_back(std::make_unique<CEdge>(P(300, 230), P(240, 180)));
        AddShape(Layer(doc, "Outline"), new CVQMetaPolyShape(std::move(edges)));
        auto* group = new CVQGroupShape;
        group->AddMember(new CVQLineShape(P(340, 180), P(380, 220), 0));
        group->AddMember(WithPoints(new CVQCircle(CVQCircle::kCentreRadius), {P(400, 200), P(410, 200)}));
        AddShape(Layer(doc, "Group"), group);
        AddShape(Layer(doc, "Bitmap"), new CVQBitmap);

        // The area label of a rectangle, and dimensions with their labels.
        CLayer& labels = Layer(doc, "Labels");
        auto* owner = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn),
                                 {P(440, 180), P(520, 180), P(520, 230), P(440, 230)});
        auto* area = new CVQArea(true, owner);
        area->m_value = "4 in";
        area->SetShapePoint(0, P(480, 205));
        owner->SetAttachedLabel(area);
        AddShape(labels, area);
        AddShape(labels, owner);

        // A text of one short line, from (600, 300).
        auto* text = WithPoints(new CVQText(CVQText::kFixedFrame), {P(600, 300), P(700, 300), P(700, 340), P(600, 340)});
        CStyledTextStyle style;
        style.m_font = doc.DefaultText().m_font;
        style.m_font.lfHeight = -16;
        for (const char c : std::string("Notes"))
            text->GetBody().AppendChar(c, style);
        AddShape(Layer(doc, "Text"), text);

        ScriptedShapeView view;
        CLayer& dims = Layer(doc, "Dimensions");
        auto* linear = new CVQLineDim(doc.DefaultDimStandard(), doc.DefaultDimFormats()[0], 6, 6, CVQLineDim::kHorizontal, 0);
        linear->m_geometry.m_p0 = P(40, 300);
        linear->m_geometry.m_anchor2 = P(184, 300);
        linear->m_geometry.m_location = P(112, 280);
        linear->ApplyDimFormat(CMapper());
        linear->UpdateMeasureText(view);
        AddShape(dims, linear);
        auto* radius = new CVQRadialDim(doc.DefaultDimStandard(), doc.DefaultDimFormats()[1], 6, 6, CVQRadialDim::kRadius,
                                        P(300, 300), IntToFixed(30), P(315, 300));
        radius->ApplyDimFormat(CMapper());
        radius->UpdateMeasureText(view);
        AddShape(dims, radius);
        doc.SetActiveLayerIndex(0);
    }

    UiLanguage m_language = UiLanguage::English;
    int m_codePage = CodePage::Western;
};

TEST_F(DxfWriterTest, EveryKindIsWrittenAsEntitiesTheCheckerReadsBack)
{
    CSolvaneDoc doc;
    FillEveryKind(doc);
    const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);

    // Every layer is in the table, in the document's order.
    std::vector<std::string> expectedLayers;
    for (int i = 0; i < doc.GetLayerCount(); ++i)
        expectedLayers.push_back(doc.GetLayer(i)->m_name);
    EXPECT_EQ(d.LayerNames(), expectedLayers);
    EXPECT_EQ(d.sections, (std::vector<std::string>{"HEADER", "TABLES", "BLOCKS", "ENTITIES"}));
    EXPECT_TRUE(d.blocks.empty());
    EXPECT_EQ(d.HeaderString("$ACADVER", 1), "AC1006");
    EXPECT_EQ(d.HeaderString("$CLAYER", 8), "Frame");
    EXPECT_TRUE(Near6(d.HeaderReal("$EXTMAX", 10), 10.0));
    EXPECT_TRUE(Near6(d.HeaderReal("$EXTMAX", 20), 5.0));

    const auto counts = d.CountByLayerAndType();
    auto count = [&](const char* layer, const char* type) {
        auto it = counts.find({layer, type});
        return it == counts.end() ? 0 : it->second;
    };
    struct Expect {
        const char* layer;
        const char* type;
        int n;
    };
    const Expect expected[] = {
        {"Frame", "POLYLINE", 1},      {"Line", "LINE", 1},           {"Polygon", "POLYLINE", 1},
        {"Freehand", "POLYLINE", 1},   {"FreeSpline", "POLYLINE", 1}, {"PolySpline", "POLYLINE", 1},
        {"Bezier", "POLYLINE", 1},     {"Cubic", "POLYLINE", 1},      {"Rectangle", "POLYLINE", 1},
        {"RoundRect", "POLYLINE", 1},  {"Ellipse", "POLYLINE", 1},    {"RoundEllipse", "CIRCLE", 1},
        {"Circle", "CIRCLE", 1},       {"Arc", "ARC", 1},             {"ThreePointArc", "ARC", 1},
        {"EllipticArc", "POLYLINE", 1}, {"Group", "LINE", 1},         {"Group", "CIRCLE", 1},
        {"Labels", "TEXT", 1},         {"Labels", "POLYLINE", 1},     {"Dimensions", "TEXT", 2},
        {"Text", "TEXT", 1},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(count(e.layer, e.type), e.n) << e.layer << " " << e.type;
    // The pieces of the parallel shapes and the outline.
    EXPECT_GE(count("ParallelLine", "LINE"), 2);
    EXPECT_GE(count("ParallelPolygon", "LINE") + count("ParallelPolygon", "POLYLINE"), 2);
    EXPECT_GE(count("Outline", "LINE") + count("Outline", "POLYLINE"), 3);
    // A bitmap has no DXF entity; the dimensions have lines besides their texts.
    EXPECT_EQ(std::count_if(d.entities.begin(), d.entities.end(),
                            [](const DxfEntity& e) { return e.Layer() == "Bitmap"; }),
              0);
    EXPECT_GE(count("Dimensions", "LINE"), 3);

    // A few coordinates per kind.
    const DxfEntity& line = *d.Find("LINE", "Line")[0];
    EXPECT_TRUE(Near6(line.Real(10), X(10)));
    EXPECT_TRUE(Near6(line.Real(20), Y(20)));
    EXPECT_TRUE(Near6(line.Real(11), X(110)));
    EXPECT_TRUE(Near6(line.Real(21), Y(20)));
    EXPECT_TRUE(Near6(line.Real(30), 0.0));

    const DxfEntity& polygon = *d.Find("POLYLINE", "Polygon")[0];
    EXPECT_EQ(polygon.Int(70), 1);
    ASSERT_EQ(polygon.vertices.size(), 3u);
    EXPECT_TRUE(Near6(polygon.vertices[2].Real(10), X(40)));
    EXPECT_TRUE(Near6(polygon.vertices[2].Real(20), Y(80)));
    EXPECT_EQ(d.Find("POLYLINE", "Freehand")[0]->Int(70), 0);

    const DxfEntity& rect = *d.Find("POLYLINE", "Rectangle")[0];
    EXPECT_EQ(rect.Int(70), 1);
    ASSERT_EQ(rect.vertices.size(), 4u);
    EXPECT_TRUE(Near6(rect.vertices[0].Real(10), X(20)));
    EXPECT_TRUE(Near6(rect.vertices[0].Real(20), Y(100)));
    EXPECT_TRUE(Near6(rect.vertices[2].Real(10), X(80)));
    EXPECT_TRUE(Near6(rect.vertices[2].Real(20), Y(130)));

    // Curves run from their first point to their last.
    const DxfEntity& bezier = *d.Find("POLYLINE", "Bezier")[0];
    ASSERT_EQ(bezier.vertices.size(), 33u);
    EXPECT_TRUE(Near6(bezier.vertices.front().Real(10), X(280)));
    EXPECT_TRUE(Near6(bezier.vertices.back().Real(10), X(320)));
    EXPECT_TRUE(Near6(bezier.vertices.back().Real(20), Y(40)));
    const DxfEntity& spline = *d.Find("POLYLINE", "FreeSpline")[0];
    EXPECT_EQ(spline.vertices.size(), 3u * 32 + 1);
    EXPECT_TRUE(Near6(spline.vertices.front().Real(10), X(150)));
    EXPECT_TRUE(Near6(spline.vertices.back().Real(10), X(210)));

    // The round ellipse and the circle as circles; the arcs counterclockwise.
    const DxfEntity& round = *d.Find("CIRCLE", "RoundEllipse")[0];
    EXPECT_TRUE(Near6(round.Real(10), X(300)));
    EXPECT_TRUE(Near6(round.Real(20), Y(120)));
    EXPECT_TRUE(Near6(round.Real(40), 20 / 72.0));
    const DxfEntity& circle = *d.Find("CIRCLE", "Circle")[0];
    EXPECT_TRUE(Near6(circle.Real(10), X(360)));
    EXPECT_TRUE(Near6(circle.Real(40), 20 / 72.0));
    const DxfEntity& arc = *d.Find("ARC", "Arc")[0];
    EXPECT_TRUE(Near6(arc.Real(10), X(420)));
    EXPECT_TRUE(Near6(arc.Real(20), Y(120)));
    EXPECT_TRUE(Near6(arc.Real(40), 20 / 72.0));
    EXPECT_TRUE(Near6(arc.Real(50), 0.0));
    EXPECT_TRUE(Near6(arc.Real(51), 90.0));
    const DxfEntity& threePoint = *d.Find("ARC", "ThreePointArc")[0];
    EXPECT_TRUE(Near6(threePoint.Real(10), X(480)));
    EXPECT_TRUE(Near6(threePoint.Real(20), Y(120)));
    EXPECT_TRUE(Near6(threePoint.Real(40), 20 / 72.0));
    EXPECT_TRUE(Near6(threePoint.Real(50), 0.0));
    EXPECT_TRUE(Near6(threePoint.Real(51), 180.0));

    // The ellipse is a closed polyline, its first point not repeated at its end.
    const DxfEntity& ellipse = *d.Find("POLYLINE", "Ellipse")[0];
    ASSERT_GE(ellipse.vertices.size(), 8u);
    EXPECT_EQ(ellipse.Int(70), 1);
    EXPECT_FALSE(Near6(ellipse.vertices.front().Real(10), ellipse.vertices.back().Real(10))
                 && Near6(ellipse.vertices.front().Real(20), ellipse.vertices.back().Real(20)));

    // The group's members, from its tail to its head.
    const DxfEntity& member = *d.Find("CIRCLE", "Group")[0];
    EXPECT_TRUE(Near6(member.Real(10), X(400)));
    EXPECT_TRUE(Near6(member.Real(40), 10 / 72.0));

    // The text after its frame's left margin (3 points), below its top, in
    // a font of 12 points whose capitals are 0.72 of that.
    const DxfEntity& text = *d.Find("TEXT", "Text")[0];
    EXPECT_EQ(text.Str(1), "Notes");
    EXPECT_TRUE(Near6(text.Real(10), X(600 + 3)));
    EXPECT_LT(text.Real(20), Y(300));
    EXPECT_GT(text.Real(20), Y(340));
    EXPECT_TRUE(Near6(text.Real(40), 12 * 0.72 / 72.0));
    EXPECT_FALSE(text.Has(50));
    EXPECT_EQ(text.Int(72), 5);
    EXPECT_GT(text.Real(11), text.Real(10));
    EXPECT_EQ(text.Str(21), text.Str(20));

    // The labels' texts as they stand.
    EXPECT_EQ(d.Find("TEXT", "Labels")[0]->Str(1), "4 in");
    CString value, t1, t2;
    static_cast<const CVQLineDim*>(doc.GetLayer(doc.GetLayerCount() - 1)->m_shapes[0])->GetDimStr()->GetTexts(value, t1, t2);
    ASSERT_FALSE(value.empty());
    EXPECT_EQ(d.Find("TEXT", "Dimensions")[0]->Str(1), std::string(value));
}

TEST_F(DxfWriterTest, DimensionLinesStandWhereTheGeometryPutsThem)
{
    CSolvaneDoc doc;
    NewDrawing(doc, "Dims");
    AddShape(*doc.GetLayer(0),
             WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(720, 0), P(720, 360), P(0, 360)}));
    ScriptedShapeView view;
    DimFormat format = doc.DefaultDimFormats()[0];
    format.m_textFramed = true;
    auto* linear = new CVQLineDim(doc.DefaultDimStandard(), format, 0, 0, CVQLineDim::kHorizontal, 0);
    linear->m_geometry.m_p0 = P(40, 300);
    linear->m_geometry.m_anchor2 = P(184, 300);
    linear->m_geometry.m_location = P(112, 250);
    linear->ApplyDimFormat(CMapper());
    linear->UpdateMeasureText(view);
    AddShape(*doc.GetLayer(0), linear);

    const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
    const LineDimGeometry& g = linear->m_geometry;
    auto fx = [](Fixed v) { return v / 65536.0 / 72.0; };
    auto fy = [](Fixed v) { return (360 - v / 65536.0) / 72.0; };
    auto hasLine = [&](const LongPoint& a, const LongPoint& b) {
        for (const DxfEntity* e : d.Find("LINE"))
            if (Near6(e->Real(10), fx(a.x)) && Near6(e->Real(20), fy(a.y)) && Near6(e->Real(11), fx(b.x)) &&
                Near6(e->Real(21), fy(b.y)))
                return true;
        return false;
    };
    // Without marks the dimension line runs from D1 to D2 unchanged.
    EXPECT_TRUE(hasLine(g.m_dimStart, g.m_dimEnd));
    EXPECT_TRUE(hasLine(g.m_witness1Start, g.m_witness1End));
    EXPECT_TRUE(hasLine(g.m_witness2Start, g.m_witness2End));
    // The frame: four more lines, the corners of the label's box.
    const CVQDimStr& label = *linear->GetDimStr();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(hasLine(label.m_corners[size_t(i)], label.m_corners[size_t((i + 1) % 4)])) << "side " << i;
    EXPECT_EQ(d.Find("TEXT").size(), 1u);
}

TEST_F(DxfWriterTest, AnEmptyDrawingHasNoEntitiesAndKeepsItsLayers)
{
    CSolvaneDoc doc;
    NewDrawing(doc, "Base");
    doc.AddLayer("Hidden")->m_hidden = 1;
    const std::string text = WriteToString(doc);
    const DxfDrawing d = ReadDxfForTest(text);
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
    EXPECT_TRUE(d.entities.empty());
    EXPECT_EQ(d.LayerNames(), (std::vector<std::string>{"Base", "Hidden"}));
    EXPECT_EQ(d.HeaderString("$EXTMAX", 10), "0.000000");
    EXPECT_EQ(d.HeaderString("$EXTMAX", 20), "0.000000");
    EXPECT_EQ(d.HeaderString("$EXTMIN", 10), "0.000000");
    // The file ends with the EOF group.
    EXPECT_EQ(text.substr(text.size() - 10), "  0\r\nEOF\r\n");
}

TEST_F(DxfWriterTest, LinetypesCarryTheDocumentsDashes)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.Tables().m_dashTable[3].count = 2;
    doc.Tables().m_dashTable[3].lengths[0] = 12;
    doc.Tables().m_dashTable[3].lengths[1] = 2;
    doc.SetUnitCode(0);   // metric: coordinates change, dash lengths do not
    auto* rect = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(100, 0), P(100, 50), P(0, 50)});
    PenModel pen = rect->GetPenModel();
    pen.m_flags = BYTE((pen.m_flags & 0xF0) | 3);
    pen.m_widthCode = 2;
    rect->SetPenModel(pen);
    AddShape(*doc.GetLayer(0), rect);

    const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
    ASSERT_EQ(d.tables.at("LTYPE").size(), 16u);
    EXPECT_EQ(d.tables.at("LTYPE")[0].name, "CONTINUOUS");
    const DxfTableRecord* three = d.Record("LTYPE", "LTYPE03");
    ASSERT_NE(three, nullptr);
    DxfEntity e;
    e.groups = three->groups;
    EXPECT_EQ(e.Int(73), 2);
    EXPECT_EQ(e.Str(40), "0.194444");
    EXPECT_EQ(e.Str(49, 0), "0.166667");
    EXPECT_EQ(e.Str(49, 1), "-0.027778");
    EXPECT_EQ(e.Str(3), "CUSTOM");

    // The dashed rectangle names the linetype in its head and in every vertex,
    // and its width and coordinates are divided by the metric units per inch.
    const DxfEntity& polyline = *d.Find("POLYLINE")[0];
    EXPECT_EQ(polyline.Str(6), "LTYPE03");
    for (const DxfEntity& v : polyline.vertices)
        EXPECT_EQ(v.Str(6), "LTYPE03");
    EXPECT_TRUE(Near6(polyline.Real(40), 2 / 71.1047988));
    EXPECT_TRUE(Near6(polyline.vertices[1].Real(10), 100 / 71.1047988));
    EXPECT_TRUE(Near6(d.HeaderReal("$EXTMAX", 10), 100 / 71.1047988));
}

TEST_F(DxfWriterTest, ColourNumbersAreStandardColoursAndNeverByBlock)
{
    const PALETTEENTRY entries[] = {
        {255, 255, 255, 0}, {0, 0, 0, 0},     {255, 0, 0, 0},     {250, 5, 5, 0},   {127, 127, 127, 0},
        {255, 0, 50, 0},    {64, 0, 0, 0},    {192, 192, 192, 0}, {0, 0, 128, 0},   {255, 0, 173, 0},
    };
    CPalette palette;
    palette.CreatePalette(entries, int(std::size(entries)));
    struct Case {
        BYTE kind;
        std::int32_t value;
        int expected;
    };
    const Case cases[] = {
        {kPaintNone, 0, 7},                          // palette entry 0, white
        {kPaintColor, std::int32_t(PaletteColor(1)), 7},   // black: 7, not 0 ("by block")
        {kPaintColor, std::int32_t(PaletteColor(2)), 1},   // red
        {kPaintColor, std::int32_t(PaletteColor(3)), 1},   // nearest red
        {kPaintColor, std::int32_t(PaletteColor(4)), 8},   // dark grey
        {kPaintColor, std::int32_t(PaletteColor(5)), 1},   // table position 9: a red
        {kPaintColor, std::int32_t(PaletteColor(6)), 7},   // table position 10: near black
        {kPaintColor, std::int32_t(PaletteColor(7)), 9},   // light grey
        {kPaintColor, std::int32_t(PaletteColor(8)), 5},   // navy: blue
        {kPaintColor, std::int32_t(PaletteColor(9)), 6},   // pink: magenta
        {kPaintColor, std::int32_t(PaletteColor(40)), 7},  // no such entry
        {kPaintColor, std::int32_t(RGB(0, 250, 0)), 3},    // a plain colour: green
        {kPaintPattern, 0, 7},                       // palette entry 1, black
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetDXFColorIndex(c.kind, c.value, palette), c.expected) << int(c.kind) << " " << c.value;
}

TEST_F(DxfWriterTest, LineEndsFollowThePenAndTheMarks)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    doc.SetZoomLevel(0);
    AddShape(*doc.GetLayer(0),
             WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(720, 0), P(720, 360), P(0, 360)}));
    CLayer& lines = *doc.AddLayer("Lines");
    // An outside pen four points wide: each end half the width farther out.
    auto* outside = new CVQLineShape(P(100, 100), P(200, 100), 0);
    PenModel pen = outside->GetPenModel();
    pen.m_flags = BYTE((pen.m_flags & ~0x30) | (kPenOutside << 4));
    pen.m_widthCode = 4;
    outside->SetPenModel(pen);
    AddShape(lines, outside);
    // An arrow at the start.
    auto* arrow = new CVQLineShape(P(100, 200), P(300, 200), 0);
    PenModel arrowPen = arrow->GetPenModel();
    arrowPen.m_endMarks = 1;
    arrow->SetPenModel(arrowPen);
    AddShape(lines, arrow);

    const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
    const auto found = d.Find("LINE", "Lines");
    ASSERT_EQ(found.size(), 2u);
    const double less = 1.0 / 65536.0;
    EXPECT_TRUE(Near6(found[0]->Real(10), (98 + less) / 72.0));
    EXPECT_TRUE(Near6(found[0]->Real(11), (202 - less) / 72.0));
    EXPECT_TRUE(Near6(found[0]->Real(20), 260 / 72.0));

    // The arrowed line stops under its mark, whose polyline closes on its tip.
    const EndMarkEntry& entry = EndMarkEntries()[size_t(FindEndmarkEntry(1, 1))];
    ASSERT_EQ(entry.kind, kMarkArrow);
    EXPECT_TRUE(Near6(found[1]->Real(10), (100 + entry.length + entry.offset - entry.notch) / 72.0));
    EXPECT_TRUE(Near6(found[1]->Real(11), 300 / 72.0));
    const auto marks = d.Find("POLYLINE", "Lines");
    ASSERT_EQ(marks.size(), 1u);
    const DxfEntity& mark = *marks[0];
    EXPECT_EQ(mark.Int(70), 1);
    ASSERT_EQ(mark.vertices.size(), 5u);
    EXPECT_TRUE(Near6(mark.vertices[0].Real(10), (100 + entry.offset) / 72.0));
    EXPECT_TRUE(Near6(mark.vertices[0].Real(20), 160 / 72.0));
    EXPECT_EQ(mark.vertices[0].Str(10), mark.vertices[4].Str(10));
    EXPECT_EQ(mark.vertices[0].Str(20), mark.vertices[4].Str(20));
    // The barbs lie the half-width to either side of the line.
    EXPECT_TRUE(Near6(mark.vertices[1].Real(20), (160 + entry.halfWidth) / 72.0) ||
                Near6(mark.vertices[1].Real(20), (160 - entry.halfWidth) / 72.0));
    EXPECT_TRUE(Near6(mark.vertices[1].Real(10), (100 + entry.offset + entry.length) / 72.0));
}

// A rounded rectangle's path moves to the middle of a wide pen's stroke:
// inward for a pen inside the outline, outward for one outside, not at all
// for a centred or thin pen. Its first vertex lies on the left side.
TEST_F(DxfWriterTest, RoundedRectanglePathFollowsThePenPosition)
{
    struct Case {
        int position;
        BYTE width;
        int x;   // of the first vertex
    } const cases[] = {
        {kPenInside, 5, 102}, {kPenOutside, 5, 98}, {kPenCentred, 5, 100}, {kPenInside, 2, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position * 10 + c.width);
        CSolvaneDoc doc;
        NewDrawing(doc);
        AddShape(*doc.GetLayer(0),
                 WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(720, 0), P(720, 360), P(0, 360)}));
        auto* rounded = WithPoints(new CVQRndRectangle(1), {P(100, 100), P(180, 100), P(180, 140), P(100, 140)});
        rounded->m_radii = P(10, 8);
        PenModel pen = rounded->GetPenModel();
        pen.m_flags = BYTE((pen.m_flags & ~0x30) | (c.position << 4));
        pen.m_widthCode = c.width;
        rounded->SetPenModel(pen);
        AddShape(Layer(doc, "RoundRect"), rounded);

        const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
        ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
        const auto found = d.Find("POLYLINE", "RoundRect");
        ASSERT_EQ(found.size(), 1u);
        ASSERT_FALSE(found[0]->vertices.empty());
        EXPECT_TRUE(Near6(found[0]->vertices[0].Real(10), X(c.x)));
    }
}

// Ten Bezier segments give 321 points: polylines of 300 and 22 vertices that
// share point 299; the arrow at the open curve's end follows.
TEST_F(DxfWriterTest, LongCurvesAreSplitIntoOverlappingPolylines)
{
    CSolvaneDoc doc;
    NewDrawing(doc);
    auto* bezier = new CVQBezierShape(31);
    for (int i = 0; i < 31; ++i)
        bezier->SetShapePoint(i, P(10 + 10 * i, i % 3 == 0 ? 100 : 50));
    PenModel pen = bezier->GetPenModel();
    pen.m_endMarks = 0x10;
    bezier->SetPenModel(pen);
    AddShape(*doc.GetLayer(0), bezier);

    const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
    const auto polylines = d.Find("POLYLINE");
    ASSERT_EQ(polylines.size(), 3u);
    EXPECT_EQ(polylines[0]->vertices.size(), 300u);
    EXPECT_EQ(polylines[1]->vertices.size(), 22u);
    EXPECT_EQ(polylines[0]->vertices.back().Str(10), polylines[1]->vertices.front().Str(10));
    EXPECT_EQ(polylines[0]->vertices.back().Str(20), polylines[1]->vertices.front().Str(20));
    // The curve's own point is its first vertex.
    EXPECT_EQ(polylines[1]->Str(10), polylines[1]->vertices.front().Str(10));
    // The arrow: a closed polyline whose tip is at the curve's last point.
    EXPECT_EQ(polylines[2]->Int(70), 1);
    EXPECT_EQ(polylines[2]->vertices.size(), 5u);
}

TEST_F(DxfWriterTest, StringsAreWrittenInTheDeclaredCodePage)
{
    struct Case {
        int codePage;
        const char* layerUtf8;
        const char* labelBytes;   // in that code page, as the model keeps it
        const char* declared;
        std::string layerInFile;
    };
    const Case cases[] = {
        // "Wände" and a label with a degree sign.
        {CodePage::Western, "W\xC3\xA4nde", "90\xB0", "ANSI_1252", "W\xE4nde"},
        // The layer "図面" and the label "あ寸法".
        {CodePage::Japanese, "\xE5\x9B\xB3\xE9\x9D\xA2", "\x82\xA0\x90\xA1\x96\x40", "ANSI_932", "\x90\x7D\x96\xCA"},
        // A Japanese layer name under the English interface: the file is
        // Japanese, whatever the interface, so the name is itself.
        {CodePage::Western, "\xE5\x9B\xB3\xE9\x9D\xA2", "x", "ANSI_932", "\x90\x7D\x96\xCA"},
        // An accented layer name under the Japanese interface: the file is
        // Western, the name not the plain letter 932 would take for it.
        {CodePage::Japanese, "W\xC3\xA4nde", "x", "ANSI_1252", "W\xE4nde"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declared);
        CodePage::SetSystem(c.codePage);
        CSolvaneDoc doc;
        NewDrawing(doc, c.layerUtf8);
        auto* owner = WithPoints(new CVQRectangle(CVQRectangle::kCornerDrawn), {P(0, 0), P(80, 0), P(80, 40), P(0, 40)});
        auto* label = new CVQArea(true, owner);
        label->m_value = c.labelBytes;
        label->SetShapePoint(0, P(40, 20));
        owner->SetAttachedLabel(label);
        AddShape(*doc.GetLayer(0), label);
        AddShape(*doc.GetLayer(0), owner);

        const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
        ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
        EXPECT_EQ(d.HeaderString("$DWGCODEPAGE", 3), c.declared);
        EXPECT_EQ(d.LayerNames(), std::vector<std::string>{c.layerInFile});
        EXPECT_EQ(d.HeaderString("$CLAYER", 8), c.layerInFile);
        const auto texts = d.Find("TEXT", c.layerInFile);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->Str(1), c.labelBytes);
        EXPECT_EQ(d.Find("POLYLINE", c.layerInFile).size(), 1u);
    }
}

// Two layer names that the code page cannot hold stay two layers.
TEST_F(DxfWriterTest, LayerNamesNeitherMergeNorBreakTheFile)
{
    CSolvaneDoc doc;
    NewDrawing(doc, "\xE5\x9B\xB3");           // 図
    doc.AddLayer("\xE9\x9D\xA2");              // 面
    doc.AddLayer("two\r\nlines");
    doc.AddLayer("\xED\x95\x9C");              // 한, in neither code page
    doc.AddLayer("\xEA\xB5\xAD");              // 국
    AddShape(*doc.GetLayer(2), new CVQLineShape(P(0, 0), P(10, 10), 0));
    const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
    ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
    EXPECT_EQ(d.LayerNames(),
              (std::vector<std::string>{"\x90\x7D", "\x96\xCA", "two__lines", "\\U+D55C", "\\U+AD6D"}));
    ASSERT_EQ(d.entities.size(), 1u);
    EXPECT_EQ(d.entities[0].Layer(), "two__lines");
}

// Layer names as other programs take them: names that differ only in case
// (one layer to every DXF and DWG reader) kept apart by a number, the
// characters AutoCAD and ezdxf refuse made '_', blanks at the ends gone, a
// name cut to 255 bytes (between characters), a numbered name never one
// another layer has; each entity on its layer's name, and the current
// layer's name in the header.
TEST_F(DxfWriterTest, LayerNamesAreOnesOtherProgramsTakeAndStayApart)
{
    struct Case {
        std::vector<std::string> names;   // UTF-8
        std::vector<std::string> written;
    };
    const std::string longName(300, 'x');
    std::string longJapanese;
    for (int i = 0; i < 130; ++i)
        longJapanese += "\xE5\x9B\xB3";   // 図
    const Case cases[] = {
        {{"Dup", "dup"}, {"Dup", "dup 2"}},
        {{"Dup", "dup", "DUP 2"}, {"Dup", "dup 3", "DUP 2"}},
        {{"a/b", "a:b", "a;b", "a<b>\"c\"?*=`|,\\"}, {"a_b", "a_b 2", "a_b 3", "a_b__c________"}},
        {{" padded ", "tab\there", "padded"}, {"padded", "tab_here", "padded 2"}},
        {{longName, longName + "y"}, {std::string(255, 'x'), std::string(253, 'x') + " 2"}},
        {{longJapanese}, {[] {
             std::string s;
             for (int i = 0; i < 127; ++i)
                 s += "\x90\x7D";
             return s;
         }()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.front());
        CSolvaneDoc doc;
        NewDrawing(doc, c.names.front().c_str());
        for (std::size_t i = 1; i < c.names.size(); ++i)
            doc.AddLayer(c.names[i].c_str());
        for (int i = 0; i < doc.GetLayerCount(); ++i)
            AddShape(*doc.GetLayer(i), new CVQLineShape(P(0, 10 * i), P(10, 10 * i), 0));
        doc.SetActiveLayerIndex(doc.GetLayerCount() - 1);
        const DxfDrawing d = ReadDxfForTest(WriteToString(doc));
        ASSERT_TRUE(d.errors.empty()) << JoinErrors(d);
        EXPECT_EQ(d.LayerNames(), c.written);
        EXPECT_EQ(d.HeaderString("$CLAYER", 8), c.written.back());
        ASSERT_EQ(d.entities.size(), c.written.size());
        for (std::size_t i = 0; i < c.written.size(); ++i)
            EXPECT_EQ(d.entities[i].Layer(), c.written[i]);
    }
}

TEST_F(DxfWriterTest, AFailedSaveLeavesThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("plan.dxf");
    CSolvaneDoc doc;
    NewDrawing(doc, "First");
    AddShape(*doc.GetLayer(0), new CVQLineShape(P(0, 0), P(10, 10), 0));
    FileProblem problem;
    ASSERT_TRUE(WriteDXFFile(doc, path, problem));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray before = saved.readAll();
    saved.close();
    EXPECT_EQ(std::string(before.constData(), size_t(before.size())), WriteToString(doc));

    // A drawing that cannot be written (its active layer names no layer)
    // fails part-way; the file of that name is the one saved before.
    doc.GetLayer(0)->m_name = "Second";
    doc.SetActiveLayerIndex(5);
    EXPECT_FALSE(WriteDXFFile(doc, path, problem));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), before);
    saved.close();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"plan.dxf"});

    // A folder that does not exist: nothing is made, and the cause says so.
    EXPECT_FALSE(WriteDXFFile(doc, dir.filePath("missing/plan.dxf"), problem));
    EXPECT_EQ(problem.m_cause, FileProblem::Cause::BadPath);
}

// ezdxf, another vendor's DXF library, audits what we write: no error, and
// every entity on the layer it was written on. Skipped where the Debian
// package python3-ezdxf is missing (scripts/setup installs it; CI has it).
TEST_F(DxfWriterTest, EzdxfAuditsTheFileClean)
{
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                               : QStringLiteral("python3");
    QProcess probe;
    probe.start(python, {QStringLiteral("-c"), QStringLiteral("import ezdxf")});
    if (!probe.waitForFinished(60000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
        GTEST_SKIP() << "python3-ezdxf is not installed";

    CSolvaneDoc doc;
    FillEveryKind(doc);
    const std::string bytes = WriteToString(doc);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("every-kind.dxf"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes.data(), qint64(bytes.size())), qint64(bytes.size()));
    }
    // The script prints each entity's layer and type, then the audit's
    // errors; a file ezdxf cannot read at all fails the script.
    const QString script = QStringLiteral(
        "import sys, ezdxf\n"
        "doc = ezdxf.readfile(sys.argv[1])\n"
        "for e in doc.modelspace():\n"
        "    print('ENTITY', e.dxf.layer, e.dxftype())\n"
        "auditor = doc.audit()\n"
        "for error in auditor.errors:\n"
        "    print('ERROR', error.code, error.message)\n");
    QProcess run;
    run.start(python, {QStringLiteral("-c"), script, path});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    ASSERT_EQ(run.exitCode(), 0) << err.toStdString();
    std::map<std::pair<std::string, std::string>, int> counts;
    std::vector<std::string> errors;
    for (const QString& line : QString::fromUtf8(run.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() == 3 && parts[0] == QLatin1String("ENTITY"))
            ++counts[{parts[1].toStdString(), parts[2].toStdString()}];
        else if (line.startsWith(QLatin1String("ERROR")))
            errors.push_back(line.toStdString());
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    // The same entities on the same layers as our own checker reads.
    const DxfDrawing d = ReadDxfForTest(bytes);
    EXPECT_EQ(counts, d.CountByLayerAndType());
}

// Our own DXF reader reads what our writer wrote: the layers in order and
// every entity on its layer, of the type the writer gave it.
TEST_F(DxfWriterTest, OurReaderReadsTheWritersFile)
{
    CSolvaneDoc doc;
    FillEveryKind(doc);
    const std::string bytes = WriteToString(doc);
    std::unique_ptr<cad::Database> db;
    ASSERT_NO_THROW(db = ReadDxf(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size())));
    const DxfDrawing d = ReadDxfForTest(bytes);
    EXPECT_EQ(db->version, "AC1006");
    std::vector<std::string> layers;
    for (const cad::Layer& l : db->layers)
        layers.push_back(l.name);
    std::vector<std::string> expected = {"0"};
    for (const std::string& name : d.LayerNames())
        if (name != "0")
            expected.push_back(name);
    EXPECT_EQ(layers, expected);
    static const std::map<cad::EntityType, std::string> names = {
        {cad::EntityType::Line, "LINE"},       {cad::EntityType::Polyline2d, "POLYLINE"},
        {cad::EntityType::Arc, "ARC"},         {cad::EntityType::Circle, "CIRCLE"},
        {cad::EntityType::Text, "TEXT"},       {cad::EntityType::Solid, "SOLID"},
        {cad::EntityType::Point, "POINT"},     {cad::EntityType::Polyline3d, "POLYLINE"},
        {cad::EntityType::Ellipse, "ELLIPSE"}, {cad::EntityType::LwPolyline, "LWPOLYLINE"},
    };
    std::map<std::pair<std::string, std::string>, int> counts;
    for (const auto& e : db->modelSpace) {
        const auto it = names.find(e->Type());
        ++counts[{db->layers[e->layer].name, it == names.end() ? "?" : it->second}];
    }
    EXPECT_EQ(counts, d.CountByLayerAndType());
}

TEST_F(DxfWriterTest, KeywordTableAnswersByKindAndCode)
{
    EXPECT_EQ(GetDxfName(101, 1), "$ACADVER");
    EXPECT_EQ(GetDxfName(241, 1), "$USRTIMER");
    EXPECT_EQ(GetDxfName(513, 2), "VPORT");
    EXPECT_EQ(GetDxfName(627, 4), "3DFACE");
    EXPECT_EQ(GetDxfName(701, 5), "CONTINUOUS");
    EXPECT_EQ(GetDxfName(716, 5), "XXXXXXXXXX");
    EXPECT_EQ(GetDxfName(601, 3), "");
    EXPECT_EQ(GetDxfName(628, 4), "");
}

} // namespace

namespace {

// Text is cut into pieces only between characters: a Shift-JIS lead byte
// keeps its trail byte, in a Western file every byte is a character.
TEST(DxfCharacterLength, KeepsDoubleByteCharactersWhole)
{
    struct Case {
        const char* bytes;
        size_t size;
        size_t pos;
        int codePage;
        size_t expected;
    };
    const Case cases[] = {
        {"a\x82\xA0" "b", 4, 0, CodePage::Japanese, 1},
        {"a\x82\xA0" "b", 4, 1, CodePage::Japanese, 2},
        {"a\x82\xA0" "b", 4, 3, CodePage::Japanese, 1},
        {"\x96\x40", 2, 0, CodePage::Japanese, 2},    // a trail byte in the ASCII range
        {"a\x82", 2, 1, CodePage::Japanese, 1},       // a lead byte cut off by the end
        {"\x82\xA0", 2, 0, CodePage::Western, 1},
        {"ab", 2, 2, CodePage::Western, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DxfCharacterLength(std::string_view(c.bytes, c.size), c.pos, c.codePage), c.expected)
            << c.pos << " in code page " << c.codePage;
}

} // namespace
