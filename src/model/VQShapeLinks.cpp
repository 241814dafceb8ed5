// The shape base: vertex links. A shape that moved drags the shapes linked
// to it along, and they theirs, each once; dimensions re-derive themselves
// from the edge they measure.

#include "model/VQShape.h"

#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexContext.h"
#include "model/LinkVertexList.h"
#include "model/ShapeViewServices.h"
#include "model/VQDimStr.h"
#include "platform/Exceptions.h"

#include <algorithm>

namespace {

// Moves linked partners after a shape has changed, working from one shared list of links whose key
// says how entries belong together: zero or above joins vertices that must meet, below zero groups
// a dimension with the edge it measures. PropagateLinks handles the direct partners first, records
// them in the context, then recurses into each, so rings of links come to an end. A partner
// follows by running the same tracking calls as a handle drag. The remaining methods answer
// queries about links, handles and edges.
void Invalidate(IShapeViewServices* view, CVQShape* shape)
{
    if (view)
        view->InvalidateShape(shape, false);
}

// A linked shape that is about to move: a locked one ends the propagation.
void Reach(CVQShape* shape, std::vector<CVQShape*>& reached, IShapeViewServices* view)
{
    // The exception unwinds through all the nested PropagateLinks calls; shapes that followed
    // earlier keep their new positions.
    if (shape->m_locked)
        throw CUserException();
    // Only the record is kept free of duplicates: a shape tied by two vertices is listed once but
    // still follows twice, once for each vertex.
    if (std::find(reached.begin(), reached.end(), shape) == reached.end()) {
        Invalidate(view, shape);
        reached.push_back(shape);
    }
}

} // namespace

void CVQShape::CollectShapes(std::vector<CVQShape*>& shapes)
{
    shapes.push_back(this);
}

void CVQShape::PropagateLinks(CLinkVertexContext& context)
{
    if (!context.m_pLinks)
        return;
    const CLinkVertexList& links = *context.m_pLinks;
    IShapeViewServices* view = context.m_pView;
    std::vector<CVQShape*> reached;
    // Indices rather than iterators: following a vertex may renumber links
    // (a rectangle exchanging corners), though never add or remove any.
    for (size_t l = 0; l < links.GetCount(); ++l) {
        // A list read from a damaged file may hold empty entries.
        if (!links.GetAt(l) || links.GetAt(l)->Shape() != this)
            continue;
        const CLinkVertex& own = *links.GetAt(l);
        // The key is copied, while own stays a reference, so a vertex renumbered during the inner
        // loop is read with its current number.
        const std::int32_t key = own.m_key;
        if (key >= 0) {
            for (size_t r = 0; r < links.GetCount(); ++r) {
                if (!links.GetAt(r))
                    continue;
                const CLinkVertex& other = *links.GetAt(r);
                CVQShape* shape = other.Shape();
                // This shape's own entries carry the key too, and only the context check passes
                // over them, so the context must already contain this shape.
                if (other.m_key != key || !shape || context.ContainsShape(shape))
                    continue;
                Reach(shape, reached, view);
                shape->FollowLinkedVertex(view, other.m_vertex, this, own.m_vertex);
            }
            continue;
        }
        // A dimension group: the dimension's link first, then the two ends of
        // the measured edge.
        size_t first = 0;
        // The search cannot run off the end, because the entry at l has this key itself.
        while (first < links.GetCount() && (!links.GetAt(first) || links.GetAt(first)->m_key != key))
            ++first;
        const CLinkVertex& dimension = *links.GetAt(first);
        CVQShape* shape = dimension.Shape();
        // A dimension that moved does not pull its measured edge along.
        if (!shape || shape == this || context.ContainsShape(shape))
            continue;
        Reach(shape, reached, view);
        // With the group at indices 4, 5 and 6, first is 4 and the ends come from 5 and 6; if 6
        // has another key, the second end is -1.
        auto vertexAfter = [&](size_t steps) {
            const size_t i = first + steps;
            return i < links.GetCount() && links.GetAt(i) && links.GetAt(i)->m_key == key ? links.GetAt(i)->m_vertex
                                                                                           : -1;
        };
        shape->UpdateFromLinkedShape(view, dimension.m_vertex, this, vertexAfter(1), vertexAfter(2));
        Invalidate(view, shape);
    }
    // Recording comes before recursion; otherwise a partner would find this level's shapes
    // unvisited and drag them again.
    context.m_shapes.insert(context.m_shapes.end(), reached.begin(), reached.end());
    for (auto it = reached.rbegin(); it != reached.rend(); ++it) {
        Invalidate(view, *it);
        (*it)->PropagateLinks(context);
    }
}

void CVQShape::FollowLinkedVertex(IShapeViewServices* view, int vertex, CVQShape* other, int otherVertex)
{
    if (vertex < 0 || otherVertex < 0 || !view || !other)
        return;
    std::unique_ptr<CTrackContext> track = CreateTrackContext(vertex, nullptr, view->GetMapper());
    if (!track)
        return;
    // Taken before the move, since the label shifts by the centre's change: from (10, 10) to (14,
    // 10) moves it by (4, 0).
    const LongPoint centre = GetExtentsCenter();
    track->m_pView = view;
    const LongPoint target = other->GetHandle(otherVertex);
    TrackMove(target.x, target.y, *track);
    TrackComplete(*track);
    track.reset();
    if (CVQShape* label = GetShownAreaLabel()) {
        view->InvalidateShape(label, false);
        label->MoveBy(GetExtentsCenter() - centre);
        view->InvalidateShape(label, false);
    }
    UpdateMeasureText(*view);
    RefreshDatum();
    view->InvalidateShape(this, false);
}

void CVQShape::UpdateFromLinkedShape(IShapeViewServices*, int, CVQShape*, int, int) {}

// Both vectors grow together, so equal indices pair a handle with its shape, provided they start
// at equal length.
void CVQShape::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                const CMapper& mapper)
{
    const int handle = FindHandleAt(point, mapper);
    if (handle < 0)
        return;
    handles.push_back(UINT(handle));
    shapes.push_back(this);
}

bool CVQShape::RemoveLinks(CLinkVertexList& links)
{
    return links.RemoveLinksOf(this);
}

void CVQShape::ReplaceInLinks(CLinkVertexList& links, const CVQShape* old)
{
    links.ReplaceShape(old, this);
}

bool CVQShape::FindLink(const CLinkVertexList& links, int vertex, CVQShape** partner) const
{
    return links.FindLinkOf(this, vertex, partner);
}

CVQShape* CVQShape::FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex)
{
    const int n = GetNumEdges();
    for (int k = 0; k < n; ++k) {
        std::unique_ptr<CEdge> own = CreateEdge(k);
        if (!own || !own->IsEqual(edge))
            continue;
        // The indices follow the direction of the edge passed in, not that of this shape's own
        // edge. They may be overwritten even when the result is null.
        startIndex = FindShapePoint(edge.m_start);
        endIndex = FindShapePoint(edge.m_end);
        if (startIndex >= 0 && endIndex >= 0)
            return this;
    }
    return nullptr;
}
