// The figures the drawing tools draw their rubber bands with: rounded
// rectangles, arcs on the ellipse of their rectangle, and focus frames,
// under GDI's pixel rules and with the inverting mode taken away by a
// second drawing.

#include "platform/DC.h"
#include "platform/Gdi.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;

QImage Blank(int w = 60, int h = 50)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(kWhite);
    return image;
}

int CountBlack(const QImage& image, const QRect& area)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += image.pixel(x, y) == kBlack;
    return n;
}

// Draws with the inverting mode, the white stock pen and the hollow brush,
// as the rubber bands do.
template <class Draw>
void Inverted(QImage& image, Draw draw)
{
    CDC dc(image);
    dc.SetROP2(R2_NOT);
    dc.SelectStockObject(WHITE_PEN);
    dc.SelectStockObject(HOLLOW_BRUSH);
    draw(dc);
}

TEST(DCFigures, RoundRectKeepsTheRectanglesEdgesAndRoundsItsCorners)
{
    QImage image = Blank();
    Inverted(image, [](CDC& dc) { dc.RoundRect(RECT{10, 10, 50, 40}, 16, 12); });
    // The sides run on the rectangle's pixels, the right and bottom edges
    // left out; the corners themselves stay clear.
    EXPECT_EQ(image.pixel(30, 10), kBlack);
    EXPECT_EQ(image.pixel(30, 39), kBlack);
    EXPECT_EQ(image.pixel(10, 25), kBlack);
    EXPECT_EQ(image.pixel(49, 25), kBlack);
    EXPECT_EQ(image.pixel(30, 40), kWhite);
    EXPECT_EQ(image.pixel(50, 25), kWhite);
    EXPECT_EQ(image.pixel(10, 10), kWhite);
    EXPECT_EQ(image.pixel(49, 39), kWhite);
    // Hollow: nothing inside.
    EXPECT_EQ(CountBlack(image, QRect(13, 13, 34, 24)), 0);
    // A second drawing takes it away.
    Inverted(image, [](CDC& dc) { dc.RoundRect(RECT{10, 10, 50, 40}, 16, 12); });
    EXPECT_EQ(image, Blank());
}

TEST(DCFigures, ArcLiesOnTheEllipseOfItsRectangleInTheArcDirection)
{
    const RECT box{10, 10, 51, 41};
    QImage ellipse = Blank();
    Inverted(ellipse, [&](CDC& dc) { dc.Ellipse(box); });
    // Counterclockwise from the right to the top: the upper right quarter.
    QImage arc = Blank();
    Inverted(arc, [&](CDC& dc) {
        dc.MoveTo(3, 4);
        dc.Arc(box, POINT{60, 25}, POINT{30, 0});
        // The current position stays.
        EXPECT_EQ(dc.GetCurrentPosition().x, 3);
        EXPECT_EQ(dc.GetCurrentPosition().y, 4);
    });
    const QRect upperRight(31, 10, 20, 15);
    const QRect lowerLeft(10, 26, 20, 15);
    EXPECT_GT(CountBlack(arc, upperRight), 20);
    EXPECT_EQ(CountBlack(arc, lowerLeft), 0);
    // No line to the arc's start from the current position.
    EXPECT_EQ(CountBlack(arc, QRect(0, 0, 10, 10)), 0);
    // Every pixel of the arc lies on the ellipse or beside one of its pixels.
    int stray = 0;
    for (int y = 1; y < 49; ++y)
        for (int x = 1; x < 59; ++x) {
            if (arc.pixel(x, y) != kBlack)
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    near = near || ellipse.pixel(x + dx, y + dy) == kBlack;
            stray += !near;
        }
    EXPECT_EQ(stray, 0);

    // Clockwise the same two radials give the other three quarters.
    QImage clockwise = Blank();
    Inverted(clockwise, [&](CDC& dc) {
        dc.SetArcDirection(AD_CLOCKWISE);
        dc.Arc(box, POINT{60, 25}, POINT{30, 0});
    });
    EXPECT_GT(CountBlack(clockwise, lowerLeft), 20);
    EXPECT_LE(CountBlack(clockwise, QRect(35, 11, 12, 10)), 2);
}

TEST(DCFigures, FocusRectIsADottedFrameThatASecondDrawingTakesAway)
{
    QImage image = Blank();
    CDC dc(image);
    dc.SetViewportOrg(-4, -2);
    // Logical (14, 12)-(34, 27) lies on device (10, 10)-(30, 25).
    dc.DrawFocusRect(RECT{34, 27, 14, 12});
    // Every other pixel of each side, counted from the device origin, the
    // right and bottom edges left out.
    EXPECT_EQ(image.pixel(11, 10), kBlack);
    EXPECT_EQ(image.pixel(12, 10), kWhite);
    EXPECT_EQ(image.pixel(10, 11), kBlack);
    EXPECT_EQ(image.pixel(29, 12), kBlack);
    EXPECT_EQ(image.pixel(29, 13), kWhite);
    EXPECT_EQ(image.pixel(30, 13), kWhite);
    EXPECT_EQ(image.pixel(11, 24), kBlack);
    EXPECT_EQ(image.pixel(12, 24), kWhite);
    EXPECT_EQ(image.pixel(11, 25), kWhite);
    EXPECT_EQ(CountBlack(image, QRect(11, 11, 18, 13)), 0);
    // Half the frame's 2 x 20 + 2 x 13 pixels.
    EXPECT_EQ(CountBlack(image, image.rect()), 33);
    dc.DrawFocusRect(RECT{14, 12, 34, 27});
    EXPECT_EQ(image, Blank());
    // An empty frame draws nothing.
    dc.DrawFocusRect(RECT{14, 12, 14, 30});
    EXPECT_EQ(image, Blank());
}

}  // namespace
