// The selection operations that presses and tools build on: selecting the
// object under a point, emptying and pruning the selection, selecting what a
// rectangle holds, and asking whether an object counts as selected.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"

#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "kernel/LongRect.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/SpareVector.h"

#include <algorithm>

bool CSolvaneView::CSelectionOperations::SelectAt(int x, int y, bool extend, CVQShape* after)
{
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!layer)
        return false;
    CVQShape* shape = layer->FindShapeAt(POINT{x, y}, m_view.m_viewport.Mapper(), m_view.m_pDocument->HideText() != 0, false, after);
    if (!shape)
        return false;
    {
        const CSelectionOnlyRepaint selectionOnly(m_view);
        m_view.SelectShape(shape, extend, false);
    }
    m_view.UpdateWindow();
    return true;
}

void CSolvaneView::CSelectionOperations::DeselectAll()
{
    InvalidateShapes(m_view.m_selection.Items(), true);
    // A large selection is kept aside, for Undo or Select All again.
    m_view.m_selection.Clear();
}

void CSolvaneView::CSelectionOperations::PruneSelection(int flags)
{
    auto prune = [flags](const CVQShape* shape) {
        return ((flags & 1) && shape->m_locked) || ((flags & 2) && IsShapeKind<CVQDimStr>(*shape));
    };
    std::vector<CVQShape*> kept;
    for (CVQShape* shape : m_view.m_selection) {
        if (prune(shape))
            m_view.InvalidateShape(shape, true);
        else
            kept.push_back(shape);
    }
    // Nothing pruned: a large selection is not filed again.
    if (kept.size() == m_view.m_selection.Items().size())
        return;
    m_view.m_selection.Assign(std::move(kept));
}

void CSolvaneView::CSelectionOperations::SelectShapesInRect(const LongRect& rect, bool touch)
{
    CLayer* layer = m_view.m_impl->GetActiveLayer();
    if (!layer)
        return;
    const CSelectionOnlyRepaint selectionOnly(m_view);
    const bool hideText = m_view.m_pDocument->HideText() != 0;
    // Touching: the extents (not inverted) and the rectangle share a point.
    // Inside: the extents lie within the rectangle. An object of no size at
    // the origin is told by its extents, not by an overlap that comes out
    // all zero.
    const auto takes = [&](const CVQShape& shape) {
        if (hideText && IsShapeKind<CVQText>(shape))
            return false;
        const LongRect e = shape.GetExtents();
        if (e.left > e.right || e.top > e.bottom)
            return false;
        if (touch)
            return e.left <= rect.right && rect.left <= e.right && e.top <= rect.bottom && rect.top <= e.bottom;
        return rect.left <= e.left && e.right <= rect.right && rect.top <= e.top && e.bottom <= rect.bottom;
    };
    // Back to front. On a large layer only the objects its spatial index
    // names near the rectangle (every object that can touch it among them)
    // are looked at, not the whole layer.
    std::vector<CVQShape*> buffer;
    if (const std::vector<CVQShape*>* near = layer->ShapesNear(rect, buffer)) {
        for (auto it = near->rbegin(); it != near->rend(); ++it)
            if (takes(**it))
                m_view.SelectShape(*it, true, false);
        return;
    }
    for (int i = layer->m_shapes.GetSize() - 1; i >= 0; --i) {
        CVQShape* shape = layer->m_shapes[i];
        if (takes(*shape))
            m_view.SelectShape(shape, true, false);
    }
}

CSelectionOnlyRepaint::CSelectionOnlyRepaint(CSolvaneView& view) : m_view(view)
{
    ++m_view.m_selectionOnlyRepaints;
}

CSelectionOnlyRepaint::~CSelectionOnlyRepaint()
{
    --m_view.m_selectionOnlyRepaints;
}

void CSolvaneView::CSelectionOperations::ClearSelectionList()
{
    m_view.m_selection.Clear();
}

bool CSolvaneView::CSelectionOperations::IsShapeSelected(const CVQShape* shape, bool inGroups) const
{
    if (IsShapeSelected(shape))
        return true;
    if (!inGroups)
        return false;
    std::vector<CVQShape*> members;
    for (CVQShape* selected : m_view.m_selection) {
        members.clear();
        selected->CollectShapes(members);
        if (std::find(members.begin(), members.end(), shape) != members.end())
            return true;
    }
    return false;
}

bool CSolvaneView::CSelectionOperations::IsDimensionMovable(CVQShape* dimension)
{
    CVQShape* partner = nullptr;
    if (!m_view.m_impl->FindActiveLayerLink(dimension, -1, partner) || !partner)
        return true;
    return IsShapeSelected(partner, true);
}
