// The report editor's commands besides drawing and selecting: rows,
// justification, the font, the edit control's clipboard and undo, the
// filling of filter cells from a picked object and the text export.

#include "reports/ReportEditView.h"

#include "document/SolvaneDoc.h"
#include "document/VQReport.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "ids/StringIds.h"
#include "model/VQShape.h"
#include "platform/CodePage.h"
#include "platform/FileProblem.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "platform/Resources.h"
#include "reports/ReportCells.h"
#include "widgets/FileDialogEx.h"
#include "widgets/FontChoice.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDevice>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QSaveFile>

#include <algorithm>

namespace {

// The wait cursor for as long as it lives.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each object must pop exactly what it pushed; that
    // is why copying is ruled out.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// "Name|pattern|Name|pattern||" as (name, pattern) pairs.
std::vector<std::pair<QString, QString>> FilterPairs(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    std::vector<std::pair<QString, QString>> pairs;
    // Takes the parts two at a time and stops at the empty name that the closing bars produce:
    // "Text|*.txt|All|*.*||" splits into six parts and gives two pairs. A name without a pattern
    // after it is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty())
            break;
        pairs.emplace_back(parts[i], parts[i + 1]);
    }
    return pairs;
}

}  // namespace

const CCommandMap& CReportEditView::CommandMap()
{
    using V = CReportEditView;
    // Built once, on the first call, and shared by all views. Cut uses the update handler of Copy,
    // as both need a selection; the two commands tied to OnUpdateDisabled have no handler here and
    // only show as disabled.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdExportReport, &V::OnExportReport)
        .Command(kCmdReportInsertRow, &V::OnInsertRow)
        .Command(kCmdReportDeleteRow, &V::OnDeleteRow)
        .Update(kCmdReportDeleteRow, &V::OnUpdateDeleteRow)
        .Command(kCmdFontSelect, &V::OnReportFont)
        .CommandRange(kCmdAlignTextLeft, kCmdAlignTextRight, &V::OnJustification)
        .UpdateRange(kCmdAlignTextLeft, kCmdAlignTextRight, &V::OnUpdateJustification)
        .Command(kCmdEditCopy, &V::OnEditCopy)
        .Update(kCmdEditCopy, &V::OnUpdateEditCopy)
        .Command(kCmdEditCut, &V::OnEditCut)
        .Update(kCmdEditCut, &V::OnUpdateEditCopy)
        .Command(kCmdEditPaste, &V::OnEditPaste)
        .Update(kCmdEditPaste, &V::OnUpdateEditPaste)
        .Command(kCmdEditUndo, &V::OnEditUndo)
        .Update(kCmdEditUndo, &V::OnUpdateEditUndo)
        .Update(kCmdFindReplace, &V::OnUpdateDisabled)
        .Update(kCmdLayerSetup, &V::OnUpdateDisabled)
        .Command(kCmdWindowClose, &V::OnClose);
    return map;
}

bool CReportEditView::OnCmdMsg(UINT id, Code code, CCmdUI* ui)
{
    // Without a document the message is reported as not handled, so none of the handlers in the
    // map runs through here.
    if (!GetDocument())
        return false;
    return CCmdTarget::OnCmdMsg(id, code, ui);
}

void CReportEditView::OnUpdateDisabled(CCmdUI* ui)
{
    ui->Enable(false);
}

void CReportEditView::OnClose()
{
    // The cell edit ends before the callback runs, while the view and its report are still in
    // place.
    EndCellEdit();
    if (m_closeFrame)
        m_closeFrame();
}

// ---- rows -----------------------------------------------------------------------------------

void CReportEditView::OnInsertRow()
{
    if (!m_pReport)
        return;
    // The edit control writes into its row by index: it ends before rows move.
    EndCellEdit();
    auto& rows = m_pReport->m_rows;
    if (m_firstRow < 0) {
        // With no row selected the new row goes to the end. The report's list holds plain pointers
        // and owns the rows; OnDeleteRow frees them.
        rows.push_back(new CVQReportRow);
    } else {
        // Inserts as many rows as are selected, above the selection, and moves the selection down
        // with its rows. With rows 2 to 4 selected, new ones go in at 2, 3 and 4, and the
        // selection ends as 5 to 7.
        const int count = m_lastRow - m_firstRow + 1;
        for (int i = 0; i < count; ++i) {
            const size_t at = size_t(std::min<int>(m_firstRow, int(rows.size())));
            rows.insert(rows.begin() + std::ptrdiff_t(at), new CVQReportRow);
            ++m_firstRow;
            ++m_lastRow;
        }
    }
    SetModified();
    UpdateGeometry();
    Invalidate();
}

void CReportEditView::OnDeleteRow()
{
    if (!m_pReport || m_firstRow < 0)
        return;
    EndCellEdit();
    auto& rows = m_pReport->m_rows;
    const int count = m_lastRow - m_firstRow + 1;
    // The index stays the same because each erase moves the next row into its place. The loop
    // stops at one remaining row, so a report is never emptied here, even when all rows are
    // selected.
    for (int i = 0; i < count && rows.size() >= 2 && m_firstRow < int(rows.size()); ++i) {
        delete rows[size_t(m_firstRow)];
        rows.erase(rows.begin() + m_firstRow);
    }
    // Moves a selection that now reaches past the end back up, keeping its length where it can.
    // Deleting rows 3 and 4 of five leaves three rows, and the selection goes from 3-4 to 2-3 and
    // then to 1-2.
    while (m_lastRow > int(rows.size()) - 1) {
        --m_lastRow;
        m_firstRow = std::max(0, m_firstRow - 1);
    }
    SetModified();
    UpdateGeometry();
    Invalidate();
}

void CReportEditView::OnUpdateDeleteRow(CCmdUI* ui)
{
    // The same conditions under which OnDeleteRow would remove a row.
    ui->Enable(m_pReport && m_firstRow >= 0 && m_pReport->m_rows.size() >= 2);
}

// ---- justification --------------------------------------------------------------------------

void CReportEditView::RecreateEdit(const QString& text)
{
    // Replaces the edit control by a new one for a cell whose justification has changed. The
    // caller passes the text as a copy, since the old control is gone by the time it is set.
    // BeginCellEdit may leave no control, hence the check after it.
    EndCellEdit();
    BeginCellEdit();
    if (!m_pEdit)
        return;
    m_pEdit->setText(text);
    m_pEdit->show();
    m_pEdit->setFocus();
    m_pEdit->selectAll();
}

void CReportEditView::SetJustification(ReportCellJustification j)
{
    if (!m_pReport)
        return;
    auto& rows = m_pReport->m_rows;
    // An open cell edit takes precedence over the selection: only its cell changes. If the cell
    // already has the justification, the control and the modified mark are left alone.
    if (m_pEdit) {
        auto& cell = rows[size_t(m_editRow)]->m_justifications[size_t(m_editColumn)];
        if (cell == j)
            return;
        // Stored before the control is recreated, so that the cell already holds the new value
        // when editing begins again.
        cell = j;
        SetModified();
        RecreateEdit(m_pEdit->text());
        return;
    }
    if (m_firstRow < 0 && m_firstColumn < 0)
        return;
    // A missing row selection means all rows and a missing column selection all columns. With
    // columns 1 and 2 selected, no row selection and five rows, this covers rows 0 to 4 in those
    // columns. Where both are set, only the cells they share are changed.
    const int firstRow = m_firstRow >= 0 ? m_firstRow : 0;
    const int lastRow = m_firstRow >= 0 ? std::min(m_lastRow, int(rows.size()) - 1) : int(rows.size()) - 1;
    const int firstColumn = m_firstColumn >= 0 ? m_firstColumn : 0;
    const int lastColumn = m_firstColumn >= 0 ? m_lastColumn : CVQReportRow::kColumns - 1;
    // Cells already so justified change nothing: the drawing is marked only
    // when one changes.
    bool changed = false;
    for (int r = firstRow; r <= lastRow; ++r) {
        CVQReportRow& row = *rows[size_t(r)];
        // Criteria rows are skipped here and in CommonJustification, so they neither change nor
        // count.
        if (row.m_kind == ReportRowKind::Criteria)
            continue;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            // Once true, changed stays true; the old value has to be compared before the next line
            // overwrites it.
            changed = changed || row.m_justifications[size_t(c)] != j;
            row.m_justifications[size_t(c)] = j;
        }
    }
    if (!changed)
        return;
    SetModified();
    Invalidate();
}

int CReportEditView::CommonJustification() const
{
    if (!m_pReport)
        return -1;
    // Looks at the same cells that SetJustification would change, so the two must choose their
    // ranges alike. The result is -1 with nothing selected, with mixed justifications, or when
    // only criteria rows are covered.
    const auto& rows = m_pReport->m_rows;
    if (m_pEdit)
        return int(rows[size_t(m_editRow)]->m_justifications[size_t(m_editColumn)]);
    if (m_firstRow < 0 && m_firstColumn < 0)
        return -1;
    const int firstRow = m_firstRow >= 0 ? m_firstRow : 0;
    const int lastRow = m_firstRow >= 0 ? std::min(m_lastRow, int(rows.size()) - 1) : int(rows.size()) - 1;
    const int firstColumn = m_firstColumn >= 0 ? m_firstColumn : 0;
    const int lastColumn = m_firstColumn >= 0 ? m_lastColumn : CVQReportRow::kColumns - 1;
    int common = -1;
    bool any = false;
    for (int r = firstRow; r <= lastRow; ++r) {
        const CVQReportRow& row = *rows[size_t(r)];
        if (row.m_kind == ReportRowKind::Criteria)
            continue;
        for (int c = firstColumn; c <= lastColumn; ++c) {
            const int j = int(row.m_justifications[size_t(c)]);
            // The first cell sets the value to compare with, and the first that differs ends the
            // search.
            if (!any) {
                common = j;
                any = true;
            } else if (j != common) {
                return -1;
            }
        }
    }
    return common;
}

void CReportEditView::OnJustification(UINT id)
{
    // The command ids have to run in the order of the enumeration: the first id gives value 0, the
    // next one 1.
    SetJustification(ReportCellJustification(id - kCmdAlignTextLeft));
}

void CReportEditView::OnUpdateJustification(CCmdUI* ui)
{
    ui->Enable(m_pEdit || m_firstRow >= 0 || m_firstColumn >= 0);
    // A result of -1 matches no command of the range, so a mixed selection shows no check mark.
    ui->SetCheck(CommonJustification() == int(ui->m_nID - kCmdAlignTextLeft) ? 1 : 0);
}

// ---- the edit control's clipboard and undo --------------------------------------------------

void CReportEditView::OnEditCopy()
{
    if (!m_pEdit)
        return;
    // Opening a menu can take the selection from the edit control; it is put back first because
    // copy works on the selection alone. The focus then returns to the cell so that typing can go
    // on.
    RestoreEditSelection();
    m_pEdit->copy();
    m_pEdit->setFocus();
}

void CReportEditView::OnEditCut()
{
    if (!m_pEdit)
        return;
    RestoreEditSelection();
    // Cleared once restored: the kept range describes text that the cut removes, and would
    // otherwise leave Copy and Cut enabled with nothing selected.
    m_keptSelection = {0, 0};
    m_pEdit->cut();
    m_pEdit->setFocus();
}

void CReportEditView::OnEditPaste()
{
    if (m_pEdit)
        m_pEdit->paste();
}

void CReportEditView::OnEditUndo()
{
    if (m_pEdit)
        m_pEdit->undo();
}

void CReportEditView::OnUpdateEditCopy(CCmdUI* ui)
{
    // The selection the menu took from the cell counts.
    ui->Enable(m_pEdit && (m_pEdit->hasSelectedText() || m_keptSelection.second > 0));
}

void CReportEditView::OnUpdateEditPaste(CCmdUI* ui)
{
    // The clipboard is only asked while a cell is being edited; without an edit control the
    // pointer stays null and Paste is disabled.
    const QMimeData* data = m_pEdit ? QApplication::clipboard()->mimeData() : nullptr;
    ui->Enable(data && data->hasText());
}

void CReportEditView::OnUpdateEditUndo(CCmdUI* ui)
{
    ui->Enable(m_pEdit && m_pEdit->isUndoAvailable());
}

// ---- font -----------------------------------------------------------------------------------

void CReportEditView::OnReportFont()
{
    if (!m_pReport)
        return;
    EndCellEdit();
    // The dialog works on a copy, so Cancel leaves the report's font as it was. The cell edit has
    // ended by then in either case.
    LOGFONTA font = m_pReport->m_font;
    if (!ChooseTextFont(font, this))
        return;
    m_pReport->m_font = font;
    MakeCellFont();
    // Kept with the drawing: a font change not marked would be lost at close.
    SetModified();
    UpdateGeometry();
    Invalidate();
}

// ---- a picked object's information ------------------------------------------------------------

void CReportEditView::OnShapeSelected(CVQShape* shape)
{
    if (!shape || !m_pReport)
        return;
    const auto& info = shape->GetInfoArray();
    // An object whose entries are all empty has nothing to fill in: the user is told, and neither
    // the window order nor the row changes.
    if (std::all_of(info.begin(), info.end(), [](const CString& s) { return s.empty(); })) {
        AfxMessageBox(kNoObjectInfo, MB_OK | MB_ICONERROR);
        return;
    }
    // The report's window comes forward.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        // Walks up the parents to the nearest MDI window and activates it, then stops.
        if (auto* frame = qobject_cast<QMdiSubWindow*>(w)) {
            if (QMdiArea* area = frame->mdiArea())
                area->setActiveSubWindow(frame);
            break;
        }
    }
    // A selected row comes first, and the row being edited only serves when none is selected. Its
    // index is read before the edit ends, and the edit ends before the cells are written so that
    // it cannot write its old text over them.
    int target = m_firstRow;
    if (target < 0 && m_pEdit) {
        target = m_editRow;
        EndCellEdit();
    }
    if (target < 0 || target >= int(m_pReport->m_rows.size()))
        return;
    // The criteria row's column codes say which entry belongs in which cell; without such a row
    // above the target nothing can be placed.
    const CVQReportRow* criteria = ReportCells::CriteriaRowAbove(*m_pReport, target);
    if (!criteria)
        return;
    CVQReportRow& row = *m_pReport->m_rows[size_t(target)];
    for (int c = 0; c < CVQReportRow::kColumns; ++c) {
        const int code = int(criteria->m_columnCodes[size_t(c)]);
        // Codes 1 to 5 take entries 0 to 4, other columns keep their text. With codes 1, 3 and 128
        // the first cell gets entry 0, the second entry 2, and the third stays. An empty entry
        // clears its cell.
        if (code >= 1 && code <= 5)
            row.m_cells[size_t(c)] = info[size_t(code - 1)];
    }
    // Kept with the drawing: a fill not marked would be lost at close.
    SetModified();
    Invalidate();
}

// ---- text export ----------------------------------------------------------------------------

void CReportEditView::OnExportReport()
{
    if (!m_pReport)
        return;
    CFileDialogEx dialog(this, QString(), CodePage::ToQString(m_pReport->m_name),
                         FilterPairs(LoadQString(kTextFilter)));
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.front().isEmpty())
        return;
    const QString path = chosen.front();

    // Created after the file dialog has closed, so the wait cursor covers only the evaluation and
    // the writing.
    WaitCursor wait;
    // Evaluated for display, with units, just before the text is built from the cells.
    m_pReport->Evaluate(GetDocument(), false);
    const std::string text = ReportCells::ExportText(*m_pReport);
    // Written beside the target and put in its place only when complete:
    // a failed export leaves no part-written file behind.
    QSaveFile file(path);
    bool ok = file.open(QIODevice::WriteOnly);
    // A short write counts as a failure. Even a full write is not yet a success: commit flushes
    // the data and replaces the target, and can still fail.
    if (ok)
        ok = file.write(text.data(), qint64(text.size())) == qint64(text.size());
    if (ok)
        ok = file.commit();
    else
        file.cancelWriting();
    if (!ok) {
        FileProblem problem;
        // Only these two errors are given a cause; for others the default problem is reported.
        switch (file.error()) {
        case QFileDevice::PermissionsError: problem = FileProblem(FileProblem::Cause::AccessDenied); break;
        case QFileDevice::OpenError: problem = FileProblem(FileProblem::Cause::BadPath); break;
        default: break;
        }
        ShowFileFailure(FileAction::Save, path, problem);
    }
}
