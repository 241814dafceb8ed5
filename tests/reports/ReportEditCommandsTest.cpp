// The report editor's commands: editing in place with Tab and Enter, rows,
// justification, the font, the edit control's clipboard, the filling of
// filter cells from a picked object and the text export.

#include "ReportEditorSupport.h"

#include "widgets/FileDialogEx.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/CmdUI.h"
#include "platform/File.h"
#include "platform/ModalDialog.h"
#include "widgets/FontChoice.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

using J = ReportCellJustification;
using C = ReportColumnCode;

// Exercises the report editor's commands on the view itself, without the application's router.
// Tests fill rows directly, set the selection or edit cell in the view's fields, run a command and
// compare the rows, the selection and the drawing's modified flag. Selection and edit cell are
// separate: -1 in the selection fields means none, while the edit cell is where typing goes. The
// report starts with six rows of six columns. The array below describes a criteria row whose last
// column takes results, which makes column 5 of the function rows under it uneditable.
constexpr std::array<C, 6> kResultsInLast{C::Undefined, C::Undefined, C::Undefined, C::Undefined, C::Undefined,
                                          C::Results};

class ReportEditCommands : public ReportEditorTest {
protected:
    // The update state of a command as the view gives it.
    CCmdUI Update(UINT id)
    {
        // The handler fills in this object through the pointer; the enabled and check states are
        // then read from the returned copy.
        CCmdUI ui(id);
        m_view->OnCmdMsg(id, CCmdTarget::Code::Update, &ui);
        return ui;
    }
    // The result tells whether the view took the command.
    bool Run(UINT id) { return m_view->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr); }
    // For keys the view must take. The assertion leaves only this helper, so a failure does not
    // stop the calling test at once.
    void Key(int key) { ASSERT_TRUE(m_view->PreTranslateKeyDown(key, Qt::NoModifier)); }
    std::pair<int, int> EditCell() const { return {m_view->m_editRow, m_view->m_editColumn}; }
};

TEST_F(ReportEditCommands, TypingUpdatesTheCellAtEachKeystroke)
{
    Tap(CellPoint(2, 1));
    ASSERT_TRUE(m_view->IsEditing());
    QLineEdit* edit = m_view->GetEditControl();
    QTest::keyClicks(edit, "ab");
    // Read while the edit is still open, so the text must come from the keystrokes and not from
    // ending the edit.
    EXPECT_EQ(Row(2).m_cells[1], "ab");
    EXPECT_TRUE(m_doc.IsModified());
    QTest::keyClick(edit, Qt::Key_C);
    EXPECT_EQ(Row(2).m_cells[1], "abc");
    // A press elsewhere ends the edit and keeps the text.
    Click(RowLabelPoint(4), {TrackEvent::Release(MK_LBUTTON, 50, CellPoint(4, 0).y)});
    EXPECT_FALSE(m_view->IsEditing());
    EXPECT_EQ(Row(2).m_cells[1], "abc");
}

TEST_F(ReportEditCommands, TabAndEnterMoveToTheNextEditableCell)
{
    // With row 1 made a function row below, the cells that cannot be edited are all of row 0 and
    // cell (1, 5).
    MakeCriteria(0, kResultsInLast);
    MakeFunction(1, ReportFunction::Count);
    // Enter without an edit starts at the first editable cell from the first row.
    Key(Qt::Key_Return);
    ASSERT_TRUE(m_view->IsEditing());
    EXPECT_EQ(EditCell(), std::make_pair(1, 0));
    // Tab skips the result cell of the function row.
    m_view->m_editColumn = 4;
    // The next cell after (1, 4) is the result cell (1, 5), so the edit goes on to (2, 0).
    Key(Qt::Key_Tab);
    EXPECT_EQ(EditCell(), std::make_pair(2, 0));
    // From the last column of the last row back to the first editable cell.
    m_view->m_editRow = 5;
    m_view->m_editColumn = 5;
    // The walk wraps from (5, 5) to row 0, passes over that criteria row and stops at (1, 0).
    Key(Qt::Key_Tab);
    EXPECT_EQ(EditCell(), std::make_pair(1, 0));
    EXPECT_TRUE(m_view->IsEditing());
    // With Ctrl, Alt or Shift the key is not taken.
    EXPECT_FALSE(m_view->PreTranslateKeyDown(Qt::Key_Tab, Qt::ShiftModifier));
    EXPECT_FALSE(m_view->PreTranslateKeyDown(Qt::Key_Return, Qt::ControlModifier));
}

TEST_F(ReportEditCommands, AReportWithoutEditableCellsEndsTheEdit)
{
    // Criteria rows and function rows whose every cell is a result.
    for (int r = 0; r < 6; ++r) {
        // Rows 0, 2 and 4 become criteria rows and 1, 3 and 5 function rows, so none of the 36
        // cells can be edited and the search must give up.
        if (r % 2 == 0)
            MakeCriteria(r, {C::Results, C::Results, C::Results, C::Results, C::Results, C::Results});
        else
            MakeFunction(r, ReportFunction::Count);
    }
    Key(Qt::Key_Return);
    EXPECT_FALSE(m_view->IsEditing());
    // Only criteria rows, starting in a later column: the walk still ends.
    for (int r = 0; r < 6; ++r)
        MakeCriteria(r, kResultsInLast);
    // Called from the middle of the grid, so that the end of the search cannot depend on starting
    // at column 0.
    m_view->m_editRow = 2;
    m_view->m_editColumn = 3;
    m_view->MoveToNextEditableCell();
    EXPECT_FALSE(m_view->IsEditing());
}

TEST_F(ReportEditCommands, InsertRowKeepsTheSameRowsSelected)
{
    // The rows are lettered A to F to be recognised after they move.
    for (int r = 0; r < 6; ++r)
        Row(r).m_cells[0] = CString(1, char('A' + r));
    m_view->m_firstRow = 2;
    m_view->m_lastRow = 3;
    // Two selected rows insert two empty ones above them: C and D move from rows 2 and 3 to 4 and
    // 5, and the selection goes with them.
    EXPECT_TRUE(Run(kCmdReportInsertRow));
    ASSERT_EQ(m_report->m_rows.size(), 8u);
    EXPECT_EQ(Row(2).m_cells[0], "");
    EXPECT_EQ(Row(3).m_cells[0], "");
    EXPECT_EQ(Row(4).m_cells[0], "C");
    EXPECT_EQ(Row(5).m_cells[0], "D");
    EXPECT_EQ(m_view->m_firstRow, 4);
    EXPECT_EQ(m_view->m_lastRow, 5);
    EXPECT_TRUE(m_doc.IsModified());
    // Without a selection a row is appended.
    m_view->m_firstRow = m_view->m_lastRow = -1;
    Run(kCmdReportInsertRow);
    ASSERT_EQ(m_report->m_rows.size(), 9u);
    // F moved from row 5 to 7 with the first insertion and stays there, so the appended row is row
    // 8.
    EXPECT_EQ(Row(7).m_cells[0], "F");
    // The scroll height is the 16-pixel header plus nine rows, so the view must measure itself
    // again after an insertion.
    EXPECT_EQ(m_view->GetScrollSize().cy, 16 + 9 * m_view->GetRowHeight());
}

TEST_F(ReportEditCommands, DeleteRowKeepsOneRowAndAFittingSelection)
{
    // Deleting all six rows still leaves one. Deleting 4-5 leaves four rows, so the two-row
    // selection slides up to 2-3; after deleting 1-2 the same selection still fits and stays.
    struct Case {
        int first, last;
        size_t rowsLeft;
        int newFirst, newLast;
    } cases[] = {
        {0, 5, 1, 0, 0},
        {4, 5, 4, 2, 3},
        {1, 2, 4, 1, 2},
    };
    for (const Case& c : cases) {
        // The report holds its rows as owned pointers: a row made here passes to it, and one taken
        // out below must be deleted before it is popped.
        while (m_report->m_rows.size() < 6)
            m_report->m_rows.push_back(new CVQReportRow);
        m_view->m_firstRow = c.first;
        m_view->m_lastRow = c.last;
        EXPECT_TRUE(Update(kCmdReportDeleteRow).m_bEnabled);
        Run(kCmdReportDeleteRow);
        EXPECT_EQ(m_report->m_rows.size(), c.rowsLeft) << c.first << "-" << c.last;
        EXPECT_EQ(m_view->m_firstRow, c.newFirst) << c.first << "-" << c.last;
        EXPECT_EQ(m_view->m_lastRow, c.newLast) << c.first << "-" << c.last;
        while (m_report->m_rows.size() > 1) {
            delete m_report->m_rows.back();
            m_report->m_rows.pop_back();
        }
    }
    // One row left: Delete Row is off.
    m_view->m_firstRow = m_view->m_lastRow = 0;
    EXPECT_FALSE(Update(kCmdReportDeleteRow).m_bEnabled);
}

TEST_F(ReportEditCommands, DeletingTheEditedRowEndsTheEditFirst)
{
    Tap(CellPoint(5, 0));
    ASSERT_TRUE(m_view->IsEditing());
    // The selection is set by hand to include row 5, where the editor is open.
    m_view->m_firstRow = 4;
    m_view->m_lastRow = 5;
    // The edit control writes into its row's cell at each keystroke, so it must be gone before the
    // row is deleted.
    Run(kCmdReportDeleteRow);
    EXPECT_FALSE(m_view->IsEditing());
    EXPECT_EQ(m_report->m_rows.size(), 4u);
}

// Each command of the editor that changes the report marks the drawing it
// is kept in, and one that changes nothing marks nothing: a change not
// marked would be lost at close without a question.
TEST_F(ReportEditCommands, TheDrawingIsMarkedWhenAndOnlyWhenACommandChangesTheReport)
{
    // Switches between two heights, so the font chosen always differs from the current one.
    // Returning true stands for OK.
    const FontChoiceRunner previous = SetFontChoiceRunner([](LOGFONTA& font, QWidget*) {
        font.lfHeight = font.lfHeight == -48 ? -36 : -48;
        return true;
    });
    // Compares the report as it would be saved, so a change in any stored field is noticed, not
    // just in the cells.
    const auto reportBytes = [this] {
        CMemFile file;
        CArchive ar(&file, CArchive::store);
        m_report->Serialize(ar);
        // Closing flushes the archive's buffer into the file; bytes detached earlier could be
        // incomplete.
        ar.Close();
        return file.Detach();
    };
    // The cases run in order on one report. "centre again" changes nothing only because the case
    // before it has already centred rows 0 and 1.
    struct Case {
        const char* name;
        UINT id;
        int first, last;   // the rows selected
        bool changes;
    } cases[] = {
        {"insert", kCmdReportInsertRow, 1, 2, true},
        {"delete", kCmdReportDeleteRow, 1, 1, true},
        {"delete two", kCmdReportDeleteRow, 2, 3, true},
        {"centre", kCmdAlignTextCenter, 0, 1, true},
        {"centre again", kCmdAlignTextCenter, 1, 1, false},
        {"right", kCmdAlignTextRight, 0, 4, true},
        {"font", kCmdFontSelect, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (m_report->m_rows.size() < 6)
            m_report->m_rows.push_back(new CVQReportRow);
        m_view->m_firstRow = c.first;
        m_view->m_lastRow = c.last;
        // The refill and this reset come before the snapshot, so only the command can account for
        // a difference or a mark.
        m_doc.SetModifiedFlag(false);
        const QByteArray before = reportBytes();
        ASSERT_TRUE(Update(c.id).m_bEnabled);
        Run(c.id);
        const bool changed = reportBytes() != before;
        EXPECT_EQ(changed, c.changes);
        // Compared with the change measured, not the one expected, so flag and content are held
        // together even if a case's expectation fails.
        EXPECT_EQ(m_doc.IsModified(), changed);
    }
    SetFontChoiceRunner(previous);
}

TEST_F(ReportEditCommands, JustificationCoversTheSelectionAndSkipsCriteriaRows)
{
    MakeCriteria(1, kResultsInLast);
    // Columns of -1 mean whole rows and rows of -1 whole columns. Row 1 is a criteria row and is
    // missing from every list: rows 0-2 by columns 3-4 give four changed cells, not six.
    struct Case {
        int firstRow, lastRow, firstColumn, lastColumn;
        std::vector<std::pair<int, int>> changed;   // (row, column) made Right
    } cases[] = {
        {2, 2, -1, -1, {{2, 0}, {2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}}},
        {0, 2, 3, 4, {{0, 3}, {0, 4}, {2, 3}, {2, 4}}},
        {-1, -1, 5, 5, {{0, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}}},
    };
    for (const Case& c : cases) {
        // Everything starts at Left, so Align Left must show checked before the command and
        // unchecked after it.
        for (int r = 0; r < 6; ++r)
            Row(r).m_justifications.fill(J::Left);
        m_view->m_firstRow = c.firstRow;
        m_view->m_lastRow = c.lastRow;
        m_view->m_firstColumn = c.firstColumn;
        m_view->m_lastColumn = c.lastColumn;
        EXPECT_EQ(Update(kCmdAlignTextLeft).m_nCheck, 1);
        Run(kCmdAlignTextRight);
        for (int r = 0; r < 6; ++r) {
            for (int col = 0; col < 6; ++col) {
                const bool expected =
                    std::find(c.changed.begin(), c.changed.end(), std::make_pair(r, col)) != c.changed.end();
                EXPECT_EQ(Row(r).m_justifications[size_t(col)] == J::Right, expected) << r << "," << col;
            }
        }
        EXPECT_EQ(Update(kCmdAlignTextRight).m_nCheck, 1);
        EXPECT_EQ(Update(kCmdAlignTextLeft).m_nCheck, 0);
    }
    // Nothing selected and no edit: disabled, nothing changes.
    m_view->m_firstRow = m_view->m_lastRow = m_view->m_firstColumn = m_view->m_lastColumn = -1;
    EXPECT_FALSE(Update(kCmdAlignTextCenter).m_bEnabled);
}

TEST_F(ReportEditCommands, CentringTheEditedCellKeepsItsTextAndReopensTheEditor)
{
    Row(3).m_cells[2] = "Oak";
    Tap(CellPoint(3, 2));
    ASSERT_TRUE(m_view->IsEditing());
    // Opening the editor selects all its text, so typing replaces "Oak" instead of adding to it.
    QTest::keyClicks(m_view->GetEditControl(), "Ash");
    // Typing has already marked the drawing; cleared so that the mark below comes from the
    // centring.
    m_doc.SetModifiedFlag(false);
    // No rows or columns are selected, so the command acts on the cell being edited.
    Run(kCmdAlignTextCenter);
    ASSERT_TRUE(m_view->IsEditing());
    EXPECT_EQ(m_view->GetEditControl()->text(), QStringLiteral("Ash"));
    EXPECT_TRUE(m_view->GetEditControl()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(Row(3).m_justifications[2], J::Centered);
    EXPECT_EQ(Row(3).m_cells[2], "Ash");
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(Update(kCmdAlignTextCenter).m_nCheck, 1);
}

TEST_F(ReportEditCommands, ClipboardAndUndoActOnTheEditControl)
{
    // Without an edit control there is nothing for the clipboard commands to act on, so they are
    // off.
    EXPECT_FALSE(Update(kCmdEditCopy).m_bEnabled);
    EXPECT_FALSE(Update(kCmdEditPaste).m_bEnabled);
    Row(0).m_cells[0] = "Pine";
    Tap(CellPoint(0, 0));
    ASSERT_TRUE(m_view->IsEditing());
    EXPECT_TRUE(Update(kCmdEditCopy).m_bEnabled);   // all the text is selected
    Run(kCmdEditCopy);
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Pine"));
    Run(kCmdEditCut);
    // Cutting and undoing go through the control, yet the report's cell must follow them just as
    // it follows typing.
    EXPECT_EQ(Row(0).m_cells[0], "");
    EXPECT_TRUE(Update(kCmdEditUndo).m_bEnabled);
    Run(kCmdEditUndo);
    EXPECT_EQ(Row(0).m_cells[0], "Pine");
    EXPECT_TRUE(Update(kCmdEditPaste).m_bEnabled);
    // Moves the cursor to the end without selecting, so the paste appends and gives "PinePine";
    // over a selection it would replace.
    m_view->GetEditControl()->end(false);
    Run(kCmdEditPaste);
    EXPECT_EQ(Row(0).m_cells[0], "PinePine");
}

TEST_F(ReportEditCommands, FontChangesTheCellsAndMarksTheDrawing)
{
    const FontChoiceRunner previous = SetFontChoiceRunner([](LOGFONTA& font, QWidget*) {
        font.lfHeight = -48;
        return true;
    });
    // Measured before the change, since the row height follows the cell font.
    const int rowHeight = m_view->GetRowHeight();
    Tap(CellPoint(0, 0));
    Run(kCmdFontSelect);
    SetFontChoiceRunner(previous);
    EXPECT_FALSE(m_view->IsEditing());
    EXPECT_EQ(m_report->m_font.lfHeight, -48);
    EXPECT_GT(m_view->GetRowHeight(), rowHeight);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(ReportEditCommands, APickedObjectFillsTheFilterCellsOfTheTargetRow)
{
    // Columns 0, 1 and 3 take fields 1, 2 and 5 of the picked object; the undefined columns 2 and
    // 4 must keep their text.
    MakeCriteria(0, {C::Info1, C::Info2, C::Undefined, C::Info5, C::Undefined, C::Results});
    MakeFunction(2, ReportFunction::Count);
    Row(2).m_cells = {"old", "old", "keep", "old", "keep", ""};
    CVQLineShape shape;
    // Field 1 is empty and must clear the "old" in column 0. Fields 3 and 4 have no column here,
    // so "x" and "y" appear nowhere.
    shape.SetInfoArray(InfoFields("", "Door", "x", "y", "Oak"));
    m_view->m_firstRow = m_view->m_lastRow = 2;
    m_view->OnShapeSelected(&shape);
    EXPECT_EQ(Row(2).m_cells, (std::array<CString, 6>{"", "Door", "keep", "Oak", "keep", ""}));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_messages.empty());

    // An object without information: the message, nothing changes.
    CVQLineShape empty;
    m_doc.SetModifiedFlag(false);
    // Row 2 is still the target, so only the lack of information can stop the filling.
    m_view->OnShapeSelected(&empty);
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0], QStringLiteral("This object has no object information."));
    EXPECT_FALSE(m_doc.IsModified());
}

// Adds a scripted save dialog and a temporary folder, which is removed with the fixture.
class ReportExport : public ReportEditCommands {
protected:
    // The save dialog answers with the path.
    void ExportTo(const QString& path)
    {
        // Captures the local path by reference, which holds because the previous runner is
        // restored before this method returns.
        const ModalDialogRunner previous = SetModalDialogRunner([&](QDialog& dialog) {
            auto* files = dynamic_cast<QFileDialog*>(&dialog);
            // An ASSERT would return without a value, which this lambda cannot do as it must
            // return an int; hence the expectation and the separate check.
            EXPECT_NE(files, nullptr);
            if (files) {
                EXPECT_EQ(files->defaultSuffix(), QStringLiteral("txt"));
                files->selectFile(path);
            }
            return int(QDialog::Accepted);
        });
        Run(kCmdExportReport);
        SetModalDialogRunner(previous);
    }
    QTemporaryDir m_dir;
};

TEST_F(ReportExport, WritesTabSeparatedRowsWithoutCriteriaRows)
{
    // Row 1 becomes the criteria row, which must leave no line in the export, not even an empty
    // one.
    MakeCriteria(1, kResultsInLast);
    Row(0).m_cells = {"a", "b", "", "", "", "f"};
    while (m_report->m_rows.size() > 3) {
        delete m_report->m_rows.back();
        m_report->m_rows.pop_back();
    }
    Row(2).m_cells[3] = "d";
    const QString path = m_dir.filePath("doors.txt");
    ExportTo(path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Every row has five tabs, empty cells included: "d" in column 3 has three before it and two
    // after. The file is read in binary mode, so the \r\n endings are compared as written.
    EXPECT_EQ(file.readAll(), QByteArray("a\tb\t\t\t\tf\r\n\t\t\td\t\t\r\n"));
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(ReportExport, AFolderThatCannotBeWrittenLeavesNoFile)
{
    // The folder "missing" is never created, so the file cannot be opened for writing.
    const QString path = m_dir.filePath("missing/doors.txt");
    ExportTo(path);
    EXPECT_FALSE(QFile::exists(path));
    // The failure is reported once, in a message that names the file.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_TRUE(m_messages[0].contains(QStringLiteral("doors.txt")));
}

}  // namespace
