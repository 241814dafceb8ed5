// The Text menu, the attribute popups, line styles and weights and the
// Preference menu's pen commands through the view: what each changes on a
// selection, where it goes when only locked objects are selected, the check
// marks, and the undo steps (Apply Attributes and Font among them).

#include "CommandTestSupport.h"

#include "undo/UndoHistory.h"
#include "app/SolvaneApp.h"
#include "ids/StringIds.h"
#include "kernel/FillModel.h"
#include "kernel/ParallelAttr.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "model/VQGroupShape.h"
#include "model/VQParallelLine.h"
#include "platform/KeyState.h"
#include "platform/ModalDialog.h"
#include "support/ScopedViewSettings.h"
#include "view/AttributeOperations.h"
#include "view/ClipboardOperations.h"
#include "view/commands/ViewEditor.h"
#include "widgets/AttributeOptionsDlg.h"
#include "widgets/FontChoice.h"

#include <QCheckBox>

#include <functional>
#include <string>

namespace {

// Commands are sent by id through the fixture's Run, and the outcome is read back from the shape,
// the document's defaults, the item state (Checked, Enabled) and the undo history. The undo tests
// take DocBytes first and expect the same bytes after UndoAction, so a side effect anywhere in the
// serialized drawing shows up. Shape pointers are not kept across an Undo: a test that goes on
// afterwards fetches the shape from the layer again. Shift, the modal dialog runner and the font
// runner live outside the fixture, so the tests that set them also put them back.
constexpr std::int32_t kPalette = 0x01000000;

class AttributeCommands : public CommandFixture {
protected:
    // Goes through the clipboard's paste path and takes the front of the selection as the new
    // text, so it depends on the paste leaving that text selected. Callers can therefore run text
    // commands on it straight away.
    CVQShape* MakeText()
    {
        const POINT at = ClientOf(100, 200);
        // The paste position is the client point plus the scroll origin; without the sum the text
        // would land elsewhere in a scrolled view.
        const POINT o = m_view->Services().GetScrollOrigin(true);
        EXPECT_TRUE(m_view->Clipboard().PasteTextAt(QStringLiteral("Hi"), POINT{at.x + o.x, at.y + o.y}, nullptr));
        return m_view->GetSelection().front();
    }
};

TEST_F(AttributeCommands, EachCommandChangesTheSelectionAndUndoGivesItBack)
{
    // The predicate runs twice per row: it must be false before the command and true after it, so
    // a command that does nothing cannot pass.
    struct Row {
        const char* name;
        UINT command;
        std::function<bool(const CVQShape&)> changed;
        int undo;
    };
    // In the colour and pattern ranges the base item means none and base + n picks value n - 1:
    // fill colour base + 3 gives kPalette + 2, and pattern base + 5 gives 4. Dash items count from
    // 0 at the first item. Weights follow no such offset: item 5 gives code 3 and item 1 gives
    // 161.
    const Row rows[] = {
        {"fill colour", kCmdFillColorBase + 3,
         [](const CVQShape& s) { return s.GetFillModel().m_kind == kPaintColor && s.GetFillModel().m_value == kPalette + 2; },
         kUndoFillChange},
        {"no fill", kCmdFillColorBase, [](const CVQShape& s) { return s.GetFillModel().m_kind == kPaintNone; },
         kUndoFillChange},
        {"fill pattern", kCmdFillPatternBase + 5,
         [](const CVQShape& s) { return s.GetFillModel().m_kind == kPaintPattern && s.GetFillModel().m_value == 4; },
         kUndoFillChange},
        {"pen colour", kCmdPenColorBase + 4,
         [](const CVQShape& s) { return s.GetPenModel().m_kind == kPaintColor && s.GetPenModel().m_value == kPalette + 3; },
         kUndoPenChange},
        {"pen pattern", kCmdPenPatternBase + 7,
         [](const CVQShape& s) { return s.GetPenModel().m_kind == kPaintPattern && s.GetPenModel().m_value == 6; },
         kUndoPenChange},
        {"dash", kCmdLineStyleFirst + 3, [](const CVQShape& s) { return s.GetPenModel().DashStyle() == 3; },
         kUndoLineStyle},
        {"weight", kCmdLineWeightFirst + 5, [](const CVQShape& s) { return s.GetPenModel().m_widthCode == 3; },
         kUndoPenChange},
        {"hairline", kCmdLineWeightFirst + 1, [](const CVQShape& s) { return s.GetPenModel().m_widthCode == 161; },
         kUndoPenChange},
        {"outside", kCmdPenOutside, [](const CVQShape& s) { return int(s.GetPenModel().Position()) == 2; },
         kUndoPenChange},
        {"round", kCmdEndRound, [](const CVQShape& s) { return s.GetPenModel().IsRoundPen(); }, kUndoPenStyle},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The selection holds plain shape pointers, so it is emptied before the layer deletes the
        // shapes they point to.
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        CVQShape* rect = AddRect(100, 100, 140, 120);
        // A known starting colour, kPalette + 9, differs from what the three fill rows choose, so
        // their predicates start out false.
        FillModel fill;
        fill.m_kind = kPaintColor;
        fill.m_value = kPalette + 9;
        rect->SetFillModel(fill);
        Select({rect});
        // Copies, not references: a reference would follow a wrongly changed default and the
        // comparison below would still pass.
        const PenModel docPen = m_doc.DefaultPen();
        const FillModel docFill = m_doc.DefaultFill();
        const QByteArray before = DocBytes();
        ASSERT_FALSE(row.changed(*rect));
        Run(row.command);
        EXPECT_TRUE(row.changed(*rect));
        // The id of the last step tells which kind of change was recorded; dash, round ends and
        // the other pen changes have different ids.
        EXPECT_EQ(LastUndoId(), row.undo);
        // The drawing's current attributes stay as they were.
        EXPECT_EQ(m_doc.DefaultPen(), docPen);
        EXPECT_EQ(m_doc.DefaultFill(), docFill);
        // The item now shows the object's value.
        EXPECT_TRUE(Checked(row.command));
        // One Undo has to be enough. A command that recorded two steps would leave the bytes
        // different here.
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(AttributeCommands, WithOnlyLockedObjectsSelectedTheDrawingsAttributesChange)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    // The lock is set on the shape directly, before it is selected, so no lock command or undo
    // step is involved.
    rect->m_locked = 1;
    const FillModel fill = rect->GetFillModel();
    const PenModel pen = rect->GetPenModel();
    Select({rect});
    Run(kCmdFillColorBase + 4);
    Run(kCmdLineStyleFirst + 2);
    // The locked shape stays selected yet keeps its paint, and both choices fall through to the
    // document's defaults: colour item 4 becomes kPalette + 3 and dash item 2 becomes style 2.
    EXPECT_EQ(rect->GetFillModel(), fill);
    EXPECT_EQ(rect->GetPenModel(), pen);
    EXPECT_EQ(m_doc.DefaultFill().m_kind, kPaintColor);
    EXPECT_EQ(m_doc.DefaultFill().m_value, kPalette + 3);
    EXPECT_EQ(m_doc.DefaultPen().DashStyle(), 2);
}

TEST_F(AttributeCommands, ABandColourChangesOnlyParallelObjects)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    auto* parallel = new CVQParallelLine(LongPoint{Pt(200), Pt(200)}, LongPoint{Pt(300), Pt(200)}, ParallelAttr(1));
    parallel->UpdateExtents();
    // The document takes the pointer and holds the shape from here on; the test goes on using it
    // but does not delete it.
    m_doc.AddShape(parallel);
    const FillModel rectFill = rect->GetFillModel();
    // A mixed selection on purpose: the command has to pass over the rectangle and still reach the
    // parallel line.
    Select({rect, parallel});
    Run(kCmdBandColorBase + 6);
    EXPECT_EQ(parallel->GetParallelAttr().m_fill.m_kind, kPaintColor);
    EXPECT_EQ(parallel->GetParallelAttr().m_fill.m_value, kPalette + 5);
    EXPECT_EQ(rect->GetFillModel(), rectFill);
    EXPECT_EQ(LastUndoId(), kUndoParallelFill);
    // A single object that is not parallel shows no band item checked.
    Select({rect});
    // The none item is the one asked about, since an object without a band could easily be taken
    // for one whose band has no paint.
    EXPECT_FALSE(Checked(kCmdBandColorBase));
}

TEST_F(AttributeCommands, ChecksFollowTheDrawingTheOneObjectOrNothing)
{
    PenModel pen = m_doc.DefaultPen();
    // The low four bits of m_flags hold the dash style and the high four are kept: 0x21 would
    // become 0x24, and DashStyle() then reads 4.
    pen.m_flags = BYTE((pen.m_flags & 0xF0) | 4);
    m_doc.SetDefaultPen(pen);
    // Nothing is selected yet, so the check mark comes from the default pen just set.
    EXPECT_TRUE(Checked(kCmdLineStyleFirst + 4));
    CVQShape* a = AddRect(100, 100, 140, 120);
    CVQShape* b = AddRect(200, 100, 240, 120);
    Select({a});
    // Written as an equivalence, so the test does not depend on whether a new rectangle takes over
    // the default pen's dash.
    EXPECT_EQ(Checked(kCmdLineStyleFirst + 4), a->GetPenModel().DashStyle() == 4);
    EXPECT_TRUE(Checked(kCmdLineStyleFirst + a->GetPenModel().DashStyle()));
    // With two objects selected no dash item may be checked, and the loop covers the whole range
    // rather than one style.
    Select({a, b});
    for (UINT id = kCmdLineStyleFirst; id <= kCmdLineStyleLast; ++id)
        EXPECT_FALSE(Checked(id)) << id;

    // Border position: a group alone shows nothing; several that agree show theirs.
    Select({a, b});
    // Giving both rectangles the same position makes them agree, which is enough for a check mark
    // here, unlike with the dash items above.
    Run(kCmdPenInside);
    EXPECT_TRUE(Checked(kCmdPenInside));
    Run(kCmdGroup);
    // Both members were just set to inside, so a missing check mark comes from the group itself
    // and not from members that differ.
    EXPECT_FALSE(Checked(kCmdPenInside));
    EXPECT_FALSE(Checked(kCmdPenCenter));
}

TEST_F(AttributeCommands, PaletteItemsPastThePaletteAreDisabled)
{
    // Item base is none and base + 1 to base + count are the palette's entries. With 16 colours,
    // base + 16 is the last one enabled and base + 17 the first one disabled.
    const int count = m_doc.Tables().m_palette.GetEntryCount();
    ASSERT_GT(count, 0);
    for (UINT base : {kCmdPenColorBase, kCmdFillColorBase, kCmdBandColorBase}) {
        SCOPED_TRACE(base);
        EXPECT_TRUE(Enabled(base));
        EXPECT_TRUE(Enabled(base + UINT(count)));
        EXPECT_FALSE(Enabled(base + UINT(count) + 1));
    }
    // The palette's size puts no limit on the pattern items, so an offset far up the range is
    // still enabled.
    EXPECT_TRUE(Enabled(kCmdFillPatternBase + 999));
}

TEST_F(AttributeCommands, ApplyAttributesIsOneUndoStepAndDropsTheRedoStates)
{
    auto app = std::make_unique<CSolvaneApp>();
    // Copy Attributes and Apply Attributes work on state the program object holds, so the view is
    // handed that object's settings for this test.
    ScopedViewSettings handed(*m_view, app->GetViewSettings());
    CVQShape* source = AddRect(100, 100, 140, 120);
    CVQShape* target = AddRect(200, 100, 240, 120);
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = kPalette + 7;
    source->SetFillModel(fill);
    Select({source});
    Run(kCmdCopyAttributes);

    // A redo state: something done and undone.
    m_view->UndoHistory().PushUndo(kUndoMove);
    // The shift comes after PushUndo, which records the state as it was; in the other order Undo
    // would have nothing to take back.
    m_doc.OffsetAllShapes(LongPoint{Pt(5), 0});
    m_view->UndoHistory().UndoAction();
    // A count above the position means there are states left to redo. Without one, the later check
    // that they were dropped would prove nothing.
    ASSERT_GT(m_view->UndoHistory().GetUndoCount(), m_view->UndoHistory().GetUndoPosition());
    // Undo may have put new objects into the layer, so the old pointer is replaced. The target was
    // added second, hence index 1.
    target = Layer()->m_shapes[1];
    Select({target});
    const QByteArray before = DocBytes();
    ASSERT_TRUE(Enabled(kCmdApplyAttributes));
    Run(kCmdApplyAttributes);
    EXPECT_EQ(target->GetFillModel(), fill);
    // Count and position are equal again: the new step is the last one and the move can no longer
    // be redone.
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), m_view->UndoHistory().GetUndoPosition());
    EXPECT_EQ(LastUndoId(), kUndoEyeDropper);
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
    // The view belongs to the fixture and would outlive app, a local of this test whose settings
    // it was handed, so it is destroyed first.
    m_view.reset();
}

// Attribute Options chooses on the program's set which parts Apply
// Attributes applies; with Shift, Apply Attributes chooses on a copy for
// this once, and Cancel there changes nothing.
TEST_F(AttributeCommands, AttributeOptionsChooseThePartsApplied)
{
    auto app = std::make_unique<CSolvaneApp>();
    ScopedViewSettings handed(*m_view, app->GetViewSettings());
    CVQShape* source = AddRect(100, 100, 140, 120);
    AddRect(200, 100, 240, 120);
    FillModel fill;
    fill.m_kind = kPaintColor;
    fill.m_value = kPalette + 7;
    source->SetFillModel(fill);
    Select({source});
    Run(kCmdCopyAttributes);
    // Fill is among the parts applied to begin with, so the 0 found after the first dialog must
    // come from that dialog.
    ASSERT_GT(app->m_copiedAttributes.m_applyFill, 0);
    // Builds a runner that plays the user in the options dialog. Both arguments are captured by
    // value because the runner is called long after this lambda has returned. A dialog of another
    // type is answered with Rejected.
    auto answer = [](bool fillOn, bool accept) {
        return [fillOn, accept](QDialog& dialog) {
            auto* options = dynamic_cast<CAttributeOptionsDlg*>(&dialog);
            if (!options)
                return int(QDialog::Rejected);
            // The box is set even when the dialog is about to be cancelled, so a cancel that let
            // the change through would be noticed.
            options->m_pFill->setChecked(fillOn);
            if (!accept)
                return int(QDialog::Rejected);
            options->accept();
            return int(QDialog::Accepted);
        };
    };
    auto target = [&] { return Layer()->m_shapes[0]; };
    const FillModel before = target()->GetFillModel();

    SetModalDialogRunner(answer(false, true));
    Run(kCmdAttributeOptions);
    EXPECT_EQ(app->m_copiedAttributes.m_applyFill, 0);
    Select({target()});
    Run(kCmdApplyAttributes);
    EXPECT_EQ(target()->GetFillModel(), before);

    KeyState().SetDown(VK_SHIFT, true);
    // Read after the plain Apply Attributes, so a step recorded by that command is not counted
    // against the cancelled one.
    const int steps = m_view->UndoHistory().GetUndoPosition();
    SetModalDialogRunner(answer(true, false));
    Run(kCmdApplyAttributes);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
    EXPECT_EQ(target()->GetFillModel(), before);
    SetModalDialogRunner(answer(true, true));
    Run(kCmdApplyAttributes);
    // Shift stays down for both the cancelled and the accepted run, then is released so that later
    // commands do not see it held.
    KeyState().SetDown(VK_SHIFT, false);
    SetModalDialogRunner({});
    EXPECT_EQ(target()->GetFillModel(), fill);
    // Still 0 from the first dialog, although the last one was accepted with the box ticked.
    EXPECT_EQ(app->m_copiedAttributes.m_applyFill, 0);
    m_view.reset();
}

// Tests that install a font runner keep the one SetFontChoiceRunner returns in m_oldRunner, and
// TearDown puts it back even when an assertion ended the test early. The replacement therefore
// does not reach the tests that follow.
class TextCommands : public AttributeCommands {
protected:
    void TearDown() override
    {
        SetFontChoiceRunner(m_oldRunner);
        AttributeCommands::TearDown();
    }
    FontChoiceRunner m_oldRunner;
};

TEST_F(TextCommands, FontIsOneUndoStep)
{
    CVQShape* text = MakeText();
    // The runner takes the place of the font dialog: it edits the font in place, and returning
    // true means the choice was accepted. Two fields change so that the single Undo below has to
    // give back both. A negative lfHeight asks for character height, not cell height.
    m_oldRunner = SetFontChoiceRunner([](LOGFONTA& font, QWidget*) {
        font.lfWeight = FW_BOLD;
        font.lfHeight = -24;
        return true;
    });
    const QByteArray before = DocBytes();
    Run(kCmdFontSelect);
    EXPECT_EQ(text->GetTextParams().m_font.lfWeight, FW_BOLD);
    EXPECT_EQ(text->GetTextParams().m_font.lfHeight, -24);
    EXPECT_EQ(LastUndoId(), kUndoFont);
    EXPECT_EQ(m_view->UndoHistory().GetUndoCount(), m_view->UndoHistory().GetUndoPosition());
    m_view->UndoHistory().UndoAction();
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(TextCommands, ACancelledFontChangesNothing)
{
    // The paste comes before the step count is read, so a step it records is not mistaken for one
    // from the cancelled command.
    MakeText();
    m_oldRunner = SetFontChoiceRunner([](LOGFONTA&, QWidget*) { return false; });
    const QByteArray before = DocBytes();
    const int steps = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdFontSelect);
    EXPECT_EQ(DocBytes(), before);
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
}

TEST_F(TextCommands, ParagraphSettingsOfASelectedText)
{
    struct Row {
        UINT command;
        std::function<int(const TextParams&)> value;
        int expected;
        int undo;
    };
    // The expected numbers are the stored codes: centre is 1 and right is 2 horizontally, bottom
    // is 2 vertically.
    const Row rows[] = {
        {kCmdAlignTextCenter, [](const TextParams& p) { return int(p.m_hJustify); }, 1, kUndoJustification},
        {kCmdAlignTextRight, [](const TextParams& p) { return int(p.m_hJustify); }, 2, kUndoJustification},
        {kCmdAlignTextBottom, [](const TextParams& p) { return int(p.m_vJustify); }, 2, kUndoJustification},
        {kCmdSpacingDouble, [](const TextParams& p) { return int(p.m_lineSpacing); }, 2, kUndoSpacing},
        {kCmdTextLower, [](const TextParams& p) { return int(p.m_case); }, 1, kUndoCase},
    };
    CVQShape* text = MakeText();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        const QByteArray before = DocBytes();
        Run(row.command);
        EXPECT_EQ(row.value(text->GetTextParams()), row.expected);
        EXPECT_EQ(LastUndoId(), row.undo);
        // No check mark is asserted for the case command; the other four rows must show theirs.
        if (row.command != kCmdTextLower) {
            EXPECT_TRUE(Checked(row.command));
        }
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
        // One text serves all rows, but Undo may replace the object, so it is fetched and selected
        // again before the next command.
        text = Layer()->m_shapes[0];
        Select({text});
    }
}

TEST_F(TextCommands, WithNothingSelectedTheDrawingsTextSettingsChange)
{
    m_view->Selecting().DeselectAll();
    Run(kCmdAlignTextRight);
    EXPECT_EQ(m_doc.DefaultText().m_hJustify, 2);
    EXPECT_TRUE(Checked(kCmdAlignTextRight));
    // The case command has no default to fall back on, unlike alignment: with no text selected it
    // is disabled.
    EXPECT_FALSE(Enabled(kCmdTextUpper));
}

TEST_F(TextCommands, HideTextDeselectsTextsAndSelectAllTextFindsThem)
{
    CVQShape* text = MakeText();
    CVQShape* rect = AddRect(300, 300, 340, 320);
    Select({text, rect});
    Run(kCmdHideText);
    EXPECT_TRUE(m_doc.HideText());
    EXPECT_TRUE(Checked(kCmdHideText));
    // Hiding drops the text from the selection and leaves the rectangle in it, so later commands
    // do not act on something unseen.
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{rect});
    // The text is still in the layer; being hidden is enough to disable the item.
    EXPECT_FALSE(Enabled(kCmdSelectAllText));
    Run(kCmdHideText);
    EXPECT_FALSE(m_doc.HideText());
    ASSERT_TRUE(Enabled(kCmdSelectAllText));
    Run(kCmdSelectAllText);
    EXPECT_EQ(m_view->GetSelection(), std::vector<CVQShape*>{text});
}

// Select All Text is enabled by the active layer's count of texts, which
// follows additions, deletions, Undo and loading.
TEST_F(TextCommands, SelectAllTextFollowsTheTextsOfTheActiveLayer)
{
    EXPECT_FALSE(Enabled(kCmdSelectAllText));
    CVQShape* rect = AddRect(300, 300, 340, 320);
    EXPECT_FALSE(Enabled(kCmdSelectAllText));
    CVQShape* text = MakeText();
    EXPECT_TRUE(Enabled(kCmdSelectAllText));

    Select({text});
    Run(kCmdEditClear);
    // Only the rectangle is left, and it does not count as a text.
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 1);
    EXPECT_FALSE(Enabled(kCmdSelectAllText));
    m_view->UndoHistory().UndoAction();
    ASSERT_EQ(Layer()->m_shapes.GetSize(), 2);
    EXPECT_TRUE(Enabled(kCmdSelectAllText));

    // A drawing read from its bytes counts the text it holds.
    const QByteArray bytes = DocBytes();
    {
        // Written and read through the same Serialize path, this document never had a text added
        // by a command, so its count must come from loading.
        CSolvaneDoc loaded;
        CMemFile file(bytes);
        CArchive ar(&file, CArchive::load);
        loaded.Serialize(ar);
        ar.Close();
        // Enabled() asks the fixture's view, so the second document gets a view of its own and the
        // update request is sent to it by hand.
        CSolvaneView view(&loaded);
        CCmdUI ui(kCmdSelectAllText);
        ASSERT_TRUE(view.OnCmdMsg(kCmdSelectAllText, CCmdTarget::Code::Update, &ui));
        EXPECT_TRUE(ui.m_bEnabled);
    }

    m_view->Selecting().ClearSelectionList();
    Layer()->DeleteAllShapes();
    EXPECT_FALSE(Enabled(kCmdSelectAllText));
    (void)rect;
}

TEST_F(AttributeCommands, HideFillsTogglesTheDrawingsFlag)
{
    Run(kCmdHideFills);
    EXPECT_TRUE(m_doc.Tables().m_hideFills);
    EXPECT_TRUE(Checked(kCmdHideFills));
    // The flag is part of the drawing, so switching it marks the document as modified even with
    // nothing selected.
    EXPECT_TRUE(m_doc.IsModified());
    Run(kCmdHideFills);
    EXPECT_FALSE(m_doc.Tables().m_hideFills);
}

TEST_F(AttributeCommands, EndMarkColumnsMarkTheStartBothEndsOrTheEnd)
{
    struct Row {
        int choice;
        int start;
        int end;
    };
    // The rows fit three columns per mark: choice / 3 is the mark and choice % 3 the column for
    // start, both or end. Choice 5 gives mark 1 at the end; choice 7 gives mark 2 at both.
    const Row rows[] = {{3, 1, 0}, {4, 1, 1}, {5, 0, 1}, {7, 2, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.choice);
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        CVQShape* line = AddLine(100, 100, 200, 100);
        Select({line});
        // The choice is handed to the attribute operations directly, without a command id or a
        // popup.
        m_view->Attributes().ApplyEndmarkChoice(row.choice);
        EXPECT_EQ(line->GetPenModel().StartMark(), row.start);
        EXPECT_EQ(line->GetPenModel().EndMark(), row.end);
        EXPECT_EQ(LastUndoId(), kUndoEndmark);
    }
}

TEST_F(AttributeCommands, ToolOptionsServesTheToolsWithOptions)
{
    struct Row {
        UINT tool;
        bool enabled;
    };
    // Tools with and without options are mixed, so an item that stayed enabled or disabled
    // throughout would fail some row.
    const Row rows[] = {{kToolArrow, false},          {kToolRegularPolygonFirst, true}, {kToolStar, true},
                        {kToolLine, false},           {kToolParallelLine, true},        {kToolClosedExtrude, true},
                        {kToolApplyAttributes, true}, {kToolMarker, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        m_view->Editor().SetCurrentTool(row.tool);
        EXPECT_EQ(Enabled(kCmdToolOptions), row.enabled);
    }
}

}  // namespace
