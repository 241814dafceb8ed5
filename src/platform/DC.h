#pragma once
// A GDI-style device context over a Qt painter. It keeps GDI's state (the
// selected pen, brush, bitmap and palette, text and background colours and
// mode, the mix mode, the current position, the arc direction, the clip
// region and the viewport origin) and offers the GDI calls the drawing code
// makes, with GDI's pixel rules: a line leaves out its last pixel, a filled
// rectangle or polygon leaves out its right and bottom edges.
//
// Coordinates are logical: device = logical + viewport origin. Clip regions
// and the regions made from paths are in device coordinates; the regions
// handed to the fill calls are in logical coordinates, as in GDI.
//
// Targets: a QImage (the screen's back buffer, exports, tests), a QPrinter and
// an SVG generator (the vector form of the clipboard). Operations that combine
// with what is already there (XOR, NOT, invert) need a 32-bit image target;
// elsewhere they draw nothing. The brush-where-set stamp (DSPDxax) works on
// every target.

#include "platform/Font.h"
#include "platform/Gdi.h"

#include <cstdint>
#include <memory>
#include <vector>

class CBitmap;
class CBrush;
class CFont;
class CPalette;
class CPen;
class CRgn;
class QImage;
class QPainter;
class QPrinter;
class QSvgGenerator;

class CDC {
public:
    // A device context without a target until CreateCompatibleDC.
    CDC();
    explicit CDC(QImage& image);
    explicit CDC(QPrinter& printer);
    explicit CDC(QSvgGenerator& generator);
    virtual ~CDC();
    CDC(const CDC&) = delete;
    CDC& operator=(const CDC&) = delete;

    // A memory device context: a 1 x 1 monochrome bitmap until another is
    // selected into it. The given DC (may be null) only decides nothing here.
    BOOL CreateCompatibleDC(CDC* dc);

    // Set on a printer target.
    bool m_bPrinting = false;
    // The vector recording target (the clipboard's picture of a drawing).
    bool IsMetafile() const;
    // XOR, NOT and invert work here.
    bool SupportsRasterOps() const;

    // --- selection ------------------------------------------------------
    // Each returns the handle it replaced (empty when the object has no handle,
    // and then nothing changes).
    HGDIOBJ SelectObject(CPen* pen);
    HGDIOBJ SelectObject(CBrush* brush);
    HGDIOBJ SelectObject(CBitmap* bitmap);
    HGDIOBJ SelectStockObject(int id);
    HGDIOBJ SelectGdiObject(const HGDIOBJ& handle);
    // The same, taking over the caller's reference: a guard putting back
    // what it saved hands its handle over instead of copying it.
    HGDIOBJ SelectGdiObject(HGDIOBJ&& handle);
    HGDIOBJ SelectPalette(CPalette* palette, BOOL forceBackground);
    const HGDIOBJ& GetCurrentPen() const;
    // The selected pen's width in pixels (1 for a cosmetic pen, 0 without
    // one): how far its strokes reach beside their points.
    int GetCurrentPenWidth() const;
    const HGDIOBJ& GetCurrentBrush() const;
    const HGDIOBJ& GetCurrentBitmap() const;
    // The 8 x 8 checkerboard of alternate pixels.
    static CBrush* GetHalftoneBrush();

    // --- attributes -----------------------------------------------------
    int SetROP2(int mode);
    int GetROP2() const;
    COLORREF SetBkColor(COLORREF color);
    COLORREF GetBkColor() const;
    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    int SetBkMode(int mode);
    int GetBkMode() const;
    UINT SetTextAlign(UINT flags);
    UINT GetTextAlign() const;
    int SetArcDirection(int direction);
    int GetArcDirection() const;
    int SetPolyFillMode(int mode);
    int GetPolyFillMode() const;
    POINT SetViewportOrg(int x, int y);
    POINT SetViewportOrg(POINT p) { return SetViewportOrg(p.x, p.y); }
    POINT GetViewportOrg() const;
    // The RGB value of a colour as this DC paints it: palette-index colours
    // through the selected palette.
    COLORREF ResolveColor(COLORREF color) const;
    int GetDeviceCaps(int index) const;

    // --- lines and figures (into the path while one is open) -------------
    POINT MoveTo(int x, int y);
    POINT MoveTo(POINT p) { return MoveTo(p.x, p.y); }
    BOOL LineTo(int x, int y);
    BOOL LineTo(POINT p) { return LineTo(p.x, p.y); }
    POINT GetCurrentPosition() const;
    BOOL Polyline(const POINT* points, int count);
    BOOL Polygon(const POINT* points, int count);
    // Cubic Béziers: 1 + 3n points; PolyBezierTo starts at the current position.
    BOOL PolyBezier(const POINT* points, int count);
    BOOL PolyBezierTo(const POINT* points, int count);
    // A line from the current position to the arc's start, then the arc of the
    // ellipse in the rectangle from the radial through start to the radial
    // through end, in the arc direction; the current position moves to its end.
    BOOL ArcTo(const RECT& rect, POINT start, POINT end);
    BOOL Rectangle(const RECT& rect);
    BOOL Ellipse(const RECT& rect);
    // A rectangle whose corners are quarters of an ellipse ellipseWidth
    // wide and ellipseHeight high; the right and bottom edges left out, as
    // with Rectangle.
    BOOL RoundRect(const RECT& rect, int ellipseWidth, int ellipseHeight);
    // The arc of the ellipse that Ellipse draws in the rectangle, from the
    // radial through start to the radial through end in the arc direction;
    // the current position stays where it was.
    BOOL Arc(const RECT& rect, POINT start, POINT end);
    // The dotted frame of a focus rectangle (right and bottom edges left
    // out), inverted where the checkerboard of alternate pixels is set:
    // drawing it twice takes it away.
    void DrawFocusRect(const RECT& rect);

    // --- paths ----------------------------------------------------------
    BOOL BeginPath();
    BOOL EndPath();
    BOOL AbortPath();
    BOOL CloseFigure();
    BOOL StrokePath();
    BOOL FillPath();
    // The closed path as a region in device coordinates (under the polygon
    // fill mode); the path is used up.
    BOOL PathToRegion(CRgn& out);
    // The same region moved back by the viewport origin: in logical
    // coordinates, as the fill calls take regions.
    BOOL PathToLogicalRegion(CRgn& out);

    // --- regions and clipping -----------------------------------------------
    BOOL FillRgn(CRgn* region, CBrush* brush);
    BOOL PaintRgn(CRgn* region);
    BOOL FrameRgn(CRgn* region, CBrush* brush, int width, int height);
    BOOL InvertRgn(CRgn* region);
    // The region (device coordinates) becomes the clip; null removes it.
    int SelectClipRgn(CRgn* region);
    int ExtSelectClipRgn(CRgn* region, int mode);
    int IntersectClipRect(const RECT& rect);
    // The clip's bounds in logical coordinates (the device's bounds without a
    // clip region); returns the region's complexity.
    int GetClipBox(RECT* out) const;
    // 1 and a copy of the clip region (device coordinates), or 0 when there is
    // none.
    int GetClipRgn(CRgn& out) const;
    BOOL RectVisible(const RECT& rect) const;

    // --- blits ----------------------------------------------------------
    void FillRect(const RECT& rect, CBrush* brush);
    void FillSolidRect(const RECT& rect, COLORREF color);
    void InvertRect(const RECT& rect);
    BOOL PatBlt(int x, int y, int width, int height, DWORD rop);
    // PATINVERT with the selected brush over the pixels of a rectangle whose
    // bits are set: a row of words 64-bit words per pixel row from (x, y)
    // down, the leftmost pixel in bit 0 of the first word. The pixels of a
    // PatBlt of each such pixel alone, at the cost of the set bits; only
    // where raster operations work (SupportsRasterOps).
    void PatInvertMask(int x, int y, int width, int height, const std::uint64_t* rows, int words);
    BOOL BitBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource, DWORD rop);
    // SRCCOPY only; negative extents mirror.
    BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int xSource, int ySource,
                    int widthSource, int heightSource, DWORD rop);
    COLORREF GetPixel(int x, int y) const;
    // The pixels of a rectangle (logical) of a 32-bit image target, row by
    // row: false, with nothing read, elsewhere or when the rectangle does
    // not lie wholly in the image.
    bool ReadPixels(const RECT& rect, std::vector<std::uint32_t>& out) const;
    // Whether the visible pixels of a rectangle (logical) within the
    // pixels read of box (ReadPixels) are those: only where the clip
    // shows them.
    bool SamePixelsShown(const RECT& rect, const RECT& box, const std::vector<std::uint32_t>& pixels);
    // Sets the visible pixels of a rectangle (logical) within box to those
    // read of it.
    void WritePixelsShown(const RECT& rect, const RECT& box, const std::vector<std::uint32_t>& pixels);
    COLORREF SetPixel(int x, int y, COLORREF color);

    // --- text: bytes in the system code page --------------------------------
    // The DC starts with the stock SYSTEM_FONT.
    HGDIOBJ SelectObject(CFont* font);
    const HGDIOBJ& GetCurrentFont() const;
    // The code page in which the bytes of the text calls below are read: 0
    // (the start) for the system code page, kUtf8Text for UTF-8 (names kept
    // in Unicode, such as window titles). Answers the one set before.
    static constexpr int kUtf8Text = 65001;
    int SetTextCodePage(int codePage);
    BOOL GetTextMetrics(TEXTMETRIC* out) const;
    // The advance of the text and the font's cell height; the advance is the
    // sum of the characters' whole-pixel advances, so that a text measured
    // whole and drawn character by character agree.
    BOOL GetTextExtentPoint32(const char* text, int count, SIZE* out) const;
    SIZE GetTextExtent(const char* text, int count) const;
    // Places the text by the text alignment (TA_LEFT, TA_RIGHT, TA_CENTER
    // with TA_TOP, TA_BOTTOM, TA_BASELINE) at the point, or at the current
    // position with TA_UPDATECP, which then moves along the text's advance;
    // turned by the font's escapement. In the text colour, over the
    // background colour in OPAQUE mode.
    BOOL TextOut(int x, int y, const char* text, int count);
    // The same placement in a colour with alpha and no background: the
    // text of translucent drawing.
    BOOL TextOutTranslucent(int x, int y, const char* text, int count, ARGB color);

    // --- translucent drawing (the GDI+ calls) -------------------------------
    // Antialiased where GDI+ smooths; always within the clip region. Regions
    // and points are logical.
    void FillRgnTranslucent(CRgn* region, ARGB color);
    // FillRgnTranslucent of the region CreatePolygonRgn makes of the
    // points (logical) under the fill mode, without making the region
    // where the pixels can be set directly.
    void FillPolygonRgnTranslucent(const POINT* points, int count, int fillMode, ARGB color);
    // The same where the pixels can be set directly (an opaque colour on a
    // 32-bit picture, a few corners within reach); false, with nothing
    // drawn, elsewhere.
    bool FillPolygonDirect(const POINT* points, int count, int fillMode, ARGB color);
    // Polygons with fractional corners (count each, logical, pixel centres
    // on whole coordinates), as one area under the alternate rule, filled
    // with an opaque colour where the pixels can be set directly: the pixels
    // GDI+ fills for a region made of them. False, with nothing drawn,
    // elsewhere.
    bool FillPolygonsDirect(const POINTF* points, int polygons, int count, ARGB color);

    // --- gradient brushes (the GDI+ linear and path gradient brushes) --------
    // Stops are the brush's interpolation colours: positions ascending from
    // exactly 0 to exactly 1. Stops that break this rule are not taken, as
    // GDI+ refuses them: the brush then runs from the first colour to the
    // last. Pixel x, y takes the brush's colour at x, y.
    //
    // Fills the rectangle with a linear gradient running from start (position
    // 0) to end (position 1), repeated beyond both, constant across;
    // nothing when the two points coincide.
    void FillRectLinearGradient(const RECT& rect, POINT start, POINT end, const GradientStop* stops, int count);
    // Fills the circle in the square (its width gives the diameter), as far
    // as it lies in clip, with a path gradient: position 0 on the circle,
    // position 1 at the centre point (inside the circle).
    void FillCirclePathGradient(const RECT& square, POINT centre, const RECT& clip, const GradientStop* stops,
                                int count);

    // For the platform's GDI+ stand-in (platform/GdiPlus.h): the painter set
    // up for this DC's logical coordinates and clip, its state saved; null
    // when the target cannot be painted. EndGraphics restores the state.
    QPainter* BeginGraphics();
    void EndGraphics();

    struct Impl;

private:
    std::unique_ptr<Impl> d;
};
