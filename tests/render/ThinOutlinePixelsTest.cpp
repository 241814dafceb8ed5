// The outlines drawn straight to the device context (upright rectangles and
// polylines with a one-pixel solid pen) must leave the pixels their segments
// leave when each goes through the segment operations: many small and large
// rectangles, some flat or a point, open and closed polylines of 3 to 7
// points, some with repeated points, some across the picture's edges, at
// zooms that shift the pen's ends by fractions of a pixel, with every pen
// position and end, thin and wider pens, dashed pens and translucent ones,
// end marks, a moved origin and a clip, through the view's mapper and
// through a plain factor mapper.

#include "Canvas.h"

#include "render/FactorMapper.h"
#include "render/RenderOptions.h"

#include <gtest/gtest.h>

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
    canvas.doc.m_zoomLevel = c.zoom.level;
    canvas.doc.m_zoomFactor = c.zoom.factor;
    const double zoom = c.zoom.factor != 0.0 ? c.zoom.factor : std::ldexp(1.0, c.zoom.level);
    CFactorMapper factorMapper(zoom, LongPoint{});
    CDrawContext factorContext(canvas.dc.get(), &factorMapper, &canvas.doc);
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

} // namespace
