// The commands of a drawing view that transform the selection: Rotate 90,
// Separate, the two-line Extend, the end-mark menu, Attach, Add and Subtract
// (whose geometry lives in their edge-list contexts), Linear and Circular
// Duplication, Trim, Fillet and Chamfer, and the editing dialogs (Alignment
// Options, Move Object, Contract and Expand, Rotate Options, Mirror).

#include "view/commands/TransformCommands.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/EditToolIds.h"
#include "ids/StringIds.h"
#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/PenModel.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/ShapeKinds.h"
#include "model/TrackContext.h"
#include "model/VQArcShape.h"
#include "model/VQArea.h"
#include "model/VQBitmap.h"
#include "model/VQDimStr.h"
#include "model/VQLineShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "render/Mapper.h"
#include "tools/AlignmentOptionsDlg.h"
#include "tools/ChamferContext.h"
#include "tools/ChamferSetupDlg.h"
#include "tools/ContractExpandDlg.h"
#include "tools/DistributeSketcher.h"
#include "tools/Duplication.h"
#include "tools/DuplicationDlgs.h"
#include "tools/ExtendLineDlg.h"
#include "tools/FilletContext.h"
#include "tools/FilletSetupDlg.h"
#include "tools/MirrorSetupDlg.h"
#include "tools/MoveObjectDlg.h"
#include "tools/OutlineAdd.h"
#include "tools/OutlineAttach.h"
#include "tools/OutlineSubtract.h"
#include "tools/RefLineSketcher.h"
#include "tools/RefPointSketcher.h"
#include "tools/RotateOptionsDlg.h"
#include "tools/RotateSketcher.h"
#include "tools/ToolViewServices.h"
#include "tools/TrimContext.h"
#include "tools/TrimSetupDlg.h"
#include "undo/PendingUndoScope.h"
#include "undo/UndoHistory.h"
#include "view/AttributeOperations.h"
#include "view/ClipboardOperations.h"
#include "view/SelectionOperations.h"
#include "view/ViewSelection.h"
#include "view/ViewSettings.h"
#include "view/Viewport.h"
#include "view/commands/ViewEditor.h"
#include "widgets/EndmarksMenu.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// Angles are in degrees with 16 fraction bits: 0x5A is 90, so 0x5A0000 is 90.0, and 0xFFA60000 is
// the same amount below zero in two's complement.
constexpr Fixed kPlus90 = 0x5A0000;
constexpr Fixed kMinus90 = Fixed(0xFFA60000u);

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

// Exactly a line object: a kind derived from it (a dimension line) is not.
bool IsPlainLine(const CVQShape* shape)
{
    return IsExactShapeKind<CVQLineShape>(*shape);
}

// Tests against the box around a and b widened by one unit on each side, so that a rounded
// crossing still counts as on the line. From (0,0) to (100,0), the point (101,1) is inside and
// (102,0) outside. The sums are made in 64 bits because one more or less could overflow at the
// ends of the coordinate range.
bool OutsideGrownBox(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    const std::int64_t left = std::int64_t(std::min(a.x, b.x)) - 1;
    const std::int64_t right = std::int64_t(std::max(a.x, b.x)) + 1;
    const std::int64_t top = std::int64_t(std::min(a.y, b.y)) - 1;
    const std::int64_t bottom = std::int64_t(std::max(a.y, b.y)) + 1;
    return p.x < left || p.x > right || p.y < top || p.y > bottom;
}

// A difference of two 32-bit coordinates can come near 2^32 and its square near 2^64, so the sum
// of two squares needs more than 64 bits. The result is only compared, so no root is taken.
__int128 SquaredDistance(const LongPoint& a, const LongPoint& b)
{
    const __int128 dx = std::int64_t(a.x) - b.x;
    const __int128 dy = std::int64_t(a.y) - b.y;
    return dx * dx + dy * dy;
}

bool AltHeld()
{
    return KeyState().IsDown(VK_MENU);
}

// The selection without dimension texts, and out of it the frontmost
// object of the active layer (null when none is on it).
CVQShape* TakeFrontmost(const CLayer* layer, std::vector<CVQShape*>& shapes)
{
    // The caller's list itself is changed: dimension texts are dropped even when no object is
    // found, and the object returned is taken out. What stays in the list are the candidates to
    // merge with it.
    std::erase_if(shapes, [](const CVQShape* s) { return IsShapeKind<CVQDimStr>(*s); });
    const int at = layer ? layer->FindFirstInList(shapes) : -1;
    if (at < 0)
        return nullptr;
    CVQShape* first = shapes[size_t(at)];
    shapes.erase(shapes.begin() + at);
    return first;
}

bool IsDimensionText(const CVQShape* shape)
{
    return IsShapeKind<CVQDimStr>(*shape);
}

// Whether Add has something to merge: the object TakeFrontmost would take
// can unite with another selected object. Found without a copy of the
// selection: the layer is walked from its start to that object, each one
// asked of the selection's membership table, then the selection once.
bool SelectionCanAdd(const CViewSelection& selection, const CLayer* layer)
{
    if (!layer || selection.Size() < 2)
        return false;
    const CVQShape* first = nullptr;
    // Takes the first selected object in layer order that is not a dimension text, the same choice
    // TakeFrontmost makes for OnAdd. The two must agree, or the command would be enabled for
    // another object than the one it starts from.
    for (const CVQShape* shape : layer->m_shapes) {
        if (shape && selection.Contains(shape) && !IsDimensionText(shape)) {
            first = shape;
            break;
        }
    }
    // Everything is merged into this one object, so if it cannot unite the answer is no, even when
    // two others could.
    if (!first || !CAddContext::IsUnitable(*first))
        return false;
    const LongRect extents = first->GetExtents();
    // Overlapping extents are a quick necessary test, not a proof: the outlines may still miss
    // each other, and OnAdd then finds nothing merged and discards its step.
    return std::any_of(selection.begin(), selection.end(), [&](const CVQShape* other) {
        LongRect common;
        return other && other != first && !IsDimensionText(other) && CAddContext::IsUnitable(*other)
               && IntersectLongRects(other->GetExtents(), extents, common);
    });
}

}  // namespace

// Turns the selection by 90 degrees, the other way with Shift, and with pivot code 1 instead of 0
// with Alt. The pending undo step is opened before the selection is pruned and committed only when
// the turn succeeds; both refusals discard it and show a message.
void CTransformCommands::OnRotate90()
{
    m_editor.EndTextEdit();
    CPendingUndoScope pending(m_editor.UndoHistory());
    m_editor.EndModeTool();
    m_editor.Selecting().PruneSelection(1);
    // One object that is not a bitmap is enough to go on. An empty selection has none and ends in
    // the same message as one of bitmaps only.
    const bool turnable = std::any_of(m_editor.Selection().begin(), m_editor.Selection().end(),
                                      [](const CVQShape* shape) { return !IsShapeKind<CVQBitmap>(*shape); });
    if (!turnable) {
        pending.Discard(true);
        AfxMessageBox(kMsgSelectionIncompatible, MB_OK);
        return;
    }
    if (!m_editor.Selecting().RotateSelection(Held(VK_SHIFT) ? kMinus90 : kPlus90, Held(VK_MENU) ? 1 : 0, nullptr)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    pending.Commit(kUndoRotate);
    m_editor.Document()->SetModifiedFlag();
}

// One unlocked object that can break up and carries no area label enables the command. OnSeparate
// repeats the last two tests for each object, since the others in the selection need not pass
// them.
void CTransformCommands::OnUpdateSeparate(CCmdUI* ui)
{
    ui->Enable(m_editor.ModeTool() != kModeToolFillet
               && std::any_of(m_editor.Selection().begin(), m_editor.Selection().end(), [](const CVQShape* shape) {
                      return !shape->m_locked && shape->CanDecompose() && !shape->HasAreaLabel();
                  }));
}

// Works in three stages: break up each object into parts, rebuild the layer's list with the parts
// in place of their owners, then delete the owners and select the parts. Objects that do not break
// up stay in the layer but are not selected again.
void CTransformCommands::OnSeparate()
{
    m_editor.EndModeTool();
    m_editor.PushUndo(kUndoBreak);
    m_editor.Selecting().PruneSelection(1);
    CLayer* layer = m_editor.ActiveLayer();
    // The list is taken out of the selection, so that no pointer to an object deleted below stays
    // in it.
    const std::vector<CVQShape*> selection = m_editor.Selection().TakeAll();
    m_editor.ResetDuplicateOffset();
    // Each object that breaks up gives its parts in its place, all in one
    // walk of the layer.
    std::unordered_map<const CVQShape*, std::vector<CVQShape*>> parts;
    for (CVQShape* shape : selection) {
        m_editor.Services().InvalidateShape(shape, true);
        if (!layer || !shape->CanDecompose() || shape->HasAreaLabel())
            continue;
        std::vector<CVQShape*> pieces;
        shape->Decompose(pieces);
        // An object that gives no parts is not entered in the table and so keeps its place in the
        // layer.
        if (!pieces.empty())
            parts.emplace(shape, std::move(pieces));
    }
    std::vector<CVQShape*> made;
    if (layer && !parts.empty()) {
        std::vector<CVQShape*> order;
        order.reserve(layer->m_shapes.Objects().size());
        std::vector<CVQShape*> gone;
        // Writes the new stacking order: with A, B, C in the layer and B breaking into b1 and b2,
        // the order becomes A, b1, b2, C. The parts thus stay in front of and behind the same
        // neighbours as B did.
        for (CVQShape* shape : layer->m_shapes) {
            auto it = parts.find(shape);
            if (it == parts.end()) {
                order.push_back(shape);
                continue;
            }
            order.insert(order.end(), it->second.begin(), it->second.end());
            made.insert(made.end(), it->second.begin(), it->second.end());
            gone.push_back(shape);
            // A used entry is removed, so that what remains after the walk are exactly the parts
            // no layer took over.
            parts.erase(it);
        }
        // The list is emptied and filled again in the new order with the same objects. Those in
        // gone are left out, and from here on this method must delete them.
        layer->m_shapes.RemoveAll();
        for (CVQShape* shape : order)
            layer->m_shapes.Add(shape);
        for (CVQShape* shape : gone) {
            // The links go before the object does, or the layer would keep links to a deleted
            // object.
            shape->RemoveLinks(layer->m_links);
            delete shape;
        }
    }
    // Parts of objects the layer does not hold go unused.
    for (auto& [shape, pieces] : parts)
        for (CVQShape* piece : pieces)
            delete piece;
    for (CVQShape* piece : made) {
        // The measure text is brought up to date before the extents are computed and the area is
        // invalidated.
        piece->UpdateMeasureText(m_editor.Services());
        piece->UpdateExtents();
        m_editor.Selection().Add(piece);
        if (CVQShape* label = piece->GetShownAreaLabel())
            m_editor.Selection().Add(label);
        m_editor.Services().InvalidateShape(piece, true);
    }
    if (!made.empty())
        m_editor.Document()->SetModifiedFlag();
}

void CTransformCommands::OnUpdateExtend(CCmdUI* ui)
{
    // Two unlocked lines meet at their crossing; with other selections the
    // command opens the Extend dialog, so a line among them is enough.
    ui->Enable(m_editor.ModeTool() != kModeToolFillet
               && std::any_of(m_editor.Selection().begin(), m_editor.Selection().end(), [](const CVQShape* shape) { return IsPlainLine(shape); }));
}

// Two unlocked plain lines, without Alt, are extended to their crossing at once. Any other
// selection, or Alt, opens the dialog and leaves the work to the Extend mode.
void CTransformCommands::OnExtend()
{
    m_editor.EndModeTool();
    const bool twoLines = m_editor.Selection().Size() == 2 && !Held(VK_MENU)
                          && std::all_of(m_editor.Selection().begin(), m_editor.Selection().end(), [](const CVQShape* shape) {
                                 return !shape->m_locked && IsPlainLine(shape);
                             });
    if (!twoLines) {
        // The lines go to an existing line or to a drawn reference line,
        // chosen here and finished by a click of the Extend mode.
        CExtendLineDlg dialog(m_editor.Window());
        if (RunModalDialog(dialog) != QDialog::Accepted)
            return;
        m_editor.SetExtendToReference(dialog.m_nChoice == 1);
        m_editor.BeginModeTool(kModeToolExtend, 0, PointSnapMode::Off);
        return;
    }
    CVQShape* lines[2] = {m_editor.Selection()[0], m_editor.Selection()[1]};
    LongPoint X;
    // The crossing may lie beyond the ends of both lines. When there is none, as with parallel
    // lines, the command ends before an undo step is opened.
    if (!IntersectLines(lines[0]->GetShapePoint(0), lines[0]->GetShapePoint(1), lines[1]->GetShapePoint(0),
                        lines[1]->GetShapePoint(1), X)) {
        AfxMessageBox(kMsgLinesDoNotIntersect, MB_OK);
        return;
    }
    LongRect before;
    // Taken before any line moves and handed to CommitExtend at the end together with the pending
    // undo step.
    m_editor.Document()->GetExtents(before, false);
    CPendingUndoScope pending(m_editor.UndoHistory());
    for (CVQShape* line : lines) {
        const LongPoint a = line->GetShapePoint(0);
        const LongPoint b = line->GetShapePoint(1);
        // A line whose box already holds the crossing is left alone, so this command lengthens
        // lines and does not cut them.
        if (!OutsideGrownBox(X, a, b))
            continue;
        // The nearer end moves and the other stays. From (0,0) to (100,0) with the crossing at
        // (150,0), the squares are 22500 and 2500, so end 1 moves. At equal distances end 0 is
        // taken.
        const int end = SquaredDistance(b, X) < SquaredDistance(a, X) ? 1 : 0;
        m_editor.Services().InvalidateShape(line, true);
        line->SetShapePoint(end, X);
        line->UpdateExtents();
        m_editor.Services().InvalidateShape(line, true);
    }
    m_editor.CommitExtend(pending, before);
}

// The menu opens at the cursor, and its result goes straight to ApplyEndmarkChoice, with no undo
// step or test of the choice made here.
void CTransformCommands::OnEndmarksMenu()
{
    CEndmarksMenu menu;
    m_editor.Attributes().ApplyEndmarkChoice(menu.ChooseAtCursor(m_editor.Window()));
}

void CTransformCommands::OnUpdateAttach(CCmdUI* ui)
{
    CAttachContext context;
    ui->Enable(context.CanAttach(m_editor.Selection().Items()));
}

// Replaces the selected pieces by one joined object. The new object must be built before the
// pieces are deleted, since its edges come from them.
void CTransformCommands::OnAttach()
{
    m_editor.EndTextEdit();
    m_editor.EndModeTool();
    // The chain is built from the selection as it is now: the command may
    // arrive without a fresh state update (a shortcut, a script), and a
    // chain left from another selection would replace the wrong objects.
    CAttachContext context;
    if (!context.CanAttach(m_editor.Selection().Items()))
        return;
    m_editor.PushUndo(kUndoAttach);
    m_editor.Selecting().PruneSelection(1);
    std::unique_ptr<CVQShape> joined = context.CreateShapeFromEdges(nullptr, false);
    // A copy of the list, because DeselectAll empties the selection before the pieces are deleted.
    const std::vector<CVQShape*> pieces = m_editor.Selection().Items();
    m_editor.Selecting().DeselectAll();
    m_editor.Document()->DeleteShapes(pieces);
    // The joined object takes the drawing's current fill and pen, not those of the pieces.
    joined->SetFillModel(m_editor.Document()->DefaultFill());
    joined->SetPenModel(m_editor.Document()->DefaultPen());
    // Ownership passes to the document here, so the smart pointer must let go before AddShape.
    CVQShape* shape = joined.release();
    m_editor.Document()->AddShape(shape);
    m_editor.Services().SelectShape(shape, false, false);
}

void CTransformCommands::OnUpdateAdd(CCmdUI* ui)
{
    // Asked after every event: the answer is kept until the selection or
    // the drawing changes.
    ui->Enable(m_editor.Selecting().SelectionPasses(&SelectionCanAdd));
}

// Merges the other selected objects into a copy of the frontmost one. Nothing is deleted until the
// union has succeeded, so a failed try can be taken back by discarding the pending step.
void CTransformCommands::OnAdd()
{
    m_editor.EndTextEdit();
    m_editor.EndModeTool();
    CPendingUndoScope pending(m_editor.UndoHistory());
    m_editor.Selecting().PruneSelection(1);
    // The area labels go as Hide Area takes them away, inside this
    // command's own undo step.
    const std::vector<CVQShape*> labelled = m_editor.Selection().Items();
    for (CVQShape* shape : labelled)
        if (shape->HasAreaLabel())
            shape->ShowAreaLabel(false, m_editor.Services());
    // Read again after the labels were hidden, since the list taken above may name labels that are
    // no longer there.
    std::vector<CVQShape*> candidates = m_editor.Selection().Items();
    CVQShape* first = TakeFrontmost(m_editor.ActiveLayer(), candidates);
    std::vector<std::unique_ptr<CVQShape>> results;
    if (first) {
        // The union works on a copy, so the first object stays whole if nothing merges.
        std::unique_ptr<CVQShape> copy = first->CreateCopy();
        // The copy's own label copy stands in no layer; the union needs none.
        if (copy->GetAttachedLabel())
            copy->DeleteAttachedLabel();
        CAddContext context;
        // Afterwards candidates holds the objects that were merged, which is why an empty list
        // means failure below and why all those in it are deleted.
        context.Unite(std::move(copy), candidates, results);
    }
    // Nothing merged leaves the drawing as it was: replacing the first
    // object by its own copy would only cost it its links.
    if (results.empty() || candidates.empty()) {
        pending.Discard(true);
        return;
    }
    pending.Commit(kUndoAdd);
    m_editor.Selecting().DeselectAll();
    for (CVQShape* merged : candidates) {
        merged->ShowAreaLabel(false, m_editor.Services());
        m_editor.Document()->DeleteShape(merged);
    }
    first->ShowAreaLabel(false, m_editor.Services());
    std::vector<CVQShape*> shapes;
    for (auto& r : results) {
        r->UpdateExtents();
        shapes.push_back(r.release());
    }
    // The first object is not deleted in the loop above: it is passed to AddShapes as the one the
    // results replace. It must therefore still exist at this call.
    m_editor.Document()->AddShapes(shapes, first);
    for (CVQShape* s : shapes)
        m_editor.Services().SelectShape(s, true, false);
}

// The first object of the sorted selection is the cutter and the rest are what it cuts, the same
// division OnSubtract makes. With K, A, B in that order the question is whether K can cut A and B.
void CTransformCommands::OnUpdateSubtract(CCmdUI* ui)
{
    std::vector<CVQShape*> sorted;
    m_editor.GetSortedSelection(sorted, true);
    ui->Enable(!sorted.empty()
               && CSubContext::CanSubtract(*sorted.front(), std::vector<CVQShape*>(sorted.begin() + 1, sorted.end())));
}

void CTransformCommands::OnSubtract()
{
    m_editor.EndTextEdit();
    m_editor.EndModeTool();
    CPendingUndoScope pending(m_editor.UndoHistory());
    m_editor.Selecting().PruneSelection(1);
    std::vector<CVQShape*> targets;
    m_editor.GetSortedSelection(targets, true);
    std::vector<std::unique_ptr<CVQShape>> results;
    CVQShape* cutter = targets.empty() ? nullptr : targets.front();
    if (cutter) {
        targets.erase(targets.begin());
        CSubContext context;
        // The call fills results and leaves in targets the objects to be replaced. Both lists are
        // tested below, and neither may be empty.
        context.Subtract(*cutter, targets, results);
        // A cut that failed is reported to the user; a cutter that met nothing ends quietly
        // further down. Both discard the step.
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
    m_editor.Selecting().DeselectAll();
    std::vector<CVQShape*> shapes;
    for (auto& r : results) {
        r->UpdateExtents();
        shapes.push_back(r.release());
    }
    // The first target is handed to AddShapes for the results to replace, so the loop starts at 1
    // and deletes only the others.
    CVQShape* replaced = targets.front();
    for (size_t i = 1; i < targets.size(); ++i)
        m_editor.Document()->DeleteShape(targets[i]);
    m_editor.Document()->AddShapes(shapes, replaced);
    for (CVQShape* s : shapes)
        m_editor.Services().SelectShape(s, true, false);
    // The cutter is not used up: it stays in the drawing and is selected again with the results.
    m_editor.Services().SelectShape(cutter, true, false);
}

const CCommandMap& CTransformCommands::CommandMap()
{
    using C = CTransformCommands;
    // Built once and shared by all instances. The End Marks menu and Mirror have no update entry
    // here; OnMirror tests the selection itself when it runs.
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

void CTransformCommands::OnEditLinearDuplication()
{
    m_editor.EndModeTool();
    CLinearDupDlg dialog(m_editor.Document(), m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    // With one direction the second count is 1 and its step zero, whatever the dialog's second
    // fields hold: a first count of 5 gives a grid of 5 by 1.
    const bool two = dialog.m_nDirections == 1;
    const LongPoint step1 = LinearDirectionStep(dialog.m_nMode1 == 1, dialog.GetValueA(0), dialog.GetValueB(0));
    const LongPoint step2 =
        two ? LinearDirectionStep(dialog.m_nMode2 == 1, dialog.GetValueA(1), dialog.GetValueB(1)) : LongPoint{0, 0};
    m_editor.Selecting().DuplicateSelectionLinear(dialog.m_nCount1, two ? dialog.m_nCount2 : 1, step1, step2);
}

// Collects the dialog's values into one record for DuplicateSelectionCircular. The centre is
// either the typed one or, if so chosen, a point picked in the drawing.
void CTransformCommands::OnEditCircularDuplication()
{
    m_editor.EndModeTool();
    CCircleDupDlg dialog(m_editor.Document(), m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    CircularDupParams params;
    params.rings = dialog.m_nRings;
    params.copies = dialog.m_nCopies;
    params.angle = dialog.m_arcAngle;
    params.radius = dialog.GetUnitValue(CCircleDupDlg::kRadius);
    params.shift = dialog.GetUnitValue(CCircleDupDlg::kShift);
    params.proportional = dialog.m_nDistribute == 0;
    LongPoint centre{dialog.GetUnitValue(CCircleDupDlg::kCenterX), dialog.GetUnitValue(CCircleDupDlg::kCenterY)};
    if (dialog.m_bNextClick) {
        // The centre is picked from where the pointer is now.
        POINT start;
        // The sketcher starts from device coordinates, while the cursor point is kept in logical
        // ones.
        m_editor.Viewport().Mapper().LPtoDPPoint(start, m_editor.CursorPoint());
        CRefPointSketcher pick;
        const RECT clip = m_editor.Services().GetDrawingAreaRect();
        // Giving up the pick drops the whole command; nothing has been duplicated yet. A finished
        // pick replaces the typed centre.
        if (!pick.Track(&m_editor.Services(), &start, &clip, 0))
            return;
        centre = pick.m_point;
    }
    m_editor.Selecting().DuplicateSelectionCircular(params, centre, dialog.m_nBy == 1, dialog.m_bRotateCopies != 0);
}

// Trim, Fillet and Chamfer stay enabled without a fitting selection, because Alt opens their setup
// dialogs and Chamfer can start with nothing selected. Each handler checks the lines itself.
void CTransformCommands::OnUpdateLineOperation(CCmdUI* ui)
{
    ui->Enable(true);
}

// The context is a member, so what the setup dialog changes in it is there for the next Trim.
// PrepareFromSelection sets the two lines that the rest of the method uses, and must succeed
// first.
void CTransformCommands::OnTrim()
{
    m_editor.EndModeTool();
    if (AltHeld()) {
        CTrimSetupDlg dialog(&m_trimContext, m_editor.Window());
        RunModalDialog(dialog);
        return;
    }
    if (!m_trimContext.PrepareFromSelection(m_editor.Selection().Items())) {
        AfxMessageBox(kMsgSelectLinesTrim, MB_OK);
        return;
    }
    m_editor.PushUndo(kUndoTrim);
    if (CLayer* layer = m_editor.ActiveLayer()) {
        // The links of both lines are removed before the cut, so that no tie to their former shape
        // is left in the layer.
        m_trimContext.m_pLine1->RemoveLinks(layer->m_links);
        m_trimContext.m_pLine2->RemoveLinks(layer->m_links);
    }
    m_editor.Services().InvalidateShape(m_trimContext.m_pLine1, true);
    m_editor.Services().InvalidateShape(m_trimContext.m_pLine2, true);
    m_trimContext.TrimBoth();
    // A cut may leave a further piece of either line, or none. Each one present is added to the
    // document as an object of its own and selected.
    for (CVQShape* piece : {m_trimContext.m_pPiece1, m_trimContext.m_pPiece2}) {
        if (!piece)
            continue;
        m_editor.Document()->AddShape(piece);
        m_editor.Services().SelectShape(piece, true, false);
    }
    // The pieces now belong to the document. The context lives on, so it must not keep pointers to
    // them.
    m_trimContext.m_pPiece1 = m_trimContext.m_pPiece2 = nullptr;
    m_editor.InvalidateAll();
    m_editor.Document()->SetModifiedFlag();
}

void CTransformCommands::OnFillet()
{
    m_editor.EndModeTool();
    if (AltHeld()) {
        CFilletSetupDlg dialog(m_editor.Document(), &m_editor.FilletContext(), m_editor.Window());
        RunModalDialog(dialog);
        return;
    }
    if (!m_editor.FilletContext().PrepareFromSelection(m_editor.Selection().Items())) {
        AfxMessageBox(kMsgSelectLinesFillet, MB_OK);
        return;
    }
    const int n = m_editor.FilletContext().BuildCandidates();
    // A positive count applies the last candidate, so 1 gives index 0 and 4 gives index 3. A
    // negative count starts the Fillet mode, where the choice is still to be made; zero does
    // nothing.
    if (n > 0) {
        m_editor.ApplyFillet(n - 1);
    } else if (n < 0) {
        m_editor.BeginModeTool(kModeToolFillet, 0, PointSnapMode::Off);
        m_editor.InvalidateAll();
    }
}

// Expects a successful PrepareFromSelection, which sets the two lines. The chamfer is made and
// added first and checked against the pages afterwards, so a result that falls outside is removed
// by discarding the pending step.
void CTransformCommands::MakeChamferFromContext()
{
    LongRect before;
    m_editor.Document()->GetExtents(before, false);
    CPendingUndoScope pending(m_editor.UndoHistory());
    CVQShape* lines[2] = {m_chamferContext.m_pLine1, m_chamferContext.m_pLine2};
    for (CVQShape* line : lines)
        m_editor.Services().InvalidateShape(line, true);
    CVQLineShape* chamfer = m_chamferContext.MakeChamfer();
    if (!chamfer) {
        // A refused chamfer changed nothing: no undo step for it.
        pending.Discard(false);
        return;
    }
    // Only a chamfer that was made costs the lines their links; a refused one returns above with
    // the links in place.
    if (CLayer* layer = m_editor.ActiveLayer())
        for (CVQShape* line : lines)
            line->RemoveLinks(layer->m_links);
    m_editor.Document()->AddShape(chamfer);
    m_editor.Services().SelectShape(chamfer, true, false);
    for (CVQShape* piece : {m_chamferContext.m_pPiece1, m_chamferContext.m_pPiece2}) {
        if (!piece)
            continue;
        m_editor.Document()->AddShape(piece);
        m_editor.Services().SelectShape(piece, true, false);
    }
    // As in OnTrim, the added pieces belong to the document and the lasting context must forget
    // them.
    m_chamferContext.m_pPiece1 = m_chamferContext.m_pPiece2 = nullptr;
    for (CVQShape* line : lines)
        m_editor.Services().InvalidateShape(line, true);
    m_editor.Document()->SetModifiedFlag();
    // Compared with the extents taken at the start, so this test needs the chamfer, the pieces and
    // the changed lines all in the drawing.
    if (!m_editor.Document()->KeptInsidePages(before)) {
        pending.Discard(true);
        AfxMessageBox(kMsgChamferOutside, MB_OK);
        return;
    }
    // The step is kept only here, once the result has passed the page test; all earlier returns
    // have discarded it.
    pending.Commit(kUndoChamfer);
}

// Alt opens the setup, an empty selection starts the Chamfer mode to pick the lines, and a
// selection is used at once if it fits.
void CTransformCommands::OnChamfer()
{
    m_editor.EndModeTool();
    if (AltHeld()) {
        CChamferSetupDlg dialog(m_editor.Document(), &m_chamferContext, m_editor.Window());
        RunModalDialog(dialog);
        return;
    }
    if (m_editor.Selection().Empty()) {
        m_editor.BeginModeTool(kModeToolChamfer, 0, PointSnapMode::Off);
        return;
    }
    if (!m_chamferContext.PrepareFromSelection(m_editor.Selection().Items())) {
        AfxMessageBox(kMsgSelectLinesChamfer, MB_OK);
        return;
    }
    MakeChamferFromContext();
}

void CTransformCommands::OnArrangeAlignmentOptions()
{
    // A reference to the shared settings, not a copy: the values written after acceptance are
    // those the align command sent at the end works with. A cancel leaves them alone.
    CSelectionOperations::AlignmentSettings& settings = CSelectionOperations::Alignment();
    CAlignmentOptionsDlg dialog(settings.mode, settings.selectedFlags, settings.referenceFlags, m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    settings.mode = dialog.m_nAlignTo;
    settings.selectedFlags = dialog.m_selectionMask;
    settings.referenceFlags = dialog.m_referenceMask;
    m_editor.SendCommand(kCmdAlignAgain);
}

// Gives the datum of one of the selected objects, measured from the drawing's origin. Locked
// objects and dimension texts do not count; if no others are selected, the result is false and out
// is not touched.
bool CTransformCommands::GetSelectionDatum(LongPoint& out)
{
    bool found = false;
    for (const CVQShape* shape : m_editor.Selection()) {
        if (shape->m_locked || IsShapeKind<CVQDimStr>(*shape))
            continue;
        const LongPoint d = shape->GetDatum();
        // A later datum wins only if neither coordinate is greater. After (10,20), the datum
        // (5,30) is refused and (5,15) taken. The result is thus a real datum, not a corner mixed
        // from two objects, and may depend on the order of the selection.
        if (!found || (d.x <= out.x && d.y <= out.y))
            out = d;
        found = true;
    }
    // Subtracted in 64 bits and then narrowed: a datum at 500 with the origin at 200 gives 300.
    if (found)
        out = LongPoint{Fixed(std::int64_t(out.x) - m_editor.Document()->Origin().x),
                        Fixed(std::int64_t(out.y) - m_editor.Document()->Origin().y)};
    return found;
}

// The dialog gets two callbacks, with which it can move the selection and ask for the datum anew
// while it is open. Accepting it makes a move of its own from the dialog's final values. Without a
// datum there is nothing to move, and it does not open.
void CTransformCommands::OnEditMove()
{
    LongPoint datum;
    if (!GetSelectionDatum(datum))
        return;
    CMoveObjectDlg::Actions actions;
    actions.getSelectionDatum = [this](LongPoint& out) { return GetSelectionDatum(out); };
    actions.moveSelection = [this](const LongPoint& offset, bool copy, int layer) {
        m_editor.Selecting().MoveSelection(offset, copy, layer);
    };
    CMoveObjectDlg dialog(m_editor.Document(), datum, std::move(actions), m_editor.Window());
    if (RunModalDialog(dialog) == QDialog::Accepted)
        m_editor.Selecting().MoveSelection(dialog.m_offset, dialog.m_bCopy != 0, dialog.m_nLayer);
}

void CTransformCommands::OnEditContract()
{
    CContractExpandDlg dialog(true, m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    // The factors come from the shared settings rather than from the dialog object, so they must
    // be read after it has been accepted. The last argument of ScaleSelection tells contracting
    // from expanding.
    const ContractExpandFactors& factors = ContractExpandSettings();
    m_editor.Selecting().ScaleSelection(factors.x, factors.y, true);
}

void CTransformCommands::OnEditExpand()
{
    CContractExpandDlg dialog(false, m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    const ContractExpandFactors& factors = ContractExpandSettings();
    // A zero factor on either axis ends the command with the selection unchanged.
    if (factors.x != 0 && factors.y != 0)
        m_editor.Selecting().ScaleSelection(factors.x, factors.y, false);
}

// Returns false, with the pending step discarded and a message shown, when the selection cannot be
// turned. The pivot may be null.
bool CTransformCommands::ApplyRotateOptions(Fixed angle, bool clockwise, int pivotCode, const LongPoint* pivot)
{
    CPendingUndoScope pending(m_editor.UndoHistory());
    m_editor.Selecting().PruneSelection(1);
    // Negated as an unsigned number, because negating the smallest signed value would overflow.
    // Clockwise 30 degrees, 0x1E0000, becomes 0xFFE20000 before it is normalized.
    Fixed turn = NormalizeFixedAngle(clockwise ? Fixed(0u - std::uint32_t(angle)) : angle);
    // One object: the typed angle is its new rotation; several: the turn.
    if (m_editor.Selection().Size() == 1)
        turn = NormalizeFixedAngle(Fixed(std::int64_t(turn) - m_editor.Selection().Front()->m_rotation));
    if (!m_editor.Selecting().RotateSelection(turn, pivotCode, pivot)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return false;
    }
    pending.Commit(kUndoRotate);
    return true;
}

void CTransformCommands::OnArrangeRotateOptions()
{
    m_editor.EndModeTool();
    const std::vector<CVQShape*>& selection = m_editor.Selection().Items();
    // A single object shows its present rotation in the dialog, to match ApplyRotateOptions, which
    // takes the typed angle as the new rotation. Several objects start from 0.
    const Fixed initial = selection.size() == 1 ? selection.front()->m_rotation : 0;
    CRotateOptionsDlg dialog(initial, m_editor.Document(), m_editor.Window());
    if (RunModalDialog(dialog) != QDialog::Accepted)
        return;
    LongPoint point{0, 0};
    // Stays null unless the user picks a point; the other choices are told apart by the code
    // passed to ApplyRotateOptions. The point is declared outside the block because the pointer is
    // used after it.
    const LongPoint* pivot = nullptr;
    if (dialog.m_nRotateAbout == CRotateOptionsDlg::kAboutPoint) {
        // The pivot is picked from where the pointer is now.
        POINT start;
        m_editor.Viewport().Mapper().LPtoDPPoint(start, m_editor.CursorPoint());
        CRefPointSketcher pick;
        const RECT clip = m_editor.Services().GetDrawingAreaRect();
        if (!pick.Track(&m_editor.Services(), &start, &clip, 0))
            return;
        point = pick.m_point;
        pivot = &point;
    }
    ApplyRotateOptions(dialog.m_angle, dialog.m_bClockwise != 0, dialog.m_nRotateAbout, pivot);
}

// Alt edits only whether mirroring copies or moves the objects, and needs no selection. Otherwise
// something movable must be selected before the Mirror mode starts.
void CTransformCommands::OnMirror()
{
    m_editor.EndModeTool();
    if (Held(VK_MENU)) {
        CMirrorSetupDlg dialog(m_editor.Window());
        dialog.SetValue(m_editor.GetMirrorCopySetting() ? CMirrorSetupDlg::kMirrorCopies : CMirrorSetupDlg::kMirrorObjects);
        if (RunModalDialog(dialog) == QDialog::Accepted) {
            // The view may have no settings object, in which case the choice is not kept.
            if (IViewSettings* settings = m_editor.Settings())
                settings->SetMirrorCopy(dialog.m_nMirror);
        }
        return;
    }
    if (!m_editor.Selecting().HasMovableSelection()) {
        AfxMessageBox(kMsgSelectionIncompatible, MB_OK);
        return;
    }
    // Mirror keeps the snapping now in force, unlike Extend, Fillet and Chamfer, which turn it off
    // for their mode.
    m_editor.BeginModeTool(kModeToolMirror, 0, m_editor.Services().GetPointSnapMode());
}
