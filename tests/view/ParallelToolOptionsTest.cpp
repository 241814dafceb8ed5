// Tool Options of the parallel line tools: the Parallel Line Setup dialog
// on the selected parallel objects (settings that differ between them are
// left to each object unless the dialog sets them; one undo step), or on the
// drawing's current band settings when no unlocked parallel object is
// selected.

#include "CommandTestSupport.h"

#include "undo/UndoHistory.h"
#include "ids/StringIds.h"
#include "kernel/ParallelAttr.h"
#include "model/VQParallelLine.h"
#include "platform/ModalDialog.h"
#include "tools/ParallelLineDlg.h"
#include "view/commands/ViewEditor.h"
#include "widgets/NumberEdit.h"

#include <QRadioButton>

#include <functional>

namespace {

// A test adds lines with AddParallel, selects them, picks a tool and installs its user with Answer
// before Run(kCmdToolOptions), since the dialog is modal and is played inside that call. What it
// left behind is then read from the lines, the drawing's defaults, the undo position and the
// drawing's bytes.
class ParallelToolOptions : public CommandFixture {
protected:
    void TearDown() override
    {
        // The installed runner captures this fixture, so it is replaced before the fixture goes;
        // left in place, a dialog in a later test would call into a destroyed object.
        SetModalDialogRunner({});
        CommandFixture::TearDown();
    }
    CVQParallelLine* AddParallel(double y, std::int16_t alignment, std::int16_t caps, double width)
    {
        ParallelAttr attr(1);
        attr.m_alignment = alignment;
        attr.m_endCaps = caps;
        // Joints are 0 on every line made here, so two lines always share this setting, while caps
        // and width can be made to differ.
        attr.m_lineJoints = 0;
        attr.m_width = Pt(width);
        auto* line = new CVQParallelLine(LongPoint{Pt(100), Pt(y)}, LongPoint{Pt(200), Pt(y)}, attr);
        line->UpdateExtents();
        m_doc.AddShape(line);
        return line;
    }
    // The dialog is played by the function, which answers OK or Cancel.
    void Answer(std::function<bool(CParallelLineDlg&)> user)
    {
        SetModalDialogRunner([this, user](QDialog& shown) {
            ++m_dialogs;
            auto* dialog = dynamic_cast<CParallelLineDlg*>(&shown);
            EXPECT_NE(dialog, nullptr);
            // A dialog of another class fails the test and is closed as cancelled. The check
            // cannot be an ASSERT, which returns no value and so does not fit a lambda returning
            // int.
            if (!dialog)
                return int(QDialog::Rejected);
            if (user(*dialog))
                dialog->accept();
            else
                dialog->reject();
            // No event loop runs here: accept or reject sets the result, and it is handed back as
            // exec would.
            return dialog->result();
        });
    }
    // Counts every dialog shown, also one of the wrong class; a test that runs the command more
    // than once sets it back to 0.
    int m_dialogs = 0;
};

TEST_F(ParallelToolOptions, OnlyTheSettingsChosenReachEachObject)
{
    struct Expect {
        std::int16_t alignment;
        std::int16_t caps;
        std::int16_t joints;
        // In points; Pt is applied when it is compared.
        double width;
    };
    struct Row {
        const char* name;
        std::function<bool(CParallelLineDlg&)> user;
        Expect first;    // the line made with alignment 0, caps 3, width 9
        Expect second;   // the line made with alignment 0, caps 1, width 12
    };
    // The two lines start with different caps and widths, so a value spread by mistake from one
    // line to the other shows up: setting only the width to 18 must still leave caps 3 and 1.
    const Row rows[] = {
        {"only the width", [](CParallelLineDlg& d) {
             d.WidthEdit()->SetUnitValue(CNumberEdit::kLength, Pt(18));
             return true;
         }, {0, 3, 0, 18}, {0, 1, 0, 18}},
        {"only the caps", [](CParallelLineDlg& d) {
             // 2 is the caps value of neither line, so both have to change.
             d.EndCapsButton(2)->setChecked(true);
             return true;
         }, {0, 2, 0, 9}, {0, 2, 0, 12}},
        {"the common alignment and the joints", [](CParallelLineDlg& d) {
             d.AlignmentButton(1)->setChecked(true);
             d.JointsButton(1)->setChecked(true);
             return true;
         }, {1, 3, 1, 9}, {1, 1, 1, 12}},
        {"nothing touched", [](CParallelLineDlg&) { return true; }, {0, 3, 0, 9}, {0, 1, 0, 12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The selection holds plain pointers to the shapes, so it is emptied before they are
        // deleted.
        m_view->Selecting().ClearSelectionList();
        Layer()->DeleteAllShapes();
        CVQParallelLine* first = AddParallel(100, 0, 3, 9);
        CVQParallelLine* second = AddParallel(200, 0, 1, 12);
        Select({first, second});
        const QByteArray before = DocBytes();
        // The history is not emptied between rows, so steps are counted from here.
        const int steps = m_view->UndoHistory().GetUndoPosition();
        m_view->Editor().SetCurrentTool(kToolParallelLine);
        ASSERT_TRUE(Enabled(kCmdToolOptions));
        Answer(row.user);
        Run(kCmdToolOptions);
        ASSERT_EQ(m_dialogs, 1);
        m_dialogs = 0;
        for (const auto& [line, expect] : {std::pair{first, row.first}, std::pair{second, row.second}}) {
            const ParallelAttr& attr = line->GetParallelAttr();
            EXPECT_EQ(attr.m_alignment, expect.alignment);
            EXPECT_EQ(attr.m_endCaps, expect.caps);
            EXPECT_EQ(attr.m_lineJoints, expect.joints);
            EXPECT_EQ(attr.m_width, Pt(expect.width));
        }
        // This holds for the untouched row too: OK records a step even when no setting changes.
        EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps + 1);
        EXPECT_EQ(LastUndoId(), kUndoParallelAttributes);
        // A single undo has to bring back both lines, whose old caps and widths differ.
        m_view->UndoHistory().UndoAction();
        EXPECT_EQ(DocBytes(), before);
    }
}

TEST_F(ParallelToolOptions, TheDialogShowsDifferingSettingsUnset)
{
    CVQParallelLine* first = AddParallel(100, 0, 3, 9);
    CVQParallelLine* second = AddParallel(200, 0, 1, 12);
    Select({first, second});
    m_view->Editor().SetCurrentTool(kToolParallelPolygon);
    Answer([](CParallelLineDlg& d) {
        EXPECT_TRUE(d.AlignmentButton(0)->isChecked());
        // Caps 3 and 1 have no common value, so none of the four buttons may be checked, not even
        // that of the first line.
        for (int v = 0; v < 4; ++v)
            EXPECT_FALSE(d.EndCapsButton(v)->isChecked()) << v;
        EXPECT_TRUE(d.JointsButton(0)->isChecked());
        // Widths 9 and 12 differ, so the field is blank instead of showing either.
        EXPECT_TRUE(d.WidthEdit()->text().isEmpty());
        return false;
    });
    const QByteArray before = DocBytes();
    const int steps = m_view->UndoHistory().GetUndoPosition();
    Run(kCmdToolOptions);
    // Also proves that the expectations inside the dialog's function ran at all.
    EXPECT_EQ(m_dialogs, 1);
    // Cancel: no step, nothing changed.
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), steps);
    EXPECT_EQ(DocBytes(), before);
}

TEST_F(ParallelToolOptions, WithoutAnUnlockedParallelObjectTheDrawingsSettingsChange)
{
    CVQShape* rect = AddRect(100, 100, 140, 120);
    CVQParallelLine* locked = AddParallel(200, 0, 3, 9);
    // Neither selected object qualifies now: the rectangle is not parallel, and the parallel line
    // is locked.
    locked->m_locked = 1;
    Select({rect, locked});
    // A copy, not a reference, so a change to the line would show in the comparison below.
    const ParallelAttr lockedBefore = locked->GetParallelAttr();
    m_view->Editor().SetCurrentTool(kToolExtrude);
    Answer([](CParallelLineDlg& d) {
        d.AlignmentButton(2)->setChecked(true);
        d.WidthEdit()->SetUnitValue(CNumberEdit::kLength, Pt(36));
        return true;
    });
    Run(kCmdToolOptions);
    EXPECT_EQ(m_dialogs, 1);
    EXPECT_EQ(m_doc.DefaultParallel().m_alignment, 2);
    EXPECT_EQ(m_doc.DefaultParallel().m_width, Pt(36));
    EXPECT_EQ(locked->GetParallelAttr(), lockedBefore);
    EXPECT_TRUE(m_doc.IsModified());
    // The next parallel line takes them: not an undo step of its own.
    EXPECT_EQ(m_view->UndoHistory().GetUndoPosition(), 0);
}

}  // namespace
