// The selection operations that presses and tools build on: selecting the
// object under a point, emptying and pruning the selection, selecting what a
// rectangle holds, and asking whether an object counts as selected.

#include "view/SolvaneView.h"

#include "dims/VQDimStr.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/LongRect.h"
#include "model/VQShape.h"
#include "platform/SpareVector.h"

#include <algorithm>

bool CSolvaneView::SelectAt(int x, int y, bool extend, CVQShape* after)
{
    CLayer* layer = GetActiveLayer();
    if (!layer)
        return false;
    CVQShape* shape = layer->FindShapeAt(POINT{x, y}, m_viewport.Mapper(), m_pDocument->m_hideText != 0, false, after);
    if (!shape)
        return false;
    {
        const CSelectionOnlyRepaint selectionOnly(*this);
        SelectShape(shape, extend, false);
    }
    UpdateWindow();
    return true;
}

void CSolvaneView::DeselectAll()
{
    std::vector<CVQShape*> taken = m_selection.TakeAll();
    InvalidateShapes(taken, true);
    // Its memory serves the next large selection (Select All).
    SpareVector::GiveBack(taken);
}

void CSolvaneView::PruneSelection(int flags)
{
    auto prune = [flags](const CVQShape* shape) {
        return ((flags & 1) && shape->m_locked) || ((flags & 2) && shape->IsKindOf(RUNTIME_CLASS(CVQDimStr)));
    };
    std::vector<CVQShape*> kept;
    for (CVQShape* shape : m_selection) {
        if (prune(shape))
            InvalidateShape(shape, true);
        else
            kept.push_back(shape);
    }
    // Nothing pruned: a large selection is not filed again.
    if (kept.size() == m_selection.Items().size())
        return;
    m_selection.Assign(std::move(kept));
}

void CSolvaneView::SelectShapesInRect(const LongRect& rect, bool touch)
{
    CLayer* layer = GetActiveLayer();
    if (!layer)
        return;
    const CSelectionOnlyRepaint selectionOnly(*this);
    const bool hideText = m_pDocument->m_hideText != 0;
    for (int i = layer->m_shapes.GetSize() - 1; i >= 0; --i) {
        CVQShape* shape = layer->m_shapes[i];
        if (hideText && IsShapeOfClass(*shape, "CVQText"))
            continue;
        const LongRect extents = shape->GetExtents();
        LongRect overlap = extents;
        overlap.IntersectRect(rect);
        const bool take = touch ? !(overlap == kZeroLongRect) : overlap == extents;
        if (take)
            SelectShape(shape, true, false);
    }
}

bool CSolvaneView::IsShapeSelected(const CVQShape* shape, bool inGroups) const
{
    if (IsShapeSelected(shape))
        return true;
    if (!inGroups)
        return false;
    std::vector<CVQShape*> members;
    for (CVQShape* selected : m_selection) {
        members.clear();
        selected->CollectShapes(members);
        if (std::find(members.begin(), members.end(), shape) != members.end())
            return true;
    }
    return false;
}

bool CSolvaneView::IsDimensionMovable(CVQShape* dimension)
{
    CVQShape* partner = nullptr;
    if (!FindActiveLayerLink(dimension, -1, partner) || !partner)
        return true;
    return IsShapeSelected(partner, true);
}
