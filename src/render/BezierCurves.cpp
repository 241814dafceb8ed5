/*
 * Flattens cubic curves by looking up weights in one shared table instead of evaluating the
 * polynomials per point. A walk gets its step count from the curve's box, turns it into a stride
 * over the table's rows, and joins the points found there with straight pieces. It supplies both
 * ends itself, from q[0] and q[3], since the table has no row for t = 0 and its last row falls
 * just short of the end.
 */
#include "render/BezierCurves.h"

#include "kernel/FixedMath.h"

#include <algorithm>
#include <cmath>
#include <limits>

const std::array<BezierWeights, kBezierWeightRows>& BezierWeightTable()
{
    static const auto table = [] {
        std::array<BezierWeights, kBezierWeightRows> rows{};
        for (int k = 0; k + 1 < kBezierWeightRows; ++k) {
            const double t = (k + 1) / 127.0;
            const double s = 1.0 - t;
            rows[size_t(k)] = {std::uint16_t(std::floor(65535.0 * s * s * s)),
                               std::uint16_t(std::floor(65535.0 * 3.0 * t * s * s)),
                               std::uint16_t(std::floor(65535.0 * 3.0 * t * t * s)),
                               std::uint16_t(std::floor(65535.0 * t * t * t))};
        }
        // With 65534 and the shift by 16, an end 100 pixels to the right of q[0] comes out at 99.
        rows[kBezierWeightRows - 1] = {0, 0, 0, 65534};
        return rows;
    }();
    return table;
}

POINT BezierCurvePoint(const POINT q[4], int row)
{
    // Weighted from the first point: the floored weights fall up to 4/65536
    // short of a whole, which from the device origin would pull curves far
    // out at high zoom off by many pixels.
    const BezierWeights& w = BezierWeightTable()[size_t(row)];
    std::int64_t x = 0;
    std::int64_t y = 0;
    for (int i = 1; i < 4; ++i) {
        x += std::int64_t(w[size_t(i)]) * (std::int64_t(q[i].x) - q[0].x);
        y += std::int64_t(w[size_t(i)]) * (std::int64_t(q[i].y) - q[0].y);
    }
    // The weights of a row sum to less than 65536, so the result stays inside the box of the four
    // points and fits a LONG. The shift rounds down: -0.5 becomes -1.
    return POINT{LONG(q[0].x + (x >> 16)), LONG(q[0].y + (y >> 16))};
}

bool IsStraightBezier(const POINT q[4], POINT& chordStart, POINT& chordEnd)
{
    if (q[1] == q[0] && q[3] == q[2]) {
        chordStart = q[0];
        chordEnd = q[2];
        return true;
    }
    // The control points are swapped here, each on the opposite end, yet the curve still stays on
    // the chord. Other collinear curves answer false and leave the chord unset.
    if (q[2] == q[0] && q[3] == q[1]) {
        chordStart = q[0];
        chordEnd = q[1];
        return true;
    }
    return false;
}

namespace {

struct Box {
    std::int64_t left, top, right, bottom;
};

Box boundsOf(const POINT q[4])
{
    Box b{q[0].x, q[0].y, q[0].x, q[0].y};
    for (int i = 1; i < 4; ++i) {
        b.left = std::min<std::int64_t>(b.left, q[i].x);
        b.right = std::max<std::int64_t>(b.right, q[i].x);
        b.top = std::min<std::int64_t>(b.top, q[i].y);
        b.bottom = std::max<std::int64_t>(b.bottom, q[i].y);
    }
    return b;
}

} // namespace

int BezierStepCount(const POINT q[4])
{
    const Box b = boundsOf(q);
    // A box of 300 by 200 gives 50 steps; one of 100 by 40 gives 14, raised to 16.
    const std::int64_t n = ((b.right - b.left) + (b.bottom - b.top)) / 10;
    return int(std::clamp<std::int64_t>(n, 16, 128));
}

int BezierRowStride(int steps)
{
    // For 50 steps the stride is 3, which visits rows 2, 5, ... 125. The lower clamp keeps a count
    // of 0 from dividing by zero.
    return 128 / std::clamp(steps, 1, 128) + 1;
}

bool BezierWithinRange(const POINT q[4])
{
    const Box b = boundsOf(q);
    return b.left > -0x7FFFFFFF && b.top > -0x7FFFFFFF && b.right < 0x7FFFFFFF && b.bottom < 0x7FFFFFFF;
}

bool HitTestBezierSteps(const POINT q[4], int steps, POINT test, int tolerance)
{
    // Clamped before narrowing, as a tolerance of 40000 would otherwise turn negative in 16 bits.
    const auto width = std::int16_t(std::clamp(tolerance, 0, int(std::numeric_limits<std::int16_t>::max())));
    const int stride = BezierRowStride(steps);
    POINT prev = q[0];
    for (int j = 1; j * stride < 128; ++j) {
        const POINT p = BezierCurvePoint(q, j * stride - 1);
        if (HitTestSegment(test, prev.x, prev.y, p.x, p.y, width, kPenCentred))
            return true;
        prev = p;
    }
    // Closes the walk on the exact end point; with a single step (stride 129) this is the whole
    // test.
    return HitTestSegment(test, prev.x, prev.y, q[3].x, q[3].y, width, kPenCentred);
}
