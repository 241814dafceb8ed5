/*
 * GoogleTest calls these overloads when an EXPECT on such a value fails; rectangle and point
 * coordinates print as raw Fixed numbers, not in whole units.
 */
#pragma once
// Readable test failure messages for the kernel's value types.

#include "kernel/LongRect.h"

#include <ostream>

inline void PrintTo(const LongPoint& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}

inline void PrintTo(const LongRect& r, std::ostream* os)
{
    *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

inline void PrintTo(const DegreesMinutesSeconds& d, std::ostream* os)
{
    *os << d.degrees << "d " << d.minutes << "' " << d.seconds << "\"";
}
