#pragma once
// A GDI brush: a solid colour, nothing (NULL_BRUSH), or a pattern bitmap
// tiled from the device origin. A monochrome pattern paints its clear bits in
// the device context's text colour and its set bits in its background colour.

#include "platform/GdiObject.h"

class CBitmap;

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }

    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreatePatternBrush(CBitmap* bitmap);
    BOOL CreateStockObject(int id);

    BOOL GetLogBrush(LOGBRUSH& out) const;
};
