// The shape base: measurements in real units for reports and the Resize
// palette, and the information fields that reports count and filter on.

#include "model/VQShape.h"

#include "model/GroupedAreaLabel.h"
#include "model/ShapeViewServices.h"
#include "model/VQDimStr.h"
#include "model/VQReportRow.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// The width or height of an extents rectangle, wrapping at 32 bits.
Fixed Span(Fixed low, Fixed high)
{
    return WrapSub(high, low);
}

// The decimal value of a field made only of digits and blanks, as atoi reads
// it (leading blanks skipped, the first digit run taken, so "12 34" is 12);
// 0 for an empty field or any other character. A value too large for an int
// stops at INT_MAX.
int FieldNumber(const CString& field)
{
    if (!std::all_of(field.begin(), field.end(), [](char c) { return c == ' ' || (c >= '0' && c <= '9'); }))
        return 0;
    size_t i = 0;
    while (i < field.size() && field[i] == ' ')
        ++i;
    std::int64_t value = 0;
    for (; i < field.size() && field[i] >= '0' && field[i] <= '9'; ++i)
        value = std::min<std::int64_t>(value * 10 + (field[i] - '0'), INT_MAX);
    return int(value);
}

// Report column codes that name an information field.
constexpr std::int16_t kFirstInfoColumn = 1;
constexpr std::int16_t kLastInfoColumn = 5;

// Report function codes of the information-field totals.
constexpr std::int16_t kFirstInfoTotal = 9;
constexpr std::int16_t kLastInfoTotal = 13;

} // namespace

bool CVQShape::HasArea() const
{
    return false;
}

long double CVQShape::GetArea(const ScalePair&) const
{
    return 0.0L;
}

long double CVQShape::GetTotalArea(const ScalePair& scale) const
{
    return GetArea(scale);
}

CVQShape* CVQShape::GetShownAreaLabel() const
{
    return m_pLabel && m_pLabel->m_attached ? m_pLabel : nullptr;
}

void CVQShape::RemoveAreaLabel(IShapeViewServices& view)
{
    if (!HasArea() || !m_pLabel)
        return;
    if (LetGroupedLabelGo(*this))
        return;
    view.DeselectShape(m_pLabel, false);
    view.InvalidateShape(m_pLabel, false);
    view.DeleteShape(DetachLabel());
}

long double CVQShape::GetExtentWidth(const ScalePair& scale) const
{
    const LongRect r = CalcExtents();
    return FixedToUnits(scale, Span(r.left, r.right));
}

long double CVQShape::GetExtentHeight(const ScalePair& scale) const
{
    const LongRect r = CalcExtents();
    return FixedToUnits(scale, Span(r.top, r.bottom));
}

long double CVQShape::GetWidthMeasure(const ScalePair& scale) const
{
    if (m_rotation == 0)
        return GetExtentWidth(scale);
    std::unique_ptr<CVQShape> copy = CreateCopy();
    copy->Rotate(Fixed(0u - std::uint32_t(m_rotation)), kPivotCenter, kZeroLongPoint);
    const long double width = copy->GetExtentWidth(scale);
    DeleteCopy(copy.release());
    return width;
}

long double CVQShape::GetHeightMeasure(const ScalePair& scale) const
{
    if (m_rotation == 0)
        return GetExtentHeight(scale);
    std::unique_ptr<CVQShape> copy = CreateCopy();
    copy->Rotate(Fixed(0u - std::uint32_t(m_rotation)), kPivotCenter, kZeroLongPoint);
    const long double height = copy->GetExtentHeight(scale);
    DeleteCopy(copy.release());
    return height;
}

long double CVQShape::GetMaxSizeMeasure(const ScalePair& scale) const
{
    return std::max(GetWidthMeasure(scale), GetHeightMeasure(scale));
}

long double CVQShape::GetLengthMeasure(const ScalePair& scale) const
{
    return GetMaxSizeMeasure(scale);
}

int CVQShape::GetInfoFieldNumber(std::int16_t code) const
{
    if (code < kFirstInfoTotal || code > kLastInfoTotal)
        return 0;
    return FieldNumber(m_info[size_t(code - kFirstInfoTotal)]);
}

bool CVQShape::MatchesInfoCriteria(const CVQReportRow& criteria, const CVQReportRow& values) const
{
    for (int i = 0; i < CVQReportRow::kColumns; ++i) {
        // Only the information-field columns filter; any other code, known
        // or not, imposes nothing.
        const auto code = std::int16_t(criteria.m_columnCodes[size_t(i)]);
        if (code < kFirstInfoColumn || code > kLastInfoColumn)
            continue;
        const CString& cell = values.m_cells[size_t(i)];
        if (!cell.empty() && cell != m_info[size_t(code - kFirstInfoColumn)])
            return false;
    }
    return true;
}

const SizeFieldsDescriptor* CVQShape::GetSizeFieldsDescriptor() const
{
    return nullptr;
}

void CVQShape::GetResizeInfo(ResizeInfo& info, int&) const
{
    info.m_slots[ResizeInfo::kDatumX].length = m_datum.x;
    info.m_slots[ResizeInfo::kDatumY].length = m_datum.y;
}

void CVQShape::ApplyResizeInfo(const ResizeInfo& info, int)
{
    const LongPoint target{info.m_slots[ResizeInfo::kDatumX].length, info.m_slots[ResizeInfo::kDatumY].length};
    MoveBy(target - m_datum);
    UpdateExtents();
    RefreshDatum();
}
