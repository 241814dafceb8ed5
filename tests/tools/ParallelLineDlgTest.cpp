// The Parallel Line Setup dialog: merging the settings of several parallel
// objects, taking only the settings chosen, and what the dialog shows and
// writes back.

#include "document/SolvaneDoc.h"
#include "kernel/ParallelAttr.h"
#include "tools/ParallelLineDlg.h"
#include "view/ViewTestSupport.h"
#include "widgets/NumberEdit.h"

#include <QRadioButton>

#include <gtest/gtest.h>

namespace {

// The arguments follow the order alignment, end caps, joints, width. The fill is left as the
// constructor sets it, so two records built here can differ in those four settings only and can be
// compared whole.
ParallelAttr Attr(std::int16_t alignment, std::int16_t caps, std::int16_t joints, Fixed width)
{
    ParallelAttr attr(1);
    attr.m_alignment = alignment;
    attr.m_endCaps = caps;
    attr.m_lineJoints = joints;
    attr.m_width = width;
    return attr;
}

// Each row merges its second record with the same first one and compares the complete result, so a
// setting that agrees must survive while one that differs is marked: -1 for the three choices,
// kParallelWidthDiffers for the width. In the third row caps 3 against 1 and joints 0 against 1
// both become -1, while alignment 1 and 9 points stay.
TEST(ParallelSettings, MergingMarksEverySettingThatDiffers)
{
    struct Row {
        const char* name;
        ParallelAttr second;
        ParallelAttr merged;
    };
    const ParallelAttr first = Attr(1, 3, 0, Pt(9));
    const Row rows[] = {
        {"the same", Attr(1, 3, 0, Pt(9)), Attr(1, 3, 0, Pt(9))},
        {"the width", Attr(1, 3, 0, Pt(10)), Attr(1, 3, 0, kParallelWidthDiffers)},
        {"caps and joints", Attr(1, 1, 1, Pt(9)), Attr(1, -1, -1, Pt(9))},
        {"everything", Attr(2, 0, 1, Pt(1)), Attr(-1, -1, -1, kParallelWidthDiffers)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MergeParallelAttrs({&first, &row.second}), row.merged);
        // The order does not matter for the markers.
        const ParallelAttr reversed = MergeParallelAttrs({&row.second, &first});
        EXPECT_EQ(reversed.m_alignment == -1, row.merged.m_alignment == -1);
        EXPECT_EQ(reversed.m_width == kParallelWidthDiffers, row.merged.m_width == kParallelWidthDiffers);
    }
}

TEST(ParallelSettings, MarkedSettingsKeepTheObjectsOwnAndItsFill)
{
    ParallelAttr own = Attr(2, 1, 1, Pt(12));
    // Set on the object's record alone, so the checks below show that the fill comes from there.
    own.m_fill.m_value = 0x01000005;
    // Only the end caps carry a real choice here, so the result mixes both records: alignment 2,
    // joints 1 and 12 points from the object, caps 3 from the choice.
    const ParallelAttr chosen = Attr(-1, 3, -1, kParallelWidthDiffers);
    const ParallelAttr result = TakeChosenParallelSettings(own, chosen);
    EXPECT_EQ(result.m_alignment, 2);
    EXPECT_EQ(result.m_endCaps, 3);
    EXPECT_EQ(result.m_lineJoints, 1);
    EXPECT_EQ(result.m_width, Pt(12));
    EXPECT_EQ(result.m_fill, own.m_fill);
    // With nothing marked, all four settings are replaced, zeros included, since 0 is a valid
    // choice and not a marker. The fill still stays the object's own.
    EXPECT_EQ(TakeChosenParallelSettings(own, Attr(0, 0, 0, Pt(1))), [&] {
        ParallelAttr expected = Attr(0, 0, 0, Pt(1));
        expected.m_fill = own.m_fill;
        return expected;
    }());
}

class ParallelLineDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetInterfaceLanguage(UiLanguage::English);
        MakeInchDrawing(m_doc);
    }
    CSolvaneDoc m_doc;
};

TEST_F(ParallelLineDialog, ItShowsTheRecordAndWritesTheChoicesOnOkOnly)
{
    ParallelAttr attr = Attr(1, 2, 1, Pt(18));
    {
        CParallelLineDlg dialog(&attr, &m_doc);
        EXPECT_TRUE(dialog.AlignmentButton(1)->isChecked());
        EXPECT_TRUE(dialog.EndCapsButton(2)->isChecked());
        EXPECT_TRUE(dialog.JointsButton(1)->isChecked());
        EXPECT_EQ(dialog.WidthEdit()->GetUnitValue(), Pt(18));
        // Alignment goes from 1 to 0 before the dialog is rejected. The record is compared after
        // the dialog is destroyed, so neither step may write the change back.
        dialog.AlignmentButton(0)->setChecked(true);
        dialog.reject();
    }
    EXPECT_EQ(attr, Attr(1, 2, 1, Pt(18)));
    {
        CParallelLineDlg dialog(&attr, &m_doc);
        // Each of the four settings gets a value different from the record's, so one that was not
        // written back would show in the final comparison.
        dialog.AlignmentButton(2)->setChecked(true);
        dialog.EndCapsButton(0)->setChecked(true);
        dialog.JointsButton(0)->setChecked(true);
        dialog.WidthEdit()->SetUnitValue(CNumberEdit::kLength, Pt(36));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(attr, Attr(2, 0, 0, Pt(36)));
}

TEST_F(ParallelLineDialog, WidthsStayBetweenNothingAndTwoHundredFiftySixPoints)
{
    ParallelAttr attr = Attr(1, 3, 0, Pt(9));
    CParallelLineDlg dialog(&attr, &m_doc);
    // The range reads in the drawing's units, from 0 to 256 points.
    CNumberEdit limit;
    limit.SetDocument(&m_doc);
    // A second edit on the same document formats the limit, so the expected upper end follows the
    // drawing's units instead of being spelled out.
    limit.SetUnitValue(CNumberEdit::kLength, CParallelLineDlg::kMaxWidth);
    const QString range = dialog.GetRangeText();
    ASSERT_TRUE(range.startsWith('(')) << range.toStdString();
    EXPECT_TRUE(range.endsWith(" - " + limit.text() + ")")) << range.toStdString();
    CNumberEdit lower;
    lower.SetDocument(&m_doc);
    // Starts from 5 points so that the 0 read at the end can only come from the text entered
    // below.
    lower.SetUnitValue(CNumberEdit::kLength, Pt(5));
    // Drops the opening bracket and keeps what stands before the first " - ", which is the lower
    // end of the range.
    lower.setText(range.mid(1).section(QStringLiteral(" - "), 0, 0));
    lower.OnKillFocus();
    EXPECT_EQ(lower.GetUnitValue(), 0);
    // A width past the limit is brought back to it.
    dialog.WidthEdit()->SetUnitValue(CNumberEdit::kLength, Pt(300));
    // The width is read from the record only after accepting, so 300 points must have become 256
    // by then.
    dialog.accept();
    EXPECT_EQ(attr.m_width, CParallelLineDlg::kMaxWidth);
}

// A marked choice checks no button and a marked width leaves the edit empty. Accepting must write
// those markers back unchanged; only the end caps, chosen here, turn from -1 into 3, and the
// unmarked joints keep their 0.
TEST_F(ParallelLineDialog, DifferingSettingsStayMarkedUnlessChosen)
{
    ParallelAttr attr = Attr(-1, -1, 0, kParallelWidthDiffers);
    CParallelLineDlg dialog(&attr, &m_doc);
    for (int v = 0; v < 3; ++v)
        EXPECT_FALSE(dialog.AlignmentButton(v)->isChecked()) << v;
    EXPECT_TRUE(dialog.WidthEdit()->text().isEmpty());
    dialog.EndCapsButton(3)->setChecked(true);
    dialog.accept();
    EXPECT_EQ(attr, Attr(-1, 3, 0, kParallelWidthDiffers));
}

}  // namespace
