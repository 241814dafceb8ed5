#pragma once
// What the dimension tests share: coordinates in drawing units, a standard
// whose lengths read as whole drawing units through the plain mapper, and a
// mapper that reads the standard's lengths as inches, as a view of an inch
// drawing does.

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "kernel/FixedMath.h"
#include "kernel/KernelPrinters.h"
#include "render/Mapper.h"

#include <gtest/gtest.h>

#include <cstdint>

constexpr Fixed F(double units)
{
    return Fixed(units * 65536.0);
}

constexpr LongPoint P(double x, double y)
{
    return {F(x), F(y)};
}

constexpr Fixed Degrees(double degrees)
{
    return Fixed(degrees * 65536.0);
}

// Through the plain mapper: witness gap 2, witness extension 3, leader 5,
// outside lines 4, centre marks 6 long with a gap of 1 and arms 2 past the
// outline.
inline DimStandard UnitStandard()
{
    DimStandard s;
    s.m_metric = 0;
    s.m_witnessExtension = 3;
    s.m_witnessLineGap = 2;
    s.m_dimensionTextGap = 1;
    s.m_leaderLength = 5;
    s.m_outsideLineLength = 4;
    s.m_circleCenterLength = 6;
    s.m_circleCenterGap = 1;
    s.m_circleCenterExtension = 2;
    return s;
}

inline DimFormat LinearFormat()
{
    DimFormat f;
    f.Init(DimFormat::kLinear, 0);
    return f;
}

// Values in inches as drawing lengths of 72 units to the inch; pixels one
// to one.
class InchMapper : public CMapper {
public:
    void ValueToFixed(Fixed& out, double value) const override { out = RoundPlusHalf(value * 72.0 * 65536.0); }
};

// Points equal to within a few units of 1/65536, for geometry built from
// truncated rotations.
inline ::testing::AssertionResult Near(const LongPoint& actual, const LongPoint& expected, Fixed tolerance = 8)
{
    const std::int64_t dx = std::int64_t(actual.x) - expected.x;
    const std::int64_t dy = std::int64_t(actual.y) - expected.y;
    if (dx >= -tolerance && dx <= tolerance && dy >= -tolerance && dy <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ") is not near (" << expected.x
                                         << ", " << expected.y << ")";
}

inline ::testing::AssertionResult NearAngle(Fixed actual, double degrees)
{
    const double got = actual / 65536.0;
    if (got > degrees - 0.001 && got < degrees + 0.001)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << got << " degrees is not " << degrees;
}
