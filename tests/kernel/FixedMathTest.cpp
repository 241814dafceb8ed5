// Rounding rules, lengths, angles, degrees-minutes-seconds and rotations of
// the 16.16 fixed-point geometry.

#include "kernel/FixedMath.h"
#include "kernel/KernelPrinters.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace {

// Turns whole drawing units into raw 16.16 values, so U(3) is 0x30000. Rows that use bare integers
// instead mean raw steps of 1/65536 unit.
constexpr Fixed U(int units) { return IntToFixed(units); }

// ---------------------------------------------------------------------------
// Rounding rules

struct RoundCase {
    double value;
    // The columns follow the order in which the test reads them: halves away from zero, add 0.5
    // then truncate, plain truncation. For -1.5 these give -2, then -1.5 + 0.5 = -1, then -1.
    std::int32_t halfAway, plusHalf, truncated;
};

class RoundingTable : public ::testing::TestWithParam<RoundCase> {};

// The three rules agree on many positive inputs, so the negative rows are what tell them apart.
// The same rows also hold the limits: out-of-range doubles clamp to the int range and NaN becomes
// 0.
TEST_P(RoundingTable, EachRuleRoundsAsNamed)
{
    const auto& c = GetParam();
    EXPECT_EQ(RoundHalfAway(c.value), c.halfAway) << c.value;
    EXPECT_EQ(RoundPlusHalf(c.value), c.plusHalf) << c.value;
    EXPECT_EQ(TruncateToInt(c.value), c.truncated) << c.value;
}

INSTANTIATE_TEST_SUITE_P(Cases, RoundingTable, ::testing::Values(
    RoundCase{0.0, 0, 0, 0},
    RoundCase{0.5, 1, 1, 0},
    RoundCase{0.49, 0, 0, 0},
    RoundCase{2.7, 3, 3, 2},
    RoundCase{-0.5, -1, 0, 0},      // plus-half truncation lifts negative halves
    RoundCase{-0.7, -1, 0, 0},
    RoundCase{-1.5, -2, -1, -1},
    RoundCase{-2.7, -3, -2, -2},
    RoundCase{1e12, INT_MAX, INT_MAX, INT_MAX},    // saturates, never undefined
    RoundCase{-1e12, INT_MIN, INT_MIN, INT_MIN},
    RoundCase{NAN, 0, 0, 0}));

// The value is raw 16.16 and the expected result is a plain integer count of units.
struct WholeUnitsCase {
    Fixed value;
    std::int32_t units;
};

class WholeUnitsTable : public ::testing::TestWithParam<WholeUnitsCase> {};

// Only an exact half moves toward zero; one raw step past it already rounds outward. So 0x18000
// would give 1 and 0x18001 would give 2, with the same magnitudes below zero.
TEST_P(WholeUnitsTable, HalvesGoTowardZeroSymmetrically)
{
    EXPECT_EQ(FixedToWholeUnits(GetParam().value), GetParam().units) << GetParam().value;
}

// INT_MAX is just under 32768 units and rounds up to 32768, which does not fit a signed 16-bit
// integer, so callers need the 32-bit result.
INSTANTIATE_TEST_SUITE_P(Cases, WholeUnitsTable, ::testing::Values(
    WholeUnitsCase{0, 0},
    WholeUnitsCase{0x8000, 0},        // 0.5
    WholeUnitsCase{0x8001, 1},        // 0.50002
    WholeUnitsCase{0x10000, 1},
    WholeUnitsCase{0x17FFF, 1},
    WholeUnitsCase{-0x10000, -1},     // -1.0
    WholeUnitsCase{-0x18000, -1},     // -1.5
    WholeUnitsCase{-0x18001, -2},     // -1.50002
    WholeUnitsCase{INT_MIN, -32768},
    WholeUnitsCase{INT_MAX, 32768}));

TEST(FixedConversions, WholeUnitsAndDoubles)
{
    // One unit is 65536 raw steps, so 3 becomes 196608, or 0x30000.
    EXPECT_EQ(IntToFixed(3), 0x30000);
    EXPECT_EQ(IntToFixed(-2), -0x20000);
    EXPECT_EQ(DoubleToFixed(1.5), 0x18000);
    EXPECT_EQ(DoubleToFixed(-1.5), -0x18000);
    // 1/131072 is half a unit: halves go away from zero.
    EXPECT_EQ(DoubleToFixed(1.0 / 131072.0), 1);
    // This separates the rule from plus-half truncation, which would turn -0.5 raw into 0 rather
    // than -1.
    EXPECT_EQ(DoubleToFixed(-1.0 / 131072.0), -1);
    EXPECT_DOUBLE_EQ(FixedToDouble(0x8000), 0.5);
}

TEST(LongPointArithmetic, AddsSubtractsAndWraps)
{
    const LongPoint a{5, -7};
    const LongPoint b{2, 3};
    EXPECT_EQ(a + b, (LongPoint{7, -4}));
    EXPECT_EQ(a - b, (LongPoint{3, -10}));
    EXPECT_EQ(-a, (LongPoint{-5, 7}));
    LongPoint c = a;
    // The compound operators must change c in place: 5 + 2 - 1 = 6 and -7 + 3 - 1 = -5.
    c += b;
    c -= LongPoint{1, 1};
    EXPECT_EQ(c, (LongPoint{6, -5}));
    EXPECT_NE(a, b);
    // 32-bit wrap-around, as the model's integers have always had.
    EXPECT_EQ((LongPoint{INT_MAX, 0} + LongPoint{1, 0}).x, INT_MIN);
}

// ---------------------------------------------------------------------------
// Scalars and lengths

struct GcdCase {
    int a, b, expected;
};

class GcdTable : public ::testing::TestWithParam<GcdCase> {};

// The result is positive whatever the signs, so it can serve as a divisor when reducing a ratio:
// 96 and 72 share 24, leaving 4 to 3.
TEST_P(GcdTable, GreatestCommonDivisor)
{
    const auto& c = GetParam();
    EXPECT_EQ(GreatestCommonDivisor(c.a, c.b), c.expected) << c.a << ", " << c.b;
}

// The arguments are not interchangeable when one is zero: (0, 6) gives 1 while (12, 0) gives 12.
INSTANTIATE_TEST_SUITE_P(Cases, GcdTable, ::testing::Values(
    GcdCase{0, 0, 1},
    GcdCase{0, 6, 1},        // a zero first value gives 1
    GcdCase{12, 0, 12},
    GcdCase{-12, 0, 12},
    GcdCase{-12, 18, 6},
    GcdCase{18, -12, 6},
    GcdCase{-8, -8, 8},
    GcdCase{7, 13, 1},
    GcdCase{48, 180, 12},
    GcdCase{1024, 768, 256},
    GcdCase{1, 1000000, 1},
    GcdCase{96, 72, 24}));

TEST(VectorLengths, RoundingAndPrecision)
{
    // A 3-4-5 triangle has an exact root, so no rounding enters here and the result is exactly
    // five units in raw form.
    EXPECT_EQ(FixedVectorLength({U(3), U(4)}), U(5));
    // sqrt(2) units = 92681.9 raw, plus-half truncation gives 92682.
    EXPECT_EQ(FixedVectorLength({U(1), U(1)}), 92682);
    EXPECT_EQ(FixedVectorLength({0, 0}), 0);
    // This form returns a double in the same raw scale as its input, with no rounding to an
    // integer.
    EXPECT_DOUBLE_EQ(VectorLength({3, -4}), 5.0);
    EXPECT_DOUBLE_EQ(VectorLengthSquared({3, -4}), 25.0);
    // Squares in doubles, no int overflow.
    EXPECT_DOUBLE_EQ(VectorLengthSquared({INT_MIN, 0}), 4611686018427387904.0);
    EXPECT_DOUBLE_EQ(DoubleVectorLength(-6.0, 8.0), 10.0);
}

// ---------------------------------------------------------------------------
// Angles

struct AngleCase {
    // Only the direction counts, so the components are small raw values and are not scaled by U.
    LongPoint v;
    Fixed angle;
};

class VectorAngleTable : public ::testing::TestWithParam<AngleCase> {};

// Screen y grows downward, so counterclockwise as seen means a negative y for angles between 0 and
// 180. Results stay at or above 0 and below 360 degrees, with 65536 steps to the degree.
TEST_P(VectorAngleTable, CounterclockwiseOnTheScreen)
{
    const auto& c = GetParam();
    EXPECT_EQ(VectorToFixedAngle(c.v), c.angle) << c.v.x << ", " << c.v.y;
    EXPECT_EQ(DirectionToFixedAngle(c.v), c.angle);
    // The vector is rebuilt as the offset between two points, away from the origin. The start
    // point comes first; swapping the two would turn the angle by 180 degrees.
    EXPECT_EQ(FixedAngleBetweenPoints({U(7), U(-3)}, LongPoint{U(7), U(-3)} + c.v), c.angle);
}

// The high half of each constant is the whole degrees: 0x5A is 90, 0xB4 is 180 and 0x10E is 270.
INSTANTIATE_TEST_SUITE_P(Cases, VectorAngleTable, ::testing::Values(
    AngleCase{{1, 0}, 0},                 // right: 0, never 360
    AngleCase{{0, -1}, 0x5A0000},         // up the screen
    AngleCase{{-1, 0}, 0xB40000},
    AngleCase{{0, 1}, 0x10E0000},         // down the screen
    AngleCase{{0, 0}, 0},
    AngleCase{{1, -1}, 0x2D0000},
    AngleCase{{1, 1}, 0x13B0000},         // 315
    AngleCase{{-5, -5}, 0x870000},        // 135
    AngleCase{{2, -1}, 1740967},          // 26.565 degrees, -1740967.19 rounded
    AngleCase{{2, 1}, 0x1680000 - 1740967},
    AngleCase{{-100000000, 1}, 0xB40000})); // 0.04 unit short of 180 rounds to it

struct SignedAngleCase {
    LongPoint v;
    Fixed angle;
};

class SignedAngleTable : public ::testing::TestWithParam<SignedAngleCase> {};

// Unlike the unsigned form, downward vectors give negative angles here and no 360 is added. Adding
// 0.5 and truncating leaves negative results up to one raw step nearer zero, so the exact negative
// quarter turns are missed by one.
TEST_P(SignedAngleTable, PlusHalfTruncation)
{
    EXPECT_EQ(VectorToSignedFixedAngle(GetParam().v), GetParam().angle);
}

// The vector pointing left comes out next to -180, not at +180, so a caller comparing against
// 0xB40000 would not match it.
INSTANTIATE_TEST_SUITE_P(Cases, SignedAngleTable, ::testing::Values(
    SignedAngleCase{{0, -1}, 0x5A0000},
    SignedAngleCase{{0, 1}, -5898239},    // one unit short of -90: -5898239.5 truncates up
    SignedAngleCase{{-1, 0}, -11796479},  // -180 likewise
    SignedAngleCase{{1, 0}, 0},
    SignedAngleCase{{0, 0}, 0},
    SignedAngleCase{{2, -1}, 1740967},
    SignedAngleCase{{2, 1}, -1740966}));  // -1740967.19 + 0.5 truncates to -1740966

struct NormalizeCase {
    Fixed angle, normalized;
};

class NormalizeTable : public ::testing::TestWithParam<NormalizeCase> {};

// Both functions must map any 32-bit angle to 0 through 0x167FFFF, so a full turn becomes 0 and
// negatives gain whole turns: -90 becomes 270.
TEST_P(NormalizeTable, BothFormsAgree)
{
    const auto& c = GetParam();
    EXPECT_EQ(NormalizeFixedAngle(c.angle), c.normalized) << c.angle;
    EXPECT_EQ(WrapFixedAngle(c.angle), c.normalized) << c.angle;
}

// 91 full turns are 2146959360 raw, which leaves 524287 for INT_MAX. INT_MIN leaves -524288, and
// one more turn makes that 23068672.
INSTANTIATE_TEST_SUITE_P(Cases, NormalizeTable, ::testing::Values(
    NormalizeCase{-0x5A0000, 0x10E0000},
    NormalizeCase{0x1680000, 0},
    NormalizeCase{0x2D00000, 0},          // 720
    NormalizeCase{0, 0},
    NormalizeCase{0x167FFFF, 0x167FFFF},
    NormalizeCase{-1, 0x167FFFF},
    NormalizeCase{-0x1680000, 0},
    NormalizeCase{-0x1680001, 0x167FFFF},
    NormalizeCase{0x1680000 + 0x5A0000, 0x5A0000},
    NormalizeCase{INT_MAX, 524287},       // 2147483647 mod 23592960
    NormalizeCase{INT_MIN, 23068672}));   // -2147483648 mod 23592960, non-negative

TEST(EllipseAngles, VectorAngleOnTheSqueezedCircle)
{
    // rx <= ry: y is scaled by rx / ry. (10, -20) on a 10 x 20 ellipse is the
    // 45-degree direction of the circle.
    EXPECT_EQ(EllipseVectorAngle({10, -20}, 10, 20), 0x2D0000);
    // rx > ry: x is scaled by ry / rx.
    EXPECT_EQ(EllipseVectorAngle({20, -10}, 20, 10), 0x2D0000);
    // Truncation of the scaled component: 3 * 1 / 2 = 1.5 -> 1.
    EXPECT_EQ(EllipseVectorAngle({1, -3}, 1, 2), 0x2D0000);
    // With both radii zero there is no ratio to scale by, and the answer is 0 whatever the vector.
    EXPECT_EQ(EllipseVectorAngle({5, 7}, 0, 0), 0);
}

TEST(EllipseAngles, PointAngle)
{
    // A centre off the origin shows that the point is taken relative to it before the radii are
    // applied.
    const LongPoint centre{100, 100};
    // The top of a 40 x 20 ellipse: atan2(20 * 40, 0) = 90 degrees.
    EXPECT_EQ(EllipsePointAngle(40, 20, {100, 80}, centre), 0x5A0000);
    // The bottom is negative before the 360 is added.
    EXPECT_EQ(EllipsePointAngle(40, 20, {100, 120}, centre), 0x10E0000);
    // The offset is (-40, 0), so the angle is atan2(0, -40 * 20), which is 180 degrees.
    EXPECT_EQ(EllipsePointAngle(40, 20, {60, 100}, centre), 0xB40000);
    EXPECT_EQ(EllipsePointAngle(40, 20, {140, 100}, centre), 0);
    // (40, -20) on the 40 x 20 ellipse: atan2(20 * 40, 40 * 20) = 45.
    EXPECT_EQ(EllipsePointAngle(40, 20, {140, 80}, centre), 0x2D0000);
    // The centre itself has no direction and reads as 0.
    EXPECT_EQ(EllipsePointAngle(40, 20, centre, centre), 0);
}

// The x term is minus the sine and the y term is the cosine. Library sine and cosine of a rounded
// pi leave a residue near 1e-16 at these angles, so exact comparison demands true zeros and ones.
TEST(SinCosTermsTest, QuarterTurnsAreExact)
{
    const struct {
        Fixed angle;
        double x, y;
    } cases[] = {
        {0x5A0000, -1.0, 0.0},
        {0xB40000, 0.0, -1.0},
        {0x10E0000, 1.0, 0.0},
        {0x1680000, 0.0, 1.0},
    };
    for (const auto& c : cases) {
        const SinCosTerms t(c.angle);
        EXPECT_EQ(t.x, c.x) << c.angle;
        EXPECT_EQ(t.y, c.y) << c.angle;
    }
}

TEST(SinCosTermsTest, OtherAnglesAreComputedFrom360Minus)
{
    // 0 is not a special case: it is sin and cos of a full turn.
    const SinCosTerms zero(0);
    // The exact cases cover a full turn written as 0x1680000 but not 0, so the two differ although
    // they are the same direction. Code testing x against zero must not treat them alike.
    EXPECT_NE(zero.x, 0.0);
    EXPECT_NEAR(zero.x, -2.4492935982947064e-16, 1e-30);
    EXPECT_EQ(zero.y, 1.0);

    const SinCosTerms t45(0x2D0000);
    EXPECT_NEAR(t45.x, -std::sqrt(0.5), 1e-15);   // -sin 45
    EXPECT_NEAR(t45.y, std::sqrt(0.5), 1e-15);
    // 360 - 30 is 330 degrees, whose sine is -0.5 and whose cosine is the root of 0.75.
    const SinCosTerms t30(0x1E0000);
    EXPECT_NEAR(t30.x, -0.5, 1e-15);
    EXPECT_NEAR(t30.y, std::sqrt(0.75), 1e-15);
    // A quarter turn written another way is computed, not exact.
    const SinCosTerms minus90(-0x5A0000);
    // 360 minus -90 is 450 degrees, with a sine of 1 and a cosine that misses zero by a tiny
    // residue.
    EXPECT_NEAR(minus90.x, 1.0, 1e-15);
    EXPECT_NEAR(minus90.y, 0.0, 1e-15);
    EXPECT_NE(minus90.y, 0.0);
}

TEST(SinCosTermsTest, AnAnglesTermsDoNotDependOnTheAnglesAskedBefore)
{
    // Each angle's terms as a thread asking for it first gets them, then
    // the same angles asked in a row, repeated and interleaved, in another.
    const Fixed angles[] = {0, 0, 0x1E0000, 0x1E0000, 0, -0x5A0000, 0x1E0001, 0x1E0000, 0x5A0000, 0x1E0000, 0};
    std::vector<std::pair<double, double>> first;
    for (const Fixed angle : angles) {
        // A new thread for each angle means that anything held per thread starts afresh. Joining
        // at once keeps the results in order and leaves only one thread at a time touching the
        // vector.
        std::thread([&] {
            const SinCosTerms t(angle);
            first.emplace_back(t.x, t.y);
        }).join();
    }
    std::vector<std::pair<double, double>> inRow;
    std::thread([&] {
        // One thread now sees repeats, returns to earlier angles and 0x1E0001, a single raw step
        // from 30 degrees, so terms kept from a neighbouring angle would show up.
        for (const Fixed angle : angles) {
            const SinCosTerms t(angle);
            inRow.emplace_back(t.x, t.y);
        }
    }).join();
    // The loop below indexes both vectors by one size, so a mismatch has to stop the test here.
    ASSERT_EQ(inRow.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i) {
        // The comparison is exact, because a tolerance would hide a computed residue being
        // replaced by a plain zero.
        EXPECT_EQ(inRow[i].first, first[i].first) << i;
        EXPECT_EQ(inRow[i].second, first[i].second) << i;
    }
    // Angle 0 asked first in a new thread must still give the computed residue, not a zero from
    // fresh storage.
    EXPECT_NE(first[0].first, 0.0);
}

struct TrigCase {
    Fixed angle;
    // These are fractions scaled by 2^30, so 0x40000000 is 1.0 and 0xC0000000, read as signed, is
    // -1.0. The sine column carries the screen sign, so 90 degrees holds -1.0.
    std::int32_t cosFract, sinFract;
};

class TrigFractTable : public ::testing::TestWithParam<TrigCase> {};

// Rounding to the nearest step absorbs the double residue at 0, so the sine there is a true 0
// although SinCosTerms leaves it slightly off.
TEST_P(TrigFractTable, NearestHalvesAwayExactAtQuarterTurns)
{
    const auto& c = GetParam();
    EXPECT_EQ(FixedCosFract(c.angle), c.cosFract) << c.angle;
    EXPECT_EQ(FixedSinFract(c.angle), c.sinFract) << c.angle;
}

INSTANTIATE_TEST_SUITE_P(Cases, TrigFractTable, ::testing::Values(
    TrigCase{0, 0x40000000, 0},
    TrigCase{0x5A0000, 0, std::int32_t(0xC0000000)},
    TrigCase{0xB40000, std::int32_t(0xC0000000), 0},
    TrigCase{0x10E0000, 0, 0x40000000},
    TrigCase{0x1680000, 0x40000000, 0},
    TrigCase{0x3C0000, 0x20000000, -929887697},   // 60: 536870912.0000001 and -929887696.69
    TrigCase{0x1E0000, 929887697, -536870912}));  // 30: -536870911.99999994 rounds away

TEST(FixedTrig, ExactValuesAtQuarterTurns)
{
    EXPECT_EQ(FixedCos(0x5A0000), 0.0);
    EXPECT_EQ(FixedCos(0x10E0000), 0.0);
    EXPECT_EQ(FixedCos(0xB40000), -1.0);
    EXPECT_EQ(FixedCos(0x1680000), 1.0);
    EXPECT_EQ(FixedSin(0x5A0000), -1.0);
    EXPECT_EQ(FixedSin(0x10E0000), 1.0);
    // Comparing with 0.0 also accepts a negative zero, so the sign of the zero is not pinned down
    // here.
    EXPECT_EQ(FixedSin(0xB40000), 0.0);
    EXPECT_EQ(FixedSin(0x1680000), 0.0);
    EXPECT_NEAR(FixedCos(0x3C0000), 0.5, 1e-15);
    EXPECT_NEAR(FixedSin(0x1E0000), -0.5, 1e-15);   // the screen term is -sin
}

// ---------------------------------------------------------------------------
// Degrees, minutes and seconds

struct DmsCase {
    Fixed angle;
    DegreesMinutesSeconds dms;
};

class ToDmsTable : public ::testing::TestWithParam<DmsCase> {};

// One raw step is about 0.055 seconds, so seconds are rounded and may reach 60. That carry has to
// run through minutes and degrees, and at 360 degrees back to 0.
TEST_P(ToDmsTable, SplitsWithCarry)
{
    const auto& c = GetParam();
    const DegreesMinutesSeconds got = FixedAngleToDMS(c.angle);
    EXPECT_EQ(got, c.dms) << c.angle << " -> " << got.degrees << " " << got.minutes << " "
                          << got.seconds;
}

// A negative angle keeps its sign in the degrees alone: -0.5 is -1 degree plus 30 minutes, so the
// minutes always add upward.
INSTANTIATE_TEST_SUITE_P(Cases, ToDmsTable, ::testing::Values(
    DmsCase{0, {0, 0, 0}},
    DmsCase{0xA8000, {10, 30, 0}},             // 10.5
    DmsCase{2982434, {45, 30, 30}},            // 45 deg 30' 30"
    DmsCase{10 * 65536 + 1090, {10, 1, 0}},    // 10 deg 0' 59.9": seconds carry
    DmsCase{10 * 65536 + 65534, {11, 0, 0}},   // 10 deg 59' 59.9": carry into degrees
    DmsCase{359 * 65536 + 65535, {0, 0, 0}},   // 359 deg 59' 59.6" wraps to 0
    DmsCase{-0x8000, {-1, 30, 0}}));           // the integer part is floored

struct FromDmsCase {
    std::int16_t d, m, s;
    Fixed angle;
};

class FromDmsTable : public ::testing::TestWithParam<FromDmsCase> {};

// Each field is reduced on its own with no carry upward: 70 minutes become 10 and the degrees do
// not gain one. Negative degrees are not brought into 0 to 360, so callers needing that range must
// normalize the result.
TEST_P(FromDmsTable, JoinsModuloWithPlusHalf)
{
    const auto& c = GetParam();
    EXPECT_EQ(DMSToFixedAngle(c.d, c.m, c.s), c.angle) << c.d << " " << c.m << " " << c.s;
}

// -370 leaves a remainder of -10 degrees, or -655360 raw; adding 0.5 and truncating gives -655359.
INSTANTIATE_TEST_SUITE_P(Cases, FromDmsTable, ::testing::Values(
    FromDmsCase{370, 0, 0, 0xA0000},
    FromDmsCase{720, 0, 0, 0},
    FromDmsCase{10, 30, 0, 0xA8000},
    FromDmsCase{0, 70, 0, 10923},      // 10 minutes: 10922.67 + 0.5
    FromDmsCase{0, 0, 90, 546},        // 30 seconds: 546.13
    FromDmsCase{45, 30, 30, 2982434},
    FromDmsCase{-30, 0, 0, -1966079},  // -1966080 + 0.5 truncates toward zero
    FromDmsCase{-370, 0, 0, -655359})); // the remainder keeps its sign

// ---------------------------------------------------------------------------
// Rotations

TEST(Rotations, ZeroAngleIsBitForBit)
{
    // The computed sine for angle 0 is not quite zero, so this point must come back unchanged in
    // spite of it, even about a distant centre.
    const LongPoint p{12345, -678};
    EXPECT_EQ(RotatePointAbout(p, 0, {U(1000), U(-1000)}), p);
    EXPECT_EQ(RotateVector(p, 0), p);
}

struct RotationCase {
    LongPoint point;
    Fixed angle;
    LongPoint centre;
    LongPoint expected;
};

class RotationTable : public ::testing::TestWithParam<RotationCase> {};

// Five routes must land on the same raw unit, so callers can switch between an angle and
// ready-made terms, or between points and vectors, without shifting geometry.
TEST_P(RotationTable, CounterclockwiseTruncated)
{
    const auto& c = GetParam();
    EXPECT_EQ(RotatePointAbout(c.point, c.angle, c.centre), c.expected);
    // The terms are worked out once and reused, as a caller rotating many points by one angle
    // would do.
    const SinCosTerms t(c.angle);
    EXPECT_EQ(RotatePointAboutBySinCos(c.point, t, c.centre), c.expected);
    EXPECT_EQ(RotatePointAboutBySinCos(c.point, t, c.centre.x, c.centre.y), c.expected);
    // The vector forms know no centre, so it is subtracted before the turn and added back after
    // it.
    EXPECT_EQ(RotateVector(c.point - c.centre, c.angle) + c.centre, c.expected);
    EXPECT_EQ(RotateVectorBySinCos(c.point - c.centre, t) + c.centre, c.expected);
}

// In the half-turn row the offset from (1, 1) is (2, 3); it becomes (-2, -3), and adding the
// centre gives (-1, -2).
INSTANTIATE_TEST_SUITE_P(Cases, RotationTable, ::testing::Values(
    // A quarter turn takes right to up the screen.
    RotationCase{{U(1), 0}, 0x5A0000, {0, 0}, {0, U(-1)}},
    RotationCase{{U(20), U(10)}, 0x5A0000, {U(10), U(10)}, {U(10), 0}},
    RotationCase{{U(3), U(4)}, 0xB40000, {U(1), U(1)}, {U(-1), U(-2)}},
    RotationCase{{U(1), 0}, 0x10E0000, {0, 0}, {0, U(1)}},
    RotationCase{{0, U(-1)}, 0x1680000, {0, 0}, {0, U(-1)}},
    // 45 degrees: +-463409.50 both truncated toward zero.
    RotationCase{{U(10), 0}, 0x2D0000, {0, 0}, {463409, -463409}}));

}  // namespace
