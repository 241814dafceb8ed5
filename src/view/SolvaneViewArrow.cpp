// The arrow tool: what a press does (reshape at a handle, move the
// selection, select and cycle through stacked objects, the marquee), the
// two drag loops (the translucent picture inside the view and the outline
// that may leave it), moving the selection and letting linked objects
// follow, the arrow keys, Select All and Select None, datum editing and the
// area labels.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "undo/UndoHistory.h"
#include "view/commands/EditCommands.h"
#include "view/commands/DataCommands.h"
#include "undo/MoveLevel.h"
#include "undo/PendingUndoScope.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/CursorIds.h"
#include "ids/StringIds.h"
#include "kernel/LongRect.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/PointSnap.h"
#include "model/ShapeIndex.h"
#include "model/ShapeSlotMap.h"
#include "model/VQArea.h"
#include "model/VQShape.h"
#include "platform/CmdUI.h"
#include "platform/DC.h"
#include "platform/Exceptions.h"
#include "platform/GdiPlus.h"
#include "platform/KeyState.h"
#include "platform/LargeBlock.h"
#include "platform/MessageBox.h"
#include "platform/Parallel.h"
#include "platform/Resources.h"
#include "platform/Rgn.h"
#include "platform/SpareVector.h"
#include "platform/TrackLoop.h"
#include "platform/TrackSource.h"
#include "platform/WindowOverlay.h"
#include "render/DrawContext.h"
#include "tools/ToolTable.h"
#include "view/DragPictureBands.h"

#include <QApplication>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// The selection drag's own timer keeps it scrolling while the mouse stands
// still; scrolling toward a marquee corner outside is paced by the common
// auto-scroll interval.
constexpr UINT kDragTimerInterval = 100;

bool KeyDown(UINT vk)
{
    return KeyState().IsDown(vk);
}

RECT NormalizedRect(POINT a, POINT b)
{
    return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

RECT OffsetBy(RECT r, int dx, int dy)
{
    return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// An inverted frame one pixel wide along the inside of the rectangle; each
// pixel is inverted once, so drawing it twice erases it.
void InvertFrame(CDC& dc, const RECT& r)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    dc.InvertRect(RECT{r.left, r.top, r.right, r.top + 1});
    if (r.bottom - r.top > 1)
        dc.InvertRect(RECT{r.left, r.bottom - 1, r.right, r.bottom});
    if (r.bottom - r.top > 2) {
        dc.InvertRect(RECT{r.left, r.top + 1, r.left + 1, r.bottom - 1});
        if (r.right - r.left > 1)
            dc.InvertRect(RECT{r.right - 1, r.top + 1, r.right, r.bottom - 1});
    }
}

bool IsAreaLabel(const CVQShape* shape)
{
    return IsShapeKind<CVQArea>(*shape);
}

// The union of the objects' extents.
LongRect UnionOfExtents(const std::vector<CVQShape*>& shapes, bool penGrown)
{
    LongRect all = kZeroLongRect;
    bool first = true;
    for (const CVQShape* shape : shapes) {
        LongRect e = shape->GetExtents();
        if (penGrown)
            shape->InflateForPen(e);
        if (first)
            all = e;
        else
            all.UnionRect(e);
        first = false;
    }
    return all;
}

// The objects of source (from its back when backwards) for which keep
// holds, appended to out in that order, found in parts on several threads
// that only read them; the union of their extents grown by their pens is
// taken into bounds as UnionOfExtents takes it (any: bounds holds one).
// When most of them are expected to be kept (dense), each part writes
// straight into its own stretch of out, made room for at once in large
// pages, and the stretches are closed up after: lists of their own would
// each take fresh pages, a page fault every 512 objects. Otherwise each
// part lists its own.
template <class Keep>
void GatherInParts(unsigned threads, const std::vector<CVQShape*>& source, bool backwards, Keep keep,
                   std::vector<CVQShape*>& out, LongRect& bounds, bool& any, bool dense = false)
{
    const std::size_t parts = std::size_t(threads) * 4;
    const std::size_t size = source.size();
    const std::size_t base = out.size();
    std::vector<std::vector<CVQShape*>> found(dense ? 0 : parts);
    std::vector<std::size_t> kept(parts, 0);
    std::vector<LongRect> unions(parts, kZeroLongRect);
    CVQShape** stretch = nullptr;
    if (dense) {
        out.reserve(base + size);
        AdviseLargeBlock(out.data(), out.capacity() * sizeof(CVQShape*));
        out.resize(base + size);
        stretch = out.data() + base;
    }
    RunInParts(threads, parts, [&](std::size_t part, unsigned) {
        const std::size_t low = size * part / parts, high = size * (part + 1) / parts;
        std::vector<CVQShape*>* mine = dense ? nullptr : &found[part];
        std::size_t count = 0;
        LongRect all = kZeroLongRect;
        for (std::size_t k = low; k < high; ++k) {
            CVQShape* shape = source[backwards ? size - 1 - k : k];
            if (!keep(shape))
                continue;
            LongRect e = shape->GetExtents();
            shape->InflateForPen(e);
            if (count == 0)
                all = e;
            else
                all.UnionRect(e);
            if (mine)
                mine->push_back(shape);
            else
                stretch[low + count] = shape;
            ++count;
        }
        kept[part] = count;
        unions[part] = all;
    });
    if (!dense) {
        std::size_t total = out.size();
        for (const auto& mine : found)
            total += mine.size();
        out.reserve(total);
        AdviseLargeBlock(out.data(), out.capacity() * sizeof(CVQShape*));
    }
    std::size_t end = base;
    for (std::size_t part = 0; part < parts; ++part) {
        if (kept[part] == 0)
            continue;
        if (any)
            bounds.UnionRect(unions[part]);
        else
            bounds = unions[part];
        any = true;
        if (dense) {
            const std::size_t from = base + size * part / parts;
            if (from != end)
                std::memmove(out.data() + end, out.data() + from, kept[part] * sizeof(CVQShape*));
            end += kept[part];
        } else {
            out.insert(out.end(), found[part].begin(), found[part].end());
        }
    }
    if (dense)
        out.resize(end);
}

// The selection back to front as its BackToFront gives it, and the union
// of the objects' extents grown by their pens as UnionOfExtents gives it:
// for a large selection whose objects the array holds all, once each, both
// found in one pass over parts of the array on several threads (true).
// Otherwise the selection's own walk places the objects, and the extents
// are left to the caller (false).
bool SelectedBackToFront(const CViewSelection& selection, const CVQShapeArray& stack,
                         std::vector<CVQShape*>& ordered, LongRect& bounds)
{
    const std::vector<CVQShape*>& objects = stack.Objects();
    const unsigned threads = DragPictureBands::ThreadsFor(objects.size());
    if (threads < 2) {
        ordered = selection.BackToFront(stack);
        return false;
    }
    // The selection's order settled before the threads only read it.
    const std::size_t wanted = selection.Items().size();
    std::vector<CVQShape*> found;
    LongRect all = kZeroLongRect;
    bool any = false;
    GatherInParts(threads, objects, true, [&selection](const CVQShape* shape) { return selection.Contains(shape); },
                  found, all, any, true);
    if (found.size() != wanted) {
        // Some selected objects are elsewhere (they come last, in selection
        // order), or the array holds one twice (the walk stops at its first
        // place): the selection's walk places them.
        ordered = selection.BackToFront(stack);
        return false;
    }
    ordered = std::move(found);
    bounds = any ? all : kZeroLongRect;
    return true;
}

Fixed Clamped(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

LongPoint Difference(const LongPoint& a, const LongPoint& b)
{
    return LongPoint{Clamped(std::int64_t(a.x) - b.x), Clamped(std::int64_t(a.y) - b.y)};
}

// The drawing view whose widget, or one of whose ancestors, is under the
// screen point; null over anything else.
CSolvaneView* DrawingViewAt(POINT screen)
{
    for (QWidget* w = QApplication::widgetAt(QPoint(screen.x, screen.y)); w; w = w->parentWidget()) {
        if (auto* view = dynamic_cast<CSolvaneView*>(w))
            return view;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

}  // namespace

// ---- the press --------------------------------------------------------------------------------------

bool CSolvaneView::CSelectionOperations::SelectedNear(POINT page, std::vector<CVQShape*>& out) const
{
    // A small selection is walked: the index costs more than it saves.
    constexpr std::size_t kWalked = 256;
    out.clear();
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    LongRect around;
    std::vector<CVQShape*> buffer;
    if (m_view.m_selection.Size() <= kWalked || !layer || !m_view.m_selection.KnownHeldBy(layer->m_shapes) ||
        !CLayer::HitSearchRect(page, m_view.m_viewport.Mapper(), CLayer::kHitSearchPixels, around))
        return false;
    const std::vector<CVQShape*>* near = layer->ShapesNear(around, buffer);
    if (!near)
        return false;
    out = m_view.m_selection.SelectedAmongQueried(*near, layer->m_shapes, true);
    return true;
}

void CSolvaneView::Impl::OnArrowPress(UINT flags, POINT page)
{
    CLayer* layer = GetActiveLayer();
    if (!layer)
        return;
    const bool alt = KeyDown(VK_MENU);
    const bool shift = (flags & MK_SHIFT) != 0;
    if (KeyDown(VK_CONTROL) && alt && ActivateLayerAt(page))
        return;
    layer = GetActiveLayer();

    // The selection, newest first: handles before bodies.
    CVQShape* handleOwner = nullptr;
    int handle = -1;
    CVQShape* body = nullptr;
    bool altHit = false;
    // Whether the press is settled by the object.
    const auto meets = [&](CVQShape* shape) {
        if (alt) {
            altHit = altHit || shape->HitTest(page, m_view.m_viewport.Mapper());
            return false;
        }
        const int h = shape->FindHandleAt(page, m_view.m_viewport.Mapper());
        if (h >= 0) {
            handleOwner = shape;
            handle = h;
            return true;
        }
        if (shape->HitTest(page, m_view.m_viewport.Mapper())) {
            body = shape;
            return true;
        }
        return false;
    };
    std::vector<CVQShape*> near;
    if (m_view.Selecting().SelectedNear(page, near)) {
        for (CVQShape* shape : near)
            if (meets(shape))
                break;
    } else {
        for (auto it = m_view.m_selection.rbegin(); it != m_view.m_selection.rend(); ++it)
            if (meets(*it))
                break;
    }

    auto tiedToLocked = [](CPendingUndoScope& pending) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
    };

    if (handleOwner) {
        if (handleOwner->m_locked)
            return;
        CVQShape* partner = nullptr;
        if (ShapeAs<CVQAssocDim>(handleOwner) && FindActiveLayerLink(handleOwner, handle, partner))
            return;
        CPendingUndoScope pending(m_view.UndoHistory());
        const RECT clip = m_view.GetDrawingAreaRect();
        if (!handleOwner->TrackHandleDrag(handle, page, m_view, &clip)) {
            pending.Discard(false);
            return;
        }
        if (!m_view.Selecting().PropagateShapeLinks(handleOwner)) {
            tiedToLocked(pending);
            return;
        }
        pending.Commit(kUndoResize);
        m_view.m_pResizeShape = nullptr;
        m_view.m_pDocument->SetModifiedFlag();
        return;
    }

    if (body) {
        // The snapshot waits for the drag to move something (see TrackSelectionDrag).
        CPendingUndoScope pending(m_view.UndoHistory(), true);
        if (shift && (!m_view.m_selection.Contains(body) || m_view.m_selection.Back() != body)) {
            // The selection's order is part of the snapshot.
            TakeDeferredPendingSnapshot();
            m_view.m_selection.MoveToBack(body);
        }
        if (!body->m_locked && TrackSelectionDrag(page.x, page.y, shift)) {
            if (!(shift ? m_view.Selecting().PropagateShapeLinks(body) : m_view.Selecting().PropagateSelectionLinks(true))) {
                tiedToLocked(pending);
                return;
            }
            m_view.m_pDocument->SetModifiedFlag();
            pending.Commit(kUndoMove);
            m_view.m_pResizeShape = nullptr;
            return;
        }
        pending.Discard(false);
        // A click. Alt pressed meanwhile (not held at the press) asks for
        // the object information of the selection.
        if (KeyDown(VK_MENU)) {
            if (!alt)
                m_view.m_dataCommands->OnEditObjectInfo();
            return;
        }
        const bool hideText = m_view.m_pDocument->HideText() != 0;
        CVQShape* top = layer->FindShapeAt(page, m_view.m_viewport.Mapper(), hideText, false, nullptr);
        if (top && top != body) {
            {
                const CSelectionOnlyRepaint selectionOnly(m_view);
                m_view.SelectShape(top, shift, false);
            }
            m_view.UpdateWindow();
            return;
        }
        if (shift) {
            const CSelectionOnlyRepaint selectionOnly(m_view);
            m_view.DeselectShape(body, true);
            return;
        }
        // A second click on a selected text edits it, the caret at the click.
        // The text tool becomes current for the editing that follows (so a
        // press outside the text starts or edits a text, as that tool does),
        // and the tool palette shows it.
        if (!body->m_locked && !hideText && IsShapeKind<CVQText>(*body)) {
            MakeToolCurrent(kToolText, false);
            {
                const CSelectionOnlyRepaint selectionOnly(m_view);
                m_view.SelectShape(body, false, false);
            }
            m_view.BeginTextEdit(body);
            if (m_view.m_bEditing)
                m_view.m_edit.SetCaretAt(page);
            return;
        }
        // Clicks cycle down through the objects stacked under the point.
        CVQShape* below = layer->FindShapeAt(page, m_view.m_viewport.Mapper(), hideText, false, body);
        if (below && below != body) {
            {
                const CSelectionOnlyRepaint selectionOnly(m_view);
                m_view.SelectShape(below, false, false);
            }
            m_view.UpdateWindow();
        }
        return;
    }

    if (alt && altHit) {
        // Dragging the selection to the library: the library's item.
        CreateSelectionLibraryItem(page);
        return;
    }

    if (!m_view.Selecting().SelectAt(page.x, page.y, shift, nullptr)) {
        TrackMarquee(page, alt, true);
        return;
    }
    // An object and its own area label: Shift drags the newest alone.
    bool onlyLast = false;
    if (shift && m_view.m_selection.Size() == 2) {
        CVQShape* a = m_view.m_selection[0];
        CVQShape* b = m_view.m_selection[1];
        onlyLast = (IsAreaLabel(a) && b->GetShownAreaLabel() == a) || (IsAreaLabel(b) && a->GetShownAreaLabel() == b);
    }
    CPendingUndoScope pending(m_view.UndoHistory(), true);
    if (!TrackSelectionDrag(page.x, page.y, onlyLast)) {
        pending.Discard(false);
        return;
    }
    if (!m_view.Selecting().PropagateSelectionLinks(true)) {
        tiedToLocked(pending);
        return;
    }
    m_view.m_pDocument->SetModifiedFlag();
    pending.Commit(kUndoMove);
    m_view.m_pResizeShape = nullptr;
}

bool CSolvaneView::Impl::ActivateLayerAt(POINT page)
{
    CSolvaneDoc& doc = *m_view.m_pDocument;
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        CLayer* layer = doc.GetLayer(i);
        if (!layer || layer->m_hidden)
            continue;
        if (!layer->FindShapeAt(page, m_view.m_viewport.Mapper(), doc.HideText() != 0, false, nullptr))
            continue;
        if (i == doc.ActiveLayerIndex())
            return false;
        doc.SetActiveLayer(i);
        doc.OnLayersChanged();
        return true;
    }
    return false;
}

void CSolvaneView::CSelectionOperations::PushReselectUndo()
{
    CUndoHistory& history = m_view.UndoHistory();
    std::unique_ptr<CUndoHistory::CUndoItem> level;
    if (const CSolvaneDoc* doc = m_view.GetDocument()) {
        // A selection of everything (Select All) is known as such: its
        // places are one run, with no walk of a million objects.
        const CLayer* active = doc->GetActiveLayer();
        const bool whole = active && m_view.m_selection.KnownWholeOf(active->m_shapes);
        level = history.PlanReselect(doc->ActiveLayerIndex(), m_view.GetSelection(), whole);
    }
    if (level)
        history.PushReselect(kUndoReselect, std::move(level));
    else
        m_view.PushUndo(kUndoReselect);
}

// ---- the marquee --------------------------------------------------------------------------------------

void CSolvaneView::Impl::TrackMarquee(POINT page, bool touch, bool fromArrowTool)
{
    if (!KeyDown(VK_SHIFT)) {
        if (!m_view.m_bEditing) {
            m_view.Selecting().PushReselectUndo();
            const CSelectionOnlyRepaint selectionOnly(m_view);
            m_view.Selecting().DeselectAll();
        }
    }
    LongPoint at;
    m_view.m_viewport.Mapper().DPtoLPPoint(at, page);
    m_view.Selecting().SelectShapesInRect(LongRect{at.x, at.y, at.x, at.y}, touch);
    m_view.UpdateWindow();

    // The corner stays on the drawing.
    const int r = m_view.GetRulerOffset().x;
    const int width = std::max<int>(1, m_view.m_viewport.Extent().cx);
    const int height = std::max<int>(1, m_view.m_viewport.Extent().cy);
    auto clampCorner = [&](POINT p) {
        return POINT{std::clamp(p.x, r, r + width - 1), std::clamp(p.y, r, r + height - 1)};
    };
    auto outsideViewport = [&](POINT client) {
        const POINT size = m_view.GetViewportSize();
        return client.x < r || client.y < r || client.x >= r + size.x || client.y >= r + size.y;
    };

    std::unique_ptr<TrackSource> source = m_view.CaptureMouse();
    std::unique_ptr<CDC> dc = m_view.GetFeedbackDC();
    CRgn clip;
    auto renewClip = [&] {
        clip.DeleteObject();
        clip.CreateRectRgnIndirect(m_view.GetDrawingAreaRect());
        dc->SelectClipRgn(&clip);
    };
    renewClip();

    POINT corner = page;
    bool drawn = false;
    auto toggle = [&] {
        const POINT o = m_view.GetScrollOrigin(true);
        m_view.ShowCursorHintNoLock(false);
        m_view.ShowCursorGuides(false, true);
        InvertFrame(*dc, OffsetBy(NormalizedRect(page, corner), -o.x, -o.y));
        m_view.FlushFeedback();
        m_view.ShowCursorGuides(true, true);
        m_view.ShowCursorHintNoLock(true);
    };
    auto setCursor = [&](bool alt) {
        if (fromArrowTool) {
            touch = alt;
            m_view.SetTrackingCursor(touch ? kCursorTouchMarquee : kCursorMarquee);
        }
    };
    setCursor(KeyDown(VK_MENU));

    bool scrolling = false;
    bool released = false;
    auto paceScrolling = [&](POINT client) {
        const bool outside = outsideViewport(client);
        if (outside && !scrolling)
            source->StartTimer(kAutoScrollInterval);
        else if (!outside && scrolling)
            source->StopTimer();
        scrolling = outside;
    };
    auto follow = [&](POINT client) {
        const POINT o = m_view.GetScrollOrigin(true);
        const POINT next = clampCorner(POINT{client.x + o.x, client.y + o.y});
        if (next.x == corner.x && next.y == corner.y && drawn)
            return;
        if (drawn)
            toggle();
        if (m_view.AutoScroll(client.x, client.y, true))
            renewClip();
        const POINT o2 = m_view.GetScrollOrigin(true);
        corner = clampCorner(POINT{client.x + o2.x, client.y + o2.y});
        toggle();
        drawn = true;
    };

    for (bool running = true; running;) {
        const TrackEvent e = source->Next();
        switch (ClassifyTrackEvent(e)) {
        case TrackStep::Update:
            if (e.type != TrackEventType::MouseMove)
                break;
            setCursor(e.alt);
            m_view.UpdateCursorFeedback(e.point, false);
            follow(e.point);
            paceScrolling(e.point);
            break;
        case TrackStep::Tick: {
            const POINT cursor = source->CursorPos();
            if (!outsideViewport(cursor)) {
                paceScrolling(cursor);
                break;
            }
            if (drawn)
                toggle();
            drawn = false;
            m_view.AutoScroll(cursor.x, cursor.y, true);
            renewClip();
            toggle();
            drawn = true;
            TrackEvent again = TrackEvent::Move(cursor.x, cursor.y, e.keyFlags);
            again.alt = e.alt;
            source->Post(again);
            break;
        }
        case TrackStep::Finish:
            setCursor(e.alt);
            released = true;
            running = false;
            break;
        case TrackStep::Cancel:
            running = false;
            break;
        case TrackStep::Ignore:
            break;
        }
    }
    if (scrolling)
        source->StopTimer();
    if (drawn)
        toggle();
    dc->SelectClipRgn(nullptr);
    dc.reset();
    source.reset();
    if (fromArrowTool)
        m_view.SetTrackingCursor(kCursorArrow);
    if (released && drawn) {
        LongRect rect;
        m_view.m_viewport.Mapper().DPtoLPRect(rect, NormalizedRect(page, corner));
        m_view.Selecting().SelectShapesInRect(rect, touch);
    }
}

// ---- the selection drag -------------------------------------------------------------------------------

QImage CSolvaneView::CSelectionOperations::RenderSelectionImage(RECT& rect, double opacity, int inflate, bool onlyLast, const RECT* within)
{
    // The objects to draw, back to front as the layer paints them, and the
    // union of their extents grown by their pens when already found.
    std::vector<CVQShape*> ordered;
    LongRect bounds;
    bool bounded = false;
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    bool gathered = false;
    if (within && !onlyLast && layer && m_view.m_selection.Size() > 1) {
        // A part of a large selection: the layer's index names the objects
        // that reach into it, and the rest leave no pixel there. Selected
        // objects the layer does not hold come last, in selection order.
        LongRect area;
        m_view.m_viewport.Mapper().DPtoLPRect(area, *within);
        std::vector<CVQShape*> buffer;
        if (const std::vector<CVQShape*>* near = layer->ShapesNear(area, buffer)) {
            const unsigned threads = DragPictureBands::ThreadsFor(m_view.m_selection.Size());
            if (threads > 1) {
                // The same walks in parts on several threads, which only
                // read the selection (its order settled first) and the index.
                const std::vector<CVQShape*>& items = m_view.m_selection.Items();
                bool any = false;
                // A selection known to lie in the layer and as large as it
                // is every object of the layer: none is looked up.
                const bool whole = m_view.m_selection.KnownHeldBy(layer->m_shapes) &&
                                   m_view.m_selection.Size() == std::size_t(layer->m_shapes.GetSize());
                GatherInParts(threads, *near, true,
                              [this, whole](const CVQShape* shape) { return whole || m_view.m_selection.Contains(shape); },
                              ordered, bounds, any, true);
                // The index names each object once: when it named every
                // selected object, the layer holds them all.
                const CVQShapeArray& stack = layer->m_shapes;
                if (ordered.size() != items.size() && !m_view.m_selection.KnownHeldBy(stack))
                    GatherInParts(threads, items, false,
                                  [&stack](const CVQShape* shape) { return !stack.IndexFiles(shape); }, ordered,
                                  bounds, any);
                if (!any)
                    bounds = kZeroLongRect;
                bounded = true;
            } else {
                for (auto it = near->rbegin(); it != near->rend(); ++it)
                    if (m_view.m_selection.Contains(*it))
                        ordered.push_back(*it);
                if (!m_view.m_selection.KnownHeldBy(layer->m_shapes)) {
                    for (CVQShape* shape : m_view.m_selection)
                        if (!layer->m_shapes.IndexFiles(shape))
                            ordered.push_back(shape);
                }
            }
            gathered = true;
        }
    }
    if (!gathered) {
        if (onlyLast && !m_view.m_selection.Empty())
            ordered = {m_view.m_selection.Back()};
        else if (layer && m_view.m_selection.Size() > 1)
            bounded = SelectedBackToFront(m_view.m_selection, layer->m_shapes, ordered, bounds);
        else
            ordered = m_view.m_selection.Items();
    }
    if (!bounded)
        bounds = UnionOfExtents(ordered, true);
    constexpr std::int64_t kMargin = 3 * 65536;
    bounds = LongRect{Clamped(std::int64_t(bounds.left) - kMargin), Clamped(std::int64_t(bounds.top) - kMargin),
                      Clamped(std::int64_t(bounds.right) + kMargin), Clamped(std::int64_t(bounds.bottom) + kMargin)};
    m_view.m_viewport.Mapper().LPtoDPRect(rect, bounds);
    rect.right += 1;
    rect.bottom += 1;
    if (within) {
        rect = RECT{std::max(rect.left, within->left), std::max(rect.top, within->top),
                    std::min(rect.right, within->right), std::min(rect.bottom, within->bottom)};
        if (ordered.empty() || rect.right <= rect.left || rect.bottom <= rect.top) {
            // Nothing of the selection shows there: one clear pixel.
            ordered.clear();
            rect = RECT{within->left, within->top, within->left + 1, within->top + 1};
        }
    }
    const int w = std::clamp<int>(rect.right - rect.left, 1, 8192);
    const int h = std::clamp<int>(rect.bottom - rect.top, 1, 8192);
    rect.right = rect.left + w;
    rect.bottom = rect.top + h;
    QImage image = DragPictureBands::LargePicture(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    DragPictureBands::DrawPicture(image, POINT{-rect.left + inflate / 2, -rect.top + inflate / 2},
                                  m_view.m_viewport.Mapper(), m_view.m_pDocument, ordered,
                                  std::clamp(int(opacity * 255.0), 0, 255));
    return image;
}

namespace {

LONG Shifted(LONG v, std::int64_t by)
{
    // Page pixels stay far inside LONG, so that sizes taken from them do not overflow.
    return LONG(std::clamp<std::int64_t>(std::int64_t(v) + by, INT32_MIN / 4, INT32_MAX / 4));
}

// Whether an object is an associative dimension, asked of its kind (a
// few calls, whatever the size of the selection).
class CAssocDimClasses {
public:
    bool Of(const CVQShape& shape) const { return IsShapeKind<CVQAssocDim>(shape); }
};

// Moves the objects by the offset, newest (last) first, and asks for the
// repaint of where they were and where they are: one rectangle round each
// side for a large move rather than one per object.
void MoveShapesBy(CSolvaneView::CSelectionOperations& selecting, CSolvaneDoc& doc,
                  const std::vector<CVQShape*>& moving, const LongPoint& offset)
{
    selecting.InvalidateShapes(moving, true);
    {
        CShapeMoveBatch batch(offset, moving.size());
        for (auto it = moving.rbegin(); it != moving.rend(); ++it) {
            (*it)->MoveBy(offset);
            batch.Moved(**it);
        }
    }
    selecting.InvalidateShapes(moving, true);
    doc.SetModifiedFlag();
}

// The offset cut short where it would take the selected objects (only the
// newest with onlyLast) past the pages, or further past them than they
// already reach: a move keeps the drawing inside the plane it can hold, as
// drawing and the Move dialog do, and never wraps a coordinate round.
LongPoint KeepMoveInsidePages(const CSolvaneDoc* doc, const std::vector<CVQShape*>& selection,
                              const LongPoint& offset, bool onlyLast)
{
    if (!doc || selection.empty())
        return offset;
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    const auto take = [&](const CVQShape* shape) {
        if (!shape)
            return;
        const LongRect e = shape->GetExtents();
        if (e.right < e.left || e.bottom < e.top)
            return;
        left = std::min<std::int64_t>(left, e.left);
        top = std::min<std::int64_t>(top, e.top);
        right = std::max<std::int64_t>(right, e.right);
        bottom = std::max<std::int64_t>(bottom, e.bottom);
    };
    if (onlyLast)
        take(selection.back());
    else
        for (const CVQShape* shape : selection)
            take(shape);
    if (left > right)
        return offset;
    // The pages' edges, or as far as the objects already reach past them.
    const auto limit = [](Fixed d, std::int64_t low, std::int64_t high, std::int64_t pages) {
        const std::int64_t least = std::min<std::int64_t>(0, low) - low;
        const std::int64_t most = std::max<std::int64_t>(pages, high) - high;
        return Fixed(std::clamp<std::int64_t>(d, least, most));
    };
    const std::int64_t width = std::int64_t(doc->PagesAcross()) * doc->PageWidth() * 65536;
    const std::int64_t height = std::int64_t(doc->PagesDown()) * doc->PageHeight() * 65536;
    return LongPoint{limit(offset.x, left, right, width), limit(offset.y, top, bottom, height)};
}

// What a move of the selection moves (MoveSelectionBy): all of it but the
// objects that stay, or only its last object unless that one stays.
template <class Stays>
std::vector<CVQShape*> MovedBySelectionMove(const std::vector<CVQShape*>& selection, bool onlyLast, Stays stays)
{
    std::vector<CVQShape*> moving;
    if (onlyLast) {
        if (!selection.empty() && !stays(selection.back()))
            moving.push_back(selection.back());
        return moving;
    }
    moving.reserve(selection.size());
    for (CVQShape* shape : selection)
        if (!stays(shape))
            moving.push_back(shape);
    return moving;
}

// The level recording a move of the selection as the move, or null when it
// must be recorded by the drawing's bytes.
template <class Stays>
std::unique_ptr<CUndoHistory::CUndoItem> PlanSelectionMove(CUndoHistory& history, int layer,
                                                           const CLinkVertexList* links,
                                                           const std::vector<CVQShape*>& selection, bool onlyLast,
                                                           Stays stays)
{
    // Links followed after the move would change more than the move.
    if (links && links->GetCount() != 0)
        return nullptr;
    return history.PlanMove(layer, MovedBySelectionMove(selection, onlyLast, stays), selection);
}

}  // namespace

RECT CSolvaneView::CSelectionOperations::DragShownRect(std::int64_t shiftX, std::int64_t shiftY)
{
    const RECT area = m_view.GetDrawingAreaRect();
    const POINT o = m_view.GetScrollOrigin(true);
    const std::int64_t dx = std::int64_t(o.x) - shiftX, dy = std::int64_t(o.y) - shiftY;
    return RECT{Shifted(area.left, dx), Shifted(area.top, dy), Shifted(area.right, dx), Shifted(area.bottom, dy)};
}

RECT CSolvaneView::CSelectionOperations::DragPictureRect(const RECT& shown)
{
    const std::int64_t mx = (std::int64_t(shown.right) - shown.left) / 4 + 1;
    const std::int64_t my = (std::int64_t(shown.bottom) - shown.top) / 4 + 1;
    return RECT{Shifted(shown.left, -mx), Shifted(shown.top, -my), Shifted(shown.right, mx), Shifted(shown.bottom, my)};
}

bool CSolvaneView::Impl::TrackSelectionDrag(int x, int y, bool onlyLast)
{
    if (KeyDown(VK_CONTROL))
        return TrackSelectionOutline(x, y, onlyLast);
    m_view.UpdateWindow();

    LongPoint p0;
    m_view.m_viewport.Mapper().DPtoLPPoint(p0, POINT{x, y});
    LongPoint s0 = p0;
    if (!(m_view.m_pDocument->SnapToObject() && m_view.SnapToObjectPoint(s0)) && m_view.m_pointSnapMode == PointSnapMode::ObjectsOrGrid)
        m_view.SnapToGrid(s0);
    const LongPoint snapOffset = Difference(s0, p0);

    // The picture of what the drawing area can show while the objects stay
    // within a quarter of its size of where the picture was drawn for; a
    // drag that takes them farther draws it again about the new place. Its
    // cost follows the area, not the selection.
    RECT imageRect{};
    RECT imageWithin{};   // the page pixels the picture stands for, at no movement
    QImage image;
    auto pictureFor = [&](std::int64_t shiftX, std::int64_t shiftY) {
        const RECT need = m_view.Selecting().DragShownRect(shiftX, shiftY);
        if (!image.isNull() && need.left >= imageWithin.left && need.top >= imageWithin.top &&
            need.right <= imageWithin.right && need.bottom <= imageWithin.bottom)
            return;
        imageWithin = CSelectionOperations::DragPictureRect(need);
        image = m_view.Selecting().RenderSelectionImage(imageRect, 0.5, 0, onlyLast, &imageWithin);
    };
    pictureFor(0, 0);

    std::unique_ptr<TrackSource> source = m_view.CaptureMouse();
    m_view.SetTrackingCursor(kCursorMove);
    QImage background = m_view.BackBuffer().copy();
    source->StartTimer(kDragTimerInterval);

    POINT p0Pixels;
    m_view.m_viewport.Mapper().LPtoDPPoint(p0Pixels, p0);
    LongPoint last = p0;
    LongPoint d = p0;
    bool moved = false;
    int axis = 0;   // 1 horizontal, 2 vertical while Shift locks it

    auto drawAt = [&](const LongPoint& at) {
        std::unique_ptr<CDC> dc = m_view.GetFeedbackDC();
        const RECT area = m_view.GetDrawingAreaRect();
        Gdiplus::Graphics g(dc.get());
        g.IntersectClip(area);
        g.SetCompositingMode(Gdiplus::CompositingMode::SourceCopy);
        g.DrawImage(background, area, area);
        g.SetCompositingMode(Gdiplus::CompositingMode::SourceOver);
        POINT pixels;
        m_view.m_viewport.Mapper().LPtoDPPoint(pixels, at);
        pictureFor(std::int64_t(pixels.x) - p0Pixels.x, std::int64_t(pixels.y) - p0Pixels.y);
        const POINT o = m_view.GetScrollOrigin(true);
        const RECT target = OffsetBy(imageRect, pixels.x - p0Pixels.x - o.x, pixels.y - p0Pixels.y - o.y);
        g.DrawImage(image, target, RECT{0, 0, image.width(), image.height()});
        m_view.FlushFeedback();
    };

    auto update = [&](const TrackEvent& e, POINT client) {
        m_view.UpdateCursorFeedback(client, false);
        const POINT o = m_view.GetScrollOrigin(true);
        LongPoint next;
        m_view.m_viewport.Mapper().DPtoLPPoint(next, POINT{client.x + o.x, client.y + o.y});
        if (!(e.keyFlags & MK_CONTROL)) {
            m_view.SnapPoint(next, true);
            next = Difference(next, snapOffset);
        }
        if (!m_view.IsInDrawing(next))
            return;
        if (const UINT snapCursor = HeldSnapKeyCursor()) {
            m_view.SetTrackingCursor(snapCursor);
        } else if (!(e.keyFlags & MK_SHIFT)) {
            m_view.SetTrackingCursor(kCursorMove);
            axis = 0;
        }
        if (e.keyFlags & MK_SHIFT) {
            const std::int64_t dx = std::llabs(std::int64_t(next.x) - p0.x);
            const std::int64_t dy = std::llabs(std::int64_t(next.y) - p0.y);
            if (axis == 0 && (dx != 0 || dy != 0))
                axis = dx < dy ? 2 : 1;
            if (axis == 2) {
                next.x = p0.x;
                m_view.SetTrackingCursor(kCursorVertical);
            } else if (axis == 1) {
                next.y = p0.y;
                m_view.SetTrackingCursor(kCursorHorizontal);
            }
        }
        d = next;
        if (m_view.AutoScroll(client.x, client.y, true))
            background = m_view.BackBuffer().copy();
        if (d == last)
            return;
        last = d;
        moved = true;
        drawAt(d);
        const LongPoint v = Difference(d, p0);
        const double length = std::hypot(double(v.x), double(v.y));
        m_view.SetSizeField(0, 1, Clamped(std::llround(length)));
        m_view.SetSizeField(1, -1, VectorToFixedAngle(v));
    };

    bool released = false;
    for (bool running = true; running;) {
        const TrackEvent e = source->Next();
        switch (ClassifyTrackEvent(e)) {
        case TrackStep::Update:
            update(e, e.point);
            break;
        case TrackStep::Tick:
            update(e, source->CursorPos());
            break;
        case TrackStep::Finish:
            released = true;
            running = false;
            break;
        case TrackStep::Cancel:
            running = false;
            break;
        case TrackStep::Ignore:
            break;
        }
    }
    source->StopTimer();
    if (moved) {
        std::unique_ptr<CDC> dc = m_view.GetFeedbackDC();
        const RECT area = m_view.GetDrawingAreaRect();
        Gdiplus::Graphics g(dc.get());
        g.IntersectClip(area);
        g.SetCompositingMode(Gdiplus::CompositingMode::SourceCopy);
        g.DrawImage(background, area, area);
    }
    m_view.FlushFeedback();
    const bool done = released && moved;
    if (done) {
        const LongPoint offset = Difference(d, p0);
        DropSelectionMove(offset, onlyLast);
        if (m_duplicateOffsetSet)
            m_view.m_duplicateOffset = LongPoint{Clamped(std::int64_t(m_view.m_duplicateOffset.x) + offset.x),
                                                 Clamped(std::int64_t(m_view.m_duplicateOffset.y) + offset.y)};
    }
    source.reset();
    m_view.SetTrackingCursor(kCursorArrow);
    m_view.ClearSizeFields();
    return done;
}

void CSolvaneView::Impl::DropSelectionMove(const LongPoint& requested, bool onlyLast)
{
    const LongPoint offset = KeepMoveInsidePages(m_view.m_pDocument, m_view.m_selection.Items(), requested, onlyLast);
    // Under a deferred snapshot still to be taken, the drop is held as the
    // move where it can be recorded so (the whole selection in one pass);
    // else the snapshot is taken.
    if (!onlyLast && MoveSelectionAsRecordedMove(offset, false))
        return;
    std::unique_ptr<CUndoHistory::CUndoItem> level;
    if (m_view.UndoHistory().HasPendingUndo() && !m_view.UndoHistory().HasPendingSnapshot())
        level = PlanSelectionMove(m_view.UndoHistory(), m_view.m_pDocument->ActiveLayerIndex(),
                                  m_view.GetActiveLinkList(), m_view.m_selection.Items(), onlyLast,
                                  [this, dimensions = CAssocDimClasses()](CVQShape* shape) mutable {
                                      return shape->m_locked
                                             || (dimensions.Of(*shape) && !m_view.Selecting().IsDimensionMovable(shape));
                                  });
    if (!level)
        TakeDeferredPendingSnapshot();
    m_view.Selecting().MoveSelectionBy(offset, onlyLast);
    if (level)
        m_view.UndoHistory().HoldPendingMove(std::move(level), offset);
}

void CSolvaneView::Impl::DropSelectionCopy(const POINT& offset)
{
    CUndoHistory& history = m_view.UndoHistory();
    CSolvaneDoc& doc = *m_view.m_pDocument;
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    // The copies are recorded as objects added where taking them out again
    // gives back the drawing exactly: copies of objects that refer to no
    // other and that none refers to, on a layer without links, pasted with
    // the drawing's tables as they are (patterns and gradients of the same
    // drawing are found, not appended), in a drawing already of the current
    // archive version (a paste brings an older one's up, which taking the
    // copies out would not undo). Otherwise the snapshot is taken.
    std::unique_ptr<CUndoHistory::CUndoItem> level;
    if (history.HasPendingUndo() && !history.HasPendingSnapshot() && doc.Tables().m_archiveVersion == 2
        && std::all_of(selection.begin(), selection.end(),
                       [](const CVQShape* shape) { return shape && movelevel::TakenOutExactly(*shape); }))
        level = history.PlanAdd(doc.ActiveLayerIndex(), selection);
    if (!level)
        TakeDeferredPendingSnapshot();
    const QByteArray list = m_view.Clipboard().BuildShapeList(false);
    const DrawingTables& tables = doc.Tables();
    const int patterns = tables.m_patternCount, gradients = tables.m_gradientCount;
    const std::size_t items = tables.m_packedItems.size();
    m_view.Selecting().DeselectAll();
    m_view.Clipboard().PasteShapes(list, false, &offset, true);
    if (!level)
        return;
    // The copies are the selection the paste left (none when it refused
    // the list: nothing changed, and the snapshot is of the drawing as it
    // was). They are of the kinds copied, on the layer the level names.
    if (!history.NoteAdded(*level, m_view.m_selection.Items())) {
        TakeDeferredPendingSnapshot();
        return;
    }
    history.HoldPendingAdd(std::move(level));
    // A table that grew after all (nothing copied within one drawing adds
    // to them): the snapshot, of the drawing without the copies, is kept.
    if (tables.m_patternCount != patterns || tables.m_gradientCount != gradients || tables.m_packedItems.size() != items)
        TakeDeferredPendingSnapshot();
}

// ---- the outline drag ---------------------------------------------------------------------------------

bool CSolvaneView::Impl::TrackSelectionOutline(int x, int y, bool onlyLast)
{
    const bool copy = KeyDown(VK_MENU);
    std::vector<CVQShape*> dragged = m_view.m_selection.Items();
    if (onlyLast && !dragged.empty())
        dragged = {dragged.back()};
    if (dragged.empty())
        return false;
    QWidget* frame = m_view.window();
    const POINT o = m_view.GetScrollOrigin(true);
    RECT outline;
    m_view.m_viewport.Mapper().LPtoDPRect(outline, UnionOfExtents(dragged, false));
    outline = RECT{outline.left - 1 - o.x, outline.top - 1 - o.y, outline.right + 1 - o.x, outline.bottom + 1 - o.y};
    // From the view's client area into the main window's.
    const QPoint shift = m_view.mapTo(frame, QPoint(0, 0));
    outline = OffsetBy(outline, shift.x(), shift.y());
    POINT start{x - o.x + shift.x(), y - o.y + shift.y()};

    std::unique_ptr<TrackSource> source = m_view.CaptureMouse();
    m_view.SetTrackingCursor(kCursorHand);
    CWindowOverlay overlay(frame);
    overlay.InvertFrame(outline);

    POINT current = start;
    bool moved = false;
    bool released = false;
    CSolvaneView* target = &m_view;
    for (bool running = true; running;) {
        const TrackEvent e = source->Next();
        const TrackStep step = ClassifyTrackEvent(e);
        if (step == TrackStep::Cancel) {
            running = false;
        } else if (step == TrackStep::Finish) {
            released = true;
            running = false;
        } else if (e.type == TrackEventType::MouseMove) {
            const QPoint inFrame = m_view.mapTo(frame, QPoint(e.point.x, e.point.y));
            const POINT next{inFrame.x(), inFrame.y()};
            if (next.x == current.x && next.y == current.y)
                continue;
            overlay.InvertFrame(outline);
            outline = OffsetBy(outline, next.x - current.x, next.y - current.y);
            current = next;
            overlay.InvertFrame(outline);
            moved = true;
            const QPoint global = frame->mapToGlobal(inFrame);
            target = DrawingViewAt(POINT{global.x(), global.y()});
        }
    }
    overlay.InvertFrame(outline);
    source.reset();
    m_view.SetTrackingCursor(kCursorArrow);
    if (!released || !moved)
        return false;
    if (target == &m_view) {
        LongPoint moveBy;
        m_view.m_viewport.Mapper().DPtoLPLength(moveBy.x, current.x - start.x);
        m_view.m_viewport.Mapper().DPtoLPLength(moveBy.y, current.y - start.y);
        if (copy)
            DropSelectionCopy(POINT{current.x - start.x, current.y - start.y});
        else
            DropSelectionMove(moveBy, onlyLast);
        if (m_duplicateOffsetSet)
            m_view.m_duplicateOffset = LongPoint{Clamped(std::int64_t(m_view.m_duplicateOffset.x) + moveBy.x),
                                                 Clamped(std::int64_t(m_view.m_duplicateOffset.y) + moveBy.y)};
    } else if (target) {
        // Another window of this drawing changes it too: the snapshot holds
        // the drawing before.
        if (target->m_pDocument == m_view.m_pDocument)
            TakeDeferredPendingSnapshot();
        const QPoint corner = frame->mapToGlobal(QPoint(outline.left + 1, outline.top + 1));
        target->m_impl->DropShapeListAt(m_view.Clipboard().BuildShapeList(true), POINT{corner.x(), corner.y()});
    }
    return true;
}

void CSolvaneView::Impl::DropShapeListAt(const QByteArray& block, POINT screen)
{
    m_view.PushUndo(kUndoDuplicate);
    m_view.Selecting().DeselectAll();
    const QPoint client = m_view.mapFromGlobal(QPoint(screen.x, screen.y));
    const POINT o = m_view.GetScrollOrigin(true);
    const POINT page{client.x() + o.x, client.y() + o.y};
    m_view.Clipboard().PasteShapes(block, KeyDown(VK_SHIFT), &page, false);
    if (m_view.m_pDocument->RecalcPages(true))
        RecalcScrollSizes();
    m_view.Invalidate();
}

// ---- moving and links -----------------------------------------------------------------------------------

void CSolvaneView::CSelectionOperations::MoveSelectionBy(const LongPoint& offset, bool onlyLast)
{
    CAssocDimClasses dimensions;
    const std::vector<CVQShape*> moving =
        MovedBySelectionMove(m_view.m_selection.Items(), onlyLast, [&](CVQShape* shape) {
            return shape->m_locked || (dimensions.Of(*shape) && !IsDimensionMovable(shape));
        });
    MoveShapesBy(*this, *m_view.m_pDocument, moving, offset);
}

bool CSolvaneView::CSelectionOperations::PropagateShapeLinks(CVQShape* shape)
{
    CLinkVertexList* links = m_view.GetActiveLinkList();
    if (!shape || !links)
        return true;
    try {
        CLinkVertexContext context(links, &m_view);
        shape->CollectShapes(context.m_shapes);
        shape->PropagateLinks(context);
    } catch (CUserException&) {
        return false;
    }
    return true;
}

bool CSolvaneView::CSelectionOperations::PropagateSelectionLinks(bool wholeSelection)
{
    CLinkVertexList* links = m_view.GetActiveLinkList();
    if (!links || links->GetCount() == 0)
        return true;
    try {
        const std::vector<CVQShape*> selection = m_view.m_selection.Items();
        // The objects the links name. Following a vertex may renumber links
        // but never adds, removes or re-aims one, so the set holds
        // throughout.
        ShapeSlotMap tied;
        tied.Reserve(links->GetCount());
        for (const CLinkVertex* link : *links)
            if (link)
                tied.InsertNew(link->Shape());
        // The moved objects, which stay where the move put them: the whole
        // selection, or the selection up to the object passing its movement
        // on. Each propagation starts from them alone.
        CLinkVertexContext context(links, &m_view);
        std::size_t collected = 0;
        if (wholeSelection) {
            for (CVQShape* shape : selection)
                shape->CollectShapes(context.m_shapes);
            collected = selection.size();
        }
        std::vector<CVQShape*> members;
        for (size_t i = 0; i < selection.size(); ++i) {
            CVQShape* shape = selection[i];
            // Only objects that are tied to something pass their movement on.
            bool linked = tied.Contains(shape);
            if (!linked) {
                members.clear();
                shape->CollectShapes(members);
                linked = std::any_of(members.begin(), members.end(),
                                     [&tied](const CVQShape* member) { return tied.Contains(member); });
            }
            if (!linked)
                continue;
            for (; collected <= i; ++collected)
                selection[collected]->CollectShapes(context.m_shapes);
            const std::size_t moved = context.m_shapes.size();
            shape->PropagateLinks(context);
            context.TruncateTo(moved);
        }
    } catch (CUserException&) {
        return false;
    }
    return true;
}

bool CSolvaneView::Impl::MoveSelectionAsRecordedMove(const LongPoint& offset, bool nudge)
{
    CUndoHistory& history = m_view.UndoHistory();
    const CLinkVertexList* links = m_view.GetActiveLinkList();
    if ((links && links->GetCount() != 0) || !history.MayPlanMove())
        return false;
    // A nudge opens no pending step; a drop comes under a deferred one not
    // taken yet.
    if (nudge ? history.HasPendingUndo() : !history.HasPendingUndo())
        return false;
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    if (selection.empty())
        return false;
    CSolvaneDoc& doc = *m_view.m_pDocument;
    // Without links on the layer a dimension moves with the selection
    // whatever it measures: only the locked objects stay. Newest first, as
    // a move of the selection goes. The objects from done on have been
    // passed (each moved unless locked); once one stays, the objects moved
    // are listed too, newest first.
    std::size_t done = selection.size();
    std::vector<CVQShape*> moving;
    bool anyLocked = false;
    bool exact = true;
    const auto moveBack = [&] {
        CShapeMoveBatch batch(-offset, selection.size() - done);
        for (std::size_t i = selection.size(); i-- > done;) {
            CVQShape* const shape = selection[i];
            if (shape->m_locked)
                continue;
            shape->MoveBy(-offset);
            batch.Moved(*shape);
        }
    };
    m_view.Selecting().InvalidateShapes(selection, true);
    {
        movelevel::CExactMoves exactMoves;
        CShapeMoveBatch batch(offset, selection.size());
        constexpr std::size_t kAhead = 16;
        try {
            while (done > 0) {
                const std::size_t i = done - 1;
                // The objects lie anywhere in memory: fetched some places ahead.
                if (i >= kAhead && selection[i - kAhead])
                    __builtin_prefetch(selection[i - kAhead], 1);
                CVQShape* const shape = selection[i];
                if (!shape) {
                    exact = false;
                    break;
                }
                if (shape->m_locked) {
                    if (!anyLocked) {
                        anyLocked = true;
                        moving.reserve(selection.size());
                        for (std::size_t j = selection.size(); j-- > done;)
                            moving.push_back(selection[j]);
                    }
                    done = i;
                    continue;
                }
                if (!exactMoves.Of(*shape)) {
                    exact = false;
                    break;
                }
                done = i;
                shape->MoveBy(offset);
                batch.Moved(*shape);
                if (anyLocked)
                    moving.push_back(shape);
            }
        } catch (...) {
            moveBack();
            throw;
        }
    }
    if (!exact) {
        moveBack();
        return false;
    }
    if (anyLocked)
        std::reverse(moving.begin(), moving.end());
    const std::vector<CVQShape*>& moved = anyLocked ? moving : selection;
    std::unique_ptr<CUndoHistory::CUndoItem> level;
    try {
        if (!moved.empty())
            level = history.PlanMove(doc.ActiveLayerIndex(), moved, selection, true);
    } catch (...) {
        moveBack();
        throw;
    }
    if (!level) {
        moveBack();
        return false;
    }
    m_view.Selecting().InvalidateShapes(moved, true);
    doc.SetModifiedFlag();
    if (!nudge) {
        history.HoldPendingMove(std::move(level), offset);
        return true;
    }
    if (anyLocked)
        m_view.Selecting().PruneSelection(1);
    history.PushMove(kUndoMove, std::move(level), offset);
    return true;
}

void CSolvaneView::Impl::NudgeSelection(int dx, int dy)
{
    if (!m_view.Selecting().HasMovableSelection())
        return;
    Fixed step = 0;
    if (!KeyDown(VK_CONTROL) && m_view.m_gridStep.numerator != 0 && m_view.m_gridStep.denominator != 0)
        step = Clamped(std::int64_t(m_view.m_gridStep.numerator) * 65536 / m_view.m_gridStep.denominator);
    else
        m_view.m_viewport.Mapper().DPtoLPLength(step, 1);
    // At the pages' edge a nudge goes only as far as the edge, or not at all.
    const LongPoint offset =
        KeepMoveInsidePages(m_view.m_pDocument, m_view.m_selection.Items(),
                            LongPoint{Clamped(std::int64_t(dx) * step), Clamped(std::int64_t(dy) * step)}, false);
    if (offset == LongPoint{})
        return;
    if (MoveSelectionAsRecordedMove(offset, true)) {
        m_view.m_pResizeShape = nullptr;
        return;
    }
    // What moves, found in one pass over the selection: all of it but its
    // locked objects and the dimensions tied to objects not selected. With
    // no locked object the pruning below leaves the selection as it is, so
    // the same objects move after it.
    const std::vector<CVQShape*>& selection = m_view.m_selection.Items();
    bool anyLocked = false;
    CAssocDimClasses dimensions;
    const std::vector<CVQShape*> moving = MovedBySelectionMove(selection, false, [&](CVQShape* shape) {
        if (shape->m_locked) {
            anyLocked = true;
            return true;
        }
        return dimensions.Of(*shape) && !m_view.Selecting().IsDimensionMovable(shape);
    });
    const auto pruneAndMove = [&] {
        if (!anyLocked) {
            MoveShapesBy(m_view.Selecting(), *m_view.m_pDocument, moving, offset);
            return;
        }
        m_view.Selecting().PruneSelection(1);
        m_view.Selecting().MoveSelectionBy(offset, false);
    };
    // A move of objects that a move back gives back exactly is recorded as
    // the move, not as the drawing's bytes.
    std::unique_ptr<CUndoHistory::CUndoItem> level;
    const CLinkVertexList* links = m_view.GetActiveLinkList();
    if (!m_view.UndoHistory().HasPendingUndo() && !(links && links->GetCount() != 0))
        level = m_view.UndoHistory().PlanMove(m_view.m_pDocument->ActiveLayerIndex(), moving, selection);
    if (level) {
        pruneAndMove();
        m_view.UndoHistory().PushMove(kUndoMove, std::move(level), offset);
        m_view.m_pResizeShape = nullptr;
        return;
    }
    CPendingUndoScope pending(m_view.UndoHistory());
    pruneAndMove();
    if (!m_view.Selecting().PropagateSelectionLinks(true)) {
        pending.Discard(true);
        AfxMessageBox(kMsgTiedToLocked, MB_OK);
        return;
    }
    pending.Commit(kUndoMove);
    m_view.m_pResizeShape = nullptr;
}

// ---- datum editing ----------------------------------------------------------------------------------

void CSolvaneView::Impl::OnDatumEditPress()
{
    if (m_view.m_selection.Empty())
        return;
    CVQShape* shape = m_view.m_selection.Front();
    const LongRect extents = shape->GetExtents();
    RECT box;
    m_view.m_viewport.Mapper().LPtoDPRect(box, extents);
    box.right += 1;
    box.bottom += 1;
    LongPoint point = m_view.m_cursorPoint;
    POINT pixels;
    m_view.m_viewport.Mapper().LPtoDPPoint(pixels, point);
    if (!PtInRect(box, pixels))
        return;
    point.x = std::clamp(point.x, extents.left, std::max(extents.left, extents.right));
    point.y = std::clamp(point.y, extents.top, std::max(extents.top, extents.bottom));
    Fixed before = 0;
    Fixed after = 0;
    m_view.m_viewport.Mapper().DPtoLPLength(before, 2);
    m_view.m_viewport.Mapper().DPtoLPLength(after, 3);
    const LongRect search{Clamped(std::int64_t(point.x) - before), Clamped(std::int64_t(point.y) - before),
                          Clamped(std::int64_t(point.x) + after), Clamped(std::int64_t(point.y) + after)};
    LongPoint found;
    const int index = shape->FindShapePointInRect(found, search, 0);
    m_view.InvalidateShape(shape, true);
    if (index < 0)
        shape->SetDatumPoint(point);
    else
        shape->SetDatumCode(std::int16_t(index));
    m_view.m_pResizeShape = nullptr;
    m_view.InvalidateShape(shape, true);
}
