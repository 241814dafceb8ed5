// The viewport's frames and the scroll extent, read from the window's size,
// the document's rulers and zoomed size, and the scroll bars' positions.

#include "view/Viewport.h"

#include "document/SolvaneDoc.h"
#include "platform/TrackLoop.h"

#include <QScrollBar>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdint>

// Works out where the drawing lies in the window: ruler band and bar thickness give the viewport,
// and the extent and the bars' positions give the drawing's place in it. The scroll origin is not
// stored here; each question about it reads the two bars afresh, so SetBars must come before any
// of them. RecalcExtent must run again when the document's zoomed size changes, because the
// margins, frames and scroll state use the extent it stored.
CViewport::CViewport(const QWidget& window, CSolvaneDoc* document) : m_window(window), m_pDocument(document) {}

void CViewport::BindMapper()
{
    m_mapper.SetScaleSource(m_pDocument);
}

// ---- the scroll bars ----------------------------------------------------------------------

void CViewport::SetBars(QScrollBar* horizontal, QScrollBar* vertical, int width, int height)
{
    m_pHorizontalBar = horizontal;
    m_pVerticalBar = vertical;
    m_barWidth = width;
    m_barHeight = height;
}

void CViewport::SetScrollInfo(QScrollBar* bar, int rangeMax, int page)
{
    // A range maximum of 1000 with a page of 300 gives 701 as the last position. The sum is done
    // in 64 bits so that extreme arguments cannot overflow, and a page larger than the range gives
    // 0, a bar that cannot move.
    const std::int64_t limit = std::max<std::int64_t>(0, std::int64_t(rangeMax) - page + 1);
    bar->setRange(0, int(std::min<std::int64_t>(limit, INT_MAX)));
    bar->setPageStep(std::max(1, page));
    bar->setSingleStep(kLineStep);
}

int CViewport::SetScrollPos(QScrollBar* bar, int position)
{
    bar->setValue(position);
    // Qt holds the value within the bar's range, so reading it back tells the caller where the bar
    // really stopped.
    return bar->value();
}

int CViewport::ScrollLimit(const QScrollBar* bar)
{
    return bar->maximum();
}

int CViewport::HorizontalPosition() const
{
    return m_pHorizontalBar->value();
}

int CViewport::VerticalPosition() const
{
    return m_pVerticalBar->value();
}

bool CViewport::HorizontalBarEnabled() const
{
    return m_pHorizontalBar->isEnabled();
}

bool CViewport::VerticalBarEnabled() const
{
    return m_pVerticalBar->isEnabled();
}

int CViewport::HorizontalLimit() const
{
    return ScrollLimit(m_pHorizontalBar);
}

int CViewport::VerticalLimit() const
{
    return ScrollLimit(m_pVerticalBar);
}

// ---- frames -------------------------------------------------------------------------------

int CViewport::RulerBand() const
{
    return m_pDocument && m_pDocument->RulersShown() ? CSolvaneDoc::kRulerSize : 0;
}

POINT CViewport::ViewportSize() const
{
    const int r = RulerBand();
    return POINT{m_window.width() - m_barWidth - r, m_window.height() - m_barHeight - r};
}

RECT CViewport::ViewportRect() const
{
    const int r = RulerBand();
    // The ruler band shifts only the left and top edges; width and height therefore agree with
    // ViewportSize.
    return RECT{r, r, m_window.width() - m_barWidth, m_window.height() - m_barHeight};
}

int CViewport::HorizontalMargin() const
{
    const int cw = m_window.width();
    // The whole client width counts here, bars and rulers included. An extent of 600 in a window
    // of 1000 gives 200, and one of 980 gives 10, so a centred drawing may have less than kMargin
    // beside it.
    return m_extent.cx < cw ? (cw - m_extent.cx) / 2 : kMargin;
}

POINT CViewport::ScrollOrigin(bool withMargin) const
{
    const int h = m_pHorizontalBar->value();
    const int v = m_pVerticalBar->value();
    if (!withMargin)
        return POINT{h, v};
    return POINT{h - HorizontalMargin(), v - kMargin};
}

POINT CViewport::BarPositionsFor(int x, int y) const
{
    const int cw = m_window.width();
    const int h = m_extent.cx < cw ? x - (cw - m_extent.cx) / 2 : x + kMargin;
    return POINT{h, y + kMargin};
}

RECT CViewport::DrawingAreaRect() const
{
    const int r = RulerBand();
    const POINT O = ScrollOrigin(true);
    // A page pixel p shows at r - O + p. With a wide drawing, both bars at 0 and no rulers, O is
    // (-50, -50) and the drawing starts at (50, 50).
    const RECT drawing{r - O.x, r - O.y, r - O.x + m_extent.cx, r - O.y + m_extent.cy};
    RECT out;
    if (!IntersectRect(out, ViewportRect(), drawing))
        return RECT{0, 0, 0, 0};
    return out;
}

// ---- the scroll extent ----------------------------------------------------------------------

void CViewport::RecalcExtent()
{
    SIZE size{0, 0};
    if (m_pDocument)
        m_pDocument->GetZoomedDrawingSize(size);
    // Far beyond the largest drawing at the deepest zoom (12854 points x 32),
    // so that the margins and steps added to it stay within an int whatever
    // the document holds.
    constexpr int kMaxExtent = 1 << 24;
    m_extent = SIZE{std::clamp(int(size.cx), 0, kMaxExtent), std::clamp(int(size.cy), 0, kMaxExtent)};
    m_lineSteps = SIZE{kLineStep, kLineStep};
    m_pageSteps = SIZE{kPageStep, kPageStep};
}

void CViewport::ComputeScrollState(int viewWidth, int viewHeight, bool needed[2], int overflow[2],
                                   POINT& origin) const
{
    overflow[0] = m_extent.cx - viewWidth;
    overflow[1] = m_extent.cy - viewHeight;
    origin = ScrollOrigin(true);
    int* axis[2] = {&origin.x, &origin.y};
    for (int i = 0; i < 2; ++i) {
        // The 100 is the margin on both sides. An extent of 800 in a view of 1000 overflows by
        // -200: no bar is needed and the origin is fixed at -100. An extent of 950 fits only
        // without its margins, so the bar is needed and the origin stays as read. With an overflow
        // of 500, an origin of 520 comes back to 500.
        if (overflow[i] <= -100)
            *axis[i] = -100;
        else if (overflow[i] > 0 && *axis[i] >= overflow[i])
            *axis[i] = overflow[i];
        needed[i] = overflow[i] > -100;
    }
}

bool CViewport::AutoScrollAllowed(DWORD now, bool redraw)
{
    if (!redraw) {
        m_bAutoScrollDue = false;
    } else if (m_bAutoScrollDue) {
        m_bAutoScrollDue = false;
        return false;
    }
    // The distance is taken without sign, so a tick count that has wrapped round to a small number
    // gives a huge elapsed time and does not block scrolling.
    const DWORD elapsed = now >= m_lastAutoScroll ? now - m_lastAutoScroll : m_lastAutoScroll - now;
    // Before the first step there is no time to compare with, so that step passes whatever the
    // clock says.
    if (m_bAutoScrolled && elapsed < kAutoScrollInterval) {
        m_bAutoScrollDue = true;
        return false;
    }
    return true;
}

void CViewport::NoteAutoScroll(DWORD now)
{
    // AutoScrollAllowed does not record the time itself; without this call after a step the next
    // one would not be held back.
    m_lastAutoScroll = now;
    m_bAutoScrolled = true;
}
