// The dimension tools through the view's presses: every tool's clicks give
// the dimension kind, value and ties of the table; chains in their three
// modes; the texts of labels, tolerances and limits; the ellipse's axes;
// parallel edges; and the ways a tool is cancelled.

#include "ToolTestSupport.h"

#include "app/SolvaneApp.h"
#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQDimStr.h"
#include "model/VQEllipse.h"
#include "platform/Resources.h"
#include "support/ScopedViewSettings.h"
#include "support/ViewCommandRoute.h"
#include "tools/DimSketchers.h"
#include "undo/UndoHistory.h"
#include "view/SelectionOperations.h"
#include "view/commands/ViewEditor.h"

#include <functional>
#include <string>

namespace {

// How a new dimension is tied to what it measures.
enum class Ties {
    None,
    Vertices,    // its two measured points to the handles under them
    Edge,        // point 0 to an edge (a negative key)
    TwoEdges,    // points 0 and 1 to edges
    WholeObject  // the whole measured object (a positive key, whole-object vertex)
};

class DimTool : public ToolFixture {
public:
    void SetUp() override
    {
        ToolFixture::SetUp();
        // Plain numbers: no symbols before radial values.
        std::array<DimFormat, 3> formats = m_doc.DefaultDimFormats();
        formats[DimFormat::kRadial].m_radiusSymbol = DimFormat::kNoSymbol;
        m_doc.SetDefaultDimFormats(formats);
    }

    // A click of the script at a drawing point: the pointer moves there and
    // the button goes down (the tools act on the press; a release after
    // the last one would be left over).
    void Click(double x, double y)
    {
        MoveTo(x, y);
        PressAt(x, y);
    }
    // A press with the current tool (or mode tool) at the drawing point,
    // the script then playing.
    void PressWithTool(double x, double y)
    {
        const POINT c = ClientOf(x, y);
        m_script.SetCursorPos(c);
        m_view->OnLButtonDown(MK_LBUTTON, c);
    }
    void ChooseTool(UINT tool) { SendCommand(*m_view, tool); }

    std::vector<CVQAssocDim*> Dimensions()
    {
        std::vector<CVQAssocDim*> out;
        for (CVQShape* s : Layer().m_shapes)
            if (auto* d = dynamic_cast<CVQAssocDim*>(s))
                out.push_back(d);
        return out;
    }
    CString ValueText(const CVQAssocDim& dim)
    {
        CString value, t1, t2;
        if (dim.GetDimStr())
            dim.GetDimStr()->GetTexts(value, t1, t2);
        return value;
    }
    CString Length(double points)
    {
        const int ratio[2] = {1, 1};
        ScalePair scale;
        m_doc.GetActiveLayerScale(scale);
        const int layer[2] = {scale.numerator, scale.denominator};
        (void)ratio;
        return m_doc.DimUnit().FormatValue(m_doc.DimUnit().LengthToValue(layer, Pt(points)), false);
    }
    CString Angle(double degrees) { return m_doc.DimUnit().FormatAngle(Fixed(degrees * 65536.0), false); }

    // The links of the active layer that name the shape.
    std::vector<const CLinkVertex*> LinksOf(const CVQShape* shape)
    {
        std::vector<const CLinkVertex*> out;
        for (const CLinkVertex* link : Layer().m_links)
            if (link && link->Shape() == shape)
                out.push_back(link);
        return out;
    }
    // Whether some link group of the dimension's point also names the shape.
    bool Tied(const CVQShape* dim, int dimVertex, const CVQShape* other)
    {
        for (const CLinkVertex* a : Layer().m_links) {
            if (!a || a->Shape() != dim || a->m_vertex != dimVertex)
                continue;
            for (const CLinkVertex* b : Layer().m_links)
                if (b && b->m_key == a->m_key && b->Shape() == other)
                    return true;
        }
        return false;
    }
};

TEST_F(DimTool, EveryToolGivesItsDimensionValueAndTies)
{
    struct Case {
        const char* name;
        UINT tool;
        // The press that starts the tool and the clicks of the script.
        LongPoint start;
        std::vector<LongPoint> clicks;
        const char* kind;   // class name of the dimension
        std::function<CString(DimTool&)> value;
        Ties ties;
    };
    const std::vector<Case> cases = {
        {"horizontal", kToolLineDimensionFirst, P(100, 200), {P(300, 260), P(200, 150)}, "CVQLineDim",
         [](DimTool& t) { return t.Length(200); }, Ties::Vertices},
        {"vertical", kToolLineDimensionFirst + 1, P(100, 200), {P(300, 260), P(400, 230)}, "CVQLineDim",
         [](DimTool& t) { return t.Length(60); }, Ties::Vertices},
        {"aligned", kToolLineDimensionLast, P(100, 200), {P(300, 200), P(200, 150)}, "CVQLineDim",
         [](DimTool& t) { return t.Length(200); }, Ties::Vertices},
        {"perpendicular to an edge", kToolEdgeDimension, P(200, 400), {P(250, 300), P(150, 350)}, "CVQLineDim",
         [](DimTool& t) { return t.Length(100); }, Ties::Edge},
        {"radius", kToolRadiusDimension, P(550, 200), {P(620, 200)}, "CVQRadialDim",
         [](DimTool& t) { return t.Length(50); }, Ties::WholeObject},
        {"diameter", kToolDiameterDimension, P(550, 200), {P(620, 200)}, "CVQRadialDim",
         [](DimTool& t) { return t.Length(100); }, Ties::WholeObject},
        {"angle", kToolAngleDimension, P(500, 500), {P(400, 400), P(480, 430)}, "CVQAngularDim",
         [](DimTool& t) { return t.Angle(90); }, Ties::TwoEdges},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAll();
        CVQLineShape* slanted = NewLine(100, 200, 300, 260);
        if (c.tool == kToolLineDimensionLast)
            slanted->SetShapePoint(1, P(300, 200));
        CVQLineShape* flat = NewLine(100, 400, 300, 400);
        CVQCircle* circle = NewCircle(500, 200, 50);
        CVQLineShape* ray1 = NewLine(400, 500, 600, 500);
        CVQLineShape* ray2 = NewLine(400, 500, 400, 300);
        for (CVQShape* s : std::vector<CVQShape*>{slanted, flat, circle, ray1, ray2}) {
            s->UpdateExtents();
            m_doc.AddShape(s);
        }
        const int undoBefore = m_view->UndoHistory().GetUndoCount();
        ChooseTool(c.tool);
        for (const LongPoint& p : c.clicks)
            Click(p.x / 65536.0, p.y / 65536.0);
        PressWithTool(c.start.x / 65536.0, c.start.y / 65536.0);

        const std::vector<CVQAssocDim*> dims = Dimensions();
        ASSERT_EQ(dims.size(), 1u);
        CVQAssocDim* dim = dims[0];
        EXPECT_STREQ(dim->GetRuntimeClass()->m_lpszClassName, c.kind);
        EXPECT_EQ(ValueText(*dim), c.value(*this));
        EXPECT_TRUE(m_view->Selecting().IsShapeSelected(dim));
        EXPECT_TRUE(m_script.AtEnd());
        ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), undoBefore + 1);
        EXPECT_EQ(m_view->UndoHistory().GetUndoItem(undoBefore).m_actionStringId, kUndoCreation);
        switch (c.ties) {
        case Ties::Vertices:
            EXPECT_TRUE(Tied(dim, 0, slanted));
            EXPECT_TRUE(Tied(dim, 1, slanted));
            break;
        case Ties::Edge:
            EXPECT_TRUE(Tied(dim, 0, flat));
            EXPECT_LT(LinksOf(dim).front()->m_key, 0);
            break;
        case Ties::WholeObject:
            ASSERT_EQ(LinksOf(dim).size(), 1u);
            EXPECT_EQ(LinksOf(dim).front()->m_vertex, kWholeObjectVertex);
            EXPECT_TRUE(Tied(dim, kWholeObjectVertex, circle));
            break;
        case Ties::TwoEdges:
            EXPECT_TRUE(Tied(dim, 0, ray1));
            EXPECT_TRUE(Tied(dim, 1, ray2));
            break;
        case Ties::None:
            EXPECT_TRUE(LinksOf(dim).empty());
            break;
        }
        // The tool stays current; a radial or angle tool's next press asks
        // for an object again.
        EXPECT_EQ(m_view->CurrentTool(), c.tool);
        EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    }
}

TEST_F(DimTool, WithLinkedDimensionsOffNoLinksAreMade)
{
    CSolvaneApp app;
    ScopedViewSettings handed(*m_view, app.GetViewSettings());
    app.m_appDefaults.linkedDimensions = 0;
    CVQCircle* circle = NewCircle(500, 200, 50);
    m_doc.AddShape(circle);
    ChooseTool(kToolRadiusDimension);
    Click(620, 200);
    PressWithTool(550, 200);
    ASSERT_EQ(Dimensions().size(), 1u);
    EXPECT_EQ(Layer().m_links.GetCount(), 0u);
}

// The dimension of the drawing whose second point is there.
CVQLineDim* DimensionEndingAt(const std::vector<CVQAssocDim*>& dims, const LongPoint& p2)
{
    for (CVQAssocDim* d : dims)
        if (auto* line = dynamic_cast<CVQLineDim*>(d); line && line->m_geometry.m_anchor2 == p2)
            return line;
    return nullptr;
}

TEST_F(DimTool, SingleChainedAndBaselineModes)
{
    struct Case {
        int mode;
        LongPoint secondStart;   // the second dimension's first point
    };
    const Case cases[] = {{kChainSingle, P(300, 100)}, {kChainChained, P(200, 100)}, {kChainBaseline, P(100, 100)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        RemoveAll();
        m_view->OnDimChainTypeSelected(c.mode);
        ChooseTool(kToolLineDimensionFirst);
        // First: from 100 to 200, its line at 80.
        Click(200, 100);
        Click(150, 80);
        PressWithTool(100, 100);
        ASSERT_EQ(Dimensions().size(), 1u);
        EXPECT_EQ(m_view->Editor().ModeTool(), c.mode == kChainSingle ? 0u : kModeToolDimensionChain);
        EXPECT_EQ(m_view->HasChainTool(), c.mode != kChainSingle);
        // The next press: in a chain it places the new second point at once.
        if (c.mode == kChainSingle) {
            Click(400, 100);
            Click(350, 70);
            PressWithTool(300, 100);
        } else {
            Click(350, 70);
            PressWithTool(400, 100);
        }
        EXPECT_TRUE(m_script.AtEnd());
        const std::vector<CVQAssocDim*> dims = Dimensions();
        ASSERT_EQ(dims.size(), 2u);
        CVQLineDim* second = DimensionEndingAt(dims, P(400, 100));
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->m_geometry.m_p0, c.secondStart);
        EXPECT_EQ(second->m_geometry.m_location.y, Pt(70));
        // A chain's dimensions stay selected together.
        EXPECT_EQ(m_view->GetSelection().size(), c.mode == kChainSingle ? 1u : 2u);
        m_view->Editor().SelectArrowTool();
        EXPECT_FALSE(m_view->HasChainTool());
    }
}

TEST_F(DimTool, ShiftKeepsAChainedRowOfHorizontalDimensions)
{
    m_view->OnDimChainTypeSelected(kChainChained);
    ChooseTool(kToolLineDimensionFirst);
    Click(200, 100);
    Click(150, 80);
    PressWithTool(100, 100);
    Key(VK_SHIFT, true);
    MoveTo(350, 40, MK_SHIFT);
    const POINT c = ClientOf(350, 40);
    m_script.Add(TrackEvent::Press(MK_LBUTTON, c.x, c.y, MK_SHIFT), 10);
    PressWithTool(400, 100);
    KeyState().Reset();
    CVQLineDim* second = DimensionEndingAt(Dimensions(), P(400, 100));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_geometry.m_location.y, Pt(80));
}

TEST_F(DimTool, ChangingTheModeOrCancellingEndsTheChain)
{
    m_view->OnDimChainTypeSelected(kChainChained);
    ChooseTool(kToolLineDimensionFirst);
    Click(200, 100);
    Click(150, 80);
    PressWithTool(100, 100);
    ASSERT_EQ(m_view->Editor().ModeTool(), kModeToolDimensionChain);
    // Single from the list: the chain ends, the next press starts anew.
    m_view->OnDimChainTypeSelected(kChainSingle);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_FALSE(m_view->HasChainTool());
    EXPECT_EQ(m_view->CurrentTool(), kToolLineDimensionFirst);

    // A cancelled continuation ends the chain and keeps the tool.
    m_view->OnDimChainTypeSelected(kChainChained);
    Click(300, 100);
    Click(250, 80);
    PressWithTool(200, 100);
    ASSERT_EQ(m_view->Editor().ModeTool(), kModeToolDimensionChain);
    const size_t before = Dimensions().size();
    Key(VK_ESCAPE, true);
    PressWithTool(400, 100);
    EXPECT_EQ(Dimensions().size(), before);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_FALSE(m_view->HasChainTool());
    EXPECT_EQ(m_view->CurrentTool(), kToolLineDimensionFirst);

    // A cancelled first use returns to the arrow, with no undo step.
    const int undo = m_view->UndoHistory().GetUndoCount();
    m_view->OnDimChainTypeSelected(kChainSingle);
    MoveTo(250, 250);
    PressAt(250, 250, MK_RBUTTON);
    PressWithTool(200, 200);
    EXPECT_EQ(Dimensions().size(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), undo);
    EXPECT_EQ(m_view->CurrentTool(), kToolArrow);
}

TEST_F(DimTool, LabelsTolerancesAndLimitsMakeTheTexts)
{
    struct Case {
        const char* name;
        UINT tool;
        std::function<void(DimFormat&)> format;
        std::function<std::array<CString, 3>(DimTool&)> texts;
    };
    const std::vector<Case> cases = {
        {"label", kToolRadiusDimension,
         [](DimFormat& f) {
             f.m_showLabel = true;
             f.m_label = "HOLE";
             f.m_toleranceKind = DimFormat::kToleranceOne;
             f.m_radiusSymbol = DimFormat::kSymbolLeading;
         },
         [](DimTool&) { return std::array<CString, 3>{"HOLE", "", ""}; }},
        {"radius symbol", kToolRadiusDimension, [](DimFormat& f) { f.m_radiusSymbol = DimFormat::kSymbolLeading; },
         [](DimTool& t) { return std::array<CString, 3>{LoadString(712) + t.Length(50), "", ""}; }},
        {"diameter symbol after", kToolDiameterDimension,
         [](DimFormat& f) { f.m_radiusSymbol = DimFormat::kSymbolTrailing; },
         [](DimTool& t) { return std::array<CString, 3>{t.Length(100) + LoadString(711), "", ""}; }},
        {"angle limits", kToolAngleDimension,
         [](DimFormat& f) {
             f.m_toleranceKind = DimFormat::kToleranceLimits;
             f.m_tolerance1 = 1.5;
             f.m_tolerance2 = 0.5;
         },
         [](DimTool& t) { return std::array<CString, 3>{"", t.Angle(91.5), t.Angle(89.5)}; }},
        {"angle plus-minus", kToolAngleDimension,
         [](DimFormat& f) {
             f.m_toleranceKind = DimFormat::kToleranceOne;
             f.m_tolerance1 = 2;
         },
         [](DimTool& t) { return std::array<CString, 3>{t.Angle(90), CString("\xB1") + t.Angle(2), ""}; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RemoveAll();
        const int type = c.tool == kToolAngleDimension ? DimFormat::kAngular : DimFormat::kRadial;
        DimFormat format = m_doc.DefaultDimFormats()[size_t(type)];
        format.Init(short(type), 0);
        c.format(format);
        m_doc.SetDefaultDimFormat(size_t(type), format);
        m_doc.AddShape(NewCircle(500, 200, 50));
        m_doc.AddShape(NewLine(400, 500, 600, 500));
        m_doc.AddShape(NewLine(400, 500, 400, 300));
        ChooseTool(c.tool);
        if (c.tool == kToolAngleDimension) {
            Click(400, 400);
            Click(480, 430);
            PressWithTool(500, 500);
        } else {
            Click(620, 200);
            PressWithTool(550, 200);
        }
        ASSERT_EQ(Dimensions().size(), 1u);
        CString value, t1, t2;
        Dimensions()[0]->GetDimStr()->GetTexts(value, t1, t2);
        const std::array<CString, 3> expected = c.texts(*this);
        EXPECT_EQ(value, expected[0]);
        EXPECT_EQ(t1, expected[1]);
        EXPECT_EQ(t2, expected[2]);
    }
}

TEST_F(DimTool, AnEllipseIsMeasuredAlongTheAxisOfThePointersSector)
{
    struct Case {
        LongPoint pointer;
        double value;   // the radius measured
    };
    // An ellipse 100 wide and 40 high about (400, 300), turned by 90
    // degrees: its long axis runs up and down.
    const Case cases[] = {{P(470, 310), 20}, {P(410, 220), 50}, {P(390, 380), 50}, {P(320, 290), 20}};
    for (const Case& c : cases) {
        RemoveAll();
        auto* ellipse = new CVQEllipse(CVQRectangle::kCentreDrawn);
        for (int i = 0; i < 4; ++i)
            ellipse->SetShapePoint(
                i, RotatePointAbout(LongRect{Pt(350), Pt(280), Pt(450), Pt(320)}.GetCorner(i), kAngle90, P(400, 300)));
        ellipse->m_rotation = kAngle90;
        ellipse->UpdateExtents();
        ASSERT_EQ(ellipse->GetRadii(), P(50, 20));
        m_doc.AddShape(ellipse);
        ChooseTool(kToolRadiusDimension);
        Click(c.pointer.x / 65536.0, c.pointer.y / 65536.0);
        // A press on the ellipse's outline: its turned top end.
        PressWithTool(400, 250);
        ASSERT_EQ(Dimensions().size(), 1u);
        auto* dim = dynamic_cast<CVQRadialDim*>(Dimensions()[0]);
        ASSERT_NE(dim, nullptr);
        EXPECT_EQ(ValueText(*dim), Length(c.value)) << c.pointer.x / 65536.0;
    }
}

TEST_F(DimTool, ParallelEdgesAreMeasuredAboutTheMiddleOfTheirEnds)
{
    m_doc.AddShape(NewLine(100, 100, 300, 100));
    m_doc.AddShape(NewLine(100, 200, 300, 200));
    ChooseTool(kToolAngleDimension);
    Click(250, 200);
    Click(320, 150);
    PressWithTool(150, 100);
    ASSERT_EQ(Dimensions().size(), 1u);
    auto* dim = dynamic_cast<CVQAngularDim*>(Dimensions()[0]);
    ASSERT_NE(dim, nullptr);
    // P1 the first edge's end away from the second click, P2 the second's
    // end away from P1; the vertex between them.
    EXPECT_EQ(dim->m_geometry.m_vertex, P(200, 150));
}

TEST_F(DimTool, WrongSecondPicksAreCountedAndTheFirstEdgeAgainCancels)
{
    m_doc.AddShape(NewLine(400, 500, 600, 500));
    m_doc.AddShape(NewLine(400, 500, 400, 300));
    ChooseTool(kToolAngleDimension);
    // Nothing there: counted, the tool waits; then the first edge again.
    Click(700, 100);
    Click(550, 500);
    PressWithTool(500, 500);
    EXPECT_TRUE(Dimensions().empty());
    EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 1);
    EXPECT_EQ(m_view->CurrentTool(), kToolArrow);
}

TEST(FarPoint, TheEndBeyondTheVertexOnTheFootsSide)
{
    bool end = false;
    // Foot beyond the vertex along x: the end farther beyond is taken.
    EXPECT_EQ(CAngularDimSketcher::FarPoint(P(100, 0), P(300, 0), P(200, 0), P(0, 0), end), P(300, 0));
    EXPECT_TRUE(end);
    EXPECT_EQ(CAngularDimSketcher::FarPoint(P(300, 0), P(100, 0), P(200, 0), P(0, 0), end), P(300, 0));
    EXPECT_FALSE(end);
    // Foot before the vertex: the end before it.
    EXPECT_EQ(CAngularDimSketcher::FarPoint(P(-300, 0), P(300, 0), P(-100, 0), P(0, 0), end), P(-300, 0));
    EXPECT_FALSE(end);
    // Compared along y for a steep edge.
    EXPECT_EQ(CAngularDimSketcher::FarPoint(P(0, 10), P(5, 200), P(2, 50), P(0, 0), end), P(5, 200));
    EXPECT_TRUE(end);
}

}  // namespace
