#pragma once
// The Bézier chains that the classic records (.vqd and .s55) carry beside
// smoothed polygons and cubic splines: for each segment its start point and
// its two controls, in the order of the segments, then the end point of the
// last one (3 s + 1 points for s segments). The readers take the vertices,
// not the chain; other programs draw from the chain, so it must follow the
// curve the object draws.

#include "kernel/FixedMath.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The chain of a free or poly spline (polygon kinds 2 and 3) as segments
// segments of the curve it draws, in its drawing order; where the curve has
// fewer (too few vertices to smooth), straight segments between the
// vertices stand in.
std::vector<LongPoint> SmoothedPolygonChain(std::int32_t kind, std::span<const LongPoint> points, bool closed,
                                            std::size_t segments);

// The chain of a cubic spline, starting at its first point: each point with
// the control that enters it and the one that leaves it, a closed spline
// ending with the first point's entering control and the first point again;
// an open spline's ends are their own controls. Two points or fewer make
// straight segments.
std::vector<LongPoint> CubicSplineChain(std::span<const LongPoint> points, bool closed);
