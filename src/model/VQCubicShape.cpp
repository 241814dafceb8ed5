/*
 * Derives a smooth open or closed curve from nothing but its points, and serves drawing, hit
 * testing, extents, vertex insertion, dragging and area from that one rule. Three or more points
 * go through WalkCurve, which hands Bézier segments to a callback; two points are handled apart as
 * a straight line, and fewer give no curve. CreateEdge applies the same rule to a single index,
 * and decomposition and area build on it. The walk of a closed curve starts at point 1 while edges
 * are numbered from point 0, so code that turns a walk position into a point index must shift it
 * by one.
 */
#include "model/VQCubicShape.h"

#include "model/BezierEdge.h"
#include "platform/Archive.h"
#include "platform/KeyState.h"
#include "render/DrawContext.h"
#include "render/DrawPrim.h"
#include "render/Mapper.h"

#include <cmath>

IMPLEMENT_SERIAL(CVQCubicShape, CVQPolygonShape, 1)

namespace {

// The margin round the extents, in pixels beyond the pen, inside which a
// click is worth testing against the segments.
constexpr int kHitMargin = 3;

// The walk of the spline rule over three or more points: each point's two
// controls are computed once and serve the two segments that meet there.
// f receives the segments in drawing order.
template <class F>
void WalkCurve(std::span<const LongPoint> p, bool closed, F&& f)
{
    const int n = int(p.size());
    // The index wraps both ways: with 4 points P(4) is point 0 and P(5) is point 1.
    auto P = [&](int i) -> const LongPoint& { return p[size_t(((i % n) + n) % n)]; };
    auto controls = [&](int k) { return SmoothVertexControlPoints(P(k - 1), P(k), P(k + 1)); };
    if (closed) {
        const SmoothControlPoints first = controls(1);
        SmoothControlPoints current = first;
        for (int k = 1; k <= n; ++k) {
            // The last segment ends at point 1, whose controls opened the walk, so they are
            // reused. With 3 points the segments run 1 to 2, 2 to 0 and 0 to 1.
            const SmoothControlPoints next = k + 1 == n + 1 ? first : controls(k + 1);
            f(BezierSegment{P(k), current.towardNext, next.towardPrevious, P(k + 1)});
            current = next;
        }
        return;
    }
    // An end point has one neighbour and so no tangent; its control falls on the point itself.
    // With 5 points the first segment is 0 to 1, the loop gives 1 to 2 and 2 to 3, and the last is
    // 3 to 4. With 3 points the loop does not run.
    SmoothControlPoints current = controls(1);
    f(BezierSegment{P(0), P(0), current.towardPrevious, P(1)});
    for (int k = 1; k + 2 < n; ++k) {
        const SmoothControlPoints next = controls(k + 1);
        f(BezierSegment{P(k), current.towardNext, next.towardPrevious, P(k + 1)});
        current = next;
    }
    f(BezierSegment{P(n - 2), current.towardNext, P(n - 1), P(n - 1)});
}

// Every segment, through the walk or as the straight segment of two points.
template <class F>
void ForEachSegment(std::span<const LongPoint> p, bool closed, F&& f)
{
    if (p.size() >= 3)
        WalkCurve(p, closed, f);
    else if (p.size() == 2)
        f(BezierSegment{p[0], p[0], p[1], p[1]});
}

} // namespace

void CVQCubicShape::Segments(std::span<const LongPoint> points, bool closed, std::vector<BezierSegment>& out)
{
    // Appends without clearing the list, so a caller can gather several curves in it.
    ForEachSegment(points, closed, [&](const BezierSegment& s) { out.push_back(s); });
}

void CVQCubicShape::Serialize(CArchive& ar)
{
    CVQPolygonShape::Serialize(ar);
    // Must follow the base call, which would otherwise set the kind again from the archive.
    if (!ar.IsStoring())
        m_kind = kCubic;
}

LongRect CVQCubicShape::CalcExtents() const
{
    LongRect r = kEmptyStartLongRect;
    for (const LongPoint& p : m_points)
        r.UnionPoint(p);
    // A Bézier segment stays inside the hull of its four points, so the box holds the whole curve,
    // though it may be larger than the curve needs.
    if (GetNumPoints() >= 3)
        WalkCurve(m_points, IsClosed(), [&](const BezierSegment& s) {
            r.UnionPoint(s[1]);
            r.UnionPoint(s[2]);
        });
    return r;
}

int CVQCubicShape::GetNumEdges() const
{
    const int n = GetNumPoints();
    if (n < 2)
        return 0;
    // Two points marked closed count two edges, out and back.
    return IsClosed() ? n : n - 1;
}

std::unique_ptr<CEdge> CVQCubicShape::CreateEdge(int i) const
{
    const int n = GetNumPoints();
    // With fewer than two points the edge count is 0, so every index is turned away here before a
    // point is read.
    if (i < 0 || i >= GetNumEdges())
        return nullptr;
    const LongPoint& start = m_points[size_t(i)];
    const LongPoint& end = Wrapped(i + 1);
    if (n == 2)
        return std::make_unique<CBezierEdge>(start, start, end, end);
    auto controls = [&](int k) { return SmoothVertexControlPoints(Wrapped(k - 1), Wrapped(k), Wrapped(k + 1)); };
    if (!IsClosed() && i == 0)
        return std::make_unique<CBezierEdge>(start, start, controls(1).towardPrevious, end);
    if (!IsClosed() && i == n - 2)
        return std::make_unique<CBezierEdge>(start, controls(i).towardNext, end, end);
    // Both ends have two neighbours here. The controls are computed afresh on each call, where
    // WalkCurve shares them between adjoining segments.
    return std::make_unique<CBezierEdge>(start, controls(i).towardNext, controls(i + 1).towardPrevious, end);
}

void CVQCubicShape::Draw(CDrawContext& dc) const
{
    // The fill goes first so that the outline lies over it.
    CVQFillShape::DrawFill(dc);
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQCubicShape::DrawOutline(CDrawContext& dc) const
{
    const int n = GetNumPoints();
    if (n == 2) {
        dc.DrawLine(m_points[0], m_points[1], 0, 0, 0);
        return;
    }
    if (n < 3)
        return;
    const bool closed = IsClosed();
    if (closed)
        dc.MoveTo(m_points[1]);
    const int segments = closed ? n : n - 1;
    int index = 0;
    WalkCurve(m_points, closed, [&](const BezierSegment& s) {
        // The mark value -1 goes to the two outer ends of an open curve. With 4 points there are 3
        // segments: index 0 marks its start, index 2 its end, and index 1 neither.
        const std::int16_t startMark = !closed && index == 0 ? -1 : 0;
        const std::int16_t endMark = !closed && index == segments - 1 ? -1 : 0;
        dc.DrawBezier(s[0], s[1], s[2], s[3], startMark, endMark);
        ++index;
    });
}

bool CVQCubicShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const int n = GetNumPoints();
    if (n < 2)
        return false;
    const int width = mapper.PenWidthPixels(m_pen.m_widthCode);
    if (!IsNearExtents(point, mapper, width + kHitMargin))
        return false;
    if (n == 2) {
        const POINT a = mapper.ToDevice(m_points[0]);
        const POINT b = mapper.ToDevice(m_points[1]);
        return HitTestSegment(point, a.x, a.y, b.x, b.y, std::int16_t(width), kPenInside);
    }
    const CDrawPrim prim;
    bool hit = false;
    WalkCurve(m_points, IsClosed(), [&](const BezierSegment& s) {
        // The walk cannot be stopped early, so after a hit the remaining segments are passed over
        // untested.
        if (!hit)
            hit = prim.HitTestBezier(mapper.ToDevice(s[0]), mapper.ToDevice(s[1]), mapper.ToDevice(s[2]),
                                     mapper.ToDevice(s[3]), point, width);
    });
    return hit;
}

bool CVQCubicShape::CanDecompose() const
{
    return true;
}

void CVQCubicShape::Decompose(std::vector<CVQShape*>& out) const
{
    const int edges = GetNumEdges();
    for (int i = 0; i < edges; ++i) {
        // Edges go by index, so the pieces come in point order from point 0, on a closed curve
        // too.
        std::unique_ptr<CEdge> edge = CreateEdge(i);
        CVQShape* piece = edge->CreateShape();
        out.push_back(piece);
        piece->SetPenModel(m_pen);
        piece->UpdateExtents();
        piece->SetDatumCode(kDatumDefault);
    }
}

bool CVQCubicShape::PrepareVertexEdit(CVQShape*&)
{
    // The points can be edited in place, so the replacement is left untouched.
    return true;
}

int CVQCubicShape::FindVertexInsertion(const POINT& point, const CMapper& mapper)
{
    const int n = GetNumPoints();
    if (n < 2)
        return -1;
    const int width = mapper.PenWidthPixels(m_pen.m_widthCode);
    if (n == 2) {
        const POINT a = mapper.ToDevice(m_points[0]);
        const POINT b = mapper.ToDevice(m_points[1]);
        if (!HitTestSegment(point, a.x, a.y, b.x, b.y, std::int16_t(width), kPenInside))
            return -1;
        const LongPoint added =
            GetAsyncKeyState(VK_SHIFT) < 0 ? MidPoint(m_points[0], m_points[1]) : mapper.ToDrawing(point);
        m_points.insert(m_points.begin() + 1, added);
        UpdateExtents();
        return 1;
    }
    // The segments in the order of the walk; the first hit wins. Segment j
    // of the walk starts at point j, or at point j + 1 on a closed curve.
    const bool closed = IsClosed();
    const CDrawPrim prim;
    int hitStart = -1;
    int j = 0;
    WalkCurve(m_points, closed, [&](const BezierSegment& s) {
        if (hitStart < 0 && prim.HitTestBezier(mapper.ToDevice(s[0]), mapper.ToDevice(s[1]), mapper.ToDevice(s[2]),
                                               mapper.ToDevice(s[3]), point, width))
            hitStart = closed ? (j + 1) % n : j;
        ++j;
    });
    if (hitStart < 0)
        return -1;
    // The closing segment's point goes in front of point 0, which keeps the
    // cyclic order.
    const int index = hitStart == n - 1 ? 0 : hitStart + 1;
    // On a closed curve of 4 points, walk segment 2 starts at point 3 and gives index 0, while
    // segment 3 starts at point 0 and gives index 1. An open curve's last segment starts at n - 2,
    // so its new point lands before the end point.
    m_points.insert(m_points.begin() + index, mapper.ToDrawing(point));
    UpdateExtents();
    return index;
}

void CVQCubicShape::TrackShowSize(CTrackContext&) {}

void CVQCubicShape::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const std::vector<LongPoint>& p = static_cast<const CPolyTrackContext&>(track).m_points;
    const int n = int(p.size());
    if (n == 2) {
        dc.DrawLine(p[0], p[1], 0, 0, 0);
        return;
    }
    if (n < 3)
        return;
    const bool closed = IsClosed();
    if (closed)
        dc.MoveTo(p[1]);
    bool first = true;
    // BezierTo takes no start point and goes on from the current position. A closed curve
    // therefore needs the move to point 1 first, while an open one begins with a segment that
    // names its own start.
    WalkCurve(p, closed, [&](const BezierSegment& s) {
        if (first && !closed)
            dc.DrawBezierSegment(s[0], s[1], s[2], s[3]);
        else
            dc.BezierTo(s[1], s[2], s[3]);
        first = false;
    });
}

bool CVQCubicShape::HasArea() const
{
    // True for an open curve too, since GetArea closes it with a chord.
    return true;
}

long double CVQCubicShape::GetArea(const ScalePair& scale) const
{
    const int edges = GetNumEdges();
    long double sum = 0;
    for (int i = 0; i < edges; ++i) {
        // The edge's term: its chord and the area between curve and chord.
        sum += CreateEdge(i)->GetAreaTerm(scale);
    }
    if (edges > 0 && !IsClosed())
        sum += TrapezoidAreaTerm(scale, m_points.back(), m_points.front());
    // The sign depends on the direction in which the points run, so it is dropped only after the
    // terms have been summed.
    return std::abs(sum);
}
