/*
 * Checks the scale and grid tables and the document methods that work on them. A flag or unit code
 * picks the English or the metric table, and an index into it leads to a ratio, a name and a list
 * of grid steps; index -1 stands for the document's custom scale. Grid spacing also depends on the
 * unit code, resolution and layer scale held by the document, so the tests set these before
 * asking. Ratios are kept as pairs of whole numbers, which lets most results be compared exactly.
 */
#include "document/ScaleTables.h"
#include "document/SolvaneDoc.h"
#include "platform/Resources.h"

#include "DocumentTestSupport.h"

#include <gtest/gtest.h>

namespace {

// The test framework builds a new fixture for each test, so the EnglishInterface base is set up
// and taken down around each one. The expected names and labels are the English ones.
class Scales : public ::testing::Test, protected EnglishInterface {};

TEST_F(Scales, TableEntriesAndNames)
{
    // Entry 0 is not a scale: its denominator is the last index of the table, 26 for English and
    // 23 for metric.
    EXPECT_EQ(ScaleTableEntry(true, 0), (ScalePair{0, 26}));
    EXPECT_EQ(ScaleTableEntry(true, 9), (ScalePair{3, 48}));
    EXPECT_EQ(ScaleTableEntry(true, 11), (ScalePair{3, 96}));
    EXPECT_EQ(ScaleTableEntry(true, 25), (ScalePair{1, 60000}));
    EXPECT_EQ(ScaleTableEntry(true, 26), (ScalePair{65535, 65535}));
    EXPECT_EQ(ScaleTableEntry(false, 0), (ScalePair{0, 23}));
    EXPECT_EQ(ScaleTableEntry(false, 8), (ScalePair{2, 5}));
    EXPECT_EQ(ScaleTableEntry(false, 21), (ScalePair{1, 1250}));
    // Outside the table (a damaged file) reads as 1 : 1.
    EXPECT_EQ(ScaleTableEntry(false, 24), (ScalePair{1, 1}));
    EXPECT_EQ(ScaleTableEntry(true, -5), (ScalePair{1, 1}));

    EXPECT_EQ(LoadString(ScaleNameId(true, 4)), "1 : 1");
    EXPECT_EQ(LoadString(ScaleNameId(true, 7)), "1 1/2\" = 1'");
    EXPECT_EQ(LoadString(ScaleNameId(true, 16)), "1\"= 10'");
    EXPECT_EQ(LoadString(ScaleNameId(true, 25)), "1\" = 5K'");
    EXPECT_EQ(LoadString(ScaleNameId(false, 1)), "10 : 1");
    EXPECT_EQ(LoadString(ScaleNameId(false, 22)), "1 : 2500");
    EXPECT_EQ(LoadString(ScaleNameId(false, 23)), "Automatic");
    // The last entry of both tables shares one name, "Automatic".
    EXPECT_EQ(ScaleNameId(true, 26), ScaleNameId(false, 23));
}

TEST_F(Scales, Lookups)
{
    // Pairs are compared as they stand, not reduced: 3:96 is found at index 11, but the equal 1:32
    // is not. A miss still sets the index, to the 1:1 entry of the table, 4 for English and 6 for
    // metric.
    const struct {
        int unitCode;
        ScalePair ratio;
        bool found;
        int index;
    } finds[] = {
        {0x4000, {1, 32}, false, 4}, {0x4000, {3, 96}, true, 11}, {0x404, {1, 192}, true, 15},
        {1, {1, 50}, true, 13},       {3, {1, 3}, false, 6},       {0x4002, {65535, 65535}, true, 26},
    };
    for (const auto& c : finds) {
        int index = -7;
        EXPECT_EQ(FindScaleIndex(index, c.unitCode, c.ratio), c.found) << c.ratio.denominator;
        EXPECT_EQ(index, c.index) << c.ratio.denominator;
    }
    // The new unit code comes before the old one. Metric 1:50 (index 13) has no English match, so
    // the result is false and index 4, which is 1:1. Index -1 also becomes 1:1, but counts as a
    // success.
    const struct {
        int index;
        int newCode;
        int oldCode;
        bool ok;
        int result;
    } converts[] = {
        {6, 0x4000, 1, true, 4},  {13, 0x4000, 1, false, 4}, {4, 0, 0x4000, true, 6},
        {5, 1, 0x404, true, 7},   {-1, 0x4000, 1, true, 4},  {10, 1, 0x4000, false, 6},
    };
    for (const auto& c : converts) {
        int index = c.index;
        EXPECT_EQ(ConvertScaleIndex(index, c.newCode, c.oldCode), c.ok) << c.index;
        EXPECT_EQ(index, c.result) << c.index;
    }
}

TEST_F(Scales, Resolutions)
{
    const struct {
        int unitCode;
        int resolution;
    } cases[] = {{0, 28}, {3, 28}, {0x403, 72}, {0x404, 72}, {0x4000, 72}, {0x4001, 72}, {0x4002, 86}};
    for (const auto& c : cases)
        EXPECT_EQ(ResolutionForUnitCode(c.unitCode), c.resolution) << c.unitCode;

    CSolvaneDoc doc;
    doc.SetResolution(28);
    // The resolution already in use gives 0.0, not 1.0. Otherwise 28 counts as 28 x 2.54 = 71.12
    // to the inch, and the unknown value 5 counts as 1.
    EXPECT_EQ(doc.GetResolutionRatio(28), 0.0);
    EXPECT_DOUBLE_EQ(doc.GetResolutionRatio(72), 72.0 / 71.12);
    EXPECT_DOUBLE_EQ(doc.GetResolutionRatio(86), 71.666666667 / 71.12);
    EXPECT_DOUBLE_EQ(doc.GetResolutionRatio(5), 1.0 / 71.12);
}

TEST_F(Scales, NearestAndFittingScales)
{
    CSolvaneDoc doc;
    EXPECT_EQ(doc.FindNearestScaleIndex(1, 3), 6);       // 1:4 is the first at most 1:3
    EXPECT_EQ(doc.FindNearestScaleIndex(5, 0), 4);       // no denominator: 1 : 1
    // The search takes the first scale that is not larger than the one asked for. 100:1 stops at
    // the first entry, while 1:1000000 is smaller than every entry and gives -1.
    EXPECT_EQ(doc.FindNearestScaleIndex(100, 1), 1);
    EXPECT_EQ(doc.FindNearestScaleIndex(1, 1000000), -1);
    doc.SetCustomScale(1, 100);
    EXPECT_EQ(doc.GetCustomScaleIndex(), 15);            // 1:192; 1:96 is larger

    doc.AddLayer();
    doc.ChooseScaleToFit(1000.0);   // 4X makes 4000 points
    EXPECT_EQ(doc.DefaultLayerScale(), 2);
    EXPECT_EQ(doc.GetActiveLayer()->m_scaleIndex, 2);
    // The chosen scale must reach the default, the active layer and the dimension unit alike.
    EXPECT_EQ(doc.DimUnit().m_scaleIndex, 2);
    doc.ChooseScaleToFit(5000.0);   // 1:2 makes 2500; 1:1 5000 is too large
    EXPECT_EQ(doc.DefaultLayerScale(), 5);
    doc.SetUnitCode(1);
    doc.ChooseScaleToFit(1.0e9);    // nothing fits: the metric default
    EXPECT_EQ(doc.DefaultLayerScale(), 6);
}

TEST_F(Scales, GridChoicesAndSpacing)
{
    CSolvaneDoc doc;
    doc.SetUnitCode(0x4000);   // decimal inches
    doc.SetDefaultLayerScale(4);
    doc.AddLayer();
    std::vector<CString> labels;
    ASSERT_TRUE(doc.GetGridChoices(labels));
    EXPECT_EQ(labels, (std::vector<CString>{"0.010\"", "0.050\"", "0.100\"", "0.200\"", "0.250\""}));

    // Spacing is a fraction of drawing points: 72 / 20 = 3.6 is kept as 18/5, and 86 / 100 as
    // 43/50. Choice 0 and choices without an entry give 0/1.
    const struct {
        int unitCode;
        bool english;
        int resolution;
        int scale;
        int choice;
        ScalePair spacing;
    } cases[] = {
        {0x4000, true, 72, 4, 2, {18, 5}},     // 72 x 1/20 inch
        {0x4000, true, 72, 4, 0, {0, 1}},      // no grid
        {0x4000, true, 72, 4, 6, {0, 1}},      // past the choices
        {1, false, 28, 6, 3, {14, 5}},         // 1 mm = 28 / 10
        {0x403, true, 72, 1, 1, {0, 1}},       // fractional inches at 10X: no entry
        {0x4002, true, 86, 4, 1, {43, 50}},    // decimal feet: 1/100 of a tenth
        {1, false, 28, 21, 1, {0, 1}},         // metric 1:1250 has no choices
    };
    for (const auto& c : cases) {
        doc.SetUnitCode(c.unitCode);
        doc.SetEnglishUnits(c.english);
        doc.SetResolution(c.resolution);
        doc.GetActiveLayer()->m_scaleIndex = c.scale;
        // Starts from a value that is no valid answer, so the 0/1 cases show that it was really
        // written.
        ScalePair spacing{7, 7};
        doc.GetGridSpacing(c.choice, spacing);
        EXPECT_EQ(spacing, c.spacing) << c.unitCode << " scale " << c.scale << " choice " << c.choice;
    }
}

TEST_F(Scales, CustomScalesUseTheNearestTableGrid)
{
    CSolvaneDoc doc;
    doc.SetUnitCode(0x4000);
    doc.SetCustomScale(1, 3);
    doc.SetDefaultLayerScale(-1);
    doc.AddLayer();
    // 1:3 lies between 1:2 (index 5) and 1:4: the grid of 1:2, choice 1 a
    // step of 1/200 inch, moved from 1:2 to 1:3.
    const GridEntry* entry = doc.GetGridTableEntry(-1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->scaleIndex, 5);
    ScalePair spacing;
    doc.GetGridSpacing(1, spacing);
    // 72 / 200 = 0.36 points at 1:2 becomes 0.36 x 2 / 3 = 0.24 at 1:3, which is 6/25.
    EXPECT_EQ(spacing, (ScalePair{6, 25}));
    // Larger than every table scale: the first entry.
    doc.SetCustomScale(20, 1);
    EXPECT_EQ(doc.GetGridTableEntry(-1)->scaleIndex, 1);
}

TEST_F(Scales, GridLabelsOfEachTable)
{
    EXPECT_EQ(LoadString(GridTableForUnitCode(0x4001).labelBase + 17), "1' (12\")");
    EXPECT_EQ(LoadString(GridTableForUnitCode(0x403).labelBase + 25), "1K'");
    EXPECT_EQ(LoadString(GridTableForUnitCode(2).labelBase + 41), "100M");
    EXPECT_EQ(LoadString(GridTableForUnitCode(0x4002).labelBase + 26), "2500'");
    // Step 0 of each step array holds the number of steps.
    EXPECT_EQ(GridTableForUnitCode(0x4000).steps[0].denominator, 50);
    // 18 steps and the count in front of them.
    EXPECT_EQ(GridTableForUnitCode(0).steps.size(), 19u);
    EXPECT_EQ(GridTableForUnitCode(0x4002).steps[51].denominator, 15);
}

} // namespace
