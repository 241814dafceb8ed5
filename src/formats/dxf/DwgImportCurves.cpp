// The import's arcs, circles and ellipses, and its polylines and splines.
// A circle stays a circle only while the transform keeps circles round and
// the circle lies in the drawing plane; otherwise it becomes the ellipse the
// transform (or the tilt) makes of it.

#include "formats/dxf/OpenDWGio.h"

#include "formats/dxf/BSplineToBezier.h"
#include "formats/dxf/DwgImportMath.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;


Fixed AngleOf(double radians)
{
    return WrapFixedAngle(ImportFixed(radians * kDegreesPerRadian));
}

bool AlongZ(const cad::Vector3& n)
{
    return std::fabs(n.x) + std::fabs(n.y) <= 1e-10;
}

// theta, a and b of the ellipse p^T G p = k.
bool AxesOfForm(double g11, double g22, double g12, double k, double& a, double& b, double& theta)
{
    theta = -0.5 * std::atan2(2.0 * g12, g11 - g22);
    const double g = std::sqrt(4.0 * g12 * g12 + (g11 - g22) * (g11 - g22));
    const double lambdaMin = (g11 + g22 - g) / 2.0;
    const double lambdaMax = (g11 + g22 + g) / 2.0;
    if (!(lambdaMin > 0.0) || !(lambdaMax > 0.0))
        return false;
    a = k / std::sqrt(lambdaMin);
    b = k / std::sqrt(lambdaMax);
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(theta);
}

// The turned vector R(phi) (x, y).
void Turned(double phi, double x, double y, double& outX, double& outY)
{
    outX = x * std::cos(phi) + y * std::sin(phi);
    outY = -x * std::sin(phi) + y * std::cos(phi);
}

// centre plus the vector, each component rounded on its own.
LongPoint Offset(const LongPoint& centre, double x, double y)
{
    return LongPoint{Fixed(std::int64_t(centre.x) + ImportFixed(x)), Fixed(std::int64_t(centre.y) + ImportFixed(y))};
}

// The conjugate semi-axes of a circle of radius r seen along world z while
// its plane is tilted by the normal n: full length across the tilt,
// foreshortened along it.
void Projection(double r, const cad::Vector3& n, cad::Vector3& u, cad::Vector3& v)
{
    const double s = std::hypot(n.x, n.y);
    const double length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    u = {r / s * -n.y, r / s * n.x, 0.0};
    const double f = r * std::fabs(n.z) / (s * length);
    v = {f * n.x, f * n.y, 0.0};
}

} // namespace

bool COpenDWGio::EllipseOfCircle(double r, double& a, double& b, double& theta) const
{
    const double A = m_xform.a;
    const double B = m_xform.b;
    const double C = m_xform.c;
    const double D = m_xform.d;
    const double det = A * D - B * C;
    if (!(std::fabs(det) >= 1e-10))
        return false;
    const double d2 = det * det;
    return AxesOfForm((B * B + D * D) / d2, (A * A + C * C) / d2, -(A * B + C * D) / d2, r, a, b, theta);
}

bool COpenDWGio::EllipseOfConjugates(const cad::Vector3& u, const cad::Vector3& v, double& a, double& b,
                                     double& theta) const
{
    const double A = m_xform.a;
    const double B = m_xform.b;
    const double C = m_xform.c;
    const double D = m_xform.d;
    const double det = A * D - B * C;
    if (!(std::fabs(det) >= 1e-10))
        return false;
    const double l = u.x * v.y - v.x * u.y;
    if (!(std::fabs(l) >= 1e-10))
        return false;
    const double l2 = l * l;
    const double f11 = (u.y * u.y + v.y * v.y) / l2;
    const double f22 = (u.x * u.x + v.x * v.x) / l2;
    const double f12 = -(u.x * u.y + v.x * v.y) / l2;
    // G = N^T F N with N the inverse of the linear part.
    const double n11 = D / det;
    const double n12 = -C / det;
    const double n21 = -B / det;
    const double n22 = A / det;
    const double g11 = n11 * (f11 * n11 + f12 * n21) + n21 * (f12 * n11 + f22 * n21);
    const double g12 = n11 * (f11 * n12 + f12 * n22) + n21 * (f12 * n12 + f22 * n22);
    const double g22 = n12 * (f11 * n12 + f12 * n22) + n22 * (f12 * n12 + f22 * n22);
    return AxesOfForm(g11, g22, g12, 1.0, a, b, theta);
}

namespace {

// An ellipse of semi-axes a and b at angle theta about the centre.
CVQEllipse* EllipseShape(const LongPoint& centre, double a, double b, double theta)
{
    double w1x = 0.0;
    double w1y = 0.0;
    double w2x = 0.0;
    double w2y = 0.0;
    Turned(theta + std::numbers::pi / 2.0, a, b, w1x, w1y);
    Turned(theta + std::numbers::pi / 2.0, a, -b, w2x, w2y);
    auto* ellipse = new CVQEllipse(CVQRectangle::kCornerDrawn);
    ellipse->SetShapePoint(0, Offset(centre, w1x, w1y));
    ellipse->SetShapePoint(1, Offset(centre, w2x, w2y));
    ellipse->SetShapePoint(2, Offset(centre, -w1x, -w1y));
    ellipse->SetShapePoint(3, Offset(centre, -w2x, -w2y));
    ellipse->m_rotation = AngleOf(theta);
    return ellipse;
}

} // namespace

CVQShape* COpenDWGio::ConvertCircle(const cad::Circle& e)
{
    const LongPoint centre = ToLongPoint(e.centre, true);
    const bool uniform = m_xform.IsUniform();
    double a = 0.0;
    double b = 0.0;
    double theta = 0.0;
    if (uniform && AlongZ(e.normal)) {
        auto* circle = new CVQCircle(CVQCircle::kCentreRadius);
        circle->SetShapePoint(0, centre);
        circle->SetShapePoint(1, ToLongPoint({e.centre.x + e.radius, e.centre.y, 0.0}, true));
        return circle;
    }
    bool made = false;
    if (uniform) {
        cad::Vector3 u;
        cad::Vector3 v;
        Projection(e.radius, e.normal, u, v);
        made = EllipseOfConjugates(u, v, a, b, theta);
    } else {
        made = EllipseOfCircle(e.radius, a, b, theta);
    }
    // A singular transform or a degenerate circle makes no ellipse.
    return made ? EllipseShape(centre, a, b, theta) : nullptr;
}

CVQShape* COpenDWGio::ConvertEllipse(const cad::Ellipse& e)
{
    const LongPoint centre = ToLongPoint(e.centre, false);
    const cad::Vector3 u = e.majorAxis;
    const cad::Vector3 v = e.MinorAxis();
    double a = 0.0;
    double b = 0.0;
    double theta = 0.0;
    if (!EllipseOfConjugates(u, v, a, b, theta))
        return nullptr;
    if (e.IsClosed())
        return EllipseShape(centre, a, b, theta);
    auto* arc = new CVQArcShape(CVQArcShape::kElliptic);
    std::int32_t direction = m_xform.IsMirrored() ? 1 : 2;
    if (e.normal.z < 0.0)
        direction = 3 - direction;
    arc->m_direction = direction;
    arc->SetShapePoint(0, centre);
    arc->SetShapePoint(1, ToLongPoint(e.StartPoint(), true));
    arc->SetShapePoint(2, ToLongPoint(e.EndPoint(), true));
    double w1x = 0.0;
    double w1y = 0.0;
    Turned(theta + std::numbers::pi / 2.0, a, b, w1x, w1y);
    arc->SetShapePoint(3, Offset(centre, w1x, w1y));
    arc->m_rotation = AngleOf(theta);
    return arc;
}

void COpenDWGio::FinishArc(CVQShape& shape, int kind, double radius, const cad::Vector3& normal)
{
    auto& arc = static_cast<CVQArcShape&>(shape);
    if (kind == CVQArcShape::kRadial) {
        arc.m_rotation = AngleOf(m_xform.GetRotationAngle());
        return;
    }
    double a = 0.0;
    double b = 0.0;
    double theta = 0.0;
    bool made = false;
    if (AlongZ(normal)) {
        made = EllipseOfCircle(radius, a, b, theta);
    } else {
        cad::Vector3 u;
        cad::Vector3 v;
        Projection(radius, normal, u, v);
        made = EllipseOfConjugates({-u.x, -u.y, 0.0}, {-v.x, -v.y, 0.0}, a, b, theta);
    }
    if (!made) {
        // The ellipse's size is left at nothing: the corner at the centre.
        arc.SetShapePoint(3, arc.GetShapePoint(0));
        return;
    }
    double w1x = 0.0;
    double w1y = 0.0;
    Turned(theta + std::numbers::pi / 2.0, a, b, w1x, w1y);
    arc.SetShapePoint(3, Offset(arc.GetShapePoint(0), w1x, w1y));
    arc.m_rotation = AngleOf(theta);
}

CVQShape* COpenDWGio::ConvertArc(const cad::Arc& e)
{
    const LongPoint centre = ToLongPoint(e.centre, false);
    const int kind = (m_xform.IsUniform() && AlongZ(e.normal)) ? CVQArcShape::kRadial : CVQArcShape::kElliptic;
    auto* arc = new CVQArcShape(kind);
    std::int32_t direction = m_xform.IsMirrored() ? 1 : 2;
    if (e.normal.z < 0.0)
        direction = 3 - direction;
    arc->m_direction = direction;
    arc->SetShapePoint(0, centre);
    arc->SetShapePoint(1, ToLongPoint(e.StartPoint(), true));
    arc->SetShapePoint(2, ToLongPoint(e.EndPoint(), true));
    FinishArc(*arc, kind, e.radius, e.normal);
    return arc;
}

CVQShape* COpenDWGio::ConvertSpline(const cad::Spline& e)
{
    if (!e.fitPoints.empty()) {
        const int count = int(e.fitPoints.size()) - (e.IsClosed() ? 1 : 0);
        if (count < 2)
            return nullptr;
        auto* cubic = new CVQCubicShape(count, e.IsClosed());
        for (int i = 0; i < count; ++i)
            cubic->SetShapePoint(i, ToLongPoint(e.fitPoints[std::size_t(i)], true));
        return cubic;
    }
    // The curve of its degree, knots and weights, as cubic pieces in
    // drawing coordinates (the transform is affine, so the pieces of the
    // transformed control points are the transformed pieces).
    std::vector<PlanePoint> controls;
    controls.reserve(e.controlPoints.size());
    for (const cad::Point3& p : e.controlPoints) {
        PlanePoint q;
        m_xform.TransformPoint(p.x, p.y, q.x, q.y);
        controls.push_back(q);
    }
    BezierChain chain;
    if (!BSplineToBezier(e.degree, controls, e.knots, e.weights, (e.flags & 2) != 0, e.IsClosed(),
                         kSplineTolerance, chain))
        return nullptr;
    const int count = int(chain.points.size());
    // Never a point count the Bézier curve's archive form refuses.
    if (count < 4 || (count - 1) % 3 != 0)
        return nullptr;
    if (chain.approximated)
        ++m_approximatedSplines;
    auto* bezier = new CVQBezierShape(count);
    for (int i = 0; i < count; ++i) {
        const PlanePoint& q = chain.points[std::size_t(i)];
        bezier->SetShapePoint(i, LongPoint{ImportFixed(q.x), ImportFixed(q.y)});
    }
    bezier->SetClosed(chain.closed);
    return bezier;
}

CVQShape* COpenDWGio::ConvertPolyline(const cad::LwPolyline& e, CLayer* layer, bool ownWidths)
{
    const int n = e.NumVerts();
    if (n == 0)
        return nullptr;
    if (n == 1) {
        const LongPoint p = ToLongPoint(e.PointAt(0), true);
        return new CVQLineShape(p, p, 0);
    }
    const bool perVertexWidths = ownWidths && e.HasWidth();
    // The pen width of segment i, replacing the width the line weight gave.
    const auto setWidth = [&](CVQShape& shape, int i) {
        if (!ownWidths)
            return;
        double w = 0.0;
        if (perVertexWidths) {
            const auto& v = e.vertices[std::size_t(i)];
            w = ((v.startWidth + v.endWidth) * m_scale + 1.0) * 0.5;
        } else {
            w = e.constantWidth * m_scale + 0.5;
        }
        PenModel pen = shape.GetPenModel();
        // A width our writer gives a pen comes back as that pen.
        const BYTE own = perVertexWidths ? BYTE(0) : OwnPolylinePenWidth(e.constantWidth * m_scale);
        pen.m_widthCode =
            own ? own : DwgLineWeightToPenWidth(std::isfinite(w) ? int(std::clamp(w, -32768.0, 32767.0)) : 0);
        shape.SetPenModel(pen);
    };

    if (n == 2 && !e.closed && e.GetSegmentType(0) == cad::SegmentType::Line) {
        auto line = std::make_unique<CVQLineShape>(ToLongPoint(e.PointAt(0), true), ToLongPoint(e.PointAt(1), true), 0);
        ApplyEntityAttributes(*line, e, false, false);
        setWidth(*line, 0);
        line->UpdateExtents();
        AddShapeToTarget(layer, line.release());
        return nullptr;
    }

    bool anyArc = false;
    for (int i = 0; i < n && !anyArc; ++i)
        anyArc = e.GetSegmentType(i) == cad::SegmentType::Arc;
    if (anyArc || perVertexWidths) {
        // Members in the order made; each goes in front of the one before.
        // (The group's own pen is only a cache of its members', so the
        // polyline's attributes go to the members alone.)
        std::vector<std::unique_ptr<CVQShape>> members;
        const int segments = e.closed ? n : n - 1;
        for (int i = 0; i < segments; ++i) {
            const cad::SegmentType type = e.GetSegmentType(i);
            if (type == cad::SegmentType::Line) {
                auto line = std::make_unique<CVQLineShape>(ToLongPoint(e.PointAt(i), true),
                                                           ToLongPoint(e.PointAt((i + 1) % n), true), 0);
                ApplyEntityAttributes(*line, e, false, false);
                setWidth(*line, i);
                members.push_back(std::move(line));
            } else if (type == cad::SegmentType::Arc) {
                const cad::ArcSegment s = e.GetArcSegment(i);
                const int kind =
                    (m_xform.IsUniform() && AlongZ(s.normal)) ? CVQArcShape::kRadial : CVQArcShape::kElliptic;
                auto arc = std::make_unique<CVQArcShape>(kind);
                std::int32_t direction = s.clockwise ? 1 : 2;
                if (m_xform.IsMirrored())
                    direction = 3 - direction;
                if (e.normal.z < 0.0)
                    direction = 3 - direction;
                arc->m_direction = direction;
                arc->SetShapePoint(0, ToLongPoint(s.centre, false));
                arc->SetShapePoint(1, ToLongPoint(s.start, true));
                arc->SetShapePoint(2, ToLongPoint(s.end, true));
                FinishArc(*arc, kind, s.radius, s.normal);
                arc->UpdateExtents();
                ApplyEntityAttributes(*arc, e, false, false);
                setWidth(*arc, i);
                members.push_back(std::move(arc));
            } else {
                const LongPoint p = ToLongPoint(e.PointAt(i), true);
                auto dot = std::make_unique<CVQLineShape>(p, p, 0);
                dot->UpdateExtents();
                members.push_back(std::move(dot));
            }
        }
        std::vector<CVQShape*> headFirst;
        headFirst.reserve(members.size());
        for (auto it = members.rbegin(); it != members.rend(); ++it)
            headFirst.push_back(it->release());
        auto made = std::make_unique<CVQGroupShape>(headFirst);
        made->UpdateExtents();
        AddShapeToTarget(layer, made.release());
        return nullptr;
    }

    auto polygon = std::make_unique<CVQPolygonShape>(CVQPolygonShape::kPolygon, n, e.closed);
    ApplyEntityAttributes(*polygon, e, false, false);
    setWidth(*polygon, 0);
    for (int i = 0; i < n; ++i)
        polygon->SetShapePoint(i, ToLongPoint(e.PointAt(i), true));
    polygon->UpdateExtents();
    AddShapeToTarget(layer, polygon.release());
    return nullptr;
}

namespace {

// A simple polyline as a polygon, or a cubic-spline polyline as a cubic
// curve over its fit vertices, sized by the simple and fit vertices it
// counts. Only as many points as counted are written: a vertex list that
// holds more (spline or curve-fit vertices in a simple polyline, a first
// examined vertex that is no fit vertex) is cut there.
template <class Vertex, class IsSimple, class IsFit, class Convert>
CVQShape* OldPolylineShape(const std::vector<Vertex>& vertices, bool closed, bool cubic, IsSimple isSimple,
                           IsFit isFit, Convert convert)
{
    int count = 0;
    for (const Vertex& v : vertices) {
        if (isSimple(v) || isFit(v))
            ++count;
    }
    if (count == 0)
        return nullptr;
    if (!cubic) {
        auto* polygon = new CVQPolygonShape(CVQPolygonShape::kPolygon, count, closed);
        for (int i = 0; i < count && std::size_t(i) < vertices.size(); ++i)
            polygon->SetShapePoint(i, convert(vertices[std::size_t(i)].position));
        return polygon;
    }
    // The walk skips the first vertex; an open curve starts at the next,
    // whatever its kind, and goes on through the fit vertices.
    auto* curve = new CVQCubicShape(count, closed);
    int next = 0;
    for (std::size_t i = 1; i < vertices.size() && next < count; ++i) {
        if ((!closed && i == 1) || isFit(vertices[i]))
            curve->SetShapePoint(next++, convert(vertices[i].position));
    }
    return curve;
}

} // namespace

CVQShape* COpenDWGio::Convert2dPolyline(const cad::Polyline2d& e, CLayer* layer)
{
    using K = cad::Polyline2d::Kind;
    // Its arcs drawn as arcs, as every reader draws them.
    if (e.HasArcs())
        return ConvertPolyline(*e.Outline(), layer, false);
    if (e.kind == K::FitCurve) {
        ReportUnsupportedObject(kUnsupportedBezierCurve);
        return nullptr;
    }
    if (e.kind == K::QuadSpline) {
        ReportUnsupportedObject(kUnsupportedQuadraticSpline);
        return nullptr;
    }
    using V = cad::Polyline2d::Vertex;
    // A spline polyline is drawn through the fitted vertices its program
    // made; with its control vertices alone it has no curve to draw.
    if (e.kind == K::CubicSpline
        && std::none_of(e.vertices.begin(), e.vertices.end(),
                        [](const V& v) { return v.kind == cad::Polyline2d::VertexKind::SplineFit; })) {
        ReportUnsupportedObject(kUnsupportedControlSpline);
        return nullptr;
    }
    return OldPolylineShape(
        e.vertices, e.closed, e.kind == K::CubicSpline,
        [](const V& v) { return v.kind == cad::Polyline2d::VertexKind::Simple; },
        [](const V& v) { return v.kind == cad::Polyline2d::VertexKind::SplineFit; },
        [this](const cad::Point3& p) { return ToLongPoint(p, true); });
}

CVQShape* COpenDWGio::Convert3dPolyline(const cad::Polyline3d& e)
{
    using K = cad::Polyline3d::Kind;
    if (e.kind == K::QuadSpline) {
        ReportUnsupportedObject(kUnsupportedQuadraticSpline);
        return nullptr;
    }
    using V = cad::Polyline3d::Vertex;
    if (e.kind == K::CubicSpline
        && std::none_of(e.vertices.begin(), e.vertices.end(),
                        [](const V& v) { return v.kind == cad::Polyline3d::VertexKind::Fit; })) {
        ReportUnsupportedObject(kUnsupportedControlSpline);
        return nullptr;
    }
    return OldPolylineShape(
        e.vertices, e.closed, e.kind == K::CubicSpline,
        [](const V& v) { return v.kind == cad::Polyline3d::VertexKind::Simple; },
        [](const V& v) { return v.kind == cad::Polyline3d::VertexKind::Fit; },
        [this](const cad::Point3& p) { return ToLongPoint(p, true); });
}
