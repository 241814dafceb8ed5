// The .vqd records of associative dimensions, dimension lines, dimension
// texts, area labels and compound outlines. Offsets are those of the
// record after its length; 0 to 39 are the head.
//
// A dimension's record holds the fill of its text at 40 and, from the
// text kind word at 44 on, the part the .s55 dimension records share
// (ClassicDimensionRecords.h). The head's end-mark byte holds the two end
// marks (the first in the low nibble). The format's round-off travels in
// bits 8 to 11 of the word at 44, beside the text kind 2 in its low bits,
// so that the head's flags keep the pen's style and never mark a dimension
// as a part of a compound outline; a file whose word holds only the text
// kind reads as round-off 0.
//
// A dimension line's text style travels in bits 3 and 4 of its own
// record's word at 62 (0x10 along the line, 0x18 above it) and is read
// back from there.

#include "formats/vqd/VqdKindRecords.h"

#include "dims/VQArea.h"
#include "dims/VQAssocDim.h"
#include "dims/VQDimLine.h"
#include "dims/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/Edge.h"
#include "model/VQMetaPolyShape.h"

namespace {

constexpr BYTE kVertex = 0x81;
constexpr std::size_t kFillAt = 40;
constexpr std::size_t kEndMarksAt = 22;

// The dimension's shared part starts at its text kind word.
constexpr std::size_t kDimensionAt = 44;
constexpr std::uint16_t kDimensionTextKind = 2;
constexpr std::uint16_t kRoundOffBits = 0x0F00;

// The text record (kind 99) and the area label's first record.
constexpr std::size_t kTextRecordSize = 98;
constexpr std::size_t kValueSlot = 24;
constexpr std::uint16_t kAreaTextKind = 6;
constexpr std::size_t kAreaRecordSize = 62;

// The dimension line's record and the bits of its word at 62.
constexpr std::size_t kDimLineRecordSize = 80;
constexpr std::uint16_t kDimLineShownLabel = 0x01;
constexpr std::uint16_t kDimLineAlways = 0x02;
constexpr std::uint16_t kDimLineStyleMask = 0x18;
constexpr std::uint16_t kDimLineStyleAlong = 0x10;
constexpr std::uint16_t kDimLineStyleAbove = 0x18;

FillModel NoFill()
{
    FillModel fill;
    fill.m_kind = kPaintNone;
    fill.m_value = 0;
    return fill;
}

// The record kind of a dimension and its layout.
std::uint16_t DimensionKind(const CVQAssocDim& dim, ClassicDim::Layout layout)
{
    switch (layout) {
    case ClassicDim::Layout::kRadial:
        return static_cast<const CVQRadialDim&>(dim).IsDiameter() ? VqdKind::kDiameterDim : VqdKind::kRadiusDim;
    case ClassicDim::Layout::kAngular:
        return VqdKind::kAngularDim;
    case ClassicDim::Layout::kCentreMark:
        return VqdKind::kCentreMark;
    case ClassicDim::Layout::kLinear:
        break;
    }
    const auto* linear = dynamic_cast<const CVQLineDim*>(&dim);
    if (!linear || linear->m_kind < CVQLineDim::kHorizontal || linear->m_kind > CVQLineDim::kPerpendicular)
        throw ClassicWriteLimit("a linear dimension of a kind the format does not have", ClassicLimit::kDimensionKind);
    return std::uint16_t(VqdKind::kLinearDimFirst + linear->m_kind);
}

// The steps of the text record after its head.
void SwapTextRecord(ByteSwapCursor& c)
{
    c.SwapShorts(2);
    c.SwapShorts(3);
    c.SwapFlaggedPoints(2);
    c.SwapLongs(1);
    c.Skip(kValueSlot);
}

// The text record of a label under the given identifier, owned by owner.
// Its head is the label's; the label's links keep the number of its first
// record.
int WriteTextRecord(ClassicWriteContext& context, const CVQDimStr& text, std::uint32_t id, std::uint16_t textKind,
                    std::uint32_t owner)
{
    VqdWriteState& state = VqdWriteState::Of(context);
    RecordImage record(kTextRecordSize);
    state.PutHead(text, record, VqdKind::kDimensionText);
    record.Put32(0, id);
    state.PutFill(text.GetFillModel(), record, kFillAt);
    record.Put16(44, std::uint16_t(textKind + (text.m_attached ? 1 : 0)));
    const ClassicTextStyle style = context.ExportTextStyle(text.m_font);
    record.Put16(46, std::uint16_t(style.fontNumber));
    record.Put16(48, std::uint16_t(style.size));
    record.PutFlaggedPoint(50, kVertex, text.m_anchor);
    record.PutFlaggedPoint(60, kVertex, LongPoint{});
    record.Put32(70, owner);
    PutPascalString(record, 74, kValueSlot, text.m_value);
    return WriteVqdRecord(state, text, record, &SwapTextRecord);
}

// The text record's fields into a label: font and size (no style bits),
// the position (the first stored point plus the second) and the value.
void ReadTextFields(VqdRecordReader& reader, CVQDimStr& label, CString& value)
{
    const RecordImage& r = reader.Record();
    reader.Context().m_classic.ImportTextStyle(r.GetS16(46), r.GetS16(48), 0, label.m_font);
    label.SetShapePoint(0, r.GetFlaggedPoint(50) + r.GetFlaggedPoint(60));
    value = GetPascalString(r, 74, kValueSlot);
}

void SwapDimensionLine(ByteSwapCursor& c)
{
    c.SwapShorts(1);
    c.SwapFlaggedPoints(2);
    c.SwapShorts(1);
    c.Skip(12);
    c.SwapLongs(1);
}

void SwapCompoundOutline(ByteSwapCursor& c, int m)
{
    c.SwapShorts(2);
    c.SwapLongPoints(1);
    c.Skip(2);
    c.SwapShorts(3);
    c.SwapLongs(m);
}

} // namespace

// ---- associative dimensions

int WriteVqdDimension(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& dim = static_cast<const CVQAssocDim&>(shape);
    const ClassicDim::Layout layout = ClassicDimLayoutOf(dim);
    const std::uint16_t kind = DimensionKind(dim, layout);
    VqdWriteState& state = VqdWriteState::Of(context);
    RecordImage record(ClassicDimRecordSize(layout, kDimensionAt));
    state.PutHead(dim, record, kind);
    // A linear dimension's angle stands in the rotation's place.
    if (const auto* linear = dynamic_cast<const CVQLineDim*>(&dim))
        record.Put32(10, std::uint32_t(linear->m_angle));
    const std::uint16_t penFlags = record.Get16(kEndMarksAt);
    record.Put16(kEndMarksAt, std::uint16_t((penFlags & 0xFF00) | (dim.m_startMark & 0x0F) | ((dim.m_endMark & 0x0F) << 4)));
    const CVQDimStr* text = dim.GetDimStr();
    state.PutFill(text ? text->GetFillModel() : NoFill(), record, kFillAt);
    record.Put16(kDimensionAt, std::uint16_t(kDimensionTextKind | ((dim.m_format.m_roundOff & 0x0F) << 8)));
    PutClassicDimension(context, dim, record, kDimensionAt);

    ByteSwapCursor cursor(record);
    cursor.SwapShapeHeader();
    cursor.SwapShorts(2);
    SwapClassicDimension(cursor, layout);
    context.WriteRecord(record);
    WriteClassicDimensionLabel(context, dim);
    dim.WriteVQDExtraData(context);
    return 1;
}

std::unique_ptr<CVQShape> ReadVqdDimension(VqdRecordReader& reader)
{
    const std::uint16_t kind = reader.Head().kind;
    ClassicDim::Layout layout = ClassicDim::Layout::kLinear;
    std::int32_t index = 0;
    if (kind == VqdKind::kRadiusDim || kind == VqdKind::kDiameterDim) {
        layout = ClassicDim::Layout::kRadial;
        index = kind == VqdKind::kDiameterDim ? 1 : 0;
    } else if (kind == VqdKind::kAngularDim) {
        layout = ClassicDim::Layout::kAngular;
    } else if (kind == VqdKind::kCentreMark) {
        layout = ClassicDim::Layout::kCentreMark;
    } else {
        index = std::int32_t(kind - VqdKind::kLinearDimFirst);
    }
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    SwapClassicDimension(c, layout);
    const RecordImage& r = reader.Record();
    // Only the aligned kinds keep an angle of their own.
    const Fixed angle = layout == ClassicDim::Layout::kLinear && index >= CVQLineDim::kParallel ? reader.Head().rotation : 0;
    std::unique_ptr<CVQAssocDim> dim = MakeClassicDimension(r, kDimensionAt, layout, index, angle);
    dim->m_format.m_roundOff = short((r.Get16(kDimensionAt) & kRoundOffBits) >> 8);
    PenModel pen;
    reader.Context().ImportPen(r, 18, pen);
    FillModel fill;
    reader.Context().ImportFill(r, kFillAt, fill);
    reader.Layer().dimensions.push_back(
        AttachClassicDimensionText(*dim, r, kDimensionAt, reader.Context().m_classic, pen, fill));
    return dim;
}

// ---- dimension texts and area labels
//
// A dimension text that stands in a layer (a dimension line's) writes one
// record of kind 99 naming its owner. An area label writes two: a record
// of kind 0x805E naming the object it measures, and a text record of kind
// 99 whose identifier is the label's + 1 and which names the label. Owners
// are found after the whole layer has been read, so a label or text whose
// record comes before its owner's (it lies behind the owner) is restored
// as well as one that comes after.

int WriteVqdDimensionText(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& text = static_cast<const CVQDimStr&>(shape);
    return WriteTextRecord(context, text, context.ShapeId(&text), kDimensionTextKind,
                           text.m_pOwner ? context.ShapeId(text.m_pOwner) : 0);
}

int WriteVqdAreaLabel(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& label = static_cast<const CVQArea&>(shape);
    VqdWriteState& state = VqdWriteState::Of(context);
    const std::uint32_t id = context.ShapeId(&label);
    RecordImage record(kAreaRecordSize);
    state.PutHead(label, record, VqdKind::kAreaLabel);
    // The label's flag in the fill's place.
    record.Put16(40, label.m_attached ? 1 : 0);
    record.Put32(54, label.m_pOwner ? context.ShapeId(label.m_pOwner) : 0);
    record.Put32(58, id + 1);
    WriteVqdRecord(state, label, record, [](ByteSwapCursor& c) {
        c.SwapShorts(1);
        c.Skip(12);
        c.SwapLongs(2);
    });
    WriteTextRecord(context, label, id + 1, kAreaTextKind, id);
    return 2;
}

std::unique_ptr<CVQShape> ReadVqdAreaLabel(VqdRecordReader& reader)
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
    pending.ownerId = r.Get32(54);
    pending.labelId = reader.Head().id;
    pending.firstNumber = reader.ShapeNumber();
    layer.waitingAreas[pending.labelId] = layer.labels.size();
    layer.labels.push_back(pending);
    layer.waitingAreaObjects[pending.labelId] = std::make_unique<CVQArea>((r.Get16(40) & 1) != 0, nullptr);
    return nullptr;
}

std::unique_ptr<CVQShape> ReadVqdDimensionText(VqdRecordReader& reader)
{
    SwapTextRecord(reader.Cursor());
    const RecordImage& r = reader.Record();
    return TakeClassicLabelText(reader.Layer(), r.Get32(70), (r.Get16(44) & 1) != 0, reader.m_linkNumber,
                                [&](CVQDimStr& text, CString& value) { ReadTextFields(reader, text, value); });
}

// ---- dimension lines

int WriteVqdDimensionLine(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& line = static_cast<const CVQDimLine&>(shape);
    VqdWriteState& state = VqdWriteState::Of(context);
    RecordImage record(kDimLineRecordSize);
    state.PutHead(line, record, VqdKind::kDimLine);
    record.Put16(40, std::uint16_t(line.m_angleLock));
    record.PutFlaggedPoint(42, kVertex, line.m_ends[0]);
    record.PutFlaggedPoint(52, kVertex, line.m_ends[1]);
    std::uint16_t flags = kDimLineAlways;
    if (line.GetShownAreaLabel())
        flags |= kDimLineShownLabel;
    if (line.m_textStyle == CVQDimLine::kAlong)
        flags |= kDimLineStyleAlong;
    else if (line.m_textStyle == CVQDimLine::kAbove)
        flags |= kDimLineStyleAbove;
    record.Put16(62, flags);
    record.Put32(76, line.GetAttachedLabel() ? context.ShapeId(line.GetAttachedLabel()) : 0);
    return WriteVqdRecord(state, line, record, &SwapDimensionLine);
}

std::unique_ptr<CVQShape> ReadVqdDimensionLine(VqdRecordReader& reader)
{
    SwapDimensionLine(reader.Cursor());
    const RecordImage& r = reader.Record();
    const std::uint16_t flags = r.Get16(62);
    std::int16_t style = CVQDimLine::kUnrotated;
    if ((flags & kDimLineStyleMask) == kDimLineStyleAbove)
        style = CVQDimLine::kAbove;
    else if ((flags & kDimLineStyleMask) == kDimLineStyleAlong)
        style = CVQDimLine::kAlong;
    auto line = std::make_unique<CVQDimLine>(r.GetFlaggedPoint(42), r.GetFlaggedPoint(52), style);
    line->m_angleLock = r.GetS16(40);
    return line;
}

// ---- compound outlines

// The outline's record, then one part per edge (a line, an arc or a Bézier
// curve with the outline's pen), each naming the outline as its container.
// The parts are made for the write only and live until it ends, so that
// their identifiers stay their own.
int WriteVqdCompoundOutline(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& outline = static_cast<const CVQMetaPolyShape&>(shape);
    const CEdgeList& edges = outline.Edges();
    const std::size_t m = edges.size();
    // 60 + 4 m bytes: more parts than the 16-bit length holds cannot be
    // written.
    if (60 + 4 * m > 0xFFFF)
        throw ClassicWriteLimit("an object too large for its record (" + std::to_string(60 + 4 * m) + " bytes)", ClassicLimit::kObjectSize);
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

    VqdWriteState& state = VqdWriteState::Of(context);
    RecordImage record(60 + 4 * m);
    // The outline's record first: its parts' follow it.
    state.PutHead(outline, record, VqdKind::kCompoundOutline);
    state.PutFill(outline.GetFillModel(), record, kFillAt);
    record.PutPoint(44, m > 0 ? edges.front()->m_start : LongPoint{});
    record.PutByte(52, outline.IsClosed() ? 1 : 0);
    record.Put16(54, std::uint16_t(m));
    record.Put16(58, std::uint16_t(m));
    for (std::size_t i = 0; i < m; ++i)
        record.Put32(60 + 4 * i, context.ShapeId(parts[i]));
    int written = WriteVqdRecord(state, outline, record, [&](ByteSwapCursor& c) { SwapCompoundOutline(c, int(m)); });

    const auto previous = context.SetEnclosing(context.ShapeId(&outline), true);
    for (CVQShape* part : parts)
        written += ExportVqdRecords(*part, context);
    context.RestoreEnclosing(previous);
    return written;
}

std::unique_ptr<CVQShape> ReadVqdCompoundOutline(VqdRecordReader& reader)
{
    ByteSwapCursor& c = reader.Cursor();
    c.SwapShorts(2);
    c.SwapLongPoints(1);
    c.Skip(2);
    const std::size_t m = c.SwapShort();
    reader.Record().Require(60, 4 * m);
    c.SwapShorts(2);
    c.SwapLongs(int(m));
    // The parts name the outline; its list of them is not needed to find
    // them.
    auto outline = std::make_unique<CVQMetaPolyShape>();
    reader.Layer().outlines.push_back(
        {outline.get(), reader.Head().id, reader.Head().flags, reader.Record().GetPoint(44)});
    return outline;
}
