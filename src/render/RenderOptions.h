#pragma once
// Switches of the drawing context's own shortcuts, for comparing its pixels
// with those of the plain walk.

namespace RenderOptions {

// Whether a curve stroked as an outline leaves out the points of its walk
// that cannot reach the clip box, and a wide arc the dashes and pieces of
// its band that lie off it (the default). Off, every point is drawn.
extern bool cutCurvesToClip;

// Whether the outlines most drawings are made of (upright rectangles and
// polylines drawn with a one-pixel solid pen) send their lines straight to
// the device context (the default). Off, each segment goes through the
// segment operations.
extern bool directThinOutlines;

} // namespace RenderOptions
