// Writing a DXF file of 100,000 objects (lines, polygons, rectangles and
// circles) in memory, reported in MB/s of file, beside a plain copy of the
// same bytes as the baseline of this machine and run.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "formats/dxf/DxfWriter.h"
#include "model/VQCircle.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "platform/File.h"
#include "platform/Language.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int kObjects = 100000;

LongPoint P(int x, int y)
{
    return LongPoint{x * 0x1000, y * 0x1000};
}

void FillDrawing(CSolvaneDoc& doc)
{
    doc.OnNewDocument(nullptr);
    doc.m_activeLayer = 0;
    CLayer* layer = doc.GetLayer(0);
    for (int i = 0; i < kObjects; ++i) {
        const int x = i % 1000;
        const int y = i / 1000;
        CVQShape* shape = nullptr;
        switch (i % 4) {
        case 0:
            shape = new CVQLineShape(P(x, y), P(x + 5, y + 3), 0);
            break;
        case 1: {
            auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 5, true);
            for (int k = 0; k < 5; ++k)
                polygon->SetShapePoint(k, P(x + k, y + (k % 2) * 4));
            shape = polygon;
            break;
        }
        case 2: {
            auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
            const LongPoint corners[] = {P(x, y), P(x + 4, y), P(x + 4, y + 2), P(x, y + 2)};
            for (int k = 0; k < 4; ++k)
                rect->SetShapePoint(k, corners[k]);
            shape = rect;
            break;
        }
        default: {
            auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
            circle->SetShapePoint(0, P(x, y));
            circle->SetShapePoint(1, P(x + 3, y));
            shape = circle;
            break;
        }
        }
        shape->UpdateExtents();
        layer->m_shapes.Add(shape);
    }
}

QByteArray Write(const CSolvaneDoc& doc)
{
    CMemFile file(0x100000);
    WriteDXF(doc, file);
    return file.Detach();
}

void BM_PlainCopy(benchmark::State& state)
{
    CSolvaneDoc doc;
    FillDrawing(doc);
    const QByteArray bytes = Write(doc);
    std::vector<char> target(size_t(bytes.size()));
    for (auto _ : state) {
        std::memcpy(target.data(), bytes.constData(), target.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * bytes.size());
}
BENCHMARK(BM_PlainCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DxfWrite(benchmark::State& state)
{
    CSolvaneDoc doc;
    FillDrawing(doc);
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
BENCHMARK(BM_DxfWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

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
