// The main window's caption: what a press does at each point of the band,
// the sizing borders round a restored window and none when maximised, and
// how the band fits the quick-access buttons and the title to its width.

#include "AppTestSupport.h"

#include "app/CaptionBand.h"
#include "app/FrameEdgeGrips.h"
#include "app/MainFrame.h"
#include "platform/SystemMetrics.h"

#include <QCoreApplication>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(CaptionHitAreas, EachPointOfTheBandHasItsAction)
{
    constexpr int W = 1280;
    const struct {
        int x, y;
        bool quick;
        CaptionHit hit;
    } cases[] = {
        {52, 10, true, CaptionHit::Save},          {79, 30, true, CaptionHit::Save},
        {80, 10, true, CaptionHit::Undo},          {107, 10, true, CaptionHit::Undo},
        {108, 10, true, CaptionHit::Redo},         {135, 10, true, CaptionHit::Redo},
        {136, 10, true, CaptionHit::Move},         {51, 10, true, CaptionHit::Move},
        // Without the quick-access buttons their places move the window.
        {60, 10, false, CaptionHit::Move},         {120, 10, false, CaptionHit::Move},
        {W - 1, 0, true, CaptionHit::Close},       {W - 40, 31, true, CaptionHit::Close},
        {W - 41, 10, true, CaptionHit::MaximizeRestore}, {W - 80, 10, true, CaptionHit::MaximizeRestore},
        {W - 81, 10, true, CaptionHit::Minimize},  {W - 120, 10, true, CaptionHit::Minimize},
        {W - 121, 10, true, CaptionHit::Move},     {4, 4, true, CaptionHit::Move},
        // Below the band's reach nothing happens.
        {W - 10, 40, true, CaptionHit::None},      {300, 45, true, CaptionHit::None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionHitAt(c.x, c.y, W, c.quick), c.hit) << c.x << "," << c.y << " quick " << c.quick;
}

TEST(CaptionHitAreas, SizingBordersRoundARestoredWindowAndNoneWhenMaximised)
{
    constexpr int W = 800;
    constexpr int H = 600;
    const int b = GetSystemMetrics(SM_CXPADDEDBORDER) + GetSystemMetrics(SM_CXSIZEFRAME);
    const int c = GetSystemMetrics(SM_CXBORDER) + 2 * b;
    ASSERT_GT(b, 0);
    ASSERT_GT(c, b);
    const struct {
        int x, y;
        Qt::Edges edges;
    } cases[] = {
        {0, 0, Qt::TopEdge | Qt::LeftEdge},
        {c - 1, 0, Qt::TopEdge | Qt::LeftEdge},
        {c, 0, Qt::TopEdge},
        {W / 2, b - 1, Qt::TopEdge},
        {W - c, 0, Qt::TopEdge | Qt::RightEdge},
        {W - c - 1, 0, Qt::TopEdge},
        {W / 2, H - 1, Qt::BottomEdge},
        {0, H - b, Qt::BottomEdge | Qt::LeftEdge},
        {W - 1, H - 1, Qt::BottomEdge | Qt::RightEdge},
        // In the middle rows the side edges are b deep, not c.
        {b - 1, H / 2, Qt::LeftEdge},
        {b, H / 2, {}},
        {c - 1, b, {}},
        {W - b, H / 2, Qt::RightEdge},
        {W - b - 1, H / 2, {}},
        {W / 2, H / 2, {}},
    };
    for (const auto& e : cases) {
        EXPECT_EQ(ResizeEdgesAt(e.x, e.y, W, H, false), e.edges) << e.x << "," << e.y;
        EXPECT_EQ(ResizeEdgesAt(e.x, e.y, W, H, true), Qt::Edges()) << e.x << "," << e.y;
    }
}

// The strips along a restored window's edges show the cursor of the edge or
// corner under the pointer, lie above the window's other parts and go away
// while it is maximised.
TEST(CaptionHitAreas, TheSizingBordersShowTheirCursors)
{
    QWidget window;
    window.resize(400, 300);
    auto* inside = new QWidget(&window);
    inside->setGeometry(0, 0, 400, 300);
    CFrameEdgeGrips grips(&window);
    window.show();
    grips.Layout();
    const auto& strips = grips.Grips();
    const struct {
        int strip;
        QPoint at;   // in the window
        Qt::CursorShape cursor;
    } cases[] = {
        {0, {1, 1}, Qt::SizeFDiagCursor},   {0, {200, 2}, Qt::SizeVerCursor},  {0, {398, 1}, Qt::SizeBDiagCursor},
        {1, {2, 298}, Qt::SizeBDiagCursor}, {1, {200, 297}, Qt::SizeVerCursor}, {1, {399, 299}, Qt::SizeFDiagCursor},
        {2, {1, 150}, Qt::SizeHorCursor},   {3, {398, 150}, Qt::SizeHorCursor},
    };
    for (const auto& c : cases) {
        CFrameEdgeGrip* strip = strips[size_t(c.strip)];
        ASSERT_TRUE(strip->isVisible());
        ASSERT_TRUE(strip->geometry().contains(c.at)) << c.at.x() << "," << c.at.y();
        // Nothing of the window covers the strip there.
        EXPECT_EQ(window.childAt(c.at), strip) << c.at.x() << "," << c.at.y();
        QTest::mouseMove(strip, strip->mapFrom(&window, c.at));
        EXPECT_EQ(strip->cursor().shape(), c.cursor) << c.at.x() << "," << c.at.y();
    }
    EXPECT_EQ(SizingCursorFor({}), Qt::ArrowCursor);
    // The middle of the window belongs to its parts.
    EXPECT_EQ(window.childAt(200, 150), inside);
    window.showMaximized();
    QCoreApplication::processEvents();
    if (window.isMaximized()) {
        grips.Layout();
        for (CFrameEdgeGrip* strip : strips)
            EXPECT_FALSE(strip->isVisible());
    }
}

class CaptionBandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_app = StartApp({}, 2);
        ASSERT_TRUE(m_app);
        Frame().show();
    }
    CMainFrame& Frame() { return *m_app->GetMainFrame(); }
    CCaptionBand& Band() { return *Frame().GetCaptionBand(); }
    void Paint()
    {
        QCoreApplication::processEvents();
        Band().Invalidate();
        Band().UpdateWindow();
    }

    ScopedProfile m_profile;
    MessageRecorder m_messages;
    std::unique_ptr<CSolvaneApp> m_app;
};

TEST_F(CaptionBandTest, AWideWindowShowsTheQuickButtonsAndANarrowOneShortensTheTitle)
{
    Frame().showNormal();
    Frame().resize(1280, 600);
    Frame().setWindowTitle("Plan");
    Paint();
    ASSERT_EQ(Band().width(), 1280);
    EXPECT_TRUE(Band().AreQuickButtonsShown());
    EXPECT_EQ(Band().TitleLeft(), 140);
    EXPECT_EQ(Band().DrawnTitle(), "Plan");
    const QImage& image = Band().BackBuffer();
    // The two separators, and white in the close cross.
    EXPECT_EQ(QColor(image.pixel(40, 16)), QColor(70, 70, 70));
    EXPECT_EQ(QColor(image.pixel(140, 16)), QColor(70, 70, 70));
    EXPECT_EQ(QColor(image.pixel(1280 - 20, 16)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(200, 2)), QColor(Qt::black));
    // The bars lie inside the band and the borders.
    EXPECT_EQ(Frame().centralWidget()->geometry().left(), 1);
    EXPECT_EQ(Frame().centralWidget()->geometry().right(), 1280 - 2);
    EXPECT_EQ(Frame().statusBar()->geometry().bottom(), Frame().height() - 2);
    EXPECT_GE(Frame().menuBar()->geometry().top(), CCaptionBand::kHeight);

    Frame().resize(400, 600);
    Frame().setWindowTitle(QString(30, QLatin1Char('W')));
    Paint();
    ASSERT_EQ(Band().width(), 400);
    EXPECT_FALSE(Band().AreQuickButtonsShown());
    EXPECT_EQ(Band().TitleLeft(), 28);
    EXPECT_EQ(Band().DrawnTitle(), LoadQString(CCaptionBand::kShortName));
    // Where the quick buttons were, a press now moves the window instead
    // of saving (nothing is posted).
    EXPECT_EQ(CaptionHitAt(60, 10, 400, Band().AreQuickButtonsShown()), CaptionHit::Move);

    Frame().resize(150, 600);
    Paint();
    EXPECT_TRUE(Band().DrawnTitle().isEmpty());
}

TEST_F(CaptionBandTest, TheMaximiseButtonMaximisesAndRestores)
{
    Frame().showNormal();
    Frame().resize(900, 600);
    QCoreApplication::processEvents();
    const int w = Band().width();
    Band().OnPress(QPoint(w - 60, 10));
    EXPECT_TRUE(Frame().isMaximized());
    Band().OnPress(QPoint(Band().width() - 60, 10));
    EXPECT_FALSE(Frame().isMaximized());
}

}  // namespace
