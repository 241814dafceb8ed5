// Typing one character into a text of 10,000 characters being edited in
// place: the editor lays out again the lines from the one holding the key
// until they fall back into step, and the view repaints the rows that
// changed (the drawing under them, the text, the caret) before the key is
// done.
// Two texts: a framed one whose lines wrap at the frame's width, and an
// auto-sized one of 125 lines of 80 characters. Beside each, the plain
// baseline in the same run: QPainter drawing the same text, wrapped the same
// way, into an image of the view's size. The figure is the ratio, with the
// time of one keystroke.

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQText.h"
#include "platform/Font.h"
#include "platform/KeyState.h"
#include "view/InplaceEdit.h"
#include "view/SolvaneView.h"
#include "view/commands/ViewEditor.h"

#include <QApplication>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kWidth = 1400;
constexpr int kHeight = 1000;
constexpr int kCharacters = 10000;
constexpr int kLineLength = 80;
constexpr int kFrameWidth = 600;   // points, at actual size one pixel each

// Words of five letters and a space; every 80th character a line break for
// the auto-sized text.
std::string Words(bool lineBreaks)
{
    std::string s;
    s.reserve(kCharacters);
    for (int i = 0; i < kCharacters; ++i) {
        if (lineBreaks && i % kLineLength == kLineLength - 1)
            s.push_back('\n');
        else
            s.push_back(i % 6 == 5 ? ' ' : char('a' + (i * 7) % 26));
    }
    return s;
}

struct Scene {
    std::unique_ptr<CSolvaneDoc> doc;
    std::unique_ptr<CSolvaneView> view;
    CVQText* text = nullptr;
};

// A drawing with the one text, edited in a view with the caret in the middle
// of the text.
std::unique_ptr<Scene> MakeScene(bool framed)
{
    auto s = std::make_unique<Scene>();
    s->doc = std::make_unique<CSolvaneDoc>();
    s->doc->SetPageSizeFromPrinter(0);
    KeyState().SetDown(VK_MENU, false);
    s->doc->OnNewDocument(nullptr);
    s->doc->SetPageSize(612, 792);
    s->doc->SetPageGrid(3, 3);
    s->doc->LimitZoomToDrawingSize();

    auto* text = new CVQText(framed ? CVQText::kFixedFrame : CVQText::kAutoResize);
    const LongPoint corners[4] = {{20 << 16, 20 << 16},
                                  {(20 + kFrameWidth) << 16, 20 << 16},
                                  {(20 + kFrameWidth) << 16, 1900 << 16},
                                  {20 << 16, 1900 << 16}};
    for (int i = 0; i < 4; ++i)
        text->SetShapePoint(i, corners[i]);
    CStyledTextStyle style;
    style.m_font = text->GetTextParams().m_font;
    SetFaceName(style.m_font, "Arial");
    style.m_font.lfCharSet = ANSI_CHARSET;
    style.m_font.lfHeight = -16;
    const std::string chars = Words(!framed);
    text->GetBody().AppendChars(chars.data(), int(chars.size()), style);
    TextParams params = text->GetTextParams();
    params.m_font = style.m_font;
    text->SetTextParams(params);
    text->UpdateExtents();
    s->doc->GetLayer(0)->m_shapes.Add(text);
    s->text = text;

    s->view = std::make_unique<CSolvaneView>(s->doc.get());
    s->view->resize(kWidth, kHeight);
    s->view->show();
    s->view->OnInitialUpdate();
    s->view->UpdateWindow();
    s->view->Services().BeginTextEdit(text);
    CInplaceEdit& edit = s->view->Editor().InplaceEdit();
    edit.SetSelection(kCharacters / 2, kCharacters / 2, kCharacters / 2);
    s->view->UpdateWindow();
    return s;
}

// Made on first use, gone before the application object.
std::unique_ptr<Scene> g_scenes[2];

Scene& TheScene(bool framed)
{
    std::unique_ptr<Scene>& s = g_scenes[framed ? 1 : 0];
    if (!s)
        s = MakeScene(framed);
    return *s;
}

double g_typingSeconds[2] = {0, 0};

void BM_TypeOneCharacter(benchmark::State& state)
{
    const bool framed = state.range(0) == 1;
    Scene& s = TheScene(framed);
    CInplaceEdit& edit = s.view->Editor().InplaceEdit();
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s.view->OnCharBytes("x", false);
        s.view->UpdateWindow();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Back to 10,000 characters, outside the time.
        edit.Backspace();
        s.view->UpdateWindow();
    }
    const double seconds = total / double(state.iterations());
    g_typingSeconds[framed ? 1 : 0] = seconds;
    state.counters["ms_per_key"] = seconds * 1000.0;
    state.SetLabel(framed ? "framed, wrapped" : "auto-sized, 125 lines");
}
BENCHMARK(BM_TypeOneCharacter)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same characters straight through QPainter, wrapped at the frame's
// width (or at their line breaks) in the same size of font.
void BM_RawQPainterText(benchmark::State& state)
{
    const bool framed = state.range(0) == 1;
    const QString text = QString::fromLatin1(Words(!framed));
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);   // 16 pixels at 96 to the inch, at actual size
    const QRectF frame(20, 20, kFrameWidth - 6, 100000);
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        image.fill(0xFFFFFFFFu);
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(frame, framed ? Qt::TextWordWrap : 0, text);
        painter.end();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double seconds = total / double(state.iterations());
    state.SetLabel(framed ? "framed, wrapped" : "auto-sized, 125 lines");
    if (seconds > 0 && g_typingSeconds[framed ? 1 : 0] > 0)
        state.counters["typing_over_qpainter"] = g_typingSeconds[framed ? 1 : 0] / seconds;
}
BENCHMARK(BM_RawQPainterText)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (std::unique_ptr<Scene>& s : g_scenes) {
        if (s)
            s->view.reset();
        s.reset();
    }
    return 0;
}
