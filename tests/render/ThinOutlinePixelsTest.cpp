// The outlines drawn straight to the device context (upright rectangles,
// polylines and lines with a one-pixel solid pen, ellipses smaller than a
// pixel) must leave the pixels their segments leave when each goes through
// the segment operations and the curve walk: many
// small and large rectangles, some flat or a point, open and closed
// polylines of 3 to 7 points, some with repeated points, lines every way
// with either, both or neither end lengthened, ellipses from a point to a
// few pixels across, some turned, some across the picture's
// edges, at
// zooms that shift the pen's ends by fractions of a pixel, with every pen
// position and end, thin and wider pens, dashed pens and translucent ones,
// end marks, a moved origin and a clip, through the view's mapper and
// through a plain factor mapper.

#include "Canvas.h"

#include "render/EndMarks.h"
#include "render/FactorMapper.h"
#include "render/RenderOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

struct Zoom {
    const char* name;
    int level;
    double factor;   // 0 for the level
};

// Fit zooms of large drawings shrink a point to a tenth of a pixel.
const Zoom kZooms[] = {{"0.103x", 0, 0.103}, {"0.37x", 0, 0.37}, {"1/2", -1, 0.0},
                       {"1x", 0, 0.0},       {"1.37x", 0, 1.37}, {"4x", 2, 0.0}};

struct Pen {
    int code;
    BYTE flags;   // position and end in the high nibble, dash style in the low
    int opacity;
};

// Blade inside, centred, outside; round inside, centred, outside; a
// fraction of a point; two points (wider than a pixel at most zooms);
// dashed; translucent.
const Pen kPens[] = {{1, 0xC0, 255},   {1, 0xD0, 255}, {1, 0xE0, 255}, {1, 0x40, 255}, {1, 0x50, 255},
                     {1, 0x60, 255},   {129, 0xD0, 255}, {193, 0xE0, 255}, {2, 0xD0, 255}, {1, 0xD1, 255},
                     {1, 0xD0, 128}};

struct Rect {
    LongPoint a, b;
};

// Rectangles in points over a picture of 160 x 120 pixels at the zoom: the
// corners given either way round, flat ones, single points, and some across
// the picture's edges.
std::vector<Rect> Rectangles(double zoom)
{
    std::mt19937 random(7);
    const double width = kWidth / zoom, height = kHeight / zoom;
    std::uniform_real_distribution<double> x(-0.1 * width, 1.05 * width), y(-0.1 * height, 1.05 * height);
    std::uniform_real_distribution<double> size(0, 0.3 * width);
    std::vector<Rect> out;
    for (int i = 0; i < 60; ++i) {
        const double x0 = x(random), y0 = y(random);
        double w = size(random), h = size(random);
        if (i % 10 == 3)
            w = 0;
        if (i % 10 == 7)
            h = 0;
        if (i % 20 == 9)
            w = h = 0;
        if (i % 3 == 0)
            out.push_back({Pt(x0 + w, y0 + h), Pt(x0, y0)});
        else
            out.push_back({Pt(x0, y0), Pt(x0 + w, y0 + h)});
    }
    return out;
}

struct Case {
    Zoom zoom;
    Pen pen;
    bool viewMapper;
    POINT origin;
    bool clipped;
};

// Draws the objects of a case at its zoom (the zoom in pixels a point).
using Draw = std::function<void(CDrawContext&, double zoom)>;

QImage Paint(const Case& c, const Draw& draw, bool direct)
{
    RenderOptions::directThinOutlines = direct;
    Canvas canvas(kWidth, kHeight);
    canvas.doc.SetZoomLevel(c.zoom.level);
    canvas.doc.SetZoomFactor(c.zoom.factor);
    const double zoom = c.zoom.factor != 0.0 ? c.zoom.factor : std::ldexp(1.0, c.zoom.level);
    CFactorMapper factorMapper(zoom, LongPoint{});
    CDrawContext factorContext(canvas.dc.get(), &factorMapper, &canvas.doc.Tables());
    CDrawContext& ctx = c.viewMapper ? *canvas.ctx : factorContext;
    canvas.dc->SetViewportOrg(c.origin);
    if (c.clipped)
        canvas.dc->IntersectClipRect(
            RECT{9 - c.origin.x, 14 - c.origin.y, kWidth - 21 - c.origin.x, kHeight - 11 - c.origin.y});
    PenModel pen = ColorPen(RGB(30, 90, 200), c.pen.code, c.pen.flags);
    pen.m_opacity = c.pen.opacity;
    ctx.SetPenModel(pen);
    draw(ctx, zoom);
    RenderOptions::directThinOutlines = true;
    return canvas.image;
}

// Every zoom with every pen, origins and clips coming round with them: the
// pictures drawn directly and through the segment operations are the same.
void ExpectSamePixels(const Draw& draw)
{
    int index = 0;
    for (const Zoom& zoom : kZooms) {
        for (const Pen& pen : kPens) {
            const POINT origins[] = {{0, 0}, {-7, 5}, {13, -3}};
            const Case c{zoom, pen, index % 4 != 1, origins[index % 3], index % 2 == 1};
            ++index;
            const QImage direct = Paint(c, draw, true);
            const QImage segments = Paint(c, draw, false);
            const std::string name = std::string("zoom ") + zoom.name + ", pen " + std::to_string(pen.code) +
                                     " flags " + std::to_string(pen.flags) + " opacity " +
                                     std::to_string(pen.opacity) + (c.viewMapper ? ", view mapper" : ", factor") +
                                     (c.clipped ? ", clipped" : "") + ", origin " + std::to_string(c.origin.x) +
                                     "," + std::to_string(c.origin.y);
            ASSERT_GT(CountInk(segments), 300) << name;
            EXPECT_EQ(CountDifferingPixels(direct, segments), 0) << name;
        }
    }
}

// A line after each object: it starts where the object left the current
// point and the DC's position.
void LineOnFrom(CDrawContext& ctx, const LongPoint& p, double zoom)
{
    ctx.LineTo(LongPoint{WrapAdd(p.x, Units(3 / zoom)), p.y});
}

TEST(ThinOutlinePixels, UprightRectanglesLeaveTheirSidesPixels)
{
    ExpectSamePixels([](CDrawContext& ctx, double zoom) {
        for (const Rect& r : Rectangles(zoom)) {
            ctx.DrawRect(r.a, r.b, 0);
            LineOnFrom(ctx, r.a, zoom);
        }
    });
}

TEST(ThinOutlinePixels, PolylinesLeaveTheirSegmentsPixels)
{
    ExpectSamePixels([](CDrawContext& ctx, double zoom) {
        std::mt19937 random(11);
        const double width = kWidth / zoom, height = kHeight / zoom;
        std::uniform_real_distribution<double> x(-0.1 * width, 1.1 * width), y(-0.1 * height, 1.1 * height);
        std::uniform_real_distribution<double> step(-0.15 * width, 0.15 * width);
        for (int i = 0; i < 40; ++i) {
            const int count = 3 + i % 5;
            std::vector<LongPoint> points;
            double px = x(random), py = y(random);
            for (int k = 0; k < count; ++k) {
                points.push_back(Pt(px, py));
                // Now and then a point twice, or a step along an axis.
                if (!(i % 7 == 2 && k == 1))
                    px += step(random);
                if (i % 5 != 4)
                    py += step(random);
            }
            const bool closed = i % 3 == 0;
            // End marks on some open ones: those keep the walk.
            const std::int16_t mark = !closed && i % 8 == 5 ? 2 : 0;
            ctx.DrawPolyline(points.data(), count, closed, mark, mark);
            LineOnFrom(ctx, points.back(), zoom);
        }
    });
}

TEST(ThinOutlinePixels, LinesLeaveTheirSegmentsPixels)
{
    ExpectSamePixels([](CDrawContext& ctx, double zoom) {
        std::mt19937 random(5);
        const double width = kWidth / zoom, height = kHeight / zoom;
        std::uniform_real_distribution<double> x(-0.1 * width, 1.1 * width), y(-0.1 * height, 1.1 * height);
        std::uniform_real_distribution<double> step(-0.2 * width, 0.2 * width);
        const int extends[] = {kExtendBoth, kExtendStart, kExtendEnd, 0};
        for (int i = 0; i < 160; ++i) {
            const double x0 = x(random), y0 = y(random);
            double dx = step(random), dy = step(random);
            // Along the axes, short, and of no length now and then.
            if (i % 9 == 1)
                dx = 0;
            if (i % 9 == 2)
                dy = 0;
            if (i % 9 == 3)
                dx = dy = 0;
            if (i % 9 == 4) {
                dx /= 40;
                dy /= 40;
            }
            const LongPoint a = Pt(x0, y0), b = Pt(x0 + dx, y0 + dy);
            // End marks on some: those keep the walk.
            const std::int16_t mark = i % 11 == 6 ? 2 : 0;
            ctx.DrawLine(a, b, mark, mark, extends[i % 4]);
            if (i % 5 == 0)
                LineOnFrom(ctx, b, zoom);
        }
    });
}

TEST(ThinOutlinePixels, SmallEllipsesLeaveTheirWalksPixels)
{
    ExpectSamePixels([](CDrawContext& ctx, double zoom) {
        std::mt19937 random(3);
        std::uniform_real_distribution<double> x(-2, kWidth + 2), y(-2, kHeight + 2), radius(0, 3.5), unit(0, 1);
        for (int i = 0; i < 300; ++i) {
            // Radii in pixels, about the limit of two.
            const double rx = i % 6 == 0 ? 0 : radius(random), ry = i % 4 == 1 ? rx : radius(random);
            const Fixed turn = i % 3 == 0 ? Fixed(unit(random) * (360 << 16)) : 0;
            ctx.DrawEllipse(Pt(x(random) / zoom, y(random) / zoom), Pt(rx / zoom, ry / zoom), turn);
            if (i % 7 == 0)
                LineOnFrom(ctx, Pt(x(random) / zoom, y(random) / zoom), zoom);
        }
    });
}

// The lines' ends are placed without the trigonometry when the pixels of a
// range around the direction's own shift agree: the shift the trigonometry
// gives must lie in that range for every direction and pen extent.
TEST(ThinOutlinePixels, PenEndShiftLiesNearTheDirectionsOwn)
{
    std::mt19937 random(9);
    std::uniform_real_distribution<double> unit(-1, 1), fraction(0, 1);
    double worst = 0;
    for (int i = 0; i < 200000; ++i) {
        double x = unit(random) * std::pow(10, fraction(random) * 9);
        double y = unit(random) * std::pow(10, fraction(random) * 9);
        if (i % 7 == 0)
            x = std::round(x);
        if (i % 11 == 0)
            y = std::round(y);
        if (i % 13 == 0)
            y = 0;
        const Fixed e = Fixed(unit(random) * std::pow(2, fraction(random) * 31));
        const double length = std::hypot(x, y);
        if (length == 0)
            continue;   // no direction: the shift is worked out
        const LongPoint shift = PenEndShift(e, x, y);
        const double reach = std::abs(double(e)) * 5.0 / 65536.0 + 1.0;
        const double off = std::max(std::abs(shift.x - double(e) * (x / length)),
                                    std::abs(shift.y - double(e) * (y / length)));
        worst = std::max(worst, off / reach);
        ASSERT_LE(off, reach) << "e " << e << ", direction " << x << ", " << y;
    }
    // The range is not so wide that it says nothing.
    EXPECT_GT(worst, 0.2);
}

// At the zoom that fits a large drawing the pen's half width moves a line's
// end by about half a pixel: many lines whose ends lie at every fraction of
// a pixel, each lengthened, leave the pixels of the exact moves.
TEST(ThinOutlinePixels, LinesLengthenedByFractionsOfAPixel)
{
    const Zoom fit{"0.103x", 0, 0.103};
    for (const BYTE flags : {BYTE(0xD0), BYTE(0xE0), BYTE(0xC0)}) {
        const Case c{fit, Pen{1, flags, 255}, true, POINT{0, 0}, false};
        const Draw draw = [](CDrawContext& ctx, double zoom) {
            std::mt19937 random(unsigned(ctx.GetPenModel().m_flags));
            std::uniform_real_distribution<double> unit(0, 1);
            for (int i = 0; i < 3000; ++i) {
                // Pixel corners on a grid, ends at fractions of a pixel.
                const double x0 = (4 + (i % 60) * 2.5 + unit(random)) / zoom;
                const double y0 = (4 + (i / 60) * 2.2 + unit(random)) / zoom;
                const double angle = unit(random) * 6.283185307179586;
                const double length = (0.5 + 2 * unit(random)) / zoom;
                ctx.DrawLine(Pt(x0, y0), Pt(x0 + length * std::cos(angle), y0 + length * std::sin(angle)), 0, 0,
                             kExtendBoth);
            }
        };
        const QImage direct = Paint(c, draw, true);
        const QImage segments = Paint(c, draw, false);
        ASSERT_GT(CountInk(segments), 3000) << int(flags);
        EXPECT_EQ(CountDifferingPixels(direct, segments), 0) << int(flags);
    }
}

} // namespace
