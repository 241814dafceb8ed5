// The Edit menu's object commands of the drawing view (Duplicate, Smooth
// and Unsmooth, Copy and Apply Attributes, the scaling behind Contract and
// Expand) and the command map of the Edit, Arrange, accessory, Text,
// attribute and preference commands.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"

#include "widgets/AttributeOptionsDlg.h"
#include "dims/VQArea.h"
#include "dims/VQDimStr.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/AttributeSet.h"
#include "model/LongRect.h"
#include "model/ShapeReplacements.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "undo/PendingUndoScope.h"
#include "view/commands/ArrangeCommands.h"
#include "view/commands/AttributeCommands.h"
#include "view/commands/EditCommands.h"
#include "view/commands/TextCommands.h"
#include "view/commands/TransformCommands.h"
#include "view/ViewSettings.h"

#include <algorithm>
#include <cmath>

namespace {

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

// A length scaled about a centre, rounded half away from zero, kept in range.
Fixed ScaledEdge(Fixed centre, Fixed edge, double factor)
{
    const double v = double(centre) + std::round(factor * (double(edge) - double(centre)));
    return Fixed(std::clamp(v, -2147483648.0, 2147483647.0));
}

}  // namespace

// ---- Duplicate ------------------------------------------------------------------------------------

void CEditCommands::OnEditDuplicate()
{
    m_view.PushUndo(kUndoDuplicate);
    // With Alt the locked objects stay behind; without, they are copied too
    // and the copies come unlocked.
    if (Held(VK_MENU)) {
        m_view.Selecting().PruneSelection(1);
        if (m_view.m_selection.Empty()) {
            MessageBeep(MB_ICONERROR);
            return;
        }
    }
    const QByteArray data = m_view.Clipboard().BuildShapeList(false);
    const LongPoint offset = m_view.m_duplicateOffset;
    m_view.Selecting().DeselectAll();
    POINT shift{0, 0};
    if (!Held(VK_SHIFT)) {
        shift.x = m_view.m_viewport.Mapper().LPtoDPLength(offset.x);
        shift.y = m_view.m_viewport.Mapper().LPtoDPLength(offset.y);
    }
    m_view.Clipboard().PasteShapes(data, true, &shift, true);
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked) {
            shape->m_locked = 0;
            m_view.InvalidateShape(shape, true);
        }
    }
    m_view.m_pDocument->RecalcPages(true);
    // The paste reset the offset; the next Duplicate repeats this one.
    m_view.m_duplicateOffset = offset;
    m_view.m_impl->m_duplicateOffsetSet = 1;
}

// ---- Smooth, Unsmooth -------------------------------------------------------------------------------

bool CEditCommands::CanSmoothSelection() const
{
    return std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(),
                       [](const CVQShape* shape) { return !shape->m_locked && shape->CanSmooth(); });
}

bool CEditCommands::CanUnsmoothSelection() const
{
    return std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(),
                       [](const CVQShape* shape) { return !shape->m_locked && shape->IsSmoothed(); });
}

void CEditCommands::OnUpdateEditSmooth(CCmdUI* ui)
{
    ui->Enable(!m_view.m_bEditing && CanSmoothSelection());
}

void CEditCommands::OnUpdateEditUnsmooth(CCmdUI* ui)
{
    ui->Enable(!m_view.m_bEditing && CanUnsmoothSelection());
}

void CEditCommands::OnEditSmooth()
{
    m_view.PushUndo(kUndoSmooth);
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked || !shape->CanSmooth())
            continue;
        m_view.InvalidateShape(shape, true);
        shape->Smooth();
        shape->UpdateExtents();
        shape->UpdateMeasureText(m_view);
        m_view.InvalidateShape(shape, true);
    }
    m_view.m_pDocument->SetModifiedFlag();
}

void CEditCommands::OnEditUnsmooth()
{
    m_view.PushUndo(kUndoUnsmooth);
    for (CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked || !shape->IsSmoothed())
            continue;
        m_view.InvalidateShape(shape, true);
        shape->Unsmooth();
        shape->UpdateExtents();
        shape->UpdateMeasureText(m_view);
        m_view.InvalidateShape(shape, true);
    }
    m_view.m_pDocument->SetModifiedFlag();
}

// ---- Copy Attributes, Apply Attributes ---------------------------------------------------------------

void CEditCommands::OnEditCopyAttributes()
{
    IViewSettings* settings = m_view.GetSettings();
    if (!settings || m_view.m_selection.Empty())
        return;
    settings->CopiedAttributes().CopyFromShape(*m_view.m_selection.Front());
}

void CEditCommands::OnEditApplyAttributes()
{
    IViewSettings* settings = m_view.GetSettings();
    if (!settings)
        return;
    // With Shift the parts to apply are chosen first, on a working copy of
    // the set; Cancel ends the command.
    AttributeSet set = settings->CopiedAttributes();
    if (Held(VK_SHIFT) && !m_view.m_impl->ChooseAttributeParts(set, true))
        return;
    m_view.Selecting().PruneSelection(1);
    if (m_view.m_selection.Empty())
        return;
    // A step of its own, so that Undo takes the attributes back and no redo
    // state outlives the change.
    m_view.PushUndo(kUndoEyeDropper);
    for (CVQShape* shape : m_view.m_selection)
        m_view.m_impl->ApplyAttributeSet(shape, set);
}

bool CSolvaneView::Impl::ChooseAttributeParts(AttributeSet& set, bool applyMode)
{
    CAttributeOptionsDlg dialog(m_view.m_pDocument, set, applyMode, &m_view);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

void CEditCommands::OnEditAttributeOptions()
{
    // The parts Apply Attributes applies, chosen on the set itself.
    if (IViewSettings* settings = m_view.GetSettings())
        m_view.m_impl->ChooseAttributeParts(settings->CopiedAttributes(), false);
}

// ---- Contract and Expand ------------------------------------------------------------------------------

void CSolvaneView::CSelectionOperations::ScaleSelection(double xFactor, double yFactor, bool contract)
{
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!layer || xFactor <= 0 || yFactor <= 0)
        return;
    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(m_view.UndoHistory());
    LongRect box{0x7FFFFFFF, 0x7FFFFFFF, Fixed(0x80000001u), Fixed(0x80000001u)};
    bool any = false;
    for (const CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked)
            continue;
        const LongRect e = shape->GetExtents();
        box.left = std::min(box.left, e.left);
        box.top = std::min(box.top, e.top);
        box.right = std::max(box.right, e.right);
        box.bottom = std::max(box.bottom, e.bottom);
        any = true;
    }
    if (!any) {
        pending.Discard(false);
        return;
    }
    const Fixed cx = Fixed(box.left + ((std::int64_t(box.right) - box.left) >> 1));
    const Fixed cy = Fixed(box.top + ((std::int64_t(box.bottom) - box.top) >> 1));
    const double sx = contract ? 1.0 / xFactor : xFactor;
    const double sy = contract ? 1.0 / yFactor : yFactor;
    const LongRect target{ScaledEdge(cx, box.left, sx), ScaledEdge(cy, box.top, sy), ScaledEdge(cx, box.right, sx),
                          ScaledEdge(cy, box.bottom, sy)};

    std::vector<CVQShape*> selection = m_view.m_selection.Items();
    for (CVQShape*& shape : selection) {
        if (shape->m_locked)
            continue;
        m_view.InvalidateShape(shape, true);
        CVQShape* replacement = nullptr;
        shape->MapRect(box, target, replacement);
        CommitShapeReplacements(layer->m_links);
        if (replacement) {
            // A circle stretched unevenly comes back as an ellipse: it takes
            // the circle's place, and the circle's links go with the circle,
            // so that no link names an object that is no more.
            if (m_view.m_pResizeShape == shape)
                m_view.m_pResizeShape = nullptr;
            if (!layer->ReplaceShape(shape, replacement)) {
                // Not on the active layer: nothing holds the replacement.
                delete replacement;
                m_view.InvalidateShape(shape, true);
                continue;
            }
            shape = replacement;
            replacement->UpdateMeasureText(m_view);
        } else {
            shape->UpdateMeasureText(m_view);
        }
        m_view.InvalidateShape(shape, true);
    }
    // The replacements stand where their objects stood in the selection.
    m_view.m_selection.Assign(std::move(selection));
    if (!PropagateSelectionLinks(true)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    if (!m_view.m_pDocument->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgCannotResizeOutside, MB_OK);
        return;
    }
    pending.Commit(contract ? kUndoContract : kUndoExpand);
    m_view.m_pDocument->SetModifiedFlag();
}

bool CSolvaneView::Impl::GetSelectionDatum(LongPoint& out)
{
    bool found = false;
    for (const CVQShape* shape : m_view.m_selection) {
        if (shape->m_locked || shape->IsKindOf(RUNTIME_CLASS(CVQDimStr)))
            continue;
        const LongPoint d = shape->GetDatum();
        if (!found || (d.x <= out.x && d.y <= out.y))
            out = d;
        found = true;
    }
    if (found)
        out = LongPoint{Fixed(std::int64_t(out.x) - m_view.m_pDocument->m_origin.x),
                        Fixed(std::int64_t(out.y) - m_view.m_pDocument->m_origin.y)};
    return found;
}

// ---- the command map ----------------------------------------------------------------------------------

const CCommandMap& CEditCommands::CommandMap()
{
    using C = CEditCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdEditUndo, &C::OnEditUndo)
        .Update(kCmdEditUndo, &C::OnUpdateEditUndo)
        .Command(kCmdEditRedo, &C::OnEditRedo)
        .Update(kCmdEditRedo, &C::OnUpdateEditRedo)
        .Command(kCmdSelectAll, &C::OnSelectAll)
        .Update(kCmdSelectAll, &C::OnUpdateNeedsObjects)
        .Command(kCmdSelectNone, &C::OnSelectNone)
        .Update(kCmdSelectNone, &C::OnUpdateNeedsObjects)
        .Update(kModeToolLink, &C::OnUpdateNeedsObjects)
        .Update(kModeToolUnlink, &C::OnUpdateNeedsObjects)
        .Command(kCmdEditDatum, &C::OnEditDatum)
        .Update(kCmdEditDatum, &C::OnUpdateEditDatum)
        .Command(kCmdShowArea, &C::OnShowArea)
        .Update(kCmdShowArea, &C::OnUpdateShowArea)
        .Command(kCmdHideArea, &C::OnHideArea)
        .Update(kCmdHideArea, &C::OnUpdateHideArea)
        .Command(kCmdToggleArea, &C::OnToggleArea)
        .Update(kCmdToggleArea, &C::OnUpdateToggleArea)
        .Command(kCmdEditCut, &C::OnEditCut)
        .Update(kCmdEditCut, &C::OnUpdateEditCut)
        .Command(kCmdEditCopy, &C::OnEditCopy)
        .Update(kCmdEditCopy, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdEditPaste, &C::OnEditPaste)
        .Update(kCmdEditPaste, &C::OnUpdateEditPaste)
        .Command(kCmdPasteOptions, &C::OnEditPasteUnscaled)
        .Update(kCmdPasteOptions, &C::OnUpdateEditPasteUnscaled)
        .Command(kCmdEditClear, &C::OnEditClear)
        .Update(kCmdEditClear, &C::OnUpdateEditCut)
        .Command(kCmdRepeatedPaste, &C::OnEditRepeatedPaste)
        .Update(kCmdRepeatedPaste, &C::OnUpdateEditPaste)
        .Command(kCmdDuplicate, &C::OnEditDuplicate)
        .Update(kCmdDuplicate, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdSmooth, &C::OnEditSmooth)
        .Update(kCmdSmooth, &C::OnUpdateEditSmooth)
        .Command(kCmdUnsmooth, &C::OnEditUnsmooth)
        .Update(kCmdUnsmooth, &C::OnUpdateEditUnsmooth)
        .Command(kCmdCopyAttributes, &C::OnEditCopyAttributes)
        .Update(kCmdCopyAttributes, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdApplyAttributes, &C::OnEditApplyAttributes)
        .Update(kCmdApplyAttributes, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdAttributeOptions, &C::OnEditAttributeOptions);
    return map;
}
