// Left presses in a drawing view: the order in which they are offered, the
// tool table (picks and their counted refusals, tracking flags, hints after
// the tool, the return to the arrow tool), the tool commands with their
// modifier keys and states, mode tools, the right button, and real mouse
// events reaching the handlers.

#include "ViewMouseTestSupport.h"

#include "ids/CommandIds.h"
#include "model/Edge.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "platform/CmdUI.h"
#include "platform/Resources.h"
#include "support/ViewCommandRoute.h"
#include "view/ClipboardOperations.h"
#include "view/commands/ViewEditor.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTest>

#include <functional>
#include <tuple>

namespace {

// Presses into a drawing view and checks which tool was started, with what data, and what the view
// did afterwards. The runner m_tools records each run and answers with m_result, so no real
// tracking takes place, and m_dialogs records beeps, boxes and menus. The usual order is to fill
// the document, call ShowScripted, choose a tool, press, and read the records. Tests that need
// tracking inside the view lend it a scripted event source and take it back before that source
// goes out of scope. Key states are released in the same way, right after the press they are meant
// for.
class ViewMouse : public MouseFixture {
protected:
    void SetUp() override
    {
        MouseFixture::SetUp();
        MakeInchDrawing(m_doc);
        // The counter is static and outlives a test. Starting from 0 keeps an edge left over by
        // one test from failing the live-edge checks of another.
        CountedEdge::s_live = 0;
    }
    // The shape spans 100 to 200 both ways, so a press at (150, 150) lands in its middle. Tests
    // keep the pointer and change the shape's answers, such as its edge kind, after it has joined
    // the document.
    PickShape* AddPickShape()
    {
        auto* shape = new PickShape(100, 100, 200, 200);
        m_doc.AddShape(shape);
        return shape;
    }
};

TEST_F(ViewMouse, ADrawingToolRunsFromThePressWithTheDrawingAreaAsClipAndStaysAfterCompleting)
{
    ShowScripted();
    Choose(kToolLine);
    const POINT client = ClientOf(300, 300);
    m_view->OnLButtonDown(0, client);
    ASSERT_EQ(m_tools.m_runs.size(), 1u);
    // A reference into the list of runs. It holds only until the next run is appended, so no
    // further press may come before the last check.
    const auto& run = m_tools.m_runs[0];
    EXPECT_EQ(run.tool, 41004u);
    const POINT o = m_view->Services().GetScrollOrigin(true);
    // The runner gets the press in scrolled coordinates: the client point plus the scroll origin.
    // The clip, by contrast, is the drawing area as the view reports it.
    EXPECT_EQ(run.pressed.x, client.x + o.x);
    EXPECT_EQ(run.pressed.y, client.y + o.y);
    EXPECT_TRUE(run.clipped);
    const RECT area = m_view->Services().GetDrawingAreaRect();
    EXPECT_EQ(run.clip.left, area.left);
    EXPECT_EQ(run.clip.top, area.top);
    EXPECT_EQ(run.clip.right, area.right);
    EXPECT_EQ(run.clip.bottom, area.bottom);
    EXPECT_EQ(run.flags, 0);
    EXPECT_EQ(run.shape, nullptr);
    EXPECT_NEAR(run.point.x, Pt(300), Pt(1));
    EXPECT_EQ(m_view->CurrentTool(), 41004u);
}

TEST_F(ViewMouse, ACancelledToolReturnsToTheArrowExceptRotateAndZoom)
{
    ShowScripted();
    // Makes the runner report each tool as cancelled. That answer, and not the press, sends the
    // view back to the arrow tool.
    m_tools.m_result = false;
    struct Case {
        UINT tool;
        int flags;
        UINT currentAfter;
    };
    const Case cases[] = {
        // The zoom tool tracks its own rectangle; its cancel is tested with
        // its zoom (ModeToolPressTest.cpp).
        {kToolLine, 0, kToolArrow}, {kToolDiameterCircle, 0, kToolArrow}, {kToolRotate, 3, kToolRotate}, {kToolAngleDimension, 2, kToolArrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        m_tools.m_runs.clear();
        Choose(c.tool);
        // Rows share one view and document, so shapes of the previous row are removed. Only the
        // angle tool then gets a shape, from 250 to 350, round the press at (300, 300); the other
        // tools run on empty ground.
        m_doc.GetActiveLayer()->DeleteAllShapes();
        // The angle tool needs a straight edge under the press.
        if (c.tool == kToolAngleDimension)
            m_doc.AddShape(new PickShape(250, 250, 350, 350));
        PressAt(300, 300);
        ASSERT_EQ(m_tools.m_runs.size(), 1u);
        EXPECT_EQ(m_tools.m_runs[0].flags, c.flags);
        EXPECT_EQ(m_view->CurrentTool(), c.currentAfter);
        EXPECT_EQ(m_view->Services().GetPointSnapMode(), 2);
    }
}

TEST_F(ViewMouse, ZoomWithAltZoomsOutOnTheReleaseAndWithCtrlReturnsToTheArrow)
{
    // Zooms in first, so that there is a level below for the Alt press to step down to.
    m_doc.ZoomBy(2.0, 1, 0, 0);
    ShowScripted();
    ManualTrackClock clock{1000};
    ScriptedTrackSource script{clock};
    View().m_pSource = &script;
    Choose(kToolZoom);
    const int level = m_doc.ZoomLevel();
    const POINT at = ClientOf(100, 100);
    // A single release at the pressed point, for the Alt press. The Ctrl press later finds no
    // further event in the script and needs none, as it only changes the tool.
    script.Add(TrackEvent::Release(MK_LBUTTON, at.x, at.y), 20);
    KeyState().SetDown(VK_MENU, true);
    PressAt(100, 100);
    KeyState().SetDown(VK_MENU, false);
    EXPECT_EQ(m_doc.ZoomLevel(), level - 1);
    EXPECT_EQ(m_view->CurrentTool(), kToolZoom);
    KeyState().SetDown(VK_CONTROL, true);
    PressAt(100, 100);
    KeyState().SetDown(VK_CONTROL, false);
    EXPECT_EQ(m_doc.ZoomLevel(), level - 1);
    EXPECT_TRUE(m_tools.m_runs.empty());
    EXPECT_EQ(m_view->CurrentTool(), 41000u);
    // The script is a local object and the view holds a bare pointer to it, so the pointer is
    // cleared before the script ends.
    View().m_pSource = nullptr;
}

TEST_F(ViewMouse, ToolsWithoutATrackingToolInThisBuildDoNothingAndStayDisabled)
{
    ShowScripted();
    m_tools.m_all = false;
    // The runner now knows the line tool only. The four tools below can still be chosen and show
    // as checked, but they are disabled, and a press neither starts them nor counts as a mistake.
    m_tools.m_tools = {kToolLine};
    for (UINT tool : {41005u, 41060u, 41113u, 41010u}) {
        SCOPED_TRACE(tool);
        Choose(tool);
        PressAt(150, 150);
        EXPECT_TRUE(m_tools.m_runs.empty());
        EXPECT_EQ(m_view->CurrentTool(), tool);
        CCmdUI ui(tool);
        RunUpdate(*m_view, ui.m_nID, ui);
        EXPECT_FALSE(ui.m_bEnabled);
        EXPECT_EQ(ui.m_nCheck, 1);
    }
    EXPECT_EQ(m_dialogs.m_beeps, 0);
    // The loop above left 41010 as the current tool, which is why the arrow and the line tool are
    // enabled here but not checked.
    for (UINT tool : {41000u, 41004u}) {
        CCmdUI ui(tool);
        RunUpdate(*m_view, ui.m_nID, ui);
        EXPECT_TRUE(ui.m_bEnabled) << tool;
        EXPECT_EQ(ui.m_nCheck, 0) << tool;
    }
}

// One wrong or right click for each picking tool, on the object the row
// describes.
TEST_F(ViewMouse, PickingToolsRefuseWrongObjectsWithTheirMessages)
{
    enum Target { Nothing, Straight, Bezier, CircularArcEdge, EllipticArcEdge, NoEdge, Circle, Ellipse, OneArcEdge };
    // An edge of -2 means that the press is accepted but no run reaches the runner, as for a
    // centre line started on empty ground. With -1 the tool runs and gets no edge. From 0 up the
    // number is the kind of the edge: 0 for the straight rows, 1 for the arcs and 2 for the
    // Bezier.
    struct Case {
        UINT tool;
        Target target;
        UINT message;     // 0: the tool runs
        bool atOnce;      // the message shows at once, not counted
        std::int16_t edge;   // the edge the tool gets; -1 none
    };
    // The same target can be refused in different ways. A shape without an edge under the press
    // gives a counted 6102 for the perpendicular line, the same message at once for the midpoint
    // line, and a counted 6101 for the end point line.
    const Case cases[] = {
        {kToolPerpendicularLine, Nothing, 6101, false, -1},       {kToolPerpendicularLine, NoEdge, 6102, false, -1},
        {kToolPerpendicularLine, Bezier, 6101, false, -1},        {kToolPerpendicularLine, EllipticArcEdge, 6101, false, -1},
        {kToolPerpendicularLine, Straight, 0, false, 0},          {kToolPerpendicularLine, CircularArcEdge, 0, false, 1},
        {kToolPerpendicularLine, OneArcEdge, 0, false, 1},        {kToolMidpointLine, Nothing, 6101, false, -1},
        {kToolMidpointLine, NoEdge, 6102, true, -1},         {kToolMidpointLine, Bezier, 6101, false, -1},
        {kToolMidpointLine, CircularArcEdge, 0, false, 1},   {kToolEndPointLine, NoEdge, 6101, false, -1},
        {kToolEndPointLine, Bezier, 0, false, 2},            {kToolCentreLine, Nothing, 0, false, -2},
        {kToolCentreLine, Straight, 0, false, -1},         {kToolTangentFromCircle, Ellipse, 6104, false, -1},
        {kToolTangentFromCircle, Straight, 6104, false, -1},      {kToolTangentFromCircle, Circle, 0, false, -1},
        {kToolTangentOfCircles, Circle, 0, false, -1},           {kToolParallelToEdge, Nothing, 6110, false, -1},
        {kToolParallelToEdge, CircularArcEdge, 6110, false, -1}, {kToolParallelToEdge, Straight, 0, false, 0},
        {kToolConcentricCircle, Straight, 6108, false, -1},      {kToolConcentricArc, Circle, 6109, false, -1},
        {kToolExtrude, Circle, 6106, false, -1},        {kToolExtrude, Nothing, 6106, false, -1},
        {kToolExtrude, Bezier, 6102, false, -1}, {kToolEdgeDimension, Nothing, 6102, false, -1},
        {kToolEdgeDimension, Bezier, 6102, false, -1},        {kToolEdgeDimension, Straight, 0, false, 0},
        {kToolDiameterDimension, Straight, 6105, false, -1},      {kToolDiameterDimension, Ellipse, 0, false, -1},
        {kToolAngleDimension, NoEdge, 6102, false, -1},        {kToolAngleDimension, Straight, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tool << " target " << int(c.target));
        m_doc.GetActiveLayer()->DeleteAllShapes();
        PickShape* shape = nullptr;
        if (c.target != Nothing) {
            shape = AddPickShape();
            switch (c.target) {
            case Straight: break;
            case Bezier: shape->m_edgeKind = CEdge::kBezier; break;
            case CircularArcEdge:
            case Circle:
                shape->m_edgeKind = CEdge::kArc;
                shape->m_radial = true;
                break;
            case EllipticArcEdge:
            case Ellipse:
                shape->m_edgeKind = CEdge::kArc;
                shape->m_radial = true;
                // Unequal radii, 10 and 20, are all that separates these rows from the circular
                // ones. The perpendicular line takes the circular arc and refuses this one.
                shape->m_radii = LongPoint{Pt(10), Pt(20)};
                break;
            case NoEdge: shape->m_edgeUnderPress = false; break;
            case OneArcEdge:
                // With one edge in all, the shape is accepted by the perpendicular line even
                // though it reports no edge under the press, unlike the NoEdge rows.
                shape->m_edges = 1;
                shape->m_edgeUnderPress = false;
                shape->m_edgeKind = CEdge::kArc;
                shape->m_radial = true;
                break;
            default: break;
            }
        }
        // The view is made for the first row and kept, so the later rows also check that changing
        // the document under a shown view does not upset the next pick.
        if (!m_view)
            ShowScripted();
        m_tools.m_runs.clear();
        m_dialogs.m_boxes.clear();
        m_dialogs.m_beeps = 0;
        Choose(c.tool);
        m_view->Editor().Mistakes().Reset();
        PressAt(150, 150);
        // Holds for refused presses as well as accepted ones: an edge fetched to judge the press
        // has to be deleted even if no tool runs.
        EXPECT_EQ(CountedEdge::s_live, 0);
        if (c.message != 0) {
            EXPECT_TRUE(m_tools.m_runs.empty());
            EXPECT_EQ(m_view->CurrentTool(), c.tool);
            if (c.atOnce) {
                ASSERT_EQ(m_dialogs.m_boxes.size(), 1u);
                EXPECT_EQ(m_dialogs.m_boxes[0], LoadQString(c.message));
                // A message shown at once leaves the count at 0, so it does not bring the next
                // counted message nearer.
                EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 0);
            } else {
                EXPECT_EQ(m_dialogs.m_beeps, 1);
                EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 1);
                // The third wrong click shows the message.
                PressAt(150, 150);
                PressAt(150, 150);
                ASSERT_EQ(m_dialogs.m_boxes.size(), 1u);
                EXPECT_EQ(m_dialogs.m_boxes[0], LoadQString(c.message));
                // The first two clicks beep and the third shows the box instead of beeping, so the
                // beeps stop at 2.
                EXPECT_EQ(m_dialogs.m_beeps, 2);
            }
        } else if (c.edge == -2) {
            EXPECT_TRUE(m_tools.m_runs.empty());
            EXPECT_EQ(m_dialogs.m_beeps, 0);
        } else {
            ASSERT_EQ(m_tools.m_runs.size(), 1u);
            EXPECT_EQ(m_tools.m_runs[0].shape, shape);
            // The runner notes the edge's kind and the number of live edges during the run, since
            // the edge itself no longer exists when the test looks.
            EXPECT_EQ(m_tools.m_runs[0].edgeKind, c.edge);
            // The edge lives while the tool runs and is deleted after.
            EXPECT_EQ(m_tools.m_runs[0].liveEdges, c.edge >= 0 ? 1 : 0);
            EXPECT_EQ(m_dialogs.m_beeps, 0);
            EXPECT_TRUE(m_dialogs.m_boxes.empty());
        }
    }
}

TEST_F(ViewMouse, OffsetCirclesAndArcsNeedTheirOwnKindOfObject)
{
    // Each object centred at (150, 150) with radius 40, pressed at (190, 150)
    // on its outline.
    auto circle = [] {
        auto* c = new CVQCircle(1);
        c->SetShapePoint(0, LongPoint{Pt(150), Pt(150)});
        c->SetShapePoint(1, LongPoint{Pt(190), Pt(150)});
        return c;
    };
    // Centre, start and end are the first three points. From (190, 150) to (150, 110),
    // counter-clockwise, that is a quarter turn, and the press falls on its start. The elliptic
    // kind is given a fourth point.
    auto arc = [](std::int32_t kind) {
        auto* a = new CVQArcShape(kind);
        a->m_direction = CVQArcShape::kCounterClockwise;
        a->SetShapePoint(0, LongPoint{Pt(150), Pt(150)});
        a->SetShapePoint(1, LongPoint{Pt(190), Pt(150)});
        a->SetShapePoint(2, LongPoint{Pt(150), Pt(110)});
        if (kind == CVQArcShape::kElliptic)
            a->SetShapePoint(3, LongPoint{Pt(190), Pt(110)});
        return a;
    };
    ShowScripted();
    // The rows hold functions and not finished shapes, because the layer is emptied before each
    // row and each needs a new object. Arcs are offered in three kinds: the radial and the
    // three-point arc suit the concentric arc tool, the elliptic one does not.
    const std::vector<std::tuple<UINT, std::function<CVQShape*()>, bool>> cases = {
        {kToolConcentricCircle, circle, true},
        {kToolConcentricCircle, [&] { return arc(CVQArcShape::kRadial); }, false},
        {kToolConcentricArc, [&] { return arc(CVQArcShape::kRadial); }, true},
        {kToolConcentricArc, [&] { return arc(CVQArcShape::kThreePoint); }, true},
        {kToolConcentricArc, [&] { return arc(CVQArcShape::kElliptic); }, false},
        {kToolConcentricArc, circle, false},
    };
    for (const auto& [tool, make, runs] : cases) {
        SCOPED_TRACE(tool);
        m_doc.GetActiveLayer()->DeleteAllShapes();
        CVQShape* shape = make();
        shape->UpdateExtents();
        m_doc.AddShape(shape);
        m_tools.m_runs.clear();
        m_dialogs.m_beeps = 0;
        Choose(tool);
        PressAt(190, 150);
        ASSERT_EQ(m_tools.m_runs.size(), runs ? 1u : 0u);
        if (runs)
            EXPECT_EQ(m_tools.m_runs[0].shape, shape);
        else
            EXPECT_EQ(m_dialogs.m_beeps, 1);
    }
}

TEST_F(ViewMouse, AnExtrusionMustFitOnTheEdge)
{
    AddPickShape();
    ShowScripted();
    // Open and closed extrusions alike: a refused placement counts a wrong
    // click, an accepted one starts the count again.
    for (UINT tool : {kToolExtrude, kToolClosedExtrude}) {
        SCOPED_TRACE(tool);
        m_tools.m_runs.clear();
        Choose(tool);
        // The edge runs from (0, 0) to (100, 0); the press's foot on it lies
        // at x = 150, beyond its end.
        ParallelAttr parallel = m_doc.DefaultParallel();
        // The width is changed in a copy and takes effect only through SetDefaultParallel. At 400
        // it is four times the length of the edge and is refused; at 20 it is accepted.
        parallel.m_width = Pt(400);
        m_doc.SetDefaultParallel(parallel);
        PressAt(150, 150);
        EXPECT_TRUE(m_tools.m_runs.empty());
        EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 1);
        parallel = m_doc.DefaultParallel();
        parallel.m_width = Pt(20);
        m_doc.SetDefaultParallel(parallel);
        PressAt(150, 150);
        EXPECT_EQ(m_tools.m_runs.size(), 1u);
        // The refused press comes first on purpose: the count goes from 1 back to 0, which shows
        // the reset and not merely an empty count.
        EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 0);
    }
}

TEST_F(ViewMouse, WrongClicksCountOnUntilASuccessfulPickOrAToolCommandResetsThem)
{
    PickShape* shape = AddPickShape();
    shape->m_edgeUnderPress = false;
    ShowScripted();
    Choose(kToolPerpendicularLine);
    // Six wrong clicks make two rounds of two beeps and a message, so four beeps and two boxes,
    // while the count itself runs on to 6 and does not start again after a message.
    for (int i = 0; i < 6; ++i)
        PressAt(150, 150);
    EXPECT_EQ(m_dialogs.m_beeps, 4);
    EXPECT_EQ(m_dialogs.m_boxes.size(), 2u);
    EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 6);
    // 41010's successful pick resets the count.
    shape->m_edgeUnderPress = true;
    PressAt(150, 150);
    EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 0);
    // 41016's does not.
    Choose(kToolParallelToEdge);
    shape->m_edgeUnderPress = false;
    PressAt(150, 150);
    shape->m_edgeUnderPress = true;
    PressAt(150, 150);
    EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 1);
    // One run from the perpendicular line and one from the parallel tool. The second shows that
    // the last press was a successful pick, although the count stayed at 1.
    EXPECT_EQ(m_tools.m_runs.size(), 2u);
    // A tool command does.
    Choose(kToolParallelToEdge);
    EXPECT_EQ(m_view->Editor().Mistakes().GetCount(), 0);
}

TEST_F(ViewMouse, PickingToolsAskForTheirObjectAgainAfterTheTool)
{
    PickShape* shape = AddPickShape();
    shape->m_radial = true;
    shape->m_edgeKind = CEdge::kArc;
    ShowScripted();
    // The hint after the run need not be the one shown on choosing: for the tangent of two circles
    // it goes from 697 to 696. The line tool, which picks nothing, is the control row.
    struct Case {
        UINT tool;
        UINT hintChosen;
        UINT hintAfter;
    };
    const Case cases[] = {{kToolPerpendicularLine, 691, 691}, {kToolCentreLine, 686, 686}, {kToolTangentFromCircle, 695, 695},
                          {kToolTangentOfCircles, 697, 696}, {kToolParallelToEdge, 692, 692}, {kToolLine, 680, 680}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        // One shape serves all rows, but the parallel tool accepts a straight edge only, so the
        // kind is switched before the press.
        shape->m_edgeKind = c.tool == kToolParallelToEdge ? CEdge::kStraight : CEdge::kArc;
        Choose(c.tool);
        EXPECT_EQ(m_view->GetCursorReadout().hintId, c.hintChosen);
        PressAt(150, 150);
        EXPECT_EQ(m_view->GetCursorReadout().hintId, c.hintAfter);
        EXPECT_EQ(m_view->CurrentTool(), c.tool);
    }
    // Cancelled: back to the arrow, without a hint.
    m_tools.m_result = false;
    Choose(kToolPerpendicularLine);
    PressAt(150, 150);
    EXPECT_EQ(m_view->CurrentTool(), 41000u);
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 0u);
}

TEST_F(ViewMouse, RadialDimensionsSnapToTheGridOnlyWhileTracking)
{
    PickShape* shape = AddPickShape();
    shape->m_radial = true;
    ShowScripted();
    Choose(kToolRadiusDimension);
    // Snapping is off while the tool waits for its circle, so the pick uses the point as pressed.
    // The runner sees mode 2 during the run, and the view has to put back 0 afterwards for the
    // next pick.
    EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
    PressAt(150, 150);
    ASSERT_EQ(m_tools.m_runs.size(), 1u);
    EXPECT_EQ(m_tools.m_runs[0].snapMode, 2);
    EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
}

TEST_F(ViewMouse, PressesOffTheDrawingAreaOrOnTheRulersNeverReachTheTool)
{
    m_doc.GetActiveLayer()->m_gridIndex = 5;   // a quarter inch
    ShowScripted(1200, 1100);
    Choose(kToolLine);
    // The margin round the page.
    const RECT area = m_view->Services().GetDrawingAreaRect();
    // Nothing is checked right here. The test for an empty run list at the end covers this press
    // and the presses on the rulers together.
    m_view->OnLButtonDown(0, POINT{area.left - 5, area.top + 20});
    // The horizontal ruler moves the origin's x to the grid line nearest
    // the press; the vertical one its y.
    const POINT onRuler = ClientOf(100, 0);
    // The grid step is 18, so 100 goes to the nearest multiple, 108, and on the other ruler 40
    // goes to 36. The y of 5 puts the press inside the ruler and has no effect on the origin's y.
    m_view->OnLButtonDown(0, POINT{onRuler.x, 5});
    EXPECT_EQ(m_doc.Origin().x, Pt(108));
    EXPECT_EQ(m_doc.Origin().y, 0);
    EXPECT_TRUE(m_doc.IsModified());
    const POINT onVertical = ClientOf(0, 40);
    m_view->OnLButtonDown(0, POINT{5, onVertical.y});
    EXPECT_EQ(m_doc.Origin().y, Pt(36));
    // With Ctrl the coordinate becomes 0 wherever the press is.
    KeyState().SetDown(VK_CONTROL, true);
    m_view->OnLButtonDown(0, POINT{onRuler.x + 50, 5});
    KeyState().SetDown(VK_CONTROL, false);
    EXPECT_EQ(m_doc.Origin().x, 0);
    EXPECT_EQ(m_doc.Origin().y, Pt(36));
    // The corner box takes the press too: it drags a new origin out, here
    // cancelled, which leaves the origin as it was.
    ManualTrackClock clock{1000};
    ScriptedTrackSource script{clock};
    script.Add(TrackEvent::Key(VK_ESCAPE, true), 20);
    // Pressing the corner box tracks events, and without a script that tracking would have nothing
    // to read. The single Esc ends it at once.
    View().m_pSource = &script;
    m_view->OnLButtonDown(0, POINT{5, 5});
    View().m_pSource = nullptr;
    EXPECT_EQ(m_doc.Origin().x, 0);
    EXPECT_EQ(m_doc.Origin().y, Pt(36));
    EXPECT_TRUE(m_tools.m_runs.empty());
    EXPECT_EQ(m_view->CurrentTool(), 41004u);
}

TEST_F(ViewMouse, TheLayerButtonsStepThroughTheVisibleLayersAndPickOneFromAMenu)
{
    m_doc.AddLayer("Second");
    m_doc.AddLayer("Third");
    m_doc.GetLayer(1)->m_hidden = 1;
    // Made active explicitly, so the steps below start from index 0 whatever adding layers does to
    // the active one. With layer 1 hidden, the visible ones are 0 and 2.
    m_doc.SetActiveLayer(0);
    ShowScripted();
    ManualTrackClock clock;
    // The buttons stand one above the other at the right edge. This x meets them all, and y
    // chooses: 5 is next, 15 previous, 25 the menu and 45 the layer pick.
    const int x = m_view->width() - 8;
    // The press itself is the direct call; the script supplies the move and the release that the
    // button tracks. Giving the release its own y lets a test press on a button and let go
    // elsewhere. Each click gets a new source because the events are used up.
    auto click = [&](int y, int releaseY) {
        ScriptedTrackSource source(clock);
        source.Add(TrackEvent::Move(x, releaseY)).Add(TrackEvent::Release(MK_LBUTTON, x, releaseY));
        View().m_pSource = &source;
        m_view->OnLButtonDown(MK_LBUTTON, POINT{x, y});
        View().m_pSource = nullptr;
    };
    // The previous-layer button at the first visible layer does nothing.
    click(15, 15);
    EXPECT_EQ(m_doc.ActiveLayerIndex(), 0);
    // Next: over the hidden layer to the third.
    click(5, 5);
    EXPECT_EQ(m_doc.ActiveLayerIndex(), 2);
    // At the last visible layer it does nothing; nor does a release
    // outside the button.
    click(5, 5);
    EXPECT_EQ(m_doc.ActiveLayerIndex(), 2);
    // Pressed on the previous-layer button and released below it. The active layer is then 2, so a
    // step would have been possible and would show as index 0.
    click(15, 40);
    EXPECT_EQ(m_doc.ActiveLayerIndex(), 2);
    click(15, 15);
    EXPECT_EQ(m_doc.ActiveLayerIndex(), 0);
    // The menu lists the layers that are not hidden, numbered by index.
    m_dialogs.m_menuChoice = 3;
    m_view->OnLButtonDown(MK_LBUTTON, POINT{x, 25});
    ASSERT_EQ(m_dialogs.m_menus.size(), 1u);
    const auto& items = m_dialogs.m_menus[0];
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 1u);
    EXPECT_TRUE(items[0].checked);
    EXPECT_EQ(items[1].id, 3u);
    EXPECT_EQ(items[1].text, QStringLiteral("Third"));
    EXPECT_EQ(m_doc.ActiveLayerIndex(), 2);
    // The bottom button starts and ends picking the layer by its objects.
    click(45, 45);
    EXPECT_EQ(m_view->Editor().ModeTool(), 41171u);
    click(45, 45);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_TRUE(m_tools.m_runs.empty());
}

TEST_F(ViewMouse, WithOneVisibleLayerOnlyTheStepButtonsTrack)
{
    ShowScripted();
    const int x = m_view->width() - 8;
    ManualTrackClock clock;
    ScriptedTrackSource source(clock);
    View().m_pSource = &source;
    m_view->OnLButtonDown(MK_LBUTTON, POINT{x, 25});
    m_view->OnLButtonDown(MK_LBUTTON, POINT{x, 45});
    View().m_pSource = nullptr;
    EXPECT_TRUE(m_dialogs.m_menus.empty());
    // The source was empty and was not even asked for an event. With only one visible layer the
    // menu and pick buttons return before any tracking starts.
    EXPECT_EQ(source.Handed(), 0);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
}

TEST_F(ViewMouse, AModeToolTakesThePressAndEndingItRestoresHintAndSnapping)
{
    ShowScripted();
    Choose(kToolTangentFromCircle);
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 695u);
    EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
    m_view->Editor().BeginModeTool(kModeToolVertexPick, 681, PointSnapMode::ObjectsOrGrid);
    EXPECT_EQ(m_view->Editor().ModeTool(), 41173u);
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 681u);
    EXPECT_EQ(m_view->Services().GetPointSnapMode(), 2);
    // A mode replaces a mode, keeping what was before the first.
    m_view->Editor().BeginModeTool(kModeToolObjectPick, 0, PointSnapMode::Objects);
    m_view->OnKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 695u);
    EXPECT_EQ(m_view->Services().GetPointSnapMode(), 0);
    // The press goes to the mode, not to the tool.
    m_view->Editor().BeginModeTool(kModeToolLayerPick, 0, PointSnapMode::Off);
    // Picking a layer is over after one press, even on empty ground. The tool chosen before gets
    // nothing from that press.
    PressAt(150, 150);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_TRUE(m_tools.m_runs.empty());
    // A tool change ends the mode; counts stay paired.
    m_view->Editor().BeginModeTool(kModeToolAlignObject, 0, PointSnapMode::Off);
    Choose(kToolLine);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    // Beginning and ending a mode hides and shows the cursor feedback. After several modes, one of
    // them ended by a tool change, both counts must be back at 0, or guides would stay on the
    // drawing.
    EXPECT_EQ(m_view->GetCursorReadout().guideShowCount, 0);
    EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, 0);
}

TEST_F(ViewMouse, ToolCommandsSetSnappingAndHintAndHonourTheirModifierKeys)
{
    ShowScripted();
    struct Case {
        UINT tool;
        int snap;
        UINT hint;
    };
    // Tools that place points freely get snap mode 2. Tools that first pick an object, and the
    // marquee, get 0, so the press is not moved off the object. A hint of 0 means that the tool
    // has none.
    const Case cases[] = {
        {kToolMarquee, 0, 680}, {kToolLine, 2, 680}, {kToolLine5, 2, 680}, {kToolPerpendicularLine, 0, 691}, {kToolCentreLine, 0, 686},
        {kToolTangentOfCircles, 0, 697}, {kToolRegularPolygonFirst, 2, 680}, {kToolConcentricCircle, 0, 690}, {kToolConcentricArc, 0, 689}, {kToolFreehand, 2, 680},
        {kToolMarker, 2, 680}, {kToolRepeatedPaste, 2, 0},   {kToolHand, 2, 0},   {kToolLineDimensionFirst, 2, 682}, {kToolEdgeDimension, 0, 692},
        {kToolDiameterDimension, 0, 695}, {kToolCentreMark, 0, 695}, {kToolAngleDimension, 0, 693}, {kToolEditHandles, 2, 0},   {41070, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        Choose(c.tool);
        EXPECT_EQ(m_view->CurrentTool(), c.tool);
        EXPECT_EQ(m_view->Services().GetPointSnapMode(), c.snap);
        EXPECT_EQ(m_view->GetCursorReadout().hintId, c.hint);
    }
    // Alt with a tool that has options: the tool, no hint, the options.
    KeyState().SetDown(VK_MENU, true);
    Choose(kToolStar);
    EXPECT_EQ(m_view->CurrentTool(), 41047u);
    EXPECT_EQ(m_view->GetCursorReadout().hintId, 0u);
    // Alt with the arrow only repaints.
    Choose(kToolArrow);
    EXPECT_EQ(m_view->CurrentTool(), 41047u);
    KeyState().SetDown(VK_MENU, false);
    // Shift with the arrow takes the zoom.
    KeyState().SetDown(VK_SHIFT, true);
    Choose(kToolArrow);
    KeyState().SetDown(VK_SHIFT, false);
    EXPECT_EQ(m_view->CurrentTool(), 41103u);
    // Repeated paste shows as chosen while a symbol is being placed.
    m_view->Editor().SetCurrentTool(kToolPlaceSymbol);
    CCmdUI ui(kToolRepeatedPaste);
    RunUpdate(*m_view, ui.m_nID, ui);
    EXPECT_TRUE(ui.m_bRadio);
    EXPECT_EQ(ui.m_nCheck, 1);
}

TEST_F(ViewMouse, RepeatedPastePastesAtEachPressUntilAltReturnsToTheArrow)
{
    auto* line = new CVQLineShape(LongPoint{Pt(10), Pt(10)}, LongPoint{Pt(40), Pt(10)}, 0);
    line->UpdateExtents();
    m_doc.AddShape(line);
    ShowScripted();
    m_view->Services().SelectShape(line, false, false);
    // The line must be on the clipboard before the command is sent, since repeated paste has
    // nothing to place otherwise.
    ASSERT_TRUE(m_view->Clipboard().CopySelectionToClipboard());
    SendCommand(*m_view, kCmdRepeatedPaste);
    EXPECT_EQ(m_view->CurrentTool(), 41050u);
    CCmdUI ui(kToolRepeatedPaste);
    RunUpdate(*m_view, ui.m_nID, ui);
    EXPECT_TRUE(ui.m_bEnabled);
    EXPECT_EQ(ui.m_nCheck, 1);
    PressAt(200, 200);
    PressAt(300, 100);
    // The original and one copy for each of the two presses make three. The pasting happens in the
    // view itself, so the runner records no run. The later press with Alt adds nothing and only
    // leaves the tool.
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 3);
    EXPECT_TRUE(m_tools.m_runs.empty());
    KeyState().SetDown(VK_MENU, true);
    PressAt(300, 300);
    KeyState().SetDown(VK_MENU, false);
    EXPECT_EQ(m_doc.GetActiveLayer()->m_shapes.GetSize(), 3);
    EXPECT_EQ(m_view->CurrentTool(), 41000u);
}

TEST_F(ViewMouse, TheRotateToolNeedsSomethingThatCanTurn)
{
    auto* locked = new PickShape(10, 10, 20, 20);
    locked->m_locked = 1;
    m_doc.AddShape(locked);
    PickShape* free = AddPickShape();
    ShowScripted();
    m_view->Services().SelectShape(locked, false, false);
    // The command is accepted even though the selected object is locked. Only the update request
    // below finds that nothing can turn.
    SendCommand(*m_view, kToolRotate);
    EXPECT_EQ(m_view->CurrentTool(), 41001u);
    CCmdUI ui(kToolRotate);
    // Asking for the update is more than a question here: with rotate current and nothing able to
    // turn, the handler also switches to the arrow tool. The order matters, as the tool is still
    // 41001 before this call.
    EXPECT_TRUE(m_view->OnCmdMsg(kToolRotate, CCmdTarget::Code::Update, &ui));
    EXPECT_FALSE(ui.m_bEnabled);
    // Nothing that can turn while rotating: back to the arrow.
    EXPECT_EQ(m_view->CurrentTool(), 41000u);
    m_view->Services().SelectShape(free, true, false);
    CCmdUI again(kToolRotate);
    m_view->OnCmdMsg(kToolRotate, CCmdTarget::Code::Update, &again);
    EXPECT_TRUE(again.m_bEnabled);
    // Not while editing the datum.
    m_view->Editor().SetCurrentTool(kToolDatumEdit);
    CCmdUI datum(kToolRotate);
    m_view->OnCmdMsg(kToolRotate, CCmdTarget::Code::Update, &datum);
    EXPECT_FALSE(datum.m_bEnabled);
}

TEST_F(ViewMouse, TheRightButtonLeavesAToolFirstAndThenShowsTheMenu)
{
    ShowScripted();
    Choose(kToolLine);
    // Two presses at the same point have different effects because the first one changes the
    // state: it leaves the line tool and shows no menu, and only with the arrow current does the
    // second one show it.
    m_view->OnRButtonDown(MK_RBUTTON, ClientOf(300, 300));
    EXPECT_EQ(m_view->CurrentTool(), 41000u);
    EXPECT_TRUE(m_dialogs.m_menus.empty());
    m_view->OnRButtonDown(MK_RBUTTON, ClientOf(300, 300));
    ASSERT_EQ(m_dialogs.m_menus.size(), 1u);
    const auto& items = m_dialogs.m_menus[0];
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].id, 57635u);
    EXPECT_EQ(items[0].text, QStringLiteral("Cu&t\tCtrl+X"));
    EXPECT_EQ(items[1].id, 57634u);
    EXPECT_EQ(items[2].id, 57637u);
    // A mode tool also ends at the right button without a menu.
    m_view->Editor().BeginModeTool(kModeToolAlignObject, 0, PointSnapMode::Off);
    m_view->OnRButtonDown(MK_RBUTTON, ClientOf(300, 300));
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_EQ(m_dialogs.m_menus.size(), 1u);
}

TEST_F(ViewMouse, RealMouseEventsReachTheHandlers)
{
    ShowScripted();
    Choose(kToolLine);
    const POINT client = ClientOf(300, 300);
    // Sent as Qt events, to cover the way from the widget to OnLButtonDown that the direct calls
    // skip. The release that follows must not start a second run.
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(client.x, client.y));
    QTest::mouseRelease(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(client.x, client.y));
    ASSERT_EQ(m_tools.m_runs.size(), 1u);
    const POINT o = m_view->Services().GetScrollOrigin(true);
    EXPECT_EQ(m_tools.m_runs[0].pressed.x, client.x + o.x);
    EXPECT_EQ(m_tools.m_runs[0].pressed.y, client.y + o.y);
    // The paste point is the last snapped cursor point, in page pixels.
    QTest::mouseMove(m_view.get(), QPoint(client.x + 3, client.y + 2));
    QTest::mousePress(m_view.get(), Qt::LeftButton, Qt::NoModifier, QPoint(client.x + 3, client.y + 2));
    POINT expected;
    m_view->Services().GetMapper().LPtoDPPoint(expected, m_view->Editor().CursorPoint());
    EXPECT_EQ(m_view->Clipboard().PastePoint().x, expected.x);
    EXPECT_EQ(m_view->Clipboard().PastePoint().y, expected.y);
    EXPECT_EQ(m_tools.m_runs.size(), 2u);
    // The right button.
    QTest::mousePress(m_view.get(), Qt::RightButton, Qt::NoModifier, QPoint(client.x, client.y));
    EXPECT_EQ(m_view->CurrentTool(), 41000u);
    // The double click that follows a press is not a press of its own.
    Choose(kToolLine);
    const QPointF at(client.x, client.y);
    // Built by hand and sent alone, since QTest's own double click would add presses. By default
    // Qt passes a double click on to the press handler, so without handling of its own the view
    // would start a third run.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, at, m_view->mapToGlobal(at), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(m_view.get(), &doubleClick);
    EXPECT_EQ(m_tools.m_runs.size(), 2u);
    EXPECT_EQ(m_view->CurrentTool(), 41004u);
}

}  // namespace
