#include "tools/OutlineAdd.h"

#include "kernel/LongRect.h"
#include "model/VQShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool CAddContext::IsUnitable(const CVQShape& shape)
{
    return !shape.m_locked && shape.IsClosed() && shape.GetNumEdges() > 0 && shape.GetArea(ScalePair{1, 1}) != 0.0L;
}

bool CAddContext::CanUnite(const CVQShape& shape, const std::vector<CVQShape*>& others)
{
    if (!IsUnitable(shape))
        return false;
    const LongRect extents = shape.GetExtents();
    return std::any_of(others.begin(), others.end(), [&](const CVQShape* other) {
        LongRect common;
        return other && other != &shape && IsUnitable(*other)
               && IntersectLongRects(other->GetExtents(), extents, common);
    });
}

void CAddContext::Unite(std::unique_ptr<CVQShape> shape, std::vector<CVQShape*>& candidates,
                        std::vector<std::unique_ptr<CVQShape>>& results)
{
    if (!shape || !IsUnitable(*shape))
        return;
    auto drop = [&candidates](CVQShape* p) {
        candidates.erase(std::remove(candidates.begin(), candidates.end(), p), candidates.end());
    };
    std::vector<CVQShape*> pending = candidates;
    while (!pending.empty()) {
        std::vector<CVQShape*> pass;
        pass.swap(pending);
        bool merged = false;
        for (CVQShape* p : pass) {
            if (!p || p == shape.get() || !IsUnitable(*p)) {
                drop(p);
            } else if (shape->IsClosed() && MergePair(*p, *shape)) {
                for (auto& built : m_results)
                    results.push_back(std::move(built));
                m_results.clear();
                // The outline built last is the new working union; the ones
                // before it stay as separate objects.
                shape = std::move(results.back());
                results.pop_back();
                merged = true;
            } else {
                pending.push_back(p);
            }
        }
        if (!merged)
            break;
    }
    for (CVQShape* p : pending)
        drop(p);
    results.push_back(std::move(shape));
}

namespace {

// Where the two outlines run along one stretch, the union keeps it once
// when both lie on the same side of it (from the union built so far,
// list 0) and not at all when they lie on either side: it is then inside
// the union.
bool DropsShared(int k, std::uint8_t shared, std::uint8_t sameSide)
{
    return shared != 0 && (shared != sameSide || k == 1);
}

}  // namespace

bool CAddContext::MergePair(const CVQShape& candidate, const CVQShape& unionShape)
{
    if (!LoadAndSplit(candidate, unionShape, true)) {
        EndPairOperation();
        return false;
    }
    m_edges.clear();
    bool merged = false;
    bool started = false;
    int k = 1;
    bool reverse = false;
    Position node = m_edgeLists[1].begin();
    while (!m_edgeLists[k].empty()) {
        const std::uint8_t shared = node->shared;
        std::unique_ptr<CEdge> edge = TakeEdge(node, k, reverse);
        if (reverse)
            edge->Reverse();
        const int where = DropsShared(k, shared, kSharedSameSide) ? kInside : ClassifyEdge(*edge, 1 - k);
        if (where != kInside) {
            const LongPoint end = edge->m_end;
            m_edges.push_back(std::move(edge));
            if (m_edgeLists[k].empty()) {
                if (std::unique_ptr<CEdge> next = FindContinuation(end, node, k, reverse)) {
                    if (reverse)
                        next->Reverse();
                    m_edges.push_back(std::move(next));
                    started = true;
                }
            }
        } else {
            if (m_edges.empty())
                continue;
            // The chain left the other shape's outside where this edge starts.
            const LongPoint start = edge->m_start;
            edge.reset();
            std::unique_ptr<CEdge> next = FindContinuation(start, node, k, reverse);
            if (!next)
                break;
            if (reverse)
                next->Reverse();
            m_edges.push_back(std::move(next));
            started = true;
        }
        if (started && ChainClosesExactly()) {
            m_results.push_back(CreateShapeFromEdges(&candidate, true));
            merged = true;
            k = 1;
            reverse = false;
            node = m_edgeLists[1].begin();
        }
    }
    EndPairOperation();
    if (m_results.size() > 1)
        SortOutHoles();
    return merged;
}

void CAddContext::SortOutHoles()
{
    // The union's outline is the largest; it goes last, to be the working
    // union.
    const auto largest = std::max_element(m_results.begin(), m_results.end(), [](const auto& a, const auto& b) {
        return std::fabs(a->GetArea(ScalePair{1, 1})) < std::fabs(b->GetArea(ScalePair{1, 1}));
    });
    std::rotate(largest, std::next(largest), m_results.end());
    OutlineProbe outer;
    outer.Load(*m_results.back());
    for (std::size_t i = 0; i + 1 < m_results.size(); ++i) {
        CVQShape& ring = *m_results[i];
        // The first point of its outline off the union's outline tells.
        int where = kOnOutline;
        for (int e = 0; e < ring.GetNumEdges() && where == kOnOutline; ++e) {
            const std::unique_ptr<CEdge> edge = ring.CreateEdge(e);
            LongPoint mid;
            where = edge ? outer.Classify(edge->GetMidPoint(mid)) : kOnOutline;
        }
        // A hole: the union covers nothing there, and a fill would.
        if (where == kInside)
            ring.SetFillModel(FillModel{});
    }
}

std::unique_ptr<CEdge> CAddContext::FindContinuation(const LongPoint& point, Position& node, int& k, bool& reverse)
{
    reverse = false;
    const int j = 1 - k;
    // An edge outside the other outline; else one along it (where the
    // outlines cross twice within a short way, the piece between the two
    // crossings runs along both).
    Position fallback = m_edgeLists[j].end();
    bool fallbackReverse = false;
    for (auto it = m_edgeLists[j].begin(); it != m_edgeLists[j].end(); ++it) {
        const CEdge& edge = *it->edge;
        if (edge.m_end != point && edge.m_start != point)
            continue;
        const int where = it->shared != kNotShared ? (DropsShared(j, it->shared, kSharedSameSide) ? kInside : kOutside)
                                                   : ClassifyEdge(edge, k);
        if (where == kOnOutline && fallback == m_edgeLists[j].end()) {
            fallback = it;
            fallbackReverse = edge.m_end == point;
        }
        if (where != kOutside)
            continue;
        reverse = edge.m_end == point;
        k = j;
        node = it;
        return TakeEdge(node, k, reverse);
    }
    if (fallback == m_edgeLists[j].end())
        return nullptr;
    reverse = fallbackReverse;
    k = j;
    node = fallback;
    return TakeEdge(node, k, reverse);
}
