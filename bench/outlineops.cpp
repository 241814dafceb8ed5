// Add and Subtract of two overlapping closed polygons of 10,000, 50,000 and
// 100,000 vertices each (two offset near-circles with a fine zigzag in their radius,
// so that no two edges are collinear), against a plain pass over the two
// outlines' edges: each edge made as the operations make it and its area
// term summed. The ratio of each operation to the plain pass of the same
// size is reported as a counter. Each runs as the program does (looking for
// crossings and classifying points among the edges near them) and, for the
// figure before that, trying every pair of edges and every edge for each
// point (label "every pair"). Each operation is run once first and must give
// its outlines (Add the one outline of the union, Subtract at least one, not
// failing) covering the area the two circles give, within a thousandth,
// before anything is timed: a figure that timed a failed operation would be
// no figure.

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
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979;
// The pair's radius, and where the second one's centre lies from the first's.
constexpr double kRadius = 2000;
constexpr double kOffsetX = 1200;
constexpr double kOffsetY = 300;

// A closed polygon about the centre, radius r units, the radius rippling by
// a small amount from vertex to vertex.
std::unique_ptr<CVQPolygonShape> NearCircle(int vertices, double cx, double cy, double r)
{
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, vertices, true);
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * kPi * i / vertices;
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
        pair.a = NearCircle(vertices, 0, 0, kRadius);
        pair.b = NearCircle(vertices, kOffsetX, kOffsetY, kRadius);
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
BENCHMARK(BM_PlainEdgePass)->Arg(10000)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// What an operation gave: how many outlines, and the area they cover in
// square units.
struct Outcome {
    std::size_t outlines = 0;
    double area = 0;
};

Outcome OutcomeOf(const std::vector<std::unique_ptr<CVQShape>>& results)
{
    Outcome outcome{results.size(), 0};
    for (const auto& r : results)
        outcome.area += std::fabs(double(r->GetArea(ScalePair{1, 1})));
    return outcome;
}

Outcome Add(const Pair& pair)
{
    std::vector<CVQShape*> candidates{pair.b.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CAddContext context;
    context.Unite(pair.a->CreateCopy(), candidates, results);
    benchmark::DoNotOptimize(results.data());
    return OutcomeOf(results);
}

// b less a; nothing when the cut failed.
Outcome Subtract(const Pair& pair)
{
    std::vector<CVQShape*> targets{pair.b.get()};
    std::vector<std::unique_ptr<CVQShape>> results;
    CSubContext context;
    context.Subtract(*pair.a, targets, results);
    benchmark::DoNotOptimize(results.data());
    return context.CutFailed() ? Outcome{} : OutcomeOf(results);
}

// The area the two circles the pair follows share.
double LensArea()
{
    const double d = std::hypot(kOffsetX, kOffsetY);
    return 2 * kRadius * kRadius * std::acos(d / (2 * kRadius)) - d / 2 * std::sqrt(4 * kRadius * kRadius - d * d);
}

// The operation gave at least one outline, covering the area it should
// (within the ripples' share), or the benchmark stops before timing it.
// Add gives the one outline of the union; Subtract the outline of the
// difference and the slivers where the two ripples interleave.
bool GivesItsOutlines(benchmark::State& state, const Outcome& outcome, double area, const char* what)
{
    if (outcome.outlines >= 1 && std::fabs(outcome.area - area) <= area * 1e-3)
        return true;
    state.SkipWithError((std::string(what) + " gave " + std::to_string(outcome.outlines) + " outlines of area "
                         + std::to_string(outcome.area) + ", not " + std::to_string(area))
                            .c_str());
    return false;
}

void BM_Add(benchmark::State& state)
{
    const Pair& pair = ThePair(int(state.range(0)));
    const EdgeSearch search(state.range(1) != 0);
    const Outcome first = Add(pair);
    if (!GivesItsOutlines(state, first, 2 * kPi * kRadius * kRadius - LensArea(), "Add")
        || !(first.outlines == 1 || GivesItsOutlines(state, Outcome{}, 0, "Add")))
        return;
    std::size_t outlines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        outlines = Add(pair).outlines;
    Figures(state, Seconds(state, start), outlines);
}
BENCHMARK(BM_Add)->Args({10000, 1})->Args({10000, 0})->Args({50000, 1})->Args({50000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Subtract(benchmark::State& state)
{
    const Pair& pair = ThePair(int(state.range(0)));
    const EdgeSearch search(state.range(1) != 0);
    if (!GivesItsOutlines(state, Subtract(pair), kPi * kRadius * kRadius - LensArea(), "Subtract"))
        return;
    std::size_t outlines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        outlines = Subtract(pair).outlines;
    Figures(state, Seconds(state, start), outlines);
}
BENCHMARK(BM_Subtract)->Args({10000, 1})->Args({10000, 0})->Args({50000, 1})->Args({50000, 0})->Args({100000, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
