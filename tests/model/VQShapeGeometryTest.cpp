// The shape base's geometry: datum rules, extents, the pen's share of the
// painted area, the masked pen, and the transforms.

#include "kernel/KernelPrinters.h"
#include "model/TestShapes.h"
#include "model/VQArea.h"
#include "model/VQShape.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// A square 0..10 with a point in the middle of its bottom side: 4 points.
TestPolyShape Square()
{
    // The points are deliberately uneven: their mean is ((0 + 10 + 10 + 5) / 4, (0 + 0 + 10 + 10)
    // / 4) = (6.25, 5), while the centre of the extents is (5, 5). A test can therefore tell which
    // of the two was used.
    return TestPolyShape({P(0, 0), P(10, 0), P(10, 10), P(5, 10)}, true);
}

// ---- datum

struct DatumCase {
    const char* name;
    // Goes into m_defaultDatum, which takes over when the requested code cannot be used.
    int defaultCode;
    std::int16_t code;
    // What m_datumCode holds afterwards: the resolved code, not the one asked for.
    std::int16_t storedCode;
    LongPoint datum;
};

class DatumCode : public ::testing::TestWithParam<DatumCase> {};

TEST_P(DatumCode, ResolvesToAPointOfTheShape)
{
    const DatumCase& c = GetParam();
    TestPolyShape shape = Square();
    shape.m_defaultDatum = c.defaultCode;
    // No row expects this point, so a datum that SetDatumCode failed to set would show up.
    shape.m_datum = P(-1, -1);   // what a custom default keeps
    shape.SetDatumCode(c.code);
    EXPECT_EQ(shape.m_datumCode, c.storedCode);
    EXPECT_EQ(shape.GetDatum(), c.datum);
}

// Codes from 0 up name a point, -1 is a custom point, -2 the mean of the points and -3 asks for
// the default. Square has four points, so 4 is already out of range. Asking for -1 by code brings
// no point with it and also ends at the default. With default 3, code -3 is stored as 3 and gives
// point 3, (5, 10); with default -2, the invalid 9 is stored as -2 and gives the mean.
const DatumCase kDatumCases[] = {
    {"IndexPastTheLastPointTakesTheDefault", 0, 5, 0, P(0, 0)},
    {"IndexFourIsPastTheLastOfFour", 0, 4, 0, P(0, 0)},
    {"CentreIsTheMeanOfThePoints", 0, -2, -2, P(6.25, 5)},
    {"CustomAsksForTheDefault", 0, -1, 0, P(0, 0)},
    {"DefaultCode", 0, -3, 0, P(0, 0)},
    {"AValidIndex", 0, 2, 2, P(10, 10)},
    {"DamagedCodeTakesTheDefault", 0, -7, 0, P(0, 0)},
    {"DefaultOfAnotherPoint", 3, -3, 3, P(5, 10)},
    {"DefaultCentre", -2, 9, -2, P(6.25, 5)},
    {"CustomDefaultTakesTheDefaultPoint", -1, -3, -1, P(0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Shape, DatumCode, ::testing::ValuesIn(kDatumCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VQShapeDatum, AShapeWithoutPointsKeepsOnlyTheCentre)
{
    CVQShape shape;
    shape.SetDatumCode(0);
    EXPECT_EQ(shape.m_datumCode, 0);
    EXPECT_EQ(shape.GetDatum(), kZeroLongPoint);
    // The mean of no points has to come out as zero instead of dividing by a zero count.
    shape.SetDatumCode(-2);
    EXPECT_EQ(shape.m_datumCode, -2);
    EXPECT_EQ(shape.GetDatum(), kZeroLongPoint);
}

TEST(VQShapeDatum, CentreTruncatesTowardZero)
{
    // Raw fixed units, not P(): the sum 5 over 3 points is 1.67 and becomes 1. The negative case
    // gives -1.67 and becomes -1, where rounding down would give -2.
    TestPolyShape positive({{1, 1}, {2, 2}, {2, 2}});
    EXPECT_EQ(positive.GetCenterPoint(), (LongPoint{1, 1}));
    TestPolyShape negative({{-1, -1}, {-2, -2}, {-2, -2}});
    EXPECT_EQ(negative.GetCenterPoint(), (LongPoint{-1, -1}));
}

TEST(VQShapeDatum, RefreshFollowsTheCodeAndDropsACustomPointOutside)
{
    TestPolyShape indexed = Square();
    indexed.SetDatumCode(2);
    // The order matters: first the point, then the extents, then the datum. An index code makes
    // RefreshDatum read point 2 again, so the datum moves to (20, 20).
    indexed.SetShapePoint(2, P(20, 20));
    indexed.UpdateExtents();
    indexed.RefreshDatum();
    EXPECT_EQ(indexed.GetDatum(), P(20, 20));

    // A custom datum inside the extents stays, scaled with the shape.
    TestPolyShape inside = Square();
    inside.SetDatumPoint(P(4, 4));
    // Points and custom datum are halved together: the extents become 0..5 and the datum (2, 2),
    // which is still inside. The factor 0.0 means that only the ratio applies.
    inside.Scale({1, 2}, 0.0);
    EXPECT_EQ(inside.m_datumCode, -1);
    EXPECT_EQ(inside.GetDatum(), P(2, 2));

    // One outside gives way to the default.
    TestPolyShape outside = Square();
    outside.SetDatumPoint(P(20, 20));
    // Halving takes the datum to (10, 10), outside the new extents 0..5, so the default, point 0,
    // replaces it and the code changes from -1 to 0.
    outside.Scale({1, 2}, 0.0);
    EXPECT_EQ(outside.m_datumCode, 0);
    EXPECT_EQ(outside.GetDatum(), P(0, 0));

    // On the edge counts as inside.
    TestPolyShape edge = Square();
    edge.SetDatumPoint(P(10, 5));
    edge.RefreshDatum();
    EXPECT_EQ(edge.m_datumCode, -1);
}

// ---- extents, shape points

TEST(VQShapeExtents, BoundingRectangleOfThePointsFromTheEmptyStart)
{
    TestPolyShape shape({P(3, -2), P(-1, 7), P(2, 2)});
    EXPECT_EQ(shape.CalcExtents(), (LongRect{F(-1), F(-2), F(3), F(7)}));
    // With no points to widen it, the start value itself comes back, and UpdateExtents stores it
    // unchanged.
    CVQShape none;
    EXPECT_EQ(none.CalcExtents(), kEmptyStartLongRect);
    none.UpdateExtents();
    EXPECT_EQ(none.GetExtents(), kEmptyStartLongRect);
}

TEST(VQShapePoints, FindByToleranceAndByRectangle)
{
    TestPolyShape shape = Square();
    // The tolerance applies to each axis on its own and includes its limit: this offset is the
    // full tolerance in both x and y, which a circular test would reject. One unit more in x
    // misses.
    EXPECT_EQ(shape.FindShapePoint(P(10, 10) + LongPoint{kPointTolerance, -kPointTolerance}), 2);
    EXPECT_EQ(shape.FindShapePoint(P(10, 10) + LongPoint{kPointTolerance + 1, 0}), -1);
    LongPoint found;
    // Points 2 and 3 both lie in this rectangle, and the lower index wins. Point 2 lies on the
    // right side, x = 10, so the edge counts as inside.
    EXPECT_EQ(shape.FindShapePointInRect(found, {F(4), F(9), F(10), F(20)}, 1), 2);
    EXPECT_EQ(found, P(10, 10));
    // Every point of Square lies on its outline, so a rectangle strictly inside it finds none.
    EXPECT_EQ(shape.FindShapePointInRect(found, {F(1), F(1), F(9), F(9)}, 1), -1);
    EXPECT_EQ(shape.GetFirstShapePoint(), P(0, 0));
    EXPECT_EQ(shape.GetLastShapePoint(), P(5, 10));
    // This shape's handles are its points, in the same order.
    EXPECT_EQ(shape.GetNumHandles(), 4);
    EXPECT_EQ(shape.GetHandle(1), P(10, 0));
}

// ---- the pen

struct PenCase {
    const char* name;
    int position;
    BYTE widthCode;
    // Added on each of the four sides, in fixed units.
    Fixed grow;
};

class InflateForPen : public ::testing::TestWithParam<PenCase> {};

TEST_P(InflateForPen, GrowsByThePenByItsPosition)
{
    const PenCase& c = GetParam();
    TestPolyShape shape = Square();
    // The position is held from bit 4 of the flags up: 0 is inside, 1 centred and 2 outside.
    shape.m_pen.m_flags = BYTE(c.position << 4);
    shape.m_pen.m_widthCode = c.widthCode;
    LongRect r{0, 0, F(10), F(10)};
    shape.InflateForPen(r);
    EXPECT_EQ(r, (LongRect{-c.grow, -c.grow, F(10) + c.grow, F(10) + c.grow}));
}

// An outside pen adds its whole width to each side and a centred one half of it: width 4 gives 4
// or 2, and width 3 centred gives 1.5, which is 0x18000. Code 0x25 counts as 5 because only its
// low five bits are the width. Codes from 129 up follow their own rule, with amounts below one
// unit; centring halves these too, as 161 shows with 0xC000 and 0x6000.
const PenCase kPenCases[] = {
    {"InsideAddsNothing", 0, 4, 0},
    {"CentredHalf", 1, 4, F(2)},
    {"OutsideWhole", 2, 4, F(4)},
    {"QuarterPointAddsNothing", 2, 129, 0},
    {"HalfPointCodeGrowsThreeQuarters", 2, 161, 0xC000},
    {"ThreeQuarterCodeGrowsHalf", 2, 193, 0x8000},
    {"HalfPointCodeCentred", 1, 161, 0x6000},
    {"WidthIsTheLowFiveBits", 2, 0x25, F(5)},
    {"OddWidthCentredShiftsDown", 1, 3, 0x18000},
};

INSTANTIATE_TEST_SUITE_P(Shape, InflateForPen, ::testing::ValuesIn(kPenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VQShapePen, ClosedRadialAndParallelShapesRefuseEndMarks)
{
    PenModel marked;
    // One mark for each end: the low four bits are the start and the high four the end.
    marked.m_endMarks = 0x33;
    marked.m_widthCode = 6;

    TestPolyShape closed = Square();
    // A false value that any update of the extents would overwrite, so the test can see whether
    // one took place.
    closed.SetExtents(kZeroLongRect);
    // 0x0C selects nothing but end marks. A closed shape refuses them, which leaves the pen as it
    // was.
    EXPECT_FALSE(closed.SetPenModelMasked(marked, 0x0C));
    EXPECT_EQ(closed.m_pen, PenModel());
    EXPECT_EQ(closed.GetExtents(), kZeroLongRect);   // nothing left to copy: no update

    // 0x20 adds the width, which is copied although the call returns false. False therefore means
    // that end marks were refused, not that nothing changed, and the copied width is enough to
    // bring the extents up to date.
    EXPECT_FALSE(closed.SetPenModelMasked(marked, 0x2C));
    EXPECT_EQ(closed.m_pen.m_widthCode, 6);
    EXPECT_EQ(closed.m_pen.m_endMarks, 0);
    EXPECT_EQ(closed.GetExtents(), (LongRect{0, 0, F(10), F(10)}));

    TestPolyShape radial({P(0, 0), P(1, 1)});
    // The outline is open here, so the radial flag alone must cause the refusal.
    radial.m_radial = true;
    EXPECT_FALSE(radial.SetPenModelMasked(marked, 0x04));
    EXPECT_EQ(radial.m_pen.m_endMarks, 0);

    TestPolyShape open({P(0, 0), P(1, 1)});
    // 0x04 selects the start mark only: of 0x33 just the low 0x03 arrives.
    EXPECT_TRUE(open.SetPenModelMasked(marked, 0x04));
    EXPECT_EQ(open.m_pen.m_endMarks, 0x03);
    open.SetPenModel(marked);
    EXPECT_EQ(open.m_pen, marked);
}

TEST(VQShapePen, CopyPenModelFromTakesEverythingWithoutChecks)
{
    PenModel marked;
    marked.m_endMarks = 0x21;
    TestPolyShape closed = Square();
    closed.SetExtents(kZeroLongRect);
    // Unlike the masked setter, this puts end marks even on a closed shape and leaves the extents
    // alone, so a caller has to update them itself where the pen matters.
    closed.CopyPenModelFrom(marked);
    EXPECT_EQ(closed.m_pen, marked);
    EXPECT_EQ(closed.GetExtents(), kZeroLongRect);
}

TEST(VQShapeFill, TheBaseHasNoFillAndIgnoresOne)
{
    CVQShape shape;
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = 0xFF;
    // Both setters must leave the base unchanged, so the getters below still report no fill.
    shape.SetFillModel(fill);
    shape.SetFillModelMasked(fill, FillModel::kMaskPaint);
    EXPECT_FALSE(shape.IsFilled());
    EXPECT_EQ(shape.GetFillModel().m_kind, kPaintNone);
    int opacity = -1;
    EXPECT_FALSE(shape.GetFillOpacity(opacity));
    EXPECT_EQ(shape.GetParallelAttr().m_fill.m_kind, kPaintNone);
    EXPECT_EQ(shape.GetTextParams(), TextParams());
}

// ---- transforms

TEST(VQShapeMove, MovesPointsDatumAndExtentsAlike)
{
    TestPolyShape shape = Square();
    shape.SetDatumPoint(P(3, 3));
    // Everything shifts by (2, -1): point 2 from (10, 10) to (12, 9), and the custom datum from
    // (3, 3) to (5, 2) with its code kept.
    shape.MoveBy(P(2, -1));
    EXPECT_EQ(shape.m_points[2], P(12, 9));
    EXPECT_EQ(shape.m_datumCode, -1);
    EXPECT_EQ(shape.GetDatum(), P(5, 2));
    EXPECT_EQ(shape.GetExtents(), (LongRect{F(2), F(-1), F(12), F(9)}));

    shape.SetDatumCode(2);
    // Moves the whole shape so that its datum lands on the given point. The datum is point 2, so
    // that point arrives there too, and the code stays an index.
    shape.MoveDatumTo(P(100, 50));
    EXPECT_EQ(shape.m_datumCode, 2);
    EXPECT_EQ(shape.GetDatum(), P(100, 50));
    EXPECT_EQ(shape.m_points[2], P(100, 50));
}

TEST(VQShapeMove, MovingTheDatumTakesAShownLabelAlong)
{
    TestPolyShape shape = Square();
    auto* label = new CVQArea(true, nullptr);
    label->SetShapePoint(0, P(5, 5));
    shape.SetAttachedLabel(label);
    shape.SetDatumCode(0);
    // The datum goes from (0, 0) to (1, 2), and the label moves by the same difference, from (5,
    // 5) to (6, 7).
    shape.MoveDatumTo(P(1, 2));
    EXPECT_EQ(label->GetShapePoint(0), P(6, 7));
    // The shape still has its label, but with m_attached at 0 the move back by (-1, -2) must leave
    // it in place.
    label->m_attached = 0;
    shape.MoveDatumTo(P(0, 0));
    EXPECT_EQ(label->GetShapePoint(0), P(6, 7));
    shape.DeleteAttachedLabel();
}

struct ScaleCase {
    const char* name;
    ScalePair scale;
    // 0.0 means no factor, so that only the ratio applies.
    double factor;
    LongPoint in;
    LongPoint out;
};

class ShapeScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ShapeScale, FactorThenRatioWithHalvesAwayFromZero)
{
    const ScaleCase& c = GetParam();
    TestPolyShape shape({c.in});
    shape.Scale(c.scale, c.factor);
    EXPECT_EQ(shape.m_points[0], c.out);
    // With a single point the extents shrink to that point.
    EXPECT_EQ(shape.GetExtents(), (LongRect{c.out.x, c.out.y, c.out.x, c.out.y}));
}

const ScaleCase kScaleCases[] = {
    {"RatioOnlyHalvesWithMulDivRounding", {1, 2}, 0.0, {3, -3}, {2, -2}},
    {"RatioOnlyOdd", {1, 2}, 0.0, {5, -7}, {3, -4}},
    {"FactorRoundsHalvesAway", {1, 1}, 0.5, {3, -3}, {2, -2}},
    {"FactorThenRatio", {2, 3}, 1.5, {F(2), F(-4)}, {F(2), F(-4)}},
    {"DoubleSize", {2, 1}, 0.0, {F(1.5), F(-2)}, {F(3), F(-4)}},
};

INSTANTIATE_TEST_SUITE_P(Shape, ShapeScale, ::testing::ValuesIn(kScaleCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct MapCase {
    const char* name;
    // May be inverted: left beyond right, or top beyond bottom, asks for a mirror image.
    LongRect destination;
    Fixed rotation;
    LongPoint mapped;   // of the point (2, 1) in the source 0..10 x 0..5
};

class ShapeMapRect : public ::testing::TestWithParam<MapCase> {};

TEST_P(ShapeMapRect, MapsPointsAndMirrorsTheRotation)
{
    const MapCase& c = GetParam();
    TestPolyShape shape({P(2, 1), P(0, 0), P(10, 5)});
    shape.m_rotation = 30 * kFixedOne;
    // The same place as point 2, so the mapped datum can be checked against that point.
    shape.SetDatumPoint(P(10, 5));
    CVQShape* replacement = nullptr;
    shape.MapRect({0, 0, F(10), F(5)}, c.destination, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(shape.m_rotation, c.rotation);
    EXPECT_EQ(shape.m_points[0], c.mapped);
    EXPECT_EQ(shape.m_datumCode, -1);
    EXPECT_EQ(shape.GetDatum(), shape.m_points[2]);
    // The destination may be inverted, but stored extents are in order, so the expected rectangle
    // is put in order first.
    LongRect expected = c.destination;
    expected.Normalize();
    EXPECT_EQ(shape.GetExtents(), expected);
}

// A point maps in proportion from the destination's first side. Stretch: x = 100 + 2 x 20 / 10 =
// 104 and y = 100 + 1 x 20 / 5 = 104. Mirrored left to right: x = 20 - 2 x 20 / 10 = 16. The
// rotation r = 30 becomes 360 - r = 330 left to right, 180 - r = 150 top to bottom and 180 + r =
// 210 for both; a plain stretch keeps it, even when the two axes scale differently.
const MapCase kMapCases[] = {
    {"Stretch", {F(100), F(100), F(120), F(120)}, 30 * kFixedOne, P(104, 104)},
    {"MirroredLeftToRight", {F(20), 0, 0, F(10)}, 330 * kFixedOne, P(16, 2)},
    {"MirroredTopToBottom", {0, F(10), F(20), 0}, 150 * kFixedOne, P(4, 8)},
    {"InvertedBothWays", {F(20), F(10), 0, 0}, 210 * kFixedOne, P(16, 8)},
};

INSTANTIATE_TEST_SUITE_P(Shape, ShapeMapRect, ::testing::ValuesIn(kMapCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct RotateCase {
    const char* name;
    Fixed angle;
    // 0 turns about the centre of the extents, 1 about the datum and 2 about the given pivot,
    // which the other two ignore.
    std::int16_t pivotKind;
    LongPoint pivot;
    Fixed rotation;      // from 10 degrees
    LongPoint point;     // where (10, 0) goes
    LongPoint datum;     // where the custom datum (2, 2) goes
};

class ShapeRotate : public ::testing::TestWithParam<RotateCase> {};

TEST_P(ShapeRotate, TurnsPointsAndDatumAboutThePivot)
{
    const RotateCase& c = GetParam();
    // The extents' centre is (5, 5), but the mean of the points is not, so the first row shows
    // which one is the pivot. There (10, 0) is offset by (5, -5), which a quarter turn makes (-5,
    // -5), giving (0, 0). About the datum (2, 2) the offset (8, -2) becomes (-2, -8), giving (0,
    // -6).
    TestPolyShape shape({P(0, 0), P(10, 0), P(10, 10)});
    shape.m_rotation = 10 * kFixedOne;
    shape.SetDatumPoint(P(2, 2));
    shape.Rotate(c.angle, c.pivotKind, c.pivot);
    // The stored rotation is kept within a full turn: 10 + 450 is stored as 100 and 10 - 90 as
    // 280.
    EXPECT_EQ(shape.m_rotation, c.rotation);
    EXPECT_EQ(shape.m_points[1], c.point);
    EXPECT_EQ(shape.GetDatum(), c.datum);
    EXPECT_EQ(shape.m_datumCode, -1);
    EXPECT_EQ(shape.GetExtents(), shape.CalcExtents());
}

// Counterclockwise on the screen: +90 takes (1, 0) to (0, -1) about the origin.
const RotateCase kRotateCases[] = {
    {"AboutTheExtentsCentre", kAngle90, 0, {}, 100 * kFixedOne, P(0, 0), P(2, 8)},
    {"FourHundredFiftyIsNinety", 450 * kFixedOne, 0, {}, 100 * kFixedOne, P(0, 0), P(2, 8)},
    {"AboutTheDatumWhichStays", kAngle90, 1, {}, 100 * kFixedOne, P(0, -6), P(2, 2)},
    {"AboutAPoint", kAngle180, 2, P(0, 0), 190 * kFixedOne, P(-10, 0), P(-2, -2)},
    {"NegativeAngle", -kAngle90, 2, P(0, 0), 280 * kFixedOne, P(0, 10), P(-2, 2)},
    {"ZeroChangesNothing", 0, 0, {}, 10 * kFixedOne, P(10, 0), P(2, 2)},
};

INSTANTIATE_TEST_SUITE_P(Shape, ShapeRotate, ::testing::ValuesIn(kRotateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VQShapeRotate, ARadialShapeTurnsAboutItsRadialCentre)
{
    TestPolyShape shape({P(10, 0), P(20, 0)});
    shape.m_radial = true;   // the base's radial centre is (0, 0)
    // Neither kind 0 nor the given pivot counts for a radial shape. About (0, 0) the point (10, 0)
    // goes to (0, -10); about the extents' centre (15, 0) it would have gone to (15, 5).
    shape.Rotate(kAngle90, 0, P(50, 50));
    EXPECT_EQ(shape.m_points[0], P(0, -10));
}

TEST(VQShapeMirror, ReflectsPointsAndMakesTheDatumCustom)
{
    TestPolyShape shape({P(1, 2), P(4, 5)});
    shape.m_rotation = 30 * kFixedOne;
    shape.SetDatumCode(1);
    // The line lies at 0 degrees, so the rotation becomes 2 x 0 - 30, stored as 330. The datum was
    // point 1 and keeps that point's new place, but as a custom one.
    shape.MirrorAboutLine(P(0, 0), P(10, 0));
    EXPECT_EQ(shape.m_rotation, 330 * kFixedOne);
    EXPECT_EQ(shape.m_points[0], P(1, -2));
    EXPECT_EQ(shape.m_datumCode, -1);
    EXPECT_EQ(shape.GetDatum(), P(4, -5));
    EXPECT_EQ(shape.GetExtents(), (LongRect{F(1), F(-5), F(4), F(-2)}));

    // About the vertical line x = 3 (axis at 90 degrees): rotation 2 x 90 - r.
    shape.SetDatumCode(-2);
    // The mean of the points is now (2.5, -3.5). Its x reflects to 2 x 3 - 2.5 = 3.5, and the
    // centre code gives way to a custom datum just as an index does.
    shape.MirrorAboutLine(P(3, 0), P(3, -10));
    EXPECT_EQ(shape.m_rotation, 210 * kFixedOne);
    EXPECT_EQ(shape.m_points[0], P(5, -2));
    EXPECT_EQ(shape.m_datumCode, -1);
    EXPECT_EQ(shape.GetDatum(), P(3.5, -3.5));
}

TEST(VQShapeFlip, AboutItsOwnCentreKeepsTheExtents)
{
    TestPolyShape shape({P(2, 0), P(10, 20), P(0, 5)});
    shape.m_rotation = 30 * kFixedOne;
    shape.SetDatumCode(0);
    const LongRect extents = shape.GetExtents();
    ASSERT_EQ(extents, (LongRect{0, 0, F(10), F(20)}));
    // Without a centre the shape flips about the middle of its extents: left plus right is 10, so
    // x = 2 becomes 10 - 2 = 8. The datum follows point 0 and becomes custom.
    shape.Flip(false, nullptr);
    EXPECT_EQ(shape.m_points[0], P(8, 0));
    EXPECT_EQ(shape.m_rotation, 330 * kFixedOne);
    EXPECT_EQ(shape.GetExtents(), extents);
    EXPECT_EQ(shape.m_datumCode, -1);
    EXPECT_EQ(shape.GetDatum(), P(8, 0));

    // True flips top to bottom: y = 0 becomes 0 + 20 - 0 = 20, and x stays.
    shape.Flip(true, nullptr);
    EXPECT_EQ(shape.m_points[0], P(8, 20));
    EXPECT_EQ(shape.m_rotation, 210 * kFixedOne);   // 180 - 330

    // About another doubled centre: x' = s.x - x; the extents are the caller's.
    const LongPoint doubled = P(100, 0);
    // The centre is passed doubled, so no halving can lose a unit: x = 100 - 8 = 92. A left to
    // right flip does not use the doubled y. The stored extents keep their old value until the
    // caller updates them.
    shape.Flip(false, &doubled);
    EXPECT_EQ(shape.m_points[0], P(92, 20));
    EXPECT_EQ(shape.GetDatum(), P(92, 20));
    EXPECT_EQ(shape.GetExtents(), extents);
}

struct CornersCase {
    const char* name;
    Fixed rotation;
    std::array<LongPoint, 4> in;
    // The order is that of the unrotated box: top left, top right, bottom right, bottom left, then
    // turned by the rotation.
    std::array<LongPoint, 4> out;
};

class NormalizeCorners : public ::testing::TestWithParam<CornersCase> {};

TEST_P(NormalizeCorners, PutsTheCornersBackInOrderAboutCornerZero)
{
    const CornersCase& c = GetParam();
    // The corners are passed in, so the shape supplies only its rotation and needs no points.
    CVQShape shape;
    shape.m_rotation = c.rotation;
    std::array<LongPoint, 4> corners = c.in;
    shape.NormalizeRotatedCorners(corners);
    EXPECT_EQ(corners, c.out);
}

// Each row keeps the same four places and changes at most which index holds which. In the mirrored
// quarter turn, turning back by 90 degrees about corner zero, (0, -10), gives a box reaching from
// 10 left of that corner to the corner itself. Its top left is the old corner 1, which turned
// forward again is (0, 0), so that becomes corner 0.
const CornersCase kCornerCases[] = {
    {"Unrotated", 0, {P(0, 0), P(10, 0), P(10, 5), P(0, 5)}, {P(0, 0), P(10, 0), P(10, 5), P(0, 5)}},
    {"FlippedLeftToRight", 0, {P(10, 0), P(0, 0), P(0, 5), P(10, 5)}, {P(0, 0), P(10, 0), P(10, 5), P(0, 5)}},
    {"FlippedTopToBottom", 0, {P(0, 5), P(10, 5), P(10, 0), P(0, 0)}, {P(0, 0), P(10, 0), P(10, 5), P(0, 5)}},
    // Rotated a quarter turn about (0, 0): the unrotated box 0..10 x 0..5.
    {"QuarterTurn", kAngle90, {P(0, 0), P(0, -10), P(5, -10), P(5, 0)}, {P(0, 0), P(0, -10), P(5, -10), P(5, 0)}},
    {"QuarterTurnMirrored", kAngle90, {P(0, -10), P(0, 0), P(5, 0), P(5, -10)},
     {P(0, 0), P(0, -10), P(5, -10), P(5, 0)}},
};

INSTANTIATE_TEST_SUITE_P(Shape, NormalizeCorners, ::testing::ValuesIn(kCornerCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
