// The drawing view: the links that tie a new dimension to what it measures,
// so that it follows when the measured object moves or changes.

#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"

#include "dims/VQAssocDim.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"

#include <cstdint>
#include <utility>

namespace {

// The next key of the layer's links; false once the counter has run out.
bool NextLinkKey(CLayer& layer, std::int32_t& key)
{
    if (layer.m_lastLinkKey == INT32_MAX)
        return false;
    key = ++layer.m_lastLinkKey;
    return true;
}

} // namespace

// Ties a point of a dimension to an edge of the active layer's object
// that owns it: a group of a new negative key with the dimension's
// point, then the edge's end the point does not lie on, then the other.
// Nothing when no object of the layer has the edge.
void CSolvaneView::LinkDimensionToEdge(CVQAssocDim* dim, int dimPoint, const CEdge* edge, bool otherEnd)
{
    CLayer* layer = m_impl->GetActiveLayer();
    if (!layer || !dim || !edge)
        return;
    int first = -1;
    int second = -1;
    CVQShape* shape = layer->FindEdgeOwner(*edge, first, second);
    if (!shape)
        return;
    // The group names first the edge's end that the dimension's point follows.
    if (IsNearPoint(dim->GetShapePoint(dimPoint), shape->GetShapePoint(otherEnd ? first : second)))
        std::swap(first, second);
    std::int32_t key = 0;
    if (!NextLinkKey(*layer, key))
        return;
    auto add = [&](CVQShape* linked, int vertex) { layer->m_links.AddTail(new CLinkVertex(-key, linked, vertex)); };
    add(dim, dimPoint);
    add(shape, otherEnd ? second : first);
    add(shape, otherEnd ? first : second);
}

// Ties a radial dimension or centre mark to the whole object it measures:
// a group of a new positive key, the object then the dimension.
void CSolvaneView::LinkDimensionToShape(CVQShape* shape, CVQAssocDim* dim)
{
    CLayer* layer = m_impl->GetActiveLayer();
    std::int32_t key = 0;
    if (!layer || !shape || !dim || !NextLinkKey(*layer, key))
        return;
    layer->m_links.AddTail(new CLinkVertex(key, shape, kWholeObjectVertex));
    layer->m_links.AddTail(new CLinkVertex(key, dim, kWholeObjectVertex));
}
