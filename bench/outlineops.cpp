// Add and Subtract of two overlapping closed polygons, against a plain pass
// over the two outlines' edges: each edge made as the operations make it
// and its area term summed. The ratio of each operation to the plain pass
// of the same pair is reported as a counter. The pairs (range 2):
//   0 zigzag: near-circles of radius 2000 with a fine zigzag in their radius
//     (so that no two edges are collinear), 10,000 to 100,000 vertices;
//   1 circles, 2 rippled, 3 toothed: radius 500, 20,000 to 100,000
//     vertices (edges of 0.16 down to 0.03 units, a few times the point
//     tolerance), the radius rippling from vertex to vertex, or with square
//     teeth eight vertices wide.
// Each runs as the program does (looking for crossings and classifying
// points among the edges near them) and, for the zigzag before that, trying
// every pair of edges and every edge for each point (label "every pair").
// Each operation is run once first and must give its outlines (Add the
// union, Subtract at least one, not failing) covering the area the two
// circles give, within a thousandth, before anything is timed: a figure
// that timed a failed operation would be no figure.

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
enum Kind { kZigzag, kCircles, kRippled, kToothed };

// The pair's radius, and where the second one's centre lies from the
// first's, for each kind.
struct Geometry {
    double radius, offsetX, offsetY;
};
constexpr Geometry kGeometry[] = {{2000, 1200, 300}, {500, 160, 230}, {500, 320, -90}, {500, 120, 280}};

// A closed polygon of the kind about the centre.
std::unique_ptr<CVQPolygonShape> Outline(Kind kind, int vertices, double cx, double cy)
{
    const double r = kGeometry[kind].radius;
    const double edge = 2 * kPi * r / vertices;
    auto p = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, vertices, true);
    for (int i = 0; i < vertices; ++i) {
        const double a = 2.0 * kPi * i / vertices;
        double rr = r;
        if (kind == kZigzag)
            rr += (i & 1) ? 0.25 : -0.25;
        else if (kind == kRippled)
            rr += (i & 1) ? 0.3 * edge : -0.3 * edge;
        else if (kind == kToothed)
            rr += ((i / 8) & 1) ? 3 * edge : -3 * edge;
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

Kind KindOf(const benchmark::State& state)
{
    return Kind(state.range(2));
}

const Pair& ThePair(Kind kind, int vertices)
{
    static std::map<std::pair<int, int>, Pair> pairs;
    Pair& pair = pairs[{kind, vertices}];
    if (!pair.a) {
        pair.a = Outline(kind, vertices, 0, 0);
        pair.b = Outline(kind, vertices, kGeometry[kind].offsetX, kGeometry[kind].offsetY);
    }
    return pair;
}

std::map<std::pair<int, int>, double> g_plainSeconds;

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
    const double plain = g_plainSeconds[{int(state.range(2)), int(state.range(0))}];
    if (plain > 0)
        state.counters["over_plain_pass"] = seconds / plain;
    const char* kinds[] = {"zigzag", "circles", "rippled", "toothed"};
    state.SetLabel(std::string(kinds[state.range(2)]) + (state.range(1) == 0 ? ", every pair" : ""));
}

double Seconds(benchmark::State& state, const std::chrono::steady_clock::time_point& start)
{
    const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return state.iterations() > 0 ? total / double(state.iterations()) : 0;
}

void BM_PlainEdgePass(benchmark::State& state)
{
    const Pair& pair = ThePair(KindOf(state), int(state.range(0)));
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        long double sum = 0;
        for (const CVQShape* s : {static_cast<const CVQShape*>(pair.a.get()), static_cast<const CVQShape*>(pair.b.get())})
            for (int i = 0; i < s->GetNumEdges(); ++i)
                sum += s->CreateEdge(i)->GetAreaTerm(ScalePair{1, 1});
        benchmark::DoNotOptimize(sum);
    }
    g_plainSeconds[{int(state.range(2)), int(state.range(0))}] = Seconds(state, start);
}

// The pairs timed: (vertices, looking near, kind). The zigzag is also timed
// trying every pair, up to 50,000 vertices.
void Pairs(benchmark::internal::Benchmark* b, bool withPlainPass)
{
    for (const int vertices : {10000, 50000, 100000}) {
        b->Args({vertices, 1, kZigzag});
        if (!withPlainPass && vertices <= 50000)
            b->Args({vertices, 0, kZigzag});
    }
    for (const int kind : {kCircles, kRippled, kToothed}) {
        for (const int vertices : {20000, 100000})
            b->Args({vertices, 1, kind});
    }
}
BENCHMARK(BM_PlainEdgePass)->Apply([](benchmark::internal::Benchmark* b) { Pairs(b, true); })->Unit(benchmark::kMillisecond)->UseRealTime();

// What an operation gave: how many outlines, and the area they cover in
// square units.
struct Outcome {
    std::size_t outlines = 0;
    double area = 0;
};

// The area Add's results cover: the union's outline, less the holes
// between teeth (outlines of their own, all smaller).
Outcome UnionOf(const std::vector<std::unique_ptr<CVQShape>>& results)
{
    Outcome outcome{results.size(), 0};
    double largest = 0, all = 0;
    for (const auto& r : results) {
        const double area = std::fabs(double(r->GetArea(ScalePair{1, 1})));
        largest = std::max(largest, area);
        all += area;
    }
    outcome.area = 2 * largest - all;
    return outcome;
}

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
    // Nothing merged: the first outline alone.
    return candidates.empty() ? Outcome{} : UnionOf(results);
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
double LensArea(Kind kind)
{
    const Geometry& g = kGeometry[kind];
    const double r = g.radius, d = std::hypot(g.offsetX, g.offsetY);
    return 2 * r * r * std::acos(d / (2 * r)) - d / 2 * std::sqrt(4 * r * r - d * d);
}

double CircleArea(Kind kind)
{
    return kPi * kGeometry[kind].radius * kGeometry[kind].radius;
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
    const Kind kind = KindOf(state);
    const Pair& pair = ThePair(kind, int(state.range(0)));
    const EdgeSearch search(state.range(1) != 0);
    // The union: one outline, with the holes between teeth.
    const Outcome first = Add(pair);
    if (!GivesItsOutlines(state, first, 2 * CircleArea(kind) - LensArea(kind), "Add")
        || !(first.outlines == 1 || kind == kToothed || GivesItsOutlines(state, Outcome{}, 0, "Add")))
        return;
    std::size_t outlines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        outlines = Add(pair).outlines;
    Figures(state, Seconds(state, start), outlines);
}
BENCHMARK(BM_Add)->Apply([](benchmark::internal::Benchmark* b) { Pairs(b, false); })->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Subtract(benchmark::State& state)
{
    const Kind kind = KindOf(state);
    const Pair& pair = ThePair(kind, int(state.range(0)));
    const EdgeSearch search(state.range(1) != 0);
    if (!GivesItsOutlines(state, Subtract(pair), CircleArea(kind) - LensArea(kind), "Subtract"))
        return;
    std::size_t outlines = 0;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state)
        outlines = Subtract(pair).outlines;
    Figures(state, Seconds(state, start), outlines);
}
BENCHMARK(BM_Subtract)->Apply([](benchmark::internal::Benchmark* b) { Pairs(b, false); })->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
