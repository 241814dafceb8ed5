// Painting 10,000 parallel polygons of 20 vertices each (bands with a fill,
// mitred corners, joints and caps) at the zoom that fits the drawing into a
// 1920 x 1080 image, beside painting their centre lines as plain polylines
// through the same drawing context in the same run. The figure is the ratio
// of the two times.

#include "document/SolvaneDoc.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/FactorMapper.h"

#include <QGuiApplication>
#include <QImage>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <numbers>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

// Times two ways of painting one seeded drawing. The scene is built once and pairs each band with
// a plain shape over the same vertices; Paint sends either list through a fresh document, mapper
// and context, and TimeDrawing clocks that call. The band benchmark is registered first because it
// leaves its mean in a global, which the centre-line benchmark divides by its own mean. Before the
// benchmarks run, main can also save both pictures.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kPolygons = 10000;
constexpr int kVertices = 20;
// The drawing, in points: 100 by 56.25 inches.
constexpr double kDrawingWidth = 7200;
// 4050 / 7200 equals 1080 / 1920, so the zoom taken from the width, about 0.267, fills the height
// exactly too.
constexpr double kDrawingHeight = 4050;

struct Scene {
    std::vector<std::unique_ptr<CVQParallelPolygon>> bands;
    std::vector<std::unique_ptr<CVQPolygonShape>> centreLines;
};

// Built on the first call and shared from then on. Both benchmarks call it ahead of their loops to
// keep the building out of the measured time.
const Scene& TheScene()
{
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(2022);
        std::uniform_real_distribution<double> x(0, kDrawingWidth - 300), y(0, kDrawingHeight - 300);
        // Paths that turn by up to a right angle at each vertex, as walls
        // and roads do, in steps of 20 to 60 points.
        std::uniform_real_distribution<double> turn(-std::numbers::pi / 2, std::numbers::pi / 2), step(20, 60),
            heading(0, 2 * std::numbers::pi);
        auto fixed = [](double v) { return Fixed(v * 65536.0); };
        for (int i = 0; i < kPolygons; ++i) {
            ParallelAttr attr(kPaintColor);
            attr.m_alignment = std::int16_t(i % 3);
            attr.m_endCaps = std::int16_t(i % 4);
            attr.m_lineJoints = std::int16_t(i % 2);
            // At the fitting zoom, 4 to 8 points come to about 1.1 to 2.1 pixels. The closed flag
            // below uses the same remainder, so closed bands are all 4 points wide and open ones 5
            // to 8.
            attr.m_width = fixed(4 + i % 5);
            attr.m_fill.m_value = std::int32_t(random() & 0x00FFFFFF);
            const bool closed = i % 5 == 0;
            auto band = std::make_unique<CVQParallelPolygon>(kVertices, closed, attr);
            auto line = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, kVertices, closed);
            double px = x(random) + 150, py = y(random) + 150, direction = heading(random);
            PenModel pen;
            pen.m_value = std::int32_t(random() & 0x00FFFFFF);
            for (int k = 0; k < kVertices; ++k) {
                const LongPoint p{fixed(px), fixed(py)};
                band->SetShapePoint(k, p);
                line->SetShapePoint(k, p);
                const double length = step(random);
                // Clamping keeps the vertices inside the drawing: a path that heads outward slides
                // along the edge, and in a corner successive vertices can coincide.
                px = std::clamp(px + length * std::cos(direction), 0.0, kDrawingWidth);
                py = std::clamp(py + length * std::sin(direction), 0.0, kDrawingHeight);
                direction += turn(random);
            }
            band->CopyPenModelFrom(pen);
            line->CopyPenModelFrom(pen);
            band->UpdateExtents();
            line->UpdateExtents();
            s.bands.push_back(std::move(band));
            s.centreLines.push_back(std::move(line));
        }
        return s;
    }();
    return scene;
}

template <class Shapes>
void Paint(QImage& image, const Shapes& shapes)
{
    CSolvaneDoc doc;
    // The zoom that fits the drawing's width into the image.
    CFactorMapper mapper(kWidth / kDrawingWidth, LongPoint{});
    CDC dc(image);
    // The context is given pointers to dc, mapper and the document's tables, so these are declared
    // before it and outlive it. Their setup falls inside the timed call, for both lists alike.
    CDrawContext ctx(&dc, &mapper, &doc.Tables());
    for (const auto& shape : shapes)
        shape->Draw(ctx);
}

double g_parallelSeconds = 0;

// Returns the mean seconds per draw. Its own clock leaves out the white fill, which the
// framework's reported time includes.
template <class Draw>
double TimeDrawing(benchmark::State& state, Draw draw)
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    double total = 0;
    for (auto _ : state) {
        image.fill(0xFFFFFFFFu);
        const auto start = std::chrono::steady_clock::now();
        draw(image);
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["objects/s"] = benchmark::Counter(kPolygons, benchmark::Counter::kIsIterationInvariantRate);
    return total / double(state.iterations());
}

void BM_ParallelPolygons(benchmark::State& state)
{
    TheScene();
    g_parallelSeconds = TimeDrawing(state, [](QImage& image) { Paint(image, TheScene().bands); });
}
BENCHMARK(BM_ParallelPolygons)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_CentreLines(benchmark::State& state)
{
    TheScene();
    const double seconds = TimeDrawing(state, [](QImage& image) { Paint(image, TheScene().centreLines); });
    // The global is still 0 when the band benchmark was filtered out, and then no ratio is
    // reported. Means of 0.30 s and 0.06 s would give 5.
    if (g_parallelSeconds > 0 && seconds > 0)
        state.counters["parallel_over_polylines"] = g_parallelSeconds / seconds;
}
BENCHMARK(BM_CentreLines)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // The 0 keeps a platform already set in the environment. This must come before
    // QGuiApplication, which picks its platform plugin when constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    // The value is a file name prefix: "out" gives out-parallel.png and out-polylines.png. The
    // benchmarks still run afterwards.
    if (const char* dump = std::getenv("SOLVANE_BENCH_DUMP")) {
        QImage a(kWidth, kHeight, QImage::Format_RGB32), b(kWidth, kHeight, QImage::Format_RGB32);
        a.fill(0xFFFFFFFFu);
        b.fill(0xFFFFFFFFu);
        Paint(a, TheScene().bands);
        Paint(b, TheScene().centreLines);
        a.save(QString::fromLocal8Bit(dump) + "-parallel.png");
        b.save(QString::fromLocal8Bit(dump) + "-polylines.png");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
