#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/GdiPlus.h"
#include "platform/Rgn.h"

#include <QImage>
#include <QPolygon>
#include <QRegion>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFFu;
constexpr QRgb kBlack = 0xFF000000u;
// Corners this far out make a region whose rows, one by one, would take
// minutes: every operation here must cost by what it looks at.
constexpr int kFar = 1 << 30;

QImage blank(int w = 32, int h = 32, QRgb fill = kWhite)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(fill);
    return image;
}

struct Lcg {
    unsigned seed;
    int next(int lo, int hi)
    {
        seed = seed * 1103515245u + 12345u;
        return lo + int((seed >> 8) % unsigned(hi - lo + 1));
    }
};

void makePolygon(CRgn& region, const std::vector<POINT>& points, int mode)
{
    region.DeleteObject();
    region.CreatePolygonRgn(points.data(), int(points.size()), mode);
}

// A pentagram: under the alternate rule its centre is a hole, under the
// winding rule it is inside (the figure goes round it twice).
std::vector<POINT> star(double radius, double cx, double cy)
{
    std::vector<POINT> points;
    for (int i = 0; i < 5; ++i) {
        const double a = -M_PI / 2 + i * 4 * M_PI / 5;
        points.push_back(POINT{LONG(std::lround(cx + radius * std::cos(a))), LONG(std::lround(cy + radius * std::sin(a)))});
    }
    return points;
}

TEST(Region, PolygonPixelsFollowThePolygonRuleOfWholePoints)
{
    // Random polygons, self-crossing ones included, against the pixel
    // regions Qt makes of polygons by the same rule: the pixel is inside
    // when its whole point is, left and top edges counted in.
    Lcg lcg{11};
    for (int round = 0; round < 60; ++round) {
        std::vector<POINT> points(size_t(lcg.next(3, 9)));
        for (POINT& p : points)
            p = POINT{lcg.next(-4, 24), lcg.next(-4, 24)};
        for (int mode : {ALTERNATE, WINDING}) {
            QPolygon polygon;
            for (const POINT& p : points)
                polygon << QPoint(p.x, p.y);
            const QRegion expected(polygon, mode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
            CRgn region;
            makePolygon(region, points, mode);
            // The same pixels made within a window (here the clip).
            QImage image = blank(20, 20);
            CDC dc(image);
            dc.SelectClipRgn(&region);
            CBrush black(RGB(0, 0, 0));
            dc.FillRect(RECT{0, 0, 20, 20}, &black);
            for (int y = -5; y < 25; ++y) {
                for (int x = -5; x < 25; ++x) {
                    ASSERT_EQ(bool(region.PtInRegion(x, y)), expected.contains(QPoint(x, y)))
                        << "round " << round << " mode " << mode << " at " << x << "," << y;
                    if (x >= 0 && y >= 0 && x < 20 && y < 20) {
                        ASSERT_EQ(image.pixel(x, y) == kBlack, expected.contains(QPoint(x, y)))
                            << "round " << round << " mode " << mode << " at " << x << "," << y;
                    }
                }
            }
            RECT box;
            const QRect bounds = expected.boundingRect();
            if (expected.isEmpty()) {
                EXPECT_EQ(region.GetRgnBox(&box), NULLREGION);
                EXPECT_TRUE(region.IsEmpty());
            } else {
                region.GetRgnBox(&box);
                EXPECT_EQ(box, (RECT{bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1}));
            }
        }
    }
}

// Every pixel of the image is black exactly where inside says.
template <class Inside>
void expectPixels(const QImage& image, Inside inside, const char* what)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(image.pixel(x, y) == kBlack, bool(inside(x, y))) << what << " at " << x << "," << y;
}

// A quadrilateral reaching near the ends of the coordinate range, with an
// upright left edge at x = 10 and its other edges far away.
std::vector<POINT> farQuad()
{
    return {{10, -kFar}, {kFar, -kFar + 5}, {kFar - 3, kFar}, {10, kFar}};
}

TEST(Region, FarReachingPolygonIsHitMovedAndFilledByWhatIsAsked)
{
    for (int mode : {ALTERNATE, WINDING}) {
        CRgn region;
        makePolygon(region, farQuad(), mode);
        EXPECT_TRUE(region.PtInRegion(10, 5));
        EXPECT_FALSE(region.PtInRegion(9, 5));
        EXPECT_TRUE(region.PtInRegion(kFar - 10, 0));
        EXPECT_FALSE(region.PtInRegion(kFar, 0));
        // Near the far corner the edges are told apart to the pixel: the top
        // edge passes just under -kFar + 5 there.
        EXPECT_TRUE(region.PtInRegion(kFar - 1, -kFar + 5));
        EXPECT_FALSE(region.PtInRegion(kFar - 1, -kFar + 4));
        // The top corner's own pixel lies between its two edges' crossings.
        EXPECT_FALSE(region.PtInRegion(10, -kFar));
        EXPECT_TRUE(region.PtInRegion(11, -kFar + 1));
        EXPECT_FALSE(region.PtInRegion(kFar / 2, -kFar + 1));
        EXPECT_FALSE(region.PtInRegion(10, kFar));

        EXPECT_EQ(region.OffsetRgn(-5, 0), COMPLEXREGION);
        EXPECT_TRUE(region.PtInRegion(5, 5));
        EXPECT_FALSE(region.PtInRegion(4, 5));
        RECT box;
        EXPECT_EQ(region.GetRgnBox(&box), COMPLEXREGION);
        EXPECT_EQ(box, (RECT{5, -kFar, kFar - 5, kFar}));
        EXPECT_FALSE(region.IsEmpty());
        EXPECT_TRUE(region.RectInRegion(RECT{0, 0, 6, 6}));
        EXPECT_FALSE(region.RectInRegion(RECT{0, 0, 5, 6}));

        auto right = [](int x, int) { return x >= 5; };
        CBrush black(RGB(0, 0, 0));
        {
            QImage image = blank();
            CDC dc(image);
            dc.FillRgn(&region, &black);
            expectPixels(image, right, "FillRgn");
        }
        {
            QImage image = blank();
            CDC dc(image);
            dc.SelectObject(&black);
            dc.PaintRgn(&region);
            expectPixels(image, right, "PaintRgn");
        }
        {
            QImage image = blank();
            CDC dc(image);
            dc.FillRgnTranslucent(&region, MakeARGB(255, RGB(0, 0, 0)));
            expectPixels(image, right, "FillRgnTranslucent");
        }
        {
            QImage image = blank();
            CDC dc(image);
            dc.InvertRgn(&region);
            expectPixels(image, right, "InvertRgn");
        }
        {
            // Only the left side is near enough to be framed.
            QImage image = blank();
            CDC dc(image);
            dc.FrameRgn(&region, &black, 2, 3);
            expectPixels(image, [](int x, int) { return x == 5 || x == 6; }, "FrameRgn");
        }
        {
            // Logical regions move with the viewport origin.
            QImage image = blank();
            CDC dc(image);
            dc.SetViewportOrg(7, 0);
            dc.FillRgn(&region, &black);
            expectPixels(image, [](int x, int) { return x >= 12; }, "FillRgn at an origin");
        }
    }
}

TEST(Region, FarReachingEllipseIsHitAndFilled)
{
    CRgn region;
    region.CreateEllipticRgnIndirect(RECT{-kFar, -kFar, kFar, kFar});
    EXPECT_TRUE(region.PtInRegion(0, 0));
    EXPECT_TRUE(region.PtInRegion(0, -kFar + 10));
    EXPECT_FALSE(region.PtInRegion(0, -kFar - 1));
    EXPECT_FALSE(region.PtInRegion(kFar - 10, kFar - 10));
    // Well inside and just outside along the diagonal.
    const int diagonal = int(kFar / std::sqrt(2.0));
    EXPECT_TRUE(region.PtInRegion(diagonal - 3000, diagonal - 3000));
    EXPECT_FALSE(region.PtInRegion(diagonal + 3000, -diagonal - 3000));

    CBrush black(RGB(0, 0, 0));
    region.OffsetRgn(16, 16);
    {
        QImage image = blank();
        CDC dc(image);
        dc.FillRgn(&region, &black);
        expectPixels(image, [](int, int) { return true; }, "centred");
    }
    // Moved so that the image lies beyond the right-bottom of the ellipse.
    region.OffsetRgn(-kFar, -kFar);
    EXPECT_FALSE(region.PtInRegion(0, 0));
    EXPECT_TRUE(region.PtInRegion(-kFar, -kFar));
    {
        QImage image = blank();
        CDC dc(image);
        dc.FillRgn(&region, &black);
        dc.InvertRgn(&region);
        dc.FrameRgn(&region, &black, 1, 1);
        expectPixels(image, [](int, int) { return false; }, "outside");
    }
}

TEST(Region, FillModesDecideWhatIsInside)
{
    // The pentagram near the origin and at a far scale, whose centre is a
    // hole under the alternate rule only; a point near a tip is inside under
    // both.
    struct Case {
        double radius;
        int tipDepth;
    };
    for (const Case& c : {Case{20, 3}, Case{double(1 << 29), 1000}}) {
        const std::vector<POINT> points = star(c.radius, 0, 0);
        for (int mode : {ALTERNATE, WINDING}) {
            CRgn region;
            makePolygon(region, points, mode);
            EXPECT_EQ(bool(region.PtInRegion(0, 0)), mode == WINDING) << c.radius;
            EXPECT_TRUE(region.PtInRegion(0, points[0].y + c.tipDepth)) << c.radius;
            EXPECT_FALSE(region.PtInRegion(0, points[0].y - 1)) << c.radius;
            // The centre's neighbourhood filled.
            region.OffsetRgn(16, 16);
            QImage image = blank();
            CDC dc(image);
            CBrush black(RGB(0, 0, 0));
            dc.FillRgn(&region, &black);
            if (c.radius > 1000)
                expectPixels(image, [&](int, int) { return mode == WINDING; }, "far star");
            EXPECT_EQ(image.pixel(16, 16) == kBlack, mode == WINDING) << c.radius;
        }
    }
}

TEST(Region, PathFiguresCountTogetherUnderTheFillMode)
{
    // Two overlapping squares in one path: under the alternate rule the
    // overlap is a hole; under the winding rule it is inside when both run
    // the same way round and a hole when they run opposite ways, at any
    // distance from the origin.
    struct Case {
        int mode;
        bool reversed;
        bool overlapInside;
    };
    for (int far : {0, kFar - 100}) {
        for (const Case& c : {Case{ALTERNATE, false, false}, Case{WINDING, false, true}, Case{WINDING, true, false}}) {
            QImage image = blank();
            CDC dc(image);
            dc.SetPolyFillMode(c.mode);
            dc.SetViewportOrg(far, -far);
            ASSERT_TRUE(dc.BeginPath());
            const POINT first[4] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}};
            const POINT second[4] = {{10, 10}, {28, 10}, {28, 28}, {10, 28}};
            const POINT secondReversed[4] = {{10, 10}, {10, 28}, {28, 28}, {28, 10}};
            dc.Polygon(first, 4);
            dc.Polygon(c.reversed ? secondReversed : second, 4);
            ASSERT_TRUE(dc.EndPath());
            CRgn region;
            ASSERT_TRUE(region.CreateFromPath(&dc));
            region.OffsetRgn(-far, far);
            auto inside = [&](int x, int y) {
                const bool a = x >= 2 && x < 20 && y >= 2 && y < 20;
                const bool b = x >= 10 && x < 28 && y >= 10 && y < 28;
                return a && b ? c.overlapInside : a || b;
            };
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 32; ++x)
                    ASSERT_EQ(bool(region.PtInRegion(x, y)), inside(x, y)) << c.mode << " at " << x << "," << y;
            dc.SetViewportOrg(0, 0);
            CBrush black(RGB(0, 0, 0));
            dc.FillRgn(&region, &black);
            expectPixels(image, inside, "path region");
        }
    }
}

TEST(Region, FarReachingClipIsMadeWithinTheDevice)
{
    CRgn far;
    makePolygon(far, farQuad(), ALTERNATE);
    QImage image = blank();
    CDC dc(image);
    EXPECT_EQ(dc.SelectClipRgn(&far), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(dc.GetClipBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{10, 0, 32, 32}));
    // The clip keeps its form: what lies beyond the device is still there.
    CRgn saved;
    ASSERT_EQ(dc.GetClipRgn(saved), 1);
    EXPECT_TRUE(saved.PtInRegion(kFar - 10, 0));
    EXPECT_TRUE(saved.EqualRgn(&far));

    // Less a far ellipse whose edge crosses the device: a centre at
    // (kFar, 16) and half-width kFar - 20 put its left end at x = 20.
    CRgn ellipse;
    ellipse.CreateEllipticRgnIndirect(RECT{20, 16 - kFar, INT_MAX - 19, 16 + kFar});
    EXPECT_EQ(dc.ExtSelectClipRgn(&ellipse, RGN_DIFF), COMPLEXREGION);
    CBrush black(RGB(0, 0, 0));
    dc.FillRect(RECT{0, 0, 32, 32}, &black);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            ASSERT_EQ(image.pixel(x, y) == kBlack, x >= 10 && !ellipse.PtInRegion(x, y)) << x << "," << y;
    EXPECT_EQ(image.pixel(15, 16), kBlack);
    EXPECT_EQ(image.pixel(25, 16), kWhite);

    // Back to the saved clip, and then an intersection with a far region.
    dc.SelectClipRgn(&saved);
    CRgn right;
    right.CreateRectRgn(20, -kFar, kFar, kFar);
    EXPECT_EQ(dc.ExtSelectClipRgn(&right, RGN_AND), SIMPLEREGION);
    dc.GetClipBox(&box);
    EXPECT_EQ(box, (RECT{20, 0, 32, 32}));
}

TEST(Region, CombiningFarRegionsCostsByTheResult)
{
    CRgn quad;
    makePolygon(quad, farQuad(), ALTERNATE);
    CRgn ellipse;
    ellipse.CreateEllipticRgnIndirect(RECT{-kFar, -kFar, kFar, kFar});
    CRgn small;
    small.CreateRectRgn(0, 0, 20, 4);

    // With a small region: pixels, exactly.
    CRgn both;
    both.CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(both.CombineRgn(&quad, &small, RGN_AND), SIMPLEREGION);
    RECT box;
    EXPECT_EQ(both.GetRgnBox(&box), SIMPLEREGION);
    EXPECT_EQ(box, (RECT{10, 0, 20, 4}));

    // Far ones stay in their forms, each pixel answered exactly.
    struct Case {
        int mode;
        bool (*expected)(bool inQuad, bool inEllipse);
    };
    const Case cases[] = {
        {RGN_AND, [](bool q, bool e) { return q && e; }},
        {RGN_OR, [](bool q, bool e) { return q || e; }},
        {RGN_XOR, [](bool q, bool e) { return q != e; }},
        {RGN_DIFF, [](bool q, bool e) { return q && !e; }},
    };
    const POINT probes[] = {{0, 0}, {10, 0}, {kFar - 10, 0}, {kFar - 10, kFar - 10}, {-kFar + 10, 0}, {kFar + 5, 0}};
    for (const Case& c : cases) {
        CRgn result;
        result.CreateRectRgn(0, 0, 0, 0);
        EXPECT_NE(result.CombineRgn(&quad, &ellipse, c.mode), ERROR);
        for (const POINT& p : probes)
            EXPECT_EQ(bool(result.PtInRegion(p)), c.expected(quad.PtInRegion(p), ellipse.PtInRegion(p)))
                << c.mode << " at " << p.x << "," << p.y;
        EXPECT_EQ(result.GetRgnBox(&box), COMPLEXREGION);
        EXPECT_FALSE(result.IsEmpty());
        CRgn copy;
        copy.CopyRgn(&result);
        EXPECT_TRUE(copy.EqualRgn(&result));
        // Filled within the image only.
        result.OffsetRgn(-kFar + 16, 0);
        QImage image = blank();
        CDC dc(image);
        CBrush black(RGB(0, 0, 0));
        dc.FillRgn(&result, &black);
        expectPixels(image, [&](int x, int y) { return result.PtInRegion(x, y); }, "combined");
    }
}

TEST(Region, FrameIsTheRegionLessItsErodedInside)
{
    // Frames of random polygon regions, against eroding pixel by pixel.
    Lcg lcg{5};
    for (int round = 0; round < 40; ++round) {
        std::vector<POINT> points(size_t(lcg.next(3, 7)));
        for (POINT& p : points)
            p = POINT{lcg.next(-6, 38), lcg.next(-6, 38)};
        CRgn region;
        makePolygon(region, points, ALTERNATE);
        const int w = lcg.next(1, 6);
        const int h = lcg.next(1, 6);
        QImage image = blank();
        CDC dc(image);
        CBrush black(RGB(0, 0, 0));
        dc.FrameRgn(&region, &black, w, h);
        expectPixels(
            image,
            [&](int x, int y) {
                if (!region.PtInRegion(x, y))
                    return false;
                for (int dy = -h; dy <= h; ++dy)
                    for (int dx = -w; dx <= w; ++dx)
                        if (!region.PtInRegion(x + dx, y + dy))
                            return true;
                return false;
            },
            "frame");
    }
}

TEST(Region, GraphicsFillsFarRegionsWithinTheClip)
{
    CRgn quad;
    makePolygon(quad, farQuad(), ALTERNATE);
    CRgn ellipse;
    ellipse.CreateEllipticRgnIndirect(RECT{-kFar, -kFar, kFar, kFar});
    CRgn both;
    both.CreateRectRgn(0, 0, 0, 0);
    both.CombineRgn(&quad, &ellipse, RGN_XOR);
    for (CRgn* region : {&quad, &both}) {
        const Gdiplus::Region area = Gdiplus::Region::FromRgn(region);
        EXPECT_FALSE(area.IsEmpty());
        const RECT bounds = area.GetBounds();
        EXPECT_LE(bounds.left, 10);
        EXPECT_GE(bounds.right, kFar - 5);
        QImage image = blank();
        CDC dc(image);
        {
            Gdiplus::Graphics g(&dc);
            g.FillRegion(Gdiplus::SolidBrush(0xFF000000u), area);
        }
        expectPixels(image, [&](int x, int y) { return region->PtInRegion(x, y); }, "graphics fill");
    }
}

} // namespace
