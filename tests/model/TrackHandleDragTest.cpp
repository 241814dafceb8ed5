// Handle drags run headless: a scripted tracking source plays the mouse and
// keys, the scripted view answers snapping, clamping and scrolling and
// records the size read-out; the shape is changed only by a release after
// movement, and the inverted feedback is gone once the drag is over.

#include "kernel/KernelPrinters.h"
#include "model/LinkVertex.h"
#include "model/TestShapes.h"
#include "model/VQBezierShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "platform/KeyState.h"
#include "platform/ScriptedTrackSource.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Drives handle drags without a window and checks the shape, the view's records and the feedback
// image afterwards. Events queued in a scripted source reach TrackHandleDrag through the view,
// which also maps the pointer into the drawing; until the release, only a copy of the points in a
// track context moves. Other tests leave out the event loop: they make a context themselves, set
// its Shift flag and call TrackMove or TrackShowSize. The fixture hands its source to the view
// before each test, so a test with a source of its own must replace m_pSource before the drag
// starts.
class HandleDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The key state outlives a single test, so it is cleared on both sides: a Ctrl or Shift
        // left down by one script would change the next drag.
        KeyState().Reset();
        view.m_pSource = &source;
    }
    void TearDown() override { KeyState().Reset(); }

    // Runs the drag of a handle pressed at a device point and checks what
    // every drag must leave behind, whatever its end.
    bool Drag(CVQShape& shape, int handle, POINT pressed)
    {
        // The pressed point is in drawing pixels with the scroll already added, while the events
        // in the script carry client positions. The checks below read the fixture's own source and
        // the view's running totals, so they fit one drag per test.
        const bool changed = shape.TrackHandleDrag(handle, pressed, view);
        EXPECT_TRUE(view.FeedbackErased());
        EXPECT_EQ(view.m_hintShown, 0);
        EXPECT_EQ(view.m_guidesShown, 0);
        EXPECT_FALSE(view.m_handleTracking);
        EXPECT_GE(view.m_sizeClears, 1);
        EXPECT_FALSE(source.TimerRunning());
        return changed;
    }
    // The size read-out lines written with one label kind.
    std::vector<Fixed> Fields(int line, int kind) const
    {
        // Keeps the order of writing, so a test can compare the whole history of one field and not
        // just its last value.
        std::vector<Fixed> out;
        for (const auto& f : view.m_sizeFields)
            if (f.line == line && f.kind == kind)
                out.push_back(f.value);
        return out;
    }

    // Must stay declared before the source, which is built from a reference to it; members are
    // constructed in this order.
    ManualTrackClock clock{5000};
    ScriptedTrackSource source{clock};
    ScriptedShapeView view;
};

constexpr UINT kLeft = MK_LBUTTON;

::testing::AssertionResult Near(const LongPoint& a, const LongPoint& b, Fixed tolerance = 4)
{
    // Each axis is compared on its own. The tolerance is in raw fixed-point units, 65536 to one
    // drawing unit, so the default of 4 forgives only the rounding of a projection.
    if (std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ") is not near (" << b.x << ", " << b.y
                                         << ")";
}

TEST_F(HandleDrag, AngleLockKeepsTheLinesDirectionAndEachMoveShowsItsSize)
{
    // The last argument sets the angle lock, which the drag must leave in place.
    CVQLineShape line(P(0, 0), P(100, 0), 1);
    line.UpdateExtents();
    source.Add(TrackEvent::Move(150, 30, kLeft), 10)
        .Add(TrackEvent::Move(120, -40 + 0, kLeft), 10)
        .Add(TrackEvent::Release(kLeft, 120, -40));
    // Wide enough to hold both pointer positions, including the one at y -40, so that clamping
    // plays no part in the result.
    view.m_drawing = {F(-500), F(-500), F(500), F(500)};

    EXPECT_TRUE(Drag(line, 1, {100, 0}));
    EXPECT_EQ(line.GetShapePoint(0), P(0, 0));
    // The line is horizontal, so the lock drops the pointer's y: (120, -40) becomes (120, 0).
    EXPECT_EQ(line.GetShapePoint(1), P(120, 0));
    EXPECT_EQ(line.m_angleLock, 1);
    // One read-out when the drag starts and one per move: the length, then
    // the direction from the fixed end.
    EXPECT_EQ(Fields(0, 1), (std::vector<Fixed>{F(100), F(150), F(120)}));
    EXPECT_EQ(Fields(1, -1), (std::vector<Fixed>{0, 0, 0}));
    EXPECT_EQ(view.m_captures, 1);
    // Tracking is switched on once and off once; a repeated switch would show up as an extra
    // entry.
    EXPECT_EQ(view.m_trackingFlagChanges, (std::vector<bool>{true, false}));
    EXPECT_EQ(line.GetExtents(), (LongRect{0, 0, F(120), 0}));
}

// Looks at the view's image when the release arrives: the wireframe of the
// moved copy must be there, inverted over the white image.
class PeekingSource : public ForwardingTrackSource {
public:
    PeekingSource(TrackSource& inner, ScriptedShapeView& view) : ForwardingTrackSource(inner), m_view(view) {}
    TrackEvent Next() override
    {
        // The event is fetched first but handed on last: the drag can't act on the release until
        // this returns, so the wireframe is still in the image while row 50 is counted. The mask
        // ignores the alpha byte.
        TrackEvent e = ForwardingTrackSource::Next();
        if (e.type == TrackEventType::MouseUp)
            for (int x = 0; x < m_view.m_feedback.width(); ++x)
                if ((m_view.m_feedback.pixel(x, 50) & 0xFFFFFF) == 0)
                    ++m_blackOnRow50;
        return e;
    }
    int m_blackOnRow50 = 0;

private:
    ScriptedShapeView& m_view;
};

TEST_F(HandleDrag, TheWireframeIsShownInvertedWhileDragging)
{
    CVQLineShape line(P(10, 50), P(100, 50), 0);
    source.Add(TrackEvent::Move(150, 50, kLeft), 10).Add(TrackEvent::Release(kLeft, 150, 50), 10);
    PeekingSource peek(source, view);
    // Replaces the source set by the fixture; the peeking one passes on the events queued there.
    view.m_pSource = &peek;
    EXPECT_TRUE(Drag(line, 1, {100, 50}));
    // A dotted line from x 10 to 150: about half its pixels are set.
    EXPECT_GT(peek.m_blackOnRow50, 40);
    // A solid line would set about 140 pixels, so this bound tells a dotted line from a solid one.
    EXPECT_LT(peek.m_blackOnRow50, 110);
}

TEST_F(HandleDrag, AngleLockOnASlantedLineKeepsOnlyTheMoveAlongIt)
{
    CVQLineShape line(P(0, 0), P(100, 100), 1);
    CLineTrackContext track(1, nullptr, line.m_ends);
    // The lock projects the pointer onto the line's direction. Along (1, 1) that is half the sum
    // of the coordinates: (200 + 100) / 2 = 150 on both axes.
    line.TrackMove(F(200), F(100), track);
    EXPECT_TRUE(Near(track.m_ends[1], P(150, 150)));
    // Across the line nothing moves.
    line.TrackMove(F(100), F(200), track);
    EXPECT_TRUE(Near(track.m_ends[1], P(150, 150)));

    // The context was made while the lock was on, yet the next move is free: the lock is read from
    // the shape at each move.
    line.m_angleLock = 0;
    line.TrackMove(F(30), F(70), track);
    EXPECT_EQ(track.m_ends[1], P(30, 70));
}

TEST_F(HandleDrag, EndsWithoutChangeOnEscapeRightButtonLostMouseOrNoMovement)
{
    struct Case {
        const char* name;
        TrackEvent end;
        bool moveFirst;
    };
    // The first three cases move before they end, so only the way they end can keep the shape
    // unchanged; the last has the proper end but no movement.
    const Case cases[] = {
        {"escape", TrackEvent::Key(VK_ESCAPE, true, false, kLeft), true},
        {"right button", TrackEvent::Press(MK_RBUTTON, 60, 60, kLeft | MK_RBUTTON), true},
        {"mouse lost", TrackEvent::Lost(), true},
        {"release without moving", TrackEvent::Release(kLeft, 10, 10), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KeyState().Reset();
        ScriptedTrackSource script(clock);
        view.m_pSource = &script;
        // The view is shared by the cases, so each starts from a white image and can't inherit
        // marks from the one before.
        view.m_feedback.fill(Qt::white);
        CVQLineShape line(P(10, 10), P(50, 10), 0);
        if (c.moveFirst)
            script.Add(TrackEvent::Move(70, 40, kLeft), 10);
        script.Add(c.end, 10);
        // Had the drag overlooked the cancelling event, this release after a movement would change
        // the line and fail the case. Once the mouse is lost no release follows.
        if (c.end.type != TrackEventType::CaptureLost)
            script.Add(TrackEvent::Release(kLeft, 70, 40), 10);
        // Called directly because the Drag helper checks the timer of the fixture's source, which
        // this loop doesn't use.
        EXPECT_FALSE(line.TrackHandleDrag(0, {10, 10}, view));
        EXPECT_EQ(line.GetShapePoint(0), P(10, 10));
        EXPECT_TRUE(view.FeedbackErased());
    }
}

TEST_F(HandleDrag, AShapeWithoutATrackingRecordNeverTakesTheMouse)
{
    CVQShape shape;
    source.Add(TrackEvent::Move(5, 5, kLeft)).Add(TrackEvent::Release(kLeft, 5, 5));
    EXPECT_FALSE(shape.TrackHandleDrag(0, {0, 0}, view));
    EXPECT_EQ(view.m_captures, 0);
    // The queued events are still there: the drag gave up before it asked for the first one.
    EXPECT_EQ(source.Handed(), 0);
}

TEST_F(HandleDrag, SnapsUnlessCtrlIsHeldAndClampsToTheDrawing)
{
    view.m_grid = F(10);
    view.m_drawing = {0, 0, F(200), F(150)};
    struct Case {
        POINT to;
        UINT keys;
        LongPoint expected;
    };
    // With a grid of 10, (133, 47) snaps to (130, 50), and Ctrl leaves it alone. Ctrl turns off
    // snapping only: (300, -20) is still clamped to (200, 0).
    const Case cases[] = {
        {{133, 47}, 0, P(130, 50)},
        {{133, 47}, MK_CONTROL, P(133, 47)},
        {{300, -20}, MK_CONTROL, P(200, 0)},
        {{-40, 170}, 0, P(0, 150)},
    };
    for (const Case& c : cases) {
        KeyState().Reset();
        ScriptedTrackSource script(clock);
        view.m_pSource = &script;
        CVQLineShape line(P(20, 20), P(60, 20), 0);
        // The release repeats the position and the Ctrl bit of the move, so both events lead to
        // the same point.
        script.Add(TrackEvent::Move(c.to.x, c.to.y, kLeft | c.keys), 10)
            .Add(TrackEvent::Release(kLeft, c.to.x, c.to.y, c.keys), 10);
        EXPECT_TRUE(line.TrackHandleDrag(1, {60, 20}, view));
        EXPECT_EQ(line.GetShapePoint(1), c.expected) << c.to.x << ", " << c.to.y << " keys " << c.keys;
    }
}

TEST_F(HandleDrag, ScrollsWhileThePointerRestsOutsideTheView)
{
    CVQLineShape line(P(20, 100), P(100, 100), 0);
    // The pointer leaves the 200-pixel viewport on the right and stays there.
    source.Add(TrackEvent::Move(250, 100, kLeft), 10).Wait(200).Add(TrackEvent::Release(kLeft, 250, 100), 0);

    EXPECT_TRUE(Drag(line, 1, {100, 100}));
    // Fits the bound on x below: four scrolls put the handle at 250 plus four steps, just beyond
    // 250 plus three.
    EXPECT_GE(view.m_scrolls, 4);
    // Every tick scrolled the view, and the handle followed the pointer's
    // place in the drawing without any further movement.
    EXPECT_GT(line.GetShapePoint(1).x, F(250 + 3 * view.m_scrollStep));
    EXPECT_EQ(line.GetShapePoint(1).y, F(100));
}

TEST_F(HandleDrag, ScrolledViewMapsThePointerThroughTheScrollOrigin)
{
    view.m_scroll = {300, 40};
    CVQLineShape line(P(320, 80), P(400, 80), 0);
    // Pressed at device (400, 80): client (100, 40).
    source.Add(TrackEvent::Move(110, 60, kLeft), 10).Add(TrackEvent::Release(kLeft, 110, 60), 10);
    EXPECT_TRUE(Drag(line, 1, {400, 80}));
    // Client (110, 60) plus the scroll origin (300, 40) gives (410, 100).
    EXPECT_EQ(line.GetShapePoint(1), P(410, 100));
}

TEST_F(HandleDrag, SnapKeysShowTheirCursors)
{
    CVQLineShape line(P(0, 0), P(50, 0), 0);
    source.Add(TrackEvent::Key('E', true, false, kLeft))
        .Add(TrackEvent::Move(60, 5, kLeft), 10)
        .Add(TrackEvent::Key('E', false, false, kLeft))
        .Add(TrackEvent::Move(70, 5, kLeft), 10)
        .Add(TrackEvent::Release(kLeft, 70, 5));
    EXPECT_TRUE(Drag(line, 1, {50, 0}));
    // Ends the test here if too few cursors were recorded, since front and back of an empty vector
    // are undefined. The first cursor belongs to the held key, the last to the time after it was
    // let go.
    ASSERT_GE(view.m_cursors.size(), 2u);
    EXPECT_EQ(view.m_cursors.front(), 211u);
    EXPECT_EQ(view.m_cursors.back(), 176u);
}

// ---- polygons

std::unique_ptr<CVQPolygonShape> Square(bool closed = true)
{
    // Handles 0 to 3 are the vertices in this order and 4 to 7 the edges, where edge i runs from
    // vertex i to the next; edge 3 exists only in a closed polygon.
    auto poly = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, 4, closed);
    const LongPoint corners[] = {P(0, 0), P(100, 0), P(100, 100), P(0, 100)};
    for (int i = 0; i < 4; ++i)
        poly->SetShapePoint(i, corners[i]);
    poly->UpdateExtents();
    return poly;
}

TEST_F(HandleDrag, ShiftKeepsAVertexOnOneAxis)
{
    struct Case {
        LongPoint to;
        bool shift;
        LongPoint expected;
    };
    // The larger offset from the vertex's starting place (100, 100) wins: (103, 110) is 3 across
    // and 10 down, so x goes back to 100.
    const Case cases[] = {
        {P(110, 97), true, P(110, 100)},   // more across than down: horizontal
        {P(103, 110), true, P(100, 110)},  // more down: vertical
        {P(105, 105), true, P(105, 100)},  // a tie goes horizontal
        {P(103, 110), false, P(103, 110)},
    };
    for (const Case& c : cases) {
        auto poly = Square();
        auto track = poly->CreateTrackContext(2, nullptr, view.GetMapper());
        track->m_shift = c.shift ? 1 : 0;
        poly->TrackMove(c.to.x, c.to.y, *track);
        EXPECT_EQ(static_cast<CPolyTrackContext&>(*track).m_points[2], c.expected);
        // The object itself waits for the release.
        EXPECT_EQ(poly->GetShapePoint(2), P(100, 100));
    }
}

TEST_F(HandleDrag, ScriptedShiftDragOfAVertex)
{
    auto poly = Square();
    // Here Shift comes from the event's key bits instead of being set in the context. The offset
    // (30, 10) is wider than high, so y stays 100.
    source.Add(TrackEvent::Move(130, 110, kLeft | MK_SHIFT), 10).Add(TrackEvent::Release(kLeft, 130, 110, MK_SHIFT));
    EXPECT_TRUE(Drag(*poly, 2, {100, 100}));
    EXPECT_EQ(poly->GetShapePoint(2), P(130, 100));
    EXPECT_EQ(poly->GetExtents(), (LongRect{0, 0, F(130), F(100)}));
}

TEST_F(HandleDrag, EdgeHandleMovesTheEdgeParallel)
{
    struct Case {
        LongPoint to;
        bool shift;
        LongPoint a, b;
    };
    // Offsets count from the middle of edge 0, (50, 0). The pointer at (60, -20) gives (10, -20),
    // which Shift cuts to (0, -20); (80, -5) gives (30, -5), cut to (30, 0).
    const Case cases[] = {
        {P(60, -20), true, P(0, -20), P(100, -20)},
        {P(60, -20), false, P(10, -20), P(110, -20)},
        {P(80, -5), true, P(30, 0), P(130, 0)},
    };
    for (const Case& c : cases) {
        auto poly = Square();
        auto track = poly->CreateTrackContext(4, nullptr, view.GetMapper());  // edge 0
        track->m_shift = c.shift ? 1 : 0;
        poly->TrackMove(c.to.x, c.to.y, *track);
        const auto& p = static_cast<CPolyTrackContext&>(*track).m_points;
        EXPECT_EQ(p[0], c.a);
        EXPECT_EQ(p[1], c.b);
        EXPECT_EQ(p[2], P(100, 100));
    }
}

TEST_F(HandleDrag, PolygonReadOutNamesTheEdgesBesideTheHandle)
{
    struct Case {
        const char* name;
        bool closed;
        int handle;
        // {line, kind, value}; value -1 for "not shown"
        std::vector<ScriptedShapeView::SizeField> fields;
    };
    const Fixed a0 = 0, a90 = F(90), a180 = F(180), a270 = F(270);
    // Each angle looks from the far, fixed end of a neighbouring edge towards the handle,
    // anticlockwise with up as 90. For closed vertex 0, the edge from (0, 100) reads 90 and the
    // one from (100, 0) reads 180. An edge handle reports its neighbours, not itself. All sides
    // are 100 long, so only the angles tell edges apart.
    const std::vector<Case> cases = {
        {"open, vertex 0", false, 0, {{0, 5, F(100)}, {2, -1, a180}}},
        {"closed, vertex 0", true, 0, {{0, 5, F(100)}, {2, -1, a90}, {1, 6, F(100)}, {3, -2, a180}}},
        {"open, last vertex", false, 3, {{0, 5, F(100)}, {2, -1, a180}}},
        {"open, edge 0", false, 4, {{0, 5, F(100)}, {2, -1, a90}}},
        {"closed, closing edge", true, 7, {{0, 5, F(100)}, {2, -1, a180}, {1, 6, F(100)}, {3, -2, a180}}},
        {"closed, edge 1", true, 5, {{0, 5, F(100)}, {2, -1, a0}, {1, 6, F(100)}, {3, -2, a0}}},
    };
    (void)a270;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto poly = Square(c.closed);
        // The whole list is compared, so fields from the previous case must go first.
        view.m_sizeFields.clear();
        auto track = poly->CreateTrackContext(c.handle, nullptr, view.GetMapper());
        track->m_pView = &view;
        poly->TrackShowSize(*track);
        EXPECT_EQ(view.m_sizeFields, c.fields);
    }
}

TEST_F(HandleDrag, LinkedVerticesOfTheSamePolygonFollowOnRelease)
{
    auto poly = Square();
    view.m_links.AddTail(new CLinkVertex(7, poly.get(), 0));
    view.m_links.AddTail(new CLinkVertex(7, poly.get(), 2));
    view.m_sizeReadoutVisible = true;   // the edge letters are drawn and erased too
    source.Add(TrackEvent::Move(-10, -20, kLeft), 10).Add(TrackEvent::Release(kLeft, -10, -20));
    // Set before the drag begins, so client (-10, -20) means (-60, -70) in the drawing.
    view.m_scroll = {-50, -50};
    EXPECT_TRUE(Drag(*poly, 0, {0, 0}));
    EXPECT_EQ(poly->GetShapePoint(0), P(-60, -70));
    // Vertex 2 carries the same link number as vertex 0 and lands on the same point; vertex 1 has
    // no link and stays.
    EXPECT_EQ(poly->GetShapePoint(2), P(-60, -70));
    EXPECT_EQ(poly->GetShapePoint(1), P(100, 0));
}

// ---- Bézier curves

std::unique_ptr<CVQBezierShape> TwoSegments()
{
    auto curve = std::make_unique<CVQBezierShape>(7);
    // Points 0, 3 and 6 are anchors, the rest controls. Controls 2 and 4 start as mirror images
    // about (50, 0), so a mirrored result can be told from the old one only after a move.
    const LongPoint p[] = {P(0, 0), P(10, -20), P(40, -20), P(50, 0), P(60, 20), P(90, 20), P(100, 0)};
    for (int i = 0; i < 7; ++i)
        curve->SetShapePoint(i, p[i]);
    curve->UpdateExtents();
    return curve;
}

TEST_F(HandleDrag, BezierAnchorCarriesItsControls)
{
    auto curve = TwoSegments();
    auto track = curve->CreateTrackContext(3, nullptr, view.GetMapper());
    // The anchor moves by (5, 10) and takes controls 2 and 4 along by the same amount; control 1
    // belongs to the first anchor and stays.
    curve->TrackMove(F(55), F(10), *track);
    const auto& p = static_cast<CPolyTrackContext&>(*track).m_points;
    EXPECT_EQ(p[2], P(45, -10));
    EXPECT_EQ(p[3], P(55, 10));
    EXPECT_EQ(p[4], P(65, 30));
    EXPECT_EQ(p[1], P(10, -20));
}

TEST_F(HandleDrag, ShiftMirrorsTheOppositeControlAndReleasingShiftPutsItBack)
{
    auto curve = TwoSegments();
    // The view is scrolled so that the drawing's origin is at client (100, 100).
    view.m_scroll = {-100, -100};
    source.Add(TrackEvent::Move(130, 60, kLeft | MK_SHIFT), 10)   // control 2 with Shift
        .Add(TrackEvent::Move(131, 60, kLeft), 10)                // Shift let go
        .Add(TrackEvent::Move(132, 60, kLeft | MK_SHIFT), 10)
        .Add(TrackEvent::Release(kLeft, 132, 60, MK_SHIFT));
    EXPECT_TRUE(Drag(*curve, 2, {40, -20}));
    EXPECT_EQ(curve->GetShapePoint(2), P(32, -40));
    EXPECT_EQ(curve->GetShapePoint(4), P(68, 40));   // 2 x (50, 0) - (32, -40)

    // The scripted drag shows only its final state, so the step with Shift let go is checked here
    // on the context itself.
    auto again = TwoSegments();
    auto track = again->CreateTrackContext(2, nullptr, view.GetMapper());
    track->m_shift = 1;
    again->TrackMove(F(30), F(-40), *track);
    auto& p = static_cast<CPolyTrackContext&>(*track).m_points;
    EXPECT_EQ(p[4], P(70, 40));
    track->m_shift = 0;
    again->TrackMove(F(31), F(-40), *track);
    // Back to its place before the drag, not left where the last mirroring put it.
    EXPECT_EQ(p[4], P(60, 20));
    // The first anchor's outgoing control has no opposite.
    auto first = again->CreateTrackContext(1, nullptr, view.GetMapper());
    // The earlier context was never completed, so this one starts from the curve's original
    // points: control 2 is at (40, -20) again, and only point 1 may differ.
    first->m_shift = 1;
    again->TrackMove(F(0), F(30), *first);
    EXPECT_EQ(static_cast<CPolyTrackContext&>(*first).m_points, (std::vector<LongPoint>{P(0, 0), P(0, 30), P(40, -20),
                                                                                         P(50, 0), P(60, 20), P(90, 20),
                                                                                         P(100, 0)}));
}

} // namespace
