/*
 * Sets up a device context for an image, printer, SVG generator or memory bitmap, and keeps the
 * state that the drawing calls read later. The constructors and CreateCompatibleDC record the
 * target in the shared Impl. The SelectObject overloads lead to SelectGdiObject, which stores the
 * handle by its kind and hands back the one it replaced, so a caller can restore it. The attribute
 * setters swap values in the same way, and those that check their argument answer 0 and change
 * nothing when they refuse it.
 */
#include "platform/DCPrivate.h"

#include <QPrinter>
#include <QSvgGenerator>

using namespace DCPrivate;

namespace {

// The bitmap and brush are function statics, so the returned pointer stays valid and the caller
// must not delete it. GetHalftoneBrush calls this from the initialiser of its own static, so the
// objects are created once.
CBrush* makeHalftoneBrush()
{
    static CBitmap bitmap;
    static CBrush brush;
    // The two values are bitwise complements, so each row is shifted by one pixel against its
    // neighbours. A row of a one-bit bitmap is padded to 16 bits, hence one WORD for eight pixels;
    // both bytes of each value are equal, so byte order does not matter.
    const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    bitmap.CreateBitmap(8, 8, 1, 1, rows);
    brush.CreatePatternBrush(&bitmap);
    return &brush;
}

} // namespace

// --- construction -----------------------------------------------------------------

CDC::CDC() : d(std::make_unique<Impl>()) {}

// The context works on the caller's image through its address, so the image must outlive it.
CDC::CDC(QImage& image) : d(std::make_unique<Impl>())
{
    d->target = Impl::Target::Image;
    d->setImageTarget(&image);
}

CDC::CDC(QPrinter& printer) : d(std::make_unique<Impl>())
{
    d->target = Impl::Target::Printer;
    d->device = &printer;
    m_bPrinting = true;
    d->dpi = printer.resolution();
    d->p();
    d->deviceRect = QRect(0, 0, printer.width(), printer.height());
    d->clipChanged();
}

CDC::CDC(QSvgGenerator& generator) : d(std::make_unique<Impl>())
{
    d->target = Impl::Target::Svg;
    d->device = &generator;
    d->dpi = generator.resolution();
    const QRect box = generator.viewBox();
    // The view box wins over the size. With neither, the rectangle reaches 2^24 units to each side
    // of the origin, so drawing at negative coordinates is recorded too.
    const QSize size = generator.size();
    // A generator without a size records whatever is drawn.
    d->deviceRect = box.isValid() ? box : size.isValid() ? QRect(QPoint(0, 0), size) : QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
    d->clipChanged();
    d->p();
}

// The painter must end while its device still exists, so an image, printer or generator passed in
// has to be destroyed after this context.
CDC::~CDC()
{
    d->endPainter();
}

// Works once, and only on a context built without a target; otherwise it answers false and leaves
// the target alone.
BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (d->target != Impl::Target::None)
        return false;
    d->target = Impl::Target::Memory;
    CBitmap initial;
    initial.CreateBitmap(1, 1, 1, 1, nullptr);
    // Detach moves the handle out of the local CBitmap, so the bitmap data lives on when that
    // object goes. The image address taken next points into this data.
    d->bitmap = initial.Detach();
    d->setImageTarget(&DataOf<BitmapData>(d->bitmap, GdiObjectData::Kind::Bitmap)->image);
    return true;
}

bool CDC::IsMetafile() const
{
    return d->target == Impl::Target::Svg;
}

bool CDC::SupportsRasterOps() const
{
    return d->direct32();
}

// --- selection --------------------------------------------------------------------

HGDIOBJ CDC::SelectObject(CPen* pen)
{
    if (!pen || !pen->HasHandle())
        return nullptr;
    return SelectGdiObject(pen->GetSafeHandle());
}

HGDIOBJ CDC::SelectObject(CBrush* brush)
{
    if (!brush || !brush->HasHandle())
        return nullptr;
    return SelectGdiObject(brush->GetSafeHandle());
}

HGDIOBJ CDC::SelectObject(CBitmap* bitmap)
{
    if (!bitmap || !bitmap->HasHandle())
        return nullptr;
    return SelectGdiObject(bitmap->GetSafeHandle());
}

HGDIOBJ CDC::SelectObject(CFont* font)
{
    if (!font || !font->HasHandle())
        return nullptr;
    return SelectGdiObject(font->GetSafeHandle());
}

HGDIOBJ CDC::SelectStockObject(int id)
{
    return SelectGdiObject(CGdiObject::GetStockObject(id));
}

HGDIOBJ CDC::SelectGdiObject(const HGDIOBJ& handle)
{
    // Copies the handle into a temporary, so the caller keeps its own reference while the overload
    // below moves the copy in.
    return SelectGdiObject(HGDIOBJ(handle));
}

// An empty result can mean a refusal: an empty handle, a region, or a bitmap outside a memory
// context. The handle is then not moved from, and the caller still holds it.
HGDIOBJ CDC::SelectGdiObject(HGDIOBJ&& handle)
{
    if (!handle)
        return nullptr;
    switch (handle->kind) {
    case GdiObjectData::Kind::Pen: return std::exchange(d->pen, std::move(handle));
    case GdiObjectData::Kind::Brush: return std::exchange(d->brush, std::move(handle));
    case GdiObjectData::Kind::Palette: return std::exchange(d->palette, std::move(handle));
    case GdiObjectData::Kind::Font: return std::exchange(d->font, std::move(handle));
    case GdiObjectData::Kind::Bitmap: {
        // Only a memory device context takes a bitmap.
        if (d->target != Impl::Target::Memory)
            return nullptr;
        // The address has to be taken before the move empties the handle. It stays good because it
        // points into the shared bitmap data, and previous keeps the old bitmap alive until the
        // target has been switched.
        auto* image = &static_cast<BitmapData*>(handle.get())->image;
        HGDIOBJ previous = std::exchange(d->bitmap, std::move(handle));
        d->setImageTarget(image);
        return previous;
    }
    case GdiObjectData::Kind::Region: return nullptr;
    }
    return nullptr;
}

HGDIOBJ CDC::SelectPalette(CPalette* palette, BOOL)
{
    if (!palette || !palette->HasHandle())
        return nullptr;
    return SelectGdiObject(palette->GetSafeHandle());
}

const HGDIOBJ& CDC::GetCurrentPen() const
{
    return d->pen;
}

int CDC::GetCurrentPenWidth() const
{
    const PenData* pd = d->penData();
    if (!pd || pd->IsNull())
        return 0;
    return std::max(pd->width, 1);
}

const HGDIOBJ& CDC::GetCurrentBrush() const
{
    return d->brush;
}

const HGDIOBJ& CDC::GetCurrentFont() const
{
    return d->font;
}

const HGDIOBJ& CDC::GetCurrentBitmap() const
{
    return d->bitmap;
}

CBrush* CDC::GetHalftoneBrush()
{
    static CBrush* brush = makeHalftoneBrush();
    return brush;
}

// --- attributes --------------------------------------------------------------------

int CDC::SetROP2(int mode)
{
    // The valid modes run from 1 to 16, so a result of 0 cannot be mistaken for a previous mode.
    if (mode < R2_BLACK || mode > R2_WHITE)
        return 0;
    return std::exchange(d->rop2, mode);
}

int CDC::GetROP2() const
{
    return d->rop2;
}

COLORREF CDC::SetBkColor(COLORREF color)
{
    return std::exchange(d->bkColor, color);
}

COLORREF CDC::GetBkColor() const
{
    return d->bkColor;
}

COLORREF CDC::SetTextColor(COLORREF color)
{
    return std::exchange(d->textColor, color);
}

COLORREF CDC::GetTextColor() const
{
    return d->textColor;
}

int CDC::SetBkMode(int mode)
{
    if (mode != TRANSPARENT && mode != OPAQUE)
        return 0;
    return std::exchange(d->bkMode, mode);
}

int CDC::GetBkMode() const
{
    return d->bkMode;
}

UINT CDC::SetTextAlign(UINT flags)
{
    return std::exchange(d->textAlign, flags);
}

UINT CDC::GetTextAlign() const
{
    return d->textAlign;
}

int CDC::SetArcDirection(int direction)
{
    if (direction != AD_COUNTERCLOCKWISE && direction != AD_CLOCKWISE)
        return 0;
    return std::exchange(d->arcDirection, direction);
}

int CDC::GetArcDirection() const
{
    return d->arcDirection;
}

int CDC::SetPolyFillMode(int mode)
{
    if (mode != ALTERNATE && mode != WINDING)
        return 0;
    return std::exchange(d->polyFillMode, mode);
}

int CDC::GetPolyFillMode() const
{
    return d->polyFillMode;
}

POINT CDC::SetViewportOrg(int x, int y)
{
    const POINT previous = d->vporg;
    // The painter's origin is marked stale only on a real change. The clip region is kept in
    // device coordinates, so it needs no adjustment here.
    if (previous.x != x || previous.y != y) {
        d->vporg = POINT{x, y};
        d->painterOriginValid = false;
    }
    return previous;
}

POINT CDC::GetViewportOrg() const
{
    return d->vporg;
}

COLORREF CDC::ResolveColor(COLORREF color) const
{
    return fromQRgb(d->resolve(color));
}

int CDC::GetDeviceCaps(int index) const
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY: return d->dpi;
    case HORZRES: return d->deviceRect.width();
    case VERTRES: return d->deviceRect.height();
    // Pixels to millimetres at 25.4 mm an inch: 2480 pixels at 300 dpi give 209.97, rounded to
    // 210.
    case HORZSIZE: return int(std::lround(d->deviceRect.width() * 25.4 / d->dpi));
    case VERTSIZE: return int(std::lround(d->deviceRect.height() * 25.4 / d->dpi));
    // The same answer for every target, even a memory context that holds a one-bit bitmap.
    case BITSPIXEL: return 32;
    default: return 0;
    }
}
