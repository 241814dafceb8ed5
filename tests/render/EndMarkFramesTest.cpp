// Arrowheads are framed from their outline's runs of pixels; the frames must
// be those made from the outline's region. Every arrow style at several pen
// widths and zooms, lines in all directions, with and without a clip that
// cuts through the marks.

#include "Canvas.h"

#include "platform/RasterOptions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct Zoom {
    const char* name;
    int level;
    double factor;   // 0 for the level
};

const Zoom kZooms[] = {{"1/2", -1, 0.0}, {"1x", 0, 0.0}, {"4x", 2, 0.0}, {"1.37x", 0, 1.37}};
const int kWidths[] = {1, 2, 4, 7, 12, 16};

QImage drawMarks(const Zoom& zoom, int width, std::int16_t style, bool clipped, bool runs)
{
    RasterOptions::directFrames = runs;
    Canvas c(320, 240);
    c.doc.SetZoomLevel(zoom.level);
    c.doc.SetZoomFactor(zoom.factor);
    if (clipped)
        c.dc->IntersectClipRect(RECT{37, 29, 251, 183});
    // Lines out from a centre in twelve directions, marks at both ends.
    for (int k = 0; k < 12; ++k) {
        const double a = k * M_PI / 6 + 0.13;
        c.ctx->SetPenModel(ColorPen(RGB(20 * k, 90, 200 - 10 * k), width, 0x10));
        c.ctx->DrawLine(Pt(80 + 22 * std::cos(a), 60 + 22 * std::sin(a)), Pt(80 + 70 * std::cos(a), 60 + 55 * std::sin(a)),
                        style, style);
    }
    RasterOptions::directFrames = true;
    return c.image;
}

TEST(EndMarkFrames, RunsGiveTheRegionsFrames)
{
    int index = 0;
    for (std::int16_t style = 1; style <= 6; ++style)
        for (int width : kWidths)
            for (bool clipped : {false, true}) {
                const Zoom& zoom = kZooms[index++ % std::size(kZooms)];
                const QImage runs = drawMarks(zoom, width, style, clipped, true);
                const QImage pixels = drawMarks(zoom, width, style, clipped, false);
                const std::string name = "style " + std::to_string(style) + ", width " + std::to_string(width) +
                                         (clipped ? ", clipped" : "") + ", zoom " + zoom.name;
                ASSERT_GT(CountInk(runs), 150) << name;
                ASSERT_EQ(CountDifferingPixels(runs, pixels), 0) << name;
            }
}

} // namespace
