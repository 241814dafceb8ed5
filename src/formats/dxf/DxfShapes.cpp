// The drawing objects' DXF entities: lines, the polygon family, rectangles,
// ellipses, circles, arcs, rounded rectangles, compound outlines and the
// parallel shapes. The text object's pieces are in DxfText.cpp, the
// dimensions' in DxfDimensions.cpp; a bitmap writes nothing.

#include "formats/dxf/DxfShapeWriter.h"

#include "formats/dxf/DxfOutput.h"
#include "model/BezierEdge.h"
#include "model/Edge.h"
#include "model/VQArcShape.h"
#include "model/VQCircle.h"
#include "model/VQEllipse.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "platform/File.h"
#include "render/EndMarks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// The arrow length passed to the mark writers by lines and polygons; their
// marks never sit outside, so it is never drawn.
constexpr Fixed kMarkExtension = 0xC0000;

// Owns the pieces of a decomposition while they are written.
struct Pieces {
    // Owned raw pointers, filled by Decompose. The destructor frees them on every way out of the
    // writer, so the struct must not be copied: both copies would delete the same shapes.
    std::vector<CVQShape*> shapes;
    ~Pieces()
    {
        for (CVQShape* shape : shapes)
            delete shape;
    }
};

// The negation runs in unsigned arithmetic, where it cannot overflow: -0x10000 gives 0x10000, and
// the most negative value comes back unchanged.
Fixed AbsFixed(Fixed v)
{
    return v < 0 ? Fixed(0u - std::uint32_t(v)) : v;
}

} // namespace

// ---- line ------------------------------------------------------------------------------

void WriteDXFObject(const DxfContext& c, const CVQLineShape& line)
{
    const int startMark = line.m_pen.StartMark();
    const int endMark = line.m_pen.EndMark();
    // Only the line itself is trimmed or lengthened. The marks below are placed from the untreated
    // ends, so they sit at the object's real end points.
    WriteDXFTreatedLine(c, line.m_pen, line.m_ends[0], line.m_ends[1], startMark, endMark);
    if (startMark)
        WriteDXFEndMarks(c, line.m_ends[0], line.m_ends[1], startMark, kMarkAtStart, line.m_pen, kMarkExtension);
    if (endMark)
        WriteDXFEndMarks(c, line.m_ends[0], line.m_ends[1], endMark, kMarkAtEnd, line.m_pen, kMarkExtension);
}

// ---- polygon family (polygons, splines, Bezier curves, cubic splines) ------------------

void WriteDXFObject(const DxfContext& c, const CVQPolygonShape& polygon)
{
    const int dash = polygon.m_pen.DashStyle();
    // These kinds are made of their own points, which go out unsampled as vertices; the other
    // kinds are sampled edge by edge below.
    if (polygon.GetKind() == CVQPolygonShape::kFreehand || polygon.GetKind() == CVQPolygonShape::kPolygon) {
        WriteDXFPolylineHeader(c, polygon.m_pen, polygon.IsClosed());
        for (const LongPoint& p : polygon.Points())
            WriteDXFVertex(c, p, dash);
        WriteDXFSeqEnd(c);
        // The sequence end carries the linetype too.
        DxfLinetype(c.out, dash);
        return;
    }

    // Curves: every edge as a cubic segment of 32 steps.
    std::vector<LongPoint> points;
    const int edges = polygon.GetNumEdges();
    if (edges <= 0)
        return;
    // Each edge adds 32 points and the last one also its end, so three edges need 97.
    points.reserve(size_t(edges) * 32 + 1);
    for (int i = 0; i < edges; ++i) {
        const std::unique_ptr<CEdge> edge = polygon.CreateEdge(i);
        if (!edge)
            continue;
        // A straight edge takes its own ends as control points. The cubic then stays on the
        // straight line but is spaced unevenly: at t = 1/4 it has covered 3/16 - 1/32 = 0.15625 of
        // the length.
        LongPoint c1 = edge->m_start;
        LongPoint c2 = edge->m_end;
        if (edge->m_kind == CEdge::kBezier) {
            const auto& bezier = static_cast<const CBezierEdge&>(*edge);
            c1 = bezier.m_control1;
            c2 = bezier.m_control2;
        }
        // Asking for the start gives 33 points. Dropping the last leaves 32, so a joint between
        // two edges appears once: two edges give 32 + 32 + 1 = 65 points.
        BezierSegmentPoints(points, edge->m_start, c1, c2, edge->m_end, true);
        points.pop_back();   // the next segment starts there
        if (i == edges - 1)
            points.push_back(edge->m_end);
    }
    // Happens when no edge could be created; the code below reads points[0] and relies on this
    // check.
    if (points.empty())
        return;

    // A closed curve that one polyline holds is one closed polyline.
    if (polygon.IsClosed() && points.size() <= 301 && points.size() > 3 && points.back() == points.front()) {
        // The closing point is left out here because the closed flag draws the last side, so 301
        // points make 300 vertices. Nine edges (289 points) still fit, while ten (321) are split
        // below.
        WriteDXFPointPolyline(c, polygon.m_pen, points, true);
        return;
    }

    // Polylines of at most 300 vertices, each starting on the last point of
    // the one before.
    size_t remaining = points.size();
    size_t first = 0;
    for (;;) {
        // A curve of 321 points gives a first piece with points 0 to 299 and a second with the 22
        // points from 299 to 320.
        const size_t count = std::min<size_t>(remaining, 300);
        WriteDXFPolylineHeader(c, polygon.m_pen, false);
        // The header leaves out the head's own point, so it is written here, before the first
        // vertex.
        WriteDXFPoint(c, points[first], dash);
        // A piece of two points gets its first point twice and so has three vertices.
        if (count == 2)
            WriteDXFVertex(c, points[first], dash);
        for (size_t k = 0; k < count; ++k)
            WriteDXFVertex(c, points[first + k], dash);
        WriteDXFSeqEnd(c);
        if (remaining <= 300)
            break;
        // Advancing by 299 rather than 300 repeats the joint, without which a gap would show
        // between pieces. As more than 300 points remained, at least two are left for the next
        // piece.
        remaining -= 299;
        first += 299;
    }

    // A closed curve has no ends to mark, and the code below needs two points to take a direction
    // from.
    if (polygon.IsClosed() || points.size() < 2)
        return;
    const int startMark = polygon.m_pen.StartMark();
    const int endMark = polygon.m_pen.EndMark();
    if (startMark) {
        const LongPoint& a = points[0];
        // Sampled points lie on whole drawing units, so a short edge can repeat its first point.
        // The third point is then used, since two equal points would give the mark no direction.
        const LongPoint& b = points[1] == a && points.size() > 2 ? points[2] : points[1];
        WriteDXFEndMarks(c, a, b, startMark, kMarkAtStart, polygon.m_pen, kMarkExtension);
    }
    if (endMark) {
        const size_t n = points.size();
        const LongPoint& z = points[n - 1];
        // The same at the end: the mark points from the last differing neighbour, at most two
        // points back, to the final point.
        const LongPoint& y = points[n - 2] == z && n > 2 ? points[n - 3] : points[n - 2];
        WriteDXFEndMarks(c, y, z, endMark, kMarkAtEnd, polygon.m_pen, kMarkExtension);
    }
}

// ---- rectangle, ellipse, circle, arc, rounded rectangle ---------------------------------

void WriteDXFObject(const DxfContext& c, const CVQRectangle& rectangle)
{
    const int dash = rectangle.m_pen.DashStyle();
    DxfString(c.out, 0, GetDxfName(614, 4));
    DxfString(c.out, 8, c.layer);
    DxfLinetype(c.out, dash);
    // Group 66 says that vertices follow and group 70 with 1 closes the polyline, so the four
    // corners suffice without repeating the first.
    DxfInt3(c.out, 66, 1);
    DxfInt3(c.out, 70, 1);
    DxfInt3(c.out, 62, GetDXFColorIndex(rectangle.m_pen.m_kind, rectangle.m_pen.m_value, c.palette));
    // Every pen carries its width, the thin codes as one point.
    if (PenWidthCodeToPoints(rectangle.m_pen.m_widthCode) >= 1) {
        // Points divided by the divisor give DXF units: with a divisor of 72, a three-point pen is
        // written as 0.041667. Equal start and end widths keep the stroke even.
        const double width = PenWidthCodeToPoints(rectangle.m_pen.m_widthCode) / c.divisor;
        DxfReal(c.out, 40, width);
        DxfReal(c.out, 41, width);
    }
    for (const LongPoint& corner : rectangle.m_corners)
        WriteDXFVertex(c, corner, dash);
    WriteDXFSeqEnd(c);
}

void WriteDXFObject(const DxfContext& c, const CVQEllipse& ellipse)
{
    const LongPoint centre = ellipse.GetRadialCenter();
    const LongPoint radii = ellipse.GetRadii();
    // The radii may carry a sign; only their size matters for the outline.
    const Fixed rx = AbsFixed(radii.x);
    const Fixed ry = AbsFixed(radii.y);
    // With equal radii the rotation changes nothing, so it can be left out.
    if (rx == ry) {
        // A round ellipse is a circle.
        WriteDXFCircle(c, ellipse.m_pen, centre, double(rx));
        return;
    }
    std::vector<LongPoint> points;
    // 0x1680000 is 360 degrees in 16.16, a full turn. The points are written as a closed polyline,
    // which drops a last point that repeats the first.
    ArcToPolylinePoints(points, centre, rx, ry, 0, 0x1680000, ellipse.m_rotation, true, ellipse.m_pen);
    WriteDXFPointPolyline(c, ellipse.m_pen, points, true);
}

void WriteDXFObject(const DxfContext& c, const CVQCircle& circle)
{
    WriteDXFCircle(c, circle.m_pen, circle.GetCenterPoint(), double(circle.GetRadius()));
}

void WriteDXFObject(const DxfContext& c, const CVQArcShape& arc)
{
    CVQArcShape::Geometry g;
    if (!arc.GetGeometry(g))
        return;
    if (arc.m_kind == CVQArcShape::kElliptic) {
        const Fixed rx = AbsFixed(g.radii.x);
        const Fixed ry = AbsFixed(g.radii.y);
        // The ends are turned back by the rotation into the ellipse's own axes, where its angles
        // are measured. ArcToPolylinePoints gets the rotation and applies it again to the points.
        const LongPoint start = RotatePointAbout(g.start, Fixed(0u - std::uint32_t(arc.m_rotation)), g.centre);
        const LongPoint end = RotatePointAbout(g.end, Fixed(0u - std::uint32_t(arc.m_rotation)), g.centre);
        // Kept in 64 bits so that adding full turns below cannot overflow.
        std::int64_t s = EllipsePointAngle(rx, ry, start, g.centre);
        std::int64_t e = EllipsePointAngle(rx, ry, end, g.centre);
        // The sampling runs counterclockwise from the first angle to the second, so a clockwise
        // arc is traced from its end to its start.
        if (arc.m_direction == CVQArcShape::kClockwise)
            std::swap(s, e);
        // The end angle must not lie below the start: an arc from 300 to 30 degrees becomes 300 to
        // 390.
        while (e < s)
            e += 0x1680000;
        std::vector<LongPoint> points;
        // The clamp keeps the end angle within Fixed before it is narrowed from 64 bits.
        ArcToPolylinePoints(points, g.centre, rx, ry, Fixed(s), Fixed(std::min<std::int64_t>(e, INT32_MAX)),
                            arc.m_rotation, true, arc.m_pen);
        WriteDXFPointPolyline(c, arc.m_pen, points);
        return;
    }
    // Fixed angles become degrees as reals: 0x5A0000 is 90.0.
    double a0 = VectorToFixedAngle(g.start - g.centre) / 65536.0;
    double a1 = VectorToFixedAngle(g.end - g.centre) / 65536.0;
    // A DXF arc runs counterclockwise from group 50 to group 51, so a clockwise one swaps its
    // ends. No full turn is added, since readers pass through 360 degrees by themselves.
    if (arc.m_direction == CVQArcShape::kClockwise)
        std::swap(a0, a1);
    DxfString(c.out, 0, GetDxfName(601, 4));
    DxfString(c.out, 8, c.layer);
    DxfInt3(c.out, 62, GetDXFColorIndex(arc.m_pen.m_kind, arc.m_pen.m_value, c.palette));
    WriteDXFPoint(c, g.centre, arc.m_pen.DashStyle());
    // From 16.16 to points, then to DXF units: 0x900000 is 144 points, or 2.0 with a divisor of
    // 72.
    DxfReal(c.out, 40, g.radii.x / 65536.0 / c.divisor);
    DxfReal(c.out, 50, a0);
    DxfReal(c.out, 51, a1);
}

void WriteDXFObject(const DxfContext& c, const CVQRndRectangle& rounded)
{
    const int dash = rounded.m_pen.DashStyle();
    // The stored radii are fitted to the side lengths and corner mode first, and every offset
    // below is built from the result.
    const LongPoint radii = CVQRndRectangle::RadiusRule(
        rounded.m_radii, CVQRectangle::SideLengths(rounded.m_corners, rounded.m_rotation), rounded.m_cornerMode);
    const SinCosTerms terms(rounded.m_rotation);
    // The radii become vectors along the rectangle's own sides, so the corners follow its
    // rotation.
    const LongPoint vx = RotateVectorBySinCos(LongPoint{radii.x, 0}, terms);
    const LongPoint vy = RotateVectorBySinCos(LongPoint{0, radii.y}, terms);
    // Places the Bezier control points halfway between the corner and the ends of its rounding.
    // For radius r the curve's middle lies 0.3125 r from both sides, close to the 0.2929 r of a
    // true quarter circle.
    auto half = [](const LongPoint& v) { return LongPoint{v.x / 2, v.y / 2}; };

    // A wide pen not centred on the outline moves the path to the middle of
    // the drawn stroke.
    std::array<LongPoint, 4> offsets{};
    const int w = PenWidthCodeToPoints(rounded.m_pen.m_widthCode);
    if (w >= 3 && rounded.m_pen.Position() != kPenCentred) {
        // Half the width in whole points, rounded down: pens of 3 and 4 points move the path by 1,
        // pens of 5 and 6 by 2.
        const Fixed h = IntToFixed((w - 1) >> 1);
        const int sign = rounded.m_pen.Position() == kPenInside ? 1 : -1;
        const Fixed d = sign * h;
        // An inside pen of 5 points moves corner 0 by (2, 2) and corner 2 by (-2, -2); an outside
        // pen moves them the opposite way.
        offsets = {LongPoint{d, d}, LongPoint{-d, d}, LongPoint{-d, -d}, LongPoint{d, -d}};
    }
    std::array<LongPoint, 4> corners;
    for (size_t i = 0; i < 4; ++i)
        corners[i] = rounded.m_corners[i] + offsets[i];

    WriteDXFPolylineHeader(c, rounded.m_pen, true);
    WriteDXFCoordinates(c, 10, rounded.m_corners[1]);
    // The end of the rounding at corner 3, where the last pass of the loop finishes, so the
    // outline meets itself.
    LongPoint current = corners[3] - vy;
    // For each corner, the offset toward the corner before it, then the one toward the corner
    // after it.
    const std::array<std::pair<LongPoint, LongPoint>, 4> sides{{{vy, vx}, {-vx, vy}, {-vy, -vx}, {vx, -vy}}};
    for (size_t i = 0; i < 4; ++i) {
        const LongPoint& p = corners[i];
        const LongPoint& u = sides[i].first;
        const LongPoint& t = sides[i].second;
        // Each pass writes the straight side from the previous rounding to this one, then 33
        // vertices of the curve: 35 per corner and 140 in all.
        WriteDXFVertex(c, current, dash);
        WriteDXFVertex(c, p + u, dash);
        WriteDXFRoundedCorners(c, p + u, p + half(u), p + half(t), p + t, dash);
        current = p + t;
    }
    WriteDXFSeqEnd(c);
}

// ---- compound outlines and parallel shapes: their pieces ---------------------------------

void WriteDXFObject(const DxfContext& c, const CVQMetaPolyShape& compound)
{
    // The pieces belong to this function and are freed when it returns. Each goes back through the
    // visitor, so a piece that is itself compound is decomposed in turn.
    Pieces pieces;
    compound.Decompose(pieces.shapes);
    for (const CVQShape* piece : pieces.shapes)
        WriteDXFShape(c, *piece);
}

void WriteDXFObject(const DxfContext& c, const CVQParallelLine& parallel)
{
    Pieces pieces;
    parallel.Decompose(pieces.shapes);
    // The cast also accepts classes derived from the line. Calling the line overload directly
    // skips Accept, so such a piece never reaches the writer of its own kind.
    for (const CVQShape* piece : pieces.shapes) {
        // The pieces are written as plain lines, whatever they are.
        if (const auto* line = dynamic_cast<const CVQLineShape*>(piece))
            WriteDXFObject(c, *line);
        else
            WriteDXFShape(c, *piece);
    }
}

void WriteDXFObject(const DxfContext& c, const CVQParallelPolygon& parallel)
{
    Pieces pieces;
    parallel.Decompose(pieces.shapes);
    // Unlike the parallel line's pieces, these are dispatched by their own kind without exception.
    for (const CVQShape* piece : pieces.shapes)
        WriteDXFShape(c, *piece);
}
