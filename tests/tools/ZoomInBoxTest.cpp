// The box that follows the pointer for Zoom In 2X and 4X.

#include "ToolTestSupport.h"

#include "tools/ViewingSketchers.h"

namespace {

class ZoomInBox : public ToolFixture {
protected:
    void SetUp() override
    {
        m_pagesAcross = 1;
        m_pagesDown = 1;
        ToolFixture::SetUp();
    }
    // The drawing area in the box's own pixels (the scroll origin added).
    RECT Area() const
    {
        RECT area = m_view->Services().GetDrawingAreaRect();
        const POINT o = m_view->Services().GetScrollOrigin(true);
        OffsetRect(area, o.x, o.y);
        return area;
    }
    // Tracks the box from the drawing point to a click there.
    void TrackTo(CZoomInSketcher& box, double x, double y)
    {
        const POINT c = ClientOf(x, y);
        m_script.SetCursorPos(c);
        MoveTo(x, y);
        PressAt(x, y);
        ReleaseAt(x, y);
        const POINT o = m_view->Services().GetScrollOrigin(true);
        const POINT pressed{c.x + o.x, c.y + o.y};
        const RECT clip = m_view->Services().GetDrawingAreaRect();
        EXPECT_TRUE(box.Track(m_view.get(), &pressed, &clip, 3));
    }
};

// In a window large beside the drawing the box would reach past the drawing
// area, where the clipping takes its sides away; it is cut to the area and
// keeps its top-left corner, which the zoom takes.
TEST_F(ZoomInBox, ABoxLargerThanTheDrawingAreaIsCutToIt)
{
    struct Case {
        const char* name;
        int width, height;  // the window
        bool cut;           // the box is larger than the area
    };
    const Case cases[] = {
        {"window smaller than the page", 800, 600, false},
        {"window eight times the page", 6000, 7000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_view->resize(c.width, c.height);
        m_view->UpdateWindow();
        const RECT area = Area();
        const POINT viewport = m_view->Services().GetViewportSize();
        for (int steps : {1, 2}) {
            SCOPED_TRACE(steps);
            const POINT half{viewport.x >> (steps + 1), viewport.y >> (steps + 1)};
            CZoomInSketcher box(steps);
            TrackTo(box, 200, 160);
            EXPECT_GE(box.m_box.left, area.left);
            EXPECT_GE(box.m_box.top, area.top);
            EXPECT_LE(box.m_box.right, area.right);
            EXPECT_LE(box.m_box.bottom, area.bottom);
            if (c.cut) {
                EXPECT_GT(2 * half.x, area.right - area.left);
                EXPECT_EQ(box.m_box.left, area.left);
                EXPECT_EQ(box.m_box.top, area.top);
                EXPECT_EQ(box.m_box.right, area.right);
                EXPECT_EQ(box.m_box.bottom, area.bottom);
            } else {
                EXPECT_EQ(box.m_box.right - box.m_box.left, 2 * half.x);
                EXPECT_EQ(box.m_box.bottom - box.m_box.top, 2 * half.y);
            }
        }
    }
}

}  // namespace
