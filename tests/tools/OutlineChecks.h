#pragma once
// Vertex-level checks of an outline that an outline operation built: it is
// closed, each edge starts exactly where the one before it ends, no edge
// has length 0, no edge is there twice, and the outline never crosses or
// touches itself except at a vertex it passes twice without crossing over.
// Arc edges are looked at as fine chords of their sweep.

#include "model/ArcEdge.h"
#include "model/VQShape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <numbers>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace outline_checks {

struct Point64 {
    std::int64_t x, y;
    bool operator==(const Point64&) const = default;
};

inline Point64 P64(const LongPoint& p)
{
    return {p.x, p.y};
}

inline std::string Show(const Point64& p)
{
    std::ostringstream s;
    s << '(' << double(p.x) / 65536.0 << ", " << double(p.y) / 65536.0 << ')';
    return s.str();
}

// The points an edge runs through from its start to its end: the two ends
// for a straight edge, chords every few degrees of the sweep for an arc.
inline std::vector<Point64> Trace(const CEdge& edge)
{
    std::vector<Point64> points{P64(edge.m_start)};
    if (const auto* arc = dynamic_cast<const CArcEdge*>(&edge)) {
        const std::int64_t full = std::int64_t(360) << 16;
        std::int64_t from = arc->SweepAngleOf(arc->m_start);
        std::int64_t to = arc->SweepAngleOf(arc->m_end);
        if (arc->m_direction == CArcEdge::kClockwise) {
            while (to >= from)
                to -= full;
        } else {
            while (to <= from)
                to += full;
        }
        const int steps = std::max<int>(2, int(std::llabs(to - from) / (std::int64_t(5) << 16)));
        for (int i = 1; i < steps; ++i) {
            const std::int64_t a = from + (to - from) * i / steps;
            points.push_back(P64(arc->PointAtAngle(Fixed(((a % full) + full) % full))));
        }
    }
    points.push_back(P64(edge.m_end));
    return points;
}

inline int Side(const Point64& a, const Point64& b, const Point64& c)
{
    const __int128 v = __int128(b.x - a.x) * (c.y - a.y) - __int128(b.y - a.y) * (c.x - a.x);
    return v > 0 ? 1 : v < 0 ? -1 : 0;
}

// Whether c, on the line a-b, lies strictly between a and b.
inline bool StrictlyWithin(const Point64& a, const Point64& b, const Point64& c)
{
    return std::min(a.x, b.x) <= c.x && c.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= c.y
           && c.y <= std::max(a.y, b.y) && !(c == a) && !(c == b);
}

inline double AngleOf(const Point64& from, const Point64& to)
{
    return std::atan2(double(to.y - from.y), double(to.x - from.x));
}

inline testing::AssertionResult SoundOutline(const CVQShape& shape)
{
    const int n = shape.GetNumEdges();
    if (!shape.IsClosed())
        return testing::AssertionFailure() << "not closed";
    if (n == 1) {
        // A whole circle or ellipse, as a circle or ellipse object holds it.
        const std::unique_ptr<CEdge> e = shape.CreateEdge(0);
        if (e && e->m_kind == CEdge::kArc && e->m_start == e->m_end)
            return testing::AssertionSuccess();
    }
    if (n < 2)
        return testing::AssertionFailure() << n << " edges";
    std::vector<std::unique_ptr<CEdge>> edges;
    for (int i = 0; i < n; ++i) {
        edges.push_back(shape.CreateEdge(i));
        if (!edges.back())
            return testing::AssertionFailure() << "no edge " << i;
    }
    std::set<std::array<std::int64_t, 6>> seen;
    for (int i = 0; i < n; ++i) {
        const CEdge& e = *edges[std::size_t(i)];
        const CEdge& next = *edges[std::size_t((i + 1) % n)];
        if (e.m_end != next.m_start)
            return testing::AssertionFailure() << "edge " << i << " ends at " << Show(P64(e.m_end))
                                               << ", the next starts at " << Show(P64(next.m_start));
        if (e.m_start == e.m_end)
            return testing::AssertionFailure() << "edge " << i << " has length 0 at " << Show(P64(e.m_start));
        LongPoint mid;
        e.GetMidPoint(mid);
        auto a = std::make_pair(std::int64_t(e.m_start.x), std::int64_t(e.m_start.y));
        auto b = std::make_pair(std::int64_t(e.m_end.x), std::int64_t(e.m_end.y));
        if (b < a)
            std::swap(a, b);
        // The same ends and course: the same edge twice.
        if (!seen.insert({a.first, a.second, b.first, b.second, mid.x, mid.y}).second)
            return testing::AssertionFailure() << "edge " << i << " from " << Show(P64(e.m_start)) << " to "
                                               << Show(P64(e.m_end)) << " is there twice";
    }

    // The outline as one closed run of chords; vertex[i] tells whether point
    // i is a vertex of the outline (the start of an edge).
    std::vector<Point64> ring;
    std::vector<bool> vertex;
    for (const auto& e : edges) {
        std::vector<Point64> t = Trace(*e);
        t.pop_back();
        for (std::size_t j = 0; j < t.size(); ++j) {
            ring.push_back(t[j]);
            vertex.push_back(j == 0);
        }
    }
    const std::size_t m = ring.size();
    const auto at = [&](std::size_t i) -> const Point64& { return ring[i % m]; };

    // Chords filed in cells a few chords wide, so that only near ones meet.
    std::int64_t span = 1;
    for (std::size_t i = 0; i < m; ++i)
        span = std::max<std::int64_t>({span, std::llabs(at(i + 1).x - at(i).x), std::llabs(at(i + 1).y - at(i).y)});
    std::int64_t total = 0;
    for (std::size_t i = 0; i < m; ++i)
        total += std::llabs(at(i + 1).x - at(i).x) + std::llabs(at(i + 1).y - at(i).y);
    const std::int64_t cell = std::max<std::int64_t>({std::int64_t(1), 2 * total / std::int64_t(m), span / 64});
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    const auto keyOf = [](std::int64_t cx, std::int64_t cy) {
        return (std::uint64_t(std::uint32_t(cx)) << 32) | std::uint32_t(cy);
    };
    const auto floorDiv = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    for (std::size_t i = 0; i < m; ++i) {
        const Point64& a = at(i);
        const Point64& b = at(i + 1);
        for (std::int64_t cx = floorDiv(std::min(a.x, b.x), cell); cx <= floorDiv(std::max(a.x, b.x), cell); ++cx)
            for (std::int64_t cy = floorDiv(std::min(a.y, b.y), cell); cy <= floorDiv(std::max(a.y, b.y), cell); ++cy)
                cells[keyOf(cx, cy)].push_back(std::uint32_t(i));
    }
    const auto touches = [&](std::size_t i, std::size_t j) -> std::string {
        const Point64 &a = at(i), &b = at(i + 1), &c = at(j), &d = at(j + 1);
        const int s1 = Side(a, b, c), s2 = Side(a, b, d), s3 = Side(c, d, a), s4 = Side(c, d, b);
        if (s1 * s2 < 0 && s3 * s4 < 0)
            return "crosses itself away from a vertex near " + Show(a);
        if (s1 == 0 && s2 == 0) {
            // On one line: an overlap of more than a point is a stretch
            // walked twice.
            const bool overlap = StrictlyWithin(a, b, c) || StrictlyWithin(a, b, d) || StrictlyWithin(c, d, a)
                                 || StrictlyWithin(c, d, b) || (a == c && b == d) || (a == d && b == c);
            if (overlap)
                return "runs along itself near " + Show(a);
            return {};
        }
        for (const auto& [p, q, r] : {std::tuple{a, b, c}, std::tuple{a, b, d}, std::tuple{c, d, a}, std::tuple{c, d, b}}) {
            if (Side(p, q, r) == 0 && StrictlyWithin(p, q, r))
                return "touches itself away from a vertex at " + Show(r);
        }
        return {};
    };
    std::vector<std::uint32_t> near;
    for (std::size_t i = 0; i < m; ++i) {
        const Point64& a = at(i);
        const Point64& b = at(i + 1);
        near.clear();
        for (std::int64_t cx = floorDiv(std::min(a.x, b.x), cell); cx <= floorDiv(std::max(a.x, b.x), cell); ++cx)
            for (std::int64_t cy = floorDiv(std::min(a.y, b.y), cell); cy <= floorDiv(std::max(a.y, b.y), cell); ++cy) {
                const auto found = cells.find(keyOf(cx, cy));
                if (found != cells.end())
                    near.insert(near.end(), found->second.begin(), found->second.end());
            }
        std::sort(near.begin(), near.end());
        near.erase(std::unique(near.begin(), near.end()), near.end());
        for (const std::uint32_t j : near) {
            if (j <= i || (j + 1) % m == i || (i + 1) % m == j)
                continue;
            const std::string fault = touches(i, j);
            if (!fault.empty())
                return testing::AssertionFailure() << fault;
        }
    }
    // A point passed twice: only at a vertex, and without crossing over.
    std::map<std::pair<std::int64_t, std::int64_t>, std::vector<std::size_t>> passes;
    for (std::size_t i = 0; i < m; ++i)
        passes[{at(i).x, at(i).y}].push_back(i);
    for (const auto& [point, list] : passes) {
        if (list.size() < 2)
            continue;
        for (const std::size_t i : list)
            if (!vertex[i])
                return testing::AssertionFailure() << "passes " << Show(at(i)) << " twice between vertices";
        for (std::size_t u = 0; u < list.size(); ++u) {
            for (std::size_t v = u + 1; v < list.size(); ++v) {
                const Point64& o = at(list[u]);
                const double a1 = AngleOf(o, at(list[u] + m - 1)), a2 = AngleOf(o, at(list[u] + 1));
                const double b1 = AngleOf(o, at(list[v] + m - 1)), b2 = AngleOf(o, at(list[v] + 1));
                // Whether angle x lies on the arc from lo turning up to hi.
                const auto between = [](double lo, double hi, double x) {
                    const double tau = 2 * std::numbers::pi;
                    const double span = std::fmod(hi - lo + 2 * tau, tau);
                    const double off = std::fmod(x - lo + 2 * tau, tau);
                    return off > 0 && off < span;
                };
                if (between(a1, a2, b1) != between(a1, a2, b2))
                    return testing::AssertionFailure() << "crosses itself at the vertex " << Show(o);
            }
        }
    }
    return testing::AssertionSuccess();
}

}  // namespace outline_checks
