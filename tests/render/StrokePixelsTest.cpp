// Thick, dashed and end-marked strokes drawn on 32-bit images fill their
// bands, dashes, joins and marks without the painter; the pixels must be
// those the painter gives. Each case draws the same small scene (an open
// polyline with sharp and shallow turns and its end marks, a single line
// with marks, a closed triangle) with the direct fills on and off.

#include "Canvas.h"

#include "platform/RasterOptions.h"
#include "platform/Rgn.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct Zoom {
    const char* name;
    int level;
    double factor;   // 0 for the level
};

const Zoom kZooms[] = {{"1/2", -1, 0.0}, {"1x", 0, 0.0}, {"4x", 2, 0.0}, {"1.37x", 0, 1.37}};

struct Marks {
    const char* name;
    std::int16_t start, end;
};

const Marks kMarks[] = {{"none", 0, 0},     {"filled arrows", 2, 4}, {"hollow arrows", 1, 3},
                        {"dots", 8, 9},     {"tick and cross", 11, 13}, {"line arrows", 14, 15}};

// Pen position and end: blade inside, centred, outside; round inside, centred.
const BYTE kPenShapes[] = {0xC0, 0xD0, 0xE0, 0x40, 0x50};
const int kWidths[] = {2, 3, 4, 7, 12};
const BYTE kDashes[] = {0, 1, 3};

QImage drawScene(const Zoom& zoom, int width, BYTE flags, const Marks& marks, bool direct, POINT origin = {0, 0})
{
    RasterOptions::directPolygonFills = direct;
    Canvas c(320, 240);
    c.dc->SetViewportOrg(origin.x, origin.y);
    c.doc.SetZoomLevel(zoom.level);
    c.doc.SetZoomFactor(zoom.factor);
    c.ctx->SetPenModel(ColorPen(kRedColor, width, flags));
    const LongPoint open[6] = {Pt(12, 20), Pt(70, 24), Pt(40, 60), Pt(110, 58), Pt(118, 110), Pt(20, 100)};
    c.ctx->DrawPolyline(open, 6, false, marks.start, marks.end);
    c.ctx->SetPenModel(ColorPen(RGB(20, 90, 200), width, flags));
    c.ctx->DrawLine(Pt(30, 130), Pt(135, 118), marks.start, marks.end, kExtendBoth);
    const LongPoint triangle[3] = {Pt(100, 30), Pt(150, 80), Pt(90, 90)};
    c.ctx->DrawPolyline(triangle, 3, true);
    RasterOptions::directPolygonFills = true;
    return c.image;
}

TEST(StrokePixels, DirectFillsGiveThePaintersPixels)
{
    int index = 0;
    for (int width : kWidths)
        for (BYTE dash : kDashes)
            for (BYTE shape : kPenShapes) {
                // Every mark and zoom comes round with many pens.
                const Marks& marks = kMarks[index % std::size(kMarks)];
                const Zoom& zoom = kZooms[index % std::size(kZooms)];
                ++index;
                const BYTE flags = BYTE(shape | dash);
                const QImage direct = drawScene(zoom, width, flags, marks, true);
                const QImage painter = drawScene(zoom, width, flags, marks, false);
                const std::string name = "width " + std::to_string(width) + ", flags " + std::to_string(flags) +
                                         ", marks " + marks.name + ", zoom " + zoom.name;
                ASSERT_GT(CountInk(direct), 200) << name;
                ASSERT_EQ(CountDifferingPixels(direct, painter), 0) << name;
            }
}

// Wide dashed segments drawn one by one, each with a pen of its own (as a
// drawing of many lines is): a star of directions (the axes, the diagonals,
// and runs a step off an axis), every dash style, pens 2 to 9 points, at
// fractional zooms, moved origins and under clips that cut dashes. Dashes
// filled straight into the picture must be the pixels of the painter's
// fill of their region. A short polyline of single segments after the star
// carries the dash phase from one segment to the next.
TEST(StrokePixels, DashedSingleSegmentsGiveThePaintersPixels)
{
    struct Setting {
        const char* name;
        const Zoom& zoom;
        POINT origin;
        int clip;   // 0 none, 1 a rectangle, 2 two rectangles and an ellipse
    };
    const Setting settings[] = {{"1x", kZooms[1], {0, 0}, 0},           {"1.37x, clipped", kZooms[3], {0, 0}, 1},
                                {"4x, moved", kZooms[2], {-230, -170}, 0}, {"1/2, complex clip", kZooms[0], {0, 0}, 2},
                                {"1x, moved, clipped", kZooms[1], {13, -8}, 2}};
    std::vector<std::pair<double, double>> runs;
    for (int k = 0; k < 40; ++k) {
        const double a = k * 3.141592653589793 / 20;
        runs.emplace_back(std::cos(a) * 52, std::sin(a) * 52);
    }
    for (const auto& [dx, dy] : std::vector<std::pair<double, double>>{{1, 60}, {60, 1}, {-1, 59}, {59, -1.3}})
        runs.emplace_back(dx, dy);
    auto draw = [&](const Setting& s, int width, BYTE shape, bool direct) {
        RasterOptions::directPolygonFills = direct;
        Canvas c(320, 240);
        c.dc->SetViewportOrg(s.origin.x, s.origin.y);
        if (s.clip == 1) {
            c.dc->IntersectClipRect(RECT{37, 29, 251, 203});
        } else if (s.clip == 2) {
            CRgn a, b, ab, all;
            a.CreateRectRgn(10, 10, 150, 110);
            b.CreateRectRgn(120, 90, 300, 230);
            ab.CreateRectRgn(0, 0, 0, 0);
            ab.CombineRgn(&a, &b, RGN_OR);
            CRgn e;
            e.CreateEllipticRgnIndirect(RECT{30, 120, 160, 235});
            all.CreateRectRgn(0, 0, 0, 0);
            all.CombineRgn(&ab, &e, RGN_OR);
            c.dc->SelectClipRgn(&all);
        }
        c.doc.SetZoomLevel(s.zoom.level);
        c.doc.SetZoomFactor(s.zoom.factor);
        int index = 0;
        for (const auto& [dx, dy] : runs) {
            const BYTE style = BYTE(1 + index % 15);
            const COLORREF colour = RGB(40 + index * 5 % 200, 200 - index * 3 % 150, 30 + index * 7 % 220);
            c.ctx->SetPenModel(ColorPen(colour, width, BYTE(shape | style)));
            const double x = 80.3 + (index % 3) * 0.37, y = 75.6 + (index % 5) * 0.21;
            c.ctx->MoveTo(Pt(x + dx * 0.1, y + dy * 0.1));
            c.ctx->LineTo(Pt(x + dx, y + dy));
            ++index;
        }
        c.ctx->SetPenModel(ColorPen(RGB(0, 90, 200), width, BYTE(shape | 3)));
        c.ctx->MoveTo(Pt(150, 20));
        for (const LongPoint& p : {Pt(197.5, 31), Pt(160, 62.25), Pt(210, 140), Pt(230, 40)})
            c.ctx->LineTo(p);
        RasterOptions::directPolygonFills = true;
        return c.image;
    };
    int index = 0;
    for (const Setting& s : settings)
        for (int width : {2, 3, 4, 6, 9}) {
            const BYTE shape = kPenShapes[index++ % std::size(kPenShapes)];
            const QImage direct = draw(s, width, shape, true);
            const QImage painter = draw(s, width, shape, false);
            const std::string name = std::string(s.name) + ", width " + std::to_string(width);
            ASSERT_GT(CountInk(direct), 1500) << name;
            ASSERT_EQ(CountDifferingPixels(direct, painter), 0) << name;
        }
}

// Wide segments of the same run and rise at many places, each band found
// from the offsets the thread remembers from the first: the same pixels as
// each found afresh on a thread of its own (which remembers nothing).
TEST(StrokePixels, BandsOfLikeSegmentsAnywhereAreTheirOwn)
{
    struct Run {
        double dx, dy;
    };
    const Run runs[] = {{40, 13}, {0, 25}, {30, 0}, {-17, 22}, {9.37, -31.5}};
    std::vector<std::pair<LongPoint, LongPoint>> segments;
    for (int k = 0; k < 12; ++k) {
        for (const Run& r : runs) {
            const double x = 10 + (k % 4) * 52.3 + r.dx * 0.01, y = 12 + (k / 4) * 55.7;
            const double x0 = r.dx < 0 ? x - r.dx : x;
            segments.emplace_back(Pt(x0, y), Pt(x0 + r.dx, y + r.dy));
        }
    }
    for (const int width : {2, 3, 6}) {
        for (const BYTE shape : {BYTE(0xD0), BYTE(0xC0)}) {
            Canvas together(320, 240), apart(320, 240);
            together.ctx->SetPenModel(ColorPen(kRedColor, width, shape));
            for (const auto& [a, b] : segments)
                together.ctx->DrawLine(a, b, 0, 0, kExtendBoth);
            apart.ctx->SetPenModel(ColorPen(kRedColor, width, shape));
            for (const auto& segment : segments) {
                std::thread alone([&] { apart.ctx->DrawLine(segment.first, segment.second, 0, 0, kExtendBoth); });
                alone.join();
            }
            const std::string name = "width " + std::to_string(width) + ", shape " + std::to_string(shape);
            ASSERT_GT(CountInk(together.image), 1000) << name;
            EXPECT_EQ(CountDifferingPixels(together.image, apart.image), 0) << name;
        }
    }
}

// The device context's origin moves the scene by whole pixels: the direct
// fills place it as the painter does, and leave to the painter what lies
// too far out for them.
TEST(StrokePixels, DirectFillsGiveThePaintersPixelsAtAnyOrigin)
{
    struct Case {
        POINT origin;
        bool inked;
    };
    const Case cases[] = {{{-37, 21}, true}, {{13, -8}, true}, {{150, 90}, true}, {{-20000, 5}, false},
                          {{3, 16500}, false}};
    for (const Case& c : cases) {
        for (int width : {2, 5}) {
            const std::string name = "origin " + std::to_string(c.origin.x) + ", " + std::to_string(c.origin.y) +
                                     ", width " + std::to_string(width);
            const QImage direct = drawScene(kZooms[1], width, 0xD0, kMarks[1], true, c.origin);
            const QImage painter = drawScene(kZooms[1], width, 0xD0, kMarks[1], false, c.origin);
            if (c.inked) {
                ASSERT_GT(CountInk(direct), 200) << name;
            }
            ASSERT_EQ(CountDifferingPixels(direct, painter), 0) << name;
        }
    }
}

} // namespace
