// The .vqd records of associative dimensions (dimension lines, dimension
// texts, area labels and compound outlines are laid out as .s55's, in
// formats/classic/ClassicShapeRecords.cpp). Offsets are those of the record
// after its length; 0 to 39 are the head.
//
// A dimension's record holds the fill of its text at 40 and, from the
// text kind word at 44 on, the part the .s55 dimension records share
// (ClassicDimensionRecords.h). The head's end-mark byte holds the two end
// marks (the first in the low nibble). The format's round-off travels in
// bits 8 to 11 of the word at 44, beside the text kind 2 in its low bits,
// so that the head's flags keep the pen's style and never mark a dimension
// as a part of a compound outline; a file whose word holds only the text
// kind reads as round-off 0.

#include "formats/vqd/VqdKindRecords.h"

#include "dims/VQAssocDim.h"
#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicWriteContext.h"

namespace {

constexpr std::size_t kFillAt = 40;
constexpr std::size_t kEndMarksAt = 22;

// The dimension's shared part starts at its text kind word.
constexpr std::size_t kDimensionAt = 44;
constexpr std::uint16_t kDimensionTextKind = 2;
constexpr std::uint16_t kRoundOffBits = 0x0F00;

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
        return static_cast<const CVQRadialDim&>(dim).IsDiameter() ? ClassicKind::kDiameterDimension : ClassicKind::kRadiusDimension;
    case ClassicDim::Layout::kAngular:
        return ClassicKind::kAngularDimension;
    case ClassicDim::Layout::kCentreMark:
        return ClassicKind::kCentreMark;
    case ClassicDim::Layout::kLinear:
        break;
    }
    const auto* linear = dynamic_cast<const CVQLineDim*>(&dim);
    if (!linear || linear->m_kind < CVQLineDim::kHorizontal || linear->m_kind > CVQLineDim::kPerpendicular)
        throw ClassicWriteLimit("a linear dimension of a kind the format does not have", ClassicLimit::kDimensionKind);
    return std::uint16_t(ClassicKind::kLinearDimension + linear->m_kind);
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
    WriteVqdExtraData(dim, context);
    return 1;
}

std::unique_ptr<CVQShape> ReadVqdDimension(ClassicRecordReader& reader)
{
    const std::uint16_t kind = reader.Head().kind;
    ClassicDim::Layout layout = ClassicDim::Layout::kLinear;
    std::int32_t index = 0;
    if (kind == ClassicKind::kRadiusDimension || kind == ClassicKind::kDiameterDimension) {
        layout = ClassicDim::Layout::kRadial;
        index = kind == ClassicKind::kDiameterDimension ? 1 : 0;
    } else if (kind == ClassicKind::kAngularDimension) {
        layout = ClassicDim::Layout::kAngular;
    } else if (kind == ClassicKind::kCentreMark) {
        layout = ClassicDim::Layout::kCentreMark;
    } else {
        index = std::int32_t(kind - ClassicKind::kLinearDimension);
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
        AttachClassicDimensionText(*dim, r, kDimensionAt, reader.Context(), pen, fill));
    return dim;
}
