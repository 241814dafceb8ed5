#pragma once
// Integer arithmetic the dimension geometry shares: sums of coordinates wrap
// at 32 bits as every model coordinate does (WrapAdd, WrapSub), halves are
// arithmetic shifts, and magnitudes saturate instead of overflowing.

#include "kernel/FixedMath.h"

#include <cstdint>

namespace dimmath {

// |a - b| without overflow, saturated at the largest Fixed.
inline Fixed Distance(Fixed a, Fixed b)
{
    const std::int64_t d = std::int64_t(a) - std::int64_t(b);
    const std::int64_t m = d < 0 ? -d : d;
    return m > INT32_MAX ? INT32_MAX : Fixed(m);
}

// a + (b - a) / 2, the halving an arithmetic shift.
inline LongPoint Midpoint(const LongPoint& a, const LongPoint& b)
{
    const LongPoint d = b - a;
    return a + LongPoint{d.x >> 1, d.y >> 1};
}

// The point at a distance from the centre in a direction: (distance, 0) from
// the centre turned about it.
inline LongPoint PointAt(const LongPoint& centre, Fixed distance, Fixed angle)
{
    return RotatePointAbout(LongPoint{WrapAdd(centre.x, distance), centre.y}, angle, centre);
}

// Directions above a quarter turn and up to three quarters turned by half a
// turn, so that text along them never reads upside down.
inline Fixed Upright(Fixed angle)
{
    if (angle > kAngle90 && angle <= kAngle270)
        return NormalizeFixedAngle(WrapSub(angle, kAngle180));
    return angle;
}

} // namespace dimmath
