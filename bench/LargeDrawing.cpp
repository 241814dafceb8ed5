#include "LargeDrawing.h"

#include "LinesAndPolygons.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "platform/KeyState.h"
#include "view/SolvaneView.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A small, fixed generator: the same drawing on every machine and run.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    std::uint64_t m_state;
};

constexpr int kPagesAcross = 4;
constexpr int kPagesDown = 4;
constexpr int kPageWidth = 612;
constexpr int kPageHeight = 792;

}  // namespace

std::unique_ptr<CSolvaneDoc> MakeLargeDrawing(const LargeDrawingSpec& spec)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    doc->m_pageSizeFromPrinter = 0;
    KeyState().SetDown(VK_MENU, false);
    doc->OnNewDocument(nullptr);
    doc->m_pageWidth = kPageWidth;
    doc->m_pageHeight = kPageHeight;
    doc->m_pagesAcross = kPagesAcross;
    doc->m_pagesDown = kPagesDown;
    doc->LimitZoomToDrawingSize();
    const int layers = std::max(spec.layers, 1);
    while (doc->GetLayerCount() < layers)
        doc->AddLayer();
    doc->SetActiveLayer(0);

    // Rows and columns in the sheet's proportions, each object in a cell of
    // its own less the largest object (6 x 3 points) and the nudge.
    const double width = kPagesAcross * kPageWidth - 10.0;
    const double height = kPagesDown * kPageHeight - 10.0;
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(spec.objects) * width / height))));
    const int rows = std::max(1, (spec.objects + columns - 1) / columns);
    const double cellX = width / columns;
    const double cellY = height / rows;
    SplitMix random(spec.seed);
    for (int i = 0; i < spec.objects; ++i) {
        const std::uint64_t r = random.Next();
        const double nudgeX = double(r & 0xFFFF) / 65536.0;
        const double nudgeY = double((r >> 16) & 0xFFFF) / 65536.0;
        const double x = 2.0 + (i % columns) * cellX + nudgeX;
        const double y = 2.0 + (i / columns) * cellY + nudgeY;
        CVQShape* shape = MakeLineOrPolygon(i, Fixed(x * 65536.0), Fixed(y * 65536.0), BYTE(1 + (r >> 32) % 4));
        doc->GetLayer(i % layers)->m_shapes.Add(shape);
    }
    doc->SetModifiedFlag(false);
    return doc;
}

std::unique_ptr<CSolvaneView> MakeLargeDrawingView(CSolvaneDoc& doc, int width, int height)
{
    auto view = std::make_unique<CSolvaneView>(&doc);
    view->resize(width, height);
    view->show();
    view->OnInitialUpdate();
    return view;
}

bool MillionObjectRunsWanted()
{
    const char* wanted = std::getenv("SOLVANE_BENCH_MILLION");
    return wanted && std::strcmp(wanted, "1") == 0;
}
