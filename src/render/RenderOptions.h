#pragma once
// Switches of the drawing context's own shortcuts, for comparing its pixels
// with those of the plain walk.

namespace RenderOptions {

// Whether a curve stroked as an outline leaves out the points of its walk
// that cannot reach the clip box (the default). Off, every point is drawn.
extern bool cutCurvesToClip;

} // namespace RenderOptions
