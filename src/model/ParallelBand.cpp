#include "model/ParallelBand.h"

#include "document/SolvaneDoc.h"
#include "kernel/ParallelAttr.h"
#include "render/Mapper.h"
#include "render/PackedDIB.h"
#include "render/PackedItem.h"

#include <algorithm>

namespace {

// Item positions up to this one are the factory patterns every document has:
// they mean the same pattern anywhere and stay positions.
constexpr std::int32_t kLastFactoryPattern = 70;

} // namespace

BandSides BandSidesOf(const LongPoint& p, const LongPoint& q, const ParallelAttr& attr)
{
    BandSides s;
    FixedOffsetSegment(p, q, attr.m_width, attr.m_alignment, s.a0, s.a1, s.b0, s.b1);
    return s;
}

std::int16_t BandHitWidth(const CMapper& mapper, Fixed width)
{
    // A negative width (only a damaged file holds one) is hit as a hairline.
    const int pixels = width > 0 ? mapper.LPtoDPLength(width) : 0;
    return std::int16_t(std::clamp(pixels, 0, 0x7FFF));
}

std::int16_t BandHitPosition(std::int16_t alignment)
{
    if (alignment == ParallelAttr::kAlignCentred)
        return kPenCentred;
    return alignment == ParallelAttr::kAlignLeft ? kPenOutside : kPenInside;
}

void ResolveBandFillColors(const CSolvaneDoc& doc, FillModel& fill, bool convertPatterns)
{
    if (fill.m_kind == kPaintColor && IsPaletteIndex(COLORREF(fill.m_value)))
        fill.m_value = std::int32_t(doc.m_palette.ResolveColor(COLORREF(fill.m_value)));
    if (!convertPatterns || fill.m_kind != kPaintPattern || fill.m_value <= kLastFactoryPattern)
        return;
    // The position names an item of the list: a pattern item becomes the
    // band's own bitmap, a gradient stays a position.
    if (size_t(fill.m_value) >= doc.m_packedItems.size())
        return;
    const CPackedItem& item = doc.m_packedItems[size_t(fill.m_value)];
    CPackedDIB* pattern = item.GetKind() == CPackedItem::kPattern ? item.GetPattern() : nullptr;
    if (!pattern)
        return;
    const DibHandle bitmap = pattern->CreateDIBSection();
    if (bitmap != kNoDib)
        fill.SetOwnBitmap(bitmap);
}
