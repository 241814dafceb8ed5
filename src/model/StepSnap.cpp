#include "model/StepSnap.h"

#include "platform/Win32.h"

#include <algorithm>
#include <climits>
#include <cstdint>

void SnapValueToStep(Fixed& value, const ScalePair& step)
{
    const std::int64_t n = step.numerator;
    const std::int64_t d = step.denominator;
    if (n <= 0 || d <= 0)
        return;
    const bool negative = value < 0;
    const std::int64_t half = MulDiv(0x8000, int(n), int(d));
    const std::int64_t w = (negative ? -std::int64_t(value) : std::int64_t(value)) + half;
    // The number of whole steps, in 64 bits with the multiplication
    // first: dividing first would drop a remainder that can carry into the
    // step count, landing large values a whole step off.
    const std::int64_t v = std::min<std::int64_t>((((d * w) / n) & ~std::int64_t(0xFFFF)) * n / d, INT_MAX);
    value = Fixed(negative ? -v : v);
}
