// The .s55 records of the geometric objects: lines, polygons and smoothed
// polygons, Bézier curves, cubic splines, rectangles, rounded rectangles, ellipses,
// circles and arcs. Offsets are those of the record after its length; 0 to
// 41 are the head, 42 to 47 the fill of the objects that have one.

#include "formats/classic/NativeKindRecords.h"

#include "formats/classic/ClassicCurveChains.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQLineShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Flags of the flagged points.
constexpr BYTE kVertex = 0x81;
// Marks the points of a smoothed polygon's chain that lie between segment ends. The Bézier and
// cubic spline records do not make this distinction and flag all their points kVertex.
constexpr BYTE kControl = 0x01;
// Stands in the third point slot of a radial arc, which has no third point to store.
constexpr BYTE kNoVertex = 0x00;

// The fill's six bytes are three shorts, which is why the swap steps of the filled kinds open with
// SwapShorts(3).
constexpr std::size_t kFillAt = 42;

// The file's angle of a point about a centre: clockwise from straight up.
Fixed FileAngle(const LongPoint& point, const LongPoint& centre)
{
    // Subtracting from a quarter turn moves the zero and reverses the sense in one step: a vector
    // angle of 0 becomes 90 degrees and one of 90 becomes 0. A vector angle of 180 gives -90, so
    // the result has to be normalised.
    return NormalizeFixedAngle(kAngle90 - VectorToFixedAngle(point - centre));
}

// The common opening of the filled kinds. A line must not go through it, because its record keeps
// the angle lock at 42, where the fill would be written.
void WriteFillShapeHead(ClassicWriteContext& context, const CVQShape& shape, RecordImage& record,
                        std::uint16_t kind)
{
    context.WriteNativeHead(shape, record, kind);
    context.ExportNativeFill(shape.GetFillModel(), record, kFillAt);
}

// A record's point count, checked against the points the record has room
// for after offset first.
int CheckedCount(NativeRecordReader& reader, std::size_t first, std::size_t count)
{
    // A flagged point takes 10 bytes, so 4 points from offset 52 need a record that reaches to 92.
    // Readers call this before they swap the points or make an object of that size, since the
    // count comes straight from the file.
    reader.Record().Require(first, 10 * count);
    return int(count);
}

// The writer's polygon record (kinds 3 and 4): the vertices as they stand.
int WritePlainPolygon(const CVQPolygonShape& polygon, ClassicWriteContext& context, std::uint16_t kind)
{
    const std::vector<LongPoint>& points = polygon.Points();
    // The closed byte is at 48, the count at 50 and the points start at 52, so three vertices make
    // a record of 82 bytes.
    RecordImage record(52 + 10 * points.size());
    WriteFillShapeHead(context, polygon, record, kind);
    record.PutByte(48, polygon.IsClosed() ? 1 : 0);
    if (points.size() > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record", ClassicLimit::kObjectSize);
    // The field has 16 bits, which is why the limit is tested first: 65536 points would be stored
    // as 0.
    record.Put16(50, std::uint16_t(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        record.PutFlaggedPoint(52 + 10 * i, kVertex, points[i]);
    // These steps must walk the same layout the puts above filled: the fill, the two bytes 48 and
    // 49 passed over, the count, then the points. ReadPolygon takes the same steps, so a change to
    // the layout has to be made in both.
    return WriteNativeRecord(context, polygon, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(int(points.size()));
    });
}

// A smoothed polygon: e Bézier segments of its outline, then its vertices.
// The segment count follows from the vertices (n closed, n - 1 for a free
// spline and n - 2 for a poly spline open), since the reader takes the
// vertex count from it.
int WriteSmoothedPolygon(const CVQPolygonShape& polygon, ClassicWriteContext& context)
{
    const std::vector<LongPoint>& points = polygon.Points();
    const int n = int(points.size());
    const bool closed = polygon.IsClosed();
    const bool free = polygon.GetKind() == CVQPolygonShape::kFreeSpline;
    // Five vertices give 5 segments closed, 4 as an open free spline and 3 as an open poly spline.
    // The result falls below zero only for open polygons: one without vertices, or a poly spline
    // with a single vertex.
    const int e = closed ? n : free ? n - 1 : n - 2;
    // Too few vertices for the record to count them: the plain record keeps
    // the points.
    if (e < 0)
        return WritePlainPolygon(polygon, context, NativeKind::kPolygon);
    const std::vector<LongPoint> chain = SmoothedPolygonChain(polygon.GetKind(), points, closed, size_t(e));
    // The chain has 3e + 1 points from 52 on, so it ends at 62 + 30e, where the vertices begin. An
    // open free spline of 5 vertices has e = 4: 13 chain points up to 182, then 5 vertices up to
    // 232.
    RecordImage record(62 + 30 * size_t(e) + 10 * size_t(n));
    WriteFillShapeHead(context, polygon, record, free ? NativeKind::kFreeSpline : NativeKind::kPolySpline);
    record.PutByte(48, closed ? 1 : 0);
    record.Put16(50, std::uint16_t(e));
    // Neighbouring segments share their end point, so the ends are points 0, 3, 6 and so on, with
    // two control points between each pair.
    for (std::size_t i = 0; i < chain.size(); ++i)
        record.PutFlaggedPoint(52 + 10 * i, i % 3 == 0 ? kVertex : kControl, chain[i]);
    const std::size_t vertices = 62 + 30 * size_t(e);
    for (std::size_t i = 0; i < points.size(); ++i)
        record.PutFlaggedPoint(vertices + 10 * i, kVertex, points[i]);
    return WriteNativeRecord(context, polygon, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.Skip(2);
        c.SwapShorts(1);
        // Chain and vertices stand back to back in the same 10-byte form, so one run converts
        // both.
        c.SwapFlaggedPoints(3 * e + 1 + n);
    });
}

} // namespace

// Answers 0 records without an error. A class given this writer is therefore left out of the save
// quietly, while a class with no writer at all stops it.
int WriteNothing(const CVQShape&, ClassicWriteContext&)
{
    return 0;
}

// ---- line

int WriteLine(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& line = static_cast<const CVQLineShape&>(shape);
    // A line has no fill, so its own fields start right behind the head: the angle lock at 42 and
    // the two ends at 44 and 54, which makes 64 bytes.
    RecordImage record(64);
    context.WriteNativeHead(line, record, NativeKind::kLine);
    record.Put16(42, std::uint16_t(line.m_angleLock));
    record.PutFlaggedPoint(44, kVertex, line.m_ends[0]);
    record.PutFlaggedPoint(54, kVertex, line.m_ends[1]);
    return WriteNativeRecord(context, line, record, [](ByteSwapCursor& c) {
        c.SwapShorts(1);
        c.SwapFlaggedPoints(2);
    });
}

std::unique_ptr<CVQShape> ReadLine(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(1);
    c.SwapFlaggedPoints(2);
    const RecordImage& r = reader.Record();
    // The lock is read back signed to undo the unsigned store in WriteLine: -1 goes out as 65535
    // and returns as -1.
    return std::make_unique<CVQLineShape>(r.GetFlaggedPoint(44), r.GetFlaggedPoint(54), r.GetS16(42));
}

// ---- polygons

int WritePolygon(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& polygon = static_cast<const CVQPolygonShape&>(shape);
    // Freehand lines and polygons share one layout and differ only in the record kind, which is
    // all ReadPolygon has to tell them apart. The smoothed kinds need the longer record with the
    // Bézier chain.
    switch (polygon.GetKind()) {
    case CVQPolygonShape::kFreehand:
        return WritePlainPolygon(polygon, context, NativeKind::kPolyline);
    case CVQPolygonShape::kPolygon:
        return WritePlainPolygon(polygon, context, NativeKind::kPolygon);
    case CVQPolygonShape::kFreeSpline:
    case CVQPolygonShape::kPolySpline:
        return WriteSmoothedPolygon(polygon, context);
    default:
        // Curves, splines and parallel polygons are written by their own
        // classes; a plain polygon of their kind writes nothing.
        return 0;
    }
}

std::unique_ptr<CVQShape> ReadPolygon(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(2);
    // The count is usable only once it is swapped, and it is checked before the points behind it
    // are touched. The cursor moves on with each step, so the order of the steps cannot change.
    const int n = CheckedCount(reader, 52, c.SwapShort());
    c.SwapFlaggedPoints(n);
    const RecordImage& r = reader.Record();
    const std::int32_t kind =
        reader.Head().kind == NativeKind::kPolyline ? CVQPolygonShape::kFreehand : CVQPolygonShape::kPolygon;
    auto polygon = std::make_unique<CVQPolygonShape>(kind, n, r.GetByte(48) != 0);
    for (int i = 0; i < n; ++i)
        polygon->SetShapePoint(i, r.GetFlaggedPoint(52 + 10 * size_t(i)));
    return polygon;
}

// Only the vertices are taken into the polygon. The Bézier chain before them is converted and
// passed over, because WriteSmoothedPolygon calculates it again from the vertices.
std::unique_ptr<CVQShape> ReadSmoothedPolygon(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(2);
    const std::size_t e = c.SwapShort();
    const RecordImage& r = reader.Record();
    // The closed flag is needed to work out how many points there are. As a single byte it has no
    // byte order, so it can be read while the points are still unconverted.
    const bool closed = r.GetByte(48) != 0;
    const bool free = reader.Head().kind == NativeKind::kFreeSpline;
    // The reverse of the writer's segment count: e = 4 means 4 vertices closed, 5 for an open free
    // spline and 6 for an open poly spline. Both sides must change together, as the record does
    // not store the vertex count.
    const std::size_t n = closed ? e : free ? e + 1 : e + 2;
    const std::size_t vertices = 62 + 30 * e;
    // The check covers chain and vertices in one go: e = 4 in an open free spline asks for 13 + 5
    // = 18 points, 180 bytes from 52 on.
    CheckedCount(reader, 52, 3 * e + 1 + n);
    c.SwapFlaggedPoints(int(3 * e + 1 + n));
    auto polygon = std::make_unique<CVQPolygonShape>(free ? CVQPolygonShape::kFreeSpline : CVQPolygonShape::kPolySpline,
                                                     int(n), closed);
    for (std::size_t i = 0; i < n; ++i)
        polygon->SetShapePoint(int(i), r.GetFlaggedPoint(vertices + 10 * i));
    return polygon;
}

// ---- Bézier curves

int WriteBezier(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& curve = static_cast<const CVQBezierShape&>(shape);
    // An empty curve has to leave before the segment count is worked out, because size() - 1 is
    // unsigned and would wrap to a huge number.
    const std::vector<LongPoint>& points = curve.Points();
    if (points.empty())
        return 0;
    // The division drops points that do not complete a segment: 8 points give 2 segments, and 7
    // points are stored.
    const std::size_t segments = (points.size() - 1) / 3;
    const std::size_t n = 3 * segments + 1;
    RecordImage record(52 + 10 * n);
    WriteFillShapeHead(context, curve, record, NativeKind::kBezier);
    record.PutByte(48, curve.IsClosed() ? 1 : 0);
    record.Put16(50, std::uint16_t(std::min<std::size_t>(segments, 0xFFFF)));
    for (std::size_t i = 0; i < n; ++i)
        record.PutFlaggedPoint(52 + 10 * i, kVertex, points[i]);
    return WriteNativeRecord(context, curve, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(int(n));
    });
}

std::unique_ptr<CVQShape> ReadBezier(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(2);
    // The record counts segments, not points: 2 segments stand for 7 points, and 0 segments still
    // for the one starting point. The largest count, 65535, gives 196606 points, which fits an
    // int.
    const std::size_t n = 3 * std::size_t(c.SwapShort()) + 1;
    CheckedCount(reader, 52, n);
    c.SwapFlaggedPoints(int(n));
    const RecordImage& r = reader.Record();
    auto curve = std::make_unique<CVQBezierShape>(int(n));
    // The closed byte is read back, so that a closed curve stays closed.
    curve->SetClosed(r.GetByte(48) != 0);
    for (std::size_t i = 0; i < n; ++i)
        curve->SetShapePoint(int(i), r.GetFlaggedPoint(52 + 10 * i));
    return curve;
}

// ---- cubic splines

// The spline as Bézier segments from its first vertex on: each vertex with
// the control points leaving it and entering the next, as the curve draws
// them; an open spline leaves its first vertex and enters its last one
// without a control point of its own. A closed spline ends with its first
// vertex again.
int WriteCubicSpline(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& spline = static_cast<const CVQCubicShape&>(shape);
    const std::vector<LongPoint>& points = spline.Points();
    const std::size_t n = points.size();
    if (n == 0)
        return 0;
    const bool closed = spline.IsClosed();
    // Four vertices give 4 segments closed and 3 open. The subtraction relies on the empty spline
    // having been turned away above, since n is unsigned.
    const std::size_t b = closed ? n : n - 1;
    if (b > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record", ClassicLimit::kObjectSize);
    const std::vector<LongPoint> chain = CubicSplineChain(points, closed);
    // Room for 3b + 1 points from 52 on: b = 3 gives 10 points and 152 bytes.
    RecordImage record(62 + 30 * b);
    WriteFillShapeHead(context, spline, record, NativeKind::kCubicSpline);
    record.PutByte(48, closed ? 1 : 0);
    record.Put16(50, std::uint16_t(b));
    // Vertices and control points get the same flag here, so the reader tells them apart by their
    // place in the chain alone.
    for (std::size_t i = 0; i < chain.size(); ++i)
        record.PutFlaggedPoint(52 + 10 * i, kVertex, chain[i]);
    return WriteNativeRecord(context, spline, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(int(3 * b + 1));
    });
}

std::unique_ptr<CVQShape> ReadCubicSpline(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(2);
    const std::size_t b = c.SwapShort();
    // The whole chain is required although only its vertices are used, because the swap below runs
    // over all of its points.
    CheckedCount(reader, 52, 3 * b + 1);
    c.SwapFlaggedPoints(int(3 * b + 1));
    const RecordImage& r = reader.Record();
    const bool closed = r.GetByte(48) != 0;
    // The vertices are every third point; a closed spline's last one is its
    // first again. A closed spline of no segment has no point to stand on:
    // it is no object (none is ever written, and one kept would go at the
    // next save).
    const std::size_t n = closed ? b : b + 1;
    if (n == 0)
        return nullptr;
    auto spline = std::make_unique<CVQCubicShape>(int(n), closed);
    // The step of 30 bytes is three flagged points, so the vertices come from 52, 82, 112 and so
    // on. The control points between them are dropped; the writer derives them from the vertices
    // again.
    for (std::size_t i = 0; i < n; ++i)
        spline->SetShapePoint(int(i), r.GetFlaggedPoint(52 + 30 * i));
    return spline;
}

// ---- rectangles

int WriteRectangle(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& rect = static_cast<const CVQRectangle&>(shape);
    // There is no mode byte: the record kind says how the rectangle was drawn. The four corners
    // therefore start right behind the fill at 48 and end at 88.
    RecordImage record(88);
    WriteFillShapeHead(context, rect, record,
                       rect.m_kind == CVQRectangle::kCentreDrawn ? NativeKind::kRectangleCentred : NativeKind::kRectangle);
    // The corners go out as they stand, and ReadRectangle sets them back without using the head's
    // rotation. Rounded rectangles are stored differently, so the two readers cannot be exchanged.
    for (std::size_t i = 0; i < 4; ++i)
        record.PutFlaggedPoint(48 + 10 * i, kVertex, rect.m_corners[i]);
    return WriteNativeRecord(context, rect, record, [](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.SwapFlaggedPoints(4);
    });
}

std::unique_ptr<CVQShape> ReadRectangle(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.SwapFlaggedPoints(4);
    const RecordImage& r = reader.Record();
    auto rect = std::make_unique<CVQRectangle>(reader.Head().kind == NativeKind::kRectangleCentred
                                                   ? CVQRectangle::kCentreDrawn
                                                   : CVQRectangle::kCornerDrawn);
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, r.GetFlaggedPoint(48 + 10 * size_t(i)));
    return rect;
}

int WriteRoundedRectangle(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& rect = static_cast<const CVQRndRectangle&>(shape);
    RecordImage record(100);
    WriteFillShapeHead(context, rect, record, NativeKind::kRoundedRectangle);
    // The corners as the rectangle stands unturned: the turn is the head's.
    const LongPoint middle = MidPoint(rect.m_corners[1], rect.m_corners[3]);
    // The midpoint of two points stays where it is when both turn about it. That lets
    // ReadRoundedRectangle find the same middle from the unturned corners and turn them back by
    // the head's rotation.
    for (std::size_t i = 0; i < 4; ++i)
        record.PutFlaggedPoint(48 + 10 * i, kVertex, RotatePointAbout(rect.m_corners[i], -rect.m_rotation, middle));
    // Modes 0, 1 and 2 are stored as 3, 2 and 1. The clamp keeps the byte in the range the reader
    // accepts: a mode of 5 counts as 2 and is stored as 1.
    record.PutByte(88, BYTE(3 - std::clamp(rect.m_cornerMode, 0, 2)));
    // The record holds twice each radius: radii of 50 and 30 go out as 100 and 60, and the reader
    // halves them.
    record.PutPoint(92, LongPoint{WrapShiftLeft(rect.m_radii.x, 1), WrapShiftLeft(rect.m_radii.y, 1)});
    return WriteNativeRecord(context, rect, record, [](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.SwapFlaggedPoints(4);
        // Passes the mode byte at 88 and the three bytes after it, so that the cursor stands at 92
        // for the oval.
        c.Skip(4);
        c.SwapLongPoints(1);
    });
}

std::unique_ptr<CVQShape> ReadRoundedRectangle(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.SwapFlaggedPoints(4);
    c.Skip(4);
    c.SwapLongPoints(1);
    const RecordImage& r = reader.Record();
    const BYTE mode = r.GetByte(88);
    // Tested before the object is made, so that 3 - mode below can only give 0, 1 or 2. The error
    // carries the file position of the mode byte itself.
    if (mode < 1 || mode > 3)
        throw ClassicFileDamaged(r.FileOffset() + 88);
    auto rect = std::make_unique<CVQRndRectangle>(3 - mode);
    // All four corners are collected before one is set, because the middle they turn about depends
    // on corners 1 and 3.
    LongPoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = r.GetFlaggedPoint(48 + 10 * size_t(i));
    const LongPoint middle = MidPoint(corners[1], corners[3]);
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, RotatePointAbout(corners[i], reader.Head().rotation, middle));
    const LongPoint oval = r.GetPoint(92);
    // Undoes the doubling of the writer. The division drops a half, so an odd value such as 101
    // gives 50.
    rect->m_radii = LongPoint{oval.x / 2, oval.y / 2};
    return rect;
}

int WriteEllipse(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& ellipse = static_cast<const CVQEllipse&>(shape);
    // An ellipse is stored by its centre and radii with the turn left to the head, not by the four
    // corners the object holds; ReadEllipse builds the corners again.
    RecordImage record(68);
    WriteFillShapeHead(context, ellipse, record, NativeKind::kEllipse);
    // ReadEllipse makes kCentreDrawn of 0 and kCornerDrawn of any other value, so the two mappings
    // have to stay matched.
    record.PutByte(48, ellipse.m_kind != 0 ? 1 : 0);
    // The centre's flag is set by hand in the byte before the point. The swap steps pass 48 to 51
    // as single bytes, then convert the centre and the two radii.
    record.PutByte(51, kVertex);
    const LongPoint radii = ellipse.GetRadii();
    record.PutPoint(52, ellipse.GetRadialCenter());
    record.Put32(60, std::uint32_t(radii.x));
    record.Put32(64, std::uint32_t(radii.y));
    return WriteNativeRecord(context, ellipse, record, [](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.Skip(4);
        c.SwapLongPoints(1);
        c.SwapLongs(2);
    });
}

std::unique_ptr<CVQShape> ReadEllipse(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(4);
    c.SwapLongPoints(1);
    c.SwapLongs(2);
    const RecordImage& r = reader.Record();
    auto ellipse =
        std::make_unique<CVQEllipse>(r.GetByte(48) != 0 ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn);
    const LongPoint centre = r.GetPoint(52);
    const Fixed rx = r.GetS32(60);
    const Fixed ry = r.GetS32(64);
    // Negating through unsigned keeps a damaged radius from overflowing: -2147483648 comes out as
    // itself, where a signed negation would be undefined.
    const Fixed nx = Fixed(0u - std::uint32_t(rx));
    const Fixed ny = Fixed(0u - std::uint32_t(ry));
    // The corners go round the box in order. Radii of 40 and 20 give (-40, -20), (40, -20), (40,
    // 20) and (-40, 20); each is then turned by the head's rotation and moved to the centre.
    const LongPoint offsets[4] = {{nx, ny}, {rx, ny}, {rx, ry}, {nx, ry}};
    for (int i = 0; i < 4; ++i)
        ellipse->SetShapePoint(i, centre + RotateVector(offsets[i], reader.Head().rotation));
    return ellipse;
}

// ---- circles and arcs

int WriteCircle(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& circle = static_cast<const CVQCircle&>(shape);
    // There is room for three points at 64, 74 and 84 in each mode, so the length and the swap
    // steps do not depend on how many are used.
    RecordImage record(94);
    WriteFillShapeHead(context, circle, record, NativeKind::kCircle);
    // The mode: 1 for two points of a diameter, 0 for centre and radius, 2
    // for three points.
    BYTE mode = 0;
    switch (circle.m_kind) {
    case CVQCircle::kDiameter:
        mode = 1;
        record.PutFlaggedPoint(64, kVertex, circle.m_points[0]);
        record.PutFlaggedPoint(74, kVertex, circle.m_points[1]);
        break;
    case CVQCircle::kThreePoint:
        mode = 2;
        for (std::size_t i = 0; i < 3; ++i)
            record.PutFlaggedPoint(64 + 10 * i, kVertex, circle.m_points[i]);
        break;
    default:
        mode = 0;
        // Point 0 is not among the stored points of this mode: the centre at 52 takes its place,
        // and ReadCircle sets point 0 from there.
        record.PutFlaggedPoint(64, kVertex, circle.m_points[1]);
        break;
    }
    record.PutByte(48, mode);
    record.PutByte(51, kVertex);
    // Centre and radius are written in all three modes, though ReadCircle takes the centre only in
    // mode 0 and works from the points in the others.
    record.PutPoint(52, circle.GetRadialCenter());
    record.Put32(60, std::uint32_t(circle.GetRadius()));
    return WriteNativeRecord(context, circle, record, [](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.Skip(4);
        c.SwapLongPoints(1);
        c.SwapLongs(1);
        c.SwapFlaggedPoints(3);
    });
}

std::unique_ptr<CVQShape> ReadCircle(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(4);
    c.SwapLongPoints(1);
    c.SwapLongs(1);
    c.SwapFlaggedPoints(3);
    const RecordImage& r = reader.Record();
    // The slots are part of the record in each mode, so they can be read before the mode is known.
    // Only those the mode uses reach the circle.
    const LongPoint p1 = r.GetFlaggedPoint(64);
    const LongPoint p2 = r.GetFlaggedPoint(74);
    const LongPoint p3 = r.GetFlaggedPoint(84);
    switch (r.GetByte(48)) {
    case 0: {
        // Centre and one point; the stored radius is not used.
        auto circle = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
        circle->SetShapePoint(0, r.GetPoint(52));
        circle->SetShapePoint(1, p1);
        return circle;
    }
    case 1: {
        auto circle = std::make_unique<CVQCircle>(CVQCircle::kDiameter);
        circle->SetShapePoint(0, p1);
        circle->SetShapePoint(1, p2);
        return circle;
    }
    case 2: {
        auto circle = std::make_unique<CVQCircle>(CVQCircle::kThreePoint);
        circle->SetShapePoint(0, p1);
        circle->SetShapePoint(1, p2);
        circle->SetShapePoint(2, p3);
        return circle;
    }
    default:
        throw ClassicFileDamaged(r.FileOffset() + 48);
    }
}

int WriteArc(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& arc = static_cast<const CVQArcShape&>(shape);
    const bool reversed = arc.m_direction == CVQArcShape::kClockwise;
    const LongPoint centre = arc.GetRadialCenter();
    const LongPoint radii = arc.GetRadii();
    if (arc.m_kind == CVQArcShape::kElliptic) {
        // With two radii this record is 4 bytes longer than that of the other arcs: its angles
        // start at 68 instead of 64 and its points at 76 instead of 72.
        RecordImage record(106);
        WriteFillShapeHead(context, arc, record, NativeKind::kEllipticArc);
        // A clockwise arc goes out with its end points exchanged. The same curve then runs
        // counter-clockwise from p1 to p2, which is the direction ReadEllipticArc gives it.
        const LongPoint p1 = arc.m_points[reversed ? 2 : 1];
        const LongPoint p2 = arc.m_points[reversed ? 1 : 2];
        const auto angle = [&](const LongPoint& p) {
            return NormalizeFixedAngle(kAngle90 - EllipsePointAngle(radii.x, radii.y, p, centre));
        };
        const Fixed a1 = angle(p1);
        const Fixed a2 = angle(p2);
        const Fixed a = WrapAdd(a1, NormalizeFixedAngle(a2 - a1) / 2);
        const LongPoint middle{RoundHalfAway(radii.x * FixedCos(a)), RoundHalfAway(radii.y * FixedSin(a))};
        record.PutByte(48, 3);
        record.PutByte(51, kVertex);
        record.PutPoint(52, centre);
        record.Put32(60, std::uint32_t(radii.x));
        record.Put32(64, std::uint32_t(radii.y));
        record.Put32(68, std::uint32_t(a1));
        record.Put32(72, std::uint32_t(a2));
        record.PutFlaggedPoint(76, kVertex, p1);
        record.PutFlaggedPoint(86, kVertex, p2);
        record.PutFlaggedPoint(96, kVertex, RotatePointAbout(centre + middle, arc.m_rotation, centre));
        return WriteNativeRecord(context, arc, record, [](ByteSwapCursor& c) {
            c.SwapShorts(3);
            c.Skip(4);
            c.SwapLongPoints(1);
            c.SwapLongs(4);
            c.SwapFlaggedPoints(3);
        });
    }
    RecordImage record(102);
    const bool threePoint = arc.m_kind == CVQArcShape::kThreePoint;
    WriteFillShapeHead(context, arc, record, threePoint ? NativeKind::kThreePointArc : NativeKind::kArc);
    // A three-point arc starts at point 0 and passes through point 1, while a radial arc has its
    // centre at 0 and starts at 1. Both end at point 2.
    const LongPoint p1 = arc.m_points[threePoint ? 0 : 1];
    const LongPoint p2 = arc.m_points[2];
    record.PutByte(48, threePoint ? 2 : 0);
    record.PutByte(51, kVertex);
    record.PutPoint(52, centre);
    record.Put32(60, std::uint32_t(radii.x));
    // Here the points keep their order and only the angles are exchanged for a clockwise arc,
    // which is how the direction is stored. With p1 at 90 degrees and p2 at 0, a counter-clockwise
    // arc stores 90 and 0, a clockwise one 0 and 90.
    record.Put32(64, std::uint32_t(FileAngle(reversed ? p2 : p1, centre)));
    record.Put32(68, std::uint32_t(FileAngle(reversed ? p1 : p2, centre)));
    record.PutFlaggedPoint(72, kVertex, p1);
    record.PutFlaggedPoint(82, kVertex, p2);
    // The last slot takes the point the arc passes through. A radial arc fills it with an
    // unflagged zero point, so both kinds keep the same length and swap steps.
    if (threePoint)
        record.PutFlaggedPoint(92, kVertex, arc.m_points[1]);
    else
        record.PutFlaggedPoint(92, kNoVertex, LongPoint{});
    return WriteNativeRecord(context, arc, record, [](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.Skip(4);
        c.SwapLongPoints(1);
        c.SwapLongs(3);
        c.SwapFlaggedPoints(3);
    });
}

std::unique_ptr<CVQShape> ReadArc(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(4);
    c.SwapLongPoints(1);
    c.SwapLongs(3);
    c.SwapFlaggedPoints(3);
    const RecordImage& r = reader.Record();
    const LongPoint centre = r.GetPoint(52);
    const LongPoint p1 = r.GetFlaggedPoint(72);
    const LongPoint p2 = r.GetFlaggedPoint(82);
    std::unique_ptr<CVQArcShape> arc;
    // The mode byte decides which arc is made; the record kind is not consulted. The modes are 0
    // for centre and ends and 2 for three points, and other values are reported as damage at that
    // byte.
    switch (r.GetByte(48)) {
    case 0:
        arc = std::make_unique<CVQArcShape>(CVQArcShape::kRadial);
        arc->SetShapePoint(0, centre);
        arc->SetShapePoint(1, p1);
        arc->SetShapePoint(2, p2);
        break;
    case 2:
        arc = std::make_unique<CVQArcShape>(CVQArcShape::kThreePoint);
        arc->SetShapePoint(0, p1);
        // The point passed through is stored last but belongs between the ends in the object.
        arc->SetShapePoint(1, r.GetFlaggedPoint(92));
        arc->SetShapePoint(2, p2);
        break;
    default:
        throw ClassicFileDamaged(r.FileOffset() + 48);
    }
    // The stored start angle is the end point's when the arc runs clockwise.
    const std::int64_t difference = std::int64_t(r.GetS32(64)) - FileAngle(p1, centre);
    // The start angle is calculated again from p1, so a small deviation still counts as equal. If
    // p1 lies at 90 degrees, a stored 90 means counter-clockwise and a stored 0 clockwise.
    arc->m_direction = std::llabs(difference) > kPointTolerance ? CVQArcShape::kClockwise : CVQArcShape::kCounterClockwise;
    return arc;
}

std::unique_ptr<CVQShape> ReadEllipticArc(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.Skip(4);
    c.SwapLongPoints(1);
    c.SwapLongs(4);
    c.SwapFlaggedPoints(3);
    const RecordImage& r = reader.Record();
    // Mode byte, angles and third point are converted or passed over but not used: centre, radii
    // and the two ends are enough to set the arc's points.
    const LongPoint centre = r.GetPoint(52);
    auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kElliptic);
    arc->SetShapePoint(0, centre);
    arc->SetShapePoint(1, r.GetFlaggedPoint(76));
    arc->SetShapePoint(2, r.GetFlaggedPoint(86));
    // Point 3 carries both radii and the turn: it is the offset (rx, ry) turned by the head's
    // rotation. A centre of (100, 100) with radii 40 and 20 and no turn gives (140, 120).
    arc->SetShapePoint(3, centre + RotateVector(LongPoint{r.GetS32(60), r.GetS32(64)}, reader.Head().rotation));
    // The points were stored from the start to the end whatever the
    // direction.
    arc->m_direction = CVQArcShape::kCounterClockwise;
    return arc;
}
