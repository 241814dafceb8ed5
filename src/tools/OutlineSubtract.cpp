#include "tools/OutlineSubtract.h"

#include "kernel/LongRect.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"

#include <algorithm>
#include <cstdint>
#include <optional>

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
    FileEdgeEnds();
    m_edges.clear();
    int k = 1;
    bool reverse = false;
    Position node = m_edgeLists[1].begin();
    bool result = false;
    // Appends an edge to the chain; then, where the other outline goes on
    // from its end with an edge the walk keeps, the walk turns onto it.
    // Where the outlines cross, the edge that would come next is not kept
    // anyway; where they only touch (a cutter touching the target's
    // outline from within), both may go on, and keeping to one outline
    // would walk round a piece the cutter has cut off: each piece is
    // walked round on its own.
    const auto append = [&](std::unique_ptr<CEdge> edge) {
        m_edges.push_back(std::move(edge));
        while (!ChainClosesExactly()) {
            std::unique_ptr<CEdge> next = TurnAt(m_edges.back()->m_end, node, k, reverse);
            if (!next)
                break;
            if (reverse)
                next->Reverse();
            m_edges.push_back(std::move(next));
        }
    };
    while (!m_edgeLists[k].empty()) {
        const std::uint8_t shared = node->shared;
        std::unique_ptr<CEdge> edge = TakeEdge(node, k, reverse);
        if (reverse)
            edge->Reverse();
        const int where = shared != kNotShared ? kOnOutline : ClassifyEdge(*edge, 1 - k);
        if (Kept(k, where, shared)) {
            append(std::move(edge));
            if (m_edgeLists[k].empty() && !ChainClosesExactly()) {
                if (std::unique_ptr<CEdge> next = FindContinuation(m_edges.back()->m_end, node, k, reverse)) {
                    if (reverse)
                        next->Reverse();
                    append(std::move(next));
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
            append(std::move(next));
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

std::unique_ptr<CEdge> CSubContext::TurnAt(const LongPoint& point, Position& node, int& k, bool& reverse)
{
    const int j = 1 - k;
    // The target is walked in its own direction; the cutter against the
    // target's where both run the same way round, so that every piece
    // keeps the target's direction.
    const bool against = j == 0 && Orientation(0) == Orientation(1);
    const std::optional<Position> at = FindAt(j, point, !against);
    if (!at)
        return nullptr;
    const WorkEdge& w = **at;
    const int where = w.shared != kNotShared ? kOnOutline : ClassifyEdge(*w.edge, k);
    if (!Kept(j, where, w.shared))
        return nullptr;
    k = j;
    reverse = against;
    node = *at;
    return TakeEdge(node, k, reverse);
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
        const int where = it->shared != kNotShared ? kOnOutline : ClassifyEdge(edge, k);
        if (Kept(j, where, it->shared)) {
            chosen = it;
            chosenReverse = edge.m_end == point;
            break;
        }
        if (where == kOnOutline) {
            fallback = it;
            fallbackReverse = edge.m_end == point;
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
