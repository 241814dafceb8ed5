/*
 * Draws and edits a line as a band with two sides, derived from the two ends inherited from the
 * line shape and the attributes in m_parallel. BandSidesOf works the sides out afresh at each use,
 * so drawing, edge search and decomposition follow a change of ends or attributes at once, while
 * the cached extents wait for a recomputation. Dragging is inherited, and TrackDraw only shows the
 * band around the ends held in the tracking record. The band's fill is this class's own, so the
 * colour and pattern methods call the base class and then treat that fill separately.
 */
#include "model/VQParallelLine.h"

#include "model/Edge.h"
#include "model/ParallelBand.h"
#include "model/VQParallelPolygon.h"
#include "platform/Archive.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(CVQParallelLine, CVQLineShape, 1)

namespace {

// Every attribute of a pen but its end marks.
constexpr int kPenWithoutMarks = 0xF3;

} // namespace

CVQParallelLine::CVQParallelLine(const LongPoint& start, const LongPoint& end, const ParallelAttr& attr)
    : CVQLineShape(start, end, 0), m_parallel(attr)
{
}

void CVQParallelLine::Serialize(CArchive& ar)
{
    CVQLineShape::Serialize(ar);
    if (ar.IsStoring())
        ar << m_parallel;
    else
        ar >> m_parallel;
}

LongRect CVQParallelLine::CalcExtents() const
{
    // The corners of the band are enclosed, not just the two ends, so the result depends on the
    // width and alignment as well. The pen's own thickness is not added.
    const BandSides s = BandSidesOf(m_ends[0], m_ends[1], m_parallel);
    LongRect r = kEmptyStartLongRect;
    for (const LongPoint& p : {s.a0, s.a1, s.b0, s.b1})
        r.UnionPoint(p);
    return r;
}

bool CVQParallelLine::IsParallel() const
{
    return true;
}

const ParallelAttr& CVQParallelLine::GetParallelAttr() const
{
    return m_parallel;
}

void CVQParallelLine::SetParallelAttr(const ParallelAttr& attr)
{
    // The cached extents are left as they were, although CalcExtents now works from the new
    // attributes.
    m_parallel = attr;
}

int CVQParallelLine::GetNumEdges() const
{
    // With no edges to copy, a band cannot join a compound outline: AddEdgesOf gets an empty list
    // and returns false. Its sides are offered through FindEdgeAt instead.
    return 0;
}

std::unique_ptr<CEdge> CVQParallelLine::FindEdgeAt(const POINT& point, const CMapper& mapper) const
{
    // Only the test runs in device units; the edge handed back keeps the drawing's coordinates.
    // The sides are tried in turn, so the first wins where both are within reach, and the end caps
    // are not tried.
    const BandSides s = BandSidesOf(m_ends[0], m_ends[1], m_parallel);
    auto touches = [&](const LongPoint& from, const LongPoint& to) {
        const POINT a = mapper.ToDevice(from);
        const POINT b = mapper.ToDevice(to);
        return HitTestSegment(point, a.x, a.y, b.x, b.y, 1, kPenCentred);
    };
    if (touches(s.a0, s.a1))
        return std::make_unique<CEdge>(s.a0, s.a1);
    if (touches(s.b0, s.b1))
        return std::make_unique<CEdge>(s.b0, s.b1);
    return nullptr;
}

void CVQParallelLine::Draw(CDrawContext& dc) const
{
    // A band without paint has nothing to fill.
    if (m_parallel.m_fill.m_kind != kPaintNone && dc.BeginPath()) {
        // The path only serves to make a region, so it is traced with the default pen; the shape's
        // own pen is set after the fill. If no region results, the fill is skipped and the outline
        // is still drawn.
        dc.UseDefaultPen(true);
        const BandSides s = BandSidesOf(m_ends[0], m_ends[1], m_parallel);
        dc.MoveTo(s.a0);
        for (const LongPoint& p : {s.a1, s.b1, s.b0, s.a0})
            dc.LineTo(p, 0, 0, 0);
        CRgn band;
        if (dc.EndPath(&band) && band.HasHandle()) {
            dc.SetFillModel(m_parallel.m_fill);
            dc.FillWithFillPaint(&band);
        }
    }
    dc.SetPenModel(m_pen);
    DrawOutline(dc);
}

void CVQParallelLine::DrawOutline(CDrawContext& dc) const
{
    dc.DrawParallelLine(m_ends[0], m_ends[1], m_parallel);
}

bool CVQParallelLine::HitTestOutline(const POINT& point, const CMapper& mapper) const
{
    const POINT a = mapper.ToDevice(m_ends[0]);
    const POINT b = mapper.ToDevice(m_ends[1]);
    // The band is tested as one thick segment between the ends, so a click between the sides
    // counts as well as one on them.
    return HitTestSegment(point, a.x, a.y, b.x, b.y, BandHitWidth(mapper, m_parallel.m_width),
                          BandHitPosition(m_parallel.m_alignment));
}

void CVQParallelLine::Scale(const ScalePair& scale, double factor)
{
    Fixed width = m_parallel.m_width;
    // A factor of 0 means that none applies; multiplying by it would wipe out the width. Width 20
    // with factor 1.5 and scale 1 to 2 becomes 30, then 15.
    if (factor != 0.0)
        width = RoundHalfAway(width * factor);
    m_parallel.m_width = MulDiv(width, scale.numerator, scale.denominator);
    CVQLineShape::Scale(scale, factor);
}

void CVQParallelLine::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    CVQLineShape::ResolvePaletteColors(doc, convertPatterns);
    ResolveBandFillColors(doc, m_parallel.m_fill, convertPatterns);
}

bool CVQParallelLine::CanDecompose() const
{
    return true;
}

void CVQParallelLine::Decompose(std::vector<CVQShape*>& out) const
{
    // The pieces run round the band in one direction: a side, the cap at the end, the other side
    // back, the cap at the start. That gives two to four lines, and the fill is not carried over.
    const BandSides s = BandSidesOf(m_ends[0], m_ends[1], m_parallel);
    auto add = [&](const LongPoint& from, const LongPoint& to, bool wholePen) {
        auto* piece = new CVQLineShape(from, to, 0);
        out.push_back(piece);
        if (wholePen)
            piece->SetPenModel(m_pen);
        else
            piece->SetPenModelMasked(m_pen, kPenWithoutMarks);
        piece->UpdateExtents();
        piece->SetDatumCode(kDatumDefault);
    };
    // Only this side takes the whole pen, so the end marks appear once and not on every piece.
    add(s.a0, s.a1, true);
    if (m_parallel.m_endCaps & ParallelAttr::kCapEnd)
        add(s.a1, s.b1, false);
    add(s.b1, s.b0, false);
    if (m_parallel.m_endCaps & ParallelAttr::kCapStart)
        add(s.b0, s.a0, false);
}

bool CVQParallelLine::PrepareVertexEdit(CVQShape*& replacement)
{
    // The polygon takes over the ends, the band attributes and the pen, and this line stays
    // unchanged. The points are set before the extents are computed from them.
    auto* polygon = new CVQParallelPolygon(2, false, m_parallel);
    replacement = polygon;
    polygon->SetShapePoint(0, m_ends[0]);
    polygon->SetShapePoint(1, m_ends[1]);
    polygon->SetPenModel(m_pen);
    polygon->UpdateExtents();
    polygon->SetDatumCode(kDatumDefault);
    return true;
}

void CVQParallelLine::TrackDraw(CDrawContext& dc, const CTrackContext& track) const
{
    // The ends come from the tracking record, since m_ends still holds the position before the
    // drag.
    const auto& line = static_cast<const CLineTrackContext&>(track);
    const BandSides s = BandSidesOf(line.m_ends[0], line.m_ends[1], m_parallel);
    dc.MoveTo(s.a0);
    dc.LineTo(s.a1, 0, 0, 0);
    if (m_parallel.m_endCaps & ParallelAttr::kCapEnd)
        dc.LineTo(s.b1, 0, 0, 0);
    else
        dc.MoveTo(s.b1);
    dc.LineTo(s.b0, 0, 0, 0);
    if (m_parallel.m_endCaps & ParallelAttr::kCapStart)
        dc.LineTo(s.a0, 0, 0, 0);
}

void CVQParallelLine::MarkUsedPatterns(const DrawingTables& doc, std::span<int> used) const
{
    CVQLineShape::MarkUsedPatterns(doc, used);
    // The base class does not know of the band's fill, so this and the four methods below repeat
    // the pattern step for it. Leaving it out of one of them would let the fill's pattern
    // reference fall out of step with the tables.
    FillModel& band = const_cast<FillModel&>(m_parallel.m_fill);   // only read
    MarkUsedPattern(BandPaint(band), used);
}

void CVQParallelLine::RemapPatterns(DrawingTables& target, std::span<const int> map)
{
    CVQLineShape::RemapPatterns(target, map);
    RemapPattern(BandPaint(m_parallel.m_fill), target, map);
}

void CVQParallelLine::DetachPatterns(const std::vector<CPackedItem>& items, std::span<const int> map)
{
    CVQLineShape::DetachPatterns(items, map);
    DetachPattern(BandPaint(m_parallel.m_fill), items, map);
}

void CVQParallelLine::AttachPatterns(std::vector<CPackedItem>& target, const DrawingTables& source, std::span<int> map)
{
    CVQLineShape::AttachPatterns(target, source, map);
    AttachPattern(BandPaint(m_parallel.m_fill), target, source, map);
}

void CVQParallelLine::CopyPatternsTo(DrawingTables& target, const DrawingTables& source)
{
    CVQLineShape::CopyPatternsTo(target, source);
    CopyPatternTo(BandPaint(m_parallel.m_fill), target, source);
}

CVQShape* CVQParallelLine::FindMatchingEdge(const CEdge& edge, int& startIndex, int& endIndex)
{
    const BandSides s = BandSidesOf(m_ends[0], m_ends[1], m_parallel);
    // Accepts the same two sides that FindEdgeAt hands out. The sides have no shape points of
    // their own, so a match on either reports the line's ends 0 and 1; without a match both
    // indices stay untouched.
    if (!edge.IsEqual(CEdge(s.a0, s.a1)) && !edge.IsEqual(CEdge(s.b0, s.b1)))
        return nullptr;
    startIndex = 0;
    endIndex = 1;
    return this;
}
