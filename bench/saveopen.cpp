// Saving a 100,000-object drawing to disk as .s55 (a temporary file put in
// the target's place) and opening it again, reported in MB/s of file,
// beside a plain copy of the same file on the same disk as the baseline of
// this machine and run.

#include "FormatBenchmarks.h"
#include "MixedDrawing.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "platform/FileProblem.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

constexpr int kObjects = 100000;

struct SavedDrawing {
    QTemporaryDir dir;
    QString path;
    qint64 size = 0;
    SavedDrawing()
    {
        CSolvaneDoc doc;
        FillMixedDrawing(doc, kObjects);
        path = dir.filePath("plan.s55");
        FileProblem problem;
        if (WriteS55File(doc, path, problem))
            size = QFileInfo(path).size();
    }
};

void BM_PlainFileCopy(benchmark::State& state)
{
    SavedDrawing saved;
    const QString copy = saved.dir.filePath("copy.s55");
    for (auto _ : state) {
        QFile::remove(copy);
        if (!QFile::copy(saved.path, copy))
            state.SkipWithError("the file did not copy");
    }
    state.SetBytesProcessed(state.iterations() * saved.size);
}

void BM_SaveS55(benchmark::State& state)
{
    SavedDrawing saved;
    CSolvaneDoc doc;
    FillMixedDrawing(doc, kObjects);
    for (auto _ : state) {
        FileProblem problem;
        if (!WriteS55File(doc, saved.path, problem))
            state.SkipWithError("the drawing did not save");
    }
    state.SetBytesProcessed(state.iterations() * saved.size);
}

void BM_ReopenS55(benchmark::State& state)
{
    SavedDrawing saved;
    for (auto _ : state) {
        CSolvaneDoc doc;
        doc.SetPageSizeFromPrinter(0);
        doc.OnNewDocument(nullptr);
        FileProblem problem;
        if (!ReadS55File(doc, saved.path, false, problem))
            state.SkipWithError("the drawing did not open");
        benchmark::DoNotOptimize(&doc);
    }
    state.SetBytesProcessed(state.iterations() * saved.size);
}

BENCHMARK(BM_PlainFileCopy)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SaveS55)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReopenS55)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    return RunBenchmarkProgram(argc, argv);
}
