// Add and Subtract of two overlapping closed polygons of 10,000 and 50,000
// vertices each (two offset near-circles with a fine zigzag in their radius,
// so that no two edges are collinear), against a plain pass over the two
// outlines' edges: each edge made as the operations make it and its area
// term summed. The ratio of each operation to the plain pass of the same
// size is reported as a counter. Each runs as the program does (looking for
// crossings and classifying points among the edges near them) and, for the
// figure before that, trying every pair of edges and every edge for each
// point (label "every pair").

#include "model/Edge.h"
#include "model/VQPolygonShape.h"
#include "tools/OutlineAdd.h"
#include "tools/OutlineSubtract.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace {

// A closed polygon about the centre, radius r units, the radius rippling by
// a small amount from vertex to vertex.
std::unique_ptr<CVQPolygonShape> NearCircle(int vertices, double cx, double cy, double r)
{
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, vertices, true);
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / vertices;
        const double rr = r + ((i & 1) ? 0.25 : -0.25);
        p->SetShapePoint(i, LongPoint{Fixed(std::lround((cx + rr * std::cos(a)) * 65536.0)),
                                      Fixed(std::lround((cy + rr * std::sin(a)) * 65536.0))});
    }
    p->UpdateExtents();
    return p;
}

struct Pair {
    std::unique_ptr<CVQPolygonShape> a;
    std::unique_ptr<CVQPolygonShape> b;
};

const Pair& ThePair(int vertices)
{
    static std::map<int, Pair> pairs;
    Pair& pair = pairs[vertices];
    if (!pair.a) {
        pair.a = NearCircle(vertices, 0, 0, 2000);
        pair.b = NearCircle(vertices, 1200, 300, 2000);
    }
    return pair;
}

std::map<int, double> g_plainSeconds;

// range(1) == 0: the operations try every pair of edges and walk every
// edge for each point classified, as they did before they looked near.
class EdgeSearch {
public:
    explicit EdgeSearch(bool near)
        : m_grid(CMetaContext::s_gridMinimum), m_bands(OutlineProbe::s_bandsMinimum)
    {
        if (!near)
            CMetaContext::s_gridMinimum = OutlineProbe::s_bandsMinimum = SIZE_MAX;
    }
    ~EdgeSearch()
    {
        CMetaContext::s_gridMinimum = m_grid;
        OutlineProbe::s_bandsMinimum = m_bands;
    }

private:
    std::size_t m_grid;
    std::size_t m_bands;
};

void Figures(benchmark::State& state, double seconds, std::size_t outlines)
{
    state.counters["outlines"] = double(outlines);
    state.counters["ms"] = seconds * 1000.0;
    const double plain = g_plainSeconds[int(state.range(0))];
    if (plain > 0)
        state.counters["over_plain_pass"] = seconds / plain;
    if (state.range(1) == 0)
        state.SetLabel("every pair");
}

double Seconds(benchmark::State& state, const std::chrono::steady_clock::time_point& start)
{
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? total / double(state.iterations()) : 0;
}

void BM_PlainEdgePass(benchmark::State& state)
{
    const Pair& pair = ThePair(int(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long double sum = 0;
        for (const CVQShape* s : {static_cast<const CVQShape*>(pair.a.get()), static_cast<const CVQShape*>(pair.b.get())})
            for (int i = 0; i < s->GetNumEdges(); ++i)
                sum += s->CreateEdge(i)->GetAreaTerm(ScalePair{1, 1});
        benchmark::DoNotOptimize(sum);
    }
    g_plainSeconds[int(state.range(0))] = Seconds(state, start);
}
BENCHMARK(BM_PlainEdgePass)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Add(benchmark::State& state)
{
    const Pair& pair = ThePair(int(state.range(0)));
    const EdgeSearch search(state.range(1) != 0);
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
    Figures(state, Seconds(state, start), outlines);
}
BENCHMARK(BM_Add)->Args({10000, 1})->Args({10000, 0})->Args({50000, 1})->Args({50000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Subtract(benchmark::State& state)
{
    const Pair& pair = ThePair(int(state.range(0)));
    const EdgeSearch search(state.range(1) != 0);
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
    Figures(state, Seconds(state, start), outlines);
}
BENCHMARK(BM_Subtract)->Args({10000, 1})->Args({10000, 0})->Args({50000, 1})->Args({50000, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
