// Where the drawing lies in the view: the scroll state kept in the view's
// own two scroll bars, the 50-pixel margin and the centring of a narrow
// drawing, scrolling by the bars and the wheel, and the zoom commands with
// the zoom field.

#include "ids/CommandIds.h"
#include "ids/StringIds.h"
#include "view/SolvaneView.h"
#include "view/SolvaneViewImpl.h"
#include "view/commands/DataCommands.h"
#include "view/commands/DimensionCommands.h"
#include "view/commands/OutputCommands.h"
#include "view/commands/SavedViewCommands.h"
#include "view/commands/SizeFieldCommands.h"
#include "view/commands/ViewOptionCommands.h"
#include "view/commands/ZoomCommands.h"
#include "view/ViewSettings.h"

#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "platform/CommandRouter.h"
#include "platform/PopupMenu.h"
#include "platform/DispatchGuard.h"
#include "platform/Resources.h"

#include <QAction>
#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>

namespace {

// 2 to the power of a level, for levels the zoom takes.
int PowerOfTwo(int level)
{
    // The sign is dropped, so levels 3 and -3 both give 8, and callers show the direction
    // themselves. The limit of 30 keeps the shift within a positive int.
    return 1 << std::clamp(std::abs(level), 0, 30);
}

QString FormatNumber(UINT id, int value)
{
    QString text = LoadQString(id);
    // The number is put in by plain replacement, so a loaded text without the placeholder comes
    // back unchanged.
    text.replace(QStringLiteral("%d"), QString::number(value));
    return text;
}

}  // namespace

// ---- derived quantities ----------------------------------------------------------------

// (r, r): the ruler band on both axes.
POINT CSolvaneView::GetRulerOffset()
{
    const int r = m_viewport.RulerBand();
    return POINT{r, r};
}

// The client size less the scroll bars and the ruler band.
POINT CSolvaneView::GetViewportSize()
{
    return m_viewport.ViewportSize();
}

// (h, v), or with the margin (h - mx, v - 50).
POINT CSolvaneView::GetScrollOrigin(bool withMargin)
{
    return m_viewport.ScrollOrigin(withMargin);
}

// The viewport and the drawing's rectangle in client pixels, intersected.
RECT CSolvaneView::GetDrawingAreaRect()
{
    return m_viewport.DrawingAreaRect();
}

SIZE CSolvaneView::GetClientSize()
{
    return SIZE{width(), height()};
}

// ---- the scroll bars ----------------------------------------------------------------------

void CSolvaneView::Impl::RecalcScrollSizes()
{
    // The extent must be new before UpdateScrollBars, which reads it to set the ranges.
    m_view.m_viewport.RecalcExtent();
    UpdateScrollBars();
    m_view.Invalidate();
    BuildGridBitmaps();
    BuildPageBreakBitmaps();
}

void CSolvaneView::Impl::UpdateScrollBars()
{
    const POINT view = m_view.GetViewportSize();
    bool needed[2];
    int overflow[2];
    POINT origin;
    m_view.m_viewport.ComputeScrollState(view.x, view.y, needed, overflow, origin);
    // ScrollTo measures the move from the bars' present values, so it runs before SetScrollInfo
    // gives them new ranges.
    m_view.ScrollTo(origin.x, origin.y);
    QScrollBar* bars[2] = {m_view.m_viewport.HorizontalBar(), m_view.m_viewport.VerticalBar()};
    const SIZE extent = m_view.m_viewport.Extent();
    const int extents[2] = {extent.cx, extent.cy};
    const int pages[2] = {view.x, view.y};
    for (int i = 0; i < 2; ++i) {
        // A bar that is not needed is disabled rather than hidden. ScrollTo and OnScrollBy test
        // that state and leave a disabled bar's position alone.
        if (needed[i]) {
            if (!bars[i]->isEnabled())
                bars[i]->setEnabled(true);
            CViewport::SetScrollInfo(bars[i], extents[i] + 99, pages[i]);
        } else if (bars[i]->isEnabled()) {
            bars[i]->setEnabled(false);
            bars[i]->update();
        }
    }
}

// Goes to an absolute place. The picture is shifted by the difference between the old bar values
// and those SetScrollPos returns, not by the requested distance. If a bar goes from 100 to 140,
// the picture moves by -40, to the left. A disabled bar contributes 0.
void CSolvaneView::ScrollTo(int x, int y)
{
    const POINT target = m_viewport.BarPositionsFor(x, y);
    QScrollBar* horizontal = m_viewport.HorizontalBar();
    QScrollBar* vertical = m_viewport.VerticalBar();
    const int oldH = horizontal->value();
    const int oldV = vertical->value();
    int newH = oldH;
    int newV = oldV;
    if (horizontal->isEnabled() && oldH != target.x)
        newH = CViewport::SetScrollPos(horizontal, target.x);
    if (vertical->isEnabled() && oldV != target.y)
        newV = CViewport::SetScrollPos(vertical, target.y);
    ScrollViewBy(oldH - newH, oldV - newV);
    // Also after a zoom or a new size that leaves the bars where they were.
    m_impl->FollowViewWithEditor();
}

void CSolvaneView::ScrollViewBy(int dx, int dy)
{
    if (dx == 0 && dy == 0)
        return;
    // The guides stay where the pointer is: off before the picture moves, on
    // after.
    const bool lines = m_impl->m_bGuideLinesDrawn;
    const bool marks = m_impl->m_bRulerMarksDrawn;
    if (lines)
        m_impl->ToggleGuideLines();
    if (marks)
        m_impl->ToggleRulerMarks();
    m_impl->ScrollPicture(dx, dy);
    // Brought back in the reverse order, and only if drawn on entry, which is why both flags were
    // read before the first toggle.
    if (marks)
        m_impl->ToggleRulerMarks();
    if (lines)
        m_impl->ToggleGuideLines();
}

// Shifts the pixels already on screen, each rectangle serving as both the moved area and the clip.
// The scroll bars are left out. Without rulers the whole area moves in one piece.
void CSolvaneView::Impl::ScrollPicture(int dx, int dy)
{
    const int cw = m_view.width();
    const int right = cw - m_view.m_viewport.BarWidth();
    const int b = m_view.height() - m_view.m_viewport.BarHeight() + 1;
    auto scroll = [this](int sx, int sy, const RECT& r) { m_view.ScrollWindow(sx, sy, r, r); };
    if (!m_view.m_pDocument || !m_view.m_pDocument->RulersShown()) {
        scroll(dx, dy, RECT{0, 0, right, b});
        return;
    }
    const int band = CSolvaneDoc::kRulerSize;
    // On a move along one axis the ruler that runs along it travels with the picture, while the
    // other ruler is kept out of the rectangle and stays.
    if (dx == 0) {
        scroll(0, dy, RECT{0, band, right, b});
    } else if (dy == 0) {
        scroll(dx, 0, RECT{band, 0, right, b});
    } else {
        // A diagonal move needs three steps: the picture goes both ways, the top ruler only
        // sideways and the left ruler only up or down. The corner where the rulers meet is in none
        // of them.
        scroll(dx, dy, RECT{band, band, right, b});
        scroll(dx, 0, RECT{band, 0, right, band - 1});
        scroll(0, dy, RECT{0, band, band - 1, b});
    }
}

// The code packs two requests: the low byte is for the horizontal bar, the next byte for the
// vertical one. A byte of 0xFF matches no case and leaves that axis where it is. The result tells
// whether the view moved or, when doScroll is false, whether it could.
bool CSolvaneView::OnScroll(UINT code, int pos, bool doScroll)
{
    const int h = m_viewport.HorizontalBar()->value();
    const int v = m_viewport.VerticalBar()->value();
    const SIZE lineSteps = m_viewport.LineSteps();
    const SIZE pageSteps = m_viewport.PageSteps();
    std::int64_t x = h;
    std::int64_t y = v;
    switch (code & 0xFF) {
    case SB_LINEUP: x = std::int64_t(h) - lineSteps.cx; break;
    case SB_LINEDOWN: x = std::int64_t(h) + lineSteps.cx; break;
    case SB_PAGEUP: x = std::int64_t(h) - pageSteps.cx; break;
    case SB_PAGEDOWN: x = std::int64_t(h) + pageSteps.cx; break;
    case SB_THUMBTRACK: x = pos; break;
    case SB_TOP: x = 0; break;
    // Not a real position: OnScrollBy cuts the distance down to the bar's limit.
    case SB_BOTTOM: x = INT_MAX; break;
    default: break;
    }
    // Horizontal requests arrive as 0xFF00 plus the request, which lies above this bound, so their
    // upper byte is skipped. The wheel's 0x10FF is the highest code let through.
    if ((code & 0xFFFF) <= 0x10FF) {
        switch ((code >> 8) & 0xFF) {
        case SB_LINEUP: y = std::int64_t(v) - lineSteps.cy; break;
        case SB_LINEDOWN: y = std::int64_t(v) + lineSteps.cy; break;
        case SB_PAGEUP: y = std::int64_t(v) - pageSteps.cy; break;
        case SB_PAGEDOWN: y = std::int64_t(v) + pageSteps.cy; break;
        case SB_THUMBTRACK: y = pos; break;
        case SB_TOP: y = 0; break;
        case SB_BOTTOM: y = INT_MAX; break;
        case kScrollRelative: y = std::int64_t(v) + pos; break;
        default: break;
        }
    }
    // The differences are formed in 64 bits and limited before they are narrowed, so a far target
    // cannot wrap round to the opposite direction.
    auto clampDelta = [](std::int64_t d) { return int(std::clamp<std::int64_t>(d, INT_MIN, INT_MAX)); };
    const bool moved = OnScrollBy(SIZE{clampDelta(x - h), clampDelta(y - v)}, doScroll);
    // Repaints at once after a real move, without waiting for the event loop.
    if (moved && doScroll)
        UpdateWindow();
    return moved;
}

// Moves by a distance, cut to what each enabled bar allows. From position 30, a delta of -50 stops
// at 0, so the picture shifts by 30. The sums use 64 bits so that a huge delta cannot overflow
// before the limit applies. False means that no bar would change.
bool CSolvaneView::OnScrollBy(SIZE delta, bool doScroll)
{
    QScrollBar* horizontal = m_viewport.HorizontalBar();
    QScrollBar* vertical = m_viewport.VerticalBar();
    const int oldH = horizontal->value();
    const int oldV = vertical->value();
    int newH = oldH;
    int newV = oldV;
    if (horizontal->isEnabled())
        newH = int(std::clamp<std::int64_t>(std::int64_t(oldH) + delta.cx, 0, CViewport::ScrollLimit(horizontal)));
    if (vertical->isEnabled())
        newV = int(std::clamp<std::int64_t>(std::int64_t(oldV) + delta.cy, 0, CViewport::ScrollLimit(vertical)));
    if (newH == oldH && newV == oldV)
        return false;
    // A query: the caller learns that there is room to move, and nothing is changed.
    if (!doScroll)
        return true;
    ScrollViewBy(oldH - newH, oldV - newV);
    if (newH != oldH)
        CViewport::SetScrollPos(horizontal, newH);
    if (newV != oldV)
        CViewport::SetScrollPos(vertical, newV);
    m_impl->FollowViewWithEditor();
    return true;
}

void CSolvaneView::Impl::OnScrollBarAction(QScrollBar* bar, int action)
{
    // The bar has moved its slider already; the view decides where it goes.
    const int tracked = bar->sliderPosition();
    // Puts the slider back to the current value, from which OnScroll then computes the move. The
    // tracked position had to be read first, because this line overwrites it; a slider drag passes
    // it on as the target.
    bar->setSliderPosition(bar->value());
    UINT request = 0xFF;
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub: request = SB_LINEUP; break;
    case QAbstractSlider::SliderSingleStepAdd: request = SB_LINEDOWN; break;
    case QAbstractSlider::SliderPageStepSub: request = SB_PAGEUP; break;
    case QAbstractSlider::SliderPageStepAdd: request = SB_PAGEDOWN; break;
    case QAbstractSlider::SliderMove: request = SB_THUMBTRACK; break;
    case QAbstractSlider::SliderToMinimum: request = SB_TOP; break;
    case QAbstractSlider::SliderToMaximum: request = SB_BOTTOM; break;
    default: return;
    }
    // The other axis gets 0xFF in its byte, so each bar moves its own direction alone.
    if (bar == m_view.m_viewport.HorizontalBar())
        m_view.OnScroll(0xFF00 | request, tracked, true);
    else
        m_view.OnScroll((request << 8) | 0xFF, tracked, true);
}

void CSolvaneView::OnMouseWheel(int delta)
{
    // Turning the wheel forward gives a positive delta and has to move towards the top, hence the
    // negative divisor. A usual notch of 120 becomes -60, that is 60 pixels up. The division drops
    // fractions, so a delta of 1 moves nothing.
    OnScroll(0x10FF, delta / -2, true);
}

void CSolvaneView::wheelEvent(QWheelEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        const int delta = event->angleDelta().y();
        if (delta != 0)
            OnMouseWheel(delta);
        // Accepted even when there is no vertical delta, so a purely sideways turn is not passed
        // on to the parent widget.
        event->accept();
    });
}

// ---- zoom ---------------------------------------------------------------------------------

void CSolvaneView::ZoomKeepingCentre(double factor, int levelStep)
{
    if (!m_pDocument)
        return;
    CSolvaneDoc& doc = *m_pDocument;
    const POINT view = GetViewportSize();
    SIZE extent = m_viewport.Extent();
    // Half of the visible part is measured on the drawing itself when it is smaller than the
    // viewport.
    const int w = std::min<int>(view.x, extent.cx);
    const int hh = std::min<int>(view.y, extent.cy);
    const POINT O = GetScrollOrigin(true);
    const POINT c{std::min<int>(extent.cx, O.x + w / 2), std::min<int>(extent.cy, O.y + hh / 2)};
    LongPoint d;
    // The centre pixel is turned into a document point while the old scale still holds; after
    // ZoomBy the same pixel would mean another place. With an origin of 300 and a width of 800 the
    // centre is 700. If that point lands at 1400 after the zoom, the new origin is 1400 - 400 =
    // 1000.
    doc.DeviceToDocPoint(d, c);
    doc.ZoomBy(factor, levelStep, O.x, O.y);
    POINT z;
    doc.DocToDevicePoint(z, d);
    POINT s{z.x - w / 2, z.y - hh / 2};
    // Read again because the zoom changes the extent. An axis on which the drawing now fits is not
    // scrolled.
    extent = m_viewport.Extent();
    if (s.x < 0 || w >= extent.cx)
        s.x = 0;
    if (s.y < 0 || hh >= extent.cy)
        s.y = 0;
    ScrollTo(s.x, s.y);
}

// Zooms out one level at a time until the area fits the viewport, then scrolls to it. It does not
// zoom in on an area that is already small enough. A reversed rectangle is ignored, but one of
// zero width or height is accepted.
void CSolvaneView::ZoomToFit(const LongRect& area)
{
    if (!m_pDocument || area.right < area.left || area.bottom < area.top)
        return;
    const CSolvaneDoc& doc = *m_pDocument;
    const POINT room = GetViewportSize();
    for (int step = 0; step < 64; ++step) {
        RECT pixels;
        GetMapper().LPtoDPRect(pixels, area);
        const bool fits = pixels.right - pixels.left <= room.x && pixels.bottom - pixels.top <= room.y;
        const int level = doc.GetViewScale().level;
        if (fits || level <= CSolvaneDoc::kMinZoomLevel)
            break;
        ZoomKeepingCentre(0.0, -1);
        // A level that did not change means that further steps would not help either. The count of
        // 64 bounds the loop in any case.
        if (doc.GetViewScale().level == level)
            break;
    }
    // Measured anew, since each zoom step changes the mapping.
    RECT pixels;
    GetMapper().LPtoDPRect(pixels, area);
    const int x = (pixels.left + pixels.right) / 2 - room.x / 2;
    const int y = (pixels.top + pixels.bottom) / 2 - room.y / 2;
    // The area is centred, but the origin does not pass its left or top edge, so an area that is
    // still too big shows its start. With a room of 800, pixels 500 to 1500 give 600, cut back to
    // 500; pixels 500 to 900 give 300.
    ScrollTo(std::max(0, std::min(x, int(pixels.left))), std::max(0, std::min(y, int(pixels.top))));
}

bool CSolvaneView::Impl::ZoomInAtCursor(double factor, int levelStep)
{
    const QPoint cursor = m_view.mapFromGlobal(QCursor::pos());
    return m_view.ZoomInAt(POINT{cursor.x(), cursor.y()}, factor, levelStep);
}

bool CSolvaneView::ZoomInAt(const POINT& client, double factor, int levelStep)
{
    if (!m_pDocument)
        return false;
    CSolvaneDoc& doc = *m_pDocument;
    const POINT O = GetScrollOrigin(true);
    const POINT p{client.x + O.x, client.y + O.y};
    // The rectangle of the part that will fill the viewport, at the cursor
    // and within the drawing (page pixels). The rectangle that follows the
    // mouse until a click belongs to the zoom tracker of the tools.
    const POINT view = GetViewportSize();
    // Each level halves the part shown: a width of 800 with a step of 1 gives 400. A negative step
    // counts as 0 here.
    const int w = std::max(0, view.x) >> std::clamp(levelStep, 0, 30);
    const int h = std::max(0, view.y) >> std::clamp(levelStep, 0, 30);
    RECT area = GetDrawingAreaRect();
    // The drawing area comes in client pixels and is moved by the origin so that it can be
    // compared with p.
    OffsetRect(area, O.x, O.y);
    // Centres the part on the cursor, then pushes it back inside the drawing. For size 400, centre
    // 900 and limits 0 to 1000, the start goes from 700 to 600. The lower limit is applied last,
    // so it wins when the part is larger than the drawing.
    auto place = [](int centre, int size, int low, int high) {
        int start = centre - size / 2;
        if (start + size > high)
            start = high - size;
        if (start < low)
            start = low;
        return start;
    };
    const int left = place(p.x, w, area.left, area.right);
    const int top = place(p.y, h, area.top, area.bottom);
    const int r = GetRulerOffset().x;
    const POINT q{std::max(left - r, r), std::max(top - r, r)};
    LongPoint d;
    // Converted before ZoomBy for the old scale, then converted back under the new one; the view
    // scrolls to where that point has landed.
    doc.DeviceToDocPoint(d, q);
    doc.ZoomBy(factor, levelStep, O.x, O.y);
    POINT z;
    doc.DocToDevicePoint(z, d);
    ScrollTo(z.x, z.y);
    return true;
}

QString CSolvaneView::CRulerMetrics::ZoomFieldText(int level, double factor)
{
    QString text;
    // A factor of 0.0 means that the level decides. Level -2 reads -4 and level 1 reads 2, while a
    // factor of 1.5 reads 1.5 and a factor of 0.5 reads -2.0, each followed by the suffix.
    if (factor == 0.0) {
        text = (level < 0 ? QStringLiteral("-") : QString()) + QString::number(PowerOfTwo(level));
    } else if (factor > 1.0) {
        text = QString::asprintf("%.1f", factor);
    } else {
        text = QString::asprintf("-%.1f", 1.0 / factor);
    }
    return text + LoadQString(kZoomSuffix);
}

std::vector<CSolvaneView::CRulerMetrics::ZoomMenuItem> CSolvaneView::CRulerMetrics::ZoomMenuItems(int level, double factor, int maxLevel)
{
    std::vector<ZoomMenuItem> items;
    for (int i = CSolvaneDoc::kMinZoomLevel; i <= maxLevel; ++i) {
        const QString text = FormatNumber(i < 0 ? kZoomOutItem : kZoomInItem, PowerOfTwo(i));
        // The id holds the distance from the current level, not the target itself. At level 2 the
        // item for level 3 gets 99 and the one for level 0 gets 102, so an id has meaning only
        // together with the level the menu was built for. With a free factor no item is checked.
        items.push_back(ZoomMenuItem{UINT(level - i + 100), text, factor == 0.0 && i == level});
    }
    return items;
}

void CSolvaneView::Impl::UpdateZoomField()
{
    // Without a document the field keeps its last text.
    if (m_view.m_pDocument)
        m_pZoomField->setText(CRulerMetrics::ZoomFieldText(m_view.m_pDocument->ZoomLevel(), m_view.m_pDocument->ZoomFactor()));
}

QString CSolvaneView::GetZoomFieldText() const
{
    return m_impl->m_pZoomField->text();
}

QString CSolvaneView::GetTitleFieldText() const
{
    return m_pTitleField->text();
}

// ---- the command map -----------------------------------------------------------------------------

const CCommandMap& CSolvaneView::CommandMap()
{
    using V = CSolvaneView;
    // Built once, on the first call. The whole range of size field ids shares one update handler.
    static const CCommandMap map = CCommandMap()
        .UpdateRange(kCmdSizeFieldFirst, kCmdSizeFieldLast, &V::OnUpdateSizeFieldPane);
    return map;
}
