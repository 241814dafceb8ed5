// The rulers' units, label steps and ticks at each zoom, the decimals of
// scale ruler labels, and the grid's spacings.

#include "view/SolvaneView.h"
#include "view/RulerMetrics.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct StepsCase {
    int resolution;
    bool english;
    double zoom;
    int unit;
    int labelStep;
    std::vector<int> ticks;
};

TEST(RulerSteps, FollowTheUnitsAndTheZoom)
{
    const StepsCase cases[] = {
        // Inches: eight ticks an inch, one label an inch.
        {72, true, 1.0, 72, 1, {16, 2, 4, 2, 8, 2, 4, 2}},
        {72, true, 2.0, 144, 1, {16, 2, 4, 2, 8, 2, 4, 2}},
        {72, true, 1.5, 108, 1, {16, 2, 4, 2, 8, 2, 4, 2}},
        {72, true, 0.5, 36, 1, {16, 2, 4, 2, 8, 2, 4, 2}},
        // A quarter: the unit stays 72 pixels and covers four inches.
        {72, true, 0.25, 72, 4, {16, 2, 8, 2, 8, 2, 8, 2}},
        // An eighth: ten inches a unit in ten ticks.
        {72, true, 0.125, 90, 10, {16, 2, 2, 2, 2, 8, 2, 2, 2, 2}},
        // Below a quarter otherwise: a foot a unit.
        {72, true, 0.2, 168, 12, {16, 8}},
        // Decimal feet: two ticks a unit.
        {86, true, 1.0, 86, 1, {16, 8}},
        {86, true, 0.25, 86, 4, {16, 8}},
        {86, true, 0.125, 108, 10, {16, 8}},
        {86, true, 0.2, 170, 10, {16, 8}},
        // Metric: two centimetres a unit in four ticks.
        {28, false, 1.0, 56, 2, {16, 4, 8, 4}},
        {28, false, 4.0, 224, 2, {16, 4, 8, 4}},
        {28, false, 0.25, 56, 8, {16, 4, 8, 4}},
        {28, false, 0.125, 70, 20, {16, 4, 8, 4}},
        {28, false, 0.2, 110, 20, {16, 4, 8, 4}},
    };
    for (const StepsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " " << c.zoom);
        int unit = c.resolution;
        int labelStep = 0;
        int n = 0;
        int ticks[10];
        CSolvaneView::CRulerMetrics::GetRulerSteps(unit, labelStep, n, ticks, c.zoom, c.english);
        EXPECT_EQ(unit, c.unit);
        EXPECT_EQ(labelStep, c.labelStep);
        ASSERT_EQ(n, int(c.ticks.size()));
        EXPECT_EQ(std::vector<int>(ticks, ticks + n), c.ticks);
    }
}

TEST(RulerSteps, ScaleRulerLabelsHaveTheirUnitsDecimals)
{
    struct Case {
        int unitCode;
        int scale;
        bool english;
        int precision;
    };
    const Case cases[] = {
        {0, 1, false, 0},      {0, 20, false, 0},     {1, 4, false, 1},      {1, 5, false, 0},
        {2, 4, false, 2},      {2, 8, false, 1},      {2, 9, false, 0},      {3, 4, false, 3},
        {3, 12, false, 2},     {3, 13, false, 0},     {0x4002, 2, true, 3},  {0x4002, 3, true, 2},
        {0x4002, 15, true, 1}, {0x4002, 16, true, 0}, {0x4000, 3, true, 2},  {0x4000, 4, true, 0},
        {0x404, 1, true, 2},   {0x404, 10, true, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSolvaneView::CRulerMetrics::RulerLabelPrecision(c.unitCode, c.scale, c.english), c.precision)
            << c.unitCode << " " << c.scale;
}

TEST(GridMetrics, DotsAndSubdivisionsFollowTheMajorSpacing)
{
    struct Case {
        int resolution;
        int major;
        int dots;
        int subdivision;
    };
    const Case cases[] = {
        // An inch: dots every 9 (placed at 6), subdivisions a quarter inch.
        {72, 72, 9, 18},
        {72, 144, 9, 36},
        {72, 36, 9, 18},
        {72, 18, 9, 18},
        {72, 108, 27, 54},
        // Two centimetres: dots every 7, subdivisions half a centimetre.
        {28, 56, 7, 14},
        {28, 112, 7, 28},
        {28, 14, 7, 14},
        // Decimal feet: a 9 becomes 6 at once.
        {86, 86, 43, 86},
        {86, 344, 43, 86},
        {86, 72, 6, 18},
        // Any other unit: no halving.
        {100, 100, 100, 100},
        {72, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.resolution << " " << c.major);
        const auto m = CSolvaneView::CRulerMetrics::ComputeGridMetrics(c.resolution, c.major);
        EXPECT_EQ(m.dots, c.dots);
        EXPECT_EQ(m.subdivision, c.subdivision);
    }
}

// Labels wider than a ruler unit are written every 2, 5, 10... units, so
// that "10 000 mm" and "11 000 mm" at 1:50 never run into each other; labels
// that fit are written on every unit.
TEST(RulerSteps, LabelsWiderThanAUnitAreWrittenEveryFewUnits)
{
    struct Case {
        int unit;
        int widest;
        int stride;
    };
    const Case cases[] = {
        {56, 20, 1}, {56, 50, 1}, {56, 51, 2}, {56, 80, 2}, {56, 106, 2}, {56, 107, 5},
        {56, 274, 5}, {56, 275, 10}, {14, 60, 5}, {7, 60, 10}, {1, 60, 100}, {56, 0, 1}, {0, 60, 1},
    };
    for (const Case& c : cases) {
        const int stride = CSolvaneView::CRulerMetrics::RulerLabelStride(c.unit, c.widest);
        EXPECT_EQ(stride, c.stride) << c.unit << " " << c.widest;
        if (c.unit > 0) {
            EXPECT_GE(stride * c.unit, c.widest + 6);
        }
    }
}

}  // namespace
