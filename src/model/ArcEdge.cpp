#include "model/ArcEdge.h"

#include "model/VQArcShape.h"
#include "platform/Archive.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <typeinfo>

IMPLEMENT_SERIAL(CArcEdge, CEdge, 1)

namespace {

Fixed Negate(Fixed v)
{
    return Fixed(0u - std::uint32_t(v));
}

// |v|, the most negative value taken as the largest positive one.
Fixed AbsFixed(Fixed v)
{
    return v >= 0 ? v : v == INT_MIN ? INT_MAX : -v;
}

// Twice the point-coincidence tolerance: how far a point may lie off the
// curve and still be on it.
constexpr Fixed kCurveTolerance = 2 * kPointTolerance;

// The angle step of the chord approximation: 1.5 degrees.
constexpr std::int64_t kChordStep = 0x18000;

std::int16_t ClampToInt16(int v)
{
    return std::int16_t(std::clamp(v, -32768, 32767));
}

// A computed crossing back in 16.16, truncated.
LongPoint ToPoint(double x, double y)
{
    return {TruncateToInt(x), TruncateToInt(y)};
}

// Whether p lies away from both ends of the edge.
bool IsInterior(const CEdge& edge, const LongPoint& p)
{
    return !IsNearPoint(p, edge.m_start) && !IsNearPoint(p, edge.m_end);
}

// Ends a straight edge at p, the rest going to the list.
void SplitStraight(CEdge& edge, const LongPoint& p, CEdgeList& pieces)
{
    pieces.push_back(std::make_unique<CEdge>(p, edge.m_end));
    edge.m_end = p;
}

// Drawing units to real units, in wide arithmetic.
struct UnitPoint {
    long double x;
    long double y;
};

UnitPoint ToUnits(const ScalePair& scale, const LongPoint& p)
{
    const long double unit = (long double)scale.denominator / (long double)scale.numerator / 65536.0L;
    return {(long double)p.x * unit, (long double)p.y * unit};
}

long double Trapezoid(const UnitPoint& a, const UnitPoint& b)
{
    return (b.x - a.x) * (a.y + b.y) / 2.0L;
}

} // namespace

bool SolveQuadratic(double a, double b, double c, double& x1, double& x2)
{
    const double d = b * b - 4.0 * a * c;
    if (d < 0.0)
        return false;
    const double root = d == 0.0 ? 0.0 : std::sqrt(d);
    x1 = (-b + root) / (2.0 * a);
    x2 = (-b - root) / (2.0 * a);
    return true;
}

void CArcEdge::Serialize(CArchive& ar)
{
    CEdge::Serialize(ar);
    if (ar.IsStoring())
        ar << m_centre.x << m_centre.y << m_radii.x << m_radii.y << m_direction << m_rotation;
    else
        ar >> m_centre.x >> m_centre.y >> m_radii.x >> m_radii.y >> m_direction >> m_rotation;
}

// ---------------------------------------------------------------------------
// Angles and points

LongPoint CArcEdge::PointAtAngle(Fixed angle) const
{
    const LongPoint onAxes{RoundHalfAway(m_radii.x * FixedCos(angle)), RoundHalfAway(m_radii.y * FixedSin(angle))};
    // A circle has no turn of its own: its angles are polar angles already.
    return m_centre + (IsCircular() ? onAxes : RotateVector(onAxes, m_rotation));
}

Fixed CArcEdge::SweepAngleOf(const LongPoint& p) const
{
    if (IsCircular())
        return VectorToFixedAngle(p - m_centre);
    const LongPoint unturned = RotatePointAbout(p, NormalizeFixedAngle(Negate(m_rotation)), m_centre);
    return EllipsePointAngle(m_radii.x, m_radii.y, unturned, m_centre);
}

bool CArcEdge::IsOnSweep(const LongPoint& p) const
{
    if (m_start == m_end)
        return true;
    const Fixed aP = VectorToFixedAngle(p - m_centre);
    const Fixed aS = VectorToFixedAngle(m_start - m_centre);
    const Fixed aE = VectorToFixedAngle(m_end - m_centre);
    const Fixed base = m_direction == kClockwise ? aE : aS;
    const Fixed far = m_direction == kClockwise ? aS : aE;
    return NormalizeFixedAngle(WrapSub(aP, base)) <= NormalizeFixedAngle(WrapSub(far, base));
}

void CArcEdge::SweepAngles(std::int64_t& start, std::int64_t& end) const
{
    start = SweepAngleOf(m_start);
    end = SweepAngleOf(m_end);
    if (m_direction == kClockwise) {
        if (end >= start)
            start += kAngle360;
    } else if (start >= end) {
        end += kAngle360;
    }
}

template <class F>
void CArcEdge::ForEachSample(F&& f) const
{
    std::int64_t aS, aE;
    SweepAngles(aS, aE);
    std::int64_t step = kChordStep;
    const std::int64_t sweep = aE > aS ? aE - aS : aS - aE;
    if (sweep < step)
        step = sweep / 5;
    // A sweep of a few units would give no step at all, and no end.
    step = std::max<std::int64_t>(step, 1);
    if (m_direction == kClockwise) {
        for (std::int64_t a = aS - step; a > aE; a -= step)
            if (!f(PointAtAngle(NormalizeFixedAngle(Fixed(a)))))
                return;
    } else {
        for (std::int64_t a = aS + step; a < aE; a += step)
            if (!f(PointAtAngle(NormalizeFixedAngle(Fixed(a)))))
                return;
    }
}

// ---------------------------------------------------------------------------
// The edge contract

long double CArcEdge::GetAreaTerm(const ScalePair& scale) const
{
    if (m_start == m_end) {
        // A whole circle or ellipse encloses all of itself; its sense is its
        // direction (clockwise on the screen counts negative, as a polygon
        // walked clockwise does).
        const long double whole = std::numbers::pi_v<long double> * FixedToUnits(scale, AbsFixed(m_radii.x)) *
                                  FixedToUnits(scale, AbsFixed(m_radii.y));
        return m_direction == kClockwise ? -whole : whole;
    }
    LongPoint middle;
    GetMidPoint(middle);
    const UnitPoint s = ToUnits(scale, m_start);
    const UnitPoint e = ToUnits(scale, m_end);
    const UnitPoint c = ToUnits(scale, m_centre);
    const UnitPoint m = ToUnits(scale, middle);
    const long double turning = 2 * Trapezoid(s, m) + 2 * Trapezoid(m, e) + 2 * Trapezoid(e, s);
    const long double sign = turning >= 0 ? 1.0L : -1.0L;
    std::unique_ptr<CVQShape> sector(CreateShape());
    const long double area = sector->GetArea(scale);
    return Trapezoid(s, c) + Trapezoid(c, e) + sign * area;
}

void CArcEdge::Draw(CDrawContext& dc) const
{
    dc.DrawArc(m_centre, m_radii, m_start, m_end, m_direction, IsCircular() ? 0 : m_rotation, 0, 0, 0);
}

bool CArcEdge::ContainsPoint(const LongPoint& p) const
{
    if (IsCircular()) {
        const std::int64_t off = std::int64_t(FixedVectorLength(m_centre - p)) - m_radii.x;
        if (off > kCurveTolerance || off < -kCurveTolerance)
            return false;
        return IsOnSweep(p);
    }
    // A flat ellipse has no outline a point could be measured against.
    if (m_radii.x == 0 || m_radii.y == 0)
        return false;
    const LongPoint q = RotatePointAbout(p, NormalizeFixedAngle(Negate(m_rotation)), m_centre);
    const double u = (double(q.x) - double(m_centre.x)) / m_radii.x;
    const double v = (double(q.y) - double(m_centre.y)) / m_radii.y;
    const std::int32_t off = TruncateToInt((u * u + v * v - 1.0) * 65536.0 + 0.5);
    if (off > kCurveTolerance || off < -kCurveTolerance)
        return false;
    return IsOnSweep(p);
}

bool CArcEdge::HitTest(const POINT& point, const CMapper& mapper) const
{
    const POINT centre = mapper.ToDevice(m_centre);
    const std::int16_t rx = ClampToInt16(mapper.LPtoDPLength(m_radii.x));
    const std::int16_t ry = ClampToInt16(mapper.LPtoDPLength(m_radii.y));
    if (!HitTestEllipse(point, centre, rx, ry, m_rotation, 1, kPenCentred, false))
        return false;
    return IsOnSweep(mapper.ToDrawing(point));
}

bool CArcEdge::ProjectPoint(const LongPoint& p, LongPoint& out) const
{
    const Fixed a = VectorToFixedAngle(p - m_centre);
    const Fixed d = FixedVectorLength(m_start - m_centre);
    out = RotatePointAbout({WrapAdd(m_centre.x, d), m_centre.y}, a, m_centre);
    return true;
}

LongPoint& CArcEdge::GetMidPoint(LongPoint& out) const
{
    std::int64_t aS, aE;
    SweepAngles(aS, aE);
    out = PointAtAngle(NormalizeFixedAngle(Fixed((aS + aE) >> 1)));
    return out;
}

CVQShape* CArcEdge::CreateShape() const
{
    auto* arc = new CVQArcShape(IsCircular() ? CVQArcShape::kRadial : CVQArcShape::kElliptic);
    if (!IsCircular()) {
        arc->SetShapePoint(3, m_centre + RotateVector(m_radii, m_rotation));
        arc->m_rotation = NormalizeFixedAngle(m_rotation);
    }
    // A circular arc takes its radius from its first point. An edge read
    // from an arc whose far end lay off its circle, and then turned round to
    // continue a path, starts at that far end; the copy is made from the end
    // that lies on the circle, running the other way, so that it keeps the
    // edge's radius and a drawing saved twice gives the same arc.
    bool fromEnd = false;
    if (IsCircular()) {
        const auto off = [&](const LongPoint& p) {
            return std::llabs(std::int64_t(FixedVectorLength(p - m_centre)) - m_radii.x);
        };
        fromEnd = off(m_end) < off(m_start);
    }
    arc->SetShapePoint(0, m_centre);
    arc->SetShapePoint(1, fromEnd ? m_end : m_start);
    arc->SetShapePoint(2, fromEnd ? m_start : m_end);
    arc->m_direction = fromEnd ? (m_direction == kClockwise ? kAnticlockwise : kClockwise) : m_direction;
    arc->UpdateExtents();
    return arc;
}

std::unique_ptr<CEdge> CArcEdge::Clone() const
{
    return std::make_unique<CArcEdge>(m_centre, m_radii, m_start, m_end, m_direction, m_rotation);
}

void CArcEdge::Reverse()
{
    std::swap(m_start, m_end);
    m_direction = m_direction == kClockwise ? kAnticlockwise : kClockwise;
}

LongRect& CArcEdge::GetBounds(LongRect& out) const
{
    out = MakeLongRect(m_start, m_end);
    if (IsCircular()) {
        const Fixed r = m_radii.x;
        const LongPoint extremes[4] = {{WrapAdd(m_centre.x, r), m_centre.y},
                                       {m_centre.x, WrapSub(m_centre.y, r)},
                                       {WrapSub(m_centre.x, r), m_centre.y},
                                       {m_centre.x, WrapAdd(m_centre.y, r)}};
        const Fixed aS = VectorToFixedAngle(m_start - m_centre);
        const Fixed aE = VectorToFixedAngle(m_end - m_centre);
        const Fixed base = m_direction == kClockwise ? aE : aS;
        const Fixed far = m_direction == kClockwise ? aS : aE;
        for (int i = 0; i < 4; ++i) {
            const Fixed e = Fixed(i * kAngle90);
            // A whole circle passes every extreme.
            if (m_start == m_end || NormalizeFixedAngle(WrapSub(e, base)) <= NormalizeFixedAngle(WrapSub(far, base)))
                out.UnionPoint(extremes[i]);
        }
        return out;
    }
    ForEachSample([&](const LongPoint& p) {
        out.UnionPoint(p);
        return true;
    });
    return out;
}

bool CArcEdge::IsEqual(const CEdge& other) const
{
    if (!CEdge::IsEqual(other))
        return false;
    const auto* arc = dynamic_cast<const CArcEdge*>(&other);
    return arc && m_centre == arc->m_centre && m_radii == arc->m_radii;
}

bool CArcEdge::MergeWith(const CEdge& next)
{
    if (next.m_kind != kArc)
        return false;
    const auto* arc = dynamic_cast<const CArcEdge*>(&next);
    if (!arc || arc->m_centre != m_centre || arc->m_direction != m_direction || arc->m_start != m_end)
        return false;
    m_end = arc->m_end;
    return true;
}

void CArcEdge::Rotate(Fixed angle, const LongPoint& pivot)
{
    CEdge::Rotate(angle, pivot);
    if (!IsCircular())
        m_rotation = WrapAdd(m_rotation, angle);
}

void CArcEdge::Scale(const ScalePair& ratio, double factor)
{
    CEdge::Scale(ratio, factor);
    for (Fixed* r : {&m_radii.x, &m_radii.y}) {
        *r = AbsFixed(MulDiv(*r, ratio.numerator, ratio.denominator));
        if (factor != 0.0)
            *r = RoundHalfAway(double(*r) * factor);
    }
}

void CArcEdge::MapRect(const LongRect& from, const LongRect& to)
{
    CEdge::MapRect(from, to);
    const Fixed toWidth = WrapSub(to.right, to.left);
    const Fixed toHeight = WrapSub(to.bottom, to.top);
    m_radii.x = AbsFixed(MulDiv(m_radii.x, toWidth, WrapSub(from.right, from.left)));
    m_radii.y = AbsFixed(MulDiv(m_radii.y, toHeight, WrapSub(from.bottom, from.top)));
    // A mapping that mirrors (one inverted axis) turns the arc the other
    // way round its centre: without a change of direction it would span the
    // rest of the circle. An elliptic arc's turn mirrors with it.
    const bool mirrorX = toWidth < 0;
    const bool mirrorY = toHeight < 0;
    if (mirrorX != mirrorY)
        m_direction = m_direction == kClockwise ? kAnticlockwise : kClockwise;
    if (!IsCircular()) {
        if (mirrorX)
            m_rotation = NormalizeFixedAngle(Negate(m_rotation));
        if (mirrorY)
            m_rotation = NormalizeFixedAngle(WrapSub(kAngle180, m_rotation));
    }
}

void CArcEdge::MirrorAboutLine(const LongPoint& a, const LongPoint& b)
{
    CEdge::MirrorAboutLine(a, b);
    m_direction = m_direction == kClockwise ? kAnticlockwise : kClockwise;
    if (!IsCircular()) {
        const Fixed axis = VectorToFixedAngle(b - a);
        m_rotation = NormalizeFixedAngle(WrapSub(WrapShiftLeft(axis, 1), m_rotation));
    }
}

void CArcEdge::Flip(bool vertical, const LongPoint& s)
{
    CEdge::Flip(vertical, s);
    m_direction = m_direction == kClockwise ? kAnticlockwise : kClockwise;
    if (!IsCircular())
        m_rotation = NormalizeFixedAngle(WrapSub(vertical ? kAngle180 : 0, m_rotation));
}

bool CArcEdge::FindEndPointInRect(LongPoint& out, const LongRect& rect, std::int16_t unused) const
{
    if (rect.Contains(m_centre)) {
        out = m_centre;
        return true;
    }
    return CEdge::FindEndPointInRect(out, rect, unused);
}

int CArcEdge::GetNumPoints() const
{
    return 3;
}

LongPoint& CArcEdge::GetPoint(int i)
{
    if (i == 2)
        return m_centre;
    return CEdge::GetPoint(i);
}

void CArcEdge::SetPoint(int i, const LongPoint& p)
{
    if (i == 2)
        m_centre = p;
    else
        CEdge::SetPoint(i, p);
}

// ---------------------------------------------------------------------------
// Intersections

void CArcEdge::SplitAt(const LongPoint& p, CEdgeList& pieces, Fixed pieceRotation)
{
    pieces.push_back(std::make_unique<CArcEdge>(m_centre, m_radii, p, m_end, m_direction, pieceRotation));
    m_end = p;
}

int CArcEdge::IntersectAndSplit(CEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther,
                                bool fromStraightEdge)
{
    if (other.m_kind == kStraight)
        return IntersectLine(other, piecesOfThis, piecesOfOther, fromStraightEdge);
    if (other.m_kind != kArc)
        return 0;
    auto* arc = dynamic_cast<CArcEdge*>(&other);
    if (!arc)
        return 0;
    if (IsCircular() && arc->IsCircular())
        return IntersectCircles(*arc, piecesOfThis, piecesOfOther);
    return IntersectByChords(*arc, piecesOfThis, piecesOfOther);
}

int CArcEdge::IntersectCircles(CArcEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther)
{
    // The two arcs as they stand, before a split shortens them (copies on
    // the stack: a crossing is tried for every pair of edges).
    const CArcEdge a(m_centre, m_radii, m_start, m_end, m_direction, m_rotation);
    const CArcEdge b(other.m_centre, other.m_radii, other.m_start, other.m_end, other.m_direction, other.m_rotation);
    // Concentric circles never cross, not even equal ones.
    if (IsNearPoint(m_centre, other.m_centre))
        return 0;
    const double ax = m_centre.x, ay = m_centre.y;
    double bx = other.m_centre.x, by = other.m_centre.y;
    const double rA = m_radii.x, rB = other.m_radii.x;
    const double d = std::sqrt((bx - ax) * (bx - ax) + (by - ay) * (by - ay));
    if (d >= rA + rB)
        return 0;
    // Turn the second centre onto the horizontal through the first; the
    // crossings are turned back afterwards.
    double theta = 0.0;
    if (ax != bx && ay != by) {
        theta = std::atan((by - ay) / (bx - ax));
        bx = bx > ax ? ax + d : ax - d;
        by = ay;
    }
    const double k = ax * ax - bx * bx + ay * ay - by * by + rB * rB - rA * rA;
    double x1, y1, x2, y2;
    if (ax == bx) {
        const double y0 = -k / (2.0 * (by - ay));
        if (!SolveQuadratic(1.0, -2.0 * ax, (y0 - ay) * (y0 - ay) + ax * ax - rA * rA, x1, x2))
            return 0;
        y1 = y2 = y0;
    } else {
        const double x0 = -k / (2.0 * (bx - ax));
        if (!SolveQuadratic(1.0, -2.0 * ay, (x0 - ax) * (x0 - ax) + ay * ay - rA * rA, y1, y2))
            return 0;
        x1 = x2 = x0;
    }
    if (theta != 0.0) {
        const double c = std::cos(theta), s = std::sin(theta);
        auto turnBack = [&](double& x, double& y) {
            const double dx = x - ax, dy = y - ay;
            x = ax + c * dx - s * dy;
            y = ay + s * dx + c * dy;
        };
        turnBack(x1, y1);
        turnBack(x2, y2);
    }
    LongPoint p1 = ToPoint(x1, y1);
    LongPoint p2 = ToPoint(x2, y2);
    if ((FixedAngleBetweenPoints(m_centre, p1) < FixedAngleBetweenPoints(m_centre, p2)) ==
        (m_direction == kClockwise))
        std::swap(p1, p2);

    int count = 0;
    auto cross = [&](const LongPoint& p, bool split) {
        if (!a.ContainsPoint(p) || !b.ContainsPoint(p))
            return;
        if (IsInterior(a, p)) {
            ++count;
            if (split && piecesOfThis)
                SplitAt(p, *piecesOfThis, 0);
        }
        if (IsInterior(b, p)) {
            ++count;
            if (split && piecesOfOther)
                other.SplitAt(p, *piecesOfOther, 0);
        }
    };
    cross(p1, true);
    cross(p2, count == 0);
    return count;
}

int CArcEdge::IntersectLine(CEdge& line, CEdgeList* piecesOfThis, CEdgeList* piecesOfLine, bool fromStraightEdge)
{
    // A line joining the arc's ends does not cross it.
    if ((IsNearPoint(line.m_start, m_end) && IsNearPoint(line.m_end, m_start)) ||
        (IsNearPoint(line.m_end, m_end) && IsNearPoint(line.m_start, m_start)))
        return 0;
    const bool circular = IsCircular();

    const double cx = m_centre.x, cy = m_centre.y;
    const double sx = line.m_start.x, sy = line.m_start.y, ex = line.m_end.x, ey = line.m_end.y;
    const bool horizontal = line.m_start.y == line.m_end.y;
    const bool vertical = line.m_start.x == line.m_end.x;
    double x1, y1, x2, y2;
    if (circular) {
        const double r = m_radii.x;
        if (horizontal) {
            if (!SolveQuadratic(1.0, -2.0 * cx, sy * sy - 2.0 * sy * cy + cx * cx + cy * cy - r * r, x1, x2))
                return 0;
            y1 = y2 = sy;
        } else if (vertical) {
            if (!SolveQuadratic(1.0, -2.0 * cy, sx * sx - 2.0 * sx * cx + cx * cx + cy * cy - r * r, y1, y2))
                return 0;
            x1 = x2 = sx;
        } else {
            const double m = (ey - sy) / (ex - sx);
            const double k = sy - m * sx;
            if (!SolveQuadratic(m * m + 1.0, 2.0 * m * k - 2.0 * cx - 2.0 * cy * m,
                                cx * cx + cy * cy + k * k - 2.0 * cy * k - r * r, x1, x2))
                return 0;
            y1 = m * x1 + k;
            y2 = m * x2 + k;
        }
    } else {
        const double c = FixedCos(m_rotation), s = FixedSin(m_rotation);
        const double a2 = double(m_radii.x) * m_radii.x, b2 = double(m_radii.y) * m_radii.y;
        const double P = c * c * b2 + s * s * a2;
        const double Q = 2.0 * c * s * (b2 - a2);
        const double R = c * c * a2 + s * s * b2;
        if (horizontal) {
            const double Y = sy - cy;
            if (!SolveQuadratic(P, Q * Y, R * Y * Y - a2 * b2, x1, x2))
                return 0;
            x1 += cx;
            x2 += cx;
            y1 = y2 = sy;
        } else if (vertical) {
            const double X = sx - cx;
            if (!SolveQuadratic(R, Q * X, P * X * X - a2 * b2, y1, y2))
                return 0;
            y1 += cy;
            y2 += cy;
            x1 = x2 = sx;
        } else {
            const double m = (ey - sy) / (ex - sx);
            const double k = (ey - cy) - m * (ex - cx);
            double X1, X2;
            if (!SolveQuadratic(P + Q * m + R * m * m, Q * k + 2.0 * R * m * k, R * k * k - a2 * b2, X1, X2))
                return 0;
            x1 = X1 + cx;
            y1 = m * X1 + k + cy;
            x2 = X2 + cx;
            y2 = m * X2 + k + cy;
        }
    }
    // The two edges as they stand, before a split at the first crossing
    // shortens them; made only once the line meets the curve at all, since
    // most of the chords an outline operation tries miss it.
    const CArcEdge a(m_centre, m_radii, m_start, m_end, m_direction, m_rotation);
    // A plain straight edge is copied on the stack, as its Clone would make
    // it; another kind through Clone.
    std::unique_ptr<CEdge> cloned;
    std::optional<CEdge> plain;
    if (typeid(line) == typeid(CEdge))
        plain.emplace(line.m_start, line.m_end, line.m_kind);
    else
        cloned = line.Clone();
    CEdge* const l = plain ? &*plain : cloned.get();
    LongPoint p1 = ToPoint(x1, y1);
    LongPoint p2 = ToPoint(x2, y2);
    // The first point is the first met along the edge the caller walks.
    if (fromStraightEdge) {
        if (FixedVectorLength(p1 - l->m_start) > FixedVectorLength(p2 - l->m_start))
            std::swap(p1, p2);
    } else {
        const Fixed startAngle = VectorToFixedAngle(m_start - m_centre);
        const Fixed alpha1 = NormalizeFixedAngle(WrapSub(VectorToFixedAngle(p1 - m_centre), startAngle));
        const Fixed alpha2 = NormalizeFixedAngle(WrapSub(VectorToFixedAngle(p2 - m_centre), startAngle));
        if ((alpha1 < alpha2) == (m_direction == kClockwise))
            std::swap(p1, p2);
    }

    const bool whole = a.m_start == a.m_end;
    const Fixed pieceRotation = circular ? 0 : m_rotation;
    int count = 0;
    auto cross = [&](const LongPoint& p, bool split) {
        if (!a.ContainsPoint(p) || !l->ContainsPoint(p))
            return;
        if (IsInterior(*l, p)) {
            ++count;
            if (split && piecesOfLine)
                SplitStraight(line, p, *piecesOfLine);
        }
        if (IsInterior(a, p)) {
            ++count;
            if (split && piecesOfThis)
                SplitAt(p, *piecesOfThis, pieceRotation);
        } else if (whole && !piecesOfThis) {
            // Where a whole circle or ellipse starts is still on it.
            ++count;
        }
    };
    cross(p1, true);
    // A tangent touches a circle once.
    if (circular && IsNearPoint(p2, p1))
        return count;
    cross(p2, count == 0);
    return count;
}

bool CArcEdge::OuterSquare::Misses(const LongPoint& a, const LongPoint& b) const
{
    if (!valid)
        return false;
    for (const LongPoint& p : {a, b})
        if (std::abs(std::int64_t(p.x)) > kPlainRange || std::abs(std::int64_t(p.y)) > kPlainRange)
            return false;
    // What the straight edge takes as lying on it reaches this far from the
    // segment: its own tolerance and the rounding of its foot and turn.
    constexpr std::int64_t kChordReach = std::int64_t(kPointTolerance) + 4;
    const std::int64_t left = std::min<std::int64_t>(a.x, b.x) - kChordReach;
    const std::int64_t right = std::max<std::int64_t>(a.x, b.x) + kChordReach;
    const std::int64_t top = std::min<std::int64_t>(a.y, b.y) - kChordReach;
    const std::int64_t bottom = std::max<std::int64_t>(a.y, b.y) + kChordReach;
    return right < centre.x - radius || left > centre.x + radius || bottom < centre.y - radius ||
           top > centre.y + radius;
}

CArcEdge::OuterSquare CArcEdge::CrossingReach() const
{
    OuterSquare square;
    const std::int64_t r = std::max(std::abs(std::int64_t(m_radii.x)), std::abs(std::int64_t(m_radii.y)));
    // A point the arc takes as its own lies within its larger radius, grown
    // by the arc's tolerance (relative for an ellipse, absolute for a
    // circle) and the rounding of a turn.
    const std::int64_t reach = r + r * (std::int64_t(kCurveTolerance) + 1) / 65536 + kCurveTolerance + 4;
    if (std::abs(std::int64_t(m_centre.x)) + reach > OuterSquare::kPlainRange ||
        std::abs(std::int64_t(m_centre.y)) + reach > OuterSquare::kPlainRange)
        return square;
    square.valid = true;
    square.centre = m_centre;
    square.radius = reach;
    return square;
}

int CArcEdge::IntersectByChords(CArcEdge& other, CEdgeList* piecesOfThis, CEdgeList* piecesOfOther)
{
    if (IsNearPoint(m_centre, other.m_centre) &&
        (m_radii.x == other.m_radii.x || m_radii.x == other.m_radii.y || m_radii.y == other.m_radii.x ||
         m_radii.y == other.m_radii.y))
        return 0;
    // The chords follow the arc as it was at entry, however it is shortened.
    const CArcEdge arc(m_centre, m_radii, m_start, m_end, m_direction, m_rotation);
    const OuterSquare reach = other.CrossingReach();
    int count = 0;
    LongPoint previous = m_start;
    arc.ForEachSample([&](const LongPoint& p) {
        CEdge chord(previous, p);
        previous = p;
        // Most chords lie well away from the other arc: those are passed
        // over without solving for the crossing of their line.
        if (reach.Misses(chord.m_start, chord.m_end))
            return true;
        if (count == 0) {
            // The straight rule hands the chord to the other arc, which is
            // split at the crossing; the chord is not.
            const int n = chord.IntersectAndSplit(other, nullptr, piecesOfOther, false);
            if (n != 0 && piecesOfThis)
                SplitAt(other.m_end, *piecesOfThis, m_rotation);
            count += n;
        } else {
            count += chord.IntersectAndSplit(other, nullptr, nullptr, false);
        }
        return true;
    });
    return count;
}
