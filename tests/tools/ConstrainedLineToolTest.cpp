// Lines held to an angle step: where each step changes to the next, the
// end moved onto the stepped direction with its rounding, and the tools
// 41005 to 41009 through the view.

#include "ToolTestSupport.h"

#include "ids/CommandIds.h"
#include "tools/ConstrLineSketcher.h"

#include <cmath>
#include <numbers>

namespace {

// An end 500 points from the start in the direction (whole degrees,
// counterclockwise on the screen).
LongPoint EndAt(const LongPoint& start, double degrees)
{
    const double a = degrees * std::numbers::pi / 180.0;
    return LongPoint{start.x + Fixed(std::lround(500.0 * 65536.0 * std::cos(a))),
                     start.y - Fixed(std::lround(500.0 * 65536.0 * std::sin(a)))};
}

// The whole degree of the stepped direction of a result.
int StepOf(const LongPoint& start, const LongPoint& end)
{
    return int(std::lround(VectorToFixedAngle(end - start) / 65536.0)) % 360;
}

TEST(ConstrainToStep, EachStepChangesToTheNextAtItsOwnDegree)
{
    struct Case {
        int step;
        int degrees;
        int expected;
    };
    // The even steps change one degree before the middle, the odd ones at
    // the whole degree below it. A step onto a multiple of 45 degrees ends
    // in the 45-degree constraint, which turns a diagonal only once the
    // smaller offset exceeds half the larger (26.57 degrees): the step of
    // 45 therefore keeps its neighbours up to there.
    const Case cases[] = {
        {90, 43, 0},   {90, 44, 90},  {90, 133, 90}, {90, 134, 180}, {90, 313, 270}, {90, 314, 0},
        {45, 22, 0},   {45, 26, 0},   {45, 27, 45},  {45, 63, 45},   {45, 64, 90},   {15, 36, 30},
        {15, 37, 45},  {30, 13, 0},   {30, 14, 30},  {30, 43, 30},   {30, 44, 60},   {15, 6, 0},
        {15, 7, 15},   {5, 1, 0},     {5, 2, 5},     {5, 356, 355},  {5, 357, 0},
    };
    const LongPoint start = P(300, 300);
    for (const Case& c : cases) {
        const LongPoint end = CConstrLineSketcher::ConstrainToStep(start, EndAt(start, c.degrees), c.step);
        EXPECT_EQ(StepOf(start, end), c.expected) << "step " << c.step << " at " << c.degrees;
    }
}

TEST(ConstrainToStep, QuarterAndHalfTurnsAndDiagonalsAreExact)
{
    const LongPoint start = P(300, 300);
    // 90: the end's x becomes the start's; 0 and 180: its y.
    EXPECT_EQ(CConstrLineSketcher::ConstrainToStep(start, P(310, 100), 90), P(300, 100));
    EXPECT_EQ(CConstrLineSketcher::ConstrainToStep(start, P(100, 290), 90), P(100, 300));
    EXPECT_EQ(CConstrLineSketcher::ConstrainToStep(start, P(500, 310), 30), P(500, 300));
    // 45: both offsets equal, the larger one kept.
    EXPECT_EQ(CConstrLineSketcher::ConstrainToStep(start, P(400, 190), 45), P(410, 190));
    EXPECT_EQ(CConstrLineSketcher::ConstrainToStep(start, P(200, 410), 15), P(190, 410));
}

TEST(ConstrainToStep, OtherStepsKeepTheEndsXAndRoundItsY)
{
    // y = start.y + (end.x - start.x) x tan, on the screen's y-down
    // sine, rounded to the nearest 1/65536 with halves away from zero; a
    // truncation would give the value in the last column.
    struct Case {
        LongPoint start;
        LongPoint end;
        int step;
        Fixed y;
        Fixed truncated;
    };
    const Case cases[] = {
        {P(0, 0), P(100, -50), 30, -3783723, -3783722},          // 30 degrees
        {P(10, 20), P(-70, -33), 30, -1716258, -1716258},        // 150
        {P(5, 5), P(40, -17), 15, -996623, -996622},             // 30
        {P(0, 0), P(-60, 25), 15, 2270234, 2270233},             // 210
        {P(3.3, -2.2), P(77.7, -31.1), 5, -1918854, -1918853},   // 20
    };
    for (const Case& c : cases) {
        const LongPoint end = CConstrLineSketcher::ConstrainToStep(c.start, c.end, c.step);
        EXPECT_EQ(end.x, c.end.x);
        EXPECT_EQ(end.y, c.y) << c.end.x << ", " << c.end.y;
    }
}

class ConstrainedLineTool : public ToolFixture {};

TEST_F(ConstrainedLineTool, TheRightAngleStepTurnsAt44Degrees)
{
    struct Case {
        double degrees;
        LongPoint end;
    };
    // From (300, 300) to the whole point 100 points away: (372, 231) and
    // (373, 232).
    const Case cases[] = {
        {44, P(300, 231)},   // vertical: the end's x becomes the start's
        {43, P(373, 300)},   // horizontal: its y
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        RemoveAll();
        const double a = c.degrees * std::numbers::pi / 180.0;
        const double x = std::round(300 + 100 * std::cos(a));
        const double y = std::round(300 - 100 * std::sin(a));
        MoveTo(x, y);
        ReleaseAt(x, y);
        EXPECT_TRUE(Run(kToolLine90, 300, 300));
        ASSERT_NE(OnlyLine(), nullptr);
        EXPECT_EQ(OnlyLine()->m_ends[0], P(300, 300));
        EXPECT_EQ(OnlyLine()->m_ends[1], c.end);
        EXPECT_EQ(OnlyLine()->m_angleLock, 90);
    }
}

TEST_F(ConstrainedLineTool, EachToolHasItsStepAndShiftDrawsFreely)
{
    const int steps[] = {90, 45, 30, 15, 5};
    for (UINT tool = kToolLine90; tool <= kToolLine5; ++tool) {
        SCOPED_TRACE(tool);
        RemoveAll();
        // Shift held: the end stays where the pointer is, the lock is the step.
        MoveTo(437, 251, MK_SHIFT);
        const POINT c = ClientOf(437, 251);
        m_script.Add(TrackEvent::Release(MK_LBUTTON, c.x, c.y, MK_SHIFT), 10);
        EXPECT_TRUE(Run(tool, 300, 300));
        ASSERT_NE(OnlyLine(), nullptr);
        EXPECT_EQ(OnlyLine()->m_ends[1], P(437, 251));
        EXPECT_EQ(OnlyLine()->m_angleLock, steps[tool - kToolLine90]);
    }
}

TEST_F(ConstrainedLineTool, ReleasingShiftWithTheMouseStillConstrainsAgain)
{
    MoveTo(437, 251, MK_SHIFT);
    Key(VK_SHIFT, false);
    ReleaseAt(437, 251);
    EXPECT_TRUE(Run(kToolLine90, 300, 300));
    ASSERT_NE(OnlyLine(), nullptr);
    EXPECT_EQ(OnlyLine()->m_ends[1], P(437, 300));
}

}  // namespace
