// Where the drawing lies in the view: the margin, the centring of a narrow
// drawing, the scroll bars' range and the scroll requests, the wheel, and
// the zoom commands with the zoom field.

#include "ViewTestSupport.h"

#include "ids/CommandIds.h"
#include "platform/CmdUI.h"
#include "view/RulerMetrics.h"

namespace {

// Commands and their enabled state are tested through OnCmdMsg, so each helper also checks that
// the view handled the id. Most tests set up the document first and call Show afterwards; a layout
// change made after Show is passed on with an UpdateAllViews hint before positions are read.
class ViewScroll : public ViewFixture {
protected:
    // Starts from a new CCmdUI for each query, so no enabled state carries over from an earlier
    // one. The handler fills it in, and the caller reads m_bEnabled from the returned copy.
    CCmdUI Update(UINT id)
    {
        CCmdUI ui(id);
        EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Update, &ui));
        return ui;
    }
    // A true result only shows that the command was handled; the caller has to check its effect on
    // the zoom or the scroll origin.
    void Command(UINT id) { EXPECT_TRUE(m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr)); }
};

TEST_F(ViewScroll, AWideDrawingStartsFiftyPixelsIntoTheViewport)
{
    MakeInchDrawing(m_doc, 3, 3);
    Show();
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), 0);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), 0);
    // With the rulers shown, the viewport begins 18 pixels into the client area, and the margin
    // adds 50: 18 + 50 = 68. Scroll position 0 therefore shows the margin, not the drawing's own
    // corner.
    const POINT corner = ClientOf(0, 0);
    EXPECT_EQ(corner.x, 68);
    EXPECT_EQ(corner.y, 68);
    m_doc.SetRulersShown(0);
    // The view is already laid out, so it needs the layout hint to give up the rulers' 18 pixels;
    // only the margin of 50 is left.
    m_doc.UpdateAllViews(nullptr, kHintLayout);
    EXPECT_EQ(ClientOf(0, 0).x, 50);
    EXPECT_EQ(ClientOf(0, 0).y, 50);
}

TEST_F(ViewScroll, ANarrowDrawingIsCentredOnTheWholeClientWidth)
{
    MakeInchDrawing(m_doc);
    for (int width : {700, 800, 1000}) {
        SCOPED_TRACE(width);
        Show(width, 600);
        // At 1x a page is 612 pixels wide. A width of 700 leaves 88 pixels, half of them on the
        // left: 18 + 44 = 62. The width used is the one given to Show, with the rulers' strip not
        // taken off.
        EXPECT_EQ(ClientOf(0, 0).x, 18 + (width - 612) / 2);
        // Scrolling to the left edge leaves it where it is.
        m_view->ScrollTo(0, 0);
        EXPECT_EQ(ClientOf(0, 0).x, 18 + (width - 612) / 2);
    }
}

TEST_F(ViewScroll, ABarIsNeededOnceTheDrawingAndItsMarginsOverflow)
{
    // The viewport's width less 100 pixels is the widest drawing that needs
    // no bar.
    for (int extra : {-1, 0, 1, 2}) {
        SCOPED_TRACE(extra);
        MakeInchDrawing(m_doc);
        Show(900, 1400);
        // Read before the page is resized, because the new page width is derived from it.
        const POINT view = m_view->Services().GetViewportSize();
        m_doc.SetPageSize(view.x - 100 + extra, m_doc.PageHeight());
        m_doc.UpdateAllViews(nullptr, kHintPageGrid);
        // Index 0 is horizontal and index 1 vertical, in both arrays.
        bool needed[2];
        int overflow[2];
        POINT origin;
        m_view->Viewport().ComputeScrollState(view.x, view.y, needed, overflow, origin);
        // The overflow leaves out the two 50 pixel margins, so it can be negative while a bar is
        // needed: extra 1 gives -99 and a bar, extra 0 gives -100 and none.
        EXPECT_EQ(overflow[0], m_doc.PageWidth() - view.x);
        EXPECT_EQ(needed[0], extra > 0);
        EXPECT_EQ(m_view->Viewport().HorizontalBarEnabled(), extra > 0);
        if (extra <= 0) {
            EXPECT_EQ(origin.x, -100);
        }
        // Vertically the drawing is far shorter than the window.
        EXPECT_FALSE(needed[1]);
        EXPECT_FALSE(m_view->Viewport().VerticalBarEnabled());
    }
}

TEST_F(ViewScroll, PositionsRunFromTheMarginToTheFarMargin)
{
    MakeInchDrawing(m_doc, 3, 3);
    Show();
    const POINT view = m_view->Services().GetViewportSize();
    const SIZE extent = m_view->Viewport().Extent();
    // The range covers the drawing plus 50 pixels on either side, less what the viewport shows at
    // once.
    EXPECT_EQ(m_view->Viewport().HorizontalLimit(), extent.cx + 100 - view.x);
    EXPECT_EQ(m_view->Viewport().VerticalLimit(), extent.cy + 100 - view.y);
    // The low byte of the code is the horizontal request and the next byte the vertical one. 0xFF
    // in either place means no request for that bar, so this moves only vertically.
    m_view->OnScroll(0x00FF | (CSolvaneView::SB_BOTTOM << 8), 0, true);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), m_view->Viewport().VerticalLimit());
    // The drawing's far edge then stands 50 pixels before the viewport's.
    EXPECT_EQ(ClientOf(0, 3 * 792).y, 18 + view.y - 50);
}

TEST_F(ViewScroll, ScrollRequestsMoveByLinesPagesAndThumb)
{
    MakeInchDrawing(m_doc, 3, 3);
    Show();
    const int hLimit = m_view->Viewport().HorizontalLimit();
    const int vLimit = m_view->Viewport().VerticalLimit();
    // The position goes with the thumb requests, and is a signed distance for kScrollRelative. h
    // and v are the positions expected afterwards, starting from 100 across and 400 down.
    struct Case {
        UINT code;
        int pos;
        int h;
        int v;
    };
    // A line is 36 pixels (100 to 136) and a page 360 (100 to 460). Page up from 100 would give
    // -260 and stops at 0. SB_THUMBTRACK moves to the given position, while SB_THUMBPOSITION and
    // SB_ENDSCROLL leave the bar where it is.
    const Case cases[] = {
        {0xFF00 | CSolvaneView::SB_LINEDOWN, 0, 136, 400},
        {0xFF00 | CSolvaneView::SB_LINEUP, 0, 64, 400},
        {0xFF00 | CSolvaneView::SB_PAGEDOWN, 0, 460, 400},
        {0xFF00 | CSolvaneView::SB_PAGEUP, 0, 0, 400},
        {0xFF00 | CSolvaneView::SB_THUMBTRACK, 333, 333, 400},
        {0xFF00 | CSolvaneView::SB_TOP, 0, 0, 400},
        {0xFF00 | CSolvaneView::SB_BOTTOM, 0, hLimit, 400},
        {0xFF00 | CSolvaneView::SB_THUMBPOSITION, 333, 100, 400},
        {0xFF00 | CSolvaneView::SB_ENDSCROLL, 0, 100, 400},
        {0x00FF | (CSolvaneView::SB_LINEDOWN << 8), 0, 100, 436},
        {0x00FF | (CSolvaneView::SB_PAGEUP << 8), 0, 100, 40},
        {0x00FF | (CSolvaneView::SB_THUMBTRACK << 8), 7, 100, 7},
        {0x00FF | (CSolvaneView::SB_BOTTOM << 8), 0, 100, vLimit},
        {0x00FF | (CSolvaneView::kScrollRelative << 8), -150, 100, 250},
        // Both bars at once.
        {CSolvaneView::SB_LINEDOWN | (CSolvaneView::SB_PAGEDOWN << 8), 0, 136, 760},
        // Above 0x10FF the vertical request is not one.
        {0x1100 | CSolvaneView::SB_LINEDOWN, 0, 136, 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // OnScrollBy takes a distance, so the difference from the current position brings each
        // case back to 100, 400 whatever the last one did. The asserts below stop the test if that
        // start is not reached.
        m_view->OnScrollBy(SIZE{100 - m_view->Viewport().HorizontalPosition(), 400 - m_view->Viewport().VerticalPosition()}, true);
        ASSERT_EQ(m_view->Viewport().HorizontalPosition(), 100);
        ASSERT_EQ(m_view->Viewport().VerticalPosition(), 400);
        m_view->OnScroll(c.code, c.pos, true);
        EXPECT_EQ(m_view->Viewport().HorizontalPosition(), c.h);
        EXPECT_EQ(m_view->Viewport().VerticalPosition(), c.v);
    }
}

TEST_F(ViewScroll, ScrollByStopsAtTheEndsAndCanOnlyAsk)
{
    MakeInchDrawing(m_doc, 3, 3);
    Show();
    // Both positions are already 0, so nothing can move and the result is false.
    EXPECT_FALSE(m_view->OnScrollBy(SIZE{-10, -10}, true));
    // With false as the last argument the call only tells whether a scroll would move; the
    // position stays 0.
    EXPECT_TRUE(m_view->OnScrollBy(SIZE{10, 0}, false));
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), 0);
    // A distance beyond the range still counts as a move, and each bar stops at its own limit.
    EXPECT_TRUE(m_view->OnScrollBy(SIZE{1000000, 1000000}, true));
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), m_view->Viewport().HorizontalLimit());
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), m_view->Viewport().VerticalLimit());
    // Nothing moves, nothing is repainted.
    m_view->UpdateWindow();
    // The UpdateWindow before this clears the painting still due from the earlier scrolls, so an
    // invalid area found afterwards could only come from this call.
    m_view->ScrollViewBy(0, 0);
    EXPECT_FALSE(m_view->HasInvalidArea());
}

TEST_F(ViewScroll, AWheelNotchScrollsSixtyPixelsVertically)
{
    MakeInchDrawing(m_doc, 3, 3);
    Show();
    m_view->OnScrollBy(SIZE{200, 200}, true);
    // A notch is 120, and a positive delta scrolls towards the top: 200 - 60 = 140. The -240 below
    // is two notches the other way: 140 + 120 = 260.
    m_view->OnMouseWheel(120);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), 140);
    EXPECT_EQ(m_view->Viewport().HorizontalPosition(), 200);
    m_view->OnMouseWheel(-240);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), 260);
    // A disabled bar keeps its position.
    MakeInchDrawing(m_doc);
    // A page 100 units high fits the window together with its margins, which turns the vertical
    // bar off once the hint has reached the view.
    m_doc.SetPageSize(m_doc.PageWidth(), 100);
    m_doc.UpdateAllViews(nullptr, kHintPageGrid);
    ASSERT_FALSE(m_view->Viewport().VerticalBarEnabled());
    const int before = m_view->Viewport().VerticalPosition();
    m_view->OnMouseWheel(-120);
    EXPECT_EQ(m_view->Viewport().VerticalPosition(), before);
}

TEST_F(ViewScroll, ScrollToPutsAZoomedPixelAtTheViewportCorner)
{
    MakeInchDrawing(m_doc, 3, 3);
    Show();
    m_view->ScrollTo(300, 500);
    // The scroll origin is the zoomed pixel at the viewport's corner, counted from the drawing's
    // corner. It is not the bar's position, which is 0 while the margin is still in sight.
    const POINT o = m_view->Services().GetScrollOrigin(true);
    EXPECT_EQ(o.x, 300);
    EXPECT_EQ(o.y, 500);
    EXPECT_EQ(ClientOf(300, 500).x, 18);
    EXPECT_EQ(ClientOf(300, 500).y, 18);
    // A hint with a point scrolls there once the sizes are new.
    POINT to{40, 60};
    // The point travels as the hint's data and is in zoomed pixels, like the arguments of
    // ScrollTo.
    m_doc.UpdateAllViews(nullptr, kHintZoom, &to);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).x, 40);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).y, 60);
}

TEST(ZoomField, ShowsTheMagnification)
{
    SetInterfaceLanguage(UiLanguage::English);
    struct Case {
        int level;
        double factor;
        const char* text;
    };
    // A factor of 0 means the level alone counts: level 5 is 2 to the 5th, "32x", and level -3 is
    // "-8x". Any other factor overrides the level and is shown with one decimal, so level 1 with
    // 3.0 gives "3.0x". Below 1 the reciprocal is shown with a minus sign: 1 / 0.75 = 1.33 gives
    // "-1.3x".
    const Case cases[] = {
        {0, 0, "1x"}, {1, 0, "2x"}, {2, 0, "4x"}, {5, 0, "32x"}, {-1, 0, "-2x"}, {-3, 0, "-8x"},
        {0, 1.5, "1.5x"}, {0, 0.75, "-1.3x"}, {1, 3.0, "3.0x"}, {-2, 0.3, "-3.3x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSolvaneView::CRulerMetrics::ZoomFieldText(c.level, c.factor), QString::fromUtf8(c.text)) << c.level << " " << c.factor;
}

TEST(ZoomField, PopupListsEveryLevelAndChecksTheCurrentOne)
{
    SetInterfaceLanguage(UiLanguage::English);
    // The arguments are the current level, the zoom factor and the maximum level. Levels -3 to 4
    // make eight items, farthest zoom first.
    const auto items = CSolvaneView::CRulerMetrics::ZoomMenuItems(1, 0.0, 4);
    ASSERT_EQ(items.size(), 8u);
    EXPECT_EQ(items.front().text, QString::fromUtf8("÷ 8"));
    EXPECT_EQ(items[3].text, QString::fromUtf8("x 1"));
    EXPECT_EQ(items.back().text, QString::fromUtf8("x 16"));
    for (size_t i = 0; i < items.size(); ++i) {
        const int level = int(i) - 3;
        // The id names the step from the current level.
        EXPECT_EQ(100 - int(items[i].id), level - 1);
        EXPECT_EQ(items[i].checked, level == 1);
    }
    // A factor in force matches no level, so nothing is checked even though the level is still 1.
    for (const auto& item : CSolvaneView::CRulerMetrics::ZoomMenuItems(1, 1.5, 4))
        EXPECT_FALSE(item.checked);
}

TEST_F(ViewScroll, ZoomCommandsAreEnabledWithinTheLevels)
{
    MakeInchDrawing(m_doc);
    Show();
    struct Case {
        int level;
        int maximum;
        bool in4, in2, out2, out4;
    };
    // The commands lead to level + 2, + 1, - 1 and - 2. From 4 with a maximum of 5, 4X in would
    // reach 6 and is disabled, while 2X in reaches 5. From -2, 4X out would reach -4, past the
    // farthest zoom.
    const Case cases[] = {
        {0, 5, true, true, true, true},    {3, 5, true, true, true, true},   {4, 5, false, true, true, true},
        {5, 5, false, false, true, true},  {-1, 5, true, true, true, true},  {-2, 5, true, true, true, false},
        {-3, 5, true, true, false, false}, {0, 1, false, true, true, true},
    };
    // A command is enabled while the level it leads to is one the drawing
    // takes: -3 .. the maximum.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        m_doc.SetZoomLevel(c.level);
        m_doc.SetMaxZoomLevel(c.maximum);
        EXPECT_EQ(Update(kCmdZoomIn4X).m_bEnabled, c.in4);
        EXPECT_EQ(Update(kCmdZoomIn2X).m_bEnabled, c.in2);
        EXPECT_EQ(Update(kCmdZoomOut2X).m_bEnabled, c.out2);
        EXPECT_EQ(Update(kCmdZoomOut4X).m_bEnabled, c.out4);
    }
}

TEST_F(ViewScroll, ZoomingOutKeepsTheCentre)
{
    MakeInchDrawing(m_doc, 8, 8);
    m_doc.SetZoomLevel(1);
    Show();
    m_view->ScrollTo(3000, 2000);
    const POINT view = m_view->Services().GetViewportSize();
    LongPoint centre;
    const POINT o = m_view->Services().GetScrollOrigin(true);
    // DeviceToDocPoint takes pixels counted from the drawing's corner, so the scroll origin is
    // added to half the viewport. It converts at the current zoom, so this has to be done before
    // the command.
    m_doc.DeviceToDocPoint(centre, POINT{o.x + view.x / 2, o.y + view.y / 2});
    Command(kCmdZoomOut2X);
    EXPECT_EQ(m_doc.ZoomLevel(), 0);
    EXPECT_EQ(m_view->GetZoomFieldText(), QStringLiteral("1x"));
    LongPoint after;
    const POINT o2 = m_view->Services().GetScrollOrigin(true);
    m_doc.DeviceToDocPoint(after, POINT{o2.x + view.x / 2, o2.y + view.y / 2});
    // Document coordinates are fixed point with 16 fraction bits, hence the division. Two units of
    // tolerance allow for rounding to whole pixels, one of which is a unit at 1x.
    EXPECT_NEAR(after.x / 65536.0, centre.x / 65536.0, 2.0);
    EXPECT_NEAR(after.y / 65536.0, centre.y / 65536.0, 2.0);
    Command(kCmdZoomOut4X);
    EXPECT_EQ(m_doc.ZoomLevel(), -2);
    EXPECT_EQ(m_view->GetZoomFieldText(), QStringLiteral("-4x"));
}

// Zoom to fit goes out a level at a time only as far as the area needs
// (never in), stops at the farthest zoom, and scrolls the area into the
// window.
TEST_F(ViewScroll, ZoomToFitTakesInTheAreaAtTheNearestLevelThatHoldsIt)
{
    struct Case {
        const char* what;
        int startLevel;
        double left, top, right, bottom;   // points
        bool fits;                         // the farthest zoom holds it
    };
    // In the last case the area is the whole drawing, 4896 x 6336 units, which at level -3 still
    // takes 612 x 792 pixels.
    const Case cases[] = {
        {"a small area stays at its level", 1, 100, 100, 200, 150, true},
        {"a page-wide area", 2, 0, 0, 1500, 900, true},
        {"a tall area", 0, 300, 0, 400, 2000, true},
        {"more than the farthest zoom holds", 0, 0, 0, 8 * 612, 8 * 792, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeInchDrawing(m_doc, 8, 8);
        m_doc.SetZoomLevel(c.startLevel);
        // The document is reused from case to case, and a factor left in force would override the
        // start level.
        m_doc.SetZoomFactor(0.0);
        Show();
        const LongRect area{Fixed(c.left * 65536), Fixed(c.top * 65536), Fixed(c.right * 65536),
                            Fixed(c.bottom * 65536)};
        m_view->ZoomToFit(area);
        const int level = m_doc.ZoomLevel();
        const POINT room = m_view->Services().GetViewportSize();
        RECT pixels;
        // Mapped after ZoomToFit, so the rectangle is in pixels of the level it chose.
        m_view->Services().GetMapper().LPtoDPRect(pixels, area);
        const int width = pixels.right - pixels.left;
        const int height = pixels.bottom - pixels.top;
        EXPECT_LE(level, c.startLevel);
        if (!c.fits) {
            // An area that is too large still ends at the farthest level; the size and position
            // checks below cannot hold for it and are skipped.
            EXPECT_EQ(level, CSolvaneDoc::kMinZoomLevel);
            continue;
        }
        EXPECT_LE(width, room.x);
        EXPECT_LE(height, room.y);
        // One level nearer would not have held it.
        if (level < c.startLevel) {
            // Each level doubles the pixel size, so twice the present size is what one level
            // nearer would take. One side too long is enough to rule that level out.
            EXPECT_TRUE(2 * width > room.x || 2 * height > room.y) << width << " x " << height;
        }
        // Scrolled to it: all of it in the window.
        const POINT origin = m_view->Services().GetScrollOrigin(true);
        EXPECT_GE(pixels.left, origin.x);
        EXPECT_GE(pixels.top, origin.y);
        EXPECT_LE(pixels.right, origin.x + room.x);
        EXPECT_LE(pixels.bottom, origin.y + room.y);
    }
}

TEST_F(ViewScroll, HomeViewGoesBackToActualSizeAtTheTopLeft)
{
    MakeInchDrawing(m_doc, 8, 8);
    // Both a level and a factor are set, so that the command has to reset each of them.
    m_doc.SetZoom(1, 3.0);
    Show();
    m_view->ScrollTo(900, 700);
    Command(kCmdHomeView);
    EXPECT_EQ(m_doc.ZoomLevel(), 0);
    EXPECT_EQ(m_doc.ZoomFactor(), 0.0);
    // Origin 0 puts the drawing's corner right at the viewport's corner, with the 50 pixel margin
    // scrolled out of sight.
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).x, 0);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).y, 0);
}

TEST_F(ViewScroll, RestoringThePreviousZoomTwiceComesBack)
{
    MakeInchDrawing(m_doc, 8, 8);
    Show();
    m_view->ScrollTo(600, 400);
    Command(kCmdZoomOut2X);
    ASSERT_EQ(m_doc.ZoomLevel(), -1);
    m_view->ScrollTo(123, 77);
    // Read back from the view rather than taken as 123, 77, so the last checks compare with the
    // place the view really went to.
    const POINT zoomedOut = m_view->Services().GetScrollOrigin(true);
    // Restoring swaps the current zoom and scroll origin with the remembered ones. The place
    // remembered is the one being left now, including the scroll made after zooming out, which is
    // why a second restore returns to it.
    Command(kCmdRestorePreviousZoom);
    EXPECT_EQ(m_doc.ZoomLevel(), 0);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).x, 600);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).y, 400);
    Command(kCmdRestorePreviousZoom);
    EXPECT_EQ(m_doc.ZoomLevel(), -1);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).x, zoomedOut.x);
    EXPECT_EQ(m_view->Services().GetScrollOrigin(true).y, zoomedOut.y);
}

TEST_F(ViewScroll, ZoomingInBringsTheRectangleAtThePointToTheViewportCorner)
{
    MakeInchDrawing(m_doc, 4, 4);
    // Without rulers the viewport starts at the client area's corner, so the point needs no 18
    // pixel correction in the sums below.
    m_doc.SetRulersShown(0);
    Show();
    const POINT view = m_view->Services().GetViewportSize();
    const POINT at{400, 300};
    const POINT o = m_view->Services().GetScrollOrigin(true);
    // The rectangle half the viewport's size centred on the point.
    LongPoint corner;
    // For a viewport of 800 x 600 the rectangle is 400 x 300, so its corner lies 200 left of and
    // 150 above the point. It is kept in document units because the zoom changes its pixel
    // position; doubled in size, the rectangle fills the viewport.
    m_doc.DeviceToDocPoint(corner, POINT{at.x + o.x - (view.x >> 1) / 2, at.y + o.y - (view.y >> 1) / 2});
    EXPECT_TRUE(m_view->ZoomInAt(at, 2.0, 1));
    EXPECT_EQ(m_doc.ZoomLevel(), 1);
    POINT p;
    m_view->Services().GetMapper().LPtoDPPoint(p, corner);
    const POINT o2 = m_view->Services().GetScrollOrigin(true);
    EXPECT_EQ(p.x - o2.x, 0);
    EXPECT_EQ(p.y - o2.y, 0);
}

TEST_F(ViewScroll, ZoomingAtTheMaximumChangesNothing)
{
    MakeInchDrawing(m_doc, 4, 4);
    m_doc.SetZoomLevel(m_doc.MaxZoomLevel());
    Show();
    m_view->UpdateWindow();
    // Cleared after Show and just before the zoom, so that only ZoomInAt can set the flag again.
    m_doc.SetModifiedFlag(false);
    m_view->ZoomInAt(POINT{300, 300}, 2.0, 1);
    EXPECT_EQ(m_doc.ZoomLevel(), m_doc.MaxZoomLevel());
    EXPECT_FALSE(m_doc.IsModified());
}

}  // namespace
