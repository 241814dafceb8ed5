#include "tools/OutlineSubtract.h"

#include "kernel/LongRect.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"

#include <algorithm>
#include <cstdint>

namespace {

// The half-plane polygons reach this far past the target's extents.
constexpr std::int64_t kHalfPlaneMargin = 0x140000;

Fixed ClampToFixed(std::int64_t v)
{
    return Fixed(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

bool IsPlainLine(const CVQShape& shape)
{
    return shape.GetRuntimeClass() == RUNTIME_CLASS(CVQLineShape);
}

}  // namespace

bool CSubContext::IsSubtractable(const CVQShape& shape)
{
    if (shape.m_locked)
        return false;
    if (shape.IsClosed() && shape.GetArea(ScalePair{1, 1}) != 0.0L && !shape.HasAreaLabel())
        return true;
    return IsPlainLine(shape);
}

bool CSubContext::CanSubtract(const CVQShape& cutter, const std::vector<CVQShape*>& others)
{
    if (!IsSubtractable(cutter))
        return false;
    const LongRect extents = cutter.GetExtents();
    return std::any_of(others.begin(), others.end(), [&](const CVQShape* other) {
        LongRect common;
        return other && other != &cutter && IsSubtractable(*other)
               && IntersectLongRects(other->GetExtents(), extents, common);
    });
}

void CSubContext::Subtract(const CVQShape& cutter, std::vector<CVQShape*>& targets,
                           std::vector<std::unique_ptr<CVQShape>>& results)
{
    m_cutFailed = false;
    if (!IsSubtractable(cutter))
        return;
    std::vector<CVQShape*> cut;
    for (CVQShape* target : targets) {
        if (target && target != &cutter && IsSubtractable(*target) && CutTarget(*target, cutter, results))
            cut.push_back(target);
    }
    targets.swap(cut);
}

bool CSubContext::CutTarget(const CVQShape& target, const CVQShape& cutter,
                            std::vector<std::unique_ptr<CVQShape>>& results)
{
    auto fail = [this] {
        m_results.clear();
        return false;
    };
    m_results.clear();
    if (IsPlainLine(cutter)) {
        // A line splits the target by cutting away first the one side of it,
        // then the other. The Ctrl key plays no part: the cut never puts the
        // half-plane polygons themselves in the target's place.
        const LongPoint c0 = cutter.GetShapePoint(0);
        const LongPoint c1 = cutter.GetShapePoint(1);
        std::unique_ptr<CVQPolygonShape> poly1 = MakeHalfPlanePolygon(target, c0, c1, true);
        if (!poly1)
            return fail();
        if (!CutPair(target, *poly1))
            return fail();
        std::unique_ptr<CVQPolygonShape> poly0 = MakeHalfPlanePolygon(target, c0, c1, false);
        if (!poly0 || !CutPair(target, *poly0))
            return fail();
    } else {
        if (!cutter.IsClosed() || !CutPair(target, cutter))
            return fail();
    }
    for (auto& built : m_results)
        results.push_back(std::move(built));
    m_results.clear();
    return true;
}

std::unique_ptr<CVQPolygonShape> CSubContext::MakeHalfPlanePolygon(const CVQShape& target, const LongPoint& a,
                                                                   const LongPoint& b, bool side)
{
    const LongRect e = target.GetExtents();
    LongRect r;
    r.left = ClampToFixed(std::int64_t(e.left) - kHalfPlaneMargin);
    r.top = ClampToFixed(std::int64_t(e.top) - kHalfPlaneMargin);
    r.right = ClampToFixed(std::int64_t(e.right) + kHalfPlaneMargin);
    r.bottom = ClampToFixed(std::int64_t(e.bottom) + kHalfPlaneMargin);

    std::vector<LongPoint> points;
    int crossings = 0;
    int i = 0;
    for (; i < 4; ++i) {
        const LongPoint from = r.GetCorner(i == 0 ? 3 : i - 1);
        const LongPoint to = r.GetCorner(i);
        LongPoint x;
        if (IntersectLines(a, b, from, to, x)) {
            const bool horizontal = i == 1 || i == 3;
            const bool within = horizontal ? (r.left <= x.x && x.x <= r.right) : (r.top <= x.y && x.y <= r.bottom);
            if (within) {
                points.push_back(x);
                ++crossings;
            }
        }
        if (crossings == 2)
            break;
        if ((crossings == 0 && !side) || (crossings == 1 && side))
            points.push_back(to);
    }
    if (crossings < 2)
        return nullptr;
    if (!side)
        for (int c = i; c < 4; ++c)
            points.push_back(r.GetCorner(c));
    auto polygon = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, int(points.size()), true);
    for (size_t p = 0; p < points.size(); ++p)
        polygon->SetShapePoint(int(p), points[p]);
    polygon->UpdateExtents();
    return polygon;
}

bool CSubContext::CutPair(const CVQShape& target, const CVQShape& cutter)
{
    if (!LoadAndSplit(target, cutter)) {
        EndPairOperation();
        return false;
    }
    m_edges.clear();
    int k = 1;
    bool reverse = false;
    Position node = m_edgeLists[1].begin();
    bool result = false;
    while (!m_edgeLists[k].empty()) {
        std::unique_ptr<CEdge> edge = TakeEdge(node, k, reverse);
        if (reverse)
            edge->Reverse();
        const int where = ClassifyEdge(*edge, 1 - k);
        if (Kept(k, where)) {
            const LongPoint end = edge->m_end;
            m_edges.push_back(std::move(edge));
            if (m_edgeLists[k].empty()) {
                if (std::unique_ptr<CEdge> next = FindContinuation(end, node, k, reverse)) {
                    if (reverse)
                        next->Reverse();
                    m_edges.push_back(std::move(next));
                }
            }
        } else if (!m_edges.empty()) {
            const LongPoint start = edge->m_start;
            edge.reset();
            std::unique_ptr<CEdge> next = FindContinuation(start, node, k, reverse);
            if (!next) {
                m_cutFailed = true;
                EndPairOperation();
                return false;
            }
            if (reverse)
                next->Reverse();
            m_edges.push_back(std::move(next));
        }
        if (ChainClosesExactly()) {
            m_results.push_back(CreateShapeFromEdges(&target, true));
            result = true;
            k = 1;
            reverse = false;
            node = m_edgeLists[1].begin();
        }
    }
    // Edges kept but never closed into an outline: the walk ended short.
    if (!m_edges.empty())
        m_cutFailed = true;
    EndPairOperation();
    return result;
}

std::unique_ptr<CEdge> CSubContext::FindContinuation(const LongPoint& point, Position& node, int& k, bool& reverse)
{
    reverse = false;
    const int j = 1 - k;
    Position fallback = m_edgeLists[j].end();
    bool fallbackReverse = false;
    Position chosen = m_edgeLists[j].end();
    bool chosenReverse = false;
    for (auto it = m_edgeLists[j].begin(); it != m_edgeLists[j].end(); ++it) {
        const CEdge& edge = *it->edge;
        if (edge.m_end != point && edge.m_start != point)
            continue;
        const int where = ClassifyEdge(edge, k);
        if (where == kOnOutline) {
            fallback = it;
            fallbackReverse = edge.m_end == point;
            continue;
        }
        if (Kept(j, where)) {
            chosen = it;
            chosenReverse = edge.m_end == point;
            break;
        }
    }
    if (chosen == m_edgeLists[j].end()) {
        if (fallback == m_edgeLists[j].end())
            return nullptr;
        chosen = fallback;
        chosenReverse = fallbackReverse;
    }
    reverse = chosenReverse;
    k = j;
    node = chosen;
    return TakeEdge(node, k, reverse);
}
