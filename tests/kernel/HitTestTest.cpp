// Point coincidence, the pixel hit tests of segments and ellipses, and the
// incremental point-in-polygon test.

#include "kernel/FixedMath.h"
#include "kernel/KernelPrinters.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

struct NearCase {
    LongPoint a, b;
    bool near;
};

class NearPointTable : public ::testing::TestWithParam<NearCase> {};

TEST_P(NearPointTable, ToleranceOf400InBothCoordinates)
{
    const auto& c = GetParam();
    EXPECT_EQ(IsNearPoint(c.a, c.b), c.near);
    EXPECT_EQ(IsNearPoint(c.b, c.a), c.near);
}

INSTANTIATE_TEST_SUITE_P(Cases, NearPointTable, ::testing::Values(
    NearCase{{0, 0}, {0, 0}, true},
    NearCase{{0, 0}, {400, 400}, true},
    NearCase{{0, 0}, {-400, 400}, true},
    NearCase{{0, 0}, {401, 0}, false},
    NearCase{{0, 0}, {0, -401}, false},
    NearCase{{0x10000, 0x10000}, {0x10000 + 400, 0x10000 - 401}, false},
    NearCase{{INT_MIN, 0}, {INT_MAX, 0}, false}));  // no wrap-around

// ---------------------------------------------------------------------------
// Segment hit test

struct SegmentCase {
    const char* name;
    POINT pt;
    int x1, y1, x2, y2;
    std::int16_t penWidth, penPosition;
    bool hit;
};

class SegmentHitTable : public ::testing::TestWithParam<SegmentCase> {};

TEST_P(SegmentHitTable, Hits)
{
    const auto& c = GetParam();
    EXPECT_EQ(HitTestSegment(c.pt, c.x1, c.y1, c.x2, c.y2, c.penWidth, c.penPosition), c.hit)
        << c.name << " at " << c.pt.x << ", " << c.pt.y;
}

INSTANTIATE_TEST_SUITE_P(Thin, SegmentHitTable, ::testing::Values(
    // Pen width 1: the box around (10,10)-(20,10) grown by 3 is x 7..23, y 7..13,
    // right and bottom edges outside.
    SegmentCase{"inside right", {22, 10}, 10, 10, 20, 10, 1, 0, true},
    SegmentCase{"right edge", {23, 10}, 10, 10, 20, 10, 1, 0, false},
    SegmentCase{"left edge", {7, 10}, 10, 10, 20, 10, 1, 0, true},
    SegmentCase{"left of box", {6, 10}, 10, 10, 20, 10, 1, 0, false},
    SegmentCase{"top edge", {15, 7}, 10, 10, 20, 10, 1, 0, true},
    SegmentCase{"above box", {15, 6}, 10, 10, 20, 10, 1, 0, false},
    SegmentCase{"inside bottom", {15, 12}, 10, 10, 20, 10, 1, 0, true},
    SegmentCase{"bottom edge", {15, 13}, 10, 10, 20, 10, 1, 0, false},
    // A half width of 1 does not shift the segment.
    SegmentCase{"width 3 not shifted", {20, 12}, 10, 10, 40, 10, 3, 0, true},
    SegmentCase{"width 3 bottom edge", {20, 13}, 10, 10, 40, 10, 3, 0, false},
    SegmentCase{"width 3 top", {20, 7}, 10, 10, 40, 10, 3, 0, true}));

INSTANTIATE_TEST_SUITE_P(PenPosition, SegmentHitTable, ::testing::Values(
    // Width 6: half width 3, box grown by 4 around the shifted segment.
    // Inside, running right: shifted down to y 13, box y 9..17.
    SegmentCase{"inside, right: low", {20, 16}, 10, 10, 40, 10, 6, 0, true},
    SegmentCase{"inside, right: below", {20, 17}, 10, 10, 40, 10, 6, 0, false},
    SegmentCase{"inside, right: high", {20, 9}, 10, 10, 40, 10, 6, 0, true},
    SegmentCase{"inside, right: above", {20, 8}, 10, 10, 40, 10, 6, 0, false},
    // Outside, running right: shifted up to y 7, box y 3..11.
    SegmentCase{"outside, right: high", {20, 3}, 10, 10, 40, 10, 6, 2, true},
    SegmentCase{"outside, right: above", {20, 2}, 10, 10, 40, 10, 6, 2, false},
    SegmentCase{"outside, right: on line", {20, 10}, 10, 10, 40, 10, 6, 2, true},
    SegmentCase{"outside, right: below", {20, 11}, 10, 10, 40, 10, 6, 2, false},
    // Centred: not shifted, box y 6..14.
    SegmentCase{"centred: high", {20, 6}, 10, 10, 40, 10, 6, 1, true},
    SegmentCase{"centred: above", {20, 5}, 10, 10, 40, 10, 6, 1, false},
    SegmentCase{"centred: low", {20, 13}, 10, 10, 40, 10, 6, 1, true},
    SegmentCase{"centred: below", {20, 14}, 10, 10, 40, 10, 6, 1, false},
    // Inside, running left: shifted up.
    SegmentCase{"inside, left: high", {20, 3}, 40, 10, 10, 10, 6, 0, true},
    SegmentCase{"inside, left: below", {20, 11}, 40, 10, 10, 10, 6, 0, false},
    // Inside, running down: shifted left to x 7, box x 3..11.
    SegmentCase{"inside, down: left", {3, 20}, 10, 10, 10, 40, 6, 0, true},
    SegmentCase{"inside, down: beyond left", {2, 20}, 10, 10, 10, 40, 6, 0, false},
    SegmentCase{"inside, down: on line", {10, 20}, 10, 10, 10, 40, 6, 0, true},
    SegmentCase{"inside, down: right", {11, 20}, 10, 10, 10, 40, 6, 0, false},
    // Inside, running up: shifted right to x 13, box x 9..17.
    SegmentCase{"inside, up: right", {16, 20}, 10, 40, 10, 10, 6, 0, true},
    SegmentCase{"inside, up: beyond right", {17, 20}, 10, 40, 10, 10, 6, 0, false},
    SegmentCase{"inside, up: left", {9, 20}, 10, 40, 10, 10, 6, 0, true},
    SegmentCase{"inside, up: beyond left", {8, 20}, 10, 40, 10, 10, 6, 0, false},
    // Outside, running down: shifted right.
    SegmentCase{"outside, down: right", {16, 20}, 10, 10, 10, 40, 6, 2, true},
    SegmentCase{"outside, down: left", {8, 20}, 10, 10, 10, 40, 6, 2, false}));

INSTANTIATE_TEST_SUITE_P(Slanted, SegmentHitTable, ::testing::Values(
    // (0,0)-(100,100), width 1: box -3..103 (106 wide), tolerance 4000 / 106 = 37.
    SegmentCase{"diagonal: on", {50, 50}, 0, 0, 100, 100, 1, 0, true},
    SegmentCase{"diagonal: at tolerance", {54, 50}, 0, 0, 100, 100, 1, 0, true},
    SegmentCase{"diagonal: beyond", {55, 50}, 0, 0, 100, 100, 1, 0, false},
    SegmentCase{"diagonal: far", {60, 50}, 0, 0, 100, 100, 1, 0, false},
    SegmentCase{"diagonal reversed", {54, 50}, 100, 100, 0, 0, 1, 0, true},
    SegmentCase{"outside the box", {200, 200}, 0, 0, 100, 100, 1, 0, false},
    SegmentCase{"corner of box off the line", {100, 0}, 0, 0, 100, 100, 1, 0, false},
    SegmentCase{"anti-diagonal: on", {50, 50}, 0, 100, 100, 0, 1, 0, true},
    SegmentCase{"anti-diagonal: at tolerance", {54, 50}, 0, 100, 100, 0, 1, 0, true},
    SegmentCase{"anti-diagonal: beyond", {55, 50}, 100, 0, 0, 100, 1, 0, false},
    // (0,0)-(200,100): box 206 x 106, tolerance max(19, 37) = 37.
    SegmentCase{"flat: on", {100, 50}, 0, 0, 200, 100, 1, 0, true},
    SegmentCase{"flat: at tolerance", {100, 54}, 0, 0, 200, 100, 1, 0, true},
    SegmentCase{"flat: beyond", {100, 55}, 0, 0, 200, 100, 1, 0, false},
    // Width 10 inside, running down-right: shifted by (-5, +5); box 112 square,
    // tolerance 10000 / 112 = 89.
    SegmentCase{"wide inside: on shifted", {45, 55}, 0, 0, 100, 100, 10, 0, true},
    SegmentCase{"wide inside: other side", {55, 45}, 0, 0, 100, 100, 10, 0, false},
    SegmentCase{"wide inside: on segment", {50, 50}, 0, 0, 100, 100, 10, 0, true},
    SegmentCase{"wide inside: beyond", {51, 49}, 0, 0, 100, 100, 10, 0, false},
    SegmentCase{"wide centred", {51, 49}, 0, 0, 100, 100, 10, 1, true}));

// ---------------------------------------------------------------------------
// Ellipse hit test

struct EllipseCase {
    const char* name;
    POINT pt;
    POINT centre;
    std::int16_t rx, ry;
    Fixed rotation;
    std::int16_t penWidth, penPosition;
    bool filled;
    bool hit;
};

class EllipseHitTable : public ::testing::TestWithParam<EllipseCase> {};

TEST_P(EllipseHitTable, Hits)
{
    const auto& c = GetParam();
    EXPECT_EQ(HitTestEllipse(c.pt, c.centre, c.rx, c.ry, c.rotation, c.penWidth, c.penPosition,
                             c.filled),
              c.hit)
        << c.name << " at " << c.pt.x << ", " << c.pt.y;
}

INSTANTIATE_TEST_SUITE_P(Circle, EllipseHitTable, ::testing::Values(
    // Radius 50, width 1 centred: the band is raised to 2 on each side, 48..52.
    EllipseCase{"on", {150, 100}, {100, 100}, 50, 50, 0, 1, 1, false, true},
    EllipseCase{"outer band", {152, 100}, {100, 100}, 50, 50, 0, 1, 1, false, true},
    EllipseCase{"beyond", {153, 100}, {100, 100}, 50, 50, 0, 1, 1, false, false},
    EllipseCase{"inner band", {148, 100}, {100, 100}, 50, 50, 0, 1, 1, false, true},
    EllipseCase{"inside band", {147, 100}, {100, 100}, 50, 50, 0, 1, 1, false, false},
    EllipseCase{"centre, hollow", {100, 100}, {100, 100}, 50, 50, 0, 1, 1, false, false},
    EllipseCase{"centre, filled", {100, 100}, {100, 100}, 50, 50, 0, 1, 1, true, true},
    EllipseCase{"filled, inside", {151, 100}, {100, 100}, 50, 50, 0, 1, 1, true, true},
    EllipseCase{"filled, band edge", {152, 100}, {100, 100}, 50, 50, 0, 1, 1, true, true},
    EllipseCase{"filled, beyond", {153, 100}, {100, 100}, 50, 50, 0, 1, 1, true, false},
    // Width 7 centred: the odd width rounds up to 4 on each side, band 46..54.
    EllipseCase{"odd width: outer", {154, 100}, {100, 100}, 50, 50, 0, 7, 1, false, true},
    EllipseCase{"odd width: beyond", {155, 100}, {100, 100}, 50, 50, 0, 7, 1, false, false},
    EllipseCase{"odd width: inner", {146, 100}, {100, 100}, 50, 50, 0, 7, 1, false, true},
    EllipseCase{"odd width: too far in", {145, 100}, {100, 100}, 50, 50, 0, 7, 1, false, false},
    // Radius 3 with a 10-pixel inside pen: the band covers the whole disc.
    EllipseCase{"small, centre", {50, 50}, {50, 50}, 3, 3, 0, 10, 0, false, true},
    EllipseCase{"small, rim", {62, 50}, {50, 50}, 3, 3, 0, 10, 0, false, true},
    EllipseCase{"small, beyond", {63, 50}, {50, 50}, 3, 3, 0, 10, 0, false, false}));

INSTANTIATE_TEST_SUITE_P(Ellipse, EllipseHitTable, ::testing::Values(
    // 100 x 50, width 10: mapped widths 5 and 10 give an effective width of 8.
    // Inside: band 42..52 on the squeezed circle.
    EllipseCase{"inside: top, inner", {0, 42}, {0, 0}, 100, 50, 0, 10, 0, false, true},
    EllipseCase{"inside: top, too far in", {0, 41}, {0, 0}, 100, 50, 0, 10, 0, false, false},
    EllipseCase{"inside: top, outer", {0, 52}, {0, 0}, 100, 50, 0, 10, 0, false, true},
    EllipseCase{"inside: top, beyond", {0, 53}, {0, 0}, 100, 50, 0, 10, 0, false, false},
    // At the narrow ends the band is as wide as across the long sides: the
    // distance is measured across the outline, not on the squeezed circle
    // (where 16 pixels in at the end would map to 8).
    EllipseCase{"inside: side, inner", {92, 0}, {0, 0}, 100, 50, 0, 10, 0, false, true},
    EllipseCase{"inside: side, too far in", {91, 0}, {0, 0}, 100, 50, 0, 10, 0, false, false},
    EllipseCase{"inside: side, 16 in", {84, 0}, {0, 0}, 100, 50, 0, 10, 0, false, false},
    EllipseCase{"inside: side, outer", {102, 0}, {0, 0}, 100, 50, 0, 10, 0, false, true},
    EllipseCase{"inside: side, beyond", {103, 0}, {0, 0}, 100, 50, 0, 10, 0, false, false},
    // A long thin ellipse, 200 x 10, with a thin pen: a click 6 pixels past
    // the narrow end is no hit, as it is none 6 pixels past the long side.
    EllipseCase{"long: past the end", {206, 0}, {0, 0}, 200, 10, 0, 1, 1, false, false},
    EllipseCase{"long: past the side", {0, 16}, {0, 0}, 200, 10, 0, 1, 1, false, false},
    EllipseCase{"long: at the end", {202, 0}, {0, 0}, 200, 10, 0, 1, 1, false, true},
    EllipseCase{"long: 3 past the end", {203, 0}, {0, 0}, 200, 10, 0, 1, 1, false, false},
    // Outside: band 48..58.
    EllipseCase{"outside: outer", {0, 58}, {0, 0}, 100, 50, 0, 10, 2, false, true},
    EllipseCase{"outside: beyond", {0, 59}, {0, 0}, 100, 50, 0, 10, 2, false, false},
    EllipseCase{"outside: inner", {0, 48}, {0, 0}, 100, 50, 0, 10, 2, false, true},
    EllipseCase{"outside: too far in", {0, 47}, {0, 0}, 100, 50, 0, 10, 2, false, false},
    // Centred: 4 each side, band 46..54.
    EllipseCase{"centred: inner", {0, -46}, {0, 0}, 100, 50, 0, 10, 1, false, true},
    EllipseCase{"centred: too far in", {0, -45}, {0, 0}, 100, 50, 0, 10, 1, false, false},
    EllipseCase{"centred: outer", {0, -54}, {0, 0}, 100, 50, 0, 10, 1, false, true},
    EllipseCase{"centred: beyond", {0, -55}, {0, 0}, 100, 50, 0, 10, 1, false, false},
    // A quarter turn stands the long axis upright.
    EllipseCase{"unrotated: side", {300, 200}, {200, 200}, 100, 50, 0, 1, 1, false, true},
    EllipseCase{"unrotated: top", {200, 100}, {200, 200}, 100, 50, 0, 1, 1, false, false},
    EllipseCase{"rotated: top", {200, 100}, {200, 200}, 100, 50, 0x5A0000, 1, 1, false, true},
    EllipseCase{"rotated: side", {300, 200}, {200, 200}, 100, 50, 0x5A0000, 1, 1, false, false},
    EllipseCase{"rotated: short side", {250, 200}, {200, 200}, 100, 50, 0x5A0000, 1, 1, false, true}));

INSTANTIATE_TEST_SUITE_P(Degenerate, EllipseHitTable, ::testing::Values(
    // rx 0: the vertical segment's box grown by 1, x 99..100, y 69..130.
    EllipseCase{"vertical: end", {100, 130}, {100, 100}, 0, 30, 0, 1, 1, false, true},
    EllipseCase{"vertical: past end", {100, 131}, {100, 100}, 0, 30, 0, 1, 1, false, false},
    EllipseCase{"vertical: top", {100, 69}, {100, 100}, 0, 30, 0, 1, 1, false, true},
    EllipseCase{"vertical: above", {100, 68}, {100, 100}, 0, 30, 0, 1, 1, false, false},
    EllipseCase{"vertical: left", {99, 100}, {100, 100}, 0, 30, 0, 1, 1, false, true},
    EllipseCase{"vertical: far left", {98, 100}, {100, 100}, 0, 30, 0, 1, 1, false, false},
    EllipseCase{"vertical: right edge", {101, 100}, {100, 100}, 0, 30, 0, 1, 1, false, false},
    EllipseCase{"horizontal: end", {130, 100}, {100, 100}, 30, 0, 0, 1, 1, false, true},
    EllipseCase{"horizontal: past end", {131, 100}, {100, 100}, 30, 0, 0, 1, 1, false, false},
    EllipseCase{"horizontal: above", {100, 99}, {100, 100}, 30, 0, 0, 1, 1, false, true},
    EllipseCase{"horizontal: below", {100, 101}, {100, 100}, 30, 0, 0, 1, 1, false, false},
    EllipseCase{"negative radius", {50, 50}, {50, 50}, -5, 10, 0, 1, 1, false, false}));

// ---------------------------------------------------------------------------
// Incremental point-in-polygon test over four corners

bool InQuad(POINT p, const POINT (&c)[4])
{
    EXPECT_FALSE(PointInPolygonStep(kPolygonStepStart, p, c[0], c[1]));
    EXPECT_FALSE(PointInPolygonStep(kPolygonStepEdge, p, c[1], c[2]));
    return PointInPolygonStep(kPolygonStepLast, p, c[2], c[3]);
}

struct PolygonCase {
    const char* name;
    POINT pt;
    bool inside;
};

constexpr POINT kSquare[4] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
constexpr POINT kSquareCounterclockwise[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
constexpr POINT kDiamond[4] = {{10, 0}, {20, 10}, {10, 20}, {0, 10}};
constexpr POINT kTriangle[4] = {{0, 0}, {10, 0}, {10, 0}, {0, 10}};  // one edge of equal ends

class SquareTable : public ::testing::TestWithParam<PolygonCase> {};
TEST_P(SquareTable, Inside)
{
    EXPECT_EQ(InQuad(GetParam().pt, kSquare), GetParam().inside) << GetParam().name;
}

// Top and left edges belong to the square, bottom and right ones do not.
INSTANTIATE_TEST_SUITE_P(Cases, SquareTable, ::testing::Values(
    PolygonCase{"centre", {5, 5}, true},
    PolygonCase{"right of it", {15, 5}, false},
    PolygonCase{"left of it", {-5, 5}, false},
    PolygonCase{"above it", {5, -1}, false},
    PolygonCase{"top edge", {5, 0}, true},
    PolygonCase{"bottom edge", {5, 10}, false},
    PolygonCase{"left edge", {0, 5}, true},
    PolygonCase{"right edge", {10, 5}, false},
    PolygonCase{"top-left corner", {0, 0}, true},
    PolygonCase{"top-right corner", {10, 0}, false},
    PolygonCase{"bottom-right corner", {10, 10}, false},
    PolygonCase{"bottom-left corner", {0, 10}, false}));

class DiamondTable : public ::testing::TestWithParam<PolygonCase> {};
TEST_P(DiamondTable, Inside)
{
    EXPECT_EQ(InQuad(GetParam().pt, kDiamond), GetParam().inside) << GetParam().name;
}

// The rotated box passes straight through its left and right vertices.
INSTANTIATE_TEST_SUITE_P(Cases, DiamondTable, ::testing::Values(
    PolygonCase{"centre, level with two vertices", {10, 10}, true},
    PolygonCase{"right of the right vertex", {25, 10}, false},
    PolygonCase{"left of the left vertex", {-5, 10}, false},
    PolygonCase{"upper half", {10, 5}, true},
    PolygonCase{"outside a slanted edge", {3, 3}, false},
    PolygonCase{"top vertex", {10, 0}, false},
    PolygonCase{"left vertex", {0, 10}, true}));

TEST(PointInPolygon, WindingDirectionAndDegenerateEdges)
{
    EXPECT_TRUE(InQuad({5, 5}, kSquareCounterclockwise));
    EXPECT_FALSE(InQuad({15, 5}, kSquareCounterclockwise));
    EXPECT_TRUE(InQuad({2, 2}, kTriangle));
    EXPECT_FALSE(InQuad({6, 6}, kTriangle));
}

TEST(PointInPolygon, SlantedCrossingTruncatesTowardZero)
{
    // The left edge crosses y = 0 at x = -5.5, taken as -5: the point at -6
    // lies left of it, outside; -5 lies on the crossing, inside.
    constexpr POINT quad[4] = {{-5, -4}, {5, -4}, {5, 4}, {-6, 4}};
    EXPECT_FALSE(InQuad({-6, 0}, quad));
    EXPECT_TRUE(InQuad({-5, 0}, quad));
    EXPECT_TRUE(InQuad({4, 0}, quad));
}

TEST(PointInPolygon, EachStartResetsTheRunningState)
{
    // An outside answer followed by an inside one and back again.
    EXPECT_FALSE(InQuad({15, 5}, kSquare));
    EXPECT_TRUE(InQuad({5, 5}, kSquare));
    EXPECT_FALSE(InQuad({-5, 5}, kSquare));
    EXPECT_TRUE(InQuad({5, 5}, kSquare));
}

}  // namespace
