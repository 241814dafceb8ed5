#pragma once
// Rounding a length to a whole number of steps of n / d points, as grid
// snapping and the dimensions' round-off to a step do.

#include "kernel/FixedMath.h"
#include "kernel/ScalePair.h"

// The value rounded to the nearest multiple of the step counted from 0, a
// half step away from zero; unchanged for a step that is not positive.
void SnapValueToStep(Fixed& value, const ScalePair& step);
