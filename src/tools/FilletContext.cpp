/*
 * Computes up to four arcs that touch two lines, one for each corner at their intersection, and
 * holds them in m_candidates until one is chosen. PrepareFromSelection has to succeed before
 * BuildCandidates fills the slots; with several arcs a click goes through FindCandidateAt, and
 * ApplyCandidate hands over the chosen arc and trims both lines. The slots own their arcs, and
 * m_bChoosing is set while a choice is pending, which blocks a new preparation.
 */
#include "tools/FilletContext.h"

#include "model/VQArcShape.h"
#include "model/VQShape.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

constexpr Fixed k90 = 0x5A0000;
constexpr Fixed k180 = 0xB40000;

// Whether p lies outside the box of the intersection and q, its edges
// counting as inside: the line then reaches out from the intersection
// towards p.
bool ReachesTowards(const LongPoint& X, const LongPoint& p, const LongPoint& q)
{
    // On a level line from x = 0 to 10 with the intersection at 5, both ends reach out; with it at
    // -5 only the end at 10 does, since 0 lies between.
    return p.x < std::min(X.x, q.x) || p.x > std::max(X.x, q.x) || p.y < std::min(X.y, q.y)
           || p.y > std::max(X.y, q.y);
}

bool InBox(const LongPoint& p, const LongPoint& a, const LongPoint& b)
{
    return p.x >= std::min(a.x, b.x) && p.x <= std::max(a.x, b.x) && p.y >= std::min(a.y, b.y)
           && p.y <= std::max(a.y, b.y);
}

// A double truncated to a coordinate; false when it is none (not finite or
// outside the int range).
bool ToCoordinate(double v, Fixed& out)
{
    if (!std::isfinite(v))
        return false;
    const double t = std::trunc(v);
    // The test has to come before the cast, which is undefined for a double outside the integer
    // range.
    if (t < double(std::numeric_limits<std::int32_t>::min()) || t > double(std::numeric_limits<std::int32_t>::max()))
        return false;
    out = Fixed(t);
    return true;
}

}  // namespace

CFilletContext::~CFilletContext()
{
    ClearCandidates();
}

bool CFilletContext::PrepareFromSelection(const std::vector<CVQShape*>& selection)
{
    if (m_bChoosing)
        return false;
    LongPoint a0, a1, b0, b1;
    return SetupLines(selection, a0, a1, b0, b1);
}

bool CFilletContext::FindFilletCentre(const LongPoint& p, const LongPoint& q, const LongPoint& r, const LongPoint& s,
                                      LongPoint& centre, LongPoint& tangent1, LongPoint& tangent2) const
{
    double X = 0;
    double Y = 0;
    if (!IntersectLinesDouble(p, q, r, s, X, Y))
        return false;
    // Both directions point away from the corner along its rays, so their mean gives the bisector
    // on which the centre lies.
    const Fixed A = VectorToFixedAngle(p - q);
    const Fixed B = VectorToFixedAngle(r - s);
    Fixed half = Fixed(std::abs(std::int64_t(A) - B) >> 1);
    Fixed mid = NormalizeFixedAngle(Fixed((std::int64_t(A) + B) >> 1));
    // A half angle above 90 degrees was measured the long way round. Directions 10 and 350 give
    // half 170 and mid 180, which become 10 and 0.
    if (half >= k90) {
        half = Fixed(std::abs(std::int64_t(k180) - half));
        mid = NormalizeFixedAngle(Fixed(std::int64_t(mid) + k180));
    }
    // Lines whose directions agree to the last bit of an angle have no
    // corner to round: the centre would lie infinitely far away.
    const double sine = FixedSin(half);
    if (sine == 0.0)
        return false;
    // The centre lies radius / sin(half) from the intersection: with radius 18 and a right angle
    // that is 18 / 0.7071, about 25.46. The factor 65536 brings it to the 16.16 scale of X and Y.
    const double d = std::fabs(FixedToDouble(m_radius) / sine) * 65536.0;
    LongPoint c;
    if (!ToCoordinate(FixedCos(mid) * d + X, c.x) || !ToCoordinate(FixedSin(mid) * d + Y, c.y))
        return false;
    LongPoint t1, t2;
    if (!PerpendicularFoot(c, p, q, t1) || !PerpendicularFoot(c, r, s, t2))
        return false;
    centre = c;
    tangent1 = t1;
    tangent2 = t2;
    return true;
}

CVQArcShape* CFilletContext::MakeFilletArc(const LongPoint& centre, const LongPoint& t1, const LongPoint& t2) const
{
    auto* arc = new CVQArcShape();
    arc->SetShapePoint(0, centre);
    arc->SetShapePoint(1, t1);
    arc->SetShapePoint(2, t2);
    const Fixed S = VectorToFixedAngle(t1 - centre);
    const Fixed E = VectorToFixedAngle(t2 - centre);
    // Whether the counterclockwise run from S to E is the shorter way round.
    const bool ccwShort = S < E ? E - S < k180 : S - E >= k180;
    // From S = 350 to E = 80 the difference is 270, so counterclockwise is the short way, 90
    // degrees. The larger arc runs the other way between the same tangent points.
    const bool ccw = m_bSmallerArc ? ccwShort : !ccwShort;
    arc->m_direction = ccw ? CVQArcShape::kCounterClockwise : CVQArcShape::kClockwise;
    if (m_pLine1)
        arc->SetPenModel(m_pLine1->GetPenModel());
    arc->UpdateExtents();
    arc->SetDatumCode(CVQShape::kDatumDefault);
    return arc;
}

int CFilletContext::BuildCandidates()
{
    ClearCandidates();
    if (!m_pLine1 || !m_pLine2)
        return 0;
    const LongPoint a0 = m_pLine1->GetShapePoint(0);
    const LongPoint a1 = m_pLine1->GetShapePoint(1);
    const LongPoint b0 = m_pLine2->GetShapePoint(0);
    const LongPoint b1 = m_pLine2->GetShapePoint(1);
    const LongPoint& X = m_ptIntersection;
    const bool towardsA0 = ReachesTowards(X, a0, a1);
    const bool towardsA1 = ReachesTowards(X, a1, a0);
    const bool towardsB0 = ReachesTowards(X, b0, b1);
    const bool towardsB1 = ReachesTowards(X, b1, b0);
    struct Slot {
        bool usable;
        LongPoint p, q, r, s;
    };
    // The slot number is twice the first line's end index plus the second's. The ends a corner
    // opens towards go first in each pair, because FindFilletCentre takes its directions from that
    // order.
    const Slot corners[4] = {
        {towardsA0 && towardsB0, a0, a1, b0, b1},
        {towardsA0 && towardsB1, a0, a1, b1, b0},
        {towardsA1 && towardsB0, a1, a0, b0, b1},
        {towardsA1 && towardsB1, a1, a0, b1, b0},
    };
    int count = 0;
    int last = -1;
    for (int i = 0; i < 4; ++i) {
        if (!corners[i].usable)
            continue;
        LongPoint c, t1, t2;
        if (!FindFilletCentre(corners[i].p, corners[i].q, corners[i].r, corners[i].s, c, t1, t2))
            continue;
        m_candidates[i] = MakeFilletArc(c, t1, t2);
        ++count;
        last = i;
    }
    if (count == 0)
        return 0;
    if (count > 1) {
        m_bChoosing = 1;
        return -1;
    }
    // This result is one-based while ApplyCandidate takes a zero-based slot: a single arc in slot
    // 2 returns 3. m_bChoosing stays 0 here.
    return last + 1;
}

void CFilletContext::DrawCandidates(CDrawContext* dc) const
{
    if (!dc)
        return;
    for (const CVQArcShape* arc : m_candidates) {
        if (!arc)
            continue;
        arc->Draw(*dc);
        arc->DrawHandles(*dc);
    }
}

int CFilletContext::FindCandidateAt(const LongPoint& click) const
{
    if (!m_pLine1 || !m_pLine2)
        return -1;
    const LongPoint a0 = m_pLine1->GetShapePoint(0);
    const LongPoint a1 = m_pLine1->GetShapePoint(1);
    const LongPoint b0 = m_pLine2->GetShapePoint(0);
    const LongPoint b1 = m_pLine2->GetShapePoint(1);
    for (int i = 0; i < 4; ++i) {
        const CVQArcShape* arc = m_candidates[i];
        if (!arc)
            continue;
        const LongPoint c = arc->GetShapePoint(0);
        LongPoint X;
        // The crossing lies on the line through centre and click, so the box test is enough to
        // tell whether it falls between them; a crossing exactly at the click counts too.
        if (IntersectLines(a0, a1, c, click, X) && InBox(X, c, click))
            continue;
        if (IntersectLines(b0, b1, c, click, X) && InBox(X, c, click))
            continue;
        return i;
    }
    return -1;
}

CVQArcShape* CFilletContext::ApplyCandidate(int index)
{
    if (index < 0 || index > 3 || !m_candidates[index])
        return nullptr;
    CVQArcShape* arc = m_candidates[index];
    // Emptying the slot first keeps ClearCandidates from deleting the chosen arc.
    m_candidates[index] = nullptr;
    ClearCandidates();
    const LongPoint centre = arc->GetShapePoint(0);
    m_pPiece1 = TrimLine(m_ptIntersection, centre, m_pLine1, true, kRuleFillet);
    m_pPiece2 = TrimLine(m_ptIntersection, centre, m_pLine2, true, kRuleFillet);
    return arc;
}

void CFilletContext::ClearCandidates()
{
    for (CVQArcShape*& arc : m_candidates) {
        delete arc;
        arc = nullptr;
    }
    m_bChoosing = 0;
}
