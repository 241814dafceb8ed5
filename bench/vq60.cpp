// Writing and reading a .vq60 drawing of 100,000 objects (lines, polygons,
// rectangles and circles) in memory, reported in MB/s of file, beside a
// plain copy of the same bytes as the baseline of this machine and run.

#include "MixedDrawing.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/vq60/VQ60File.h"
#include "platform/File.h"
#include "platform/FileProblem.h"
#include "platform/Language.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kObjects = 100000;

QByteArray Write(CSolvaneDoc& doc)
{
    CMemFile file(0x100000);
    WriteVQ60(doc, file);
    return file.Detach();
}

void BM_PlainCopy(benchmark::State& state)
{
    CSolvaneDoc doc;
    FillMixedDrawing(doc, kObjects);
    const QByteArray bytes = Write(doc);
    std::vector<char> target(size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.constData(), target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VQ60Write(benchmark::State& state)
{
    CSolvaneDoc doc;
    FillMixedDrawing(doc, kObjects);
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = Write(doc);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VQ60Write)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_VQ60Read(benchmark::State& state)
{
    CSolvaneDoc source;
    FillMixedDrawing(source, kObjects);
    const QByteArray bytes = Write(source);
    const std::span<const BYTE> span(reinterpret_cast<const BYTE*>(bytes.constData()), size_t(bytes.size()));
    for (auto _ : state) {
        CSolvaneDoc doc;
        doc.OnNewDocument(nullptr);
        FileProblem problem;
        if (!ReadVQ60(doc, span, problem))
            state.SkipWithError("the drawing did not read");
        benchmark::DoNotOptimize(doc.GetLayer(0));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
    state.counters["objects/s"] =
        benchmark::Counter(double(kObjects), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VQ60Read)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    SetInterfaceLanguage(UiLanguage::English);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
