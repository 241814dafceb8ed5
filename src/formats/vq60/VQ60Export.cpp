// The .vq60 records of the drawing objects: each object fills the record of
// its kind, lets it serialize itself through the archive and appends the
// trailer (information strings, property list) with the record's length.

#include "formats/vq60/VQ60File.h"

#include "dims/VQAngularDim.h"
#include "model/VQArea.h"
#include "dims/VQCenterDim.h"
#include "dims/VQDimLine.h"
#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "document/SolvaneDoc.h"
#include "kernel/ScalePair.h"
#include "model/ShapeVisitor.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/vq60/DimensionRecords.h"
#include "formats/vq60/LineRecords.h"
#include "formats/vq60/RectangleRecords.h"
#include "formats/vq60/TextRecords.h"
#include "formats/vq60/VQ60Archive.h"
#include "formats/vq60/VQ60Conversions.h"
#include "model/Edge.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"
#include "model/VQText.h"
#include "platform/Exceptions.h"
#include "platform/Palette.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace formatVQ60;

namespace {

// Kind bytes stored beside a point's coordinates. Text and bitmap corners, and the unused third
// point of an elliptical arc, carry 0 instead.
constexpr std::uint8_t kVertex = 0x81;
constexpr std::uint8_t kBand = 0x90;

// Gives the writers the state they share while a drawing is written: shape ids, the current
// parent, the bitmap list and the temporary shapes. It hangs off the archive's tables and must be
// attached before a shape is exported; without it the first writer to ask throws.
VQ60WriteState& State(VQ60Archive& ar)
{
    VQ60WriteState* state = ar.Tables().m_pWriteState;
    if (!state)
        throw CInvalidArgException("no drawing is being written");
    return *state;
}

// Turns a 16.16 point into a record point in file units. With kFixedToUnit, 28 points (1835008 in
// 16.16) become 100 units. The kind byte is passed through unchanged.
DDBPoint Point(const LongPoint& p, std::uint8_t kind)
{
    DDBPoint d;
    d.pt.y = UnitsFromFixed(p.y);
    d.pt.x = UnitsFromFixed(p.x);
    d.kind = kind;
    return d;
}

// The base part: ids, rotation, pen, datum, flags and the information flag.
void BasePart(const CVQShape& shape, PhVQShape& r, VQ60Archive& ar, std::uint32_t type)
{
    // The parent is read from the state here, so a group or outline has to call this before it
    // makes itself the parent, or its record would name itself.
    VQ60WriteState& state = State(ar);
    r.m_type = type;
    r.m_id = state.Id(&shape);
    r.m_parentId = state.parentId;
    // The shape's angle is 16.16 degrees: 2949120 is written as 45.0.
    r.m_rotation = double(shape.m_rotation) / 65536.0;
    // Set only when the attached label is an area label; a dimension line's text leaves it 0.
    // Finish writes the property list whatever this flag says, and WriteText later forces it to 1.
    r.m_propertyFlag = dynamic_cast<const CVQArea*>(shape.GetAttachedLabel()) ? 1 : 0;
    r.m_propListForm = 0;
    // The whole pen is assigned, so a writer that wants other end marks, as DimensionPart does,
    // must set them after this call.
    r.m_pen = ar.StorePen(shape.GetPenModel());
    const BYTE penFlags = shape.GetPenModel().m_flags;
    // Two pen flag bits move up by four places into the record flags: 0x40 becomes 0x400 and 0x80
    // becomes 0x800. WriteText clears them again, since there the same bits mean something else.
    if (penFlags & 0x40)
        r.m_flags |= 0x400;
    if (penFlags & 0x80)
        r.m_flags |= 0x800;
    const LongPoint datum = shape.GetDatum();
    r.m_datum.y = UnitsFromFixed(datum.y);
    r.m_datum.x = UnitsFromFixed(datum.x);
    if (shape.m_datumCode == CVQShape::kDatumCenter)
        r.m_flags |= kFlagDatumCentre;
    else if (shape.m_datumCode == CVQShape::kDatumCustom)
        r.m_flags |= kFlagDatumCustom;
    if (shape.m_locked)
        r.m_flags |= kFlagLocked;
    // Marks a part of a compound outline. Plain group members have a parent too, so the parent id
    // alone cannot tell the two apart; WriteGroup and WriteMetaPoly keep parentIsOutline in step
    // with it.
    if (state.parentId != 0 && state.parentIsOutline)
        r.m_flags |= kFlagMetaPolyMember;
    // One non-empty information string is enough to set the flag, and Finish then writes the whole
    // array, empty strings included, so that each string keeps its place.
    bool any = false;
    for (const CString& field : shape.GetInfoArray())
        any = any || !field.empty();
    r.m_infoFlag = any ? 1 : 0;
}

// Base part plus fill, for the kinds whose record has one. Lines, dimension lines, groups and
// parallel lines use BasePart alone; dimensions store their text's fill instead.
void FillPart(const CVQShape& shape, PhVQFillShape& r, VQ60Archive& ar, std::uint32_t type)
{
    BasePart(shape, r, ar, type);
    r.m_fill = ar.StoreFill(shape.GetFillModel());
}

// Serializes the record, then the trailer, and fixes the length word.
int Finish(const CVQShape& shape, PhVQShape& r, VQ60Archive& ar, int runs = 0)
{
    // The record must go out first: the trailer follows it directly in the file, and the start
    // position used below is read from the archive only after this call.
    r.serialize(ar);
    const ULONGLONG start = ar.m_recordStart;
    if (r.m_infoFlag) {
        for (const CString& field : shape.GetInfoArray()) {
            CString copy = field;
            ar.SerializeString(copy);
        }
    }
    // The list holds an entry for the attached label, if there is one, then one for each text run.
    // The count is written even when it is 0.
    const CVQDimStr* label = shape.GetAttachedLabel();
    std::uint64_t count = std::uint64_t(runs) + (label ? 1 : 0);
    ar.SerializeInt64(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        PhPropListElem element;
        // The label comes first with code 102 and its id. Run codes follow the position in the
        // list, so two runs are 600 and 601 without a label, but 601 and 602 with one.
        if (i == 0 && label) {
            element.m_code = 102;
            element.m_id = State(ar).Id(label);
        } else {
            element.m_code = std::uint32_t(600 + i);
        }
        element.serialize(ar);
    }
    // The length is known only now, so it is patched in at 4 bytes past the start, followed by a
    // zero word. It leaves out the first 12 bytes: a record from 1000 to 1500 stores 488 at 1004.
    // The last seek returns to the end, without which the next record would overwrite this one.
    const ULONGLONG end = ar.GetPosition();
    ar.Seek(start + 4);
    std::uint32_t length = std::uint32_t(end - start - 12);
    std::uint32_t zero = 0;
    ar.SerializeLong(length);
    ar.SerializeLong(zero);
    ar.Seek(end);
    return 1;
}

int WriteLine(const CVQLineShape& line, VQ60Archive& ar)
{
    PhVQLine r;
    BasePart(line, r, ar, 1);
    r.m_angleLock = std::uint16_t(line.m_angleLock & 0xFFFF);
    r.m_start = Point(line.GetShapePoint(0), kVertex);
    r.m_end = Point(line.GetShapePoint(1), kVertex);
    return Finish(line, r, ar);
}

// Fills a vertex list for the polygon and spline records. The count is taken from the same vector
// as the points, so the two agree; an empty shape gives a count of 0 and no points.
void PutVertices(PhPointList& list, const std::vector<LongPoint>& points, bool closed)
{
    list.closed = closed ? 1 : 0;
    list.count = points.size();
    for (const LongPoint& p : points)
        list.points.push_back(Point(p, kVertex));
}

// One shape class covers four kinds of record: 3 for freehand, 4 for polygon, 13 and 14 for the
// two splines. A kind outside these writes nothing and returns 0 before an id or a table entry is
// asked for.
int WritePolygon(const CVQPolygonShape& polygon, VQ60Archive& ar)
{
    switch (polygon.GetKind()) {
    case CVQPolygonShape::kFreehand:
    case CVQPolygonShape::kPolygon: {
        PhVQPolygon r;
        FillPart(polygon, r, ar, polygon.GetKind() == CVQPolygonShape::kFreehand ? 3 : 4);
        std::swap(r.m_pen.startMark, r.m_pen.endMark);
        PutVertices(r.m_list, polygon.Points(), polygon.IsClosed());
        return Finish(polygon, r, ar);
    }
    case CVQPolygonShape::kFreeSpline: {
        // The vertices and their count: a record that holds what it counts.
        PhVQFreeSpline r;
        FillPart(polygon, r, ar, 13);
        PutVertices(r.m_list, polygon.Points(), polygon.IsClosed());
        return Finish(polygon, r, ar);
    }
    case CVQPolygonShape::kPolySpline: {
        PhVQPolySpline r;
        FillPart(polygon, r, ar, 14);
        PutVertices(r.m_list, polygon.Points(), polygon.IsClosed());
        return Finish(polygon, r, ar);
    }
    default:
        return 0;
    }
}

// Consecutive segments share an end point, so the list holds 3 * count + 1 points while the count
// is in segments. Seven points make 2 segments and are all written; six make 1 segment, and the
// last two are left out.
int WriteBezier(const CVQBezierShape& bezier, VQ60Archive& ar)
{
    PhVQSpecificBezier r;
    FillPart(bezier, r, ar, 30);
    const std::vector<LongPoint>& points = bezier.Points();
    const std::size_t segments = points.empty() ? 0 : (points.size() - 1) / 3;
    r.m_list.closed = bezier.IsClosed() ? 1 : 0;
    r.m_list.count = segments;
    for (std::size_t i = 0; i < 3 * segments + 1 && i < points.size(); ++i)
        r.m_list.points.push_back(Point(points[i], kVertex));
    // With no points the count is 0, and one point at the origin still keeps the list at 3 * 0 + 1
    // entries.
    if (points.empty())
        r.m_list.points.push_back(Point(LongPoint{}, kVertex));
    return Finish(bezier, r, ar);
}

// Writes a smooth curve through its vertices as Bezier segments, working out the control points
// that the shape does not store. The list has the 3 * count + 1 layout of WriteBezier: four
// vertices give 3 segments and 10 points when open, 4 segments and 13 points when closed.
int WriteCubic(const CVQCubicShape& cubic, VQ60Archive& ar)
{
    PhVQCubic r;
    FillPart(cubic, r, ar, 31);
    const std::vector<LongPoint>& v = cubic.Points();
    const std::size_t n = v.size();
    const bool closed = cubic.IsClosed();
    // Handled apart because n - 1 would wrap round to a huge unsigned count below, and the index
    // arithmetic takes a remainder by n.
    if (n == 0) {
        r.m_list.count = 0;
        r.m_list.points.push_back(Point(LongPoint{}, kVertex));
        return Finish(cubic, r, ar);
    }
    // A closed curve has one more segment, from the last vertex back to the first.
    const std::size_t s = closed ? n : n - 1;
    r.m_list.closed = closed ? 1 : 0;
    r.m_list.count = s;
    // Control points on both sides of vertex k. The ends of an open curve have a neighbour on one
    // side only, so both their controls sit on the vertex itself; without this the remainder would
    // wrap round and bend the curve towards its opposite end.
    auto controls = [&](std::size_t k) {
        if (!closed && (k == 0 || k == n - 1))
            return SmoothControlPoints{v[k], v[k]};
        return SmoothVertexControlPoints(v[(k + n - 1) % n], v[k], v[(k + 1) % n]);
    };
    // Each segment adds its start vertex, the control leaving it and the control arriving at the
    // next vertex. Its end vertex is added as the start of the following segment.
    for (std::size_t k = 0; k < s; ++k) {
        const std::size_t next = (k + 1) % n;
        r.m_list.points.push_back(Point(v[k], kVertex));
        r.m_list.points.push_back(Point(controls(k).towardNext, kVertex));
        r.m_list.points.push_back(Point(controls(next).towardPrevious, kVertex));
    }
    // The end point of the last segment, which the loop leaves out: the first vertex again when
    // closed, otherwise the last one.
    r.m_list.points.push_back(Point(v[closed ? 0 : n - 1], kVertex));
    return Finish(cubic, r, ar);
}

// Corners are taken in the shape's own point order, 0 to 3, so a shape passed here must have at
// least four points.
void PutCorners(const CVQShape& shape, DDBPoint (&corners)[4], std::uint8_t kind)
{
    for (int i = 0; i < 4; ++i)
        corners[i] = Point(shape.GetShapePoint(i), kind);
}

int WriteRectangle(const CVQRectangle& rectangle, VQ60Archive& ar)
{
    PhVQRectangle r;
    FillPart(rectangle, r, ar, rectangle.m_kind == 0 ? 9 : 10);
    PutCorners(rectangle, r.m_corners, kVertex);
    return Finish(rectangle, r, ar);
}

int WriteRoundedRectangle(const CVQRndRectangle& rectangle, VQ60Archive& ar)
{
    PhVQRndRectangle r;
    FillPart(rectangle, r, ar, 11);
    PutCorners(rectangle, r.m_corners, kVertex);
    static constexpr std::uint32_t kModes[] = {3, 2, 1};
    // The record numbers the corner modes in reverse: 0, 1, 2 become 3, 2, 1. A mode outside that
    // range leaves the record's initial value and cannot index past the table.
    if (rectangle.m_cornerMode >= 0 && rectangle.m_cornerMode <= 2)
        r.m_cornerMode = kModes[rectangle.m_cornerMode];
    // The corner values doubled, vertical first, as the reader halves them.
    r.m_cornerSize.pt.y = UnitsFromFixed(rectangle.m_radii.y) * 2;
    r.m_cornerSize.pt.x = UnitsFromFixed(rectangle.m_radii.x) * 2;
    return Finish(rectangle, r, ar);
}

int WriteEllipse(const CVQEllipse& ellipse, VQ60Archive& ar)
{
    PhVQEllipse r;
    FillPart(ellipse, r, ar, 24);
    r.m_kind = ellipse.m_kind != 0 ? 1 : 0;
    r.m_centre = Point(ellipse.GetRadialCenter(), kVertex);
    const LongPoint radii = ellipse.GetRadii();
    // The record keeps radii in single precision, while the centre and other points stay double.
    r.m_radiusV = float(UnitsFromFixed(radii.y));
    r.m_radiusH = float(UnitsFromFixed(radii.x));
    return Finish(ellipse, r, ar);
}

// The centre is the first point for each kind, and the defining points follow: two for a diameter,
// three for a circle through three points, one for the remaining kind. The number of points
// therefore depends on m_kind, and the two must be changed together.
int WriteCircle(const CVQCircle& circle, VQ60Archive& ar)
{
    PhVQCircle r;
    FillPart(circle, r, ar, 20);
    // One radius serves for both directions, so the horizontal one is taken.
    r.m_radius = UnitsFromFixed(circle.GetRadii().x);
    const LongPoint centre = circle.GetRadialCenter();
    r.m_points.push_back(Point(centre, kVertex));
    switch (circle.m_kind) {
    case CVQCircle::kDiameter:
        r.m_kind = 1;
        r.m_points.push_back(Point(circle.GetShapePoint(0), kVertex));
        r.m_points.push_back(Point(circle.GetShapePoint(1), kVertex));
        break;
    case CVQCircle::kThreePoint:
        r.m_kind = 2;
        for (int i = 0; i < 3; ++i)
            r.m_points.push_back(Point(circle.GetShapePoint(i), kVertex));
        break;
    default:
        r.m_kind = 0;
        r.m_points.push_back(Point(circle.GetShapePoint(1), kVertex));
        break;
    }
    return Finish(circle, r, ar);
}

// The bearing of a point from a centre in degrees: 0 up, 90 to the right.
double Bearing(const LongPoint& centre, const LongPoint& p)
{
    const double dx = double(p.x) - double(centre.x);
    const double dy = double(p.y) - double(centre.y);
    double screen = std::atan2(-dy, dx) * 180.0 / M_PI;   // counterclockwise on the screen
    double a = 90.0 - screen;
    // The subtraction can leave values down to -90, which are brought up by a full turn.
    a = std::fmod(a, 360.0);
    if (a < 0)
        a += 360.0;
    return a;
}

// Writes the three ways of defining an arc. They differ in what their shape points mean: a radial
// or elliptical arc has its centre at 0 and its start and end at 1 and 2, whereas a three-point
// arc has start, middle and end, and its centre is computed.
int WriteArc(const CVQArcShape& arc, VQ60Archive& ar)
{
    PhVQArc r;
    static constexpr std::uint32_t kTypes[] = {21, 22, 23};
    static constexpr std::uint32_t kMethods[] = {0, 3, 2};
    // The kind indexes both tables, so it is held to 0..2 first; an unknown higher value is
    // written as the last kind.
    const int kind = std::clamp(int(arc.m_kind), 0, 2);
    FillPart(arc, r, ar, kTypes[kind]);
    r.m_arcKind = kMethods[kind];
    const Fixed theta = arc.m_rotation;
    if (kind == CVQArcShape::kRadial) {
        CVQArcShape::Geometry g;
        arc.GetGeometry(g);
        const LongPoint centre = arc.GetShapePoint(0);
        LongPoint start = arc.GetShapePoint(1);
        LongPoint end = arc.GetShapePoint(2);
        // This branch leaves the reverse byte alone and expresses the direction by the order of
        // the ends, so a clockwise arc has them exchanged. The swap must come before the angles
        // are computed, so that points and angles agree.
        if (arc.m_direction == CVQArcShape::kClockwise)
            std::swap(start, end);
        r.m_radii.y = UnitsFromFixed(g.radii.y);
        r.m_radii.x = UnitsFromFixed(g.radii.x);
        r.m_centre = Point(centre, kVertex);
        r.m_start = Point(start, kVertex);
        r.m_end = Point(end, kVertex);
        r.m_startAngle = Bearing(centre, start);
        r.m_endAngle = Bearing(centre, end);
    } else {
        // The points as they stand; the reverse byte says where the
        // direction differs from what the reader derives from them.
        const bool elliptic = kind == CVQArcShape::kElliptic;
        const LongPoint p0 = arc.GetShapePoint(0), p1 = arc.GetShapePoint(1), p2 = arc.GetShapePoint(2);
        const LongPoint start = elliptic ? p1 : p0;
        const LongPoint end = elliptic ? p2 : p2;
        const LongPoint third = elliptic ? LongPoint{} : p1;
        const LongPoint centre = elliptic ? p0 : arc.GetRadialCenter();
        r.m_start = Point(start, kVertex);
        r.m_end = Point(end, kVertex);
        // An elliptical arc has no third point on the curve, so the field gets the origin with
        // kind 0.
        r.m_third = Point(third, elliptic ? 0 : kVertex);
        r.m_centre = Point(centre, kVertex);
        if (elliptic) {
            // Point 3 is a corner of the ellipse's box. Its offset from the centre, turned by the
            // negated rotation, gives the radii along the ellipse's own axes. With no rotation sin
            // is 0 and cos is 1, and the radii are simply dy and dx. They keep the sign of the
            // offset.
            const LongPoint corner = arc.GetShapePoint(3);
            const double dy = UnitsFromFixed(corner.y - centre.y);
            const double dx = UnitsFromFixed(corner.x - centre.x);
            const AngleDirection d = DirectionFromDegrees(-double(theta) / 65536.0);
            r.m_radii.y = dy * d.cos - dx * d.sin;
            r.m_radii.x = dy * d.sin + dx * d.cos;
        } else {
            const LongPoint radii = arc.GetRadii();
            r.m_radii.y = UnitsFromFixed(radii.y);
            r.m_radii.x = UnitsFromFixed(radii.x);
        }
        r.m_startAngle = Bearing(centre, start);
        r.m_endAngle = Bearing(centre, end);
        // These must be the same functions, given the same points, as the reader uses; otherwise
        // the reverse byte would flip arcs that were right.
        const int derived = elliptic ? VQ60EllipticDirection(p0, p1, p2) : VQ60ThreePointDirection(p0, p1, p2);
        r.m_reverse = derived != arc.m_direction ? 1 : 0;
    }
    return Finish(arc, r, ar);
}

// Writes the line with both edges of its band already worked out. Each end contributes three
// points, the line's own and then one for each side, in the order a, a1, a2, b, b1, b2.
int WriteParallelLine(const CVQParallelLine& line, VQ60Archive& ar)
{
    PhVQParallelLine r;
    BasePart(line, r, ar, 100);
    const ParallelAttr& attr = line.GetParallelAttr();
    r.m_parallel = ar.StoreParallelAttr(attr);
    const LongPoint a = line.GetShapePoint(0), b = line.GetShapePoint(1);
    LongPoint a1, b1, a2, b2;
    FixedOffsetSegment(a, b, attr.m_width, attr.m_alignment, a1, b1, a2, b2);
    r.m_points[0] = Point(a, kVertex);
    r.m_points[1] = Point(a1, kBand);
    r.m_points[2] = Point(a2, kBand);
    r.m_points[3] = Point(b, kVertex);
    r.m_points[4] = Point(b1, kBand);
    r.m_points[5] = Point(b2, kBand);
    return Finish(line, r, ar);
}

// Writes the band of a parallel polygon as three runs of n points: one side, the other side, then
// the polygon's own vertices. Three vertices therefore give nine points with a count of 3. The
// sides are computed here by offsetting each edge and joining neighbouring edges at their
// crossing.
int WriteParallelPolygon(const CVQParallelPolygon& polygon, VQ60Archive& ar)
{
    PhVQParallelPolygon r;
    FillPart(polygon, r, ar, 101);
    const ParallelAttr& attr = polygon.GetParallelAttr();
    const std::vector<LongPoint>& v = polygon.Points();
    const std::size_t n = v.size();
    const bool closed = polygon.IsClosed();
    r.m_list.closed = closed ? 1 : 0;
    r.m_list.count = n;
    std::vector<LongPoint> sideA(n), sideB(n);
    struct Offsets {
        LongPoint a1, b1, a2, b2;
    };
    // The two offset lines of the edge starting at vertex k. The remainder lets the last vertex of
    // a closed polygon join the first; for an open one no edge beyond n - 2 is asked for.
    auto edge = [&](std::size_t k) {
        Offsets o;
        FixedOffsetSegment(v[k], v[(k + 1) % n], attr.m_width, attr.m_alignment, o.a1, o.b1, o.a2, o.b2);
        return o;
    };
    // With fewer than two vertices there is no edge to offset, so the loop does not run and the
    // sides keep their initial points. The lists still have n entries each.
    for (std::size_t k = 0; k < n && n >= 2; ++k) {
        const bool hasBefore = closed || k > 0;
        const bool hasAfter = closed || k + 1 < n;
        if (hasBefore && hasAfter) {
            // At a vertex with two edges each side's corner is where the offset lines of the
            // incoming and outgoing edge cross. If no crossing is found, the start of the outgoing
            // offset line is used.
            const Offsets in = edge((k + n - 1) % n), out = edge(k);
            if (!IntersectLines(in.a1, in.b1, out.a1, out.b1, sideA[k]))
                sideA[k] = out.a1;
            if (!IntersectLines(in.a2, in.b2, out.a2, out.b2, sideB[k]))
                sideB[k] = out.a2;
        } else if (hasAfter) {
            // First vertex of an open polygon: no edge arrives, so the sides start square at the
            // beginning of the outgoing edge.
            const Offsets out = edge(k);
            sideA[k] = out.a1;
            sideB[k] = out.a2;
        } else {
            // Last vertex of an open polygon: the sides end where the incoming edge's offsets end.
            // With at least two vertices k is above 0 here, so k - 1 does not wrap.
            const Offsets in = edge(k - 1);
            sideA[k] = in.b1;
            sideB[k] = in.b2;
        }
    }
    for (const LongPoint& p : sideA)
        r.m_list.points.push_back(Point(p, kVertex));
    for (const LongPoint& p : sideB)
        r.m_list.points.push_back(Point(p, kBand));
    for (const LongPoint& p : v)
        r.m_list.points.push_back(Point(p, kBand));
    r.m_parallel = ar.StoreParallelAttr(attr);
    return Finish(polygon, r, ar);
}

int WriteText(const CVQText& text, VQ60Archive& ar)
{
    const CStyledText& body = text.GetBody();
    // Checked before FillPart, so that an empty text takes no id and adds nothing to the pen and
    // fill tables.
    if (body.IsEmpty())
        return 0;
    PhVQText r;
    FillPart(text, r, ar, 40);
    const TextParams& params = text.m_textParams;
    r.m_mode = text.GetMode() == CVQText::kFixedFrame ? 1 : 0;
    static constexpr std::int32_t kSpacing[] = {-3, -2, -1};
    // Settings outside 0 to 2 leave the record's initial value and do not index past the table;
    // the same holds for the justification below.
    if (params.m_lineSpacing >= 0 && params.m_lineSpacing <= 2)
        r.m_lineSpacing = kSpacing[params.m_lineSpacing];
    static constexpr std::int16_t kJustify[] = {0, 1, -1};
    if (params.m_hJustify <= 2)
        r.m_justification = kJustify[params.m_hJustify];
    // In a text record bits 10 and 11 are the vertical alignment alone:
    // the pen's round ends would read back as an alignment.
    r.m_flags &= ~std::uint32_t(kFlagEndStyleMask);
    if (params.m_vJustify == 1)
        r.m_flags |= 0x400;
    else if (params.m_vJustify == 2)
        r.m_flags |= 0x800;
    r.m_propertyFlag = 1;
    for (int i = 0; i < 4; ++i)
        r.m_corners[i] = Point(text.m_corners[std::size_t(i)], 0);
    const std::vector<char>& chars = body.Chars();
    r.m_text.assign(chars.begin(), chars.end());
    // One character is replaced by one character, so the positions in the style runs below still
    // fit the text.
    for (char& c : r.m_text)
        if (c == '\n')
            c = '\r';
    r.m_textLength = r.m_text.size();
    // One run per change of style.
    const std::vector<std::int16_t>& indices = body.StyleIndices();
    const std::vector<CStyledTextStyle>& styles = body.Styles();
    // No style index is -1 at the start, so a valid first character opens a run. For indices 0, 0,
    // 0, 2, 2 the loop makes two runs, at characters 0 and 3.
    int previous = -1;
    for (std::size_t i = 0; i < indices.size(); ++i) {
        const int index = indices[i];
        if (index == previous)
            continue;
        previous = index;
        // An index without a style opens no run. It has still been noted as the previous one, so a
        // valid style after it starts a new run even if it equals the one before the gap.
        if (index < 0 || std::size_t(index) >= styles.size())
            continue;
        const CStyledTextStyle& style = styles[std::size_t(index)];
        PhVQTextScript run;
        run.m_firstChar = std::uint32_t(i);
        // lfHeight is negative when it gives a character height, and the record keeps the size
        // without the sign.
        run.m_height = std::int16_t(std::abs(style.m_font.lfHeight));
        const TextStyle ts = ar.WriteTextStyle(style.m_font);
        run.m_size = std::int16_t(ts.size);
        run.m_size2 = ts.size;
        run.m_fontId = std::int16_t(ts.fontId);
        run.m_style = ts.style;
        COLORREF colour = style.m_color;
        // A palette colour (high byte 1) holds an entry number, not components, so it is resolved
        // to its RGB before being split. This needs the archive's palette; without one the value
        // goes through as it is.
        if (ar.m_pPalette && (colour & 0xFF000000u) == 0x01000000u)
            colour = ar.m_pPalette->ResolveColor(colour);
        run.m_color = RunColorFromRGB(colour);
        r.m_runs.push_back(run);
    }
    r.m_runCount = r.m_runs.size();
    // The record itself holds all the runs, but the trailer's property list takes an entry for at
    // most 400 of them.
    return Finish(text, r, ar, int(std::min<std::size_t>(r.m_runs.size(), 400)));
}

int WriteBitmap(const CVQBitmap& bitmap, VQ60Archive& ar)
{
    PhVQBitmap r;
    FillPart(bitmap, r, ar, 48);
    const LongRect& d = bitmap.m_destination;
    // The destination rectangle as four corners, clockwise on the screen from the top left.
    const LongPoint corners[4] = {{d.left, d.top}, {d.right, d.top}, {d.right, d.bottom}, {d.left, d.bottom}};
    for (int i = 0; i < 4; ++i)
        r.m_corners[i] = Point(corners[i], 0);
    const RECT& s = bitmap.m_source;
    // The record's order is top, left, bottom, right, unlike that of RECT, and each value is
    // narrowed to 16 bits.
    r.m_source = PhShortRect{std::int16_t(s.top), std::int16_t(s.left), std::int16_t(s.bottom), std::int16_t(s.right)};
    VQ60WriteState& state = State(ar);
    // The index is the list's size before the bitmap is added, so the first bitmap is 0.
    // Exchanging these two lines would shift each index by one. The state keeps only a pointer, so
    // the bitmap has to live as long as the list is used.
    r.m_bitmapIndex = std::uint32_t(state.bitmaps.size());
    state.bitmaps.push_back(&bitmap);
    return Finish(bitmap, r, ar);
}

// Writes the group's own record and then its members' records behind it. The result counts them
// all: a group of two lines and an inner group of three lines gives 1 + 2 + (1 + 3) = 7. An empty
// group writes nothing.
int WriteGroup(const CVQGroupShape& group, VQ60Archive& ar)
{
    const std::vector<CVQShape*>& members = group.GetMembers();
    if (members.empty())
        return 0;
    VQ60WriteState& state = State(ar);
    PhVQGroup r;
    BasePart(group, r, ar, 51);
    // The members are named by id before they are written. This relies on Id giving the same
    // number when BasePart later asks for the same shape.
    for (const CVQShape* member : members)
        r.m_memberIds.push_back(state.Id(member));
    r.m_count = r.m_memberIds.size();
    int records = Finish(group, r, ar);
    // The parent is saved and put back because groups nest: after an inner group its siblings must
    // again name the outer one. The outline mark is cleared as well, or members of this group
    // could be flagged as outline parts.
    const std::uint64_t parent = state.parentId;
    const bool outline = state.parentIsOutline;
    state.parentId = r.m_id;
    state.parentIsOutline = false;
    for (const CVQShape* member : members)
        records += std::max(0, ExportVQ60Records(*member, ar));
    state.parentId = parent;
    state.parentIsOutline = outline;
    return records;
}

// Writes a compound outline as its own record followed by one shape record per edge. The outline
// stores edges, not shapes, so a temporary shape is made for each one and then exported in the
// same way as a group's members.
int WriteMetaPoly(const CVQMetaPolyShape& outline, VQ60Archive& ar)
{
    const CEdgeList& edges = outline.Edges();
    if (edges.empty())
        return 0;
    VQ60WriteState& state = State(ar);
    std::vector<CVQShape*> parts;
    for (const auto& edge : edges) {
        CVQShape* part = edge->CreateShape();
        // An edge that yields no shape is passed over, so the counts below come from the parts
        // made and not from the number of edges.
        if (!part)
            continue;
        // The part goes on the state's list and is not deleted here: ids are asked for by address,
        // and the pointer is used again when the part is written below.
        state.temporaries.push_back(part);
        // A part made from an edge has no pen of its own from the outline, so it is given the
        // outline's.
        part->CopyPenModelFrom(outline.GetPenModel());
        part->UpdateExtents();
        part->SetDatumCode(CVQShape::kDatumDefault);
        parts.push_back(part);
    }
    PhVQMetaPoly r;
    FillPart(outline, r, ar, 53);
    // Where the path starts: a part can be written from its other end.
    const LongPoint start = edges.front()->m_start;
    r.m_start.y = UnitsFromFixed(start.y);
    r.m_start.x = UnitsFromFixed(start.x);
    r.m_closed = outline.IsClosed() ? 1 : 0;
    r.m_edgeRecords = std::uint32_t(parts.size());
    for (const CVQShape* part : parts)
        r.m_edgeIds.push_back(state.Id(part));
    r.m_count = r.m_edgeIds.size();
    int records = Finish(outline, r, ar);
    const std::uint64_t parent = state.parentId;
    const bool wasOutline = state.parentIsOutline;
    state.parentId = r.m_id;
    // Makes BasePart flag the parts as outline members while they are written. The former values
    // are restored afterwards, as in WriteGroup, so an outline inside a group does not affect what
    // follows it.
    state.parentIsOutline = true;
    for (const CVQShape* part : parts)
        records += std::max(0, ExportVQ60Records(*part, ar));
    state.parentId = parent;
    state.parentIsOutline = wasOutline;
    return records;
}

// The text style of a dimension line as flag bits: 0x10 along the line,
// 0x18 above it.
std::uint16_t TextStyleBits(std::int16_t style)
{
    return style == CVQDimLine::kAlong ? 0x10 : style == CVQDimLine::kAbove ? 0x18 : 0;
}

int WriteDimLine(const CVQDimLine& line, VQ60Archive& ar)
{
    PhVQDim r;
    BasePart(line, r, ar, 90);
    r.m_angleLock = std::uint16_t(line.m_angleLock & 0xFFFF);
    r.m_start = Point(line.GetShapePoint(0), kVertex);
    r.m_end = Point(line.GetShapePoint(1), kVertex);
    const CVQDimStr* label = line.GetAttachedLabel();
    // The base value 2, the label bit and the style bits do not overlap, so adding them combines
    // them: a labelled line with its text above it gives 2 + 1 + 0x18 = 0x1B.
    r.m_dimFlags = std::uint16_t(2 + (label ? 1 : 0) + TextStyleBits(line.m_textStyle));
    r.m_labelId = label ? State(ar).Id(label) : 0;
    return Finish(line, r, ar);
}

// A dimension line's text or an area label: the font, the texts and the
// owner. The dimension line's text style goes with its text as well, where
// the reader takes it.
int WriteLabel(const CVQDimStr& label, VQ60Archive& ar)
{
    const bool area = dynamic_cast<const CVQArea*>(&label) != nullptr;
    const TextStyle style = ar.WriteTextStyle(label.m_font);
    const std::uint64_t owner = label.m_pOwner ? State(ar).Id(label.m_pOwner) : 0;
    if (area) {
        PhVQArea r;
        FillPart(label, r, ar, 94);
        r.m_dimFlags = std::uint16_t(6 + (label.m_attached ? 1 : 0));
        r.m_fontId = style.fontId;
        r.m_textSize = style.size;
        // The area depends on the layer's scale, so it is measured only when there is an owner, a
        // document and an active layer. Otherwise the record's initial value stays.
        if (label.m_pOwner && ar.m_pDocument && ar.m_pDocument->GetActiveLayer()) {
            ScalePair scale;
            ar.m_pDocument->GetActiveLayerScale(scale);
            r.m_area = double(label.m_pOwner->GetArea(scale));
        }
        r.m_ownerId = owner;
        r.m_text = label.m_value;
        return Finish(label, r, ar);
    }
    PhVQDimStr r;
    FillPart(label, r, ar, 99);
    std::uint16_t flags = std::uint16_t(2 + (label.m_attached ? 1 : 0));
    // The style bits are added only if the owner is a dimension line; a text owned by another
    // shape, or by none, keeps 2 or 3.
    if (const auto* line = dynamic_cast<const CVQDimLine*>(label.m_pOwner))
        flags = std::uint16_t(flags | TextStyleBits(line->m_textStyle));
    r.m_dimFlags = flags;
    r.m_fontId = style.fontId;
    r.m_textSize = style.size;
    r.m_position = Point(label.GetShapePoint(0), kVertex);
    r.m_offset = Point(LongPoint{}, kVertex);
    r.m_ownerId = owner;
    r.m_text = label.m_value;
    return Finish(label, r, ar);
}

// The part every associative dimension shares: its text's fill and font,
// its marks, standard and format, and its texts.
void DimensionPart(const CVQAssocDim& dim, PhVQAssocDim& r, VQ60Archive& ar, std::uint32_t type)
{
    const CVQDimStr* text = dim.GetDimStr();
    BasePart(dim, r, ar, type);
    r.m_fill = ar.StoreFill(text ? text->GetFillModel() : FillModel());
    // These replace the marks BasePart stored with the pen, so they have to come after it.
    r.m_pen.startMark = dim.m_startMark;
    r.m_pen.endMark = dim.m_endMark;
    const TextStyle style = ar.WriteTextStyle(text ? text->m_font : TextParams().m_font);
    r.m_fontId = style.fontId;
    r.m_textSize = style.size;
    r.m_format = ar.StoreDimFormat(dim.m_format);
    r.m_standard = ar.StoreDimStandard(dim.m_standard);
    // The round-off goes in bits 8 to 11 of the dimension flags, where it is
    // read back. The record's own flags keep their pen ends, and their
    // bit 8 would make a dimension in a group a part of a compound outline.
    const std::uint32_t roundOff = std::uint32_t(dim.m_format.m_roundOff) & 0xF;
    r.m_dimFlags = std::uint16_t(2 | (roundOff << 8));
    if (text)
        text->GetTexts(r.m_value, r.m_tolerance1, r.m_tolerance2);
    // The format's own label rides in the last text, where it is read back
    // (the format record has no room for it).
    r.m_label = dim.m_format.m_label;
}

// The direction of a dimension text's box: from its first corner to its
// second.
Fixed TextBoxDirection(const CVQDimStr& text)
{
    return VectorToSignedFixedAngle(text.m_corners[1] - text.m_corners[0]);
}

int WriteLinearDimension(const CVQLineDim& dim, VQ60Archive& ar)
{
    // The kind becomes part of the record type below, so it is checked first, before an id is
    // taken or anything is stored or written.
    if (dim.m_kind < CVQLineDim::kHorizontal || dim.m_kind > CVQLineDim::kPerpendicular)
        throw UnwritableContent("a linear dimension of a kind the format does not have",
                                "a linear dimension of a kind the format does not have");
    PhVQLineDim r;
    DimensionPart(dim, r, ar, std::uint32_t(81 + dim.m_kind));
    // The record's rotation is the dimension's angle, or the direction of a
    // text that is not set horizontally.
    const CVQDimStr* text = dim.GetDimStr();
    // Replaces the shape rotation set by BasePart. Text that is set horizontally, or missing, says
    // nothing about the direction, so the dimension's own angle is used then.
    const Fixed direction = text && dim.m_format.m_textDisplay != 0 ? TextBoxDirection(*text) : dim.m_angle;
    r.m_rotation = double(direction) / 65536.0;
    // The table gives, for each place in the record, the number of the shape point that belongs
    // there.
    for (std::size_t i = 0; i < std::size(ClassicDim::kLinearPoints); ++i)
        r.m_points[i] = Point(dim.GetShapePoint(ClassicDim::kLinearPoints[i]), kVertex);
    return Finish(dim, r, ar);
}

// Radius and diameter dimensions share the linear dimension's record layout and differ in the
// type, 85 or 86. Without a text the rotation stays as BasePart set it.
int WriteRadialDimension(const CVQRadialDim& dim, VQ60Archive& ar)
{
    PhVQLineDim r;
    DimensionPart(dim, r, ar, dim.IsDiameter() ? 86 : 85);
    // The record's rotation is that of the text's box, turned half round
    // when the box lies mostly to the left of the centre.
    if (const CVQDimStr* text = dim.GetDimStr()) {
        const LongPoint centre = dim.GetShapePoint(0);
        // Finds the corner farthest from the centre horizontally and keeps its signed distance.
        // Offsets of -300 and 40 leave -300, so a box direction of 10 degrees is written as 190.
        // The difference is taken in 64 bits because two 32-bit coordinates can be farther apart
        // than 32 bits hold.
        std::int64_t widest = 0;
        for (const LongPoint& corner : text->m_corners) {
            const std::int64_t dx = std::int64_t(corner.x) - centre.x;
            if (std::llabs(dx) > std::llabs(widest))
                widest = dx;
        }
        double degrees = double(TextBoxDirection(*text)) / 65536.0;
        if (widest < 0)
            degrees += 180.0;
        r.m_rotation = degrees;
    }
    for (std::size_t i = 0; i < std::size(ClassicDim::kRadialPoints); ++i) {
        const int point = ClassicDim::kRadialPoints[i];
        // A negative table entry marks a place the dimension has no point for; it is filled with
        // the origin.
        r.m_points[i] = Point(point < 0 ? LongPoint{} : dim.GetShapePoint(point), kVertex);
    }
    return Finish(dim, r, ar);
}

// Degrees of a direction about a vertex, y downwards, negated as the format
// keeps them.
double DirectionAbout(const LongPoint& vertex, const LongPoint& p)
{
    if (p == vertex)
        return 0;
    return -std::atan2(double(p.y) - vertex.y, double(p.x) - vertex.x) * 180.0 / std::numbers::pi;
}

int WriteAngularDimension(const CVQAngularDim& dim, VQ60Archive& ar)
{
    PhVQAngularDim r;
    DimensionPart(dim, r, ar, 88);
    for (std::size_t i = 0; i < std::size(ClassicDim::kAngularPoints); ++i)
        r.m_points[i] = Point(dim.GetShapePoint(ClassicDim::kAngularPoints[i]), ClassicDim::kAngularFlags[i]);
    // Point 12 is the vertex of the angle. The radius is the distance from it to point 2, and the
    // two directions are those of points 0 and 1.
    const LongPoint vertex = dim.GetShapePoint(12);
    r.m_radius = UnitsFromFixed(FixedVectorLength(dim.GetShapePoint(2) - vertex));
    r.m_startAngle = DirectionAbout(vertex, dim.GetShapePoint(0));
    // The sweep is signed, end minus start, and the measured value is its size: from 90 to 0
    // degrees gives -90 and 90.
    r.m_sweep = DirectionAbout(vertex, dim.GetShapePoint(1)) - r.m_startAngle;
    r.m_value376 = 4;
    r.m_measured = std::fabs(r.m_sweep);
    return Finish(dim, r, ar);
}

int WriteCentreMark(const CVQCenterDim& dim, VQ60Archive& ar)
{
    PhVQCenterDim r;
    DimensionPart(dim, r, ar, 87);
    r.m_centre = Point(dim.m_centre, kVertex);
    r.m_radii.y = UnitsFromFixed(dim.m_ry);
    r.m_radii.x = UnitsFromFixed(dim.m_rx);
    return Finish(dim, r, ar);
}

} // namespace

// Derives an arc's direction code from its points alone by comparing the bearings of the second
// and third point as seen from the first. For (0,0), (10,10), (0,20) they are 135 and 180; the
// difference of -45 becomes 315, so the result is 2. A difference of exactly 180 gives 1.
int VQ60ThreePointDirection(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2)
{
    double sweep = std::fmod(Bearing(p0, p1) - Bearing(p0, p2), 360.0);
    // fmod keeps the sign of its first operand, so a negative difference is brought into the range
    // of one turn before it is compared.
    if (sweep < 0)
        sweep += 360.0;
    return sweep > 180.0 ? 2 : 1;
}

// The counterpart for elliptical arcs, with both bearings taken from the centre. WriteArc compares
// the result with the arc's own direction, so the limit has to stay the same for writing and
// reading.
int VQ60EllipticDirection(const LongPoint& centre, const LongPoint& start, const LongPoint& end)
{
    double sweep = std::fmod(Bearing(centre, start) - Bearing(centre, end), 360.0);
    if (sweep < 0)
        sweep += 360.0;
    return sweep <= 90.0 ? 2 : 1;
}

namespace {

// The record writers by kind. A kind without a writer of its own is written
// as the kind it derives from (a text label of a dimension as a label); the
// shape base writes nothing.
class VQ60ShapeWriter final : public ShapeVisitor {
public:
    explicit VQ60ShapeWriter(VQ60Archive& archive) : m_archive(archive) {}

    int Records() const { return m_records; }

    bool VisitDimStr(const CVQDimStr& s) override { return Put(WriteLabel(s, m_archive)); }
    bool VisitDimLine(const CVQDimLine& s) override { return Put(WriteDimLine(s, m_archive)); }
    bool VisitCenterDim(const CVQCenterDim& s) override { return Put(WriteCentreMark(s, m_archive)); }
    bool VisitLineDim(const CVQLineDim& s) override { return Put(WriteLinearDimension(s, m_archive)); }
    bool VisitRadialDim(const CVQRadialDim& s) override { return Put(WriteRadialDimension(s, m_archive)); }
    bool VisitAngularDim(const CVQAngularDim& s) override { return Put(WriteAngularDimension(s, m_archive)); }
    bool VisitText(const CVQText& s) override { return Put(WriteText(s, m_archive)); }
    bool VisitBitmap(const CVQBitmap& s) override { return Put(WriteBitmap(s, m_archive)); }
    bool VisitGroup(const CVQGroupShape& s) override { return Put(WriteGroup(s, m_archive)); }
    bool VisitMetaPoly(const CVQMetaPolyShape& s) override { return Put(WriteMetaPoly(s, m_archive)); }
    bool VisitParallelLine(const CVQParallelLine& s) override { return Put(WriteParallelLine(s, m_archive)); }
    bool VisitParallelPolygon(const CVQParallelPolygon& s) override
    {
        return Put(WriteParallelPolygon(s, m_archive));
    }
    bool VisitBezier(const CVQBezierShape& s) override { return Put(WriteBezier(s, m_archive)); }
    bool VisitCubic(const CVQCubicShape& s) override { return Put(WriteCubic(s, m_archive)); }
    bool VisitPolygon(const CVQPolygonShape& s) override { return Put(WritePolygon(s, m_archive)); }
    bool VisitRndRectangle(const CVQRndRectangle& s) override { return Put(WriteRoundedRectangle(s, m_archive)); }
    bool VisitEllipse(const CVQEllipse& s) override { return Put(WriteEllipse(s, m_archive)); }
    bool VisitRectangle(const CVQRectangle& s) override { return Put(WriteRectangle(s, m_archive)); }
    bool VisitCircle(const CVQCircle& s) override { return Put(WriteCircle(s, m_archive)); }
    bool VisitArc(const CVQArcShape& s) override { return Put(WriteArc(s, m_archive)); }
    bool VisitLine(const CVQLineShape& s) override { return Put(WriteLine(s, m_archive)); }

private:
    // Keeps the count, since a visit function can return only a bool. The result is true even for
    // 0 records, so a shape that writes nothing, such as an empty text, still counts as dealt
    // with.
    bool Put(int records)
    {
        m_records = records;
        return true;
    }

    VQ60Archive& m_archive;
    // Stays 0 when no visit function stores a count, so such a shape is reported as having written
    // no records.
    int m_records = 0;
};

} // namespace

// Entry point for one shape, and the step by which groups and outlines write their members: Accept
// picks the visit function, which calls the writer for that kind. Each call has its own visitor,
// so a nested call does not disturb the outer count. The result is the number of records written,
// including those of members.
int ExportVQ60Records(const CVQShape& shape, VQ60Archive& ar)
{
    VQ60ShapeWriter writer(ar);
    shape.Accept(writer);
    return writer.Records();
}
