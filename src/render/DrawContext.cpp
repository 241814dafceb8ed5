// The drawing context: construction, attributes, fills and bitmaps. The
// outline operations are in DrawContextLines.cpp, text in
// DrawContextText.cpp.

#include "render/DrawContext.h"

#include "kernel/DrawingTables.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "platform/DC.h"
#include "platform/DCThreadStock.h"
#include "platform/Dib.h"
#include "render/DrawingPreferences.h"
#include "render/GDI.h"
#include "render/Mapper.h"

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

int clampOpacity(std::int32_t opacity)
{
    return std::clamp<std::int32_t>(opacity, 0, 255);
}

// The item at a position of a document's item list, or null.
const CPackedItem* itemAt(const DrawingTables* doc, int index)
{
    if (!doc || index < 0 || size_t(index) >= doc->m_packedItems.size())
        return nullptr;
    return &doc->m_packedItems[size_t(index)];
}

// The kind of the item at a position of a document's item list: 1 a
// pattern bitmap, 2 a gradient, 0 when the position names neither.
int itemKindAt(const DrawingTables* doc, int index)
{
    const CPackedItem* item = itemAt(doc, index);
    if (!item)
        return 0;
    if (item->GetKind() == CPackedItem::kPattern && item->GetPattern())
        return 1;
    if (item->GetKind() == CPackedItem::kGradient && item->GetGradient())
        return 2;
    return 0;
}

// A pattern bitmap as the screen shows it: a one-bit pattern black on
// white whatever its colour table holds.
QImage patternImageOf(const Dib& dib)
{
    if (dib.BitCount() != 1)
        return dib.ToImage();
    Dib copy = dib;
    copy.colors.assign({RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}});
    return copy.ToImage();
}

// The GDI pens and brushes of the last few colour pens and solid fills
// made, shared by the drawing contexts of a thread (a GDI object is shared
// by handle, as selecting it does): a filled object traces its fill region
// with the default pen, sets its fill, and then takes its own pen again, so
// that without them every filled object would make two pens, their brushes
// and its fill's brush anew.
struct RecentColourPen {
    DWORD style = 0;
    int width = 0;
    COLORREF colour = 0;
    HGDIOBJ pen;
    HGDIOBJ brush;
};
struct RecentSolidBrush {
    COLORREF colour = 0;
    HGDIOBJ brush;
};
constexpr int kRecent = 4;
thread_local RecentColourPen t_recentPens[kRecent];
thread_local int t_nextRecentPen = 0;
thread_local RecentSolidBrush t_recentBrushes[kRecent];
thread_local int t_nextRecentBrush = 0;

// The colour pen and its brush: remembered ones, or made and remembered.
void makeColourPen(DWORD style, int width, COLORREF colour, CPen& pen, CBrush& brush)
{
    for (const RecentColourPen& r : t_recentPens) {
        if (r.pen && r.style == style && r.width == width && r.colour == colour) {
            brush.Attach(r.brush);
            pen.Attach(r.pen);
            return;
        }
    }
    brush.CreateSolidBrush(colour);
    LOGBRUSH lb;
    lb.lbStyle = BS_SOLID;
    lb.lbColor = colour;
    pen.CreatePen(style, width, lb);
    if (!pen.HasHandle() || !brush.HasHandle())
        return;
    t_recentPens[t_nextRecentPen] = RecentColourPen{style, width, colour, pen.GetSafeHandle(), brush.GetSafeHandle()};
    t_nextRecentPen = (t_nextRecentPen + 1) % kRecent;
}

void makeSolidBrush(COLORREF colour, CBrush& brush)
{
    for (const RecentSolidBrush& r : t_recentBrushes) {
        if (r.brush && r.colour == colour) {
            brush.Attach(r.brush);
            return;
        }
    }
    brush.CreateSolidBrush(colour);
    if (!brush.HasHandle())
        return;
    t_recentBrushes[t_nextRecentBrush] = RecentSolidBrush{colour, brush.GetSafeHandle()};
    t_nextRecentBrush = (t_nextRecentBrush + 1) % kRecent;
}

} // namespace

CDrawContext::CDrawContext(CDC* dc, CMapper* mapper, DrawingTables* tables, DrawingTables* patternTables)
    : m_pDC(dc), m_pMapper(mapper), m_pTables(tables), m_pPatternTables(patternTables ? patternTables : tables)
{
    m_prim.Init(tables ? tables->m_dashTable.data() : BuiltInDashTable().data());
}

CDrawContext::~CDrawContext() = default;

// --- attributes ------------------------------------------------------------------------------

COLORREF CDrawContext::ResolveColor(COLORREF color) const
{
    if (!IsPaletteIndex(color) || !m_pTables)
        return color;
    return m_pTables->m_palette.ResolveColor(color);
}

bool CDrawContext::IsPenDashed() const
{
    return (m_pen.m_flags & 0x0F) != 0 && !GetHideLineStyles();
}

bool CDrawContext::IsGradientPen() const
{
    if (m_pen.m_kind != kPaintPattern)
        return false;
    return itemKindAt(GetPatternTables(), m_pen.m_value) == 2;
}

bool CDrawContext::CanStrokeAsPath() const
{
    return !IsGradientPen() && m_pen.m_kind == kPaintColor && !m_bInPath && !m_bPlainOutline && !IsPenDashed();
}

bool CDrawContext::MakeOwnPattern(CBitmap& target, DibHandle bitmap)
{
    target.DeleteObject();
    const Dib* dib = BitmapTable::Find(bitmap);
    if (!dib)
        return false;
    const QImage image = patternImageOf(*dib);
    return !image.isNull() && target.CreateFromImage(image);
}

bool CDrawContext::MakeItemPattern(CBitmap& target, DrawingTables* doc, int index, int opacity)
{
    target.DeleteObject();
    if (itemKindAt(doc, index) != 1)
        return false;
    if (!m_pDC->m_bPrinting) {
        doc->CreatePackedItemBitmap(index, &target, opacity);
        return target.HasHandle();
    }
    // Printed, the pattern's own bitmap.
    const DibHandle section = itemAt(doc, index)->GetPattern()->CreateDIBSection();
    bool made = false;
    if (const Dib* dib = BitmapTable::Find(section)) {
        const QImage image = patternImageOf(*dib);
        made = !image.isNull() && target.CreateFromImage(image);
    }
    BitmapTable::Delete(section);
    return made;
}

CDrawContext::KeptPenSelection::KeptPenSelection(CDrawContext& context) : m_context(context)
{
    if (context.m_pKeptSelection)
        return;
    m_outermost = true;
    m_pen = context.m_pDC->GetCurrentPen();
    m_brush = context.m_pDC->GetCurrentBrush();
    context.m_pKeptSelection = this;
    context.KeepPenSelected();
}

CDrawContext::KeptPenSelection::~KeptPenSelection()
{
    if (!m_outermost)
        return;
    m_context.m_pKeptSelection = nullptr;
    CDC* dc = m_context.m_pDC;
    if (m_pen && dc->GetCurrentPen() != m_pen)
        dc->SelectGdiObject(std::move(m_pen));
    if (m_brush && dc->GetCurrentBrush() != m_brush)
        dc->SelectGdiObject(std::move(m_brush));
}

void CDrawContext::KeepPenSelected()
{
    const HGDIOBJ& pen = m_gdiPen.HasHandle() ? m_gdiPen.GetSafeHandle() : m_pKeptSelection->m_pen;
    if (pen && m_pDC->GetCurrentPen() != pen)
        m_pDC->SelectGdiObject(pen);
    const HGDIOBJ& brush = m_penBrush.HasHandle() ? m_penBrush.GetSafeHandle() : m_pKeptSelection->m_brush;
    if (brush && m_pDC->GetCurrentBrush() != brush)
        m_pDC->SelectGdiObject(brush);
}

void CDrawContext::SetPenModel(const PenModel& pen)
{
    MakePen(pen);
    if (m_pKeptSelection)
        KeepPenSelected();
}

void CDrawContext::MakePen(const PenModel& pen)
{
    m_bJoinPending = false;
    m_bPlainOutline = false;

    m_pen.CopyFrom(pen);
    if (m_bGreyed) {
        // Greyed layers draw every pen solid in light grey, keeping its width,
        // position, style and opacity.
        m_pen.DeletePattern();
        m_pen.m_kind = kPaintColor;
        m_pen.m_value = std::int32_t(kGreyedColor);
        m_pen.m_flags = BYTE(m_pen.m_flags & 0xF0);
    }

    const int width = std::max(1, m_pMapper->PenWidthPixels(m_pen.m_widthCode));
    const bool dashed = IsPenDashed();
    m_penGradient = -1;
    const int opacity = clampOpacity(m_pen.m_opacity);
    const DWORD style = PS_GEOMETRIC | (m_pen.IsRoundPen() ? PS_ENDCAP_ROUND : PS_ENDCAP_FLAT) | PS_JOIN_ROUND;
    std::optional<ColourPenKey> key;
    if (m_pen.m_kind == kPaintColor) {
        key = ColourPenKey{style, width, ResolveColor(COLORREF(m_pen.m_value)), opacity, m_bAlphaTarget};
        if (key == m_colourPenKey) {
            m_penColor = COLORREF(m_pen.m_value);
            return;
        }
    }
    m_colourPenKey.reset();
    m_gdiPen.DeleteObject();
    m_penBrush.DeleteObject();
    m_gdiplusPen.reset();

    if (m_pen.m_kind == kPaintNone) {
        m_gdiPen.Attach(ThreadStockObject(NULL_PEN));
        m_penBrush.Attach(ThreadStockObject(NULL_BRUSH));
        return;
    }
    if (m_pen.m_kind == kPaintColor) {
        m_penColor = COLORREF(m_pen.m_value);
        const COLORREF c = key->colour;
        m_colourPenKey = key;
        if (opacity < 255 || m_bAlphaTarget)
            m_gdiplusPen = Gdiplus::Pen{MakeARGB(opacity, c), float(width)};
        makeColourPen(style, width, c, m_gdiPen, m_penBrush);
    } else if (m_pen.m_kind == kPaintPattern || m_pen.m_kind == kPaintBitmap) {
        bool made = false;
        if (m_pen.m_kind == kPaintPattern) {
            if (m_pTables) {
                if (itemKindAt(m_pTables, m_pen.m_value) == 2)
                    m_penGradient = m_pen.m_value;
                else
                    made = MakeItemPattern(m_penPattern, m_pTables, m_pen.m_value, opacity);
            }
        } else {
            made = MakeOwnPattern(m_penPattern, m_pen.OwnBitmap());
        }
        if (made) {
            m_penBrush.CreatePatternBrush(&m_penPattern);
            if (!dashed) {
                LOGBRUSH brush;
                brush.lbStyle = BS_PATTERN;
                brush.lbPattern = m_penPattern.GetSafeHandle();
                m_gdiPen.CreatePen(style, width, brush);
            }
        }
    }
    if (m_penGradient == -1) {
        if (!m_penBrush.HasHandle())
            m_penBrush.Attach(ThreadStockObject(BLACK_BRUSH));
        if (!m_gdiPen.HasHandle())
            m_gdiPen.Attach(ThreadStockObject(BLACK_PEN));
    }
}

void CDrawContext::SetFillModel(const FillModel& fill)
{
    MakeFill(fill);
    if (m_pKeptSelection)
        KeepPenSelected();
}

void CDrawContext::MakeFill(const FillModel& fill)
{
    m_colourPenKey.reset();
    m_gdiPen.DeleteObject();
    m_gdiPen.Attach(ThreadStockObject(BLACK_PEN));
    m_penBrush.DeleteObject();
    m_gdiplusPen.reset();
    m_pen = PenModel();
    m_penGradient = -1;

    m_fill = fill;
    m_fillGradient = -1;
    m_fillBrush.DeleteObject();
    if (m_bGreyed || m_fill.m_kind == kPaintNone) {
        m_fillBrush.Attach(ThreadStockObject(NULL_BRUSH));
        return;
    }
    const int opacity = clampOpacity(m_fill.m_opacity);
    if (m_fill.m_kind == kPaintColor) {
        // A palette index stays one: the fill resolves it when it paints.
        makeSolidBrush(COLORREF(m_fill.m_value), m_fillBrush);
    } else if (m_fill.m_kind == kPaintPattern) {
        if (DrawingTables* doc = GetPatternTables()) {
            m_fillPattern.DeleteObject();
            switch (itemKindAt(doc, m_fill.m_value)) {
            case 1:
                if (MakeItemPattern(m_fillPattern, doc, m_fill.m_value, opacity))
                    m_fillBrush.CreatePatternBrush(&m_fillPattern);
                break;
            case 2: m_fillGradient = m_fill.m_value; break;
            default: break;
            }
        }
    } else if (m_fill.m_kind == kPaintBitmap) {
        if (MakeOwnPattern(m_fillPattern, m_fill.OwnBitmap()))
            m_fillBrush.CreatePatternBrush(&m_fillPattern);
    }
    if (!m_fillBrush.HasHandle())
        m_fillBrush.Attach(ThreadStockObject(NULL_BRUSH));
}

void CDrawContext::UseDefaultPen(bool select)
{
    if (select)
        SetPenModel(PenModel());
    m_bPlainOutline = true;
}

void CDrawContext::SetDottedPen()
{
    m_colourPenKey.reset();
    m_gdiPen.DeleteObject();
    m_penBrush.DeleteObject();
    m_fillBrush.DeleteObject();
    m_gdiPen.CreatePen(int(PS_DOT), 1, RGB(0, 0, 0));
    if (m_pKeptSelection)
        KeepPenSelected();
}

void CDrawContext::SetTextParams(const TextParams& params)
{
    m_text = params;
}

// --- fills ------------------------------------------------------------------------------------

void CDrawContext::FillWithFillPaint(CRgn* region)
{
    if (m_fill.m_kind == kPaintNone || m_bGreyed || (m_pTables && m_pTables->m_hideFills))
        return;
    const int opacity = clampOpacity(m_fill.m_opacity);
    if (!m_pDC->IsMetafile() && (m_fill.m_kind == kPaintPattern || m_fill.m_kind == kPaintBitmap))
        FillRegionPattern(region, &m_fillPattern, m_fill.m_kind == kPaintPattern ? m_fillGradient : -1, opacity);
    else
        FillRegionTranslucent(region, &m_fillBrush, opacity);
}

bool CDrawContext::FillStraightFigure(const LongPoint* points, int count, const FillModel& fill)
{
    if (!points || count < 3 || m_bInPath || m_bGreyed || fill.m_kind != kPaintColor ||
        clampOpacity(fill.m_opacity) != 255 || m_pDC->IsMetafile() || (m_pTables && m_pTables->m_hideFills))
        return false;
    // The corners the path would hold: each point's pixel, closed back to
    // the first, a corner on the one before it left out as the path leaves
    // it out.
    constexpr int kMostCorners = 32;
    POINT corners[kMostCorners];
    int n = 0;
    for (int i = 0; i <= count; ++i) {
        const POINT p = ToDevice(points[i == count ? 0 : i]);
        if (n > 0 && corners[n - 1] == p)
            continue;
        if (n == kMostCorners)
            return false;
        corners[n++] = p;
    }
    // The colour the fill's solid brush holds (a palette index stays one),
    // resolved as the region's fill resolves it.
    if (!m_pDC->FillPolygonDirect(corners, n, m_pDC->GetPolyFillMode(),
                                  MakeARGB(255, ResolveColor(COLORREF(fill.m_value)))))
        return false;
    // The state the path's route leaves: the fill set, and what tracing the
    // path with the default pen leaves besides.
    SetFillModel(fill);
    m_bJoinPending = false;
    m_bPlainOutline = true;
    m_penColor = COLORREF(PenModel().m_value);
    m_current = points[0];
    MoveDeviceTo(corners[0]);
    return true;
}

void CDrawContext::FillWithPenPaint(CRgn* region)
{
    if (m_pen.m_kind == kPaintNone)
        return;
    const int opacity = clampOpacity(m_pen.m_opacity);
    if (!m_pDC->IsMetafile() && (m_pen.m_kind == kPaintPattern || m_pen.m_kind == kPaintBitmap))
        FillRegionPattern(region, &m_penPattern, m_penGradient, opacity);
    else
        FillRegionTranslucent(region, &m_penBrush, opacity);
}

void CDrawContext::FillWithPenPaint(const Gdiplus::Region& region)
{
    if (m_pen.m_kind == kPaintNone)
        return;
    const int opacity = clampOpacity(m_pen.m_opacity);
    if (!m_pDC->IsMetafile() && (m_pen.m_kind == kPaintPattern || m_pen.m_kind == kPaintBitmap))
        FillRegionPattern(region, &m_penPattern, m_penGradient, opacity);
    else
        FillRegionTranslucent(region, &m_penBrush, opacity);
}

void CDrawContext::FillRegionTranslucent(CRgn* region, CBrush* brush, int opacity)
{
    LOGBRUSH lb;
    if (!region || !brush || !brush->GetLogBrush(lb) || lb.lbStyle == BS_NULL)
        return;
    // Regions are filled whole pixels, as GDI+ fills a region.
    m_pDC->FillRgnTranslucent(region, MakeARGB(clampOpacity(opacity), ResolveColor(lb.lbColor)));
}

void CDrawContext::FillRegionTranslucent(const Gdiplus::Region& region, CBrush* brush, int opacity)
{
    LOGBRUSH lb;
    if (!brush || !brush->GetLogBrush(lb) || lb.lbStyle == BS_NULL || region.IsEmpty())
        return;
    Gdiplus::Graphics g(m_pDC);
    g.FillRegion(Gdiplus::SolidBrush(MakeARGB(clampOpacity(opacity), ResolveColor(lb.lbColor))), region);
}

void CDrawContext::FillRegionPattern(CRgn* region, CBitmap* pattern, int gradient, int opacity)
{
    if (!region)
        return;
    FillRegionPatternImpl(Gdiplus::Region::FromRgn(region), pattern, gradient, opacity);
}

void CDrawContext::FillRegionPattern(const Gdiplus::Region& region, CBitmap* pattern, int gradient, int opacity)
{
    FillRegionPatternImpl(region, pattern, gradient, opacity);
}

namespace {

// A w x h image tiled with the pattern from its first pixel.
QImage tiled(const QImage& pattern, int w, int h)
{
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull())
        return out;
    const QImage src = pattern.convertToFormat(QImage::Format_ARGB32);
    const int pw = src.width();
    const int ph = src.height();
    for (int y = 0; y < h; ++y) {
        const auto* s = reinterpret_cast<const QRgb*>(src.constScanLine(y % ph));
        auto* d = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < w; x += pw)
            std::memcpy(d + x, s, size_t(std::min(pw, w - x)) * sizeof(QRgb));
    }
    return out;
}

// The largest tiled image a pattern fill makes (tiles cover only what can
// be painted, so only a device larger than this meets it); bigger fills
// draw nothing rather than allocate without bound.
constexpr std::int64_t kMaxTilePixels = std::int64_t(1) << 26;

// x - |x mod m|, the remainder taking the sign of x.
std::int64_t tileStart(int x, int m)
{
    return std::int64_t(x) - std::abs(x % m);
}

// The first tile edge (start, start + step, ...) at or before position, or
// start when the position lies before it.
std::int64_t tileEdgeBefore(std::int64_t start, std::int64_t step, std::int64_t position)
{
    return position > start ? start + (position - start) / step * step : start;
}

} // namespace

void CDrawContext::FillRegionPatternImpl(const Gdiplus::Region& region, CBitmap* pattern, int gradient, int opacity)
{
    if (region.IsEmpty())
        return;
    const RECT b = region.GetBounds();
    const int x = b.left;
    const int y = b.top;
    const int width = b.right - b.left;
    const int height = b.bottom - b.top;

    if (gradient >= 0) {
        RECT r{x, y, x + width, y + height};
        if (m_pGradientBounds) {
            const POINT a = ToDevice(LongPoint{m_pGradientBounds->left, m_pGradientBounds->top});
            const POINT c = ToDevice(LongPoint{m_pGradientBounds->right, m_pGradientBounds->bottom});
            r = RECT{a.x, a.y, c.x, c.y};
            if (r.bottom - r.top <= 0) {
                r.top -= 1;
                r.bottom += 1;
            }
            if (r.right - r.left <= 0) {
                r.left -= 1;
                r.right += 1;
            }
        }
        const CPackedItem* item = itemAt(GetPatternTables(), gradient);
        const CGradientPack* pack = item && item->GetKind() == CPackedItem::kGradient ? item->GetGradient() : nullptr;
        if (!pack)
            return;
        // The gradient paints through the device context, whose clip the
        // region narrows for the while.
        CRgn clip;
        if (!region.ToRgn(clip))
            return;
        const POINT origin = m_pDC->GetViewportOrg();
        clip.OffsetRgn(origin.x, origin.y);
        CRgn saved;
        const bool hadClip = GetClipRegion(saved);
        m_pDC->ExtSelectClipRgn(&clip, RGN_AND);
        pack->FillRect(*m_pDC, r, opacity);
        m_pDC->SelectClipRgn(hadClip ? &saved : nullptr);
        return;
    }

    Gdiplus::Graphics g(m_pDC);
    if (!g.IsValid())
        return;
    g.IntersectClip(region);
    if (!pattern || !pattern->HasHandle())
        return;
    const QImage image = pattern->ToImage();
    const int pw = image.width();
    const int ph = image.height();
    if (pw <= 0 || ph <= 0 || width <= 0 || height <= 0)
        return;
    // Tiles are laid only over the part of the region that can be painted.
    RECT clipBox;
    m_pDC->GetClipBox(&clipBox);
    RECT visible;
    if (!IntersectRect(visible, b, clipBox))
        return;

    if (!m_pDC->m_bPrinting) {
        // On screen the pattern starts afresh at the region's left-top corner,
        // one pattern pixel to a device pixel.
        const int tx = int(tileEdgeBefore(x, pw, visible.left));
        const int ty = int(tileEdgeBefore(y, ph, visible.top));
        const int tw = visible.right - tx;
        const int th = visible.bottom - ty;
        if (std::int64_t(tw) * th > kMaxTilePixels)
            return;
        const QImage tiles = tiled(image, tw, th);
        g.DrawImage(tiles, RECT{tx, ty, visible.right, visible.bottom}, RECT{0, 0, tw, th}, opacity);
        return;
    }

    // Printed, one pattern pixel covers one drawing unit, and the tiles align
    // with device multiples of the scaled pattern size.
    const int pwd = std::max(1, m_pMapper->LPtoDPLength(IntToFixed(pw)));
    const int phd = std::max(1, m_pMapper->LPtoDPLength(IntToFixed(ph)));
    const int x0 = int(tileEdgeBefore(tileStart(x, pwd), pwd, visible.left));
    const int y0 = int(tileEdgeBefore(tileStart(y, phd), phd, visible.top));
    const int w2 = visible.right - x0;
    const int h2 = visible.bottom - y0;
    Fixed wUnits, hUnits;
    m_pMapper->DPtoLPLength(wUnits, w2);
    m_pMapper->DPtoLPLength(hUnits, h2);
    const int nx = FixedToWholeUnits(wUnits) + 1;
    const int ny = FixedToWholeUnits(hUnits) + 1;
    if (nx <= 0 || ny <= 0 || std::int64_t(nx) * ny > kMaxTilePixels)
        return;
    const QImage tiles = tiled(image, nx, ny);
    const RECT destination{x0, y0, x0 + m_pMapper->LPtoDPLength(IntToFixed(nx)),
                           y0 + m_pMapper->LPtoDPLength(IntToFixed(ny))};
    g.DrawImage(tiles, destination, RECT{0, 0, nx, ny}, opacity);
}

bool CDrawContext::GetClipRegion(CRgn& region) const
{
    RECT box;
    m_pDC->GetClipBox(&box);
    region.DeleteObject();
    region.CreateRectRgnIndirect(box);
    return m_pDC->GetClipRgn(region) == 1;
}

// --- bitmaps ----------------------------------------------------------------------------------

int CDrawContext::CreateGdiplusBitmapFromDib(DibHandle handle, QImage& out)
{
    const Dib* dib = BitmapTable::Find(handle);
    if (!dib)
        return 1;
    // Any depth converts; a plain 32-bit bitmap keeps its alpha.
    QImage image = dib->ToImage(RECT{0, 0, dib->Width(), dib->Height()}, 1, 1, true);
    if (image.isNull())
        return 3;
    out = std::move(image);
    return 0;
}

namespace {

std::int64_t fractionOf(std::int64_t part, std::int64_t whole)
{
    if (whole == 0)
        return 0;
    const __int128 p = __int128(part) * 0x10000;
    const __int128 q = (p >= 0 ? p + whole / 2 : p - whole / 2) / whole;
    return std::int64_t(q);
}

// f (16.16) of a pixel count, rounded half away from zero.
LONG scaledPixels(std::int64_t f, std::int64_t pixels)
{
    const std::int64_t p = f * pixels;
    const std::int64_t r = p >= 0 ? (p + 0x8000) >> 16 : -((-p + 0x8000) >> 16);
    return LONG(std::clamp<std::int64_t>(r, INT32_MIN, INT32_MAX));
}

} // namespace

void CDrawContext::DrawBitmap(const RECT& source, const LongRect& destination, DibHandle dib)
{
    if (m_bGreyed) {
        MoveTo(destination.GetCorner(3));
        for (int i = 0; i < 4; ++i)
            LineTo(destination.GetCorner(i));
        return;
    }
    const std::int64_t sw = std::int64_t(source.right) - source.left;
    const std::int64_t sh = std::int64_t(source.bottom) - source.top;
    const std::int64_t dw = std::int64_t(destination.right) - destination.left;
    const std::int64_t dh = std::int64_t(destination.bottom) - destination.top;
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0)
        return;

    RECT visible;
    m_pMapper->LPtoDPRect(visible, destination);
    NormalizeRect(visible);
    RECT clip;
    m_pDC->GetClipBox(&clip);
    if (!IntersectRect(visible, visible, clip))
        return;
    LongRect v;
    m_pMapper->DPtoLPRect(v, visible);

    // The part of the source that falls into the visible part, a pixel to
    // spare on every cut edge (in 64 bits: the source comes from the file and
    // may begin near the end of the range; what lies beyond it is cut away).
    auto partEdge = [](LONG from, LONG pixels, int spare) {
        return LONG(std::clamp<std::int64_t>(std::int64_t(from) + pixels + spare, INT32_MIN, INT32_MAX));
    };
    RECT part{partEdge(source.left, scaledPixels(fractionOf(std::int64_t(v.left) - destination.left, dw), sw), -1),
              partEdge(source.top, scaledPixels(fractionOf(std::int64_t(v.top) - destination.top, dh), sh), -1),
              partEdge(source.left, scaledPixels(fractionOf(std::int64_t(v.right) - destination.left, dw), sw), 1),
              partEdge(source.top, scaledPixels(fractionOf(std::int64_t(v.bottom) - destination.top, dh), sh), 1)};
    if (!IntersectRect(part, part, source))
        return;

    // Where that part lands.
    const std::int64_t stepX = dw / sw;
    const std::int64_t stepY = dh / sh;
    auto clampFixed = [](std::int64_t value) { return Fixed(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX)); };
    const LongRect landing{clampFixed(destination.left + (std::int64_t(part.left) - source.left) * stepX),
                           clampFixed(destination.top + (std::int64_t(part.top) - source.top) * stepY),
                           clampFixed(destination.left + (std::int64_t(part.right) - source.left) * stepX),
                           clampFixed(destination.top + (std::int64_t(part.bottom) - source.top) * stepY)};
    RECT target;
    m_pMapper->LPtoDPRect(target, landing);

    CRgn behind;
    behind.CreateRectRgnIndirect(target);
    FillWithFillPaint(&behind);

    const Dib* bitmap = BitmapTable::Find(dib);
    if (!bitmap)
        return;
    // Only the pixels that show are converted: a source rectangle that
    // reaches past the picture gives up that share of the target, and a part
    // much larger than its place on the device is sampled at about two
    // pixels of the part for each one of the device.
    RECT shown = part;
    if (!IntersectRect(shown, shown, RECT{0, 0, bitmap->Width(), bitmap->Height()}))
        return;
    const std::int64_t pw = std::int64_t(part.right) - part.left;
    const std::int64_t ph = std::int64_t(part.bottom) - part.top;
    const std::int64_t tw = std::int64_t(target.right) - target.left;
    const std::int64_t th = std::int64_t(target.bottom) - target.top;
    // A part read from a file may begin some 2^31 pixels before the
    // bitmap's own: the offsets and their products take 64 and 128 bits.
    auto along = [](LONG from, std::int64_t by, std::int64_t span, std::int64_t whole) {
        const __int128 offset = __int128(by) * span / whole;
        return LONG(std::clamp<__int128>(from + offset, INT32_MIN, INT32_MAX));
    };
    const RECT place{along(target.left, std::int64_t(shown.left) - part.left, tw, pw),
                     along(target.top, std::int64_t(shown.top) - part.top, th, ph),
                     along(target.left, std::int64_t(shown.right) - part.left, tw, pw),
                     along(target.top, std::int64_t(shown.bottom) - part.top, th, ph)};
    const std::int64_t placeW = std::max<std::int64_t>(1, std::abs(std::int64_t(place.right) - place.left));
    const std::int64_t placeH = std::max<std::int64_t>(1, std::abs(std::int64_t(place.bottom) - place.top));
    const int sampleX = int(std::max<std::int64_t>(1, (std::int64_t(shown.right) - shown.left) / (2 * placeW)));
    const int sampleY = int(std::max<std::int64_t>(1, (std::int64_t(shown.bottom) - shown.top) / (2 * placeH)));
    const QImage image = bitmap->ToImage(shown, sampleX, sampleY, true);
    if (image.isNull())
        return;
    Gdiplus::Graphics g(m_pDC);
    if (m_pDC->m_bPrinting)
        g.SetInterpolationMode(Gdiplus::InterpolationMode::HighQualityBicubic);
    g.SetCompositingMode(Gdiplus::CompositingMode::SourceOver);
    g.DrawImage(image, place, RECT{0, 0, image.width(), image.height()});
}
