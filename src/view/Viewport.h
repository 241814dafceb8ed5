#pragma once
// Where the drawing lies in a drawing view's window, and the frames its
// points are given in. The view's client area holds, from the edges in, the
// two scroll bars (with the row of fields beside the horizontal one), the
// ruler band when rulers show, and the viewport, where the drawing shows.
//
// The viewport keeps the mapper between drawing coordinates and page pixels
// (at the drawing's zoom, which belongs to the document and is shared by all
// its views), the scroll extent with the line and page steps, and the scroll
// origin, which the two scroll bars hold as their positions; it applies the
// 50-pixel margin round the drawing and centres a drawing narrower than the
// window. Painting, input and moving the picture stay with the view.

#include "platform/Win32.h"
#include "render/DocMapper.h"

class CSolvaneDoc;
class QScrollBar;
class QWidget;

class CViewport {
public:
    // The margin round the drawing, in pixels.
    static constexpr int kMargin = 50;
    static constexpr int kLineStep = 36;
    static constexpr int kPageStep = 360;

    // The viewport of the window (whose client area it lies in) showing the
    // document; the document may be null.
    CViewport(const QWidget& window, CSolvaneDoc* document);

    // Drawing coordinates to page pixels and back, once bound.
    CDocMapper& Mapper() { return m_mapper; }
    const CDocMapper& Mapper() const { return m_mapper; }
    // Binds the mapper to the document, at the initial update.
    void BindMapper();

    // ---- the scroll bars
    // The bars whose positions are the scroll origin, and their thickness.
    void SetBars(QScrollBar* horizontal, QScrollBar* vertical, int width, int height);
    QScrollBar* HorizontalBar() const { return m_pHorizontalBar; }
    QScrollBar* VerticalBar() const { return m_pVerticalBar; }
    // The vertical bar's width and the horizontal bar's height.
    int BarWidth() const { return m_barWidth; }
    int BarHeight() const { return m_barHeight; }
    // The bars keep positions as Windows' scroll bars do: a range 0 .. max
    // with a page, the position running from 0 to max - page + 1.
    static void SetScrollInfo(QScrollBar* bar, int rangeMax, int page);
    // Sets the bar's position as far as its range allows; the position it took.
    static int SetScrollPos(QScrollBar* bar, int position);
    // The last position a bar takes.
    static int ScrollLimit(const QScrollBar* bar);
    // The bars' positions (the scroll origin), whether each is enabled, and
    // the last position each takes: its range maximum less its page plus 1.
    int HorizontalPosition() const;
    int VerticalPosition() const;
    bool HorizontalBarEnabled() const;
    bool VerticalBarEnabled() const;
    int HorizontalLimit() const;
    int VerticalLimit() const;

    // ---- frames
    // r: the ruler band (18 with rulers shown, else 0).
    int RulerBand() const;
    // The client size less the scroll bars and the ruler band.
    POINT ViewportSize() const;
    // (r, r, cw - sx, ch - sy).
    RECT ViewportRect() const;
    // The left margin: the centring of a narrow drawing, else kMargin.
    int HorizontalMargin() const;
    // The bars' positions (h, v), or with the margin (h - mx, v - 50).
    POINT ScrollOrigin(bool withMargin) const;
    // The bars' positions that make the scroll origin with the margin (x, y).
    POINT BarPositionsFor(int x, int y) const;
    // The viewport and the drawing's rectangle in client pixels, intersected.
    RECT DrawingAreaRect() const;

    // ---- the scroll extent
    // The zoomed drawing size.
    SIZE Extent() const { return m_extent; }
    SIZE LineSteps() const { return m_lineSteps; }
    SIZE PageSteps() const { return m_pageSteps; }
    // The extent from the document's zoomed drawing size, and the steps.
    void RecalcExtent();
    // The scroll bars' needs, the drawing's overflow over the viewport and
    // the scroll origin kept in range, for a viewport of that size.
    void ComputeScrollState(int viewWidth, int viewHeight, bool needed[2], int overflow[2], POINT& origin) const;

    // ---- pacing of the scroll toward the pointer while tracking
    // Whether a step may be taken now: at most one every kAutoScrollInterval
    // milliseconds. A redrawing call that comes too early leaves a note that
    // refuses the next redrawing call too; a call without redrawing clears it.
    bool AutoScrollAllowed(DWORD now, bool redraw);
    // A redrawing step was taken (or tried) now.
    void NoteAutoScroll(DWORD now);

private:
    const QWidget& m_window;
    CSolvaneDoc* m_pDocument;
    CDocMapper m_mapper;
    QScrollBar* m_pHorizontalBar = nullptr;
    QScrollBar* m_pVerticalBar = nullptr;
    int m_barWidth = 17;
    int m_barHeight = 17;
    SIZE m_extent{0, 0};
    SIZE m_lineSteps{0, 0};
    SIZE m_pageSteps{0, 0};
    DWORD m_lastAutoScroll = 0;
    bool m_bAutoScrolled = false;
    bool m_bAutoScrollDue = false;
};
