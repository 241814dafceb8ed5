// Regions as hit tests and fills use them: a path closed into a region,
// moved by the viewport origin and asked about a point; a region filled and
// set as the clip of a screen-sized image. Each at a drawing's usual size
// and reaching near the ends of the coordinate range, which should cost the
// same.

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/Rgn.h"

#include <QImage>

#include <benchmark/benchmark.h>

namespace {

// A rounded outline as fill shapes trace it: an ellipse and a slanting
// polygon, their size a multiple of the image's.
void TraceOutline(CDC& dc, int scale)
{
    dc.BeginPath();
    dc.Ellipse(RECT{-4 * scale, -3 * scale, 4 * scale, 3 * scale});
    const POINT corners[5] = {{-scale, -2 * scale}, {3 * scale, -scale}, {2 * scale, 3 * scale},
                              {-2 * scale, 2 * scale}, {-3 * scale, 0}};
    dc.Polygon(corners, 5);
    dc.EndPath();
}

// range(0): the outline's scale.
void BM_HitTest(benchmark::State& state)
{
    const int scale = int(state.range(0));
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    int hits = 0;
    for (auto _ : state) {
        memory.SetViewportOrg(400, 300);
        TraceOutline(memory, scale);
        CRgn region;
        memory.PathToRegion(region);
        region.OffsetRgn(-400, -300);
        hits += region.PtInRegion(10, 20);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_HitTest)->Arg(100)->Arg(1 << 27)->Unit(benchmark::kMicrosecond);

void BM_FillAndClip(benchmark::State& state)
{
    const int scale = int(state.range(0));
    QImage image(1000, 800, QImage::Format_RGB32);
    CDC dc(image);
    dc.SetViewportOrg(500, 400);
    CBrush brush(RGB(30, 60, 90));
    for (auto _ : state) {
        TraceOutline(dc, scale);
        CRgn region;
        dc.PathToRegion(region);
        dc.SelectClipRgn(&region);
        region.OffsetRgn(-500, -400);
        dc.FillRgn(&region, &brush);
        dc.FrameRgn(&region, &brush, 2, 2);
        dc.SelectClipRgn(nullptr);
    }
}
BENCHMARK(BM_FillAndClip)->Arg(100)->Arg(1 << 27)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
