#include "model/StepSnap.h"

#include "platform/Win32.h"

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
    std::int64_t v = 0;
    if (w >= INT_MAX / d)
        v = (((w / n) * d) & ~std::int64_t(0xFFFF)) / d * n;
    else
        v = (((d * w) / n) & ~std::int64_t(0xFFFF)) * n / d;
    value = Fixed(negative ? -v : v);
}
