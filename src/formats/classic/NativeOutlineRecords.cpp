// The .s55 records of compound outlines. Offsets are those of the record
// after its length; 0 to 41 are the head.

#include "formats/classic/NativeKindRecords.h"

#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/Edge.h"
#include "model/VQMetaPolyShape.h"

namespace {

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
