/*
 * Builds regular polygons and stars from two points. Begin and Update store the anchor and pointer
 * and then call the virtual PlaceVertices, which derives a centre O and a first vertex V and
 * rotates copies around O. Draw and Complete read only the resulting array, whose size the
 * constructor fixed from the clamped count.
 */
#include "tools/RegularFigureSketchers.h"

#include "document/SolvaneDoc.h"
#include "model/VQGroupShape.h"
#include "model/VQPolygonShape.h"
#include "platform/DC.h"
#include "platform/KeyState.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr Fixed kFullTurn = 0x1680000;
constexpr int kDistanceLabel = 3;   // "D = "
constexpr int kRadiusLabel = 4;     // "R = "
constexpr std::int16_t kDefaultDatum = -3;

Fixed Truncated(double v)
{
    // Clamping comes first because converting an out-of-range double to an integer is undefined.
    return Fixed(std::clamp(v, double(INT32_MIN), double(INT32_MAX)));
}

// a + (b - a) >> 1 per coordinate.
LongPoint Midpoint(const LongPoint& a, const LongPoint& b)
{
    // The difference is widened to 64 bits so that far-apart points do not overflow; an odd
    // negative difference rounds down, -3 giving -2.
    return {Fixed(a.x + Fixed((std::int64_t(b.x) - a.x) >> 1)), Fixed(a.y + Fixed((std::int64_t(b.y) - a.y) >> 1))};
}

// The vector times a 16.16 factor, through MulDiv per coordinate.
LongPoint Scaled(const LongPoint& v, int numerator, int denominator)
{
    return {MulDiv(v.x, numerator, denominator), MulDiv(v.y, numerator, denominator)};
}

// The vector divided by c per coordinate, plus a half, toward zero.
LongPoint DividedBy(const LongPoint& v, double c)
{
    const double f = 1.0 / c;
    return {Truncated(v.x * f + 0.5), Truncated(v.y * f + 0.5)};
}

// The angle step of n equal parts of a turn and the cosine of its half.
struct Step {
    Fixed s;
    double c;
};

Step StepOf(int n)
{
    Step step;
    // Angles are 16.16 degrees, and the division drops the remainder. The cosine of the half step
    // is the ratio of the centre-to-side distance to the centre-to-vertex distance; with n at
    // least 3 it is about 0.5 or more, so dividing by it is defined.
    step.s = kFullTurn / n;
    step.c = SinCosTerms(step.s / 2).y;
    return step;
}

}  // namespace

// ---- both figures

void CRegularFigureSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_anchor = start;
    m_current = start;
    PlaceVertices();
}

void CRegularFigureSketcher::Update(const LongPoint& point)
{
    m_current = point;
    // The snap moves m_current, so it must precede PlaceVertices and the read-out.
    m_pView->GetDocument()->SnapToAngle(&m_current, &m_anchor, KeyState().IsDown(VK_SHIFT));
    PlaceVertices();
    m_pView->SetSizeField(0, CentreMode() ? kRadiusLabel : kDistanceLabel, FixedVectorLength(m_current - m_anchor));
}

void CRegularFigureSketcher::Draw(CDC* dc)
{
    if (m_vertices.empty())
        return;
    const CMapper& mapper = m_pView->GetMapper();
    auto dp = [&mapper](const LongPoint& p) {
        POINT d;
        mapper.LPtoDPPoint(d, p);
        return d;
    };
    // Starting at the last vertex closes the outline; the final stroke shows the drag itself.
    dc->MoveTo(dp(m_vertices.back()));
    for (const LongPoint& v : m_vertices)
        dc->LineTo(dp(v));
    dc->MoveTo(dp(m_anchor));
    dc->LineTo(dp(m_current));
}

bool CRegularFigureSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    if (m_anchor == m_current)
        return false;
    PushCreationUndo();
    auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, int(m_vertices.size()), true);
    for (size_t i = 0; i < m_vertices.size(); ++i)
        polygon->SetShapePoint(int(i), m_vertices[i]);
    CSolvaneDoc* doc = m_pView->GetDocument();
    // Pen, fill and extents are set on the polygon itself before the group wraps it.
    polygon->SetPenModel(doc->DefaultPen());
    polygon->SetFillModel(doc->DefaultFill());
    polygon->UpdateExtents();
    polygon->SetDatumCode(kDefaultDatum);
    AddCreatedShape(new CVQGroupShape(polygon), false);
    return true;
}

// ---- regular polygons

CRegPolySketcher::CRegPolySketcher(int mode, int sides)
    : CRegularFigureSketcher(mode, size_t(std::clamp(sides, 3, 16))), m_sides(std::clamp(sides, 3, 16))
{
}

void CRegPolySketcher::PlaceVertices()
{
    const int n = m_sides;
    const Step step = StepOf(n);
    // For an odd count a vertex faces a side, and k is the share of that height lying between the
    // side and the centre, in 16.16. A triangle has c = 0.5, so k is 21845, one third.
    const int k = int(step.c / (step.c + 1.0) * 65536.0 + 0.5);
    const bool odd = (n & 1) != 0;
    const LongPoint& A = m_anchor;
    const LongPoint& Q = m_current;
    const SinCosTerms halfStep(step.s / 2);
    LongPoint O = A;
    LongPoint V = Q;
    switch (m_mode) {
    case 0:
        if (odd) {
            O = A + Scaled(Q - A, k, 0x10000);
        } else {
            O = Midpoint(A, Q);
            // Q is a side's middle here: dividing by c lengthens its distance to that of a vertex,
            // and half a step turns it onto one. For a square, 10 becomes about 14.14, turned by
            // 45 degrees.
            V = RotatePointAboutBySinCos(O + DividedBy(Q - O, step.c), halfStep, O);
        }
        break;
    case 1:
        if (odd)
            V = Q + Scaled(A - Q, 0x10000, k);
        else
            V = RotatePointAboutBySinCos(A + DividedBy(Q - A, step.c), halfStep, A);
        break;
    case 2:
        if (odd) {
            O = Q - Scaled(Q - A, k, 0x10000);
            V = A;
        } else {
            O = Midpoint(A, Q);
        }
        break;
    default:
        break;
    }
    // Each vertex is turned from V rather than from its neighbour, so coordinate rounding does not
    // build up.
    for (int i = 0; i < n; ++i)
        m_vertices[size_t(i)] = RotatePointAbout(V, Fixed(-i * step.s), O);
}

// ---- stars

CStarSketcher::CStarSketcher(int mode, int points, int thickness)
    : CRegularFigureSketcher(mode, size_t(2 * std::clamp(points, 3, 64))), m_points(std::clamp(points, 3, 64)),
      m_thickness(thickness)
{
}

void CStarSketcher::PlaceVertices()
{
    const int n = m_points;
    const Step step = StepOf(n);
    const bool odd = (n & 1) != 0;
    const LongPoint& A = m_anchor;
    const LongPoint& Q = m_current;
    LongPoint O;
    LongPoint V;
    if (m_mode == 0) {
        if (odd) {
            O = Q - Scaled(Q - A, 0x8000, 0x10000);
            V = A;
        } else {
            O = Midpoint(A, Q);
            V = Q;
        }
    } else {
        O = A;
        // With an odd count the first point lies opposite the pointer, at the same distance from
        // the centre.
        if (odd)
            V = A + A - Q;
        else
            V = RotatePointAboutBySinCos(A + DividedBy(Q - A, step.c), SinCosTerms(step.s / 2), A);
    }
    // The inner radius as a share of the outer one: five points at thickness 50 give 0.5 * 0.809,
    // about 0.40.
    const double h = m_thickness * step.c * 0.01;
    const LongPoint outer = V - O;
    const LongPoint I = O + LongPoint{Truncated(outer.x * h + 0.5), Truncated(outer.y * h + 0.5)};
    const Fixed t = Fixed(std::lround(step.s * 0.5));
    m_vertices[0] = V;
    Fixed angle = 0;
    // Even indices are outer points and odd ones inner, half a step apart: five points make ten
    // vertices every 36 degrees.
    for (size_t i = 1; i < m_vertices.size(); ++i) {
        angle -= t;
        m_vertices[i] = RotatePointAbout(i % 2 ? I : V, angle, O);
    }
}
