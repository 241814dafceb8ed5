/*
 * Keeps, draws, measures and edits a figure held as one list of points, a kind number and a closed
 * flag. The curve of the two spline kinds is not stored: the walk functions derive its Bézier
 * segments from the points on each use, and extents, drawing, hit tests, area and decomposition
 * read those segments. A drag works on a copy of the points: CreateTrackContext makes it,
 * TrackMove changes it, TrackDraw and TrackShowSize present it, and TrackComplete writes it back,
 * brings linked vertices along and then updates the extents.
 */
#include "model/VQPolygonShape.h"

#include "model/BezierArea.h"
#include "model/BezierEdge.h"
#include "model/Edge.h"
#include "model/LinkVertexList.h"
#include "model/ShapeViewServices.h"
#include "model/VQBezierShape.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/PackedFields.h"
#include "platform/KeyState.h"
#include "render/DrawContext.h"
#include "render/DrawPrim.h"
#include "render/Mapper.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <type_traits>

IMPLEMENT_SERIAL(CVQPolygonShape, CVQFillShape, 1)

namespace {

// Size read-out labels.
constexpr int kLabelAngleB = -2;
constexpr int kLabelAngleA = -1;
constexpr int kLabelXA = 5;
constexpr int kLabelXB = 6;
// The letters that mark the measured edges while a vertex is dragged.
constexpr unsigned int kMarkerA = 294;
constexpr unsigned int kMarkerB = 295;

// The weight is a 16.16 fraction, so 0x10000 stands for one. MulDiv holds the product in 64 bits
// and rounds to the nearest unit: 10 at weight 0xC000 is 7.5 and gives 8.
Fixed Weighted(Fixed v, int weight)
{
    return MulDiv(v, weight, 0x10000);
}

// The free-spline walk over the points: each segment handed to f as it is
// drawn. Needs at least three points.
template <class F>
void WalkFreeSpline(std::span<const LongPoint> p, bool closed, F&& f)
{
    const int n = int(p.size());
    // Adding n before the second remainder makes negative indices wrap as well: with n = 5, index
    // -1 gives 4.
    auto P = [&](int i) -> const LongPoint& { return p[size_t(((i % n) + n) % n)]; };
    // The curve passes through these blended points, not through the inner vertices themselves.
    auto Q = [&](int k) { return BlendPoints3(P(k - 1), P(k), P(k + 1)); };
    LongPoint a = closed ? Q(0) : P(0);
    LongPoint b = Q(1);
    // An open spline ends on its real last vertex. With three points, index 2 is already that
    // vertex, so it is taken unblended; with four or more it is an inner one.
    LongPoint c = closed ? Q(2) : (n >= 4 ? Q(2) : P(2));
    SmoothControlPoints controls = SmoothVertexControlPoints(a, b, c);
    if (!closed)
        f(BezierSegment{P(0), P(0), controls.towardPrevious, b});
    // Closed, i runs from 3 to n + 2 and gives n segments, from Q(1) round to Q(1) again. Open,
    // the loop gives n - 3 segments, and the two end segments outside it bring the total to n - 1.
    const int last = closed ? n + 3 : n;
    for (int i = 3; i < last; ++i) {
        const LongPoint start = b;
        // The control just found on the far side of the joint, not the previous point, serves as
        // the neighbour for the next joint. It must be saved here, before controls is overwritten
        // below.
        a = controls.towardNext;
        b = c;
        // The last point of an open spline is again taken as it is, so that the curve reaches it.
        c = (!closed && i == n - 1) ? P(n - 1) : Q(i);
        controls = SmoothVertexControlPoints(a, b, c);
        f(BezierSegment{start, a, controls.towardPrevious, b});
    }
    // The end has no tangent of its own, so the end point doubles as the second control. With
    // three points the loop above does not run, and this segment directly follows the first one.
    if (!closed)
        f(BezierSegment{b, controls.towardNext, c, c});
}

// The poly-spline walk: one segment per smoothed corner.
template <class F>
void WalkPolySpline(std::span<const LongPoint> p, bool closed, F&& f)
{
    const int n = int(p.size());
    if (n < 2)
        return;
    auto P = [&](int i) -> const LongPoint& { return p[size_t(((i % n) + n) % n)]; };
    // Each corner is cut from the middle of one edge to the middle of the next, with controls
    // three quarters of the way to the vertex. For (0,0), (8,0), (8,8) the corner at (8,0) gives
    // start (4,0), controls (6,0) and (8,2), end (8,4). Neighbouring segments meet at the same
    // midpoint and both run along that edge there, so the joint is smooth.
    if (closed) {
        for (int k = 0; k < n; ++k)
            f(BezierSegment{MidPoint(P(k - 1), P(k)), BlendPoints2(P(k), P(k - 1)), BlendPoints2(P(k), P(k + 1)),
                            MidPoint(P(k), P(k + 1))});
        return;
    }
    // Two points have no inner vertex, so the loop below would give nothing. One segment with its
    // controls on the line between them stands for the straight piece.
    if (n == 2) {
        f(BezierSegment{P(0), BlendPoints2(P(0), P(1)), BlendPoints2(P(1), P(0)), P(1)});
        return;
    }
    // Only inner vertices get a segment, n - 2 in all. The first is stretched back to P(0) and the
    // last on to P(n - 1), with the control on that side a quarter of the way in from the end.
    // With three points a single segment is both first and last.
    for (int k = 1; k <= n - 2; ++k) {
        const LongPoint start = k == 1 ? P(0) : MidPoint(P(k - 1), P(k));
        const LongPoint c1 = k == 1 ? BlendPoints2(P(0), P(1)) : BlendPoints2(P(k), P(k - 1));
        const LongPoint c2 = k == n - 2 ? BlendPoints2(P(n - 1), P(n - 2)) : BlendPoints2(P(k), P(k + 1));
        const LongPoint end = k == n - 2 ? P(n - 1) : MidPoint(P(k), P(k + 1));
        f(BezierSegment{start, c1, c2, end});
    }
}

// The straight kinds, the subclass kinds and a free spline too short to walk call f not once, so
// callers must cope with getting no segment.
template <class F>
void WalkSpline(std::int32_t kind, std::span<const LongPoint> p, bool closed, F&& f)
{
    if (kind == CVQPolygonShape::kFreeSpline) {
        if (p.size() >= 3)
            WalkFreeSpline(p, closed, f);
    } else if (kind == CVQPolygonShape::kPolySpline) {
        WalkPolySpline(p, closed, f);
    }
}

// The cast is unchecked: the track has to be a context of the kind CreateTrackContext makes here.
CPolyTrackContext& PolyTrack(CTrackContext& track)
{
    return static_cast<CPolyTrackContext&>(track);
}

} // namespace

// ---------------------------------------------------------------------------
// Point rules

LongPoint MidPoint(const LongPoint& a, const LongPoint& b)
{
    // While the difference fits in 32 bits this is the floor of the average, so the order of the
    // two points does not matter: 0 and -3 give -2 either way round. Joints computed from either
    // side therefore agree.
    const LongPoint d = b - a;
    return {WrapAdd(a.x, d.x >> 1), WrapAdd(a.y, d.y >> 1)};
}

LongPoint BlendPoints2(const LongPoint& a, const LongPoint& b)
{
    // Each term is rounded on its own, so the sum can be a unit off: two equal coordinates of 2
    // give 1.5 and 0.5, rounded to 2 and 1, and blend to 3. Do not count on equal points blending
    // to themselves.
    return {WrapAdd(Weighted(a.x, 0xC000), Weighted(b.x, 0x4000)),
            WrapAdd(Weighted(a.y, 0xC000), Weighted(b.y, 0x4000))};
}

LongPoint BlendPoints3(const LongPoint& a, const LongPoint& b, const LongPoint& c)
{
    // The weights 0xC000, 0x2000 and 0x2000 add up to 0x10000, so the result stays between the
    // inputs apart from rounding. Coordinates 8, 0 and 16 give 6 + 0 + 2 = 8.
    return {WrapAdd(WrapAdd(Weighted(a.x, 0xC000), Weighted(b.x, 0x2000)), Weighted(c.x, 0x2000)),
            WrapAdd(WrapAdd(Weighted(a.y, 0xC000), Weighted(b.y, 0x2000)), Weighted(c.y, 0x2000))};
}

LongPoint& CPolyTrackContext::At(int i)
{
    if (i < 0 || i >= int(m_points.size()))
        throw CInvalidArgException();
    return m_points[size_t(i)];
}

// ---------------------------------------------------------------------------
// Members and archive form

CVQPolygonShape::CVQPolygonShape(std::int32_t kind, int count, bool closed)
    : m_kind(kind), m_closed(closed ? 1 : 0), m_points(size_t(std::max(count, 0)))
{
}

// The points are stored as their memory holds them.
static_assert(sizeof(LongPoint) == 8 && offsetof(LongPoint, x) == 0 && offsetof(LongPoint, y) == 4);
// Serialize copies the whole array as bytes, so padding or another field width would change the
// archive form without any error at run time.
static_assert(std::is_same_v<decltype(LongPoint::x), std::int32_t> && std::is_same_v<decltype(LongPoint::y), std::int32_t>);

namespace {

// Points are copied in pieces that a single archive call takes.
constexpr size_t kPointChunkBytes = size_t(1) << 30;

} // namespace

void CVQPolygonShape::Serialize(CArchive& ar)
{
    CVQFillShape::Serialize(ar);
    if (ar.IsStoring()) {
        // Nine bytes: four for the kind, one for the closed flag and four for the count. The order
        // must match the reads in the loading branch below.
        PackedFields<9> fields;
        fields << m_kind << BYTE(m_closed ? 1 : 0) << std::int32_t(m_points.size());
        fields.WriteTo(ar);
        // The points as they lie: x then y, each an int32.
        const auto* bytes = reinterpret_cast<const BYTE*>(m_points.data());
        // The count may reach 2^31 - 1, which at 8 bytes a point is almost 16 GiB, while a UINT
        // length ends just below 4 GiB. An empty list has a total of 0 and skips the loop, so its
        // data pointer is not used.
        for (size_t done = 0, total = m_points.size() * sizeof(LongPoint); done < total;) {
            const size_t n = std::min(kPointChunkBytes, total - done);
            ar.Write(bytes + done, UINT(n));
            done += n;
        }
        return;
    }
    BYTE closed = 0;
    std::int32_t count = 0;
    ar >> m_kind >> closed >> count;
    // Only a byte of exactly 1 loads as closed; another nonzero value loads as open.
    m_closed = closed == 1 ? 1 : 0;
    // The count comes from the file: it must fit what the archive still holds.
    if (count < 0)
        throw CArchiveException(CArchiveException::badIndex);
    // This must come before the vector is sized, or a damaged count could ask for gigabytes of
    // memory before the first point is read.
    ar.CheckCount(ULONGLONG(count), 8);
    // The points are read into a local list, so a read that throws leaves m_points as it was. The
    // kind and the closed flag have already been replaced by then.
    std::vector<LongPoint> points(static_cast<size_t>(count));
    auto* bytes = reinterpret_cast<BYTE*>(points.data());
    for (size_t done = 0, total = points.size() * sizeof(LongPoint); done < total;) {
        const size_t n = std::min(kPointChunkBytes, total - done);
        ar.ReadExact(bytes + done, UINT(n));
        done += n;
    }
    m_points = std::move(points);
    DropDanglingDatumCode();
}

// ---------------------------------------------------------------------------
// Geometry

bool CVQPolygonShape::DrawsAsSpline(std::int32_t kind, int count)
{
    // A poly spline counts as a spline at any number of points, even with none or one, where the
    // walk gives no segment. A true result therefore does not promise a curve.
    return (kind == kFreeSpline && count >= 3) || kind == kPolySpline;
}

void CVQPolygonShape::SplineSegments(std::int32_t kind, std::span<const LongPoint> points, bool closed,
                                     std::vector<BezierSegment>& out)
{
    WalkSpline(kind, points, closed, [&](const BezierSegment& s) { out.push_back(s); });
}

// The list must not be empty: with n = 0, index 0 would take the branch for the one past the last
// and read a point that is not there.
const LongPoint& CVQPolygonShape::Wrapped(int i) const
{
    const int n = int(m_points.size());
    // Mostly a vertex or the one past the last: no division for those.
    if (i >= 0 && i < n)
        return m_points[size_t(i)];
    if (i == n)
        return m_points[0];
    return m_points[size_t(((i % n) + n) % n)];
}

void CVQPolygonShape::SetDatumCode(std::int16_t code)
{
    if (!m_points.empty()) {
        CVQFillShape::SetDatumCode(code);
        return;
    }
    m_datum = kZeroLongPoint;
    m_datumCode = kDatumCenter;
}

bool CVQPolygonShape::IsClosed() const
{
    return m_closed != 0;
}

LongRect CVQPolygonShape::CalcExtents() const
{
    LongRect r = CVQFillShape::CalcExtents();
    // A Bézier curve stays inside the hull of its four points, so a box that holds the controls
    // holds the curve too. It may be larger than the curve itself.
    if (DrawsAsSpline(m_kind, GetNumPoints()))
        WalkSpline(m_kind, m_points, IsClosed(), [&](const BezierSegment& s) {
            for (const LongPoint& p : s)
                r.UnionPoint(p);
        });
    return r;
}

void CVQPolygonShape::InflateForPen(LongRect& rect) const
{
    InflateForPenAt(rect, kPenCentred);
}

int CVQPolygonShape::GetNumShapePoints() const
{
    return GetNumPoints();
}

LongPoint CVQPolygonShape::GetShapePoint(int index) const
{
    if (index < 0 || index >= GetNumPoints())
        throw CInvalidArgException();
    return m_points[size_t(index)];
}

void CVQPolygonShape::SetShapePoint(int index, const LongPoint& point)
{
    if (index < 0 || index >= GetNumPoints())
        throw CInvalidArgException();
    m_points[size_t(index)] = point;
}

int CVQPolygonShape::GetNumHandles() const
{
    const int n = GetNumPoints();
    // A closed figure has as many edges as vertices, an open one has one fewer: four points give 8
    // handles closed and 7 open. The test for n > 0 keeps an empty open figure from reporting -1.
    if ((m_kind == kPolygon || m_kind == kParallel) && n > 0)
        return IsClosed() ? 2 * n : 2 * n - 1;
    return n;
}

LongPoint CVQPolygonShape::GetHandle(int index) const
{
    const int n = GetNumPoints();
    // With four points closed, handle 7 is edge 3, the middle between vertex 3 and vertex 0, which
    // is why the second end goes through Wrapped. An index outside the range falls through to
    // GetShapePoint, which throws.
    if (index >= n && index < GetNumHandles()) {
        const int k = index - n;
        return MidPoint(m_points[size_t(k)], Wrapped(k + 1));
    }
    return GetShapePoint(index);
}

int CVQPolygonShape::GetNumEdges() const
{
    const int n = GetNumPoints();
    if (n == 0)
        return 0;
    if (IsClosed())
        return n;
    // An open poly spline has one segment for each inner vertex; std::max keeps a single point
    // from giving -1.
    if (m_kind == kPolySpline)
        return std::max(n - 2, 0);
    return n - 1;
}

// The caller must be ready for null: it comes back for an index out of range, and also for the
// kinds not listed in the switch, even where GetNumEdges is above zero.
std::unique_ptr<CEdge> CVQPolygonShape::CreateEdge(int i) const
{
    const int n = GetNumPoints();
    if (i < 0 || i >= GetNumEdges())
        return nullptr;
    switch (m_kind) {
    case kFreehand:
    case kPolygon:
        return std::make_unique<CEdge>(m_points[size_t(i)], Wrapped(i + 1), CEdge::kStraight);
    case kFreeSpline: {
        if (n < 3)
            return std::make_unique<CEdge>(m_points[size_t(i)], Wrapped(i + 1), CEdge::kStraight);
        auto Q = [&](int k) { return BlendPoints3(Wrapped(k - 1), Wrapped(k), Wrapped(k + 1)); };
        if (IsClosed()) {
            // Edge i runs from Q(i + 1) to Q(i + 2) because the closed walk begins at Q(1); the
            // numbering thus follows the order in which the segments are drawn.
            const LongPoint c1 = SmoothVertexControlPoints(Q(i), Q(i + 1), Q(i + 2)).towardNext;
            const LongPoint c2 = SmoothVertexControlPoints(c1, Q(i + 2), Q(i + 3)).towardPrevious;
            return std::make_unique<CBezierEdge>(Q(i + 1), c1, c2, Q(i + 2));
        }
        // The open spline keeps its two end vertices as they are and blends only the inner ones,
        // as WalkFreeSpline does. Clamping k also lets the edges near the ends ask for a neighbour
        // without leaving the list.
        auto R = [&](int k) { return k <= 0 ? m_points[0] : k >= n - 1 ? m_points[size_t(n - 1)] : Q(k); };
        if (i == 0)
            return std::make_unique<CBezierEdge>(R(0), R(0), SmoothVertexControlPoints(R(0), R(1), R(2)).towardPrevious,
                                                 R(1));
        if (i == n - 2)
            return std::make_unique<CBezierEdge>(R(n - 2), SmoothVertexControlPoints(R(n - 3), R(n - 2), R(n - 1)).towardNext,
                                                 R(n - 1), R(n - 1));
        const LongPoint c1 = SmoothVertexControlPoints(R(i - 1), R(i), R(i + 1)).towardNext;
        const LongPoint c2 = SmoothVertexControlPoints(c1, R(i + 1), R(i + 2)).towardPrevious;
        return std::make_unique<CBezierEdge>(R(i), c1, c2, R(i + 1));
    }
    case kPolySpline: {
        // The drawn segment of vertex i (closed) or i + 1 (open).
        int index = 0;
        std::unique_ptr<CEdge> edge;
        // Open, segment i belongs to vertex i + 1, as the walk starts there.
        const int wanted = i;
        // The walk cannot be stopped early, so one call passes over the whole spline. Creating
        // every edge in turn therefore takes time that grows with the square of the number of
        // points.
        WalkPolySpline(m_points, IsClosed(), [&](const BezierSegment& s) {
            if (index++ == wanted && !edge)
                edge = std::make_unique<CBezierEdge>(s[0], s[1], s[2], s[3]);
        });
        return edge;
    }
    default:
        return nullptr;
    }
}

// ---------------------------------------------------------------------------
// Drawing and hit tests

void CVQPolygonShape::Draw(CDrawContext& dc) const
{
    // The fill of a closed polyline is its polygon, set at once where the
    // device allows rather than traced as a path and filled as a region.
    const int n = GetNumPoints();
    // The runtime class is compared exactly, so an object of a subclass takes the general DrawFill
    // even when its kind and flags would fit.
    const bool straight = GetRuntimeClass() == RUNTIME_CLASS(CVQPolygonShape) && IsFilled() && IsClosed() &&
                          m_kind != kBezier && m_kind != kCubic && n >= 3 && !DrawsAsSpline(m_kind, n);
    if (!(straight && dc.FillStraightFigure(m_points.data(), n, m_fill)))
        CVQFillShape::DrawFill(dc);
    // The outline follows the fill because the pen is centred on the edge; the other way round,
    // the fill would cover the inner half of the line.
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQPolygonShape::DrawPointsOutline(CDrawContext& dc, std::span<const LongPoint> points, bool withMarks) const
{
    const int n = int(points.size());
    const bool closed = IsClosed();
    // A mark of -1 leaves the choice to the pen and 0 asks for none. A closed figure has no free
    // ends and so gets none.
    const std::int16_t startMark = withMarks && !closed ? -1 : 0;
    const std::int16_t endMark = withMarks && !closed ? -1 : 0;
    if (DrawsAsSpline(m_kind, n)) {
        std::vector<BezierSegment> segments;
        SplineSegments(m_kind, points, closed, segments);
        // Each segment is a drawing call of its own, so the marks go only to the very first start
        // and the very last end; otherwise they would appear at every joint. A lone segment gets
        // both.
        for (size_t i = 0; i < segments.size(); ++i) {
            const BezierSegment& s = segments[i];
            dc.DrawBezier(s[0], s[1], s[2], s[3], i == 0 ? startMark : std::int16_t(0),
                          i + 1 == segments.size() ? endMark : std::int16_t(0));
        }
        return;
    }
    // A free spline of fewer than three points (only files make one) is
    // drawn as its polyline.
    if (n >= 2)
        dc.DrawPolyline(points.data(), n, closed, startMark, endMark);
}

void CVQPolygonShape::DrawOutline(CDrawContext& dc) const
{
    if (m_kind == kBezier || m_kind == kCubic)
        return;
    DrawPointsOutline(dc, m_points, true);
}

void CVQPolygonShape::DrawHandles(CDrawContext& dc) const
{
    const int n = GetNumPoints();
    const bool locked = m_locked != 0;
    for (int i = 0; i < n; ++i)
        dc.DrawHandle(m_points[size_t(i)], locked);
    // The curve of a poly spline does not run through its inner vertices, so the polygon through
    // the handles is drawn to show how they belong together.
    if (m_kind == kPolySpline && n > 0) {
        dc.MoveTo(m_points[0]);
        for (int i = 1; i < n; ++i)
            dc.LineTo(m_points[size_t(i)], 0, 0, 0);
        if (IsClosed())
            dc.LineTo(m_points[0], 0, 0, 0);
    }
    // The midpoints of the edges, as GetHandle gives them, read straight
    // from the vertices: a whole drawing's selection has millions.
    if (m_kind == kPolygon || m_kind == kParallel)
        for (int h = n, handles = GetNumHandles(); h < handles; ++h) {
            // The wrap to vertex 0 happens only at the closing edge of a closed figure. An open
            // one stops at handle 2n - 2, whose edge ends at vertex n - 1.
            const int k = h - n;
            dc.DrawHandle(MidPoint(m_points[size_t(k)], m_points[size_t(k + 1 < n ? k + 1 : 0)]), locked);
        }
}

bool CVQPolygonShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const int n = GetNumPoints();
    if (n == 0 || m_kind == kBezier || m_kind == kCubic || m_kind == kParallel)
        return false;
    const int width = mapper.PenWidthPixels(m_pen.m_widthCode);
    // The quick test takes the curve's extents: a spline's controls, and so
    // its curve, may reach beyond the box of its vertices.
    if (!IsNearExtents(point, mapper, width + 3))
        return false;
    if (DrawsAsSpline(m_kind, n)) {
        const CDrawPrim prim;
        bool hit = false;
        // Once a segment is hit, the flag spares the rest the costlier test while the walk runs to
        // its end.
        WalkSpline(m_kind, m_points, IsClosed(), [&](const BezierSegment& s) {
            if (!hit)
                hit = prim.HitTestBezier(mapper.ToDevice(s[0]), mapper.ToDevice(s[1]), mapper.ToDevice(s[2]),
                                         mapper.ToDevice(s[3]), point, width);
        });
        return hit;
    }
    // Each vertex is converted to device units once and carried over as the start of the next
    // edge. The first is kept for the closing edge.
    POINT a = mapper.ToDevice(m_points[0]);
    const POINT first = a;
    for (int i = 1; i < n; ++i) {
        const POINT b = mapper.ToDevice(m_points[size_t(i)]);
        if (HitTestSegment(point, a.x, a.y, b.x, b.y, std::int16_t(width), kPenCentred))
            return true;
        a = b;
    }
    return IsClosed() && n > 1 && HitTestSegment(point, a.x, a.y, first.x, first.y, std::int16_t(width), kPenCentred);
}

void CVQPolygonShape::CollectHandleHit(std::vector<UINT>& handles, std::vector<CVQShape*>& shapes, const POINT& point,
                                       const CMapper& mapper)
{
    // Both lists grow together, so entry i of one belongs to entry i of the other. Only vertices
    // are tested here, not the middles of edges. PtInRect leaves out the right and bottom sides,
    // so the box reaches one pixel less far that way.
    for (int i = GetNumPoints() - 1; i >= 0; --i) {
        const POINT d = mapper.ToDevice(m_points[size_t(i)]);
        RECT box{d.x, d.y, d.x, d.y};
        InflateRect(box, kHandleHalfSize, kHandleHalfSize);
        if (PtInRect(box, point)) {
            handles.push_back(UINT(i));
            shapes.push_back(this);
        }
    }
}

// ---------------------------------------------------------------------------
// Measurements

bool CVQPolygonShape::HasArea() const
{
    return (m_kind >= kFreehand && m_kind <= kPolySpline) || m_kind == kParallel;
}

// The terms are signed and their sum is made positive at the end, so the direction of the points
// does not matter, but the loops of a figure that crosses itself can cancel out. An open figure is
// measured as if a straight line joined its ends.
long double CVQPolygonShape::GetArea(const ScalePair& scale) const
{
    const int n = GetNumPoints();
    if (n == 0 || m_kind == kBezier || m_kind == kCubic)
        return 0;
    long double sum = 0;
    if (DrawsAsSpline(m_kind, n)) {
        LongPoint first;
        LongPoint last;
        // A poly spline of one point gives no segment and leaves first and last unset; the flag
        // keeps them from being used.
        bool any = false;
        WalkSpline(m_kind, m_points, IsClosed(), [&](const BezierSegment& s) {
            if (!any)
                first = s[0];
            any = true;
            last = s[3];
            // The first term takes the chord of the segment as a straight edge, the second adds
            // what lies between the chord and the curve.
            sum += TrapezoidAreaTerm(scale, s[0], s[3]) + BezierSegmentArea(scale, s[0], s[1], s[2], s[3]);
        });
        if (any && !IsClosed())
            sum += TrapezoidAreaTerm(scale, last, first);
        return std::abs(sum);
    }
    for (int i = 0; i < n; ++i)
        sum += TrapezoidAreaTerm(scale, m_points[size_t(i)], Wrapped(i + 1));
    return std::abs(sum);
}

long double CVQPolygonShape::GetLengthMeasure(const ScalePair& scale) const
{
    if (m_kind != kFreehand && m_kind != kPolygon && m_kind != kParallel)
        return CVQFillShape::GetLengthMeasure(scale);
    const int n = GetNumPoints();
    long double sum = 0;
    for (int i = 1; i < n; ++i)
        sum += FixedToUnits(scale, FixedVectorLength(m_points[size_t(i)] - m_points[size_t(i - 1)]));
    // The closing edge counts even with two points, so a closed figure of two points measures
    // twice the distance between them.
    if (IsClosed() && n > 1)
        sum += FixedToUnits(scale, FixedVectorLength(m_points[0] - m_points[size_t(n - 1)]));
    return sum;
}

// ---------------------------------------------------------------------------
// Smoothing and decomposition

bool CVQPolygonShape::CanSmooth() const
{
    // A poly spline is left out because Smooth has no further step for it, while a free spline can
    // be smoothed again and again.
    return m_kind <= kFreeSpline && m_kind >= kFreehand && GetNumPoints() >= 3;
}

// The first smoothing only changes the kind and leaves the vertices alone, so Unsmooth can bring
// the old figure back. Smoothing a free spline moves the vertices themselves, and Unsmooth does
// not undo that.
void CVQPolygonShape::Smooth()
{
    if (m_kind == kFreehand) {
        m_kind = kFreeSpline;
    } else if (m_kind == kPolygon) {
        m_kind = kPolySpline;
    } else if (m_kind == kFreeSpline) {
        const int n = GetNumPoints();
        if (n < 3)
            return;
        // The blends must read the old neighbours. Working in place would feed each moved vertex
        // into the next one.
        const std::vector<LongPoint> before = m_points;
        auto P = [&](int i) -> const LongPoint& { return before[size_t(((i % n) + n) % n)]; };
        const bool closed = IsClosed();
        // An open spline keeps both end vertices. For open points at heights 0, 8 and 0 the middle
        // one drops to 6.
        for (int k = closed ? 0 : 1; k < (closed ? n : n - 1); ++k)
            m_points[size_t(k)] = BlendPoints3(P(k - 1), P(k), P(k + 1));
    }
}

bool CVQPolygonShape::IsSmoothed() const
{
    return m_kind == kFreeSpline || m_kind == kPolySpline;
}

void CVQPolygonShape::Unsmooth()
{
    if (m_kind == kFreeSpline)
        m_kind = kFreehand;
    else if (m_kind == kPolySpline)
        m_kind = kPolygon;
}

bool CVQPolygonShape::CanDecompose() const
{
    return true;
}

void CVQPolygonShape::Decompose(std::vector<CVQShape*>& out) const
{
    const int n = GetNumPoints();
    // The pieces take over the pen but not the fill. They are handed out as plain pointers and
    // this object keeps none of them, so the receiver has to look after them.
    auto finish = [&](CVQShape* shape) {
        shape->SetPenModel(m_pen);
        shape->UpdateExtents();
        shape->SetDatumCode(kDatumDefault);
        out.push_back(shape);
    };
    if (DrawsAsSpline(m_kind, n)) {
        WalkSpline(m_kind, m_points, IsClosed(), [&](const BezierSegment& s) {
            auto* curve = new CVQBezierShape(4);
            for (int i = 0; i < 4; ++i)
                curve->SetShapePoint(i, s[size_t(i)]);
            finish(curve);
        });
        return;
    }
    // Poly splines have returned above, so the first test turns away only the subclass kinds. A
    // free spline of two points does come through and becomes lines.
    if (m_kind > kFreeSpline || n < 2)
        return;
    for (int i = 0; i + 1 < n; ++i)
        finish(new CVQLineShape(m_points[size_t(i)], m_points[size_t(i + 1)], 0));
    if (IsClosed())
        finish(new CVQLineShape(m_points[size_t(n - 1)], m_points[0], 0));
}

// ---------------------------------------------------------------------------
// Vertex editing

bool CVQPolygonShape::PrepareVertexEdit(CVQShape*&)
{
    return true;
}

int CVQPolygonShape::FindVertexInsertion(const POINT& point, const CMapper& mapper)
{
    const int n = GetNumPoints();
    auto hits = [&](const LongPoint& a, const LongPoint& b) {
        const POINT da = mapper.ToDevice(a);
        const POINT db = mapper.ToDevice(b);
        return HitTestSegment(point, da.x, da.y, db.x, db.y, 1, kPenCentred);
    };
    auto newVertex = [&](const LongPoint& a, const LongPoint& b) {
        // A negative result means that the key is down at this moment. Without Shift the vertex
        // goes to the pointer itself, which may lie slightly off the edge.
        return GetAsyncKeyState(VK_SHIFT) < 0 ? MidPoint(a, b) : mapper.ToDrawing(point);
    };
    for (int i = 1; i < n; ++i) {
        if (hits(m_points[size_t(i - 1)], m_points[size_t(i)])) {
            const LongPoint v = newVertex(m_points[size_t(i - 1)], m_points[size_t(i)]);
            // Inserting before i puts the vertex between the two ends of the edge and makes i its
            // own index. When edges overlap under the pointer, the lowest one wins.
            m_points.insert(m_points.begin() + i, v);
            UpdateExtents();
            return i;
        }
    }
    // The closing edge lies between the last vertex and the first, so its new vertex belongs at
    // the end of the list and has the old count as its index.
    if (IsClosed() && n > 1 && hits(m_points[size_t(n - 1)], m_points[0])) {
        m_points.push_back(newVertex(m_points[size_t(n - 1)], m_points[0]));
        UpdateExtents();
        return n;
    }
    return -1;
}

bool CVQPolygonShape::CanDeleteVertex() const
{
    return GetNumPoints() > 2;
}

// The replacement is set only when two points remain; otherwise it keeps the value the caller gave
// it. The count is not refused here, so ask CanDeleteVertex first.
void CVQPolygonShape::DeleteVertex(int index, CVQShape*& replacement)
{
    const int n = GetNumPoints();
    if (index < 0 || index >= n)
        return;
    m_points.erase(m_points.begin() + index);
    // n is the count before the removal, so 3 means that two points are left and may be read as 0
    // and 1.
    if (n == 3) {
        m_closed = 0;
        SetFillModel(FillModel());
        auto* line = new CVQLineShape(m_points[0], m_points[1], 0);
        line->SetPenModel(m_pen);
        line->UpdateExtents();
        line->SetDatumCode(kDatumDefault);
        replacement = line;
    }
    UpdateExtents();
}

// ---------------------------------------------------------------------------
// Tracking

std::unique_ptr<CTrackContext> CVQPolygonShape::CreateTrackContext(int handle, const TrackRotation* transform,
                                                                   const CMapper&)
{
    auto track = std::make_unique<CPolyTrackContext>(handle, transform, m_points);
    // Only a rotation turns the copy, and it does so once, at the start. The shape's own points
    // stay unturned until TrackComplete.
    if (handle == CTrackContext::kRotatedShape && transform) {
        const LongPoint pivot = GetTrackRotationPivot(*transform);
        for (LongPoint& p : track->m_points)
            p = RotatePointAbout(p, transform->angle, pivot);
    }
    return track;
}

// The meaning of x and y depends on the handle: for the whole shape they are a step added to each
// point, so calls add up; for a vertex or an edge they are the position to go to.
void CVQPolygonShape::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    CPolyTrackContext& poly = PolyTrack(track);
    const LongPoint to{x, y};
    const int n = int(poly.m_points.size());
    const int handle = track.m_handle;
    if (handle == CTrackContext::kWholeShape) {
        for (LongPoint& p : poly.m_points)
            p += to;
        return;
    }
    // With Shift the move keeps to one axis, measured from where the handle
    // was before the drag.
    auto axisRule = [&](LongPoint p, const LongPoint& unmoved) {
        if (!track.m_shift)
            return p;
        // The differences are taken in 64 bits because two 32-bit coordinates can lie further
        // apart than an int32 holds, such as 2,000,000,000 and -2,000,000,000.
        const std::int64_t dx = std::int64_t(p.x) - unmoved.x;
        const std::int64_t dy = std::int64_t(p.y) - unmoved.y;
        // The axis with the larger movement wins, and a tie keeps x. From (0,0), a move to (3,10)
        // becomes (0,10).
        if (std::llabs(dx) < std::llabs(dy))
            p.x = unmoved.x;
        else
            p.y = unmoved.y;
        return p;
    };
    // The handle indexes both the copy and the shape's own list, so it is checked against both
    // counts.
    if (handle >= 0 && handle < n && handle < GetNumPoints()) {
        poly.At(handle) = axisRule(to, m_points[size_t(handle)]);
        return;
    }
    if (handle >= n && handle < GetNumHandles() && n == GetNumPoints()) {
        const int k = handle - n;
        const int k1 = (k + 1) % n;
        const LongPoint p = axisRule(to, MidPoint(m_points[size_t(k)], m_points[size_t(k1)]));
        // The step is measured from the copy, which earlier moves have already shifted, while the
        // axis rule above uses the shape's untouched points. Adding the same step to both ends
        // keeps the edge's length and direction: (0,0) to (4,0) dragged to the middle (2,5)
        // becomes (0,5) to (4,5).
        const LongPoint d = p - MidPoint(poly.At(k), poly.At(k1));
        poly.At(k) += d;
        poly.At(k1) += d;
    }
}

namespace {

// The edges beside a dragged vertex or edge, as the read-out shows them:
// the far end and the dragged end of each.
struct MeasuredEdge {
    LongPoint far;
    LongPoint near;
};

// Returns how many entries of out are filled, at most two; the rest are left alone. If only one
// edge exists, it takes entry 0, whichever side it lies on.
int MeasuredEdges(const std::vector<LongPoint>& p, bool closed, int handle, MeasuredEdge out[2])
{
    const int n = int(p.size());
    if (n < 2 || handle < 0)
        return 0;
    auto at = [&](int i) { return p[size_t(((i % n) + n) % n)]; };
    int count = 0;
    if (handle < n) {
        const int v = handle;
        if (v > 0 || closed)
            out[count++] = {at(v - 1), at(v)};
        if (v < n - 1 || closed)
            out[count++] = {at(v + 1), at(v)};
        return count;
    }
    // A dragged edge keeps its own length and direction, so the edges before and after it are the
    // ones to show. On an open figure of four points, handle 4 is the first edge and yields only
    // the edge from vertex 2 to vertex 1.
    const int k = handle - n;
    if (k > 0 || closed)
        out[count++] = {at(k - 1), at(k)};
    if (k < n - 2 || closed)
        out[count++] = {at(k + 2), at(k + 1)};
    return count;
}

} // namespace

void CVQPolygonShape::TrackShowSize(CTrackContext& track)
{
    IShapeViewServices* view = track.m_pView;
    if (!view)
        return;
    const CPolyTrackContext& poly = PolyTrack(track);
    MeasuredEdge edges[2];
    const int count = MeasuredEdges(poly.m_points, IsClosed(), track.m_handle, edges);
    static constexpr int kLengthLines[2] = {0, 1};
    static constexpr int kAngleLines[2] = {2, 3};
    static constexpr int kLengthLabels[2] = {kLabelXA, kLabelXB};
    static constexpr int kAngleLabels[2] = {kLabelAngleA, kLabelAngleB};
    for (int i = 0; i < count; ++i) {
        // The vector points toward the dragged end, so the angle is the direction as seen from the
        // end that stays put.
        const LongPoint v = edges[i].near - edges[i].far;
        view->SetSizeField(kLengthLines[i], kLengthLabels[i], FixedVectorLength(v));
        view->SetSizeField(kAngleLines[i], kAngleLabels[i], VectorToFixedAngle(v));
    }
}

void CVQPolygonShape::DrawTrackEdgeMarkers(CDrawContext& dc, const CPolyTrackContext& track) const
{
    if (!track.m_pView || !track.m_pView->IsSizeReadoutVisible())
        return;
    MeasuredEdge edges[2];
    const int count = MeasuredEdges(track.m_points, IsClosed(), track.m_handle, edges);
    static constexpr unsigned int kMarkers[2] = {kMarkerA, kMarkerB};
    for (int i = 0; i < count; ++i) {
        // The marker sits a quarter of the way from the dragged end to the far one: with the ends
        // at 0 and 100 it stands at 25.
        const LongPoint d = edges[i].far - edges[i].near;
        dc.DrawMarkerBitmap(edges[i].near + LongPoint{d.x >> 2, d.y >> 2}, kMarkers[i]);
    }
}

void CVQPolygonShape::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& poly = static_cast<const CPolyTrackContext&>(track);
    const std::vector<LongPoint>& p = poly.m_points;
    const int n = int(p.size());
    if (n == 0)
        return;
    const bool closed = IsClosed();
    if (m_kind == kFreeSpline && n >= 3) {
        bool first = true;
        WalkFreeSpline(p, closed, [&](const BezierSegment& s) {
            // BezierTo takes no start point and goes on from the current position, so the first
            // segment must supply one, here by being drawn whole or by a MoveTo.
            if (first && !closed)
                dc.DrawBezierSegment(s[0], s[1], s[2], s[3]);
            else {
                if (first)
                    dc.MoveTo(s[0]);
                dc.BezierTo(s[1], s[2], s[3]);
            }
            first = false;
        });
        return;
    }
    if (m_kind == kPolySpline) {
        bool first = true;
        // An open poly spline starts at its first vertex. A closed one starts in the middle of an
        // edge, so its first segment below passes its own start point instead.
        if (!closed)
            dc.MoveTo(p[0]);
        WalkPolySpline(p, closed, [&](const BezierSegment& s) {
            if (first && closed)
                dc.DrawBezierSegment(s[0], s[1], s[2], s[3]);
            else
                dc.BezierTo(s[1], s[2], s[3]);
            first = false;
        });
        return;
    }
    dc.MoveTo(p[0]);
    for (int i = 1; i < n; ++i)
        dc.LineTo(p[size_t(i)], 0, 0, 0);
    if (closed)
        dc.LineTo(p[0], 0, 0, 0);
    // The curves have returned by now, so only figures drawn with straight lines get the markers.
    if (track.m_handle >= 0)
        DrawTrackEdgeMarkers(dc, poly);
}

// Reads the position of the vertex from m_points and writes straight into it, so the new position
// must be stored beforehand, and the caller has to update the extents afterwards.
void CVQPolygonShape::SyncLinkedVertices(const CLinkVertexList& links, int vertex)
{
    if (vertex < 0 || vertex >= GetNumPoints())
        return;
    std::vector<UINT> linked;
    links.CollectLinkedVertices(linked, this, vertex);
    for (UINT other : linked)
        if (int(other) != vertex && int(other) < GetNumPoints())
            m_points[other] = m_points[size_t(vertex)];
}

void CVQPolygonShape::TrackComplete(CTrackContext& track)
{
    const CPolyTrackContext& poly = PolyTrack(track);
    // The smaller count guards both lists in case the shape's points have changed in number since
    // the copy was made.
    const int n = std::min(int(poly.m_points.size()), GetNumPoints());
    for (int i = 0; i < n; ++i)
        SetShapePoint(i, poly.m_points[size_t(i)]);
    if (track.m_pView && n > 0)
        if (const CLinkVertexList* links = track.m_pView->GetActiveLinkList()) {
            const int handle = track.m_handle;
            if (handle >= 0 && handle < n) {
                SyncLinkedVertices(*links, handle);
            } else if (handle >= n && handle < GetNumHandles()) {
                // Dragging an edge has moved both of its ends, so the vertices linked to each must
                // follow. The remainder turns the far end of the closing edge into vertex 0.
                SyncLinkedVertices(*links, handle - n);
                SyncLinkedVertices(*links, (handle - n + 1) % n);
            }
        }
    UpdateExtents();
}

// ---------------------------------------------------------------------------
// Resize palette

const SizeFieldsDescriptor* CVQPolygonShape::GetSizeFieldsDescriptor() const
{
    return kEditCoordinatesSizeFields;
}

void CVQPolygonShape::GetResizeInfo(ResizeInfo& info, int& handle) const
{
    CVQFillShape::GetResizeInfo(info, handle);
    // The base is called first and may change handle, which it gets by reference. If the handle is
    // out of range, slots 0 and 1 keep what the base left there.
    if (handle >= 0 && handle < GetNumHandles()) {
        const LongPoint p = GetHandle(handle);
        info.m_slots[0].length = p.x;
        info.m_slots[1].length = p.y;
    }
    info.m_slots[2].integer = handle;
}

void CVQPolygonShape::ApplyResizeInfo(const ResizeInfo& info, int handle)
{
    const int n = GetNumPoints();
    if (handle != -1 && n > 0) {
        // The point to change comes from slot 2, where GetResizeInfo put it; the handle argument
        // only tells, by -1, that no point is to be moved.
        const int h = info.m_slots[2].integer;
        const LongPoint p{info.m_slots[0].length, info.m_slots[1].length};
        if (h >= 0 && h < n) {
            m_points[size_t(h)] = p;
        } else if (h >= n) {
            // For edge handles the remainder gives the edge number: with four points, h = 6 is
            // edge 2, between vertices 2 and 3. Both ends then move by the same step, which brings
            // the middle to the entered position.
            const int k = h % n;
            const LongPoint d = p - MidPoint(m_points[size_t(k)], Wrapped(k + 1));
            m_points[size_t(k)] += d;
            m_points[size_t((k + 1) % n)] += d;
        }
    }
    CVQFillShape::ApplyResizeInfo(info, handle);
}
