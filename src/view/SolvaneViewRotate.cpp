// The rotate tool's target, and the clicks of the Mirror and Distribute On
// Line modes: the selection reflected about a line or spread along one.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/TransformCommands.h"
#include "view/ViewSettings.h"

#include "dims/VQAssocDim.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "model/TrackContext.h"
#include "model/VQArea.h"
#include "model/VQShape.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialog.h"
#include "render/Mapper.h"
#include "tools/DistributeSketcher.h"
#include "tools/MirrorSetupDlg.h"
#include "tools/RefLineSketcher.h"
#include "tools/RefPointSketcher.h"
#include "tools/RotateOptionsDlg.h"
#include "tools/RotateSketcher.h"
#include "undo/PendingUndoScope.h"

#include <memory>
#include <vector>

namespace {

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

// What the rotate tool asks of the view.
class ViewRotateServices : public IRotateSelectionServices {
public:
    explicit ViewRotateServices(CSolvaneView& view) : m_view(view) {}
    void DrawSelectionTrack(CDC* dc, const TrackRotation* transform) override
    {
        m_view.Selecting().DrawSelectionTrack(dc, transform);
    }
    void BeginPendingUndo() override { m_view.UndoHistory().BeginPendingUndo(); }
    void CommitPendingUndo(int actionStringId) override { m_view.UndoHistory().CommitPendingUndo(actionStringId); }
    void DiscardPendingUndo(bool restore) override { m_view.UndoHistory().DiscardPendingUndo(restore); }
    bool RotateSelection(Fixed angle, int pivotCode, const LongPoint* pivot) override
    {
        return m_view.Selecting().RotateSelection(angle, pivotCode, pivot);
    }
    void ClearResizeShape() override { m_view.ClearResizeShape(); }

private:
    // Held by reference, so the view must outlive this object. PickRotateTarget creates it, and
    // the Impl keeps it in m_pRotateServices.
    CSolvaneView& m_view;
};

// The area label a copy brought along; a dimension's text travels with its
// dimension by itself.
CVQShape* AreaLabelOf(const CVQShape* shape)
{
    // The kind is tested on the attached label, not on the shape that carries it. Null means that
    // nothing is attached or that the label is of another kind.
    CVQShape* label = shape->GetAttachedLabel();
    return label && IsShapeKind<CVQArea>(*label) ? label : nullptr;
}

}  // namespace

// ---- the rotate tool ------------------------------------------------------------------------

void CSolvaneView::Impl::PickRotateTarget(RotateTarget& out)
{
    // With nothing movable, out is left untouched, so the caller sees whatever it put there
    // beforehand.
    if (!m_view.Selecting().HasMovableSelection())
        return;
    const std::vector<CVQShape*> selection = m_view.m_selection.Items();
    // A single shape starts from its own rotation. Several shapes have no common angle, so they
    // start from 0.
    const Fixed initial = selection.size() == 1 ? selection.front()->m_rotation : 0;
    // A dimension that no link ties to an object turns with the others about
    // the middle of them all, so that it keeps its place among them.
    bool freeDimension = false;
    LongRect box = kEmptyStartLongRect;
    for (CVQShape* shape : selection) {
        box.UnionRect(shape->m_extents);
        CVQShape* partner = nullptr;
        // Once one free dimension is found the link search is skipped for the rest, but the loop
        // runs on because the box needs the extents of every shape.
        if (!freeDimension && ShapeAs<CVQAssocDim>(shape) && !FindActiveLayerLink(shape, -1, partner))
            freeDimension = true;
    }
    // The width is taken in 64 bits because it may not fit in 32. From -2000000000 to 2000000000
    // it is 4000000000; half of that added to the left edge gives 0.
    const LongPoint centre{Fixed(box.left + ((std::int64_t(box.right) - box.left) >> 1)),
                           Fixed(box.top + ((std::int64_t(box.bottom) - box.top) >> 1))};
    // Created on first use and kept for later picks. The target gets a plain pointer, which the
    // Impl goes on owning.
    if (!m_pRotateServices)
        m_pRotateServices = std::make_unique<ViewRotateServices>(m_view);
    out.selection = m_pRotateServices.get();
    out.initialAngle = initial;
    out.pivotBehind = !Held(VK_MENU);
    out.aboutCentre = freeDimension;
    out.centre = centre;
}

// ---- Mirror ---------------------------------------------------------------------------------

bool CSolvaneView::Impl::GetMirrorCopySetting() const
{
    // Without settings the answer is false, so the selection itself is mirrored and no copies are
    // made.
    return m_view.m_pSettings && m_view.m_pSettings->MirrorCopy() != 0;
}

// Track follows the mouse from the press and reports whether a line was drawn. The mode ends
// either way, so a cancelled line also leaves the Mirror mode.
void CSolvaneView::CSelectionOperations::OnMirrorModePress(POINT page)
{
    CRefLineSketcher axis;
    const RECT clip = m_view.GetDrawingAreaRect();
    const bool drawn = axis.Track(&m_view, &page, &clip, 0);
    if (drawn)
        m_view.m_impl->MirrorSelectionAbout(axis.m_start, axis.m_end, m_view.m_impl->GetMirrorCopySetting());
    m_view.EndModeTool();
}

// Reflects each selected shape, or a new copy of it, about the line through a and b. It returns
// false when the two points coincide, since they give no direction, and when a tied object is
// locked.
bool CSolvaneView::Impl::MirrorSelectionAbout(const LongPoint& a, const LongPoint& b, bool copies)
{
    if (a == b)
        return false;
    // Kept pending, like the other operations that move tied objects: when
    // one of them is locked the drawing goes back as it was.
    CPendingUndoScope pending(m_view.UndoHistory());
    m_view.Selecting().PruneSelection(1);
    const CMapper& mapper = m_view.m_viewport.Mapper();
    // Taken after pruning, and as a separate list, so that a change to the selection during the
    // loop cannot upset the iteration.
    const std::vector<CVQShape*> selection = m_view.m_selection.Items();
    for (CVQShape* shape : selection) {
        CVQShape* mirrored = shape;
        if (copies) {
            std::unique_ptr<CVQShape> copy = shape->CreateCopy();
            // A shape that yields no copy is passed over, and the others are still mirrored.
            if (!copy)
                continue;
            // The label must be looked up before DetachLabel takes it off the copy. It stays null
            // when the original shows no area label, and then the carried label gets no reflection
            // of its own below.
            CVQShape* label = shape->GetShownAreaLabel() ? AreaLabelOf(copy.get()) : nullptr;
            CVQDimStr* carried = copy->DetachLabel();
            // From here the unique_ptr no longer deletes the copy; the plain pointer is handed to
            // the document.
            mirrored = copy.release();
            // The copy of a locked shape starts unlocked, and so does its label below.
            mirrored->m_locked = 0;
            m_view.m_pDocument->AddShape(mirrored);
            if (carried) {
                carried->m_locked = 0;
                m_view.m_pDocument->AddShape(carried);
                // The label goes into the document as a shape of its own and is then tied to the
                // copy again.
                mirrored->SetAttachedLabel(carried);
                if (label)
                    label->MirrorAboutLine(a, b);
            }
        } else {
            // Repaints the old place, so this has to come before the reflection. The call after
            // the reflection covers the new place.
            m_view.InvalidateShape(shape, true);
        }
        mirrored->MirrorAboutLine(a, b);
        // Format and measure text are refreshed after the reflection, so that they work from the
        // new geometry.
        mirrored->ApplyDimFormat(mapper);
        mirrored->UpdateMeasureText(m_view);
        m_view.InvalidateShape(mirrored, true);
        // One failure ends the whole operation. Shapes mirrored in earlier passes are given up
        // too, because they share the same pending undo.
        if (!m_view.Selecting().PropagateShapeLinks(mirrored)) {
            pending.Discard(true);
            AfxMessageBox(kMsgTiedToLocked, MB_OK);
            return false;
        }
    }
    pending.Commit(kUndoMirror);
    m_view.m_pDocument->SetModifiedFlag();
    m_view.m_pResizeShape = nullptr;
    return true;
}

// ---- Distribute On Line ---------------------------------------------------------------------

void CSolvaneView::CSelectionOperations::OnDistributeModePress(POINT page)
{
    // Opened before the tool runs, so that what Track does to the shapes falls within the pending
    // undo.
    CPendingUndoScope pending(m_view.UndoHistory());
    PruneSelection(1);
    m_view.m_pointSnapMode = PointSnapMode::ObjectsOrGrid;
    // The tool walks a list of its own: nothing it does may disturb it.
    const std::vector<CVQShape*> shapes = m_view.m_selection.Items();
    // The Alt key is read once, at the press; the tool is given its state as a fixed choice.
    CDistributeSketcher tool(shapes, Held(VK_MENU));
    const RECT clip = m_view.GetDrawingAreaRect();
    if (!tool.Track(&m_view, &page, &clip, 0)) {
        // The tool ended without a result, so the pending undo is dropped without a restore,
        // unlike the failed links below, which do ask for one.
        pending.Discard(false);
        m_view.EndModeTool();
        return;
    }
    m_view.m_pDocument->SetModifiedFlag();
    if (PropagateSelectionLinks(false)) {
        pending.Commit(kUndoDistribute);
        m_view.m_pResizeShape = nullptr;
    } else {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
    }
    m_view.EndModeTool();
}
