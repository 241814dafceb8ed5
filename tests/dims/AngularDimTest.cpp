// Angular dimensions: the sweep that the small-angle choice asks for, the
// witness lines, the extension toward text outside the angle, the measured
// angle and its texts, the arc's hit test and the edge that moves.

#include "DimTestSupport.h"

#include "dims/DimArithmetic.h"
#include "dims/VQAngularDim.h"
#include "model/LinkVertex.h"
#include "model/VQArcShape.h"
#include "model/VQLineShape.h"
#include "platform/Language.h"
#include "support/EnglishUnitSymbols.h"
#include "support/ScriptedShapeView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

// The point at a distance from (0, 0) in a direction, as the geometry
// places its points.
LongPoint At(double distance, double degrees)
{
    return dimmath::PointAt(P(0, 0), F(distance), Degrees(degrees));
}

DimFormat AngularFormat()
{
    DimFormat f;
    f.Init(DimFormat::kAngular, 0);
    return f;
}

struct SweepCase {
    const char* name;
    bool small;
    double text;            // direction of T at distance 50
    std::function<void(DimFormat&)> format;
    std::int32_t direction;
    double d1, d2, l;       // directions on the arc of radius 50
    double tAfter;          // direction of T afterwards
};

void Plain(DimFormat&) {}

class AngularDimSweep : public ::testing::TestWithParam<SweepCase> {};

// Lines from the vertex (0, 0) at 30 and 120 degrees, the defining points
// 100 out.
TEST_P(AngularDimSweep, CoversTheAngleAskedForAndExtendsTowardTheText)
{
    const SweepCase& c = GetParam();
    const DimStandard standard = UnitStandard();
    DimFormat format = AngularFormat();
    c.format(format);
    AngularDimGeometry g;
    g.m_pStandard = &standard;
    g.m_pFormat = &format;
    g.m_vertex = P(0, 0);
    g.m_p0 = At(100, 30);
    g.m_point2 = At(100, 120);
    g.m_location = At(50, c.text);
    CalcAngularDimPoints(c.small, g, CMapper());
    EXPECT_EQ(g.m_direction, c.direction);
    EXPECT_TRUE(Near(g.m_dimStart, At(50, c.d1)));
    EXPECT_TRUE(Near(g.m_dimEnd, At(50, c.d2)));
    EXPECT_TRUE(Near(g.m_extensionEnd, At(50, c.l)));
    EXPECT_EQ(g.m_leaderEnd, g.m_extensionEnd);
    EXPECT_TRUE(Near(g.m_location, At(50, c.tAfter)));
    EXPECT_EQ(g.m_textAnchor, g.m_location);
    EXPECT_EQ(g.m_textAlign, 0);
    EXPECT_EQ(g.m_textAngle, 0);
}

const SweepCase kSweepCases[] = {
    {"SmallTextInside", true, 60, Plain, 1, 30, 120, 120, 60},
    // Beyond the second line: the arc runs on from 120 to the text.
    {"SmallTextBeyondTheSecondLine", true, 200, Plain, 1, 30, 120, 200, 200},
    // Beyond the first line: the ends exchange so the arc runs on from 30.
    {"SmallTextBeyondTheFirstLine", true, 350, Plain, 2, 120, 30, 350, 350},
    {"ReflexTextInside", false, 250, Plain, 2, 30, 120, 120, 250},
    // In the small angle, which the reflex dimension does not measure.
    {"ReflexTextInTheSmallAngle", false, 60, Plain, 1, 120, 30, 60, 60},
    {"SmallTextCentredOnTheBisector", true, 200, [](DimFormat& f) { f.m_textCentered = true; }, 1, 30, 120, 120, 75},
    {"ReflexTextCentredOnTheBisector", false, 60, [](DimFormat& f) { f.m_textCentered = true; }, 2, 30, 120, 120,
     255},
};

INSTANTIATE_TEST_SUITE_P(Sweeps, AngularDimSweep, ::testing::ValuesIn(kSweepCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AngularDimWitness, FromTheGapToBeyondTheArc)
{
    const DimStandard standard = UnitStandard();   // gap 2, extension 3
    const DimFormat format = AngularFormat();
    const struct {
        double distance;   // of the first defining point
        double start, end;
    } cases[] = {
        {100, 98, 47},   // outside the arc: from the point in toward the arc and past it
        {20, 22, 53},    // inside the arc: outward past the arc
        {51, 49, 49},    // within the gap of the arc: none
    };
    for (const auto& c : cases) {
        AngularDimGeometry g;
        g.m_pStandard = &standard;
        g.m_pFormat = &format;
        g.m_p0 = At(c.distance, 30);
        g.m_point2 = At(100, 120);
        g.m_location = At(50, 60);
        CalcAngularDimPoints(true, g, CMapper());
        EXPECT_TRUE(Near(g.m_witness1Start, At(c.start, 30))) << c.distance;
        EXPECT_TRUE(Near(g.m_witness1End, At(c.end, 30))) << c.distance;
    }
}

class AngularDim : public ::testing::Test {
protected:
    EnglishUnitSymbols m_units;
    static std::unique_ptr<CVQAngularDim> Make(bool small, double text, const DimFormat& format = AngularFormat())
    {
        auto dim = std::make_unique<CVQAngularDim>(UnitStandard(), format, 6, 6, small);
        dim->m_geometry.m_vertex = P(200, 200);
        dim->m_geometry.m_p0 = P(200, 200) + At(100, 30);
        dim->m_geometry.m_point2 = P(200, 200) + At(100, 120);
        dim->m_geometry.m_location = P(200, 200) + At(50, text);
        dim->ApplyDimFormat(CMapper());
        return dim;
    }
};

TEST_F(AngularDim, MeasuresTheSmallOrTheReflexAngleAndLimitsAddTheTolerances)
{
    EXPECT_TRUE(NearAngle(Make(true, 60)->GetMeasuredAngle(), 90));
    EXPECT_TRUE(NearAngle(Make(false, 250)->GetMeasuredAngle(), 270));

    ScriptedShapeView view;
    // Angles as the drawing writes them: whole degrees three wide.
    const struct {
        short tolerance;
        std::string value, tolerance1, tolerance2;
    } cases[] = {
        {DimFormat::kNoTolerance, " 90\xB0", "", ""},
        {DimFormat::kToleranceOne, " 90\xB0", "\xB1  1\xB0", ""},
        {DimFormat::kToleranceTwo, " 90\xB0", "+  1\xB0", "-  2\xB0"},
        {DimFormat::kToleranceLimits, "", " 91\xB0", " 88\xB0"},
    };
    for (const auto& c : cases) {
        DimFormat format = AngularFormat();
        format.m_toleranceKind = c.tolerance;
        format.m_tolerance1 = 1;
        format.m_tolerance2 = 2;
        auto dim = Make(true, 60, format);
        dim->UpdateMeasureText(view);
        CString value, t1, t2;
        dim->GetDimStr()->GetTexts(value, t1, t2);
        EXPECT_EQ(value, c.value) << c.tolerance;
        EXPECT_EQ(t1, c.tolerance1) << c.tolerance;
        EXPECT_EQ(t2, c.tolerance2) << c.tolerance;
        EXPECT_EQ(dim->GetDimStr()->GetShapePoint(0), dim->m_geometry.m_location);
    }
}

TEST_F(AngularDim, TheArcIsHitOnlyWithinItsSweep)
{
    auto dim = Make(true, 60);   // arc of radius 50 about (200, 200) from 30 to 120 degrees
    dim->SetDimStr(nullptr);
    CMapper mapper;
    auto device = [](const LongPoint& p) { return POINT{FixedToWholeUnits(p.x), FixedToWholeUnits(p.y)}; };
    EXPECT_TRUE(dim->HitTestOutline(device(P(200, 200) + At(50, 75)), mapper));
    EXPECT_TRUE(dim->HitTestOutline(device(P(200, 200) + At(52, 100)), mapper));
    EXPECT_FALSE(dim->HitTestOutline(device(P(200, 200) + At(50, 200)), mapper));
    EXPECT_FALSE(dim->HitTestOutline(device(P(200, 200) + At(40, 75)), mapper));
    // The witness line along the first line, from 98 out to 47.
    EXPECT_TRUE(dim->HitTestOutline(device(P(200, 200) + At(80, 30)), mapper));

    // With the text beyond 120 the extension counts too.
    auto outside = Make(true, 200);
    outside->SetDimStr(nullptr);
    EXPECT_TRUE(outside->HitTestOutline(device(P(200, 200) + At(50, 170)), mapper));
    EXPECT_FALSE(outside->HitTestOutline(device(P(200, 200) + At(50, 260)), mapper));
}

TEST_F(AngularDim, TheVertexFollowsTheEdgeItIsTiedTo)
{
    ScriptedShapeView view;
    auto dim = Make(true, 60);
    // The first line moves up by 20: the vertex is where it meets the
    // second line again, and P1 lies on the moved line's first vertex.
    CVQLineShape first(P(200, 180), P(200, 180) + At(100, 30), 0);
    dim->UpdateFromLinkedShape(&view, 0, &first, 1, 0);
    EXPECT_EQ(dim->m_geometry.m_p0, P(200, 180) + At(100, 30));
    LongPoint expected;
    ASSERT_TRUE(IntersectLines(first.m_ends[1], first.m_ends[0], dim->m_geometry.m_point2, P(200, 200), expected));
    EXPECT_EQ(dim->m_geometry.m_vertex, expected);
    EXPECT_TRUE(NearAngle(dim->GetMeasuredAngle(), 90));

    // Parallel to the other line: the vertex goes half way between the points.
    auto parallel = Make(true, 60);
    const LongPoint p2 = parallel->m_geometry.m_point2;
    CVQLineShape along(P(500, 500), P(500, 500) + At(100, 120), 0);
    parallel->UpdateFromLinkedShape(&view, 0, &along, 1, 0);
    EXPECT_EQ(parallel->m_geometry.m_p0, along.m_ends[1]);
    EXPECT_EQ(parallel->m_geometry.m_vertex, dimmath::Midpoint(P(200, 200) + At(100, 30), p2));

    // Vertices the edge does not have change nothing.
    const AngularDimGeometry before = dim->m_geometry;
    dim->UpdateFromLinkedShape(&view, 0, &first, 5, 0);
    EXPECT_EQ(dim->m_geometry.m_vertex, before.m_vertex);
    EXPECT_EQ(dim->m_geometry.m_p0, before.m_p0);
}

TEST_F(AngularDim, ResizeSetsTheDirectionsAndTheRadius)
{
    auto dim = Make(true, 60);
    ResizeInfo info;
    int handle = 0;
    dim->GetResizeInfo(info, handle);
    EXPECT_TRUE(NearAngle(info.m_slots[0].angle, 30));
    EXPECT_TRUE(NearAngle(info.m_slots[1].angle, 120));
    EXPECT_NEAR(info.m_slots[2].length, F(50), 2);
    info.m_slots[0].angle = 0;
    info.m_slots[1].angle = Degrees(90);
    info.m_slots[2].length = F(70);
    dim->ApplyResizeInfo(info, handle);
    EXPECT_TRUE(Near(dim->m_geometry.m_p0, P(300, 200)));
    EXPECT_TRUE(Near(dim->m_geometry.m_point2, P(200, 100)));
    EXPECT_TRUE(Near(dim->m_geometry.m_location, P(200, 200) + At(70, 60)));
    EXPECT_EQ(dim->GetSizeFieldsDescriptor(), kAngularDimensionSizeFields);
}

TEST_F(AngularDim, BreaksIntoWitnessLinesAndArcs)
{
    auto dim = Make(true, 200);
    std::vector<CVQShape*> parts;
    dim->Decompose(parts);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_NE(dynamic_cast<CVQLineShape*>(parts[0]), nullptr);
    EXPECT_NE(dynamic_cast<CVQLineShape*>(parts[1]), nullptr);
    auto* arc = dynamic_cast<CVQArcShape*>(parts[2]);
    auto* extension = dynamic_cast<CVQArcShape*>(parts[3]);
    ASSERT_NE(arc, nullptr);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(arc->GetShapePoint(0), P(200, 200));
    EXPECT_EQ(arc->GetShapePoint(1), dim->m_geometry.m_dimStart);
    EXPECT_EQ(arc->GetShapePoint(2), dim->m_geometry.m_dimEnd);
    EXPECT_EQ(arc->m_direction, dim->m_geometry.m_direction);
    EXPECT_EQ(extension->GetShapePoint(1), dim->m_geometry.m_dimEnd);
    EXPECT_EQ(extension->GetShapePoint(2), dim->m_geometry.m_extensionEnd);
    for (CVQShape* part : parts) {
        EXPECT_EQ(part->m_pen.m_endMarks, 0);
        delete part;
    }
}

} // namespace
