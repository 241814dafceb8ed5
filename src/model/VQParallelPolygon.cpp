#include "model/VQParallelPolygon.h"

#include "model/Edge.h"
#include "model/ParallelBand.h"
#include "model/VQParallelLine.h"
#include "platform/Archive.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <initializer_list>

IMPLEMENT_SERIAL(CVQParallelPolygon, CVQFillShape, 1)

namespace {

// Every attribute of a pen but its end marks.
constexpr int kPenWithoutMarks = 0xF3;

using Piece = CVQParallelPolygon::Piece;

// The corner walk over the vertices p. The corners go into a and b, sized
// to the vertex count; as each piece is completed, piece receives it, and
// as each corner is found, corner receives its index (after the piece that
// ends there). Below two vertices the corners are the vertices.
template <class PieceF, class CornerF>
void WalkCorners(std::span<const LongPoint> p, bool closed, const ParallelAttr& attr, std::vector<LongPoint>& a,
                 std::vector<LongPoint>& b, PieceF&& piece, CornerF&& corner)
{
    const int n = int(p.size());
    a.assign(p.begin(), p.end());
    b.assign(p.begin(), p.end());
    if (n < 2)
        return;
    auto sides = [&](int k) { return BandSidesOf(p[size_t(k)], p[size_t((k + 1) % n)], attr); };
    // Where the side line from the previous corner to the end of the
    // incoming segment's side line meets the outgoing segment's side line.
    auto meet = [](const LongPoint& from, const LongPoint& incomingEnd, const LongPoint& outStart,
                   const LongPoint& outEnd) {
        LongPoint c;
        IntersectLines(from, incomingEnd, outStart, outEnd, c);
        return c;
    };
    BandSides incoming = sides(closed ? n - 1 : 0);
    LongPoint prevA, prevB;
    if (closed) {
        const BandSides first = sides(0);
        prevA = meet(incoming.a0, incoming.a1, first.a0, first.a1);
        prevB = meet(incoming.b0, incoming.b1, first.b0, first.b1);
        incoming = first;
    } else {
        prevA = a[0] = incoming.a0;
        prevB = b[0] = incoming.b0;
    }
    const int steps = closed ? n : n - 2;
    for (int step = 1; step <= steps; ++step) {
        const int i = step % n;   // a closed walk ends at corner 0
        const BandSides outgoing = sides(i);
        a[size_t(i)] = meet(prevA, incoming.a1, outgoing.a0, outgoing.a1);
        b[size_t(i)] = meet(prevB, incoming.b1, outgoing.b0, outgoing.b1);
        piece(Piece{step - 1, prevA, prevB, a[size_t(i)], b[size_t(i)]});
        corner(i);
        prevA = a[size_t(i)];
        prevB = b[size_t(i)];
        incoming = outgoing;
    }
    if (!closed) {
        a[size_t(n - 1)] = incoming.a1;
        b[size_t(n - 1)] = incoming.b1;
        piece(Piece{n - 2, prevA, prevB, incoming.a1, incoming.b1});
    }
}

auto kNoPiece = [](const Piece&) {};
auto kNoCorner = [](int) {};

double Cross(const LongPoint& o, const LongPoint& a, const LongPoint& b)
{
    return (double(a.x) - o.x) * (double(b.y) - o.y) - (double(a.y) - o.y) * (double(b.x) - o.x);
}

// Where the segments p1-p2 and p3-p4 cross inside both; false when they do
// not (touching at an end or running parallel is no crossing).
bool SegmentsCross(const LongPoint& p1, const LongPoint& p2, const LongPoint& p3, const LongPoint& p4, LongPoint& at)
{
    const double d1x = double(p2.x) - p1.x, d1y = double(p2.y) - p1.y;
    const double d2x = double(p4.x) - p3.x, d2y = double(p4.y) - p3.y;
    const double denom = d1x * d2y - d1y * d2x;
    if (denom == 0)
        return false;
    const double ex = double(p3.x) - p1.x, ey = double(p3.y) - p1.y;
    const double t = (ex * d2y - ey * d2x) / denom;
    const double u = (ex * d1y - ey * d1x) / denom;
    if (!(t > 0 && t < 1 && u > 0 && u < 1))
        return false;
    at = {TruncateToInt(p1.x + t * d1x), TruncateToInt(p1.y + t * d1y)};
    return true;
}

// One figure of the band's path, turned to run the same way as every other
// (their union is then what the path's winding encloses); a figure without
// area adds nothing.
void TraceFigure(CDrawContext& dc, std::initializer_list<LongPoint> points)
{
    const LongPoint* p = points.begin();
    const int n = int(points.size());
    double twiceArea = 0;
    for (int i = 1; i + 1 < n; ++i)
        twiceArea += Cross(p[0], p[i], p[i + 1]);
    if (twiceArea == 0)
        return;
    LongPoint figure[4];
    for (int i = 0; i < n; ++i)
        figure[i] = twiceArea > 0 ? p[i] : p[n - 1 - i];
    dc.DrawPolyline(figure, n, true, 0, 0);
}

// A piece of the band as figures of the path: the quadrilateral, or where
// its corner lines cross (a corner mitred past the segment's other end) the
// two triangles it is made of. Its sides lie on two parallel lines and
// never cross each other.
void TracePiece(CDrawContext& dc, const Piece& piece)
{
    LongPoint x;
    if (SegmentsCross(piece.endA, piece.endB, piece.startB, piece.startA, x)) {
        TraceFigure(dc, {piece.startA, piece.endA, x});
        TraceFigure(dc, {x, piece.endB, piece.startB});
    } else {
        TraceFigure(dc, {piece.startA, piece.endA, piece.endB, piece.startB});
    }
}

// The band's outline as one figure, from the start corners of the first
// piece along side A to the end corners of the last and back along side B,
// when every piece is a simple quadrilateral turning the same way: the
// corner lines between pieces then cancel, and what the figure winds round
// is the union of the pieces. False, out untouched, otherwise.
bool BandOutline(const std::vector<Piece>& pieces, std::vector<LongPoint>& out)
{
    int turn = 0;
    LongPoint unused;
    for (const Piece& piece : pieces) {
        const double twiceArea = Cross(piece.startA, piece.endA, piece.endB) + Cross(piece.startA, piece.endB, piece.startB);
        const int sign = twiceArea > 0 ? 1 : twiceArea < 0 ? -1 : 0;
        if (sign != 0 && turn != 0 && sign != turn)
            return false;
        if (sign != 0)
            turn = sign;
        if (SegmentsCross(piece.endA, piece.endB, piece.startB, piece.startA, unused))
            return false;
    }
    out.clear();
    out.reserve(2 * pieces.size() + 2);
    out.push_back(pieces.front().startA);
    for (const Piece& piece : pieces)
        out.push_back(piece.endA);
    for (auto it = pieces.rbegin(); it != pieces.rend(); ++it)
        out.push_back(it->endB);
    out.push_back(pieces.front().startB);
    return true;
}

} // namespace

CVQParallelPolygon::Walk CVQParallelPolygon::WalkOf(std::span<const LongPoint> points, bool closed,
                                                    const ParallelAttr& attr)
{
    Walk walk;
    WalkCorners(points, closed, attr, walk.a, walk.b, [&](const Piece& piece) { walk.pieces.push_back(piece); },
                [&](int i) { walk.corners.push_back(i); });
    return walk;
}

CVQParallelPolygon::CVQParallelPolygon(int count, bool closed, const ParallelAttr& attr)
    : CVQPolygonShape(kParallel, count, closed), m_parallel(attr)
{
}

void CVQParallelPolygon::Serialize(CArchive& ar)
{
    CVQPolygonShape::Serialize(ar);
    if (ar.IsStoring()) {
        ar << m_parallel;
        return;
    }
    m_kind = kParallel;
    ar >> m_parallel;
}

void CVQParallelPolygon::ComputeSides(std::vector<LongPoint>& sideA, std::vector<LongPoint>& sideB) const
{
    WalkCorners(m_points, IsClosed(), m_parallel, sideA, sideB, kNoPiece, kNoCorner);
}

LongRect CVQParallelPolygon::CalcExtents() const
{
    std::vector<LongPoint> a, b;
    ComputeSides(a, b);
    LongRect r = kEmptyStartLongRect;
    for (size_t i = 0; i < a.size(); ++i) {
        r.UnionPoint(a[i]);
        r.UnionPoint(b[i]);
    }
    return r;
}

bool CVQParallelPolygon::IsParallel() const
{
    return true;
}

const ParallelAttr& CVQParallelPolygon::GetParallelAttr() const
{
    return m_parallel;
}

void CVQParallelPolygon::SetParallelAttr(const ParallelAttr& attr)
{
    m_parallel = attr;
}

int CVQParallelPolygon::GetNumEdges() const
{
    return 0;
}

std::unique_ptr<CEdge> CVQParallelPolygon::FindEdgeAt(const POINT& point, const CMapper& mapper) const
{
    auto touches = [&](const LongPoint& from, const LongPoint& to) {
        const POINT s = mapper.ToDevice(from);
        const POINT e = mapper.ToDevice(to);
        return HitTestSegment(point, s.x, s.y, e.x, e.y, 1, kPenCentred);
    };
    std::unique_ptr<CEdge> found;
    std::vector<LongPoint> a, b;
    WalkCorners(m_points, IsClosed(), m_parallel, a, b,
                [&](const Piece& piece) {
                    if (found)
                        return;
                    if (touches(piece.startA, piece.endA))
                        found = std::make_unique<CEdge>(piece.startA, piece.endA);
                    else if (touches(piece.startB, piece.endB))
                        found = std::make_unique<CEdge>(piece.startB, piece.endB);
                },
                kNoCorner);
    return found;
}

void CVQParallelPolygon::Draw(CDrawContext& dc) const
{
    CVQFillShape::DrawFill(dc);
    const Walk walk = WalkOf(m_points, IsClosed(), m_parallel);
    // A band without paint has nothing to fill.
    if (m_parallel.m_fill.m_kind != kPaintNone && !walk.pieces.empty()) {
        dc.UseDefaultPen(true);
        // The pieces united, so that where they overlap the band is painted
        // once: all of them in one path, each turning the same way.
        if (dc.BeginPath()) {
            std::vector<LongPoint> outline;
            if (BandOutline(walk.pieces, outline))
                dc.DrawPolyline(outline.data(), int(outline.size()), true, 0, 0);
            else
                for (const Piece& piece : walk.pieces)
                    TracePiece(dc, piece);
            CRgn band;
            if (dc.EndPathAsUnion(&band) && band.HasHandle()) {
                dc.SetFillModel(m_parallel.m_fill);
                dc.FillWithFillPaint(&band);
            }
        }
    }
    dc.SetPenModel(m_pen);
    DrawSides(dc, walk);
}

void CVQParallelPolygon::DrawOutline(CDrawContext& dc) const
{
    DrawSides(dc, WalkOf(m_points, IsClosed(), m_parallel));
}

void CVQParallelPolygon::DrawSides(CDrawContext& dc, const Walk& walk) const
{
    const int n = GetNumPoints();
    if (n < 2)
        return;
    const bool closed = IsClosed();
    if (!closed && (m_parallel.m_endCaps & ParallelAttr::kCapStart))
        dc.DrawParallelCaps(m_points[0], m_points[1], m_parallel, kExtendStart);
    if (m_parallel.m_lineJoints != 0)
        for (int i : walk.corners) {
            dc.DrawLine(walk.a[size_t(i)], walk.b[size_t(i)], 0, 0, 0);
            dc.ClearSegmentJoin();
        }
    if (!closed && (m_parallel.m_endCaps & ParallelAttr::kCapEnd))
        dc.DrawParallelCaps(m_points[size_t(n - 2)], m_points[size_t(n - 1)], m_parallel, kExtendEnd);
    dc.DrawPolyline(walk.a.data(), n, closed, 0, 0);
    dc.ClearSegmentJoin();
    dc.DrawPolyline(walk.b.data(), n, closed, 0, 0);
    dc.ClearSegmentJoin();
}

void CVQParallelPolygon::DrawPathForFill(CDrawContext& dc) const
{
    CVQPolygonShape::DrawOutline(dc);
}

bool CVQParallelPolygon::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const int n = GetNumPoints();
    if (n < 2)
        return false;
    const std::int16_t width = BandHitWidth(mapper, m_parallel.m_width);
    const int segments = IsClosed() ? n : n - 1;
    POINT from = mapper.ToDevice(m_points[0]);
    for (int k = 0; k < segments; ++k) {
        const POINT to = mapper.ToDevice(m_points[size_t((k + 1) % n)]);
        if (HitTestSegment(point, from.x, from.y, to.x, to.y, width, BandHitPosition(m_parallel.m_alignment)))
            return true;
        from = to;
    }
    return false;
}

void CVQParallelPolygon::Scale(const ScalePair& scale, double factor)
{
    Fixed width = m_parallel.m_width;
    if (factor != 0.0)
        width = RoundHalfAway(width * factor);
    m_parallel.m_width = MulDiv(width, scale.numerator, scale.denominator);
    CVQPolygonShape::Scale(scale, factor);
}

void CVQParallelPolygon::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    CVQPolygonShape::ResolvePaletteColors(doc, convertPatterns);
    ResolveBandFillColors(doc, m_parallel.m_fill, convertPatterns);
}

bool CVQParallelPolygon::CanDecompose() const
{
    return true;
}

void CVQParallelPolygon::Decompose(std::vector<CVQShape*>& out) const
{
    const int n = GetNumPoints();
    if (n < 2)
        return;
    const bool closed = IsClosed();
    std::vector<LongPoint> a, b;
    std::vector<int> corners;
    WalkCorners(m_points, closed, m_parallel, a, b, kNoPiece, [&](int i) { corners.push_back(i); });
    auto line = [&](const LongPoint& from, const LongPoint& to) {
        auto* piece = new CVQLineShape(from, to, 0);
        out.push_back(piece);
        piece->SetPenModelMasked(m_pen, kPenWithoutMarks);
        piece->UpdateExtents();
        piece->SetDatumCode(kDatumDefault);
    };
    if (!closed && (m_parallel.m_endCaps & ParallelAttr::kCapStart))
        line(a[0], b[0]);
    if (m_parallel.m_lineJoints != 0)
        for (int i : corners)
            line(a[size_t(i)], b[size_t(i)]);
    if (!closed && (m_parallel.m_endCaps & ParallelAttr::kCapEnd))
        line(a[size_t(n - 1)], b[size_t(n - 1)]);
    auto side = [&](const std::vector<LongPoint>& corners) {
        auto polygon = std::make_unique<CVQPolygonShape>(kPolygon, n, closed);
        for (int i = 0; i < n; ++i)
            polygon->SetShapePoint(i, corners[size_t(i)]);
        return polygon;
    };
    std::unique_ptr<CVQPolygonShape> sideA = side(a);
    std::unique_ptr<CVQPolygonShape> sideB = side(b);
    const ScalePair unit{1, 1};
    const bool aSmaller = sideA->GetArea(unit) <= sideB->GetArea(unit);
    std::unique_ptr<CVQPolygonShape>& smaller = aSmaller ? sideA : sideB;
    std::unique_ptr<CVQPolygonShape>& larger = aSmaller ? sideB : sideA;
    smaller->SetPenModelMasked(m_pen, kPenWithoutMarks);
    smaller->SetFillModel(GetFillModel());
    larger->SetPenModelMasked(m_pen, kPenWithoutMarks);
    larger->SetFillModel(m_parallel.m_fill);
    for (std::unique_ptr<CVQPolygonShape>* polygon : {&smaller, &larger}) {
        (*polygon)->UpdateExtents();
        (*polygon)->SetDatumCode(kDatumDefault);
        out.push_back(polygon->release());
    }
}

void CVQParallelPolygon::DeleteVertex(int index, CVQShape*& replacement)
{
    const int n = GetNumPoints();
    if (index < 0 || index >= n)
        return;
    m_points.erase(m_points.begin() + index);
    if (n == 3) {
        m_closed = 0;
        SetFillModel(FillModel());
        auto* line = new CVQParallelLine(m_points[0], m_points[1], m_parallel);
        replacement = line;
        line->SetPenModel(m_pen);
        line->UpdateExtents();
        line->SetDatumCode(kDatumDefault);
    }
    UpdateExtents();
}

void CVQParallelPolygon::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    const auto& poly = static_cast<const CPolyTrackContext&>(track);
    const std::vector<LongPoint>& p = poly.m_points;
    const int n = int(p.size());
    if (n < 2)
        return;
    const bool closed = IsClosed();
    auto segment = [&](const LongPoint& from, const LongPoint& to) {
        dc.MoveTo(from);
        dc.LineTo(to, 0, 0, 0);
    };
    std::vector<LongPoint> a, b;
    // An open band's start cap comes first; its corners are those of the
    // first segment's side lines.
    if (!closed && (m_parallel.m_endCaps & ParallelAttr::kCapStart)) {
        const BandSides first = BandSidesOf(p[0], p[1], m_parallel);
        segment(first.a0, first.b0);
    }
    // Each piece as it is completed (the last one of an open band after the
    // walk), each joint as its corner is found.
    WalkCorners(p, closed, m_parallel, a, b,
                [&](const Piece& piece) {
                    segment(piece.startA, piece.endA);
                    segment(piece.startB, piece.endB);
                },
                [&](int i) {
                    if (m_parallel.m_lineJoints != 0)
                        segment(a[size_t(i)], b[size_t(i)]);
                });
    if (!closed && (m_parallel.m_endCaps & ParallelAttr::kCapEnd))
        segment(a[size_t(n - 1)], b[size_t(n - 1)]);
    if (track.m_handle >= 0)
        DrawTrackEdgeMarkers(dc, poly);
}

void CVQParallelPolygon::MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const
{
    CVQPolygonShape::MarkUsedPatterns(doc, used);
    FillModel& band = const_cast<FillModel&>(m_parallel.m_fill);   // only read
    MarkUsedPattern(BandPaint(band), used);
}

void CVQParallelPolygon::RemapPatterns(DrawingTables& target, std::span<const int> map)
{
    CVQPolygonShape::RemapPatterns(target, map);
    RemapPattern(BandPaint(m_parallel.m_fill), target, map);
}

void CVQParallelPolygon::DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map)
{
    CVQPolygonShape::DetachPatterns(items, map);
    DetachPattern(BandPaint(m_parallel.m_fill), items, map);
}

void CVQParallelPolygon::AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source,
                                        std::span<int> map)
{
    CVQPolygonShape::AttachPatterns(target, source, map);
    AttachPattern(BandPaint(m_parallel.m_fill), target, source, map);
}

void CVQParallelPolygon::CopyPatternsTo(DrawingTables& target, const DrawingTables& source)
{
    CVQPolygonShape::CopyPatternsTo(target, source);
    CopyPatternTo(BandPaint(m_parallel.m_fill), target, source);
}

CVQShape* CVQParallelPolygon::FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex)
{
    const int n = GetNumPoints();
    bool matched = false;
    std::vector<LongPoint> a, b;
    WalkCorners(m_points, IsClosed(), m_parallel, a, b,
                [&](const Piece& piece) {
                    if (matched)
                        return;
                    if (edge.IsEqual(CEdge(piece.startA, piece.endA)) || edge.IsEqual(CEdge(piece.startB, piece.endB))) {
                        matched = true;
                        startIndex = piece.segment;
                        endIndex = (piece.segment + 1) % n;
                    }
                },
                kNoCorner);
    return matched ? this : nullptr;
}
