/*
 * Makes each kind of brush as a new shared data object and puts it in m_hObject only once it is
 * complete, so a failed call keeps the former brush.
 */
#include "platform/Brush.h"

#include "platform/Bitmap.h"
#include "platform/GdiData.h"

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<BrushData>();
    b->style = BS_SOLID;
    b->color = color;
    m_hObject = std::move(b);
    return true;
}

BOOL CBrush::CreatePatternBrush(CBitmap* bitmap)
{
    auto* data = bitmap ? DataOf<BitmapData>(bitmap->GetSafeHandle(), GdiObjectData::Kind::Bitmap) : nullptr;
    if (!data || data->image.isNull())
        return false;
    auto b = std::make_shared<BrushData>();
    b->style = BS_PATTERN;
    // The brush keeps its own copy: the bitmap may be changed or deleted after.
    auto copy = std::make_shared<BitmapData>();
    copy->image = data->image.copy();
    b->pattern = std::move(copy);
    m_hObject = std::move(b);
    return true;
}

BOOL CBrush::CreateStockObject(int id)
{
    HGDIOBJ h = GetStockObject(id);
    // A stock id that names something other than a brush is refused here.
    if (!DataOf<BrushData>(h, GdiObjectData::Kind::Brush))
        return false;
    m_hObject = std::move(h);
    return true;
}

BOOL CBrush::GetLogBrush(LOGBRUSH& out) const
{
    auto* b = DataOf<BrushData>(m_hObject, GdiObjectData::Kind::Brush);
    if (!b)
        return false;
    out.lbStyle = b->style;
    out.lbColor = b->color;
    // Shares the brush's pattern rather than copying its pixels; it is empty for a solid brush.
    out.lbPattern = b->pattern;
    return true;
}
