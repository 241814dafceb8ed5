// Radius and diameter dimensions: the geometry by text position, the radius
// of circles and ellipses, the handles and their drags with and without a
// link to the measured object, the Resize palette and the symbols.

#include "DimTestSupport.h"

#include "dims/VQDimLine.h"
#include "dims/VQRadialDim.h"
#include "model/LinkVertex.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQLineShape.h"
#include "platform/Language.h"
#include "support/EnglishUnitSymbols.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

namespace {

// Checks radius and diameter dimensions from the bare geometry calculation up to the finished
// shape. Table-driven cases feed CalcRadialDimPoints a text position and a format and compare the
// points it works out. The fixture tests then build whole dimensions with Make, move handles
// through Drag, and read the centre, radius and text position back from m_geometry. A scripted
// view stands behind the drags and holds the links, so the same drag can be tried with and without
// a measured circle. The remaining tests cover resizing, the symbol in the value text and breaking
// a dimension into separate shapes.
DimFormat RadialFormat()
{
    DimFormat f;
    f.Init(DimFormat::kRadial, 1);   // no leader, leading symbol
    // With horizontal text the expected text angle is 0. The along-line case overrides this field
    // and expects 90 degrees.
    f.m_textDisplay = DimFormat::kHorizontal;
    return f;
}

// One row of the geometry table. The text position t and the format change go in. The points d1
// and d2 are compared with the ends of the dimension line, l with the extension end, e with the
// leader end and anchor with the text anchor.
struct RadialCase {
    const char* name;
    BYTE kind;
    LongPoint t;
    // Applied to a fresh RadialFormat before the calculation, so a row states only what differs
    // from that format. It must hold a callable, since calling an empty std::function throws.
    std::function<void(DimFormat&)> format;
    LongPoint d1, d2, l, e, anchor;
    std::int16_t align;
    Fixed textAngle;
};

// For rows that use the format unchanged.
void Plain(DimFormat&) {}

class RadialDimPoints : public ::testing::TestWithParam<RadialCase> {};

// A circle of radius 50 about (100, 100).
TEST_P(RadialDimPoints, PlacesTheLineAndTheTextByTheLocation)
{
    const RadialCase& c = GetParam();
    const DimStandard standard = UnitStandard();
    DimFormat format = RadialFormat();
    c.format(format);
    RadialDimGeometry g;
    // The geometry keeps plain pointers to the two locals above, so both have to outlive the
    // calculation.
    g.m_pStandard = &standard;
    g.m_pFormat = &format;
    g.m_p0 = P(100, 100);
    g.m_radius = F(50);
    g.m_location = c.t;
    // Worked through for a radius with its text at (200, 100): the text lies 100 to the right of
    // the centre, the line stops on the outline at 100 + 50 = 150, and the extension covers the
    // rest up to 200.
    CalcRadialDimPoints(c.kind, g, CMapper());
    EXPECT_EQ(g.m_dimStart, c.d1);
    EXPECT_EQ(g.m_dimEnd, c.d2);
    EXPECT_EQ(g.m_extensionEnd, c.l);
    EXPECT_EQ(g.m_leaderEnd, c.e);
    EXPECT_EQ(g.m_textAnchor, c.anchor);
    EXPECT_EQ(g.m_textAlign, c.align);
    EXPECT_EQ(g.m_textAngle, c.textAngle);
}

// The text at x 200 is outside the outline at x 150, so most rows expect an extension. When the
// text is inside or centred, the extension end falls on the line's end at 150 instead. A leader
// shifts its end and the text anchor by 5 from the text position, to 205 for the left leader and
// 195 for the right one.
const RadialCase kRadialCases[] = {
    {"RadiusTextInside", CVQRadialDim::kRadius, P(130, 100), Plain,
     P(100, 100), P(150, 100), P(150, 100), P(150, 100), P(130, 100), 0, 0},
    // Outside on the right the text ends at T.
    {"RadiusTextOutsideRight", CVQRadialDim::kRadius, P(200, 100), Plain,
     P(100, 100), P(150, 100), P(200, 100), P(200, 100), P(200, 100), CVQDimStr::kAlignLeft, 0},
    {"RadiusTextOutsideLeft", CVQRadialDim::kRadius, P(0, 100), Plain,
     P(100, 100), P(50, 100), P(0, 100), P(0, 100), P(0, 100), CVQDimStr::kAlignRight, 0},
    {"DiameterTextOutsideRight", CVQRadialDim::kDiameter, P(200, 100), Plain,
     P(50, 100), P(150, 100), P(200, 100), P(200, 100), P(200, 100), CVQDimStr::kAlignLeft, 0},
    {"DiameterLeaderLeft", CVQRadialDim::kDiameter, P(200, 100),
     [](DimFormat& f) { f.m_leader = DimFormat::kLeaderLeft; },
     P(50, 100), P(150, 100), P(200, 100), P(205, 100), P(205, 100), CVQDimStr::kAlignRight, 0},
    {"DiameterLeaderRight", CVQRadialDim::kDiameter, P(200, 100),
     [](DimFormat& f) { f.m_leader = DimFormat::kLeaderRight; },
     P(50, 100), P(150, 100), P(200, 100), P(195, 100), P(195, 100), CVQDimStr::kAlignLeft, 0},
    {"DiameterTextCentred", CVQRadialDim::kDiameter, P(200, 100),
     [](DimFormat& f) { f.m_textCentered = true; },
     P(50, 100), P(150, 100), P(150, 100), P(150, 100), P(100, 100), 0, 0},
    // Up the screen: the line reads at 90 degrees.
    {"RadiusAlongLineAbove", CVQRadialDim::kRadius, P(100, 30),
     [](DimFormat& f) { f.m_textDisplay = DimFormat::kAlongLine; },
     P(100, 100), P(100, 50), P(100, 30), P(100, 30), P(100, 30), 0, kAngle90},
};

// The row's name becomes part of the test's name, so it must be unique in the table and use only
// letters, digits or underscores, as gtest demands.
INSTANTIATE_TEST_SUITE_P(Positions, RadialDimPoints, ::testing::ValuesIn(kRadialCases),
                         [](const auto& info) { return std::string(info.param.name); });

class RadialDim : public ::testing::Test {
protected:
    EnglishUnitSymbols m_units;
    // The centre (100, 100) and the radius 50 are fixed here, and the numbers expected by the
    // tests below are worked out from them.
    static std::unique_ptr<CVQRadialDim> Make(BYTE kind, const LongPoint& t,
                                              const DimFormat& format = RadialFormat())
    {
        auto dim = std::make_unique<CVQRadialDim>(UnitStandard(), format, 6, 6, kind, P(100, 100), F(50), t);
        dim->ApplyDimFormat(CMapper());
        return dim;
    }
    // Drags a handle of the dimension to the point and completes it.
    static void Drag(CVQRadialDim& dim, int handle, const LongPoint& to, ScriptedShapeView& view)
    {
        std::unique_ptr<CTrackContext> track = dim.CreateTrackContext(handle, nullptr, view.GetMapper());
        // A failed ASSERT returns from this helper only, and the calling test runs on. It also
        // requires the helper to return void.
        ASSERT_TRUE(track);
        // The view has to be set before the move, because it carries the links that decide whether
        // the radius may change.
        track->m_pView = &view;
        dim.TrackMove(to.x, to.y, *track);
        dim.TrackComplete(*track);
    }
};

TEST_F(RadialDim, RadiusOfCirclesAndEllipsesInTheDirectionOfTheText)
{
    const auto circle = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
    circle->SetShapePoint(0, P(100, 100));
    circle->SetShapePoint(1, P(130, 100));
    RadialDimGeometry g;
    g.m_p0 = P(100, 100);
    // The text is 200 from the centre, yet the radius comes out as 30: the text gives a direction,
    // and the length is taken from the outline.
    g.m_location = P(100, 300);
    CVQRadialDim::RadiusFromShape(g, *circle);
    EXPECT_EQ(g.m_radius, F(30));

    // An ellipse 100 by 50 about (0, 0), turned by 0 and by 30 degrees.
    const struct {
        Fixed rotation;
        double direction;    // of the text from the centre
        // For 45 degrees x and y are both about 44.72, and the distance from the centre is 44.72
        // times the square root of 2, or 63.25. In the turned rows the angle that counts is
        // direction less rotation: 120 - 30 = 90 gives the short half axis, 50.
        double expected;
    } cases[] = {
        {0, 0, 100}, {0, 90, 50}, {0, 180, 100},
        // At 45 degrees: x = y = 1 / sqrt(1/100^2 + 1/50^2), as near as the
        // short vector that gives the direction allows.
        {0, 45, 63.2456},
        {Degrees(30), 30, 100}, {Degrees(30), 120, 50},
    };
    for (const auto& c : cases) {
        CVQEllipse ellipse(CVQRectangle::kCentreDrawn);
        for (int i = 0; i < 4; ++i)
            ellipse.SetShapePoint(i, RotatePointAbout(LongRect{F(-100), F(-50), F(100), F(50)}.GetCorner(i),
                                                      c.rotation, P(0, 0)));
        // The corners are already turned, and the rotation has to agree with them for the ellipse
        // to be read as 100 by 50. The check that follows stops the test if it is not.
        ellipse.m_rotation = c.rotation;
        ASSERT_TRUE(Near(ellipse.GetRadii(), P(100, 50), 2));
        g.m_p0 = P(0, 0);
        g.m_location = RotatePointAbout(P(300, 0), Degrees(c.direction), P(0, 0));
        CVQRadialDim::RadiusFromShape(g, ellipse);
        // Fixed carries 16 fraction bits, so dividing by 65536 gives plain units, and the
        // tolerance is 0.15 of a unit.
        EXPECT_NEAR(g.m_radius / 65536.0, c.expected, 0.15) << c.direction << " at " << c.rotation;
    }
}

TEST_F(RadialDim, HandlesAndTheirDragsWithoutALink)
{
    ScriptedShapeView view;
    // A radius: handle 0 the centre, handle 1 on the outline toward the text.
    auto radius = Make(CVQRadialDim::kRadius, P(130, 100));
    EXPECT_EQ(radius->GetHandle(0), P(100, 100));
    EXPECT_EQ(radius->GetHandle(1), P(150, 100));
    // Dragging the centre handle of a radius leaves both the centre and the radius as they were.
    Drag(*radius, 0, P(120, 120), view);
    EXPECT_EQ(radius->m_geometry.m_p0, P(100, 100));
    EXPECT_EQ(radius->m_geometry.m_radius, F(50));
    // The outline handle dragged up: the text turns with it, the radius is the drag's.
    Drag(*radius, 1, P(100, 30), view);
    EXPECT_EQ(radius->m_geometry.m_radius, F(70));
    // The text was 30 to the right of the centre and keeps that distance as it turns, which puts
    // it at 100 - 30 = 70. The radius is the distance of the drag point, 100 - 30 = 70.
    EXPECT_EQ(radius->m_geometry.m_location, P(100, 70));
    EXPECT_EQ(radius->m_geometry.m_dimEnd, P(100, 30));

    // A diameter: the end opposite the drag stays, the centre moves half way.
    auto diameter = Make(CVQRadialDim::kDiameter, P(200, 100));
    EXPECT_EQ(diameter->GetHandle(0), P(50, 100));
    EXPECT_EQ(diameter->GetHandle(1), P(150, 100));
    Drag(*diameter, 1, P(170, 100), view);
    // The left end stays at 50 while the right goes to 170, so the centre is (50 + 170) / 2 = 110
    // and the radius (170 - 50) / 2 = 60.
    EXPECT_EQ(diameter->m_geometry.m_p0, P(110, 100));
    EXPECT_EQ(diameter->m_geometry.m_radius, F(60));
    EXPECT_EQ(diameter->GetHandle(0), P(50, 100));
    Drag(*diameter, 0, P(30, 100), view);
    EXPECT_EQ(diameter->GetHandle(1), P(170, 100));
    // This starts from the result of the previous drag: the right end stays at 170, the left goes
    // to 30, and the centre returns to 100 with radius 70.
    EXPECT_EQ(diameter->m_geometry.m_p0, P(100, 100));
    EXPECT_EQ(diameter->m_geometry.m_radius, F(70));
    // The text stayed on the side it was.
    EXPECT_GT(diameter->m_geometry.m_location.x, diameter->m_geometry.m_p0.x);
}

TEST_F(RadialDim, ALinkedDimensionReadsItsRadiusFromTheObject)
{
    ScriptedShapeView view;
    auto circle = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
    circle->SetShapePoint(0, P(100, 100));
    circle->SetShapePoint(1, P(150, 100));
    auto dim = Make(CVQRadialDim::kDiameter, P(200, 100));
    // The two entries share the number 1, which ties the circle to the dimension. Both refer to
    // the whole object, not to a single vertex.
    view.m_links.AddTail(new CLinkVertex(1, circle.get(), kWholeObjectVertex));
    view.m_links.AddTail(new CLinkVertex(1, dim.get(), kWholeObjectVertex));

    // Dragging the outline does not change the radius.
    Drag(*dim, 1, P(100, 20), view);
    EXPECT_EQ(dim->m_geometry.m_radius, F(50));
    EXPECT_EQ(dim->m_geometry.m_p0, P(100, 100));
    // The drag only turns the text about the centre: it was 100 to the right and is now 100 above.
    // The drag point is 80 from the centre, but the radius stays at the circle's 50.
    EXPECT_EQ(dim->m_geometry.m_location, P(100, 0));

    // The circle grows and moves: the dimension takes its centre and radius,
    // the text stays.
    circle->SetShapePoint(0, P(140, 100));
    circle->SetShapePoint(1, P(140, 20));
    // The circle was changed directly, so the test itself has to tell the dimension. The new
    // radius is the distance from (140, 100) to (140, 20), which is 80.
    dim->FollowLinkedVertex(&view, kWholeObjectVertex, circle.get(), kWholeObjectVertex);
    EXPECT_EQ(dim->m_geometry.m_p0, P(140, 100));
    EXPECT_EQ(dim->m_geometry.m_radius, F(80));
    EXPECT_EQ(dim->m_geometry.m_location, P(100, 0));
    EXPECT_EQ(view.InvalidationsOf(dim.get()) > 0, true);

    // Following itself changes nothing.
    dim->FollowLinkedVertex(&view, kWholeObjectVertex, dim.get(), kWholeObjectVertex);
    EXPECT_EQ(dim->m_geometry.m_radius, F(80));
}

TEST_F(RadialDim, TheResizePaletteGivesTheDiameterOrTheRadius)
{
    auto diameter = Make(CVQRadialDim::kDiameter, P(200, 100));
    ResizeInfo info;
    int handle = 0;
    diameter->GetResizeInfo(info, handle);
    // The slot holds the full diameter, twice the radius of 50. Writing 10 back therefore gives a
    // radius of 5, while the radius kind below takes the length as it is.
    EXPECT_EQ(info.m_slots[0].length, F(100));
    info.m_slots[0].length = F(10);
    diameter->ApplyResizeInfo(info, handle);
    EXPECT_EQ(diameter->m_geometry.m_radius, F(5));

    auto radius = Make(CVQRadialDim::kRadius, P(200, 100));
    radius->GetResizeInfo(info, handle);
    // The slot still held 10 from the diameter, so reading 50 shows that GetResizeInfo overwrites
    // it.
    EXPECT_EQ(info.m_slots[0].length, F(50));
    info.m_slots[0].length = F(10);
    radius->ApplyResizeInfo(info, handle);
    EXPECT_EQ(radius->m_geometry.m_radius, F(10));
    EXPECT_EQ(radius->GetSizeFieldsDescriptor(), kDimensionSizeFields);
}

struct SymbolCase {
    const char* name;
    BYTE kind;
    short symbol;
    short tolerance;
    // The expected texts use single-byte character codes. In the table a hex escape is split from
    // the digits after it, which would otherwise be read as part of the escape.
    std::string value, tolerance1;
};

// WithParamInterface adds the parameter to the existing fixture. TestWithParam would bring in a
// second gtest Test base and make its members ambiguous.
class RadialDimSymbols : public RadialDim, public ::testing::WithParamInterface<SymbolCase> {};

TEST_P(RadialDimSymbols, MarkTheValueButNotLimits)
{
    const SymbolCase& c = GetParam();
    ScriptedShapeView view;
    InchMapper mapper;
    // The view and ApplyDimFormat are given the same mapper, so the layout and the measured text
    // work to one scale.
    view.m_mapper = &mapper;
    DimFormat format = RadialFormat();
    format.m_radiusSymbol = c.symbol;
    format.m_toleranceKind = c.tolerance;
    // Rows with tolerance kind 0 expect these amounts not to show. With limits, the first
    // tolerance text is the upper limit, 1.00 + 0.25 = 1.25, without a symbol.
    format.m_tolerance1 = 0.25;
    format.m_tolerance2 = 0.25;
    auto dim = std::make_unique<CVQRadialDim>(UnitStandard(), format, 6, 6, c.kind, P(100, 100), F(36), P(200, 100));
    dim->ApplyDimFormat(mapper);
    // Writes the measured value into the label, so it has to run before the texts are read.
    dim->UpdateMeasureText(view);
    CString value, tolerance1, tolerance2;
    dim->GetDimStr()->GetTexts(value, tolerance1, tolerance2);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(tolerance1, c.tolerance1);
}

// A radius of 36 units: half an inch; the diameter an inch.
const SymbolCase kSymbolCases[] = {
    {"LeadingDiameter", CVQRadialDim::kDiameter, DimFormat::kSymbolLeading, 0, "\xD8" "1.00\"", ""},
    {"LeadingRadius", CVQRadialDim::kRadius, DimFormat::kSymbolLeading, 0, "R0.50\"", ""},
    {"TrailingDiameter", CVQRadialDim::kDiameter, DimFormat::kSymbolTrailing, 0, "1.00\"D", ""},
    {"TrailingRadius", CVQRadialDim::kRadius, DimFormat::kSymbolTrailing, 0, "0.50\"R", ""},
    {"NoSymbol", CVQRadialDim::kDiameter, DimFormat::kNoSymbol, 0, "1.00\"", ""},
    {"OneTolerance", CVQRadialDim::kRadius, DimFormat::kSymbolLeading, DimFormat::kToleranceOne, "R0.50\"",
     "\xB1" "0.25\""},
    {"LimitsTakeNoSymbol", CVQRadialDim::kDiameter, DimFormat::kSymbolLeading, DimFormat::kToleranceLimits, "",
     "1.25\""},
};

INSTANTIATE_TEST_SUITE_P(Symbols, RadialDimSymbols, ::testing::ValuesIn(kSymbolCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RadialDim, ARadiusShowsNoMarkAtTheCentre)
{
    // Broken apart: the dimension line carries the end mark only.
    auto radius = Make(CVQRadialDim::kRadius, P(200, 100));
    radius->m_startMark = 2;
    radius->m_endMark = 6;
    std::vector<CVQShape*> parts;
    // The parts become the caller's to delete. Their order matters to the checks below, which
    // reach them by index.
    radius->Decompose(parts);
    ASSERT_EQ(parts.size(), 3u);   // label, dimension line, extension
    auto* line = dynamic_cast<CVQDimLine*>(parts[1]);
    ASSERT_NE(line, nullptr);
    // The end mark sits in the upper four bits and the start mark in the lower. A radius drops its
    // start mark 2 and gives 0x60, while the diameter below keeps both and gives 0x62.
    EXPECT_EQ(line->m_pen.m_endMarks, 0x60);
    EXPECT_EQ(line->GetAttachedLabel(), parts[0]);
    EXPECT_EQ(line->m_ends[0], P(100, 100));
    EXPECT_EQ(line->m_ends[1], P(150, 100));
    auto* extension = dynamic_cast<CVQLineShape*>(parts[2]);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(extension->m_ends[1], P(200, 100));
    // The label is first in the list and is deleted before the line, so the line must let go of it
    // beforehand.
    line->DetachLabel();
    for (CVQShape* part : parts)
        delete part;

    // The text is 20 from the centre, inside the radius of 50, so there is no extension and only
    // two parts come out.
    auto diameter = Make(CVQRadialDim::kDiameter, P(120, 100));
    diameter->m_startMark = 2;
    diameter->m_endMark = 6;
    // The old entries point to deleted shapes and must go before the vector is filled again.
    parts.clear();
    diameter->Decompose(parts);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1]->m_pen.m_endMarks, 0x62);
    static_cast<CVQDimLine*>(parts[1])->DetachLabel();
    for (CVQShape* part : parts)
        delete part;
}

} // namespace
