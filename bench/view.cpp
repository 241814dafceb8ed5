// Painting the drawing view of a 100,000-object drawing (lines and filled
// polygons on five layers over 4 x 4 pages) in a 1920 x 1080 window: the
// whole picture rendered into the view's back buffer (background, rulers,
// grid, page breaks, layers) at the zoom that fits the drawing and at 4x.
// Beside each, raw QPainter drawing the same geometry at the same scale into
// an image of the same size in the same run; the figure is the ratio. A
// third run paints the view at fit zoom without its layers: what the
// background, rulers, grid and page breaks cost alone.

#include "LinesAndPolygons.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "platform/KeyState.h"
#include "view/SolvaneView.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPolygonF>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr int kObjects = 100000;
constexpr int kLayers = 5;
constexpr int kColumns = 400;

// Where object i lies, in points: a grid over the 2448 x 3168 points of the
// pages.
QPointF Place(int i)
{
    return QPointF((i % kColumns) * 6.0 + 2.0, (i / kColumns) * 12.5 + 2.0);
}

std::unique_ptr<CSolvaneDoc> MakeDocument()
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
    for (int i = 0; i < kObjects; ++i) {
        const QPointF at = Place(i);
        const Fixed x = Fixed(at.x() * 65536);
        const Fixed y = Fixed(at.y() * 65536);
        CVQShape* shape = MakeLineOrPolygon(i, x, y, 1);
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
        s.view->resize(kWidth, kHeight);
        s.view->show();
        s.view->OnInitialUpdate();
        return s;
    }();
    return scene;
}

// The zoom of the scene: the fit factor, or a level.
void SetZoom(bool fit)
{
    Scene& s = TheScene();
    if (fit) {
        const POINT view = s.view->Services().GetViewportSize();
        const double factor = s.doc->GetFitFactor(SIZE{view.x, view.y});
        s.doc->SetZoomFactor(factor);
        s.doc->SetZoomLevel(ZoomFactorToLevel(factor));
    } else {
        s.doc->SetZoomFactor(0.0);
        s.doc->SetZoomLevel(2);
    }
    s.doc->UpdateAllViews(nullptr, kHintZoom);
    // Somewhere in the middle of the drawing at 4x.
    if (!fit)
        s.view->ScrollTo(4000, 5000);
}

void PaintView()
{
    Scene& s = TheScene();
    s.view->Invalidate();
    s.view->UpdateWindow();
}

// The same geometry straight through QPainter at the view's scale and scroll.
void PaintRaw(QImage& image)
{
    Scene& s = TheScene();
    const double z = s.doc->ZoomFactor() != 0.0 ? s.doc->ZoomFactor() : std::ldexp(1.0, s.doc->ZoomLevel());
    const POINT origin = s.view->Services().GetScrollOrigin(true);
    const POINT rulers = s.view->Services().GetRulerOffset();
    image.fill(0xFFFFFFFFu);
    QPainter painter(&image);
    painter.translate(rulers.x - origin.x, rulers.y - origin.y);
    painter.scale(z, z);
    QPen pen(Qt::black, 0);
    painter.setPen(pen);
    QPolygonF polygon(5);
    for (int i = 0; i < kObjects; ++i) {
        const QPointF at = Place(i);
        if (i % 2) {
            polygon[0] = at;
            polygon[1] = at + QPointF(5, 0);
            polygon[2] = at + QPointF(6, 2);
            polygon[3] = at + QPointF(3, 3);
            polygon[4] = at + QPointF(0, 2);
            painter.setBrush(QColor::fromHsv((i * 7) % 360, 200, 220));
            painter.drawPolygon(polygon);
        } else {
            painter.drawLine(at, at + QPointF(5, 3));
        }
    }
}

double g_viewSeconds[2] = {0, 0};

template <class Paint>
double Time(benchmark::State& state, Paint paint)
{
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        paint();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["objects"] = double(kObjects);
    return total / double(state.iterations());
}

void BM_ViewPaint(benchmark::State& state)
{
    const bool fit = state.range(0) != 1;
    const bool layers = state.range(0) != 2;
    SetZoom(fit);
    TheScene().doc->SetLayersDrawable(layers ? 1 : 0);
    const double seconds = Time(state, PaintView);
    TheScene().doc->SetLayersDrawable(1);
    if (layers)
        g_viewSeconds[fit ? 0 : 1] = seconds;
    state.SetLabel(!layers ? "fit zoom, no layers" : fit ? "fit zoom" : "4x");
}
BENCHMARK(BM_ViewPaint)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_RawQPainter(benchmark::State& state)
{
    const bool fit = state.range(0) == 0;
    SetZoom(fit);
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    const double seconds = Time(state, [&] { PaintRaw(image); });
    state.SetLabel(fit ? "fit zoom" : "4x");
    if (seconds > 0 && g_viewSeconds[fit ? 0 : 1] > 0)
        state.counters["view_over_qpainter"] = g_viewSeconds[fit ? 0 : 1] / seconds;
}
BENCHMARK(BM_RawQPainter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    if (const char* dump = std::getenv("SOLVANE_BENCH_DUMP")) {
        QImage raw(kWidth, kHeight, QImage::Format_RGB32);
        for (bool fit : {true, false}) {
            SetZoom(fit);
            PaintView();
            PaintRaw(raw);
            const QString name = QString::fromLocal8Bit(dump) + (fit ? "-fit" : "-4x");
            TheScene().view->BackBuffer().save(name + "-view.png");
            raw.save(name + "-qpainter.png");
        }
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
