#include "tools/EdgeListContext.h"

#include "model/VQMetaPolyShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

// How far past a bound an edge may still touch a point or a ray: the point
// tolerance and the one unit the crossing test widens boxes by.
constexpr std::int64_t kBoundsMargin = std::int64_t(kPointTolerance) + 2;

// The ray of the point classification ends this far right of the extents.
constexpr std::int64_t kRayOvershoot = 0x50000;

Fixed ClampToFixed(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

LongRect BoundsOf(const CEdge& edge)
{
    LongRect r;
    edge.GetBounds(r);
    return r;
}

// Whether two boxes, each grown by the margin, overlap.
bool BoxesMeet(const LongRect& a, const LongRect& b)
{
    return std::int64_t(a.left) - kBoundsMargin <= std::int64_t(b.right) + kBoundsMargin
           && std::int64_t(b.left) - kBoundsMargin <= std::int64_t(a.right) + kBoundsMargin
           && std::int64_t(a.top) - kBoundsMargin <= std::int64_t(b.bottom) + kBoundsMargin
           && std::int64_t(b.top) - kBoundsMargin <= std::int64_t(a.bottom) + kBoundsMargin;
}

}  // namespace

// ---- the outline kept for classification --------------------------------------------------------

void OutlineProbe::Load(const CVQShape& shape)
{
    Clear();
    m_extents = shape.GetExtents();
    const int n = shape.GetNumEdges();
    m_edges.reserve(size_t(std::max(0, n)));
    m_bounds.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CEdge> edge = shape.CreateEdge(i);
        if (!edge)
            continue;
        m_bounds.push_back(BoundsOf(*edge));
        m_edges.push_back(std::move(edge));
    }
}

void OutlineProbe::Clear()
{
    m_edges.clear();
    m_bounds.clear();
}

int OutlineProbe::Classify(const LongPoint& point) const
{
    if (point.x < m_extents.left || point.y < m_extents.top || point.x > m_extents.right
        || point.y > m_extents.bottom)
        return kOutside;
    // The ray runs to the right, past the extents. Where it passes within
    // the point tolerance of a vertex the two edges meeting there weigh 1
    // and 1 (crossing) or 1 and -1 (touching); when only one of them meets
    // the ray (it passes just beside the vertex) the count is off by one
    // and the point would be taken for outside. Such a ray is given up for
    // one to the left, then down and up, and the first one whose vertex
    // hits all pair up decides.
    const LongPoint ends[4] = {
        {ClampToFixed(std::int64_t(m_extents.right) + kRayOvershoot), point.y},
        {ClampToFixed(std::int64_t(m_extents.left) - kRayOvershoot), point.y},
        {point.x, ClampToFixed(std::int64_t(m_extents.bottom) + kRayOvershoot)},
        {point.x, ClampToFixed(std::int64_t(m_extents.top) - kRayOvershoot)},
    };
    int result = kOutside;
    for (const LongPoint& end : ends) {
        CEdge ray(point, end);
        const LongRect rayBox = MakeLongRect(ray.m_start, ray.m_end);
        CEdge::ResetPendingSide();
        int counter = 0;
        for (size_t i = 0; i < m_edges.size(); ++i) {
            // An edge whose box stays clear of the ray neither holds the
            // point nor meets the ray, and leaves the vertex pairing alone.
            if (!BoxesMeet(m_bounds[i], rayBox))
                continue;
            CEdge& edge = *m_edges[i];
            if (edge.ContainsPoint(point))
                return kOnOutline;
            counter += edge.IntersectAndSplit(ray, nullptr, nullptr, false);
        }
        result = (counter & 2) ? kInside : kOutside;
        const bool paired = CEdge::PendingSide() == 0;
        CEdge::ResetPendingSide();
        if (paired)
            break;
    }
    return result;
}

int ClassifyPoint(const LongPoint& point, const CVQShape& shape)
{
    OutlineProbe outline;
    outline.Load(shape);
    return outline.Classify(point);
}

// ---- the chain -------------------------------------------------------------------------------------------

CMetaContext::~CMetaContext() = default;

void CMetaContext::AddShapeEdges(const CVQShape& shape, bool atTail, bool reverse)
{
    const int n = shape.GetNumEdges();
    // Forwards at the tail or reversed at the head: first to last; the two
    // other cases last to first, so that the added run is itself a chain.
    const bool firstToLast = atTail != reverse;
    for (int j = 0; j < n; ++j) {
        const int i = firstToLast ? j : n - 1 - j;
        std::unique_ptr<CEdge> edge = shape.CreateEdge(i);
        if (!edge)
            continue;
        if (reverse)
            edge->Reverse();
        if (atTail)
            m_edges.push_back(std::move(edge));
        else
            m_edges.push_front(std::move(edge));
    }
}

void CMetaContext::ClearEdges()
{
    m_edges.clear();
}

std::unique_ptr<CVQShape> CMetaContext::CreateShapeFromEdges(const CVQShape* attributeSource, bool join)
{
    if (m_edges.empty())
        return nullptr;
    if (join) {
        auto previous = m_edges.begin();
        for (auto it = std::next(previous); it != m_edges.end();) {
            if ((*previous)->MergeWith(**it)) {
                it = m_edges.erase(it);
            } else {
                previous = it;
                ++it;
            }
        }
        if (previous != m_edges.begin() && (*previous)->MergeWith(*m_edges.front()))
            m_edges.pop_front();
    }
    const bool closed = IsNearPoint(m_edges.front()->m_start, m_edges.back()->m_end);
    const bool straight = std::all_of(m_edges.begin(), m_edges.end(),
                                      [](const std::unique_ptr<CEdge>& e) { return e->m_kind == CEdge::kStraight; });
    std::unique_ptr<CVQShape> shape;
    if (straight) {
        const int count = int(m_edges.size()) + (closed ? 0 : 1);
        auto polygon = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, count, closed);
        int i = 0;
        for (const auto& edge : m_edges)
            polygon->SetShapePoint(i++, edge->m_start);
        if (!closed)
            polygon->SetShapePoint(i, m_edges.back()->m_end);
        shape = std::move(polygon);
        m_edges.clear();
    } else {
        CEdgeList edges;
        edges.reserve(m_edges.size());
        for (auto& edge : m_edges)
            edges.push_back(std::move(edge));
        m_edges.clear();
        shape = std::make_unique<CVQMetaPolyShape>(std::move(edges));
    }
    if (attributeSource) {
        shape->SetPenModel(attributeSource->GetPenModel());
        if (closed)
            shape->SetFillModel(attributeSource->GetFillModel());
    }
    shape->UpdateExtents();
    shape->SetDatumCode(CVQShape::kDatumDefault);
    return shape;
}

// ---- the two-outline workspace --------------------------------------------------------------------

bool CMetaContext::LoadAndSplit(const CVQShape& shape1, const CVQShape& shape0)
{
    const CVQShape* shapes[2] = {&shape0, &shape1};
    for (int k = 0; k < 2; ++k) {
        m_pShapes[k] = shapes[k];
        m_edgeLists[k].clear();
        m_outlines[k].Load(*shapes[k]);
        for (const auto& edge : m_outlines[k].Edges()) {
            std::unique_ptr<CEdge> copy = edge->Clone();
            const LongRect bounds = BoundsOf(*copy);
            m_edgeLists[k].push_back(WorkEdge{std::move(copy), bounds});
        }
    }

    bool crossed = false;
    CEdge::ResetPendingSide();
    CEdgeList pieces1;
    CEdgeList pieces0;
    for (auto n1 = m_edgeLists[1].begin(); n1 != m_edgeLists[1].end(); ++n1) {
        for (auto n0 = m_edgeLists[0].begin(); n0 != m_edgeLists[0].end(); ++n0) {
            if (!BoxesMeet(n1->bounds, n0->bounds))
                continue;
            pieces1.clear();
            pieces0.clear();
            const int found = n1->edge->IntersectAndSplit(*n0->edge, &pieces1, &pieces0, false);
            if (found == 2 || !pieces1.empty() || !pieces0.empty())
                crossed = true;
            if (!pieces1.empty()) {
                n1->bounds = BoundsOf(*n1->edge);
                auto at = std::next(n1);
                for (auto& piece : pieces1) {
                    const LongRect b = BoundsOf(*piece);
                    at = std::next(m_edgeLists[1].insert(at, WorkEdge{std::move(piece), b}));
                }
            }
            if (!pieces0.empty()) {
                n0->bounds = BoundsOf(*n0->edge);
                auto at = std::next(n0);
                for (auto& piece : pieces0) {
                    const LongRect b = BoundsOf(*piece);
                    at = std::next(m_edgeLists[0].insert(at, WorkEdge{std::move(piece), b}));
                }
            }
        }
    }
    return crossed;
}

void CMetaContext::EndPairOperation()
{
    for (int k = 0; k < 2; ++k) {
        m_edgeLists[k].clear();
        m_outlines[k].Clear();
        m_pShapes[k] = nullptr;
    }
    m_edges.clear();
}

int CMetaContext::ClassifyEdge(const CEdge& edge, int k) const
{
    const OutlineProbe& outline = m_outlines[k];
    int c = outline.Classify(edge.m_start);
    if (c != kOnOutline)
        return c;
    c = outline.Classify(edge.m_end);
    if (c != kOnOutline)
        return c;
    LongPoint mid;
    edge.GetMidPoint(mid);
    return outline.Classify(mid);
}

std::unique_ptr<CEdge> CMetaContext::TakeEdge(Position& node, int k, bool reverse)
{
    WorkList& list = m_edgeLists[k];
    std::unique_ptr<CEdge> edge = std::move(node->edge);
    if (!reverse) {
        node = list.erase(node);
        if (node == list.end())
            node = list.begin();
    } else {
        const bool atHead = node == list.begin();
        const Position previous = atHead ? list.end() : std::prev(node);
        list.erase(node);
        node = atHead ? (list.empty() ? list.end() : std::prev(list.end())) : previous;
    }
    return edge;
}

bool CMetaContext::ChainClosesExactly() const
{
    return !m_edges.empty() && m_edges.front()->m_start == m_edges.back()->m_end;
}
