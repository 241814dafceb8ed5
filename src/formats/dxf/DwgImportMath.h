#pragma once
// How the import turns the CAD database's double values into the drawing's
// 16.16 values.

#include "kernel/FixedMath.h"

// (int)(v x 65536 + 0.5), truncated toward zero, within what a Fixed holds;
// not-a-number gives 0.
Fixed ImportFixed(double v);
