/*
 * Keeps a chain of cubic curves in one point list, where indices 0, 3, 6 and so on are anchors and
 * the two points between neighbouring anchors are controls. Segment j reads points 3j to 3j + 3,
 * so adjoining segments share an anchor. Drawing, hit testing, decomposing and the area walk the
 * list segment by segment. Vertex edits add or remove three points at a time, which keeps the
 * count at 3m + 1, and then update the extents. A drag changes only the copy in the tracking
 * context and reads m_points for the undragged positions.
 */
#include "model/VQBezierShape.h"

#include "model/BezierArea.h"
#include "model/BezierEdge.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "platform/KeyState.h"
#include "render/DrawContext.h"
#include "render/DrawPrim.h"
#include "render/Mapper.h"

#include <cmath>

IMPLEMENT_SERIAL(CVQBezierShape, CVQPolygonShape, 1)

namespace {

// (a + b) >> 1 per coordinate, in wide arithmetic.
LongPoint Mean(const LongPoint& a, const LongPoint& b)
{
    // The shift rounds down, not toward zero: -3 and 0 give -2.
    return {Fixed((std::int64_t(a.x) + b.x) >> 1), Fixed((std::int64_t(a.y) + b.y) >> 1)};
}

bool IsAnchor(int index)
{
    return index % 3 == 0;
}

} // namespace

void CVQBezierShape::Serialize(CArchive& ar)
{
    CVQPolygonShape::Serialize(ar);
    // Checked after the base class has read the points: counts such as 4 or 7 pass, while 5 or 6
    // would leave a segment without its controls or end anchor.
    if (!ar.IsStoring() && (GetNumPoints() - 1) % 3 != 0)
        throw CArchiveException(CArchiveException::badIndex);
}

int CVQBezierShape::GetNumEdges() const
{
    return GetNumSegments();
}

std::unique_ptr<CEdge> CVQBezierShape::CreateEdge(int i) const
{
    if (i < 0 || i >= GetNumSegments())
        return nullptr;
    const auto& p = m_points;
    return std::make_unique<CBezierEdge>(p[size_t(3 * i)], p[size_t(3 * i + 1)], p[size_t(3 * i + 2)],
                                         p[size_t(3 * i + 3)]);
}

void CVQBezierShape::Draw(CDrawContext& dc) const
{
    CVQFillShape::DrawFill(dc);
    dc.SetPenModel(m_pen);
    const int m = GetNumSegments();
    // Only an open curve gets -1, at its two outer ends; inner joints pass 0, so a mark never
    // lands between segments.
    const bool marks = !IsClosed();
    for (int j = 0; j < m; ++j) {
        const LongPoint* s = &m_points[size_t(3 * j)];
        dc.DrawBezier(s[0], s[1], s[2], s[3], marks && j == 0 ? -1 : 0, marks && j == m - 1 ? -1 : 0);
    }
}

void CVQBezierShape::DrawHandles(CDrawContext& dc) const
{
    const int n = GetNumPoints();
    const bool locked = m_locked != 0;
    for (int i = 0; i < n; ++i) {
        const LongPoint& p = m_points[size_t(i)];
        if (i == 0 || i % 3 == 2)
            dc.MoveTo(p);
        else
            dc.LineTo(p, 0, 0, 0);
        // A point equal to the one before it gets no second handle.
        if (i == 0 || !(p == m_points[size_t(i - 1)]))
            dc.DrawHandle(p, locked);
    }
}

void CVQBezierShape::DrawOutline(CDrawContext& dc) const
{
    if (m_points.empty())
        return;
    // One move, then joined curves, so the outline stays a single continuous path.
    dc.MoveTo(m_points[0]);
    for (int j = 0; j < GetNumSegments(); ++j)
        dc.BezierTo(m_points[size_t(3 * j + 1)], m_points[size_t(3 * j + 2)], m_points[size_t(3 * j + 3)]);
}

bool CVQBezierShape::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const CDrawPrim prim;
    const int width = mapper.PenWidthPixels(m_pen.m_widthCode);
    for (int j = 0; j < GetNumSegments(); ++j) {
        const LongPoint* s = &m_points[size_t(3 * j)];
        if (prim.HitTestBezier(mapper.ToDevice(s[0]), mapper.ToDevice(s[1]), mapper.ToDevice(s[2]),
                               mapper.ToDevice(s[3]), point, width))
            return true;
    }
    return false;
}

int CVQBezierShape::FindHandleAt(const POINT& point, const CMapper& mapper) const
{
    const int n = GetNumPoints();
    auto hit = [&](int i) { return IsPointInHandleBox(mapper.ToDevice(m_points[size_t(i)]), point); };
    // Controls are tried before anchors, so a control lying on or near its anchor can still be
    // picked.
    for (int i = 1; i < n; ++i)
        if (!IsAnchor(i) && hit(i))
            return i;
    for (int i = 0; i < n; i += 3)
        if (hit(i))
            return i;
    return -1;
}

bool CVQBezierShape::CanDecompose() const
{
    return true;
}

void CVQBezierShape::Decompose(std::vector<CVQShape*>& out) const
{
    for (int j = 0; j < GetNumSegments(); ++j) {
        // Each piece is a separate four-point curve with a copy of the pen but not of the fill.
        // They are allocated here and handed over as raw pointers, so the receiver of the list
        // must take ownership.
        auto* curve = new CVQBezierShape(4);
        for (int i = 0; i < 4; ++i)
            curve->SetShapePoint(i, m_points[size_t(3 * j + i)]);
        curve->SetPenModel(m_pen);
        curve->UpdateExtents();
        curve->SetDatumCode(kDatumDefault);
        out.push_back(curve);
    }
}

bool CVQBezierShape::PrepareVertexEdit(CVQShape*&)
{
    return true;
}

int CVQBezierShape::FindVertexInsertion(const POINT& point, const CMapper& mapper)
{
    const CDrawPrim prim;
    const int width = mapper.PenWidthPixels(m_pen.m_widthCode);
    for (int j = 0; j < GetNumSegments(); ++j) {
        const size_t a = size_t(3 * j);
        const LongPoint p0 = m_points[a];
        const LongPoint c1 = m_points[a + 1];
        const LongPoint c2 = m_points[a + 2];
        const LongPoint p3 = m_points[a + 3];
        if (!prim.HitTestBezier(mapper.ToDevice(p0), mapper.ToDevice(c1), mapper.ToDevice(c2), mapper.ToDevice(p3),
                                point, width))
            continue;
        if (GetAsyncKeyState(VK_SHIFT) < 0) {
            // Halved at t = 1/2: the curve stays as it was.
            const LongPoint m01 = Mean(p0, c1);
            const LongPoint m12 = Mean(c1, c2);
            const LongPoint m23 = Mean(c2, p3);
            const LongPoint m012 = Mean(m01, m12);
            const LongPoint m123 = Mean(m12, m23);
            const LongPoint s = Mean(m012, m123);
            const LongPoint middle[5] = {m01, m012, s, m123, m23};
            // Two old controls give way to five points, a net gain of three; the outer anchors p0
            // and p3 stay.
            m_points.erase(m_points.begin() + std::ptrdiff_t(a + 1), m_points.begin() + std::ptrdiff_t(a + 3));
            m_points.insert(m_points.begin() + std::ptrdiff_t(a + 1), std::begin(middle), std::end(middle));
        } else {
            const LongPoint anchor = mapper.ToDrawing(point);
            const SmoothControlPoints controls = SmoothVertexControlPoints(p0, anchor, p3);
            const LongPoint added[3] = {controls.towardPrevious, anchor, controls.towardNext};
            // Inserted between c1 and c2, so the old controls keep serving the outer anchors and
            // the new anchor brings its own pair.
            m_points.insert(m_points.begin() + std::ptrdiff_t(a + 2), std::begin(added), std::end(added));
        }
        UpdateExtents();
        // In both branches the new anchor lands here: splitting segment 1 puts it at index 6.
        return 3 * j + 3;
    }
    return -1;
}

bool CVQBezierShape::CanDeleteVertex() const
{
    // A deletion takes three points, so 7 is the smallest count that still leaves a whole segment.
    return GetNumPoints() > 4;
}

void CVQBezierShape::DeleteVertex(int index, CVQShape*&)
{
    const int n = GetNumPoints();
    if (index < 0 || index >= n || !IsAnchor(index))
        return;
    // An inner anchor goes with the control on either side: of 7 points, index 3 removes 2 to 4
    // and joins 0, 1, 5, 6. An end anchor takes its whole end segment's controls instead, 0 to 2
    // or 4 to 6, so the list still begins and ends on an anchor.
    int first = index - 1;
    if (index == 0)
        first = 0;
    else if (index == n - 1)
        first = n - 3;
    first = std::max(first, 0);
    const int last = std::min(first + 3, n);
    m_points.erase(m_points.begin() + first, m_points.begin() + last);
    // A single remaining segment becomes an open curve with a default fill.
    if (GetNumPoints() == 4) {
        m_closed = 0;
        SetFillModel(FillModel());
    }
    UpdateExtents();
}

void CVQBezierShape::TrackMove(Fixed x, Fixed y, CTrackContext& track)
{
    auto& poly = static_cast<CPolyTrackContext&>(track);
    std::vector<LongPoint>& p = poly.m_points;
    const int n = int(p.size());
    const LongPoint to{x, y};
    const int h = track.m_handle;
    // For the whole shape x and y are an offset added to the copy on each call; for a handle they
    // are its new position.
    if (h == CTrackContext::kWholeShape) {
        for (LongPoint& q : p)
            q += to;
        return;
    }
    if (h < 0 || h >= n)
        return;
    if (IsAnchor(h)) {
        // The offset is taken before the anchor is overwritten; both neighbouring controls move by
        // it, so the tangents keep their direction and length.
        const LongPoint d = to - p[size_t(h)];
        p[size_t(h)] = to;
        if (h > 0)
            p[size_t(h - 1)] += d;
        if (h < n - 1)
            p[size_t(h + 1)] += d;
        return;
    }
    p[size_t(h)] = to;
    int opposite = -1;
    int anchor = -1;
    // Finds the control across the shared anchor: handle 4 pairs with 2 around anchor 3, and 2
    // with 4. The first and last controls have no partner.
    if (h % 3 == 1 && h >= 4) {
        opposite = h - 2;
        anchor = h - 1;
    } else if (h % 3 == 2 && h < n - 4) {
        opposite = h + 2;
        anchor = h + 1;
    }
    if (opposite < 0 || opposite >= GetNumPoints())
        return;
    // With shift the partner mirrors the dragged control: anchor (10, 10) and control (14, 12) put
    // it at (6, 8). Without shift it returns to its stored place, undoing a mirror made earlier in
    // the same drag.
    if (track.m_shift)
        p[size_t(opposite)] = p[size_t(anchor)] + (p[size_t(anchor)] - to);
    else
        p[size_t(opposite)] = m_points[size_t(opposite)];
}

void CVQBezierShape::TrackShowSize(CTrackContext&) {}

void CVQBezierShape::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& p = static_cast<const CPolyTrackContext&>(track).m_points;
    const int m = int(p.size()) >= 4 ? (int(p.size()) - 1) / 3 : 0;
    for (int j = 0; j < m; ++j) {
        const size_t a = size_t(3 * j);
        // Drawing the arm from control to anchor leaves the position on the anchor, where BezierTo
        // has to start.
        dc.MoveTo(p[a + 1]);
        dc.LineTo(p[a], 0, 0, 0);
        dc.BezierTo(p[a + 1], p[a + 2], p[a + 3]);
        dc.MoveTo(p[a + 2]);
        dc.LineTo(p[a + 3], 0, 0, 0);
    }
}

bool CVQBezierShape::HasArea() const
{
    return true;
}

long double CVQBezierShape::GetArea(const ScalePair& scale) const
{
    const int m = GetNumSegments();
    if (m == 0)
        return 0;
    long double sum = 0;
    for (int j = 0; j < m; ++j) {
        const LongPoint* s = &m_points[size_t(3 * j)];
        // The signed chord term and the segment's own curve term are summed, so parts running
        // opposite ways can cancel.
        sum += TrapezoidAreaTerm(scale, s[0], s[3]) + BezierSegmentArea(scale, s[0], s[1], s[2], s[3]);
    }
    // An open curve is closed by a straight line from its last anchor to its first, from point 6
    // to point 0 when there are two segments.
    if (!IsClosed())
        sum += TrapezoidAreaTerm(scale, m_points[size_t(3 * m)], m_points[0]);
    // The sign depends on the direction of the points, so it is dropped only after the full sum.
    return std::abs(sum);
}
