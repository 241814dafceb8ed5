#include "exchange/CadEntity.h"

#include "exchange/CadDatabase.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace cad {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

Vector3 Cross(const Vector3& a, const Vector3& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double Length(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vector3 Normalised(const Vector3& v)
{
    const double l = Length(v);
    if (!(l > 0.0) || !std::isfinite(l))
        return {0.0, 0.0, 1.0};
    return {v.x / l, v.y / l, v.z / l};
}

Point3 Add(const Point3& p, const Vector3& v, double f = 1.0)
{
    return {p.x + v.x * f, p.y + v.y * f, p.z + v.z * f};
}

// The box of a circle of radius r about c in the plane of the axes: along
// each world axis the circle reaches r times the length of that axis'
// components in the plane.
void AddCircleBox(Extents& out, const Point3& c, double r, const ObjectAxes& axes)
{
    const double ex = r * std::hypot(axes.x.x, axes.y.x);
    const double ey = r * std::hypot(axes.x.y, axes.y.y);
    const double ez = r * std::hypot(axes.x.z, axes.y.z);
    out.Add(Point3{c.x - ex, c.y - ey, c.z - ez});
    out.Add(Point3{c.x + ex, c.y + ey, c.z + ez});
}

// Whether angle a lies on the counterclockwise sweep from start to end.
bool OnSweep(double a, double start, double end)
{
    const auto wrap = [](double v) {
        v = std::fmod(v, kTwoPi);
        return v < 0.0 ? v + kTwoPi : v;
    };
    const double sweep = wrap(end - start);
    return wrap(a - start) <= sweep;
}

// The box of the arc of radius r about the object-coordinate centre (cx, cy)
// at elevation z, counterclockwise from start to end: its ends and the
// quadrant points it passes.
void AddArcBox(Extents& out, const ObjectAxes& axes, double cx, double cy, double z, double r, double start,
               double end)
{
    out.Add(axes.ToWorld(cx + r * std::cos(start), cy + r * std::sin(start), z));
    out.Add(axes.ToWorld(cx + r * std::cos(end), cy + r * std::sin(end), z));
    for (int q = 0; q < 4; ++q) {
        const double a = q * std::numbers::pi / 2.0;
        if (OnSweep(a, start, end))
            out.Add(axes.ToWorld(cx + r * std::cos(a), cy + r * std::sin(a), z));
    }
}

} // namespace

ObjectAxes::ObjectAxes(const Vector3& normal)
{
    // The arbitrary axis rule: near the world z axis the x axis comes from
    // world y, elsewhere from world z.
    z = Normalised(normal);
    constexpr double kNear = 1.0 / 64.0;
    const Vector3 helper = (std::fabs(z.x) < kNear && std::fabs(z.y) < kNear) ? Vector3{0.0, 1.0, 0.0}
                                                                             : Vector3{0.0, 0.0, 1.0};
    x = Normalised(Cross(helper, z));
    y = Normalised(Cross(z, x));
}

Point3 ObjectAxes::ToWorld(double px, double py, double pz) const
{
    return {px * x.x + py * y.x + pz * z.x, px * x.y + py * y.y + pz * z.y, px * x.z + py * y.z + pz * z.z};
}

void Extents::Add(const Point3& p)
{
    min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
    max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
}

void Extents::Add(const Extents& e)
{
    Add(e.min);
    Add(e.max);
}

bool Entity::IsText() const
{
    return m_type == EntityType::Text || m_type == EntityType::Attribute || m_type == EntityType::AttributeDefinition;
}

bool Entity::IsBlockReference() const
{
    return m_type == EntityType::BlockReference || m_type == EntityType::MInsertBlock;
}

bool Entity::GetGeomExtents(const Database&, Extents&) const
{
    return false;
}

// Each GetGeomExtents below starts the box at a point of the entity, so
// that the caller's Extents need no empty state.

bool Line::GetGeomExtents(const Database&, Extents& out) const
{
    out = {start, start};
    out.Add(end);
    return true;
}

bool PointEntity::GetGeomExtents(const Database&, Extents& out) const
{
    out = {position, position};
    return true;
}

bool Circle::GetGeomExtents(const Database&, Extents& out) const
{
    out = {centre, centre};
    AddCircleBox(out, centre, radius, ObjectAxes(normal));
    return true;
}

Point3 Arc::StartPoint() const
{
    const ObjectAxes axes(normal);
    return Add(centre, axes.ToWorld(radius * std::cos(startAngle), radius * std::sin(startAngle), 0.0));
}

Point3 Arc::EndPoint() const
{
    const ObjectAxes axes(normal);
    return Add(centre, axes.ToWorld(radius * std::cos(endAngle), radius * std::sin(endAngle), 0.0));
}

bool Arc::GetGeomExtents(const Database&, Extents& out) const
{
    // The arc about the origin of its plane, then moved to the centre.
    const ObjectAxes axes(normal);
    const Point3 s = axes.ToWorld(radius * std::cos(startAngle), radius * std::sin(startAngle), 0.0);
    Extents offsets{s, s};
    AddArcBox(offsets, axes, 0.0, 0.0, 0.0, radius, startAngle, endAngle);
    out = {Add(centre, offsets.min), Add(centre, offsets.max)};
    return true;
}

bool Ellipse::IsClosed() const
{
    const double sweep = endParam - startParam;
    return std::fabs(sweep - kTwoPi) < 1e-9 || std::fabs(sweep) < 1e-12 || std::fabs(sweep + kTwoPi) < 1e-9;
}

Vector3 Ellipse::MinorAxis() const
{
    const Vector3 n = Normalised(normal);
    const Vector3 m = Cross(n, majorAxis);
    return {m.x * ratio, m.y * ratio, m.z * ratio};
}

Point3 Ellipse::PointAtParameter(double t) const
{
    const Vector3 minor = MinorAxis();
    return Add(Add(centre, majorAxis, std::cos(t)), minor, std::sin(t));
}

bool Ellipse::GetGeomExtents(const Database&, Extents& out) const
{
    const Vector3 minor = MinorAxis();
    out = {StartPoint(), StartPoint()};
    out.Add(EndPoint());
    // Along each world axis the extremes lie where the derivative of
    // M cos t + m sin t is zero: t = atan2(m, M) and that plus a half turn.
    const double majors[3] = {majorAxis.x, majorAxis.y, majorAxis.z};
    const double minors[3] = {minor.x, minor.y, minor.z};
    const bool closed = IsClosed();
    for (int axis = 0; axis < 3; ++axis) {
        const double t0 = std::atan2(minors[axis], majors[axis]);
        for (double t : {t0, t0 + std::numbers::pi}) {
            if (closed || OnSweep(t, startParam, endParam))
                out.Add(PointAtParameter(t));
        }
    }
    return true;
}

bool Spline::GetGeomExtents(const Database&, Extents& out) const
{
    const std::vector<Point3>& points = controlPoints.empty() ? fitPoints : controlPoints;
    if (points.empty())
        return false;
    out = {points.front(), points.front()};
    for (const Point3& p : points)
        out.Add(p);
    return true;
}

Point3 LwPolyline::PointAt(int index) const
{
    const Vertex& v = vertices[std::size_t(index)];
    return ObjectAxes(normal).ToWorld(v.x, v.y, elevation);
}

bool LwPolyline::HasWidth() const
{
    return std::any_of(vertices.begin(), vertices.end(),
                       [](const Vertex& v) { return v.startWidth != 0.0 || v.endWidth != 0.0; });
}

SegmentType LwPolyline::GetSegmentType(int index) const
{
    const int n = NumVerts();
    if (n == 0 || index < 0 || index >= n)
        return SegmentType::Empty;
    if (n == 1)
        return SegmentType::Point;
    if (index == n - 1 && !closed)
        return SegmentType::Empty;
    const Vertex& a = vertices[std::size_t(index)];
    const Vertex& b = vertices[std::size_t((index + 1) % n)];
    if (a.x == b.x && a.y == b.y)
        return SegmentType::Coincident;
    return a.bulge != 0.0 ? SegmentType::Arc : SegmentType::Line;
}

ArcSegment LwPolyline::GetArcSegment(int index) const
{
    const int n = NumVerts();
    const Vertex& a = vertices[std::size_t(index)];
    const Vertex& b = vertices[std::size_t((index + 1) % n)];
    // The bulge is the tangent of a quarter of the included angle, negative
    // clockwise; the centre lies on the chord's perpendicular bisector.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double chord = std::hypot(dx, dy);
    const double bulge = a.bulge;
    const double radius = chord * (1.0 + bulge * bulge) / (4.0 * std::fabs(bulge));
    // From the chord's middle to the centre: (1 - b^2) / (4 b) chords along
    // the left normal.
    const double offset = (1.0 - bulge * bulge) / (4.0 * bulge);
    const double cx = (a.x + b.x) / 2.0 - dy * offset;
    const double cy = (a.y + b.y) / 2.0 + dx * offset;
    const ObjectAxes axes(normal);
    ArcSegment s;
    s.centre = axes.ToWorld(cx, cy, elevation);
    s.radius = radius;
    s.start = axes.ToWorld(a.x, a.y, elevation);
    s.end = axes.ToWorld(b.x, b.y, elevation);
    s.normal = axes.z;
    s.clockwise = bulge < 0.0;
    return s;
}

bool LwPolyline::GetGeomExtents(const Database&, Extents& out) const
{
    if (vertices.empty())
        return false;
    out = {PointAt(0), PointAt(0)};
    const ObjectAxes axes(normal);
    for (int i = 0; i < NumVerts(); ++i) {
        out.Add(PointAt(i));
        if (GetSegmentType(i) != SegmentType::Arc)
            continue;
        // The arc in the plane: its quadrant points count too.
        const Vertex& a = vertices[std::size_t(i)];
        const Vertex& b = vertices[std::size_t((i + 1) % NumVerts())];
        const double dx = b.x - a.x;
        const double dy = b.y - a.y;
        const double offset = (1.0 - a.bulge * a.bulge) / (4.0 * a.bulge);
        const double cx = (a.x + b.x) / 2.0 - dy * offset;
        const double cy = (a.y + b.y) / 2.0 + dx * offset;
        const double r = std::hypot(a.x - cx, a.y - cy);
        double start = std::atan2(a.y - cy, a.x - cx);
        double end = std::atan2(b.y - cy, b.x - cx);
        if (a.bulge < 0.0)
            std::swap(start, end);
        AddArcBox(out, axes, cx, cy, elevation, r, start, end);
    }
    return true;
}

namespace {

// The box of a polyline's vertex positions.
template <class Vertex>
bool VertexExtents(const std::vector<Vertex>& vertices, Extents& out)
{
    if (vertices.empty())
        return false;
    out = {vertices.front().position, vertices.front().position};
    for (const Vertex& v : vertices)
        out.Add(v.position);
    return true;
}

} // namespace

bool Polyline2d::HasArcs() const
{
    return kind == Kind::Simple
           && std::any_of(vertices.begin(), vertices.end(),
                          [](const Vertex& v) { return v.kind == VertexKind::Simple && v.bulge != 0.0; });
}

std::unique_ptr<LwPolyline> Polyline2d::Outline() const
{
    auto out = std::make_unique<LwPolyline>();
    out->handle = handle;
    out->layer = layer;
    out->linetype = linetype;
    out->colour = colour;
    out->trueColour = trueColour;
    out->lineweight = lineweight;
    out->invisible = invisible;
    out->closed = closed;
    out->normal = normal;
    // The vertices are kept in world coordinates: back into the plane,
    // where each one's distance along the normal is the elevation.
    const ObjectAxes axes(normal);
    const auto dot = [](const Point3& p, const Vector3& a) { return p.x * a.x + p.y * a.y + p.z * a.z; };
    bool first = true;
    for (const Vertex& v : vertices) {
        if (v.kind != VertexKind::Simple)
            continue;
        if (first)
            out->elevation = dot(v.position, axes.z);
        first = false;
        LwPolyline::Vertex w;
        w.x = dot(v.position, axes.x);
        w.y = dot(v.position, axes.y);
        w.bulge = std::isfinite(v.bulge) ? v.bulge : 0.0;
        out->vertices.push_back(w);
    }
    return out;
}

bool Polyline2d::GetGeomExtents(const Database& db, Extents& out) const
{
    // Its arcs reach beyond its vertices.
    if (HasArcs())
        return Outline()->GetGeomExtents(db, out);
    return VertexExtents(vertices, out);
}

bool Polyline3d::GetGeomExtents(const Database&, Extents& out) const
{
    return VertexExtents(vertices, out);
}

bool QuadEntity::GetGeomExtents(const Database&, Extents& out) const
{
    out = {corners[0], corners[0]};
    for (const Point3& p : corners)
        out.Add(p);
    return true;
}

Point3 BlockReference::BlockToWorld(const Database& db, const Point3& p) const
{
    Point3 base;
    if (block >= 0 && std::size_t(block) < db.blocks.size())
        base = db.blocks[std::size_t(block)].base;
    const double x = (p.x - base.x) * scale.x;
    const double y = (p.y - base.y) * scale.y;
    const double z = (p.z - base.z) * scale.z;
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    const Point3 turned = ObjectAxes(normal).ToWorld(x * c - y * s, x * s + y * c, z);
    return Add(position, turned);
}

bool BlockReference::GetGeomExtents(const Database& db, Extents& out) const
{
    Extents inner;
    if (!db.BlockBox(block, inner))
        return false;
    out = {BlockToWorld(db, inner.min), BlockToWorld(db, inner.min)};
    for (int k = 0; k < 8; ++k)
        out.Add(BlockToWorld(db, {(k & 1) ? inner.max.x : inner.min.x, (k & 2) ? inner.max.y : inner.min.y,
                                  (k & 4) ? inner.max.z : inner.min.z}));
    return true;
}

bool MInsertBlock::GetGeomExtents(const Database& db, Extents& out) const
{
    if (!BlockReference::GetGeomExtents(db, out))
        return false;
    // The far cell: the first cell's box moved along the rotated row and
    // column directions.
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    const double ox = (std::max(columns, 1) - 1) * columnSpacing;
    const double oy = (std::max(rows, 1) - 1) * rowSpacing;
    const Point3 shift = ObjectAxes(normal).ToWorld(ox * c - oy * s, ox * s + oy * c, 0.0);
    const Extents first = out;
    out.Add(Add(first.min, shift));
    out.Add(Add(first.max, shift));
    return true;
}

bool Text::GetGeomExtents(const Database&, Extents& out) const
{
    // Roughly: a box as high as the text and as long as its characters at
    // the width factor, from the insertion point along the rotation.
    const ObjectAxes axes(normal);
    const double length = double(text.size()) * height * std::max(widthFactor, 0.0);
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    out = {position, position};
    out.Add(Add(position, axes.ToWorld(length * c, length * s, 0.0)));
    out.Add(Add(position, axes.ToWorld(-height * s, height * c, 0.0)));
    out.Add(Add(position, axes.ToWorld(length * c - height * s, length * s + height * c, 0.0)));
    return true;
}

bool MText::GetGeomExtents(const Database&, Extents& out) const
{
    const double w = actualWidth > 0.0 ? actualWidth : referenceWidth;
    const double h = actualHeight > 0.0 ? actualHeight : height;
    const Vector3 d = Normalised(direction);
    const Vector3 up = Normalised(Cross(Normalised(normal), d));
    out = {location, location};
    for (double fx : {-1.0, 1.0})
        for (double fy : {-1.0, 1.0})
            out.Add(Add(Add(location, d, fx * w), up, fy * h));
    return true;
}

bool Dimension::Given(int code) const
{
    int bit = -1;
    switch (code) {
    case 10:
        bit = 0;
        break;
    case 11:
        bit = 1;
        break;
    case 13:
    case 14:
    case 15:
    case 16:
        bit = code - 11;
        break;
    default:
        return false;
    }
    return (pointsGiven & (1 << bit)) != 0;
}

bool Dimension::GetGeomExtents(const Database& db, Extents& out) const
{
    Extents drawn;
    if (db.BlockBox(block, drawn)) {
        out = {Add(drawn.min, blockOffset), Add(drawn.max, blockOffset)};
        return true;
    }
    // The points the kind draws from, as far as the file gave them (an
    // ordinate dimension's 10 is the origin it measures from, drawn nowhere).
    std::uint8_t used = 0;
    switch (kind) {
    case Kind::Rotated:
    case Kind::Aligned:
        used = 0x0F;   // 10, 11, 13, 14
        break;
    case Kind::Angular2Line:
        used = 0x3F;
        break;
    case Kind::Diametric:
    case Kind::Radial:
        used = 0x13;   // 10, 11, 15
        break;
    case Kind::Angular3Point:
        used = 0x1F;   // 10, 11, 13, 14, 15
        break;
    case Kind::Ordinate:
        used = 0x0E;   // 11, 13, 14
        break;
    case Kind::Other:
        used = 0x03;   // 10, 11
        break;
    }
    used &= pointsGiven;
    const Point3* points[6] = {&p10, &p11, &p13, &p14, &p15, &p16};
    bool any = false;
    for (int i = 0; i < 6; ++i) {
        if (!(used & (1 << i)))
            continue;
        if (any) {
            out.Add(*points[i]);
        } else {
            out = {*points[i], *points[i]};
            any = true;
        }
    }
    return any;
}

bool Leader::GetGeomExtents(const Database&, Extents& out) const
{
    if (vertices.empty())
        return false;
    out = {vertices.front(), vertices.front()};
    for (const Point3& p : vertices)
        out.Add(p);
    return true;
}

} // namespace cad
