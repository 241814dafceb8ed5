// The floating frames: the close box and the drag band, the frame fitted to
// its palette, what they paint, the sizing borders of the Layers and
// Library frames, and the palettes' places kept in the settings.

#include "AppTestSupport.h"
#include "app/CustomMiniDockFrameWnd.h"
#include "widgets/CustomMiniFrameWnd.h"
#include "widgets/MiniFrameCaption.h"
#include "platform/Profile.h"
#include "platform/SystemMetrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// COLORREF and QRgb hold red and blue in opposite byte positions, so the colour is rebuilt channel
// by channel. The alpha is dropped, which lets the result be compared directly with RGB() and
// GetSysColor().
COLORREF PixelOf(const QImage& image, int x, int y)
{
    const QRgb c = image.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A palette that asks for a fixed size.
class FixedPalette : public QWidget {
public:
    explicit FixedPalette(QSize size) : m_size(size) {}
    // The frame reads this hint when it is built: a hint of 120 x 60 gives a frame of 122 x 93.
    QSize sizeHint() const override { return m_size; }

private:
    QSize m_size;
};

TEST(MiniFrameCaption, CloseBoxAndDragBandByWidth)
{
    // Width 120 is the threshold. Below it the box that closes (20) is narrower than the box the
    // cross is drawn in (24); from 120 on both are 40.
    EXPECT_EQ(MiniCloseBoxWidth(119), 20);
    EXPECT_EQ(MiniCrossBoxWidth(119), 24);
    EXPECT_EQ(MiniCloseBoxWidth(120), 40);
    EXPECT_EQ(MiniCrossBoxWidth(120), 40);
    // The points sit on both sides of each limit. At width 100 the close box starts at 100 - 20 =
    // 80, so x 80 closes and x 79 drags; at width 200 it starts at 200 - 40 = 160. Rows 0 to 39
    // react, while rows -1 and 40 hit nothing.
    const struct {
        int width;
        POINT p;
        MiniCaptionHit hit;
    } cases[] = {
        {100, {80, 10}, MiniCaptionHit::Close},  {100, {99, 0}, MiniCaptionHit::Close},
        {100, {79, 10}, MiniCaptionHit::Drag},   {100, {60, 10}, MiniCaptionHit::Drag},
        {100, {90, 35}, MiniCaptionHit::Close},  {100, {10, 39}, MiniCaptionHit::Drag},
        {100, {10, 40}, MiniCaptionHit::None},   {100, {10, -1}, MiniCaptionHit::None},
        {200, {160, 5}, MiniCaptionHit::Close},  {200, {159, 5}, MiniCaptionHit::Drag},
        {200, {0, 31}, MiniCaptionHit::Drag},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HitMiniCaption(c.p, c.width), c.hit) << c.width << " " << c.p.x << "," << c.p.y;
}

class DockFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_palette = new FixedPalette(QSize(120, 60));
        m_frame = std::make_unique<CCustomMiniDockFrameWnd>(m_palette, 59420);
    }
    QPoint Global(QPoint local) const { return m_frame->pos() + local; }

    // Not owned here: the frame becomes the palette's Qt parent and deletes it, so the pointer is
    // good only as long as m_frame lives.
    FixedPalette* m_palette = nullptr;
    std::unique_ptr<CCustomMiniDockFrameWnd> m_frame;
};

TEST_F(DockFrameTest, TheFrameFitsItsPalette)
{
    // The frame adds one pixel left, right and below, and 32 rows above: 120 + 2 = 122 and 32 + 60
    // + 1 = 93. The palette therefore starts at (1, 32).
    EXPECT_EQ(m_frame->size(), QSize(122, 93));
    EXPECT_EQ(m_palette->parentWidget(), m_frame.get());
    EXPECT_EQ(m_palette->geometry(), QRect(1, 32, 120, 60));
    m_palette->resize(10, 10);
    // The new minimum makes Qt grow the palette from 10 x 10 to 200 x 80, while its size hint
    // still says 120 x 60. RecalcLayout has to follow the larger size: 200 + 2 = 202 and 80 + 33 =
    // 113.
    static_cast<FixedPalette*>(m_palette)->setMinimumSize(200, 80);
    m_frame->RecalcLayout();
    EXPECT_EQ(m_frame->size(), QSize(202, 113));
}

TEST_F(DockFrameTest, ItPaintsTheBandTheBordersAndTheCross)
{
    m_frame->FloatAt(QPoint(50, 50));
    // Painting is forced before the back buffer is read, as no event loop runs here to do it.
    m_frame->UpdateWindow();
    const QImage& image = m_frame->BackBuffer();
    EXPECT_EQ(PixelOf(image, 5, 5), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(image, 60, 31), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(image, 60, 92), RGB(0, 0, 0));   // the bottom row
    // Only the band and the bottom row are black; the side columns 0 and 121 take the button face
    // colour below the band.
    EXPECT_EQ(PixelOf(image, 0, 60), GetSysColor(COLOR_BTNFACE));
    EXPECT_EQ(PixelOf(image, 121, 60), GetSysColor(COLOR_BTNFACE));
    // The cross: centred in its 40-pixel box, at the box's middle height.
    EXPECT_EQ(PixelOf(image, 122 - 20, 20), RGB(255, 255, 255));
    // Three pixels up and left of the centre (102, 20) is still on an arm, while three pixels
    // straight up is background. Together the two checks tell a diagonal cross from an upright one
    // or a filled box.
    EXPECT_EQ(PixelOf(image, 122 - 20 - 3, 20 - 3), RGB(255, 255, 255));
    EXPECT_EQ(PixelOf(image, 122 - 20, 20 - 3), RGB(0, 0, 0));
}

TEST_F(DockFrameTest, TheCrossClosesAndTheBandDrags)
{
    m_frame->FloatAt(QPoint(100, 100));
    // At width 122 the close box starts at x 82, so x 92 is inside it.
    QTest::mouseClick(m_frame.get(), Qt::LeftButton, {}, QPoint(122 - 30, 20));
    EXPECT_FALSE(m_frame->isVisible());
    // The frame stays for the palette's next showing.
    EXPECT_EQ(m_palette->parentWidget(), m_frame.get());

    // FloatAt shows the hidden frame again as well as placing it.
    m_frame->FloatAt(QPoint(100, 100));
    ASSERT_EQ(m_frame->pos(), QPoint(100, 100));
    // Below the black band but within 40 pixels of the top still drags.
    QTest::mousePress(m_frame.get(), Qt::LeftButton, {}, QPoint(10, 36));
    // The pointer travels (50, 30) from the press at (10, 36), and the frame goes with it from
    // (100, 100) to (150, 130).
    QTest::mouseMove(m_frame.get(), QPoint(60, 66));
    QTest::mouseRelease(m_frame.get(), Qt::LeftButton, {}, QPoint(60, 66));
    EXPECT_EQ(m_frame->pos(), QPoint(150, 130));
    EXPECT_TRUE(m_frame->isVisible());
    // A press on the palette's own area does not move the frame.
    QTest::mousePress(m_frame.get(), Qt::LeftButton, {}, QPoint(0, 60));
    // Row 60 is past the 40 rows that drag, so this press starts nothing and the move of (40, 30)
    // is ignored.
    QTest::mouseMove(m_frame.get(), QPoint(40, 90));
    QTest::mouseRelease(m_frame.get(), Qt::LeftButton, {}, QPoint(40, 90));
    EXPECT_EQ(m_frame->pos(), QPoint(150, 130));
}

TEST(NarrowDockFrame, AClickTwentyOneToFortyPixelsFromTheRightDrags)
{
    // 98 plus the two side borders makes a frame 100 wide, under the 120 limit, so only the last
    // 20 columns close it.
    auto* palette = new FixedPalette(QSize(98, 40));
    CCustomMiniDockFrameWnd frame(palette, 59421);
    ASSERT_EQ(frame.width(), 100);
    frame.FloatAt(QPoint(200, 200));
    // x 70 would close a frame with a 40-pixel box, but here it drags: the pointer moves by (10,
    // 15), and the frame goes from (200, 200) to (210, 215).
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(100 - 30, 10));
    QTest::mouseMove(&frame, QPoint(100 - 20, 25));
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(100 - 20, 25));
    EXPECT_TRUE(frame.isVisible());
    EXPECT_EQ(frame.pos(), QPoint(210, 215));
    // x 80 is the first column of the 20-pixel close box.
    QTest::mouseClick(&frame, Qt::LeftButton, {}, QPoint(100 - 20, 10));
    EXPECT_FALSE(frame.isVisible());
}

class PaletteStateTest : public DockFrameTest {
protected:
    // As a member it is in place before SetUp builds the frame, and it covers the further frames a
    // test creates.
    ScopedProfile m_profile;
};

TEST_F(PaletteStateTest, PlacesAndVisibilityComeBack)
{
    m_frame->FloatAt(QPoint(123, 77));
    m_frame->SaveState("PalleteState");
    // The section is the given name, "-Bar" and the frame's number. The default of -1 would show
    // up a value that was never written.
    EXPECT_EQ(GetProfileInt("PalleteState-Bar59420", "XPos", -1), 123);
    EXPECT_EQ(GetProfileInt("PalleteState-Bar59420", "YPos", -1), 77);
    EXPECT_EQ(GetProfileInt("PalleteState-Bar59420", "Visible", -1), 1);

    // The same number 59420 makes this second frame read what the first one saved. Nothing here
    // calls show, so LoadState itself must make it visible.
    CCustomMiniDockFrameWnd again(new FixedPalette(QSize(120, 60)), 59420);
    ASSERT_TRUE(again.LoadState("PalleteState"));
    EXPECT_EQ(again.pos(), QPoint(123, 77));
    EXPECT_TRUE(again.isVisible());

    // A hidden palette comes back hidden, at its place.
    m_frame->move(300, 200);
    m_frame->hide();
    m_frame->SaveState("PalleteState");
    CCustomMiniDockFrameWnd hidden(new FixedPalette(QSize(120, 60)), 59420);
    // The result says that a saved state was found, not that the palette shows: it is true for a
    // hidden one too.
    ASSERT_TRUE(hidden.LoadState("PalleteState"));
    EXPECT_EQ(hidden.pos(), QPoint(300, 200));
    EXPECT_FALSE(hidden.isVisible());

    // Each palette has its own place; one never saved keeps its own.
    CCustomMiniDockFrameWnd other(new FixedPalette(QSize(50, 50)), 59422);
    other.move(40, 45);
    EXPECT_FALSE(other.LoadState("PalleteState"));
    EXPECT_EQ(other.pos(), QPoint(40, 45));
}

TEST_F(PaletteStateTest, APlaceOffEveryScreenComesBackOnOne)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Far off to the lower right, off to the left, above, and just past the corner. QRect::right()
    // is the last column inside, so right() + 1 is the first one outside.
    const struct {
        int x;
        int y;
    } cases[] = {{100000, 100000}, {-5000, 10}, {10, -5000}, {area.right() + 1, area.bottom() + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        WriteProfileInt("PalleteState-Bar59420", "XPos", c.x);
        WriteProfileInt("PalleteState-Bar59420", "YPos", c.y);
        WriteProfileInt("PalleteState-Bar59420", "Visible", 0);
        ASSERT_TRUE(m_frame->LoadState("PalleteState"));
        // The test asks for the whole caption band to be on the screen, since that is the part the
        // user can drag; the rest of the frame may hang over.
        const QRect band(m_frame->pos(), QSize(m_frame->width(), kMiniCaptionHeight));
        EXPECT_TRUE(area.contains(band)) << m_frame->pos().x() << "," << m_frame->pos().y();
    }
    // A place partly on the screen is kept as it is.
    WriteProfileInt("PalleteState-Bar59420", "XPos", area.right() - 20);
    // x at right() - 20 leaves 21 columns of the frame on the screen, which is enough for the
    // place to stand unchanged.
    WriteProfileInt("PalleteState-Bar59420", "YPos", area.top() + 10);
    ASSERT_TRUE(m_frame->LoadState("PalleteState"));
    EXPECT_EQ(m_frame->pos(), QPoint(area.right() - 20, area.top() + 10));
}

// ---- the Layers and Library windows' frame ------------------------------------------------

TEST(MiniFrameSizing, BordersAndTheGripSize)
{
    CCustomMiniFrameWnd frame;
    frame.resize(280, 400);
    ASSERT_EQ(CCustomMiniFrameWnd::SizingBorder(), 8);
    using F = CCustomMiniFrameWnd;
    // Corners reach 17 pixels along the top edge: x 0 to 16 on the left and 263 to 279 on the
    // right, so x 16 is a corner and x 17 plain top. The grip takes in (246, 384), which is 34
    // columns and 16 rows from the far edges, and column 245 is already outside it.
    const struct {
        POINT p;
        int fixed;
        int resizable;
        int withGrip;
    } cases[] = {
        {{3, 200}, F::HTCLIENT, F::HTLEFT, F::HTLEFT},
        {{276, 200}, F::HTCLIENT, F::HTRIGHT, F::HTRIGHT},
        {{100, 3}, F::HTCLIENT, F::HTTOP, F::HTTOP},
        {{16, 3}, F::HTCLIENT, F::HTTOPLEFT, F::HTTOPLEFT},
        {{17, 3}, F::HTCLIENT, F::HTTOP, F::HTTOP},
        {{263, 3}, F::HTCLIENT, F::HTTOPRIGHT, F::HTTOPRIGHT},
        {{100, 396}, F::HTCLIENT, F::HTBOTTOM, F::HTBOTTOM},
        {{5, 396}, F::HTCLIENT, F::HTBOTTOMLEFT, F::HTBOTTOMLEFT},
        {{250, 386}, F::HTCLIENT, F::HTCLIENT, F::HTBOTTOMRIGHT},
        {{246, 384}, F::HTCLIENT, F::HTCLIENT, F::HTBOTTOMRIGHT},
        {{245, 390}, F::HTCLIENT, F::HTCLIENT, F::HTCLIENT},
        {{100, 200}, F::HTCLIENT, F::HTCLIENT, F::HTCLIENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
        // Both switches are reset for each point, because the pass before left them on.
        frame.SetResizable(false);
        frame.SetSizeGrip(false);
        EXPECT_EQ(frame.HitTest(c.p), c.fixed);
        frame.SetResizable(true);
        EXPECT_EQ(frame.HitTest(c.p), c.resizable);
        frame.SetSizeGrip(true);
        EXPECT_EQ(frame.HitTest(c.p), c.withGrip);
    }
    // A maximised frame has no sizing borders.
    frame.showMaximized();
    // Some platforms do not maximise a window on request, so the check runs only if it happened.
    // Resizing and the grip are still on from the loop, where this same point gave HTLEFT.
    if (frame.isMaximized()) {
        EXPECT_EQ(frame.HitTest(POINT{3, 200}), F::HTCLIENT);
    }
}

TEST(MiniFrameSizing, DraggingAnEdgeResizes)
{
    CCustomMiniFrameWnd frame;
    frame.SetResizable(true);
    frame.setGeometry(100, 100, 280, 400);
    frame.show();
    // x 277 is in the 8-pixel right border, columns 272 to 279. Only the width follows the
    // pointer: 280 + 20 = 300, and the 10 pixels downward change nothing.
    QTest::mousePress(&frame, Qt::LeftButton, {}, QPoint(277, 200));
    QTest::mouseMove(&frame, QPoint(297, 210));
    QTest::mouseRelease(&frame, Qt::LeftButton, {}, QPoint(297, 210));
    EXPECT_EQ(frame.geometry(), QRect(100, 100, 300, 400));
}

TEST(MiniFrame, TitleBandBordersAndContent)
{
    CCustomMiniFrameWnd frame;
    frame.setWindowTitle("Layers");
    auto* content = new QWidget;
    frame.SetContent(content);
    frame.setGeometry(100, 100, 280, 200);
    frame.show();
    // The same margins as a docking frame: 280 - 2 = 278 wide and 200 - 32 - 1 = 167 high.
    EXPECT_EQ(content->geometry(), QRect(1, 32, 278, 167));
    frame.UpdateWindow();
    const QImage& image = frame.BackBuffer();
    EXPECT_EQ(PixelOf(image, 0, 100), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(image, 279, 100), RGB(0, 0, 0));
    EXPECT_EQ(PixelOf(image, 100, 199), RGB(0, 0, 0));
    // The title is white, in the middle of the band.
    int white = 0;
    // Counting bright pixels around the middle column 140 avoids depending on the font or its
    // smoothing. The black stretch checked next, x 10 to 59, rules out a title set at the left.
    for (int y = 4; y < 28; ++y)
        for (int x = 100; x < 180; ++x)
            white += GetRValue(PixelOf(image, x, y)) > 200 ? 1 : 0;
    EXPECT_GT(white, 10);
    for (int y = 4; y < 28; ++y)
        for (int x = 10; x < 60; ++x)
            ASSERT_EQ(PixelOf(image, x, y), RGB(0, 0, 0)) << x << "," << y;
    // At width 280 the close box covers x 240 to 279.
    QTest::mouseClick(&frame, Qt::LeftButton, {}, QPoint(260, 10));
    EXPECT_FALSE(frame.isVisible());
}

}  // namespace
