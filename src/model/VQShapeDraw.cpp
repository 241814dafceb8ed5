// The shape base's drawing through the drawing context: handles, the fill
// shape's fill region and fill, and the end marks' share of the painted area.

#include "model/VQShape.h"

#include "model/VQFillShape.h"
#include "platform/DC.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"
#include "render/EndMarks.h"
#include "render/Mapper.h"

#include <cstdint>

void CVQShape::DrawHandles(CDrawContext& dc) const
{
    const int n = GetNumHandles();
    for (int i = 0; i < n; ++i)
        dc.DrawHandle(GetHandle(i), m_locked != 0);
}

void CVQShape::InflateForEndMarks(LongRect& rect) const
{
    auto grow = [&](int style, const LongPoint& p) {
        if (style == 0)
            return;
        const EndMarkEntry& entry = EndMarkEntries()[size_t(FindEndmarkEntry(std::int16_t(style), m_pen.m_widthCode & 0x1F))];
        const Fixed h = IntToFixed(entry.length);
        rect.UnionRect({WrapSub(p.x, h), WrapSub(p.y, h), WrapAdd(WrapAdd(p.x, h), kFixedOne), WrapAdd(WrapAdd(p.y, h), kFixedOne)});
    };
    if (GetNumShapePoints() == 0)
        return;
    grow(m_pen.StartMark(), GetFirstShapePoint());
    grow(m_pen.EndMark(), GetLastShapePoint());
}

// ---- the fill shape

bool CVQFillShape::GetFillRegion(CRgn& region, CDrawContext& dc) const
{
    if (!dc.BeginPath())
        return false;
    // A plain default pen: the path follows the geometric outline whatever
    // the shape's own pen.
    dc.UseDefaultPen(true);
    DrawPathForFill(dc);
    return dc.EndPath(&region) && region.HasHandle();
}

void CVQFillShape::DrawFill(CDrawContext& dc) const
{
    if (!IsFilled())
        return;
    CRgn region;
    if (!GetFillRegion(region, dc))
        return;
    dc.SetFillModel(m_fill);
    dc.FillWithFillPaint(&region);
}

bool CVQShape::IsNearExtents(const POINT& point, const CMapper& mapper, int margin) const
{
    RECT r;
    mapper.LPtoDPRect(r, CalcExtents());
    NormalizeRect(r);
    const std::int64_t x = point.x;
    const std::int64_t y = point.y;
    return x >= std::int64_t(r.left) - margin && x <= std::int64_t(r.right) + margin &&
           y >= std::int64_t(r.top) - margin && y <= std::int64_t(r.bottom) + margin;
}

bool CVQFillShape::HitTestFill(const POINT& point, const CMapper& mapper) const
{
    // A point away from the extents cannot be in the region, which is then
    // not worth building.
    if (!IsFilled() || !IsNearExtents(point, mapper, 2))
        return false;
    CDC memory;
    memory.CreateCompatibleDC(nullptr);
    CDrawContext dc(&memory, const_cast<CMapper*>(&mapper), nullptr);
    CRgn region;
    return GetFillRegion(region, dc) && region.PtInRegion(point);
}
