// The presses of the drawing view that act at once instead of drawing: the
// temporary mode tools (the second step of two-step commands and the picks),
// and the tools whose press does its work itself: the marker, the hand, the
// attribute applicator, the zoom tool, the centre mark and the handle tool.
// Also the rulers' origin drag and the zoom-in box of Zoom In 4X and 2X.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/ToolCommands.h"
#include "view/commands/EditCommands.h"

#include "view/ShapeSelectedNotify.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/CursorIds.h"
#include "ids/StringIds.h"
#include "kernel/Paint.h"
#include "model/AttributeSet.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQCircle.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "platform/KeyState.h"
#include "platform/MessageBox.h"
#include "platform/TrackSource.h"
#include "render/Mapper.h"
#include "tools/FigureToolDlgs.h"
#include "tools/ParallelLineDlg.h"
#include "tools/Sketcher.h"
#include "tools/ViewingSketchers.h"
#include "view/MultiUnlinkDlg.h"
#include "view/ViewSettings.h"

#include <QTimer>

#include <algorithm>
#include <vector>

namespace {

// The marker gives this code to its circle, its two lines and the group that holds them.
constexpr std::int16_t kDefaultDatum = -3;
// Side of the square at the top-left corner where TrackOriginTool takes a release as a return to
// the origin 0, 0.
constexpr int kRulerBox = 16;

bool Held(UINT vk)
{
    return KeyState().IsDown(vk);
}

}  // namespace

// ---- mode tools ------------------------------------------------------------------------------

void CSolvaneView::Impl::OnModeToolPress(UINT flags, POINT page)
{
    const CMapper& mapper = m_view.m_viewport.Mapper();
    // Cases that hand the press to another method leave the end of the mode to it.
    // OnFilletModePress ends the mode on both its paths, while OnChamferModePress keeps it on
    // after the first line so that a second can be clicked.
    switch (m_view.m_modeTool) {
    case kModeToolLink:
    case kModeToolUnlink:
        // Linking keeps no undo step of its own, but what could be redone
        // no longer follows from the drawing.
        m_view.m_pDocument->BeforeUnrecordedChange();
        m_view.PushUndo(0);
        // The current mode decides between linking and unlinking, so it is read here, ahead of
        // EndModeTool.
        m_view.LinkVerticesAt(page, m_view.m_modeTool == kModeToolLink, true);
        m_view.EndModeTool();
        return;
    case kModeToolLayerPick: {
        CSolvaneDoc& doc = *m_view.m_pDocument;
        // The loop does not stop at the first hit, so the layer with the highest index wins: with
        // hits on layers 1 and 3, layer 1 is made active and then layer 3, which stays. With no
        // hit the active layer is unchanged, and the mode ends all the same.
        for (int i = 0; i < doc.GetLayerCount(); ++i) {
            CLayer* layer = doc.GetLayer(i);
            if (!layer || layer->m_hidden)
                continue;
            if (layer->FindShapeAt(page, mapper, doc.HideText() != 0, false, nullptr)) {
                doc.SetActiveLayer(i);
                doc.OnLayersChanged();
            }
        }
        m_view.EndModeTool();
        return;
    }
    case kModeToolVertexPick:
        PickResizePoint(page);
        m_view.SelectArrowTool();
        return;
    case kModeToolAlignObject:
    case kModeToolAlignPoint:
        m_view.Selecting().OnAlignModePress(page, m_view.m_modeTool == kModeToolAlignObject);
        return;
    case kModeToolMirror:
        m_view.Selecting().OnMirrorModePress(page);
        return;
    case kModeToolDistribute:
        m_view.Selecting().OnDistributeModePress(page);
        return;
    case kModeToolExtend:
        m_view.Selecting().OnExtendModePress(page);
        return;
    case kModeToolFillet:
        OnFilletModePress(flags, page);
        return;
    case kModeToolChamfer:
        OnChamferModePress(flags, page);
        return;
    case kModeToolDimensionChain:
        ContinueDimensionChain(page);
        return;
    case kModeToolObjectPick: {
        CLayer* layer = GetActiveLayer();
        CVQShape* shape =
            layer ? layer->FindShapeAt(page, mapper, m_view.m_pDocument->HideText() != 0, false, nullptr) : nullptr;
        // A click on empty paper keeps the mode on, so the user can try again.
        if (!shape)
            return;
        // The receiver is read before the mode ends and told after it. OnShapeSelected may then
        // start another pick through BeginPickShape without EndModeTool here cutting that new pick
        // short.
        IShapeSelectedNotify* notify = m_pPickNotify;
        // An unguarded pick has a null window from the start, so a null window alone does not show
        // that the receiver is gone. The flag tells it from a guarded pick whose window pointer
        // has become null since.
        const bool receiverGone = m_bPickGuarded && !m_pickReceiverWindow;
        m_view.EndModeTool();
        if (notify && !receiverGone)
            notify->OnShapeSelected(shape);
        return;
    }
    default:
        m_view.EndModeTool();
        return;
    }
}

// Starts a pick that is answered later, by the object pick case of OnModeToolPress. The receiver
// is held by a bare pointer until then, so it must outlive the pick, or receiverWindow must be
// passed so that the call is dropped once that window is gone. A mode still running is ended
// before the new receiver is stored, which keeps its clean-up away from the new fields.
void CSolvaneView::BeginPickShape(IShapeSelectedNotify* notify, QObject* receiverWindow)
{
    if (m_modeTool != 0)
        EndModeTool();
    m_impl->m_pPickNotify = notify;
    m_impl->m_pickReceiverWindow = receiverWindow;
    m_impl->m_bPickGuarded = receiverWindow != nullptr;
    BeginModeTool(kModeToolObjectPick, 0, PointSnapMode::Off);
}

// Links (or, link false, unlinks) the handles of the active layer's
// objects under the page point; fewer than two beep when beep is set.
void CSolvaneView::LinkVerticesAt(POINT page, bool link, bool beep)
{
    CLayer* layer = m_impl->GetActiveLayer();
    if (!layer)
        return;
    const CMapper& mapper = m_viewport.Mapper();
    // The two lists run in parallel: handles[k] is the handle number on shapes[k]. One object can
    // appear several times, once for each of its handles under the point.
    std::vector<UINT> handles;
    std::vector<CVQShape*> shapes;
    for (int i = layer->m_shapes.GetSize() - 1; i >= 0; --i) {
        CVQShape* shape = layer->m_shapes[i];
        if (!shape || IsShapeKind<CVQAngularDim>(*shape))
            continue;
        // Marks where this object's hits begin, so that the loop below handles the new entries and
        // not those of objects visited earlier.
        const size_t before = handles.size();
        shape->CollectHandleHit(handles, shapes, page, mapper);
        // Old ties are removed when linking as well as when unlinking, so a handle joins the new
        // tie without keeping its former one. This happens before the hits are counted, so a
        // single handle under the point is released too.
        for (size_t k = before; k < handles.size() && k < shapes.size(); ++k)
            layer->m_links.RemoveVertexLinks(shapes[k], int(handles[k]), false);
    }
    const size_t pairs = std::min(handles.size(), shapes.size());
    if (pairs < 2) {
        if (beep)
            MessageBeep(MB_ICONERROR);
        return;
    }
    // Unlinking is complete at this point. When linking, a counter at INT32_MAX has no further key
    // to give, and raising it would overflow, so no tie is made.
    if (!link || layer->m_lastLinkKey == INT32_MAX)
        return;
    // One key shared by the handles is what ties them together. With the last key at 7 and three
    // handles under the point, three entries are added, all under key 8.
    const std::int32_t key = ++layer->m_lastLinkKey;
    // The test reads k before lowering it, so the unsigned index runs from pairs - 1 down to 0
    // without wrapping round.
    for (size_t k = pairs; k-- > 0;) {
        layer->m_links.AddTail(new CLinkVertex(key, shapes[k], std::int32_t(handles[k])));
    }
}

// ---- the marker --------------------------------------------------------------------------------

void CSolvaneView::Impl::OnMarkerPress()
{
    const LongPoint p = m_view.m_cursorPoint;
    PenModel pen;
    pen.m_kind = kPaintColor;
    pen.m_value = 1;
    FillModel none;
    none.m_kind = kPaintNone;
    // The pen is captured by reference and its width is set anew for each part: 2 for the circle,
    // 1 for the lines. The extents are updated after the pen is set.
    auto finish = [&](CVQShape* shape, BYTE width) {
        pen.m_widthCode = width;
        shape->SetPenModel(pen);
        shape->SetFillModel(none);
        shape->UpdateExtents();
        shape->SetDatumCode(kDefaultDatum);
        return shape;
    };
    auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
    // Point 0 is the centre and point 1 lies 9 units to its right, which makes the radius 9. The
    // arms below reach 18 units each way, so the cross stands out 9 units beyond the circle on
    // every side.
    circle->SetShapePoint(0, p);
    circle->SetShapePoint(1, LongPoint{p.x + IntToFixed(9), p.y});
    const Fixed arm = IntToFixed(18);
    std::vector<CVQShape*> members = {
        finish(circle, 2),
        finish(new CVQLineShape(LongPoint{p.x - arm, p.y}, LongPoint{p.x + arm, p.y}, 0), 1),
        finish(new CVQLineShape(LongPoint{p.x, p.y - arm}, LongPoint{p.x, p.y + arm}, 0), 1),
    };
    // The undo step is opened before the group enters the drawing; building the parts above has
    // not touched the document.
    m_view.PushUndo(kUndoCreation);
    auto* group = new CVQGroupShape(members);
    group->UpdateExtents();
    group->SetDatumCode(kDefaultDatum);
    m_view.m_pDocument->AddShape(group);
    m_view.SelectShape(group, false, false);
}

// ---- the hand ----------------------------------------------------------------------------------

void CSolvaneView::Impl::TrackHandTool(POINT client)
{
    // The capture belongs to this pointer, so it is given up on both ways out of the loop: capture
    // lost, or the left button released.
    std::unique_ptr<TrackSource> source = m_view.CaptureMouse();
    POINT previous = client;
    for (;;) {
        const TrackEvent event = source->Next();
        if (event.type == TrackEventType::CaptureLost)
            return;
        if (event.type == TrackEventType::MouseUp && event.button == MK_LBUTTON)
            return;
        if (event.type != TrackEventType::MouseMove)
            continue;
        // The difference is taken as old minus new, so the paper follows the hand: a move from x
        // 100 to x 110 gives -10, a scroll to the left.
        const SIZE delta{previous.x - event.point.x, previous.y - event.point.y};
        previous = event.point;
        // A move event without a change of position is skipped before the guides are switched off
        // and on for nothing.
        if (delta.cx == 0 && delta.cy == 0)
            continue;
        m_view.ShowCursorGuides(false, true);
        m_view.OnScrollBy(delta, true);
        m_view.ShowCursorGuides(true, true);
    }
}

// ---- the attribute applicator ------------------------------------------------------------------

void CSolvaneView::Impl::OnApplyAttributesPress(POINT page)
{
    CLayer* layer = GetActiveLayer();
    CVQShape* shape = layer ? layer->FindShapeAt(page, m_view.m_viewport.Mapper(), m_view.m_pDocument->HideText() != 0, true, nullptr)
                            : nullptr;
    // Alt turns the press round and picks attributes up instead of applying them. It is tested
    // before the lock, since copying from a locked object does not change it. Alt on empty paper
    // goes back to the arrow tool.
    if (Held(VK_MENU)) {
        if (!shape)
            m_view.SelectArrowTool();
        else if (m_view.m_pSettings)
            m_view.m_pSettings->CopiedAttributes().CopyFromShape(*shape);
        return;
    }
    if (!shape) {
        ShowCursorBriefly(kCursorApplyNothing);
        return;
    }
    if (shape->m_locked) {
        m_view.SetTrackingCursor(kCursorApplyLocked);
        return;
    }
    // This is a copy, so what the user chooses below affects this press and leaves the stored
    // attributes as they were. Without settings a default set is used.
    AttributeSet set = m_view.m_pSettings ? m_view.m_pSettings->CopiedAttributes() : AttributeSet();
    // With Shift the parts to apply are chosen first, on a copy of the set;
    // Cancel ends the press.
    if (Held(VK_SHIFT) && !ChooseAttributeParts(set, true))
        return;
    // Pushed after the chance to cancel, so a cancelled choice leaves no undo step.
    m_view.PushUndo(kUndoEyeDropper);
    ApplyAttributeSet(shape, set);
}

// Applies those parts of the set whose flags are on and leaves the object's other attributes
// alone. It neither pushes an undo step nor tests the lock; OnApplyAttributesPress does both
// before calling it.
void CSolvaneView::Impl::ApplyAttributeSet(CVQShape* shape, const AttributeSet& set)
{
    if (!shape)
        return;
    if (set.m_applyFill > 0)
        shape->SetFillModel(set.m_fill);
    if (set.m_applyPen > 0) {
        // The area under the old pen is marked for redraw first. A thinner new pen could leave its
        // edges outside the area marked at the end.
        m_view.InvalidateShape(shape, true);
        shape->SetPenModel(set.m_pen);
    }
    if (set.m_applyInfo)
        shape->SetInfoArray(set.m_info);
    if (set.m_applyParallelFill > 0 && shape->IsParallel()) {
        // The whole attribute is read, its fill replaced and the result written back, so the other
        // parallel settings survive.
        ParallelAttr attr = shape->GetParallelAttr();
        attr.m_fill = set.m_parallelFill;
        shape->SetParallelAttr(attr);
    }
    m_view.InvalidateShape(shape, true);
    m_view.m_pDocument->SetModifiedFlag();
}

// Shows the cursor for 300 ms. The view is the timer's context object, so the callback is dropped
// if the view is destroyed first. The reset does not ask which cursor is showing: a second call
// 200 ms after the first is cut short by the first call's timer.
void CSolvaneView::Impl::ShowCursorBriefly(UINT cursorId)
{
    m_view.SetTrackingCursor(cursorId);
    QTimer::singleShot(300, &m_view, [this] { m_view.SetTrackingCursor(0); });
}

// ---- the zoom tool -----------------------------------------------------------------------------

// Scrolls so that the drawing point shows at the client point, neither
// scroll coordinate below 0.
static void ScrollPointToClient(CSolvaneView& view, const LongPoint& point, POINT client)
{
    POINT z;
    // The mapper is asked for the point's position at the current scale, so callers that zoom must
    // do so first. With the point at x 500 and client x 400 the view scrolls to 100; with the
    // point at 300 the result would be -100, and 0 is used.
    view.Services().GetMapper().LPtoDPPoint(z, point);
    view.ScrollTo(std::max(0, z.x - client.x), std::max(0, z.y - client.y));
}

// The target is half the viewport size past the ruler offset, so the rulers do not shift the
// centre.
void CSolvaneView::Impl::CentrePointInViewport(const LongPoint& point)
{
    const POINT r = m_view.GetRulerOffset();
    const POINT view = m_view.GetViewportSize();
    ScrollPointToClient(m_view, point, POINT{r.x + view.x / 2, r.y + view.y / 2});
}

void CSolvaneView::Impl::OnZoomToolPress(POINT page)
{
    CSolvaneDoc& doc = *m_view.m_pDocument;
    const CMapper& mapper = m_view.m_viewport.Mapper();
    if (Held(VK_MENU)) {
        // At the smallest zoom the press beeps and ends before tracking starts, so no undo step is
        // pushed.
        if (doc.ZoomLevel() <= CSolvaneDoc::kMinZoomLevel) {
            MessageBeep(0);
            return;
        }
        CSketcher click;
        if (!click.Track(&m_view, &page, nullptr, 0))
            return;
        m_view.PushUndo(0);
        LongPoint p;
        // The page point is turned into a drawing point while the old scale still holds. After
        // ZoomBy the same page position would mean another place in the drawing. The two zoom-in
        // paths below keep the same order.
        mapper.DPtoLPPoint(p, page);
        const POINT O = m_view.GetScrollOrigin(true);
        // One zoom step is a factor of two: 0.5 goes with -1 here, and 2.0 with 1 for a plain
        // click at the end.
        doc.ZoomBy(0.5, -1, O.x, O.y);
        CentrePointInViewport(p);
        return;
    }
    if (doc.ZoomLevel() >= doc.MaxZoomLevel()) {
        MessageBeep(0);
        return;
    }
    CZoomSketcher zoom;
    const RECT clip = m_view.GetDrawingAreaRect();
    if (!zoom.Track(&m_view, &page, &clip, TrackFlags::NoAutoScroll | TrackFlags::NoSnap))
        return;
    m_view.PushUndo(0);
    const POINT O = m_view.GetScrollOrigin(true);
    // A dragged rectangle brings its own factor and step count; a plain click falls through to the
    // doubling below.
    if (zoom.m_hasRect) {
        // The part the zoom shows starts at the viewport's top-left.
        LongPoint p;
        mapper.DPtoLPPoint(p, POINT{zoom.m_result.left, zoom.m_result.top});
        doc.ZoomBy(zoom.m_factor, zoom.m_extraSteps, O.x, O.y);
        ScrollPointToClient(m_view, p, m_view.GetRulerOffset());
        return;
    }
    LongPoint p;
    mapper.DPtoLPPoint(p, page);
    doc.ZoomBy(2.0, 1, O.x, O.y);
    CentrePointInViewport(p);
}

// Lets the user place a box and zooms in on it by the given number of steps. It returns false,
// with the zoom unchanged, when there is no document, when the steps would pass the maximum or
// when tracking is cancelled. With a maximum of 6, for instance, level 5 refuses 2 steps but takes
// 1.
bool CSolvaneView::TrackZoomInBox(POINT client, int steps)
{
    if (!m_pDocument || m_pDocument->ZoomLevel() + steps > m_pDocument->MaxZoomLevel())
        return false;
    CSolvaneDoc& doc = *m_pDocument;
    const POINT O = GetScrollOrigin(true);
    // The sketcher starts from a page point, which is the client point plus the scroll origin.
    const POINT start{client.x + O.x, client.y + O.y};
    CZoomInSketcher box(steps);
    const RECT clip = GetDrawingAreaRect();
    if (!box.Track(this, &start, &clip, TrackFlags::NoAutoScroll | TrackFlags::NoSnap))
        return false;
    // The box's corner becomes the viewport's top-left.
    LongPoint d;
    m_viewport.Mapper().DPtoLPPoint(d, POINT{box.m_box.left, box.m_box.top});
    const POINT now = GetScrollOrigin(true);
    // Each step doubles the scale, so 1 step gives a factor of 2 and 2 steps give 4.
    doc.ZoomBy(double(1 << steps), steps, now.x, now.y);
    ScrollPointToClient(*this, d, GetRulerOffset());
    return true;
}

// ---- the centre mark ---------------------------------------------------------------------------

void CSolvaneView::Impl::OnCentreMarkPress(POINT page)
{
    CLayer* layer = GetActiveLayer();
    CVQShape* shape = layer ? layer->FindShapeAt(page, m_view.m_viewport.Mapper(), m_view.m_pDocument->HideText() != 0, true, nullptr)
                            : nullptr;
    // A miss and an object that is not radial both count as a mistake, and this returns before the
    // undo step is pushed. A successful press resets the count.
    if (!shape || !shape->IsRadial()) {
        m_view.m_mistakes.CountMistake(kMsgClickCircleOrArc);
        return;
    }
    m_view.PushUndo(kUndoCreation);
    m_view.m_mistakes.Reset();
    const LongPoint radii = shape->GetRadii();
    const LongPoint centre = shape->GetRadialCenter();
    CSolvaneDoc& doc = *m_view.m_pDocument;
    auto* mark = new CVQCenterDim(doc.DefaultDimStandard(), doc.DefaultDimFormats()[DimFormat::kLinear], centre, radii.x, radii.y);
    // A rotation shows only when the two radii differ; for a circle the mark keeps its own.
    if (radii.x != radii.y)
        mark->m_rotation = shape->m_rotation;
    mark->ApplyDimFormat(m_view.m_viewport.Mapper());
    mark->UpdateExtents();
    doc.AddShape(mark);
    m_view.SelectShape(mark, false, false);
    // Without settings the mark is linked to its object, as if linked dimensions were switched on.
    if (!m_view.m_pSettings || m_view.m_pSettings->LinkedDimensions())
        m_view.LinkDimensionToShape(shape, mark);
}

// ---- the handle tool ---------------------------------------------------------------------------

void CSolvaneView::Impl::OnEditHandlesPress(POINT page)
{
    // The press first selects what lies under it, then works on the head of the selection. A
    // locked object stays selected but is not edited.
    if (!m_view.Selecting().SelectAt(page.x, page.y, false, nullptr) || m_view.m_selection.Empty())
        return;
    CVQShape* shape = m_view.m_selection.Front();
    if (!shape || shape->m_locked)
        return;
    CLayer* layer = GetActiveLayer();
    if (!layer)
        return;
    const CMapper& mapper = m_view.m_viewport.Mapper();
    // The replacement takes the object's place in the layer, its links and
    // the head of the selection.
    auto replace = [&](CVQShape* replacement) {
        // Links, layer and selection must all change over together, or one of them would still
        // point at the object that was replaced. Callers finish their work on the old object
        // before this call; past the layer's swap its pointer is merely compared.
        layer->m_links.ReplaceShape(shape, replacement);
        layer->ReplaceShape(shape, replacement);
        // The selection is rebuilt with the replacement in front and the others in their old
        // order: A, B, C becomes R, B, C.
        std::vector<CVQShape*> items{replacement};
        for (CVQShape* s : m_view.m_selection.Items())
            if (s != shape)
                items.push_back(s);
        m_view.m_selection.Assign(std::move(items));
        if (m_view.m_pResizeShape == shape)
            m_view.m_pResizeShape = replacement;
    };
    if (Held(VK_MENU)) {
        // Both refusals, here and for a press that hits no handle, come before the undo step is
        // pushed.
        if (!shape->CanDeleteVertex())
            return;
        const int handle = shape->FindHandleAt(page, mapper);
        if (handle < 0)
            return;
        m_view.PushUndo(kUndoSubtractHandle);
        m_view.InvalidateShape(shape, true);
        CVQShape* replacement = nullptr;
        // A replacement left null means the object was changed in place; otherwise another object
        // has to take over from it.
        shape->DeleteVertex(handle, replacement);
        // The links still name the old object here, so their vertex numbers are corrected before
        // replace hands them to the new one.
        layer->m_links.OnVerticesDeleted(shape, handle, 1);
        if (replacement) {
            // The area label moves to the replacement if that still has an area; otherwise it is
            // switched off. This is settled before replace, while the old object is still in the
            // layer.
            if (shape->HasAreaLabel()) {
                if (replacement->HasArea())
                    replacement->SetAttachedLabel(shape->DetachLabel());
                else
                    shape->ShowAreaLabel(false, m_view);
            }
            replace(replacement);
            replacement->UpdateMeasureText(m_view);
            m_view.InvalidateShape(replacement, true);
        } else {
            shape->UpdateMeasureText(m_view);
            m_view.InvalidateShape(shape, true);
        }
        m_view.m_pDocument->SetModifiedFlag();
        return;
    }
    CVQShape* replacement = nullptr;
    if (!shape->PrepareVertexEdit(replacement))
        return;
    m_view.PushUndo(kUndoAddHandle);
    CVQShape* edited = replacement ? replacement : shape;
    const int index = edited->FindVertexInsertion(page, mapper);
    if (index < 0) {
        // The replacement has not entered the layer yet, so nothing else holds it and it is
        // deleted here. Deleting null does nothing when there was none.
        delete replacement;
        m_view.m_pDocument->SetModifiedFlag();
        m_view.m_pResizeShape = nullptr;
        return;
    }
    // Links refer to vertices by number, so an added vertex moves the later ones up: with index 2,
    // the former vertex 3 becomes 4. The call names the old object, so it has to come before
    // replace passes the links on.
    layer->m_links.ShiftVertexIndices(shape, index, 1);
    if (replacement)
        replace(replacement);
    m_view.m_pDocument->SetModifiedFlag();
    // Without Shift the same press goes on as a drag of the new handle; with Shift the handle
    // stays where it was added.
    if (!Held(VK_SHIFT)) {
        const RECT area = m_view.GetDrawingAreaRect();
        edited->TrackHandleDrag(index, page, m_view, &area);
    }
    m_view.InvalidateShape(edited, true);
}

// ---- the rulers' origin ------------------------------------------------------------------------

bool CSolvaneView::Impl::TrackOriginTool(POINT client, LongPoint& placed)
{
    const POINT O = m_view.GetScrollOrigin(true);
    const POINT start{client.x + O.x, client.y + O.y};
    COriginSketcher origin;
    if (!origin.Track(&m_view, &start, nullptr, 0))
        return false;
    const RECT corner{0, 0, kRulerBox, kRulerBox};
    // PtInRect leaves out the right and bottom edges, so a release at 15, 15 resets the origin and
    // one at 16, 16 places it at the tracked point. If tracking was cancelled, placed keeps the
    // caller's value.
    placed = PtInRect(corner, origin.m_releasedAt) ? LongPoint{0, 0} : origin.m_point;
    return true;
}
