// Where the drawing lies in the view: the scroll state kept in the view's
// own two scroll bars, the 50-pixel margin and the centring of a narrow
// drawing, scrolling by the bars and the wheel, and the zoom commands with
// the zoom field.

#include "ids/CommandIds.h"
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

constexpr UINT kZoomOutItem = 735;   // "÷ %d"
constexpr UINT kZoomInItem = 736;    // "x %d"
constexpr UINT kZoomSuffix = 737;    // "x"

// 2 to the power of a level, for levels the zoom takes.
int PowerOfTwo(int level)
{
    return 1 << std::clamp(std::abs(level), 0, 30);
}

QString FormatNumber(UINT id, int value)
{
    QString text = LoadQString(id);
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
    m_view.ScrollTo(origin.x, origin.y);
    QScrollBar* bars[2] = {m_view.m_viewport.HorizontalBar(), m_view.m_viewport.VerticalBar()};
    const SIZE extent = m_view.m_viewport.Extent();
    const int extents[2] = {extent.cx, extent.cy};
    const int pages[2] = {view.x, view.y};
    for (int i = 0; i < 2; ++i) {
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
    if (marks)
        m_impl->ToggleRulerMarks();
    if (lines)
        m_impl->ToggleGuideLines();
}

void CSolvaneView::Impl::ScrollPicture(int dx, int dy)
{
    const int cw = m_view.width();
    const int right = cw - m_view.m_viewport.BarWidth();
    const int b = m_view.height() - m_view.m_viewport.BarHeight() + 1;
    auto scroll = [this](int sx, int sy, const RECT& r) { m_view.ScrollWindow(sx, sy, r, r); };
    if (!m_view.m_pDocument || !m_view.m_pDocument->m_rulersShown) {
        scroll(dx, dy, RECT{0, 0, right, b});
        return;
    }
    const int band = CSolvaneDoc::kRulerSize;
    if (dx == 0) {
        scroll(0, dy, RECT{0, band, right, b});
    } else if (dy == 0) {
        scroll(dx, 0, RECT{band, 0, right, b});
    } else {
        scroll(dx, dy, RECT{band, band, right, b});
        scroll(dx, 0, RECT{band, 0, right, band - 1});
        scroll(0, dy, RECT{0, band, band - 1, b});
    }
}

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
    case SB_BOTTOM: x = INT_MAX; break;
    default: break;
    }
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
    auto clampDelta = [](std::int64_t d) { return int(std::clamp<std::int64_t>(d, INT_MIN, INT_MAX)); };
    const bool moved = OnScrollBy(SIZE{clampDelta(x - h), clampDelta(y - v)}, doScroll);
    if (moved && doScroll)
        UpdateWindow();
    return moved;
}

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
    if (bar == m_view.m_viewport.HorizontalBar())
        m_view.OnScroll(0xFF00 | request, tracked, true);
    else
        m_view.OnScroll((request << 8) | 0xFF, tracked, true);
}

void CSolvaneView::OnMouseWheel(int delta)
{
    OnScroll(0x10FF, delta / -2, true);
}

void CSolvaneView::wheelEvent(QWheelEvent* event)
{
    RunGuarded(DispatchKind::Event, static_cast<const QObject*>(this), [&] {
        const int delta = event->angleDelta().y();
        if (delta != 0)
            OnMouseWheel(delta);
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
    const int w = std::min<int>(view.x, extent.cx);
    const int hh = std::min<int>(view.y, extent.cy);
    const POINT O = GetScrollOrigin(true);
    const POINT c{std::min<int>(extent.cx, O.x + w / 2), std::min<int>(extent.cy, O.y + hh / 2)};
    LongPoint d;
    doc.DeviceToDocPoint(d, c);
    doc.ZoomBy(factor, levelStep, O.x, O.y);
    POINT z;
    doc.DocToDevicePoint(z, d);
    POINT s{z.x - w / 2, z.y - hh / 2};
    extent = m_viewport.Extent();
    if (s.x < 0 || w >= extent.cx)
        s.x = 0;
    if (s.y < 0 || hh >= extent.cy)
        s.y = 0;
    ScrollTo(s.x, s.y);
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
    const int w = std::max(0, view.x) >> std::clamp(levelStep, 0, 30);
    const int h = std::max(0, view.y) >> std::clamp(levelStep, 0, 30);
    RECT area = GetDrawingAreaRect();
    OffsetRect(area, O.x, O.y);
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
        items.push_back(ZoomMenuItem{UINT(level - i + 100), text, factor == 0.0 && i == level});
    }
    return items;
}

void CSolvaneView::Impl::UpdateZoomField()
{
    if (m_view.m_pDocument)
        m_pZoomField->setText(CRulerMetrics::ZoomFieldText(m_view.m_pDocument->m_zoomLevel, m_view.m_pDocument->m_zoomFactor));
}

QString CSolvaneView::GetZoomFieldText() const
{
    return m_impl->m_pZoomField->text();
}

QString CSolvaneView::GetTitleFieldText() const
{
    return m_pTitleField->text();
}

// ---- zoom commands -----------------------------------------------------------------------------

void CZoomCommands::OnZoomIn4X()
{
    // The part to zoom onto follows the pointer until a click: chosen from a
    // menu, the pointer is over the menu, not the part meant.
    const QPoint cursor = m_view.mapFromGlobal(QCursor::pos());
    m_view.TrackZoomInBox(POINT{cursor.x(), cursor.y()}, 2);
}

void CZoomCommands::OnZoomIn2X()
{
    const QPoint cursor = m_view.mapFromGlobal(QCursor::pos());
    m_view.TrackZoomInBox(POINT{cursor.x(), cursor.y()}, 1);
}

void CZoomCommands::OnZoomOut2X()
{
    m_view.ZoomKeepingCentre(0.5, -1);
}

void CZoomCommands::OnZoomOut4X()
{
    m_view.ZoomKeepingCentre(0.25, -2);
}

void CZoomCommands::OnUpdateZoomIn4X(CCmdUI* ui)
{
    ui->Enable(m_view.m_pDocument->m_maxZoomLevel >= m_view.m_pDocument->m_zoomLevel + 2);
}

void CZoomCommands::OnUpdateZoomIn2X(CCmdUI* ui)
{
    ui->Enable(m_view.m_pDocument->m_maxZoomLevel >= m_view.m_pDocument->m_zoomLevel + 1);
}

void CZoomCommands::OnUpdateZoomOut2X(CCmdUI* ui)
{
    ui->Enable(m_view.m_pDocument->m_zoomLevel - 1 >= CSolvaneDoc::kMinZoomLevel);
}

void CZoomCommands::OnUpdateZoomOut4X(CCmdUI* ui)
{
    ui->Enable(m_view.m_pDocument->m_zoomLevel - 2 >= CSolvaneDoc::kMinZoomLevel);
}

void CZoomCommands::OnRestorePreviousZoom()
{
    CSolvaneDoc& doc = *m_view.m_pDocument;
    const double current = doc.m_zoomFactor != 0.0 ? doc.m_zoomFactor : ZoomCodeToFactor(std::int16_t(doc.m_zoomLevel));
    const POINT previous = doc.m_previousScroll;
    const POINT O = m_view.GetScrollOrigin(true);
    doc.ZoomBy(doc.m_previousZoomFactor / current, doc.m_previousZoomLevel - doc.m_zoomLevel, O.x, O.y);
    m_view.ScrollTo(previous.x, previous.y);
}

void CZoomCommands::OnHomeView()
{
    m_view.ZoomKeepingCentre(0.0, -m_view.m_pDocument->m_zoomLevel);
    m_view.ScrollTo(0, 0);
}

void CZoomCommands::OnZoomToActualSize()
{
    m_view.ZoomKeepingCentre(0.0, -m_view.m_pDocument->m_zoomLevel);
}

void CZoomCommands::OnZoomFieldCommand()
{
    if (!m_view.m_pDocument)
        return;
    QMenu menu(&m_view);
    for (const CSolvaneView::CRulerMetrics::ZoomMenuItem& item : CSolvaneView::CRulerMetrics::ZoomMenuItems(m_view.m_pDocument->m_zoomLevel, m_view.m_pDocument->m_zoomFactor,
                                                                                                            m_view.m_pDocument->m_maxZoomLevel)) {
        QAction* action = menu.addAction(item.text);
        action->setData(item.id);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
    }
    const QAction* chosen = menu.exec(m_view.m_impl->m_pZoomField->mapToGlobal(m_view.m_impl->m_pZoomField->rect().topRight()));
    if (chosen)
        m_view.ZoomKeepingCentre(0.0, 100 - chosen->data().toInt());
}

// ---- the title field's popup ---------------------------------------------------------------------

namespace {

// The popup of a click on the title field: the palettes, the status bar and
// the two tools the hand reaches for most. A text id of 0 takes the short
// name after the line break of the command's own string.
struct PositionItem {
    UINT command;
    UINT text;
};
constexpr UINT kSelectArrowToolText = 4521;
constexpr UINT kSelectZoomToolText = 4522;
constexpr PositionItem kPositionMenu[] = {
    {kCmdHideAllPalettes, 0}, {kCmdToolPalette, 0},     {kCmdAccessoryPalette, 0},
    {kCmdDimensionPalette, 0}, {kCmdShowSizePalette, 0}, {kCmdResizePalette, 0},
    {kCmdAlignmentPalette, 0}, {kCmdStatusBar, 0},       {kToolArrow, kSelectArrowToolText},
    {kToolZoom, kSelectZoomToolText},
};

}  // namespace

void CZoomCommands::OnTitleFieldCommand()
{
    IViewSettings* settings = m_view.GetSettings();
    std::vector<PopupMenuItem> items;
    for (const PositionItem& entry : kPositionMenu) {
        PopupMenuItem item;
        item.id = entry.command;
        if (entry.text != 0) {
            item.text = LoadQString(entry.text);
        } else {
            const QString own = LoadQString(entry.command);
            item.text = own.mid(own.indexOf(QLatin1Char('\n')) + 1);
        }
        // Checked as its menu item would be: a palette that is shown, the
        // current tool.
        if (settings) {
            CCmdUI state(entry.command);
            settings->Router().RouteUpdate(state);
            item.checked = state.m_nCheck == 1;
        }
        items.push_back(item);
    }
    const UINT chosen = TrackPopupMenu(items, m_view.mapToGlobal(m_view.rect().topRight()), PopupAlign::Right, &m_view);
    if (chosen != 0)
        m_view.m_impl->RunCommand(chosen);
}

// ---- Show Cursor Position ----------------------------------------------------------------------

void CZoomCommands::OnShowCursorPosition()
{
    IViewSettings* settings = m_view.GetSettings();
    if (!settings)
        return;
    const bool on = !settings->ShowCursorPosition();
    settings->SetShowCursorPosition(on);
    if (!on)
        m_view.m_pTitleField->setText(m_view.m_pDocument->GetTitle());
}

void CZoomCommands::OnUpdateShowCursorPosition(CCmdUI* ui)
{
    const IViewSettings* settings = m_view.GetSettings();
    ui->SetCheck(settings && settings->ShowCursorPosition() ? 1 : 0);
}

// ---- the command map -----------------------------------------------------------------------------

const CCommandMap& CSolvaneView::CommandMap()
{
    using V = CSolvaneView;
    static const CCommandMap map = CCommandMap()
        .UpdateRange(kCmdSizeFieldFirst, kCmdSizeFieldLast, &V::OnUpdateSizeFieldPane);
    return map;
}

const CCommandMap& CZoomCommands::CommandMap()
{
    using C = CZoomCommands;
    static const CCommandMap map = CCommandMap()
        .Command(kCmdZoomIn4X, &C::OnZoomIn4X)
        .Update(kCmdZoomIn4X, &C::OnUpdateZoomIn4X)
        .Command(kCmdZoomIn2X, &C::OnZoomIn2X)
        .Update(kCmdZoomIn2X, &C::OnUpdateZoomIn2X)
        .Command(kCmdZoomOut2X, &C::OnZoomOut2X)
        .Update(kCmdZoomOut2X, &C::OnUpdateZoomOut2X)
        .Command(kCmdZoomOut4X, &C::OnZoomOut4X)
        .Update(kCmdZoomOut4X, &C::OnUpdateZoomOut4X)
        .Command(kCmdRestorePreviousZoom, &C::OnRestorePreviousZoom)
        .Command(kCmdHomeView, &C::OnHomeView)
        .Command(kCmdZoomToActualSize, &C::OnZoomToActualSize)
        .Command(CSolvaneView::kZoomFieldId, &C::OnZoomFieldCommand)
        .Command(CSolvaneView::kTitleFieldId, &C::OnTitleFieldCommand)
        .Command(kCmdShowCursorPosition, &C::OnShowCursorPosition)
        .Update(kCmdShowCursorPosition, &C::OnUpdateShowCursorPosition);
    return map;
}
