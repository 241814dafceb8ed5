// Select Special (the dialog and the selection of the active layer's
// objects that match its criteria) and Edit Object Info (the information
// fields of the selected objects).

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/EditCommands.h"
#include "view/commands/DataCommands.h"

#include "widgets/FillWnd.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "view/SelectSpecial.h"
#include "view/ObjectInfoDlg.h"
#include "undo/PendingUndoScope.h"
#include "view/SelectSpecialDlg.h"

namespace {

} // namespace

void CSolvaneView::CSelectionOperations::SelectSpecial(const SelectSpecialCriteria& criteria)
{
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!layer)
        return;
    // The text being edited is finished first: the selection it is edited
    // through is about to change, and an emptied text must go alone.
    m_view.EndTextEdit();
    m_view.PushUndo(0);
    DeselectAll();
    const SelectSpecialMatcher matcher(criteria, m_view.m_pDocument->HideText() != 0);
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
        m_view.m_selection.Assign(std::move(found));
    else
        m_view.m_selection.AssignHeldBy(std::move(found), layer->m_shapes);
    InvalidateSelection();
    m_view.ResetDuplicateOffset();
    if (m_view.m_pFillSwatch)
        m_view.m_pFillSwatch->SetFillModel(m_view.m_pDocument->DefaultFill());
    if (m_view.m_selection.Empty())
        MessageBeep(MB_ICONERROR);
}
