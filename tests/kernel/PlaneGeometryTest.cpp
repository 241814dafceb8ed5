// Lines and segments, the 45-degree constraint, line clipping and the curve
// helpers of the fixed-point geometry.

#include "kernel/FixedMath.h"
#include "kernel/KernelPrinters.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Converts whole units to the raw form, in which one unit is 65536, so U(2) is 131072. The tables
// mix it with bare integers on purpose: a plain 3 is three raw steps, far less than one unit, and
// that is the scale at which truncation and rounding become visible.
constexpr Fixed U(int units) { return IntToFixed(units); }

// ---------------------------------------------------------------------------
// Line intersection

struct IntersectCase {
    // Streamed into failure messages, because the generated test names identify a row by its
    // number alone.
    const char* name;
    // p1 and p2 fix the first line, p3 and p4 the second. Both are treated as infinite: in the
    // "truncates -1/3" row the lines meet at x = -1, outside the span 0 to 3 of the first pair.
    LongPoint p1, p2, p3, p4;
    bool ok;
    // When ok is false this is p2, not an untouched value. Parallel, coincident and out-of-range
    // lines all fall back to the second point, so a caller that ignores the return value still
    // gets a usable position. In the "beyond the int range" row the crossing would lie at x =
    // 4294966000, which does not fit, and the result is {1, 0}.
    LongPoint expected;
};

class IntersectLinesTable : public ::testing::TestWithParam<IntersectCase> {};

TEST_P(IntersectLinesTable, TruncatedCrossingOrSecondPoint)
{
    const auto& c = GetParam();
    // A value that no row expects, so a call that forgets to write its result fails in the
    // fallback rows as well.
    LongPoint result{-99, -99};
    EXPECT_EQ(IntersectLines(c.p1, c.p2, c.p3, c.p4, result), c.ok) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, IntersectLinesTable, ::testing::Values(
    IntersectCase{"crossing", {0, 0}, {10, 10}, {0, 10}, {10, 0}, true, {5, 5}},
    IntersectCase{"parallel", {0, 0}, {10, 10}, {0, 5}, {10, 15}, false, {10, 10}},
    IntersectCase{"same line", {0, 0}, {10, 10}, {20, 20}, {30, 30}, false, {10, 10}},
    IntersectCase{"both vertical", {3, 0}, {3, 9}, {5, 0}, {5, 1}, false, {3, 9}},
    IntersectCase{"first vertical", {3, 0}, {3, 10}, {0, 0}, {10, 20}, true, {3, 6}},
    IntersectCase{"second vertical", {0, 0}, {10, 20}, {3, 0}, {3, 10}, true, {3, 6}},
    IntersectCase{"truncates 1/3", {0, 0}, {3, 1}, {1, 0}, {1, 5}, true, {1, 0}},
    IntersectCase{"truncates -1/3 toward zero", {0, 0}, {3, 1}, {-1, 0}, {-1, 5}, true, {-1, 0}},
    IntersectCase{"beyond the int range", {0, 0}, {1, 0}, {0, 2}, {2147483000, 1}, false, {1, 0}}));

TEST(IntersectLinesDoubleTest, KeepsTheFraction)
{
    double x = 0, y = 0;
    // The line y = x / 3 is cut at x = 1, giving y = 1/3, which the integer version above reduces
    // to 0. ASSERT ends the test on failure, since x and y would then mean nothing.
    ASSERT_TRUE(IntersectLinesDouble({0, 0}, {3, 1}, {1, 0}, {1, 5}, x, y));
    EXPECT_DOUBLE_EQ(x, 1.0);
    EXPECT_DOUBLE_EQ(y, 1.0 / 3.0);
    // Two vertical lines have no crossing. What x and y hold after this call is left unchecked, so
    // callers should not rely on it.
    EXPECT_FALSE(IntersectLinesDouble({0, 0}, {0, 1}, {2, 0}, {2, 5}, x, y));
}

// ---------------------------------------------------------------------------
// Perpendicular foot

struct FootCase {
    // The point is projected onto the infinite line through a and b. For {0, 11} and direction (3,
    // 1) the dot product is 11 and the squared length 10, so the foot lies at 1.1 times the
    // direction, (3.3, 1.1), stored as {3, 1}.
    LongPoint point, a, b;
    // Each coordinate is truncated on its own, so the stored foot may lie slightly off the line:
    // (5.1, 1.7) becomes {5, 1}.
    LongPoint expected;
};

class PerpendicularFootTable : public ::testing::TestWithParam<FootCase> {};

TEST_P(PerpendicularFootTable, FootOnTheLine)
{
    const auto& c = GetParam();
    LongPoint foot{-99, -99};
    EXPECT_TRUE(PerpendicularFoot(c.point, c.a, c.b, foot));
    EXPECT_EQ(foot, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PerpendicularFootTable, ::testing::Values(
    FootCase{{U(7), U(3)}, {U(1), 0}, {U(1), U(10)}, {U(1), U(3)}},     // vertical line
    FootCase{{U(7), U(3)}, {0, U(-2)}, {U(10), U(-2)}, {U(7), U(-2)}},  // horizontal line
    FootCase{{0, U(10)}, {0, 0}, {U(10), U(10)}, {U(5), U(5)}},
    FootCase{{0, 11}, {0, 0}, {3, 1}, {3, 1}},          // (3.3, 1.1) truncated
    FootCase{{0, -11}, {0, 0}, {3, 1}, {-3, -1}},       // (-3.3, -1.1): toward zero
    // Fractions past one half: truncated, not rounded, and toward zero on
    // the negative side (not down).
    FootCase{{0, 12}, {0, 0}, {3, 1}, {3, 1}},          // (3.6, 1.2)
    FootCase{{0, -12}, {0, 0}, {3, 1}, {-3, -1}},       // (-3.6, -1.2)
    FootCase{{0, 17}, {0, 0}, {3, 1}, {5, 1}},          // (5.1, 1.7)
    FootCase{{0, -17}, {0, 0}, {3, 1}, {-5, -1}}));     // (-5.1, -1.7)

// ---------------------------------------------------------------------------
// Offset segments of parallel bands

struct OffsetCase {
    const char* name;
    LongPoint a, b;
    // Full distance between the two band lines, in raw units.
    Fixed width;
    // Chooses where the band lies relative to a-b. 0 puts it on the right-hand side of the
    // direction of travel, 2 on the left-hand side, and 1 centres it. Another value, such as 7,
    // behaves as 0.
    std::int16_t alignment;
    // For alignments 0 and 2, a1-b1 is the shifted line and a2-b2 is the original segment. For
    // alignment 1 both move, in opposite directions. With width 3 running left, the offset -3 is
    // halved to -2 and negated to +2, so the lines end up 4 apart, not 3.
    LongPoint a1, b1, a2, b2;
};

class OffsetSegmentTable : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(OffsetSegmentTable, BandLines)
{
    const auto& c = GetParam();
    LongPoint a1, b1, a2, b2;
    // Direction matters: swapping a and b puts the band on the other side, as the "down" and "up"
    // rows show with x offsets of -2 and +2 units.
    EXPECT_TRUE(FixedOffsetSegment(c.a, c.b, c.width, c.alignment, a1, b1, a2, b2)) << c.name;
    EXPECT_EQ(a1, c.a1) << c.name;
    EXPECT_EQ(b1, c.b1) << c.name;
    EXPECT_EQ(a2, c.a2) << c.name;
    EXPECT_EQ(b2, c.b2) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, OffsetSegmentTable, ::testing::Values(
    // A segment running right is offset downward (its right-hand side).
    OffsetCase{"right, 0", {0, 0}, {U(10), 0}, U(2), 0,
               {0, U(2)}, {U(10), U(2)}, {0, 0}, {U(10), 0}},
    OffsetCase{"right, 2", {0, 0}, {U(10), 0}, U(2), 2,
               {0, U(-2)}, {U(10), U(-2)}, {0, 0}, {U(10), 0}},
    OffsetCase{"right, 1", {0, 0}, {U(10), 0}, U(2), 1,
               {0, U(1)}, {U(10), U(1)}, {0, U(-1)}, {U(10), U(-1)}},
    OffsetCase{"other alignment acts as 0", {0, 0}, {U(10), 0}, U(2), 7,
               {0, U(2)}, {U(10), U(2)}, {0, 0}, {U(10), 0}},
    // Running left: offset upward; half of -3 is -2 by the arithmetic shift.
    OffsetCase{"left, 1, odd width", {U(10), 0}, {0, 0}, 3, 1,
               {U(10), -2}, {0, -2}, {U(10), 2}, {0, 2}},
    OffsetCase{"left, 2", {U(10), 0}, {0, 0}, 3, 2,
               {U(10), 3}, {0, 3}, {U(10), 0}, {0, 0}},
    // Running down the screen: offset to the left; running up: to the right.
    OffsetCase{"down, 0", {0, 0}, {0, U(10)}, U(2), 0,
               {U(-2), 0}, {U(-2), U(10)}, {0, 0}, {0, U(10)}},
    OffsetCase{"up, 0", {0, U(10)}, {0, 0}, U(2), 0,
               {U(2), U(10)}, {U(2), 0}, {0, U(10)}, {0, 0}},
    // Up and to the right at 45 degrees: offset down-right by 92681.9 per axis, truncated.
    OffsetCase{"slanted, 0", {0, 0}, {U(10), U(-10)}, U(2), 0,
               {92681, 92681}, {U(10) + 92681, U(-10) + 92681}, {0, 0}, {U(10), U(-10)}}));

TEST(OffsetSegment, ClampedCoordinatesReportFalse)
{
    // Running up, so the offset goes right, past the int range.
    LongPoint a1, b1, a2, b2;
    // 2147483600 + 100 is 2147483700, which is 53 more than an int can hold. The coordinate is
    // clamped to 2147483647 and the call returns false, yet the outputs are still written.
    EXPECT_FALSE(FixedOffsetSegment({2147483600, 100}, {2147483600, 0}, 100, 0, a1, b1, a2, b2));
    EXPECT_EQ(a1.x, 2147483647);
    EXPECT_EQ(b1.x, 2147483647);
    // The unshifted line fits, so it comes back exact even though the call reported false.
    EXPECT_EQ(a2, (LongPoint{2147483600, 100}));
    // The same segment 100 further left ends at 2147483600, just inside the range. Coming close to
    // the limit is therefore no reason to return false.
    EXPECT_TRUE(FixedOffsetSegment({2147483500, 100}, {2147483500, 0}, 100, 0, a1, b1, a2, b2));
    EXPECT_EQ(a1.x, 2147483600);
}

// ---------------------------------------------------------------------------
// 45-degree constraint

struct ConstrainCase {
    const char* name;
    // Offset of the dragged point from the anchor. y grows downward, so the rows named "up" have a
    // negative y.
    LongPoint delta;
    // A diagonal is chosen when the smaller component exceeds half of the larger one, and that
    // half is an arithmetic shift. For {-9, 5} the half is 5 rather than 4.5, so 5 does not exceed
    // it and the point stays horizontal with its exact x. For {-9, 6} it does, and both components
    // become 10 in size, because -9 is halved to -5 and doubled.
    LongPoint expected;  // relative to the anchor
};

class ConstrainTable : public ::testing::TestWithParam<ConstrainCase> {};

TEST_P(ConstrainTable, SnapsToNearestOctantDirection)
{
    const auto& c = GetParam();
    // Far from the origin and different in x and y, so code that snapped the absolute position
    // instead of the offset, or mixed up the axes, would fail.
    const LongPoint anchor{U(100), U(-50)};
    EXPECT_EQ(ConstrainTo45Degrees(anchor + c.delta, anchor), anchor + c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, ConstrainTable, ::testing::Values(
    ConstrainCase{"right", {10, 5}, {10, 0}},          // 5 is not more than half of 10
    ConstrainCase{"right, up", {10, -6}, {10, -10}},
    ConstrainCase{"up, right", {6, -10}, {10, -10}},
    ConstrainCase{"up", {4, -10}, {0, -10}},
    ConstrainCase{"up, left", {-6, -10}, {-10, -10}},
    ConstrainCase{"left, up", {-10, -8}, {-10, -10}},
    ConstrainCase{"left", {-10, -4}, {-10, 0}},
    ConstrainCase{"left, down", {-10, 6}, {-10, 10}},
    ConstrainCase{"down, left", {-6, 10}, {-10, 10}},
    ConstrainCase{"down", {-4, 10}, {0, 10}},
    ConstrainCase{"down, right", {7, 10}, {10, 10}},
    ConstrainCase{"right, down", {10, 6}, {10, 10}},
    ConstrainCase{"no move", {0, 0}, {0, 0}},
    // The larger component halved toward minus infinity and doubled:
    ConstrainCase{"odd negative", {-11, 7}, {-12, 12}},
    ConstrainCase{"odd negative, short side", {-9, 6}, {-10, 10}},
    ConstrainCase{"odd negative, at half", {-9, 5}, {-9, 0}},
    ConstrainCase{"tie takes y", {5, -5}, {6, -6}}));

// ---------------------------------------------------------------------------
// Clipping an infinite line to a rectangle

struct ClipCase {
    const char* name;
    // Two points that define an infinite line. They need not lie inside the rectangle or reach its
    // edges.
    POINT p1, p2;
    bool ok;
    // The crossings come in the order left, right, top, bottom, whatever the direction from p1 to
    // p2. In "right side first" the line y = x - 1 meets the right side at {100, 99} before the
    // top at {1, 0}. If ok is false, these are the input points unchanged.
    POINT r1, r2;
};

class ClipLineTable : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipLineTable, CrossingsWithTheRectangle)
{
    const auto& c = GetParam();
    // All four edges count as inside, including x = 100 and y = 100, unlike the usual half-open
    // reading of a RECT.
    const RECT rect{0, 0, 100, 100};
    // ClipLineToRect overwrites its points, so the test works on copies and leaves the table row
    // intact.
    POINT p1 = c.p1, p2 = c.p2;
    // A crossing that practically repeats the previous one is not counted as a second. {0, 1} and
    // {1, 0} count as one point and the call fails, while {0, 3} and {3, 0} are accepted. In
    // "corner, then bottom" the left and top crossings coincide at {0, 0}, so the bottom one
    // supplies the second point.
    EXPECT_EQ(ClipLineToRect(p1, p2, rect), c.ok) << c.name;
    EXPECT_EQ(p1, c.r1) << c.name << ": " << p1.x << ", " << p1.y;
    EXPECT_EQ(p2, c.r2) << c.name << ": " << p2.x << ", " << p2.y;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipLineTable, ::testing::Values(
    ClipCase{"vertical", {50, 3}, {50, 7}, true, {50, 0}, {50, 100}},
    ClipCase{"vertical on the right edge", {100, 3}, {100, 7}, true, {100, 0}, {100, 100}},
    ClipCase{"vertical on the left edge", {0, 3}, {0, 7}, true, {0, 0}, {0, 100}},
    ClipCase{"vertical outside", {101, 3}, {101, 7}, false, {101, 3}, {101, 7}},
    ClipCase{"vertical outside left", {-1, 3}, {-1, 7}, false, {-1, 3}, {-1, 7}},
    ClipCase{"horizontal", {3, 50}, {7, 50}, true, {0, 50}, {100, 50}},
    ClipCase{"horizontal outside", {3, 101}, {7, 101}, false, {3, 101}, {7, 101}},
    ClipCase{"diagonal corners", {10, 10}, {20, 20}, true, {0, 0}, {100, 100}},
    ClipCase{"top and bottom", {50, 0}, {51, 10}, true, {50, 0}, {60, 100}},
    ClipCase{"truncated", {0, 0}, {3, 1}, true, {0, 0}, {100, 33}},
    ClipCase{"right side first", {0, -1}, {1, 0}, true, {100, 99}, {1, 0}},
    ClipCase{"misses", {200, 0}, {300, 10}, false, {200, 0}, {300, 10}},
    // A line through a corner meets the left side and the top there once:
    ClipCase{"touches a corner only", {10, -10}, {20, -20}, false, {10, -10}, {20, -20}},
    ClipCase{"cuts a tiny corner", {0, 1}, {1, 0}, false, {0, 1}, {1, 0}},
    ClipCase{"corner, then bottom", {0, 0}, {1, 10}, true, {0, 0}, {10, 100}},
    ClipCase{"three apart is a crossing", {0, 3}, {3, 0}, true, {0, 3}, {3, 0}}));

// ---------------------------------------------------------------------------
// Circle through three points

struct CircleCase {
    const char* name;
    // The order matters for coverage. A horizontal pair has a vertical bisector, which has no
    // finite slope, so the first three rows put such a pair first, leave it out, and put it
    // second.
    LongPoint p1, p2, p3;
    bool ok;
    // Stays at the sentinel {-7, -7} when no centre can be used. The "radius too far" row is the
    // exception: there the centre {0, 0} is written before the radius is refused.
    LongPoint centre;
    // Rounded by adding one half and truncating, so 92681.9 becomes 92682. It is written on
    // success alone, and the -7 survives in every failing row.
    Fixed radius;
};

class CircleTable : public ::testing::TestWithParam<CircleCase> {};

TEST_P(CircleTable, CentreAndRadius)
{
    const auto& c = GetParam();
    LongPoint centre{-7, -7};
    Fixed radius = -7;
    // In the "nearly collinear" row the third point is one raw step off the line, which sends the
    // centre some 65536 units away. The call refuses it just as it does for exactly collinear
    // points.
    EXPECT_EQ(CircleThrough3Points(centre, radius, c.p1, c.p2, c.p3), c.ok) << c.name;
    EXPECT_EQ(centre, c.centre) << c.name;
    EXPECT_EQ(radius, c.radius) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, CircleTable, ::testing::Values(
    // sqrt(2) units is 92681.9 raw.
    CircleCase{"right angle", {0, 0}, {U(2), 0}, {0, U(2)}, true, {U(1), U(1)}, 92682},
    CircleCase{"no horizontal pair", {0, 0}, {U(2), U(2)}, {U(2), 0}, true, {U(1), U(1)}, 92682},
    CircleCase{"second pair horizontal", {0, 0}, {0, U(2)}, {U(2), U(2)}, true, {U(1), U(1)}, 92682},
    // Centre (0.5, 0.5) raw rounds away from zero; radius 0.707 + 0.5 truncates to 1.
    CircleCase{"half units", {0, 0}, {1, 0}, {0, 1}, true, {1, 1}, 1},
    CircleCase{"negative half units", {0, 0}, {-1, 0}, {0, -1}, true, {-1, -1}, 1},
    CircleCase{"collinear diagonal", {0, 0}, {U(1), U(1)}, {U(2), U(2)}, false, {-7, -7}, -7},
    CircleCase{"collinear horizontal", {0, 0}, {U(1), 0}, {U(2), 0}, false, {-7, -7}, -7},
    CircleCase{"collinear vertical", {0, 0}, {0, U(1)}, {0, U(2)}, false, {-7, -7}, -7},
    CircleCase{"coincident", {U(1), 0}, {U(3), U(4)}, {U(1), 0}, false, {-7, -7}, -7},
    CircleCase{"nearly collinear: centre too far", {0, 0}, {U(1), 0}, {U(2), 1}, false, {-7, -7}, -7},
    // Centre in range but radius 6001 units: the centre is still written.
    CircleCase{"radius too far", {U(6001), 0}, {U(-6001), 0}, {0, U(6001)}, false, {0, 0}, -7}));

TEST(CircleCache, ReusedBisectorGivesTheSameAnswers)
{
    const LongPoint p1{0, 0}, p2{U(2), 0};
    LongPoint centre;
    // Left uninitialised, like centre's expected contents. The ASSERTs below stop the test before
    // a failed call's outputs are read.
    Fixed radius;

    // The tools keep p1 and p2 while p3 follows the mouse.
    ASSERT_TRUE(CircleThrough3Points(centre, radius, p1, p2, {0, U(2)}));
    EXPECT_EQ(centre, (LongPoint{U(1), U(1)}));
    // p1 and p2 repeat here and only p3 changes, so the bisector kept from the previous call may
    // be used again. The new centre must still follow p3, moving from (1, 1) to (1, 2) units.
    ASSERT_TRUE(CircleThrough3Points(centre, radius, p1, p2, {0, U(4)}));
    EXPECT_EQ(centre, (LongPoint{U(1), U(2)}));
    EXPECT_EQ(radius, 146543);  // sqrt(5) units = 146542.95

    // A non-vertical bisector cached, then a vertical one over it, then a
    // non-vertical one again: every answer matches a fresh computation.
    const LongPoint q1{0, 0}, q2{U(2), U(2)};
    // A cache that compared just one of the two points would be caught here: q1 equals p1, and
    // only the second point tells the pairs apart.
    ASSERT_TRUE(CircleThrough3Points(centre, radius, q1, q2, {U(2), 0}));
    EXPECT_EQ(centre, (LongPoint{U(1), U(1)}));
    ASSERT_TRUE(CircleThrough3Points(centre, radius, p1, p2, {0, U(4)}));
    EXPECT_EQ(centre, (LongPoint{U(1), U(2)}));
    EXPECT_EQ(radius, 146543);
    ASSERT_TRUE(CircleThrough3Points(centre, radius, q1, q2, {0, U(2)}));
    EXPECT_EQ(centre, (LongPoint{U(1), U(1)}));
    ASSERT_TRUE(CircleThrough3Points(centre, radius, q1, q2, {U(4), 0}));
    // Through (0,0), (2,2) and (4,0): centre (2,0), radius 2.
    EXPECT_EQ(centre, (LongPoint{U(2), 0}));
    EXPECT_EQ(radius, U(2));

    // A rejected call between two cached ones leaves the answer unchanged.
    EXPECT_FALSE(CircleThrough3Points(centre, radius, q1, q2, {U(4), U(4)}));
    ASSERT_TRUE(CircleThrough3Points(centre, radius, q1, q2, {U(4), 0}));
    EXPECT_EQ(centre, (LongPoint{U(2), 0}));
}

// ---------------------------------------------------------------------------
// Smoothing control points

struct SmoothCase {
    const char* name;
    LongPoint previous, vertex, next;
    // Each distance is 0.39 times the length of its edge, rounded before it is split into x and y.
    // In the "right angle" row 255590 divided by sqrt(2) is 180729.42, while the unrounded
    // 255590.4 would give 180729.70.
    LongPoint towardPrevious, towardNext;
};

class SmoothTable : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(SmoothTable, ControlPointsOnTheTangent)
{
    const auto& c = GetParam();
    // When the points are exchanged, the lengths go with them. In "same direction" the edges are
    // 10 and 20 units long, yet towardPrevious gets the 511181 that belongs to the longer next
    // edge.
    const SmoothControlPoints got = SmoothVertexControlPoints(c.previous, c.vertex, c.next);
    EXPECT_EQ(got.towardPrevious, c.towardPrevious) << c.name;
    EXPECT_EQ(got.towardNext, c.towardNext) << c.name;
}

// 0.39 x 10 units = 255590.4 -> 255590; 0.39 x 20 units = 511180.8 -> 511181.
INSTANTIATE_TEST_SUITE_P(Cases, SmoothTable, ::testing::Values(
    SmoothCase{"straight", {U(-10), 0}, {0, 0}, {U(10), 0}, {-255590, 0}, {255590, 0}},
    SmoothCase{"straight, offset vertex", {U(-5), U(3)}, {U(5), U(3)}, {U(15), U(3)},
               {U(5) - 255590, U(3)}, {U(5) + 255590, U(3)}},
    // Up and right: tangents at 135 and 315 degrees, 180729.42 per axis.
    SmoothCase{"right angle", {0, U(-10)}, {0, 0}, {U(10), 0}, {-180729, -180729}, {180729, 180729}},
    SmoothCase{"reversed right angle", {U(10), 0}, {0, 0}, {0, U(-10)}, {180729, 180729}, {-180729, -180729}},
    // Both neighbours to the right: the two control points are exchanged.
    SmoothCase{"same direction", {U(10), 0}, {0, 0}, {U(20), 0}, {0, -511181}, {0, 255590}},
    // No previous edge: the tangent follows the next edge.
    SmoothCase{"vertex on previous", {0, 0}, {0, 0}, {0, U(-10)}, {0, 0}, {0, -255590}}));

// ---------------------------------------------------------------------------
// Halving a cubic Bezier segment

TEST(SplitBezier, HalvesMeetAtTheCurveMidpoint)
{
    // Repeated midpoints give {0, 4}, {4, 8} and {8, 4}, then {2, 6} and {6, 6}, and finally {4,
    // 6}, the point on the curve. All of these are whole, so no rounding hides a mistake in the
    // order.
    const BezierHalves h = SplitBezierAtHalf({0, 0}, {0, 8}, {8, 8}, {8, 0});
    const std::array<LongPoint, 4> first{{{0, 0}, {0, 4}, {2, 6}, {4, 6}}};
    // Starts with the very point that ends the first half. If the two differed, a curve split
    // repeatedly would show gaps.
    const std::array<LongPoint, 4> second{{{4, 6}, {6, 6}, {8, 4}, {8, 0}}};
    EXPECT_EQ(h.first, first);
    EXPECT_EQ(h.second, second);
}

TEST(SplitBezier, ArithmeticShiftsRoundTowardMinusInfinity)
{
    // x: L1 = -5 >> 1 = -3, R2 = -1 >> 1 = -1, H = -7 >> 2 = -2, L2 = -2 - 2,
    // R1 = -1 - 2, middle = -7 >> 1 = -4 (the exact middle is -2.5).
    // y: L1 = -8 >> 1, R2 = 12 >> 1, H = 2 >> 2 = 0, L2 = -2, R1 = 3, middle 0.
    const BezierHalves h = SplitBezierAtHalf({0, -7}, {-5, -1}, {-2, 3}, {1, 9});
    const std::array<LongPoint, 4> first{{{0, -7}, {-3, -4}, {-4, -2}, {-4, 0}}};
    const std::array<LongPoint, 4> second{{{-4, 0}, {-3, 3}, {-1, 6}, {1, 9}}};
    EXPECT_EQ(h.first, first);
    EXPECT_EQ(h.second, second);
}

TEST(SplitBezier, LargeCoordinatesDoNotOverflow)
{
    // The sum of two such values is 4000000000, more than a 32-bit int holds, so the midpoints
    // need wider intermediates. Being divisible by 4, the value also loses nothing in the shifts.
    const Fixed big = 2000000000;
    const BezierHalves h = SplitBezierAtHalf({big, big}, {big, big}, {big, big}, {big, big});
    for (const LongPoint& p : h.first)
        EXPECT_EQ(p, (LongPoint{big, big}));
    for (const LongPoint& p : h.second)
        EXPECT_EQ(p, (LongPoint{big, big}));
}

// ---------------------------------------------------------------------------
// Arc step

struct ArcStepCase {
    float radius;
    // Raw fixed-point value. 0x5A0000 is 90.0, and each following step is half the one before,
    // down to 0xB400, which is 0.703125.
    Fixed step;
};

class ArcStepTable : public ::testing::TestWithParam<ArcStepCase> {};

TEST_P(ArcStepTable, StepHalvesAsRadiusQuadruples)
{
    // The rows come in pairs that close in on each boundary from both sides, such as 3.0 and 3.5.
    // A radius of exactly 1.0 still belongs to the largest step, and beyond about 3320 the step
    // stops shrinking, so 1e9 gets the same one as 3320.5.
    EXPECT_EQ(ArcStepForRadius(GetParam().radius), GetParam().step) << GetParam().radius;
}

INSTANTIATE_TEST_SUITE_P(Cases, ArcStepTable, ::testing::Values(
    ArcStepCase{0.0f, 0x5A0000},
    ArcStepCase{1.0f, 0x5A0000},
    ArcStepCase{1.01f, 0x2D0000},
    ArcStepCase{3.0f, 0x2D0000},
    ArcStepCase{3.5f, 0x168000},
    ArcStepCase{13.0f, 0x168000},
    ArcStepCase{13.1f, 0xB4000},
    ArcStepCase{52.0f, 0xB4000},
    ArcStepCase{53.0f, 0x5A000},
    ArcStepCase{207.0f, 0x5A000},
    ArcStepCase{208.0f, 0x2D000},
    ArcStepCase{830.0f, 0x2D000},
    ArcStepCase{831.0f, 0x16800},
    ArcStepCase{3320.0f, 0x16800},
    ArcStepCase{3320.5f, 0xB400},
    ArcStepCase{1e9f, 0xB400}));

}  // namespace
