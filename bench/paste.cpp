// Paste of many objects that show their area, as the user does it: the
// objects copied from one drawing (Select All, Copy), then Paste in a new
// drawing's window, which records its undo step, places every object with
// its label and repaints (ms, from the command to the end of the repaint;
// the first paste of each size apart as first_ms). The plain baseline is the
// same paste of as many objects, none labelled: half the objects are labels
// in the labelled drawing, so both pastes place the same count.
// x_plain = labelled / plain; it stays near 1 at every size when placing a
// label costs what placing an object does.

#include "LargeDrawing.h"
#include "LinesAndPolygons.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/VQShape.h"
#include "platform/KeyState.h"
#include "view/SolvaneView.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Window {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<CSolvaneView> view;
};

// A new drawing holding the shapes the filler adds, shown in a window.
template <class Fill>
Window NewWindow(Fill fill)
{
    Window w;
    w.doc = std::make_unique<CSolvaneDoc>();
    w.doc->SetPageSizeFromPrinter(0);
    KeyState().SetDown(VK_MENU, false);
    w.doc->OnNewDocument(nullptr);
    fill(*w.doc->GetActiveLayer());
    w.doc->SetModifiedFlag(false);
    w.view = std::make_unique<CSolvaneView>(w.doc.get());
    ShowAsOpened(*w.view);
    return w;
}

Window NewWindow()
{
    return NewWindow([](CLayer&) {});
}

// objects closed polygons on a grid; with labels, half the objects are the
// area labels of the other half.
void CopyDrawing(int objects, bool labelled)
{
    const int polygons = labelled ? objects / 2 : objects;
    Window source = NewWindow([polygons](CLayer& layer) {
        for (int i = 0; i < polygons; ++i) {
            const Fixed x = Fixed((i % 300) * 0x80000);
            const Fixed y = Fixed((i / 300) * 0x50000);
            layer.m_shapes.Add(MakeLineOrPolygon(2 * i + 1, x, y, 1));
        }
    });
    if (labelled) {
        CLayer* layer = source.doc->GetActiveLayer();
        const std::vector<CVQShape*> shapes(layer->m_shapes.begin(), layer->m_shapes.end());
        for (CVQShape* shape : shapes)
            shape->ShowAreaLabel(true, *source.view);
    }
    source.view->OnCmdMsg(kCmdSelectAll, CCmdTarget::Code::Command, nullptr);
    source.view->OnCmdMsg(kCmdEditCopy, CCmdTarget::Code::Command, nullptr);
}

std::map<std::string, double> g_ms;

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void Paste(benchmark::State& state, bool labelled)
{
    const int objects = int(state.range(0));
    CopyDrawing(objects, labelled);
    double first = -1;
    double warm = 0;
    int warmRuns = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Window target = NewWindow();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        target.view->OnCmdMsg(kCmdEditPaste, CCmdTarget::Code::Command, nullptr);
        target.view->Invalidate();
        target.view->UpdateWindow();
        const double seconds = Seconds(start);
        state.PauseTiming();
        if (target.doc->GetActiveLayer()->m_shapes.GetSize() != objects)
            state.SkipWithError("the paste placed another count of objects");
        if (first < 0) {
            first = seconds;
        } else {
            warm += seconds;
            ++warmRuns;
        }
        target.view.reset();
        target.doc.reset();
        state.ResumeTiming();
    }
    const double ms = 1000.0 * (warmRuns ? warm / warmRuns : first);
    state.counters["first_ms"] = 1000.0 * first;
    state.counters["ms"] = ms;
    const std::string key = std::to_string(objects);
    if (labelled) {
        if (const auto it = g_ms.find(key); it != g_ms.end() && it->second > 0)
            state.counters["x_plain"] = ms / it->second;
    } else {
        g_ms[key] = ms;
    }
}

void BM_PastePlain(benchmark::State& state)
{
    Paste(state, false);
}

void BM_PasteLabelled(benchmark::State& state)
{
    Paste(state, true);
}

void Register(int objects)
{
    // Two sizes a tenth and a half of the count apart, so that growth shows.
    for (const int count : {objects / 10, objects / 2}) {
        benchmark::RegisterBenchmark("BM_PastePlain", BM_PastePlain)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
        benchmark::RegisterBenchmark("BM_PasteLabelled", BM_PasteLabelled)->Arg(count)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

}  // namespace

int main(int argc, char** argv)
{
    return RunAtObjectCounts(argc, argv, Register);
}
