// Lines that start from another object (tools 41010 to 41014 and 41016):
// the anchor each tool takes from the view's pick, the perpendicular,
// tangent and parallel lines, and the two-click protocol.

#include "ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/Edge.h"
#include "model/VQArcShape.h"
#include "tools/SpecialLineSketcher.h"
#include "undo/UndoHistory.h"

#include <cmath>

namespace {

class SpecialLineTool : public ToolFixture {
protected:
    // The second click of a two-click line at the drawing point, after
    // the release of the click that picked the object.
    void SecondClickAt(double pressX, double pressY, double x, double y)
    {
        ReleaseAt(pressX, pressY);
        MoveTo(x, y);
        PressAt(x, y);
    }
    CVQLineShape* Newest() { return dynamic_cast<CVQLineShape*>(Layer().m_shapes[0]); }
};

TEST_F(SpecialLineTool, LinesFromAPointTakeTheirAnchorFromThePick)
{
    CVQLineShape* base = NewLine(100, 100, 300, 100);
    m_doc.AddShape(base);
    CVQLineShape* slanted = NewLine(100, 100, 301, 201);
    m_doc.AddShape(slanted);
    CVQCircle* circle = NewCircle(200, 500, 50);
    m_doc.AddShape(circle);
    const std::unique_ptr<CEdge> edge = base->CreateEdge(0);

    struct Case {
        const char* name;
        UINT tool;
        CVQShape* shape;
        CEdge* edge;
        LongPoint pressed;
        LongPoint anchor;
    };
    const Case cases[] = {
        {"midpoint", kToolMidpointLine, base, edge.get(), P(250, 100), P(200, 100)},
        {"nearer end", kToolEndPointLine, base, edge.get(), P(250, 100), P(300, 100)},
        {"nearer start", kToolEndPointLine, base, edge.get(), P(140, 100), P(100, 100)},
        {"end on a tie", kToolEndPointLine, base, edge.get(), P(200, 100), P(300, 100)},
        {"centre of the extents", kToolCentreLine, slanted, nullptr, P(200, 150), P(200.5, 150.5)},
        {"centre of a circle", kToolCentreLine, circle, nullptr, P(250, 500), P(200, 500)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double px = c.pressed.x / 65536.0;
        const double py = c.pressed.y / 65536.0;
        SecondClickAt(px, py, 400, 250);
        UINT hint = 0;
        int snapMode = -1;
        m_view->m_onWait = [&] {
            hint = m_view->GetCursorReadout().hintId;
            snapMode = m_view->Services().GetPointSnapMode();
        };
        ToolTarget target;
        target.shape = c.shape;
        target.edge = c.edge;
        target.point = c.pressed;
        const int count = Layer().m_shapes.GetSize();
        EXPECT_TRUE(Run(c.tool, px, py, target));
        ASSERT_EQ(Layer().m_shapes.GetSize(), count + 1);
        EXPECT_EQ(Newest()->m_ends[0], c.anchor);
        EXPECT_EQ(Newest()->m_ends[1], P(400, 250));
        EXPECT_EQ(Newest()->GetPenModel(), m_doc.DefaultPen());
        // While tracking: the hint "Click Point" and snapping to object
        // points and the grid; none afterwards.
        EXPECT_EQ(hint, 681u);
        EXPECT_EQ(snapMode, 2);
        EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
        ExpectAidsBalanced();
    }
}

TEST_F(SpecialLineTool, ThePickReleaseDoesNotEndTheLineAndEscapeCancels)
{
    CVQLineShape* base = NewLine(100, 100, 300, 100);
    m_doc.AddShape(base);
    const std::unique_ptr<CEdge> edge = base->CreateEdge(0);
    ToolTarget target{base, edge.get(), P(200, 100)};
    ReleaseAt(200, 100);
    MoveTo(250, 250);
    ReleaseAt(250, 250);
    Key(VK_ESCAPE, true);
    EXPECT_FALSE(Run(kToolMidpointLine, 200, 100, target));
    EXPECT_EQ(Layer().m_shapes.GetSize(), 1);
    EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
    ExpectAidsBalanced();
}

TEST_F(SpecialLineTool, PerpendicularLinesStartAtTheEdgesFoot)
{
    struct Case {
        LongPoint a;
        LongPoint b;
        double x, y;
        LongPoint foot;
    };
    const Case cases[] = {
        {P(100, 100), P(300, 100), 150, 250, P(150, 100)},
        {P(100, 100), P(300, 300), 300, 100, P(200, 200)},
        // Beyond the edge's end: the foot on its line.
        {P(100, 100), P(100, 300), 250, 400, P(100, 400)},
    };
    for (const Case& c : cases) {
        CEdge edge(c.a, c.b);
        ToolTarget target{nullptr, &edge, c.a};
        SecondClickAt(c.a.x / 65536.0, c.a.y / 65536.0, c.x, c.y);
        EXPECT_TRUE(Run(kToolPerpendicularLine, c.a.x / 65536.0, c.a.y / 65536.0, target));
        EXPECT_EQ(Newest()->m_ends[0], c.foot);
        EXPECT_EQ(Newest()->m_ends[1], P(c.x, c.y));
    }
}

TEST_F(SpecialLineTool, PerpendicularToACircularArcPointsAtItsCentre)
{
    // A radial arc about (300, 300) of radius 100 from (400, 300) to (300, 200).
    auto* arc = new CVQArcShape(CVQArcShape::kRadial);
    arc->SetShapePoint(0, P(300, 300));
    arc->SetShapePoint(1, P(400, 300));
    arc->SetShapePoint(2, P(300, 200));
    arc->m_direction = CVQArcShape::kCounterClockwise;
    arc->UpdateExtents();
    m_doc.AddShape(arc);
    const std::unique_ptr<CEdge> edge = arc->CreateEdge(0);
    ASSERT_NE(edge, nullptr);
    ToolTarget target{arc, edge.get(), P(400, 300)};
    SecondClickAt(400, 300, 500, 100);
    EXPECT_TRUE(Run(kToolPerpendicularLine, 400, 300, target));
    const LongPoint start = Newest()->m_ends[0];
    EXPECT_NEAR(Distance(start, P(300, 300)), 100.0, 0.01);
    // On the ray from the centre to the pointer.
    EXPECT_NEAR(start.x / 65536.0 - 300, -(start.y / 65536.0 - 300), 0.01);
}

TEST_F(SpecialLineTool, TangentsFromACircleTouchItAndAltTakesTheOther)
{
    CVQCircle* circle = NewCircle(300, 300, 100);
    m_doc.AddShape(circle);
    const LongPoint centre = P(300, 300);
    struct Case {
        bool alt;
        double expectY;   // above or below the line through centre and pointer
    };
    for (const Case& c : {Case{false, 300 - 86.6}, Case{true, 300 + 86.6}}) {
        SCOPED_TRACE(c.alt);
        ToolTarget target{circle, nullptr, P(400, 300)};
        ReleaseAt(400, 300);
        MoveTo(500, 300, 0, c.alt);
        const POINT p = ClientOf(500, 300);
        TrackEvent press = TrackEvent::Press(MK_LBUTTON, p.x, p.y);
        press.alt = c.alt;
        m_script.Add(press, 10);
        EXPECT_TRUE(Run(kToolTangentFromCircle, 400, 300, target));
        const LongPoint t = Newest()->m_ends[0];
        EXPECT_EQ(Newest()->m_ends[1], P(500, 300));
        // On the circle, where the radius meets the line at a right angle.
        EXPECT_NEAR(Distance(t, centre), 100.0, 0.01);
        const double rx = (t.x - centre.x) / 65536.0;
        const double ry = (t.y - centre.y) / 65536.0;
        const double lx = 500.0 - t.x / 65536.0;
        const double ly = 300.0 - t.y / 65536.0;
        EXPECT_NEAR(rx * lx + ry * ly, 0.0, 0.05);
        EXPECT_NEAR(t.x / 65536.0, 350.0, 0.01);
        EXPECT_NEAR(t.y / 65536.0, c.expectY, 0.01);
    }
}

TEST_F(SpecialLineTool, InsideTheCircleThereIsNothingToDrawOrClick)
{
    CVQCircle* circle = NewCircle(300, 300, 100);
    m_doc.AddShape(circle);
    ToolTarget target{circle, nullptr, P(400, 300)};
    std::vector<QImage> pictures;
    const QImage painted = m_view->BackBuffer().copy();
    m_view->m_onWait = [&] { pictures.push_back(m_view->BackBuffer().copy()); };
    ReleaseAt(400, 300);
    MoveTo(330, 320);
    PressAt(330, 320);   // ignored
    MoveTo(450, 150);
    PressAt(450, 150);
    EXPECT_TRUE(Run(kToolTangentFromCircle, 400, 300, target));
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
    EXPECT_EQ(Newest()->m_ends[1], P(450, 150));
    // Nothing was drawn in the drawing while the pointer was inside (the
    // pointer's marks in the rulers follow it).
    ASSERT_GE(pictures.size(), 4u);
    const RECT area = m_view->Services().GetDrawingAreaRect();
    const QRect drawn(area.left, area.top, area.right - area.left, area.bottom - area.top);
    EXPECT_EQ(pictures[2].copy(drawn), painted.copy(drawn));
    EXPECT_EQ(pictures[3].copy(drawn), painted.copy(drawn));
}

TEST_F(SpecialLineTool, ParallelLinesCopyTheEdgeThroughThePointerWithItsObjectsPen)
{
    CVQLineShape* base = NewLine(100, 100, 300, 150);
    PenModel own = base->GetPenModel();
    own.m_widthCode = 5;
    own.m_value = 0x01000007;
    base->SetPenModel(own);
    m_doc.AddShape(base);
    PenModel pen = m_doc.DefaultPen();
    pen.m_widthCode = 2;
    m_doc.SetDefaultPen(pen);
    ASSERT_NE(m_doc.DefaultPen(), own);
    const std::unique_ptr<CEdge> edge = base->CreateEdge(0);
    ToolTarget target{base, edge.get(), P(200, 125)};
    QString readOut;
    m_view->m_onWait = [&] {
        if (!m_view->GetSizeLine(0).isEmpty())
            readOut = m_view->GetSizeLine(0);
    };
    SecondClickAt(200, 125, 180, 300);
    EXPECT_TRUE(Run(kToolParallelToEdge, 200, 125, target));
    ASSERT_EQ(Layer().m_shapes.GetSize(), 2);
    CVQLineShape* copy = Newest();
    // The edge's length and direction, through the pointer.
    EXPECT_EQ(copy->m_ends[1] - copy->m_ends[0], P(300, 150) - P(100, 100));
    const LongPoint offset = copy->m_ends[0] - P(100, 100);
    EXPECT_NE(offset, (LongPoint{0, 0}));
    // The offset is perpendicular to the edge (within the foot's rounding)
    // and the pointer lies on the copy.
    EXPECT_NEAR(offset.x / 65536.0 * 200 + offset.y / 65536.0 * 50, 0.0, 0.01);
    const double cross = (copy->m_ends[1].x - copy->m_ends[0].x) / 65536.0 * (300 - copy->m_ends[0].y / 65536.0)
                         - (copy->m_ends[1].y - copy->m_ends[0].y) / 65536.0 * (180 - copy->m_ends[0].x / 65536.0);
    EXPECT_NEAR(cross, 0.0, 0.5);
    EXPECT_EQ(copy->GetPenModel(), own);
    ASSERT_EQ(m_view->UndoHistory().GetUndoCount(), 1);
    EXPECT_EQ(m_view->UndoHistory().GetUndoItem(0).m_actionStringId, 505);
    EXPECT_TRUE(readOut.startsWith(QStringLiteral("Perpn = ")));

    // An edge that belongs to no object on the layer: the line keeps the
    // pen it was made with, not the document's.
    CEdge loose(P(400, 400), P(500, 400));
    ToolTarget looseTarget{nullptr, &loose, P(450, 400)};
    SecondClickAt(450, 400, 450, 450);
    EXPECT_TRUE(Run(kToolParallelToEdge, 450, 400, looseTarget));
    EXPECT_EQ(Newest()->m_ends[0], P(400, 450));
    EXPECT_EQ(Newest()->m_ends[1], P(500, 450));
    EXPECT_EQ(Newest()->GetPenModel(), CVQLineShape().GetPenModel());
}

TEST(ToolTable, EveryLineToolHasASketcherAndNoOtherIdDoes)
{
    for (UINT id = kToolLine; id <= kToolParallelToEdge; ++id)
        EXPECT_TRUE(IsSketcherTool(id)) << id;
    // The polygon, curve, freehand, parallel, regular polygon, star and text
    // tools track too.
    for (UINT id = kToolRegularPolygonFirst; id <= kToolRegularPolygonLast; ++id)
        EXPECT_TRUE(IsSketcherTool(id)) << id;
    for (UINT id = kToolClosedPolygon; id <= kToolClosedParallelPolygon; ++id)
        EXPECT_TRUE(IsSketcherTool(id)) << id;
    // So does the rotate tool, whose sketcher turns the view's selection.
    for (UINT id : {kToolStar, kToolStarSecond, kToolText, kToolRotate})
        EXPECT_TRUE(IsSketcherTool(id)) << id;
    for (UINT id : {kToolArrow, kToolTouchMarquee, kToolZoom, 0u})
        EXPECT_FALSE(IsSketcherTool(id)) << id;
}

TEST_F(SpecialLineTool, AToolWithoutItsPickRunsNothing)
{
    for (UINT tool : {41010u, 41011u, 41012u, 41013u, 41014u, 41015u, 41016u}) {
        EXPECT_FALSE(Run(tool, 200, 200)) << tool;
    }
    // A non-radial object is no circle for the tangent tools.
    CVQLineShape* line = NewLine(100, 100, 300, 100);
    m_doc.AddShape(line);
    EXPECT_FALSE(Run(kToolTangentFromCircle, 200, 100, ToolTarget{line, nullptr, P(200, 100)}));
    EXPECT_FALSE(Run(kToolTangentOfCircles, 200, 100, ToolTarget{line, nullptr, P(200, 100)}));
    EXPECT_EQ(m_view->m_captures, 0);
}

}  // namespace
