// Rounding a length to a whole number of steps whose size is a ratio of
// points: large values land on the nearest step as small ones do.

#include "model/StepSnap.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>

namespace {

// The nearest whole number of steps of n / d points (halves away from 0),
// in 16.16 units truncated as the rounding writes them.
std::int64_t NearestStep(std::int64_t value, std::int64_t n, std::int64_t d)
{
    const long double steps = std::floor(std::fabs((long double)value) * d / (65536.0L * n) + 0.5L);
    const std::int64_t v = std::int64_t(steps) * 65536 * n / d;
    return value < 0 ? -v : v;
}

TEST(StepSnap, LargeValuesRoundToTheNearestStepAsSmallOnesDo)
{
    // 14.4 points a step: 9727.2006 points is 675.5 steps and a little.
    Fixed value = 637481821;
    SnapValueToStep(value, ScalePair{72, 5});
    EXPECT_EQ(value, 637953638);   // 676 steps, not 675
    value = -637481821;
    SnapValueToStep(value, ScalePair{72, 5});
    EXPECT_EQ(value, -637953638);

    // Values over the whole range, for steps of several ratios, away from
    // the halves (where the exact answer's rounding could go either way).
    std::mt19937 random(7);
    std::uniform_int_distribution<std::int64_t> values(-0x7F000000LL, 0x7F000000LL);
    const ScalePair steps[] = {{72, 5}, {432, 25}, {18, 1}, {9, 2}, {1, 1}, {864, 100}};
    for (const ScalePair& step : steps) {
        SCOPED_TRACE(std::to_string(step.numerator) + "/" + std::to_string(step.denominator));
        int checked = 0;
        for (int i = 0; i < 20000; ++i) {
            const std::int64_t v = values(random);
            const long double at = std::fabs((long double)v) * step.denominator / (65536.0L * step.numerator);
            if (std::fabs(at - std::floor(at) - 0.5L) < 1e-5L)
                continue;
            Fixed snapped = Fixed(v);
            SnapValueToStep(snapped, step);
            ASSERT_EQ(snapped, NearestStep(v, step.numerator, step.denominator)) << v;
            ++checked;
        }
        EXPECT_GT(checked, 19000);
    }
}

}  // namespace
