// Writing and reading a .s55 drawing of 100,000 objects (lines, polygons,
// rectangles and circles) in memory, reported in MB/s of file, beside a
// plain copy of the same bytes as the baseline of this machine and run.
// Refusing the same drawing when its objects have more colours than a
// palette numbers: the refusal comes before anything is written, so it
// takes a small part of a write (compare with BM_S55Write).

#include "FormatBenchmarks.h"
#include "MixedDrawing.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/classic/S55File.h"
#include "model/VQShape.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/FileProblem.h"

#include <benchmark/benchmark.h>

namespace {

// The mixed drawing with a pen colour of its own for every object: 100,000
// colours, past the 65,535 a palette numbers.
void BM_S55RefuseTooManyColours(benchmark::State& state)
{
    CSolvaneDoc doc;
    FillMixedDrawing(doc, 100000);
    CLayer& layer = *doc.GetLayer(0);
    for (int i = 0; i < layer.m_shapes.GetSize(); ++i) {
        PenModel pen = layer.m_shapes[i]->GetPenModel();
        pen.m_kind = kPaintColor;
        pen.m_value = std::int32_t(RGB(i & 0xFF, (i >> 8) & 0xFF, 200 + (i >> 16)));
        layer.m_shapes[i]->CopyPenModelFrom(pen);
    }
    for (auto _ : state) {
        CMemFile file(0x100000);
        try {
            WriteS55(doc, file);
            state.SkipWithError("the drawing was written");
        } catch (const UnwritableContent&) {
        }
        benchmark::DoNotOptimize(file.GetLength());
    }
    state.counters["objects/s"] = benchmark::Counter(100000.0, benchmark::Counter::kIsIterationInvariantRate);
}

} // namespace

int main(int argc, char** argv)
{
    RegisterFileFormatBenchmarks({"S55",
                                  [](CSolvaneDoc& doc) {
                                      CMemFile file(0x100000);
                                      WriteS55(doc, file);
                                      return file.Detach();
                                  },
                                  [](CSolvaneDoc& doc, std::span<const BYTE> bytes) {
                                      FileProblem problem;
                                      return ReadS55(doc, bytes, false, problem);
                                  }});
    benchmark::RegisterBenchmark("BM_S55RefuseTooManyColours", BM_S55RefuseTooManyColours)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    return RunBenchmarkProgram(argc, argv);
}
