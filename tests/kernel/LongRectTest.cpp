// LongRect operations, the empty-start and zero rectangles, and the
// intersection with a result.

#include "kernel/KernelPrinters.h"
#include "kernel/LongRect.h"

#include <gtest/gtest.h>

namespace {

// Whole units to Fixed. Adding a bare 1 to the result moves it by the smallest Fixed step, not by
// a unit.
constexpr Fixed U(int units) { return IntToFixed(units); }

// Sides go in as left, top, right, bottom and are not sorted, so a reversed rectangle such as R(5,
// 7, -2, -1) can be built on purpose.
LongRect R(int l, int t, int r, int b)
{
    return {U(l), U(t), U(r), U(b)};
}

struct IntersectRectCase {
    const char* name;
    LongRect a, b, expected;
};

class IntersectRectTable : public ::testing::TestWithParam<IntersectRectCase> {};

// IntersectRect changes the object in place and returns a reference to it, so calls can be
// chained; the address check would catch a returned copy.
TEST_P(IntersectRectTable, OverlapOrZero)
{
    const auto& c = GetParam();
    LongRect r = c.a;
    LongRect& returned = r.IntersectRect(c.b);
    EXPECT_EQ(&returned, &r);
    EXPECT_EQ(r, c.expected) << c.name;
}

// The result takes the larger left and top and the smaller right and bottom. For "overlap" that is
// max(0, 5) = 5, max(0, -5) = 0, min(10, 15) = 10, min(10, 5) = 5. Touching still counts as
// meeting, but one crossed direction, such as left 11 past right 10, gives the zero rectangle.
INSTANTIATE_TEST_SUITE_P(Cases, IntersectRectTable, ::testing::Values(
    IntersectRectCase{"overlap", R(0, 0, 10, 10), R(5, -5, 15, 5), R(5, 0, 10, 5)},
    IntersectRectCase{"touching corners meet in a point", R(0, 0, 10, 10), R(10, 10, 20, 20),
                      R(10, 10, 10, 10)},
    IntersectRectCase{"apart", R(0, 0, 10, 10), R(11, 0, 20, 10), kZeroLongRect},
    IntersectRectCase{"apart vertically", R(0, 0, 10, 10), R(0, 11, 10, 20), kZeroLongRect},
    IntersectRectCase{"contained", R(0, 0, 10, 10), R(2, 3, 4, 5), R(2, 3, 4, 5)}));

// The empty start has its left and top at the high end and its right and bottom at the low end, so
// the first point wins every comparison and becomes all four sides.
TEST(LongRectUnion, EmptyStartIsReplacedByTheFirstPart)
{
    LongRect r = kEmptyStartLongRect;
    EXPECT_TRUE(r.IsInverted());
    r.UnionPoint({U(3), U(-4)});
    EXPECT_EQ(r, (LongRect{U(3), U(-4), U(3), U(-4)}));
    EXPECT_FALSE(r.IsInverted());
    r.UnionPoint({U(-1), U(2)}).UnionPoint({U(5), U(0)});
    EXPECT_EQ(r, R(-1, -4, 5, 2));

    LongRect s = kEmptyStartLongRect;
    LongRect& returned = s.UnionRect(R(1, 2, 3, 4));
    EXPECT_EQ(&returned, &s);
    EXPECT_EQ(s, R(1, 2, 3, 4));
    // Each side moves outwards only: left min(1, -5) = -5, top min(2, 3) = 2, right max(3, 2) = 3,
    // bottom max(4, 10) = 10.
    s.UnionRect(R(-5, 3, 2, 10));
    EXPECT_EQ(s, R(-5, 2, 3, 10));
    // A union with the empty start leaves a rectangle as it is.
    s.UnionRect(kEmptyStartLongRect);
    EXPECT_EQ(s, R(-5, 2, 3, 10));
}

TEST(LongRectSpecialValues, Contents)
{
    EXPECT_EQ(kEmptyStartLongRect.left, 0x7FFFFFFF);
    EXPECT_EQ(kEmptyStartLongRect.top, 0x7FFFFFFF);
    // As a signed 32-bit value this is -0x7FFFFFFF, the exact negative of left and top.
    EXPECT_EQ(kEmptyStartLongRect.right, Fixed(0x80000001));
    EXPECT_EQ(kEmptyStartLongRect.bottom, Fixed(0x80000001));
    EXPECT_EQ(kZeroLongRect, (LongRect{0, 0, 0, 0}));
    EXPECT_EQ(LongRect{}, kZeroLongRect);
}

TEST(LongRectCorners, ClockwiseFromTopLeft)
{
    const LongRect r = R(1, 2, 3, 4);
    EXPECT_EQ(r.GetCorner(0), (LongPoint{U(1), U(2)}));
    EXPECT_EQ(r.GetCorner(1), (LongPoint{U(3), U(2)}));
    EXPECT_EQ(r.GetCorner(2), (LongPoint{U(3), U(4)}));
    EXPECT_EQ(r.GetCorner(3), (LongPoint{U(1), U(4)}));
    // The index does not wrap round: 4 is not corner 0 again, and anything outside 0 to 3 yields
    // the zero point.
    EXPECT_EQ(r.GetCorner(4), kZeroLongPoint);
    EXPECT_EQ(r.GetCorner(-1), kZeroLongPoint);
}

// Each axis is sorted on its own, so any two opposite corners give the same rectangle, and a
// rectangle reversed in one direction is put right without touching the other.
TEST(LongRectShape, FromPointsAndNormalize)
{
    LongRect r;
    r.SetFromPoints({U(5), U(-1)}, {U(-2), U(7)});
    EXPECT_EQ(r, R(-2, -1, 5, 7));
    EXPECT_EQ(MakeLongRect({U(5), U(7)}, {U(-2), U(-1)}), R(-2, -1, 5, 7));

    LongRect n = R(5, 7, -2, -1);
    n.Normalize();
    EXPECT_EQ(n, R(-2, -1, 5, 7));
    LongRect half = R(5, -1, -2, 7);  // only the sides reversed
    half.Normalize();
    EXPECT_EQ(half, R(-2, -1, 5, 7));
}

// Both comparisons are strict and both must hold, so a false result does not mean that the sides
// are in order.
TEST(LongRectShape, InvertedNeedsBothDirections)
{
    EXPECT_TRUE(R(5, 5, 4, 4).IsInverted());
    EXPECT_FALSE(R(5, 0, 4, 10).IsInverted());   // only right < left
    EXPECT_FALSE(R(0, 5, 10, 4).IsInverted());   // only bottom < top
    EXPECT_FALSE(R(3, 3, 3, 3).IsInverted());    // a point
}

TEST(LongRectShape, ContainsIncludesEdges)
{
    const LongRect r = R(0, 0, 10, 10);
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_TRUE(r.Contains({U(10), U(10)}));
    EXPECT_TRUE(r.Contains({U(5), U(10)}));
    // One raw step past the right edge is already outside; there is no tolerance.
    EXPECT_FALSE(r.Contains({U(10) + 1, U(5)}));
    EXPECT_FALSE(r.Contains({U(5), -1}));
}

TEST(LongRectEmpty, LinesHaveNoArea)
{
    EXPECT_TRUE(IsLongRectEmpty(R(0, 0, 10, 0)));
    EXPECT_FALSE(IsLongRectEmpty(R(0, 0, 10, 1)));
    EXPECT_TRUE(IsLongRectEmpty(R(0, 0, 0, 10)));
    EXPECT_TRUE(IsLongRectEmpty(kEmptyStartLongRect));
    EXPECT_TRUE(IsLongRectEmpty(kZeroLongRect));
    // These are raw Fixed steps, not units: the smallest possible width and height already count
    // as area.
    EXPECT_FALSE(IsLongRectEmpty({0, 0, 1, 1}));
}

struct IntersectResultCase {
    const char* name;
    LongRect a, b;
    bool ok;
    LongRect expected;
};

class IntersectLongRectsTable : public ::testing::TestWithParam<IntersectResultCase> {};

TEST_P(IntersectLongRectsTable, Result)
{
    const auto& c = GetParam();
    // No case expects this value, so a call that returns false without writing its result would
    // show up.
    LongRect result{-1, -1, -1, -1};
    EXPECT_EQ(IntersectLongRects(c.a, c.b, result), c.ok) << c.name;
    EXPECT_EQ(result, c.expected) << c.name;
}

// A point or an inverted first rectangle is no partner: the call fails and hands back the other
// one, the second if both are points. Lines and shared edges do succeed: "vertical line" gives
// left max(2, 5) = 5, top max(0, -3) = 0, right min(8, 5) = 5, bottom min(10, 4) = 4. Unlike
// IntersectRect, rectangles that lie apart leave left 20 beyond right 10 in the result.
INSTANTIATE_TEST_SUITE_P(Cases, IntersectLongRectsTable, ::testing::Values(
    IntersectResultCase{"horizontal line", R(0, 5, 10, 5), R(2, 0, 8, 10), true, R(2, 5, 8, 5)},
    IntersectResultCase{"vertical line", R(2, 0, 8, 10), R(5, -3, 5, 4), true, R(5, 0, 5, 4)},
    IntersectResultCase{"point first", R(3, 3, 3, 3), R(0, 0, 10, 10), false, R(0, 0, 10, 10)},
    IntersectResultCase{"point second", R(0, 0, 10, 10), R(3, 3, 3, 3), false, R(0, 0, 10, 10)},
    IntersectResultCase{"both points", R(1, 1, 1, 1), R(3, 3, 3, 3), false, R(3, 3, 3, 3)},
    IntersectResultCase{"inverted first", kEmptyStartLongRect, R(0, 0, 10, 10), false,
                        R(0, 0, 10, 10)},
    IntersectResultCase{"overlap", R(0, 0, 10, 10), R(5, 5, 15, 15), true, R(5, 5, 10, 10)},
    IntersectResultCase{"shared edge", R(0, 0, 10, 10), R(10, 0, 20, 10), true, R(10, 0, 10, 10)},
    // Apart: the inverted overlap is kept.
    IntersectResultCase{"apart", R(0, 0, 10, 10), R(20, 20, 30, 30), false, R(20, 20, 10, 10)}));

}  // namespace
