// One undo step on a large drawing: 100,000 lines and filled polygons on five
// layers, a thousand of them selected, shown in a drawing view. The view
// takes a snapshot of document and selection into a fresh memory file, as
// every recorded action does, and restores the drawing and its selection
// from it, as Undo and Redo do. A memcpy of the snapshot's bytes is the
// baseline the figures are read against.

#include "LinesAndPolygons.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/HeapPages.h"
#include "platform/File.h"
#include "platform/KeyState.h"
#include "undo/DeferredPieces.h"
#include "undo/SnapshotChunks.h"
#include "view/SolvaneView.h"
#include "undo/UndoHistory.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 100000;
constexpr int kLayers = 5;
constexpr int kSelected = 1000;

std::unique_ptr<CSolvaneDoc> MakeDocument(int objects = kObjects)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    doc->SetPageSizeFromPrinter(0);
    KeyState().SetDown(VK_MENU, false);
    doc->OnNewDocument(nullptr);
    doc->SetPageSize(612, 792);
    doc->SetPageGrid(4, 4);
    doc->LimitZoomToDrawingSize();
    while (doc->GetLayerCount() < kLayers)
        doc->AddLayer();
    doc->SetActiveLayer(0);
    for (int i = 0; i < objects; ++i) {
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
            s.view->Services().SelectShape(shapes[i * (shapes.GetSize() / kSelected)], true, true);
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
        file = std::make_unique<CMemFile>(CUndoHistory::kSnapshotGrowBytes);
        view.UndoHistory().TakeSnapshot(file.get());
        benchmark::DoNotOptimize(file->GetData());
    }
    SetFigures(state, *file);
}
BENCHMARK(BM_TakeSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RestoreSnapshot(benchmark::State& state)
{
    CSolvaneView& view = *TheScene().view;
    CMemFile file(CUndoHistory::kSnapshotGrowBytes);
    view.UndoHistory().TakeSnapshot(&file);
    for (auto _ : state) {
        view.UndoHistory().RestoreSnapshot(&file);
        benchmark::DoNotOptimize(view.GetSelection().data());
    }
    if (view.GetSelection().size() != size_t(kSelected))
        state.SkipWithError("the selection did not come back");
    SetFigures(state, file);
}
BENCHMARK(BM_RestoreSnapshot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MemcpyBaseline(benchmark::State& state)
{
    CMemFile file(CUndoHistory::kSnapshotGrowBytes);
    TheScene().view->UndoHistory().TakeSnapshot(&file);
    std::vector<BYTE> copy(size_t(file.GetLength()));
    for (auto _ : state) {
        std::memcpy(copy.data(), file.GetData(), copy.size());
        benchmark::ClobberMemory();
    }
    SetFigures(state, file);
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond)->UseRealTime();

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

QByteArray DocumentSnapshot(CSolvaneView& view)
{
    CMemFile file(CUndoHistory::kSnapshotGrowBytes);
    view.UndoHistory().TakeSnapshot(&file);
    const qsizetype length = qsizetype(file.GetLength());
    return file.Detach().left(length);
}

// Storing the snapshot of a drawing whose every object moved, against the
// cache holding the snapshot before the move, as an undo level of such a
// step is stored: the cutting and matching on the storing thread (store_ms),
// then the compression of the new pieces on one thread (compress_ms), each
// read against a memcpy of the snapshot's bytes into memory already touched
// (memcpy_ms), in the same run. The cuts alone too: found ahead on several
// threads as a store finds them (cut_ms), and byte by byte (cut_alone_ms).
// Then the level brought back through a cache holding the snapshot before
// the move, as Redo brings it back (expand_ms).
void BM_StoreMovedSnapshot(benchmark::State& state)
{
    const int objects = int(state.range(0));
    std::unique_ptr<CSolvaneDoc> doc = MakeDocument(objects);
    QByteArray before;
    QByteArray after;
    {
        CSolvaneView view(doc.get());
        view.resize(1280, 800);
        view.OnInitialUpdate();
        before = DocumentSnapshot(view);
        doc->OffsetAllShapes(LongPoint{65536, -65536});
        after = DocumentSnapshot(view);
    }
    doc.reset();
    std::vector<char> copy(std::size_t(after.size()), '\0');
    double storeSeconds = 0;
    double compressSeconds = 0;
    double memcpySeconds = 0;
    double cutSeconds = 0;
    double cutAloneSeconds = 0;
    double expandSeconds = 0;
    bool wrong = false;
    std::size_t levelBytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto cache = std::make_unique<CSnapshotChunkCache>();
        const CSnapshotChunkList beforeLevel = cache->Store(before);
        {
            const auto start = std::chrono::steady_clock::now();
            std::memcpy(copy.data(), after.constData(), copy.size());
            benchmark::ClobberMemory();
            memcpySeconds += Seconds(start);
        }
        {
            const char* data = after.constData();
            const std::size_t size = std::size_t(after.size());
            auto start = std::chrono::steady_clock::now();
            const std::vector<std::size_t> cuts = CSnapshotChunkCache::Cuts(data, size);
            cutSeconds += Seconds(start);
            start = std::chrono::steady_clock::now();
            std::size_t count = 0;
            for (std::size_t at = 0; at < size; ++count)
                at = CSnapshotChunkCache::CutAfter(data, at, size);
            cutAloneSeconds += Seconds(start);
            wrong = wrong || count != cuts.size();
        }
        state.ResumeTiming();
        std::size_t added = 0;
        CDeferredPieces deferred;
        auto start = std::chrono::steady_clock::now();
        const CSnapshotChunkList level = cache->Store(after, &added);
        deferred.StopCollecting();
        storeSeconds += Seconds(start);
        deferred.AddSizeTo(&added);
        start = std::chrono::steady_clock::now();
        deferred.Finish(1);
        compressSeconds += Seconds(start);
        deferred.AddSize();
        levelBytes = added;
        state.PauseTiming();
        cache.reset();
        {
            CSnapshotChunkCache redo;
            redo.Load(beforeLevel, std::size_t(before.size()));
            const auto expandStart = std::chrono::steady_clock::now();
            const QByteArray back = redo.Load(level, std::size_t(after.size()));
            expandSeconds += Seconds(expandStart);
            wrong = wrong || back != after;
        }
        state.ResumeTiming();
    }
    if (wrong)
        state.SkipWithError("the cuts or the bytes brought back differ");
    const double n = double(state.iterations());
    state.counters["objects"] = double(objects);
    state.counters["bytes"] = double(after.size());
    state.counters["level_bytes"] = double(levelBytes);
    state.counters["store_ms"] = storeSeconds / n * 1000.0;
    state.counters["compress_ms"] = compressSeconds / n * 1000.0;
    state.counters["memcpy_ms"] = memcpySeconds / n * 1000.0;
    state.counters["cut_ms"] = cutSeconds / n * 1000.0;
    state.counters["expand_ms"] = expandSeconds / n * 1000.0;
    state.counters["cut_alone_ms"] = cutAloneSeconds / n * 1000.0;
    state.counters["store_x_memcpy"] = storeSeconds / memcpySeconds;
    state.counters["compress_x_memcpy"] = compressSeconds / memcpySeconds;
}

}  // namespace

int main(int argc, char** argv)
{
    // Measured as the program runs: its allocator's memory on large pages.
    RestartWithLargeHeapPages(argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    // With SOLVANE_BENCH_MILLION=1 the store is measured on 1,000,000 objects too.
    const char* million = std::getenv("SOLVANE_BENCH_MILLION");
    for (const int objects : {kObjects, 1000000}) {
        if (objects > kObjects && !(million && std::atoi(million) != 0))
            break;
        benchmark::RegisterBenchmark("BM_StoreMovedSnapshot", BM_StoreMovedSnapshot)
            ->Arg(objects)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(objects > kObjects ? 3 : 5);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    TheScene().view.reset();
    TheScene().doc.reset();
    return 0;
}
