// The linear dimension's geometry: witness lines, dimension line, extension,
// leader and text place for each kind, text position and text display.

#include "DimTestSupport.h"

#include "dims/VQLineDim.h"
#include "model/VQDimStr.h"

#include <gtest/gtest.h>

#include <functional>
#include <cstdlib>
#include <utility>
#include <string>

namespace {

struct LineCase {
    const char* name;
    int kind;
    Fixed angle;
    LongPoint a, b, t;
    std::function<void(DimFormat&)> format;
    // Expected.
    LongPoint a2, b2, d1, d2, l, e, anchor;
    std::int16_t align;
    Fixed textAngle;
    LongPoint w1a, w1b, w2a, w2b;
    bool swapped;
};

void Plain(DimFormat&) {}

class LineDimPoints : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineDimPoints, DerivesEveryPointFromTheAnchorsAndTheLocation)
{
    const LineCase& c = GetParam();
    const DimStandard standard = UnitStandard();
    DimFormat format = LinearFormat();
    c.format(format);
    LineDimGeometry g;
    g.m_pStandard = &standard;
    g.m_pFormat = &format;
    g.m_p0 = c.a;
    g.m_anchor2 = c.b;
    g.m_location = c.t;
    CMapper mapper;
    EXPECT_EQ(CalcLineDimPoints(c.kind, c.angle, g, mapper), c.swapped);
    EXPECT_EQ(g.m_p0, c.a2);
    EXPECT_EQ(g.m_anchor2, c.b2);
    EXPECT_EQ(g.m_dimStart, c.d1);
    EXPECT_EQ(g.m_dimEnd, c.d2);
    EXPECT_EQ(g.m_extensionEnd, c.l);
    EXPECT_EQ(g.m_leaderEnd, c.e);
    EXPECT_EQ(g.m_textAnchor, c.anchor);
    EXPECT_EQ(g.m_textAlign, c.align);
    EXPECT_EQ(g.m_textAngle, c.textAngle);
    EXPECT_EQ(g.m_witness1Start, c.w1a);
    EXPECT_EQ(g.m_witness1End, c.w1b);
    EXPECT_EQ(g.m_witness2Start, c.w2a);
    EXPECT_EQ(g.m_witness2End, c.w2b);
}

// Horizontal cases measure from A (10, 50) to B (110, 60); the vertical ones
// from A (50, 10) to B (60, 110). Gap 2, extension 3, leader 5.
const LineCase kLineCases[] = {
    {"HorizontalTextBetweenTheAnchors", 0, 0, P(10, 50), P(110, 60), P(60, 20), Plain,
     P(10, 50), P(110, 60), P(10, 20), P(110, 20), P(110, 20), P(110, 20), P(60, 20), 0, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), false},
    {"HorizontalTextBeyondB", 0, 0, P(10, 50), P(110, 60), P(150, 20), Plain,
     P(10, 50), P(110, 60), P(10, 20), P(110, 20), P(150, 20), P(150, 20), P(150, 20), CVQDimStr::kAlignRight, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), false},
    // Beyond A the anchors swap, the witness lines stay where they are.
    {"HorizontalTextBeyondASwaps", 0, 0, P(10, 50), P(110, 60), P(-40, 20), Plain,
     P(110, 60), P(10, 50), P(110, 20), P(10, 20), P(-40, 20), P(-40, 20), P(-40, 20), CVQDimStr::kAlignLeft, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), true},
    {"HorizontalLineBetweenTheAnchorHeights", 0, 0, P(10, 50), P(110, 60), P(60, 55), Plain,
     P(10, 50), P(110, 60), P(10, 55), P(110, 55), P(110, 55), P(110, 55), P(60, 55), 0, 0,
     P(10, 52), P(10, 58), P(110, 58), P(110, 52), false},
    {"HorizontalWithinTheGapHasNoWitnessLine", 0, 0, P(10, 50), P(110, 60), P(60, 49), Plain,
     P(10, 50), P(110, 60), P(10, 49), P(110, 49), P(110, 49), P(110, 49), P(60, 49), 0, 0,
     P(10, 49), P(10, 49), P(110, 58), P(110, 46), false},
    {"HorizontalTextCentredIgnoresTheLocation", 0, 0, P(10, 50), P(110, 60), P(150, 20),
     [](DimFormat& f) { f.m_textCentered = true; },
     P(10, 50), P(110, 60), P(10, 20), P(110, 20), P(110, 20), P(110, 20), P(60, 20), 0, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), false},
    {"HorizontalNeverTakesALeader", 0, 0, P(10, 50), P(110, 60), P(150, 20),
     [](DimFormat& f) { f.m_leader = DimFormat::kLeaderRight; },
     P(10, 50), P(110, 60), P(10, 20), P(110, 20), P(150, 20), P(150, 20), P(150, 20), CVQDimStr::kAlignRight, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), false},
    // Text display Above on a line running right to left: upright, 4 points up.
    {"HorizontalAboveRunningLeft", 0, 0, P(10, 50), P(110, 60), P(-40, 20),
     [](DimFormat& f) { f.m_textDisplay = DimFormat::kAbove; },
     P(110, 60), P(10, 50), P(110, 20), P(10, 20), P(-40, 20), P(-40, 20), P(-40, 16), CVQDimStr::kAlignAbove, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), true},
    {"VerticalTextBelowB", 1, 0, P(50, 10), P(60, 110), P(20, 150), Plain,
     P(50, 10), P(60, 110), P(20, 10), P(20, 110), P(20, 150), P(20, 150), P(20, 150), CVQDimStr::kAlignBelow, 0,
     P(48, 10), P(17, 10), P(58, 110), P(17, 110), false},
    {"VerticalTextAboveASwapsAndSitsAbove", 1, 0, P(50, 10), P(60, 110), P(20, -40), Plain,
     P(60, 110), P(50, 10), P(20, 110), P(20, 10), P(20, -40), P(20, -40), P(20, -40), CVQDimStr::kAlignAbove, 0,
     P(48, 10), P(17, 10), P(58, 110), P(17, 110), true},
    {"VerticalLeaderRight", 1, 0, P(50, 10), P(60, 110), P(20, 150),
     [](DimFormat& f) { f.m_leader = DimFormat::kLeaderRight; },
     P(50, 10), P(60, 110), P(20, 10), P(20, 110), P(20, 150), P(15, 150), P(15, 150), CVQDimStr::kAlignLeft, 0,
     P(48, 10), P(17, 10), P(58, 110), P(17, 110), false},
    {"VerticalLeaderLeft", 1, 0, P(50, 10), P(60, 110), P(20, 150),
     [](DimFormat& f) { f.m_leader = DimFormat::kLeaderLeft; },
     P(50, 10), P(60, 110), P(20, 10), P(20, 110), P(20, 150), P(25, 150), P(25, 150), CVQDimStr::kAlignRight, 0,
     P(48, 10), P(17, 10), P(58, 110), P(17, 110), false},
    // Along the line downward: turned upright to 90 degrees.
    {"VerticalAlongLine", 1, 0, P(50, 10), P(60, 110), P(20, 60),
     [](DimFormat& f) { f.m_textDisplay = DimFormat::kAlongLine; },
     P(50, 10), P(60, 110), P(20, 10), P(20, 110), P(20, 110), P(20, 110), P(20, 60), 0, kAngle90,
     P(48, 10), P(17, 10), P(58, 110), P(17, 110), false},
    // Above a line read at 90 degrees is to its left on the screen.
    {"VerticalAbove", 1, 0, P(50, 10), P(60, 110), P(20, 60),
     [](DimFormat& f) { f.m_textDisplay = DimFormat::kAbove; },
     P(50, 10), P(60, 110), P(20, 10), P(20, 110), P(20, 110), P(20, 110), P(16, 60), CVQDimStr::kAlignAbove, kAngle90,
     P(48, 10), P(17, 10), P(58, 110), P(17, 110), false},
    {"VerticalBelow", 1, 0, P(50, 10), P(60, 110), P(20, 60),
     [](DimFormat& f) { f.m_textDisplay = DimFormat::kBelow; },
     P(50, 10), P(60, 110), P(20, 10), P(20, 110), P(20, 110), P(20, 110), P(24, 60), CVQDimStr::kAlignBelow, kAngle90,
     P(48, 10), P(17, 10), P(58, 110), P(17, 110), false},
    // A parallel dimension of A (0, 0) and B (0, -100) at 90 degrees, the
    // text 20 to the left: built horizontally in the turned frame.
    {"ParallelUpward", 2, kAngle90, P(0, 0), P(0, -100), P(-20, -50), Plain,
     P(0, 0), P(0, -100), P(-20, 0), P(-20, -100), P(-20, -100), P(-20, -100), P(-20, -50), 0, 0,
     P(-2, 0), P(-23, 0), P(-2, -100), P(-23, -100), false},
    // Perpendicular at 0 degrees measures across like a horizontal one.
    {"PerpendicularAtZero", 3, 0, P(10, 50), P(110, 60), P(60, 20), Plain,
     P(10, 50), P(110, 60), P(10, 20), P(110, 20), P(110, 20), P(110, 20), P(60, 20), 0, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), false},
    {"PerpendicularTakesALeader", 3, 0, P(10, 50), P(110, 60), P(150, 20),
     [](DimFormat& f) { f.m_leader = DimFormat::kLeaderLeft; },
     P(10, 50), P(110, 60), P(10, 20), P(110, 20), P(150, 20), P(155, 20), P(155, 20), CVQDimStr::kAlignRight, 0,
     P(10, 48), P(10, 17), P(110, 58), P(110, 17), false},
    // An unknown kind only places the text: the derived points stay zero.
    {"UnknownKindOnlyPlacesText", 7, 0, P(10, 50), P(110, 60), P(60, 20), Plain,
     P(10, 50), P(110, 60), P(0, 0), P(0, 0), P(0, 0), P(0, 0), P(60, 20), CVQDimStr::kAlignRight, 0,
     P(0, 0), P(0, 0), P(0, 0), P(0, 0), false},
};

INSTANTIATE_TEST_SUITE_P(Kinds, LineDimPoints, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Laying a dimension out again without a change must not move it: the file
// readers, every edit and every format change call it again, so any drift
// accumulates and a file read and written back would change.
TEST(LineDimPoints, LayingOutAgainChangesNothing)
{
    const struct {
        int kind;
        double degrees;
        LongPoint t;
    } cases[] = {
        {2, 30, P(60, 20)},      {2, 17.3, P(60, 20)}, {2, 123.7, P(-40, 20)}, {3, 45, P(60, -30)},
        {3, 301.1, P(-70, 5)},   {2, 30, P(-40, 20)},  {0, 0, P(-40, 20)},     {1, 0, P(20, 150)},
    };
    const DimStandard standard = UnitStandard();
    const DimFormat format = LinearFormat();
    CMapper mapper;
    for (const auto& c : cases) {
        LineDimGeometry g;
        g.m_pStandard = &standard;
        g.m_pFormat = &format;
        g.m_p0 = P(10.3, 50.7);
        g.m_anchor2 = P(110.1, 60.9);
        g.m_location = c.t;
        CalcLineDimPoints(c.kind, Degrees(c.degrees), g, mapper);
        const LineDimGeometry once = g;
        // A layout that exchanged A and B turns the next one about the other
        // anchor, so its derived points may settle a unit apart, then stay.
        CalcLineDimPoints(c.kind, Degrees(c.degrees), g, mapper);
        const LineDimGeometry settled = g;
        for (int i = 0; i < 10; ++i)
            CalcLineDimPoints(c.kind, Degrees(c.degrees), g, mapper);
        const std::string at = std::to_string(c.kind) + " at " + std::to_string(c.degrees);
        // The placed points never move.
        EXPECT_EQ(g.m_p0, once.m_p0) << at;
        EXPECT_EQ(g.m_anchor2, once.m_anchor2) << at;
        EXPECT_EQ(g.m_location, once.m_location) << at;
        using Member = LongPoint LineDimGeometry::*;
        const std::pair<const char*, Member> derived[] = {
            {"D1", &LineDimGeometry::m_dimStart},         {"D2", &LineDimGeometry::m_dimEnd},
            {"W1a", &LineDimGeometry::m_witness1Start},   {"W1b", &LineDimGeometry::m_witness1End},
            {"W2a", &LineDimGeometry::m_witness2Start},   {"W2b", &LineDimGeometry::m_witness2End},
            {"text", &LineDimGeometry::m_textAnchor}};
        for (const auto& [name, p] : derived) {
            EXPECT_EQ(g.*p, settled.*p) << name << ' ' << at;
            // The witness lines follow A and B, so an exchange swaps them.
            if (name[0] == 'W')
                continue;
            EXPECT_LE(std::abs(std::int64_t((g.*p).x) - (once.*p).x), 1) << name << ' ' << at;
            EXPECT_LE(std::abs(std::int64_t((g.*p).y) - (once.*p).y), 1) << name << ' ' << at;
        }
    }
}

TEST(LineDimMeasure, ByKind)
{
    const struct {
        int kind;
        double expected;
    } cases[] = {{0, 30}, {1, 40}, {2, 50}, {3, 0}};
    for (const auto& c : cases) {
        CVQLineDim dim(UnitStandard(), LinearFormat(), 6, 6, c.kind, 0);
        dim.m_geometry.m_p0 = P(10, 70);
        dim.m_geometry.m_anchor2 = P(40, 30);
        EXPECT_EQ(dim.GetMeasuredLength(), F(c.expected)) << c.kind;
    }
}

} // namespace
