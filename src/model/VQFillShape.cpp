/*
 * Keeps a fill on a shape and turns the shape's outline into a region that serves both painting
 * and hit testing. DrawFill and HitTestFill both go through GetFillRegion, which records
 * DrawPathForFill between BeginPath and EndPath, so overriding that one method changes what is
 * painted and what is hit together. Serialize handles the base's data before the fill in both
 * directions, and that order is the stored form.
 */
#include "model/VQFillShape.h"

#include "platform/Archive.h"
#include "platform/DC.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"
#include "render/Mapper.h"

IMPLEMENT_SERIAL(CVQFillShape, CVQShape, 1)

void CVQFillShape::Serialize(CArchive& ar)
{
    CVQShape::Serialize(ar);
    if (ar.IsStoring())
        ar << m_fill;
    else
        ar >> m_fill;
}

bool CVQFillShape::IsFilled() const
{
    return m_fill.m_kind != kPaintNone;
}

const FillModel& CVQFillShape::GetFillModel() const
{
    return m_fill;
}

void CVQFillShape::SetFillModel(const FillModel& fill)
{
    m_fill = fill;
}

void CVQFillShape::SetFillOpacity(int opacity)
{
    m_fill.m_opacity = opacity;
}

bool CVQFillShape::GetFillOpacity(int& opacity) const
{
    opacity = m_fill.m_opacity;
    return true;
}

void CVQFillShape::DrawPathForFill(CDrawContext& dc) const
{
    DrawOutline(dc);
}

void CVQFillShape::ResolvePaletteColors(const DrawingTables& doc, bool convertPatterns)
{
    CVQShape::ResolvePaletteColors(doc, convertPatterns);
    ResolvePaletteColor(doc, m_fill.m_kind, m_fill.m_value);
}

// ---- drawing the fill

bool CVQFillShape::GetFillRegion(CRgn& region, CDrawContext& dc) const
{
    if (!dc.BeginPath())
        return false;
    // A plain default pen: the path follows the geometric outline whatever
    // the shape's own pen.
    dc.UseDefaultPen(true);
    DrawPathForFill(dc);
    // A path that yields no region handle counts as failure; DrawFill then paints nothing and
    // HitTestFill reports no hit.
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
    // Mapping may swap the sides, and the comparison below needs left <= right and top <= bottom.
    NormalizeRect(r);
    const std::int64_t x = point.x;
    const std::int64_t y = point.y;
    // Worked in 64 bits, so that adding the margin to a side near the integer limits cannot
    // overflow.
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
    // The memory context only records the path; the mapper puts it in the same device pixels as
    // the point.
    CDrawContext dc(&memory, const_cast<CMapper*>(&mapper), nullptr);
    CRgn region;
    return GetFillRegion(region, dc) && region.PtInRegion(point);
}
