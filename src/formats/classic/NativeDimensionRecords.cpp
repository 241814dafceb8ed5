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
#include "dims/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "model/TextParams.h"
#include "platform/File.h"

#include <algorithm>

namespace {

constexpr std::size_t kLinearRecordSize = 378;
constexpr std::size_t kCentreMarkRecordSize = 266;
constexpr std::size_t kAngularRecordSize = 382;
constexpr std::size_t kEndMarksAt = 22;
constexpr std::size_t kFormatAt = 66;
constexpr std::size_t kStandardAt = 94;
constexpr std::size_t kValueAt = 200;
constexpr std::size_t kValueSlot = 24;
constexpr std::size_t kTolerance1At = 224;
constexpr std::size_t kTolerance2At = 236;
constexpr std::size_t kToleranceSlot = 12;
constexpr std::size_t kPointsAt = 248;
constexpr std::uint16_t kDimensionTextKind = 2;
constexpr std::uint16_t kFormatBits = 0x0F00;
constexpr std::size_t kMaxLabel = 255;

// The stored points of a linear dimension: its shape points in this order.
constexpr int kLinearPoints[] = {0, 1, 2, 8, 9, 10, 11, 3, 4, 4, 5, 5, 6};

// A radial dimension's: the centre twice, the location, four empty slots,
// then the dimension line's ends and the extension and leader ends.
constexpr int kRadialPoints[] = {0, 0, 2, -1, -1, -1, -1, 3, 4, 4, 5, 5, 6};
// An angular dimension's, with the second flag byte of each.
constexpr int kAngularPoints[] = {0, 1, 3, 4, 2, 5, 12, 8, 9, 10, 11};
constexpr BYTE kAngularFlags[] = {0x81, 0x81, 0, 0, 0x81, 0, 0x91, 0, 0, 0, 0};
constexpr std::size_t kAngularValuesAt = kPointsAt + 110;

// The steps of bytes 42 to 247.
void SwapCommon(ByteSwapCursor& c)
{
    c.SwapShorts(3);
    c.SwapShorts(3);
    c.Skip(12);
    SwapDimFormat(c);
    SwapDimStandard(c);
    c.SwapLongPoints(8);
    c.Skip(48);
}

void SwapLinear(ByteSwapCursor& c)
{
    SwapCommon(c);
    c.SwapFlaggedPoints(13);
}

void SwapAngular(ByteSwapCursor& c)
{
    SwapCommon(c);
    c.SwapFlaggedPoints(11);
    c.SwapLongs(3);
    c.SwapShorts(1);
    c.SwapLongs(2);
    c.SwapShorts(1);
}

void SwapCentreMark(ByteSwapCursor& c)
{
    SwapCommon(c);
    c.SwapFlaggedPoints(1);
    c.SwapLongs(2);
}

// Head and bytes 42 to 247 of a dimension's record.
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
    record.Put16(48, kDimensionTextKind);
    const ClassicTextStyle style = context.ExportTextStyle(text ? text->m_font : TextParams().m_font);
    record.Put16(50, std::uint16_t(style.fontNumber));
    record.Put16(52, std::uint16_t(style.size));
    PutDimFormat(record, kFormatAt, dim.m_format);
    PutDimStandard(record, kStandardAt, dim.m_standard);
    if (text) {
        PutPascalString(record, kValueAt, kValueSlot, text->m_value);
        PutPascalString(record, kTolerance1At, kToleranceSlot, text->m_tolerance1);
        PutPascalString(record, kTolerance2At, kToleranceSlot, text->m_tolerance2);
    }
}

// Converts and writes the record, then the label block when the format
// announces one, then the information and property blocks.
template <class Steps>
int WriteDimensionRecord(ClassicWriteContext& context, const CVQAssocDim& dim, RecordImage& record, Steps steps,
                         bool labelBlock)
{
    ByteSwapCursor cursor(record);
    cursor.SwapNativeShapeHeader();
    steps(cursor);
    context.WriteRecord(record);
    if (labelBlock && DimFormatHasLabel(dim.m_format)) {
        const CString& label = dim.m_format.m_label;
        const std::size_t k = std::min(label.size(), kMaxLabel);
        std::vector<BYTE> block;
        AppendBE16(block, std::uint16_t(k + 1));
        block.push_back(BYTE(k));
        for (std::size_t i = 0; i < k; ++i)
            block.push_back(ClassicWriteChar(BYTE(label[i])));
        context.Output().Write(block.data(), UINT(block.size()));
    }
    context.ExportNativeCommon(dim);
    return 1;
}

// The dimension's part of bytes 42 to 247 and its text, which waits for
// the document to be laid out.
void ReadCommon(NativeRecordReader& reader, CVQAssocDim& dim)
{
    const RecordImage& r = reader.Record();
    dim.m_format.m_roundOff = short((reader.Head().flags & kFormatBits) >> 8);
    auto text = std::make_unique<CVQDimStr>(true, &dim);
    PenModel pen;
    reader.Context().ImportNativePen(r, 18, pen);
    pen.m_endMarks = 0;
    text->CopyPenModelFrom(pen);
    FillModel fill;
    reader.Context().ImportNativeFill(r, 42, fill);
    text->SetFillModel(fill);
    text->m_font = TextParams().m_font;
    reader.Context().ImportTextStyle(r.GetS16(50), r.GetS16(52), 0, text->m_font);
    NativeLayerState::PendingDimension pending;
    pending.dimension = &dim;
    pending.value = GetPascalString(r, kValueAt, kValueSlot);
    pending.tolerance1 = GetPascalString(r, kTolerance1At, kToleranceSlot);
    pending.tolerance2 = GetPascalString(r, kTolerance2At, kToleranceSlot);
    dim.SetDimStr(text.release());
    reader.Layer().dimensions.push_back(std::move(pending));
}

} // namespace

int WriteLinearDimension(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& dim = static_cast<const CVQLineDim&>(shape);
    if (dim.m_kind < CVQLineDim::kHorizontal || dim.m_kind > CVQLineDim::kPerpendicular)
        throw ClassicWriteLimit("a linear dimension of a kind the format does not have");
    RecordImage record(kLinearRecordSize);
    WriteCommon(context, dim, record, std::uint16_t(NativeKind::kLinearDimension + dim.m_kind));
    // The angle stands in the rotation's place.
    record.Put32(10, std::uint32_t(dim.m_angle));
    for (std::size_t i = 0; i < std::size(kLinearPoints); ++i)
        record.PutFlaggedPoint(kPointsAt + 10 * i, 0x81, dim.GetShapePoint(kLinearPoints[i]));
    return WriteDimensionRecord(context, dim, record, &SwapLinear, true);
}

int WriteCentreMark(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& mark = static_cast<const CVQCenterDim&>(shape);
    RecordImage record(kCentreMarkRecordSize);
    WriteCommon(context, mark, record, NativeKind::kCentreMark);
    record.PutFlaggedPoint(kPointsAt, 0x81, mark.m_centre);
    record.Put32(kPointsAt + 10, std::uint32_t(mark.m_rx));
    record.Put32(kPointsAt + 14, std::uint32_t(mark.m_ry));
    return WriteDimensionRecord(context, mark, record, &SwapCentreMark, false);
}

int WriteRadialDimension(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& dim = static_cast<const CVQRadialDim&>(shape);
    RecordImage record(kLinearRecordSize);
    WriteCommon(context, dim, record, dim.IsDiameter() ? NativeKind::kDiameterDimension : NativeKind::kRadiusDimension);
    for (std::size_t i = 0; i < std::size(kRadialPoints); ++i) {
        const int point = kRadialPoints[i];
        record.PutFlaggedPoint(kPointsAt + 10 * i, 0x81, point < 0 ? LongPoint{} : dim.GetShapePoint(point));
    }
    return WriteDimensionRecord(context, dim, record, &SwapLinear, true);
}

int WriteAngularDimension(const CVQShape& shape, ClassicWriteContext& context)
{
    const auto& dim = static_cast<const CVQAngularDim&>(shape);
    RecordImage record(kAngularRecordSize);
    WriteCommon(context, dim, record, NativeKind::kAngularDimension);
    for (std::size_t i = 0; i < std::size(kAngularPoints); ++i)
        record.PutFlaggedPoint(kPointsAt + 10 * i, kAngularFlags[i], dim.GetShapePoint(kAngularPoints[i]));
    // The radius and the angles about the vertex, the differences as they
    // come (wrapping as 32-bit values do).
    const LongPoint c = dim.GetShapePoint(12);
    const Fixed a1 = VectorToFixedAngle(dim.GetShapePoint(0) - c);
    const Fixed a2 = VectorToFixedAngle(dim.GetShapePoint(1) - c);
    const Fixed a5 = VectorToFixedAngle(dim.GetShapePoint(5) - c);
    record.Put32(kAngularValuesAt, std::uint32_t(FixedVectorLength(dim.GetShapePoint(2) - c)));
    record.Put32(kAngularValuesAt + 4, std::uint32_t(a1));
    record.Put32(kAngularValuesAt + 8, std::uint32_t(a2) - std::uint32_t(a1));
    record.Put16(kAngularValuesAt + 12, 0);
    record.Put32(kAngularValuesAt + 14, std::uint32_t(a2));
    record.Put32(kAngularValuesAt + 18, std::uint32_t(a5) - std::uint32_t(a2));
    record.Put16(kAngularValuesAt + 22, 0);
    return WriteDimensionRecord(context, dim, record, &SwapAngular, true);
}

std::unique_ptr<CVQShape> ReadLinearDimension(NativeRecordReader& reader)
{
    SwapLinear(reader.Cursor());
    const RecordImage& r = reader.Record();
    const std::int32_t kind = reader.Head().kind - NativeKind::kLinearDimension;
    auto dim = std::make_unique<CVQLineDim>(GetDimStandard(r, kStandardAt), GetDimFormat(r, kFormatAt),
                                            CVQAssocDim::kDefaultMark, CVQAssocDim::kDefaultMark, kind,
                                            reader.Head().rotation);
    for (std::size_t i = 0; i < std::size(kLinearPoints); ++i)
        dim->SetShapePoint(kLinearPoints[i], r.GetFlaggedPoint(kPointsAt + 10 * i));
    // The text anchor is not stored: the end of the leader stands for it
    // until the geometry is worked out again.
    dim->SetShapePoint(7, dim->GetShapePoint(6));
    ReadCommon(reader, *dim);
    return dim;
}

std::unique_ptr<CVQShape> ReadRadialDimension(NativeRecordReader& reader)
{
    SwapLinear(reader.Cursor());
    const RecordImage& r = reader.Record();
    const bool diameter = reader.Head().kind == NativeKind::kDiameterDimension;
    const LongPoint centre = r.GetFlaggedPoint(kPointsAt);
    const LongPoint location = r.GetFlaggedPoint(kPointsAt + 20);
    // The radius is the dimension line's length (half of it across a
    // diameter).
    Fixed radius = FixedVectorLength(r.GetFlaggedPoint(kPointsAt + 80) - r.GetFlaggedPoint(kPointsAt + 70));
    if (diameter)
        radius /= 2;
    auto dim = std::make_unique<CVQRadialDim>(GetDimStandard(r, kStandardAt), GetDimFormat(r, kFormatAt),
                                              CVQAssocDim::kDefaultMark, CVQAssocDim::kDefaultMark,
                                              diameter ? CVQRadialDim::kDiameter : CVQRadialDim::kRadius, centre,
                                              radius, location);
    for (std::size_t i = 0; i < std::size(kRadialPoints); ++i) {
        if (kRadialPoints[i] > 0)
            dim->SetShapePoint(kRadialPoints[i], r.GetFlaggedPoint(kPointsAt + 10 * i));
    }
    dim->SetShapePoint(7, dim->GetShapePoint(6));
    ReadCommon(reader, *dim);
    return dim;
}

std::unique_ptr<CVQShape> ReadAngularDimension(NativeRecordReader& reader)
{
    SwapAngular(reader.Cursor());
    const RecordImage& r = reader.Record();
    // Which of the two angles is measured is not stored: the smaller one
    // until the laying out finds the stored ends belong to the other.
    auto dim = std::make_unique<CVQAngularDim>(GetDimStandard(r, kStandardAt), GetDimFormat(r, kFormatAt),
                                               CVQAssocDim::kDefaultMark, CVQAssocDim::kDefaultMark, true);
    for (std::size_t i = 0; i < std::size(kAngularPoints); ++i)
        dim->SetShapePoint(kAngularPoints[i], r.GetFlaggedPoint(kPointsAt + 10 * i));
    dim->SetShapePoint(6, dim->GetShapePoint(5));
    dim->SetShapePoint(7, dim->GetShapePoint(5));
    ReadCommon(reader, *dim);
    return dim;
}

std::unique_ptr<CVQShape> ReadCentreMark(NativeRecordReader& reader)
{
    SwapCentreMark(reader.Cursor());
    const RecordImage& r = reader.Record();
    auto mark = std::make_unique<CVQCenterDim>(GetDimStandard(r, kStandardAt), GetDimFormat(r, kFormatAt),
                                               r.GetFlaggedPoint(kPointsAt), r.GetS32(kPointsAt + 10),
                                               r.GetS32(kPointsAt + 14));
    ReadCommon(reader, *mark);
    return mark;
}
