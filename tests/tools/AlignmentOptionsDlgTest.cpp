// The Alignment Options dialog and its clickable pictures: how cells
// combine, the masks they give, the sentence that describes the choice and
// when Align is offered.

#include "ids/EditToolIds.h"
#include "platform/Language.h"
#include "platform/Resources.h"
#include "tools/AlignmentOptionsDlg.h"
#include "tools/AlignmentOptionsWnd.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <vector>

namespace {

using W = CAlignmentOptionsWnd;

// Cells are numbered row by row, so 0 is the top left corner, 1 the top edge, 4 the centre and 8
// the bottom right corner. The result is in ascending order, whatever the order of the clicks.
std::vector<int> Marked(const CAlignmentOptionsWnd& picture)
{
    std::vector<int> cells;
    for (int cell = 0; cell < 9; ++cell)
        if (picture.IsMarked(cell))
            cells.push_back(cell);
    return cells;
}

// GetMask both reads and writes its argument, so start lets a test see which of the bits already
// there survive.
int MaskOf(const CAlignmentOptionsWnd& picture, int start = 0)
{
    int mask = start;
    picture.GetMask(mask);
    return mask;
}

// Each row starts from a fresh picture and clicks its cells in turn. An edge may join other edges,
// while a corner or the centre replaces what was marked; a second click on a marked cell clears
// it.
TEST(AlignmentOptionsWnd, CellsCombineAsEdgesAndStandAloneAsCornersOrCentre)
{
    struct Row {
        const char* name;
        std::vector<int> clicks;
        std::vector<int> marked;
        int mask;
    };
    const Row rows[] = {
        {"top edge", {1}, {1}, W::kTop},
        {"two edges", {1, 3}, {1, 3}, W::kTop | W::kLeft},
        {"opposite edges", {3, 5}, {3, 5}, W::kLeft | W::kRight},
        {"four edges make the centre", {1, 3, 5, 7}, {4}, W::kEdges},
        {"corner after an edge clears it", {1, 8}, {8}, W::kBottom | W::kRight},
        {"edge after a corner clears it", {0, 5}, {5}, W::kRight},
        {"centre alone", {1, 4}, {4}, W::kEdges},
        {"clicked twice", {7, 7}, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAlignmentOptionsWnd picture;
        // One note is expected for each click, however many cells the click changes: the fourth
        // edge of {1, 3, 5, 7} clears three marks and sets the centre, yet the total is 4.
        int notes = 0;
        picture.m_onChanged = [&] { ++notes; };
        for (int cell : row.clicks)
            picture.ToggleCell(cell);
        EXPECT_EQ(Marked(picture), row.marked);
        EXPECT_EQ(MaskOf(picture), row.mask);
        EXPECT_EQ(notes, int(row.clicks.size()));
    }
}

// Two edges that meet are shown as the corner between them, but opposite edges have no cell of
// their own and stay as two marks, such as 1 and 7 for top and bottom.
TEST(AlignmentOptionsWnd, AMaskMarksItsCellsAndKeepsTheDatumBitOutOfThem)
{
    struct Row {
        int mask;
        std::vector<int> marked;
    };
    const Row rows[] = {
        {W::kTop | W::kLeft, {0}},       {W::kTop | W::kRight, {2}},     {W::kBottom | W::kLeft, {6}},
        {W::kBottom | W::kRight, {8}},   {W::kEdges, {4}},              {W::kTop | W::kBottom, {1, 7}},
        {W::kLeft | W::kDatum, {3}},     {W::kDatum, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        CAlignmentOptionsWnd picture;
        picture.SetMask(row.mask);
        EXPECT_EQ(Marked(picture), row.marked);
    }
    // The datum bit of the mask survives reading the cells back, except
    // under the centre, which stands for all four edges alone.
    CAlignmentOptionsWnd picture;
    picture.SetMask(W::kTop);
    // The start value also carries the bottom bit, which no marked cell backs. It must go while
    // the datum bit stays, so kDatum | kBottom comes back as kDatum | kTop.
    EXPECT_EQ(MaskOf(picture, W::kDatum | W::kBottom), W::kDatum | W::kTop);
    picture.SetMask(W::kEdges);
    EXPECT_EQ(MaskOf(picture, W::kDatum), W::kEdges);
}

TEST(AlignmentOptionsWnd, AReleaseInsideThePressedCellTogglesIt)
{
    CAlignmentOptionsWnd picture;
    // Sends the event straight to the picture, with no window system between. The left button
    // counts as held during a press or move and as no longer held in the release.
    auto send = [&](QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(picture.mapToGlobal(at)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&picture, &event);
    };
    send(QEvent::MouseButtonPress, QPoint(30, 10));
    // A pixel away from the press, so that a click need not end on the very point where it began.
    send(QEvent::MouseButtonRelease, QPoint(31, 11));
    EXPECT_EQ(Marked(picture), (std::vector<int>{1}));
    // Released outside the cell's press rectangle: nothing.
    send(QEvent::MouseButtonPress, QPoint(10, 30));
    send(QEvent::MouseMove, QPoint(50, 50));
    // The earlier click's mark on cell 1 must be left as the only one, so this press neither adds
    // a cell nor clears any.
    send(QEvent::MouseButtonRelease, QPoint(50, 50));
    EXPECT_EQ(Marked(picture), (std::vector<int>{1}));
}

class AlignmentOptionsDlgTest : public ::testing::Test {
protected:
    // Some of the tests compare the dialog's text with English sentences, so the language is set
    // before any dialog is made.
    void SetUp() override { SetInterfaceLanguage(UiLanguage::English); }
};

TEST_F(AlignmentOptionsDlgTest, AFirstOpeningAsksForTheSelectionsCriteria)
{
    // The arguments are the target, the selection's mask and the reference's mask. A target of 0
    // is none of the three choices, and the dialog falls back to aligning to an object.
    CAlignmentOptionsDlg dialog(0, 0, 0);
    EXPECT_EQ(dialog.m_nAlignTo, CAlignmentOptionsDlg::kToObject);
    EXPECT_TRUE(dialog.TargetButton(1)->isChecked());
    EXPECT_TRUE(Marked(*dialog.SelectionPicture()).empty());
    EXPECT_TRUE(Marked(*dialog.ReferencePicture()).empty());
    EXPECT_EQ(dialog.DescriptionIds(), (std::vector<UINT>{kAlignNeedSelection}));
    EXPECT_EQ(dialog.Description()->text(), QStringLiteral("Please choose the selections' alignment criteria."));
    EXPECT_TRUE(dialog.Hint()->text().isEmpty());
    EXPECT_FALSE(dialog.AlignButton()->isEnabled());
    EXPECT_TRUE(dialog.ReferenceShown());
}

// Walks one dialog through its states in order: nothing for the reference, criteria that do not
// fit, then criteria that do. Top fixes a vertical position and left a horizontal one, so the two
// share no direction to align along.
TEST_F(AlignmentOptionsDlgTest, AVerticalCriterionAgainstAHorizontalOneIsNotPossible)
{
    CAlignmentOptionsDlg dialog(1, 0, 0);
    dialog.SelectionPicture()->ToggleCell(1);   // top edge
    EXPECT_EQ(dialog.DescriptionIds(), (std::vector<UINT>{kAlignNeedReference}));
    EXPECT_FALSE(dialog.AlignButton()->isEnabled());
    dialog.ReferencePicture()->ToggleCell(3);   // left edge
    EXPECT_EQ(dialog.DescriptionIds(), (std::vector<UINT>{kAlignNotPossible}));
    EXPECT_FALSE(dialog.AlignButton()->isEnabled());
    EXPECT_TRUE(dialog.Hint()->text().isEmpty());
    // The second click clears the left edge. Left marked, it would join the top edge, and the
    // reference mask checked below would be kTop | kLeft.
    dialog.ReferencePicture()->ToggleCell(3);
    dialog.ReferencePicture()->ToggleCell(1);   // top edge instead
    EXPECT_TRUE(dialog.AlignButton()->isEnabled());
    EXPECT_EQ(dialog.DescriptionIds(), (std::vector<UINT>{kAlignPrefixSelection, kAlignWordTop, kAlignWordEdge,
                                                          kAlignPrefixReference, kAlignWordTop, kAlignWordEdge}));
    EXPECT_EQ(dialog.Hint()->text(), LoadQString(kAlignHintObject));
    EXPECT_EQ(dialog.m_selectionMask, W::kTop);
    EXPECT_EQ(dialog.m_referenceMask, W::kTop);
}

TEST_F(AlignmentOptionsDlgTest, TheSentenceNamesEachCriterion)
{
    struct Row {
        const char* name;
        std::vector<int> cells;
        std::vector<UINT> words;
    };
    // Cells 7 and 5 give the same mask as corner 8 but other words, which is why DescribeCriteria
    // is given the picture as well as the mask. An opposite pair is named first as a centre, and a
    // remaining edge follows after the word for "and".
    const Row rows[] = {
        {"corner", {0}, {kAlignWordTop, kAlignWordLeft, kAlignWordCorner}},
        {"bottom right corner", {8}, {kAlignWordBottom, kAlignWordRight, kAlignWordCorner}},
        {"centre", {4}, {kAlignWordCentre}},
        {"vertical centre", {1, 7}, {kAlignWordVertical, kAlignWordCentreOfPair}},
        {"horizontal centre", {3, 5}, {kAlignWordHorizontal, kAlignWordCentreOfPair}},
        {"single edge", {5}, {kAlignWordRight, kAlignWordEdge}},
        {"vertical centre and a side", {1, 7, 3},
         {kAlignWordVertical, kAlignWordCentreOfPair, kAlignWordAnd, kAlignWordLeft, kAlignWordEdge}},
        {"horizontal centre and top", {3, 5, 1},
         {kAlignWordHorizontal, kAlignWordCentreOfPair, kAlignWordAnd, kAlignWordTop, kAlignWordEdge}},
        {"two edges", {7, 5}, {kAlignWordBottom, kAlignWordAnd, kAlignWordRight, kAlignWordEdge}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CAlignmentOptionsWnd picture;
        for (int cell : row.cells)
            picture.ToggleCell(cell);
        EXPECT_EQ(CAlignmentOptionsDlg::DescribeCriteria(MaskOf(picture), picture), row.words);
    }
    // The example: the selection's top-left corner against the reference's
    // horizontal centre.
    CAlignmentOptionsDlg dialog(1, W::kTop | W::kLeft, W::kLeft | W::kRight);
    // The corner fixes both directions and the reference only the horizontal one, which is enough
    // for a valid sentence. The mask kTop | kLeft given to the constructor is described as a
    // corner, not as two edges.
    EXPECT_EQ(dialog.DescriptionIds(),
              (std::vector<UINT>{kAlignPrefixSelection, kAlignWordTop, kAlignWordLeft, kAlignWordCorner,
                                 kAlignPrefixReference, kAlignWordHorizontal, kAlignWordCentreOfPair}));
    EXPECT_EQ(dialog.Description()->text(), QStringLiteral("Align the selection's top left corner with a reference "
                                                           "objects's horizontal center "));
}

// One dialog is carried through all the changes, so each check depends on the ones before it; the
// last part opens a second dialog from a stored mask.
TEST_F(AlignmentOptionsDlgTest, DatumDisablesItsPictureAndTheTargetsChangeTheSentence)
{
    CAlignmentOptionsDlg dialog(1, W::kTop, W::kTop);
    dialog.SelectionDatum()->setChecked(true);
    EXPECT_FALSE(dialog.SelectionPicture()->isEnabled());
    // The datum bit is added to the top bit rather than replacing it, so clearing the box further
    // down brings back plain kTop without another click.
    EXPECT_EQ(dialog.m_selectionMask, W::kTop | W::kDatum);
    // Entry 0 is the prefix for the selection, so the words for its criteria begin at 1.
    EXPECT_EQ(dialog.DescriptionIds()[1], kAlignWordDatum);
    dialog.TargetButton(3)->setChecked(true);
    EXPECT_EQ(dialog.m_nAlignTo, CAlignmentOptionsDlg::kToGrid);
    EXPECT_FALSE(dialog.ReferenceShown());
    // For the grid, a single closing phrase takes the place of the reference's prefix and words.
    EXPECT_EQ(dialog.DescriptionIds(), (std::vector<UINT>{kAlignPrefixSelection, kAlignWordDatum, kAlignToGrid}));
    EXPECT_TRUE(dialog.Description()->text().endsWith(QStringLiteral("to the grid.")));
    EXPECT_TRUE(dialog.Hint()->text().isEmpty());
    EXPECT_TRUE(dialog.AlignButton()->isEnabled());
    dialog.TargetButton(2)->setChecked(true);
    EXPECT_EQ(dialog.Hint()->text(), LoadQString(kAlignHintPoint));
    dialog.SelectionDatum()->setChecked(false);
    EXPECT_TRUE(dialog.SelectionPicture()->isEnabled());
    EXPECT_EQ(dialog.m_selectionMask, W::kTop);
    // Reopened with a datum mask, the box shows it and the picture is off.
    CAlignmentOptionsDlg again(2, W::kDatum, 0);
    EXPECT_TRUE(again.SelectionDatum()->isChecked());
    EXPECT_FALSE(again.SelectionPicture()->isEnabled());
    EXPECT_TRUE(again.TargetButton(2)->isChecked());
    // The reference is hidden for target 2 as it was for the grid, here from the opening on and
    // not after a change of target.
    EXPECT_FALSE(again.ReferenceShown());
}

}  // namespace
