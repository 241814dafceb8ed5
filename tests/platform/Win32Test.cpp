/*
 * Checks the integer scaling and rectangle helpers of the platform layer. MulDiv runs from one
 * table of operands and expected results, while the rectangle functions are called directly with
 * literal coordinates and hand their result back through the reference passed first.
 */
#include "platform/Win32.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// An expected -1 has two meanings: an error (zero divisor or a result outside int) or a true
// quotient, as in -1 * 1 / 2, where -0.5 rounds to -1.
struct MulDivCase {
    int a, b, c, expected;
};

class MulDivTable : public ::testing::TestWithParam<MulDivCase> {};

TEST_P(MulDivTable, RoundsHalfAwayFromZero)
{
    const auto& t = GetParam();
    EXPECT_EQ(MulDiv(t.a, t.b, t.c), t.expected) << t.a << " * " << t.b << " / " << t.c;
}

INSTANTIATE_TEST_SUITE_P(Cases, MulDivTable, ::testing::Values(
    MulDivCase{10, 10, 5, 20},
    MulDivCase{1, 1, 2, 1},            // 0.5 rounds up
    MulDivCase{-1, 1, 2, -1},          // -0.5 rounds away from zero
    MulDivCase{1, -1, 2, -1},
    MulDivCase{-1, -1, 2, 1},
    MulDivCase{1, 1, -2, -1},
    MulDivCase{1, 1, 3, 0},            // 0.333 rounds down
    MulDivCase{2, 1, 3, 1},            // 0.667 rounds up
    MulDivCase{-2, 1, 3, -1},
    MulDivCase{5, 7, 0, -1},           // zero divisor
    MulDivCase{0, 7, 0, -1},
    MulDivCase{INT_MAX, INT_MAX, INT_MAX, INT_MAX},  // 64-bit product
    MulDivCase{INT_MAX, 2, 1, -1},     // overflow
    MulDivCase{INT_MIN, 2, 1, -1},
    MulDivCase{INT_MIN, 1, 1, INT_MIN},
    MulDivCase{INT_MIN, -1, 1, -1},    // +2^31 does not fit
    MulDivCase{0x8000, 3, 7, 14043},   // half a 16.16 unit scaled by a grid ratio
    MulDivCase{100, 72, 96, 75}));

TEST(Rect, PtInRectLeavesOutRightAndBottomEdges)
{
    const RECT r{0, 0, 10, 10};
    EXPECT_TRUE(PtInRect(r, {0, 0}));
    EXPECT_TRUE(PtInRect(r, {9, 9}));
    EXPECT_FALSE(PtInRect(r, {10, 5}));
    EXPECT_FALSE(PtInRect(r, {5, 10}));
    EXPECT_FALSE(PtInRect(r, {-1, 5}));
}

TEST(Rect, IntersectAndUnionFollowGdi)
{
    RECT out;
    EXPECT_TRUE(IntersectRect(out, {0, 0, 10, 10}, {5, 5, 20, 20}));
    EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
    EXPECT_FALSE(IntersectRect(out, {0, 0, 10, 10}, {10, 0, 20, 10}));  // touching edges share no pixel
    // A failed intersection still writes out: the {5, 5, 10, 10} of the call before must be
    // replaced by zeros.
    EXPECT_EQ(out, RECT{});
    EXPECT_TRUE(UnionRect(out, {0, 0, 0, 0}, {1, 2, 3, 4}));  // an empty rectangle is ignored
    EXPECT_EQ(out, (RECT{1, 2, 3, 4}));
    RECT n{10, 10, 0, 0};
    // Swaps left with right and top with bottom where they are reversed.
    NormalizeRect(n);
    EXPECT_EQ(n, (RECT{0, 0, 10, 10}));
}

} // namespace
