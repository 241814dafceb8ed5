#pragma once
// Flattening of cubic Bézier curves in device pixels with a fixed table of
// Bernstein weights, shared by the drawing and the hit test so that both see
// the same curve points.

#include "platform/Win32.h"

#include <array>
#include <cstdint>

// Row k (0 to 125) holds the four weights of t = (k + 1) / 127, each the
// floor of 65535 times the Bernstein polynomial; row 126 (t = 1) is
// (0, 0, 0, 65534).
using BezierWeights = std::array<std::uint16_t, 4>;
constexpr int kBezierWeightRows = 127;
const std::array<BezierWeights, kBezierWeightRows>& BezierWeightTable();

// The curve point of one row: the first point plus the weighted sum of the
// other three points' offsets from it, shifted right by 16 (arithmetic), in
// 64 bits, so that curves far out at high zoom keep their shape and place.
POINT BezierCurvePoint(const POINT q[4], int row);

// True, with the chord, when both control points lie on the end points: the
// curve is the straight segment from q0 to q3.
bool IsStraightBezier(const POINT q[4], POINT& chordStart, POINT& chordEnd);

// The number of flattening steps for a curve: (box width + box height) / 10
// of its four points, from 16 to 128.
int BezierStepCount(const POINT q[4]);

// The table rows a walk with n steps uses: d = 128 / n, rows j (d + 1) - 1
// for j = 1, 2, ... while j (d + 1) < 128.
int BezierRowStride(int steps);

// True when every coordinate of the four points lies strictly inside the
// 32-bit range; curves that reach its ends are neither drawn nor hit.
bool BezierWithinRange(const POINT q[4]);

// Whether the test point lies within the tolerance (a pen width in pixels) of
// one of the straight pieces of the flattened curve.
bool HitTestBezierSteps(const POINT q[4], int steps, POINT test, int tolerance);
