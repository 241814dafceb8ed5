// The .vqd records of the drawing objects. Offsets are those of the record
// after its length; 0 to 39 are the head, 40 to 43 the fill of the objects
// that have one.

#include "formats/vqd/VqdKindRecords.h"

#include "formats/classic/ClassicCurveChains.h"

#include "model/VQArcShape.h"
#include "model/VQBezierShape.h"
#include "model/VQBitmap.h"
#include "model/VQCircle.h"
#include "model/VQCubicShape.h"
#include "model/VQEllipse.h"
#include "model/VQGroupShape.h"
#include "model/VQLineShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"
#include "model/VQPolygonShape.h"
#include "model/VQRectangle.h"
#include "model/VQRndRectangle.h"

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// Flags of the flagged points.
constexpr BYTE kVertex = 0x81;
constexpr BYTE kOnCurve = 0x01;
constexpr BYTE kNoVertex = 0x00;
constexpr BYTE kBandCorner = 0x90;

constexpr std::size_t kFillAt = 40;

// The file's angle of a point about a centre: clockwise from straight up.
Fixed FileAngle(const LongPoint& point, const LongPoint& centre)
{
    return NormalizeFixedAngle(kAngle90 - VectorToFixedAngle(point - centre));
}

VqdWriteState& FillShapeHead(ClassicWriteContext& context, const CVQShape& shape, RecordImage& record,
                             std::uint16_t kind)
{
    VqdWriteState& state = VqdWriteState::Of(context);
    state.PutHead(shape, record, kind);
    state.PutFill(shape.GetFillModel(), record, kFillAt);
    return state;
}

// A count the record's 16-bit field can hold; a larger one cannot be
// written (and its record would be far past the length limit anyway).
std::uint16_t Count16(std::size_t count)
{
    if (count > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record (" + std::to_string(count) + " points)", ClassicLimit::kObjectSize);
    return std::uint16_t(count);
}

// The record size of a kind's fixed part with so many 10-byte points,
// checked before anything is built: the 16-bit length cannot hold more.
std::size_t RecordSize(std::size_t fixedPart, std::size_t pointBytes)
{
    const std::size_t size = fixedPart + pointBytes;
    if (size > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record (" + std::to_string(size) + " bytes)", ClassicLimit::kObjectSize);
    return size;
}

// A record's point count, checked against the points the record has room
// for after offset first.
std::size_t CheckedCount(VqdRecordReader& reader, std::size_t first, std::size_t count)
{
    reader.Record().Require(first, 10 * count);
    return count;
}

// The polygon record (kinds 3 and 4): the vertices as they stand.
int WritePlainPolygon(const CVQPolygonShape& polygon, ClassicWriteContext& context, std::uint16_t kind)
{
    const std::vector<LongPoint>& points = polygon.Points();
    const std::uint16_t n = Count16(points.size());
    RecordImage record(RecordSize(48, 10 * std::size_t(n)));
    VqdWriteState& state = FillShapeHead(context, polygon, record, kind);
    record.PutByte(44, polygon.IsClosed() ? 1 : 0);
    record.Put16(46, n);
    for (std::size_t i = 0; i < n; ++i)
        record.PutFlaggedPoint(48 + 10 * i, kVertex, points[i]);
    return WriteVqdRecord(state, polygon, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(n);
    });
}

// The flag of point i of a smoothed polygon's chain of count points: the
// points on the curve 0x01 and the controls 0x00, but an open free spline
// starts with its first vertex twice (the start and its first control) and
// ends with its last twice, each a vertex.
BYTE SmoothedChainFlag(bool free, bool closed, std::size_t i, std::size_t count)
{
    if (free && !closed && (i < 2 || i + 2 >= count))
        return kVertex;
    return i % 3 == 0 ? kOnCurve : kNoVertex;
}

// A smoothed polygon: s cubic segments of its outline, then its vertices.
// The segment count follows from the vertices (n closed, n - 1 for a free
// spline and n - 2 for a poly spline open), since the reader takes the
// vertex count from it.
int WriteSmoothedPolygon(const CVQPolygonShape& polygon, ClassicWriteContext& context)
{
    const std::vector<LongPoint>& points = polygon.Points();
    const std::size_t n = points.size();
    const bool closed = polygon.IsClosed();
    const bool free = polygon.GetKind() == CVQPolygonShape::kFreeSpline;
    const std::ptrdiff_t s = closed ? std::ptrdiff_t(n) : free ? std::ptrdiff_t(n) - 1 : std::ptrdiff_t(n) - 2;
    // Too few vertices for the record to count them: the plain record keeps
    // the points.
    if (s < 0)
        return WritePlainPolygon(polygon, context, VqdKind::kPolygon);
    const std::uint16_t segmentCount = Count16(std::size_t(s));
    RecordImage record(RecordSize(58 + 30 * std::size_t(s), 10 * n));
    const std::vector<LongPoint> chain = SmoothedPolygonChain(polygon.GetKind(), points, closed, std::size_t(s));
    VqdWriteState& state = FillShapeHead(context, polygon, record, free ? VqdKind::kFreeSpline : VqdKind::kPolySpline);
    record.PutByte(44, closed ? 1 : 0);
    record.Put16(46, segmentCount);
    for (std::size_t i = 0; i < chain.size(); ++i)
        record.PutFlaggedPoint(48 + 10 * i, SmoothedChainFlag(free, closed, i, chain.size()), chain[i]);
    const std::size_t vertices = 58 + 30 * std::size_t(s);
    for (std::size_t i = 0; i < n; ++i)
        record.PutFlaggedPoint(vertices + 10 * i, kVertex, points[i]);
    return WriteVqdRecord(state, polygon, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(int(chain.size() + n));
    });
}

} // namespace

int WriteVqdNothing(const CVQShape&, ClassicWriteContext&)
{
    return 0;
}

// ---- line

int WriteVqdLine(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& line = static_cast<const CVQLineShape&>(shape);
    VqdWriteState& state = VqdWriteState::Of(context);
    RecordImage record(62);
    state.PutHead(line, record, VqdKind::kLine);
    record.Put16(40, std::uint16_t(line.m_angleLock));
    record.PutFlaggedPoint(42, kVertex, line.m_ends[0]);
    record.PutFlaggedPoint(52, kVertex, line.m_ends[1]);
    return WriteVqdRecord(state, line, record, [](ByteSwapCursor& c) {
        c.SwapShorts(1);
        c.SwapFlaggedPoints(2);
    });
}

std::unique_ptr<CVQShape> ReadVqdLine(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(1);
    c.SwapFlaggedPoints(2);
    const RecordImage& r = reader.Record();
    return std::make_unique<CVQLineShape>(r.GetFlaggedPoint(42), r.GetFlaggedPoint(52), r.GetS16(40));
}

// ---- polygons and curves

int WriteVqdPolygon(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& polygon = static_cast<const CVQPolygonShape&>(shape);
    switch (polygon.GetKind()) {
    case CVQPolygonShape::kFreehand:
        return WritePlainPolygon(polygon, context, VqdKind::kPolyline);
    case CVQPolygonShape::kPolygon:
        return WritePlainPolygon(polygon, context, VqdKind::kPolygon);
    case CVQPolygonShape::kFreeSpline:
    case CVQPolygonShape::kPolySpline:
        return WriteSmoothedPolygon(polygon, context);
    default:
        // Curves, splines and parallel polygons are written by their own
        // classes; a plain polygon of their kind writes nothing.
        return 0;
    }
}

std::unique_ptr<CVQShape> ReadVqdPolygon(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    const std::size_t n = CheckedCount(reader, 48, c.SwapShort());
    c.SwapFlaggedPoints(int(n));
    const RecordImage& r = reader.Record();
    const std::int32_t kind =
        reader.Head().kind == VqdKind::kPolyline ? CVQPolygonShape::kFreehand : CVQPolygonShape::kPolygon;
    auto polygon = std::make_unique<CVQPolygonShape>(kind, int(n), r.GetByte(44) != 0);
    for (std::size_t i = 0; i < n; ++i)
        polygon->SetShapePoint(int(i), r.GetFlaggedPoint(48 + 10 * i));
    return polygon;
}

std::unique_ptr<CVQShape> ReadVqdSmoothedPolygon(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    const std::size_t s = c.SwapShort();
    const RecordImage& r = reader.Record();
    const bool closed = r.GetByte(44) != 0;
    const bool free = reader.Head().kind == VqdKind::kFreeSpline;
    const std::size_t n = closed ? s : free ? s + 1 : s + 2;
    const std::size_t vertices = 58 + 30 * s;
    CheckedCount(reader, 48, 3 * s + 1 + n);
    c.SwapFlaggedPoints(int(3 * s + 1 + n));
    auto polygon = std::make_unique<CVQPolygonShape>(
        free ? CVQPolygonShape::kFreeSpline : CVQPolygonShape::kPolySpline, int(n), closed);
    for (std::size_t i = 0; i < n; ++i)
        polygon->SetShapePoint(int(i), r.GetFlaggedPoint(vertices + 10 * i));
    return polygon;
}

int WriteVqdBezier(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& curve = static_cast<const CVQBezierShape&>(shape);
    const std::vector<LongPoint>& points = curve.Points();
    if (points.empty())
        return 0;
    const std::size_t segments = (points.size() - 1) / 3;
    const std::size_t n = 3 * segments + 1;
    const std::uint16_t segmentCount = Count16(segments);
    RecordImage record(RecordSize(48, 10 * n));
    VqdWriteState& state = FillShapeHead(context, curve, record, VqdKind::kBezier);
    record.PutByte(44, curve.IsClosed() ? 1 : 0);
    record.Put16(46, segmentCount);
    for (std::size_t i = 0; i < n; ++i)
        record.PutFlaggedPoint(48 + 10 * i, kVertex, points[i]);
    return WriteVqdRecord(state, curve, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(int(n));
    });
}

std::unique_ptr<CVQShape> ReadVqdBezier(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    const std::size_t n = 3 * std::size_t(c.SwapShort()) + 1;
    CheckedCount(reader, 48, n);
    c.SwapFlaggedPoints(int(n));
    const RecordImage& r = reader.Record();
    auto curve = std::make_unique<CVQBezierShape>(int(n));
    curve->SetClosed(r.GetByte(44) != 0);
    for (std::size_t i = 0; i < n; ++i)
        curve->SetShapePoint(int(i), r.GetFlaggedPoint(48 + 10 * i));
    return curve;
}

int WriteVqdCubic(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& cubic = static_cast<const CVQCubicShape&>(shape);
    const std::vector<LongPoint>& points = cubic.Points();
    const bool closed = cubic.IsClosed();
    if (points.empty())
        return 0;
    // The anchors are the spline's points: s = n closed, n - 1 open.
    const std::size_t s = closed ? points.size() : points.size() - 1;
    const std::uint16_t segmentCount = Count16(s);
    RecordImage record(RecordSize(48, 10 * (3 * s + 1)));
    const std::vector<LongPoint> chain = CubicSplineChain(points, closed);
    VqdWriteState& state = FillShapeHead(context, cubic, record, VqdKind::kCubicSpline);
    record.PutByte(44, closed ? 1 : 0);
    record.Put16(46, segmentCount);
    for (std::size_t i = 0; i < chain.size(); ++i)
        record.PutFlaggedPoint(48 + 10 * i, kVertex, chain[i]);
    return WriteVqdRecord(state, cubic, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(int(chain.size()));
    });
}

std::unique_ptr<CVQShape> ReadVqdCubic(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    const std::size_t s = c.SwapShort();
    const RecordImage& r = reader.Record();
    const bool closed = r.GetByte(44) != 0;
    CheckedCount(reader, 48, 3 * s + 1);
    c.SwapFlaggedPoints(int(3 * s + 1));
    // A closed spline of no segment has no point to stand on: it is no
    // object (none is ever written, and one kept would go at the next save).
    const std::size_t n = closed ? s : s + 1;
    if (n == 0)
        return nullptr;
    auto cubic = std::make_unique<CVQCubicShape>(int(n), closed);
    for (std::size_t i = 0; i < n; ++i)
        cubic->SetShapePoint(int(i), r.GetFlaggedPoint(48 + 30 * i));
    return cubic;
}

// ---- rectangles and ellipses

int WriteVqdRectangle(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& rect = static_cast<const CVQRectangle&>(shape);
    RecordImage record(84);
    VqdWriteState& state = FillShapeHead(context, rect, record,
                                         rect.m_kind == CVQRectangle::kCentreDrawn ? VqdKind::kRectangleCentred
                                                                                   : VqdKind::kRectangle);
    for (std::size_t i = 0; i < 4; ++i)
        record.PutFlaggedPoint(44 + 10 * i, kVertex, rect.m_corners[i]);
    return WriteVqdRecord(state, rect, record, [](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.SwapFlaggedPoints(4);
    });
}

std::unique_ptr<CVQShape> ReadVqdRectangle(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.SwapFlaggedPoints(4);
    const RecordImage& r = reader.Record();
    auto rect = std::make_unique<CVQRectangle>(reader.Head().kind == VqdKind::kRectangleCentred
                                                   ? CVQRectangle::kCentreDrawn
                                                   : CVQRectangle::kCornerDrawn);
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, r.GetFlaggedPoint(44 + 10 * size_t(i)));
    return rect;
}

int WriteVqdRoundedRectangle(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& rect = static_cast<const CVQRndRectangle&>(shape);
    RecordImage record(96);
    VqdWriteState& state = FillShapeHead(context, rect, record, VqdKind::kRoundedRectangle);
    // The corners as the rectangle stands unturned: the turn is the head's.
    const LongPoint middle = MidPoint(rect.m_corners[1], rect.m_corners[3]);
    for (std::size_t i = 0; i < 4; ++i)
        record.PutFlaggedPoint(44 + 10 * i, kVertex, RotatePointAbout(rect.m_corners[i], -rect.m_rotation, middle));
    record.PutByte(84, BYTE(3 - std::clamp(rect.m_cornerMode, 0, 2)));
    record.PutPoint(88, LongPoint{WrapShiftLeft(rect.m_radii.x, 1), WrapShiftLeft(rect.m_radii.y, 1)});
    return WriteVqdRecord(state, rect, record, [](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.SwapFlaggedPoints(4);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapLongPoints(1);
    });
}

std::unique_ptr<CVQShape> ReadVqdRoundedRectangle(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.SwapFlaggedPoints(4);
    c.Skip(2);
    c.SwapShorts(1);
    c.SwapLongPoints(1);
    const RecordImage& r = reader.Record();
    const BYTE style = r.GetByte(84);
    if (style < 1 || style > 3)
        throw ClassicFileDamaged(r.FileOffset() + 84);
    auto rect = std::make_unique<CVQRndRectangle>(3 - style);
    LongPoint corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = r.GetFlaggedPoint(44 + 10 * size_t(i));
    const LongPoint middle = MidPoint(corners[1], corners[3]);
    for (int i = 0; i < 4; ++i)
        rect->SetShapePoint(i, RotatePointAbout(corners[i], reader.Head().rotation, middle));
    const LongPoint size = r.GetPoint(88);
    rect->m_radii = LongPoint{size.x / 2, size.y / 2};
    return rect;
}

int WriteVqdEllipse(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& ellipse = static_cast<const CVQEllipse&>(shape);
    RecordImage record(64);
    VqdWriteState& state = FillShapeHead(context, ellipse, record, VqdKind::kEllipse);
    record.PutByte(44, ellipse.m_kind != 0 ? 1 : 0);
    const LongPoint radii = ellipse.GetRadii();
    record.PutFlaggedPoint(46, kVertex, ellipse.GetRadialCenter());
    record.Put32(56, std::uint32_t(radii.x));
    record.Put32(60, std::uint32_t(radii.y));
    return WriteVqdRecord(state, ellipse, record, [](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.Skip(2);
        c.SwapFlaggedPoints(1);
        c.SwapLongs(2);
    });
}

std::unique_ptr<CVQShape> ReadVqdEllipse(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    c.SwapFlaggedPoints(1);
    c.SwapLongs(2);
    const RecordImage& r = reader.Record();
    auto ellipse =
        std::make_unique<CVQEllipse>(r.GetByte(44) != 0 ? CVQRectangle::kCornerDrawn : CVQRectangle::kCentreDrawn);
    const LongPoint centre = r.GetFlaggedPoint(46);
    const Fixed rx = r.GetS32(56);
    const Fixed ry = r.GetS32(60);
    const Fixed nx = Fixed(0u - std::uint32_t(rx));
    const Fixed ny = Fixed(0u - std::uint32_t(ry));
    const LongPoint offsets[4] = {{nx, ny}, {rx, ny}, {rx, ry}, {nx, ry}};
    for (int i = 0; i < 4; ++i)
        ellipse->SetShapePoint(i, centre + RotateVector(offsets[i], reader.Head().rotation));
    return ellipse;
}

// ---- circles and arcs

int WriteVqdCircle(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& circle = static_cast<const CVQCircle&>(shape);
    RecordImage record(90);
    VqdWriteState& state = FillShapeHead(context, circle, record, VqdKind::kCircle);
    // The code: 1 for two points of a diameter, 0 for centre and radius, 2
    // for three points.
    BYTE code = 0;
    switch (circle.m_kind) {
    case CVQCircle::kDiameter:
        code = 1;
        record.PutFlaggedPoint(60, kVertex, circle.m_points[0]);
        record.PutFlaggedPoint(70, kVertex, circle.m_points[1]);
        break;
    case CVQCircle::kThreePoint:
        code = 2;
        for (std::size_t i = 0; i < 3; ++i)
            record.PutFlaggedPoint(60 + 10 * i, kVertex, circle.m_points[i]);
        break;
    default:
        code = 0;
        record.PutFlaggedPoint(60, kVertex, circle.m_points[1]);
        break;
    }
    record.PutByte(44, code);
    record.PutFlaggedPoint(46, kVertex, circle.GetRadialCenter());
    record.Put32(56, std::uint32_t(circle.GetRadius()));
    return WriteVqdRecord(state, circle, record, [](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.Skip(2);
        c.SwapFlaggedPoints(1);
        c.SwapLongs(1);
        c.SwapFlaggedPoints(3);
    });
}

std::unique_ptr<CVQShape> ReadVqdCircle(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    c.SwapFlaggedPoints(1);
    c.SwapLongs(1);
    c.SwapFlaggedPoints(3);
    const RecordImage& r = reader.Record();
    const LongPoint p1 = r.GetFlaggedPoint(60);
    const LongPoint p2 = r.GetFlaggedPoint(70);
    const LongPoint p3 = r.GetFlaggedPoint(80);
    switch (r.GetByte(44)) {
    case 0: {
        // Centre and one point; the stored radius is not used.
        auto circle = std::make_unique<CVQCircle>(CVQCircle::kCentreRadius);
        circle->SetShapePoint(0, r.GetFlaggedPoint(46));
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
        // No circle of a settled kind: the record is refused rather than
        // made into an object of a guessed kind.
        throw ClassicFileDamaged(r.FileOffset() + 44);
    }
}

int WriteVqdArc(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& arc = static_cast<const CVQArcShape&>(shape);
    const bool reversed = arc.m_direction == CVQArcShape::kClockwise;
    const LongPoint centre = arc.GetRadialCenter();
    const LongPoint radii = arc.GetRadii();
    if (arc.m_kind == CVQArcShape::kElliptic) {
        RecordImage record(102);
        VqdWriteState& state = FillShapeHead(context, arc, record, VqdKind::kEllipticArc);
        const LongPoint p1 = arc.m_points[reversed ? 2 : 1];
        const LongPoint p2 = arc.m_points[reversed ? 1 : 2];
        const auto angle = [&](const LongPoint& p) {
            return NormalizeFixedAngle(kAngle90 - EllipsePointAngle(radii.x, radii.y, p, centre));
        };
        const Fixed a1 = angle(p1);
        const Fixed a2 = angle(p2);
        const Fixed a = WrapAdd(a1, NormalizeFixedAngle(a2 - a1) / 2);
        const LongPoint middle{RoundHalfAway(radii.x * FixedCos(a)), RoundHalfAway(radii.y * FixedSin(a))};
        record.PutByte(44, 3);
        record.PutFlaggedPoint(46, kVertex, centre);
        record.Put32(56, std::uint32_t(radii.x));
        record.Put32(60, std::uint32_t(radii.y));
        record.Put32(64, std::uint32_t(a1));
        record.Put32(68, std::uint32_t(a2));
        record.PutFlaggedPoint(72, kVertex, p1);
        record.PutFlaggedPoint(82, kVertex, p2);
        record.PutFlaggedPoint(92, kVertex, RotatePointAbout(centre + middle, arc.m_rotation, centre));
        return WriteVqdRecord(state, arc, record, [](ByteSwapCursor& c) {
            c.SwapShorts(2);
            c.Skip(2);
            c.SwapFlaggedPoints(1);
            c.SwapLongs(4);
            c.SwapFlaggedPoints(3);
        });
    }
    RecordImage record(98);
    const bool threePoint = arc.m_kind == CVQArcShape::kThreePoint;
    VqdWriteState& state = FillShapeHead(context, arc, record, threePoint ? VqdKind::kThreePointArc : VqdKind::kArc);
    const LongPoint p1 = arc.m_points[threePoint ? 0 : 1];
    const LongPoint p2 = arc.m_points[2];
    record.PutByte(44, threePoint ? 2 : 0);
    record.PutFlaggedPoint(46, kVertex, centre);
    record.Put32(56, std::uint32_t(radii.x));
    record.Put32(60, std::uint32_t(FileAngle(reversed ? p2 : p1, centre)));
    record.Put32(64, std::uint32_t(FileAngle(reversed ? p1 : p2, centre)));
    record.PutFlaggedPoint(68, kVertex, p1);
    record.PutFlaggedPoint(78, kVertex, p2);
    if (threePoint)
        record.PutFlaggedPoint(88, kVertex, arc.m_points[1]);
    else
        record.PutFlaggedPoint(88, kNoVertex, LongPoint{});
    return WriteVqdRecord(state, arc, record, [](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.Skip(2);
        c.SwapFlaggedPoints(1);
        c.SwapLongs(3);
        c.SwapFlaggedPoints(3);
    });
}

std::unique_ptr<CVQShape> ReadVqdArc(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    c.SwapFlaggedPoints(1);
    c.SwapLongs(3);
    c.SwapFlaggedPoints(3);
    const RecordImage& r = reader.Record();
    const LongPoint centre = r.GetFlaggedPoint(46);
    const LongPoint p1 = r.GetFlaggedPoint(68);
    const LongPoint p2 = r.GetFlaggedPoint(78);
    std::unique_ptr<CVQArcShape> arc;
    switch (r.GetByte(44)) {
    case 0:
        arc = std::make_unique<CVQArcShape>(CVQArcShape::kRadial);
        arc->SetShapePoint(0, centre);
        arc->SetShapePoint(1, p1);
        arc->SetShapePoint(2, p2);
        break;
    case 2:
        arc = std::make_unique<CVQArcShape>(CVQArcShape::kThreePoint);
        arc->SetShapePoint(0, p1);
        arc->SetShapePoint(1, r.GetFlaggedPoint(88));
        arc->SetShapePoint(2, p2);
        break;
    default:
        throw ClassicFileDamaged(r.FileOffset() + 44);
    }
    // The stored start angle is the end point's when the arc runs clockwise.
    const std::int64_t difference = std::int64_t(r.GetS32(60)) - FileAngle(p1, centre);
    arc->m_direction = std::llabs(difference) > kPointTolerance ? CVQArcShape::kClockwise : CVQArcShape::kCounterClockwise;
    return arc;
}

std::unique_ptr<CVQShape> ReadVqdEllipticArc(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.Skip(2);
    c.SwapFlaggedPoints(1);
    c.SwapLongs(4);
    c.SwapFlaggedPoints(3);
    const RecordImage& r = reader.Record();
    const LongPoint centre = r.GetFlaggedPoint(46);
    auto arc = std::make_unique<CVQArcShape>(CVQArcShape::kElliptic);
    arc->SetShapePoint(0, centre);
    arc->SetShapePoint(1, r.GetFlaggedPoint(72));
    arc->SetShapePoint(2, r.GetFlaggedPoint(82));
    arc->SetShapePoint(3, centre + RotateVector(LongPoint{r.GetS32(56), r.GetS32(60)}, reader.Head().rotation));
    // The end points were stored from the start to the end whatever the
    // direction.
    arc->m_direction = CVQArcShape::kCounterClockwise;
    return arc;
}

// ---- parallel lines and polygons

int WriteVqdParallelLine(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& line = static_cast<const CVQParallelLine&>(shape);
    VqdWriteState& state = VqdWriteState::Of(context);
    const ParallelAttr& attr = line.GetParallelAttr();
    const LongPoint start = line.GetShapePoint(0);
    const LongPoint end = line.GetShapePoint(1);
    LongPoint a1 = start, b1 = end, a2 = start, b2 = end;
    FixedOffsetSegment(start, end, attr.m_width, attr.m_alignment, a1, b1, a2, b2);
    RecordImage record(112);
    state.PutHead(line, record, VqdKind::kParallelLine);
    state.PutParallel(attr, record, 40);
    record.PutFlaggedPoint(52, kVertex, start);
    record.PutFlaggedPoint(62, kBandCorner, a1);
    record.PutFlaggedPoint(72, kBandCorner, a2);
    record.PutFlaggedPoint(82, kVertex, end);
    record.PutFlaggedPoint(92, kBandCorner, b1);
    record.PutFlaggedPoint(102, kBandCorner, b2);
    return WriteVqdRecord(state, line, record, [](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.SwapLongs(1);
        c.SwapShorts(2);
        c.SwapFlaggedPoints(6);
    });
}

std::unique_ptr<CVQShape> ReadVqdParallelLine(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.SwapLongs(1);
    c.SwapShorts(2);
    c.SwapFlaggedPoints(6);
    const RecordImage& r = reader.Record();
    ParallelAttr attr{kPaintColor};
    reader.Context().ImportParallel(r, 40, attr);
    return std::make_unique<CVQParallelLine>(r.GetFlaggedPoint(52), r.GetFlaggedPoint(82), attr);
}

int WriteVqdParallelPolygon(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& polygon = static_cast<const CVQParallelPolygon&>(shape);
    const std::vector<LongPoint>& points = polygon.Points();
    const std::uint16_t n = Count16(points.size());
    RecordImage record(RecordSize(58, 30 * std::size_t(n)));
    std::vector<LongPoint> sideA, sideB;
    polygon.ComputeSides(sideA, sideB);
    sideA.resize(n, LongPoint{});
    sideB.resize(n, LongPoint{});
    VqdWriteState& state = FillShapeHead(context, polygon, record, VqdKind::kParallelPolygon);
    state.PutParallel(polygon.GetParallelAttr(), record, 44);
    record.PutByte(54, polygon.IsClosed() ? 1 : 0);
    record.Put16(56, n);
    for (std::size_t i = 0; i < n; ++i) {
        record.PutFlaggedPoint(58 + 10 * i, kVertex, points[i]);
        record.PutFlaggedPoint(58 + 10 * (n + i), kBandCorner, sideA[i]);
        record.PutFlaggedPoint(58 + 10 * (2 * std::size_t(n) + i), kBandCorner, sideB[i]);
    }
    return WriteVqdRecord(state, polygon, record, [&](ByteSwapCursor& c) {
        c.SwapShorts(4);
        c.SwapLongs(1);
        c.SwapShorts(1);
        c.Skip(2);
        c.SwapShorts(1);
        c.SwapFlaggedPoints(3 * int(n));
    });
}

std::unique_ptr<CVQShape> ReadVqdParallelPolygon(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(4);
    c.SwapLongs(1);
    c.SwapShorts(1);
    c.Skip(2);
    const std::size_t n = c.SwapShort();
    CheckedCount(reader, 58, 3 * n);
    c.SwapFlaggedPoints(int(3 * n));
    const RecordImage& r = reader.Record();
    ParallelAttr attr{kPaintColor};
    reader.Context().ImportParallel(r, 44, attr);
    auto polygon = std::make_unique<CVQParallelPolygon>(int(n), r.GetByte(54) != 0, attr);
    for (std::size_t i = 0; i < n; ++i)
        polygon->SetShapePoint(int(i), r.GetFlaggedPoint(58 + 10 * i));
    return polygon;
}

// ---- groups

int WriteVqdGroup(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& group = static_cast<const CVQGroupShape&>(shape);
    VqdWriteState& state = VqdWriteState::Of(context);
    // The members first, from the back (the list's tail) to the front, so
    // that they stand like a layer's objects; the group's list follows the
    // same order and leaves out members that wrote nothing.
    const auto previous = context.SetEnclosing(context.ShapeId(&group), false);
    std::vector<std::uint32_t> ids;
    int records = 0;
    const std::vector<CVQShape*>& members = group.GetMembers();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const int written = (*it)->ExportVQD(context);
        if (written > 0) {
            ids.push_back(context.ShapeId(*it));
            records += written;
        }
    }
    context.RestoreEnclosing(previous);
    if (ids.empty())
        return 0;
    const std::uint16_t m = Count16(ids.size());
    RecordImage record(RecordSize(42, 4 * std::size_t(m)));
    state.PutHead(group, record, VqdKind::kGroup);
    record.Put16(40, m);
    for (std::size_t i = 0; i < m; ++i)
        record.Put32(42 + 4 * i, ids[i]);
    return records + WriteVqdRecord(state, group, record, [&](ByteSwapCursor& c) {
               c.SwapShorts(1);
               c.SwapLongs(m);
           });
}

std::unique_ptr<CVQShape> ReadVqdGroup(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    const std::size_t m = c.SwapShort();
    reader.Record().Require(42, 4 * m);
    c.SwapLongs(int(m));
    // The members name the group as their enclosing object; the list here
    // says nothing more.
    return std::make_unique<CVQGroupShape>();
}

// ---- bitmaps

int WriteVqdBitmap(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& bitmap = static_cast<const CVQBitmap&>(shape);
    const RECT& source = bitmap.m_source;
    const auto fits = [](LONG v) { return v >= std::numeric_limits<std::int16_t>::min() && v <= std::numeric_limits<std::int16_t>::max(); };
    if (!fits(source.left) || !fits(source.top) || !fits(source.right) || !fits(source.bottom))
        throw ClassicWriteLimit("a bitmap larger than the format's pixel rectangles", ClassicLimit::kPictureSize);
    RecordImage record(94);
    VqdWriteState& state = FillShapeHead(context, bitmap, record, VqdKind::kBitmap);
    const LongRect& d = bitmap.m_destination;
    const LongPoint corners[4] = {{d.left, d.top}, {d.right, d.top}, {d.right, d.bottom}, {d.left, d.bottom}};
    for (std::size_t i = 0; i < 4; ++i)
        record.PutFlaggedPoint(44 + 10 * i, kNoVertex, corners[i]);
    record.Put16(84, std::uint16_t(source.top));
    record.Put16(86, std::uint16_t(source.left));
    record.Put16(88, std::uint16_t(source.bottom));
    record.Put16(90, std::uint16_t(source.right));
    const int index = context.AddBitmap(bitmap.GetImage());
    record.Put16(92, Count16(std::size_t(index)));
    return WriteVqdRecord(state, bitmap, record, [](ByteSwapCursor& c) {
        c.SwapShorts(2);
        c.SwapFlaggedPoints(4);
        c.SwapShorts(5);
    });
}

std::unique_ptr<CVQShape> ReadVqdBitmap(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.SwapFlaggedPoints(4);
    c.SwapShorts(5);
    const RecordImage& r = reader.Record();
    const LongPoint topLeft = r.GetFlaggedPoint(44);
    const LongPoint bottomRight = r.GetFlaggedPoint(64);
    VqdRecordReader::BitmapRecord placed;
    placed.destination = LongRect{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
    placed.source = RECT{r.GetS16(86), r.GetS16(84), r.GetS16(90), r.GetS16(88)};
    placed.index = r.Get16(92);
    reader.m_bitmap = placed;
    return nullptr;
}
