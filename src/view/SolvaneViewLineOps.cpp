// The drawing view's part in the line operations: a fillet candidate
// applied, the clicks of the Extend, Fillet and Chamfer modes, extending the
// selected lines, and moving the selection. The geometry lives in the
// fillet context here and in the trim and chamfer contexts of the transform
// commands; the view adds what they make to the drawing and files the undo
// step.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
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

#include <cstdint>
#include <unordered_set>

// ---- Fillet -------------------------------------------------------------------------------------------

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

void CSolvaneView::Impl::OnChamferModePress(UINT flags, POINT page)
{
    CLayer* layer = GetActiveLayer();
    CVQShape* shape =
        layer ? layer->FindShapeAt(page, m_view.m_viewport.Mapper(), m_view.m_pDocument->HideText() != 0, false, nullptr) : nullptr;
    if (!shape) {
        m_view.EndModeTool();
        OnCurrentToolPress(flags, page);
        return;
    }
    if (!IsShapeKind<CVQLineShape>(*shape)) {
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
    CVQShape* shape = layer ? layer->FindShapeAt(page, mapper, m_view.m_pDocument->HideText() != 0, true, nullptr) : nullptr;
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

// ---- Move Object --------------------------------------------------------------------------------------

namespace {

// Whether the objects moved by the offset stay within the coordinates a
// drawing holds, rather than wrap round to the other side of the plane.
bool MoveStaysInPlane(const std::vector<CVQShape*>& shapes, const LongPoint& offset)
{
    for (const CVQShape* shape : shapes) {
        if (!shape)
            continue;
        const LongRect e = shape->GetExtents();
        if (e.right < e.left || e.bottom < e.top)
            continue;
        for (const std::int64_t v : {std::int64_t(e.left) + offset.x, std::int64_t(e.right) + offset.x,
                                     std::int64_t(e.top) + offset.y, std::int64_t(e.bottom) + offset.y})
            if (v < INT32_MIN || v > INT32_MAX)
                return false;
    }
    return true;
}

}  // namespace

void CSolvaneView::CSelectionOperations::MoveSelection(const LongPoint& offset, bool copy, int targetLayer)
{
    CLayer* active = m_view.m_impl->GetActiveLayer();
    if (!active)
        return;
    CLayer* target = m_view.m_pDocument->GetLayer(targetLayer);
    if (!target)
        target = active;
    // An offset that would carry the objects past the edge of the plane
    // wraps their coordinates round to the other side, where the check
    // after the move would not see them: it is refused first.
    if (!MoveStaysInPlane(m_view.m_selection.Items(), offset)) {
        AfxMessageBox(kMsgCannotMoveOutside, MB_OK);
        return;
    }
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
