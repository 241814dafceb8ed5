/*
 * Pulls a band of parallel lines off one straight edge, S to E, of an existing object and replaces
 * that object with the combined outline. Begin puts point 0 on the edge and works out how flat the
 * band may lie, Update holds the first segment to that limit, and Draw previews the band through
 * ComputeExtrudeBand. Complete uses the same band in BuildExtrudedOutline, then records undo,
 * moves the vertex links and swaps the objects, in that order. A refusal found in Begin sticks in
 * m_refused, which makes the later steps cancel, draw nothing or fail.
 */
#include "tools/ExtrudeSketcher.h"

#include "document/SolvaneDoc.h"
#include "model/Edge.h"
#include "model/LinkVertex.h"
#include "model/LinkVertexList.h"
#include "model/VQShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/EdgeListContext.h"
#include "tools/ToolViewServices.h"

#include <cmath>
#include <utility>

namespace {

// Fixed angles are degrees times 65536, so 0x5A in the upper half is 90 and 0x10E is 270.
constexpr Fixed k90 = 0x5A0000;
constexpr Fixed k270 = 0x10E0000;
constexpr double kExtrudeDegreesPerRadian = 57.29577951308232;

double Distance(const LongPoint& a, const LongPoint& b)
{
    return std::hypot(double(a.x) - double(b.x), double(a.y) - double(b.y));
}

// The old object's vertices: the start of each edge, and for an open
// object the last edge's end.
std::vector<LongPoint> VerticesOf(const CVQShape& object)
{
    std::vector<LongPoint> vertices;
    const int n = object.GetNumEdges();
    LongPoint last;
    // A null edge is skipped, which would shift later vertices against the edge numbers. Complete
    // relies on vertex i starting edge i, and uses the list only after BuildExtrudedOutline, which
    // fails on a null edge, has succeeded.
    for (int i = 0; i < n; ++i) {
        if (std::unique_ptr<CEdge> edge = object.CreateEdge(i)) {
            vertices.push_back(edge->m_start);
            last = edge->m_end;
        }
    }
    if (!object.IsClosed() && !vertices.empty())
        vertices.push_back(last);
    return vertices;
}

// Where each listed old vertex stands in the new object: its points are
// searched in order, each from just after the one found before, so that
// old vertices at one place keep their order. -1 where a vertex is gone
// (joined into a straight run) or the object keeps no vertices.
void MapVertices(const CVQShape& result, const std::vector<LongPoint>& vertices, const std::vector<int>& order,
                 std::vector<int>& map)
{
    const int count = result.GetNumShapePoints();
    const bool hasVertices = result.GetNumEdges() > 0 && result.GetNumShapePoints() > 0;
    int from = 0;
    for (int old : order) {
        map[size_t(old)] = -1;
        if (!hasVertices)
            continue;
        for (int step = 0; step < count; ++step) {
            // The search wraps round: with 4 points and the last match at 3, from is 4 and the
            // next search starts at 0. A failed search leaves from where it was.
            const int j = (from + step) % count;
            if (result.GetShapePoint(j) == vertices[size_t(old)]) {
                map[size_t(old)] = j;
                from = j + 1;
                break;
            }
        }
    }
}

// Moves the links of the old object that name one of the listed vertices
// onto the new object at the mapped index; links of a vertex that is gone
// are removed.
void MoveLinks(CLinkVertexList& links, const CVQShape* old, CVQShape* result, const std::vector<int>& order,
               const std::vector<int>& map)
{
    // Removal comes first, so the list is not changed while the loop below walks it.
    for (int v : order)
        if (map[size_t(v)] < 0)
            links.RemoveVertexLinks(old, v, true);
    for (CLinkVertex* link : links) {
        if (link->Shape() != old)
            continue;
        const int v = link->m_vertex;
        bool listed = false;
        for (int o : order)
            listed = listed || o == v;
        // Links to vertices not listed stay on the old object, so that a second call with the
        // other half's vertices can move them.
        if (!listed || v < 0 || size_t(v) >= map.size())
            continue;
        link->m_pShape = result;
        link->m_vertex = map[size_t(v)];
    }
}

}  // namespace

// Offsets each path segment to both sides, then trims the offset lines against the edge and
// against each other. Each side gets as many points as the path: for 3 path points, the meeting
// with the line S-E, one mitred joint and the far end. count is a number of points, and fewer than
// 2 give no band.
bool ComputeExtrudeBand(const LongPoint* path, int count, const ParallelAttr& attr, const LongPoint& S,
                        const LongPoint& E, ExtrudeBand& band)
{
    if (count < 2)
        return false;
    const int segments = count - 1;
    std::vector<std::pair<LongPoint, LongPoint>> lines[2];
    for (int i = 0; i < segments; ++i) {
        LongPoint a1, b1, a2, b2;
        FixedOffsetSegment(path[i], path[i + 1], attr.m_width, attr.m_alignment, a1, b1, a2, b2);
        lines[0].emplace_back(a1, b1);
        lines[1].emplace_back(a2, b2);
    }
    for (int s = 0; s < 2; ++s) {
        std::vector<LongPoint>& side = band.sides[s];
        side.assign(size_t(count), LongPoint{});
        const auto& l = lines[s];
        // The band starts on the edge.
        LongPoint start;
        IntersectLines(l[0].first, l[0].second, S, E, start);
        side[0] = start;
        // Mitred joints: both sides' lines meet.
        for (int i = 1; i < segments; ++i) {
            LongPoint joint;
            IntersectLines(l[size_t(i - 1)].first, l[size_t(i - 1)].second, l[size_t(i)].first, l[size_t(i)].second,
                           joint);
            side[size_t(i)] = joint;
        }
        // The far end has no line to meet, so it stays at the end of the last segment's offset
        // line.
        side[size_t(segments)] = l[size_t(segments - 1)].second;
    }
    return true;
}

// Cuts the edge starting at S out of the object and leads the outline along the band instead. S
// must equal an edge's start exactly; the first such edge is taken and its index returned in e.
// The edges before it gather in context.m_edges and those behind it in after.
bool BuildExtrudedOutline(const CVQShape& object, const LongPoint& S, const LongPoint& E, const ParallelAttr& attr,
                          const std::vector<LongPoint>& path, std::vector<std::unique_ptr<CVQShape>>& results,
                          int& e)
{
    e = -1;
    ExtrudeBand band;
    if (!ComputeExtrudeBand(path.data(), int(path.size()), attr, S, E, band))
        return false;
    CMetaContext context;
    EdgeChain after;
    const int n = object.GetNumEdges();
    for (int i = 0; i < n; ++i) {
        std::unique_ptr<CEdge> edge = object.CreateEdge(i);
        if (!edge)
            return false;
        if (e < 0 && edge->m_start == S) {
            e = i;
            continue;
        }
        (e < 0 ? context.m_edges : after).push_back(std::move(edge));
    }
    if (e < 0)
        return false;

    // The side that meets the edge nearer S continues from S and the other leads back to E; the
    // other way round, the two connecting pieces would overlap along the edge.
    const bool secondNear = FixedVectorLength(band.sides[1][0] - S) < FixedVectorLength(band.sides[0][0] - S);
    const std::vector<LongPoint>& nearSide = band.sides[secondNear ? 1 : 0];
    const std::vector<LongPoint>& farSide = band.sides[secondNear ? 0 : 1];
    const size_t m = path.size();

    // Skipped when the band starts exactly at S, since the edge would have no length; the same
    // holds at E below.
    if (S != nearSide[0])
        context.m_edges.push_back(std::make_unique<CEdge>(S, nearSide[0]));
    EdgeChain second;
    // The near side is appended outwards while the far side is prepended reversed. With 3 path
    // points the chain gains near 0-1 and 1-2, and second becomes far 2-1, 1-0, ready to go on to
    // E.
    for (size_t j = 0; j + 1 < m; ++j) {
        context.m_edges.push_back(std::make_unique<CEdge>(nearSide[j], nearSide[j + 1]));
        second.push_front(std::make_unique<CEdge>(farSide[j + 1], farSide[j]));
    }
    if (farSide[0] != E)
        second.push_back(std::make_unique<CEdge>(farSide[0], E));
    second.splice(second.end(), after);

    if ((attr.m_endCaps & 2) != 0) {
        // The cap joins both sides at the far end, so everything becomes one chain: up to S, out,
        // across, back to E and on.
        context.m_edges.push_back(std::make_unique<CEdge>(nearSide[m - 1], farSide[m - 1]));
        context.m_edges.splice(context.m_edges.end(), second);
    } else if (!object.IsClosed()) {
        // An open object with an open band falls into two. The first call empties the chain, which
        // then takes the second part.
        results.push_back(context.CreateShapeFromEdges(&object, true));
        context.m_edges.splice(context.m_edges.begin(), second);
    } else {
        // A closed object stays in one piece but opens at the band's far end. The second part goes
        // in front because its last edge ends where the object's first edge starts.
        context.m_edges.splice(context.m_edges.begin(), second);
    }
    if (!context.m_edges.empty())
        results.push_back(context.CreateShapeFromEdges(&object, true));
    return !results.empty();
}

// S and E must run in the object's own edge direction, because BuildExtrudedOutline looks for the
// edge that starts at S.
CExtrudeSketcher::CExtrudeSketcher(const ParallelAttr& attr, bool multiSegment, const LongPoint& S,
                                   const LongPoint& E, CVQShape* object)
    : CPolySketcher(false), m_attr(attr), m_multiSegment(multiSegment), m_S(S), m_E(E), m_object(object)
{
}

void CExtrudeSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    LongPoint foot = start;
    const bool onLine = m_S != m_E && PerpendicularFoot(start, m_S, m_E, foot);
    m_points[0] = foot;
    m_n = 1;
    m_points[1] = start;
    // The smallest angle between the band and the edge at which both of the
    // band's sides still meet the edge between S and E. A band without
    // width, or a foot at or too near an end of the edge, has none: the
    // tool then cancels rather than dividing by zero.
    const double w = double(m_attr.m_width);
    const double nearest = std::min(Distance(foot, m_S), Distance(foot, m_E));
    if (!onLine || !m_object || w <= 0.0 || nearest <= 0.0 || w / 2.0 > nearest) {
        m_refused = true;
        return;
    }
    // A band of width w at angle t reaches w / 2 / sin t along the edge to either side of the
    // foot. With w 100 and the nearer end 100 away, the ratio is 0.5 and the limit 30 degrees. The
    // check above keeps the ratio at 1 or less, as asin requires.
    const double degrees = std::asin(w / 2.0 / nearest) * kExtrudeDegreesPerRadian;
    m_tiltLimit = Fixed(degrees * 65536.0 + (degrees < 0 ? -0.5 : 0.5));
}

void CExtrudeSketcher::Update(const LongPoint& point)
{
    if (m_n != 1 || m_refused) {
        CPolySketcher::Update(point);
        return;
    }
    const LongPoint& origin = m_points[0];
    LongPoint p = point;
    if (KeyState().IsDown(VK_MENU)) {
        // Perpendicular to the edge: the point's foot is point 0.
        LongPoint foot;
        // Shifts the point along the edge only, keeping its height: with the edge on the x axis
        // and point 0 at (100, 0), (130, 50) becomes (100, 50).
        if (PerpendicularFoot(p, m_S, m_E, foot))
            p = p + (origin - foot);
    } else if (p != origin) {
        const Fixed A = VectorToFixedAngle(m_E - m_S);
        const Fixed a = VectorToFixedAngle(p - origin);
        // Turning the edge to 90 and 270 degrees keeps the barred ranges around its two directions
        // clear of the wrap at 0. For an edge at 0 and a limit of 30, a pointer at 10 becomes 100,
        // is pushed to 120 and turns back to 30.
        const Fixed turn = NormalizeFixedAngle(k90 - A);
        Fixed b = NormalizeFixedAngle(a + turn);
        const Fixed L = m_tiltLimit;
        if (b < k90 && b > k90 - L)
            b = k90 - L;
        else if (b >= k90 && b < k90 + L)
            b = k90 + L;
        if (b < k270 && b > k270 - L)
            b = k270 - L;
        else if (b >= k270 && b < k270 + L)
            b = k270 + L;
        // The distance from point 0 is kept, so the limit changes only the direction.
        const Fixed length = FixedVectorLength(p - origin);
        const Fixed direction = NormalizeFixedAngle(b - turn);
        p = RotatePointAbout(origin + LongPoint{length, 0}, direction, origin);
    }
    CPolySketcher::Update(p);
}

SketchEvent CExtrudeSketcher::ClassifyEvent()
{
    if (m_refused)
        return SketchEvent::Cancel;
    switch (m_msg.message) {
    case WM_LBUTTONDOWN:
        return SketchEvent::Update;
    case WM_LBUTTONUP: {
        const bool close = TooClose(m_points[0], m_points[1]);
        // Where a click may start lines, releasing near the start leaves the tool running;
        // otherwise such a release cancels it.
        if (m_n == 1 && close && m_pView->ClickStartsLines())
            return SketchEvent::Ignore;
        if (m_n <= 1 && close)
            return SketchEvent::Cancel;
        return m_multiSegment ? SketchEvent::AddPoint : SketchEvent::Complete;
    }
    default:
        return CPolySketcher::ClassifyEvent();
    }
}

void CExtrudeSketcher::Draw(CDC* dc)
{
    if (m_refused)
        return;
    ExtrudeBand band;
    if (!ComputeExtrudeBand(m_points.data(), m_n + 1, m_attr, m_S, m_E, band))
        return;
    const CMapper& mapper = m_pView->GetMapper();
    // Drawing in XOR mode lets a second identical call erase the preview; the inverted square at
    // the moving point works the same way.
    const int old = dc->SetROP2(R2_XORPEN);
    std::vector<POINT> device(size_t(m_n + 1));
    for (const auto& side : band.sides) {
        for (size_t i = 0; i < side.size(); ++i)
            mapper.LPtoDPPoint(device[i], side[i]);
        dc->Polyline(device.data(), int(device.size()));
    }
    if (ClosesFarEnd()) {
        POINT cap[2];
        mapper.LPtoDPPoint(cap[0], band.sides[0].back());
        mapper.LPtoDPPoint(cap[1], band.sides[1].back());
        dc->Polyline(cap, 2);
    }
    dc->SetROP2(old);
    if (m_multiSegment) {
        POINT c;
        mapper.LPtoDPPoint(c, m_points[size_t(m_n)]);
        dc->PatBlt(c.x - 2, c.y - 2, 5, 5, DSTINVERT);
    }
}

bool CExtrudeSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    if (m_refused || !m_object)
        return false;
    std::vector<LongPoint> path;
    // m_points[m_n] is the moving point. With m_n at 1 it is the band's end and is kept; with m_n
    // at 3 the path is points 0 to 2 and it is dropped.
    const int last = m_n == 1 ? 1 : m_n - 1;
    for (int i = 0; i <= last; ++i)
        path.push_back(m_points[size_t(i)]);

    const std::vector<LongPoint> vertices = VerticesOf(*m_object);
    std::vector<std::unique_ptr<CVQShape>> results;
    int e = -1;
    if (!BuildExtrudedOutline(*m_object, m_S, m_E, m_attr, path, results, e))
        return false;
    // Recorded once the outline has been built, so a failed build leaves no undo step, and before
    // links or document change.
    m_pView->RecordUndoStep(kUndoExtrude);

    // The old vertices, in the order they run along each new object.
    if (CLinkVertexList* links = m_pView->GetActiveLinkList()) {
        const int count = int(vertices.size());
        std::vector<int> map(vertices.size(), -1);
        std::vector<int> before, behind;
        // Edge e starts at S, so vertex e is S itself and belongs to the first part. With 4
        // vertices and e at 1, before holds 0 and 1, behind 2 and 3.
        for (int i = 0; i < count; ++i)
            (i <= e ? before : behind).push_back(i);
        if (results.size() == 2) {
            MapVertices(*results[0], vertices, before, map);
            MoveLinks(*links, m_object, results[0].get(), before, map);
            MapVertices(*results[1], vertices, behind, map);
            MoveLinks(*links, m_object, results[1].get(), behind, map);
        } else {
            std::vector<int> order;
            if (m_object->IsClosed() && !ClosesFarEnd()) {
                // The open chain starts at the band's far end, runs on from
                // E and comes back through S.
                order = behind;
                order.insert(order.end(), before.begin(), before.end());
            } else {
                // Here the new outline still begins at the old first vertex. The order matters
                // because MapVertices searches on from the previous match.
                order = before;
                order.insert(order.end(), behind.begin(), behind.end());
            }
            MapVertices(*results[0], vertices, order, map);
            MoveLinks(*links, m_object, results[0].get(), order, map);
        }
    }

    m_pView->DeselectShape(m_object, true);
    std::vector<CVQShape*> shapes;
    for (auto& r : results)
        shapes.push_back(r.release());
    m_pView->GetDocument()->AddShapes(shapes, m_object);
    // Cleared once the object has been replaced, so another Complete fails instead of using it
    // again.
    m_object = nullptr;
    for (CVQShape* s : shapes)
        m_pView->SelectShape(s, true, false);
    return true;
}
