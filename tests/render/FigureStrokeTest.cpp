// Thin outlines of ellipses, circles, arcs and rounded rectangles go into a
// path of one figure, which the device context strokes as a polyline; the
// pixels must be those of the path stroked as a path. Circles from under two
// pixels to large at several zooms and offsets, rotated ellipses, arcs both
// ways, rounded rectangles, thin and wide pens, with and without a clip.

#include "Canvas.h"

#include "platform/RasterOptions.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

struct Zoom {
    const char* name;
    int level;
    double factor;   // 0 for the level
};

const Zoom kZooms[] = {{"1/8", -3, 0.0}, {"1/2", -1, 0.0}, {"1x", 0, 0.0}, {"4x", 2, 0.0}, {"0.33x", 0, 0.33}};

QImage drawFigures(const Zoom& zoom, int widthCode, BYTE ends, bool clipped, bool polylines)
{
    RasterOptions::strokeFiguresAsPolylines = polylines;
    Canvas c(300, 260);
    c.doc.SetZoomLevel(zoom.level);
    c.doc.SetZoomFactor(zoom.factor);
    if (clipped)
        c.dc->IntersectClipRect(RECT{23, 19, 211, 170});
    c.ctx->SetPenModel(ColorPen(RGB(30, 60, 200), widthCode, BYTE(0x10 | ends)));
    // Circles of radius 0.4 to 40 points, at fractional positions.
    for (int k = 0; k < 24; ++k) {
        const double r = 0.4 * std::pow(1.22, k);
        c.ctx->DrawEllipse(Pt(6 + 11.3 * k + 0.37 * (k % 3), 14 + 9.7 * (k % 5)), LongPoint{Units(r), Units(r)}, 0);
    }
    c.ctx->SetPenModel(ColorPen(kRedColor, widthCode, ends));
    for (int k = 0; k < 6; ++k)
        c.ctx->DrawEllipse(Pt(40 + 36 * k, 90), LongPoint{Units(14 + 2 * k), Units(6 + k)}, Fixed(k * 0x1E0000 / 2));
    c.ctx->DrawArc(Pt(60, 140), LongPoint{Units(30), Units(18)}, Pt(90, 140), Pt(60, 122), kArcCounterClockwise, 0);
    c.ctx->DrawArc(Pt(150, 140), LongPoint{Units(25), Units(25)}, Pt(175, 140), Pt(150, 165), kArcClockwise,
                   Fixed(0x0F0000));
    c.ctx->DrawRoundRect(Pt(200, 120), Pt(260, 170), LongPoint{Units(9), Units(6)}, 0);
    RasterOptions::strokeFiguresAsPolylines = true;
    return c.image;
}

TEST(FigureStroke, PolylinesGiveThePathsPixels)
{
    int ink = 0;
    for (const Zoom& zoom : kZooms)
        for (int width : {1, 129, 3, 7})
            for (bool clipped : {false, true}) {
                // Wide pens with blade and with round ends.
                const BYTE ends = width > 2 && clipped ? 0x40 : 0x00;
                const QImage polylines = drawFigures(zoom, width, ends, clipped, true);
                const QImage paths = drawFigures(zoom, width, ends, clipped, false);
                const std::string name = std::string("zoom ") + zoom.name + ", width " + std::to_string(width) +
                                         ", ends " + std::to_string(ends) + (clipped ? ", clipped" : "");
                ASSERT_GT(CountInk(polylines), 0) << name;
                ink += CountInk(polylines);
                ASSERT_EQ(CountDifferingPixels(polylines, paths), 0) << name;
            }
    EXPECT_GT(ink, 5000);
}

// Many small thin figures of a few sizes over the whole picture (the same
// figure at many places, in several colours, some running off the picture
// or across the edges of a clip of two rectangles), their pixels set from
// the records of the figures' shapes or stroked by the painter each.
QImage drawSmallFigures(unsigned seed, QImage::Format format, int clip, int level, bool stamps)
{
    RasterOptions::stampThinFigures = stamps;
    Canvas c(320, 240, format);
    c.doc.SetZoomLevel(level);
    if (clip == 1) {
        c.dc->IntersectClipRect(RECT{17, 13, 251, 201});
    } else if (clip == 2) {
        CRgn a, b, both;
        a.CreateRectRgn(10, 10, 150, 120);
        b.CreateRectRgn(120, 90, 300, 230);
        both.CreateRectRgn(0, 0, 0, 0);
        both.CombineRgn(&a, &b, RGN_OR);
        c.dc->SelectClipRgn(&both);
    }
    std::mt19937 random(seed);
    auto between = [&](double from, double to) { return std::uniform_real_distribution<double>(from, to)(random); };
    const double sizes[] = {0.3, 0.9, 1.6, 2.5, 3.7, 5.2, 8.0, 13.5};
    for (int k = 0; k < 400; ++k) {
        const COLORREF colour = RGB(random() % 256, random() % 256, random() % 256);
        // Blade and round ends, pens of every position, a hairline now and then.
        c.ctx->SetPenModel(ColorPen(colour, random() % 5 == 0 ? 129 : 1, BYTE((random() % 3) << 4 | (random() % 2) << 6)));
        const double r = sizes[random() % std::size(sizes)];
        const LongPoint at = Pt(between(-10, 330) / std::ldexp(1.0, level), between(-10, 250) / std::ldexp(1.0, level));
        switch (random() % 4) {
        case 0:
            c.ctx->DrawEllipse(at, LongPoint{Units(r), Units(r)}, 0);
            break;
        case 1:
            c.ctx->DrawEllipse(at, LongPoint{Units(r * 1.7), Units(r)}, random() % 2 ? Fixed(random() % (360 << 16)) : 0);
            break;
        case 2:
            c.ctx->DrawArc(at, LongPoint{Units(r), Units(r)}, LongPoint{at.x + Units(r), at.y},
                           LongPoint{at.x, at.y + Units(r)}, random() % 2 ? kArcClockwise : kArcCounterClockwise, 0);
            break;
        default:
            c.ctx->DrawRoundRect(at, LongPoint{at.x + Units(r * 2), at.y + Units(r * 1.5)},
                                 LongPoint{Units(r / 2), Units(r / 3)}, 0);
            break;
        }
    }
    RasterOptions::stampThinFigures = true;
    return c.image;
}

TEST(FigureStroke, StampedFiguresGiveThePaintersPixels)
{
    int ink = 0;
    for (const QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied})
        for (int clip : {0, 1, 2})
            for (int level : {-1, 0, 2}) {
                const unsigned seed = unsigned(7 + clip * 13 + level);
                const QImage stamped = drawSmallFigures(seed, format, clip, level, true);
                const QImage painted = drawSmallFigures(seed, format, clip, level, false);
                const std::string name = "format " + std::to_string(int(format)) + ", clip " + std::to_string(clip) +
                                         ", zoom level " + std::to_string(level);
                ASSERT_GT(CountInk(stamped), 500) << name;
                ink += CountInk(stamped);
                EXPECT_EQ(CountDifferingPixels(stamped, painted), 0) << name;
            }
    EXPECT_GT(ink, 20000);
}

} // namespace
