/*
 * Builds repeatable large drawings, opens views over them and runs benchmark programs at set
 * object counts. MakeLargeDrawing prepares the document, its page grid and its layers, then either
 * hands over to Scatter or places lines and polygons in a grid of cells itself. Both ways draw
 * from a generator started with the spec's seed, deal the objects to the layers in turn and end
 * with the modified flag clear. RunAtObjectCounts sets up the application, lets its caller
 * register benchmarks for each count and then runs them.
 */
#include "LargeDrawing.h"

#include "LinesAndPolygons.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQGroupShape.h"
#include "model/VQText.h"
#include "model/VQRectangle.h"
#include "platform/HeapPages.h"
#include "platform/KeyState.h"
#include "view/SolvaneView.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>

namespace {

// A small, fixed generator: the same drawing on every machine and run.
class SplitMix {
public:
    explicit SplitMix(std::uint64_t seed) : m_state(seed) {}
    // Relies on unsigned arithmetic wrapping at 2^64. The increment is odd, so the state visits
    // all 2^64 values before one repeats, and each mixing step can be inverted, so results do not
    // repeat sooner.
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

// Objects per square point of the scattered layout: 100,000 over 4 x 4 letter pages.
constexpr double kScatteredDensity = 100000.0 / (4 * 612.0 * 4 * 792.0);

// Points to 16.16 fixed point: 1.5 becomes 98304.
LongPoint Units(double x, double y)
{
    return {Fixed(x * 65536.0), Fixed(y * 65536.0)};
}

// The scattered layout, on a new drawing with its layers made.
void Scatter(CSolvaneDoc& doc, const LargeDrawingSpec& spec, int layers)
{
    // A page count of 0 is worked out from the density: 1,000,000 objects need the area of 160
    // pages, whose square root of about 12.6 rounds up to 13 pages each way. The lower bound of 1
    // covers a drawing without objects.
    const int pages = spec.pages > 0 ? spec.pages : std::max(
        1, int(std::ceil(std::sqrt(double(spec.objects) / kScatteredDensity / (kPageWidth * double(kPageHeight))))));
    doc.SetPageGrid(pages, pages);
    doc.LimitZoomToDrawingSize();
    const double width = pages * double(kPageWidth), height = pages * double(kPageHeight);
    // One generator serves all the objects, so a draw added or removed for one object changes
    // those that follow it.
    std::mt19937 random(spec.seed);
    std::uniform_real_distribution<double> x(2, width - 16), y(2, height - 16), size(2, 14), unit(0, 1);
    static constexpr int kMixedKinds[4] = {0, 4, 5, 6};
    static const char* const kWords[] = {"Door", "Wall A", "Room 12", "N", "Stair up", "Duct"};
    for (int i = 0; i < spec.objects; ++i) {
        // Positions stop 16 points short of the far edges and sizes stop at 14, so x0 + w and y0 +
        // h stay within the sheet.
        const double x0 = x(random), y0 = y(random), w = size(random), h = size(random);
        CVQShape* shape = nullptr;
        // The kind of this object among the kinds asked for: 0-3 the plain
        // ones, 4 a curve, 5 a text, 6 a group.
        int kind = i % 4;
        if (spec.kinds == LargeDrawingKinds::kCurves)
            kind = 4;
        else if (spec.kinds == LargeDrawingKinds::kTexts)
            kind = 5;
        else if (spec.kinds == LargeDrawingKinds::kMixed)
            kind = kMixedKinds[i % 4];
        switch (kind) {
        case 4: {
            // Four points make one segment, seven make two that share a point. In the mixed
            // drawing curves fall on i % 8 of 1 and 5, so the split at 5 gives half of them each
            // length.
            const int points = i % 8 < 5 ? 4 : 7;
            auto* curve = new CVQBezierShape(points);
            for (int k = 0; k < points; ++k)
                curve->SetShapePoint(k, Units(x0 + w * k / (points - 1), y0 + h * unit(random)));
            shape = curve;
            break;
        }
        case 5: {
            // Mixed drawings have their texts at i % 8 of 2 and 6, so the split at 3 makes half of
            // them fixed and half resizing.
            auto* text = new CVQText(i % 8 < 3 ? CVQText::kFixedFrame : CVQText::kAutoResize);
            const LongPoint corners[4] = {Units(x0, y0), Units(x0 + 2 * w, y0), Units(x0 + 2 * w, y0 + h),
                                          Units(x0, y0 + h)};
            for (int k = 0; k < 4; ++k)
                text->SetShapePoint(k, corners[k]);
            CStyledTextStyle style;
            style.m_font = text->GetTextParams().m_font;
            // A negative height asks for the size of the characters rather than of the line cell.
            // The same font goes into the text's parameters below, so the body and the parameters
            // agree.
            style.m_font.lfHeight = -8;
            const char* word = kWords[i % 6];
            text->GetBody().AppendChars(word, int(std::strlen(word)), style);
            TextParams params = text->GetTextParams();
            params.m_font = style.m_font;
            text->SetTextParams(params);
            shape = text;
            break;
        }
        case 6: {
            // The lines are reached through the group alone; the layer gets just the group.
            auto* group = new CVQGroupShape(std::vector<CVQShape*>{
                new CVQLineShape(Units(x0, y0), Units(x0 + w, y0), 0),
                new CVQLineShape(Units(x0, y0 + h), Units(x0 + w, y0 + h / 2), 0)});
            shape = group;
            break;
        }
        case 0:
            shape = new CVQLineShape(Units(x0, y0), Units(x0 + w, y0 + h * (unit(random) - 0.5)), 0);
            break;
        case 1: {
            auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, 4, false);
            for (int k = 0; k < 4; ++k) {
                // Drawn in a statement of its own: two draws among the arguments of one call could
                // be evaluated in either order, and the drawing would then depend on the compiler.
                const double px = x0 + w * unit(random);
                polygon->SetShapePoint(k, Units(px, y0 + h * unit(random)));
            }
            shape = polygon;
            break;
        }
        case 2: {
            auto* rect = new CVQRectangle(CVQRectangle::kCornerDrawn);
            const LongPoint corners[4] = {Units(x0, y0), Units(x0 + w, y0), Units(x0 + w, y0 + h), Units(x0, y0 + h)};
            for (int k = 0; k < 4; ++k)
                rect->SetShapePoint(k, corners[k]);
            shape = rect;
            break;
        }
        case 3: {
            auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
            circle->SetShapePoint(0, Units(x0, y0));
            // A point on the rim, w / 2 from the centre, so the diameter is w like the width of
            // the other shapes.
            circle->SetShapePoint(1, Units(x0 + w / 2, y0));
            shape = circle;
            break;
        }
        default: break;
        }
        // Used without a null check, so each kind chosen above needs a case that makes a shape.
        // The extents are updated once the points and the pen are set.
        shape->m_pen.m_widthCode = 1;
        shape->UpdateExtents();
        doc.GetLayer(i % layers)->m_shapes.Add(shape);
    }
}

}  // namespace

std::unique_ptr<CSolvaneDoc> MakeLargeDrawing(const LargeDrawingSpec& spec)
{
    auto doc = std::make_unique<CSolvaneDoc>();
    doc->SetPageSizeFromPrinter(0);
    KeyState().SetDown(VK_MENU, false);
    doc->OnNewDocument(nullptr);
    doc->SetPageSize(kPageWidth, kPageHeight);
    doc->SetPageGrid(kPagesAcross, kPagesDown);
    doc->LimitZoomToDrawingSize();
    // Zero or negative counts become 1, which keeps i % layers valid in both layouts.
    const int layers = std::max(spec.layers, 1);
    while (doc->GetLayerCount() < layers)
        doc->AddLayer();
    doc->SetActiveLayer(0);
    if (spec.layout == LargeDrawingLayout::kScattered) {
        Scatter(*doc, spec, layers);
        doc->SetModifiedFlag(false);
        return doc;
    }

    // Rows and columns in the sheet's proportions, each object in a cell of
    // its own less the largest object (6 x 3 points) and the nudge.
    const double width = kPagesAcross * kPageWidth - 10.0;
    // The 10 points taken off cover the 2-point margin, a nudge below 1 and the 6-point width of a
    // polygon, 9 in all.
    const double height = kPagesDown * kPageHeight - 10.0;
    // For 100,000 objects: the square root of 100,000 x 2438 / 3158 is about 277.9, so 278
    // columns, and the rounded-up division gives 360 rows of cells about 8.8 points square.
    const int columns = std::max(1, int(std::ceil(std::sqrt(double(spec.objects) * width / height))));
    const int rows = std::max(1, (spec.objects + columns - 1) / columns);
    const double cellX = width / columns;
    const double cellY = height / rows;
    SplitMix random(spec.seed);
    for (int i = 0; i < spec.objects; ++i) {
        // One draw serves the whole object: bits 0 to 15 nudge x, bits 16 to 31 nudge y, and the
        // upper half picks a pen width code from 1 to 4. Low bits of 0x8000 give a nudge of half a
        // point.
        const std::uint64_t r = random.Next();
        const double nudgeX = double(r & 0xFFFF) / 65536.0;
        const double nudgeY = double((r >> 16) & 0xFFFF) / 65536.0;
        // With 278 columns, object 300 sits in column 22 of row 1.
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
    ShowAsOpened(*view, width, height);
    return view;
}

void ShowAsOpened(CSolvaneView& view, int width, int height)
{
    // The size is set first, so that showing and the initial update work with the requested width
    // and height.
    view.resize(width, height);
    view.show();
    view.OnInitialUpdate();
}

bool MillionObjectRunsWanted()
{
    // Just the exact text "1" counts; an unset variable, an empty one or "true" leaves the long
    // runs out.
    const char* wanted = std::getenv("SOLVANE_BENCH_MILLION");
    return wanted && std::strcmp(wanted, "1") == 0;
}

// The restart call gets argv before QApplication and the benchmark library take their own options
// out of it. An argument neither of them knows ends the program with 1 before anything is
// registered here or run.
int RunAtObjectCounts(int argc, char** argv, void (*registerFor)(int objects), void (*afterRuns)())
{
    // Measured as the program runs: its allocator's memory on large pages.
    RestartWithLargeHeapPages(argv);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    registerFor(100000);
    if (MillionObjectRunsWanted())
        registerFor(1000000);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (afterRuns)
        afterRuns();
    return 0;
}
