// The Edit menu's object commands of the drawing view (Duplicate, Smooth
// and Unsmooth, Copy and Apply Attributes, the scaling behind Contract and
// Expand) and the command map of the Edit, Arrange, accessory, Text,
// attribute and preference commands.

#include "view/SolvaneView.h"

#include "app/AttributeOptionsDlg.h"
#include "app/SolvaneApp.h"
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
#include "view/PendingUndoScope.h"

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

// ---- update handlers shared by Edit and Arrange -----------------------------------------------------

void CSolvaneView::OnUpdateEditableSelection(CCmdUI* ui)
{
    // While the fillet candidates wait for their click, nothing that edits
    // the selection runs.
    ui->Enable(m_currentTool != kToolDatumEdit && m_modeTool != kModeToolFillet && HasMovableSelection());
}

void CSolvaneView::OnUpdateNotAvailable(CCmdUI* ui)
{
    ui->Enable(false);
}

// ---- Duplicate ------------------------------------------------------------------------------------

void CSolvaneView::OnEditDuplicate()
{
    PushUndo(kUndoDuplicate);
    // With Alt the locked objects stay behind; without, they are copied too
    // and the copies come unlocked.
    if (Held(VK_MENU)) {
        PruneSelection(1);
        if (m_selection.Empty()) {
            MessageBeep(MB_ICONERROR);
            return;
        }
    }
    const QByteArray data = BuildShapeList(false);
    const LongPoint offset = m_duplicateOffset;
    DeselectAll();
    POINT shift{0, 0};
    if (!Held(VK_SHIFT)) {
        shift.x = m_viewport.Mapper().LPtoDPLength(offset.x);
        shift.y = m_viewport.Mapper().LPtoDPLength(offset.y);
    }
    PasteShapes(data, true, &shift, true);
    for (CVQShape* shape : m_selection) {
        if (shape->m_locked) {
            shape->m_locked = 0;
            InvalidateShape(shape, true);
        }
    }
    m_pDocument->RecalcPages(true);
    // The paste reset the offset; the next Duplicate repeats this one.
    m_duplicateOffset = offset;
    m_duplicateOffsetSet = 1;
}

// ---- Smooth, Unsmooth -------------------------------------------------------------------------------

bool CSolvaneView::CanSmoothSelection() const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [](const CVQShape* shape) { return !shape->m_locked && shape->CanSmooth(); });
}

bool CSolvaneView::CanUnsmoothSelection() const
{
    return std::any_of(m_selection.begin(), m_selection.end(),
                       [](const CVQShape* shape) { return !shape->m_locked && shape->IsSmoothed(); });
}

void CSolvaneView::OnUpdateEditSmooth(CCmdUI* ui)
{
    ui->Enable(!m_bEditing && CanSmoothSelection());
}

void CSolvaneView::OnUpdateEditUnsmooth(CCmdUI* ui)
{
    ui->Enable(!m_bEditing && CanUnsmoothSelection());
}

void CSolvaneView::OnEditSmooth()
{
    PushUndo(kUndoSmooth);
    for (CVQShape* shape : m_selection) {
        if (shape->m_locked || !shape->CanSmooth())
            continue;
        InvalidateShape(shape, true);
        shape->Smooth();
        shape->UpdateExtents();
        shape->UpdateMeasureText(*this);
        InvalidateShape(shape, true);
    }
    m_pDocument->SetModifiedFlag();
}

void CSolvaneView::OnEditUnsmooth()
{
    PushUndo(kUndoUnsmooth);
    for (CVQShape* shape : m_selection) {
        if (shape->m_locked || !shape->IsSmoothed())
            continue;
        InvalidateShape(shape, true);
        shape->Unsmooth();
        shape->UpdateExtents();
        shape->UpdateMeasureText(*this);
        InvalidateShape(shape, true);
    }
    m_pDocument->SetModifiedFlag();
}

// ---- Copy Attributes, Apply Attributes ---------------------------------------------------------------

void CSolvaneView::OnEditCopyAttributes()
{
    CSolvaneApp* app = GetSolvaneApp();
    if (!app || m_selection.Empty())
        return;
    app->m_copiedAttributes.CopyFromShape(*m_selection.Front());
}

void CSolvaneView::OnEditApplyAttributes()
{
    CSolvaneApp* app = GetSolvaneApp();
    if (!app)
        return;
    // With Shift the parts to apply are chosen first, on a working copy of
    // the set; Cancel ends the command.
    AttributeSet set = app->m_copiedAttributes;
    if (Held(VK_SHIFT) && !ChooseAttributeParts(set, true))
        return;
    PruneSelection(1);
    if (m_selection.Empty())
        return;
    // A step of its own, so that Undo takes the attributes back and no redo
    // state outlives the change.
    PushUndo(kUndoEyeDropper);
    for (CVQShape* shape : m_selection)
        ApplyAttributeSet(shape, set);
}

bool CSolvaneView::ChooseAttributeParts(AttributeSet& set, bool applyMode)
{
    CAttributeOptionsDlg dialog(m_pDocument, set, applyMode, this);
    return RunModalDialog(dialog) == QDialog::Accepted;
}

void CSolvaneView::OnEditAttributeOptions()
{
    // The parts Apply Attributes applies, chosen on the set itself.
    if (CSolvaneApp* app = GetSolvaneApp())
        ChooseAttributeParts(app->m_copiedAttributes, false);
}

// ---- Contract and Expand ------------------------------------------------------------------------------

void CSolvaneView::ScaleSelection(double xFactor, double yFactor, bool contract)
{
    CLayer* layer = GetActiveLayer();
    if (!layer || xFactor <= 0 || yFactor <= 0)
        return;
    LongRect before;
    m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(*this);
    LongRect box{0x7FFFFFFF, 0x7FFFFFFF, Fixed(0x80000001u), Fixed(0x80000001u)};
    bool any = false;
    for (const CVQShape* shape : m_selection) {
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

    std::vector<CVQShape*> selection = m_selection.Items();
    for (CVQShape*& shape : selection) {
        if (shape->m_locked)
            continue;
        InvalidateShape(shape, true);
        CVQShape* replacement = nullptr;
        shape->MapRect(box, target, replacement);
        CommitShapeReplacements(layer->m_links);
        if (replacement) {
            // A circle stretched unevenly comes back as an ellipse: it takes
            // the circle's place, and the circle's links go with the circle,
            // so that no link names an object that is no more.
            if (m_pResizeShape == shape)
                m_pResizeShape = nullptr;
            if (!layer->ReplaceShape(shape, replacement)) {
                // Not on the active layer: nothing holds the replacement.
                delete replacement;
                InvalidateShape(shape, true);
                continue;
            }
            shape = replacement;
            replacement->UpdateMeasureText(*this);
        } else {
            shape->UpdateMeasureText(*this);
        }
        InvalidateShape(shape, true);
    }
    // The replacements stand where their objects stood in the selection.
    m_selection.Assign(std::move(selection));
    if (!PropagateSelectionLinks(true)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    if (!m_pDocument->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgCannotResizeOutside, MB_OK);
        return;
    }
    pending.Commit(contract ? kUndoContract : kUndoExpand);
    m_pDocument->SetModifiedFlag();
}

bool CSolvaneView::GetSelectionDatum(LongPoint& out)
{
    bool found = false;
    for (const CVQShape* shape : m_selection) {
        if (shape->m_locked || shape->IsKindOf(RUNTIME_CLASS(CVQDimStr)))
            continue;
        const LongPoint d = shape->GetDatum();
        if (!found || (d.x <= out.x && d.y <= out.y))
            out = d;
        found = true;
    }
    if (found)
        out = LongPoint{Fixed(std::int64_t(out.x) - m_pDocument->m_origin.x),
                        Fixed(std::int64_t(out.y) - m_pDocument->m_origin.y)};
    return found;
}

// ---- the command map ----------------------------------------------------------------------------------

const CCommandMap& CSolvaneView::EditCommandMap()
{
    using V = CSolvaneView;
    static const CCommandMap map = CCommandMap(&ClipboardCommandMap())
        // Edit
        .Command(kCmdDuplicate, &V::OnEditDuplicate)
        .Update(kCmdDuplicate, &V::OnUpdateNeedsSelection)
        .Command(kCmdSmooth, &V::OnEditSmooth)
        .Update(kCmdSmooth, &V::OnUpdateEditSmooth)
        .Command(kCmdUnsmooth, &V::OnEditUnsmooth)
        .Update(kCmdUnsmooth, &V::OnUpdateEditUnsmooth)
        .Command(kCmdCopyAttributes, &V::OnEditCopyAttributes)
        .Update(kCmdCopyAttributes, &V::OnUpdateNeedsSelection)
        .Command(kCmdApplyAttributes, &V::OnEditApplyAttributes)
        .Update(kCmdApplyAttributes, &V::OnUpdateEditableSelection)
        .Command(kCmdMove, &V::OnEditMove)
        .Update(kCmdMove, &V::OnUpdateEditableSelection)
        .Command(kCmdContract, &V::OnEditContract)
        .Update(kCmdContract, &V::OnUpdateEditableSelection)
        .Command(kCmdExpand, &V::OnEditExpand)
        .Update(kCmdExpand, &V::OnUpdateEditableSelection)
        .Command(kCmdLinearDuplication, &V::OnEditLinearDuplication)
        .Update(kCmdLinearDuplication, &V::OnUpdateNeedsSelection)
        .Command(kCmdCircularDuplication, &V::OnEditCircularDuplication)
        .Update(kCmdCircularDuplication, &V::OnUpdateNeedsSelection)
        .Command(kCmdAttributeOptions, &V::OnEditAttributeOptions)
        // Arrange
        .Command(kCmdBringToFront, &V::OnArrangeBringToFront)
        .Update(kCmdBringToFront, &V::OnUpdateEditableSelection)
        .Command(kCmdSendToBack, &V::OnArrangeSendToBack)
        .Update(kCmdSendToBack, &V::OnUpdateEditableSelection)
        .Command(kCmdMoveForward, &V::OnArrangeMoveForward)
        .Update(kCmdMoveForward, &V::OnUpdateEditableSelection)
        .Command(kCmdMoveBack, &V::OnArrangeMoveBack)
        .Update(kCmdMoveBack, &V::OnUpdateEditableSelection)
        .Command(kCmdGroup, &V::OnArrangeGroup)
        .Update(kCmdGroup, &V::OnUpdateArrangeGroup)
        .Command(kCmdUngroup, &V::OnArrangeUngroup)
        .Update(kCmdUngroup, &V::OnUpdateArrangeUngroup)
        .Command(kCmdRotate, &V::OnArrangeRotate)
        .Update(kCmdRotate, &V::OnUpdateEditableSelection)
        .Command(kCmdRotateToZero, &V::OnArrangeRotateToZero)
        .Update(kCmdRotateToZero, &V::OnUpdateEditableSelection)
        .Command(kCmdFlipHorizontal, &V::OnArrangeFlipHorizontal)
        .Update(kCmdFlipHorizontal, &V::OnUpdateEditableSelection)
        .Command(kCmdFlipVertical, &V::OnArrangeFlipVertical)
        .Update(kCmdFlipVertical, &V::OnUpdateEditableSelection)
        .Command(kCmdAlignAgain, &V::OnArrangeAlignAgain)
        .Update(kCmdAlignAgain, &V::OnUpdateArrangeAlignAgain)
        .Command(kCmdLock, &V::OnArrangeLock)
        .Update(kCmdLock, &V::OnUpdateArrangeLock)
        .Command(kCmdUnlock, &V::OnArrangeUnlock)
        .Update(kCmdUnlock, &V::OnUpdateArrangeUnlock)
        .CommandRange(kCmdAlignLeft, kCmdDistributeDatumsVertically, &V::OnAlignDistribute)
        .UpdateRange(kCmdAlignLeft, kCmdAlignMiddleLeftRight, &V::OnUpdateEditableSelection)
        .UpdateRange(kCmdDistributeHorizontally, kCmdDistributeDatumsVertically, &V::OnUpdateDistributableSelection)
        .Command(kCmdAlignOptions, &V::OnArrangeAlignmentOptions)
        .Update(kCmdAlignOptions, &V::OnUpdateEditableSelection)
        .Command(kCmdRotateOptions, &V::OnArrangeRotateOptions)
        .Update(kCmdRotateOptions, &V::OnUpdateEditableSelection)
        .Command(kCmdDistributeOnLine, &V::OnArrangeDistributeOnLine)
        .Update(kCmdDistributeOnLine, &V::OnUpdateDistributableSelection)
        // Accessory operations
        .Command(kCmdRotate90, &V::OnRotate90)
        .Update(kCmdRotate90, &V::OnUpdateEditableSelection)
        .Command(kCmdSeparate, &V::OnSeparate)
        .Update(kCmdSeparate, &V::OnUpdateSeparate)
        .Command(kCmdEndmarks, &V::OnEndmarksMenu)
        .Update(kCmdEndmarks, &V::OnUpdateEndmarksSample)
        // The attribute controls
        .CommandRange(kCmdFillColorButton, kCmdFillOpacity, &V::OnAttributePopup)
        .CommandRange(kCmdBandColorButton, kCmdBandOpacity, &V::OnAttributePopup)
        .CommandRange(kCmdPenColorButton, kCmdLineStyleMenu, &V::OnAttributePopup)
        .Update(kCmdFillOpacity, &V::OnUpdateOpacity)
        .Update(kCmdBandOpacity, &V::OnUpdateOpacity)
        .Update(kCmdPenOpacity, &V::OnUpdateOpacity)
        .Update(kCmdLineWeightMenu, &V::OnUpdateLineWeightSample)
        .UpdateRange(kCmdFillColorButton, kCmdFillPatternButton, &V::OnUpdateAttributeButton)
        .UpdateRange(kCmdBandColorButton, kCmdBandPatternButton, &V::OnUpdateAttributeButton)
        .UpdateRange(kCmdPenColorButton, kCmdPenPatternButton, &V::OnUpdateAttributeButton)
        .Update(kCmdLineStyleMenu, &V::OnUpdateAttributeButton)
        // The samples beside them, and the ribbon's properties window:
        // swatches (1217-1219) and percentages (1220-1222).
        .Update(kCmdFillSample, &V::OnUpdateAttributeButton)
        .Update(kCmdBandSample, &V::OnUpdateAttributeButton)
        .Update(kCmdPenSample, &V::OnUpdateAttributeButton)
        .CommandRange(1217, 1222, &V::OnAttributePopup)
        .UpdateRange(1217, 1219, &V::OnUpdateAttributeButton)
        .Command(kFillSwatchId, &V::OnFillSwatchClicked)
        .Command(kLineStyleSampleId, &V::OnLineStyleSampleClicked)
        .Command(kModeToolExtend, &V::OnExtend)
        .Update(kModeToolExtend, &V::OnUpdateExtend)
        .Command(kCmdAttach, &V::OnAttach)
        .Update(kCmdAttach, &V::OnUpdateAttach)
        .Command(kCmdAdd, &V::OnAdd)
        .Update(kCmdAdd, &V::OnUpdateAdd)
        .Command(kCmdSubtract, &V::OnSubtract)
        .Update(kCmdSubtract, &V::OnUpdateSubtract)
        .Command(kCmdTrim, &V::OnTrim)
        .Update(kCmdTrim, &V::OnUpdateLineOperation)
        .Command(kModeToolFillet, &V::OnFillet)
        .Update(kModeToolFillet, &V::OnUpdateLineOperation)
        .Command(kModeToolChamfer, &V::OnChamfer)
        .Update(kModeToolChamfer, &V::OnUpdateLineOperation)
        .Command(kModeToolMirror, &V::OnMirror)
        .Command(kModeToolLink, &V::OnLinkTool)
        .Command(kModeToolUnlink, &V::OnUnlinkTool)
        .Command(kCmdUnlinkAll, &V::OnMultiUnlink)
        // Text
        .Command(kCmdFontSelect, &V::OnTextFont)
        .CommandRange(kCmdAlignTextLeft, kCmdAlignTextRight, &V::OnTextJustify)
        .UpdateRange(kCmdAlignTextLeft, kCmdAlignTextRight, &V::OnUpdateTextJustify)
        .CommandRange(kCmdAlignTextTop, kCmdAlignTextBottom, &V::OnTextVerticalAlign)
        .UpdateRange(kCmdAlignTextTop, kCmdAlignTextBottom, &V::OnUpdateTextVerticalAlign)
        .CommandRange(kCmdSpacingSingle, kCmdSpacingDouble, &V::OnTextSpacing)
        .UpdateRange(kCmdSpacingSingle, kCmdSpacingDouble, &V::OnUpdateTextSpacing)
        .CommandRange(kCmdTextUpper, kCmdTextTitle, &V::OnTextCase)
        .UpdateRange(kCmdTextUpper, kCmdTextTitle, &V::OnUpdateTextCase)
        .Command(kCmdSelectAllText, &V::OnSelectAllText)
        .Update(kCmdSelectAllText, &V::OnUpdateSelectAllText)
        .Command(kCmdHideText, &V::OnHideText)
        .Update(kCmdHideText, &V::OnUpdateHideText)
        // Attribute popups, line styles and weights
        .CommandRange(kCmdFillPatternBase, kCmdPenPatternBase + kAttributeItemCount - 1, &V::OnAttributeItem)
        .UpdateRange(kCmdFillPatternBase, kCmdPenPatternBase + kAttributeItemCount - 1, &V::OnUpdateAttributeItem)
        .CommandRange(kCmdPenColorBase, kCmdBandColorBase + kAttributeItemCount - 1, &V::OnAttributeItem)
        .UpdateRange(kCmdPenColorBase, kCmdBandColorBase + kAttributeItemCount - 1, &V::OnUpdateAttributeItem)
        .CommandRange(kCmdLineStyleFirst, kCmdLineStyleLast, &V::OnLineStyle)
        .UpdateRange(kCmdLineStyleFirst, kCmdLineStyleLast, &V::OnUpdateLineStyle)
        .CommandRange(kCmdLineWeightFirst, kCmdLineWeightLast, &V::OnLineWeight)
        .UpdateRange(kCmdLineWeightFirst, kCmdLineWeightLast, &V::OnUpdateLineWeight)
        // Preferences
        .CommandRange(kCmdPenInside, kCmdPenOutside, &V::OnPenPosition)
        .UpdateRange(kCmdPenInside, kCmdPenOutside, &V::OnUpdatePenPosition)
        .CommandRange(kCmdEndBlade, kCmdEndRound, &V::OnPenStyle)
        .UpdateRange(kCmdEndBlade, kCmdEndRound, &V::OnUpdatePenStyle)
        .Command(kCmdHideFills, &V::OnHideFills)
        .Update(kCmdHideFills, &V::OnUpdateHideFills)
        .Update(kCmdToolOptions, &V::OnUpdateToolOptions);
    return map;
}
