#pragma once
// The one object through which everything draws: a device context and the
// mapper from drawing coordinates to its pixels, the current pen, fill and
// text attributes with the GDI objects made from them, the documents whose
// palette, dash table and item list of patterns and gradients give the
// attributes their meaning, and the primitive drawer for dashes, end marks,
// wide outlines and curves. Made on the stack for one paint, print page,
// export or tracking step.
//
// Every drawing operation restores the DC's selections before it returns,
// except a font chosen with SelectFont, which RestoreFont gives back, and the
// pen and its brush while a KeptPenSelection scope lives.

#include "kernel/FillModel.h"
#include "kernel/FixedMath.h"
#include "kernel/LongRect.h"
#include "kernel/PenModel.h"
#include "kernel/TextParams.h"
#include "platform/Bitmap.h"
#include "platform/Brush.h"
#include "platform/Font.h"
#include "platform/GdiPlus.h"
#include "platform/Pen.h"
#include "platform/Rgn.h"
#include "render/DrawPrim.h"

#include <cstdint>
#include <functional>
#include <optional>

class CDC;
class CHandleSquares;
class CMapper;
class DrawingTables;
class CStyledText;
class CString;
class ParallelAttr;
class QImage;
struct AngularDimGeometry;
struct DimGeometry;
struct DimStandard;
struct LineDimGeometry;

// Extension flags of the line operations: which ends of a segment may be
// lengthened or shortened for the pen position.
constexpr int kExtendStart = 0x1000;
constexpr int kExtendEnd = 0x2000;
constexpr int kExtendBoth = 0x3000;

// A mark code with the high bit set stands for the pen model's own mark at
// that end.
constexpr std::int16_t kPenModelMark = std::int16_t(0x8000);

// Arc directions of the curve operations.
constexpr int kArcCounterClockwise = 1;
constexpr int kArcClockwise = 2;

// The light grey of greyed layers.
constexpr COLORREF kGreyedColor = 0xD2D2D2;

class CDrawContext {
public:
    // The drawing's tables give the palette, the dash table and the fill
    // switch; the pattern tables (null: the drawing's) give the item list
    // of patterns and gradients that pens and fills of kind 2 name.
    CDrawContext(CDC* dc, CMapper* mapper, DrawingTables* tables, DrawingTables* patternTables = nullptr);
    ~CDrawContext();
    CDrawContext(const CDrawContext&) = delete;
    CDrawContext& operator=(const CDrawContext&) = delete;

    CMapper* GetMapper() const { return m_pMapper; }
    CDC* GetDC() const { return m_pDC; }
    DrawingTables* GetDrawingTables() const { return m_pTables; }
    // The document whose item list the fill uses: the pattern document, else doc.
    DrawingTables* GetPatternTables() const { return m_pPatternTables; }
    CDrawPrim& GetPrim() { return m_prim; }

    // For its life the context's pen and pen brush stay selected in the DC
    // from one drawing operation to the next, instead of being selected and
    // put back by each (selecting costs the handles' shared counts, and a
    // layer's objects mostly share one pen); whatever the DC had comes back
    // when it ends. Drawing on the DC directly meanwhile meets the context's
    // pen. Scopes nest: the outermost one counts.
    class KeptPenSelection {
    public:
        explicit KeptPenSelection(CDrawContext& context);
        ~KeptPenSelection();
        KeptPenSelection(const KeptPenSelection&) = delete;
        KeptPenSelection& operator=(const KeptPenSelection&) = delete;

    private:
        friend class CDrawContext;
        CDrawContext& m_context;
        bool m_outermost = false;
        HGDIOBJ m_pen;
        HGDIOBJ m_brush;
    };

    // --- attributes -------------------------------------------------------
    void SetPenModel(const PenModel& pen);
    // Sets the fill and starts a new default pen: callers set the pen after.
    void SetFillModel(const FillModel& fill);
    // Optionally makes the default pen current, then traces outlines as bare
    // lines (for a fill region) until the next SetPenModel.
    void UseDefaultPen(bool select);
    // A one-pixel black dotted pen and no brushes: a text object's frame.
    void SetDottedPen();
    void SetTextParams(const TextParams& params);

    const PenModel& GetPenModel() const { return m_pen; }
    const FillModel& GetFillModel() const { return m_fill; }
    const TextParams& GetTextParams() const { return m_text; }
    // The item-list position of the gradient the pen or fill paints with, or -1.
    int GetPenGradient() const { return m_penGradient; }
    int GetFillGradient() const { return m_fillGradient; }
    // The current colour pen's value as the model holds it.
    COLORREF GetPenColor() const { return m_penColor; }
    CPen* GetGdiPen() { return &m_gdiPen; }
    CBrush* GetPenBrush() { return &m_penBrush; }
    CBrush* GetFillBrush() { return &m_fillBrush; }
    // The translucent pen of colour pens that are translucent or drawn for an
    // alpha target.
    bool HasGdiplusPen() const { return m_gdiplusPen.has_value(); }
    const Gdiplus::Pen& GetGdiplusPen() const { return *m_gdiplusPen; }

    // The pen's paint is a gradient of the item list.
    bool IsGradientPen() const;
    // Plain solid colour pens let a whole curve or figure go into one path.
    bool CanStrokeAsPath() const;
    // The pen has a dash style and line styles are not hidden.
    bool IsPenDashed() const;
    // A palette-index colour as RGB through the document's palette (its
    // 16-bit index); other colours as they are.
    COLORREF ResolveColor(COLORREF color) const;

    const LongPoint& GetCurrentPoint() const { return m_current; }
    // The current point alone, the DC's position left where it is.
    void SetCurrentPoint(const LongPoint& p) { m_current = p; }

    // --- lines, curves and figures ----------------------------------------
    void MoveTo(const LongPoint& p);
    // Selects the pen and its brush, then StrokeLineTo.
    void LineTo(const LongPoint& p, std::int16_t startMark = 0, std::int16_t endMark = 0, int extend = 0);
    // One segment from the current point with its marks and end extensions;
    // selects nothing.
    void StrokeLineTo(const LongPoint& p, std::int16_t startMark = 0, std::int16_t endMark = 0, int extend = 0);
    // A line object's outline: its ends follow the pen position.
    void DrawLine(const LongPoint& p1, const LongPoint& p2, std::int16_t startMark = 0, std::int16_t endMark = 0,
                  int extend = 0);
    // A side of a figure: ends as if the pen were centred.
    void LineToCentred(const LongPoint& p);
    // One solid segment: a thin line, or a band filled with the pen's paint.
    void StrokeSegment(const LongPoint& p1, const LongPoint& p2);
    // Bevel join of the next band to the previous one; corners null joins the
    // figure's last band back to its first.
    void JoinSegment(const LongPoint& p, const POINT* corners);
    void SetJoinEnd(const LongPoint& p, const POINT* corners);
    void ClearSegmentJoin() { m_bJoinPending = false; }

    // At least two points (else CInvalidArgException).
    void DrawPolyline(const LongPoint* points, int count, bool closed, std::int16_t startMark = 0,
                      std::int16_t endMark = 0);
    void DrawRect(const LongPoint& pivot, const LongPoint& opposite, Fixed rotation);
    void DrawRoundRect(const LongPoint& pivot, const LongPoint& opposite, const LongPoint& radii, Fixed rotation);
    void DrawEllipse(const LongPoint& centre, const LongPoint& radii, Fixed rotation);
    void DrawArc(const LongPoint& centre, const LongPoint& radii, const LongPoint& start, const LongPoint& end,
                 int direction, Fixed rotation, std::int16_t startMark = 0, std::int16_t endMark = 0,
                 int penPositionFlag = 0);
    // With marksOnly not 0 (and not greyed) only the marks are drawn,
    // marksOnly added to their end flags.
    void StrokeArc(const LongPoint& centre, const LongPoint& radii, const LongPoint& start, const LongPoint& end,
                   int direction, Fixed rotation, std::int16_t startMark, std::int16_t endMark,
                   int penPositionFlag, std::uint16_t marksOnly);
    void DrawBezier(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2, const LongPoint& p3,
                    std::int16_t startMark = 0, std::int16_t endMark = 0);
    void BezierTo(const LongPoint& p1, const LongPoint& p2, const LongPoint& p3);
    void DrawBezierSegment(const LongPoint& p0, const LongPoint& p1, const LongPoint& p2, const LongPoint& p3);
    // Each edge draws itself, in order, as one figure. A template over the
    // list so that the drawing layer needs no knowledge of the edge classes
    // (they live above it, with the shapes they make).
    template <class EdgeList>
    void DrawEdgeList(const EdgeList& edges, bool closed)
    {
        DrawFigure([&] {
            for (const auto& edge : edges)
                edge->Draw(*this);
        }, closed, edges.empty() ? nullptr : &edges.front()->m_start);
    }
    // One figure of the segments the callback draws with the current pen, in
    // a path bracket where the pen allows one; closed back to start when
    // asked.
    void DrawFigure(const std::function<void()>& segments, bool closed, const LongPoint* start);
    void DrawParallelLine(const LongPoint& p1, const LongPoint& p2, const ParallelAttr& attr);
    void DrawParallelCaps(const LongPoint& p1, const LongPoint& p2, const ParallelAttr& attr, int extend);

    // A path bracket on the DC; EndPath closes it and, when a region is
    // given, makes the path a region in logical coordinates.
    bool BeginPath();
    bool EndPath(CRgn* region);
    // EndPath for a path whose figures all run the same way round: the
    // region is every point inside any of them (their union), overlaps once.
    bool EndPathAsUnion(CRgn* region);

    // A 5 x 5 inverted square, checkered when locked.
    void DrawHandle(const LongPoint& p, bool locked);
    // While set, DrawHandle gathers its squares there (HandleSquares.h);
    // null draws them at once again.
    // A line drawn meanwhile (LineTo) first draws the squares gathered under
    // it, so that it lies over them as over squares drawn one by one.
    void GatherHandles(CHandleSquares* squares) { m_pHandleSquares = squares; }
    // The 7 x 9 bitmap resource inverted at the point.
    void DrawMarkerBitmap(const LongPoint& p, unsigned int bitmapId);
    bool IsRectVisible(const LongRect& rect) const;
    // A rectangle in drawing units holding every drawing point whose pixel
    // IsRectVisible could find visible; false when it cannot be told.
    bool GetVisibleDrawingRect(LongRect& out) const;

    // The lines of dimensions, kept out of the text area when one is given
    // (the region, logical, is moved to device coordinates in place).
    void DrawLineDim(const LineDimGeometry* geometry, std::int16_t startMark, std::int16_t endMark, CRgn* textArea);
    void DrawRadialDim(const DimGeometry* geometry, std::int16_t startMark, std::int16_t endMark, CRgn* textArea);
    void DrawAngularDim(const AngularDimGeometry* geometry, std::int16_t startMark, std::int16_t endMark,
                        CRgn* textArea);

    // --- fills --------------------------------------------------------------
    void FillWithFillPaint(CRgn* region);
    // Sets the fill and fills the closed figure of straight sides through the
    // points (drawing units, the first not repeated at the end) as
    // FillWithFillPaint fills the region of the figure's path, traced with
    // the default pen: the same pixels and the same state after, without
    // tracing the path or making the region. False, with nothing drawn or
    // changed, where that route does more than set pixels directly (a
    // pattern, translucency, a metafile, a path being traced, hidden fills,
    // greyed layers, a device or a figure the pixels cannot be set for).
    bool FillStraightFigure(const LongPoint* points, int count, const FillModel& fill);
    void FillWithPenPaint(CRgn* region);
    void FillWithPenPaint(const Gdiplus::Region& region);
    void FillRegionTranslucent(CRgn* region, CBrush* brush, int opacity);
    void FillRegionTranslucent(const Gdiplus::Region& region, CBrush* brush, int opacity);
    // A gradient of the item list (index 0 or more) or the tiled pattern
    // (index -1).
    void FillRegionPattern(CRgn* region, CBitmap* pattern, int gradient, int opacity);
    void FillRegionPattern(const Gdiplus::Region& region, CBitmap* pattern, int gradient, int opacity);
    // A copy of the DC's clip (device coordinates); false when the DC has no
    // clip region, and then the region holds its clip box.
    bool GetClipRegion(CRgn& region) const;

    // --- text and bitmaps -------------------------------------------------------
    // Creates and selects the font of a logical font at the drawing's zoom,
    // turned by an angle (16.16 degrees), optionally at the dimension
    // standard's tolerance text scale.
    void SelectFont(const LOGFONTA& font, Fixed angle, bool toleranceScale);
    void SelectFont(const TextParams& params, Fixed angle, bool toleranceScale)
    {
        SelectFont(params.m_font, angle, toleranceScale);
    }
    // The font of a run of a text object: its bytes are read in the code
    // page of the font's character set (Western or Japanese), whatever the
    // interface's, so a text shows the characters it was typed with under
    // either language; a run of any other set is read in the system code
    // page. RestoreFont ends both.
    void SelectRunFont(const LOGFONTA& font, Fixed angle);
    void RestoreFont();
    BOOL GetTextMetrics(TEXTMETRIC* out) const;
    SIZE GetTextExtent(const char* text, int length) const;
    // The size of a string in drawing units, in the given font (or the
    // selected one).
    LongPoint MeasureString(const CString& text, const TextParams* params, bool toleranceScale);
    // Measures the line of a styled text that starts at start; returns where
    // the next line starts, or -1 at the end of the text.
    int MeasureTextLine(const CStyledText* text, int start, int& ascent, int& descent, int& width, bool noWrap,
                        int wrapWidth);
    // The pixel extent of a whole styled text block.
    void MeasureStyledText(const CStyledText* text, const TextParams& params, RECT& out, bool noWrap, int wrapWidth);
    // frame: the four corners (left-top, right-top, right-bottom, left-bottom).
    void DrawStyledText(int opacity, const CStyledText* text, const LongPoint frame[4], bool noWrap, CRgn* clip,
                        int selectionStart, int selectionEnd);
    void DrawDimText(const CString& value, const CString& tolerance1, const CString& tolerance2,
                     const LongPoint frame[4], const TextParams& params);
    // The source pixels of a bitmap of the table stretched onto the
    // destination, over the fill.
    void DrawBitmap(const RECT& source, const LongRect& destination, DibHandle dib);
    // Status 0 with the bitmap as 32-bit ARGB (bottom-up rows turned over,
    // any depth converted); 1 for a dead handle, 3 when it cannot be held.
    static int CreateGdiplusBitmapFromDib(DibHandle dib, QImage& out);

    // --- flags set by the context's users -------------------------------------
    // Drawing into a 32-bit ARGB image whose alpha must come out right.
    bool m_bAlphaTarget = false;
    // While an outline whose pen paints with a gradient is drawn: the
    // drawing-coordinate rectangle the gradient spreads over.
    const LongRect* m_pGradientBounds = nullptr;
    // The objects belong to a greyed layer that is not the active one.
    bool m_bGreyed = false;
    // The standard of the dimension whose text is being drawn.
    const DimStandard* m_pDimStandard = nullptr;
    // A path bracket is open on the DC.
    bool m_bInPath = false;
    // Outlines are traced as bare lines (into a path for a fill region).
    bool m_bPlainOutline = false;
    // The open path is an outline the DC strokes with the context's pen, not
    // a region: what cannot reach the clip box may be left out of it.
    bool m_bStrokingPath = false;

private:
    void MakePen(const PenModel& pen);
    void MakeFill(const FillModel& fill);
    // Under a KeptPenSelection: the pen and pen brush selected in the DC, or
    // the scope's own where the context has none.
    void KeepPenSelected();
    POINT ToDevice(const LongPoint& p) const;
    void MoveDeviceTo(POINT p);
    std::int16_t ResolveMark(std::int16_t mark, bool start) const;
    // The gathered handle squares that a line from one point to the other
    // may draw over, drawn before it.
    void FlushHandlesUnder(const LongPoint& from, const LongPoint& to, std::int16_t startMark, std::int16_t endMark);
    void FillRegionPatternImpl(const Gdiplus::Region& region, CBitmap* pattern, int gradient, int opacity);
    // The pattern bitmap of an own bitmap, and of a pattern of an item list
    // (on screen the item's picture at the opacity, printed its own bitmap).
    bool MakeOwnPattern(CBitmap& target, DibHandle bitmap);
    bool MakeItemPattern(CBitmap& target, DrawingTables* doc, int index, int opacity);
    void DrawTextFrame(const LongPoint frame[4]);
    void ExcludeTextArea(CRgn* textArea, CRgn& saved, bool& hadClip);
    void RestoreClip(CRgn& saved, bool hadClip, bool active);
    void DrawWitnessLines(const LongPoint& s1, const LongPoint& e1, const LongPoint& s2, const LongPoint& e2);
    void DrawDimLines(const DimGeometry* geometry, std::int16_t startMark, std::int16_t endMark);

    PenModel m_pen;
    CBitmap m_penPattern;
    FillModel m_fill;
    CBitmap m_fillPattern;
    TextParams m_text;
    CDC* m_pDC;
    CMapper* m_pMapper;
    CDrawPrim m_prim;
    CPen m_gdiPen;
    CBrush m_penBrush;
    CBrush m_fillBrush;
    int m_penGradient = -1;
    int m_fillGradient = -1;
    LongPoint m_current;
    // The font SelectFont replaced, while a font of the context is selected.
    HGDIOBJ m_previousFont;
    CFont m_font;
    bool m_bFontSelected = false;
    bool m_bRunCodePage = false;
    COLORREF m_penColor = 0;
    std::optional<Gdiplus::Pen> m_gdiplusPen;
    DrawingTables* m_pTables;
    DrawingTables* m_pPatternTables;
    CHandleSquares* m_pHandleSquares = nullptr;
    KeptPenSelection* m_pKeptSelection = nullptr;
    // What the GDI pen, its brush and the translucent pen were last made
    // from by a colour pen: the next colour pen that makes the same ones
    // keeps them, so that objects drawn with equal pens do not make them
    // again, and the DC keeps its painter's pen set up.
    struct ColourPenKey {
        DWORD style = 0;
        int width = 0;
        COLORREF colour = 0;
        int opacity = 0;
        bool alphaTarget = false;
        friend bool operator==(const ColourPenKey&, const ColourPenKey&) = default;
    };
    std::optional<ColourPenKey> m_colourPenKey;
    // The join state of consecutive bands, in device pixels.
    POINT m_joinPrevEnd[2]{};
    POINT m_joinNextStart[2]{};
    POINT m_joinFirstStart[2]{};
    bool m_bJoinPending = false;
};
