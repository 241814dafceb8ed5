#include "platform/DC.h"

#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/CodePage.h"
#include "platform/Font.h"
#include "platform/GdiData.h"
#include "platform/Palette.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QSvgGenerator>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace {

constexpr QRgb kOpaque = 0xFF000000u;

QRgb toQRgb(COLORREF c)
{
    return kOpaque | (QRgb(GetRValue(c)) << 16) | (QRgb(GetGValue(c)) << 8) | QRgb(GetBValue(c));
}

COLORREF fromQRgb(QRgb c)
{
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

QColor toQColor(ARGB c)
{
    return QColor::fromRgba(QRgb(c));
}

bool is32Bit(const QImage& image)
{
    const auto f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// A GDI rectangle (right and bottom outside) as Qt's inclusive rectangle.
QRect toQRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

QRect toQRect(const RECT& r)
{
    return toQRect(r.left, r.top, r.right, r.bottom);
}

RECT toRECT(const QRect& r)
{
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

int complexity(const QRegion& r)
{
    if (r.isEmpty())
        return NULLREGION;
    return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

QPainter::CompositionMode compositionFor(int rop2)
{
    switch (rop2) {
    case R2_BLACK: return QPainter::RasterOp_ClearDestination;
    case R2_NOTMERGEPEN: return QPainter::RasterOp_NotSourceAndNotDestination;
    case R2_MASKNOTPEN: return QPainter::RasterOp_NotSourceAndDestination;
    case R2_NOTCOPYPEN: return QPainter::RasterOp_NotSource;
    case R2_MASKPENNOT: return QPainter::RasterOp_SourceAndNotDestination;
    case R2_NOT: return QPainter::RasterOp_NotDestination;
    case R2_XORPEN: return QPainter::RasterOp_SourceXorDestination;
    case R2_NOTMASKPEN: return QPainter::RasterOp_NotSourceOrNotDestination;
    case R2_MASKPEN: return QPainter::RasterOp_SourceAndDestination;
    case R2_NOTXORPEN: return QPainter::RasterOp_NotSourceXorDestination;
    case R2_MERGENOTPEN: return QPainter::RasterOp_NotSourceOrDestination;
    case R2_MERGEPENNOT: return QPainter::RasterOp_SourceOrNotDestination;
    case R2_MERGEPEN: return QPainter::RasterOp_SourceOrDestination;
    case R2_WHITE: return QPainter::RasterOp_SetDestination;
    default: return QPainter::CompositionMode_SourceOver;
    }
}

// The result of a ternary raster operation on 24-bit colours: bit
// (p << 2 | s << 1 | d) of the operation's truth table gives each result bit.
QRgb evalRop3(BYTE table, QRgb p, QRgb s, QRgb dst)
{
    switch (table) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~dst;
    case 0x66: return s ^ dst;
    case 0x5A: return p ^ dst;
    case 0x88: return s & dst;
    case 0xEE: return s | dst;
    case 0xE2: return ((dst ^ p) & s) ^ dst;
    default: break;
    }
    QRgb r = 0;
    for (int m = 0; m < 8; ++m) {
        if (!(table & (1 << m)))
            continue;
        r |= ((m & 4) ? p : ~p) & ((m & 2) ? s : ~s) & ((m & 1) ? dst : ~dst);
    }
    return r;
}

bool ropUsesPattern(BYTE table)
{
    return ((table >> 4) & 0x0F) != (table & 0x0F);
}

bool ropUsesSource(BYTE table)
{
    return ((table >> 2) & 0x33) != (table & 0x33);
}

// Cosmetic line styles in pixels, dash first.
QList<qreal> dashPatternFor(DWORD style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

CBrush* makeHalftoneBrush()
{
    static CBitmap bitmap;
    static CBrush brush;
    const WORD rows[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    bitmap.CreateBitmap(8, 8, 1, 1, rows);
    brush.CreatePatternBrush(&bitmap);
    return &brush;
}

} // namespace

struct CDC::Impl {
    enum class Target { None, Image, Printer, Svg, Memory };

    Target target = Target::None;
    QPaintDevice* device = nullptr;
    QImage* image = nullptr;
    QPainter painter;
    bool painterFailed = false;
    QRect deviceRect;
    int dpi = 96;

    HGDIOBJ pen = CGdiObject::GetStockObject(BLACK_PEN);
    HGDIOBJ brush = CGdiObject::GetStockObject(WHITE_BRUSH);
    HGDIOBJ bitmap;
    HGDIOBJ palette = CGdiObject::GetStockObject(DEFAULT_PALETTE);
    HGDIOBJ font = CGdiObject::GetStockObject(SYSTEM_FONT);
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int rop2 = R2_COPYPEN;
    UINT textAlign = TA_LEFT | TA_TOP;
    int arcDirection = AD_COUNTERCLOCKWISE;
    int polyFillMode = ALTERNATE;
    POINT cur{};
    POINT vporg{};

    bool hasClip = false;
    RegionShape clip;              // device coordinates
    // The visible part of the device: as a region, and its rectangles for
    // pixel operations.
    mutable QRegion visible;
    mutable bool visibleValid = false;
    std::vector<QRect> clipRects;
    bool clipRectsValid = false;

    enum class PathState { None, Open, Closed };
    PathState pathState = PathState::None;
    QPainterPath path;   // device coordinates
    bool pathNeedsMove = true;

    // What the painter was last set up with, so that repeated calls with the
    // same selection skip the set-up.
    bool painterClipValid = false;
    bool painterOriginValid = false;
    const void* appliedPen = nullptr;
    QRgb appliedPenColor = 0;
    QPainter::CompositionMode appliedMode = QPainter::CompositionMode_SourceOver;
    bool appliedAntialias = false;

    // --- target ---------------------------------------------------------------

    void setImageTarget(QImage* img)
    {
        endPainter();
        image = img;
        device = img;
        deviceRect = img ? img->rect() : QRect();
        clipChanged();
    }

    void endPainter()
    {
        if (painter.isActive())
            painter.end();
        painterFailed = false;
        painterClipValid = false;
        painterOriginValid = false;
        appliedPen = nullptr;
        appliedMode = QPainter::CompositionMode_SourceOver;
        appliedAntialias = false;
    }

    bool direct32() const { return image && is32Bit(*image); }

    QPainter* p()
    {
        if (!painter.isActive()) {
            if (painterFailed || !device)
                return nullptr;
            if (image && (image->isNull() || image->format() == QImage::Format_Mono ||
                          image->format() == QImage::Format_MonoLSB)) {
                painterFailed = true;
                return nullptr;
            }
            if (!painter.begin(device)) {
                painterFailed = true;
                return nullptr;
            }
            painter.setRenderHint(QPainter::Antialiasing, false);
            painterClipValid = false;
            painterOriginValid = false;
            appliedPen = nullptr;
            appliedMode = QPainter::CompositionMode_SourceOver;
            appliedAntialias = false;
        }
        if (!painterOriginValid) {
            painter.setWorldTransform(QTransform::fromTranslate(vporg.x, vporg.y));
            // Pattern brushes are tiled from the device origin.
            painter.setBrushOrigin(-vporg.x, -vporg.y);
            painterOriginValid = true;
            painterClipValid = false;
        }
        if (!painterClipValid) {
            // Without a clip of its own the device is clipped to its bounds:
            // the painter's clipping is never switched off, because Qt 6.4's
            // raster engine keeps a switched-off clip's record and fills the
            // next region set into it without clipping to it.
            painter.setClipRegion(visibleDeviceRegion().translated(-vporg.x, -vporg.y));
            painterClipValid = true;
        }
        return &painter;
    }

    void setMode(QPainter* pt, QPainter::CompositionMode mode)
    {
        if (mode != appliedMode) {
            pt->setCompositionMode(mode);
            appliedMode = mode;
        }
    }

    void setAntialias(QPainter* pt, bool on)
    {
        if (on != appliedAntialias) {
            pt->setRenderHint(QPainter::Antialiasing, on);
            appliedAntialias = on;
        }
    }

    // --- colours and paints -----------------------------------------------------

    QRgb resolve(COLORREF c) const
    {
        if (!IsPaletteIndex(c))
            return toQRgb(c);
        auto* pal = DataOf<PaletteData>(palette, GdiObjectData::Kind::Palette);
        const WORD index = PaletteIndexOf(c);
        if (!pal || index >= pal->entries.size())
            return kOpaque;
        const auto& e = pal->entries[index];
        return kOpaque | (QRgb(e.peRed) << 16) | (QRgb(e.peGreen) << 8) | QRgb(e.peBlue);
    }

    // A pattern as a colour image: monochrome patterns take the text colour
    // for clear bits and the background colour for set bits.
    QImage patternImage(const BitmapData& bmp) const
    {
        if (!bmp.IsMono())
            return bmp.image;
        QImage mono = bmp.image;
        mono.setColorTable({resolve(textColor), resolve(bkColor)});
        return mono.convertToFormat(QImage::Format_RGB32);
    }

    QBrush qbrushOf(const BrushData& b) const
    {
        switch (b.style) {
        case BS_SOLID: return QBrush(QColor::fromRgb(resolve(b.color)));
        case BS_PATTERN:
            if (b.pattern)
                return QBrush(patternImage(*b.pattern));
            return QBrush();
        default: return QBrush();
        }
    }

    // The mode for painting with the pen or brush under the mix mode; false
    // when nothing is to be drawn.
    bool modeForRop2(QPainter* pt)
    {
        if (rop2 == R2_NOP)
            return false;
        if (rop2 == R2_COPYPEN || !direct32()) {
            setMode(pt, QPainter::CompositionMode_SourceOver);
            return true;
        }
        setMode(pt, compositionFor(rop2));
        return true;
    }

    QPen qpenOf(const PenData& pd, QRgb color) const
    {
        QBrush paint;
        if (pd.brushStyle == BS_PATTERN && pd.pattern)
            paint = QBrush(patternImage(*pd.pattern));
        else
            paint = QBrush(QColor::fromRgb(color));
        if (pd.IsThin()) {
            QPen qp(paint, 0);
            qp.setCosmetic(true);
            qp.setCapStyle(Qt::FlatCap);
            const auto dashes = dashPatternFor(pd.DashStyle());
            if (!dashes.isEmpty())
                qp.setDashPattern(dashes);
            return qp;
        }
        Qt::PenCapStyle cap = Qt::RoundCap;
        switch (pd.style & PS_ENDCAP_MASK) {
        case PS_ENDCAP_SQUARE: cap = Qt::SquareCap; break;
        case PS_ENDCAP_FLAT: cap = Qt::FlatCap; break;
        default: break;
        }
        Qt::PenJoinStyle join = Qt::RoundJoin;
        switch (pd.style & PS_JOIN_MASK) {
        case PS_JOIN_BEVEL: join = Qt::BevelJoin; break;
        case PS_JOIN_MITER: join = Qt::MiterJoin; break;
        default: break;
        }
        QPen qp(paint, pd.width, Qt::SolidLine, cap, join);
        const auto dashes = dashPatternFor(pd.DashStyle());
        if (!dashes.isEmpty())
            qp.setDashPattern(dashes);
        return qp;
    }

    PenData* penData() const { return DataOf<PenData>(pen, GdiObjectData::Kind::Pen); }
    BrushData* brushData() const { return DataOf<BrushData>(brush, GdiObjectData::Kind::Brush); }

    // Sets the painter up to stroke with the selected pen; null when the pen
    // draws nothing.
    QPainter* strokePainter()
    {
        PenData* pd = penData();
        if (!pd || pd->IsNull())
            return nullptr;
        QPainter* pt = p();
        if (!pt || !modeForRop2(pt))
            return nullptr;
        setAntialias(pt, false);
        const QRgb color = resolve(pd->color);
        const bool monoPattern = pd->brushStyle == BS_PATTERN && pd->pattern && pd->pattern->IsMono();
        if (appliedPen != pd || appliedPenColor != color || monoPattern) {
            pt->setPen(qpenOf(*pd, color));
            appliedPen = pd;
            appliedPenColor = color;
        }
        pt->setBrush(Qt::NoBrush);
        return pt;
    }

    // Strokes with the selected pen; a styled cosmetic pen in opaque mode
    // first lays its gaps in the background colour.
    template <class Draw>
    void stroke(Draw draw)
    {
        QPainter* pt = strokePainter();
        if (!pt)
            return;
        PenData* pd = penData();
        if (bkMode == OPAQUE && pd->IsThin() && !dashPatternFor(pd->DashStyle()).isEmpty()) {
            QPen gaps(QColor::fromRgb(resolve(bkColor)), 0);
            gaps.setCosmetic(true);
            gaps.setCapStyle(Qt::FlatCap);
            pt->setPen(gaps);
            draw(pt);
            pt->setPen(qpenOf(*pd, resolve(pd->color)));
        }
        draw(pt);
    }

    // Sets the painter up to fill with the selected brush and no pen.
    QPainter* fillPainter(bool useRop2)
    {
        BrushData* bd = brushData();
        if (!bd || bd->style == BS_NULL)
            return nullptr;
        QPainter* pt = p();
        if (!pt)
            return nullptr;
        if (useRop2) {
            if (!modeForRop2(pt))
                return nullptr;
        } else {
            setMode(pt, QPainter::CompositionMode_SourceOver);
        }
        setAntialias(pt, false);
        pt->setPen(Qt::NoPen);
        appliedPen = nullptr;
        pt->setBrush(qbrushOf(*bd));
        return pt;
    }

    // --- clip -----------------------------------------------------------------

    // The clip is made into pixels only within the device.
    const QRegion& visibleDeviceRegion() const
    {
        if (!visibleValid) {
            visible = hasClip ? clip.PixelsIn(deviceRect) : QRegion(deviceRect);
            visibleValid = true;
        }
        return visible;
    }

    // The part of the logical plane that can be painted: the clip box.
    QRect visibleLogicalBox() const
    {
        return visibleDeviceRegion().boundingRect().translated(-vporg.x, -vporg.y);
    }

    const std::vector<QRect>& visibleRects()
    {
        if (!clipRectsValid) {
            clipRects.clear();
            const QRegion v = visibleDeviceRegion();
            for (const QRect& r : v)
                clipRects.push_back(r);
            clipRectsValid = true;
        }
        return clipRects;
    }

    void clipChanged()
    {
        visibleValid = false;
        clipRectsValid = false;
        painterClipValid = false;
    }

    // --- pixel operations on 32-bit images ------------------------------------------

    // The pattern colour at a device pixel.
    struct PatternSampler {
        QRgb solid = 0;
        QImage tile;   // 32-bit, or null for a solid colour
        QRgb at(int x, int y) const
        {
            if (tile.isNull())
                return solid;
            int tx = x % tile.width();
            int ty = y % tile.height();
            if (tx < 0)
                tx += tile.width();
            if (ty < 0)
                ty += tile.height();
            return reinterpret_cast<const QRgb*>(tile.constScanLine(ty))[tx];
        }
    };

    bool samplerFor(const BrushData* bd, PatternSampler& out) const
    {
        if (!bd || bd->style == BS_NULL)
            return false;
        if (bd->style == BS_SOLID) {
            out.solid = resolve(bd->color);
            return true;
        }
        if (!bd->pattern)
            return false;
        out.tile = patternImage(*bd->pattern).convertToFormat(QImage::Format_RGB32);
        return !out.tile.isNull();
    }

    // Applies a raster operation to the device pixels of a rectangle, within
    // the clip; source(x, y) gives the source colour at a device pixel.
    template <class Source>
    void rop3Rect(const QRect& deviceArea, BYTE table, const PatternSampler* pattern, Source source)
    {
        uchar* bits = image->bits();
        const qsizetype stride = image->bytesPerLine();
        for (const QRect& c : visibleRects()) {
            const QRect r = c.intersected(deviceArea);
            if (r.isEmpty())
                continue;
            for (int y = r.top(); y <= r.bottom(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(bits + stride * y);
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QRgb pv = pattern ? pattern->at(x, y) : 0;
                    const QRgb sv = source(x, y);
                    row[x] = kOpaque | (evalRop3(table, pv, sv, row[x]) & 0xFFFFFF);
                }
            }
        }
    }

    bool pixelVisible(int x, int y)
    {
        for (const QRect& c : visibleRects())
            if (c.contains(x, y))
                return true;
        return false;
    }

    // --- one-pixel lines on 32-bit images -----------------------------------------
    //
    // Drawn here rather than by the painter so that each line leaves out its
    // last pixel in the direction it is drawn, as GDI's do (the painter leaves
    // out the end with the larger coordinate, which breaks mixing modes on
    // closed outlines), and so that a line reaching far outside the device
    // costs only its visible pixels.

    bool rastersThinLines()
    {
        PenData* pd = penData();
        return direct32() && pd && pd->IsThin();
    }

    void rasterThinLine(POINT from, POINT to)
    {
        PenData* pd = penData();
        if (!pd || pd->IsNull() || rop2 == R2_NOP)
            return;
        const qint64 x0 = qint64(from.x) + vporg.x;
        const qint64 y0 = qint64(from.y) + vporg.y;
        const qint64 dx = qint64(to.x) - from.x;
        const qint64 dy = qint64(to.y) - from.y;
        const bool xMajor = std::abs(dx) >= std::abs(dy);
        const qint64 n = xMajor ? std::abs(dx) : std::abs(dy);
        if (n == 0)
            return;
        const qint64 major0 = xMajor ? x0 : y0;
        const qint64 minor0 = xMajor ? y0 : x0;
        const qint64 majorStep = (xMajor ? dx : dy) < 0 ? -1 : 1;
        const qint64 dMinor = xMajor ? dy : dx;

        PatternSampler sampler;
        const bool patterned = pd->brushStyle == BS_PATTERN && pd->pattern;
        if (patterned) {
            sampler.tile = patternImage(*pd->pattern).convertToFormat(QImage::Format_RGB32);
        }
        const QRgb penColor = resolve(pd->color);
        const QRgb gapColor = resolve(bkColor);
        const QList<qreal> dashes = dashPatternFor(pd->DashStyle());
        int period = 0;
        for (qreal v : dashes)
            period += int(v);
        const bool opaqueGaps = bkMode == OPAQUE;
        const bool plain = !patterned && period == 0 && rop2 == R2_COPYPEN;
        const QRgb solid = kOpaque | penColor;

        uchar* bits = image->bits();
        const qsizetype stride = image->bytesPerLine();
        for (const QRect& c : visibleRects()) {
            const qint64 cMajor0 = xMajor ? c.left() : c.top();
            const qint64 cMajor1 = xMajor ? c.right() : c.bottom();
            const qint64 cMinor0 = xMajor ? c.top() : c.left();
            const qint64 cMinor1 = xMajor ? c.bottom() : c.right();
            // Steps whose major coordinate lies in the rectangle.
            qint64 j0 = majorStep > 0 ? cMajor0 - major0 : major0 - cMajor1;
            qint64 j1 = majorStep > 0 ? cMajor1 - major0 : major0 - cMajor0;
            j0 = std::max<qint64>(j0, 0);
            j1 = std::min<qint64>(j1, n - 1);
            if (j0 > j1)
                continue;
            // Narrowed by the minor coordinate, with a step to spare each way.
            if (dMinor != 0) {
                double a = (double(cMinor0) - 0.5 - double(minor0)) * double(n) / double(dMinor);
                double b = (double(cMinor1) + 0.5 - double(minor0)) * double(n) / double(dMinor);
                if (a > b)
                    std::swap(a, b);
                j0 = std::max<qint64>(j0, qint64(std::floor(std::max(a, -1e18))) - 1);
                j1 = std::min<qint64>(j1, qint64(std::ceil(std::min(b, 1e18))) + 1);
                if (j0 > j1)
                    continue;
            } else if (minor0 < cMinor0 || minor0 > cMinor1) {
                continue;
            }
            // minor(j) = minor0 + floor((2 j dMinor + n) / 2n), stepped exactly.
            const qint64 twoN = 2 * n;
            const __int128 num = __int128(2) * j0 * dMinor + n;
            qint64 q = qint64(num / twoN);
            qint64 r = qint64(num % twoN);
            if (r < 0) {
                r += twoN;
                --q;
            }
            if (plain) {
                // A solid pen copied: one store a pixel, the error term
                // stepped without branches beyond the clip test.
                const qint64 twoDMinor = 2 * dMinor;
                const qint64 minorStep = dMinor < 0 ? -1 : 1;
                const qint64 pixelStep = (xMajor ? 4 : stride) * majorStep;
                const qint64 minorPixelStep = (xMajor ? stride : 4) * minorStep;
                qint64 minor = minor0 + q;
                // A byte offset into the image, kept as a number: it may
                // point a row outside while the line runs beside the clip.
                qint64 at = xMajor ? (minor * stride + (major0 + j0 * majorStep) * 4)
                                   : ((major0 + j0 * majorStep) * stride + minor * 4);
                for (qint64 j = j0; j <= j1; ++j) {
                    if (minor >= cMinor0 && minor <= cMinor1)
                        *reinterpret_cast<QRgb*>(bits + at) = solid;
                    at += pixelStep;
                    r += twoDMinor;
                    if (r >= twoN || r < 0) {
                        r -= minorStep * twoN;
                        minor += minorStep;
                        at += minorPixelStep;
                    }
                }
                continue;
            }
            for (qint64 j = j0; j <= j1; ++j) {
                const qint64 major = major0 + j * majorStep;
                const qint64 minor = minor0 + q;
                r += 2 * dMinor;
                while (r >= twoN) {
                    r -= twoN;
                    ++q;
                }
                while (r < 0) {
                    r += twoN;
                    --q;
                }
                if (minor < cMinor0 || minor > cMinor1)
                    continue;
                const int px = int(xMajor ? major : minor);
                const int py = int(xMajor ? minor : major);
                QRgb colour = patterned ? sampler.at(px, py) : penColor;
                if (period > 0) {
                    int pos = int(j % period);
                    bool on = true;
                    for (qreal v : dashes) {
                        if (pos < int(v))
                            break;
                        pos -= int(v);
                        on = !on;
                    }
                    if (!on) {
                        if (!opaqueGaps)
                            continue;
                        colour = gapColor;
                    }
                }
                auto* row = reinterpret_cast<QRgb*>(bits + stride * py);
                row[px] = kOpaque | (evalRop2(rop2, colour, row[px]) & 0xFFFFFF);
            }
        }
    }

    static QRgb evalRop2(int mode, QRgb pen, QRgb dst)
    {
        switch (mode) {
        case R2_COPYPEN: return pen;
        case R2_NOT: return ~dst;
        case R2_XORPEN: return pen ^ dst;
        case R2_BLACK: return 0;
        case R2_WHITE: return 0xFFFFFF;
        default: break;
        }
        // The truth table of mode - 1 over (pen << 1 | destination).
        const int table = mode - 1;
        QRgb r = 0;
        for (int m = 0; m < 4; ++m)
            if (table & (1 << m))
                r |= ((m & 2) ? pen : ~pen) & ((m & 1) ? dst : ~dst);
        return r;
    }

    // A one-pixel polyline, on 32-bit images by the rasteriser, elsewhere by
    // the painter.
    void thinPolyline(const POINT* points, int count)
    {
        if (rastersThinLines()) {
            for (int i = 1; i < count; ++i)
                rasterThinLine(points[i - 1], points[i]);
            return;
        }
        QPolygon polygon(count);
        for (int i = 0; i < count; ++i)
            polygon.setPoint(i, points[i].x, points[i].y);
        stroke([&](QPainter* pt) { pt->drawPolyline(polygon); });
    }

    // --- paths ------------------------------------------------------------------

    QPointF dev(int x, int y) const { return QPointF(x + vporg.x, y + vporg.y); }

    void pathMoveIfNeeded()
    {
        if (pathNeedsMove) {
            path.moveTo(dev(cur.x, cur.y));
            pathNeedsMove = false;
        }
    }

    bool recording() const { return pathState == PathState::Open; }

    Qt::FillRule fillRule() const { return polyFillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill; }

    // The arc of the ellipse in the rectangle from the radial through start to
    // the radial through end, in the arc direction, appended to a path that is
    // at some point already; Qt adds the line to the arc's start.
    void appendArc(QPainterPath& out, const RECT& rect, POINT start, POINT end, QPointF offset) const
    {
        const QRectF box(QPointF(rect.left, rect.top) + offset, QPointF(rect.right, rect.bottom) + offset);
        double s = 0.0;
        double sweep = 0.0;
        arcAngles(rect, start, end, s, sweep);
        out.arcTo(box, s, sweep);
    }

    // The start angle and the sweep, in Qt's degrees, of the arc from the
    // radial through start to the radial through end of the ellipse in the
    // rectangle, in the arc direction.
    void arcAngles(const RECT& rect, POINT start, POINT end, double& s, double& sweep) const
    {
        const double cx = (rect.left + rect.right) / 2.0;
        const double cy = (rect.top + rect.bottom) / 2.0;
        const double a = std::max(std::abs(rect.right - rect.left) / 2.0, 1e-9);
        const double b = std::max(std::abs(rect.bottom - rect.top) / 2.0, 1e-9);
        // Parametric angles (counterclockwise on the screen) of the two radials.
        auto angleOf = [&](POINT q) {
            const double dx = q.x - cx;
            const double dy = cy - q.y;
            return std::atan2(a * dy, b * dx) * 180.0 / std::numbers::pi;
        };
        s = angleOf(start);
        const double e = angleOf(end);
        if (arcDirection == AD_CLOCKWISE) {
            sweep = std::fmod(s - e + 720.0, 360.0);
            if (sweep <= 0)
                sweep = 360.0;
            sweep = -sweep;
        } else {
            sweep = std::fmod(e - s + 720.0, 360.0);
            if (sweep <= 0)
                sweep = 360.0;
        }
    }
};

// --- construction -----------------------------------------------------------------

CDC::CDC() : d(std::make_unique<Impl>()) {}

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
    const QSize size = generator.size();
    // A generator without a size records whatever is drawn.
    d->deviceRect = box.isValid() ? box : size.isValid() ? QRect(QPoint(0, 0), size) : QRect(-(1 << 24), -(1 << 24), 1 << 25, 1 << 25);
    d->clipChanged();
    d->p();
}

CDC::~CDC()
{
    d->endPainter();
}

BOOL CDC::CreateCompatibleDC(CDC*)
{
    if (d->target != Impl::Target::None)
        return false;
    d->target = Impl::Target::Memory;
    CBitmap initial;
    initial.CreateBitmap(1, 1, 1, 1, nullptr);
    d->bitmap = initial.Detach();
    d->setImageTarget(&DataOf<BitmapData>(d->bitmap, GdiObjectData::Kind::Bitmap)->image);
    return true;
}

BOOL CDC::DeleteDC()
{
    d->endPainter();
    d = std::make_unique<Impl>();
    m_bPrinting = false;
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
    if (!handle)
        return nullptr;
    switch (handle->kind) {
    case GdiObjectData::Kind::Pen: return std::exchange(d->pen, handle);
    case GdiObjectData::Kind::Brush: return std::exchange(d->brush, handle);
    case GdiObjectData::Kind::Palette: return std::exchange(d->palette, handle);
    case GdiObjectData::Kind::Font: return std::exchange(d->font, handle);
    case GdiObjectData::Kind::Bitmap: {
        // Only a memory device context takes a bitmap.
        if (d->target != Impl::Target::Memory)
            return nullptr;
        HGDIOBJ previous = std::exchange(d->bitmap, handle);
        d->setImageTarget(&static_cast<BitmapData*>(handle.get())->image);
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
    if (previous.x != x || previous.y != y) {
        d->vporg = POINT{x, y};
        d->painterOriginValid = false;
    }
    return previous;
}

POINT CDC::OffsetViewportOrg(int dx, int dy)
{
    return SetViewportOrg(d->vporg.x + dx, d->vporg.y + dy);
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
    case HORZSIZE: return int(std::lround(d->deviceRect.width() * 25.4 / d->dpi));
    case VERTSIZE: return int(std::lround(d->deviceRect.height() * 25.4 / d->dpi));
    case BITSPIXEL: return 32;
    default: return 0;
    }
}

// --- lines and figures --------------------------------------------------------------

POINT CDC::MoveTo(int x, int y)
{
    const POINT previous = d->cur;
    d->cur = POINT{x, y};
    if (d->recording())
        d->pathNeedsMove = true;
    return previous;
}

BOOL CDC::LineTo(int x, int y)
{
    const POINT from = d->cur;
    d->cur = POINT{x, y};
    if (d->recording()) {
        d->cur = from;
        d->pathMoveIfNeeded();
        d->cur = POINT{x, y};
        d->path.lineTo(d->dev(x, y));
        return true;
    }
    if (d->rastersThinLines()) {
        d->rasterThinLine(from, POINT{x, y});
        return true;
    }
    if (from.x == x && from.y == y) {
        PenData* pd = d->penData();
        if (!pd || pd->IsThin())
            return true;   // a thin line to its own start has no pixels
    }
    d->stroke([&](QPainter* pt) { pt->drawLine(QPoint(from.x, from.y), QPoint(x, y)); });
    return true;
}

POINT CDC::GetCurrentPosition() const
{
    return d->cur;
}

BOOL CDC::Polyline(const POINT* points, int count)
{
    if (!points || count < 2)
        return false;
    if (d->recording()) {
        d->path.moveTo(d->dev(points[0].x, points[0].y));
        for (int i = 1; i < count; ++i)
            d->path.lineTo(d->dev(points[i].x, points[i].y));
        d->pathNeedsMove = true;
        return true;
    }
    PenData* pd = d->penData();
    if (pd && pd->IsThin()) {
        d->thinPolyline(points, count);
        return true;
    }
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    d->stroke([&](QPainter* pt) { pt->drawPolyline(polygon); });
    return true;
}

BOOL CDC::Polygon(const POINT* points, int count)
{
    if (!points || count < 2)
        return false;
    if (d->recording()) {
        d->path.moveTo(d->dev(points[0].x, points[0].y));
        for (int i = 1; i < count; ++i)
            d->path.lineTo(d->dev(points[i].x, points[i].y));
        d->path.closeSubpath();
        d->pathNeedsMove = true;
        return true;
    }
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    if (QPainter* pt = d->fillPainter(true))
        pt->drawPolygon(polygon, d->fillRule());
    PenData* pd = d->penData();
    if (pd && pd->IsThin()) {
        std::vector<POINT> closed(points, points + count);
        closed.push_back(points[0]);
        d->thinPolyline(closed.data(), int(closed.size()));
        return true;
    }
    polygon.append(polygon.first());
    d->stroke([&](QPainter* pt) { pt->drawPolyline(polygon); });
    return true;
}

BOOL CDC::PolyBezier(const POINT* points, int count)
{
    if (!points || count < 4 || (count - 1) % 3 != 0)
        return false;
    QPainterPath curve(d->dev(points[0].x, points[0].y));
    for (int i = 1; i + 2 < count; i += 3)
        curve.cubicTo(d->dev(points[i].x, points[i].y), d->dev(points[i + 1].x, points[i + 1].y),
                      d->dev(points[i + 2].x, points[i + 2].y));
    if (d->recording()) {
        d->path.addPath(curve);
        d->pathNeedsMove = true;
        return true;
    }
    curve.translate(-d->vporg.x, -d->vporg.y);
    d->stroke([&](QPainter* pt) { pt->drawPath(curve); });
    return true;
}

BOOL CDC::PolyBezierTo(const POINT* points, int count)
{
    if (!points || count < 3 || count % 3 != 0)
        return false;
    if (d->recording()) {
        d->pathMoveIfNeeded();
        for (int i = 0; i + 2 < count; i += 3)
            d->path.cubicTo(d->dev(points[i].x, points[i].y), d->dev(points[i + 1].x, points[i + 1].y),
                            d->dev(points[i + 2].x, points[i + 2].y));
        d->cur = points[count - 1];
        return true;
    }
    QPainterPath curve(QPointF(d->cur.x, d->cur.y));
    for (int i = 0; i + 2 < count; i += 3)
        curve.cubicTo(QPointF(points[i].x, points[i].y), QPointF(points[i + 1].x, points[i + 1].y),
                      QPointF(points[i + 2].x, points[i + 2].y));
    d->cur = points[count - 1];
    d->stroke([&](QPainter* pt) { pt->drawPath(curve); });
    return true;
}

BOOL CDC::ArcTo(const RECT& rect, POINT start, POINT end)
{
    if (d->recording()) {
        d->pathMoveIfNeeded();
        d->appendArc(d->path, rect, start, end, QPointF(d->vporg.x, d->vporg.y));
        const QPointF last = d->path.currentPosition();
        d->cur = POINT{int(std::lround(last.x() - d->vporg.x)), int(std::lround(last.y() - d->vporg.y))};
        return true;
    }
    QPainterPath arc(QPointF(d->cur.x, d->cur.y));
    d->appendArc(arc, rect, start, end, QPointF(0, 0));
    const QPointF last = arc.currentPosition();
    d->cur = POINT{int(std::lround(last.x())), int(std::lround(last.y()))};
    d->stroke([&](QPainter* pt) { pt->drawPath(arc); });
    return true;
}

BOOL CDC::Rectangle(const RECT& rect)
{
    RECT r = rect;
    NormalizeRect(r);
    if (d->recording()) {
        d->path.addRect(QRectF(d->dev(r.left, r.top), d->dev(r.right - 1, r.bottom - 1)));
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    PenData* pd = d->penData();
    const bool thinOutline = pd && !pd->IsNull() && pd->IsThin();
    if (QPainter* pt = d->fillPainter(true)) {
        // A one-pixel outline covers the edge pixels by itself, so that a
        // mixing mode touches each pixel once.
        QRect inside = toQRect(r);
        if (thinOutline)
            inside.adjust(1, 1, -1, -1);
        if (!inside.isEmpty())
            pt->drawRect(inside);
    }
    if (thinOutline) {
        const POINT corners[5] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1},
                                  {r.left, r.bottom - 1}, {r.left, r.top}};
        if (r.right - r.left == 1 || r.bottom - r.top == 1) {
            // A one-pixel-wide rectangle is one line, both ends included.
            const POINT ends[2] = {corners[0], {corners[2].x + (r.bottom - r.top == 1), corners[2].y + (r.right - r.left == 1)}};
            d->thinPolyline(ends, 2);
        } else {
            d->thinPolyline(corners, 5);
        }
        return true;
    }
    QPolygon outline({QPoint(r.left, r.top), QPoint(r.right - 1, r.top), QPoint(r.right - 1, r.bottom - 1),
                      QPoint(r.left, r.bottom - 1), QPoint(r.left, r.top)});
    d->stroke([&](QPainter* pt) { pt->drawPolyline(outline); });
    return true;
}

BOOL CDC::Ellipse(const RECT& rect)
{
    RECT r = rect;
    NormalizeRect(r);
    const QRectF box(QPointF(r.left, r.top), QPointF(r.right - 1, r.bottom - 1));
    if (d->recording()) {
        d->path.addEllipse(box.translated(d->vporg.x, d->vporg.y));
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    if (QPainter* pt = d->fillPainter(true))
        pt->drawEllipse(box);
    d->stroke([&](QPainter* pt) { pt->drawEllipse(box); });
    return true;
}

BOOL CDC::RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight)
{
    RECT r = rect;
    NormalizeRect(r);
    const QRectF box(QPointF(r.left, r.top), QPointF(r.right - 1, r.bottom - 1));
    const qreal rx = std::abs(ellipseWidth) / 2.0;
    const qreal ry = std::abs(ellipseHeight) / 2.0;
    if (d->recording()) {
        d->path.addRoundedRect(box.translated(d->vporg.x, d->vporg.y), rx, ry);
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    if (QPainter* pt = d->fillPainter(true))
        pt->drawRoundedRect(box, rx, ry);
    d->stroke([&](QPainter* pt) { pt->drawRoundedRect(box, rx, ry); });
    return true;
}

BOOL CDC::Arc(const RECT& rect, POINT start, POINT end)
{
    RECT r = rect;
    NormalizeRect(r);
    // The ellipse's own box, so that an arc lies on the ellipse drawn in the
    // same rectangle.
    const RECT inner{r.left, r.top, std::max(r.left, r.right - 1), std::max(r.top, r.bottom - 1)};
    double s = 0.0;
    double sweep = 0.0;
    d->arcAngles(inner, start, end, s, sweep);
    const QRectF box(QPointF(inner.left, inner.top), QPointF(inner.right, inner.bottom));
    if (d->recording()) {
        const QRectF onDevice = box.translated(d->vporg.x, d->vporg.y);
        d->path.arcMoveTo(onDevice, s);
        d->path.arcTo(onDevice, s, sweep);
        d->pathNeedsMove = true;
        return true;
    }
    if (IsRectEmpty(r))
        return true;
    QPainterPath arc;
    arc.arcMoveTo(box, s);
    arc.arcTo(box, s, sweep);
    d->stroke([&](QPainter* pt) { pt->drawPath(arc); });
    return true;
}

void CDC::DrawFocusRect(const RECT& rect)
{
    RECT r = rect;
    NormalizeRect(r);
    if (IsRectEmpty(r) || !d->direct32())
        return;
    // SRCINVERT with a source that is white on the odd pixels of the
    // checkerboard counted from the device origin.
    constexpr BYTE kSourceInvert = 0x66;
    auto dots = [](int x, int y) { return ((x + y) & 1) ? QRgb(0xFFFFFF) : QRgb(0); };
    const int w = r.right - r.left;
    const int h = r.bottom - r.top;
    const QRect sides[4] = {QRect(r.left, r.top, w, 1), QRect(r.left, r.bottom - 1, w, 1),
                            QRect(r.left, r.top + 1, 1, h - 2), QRect(r.right - 1, r.top + 1, 1, h - 2)};
    for (const QRect& side : sides)
        if (side.width() > 0 && side.height() > 0)
            d->rop3Rect(side.translated(d->vporg.x, d->vporg.y), kSourceInvert, nullptr, dots);
}

// --- paths ----------------------------------------------------------------------------

BOOL CDC::BeginPath()
{
    if (!d->p() && d->target != Impl::Target::Memory)
        return false;
    d->pathState = Impl::PathState::Open;
    d->path = QPainterPath();
    d->pathNeedsMove = true;
    return true;
}

BOOL CDC::EndPath()
{
    if (d->pathState != Impl::PathState::Open)
        return false;
    d->pathState = Impl::PathState::Closed;
    return true;
}

BOOL CDC::AbortPath()
{
    d->pathState = Impl::PathState::None;
    d->path = QPainterPath();
    return true;
}

BOOL CDC::CloseFigure()
{
    if (d->pathState != Impl::PathState::Open)
        return false;
    if (!d->path.isEmpty())
        d->path.closeSubpath();
    d->pathNeedsMove = true;
    return true;
}

BOOL CDC::StrokePath()
{
    if (d->pathState != Impl::PathState::Closed)
        return false;
    QPainterPath shape = d->path.translated(-d->vporg.x, -d->vporg.y);
    AbortPath();
    d->stroke([&](QPainter* pt) { pt->drawPath(shape); });
    return true;
}

BOOL CDC::FillPath()
{
    if (d->pathState != Impl::PathState::Closed)
        return false;
    QPainterPath shape = d->path.translated(-d->vporg.x, -d->vporg.y);
    shape.setFillRule(d->fillRule());
    AbortPath();
    if (QPainter* pt = d->fillPainter(true))
        pt->drawPath(shape);
    return true;
}

BOOL CDC::PathToRegion(CRgn& out)
{
    if (d->pathState != Impl::PathState::Closed)
        return false;
    QPainterPath shape = d->path;
    shape.setFillRule(d->fillRule());
    AbortPath();
    out.DeleteObject();
    out.Attach(std::make_shared<RegionData>(RegionShape::FromOutline(shape)));
    return true;
}

// --- regions and clipping ----------------------------------------------------------------

namespace {

RegionData* regionOf(CRgn* r)
{
    return r ? DataOf<RegionData>(r->GetSafeHandle(), GdiObjectData::Kind::Region) : nullptr;
}

// Fills a logical region with the painter's brush: an outline as a shape
// (the painter takes only its visible part), other regions by their
// rectangles within the window that can be painted.
void fillRegion(QPainter* pt, const RegionData& region, const QRect& window)
{
    if (const QPainterPath* outline = region.shape.Outline()) {
        pt->drawPath(*outline);
        return;
    }
    for (const QRect& r : region.shape.PixelsIn(window))
        pt->drawRect(r);
}

// The frame of FrameRgn within the window: the region less its inside
// eroded by width x height. around holds the region's pixels within the
// window widened by the width and the height, all that the window's pixels
// depend on.
QRegion frameWithin(const QRegion& around, const QRect& window, int width, int height)
{
    // Eroded across, each run of pixels loses the width at both ends; only
    // the window's columns are kept. The rectangles keep their bands.
    std::vector<QRect> rects;
    for (const QRect& r : around) {
        const int left = std::max(r.left() + width, window.left());
        const int right = std::min(r.right() - width, window.right());
        if (left <= right)
            rects.push_back(QRect(QPoint(left, r.top()), QPoint(right, r.bottom())));
    }
    QRegion inside;
    if (!rects.empty())
        inside.setRects(rects.data(), int(rects.size()));
    // Eroded down: the intersection of the copies moved by -height ..
    // height, from runs of 1, 2, 4, ... copies (run holds those moved by
    // 0 .. length - 1).
    const int count = 2 * height + 1;
    QRegion run = inside;
    QRegion down;
    bool started = false;
    int offset = 0;
    for (int length = 1;; length *= 2) {
        if (count & length) {
            const QRegion part = run.translated(0, offset);
            down = started ? down.intersected(part) : part;
            started = true;
            offset += length;
        }
        if (length > count / 2)
            break;
        run = run.intersected(run.translated(0, length));
    }
    return around.intersected(window).subtracted(down.translated(0, -height));
}

} // namespace

BOOL CDC::FillRgn(CRgn* region, CBrush* brush)
{
    RegionData* rd = regionOf(region);
    if (!rd || !brush || !brush->HasHandle())
        return false;
    HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
    if (QPainter* pt = d->fillPainter(false))
        fillRegion(pt, *rd, d->visibleLogicalBox());
    d->brush = std::move(previous);
    return true;
}

BOOL CDC::PaintRgn(CRgn* region)
{
    RegionData* rd = regionOf(region);
    if (!rd)
        return false;
    if (QPainter* pt = d->fillPainter(true))
        fillRegion(pt, *rd, d->visibleLogicalBox());
    return true;
}

BOOL CDC::FrameRgn(CRgn* region, CBrush* brush, int width, int height)
{
    RegionData* rd = regionOf(region);
    if (!rd || !brush || !brush->HasHandle() || width < 1 || height < 1)
        return false;
    // Only the frame's visible part is made: the region's pixels around
    // where it can be seen, as far as the frame reaches.
    constexpr int kMaxReach = 1 << 16;
    width = std::min(width, kMaxReach);
    height = std::min(height, kMaxReach);
    const std::optional<QRect> bounds = RegionShape::RectOf(rd->shape.OuterBounds());
    const QRect window = bounds ? d->visibleLogicalBox().intersected(*bounds) : d->visibleLogicalBox();
    if (window.isEmpty())
        return true;
    const QRegion around = rd->shape.PixelsIn(window.adjusted(-width, -height, width, height));
    const RegionData frame(RegionShape(frameWithin(around, window, width, height)));
    HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
    if (QPainter* pt = d->fillPainter(false))
        fillRegion(pt, frame, window);
    d->brush = std::move(previous);
    return true;
}

BOOL CDC::InvertRgn(CRgn* region)
{
    RegionData* rd = regionOf(region);
    if (!rd)
        return false;
    if (!d->direct32())
        return true;
    for (const QRect& r : rd->shape.PixelsIn(d->visibleLogicalBox()))
        d->rop3Rect(r.translated(d->vporg.x, d->vporg.y), 0x55, nullptr, [](int, int) { return QRgb(0); });
    return true;
}

int CDC::SelectClipRgn(CRgn* region)
{
    return ExtSelectClipRgn(region, RGN_COPY);
}

int CDC::ExtSelectClipRgn(CRgn* region, int mode)
{
    RegionData* rd = regionOf(region);
    if (!rd) {
        if (mode != RGN_COPY)
            return ERROR;
        d->hasClip = false;
        d->clip = RegionShape();
        d->clipChanged();
        return complexity(d->visibleDeviceRegion());
    }
    if (mode < RGN_AND || mode > RGN_COPY)
        return ERROR;
    // The clip keeps the region's own form; it is made into pixels within
    // the device only.
    if (mode == RGN_COPY) {
        d->clip = rd->shape;
    } else {
        const RegionShape base = d->hasClip ? d->clip : RegionShape(QRegion(d->deviceRect));
        d->clip = RegionShape::Combined(base, rd->shape, mode);
    }
    d->hasClip = true;
    d->clipChanged();
    return complexity(d->visibleDeviceRegion());
}

int CDC::IntersectClipRect(const RECT& rect)
{
    RECT r = rect;
    OffsetRect(r, d->vporg.x, d->vporg.y);
    CRgn region;
    region.CreateRectRgnIndirect(r);
    return ExtSelectClipRgn(&region, RGN_AND);
}

int CDC::GetClipBox(RECT* out) const
{
    if (!out)
        return ERROR;
    const QRegion v = d->visibleDeviceRegion();
    if (v.isEmpty()) {
        *out = {};
        return NULLREGION;
    }
    *out = toRECT(v.boundingRect().translated(-d->vporg.x, -d->vporg.y));
    return complexity(v);
}

int CDC::GetClipRgn(CRgn& out) const
{
    if (!d->hasClip)
        return 0;
    out.DeleteObject();
    out.Attach(std::make_shared<RegionData>(d->clip));
    return 1;
}

BOOL CDC::RectVisible(const RECT& rect) const
{
    RECT r = rect;
    NormalizeRect(r);
    if (IsRectEmpty(r))
        return false;
    return d->visibleDeviceRegion().intersects(toQRect(r).translated(d->vporg.x, d->vporg.y));
}

BOOL CDC::PtVisible(int x, int y) const
{
    return d->visibleDeviceRegion().contains(QPoint(x + d->vporg.x, y + d->vporg.y));
}

// --- blits ---------------------------------------------------------------------------------

void CDC::FillRect(const RECT& rect, CBrush* brush)
{
    if (!brush || !brush->HasHandle() || IsRectEmpty(rect))
        return;
    HGDIOBJ previous = std::exchange(d->brush, brush->GetSafeHandle());
    if (QPainter* pt = d->fillPainter(false))
        pt->drawRect(toQRect(rect));
    d->brush = std::move(previous);
}

void CDC::FillSolidRect(const RECT& rect, COLORREF color)
{
    // As the framework's FillSolidRect, the background colour is left set to it.
    d->bkColor = color;
    CBrush brush(color);
    FillRect(rect, &brush);
}

void CDC::InvertRect(const RECT& rect)
{
    PatBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, DSTINVERT);
}

BOOL CDC::PatBlt(int x, int y, int width, int height, DWORD rop)
{
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    if (width == 0 || height == 0)
        return true;
    const BYTE table = BYTE(rop >> 16);
    const QRect logical(x, y, width, height);
    BrushData* bd = d->brushData();
    if (ropUsesPattern(table) && (!bd || bd->style == BS_NULL))
        return true;
    if (table == 0xF0 || table == 0x00 || table == 0xFF) {
        if (QPainter* pt = d->p()) {
            d->setMode(pt, QPainter::CompositionMode_SourceOver);
            if (table == 0xF0) {
                pt->fillRect(logical, d->qbrushOf(*bd));
            } else {
                pt->fillRect(logical, table == 0 ? QColor(0, 0, 0) : QColor(255, 255, 255));
            }
        }
        return true;
    }
    if (!d->direct32())
        return true;
    Impl::PatternSampler sampler;
    const bool usesPattern = ropUsesPattern(table) && d->samplerFor(bd, sampler);
    d->rop3Rect(logical.translated(d->vporg.x, d->vporg.y), table, usesPattern ? &sampler : nullptr,
                [](int, int) { return QRgb(0); });
    return true;
}

BOOL CDC::BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop)
{
    const BYTE table = BYTE(rop >> 16);
    if (!ropUsesSource(table))
        return PatBlt(x, y, width, height, rop);
    if (!source || width <= 0 || height <= 0)
        return false;
    const QImage* src = source->d->image;
    if (!src || src->isNull())
        return false;
    const bool mono = src->format() == QImage::Format_Mono;

    // The part of the source that exists, as an offset into the destination.
    const QRect srcArea = QRect(xSource + source->d->vporg.x, ySource + source->d->vporg.y, width, height)
                              .intersected(src->rect());
    if (srcArea.isEmpty())
        return true;
    const int dx0 = x + (srcArea.left() - (xSource + source->d->vporg.x));
    const int dy0 = y + (srcArea.top() - (ySource + source->d->vporg.y));
    const QRect logical(dx0, dy0, srcArea.width(), srcArea.height());
    BrushData* bd = d->brushData();

    // The stamp: the brush where the monochrome source is set.
    if (rop == DSPDxax && mono) {
        if (!bd || bd->style == BS_NULL)
            return true;
        if (d->direct32()) {
            Impl::PatternSampler sampler;
            if (!d->samplerFor(bd, sampler))
                return true;
            uchar* bits = d->image->bits();
            const qsizetype stride = d->image->bytesPerLine();
            const QRect deviceArea = logical.translated(d->vporg.x, d->vporg.y);
            const int ox = deviceArea.left() - srcArea.left();
            const int oy = deviceArea.top() - srcArea.top();
            for (const QRect& c : d->visibleRects()) {
                const QRect r = c.intersected(deviceArea);
                if (r.isEmpty())
                    continue;
                for (int yy = r.top(); yy <= r.bottom(); ++yy) {
                    const uchar* srow = src->constScanLine(yy - oy);
                    auto* drow = reinterpret_cast<QRgb*>(bits + stride * yy);
                    for (int xx = r.left(); xx <= r.right(); ++xx) {
                        const int sx = xx - ox;
                        if (srow[sx >> 3] & (0x80 >> (sx & 7)))
                            drow[xx] = sampler.at(xx, yy);
                    }
                }
            }
            return true;
        }
        QPainter* pt = d->p();
        if (!pt)
            return true;
        d->setMode(pt, QPainter::CompositionMode_SourceOver);
        const QBrush paint = d->qbrushOf(*bd);
        for (int yy = 0; yy < srcArea.height(); ++yy) {
            const uchar* srow = src->constScanLine(srcArea.top() + yy);
            int run = -1;
            for (int xx = 0; xx <= srcArea.width(); ++xx) {
                const int sx = srcArea.left() + xx;
                const bool set = xx < srcArea.width() && (srow[sx >> 3] & (0x80 >> (sx & 7)));
                if (set && run < 0)
                    run = xx;
                if (!set && run >= 0) {
                    pt->fillRect(QRect(logical.left() + run, logical.top() + yy, xx - run, 1), paint);
                    run = -1;
                }
            }
        }
        return true;
    }

    // Monochrome sources take the text colour for clear bits and the
    // background colour for set bits of this (the destination) DC.
    QImage colour;
    if (mono) {
        QImage m = src->copy(srcArea);
        m.setColorTable({d->resolve(d->textColor), d->resolve(d->bkColor)});
        colour = m.convertToFormat(QImage::Format_RGB32);
    } else {
        colour = src->copy(srcArea).convertToFormat(QImage::Format_RGB32);
    }

    if (table == 0xCC) {
        if (QPainter* pt = d->p()) {
            d->setMode(pt, QPainter::CompositionMode_SourceOver);
            pt->drawImage(logical.topLeft(), colour);
        }
        return true;
    }
    if (!d->direct32())
        return true;
    Impl::PatternSampler sampler;
    const bool usesPattern = ropUsesPattern(table) && d->samplerFor(bd, sampler);
    if (ropUsesPattern(table) && !usesPattern)
        return true;
    const QRect deviceArea = logical.translated(d->vporg.x, d->vporg.y);
    d->rop3Rect(deviceArea, table, usesPattern ? &sampler : nullptr, [&](int xx, int yy) {
        return reinterpret_cast<const QRgb*>(colour.constScanLine(yy - deviceArea.top()))[xx - deviceArea.left()];
    });
    return true;
}

BOOL CDC::StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                     int widthSource, int heightSource, DWORD rop)
{
    if (rop != SRCCOPY || !source || !source->d->image || width == 0 || height == 0 || widthSource == 0 ||
        heightSource == 0)
        return false;
    const QImage* src = source->d->image;
    // Opposite signs of a destination and a source extent mirror the picture.
    const bool mirrorX = (width < 0) != (widthSource < 0);
    const bool mirrorY = (height < 0) != (heightSource < 0);
    // Both rectangles as edges in 64 bits, left-top first.
    auto span = [](qint64 start, qint64 extent, qint64& low, qint64& high) {
        low = std::min(start, start + extent);
        high = std::max(start, start + extent);
    };
    qint64 fromLeft, fromRight, fromTop, fromBottom, toLeft, toRight, toTop, toBottom;
    span(qint64(xSource) + source->d->vporg.x, widthSource, fromLeft, fromRight);
    span(qint64(ySource) + source->d->vporg.y, heightSource, fromTop, fromBottom);
    span(x, width, toLeft, toRight);
    span(y, height, toTop, toBottom);
    // Only the part of the source that exists is copied, onto its share of
    // the destination, so that a far-reaching source costs no more than the
    // bitmap.
    const qint64 partLeft = std::max<qint64>(fromLeft, 0);
    const qint64 partRight = std::min<qint64>(fromRight, src->width());
    const qint64 partTop = std::max<qint64>(fromTop, 0);
    const qint64 partBottom = std::min<qint64>(fromBottom, src->height());
    if (partLeft >= partRight || partTop >= partBottom)
        return true;
    auto share = [](qint64 low, qint64 high, qint64 partLow, qint64 partHigh, bool mirror, qint64 toLow,
                    qint64 toHigh, double& outLow, double& outHigh) {
        double f0 = double(partLow - low) / double(high - low);
        double f1 = double(partHigh - low) / double(high - low);
        if (mirror) {
            const double low0 = f0;
            f0 = 1.0 - f1;
            f1 = 1.0 - low0;
        }
        outLow = double(toLow) + f0 * double(toHigh - toLow);
        outHigh = double(toLow) + f1 * double(toHigh - toLow);
    };
    double left, right, top, bottom;
    share(fromLeft, fromRight, partLeft, partRight, mirrorX, toLeft, toRight, left, right);
    share(fromTop, fromBottom, partTop, partBottom, mirrorY, toTop, toBottom, top, bottom);
    QImage picture =
        src->copy(QRect(int(partLeft), int(partTop), int(partRight - partLeft), int(partBottom - partTop)));
    if (picture.format() == QImage::Format_Mono) {
        picture.setColorTable({d->resolve(d->textColor), d->resolve(d->bkColor)});
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    if (mirrorX || mirrorY)
        picture = picture.mirrored(mirrorX, mirrorY);
    if (QPainter* pt = d->p()) {
        d->setMode(pt, QPainter::CompositionMode_SourceOver);
        pt->drawImage(QRectF(QPointF(left, top), QPointF(right, bottom)), picture);
    }
    return true;
}

COLORREF CDC::GetPixel(int x, int y) const
{
    const int dx = x + d->vporg.x;
    const int dy = y + d->vporg.y;
    if (!d->image || !d->image->rect().contains(dx, dy))
        return 0xFFFFFFFFu;
    return fromQRgb(d->image->pixel(dx, dy));
}

COLORREF CDC::SetPixel(int x, int y, COLORREF color)
{
    const int dx = x + d->vporg.x;
    const int dy = y + d->vporg.y;
    if (!d->direct32() || !d->pixelVisible(dx, dy))
        return 0xFFFFFFFFu;
    const QRgb c = d->resolve(color);
    reinterpret_cast<QRgb*>(d->image->scanLine(dy))[dx] = c;
    return fromQRgb(c);
}

// --- translucent drawing ----------------------------------------------------------------

void CDC::FillRgnTranslucent(CRgn* region, ARGB color)
{
    RegionData* rd = regionOf(region);
    QPainter* pt = rd ? d->p() : nullptr;
    if (!pt || (color >> 24) == 0)
        return;
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    pt->setPen(Qt::NoPen);
    d->appliedPen = nullptr;
    pt->setBrush(toQColor(color));
    fillRegion(pt, *rd, d->visibleLogicalBox());
}

void CDC::FillPolygonTranslucent(const POINTF* points, int count, ARGB color)
{
    QPainter* pt = points && count >= 3 ? d->p() : nullptr;
    if (!pt || (color >> 24) == 0)
        return;
    // The translucent calls place pixel centres on whole coordinates.
    QPolygonF polygon(count);
    for (int i = 0; i < count; ++i)
        polygon[i] = QPointF(points[i].x + 0.5, points[i].y + 0.5);
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, true);
    pt->setPen(Qt::NoPen);
    d->appliedPen = nullptr;
    pt->setBrush(toQColor(color));
    pt->drawPolygon(polygon, Qt::OddEvenFill);
}

namespace {

QPen translucentPen(ARGB color, float width)
{
    if (width <= 1.0f) {
        QPen pen(toQColor(color), 0);
        pen.setCosmetic(true);
        pen.setCapStyle(Qt::SquareCap);
        return pen;
    }
    return QPen(toQColor(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

} // namespace

void CDC::DrawLineTranslucent(POINT from, POINT to, ARGB color, float width)
{
    QPainter* pt = d->p();
    if (!pt || (color >> 24) == 0)
        return;
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    pt->setPen(translucentPen(color, width));
    d->appliedPen = nullptr;
    pt->drawLine(QPoint(from.x, from.y), QPoint(to.x, to.y));
}

void CDC::DrawPolylineTranslucent(const POINT* points, int count, bool closed, ARGB color, float width)
{
    QPainter* pt = points && count >= 2 ? d->p() : nullptr;
    if (!pt || (color >> 24) == 0)
        return;
    QPolygon polygon(count);
    for (int i = 0; i < count; ++i)
        polygon.setPoint(i, points[i].x, points[i].y);
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    pt->setPen(translucentPen(color, width));
    pt->setBrush(Qt::NoBrush);
    d->appliedPen = nullptr;
    if (closed)
        pt->drawPolygon(polygon);
    else
        pt->drawPolyline(polygon);
}

void CDC::FillEllipseTranslucent(const RECT& rect, ARGB color)
{
    QPainter* pt = d->p();
    if (!pt || (color >> 24) == 0)
        return;
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, true);
    pt->setPen(Qt::NoPen);
    d->appliedPen = nullptr;
    pt->setBrush(toQColor(color));
    pt->drawEllipse(QRectF(rect.left + 0.5, rect.top + 0.5, rect.right - rect.left, rect.bottom - rect.top));
}

void CDC::DrawEllipseTranslucent(const RECT& rect, ARGB color, float width)
{
    QPainter* pt = d->p();
    if (!pt || (color >> 24) == 0)
        return;
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, true);
    QPen pen(toQColor(color), std::max(width, 1.0f));
    pt->setPen(pen);
    pt->setBrush(Qt::NoBrush);
    d->appliedPen = nullptr;
    pt->drawEllipse(QRectF(rect.left + 0.5, rect.top + 0.5, rect.right - rect.left, rect.bottom - rect.top));
}

// --- text ----------------------------------------------------------------------------------

namespace {

const FontData& fontOf(const HGDIOBJ& handle)
{
    if (auto* f = DataOf<FontData>(handle, GdiObjectData::Kind::Font))
        return *f;
    return *DataOf<FontData>(CGdiObject::GetStockObject(SYSTEM_FONT), GdiObjectData::Kind::Font);
}

QString textOf(const char* text, int count)
{
    if (!text || count <= 0)
        return QString();
    return CodePage::ToQString(std::string_view(text, size_t(count)));
}

// The sum of the characters' whole-pixel advances.
int advanceOf(const QFontMetrics& metrics, const QString& s)
{
    int width = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i].isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            width += metrics.horizontalAdvance(s.mid(i, 2));
            ++i;
        } else {
            width += metrics.horizontalAdvance(s[i]);
        }
    }
    return width;
}

} // namespace

BOOL CDC::GetTextMetrics(TEXTMETRIC* out) const
{
    if (!out)
        return false;
    const QFont& font = fontOf(d->font).Font();
    const QFontMetrics m(font);
    *out = TEXTMETRIC{};
    out->tmAscent = m.ascent();
    out->tmDescent = m.descent();
    out->tmHeight = out->tmAscent + out->tmDescent;
    out->tmInternalLeading = std::max(0, out->tmHeight - font.pixelSize());
    out->tmExternalLeading = std::max(0, m.leading());
    out->tmAveCharWidth = m.averageCharWidth();
    out->tmMaxCharWidth = m.maxWidth();
    out->tmWeight = font.weight();
    return true;
}

BOOL CDC::GetTextExtentPoint32(const char* text, int count, SIZE* out) const
{
    if (!out)
        return false;
    const QFontMetrics m(fontOf(d->font).Font());
    out->cx = advanceOf(m, textOf(text, count));
    out->cy = m.ascent() + m.descent();
    return true;
}

SIZE CDC::GetTextExtent(const char* text, int count) const
{
    SIZE size;
    GetTextExtentPoint32(text, count, &size);
    return size;
}

namespace {

struct TextPlacement {
    QPointF origin;     // the reference point (logical)
    double angle = 0;   // degrees, counterclockwise on the screen
    double dx = 0;      // the baseline start from the reference point, in
    double dy = 0;      // the text's own frame
    int width = 0;
    int ascent = 0;
    int descent = 0;
};

} // namespace

static bool drawTextImpl(CDC::Impl& d, int x, int y, const char* text, int count, const QColor& color,
                         bool opaqueBackground)
{
    const FontData& fd = fontOf(d.font);
    const QFont& font = fd.Font();
    const QString s = textOf(text, count);
    const QFontMetrics m(font);
    TextPlacement place;
    place.width = advanceOf(m, s);
    place.ascent = m.ascent();
    place.descent = m.descent();
    const bool updateCP = (d.textAlign & TA_UPDATECP) != 0;
    const POINT ref = updateCP ? d.cur : POINT{x, y};
    place.origin = QPointF(ref.x, ref.y);
    place.angle = fd.logFont.lfEscapement / 10.0;
    switch (d.textAlign & TA_CENTER) {
    case TA_CENTER: place.dx = -place.width / 2; break;
    case TA_RIGHT: place.dx = -place.width; break;
    default: place.dx = 0; break;
    }
    switch (d.textAlign & TA_BASELINE) {
    case TA_BASELINE: place.dy = 0; break;
    case TA_BOTTOM: place.dy = -place.descent; break;
    default: place.dy = place.ascent; break;
    }
    if (updateCP) {
        // The position moves along the baseline by the advance.
        const double rad = place.angle * std::numbers::pi / 180.0;
        const double sign = (d.textAlign & TA_CENTER) == TA_RIGHT ? -1.0 : (d.textAlign & TA_CENTER) == TA_CENTER ? 0.0 : 1.0;
        d.cur.x = ref.x + LONG(std::lround(sign * place.width * std::cos(rad)));
        d.cur.y = ref.y - LONG(std::lround(sign * place.width * std::sin(rad)));
    }
    if (s.isEmpty() || color.alpha() == 0)
        return true;
    QPainter* pt = d.p();
    if (!pt)
        return true;
    d.setMode(pt, QPainter::CompositionMode_SourceOver);
    pt->save();
    pt->translate(place.origin);
    if (place.angle != 0)
        pt->rotate(-place.angle);
    if (opaqueBackground)
        pt->fillRect(QRectF(place.dx, place.dy - place.ascent, place.width, place.ascent + place.descent),
                     QColor::fromRgb(d.resolve(d.bkColor)));
    pt->setFont(font);
    pt->setPen(color);
    pt->setRenderHint(QPainter::TextAntialiasing, true);
    pt->drawText(QPointF(place.dx, place.dy), s);
    pt->restore();
    return true;
}

BOOL CDC::TextOut(int x, int y, const char* text, int count)
{
    return drawTextImpl(*d, x, y, text, count, QColor::fromRgb(d->resolve(d->textColor)), d->bkMode == OPAQUE);
}

BOOL CDC::TextOutTranslucent(int x, int y, const char* text, int count, ARGB color)
{
    return drawTextImpl(*d, x, y, text, count, toQColor(color), false);
}

// --- the GDI+ stand-in's painter ------------------------------------------------------------

QPainter* CDC::BeginGraphics()
{
    QPainter* pt = d->p();
    if (!pt)
        return nullptr;
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    pt->save();
    return pt;
}

void CDC::EndGraphics()
{
    if (d->painter.isActive())
        d->painter.restore();
}

namespace {

// The stops a gradient brush takes: as given when they run from 0 to 1 in
// ascending order, else the first and the last colour at the two ends.
QGradientStops gradientStops(const GradientStop* stops, int count, bool reversed)
{
    bool valid = count >= 2 && stops[0].position == 0.0f && stops[count - 1].position == 1.0f;
    for (int i = 1; valid && i < count; ++i)
        valid = stops[i].position >= stops[i - 1].position && stops[i].position <= 1.0f;
    QGradientStops out;
    auto add = [&](float position, ARGB color) {
        out.append({reversed ? 1.0 - double(position) : double(position), toQColor(color)});
    };
    if (valid) {
        for (int i = 0; i < count; ++i)
            add(stops[i].position, stops[i].color);
    } else {
        add(0.0f, stops[0].color);
        add(1.0f, stops[count - 1].color);
    }
    if (reversed)
        std::reverse(out.begin(), out.end());
    return out;
}

} // namespace

void CDC::FillRectLinearGradient(const RECT& rect, POINT start, POINT end, const GradientStop* stops, int count)
{
    QPainter* pt = stops && count >= 1 && start != end ? d->p() : nullptr;
    if (!pt || IsRectEmpty(rect))
        return;
    QLinearGradient gradient(start.x + 0.5, start.y + 0.5, end.x + 0.5, end.y + 0.5);
    gradient.setStops(gradientStops(stops, count, false));
    gradient.setSpread(QGradient::RepeatSpread);
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    pt->setPen(Qt::NoPen);
    d->appliedPen = nullptr;
    pt->setBrush(gradient);
    // Gradients lie in logical coordinates, unlike pattern tiles.
    const QPointF tileOrigin = pt->brushOrigin();
    pt->setBrushOrigin(0, 0);
    pt->drawRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
    pt->setBrushOrigin(tileOrigin);
}

void CDC::FillCirclePathGradient(const RECT& square, POINT centre, const RECT& clip, const GradientStop* stops,
                                 int count)
{
    QPainter* pt = stops && count >= 1 ? d->p() : nullptr;
    const int side = square.right - square.left;
    if (!pt || side <= 0 || IsRectEmpty(clip))
        return;
    const QRectF circle(square.left + 0.5, square.top + 0.5, side, side);
    QRadialGradient gradient(circle.center(), side / 2.0, QPointF(centre.x + 0.5, centre.y + 0.5));
    gradient.setStops(gradientStops(stops, count, true));
    QPainterPath shape;
    shape.addEllipse(circle);
    QPainterPath clipPath;
    clipPath.addRect(QRectF(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top));
    d->setMode(pt, QPainter::CompositionMode_SourceOver);
    d->setAntialias(pt, false);
    pt->setPen(Qt::NoPen);
    d->appliedPen = nullptr;
    pt->setBrush(gradient);
    const QPointF tileOrigin = pt->brushOrigin();
    pt->setBrushOrigin(0, 0);
    pt->drawPath(shape.intersected(clipPath));
    pt->setBrushOrigin(tileOrigin);
}
