/*
 * Implements the curved outline edge on top of CEdge, which keeps the end points while the two
 * controls are added here. The moves, rotations and scalings inherited from CEdge loop over
 * GetNumPoints, GetPoint and SetPoint, so they reach the controls only through those three
 * overrides, which must agree on the numbering.
 */
#include "model/BezierEdge.h"

#include "model/BezierArea.h"
#include "model/VQBezierShape.h"
#include "platform/Archive.h"
#include "render/DrawContext.h"
#include "render/DrawPrim.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(CBezierEdge, CEdge, 1)

void CBezierEdge::Serialize(CArchive& ar)
{
    // On reading, the base throws when the stored kind is not this edge's, before either control
    // is read.
    CEdge::Serialize(ar);
    if (ar.IsStoring())
        ar << m_control1.x << m_control1.y << m_control2.x << m_control2.y;
    else
        ar >> m_control1.x >> m_control1.y >> m_control2.x >> m_control2.y;
}

long double CBezierEdge::GetAreaTerm(const ScalePair& scale) const
{
    return TrapezoidAreaTerm(scale, m_start, m_end) + BezierSegmentArea(scale, m_start, m_control1, m_control2, m_end);
}

void CBezierEdge::Draw(CDrawContext& dc) const
{
    dc.DrawBezier(m_start, m_control1, m_control2, m_end, 0, 0);
}

bool CBezierEdge::HitTest(const POINT& point, const CMapper& mapper) const
{
    const CDrawPrim prim;
    return prim.HitTestBezier(mapper.ToDevice(m_start), mapper.ToDevice(m_control1), mapper.ToDevice(m_control2),
                              mapper.ToDevice(m_end), point, 1);
}

CVQShape* CBezierEdge::CreateShape() const
{
    // The shape's points run along the curve, whereas this edge numbers its end 1 and its controls
    // 2 and 3.
    auto* shape = new CVQBezierShape(4);
    shape->SetShapePoint(0, m_start);
    shape->SetShapePoint(1, m_control1);
    shape->SetShapePoint(2, m_control2);
    shape->SetShapePoint(3, m_end);
    shape->UpdateExtents();
    return shape;
}

std::unique_ptr<CEdge> CBezierEdge::Clone() const
{
    return std::make_unique<CBezierEdge>(m_start, m_control1, m_control2, m_end);
}

void CBezierEdge::Reverse()
{
    std::swap(m_start, m_end);
    // Keeps control 1 beside the new start, so the curve stays the same and only its direction
    // turns.
    std::swap(m_control1, m_control2);
}

LongRect& CBezierEdge::GetBounds(LongRect& out) const
{
    // A Bézier curve stays within the hull of its four points, so this box holds it but can be
    // larger.
    out = MakeLongRect(m_start, m_end);
    out.UnionPoint(m_control1);
    out.UnionPoint(m_control2);
    return out;
}

bool CBezierEdge::IsEqual(const CEdge& other) const
{
    if (!CEdge::IsEqual(other))
        return false;
    const auto* bezier = dynamic_cast<const CBezierEdge*>(&other);
    return bezier && m_control1 == bezier->m_control1 && m_control2 == bezier->m_control2;
}

int CBezierEdge::IntersectAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther, bool)
{
    // The lists swap together with the edges, so each list still belongs to its own edge.
    if (other.m_kind == kArc)
        return other.IntersectAndSplit(*this, piecesOfOther, piecesOfThis, true);
    if (other.m_kind != kStraight)
        return 0;
    return IntersectChordAndSplit(other, piecesOfThis, piecesOfOther);
}

bool CBezierEdge::MergeWith(const CEdge&)
{
    return false;
}

int CBezierEdge::GetNumPoints() const
{
    return 4;
}

LongPoint& CBezierEdge::GetPoint(int i)
{
    if (i == 2)
        return m_control1;
    if (i == 3)
        return m_control2;
    return CEdge::GetPoint(i);
}

void CBezierEdge::SetPoint(int i, const LongPoint& p)
{
    if (i == 2)
        m_control1 = p;
    else if (i == 3)
        m_control2 = p;
    else
        CEdge::SetPoint(i, p);
}
