// Saving and loading the archive form of a large drawing: 100,000 lines and
// polygons on 5 layers, the cost of an .sls save and open and of one undo
// snapshot and its restore (emptying the document, then loading), each step
// also on its own. A memcpy of the same bytes is the baseline the figures are
// read against.

#include "LinesAndPolygons.h"
#include "document/FactoryTables.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/Archive.h"
#include "platform/File.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr int kObjects = 100000;
constexpr int kLayers = 5;

std::unique_ptr<CSolvaneDoc> MakeDocument()
{
    auto doc = std::make_unique<CSolvaneDoc>();
    doc->SetFactoryTables();
    doc->SetPageSize(612, 792);
    doc->SetPageGrid(4, 4);
    for (int l = 0; l < kLayers; ++l) {
        auto* layer = new CLayer;
        layer->m_name = "Layer-" + std::to_string(l + 1);
        layer->m_scaleIndex = 4;
        layer->m_gridIndex = CLayer::kDefaultGridIndex;
        doc->AppendLayer(layer);
    }
    doc->SetActiveLayerIndex(0);
    for (int i = 0; i < kObjects; ++i) {
        const Fixed x = Fixed((i % 1000) << 16);
        const Fixed y = Fixed((i / 1000) << 16);
        CVQShape* shape = MakeLineOrPolygon(i, x, y, BYTE(1 + i % 4));
        doc->Layers()[size_t(i % kLayers)]->m_shapes.Add(shape);
    }
    return doc;
}

QByteArray Save(CSolvaneDoc& doc)
{
    CMemFile file(0x100000);
    CArchive ar(&file, CArchive::store);
    doc.Serialize(ar);
    ar.Close();
    return file.Detach();
}

// An undo snapshot: the document, then a selection of every hundredth shape
// as back-references, into a memory file growing by 256 KiB through a
// 4096-byte archive buffer.
constexpr UINT kSnapshotGrowth = 0x40000;
constexpr int kSnapshotBuffer = 4096;

std::vector<CVQShape*> MakeSelection(const CSolvaneDoc& doc)
{
    std::vector<CVQShape*> selection;
    for (const CLayer* layer : doc.Layers()) {
        int i = 0;
        for (CVQShape* shape : layer->m_shapes)
            if (i++ % 100 == 0)
                selection.push_back(shape);
    }
    return selection;
}

void TakeSnapshot(CSolvaneDoc& doc, std::vector<CVQShape*>& selection, CMemFile& file)
{
    CArchive ar(&file, CArchive::store, kSnapshotBuffer);
    ar.m_pDocument = nullptr;
    doc.Serialize(ar);
    SerializeObjectRefs(ar, selection);
    ar.Close();
}

void LoadSnapshot(CSolvaneDoc& doc, std::vector<CVQShape*>& selection, CMemFile& file)
{
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, kSnapshotBuffer);
    doc.Serialize(ar);
    SerializeObjectRefs(ar, selection);
    ar.Close();
}

void SetRates(benchmark::State& state, qsizetype bytes)
{
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes);
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = double(bytes);
}

void BM_DocumentSave(benchmark::State& state)
{
    const auto doc = MakeDocument();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = Save(*doc);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    SetRates(state, size);
}
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond);

void BM_DocumentLoad(benchmark::State& state)
{
    const QByteArray bytes = Save(*MakeDocument());
    CSolvaneDoc doc;
    for (auto _ : state) {
        // Into the same document each time, as an undo restore does: the
        // previous contents are freed on the way.
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        doc.Serialize(ar);
        ar.Close();
        benchmark::DoNotOptimize(doc.Layers().data());
    }
    SetRates(state, bytes.size());
}
BENCHMARK(BM_DocumentLoad)->Unit(benchmark::kMillisecond);

void BM_SnapshotTake(benchmark::State& state)
{
    const auto doc = MakeDocument();
    auto selection = MakeSelection(*doc);
    qsizetype size = 0;
    for (auto _ : state) {
        CMemFile file(kSnapshotGrowth);
        TakeSnapshot(*doc, selection, file);
        size = qsizetype(file.GetLength());
        benchmark::DoNotOptimize(file.GetData());
    }
    SetRates(state, size);
}
BENCHMARK(BM_SnapshotTake)->Unit(benchmark::kMillisecond);

// Only the archive part of a snapshot: the memory file keeps the storage of
// the previous round, so no fresh memory is touched.
void BM_SnapshotStoreReused(benchmark::State& state)
{
    const auto doc = MakeDocument();
    auto selection = MakeSelection(*doc);
    CMemFile file(kSnapshotGrowth);
    for (auto _ : state) {
        file.SeekToBegin();
        TakeSnapshot(*doc, selection, file);
        benchmark::DoNotOptimize(file.GetData());
    }
    SetRates(state, qsizetype(file.GetLength()));
}
BENCHMARK(BM_SnapshotStoreReused)->Unit(benchmark::kMillisecond);

// A restore: the document is emptied, then the snapshot read back.
void BM_SnapshotRestore(benchmark::State& state)
{
    auto doc = MakeDocument();
    auto selection = MakeSelection(*doc);
    CMemFile file(kSnapshotGrowth);
    TakeSnapshot(*doc, selection, file);
    for (auto _ : state) {
        selection.clear();
        doc->DeleteContents();
        LoadSnapshot(*doc, selection, file);
        benchmark::DoNotOptimize(selection.data());
    }
    SetRates(state, qsizetype(file.GetLength()));
}
BENCHMARK(BM_SnapshotRestore)->Unit(benchmark::kMillisecond);

// The two halves of a restore on their own.
void BM_SnapshotLoadOnly(benchmark::State& state)
{
    auto doc = MakeDocument();
    auto selection = MakeSelection(*doc);
    CMemFile file(kSnapshotGrowth);
    TakeSnapshot(*doc, selection, file);
    for (auto _ : state) {
        state.PauseTiming();
        selection.clear();
        doc->DeleteContents();
        state.ResumeTiming();
        LoadSnapshot(*doc, selection, file);
        benchmark::DoNotOptimize(selection.data());
    }
    SetRates(state, qsizetype(file.GetLength()));
}
BENCHMARK(BM_SnapshotLoadOnly)->Unit(benchmark::kMillisecond);

void BM_DeleteContents(benchmark::State& state)
{
    auto doc = MakeDocument();
    auto selection = MakeSelection(*doc);
    CMemFile file(kSnapshotGrowth);
    TakeSnapshot(*doc, selection, file);
    for (auto _ : state) {
        state.PauseTiming();
        LoadSnapshot(*doc, selection, file);
        selection.clear();
        state.ResumeTiming();
        doc->DeleteContents();
        benchmark::DoNotOptimize(doc->Layers().data());
    }
    SetRates(state, qsizetype(file.GetLength()));
}
BENCHMARK(BM_DeleteContents)->Unit(benchmark::kMillisecond);

void BM_MemcpyBaseline(benchmark::State& state)
{
    const QByteArray bytes = Save(*MakeDocument());
    std::vector<char> copy(size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(copy.data(), bytes.constData(), copy.size());
        benchmark::ClobberMemory();
    }
    SetRates(state, bytes.size());
}
BENCHMARK(BM_MemcpyBaseline)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
