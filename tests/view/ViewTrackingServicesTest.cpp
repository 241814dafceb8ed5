// What tracking loops ask of the view: auto-scrolling paced at 50 ms,
// points clamped to the pages and snapped (object-snap keys, object points,
// the grid), the size read-out's lines, and feedback drawn into the back
// buffer while rendering waits.

#include "ViewTestSupport.h"

#include "model/VQLineShape.h"
#include "platform/DC.h"
#include "platform/Pen.h"
#include "platform/TrackSource.h"

#include <QCoreApplication>

namespace {

class ViewTracking : public ViewFixture {
protected:
    void TearDown() override
    {
        for (UINT key : {UINT('C'), UINT('E'), UINT('M'), VK_CONTROL})
            KeyState().SetDown(key, false);
    }
    void SnapWith(UINT key, LongPoint& p)
    {
        KeyState().SetDown(key, true);
        m_view->Services().SnapPoint(p, true);
        KeyState().SetDown(key, false);
    }
};

TEST_F(ViewTracking, AutoScrollStepsTowardThePointerAtMostEveryFiftyMilliseconds)
{
    MakeInchDrawing(m_doc, 4, 4);
    Show();
    ManualTrackClock clock(1000);
    m_view->SetClock(clock);
    m_view->OnScrollBy(SIZE{200, 200}, true);
    const POINT view = m_view->Services().GetViewportSize();

    // Inside the viewport nothing scrolls.
    EXPECT_FALSE(m_view->Services().AutoScroll(300, 300, true));
    clock.Advance(50);
    // Left of the viewport (the ruler band counts as outside): one line step.
    EXPECT_TRUE(m_view->Services().AutoScroll(10, 300, true));
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), 164);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), 200);
    // Too soon: refused, and the next redrawing call is refused as well.
    clock.Advance(49);
    EXPECT_FALSE(m_view->Services().AutoScroll(10, 300, true));
    clock.Advance(10);
    EXPECT_FALSE(m_view->Services().AutoScroll(10, 300, true));
    EXPECT_TRUE(m_view->Services().AutoScroll(10, 300, true));
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), 128);
    // Below and right at once.
    clock.Advance(50);
    EXPECT_TRUE(m_view->Services().AutoScroll(18 + view.x + 5, 18 + view.y + 5, true));
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), 164);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), 236);
    // With redraw the window is rendered at once.
    EXPECT_FALSE(m_view->HasInvalidArea());
}

TEST_F(ViewTracking, PointsAreClampedToThePages)
{
    MakeInchDrawing(m_doc, 2, 1);
    Show();
    struct Case {
        double x, y;
        double cx, cy;
        bool moved;
    };
    const Case cases[] = {
        {10, 10, 10, 10, false}, {-5, 10, 0, 10, true},      {1300, 10, 1224, 10, true},
        {10, 800, 10, 792, true}, {1224, 792, 1224, 792, false},
    };
    for (const Case& c : cases) {
        LongPoint p{Pt(c.x), Pt(c.y)};
        EXPECT_EQ(m_view->Services().ClampToDrawing(p), c.moved) << c.x << "," << c.y;
        EXPECT_EQ(p, (LongPoint{Pt(c.cx), Pt(c.cy)}));
    }
}

TEST_F(ViewTracking, HeldKeysSnapToCentresEndsAndMiddles)
{
    MakeInchDrawing(m_doc);
    m_doc.SetSnapToObject(0);
    auto* line = new CVQLineShape(LongPoint{Pt(100), Pt(100)}, LongPoint{Pt(300), Pt(100)}, 0);
    line->UpdateExtents();
    m_doc.AddShape(line);
    m_doc.AddShape(new SolidRect(400, 400, 500, 460, RGB(0, 0, 255)));
    Show();

    LongPoint p{Pt(430), Pt(420)};
    SnapWith('C', p);
    EXPECT_EQ(p, (LongPoint{Pt(450), Pt(430)}));
    // E: the nearer end of the edge under the point.
    p = LongPoint{Pt(120), Pt(100)};
    SnapWith('E', p);
    EXPECT_EQ(p, (LongPoint{Pt(100), Pt(100)}));
    p = LongPoint{Pt(250), Pt(100)};
    SnapWith('E', p);
    EXPECT_EQ(p, (LongPoint{Pt(300), Pt(100)}));
    // M: its middle.
    p = LongPoint{Pt(120), Pt(100)};
    SnapWith('M', p);
    EXPECT_EQ(p, (LongPoint{Pt(200), Pt(100)}));
    // Without keySnap the keys are not read; without a grid nothing moves.
    m_doc.GetActiveLayer()->m_gridIndex = 0;
    m_view->SetGridForLayer(0);
    KeyState().SetDown('C', true);
    p = LongPoint{Pt(430), Pt(420)};
    m_view->Services().SnapPoint(p, false);
    EXPECT_EQ(p, (LongPoint{Pt(430), Pt(420)}));
}

TEST_F(ViewTracking, ObjectPointsThenTheGridAreSnappedTo)
{
    MakeInchDrawing(m_doc);
    m_doc.SetSnapToObject(1);
    m_doc.GetActiveLayer()->m_gridIndex = 5;   // a quarter inch
    m_doc.AddShape(new SolidRect(101, 101, 150, 150, RGB(0, 0, 255)));
    Show();
    LongPoint p{Pt(103), Pt(99)};
    m_view->Services().SnapPoint(p, true);
    EXPECT_EQ(p, (LongPoint{Pt(101), Pt(101)}));
    p = LongPoint{Pt(130), Pt(40)};
    m_view->Services().SnapPoint(p, true);
    EXPECT_EQ(p, (LongPoint{Pt(126), Pt(36)}));
    // Object snapping off: the grid alone.
    m_doc.SetSnapToObject(0);
    p = LongPoint{Pt(103), Pt(99)};
    m_view->Services().SnapPoint(p, true);
    EXPECT_EQ(p, (LongPoint{Pt(108), Pt(108)}));
}

TEST_F(ViewTracking, SizeLinesCarryTheLabelAndTheValueInTheDrawingsUnits)
{
    MakeInchDrawing(m_doc);
    Show();
    m_view->Services().SetSizeField(0, 1, Pt(72));
    m_view->Services().SetSizeField(1, 4, Pt(36));
    m_view->Services().SetSizeField(2, -1, Fixed(90 << 16));
    EXPECT_TRUE(m_view->GetSizeLine(0).startsWith(QStringLiteral("X = 1")));
    EXPECT_TRUE(m_view->GetSizeLine(1).startsWith(QStringLiteral("R = 0.5")));
    EXPECT_TRUE(m_view->GetSizeLine(2).startsWith(QString::fromUtf8("A° = 90")));
    m_view->Services().ClearSizeFields();
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(m_view->GetSizeLine(i).isEmpty());
}

TEST_F(ViewTracking, FeedbackDrawnTwiceIsGoneAndRenderingWaitsForTheLoop)
{
    MakeInchDrawing(m_doc);
    Show();
    const QImage before = Picture().copy();
    {
        std::unique_ptr<TrackSource> source = m_view->Services().CaptureMouse();
        EXPECT_TRUE(m_view->IsRenderingHeld());
        std::unique_ptr<CDC> dc = m_view->Services().GetFeedbackDC();
        dc->SetROP2(R2_NOT);
        dc->MoveTo(100, 100);
        dc->LineTo(400, 300);
        m_view->Services().FlushFeedback();
        EXPECT_NE(m_view->BackBuffer(), before);
        // A change meanwhile waits: the picture is only shown.
        m_view->Invalidate();
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_view->HasInvalidArea());
        dc->MoveTo(100, 100);
        dc->LineTo(400, 300);
        EXPECT_EQ(m_view->BackBuffer(), before);
    }
    EXPECT_FALSE(m_view->IsRenderingHeld());
}

TEST_F(ViewTracking, CursorFeedbackShowsThePositionAndCountsItsParts)
{
    MakeInchDrawing(m_doc);
    m_doc.SetTitle("Plan");
    Show();
    const POINT inside = ClientOf(100, 100);
    m_view->Services().UpdateCursorFeedback(inside, false);
    EXPECT_EQ(m_view->GetCursorReadout().guideShowCount, 1);
    EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, 1);
    EXPECT_EQ(m_view->GetTitleFieldText(), QStringLiteral("Plan"));
    // Leaving the drawing area ends it, once.
    m_view->Services().UpdateCursorFeedback(POINT{2, 2}, false);
    m_view->Services().EndCursorFeedback(true);
    EXPECT_EQ(m_view->GetCursorReadout().guideShowCount, 0);
    EXPECT_EQ(m_view->GetCursorReadout().hintShowCount, 0);
}

}  // namespace
