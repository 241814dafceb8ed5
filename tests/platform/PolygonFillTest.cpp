// The quick fills of the drawing context's strokes give the pixels of the
// slower general ones: a region made from a polygon fills exactly as the
// same outline made through a path, and a row of dashes filled as one area
// exactly as each dash filled on its own, translucent paint included.

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/Rgn.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kSize = 64;

// A background of stripes, so that a pixel painted twice with a
// translucent colour, or once too few, shows.
QImage background()
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            image.setPixel(x, y, ((x / 3 + y / 5) % 2) ? 0xFF3060C0u : 0xFFF0E0A0u);
    return image;
}

int differing(const QImage& a, const QImage& b)
{
    int n = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

TEST(PolygonFill, PolygonRegionFillsAsTheSameOutlineMadeAsAPath)
{
    std::mt19937 random(38);
    std::uniform_int_distribution<int> coord(-8, kSize + 8), corners(3, 9), alpha(40, 255);
    int painted = 0;
    for (int round = 0; round < 200; ++round) {
        std::vector<POINT> points(size_t(corners(random)));
        for (POINT& p : points)
            p = POINT{coord(random), coord(random)};
        const int mode = round % 2 ? WINDING : ALTERNATE;
        const ARGB colour = (ARGB(alpha(random)) << 24) | (random() & 0x00FFFFFFu);
        const POINT origin{int(round % 5) - 2, int(round % 3) - 1};

        QImage quick = background();
        {
            CDC dc(quick);
            dc.SetViewportOrg(origin.x, origin.y);
            CRgn region;
            ASSERT_TRUE(region.CreatePolygonRgn(points.data(), int(points.size()), mode));
            if (round % 4 == 0) {
                CBrush brush(RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
                dc.FillRgn(&region, &brush);
            } else {
                dc.FillRgnTranslucent(&region, colour);
            }
        }
        QImage general = background();
        {
            CDC dc(general);
            dc.SetViewportOrg(origin.x, origin.y);
            dc.SetPolyFillMode(mode);
            ASSERT_TRUE(dc.BeginPath());
            dc.Polygon(points.data(), int(points.size()));
            ASSERT_TRUE(dc.EndPath());
            CRgn region;
            ASSERT_TRUE(region.CreateFromPath(&dc));
            // A path is kept in device pixels: back to logical ones.
            region.OffsetRgn(-origin.x, -origin.y);
            if (round % 4 == 0) {
                CBrush brush(RGB(colour >> 16 & 0xFF, colour >> 8 & 0xFF, colour & 0xFF));
                dc.FillRgn(&region, &brush);
            } else {
                dc.FillRgnTranslucent(&region, colour);
            }
        }
        ASSERT_EQ(differing(quick, general), 0) << "round " << round;
        painted += differing(quick, background()) > 0;
    }
    // Most rounds painted something, so the comparison means something.
    EXPECT_GT(painted, 150);
}

TEST(PolygonFill, DashesFilledAtOnceAsEachOnItsOwn)
{
    std::mt19937 random(3838);
    std::uniform_real_distribution<double> coord(0, kSize), angle(0, 2 * M_PI), length(1, 9), gap(1, 5), width(1.5, 7);
    for (int round = 0; round < 100; ++round) {
        // Rotated rectangles one after the other along a line, apart.
        const double a = angle(random), w = width(random);
        const double ux = std::cos(a), uy = std::sin(a);
        double x = coord(random), y = coord(random);
        std::vector<POINTF> corners;
        for (int k = 0; k < 8; ++k) {
            const double l = length(random);
            const double nx = -uy * w / 2, ny = ux * w / 2;
            const double ex = x + ux * l, ey = y + uy * l;
            for (const auto& [px, py] : {std::pair{x + nx, y + ny}, std::pair{ex + nx, ey + ny},
                                         std::pair{ex - nx, ey - ny}, std::pair{x - nx, y - ny}})
                corners.push_back(POINTF{float(px), float(py)});
            const double g = gap(random);
            x = ex + ux * g;
            y = ey + uy * g;
        }
        const ARGB colour = 0x90000000u | (random() & 0x00FFFFFFu);
        const int dashes = int(corners.size() / 4);

        QImage once = background();
        {
            CDC dc(once);
            Gdiplus::Graphics g(&dc);
            g.FillRegion(Gdiplus::SolidBrush(colour), Gdiplus::Region::FromPolygons(corners.data(), dashes, 4));
        }
        QImage each = background();
        {
            CDC dc(each);
            for (int k = 0; k < dashes; ++k) {
                Gdiplus::Graphics g(&dc);
                g.FillRegion(Gdiplus::SolidBrush(colour), Gdiplus::Region::FromPolygon(&corners[size_t(k) * 4], 4));
            }
        }
        ASSERT_EQ(differing(once, each), 0) << "round " << round;
    }
}

} // namespace
