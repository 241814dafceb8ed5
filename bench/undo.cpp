// One undo step on a large drawing: 100,000 lines and filled polygons on five
// layers, a thousand of them selected, shown in a drawing view. The view
// takes a snapshot of document and selection into a fresh memory file, as
// every recorded action does, and restores the drawing and its selection
// from it, as Undo and Redo do. A memcpy of the snapshot's bytes is the
// baseline the figures are read against.

#include "LinesAndPolygons.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/File.h"
#include "platform/KeyState.h"
#include "view/SolvaneView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 100000;
constexpr int kLayers = 5;
constexpr int kSelected = 1000;

std::unique_ptr<CSolvaneDoc> MakeDocument()
{
    auto doc = std::make_unique<CSolvaneDoc>();
    doc->m_pageSizeFromPrinter = 0;
    KeyState().SetDown(VK_MENU, false);
    doc->OnNewDocument(nullptr);
    doc->m_pageWidth = 612;
    doc->m_pageHeight = 792;
    doc->m_pagesAcross = doc->m_pagesDown = 4;
    doc->LimitZoomToDrawingSize();
    while (doc->GetLayerCount() < kLayers)
        doc->AddLayer();
    doc->SetActiveLayer(0);
    for (int i = 0; i < kObjects; ++i) {
        const Fixed x = Fixed((i % 1000) << 16);
        const Fixed y = Fixed((i / 1000) << 16);
        CVQShape* shape = MakeLineOrPolygon(i, x, y, BYTE(1 + i % 4));
        doc->GetLayer(i % kLayers)->m_shapes.Add(shape);
    }
    return doc;
}

struct Scene {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<CSolvaneView> view;
};

Scene& TheScene()
{
    static Scene scene = [] {
        Scene s;
        s.doc = MakeDocument();
        s.view = std::make_unique<CSolvaneView>(s.doc.get());
        s.view->resize(1280, 800);
        s.view->OnInitialUpdate();
        const CVQShapeArray& shapes = s.doc->GetActiveLayer()->m_shapes;
        for (int i = 0; i < kSelected; ++i)
            s.view->SelectShape(shapes[i * (shapes.GetSize() / kSelected)], true, true);
        return s;
    }();
    return scene;
}

void SetFigures(benchmark::State& state, const CMemFile& file)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(file.GetLength()));
    state.counters["objects"] = double(kObjects);
    state.counters["bytes"] = double(file.GetLength());
}

void BM_TakeSnapshot(benchmark::State& state)
{
    CSolvaneView& view = *TheScene().view;
    std::unique_ptr<CMemFile> file;
    for (auto _ : state) {
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
        file = std::make_unique<CMemFile>(CSolvaneView::kSnapshotGrowBytes);
        view.TakeSnapshot(file.get());
        benchmark::DoNotOptimize(file->GetData());
    }
    SetFigures(state, *file);
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreSnapshot(benchmark::State& state)
{
    CSolvaneView& view = *TheScene().view;
    CMemFile file(CSolvaneView::kSnapshotGrowBytes);
    view.TakeSnapshot(&file);
    for (auto _ : state) {
        view.RestoreSnapshot(&file);
        benchmark::DoNotOptimize(view.GetSelection().data());
    }
    if (view.GetSelection().size() != size_t(kSelected))
        state.SkipWithError("the selection did not come back");
    SetFigures(state, file);
}
BENCHMARK(BM_RestoreSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyBaseline(benchmark::State& state)
{
    CMemFile file(CSolvaneView::kSnapshotGrowBytes);
    TheScene().view->TakeSnapshot(&file);
    std::vector<BYTE> copy(size_t(file.GetLength()));
    for (auto _ : state) {
        std::memcpy(copy.data(), file.GetData(), copy.size());
        benchmark::ClobberMemory();
    }
    SetFigures(state, file);
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheScene().view.reset();
    TheScene().doc.reset();
    return 0;
}
