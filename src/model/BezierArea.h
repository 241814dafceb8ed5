#pragma once
// The area between a cubic Bézier segment and its chord, which areas of
// smoothed polygons, Bézier curves and outlines with curved edges add to
// the chord's trapezoid term.

#include "kernel/FixedMath.h"
#include "kernel/ScalePair.h"

// The signed area in square real units between the segment p0, p1, p2, p3
// and its chord p0-p3, with the sign of the integral of y dx along the
// curve (the same sign convention as the chord's trapezoid term).
long double BezierSegmentArea(const ScalePair& scale, const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                              const LongPoint& p3);
