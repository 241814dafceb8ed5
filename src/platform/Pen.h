#pragma once
// A GDI pen: cosmetic (one pixel, solid or styled) or geometric (a width,
// end caps and joins, painted with a solid colour or a pattern brush).

#include "platform/GdiObject.h"

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }

    // CreatePen: a width of 0 or 1 gives a cosmetic pen; wider pens are
    // geometric with round caps and joins.
    BOOL CreatePen(int style, int width, COLORREF color);
    // ExtCreatePen: the style carries PS_GEOMETRIC or PS_COSMETIC, the end cap
    // and the join; the brush is BS_SOLID, BS_NULL or BS_PATTERN.
    BOOL CreatePen(DWORD style, int width, const LOGBRUSH& brush);

    BOOL GetLogPen(LOGPEN& out) const;
};
