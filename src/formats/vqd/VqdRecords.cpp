// The .vqd record tables, the head, and the pen, fill and parallel-line
// values in their .vqd form (no opacity; palette references below 200;
// pattern numbers 1 to 71 for the document's first patterns, the file's
// pattern list beyond them).

#include "formats/vqd/VqdRecords.h"

#include "document/SolvaneDoc.h"
#include "formats/classic/ClassicLayerFiling.h"
#include "formats/classic/ClassicPixMaps.h"
#include "formats/classic/ClassicShapeRecords.h"
#include "formats/classic/ClassicWriteContext.h"
#include "formats/vqd/VqdKindRecords.h"
#include "model/LinkVertex.h"
#include "model/ShapeKinds.h"
#include "model/VQArea.h"
#include "model/VQBitmap.h"
#include "model/VQShape.h"
#include "platform/BitmapTable.h"

#include <algorithm>

namespace {

// Palette numbers from this one on are plain colours.
constexpr std::uint16_t kFirstPlainColorNumber = 200;
// What a pattern the format cannot carry becomes: a solid colour of these
// palette numbers.
constexpr std::uint16_t kFillFallbackColor = 1;
constexpr std::uint16_t kPenFallbackColor = 2;

// Where a placed bitmap's record names its entry of the bitmap list.
constexpr std::size_t kBitmapNumberAt = 92;

thread_local VqdWriteState* t_currentWrite = nullptr;

bool HasInfo(const CVQShape& shape)
{
    for (const CString& field : shape.GetInfoArray()) {
        if (!field.empty())
            return true;
    }
    return false;
}

bool HasAreaLabel(const CVQShape& shape)
{
    const CVQDimStr* label = shape.GetAttachedLabel();
    return label && IsShapeKind<CVQArea>(*label);
}

// The records .vqd lays out as .s55 does, written through .vqd's head and
// fill.
class VqdRecordOut final : public ClassicRecordOut {
public:
    explicit VqdRecordOut(VqdWriteState& state) : ClassicRecordOut(kVqdLayout), m_state(state) {}

    void PutHead(const CVQShape& shape, RecordImage& record, std::uint16_t kind) override
    {
        m_state.PutHead(shape, record, kind);
    }
    // The head names the object's own identifier; the identifier given
    // replaces it.
    void PutHeadAs(const CVQShape& shape, RecordImage& record, std::uint16_t kind, std::uint32_t id) override
    {
        m_state.PutHead(shape, record, kind);
        record.Put32(0, id);
    }
    void PutFill(const CVQShape& shape, RecordImage& record) override
    {
        m_state.PutFill(shape.GetFillModel(), record, Layout().headSize);
    }
    void SwapHead(ByteSwapCursor& cursor) override { cursor.SwapShapeHeader(); }
    void Finish(const CVQShape& shape, const RecordImage& record) override
    {
        m_state.Context().WriteRecord(record);
        WriteVqdExtraData(shape, m_state.Context());
    }
    void PutBand(const ParallelAttr& band, RecordImage& record, std::size_t at) override
    {
        m_state.PutParallel(band, record, at);
    }
    int WriteMember(const CVQShape& member) override { return ExportVqdRecords(member, m_state.Context()); }
    ClassicWriteContext& Context() override { return m_state.Context(); }

private:
    VqdWriteState& m_state;
};

// A placed bitmap with the image of the bitmap block its record names.
std::unique_ptr<CVQShape> ReadBitmap(ClassicRecordReader& reader)
{
    ClassicRecordIn in = SharedRecordIn(reader);
    const ClassicBitmapPlacement read = ClassicShapes::ReadBitmap(in);
    const ClassicReadContext& context = reader.Context();
    if (read.number >= context.m_bitmaps.size())
        throw ClassicFileDamaged(reader.Record().FileOffset() + kBitmapNumberAt);
    const ClassicReadContext::BitmapEntry& entry = context.m_bitmaps[read.number];
    std::optional<Dib> image = ParseBitmapBlock(context.m_file, entry.offset, entry.length, entry.pixMap);
    // A picture of a depth no reader takes leaves no object.
    if (!image || image->IsEmpty())
        return nullptr;
    // The source rectangle is kept within the picture; one that holds no
    // pixel of it takes the whole picture.
    const LONG width = image->Width();
    const LONG height = image->Height();
    RECT source{read.left, read.top, read.right, read.bottom};
    source.left = std::clamp<LONG>(source.left, 0, width);
    source.right = std::clamp<LONG>(source.right, 0, width);
    source.top = std::clamp<LONG>(source.top, 0, height);
    source.bottom = std::clamp<LONG>(source.bottom, 0, height);
    if (source.left >= source.right || source.top >= source.bottom)
        source = RECT{0, 0, width, height};
    const LongRect destination{read.corners[0].x, read.corners[0].y, read.corners[2].x, read.corners[2].y};
    return std::make_unique<CVQBitmap>(source, destination, BitmapTable::Add(std::move(*image)));
}

// The kinds written this layout's own way, beside the kinds both layouts
// write alike.
constexpr ClassicOwnWriters kOwnWriters{
    &WriteVqdText,
    &WriteVqdDimension,
    &WriteVqdDimension,
    &WriteVqdDimension,
    &WriteVqdDimension,
};

// Which record kinds make which objects, beside the kinds both layouts
// read alike.
constexpr ClassicReaderRow kReaders[] = {
    {ClassicKind::kBitmap, &ReadBitmap},
    {ClassicKind::kText, &ReadVqdText, false, true, false, true},
    {ClassicKind::kLinearDimension, &ReadVqdDimension, true, false, true},
    {ClassicKind::kLinearDimension + 1, &ReadVqdDimension, true, false, true},
    {ClassicKind::kLinearDimension + 2, &ReadVqdDimension, true, false, true},
    {ClassicKind::kLinearDimension + 3, &ReadVqdDimension, true, false, true},
    {ClassicKind::kRadiusDimension, &ReadVqdDimension, true, false, true},
    {ClassicKind::kDiameterDimension, &ReadVqdDimension, true, false, true},
    {ClassicKind::kCentreMark, &ReadVqdDimension, true, false, true},
    {ClassicKind::kAngularDimension, &ReadVqdDimension, true, false, true},
};

} // namespace

void WriteVqdTextRecord(const CVQShape& text, ClassicWriteContext& context)
{
    VqdRecordOut out(VqdWriteState::Of(context));
    ClassicShapes::WriteTextRecord(text, out);
}

// ---- the shape base's part

void WriteVqdExtraData(const CVQShape& shape, ClassicWriteContext& context)
{
    // The blocks are laid out as the .s55 records' are.
    context.ExportNativeCommon(shape);
}

std::int32_t ClassicWriteContext::CountShape(const CVQShape& shape)
{
    const std::int32_t number = m_shapeCount++;
    SetShapeNumber(shape, number);
    return number;
}

// ---- writing

VqdWriteState::VqdWriteState(ClassicWriteContext& context, const CSolvaneDoc& doc)
    : m_context(context), m_doc(doc), m_previous(t_currentWrite)
{
    // Own bitmaps are numbered past the numbers that name the document's
    // first patterns, so that none reads back as one of them.
    context.SetFirstOwnPatternNumber(kVqdDocumentPatternNumbers + 1);
    t_currentWrite = this;
}

VqdWriteState::~VqdWriteState()
{
    t_currentWrite = m_previous;
}

VqdWriteState& VqdWriteState::Of(ClassicWriteContext& context)
{
    for (VqdWriteState* state = t_currentWrite; state; state = state->m_previous) {
        if (&state->m_context == &context)
            return *state;
    }
    throw std::logic_error(".vqd records asked for outside a .vqd write");
}

void VqdWriteState::PutHead(const CVQShape& shape, RecordImage& record, std::uint16_t kind)
{
    record.Put32(0, m_context.ShapeId(&shape));
    record.Put16(4, kind);
    record.Put32(6, m_context.EnclosingId());
    record.Put32(10, std::uint32_t(shape.m_rotation));
    record.Put32(14, HasAreaLabel(shape) ? 1 : 0);
    const PenModel& pen = shape.GetPenModel();
    PutPen(pen, record, 18);
    record.PutPoint(26, shape.GetDatum());
    std::uint16_t flags = 0;
    if (shape.m_locked)
        flags |= ClassicHeadFlag::kLocked;
    if (shape.m_datumCode == CVQShape::kDatumCenter)
        flags |= ClassicHeadFlag::kDatumCentre;
    else if (shape.m_datumCode == CVQShape::kDatumCustom)
        flags |= ClassicHeadFlag::kDatumCustom;
    if (m_context.EnclosingId() != 0 && m_context.EnclosingIsCompound())
        flags |= ClassicHeadFlag::kCompoundPart;
    if (pen.m_flags & 0x40)
        flags |= ClassicHeadFlag::kPenStyle6;
    if (pen.m_flags & 0x80)
        flags |= ClassicHeadFlag::kPenStyle7;
    record.Put16(34, flags);
    record.Put32(36, HasInfo(shape) ? 1 : 0);
    m_context.CountShape(shape);
}

std::uint16_t VqdWriteState::PatternNumber(BYTE kind, std::int32_t value)
{
    if (kind == kPaintPattern) {
        // A position in the item list: the number of the pattern its item
        // names. A gradient, or a pattern past the numbers that name the
        // document's own, has no number (never a number taken modulo 256,
        // which would name another pattern).
        const auto& items = m_doc.Tables().m_packedItems;
        if (value < 0 || std::size_t(value) >= items.size())
            return 0;
        const CPackedItem& item = items[std::size_t(value)];
        if (item.GetKind() != CPackedItem::kPattern)
            return 0;
        const int index = item.GetTableIndex(&m_doc.Tables());
        if (index < 0 || index + 1 > kVqdDocumentPatternNumbers)
            return 0;
        return std::uint16_t(index + 1);
    }
    // An own bitmap goes into the file's pattern list after the document's
    // patterns, once per use.
    return m_context.OwnPatternNumber(DibHandle(value), 0x7FFF);
}

void VqdWriteState::PutFill(const FillModel& fill, RecordImage& record, std::size_t offset)
{
    std::uint16_t kind = 0;
    std::uint16_t value = 0;
    switch (fill.m_kind) {
    case kPaintColor:
        kind = 1;
        value = m_context.PaletteNumber(COLORREF(fill.m_value));
        break;
    case kPaintPattern:
    case kPaintBitmap:
        value = PatternNumber(fill.m_kind, fill.m_value);
        kind = 2;
        if (value == 0) {
            kind = 1;
            value = kFillFallbackColor;
        }
        break;
    default:
        break;
    }
    record.Put16(offset, kind);
    record.Put16(offset + 2, value);
}

void VqdWriteState::PutPen(const PenModel& pen, RecordImage& record, std::size_t offset)
{
    BYTE kind = 0;
    std::uint16_t value = 0;
    switch (pen.m_kind) {
    case kPaintColor:
        kind = 1;
        value = m_context.PaletteNumber(COLORREF(pen.m_value));
        break;
    case kPaintPattern:
    case kPaintBitmap:
        value = PatternNumber(pen.m_kind, pen.m_value);
        kind = 3;
        if (value == 0) {
            kind = 1;
            value = kPenFallbackColor;
        }
        break;
    default:
        break;
    }
    PutClassicPen(pen, kind, value, false, record, offset);
}

void VqdWriteState::PutParallel(const ParallelAttr& attr, RecordImage& record, std::size_t offset)
{
    PutFill(attr.m_fill, record, offset);
    PutClassicBandShape(attr, record, offset + 4);
}

int ExportVqdRecords(const CVQShape& shape, ClassicWriteContext& context)
{
    const ClassicShapeWriter writer = FindClassicWriter(shape, kOwnWriters);
    if (writer.shared) {
        VqdRecordOut out(VqdWriteState::Of(context));
        return writer.shared(shape, out);
    }
    if (writer.own)
        return writer.own(shape, context);
    throw VqdKindUnknown(shape.GetRuntimeClass()->m_lpszClassName);
}

// ---- reading

COLORREF VqdReadContext::ImportColor(std::uint16_t number, ULONGLONG) const
{
    if (number < kFirstPlainColorNumber)
        return COLORREF(kPaletteIndexFlag + (std::int32_t(number) - 1));
    const std::size_t entry = std::size_t(number) - 1;
    if (entry >= m_palette.size())
        return RGB(0, 0, 0);
    const PALETTEENTRY& e = m_palette[entry];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

void VqdReadContext::ImportPatternNumber(const RecordImage& record, std::size_t offset, std::uint16_t number,
                                         BYTE& kind, std::int32_t& value) const
{
    kind = kPaintNone;
    value = 0;
    if (number == 0)
        return;
    if (number <= kVqdDocumentPatternNumbers) {
        if (m_named.test(number) && m_doc) {
            kind = kPaintPattern;
            value = ItemOfPattern(number - 1);
        }
        return;
    }
    if (number < m_patterns.size() && m_patterns[number]) {
        kind = kPaintBitmap;
        value = std::int32_t(BitmapTable::Add(Dib(*m_patterns[number])));
        return;
    }
    // A number past the document's own patterns names an element of the
    // file's list; one the list does not have is no drawing's.
    if (number > kVqdDocumentPatternNumbers)
        throw ClassicFileDamaged(record.FileOffset() + offset);
}

std::int32_t VqdReadContext::ItemOfPattern(int index) const
{
    if (m_itemOfPattern.empty()) {
        m_itemOfPattern.assign(kVqdDocumentPatternNumbers, -1);
        for (std::size_t i = 0; i < m_doc->Tables().m_packedItems.size(); ++i) {
            const CPackedItem& item = m_doc->Tables().m_packedItems[i];
            const int entry = item.GetKind() == CPackedItem::kPattern ? item.GetTableIndex(TablesOf(m_doc)) : -1;
            if (entry >= 0 && entry < kVqdDocumentPatternNumbers && m_itemOfPattern[size_t(entry)] < 0)
                m_itemOfPattern[size_t(entry)] = std::int32_t(i);
        }
    }
    std::int32_t& position = m_itemOfPattern[size_t(index)];
    if (position < 0) {
        position = std::int32_t(m_doc->Tables().m_packedItems.size() + m_newItems.size());
        m_newItems.push_back(index);
    }
    return position;
}

const ClassicReaderRow* FindVqdReader(std::uint16_t kind)
{
    return FindClassicReader(kReaders, kind);
}
