// The .vqd records of parallel lines and polygons, groups and bitmaps (the
// kinds .s55 lays out alike are in formats/classic/ClassicShapeRecords.cpp).
// Offsets are those of the record after its length; 0 to 39 are the head,
// 40 to 43 the fill of the objects that have one.

#include "formats/vqd/VqdKindRecords.h"

#include "model/VQBitmap.h"
#include "model/VQGroupShape.h"
#include "model/VQParallelLine.h"
#include "model/VQParallelPolygon.h"

#include <limits>
#include <string>

namespace {

// Flags of the flagged points.
constexpr BYTE kVertex = 0x81;
constexpr BYTE kNoVertex = 0x00;
constexpr BYTE kBandCorner = 0x90;

constexpr std::size_t kFillAt = 40;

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

} // namespace

int WriteVqdNothing(const CVQShape&, ClassicWriteContext&)
{
    return 0;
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
