// The accessory palette's commands that the drawing view runs itself:
// Rotate 90, Separate, the two-line Extend and the end-mark menu's choice,
// and Attach, Add and Subtract, whose geometry lives in their edge-list
// contexts. Extend with another selection opens the Extend dialog, whose
// mode's clicks are handled with trim, fillet and chamfer
// (SolvaneViewLineOps.cpp).

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/TransformCommands.h"

#include "widgets/EndmarksMenu.h"
#include "dims/VQDimStr.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/FixedMath.h"
#include "model/LongRect.h"
#include "model/PenModel.h"
#include "model/VQBitmap.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "tools/OutlineAdd.h"
#include "tools/OutlineAttach.h"
#include "tools/OutlineSubtract.h"
#include "platform/ModalDialog.h"
#include "tools/ExtendLineDlg.h"
#include "undo/PendingUndoScope.h"

#include <algorithm>
#include <unordered_map>

namespace {

constexpr Fixed kPlus90 = 0x5A0000;
constexpr Fixed kMinus90 = Fixed(0xFFA60000u);

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

// Exactly a line object: a kind derived from it (a dimension line) is not.
bool IsPlainLine(const CVQShape* shape)
{
    return shape->GetRuntimeClass() == RUNTIME_CLASS(CVQLineShape);
}

bool OutsideGrownBox(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    const std::int64_t left = std::int64_t(std::min(a.x, b.x)) - 1;
    const std::int64_t right = std::int64_t(std::max(a.x, b.x)) + 1;
    const std::int64_t top = std::int64_t(std::min(a.y, b.y)) - 1;
    const std::int64_t bottom = std::int64_t(std::max(a.y, b.y)) + 1;
    return p.x < left || p.x > right || p.y < top || p.y > bottom;
}

__int128 SquaredDistance(const LongPoint& a, const LongPoint& b)
{
    const __int128 dx = std::int64_t(a.x) - b.x;
    const __int128 dy = std::int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

}  // namespace

// ---- Rotate 90 --------------------------------------------------------------------------------------

void CTransformCommands::OnRotate90()
{
    m_view.EndTextEdit();
    CPendingUndoScope pending(m_view.UndoHistory());
    m_view.EndModeTool();
    m_view.Selecting().PruneSelection(1);
    const bool turnable = std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(),
                                      [](const CVQShape* shape) { return !shape->IsKindOf(RUNTIME_CLASS(CVQBitmap)); });
    if (!turnable) {
        pending.Discard(true);
        AfxMessageBox(kMsgSelectionIncompatible, MB_OK);
        return;
    }
    if (!m_view.Selecting().RotateSelection(Held(VK_SHIFT) ? kMinus90 : kPlus90, Held(VK_MENU) ? 1 : 0, nullptr)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    pending.Commit(kUndoRotate);
    m_view.m_pDocument->SetModifiedFlag();
}

// ---- Separate ----------------------------------------------------------------------------------------

void CTransformCommands::OnUpdateSeparate(CCmdUI* ui)
{
    ui->Enable(m_view.m_modeTool != kModeToolFillet
               && std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(), [](const CVQShape* shape) {
                      return !shape->m_locked && shape->CanDecompose() && !shape->HasAreaLabel();
                  }));
}

void CTransformCommands::OnSeparate()
{
    m_view.EndModeTool();
    m_view.PushUndo(kUndoBreak);
    m_view.Selecting().PruneSelection(1);
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    const std::vector<CVQShape*> selection = m_view.m_selection.TakeAll();
    m_view.ResetDuplicateOffset();
    // Each object that breaks up gives its parts in its place, all in one
    // walk of the layer.
    std::unordered_map<const CVQShape*, std::vector<CVQShape*>> parts;
    for (CVQShape* shape : selection) {
        m_view.InvalidateShape(shape, true);
        if (!layer || !shape->CanDecompose() || shape->HasAreaLabel())
            continue;
        std::vector<CVQShape*> pieces;
        shape->Decompose(pieces);
        if (!pieces.empty())
            parts.emplace(shape, std::move(pieces));
    }
    std::vector<CVQShape*> made;
    if (layer && !parts.empty()) {
        std::vector<CVQShape*> order;
        order.reserve(layer->m_shapes.Objects().size());
        std::vector<CVQShape*> gone;
        for (CVQShape* shape : layer->m_shapes) {
            auto it = parts.find(shape);
            if (it == parts.end()) {
                order.push_back(shape);
                continue;
            }
            order.insert(order.end(), it->second.begin(), it->second.end());
            made.insert(made.end(), it->second.begin(), it->second.end());
            gone.push_back(shape);
            parts.erase(it);
        }
        layer->m_shapes.RemoveAll();
        for (CVQShape* shape : order)
            layer->m_shapes.Add(shape);
        for (CVQShape* shape : gone) {
            shape->RemoveLinks(layer->m_links);
            delete shape;
        }
    }
    // Parts of objects the layer does not hold go unused.
    for (auto& [shape, pieces] : parts)
        for (CVQShape* piece : pieces)
            delete piece;
    for (CVQShape* piece : made) {
        piece->UpdateMeasureText(m_view);
        piece->UpdateExtents();
        m_view.m_selection.Add(piece);
        if (CVQShape* label = piece->GetShownAreaLabel())
            m_view.m_selection.Add(label);
        m_view.InvalidateShape(piece, true);
    }
    if (!made.empty())
        m_view.m_pDocument->SetModifiedFlag();
}

// ---- Extend -------------------------------------------------------------------------------------------

void CTransformCommands::OnUpdateExtend(CCmdUI* ui)
{
    // Two unlocked lines meet at their crossing; with other selections the
    // command opens the Extend dialog, so a line among them is enough.
    ui->Enable(m_view.m_modeTool != kModeToolFillet
               && std::any_of(m_view.m_selection.begin(), m_view.m_selection.end(), [](const CVQShape* shape) { return IsPlainLine(shape); }));
}

void CTransformCommands::OnExtend()
{
    m_view.EndModeTool();
    const bool twoLines = m_view.m_selection.Size() == 2 && !Held(VK_MENU)
                          && std::all_of(m_view.m_selection.begin(), m_view.m_selection.end(), [](const CVQShape* shape) {
                                 return !shape->m_locked && IsPlainLine(shape);
                             });
    if (!twoLines) {
        // The lines go to an existing line or to a drawn reference line,
        // chosen here and finished by a click of the Extend mode.
        CExtendLineDlg dialog(&m_view);
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return;
        m_view.m_bExtendToReference = dialog.m_nChoice == 1;
        m_view.BeginModeTool(kModeToolExtend, 0, PointSnapMode::Off);
        return;
    }
    CVQShape* lines[2] = {m_view.m_selection[0], m_view.m_selection[1]};
    LongPoint X;
    if (!IntersectLines(lines[0]->GetShapePoint(0), lines[0]->GetShapePoint(1), lines[1]->GetShapePoint(0),
                        lines[1]->GetShapePoint(1), X)) {
        AfxMessageBox(kMsgLinesDoNotIntersect, MB_OK);
        return;
    }
    LongRect before;
    m_view.m_pDocument->GetExtents(before, false);
    CPendingUndoScope pending(m_view.UndoHistory());
    for (CVQShape* line : lines) {
        const LongPoint a = line->GetShapePoint(0);
        const LongPoint b = line->GetShapePoint(1);
        if (!OutsideGrownBox(X, a, b))
            continue;
        const int end = SquaredDistance(b, X) < SquaredDistance(a, X) ? 1 : 0;
        m_view.InvalidateShape(line, true);
        line->SetShapePoint(end, X);
        line->UpdateExtents();
        m_view.InvalidateShape(line, true);
    }
    m_view.m_impl->CommitExtend(pending, before);
}

// ---- end marks ------------------------------------------------------------------------------------------

void CSolvaneView::CAttributeOperations::ApplyEndmarkChoice(int choice)
{
    if (choice < 0)
        return;
    m_view.PushUndo(kUndoEndmark);
    PenModel pen;
    const int style = (choice / 3) & 0x0F;
    pen.m_endMarks = BYTE(style | (style << 4));
    // The menu's three columns: the start, both ends, the end.
    static constexpr int kMasks[] = {PenModel::kMaskStartMark, PenModel::kMaskStartMark | PenModel::kMaskEndMark,
                                     PenModel::kMaskEndMark};
    if (!ApplyPenAttributes(pen, kMasks[choice % 3]))
        MessageBeep(MB_ICONERROR);
}

void CTransformCommands::OnEndmarksMenu()
{
    CEndmarksMenu menu;
    m_view.Attributes().ApplyEndmarkChoice(menu.ChooseAtCursor(&m_view));
}

// ---- Attach, Add and Subtract ---------------------------------------------------------------------

namespace {

// The selection without dimension texts, and out of it the frontmost
// object of the active layer (null when none is on it).
CVQShape* TakeFrontmost(const CLayer* layer, std::vector<CVQShape*>& shapes)
{
    std::erase_if(shapes, [](const CVQShape* s) { return s->IsKindOf(RUNTIME_CLASS(CVQDimStr)); });
    const int at = layer ? layer->FindFirstInList(shapes) : -1;
    if (at < 0)
        return nullptr;
    CVQShape* first = shapes[size_t(at)];
    shapes.erase(shapes.begin() + at);
    return first;
}

}  // namespace

void CTransformCommands::OnUpdateAttach(CCmdUI* ui)
{
    CAttachContext context;
    ui->Enable(context.CanAttach(m_view.m_selection.Items()));
}

void CTransformCommands::OnAttach()
{
    m_view.EndTextEdit();
    m_view.EndModeTool();
    // The chain is built from the selection as it is now: the command may
    // arrive without a fresh state update (a shortcut, a script), and a
    // chain left from another selection would replace the wrong objects.
    CAttachContext context;
    if (!context.CanAttach(m_view.m_selection.Items()))
        return;
    m_view.PushUndo(kUndoAttach);
    m_view.Selecting().PruneSelection(1);
    std::unique_ptr<CVQShape> joined = context.CreateShapeFromEdges(nullptr, false);
    const std::vector<CVQShape*> pieces = m_view.m_selection.Items();
    m_view.Selecting().DeselectAll();
    m_view.m_pDocument->DeleteShapes(pieces);
    joined->SetFillModel(m_view.m_pDocument->m_fill);
    joined->SetPenModel(m_view.m_pDocument->m_pen);
    CVQShape* shape = joined.release();
    m_view.m_pDocument->AddShape(shape);
    m_view.SelectShape(shape, false, false);
}

void CTransformCommands::OnUpdateAdd(CCmdUI* ui)
{
    std::vector<CVQShape*> others = m_view.m_selection.Items();
    const CVQShape* first = TakeFrontmost(m_view.m_impl->GetActiveLayer(), others);
    ui->Enable(first && CAddContext::CanUnite(*first, others));
}

void CTransformCommands::OnAdd()
{
    m_view.EndTextEdit();
    m_view.EndModeTool();
    CPendingUndoScope pending(m_view.UndoHistory());
    m_view.Selecting().PruneSelection(1);
    // The area labels go as Hide Area takes them away, inside this
    // command's own undo step.
    const std::vector<CVQShape*> labelled = m_view.m_selection.Items();
    for (CVQShape* shape : labelled)
        if (shape->HasAreaLabel())
            shape->ShowAreaLabel(false, m_view);
    std::vector<CVQShape*> candidates = m_view.m_selection.Items();
    CVQShape* first = TakeFrontmost(m_view.m_impl->GetActiveLayer(), candidates);
    std::vector<std::unique_ptr<CVQShape>> results;
    if (first) {
        std::unique_ptr<CVQShape> copy = first->CreateCopy();
        // The copy's own label copy stands in no layer; the union needs none.
        if (copy->GetAttachedLabel())
            copy->DeleteAttachedLabel();
        CAddContext context;
        context.Unite(std::move(copy), candidates, results);
    }
    // Nothing merged leaves the drawing as it was: replacing the first
    // object by its own copy would only cost it its links.
    if (results.empty() || candidates.empty()) {
        pending.Discard(true);
        return;
    }
    pending.Commit(kUndoAdd);
    m_view.Selecting().DeselectAll();
    for (CVQShape* merged : candidates) {
        merged->ShowAreaLabel(false, m_view);
        m_view.m_pDocument->DeleteShape(merged);
    }
    first->ShowAreaLabel(false, m_view);
    std::vector<CVQShape*> shapes;
    for (auto& r : results) {
        r->UpdateExtents();
        shapes.push_back(r.release());
    }
    m_view.m_pDocument->AddShapes(shapes, first);
    for (CVQShape* s : shapes)
        m_view.SelectShape(s, true, false);
}

void CTransformCommands::OnUpdateSubtract(CCmdUI* ui)
{
    std::vector<CVQShape*> sorted;
    m_view.m_impl->GetSortedSelection(sorted, true);
    ui->Enable(!sorted.empty()
               && CSubContext::CanSubtract(*sorted.front(), std::vector<CVQShape*>(sorted.begin() + 1, sorted.end())));
}

void CTransformCommands::OnSubtract()
{
    m_view.EndTextEdit();
    m_view.EndModeTool();
    CPendingUndoScope pending(m_view.UndoHistory());
    m_view.Selecting().PruneSelection(1);
    std::vector<CVQShape*> targets;
    m_view.m_impl->GetSortedSelection(targets, true);
    std::vector<std::unique_ptr<CVQShape>> results;
    CVQShape* cutter = targets.empty() ? nullptr : targets.front();
    if (cutter) {
        targets.erase(targets.begin());
        CSubContext context;
        context.Subtract(*cutter, targets, results);
        if (context.CutFailed()) {
            pending.Discard(true);
            AfxMessageBox(kMsgOutlineNotCut, MB_OK);
            return;
        }
    }
    if (results.empty() || targets.empty()) {
        pending.Discard(true);
        return;
    }
    pending.Commit(kUndoSubtract);
    m_view.Selecting().DeselectAll();
    std::vector<CVQShape*> shapes;
    for (auto& r : results) {
        r->UpdateExtents();
        shapes.push_back(r.release());
    }
    CVQShape* replaced = targets.front();
    for (size_t i = 1; i < targets.size(); ++i)
        m_view.m_pDocument->DeleteShape(targets[i]);
    m_view.m_pDocument->AddShapes(shapes, replaced);
    for (CVQShape* s : shapes)
        m_view.SelectShape(s, true, false);
    m_view.SelectShape(cutter, true, false);
}

const CCommandMap& CTransformCommands::CommandMap()
{
    using C = CTransformCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdMove, &C::OnEditMove)
        .Update(kCmdMove, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdContract, &C::OnEditContract)
        .Update(kCmdContract, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdExpand, &C::OnEditExpand)
        .Update(kCmdExpand, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdLinearDuplication, &C::OnEditLinearDuplication)
        .Update(kCmdLinearDuplication, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdCircularDuplication, &C::OnEditCircularDuplication)
        .Update(kCmdCircularDuplication, &CViewCommands::OnUpdateNeedsSelection)
        .Command(kCmdAlignOptions, &C::OnArrangeAlignmentOptions)
        .Update(kCmdAlignOptions, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdRotateOptions, &C::OnArrangeRotateOptions)
        .Update(kCmdRotateOptions, &CViewCommands::OnUpdateEditableSelection)
        // Accessory operations
        .Command(kCmdRotate90, &C::OnRotate90)
        .Update(kCmdRotate90, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdSeparate, &C::OnSeparate)
        .Update(kCmdSeparate, &C::OnUpdateSeparate)
        .Command(kCmdEndmarks, &C::OnEndmarksMenu)
        .Command(kModeToolExtend, &C::OnExtend)
        .Update(kModeToolExtend, &C::OnUpdateExtend)
        .Command(kCmdAttach, &C::OnAttach)
        .Update(kCmdAttach, &C::OnUpdateAttach)
        .Command(kCmdAdd, &C::OnAdd)
        .Update(kCmdAdd, &C::OnUpdateAdd)
        .Command(kCmdSubtract, &C::OnSubtract)
        .Update(kCmdSubtract, &C::OnUpdateSubtract)
        .Command(kCmdTrim, &C::OnTrim)
        .Update(kCmdTrim, &C::OnUpdateLineOperation)
        .Command(kModeToolFillet, &C::OnFillet)
        .Update(kModeToolFillet, &C::OnUpdateLineOperation)
        .Command(kModeToolChamfer, &C::OnChamfer)
        .Update(kModeToolChamfer, &C::OnUpdateLineOperation)
        .Command(kModeToolMirror, &C::OnMirror);
    return map;
}
