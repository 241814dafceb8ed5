// The .s55 records of parallel lines, parallel polygons and compound
// outlines. Offsets are those of the record after its length; 0 to 41 are
// the head.
//
// The parallel records are converted by steps that do not line up with all
// their fields (the band's width straddles a 32-bit and a 16-bit step, the
// points lie two bytes off their steps); the files hold what those steps
// make of the memory layout, and reading applies the same steps before it
// takes the fields at their memory offsets.

#include "formats/classic/NativeKindRecords.h"

#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/Edge.h"
#include "model/ParallelBand.h"
#include "model/VQMetaPolyShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"

namespace {

constexpr BYTE kVertex = 0x81;
constexpr BYTE kSidePoint = 0x90;

constexpr std::size_t kParallelLineSize = 116;

// The steps of a parallel line's record after its head.
void SwapParallelLine(ByteSwapCursor& c)
{
    c.SwapShorts(2);
    c.SwapLongs(1);
    c.SwapShorts(2);
    c.SwapFlaggedPoints(6);
    c.Skip(2);
}

// The steps of a parallel polygon's record of n vertices after its head.
void SwapParallelPolygon(ByteSwapCursor& c, int n)
{
    c.SwapShorts(3);
    c.SwapShorts(2);
    c.SwapLongs(1);
    c.SwapShorts(1);
    c.Skip(2);
    c.SwapShorts(1);
    c.SwapFlaggedPoints(3 * n);
    c.Skip(2);
}

// The steps of a compound outline's record of m parts after its head.
void SwapCompoundOutline(ByteSwapCursor& c, int m)
{
    c.SwapShorts(3);
    c.SwapLongPoints(1);
    c.Skip(2);
    c.SwapShorts(3);
    c.SwapLongs(m);
}

} // namespace

// ---- parallel lines

int WriteParallelLine(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& line = static_cast<const CVQParallelLine&>(shape);
    RecordImage record(kParallelLineSize);
    context.WriteNativeHead(line, record, NativeKind::kParallelLine);
    context.ExportNativeParallel(line.m_parallel, record, 42);
    const BandSides sides = BandSidesOf(line.m_ends[0], line.m_ends[1], line.m_parallel);
    record.PutFlaggedPoint(56, kVertex, line.m_ends[0]);
    record.PutFlaggedPoint(66, kSidePoint, sides.a0);
    record.PutFlaggedPoint(76, kSidePoint, sides.b0);
    record.PutFlaggedPoint(86, kVertex, line.m_ends[1]);
    record.PutFlaggedPoint(96, kSidePoint, sides.a1);
    record.PutFlaggedPoint(106, kSidePoint, sides.b1);
    return WriteNativeRecord(context, line, record, &SwapParallelLine);
}

std::unique_ptr<CVQShape> ReadParallelLine(NativeRecordReader& reader)
{
    SwapParallelLine(reader.Cursor());
    const RecordImage& r = reader.Record();
    ParallelAttr attr(kPaintColor);
    reader.Context().ImportNativeParallel(r, 42, attr);
    // The side points follow from the ends and the band.
    return std::make_unique<CVQParallelLine>(r.GetFlaggedPoint(56), r.GetFlaggedPoint(86), attr);
}

// ---- parallel polygons

int WriteParallelPolygon(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& polygon = static_cast<const CVQParallelPolygon&>(shape);
    const std::vector<LongPoint>& points = polygon.Points();
    const std::size_t n = points.size();
    if (n > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record", ClassicLimit::kObjectSize);
    RecordImage record(64 + 30 * n);
    context.WriteNativeHead(polygon, record, NativeKind::kParallelPolygon);
    context.ExportNativeFill(polygon.GetFillModel(), record, 42);
    context.ExportNativeParallel(polygon.m_parallel, record, 48);
    record.PutByte(60, polygon.IsClosed() ? 1 : 0);
    record.Put16(62, std::uint16_t(n));
    std::vector<LongPoint> sideA, sideB;
    polygon.ComputeSides(sideA, sideB);
    for (std::size_t i = 0; i < n; ++i) {
        record.PutFlaggedPoint(64 + 10 * i, kVertex, points[i]);
        record.PutFlaggedPoint(64 + 10 * (n + i), kSidePoint, i < sideA.size() ? sideA[i] : points[i]);
        record.PutFlaggedPoint(64 + 10 * (2 * n + i), kSidePoint, i < sideB.size() ? sideB[i] : points[i]);
    }
    return WriteNativeRecord(context, polygon, record,
                             [&](ByteSwapCursor& c) { SwapParallelPolygon(c, int(n)); });
}

std::unique_ptr<CVQShape> ReadParallelPolygon(NativeRecordReader& reader)
{
    RecordImage& r = reader.Record();
    // No step converts the count: it stays in memory order in the file.
    const std::size_t n = r.Get16(62);
    r.Require(64, 30 * n);
    SwapParallelPolygon(reader.Cursor(), int(n));
    ParallelAttr attr(kPaintColor);
    reader.Context().ImportNativeParallel(r, 48, attr);
    auto polygon = std::make_unique<CVQParallelPolygon>(int(n), r.GetByte(60) != 0, attr);
    // The side points follow from the vertices and the band.
    for (std::size_t i = 0; i < n; ++i)
        polygon->SetShapePoint(int(i), r.GetFlaggedPoint(64 + 10 * i));
    return polygon;
}

// ---- compound outlines

// The outline's record, then one part per edge (a line, an arc or a Bézier
// curve with the outline's pen), each naming the outline as its container.
// The parts are made for the write only and live until it ends, so that
// their identifiers stay their own.
int WriteCompoundOutline(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& outline = static_cast<const CVQMetaPolyShape&>(shape);
    const CEdgeList& edges = outline.Edges();
    const std::size_t m = edges.size();
    if (m > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record", ClassicLimit::kObjectSize);
    std::vector<CVQShape*> parts;
    parts.reserve(m);
    for (const auto& edge : edges) {
        std::unique_ptr<CVQShape> part(edge->CreateShape());
        part->CopyPenModelFrom(outline.GetPenModel());
        part->UpdateExtents();
        part->SetDatumCode(CVQShape::kDatumDefault);
        parts.push_back(part.get());
        context.KeepPart(std::move(part));
    }

    RecordImage record(64 + 4 * m);
    // The outline's head first: its records come before its parts'.
    context.WriteNativeHead(outline, record, NativeKind::kCompoundOutline);
    context.ExportNativeFill(outline.GetFillModel(), record, 42);
    record.PutPoint(48, m > 0 ? edges.front()->m_start : LongPoint{});
    record.PutByte(56, outline.IsClosed() ? 1 : 0);
    record.Put16(58, std::uint16_t(m));
    record.Put16(62, std::uint16_t(m));
    for (std::size_t i = 0; i < m; ++i)
        record.Put32(64 + 4 * i, context.ShapeId(parts[i]));
    int written = WriteNativeRecord(context, outline, record,
                                    [&](ByteSwapCursor& c) { SwapCompoundOutline(c, int(m)); });

    const auto previous = context.SetEnclosing(context.ShapeId(&outline), true);
    for (CVQShape* part : parts)
        written += ExportNativeRecords(*part, context);
    context.RestoreEnclosing(previous);
    return written;
}

std::unique_ptr<CVQShape> ReadCompoundOutline(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.SwapLongPoints(1);
    c.Skip(2);
    const int m = c.SwapShort();
    c.SwapShorts(2);
    c.SwapLongs(m);
    // The parts name the outline; its list of them is not needed to find
    // them.
    auto outline = std::make_unique<CVQMetaPolyShape>();
    reader.Layer().outlines.push_back(
        {outline.get(), reader.Head().id, reader.Head().flags, reader.Record().GetPoint(48)});
    return outline;
}
