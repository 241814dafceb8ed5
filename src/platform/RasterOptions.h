#pragma once
// Switches of the device context's own rasterising, for comparing its
// pixels with the painter's.

namespace RasterOptions {

// Whether opaque polygon fills on 32-bit images are made without the
// painter (the default). Off, every fill goes through the painter.
extern bool directPolygonFills;

// Whether the small frames of outlines (end marks) are made from the
// outline's runs (the default). Off, they are made from the outline's
// region pixel by pixel, as before.
extern bool directFrames;

// Whether the frames of outlines too large for that (a frame reaching far
// beyond the window) are made from the outline's runs as bits over the
// window's columns (the default). Off, from the outline's region over the
// window widened by the frame, as before.
extern bool wideFrames;

// Whether a path of one figure of straight lines is stroked as a polyline
// through its points (the default). Off, every path is stroked as a path.
extern bool strokeFiguresAsPolylines;

// Whether small figures of whole-pixel points that a path strokes with a
// plain one-pixel pen set the painter's pixels for the figure from a
// record kept by the figure's shape (the default). Off, the painter
// strokes each.
extern bool stampThinFigures;

} // namespace RasterOptions
