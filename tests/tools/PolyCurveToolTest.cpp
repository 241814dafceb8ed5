// The multi-point tools through the tracking loop of a real view: polygons
// and polylines, Bezier curves, splines, freehand paths and the parallel
// tools; their clicks, double clicks, closing clicks and take-backs, and
// that Escape does not end them.

#include "ShapeToolTestSupport.h"

#include "ids/CommandIds.h"
#include "model/VQBezierShape.h"
#include "model/VQCubicShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"

#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

namespace {

// The mouse and key helpers only queue events; Run then starts the tool at a given point and plays
// them. The first press therefore belongs to Run, which is why scripts begin with a move or a
// release and why a script must be complete before Run is called.
class PolyCurveTool : public ShapeToolFixture {
public:
    // Adds no move of its own, so scripts bring the pointer to the spot with MoveTo first.
    void ClickAt(double x, double y)
    {
        PressAt(x, y);
        ReleaseAt(x, y);
    }
    // A double click as the view receives it: press, release, then the
    // second press as a double click.
    void DoubleClickAt(double x, double y)
    {
        ClickAt(x, y);
        const POINT c = ClientOf(x, y);
        // No release is queued after the second press, since the tools under test are expected to
        // end on it.
        m_script.Add(TrackEvent::DoubleClicked(MK_LBUTTON, c.x, c.y), 10);
    }
    ToolTarget Target()
    {
        ToolTarget target;
        // Points at the document's own record and not at a copy, so the target is usable only as
        // long as m_doc lives and sees the default as it stands then.
        target.parallelAttr = &m_doc.DefaultParallel();
        return target;
    }
    bool HasDrawingFill(const CVQShape& shape) const
    {
        return shape.GetFillModel().m_kind == m_doc.DefaultFill().m_kind && shape.GetFillModel().m_value == m_doc.DefaultFill().m_value;
    }
    // Reflects a handle through its anchor: (320, 160) about (300, 100) gives (280, 40).
    static LongPoint Mirror(const LongPoint& handle, const LongPoint& anchor) { return anchor + anchor - handle; }
};

struct Case {
    const char* name;
    UINT tool;
    double startX, startY;
    std::function<void(PolyCurveTool&)> script;
    // A reference, because type_info cannot be copied; the objects typeid yields last until the
    // program ends, so it stays valid.
    const std::type_info& type;
    std::int32_t kind;
    bool closed;
    std::vector<LongPoint> points;   // empty: nothing is made
};

TEST_F(PolyCurveTool, EachToolMakesItsObjectFromTheScriptedMouse)
{
    // A dragged first segment, clicks, a double click to end.
    auto polygonScript = [](PolyCurveTool& t) {
        // The press at (100, 100) comes from Run, so this move drags out the first segment and the
        // release sets the second vertex.
        t.MoveTo(200, 100);
        t.ReleaseAt(200, 100);
        t.MoveTo(200, 200);
        t.ClickAt(200, 200);
        t.MoveTo(100, 200);
        // The click within the double click sets (100, 200) and the second press ends the figure
        // without repeating it, which leaves four vertices.
        t.DoubleClickAt(100, 200);
    };
    const std::vector<LongPoint> square = {P(100, 100), P(200, 100), P(200, 200), P(100, 200)};
    const Case cases[] = {
        {"closed polygon", kToolClosedPolygon, 100, 100, polygonScript, typeid(CVQPolygonShape), 1, true, square},
        {"polyline", kToolOpenPolygon, 100, 100, polygonScript, typeid(CVQPolygonShape), 1, false, square},
        {"polyline closed by a click on its first point", kToolOpenPolygon, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(200, 100);
             t.ReleaseAt(200, 100);
             t.MoveTo(200, 200);
             t.ClickAt(200, 200);
             t.MoveTo(100, 100);
             // The press alone closes the figure, so no release follows. The first point is not
             // stored again: three vertices remain and the open tool yields a closed shape.
             t.PressAt(100, 100);
         },
         typeid(CVQPolygonShape), 1, true, {P(100, 100), P(200, 100), P(200, 200)}},
        {"Backspace takes the last vertex back, Escape does nothing", kToolOpenPolygon, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(200, 100);
             t.ReleaseAt(200, 100);
             t.MoveTo(200, 200);
             t.ClickAt(200, 200);
             // Takes (200, 200) away. The Escape pair after it must change nothing, so the next
             // vertex follows (200, 100) directly.
             t.Key(VK_BACK, true);
             t.Key(VK_BACK, false);
             t.Key(VK_ESCAPE, true);
             t.Key(VK_ESCAPE, false);
             t.MoveTo(150, 250);
             t.DoubleClickAt(150, 250);
         },
         typeid(CVQPolygonShape), 1, false, {P(100, 100), P(200, 100), P(150, 250)}},
        {"a release on the previous vertex drops it", kToolOpenPolygon, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(200, 100);
             t.ReleaseAt(200, 100);
             t.MoveTo(300, 100);
             t.ClickAt(300, 100);
             // Pressed beside the last vertex and released on it.
             t.MoveTo(300.5, 100);
             // Half a unit beside (300, 100) counts as being on it. Neither that vertex nor a new
             // one is in the expected points, so the path runs from (200, 100) straight to (300,
             // 300).
             t.ClickAt(300.5, 100);
             t.MoveTo(300, 300);
             t.DoubleClickAt(300, 300);
         },
         typeid(CVQPolygonShape), 1, false, {P(100, 100), P(200, 100), P(300, 300)}},
        {"a closing click with two points cancels", kToolOpenPolygon, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(200, 100);
             t.ReleaseAt(200, 100);
             t.MoveTo(100, 100);
             // The same closing press as above, but with only (100, 100) and (200, 100) set, which
             // is too few for a closed figure.
             t.PressAt(100, 100);
         },
         typeid(CVQPolygonShape), 1, false, {}},
        {"a right press cancels the polygon", kToolClosedPolygon, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(200, 100);
             t.ReleaseAt(200, 100);
             t.MoveTo(200, 200);
             // Two vertices are already set and a third is under the pointer, yet nothing may be
             // kept.
             t.PressAt(200, 200, MK_RBUTTON);
         },
         typeid(CVQPolygonShape), 1, false, {}},
        {"Bezier: anchors with dragged handles, the double click left out", kToolBezier, 100, 100,
         [](PolyCurveTool& t) {
             // The first press set the anchor (100, 100); dragging from it places its outgoing
             // handle at (150, 80).
             t.MoveTo(150, 80);
             t.ReleaseAt(150, 80);
             t.MoveTo(300, 100);
             t.PressAt(300, 100);
             // The drag pulls the second anchor's outgoing handle to (320, 160). The stored curve
             // ends at that anchor, so what it keeps is the mirrored, incoming handle (280, 40),
             // in the order anchor, handle, handle, anchor.
             t.MoveTo(320, 160);
             t.ReleaseAt(320, 160);
             t.Key(VK_ESCAPE, true);
             t.MoveTo(400, 300);
             t.DoubleClickAt(400, 300);
         },
         typeid(CVQBezierShape), 4, false,
         {P(100, 100), P(150, 80), Mirror(P(320, 160), P(300, 100)), P(300, 100)}},
        {"Bezier: one anchor makes nothing", kToolBezier, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(150, 80);
             t.ReleaseAt(150, 80);
             // The double click adds no anchor, so only the first one with its handle exists, and
             // a curve needs two.
             t.MoveTo(400, 300);
             t.DoubleClickAt(400, 300);
         },
         typeid(CVQBezierShape), 4, false, {}},
        {"spline: a point per click, a dragged click adds two", kToolSpline, 100, 100,
         [](PolyCurveTool& t) {
             // Released where it was pressed, so the start counts as one point; a dragged press
             // would add a second.
             t.ReleaseAt(100, 100);
             t.MoveTo(200, 150);
             t.ClickAt(200, 150);
             t.MoveTo(300, 100);
             // The press adds (300, 100) and the release at a different spot adds (320, 120). With
             // the start, the plain click and the double click that makes five points.
             t.PressAt(300, 100);
             t.MoveTo(320, 120);
             t.ReleaseAt(320, 120);
             t.MoveTo(400, 200);
             t.DoubleClickAt(400, 200);
         },
         typeid(CVQCubicShape), 5, false, {P(100, 100), P(200, 150), P(300, 100), P(320, 120), P(400, 200)}},
        {"spline closed by ending on its first point", kToolSpline, 100, 100,
         [](PolyCurveTool& t) {
             t.ReleaseAt(100, 100);
             t.MoveTo(200, 150);
             t.ClickAt(200, 150);
             t.MoveTo(150, 250);
             t.ClickAt(150, 250);
             t.MoveTo(100, 100);
             // Ending on the start closes the spline and stores no second copy of the start, hence
             // three points from four clicked spots.
             t.DoubleClickAt(100, 100);
         },
         typeid(CVQCubicShape), 5, true, {P(100, 100), P(200, 150), P(150, 250)}},
        {"spline: Backspace takes the last point back", kToolSpline, 100, 100,
         [](PolyCurveTool& t) {
             t.ReleaseAt(100, 100);
             t.MoveTo(200, 150);
             t.ClickAt(200, 150);
             t.MoveTo(150, 250);
             t.ClickAt(150, 250);
             // Removes (150, 250), so the double click's point follows (200, 150).
             t.Key(VK_BACK, true);
             t.Key(VK_BACK, false);
             t.MoveTo(300, 300);
             t.DoubleClickAt(300, 300);
         },
         typeid(CVQCubicShape), 5, false, {P(100, 100), P(200, 150), P(300, 300)}},
        {"freehand: a point per move and per key, Escape included", kToolFreehand, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(110, 105);
             // The key press adds the pointer's position once more, which is why (110, 105) is
             // expected twice. The release at the end lies on the last move and adds nothing.
             t.Key(VK_ESCAPE, true);
             t.MoveTo(120, 115);
             t.MoveTo(130, 140);
             t.ReleaseAt(130, 140);
         },
         typeid(CVQPolygonShape), 0, false, {P(100, 100), P(110, 105), P(110, 105), P(120, 115), P(130, 140)}},
        {"closed freehand", kToolClosedFreehand, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(150, 100);
             t.MoveTo(150, 150);
             t.ReleaseAt(150, 150);
         },
         typeid(CVQPolygonShape), 0, true, {P(100, 100), P(150, 100), P(150, 150)}},
        {"freehand with Alt keeps the end straight", kToolFreehand, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(150, 100);
             // Both moves with Alt shift the point at (150, 100), first to (160, 120) and then to
             // (200, 200), so the path still has two points.
             t.MoveTo(160, 120, 0, true);
             t.MoveTo(200, 200, 0, true);
             t.ReleaseAt(200, 200);
         },
         // The last point follows the pointer instead of new ones being added.
         typeid(CVQPolygonShape), 0, false, {P(100, 100), P(200, 200)}},
        {"freehand with Shift retracts along the path", kToolFreehand, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(150, 100);
             t.MoveTo(200, 100);
             t.MoveTo(250, 100);
             // Coming near (200, 100) cuts the path back to there. The next move, near (150, 100),
             // cuts it again, and the end is expected at the pointer's 150.5 rather than at the
             // old point's 150.
             t.MoveTo(201, 101, MK_SHIFT);
             t.MoveTo(150.5, 100, MK_SHIFT);
             t.ReleaseAt(150.5, 100);
         },
         typeid(CVQPolygonShape), 0, false, {P(100, 100), P(150.5, 100)}},
        {"freehand: one point makes no closed shape", kToolClosedFreehand, 100, 100,
         [](PolyCurveTool& t) {
             // One move beyond the start gives two points, which enclose nothing.
             t.MoveTo(150, 100);
             t.ReleaseAt(150, 100);
         },
         typeid(CVQPolygonShape), 0, true, {}},
        {"parallel polygon closed on its first point", kToolParallelPolygon, 100, 100,
         [](PolyCurveTool& t) {
             t.MoveTo(200, 100);
             t.ReleaseAt(200, 100);
             t.MoveTo(200, 200);
             t.ClickAt(200, 200);
             t.MoveTo(100, 100);
             t.PressAt(100, 100);
         },
         typeid(CVQParallelPolygon), 6, true, {P(100, 100), P(200, 100), P(200, 200)}},
        {"closed parallel polygon", kToolClosedParallelPolygon, 100, 100, polygonScript, typeid(CVQParallelPolygon),
         6, true, square},
        {"open parallel polygon", kToolParallelPolygon, 100, 100, polygonScript, typeid(CVQParallelPolygon), 6, false,
         square},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the way for the next case and has to come before the script, which queues its
        // events anew.
        Restart();
        c.script(*this);
        const bool made = Run(c.tool, c.startX, c.startY, Target());
        ExpectAidsBalanced();
        // An empty list stands for a cancelled or too short figure; the row's type, kind and
        // closed flag are not read then.
        if (c.points.empty()) {
            EXPECT_FALSE(made);
            ExpectNothingMade();
            continue;
        }
        EXPECT_TRUE(made);
        // One lookup serves all rows because the Bezier, spline and parallel shapes are also
        // polygon shapes. The typeid of the object itself then tells the exact class.
        auto* shape = Only<CVQPolygonShape>();
        ExpectCreated(shape);
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(typeid(*shape), c.type);
        EXPECT_EQ(shape->GetKind(), c.kind);
        EXPECT_EQ(shape->IsClosed(), c.closed);
        // Has to stop the test on a mismatch, because the loop below indexes the shape by the
        // expected count.
        ASSERT_EQ(shape->GetNumShapePoints(), int(c.points.size()));
        for (size_t i = 0; i < c.points.size(); ++i)
            EXPECT_TRUE(Near(shape->GetShapePoint(int(i)), c.points[i], 0x8000)) << i;
        EXPECT_EQ(shape->GetPenModel().m_value, m_doc.DefaultPen().m_value);
        // Only closed figures take the drawing's fill.
        EXPECT_EQ(HasDrawingFill(*shape), c.closed);
    }
}

TEST_F(PolyCurveTool, TheParallelLineTakesTheCurrentBandAndShiftKeepsItLevel)
{
    ParallelAttr parallel = m_doc.DefaultParallel();
    parallel.m_width = Pt(9);
    parallel.m_alignment = 1;
    // Must precede the call to Target, so that the tool is handed the band with 9 points and
    // alignment 1.
    m_doc.SetDefaultParallel(parallel);
    // The pointer is 4 units below the start's level; with Shift the end is expected at (200,
    // 100), not at (200, 104).
    MoveTo(200, 104, MK_SHIFT);
    ReleaseAt(200, 104);
    EXPECT_TRUE(Run(kToolParallelLine, 100, 100, Target()));
    auto* line = Only<CVQParallelLine>();
    ExpectCreated(line);
    ASSERT_NE(line, nullptr);
    EXPECT_TRUE(Near(line->GetShapePoint(0), P(100, 100), 0x8000));
    EXPECT_TRUE(Near(line->GetShapePoint(1), P(200, 100), 0x8000));
    EXPECT_EQ(line->GetParallelAttr().m_width, Pt(9));
    EXPECT_EQ(line->GetParallelAttr().m_alignment, 1);
    // A band has no fill of the drawing's.
    EXPECT_FALSE(HasDrawingFill(*line));

    // A click on one spot makes nothing.
    Restart();
    ReleaseAt(100, 100);
    EXPECT_FALSE(Run(kToolParallelLine, 100, 100, Target()));
    ExpectNothingMade();
}

TEST_F(PolyCurveTool, APolygonHoldsAtMostThreeHundredPoints)
{
    MoveTo(110, 100);
    ReleaseAt(110, 100);
    // 305 further vertices, each far enough from the one before.
    for (int i = 2; i <= 306; ++i) {
        // Lays the vertices out in rows of 40, ten units apart, so no two coincide: i = 41 gives
        // (110, 110). Counting starts at 2 because the start and (110, 100) are points 0 and 1,
        // which makes i the index of its vertex.
        const double x = 100 + 10 * (i % 40);
        const double y = 100 + 10 * (i / 40);
        MoveTo(x, y);
        ClickAt(x, y);
    }
    MoveTo(50, 50);
    // Ends the polyline away from its first point, so it is not closed, and adds no vertex since
    // the limit is already reached.
    DoubleClickAt(50, 50);
    EXPECT_TRUE(Run(kToolOpenPolygon, 100, 100));
    auto* shape = Only<CVQPolygonShape>();
    ExpectCreated(shape);
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetNumShapePoints(), 300);
    // The last vertex is the 300th one clicked, (290, 170). Later clicks are dropped and do not
    // move it.
    EXPECT_TRUE(Near(shape->GetShapePoint(299), P(100 + 10 * (299 % 40), 100 + 10 * (299 / 40)), 0x8000));
}

TEST_F(PolyCurveTool, AFreehandPathTakesAPointPerMoveUpToItsLimit)
{
    // 32,010 moves on distinct pixels: the path keeps 32,001 points, the
    // last always following the pointer.
    constexpr int kMoves = 32010;
    // Move i would become point i, the start being point 0. Rows of 200 keep neighbouring
    // positions distinct.
    for (int i = 1; i <= kMoves; ++i) {
        const int col = i % 200;
        const int row = i / 200;
        MoveTo(100 + col, 100 + row);
    }
    ReleaseAt(100 + kMoves % 200, 100 + kMoves / 200);
    EXPECT_TRUE(Run(kToolFreehand, 100, 100));
    auto* shape = Only<CVQPolygonShape>();
    ExpectCreated(shape);
    ASSERT_NE(shape, nullptr);
    ASSERT_EQ(shape->GetNumShapePoints(), 32001);
    // Point 31999 is the last one that stays where its move put it: column 199, row 159, so (299,
    // 259).
    EXPECT_TRUE(Near(shape->GetShapePoint(31999), P(100 + 31999 % 200, 100 + 31999 / 200), 0x8000));
    // Point 32000 was set at (100, 260) and then carried along by the ten remaining moves to (110,
    // 260).
    EXPECT_TRUE(Near(shape->GetShapePoint(32000), P(100 + kMoves % 200, 100 + kMoves / 200), 0x8000));
}

TEST_F(PolyCurveTool, AFreehandPathIsDrawnAsItGrowsAndTakenAwayWithoutATrace)
{
    // Has to be on before Run, since the pictures compared below are taken while the tool tracks.
    m_view->KeepPictures();
    // A deep copy, so that later painting into the buffer cannot change the reference.
    const QImage painted = m_view->BackBuffer().copy();
    MoveTo(150, 100);
    MoveTo(200, 100);
    MoveTo(200, 150);
    MoveTo(201, 101, MK_SHIFT);   // back onto the corner: its segment is retracted
    MoveTo(250, 200);
    MoveTo(260, 220, 0, true);    // the end follows straight
    MoveTo(270, 260, 0, true);
    // Cancels a path that has been grown, retracted and stretched, so all three kinds of drawing
    // must be undone.
    PressAt(270, 260, MK_RBUTTON);
    EXPECT_FALSE(Run(kToolFreehand, 100, 100));
    ExpectNothingMade();
    // Guards the indexing below. Picture n is read as the state after the nth queued event.
    ASSERT_GE(m_view->m_pictures.size(), 8u);
    // After the third move the two segments show.
    const QImage& grown = m_view->m_pictures[3];
    // Halfway points for probing: a lies on the horizontal run from (100, 100) to (200, 100), b on
    // the vertical one from (200, 100) to (200, 150).
    const POINT a = ClientOf(125, 100);
    const POINT b = ClientOf(200, 125);
    EXPECT_EQ(PixelAt(grown, a.x, a.y), kBlack);
    EXPECT_EQ(PixelAt(grown, b.x, b.y), kBlack);
    // Retracted: the corner's segment is gone.
    const QImage& retracted = m_view->m_pictures[4];
    EXPECT_NE(PixelAt(retracted, b.x, b.y - 10), kBlack);
    // The horizontal run lies before the corner, so retracting must leave it drawn.
    EXPECT_EQ(PixelAt(retracted, a.x, a.y), kBlack);
    // After the cancel the drawing's part of the buffer must equal the picture taken before the
    // tool began, pixel for pixel.
    EXPECT_EQ(DrawingPart(m_view->BackBuffer()), DrawingPart(painted));
}

}  // namespace
