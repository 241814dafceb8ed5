/*
 * Turns one format's write and read callbacks into benchmarks that work wholly in memory, and runs
 * a program's benchmarks under an offscreen Qt application. Each benchmark body builds its own
 * drawing with FillMixedDrawing before its timed loop, so the bodies share no document or buffer.
 * A program registers its formats first and calls RunBenchmarkProgram after that, as the run
 * covers what is registered by then.
 */
#include "FormatBenchmarks.h"

#include "MixedDrawing.h"
#include "document/SolvaneDoc.h"
#include "platform/Language.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

void RegisterFileFormatBenchmarks(const FileFormatBench& format)
{
    const int objects = format.objects;
    // The lambdas run after this function has returned, so they capture the format by value.
    benchmark::RegisterBenchmark("BM_PlainCopy", [format, objects](benchmark::State& state) {
        CSolvaneDoc doc;
        FillMixedDrawing(doc, objects);
        const QByteArray bytes = format.write(doc);
        std::vector<char> target(size_t(bytes.size()));
        for (auto _ : state) {
            std::memcpy(target.data(), bytes.constData(), target.size());
            benchmark::ClobberMemory();
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
    })->Unit(benchmark::kMillisecond)->UseRealTime();

    benchmark::RegisterBenchmark((std::string("BM_") + format.name + "Write").c_str(),
                                 [format, objects](benchmark::State& state) {
        CSolvaneDoc doc;
        FillMixedDrawing(doc, objects);
        // The bytes of a pass die with it, so their size is kept here for the rate worked out
        // after the loop.
        qsizetype size = 0;
        for (auto _ : state) {
            const QByteArray bytes = format.write(doc);
            size = bytes.size();
            benchmark::DoNotOptimize(bytes.constData());
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * size);
        // The library multiplies this by the passes and divides by the time: 100,000 objects at 50
        // ms a pass show as 2,000,000 objects/s.
        state.counters["objects/s"] =
            benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate);
    })->Unit(benchmark::kMillisecond)->UseRealTime();

    if (!format.read)
        return;
    benchmark::RegisterBenchmark((std::string("BM_") + format.name + "Read").c_str(),
                                 [format, objects](benchmark::State& state) {
        CSolvaneDoc source;
        FillMixedDrawing(source, objects);
        const QByteArray bytes = format.write(source);
        const std::span<const BYTE> span(reinterpret_cast<const BYTE*>(bytes.constData()), size_t(bytes.size()));
        for (auto _ : state) {
            // Constructing, initialising and destroying the document count in the time of each
            // read.
            CSolvaneDoc doc;
            doc.OnNewDocument(nullptr);
            if (!format.read(doc, span))
                state.SkipWithError("the drawing did not read");
            benchmark::DoNotOptimize(&doc);
        }
        state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
        state.counters["objects/s"] =
            benchmark::Counter(double(objects), benchmark::Counter::kIsIterationInvariantRate);
    })->Unit(benchmark::kMillisecond)->UseRealTime();
}

int RunBenchmarkProgram(int argc, char** argv)
{
    // The final 0 keeps a platform already set in the environment. Qt picks its platform in the
    // application's constructor, so this must come before it.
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
