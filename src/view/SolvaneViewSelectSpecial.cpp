// Select Special (the dialog and the selection of the active layer's
// objects that match its criteria) and Edit Object Info (the information
// fields of the selected objects).

#include "view/SolvaneView.h"

#include "app/FillWnd.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "view/SelectSpecial.h"
#include "view/ObjectInfoDlg.h"
#include "view/PendingUndoScope.h"
#include "view/SelectSpecialDlg.h"

namespace {

constexpr int kUndoObjectInfo = 569;  // "Object Info"

} // namespace

void CSolvaneView::SelectSpecial(const SelectSpecialCriteria& criteria)
{
    CLayer* layer = GetActiveLayer();
    if (!layer)
        return;
    // The text being edited is finished first: the selection it is edited
    // through is about to change, and an emptied text must go alone.
    EndTextEdit();
    PushUndo(0);
    DeselectAll();
    const SelectSpecialMatcher matcher(criteria, m_pDocument->m_hideText != 0);
    std::vector<CVQShape*> found;
    bool labels = false;
    // From the front object to the back one, each with its shown label.
    for (CVQShape* shape : layer->m_shapes.Objects()) {
        if (!matcher.Matches(*shape))
            continue;
        found.push_back(shape);
        if (CVQShape* label = shape->GetShownAreaLabel()) {
            found.push_back(label);
            labels = true;
        }
    }
    if (labels)
        m_selection.Assign(std::move(found));
    else
        m_selection.AssignHeldBy(std::move(found), layer->m_shapes);
    InvalidateSelection();
    ResetDuplicateOffset();
    if (m_pFillSwatch)
        m_pFillSwatch->SetFillModel(m_pDocument->m_fill);
    if (m_selection.Empty())
        MessageBeep(MB_ICONERROR);
}

void CSolvaneView::OnSelectSpecial()
{
    // The dialog starts afresh each time.
    CSelectSpecialDlg dialog(*m_pDocument, SelectSpecialCriteria(), this);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    SelectSpecial(dialog.Criteria());
}

void CSolvaneView::OnUpdateSelectSpecial(CCmdUI* ui)
{
    OnUpdateNeedsObjects(ui);
}

void CSolvaneView::OnEditObjectInfo()
{
    EndTextEdit();
    CObjectInfoDlg dialog(*m_pDocument, GetSelection(), this);
    if (dialog.Targets().empty() || RunModalDialog(dialog) != QDialog::Accepted)
        return;
    // One undo step when a field changed, so that Redo never brings back a
    // drawing without the typed values.
    CPendingUndoScope pending(*this);
    if (!dialog.Apply()) {
        pending.Discard(false);
        return;
    }
    pending.Commit(kUndoObjectInfo);
    m_pDocument->SetModifiedFlag();
}

void CSolvaneView::OnUpdateEditObjectInfo(CCmdUI* ui)
{
    bool unlocked = false;
    if (!m_bEditing && m_modeTool == 0) {
        for (const CVQShape* shape : GetSelection()) {
            if (!shape->m_locked) {
                unlocked = true;
                break;
            }
        }
    }
    ui->Enable(unlocked);
}

const CCommandMap& CSolvaneView::DataCommandMap()
{
    using V = CSolvaneView;
    static const CCommandMap map = CCommandMap(&EditCommandMap())
        .Command(kCmdSelectSpecial, &V::OnSelectSpecial)
        .Update(kCmdSelectSpecial, &V::OnUpdateSelectSpecial)
        .Command(kCmdEditObjectInfo, &V::OnEditObjectInfo)
        .Update(kCmdEditObjectInfo, &V::OnUpdateEditObjectInfo);
    return map;
}
