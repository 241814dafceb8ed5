// What a user feels on drawings of 100,000 and 1,000,000 objects (the
// scattered drawing of LargeDrawing.h: lines, polylines, rectangles and
// circles spread evenly over five layers and as many pages as keep the
// density of a busy plan), in a 1920 x 1080 view:
//   - a click (the object under a point, as the arrow tool picks it);
//   - a mouse move with Snap To Object on (the point snapped as a sketcher
//     snaps it);
//   - a paint of the view at 4x and at the zoom that fits the drawing, and
//     at 4x with the whole active layer selected (its handles drawn).
// Each is measured with the layers' spatial index and with the plain walk of
// every object the index replaces (the same program with indexing turned
// off), and beside a plain baseline in the same run: for clicks and snaps
// the distance from the point to every segment of the drawing in plain
// doubles, for paints raw QPainter drawing the same lines at the same scale.
// Then the strokes the drawing context builds itself (thick lines, dashed
// thick polylines, lines with arrow end marks) against QPainter's own pens
// drawing the same strokes.

#include "ids/CommandIds.h"
#include "platform/HeapPages.h"
#include "LargeDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "model/VQCircle.h"
#include "model/VQRectangle.h"
#include "model/VQShapeArray.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "undo/UndoHistory.h"
#include "view/SolvaneView.h"
#include "view/SelectionOperations.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLayers = 5;
constexpr int kQueries = 64;

// One object as the raw baseline draws it: its points in points, closed or not.
struct Outline {
    std::vector<QPointF> points;
    bool closed = false;
};

struct Scene {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<CSolvaneView> view;
    std::vector<Outline> outlines;
    std::vector<LongPoint> queries;   // drawing points near objects and anywhere
};

LongPoint Units(double x, double y)
{
    return {Fixed(x * 65536.0), Fixed(y * 65536.0)};
}

double Points(Fixed v)
{
    return double(v) / 65536.0;
}

// An object as the raw baseline draws it: a circle as a 12-sided polygon.
Outline OutlineOf(const CVQShape& shape)
{
    Outline outline;
    if (shape.IsKindOf(RUNTIME_CLASS(CVQCircle))) {
        const LongPoint c = shape.GetShapePoint(0), e = shape.GetShapePoint(1);
        const double cx = Points(c.x), cy = Points(c.y), r = Points(e.x) - cx;
        for (int k = 0; k < 12; ++k)
            outline.points.push_back({cx + r * std::cos(k * M_PI / 6), cy + r * std::sin(k * M_PI / 6)});
        outline.closed = true;
        return outline;
    }
    for (int k = 0; k < shape.GetNumShapePoints(); ++k) {
        const LongPoint p = shape.GetShapePoint(k);
        outline.points.push_back({Points(p.x), Points(p.y)});
    }
    outline.closed = shape.IsKindOf(RUNTIME_CLASS(CVQRectangle));
    return outline;
}

// The scattered drawing of LargeDrawing.h on five layers, the outlines of
// its objects in the order they were made, and the query points.
std::unique_ptr<Scene> MakeScene(int objects)
{
    auto s = std::make_unique<Scene>();
    s->doc = MakeLargeDrawing(LargeDrawingSpec{objects, kLayers, 4711, LargeDrawingLayout::kScattered});
    CSolvaneDoc& doc = *s->doc;
    s->outlines.reserve(size_t(objects));
    for (int i = 0; i < objects; ++i)
        s->outlines.push_back(OutlineOf(*doc.GetLayer(i % kLayers)->m_shapes[i / kLayers]));
    doc.SetSnapToObject(1);
    const double width = doc.PagesAcross() * 612.0, height = doc.PagesDown() * 792.0;
    std::mt19937 random(4712);
    std::uniform_real_distribution<double> x(2, width - 16), y(2, height - 16);
    for (int i = 0; i < kQueries; ++i) {
        // Half near an object's point of the active layer, half anywhere.
        if (i % 2 == 0) {
            const Outline& o = s->outlines[size_t((random() % size_t(objects / kLayers)) * kLayers)];
            s->queries.push_back(Units(o.points[0].x() + 1.5, o.points[0].y() + 0.5));
        } else {
            s->queries.push_back(Units(x(random), y(random)));
        }
    }
    s->view = MakeLargeDrawingView(doc, kWidth, kHeight);
    return s;
}

std::unique_ptr<Scene> g_scene;
int g_sceneObjects = 0;

// One drawing in memory at a time; the benchmarks run size by size.
Scene& TheScene(int objects)
{
    if (!g_scene || g_sceneObjects != objects) {
        g_scene.reset();
        g_scene = MakeScene(objects);
        g_sceneObjects = objects;
    }
    return *g_scene;
}

void SetZoom(Scene& s, bool fit)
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
    if (!fit) {
        // The middle of the drawing.
        const double z = 4.0;
        s.view->ScrollTo(int(s.doc->PagesAcross() * 612 * z / 2), int(s.doc->PagesDown() * 792 * z / 2));
    }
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

// Seconds per call of what the function does kQueries times.
// The first call, which builds the layers' indexes, is left out: the
// figure is what each later call costs.
template <class F>
double PerQuery(benchmark::State& state, F f)
{
    f();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        f();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total / double(state.iterations()) / kQueries;
}

// Figures of the same run, by benchmark and size, for the ratios.
std::map<std::string, double> g_seconds;

std::string Key(const char* what, int objects)
{
    return std::string(what) + "/" + std::to_string(objects);
}

void Report(benchmark::State& state, const char* what, int objects, double seconds, const char* baseline)
{
    g_seconds[Key(what, objects)] = seconds;
    state.counters["ms"] = seconds * 1000.0;
    const auto it = g_seconds.find(Key(baseline, objects));
    if (it != g_seconds.end() && it->second > 0)
        state.counters["over_baseline"] = seconds / it->second;
}

// The baseline of clicks and snaps: the distance from the point to every
// segment of the active layer's objects, in plain doubles.
void BM_PlainSegmentScan(benchmark::State& state)
{
    const int objects = int(state.range(0));
    Scene& s = TheScene(objects);
    const double seconds = PerQuery(state, [&] {
        for (const LongPoint& q : s.queries) {
            const double qx = q.x / 65536.0, qy = q.y / 65536.0;
            double best = 1e300;
            for (size_t i = 0; i < s.outlines.size(); i += kLayers) {
                const std::vector<QPointF>& p = s.outlines[i].points;
                for (size_t k = 1; k < p.size(); ++k) {
                    const double dx = p[k].x() - p[k - 1].x(), dy = p[k].y() - p[k - 1].y();
                    const double len = dx * dx + dy * dy;
                    double t = len > 0 ? ((qx - p[k - 1].x()) * dx + (qy - p[k - 1].y()) * dy) / len : 0;
                    t = std::clamp(t, 0.0, 1.0);
                    const double ex = p[k - 1].x() + t * dx - qx, ey = p[k - 1].y() + t * dy - qy;
                    best = std::min(best, ex * ex + ey * ey);
                }
            }
            benchmark::DoNotOptimize(best);
        }
    });
    Report(state, "plain", objects, seconds, "plain");
}

// range(0) objects, range(1) 1 with the index, 0 walking.
void BM_Click(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const bool indexed = state.range(1) != 0;
    Scene& s = TheScene(objects);
    SetZoom(s, false);
    const IndexUse use(indexed);
    CLayer* layer = s.doc->GetActiveLayer();
    const CMapper& mapper = s.view->Services().GetMapper();
    std::vector<POINT> points;
    for (const LongPoint& q : s.queries)
        points.push_back(mapper.ToDevice(q));
    int hits = 0;
    const double seconds = PerQuery(state, [&] {
        for (const POINT& p : points)
            hits += layer->FindShapeAt(p, mapper, false, false, nullptr) != nullptr;
    });
    state.counters["hit share"] = double(hits) / double(state.iterations() + 1) / kQueries;
    state.SetLabel(indexed ? "indexed" : "walk");
    Report(state, indexed ? "click" : "click walk", objects, seconds, "plain");
}

void BM_MouseMoveSnap(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const bool indexed = state.range(1) != 0;
    Scene& s = TheScene(objects);
    SetZoom(s, false);
    const IndexUse use(indexed);
    int snapped = 0;
    const double seconds = PerQuery(state, [&] {
        for (const LongPoint& q : s.queries) {
            LongPoint p = q;
            s.view->Services().SnapPoint(p, false);
            snapped += !(p == q);
        }
    });
    state.counters["moved share"] = double(snapped) / double(state.iterations() + 1) / kQueries;
    state.SetLabel(indexed ? "indexed" : "walk");
    Report(state, indexed ? "snap" : "snap walk", objects, seconds, "plain");
}

// The same lines straight through QPainter at the view's scale and scroll.
void PaintRaw(Scene& s, QImage& image)
{
    const double z = s.doc->ZoomFactor() != 0.0 ? s.doc->ZoomFactor() : std::ldexp(1.0, s.doc->ZoomLevel());
    const POINT origin = s.view->Services().GetScrollOrigin(true);
    const POINT rulers = s.view->Services().GetRulerOffset();
    image.fill(0xFFFFFFFFu);
    QPainter painter(&image);
    painter.translate(rulers.x - origin.x, rulers.y - origin.y);
    painter.scale(z, z);
    painter.setPen(QPen(Qt::black, 0));
    QPolygonF polygon;
    for (const Outline& o : s.outlines) {
        polygon.clear();
        for (const QPointF& p : o.points)
            polygon.append(p);
        if (o.closed)
            painter.drawPolygon(polygon);
        else
            painter.drawPolyline(polygon);
    }
}

double PerPaint(benchmark::State& state, const std::function<void()>& paint)
{
    paint();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        paint();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total / double(state.iterations());
}

// range(1): 0 raw QPainter, 1 the view indexed, 2 the view walking;
// range(2): 1 at fit zoom, 0 at 4x.
void BM_Paint(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const int how = int(state.range(1));
    const bool fit = state.range(2) != 0;
    Scene& s = TheScene(objects);
    SetZoom(s, fit);
    const char* zoom = fit ? "fit" : "4x";
    const std::string raw = std::string("paint raw ") + zoom;
    if (how == 0) {
        QImage image(kWidth, kHeight, QImage::Format_RGB32);
        const double seconds = PerPaint(state, [&] { PaintRaw(s, image); });
        state.SetLabel(std::string("raw QPainter ") + zoom);
        Report(state, raw.c_str(), objects, seconds, raw.c_str());
        return;
    }
    const IndexUse use(how == 1);
    const double seconds = PerPaint(state, [&] {
        s.view->Invalidate();
        s.view->UpdateWindow();
    });
    state.SetLabel(std::string(how == 1 ? "view indexed " : "view walking ") + zoom);
    Report(state, (std::string(how == 1 ? "paint " : "paint walk ") + zoom).c_str(), objects, seconds, raw.c_str());
}

// A paint at 4x with the whole active layer selected: the handles of the
// objects in view, with the index, or of every selected object walking.
// range(1): 1 indexed, 0 walking.
void BM_PaintSelected(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const bool indexed = state.range(1) != 0;
    Scene& s = TheScene(objects);
    SetZoom(s, false);
    s.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    double seconds = 0;
    {
        const IndexUse use(indexed);
        seconds = PerPaint(state, [&] {
            s.view->Invalidate();
            s.view->UpdateWindow();
        });
    }
    s.view->Selecting().DeselectAll();
    s.view->UndoHistory().PushUndo(0);
    state.SetLabel(indexed ? "all selected, indexed 4x" : "all selected, walking 4x");
    Report(state, indexed ? "paint selected 4x" : "paint selected walk 4x", objects, seconds, "paint raw 4x");
}

void RegisterScaleBenchmarks()
{
    for (int64_t objects : {100000, 1000000}) {
        auto timed = [](benchmark::internal::Benchmark* b) {
            b->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);
        };
        timed(benchmark::RegisterBenchmark("BM_PlainSegmentScan", BM_PlainSegmentScan)->Args({objects}));
        for (int64_t indexed : {1, 0}) {
            timed(benchmark::RegisterBenchmark("BM_Click", BM_Click)->Args({objects, indexed}));
            timed(benchmark::RegisterBenchmark("BM_MouseMoveSnap", BM_MouseMoveSnap)->Args({objects, indexed}));
        }
        for (int64_t fit : {0, 1})
            for (int64_t how : {0, 1, 2})
                timed(benchmark::RegisterBenchmark("BM_Paint", BM_Paint)->Args({objects, how, fit}));
        for (int64_t indexed : {1, 0})
            timed(benchmark::RegisterBenchmark("BM_PaintSelected", BM_PaintSelected)->Args({objects, indexed}));
    }
}

// ---- strokes ------------------------------------------------------------------------------

constexpr int kStrokes = 20000;

struct Stroke {
    QPointF a, b, c;   // a polyline of two segments; lines use a and b
    COLORREF color;
};

const std::vector<Stroke>& Strokes()
{
    static const std::vector<Stroke> strokes = [] {
        std::vector<Stroke> out;
        std::mt19937 random(99);
        std::uniform_real_distribution<double> x(20, kWidth - 20), y(20, kHeight - 20), reach(-120, 120);
        auto clampX = [](double v) { return std::clamp(v, 0.0, double(kWidth - 1)); };
        auto clampY = [](double v) { return std::clamp(v, 0.0, double(kHeight - 1)); };
        for (int i = 0; i < kStrokes; ++i) {
            const QPointF a(x(random), y(random));
            const QPointF b(clampX(a.x() + reach(random)), clampY(a.y() + reach(random)));
            const QPointF c(clampX(b.x() + reach(random)), clampY(b.y() + reach(random)));
            out.push_back({a, b, c, COLORREF(random() & 0x00FFFFFF)});
        }
        return out;
    }();
    return strokes;
}

LongPoint ToLong(const QPointF& p)
{
    return LongPoint{Fixed(p.x() * 65536.0), Fixed(p.y() * 65536.0)};
}

enum StrokeKind { kThick, kDashed, kMarked };
const char* const kStrokeNames[] = {"thick lines (4 pt)", "dashed polylines (3 pt)", "lines with arrows"};

// Pen flags: centred blade ends, and the dash style.
void DrawStrokesThroughContext(QImage& image, StrokeKind kind)
{
    CSolvaneDoc doc;
    CMapper mapper;
    CDC dc(image);
    CDrawContext ctx(&dc, &mapper, &doc.Tables());
    PenModel pen;
    pen.m_kind = kPaintColor;
    for (const Stroke& s : Strokes()) {
        pen.m_value = std::int32_t(s.color);
        switch (kind) {
        case kThick:
            pen.m_widthCode = 4;
            pen.m_flags = 0x10;
            ctx.SetPenModel(pen);
            ctx.MoveTo(ToLong(s.a));
            ctx.LineTo(ToLong(s.b));
            break;
        case kDashed: {
            pen.m_widthCode = 3;
            pen.m_flags = 0x10 | 2;
            ctx.SetPenModel(pen);
            const LongPoint points[3] = {ToLong(s.a), ToLong(s.b), ToLong(s.c)};
            ctx.DrawPolyline(points, 3, false);
            break;
        }
        case kMarked:
            pen.m_widthCode = 1;
            pen.m_flags = 0x10;
            ctx.SetPenModel(pen);
            ctx.DrawLine(ToLong(s.a), ToLong(s.b), 1, 1);
            break;
        }
    }
}

void DrawStrokesWithQPainter(QImage& image, StrokeKind kind)
{
    QPainter painter(&image);
    for (const Stroke& s : Strokes()) {
        const QColor color(GetRValue(s.color), GetGValue(s.color), GetBValue(s.color));
        switch (kind) {
        case kThick:
            painter.setPen(QPen(color, 4, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            painter.drawLine(s.a, s.b);
            break;
        case kDashed: {
            QPen pen(color, 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
            pen.setDashPattern({12.0 / 3, 2.0 / 3});
            painter.setPen(pen);
            const QPointF points[3] = {s.a, s.b, s.c};
            painter.drawPolyline(points, 3);
            break;
        }
        case kMarked: {
            // The line and a filled arrowhead at each end.
            painter.setPen(QPen(color, 1, Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(s.a, s.b);
            painter.setPen(Qt::NoPen);
            painter.setBrush(color);
            const QPointF d = s.b - s.a;
            const double len = std::max(1e-9, std::hypot(d.x(), d.y()));
            const QPointF u = d / len, n(-u.y(), u.x());
            for (const auto& [tip, dir] : {std::pair{s.a, u}, std::pair{s.b, -u}}) {
                const QPointF head[3] = {tip, tip + dir * 9 + n * 3, tip + dir * 9 - n * 3};
                painter.drawPolygon(head, 3);
            }
            painter.setBrush(Qt::NoBrush);
            break;
        }
        }
    }
}

// range(0): the kind; range(1): 1 through the drawing context, 0 QPainter.
void BM_Strokes(benchmark::State& state)
{
    const auto kind = StrokeKind(state.range(0));
    const bool context = state.range(1) != 0;
    Strokes();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double total = 0;
    for (auto _ : state) {
        image.fill(0xFFFFFFFFu);
        const auto start = std::chrono::steady_clock::now();
        if (context)
            DrawStrokesThroughContext(image, kind);
        else
            DrawStrokesWithQPainter(image, kind);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(image.constBits());
    }
    const double seconds = total / double(state.iterations());
    state.SetLabel(std::string(kStrokeNames[kind]) + (context ? ", drawing context" : ", QPainter pens"));
    const std::string raw = std::string("strokes raw ") + kStrokeNames[kind];
    if (!context)
        g_seconds[raw] = seconds;
    state.counters["ms"] = seconds * 1000.0;
    if (context && g_seconds[raw] > 0)
        state.counters["over_qpainter"] = seconds / g_seconds[raw];
}
BENCHMARK(BM_Strokes)
    ->Args({kThick, 0})
    ->Args({kThick, 1})
    ->Args({kDashed, 0})
    ->Args({kDashed, 1})
    ->Args({kMarked, 0})
    ->Args({kMarked, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    // Measured as the program runs: its allocator's memory on large pages.
    RestartWithLargeHeapPages(argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (const char* dump = std::getenv("SOLVANE_BENCH_DUMP")) {
        for (int kind = 0; kind < 3; ++kind) {
            QImage a(kWidth, kHeight, QImage::Format_RGB32), b(kWidth, kHeight, QImage::Format_RGB32);
            a.fill(0xFFFFFFFFu);
            b.fill(0xFFFFFFFFu);
            DrawStrokesThroughContext(a, StrokeKind(kind));
            DrawStrokesWithQPainter(b, StrokeKind(kind));
            a.save(QString::fromLocal8Bit(dump) + QString("-strokes%1-context.png").arg(kind));
            b.save(QString::fromLocal8Bit(dump) + QString("-strokes%1-qpainter.png").arg(kind));
        }
    }
    RegisterScaleBenchmarks();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_scene.reset();
    return 0;
}
