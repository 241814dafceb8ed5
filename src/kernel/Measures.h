#pragma once
// Drawing lengths as real lengths: a layer draws at a scale ratio (1:100
// draws 100 real units as one drawing unit), and measurements, reports and
// area labels are given at real size.

#include "kernel/FixedMath.h"
#include "kernel/ScalePair.h"

// value / 65536 x denominator / numerator, in doubles: 72.0 drawing units at
// 1:100 are 7200 real units.
double FixedToUnits(const ScalePair& scale, Fixed value);

struct UnitsPoint {
    double x = 0.0;
    double y = 0.0;
};
// A point converted coordinate by coordinate.
UnitsPoint PointToUnits(const ScalePair& scale, const LongPoint& p);
