// The drawing view's line operations (Trim, Fillet, Chamfer, and the clicks
// of the Extend, Fillet and Chamfer modes) and the editing dialogs it opens
// (Alignment Options, Move Object, Contract and Expand). The geometry lives
// in the view's trim, fillet and chamfer contexts; the view adds what they
// make to the drawing and files the undo step.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/ArrangeCommands.h"
#include "view/commands/TransformCommands.h"

#include "tools/RefLineSketcher.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/EditToolIds.h"
#include "ids/StringIds.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQArcShape.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "render/Mapper.h"
#include "tools/AlignmentOptionsDlg.h"
#include "tools/ChamferSetupDlg.h"
#include "tools/ContractExpandDlg.h"
#include "tools/FilletSetupDlg.h"
#include "tools/MoveObjectDlg.h"
#include "tools/TrimSetupDlg.h"
#include "undo/PendingUndoScope.h"

#include <unordered_set>

namespace {

bool AltHeld()
{
    return KeyState().IsDown(VK_MENU);
}

}  // namespace

void CTransformCommands::OnUpdateLineOperation(CCmdUI* ui)
{
    ui->Enable(true);
}

// ---- Trim ---------------------------------------------------------------------------------------------

void CTransformCommands::OnTrim()
{
    m_view.EndModeTool();
    if (AltHeld()) {
        CTrimSetupDlg dialog(&m_view.m_impl->m_trimContext, &m_view);
        RunModalDialog(dialog);
        return;
    }
    if (!m_view.m_impl->m_trimContext.PrepareFromSelection(m_view.m_selection.Items())) {
        AfxMessageBox(kMsgSelectLinesTrim, MB_OK);
        return;
    }
    m_view.PushUndo(kUndoTrim);
    if (CLayer* layer = m_view.m_impl->GetActiveLayer()) {
        m_view.m_impl->m_trimContext.m_pLine1->RemoveLinks(layer->m_links);
        m_view.m_impl->m_trimContext.m_pLine2->RemoveLinks(layer->m_links);
    }
    m_view.InvalidateShape(m_view.m_impl->m_trimContext.m_pLine1, true);
    m_view.InvalidateShape(m_view.m_impl->m_trimContext.m_pLine2, true);
    m_view.m_impl->m_trimContext.TrimBoth();
    for (CVQShape* piece : {m_view.m_impl->m_trimContext.m_pPiece1, m_view.m_impl->m_trimContext.m_pPiece2}) {
        if (!piece)
            continue;
        m_view.m_pDocument->AddShape(piece);
        m_view.SelectShape(piece, true, false);
    }
    m_view.m_impl->m_trimContext.m_pPiece1 = m_view.m_impl->m_trimContext.m_pPiece2 = nullptr;
    m_view.Invalidate();
    m_view.m_pDocument->SetModifiedFlag();
}

// ---- Fillet -------------------------------------------------------------------------------------------

void CTransformCommands::OnFillet()
{
    m_view.EndModeTool();
    if (AltHeld()) {
        CFilletSetupDlg dialog(m_view.m_pDocument, &m_view.m_impl->m_filletContext, &m_view);
        RunModalDialog(dialog);
        return;
    }
    if (!m_view.m_impl->m_filletContext.PrepareFromSelection(m_view.m_selection.Items())) {
        AfxMessageBox(kMsgSelectLinesFillet, MB_OK);
        return;
    }
    const int n = m_view.m_impl->m_filletContext.BuildCandidates();
    if (n > 0) {
        m_view.m_impl->ApplyFillet(n - 1);
    } else if (n < 0) {
        m_view.BeginModeTool(kModeToolFillet, 0, PointSnapMode::Off);
        m_view.Invalidate();
    }
}

void CSolvaneView::Impl::ApplyFillet(int candidate)
{
    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(m_view.UndoHistory());
    CVQShape* lines[2] = {m_filletContext.m_pLine1, m_filletContext.m_pLine2};
    CLayer* layer = GetActiveLayer();
    for (CVQShape* line : lines) {
        m_view.InvalidateShape(line, true);
        if (layer)
            line->RemoveLinks(layer->m_links);
    }
    CVQArcShape* arc = m_filletContext.ApplyCandidate(candidate);
    if (!arc) {
        pending.Discard(true);
        return;
    }
    m_view.m_pDocument->AddShape(arc);
    m_view.SelectShape(arc, true, false);
    for (CVQShape* piece : {m_filletContext.m_pPiece1, m_filletContext.m_pPiece2}) {
        if (!piece)
            continue;
        m_view.m_pDocument->AddShape(piece);
        m_view.SelectShape(piece, true, false);
    }
    m_filletContext.m_pPiece1 = m_filletContext.m_pPiece2 = nullptr;
    for (CVQShape* line : lines)
        m_view.InvalidateShape(line, true);
    m_view.m_pDocument->SetModifiedFlag();
    if (!m_view.m_pDocument->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgFilletOutside, MB_OK);
        return;
    }
    pending.Commit(kUndoFillet);
}

void CSolvaneView::Impl::OnFilletModePress(UINT flags, POINT page)
{
    LongPoint click;
    m_view.m_viewport.Mapper().DPtoLPPoint(click, page);
    const int candidate = m_filletContext.FindCandidateAt(click);
    if (candidate < 0) {
        m_view.EndModeTool();
        OnCurrentToolPress(flags, page);
        return;
    }
    ApplyFillet(candidate);
    m_view.EndModeTool();
}

// ---- Chamfer ------------------------------------------------------------------------------------------

void CTransformCommands::OnChamfer()
{
    m_view.EndModeTool();
    if (AltHeld()) {
        CChamferSetupDlg dialog(m_view.m_pDocument, &m_view.m_impl->m_chamferContext, &m_view);
        RunModalDialog(dialog);
        return;
    }
    if (m_view.m_selection.Empty()) {
        m_view.BeginModeTool(kModeToolChamfer, 0, PointSnapMode::Off);
        return;
    }
    if (!m_view.m_impl->m_chamferContext.PrepareFromSelection(m_view.m_selection.Items())) {
        AfxMessageBox(kMsgSelectLinesChamfer, MB_OK);
        return;
    }
    m_view.m_impl->MakeChamferFromContext();
}

void CSolvaneView::Impl::MakeChamferFromContext()
{
    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(m_view.UndoHistory());
    CVQShape* lines[2] = {m_chamferContext.m_pLine1, m_chamferContext.m_pLine2};
    for (CVQShape* line : lines)
        m_view.InvalidateShape(line, true);
    CVQLineShape* chamfer = m_chamferContext.MakeChamfer();
    if (!chamfer) {
        // A refused chamfer changed nothing: no undo step for it.
        pending.Discard(false);
        return;
    }
    if (CLayer* layer = GetActiveLayer())
        for (CVQShape* line : lines)
            line->RemoveLinks(layer->m_links);
    m_view.m_pDocument->AddShape(chamfer);
    m_view.SelectShape(chamfer, true, false);
    for (CVQShape* piece : {m_chamferContext.m_pPiece1, m_chamferContext.m_pPiece2}) {
        if (!piece)
            continue;
        m_view.m_pDocument->AddShape(piece);
        m_view.SelectShape(piece, true, false);
    }
    m_chamferContext.m_pPiece1 = m_chamferContext.m_pPiece2 = nullptr;
    for (CVQShape* line : lines)
        m_view.InvalidateShape(line, true);
    m_view.m_pDocument->SetModifiedFlag();
    if (!m_view.m_pDocument->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgChamferOutside, MB_OK);
        return;
    }
    pending.Commit(kUndoChamfer);
}

void CSolvaneView::Impl::OnChamferModePress(UINT flags, POINT page)
{
    CLayer* layer = GetActiveLayer();
    CVQShape* shape =
        layer ? layer->FindShapeAt(page, m_view.m_viewport.Mapper(), m_view.m_pDocument->m_hideText != 0, false, nullptr) : nullptr;
    if (!shape) {
        m_view.EndModeTool();
        OnCurrentToolPress(flags, page);
        return;
    }
    if (!shape->IsKindOf(RUNTIME_CLASS(CVQLineShape))) {
        m_view.m_mistakes.CountMistake(kMsgSelectLinesChamfer);
        return;
    }
    m_view.m_mistakes.Reset();
    m_view.SelectShape(shape, true, false);
    if (m_view.m_selection.Size() == 1)
        return;
    m_view.EndModeTool();
    m_view.m_transformCommands->OnChamfer();
}

// ---- Extend to a line -----------------------------------------------------------------------------------

void CSolvaneView::CSelectionOperations::OnExtendModePress(POINT page)
{
    if (m_view.m_bExtendToReference) {
        // The boundary is a line the user draws from the press; a line of
        // no length extends nothing.
        CRefLineSketcher boundary;
        const RECT clip = m_view.GetDrawingAreaRect();
        if (boundary.Track(&m_view, &page, &clip, 0) && boundary.m_start != boundary.m_end)
            ExtendSelectionTo(boundary.m_start, boundary.m_end);
        m_view.EndModeTool();
        return;
    }
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    const CMapper& mapper = m_view.m_viewport.Mapper();
    CVQShape* shape = layer ? layer->FindShapeAt(page, mapper, m_view.m_pDocument->m_hideText != 0, true, nullptr) : nullptr;
    if (!shape)
        return;
    const std::unique_ptr<CEdge> edge = shape->FindEdgeAt(page, mapper);
    if (!edge || edge->m_kind != CEdge::kStraight)
        return;
    ExtendSelectionTo(edge->m_start, edge->m_end);
    m_view.EndModeTool();
}

void CSolvaneView::CSelectionOperations::ExtendSelectionTo(const LongPoint& a, const LongPoint& b)
{
    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(m_view.UndoHistory());
    const std::vector<CVQShape*> selection = m_view.m_selection.Items();
    for (CVQShape* shape : selection)
        if (IsPlainLineShape(shape))
            m_view.InvalidateShape(shape, true);
    for (CVQShape* shape : CTrimContext::ExtendLinesTo(selection, a, b))
        m_view.InvalidateShape(shape, true);
    if (!m_view.m_impl->CommitExtend(pending, before))
        return;
    m_view.m_pResizeShape = nullptr;
    m_view.Invalidate();
}

bool CSolvaneView::Impl::CommitExtend(CPendingUndoScope& pending, const LongRect& before)
{
    m_view.m_pDocument->SetModifiedFlag();
    if (!m_view.Selecting().PropagateSelectionLinks(false)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return false;
    }
    if (!m_view.m_pDocument->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgCannotExtendOutside, MB_OK);
        return false;
    }
    pending.Commit(kUndoExtend);
    return true;
}

// ---- Alignment Options ------------------------------------------------------------------------------

void CTransformCommands::OnArrangeAlignmentOptions()
{
    CSolvaneView::CSelectionOperations::AlignmentSettings& settings = CSolvaneView::CSelectionOperations::Alignment();
    CAlignmentOptionsDlg dialog(settings.mode, settings.selectedFlags, settings.referenceFlags, &m_view);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    settings.mode = dialog.m_nAlignTo;
    settings.selectedFlags = dialog.m_selectionMask;
    settings.referenceFlags = dialog.m_referenceMask;
    m_view.m_arrangeCommands->OnArrangeAlignAgain();
}

// ---- Move Object --------------------------------------------------------------------------------------

void CTransformCommands::OnEditMove()
{
    LongPoint datum;
    if (!m_view.m_impl->GetSelectionDatum(datum))
        return;
    CMoveObjectDlg::Actions actions;
    actions.getSelectionDatum = [this](LongPoint& out) { return m_view.m_impl->GetSelectionDatum(out); };
    actions.moveSelection = [this](const LongPoint& offset, bool copy, int layer) {
        m_view.Selecting().MoveSelection(offset, copy, layer);
    };
    CMoveObjectDlg dialog(m_view.m_pDocument, datum, std::move(actions), &m_view);
    if (RunModalDialog(dialog) == QDialog::Accepted)
        m_view.Selecting().MoveSelection(dialog.m_offset, dialog.m_bCopy != 0, dialog.m_nLayer);
}

void CSolvaneView::CSelectionOperations::MoveSelection(const LongPoint& offset, bool copy, int targetLayer)
{
    CLayer* active = m_view.m_impl->GetActiveLayer();
    if (!active)
        return;
    CLayer* target = m_view.m_pDocument->GetLayer(targetLayer);
    if (!target)
        target = active;
    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(m_view.UndoHistory());
    PruneSelection(1);
    const std::vector<CVQShape*> selection = m_view.m_selection.Items();

    // The ties among the objects that travel (groups' members included),
    // without the groups left with a single partner: copies and objects
    // changing layers take them along, under keys of their own there.
    CLinkVertexList travelling;
    if (copy || target != active) {
        std::vector<CVQShape*> reachable;
        for (CVQShape* shape : selection)
            shape->CollectShapes(reachable);
        const std::unordered_set<const CVQShape*> members(reachable.begin(), reachable.end());
        for (const CLinkVertex* link : active->m_links) {
            if (link->Shape() && members.contains(link->Shape()))
                travelling.AddTail(new CLinkVertex(*link));
        }
        travelling.RemoveOrphans();
    }

    bool tiedToLocked = false;
    if (copy) {
        // The copies move; the originals stay where they were.
        std::vector<CVQShape*> copies;
        for (CVQShape* shape : selection) {
            CVQShape* twin = shape->CreateCopy().release();
            twin->ReplaceInLinks(travelling, shape);
            twin->MoveBy(offset);
            twin->UpdateExtents();
            target->m_shapes.InsertAt(0, twin);
            m_view.InvalidateShape(twin, true);
            copies.push_back(twin);
        }
        if (target == active)
            m_view.m_selection.Assign(std::move(copies));
    } else if (target != active) {
        const std::unordered_set<const CVQShape*> moving(selection.begin(), selection.end());
        active->m_shapes.RemoveIf([&](const CVQShape* shape) { return moving.count(shape) != 0; });
        m_view.m_selection.Clear();
        m_view.ResetDuplicateOffset();
        for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
            CVQShape* shape = *it;
            m_view.InvalidateShape(shape, true);
            if (shape->RemoveLinks(active->m_links))
                tiedToLocked = true;
            shape->MoveBy(offset);
            target->m_shapes.InsertAt(0, shape);
        }
    } else {
        MoveSelectionBy(offset, false);
        if (!PropagateSelectionLinks(true)) {
            pending.Discard(true);
            AfxMessageBox(kMsgTiedToLocked, MB_OK);
            return;
        }
    }
    m_view.m_pDocument->SetModifiedFlag();
    if (!m_view.m_pDocument->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgCannotMoveOutside, MB_OK);
        return;
    }
    if (!travelling.IsEmpty())
        target->m_links.TakeRenumbered(travelling, target->m_lastLinkKey);
    // The objects left their ties to a locked object behind; the move stays.
    if (tiedToLocked)
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
    pending.Commit(kUndoMove);
    m_view.Invalidate();
}

// ---- Contract and Expand ------------------------------------------------------------------------------

void CTransformCommands::OnEditContract()
{
    CContractExpandDlg dialog(true, &m_view);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const ContractExpandFactors& factors = ContractExpandSettings();
    m_view.Selecting().ScaleSelection(factors.x, factors.y, true);
}

void CTransformCommands::OnEditExpand()
{
    CContractExpandDlg dialog(false, &m_view);
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const ContractExpandFactors& factors = ContractExpandSettings();
    if (factors.x != 0 && factors.y != 0)
        m_view.Selecting().ScaleSelection(factors.x, factors.y, false);
}
