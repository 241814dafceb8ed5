/*
 * Builds the PenData behind a pen's handle from either of two descriptions and reads it back as a
 * LOGPEN. The new data replaces the handle only once it is complete, so a refused pen leaves the
 * earlier one in place.
 */
#include "platform/Pen.h"

#include "platform/GdiData.h"

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<PenData>();
    const DWORD dash = DWORD(style) & PS_STYLE_MASK;
    // A wide pen made this way is geometric with round caps and joins, and
    // draws solid whatever style it was asked for, as GDI does.
    if (width > 1)
        p->style = PS_GEOMETRIC | PS_ENDCAP_ROUND | PS_JOIN_ROUND | (dash == PS_NULL ? PS_NULL : PS_SOLID);
    else
        p->style = PS_COSMETIC | dash;
    p->width = width < 1 ? 1 : width;
    p->color = color;
    // PS_NULL survives at any width and also gets a null brush.
    p->brushStyle = dash == PS_NULL ? BS_NULL : BS_SOLID;
    m_hObject = std::move(p);
    return true;
}

BOOL CPen::CreatePen(DWORD style, int width, const LOGBRUSH& brush)
{
    auto p = std::make_shared<PenData>();
    p->style = style;
    // Only geometric pens keep their width; a cosmetic pen asked for 5 gets 1.
    p->width = (style & PS_TYPE_MASK) == PS_GEOMETRIC ? (width < 1 ? 1 : width) : 1;
    p->brushStyle = brush.lbStyle;
    p->color = brush.lbColor;
    if (brush.lbStyle == BS_PATTERN) {
        auto* bitmap = DataOf<BitmapData>(brush.lbPattern, GdiObjectData::Kind::Bitmap);
        if (!bitmap || bitmap->image.isNull())
            return false;
        // The pen shares ownership of the bitmap data, which therefore lives at least as long as
        // the pen's data.
        p->pattern = std::static_pointer_cast<BitmapData>(brush.lbPattern);
    } else if (brush.lbStyle != BS_SOLID && brush.lbStyle != BS_NULL) {
        return false;
    }
    m_hObject = std::move(p);
    return true;
}

BOOL CPen::GetLogPen(LOGPEN& out) const
{
    auto* p = DataOf<PenData>(m_hObject, GdiObjectData::Kind::Pen);
    if (!p)
        return false;
    out.lopnStyle = p->style;
    out.lopnWidth = POINT{p->width, 0};
    out.lopnColor = p->color;
    return true;
}
