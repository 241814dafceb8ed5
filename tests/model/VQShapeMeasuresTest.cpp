// Measurements in real units, information fields for reports, and the
// Resize palette's side of the shape base.

#include "kernel/KernelPrinters.h"
#include "kernel/Measures.h"
#include "model/ResizeInfo.h"
#include "model/TestShapes.h"
#include "model/VQArea.h"
#include "model/VQEllipse.h"
#include "model/VQRectangle.h"
#include "model/VQReportRow.h"
#include "platform/Resources.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

TEST(Measures, FixedToUnitsAppliesTheScale)
{
    // The scale pair reads drawing size to real size: the value is multiplied by the second number
    // and divided by the first, so 72 at 1 to 100 is 7200 and -3 at 2 to 1 is -1.5.
    EXPECT_DOUBLE_EQ(FixedToUnits({1, 100}, F(72)), 7200.0);
    EXPECT_DOUBLE_EQ(FixedToUnits({2, 1}, F(-3)), -1.5);
    // A raw fixed-point number with 16 fraction bits: 0x8000 is half of 0x10000, which stands for
    // one.
    EXPECT_DOUBLE_EQ(FixedToUnits({1, 1}, 0x8000), 0.5);
    const UnitsPoint p = PointToUnits({1, 10}, P(1.5, -2));
    EXPECT_DOUBLE_EQ(p.x, 15.0);
    EXPECT_DOUBLE_EQ(p.y, -20.0);
}

// A 72 x 36 rectangle about (100, 100).
TestPolyShape Rectangle()
{
    // Vertex 0 is the corner (64, 82), which the datum tests below start from. The closing flag
    // gives the shape an area; the same kind of shape left open has none.
    return TestPolyShape({P(64, 82), P(136, 82), P(136, 118), P(64, 118)}, true);
}

TEST(VQShapeMeasure, SizesOfAnUnrotatedShapeAreItsExtents)
{
    const TestPolyShape shape = Rectangle();
    const ScalePair scale{1, 100};
    EXPECT_DOUBLE_EQ(double(shape.GetExtentWidth(scale)), 7200.0);
    EXPECT_DOUBLE_EQ(double(shape.GetExtentHeight(scale)), 3600.0);
    EXPECT_DOUBLE_EQ(double(shape.GetWidthMeasure(scale)), 7200.0);
    EXPECT_DOUBLE_EQ(double(shape.GetHeightMeasure(scale)), 3600.0);
    EXPECT_DOUBLE_EQ(double(shape.GetMaxSizeMeasure(scale)), 7200.0);
    EXPECT_DOUBLE_EQ(double(shape.GetLengthMeasure(scale)), 7200.0);
    // An area takes the scale twice, so the factor is 100 * 100 and not 100.
    EXPECT_DOUBLE_EQ(double(shape.GetTotalArea(scale)), 72.0 * 36.0 * 10000.0);
    // Without an outline there is nothing to enclose, and the area is zero.
    CVQShape none;
    EXPECT_EQ(none.GetTotalArea(scale), 0.0L);
}

// Taking the width for the length would pass for the wide rows, so tall rows are needed to show
// that the larger side is chosen.
TEST(VQShapeMeasure, TheLengthOfAReportIsTheLargerOfWidthAndHeight)
{
    // Wide and tall shapes of the base and rectangles (and so ellipses),
    // turned or not: the larger side whichever it is.
    struct Case {
        const char* name;
        double width, height;
        // Degrees in fixed point: 0x1E0000 is 30, 0x3C0000 is 60 and 0x100000 is 16.
        Fixed rotation;
        int kind;   // 0 the base, 1 a rectangle, 2 an ellipse
    };
    const Case cases[] = {
        {"wide shape", 72, 36, 0, 0},
        {"tall shape", 30, 90, 0, 0},
        {"tall shape, turned", 30, 90, 0x1E0000, 0},
        {"wide rectangle", 144, 72, 0, 1},
        {"tall rectangle", 50, 120, 0, 1},
        {"tall rectangle, turned", 50, 120, 0x3C0000, 1},
        {"tall ellipse, turned", 40, 64, 0x100000, 2},
    };
    const ScalePair scale{1, 2};
    for (const Case& c : cases) {
        std::unique_ptr<CVQShape> shape;
        if (c.kind != 0) {
            std::unique_ptr<CVQRectangle> rect;
            if (c.kind == 2)
                rect = std::make_unique<CVQEllipse>(CVQRectangle::kCornerDrawn);
            else
                rect = std::make_unique<CVQRectangle>(CVQRectangle::kCornerDrawn);
            const LongRect box{F(10), F(20), F(10 + c.width), F(20 + c.height)};
            // The corners are turned by hand about corner 0 and the angle is stored afterwards.
            // Both must agree, because the points already hold the turned places and the angle
            // tells measuring how far to turn them back.
            for (int i = 0; i < 4; ++i)
                rect->SetShapePoint(i, RotatePointAbout(box.GetCorner(i), c.rotation, box.GetCorner(0)));
            rect->m_rotation = c.rotation;
            shape = std::move(rect);
        } else {
            auto poly = std::make_unique<TestPolyShape>(
                std::initializer_list<LongPoint>{P(10, 20), P(10 + c.width, 20), P(10 + c.width, 20 + c.height),
                                                 P(10, 20 + c.height)},
                true);
            // This shape turns itself, which updates its points and its stored angle together.
            poly->Rotate(c.rotation, CVQShape::kPivotCenter, {});
            shape = std::move(poly);
        }
        shape->UpdateExtents();
        // The scale of 1 to 2 doubles the drawing size, so the 50 x 120 rectangle has to give 240.
        // The tolerance takes up the rounding of fixed-point rotation.
        const double larger = 2 * std::max(c.width, c.height);
        EXPECT_NEAR(double(shape->GetMaxSizeMeasure(scale)), larger, 1e-2) << c.name;
    }
}

TEST(VQShapeMeasure, ARotatedShapeMeasuresInItsOwnFrame)
{
    TestPolyShape shape = Rectangle();
    // The label is attached so that the checks at the end can tell whether measuring dropped it or
    // changed its owner.
    auto* label = new CVQArea(true, &shape);
    shape.SetAttachedLabel(label);
    shape.Rotate(45 * kFixedOne, CVQShape::kPivotCenter, {});
    const ScalePair scale{1, 1};
    // Measured along its own sides the shape is still 72 x 36, although its bounding box is now
    // about 76.4 each way.
    EXPECT_NEAR(double(shape.GetWidthMeasure(scale)), 72.0, 1e-3);
    EXPECT_NEAR(double(shape.GetHeightMeasure(scale)), 36.0, 1e-3);
    EXPECT_NEAR(double(shape.GetMaxSizeMeasure(scale)), 72.0, 1e-3);
    // The x and y dimensions are the bounding box: (72 + 36) / sqrt 2 each way.
    const double box = 108.0 / std::sqrt(2.0);
    EXPECT_NEAR(double(shape.GetExtentWidth(scale)), box, 1e-3);
    EXPECT_NEAR(double(shape.GetExtentHeight(scale)), box, 1e-3);
    // Measuring left the shape and its label alone.
    EXPECT_EQ(shape.m_rotation, 45 * kFixedOne);
    EXPECT_EQ(shape.GetAttachedLabel(), label);
    EXPECT_EQ(label->m_pOwner, &shape);
    shape.DeleteAttachedLabel();
}

struct FieldCase {
    const char* name;
    const char* field;
    int number;
};

class InfoFieldNumber : public ::testing::TestWithParam<FieldCase> {};

// One character other than a digit or a blank makes the whole field count as 0, even when digits
// came before it.
TEST_P(InfoFieldNumber, ReadsDigitsAndBlanksOnly)
{
    const FieldCase& c = GetParam();
    CVQShape shape;
    // Codes start at 9, so code 11 reads the field at index 2.
    shape.m_info[2] = c.field;
    EXPECT_EQ(shape.GetInfoFieldNumber(11), c.number);
}

// Blanks before the digits are skipped and a blank after them ends the number, so "12 34" gives
// 12. A tab is no blank, and neither a sign nor a decimal point is accepted. A number beyond the
// range of int stops at 2147483647 instead of wrapping round.
const FieldCase kFieldCases[] = {
    {"Digits", "42", 42},
    {"Empty", "", 0},
    {"LetterAfterDigits", "4a", 0},
    {"Sign", "-3", 0},
    {"Plus", "+3", 0},
    {"BlankSplitsTheDigits", "12 34", 12},
    {"LeadingBlank", " 7", 7},
    {"OnlyBlanks", "   ", 0},
    {"Tab", "\t7", 0},
    {"DecimalPoint", "1.5", 0},
    {"LeadingZeros", "007", 7},
    {"TooLargeStopsAtTheLargestInt", "99999999999999999999", 2147483647},
};

INSTANTIATE_TEST_SUITE_P(Shape, InfoFieldNumber, ::testing::ValuesIn(kFieldCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VQShapeInfo, CodesNineToThirteenNameTheFiveFields)
{
    CVQShape shape;
    shape.SetInfo("1", "2", "3", "4", "5");
    // The fields hold the digits 1 to 5, so code 9 has to give 1 and code 13 has to give 5.
    for (std::int16_t code = 9; code <= 13; ++code)
        EXPECT_EQ(shape.GetInfoFieldNumber(code), code - 8);
    // The neighbours 8 and 14 test both ends of the range, and -9 shows that the sign of a code is
    // not ignored.
    for (std::int16_t code : {0, 1, 8, 14, -9})
        EXPECT_EQ(shape.GetInfoFieldNumber(code), 0) << code;

    CString f1, f2, f3, f4, f5;
    shape.GetInfo(f1, f2, f3, f4, f5);
    // Joining the five fields checks their values and their order in one comparison.
    EXPECT_EQ(f1 + f2 + f3 + f4 + f5, "12345");
}

// The two arrays are parallel: the code at a position says which field the cell at the same
// position is compared with.
struct CriteriaCase {
    const char* name;
    std::array<int, 6> codes;
    std::array<const char*, 6> cells;
    bool matches;
};

class InfoCriteria : public ::testing::TestWithParam<CriteriaCase> {};

// The shape's fields: "Door", "", "W-12", "x", "é".
TEST_P(InfoCriteria, NonEmptyCellsUnderFieldColumnsMustMatchExactly)
{
    const CriteriaCase& c = GetParam();
    CVQShape shape;
    // The last field is a single byte above 127, so it shows whether such bytes survive the
    // comparison unchanged.
    shape.SetInfo("Door", "", "W-12", "x", "\xE9");
    // The column codes come from one row and the values to match from another; the two are paired
    // by column position.
    CVQReportRow criteria;
    criteria.m_kind = ReportRowKind::Criteria;
    CVQReportRow values;
    for (size_t i = 0; i < 6; ++i) {
        // The cast lets numbers through that name no column, such as 99 and -1, which the match
        // must tolerate.
        criteria.m_columnCodes[i] = ReportColumnCode(c.codes[i]);
        values.m_cells[i] = c.cells[i];
    }
    EXPECT_EQ(shape.MatchesInfoCriteria(criteria, values), c.matches);
}

// Codes 1 to 5 pick the five fields. An empty cell asks for nothing, but an empty field does not
// satisfy a filled cell. The cells are joined by "and": with code 4 in two columns, "x" fits the
// fourth field and "y" does not, so the row is refused.
const CriteriaCase kCriteriaCases[] = {
    {"AllEmptyMatches", {1, 2, 3, 4, 5, 128}, {"", "", "", "", "", ""}, true},
    {"NameMatches", {1, 0, 0, 0, 0, 0}, {"Door", "", "", "", "", ""}, true},
    {"CaseMatters", {1, 0, 0, 0, 0, 0}, {"door", "", "", "", "", ""}, false},
    {"NoPrefixMatch", {1, 0, 0, 0, 0, 0}, {"Doo", "", "", "", "", ""}, false},
    {"ColumnsNeedNotBeInOrder", {0, 3, 0, 0, 0, 1}, {"", "W-12", "", "", "", "Door"}, true},
    {"OneRefusalIsEnough", {1, 3, 0, 0, 0, 0}, {"Door", "W-13", "", "", "", ""}, false},
    {"UndefinedColumnImposesNothing", {0, 0, 0, 0, 0, 0}, {"x", "y", "z", "", "", ""}, true},
    {"NameAndResultColumnsImposeNothing", {6, 128, 0, 0, 0, 0}, {"Window", "12", "", "", "", ""}, true},
    {"UnknownCodesImposeNothing", {7, 99, -1, 0, 0, 0}, {"a", "b", "c", "", "", ""}, true},
    {"AnEmptyFieldAgainstAValueRefuses", {2, 0, 0, 0, 0, 0}, {"something", "", "", "", "", ""}, false},
    {"BytesCompareExactly", {5, 0, 0, 0, 0, 0}, {"\xE9", "", "", "", "", ""}, true},
    {"SameFieldTwice", {4, 4, 0, 0, 0, 0}, {"x", "y", "", "", "", ""}, false},
};

INSTANTIATE_TEST_SUITE_P(Shape, InfoCriteria, ::testing::ValuesIn(kCriteriaCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the Resize palette

TEST(VQShapeResize, DatumSlotsReadAndMoveTheShape)
{
    TestPolyShape shape = Rectangle();
    shape.SetDatumCode(0);
    ResizeInfo info;
    int handle = 3;
    shape.GetResizeInfo(info, handle);
    EXPECT_EQ(info.m_slots[ResizeInfo::kDatumX].length, F(64));
    EXPECT_EQ(info.m_slots[ResizeInfo::kDatumY].length, F(82));
    // The handle is passed by reference and may be changed by the call; here it has to come back
    // as it was.
    EXPECT_EQ(handle, 3);

    info.m_slots[ResizeInfo::kDatumX].length = F(100);
    info.m_slots[ResizeInfo::kDatumY].length = F(50);
    // The shape moves by the difference between the wanted and the current datum, (100 - 64, 50 -
    // 82) = (36, -32). Its size stays, so the right side goes from 136 to 172 and the bottom from
    // 118 to 86.
    shape.ApplyResizeInfo(info, -1);
    EXPECT_EQ(shape.GetDatum(), P(100, 50));
    EXPECT_EQ(shape.m_points[0], P(100, 50));
    EXPECT_EQ(shape.GetExtents(), (LongRect{F(100), F(50), F(172), F(86)}));
}

TEST(VQShapeResize, ACustomDatumStaysCustomInsideTheExtents)
{
    TestPolyShape shape = Rectangle();
    // A freely placed datum has code -1 and is tied to no vertex, so it has to be carried along
    // when the shape moves.
    shape.SetDatumPoint(P(70, 90));
    ResizeInfo info;
    info.m_slots[ResizeInfo::kDatumX].length = F(10);
    info.m_slots[ResizeInfo::kDatumY].length = F(20);
    shape.ApplyResizeInfo(info, 0);
    EXPECT_EQ(shape.m_datumCode, -1);
    EXPECT_EQ(shape.GetDatum(), P(10, 20));
    // The datum goes from (70, 90) to (10, 20), a shift of (-60, -70), and vertex 0 goes from (64,
    // 82) to (4, 12).
    EXPECT_EQ(shape.m_points[0], P(4, 12));
}

TEST(SizeFields, DescriptorsListTheirFieldsBetweenTitleAndZeroEntry)
{
    CVQShape shape;
    EXPECT_EQ(shape.GetSizeFieldsDescriptor(), nullptr);
    // A shape without a descriptor gives an empty range, so callers can loop over it without a
    // null check.
    EXPECT_TRUE(SizeFields(nullptr).empty());

    struct Case {
        const SizeFieldsDescriptor* descriptor;
        int title;
        std::vector<std::pair<int, int>> fields;
    } const cases[] = {
        {kLineSizeFields, 602, {{603, kSizeFieldLength}, {604, kSizeFieldAngle}}},
        {kRectangleSizeFields, 605, {{609, kSizeFieldLength}, {610, kSizeFieldLength}}},
        {kEllipseSizeFields, 606, {{609, kSizeFieldLength}, {610, kSizeFieldLength}}},
        {kGroupSizeFields, 607, {{643, kSizeFieldInteger}, {609, kSizeFieldLength}, {610, kSizeFieldLength}}},
        {kMetaPolySizeFields, 642, {{643, kSizeFieldInteger}, {609, kSizeFieldLength}, {610, kSizeFieldLength}}},
        {kEditCoordinatesSizeFields, kEditCoordinatesTitle, {{640, kSizeFieldLength}, {624, kSizeFieldLength}}},
        {kDimensionSizeFields, 601, {{603, kSizeFieldLength}}},
        {kAngularDimensionSizeFields, 629,
         {{631, kSizeFieldAngle}, {632, kSizeFieldAngle}, {618, kSizeFieldLength}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.descriptor[0].id, c.title);
        std::vector<std::pair<int, int>> fields;
        // The walk starts after the title in entry 0 and ends at the entry of zeros.
        for (const SizeFieldsEntry& e : SizeFields(c.descriptor))
            fields.emplace_back(e.id, e.value);
        EXPECT_EQ(fields, c.fields) << c.title;
        // With two fields the title is at 0, the fields at 1 and 2, and the zero entry at 3. A
        // table lacking that entry would let the walk run past its end.
        const SizeFieldsEntry& end = c.descriptor[c.fields.size() + 1];
        EXPECT_EQ(end.id, 0) << c.title;
        EXPECT_EQ(end.value, 0) << c.title;
        // Every title and label has its text.
        EXPECT_FALSE(LoadString(UINT(c.title)).empty()) << c.title;
        // The ids in the tables also serve as string resource ids, so a new field needs a string
        // under the same number.
        for (const auto& field : c.fields)
            EXPECT_FALSE(LoadString(UINT(field.first)).empty()) << field.first;
    }
    EXPECT_EQ(LoadString(639), "Edit Coordinates:");
}

// ---- area labels without a drawing context

TEST(VQShapeAreaLabel, RemovingTakesTheLabelOutOfSelectionAndDocument)
{
    ScriptedShapeView view;
    TestPolyShape shape = Rectangle();
    auto* label = new CVQArea(true, nullptr);
    // The label is both a shape of the view and attached to its owner, and the removal has to undo
    // the two.
    view.AddShape(label);
    shape.SetAttachedLabel(label);
    view.SelectShape(&shape, false, false);
    // Selecting the shape selects its label with it. If that failed, the later check that the
    // label is no longer selected would prove nothing, so the test stops here.
    ASSERT_TRUE(view.IsSelected(label));

    shape.RemoveAreaLabel(view);
    EXPECT_EQ(shape.GetAttachedLabel(), nullptr);
    EXPECT_FALSE(view.IsSelected(label));
    EXPECT_TRUE(view.IsSelected(&shape));
    EXPECT_EQ(view.m_deleted, (std::vector<const CVQShape*>{label}));
    EXPECT_EQ(view.InvalidationsOf(label), 1);

    // Nothing to remove, or no area: nothing happens.
    shape.RemoveAreaLabel(view);
    // Not closed, so it has no area, and the label it carries must survive the call.
    TestPolyShape open({P(0, 0), P(1, 1)});
    auto* kept = new CVQArea(true, nullptr);
    open.SetAttachedLabel(kept);
    open.RemoveAreaLabel(view);
    EXPECT_EQ(open.GetAttachedLabel(), kept);
    // Still the one deletion from before, so neither of the last two calls reached the view.
    EXPECT_EQ(view.m_deleted.size(), 1u);
    // This label was not given to the view, so it is released through its shape.
    open.DeleteAttachedLabel();
}

} // namespace
