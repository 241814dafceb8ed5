// The Arrange commands of the drawing view: stacking order within the active
// layer, grouping, locking, rotating, flipping, aligning and distributing the
// selected objects. Locked objects are never changed: the commands take them
// out of the selection first. Every command costs what is selected, or one
// walk of the active layer where the stacking order changes.

#include "view/commands/ArrangeCommands.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "kernel/LongRect.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/ShapeKinds.h"
#include "model/ShapeSlotMap.h"
#include "model/VQArea.h"
#include "model/VQDimStr.h"
#include "model/VQGroupShape.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/Resources.h"
#include "tools/ToolViewServices.h"
#include "undo/PendingUndoScope.h"
#include "undo/UndoHistory.h"
#include "view/AttributeOperations.h"
#include "view/SelectionOperations.h"
#include "view/ViewControls.h"
#include "view/ViewSelection.h"
#include "view/Viewport.h"
#include "view/commands/ViewEditor.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <unordered_map>

namespace {

// Carries out the Arrange commands on the editor's selection and the active layer's object list,
// in which index 0 is the front. Stacking, grouping and locking push their undo step before they
// change anything. Turning to zero, flipping, aligning and distributing work inside a pending undo
// scope instead: they move the objects, let the links carry the movement on, and commit only when
// that succeeds. Restacking goes through SetStackingOrder, which takes a complete new order. The
// command map at the end ties the command numbers to these handlers and to the checks that enable
// them.
bool IsAreaLabelShape(const CVQShape* shape)
{
    return IsShapeKind<CVQArea>(*shape);
}

bool IsGroup(const CVQShape* shape)
{
    return IsShapeKind<CVQGroupShape>(*shape);
}

// The layer's objects in a new order (the same objects): one pass, and the
// spatial index is made again when next asked.
void SetStackingOrder(CLayer& layer, const std::vector<CVQShape*>& order)
{
    // The order must be a list of its own and not the layer's, which is emptied here before the
    // objects are added back. It must also name each object of the layer once, since one left out
    // would drop off the layer.
    layer.m_shapes.RemoveAll();
    for (CVQShape* shape : order)
        layer.m_shapes.Add(shape);
}

// The objects of the active layer that have a link there, for membership
// questions asked of many objects at once.
ShapeSlotMap LinkedShapes(const CLinkVertexList* links)
{
    // Without a link list the set is empty, so no object counts as linked. Links that have no
    // object are passed over.
    ShapeSlotMap linked;
    if (!links)
        return linked;
    for (const CLinkVertex* link : *links)
        if (CVQShape* shape = link->Shape())
            linked.InsertNew(shape);
    return linked;
}

// The selected objects with the members of selected groups, at any depth.
ShapeSlotMap SelectedDeep(const std::vector<CVQShape*>& selection)
{
    ShapeSlotMap set;
    std::vector<CVQShape*> members;
    for (CVQShape* shape : selection) {
        set.InsertNew(shape);
        if (IsGroup(shape)) {
            // The buffer serves one group after another and must hold only the members of the
            // present one.
            members.clear();
            shape->CollectShapes(members);
            for (CVQShape* member : members)
                set.InsertNew(member);
        }
    }
    return set;
}

// For every object of a link group, whether another object of the same
// group lies in the set: one pass over the links.
ShapeSlotMap ShapesTiedInto(const CLinkVertexList* links, const ShapeSlotMap& set)
{
    ShapeSlotMap tied;
    if (!links)
        return tied;
    // The links are gathered by key first, so that each object is compared only with those of its
    // own link group.
    std::unordered_map<std::int32_t, std::vector<CVQShape*>> groups;
    for (const CLinkVertex* link : *links)
        if (CVQShape* shape = link->Shape())
            groups[link->m_key].push_back(shape);
    for (const auto& [key, shapes] : groups) {
        // Two different objects of the group in the set, or one in it and
        // the asking object another: count the distinct members in the set.
        for (CVQShape* shape : shapes) {
            for (CVQShape* other : shapes) {
                // An object does not tie itself, even when it has two links in the group. For a
                // group of A, B and C with only A in the set, B and C are tied and A is not; with
                // A and B in the set, all three are.
                if (other != shape && set.Contains(other)) {
                    tied.InsertNew(shape);
                    break;
                }
            }
        }
    }
    return tied;
}

// Each selected object passes the nearest unselected object in front of it;
// a run of selected objects moves as a block. The walk goes from the front
// (index 0) of the order given: the unselected object last met is held back
// until the next unselected one, and selected objects met meanwhile go
// before it.
std::vector<CVQShape*> MoveSelectedForwardOne(const std::vector<CVQShape*>& order,
                                              const std::function<bool(const CVQShape*)>& selected)
{
    // With S and T selected, the order A, B, S, T, C becomes A, S, T, B, C: B is held while S and
    // T go out, and follows when C is met. A selected object already at the front finds nothing
    // held and stays there.
    std::vector<CVQShape*> out;
    out.reserve(order.size());
    CVQShape* held = nullptr;
    for (CVQShape* shape : order) {
        if (selected(shape)) {
            out.push_back(shape);
            continue;
        }
        if (held)
            out.push_back(held);
        held = shape;
    }
    // The last unselected object is still held when the walk ends; without this it would be
    // missing from the new order.
    if (held)
        out.push_back(held);
    return out;
}

Fixed AxisShift(Fixed target, Fixed source)
{
    // An unset coordinate on either side means that the axis takes no part, so the object keeps
    // its place along it.
    if (target == ViewControls::kUnsetAxis || source == ViewControls::kUnsetAxis)
        return 0;
    return WrapSub(target, source);
}

// Whether the object takes part in a distribution: unlocked, not a
// dimension text, not a dimension tied by a link of the active layer.
bool Distributable(const CVQShape* shape, const CLinkVertexList* links, std::optional<ShapeSlotMap>& linked)
{
    if (shape->m_locked || IsShapeKind<CVQDimStr>(*shape))
        return false;
    if (!ShapeAs<CVQAssocDim>(shape))
        return true;
    // The set of linked objects is built only when the first associative dimension turns up. The
    // caller keeps it between calls, so a selection without such dimensions costs no walk of the
    // links and one with many costs a single walk.
    if (!linked)
        linked = LinkedShapes(links);
    return !linked->Contains(shape);
}

}  // namespace

void CArrangeCommands::OnArrangeBringToFront()
{
    // The undo step comes before the pruning and the restacking, so that it is taken while both
    // the selection and the order are still untouched.
    m_editor.PushUndo(kUndoBringToFront);
    m_editor.Selecting().PruneSelection(1);
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer || m_editor.Selection().Empty())
        return;
    // The selected objects in front of every other, each group in its order.
    std::vector<CVQShape*> selected;
    std::vector<CVQShape*> others;
    for (CVQShape* shape : layer->m_shapes)
        (m_editor.Selecting().IsShapeSelected(shape) ? selected : others).push_back(shape);
    // With S and T selected, the order A, S, B, T becomes S, T, A, B. Both lists were filled in
    // walking order, so neither part is shuffled.
    selected.insert(selected.end(), others.begin(), others.end());
    // When the selected objects are already in front, the layer is left as it is and the document
    // is not marked as modified.
    if (selected == layer->m_shapes.Objects())
        return;
    SetStackingOrder(*layer, selected);
    m_editor.Selecting().InvalidateSelection();
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::OnArrangeSendToBack()
{
    m_editor.PushUndo(kUndoSendToBack);
    m_editor.Selecting().PruneSelection(1);
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer || m_editor.Selection().Empty())
        return;
    std::vector<CVQShape*> selected;
    std::vector<CVQShape*> others;
    for (CVQShape* shape : layer->m_shapes)
        (m_editor.Selecting().IsShapeSelected(shape) ? selected : others).push_back(shape);
    // The mirror of bringing to the front: A, S, B, T becomes A, B, S, T, with the selected
    // objects last and so furthest back.
    others.insert(others.end(), selected.begin(), selected.end());
    if (others == layer->m_shapes.Objects())
        return;
    SetStackingOrder(*layer, others);
    m_editor.Selecting().InvalidateSelection();
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::OnArrangeMoveForward()
{
    m_editor.PushUndo(kUndoMoveForward);
    m_editor.Selecting().PruneSelection(1);
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer || m_editor.Selection().Empty())
        return;
    // The result is a separate list, which can be compared with the layer's and then handed to
    // SetStackingOrder. It equals the old order when the selected objects have no unselected one
    // in front of them.
    const std::vector<CVQShape*> order = MoveSelectedForwardOne(
        layer->m_shapes.Objects(), [this](const CVQShape* shape) { return m_editor.Selecting().IsShapeSelected(shape); });
    if (order == layer->m_shapes.Objects())
        return;
    SetStackingOrder(*layer, order);
    m_editor.Selecting().InvalidateSelection();
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::OnArrangeMoveBack()
{
    m_editor.PushUndo(kUndoMoveBack);
    m_editor.Selecting().PruneSelection(1);
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer || m_editor.Selection().Empty())
        return;
    // Moving back one is moving forward one in the order seen from the back.
    std::vector<CVQShape*> reversed(layer->m_shapes.Objects().rbegin(), layer->m_shapes.Objects().rend());
    // For the order A, S, B with S selected, the reversed list B, S, A becomes S, B, A, which
    // turned round again is A, B, S: the object has gone one place back.
    std::vector<CVQShape*> order =
        MoveSelectedForwardOne(reversed, [this](const CVQShape* shape) { return m_editor.Selecting().IsShapeSelected(shape); });
    // The layer keeps its objects front first, so the list must be turned round before it is
    // compared or stored.
    std::reverse(order.begin(), order.end());
    if (order == layer->m_shapes.Objects())
        return;
    SetStackingOrder(*layer, order);
    m_editor.Selecting().InvalidateSelection();
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::OnArrangeGroup()
{
    // No group deeper than the readers take: the drawing could be neither
    // saved nor stored for undo.
    int deepest = 0;
    // The new group adds a level above the deepest selected group, so a selection already at the
    // limit is refused. The check comes before the undo step, and a refusal therefore changes
    // nothing and records nothing.
    for (const CVQShape* shape : m_editor.Selection())
        if (IsGroup(shape))
            deepest = std::max(deepest, GroupNesting(*shape));
    if (deepest >= kMaxGroupNesting) {
        AfxMessageBox(LoadQString(kMsgGroupsNestTooDeep).arg(kMaxGroupNesting), MB_OK);
        return;
    }
    m_editor.PushUndo(kUndoGroup);
    // An area label grouped with its own object is only attached to it again.
    if (m_editor.Selection().Size() == 2) {
        CVQShape* a = m_editor.Selection()[0];
        CVQShape* b = m_editor.Selection()[1];
        // Either of the two may have been selected first, so both pairings are tried. The casts
        // rely on an area label being a kind of CVQDimStr.
        for (auto [label, owner] : {std::pair{a, b}, std::pair{b, a}}) {
            if (IsAreaLabelShape(label) && static_cast<CVQDimStr*>(label)->m_pOwner == owner) {
                static_cast<CVQDimStr*>(label)->m_attached = 1;
                m_editor.Services().InvalidateShape(label, true);
                m_editor.Document()->SetModifiedFlag();
                // Leaving here keeps the label and its object as two separate selected objects; no
                // group is made.
                return;
            }
        }
    }
    m_editor.Selecting().PruneSelection(1);
    CLayer* layer = m_editor.ActiveLayer();
    if (!layer || m_editor.Selection().Empty())
        return;
    // One walk from the front: the selected objects of the layer leave the
    // selection in walking order; the group takes the frontmost one's place.
    std::vector<CVQShape*> members;
    int first = -1;
    const std::vector<CVQShape*>& objects = layer->m_shapes.Objects();
    // Remove both asks whether the object is selected and takes it out. The walk ends as soon as
    // the selection is empty; objects that are not on this layer are not met and stay selected.
    for (size_t i = 0; i < objects.size() && !m_editor.Selection().Empty(); ++i) {
        CVQShape* shape = objects[i];
        if (!m_editor.Selection().Remove(shape))
            continue;
        m_editor.Services().InvalidateShape(shape, true);
        // Only the first hit sets the index, which makes it the place of the frontmost member.
        if (first < 0)
            first = int(i);
        members.push_back(shape);
    }
    // This happens when nothing in the selection lies on the active layer. The code below needs at
    // least one member for front() and a valid index.
    if (members.empty())
        return;
    ShapeSlotMap taken;
    taken.Reserve(members.size());
    for (CVQShape* shape : members)
        taken.InsertNew(shape);
    CVQShape* frontmost = members.front();
    // The frontmost member stays for now as a placeholder. The others lie behind it, so removing
    // them does not move it and the index stays right: with S and T grouped, A, S, B, T has the
    // index 1, shrinks to A, S, B and ends as A, group, B.
    layer->m_shapes.RemoveIf(
        [&taken, frontmost](const CVQShape* shape) { return shape != frontmost && taken.Contains(shape); });
    // The group takes the members in walking order, front first. Its extents are worked out before
    // it enters the layer and the views are told of it.
    auto* group = new CVQGroupShape(members);
    group->UpdateExtents();
    group->SetDatumCode(CVQShape::kDatumDefault);
    layer->m_shapes.SetAt(first, group);
    m_editor.Document()->UpdateAllViews(nullptr, kHintShape, group);
    m_editor.Document()->SetModifiedFlag();
    // The members left the selection during the walk, so the group is now selected in their stead.
    m_editor.Services().SelectShape(group, true, false);
}

void CArrangeCommands::OnUpdateArrangeGroup(CCmdUI* ui)
{
    // A single group has nothing to be grouped with. The size is tested first because Front needs
    // a selection that is not empty.
    const bool oneGroup = m_editor.Selection().Size() == 1 && IsGroup(m_editor.Selection().Front());
    ui->Enable(!m_editor.Selection().Empty() && !oneGroup && m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() == 0
               && m_editor.Selecting().HasMovableSelection());
}

void CArrangeCommands::OnArrangeUngroup()
{
    m_editor.PushUndo(kUndoUngroup);
    m_editor.Selecting().PruneSelection(1);
    CLayer* layer = m_editor.ActiveLayer();
    // The selection is emptied before any group is deleted, so that it keeps no pointer to one.
    // The work goes on with the list taken out of it.
    const std::vector<CVQShape*> selection = m_editor.Selection().TakeAll();
    // The groups of the active layer give their members in their place, in
    // one walk of the layer.
    std::unordered_map<const CVQShape*, std::vector<CVQShape*>> released;
    // Groups give up their members into the map here, before the layer is walked. An object that
    // is no group but shows an area label has the label detached, which undoes what grouping the
    // two does.
    for (CVQShape* shape : selection) {
        m_editor.Services().InvalidateShape(shape, true);
        if (IsGroup(shape)) {
            std::vector<CVQShape*> members;
            static_cast<CVQGroupShape*>(shape)->ReleaseMembers(members);
            released.emplace(shape, std::move(members));
        } else if (!IsAreaLabelShape(shape)) {
            if (CVQShape* label = shape->GetShownAreaLabel()) {
                static_cast<CVQDimStr*>(label)->m_attached = 0;
                m_editor.Services().InvalidateShape(label, true);
            }
        }
    }
    if (layer && !released.empty()) {
        std::vector<CVQShape*> order;
        order.reserve(layer->m_shapes.Objects().size());
        std::vector<CVQShape*> gone;
        for (CVQShape* shape : layer->m_shapes) {
            auto it = released.find(shape);
            if (it == released.end()) {
                order.push_back(shape);
                continue;
            }
            // The members take the group's place in their own order: A, group of M and N, B
            // becomes A, M, N, B.
            for (CVQShape* member : it->second) {
                order.push_back(member);
                m_editor.Services().InvalidateShape(member, true);
            }
            // The group is only noted here, because the layer still lists it until the new order
            // is set.
            gone.push_back(shape);
        }
        // This must come before the deletions below, or the layer would hold pointers to deleted
        // groups.
        SetStackingOrder(*layer, order);
        for (CVQShape* group : gone) {
            // Links naming the group itself would outlive it.
            group->RemoveLinks(layer->m_links);
            // Taking the group out of the map leaves there only the groups that the walk did not
            // meet, which the last loop fills again.
            released.erase(group);
            delete group;
        }
    }
    // A group that was not on the active layer keeps its members.
    for (auto& [group, members] : released) {
        // The map's keys are const pointers, but the objects came from the selection as changeable
        // ones, so the cast is sound.
        auto* owner = const_cast<CVQGroupShape*>(static_cast<const CVQGroupShape*>(group));
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            owner->AddMember(*it);
        // The extents are made again from the members now that they are back.
        owner->UpdateExtents();
    }
    m_editor.Document()->SetModifiedFlag();
    m_editor.ResetDuplicateOffset();
}

void CArrangeCommands::OnUpdateArrangeUngroup(CCmdUI* ui)
{
    // The test names the two cases the command acts on: an unlocked group, or an unlocked object
    // with a shown area label that can be detached. The plus sign turns the lambda into a plain
    // function pointer.
    const bool any = m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() == 0 &&
                     m_editor.Selecting().AnySelected(+[](const CVQShape* shape) {
                         return !shape->m_locked &&
                                (IsGroup(shape) || (!IsAreaLabelShape(shape) && shape->GetShownAreaLabel()));
                     });
    ui->Enable(any);
}

void CArrangeCommands::OnArrangeLock()
{
    m_editor.PushUndo(kUndoLock);
    m_editor.EndTextEdit();
    for (CVQShape* shape : m_editor.Selection()) {
        // Objects that are locked already need neither the change nor a repaint.
        if (!shape->m_locked) {
            shape->m_locked = 1;
            m_editor.Services().InvalidateShape(shape, true);
        }
    }
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::OnArrangeUnlock()
{
    // The selection is not pruned here, unlike in most commands of this class: pruning takes out
    // the locked objects, the very ones to be unlocked.
    m_editor.PushUndo(kUndoUnlock);
    for (CVQShape* shape : m_editor.Selection()) {
        if (shape->m_locked) {
            shape->m_locked = 0;
            m_editor.Services().InvalidateShape(shape, true);
        }
    }
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::OnUpdateArrangeLock(CCmdUI* ui)
{
    // Locking is offered when at least one selected object is unlocked, and unlocking when at
    // least one is locked, so a mixed selection offers both.
    const bool ready = m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() == 0;
    ui->Enable(ready && m_editor.Selecting().AnySelected(+[](const CVQShape* shape) { return !shape->m_locked; }));
}

void CArrangeCommands::OnUpdateArrangeUnlock(CCmdUI* ui)
{
    const bool ready = m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() == 0;
    ui->Enable(ready &&
               m_editor.Selecting().AnySelected(+[](const CVQShape* shape) { return shape->m_locked != 0; }));
}

void CArrangeCommands::OnArrangeRotate()
{
    ChooseRotateTool();
}

void CArrangeCommands::OnArrangeRotateToZero()
{
    CPendingUndoScope pending(m_editor.UndoHistory());
    m_editor.Selecting().PruneSelection(1);
    const std::vector<CVQShape*> selection = m_editor.Selection().Items();
    // An object tied to another selected object cannot turn back alone.
    const ShapeSlotMap tied = ShapesTiedInto(m_editor.Services().GetActiveLinkList(), SelectedDeep(selection));
    // The whole selection is checked before the first object turns, so a refusal leaves no object
    // half way.
    for (CVQShape* shape : selection) {
        if (tied.Contains(shape)) {
            pending.Discard(true);
            MessageBeep(MB_ICONERROR);
            return;
        }
    }
    for (CVQShape* shape : selection) {
        // The object is invalidated before and after the turn, so that both the place it leaves
        // and the place it takes are painted again.
        m_editor.Services().InvalidateShape(shape, true);
        // The negation is done in 64 bits, because the lowest 32-bit value has no positive
        // counterpart of the same width.
        shape->Rotate(Fixed(-std::int64_t(shape->m_rotation)), 0, LongPoint{0, 0});
        // The turn may change what a dimension measures and how it reads, so format and text are
        // renewed before the second repaint request.
        shape->ApplyDimFormat(m_editor.Viewport().Mapper());
        shape->UpdateMeasureText(m_editor.Services());
        m_editor.Services().InvalidateShape(shape, true);
    }
    // Objects linked to the selection must follow the turn. When that fails, the pending step is
    // discarded, the user is told, and the document is not marked as modified.
    if (!m_editor.Selecting().PropagateSelectionLinks(true)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    pending.Commit(kUndoRotateToZero);
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::FlipSelection(bool vertical)
{
    // A mode tool still waiting for a click is ended before the undo scope opens, so that it does
    // not act on objects that have been flipped meanwhile.
    m_editor.EndModeTool();
    CPendingUndoScope pending(m_editor.UndoHistory());
    m_editor.Selecting().PruneSelection(1);
    for (CVQShape* shape : m_editor.Selection()) {
        m_editor.Services().InvalidateShape(shape, true);
        shape->Flip(vertical, nullptr);
        shape->ApplyDimFormat(m_editor.Viewport().Mapper());
        shape->UpdateMeasureText(m_editor.Services());
        m_editor.Services().InvalidateShape(shape, true);
    }
    // The links are followed once, after the whole selection has been flipped, and the step is
    // committed only if they could be. Until then no flip has been recorded for undo.
    if (!m_editor.Selecting().PropagateSelectionLinks(true)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    pending.Commit(kUndoFlip);
    m_editor.Document()->SetModifiedFlag();
}

void CArrangeCommands::OnArrangeFlipHorizontal()
{
    FlipSelection(false);
}

void CArrangeCommands::OnArrangeFlipVertical()
{
    FlipSelection(true);
}

// Picks the point of an object that an alignment uses. The bit 1 takes the datum and overrides the
// rest; 4 and 16 are the left and right edges, 2 and 8 the top and bottom. Both edges of an axis
// give its middle, and neither leaves the axis unset, so that AxisShift does not move the object
// along it.
LongPoint CArrangeCommands::FlaggedPoint(const CVQShape& shape, int flags)
{
    if (flags & 1)
        return shape.GetDatum();
    const LongRect e = shape.GetExtents();
    LongPoint p{ViewControls::kUnsetAxis, ViewControls::kUnsetAxis};
    // The width is taken in 64 bits, since the distance between two far edges may not fit a Fixed.
    // Edges at 10 and 31 give 10 + 21 / 2 = 20.
    if ((flags & 4) && (flags & 16))
        p.x = Fixed(e.left + (std::int64_t(e.right) - e.left) / 2);
    else if (flags & 4)
        p.x = e.left;
    else if (flags & 16)
        p.x = e.right;
    if ((flags & 2) && (flags & 8))
        p.y = Fixed(e.top + (std::int64_t(e.bottom) - e.top) / 2);
    else if (flags & 2)
        p.y = e.top;
    else if (flags & 8)
        p.y = e.bottom;
    return p;
}

void CArrangeCommands::AlignSelectionTo(const LongPoint* target)
{
    // With a target, the chosen point of each selected object goes to that one place. Without one,
    // each object goes to the grid on its own, so the objects may end at different places.
    CSelectionOperations::AlignmentSettings& settings = CSelectionOperations::Alignment();
    {
        CPendingUndoScope pending(m_editor.UndoHistory());
        m_editor.Selecting().PruneSelection(1);
        for (CVQShape* shape : m_editor.Selection()) {
            const LongPoint S = FlaggedPoint(*shape, settings.selectedFlags);
            LongPoint T;
            if (target) {
                T = *target;
            } else {
                T = S;
                // The unset mark is a number too and must not reach the grid as a coordinate. Zero
                // stands in for it during the snap, and the mark is put back afterwards.
                LongPoint snapped{S.x == ViewControls::kUnsetAxis ? 0 : S.x, S.y == ViewControls::kUnsetAxis ? 0 : S.y};
                m_editor.SnapToGrid(snapped);
                T = LongPoint{S.x == ViewControls::kUnsetAxis ? ViewControls::kUnsetAxis : snapped.x, S.y == ViewControls::kUnsetAxis ? ViewControls::kUnsetAxis : snapped.y};
            }
            // Aligning left edges with a target x of 12 moves an object whose left edge is at 30
            // by -18. Its y is unset, so the shift there is 0.
            const LongPoint shift{AxisShift(T.x, S.x), AxisShift(T.y, S.y)};
            m_editor.Services().InvalidateShape(shape, true);
            shape->MoveBy(shift);
            m_editor.Services().InvalidateShape(shape, true);
            m_editor.Document()->SetModifiedFlag();
        }
        // The objects have moved by now, so a link that cannot follow means the pending step is
        // discarded instead of committed.
        if (!m_editor.Selecting().PropagateSelectionLinks(true)) {
            pending.Discard(true);
            AfxMessageBox(kMsgTiedToLocked, MB_OK);
        } else {
            pending.Commit(kUndoAlign);
        }
    }
    // This runs whether the alignment succeeded or not, and after the undo scope has closed, so
    // that the choices set for a single command do not outlast it.
    settings.RestoreSaved();
}

void CArrangeCommands::OnArrangeAlignAgain()
{
    // Modes 1 and 2 only start a tool that asks for the reference object or point. Mode 3 needs no
    // reference and aligns to the grid at once, and mode 0 means that no alignment has been chosen
    // yet.
    switch (CSelectionOperations::Alignment().mode) {
    case 1:
        m_editor.BeginModeTool(kModeToolAlignObject, kHintClickReferenceObject, PointSnapMode::Off);
        break;
    case 2:
        m_editor.BeginModeTool(kModeToolAlignPoint, kHintClickReferencePoint, PointSnapMode::ObjectsOrGrid);
        break;
    case 3:
        AlignSelectionTo(nullptr);
        break;
    default:
        break;
    }
}

void CArrangeCommands::OnUpdateArrangeAlignAgain(CCmdUI* ui)
{
    ui->Enable(CSelectionOperations::Alignment().mode != 0 && m_editor.Selecting().HasMovableSelection());
}

void CArrangeCommands::OnAlignDistribute(UINT id)
{
    // One handler serves the whole range, so the numbering matters: the distribute commands must
    // come after the align commands.
    if (id >= kCmdDistributeHorizontally) {
        const bool byDatum = id == kCmdDistributeDatumsHorizontally || id == kCmdDistributeDatumsVertically;
        const bool vertical = id == kCmdDistributeVertically || id == kCmdDistributeDatumsVertically;
        DistributeSelection(byDatum, vertical);
        return;
    }
    // The entries stand in the order of the command numbers from kCmdAlignLeft on, so the two must
    // be changed together. The fifth, 2 | 8, joins top and bottom and so aligns the vertical
    // middles; the sixth does the same with left and right.
    static constexpr int kFlags[] = {4, 16, 2, 8, 2 | 8, 4 | 16};
    CSelectionOperations::AlignmentSettings& settings = CSelectionOperations::Alignment();
    // The user's own choices wait in the saved copy until the mode ends.
    if (!settings.saved) {
        settings.savedMode = settings.mode;
        settings.savedSelectedFlags = settings.selectedFlags;
        settings.savedReferenceFlags = settings.referenceFlags;
        settings.saved = true;
    }
    settings.mode = 1;
    // The same flags serve the selected objects and the reference, so left edges go to a left edge
    // and middles to a middle.
    settings.selectedFlags = settings.referenceFlags = kFlags[id - kCmdAlignLeft];
    OnArrangeAlignAgain();
}

bool CArrangeCommands::HasDistributableSelection()
{
    const CLinkVertexList* links = m_editor.Services().GetActiveLinkList();
    std::optional<ShapeSlotMap> linked;
    int count = 0;
    for (CVQShape* shape : m_editor.Selection()) {
        // The count rises only for objects that qualify, and the walk stops at the second, since
        // two are enough to distribute.
        if (Distributable(shape, links, linked) && ++count > 1)
            return true;
    }
    return false;
}

void CArrangeCommands::OnUpdateDistributableSelection(CCmdUI* ui)
{
    ui->Enable(m_editor.CurrentTool() != kToolDatumEdit && m_editor.ModeTool() == 0 && HasDistributableSelection());
}

void CArrangeCommands::DistributeSelection(bool byDatum, bool vertical)
{
    // The hint is hidden while objects move, and each way out of this method must show it again.
    m_editor.Services().ShowCursorHint(false);
    CPendingUndoScope pending(m_editor.UndoHistory());
    const CLinkVertexList* links = m_editor.Services().GetActiveLinkList();
    std::optional<ShapeSlotMap> linked;
    std::vector<CVQShape*> shapes;
    std::vector<LongPoint> points;
    // The box starts inside out, with left and top at the highest value and right and bottom near
    // the lowest, so that the first point sets all four sides.
    LongRect box{0x7FFFFFFF, 0x7FFFFFFF, Fixed(0x80000001u), Fixed(0x80000001u)};
    for (CVQShape* shape : m_editor.Selection()) {
        // The selection is not pruned here; locked objects, dimension texts and linked dimensions
        // are passed over and stay selected where they are.
        if (!Distributable(shape, links, linked))
            continue;
        const LongPoint p = byDatum ? shape->GetDatum() : shape->GetExtentsCenter();
        shapes.push_back(shape);
        points.push_back(p);
        box.left = std::min(box.left, p.x);
        box.top = std::min(box.top, p.y);
        box.right = std::max(box.right, p.x);
        box.bottom = std::max(box.bottom, p.y);
    }
    // Fewer than two objects leave nothing to space out, and k below would be zero, with a
    // division by it. No object has moved yet at this point.
    if (shapes.size() < 2) {
        pending.Discard(false);
        m_editor.Services().ShowCursorHint(true);
        return;
    }
    const double k = double(shapes.size() - 1);
    // The sum of two coordinates may exceed a Fixed, so it is made in 64 bits before it is halved.
    const Fixed middleX = Fixed((std::int64_t(box.left) + box.right) >> 1);
    const Fixed middleY = Fixed((std::int64_t(box.top) + box.bottom) >> 1);
    // The objects are set on a line through the middle of the box, so they also move across the
    // chosen direction until they lie on it.
    const LongPoint start = vertical ? LongPoint{middleX, box.top} : LongPoint{box.left, middleY};
    const LongPoint end = vertical ? LongPoint{middleX, box.bottom} : LongPoint{box.right, middleY};
    const double stepX = (double(end.x) - double(start.x)) * (1.0 / k);
    const double stepY = (double(end.y) - double(start.y)) * (1.0 / k);
    // Places are given out in selection order, not by position. Points at x 10, 90 and 30,
    // selected in that order, give a step of 40 and the targets 10, 50 and 90, so the second moves
    // by -40 and the third by 60.
    for (size_t i = 0; i < shapes.size(); ++i) {
        // Each target is worked out from the start instead of from the one before, so the
        // fractions cut off do not add up: a step of 33.5 gives 33, 67 and 100.
        const LongPoint target{Fixed(std::int64_t(std::trunc(double(i) * stepX)) + start.x),
                               Fixed(std::int64_t(std::trunc(double(i) * stepY)) + start.y)};
        const LongPoint shift{Fixed(std::int64_t(target.x) - points[i].x), Fixed(std::int64_t(target.y) - points[i].y)};
        m_editor.Services().InvalidateShape(shapes[i], true);
        shapes[i]->MoveBy(shift);
        m_editor.Services().InvalidateShape(shapes[i], true);
    }
    m_editor.Document()->SetModifiedFlag();
    if (!m_editor.Selecting().PropagateSelectionLinks(false)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
    } else {
        pending.Commit(kUndoDistribute);
    }
    // The areas invalidated above are painted now, before the hint comes back.
    m_editor.UpdateWindow();
    m_editor.Services().ShowCursorHint(true);
}

void CArrangeCommands::OnArrangeDistributeOnLine()
{
    m_editor.BeginModeTool(kModeToolDistribute, 0, PointSnapMode::Off);
}

const CCommandMap& CArrangeCommands::CommandMap()
{
    using C = CArrangeCommands;
    // The map is built at the first call and shared from then on. The align and distribute
    // commands share one handler over a single range, but their checks are split: aligning needs
    // an editable selection, distributing at least two objects that qualify.
    static const CCommandMap map = CCommandMap()
        .Command(kCmdBringToFront, &C::OnArrangeBringToFront)
        .Update(kCmdBringToFront, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdSendToBack, &C::OnArrangeSendToBack)
        .Update(kCmdSendToBack, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdMoveForward, &C::OnArrangeMoveForward)
        .Update(kCmdMoveForward, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdMoveBack, &C::OnArrangeMoveBack)
        .Update(kCmdMoveBack, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdGroup, &C::OnArrangeGroup)
        .Update(kCmdGroup, &C::OnUpdateArrangeGroup)
        .Command(kCmdUngroup, &C::OnArrangeUngroup)
        .Update(kCmdUngroup, &C::OnUpdateArrangeUngroup)
        .Command(kCmdRotate, &C::OnArrangeRotate)
        .Update(kCmdRotate, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdRotateToZero, &C::OnArrangeRotateToZero)
        .Update(kCmdRotateToZero, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdFlipHorizontal, &C::OnArrangeFlipHorizontal)
        .Update(kCmdFlipHorizontal, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdFlipVertical, &C::OnArrangeFlipVertical)
        .Update(kCmdFlipVertical, &CViewCommands::OnUpdateEditableSelection)
        .Command(kCmdAlignAgain, &C::OnArrangeAlignAgain)
        .Update(kCmdAlignAgain, &C::OnUpdateArrangeAlignAgain)
        .Command(kCmdLock, &C::OnArrangeLock)
        .Update(kCmdLock, &C::OnUpdateArrangeLock)
        .Command(kCmdUnlock, &C::OnArrangeUnlock)
        .Update(kCmdUnlock, &C::OnUpdateArrangeUnlock)
        .CommandRange(kCmdAlignLeft, kCmdDistributeDatumsVertically, &C::OnAlignDistribute)
        .UpdateRange(kCmdDistributeHorizontally, kCmdDistributeDatumsVertically, &C::OnUpdateDistributableSelection)
        .Command(kCmdDistributeOnLine, &C::OnArrangeDistributeOnLine)
        .Update(kCmdDistributeOnLine, &C::OnUpdateDistributableSelection)
        .UpdateRange(kCmdAlignLeft, kCmdAlignMiddleLeftRight, &CViewCommands::OnUpdateEditableSelection);
    return map;
}
