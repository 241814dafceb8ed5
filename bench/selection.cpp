// What a user waits for when working on all of a large drawing: Select All,
// the start of a drag of the selection (the undo snapshot it opens, taken
// only once the drag moves something, and the picture of the objects it
// moves, drawn for the part of the drawing in view; and, zoomed in, the
// press on an object through the first move), Select None, a marquee
// round everything, deleting the selection, recording an edit and stepping
// back over it (also for a step that moves ten objects, whose level holds
// only what it changed, for one that moves every object and for one that
// gives every object another pen colour), at 100,000
// objects and (with SOLVANE_BENCH_MILLION=1) 1,000,000. Beside those
// inner steps, the user's whole actions: Delete of everything through the
// command (its undo level recorded, then the objects deleted), and nudges
// of everything by the arrow key, each level's memory, then Undo of every
// level and Redo of them again, and the memory left once all are undone.
//
// Each figure is read against a plain baseline run first in the same
// process: a walk that reads every object's extents and gathers its pointer
// (the least any pass over the selection does), a raw QPainter drawing the
// same outlines into a picture of the whole selection's size, plain deletes of
// the same objects, and a memcpy of the undo snapshot's bytes. The ratios
// are the counters named x_<baseline>; bytes per undo level are counters too.

#include "ids/CommandIds.h"
#include "LargeDrawing.h"
#include "ids/StringIds.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/File.h"
#include "platform/KeyState.h"
#include "platform/ScriptedTrackSource.h"
#include "platform/TrackSource.h"
#include "view/SolvaneView.h"
#include "view/SelectionOperations.h"
#include "undo/UndoHistory.h"
#include "undo/UndoPatch.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QPainterPath>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// A source that plays its script and notes when the tracking loop asks for
// each event: the loop asks for the next one once it has finished with the
// last (a move drawn, say).
class StampedScriptSource : public ScriptedTrackSource {
public:
    StampedScriptSource(ManualTrackClock& clock, std::vector<std::chrono::steady_clock::time_point>* stamps)
        : ScriptedTrackSource(clock), m_stamps(stamps)
    {
    }
    TrackEvent Next() override
    {
        if (m_stamps)
            m_stamps->push_back(std::chrono::steady_clock::now());
        return ScriptedTrackSource::Next();
    }

private:
    std::vector<std::chrono::steady_clock::time_point>* m_stamps;
};

// A view whose next mouse capture, when a script is set, plays it on a
// clock of its own instead of waiting for the user, noting in m_stamps
// (when set) when the loop asks for each event.
class ScriptedPressView : public CSolvaneView {
public:
    using CSolvaneView::CSolvaneView;
    std::unique_ptr<TrackSource> CaptureMouse() override
    {
        if (!m_script)
            return CSolvaneView::CaptureMouse();
        auto source = std::make_unique<StampedScriptSource>(m_clock, m_stamps);
        m_script(*source);
        return source;
    }
    std::function<void(ScriptedTrackSource&)> m_script;
    std::vector<std::chrono::steady_clock::time_point>* m_stamps = nullptr;

private:
    ManualTrackClock m_clock;
};

struct Scene {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<ScriptedPressView> view;
};

// A view over the drawing as a window shows it after opening.
std::unique_ptr<ScriptedPressView> MakeView(CSolvaneDoc& doc)
{
    auto view = std::make_unique<ScriptedPressView>(&doc);
    ShowAsOpened(*view);
    return view;
}

Scene MakeScene(int objects, LargeDrawingLayout layout = LargeDrawingLayout::kRows)
{
    Scene s;
    s.doc = MakeLargeDrawing(LargeDrawingSpec{objects, 1, 1, layout});
    s.view = MakeView(*s.doc);
    return s;
}

// One drawing per size, kept between the benchmarks that leave it as it was.
std::map<int, Scene>& Scenes()
{
    static std::map<int, Scene> scenes;
    return scenes;
}

Scene& SharedScene(int objects)
{
    auto it = Scenes().find(objects);
    if (it == Scenes().end())
        it = Scenes().emplace(objects, MakeScene(objects)).first;
    return it->second;
}

// Before the application goes: views before their documents.
void DropSharedScenes()
{
    for (auto& [objects, scene] : Scenes())
        scene.view.reset();
    Scenes().clear();
}

// Seconds per iteration of the baselines, by object count.
std::map<std::string, std::map<int, double>>& Baselines()
{
    static std::map<std::string, std::map<int, double>> baselines;
    return baselines;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Report(benchmark::State& state, int objects, double seconds, const char* baseline)
{
    const double perIteration = seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms"] = perIteration * 1000.0;
    state.counters["objects"] = double(objects);
    const auto& table = Baselines()[baseline];
    if (const auto it = table.find(objects); it != table.end() && it->second > 0)
        state.counters[std::string("x_") + baseline] = perIteration / it->second;
}

void SetBaseline(benchmark::State& state, int objects, double seconds, const char* name)
{
    const double perIteration = seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    Baselines()[name][objects] = perIteration;
    state.counters["ms"] = perIteration * 1000.0;
    state.counters["objects"] = double(objects);
}

// The processor time the calling thread has taken: what a step costs the
// window whatever else the machine runs.
double ThreadCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

// ---- baselines -----------------------------------------------------------------------------------

void BM_WalkBaseline(benchmark::State& state)
{
    const int objects = int(state.range(0));
    CLayer& layer = *SharedScene(objects).doc->GetActiveLayer();
    std::vector<const CVQShape*> gathered;
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        gathered.clear();
        gathered.reserve(size_t(layer.m_shapes.GetSize()));
        Fixed sum = 0;
        for (auto it = layer.m_shapes.end(); it != layer.m_shapes.begin();) {
            const CVQShape* shape = *--it;
            sum += shape->m_extents.left;
            gathered.push_back(shape);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(gathered.data());
        seconds += Seconds(start);
    }
    SetBaseline(state, objects, seconds, "walk");
}

void BM_PainterBaseline(benchmark::State& state)
{
    // The outlines of the drawing's objects as plain polylines, scaled into
    // the picture the drag draws.
    const int objects = int(state.range(0));
    Scene& scene = SharedScene(objects);
    CLayer& layer = *scene.doc->GetActiveLayer();
    LongRect all;
    layer.GetExtents(all, false);
    // The size of the picture of the whole selection.
    RECT whole{};
    scene.view->Services().GetMapper().LPtoDPRect(whole, all);
    const QSize sample(std::clamp<int>(whole.right - whole.left + 1, 1, 8192),
                       std::clamp<int>(whole.bottom - whole.top + 1, 1, 8192));
    const double sx = double(sample.width()) / std::max(1.0, double(all.right - all.left));
    const double sy = double(sample.height()) / std::max(1.0, double(all.bottom - all.top));
    std::vector<QPolygonF> outlines;
    outlines.reserve(size_t(layer.m_shapes.GetSize()));
    for (const CVQShape* shape : layer.m_shapes) {
        QPolygonF outline;
        for (int k = 0; k < shape->GetNumShapePoints(); ++k) {
            const LongPoint p = shape->GetShapePoint(k);
            outline << QPointF(double(p.x - all.left) * sx, double(p.y - all.top) * sy);
        }
        outlines.push_back(outline);
    }
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        QImage image(sample, QImage::Format_ARGB32_Premultiplied);
        image.fill(0);
        {
            QPainter painter(&image);
            painter.setPen(QPen(Qt::black, 1.0));
            for (const QPolygonF& outline : outlines)
                painter.drawPolyline(outline);
        }
        benchmark::DoNotOptimize(image.constBits());
        seconds += Seconds(start);
    }
    SetBaseline(state, objects, seconds, "painter");
}

void BM_DeleteBaseline(benchmark::State& state)
{
    const int objects = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<CSolvaneDoc> doc = MakeLargeDrawing(LargeDrawingSpec{objects, 1, 1});
        CLayer& layer = *doc->GetActiveLayer();
        std::vector<CVQShape*> shapes(layer.m_shapes.begin(), layer.m_shapes.end());
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        layer.m_shapes.RemoveAll();
        for (CVQShape* shape : shapes)
            delete shape;
        seconds += Seconds(start);
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    SetBaseline(state, objects, seconds, "delete");
}

void BM_MemcpyBaseline(benchmark::State& state)
{
    const int objects = int(state.range(0));
    CMemFile file(CUndoHistory::kSnapshotGrowBytes);
    SharedScene(objects).view->UndoHistory().TakeSnapshot(&file);
    std::vector<BYTE> copy(size_t(file.GetLength()));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(copy.data(), file.GetData(), copy.size());
        benchmark::ClobberMemory();
        seconds += Seconds(start);
    }
    SetBaseline(state, objects, seconds, "memcpy");
    state.counters["snapshot_bytes"] = double(file.GetLength());
}

// ---- the selection -------------------------------------------------------------------------------

void BM_SelectAll(benchmark::State& state)
{
    const int objects = int(state.range(0));
    CSolvaneView& view = *SharedScene(objects).view;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.Selecting().DeselectAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        seconds += Seconds(start);
    }
    if (view.GetSelection().size() != size_t(objects))
        state.SkipWithError("Select All missed objects");
    view.Selecting().DeselectAll();
    Report(state, objects, seconds, "walk");
}

void BM_SelectNone(benchmark::State& state)
{
    const int objects = int(state.range(0));
    CSolvaneView& view = *SharedScene(objects).view;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
        seconds += Seconds(start);
    }
    Report(state, objects, seconds, "walk");
}

// The plain deselect a click on empty space makes, without its undo step:
// everything selected on a freshly opened drawing (objects scattered as on
// a busy plan, with room between them to click), then the selection
// cleared and the window repainted.
void BM_DeselectBaseline(benchmark::State& state)
{
    const int objects = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene = MakeScene(objects, LargeDrawingLayout::kScattered);
        scene.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        scene.view->UpdateWindow();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene.view->Selecting().DeselectAll();
        scene.view->UpdateWindow();
        seconds += Seconds(start);
        state.PauseTiming();
        scene.view.reset();
        scene.doc.reset();
        state.ResumeTiming();
    }
    SetBaseline(state, objects, seconds, "deselect");
}

// A point of the drawing area where no object lies within a few pixels, at
// the zoom and scroll the drawing opens at (a gap between the rows, or a
// margin), or none. Found on a drawing of its own made the same way, so
// that the drawing clicked is as freshly opened (its spatial index not
// built yet).
std::optional<POINT> EmptySpace(int objects)
{
    static std::map<int, std::optional<POINT>> found;
    if (const auto it = found.find(objects); it != found.end())
        return it->second;
    Scene probe = MakeScene(objects, LargeDrawingLayout::kScattered);
    CSolvaneView& view = *probe.view;
    const CLayer& layer = *probe.doc->GetActiveLayer();
    const RECT area = view.Services().GetDrawingAreaRect();
    const POINT o = view.Services().GetScrollOrigin(true);
    constexpr LONG kAway = 6;
    std::optional<POINT> point;
    for (LONG y = area.top + 2 * kAway; y < area.bottom - 2 * kAway && !point; y += 3) {
        for (LONG x = area.left + 2 * kAway; x < area.right - 2 * kAway && !point; x += 3) {
            LongPoint a, b;
            view.Services().GetMapper().DPtoLPPoint(a, POINT{x - kAway + o.x, y - kAway + o.y});
            view.Services().GetMapper().DPtoLPPoint(b, POINT{x + kAway + o.x, y + kAway + o.y});
            const LongRect box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
            std::vector<CVQShape*> buffer;
            const std::vector<CVQShape*>* near = layer.ShapesNear(box, buffer);
            if (near && near->empty())
                point = POINT{x, y};
        }
    }
    probe.view.reset();
    probe.doc.reset();
    found[objects] = point;
    return point;
}

// A click of the left button as the user's arrives: the window active, the
// press dispatched through Qt to the view, whose arrow tool starts its
// tracking loop on the window's own source; the release comes from the
// event queue while that loop waits for it.
void RealClick(CSolvaneView& view, POINT client)
{
    const QPoint at(client.x, client.y);
    QTimer::singleShot(0, &view, [&view, at] {
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(at), QPointF(view.mapToGlobal(at)), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&view, &release);
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(view.mapToGlobal(at)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
}

// A click on empty space with everything selected, as the user clears the
// selection (on the scattered drawing of the plain deselect): the press and release as the window receives them, through
// the arrow tool (its selection-only undo level recorded, the selection
// cleared), and the repaint it causes, on a freshly opened drawing
// (first_ms, and ms: the figure against the plain deselect), then again on
// the same drawing (warm_ms); ready_ms: from the first click until the
// next command could start (any work the level left on other threads
// done).
void BM_ClickOnEmptySpace(benchmark::State& state)
{
    const int objects = int(state.range(0));
    constexpr int kWarm = 3;
    double first = 0, ready = 0, warm = 0;
    const char* wrong = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        const std::optional<POINT> at = EmptySpace(objects);
        Scene scene = MakeScene(objects, LargeDrawingLayout::kScattered);
        ScriptedPressView& view = *scene.view;
        if (!at) {
            wrong = "no empty space in view";
            state.ResumeTiming();
            break;
        }
        const POINT client = *at;
        QApplication::setActiveWindow(&view);
        QCoreApplication::processEvents();
        const auto click = [&] {
            view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
            view.UpdateWindow();
            const int levels = view.UndoHistory().GetUndoPosition();
            const auto start = std::chrono::steady_clock::now();
            RealClick(view, client);
            view.UpdateWindow();
            const double seconds = Seconds(start);
            view.UndoHistory().FinishDrawingAside();
            const double settled = Seconds(start);
            if (!view.GetSelection().empty())
                wrong = "the click did not clear the selection";
            else if (view.UndoHistory().GetUndoPosition() != levels + 1)
                wrong = "the click was not recorded as one undo level";
            return std::pair{seconds, settled};
        };
        state.ResumeTiming();
        const auto [seconds, settled] = click();
        first += seconds;
        ready += settled;
        state.PauseTiming();
        for (int i = 0; i < kWarm; ++i)
            warm += click().first / kWarm;
        scene.view.reset();
        scene.doc.reset();
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError(wrong);
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["first_ms"] = first / runs * 1000.0;
    state.counters["warm_ms"] = warm / runs * 1000.0;
    state.counters["ready_ms"] = ready / runs * 1000.0;
    Report(state, objects, first, "deselect");
}

void BM_MarqueeAll(benchmark::State& state)
{
    const int objects = int(state.range(0));
    Scene& scene = SharedScene(objects);
    LongRect all;
    scene.doc->GetActiveLayer()->GetExtents(all, false);
    all = LongRect{all.left - 65536, all.top - 65536, all.right + 65536, all.bottom + 65536};
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.view->Selecting().DeselectAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene.view->Selecting().SelectShapesInRect(all, false);
        seconds += Seconds(start);
    }
    if (scene.view->GetSelection().size() != size_t(objects))
        state.SkipWithError("the marquee missed objects");
    scene.view->Selecting().DeselectAll();
    Report(state, objects, seconds, "walk");
}

// What a press on a selected object does before the first move: the pending
// undo snapshot opened (taken once the drag moves something) and the
// half-transparent picture of the selection around the drawing area.
QImage DragStartPicture(CSolvaneView& view)
{
    view.UndoHistory().BeginDeferredPendingUndo();
    RECT rect{};
    const RECT within = CSolvaneView::CSelectionOperations::DragPictureRect(view.Selecting().DragShownRect(0, 0));
    return view.Selecting().RenderSelectionImage(rect, 0.5, 0, false, &within);
}

void BM_DragStart(benchmark::State& state)
{
    const int objects = int(state.range(0));
    CSolvaneView& view = *SharedScene(objects).view;
    view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const QImage image = DragStartPicture(view);
        benchmark::DoNotOptimize(image.constBits());
        seconds += Seconds(start);
        state.PauseTiming();
        view.UndoHistory().DiscardPendingUndo(false);
        state.ResumeTiming();
    }
    view.Selecting().DeselectAll();
    Report(state, objects, seconds, "painter");
}

void BM_SelectAllAndDragStart(benchmark::State& state)
{
    const int objects = int(state.range(0));
    CSolvaneView& view = *SharedScene(objects).view;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.Selecting().DeselectAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        const QImage image = DragStartPicture(view);
        benchmark::DoNotOptimize(image.constBits());
        seconds += Seconds(start);
        state.PauseTiming();
        view.UndoHistory().DiscardPendingUndo(false);
        state.ResumeTiming();
    }
    view.Selecting().DeselectAll();
    Report(state, objects, seconds, "painter");
}

// The drags of the whole selection after Select All, at 4x in the middle
// of the drawing: Select All, then the press finding the selected object
// under the pointer (newest first, handles before bodies), the drag's start
// (the window brought up to date, its picture kept as the background) and
// the first move, which draws the selection's picture. The press is on an
// object's body away from every handle (a press on a handle resizes that
// object).
struct PressAtFourTimes {
    Scene& scene;
    double zoomFactor;
    int zoomLevel;
    POINT scrolled;
    POINT client{};   // where the press goes, in the window
    bool found = false;
    // The object under the press (with alone, the only one there).
    CVQShape* hit = nullptr;

    // alone: a point where one object only is hit (a press there with Alt
    // held finds no other selected object under it).
    explicit PressAtFourTimes(Scene& s, bool alone = false)
        : scene(s), zoomFactor(s.doc->ZoomFactor()), zoomLevel(s.doc->ZoomLevel()),
          scrolled{s.view->Viewport().HorizontalPosition(), s.view->Viewport().VerticalPosition()}
    {
        CSolvaneDoc& doc = *scene.doc;
        ScriptedPressView& view = *scene.view;
        doc.SetZoomFactor(0.0);
        doc.SetZoomLevel(2);
        doc.UpdateAllViews(nullptr, kHintZoom);
        view.ScrollTo(int(doc.PagesAcross() * 612 * 4.0 / 2), int(doc.PagesDown() * 792 * 4.0 / 2));
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        view.UpdateWindow();
        // A point near the middle of the window on a body and away from handles.
        const POINT origin = view.Services().GetScrollOrigin(true);
        const RECT area = view.Services().GetDrawingAreaRect();
        const POINT middle{origin.x + (area.left + area.right) / 2, origin.y + (area.top + area.bottom) / 2};
        POINT press{};
        std::vector<CVQShape*> near;
        for (int dx = 0; dx < 400 && !found; ++dx) {
            press = POINT{middle.x + dx, middle.y};
            if (!view.Selecting().SelectedNear(press, near))
                near.assign(view.GetSelection().rbegin(), view.GetSelection().rend());
            int hits = 0;
            bool handle = false;
            for (CVQShape* shape : near) {
                if (shape->FindHandleAt(press, view.Services().GetMapper()) >= 0) {
                    handle = true;
                    break;
                }
                if (shape->HitTest(press, view.Services().GetMapper())) {
                    ++hits;
                    hit = shape;
                    if (!alone)
                        break;
                }
            }
            found = !handle && (alone ? hits == 1 : hits > 0);
        }
        client = POINT{press.x - origin.x, press.y - origin.y};
        view.Selecting().DeselectAll();
        view.UpdateWindow();
    }
    ~PressAtFourTimes()
    {
        ScriptedPressView& view = *scene.view;
        view.m_script = nullptr;
        view.m_stamps = nullptr;
        view.Selecting().DeselectAll();
        scene.doc->SetZoomFactor(zoomFactor);
        scene.doc->SetZoomLevel(zoomLevel);
        scene.doc->UpdateAllViews(nullptr, kHintZoom);
        view.ScrollTo(scrolled.x, scrolled.y);
        view.UpdateWindow();
    }
};

// Select All, the press and the first move: the time until the drag loop
// asks for the event after that move. The drag is then called off, which
// ends as a click (picking one object), outside the time.
void BM_PressAndDragStart(benchmark::State& state)
{
    const int objects = int(state.range(0));
    Scene& scene = SharedScene(objects);
    ScriptedPressView& view = *scene.view;
    PressAtFourTimes at(scene);
    if (!at.found) {
        state.SkipWithError("no body away from handles near the middle of the window");
        return;
    }
    const POINT client = at.client;
    view.m_script = [client](ScriptedTrackSource& source) {
        source.SetCursorPos(client);
        source.Add(TrackEvent::Move(client.x + 40, client.y + 30, MK_LBUTTON), 10);
        source.Add(TrackEvent::Lost(), 10);
    };
    std::vector<std::chrono::steady_clock::time_point> stamps;
    view.m_stamps = &stamps;
    double seconds = 0, selectSeconds = 0;
    bool wrong = false;
    for (auto _ : state) {
        state.PauseTiming();
        view.Selecting().DeselectAll();
        view.UpdateWindow();
        stamps.clear();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        const auto selected = std::chrono::steady_clock::now();
        view.OnLButtonDown(MK_LBUTTON, client);
        // Asked for the move, then for what follows it.
        if (stamps.size() < 2) {
            wrong = true;
            break;
        }
        seconds += std::chrono::duration<double>(stamps[1] - start).count();
        selectSeconds += std::chrono::duration<double>(selected - start).count();
    }
    if (wrong)
        state.SkipWithError("the press did not start a drag");
    state.counters["select_all_ms"] = selectSeconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1)) * 1000.0;
    Report(state, objects, seconds, "painter");
}

// The drawing and its selection as an undo step stores them, a copy of its
// own (the file's memory may serve the next snapshot).
QByteArray SnapshotBytes(CSolvaneView& view)
{
    CMemFile file(CUndoHistory::kSnapshotGrowBytes);
    view.UndoHistory().TakeSnapshot(&file);
    const qsizetype length = qsizetype(file.GetLength());
    const QByteArray bytes = file.Detach();
    return QByteArray(bytes.constData(), length);
}

// The drags of the selection that end in a drop: the plain one (the
// picture of the objects follows the pointer), the outline drag (Ctrl held:
// only the selection's outline follows) and the outline copy (Ctrl and Alt,
// pressed with Shift on an object left out of the selection, which the
// press adds: the whole selection is copied where it is released).
enum class DropDrag { kPlain, kOutline, kOutlineCopy };

// The keys a drag is pressed with, held for its length.
struct HeldKeys {
    explicit HeldKeys(DropDrag drag)
    {
        KeyState().SetDown(VK_CONTROL, drag != DropDrag::kPlain);
        KeyState().SetDown(VK_MENU, drag == DropDrag::kOutlineCopy);
        KeyState().SetDown(VK_SHIFT, drag == DropDrag::kOutlineCopy);
    }
    ~HeldKeys()
    {
        for (UINT vk : {VK_CONTROL, VK_MENU, VK_SHIFT})
            KeyState().SetDown(vk, false);
    }
};

// The same drag dropped after its first move: Select All through the end of
// the release, which moves (or copies) every object and records the step,
// held as the move or as the objects added (no snapshot of the drawing: the
// step's level holds no bytes) (drop_ms: from the loop's taking the release
// on; drop_cpu_ms the same in processor time of the thread; first_drop_ms,
// the drawing's first drop, apart from warm_drop_ms; drop_x_walk and
// first_drop_x_walk against the plain walk). Then Undo of the drag and Redo
// of it (undo_ms, redo_ms), each checked to give back the drawing's bytes
// and selection as they were before the drag and after it. lockedEvery: one
// object in that many locked (they stay where they are; copies come
// unlocked), or none.
void PressDragAndDrop(benchmark::State& state, int lockedEvery, DropDrag drag = DropDrag::kPlain)
{
    const int objects = int(state.range(0));
    Scene& scene = SharedScene(objects);
    ScriptedPressView& view = *scene.view;
    // The layer's objects as they stand (an Undo by bytes rebuilds the
    // drawing with new layers and objects).
    const auto shapes = [&scene]() -> CVQShapeArray& { return scene.doc->GetActiveLayer()->m_shapes; };
    struct Locks {
        Scene& scene;
        int every;
        void Set(BYTE locked)
        {
            CVQShapeArray& shapes = scene.doc->GetActiveLayer()->m_shapes;
            for (int i = 0; every > 0 && i < shapes.GetSize(); i += every)
                shapes.GetAt(i)->m_locked = locked;
        }
        ~Locks() { Set(0); }
    } locks{scene, lockedEvery};
    locks.Set(1);
    // The outline drags drop into the window under the pointer: the other
    // drawings' windows (at the same place) hidden meanwhile.
    struct OthersHidden {
        std::vector<CSolvaneView*> hidden;
        explicit OthersHidden(const Scene& shown)
        {
            for (auto& [count, other] : Scenes())
                if (&other != &shown && other.view && other.view->isVisible()) {
                    other.view->hide();
                    hidden.push_back(other.view.get());
                }
        }
        ~OthersHidden()
        {
            for (CSolvaneView* view : hidden)
                view->show();
        }
    } othersHidden(scene);
    const bool copy = drag == DropDrag::kOutlineCopy;
    PressAtFourTimes at(scene, copy);
    if (!at.found) {
        state.SkipWithError("no body away from handles near the middle of the window");
        return;
    }
    const POINT client = at.client;
    // By its place: an Undo that rebuilds the drawing from its bytes makes
    // new objects.
    const int pressedPlace = at.hit ? shapes().Find(at.hit) : -1;
    CVQShape* pressed = at.hit;
    // Released 40 and 30 pixels on, or where the window and the screen
    // hold the point (the outline drags drop into the window under the
    // pointer, found on the screen).
    const RECT window = view.GetClientRect();
    const QRect screen = view.screen() ? view.screen()->geometry() : QRect(0, 0, 800, 600);
    const QPoint corner = view.mapToGlobal(QPoint(0, 0));
    const auto within = [](int at, int by, int low, int high) {
        return at + by >= low + 10 && at + by < high - 10 ? by : (low + high) / 2 - at;
    };
    const int dx = within(client.x, 40, std::max(int(window.left), screen.left() - corner.x()),
                          std::min(int(window.right), screen.right() - corner.x()));
    const int dy = within(client.y, 30, std::max(int(window.top), screen.top() - corner.y()),
                          std::min(int(window.bottom), screen.bottom() - corner.y()));
    view.m_script = [client, dx, dy](ScriptedTrackSource& source) {
        source.SetCursorPos(client);
        source.Add(TrackEvent::Move(client.x + dx, client.y + dy, MK_LBUTTON), 10);
        source.Add(TrackEvent::Release(MK_LBUTTON, client.x + dx, client.y + dy), 10);
    };
    std::vector<std::chrono::steady_clock::time_point> stamps;
    view.m_stamps = &stamps;
    // Select All, and for the copy the pressed object left out (the press
    // adds it back, last).
    const auto select = [&] {
        if (pressedPlace >= 0)
            pressed = shapes().GetAt(pressedPlace);
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        if (copy)
            view.Services().DeselectShape(pressed, true);
    };
    const UINT flags = MK_LBUTTON | (drag != DropDrag::kPlain ? MK_CONTROL : 0) | (copy ? MK_SHIFT : 0);
    double seconds = 0, firstMoveSeconds = 0, dropSeconds = 0, dropCpuSeconds = 0, undoSeconds = 0, redoSeconds = 0;
    // The first drop (the drawing's first drag) apart from the warm ones.
    std::vector<double> drops, firstDrop, warmDrops;
    const char* wrong = nullptr;
    for (auto _ : state) {
        state.PauseTiming();
        // The state Undo of the drag gives back: everything selected (Select
        // All records no step; a copy's press adds its object last),
        // nothing moved or added.
        select();
        if (copy)
            view.Services().SelectShape(pressed, true, false);
        const QByteArray before = SnapshotBytes(view);
        view.Selecting().DeselectAll();
        view.UpdateWindow();
        stamps.clear();
        const int levels = view.UndoHistory().GetUndoPosition();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuSeconds();
        {
            const HeldKeys keys(drag);
            select();
            view.OnLButtonDown(flags, client);
        }
        const double cpuEnd = ThreadCpuSeconds();
        const auto end = std::chrono::steady_clock::now();
        state.PauseTiming();
        // Asked for the move and for the release, which ends the loop.
        if (stamps.size() < 2 || view.UndoHistory().GetUndoPosition() != levels + 1
            || (copy && shapes().GetSize() != 2 * objects)) {
            wrong = copy ? "the drag did not copy the selection" : "the drag did not move the selection";
            state.ResumeTiming();
            break;
        }
        if (view.UndoHistory().GetUndoItem(levels).HasBytes()) {
            wrong = "the drop took a snapshot of the drawing";
            state.ResumeTiming();
            break;
        }
        seconds += std::chrono::duration<double>(end - start).count();
        firstMoveSeconds += std::chrono::duration<double>(stamps[1] - start).count();
        dropSeconds += std::chrono::duration<double>(end - stamps[1]).count();
        (drops.empty() ? firstDrop : warmDrops).push_back(std::chrono::duration<double>(end - stamps[1]).count());
        drops.push_back(0);
        // The drop's share of the thread's time, as the share of the time.
        const double total = std::chrono::duration<double>(end - start).count();
        if (total > 0)
            dropCpuSeconds += (cpuEnd - cpuStart) * std::chrono::duration<double>(end - stamps[1]).count() / total;
        const QByteArray dropped = SnapshotBytes(view);
        auto step = std::chrono::steady_clock::now();
        view.UndoHistory().UndoAction();
        view.UndoHistory().FinishDrawingAside();
        undoSeconds += Seconds(step);
        if (SnapshotBytes(view) != before) {
            wrong = "Undo of the drag did not give back the drawing and its selection";
            state.ResumeTiming();
            break;
        }
        step = std::chrono::steady_clock::now();
        view.UndoHistory().RedoAction();
        view.UndoHistory().FinishDrawingAside();
        redoSeconds += Seconds(step);
        if (SnapshotBytes(view) != dropped) {
            wrong = "Redo of the drag did not give back the drawing and its selection";
            state.ResumeTiming();
            break;
        }
        view.UndoHistory().UndoAction();
        view.UndoHistory().FinishDrawingAside();
        // The copies the redo level holds go here, not in the next drop.
        view.UndoHistory().PushUndo(0);
        state.ResumeTiming();
    }
    // The steps recorded go.
    view.UndoHistory().PushUndo(0);
    if (wrong)
        state.SkipWithError(wrong);
    const double runs = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["first_move_ms"] = firstMoveSeconds / runs * 1000.0;
    state.counters["drop_ms"] = dropSeconds / runs * 1000.0;
    state.counters["drop_cpu_ms"] = dropCpuSeconds / runs * 1000.0;
    state.counters["first_drop_ms"] = Median(firstDrop) * 1000.0;
    state.counters["warm_drop_ms"] = Median(warmDrops) * 1000.0;
    state.counters["undo_ms"] = undoSeconds / runs * 1000.0;
    state.counters["redo_ms"] = redoSeconds / runs * 1000.0;
    const auto& walk = Baselines()["walk"];
    if (const auto it = walk.find(objects); it != walk.end() && it->second > 0) {
        state.counters["drop_x_walk"] = dropSeconds / runs / it->second;
        state.counters["first_drop_x_walk"] = Median(firstDrop) / it->second;
    }
    Report(state, objects, seconds, "painter");
}

void BM_PressDragAndDrop(benchmark::State& state)
{
    PressDragAndDrop(state, 0);
}

// The same with one object in 97 locked: the drag moves the others.
void BM_PressDragAndDropBesideLocked(benchmark::State& state)
{
    PressDragAndDrop(state, 97);
}

// The outline drag (Ctrl) of everything, dropped in the same window.
void BM_PressOutlineDragAndDrop(benchmark::State& state)
{
    PressDragAndDrop(state, 0, DropDrag::kOutline);
}

// The outline copy (Ctrl and Alt) of everything, dropped in the same window.
void BM_PressOutlineCopyAndDrop(benchmark::State& state)
{
    PressDragAndDrop(state, 0, DropDrag::kOutlineCopy);
}

// The same on the scattered drawing of LargeDrawing.h, whose density is that
// of a busy plan at any size: the part in view holds as many objects at a
// million as at 100,000, so the drag picture costs the same, and what grows
// with the drawing is Select All's own walk.
void BM_SelectAllAndDragStartScattered(benchmark::State& state)
{
    const int objects = int(state.range(0));
    static std::map<int, Scene> scenes;
    auto it = scenes.find(objects);
    if (it == scenes.end()) {
        Scene scene;
        scene.doc = MakeLargeDrawing(LargeDrawingSpec{objects, 1, 1, LargeDrawingLayout::kScattered});
        scene.view = MakeView(*scene.doc);
        it = scenes.emplace(objects, std::move(scene)).first;
    }
    CSolvaneView& view = *it->second.view;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.Selecting().DeselectAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        const QImage image = DragStartPicture(view);
        benchmark::DoNotOptimize(image.constBits());
        seconds += Seconds(start);
        state.PauseTiming();
        view.UndoHistory().DiscardPendingUndo(false);
        state.ResumeTiming();
    }
    view.Selecting().DeselectAll();
    // Views before their documents, and this drawing gone before the next size's.
    it->second.view.reset();
    scenes.clear();
    Report(state, objects, seconds, "walk");
}

void BM_DeleteAll(benchmark::State& state)
{
    const int objects = int(state.range(0));
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene = MakeScene(objects);
        scene.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene.view->Selecting().DeleteSelection();
        seconds += Seconds(start);
        state.PauseTiming();
        if (scene.doc->GetActiveLayer()->m_shapes.GetSize() != 0)
            state.SkipWithError("objects were left");
        scene.view.reset();
        scene.doc.reset();
        state.ResumeTiming();
    }
    Report(state, objects, seconds, "delete");
}

// Levels that keep what a delete or a move did, or the drawing's bytes.
struct ScopedRecordMoves {
    explicit ScopedRecordMoves(bool on) : was(CUndoHistory::s_recordMoves) { CUndoHistory::s_recordMoves = on; }
    ~ScopedRecordMoves() { CUndoHistory::s_recordMoves = was; }
    bool was;
};

// Duplicate (Ctrl+D) of everything on a drawing of lines, curves, texts and
// groups, with its undo level, then Undo and Redo of it (each step alone,
// without a repaint): ms, undo_ms, redo_ms, undo_x_redo. kept: recorded as
// the objects added; without, by the drawing's bytes (the way it was
// recorded before, in the same run: x_bytes the command against it). The
// copies are checked after each step.
void Duplicate(benchmark::State& state, bool kept)
{
    const ScopedRecordMoves record(kept);
    const int objects = int(state.range(0));
    double seconds = 0, undoSeconds = 0, redoSeconds = 0;
    bool wrong = false;
    for (auto _ : state) {
        state.PauseTiming();
        LargeDrawingSpec spec{objects, 1, 1, LargeDrawingLayout::kScattered};
        spec.kinds = LargeDrawingKinds::kMixed;
        Scene scene;
        scene.doc = MakeLargeDrawing(spec);
        scene.view = MakeView(*scene.doc);
        scene.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        scene.view->OnCmdMsg(kCmdDuplicate, CCmdTarget::Code::Command, nullptr);
        seconds += Seconds(start);
        state.PauseTiming();
        const int layerSize = scene.doc->GetActiveLayer()->m_shapes.GetSize();
        wrong = wrong || layerSize != 2 * objects || scene.view->GetSelection().size() != std::size_t(objects);
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        scene.view->UndoHistory().UndoAction();
        undoSeconds += Seconds(start);
        state.PauseTiming();
        wrong = wrong || scene.doc->GetActiveLayer()->m_shapes.GetSize() != objects;
        state.ResumeTiming();
        start = std::chrono::steady_clock::now();
        scene.view->UndoHistory().RedoAction();
        redoSeconds += Seconds(start);
        state.PauseTiming();
        wrong = wrong || scene.doc->GetActiveLayer()->m_shapes.GetSize() != 2 * objects;
        scene.view.reset();
        scene.doc.reset();
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    if (kept)
        Report(state, objects, seconds, "duplicate_bytes");
    else
        SetBaseline(state, objects, seconds, "duplicate_bytes");
    state.counters["undo_ms"] = undoSeconds / n * 1000.0;
    state.counters["redo_ms"] = redoSeconds / n * 1000.0;
    if (redoSeconds > 0)
        state.counters["undo_x_redo"] = undoSeconds / redoSeconds;
    if (wrong)
        state.SkipWithError("the copies were not all made, taken out or put back");
}

void BM_DuplicateByBytes(benchmark::State& state)
{
    Duplicate(state, false);
}

void BM_Duplicate(benchmark::State& state)
{
    Duplicate(state, true);
}

// Delete of everything as the user does it: the pointer over the drawing
// (as it is when the key is pressed), Select All, then the Delete command,
// which records the undo level and deletes the objects (ms, until the
// command returns; ready_ms until the level's pieces compressed on other
// threads meanwhile are done too; total_ms with the repaint the command
// causes). Then Undo of the Delete and Redo of it (undo_ms, redo_ms: the
// step with its repaint; undo_step_ms, redo_step_ms without the repaint,
// which after Undo draws every object again; undo_x_redo the one step
// against the other). The figures against the plain deletes of the same
// objects: x_delete (the command), total_x_delete (with its repaint),
// undo_x_delete (the undo step). kept: the level keeps the deleted objects;
// without, it holds the drawing's bytes (the plain path, in the same run).
void ClearCommand(benchmark::State& state, bool kept)
{
    const ScopedRecordMoves record(kept);
    const int objects = int(state.range(0));
    double seconds = 0, readySeconds = 0, totalSeconds = 0, undoSeconds = 0, undoStepSeconds = 0, redoSeconds = 0,
           redoStepSeconds = 0;
    std::size_t levelBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene = MakeScene(objects);
        const RECT client = scene.view->GetClientRect();
        scene.view->OnMouseMove(0, POINT{(client.left + client.right) / 2, (client.top + client.bottom) / 2});
        scene.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        scene.view->UpdateWindow();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        scene.view->OnCmdMsg(kCmdEditClear, CCmdTarget::Code::Command, nullptr);
        seconds += Seconds(start);
        scene.view->UpdateWindow();
        totalSeconds += Seconds(start);
        scene.view->UndoHistory().FinishDrawingAside();
        readySeconds += Seconds(start);
        state.PauseTiming();
        if (scene.doc->GetActiveLayer()->m_shapes.GetSize() != 0 || scene.view->UndoHistory().GetUndoCount() != 1) {
            state.SkipWithError("objects were left, or no undo level was recorded");
            break;
        }
        levelBytes = scene.view->UndoHistory().GetUndoItem(0).PackedBytes();
        auto step = std::chrono::steady_clock::now();
        scene.view->OnCmdMsg(kCmdEditUndo, CCmdTarget::Code::Command, nullptr);
        undoStepSeconds += Seconds(step);
        scene.view->UpdateWindow();
        undoSeconds += Seconds(step);
        scene.view->UndoHistory().FinishDrawingAside();
        if (scene.view->GetSelection().size() != size_t(objects)) {
            state.SkipWithError("Undo did not bring back the objects selected");
            break;
        }
        step = std::chrono::steady_clock::now();
        scene.view->OnCmdMsg(kCmdEditRedo, CCmdTarget::Code::Command, nullptr);
        redoStepSeconds += Seconds(step);
        scene.view->UpdateWindow();
        redoSeconds += Seconds(step);
        scene.view->UndoHistory().FinishDrawingAside();
        if (scene.doc->GetActiveLayer()->m_shapes.GetSize() != 0) {
            state.SkipWithError("Redo left objects");
            break;
        }
        scene.view.reset();
        scene.doc.reset();
        state.ResumeTiming();
    }
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["level_bytes"] = double(levelBytes);
    state.counters["ready_ms"] = readySeconds / n * 1000.0;
    state.counters["total_ms"] = totalSeconds / n * 1000.0;
    state.counters["undo_ms"] = undoSeconds / n * 1000.0;
    state.counters["undo_step_ms"] = undoStepSeconds / n * 1000.0;
    state.counters["redo_ms"] = redoSeconds / n * 1000.0;
    state.counters["redo_step_ms"] = redoStepSeconds / n * 1000.0;
    if (redoStepSeconds > 0)
        state.counters["undo_x_redo"] = undoStepSeconds / redoStepSeconds;
    const auto& plain = Baselines()["delete"];
    if (const auto it = plain.find(objects); it != plain.end() && it->second > 0) {
        state.counters["total_x_delete"] = totalSeconds / n / it->second;
        state.counters["undo_x_delete"] = undoStepSeconds / n / it->second;
    }
    Report(state, objects, seconds, "delete");
}

void BM_ClearCommand(benchmark::State& state)
{
    ClearCommand(state, true);
}

void BM_ClearCommandByBytes(benchmark::State& state)
{
    ClearCommand(state, false);
}

// The memory the program holds: the allocator's bytes in use, and the
// resident set.
std::size_t HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

std::size_t ResidentBytes()
{
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return std::size_t(resident) * std::size_t(sysconf(_SC_PAGESIZE));
}

constexpr int kNudgeLevels = 5;

// Nudges of everything by the arrow key, kNudgeLevels of them after Select
// All on a freshly opened drawing, each recording its undo level; then Undo
// of every level and Redo of them again. The first nudge (the drawing's
// first action after Select All: its memory is all fresh) is reported apart
// from the warm ones that follow it:
//   first_ms, first_shown_ms: the first nudge, and with the repaint it
//   causes; first_cpu_ms, first_shown_cpu_ms the same in processor time of
//   the thread;
//   nudge_ms, shown_ms, nudge_cpu_ms, shown_cpu_ms: the middle of the warm
//   nudges (nudge_ready_ms until the level's pieces compressed on other
//   threads are done too; worst_nudge_ms the slowest);
//   undo_ms, redo_ms: each step until the window may repaint (undo_ready_ms
//   until its redo level is stored too; undo_shown_ms, the middle one, with
//   the repaint it causes);
//   repaint_ms, first_repaint_ms: the repaint a nudge causes, against a
//   plain repaint of the whole window over the same drawing right after it
//   (plain_repaint_ms; repaint_x_plain, first_repaint_x_plain), and the
//   nudge and the Undo step with their repaints against it (shown_x_plain,
//   undo_shown_x_plain);
//   level_mb: each level's memory, the largest; left_pct: the memory in use
//   once every level is undone, against where it was before the first nudge.
// Against the plain walk of the same objects: nudge_x_walk, shown_x_walk and
// first_x_walk, first_shown_x_walk, which stay alike from 10,000 to a
// million objects where the nudge grows as the walk does. The result is
// checked: every nudge recorded, Undo of all of them gives back the drawing's
// bytes as they were, Redo of all the bytes the nudges left.
void BM_NudgeUndoRedo(benchmark::State& state)
{
    const int objects = int(state.range(0));
    double nudgeReadySeconds = 0, undoSeconds = 0, undoReadySeconds = 0, redoSeconds = 0;
    double worstNudge = 0, worstUndo = 0, worstRedo = 0;
    double levelMb = 0, levelResidentMb = 0, leftPct = 0, leftResidentPct = 0;
    std::vector<double> first, firstShown, firstCpu, firstShownCpu, warm, warmShown, warmCpu, warmShownCpu;
    std::vector<double> firstRepaint, warmRepaint, firstPlain, warmPlain, undoShown;
    int steps = 0;
    bool wrong = false;
    for (auto _ : state) {
        state.PauseTiming();
        Scene scene = MakeScene(objects);
        CSolvaneView& view = *scene.view;
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
        view.UpdateWindow();
        // A copy of its own: the file's memory may serve the next snapshot.
        const auto snapshot = [&view] {
            CMemFile file(CUndoHistory::kSnapshotGrowBytes);
            view.UndoHistory().TakeSnapshot(&file);
            const qsizetype length = qsizetype(file.GetLength());
            const QByteArray bytes = file.Detach();
            return QByteArray(bytes.constData(), length);
        };
        const QByteArray original = snapshot();
        malloc_trim(0);
        const std::size_t heapStart = HeapBytes(), residentStart = ResidentBytes();
        state.ResumeTiming();
        for (int level = 0; level < kNudgeLevels; ++level) {
            const std::size_t heapBefore = HeapBytes(), residentBefore = ResidentBytes();
            const double cpuStart = ThreadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            view.OnKeyDown(VK_RIGHT, false);
            const double step = Seconds(start);
            const double cpuStep = ThreadCpuSeconds() - cpuStart;
            // The window shown moved, as the user sees the nudge.
            const double cpuPaint = ThreadCpuSeconds();
            const auto paint = std::chrono::steady_clock::now();
            view.UpdateWindow();
            const double shown = step + Seconds(paint);
            const double cpuShown = cpuStep + ThreadCpuSeconds() - cpuPaint;
            // The level's pieces compressed meanwhile, before its memory is read.
            const auto ready = std::chrono::steady_clock::now();
            view.UndoHistory().FinishDrawingAside();
            nudgeReadySeconds += step + Seconds(ready);
            (level == 0 ? first : warm).push_back(step);
            (level == 0 ? firstShown : warmShown).push_back(shown);
            (level == 0 ? firstCpu : warmCpu).push_back(cpuStep);
            (level == 0 ? firstShownCpu : warmShownCpu).push_back(cpuShown);
            (level == 0 ? firstRepaint : warmRepaint).push_back(shown - step);
            // A plain repaint of the whole window over the same drawing
            // with everything selected, as the baseline of the nudge's own.
            state.PauseTiming();
            view.Invalidate();
            const auto plain = std::chrono::steady_clock::now();
            view.UpdateWindow();
            (level == 0 ? firstPlain : warmPlain).push_back(Seconds(plain));
            state.ResumeTiming();
            if (level > 0)
                worstNudge = std::max(worstNudge, step);
            levelMb = std::max(levelMb, (double(HeapBytes()) - double(heapBefore)) / 1e6);
            levelResidentMb = std::max(levelResidentMb, (double(ResidentBytes()) - double(residentBefore)) / 1e6);
        }
        state.PauseTiming();
        wrong = wrong || view.UndoHistory().GetUndoPosition() != kNudgeLevels;
        const QByteArray nudged = snapshot();
        wrong = wrong || nudged == original;
        state.ResumeTiming();
        for (int level = 0; level < kNudgeLevels; ++level) {
            const auto start = std::chrono::steady_clock::now();
            view.UndoHistory().UndoAction();
            const double step = Seconds(start);
            // The window shown as the step left it.
            view.UpdateWindow();
            undoShown.push_back(Seconds(start));
            view.UndoHistory().FinishDrawingAside();
            undoReadySeconds += Seconds(start);
            undoSeconds += step;
            worstUndo = std::max(worstUndo, step);
        }
        state.PauseTiming();
        wrong = wrong || snapshot() != original;
        malloc_trim(0);
        leftPct = std::max(leftPct, (double(HeapBytes()) / double(heapStart) - 1.0) * 100.0);
        leftResidentPct = std::max(leftResidentPct, (double(ResidentBytes()) / double(residentStart) - 1.0) * 100.0);
        state.ResumeTiming();
        for (int level = 0; level < kNudgeLevels; ++level) {
            const auto start = std::chrono::steady_clock::now();
            view.UndoHistory().RedoAction();
            const double step = Seconds(start);
            redoSeconds += step;
            worstRedo = std::max(worstRedo, step);
        }
        view.UndoHistory().FinishDrawingAside();
        state.PauseTiming();
        wrong = wrong || snapshot() != nudged;
        steps += kNudgeLevels;
        scene.view.reset();
        scene.doc.reset();
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("a nudge was not recorded or moved nothing, or Undo or Redo did not give the drawing back");
    const auto ms = [](double seconds) { return seconds * 1000.0; };
    state.counters["first_ms"] = ms(Median(first));
    state.counters["first_shown_ms"] = ms(Median(firstShown));
    state.counters["first_cpu_ms"] = ms(Median(firstCpu));
    state.counters["first_shown_cpu_ms"] = ms(Median(firstShownCpu));
    state.counters["nudge_ms"] = ms(Median(warm));
    state.counters["shown_ms"] = ms(Median(warmShown));
    state.counters["nudge_cpu_ms"] = ms(Median(warmCpu));
    state.counters["shown_cpu_ms"] = ms(Median(warmShownCpu));
    state.counters["nudge_ready_ms"] = ms(nudgeReadySeconds / std::max(steps, 1));
    state.counters["undo_ms"] = ms(undoSeconds / std::max(steps, 1));
    state.counters["undo_ready_ms"] = ms(undoReadySeconds / std::max(steps, 1));
    state.counters["redo_ms"] = ms(redoSeconds / std::max(steps, 1));
    state.counters["worst_nudge_ms"] = ms(worstNudge);
    // The repaint a nudge causes against a plain repaint of the whole window
    // right after it (everything selected): first and warm.
    state.counters["first_repaint_ms"] = ms(Median(firstRepaint));
    state.counters["repaint_ms"] = ms(Median(warmRepaint));
    state.counters["plain_repaint_ms"] = ms(Median(warmPlain));
    if (Median(firstPlain) > 0)
        state.counters["first_repaint_x_plain"] = Median(firstRepaint) / Median(firstPlain);
    if (Median(warmPlain) > 0) {
        state.counters["repaint_x_plain"] = Median(warmRepaint) / Median(warmPlain);
        // What the user waits for over a nudge and its Undo (each with its
        // repaint) against the plain repaint.
        state.counters["shown_x_plain"] = Median(warmShown) / Median(warmPlain);
        state.counters["undo_shown_x_plain"] = Median(undoShown) / Median(warmPlain);
    }
    state.counters["undo_shown_ms"] = ms(Median(undoShown));
    state.counters["worst_undo_ms"] = ms(worstUndo);
    state.counters["worst_redo_ms"] = ms(worstRedo);
    state.counters["level_mb"] = levelMb;
    state.counters["level_resident_mb"] = levelResidentMb;
    state.counters["left_pct"] = leftPct;
    state.counters["left_resident_pct"] = leftResidentPct;
    state.counters["objects"] = double(objects);
    const auto& walk = Baselines()["walk"];
    if (const auto it = walk.find(objects); it != walk.end() && it->second > 0) {
        state.counters["nudge_x_walk"] = Median(warm) / it->second;
        state.counters["shown_x_walk"] = Median(warmShown) / it->second;
        state.counters["first_x_walk"] = Median(first) / it->second;
        state.counters["first_shown_x_walk"] = Median(firstShown) / it->second;
    }
}

// ---- undo ----------------------------------------------------------------------------------------

// Recording an edit: the snapshot of the drawing and its selection, stored.
void BM_RecordUndoLevel(benchmark::State& state)
{
    const int objects = int(state.range(0));
    CSolvaneView& view = *SharedScene(objects).view;
    view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        view.UndoHistory().PushUndo(kUndoReselect);
        seconds += Seconds(start);
    }
    const CUndoHistory::CUndoItem& level = view.UndoHistory().GetUndoItem(view.UndoHistory().GetUndoCount() - 1);
    state.counters["level_bytes"] = double(level.PackedBytes());
    state.counters["snapshot_bytes"] = double(level.SnapshotBytes());
    view.UndoHistory().PushUndo(0);
    view.Selecting().DeselectAll();
    Report(state, objects, seconds, "memcpy");
}

// Undo right after an edit: the present state kept for Redo, the earlier
// one brought back with its selection. On a drawing of its own: an undo
// rebuilds every object, which a shared drawing's later users would find
// changed.
void BM_UndoStep(benchmark::State& state)
{
    const int objects = int(state.range(0));
    Scene scene = MakeScene(objects);
    CSolvaneView& view = *scene.view;
    view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.UndoHistory().PushUndo(kUndoReselect);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.UndoHistory().UndoAction();
        seconds += Seconds(start);
    }
    std::size_t levelBytes = 0;
    for (int i = 0; i < view.UndoHistory().GetUndoCount(); ++i)
        levelBytes = std::max(levelBytes, view.UndoHistory().GetUndoItem(i).PackedBytes());
    state.counters["level_bytes"] = double(levelBytes);
    if (view.GetSelection().size() != size_t(objects))
        state.SkipWithError("the selection did not come back");
    scene.view.reset();
    scene.doc.reset();
    Report(state, objects, seconds, "memcpy");
}

// A step that moves a few objects, as most edits of a large drawing do.
constexpr int kEditedObjects = 10;

void MoveAFewObjects(CSolvaneDoc& doc, Fixed dx)
{
    CLayer& layer = *doc.GetActiveLayer();
    const int count = layer.m_shapes.GetSize();
    for (int k = 0; k < kEditedObjects && count > 0; ++k) {
        CVQShape* shape = layer.m_shapes[int((std::int64_t(k) * 7919 * 127) % count)];
        for (int p = 0; p < shape->GetNumShapePoints(); ++p) {
            LongPoint point = shape->GetShapePoint(p);
            point.x += dx;
            shape->SetShapePoint(p, point);
        }
        shape->UpdateExtents();
    }
}

// Recording the step after such an edit, the drawing's first level stored
// before the run: the level's own memory is what the step changed.
void BM_RecordSmallEditLevel(benchmark::State& state)
{
    const int objects = int(state.range(0));
    Scene& scene = SharedScene(objects);
    CSolvaneView& view = *scene.view;
    view.UndoHistory().PushUndo(kUndoReselect);
    double seconds = 0;
    Fixed dx = 65536;
    std::size_t levelBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        MoveAFewObjects(*scene.doc, dx);
        dx = -dx;
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.UndoHistory().PushUndo(kUndoReselect);
        seconds += Seconds(start);
        levelBytes = std::max(levelBytes, view.UndoHistory().GetUndoItem(view.UndoHistory().GetUndoCount() - 1).PackedBytes());
    }
    state.counters["level_bytes"] = double(levelBytes);
    state.counters["first_level_bytes"] = double(view.UndoHistory().GetUndoItem(0).PackedBytes());
    state.counters["cache_bytes"] = double(view.UndoHistory().GetSnapshotCacheBytes());
    view.UndoHistory().PushUndo(0);
    Report(state, objects, seconds, "memcpy");
}

// Page faults of the process so far: a step that touches much fresh memory
// is slow where faults are.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Undo right after an edit, on a drawing of its own: the present state kept
// for Redo, the earlier one brought back. With a level recorded before the
// runs (as a drawing being worked on has), the level counted is the largest
// the runs made. The state after the edit, kept for Redo, is counted on its
// own too (edit_level_bytes): without a level before the runs, the largest
// is the first, stored with nothing to share.

void MeasureUndoAfter(benchmark::State& state, void (*edit)(CSolvaneDoc&), bool levelBefore)
{
    const int objects = int(state.range(0));
    Scene scene = MakeScene(objects);
    CSolvaneView& view = *scene.view;
    double seconds = 0;
    std::size_t levelBytes = 0;
    std::size_t editLevelBytes = 0;
    if (levelBefore)
        view.UndoHistory().PushUndo(kUndoReselect);
    const std::size_t appliedBefore = CSnapshotLayout::AppliedCount();
    const std::size_t asideBefore = CUndoHistory::SetAsideCount();
    // The fastest step: after the first, whose memory is all fresh, the
    // steps of a drawing being worked on.
    double fastest = 0;
    // The pages the last step touched first (each one slow on some machines).
    long faults = 0;
    std::vector<double> steps;
    std::vector<double> cpuSteps;
    // Until the redo level is stored too: a step that set the drawing aside
    // writes it after the step, while the window repaints.
    std::vector<double> readySteps;
    for (auto _ : state) {
        state.PauseTiming();
        view.UndoHistory().PushUndo(kUndoReselect);
        edit(*scene.doc);
        state.ResumeTiming();
        const long faultsBefore = MinorFaults();
        const double cpuBefore = ThreadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        view.UndoHistory().UndoAction();
        const double step = Seconds(start);
        cpuSteps.push_back(ThreadCpuSeconds() - cpuBefore);
        view.UndoHistory().FinishDrawingAside();
        readySteps.push_back(Seconds(start));
        faults = MinorFaults() - faultsBefore;
        seconds += step;
        fastest = fastest == 0 ? step : std::min(fastest, step);
        steps.push_back(step);
        for (int i = levelBefore ? 1 : 0; i < view.UndoHistory().GetUndoCount(); ++i)
            levelBytes = std::max(levelBytes, view.UndoHistory().GetUndoItem(i).PackedBytes());
        editLevelBytes = std::max(editLevelBytes, view.UndoHistory().GetUndoItem(view.UndoHistory().GetUndoCount() - 1).PackedBytes());
    }
    state.counters["level_bytes"] = double(levelBytes);
    state.counters["edit_level_bytes"] = double(editLevelBytes);
    state.counters["cache_bytes"] = double(view.UndoHistory().GetSnapshotCacheBytes());
    state.counters["fastest_ms"] = fastest * 1000.0;
    if (!steps.empty())
        state.counters["first_ms"] = steps.front() * 1000.0;
    // The middle step of those after the first: a steadier figure than the
    // fastest when the machine is busy (SOLVANE_BENCH_STEPS).
    if (steps.size() > 1) {
        std::vector<double> later(steps.begin() + 1, steps.end());
        std::nth_element(later.begin(), later.begin() + std::ptrdiff_t(later.size() / 2), later.end());
        state.counters["median_ms"] = later[later.size() / 2] * 1000.0;
        // The same for the processor time of the thread that steps: what
        // the step costs the window, whatever else runs on the machine.
        std::vector<double> cpu(cpuSteps.begin() + 1, cpuSteps.end());
        std::nth_element(cpu.begin(), cpu.begin() + std::ptrdiff_t(cpu.size() / 2), cpu.end());
        state.counters["main_cpu_ms"] = cpu[cpu.size() / 2] * 1000.0;
        std::vector<double> ready(readySteps.begin() + 1, readySteps.end());
        std::nth_element(ready.begin(), ready.begin() + std::ptrdiff_t(ready.size() / 2), ready.end());
        state.counters["redo_ready_ms"] = ready[ready.size() / 2] * 1000.0;
    }
    state.counters["last_faults"] = double(faults);
    // How many of the undo steps changed the objects in place rather than
    // rebuilding the drawing.
    state.counters["in_place"] = double(CSnapshotLayout::AppliedCount() - appliedBefore);
    // How many set the drawing aside.
    state.counters["set_aside"] = double(CUndoHistory::SetAsideCount() - asideBefore);
    scene.view.reset();
    scene.doc.reset();
    Report(state, objects, seconds, "memcpy");
}

// Undo of such a step right after it.
void BM_UndoSmallEdit(benchmark::State& state)
{
    MeasureUndoAfter(state, [](CSolvaneDoc& doc) { MoveAFewObjects(doc, 65536); }, true);
}

// Undo of a few objects moved after the user zoomed in: the level's previous
// zoom and scroll differ from the drawing's.
void BM_UndoAfterZoom(benchmark::State& state)
{
    MeasureUndoAfter(
        state,
        [](CSolvaneDoc& doc) {
            MoveAFewObjects(doc, 65536);
            doc.SetPreviousZoom(doc.ZoomLevel(), doc.ZoomFactor());
            doc.SetPreviousScroll(POINT{doc.PreviousScroll().x + 40, doc.PreviousScroll().y - 25});
            doc.SetZoomLevel(doc.ZoomLevel() + 1);
        },
        true);
}

// Undo of drawing one line, which joins the front of the active layer.
void BM_UndoAddLine(benchmark::State& state)
{
    MeasureUndoAfter(
        state,
        [](CSolvaneDoc& doc) {
            doc.AddShape(new CVQLineShape(LongPoint{65536 * 3, 65536 * 4}, LongPoint{65536 * 90, 65536 * 40}, 0));
        },
        true);
}

// Undo of deleting a few objects scattered over the active layer.
void BM_UndoDeleteFew(benchmark::State& state)
{
    MeasureUndoAfter(
        state,
        [](CSolvaneDoc& doc) {
            CVQShapeArray& shapes = doc.GetActiveLayer()->m_shapes;
            for (int k = 0; k < kEditedObjects && shapes.GetSize() > 0; ++k) {
                const int at = int((std::int64_t(k) * 7919 * 127) % shapes.GetSize());
                CVQShape* shape = shapes[at];
                shapes.RemoveAt(at);
                delete shape;
            }
        },
        true);
}

// Undo of a step that moved every object: no object's record is the same,
// so the whole drawing comes back from the level's bytes.
void BM_UndoMoveAll(benchmark::State& state)
{
    MeasureUndoAfter(state, [](CSolvaneDoc& doc) { doc.OffsetAllShapes(LongPoint{65536, -65536}); }, false);
}

// Undo of a step that gave every object another pen colour: no geometry
// changed, every record did.
void BM_UndoPenAll(benchmark::State& state)
{
    MeasureUndoAfter(
        state,
        [](CSolvaneDoc& doc) {
            for (CVQShape* shape : doc.GetActiveLayer()->m_shapes)
                shape->m_pen.m_value ^= 0x00FF00;
        },
        false);
}

void Register(int objects)
{
    auto add = [objects](const char* name, void (*fn)(benchmark::State&), int iterations) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(objects)->Unit(benchmark::kMillisecond)->UseRealTime();
        // SOLVANE_BENCH_STEPS=n runs each timed benchmark n times, for a
        // steadier figure on a busy machine.
        static const int steps = std::getenv("SOLVANE_BENCH_STEPS") ? std::atoi(std::getenv("SOLVANE_BENCH_STEPS")) : 0;
        if (iterations > 0)
            b->Iterations(steps > 0 ? steps : iterations);
    };
    const bool million = objects >= 1000000;
    if (objects == 100000) {
        // Delete of everything and the nudge grow with the drawing: their
        // smaller size too.
        constexpr int kSmall = 10000;
        benchmark::RegisterBenchmark("BM_WalkBaseline", BM_WalkBaseline)->Arg(kSmall)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_NudgeUndoRedo", BM_NudgeUndoRedo)->Arg(kSmall)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_DeleteBaseline", BM_DeleteBaseline)->Arg(kSmall)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_DeleteAll", BM_DeleteAll)->Arg(kSmall)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_ClearCommand", BM_ClearCommand)->Arg(kSmall)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    add("BM_WalkBaseline", BM_WalkBaseline, 0);
    add("BM_PainterBaseline", BM_PainterBaseline, million ? 3 : 0);
    add("BM_DeleteBaseline", BM_DeleteBaseline, million ? 2 : 5);
    add("BM_MemcpyBaseline", BM_MemcpyBaseline, 0);
    add("BM_SelectAll", BM_SelectAll, million ? 3 : 10);
    add("BM_SelectNone", BM_SelectNone, million ? 3 : 10);
    add("BM_MarqueeAll", BM_MarqueeAll, million ? 3 : 10);
    add("BM_DeselectBaseline", BM_DeselectBaseline, million ? 2 : 3);
    add("BM_ClickOnEmptySpace", BM_ClickOnEmptySpace, million ? 2 : 3);
    add("BM_DragStart", BM_DragStart, million ? 3 : 5);
    add("BM_SelectAllAndDragStart", BM_SelectAllAndDragStart, million ? 3 : 5);
    add("BM_PressAndDragStart", BM_PressAndDragStart, million ? 3 : 5);
    add("BM_PressDragAndDrop", BM_PressDragAndDrop, million ? 3 : 5);
    add("BM_PressDragAndDropBesideLocked", BM_PressDragAndDropBesideLocked, million ? 3 : 5);
    add("BM_PressOutlineDragAndDrop", BM_PressOutlineDragAndDrop, million ? 3 : 5);
    add("BM_PressOutlineCopyAndDrop", BM_PressOutlineCopyAndDrop, million ? 3 : 5);
    add("BM_SelectAllAndDragStartScattered", BM_SelectAllAndDragStartScattered, million ? 3 : 5);
    add("BM_DuplicateByBytes", BM_DuplicateByBytes, million ? 1 : 3);
    add("BM_Duplicate", BM_Duplicate, million ? 1 : 3);
    add("BM_DeleteAll", BM_DeleteAll, million ? 2 : 3);
    add("BM_ClearCommand", BM_ClearCommand, million ? 2 : 3);
    add("BM_ClearCommandByBytes", BM_ClearCommandByBytes, million ? 2 : 3);
    add("BM_NudgeUndoRedo", BM_NudgeUndoRedo, million ? 1 : 2);
    add("BM_RecordUndoLevel", BM_RecordUndoLevel, million ? 3 : 5);
    add("BM_UndoStep", BM_UndoStep, million ? 3 : 5);
    add("BM_RecordSmallEditLevel", BM_RecordSmallEditLevel, million ? 3 : 5);
    add("BM_UndoSmallEdit", BM_UndoSmallEdit, million ? 3 : 5);
    add("BM_UndoAfterZoom", BM_UndoAfterZoom, million ? 3 : 5);
    add("BM_UndoAddLine", BM_UndoAddLine, million ? 3 : 5);
    add("BM_UndoDeleteFew", BM_UndoDeleteFew, million ? 3 : 5);
    add("BM_UndoMoveAll", BM_UndoMoveAll, million ? 2 : 5);
    add("BM_UndoPenAll", BM_UndoPenAll, million ? 2 : 5);
}

}  // namespace

int main(int argc, char** argv)
{
    return RunAtObjectCounts(argc, argv, Register, DropSharedScenes);
}
