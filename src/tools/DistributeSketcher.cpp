/*
 * Spreads the selected objects evenly along a line the user drags. Begin filters the selection
 * into m_moved and sets m_nGaps, so it has to run before Draw or Complete, which both walk that
 * list with a running index. Those two share GetStep, ReferencePoint and OffsetFor, so that the
 * rectangles shown during the drag and the final moves come from the same arithmetic.
 */
#include "tools/DistributeSketcher.h"

#include "dims/VQAssocDim.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/ShapeKinds.h"
#include "model/ShapeSlotMap.h"
#include "model/VQDimStr.h"
#include "model/VQShape.h"
#include "platform/DC.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <cmath>

CDistributeSketcher::CDistributeSketcher(const std::vector<CVQShape*>& shapes, bool useDatum)
    : m_pShapes(&shapes), m_bUseDatum(useDatum ? 1 : 0)
{
}

void CDistributeSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CLineSketcher::Begin(dc, start);
    // The objects named by the active layer's links, gathered once so that
    // picking costs one pass over the selection.
    ShapeSlotMap linked;
    bool linksGathered = false;
    const CLinkVertexList* links = m_pView->GetActiveLinkList();
    m_moved.clear();
    for (CVQShape* shape : *m_pShapes) {
        if (!shape || IsShapeKind<CVQDimStr>(*shape))
            continue;
        // Without a link list nothing counts as tied, and such a dimension is moved like the other
        // objects.
        if (links && IsShapeKind<CVQAssocDim>(*shape)) {
            if (!linksGathered) {
                for (const CLinkVertex* link : *links)
                    if (link)
                        linked.InsertNew(link->Shape());
                linksGathered = true;
            }
            if (linked.Contains(shape))
                continue;
        }
        m_moved.push_back(shape);
    }
    // Three objects leave two gaps; an empty list gives -1, which GetStep treats like a single
    // object.
    m_nGaps = int(m_moved.size()) - 1;
}

void CDistributeSketcher::GetStep(double& dx, double& dy) const
{
    // A single object has no gap to spread over: it goes to the start.
    if (m_nGaps < 1) {
        dx = dy = 0.0;
        return;
    }
    dx = (double(m_end.x) - double(m_start.x)) / m_nGaps;
    dy = (double(m_end.y) - double(m_start.y)) / m_nGaps;
}

LongPoint CDistributeSketcher::ReferencePoint(const CVQShape& shape) const
{
    return m_bUseDatum ? shape.GetDatum() : shape.GetExtentsCenter();
}

// The step is multiplied before it is truncated, so lost fractions do not add up along the line:
// from x = 0 to 101 with three objects the step is 50.5 and the targets are 0, 50 and 101.
LongPoint CDistributeSketcher::OffsetFor(int i, const LongPoint& r, double dx, double dy) const
{
    const std::int64_t x = std::int64_t(std::trunc(i * dx)) + m_start.x - r.x;
    const std::int64_t y = std::int64_t(std::trunc(i * dy)) + m_start.y - r.y;
    return LongPoint{Fixed(x), Fixed(y)};
}

bool CDistributeSketcher::Complete(CDC* dc, const LongPoint& point)
{
    // Calls CSketcher directly, passing over CLineSketcher, whose Begin and Draw are used above
    // and below.
    CSketcher::Complete(dc, point);
    double dx = 0;
    double dy = 0;
    GetStep(dx, dy);
    int i = 0;
    for (CVQShape* shape : m_moved) {
        const LongPoint offset = OffsetFor(i++, ReferencePoint(*shape), dx, dy);
        // Invalidated before and after the move, so that both the old and the new place are
        // repainted.
        m_pView->InvalidateShape(shape, true);
        shape->MoveBy(offset);
        if (CVQShape* label = shape->GetShownAreaLabel()) {
            m_pView->InvalidateShape(label, true);
            label->MoveBy(offset);
            m_pView->InvalidateShape(label, true);
        }
        m_pView->InvalidateShape(shape, true);
    }
    return true;
}

void CDistributeSketcher::Draw(CDC* dc)
{
    CLineSketcher::Draw(dc);
    double dx = 0;
    double dy = 0;
    GetStep(dx, dy);
    const CMapper& mapper = m_pView->GetMapper();
    int i = 0;
    for (CVQShape* shape : m_moved) {
        const LongPoint offset = OffsetFor(i++, ReferencePoint(*shape), dx, dy);
        const LongRect& e = shape->m_extents;
        const LongRect box{Fixed(std::int64_t(e.left) + offset.x), Fixed(std::int64_t(e.top) + offset.y),
                           Fixed(std::int64_t(e.right) + offset.x), Fixed(std::int64_t(e.bottom) + offset.y)};
        RECT r;
        mapper.LPtoDPRect(r, box);
        dc->DrawFocusRect(r);
    }
}
