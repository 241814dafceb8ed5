// The .s55 records of groups and placed bitmaps. Offsets are those of the
// record after its length; 0 to 41 are the head.
//
// A group writes its members first, from its last member to its first,
// each naming the group in its head, and then its own record listing the
// members that wrote a record. Reading gathers the members by the group
// their heads name; the layer's end puts them into their groups.

#include "formats/classic/NativeKindRecords.h"

#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/VQBitmap.h"
#include "model/VQGroupShape.h"
#include "platform/BitmapTable.h"

#include <vector>

namespace {

constexpr std::size_t kGroupHeadSize = 44;
constexpr std::size_t kBitmapRecordSize = 98;
constexpr std::size_t kCornersAt = 48;
constexpr std::size_t kSourceAt = 88;
constexpr std::size_t kBitmapNumberAt = 96;
// Where the bounds of a block's PixMap or BitMap begin (after the block's
// length, the base address and the row length): top, then left.
constexpr std::size_t kBlockBoundsAt = 10;

void SwapBitmap(ByteSwapCursor& c)
{
    c.SwapShorts(3);
    c.SwapFlaggedPoints(4);
    c.SwapLongs(2);
    c.SwapShorts(1);
}

} // namespace

// ---- groups

int WriteGroup(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& group = static_cast<const CVQGroupShape&>(shape);
    const std::uint32_t id = context.ShapeId(&group);
    const auto previous = context.SetEnclosing(id, false);
    std::vector<std::uint32_t> written;
    int records = 0;
    const std::vector<CVQShape*>& members = group.GetMembers();
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        if (!*it)
            continue;
        const int n = ExportNativeRecords(**it, context);
        if (n > 0) {
            written.push_back(context.ShapeId(*it));
            records += n;
        }
    }
    context.RestoreEnclosing(previous);
    // A group of nothing written is no object in the file.
    if (written.empty())
        return 0;
    if (written.size() > 0xFFFF)
        throw ClassicWriteLimit("a group of more members than its record counts", ClassicLimit::kGroupMembers);
    RecordImage record(kGroupHeadSize + 4 * written.size());
    context.WriteNativeHead(group, record, NativeKind::kGroup);
    record.Put16(42, std::uint16_t(written.size()));
    for (std::size_t i = 0; i < written.size(); ++i)
        record.Put32(kGroupHeadSize + 4 * i, written[i]);
    const int m = int(written.size());
    return records + WriteNativeRecord(context, group, record, [m](ByteSwapCursor& c) {
        c.SwapShorts(1);
        c.SwapLongs(m);
    });
}

std::unique_ptr<CVQShape> ReadGroup(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(1);
    const std::uint16_t m = reader.Record().Get16(42);
    // The member list is not needed: members name their group.
    c.SwapLongs(m);
    auto group = std::make_unique<CVQGroupShape>();
    reader.Layer().groups.push_back({group.get(), reader.Head().id});
    return group;
}

// ---- placed bitmaps

int WriteBitmap(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& bitmap = static_cast<const CVQBitmap&>(shape);
    RecordImage record(kBitmapRecordSize);
    context.WriteNativeHead(bitmap, record, NativeKind::kBitmap);
    context.ExportNativeFill(bitmap.GetFillModel(), record, 42);
    for (int i = 0; i < 4; ++i)
        record.PutFlaggedPoint(kCornersAt + 10 * std::size_t(i), 0, bitmap.m_destination.GetCorner(i));
    // Left, top, right, bottom in memory; the two 32-bit steps turn them
    // into top, left, bottom, right.
    record.Put16(kSourceAt, std::uint16_t(bitmap.m_source.left));
    record.Put16(kSourceAt + 2, std::uint16_t(bitmap.m_source.top));
    record.Put16(kSourceAt + 4, std::uint16_t(bitmap.m_source.right));
    record.Put16(kSourceAt + 6, std::uint16_t(bitmap.m_source.bottom));
    const int number = context.AddBitmap(bitmap.GetImage());
    if (number > 0xFFFF)
        throw ClassicWriteLimit("more bitmaps than a bitmap record numbers", ClassicLimit::kPictures);
    record.Put16(kBitmapNumberAt, std::uint16_t(number));
    return WriteNativeRecord(context, bitmap, record, &SwapBitmap);
}

std::unique_ptr<CVQShape> ReadBitmap(NativeRecordReader& reader)
{
    SwapBitmap(reader.Cursor());
    const RecordImage& r = reader.Record();
    const ClassicReadContext& context = reader.Context();
    const std::uint16_t number = r.Get16(kBitmapNumberAt);
    if (number >= context.m_bitmaps.size())
        throw ClassicFileDamaged(r.FileOffset() + kBitmapNumberAt);
    const ClassicReadContext::BitmapEntry& entry = context.m_bitmaps[number];
    std::optional<Dib> picture = ParseBitmapBlock(context.m_file, entry.offset, entry.length, entry.pixMap);
    // A picture of a depth this program does not take: no object.
    if (!picture)
        return nullptr;
    // ParseBitmapBlock has checked the block's head to lie in the file.
    const BYTE* bounds = context.m_file.data() + entry.offset + kBlockBoundsAt;
    const std::int16_t boundsTop = std::int16_t(GetBE16(bounds));
    const std::int16_t boundsLeft = std::int16_t(GetBE16(bounds + 2));
    RECT source;
    source.left = r.GetS16(kSourceAt) - boundsLeft;
    source.top = r.GetS16(kSourceAt + 2) - boundsTop;
    source.right = r.GetS16(kSourceAt + 4) - boundsLeft;
    source.bottom = r.GetS16(kSourceAt + 6) - boundsTop;
    LongRect destination;
    destination.SetFromPoints(r.GetFlaggedPoint(kCornersAt), r.GetFlaggedPoint(kCornersAt + 20));
    return std::make_unique<CVQBitmap>(source, destination, BitmapTable::Add(std::move(*picture)));
}
