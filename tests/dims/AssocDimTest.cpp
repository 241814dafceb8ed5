// What every associative dimension shares: its label receives text, fill,
// pen and transforms; its pen never carries end marks; the painted area of
// its marks and outside lines; the standard following the drawing's units;
// the value texts; and the archive form.

#include "DimTestSupport.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
#include "platform/Language.h"
#include "support/ArchiveBytes.h"
#include "support/EnglishUnitSymbols.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// A horizontal dimension from (10, 50) to (154, 60) with the text between
// the anchors at (82, 20): it measures 144 units, two inches.
std::unique_ptr<CVQLineDim> Horizontal(const DimStandard& standard = UnitStandard(),
                                       const DimFormat& format = LinearFormat())
{
    // The two defining points sit at different heights on purpose. A horizontal dimension measures
    // along x only, so 154 - 10 = 144 comes out whatever the y values 50 and 60 are.
    auto dim = std::make_unique<CVQLineDim>(standard, format, 6, 6, CVQLineDim::kHorizontal, 0);
    dim->m_geometry.m_p0 = P(10, 50);
    dim->m_geometry.m_anchor2 = P(154, 60);
    dim->m_geometry.m_location = P(82, 20);
    // The three points above are only input. This call derives the remaining geometry from them
    // and puts the label at the location, so it has to come after they are set. Tests that move or
    // read the label start from the (82, 20) it leaves.
    dim->ApplyDimFormat(CMapper());
    return dim;
}

// Google Test builds a new fixture for each test, so the unit symbols are set up again before each
// body runs and released after it.
class AssocDim : public ::testing::Test {
protected:
    EnglishUnitSymbols m_units;
};

// ---- the pen, the fill and text settings ----------------------------------------------------

TEST_F(AssocDim, NoKindOfDimensionTakesEndMarksInItsPen)
{
    const DimStandard s = UnitStandard();
    const DimFormat f = LinearFormat();
    CVQLineDim line(s, f, 6, 6, 0, 0);
    CVQRadialDim radial(s, f, 6, 6, CVQRadialDim::kRadius, P(0, 0), F(10), P(20, 0));
    CVQAngularDim angular(s, f, 6, 6, true);
    CVQCenterDim centre(s, f, P(0, 0), F(10), F(10));
    PenModel pen;
    // The low half of the byte is the start mark and the high half the end mark, so 0x23 means
    // start 3, end 2.
    pen.m_endMarks = 0x23;
    pen.m_widthCode = 4;
    // The four pointers have different types, so the list names the base class explicitly. The
    // checks then run through the shared interface, and the trace names the class that failed.
    for (CVQAssocDim* dim : std::initializer_list<CVQAssocDim*>{&line, &radial, &angular, &centre}) {
        SCOPED_TRACE(dim->GetRuntimeClass()->m_lpszClassName);
        // The mask asks for a mark and the width together. The mark is refused and the width still
        // goes in, so a false result does not mean that nothing changed.
        EXPECT_FALSE(dim->SetPenModelMasked(pen, PenModel::kMaskStartMark | PenModel::kMaskWidth));
        EXPECT_EQ(dim->m_pen.m_endMarks, 0);
        EXPECT_EQ(dim->m_pen.m_widthCode, 4);
        // The label takes the same parts.
        ASSERT_NE(dim->GetDimStr(), nullptr);
        EXPECT_EQ(dim->GetDimStr()->m_pen.m_widthCode, 4);
    }
    // A dimension line is a plain line: its pen carries the marks.
    CVQDimLine broken(P(0, 0), P(10, 0), 0);
    // The same marks that the four dimensions refuse are accepted here and the call answers true,
    // which shows that the refusal belongs to the dimensions and not to the pen or the mask.
    EXPECT_TRUE(broken.SetPenModelMasked(pen, PenModel::kMaskStartMark | PenModel::kMaskEndMark));
    EXPECT_EQ(broken.m_pen.m_endMarks, 0x23);
}

TEST_F(AssocDim, CopiedPenMarksGoToTheMarkBytes)
{
    // The dimension starts with mark 6 at both ends, so the 2 and 5 expected below can only come
    // from the copied pen.
    auto dim = Horizontal();
    PenModel pen;
    pen.m_endMarks = 0x52;   // start 2, end 5
    pen.m_widthCode = 3;
    // Copying a whole pen treats marks differently from the masked call: they are not dropped but
    // split. 0x52 gives 2 to the start byte and 5 to the end byte, and the pen's own mark byte
    // ends at 0 so that the marks are not held twice.
    dim->CopyPenModelFrom(pen);
    EXPECT_EQ(dim->m_startMark, 2);
    EXPECT_EQ(dim->m_endMark, 5);
    EXPECT_EQ(dim->m_pen.m_endMarks, 0);
    EXPECT_EQ(dim->m_pen.m_widthCode, 3);
}

TEST_F(AssocDim, FillAndTextSettingsReachOnlyTheLabel)
{
    auto dim = Horizontal();
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = 0x00FF00;
    dim->SetFillModel(fill);
    EXPECT_EQ(dim->GetDimStr()->m_fill, fill);
    // The dimension goes on reporting no fill after the call. Code that wants the colour has to
    // ask the label.
    EXPECT_EQ(dim->GetFillModel().m_kind, kPaintNone);

    // The answer depends on the mask: a dimension offers its font for editing but not the spacing.
    EXPECT_TRUE(dim->HasTextParams(TextParams::kMaskFont));
    EXPECT_FALSE(dim->HasTextParams(TextParams::kMaskSpacing));
    TextParams params;
    params.m_font.lfHeight = -30;
    // Only the part named in the mask is applied. The height is checked twice, on the label and
    // through the dimension, because the dimension's getter has to read back what the label holds.
    dim->ApplyTextParams(params, TextParams::kMaskFont, nullptr);
    EXPECT_EQ(dim->GetDimStr()->m_font.lfHeight, -30);
    EXPECT_EQ(dim->GetTextParams().m_font.lfHeight, -30);

    // Without a label nothing takes them.
    dim->SetDimStr(nullptr);
    // With the label gone, the question turns to false and the two setters below must simply
    // return. The hit test uses (82, 20), the place where the label stood.
    EXPECT_FALSE(dim->HasTextParams(TextParams::kMaskFont));
    dim->ApplyTextParams(params, TextParams::kMaskFont, nullptr);
    dim->SetFillModel(fill);
    CMapper mapper;
    EXPECT_FALSE(dim->HitTestFill({82, 20}, mapper));
}

// ---- the painted area ------------------------------------------------------------------------------

struct InflateCase {
    const char* name;
    short metric;
    // Read as inches when metric is 0 and as millimetres when it is 1, so the same number means
    // different lengths in different rows.
    double outside;       // in the standard's unit
    // When true, the outside length adds nothing: the first row has 0.25 and no marks, and its
    // rectangle stays as it was.
    bool arrowsInside;
    BYTE startMark, endMark;
    // Marks grow the rectangle only around the ends of the dimension line. With style 6 at (10,
    // 20), the left edge goes to 10 - 9 = 1 and the top to 20 - 9 = 11, while the bottom stays at
    // 60 because 20 + 9 does not reach it. Outside lines push out all four sides alike.
    LongRect expected;    // from the extents (10, 17, 154, 60)
};

class AssocDimInflate : public ::testing::TestWithParam<InflateCase> {};

// The pen is one point wide and inside the outline, so only the marks and
// the outside lines count.
TEST_P(AssocDimInflate, GrowsForTheMarksAndTheOutsideLinesInTheStandardsUnit)
{
    const InflateCase& c = GetParam();
    DimStandard standard = UnitStandard();
    // The standard and the format must be complete before the dimension is built, since it works
    // from its own copies of both.
    standard.m_metric = c.metric;
    standard.m_outsideLineLength = c.outside;
    DimFormat format = LinearFormat();
    format.m_arrowsInside = c.arrowsInside;
    auto dim = std::make_unique<CVQLineDim>(standard, format, c.startMark, c.endMark, 0, 0);
    // A label would add its own box to the extents, so it is removed before they are worked out.
    dim->SetDimStr(nullptr);
    dim->m_geometry.m_p0 = P(10, 50);
    dim->m_geometry.m_anchor2 = P(154, 60);
    dim->m_geometry.m_location = P(82, 20);
    dim->m_pen.m_flags = 0;   // inside: no width
    dim->ApplyDimFormat(CMapper());
    LongRect r = dim->GetExtents();
    // The starting rectangle is asserted first, so that a failure below points at the growth and
    // not at the geometry. Its top is the line at 20 less the witness extension of 3, which is 17;
    // the other sides come from the defining points.
    ASSERT_EQ(r, (LongRect{F(10), F(17), F(154), F(60)}));
    dim->InflateForPen(r);
    EXPECT_EQ(r, c.expected);
}

// Style 6 at one point is 9 points long, style 2 is 5. The dimension line
// runs at y 20 from x 10 to 154.
const InflateCase kInflateCases[] = {
    {"NoMarksArrowsInside", 0, 0.25, true, 0, 0, {F(10), F(17), F(154), F(60)}},
    {"MarksGrowTheirSquares", 0, 0.25, true, 6, 2, {F(1), F(11), F(160), F(60)}},
    // A quarter inch at 86 units to the inch.
    {"InchOutsideLines", 0, 0.25, false, 0, 0, {F(10 - 21.5), F(17 - 21.5), F(154 + 21.5), F(60 + 21.5)}},
    // Six millimetres are 0.236 inch: 20.31 units (1331361 / 65536), not 516.
    {"MillimetreOutsideLines", 1, 6, false, 0, 0,
     {F(10) - 1331361, F(17) - 1331361, F(154) + 1331361, F(60) + 1331361}},
};

// The case name becomes part of the test name. Google Test requires such names to be unique and
// made of letters, digits and underscores only.
INSTANTIATE_TEST_SUITE_P(Standards, AssocDimInflate, ::testing::ValuesIn(kInflateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AssocDim, TheLabelsExtentsCount)
{
    // The label is centred on its point, so a height of 10 at y 0 reaches from -5 to 5. The top
    // therefore moves from 17 to -5. Its width, 62 to 102, lies inside 10 to 154 and changes
    // nothing.
    auto dim = Horizontal();
    dim->GetDimStr()->m_size = P(40, 10);
    dim->GetDimStr()->SetShapePoint(0, P(82, 0));
    // The label was changed directly, behind the dimension's back, so the extents have to be
    // refreshed by hand before they are read.
    dim->UpdateExtents();
    EXPECT_EQ(dim->GetExtents(), (LongRect{F(10), F(-5), F(154), F(60)}));
}

// ---- transforms and handles ---------------------------------------------------------------------

TEST_F(AssocDim, TheLabelMovesScalesAndMirrorsWithTheDimension)
{
    auto dim = Horizontal();
    // This pointer is fetched once and used after each step, so the transforms must work on the
    // label in place and not exchange it for another object.
    CVQDimStr* label = dim->GetDimStr();
    // The steps build on one another. The label goes from (82, 20) to (87, 15), and the second
    // anchor from (154, 60) to (159, 55).
    dim->MoveBy(P(5, -5));
    EXPECT_EQ(label->GetShapePoint(0), P(87, 15));
    EXPECT_EQ(dim->m_geometry.m_p0, P(15, 45));
    // Doubling is about the origin: (87, 15) becomes (174, 30) and (159, 55) becomes (318, 110).
    dim->Scale({1, 1}, 2.0);
    EXPECT_EQ(label->GetShapePoint(0), P(174, 30));
    EXPECT_EQ(dim->m_geometry.m_anchor2, P(318, 110));
    // The mirror line is the y axis, so only the sign of x changes.
    dim->MirrorAboutLine(P(0, 0), P(0, 10));
    EXPECT_EQ(label->GetShapePoint(0), P(-174, 30));
    CVQShape* replacement = nullptr;
    // The source is 400 by 200 and the target 200 by 100, so both directions halve. For x, (-174 +
    // 400) / 2 = 113; for y, 30 / 2 = 15. The replacement stays null because a dimension can take
    // this mapping itself and needs no other shape to stand in for it.
    dim->MapRect({F(-400), F(0), F(0), F(200)}, {F(0), F(0), F(200), F(100)}, replacement);
    EXPECT_EQ(replacement, nullptr);
    EXPECT_EQ(label->GetShapePoint(0), P(113, 15));
}

TEST_F(AssocDim, TheTextIsHandleTwoButACentreMarksEmptyLabelIsNothing)
{
    auto dim = Horizontal();
    CVQDimStr* label = dim->GetDimStr();
    // Size and place are set by hand so that the label's box is known: x 72 to 92, y 15 to 25.
    label->m_size = P(20, 10);
    label->SetShapePoint(0, P(82, 20));
    CMapper mapper;
    // Handles 0 and 1 are the two defining points and 2 is the text. The point (82, 21) is one off
    // the label's centre.
    EXPECT_EQ(dim->FindHandleAt({82, 21}, mapper), 2);
    EXPECT_EQ(dim->FindHandleAt({10, 50}, mapper), 0);
    EXPECT_EQ(dim->FindHandleAt({154, 60}, mapper), 1);
    EXPECT_TRUE(dim->HitTest({84, 22}, mapper));

    // The mark's label lies empty at the origin: no hit, no handle 2 there.
    CVQCenterDim mark(UnitStandard(), LinearFormat(), P(300, 300), F(50), F(50));
    mark.ApplyDimFormat(mapper);
    // An empty label has no area to hit. If it were tested like a filled one, each centre mark
    // would answer to clicks at the origin, far from the circle at (300, 300).
    EXPECT_FALSE(mark.HitTest({0, 0}, mapper));
    EXPECT_EQ(mark.FindHandleAt({0, 0}, mapper), -1);
    // On a centre mark, index 2 is a point on the circle, here 300 + 50 to the right of the
    // centre. A handle number means something only together with the class of the shape.
    EXPECT_EQ(mark.FindHandleAt({350, 300}, mapper), 2);
}

// ---- the standard follows the drawing's units ---------------------------------------------------

TEST_F(AssocDim, TheStandardIsConvertedOnceToTheDrawingsUnits)
{
    ScriptedShapeView view;
    // The dimension's standard is in inches, so switching the view to millimetres forces a
    // conversion.
    view.m_units.SetUnits(CDimUnit::kCodeMillimeters, false, 1, 28, 0, 0);
    auto dim = Horizontal();
    // Updating the text also brings the standard into line with the view: the gap of 2 becomes
    // 50.8 and the outside length of 4 becomes 101.6.
    dim->UpdateMeasureText(view);
    EXPECT_EQ(dim->m_standard.m_metric, 1);
    EXPECT_DOUBLE_EQ(dim->m_standard.m_witnessLineGap, 2 * 25.4);
    EXPECT_DOUBLE_EQ(dim->m_standard.m_outsideLineLength, 4 * 25.4);
    // A second update in the same unit must leave the lengths alone. The metric flag records which
    // unit they are in; without that check the gap would grow to 50.8 * 25.4.
    dim->UpdateMeasureText(view);
    EXPECT_DOUBLE_EQ(dim->m_standard.m_witnessLineGap, 2 * 25.4);
    view.m_units.SetUnits(CDimUnit::kCodeDecimalInches, false, 2, 72, 0, 0);
    dim->UpdateMeasureText(view);
    EXPECT_EQ(dim->m_standard.m_metric, 0);
    // Multiplying and then dividing by 25.4 need not give exactly 2 in floating point, hence the
    // small allowance.
    EXPECT_NEAR(dim->m_standard.m_witnessLineGap, 2, 1e-12);
}

// ---- value texts ----------------------------------------------------------------------------------

struct TextCase {
    const char* name;
    short unitCode;
    short precision;
    // Drawing units to the inch in the rows with inch units, but to the centimetre in the
    // millimetre row.
    int resolution;
    // The measurement is multiplied by the second part over the first: two inches at {1, 4} are
    // written as 8.000.
    ScalePair scale;
    std::function<void(DimFormat&)> format;
    // The two tolerance texts have a second use. With limits, the first holds the upper limit and
    // the second the lower one, and the value stays empty.
    std::string value, tolerance1, tolerance2;
};

class AssocDimTexts : public ::testing::TestWithParam<TextCase> {
protected:
    void SetUp() override
    {
        // The expected texts contain English unit symbols, so the language is chosen first and the
        // symbols are loaded after it.
        SetInterfaceLanguage(UiLanguage::English);
        CDimUnit::LoadSymbols();
    }
};

// The dimension measures 144 drawing units; tolerances are entered in the
// current unit and read through a mapper of 72 units to the inch.
TEST_P(AssocDimTexts, WriteTheMeasurementInTheDrawingsUnitsWithTheTolerances)
{
    const TextCase& c = GetParam();
    ScriptedShapeView view;
    InchMapper mapper;
    // The view keeps only a pointer, so the mapper has to stay alive until the text has been
    // updated.
    view.m_mapper = &mapper;
    view.m_units.SetUnits(c.unitCode, false, c.precision, c.resolution, 0, 0);
    view.m_scale = c.scale;
    DimFormat format = LinearFormat();
    // The case changes the format before the dimension exists. The dimension keeps its own format,
    // and a change to this local one afterwards would not reach it.
    c.format(format);
    auto dim = Horizontal(UnitStandard(), format);
    dim->UpdateMeasureText(view);
    CString value, tolerance1, tolerance2;
    dim->GetDimStr()->GetTexts(value, tolerance1, tolerance2);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(tolerance1, c.tolerance1);
    EXPECT_EQ(tolerance2, c.tolerance2);
    // The label stands where the geometry puts it.
    EXPECT_EQ(dim->GetDimStr()->GetShapePoint(0), P(82, 20));
    // This holds even for the row whose three texts are empty.
    EXPECT_GT(dim->GetDimStr()->m_size.x, 0);
}

// Rows that need no change still have to name a function, because calling an empty std::function
// throws.
void NoChange(DimFormat&) {}

const TextCase kTextCases[] = {
    {"InchesTwoPlaces", CDimUnit::kCodeDecimalInches, 2, 72, {1, 1}, NoChange, "2.00\"", "", ""},
    {"InchesNoPlaces", CDimUnit::kCodeDecimalInches, 0, 72, {1, 1}, NoChange, "2\"", "", ""},
    {"InchesAtOneToFour", CDimUnit::kCodeDecimalInches, 3, 72, {1, 4}, NoChange, "8.000\"", "", ""},
    {"FractionalInches", CDimUnit::kCodeFractionalInches, 1, 72, {1, 1}, NoChange, "2\"", "", ""},
    // 144 units at 28 to the centimetre are 51.43 mm.
    {"Millimetres", CDimUnit::kCodeMillimeters, 1, 28, {1, 1}, NoChange, "51.4 mm", "", ""},
    {"OneTolerance", CDimUnit::kCodeDecimalInches, 2, 72, {1, 1},
     [](DimFormat& f) { f.m_toleranceKind = DimFormat::kToleranceOne; f.m_tolerance1 = 0.05; },
     "2.00\"", "\xB1" "0.05\"", ""},
    {"TwoTolerancesAsEnteredWhateverTheScale", CDimUnit::kCodeDecimalInches, 2, 72, {1, 10},
     [](DimFormat& f) {
         // At {1, 10} the two inches are written as 20.00, but the tolerances keep the numbers
         // that were entered: 0.1 appears as +0.10 and not as +1.00.
         f.m_toleranceKind = DimFormat::kToleranceTwo;
         f.m_tolerance1 = 0.1;
         f.m_tolerance2 = 0.25;
     },
     "20.00\"", "+0.10\"", "-0.25\""},
    {"LimitsAtTheLayerScale", CDimUnit::kCodeDecimalInches, 2, 72, {1, 2},
     [](DimFormat& f) {
         // Limits are sums with the measurement, so here the tolerances do take the scale. At {1,
         // 2} the value is 4.00, the upper limit 4 + 0.5 * 2 = 5.00 and the lower 4 - 0.25 * 2 =
         // 3.50.
         f.m_toleranceKind = DimFormat::kToleranceLimits;
         f.m_tolerance1 = 0.5;
         f.m_tolerance2 = 0.25;
     },
     "", "5.00\"", "3.50\""},
    {"ShowLabelReplacesEverything", CDimUnit::kCodeDecimalInches, 2, 72, {1, 1},
     [](DimFormat& f) {
         // The label wins over both the measurement and the tolerance kind set below, so the
         // tolerance texts stay empty too.
         f.m_showLabel = true;
         f.m_label = "WIDTH";
         f.m_toleranceKind = DimFormat::kToleranceTwo;
     },
     "WIDTH", "", ""},
    {"ShowLabelWithoutAStringShowsNothing", CDimUnit::kCodeDecimalInches, 2, 72, {1, 1},
     [](DimFormat& f) { f.m_showLabel = true; }, "", "", ""},
};

INSTANTIATE_TEST_SUITE_P(Units, AssocDimTexts, ::testing::ValuesIn(kTextCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- archive form ---------------------------------------------------------------------------------

// The common shape part with the default pen, no rotation, the datum, the
// extents, unlocked, no information, no attached label.
void ShapePart(Bytes& b, std::int16_t datumCode, const LongPoint& datum, const LongRect& extents)
{
    b.b(1).b(0x10).b(0).b(1).d(0x01000001).d(255);
    b.d(0).w(WORD(datumCode)).d(DWORD(datum.x)).d(DWORD(datum.y));
    b.d(DWORD(extents.left)).d(DWORD(extents.top)).d(DWORD(extents.right)).d(DWORD(extents.bottom));
    b.b(0);
    for (int i = 0; i < 5; ++i)
        b.str("");
    // A zero WORD is how an archive writes a null object pointer; here it stands for the attached
    // label.
    b.w(0);
}

void StandardPart(Bytes& b, const DimStandard& s)
{
    // The order and the widths here are the file format itself. The unit flag takes a WORD and the
    // two tolerance scales a DWORD each, between lengths that are written as floating point.
    b.w(WORD(s.m_metric)).f(s.m_witnessExtension).f(s.m_witnessLineGap).f(s.m_dimensionTextGap);
    b.f(s.m_leaderLength).f(s.m_outsideLineLength).d(DWORD(s.m_toleranceTextScale)).d(DWORD(s.m_toleranceSpaceScale));
    b.f(s.m_circleCenterLength).f(s.m_circleCenterGap).f(s.m_circleCenterExtension);
}

void FormatPart(Bytes& b, const DimFormat& f)
{
    // Flags take one byte and codes a WORD. The label string has a variable length and sits before
    // the round-off, so what follows it has no fixed offset.
    b.w(WORD(f.m_dimensionType)).b(f.m_textCentered).b(f.m_textFramed).b(f.m_arrowsInside).b(f.m_showLabel);
    b.b(f.m_witnessLines).w(WORD(f.m_textDisplay)).w(WORD(f.m_leader)).w(WORD(f.m_radiusSymbol));
    b.w(WORD(f.m_toleranceKind)).f(f.m_tolerance1).f(f.m_tolerance2).str(f.m_label).w(WORD(f.m_roundOff));
}

// A fresh label: its shape part, no fill, empty texts, zero geometry, the
// dimension font, attached, and its owner as a reference.
void LabelPart(Bytes& b, const CVQDimStr& label, WORD ownerReference)
{
    ShapePart(b, CVQShape::kDatumCenter, P(0, 0), {0, 0, 0, 0});
    b.b(0).d(0).d(255);
    b.str("").str("").str("");
    for (int i = 0; i < 4; ++i)
        b.d(0);
    b.d(0);
    for (int i = 0; i < 8; ++i)
        b.d(0);
    // The font is taken from the label as raw memory, so the comparison covers its position and
    // size in the record but not which font it is.
    b.raw(&label.m_font, sizeof label.m_font).b(1).w(ownerReference);
}

TEST_F(AssocDim, LinearArchiveFormByteForByte)
{
    // The marks differ, 6 and 2, so that exchanging the two bytes would show. The same idea gives
    // each point below coordinates of its own.
    auto dim = std::make_unique<CVQLineDim>(UnitStandard(), LinearFormat(), 6, 2, CVQLineDim::kParallel, Degrees(30));
    LineDimGeometry& g = dim->m_geometry;
    const LongPoint points[] = {P(1, 2),   P(3, 4),   P(5, 6),   P(7, 8),   P(9, 10),  P(11, 12),
                                P(13, 14), P(15, 16), P(17, 18), P(19, 20), P(21, 22), P(23, 24)};
    // This is the order in which the points are stored. They are filled in directly and
    // ApplyDimFormat is not called, as it would work out the derived points again and overwrite
    // them.
    LongPoint* fields[] = {&g.m_p0,          &g.m_anchor2,      &g.m_location,      &g.m_dimStart,
                           &g.m_dimEnd,      &g.m_extensionEnd, &g.m_leaderEnd,     &g.m_witness1Start,
                           &g.m_witness1End, &g.m_witness2Start, &g.m_witness2End, &g.m_textAnchor};
    for (size_t i = 0; i < 12; ++i)
        *fields[i] = points[i];
    g.m_textAlign = 3;
    g.m_textAngle = Degrees(45);
    // The common shape fields are pinned to the values that ShapePart is given below, so the
    // result does not depend on what the constructor chose.
    dim->m_datumCode = 0;
    dim->m_datum = P(1, 2);
    dim->m_extents = {F(1), F(2), F(23), F(24)};
    dim->m_pen = PenModel();
    dim->m_rotation = 0;

    // Class 1, dimension 2, label class 3, label 4 pointing back at 2.
    Bytes expected;
    expected.newClass("CVQLineDim");
    ShapePart(expected, 0, P(1, 2), {F(1), F(2), F(23), F(24)});
    StandardPart(expected, dim->m_standard);
    FormatPart(expected, dim->m_format);
    expected.b(6).b(2);
    expected.newClass("CVQDimStr");
    LabelPart(expected, *dim->GetDimStr(), 2);
    // After the label come the kind, with parallel stored as 2, and its angle.
    expected.d(2).d(DWORD(Degrees(30)));
    for (const LongPoint& p : points)
        expected.d(DWORD(p.x)).d(DWORD(p.y));
    expected.w(3).d(DWORD(Degrees(45)));

    const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(dim.get()); });
    EXPECT_EQ(bytes, expected.data);

    std::unique_ptr<CVQLineDim> read;
    // Reading starts from the hand-built bytes and not from the stored ones, so reader and writer
    // are each checked against the format and cannot agree on a shared mistake.
    Load(expected.data, [&](CArchive& ar) { read.reset(ar.ReadObject<CVQLineDim>()); });
    ASSERT_TRUE(read);
    EXPECT_EQ(read->m_kind, CVQLineDim::kParallel);
    EXPECT_EQ(read->m_angle, Degrees(30));
    EXPECT_EQ(read->m_startMark, 6);
    EXPECT_EQ(read->m_endMark, 2);
    EXPECT_EQ(read->m_geometry.m_witness2End, P(21, 22));
    EXPECT_EQ(read->m_geometry.m_textAnchor, P(23, 24));
    // The geometry's two pointers are not in the archive. Reading has to aim them at the new
    // object's own standard and format, or the next calculation would follow a pointer that was
    // never set.
    EXPECT_EQ(read->m_geometry.m_pStandard, &read->m_standard);
    EXPECT_EQ(read->m_geometry.m_pFormat, &read->m_format);
    EXPECT_EQ(read->m_standard, dim->m_standard);
    ASSERT_NE(read->GetDimStr(), nullptr);
    EXPECT_EQ(read->GetDimStr()->m_pOwner, read.get());
    // Storing what was read must give the same bytes again, which also covers the fields not
    // compared one by one.
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(read.get()); }), expected.data);
}

TEST_F(AssocDim, RadialAndAngularArchiveTailsByteForByte)
{
    // What follows the mark bytes and the label.
    auto tail = [](const CObject& dim, const char* className) {
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&dim); });
        // The label record ends with its owner reference (WORD 2).
        Bytes head;
        head.newClass(className);
        // The cast is unchecked and holds because both callers pass an associative dimension.
        const auto* assoc = static_cast<const CVQAssocDim*>(&dim);
        ShapePart(head, assoc->m_datumCode, assoc->m_datum, assoc->m_extents);
        StandardPart(head, assoc->m_standard);
        FormatPart(head, assoc->m_format);
        head.b(assoc->m_startMark).b(assoc->m_endMark).newClass("CVQDimStr");
        LabelPart(head, *assoc->GetDimStr(), 2);
        // A mismatch here does not stop the test. The cut below would then fall in the wrong
        // place, so a head failure should be looked at before the tail failure that follows it.
        EXPECT_TRUE(bytes.startsWith(head.data)) << className;
        return bytes.mid(head.data.size());
    };

    CVQRadialDim radial(UnitStandard(), LinearFormat(), 6, 6, CVQRadialDim::kDiameter, P(1, 2), F(7), P(3, 4));
    radial.m_geometry.m_dimStart = P(5, 6);
    radial.m_geometry.m_dimEnd = P(7, 8);
    radial.m_geometry.m_extensionEnd = P(9, 10);
    radial.m_geometry.m_leaderEnd = P(11, 12);
    radial.m_geometry.m_textAnchor = P(13, 14);
    radial.m_geometry.m_textAlign = 2;
    radial.m_geometry.m_textAngle = Degrees(90);
    Bytes radialTail;
    // The centre and the text location come first, then the derived points.
    for (const LongPoint& p : {P(1, 2), P(3, 4), P(5, 6), P(7, 8), P(9, 10), P(11, 12), P(13, 14)})
        radialTail.d(DWORD(p.x)).d(DWORD(p.y));
    // The tail ends with the alignment, the angle, the radius and one byte for the kind, where 1
    // is a diameter.
    radialTail.w(2).d(DWORD(Degrees(90))).d(DWORD(F(7))).b(1);
    EXPECT_EQ(tail(radial, "CVQRadialDim"), radialTail.data);

    CVQAngularDim angular(UnitStandard(), LinearFormat(), 6, 6, true);
    AngularDimGeometry& a = angular.m_geometry;
    LongPoint* fields[] = {&a.m_p0,          &a.m_point2,        &a.m_location,      &a.m_vertex,
                           &a.m_dimStart,    &a.m_dimEnd,        &a.m_extensionEnd,  &a.m_leaderEnd,
                           &a.m_witness1Start, &a.m_witness1End, &a.m_witness2Start, &a.m_witness2End,
                           &a.m_textAnchor};
    Bytes angularTail;
    // The angular tail begins with its small-angle flag, ahead of the points.
    angularTail.b(1);
    // The points run (0, 0), (1, -1), (2, -2) and so on, so a changed order shows, and the
    // negative y values check that the sign survives.
    for (int i = 0; i < 13; ++i) {
        *fields[i] = P(i, -i);
        angularTail.d(DWORD(F(i))).d(DWORD(F(-i)));
    }
    a.m_direction = 2;
    angularTail.w(0).d(0).d(2);
    EXPECT_EQ(tail(angular, "CVQAngularDim"), angularTail.data);

    // Read back as they were written, the flag bytes read as set only at 1.
    QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(&radial); });
    // The last byte is the kind. Turned from 1 into 2 it must read as a radius, not as a diameter,
    // while the radius stored just before it still reads as 7.
    bytes[bytes.size() - 1] = 2;
    std::unique_ptr<CVQRadialDim> read;
    Load(bytes, [&](CArchive& ar) { read.reset(ar.ReadObject<CVQRadialDim>()); });
    EXPECT_EQ(read->m_kind, CVQRadialDim::kRadius);
    EXPECT_EQ(read->m_geometry.m_radius, F(7));
    EXPECT_EQ(read->m_geometry.m_pFormat, &read->m_format);
}

TEST_F(AssocDim, CentreMarkSchemaTwoAndOne)
{
    CVQCenterDim mark(UnitStandard(), LinearFormat(), P(100, 50), F(30), F(20));
    // This fills in the mark's three lengths, which are expected as 6, 1 and 2 at the end of the
    // record.
    mark.ApplyDimFormat(CMapper());
    // Without a label its place in the record shrinks to a null reference, the zero WORD after the
    // mark bytes.
    mark.SetDimStr(nullptr);
    Bytes expected;
    expected.newClass("CVQCenterDim", 2);
    ShapePart(expected, mark.m_datumCode, mark.m_datum, mark.m_extents);
    StandardPart(expected, mark.m_standard);
    FormatPart(expected, mark.m_format);
    expected.b(6).b(6).w(0);
    expected.d(DWORD(F(100))).d(DWORD(F(50))).d(DWORD(F(30))).d(DWORD(F(20)));
    expected.d(DWORD(F(6))).d(DWORD(F(1))).d(DWORD(F(2)));
    EXPECT_EQ(Store([&](CArchive& ar) { ar.WriteObject(&mark); }), expected.data);

    // An older mark stops after its radii; every later mark of the file is
    // read the same way.
    Bytes old;
    // The list begins with its number of objects.
    old.w(2);
    for (int i = 0; i < 2; ++i) {
        // Only the first mark carries the class name and the schema number. The second refers back
        // to class 1 with 0x8001 and has no schema of its own, so the reader must still know the 1
        // from the first. Otherwise it would look for three lengths that are not there and run
        // into the end of the data.
        if (i == 0)
            old.newClass("CVQCenterDim", 1);
        else
            old.w(0x8001);
        ShapePart(old, mark.m_datumCode, mark.m_datum, mark.m_extents);
        StandardPart(old, mark.m_standard);
        FormatPart(old, mark.m_format);
        old.b(6).b(6).w(0);
        // Moving the second centre by one tells the marks apart and shows that the first one was
        // read to exactly its end.
        old.d(DWORD(F(100 + i))).d(DWORD(F(50))).d(DWORD(F(30))).d(DWORD(F(20)));
    }
    std::vector<CVQShape*> marks;
    Load(old.data, [&](CArchive& ar) { SerializeObjects(ar, marks); });
    ASSERT_EQ(marks.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        auto* m = dynamic_cast<CVQCenterDim*>(marks[i]);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->m_centre, P(100 + double(i), 50));
        // Lengths that the older form does not hold must come out as 0 and not be left unset.
        EXPECT_EQ(m->m_crossLength, 0);
        EXPECT_EQ(m->m_gap, 0);
        EXPECT_EQ(m->m_extension, 0);
        // The list holds plain pointers, so the test frees each mark itself.
        delete m;
    }
}

// Labels that belong to something else come only from damaged data.
TEST_F(AssocDim, ArchivesWithAStrayLabelAreRefused)
{
    auto dim = Horizontal();
    // These bytes are stored before the label is tampered with, so the cuts at the end start from
    // a sound record.
    const QByteArray good = Store([&](CArchive& ar) { ar.WriteObject(dim.get()); });

    // The label's owner reference names a second object read before it.
    {
        CVQLineShape other(P(0, 0), P(1, 1), 0);
        dim->GetDimStr()->m_pOwner = &other;
        const QByteArray bytes = Store([&](CArchive& ar) {
            ar.WriteObject(&other);
            ar.WriteObject(dim.get());
        });
        // The true owner is put back at once, because the same dimension is used again below.
        dim->GetDimStr()->m_pOwner = dim.get();
        // The line is read without trouble and it is the second read that fails. The smart pointer
        // then frees the line when the exception passes.
        EXPECT_EQ(LoadError(bytes, [](CArchive& ar) {
                      std::unique_ptr<CObject> a(ar.ReadObject(nullptr));
                      std::unique_ptr<CObject> b(ar.ReadObject(nullptr));
                  }),
                  CArchiveException::badIndex);
    }
    // The dimension's label is also its attached label.
    {
        CVQDimStr* label = dim->GetDimStr();
        // The attached label is written first, as part of the common shape record, so the full
        // label stands there. The dimension's own label slot then holds only a reference back to
        // it, and this is what the reader must refuse.
        dim->SetAttachedLabel(label);
        const QByteArray bytes = Store([&](CArchive& ar) { ar.WriteObject(dim.get()); });
        // Detached again so that the label has a single holder when the dimension is destroyed.
        dim->DetachLabel();
        EXPECT_EQ(LoadError(bytes, [](CArchive& ar) { std::unique_ptr<CObject> a(ar.ReadObject(nullptr)); }),
                  CArchiveException::badIndex);
    }
    // Cut anywhere: an end of file, nothing leaked.
    for (int n = 0; n < good.size(); n += 7)
        EXPECT_EQ(LoadError(good.left(n), [](CArchive& ar) { std::unique_ptr<CObject> a(ar.ReadObject(nullptr)); }),
                  CArchiveException::endOfFile)
            << n;
}

TEST_F(AssocDim, ACopyHasALabelOfItsOwn)
{
    auto dim = Horizontal();
    dim->GetDimStr()->m_value = "2.00\"";
    std::unique_ptr<CVQShape> copy = dim->CreateCopy();
    auto* copied = dynamic_cast<CVQLineDim*>(copy.get());
    ASSERT_NE(copied, nullptr);
    ASSERT_NE(copied->GetDimStr(), nullptr);
    EXPECT_NE(copied->GetDimStr(), dim->GetDimStr());
    // The copied label must point to the copy. An owner left at the original would dangle once the
    // original is gone.
    EXPECT_EQ(copied->GetDimStr()->m_pOwner, copied);
    EXPECT_EQ(copied->GetDimStr()->m_value, "2.00\"");
    // A plain copy of the members would leave this pointer aimed at the original's format, so the
    // copy has to set it anew.
    EXPECT_EQ(copied->m_geometry.m_pFormat, &copied->m_format);
    // Ownership is released first, so that the smart pointer does not free the copy a second time
    // after DeleteCopy.
    CVQShape::DeleteCopy(copy.release());
}

} // namespace
