// What a mouse move over a drawing window costs the whole program on a large
// drawing (the scattered drawing of LargeDrawing.h, 100,000 and, with
// SOLVANE_BENCH_MILLION=1, 1,000,000 objects on one layer, in a 1920 x 1080
// main window at the zoom that fits the drawing): the move as the window
// receives it, then one wait of the event loop (the idle updates of the
// ribbon, its samples and swatches, the palettes and the menu bar, as the
// loop runs them before it sleeps), with nothing selected and with
// everything selected. The baseline is the same move with nothing selected,
// in the same run: x_none, the ratio of a move with everything selected to
// it. first_ms: the first move after Select All (what the samples learn of
// the new selection), apart from the warm moves that follow.

#include "LargeDrawing.h"

#include "app/ChildFrame.h"
#include "app/MainFrame.h"
#include "app/SolvaneApp.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "ids/CommandIds.h"
#include "kernel/PenModel.h"
#include "platform/CmdTarget.h"
#include "platform/Profile.h"
#include "view/SelectionOperations.h"
#include "view/SolvaneView.h"

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

struct Program {
    QTemporaryDir settings;
    std::unique_ptr<CSolvaneApp> app;
    CSolvaneDoc* doc = nullptr;
    CSolvaneView* view = nullptr;
    int objects = 0;
};

std::unique_ptr<Program> g_program;

// One wait of the event loop: the idle updates, as the loop runs them before
// it sleeps, then whatever they left waiting.
void IdlePass(CSolvaneApp& app)
{
    for (int count = 0; app.OnIdle(count); ++count) {
    }
    QCoreApplication::processEvents();
}

// The program started with a settings file of its own, one drawing window
// holding the large drawing, shown at the zoom that fits it.
Program& TheProgram(int objects)
{
    if (g_program && g_program->objects == objects)
        return *g_program;
    g_program.reset();
    auto p = std::make_unique<Program>();
    SetProfilePath(p->settings.filePath("Solvane.ini"));
    WriteProfileInt("ApplicationDefaults", "WindowAtStartUp", 2);
    QCursor::setPos(-10000, -10000);
    p->app = std::make_unique<CSolvaneApp>();
    p->app->m_instanceSocketPath = QString();
    if (!p->app->InitInstance({}))
        return *p;
    CMainFrame& frame = *p->app->GetMainFrame();
    frame.resize(kWidth, kHeight);
    frame.show();
    p->doc = p->app->NewDrawing();
    if (!p->doc || !frame.MDIGetActive())
        return *(g_program = std::move(p));
    p->view = frame.MDIGetActive()->GetView();
    frame.MDIGetActive()->showMaximized();
    // The objects of a drawing made as the other benchmarks make it.
    std::unique_ptr<CSolvaneDoc> made =
        MakeLargeDrawing(LargeDrawingSpec{objects, 1, 1, LargeDrawingLayout::kScattered});
    p->doc->SetPageSize(made->PageWidth(), made->PageHeight());
    p->doc->SetPageGrid(made->PagesAcross(), made->PagesDown());
    p->doc->LimitZoomToDrawingSize();
    CVQShapeArray& from = made->GetActiveLayer()->m_shapes;
    std::vector<CVQShape*> shapes(from.begin(), from.end());
    from.RemoveAll();
    for (CVQShape* shape : shapes)
        p->doc->GetActiveLayer()->m_shapes.Add(shape);
    p->doc->UpdateAllViews(nullptr, kHintLayout);
    const POINT size = p->view->Services().GetViewportSize();
    const double factor = p->doc->GetFitFactor(SIZE{size.x, size.y});
    p->doc->SetZoomFactor(factor);
    p->doc->SetZoomLevel(ZoomFactorToLevel(factor));
    p->doc->UpdateAllViews(nullptr, kHintZoom);
    p->doc->SetModifiedFlag(false);
    p->objects = objects;
    for (int i = 0; i < 3; ++i)
        IdlePass(*p->app);
    g_program = std::move(p);
    return *g_program;
}

// A move of the pointer with no button held, at a point of the drawing area.
void MoveTo(CSolvaneView& view, int step)
{
    const QPoint at(200 + (step % 50) * 7, 150 + (step % 37) * 5);
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(view.mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&view, &move);
}

std::map<int, double> g_none;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// range: objects, 1 with everything selected.
void BM_MouseMove(benchmark::State& state)
{
    const int objects = int(state.range(0));
    const bool selected = state.range(1) != 0;
    Program& p = TheProgram(objects);
    if (!p.view) {
        state.SkipWithError("no drawing window");
        return;
    }
    CSolvaneView& view = *p.view;
    if (selected)
        view.OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    view.UpdateWindow();
    int step = 0;
    // The first move after the selection changed, apart.
    auto start = std::chrono::steady_clock::now();
    MoveTo(view, step++);
    IdlePass(*p.app);
    const double first = Seconds(start);
    double seconds = 0;
    for (auto _ : state) {
        start = std::chrono::steady_clock::now();
        MoveTo(view, step++);
        IdlePass(*p.app);
        seconds += Seconds(start);
    }
    seconds /= double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    // What the samples showed: the selection's pen with everything
    // selected (every object of the drawing has the thinnest pen).
    if (selected && (view.GetSelection().size() != std::size_t(objects) ||
                     view.Selecting().GetSelectionPen().m_widthCode != 1))
        state.SkipWithError("the selection or its pen is not what the drawing holds");
    if (!selected && !view.GetSelection().empty())
        state.SkipWithError("something is selected");
    view.OnCmdMsg(kCmdSelectNone, CCmdTarget::Code::Command, nullptr);
    view.UpdateWindow();
    IdlePass(*p.app);
    state.counters["ms"] = seconds * 1000.0;
    state.counters["first_ms"] = first * 1000.0;
    if (!selected)
        g_none[objects] = seconds;
    else if (g_none[objects] > 0)
        state.counters["x_none"] = seconds / g_none[objects];
    state.SetLabel(selected ? "everything selected" : "nothing selected");
}

void Register(int objects)
{
    for (int selected : {0, 1})
        benchmark::RegisterBenchmark("BM_MouseMove", BM_MouseMove)
            ->Args({objects, selected})
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(objects >= 1000000 ? 30 : 100);
}

void Drop()
{
    if (g_program) {
        g_program->app.reset();
        SetProfilePath(QString());
    }
    g_program.reset();
}

}  // namespace

int main(int argc, char** argv)
{
    return RunAtObjectCounts(argc, argv, Register, Drop);
}
