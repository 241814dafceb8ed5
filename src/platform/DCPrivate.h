#pragma once
// The private side of the device context (platform/DC.h), for its own source
// files only: the state behind a CDC and the helpers those files share.
//
//   DC.cpp             construction, selection, attributes
//   DCFigures.cpp      lines, figures and paths
//   DCRaster.cpp       pixel operations and one-pixel lines on 32-bit images
//   DCRegions.cpp      region fills and clipping
//   DCBlit.cpp         rectangle fills, blits and single pixels
//   DCTranslucent.cpp  translucent drawing, gradient brushes and the painter
//                      lent to the GDI+ stand-in
//   DCText.cpp         text

#include "platform/DC.h"

#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/Font.h"
#include "platform/GdiData.h"
#include "platform/Palette.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <climits>
#include <cmath>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace DCPrivate {

inline constexpr QRgb kOpaque = 0xFF000000u;

// The most points of a region outline's figure filled without the painter.
inline constexpr int kMaxDirectFigure = 32;

inline QRgb toQRgb(COLORREF c)
{
    return kOpaque | (QRgb(GetRValue(c)) << 16) | (QRgb(GetGValue(c)) << 8) | QRgb(GetBValue(c));
}

inline COLORREF fromQRgb(QRgb c)
{
    return RGB(BYTE(qRed(c)), BYTE(qGreen(c)), BYTE(qBlue(c)));
}

inline QColor toQColor(ARGB c)
{
    return QColor::fromRgba(QRgb(c));
}

inline bool is32Bit(const QImage& image)
{
    const auto f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

// A GDI rectangle (right and bottom outside) as Qt's inclusive rectangle.
inline QRect toQRect(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

inline QRect toQRect(const RECT& r)
{
    return toQRect(r.left, r.top, r.right, r.bottom);
}

inline RECT toRECT(const QRect& r)
{
    return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

inline QPainter::CompositionMode compositionFor(int rop2)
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
inline QRgb evalRop3(BYTE table, QRgb p, QRgb s, QRgb dst)
{
    switch (table) {
    case 0x00: return 0;
    case 0xFF: return 0xFFFFFF;
    case 0xCC: return s;
    case 0xF0: return p;
    case 0x55: return ~dst;
    case 0x66: return s ^ dst;
    case 0x5A: return p ^ dst;
    case 0x6A: return dst ^ (p & s);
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

// Cosmetic line styles in pixels, dash first.
inline QList<qreal> dashPatternFor(DWORD style)
{
    switch (style) {
    case PS_DASH: return {18, 6};
    case PS_DOT: return {3, 3};
    case PS_DASHDOT: return {9, 6, 3, 6};
    case PS_DASHDOTDOT: return {9, 3, 3, 3, 3, 3};
    default: return {};
    }
}

inline RegionData* regionOf(CRgn* r)
{
    return r ? DataOf<RegionData>(r->GetSafeHandle(), GdiObjectData::Kind::Region) : nullptr;
}

// Fills a logical region with the painter's brush: an outline as a shape
// (the painter takes only its visible part), other regions by their
// rectangles within the window that can be painted.
inline void fillRegion(QPainter* pt, const RegionData& region, const QRect& window)
{
    Qt::FillRule rule = Qt::OddEvenFill;
    if (const QPolygonF* polygon = region.shape.OutlinePolygon(rule)) {
        pt->drawPolygon(*polygon, rule);
        return;
    }
    if (const QPainterPath* outline = region.shape.Outline()) {
        pt->drawPath(*outline);
        return;
    }
    for (const QRect& r : region.shape.PixelsIn(window))
        pt->drawRect(r);
}

} // namespace DCPrivate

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
    // The code page of the bytes of text calls; 0 for the system's.
    int textCodePage = 0;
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

    // Working rows of FrameRgn's small frames, kept between calls: end
    // marks frame thousands of small outlines a paint.
    struct FrameScratch {
        std::vector<int> runs, rowStarts, inside, next;
        std::vector<QRect> rects;
    };
    FrameScratch frameScratch;
    // The points of a figure StrokePath strokes as a polyline, kept between
    // calls.
    QPolygonF figurePoints;
    // The pixels the painter's one-pixel pen gives small polylines of
    // whole-pixel points, by the points' steps from the first (a polyline
    // moved by whole pixels has the same pixels moved): a paint strokes
    // thousands of small circles of a few sizes.
    struct FigureStamps {
        std::unordered_map<std::string, std::vector<std::pair<qint16, qint16>>> pixels;
        std::string key;   // the key being looked up, kept for its memory
        // The record found last and its key (null once the table is cleared).
        const std::vector<std::pair<qint16, qint16>>* last = nullptr;
        std::string lastKey;
    };
    FigureStamps figureStamps;

    enum class PathState { None, Open, Closed };
    PathState pathState = PathState::None;
    QPainterPath path;   // device coordinates
    bool pathNeedsMove = true;

    // What the painter was last set up with, so that repeated calls with the
    // same selection skip the set-up.
    bool painterClipValid = false;
    bool painterOriginValid = false;
    const void* appliedPen = nullptr;
    // The applied pen is kept alive while it is the painter's: a pen freed
    // and made again at the same address would otherwise pass for it and
    // draw with the old pen's width and style.
    HGDIOBJ appliedPenHandle;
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

    bool direct32() const { return image && DCPrivate::is32Bit(*image); }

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

    // The painter set for filling with the brush and no outline. A painter
    // holding them already is left alone: changing its state (even to the
    // same values) costs more than a small fill.
    void setFill(QPainter* pt, const QBrush& brush)
    {
        if (pt->pen().style() != Qt::NoPen)
            pt->setPen(Qt::NoPen);
        appliedPen = nullptr;
        if (!(pt->brush() == brush))
            pt->setBrush(brush);
    }

    // --- colours and paints -----------------------------------------------------

    QRgb resolve(COLORREF c) const
    {
        if (!IsPaletteIndex(c))
            return DCPrivate::toQRgb(c);
        auto* pal = DataOf<PaletteData>(palette, GdiObjectData::Kind::Palette);
        const WORD index = PaletteIndexOf(c);
        if (!pal || index >= pal->entries.size())
            return DCPrivate::kOpaque;
        const auto& e = pal->entries[index];
        return DCPrivate::kOpaque | (QRgb(e.peRed) << 16) | (QRgb(e.peGreen) << 8) | QRgb(e.peBlue);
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
        setMode(pt, DCPrivate::compositionFor(rop2));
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
            const auto dashes = DCPrivate::dashPatternFor(pd.DashStyle());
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
        const auto dashes = DCPrivate::dashPatternFor(pd.DashStyle());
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
            appliedPenHandle = pen;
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
        if (bkMode == OPAQUE && pd->IsThin() && !DCPrivate::dashPatternFor(pd->DashStyle()).isEmpty()) {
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
        setFill(pt, qbrushOf(*bd));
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

    bool samplerFor(const BrushData* bd, PatternSampler& out) const;
    // The last pattern's tile, for the colours it was made in.
    struct TileCache {
        std::shared_ptr<BitmapData> pattern;
        qint64 key = 0;
        QRgb text = 0;
        QRgb back = 0;
        QImage tile;
    };
    mutable TileCache tileCache;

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
                    row[x] = DCPrivate::kOpaque | (DCPrivate::evalRop3(table, pv, sv, row[x]) & 0xFFFFFF);
                }
            }
        }
    }

    bool pixelVisible(int x, int y);

    // --- one-pixel lines on 32-bit images (DCRaster.cpp) ---------------------------

    bool rastersThinLines()
    {
        PenData* pd = penData();
        return direct32() && pd && pd->IsThin();
    }

    void rasterThinLine(POINT from, POINT to);
    // An opaque polygon filled on a 32-bit image without the painter, with
    // the painter's own pixels for an aliased fill (a pixel is in when its
    // centre is, found in the raster engine's 16.16 steps). False, with
    // nothing drawn, for what this does not take: another target, points
    // off whole pixels or far out, or too many of them.
    bool fillPolygonDirect(const QPolygonF& polygon, Qt::FillRule rule, QRgb color)
    {
        return fillPolygonDirect(polygon.constData(), int(polygon.size()), rule, color);
    }
    bool fillPolygonDirect(const QPointF* points, int count, Qt::FillRule rule, QRgb color);
    // The same for whole-pixel corners, which need no check that they are.
    bool fillPolygonDirect(const POINT* points, int count, Qt::FillRule rule, QRgb color);
    // What both take: the corners' pixels on the image (false when one is
    // not a whole pixel or is far out).
    template <class Corner>
    bool fillPolygonDirectOf(int count, Corner corner, Qt::FillRule rule, QRgb color);
    // The points of a region's outline when it is one figure of straight
    // lines with whole-pixel corners, as fillPolygonDirect takes them (at
    // most max of them); 0 for any other outline.
    static int straightFigureOf(const QPainterPath& path, QPointF* out, int max);
    // Fills the region with the selected brush, as fillPainter and
    // fillRegion do (useRop2 as there), opaque solid brushes on 32-bit
    // images without the painter.
    void paintRegion(const RegionData& region, const QRect& window, bool useRop2);
    // The colour that an opaque solid selected brush fills with on a 32-bit
    // image, when the fill can be made without the painter.
    bool directBrushColour(bool useRop2, QRgb& colour);
    // Logical rectangles filled with that colour, within the visible part.
    void fillRectsDirect(const QRect* rects, int count, QRgb colour);
    static QRgb evalRop2(int mode, QRgb pen, QRgb dst);
    // A one-pixel polyline, on 32-bit images by the rasteriser, elsewhere by
    // the painter.
    void thinPolyline(const POINT* points, int count);
    // Strokes a small polyline of whole-pixel logical points with the
    // selected plain one-pixel pen on a 32-bit image, setting the pixels the
    // painter sets for it without the painter; false, with nothing drawn,
    // for anything else (or when the figure meets the edge of the visible
    // part, where the painter's clipping decides).
    bool stampThinPolyline(const QPointF* points, int count);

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
    void appendArc(QPainterPath& out, const RECT& rect, POINT start, POINT end, QPointF offset) const;
    // The start angle and the sweep, in Qt's degrees, of the arc from the
    // radial through start to the radial through end of the ellipse in the
    // rectangle, in the arc direction.
    void arcAngles(const RECT& rect, POINT start, POINT end, double& s, double& sweep) const;
};
