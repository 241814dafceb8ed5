#include "model/BezierArea.h"

namespace {

// Halving stops here even where the closed form does not apply yet; by then
// the pieces are far below a drawing unit.
constexpr int kMaxHalvings = 32;

long double SegmentArea(long double unit, const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                        const LongPoint& p3, int depth)
{
    // Lay the chord along the positive x axis from the origin.
    const SinCosTerms t(NormalizeFixedAngle(kAngle360 - VectorToFixedAngle(p3 - p0)));
    const LongPoint q1 = RotatePointAboutBySinCos(p1 - p0, t, kZeroLongPoint);
    const LongPoint q2 = RotatePointAboutBySinCos(p2 - p0, t, kZeroLongPoint);
    const LongPoint q3 = RotatePointAboutBySinCos(p3 - p0, t, kZeroLongPoint);
    const std::int64_t x1 = q1.x, y1 = q1.y, x2 = q2.x, y2 = q2.y, x3 = q3.x;

    const bool sameSide = (y1 >= 0 && y2 >= 0) || (y1 < 0 && y2 < 0);
    const bool direct = sameSide ? x1 <= x2 : (0 <= x1 && x1 <= x3 && 0 <= x2 && x2 <= x3);
    if (direct || depth >= kMaxHalvings) {
        // The curve is a1 t + a2 t^2 + a3 t^3; integrate y dx over 0 .. 1.
        const long double X1 = (long double)(3 * x1) * unit;
        const long double X2 = 2.0L * (long double)(3 * x2 - 6 * x1) * unit;
        const long double X3 = 3.0L * (long double)(3 * x1 - 3 * x2 + x3) * unit;
        const long double Y1 = (long double)(3 * y1) * unit;
        const long double Y2 = (long double)(3 * y2 - 6 * y1) * unit;
        const long double Y3 = (long double)(3 * y1 - 3 * y2) * unit;
        return X1 * Y1 / 2 + (X2 * Y1 + X1 * Y2) / 3 + (X3 * Y1 + X2 * Y2 + X1 * Y3) / 4 + (X3 * Y2 + X2 * Y3) / 5 +
               X3 * Y3 / 6;
    }
    const BezierHalves h = SplitBezierAtHalf(kZeroLongPoint, q1, q2, q3);
    const LongPoint m = h.first[3];
    return SegmentArea(unit, h.first[0], h.first[1], h.first[2], h.first[3], depth + 1) +
           SegmentArea(unit, h.second[0], h.second[1], h.second[2], h.second[3], depth + 1) +
           (long double)x3 * unit * (long double)m.y * unit / 2;
}

} // namespace

long double BezierSegmentArea(const ScalePair& scale, const LongPoint& p0, const LongPoint& p1, const LongPoint& p2,
                              const LongPoint& p3)
{
    const long double unit = (long double)scale.denominator / (long double)scale.numerator / 65536.0L;
    return SegmentArea(unit, p0, p1, p2, p3, 0);
}
