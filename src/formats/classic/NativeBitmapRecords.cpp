// How .s55 makes the object of a placed bitmap's record (its fields are
// read as .vqd's are, in ClassicShapeRecords.cpp). A bitmap's source is
// kept in the record in the pixels of its block's bounds, which are taken
// off.

#include "formats/classic/NativeKindRecords.h"

#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicReadContext.h"
#include "model/VQBitmap.h"
#include "platform/BitmapTable.h"

#include <optional>

namespace {

// Where the bounds of a block's PixMap or BitMap begin (after the block's
// length, the base address and the row length): top, then left.
constexpr std::size_t kBlockBoundsAt = 10;

} // namespace

// ---- placed bitmaps

std::unique_ptr<CVQShape> ReadBitmap(ClassicRecordReader& reader)
{
    ClassicRecordIn in = SharedRecordIn(reader);
    const ClassicBitmapPlacement placed = ClassicShapes::ReadBitmap(in);
    const RecordImage& r = reader.Record();
    const ClassicReadContext& context = reader.Context();
    if (placed.number >= context.m_bitmaps.size())
        throw ClassicFileDamaged(r.FileOffset() + placed.numberAt);
    const ClassicReadContext::BitmapEntry& entry = context.m_bitmaps[placed.number];
    std::optional<Dib> picture = ParseBitmapBlock(context.m_file, entry.offset, entry.length, entry.pixMap);
    // A picture of a depth this program does not take: no object.
    if (!picture)
        return nullptr;
    // ParseBitmapBlock has checked the block's head to lie in the file.
    const BYTE* bounds = context.m_file.data() + entry.offset + kBlockBoundsAt;
    const std::int16_t boundsTop = std::int16_t(GetBE16(bounds));
    const std::int16_t boundsLeft = std::int16_t(GetBE16(bounds + 2));
    RECT source;
    source.left = placed.left - boundsLeft;
    source.top = placed.top - boundsTop;
    source.right = placed.right - boundsLeft;
    source.bottom = placed.bottom - boundsTop;
    LongRect destination;
    destination.SetFromPoints(placed.corners[0], placed.corners[2]);
    return std::make_unique<CVQBitmap>(source, destination, BitmapTable::Add(std::move(*picture)));
}
