// The Hide Line Styles and Zoom Line Weights preferences as the user sees
// them: the saved values apply from the start, and the two commands change
// what the open drawings show.

#include "AppTestSupport.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "document/SolvaneDoc.h"
#include "kernel/Paint.h"
#include "model/VQLineShape.h"
#include "view/SolvaneView.h"

namespace {

constexpr QRgb kLineRed = 0xFF0000;

LongPoint Pt(double x, double y)
{
    return LongPoint{Fixed(x * 65536), Fixed(y * 65536)};
}

class DrawingPreferences : public ::testing::Test {
protected:
    // Starts the program with the two values saved, and a drawing at the
    // zoom level with one red horizontal line of the pen width and dash style.
    void Start(int hideLineStyles, int zoomLineWeights, int zoomLevel, BYTE widthCode, BYTE dashStyle)
    {
        WriteProfileInt("ApplicationDefaults", "HideLineStyles", hideLineStyles);
        WriteProfileInt("ApplicationDefaults", "ZoomLineWeights", zoomLineWeights);
        m_app = StartApp();
        ASSERT_TRUE(m_app);
        m_doc = m_app->NewDrawing();
        ASSERT_NE(m_doc, nullptr);
        m_doc->SetZoomLevel(zoomLevel);
        m_doc->UpdateAllViews(nullptr, 1, nullptr);
        auto* line = new CVQLineShape(Pt(20, 40), Pt(120, 40), 0);
        line->m_pen.m_kind = kPaintColor;
        line->m_pen.m_value = std::int32_t(RGB(255, 0, 0));
        line->m_pen.m_widthCode = widthCode;
        line->m_pen.m_flags = BYTE(0x10 | dashStyle);
        line->UpdateExtents();
        m_doc->AddShape(line);
        m_view = m_app->GetMainFrame()->MDIGetActive()->GetView();
    }

    // The red pixels of the view along the line, and across it in its middle.
    struct Ink {
        int along = 0;
        int total = 0;
        int across = 0;
    };
    Ink Measure()
    {
        m_view->UpdateWindow();
        const QImage& shown = m_view->BackBuffer();
        const POINT o = m_view->Services().GetScrollOrigin(true);
        POINT a, b;
        m_view->Services().GetMapper().LPtoDPPoint(a, Pt(20, 40));
        m_view->Services().GetMapper().LPtoDPPoint(b, Pt(120, 40));
        auto red = [&](LONG x, LONG y) {
            x -= o.x;
            y -= o.y;
            return x >= 0 && y >= 0 && x < shown.width() && y < shown.height() &&
                   (shown.pixel(int(x), int(y)) & 0xFFFFFF) == kLineRed;
        };
        Ink ink;
        // The row that runs through the line, away from its ends.
        LONG row = a.y;
        for (LONG dy = -8; dy <= 8; ++dy)
            if (red((a.x + b.x) / 2, a.y + dy)) {
                row = a.y + dy;
                break;
            }
        for (LONG x = a.x + 10; x < b.x - 10; ++x)
            ink.along += red(x, row);
        ink.total = int(b.x - a.x - 20);
        for (LONG dy = -40; dy <= 40; ++dy)
            ink.across += red((a.x + b.x) / 2, a.y + dy);
        return ink;
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
    CSolvaneDoc* m_doc = nullptr;
    CSolvaneView* m_view = nullptr;
};

TEST_F(DrawingPreferences, HiddenLineStylesDrawDashedPensSolid)
{
    // Dash style 1 (6 points on, 2 off) at 100 %: a quarter of the line is
    // gaps while line styles show.
    Start(1, 0, 0, 1, 1);
    const Ink hidden = Measure();
    EXPECT_EQ(hidden.along, hidden.total);
    m_app->OnHideLineStyles();
    const Ink shown = Measure();
    EXPECT_GT(shown.along, hidden.total / 2);
    EXPECT_LT(shown.along, hidden.total * 7 / 8);
    m_app->OnHideLineStyles();
    EXPECT_EQ(Measure().along, hidden.total);
}

TEST_F(DrawingPreferences, ZoomedLineWeightsFollowTheZoom)
{
    // A 2-point pen at 400 %: 8 pixels across while weights are zoomed, its
    // nominal 2 pixels while they are not.
    Start(0, 1, 2, 2, 0);
    EXPECT_EQ(Measure().across, 8);
    m_app->OnZoomLineWeights();
    EXPECT_EQ(Measure().across, 2);
    m_app->OnZoomLineWeights();
    EXPECT_EQ(Measure().across, 8);
}

}  // namespace
