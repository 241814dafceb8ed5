// The .s55 records of associative dimensions: linear, radial and angular
// dimensions and centre marks. Offsets are those of the record after its length; 0 to 41 are the
// head, 42 to 247 the part all dimensions share: the fill, font and size
// of the dimension's text, its format and standard, and its three texts.
//
// The head's end-mark byte holds the dimension's two end marks (the first
// in the low nibble), and bits 8 to 11 of its flags the low four bits of
// the format's round-off, where every file carries them; so in a
// dimension's head those bits are neither the pen style nor the mark of a
// compound outline's part, and reading takes the round-off from them.
//
// A linear, radial or angular dimension whose format shows a label is
// followed by the label block, the label's text. The dimension's text is laid out,
// and the dimension's geometry worked out again, once the drawing is in
// the document, whose mapper and fonts they need.

#include "formats/classic/NativeKindRecords.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/classic/ClassicDimensionRecords.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "kernel/TextParams.h"
#include "platform/File.h"

#include <algorithm>

namespace {

constexpr std::size_t kEndMarksAt = 22;
// The shared part of the dimension records starts at the text kind word.
constexpr std::size_t kDimensionAt = 48;
constexpr std::uint16_t kDimensionTextKind = 2;
constexpr std::uint16_t kFormatBits = 0x0F00;

// The steps after the head.
void Swap(ByteSwapCursor& c, ClassicDim::Layout layout)
{
    c.SwapShorts(3);
    SwapClassicDimension(c, layout);
}

// Head and bytes 42 on of a dimension's record.
void WriteCommon(ClassicWriteContext& context, const CVQAssocDim& dim, RecordImage& record, std::uint16_t kind)
{
    context.WriteNativeHead(dim, record, kind);
    record.PutByte(kEndMarksAt, BYTE((dim.m_startMark & 0x0F) | ((dim.m_endMark & 0x0F) << 4)));
    const std::uint16_t flags = record.Get16(36);
    record.Put16(36, std::uint16_t((flags & ~kFormatBits) | ((dim.m_format.m_roundOff & 0x0F) << 8)));
    const CVQDimStr* text = dim.GetDimStr();
    if (text) {
        context.ExportNativeFill(text->GetFillModel(), record, 42);
    } else {
        record.Put16(42, 0);
        record.Put16(44, 0);
        record.Put16(46, 255);
    }
    record.Put16(kDimensionAt, kDimensionTextKind);
    PutClassicDimension(context, dim, record, kDimensionAt);
}

// Converts and writes the record, then the label block when the format
// announces one, then the information and property blocks.
int WriteDimensionRecord(ClassicWriteContext& context, const CVQAssocDim& dim, RecordImage& record,
                         ClassicDim::Layout layout, bool labelBlock)
{
    ByteSwapCursor cursor(record);
    cursor.SwapNativeShapeHeader();
    Swap(cursor, layout);
    context.WriteRecord(record);
    if (labelBlock)
        WriteClassicDimensionLabel(context, dim);
    context.ExportNativeCommon(dim);
    return 1;
}

// The dimension's round-off and its text, which waits for the document to
// be laid out.
void ReadCommon(ClassicRecordReader& reader, CVQAssocDim& dim)
{
    const RecordImage& r = reader.Record();
    dim.m_format.m_roundOff = short((reader.Head().flags & kFormatBits) >> 8);
    PenModel pen;
    reader.Context().ImportPen(r, 18, pen);
    FillModel fill;
    reader.Context().ImportFill(r, 42, fill);
    reader.Layer().dimensions.push_back(AttachClassicDimensionText(dim, r, kDimensionAt, reader.Context(), pen, fill));
}

std::unique_ptr<CVQShape> ReadDimension(ClassicRecordReader& reader, ClassicDim::Layout layout, std::int32_t kind,
                                        Fixed angle)
{
    Swap(reader.Cursor(), layout);
    std::unique_ptr<CVQAssocDim> dim = MakeClassicDimension(reader.Record(), kDimensionAt, layout, kind, angle);
    ReadCommon(reader, *dim);
    return dim;
}

} // namespace

int WriteLinearDimension(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& dim = static_cast<const CVQLineDim&>(shape);
    if (dim.m_kind < CVQLineDim::kHorizontal || dim.m_kind > CVQLineDim::kPerpendicular)
        throw ClassicWriteLimit("a linear dimension of a kind the format does not have", ClassicLimit::kDimensionKind);
    RecordImage record(ClassicDimRecordSize(ClassicDim::Layout::kLinear, kDimensionAt));
    WriteCommon(context, dim, record, std::uint16_t(ClassicKind::kLinearDimension + dim.m_kind));
    // The angle stands in the rotation's place.
    record.Put32(10, std::uint32_t(dim.m_angle));
    return WriteDimensionRecord(context, dim, record, ClassicDim::Layout::kLinear, true);
}

int WriteCentreMark(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& mark = static_cast<const CVQCenterDim&>(shape);
    RecordImage record(ClassicDimRecordSize(ClassicDim::Layout::kCentreMark, kDimensionAt));
    WriteCommon(context, mark, record, ClassicKind::kCentreMark);
    return WriteDimensionRecord(context, mark, record, ClassicDim::Layout::kCentreMark, false);
}

int WriteRadialDimension(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& dim = static_cast<const CVQRadialDim&>(shape);
    RecordImage record(ClassicDimRecordSize(ClassicDim::Layout::kRadial, kDimensionAt));
    WriteCommon(context, dim, record, dim.IsDiameter() ? ClassicKind::kDiameterDimension : ClassicKind::kRadiusDimension);
    return WriteDimensionRecord(context, dim, record, ClassicDim::Layout::kRadial, true);
}

int WriteAngularDimension(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& dim = static_cast<const CVQAngularDim&>(shape);
    RecordImage record(ClassicDimRecordSize(ClassicDim::Layout::kAngular, kDimensionAt));
    WriteCommon(context, dim, record, ClassicKind::kAngularDimension);
    return WriteDimensionRecord(context, dim, record, ClassicDim::Layout::kAngular, true);
}

std::unique_ptr<CVQShape> ReadLinearDimension(ClassicRecordReader& reader)
{
    return ReadDimension(reader, ClassicDim::Layout::kLinear, reader.Head().kind - ClassicKind::kLinearDimension,
                         reader.Head().rotation);
}

std::unique_ptr<CVQShape> ReadRadialDimension(ClassicRecordReader& reader)
{
    return ReadDimension(reader, ClassicDim::Layout::kRadial,
                         reader.Head().kind == ClassicKind::kDiameterDimension ? 1 : 0, 0);
}

std::unique_ptr<CVQShape> ReadAngularDimension(ClassicRecordReader& reader)
{
    return ReadDimension(reader, ClassicDim::Layout::kAngular, 0, 0);
}

std::unique_ptr<CVQShape> ReadCentreMark(ClassicRecordReader& reader)
{
    return ReadDimension(reader, ClassicDim::Layout::kCentreMark, 0, 0);
}
