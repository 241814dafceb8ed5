#include "model/Edge.h"

#include "kernel/Measures.h"
#include "model/VQLineShape.h"
#include "platform/Archive.h"
#include "platform/Exceptions.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <cmath>

IMPLEMENT_SERIAL(CEdge, CObject, 1)

namespace {

// The side of an outline vertex that lay on the other edge, waiting for the
// call of the vertex's second edge. One value for the process: the calls of
// one point-in-outline test or outline split run one after another.
std::int16_t g_pendingSide = 0;

// v x factor, nearest with halves away from zero.
Fixed ScaleByFactor(Fixed v, double factor)
{
    return RoundHalfAway(double(v) * factor);
}

} // namespace

Fixed FixedSign(Fixed v)
{
    return v > 0 ? kFixedOne : v < 0 ? -kFixedOne : 0;
}

long double TrapezoidAreaTerm(const ScalePair& scale, const LongPoint& a, const LongPoint& b)
{
    // In wide arithmetic: the sum of two coordinates must not wrap.
    const long double unit = (long double)scale.denominator / (long double)scale.numerator / 65536.0L;
    const long double dx = ((long double)b.x - (long double)a.x) * unit;
    const long double sy = ((long double)a.y + (long double)b.y) * unit;
    return dx * sy * 0.5L;
}

void CEdge::ResetPendingSide()
{
    g_pendingSide = 0;
}

std::int16_t CEdge::PendingSide()
{
    return g_pendingSide;
}

LongPoint& CEdge::ZeroPoint()
{
    static LongPoint zero;
    zero = kZeroLongPoint;
    return zero;
}

void CEdge::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_kind << m_start.x << m_start.y << m_end.x << m_end.y;
    else {
        // The kind tells the outline operations which class an edge is; one
        // that disagrees with the class read comes only from a damaged file,
        // and would send an intersection back and forth between two edges.
        const std::int16_t expected = m_kind;
        ar >> m_kind >> m_start.x >> m_start.y >> m_end.x >> m_end.y;
        if (m_kind != expected)
            throw CArchiveException(CArchiveException::badIndex);
    }
}

long double CEdge::GetAreaTerm(const ScalePair& scale) const
{
    return TrapezoidAreaTerm(scale, m_start, m_end);
}

void CEdge::Draw(CDrawContext& dc) const
{
    dc.DrawLine(m_start, m_end, 0, 0, 0);
}

bool CEdge::ContainsPoint(const LongPoint& p) const
{
    LongPoint foot;
    if (!PerpendicularFoot(p, m_start, m_end, foot))
        return false;
    if (!IsNearPoint(p, foot))
        return false;
    const Fixed a = VectorToFixedAngle(m_end - m_start);
    const LongPoint e = RotatePointAbout(m_end, -a, m_start);
    const LongPoint q = RotatePointAbout(p, -a, m_start);
    return m_start.x <= q.x && q.x <= e.x;
}

bool CEdge::HitTest(const POINT& point, const CMapper& mapper) const
{
    const POINT a = mapper.ToDevice(m_start);
    const POINT b = mapper.ToDevice(m_end);
    return HitTestSegment(point, a.x, a.y, b.x, b.y, 1, kPenInside);
}

bool CEdge::ProjectPoint(const LongPoint& p, LongPoint& out) const
{
    return PerpendicularFoot(p, m_start, m_end, out);
}

LongPoint& CEdge::GetMidPoint(LongPoint& out) const
{
    // The sum in 64 bits: far from the origin the two coordinates' sum
    // passes the 32-bit range and would wrap to the other side of the plane.
    out = {Fixed((std::int64_t(m_start.x) + m_end.x) >> 1), Fixed((std::int64_t(m_start.y) + m_end.y) >> 1)};
    return out;
}

CVQShape* CEdge::CreateShape() const
{
    return new CVQLineShape(m_start, m_end, 0);
}

std::unique_ptr<CEdge> CEdge::Clone() const
{
    return std::make_unique<CEdge>(m_start, m_end, m_kind);
}

void CEdge::Reverse()
{
    std::swap(m_start, m_end);
}

LongRect& CEdge::GetBounds(LongRect& out) const
{
    out = MakeLongRect(m_start, m_end);
    return out;
}

void CEdge::Offset(const LongPoint& v)
{
    for (int i = 0; i < GetNumPoints(); ++i)
        SetPoint(i, GetPoint(i) + v);
}

bool CEdge::IsEqual(const CEdge& other) const
{
    return m_kind == other.m_kind && m_start == other.m_start && m_end == other.m_end;
}

int CEdge::IntersectAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther, bool)
{
    if (other.m_kind == kArc)
        return other.IntersectAndSplit(*this, piecesOfOther, piecesOfThis, true);
    if (other.m_kind != kStraight)
        return 0;
    return IntersectChordAndSplit(other, piecesOfThis, piecesOfOther);
}

int CEdge::IntersectChordAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther)
{
    CEdge& a = *this;
    CEdge& b = other;
    if (IsNearPoint(a.m_start, b.m_start) || IsNearPoint(a.m_start, b.m_end) || IsNearPoint(a.m_end, b.m_start) ||
        IsNearPoint(a.m_end, b.m_end))
        return 0;

    auto widened = [](const LongPoint& p, const LongPoint& q) {
        LongRect r = MakeLongRect(p, q);
        r.left = WrapSub(r.left, 1);
        r.top = WrapSub(r.top, 1);
        r.right = WrapAdd(r.right, 1);
        r.bottom = WrapAdd(r.bottom, 1);
        return r;
    };
    LongRect common;
    if (!IntersectLongRects(widened(a.m_start, a.m_end), widened(b.m_start, b.m_end), common))
        return 0;
    LongPoint x;
    if (!IntersectLines(a.m_start, a.m_end, b.m_start, b.m_end, x))
        return 0;
    if (!common.Contains(x))
        return 0;

    const Fixed d = FixedAngleBetweenPoints(b.m_start, b.m_end);
    auto sideOf = [&](const LongPoint& far) {
        const LongPoint turned = RotatePointAbout(far, d, b.m_start);
        const Fixed sign = FixedSign(WrapSub(turned.y, b.m_start.y));
        return std::int16_t((sign + kFixedHalf) >> 16);
    };

    // A crossing within the tolerance of an end of one edge is that end:
    // the other edge is split there exactly, so that the two outlines share
    // the point the walk of an outline operation goes on from. (Split where
    // the lines cross, a short way off the end, the outlines would touch
    // without meeting, and the walk would find no way on.)
    const bool nearStartA = IsNearPoint(x, a.m_start);
    const bool nearEndA = !nearStartA && IsNearPoint(x, a.m_end);
    const bool nearStartB = IsNearPoint(x, b.m_start);
    const bool nearEndB = !nearStartB && IsNearPoint(x, b.m_end);
    const LongPoint atA = nearStartA ? a.m_start : nearEndA ? a.m_end : x;
    const LongPoint atB = nearStartB ? b.m_start : nearEndB ? b.m_end : x;
    int splits = 0;
    std::int16_t side = 0;
    if (nearStartA) {
        side = sideOf(a.m_end);
    } else if (nearEndA) {
        side = sideOf(a.m_start);
    } else {
        if (piecesOfThis) {
            piecesOfThis->push_back(std::make_unique<CEdge>(atB, a.m_end));
            a.m_end = atB;
        }
        splits = 1;
    }
    if (!nearStartB && !nearEndB) {
        if (piecesOfOther) {
            piecesOfOther->push_back(std::make_unique<CEdge>(atA, b.m_end));
            b.m_end = atA;
        }
        ++splits;
    }
    if (splits == 2)
        return 2;
    if (g_pendingSide == 0) {
        g_pendingSide = side;
        return splits;
    }
    const std::int16_t pending = g_pendingSide;
    g_pendingSide = 0;
    return pending == side ? -1 : 1;
}

bool CEdge::MergeWith(const CEdge& next)
{
    if (next.m_kind != kStraight || m_end != next.m_start)
        return false;
    const bool vertical = m_start.x == m_end.x && next.m_start.x == next.m_end.x;
    const bool horizontal = m_start.y == m_end.y && next.m_start.y == next.m_end.y;
    if (!vertical && !horizontal)
        return false;
    m_end = next.m_end;
    return true;
}

void CEdge::Rotate(Fixed angle, const LongPoint& pivot)
{
    for (int i = 0; i < GetNumPoints(); ++i)
        SetPoint(i, RotatePointAbout(GetPoint(i), angle, pivot));
}

void CEdge::Scale(const ScalePair& ratio, double factor)
{
    for (int i = 0; i < GetNumPoints(); ++i) {
        LongPoint p = GetPoint(i);
        p.x = MulDiv(p.x, ratio.numerator, ratio.denominator);
        p.y = MulDiv(p.y, ratio.numerator, ratio.denominator);
        if (factor != 0.0) {
            p.x = ScaleByFactor(p.x, factor);
            p.y = ScaleByFactor(p.y, factor);
        }
        SetPoint(i, p);
    }
}

void CEdge::MapRect(const LongRect& from, const LongRect& to)
{
    for (int i = 0; i < GetNumPoints(); ++i) {
        LongPoint p = GetPoint(i);
        p.x = WrapAdd(MulDiv(WrapSub(p.x, from.left), WrapSub(to.right, to.left), WrapSub(from.right, from.left)),
                      to.left);
        p.y = WrapAdd(MulDiv(WrapSub(p.y, from.top), WrapSub(to.bottom, to.top), WrapSub(from.bottom, from.top)),
                      to.top);
        SetPoint(i, p);
    }
}

namespace {

LongPoint Reflect(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    LongPoint foot;
    if (!PerpendicularFoot(p, a, b, foot))
        return p;
    const LongPoint d = foot - p;
    return p + d + d;
}

} // namespace

void CEdge::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    for (int i = 0; i < GetNumPoints(); ++i)
        SetPoint(i, Reflect(GetPoint(i), a, b));
}

void CEdge::Flip(bool vertical, const LongPoint& s)
{
    for (int i = 0; i < GetNumPoints(); ++i) {
        LongPoint p = GetPoint(i);
        if (vertical)
            p.y = WrapSub(s.y, p.y);
        else
            p.x = WrapSub(s.x, p.x);
        SetPoint(i, p);
    }
}

bool CEdge::FindEndPointInRect(LongPoint& out, const LongRect& rect, std::int16_t) const
{
    if (rect.Contains(m_start)) {
        out = m_start;
        return true;
    }
    if (rect.Contains(m_end)) {
        out = m_end;
        return true;
    }
    return false;
}

int CEdge::GetNumPoints() const
{
    return 2;
}

LongPoint& CEdge::GetPoint(int i)
{
    if (i == 0)
        return m_start;
    if (i == 1)
        return m_end;
    return ZeroPoint();
}

void CEdge::SetPoint(int i, const LongPoint& p)
{
    if (i == 0)
        m_start = p;
    else if (i == 1)
        m_end = p;
}
