// Regions as hit tests and fills use them: a path closed into a region,
// moved by the viewport origin and asked about a point; a region filled and
// set as the clip of a screen-sized image. Each at a drawing's usual size
// and reaching near the ends of the coordinate range, which should cost the
// same.

#include "platform/Brush.h"
#include "platform/DC.h"
#include "platform/RasterOptions.h"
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

// An arrowhead as a dimension's end mark is drawn at the highest zoom, where
// one point is 16,384 pixels: the notched mark reaches far beyond the
// screen-sized image, which shows its tip. It is painted, then framed one
// point wide. range(0): 1 frames it from the outline's runs (as drawn), 0
// from the region over the image widened by the frame (as before); the
// plain fill of the same region is the baseline.
void WideArrowhead(CRgn& region)
{
    constexpr int kPoint = 16384;
    const POINT tip{430, 350};
    const POINT polygon[4] = {tip, {tip.x + 9 * kPoint, tip.y - 3 * kPoint}, {tip.x + 3 * kPoint, tip.y},
                              {tip.x + 9 * kPoint, tip.y + 3 * kPoint}};
    region.CreatePolygonRgn(polygon, 4, ALTERNATE);
}

void BM_WideArrowheadFrame(benchmark::State& state)
{
    QImage image(1000, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc(image);
    CBrush brush(RGB(30, 60, 90));
    CRgn region;
    WideArrowhead(region);
    RasterOptions::wideFrames = state.range(0) != 0;
    for (auto _ : state)
        dc.FrameRgn(&region, &brush, 16384, 16384);
    RasterOptions::wideFrames = true;
}
BENCHMARK(BM_WideArrowheadFrame)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_WideArrowheadFill(benchmark::State& state)
{
    QImage image(1000, 800, QImage::Format_RGB32);
    image.fill(Qt::white);
    CDC dc(image);
    CBrush brush(RGB(30, 60, 90));
    CRgn region;
    WideArrowhead(region);
    for (auto _ : state)
        dc.FillRgn(&region, &brush);
}
BENCHMARK(BM_WideArrowheadFill)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
