// What the user waits for when the drawing window repaints a large drawing
// (one layer of 100,000 and, with SOLVANE_BENCH_MILLION=1, 1,000,000
// objects) in a 1920 x 1080 window, at the zoom that fits the drawing and
// at 4x in its middle, on a drawing of usual density (the scattered layout
// of LargeDrawing.h: 13 x 13 pages at a million) and a dense one (rows on
// 4 x 4 pages), and drawings of the usual density of Bézier curves, of
// texts, and of lines, curves, texts and groups in turn (whose handles draw
// lines among their squares):
//   - a whole repaint with nothing selected, and with everything selected
//     (the handles), their handle squares gathered or drawn one by one,
//     after a first repaint that showed the selection;
//   - Select All and Select None through their commands, then the repaint
//     they cause, over the drawing's kept picture or drawing every object
//     again as without it, and Select All over the kept picture after a
//     change of the drawing (its handle squares gathered anew) and after
//     the Select None command (the same selection taken back);
//   - the overlay alone shown again over the kept picture, with nothing and
//     with everything selected;
// each beside raw QPainter drawing the same objects with the same pens at
// the same scale into an image of the window's size in the same run.
// Then single thick and dashed segments through the drawing context beside
// QPainter's own pens drawing the same strokes.
//
// Counters: ms per run; x_raw the ratio to raw QPainter; x_none the ratio of
// a repaint with everything selected to the same with nothing selected;
// repaint_ms the repaint alone after a command; over_qpainter for strokes.

#include "LargeDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "ids/CommandIds.h"
#include "model/VQCircle.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQShape.h"
#include "platform/CmdTarget.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"
#include "undo/UndoHistory.h"
#include "view/SolvaneView.h"
#include "view/SelectionOperations.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// The usual and dense drawings of lines, polygons, rectangles and circles,
// and drawings of the usual density of curves, of texts and of lines,
// curves, texts and groups mixed.
enum Density { kUsual, kDense, kCurves, kTexts, kMixed };
enum Zoom { kFit, k4x };
const char* const kDensityNames[] = {"usual", "dense", "curves", "texts", "mixed"};

LargeDrawingSpec SpecOf(int objects, Density density)
{
    LargeDrawingSpec spec{objects, 1, 1, density == kDense ? LargeDrawingLayout::kRows : LargeDrawingLayout::kScattered};
    spec.kinds = density == kCurves ? LargeDrawingKinds::kCurves
                 : density == kTexts ? LargeDrawingKinds::kTexts
                 : density == kMixed ? LargeDrawingKinds::kMixed
                                     : LargeDrawingKinds::kPlain;
    return spec;
}
const char* const kZoomNames[] = {"fit", "4x"};

// One object as raw QPainter draws it: points in points, its pen's width
// in pixels, its fill (when it has one), a circle as its centre and radius.
struct RawObject {
    std::vector<QPointF> points;
    int penPixels = 1;
    bool closed = false;
    bool circle = false;
    bool filled = false;
    QColor fill;
};

struct Scene {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<CSolvaneView> view;
    std::vector<RawObject> raw;
};

double Points(Fixed v)
{
    return double(v) / 65536.0;
}

RawObject RawOf(const CVQShape& shape, const CMapper& mapper, const CSolvaneDoc& doc)
{
    RawObject o;
    o.penPixels = std::max(1, mapper.PenWidthPixels(shape.GetPenModel().m_widthCode));
    if (shape.IsKindOf(RUNTIME_CLASS(CVQCircle))) {
        const LongPoint c = shape.GetShapePoint(0), e = shape.GetShapePoint(1);
        o.points = {QPointF(Points(c.x), Points(c.y)), QPointF(Points(e.x), Points(e.y))};
        o.circle = true;
        return o;
    }
    for (int k = 0; k < shape.GetNumShapePoints(); ++k) {
        const LongPoint p = shape.GetShapePoint(k);
        o.points.push_back(QPointF(Points(p.x), Points(p.y)));
    }
    o.closed = shape.IsKindOf(RUNTIME_CLASS(CVQRectangle)) || shape.IsClosed();
    const FillModel& fill = shape.GetFillModel();
    if (fill.m_kind == kPaintColor) {
        const COLORREF c = doc.Tables().m_palette.ResolveColor(COLORREF(fill.m_value));
        o.filled = true;
        o.fill = QColor(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    return o;
}

void SetZoom(Scene& s, Zoom zoom)
{
    if (zoom == kFit) {
        const POINT view = s.view->Services().GetViewportSize();
        const double factor = s.doc->GetFitFactor(SIZE{view.x, view.y});
        s.doc->SetZoomFactor(factor);
        s.doc->SetZoomLevel(ZoomFactorToLevel(factor));
    } else {
        s.doc->SetZoomFactor(0.0);
        s.doc->SetZoomLevel(2);
    }
    s.doc->UpdateAllViews(nullptr, kHintZoom);
    if (zoom == k4x)
        s.view->ScrollTo(int(s.doc->PagesAcross() * 612 * 4.0 / 2), int(s.doc->PagesDown() * 792 * 4.0 / 2));
    s.view->UpdateWindow();
}

// One drawing in memory at a time, its raw objects made at the zoom asked
// (the pens' pixels follow the zoom).
std::unique_ptr<Scene> g_scene;
int g_objects = 0;
Density g_density = kUsual;
Zoom g_zoom = kFit;

Scene& TheScene(int objects, Density density, Zoom zoom)
{
    if (!g_scene || g_objects != objects || g_density != density) {
        if (g_scene)
            g_scene->view.reset();
        g_scene.reset();
        g_scene = std::make_unique<Scene>();
        g_scene->doc = MakeLargeDrawing(SpecOf(objects, density));
        g_scene->view = MakeLargeDrawingView(*g_scene->doc, kWidth, kHeight);
        g_objects = objects;
        g_density = density;
        g_zoom = zoom == kFit ? k4x : kFit;
    }
    Scene& s = *g_scene;
    if (g_zoom != zoom || s.raw.empty()) {
        SetZoom(s, zoom);
        g_zoom = zoom;
        s.raw.clear();
        for (const CVQShape* shape : s.doc->GetActiveLayer()->m_shapes)
            s.raw.push_back(RawOf(*shape, s.view->Services().GetMapper(), *s.doc));
    }
    return s;
}

// The same objects straight through QPainter at the view's scale and scroll.
void PaintRaw(Scene& s, QImage& image)
{
    const double z = s.doc->ZoomFactor() != 0.0 ? s.doc->ZoomFactor() : std::ldexp(1.0, s.doc->ZoomLevel());
    const POINT origin = s.view->Services().GetScrollOrigin(true);
    const POINT rulers = s.view->Services().GetRulerOffset();
    image.fill(0xFFFFFFFFu);
    QPainter painter(&image);
    painter.translate(rulers.x - origin.x, rulers.y - origin.y);
    painter.scale(z, z);
    QPen pen(Qt::black, 1);
    pen.setCosmetic(true);
    int width = -1;
    for (const RawObject& o : s.raw) {
        if (o.penPixels != width) {
            width = o.penPixels;
            pen.setWidth(width);
            painter.setPen(pen);
        }
        if (o.circle) {
            const double r = o.points[1].x() - o.points[0].x();
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(o.points[0], r, r);
        } else if (o.closed) {
            painter.setBrush(o.filled ? QBrush(o.fill) : QBrush(Qt::NoBrush));
            painter.drawPolygon(o.points.data(), int(o.points.size()));
        } else {
            painter.drawPolyline(o.points.data(), int(o.points.size()));
        }
    }
}

// Figures of the same run, for the ratios.
std::map<std::string, double> g_seconds;

std::string Key(const char* what, int objects, Density density, Zoom zoom)
{
    return std::string(what) + "/" + std::to_string(objects) + "/" + kDensityNames[density] + "/" + kZoomNames[zoom];
}

void Report(benchmark::State& state, const std::string& key, double seconds, const std::string& raw)
{
    g_seconds[key] = seconds;
    state.counters["ms"] = seconds * 1000.0;
    if (const auto it = g_seconds.find(raw); it != g_seconds.end() && it->second > 0)
        state.counters["x_raw"] = seconds / it->second;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole window rendered again and shown.
void RepaintAll(CSolvaneView& view)
{
    view.Invalidate();
    view.UpdateWindow();
}

struct HandlesOneByOne {
    explicit HandlesOneByOne(bool on) : saved(CSolvaneView::HandlesGatheredFrom())
    {
        if (on)
            CSolvaneView::SetHandlesGatheredFrom(SIZE_MAX);
    }
    ~HandlesOneByOne() { CSolvaneView::SetHandlesGatheredFrom(saved); }
    std::size_t saved;
};

// range: objects, density, zoom.
void BM_RawPainter(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const auto density = Density(state.range(1));
    const auto zoom = Zoom(state.range(2));
    Scene& s = TheScene(objects, density, zoom);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        PaintRaw(s, image);
        seconds += Seconds(start);
        benchmark::DoNotOptimize(image.constBits());
    }
    seconds /= double(state.iterations());
    const std::string key = Key("raw", objects, density, zoom);
    Report(state, key, seconds, key);
    state.SetLabel(std::string("raw QPainter ") + kDensityNames[density] + " " + kZoomNames[zoom]);
}

// range: objects, density, zoom, what: 0 nothing selected, 1 everything
// selected, 2 everything selected with each handle drawn alone.
void BM_Repaint(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const auto density = Density(state.range(1));
    const auto zoom = Zoom(state.range(2));
    const int what = int(state.range(3));
    Scene& s = TheScene(objects, density, zoom);
    if (what != 0)
        s.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    const HandlesOneByOne oneByOne(what == 2);
    // The selection shown once (its own repaint is Select All's, timed
    // below): these are the repaints that follow while it stands.
    RepaintAll(*s.view);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        RepaintAll(*s.view);
        seconds += Seconds(start);
    }
    seconds /= double(state.iterations());
    s.view->Selecting().DeselectAll();
    RepaintAll(*s.view);
    const char* names[] = {"none selected", "all selected", "all selected, handles one by one"};
    Report(state, Key(names[what], objects, density, zoom), seconds, Key("raw", objects, density, zoom));
    if (what != 0) {
        const auto none = g_seconds.find(Key(names[0], objects, density, zoom));
        if (none != g_seconds.end() && none->second > 0)
            state.counters["x_none"] = seconds / none->second;
    }
    state.SetLabel(std::string(names[what]) + ", " + kDensityNames[density] + " " + kZoomNames[zoom]);
}

// range: objects, density, zoom, command: 0 Select All, 1 Select None;
// kept: 1 over the kept picture, 0 every object drawn again, 2 over the kept
// picture after a change of the drawing before each command (none of what
// an earlier paint gathered serves: the first Select All after an edit), 3
// over the kept picture after the Select None command (the same selection
// taken back, its handle squares kept).
void BM_SelectAndRepaint(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const auto density = Density(state.range(1));
    const auto zoom = Zoom(state.range(2));
    const bool selectAll = state.range(3) == 0;
    const bool kept = state.range(4) != 0;
    const bool changed = state.range(4) == 2;
    const bool afterSelectNone = state.range(4) == 3;
    Scene& s = TheScene(objects, density, zoom);
    CSolvaneView& view = *s.view;
    if (!kept) {
        view.KeepPicture(false);
        view.UpdateWindow();
    }
    double seconds = 0, repaint = 0;
    bool wrong = false;
    for (auto _ : state) {
        state.PauseTiming();
        if (selectAll && afterSelectNone)
            view.OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
        else if (selectAll)
            view.Selecting().DeselectAll();
        else
            view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        view.UpdateWindow();
        if (changed)
            s.doc->NoteChange();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        if (selectAll)
            view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        else
            view.OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
        const auto painted = std::chrono::steady_clock::now();
        view.UpdateWindow();
        seconds += Seconds(start);
        repaint += Seconds(painted);
        wrong = wrong || view.GetSelection().size() != (selectAll ? std::size_t(objects) : 0);
    }
    seconds /= double(state.iterations());
    repaint /= double(state.iterations());
    view.Selecting().DeselectAll();
    view.UndoHistory().PushUndo(0);
    if (!kept)
        view.KeepPicture(true);
    view.UpdateWindow();
    const std::string what = std::string(selectAll ? "Select All" : "Select None") +
                             (changed           ? ", after a change"
                              : afterSelectNone ? ", after Select None"
                              : kept            ? ""
                                                : ", drawn again");
    Report(state, Key(what.c_str(), objects, density, zoom), seconds, Key("raw", objects, density, zoom));
    state.counters["repaint_ms"] = repaint * 1000.0;
    if (!selectAll && kept) {
        const auto plain = g_seconds.find(Key("plain deselect", objects, density, zoom));
        if (plain != g_seconds.end() && plain->second > 0)
            state.counters["x_deselect"] = seconds / plain->second;
    }
    if (wrong)
        state.SkipWithError(selectAll ? "Select All missed objects" : "Select None left objects selected");
    state.SetLabel(what + ", " + kDensityNames[density] + " " + kZoomNames[zoom]);
}

// range: objects, density, zoom. The baseline of Select None: everything
// selected, then the selection emptied without its undo step and the
// window repainted as the command repaints it (the handles alone over the
// kept picture).
void BM_PlainDeselect(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const auto density = Density(state.range(1));
    const auto zoom = Zoom(state.range(2));
    Scene& s = TheScene(objects, density, zoom);
    CSolvaneView& view = *s.view;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        view.UpdateWindow();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        {
            const CSelectionOnlyRepaint selectionOnly = view.Selecting().RepaintSelectionOnly();
            view.Selecting().DeselectAll();
        }
        view.UpdateWindow();
        seconds += Seconds(start);
    }
    seconds /= double(state.iterations());
    if (!view.GetSelection().empty())
        state.SkipWithError("the selection was not emptied");
    view.UndoHistory().PushUndo(0);
    Report(state, Key("plain deselect", objects, density, zoom), seconds, Key("raw", objects, density, zoom));
    state.SetLabel(std::string("plain deselect, ") + kDensityNames[density] + " " + kZoomNames[zoom]);
}

// range: objects, density. The first action on a freshly opened drawing:
// Select All on a drawing just made and shown at fit (nothing of it
// touched since), then the repaint it causes; each run on a drawing of its
// own. ms against the same command on a drawing already worked on (warm,
// Select All after a change, in this run): x_warm.
void BM_FirstSelectAll(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const auto density = Density(state.range(1));
    double seconds = 0, repaint = 0, first = 0;
    bool wrong = false;
    // The shared drawing goes first, so that the fresh one is alone in memory.
    if (g_scene)
        g_scene->view.reset();
    g_scene.reset();
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CSolvaneDoc> doc = MakeLargeDrawing(SpecOf(objects, density));
        std::unique_ptr<CSolvaneView> view = MakeLargeDrawingView(*doc, kWidth, kHeight);
        view->UpdateWindow();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        const auto painted = std::chrono::steady_clock::now();
        view->UpdateWindow();
        const double run = Seconds(start);
        if (first == 0)
            first = run;
        seconds += run;
        repaint += Seconds(painted);
        state.PauseTiming();
        wrong = wrong || view->GetSelection().size() != std::size_t(objects);
        view.reset();
        doc.reset();
        state.ResumeTiming();
    }
    seconds /= double(state.iterations());
    repaint /= double(state.iterations());
    if (wrong)
        state.SkipWithError("Select All missed objects");
    state.counters["ms"] = seconds * 1000.0;
    state.counters["first_ms"] = first * 1000.0;
    state.counters["repaint_ms"] = repaint * 1000.0;
    const auto warm = g_seconds.find(Key("Select All, after a change", objects, density, kFit));
    if (warm != g_seconds.end() && warm->second > 0)
        state.counters["x_warm"] = seconds / warm->second;
    state.SetLabel(std::string("first Select All on a fresh drawing, ") + kDensityNames[density] + " fit");
}

// range: objects, density, zoom, selected: the overlay alone shown again
// over the kept picture (what a change that moves no object costs to show),
// with nothing (0) or everything (1) selected.
void BM_OverlayRepaint(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const auto density = Density(state.range(1));
    const auto zoom = Zoom(state.range(2));
    const bool selected = state.range(3) != 0;
    Scene& s = TheScene(objects, density, zoom);
    CSolvaneView& view = *s.view;
    if (selected)
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    view.UpdateWindow();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.InvalidateOverlay(nullptr);
        view.UpdateWindow();
        seconds += Seconds(start);
    }
    seconds /= double(state.iterations());
    view.Selecting().DeselectAll();
    view.UndoHistory().PushUndo(0);
    RepaintAll(view);
    const std::string what = selected ? "overlay, all selected" : "overlay, none selected";
    Report(state, Key(what.c_str(), objects, density, zoom), seconds, Key("raw", objects, density, zoom));
    if (selected) {
        const auto none = g_seconds.find(Key("overlay, none selected", objects, density, zoom));
        if (none != g_seconds.end() && none->second > 0)
            state.counters["x_none"] = seconds / none->second;
    }
    state.SetLabel(what + ", " + kDensityNames[density] + " " + kZoomNames[zoom]);
}

void Register(int objects)
{
    const bool million = objects >= 1000000;
    auto timed = [million](benchmark::internal::Benchmark* b, int iterations) {
        b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(million ? iterations : iterations * 3);
    };
    for (int density : {kUsual, kDense, kCurves, kTexts, kMixed}) {
        for (int zoom : {kFit, k4x}) {
            timed(benchmark::RegisterBenchmark("BM_RawPainter", BM_RawPainter)->Args({objects, density, zoom}), 3);
            for (int what : {0, 1, 2})
                timed(benchmark::RegisterBenchmark("BM_Repaint", BM_Repaint)->Args({objects, density, zoom, what}),
                      3);
            timed(benchmark::RegisterBenchmark("BM_PlainDeselect", BM_PlainDeselect)->Args({objects, density, zoom}),
                  3);
            for (int command : {0, 1})
                for (int kept : {1, 2, 3, 0})
                    if (kept == 0 || kept == 1 || command == 0)
                        timed(benchmark::RegisterBenchmark("BM_SelectAndRepaint", BM_SelectAndRepaint)
                              ->Args({objects, density, zoom, command, kept}),
                          3);
            for (int selected : {0, 1})
                timed(benchmark::RegisterBenchmark("BM_OverlayRepaint", BM_OverlayRepaint)
                          ->Args({objects, density, zoom, selected}),
                      5);
        }
        timed(benchmark::RegisterBenchmark("BM_FirstSelectAll", BM_FirstSelectAll)->Args({objects, density}), 1);
    }
}

// ---- single thick and dashed segments ----------------------------------------------------

constexpr int kSegments = 20000;

struct Segment {
    QPointF a, b;
    COLORREF color;
};

const std::vector<Segment>& Segments()
{
    static const std::vector<Segment> segments = [] {
        std::vector<Segment> out;
        std::mt19937 random(77);
        std::uniform_real_distribution<double> x(20, kWidth - 20), y(20, kHeight - 20), reach(-120, 120);
        for (int i = 0; i < kSegments; ++i) {
            const QPointF a(std::round(x(random)), std::round(y(random)));
            const QPointF b(std::clamp(std::round(a.x() + reach(random)), 0.0, double(kWidth - 1)),
                            std::clamp(std::round(a.y() + reach(random)), 0.0, double(kHeight - 1)));
            out.push_back({a, b, COLORREF(random() & 0x00FFFFFF)});
        }
        return out;
    }();
    return segments;
}

// range(0): the pen width in points (one point is one pixel here); range(1):
// the dash style (0 solid); range(2): 1 the drawing context, 0 QPainter.
void DrawSegmentsThroughContext(QImage& image, int width, int dash)
{
    CSolvaneDoc doc;
    CMapper mapper;
    CDC dc(image);
    CDrawContext ctx(&dc, &mapper, &doc.Tables());
    PenModel pen;
    pen.m_kind = kPaintColor;
    for (const Segment& s : Segments()) {
        pen.m_value = std::int32_t(s.color);
        pen.m_widthCode = BYTE(width);
        pen.m_flags = BYTE(0x10 | dash);
        ctx.SetPenModel(pen);
        ctx.MoveTo(LongPoint{Fixed(s.a.x() * 65536.0), Fixed(s.a.y() * 65536.0)});
        ctx.LineTo(LongPoint{Fixed(s.b.x() * 65536.0), Fixed(s.b.y() * 65536.0)});
    }
}

// Dash lengths of the built-in styles 1 to 4 in points.
QList<qreal> DashesOf(int style)
{
    switch (style) {
    case 1: return {6, 2};
    case 2: return {12, 2};
    case 3: return {24, 3};
    default: return {48, 4};
    }
}

void DrawSegmentsWithQPainter(QImage& image, int width, int dash)
{
    QPainter painter(&image);
    for (const Segment& s : Segments()) {
        QPen pen(QColor(GetRValue(s.color), GetGValue(s.color), GetBValue(s.color)), width, Qt::SolidLine, Qt::FlatCap,
                 Qt::MiterJoin);
        if (dash != 0) {
            QList<qreal> dashes = DashesOf(dash);
            for (qreal& v : dashes)
                v /= width;
            pen.setDashPattern(dashes);
        }
        painter.setPen(pen);
        painter.drawLine(s.a, s.b);
    }
}

void BM_Segments(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int dash = int(state.range(1));
    const bool context = state.range(2) != 0;
    Segments();
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double seconds = 0;
    for (auto _ : state) {
        image.fill(0xFFFFFFFFu);
        const auto start = std::chrono::steady_clock::now();
        if (context)
            DrawSegmentsThroughContext(image, width, dash);
        else
            DrawSegmentsWithQPainter(image, width, dash);
        seconds += Seconds(start);
        benchmark::DoNotOptimize(image.constBits());
    }
    seconds /= double(state.iterations());
    const std::string name = std::to_string(width) + " pt" + (dash ? ", dashed" : "");
    const std::string raw = "segments raw " + name;
    state.counters["ms"] = seconds * 1000.0;
    if (!context)
        g_seconds[raw] = seconds;
    else if (g_seconds[raw] > 0)
        state.counters["over_qpainter"] = seconds / g_seconds[raw];
    state.SetLabel(name + (context ? ", drawing context" : ", QPainter pens"));
}

void RegisterSegments()
{
    for (int width : {2, 3, 4})
        for (int dash : {0, 2})
            for (int context : {0, 1})
                benchmark::RegisterBenchmark("BM_Segments", BM_Segments)
                    ->Args({width, dash, context})
                    ->Unit(benchmark::kMillisecond)
                    ->UseRealTime()
                    ->MinTime(0.5);
}

void RegisterAll(int objects)
{
    static bool segments = false;
    if (!segments) {
        RegisterSegments();
        segments = true;
    }
    Register(objects);
}

void DropScene()
{
    if (g_scene)
        g_scene->view.reset();
    g_scene.reset();
}

}  // namespace

int main(int argc, char** argv)
{
    return RunAtObjectCounts(argc, argv, RegisterAll, DropScene);
}
