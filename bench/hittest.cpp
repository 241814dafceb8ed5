// Finding the object under the mouse in a drawing of 100,000 objects: half
// lines, half polygons (open and closed, some filled, some smoothed), hit
// from the front object back, as the view picks, for query points spread
// over the drawing. Beside it, in the same run, the least any hit test must
// do: the distance from the point to every straight segment of the same
// drawing in plain doubles. The figure is the time per query and the ratio
// of the two.
//
// Building a layer's spatial index (as the first query after a load or an
// undo that rebuilds the drawing does) for the rows drawing of
// LargeDrawing.h, 100,000 objects and (with SOLVANE_BENCH_MILLION=1)
// 1,000,000, read against a plain walk run first in the same process that
// gathers every object's extents into a new vector: the least any pass that
// files the objects does. The counter build_over_plain is the ratio. Beside
// them, deleting every object of an indexed layer (BM_DeleteLayer, against
// BM_DeleteLayerPlain) and the cost of keeping a built index up to date
// (BM_IndexEdits).
//
// Clicks and snaps on a dense layer: the scattered drawing of LargeDrawing.h
// on one layer packed on 4 x 4 pages whatever its size (a million objects
// there are ten times as dense as a busy plan), in a 1920 x 1080 view at 4x
// in the middle and at fit zoom: a click (the object under the point, as
// the arrow tool picks it) and a mouse move snapped to objects, through the
// layer's index (BM_DenseClick/BM_DenseSnap .../1/...) and walking every
// object (.../0/...), read against the distance from each point to every
// segment of the layer in plain doubles (BM_DensePlainScan) in the same run.

#include "LargeDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/ShapeIndex.h"
#include "model/VQShapeArray.h"
#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "document/ZoomCode.h"
#include "render/Mapper.h"
#include "view/SolvaneView.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <map>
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

// One drawing per size, made on first use and dropped before the
// application goes.
std::map<int, std::unique_ptr<CSolvaneDoc>>& LargeDocs()
{
    static std::map<int, std::unique_ptr<CSolvaneDoc>> docs;
    return docs;
}

const CVQShapeArray& LargeLayer(int objects)
{
    auto it = LargeDocs().find(objects);
    if (it == LargeDocs().end())
        it = LargeDocs().emplace(objects, MakeLargeDrawing(LargeDrawingSpec{objects, 1, 1})).first;
    return it->second->Layers()[0]->m_shapes;
}

const std::vector<CVQShape*>& LargeObjects(int objects)
{
    return LargeLayer(objects).Objects();
}

std::map<int, double> g_plainBuildSeconds;

void BM_IndexBuildPlain(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const std::vector<CVQShape*>& shapes = LargeObjects(objects);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<LongRect> extents;
        extents.reserve(shapes.size());
        for (const CVQShape* shape : shapes)
            extents.push_back(shape->GetExtents());
        benchmark::DoNotOptimize(extents.data());
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_plainBuildSeconds[objects] = total / double(state.iterations());
    state.counters["ms/build"] = g_plainBuildSeconds[objects] * 1000.0;
}

void BM_IndexBuild(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const std::vector<CVQShape*>& shapes = LargeObjects(objects);
    // The layer's own index would hold every object: the builds here would
    // file them all as borrowed.
    std::int64_t key = 0;
    if (LargeLayer(objects).GetOrderKey(shapes.front(), key)) {
        state.SkipWithError("the layer is indexed already");
        return;
    }
    // The drawing's first object, wherever it lies: every build must find it.
    LongRect first;
    if (!CShapeIndex::ReachOf(*shapes.front(), first)) {
        state.SkipWithError("the drawing's first object is not filed in the grid");
        return;
    }
    double total = 0;
    double best = 1e300;
    double dropped = 0;
    std::vector<CVQShape*> found;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto index = std::make_unique<CShapeIndex>(shapes);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        best = std::min(best, seconds);
        found.clear();
        if (!index->Query(first, found) || found.empty() || found.front() != shapes.front()) {
            state.SkipWithError("the index does not find the drawing's first object");
            return;
        }
        // The objects point back at the index: it lets go of them before the
        // next build files them again, and goes (as an index dropped for a
        // rebuild does).
        const auto dropStart = std::chrono::steady_clock::now();
        index->Detach();
        index.reset();
        dropped += std::chrono::duration<double>(std::chrono::steady_clock::now() - dropStart).count();
    }
    const double seconds = total / double(state.iterations());
    state.counters["ms/build"] = seconds * 1000.0;
    // The first builds of a process write memory the system has not given
    // it before, which costs far more than the builds after them.
    state.counters["best ms/build"] = best * 1000.0;
    state.counters["ms/drop"] = dropped / double(state.iterations()) * 1000.0;
    const auto plain = g_plainBuildSeconds.find(objects);
    if (plain != g_plainBuildSeconds.end() && plain->second > 0)
        state.counters["build_over_plain"] = seconds / plain->second;
}

// Keeping a built index up to date: every hundredth object moved there and
// back with a query after each move (which files the moved objects anew),
// then ten thousand lines put at the back of the array and taken out again.
// The counters are the time per object moved, and per object put in and
// taken out.
void BM_IndexEdits(benchmark::State& state)
{
    const int objects = int(state.range(0));
    std::vector<CVQShape*> shapes = LargeObjects(objects);
    std::int64_t key = 0;
    if (LargeLayer(objects).GetOrderKey(shapes.front(), key)) {
        state.SkipWithError("the layer is indexed already");
        return;
    }
    constexpr int kAdded = 10000;
    std::vector<std::unique_ptr<CVQShape>> added;
    for (int i = 0; i < kAdded; ++i) {
        const LongPoint at = shapes[std::size_t(i) * shapes.size() / kAdded]->GetShapePoint(0);
        auto line = std::make_unique<CVQLineShape>(at, LongPoint{at.x + 20 * 65536, at.y + 5 * 65536}, 0);
        line->UpdateExtents();
        added.push_back(std::move(line));
    }
    auto index = std::make_unique<CShapeIndex>(shapes);
    const LongRect corner{0, 0, 65536, 65536};
    std::vector<CVQShape*> found;
    double moving = 0, adding = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const Fixed d : {Fixed(3 * 65536), Fixed(-3 * 65536)}) {
            for (std::size_t i = 0; i < shapes.size(); i += 100)
                shapes[i]->MoveBy(LongPoint{d, d});
            found.clear();
            benchmark::DoNotOptimize(index->Query(corner, found));
        }
        moving += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        start = std::chrono::steady_clock::now();
        for (const auto& line : added) {
            shapes.push_back(line.get());
            if (!index->Inserted(shapes, int(shapes.size()) - 1)) {
                state.SkipWithError("the index refused an insertion");
                break;
            }
        }
        for (const auto& line : added) {
            index->Removed(line.get());
            shapes.pop_back();
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        adding += seconds;
        state.SetIterationTime(seconds);
    }
    index->Detach();
    const double iterations = double(state.iterations());
    state.counters["us/move"] = moving / iterations / (2.0 * double((shapes.size() + 99) / 100)) * 1e6;
    state.counters["us/insert+remove"] = adding / iterations / kAdded * 1e6;
}

// Deleting every object of a large layer whose index is built, as an undo
// step that rebuilds the drawing does before it loads the objects anew;
// read against the least any such deletion does, run first in the same
// process: as many copies of the same objects deleted from a plain vector.
// The counter delete_over_plain is the ratio. Each run deletes fresh copies
// of the drawing's objects, made (untimed) in order as a load makes them.
std::map<int, double> g_plainDeleteSeconds;

std::vector<CVQShape*> FreshCopies(int objects)
{
    std::vector<CVQShape*> copies;
    copies.reserve(std::size_t(objects));
    for (const CVQShape* shape : LargeObjects(objects))
        copies.push_back(shape->CreateCopy().release());
    return copies;
}

void BM_DeleteLayerPlain(benchmark::State& state)
{
    const int objects = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        std::vector<CVQShape*> copies = FreshCopies(objects);
        const auto start = std::chrono::steady_clock::now();
        for (CVQShape* shape : copies)
            delete shape;
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    g_plainDeleteSeconds[objects] = total / double(state.iterations());
    state.counters["ms/delete"] = g_plainDeleteSeconds[objects] * 1000.0;
}

void BM_DeleteLayer(benchmark::State& state)
{
    const int objects = int(state.range(0));
    double total = 0;
    for (auto _ : state) {
        auto layer = std::make_unique<CLayer>();
        for (CVQShape* shape : FreshCopies(objects))
            layer->m_shapes.Add(shape);
        LongRect first;
        std::vector<CVQShape*> found;
        if (!CShapeIndex::ReachOf(*layer->m_shapes[0], first) || !layer->m_shapes.QueryRect(first, found)) {
            state.SkipWithError("the layer is not indexed");
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        layer->DeleteAllShapes();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (!layer->m_shapes.IsEmpty()) {
            state.SkipWithError("objects were left");
            return;
        }
    }
    const double seconds = total / double(state.iterations());
    state.counters["ms/delete"] = seconds * 1000.0;
    const auto plain = g_plainDeleteSeconds.find(objects);
    if (plain != g_plainDeleteSeconds.end() && plain->second > 0)
        state.counters["delete_over_plain"] = seconds / plain->second;
}

// ---- clicks and snaps on a dense layer ------------------------------------------------------------

constexpr int kDenseQueries = 64;

struct DenseScene {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<CSolvaneView> view;
    std::vector<std::array<double, 4>> segments;
    std::vector<LongPoint> queries;   // half near an object's point, half anywhere
};

std::map<int, std::unique_ptr<DenseScene>>& DenseScenes()
{
    static std::map<int, std::unique_ptr<DenseScene>> scenes;
    return scenes;
}

DenseScene& TheDenseScene(int objects)
{
    auto& scenes = DenseScenes();
    auto it = scenes.find(objects);
    if (it != scenes.end())
        return *it->second;
    // One such drawing in memory at a time.
    for (auto& [count, scene] : scenes)
        scene->view.reset();
    scenes.clear();
    auto s = std::make_unique<DenseScene>();
    s->doc = MakeLargeDrawing(LargeDrawingSpec{objects, 1, 4711, LargeDrawingLayout::kScattered, 4});
    CSolvaneDoc& doc = *s->doc;
    doc.SetSnapToObject(1);
    const std::vector<CVQShape*>& shapes = doc.GetActiveLayer()->m_shapes.Objects();
    const auto points = [](const CVQShape& shape) {
        std::vector<std::array<double, 2>> out;
        if (shape.IsKindOf(RUNTIME_CLASS(CVQCircle))) {
            const LongPoint c = shape.GetShapePoint(0), e = shape.GetShapePoint(1);
            const double cx = c.x / 65536.0, cy = c.y / 65536.0, r = e.x / 65536.0 - cx;
            for (int k = 0; k <= 12; ++k)
                out.push_back({cx + r * std::cos(k * M_PI / 6), cy + r * std::sin(k * M_PI / 6)});
            return out;
        }
        for (int k = 0; k < shape.GetNumShapePoints(); ++k)
            out.push_back({shape.GetShapePoint(k).x / 65536.0, shape.GetShapePoint(k).y / 65536.0});
        if (shape.IsKindOf(RUNTIME_CLASS(CVQRectangle)))
            out.push_back(out.front());
        return out;
    };
    for (const CVQShape* shape : shapes) {
        const auto p = points(*shape);
        for (std::size_t k = 1; k < p.size(); ++k)
            s->segments.push_back({p[k - 1][0], p[k - 1][1], p[k][0], p[k][1]});
    }
    const double width = doc.PagesAcross() * 612.0, height = doc.PagesDown() * 792.0;
    std::mt19937 random(4712);
    std::uniform_real_distribution<double> x(2, width - 16), y(2, height - 16);
    for (int i = 0; i < kDenseQueries; ++i) {
        if (i % 2 == 0) {
            const LongPoint p = shapes[random() % shapes.size()]->GetShapePoint(0);
            s->queries.push_back(LongPoint{p.x + 0x18000, p.y + 0x8000});
        } else {
            s->queries.push_back(Units(x(random), y(random)));
        }
    }
    s->view = MakeLargeDrawingView(doc, 1920, 1080);
    return *scenes.emplace(objects, std::move(s)).first->second;
}

void SetDenseZoom(DenseScene& s, bool fit)
{
    if (fit) {
        const POINT view = s.view->Services().GetViewportSize();
        const double factor = s.doc->GetFitFactor(SIZE{view.x, view.y});
        s.doc->SetZoomFactor(factor);
        s.doc->SetZoomLevel(ZoomFactorToLevel(factor));
    } else {
        s.doc->SetZoomFactor(0.0);
        s.doc->SetZoomLevel(2);
    }
    s.doc->UpdateAllViews(nullptr, kHintZoom);
    if (!fit)
        s.view->ScrollTo(int(s.doc->PagesAcross() * 612 * 4.0 / 2), int(s.doc->PagesDown() * 792 * 4.0 / 2));
}

class IndexUse {
public:
    explicit IndexUse(bool on) : m_saved(CVQShapeArray::s_indexMinimum)
    {
        CVQShapeArray::s_indexMinimum = on ? m_saved : INT_MAX;
    }
    ~IndexUse() { CVQShapeArray::s_indexMinimum = m_saved; }

private:
    int m_saved;
};

std::map<int, double> g_densePlainSeconds;

// Seconds per query of f, which runs every query once; the first run (which
// builds the index) left out.
template <class F>
double PerDenseQuery(benchmark::State& state, F f)
{
    f();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total / double(state.iterations()) / kDenseQueries;
}

void DenseFigures(benchmark::State& state, double seconds)
{
    state.counters["ms/query"] = seconds * 1000.0;
    const auto plain = g_densePlainSeconds.find(int(state.range(0)));
    if (plain != g_densePlainSeconds.end() && plain->second > 0)
        state.counters["over_plain"] = seconds / plain->second;
}

void BM_DensePlainScan(benchmark::State& state)
{
    DenseScene& s = TheDenseScene(int(state.range(0)));
    const double seconds = PerDenseQuery(state, [&] {
        for (const LongPoint& q : s.queries) {
            const double qx = q.x / 65536.0, qy = q.y / 65536.0;
            double best = 1e300;
            for (const auto& g : s.segments) {
                const double dx = g[2] - g[0], dy = g[3] - g[1];
                const double len = dx * dx + dy * dy;
                double t = len > 0 ? ((qx - g[0]) * dx + (qy - g[1]) * dy) / len : 0;
                t = std::clamp(t, 0.0, 1.0);
                const double ex = g[0] + t * dx - qx, ey = g[1] + t * dy - qy;
                best = std::min(best, ex * ex + ey * ey);
            }
            benchmark::DoNotOptimize(best);
        }
    });
    g_densePlainSeconds[int(state.range(0))] = seconds;
    state.counters["ms/query"] = seconds * 1000.0;
}

// range(1): 1 through the index, 0 walking; range(2): 1 at fit zoom, 0 at 4x.
void BM_DenseClick(benchmark::State& state)
{
    DenseScene& s = TheDenseScene(int(state.range(0)));
    SetDenseZoom(s, state.range(2) != 0);
    const IndexUse use(state.range(1) != 0);
    CLayer* layer = s.doc->GetActiveLayer();
    const CMapper& mapper = s.view->Services().GetMapper();
    std::vector<POINT> points;
    for (const LongPoint& q : s.queries)
        points.push_back(mapper.ToDevice(q));
    int hits = 0;
    const double seconds = PerDenseQuery(state, [&] {
        for (const POINT& p : points)
            hits += layer->FindShapeAt(p, mapper, false, false, nullptr) != nullptr;
    });
    state.counters["hit share"] = double(hits) / double(state.iterations() + 1) / kDenseQueries;
    DenseFigures(state, seconds);
}

void BM_DenseSnap(benchmark::State& state)
{
    DenseScene& s = TheDenseScene(int(state.range(0)));
    SetDenseZoom(s, state.range(2) != 0);
    const IndexUse use(state.range(1) != 0);
    int snapped = 0;
    const double seconds = PerDenseQuery(state, [&] {
        for (const LongPoint& q : s.queries) {
            LongPoint p = q;
            s.view->Services().SnapPoint(p, false);
            snapped += !(p == q);
        }
    });
    state.counters["moved share"] = double(snapped) / double(state.iterations() + 1) / kDenseQueries;
    DenseFigures(state, seconds);
}

void RegisterDense(int objects)
{
    const auto timed = [](benchmark::internal::Benchmark* b, bool walking) {
        b->Unit(benchmark::kMillisecond)->UseRealTime();
        if (walking)
            b->Iterations(3);
        else
            b->MinTime(1.0);
    };
    timed(benchmark::RegisterBenchmark("BM_DensePlainScan", BM_DensePlainScan)->Arg(objects), true);
    for (const int fit : {0, 1}) {
        for (const int indexed : {1, 0}) {
            timed(benchmark::RegisterBenchmark("BM_DenseClick", BM_DenseClick)->Args({objects, indexed, fit}), !indexed);
            timed(benchmark::RegisterBenchmark("BM_DenseSnap", BM_DenseSnap)->Args({objects, indexed, fit}), !indexed);
        }
    }
}

void RegisterIndexBuild(int objects)
{
    const bool million = objects >= 1000000;
    benchmark::RegisterBenchmark("BM_IndexBuildPlain", BM_IndexBuildPlain)
        ->Arg(objects)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(million ? 10 : 40);
    benchmark::RegisterBenchmark("BM_IndexBuild", BM_IndexBuild)
        ->Arg(objects)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(million ? 10 : 40);
    benchmark::RegisterBenchmark("BM_DeleteLayerPlain", BM_DeleteLayerPlain)
        ->Arg(objects)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(million ? 4 : 20);
    benchmark::RegisterBenchmark("BM_DeleteLayer", BM_DeleteLayer)
        ->Arg(objects)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(million ? 4 : 20);
    benchmark::RegisterBenchmark("BM_IndexEdits", BM_IndexEdits)
        ->Arg(objects)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(20);
    RegisterDense(objects);
}

} // namespace

int main(int argc, char** argv)
{
    return RunAtObjectCounts(argc, argv, RegisterIndexBuild, [] {
        LargeDocs().clear();
        for (auto& [objects, scene] : DenseScenes())
            scene->view.reset();
        DenseScenes().clear();
    });
}
