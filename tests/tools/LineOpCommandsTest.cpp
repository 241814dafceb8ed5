// The line operations and editing dialogs through the drawing view: Trim,
// Fillet (one corner at once, several by a click), Chamfer (also picked by
// clicks), Extend to a clicked line, Alignment Options, Move Object,
// Contract and Expand; each with its undo step, its messages, and Undo
// giving the drawing back.

#include "view/CommandTestSupport.h"

#include "ids/EditToolIds.h"
#include "ids/StringIds.h"
#include "model/VQArcShape.h"
#include "platform/ModalDialog.h"
#include "model/LinkVertex.h"
#include "platform/Resources.h"
#include "tools/AlignmentOptionsDlg.h"
#include "tools/AlignmentOptionsWnd.h"
#include "tools/ContractExpandDlg.h"
#include "tools/ExtendLineDlg.h"
#include "tools/MoveObjectDlg.h"
#include "undo/UndoHistory.h"
#include "view/commands/ViewEditor.h"
#include "widgets/NumberEdit.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <functional>

namespace {

// Drives the line and shape editing commands through a real view and document, with a scripted
// user standing in for dialogs, keys and clicks. A test builds shapes, selects them, runs a
// command and then checks geometry, mode, messages and the last undo step. Where the drawing must
// come back, the document's bytes are compared with a copy taken before the command. Settings and
// the dialog runner outlive a single test, so TearDown puts them back. Alt held during Trim or
// Fillet opens the setup dialog instead of editing, so those tests run the command twice.
class LineOpCommands : public CommandFixture {
protected:
    void TearDown() override
    {
        // The runner's lambda holds this fixture, so it has to go before the fixture does. The two
        // settings objects are reached through functions that hand out references, so a choice
        // stored by one test would otherwise be the starting state of the next.
        SetModalDialogRunner(nullptr);
        CSolvaneView::CSelectionOperations::Alignment() = CSolvaneView::CSelectionOperations::AlignmentSettings();
        ContractExpandSettings() = ContractExpandFactors();
        CommandFixture::TearDown();
    }
    // Answers the next modal dialogs with the user's part.
    void Answer(const std::function<int(QDialog&)>& user)
    {
        // The count starts again with each call, but the runner stays installed until the next
        // Answer or TearDown. A later command that opens a dialog therefore gets the same reply.
        m_dialogCount = 0;
        SetModalDialogRunner([this, user](QDialog& dialog) {
            ++m_dialogCount;
            return user(dialog);
        });
    }
    void PressAt(double x, double y) { m_view->OnLButtonDown(0, ClientOf(x, y)); }
    std::vector<CVQShape*> Selection() { return m_view->GetSelection(); }
    static void ExpectEnds(const CVQShape* line, double x1, double y1, double x2, double y2)
    {
        // A failed ASSERT leaves only this helper, not the calling test. The ends are compared in
        // order, point 0 first, after dividing the 16.16 fixed values by 65536 to get points.
        ASSERT_NE(line, nullptr);
        EXPECT_NEAR(line->GetShapePoint(0).x / 65536.0, x1, 1e-3);
        EXPECT_NEAR(line->GetShapePoint(0).y / 65536.0, y1, 1e-3);
        EXPECT_NEAR(line->GetShapePoint(1).x / 65536.0, x2, 1e-3);
        EXPECT_NEAR(line->GetShapePoint(1).y / 65536.0, y2, 1e-3);
    }

    int m_dialogCount = 0;
};

// The lines cross at (160, 200). That splits the first into pieces of 60 and 140 points and the
// second into 100 and 60; in both the longer piece is expected to stay, and the shape objects
// themselves are shortened.
TEST_F(LineOpCommands, TrimCutsTheSelectedLinesAndUndoGivesThemBack)
{
    CVQShape* a = AddLine(100, 200, 300, 200);
    CVQShape* b = AddLine(160, 100, 160, 260);
    Select({a, b});
    EXPECT_TRUE(Enabled(kCmdTrim));
    const QByteArray before = DocBytes();
    Run(kCmdTrim);
    EXPECT_TRUE(m_boxes.empty());
    ExpectEnds(a, 160, 200, 300, 200);
    ExpectEnds(b, 160, 100, 160, 200);
    EXPECT_EQ(LastUndoId(), kUndoTrim);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);

    // Manual trim (set up with Alt) leaves all four pieces, the new ones
    // added and selected.
    m_view->Selecting().ClearSelectionList();
    // After Undo the shapes are taken from the layer again instead of through the old pointers.
    // New shapes go in at index 0, so the line added last is at 0 and the first one at 1.
    a = Layer()->m_shapes[1];
    b = Layer()->m_shapes[0];
    KeyState().SetDown(VK_MENU, true);
    Answer([](QDialog& dialog) {
        dialog.findChildren<QRadioButton*>()[1]->setChecked(true);
        dialog.accept();
        return int(QDialog::Accepted);
    });
    Run(kCmdTrim);
    KeyState().SetDown(VK_MENU, false);
    EXPECT_EQ(m_dialogCount, 1);
    // The run with Alt held only stored the mode: both lines are still whole. The next run,
    // without Alt, does the trimming.
    EXPECT_EQ(Layer()->m_shapes.GetSize(), 2);
    Select({a, b});
    Run(kCmdTrim);
    // Both lines are cut at (160, 200) into two pieces and nothing is dropped, which gives four
    // shapes. A single Undo has to remove the two added pieces and restore the two shortened
    // lines.
    EXPECT_EQ(Layer()->m_shapes.GetSize(), 4);
    EXPECT_EQ(Selection().size(), 4u);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

// Prolonged, the lines would meet at (300, 200), but the first ends at x = 140 and the second at y
// = 150. A crossing outside the drawn segments is not enough for Trim.
TEST_F(LineOpCommands, TrimOfLinesThatDoNotMeetSaysSoAndRecordsNothing)
{
    CVQShape* a = AddLine(100, 200, 140, 200);
    CVQShape* b = AddLine(300, 100, 300, 150);
    Select({a, b});
    const int undos = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdTrim);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgSelectLinesTrim));
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
}

TEST_F(LineOpCommands, FilletOfACornerAddsTheArcAndUndoRemovesIt)
{
    CVQShape* a = AddLine(100, 100, 300, 100);
    CVQShape* b = AddLine(100, 100, 100, 300);
    Select({a, b});
    const QByteArray before = DocBytes();
    Run(kModeToolFillet);
    // Lines sharing an end form just one corner, so the fillet is made at once and no mode is left
    // waiting for a click.
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 3);
    auto* arc = dynamic_cast<CVQArcShape*>(Layer()->m_shapes[0]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetShapePoint(0), (LongPoint{Pt(118), Pt(118)}));
    ExpectEnds(a, 118, 100, 300, 100);
    ExpectEnds(b, 100, 118, 100, 300);
    EXPECT_TRUE(m_view->Selecting().IsShapeSelected(arc, false));
    EXPECT_EQ(LastUndoId(), kUndoFillet);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

// While the fillet candidates wait for their click, the commands that
// arrange the selection wait too; ended with Esc, they come back.
TEST_F(LineOpCommands, TheArrangeCommandsWaitWhileFilletWaitsForItsClick)
{
    CVQShape* a = AddLine(100, 200, 300, 200);
    CVQShape* b = AddLine(200, 100, 200, 300);
    Select({a, b});
    // The same list is checked three times: enabled before the fillet, disabled while its mode is
    // on, and enabled after it. The first pass matters, since a command disabled for another
    // reason would make the second pass meaningless.
    const UINT arrange[] = {kCmdBringToFront, kCmdSendToBack, kCmdMoveForward, kCmdMoveBack,
                            kCmdRotate, kCmdRotateToZero, kCmdFlipHorizontal, kCmdFlipVertical,
                            kCmdAlignLeft, kCmdAlignMiddleLeftRight, kCmdMove, kCmdRotate90};
    for (const UINT id : arrange)
        EXPECT_TRUE(Enabled(id)) << id;
    Run(kModeToolFillet);
    ASSERT_EQ(m_view->Editor().ModeTool(), kModeToolFillet);
    for (const UINT id : arrange)
        EXPECT_FALSE(Enabled(id)) << id;
    m_view->OnKeyDown(VK_ESCAPE, false);
    ASSERT_EQ(m_view->Editor().ModeTool(), 0u);
    // The lines are selected again before the last check, so it depends only on the mode having
    // ended and not on what Esc does to the selection.
    Select({a, b});
    for (const UINT id : arrange)
        EXPECT_TRUE(Enabled(id)) << id;
}

// Two lines crossing in their middles at (200, 200) form four corners, so the command cannot
// choose by itself. It enters its mode, and the layer still holds two shapes until the click.
TEST_F(LineOpCommands, CrossingLinesWaitForAClickInACorner)
{
    CVQShape* a = AddLine(100, 200, 300, 200);
    CVQShape* b = AddLine(200, 100, 200, 300);
    Select({a, b});
    const QByteArray before = DocBytes();
    Run(kModeToolFillet);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolFillet);
    EXPECT_EQ(Layer()->m_shapes.GetSize(), 2);
    // Undo and the editing commands wait while the candidates are shown.
    EXPECT_FALSE(Enabled(kCmdContract));
    // The click lies right of the vertical line and at a larger y than the horizontal one, which
    // picks that corner. With radius 18 the arc's centre must be at 200 + 18 = 218 in both
    // directions.
    PressAt(250, 250);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 3);
    auto* arc = dynamic_cast<CVQArcShape*>(Layer()->m_shapes[0]);
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->GetShapePoint(0), (LongPoint{Pt(218), Pt(218)}));
    EXPECT_EQ(LastUndoId(), kUndoFillet);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);

    // Fillet again while candidates are shown starts over.
    Select({Layer()->m_shapes[1], Layer()->m_shapes[0]});
    Run(kModeToolFillet);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolFillet);
    Run(kModeToolFillet);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolFillet);
    // Ending the mode directly, without a click, must leave the document's bytes unchanged: the
    // candidates shown are no part of the drawing.
    m_view->Editor().EndModeTool();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(LineOpCommands, AFilletLeavingTheDocumentIsUndoneWithItsMessage)
{
    CVQShape* a = AddLine(10, 20, 300, 20);
    CVQShape* b = AddLine(10, 20, 10, 300);
    Select({a, b});
    KeyState().SetDown(VK_MENU, true);
    Answer([](QDialog& dialog) {
        // At 72 points to the inch this is a radius of 1440 points. The touching point on the
        // first line would be at x = 10 + 1440 = 1450, far past a page 612 points wide.
        dialog.findChild<CNumberEdit*>()->setText(QStringLiteral("20"));   // 20 inches
        dialog.accept();
        return dialog.result();
    });
    Run(kModeToolFillet);
    KeyState().SetDown(VK_MENU, false);
    // The reference bytes and undo position are taken after the setup run, so they cover only the
    // fillet itself. The message count further down covers both runs, which also shows that the
    // setup raised no message.
    const QByteArray before = DocBytes();
    const int undos = m_view->UndoHistory().GetUndoPosition();
    Select({a, b});
    Run(kModeToolFillet);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgFilletOutside));
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
}

// Both default lengths are 18 points, measured along the lines from the shared corner (100, 100).
// The new line joins the two cut ends, running from the first selected line to the second, and is
// put at index 0.
TEST_F(LineOpCommands, ChamferCutsTheCornerAndUndoGivesItBack)
{
    CVQShape* a = AddLine(100, 100, 300, 100);
    CVQShape* b = AddLine(100, 100, 100, 300);
    Select({a, b});
    const QByteArray before = DocBytes();
    Run(kModeToolChamfer);
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 3);
    ExpectEnds(Layer()->m_shapes[0], 118, 100, 100, 118);
    ExpectEnds(a, 118, 100, 300, 100);
    ExpectEnds(b, 100, 118, 100, 300);
    EXPECT_EQ(LastUndoId(), kUndoChamfer);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(LineOpCommands, ARefusedChamferRecordsNoUndoStep)
{
    CVQShape* a = AddLine(100, 100, 110, 100);   // shorter than the chamfer length
    CVQShape* b = AddLine(100, 100, 100, 300);
    CVQShape* rect = AddRect(400, 400, 420, 420);
    Select({rect});
    Run(kCmdBringToFront);
    // Position and last id are both read after another command has run. A step left behind by the
    // refused chamfer would change the position, and one replacing the top entry would change the
    // id.
    const int undos = m_view->UndoHistory().GetUndoPosition();
    const int last = LastUndoId();
    const QByteArray before = DocBytes();
    Select({a, b});
    Run(kModeToolChamfer);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgChamferTooLong));
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
    EXPECT_EQ(LastUndoId(), last);
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(LineOpCommands, AChamferLeavingTheDocumentIsUndoneWithItsOwnMessage)
{
    // Both lines lie on the page, but they would meet left of it, at
    // (-10, 10): the slanted one's chamfer point falls outside the page.
    CVQShape* a = AddLine(40, 10, 300, 10);
    // This line rises 60 for every 20 across, so from (-10, 10) a length of 18 along it ends near
    // (-4.3, 27.1), left of the page. The other line's point, (8, 10), would still be on it.
    CVQShape* b = AddLine(0, 40, 20, 100);
    Select({a, b});
    const QByteArray before = DocBytes();
    const int undos = m_view->UndoHistory().GetUndoPosition();
    Run(kModeToolChamfer);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgChamferOutside));
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
}

TEST_F(LineOpCommands, WithNothingSelectedChamferPicksTheLinesByClicks)
{
    CVQShape* a = AddLine(100, 100, 300, 100);
    AddLine(100, 100, 100, 300);
    AddRect(150, 150, 190, 190);
    m_view->Selecting().DeselectAll();
    Run(kModeToolChamfer);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolChamfer);
    PressAt(150, 170);   // a rectangle's edge, no line: a wrong click
    EXPECT_TRUE(Selection().empty());
    // A click that hits a shape of the wrong kind beeps once, selects nothing and keeps the mode,
    // so the user can simply click again.
    EXPECT_EQ(m_beeps, 1);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolChamfer);
    PressAt(200, 100);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolChamfer);
    // The first line clicked becomes the selection and the mode goes on waiting. Only the second
    // line completes the pair, runs the chamfer and ends the mode.
    EXPECT_EQ(Selection(), (std::vector<CVQShape*>{a}));
    PressAt(100, 200);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    EXPECT_EQ(Layer()->m_shapes.GetSize(), 4);  // the chamfer's line added
    EXPECT_EQ(LastUndoId(), kUndoChamfer);
    ExpectEnds(a, 118, 100, 300, 100);
}

TEST_F(LineOpCommands, ExtendWithOtherSelectionsExtendsToAClickedLine)
{
    CVQShape* a = AddLine(100, 100, 140, 100);
    CVQShape* b = AddLine(100, 150, 160, 150);
    CVQShape* rect = AddRect(300, 300, 340, 320);
    CVQShape* boundary = AddLine(250, 50, 250, 250);
    Select({a, b, rect});
    EXPECT_TRUE(Enabled(kModeToolExtend));
    // Cancel: no mode.
    Answer([](QDialog&) { return int(QDialog::Rejected); });
    // Rejecting the dialog must not start the mode. The count shows that the dialog really opened;
    // without it, a command doing nothing at all would pass too.
    Run(kModeToolExtend);
    EXPECT_EQ(m_dialogCount, 1);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    Answer([](QDialog& dialog) {
        auto* extend = dynamic_cast<CExtendLineDlg*>(&dialog);
        EXPECT_NE(extend, nullptr);
        // The dialog opens with button 1 chosen, so the scripted user has to switch to button 0,
        // the choice that makes the command wait for a clicked line.
        extend->Button(0)->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    Run(kModeToolExtend);
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolExtend);
    const QByteArray before = DocBytes();
    PressAt(400, 100);   // no line there: the mode stays
    EXPECT_EQ(m_view->Editor().ModeTool(), kModeToolExtend);
    PressAt(250, 200);
    EXPECT_EQ(m_view->Editor().ModeTool(), 0u);
    // Both selected lines are carried along their own direction to x = 250: the first from 140,
    // the second from 160. Their starting ends stay where they were, the clicked line is not
    // altered, and one Undo takes back both extensions.
    ExpectEnds(a, 100, 100, 250, 100);
    ExpectEnds(b, 100, 150, 250, 150);
    ExpectEnds(boundary, 250, 50, 250, 250);
    EXPECT_EQ(LastUndoId(), kUndoExtend);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

// Calls the extension directly with two boundary points, without dialog or click, because a line
// at x = 700 could not be clicked on the page. The new end would be (700, 100), so the change is
// taken back and no undo step remains.
TEST_F(LineOpCommands, ExtendingPastThePageIsUndoneWithItsMessage)
{
    CVQShape* a = AddLine(100, 100, 140, 100);
    Select({a});
    const QByteArray before = DocBytes();
    const int undos = m_view->UndoHistory().GetUndoPosition();
    // A boundary right of the 612-point page.
    m_view->Selecting().ExtendSelectionTo(LongPoint{Pt(700), Pt(0)}, LongPoint{Pt(700), Pt(10)});
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], LoadQString(kMsgCannotExtendOutside));
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
    // A boundary on the page: the line reaches it, as one undo step.
    a = Layer()->m_shapes[0];
    Select({a});
    // The two points span only y = 0 to 10, yet the line at y = 100 is extended to x = 400. They
    // give the boundary's direction and position, not its length.
    m_view->Selecting().ExtendSelectionTo(LongPoint{Pt(400), Pt(0)}, LongPoint{Pt(400), Pt(10)});
    ExpectEnds(a, 100, 100, 400, 100);
    EXPECT_EQ(LastUndoId(), kUndoExtend);
}

TEST_F(LineOpCommands, AlignmentOptionsStoreTheChoiceOnAlignOnly)
{
    CVQShape* rect = AddRect(103, 105, 140, 130);
    Select({rect});
    m_view->SetGrid(ScalePair{9, 1}, LongPoint{0, 0});
    EXPECT_TRUE(Enabled(kCmdAlignOptions));
    Answer([](QDialog& dialog) {
        auto* options = dynamic_cast<CAlignmentOptionsDlg*>(&dialog);
        EXPECT_NE(options, nullptr);
        options->SelectionPicture()->ToggleCell(3);
        dialog.reject();
        return dialog.result();
    });
    Run(kCmdAlignOptions);
    // Zero is the default of both settings, so this check relies on TearDown having cleared what
    // earlier tests stored. The cell toggled before the rejection must not reach them.
    EXPECT_EQ(CSolvaneView::CSelectionOperations::Alignment().mode, 0);
    EXPECT_EQ(CSolvaneView::CSelectionOperations::Alignment().selectedFlags, 0);
    Answer([](QDialog& dialog) {
        auto* options = dynamic_cast<CAlignmentOptionsDlg*>(&dialog);
        options->SelectionPicture()->ToggleCell(0);
        options->TargetButton(3)->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    const QByteArray before = DocBytes();
    Run(kCmdAlignOptions);
    EXPECT_EQ(CSolvaneView::CSelectionOperations::Alignment().mode, 3);
    // Cell 0 is a corner, so one toggle sets two flags, one for each direction. The mode is the
    // index of the chosen target button.
    EXPECT_EQ(CSolvaneView::CSelectionOperations::Alignment().selectedFlags, CAlignmentOptionsWnd::kTop | CAlignmentOptionsWnd::kLeft);
    // The grid alignment ran at once.
    EXPECT_NE(DocBytes(), before);
    // The rectangle's corner was placed off the grid on purpose. If it already lay on it, the
    // alignment would move nothing and the comparison of bytes could not show that it ran.
    EXPECT_EQ(LastUndoId(), kUndoAlign);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(LineOpCommands, MoveObjectMovesByTheDialogsOffsetAsOneStepEach)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    Select({rect});
    EXPECT_TRUE(Enabled(kCmdMove));
    const QByteArray before = DocBytes();
    Answer([](QDialog& dialog) {
        auto* move = dynamic_cast<CMoveObjectDlg*>(&dialog);
        EXPECT_NE(move, nullptr);
        move->ModeButton(1)->click();
        move->XEdit()->setText(QStringLiteral("1"));
        move->ApplyButton()->click();   // one inch now
        dialog.accept();                // and one more after closing
        return dialog.result();
    });
    Run(kCmdMove);
    // Apply moves by 72 points while the dialog is open and OK moves by 72 again, so x goes from
    // 100 to 172 to 244. These are two separate undo steps, hence the two undo calls below.
    EXPECT_EQ(rect->GetShapePoint(0), (LongPoint{Pt(244), Pt(100)}));
    EXPECT_EQ(LastUndoId(), kUndoMove);
    m_view->UndoHistory().UndoAction();
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);

    // As a copy: the original stays and the copy is the selection.
    Select({Layer()->m_shapes[0]});
    Answer([](QDialog& dialog) {
        auto* move = dynamic_cast<CMoveObjectDlg*>(&dialog);
        move->ModeButton(1)->click();
        move->YEdit()->setText(QStringLiteral("1"));
        move->CopyBox()->setChecked(true);
        dialog.accept();
        return dialog.result();
    });
    Run(kCmdMove);
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 2);
    ASSERT_EQ(Selection().size(), 1u);
    EXPECT_EQ(Selection()[0], Layer()->m_shapes[0]);
    // The copy goes in front, at index 0, and sits one inch, 72 points, further along y than the
    // original at index 1. Copying and moving count as one step, so a single Undo removes the
    // copy.
    EXPECT_EQ(Selection()[0]->GetExtents().top, Layer()->m_shapes[1]->GetExtents().top + Pt(72));
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

// Two lines tied at a shared end, and a third tied to the first by a
// second group: the ties each way of moving takes along or leaves behind.
struct MoveTieCase {
    // Appears in failure messages through PrintTo. The test's own name is built from the flags
    // instead, because it may not contain spaces.
    const char* name;
    bool copy;
    bool otherLayer;
    // Locks the third line, which is never selected. Only taking the objects away from it should
    // then raise a message.
    bool lockOutsider;
};

// googletest finds this function by the argument's type and uses it to print the parameter;
// without it the struct would be shown as raw bytes.
void PrintTo(const MoveTieCase& c, std::ostream* os) { *os << c.name; }

// A TEST_P needs a fixture that carries a parameter. Adding the interface here leaves the plain
// fixture usable for the TEST_F tests.
class MoveObjectTies : public LineOpCommands, public ::testing::WithParamInterface<MoveTieCase> {};

TEST_P(MoveObjectTies, CopiesAndLayerChangesTakeTheTiesAmongTheMovedObjects)
{
    const MoveTieCase& c = GetParam();
    {
        CVQShape* a = AddLine(100, 100, 200, 100);
        CVQShape* b = AddLine(200, 100, 200, 200);
        CVQShape* outsider = AddLine(100, 100, 100, 300);
        outsider->m_locked = c.lockOutsider ? 1 : 0;
        CLayer* home = Layer();
        // Key 1 ties end 1 of the first line to end 0 of the second, both at (200, 100). Key 2
        // ties end 0 of the first line to end 0 of the third, both at (100, 100). The first line
        // is thus in both groups.
        home->m_links.AddTail(new CLinkVertex(1, a, 1));
        home->m_links.AddTail(new CLinkVertex(1, b, 0));
        home->m_links.AddTail(new CLinkVertex(2, a, 0));
        home->m_links.AddTail(new CLinkVertex(2, outsider, 0));
        // The links were added by hand, so the layer's last key has to be brought up to 2 as well.
        // Otherwise a new group could receive a key already in use.
        home->m_lastLinkKey = 2;
        CLayer* there = home;
        int thereIndex = 0;
        if (c.otherLayer) {
            there = m_doc.AddLayer("There");
            thereIndex = m_doc.GetLayerCount() - 1;
            // AddLayer leaves the new layer active. The home layer must be active again before the
            // lines are selected and moved.
            m_doc.SetActiveLayer(0);
        }
        ASSERT_EQ(m_doc.GetActiveLayer(), home);
        Select({a, b});
        const QByteArray before = DocBytes();
        Answer([&](QDialog& dialog) {
            auto* move = dynamic_cast<CMoveObjectDlg*>(&dialog);
            move->ModeButton(1)->click();
            move->XEdit()->setText(QStringLiteral("1"));
            move->CopyBox()->setChecked(c.copy);
            move->ChooseLayer(thereIndex);
            dialog.accept();
            return dialog.result();
        });
        Run(kCmdMove);
        EXPECT_EQ(LastUndoId(), kUndoMove);

        // The ties of the moved objects on the layer they reach: one group
        // of two, naming the objects now there, under a key of its own.
        std::vector<const CVQShape*> moved;
        // Copies are new objects, found as the shapes on the target layer that are none of the
        // three originals. A move keeps the objects, so the old pointers serve to find them there.
        if (c.copy) {
            for (CVQShape* shape : there->m_shapes.Objects())
                if (shape != a && shape != b && shape != outsider)
                    moved.push_back(shape);
        } else {
            moved = {a, b};
        }
        ASSERT_EQ(moved.size(), 2u);
        std::vector<const CLinkVertex*> theirs;
        for (const CLinkVertex* link : there->m_links) {
            if (std::find(moved.begin(), moved.end(), link->Shape()) != moved.end())
                theirs.push_back(link);
        }
        // Only the tie between the two travelled: not the one to the object
        // left behind.
        ASSERT_EQ(theirs.size(), 2u);
        EXPECT_EQ(theirs[0]->m_key, theirs[1]->m_key);
        EXPECT_NE(theirs[0]->Shape(), theirs[1]->Shape());
        if (there == home) {
            // On the same layer, keys 1 and 2 still belong to the originals, and a copy reusing
            // one would be tied to them. On another layer the numbering is separate, so the key's
            // value is not checked.
            EXPECT_GT(theirs[0]->m_key, 2);
        }

        if (c.copy) {
            // The originals keep both their groups.
            EXPECT_EQ(home->m_links.GetCount(), there == home ? 6u : 4u);
            EXPECT_TRUE(m_boxes.empty());
        } else {
            // Nothing of the moved objects stays tied on the old layer.
            for (const CLinkVertex* link : home->m_links) {
                EXPECT_TRUE(link->Shape() != a && link->Shape() != b);
            }
            // Being tied to a locked object does not stop the move, as the checks above have
            // already found both lines on the other layer. It only brings up one message about the
            // tie that was broken.
            EXPECT_EQ(m_boxes.size(), c.lockOutsider ? 1u : 0u);
            if (!m_boxes.empty()) {
                EXPECT_EQ(m_boxes[0], LoadQString(kMsgTiedToLocked));
            }
        }
        // One step has to bring back everything at once: positions, layers, copies and the links
        // of both groups.
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

// The last argument builds test names such as CopySameLayer and MoveOtherLayerLocked. googletest
// wants them unique and made of letters, digits and underscores, so a new case needs a combination
// of flags not used yet.
INSTANTIATE_TEST_SUITE_P(Ways, MoveObjectTies,
                         ::testing::Values(MoveTieCase{"copy on the same layer", true, false, false},
                                           MoveTieCase{"copy onto another layer", true, true, false},
                                           MoveTieCase{"move onto another layer", false, true, false},
                                           MoveTieCase{"move tied to a locked object", false, true, true}),
                         [](const auto& info) { return std::string(info.param.copy ? "Copy" : "Move") +
                                                       (info.param.otherLayer ? "OtherLayer" : "SameLayer") +
                                                       (info.param.lockOutsider ? "Locked" : ""); });

TEST_F(LineOpCommands, ContractAndExpandScaleOnOkAndCancelChangesNothing)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    Select({rect});
    EXPECT_TRUE(Enabled(kCmdContract));
    EXPECT_TRUE(Enabled(kCmdExpand));
    const QByteArray before = DocBytes();
    const int undos = m_view->UndoHistory().GetUndoPosition();
    Answer([](QDialog& dialog) {
        dialog.findChildren<QLineEdit*>()[0]->setText(QStringLiteral("4"));
        dialog.reject();
        return dialog.result();
    });
    Run(kCmdExpand);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), undos);
    // 1.5 is the default factor. The 4 typed before the rejection must not be stored, or the next
    // opening would offer it.
    EXPECT_EQ(ContractExpandSettings().x, 1.5);

    Answer([](QDialog& dialog) {
        dialog.findChildren<QLineEdit*>()[0]->setText(QStringLiteral("2"));   // linked: Y follows
        dialog.accept();
        return dialog.result();
    });
    Run(kCmdExpand);
    // Doubled about the centre (120, 110).
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    // The extremes are gathered over all the points, so the check does not depend on which corner
    // comes first after scaling.
    for (int i = 0; i < rect->GetNumShapePoints(); ++i) {
        const LongPoint p = rect->GetShapePoint(i);
        left = std::min(left, p.x / 65536.0);
        right = std::max(right, p.x / 65536.0);
        top = std::min(top, p.y / 65536.0);
        bottom = std::max(bottom, p.y / 65536.0);
    }
    // The rectangle was 40 by 20, so at twice the size it reaches 40 points to either side of x =
    // 120 and 20 points above and below y = 110.
    EXPECT_NEAR(left, 80, 0.01);
    EXPECT_NEAR(right, 160, 0.01);
    EXPECT_NEAR(top, 90, 0.01);
    EXPECT_NEAR(bottom, 130, 0.01);
    EXPECT_EQ(LastUndoId(), kUndoExpand);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
    // The last Answer is still installed, so the Contract dialog also gets a 2 and is accepted.
    // Only the step's id is checked here.
    Run(kCmdContract);
    EXPECT_EQ(LastUndoId(), kUndoContract);
}

}  // namespace
