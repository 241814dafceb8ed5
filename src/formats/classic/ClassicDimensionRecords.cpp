// The shared part of the dimension records of the classic files.

#include "formats/classic/ClassicDimensionRecords.h"

#include "dims/VQAngularDim.h"
#include "dims/VQCenterDim.h"
#include "model/ShapeKinds.h"
#include "model/VQDimStr.h"
#include "dims/VQLineDim.h"
#include "dims/VQRadialDim.h"
#include "formats/classic/ClassicEncodings.h"
#include "formats/classic/ClassicReadContext.h"
#include "formats/classic/ClassicWriteContext.h"
#include "kernel/TextParams.h"
#include "platform/File.h"

#include <algorithm>

namespace {

using namespace ClassicDim;

constexpr std::size_t kMaxLabel = 255;

// Eleven flagged points of 10 bytes come first, so the values start 310 bytes into the shared
// part. They take 24 bytes and end at kAngularSize, 334.
constexpr std::size_t kAngularValuesAt = kPointsAt + 110;
constexpr BYTE kVertex = 0x81;

} // namespace

// The classes are tested one after another, and a dimension that matches none of the three gets
// the linear layout.
ClassicDim::Layout ClassicDimLayoutOf(const CVQAssocDim& dim)
{
    if (ShapeAs<CVQRadialDim>(&dim))
        return Layout::kRadial;
    if (ShapeAs<CVQAngularDim>(&dim))
        return Layout::kAngular;
    if (ShapeAs<CVQCenterDim>(&dim))
        return Layout::kCentreMark;
    return Layout::kLinear;
}

std::size_t ClassicDimRecordSize(ClassicDim::Layout layout, std::size_t at)
{
    switch (layout) {
    case Layout::kAngular:
        return at + kAngularSize;
    case Layout::kCentreMark:
        return at + kCentreMarkSize;
    // Radial records come here too: their 13 point slots take the same 130 bytes as the linear
    // ones. With at = 100 the size is 430.
    default:
        return at + kLinearSize;
    }
}

// The steps follow the record without gaps, so their widths must add up to the offsets in
// ClassicDim: 6 + 12 reaches the format at 18, its 28 bytes the standard at 46, its 42 bytes the
// empty slots at 88, their 64 bytes the texts at 152, and the 48 bytes of text the points at 200.
// Changing a field's width here means changing the offsets and the Put and Get functions as well.
void SwapClassicDimension(ByteSwapCursor& c, ClassicDim::Layout layout)
{
    c.SwapShorts(3);
    c.Skip(12);
    SwapDimFormat(c);
    SwapDimStandard(c);
    c.SwapLongPoints(8);
    c.Skip(kValueSlot + 2 * kToleranceSlot);
    switch (layout) {
    case Layout::kAngular:
        c.SwapFlaggedPoints(11);
        // After the points come three longs, a short, two longs and a short, 24 bytes in all,
        // matching the values that PutClassicDimension writes from kAngularValuesAt on.
        c.SwapLongs(3);
        c.SwapShorts(1);
        c.SwapLongs(2);
        c.SwapShorts(1);
        break;
    case Layout::kCentreMark:
        c.SwapFlaggedPoints(1);
        c.SwapLongs(2);
        break;
    default:
        c.SwapFlaggedPoints(13);
        break;
    }
}

void PutClassicDimension(ClassicWriteContext& context, const CVQAssocDim& dim, RecordImage& record, std::size_t at)
{
    const CVQDimStr* text = dim.GetDimStr();
    // A dimension without a text object still gets a font number and size, taken from the default
    // text parameters. Its three text slots are then left as the record image has them.
    const ClassicTextStyle style = context.ExportTextStyle(text ? text->m_font : TextParams().m_font);
    record.Put16(at + 2, std::uint16_t(style.fontNumber));
    record.Put16(at + 4, std::uint16_t(style.size));
    PutDimFormat(record, at + kFormatAt, dim.m_format);
    PutDimStandard(record, at + kStandardAt, dim.m_standard);
    if (text) {
        PutPascalString(record, at + kValueAt, kValueSlot, text->m_value);
        PutPascalString(record, at + kTolerance1At, kToleranceSlot, text->m_tolerance1);
        PutPascalString(record, at + kTolerance2At, kToleranceSlot, text->m_tolerance2);
    }
    const std::size_t points = at + kPointsAt;
    switch (ClassicDimLayoutOf(dim)) {
    case Layout::kLinear:
        for (std::size_t i = 0; i < std::size(kLinearPoints); ++i)
            record.PutFlaggedPoint(points + 10 * i, kVertex, dim.GetShapePoint(kLinearPoints[i]));
        break;
    case Layout::kRadial:
        for (std::size_t i = 0; i < std::size(kRadialPoints); ++i) {
            // A point number of -1 marks an empty slot. It is still written, with the vertex flag
            // and an empty point, so that the slots after it keep their places.
            const int point = kRadialPoints[i];
            record.PutFlaggedPoint(points + 10 * i, kVertex, point < 0 ? LongPoint{} : dim.GetShapePoint(point));
        }
        break;
    case Layout::kAngular: {
        for (std::size_t i = 0; i < std::size(kAngularPoints); ++i)
            record.PutFlaggedPoint(points + 10 * i, kAngularFlags[i], dim.GetShapePoint(kAngularPoints[i]));
        // The radius and the angles about the vertex, the differences as
        // they come (wrapping as 32-bit values do).
        const LongPoint c = dim.GetShapePoint(12);
        const Fixed a1 = VectorToFixedAngle(dim.GetShapePoint(0) - c);
        const Fixed a2 = VectorToFixedAngle(dim.GetShapePoint(1) - c);
        const Fixed a5 = VectorToFixedAngle(dim.GetShapePoint(5) - c);
        const std::size_t values = at + kAngularValuesAt;
        record.Put32(values, std::uint32_t(FixedVectorLength(dim.GetShapePoint(2) - c)));
        record.Put32(values + 4, std::uint32_t(a1));
        // The difference is not brought into a positive range: when a2 is smaller than a1, a
        // negative value is stored.
        record.Put32(values + 8, std::uint32_t(WrapSub(a2, a1)));
        record.Put16(values + 12, 0);
        record.Put32(values + 14, std::uint32_t(a2));
        record.Put32(values + 18, std::uint32_t(WrapSub(a5, a2)));
        record.Put16(values + 22, 0);
        break;
    }
    case Layout::kCentreMark: {
        // The cast holds because ClassicDimLayoutOf answers kCentreMark only for a CVQCenterDim.
        const auto& mark = static_cast<const CVQCenterDim&>(dim);
        record.PutFlaggedPoint(points, kVertex, mark.m_centre);
        record.Put32(points + 10, std::uint32_t(mark.m_rx));
        record.Put32(points + 14, std::uint32_t(mark.m_ry));
        break;
    }
    }
}

void WriteClassicDimensionLabel(ClassicWriteContext& context, const CVQAssocDim& dim)
{
    // PutDimFormat sets the record's label flag by this same test, so the flag and the block
    // written here agree.
    if (!DimFormatHasLabel(dim.m_format))
        return;
    const CString& label = dim.m_format.m_label;
    // The count has to fit in one byte, so a longer label is cut to its first 255 letters.
    const std::size_t k = std::min(label.size(), kMaxLabel);
    std::vector<BYTE> block;
    // The 16-bit length includes the count byte. A label of two letters gives 00 03, then 02, then
    // the two converted letters.
    AppendBE16(block, std::uint16_t(k + 1));
    block.push_back(BYTE(k));
    for (std::size_t i = 0; i < k; ++i)
        block.push_back(ClassicWriteChar(BYTE(label[i])));
    context.Output().Write(block.data(), UINT(block.size()));
}

std::unique_ptr<CVQAssocDim> MakeClassicDimension(const RecordImage& r, std::size_t at, ClassicDim::Layout layout,
                                                  std::int32_t kindIndex, Fixed angle)
{
    const DimStandard standard = GetDimStandard(r, at + kStandardAt);
    const DimFormat format = GetDimFormat(r, at + kFormatAt);
    const std::size_t points = at + kPointsAt;
    constexpr BYTE mark = CVQAssocDim::kDefaultMark;
    switch (layout) {
    case Layout::kLinear: {
        auto dim = std::make_unique<CVQLineDim>(standard, format, mark, mark, kindIndex, angle);
        // Points 4 and 5 each fill two slots, so they are set twice and the later slot's value
        // stays.
        for (std::size_t i = 0; i < std::size(kLinearPoints); ++i)
            dim->SetShapePoint(kLinearPoints[i], r.GetFlaggedPoint(points + 10 * i));
        // The text anchor is not stored: the end of the leader stands for
        // it until the geometry is worked out again.
        dim->SetShapePoint(7, dim->GetShapePoint(6));
        return dim;
    }
    case Layout::kRadial: {
        const bool diameter = kindIndex == 1;
        // The radius is the dimension line's length (half of it across a
        // diameter).
        Fixed radius = FixedVectorLength(r.GetFlaggedPoint(points + 80) - r.GetFlaggedPoint(points + 70));
        // The ends are in slots 7 and 8, at 70 and 80 bytes. With ends 10 units apart, a diameter
        // gets a radius of 5 and a radius dimension one of 10.
        if (diameter)
            radius /= 2;
        auto dim = std::make_unique<CVQRadialDim>(standard, format, mark, mark,
                                                  diameter ? CVQRadialDim::kDiameter : CVQRadialDim::kRadius,
                                                  r.GetFlaggedPoint(points), radius, r.GetFlaggedPoint(points + 20));
        for (std::size_t i = 0; i < std::size(kRadialPoints); ++i) {
            // The test skips the empty slots and also the two slots of point 0, because the
            // constructor has already been given the centre.
            if (kRadialPoints[i] > 0)
                dim->SetShapePoint(kRadialPoints[i], r.GetFlaggedPoint(points + 10 * i));
        }
        dim->SetShapePoint(7, dim->GetShapePoint(6));
        return dim;
    }
    case Layout::kAngular: {
        // Which of the two angles is measured is not stored: the smaller one
        // until the laying out finds the stored ends belong to the other.
        auto dim = std::make_unique<CVQAngularDim>(standard, format, mark, mark, true);
        for (std::size_t i = 0; i < std::size(kAngularPoints); ++i)
            dim->SetShapePoint(kAngularPoints[i], r.GetFlaggedPoint(points + 10 * i));
        // Points 6 and 7 have no slot in an angular record, so both begin at point 5. The radius
        // and angles stored after the points are not read back here.
        dim->SetShapePoint(6, dim->GetShapePoint(5));
        dim->SetShapePoint(7, dim->GetShapePoint(5));
        return dim;
    }
    case Layout::kCentreMark:
        return std::make_unique<CVQCenterDim>(standard, format, r.GetFlaggedPoint(points), r.GetS32(points + 10),
                                              r.GetS32(points + 14));
    }
    // Reached only for a layout value outside the enumeration, as each named layout returns above.
    return nullptr;
}

NativeLayerState::PendingDimension AttachClassicDimensionText(CVQAssocDim& dim, const RecordImage& r, std::size_t at,
                                                              const ClassicReadContext& fonts, const PenModel& pen,
                                                              const FillModel& fill)
{
    auto text = std::make_unique<CVQDimStr>(true, &dim);
    PenModel textPen = pen;
    // The end marks are cleared on a copy, so the caller's pen keeps its own for the dimension's
    // lines.
    textPen.m_endMarks = 0;
    text->CopyPenModelFrom(textPen);
    text->SetFillModel(fill);
    text->m_font = TextParams().m_font;
    fonts.ImportTextStyle(r.GetS16(at + 2), r.GetS16(at + 4), 0, text->m_font);
    NativeLayerState::PendingDimension pending;
    // The entry holds a plain pointer, so the dimension must stay alive until the waiting texts
    // have been applied.
    pending.dimension = &dim;
    pending.value = GetPascalString(r, at + kValueAt, kValueSlot);
    pending.tolerance1 = GetPascalString(r, at + kTolerance1At, kToleranceSlot);
    pending.tolerance2 = GetPascalString(r, at + kTolerance2At, kToleranceSlot);
    // Ownership is given up only after the texts have been read. If one of those reads throws, the
    // unique_ptr still frees the text object.
    dim.SetDimStr(text.release());
    return pending;
}

void ReadClassicDimensionLabel(std::span<const BYTE> file, std::size_t& pos, std::size_t end, CVQAssocDim* dim,
                               NativeLayerState::PendingDimension* pending)
{
    // Testing pos > end first keeps the unsigned subtraction from wrapping to a huge size. The
    // caller must pass an end that lies within the file.
    if (pos > end || end - pos < 2)
        throw ClassicFileDamaged(pos);
    const std::size_t length = GetBE16(file.data() + pos);
    const std::size_t start = pos + 2;
    // The count byte is read only once the length is known to cover it and to fit before end. The
    // count must then fit in the length: with a length of 5, a count of 4 passes and 5 is refused.
    if (length < 1 || length > end - start || std::size_t(file[start]) + 1 > length)
        throw ClassicFileDamaged(pos);
    CString label;
    label.resize(file[start]);
    for (std::size_t i = 0; i < label.size(); ++i)
        label[i] = char(ClassicReadChar(file[start + 1 + i]));
    // The position moves by the stored length, not by the letter count, so spare bytes are passed
    // over: a length of 6 with a count of 3 skips two. This also happens when dim is null, which
    // lets a caller step over a label it has no dimension for.
    pos = start + length;
    if (!dim)
        return;
    dim->m_format.m_label = label;
    // The label is the text the dimension shows.
    if (pending) {
        pending->value = label;
        pending->tolerance1.clear();
        pending->tolerance2.clear();
    }
}
