// Add and Subtract of two overlapping closed polygons of 10,000 vertices
// each (two offset near-circles with a fine zigzag in their radius, so that
// no two edges are collinear), against a plain pass over the two outlines' edges: each edge made
// as the operations make it and its area term summed. The ratio of each
// operation to the plain pass is reported as a counter.

#include "model/Edge.h"
#include "model/VQPolygonShape.h"
#include "tools/OutlineAdd.h"
#include "tools/OutlineSubtract.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kVertices = 10000;

// A closed polygon about the centre, radius r units, the radius rippling by
// a small amount from vertex to vertex.
std::unique_ptr<CVQPolygonShape> NearCircle(double cx, double cy, double r)
{
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, kVertices, true);
    for (int i = 0; i < kVertices; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / kVertices;
        const double rr = r + ((i & 1) ? 0.25 : -0.25);
        p->SetShapePoint(i, LongPoint{Fixed(std::lround((cx + rr * std::cos(a)) * 65536.0)),
                                      Fixed(std::lround((cy + rr * std::sin(a)) * 65536.0))});
    }
    p->UpdateExtents();
    return p;
}

struct Pair {
    std::unique_ptr<CVQPolygonShape> a = NearCircle(0, 0, 2000);
    std::unique_ptr<CVQPolygonShape> b = NearCircle(1200, 300, 2000);
};

const Pair& ThePair()
{
    static const Pair pair;
    return pair;
}

double g_plainSeconds = 0;

double Seconds(benchmark::State& state, const std::chrono::steady_clock::time_point& start)
{
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? total / double(state.iterations()) : 0;
}

void BM_PlainEdgePass(benchmark::State& state)
{
    const Pair& pair = ThePair();
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long double sum = 0;
        for (const CVQShape* s : {static_cast<const CVQShape*>(pair.a.get()), static_cast<const CVQShape*>(pair.b.get())})
            for (int i = 0; i < s->GetNumEdges(); ++i)
                sum += s->CreateEdge(i)->GetAreaTerm(ScalePair{1, 1});
        benchmark::DoNotOptimize(sum);
    }
    g_plainSeconds = Seconds(state, start);
}
BENCHMARK(BM_PlainEdgePass)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Add(benchmark::State& state)
{
    const Pair& pair = ThePair();
    std::size_t outlines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<CVQShape*> candidates{pair.b.get()};
        std::vector<std::unique_ptr<CVQShape>> results;
        CAddContext context;
        context.Unite(pair.a->CreateCopy(), candidates, results);
        outlines = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    const double seconds = Seconds(state, start);
    state.counters["outlines"] = double(outlines);
    if (g_plainSeconds > 0)
        state.counters["over_plain_pass"] = seconds / g_plainSeconds;
}
BENCHMARK(BM_Add)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Subtract(benchmark::State& state)
{
    const Pair& pair = ThePair();
    std::size_t outlines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<CVQShape*> targets{pair.b.get()};
        std::vector<std::unique_ptr<CVQShape>> results;
        CSubContext context;
        context.Subtract(*pair.a, targets, results);
        outlines = results.size();
        benchmark::DoNotOptimize(results.data());
    }
    const double seconds = Seconds(state, start);
    state.counters["outlines"] = double(outlines);
    if (g_plainSeconds > 0)
        state.counters["over_plain_pass"] = seconds / g_plainSeconds;
}
BENCHMARK(BM_Subtract)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
