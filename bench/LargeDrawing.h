#pragma once
// Drawings of up to millions of objects for the benchmarks, made the same
// way on every run. By default lines and filled five-sided polygons (even
// and odd numbers, as LinesAndPolygons.h makes them) laid row by row over a
// sheet of 4 x 4 letter pages, each nudged by a fixed pseudo-random offset
// of up to a point so that no two rows line up exactly, with four pen
// widths; or scattered objects of four kinds (see LargeDrawingLayout).

#include <memory>

class CSolvaneDoc;
class CSolvaneView;

// How the objects lie:
//   kRows: as above;
//   kScattered: objects of four kinds in turn (a line, an open four-point
//   polygon, a rectangle, a circle) at random places, sizes 2 to 14 points,
//   all with the thinnest pen, over as many letter pages across and down as
//   keep the density of 100,000 objects on 4 x 4 pages (a busy plan), so
//   that a view at a fixed zoom shows the same number of objects at any
//   size.
enum class LargeDrawingLayout { kRows, kScattered };

// The kinds of the scattered layout's objects, in turn:
//   kPlain: as above;
//   kCurves: Bézier curves of one and of two segments;
//   kTexts: texts of a word or two, of fixed size (a dotted frame among
//   their handles) and resizing alone;
//   kMixed: a line, a curve, a text and a group of two lines.
enum class LargeDrawingKinds { kPlain, kCurves, kTexts, kMixed };

struct LargeDrawingSpec {
    int objects = 100000;
    // Object i goes to layer i % layers; layer 0 is active.
    int layers = 1;
    unsigned seed = 1;
    LargeDrawingLayout layout = LargeDrawingLayout::kRows;
    // For the scattered layout: 0 for as many pages as keep the density of
    // a busy plan, else this many pages across and down whatever the count
    // (a dense drawing).
    int pages = 0;
    LargeDrawingKinds kinds = LargeDrawingKinds::kPlain;
};

// A new drawing holding the objects, unmodified, its extents up to date.
std::unique_ptr<CSolvaneDoc> MakeLargeDrawing(const LargeDrawingSpec& spec);

// A view over the drawing, width x height pixels, as a window shows it after
// opening (fit zoom as the drawing gives it). The document must outlive it.
std::unique_ptr<CSolvaneView> MakeLargeDrawingView(CSolvaneDoc& doc, int width = 1280, int height = 800);
// Sizes, shows and first updates a new view over such a drawing, as
// MakeLargeDrawingView does.
void ShowAsOpened(CSolvaneView& view, int width = 1280, int height = 800);

// The objects for benchmark runs: 100,000 always, 1,000,000 only when the
// environment asks for it (SOLVANE_BENCH_MILLION=1), since building and
// measuring those takes minutes.
bool MillionObjectRunsWanted();

// The main of a benchmark program run at those object counts: an offscreen
// application, registerFor called with each count wanted, the runs, then
// afterRuns (when given) to drop what the runs shared while the application
// still lives.
int RunAtObjectCounts(int argc, char** argv, void (*registerFor)(int objects), void (*afterRuns)() = nullptr);
