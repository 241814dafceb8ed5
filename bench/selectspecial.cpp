// Select Special on a large layer, as the user waits for it after the
// dialog's Select: the redo states dropped, the old selection let go, the
// layer walked front to back against the criteria, the selection made and
// its repaint area gathered. Three criteria: every line (half the layer,
// by its class), every object of pen width 2 (a quarter, by its pen), and
// a name no object has (none, by its fields: a walk that selects nothing),
// at 100,000 objects and (with SOLVANE_BENCH_MILLION=1) 1,000,000.
//
// The baseline, run first in the same process, is a plain walk of the
// layer that reads each object's extents and gathers its pointer; the
// counter x_walk is each figure over it.

#include "LargeDrawing.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQShape.h"
#include "platform/MessageBox.h"
#include "view/SelectSpecial.h"
#include "view/SolvaneView.h"
#include "view/SelectionOperations.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>

namespace {

struct Scene {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<CSolvaneView> view;
};

std::map<int, Scene>& Scenes()
{
    static std::map<int, Scene> scenes;
    return scenes;
}

Scene& SharedScene(int objects)
{
    auto it = Scenes().find(objects);
    if (it == Scenes().end()) {
        Scene s;
        s.doc = MakeLargeDrawing(LargeDrawingSpec{objects, 1, 1});
        s.view = MakeLargeDrawingView(*s.doc);
        it = Scenes().emplace(objects, std::move(s)).first;
    }
    return it->second;
}

void DropSharedScenes()
{
    for (auto& [objects, scene] : Scenes())
        scene.view.reset();
    Scenes().clear();
}

std::map<int, double>& WalkBaseline()
{
    static std::map<int, double> seconds;
    return seconds;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
        std::uint32_t sum = 0;
        for (const CVQShape* shape : layer.m_shapes.Objects()) {
            sum += std::uint32_t(shape->m_extents.left);
            gathered.push_back(shape);
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(gathered.data());
        seconds += Seconds(start);
    }
    const double perIteration = seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    WalkBaseline()[objects] = perIteration;
    state.counters["ms"] = perIteration * 1000.0;
}

void SelectSpecialRun(benchmark::State& state, const SelectSpecialCriteria& criteria)
{
    const int objects = int(state.range(0));
    CSolvaneView& view = *SharedScene(objects).view;
    // The beep of an empty result is not what is timed.
    const MessageBeepHandler oldBeep = SetMessageBeepHandler([](UINT) {});
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        view.Selecting().DeselectAll();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        view.Selecting().SelectSpecial(criteria);
        seconds += Seconds(start);
    }
    SetMessageBeepHandler(oldBeep);
    state.counters["selected"] = double(view.GetSelection().size());
    view.Selecting().DeselectAll();
    const double perIteration = seconds / double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["ms"] = perIteration * 1000.0;
    if (const auto it = WalkBaseline().find(objects); it != WalkBaseline().end() && it->second > 0)
        state.counters["x_walk"] = perIteration / it->second;
}

void BM_SelectSpecialLines(benchmark::State& state)
{
    SelectSpecialCriteria criteria;
    criteria.type = SelectSpecialCriteria::kGeneralShape;
    criteria.subtype = SelectSpecialCriteria::kLines;
    SelectSpecialRun(state, criteria);
}

void BM_SelectSpecialPenWidth(benchmark::State& state)
{
    SelectSpecialCriteria criteria;
    criteria.weightOn = true;
    criteria.weightValue = 2;
    SelectSpecialRun(state, criteria);
}

void BM_SelectSpecialNoName(benchmark::State& state)
{
    SelectSpecialCriteria criteria;
    criteria.fieldOn[0] = true;
    criteria.fieldText[0] = CString("no such name");
    SelectSpecialRun(state, criteria);
}

void Register(int objects)
{
    const bool million = objects >= 1000000;
    auto add = [objects](const char* name, void (*fn)(benchmark::State&), int iterations) {
        auto* b = benchmark::RegisterBenchmark(name, fn)->Arg(objects)->Unit(benchmark::kMillisecond)->UseRealTime();
        if (iterations > 0)
            b->Iterations(iterations);
    };
    add("BM_WalkBaseline", BM_WalkBaseline, 0);
    add("BM_SelectSpecialLines", BM_SelectSpecialLines, million ? 3 : 10);
    add("BM_SelectSpecialPenWidth", BM_SelectSpecialPenWidth, million ? 3 : 10);
    add("BM_SelectSpecialNoName", BM_SelectSpecialNoName, million ? 3 : 10);
}

} // namespace

int main(int argc, char** argv)
{
    return RunAtObjectCounts(argc, argv, Register, DropSharedScenes);
}
