// Painting the drawing view: the background with the drawing's shadow, the
// rulers, the layer buttons, the dotted grid and page breaks, the layers
// from the bottom one up and the selection handles; repainting one object;
// and the Layout menu's display switches.

#include "view/SolvaneView.h"
#include "model/ShapeKinds.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/ViewOptionCommands.h"

#include "kernel/DimUnit.h"
#include "document/Layer.h"
#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "model/ShapeSlotMap.h"
#include "model/VQBezierShape.h"
#include "model/VQPolygonShape.h"
#include "model/VQShape.h"
#include "model/VQText.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/Palette.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"
#include "platform/SystemMetrics.h"
#include "platform/Parallel.h"
#include "render/DrawContext.h"
#include "render/HandleSquares.h"
#include "platform/SpareVector.h"
#include "view/DragPictureBands.h"

#include <QImage>

#include <algorithm>
#include <atomic>
#include <climits>
#include <optional>
#include <span>
#include <cstdint>
#include <vector>
#include <type_traits>

namespace {

constexpr int kRuler = CSolvaneDoc::kRulerSize;
// The ruler edge lines run along this row and column.
constexpr int kRulerEdge = 16;
// Pattern bitmaps longer than this are not made: a drawing that large at
// that zoom is not a drawing the program makes.
constexpr std::int64_t kMaxPatternLength = 1 << 22;
// The layer-button pictures, in 13-pixel cells.
constexpr UINT kLayerButtonBitmap = 272;
constexpr int kButtonCell = 13;

// A spacing of 9 pixels is placed as 6: dots 9 apart look like a dash.
int PlacedSpacing(int spacing)
{
    return spacing == 9 ? 6 : spacing;
}

// Monochrome rows as GDI keeps them: each row padded to 16-bit words, the
// leftmost pixel in the highest bit, a set bit white.
struct MonoBits {
    int width;
    int height;
    int stride;
    std::vector<std::uint8_t> bytes;

    MonoBits(int w, int h) : width(w), height(h), stride(((w + 15) / 16) * 2), bytes(size_t(stride) * size_t(h), 0xFF)
    {
    }
    void SetBlack(int x, int y) { bytes[size_t(y) * size_t(stride) + size_t(x >> 3)] &= std::uint8_t(~(0x80 >> (x & 7))); }
};

// Builds a one-pixel-high row (or, with vertical, one-pixel-wide column)
// pattern of black dots every spacing pixels from pixel 0 to the last.
void BuildDotPattern(CBitmap& bitmap, std::int64_t length, int spacing, bool vertical)
{
    bitmap.DeleteObject();
    if (length <= 0 || length > kMaxPatternLength || spacing <= 0)
        return;
    const int n = int(length);
    MonoBits bits(vertical ? 1 : n, vertical ? n : 1);
    for (int i = 0; i < n; i += spacing) {
        if (vertical)
            bits.SetBlack(0, i);
        else
            bits.SetBlack(i, 0);
    }
    bitmap.CreateBitmap(bits.width, bits.height, 1, 1, bits.bytes.data());
}

// A one-pixel frame inside the rectangle, as a 3-D rectangle of one colour.
void FrameRect(CDC* dc, const RECT& r, COLORREF color)
{
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    dc->FillSolidRect(RECT{r.left, r.top, r.right - 1, r.top + 1}, color);
    dc->FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, color);
    dc->FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, color);
    dc->FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
}

COLORREF Scaled(COLORREF c, double factor)
{
    return RGB(BYTE(GetRValue(c) * factor), BYTE(GetGValue(c) * factor), BYTE(GetBValue(c) * factor));
}

void FillClipped(CDC* dc, const RECT& r, const RECT& clip, COLORREF color)
{
    RECT part;
    if (IntersectRect(part, r, clip))
        dc->FillSolidRect(part, color);
}

// Copies a part of a pattern to the destination, only as far as it lies in
// the visible rectangle (logical coordinates): the pixels are those of the
// whole blit.
void BlitVisible(CDC* dc, const RECT& visible, int x, int y, int width, int height, CDC* source, int sx, int sy)
{
    const RECT want{x, y, x + width, y + height};
    RECT part;
    if (!IntersectRect(part, want, visible))
        return;
    dc->BitBlt(part.left, part.top, part.right - part.left, part.bottom - part.top, source, sx + (part.left - x),
               sy + (part.top - y), SRCCOPY);
}

// A ruler length in pixels, held where the steps made of it stay within an
// int whatever zoom the document holds.
int RulerPixels(double v)
{
    constexpr double kLimit = 1 << 24;
    return int(std::clamp(v, -kLimit, kLimit));
}

LOGFONTA RulerFont(bool vertical)
{
    LOGFONTA lf;
    lf.lfHeight = -10;
    lf.lfWeight = FW_NORMAL;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfEscapement = vertical ? 900 : 0;
    lf.lfOrientation = lf.lfEscapement;
    std::strncpy(lf.lfFaceName, "Geneva", LF_FACESIZE - 1);
    return lf;
}

}  // namespace

// ---- metrics ------------------------------------------------------------------------

CSolvaneView::CRulerMetrics::GridMetrics CSolvaneView::CRulerMetrics::ComputeGridMetrics(int resolution, int major)
{
    GridMetrics m;
    m.major = major;
    if (major <= 0)
        return m;
    const bool known = resolution == 72 || resolution == 86 || resolution == 28;
    int d = major;
    if (known) {
        while (d > 8 && d % 2 == 0)
            d /= 2;
        if (resolution == 86 && d == 9)
            d = 6;
    }
    m.dots = d;
    if (known)
        m.subdivision = major >= 8 * std::int64_t(d) ? major / 4 : major >= 4 * std::int64_t(d) ? major / 2 : major;
    else
        m.subdivision = major;
    return m;
}

void CSolvaneView::CRulerMetrics::GetRulerSteps(int& unit, int& labelStep, int& ticksPerUnit, int tickLength[10], double z,
                                 bool english)
{
    const int c = unit;
    std::fill(tickLength, tickLength + 10, 0);
    auto setTicks = [&](std::initializer_list<int> lengths) {
        int i = 0;
        for (int v : lengths)
            tickLength[i++] = v;
    };
    if (!english) {
        setTicks({16, 4, 8, 4});
        ticksPerUnit = 4;
        labelStep = 2;
        unit = 2 * c;
    } else {
        labelStep = 1;
        ticksPerUnit = c == 86 ? 2 : 8;
    }
    if (z > 0.25) {
        if (english) {
            if (c == 86)
                setTicks({16, 8});
            else
                setTicks({16, 2, 4, 2, 8, 2, 4, 2});
        }
        unit = RulerPixels(unit * z);
        return;
    }
    if (!english) {
        if (z == 0.25) {
            labelStep *= 4;
        } else if (z == 0.125) {
            // Ten base steps a unit, as long as they are at this zoom.
            unit = MulDiv(unit, 10, 8);
            labelStep *= 10;
        } else {
            unit = RulerPixels(unit * z) * 10;
            labelStep *= 10;
        }
        return;
    }
    if (z == 0.25) {
        if (c == 86)
            setTicks({16, 8});
        else
            setTicks({16, 2, 8, 2, 8, 2, 8, 2});
        labelStep *= 4;
    } else if (z == 0.125 && c == 72) {
        setTicks({16, 2, 2, 2, 2, 8, 2, 2, 2, 2});
        ticksPerUnit = 10;
        unit = MulDiv(unit, 10, 8);
        labelStep *= 10;
    } else if (z == 0.125 && c == 86) {
        // Ten base steps a unit, as long as they are at this zoom.
        setTicks({16, 8});
        ticksPerUnit = 2;
        unit = MulDiv(unit, 10, 8);
        labelStep *= 10;
    } else {
        unit = RulerPixels(unit * z);
        if (c == 86) {
            labelStep *= 10;
            unit *= 10;
        } else {
            labelStep *= 12;
            unit *= 12;
        }
        setTicks({16, 8});
        ticksPerUnit = 2;
    }
}

int CSolvaneView::CRulerMetrics::RulerLabelPrecision(int unitCode, int scaleIndex, bool english)
{
    const int t = english ? 4 : 5;
    const int i = scaleIndex;
    switch (unitCode) {
    case CDimUnit::kCodeMillimeters: return 0;
    case CDimUnit::kCodeCentimeters: return i < t ? 1 : 0;
    case CDimUnit::kCodeDecimeters: return i < t ? 2 : (i < 9 ? 1 : 0);
    case CDimUnit::kCodeMeters: return i < t ? 3 : (i < 13 ? 2 : 0);
    case CDimUnit::kCodeDecimalFeet: return i < t ? (i == 2 ? 3 : 2) : (i < 16 ? 1 : 0);
    default: return i < t ? 2 : 0;
    }
}

int CSolvaneView::CRulerMetrics::RulerLabelStride(int unitPixels, int widestLabel)
{
    // The room a label takes: its text and a gap before the next one.
    constexpr int kGap = 6;
    const std::int64_t needed = std::int64_t(std::max(widestLabel, 0)) + kGap;
    if (unitPixels <= 0)
        return 1;
    for (std::int64_t stride = 1;; stride *= 10) {
        for (const std::int64_t k : {stride, 2 * stride, 5 * stride}) {
            if (k * unitPixels >= needed || k >= 1000000)
                return int(k);
        }
    }
}

// ---- pattern bitmaps ------------------------------------------------------------------------

void CSolvaneView::Impl::BuildGridBitmaps()
{
    m_gridRow.DeleteObject();
    m_gridColumn.DeleteObject();
    m_gridSubdivision.DeleteObject();
    if (!m_view.m_pDocument)
        return;
    const int resolution = m_view.m_pDocument->Resolution();
    const int major = m_view.m_pDocument->ZoomValue(resolution == 28 ? 2 * resolution : resolution);
    const CRulerMetrics::GridMetrics m = CRulerMetrics::ComputeGridMetrics(resolution, major);
    if (m.major <= 0 || m.dots <= 0)
        return;
    const std::int64_t across = std::int64_t(m_view.m_viewport.Extent().cx) + 2 * std::int64_t(m.major) + 1;
    const std::int64_t down = std::int64_t(m_view.m_viewport.Extent().cy) + 2 * std::int64_t(m.major) + 1;
    BuildDotPattern(m_gridRow, across, PlacedSpacing(m.dots), false);
    BuildDotPattern(m_gridColumn, down, PlacedSpacing(m.dots), true);
    BuildDotPattern(m_gridSubdivision, across, PlacedSpacing(m.subdivision), false);
}

void CSolvaneView::Impl::BuildPageBreakBitmaps()
{
    BuildDotPattern(m_pageBreakRow, std::int64_t(m_view.m_viewport.Extent().cx) + 1, 2, false);
    BuildDotPattern(m_pageBreakColumn, std::int64_t(m_view.m_viewport.Extent().cy) + 1, 2, true);
}

// ---- painting ----------------------------------------------------------------------------

void CSolvaneView::OnPaint(CDC& dc)
{
    m_impl->PaintBackground(&dc);
    m_impl->OnDraw(&dc);
    m_impl->RedrawFeedbackIn(dc);
}

// The drawing attributes a DC has where the overlay begins (the objects
// selected, colours, modes, current position), carried from the paint that
// made the picture to those that draw only the overlay over it.
struct CSolvaneView::Impl::OverlayAttributes {
    HGDIOBJ pen, brush, font;
    COLORREF textColor = 0, bkColor = 0;
    int bkMode = OPAQUE, rop2 = R2_COPYPEN, arcDirection = AD_COUNTERCLOCKWISE, polyFillMode = ALTERNATE;
    int textCodePage = 0;
    UINT textAlign = 0;
    POINT current{};

    explicit OverlayAttributes(CDC& dc)
        : pen(dc.GetCurrentPen()), brush(dc.GetCurrentBrush()), font(dc.GetCurrentFont()),
          textColor(dc.GetTextColor()), bkColor(dc.GetBkColor()), bkMode(dc.GetBkMode()), rop2(dc.GetROP2()),
          arcDirection(dc.GetArcDirection()), polyFillMode(dc.GetPolyFillMode()), textAlign(dc.GetTextAlign()),
          current(dc.GetCurrentPosition())
    {
        textCodePage = dc.SetTextCodePage(0);
        dc.SetTextCodePage(textCodePage);
    }
    void ApplyTo(CDC& dc, CPalette& palette) const
    {
        for (const HGDIOBJ* handle : {&pen, &brush, &font})
            if (*handle)
                dc.SelectGdiObject(*handle);
        dc.SelectPalette(&palette, false);
        dc.SetTextColor(textColor);
        dc.SetBkColor(bkColor);
        dc.SetBkMode(bkMode);
        dc.SetROP2(rop2);
        dc.SetArcDirection(arcDirection);
        dc.SetPolyFillMode(polyFillMode);
        dc.SetTextAlign(textAlign);
        dc.SetTextCodePage(textCodePage);
        dc.MoveTo(current.x, current.y);
    }
};

void CSolvaneView::OnPaintPicture(CDC& dc)
{
    m_impl->PaintBackground(&dc);
    if (m_impl->DrawPicture(&dc))
        m_impl->m_overlayAttributes = std::make_shared<Impl::OverlayAttributes>(dc);
}

void CSolvaneView::OnPaintOverlay(CDC& dc)
{
    if (m_impl->m_overlayAttributes && m_pDocument)
        m_impl->m_overlayAttributes->ApplyTo(dc, m_pDocument->Tables().m_palette);
    m_impl->DrawOverlay(&dc);
    m_impl->RedrawFeedbackIn(dc);
}

void CSolvaneView::Impl::PaintBackground(CDC* dc)
{
    const RECT D = m_view.GetDrawingAreaRect();
    RECT C;
    dc->GetClipBox(&C);
    // The drawing's far edges are part of it: the last page breaks run there.
    const POINT O = m_view.GetScrollOrigin(true);
    const int r = m_view.GetRulerOffset().x;
    const RECT V = m_view.m_viewport.ViewportRect();
    RECT white = D;
    if (!IsRectEmpty(D)) {
        if (r - O.x + m_view.m_viewport.Extent().cx < V.right)
            white.right += 1;
        if (r - O.y + m_view.m_viewport.Extent().cy < V.bottom)
            white.bottom += 1;
        FillClipped(dc, white, C, RGB(255, 255, 255));
    }
    const COLORREF light = GetSysColor(COLOR_3DLIGHT);
    if (IsRectEmpty(D)) {
        FillClipped(dc, V, C, light);
        return;
    }
    if (r < D.left)
        FillClipped(dc, RECT{r, r, D.left - 1, V.bottom}, C, light);
    if (r < D.top)
        FillClipped(dc, RECT{D.left - 1, r, std::min(V.right, D.right + 1), D.top}, C, light);
    if (D.right < V.right)
        FillClipped(dc, RECT{D.right + 1, r, V.right, V.bottom}, C, light);
    if (white.bottom < V.bottom)
        FillClipped(dc, RECT{D.left - 1, white.bottom, std::min(V.right, D.right + 1), V.bottom}, C, light);

    // The shadow: four rings round the drawing, the innermost darkest.
    RECT ring = D;
    ring.right += 1;
    ring.bottom += 1;
    double factor = 0.9;
    for (int i = 0; i < 4; ++i) {
        InflateRect(ring, 1, 1);
        FrameRect(dc, ring, Scaled(light, factor));
        factor += 0.033;
    }
}

void CSolvaneView::Impl::OnDraw(CDC* dc)
{
    if (DrawPicture(dc))
        DrawOverlay(dc);
}

bool CSolvaneView::Impl::DrawPicture(CDC* dc)
{
    if (!m_view.m_bDrawingEnabled || !m_view.m_pDocument)
        return false;
    RECT box;
    dc->GetClipBox(&box);
    if (IsRectEmpty(box))
        return false;
    CRgn paintClip;
    if (!dc->GetClipRgn(paintClip))
        paintClip.CreateRectRgn(0, 0, m_view.width(), m_view.height());

    if (m_view.m_pDocument->RulersShown())
        DrawRulers(dc, &paintClip);
    DrawLayerButtons(dc);

    dc->SelectPalette(&m_view.m_pDocument->Tables().m_palette, false);
    const int r = m_view.GetRulerOffset().x;
    const POINT view = m_view.GetViewportSize();
    // The viewport and the row and column after it, short of the layer
    // buttons' column and the scroll bars.
    dc->IntersectClipRect(RECT{r, r, std::min(r + view.x + 1, m_view.width() - m_view.m_viewport.BarWidth()), std::min(r + view.y + 1, m_view.height() - m_view.m_viewport.BarHeight())});
    const POINT O = m_view.GetScrollOrigin(true);
    dc->SetViewportOrg(-O.x, -O.y);
    // The patterns' dots take the text colour and their gaps the background
    // colour: black dots on the white drawing.
    const COLORREF oldText = dc->SetTextColor(RGB(0, 0, 0));
    const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
    if (!m_view.m_pDocument->HideGridLines())
        DrawGrid(dc, O.x, O.y);
    if (!m_view.m_pDocument->HidePageBreaks())
        DrawPageBreaks(dc, O.x, O.y);
    dc->SetTextColor(oldText);
    dc->SetBkColor(oldBk);
    dc->SelectClipRgn(&paintClip);

    if (m_view.m_pDocument->LayersDrawable())
        DrawLayers(dc);
    dc->SetViewportOrg(0, 0);
    dc->SelectClipRgn(&paintClip);
    return true;
}

void CSolvaneView::Impl::DrawOverlay(CDC* dc)
{
    if (!m_view.m_bDrawingEnabled || !m_view.m_pDocument)
        return;
    // The clip and origin the layers were drawn with.
    CRgn paintClip;
    if (!dc->GetClipRgn(paintClip))
        paintClip.CreateRectRgn(0, 0, m_view.width(), m_view.height());
    if (m_view.m_pDocument->LayersDrawable()) {
        const POINT O = m_view.GetScrollOrigin(true);
        dc->SetViewportOrg(-O.x, -O.y);
        RECT area = m_view.GetDrawingAreaRect();
        OffsetRect(area, O.x, O.y);
        dc->IntersectClipRect(area);
        DrawToolMarks(dc);
        DrawSelectionHandles(dc);
        if (m_view.m_bEditing) {
            CDrawContext context(dc, &m_view.m_viewport.Mapper(), TablesOf(m_view.m_pDocument), nullptr);
            m_view.m_edit.Draw(context);
        }
    }
    dc->SetViewportOrg(0, 0);
    dc->SelectClipRgn(&paintClip);
    if (m_view.m_bEditing && m_view.m_edit.IsCaretShown())
        dc->InvertRect(m_view.m_edit.GetCaretRect());
}

void CSolvaneView::Impl::DrawRulers(CDC* dc, CRgn* paintClip)
{
    CSolvaneDoc& doc = *m_view.m_pDocument;
    const bool scaleRulers = !doc.StandardRulers();
    CDimUnit units;
    ScalePair scale;
    if (scaleRulers) {
        const CLayer* layer = GetActiveLayer();
        int index = layer ? layer->m_scaleIndex : doc.DefaultLayerScale();
        doc.GetScaleRatio(index, scale);
        if (index == -1)
            index = doc.GetCustomScaleIndex();
        int unitCode = doc.UnitCode();
        if (unitCode == CDimUnit::kCodeFeetDecimalInches && index > 9)
            unitCode = CDimUnit::kCodeFeetFractionalInches;
        units.SetUnits(short(unitCode), false, short(CRulerMetrics::RulerLabelPrecision(unitCode, index, doc.EnglishUnits() != 0)),
                       doc.Resolution(), 0, 0);
    }
    const int ox = doc.DocToDeviceLength(doc.Origin().x);
    const int oy = doc.DocToDeviceLength(doc.Origin().y);

    int U = doc.Resolution();
    int labelStep = 0;
    int n = 0;
    int tickLength[10];
    const double z = doc.ZoomFactor() != 0.0 ? doc.ZoomFactor() : std::ldexp(1.0, doc.ZoomLevel());
    CRulerMetrics::GetRulerSteps(U, labelStep, n, tickLength, z, doc.EnglishUnits() != 0);
    if (scaleRulers)
        labelStep = int(std::int64_t(labelStep) * doc.Resolution() * 65536);
    // A drawing that names no unit of its own has no ruler to draw.
    if (U <= 0 || n <= 0)
        return;
    const int T = U / n;

    const COLORREF oldBk = dc->SetBkColor(RGB(255, 255, 255));
    dc->FillSolidRect(RECT{0, 0, kRuler, kRuler}, RGB(255, 255, 255));
    const POINT O = m_view.GetScrollOrigin(true);
    const int Wv = m_view.width() - m_view.m_viewport.BarWidth();
    const int Hv = m_view.height() - m_view.m_viewport.BarHeight();

    CFont horizontalFont;
    CFont verticalFont;
    const LOGFONTA hf = RulerFont(false);
    const LOGFONTA vf = RulerFont(true);
    horizontalFont.CreateFontIndirect(&hf);
    verticalFont.CreateFontIndirect(&vf);

    auto labelText = [&](std::int64_t label) -> CString {
        const std::int64_t magnitude = label < 0 ? -label : label;
        if (!scaleRulers) {
            CString text;
            text.Format("%lld", static_cast<long long>(magnitude));
            return text;
        }
        const int ratio[2] = {scale.numerator, scale.denominator};
        return units.FormatValue(units.LengthToValue(ratio, Fixed(std::clamp<std::int64_t>(magnitude, 0, INT_MAX))),
                                 false);
    };
    // The first unit at or before the origin of the scroll, its label, and
    // the drawing origin's zero.
    auto startUnit = [&](int scroll, int origin, std::int64_t& pos, std::int64_t& label) {
        pos = 0;
        label = 0;
        if (scroll > 0) {
            const std::int64_t units = (std::int64_t(scroll) - 1) / U;
            pos = units * U;
            label = units * labelStep;
        }
        if (origin != 0) {
            std::int64_t o = origin;
            if (o >= U) {
                const std::int64_t units = o / U;
                o -= units * U;
                label -= units * labelStep;
            }
            pos += o - U;
            label -= labelStep;
        }
        // Units wholly before the scroll origin, labels included, show
        // nothing (an origin far off the drawing would count them all).
        constexpr std::int64_t kLabelReach = 256;
        if (pos + U + kLabelReach < scroll) {
            const std::int64_t units = (scroll - kLabelReach - pos) / U - 1;
            if (units > 0) {
                pos += units * U;
                label += units * labelStep;
            }
        }
    };
    // A label is written whole beside its unit's tick, never across it: to
    // the right of a horizontal ruler's tick, rising above a vertical one's.
    // The box it takes is cleared first, so that no tick of the units it
    // reaches over runs through its letters either.
    auto writeLabel = [&](const CString& text, int x, int y, bool vertical) {
        const int len = int(text.size());
        if (len == 0)
            return;
        const SIZE extent = dc->GetTextExtent(text.c_str(), len);
        if (vertical)
            dc->FillSolidRect(RECT{x, y - int(extent.cx), x + int(extent.cy), y + 1}, RGB(255, 255, 255));
        else
            dc->FillSolidRect(RECT{x, y, x + int(extent.cx), y + int(extent.cy)}, RGB(255, 255, 255));
        dc->MoveTo(x, y);
        dc->TextOut(0, 0, text.c_str(), len);
    };

    // Every how many units a label is written: the widest label the band
    // shows, measured in the ruler's font, keeps apart from the next.
    auto labelStride = [&](std::int64_t pos, std::int64_t label, std::int64_t end) {
        const HGDIOBJ previous = dc->SelectObject(&horizontalFont);
        int widest = 0;
        for (; pos < end; pos += U, label += labelStep) {
            const CString text = labelText(label);
            // The text and the space kept between it and the next label
            // (its 2 pixels after the tick included).
            constexpr int kLayoutSpace = 15;
            const int width = int(dc->GetTextExtent(text.c_str(), int(text.size())).cx);
            widest = std::max(widest, text.empty() ? 0 : width + kLayoutSpace);
        }
        dc->SelectGdiObject(previous);
        return CRulerMetrics::RulerLabelStride(U, widest);
    };
    // Whether the unit of this label is one of every stride from the
    // drawing's zero, so that scrolling does not move the labels.
    auto labelled = [&](std::int64_t label, int stride) {
        if (stride <= 1 || labelStep == 0)
            return true;
        return (label / labelStep) % stride == 0;
    };

    CRgn band;
    // Horizontal ruler.
    band.CreateRectRgn(kRuler, 0, Wv + 1, kRuler);
    band.CombineRgn(&band, paintClip, RGN_AND);
    if (!band.IsEmpty()) {
        dc->SelectClipRgn(&band);
        dc->FillSolidRect(RECT{kRuler, 0, Wv + 1, kRuler}, RGB(255, 255, 255));
        dc->SetViewportOrg(-O.x, 0);
        const HGDIOBJ oldFont = dc->SelectObject(&horizontalFont);
        const UINT oldAlign = dc->SetTextAlign(TA_UPDATECP);
        std::int64_t pos = 0;
        std::int64_t label = 0;
        startUnit(O.x, ox, pos, label);
        const int stride = labelStride(pos, label, std::int64_t(Wv) + O.x);
        for (; pos < std::int64_t(Wv) + O.x; pos += U, label += labelStep) {
            int i = 0;
            for (std::int64_t x = pos + kRuler; x - kRuler < pos + U; x += T, ++i) {
                dc->MoveTo(int(x), kRulerEdge);
                dc->LineTo(int(x), 15 - tickLength[i % n]);
                if (T <= 0)
                    break;
            }
            if (!labelled(label, stride))
                continue;
            writeLabel(labelText(label), int(pos) + kRuler + 2, 0, false);
        }
        dc->SetTextAlign(oldAlign);
        dc->SelectGdiObject(oldFont);
        dc->SetViewportOrg(0, 0);
    }
    dc->SelectClipRgn(paintClip);

    // Vertical ruler.
    CRgn column;
    column.CreateRectRgn(0, kRuler, kRuler, Hv + 1);
    column.CombineRgn(&column, paintClip, RGN_AND);
    if (!column.IsEmpty()) {
        dc->SelectClipRgn(&column);
        dc->FillSolidRect(RECT{0, kRuler, kRuler, Hv + 1}, RGB(255, 255, 255));
        dc->SetViewportOrg(0, -O.y);
        const HGDIOBJ oldFont = dc->SelectObject(&verticalFont);
        const UINT oldAlign = dc->SetTextAlign(TA_UPDATECP);
        std::int64_t pos = 0;
        std::int64_t label = 0;
        startUnit(O.y, oy, pos, label);
        const int stride = labelStride(pos, label, std::int64_t(Hv) + O.y);
        for (; pos < std::int64_t(Hv) + O.y; pos += U, label += labelStep) {
            int i = 0;
            for (std::int64_t y = pos + kRuler; y - kRuler < pos + U; y += T, ++i) {
                dc->MoveTo(kRulerEdge, int(y));
                dc->LineTo(15 - tickLength[i % n], int(y));
                if (T <= 0)
                    break;
            }
            if (!labelled(label, stride))
                continue;
            writeLabel(labelText(label), 0, int(pos) + kRuler - 1, true);
        }
        dc->SetTextAlign(oldAlign);
        dc->SelectGdiObject(oldFont);
        dc->SetViewportOrg(0, 0);
    }
    dc->SelectClipRgn(paintClip);

    dc->MoveTo(0, kRulerEdge);
    dc->LineTo(Wv, kRulerEdge);
    dc->MoveTo(kRulerEdge, 0);
    dc->LineTo(kRulerEdge, Hv);
    dc->SetBkColor(oldBk);
}

void CSolvaneView::Impl::DrawLayerButtons(CDC* dc)
{
    const int cw = m_view.width();
    const int sx = m_view.m_viewport.BarWidth();
    dc->FillSolidRect(RECT{cw - sx + 1, 0, cw, kLayerButtonsHeight}, RGB(255, 255, 255));
    const COLORREF edge = GetSysColor(COLOR_SCROLLBAR);
    dc->FillSolidRect(RECT{cw - sx, 0, cw - sx + 1, kLayerButtonsHeight}, edge);
    dc->FillSolidRect(RECT{cw - sx + 1, 20, cw, 21}, edge);
    dc->FillSolidRect(RECT{cw - sx + 1, 37, cw, 38}, edge);

    if (!m_layerButtonImages.GetSafeHandle()) {
        CBitmap loaded;
        if (!loaded.LoadBitmap(kLayerButtonBitmap))
            return;
        // The image list's transparent red shows the white of the column.
        QImage image = loaded.ToImage().convertToFormat(QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                if ((row[x] & 0xFFFFFF) == 0xFF0000)
                    row[x] = 0xFFFFFFFFu;
            }
        }
        m_layerButtonImages.CreateFromImage(image);
    }
    CDC images;
    images.CreateCompatibleDC(dc);
    const HGDIOBJ old = images.SelectObject(&m_layerButtonImages);
    const int x = cw + (sx - kButtonCell) / 2 - sx + 1;
    const int active = m_view.m_pDocument->ActiveLayerIndex();
    const bool oneVisible = m_view.m_pDocument->CountVisibleLayers() == 1;
    auto draw = [&](int image, int y, int height, int firstRow) {
        dc->BitBlt(x, y, kButtonCell, height, &images, image * kButtonCell, firstRow, SRCCOPY);
    };
    draw(active == m_view.m_pDocument->GetLastVisibleLayer() ? 5 : 4, 0, 9, 9);
    draw(active == m_view.m_pDocument->GetFirstVisibleLayer() ? 7 : 6, 10, 9, 9);
    draw(oneVisible ? 3 : 2, 22, 13, 5);
    draw(oneVisible ? 1 : 0, 39, 18, 0);
    if (m_view.m_modeTool == kModeToolLayerPick)
        dc->InvertRect(RECT{x, 39, x + kButtonCell, 39 + 18});
    images.SelectGdiObject(old);
}

void CSolvaneView::Impl::DrawGrid(CDC* dc, int Ox, int Oy)
{
    CSolvaneDoc& doc = *m_view.m_pDocument;
    const int resolution = doc.Resolution();
    const CRulerMetrics::GridMetrics m = CRulerMetrics::ComputeGridMetrics(resolution, doc.ZoomValue(resolution == 28 ? 2 * resolution : resolution));
    const int G = m.major;
    if (G <= 0 || !m_gridRow.GetSafeHandle() || !m_gridColumn.GetSafeHandle())
        return;
    const int r = m_view.GetRulerOffset().x;
    const int W = m_view.m_viewport.Extent().cx;
    const int H = m_view.m_viewport.Extent().cy;
    const int ox = doc.DocToDeviceLength(doc.Origin().x);
    const int oy = doc.DocToDeviceLength(doc.Origin().y);
    RECT visible;
    dc->GetClipBox(&visible);

    CDC patterns;
    patterns.CreateCompatibleDC(dc);
    // Lines start at the drawing's edge: a line before it would fall in the
    // margin round the drawing.
    auto first = [&](int o, int scroll) {
        int v = o != 0 ? (o % G) - G : 0;
        while (v + G < scroll)
            v += G;
        while (v < 0)
            v += G;
        return v;
    };

    HGDIOBJ old = patterns.SelectObject(&m_gridColumn);
    for (int x = first(ox, Ox); x <= W && r + x < visible.right; x += G)
        BlitVisible(dc, visible, r + x, r, 1, H + 1, &patterns, 0, G - (oy % G));
    patterns.SelectObject(&m_gridRow);
    const int y0 = first(oy, Oy);
    for (int y = y0; y <= H && r + y < visible.bottom; y += G)
        BlitVisible(dc, visible, r, r + y, W + 1, 1, &patterns, G - (ox % G), 0);

    const bool subdivide = resolution != 86 && (doc.ZoomFactor() > 0.25 || doc.ZoomLevel() > -2);
    if (subdivide && m.subdivision > 0 && m_gridSubdivision.GetSafeHandle()) {
        const int k = G / m.subdivision;
        const int step = k > 0 ? G / k : 0;
        if (k > 1 && step > 0) {
            patterns.SelectObject(&m_gridSubdivision);
            int y = oy != 0 ? (oy % G) - G : 0;
            int i = 0;
            while (y + step < Oy || y < 0) {
                y += step;
                ++i;
            }
            for (; y <= H && r + y < visible.bottom; y += step, ++i) {
                if (i % k != 0)
                    BlitVisible(dc, visible, r, r + y, W + 1, 1, &patterns, G - (ox % G), 0);
            }
        }
    }
    patterns.SelectGdiObject(old);
}

void CSolvaneView::Impl::DrawPageBreaks(CDC* dc, int Ox, int Oy)
{
    if (!m_pageBreakRow.GetSafeHandle() || !m_pageBreakColumn.GetSafeHandle())
        return;
    CSolvaneDoc& doc = *m_view.m_pDocument;
    SIZE page;
    doc.GetZoomedPageSize(page);
    const int r = m_view.GetRulerOffset().x;
    const int W = m_view.m_viewport.Extent().cx;
    const int H = m_view.m_viewport.Extent().cy;
    const POINT view = m_view.GetViewportSize();
    RECT visible;
    dc->GetClipBox(&visible);
    CDC patterns;
    patterns.CreateCompatibleDC(dc);
    HGDIOBJ old = patterns.SelectObject(&m_pageBreakColumn);
    for (std::int64_t i = 0; i <= doc.PagesAcross(); ++i) {
        const std::int64_t x = i * page.cx;
        if (x > W || (i > 0 && page.cx <= 0))
            break;
        if (Ox <= x && x <= std::int64_t(Ox) + view.x)
            BlitVisible(dc, visible, r + int(x), r, 1, H + 1, &patterns, 0, 0);
    }
    patterns.SelectObject(&m_pageBreakRow);
    for (std::int64_t j = 0; j <= doc.PagesDown(); ++j) {
        const std::int64_t y = j * page.cy;
        if (y > H || (j > 0 && page.cy <= 0))
            break;
        if (Oy <= y && y <= std::int64_t(Oy) + view.y)
            BlitVisible(dc, visible, r, r + int(y), W + 1, 1, &patterns, 0, 0);
    }
    patterns.SelectGdiObject(old);
}

void CSolvaneView::Impl::DrawLayers(CDC* dc)
{
    CSolvaneDoc& doc = *m_view.m_pDocument;
    CDrawContext context(dc, &m_view.m_viewport.Mapper(), &doc.Tables(), nullptr);
    const POINT O = m_view.GetScrollOrigin(true);
    RECT area = m_view.GetDrawingAreaRect();
    OffsetRect(area, O.x, O.y);
    dc->IntersectClipRect(area);
    for (int i = 0; i < doc.GetLayerCount(); ++i) {
        if (doc.GetLayer(i)->Draw(&context, i == doc.ActiveLayerIndex(), doc.HideText() != 0, m_view.m_pEditedText))
            break;
    }
}

void CSolvaneView::Impl::DrawToolMarks(CDC* dc)
{
    CDrawContext context(dc, &m_view.m_viewport.Mapper(), TablesOf(m_view.m_pDocument), nullptr);
    // Greyed as the last layer drawn left the layers' context.
    for (int i = 0; i < m_view.m_pDocument->GetLayerCount(); ++i) {
        const CLayer* layer = m_view.m_pDocument->GetLayer(i);
        if (!layer->m_hidden)
            context.m_bGreyed = layer->m_grayed && i != m_view.m_pDocument->ActiveLayerIndex();
    }
    // The fillet candidates wait over the drawing for the user's pick.
    if (m_view.m_modeTool == kModeToolFillet)
        m_filletContext.DrawCandidates(&context);
    if (m_view.m_currentTool == kToolDatumEdit && !m_view.m_selection.Empty()) {
        POINT p;
        m_view.m_viewport.Mapper().LPtoDPPoint(p, m_view.m_selection.Front()->GetDatum());
        const int oldRop = dc->SetROP2(R2_NOT);
        dc->MoveTo(p.x - 4, p.y - 4);
        dc->LineTo(p.x + 5, p.y + 5);
        dc->MoveTo(p.x + 4, p.y - 4);
        dc->LineTo(p.x - 5, p.y + 5);
        dc->SetROP2(oldRop);
    }
}

std::size_t CSolvaneView::s_handlesGatheredFrom = 64;

namespace {

// Whether an object's handles are squares and nothing else: a Bézier's and
// a poly-spline's control polygons run between their handles, and a text
// of fixed size shows its dotted frame with them. One walk of the object's
// kinds finds the first of these that it is; a parallel polygon is none.
class CSquaresOnlyClasses {
public:
    bool Of(const CVQShape& shape) const
    {
        SquaresWalk walk;
        shape.Accept(walk);
        if (walk.bezier)
            return false;
        if (walk.polygon)
            return walk.polygon->GetKind() != CVQPolygonShape::kPolySpline;
        if (walk.text)
            return walk.text->IsAutoResizing();
        return true;
    }

private:
    class SquaresWalk final : public shapekinds::KindWalk<SquaresWalk> {
    public:
        bool bezier = false;
        const CVQPolygonShape* polygon = nullptr;
        const CVQText* text = nullptr;

        template <class Visited>
        bool Take(const Visited& shape)
        {
            if constexpr (std::is_same_v<Visited, CVQBezierShape>) {
                bezier = true;
                return true;
            } else if constexpr (std::is_same_v<Visited, CVQParallelPolygon>) {
                // Classed apart from the polygons: its handles are squares.
                return true;
            } else if constexpr (std::is_same_v<Visited, CVQPolygonShape>) {
                polygon = &shape;
                return true;
            } else if constexpr (std::is_same_v<Visited, CVQText>) {
                text = &shape;
                return true;
            }
            return false;
        }
    };
};

} // namespace

void CSolvaneView::Impl::DrawSelectionHandles(CDC* dc)
{
    CDrawContext context(dc, &m_view.m_viewport.Mapper(), TablesOf(m_view.m_pDocument), nullptr);
    if (m_view.m_selection.Size() <= s_handlesGatheredFrom) {
        DrawSelectionHandlesWith(context, [&](const CVQShape* shape) { shape->DrawHandles(context); });
        return;
    }
    // Past a few handles the squares are gathered and drawn in one pass over
    // the window (HandleSquares.h); the lines that an object draws among its
    // handles come after the squares before them, as one by one, as each
    // line first draws the gathered squares it may cover. Between two such
    // objects the order of the squares does not count, so a long run of
    // objects gathers its squares on a few threads, each into a batch of
    // its own, and the batches are put together.
    RECT clip;
    dc->GetClipBox(&clip);
    DocDeviceScale scale;
    const bool maps = DocMapperScale(m_view.m_viewport.Mapper(), scale);
    // The squares of the last such paint, while nothing they came from
    // changed. Not while an object is edited in place or a tracking loop
    // runs: those change objects before they tell of it.
    HandleSource source;
    source.selection = m_view.m_selection.ChangeStamp();
    source.document = m_view.m_pDocument->ChangeStamp();
    source.objects = m_objectChanges;
    source.scale = scale;
    source.origin = m_view.GetScrollOrigin(true);
    source.box = clip;
    const bool keepable = maps && !m_view.m_bEditing && m_trackingLoops == 0;
    if (keepable && m_keptHandles && m_keptHandles->source.Serves(source)) {
        if (m_keptHandles->squares) {
            m_keptHandles->squares->Draw(*dc);
            return;
        }
        // Lines over squares: what they made of the same pixels.
        if (dc->SamePixelsShown(clip, m_keptHandles->source.box, m_keptHandles->before)) {
            dc->WritePixelsShown(clip, m_keptHandles->source.box, m_keptHandles->after);
            return;
        }
    }
    m_keptHandles.reset();
    CHandleSquares squares(clip);
    if (maps)
        squares.MapWith(scale);
    // Drawn, and kept when the source allows.
    const auto drawAndKeep = [&] {
        if (!keepable) {
            squares.Flush(*dc);
            return;
        }
        squares.Draw(*dc);
        m_keptHandles.emplace(KeptHandles{source, std::move(squares), {}, {}});
    };
    context.GatherHandles(&squares);
    // The objects whose handles show, in selection order; then which of them
    // draw lines among their squares, found on the threads that gather.
    // Into memory the last large paint's list let go of, when there is some.
    // All of them (at a zoom that shows the whole drawing): the selection's
    // own list, with no copy of a million entries in fresh memory.
    std::vector<const CVQShape*> near;
    SpareVector::Grow(near, m_view.m_selection.Size());
    struct GiveBackAfter {
        std::vector<const CVQShape*>& list;
        ~GiveBackAfter() { SpareVector::GiveBack(list); }
    } giveBack{near};
    bool whole = false;
    DrawSelectionHandlesWith(context, [&](const CVQShape* shape) { near.push_back(shape); }, &whole);
    const std::vector<CVQShape*>& items = m_view.m_selection.Items();
    const std::span<const CVQShape* const> shown =
        whole ? std::span<const CVQShape* const>(items.data(), items.size()) : std::span<const CVQShape* const>(near);
    const unsigned threads = maps ? DragPictureBands::ThreadsFor(shown.size()) : 1;
    if (threads > 1) {
        // Mostly every object draws squares only: the parts gather their
        // squares in the same pass that asks, each stopping at the first
        // object that draws lines. When none does, the batches are the
        // whole paint; else they are dropped and the objects go in order.
        std::vector<std::optional<CHandleSquares>> batches(threads);
        std::vector<char> linesMet(threads, 0);
        RunInParts(threads, threads, [&](std::size_t part, unsigned) {
            CHandleSquares& batch = batches[part].emplace(clip);
            batch.MapWith(scale);
            CDrawContext own(dc, &m_view.m_viewport.Mapper(), TablesOf(m_view.m_pDocument), nullptr);
            own.GatherHandles(&batch);
            CSquaresOnlyClasses classes;
            const std::size_t n = shown.size();
            const std::size_t end = n * (part + 1) / threads;
            for (std::size_t i = n * part / threads; i < end; ++i) {
                // The objects lie anywhere in memory: fetched some places ahead.
                if (i + 16 < end)
                    __builtin_prefetch(reinterpret_cast<const char*>(shown[i + 16]));
                if (!classes.Of(*shown[i])) {
                    linesMet[part] = 1;
                    return;
                }
                shown[i]->DrawHandles(own);
            }
        });
        if (std::none_of(linesMet.begin(), linesMet.end(), [](char met) { return met != 0; })) {
            for (const std::optional<CHandleSquares>& batch : batches)
                if (batch)
                    squares.Merge(*batch);
            context.GatherHandles(nullptr);
            drawAndKeep();
            return;
        }
    }
    std::vector<std::size_t> drawnAlone;
    if (threads <= 1) {
        CSquaresOnlyClasses classes;
        for (std::size_t i = 0; i < shown.size(); ++i)
            if (!classes.Of(*shown[i]))
                drawnAlone.push_back(i);
    } else {
        std::vector<std::vector<std::size_t>> found(threads);
        RunInParts(threads, threads, [&](std::size_t part, unsigned) {
            CSquaresOnlyClasses classes;
            const std::size_t n = shown.size();
            for (std::size_t i = n * part / threads; i < n * (part + 1) / threads; ++i)
                if (!classes.Of(*shown[i]))
                    found[part].push_back(i);
        });
        for (const std::vector<std::size_t>& part : found)
            drawnAlone.insert(drawnAlone.end(), part.begin(), part.end());
    }
    // The squares of shown[begin, end), all squares-only objects.
    const auto gatherRun = [&](std::size_t begin, std::size_t end) {
        const std::size_t count = end - begin;
        const unsigned runThreads = maps ? DragPictureBands::ThreadsFor(count) : 1;
        if (runThreads <= 1) {
            for (std::size_t i = begin; i < end; ++i)
                shown[i]->DrawHandles(context);
            return;
        }
        std::vector<std::optional<CHandleSquares>> batches(runThreads);
        RunInParts(runThreads, runThreads, [&](std::size_t part, unsigned) {
            CHandleSquares& batch = batches[part].emplace(clip);
            batch.MapWith(scale);
            CDrawContext own(dc, &m_view.m_viewport.Mapper(), TablesOf(m_view.m_pDocument), nullptr);
            own.GatherHandles(&batch);
            for (std::size_t i = begin + count * part / runThreads; i < begin + count * (part + 1) / runThreads; ++i)
                shown[i]->DrawHandles(own);
        });
        for (const std::optional<CHandleSquares>& batch : batches)
            if (batch)
                squares.Merge(*batch);
    };
    // With lines among the squares, the picture under them, to be kept with
    // what they make of it.
    std::vector<std::uint32_t> before;
    const bool keepPixels = keepable && !drawnAlone.empty() && dc->ReadPixels(clip, before);
    std::size_t begin = 0;
    for (const std::size_t alone : drawnAlone) {
        gatherRun(begin, alone);
        shown[alone]->DrawHandles(context);
        begin = alone + 1;
    }
    gatherRun(begin, shown.size());
    context.GatherHandles(nullptr);
    if (drawnAlone.empty()) {
        drawAndKeep();
        return;
    }
    squares.Flush(*dc);
    std::vector<std::uint32_t> after;
    if (keepPixels && dc->ReadPixels(clip, after))
        m_keptHandles.emplace(KeptHandles{source, std::nullopt, std::move(before), std::move(after)});
}

bool CSolvaneView::Impl::HandleSource::Serves(const HandleSource& now) const
{
    return selection == now.selection && document == now.document && objects == now.objects &&
           scale.factor == now.scale.factor && scale.level == now.scale.level && scale.offset == now.scale.offset &&
           origin.x == now.origin.x && origin.y == now.origin.y && box.left <= now.box.left &&
           box.top <= now.box.top && now.box.right <= box.right && now.box.bottom <= box.bottom;
}

template <class Draw>
void CSolvaneView::Impl::DrawSelectionHandlesWith(CDrawContext& context, const Draw& draw, bool* whole)
{
    // A large selection: the objects the layer's index files away from the
    // visible part have no handle there (their handles, and the lines
    // between them, lie within their points and extents), so only the rest
    // draw. The others still draw in selection order. A selection known to
    // lie in the layer costs what is in view; another one walk of it.
    constexpr std::size_t kAllDrawn = 256;
    CLayer* layer = GetActiveLayer();
    LongRect visible;
    std::vector<CVQShape*> near;
    if (m_view.m_selection.Size() > kAllDrawn && layer && context.GetVisibleDrawingRect(visible)) {
        // The handle squares and a pixel's rounding past their points.
        Fixed margin = 0;
        m_view.m_viewport.Mapper().DPtoLPLength(margin, 4);
        margin = std::max<Fixed>(margin, 0);
        const auto grow = [](Fixed v, std::int64_t by) {
            return Fixed(std::clamp<std::int64_t>(std::int64_t(v) + by, INT_MIN, INT_MAX));
        };
        const LongRect around{grow(visible.left, -margin), grow(visible.top, -margin), grow(visible.right, margin),
                              grow(visible.bottom, margin)};
        if (layer->m_shapes.QueryRect(around, near)) {
            if (m_view.m_selection.KnownWholeOf(layer->m_shapes)) {
                // Every object of the layer is selected, its last first:
                // the near ones backwards are in selection order, none
                // looked up.
                for (auto it = near.rbegin(); it != near.rend(); ++it)
                    draw(*it);
                return;
            }
            if (m_view.m_selection.KnownHeldBy(layer->m_shapes)) {
                // Every selected object is in the layer: those that draw
                // here are among the near ones, put in selection order.
                for (const CVQShape* shape : m_view.m_selection.SelectedAmong(near, false))
                    draw(shape);
                return;
            }
            ShapeSlotMap shown;
            shown.Reserve(near.size());
            for (const CVQShape* shape : near)
                shown.InsertNew(shape);
            for (const CVQShape* shape : m_view.m_selection)
                if (shown.Contains(shape) || !layer->m_shapes.IndexFiles(shape))
                    draw(shape);
            return;
        }
    }
    if (whole) {
        *whole = true;
        return;
    }
    for (const CVQShape* shape : m_view.m_selection)
        draw(shape);
}

// ---- repainting --------------------------------------------------------------------------

namespace {

// The drawing's rectangle of an object that a repaint covers: its extents
// grown for its pen and for the handles drawn round it.
LongRect ShapeInvalidArea(const CVQShape& shape)
{
    LongRect e = shape.GetExtents();
    shape.InflateForPen(e);
    constexpr std::int64_t kMarginUnits = 0xD0000;
    auto grow = [](Fixed v, std::int64_t by) {
        return Fixed(std::clamp<std::int64_t>(std::int64_t(v) + by, INT_MIN, INT_MAX));
    };
    return LongRect{grow(e.left, -kMarginUnits), grow(e.top, -kMarginUnits), grow(e.right, kMarginUnits),
                    grow(e.bottom, kMarginUnits)};
}

// The window's rectangle of an object: that area, then a pixel or three.
RECT ShapeInvalidRect(const CVQShape& shape, const CMapper& mapper, bool thick)
{
    RECT r;
    mapper.LPtoDPRect(r, ShapeInvalidArea(shape));
    const int by = thick ? 3 : 1;
    InflateRect(r, by, by);
    return r;
}

} // namespace

void CSolvaneView::CSelectionOperations::InvalidateShapes(const std::vector<CVQShape*>& shapes, bool thick)
{
    constexpr std::size_t kOneByOne = 32;
    if (shapes.size() <= kOneByOne) {
        for (CVQShape* shape : shapes)
            m_view.InvalidateShape(shape, thick);
        return;
    }
    // The union of the objects' window rectangles. The view's mapper maps
    // each coordinate on its own and monotonically (scaled, rounded,
    // clamped and offset alike), so the least and greatest window
    // coordinates of the objects are among those of their least and
    // greatest drawing coordinates: the objects are gathered in drawing
    // units and only the extremes are mapped.
    const CDocMapper& mapper = m_view.m_viewport.Mapper();
    LongRect least{INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    LongRect most{INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    const int by = thick ? 3 : 1;
    const POINT O = m_view.GetScrollOrigin(true);
    // The window rectangle of objects whose extremes are lo and hi.
    const auto windowRectOf = [&](const LongRect& lo, const LongRect& hi) {
        RECT a, b;
        mapper.LPtoDPRect(a, lo);
        mapper.LPtoDPRect(b, hi);
        RECT all{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                 std::max(a.bottom, b.bottom)};
        InflateRect(all, by, by);
        OffsetRect(all, -O.x, -O.y);
        return all;
    };
    // Once what is gathered covers the part of the window objects are drawn
    // in (the drawing area: the layers and the handles are clipped to it),
    // the rest cannot add to what shows repainted: a large selection stops
    // there instead of visiting every object, at the zoom that fits the
    // drawing as much as zoomed in. A large list is gathered in parts on
    // several threads (reading extents and pens only), each part stopping
    // once it, or any other, covers that part.
    constexpr std::size_t kCoverCheckEvery = 4096;
    const RECT client = m_view.GetClientRect();
    const RECT area = m_view.GetDrawingAreaRect();
    const RECT shown{std::max(client.left, area.left), std::max(client.top, area.top),
                     std::min(client.right, area.right), std::min(client.bottom, area.bottom)};
    const auto covers = [&](const RECT& r) {
        return r.left <= shown.left && r.top <= shown.top && r.right >= shown.right && r.bottom >= shown.bottom;
    };
    // The least and the greatest of each coordinate.
    const auto lower = [](const LongRect& a, const LongRect& b) {
        return LongRect{std::min(a.left, b.left), std::min(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom)};
    };
    const auto upper = [](const LongRect& a, const LongRect& b) {
        return LongRect{std::max(a.left, b.left), std::max(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
    };
    // First a look at objects spread over the whole list: a large
    // selection at a zoom that shows all of it covers the drawing area among
    // them, whatever the order of the list (a drawing made row by row lists
    // a band of rows in each part of it).
    constexpr std::size_t kSampleStep = 256;
    if (shapes.size() >= 16 * kSampleStep) {
        LongRect lo = least, hi = most;
        bool sampled = false;
        for (std::size_t i = 0; i < shapes.size(); i += kSampleStep) {
            if (!shapes[i])
                continue;
            const LongRect e = ShapeInvalidArea(*shapes[i]);
            lo = lower(lo, e);
            hi = upper(hi, e);
            sampled = true;
        }
        if (sampled && covers(windowRectOf(lo, hi))) {
            m_view.m_impl->InvalidateObjectRect(windowRectOf(lo, hi));
            return;
        }
    }
    const unsigned threads = DragPictureBands::ThreadsFor(shapes.size());
    const std::size_t parts = threads;
    std::vector<LongRect> leastOf(parts, least), mostOf(parts, most);
    std::vector<char> met(parts, 0);
    std::atomic<bool> covered{false};
    RunInParts(threads, parts, [&](std::size_t part, unsigned) {
        const std::size_t n = shapes.size();
        const std::size_t low = n * part / parts, high = n * (part + 1) / parts;
        LongRect lo = leastOf[part], hi = mostOf[part];
        bool anyHere = false;
        std::size_t visited = 0;
        for (std::size_t i = low; i < high; ++i) {
            const CVQShape* shape = shapes[i];
            if (!shape)
                continue;
            anyHere = true;
            const LongRect e = ShapeInvalidArea(*shape);
            lo = lower(lo, e);
            hi = upper(hi, e);
            if (++visited % kCoverCheckEvery == 0) {
                if (covered.load(std::memory_order_relaxed))
                    break;
                if (covers(windowRectOf(lo, hi))) {
                    covered.store(true, std::memory_order_relaxed);
                    break;
                }
            }
        }
        leastOf[part] = lo;
        mostOf[part] = hi;
        met[part] = anyHere;
    });
    bool any = false;
    for (std::size_t part = 0; part < parts; ++part) {
        if (!met[part])
            continue;
        least = lower(least, leastOf[part]);
        most = upper(most, mostOf[part]);
        any = true;
    }
    if (!any)
        return;
    RECT all = windowRectOf(least, most);
    m_view.m_impl->InvalidateObjectRect(all);
}

void CSolvaneView::Impl::InvalidateObjectRect(const RECT& rect)
{
    // A change of the selection alone is the selection's to tell (its
    // stamp); any other may come with a change of the object.
    if (m_view.m_selectionOnlyRepaints > 0) {
        m_view.InvalidateOverlay(&rect);
    } else {
        ++m_objectChanges;
        m_view.InvalidateRect(&rect);
    }
}

// Asks for the repaint of the object's painted area.
void CSolvaneView::InvalidateShape(CVQShape* shape, bool thick)
{
    if (!shape)
        return;
    RECT r = ShapeInvalidRect(*shape, m_viewport.Mapper(), thick);
    const POINT O = GetScrollOrigin(true);
    OffsetRect(r, -O.x, -O.y);
    m_impl->InvalidateObjectRect(r);
}

void CSolvaneView::CSelectionOperations::InvalidateSelection()
{
    InvalidateShapes(m_view.m_selection.Items(), true);
}
