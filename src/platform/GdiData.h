#pragma once
// What a GDI handle holds, for the platform's own sources only: the drawing
// code sees handles (HGDIOBJ) and the CGdiObject classes, never these.

#include "platform/Font.h"
#include "platform/Gdi.h"
#include "platform/RegionShape.h"

#include <QFont>

#include <QImage>

#include <optional>
#include <utility>
#include <vector>

class GdiObjectData {
public:
    enum class Kind { Pen, Brush, Bitmap, Region, Palette, Font };
    explicit GdiObjectData(Kind k) : kind(k) {}
    virtual ~GdiObjectData() = default;
    GdiObjectData(const GdiObjectData&) = delete;
    GdiObjectData& operator=(const GdiObjectData&) = delete;

    const Kind kind;
    // Stock objects cannot be deleted and are shared by every device context.
    bool stock = false;
};

class BitmapData : public GdiObjectData {
public:
    BitmapData() : GdiObjectData(Kind::Bitmap) {}
    // Format_Mono for monochrome bitmaps (bit 1 = white, as GDI has it),
    // a 32-bit format otherwise.
    QImage image;
    bool IsMono() const { return image.format() == QImage::Format_Mono; }
};

class BrushData : public GdiObjectData {
public:
    BrushData() : GdiObjectData(Kind::Brush) {}
    UINT style = BS_SOLID;
    COLORREF color = 0;
    std::shared_ptr<BitmapData> pattern;   // BS_PATTERN only
};

class PenData : public GdiObjectData {
public:
    PenData() : GdiObjectData(Kind::Pen) {}
    DWORD style = PS_SOLID;   // PS_ style, end cap, join and type bits
    int width = 1;
    UINT brushStyle = BS_SOLID;
    COLORREF color = 0;
    std::shared_ptr<BitmapData> pattern;   // geometric pens with a BS_PATTERN brush

    DWORD DashStyle() const { return style & PS_STYLE_MASK; }
    bool IsNull() const { return DashStyle() == PS_NULL || brushStyle == BS_NULL; }
    // Cosmetic pens, and geometric pens of at most one pixel, draw one-pixel
    // lines that leave out their last pixel.
    bool IsThin() const { return width <= 1; }
};

// A region's pixels, in the form it was made in (platform/RegionShape.h).
class RegionData : public GdiObjectData {
public:
    RegionData() : GdiObjectData(Kind::Region) {}
    explicit RegionData(RegionShape s) : GdiObjectData(Kind::Region), shape(std::move(s)) {}
    RegionShape shape;
};

class PaletteData : public GdiObjectData {
public:
    PaletteData() : GdiObjectData(Kind::Palette) {}
    std::vector<PALETTEENTRY> entries;
};

// A logical font and the installed face it is shown in (platform/Font.h's
// face table), sized in device pixels.
class FontData : public GdiObjectData {
public:
    explicit FontData(const LOGFONTA& lf) : GdiObjectData(Kind::Font), logFont(lf) {}
    const LOGFONTA logFont;
    // Made on first use, so that stock fonts cost nothing until text is drawn.
    const QFont& Font() const;

private:
    mutable std::optional<QFont> m_font;
};

// A stock font of that description (GetStockObject).
HGDIOBJ MakeStockFont(const LOGFONTA& font);

template <class T>
T* DataOf(const HGDIOBJ& h, GdiObjectData::Kind kind)
{
    return h && h->kind == kind ? static_cast<T*>(h.get()) : nullptr;
}
