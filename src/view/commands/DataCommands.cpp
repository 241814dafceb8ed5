// Select Special (the dialog and the selection of the active layer's
// objects that match its criteria) and Edit Object Info (the information
// fields of the selected objects).

#include "view/commands/DataCommands.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "undo/PendingUndoScope.h"
#include "undo/UndoHistory.h"
#include "view/ObjectInfoDlg.h"
#include "view/SelectSpecial.h"
#include "view/SelectSpecialDlg.h"
#include "view/SelectionOperations.h"
#include "view/ViewSelection.h"
#include "view/commands/ViewEditor.h"
#include "widgets/FillWnd.h"

void CDataCommands::OnSelectSpecial()
{
    // The dialog starts afresh each time.
    CSelectSpecialDlg dialog(*m_editor.Document(), SelectSpecialCriteria(), m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    m_editor.Selecting().SelectSpecial(dialog.Criteria());
}

void CDataCommands::OnUpdateSelectSpecial(CCmdUI* ui)
{
    OnUpdateNeedsObjects(ui);
}

void CDataCommands::OnEditObjectInfo()
{
    m_editor.EndTextEdit();
    CObjectInfoDlg dialog(*m_editor.Document(), m_editor.Selection().Items(), m_editor.Window());
    if (dialog.Targets().empty() || RunModalDialog(dialog) != QDialog::Accepted)
        return;
    // One undo step when a field changed, so that Redo never brings back a
    // drawing without the typed values.
    CPendingUndoScope pending(m_editor.UndoHistory());
    if (!dialog.Apply()) {
        pending.Discard(false);
        return;
    }
    pending.Commit(kUndoObjectInfo);
    m_editor.Document()->SetModifiedFlag();
}

void CDataCommands::OnUpdateEditObjectInfo(CCmdUI* ui)
{
    const bool unlocked = !m_editor.IsEditingText() && m_editor.ModeTool() == 0 &&
                          m_editor.Selecting().AnySelected(+[](const CVQShape* shape) { return !shape->m_locked; });
    ui->Enable(unlocked);
}

const CCommandMap& CDataCommands::CommandMap()
{
    using C = CDataCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdSelectSpecial, &C::OnSelectSpecial)
        .Update(kCmdSelectSpecial, &C::OnUpdateSelectSpecial)
        .Command(kCmdEditObjectInfo, &C::OnEditObjectInfo)
        .Update(kCmdEditObjectInfo, &C::OnUpdateEditObjectInfo);
    return map;
}
