// The .s55 records of dimension texts and area labels.
//
// A dimension text that stands in a layer (a dimension line's) writes one
// record of kind 99 naming its owner. An area label writes two: a record
// of kind 0x805E naming the object it measures, and a text record of kind
// 99 whose identifier is the label's + 1 and which names the label. Owners
// are found after the whole layer has been read, so a label or text whose
// record comes before its owner's (it lies behind the owner) is restored
// as well as one that comes after.

#include "formats/classic/NativeKindRecords.h"

#include "dims/VQArea.h"
#include "dims/VQDimLine.h"
#include "dims/VQDimStr.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"

namespace {

constexpr std::size_t kTextRecordSize = 102;
constexpr std::size_t kAreaRecordSize = 64;
constexpr std::size_t kValueSlot = 24;
// Text kinds of the text record: 2 (+ attached) for a dimension line's
// text, 6 (+ attached) for an area label's.
constexpr std::uint16_t kDimensionTextKind = 2;
constexpr std::uint16_t kAreaTextKind = 6;

// The dimension line's record and the bits of its flags word.
constexpr std::size_t kDimLineRecordSize = 82;
constexpr std::uint16_t kDimLineShownLabel = 0x01;
constexpr std::uint16_t kDimLineAlways = 0x02;
constexpr std::uint16_t kDimLineStyleMask = 0x18;
constexpr std::uint16_t kDimLineStyleAlong = 0x10;
constexpr std::uint16_t kDimLineStyleAbove = 0x18;

void SwapDimensionLine(ByteSwapCursor& c)
{
    c.SwapShorts(1);
    c.SwapFlaggedPoints(2);
    c.SwapShorts(1);
    c.Skip(12);
    c.SwapLongs(1);
}

// The text record, under the given identifier.
void WriteTextRecord(ClassicWriteContext& context, const CVQDimStr& text, std::uint32_t id, std::uint16_t textKind,
                     std::uint32_t owner)
{
    RecordImage record(kTextRecordSize);
    context.WriteNativeHeadAs(text, record, NativeKind::kDimensionText, id);
    context.ExportNativeFill(text.GetFillModel(), record, 42);
    record.Put16(48, std::uint16_t(textKind + (text.m_attached ? 1 : 0)));
    const ClassicTextStyle style = context.ExportTextStyle(text.m_font);
    record.Put16(50, std::uint16_t(style.fontNumber));
    record.Put16(52, std::uint16_t(style.size));
    record.PutFlaggedPoint(54, 0x81, text.m_anchor);
    record.PutFlaggedPoint(64, 0x81, LongPoint{});
    record.Put32(74, owner);
    PutPascalString(record, 78, kValueSlot, text.m_value);
    WriteNativeRecord(context, text, record, [](ByteSwapCursor& c) {
        c.SwapShorts(3);
        c.SwapShorts(3);
        c.SwapFlaggedPoints(2);
        c.SwapLongs(1);
        c.Skip(kValueSlot);
    });
}

void SwapTextRecord(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(3);
    c.SwapShorts(3);
    c.SwapFlaggedPoints(2);
    c.SwapLongs(1);
    c.Skip(kValueSlot);
}

// The text record's fields into a label: font and size (no style bits),
// the position (the first stored point plus the second) and the value.
void ReadTextFields(NativeRecordReader& reader, CVQDimStr& label, CString& value)
{
    const RecordImage& r = reader.Record();
    reader.Context().ImportTextStyle(r.GetS16(50), r.GetS16(52), 0, label.m_font);
    label.SetShapePoint(0, r.GetFlaggedPoint(54) + r.GetFlaggedPoint(64));
    value = GetPascalString(r, 78, kValueSlot);
}

} // namespace

int WriteDimensionText(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& text = static_cast<const CVQDimStr&>(shape);
    const std::uint32_t id = context.ShapeId(&text);
    WriteTextRecord(context, text, id, kDimensionTextKind, context.ShapeId(text.m_pOwner));
    return 1;
}

int WriteAreaLabel(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& label = static_cast<const CVQArea&>(shape);
    const std::uint32_t id = context.ShapeId(&label);
    RecordImage record(kAreaRecordSize);
    context.WriteNativeHead(label, record, NativeKind::kAreaLabel);
    record.Put16(42, label.m_attached ? 1 : 0);
    record.Put32(56, context.ShapeId(label.m_pOwner));
    record.Put32(60, id + 1);
    WriteNativeRecord(context, label, record, [](ByteSwapCursor& c) {
        c.SwapShorts(1);
        c.Skip(12);
        c.SwapLongs(2);
    });
    WriteTextRecord(context, label, id + 1, kAreaTextKind, id);
    return 2;
}

std::unique_ptr<CVQShape> ReadAreaLabel(NativeRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(1);
    c.Skip(12);
    c.SwapLongs(2);
    const RecordImage& r = reader.Record();
    NativeLayerState& layer = reader.Layer();
    // The label waits for its text record; the object it measures is found
    // when the layer is complete.
    NativeLayerState::PendingLabel pending;
    pending.area = true;
    pending.ownerId = r.Get32(56);
    pending.labelId = reader.Head().id;
    pending.firstNumber = reader.ShapeNumber();
    layer.waitingAreas[pending.labelId] = layer.labels.size();
    layer.labels.push_back(pending);
    layer.waitingAreaObjects[pending.labelId] = std::make_unique<CVQArea>((r.Get16(42) & 1) != 0, nullptr);
    return nullptr;
}

std::unique_ptr<CVQShape> TakeClassicLabelText(NativeLayerState& layer, std::uint32_t owner, bool alongFlag,
                                               std::int32_t& linkNumber,
                                               const std::function<void(CVQDimStr&, CString&)>& readFields)
{
    const auto waiting = layer.waitingAreas.find(owner);
    if (waiting != layer.waitingAreas.end()) {
        const std::size_t index = waiting->second;
        layer.waitingAreas.erase(waiting);
        auto object = layer.waitingAreaObjects.find(owner);
        if (object == layer.waitingAreaObjects.end())
            return nullptr;
        std::unique_ptr<CVQShape> label = std::move(object->second);
        layer.waitingAreaObjects.erase(object);
        auto* area = static_cast<CVQArea*>(label.get());
        readFields(*area, layer.labels[index].value);
        layer.labels[index].label = area;
        // The writer numbered the label's links with its first record.
        linkNumber = layer.labels[index].firstNumber;
        return label;
    }
    auto text = std::make_unique<CVQDimStr>(alongFlag, nullptr);
    NativeLayerState::PendingLabel pending;
    pending.area = false;
    pending.ownerId = owner;
    readFields(*text, pending.value);
    pending.label = text.get();
    layer.labels.push_back(pending);
    return text;
}

std::unique_ptr<CVQShape> ReadDimensionText(NativeRecordReader& reader)
{
    SwapTextRecord(reader);
    const RecordImage& r = reader.Record();
    return TakeClassicLabelText(reader.Layer(), r.Get32(74), (r.Get16(48) & 1) != 0, reader.m_linkNumber,
                                [&](CVQDimStr& text, CString& value) { ReadTextFields(reader, text, value); });
}

// ---- dimension lines
//
// The line's text style travels in its own record's flags (0x10 for a
// text along the line, 0x18 above it), where every file has it, and is
// read back from there; a style below the line has no bits and reads as
// an upright text. The angle lock is read back as a line's is.

int WriteDimensionLine(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& line = static_cast<const CVQDimLine&>(shape);
    RecordImage record(kDimLineRecordSize);
    context.WriteNativeHead(line, record, NativeKind::kDimensionLine);
    record.Put16(42, std::uint16_t(line.m_angleLock));
    record.PutFlaggedPoint(44, 0x81, line.m_ends[0]);
    record.PutFlaggedPoint(54, 0x81, line.m_ends[1]);
    std::uint16_t flags = kDimLineAlways;
    if (line.GetShownAreaLabel())
        flags |= kDimLineShownLabel;
    if (line.m_textStyle == CVQDimLine::kAlong)
        flags |= kDimLineStyleAlong;
    else if (line.m_textStyle == CVQDimLine::kAbove)
        flags |= kDimLineStyleAbove;
    record.Put16(64, flags);
    record.Put32(78, line.GetAttachedLabel() ? context.ShapeId(line.GetAttachedLabel()) : 0);
    return WriteNativeRecord(context, line, record, &SwapDimensionLine);
}

std::unique_ptr<CVQShape> ReadDimensionLine(NativeRecordReader& reader)
{
    SwapDimensionLine(reader.Cursor());
    const RecordImage& r = reader.Record();
    const std::uint16_t flags = r.Get16(64);
    std::int16_t style = CVQDimLine::kUnrotated;
    if ((flags & kDimLineStyleMask) == kDimLineStyleAbove)
        style = CVQDimLine::kAbove;
    else if ((flags & kDimLineStyleMask) == kDimLineStyleAlong)
        style = CVQDimLine::kAlong;
    auto line = std::make_unique<CVQDimLine>(r.GetFlaggedPoint(44), r.GetFlaggedPoint(54), style);
    line->m_angleLock = r.GetS16(42);
    return line;
}
