#pragma once
// Drawings of up to millions of objects for the benchmarks, made the same
// way on every run: lines and filled five-sided polygons (even and odd
// numbers, as LinesAndPolygons.h makes them) laid row by row over a sheet of
// 4 x 4 letter pages, each nudged by a fixed pseudo-random offset of up to a
// point so that no two rows line up exactly, with four pen widths.

#include <memory>

class CSolvaneDoc;
class CSolvaneView;

struct LargeDrawingSpec {
    int objects = 100000;
    // Object i goes to layer i % layers; layer 0 is active.
    int layers = 1;
    unsigned seed = 1;
};

// A new drawing holding the objects, unmodified, its extents up to date.
std::unique_ptr<CSolvaneDoc> MakeLargeDrawing(const LargeDrawingSpec& spec);

// A view over the drawing, width x height pixels, as a window shows it after
// opening (fit zoom as the drawing gives it). The document must outlive it.
std::unique_ptr<CSolvaneView> MakeLargeDrawingView(CSolvaneDoc& doc, int width = 1280, int height = 800);

// The objects for benchmark runs: 100,000 always, 1,000,000 only when the
// environment asks for it (SOLVANE_BENCH_MILLION=1), since building and
// measuring those takes minutes.
bool MillionObjectRunsWanted();
