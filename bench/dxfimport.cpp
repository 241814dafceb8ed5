// Importing a DXF drawing of lines, arcs, polylines and texts (N entities,
// 10,000 to 1,000,000) into a new drawing ready to paint (every layer's
// spatial index built), beside reading the same file's bytes and splitting
// them into lines as the baseline of this machine and run. The counters give
// the process's peak resident memory and what it holds once the drawing is
// made. A second drawing makes the same number of objects from blocks: 1,000
// blocks of N / 100,000 entities each, every block inserted 100 times.
// A third is mostly layers (10,000 and 100,000 of them, one entity on each),
// beside its own bytes read: making the layers is linear, so the time per
// layer stays the same from 10,000 to 100,000.

#include "FormatBenchmarks.h"
#include "ImportSupport.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/OpenDWGio.h"
#include "platform/FileProblem.h"
#include "platform/WholeFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace {

// A drawing of n entities on ten layers, in rows: a quarter each of lines,
// arcs, five-vertex polylines with a bulge, and texts. From blocks: the same
// kinds in 1,000 blocks, each inserted 100 times in rows on the ten layers.
std::string MakeDxf(int n, bool blocks, int layers = 10)
{
    DxfText pair(std::size_t(n) * 150 + 4096, 6);
    pair.Header();
    pair(0, "SECTION");
    pair(2, "TABLES");
    pair(0, "TABLE");
    pair(2, "LAYER");
    for (int l = 0; l < layers; ++l) {
        pair(0, "LAYER");
        pair(2, "L" + std::to_string(l));
        pair(70, "0");
        pair(62, std::to_string(l % 255 + 1));
        pair(6, "CONTINUOUS");
    }
    pair(0, "ENDTAB");
    pair(0, "ENDSEC");
    // Entity i: a quarter each of lines, arcs, five-vertex polylines with a
    // bulge, and texts, at (x, y) on the layer.
    const auto entity = [&](int i, double x, double y, const std::string& layer) {
        switch (i % 4) {
        case 0:
            pair(0, "LINE");
            pair(8, layer);
            pair(10, x);
            pair(20, y);
            pair(11, x + 8);
            pair(21, y + 6);
            break;
        case 1:
            pair(0, "ARC");
            pair(8, layer);
            pair(10, x + 5);
            pair(20, y + 5);
            pair(40, 4.0);
            pair(50, 15.0);
            pair(51, 200.0);
            break;
        case 2:
            pair(0, "LWPOLYLINE");
            pair(8, layer);
            pair(90, "5");
            pair(70, "0");
            for (int v = 0; v < 5; ++v) {
                pair(10, x + v * 2);
                pair(20, y + (v % 2) * 3);
                if (v == 2)
                    pair(42, 0.5);
            }
            break;
        default:
            pair(0, "TEXT");
            pair(8, layer);
            pair(10, x);
            pair(20, y);
            pair(40, 2.5);
            pair(1, "Room " + std::to_string(i));
            break;
        }
    };
    if (blocks) {
        // Each block's entities about its origin; the inserts in rows.
        const int perBlock = std::max(n / 100000, 1);
        pair(0, "SECTION");
        pair(2, "BLOCKS");
        for (int b = 0; b < 1000; ++b) {
            pair(0, "BLOCK");
            pair(8, "0");
            pair(2, "B" + std::to_string(b));
            pair(70, "0");
            pair(10, 0.0);
            pair(20, 0.0);
            for (int k = 0; k < perBlock; ++k)
                entity(b * perBlock + k, 0.0, 0.0, "0");
            pair(0, "ENDBLK");
        }
        pair(0, "ENDSEC");
    }
    pair(0, "SECTION");
    pair(2, "ENTITIES");
    if (blocks) {
        for (int i = 0; i < 100000; ++i) {
            pair(0, "INSERT");
            pair(8, "L" + std::to_string(i % 10));
            pair(2, "B" + std::to_string(i % 1000));
            pair(10, (i % 1000) * 10.0);
            pair(20, (i / 1000) * 10.0);
        }
    }
    for (int i = 0; i < (blocks ? 0 : n); ++i)
        entity(i, (i % 1000) * 10.0, (i / 1000) * 10.0, "L" + std::to_string(i % layers));
    pair(0, "ENDSEC");
    pair(0, "EOF");
    return pair.Take();
}

struct DxfFile {
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
    DxfFile(int n, bool blocks, int layers = 10)
    {
        path = dir.filePath(QStringLiteral("plan.dxf"));
        const std::string text = MakeDxf(n, blocks, layers);
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            size = f.write(text.data(), qint64(text.size()));
    }
};

const DxfFile& FileOf(int n, bool blocks)
{
    static std::map<std::pair<int, bool>, std::unique_ptr<DxfFile>> files;
    auto& f = files[{n, blocks}];
    if (!f)
        f = std::make_unique<DxfFile>(n, blocks);
    return *f;
}

// The drawing of n layers, each holding one of its n entities.
const DxfFile& LayersFile(int n)
{
    static std::map<int, std::unique_ptr<DxfFile>> files;
    auto& f = files[n];
    if (!f)
        f = std::make_unique<DxfFile>(n, false, n);
    return *f;
}

// The baseline of an import: the file read whole as the import reads it,
// and its lines found. The count of lines.
std::size_t ReadAndCountLines(benchmark::State& state, const QString& path)
{
    QByteArray bytes;
    FileProblem problem;
    const auto whole = [](const FileEnds& ends, FileProblem&) -> std::optional<unsigned long long> {
        return ends.size;
    };
    if (!ReadWholeFile(path, bytes, problem, whole))
        state.SkipWithError("the file did not read");
    std::size_t lines = 0;
    const char* p = bytes.constData();
    const char* end = p + bytes.size();
    while (p < end) {
        const void* newline = std::memchr(p, '\n', std::size_t(end - p));
        if (!newline)
            break;
        p = static_cast<const char*>(newline) + 1;
        ++lines;
    }
    return lines;
}

void BM_ReadBytesAndSplitLines(benchmark::State& state)
{
    const DxfFile& file = FileOf(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAndCountLines(state, file.path));
    }
    state.SetBytesProcessed(state.iterations() * file.size);
}

void BM_ImportDxf(benchmark::State& state)
{
    const DxfFile& file = FileOf(int(state.range(0)), state.range(1) != 0);
    double held = 0.0;
    for (auto _ : state) {
        auto doc = std::make_unique<CSolvaneDoc>();
        doc->SetPageSizeFromPrinter(0);
        doc->OnNewDocument(nullptr);
        QuietHost host;
        FileProblem problem;
        // 10 units to the metre at the document's default scale: the rows
        // of the drawing fit its area.
        if (ImportDxfFile(*doc, file.path, 100.0, true, host, problem) != 1)
            state.SkipWithError("the drawing did not import");
        // Ready to paint: every layer's objects filed for the visible rectangle.
        for (int i = 0; i < doc->GetLayerCount(); ++i) {
            std::vector<CVQShape*> found;
            doc->GetLayer(i)->m_shapes.QueryRect(LongRect{0, 0, kFixedOne, kFixedOne}, found);
            benchmark::DoNotOptimize(found.data());
        }
        state.PauseTiming();
        held = ResidentMegabytes();
        doc.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * file.size);
    state.counters["entities"] = double(state.range(0));
    state.counters["held_MB"] = held;
    state.counters["peak_MB"] = PeakMegabytes();
}

void BM_ReadLayersBytesAndSplitLines(benchmark::State& state)
{
    const DxfFile& file = LayersFile(int(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadAndCountLines(state, file.path));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportDxfLayers(benchmark::State& state)
{
    const DxfFile& file = LayersFile(int(state.range(0)));
    for (auto _ : state) {
        auto doc = std::make_unique<CSolvaneDoc>();
        doc->SetPageSizeFromPrinter(0);
        doc->OnNewDocument(nullptr);
        QuietHost host;
        FileProblem problem;
        // Its layers and layer "0".
        if (ImportDxfFile(*doc, file.path, 100.0, true, host, problem) != 1
            || doc->GetLayerCount() != state.range(0) + 1) {
            state.SkipWithError("the drawing did not import");
            break;
        }
        state.PauseTiming();
        doc.reset();
        state.ResumeTiming();
    }
    // Items are layers: the time of one stays the same at ten times as many.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void LayerCounts(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"layers"});
    for (const int n : {10000, 100000})
        b->Arg(n);
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ReadLayersBytesAndSplitLines)->Apply(LayerCounts);
BENCHMARK(BM_ImportDxfLayers)->Apply(LayerCounts);

// Second argument 1: the drawing made from blocks.
void Sizes(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"entities", "blocks"});
    for (const int n : {10000, 100000, 1000000})
        b->Args({n, 0});
    for (const int n : {100000, 1000000})
        b->Args({n, 1});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}

BENCHMARK(BM_ReadBytesAndSplitLines)->Apply(Sizes);
BENCHMARK(BM_ImportDxf)->Apply(Sizes);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv);
}
