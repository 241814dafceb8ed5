// Painting 100,000 segments into a 1920 x 1080 image through the drawing
// context: single lines (thin and 2 points wide), dashed polylines and Bézier
// curves, beside raw QPainter drawing the same geometry into an identical
// image in the same run. The figure is the ratio of the two times.

#include "document/SolvaneDoc.h"
#include "platform/DC.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

// Draws one seeded scene by two routes and times each. DrawThroughContext converts the
// floating-point scene to fixed point and sets a PenModel per object, while DrawWithQPainter feeds
// the same points to Qt directly; both go through lines, polylines and curves in the same order,
// so later objects cover earlier ones alike. TimeDrawing runs either function on a cleared image.
// The context benchmark has to run first, since the QPainter one divides the mean it stored by its
// own.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kLines = 40000;             // one segment each
constexpr int kPolylines = 4000;          // ten segments each
constexpr int kPolylineSegments = 10;
constexpr int kBeziers = 20000;           // one curve segment each

// Coordinates are kept in pixels as QPointF, so QPainter takes them as they are; the context route
// converts each point while it is being timed.
struct Scene {
    struct Line {
        QPointF a, b;
        COLORREF color;
        BYTE widthCode;
    };
    struct Polyline {
        std::vector<QPointF> points;
        COLORREF color;
        int dashStyle;
    };
    struct Bezier {
        QPointF p[4];
        COLORREF color;
    };
    std::vector<Line> lines;
    std::vector<Polyline> polylines;
    std::vector<Bezier> beziers;
};

const Scene& TheScene()
{
    static const Scene scene = [] {
        Scene s;
        std::mt19937 random(12345);
        std::uniform_real_distribution<double> x(0, kWidth), y(0, kHeight), step(-60, 60), reach(-150, 150);
        auto colour = [&] { return COLORREF(random() & 0x00FFFFFF); };
        // The limit is the last pixel, 1919 across and 1079 down, so a step or reach past the
        // border ends on it. Start points are not clamped, as their ranges already lie within the
        // image.
        auto clampX = [](double v) { return std::clamp(v, 0.0, double(kWidth - 1)); };
        auto clampY = [](double v) { return std::clamp(v, 0.0, double(kHeight - 1)); };
        for (int i = 0; i < kLines; ++i) {
            const QPointF a(x(random), y(random));
            const QPointF b(clampX(a.x() + reach(random)), clampY(a.y() + reach(random)));
            // Every fourth line gets width code 2, which makes 10,000 wide lines and 30,000 thin
            // ones.
            s.lines.push_back({a, b, colour(), BYTE(i % 4 == 0 ? 2 : 161)});
        }
        for (int i = 0; i < kPolylines; ++i) {
            Scene::Polyline p;
            QPointF at(x(random), y(random));
            // The start point goes in before the loop, so ten segments give eleven points.
            p.points.push_back(at);
            for (int k = 0; k < kPolylineSegments; ++k) {
                at = QPointF(clampX(at.x() + step(random)), clampY(at.y() + step(random)));
                p.points.push_back(at);
            }
            p.color = colour();
            p.dashStyle = 1 + i % 4;
            s.polylines.push_back(std::move(p));
        }
        for (int i = 0; i < kBeziers; ++i) {
            Scene::Bezier b;
            const QPointF a(x(random), y(random));
            for (int k = 0; k < 4; ++k)
                b.p[k] = QPointF(clampX(a.x() + reach(random)), clampY(a.y() + reach(random)));
            // The loop has already filled p[0] with a scattered point; this puts the curve's start
            // back at a. Starting the loop at 1 instead would use fewer random numbers and change
            // every later curve.
            b.p[0] = a;
            b.color = colour();
            s.beziers.push_back(b);
        }
        return s;
    }();
    return scene;
}

LongPoint toLong(const QPointF& p)
{
    return LongPoint{Fixed(p.x() * 65536.0), Fixed(p.y() * 65536.0)};
}

// COLORREF keeps red in its lowest byte, whereas a QRgb number keeps blue there. Taking the
// channels apart avoids a swap: 0x000000FF has to come out red, not blue.
QColor toColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Dash lengths of the built-in styles 1 to 4 in points (one point is one
// pixel here).
QList<qreal> dashesOf(int style)
{
    switch (style) {
    case 1: return {6, 2};
    case 2: return {12, 2};
    case 3: return {24, 3};
    default: return {48, 4};
    }
}

void DrawThroughContext(QImage& image)
{
    const Scene& scene = TheScene();
    CSolvaneDoc doc;
    CMapper mapper;
    CDC dc(image);
    CDrawContext ctx(&dc, &mapper, &doc.Tables());
    PenModel pen;
    for (const Scene::Line& line : scene.lines) {
        pen.m_value = std::int32_t(line.color);
        pen.m_widthCode = line.widthCode;
        pen.m_flags = 0x10;
        ctx.SetPenModel(pen);
        ctx.MoveTo(toLong(line.a));
        ctx.LineTo(toLong(line.b));
    }
    std::vector<LongPoint> points;
    for (const Scene::Polyline& polyline : scene.polylines) {
        pen.m_value = std::int32_t(polyline.color);
        pen.m_widthCode = 161;
        // The dash style goes into the low bits beside 0x10, so style 3 gives 0x13.
        pen.m_flags = BYTE(0x10 | polyline.dashStyle);
        ctx.SetPenModel(pen);
        points.clear();
        for (const QPointF& p : polyline.points)
            points.push_back(toLong(p));
        ctx.DrawPolyline(points.data(), int(points.size()), false);
    }
    for (const Scene::Bezier& bezier : scene.beziers) {
        pen.m_value = std::int32_t(bezier.color);
        pen.m_widthCode = 161;
        // The pen object is reused from the loop above, so the flags must be set again. Otherwise
        // the curves would inherit the last polyline's dash style, 1 + 3999 % 4 = 4.
        pen.m_flags = 0x10;
        ctx.SetPenModel(pen);
        ctx.DrawBezier(toLong(bezier.p[0]), toLong(bezier.p[1]), toLong(bezier.p[2]), toLong(bezier.p[3]));
    }
}

void DrawWithQPainter(QImage& image)
{
    const Scene& scene = TheScene();
    QPainter painter(&image);
    for (const Scene::Line& line : scene.lines) {
        // Qt draws a width of 0 as a one-pixel line whatever the scale, which stands for the thin
        // code 161 here.
        QPen pen(toColor(line.color), line.widthCode == 2 ? 2 : 0, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.drawLine(line.a, line.b);
    }
    QPolygonF polygon;
    for (const Scene::Polyline& polyline : scene.polylines) {
        QPen pen(toColor(polyline.color), 0, Qt::SolidLine, Qt::FlatCap);
        // Setting a pattern also switches the pen from SolidLine to a custom dash style. Qt counts
        // dash lengths in pen widths; with this one-pixel pen they are pixels, so the table needs
        // no scaling.
        pen.setDashPattern(dashesOf(polyline.dashStyle));
        painter.setPen(pen);
        polygon.clear();
        for (const QPointF& p : polyline.points)
            polygon.append(p);
        painter.drawPolyline(polygon);
    }
    // drawPath fills as well as strokes, so the brush has to be empty for the curves to stay plain
    // outlines.
    painter.setBrush(Qt::NoBrush);
    for (const Scene::Bezier& bezier : scene.beziers) {
        painter.setPen(QPen(toColor(bezier.color), 0));
        QPainterPath path(bezier.p[0]);
        path.cubicTo(bezier.p[1], bezier.p[2], bezier.p[3]);
        painter.drawPath(path);
    }
}

double g_contextSeconds = 0;

// Only the draw call lies between the two clock readings, but that includes creating and
// destroying the painter or the document and context. Clearing first gives each iteration the same
// starting pixels.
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
    // One iteration counts as 40,000 + 4,000 x 10 + 20,000 = 100,000 segments; the framework
    // scales this by the iterations and divides by its own elapsed time.
    state.counters["segments/s"] =
        benchmark::Counter(double(kLines + kPolylines * kPolylineSegments + kBeziers),
                           benchmark::Counter::kIsIterationInvariantRate);
    return total / double(state.iterations());
}

void BM_DrawContext(benchmark::State& state)
{
    TheScene();
    // The framework may call this several times while it looks for an iteration count that fills
    // the minimum time; each call overwrites the mean, so the last one stays for the ratio.
    g_contextSeconds = TimeDrawing(state, DrawThroughContext);
}
BENCHMARK(BM_DrawContext)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_RawQPainter(benchmark::State& state)
{
    TheScene();
    const double seconds = TimeDrawing(state, DrawWithQPainter);
    if (g_contextSeconds > 0 && seconds > 0)
        state.counters["context_over_qpainter"] = g_contextSeconds / seconds;
}
BENCHMARK(BM_RawQPainter)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // QGuiApplication removes the arguments it recognises from argc and argv, so the benchmark
    // library then parses only what is left, and anything neither knows ends the program with 1.
    QGuiApplication app(argc, argv);
    if (const char* dump = std::getenv("SOLVANE_BENCH_DUMP")) {
        QImage a(kWidth, kHeight, QImage::Format_RGB32), b(kWidth, kHeight, QImage::Format_RGB32);
        a.fill(0xFFFFFFFFu);
        b.fill(0xFFFFFFFFu);
        DrawThroughContext(a);
        DrawWithQPainter(b);
        a.save(QString::fromLocal8Bit(dump) + "-context.png");
        b.save(QString::fromLocal8Bit(dump) + "-qpainter.png");
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
