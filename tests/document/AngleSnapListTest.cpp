/*
 * Drives a list of snap angles and then the document's snapping with it. An angle format gives the
 * choices: 0 counts in degrees, a negative value in that many units to the circle. Selection index
 * and number of divisions are two views of one setting, and setting either updates the other; -1
 * and 0 mean that nothing is chosen. A change of format drops the choice, so the format comes
 * before the selection. A document snaps with the list last handed to it.
 */
#include "document/AngleSnapList.h"
#include "document/SolvaneDoc.h"
#include "platform/Resources.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

class AngleSnap : public ::testing::Test, protected EnglishInterface {};

// The choices without the degree sign that follows each in a degree format.
std::vector<std::string> Bare(const AngleSnapList& list)
{
    const CString degree = LoadString(653);
    std::vector<std::string> out;
    for (const CString& choice : list.GetChoices()) {
        std::string s = choice;
        // The sign is cut only from a longer text ending in it; unit choices pass through
        // unchanged.
        if (!degree.empty() && s.size() > degree.size() && s.ends_with(degree))
            s.resize(s.size() - degree.size());
        out.push_back(s);
    }
    return out;
}

TEST_F(AngleSnap, ChoicesByUnitsToTheCircle)
{
    // -256 begins with 32, an eighth of the circle, and goes on below 1 in halves; -12 and -400
    // end at 1.
    const struct {
        int format;
        std::vector<std::string> choices;
    } cases[] = {
        {0, {"45", "40", "36", "30", "24", "20", "18", "15", "12", "10", "9", "8", "6", "5", "4", "3", "2", "1"}},
        {-256, {"32", "16", "8", "4", "2", "1", "1/2", "1/4", "1/8"}},
        {-100, {"20", "10", "5", "2", "1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64"}},
        {-1, {"1", "1/2", "1/4", "1/8", "1/16", "1/32", "1/64", "1/128", "1/256"}},
        {-12, {"2", "1"}},
        {-7, {"1"}},
        {-400, {"50", "40", "25", "20", "16", "10", "8", "5", "4", "2", "1"}},
        // A large prime costs no more than its square root.
        {-2147483647, {"2147483647", "1"}},
    };
    for (const auto& c : cases) {
        AngleSnapList list;
        list.SetAngleFormat(c.format);
        EXPECT_EQ(Bare(list), c.choices) << c.format;
        EXPECT_EQ(list.GetSelection(), -1);
        EXPECT_EQ(list.GetDivisions(), 0);
    }
}

TEST_F(AngleSnap, DegreeChoicesCarryTheDegreeSign)
{
    AngleSnapList list;
    ASSERT_EQ(list.GetChoices().size(), 18u);
    EXPECT_EQ(list.GetChoices()[7], "15" + LoadString(653));
    list.SetAngleFormat(-256);
    EXPECT_EQ(list.GetChoices()[0], "32");
}

// A new list has the choices a list built afresh has, whatever lists made
// before it went through.
TEST_F(AngleSnap, ANewListIsTheDefaultWhateverCameBefore)
{
    AngleSnapList changed;
    changed.SetAngleFormat(-256);
    ASSERT_TRUE(changed.Select(0));
    // Going to -256 and back makes the degree choices anew; setting format 0 on a new list would
    // do nothing, since it has that format already.
    AngleSnapList rebuilt;
    rebuilt.SetAngleFormat(-256);
    rebuilt.SetAngleFormat(0);
    const AngleSnapList fresh;
    EXPECT_EQ(Bare(fresh), Bare(rebuilt));
    EXPECT_EQ(fresh.GetChoices(), rebuilt.GetChoices());
    EXPECT_EQ(fresh.GetSelection(), -1);
    EXPECT_EQ(fresh.GetDivisions(), 0);
    EXPECT_EQ(fresh.GetAngleFormat(), 0);
    EXPECT_NE(Bare(changed), Bare(fresh));
}

TEST_F(AngleSnap, SelectingSetsTheDivisions)
{
    AngleSnapList list;
    ASSERT_TRUE(list.Select(7));   // 15 degrees
    // Divisions are the circle over the step: 360 / 15 = 24 here, and 256 / (1/4) = 1024 further
    // down.
    EXPECT_EQ(list.GetDivisions(), 24);
    EXPECT_EQ(list.GetSelection(), 7);
    ASSERT_TRUE(list.Select(0));   // 45 degrees
    EXPECT_EQ(list.GetDivisions(), 8);
    // The 18 choices have indexes 0 to 17, and -1 clears the choice. 18 and -2 are refused and
    // leave the selection as it was.
    EXPECT_FALSE(list.Select(18));
    EXPECT_FALSE(list.Select(-2));
    EXPECT_EQ(list.GetSelection(), 0);
    ASSERT_TRUE(list.Select(-1));
    EXPECT_EQ(list.GetDivisions(), 0);
    EXPECT_EQ(list.GetSelection(), -1);

    list.SetAngleFormat(-256);
    ASSERT_TRUE(list.Select(7));   // 1/4 unit
    EXPECT_EQ(list.GetDivisions(), 1024);
    ASSERT_TRUE(list.Select(2));   // 8 units
    EXPECT_EQ(list.GetDivisions(), 32);
}

TEST_F(AngleSnap, DivisionsSelectTheirChoice)
{
    AngleSnapList list;
    list.SetDivisions(24);
    EXPECT_EQ(list.GetSelection(), 7);
    list.SetDivisions(7);   // 51 degrees: no choice
    EXPECT_EQ(list.GetSelection(), -1);
    list.SetAngleFormat(-256);
    EXPECT_EQ(list.GetDivisions(), 0);
    // 256 / 512 is 1/2, the entry at index 6.
    list.SetDivisions(512);   // half a unit
    EXPECT_EQ(list.GetSelection(), 6);
    // The same format again changes nothing.
    list.SetAngleFormat(-256);
    EXPECT_EQ(list.GetDivisions(), 512);
    EXPECT_EQ(list.GetSelection(), 6);
}

TEST_F(AngleSnap, SnappingDirections)
{
    CSolvaneDoc doc;
    const LongPoint fixed{IntToFixed(10), IntToFixed(10)};
    const auto snap = [&](LongPoint moving, bool toggle) {
        // The point is rewritten in place; snap takes a copy, so the points passed in keep their
        // values.
        doc.SnapToAngle(&moving, &fixed, toggle);
        return moving;
    };
    // Snap off: nothing unless toggled, then 45-degree steps.
    const LongPoint nearlyFlat{IntToFixed(110), IntToFixed(13)};
    EXPECT_EQ(snap(nearlyFlat, false), nearlyFlat);
    EXPECT_EQ(snap(nearlyFlat, true), (LongPoint{IntToFixed(110), IntToFixed(10)}));
    const LongPoint nearlyDiagonal{IntToFixed(110), IntToFixed(-80)};
    const LongPoint diagonal = snap(nearlyDiagonal, true);
    EXPECT_EQ(std::abs(diagonal.x - fixed.x), std::abs(diagonal.y - fixed.y));

    // 15-degree steps: x stays and y goes onto the snapped line.
    AngleSnapList fifteen = doc.AngleSnap();
    // The list is a copy: the document snaps with it only after SetAngleSnap.
    fifteen.Select(7);
    doc.SetAngleSnap(fifteen);
    const LongPoint moving{IntToFixed(110), IntToFixed(-17)};   // about 15.1 degrees
    const LongPoint snapped = snap(moving, false);
    EXPECT_EQ(snapped.x, moving.x);
    // y grows downwards, so the line rises to 10 - 26.79 = -16.79 at x = 110.
    const double expected = 10.0 - 100.0 * std::tan(15.0 * std::numbers::pi / 180.0);
    EXPECT_NEAR(snapped.y / 65536.0, expected, 1e-4);
    // Near vertical: the x of the fixed point.
    EXPECT_EQ(snap(LongPoint{IntToFixed(12), IntToFixed(-90)}, false).x, fixed.x);
    // The held key switches snapping off.
    EXPECT_EQ(snap(moving, true), moving);
}

} // namespace
