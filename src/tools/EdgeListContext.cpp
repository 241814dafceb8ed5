#include "tools/EdgeListContext.h"

#include "model/VQMetaPolyShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <optional>
#include <unordered_map>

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

// The box grown by the margin on every side, within the coordinate range.
LongRect Grown(const LongRect& r, std::int64_t margin)
{
    return LongRect{ClampToFixed(std::int64_t(r.left) - margin), ClampToFixed(std::int64_t(r.top) - margin),
                    ClampToFixed(std::int64_t(r.right) + margin), ClampToFixed(std::int64_t(r.bottom) + margin)};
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

// A box spanning more bands or cells than this is listed for every query
// rather than filed in each.
constexpr std::int64_t kMaxBandsPerBox = 32;
constexpr std::int64_t kMaxCellsPerBox = 64;

// How far a straight piece cut off an edge may stray past the edge's own
// box: the crossing lies within the two edges' boxes grown by a unit, and
// a point that rounds near an end is taken for the end.
constexpr std::int64_t kPieceSlack = 0x10000;

struct Span {
    std::int64_t low, high;
};

Span SpanOf(const LongRect& box, bool alongY, std::int64_t reach)
{
    const std::int64_t a = alongY ? box.top : box.left;
    const std::int64_t b = alongY ? box.bottom : box.right;
    return {std::min(a, b) - reach, std::max(a, b) + reach};
}

// The two ascending lists merged, without repeats, into out.
void MergeAscending(const std::uint32_t* a, std::size_t na, const std::vector<std::uint32_t>& b,
                    std::vector<std::uint32_t>& out)
{
    out.clear();
    out.reserve(na + b.size());
    std::set_union(a, a + na, b.begin(), b.end(), std::back_inserter(out));
}

// Which side of the line p-q the point s lies on: 1, -1, or 0 on it.
int SideOf(const LongPoint& p, const LongPoint& q, const LongPoint& s)
{
    const __int128 v = (__int128(q.x) - p.x) * (__int128(s.y) - p.y) - (__int128(q.y) - p.y) * (__int128(s.x) - p.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Two straight edges that cross (the ends of each strictly on either side
// of the other) where the edge rule cut neither: the crossing lies within
// the point tolerance of an end of each, or ends of the two lie within the
// tolerance of each other, as happens on outlines whose edges are only a
// few times the tolerance long. Both are cut at one point, so that the
// outlines share it: the end of either that the crossing lies near, else
// the crossing itself. False, and nothing cut, when they do not cross so.
bool SplitAtLostCrossing(CEdge& a, CEdge& b, CEdgeList& piecesOfA, CEdgeList& piecesOfB)
{
    if (a.m_kind != CEdge::kStraight || b.m_kind != CEdge::kStraight)
        return false;
    if (SideOf(a.m_start, a.m_end, b.m_start) * SideOf(a.m_start, a.m_end, b.m_end) >= 0
        || SideOf(b.m_start, b.m_end, a.m_start) * SideOf(b.m_start, b.m_end, a.m_end) >= 0)
        return false;
    const __int128 ax = __int128(a.m_end.x) - a.m_start.x, ay = __int128(a.m_end.y) - a.m_start.y;
    const __int128 bx = __int128(b.m_end.x) - b.m_start.x, by = __int128(b.m_end.y) - b.m_start.y;
    const __int128 sx = __int128(b.m_start.x) - a.m_start.x, sy = __int128(b.m_start.y) - a.m_start.y;
    const long double t = (long double)(sx * by - sy * bx) / (long double)(ax * by - ay * bx);
    const LongPoint x{Fixed(std::llround((long double)a.m_start.x + t * (long double)ax)),
                      Fixed(std::llround((long double)a.m_start.y + t * (long double)ay))};
    LongPoint at = x;
    for (const LongPoint& end : {a.m_start, a.m_end, b.m_start, b.m_end}) {
        if (IsNearPoint(x, end)) {
            at = end;
            break;
        }
    }
    if (at != a.m_start && at != a.m_end) {
        piecesOfA.push_back(std::make_unique<CEdge>(at, a.m_end));
        a.m_end = at;
    }
    if (at != b.m_start && at != b.m_end) {
        piecesOfB.push_back(std::make_unique<CEdge>(at, b.m_end));
        b.m_end = at;
    }
    return true;
}

}  // namespace

std::size_t OutlineProbe::s_bandsMinimum = 48;
std::size_t CMetaContext::s_gridMinimum = 48;

// ---- boxes by bands and by cells -----------------------------------------------------------------------

void BoxBands::Clear()
{
    m_count = 0;
    m_starts.clear();
    m_boxes.clear();
    m_long.clear();
}

void BoxBands::Build(const std::vector<LongRect>& boxes, bool alongY, std::int64_t reach)
{
    Clear();
    if (boxes.empty())
        return;
    std::int64_t low = INT64_MAX, high = INT64_MIN;
    for (const LongRect& box : boxes) {
        const Span s = SpanOf(box, alongY, reach);
        low = std::min(low, s.low);
        high = std::max(high, s.high);
    }
    // About one band for each box.
    const std::int64_t wanted = std::clamp<std::int64_t>(std::int64_t(boxes.size()), 1, std::int64_t(1) << 20);
    m_origin = low;
    m_size = std::max<std::int64_t>(1, (high - low) / wanted + 1);
    m_count = (high - low) / m_size + 1;
    m_starts.assign(std::size_t(m_count) + 1, 0);
    const auto bandsOf = [&](const LongRect& box, std::int64_t& first, std::int64_t& last) {
        const Span s = SpanOf(box, alongY, reach);
        first = (s.low - m_origin) / m_size;
        last = (s.high - m_origin) / m_size;
        return last - first + 1 <= kMaxBandsPerBox;
    };
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::int64_t first = 0, last = 0;
        if (!bandsOf(boxes[i], first, last)) {
            m_long.push_back(std::uint32_t(i));
            continue;
        }
        for (std::int64_t b = first; b <= last; ++b)
            ++m_starts[std::size_t(b) + 1];
    }
    for (std::size_t b = 1; b < m_starts.size(); ++b)
        m_starts[b] += m_starts[b - 1];
    m_boxes.resize(m_starts.back());
    std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::int64_t first = 0, last = 0;
        if (!bandsOf(boxes[i], first, last))
            continue;
        for (std::int64_t b = first; b <= last; ++b)
            m_boxes[next[std::size_t(b)]++] = std::uint32_t(i);
    }
}

void BoxBands::Near(std::int64_t v, std::vector<std::uint32_t>& out) const
{
    if (m_count == 0 || v < m_origin || v > m_origin + (m_count - 1) * m_size + (m_size - 1)) {
        out = m_long;
        return;
    }
    const std::size_t b = std::size_t((v - m_origin) / m_size);
    MergeAscending(m_boxes.data() + m_starts[b], m_starts[b + 1] - m_starts[b], m_long, out);
}

void BoxGrid::Clear()
{
    m_columns = m_rows = 0;
    m_starts.clear();
    m_boxes.clear();
    m_long.clear();
    m_stamps.clear();
    m_stamp = 0;
}

void BoxGrid::Build(const std::vector<LongRect>& boxes, std::int64_t reach, const std::vector<bool>& everywhere)
{
    Clear();
    const auto listedAlways = [&](std::size_t i) { return i < everywhere.size() && everywhere[i]; };
    std::int64_t left = INT64_MAX, top = INT64_MAX, right = INT64_MIN, bottom = INT64_MIN;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        if (listedAlways(i))
            continue;
        const LongRect& box = boxes[i];
        const Span x = SpanOf(box, false, reach), y = SpanOf(box, true, reach);
        left = std::min(left, x.low);
        right = std::max(right, x.high);
        top = std::min(top, y.low);
        bottom = std::max(bottom, y.high);
    }
    m_stamps.assign(boxes.size(), 0);
    if (left > right) {
        for (std::size_t i = 0; i < boxes.size(); ++i)
            m_long.push_back(std::uint32_t(i));
        return;
    }
    const double width = double(right - left) + 1.0, height = double(bottom - top) + 1.0;
    const double cells = double(std::min<std::size_t>(boxes.size(), std::size_t(1) << 22));
    m_size = std::max<std::int64_t>(1, std::int64_t(std::ceil(std::max({std::sqrt(width * height / cells),
                                                                          width / 4096.0, height / 4096.0}))));
    m_originX = left;
    m_originY = top;
    m_columns = (right - left) / m_size + 1;
    m_rows = (bottom - top) / m_size + 1;
    const auto cellsOf = [&](const LongRect& box, std::int64_t& x0, std::int64_t& y0, std::int64_t& x1,
                             std::int64_t& y1) {
        const Span x = SpanOf(box, false, reach), y = SpanOf(box, true, reach);
        x0 = (x.low - m_originX) / m_size;
        x1 = (x.high - m_originX) / m_size;
        y0 = (y.low - m_originY) / m_size;
        y1 = (y.high - m_originY) / m_size;
        return (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxCellsPerBox;
    };
    m_starts.assign(std::size_t(m_columns * m_rows) + 1, 0);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (listedAlways(i) || !cellsOf(boxes[i], x0, y0, x1, y1)) {
            m_long.push_back(std::uint32_t(i));
            continue;
        }
        for (std::int64_t y = y0; y <= y1; ++y)
            for (std::int64_t x = x0; x <= x1; ++x)
                ++m_starts[std::size_t(y * m_columns + x) + 1];
    }
    for (std::size_t c = 1; c < m_starts.size(); ++c)
        m_starts[c] += m_starts[c - 1];
    m_boxes.resize(m_starts.back());
    std::vector<std::uint32_t> next(m_starts.begin(), m_starts.end() - 1);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        std::int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        if (listedAlways(i) || !cellsOf(boxes[i], x0, y0, x1, y1))
            continue;
        for (std::int64_t y = y0; y <= y1; ++y)
            for (std::int64_t x = x0; x <= x1; ++x)
                m_boxes[next[std::size_t(y * m_columns + x)]++] = std::uint32_t(i);
    }
}

void BoxGrid::Near(const LongRect& r, std::vector<std::uint32_t>& out) const
{
    out.clear();
    if (m_stamps.empty())
        return;
    if (++m_stamp == 0) {
        std::fill(m_stamps.begin(), m_stamps.end(), 0);
        m_stamp = 1;
    }
    const auto take = [&](std::uint32_t i) {
        if (m_stamps[i] != m_stamp) {
            m_stamps[i] = m_stamp;
            out.push_back(i);
        }
    };
    const Span x = SpanOf(r, false, 0), y = SpanOf(r, true, 0);
    const std::int64_t x0 = std::max<std::int64_t>(0, (x.low - m_originX) / m_size - (x.low < m_originX ? 1 : 0));
    const std::int64_t y0 = std::max<std::int64_t>(0, (y.low - m_originY) / m_size - (y.low < m_originY ? 1 : 0));
    const std::int64_t x1 = std::min<std::int64_t>(m_columns - 1, (x.high - m_originX) / m_size);
    const std::int64_t y1 = std::min<std::int64_t>(m_rows - 1, (y.high - m_originY) / m_size);
    if (m_columns > 0 && x.high >= m_originX && y.high >= m_originY) {
        for (std::int64_t row = y0; row <= y1; ++row) {
            for (std::int64_t column = x0; column <= x1; ++column) {
                const std::size_t c = std::size_t(row * m_columns + column);
                for (std::uint32_t k = m_starts[c]; k < m_starts[c + 1]; ++k)
                    take(m_boxes[k]);
            }
        }
    }
    for (const std::uint32_t i : m_long)
        take(i);
    std::sort(out.begin(), out.end());
}

// ---- the outline kept for classification --------------------------------------------------------

void OutlineProbe::Load(const CVQShape& shape)
{
    const int n = shape.GetNumEdges();
    std::vector<std::unique_ptr<CEdge>> edges;
    edges.reserve(size_t(std::max(0, n)));
    for (int i = 0; i < n; ++i) {
        if (std::unique_ptr<CEdge> edge = shape.CreateEdge(i))
            edges.push_back(std::move(edge));
    }
    Load(std::move(edges), shape.GetExtents());
}

void OutlineProbe::Load(std::vector<std::unique_ptr<CEdge>> edges, const LongRect& extents)
{
    Clear();
    m_extents = extents;
    m_edges = std::move(edges);
    m_bounds.reserve(m_edges.size());
    for (const auto& edge : m_edges) {
        m_straight = m_straight && edge->m_kind == CEdge::kStraight;
        m_bounds.push_back(BoundsOf(*edge));
    }
    // A ray along x meets an edge whose box, grown by the margin, reaches
    // the ray's line grown by the margin; along y the same.
    m_banded = m_edges.size() >= s_bandsMinimum;
    if (m_banded) {
        m_rows.Build(m_bounds, true, 2 * kBoundsMargin);
        m_columns.Build(m_bounds, false, 2 * kBoundsMargin);
    }
}

void OutlineProbe::Clear()
{
    m_edges.clear();
    m_bounds.clear();
    m_banded = false;
    m_straight = true;
    m_rows.Clear();
    m_columns.Clear();
}

namespace {

// How far from a straight edge a point still lies on it for the close
// classification: the grid rounding of a crossing and of a midpoint.
constexpr std::int64_t kCloseTolerance = 2;

// Whether the point lies within kCloseTolerance of the segment a-b.
bool NearSegment(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    const __int128 dx = __int128(b.x) - a.x, dy = __int128(b.y) - a.y;
    const __int128 px = __int128(p.x) - a.x, py = __int128(p.y) - a.y;
    const __int128 along = px * dx + py * dy;
    const __int128 length2 = dx * dx + dy * dy;
    const auto closeTo = [](const LongPoint& p, const LongPoint& q) {
        const __int128 ex = __int128(p.x) - q.x, ey = __int128(p.y) - q.y;
        return ex * ex + ey * ey <= __int128(kCloseTolerance * kCloseTolerance);
    };
    if (along <= 0 || length2 == 0)
        return closeTo(p, a);
    if (along >= length2)
        return closeTo(p, b);
    const __int128 cross = px * dy - py * dx;
    const long double distance = std::fabs((long double)cross) / std::sqrt((long double)length2);
    return distance <= (long double)kCloseTolerance;
}

} // namespace

int OutlineProbe::ClassifyAmongStraightEdges(const LongPoint& point, bool closely) const
{
    // Where the edge a-b crosses the height of the point, against the point:
    // the sign of (crossing x - point x), times the sign of b.y - a.y, in
    // wide arithmetic (the products of two coordinate differences need up
    // to 66 bits).
    const auto crossesRight = [&point](const LongPoint& a, const LongPoint& b) {
        const __int128 dy = __int128(b.y) - a.y;
        const __int128 side = (__int128(point.y) - a.y) * (__int128(b.x) - a.x) - (__int128(point.x) - a.x) * dy;
        return dy > 0 ? side > 0 : side < 0;
    };
    const LongRect at = MakeLongRect(point, point);
    bool inside = false;
    const auto meet = [&](std::size_t i) {
        const CEdge& edge = *m_edges[i];
        if (BoxesMeet(m_bounds[i], at)
            && (closely ? NearSegment(point, edge.m_start, edge.m_end) : edge.ContainsPoint(point)))
            return true;
        const LongPoint& a = edge.m_start;
        const LongPoint& b = edge.m_end;
        if ((a.y > point.y) != (b.y > point.y) && crossesRight(a, b))
            inside = !inside;
        return false;
    };
    if (m_banded) {
        m_rows.Near(point.y, m_near);
        for (const std::uint32_t i : m_near)
            if (meet(i))
                return kOnOutline;
    } else {
        for (std::size_t i = 0; i < m_edges.size(); ++i)
            if (meet(i))
                return kOnOutline;
    }
    return inside ? kInside : kOutside;
}

int OutlineProbe::Classify(const LongPoint& point) const
{
    if (point.x < m_extents.left || point.y < m_extents.top || point.x > m_extents.right
        || point.y > m_extents.bottom)
        return kOutside;
    if (m_straight)
        return ClassifyAmongStraightEdges(point);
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
    for (int r = 0; r < 4; ++r) {
        CEdge ray(point, ends[r]);
        const LongRect rayBox = MakeLongRect(ray.m_start, ray.m_end);
        CEdge::ResetPendingSide();
        int counter = 0;
        // Whether the ray runs through a vertex where a curved edge meets
        // it: where the ray only touches the outline there (a tangent
        // point split into a vertex) the weights of the two edges need not
        // cancel, and another ray decides.
        bool throughCurvedVertex = false;
        const auto onRay = [&](const LongPoint& v) {
            if (r < 2) {
                return std::llabs(std::int64_t(v.y) - point.y) <= kPointTolerance
                       && (r == 0 ? v.x >= point.x : v.x <= point.x);
            }
            return std::llabs(std::int64_t(v.x) - point.x) <= kPointTolerance
                   && (r == 2 ? v.y >= point.y : v.y <= point.y);
        };
        // The edges in the order of the outline, those far from the ray
        // skipped: an edge whose box stays clear of the ray neither holds
        // the point nor meets the ray, and leaves the vertex pairing alone.
        const auto meet = [&](std::size_t i) {
            if (!BoxesMeet(m_bounds[i], rayBox))
                return false;
            CEdge& edge = *m_edges[i];
            if (edge.ContainsPoint(point))
                return true;
            if (edge.m_kind != CEdge::kStraight && (onRay(edge.m_start) || onRay(edge.m_end)))
                throughCurvedVertex = true;
            counter += edge.IntersectAndSplit(ray, nullptr, nullptr, false);
            return false;
        };
        if (m_banded) {
            if (r < 2)
                m_rows.Near(point.y, m_near);
            else
                m_columns.Near(point.x, m_near);
            for (const std::uint32_t i : m_near)
                if (meet(i))
                    return kOnOutline;
        } else {
            for (std::size_t i = 0; i < m_edges.size(); ++i)
                if (meet(i))
                    return kOnOutline;
        }
        result = (counter & 2) ? kInside : kOutside;
        const bool paired = CEdge::PendingSide() == 0;
        CEdge::ResetPendingSide();
        if (paired && !throughCurvedVertex)
            break;
    }
    return result;
}

int OutlineProbe::ClassifyClosely(const LongPoint& point) const
{
    if (!m_straight)
        return Classify(point);
    if (point.x < m_extents.left || point.y < m_extents.top || point.x > m_extents.right
        || point.y > m_extents.bottom)
        return kOutside;
    return ClassifyAmongStraightEdges(point, true);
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
        // Never into one edge that ends where it starts: the two halves of
        // a circle would become a whole-circle edge, which alone is no
        // closed outline.
        const auto mergeable = [](const CEdge& a, const CEdge& b) { return a.m_start != b.m_end; };
        auto previous = m_edges.begin();
        for (auto it = std::next(previous); it != m_edges.end();) {
            if (mergeable(**previous, **it) && (*previous)->MergeWith(**it)) {
                it = m_edges.erase(it);
            } else {
                previous = it;
                ++it;
            }
        }
        if (previous != m_edges.begin() && mergeable(**previous, *m_edges.front())
            && (*previous)->MergeWith(*m_edges.front()))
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

bool CMetaContext::LoadAndSplit(const CVQShape& shape1, const CVQShape& shape0, bool sideBySide)
{
    const CVQShape* shapes[2] = {&shape0, &shape1};
    for (int k = 0; k < 2; ++k) {
        m_pShapes[k] = shapes[k];
        m_edgeLists[k].clear();
        m_ends[k].clear();
        m_outlines[k].Load(*shapes[k]);
        long double area = 0;
        for (const auto& edge : m_outlines[k].Edges()) {
            area += edge->GetAreaTerm(ScalePair{1, 1});
            std::unique_ptr<CEdge> copy = edge->Clone();
            const LongRect bounds = BoundsOf(*copy);
            m_edgeLists[k].push_back(WorkEdge{std::move(copy), bounds, kNotShared});
        }
        m_orientation[k] = area > 0 ? 1 : area < 0 ? -1 : 0;
    }

    const bool shared = SnapToVerticesOfList0();

    bool crossed = false;
    CEdge::ResetPendingSide();
    CEdgeList pieces1;
    CEdgeList pieces0;
    const auto cut = [&](Position n1, Position n0) {
        if (!BoxesMeet(n1->bounds, n0->bounds))
            return;
        pieces1.clear();
        pieces0.clear();
        const int found = n1->edge->IntersectAndSplit(*n0->edge, &pieces1, &pieces0, false);
        if (found == 2 || !pieces1.empty() || !pieces0.empty())
            crossed = true;
        else if (SplitAtLostCrossing(*n1->edge, *n0->edge, pieces1, pieces0))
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
    };
    // Each edge of list 1 against the edges of list 0 in their order, the
    // pieces cut off an edge tried right after it. With many edges, only
    // those of list 0 near the edge are tried: the pieces of an edge follow
    // it in the list up to the next edge loaded, and lie within its box (a
    // straight piece within a little more); a curved edge is tried always,
    // and a curved edge of list 1 tries every edge, as its pieces' boxes
    // may come out larger than its own.
    WorkList& list0 = m_edgeLists[0];
    const bool gridded = list0.size() >= s_gridMinimum;
    std::vector<Position> loaded;
    BoxGrid grid;
    std::vector<std::uint32_t> near;
    if (gridded) {
        std::vector<LongRect> boxes;
        std::vector<bool> curved;
        boxes.reserve(list0.size());
        loaded.reserve(list0.size());
        for (auto it = list0.begin(); it != list0.end(); ++it) {
            loaded.push_back(it);
            boxes.push_back(it->bounds);
            curved.push_back(it->edge->m_kind != CEdge::kStraight);
        }
        grid.Build(boxes, 2 * kBoundsMargin + 2 * kPieceSlack, curved);
    }
    for (auto n1 = m_edgeLists[1].begin(); n1 != m_edgeLists[1].end(); ++n1) {
        if (!gridded || n1->edge->m_kind != CEdge::kStraight) {
            for (auto n0 = list0.begin(); n0 != list0.end(); ++n0)
                cut(n1, n0);
            continue;
        }
        grid.Near(n1->bounds, near);
        for (const std::uint32_t i : near) {
            const Position end = i + 1 < loaded.size() ? loaded[i + 1] : list0.end();
            for (auto n0 = loaded[i]; n0 != end; ++n0)
                cut(n1, n0);
        }
    }
    // Outlines whose every crossing lies on a vertex of both are cut there
    // already; whether they overlap is told below. Cuts near vertices put the crossing on the vertex, a little off the
    // edge they cut: the edges are classified against the outlines as the
    // lists now run, on which every piece lies.
    if (crossed || shared) {
        for (int k = 0; k < 2; ++k) {
            std::vector<std::unique_ptr<CEdge>> edges;
            edges.reserve(m_edgeLists[k].size());
            for (const WorkEdge& w : m_edgeLists[k])
                edges.push_back(w.edge->Clone());
            m_outlines[k].Load(std::move(edges), Grown(m_pShapes[k]->GetExtents(), kPointTolerance));
        }
    }
    if (!crossed && !shared)
        return false;
    MarkSharedEdges();
    // Cuts where the outlines only touch (a corner on a side, a tangent
    // point, a stretch along both) split edges without any crossing, and
    // outlines side by side along whole edges share vertices without one.
    return Overlap(sideBySide);
}

namespace {

std::uint64_t PointKey(const LongPoint& p)
{
    return (std::uint64_t(std::uint32_t(p.x)) << 32) | std::uint32_t(p.y);
}

}  // namespace

void CMetaContext::MarkSharedEdges()
{
    std::unordered_multimap<std::uint64_t, Position> starts;
    starts.reserve(m_edgeLists[0].size());
    for (auto it = m_edgeLists[0].begin(); it != m_edgeLists[0].end(); ++it) {
        it->shared = kNotShared;
        starts.emplace(PointKey(it->edge->m_start), it);
    }
    const bool sameOrientation = m_orientation[0] == m_orientation[1];
    for (WorkEdge& w : m_edgeLists[1]) {
        w.shared = kNotShared;
        const CEdge& e1 = *w.edge;
        // An edge round a whole circle has no stretch to share.
        if (e1.m_start == e1.m_end)
            continue;
        LongPoint mid1;
        e1.GetMidPoint(mid1);
        for (const bool sameDirection : {true, false}) {
            const LongPoint& from = sameDirection ? e1.m_start : e1.m_end;
            const LongPoint& to = sameDirection ? e1.m_end : e1.m_start;
            const auto [first, last] = starts.equal_range(PointKey(from));
            for (auto it = first; it != last; ++it) {
                const CEdge& e0 = *it->second->edge;
                if (e0.m_end != to || e0.m_kind != e1.m_kind)
                    continue;
                LongPoint mid0;
                if (e1.m_kind != CEdge::kStraight && !IsNearPoint(e0.GetMidPoint(mid0), mid1))
                    continue;
                // Run the same way round and their insides lie on one side.
                const std::uint8_t side = sameDirection == sameOrientation ? kSharedSameSide : kSharedOppositeSides;
                w.shared = side;
                it->second->shared = side;
                break;
            }
            if (w.shared != kNotShared)
                break;
        }
    }
}

bool CMetaContext::Overlap(bool sideBySide) const
{
    for (int k = 0; k < 2; ++k) {
        for (const WorkEdge& w : m_edgeLists[k]) {
            if (sideBySide && w.shared == kSharedOppositeSides)
                return true;
            if (w.shared == kNotShared && ClassifyEdge(*w.edge, 1 - k) == kInside)
                return true;
        }
    }
    return false;
}

void CMetaContext::FileEdgeEnds()
{
    for (int k = 0; k < 2; ++k) {
        m_ends[k].clear();
        m_ends[k].reserve(2 * m_edgeLists[k].size());
        for (auto it = m_edgeLists[k].begin(); it != m_edgeLists[k].end(); ++it) {
            m_ends[k].emplace(PointKey(it->edge->m_start), it);
            if (it->edge->m_end != it->edge->m_start)
                m_ends[k].emplace(PointKey(it->edge->m_end), it);
        }
    }
}

std::optional<CMetaContext::Position> CMetaContext::FindAt(int k, const LongPoint& point, bool atStart)
{
    const auto [first, last] = m_ends[k].equal_range(PointKey(point));
    for (auto it = first; it != last; ++it) {
        const CEdge& edge = *it->second->edge;
        if ((atStart ? edge.m_start : edge.m_end) == point)
            return it->second;
    }
    return std::nullopt;
}

bool CMetaContext::SnapToVerticesOfList0()
{
    // The vertices of list 0, filed by cells wider than the point tolerance,
    // so that a point's near vertices lie in its cell or a neighbouring one.
    constexpr int kCellShift = 10;
    static_assert((1 << kCellShift) > 2 * kPointTolerance);
    const auto key = [](std::int64_t cx, std::int64_t cy) {
        return (std::uint64_t(std::uint32_t(cx)) << 32) | std::uint32_t(cy);
    };
    std::unordered_map<std::uint64_t, std::vector<LongPoint>> cells;
    for (const WorkEdge& w : m_edgeLists[0]) {
        for (const LongPoint& p : {w.edge->m_start, w.edge->m_end}) {
            std::vector<LongPoint>& cell = cells[key(p.x >> kCellShift, p.y >> kCellShift)];
            if (std::find(cell.begin(), cell.end(), p) == cell.end())
                cell.push_back(p);
        }
    }
    // The nearest vertex of list 0 within the point tolerance, itself when
    // it is one.
    const auto nearest = [&](const LongPoint& p) -> std::optional<LongPoint> {
        std::optional<LongPoint> best;
        std::int64_t bestDistance = INT64_MAX;
        const std::int64_t cx = p.x >> kCellShift, cy = p.y >> kCellShift;
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = cells.find(key(cx + dx, cy + dy));
                if (found == cells.end())
                    continue;
                for (const LongPoint& q : found->second) {
                    if (!IsNearPoint(p, q))
                        continue;
                    const std::int64_t ex = std::int64_t(p.x) - q.x, ey = std::int64_t(p.y) - q.y;
                    const std::int64_t distance = ex * ex + ey * ey;
                    if (distance < bestDistance) {
                        bestDistance = distance;
                        best = q;
                    }
                }
            }
        }
        return best;
    };
    WorkList& list = m_edgeLists[1];
    bool shared = false;
    for (auto it = list.begin(); it != list.end(); ++it) {
        CEdge& edge = *it->edge;
        // The vertex at the edge's start, which the edge before it (the
        // last one, round a closed outline) ends at.
        const auto before = it == list.begin() ? std::prev(list.end()) : std::prev(it);
        CEdge* previous = before != it && before->edge->m_end == edge.m_start ? before->edge.get() : nullptr;
        const std::optional<LongPoint> q = nearest(edge.m_start);
        if (q && *q == edge.m_start)
            shared = true;
        // A curved edge keeps its ends: moving one would bend it.
        if (q && *q != edge.m_start && edge.m_kind == CEdge::kStraight
            && (!previous || previous->m_kind == CEdge::kStraight)) {
            edge.m_start = *q;
            it->bounds = BoundsOf(edge);
            if (previous) {
                previous->m_end = *q;
                before->bounds = BoundsOf(*previous);
            }
            shared = true;
        }
        // The end of an open outline's last edge.
        const auto after = std::next(it);
        const bool last = after == list.end();
        if (last && list.front().edge->m_start != edge.m_end) {
            const std::optional<LongPoint> e = nearest(edge.m_end);
            if (e && *e == edge.m_end)
                shared = true;
            if (e && *e != edge.m_end && edge.m_kind == CEdge::kStraight) {
                edge.m_end = *e;
                    it->bounds = BoundsOf(edge);
                shared = true;
            }
        }
    }
    // Edges shorter than the tolerance may have both ends snapped to one
    // vertex: they go, and the chain stays closed round them.
    for (auto it = list.begin(); it != list.end() && list.size() > 1;) {
        if (it->edge->m_kind == CEdge::kStraight && it->edge->m_start == it->edge->m_end)
            it = list.erase(it);
        else
            ++it;
    }
    return shared;
}

void CMetaContext::EndPairOperation()
{
    for (int k = 0; k < 2; ++k) {
        m_edgeLists[k].clear();
        m_ends[k].clear();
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
    c = outline.Classify(mid);
    if (c != kOnOutline)
        return c;
    // All three within the point tolerance of the outline: an edge much
    // longer than the tolerance then runs along it, but a short one (a fine
    // outline, or a piece cut off near a crossing) may lie just inside or
    // outside, which a walk must tell apart. Its midpoint is looked at
    // closely.
    return outline.ClassifyClosely(mid);
}

std::unique_ptr<CEdge> CMetaContext::TakeEdge(Position& node, int k, bool reverse)
{
    WorkList& list = m_edgeLists[k];
    if (!m_ends[k].empty()) {
        for (const LongPoint& p : {node->edge->m_start, node->edge->m_end}) {
            const auto [first, last] = m_ends[k].equal_range(PointKey(p));
            for (auto it = first; it != last; ++it) {
                if (it->second == node) {
                    m_ends[k].erase(it);
                    break;
                }
            }
        }
    }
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
