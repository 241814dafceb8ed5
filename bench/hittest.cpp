// Finding the object under the mouse in a drawing of 100,000 objects: half
// lines, half polygons (open and closed, some filled, some smoothed), hit
// from the front object back, as the view picks, for query points spread
// over the drawing. Beside it, in the same run, the least any hit test must
// do: the distance from the point to every straight segment of the same
// drawing in plain doubles. The figure is the time per query and the ratio
// of the two.

#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "render/Mapper.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 16000;   // a large plan: most points hit nothing, so most queries scan every object
constexpr int kHeight = 12000;
constexpr int kLines = 50000;
constexpr int kPolygons = 50000;
constexpr int kQueries = 64;

struct Drawing {
    std::vector<std::unique_ptr<CVQShape>> shapes;   // back to front
    // The straight segments of the same shapes, for the baseline.
    std::vector<std::array<double, 4>> segments;
    std::vector<POINT> queries;
};

LongPoint Units(double x, double y)
{
    return {Fixed(x * 65536.0), Fixed(y * 65536.0)};
}

const Drawing& TheDrawing()
{
    static const Drawing drawing = [] {
        Drawing d;
        std::mt19937 random(4711);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-40, 40);
        auto addSegment = [&](const LongPoint& a, const LongPoint& b) {
            d.segments.push_back({a.x / 65536.0, a.y / 65536.0, b.x / 65536.0, b.y / 65536.0});
        };
        for (int i = 0; i < kLines; ++i) {
            const double x0 = x(random), y0 = y(random);
            auto line = std::make_unique<CVQLineShape>(Units(x0, y0), Units(x0 + step(random), y0 + step(random)), 0);
            line->UpdateExtents();
            addSegment(line->GetShapePoint(0), line->GetShapePoint(1));
            d.shapes.push_back(std::move(line));
        }
        for (int i = 0; i < kPolygons; ++i) {
            const int n = 3 + int(random() % 6);
            const bool closed = random() % 2 == 0;
            const std::int32_t kind = random() % 5 == 0 ? CVQPolygonShape::kPolySpline : CVQPolygonShape::kPolygon;
            auto poly = std::make_unique<CVQPolygonShape>(kind, n, closed);
            double px = x(random), py = y(random);
            for (int k = 0; k < n; ++k) {
                poly->SetShapePoint(k, Units(px, py));
                px += step(random);
                py += step(random);
            }
            if (closed && random() % 3 == 0) {
                FillModel fill;
                fill.m_kind = kPaintColor;
                fill.m_value = 0x00FF0000;
                poly->SetFillModel(fill);
            }
            poly->UpdateExtents();
            for (int k = 1; k < n; ++k)
                addSegment(poly->GetShapePoint(k - 1), poly->GetShapePoint(k));
            if (closed)
                addSegment(poly->GetShapePoint(n - 1), poly->GetShapePoint(0));
            d.shapes.push_back(std::move(poly));
        }
        for (int i = 0; i < kQueries; ++i)
            d.queries.push_back({LONG(x(random)), LONG(y(random))});
        return d;
    }();
    return drawing;
}

// The front object under the point, or -1.
int HitFromTheFront(const Drawing& d, const POINT& q, const CMapper& mapper)
{
    for (int i = int(d.shapes.size()) - 1; i >= 0; --i)
        if (d.shapes[size_t(i)]->HitTest(q, mapper))
            return i;
    return -1;
}

// The nearest straight segment, with no early end: the floor of the work.
double NearestSegment(const Drawing& d, const POINT& q)
{
    double best = 1e300;
    for (const auto& s : d.segments) {
        const double dx = s[2] - s[0], dy = s[3] - s[1];
        const double len = dx * dx + dy * dy;
        double t = len > 0 ? ((q.x - s[0]) * dx + (q.y - s[1]) * dy) / len : 0;
        t = std::clamp(t, 0.0, 1.0);
        const double ex = s[0] + t * dx - q.x, ey = s[1] + t * dy - q.y;
        best = std::min(best, ex * ex + ey * ey);
    }
    return best;
}

double g_shapeSeconds = 0;

void BM_HitTestShapes(benchmark::State& state)
{
    const Drawing& d = TheDrawing();
    const CMapper mapper;
    double total = 0;
    int hits = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const POINT& q : d.queries) {
            const int hit = HitFromTheFront(d, q, mapper);
            hits += hit >= 0;
            benchmark::DoNotOptimize(hit);
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    g_shapeSeconds = total / double(state.iterations()) / kQueries;
    state.counters["ms/query"] = g_shapeSeconds * 1000.0;
    state.counters["hit share"] = double(hits) / double(state.iterations()) / kQueries;
}
BENCHMARK(BM_HitTestShapes)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_PlainSegmentDistance(benchmark::State& state)
{
    const Drawing& d = TheDrawing();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (const POINT& q : d.queries)
            benchmark::DoNotOptimize(NearestSegment(d, q));
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double seconds = total / double(state.iterations()) / kQueries;
    state.counters["ms/query"] = seconds * 1000.0;
    if (g_shapeSeconds > 0 && seconds > 0)
        state.counters["shapes_over_plain"] = g_shapeSeconds / seconds;
}
BENCHMARK(BM_PlainSegmentDistance)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
