/*
 * Wraps a palette widget in a self-drawn caption frame. RecalcLayout derives the frame's size from
 * the palette, and painting and mouse presses share one geometry worked out from the frame's
 * width. A press becomes a close, a drag or the maximizeClicked signal; the expanded flag only
 * selects the glyph, so the receiver of the signal must fold the palette and then call
 * RecalcLayout. SaveState writes place and visibility to the profile, and LoadPlace reads them
 * back for LoadState.
 */
#include "app/CustomMiniDockFrameWnd.h"

#include "widgets/MiniFrameCaption.h"
#include "platform/DC.h"
#include "platform/Profile.h"
#include "platform/SystemMetrics.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace {

// The screen area nearest to a rectangle's top-left corner.
QRect NearestScreenArea(const QRect& r)
{
    QRect best;
    qint64 bestDistance = -1;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect area = screen->availableGeometry();
        // The gap on each axis, 0 when the corner lies within the area's span: for an area from 0
        // to 1919, a left of 2000 gives 81 and a left of -50 gives 50. The operands are widened
        // before subtracting because a stored coordinate may lie near the limits of int.
        const qint64 dx = std::max<qint64>({area.left() - qint64(r.left()), qint64(r.left()) - area.right(), 0});
        const qint64 dy = std::max<qint64>({area.top() - qint64(r.top()), qint64(r.top()) - area.bottom(), 0});
        const qint64 distance = dx * dx + dy * dy;
        // A distance of -1 means no screen seen yet. On a tie the earlier screen stays; with no
        // screens the result is an empty rectangle, which LoadPlace tests for.
        if (bestDistance < 0 || distance < bestDistance) {
            best = area;
            bestDistance = distance;
        }
    }
    return best;
}

}  // namespace

CCustomMiniDockFrameWnd::CCustomMiniDockFrameWnd(QWidget* bar, UINT barId, QWidget* owner)
    : CBackBufferWnd(owner), m_pBar(bar), m_barId(barId)
{
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // Reparenting makes the frame the palette's owner and also hides the palette, which is why
    // RecalcLayout shows it again.
    if (bar)
        bar->setParent(this);
    RecalcLayout();
}

CCustomMiniDockFrameWnd::~CCustomMiniDockFrameWnd() = default;

void CCustomMiniDockFrameWnd::RecalcLayout()
{
    // A call that arrives while the layout is moving or showing the palette returns at once; the
    // outer call finishes the job.
    if (m_bInLayout)
        return;
    m_bInLayout = true;
    // The larger of hint and minimum on each axis, so the hint of -1 by -1 that a plain widget
    // gives cannot make the size negative. Once the palette is destroyed the pointer is null and
    // the frame shrinks to its band and borders.
    QSize size = m_pBar ? m_pBar->sizeHint().expandedTo(m_pBar->minimumSize()) : QSize(0, 0);
    size = size.expandedTo(QSize(0, 0));
    if (m_pBar) {
        m_pBar->setGeometry(kMiniBorder, kMiniCaptionHeight, size.width(), size.height());
        m_pBar->show();
    }
    resize(size.width() + 2 * kMiniBorder, size.height() + kMiniCaptionHeight + kMiniBorder);
    m_bInLayout = false;
}

void CCustomMiniDockFrameWnd::SetMaximizeBox(bool on)
{
    m_bMaximizeBox = on;
    update();
}

RECT CCustomMiniDockFrameWnd::GetMaximizeBoxRect() const
{
    // As wide as the close box, just left of it, as tall as the band's clicks.
    const int box = MiniCloseBoxWidth(width());
    // With a frame 100 wide and a close box of 20, this box runs from 60 up to, not including, 80.
    // The lower limit of 0 matters only for a frame narrower than two boxes.
    return RECT{std::max(0, width() - 2 * box), 0, width() - box, kMiniCaptionClickHeight};
}

void CCustomMiniDockFrameWnd::ToggleMaximized()
{
    m_bExpanded = !m_bExpanded;
    update();
}

void CCustomMiniDockFrameWnd::FloatAt(QPoint screen)
{
    move(screen);
    show();
}

QString CCustomMiniDockFrameWnd::StateSection(const QString& profileName) const
{
    return QStringLiteral("%1-Bar%2").arg(profileName).arg(m_barId);
}

void CCustomMiniDockFrameWnd::SaveState(const QString& profileName) const
{
    const QString section = StateSection(profileName);
    WriteProfileInt(section, QStringLiteral("BarID"), int(m_barId));
    // Visibility is taken at the moment of the call, so save before the palettes are hidden for
    // shutdown.
    WriteProfileInt(section, QStringLiteral("Visible"), isVisible() ? 1 : 0);
    WriteProfileInt(section, QStringLiteral("XPos"), pos().x());
    WriteProfileInt(section, QStringLiteral("YPos"), pos().y());
}

bool CCustomMiniDockFrameWnd::LoadState(const QString& profileName)
{
    bool visible = false;
    if (!LoadPlace(profileName, visible))
        return false;
    // Applied after the move, so that a frame being shown appears at its saved place.
    setVisible(visible);
    return true;
}

bool CCustomMiniDockFrameWnd::LoadPlace(const QString& profileName, bool& visible)
{
    const QString section = StateSection(profileName);
    // INT_MIN stands for an absent key, because 0 and negative coordinates are valid places, for
    // instance on a screen left of the primary one.
    constexpr int kMissing = INT_MIN;
    const int x = GetProfileInt(section, QStringLiteral("XPos"), kMissing);
    const int y = GetProfileInt(section, QStringLiteral("YPos"), kMissing);
    if (x == kMissing || y == kMissing)
        return false;
    // The band must stay within reach of the mouse.
    QRect band(x, y, std::max(1, width()), kMiniCaptionHeight);
    // Overlap of a single pixel with one screen is enough to keep the saved place unchanged.
    bool reachable = false;
    for (const QScreen* screen : QGuiApplication::screens())
        reachable = reachable || screen->availableGeometry().intersects(band);
    if (!reachable) {
        const QRect area = NearestScreenArea(band);
        if (!area.isEmpty()) {
            // QRect's right() is the last column inside, hence the + 1: in an area from 0 to 1919,
            // a band 100 wide saved at 2500 moves to 1820. The inner max keeps the upper limit
            // from falling below the lower one, which std::clamp requires; a band wider than the
            // area lines up with its left edge.
            band.moveLeft(std::clamp(band.left(), area.left(), std::max(area.left(), area.right() + 1 - band.width())));
            band.moveTop(std::clamp(band.top(), area.top(), std::max(area.top(), area.bottom() + 1 - band.height())));
        }
    }
    move(band.topLeft());
    // A saved place without this key counts as shown.
    visible = GetProfileInt(section, QStringLiteral("Visible"), 1) != 0;
    return true;
}

void CCustomMiniDockFrameWnd::OnPaint(CDC& dc)
{
    const RECT client = GetClientRect();
    // The face goes down first, since each later fill and the cross paint over it.
    dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    // The band over the whole width; the side borders stay button face and
    // the bottom row is black.
    dc.FillSolidRect(RECT{client.left, client.top, client.right, client.top + kMiniCaptionHeight}, RGB(0, 0, 0));
    dc.FillSolidRect(RECT{client.left, client.bottom - 1, client.right, client.bottom}, RGB(0, 0, 0));
    DrawMiniCloseCross(dc, client.Width());
    if (m_bMaximizeBox) {
        // A white box outline, with a thick top like a window's maximise
        // glyph; folded out (expanded), only the thick bar of a minimise.
        const RECT box = GetMaximizeBoxRect();
        const int cx = (box.left + box.right) / 2;
        const int cy = kMiniCaptionHeight / 2;
        const COLORREF white = RGB(255, 255, 255);
        if (m_bExpanded) {
            dc.FillSolidRect(RECT{cx - 4, cy + 2, cx + 5, cy + 4}, white);
        } else {
            // With cx 70 and cy 16 the four bars cover columns 66 to 74 and rows 12 to 20, the
            // right and bottom edges being exclusive; the top bar is two rows thick.
            dc.FillSolidRect(RECT{cx - 4, cy - 4, cx + 5, cy - 2}, white);
            dc.FillSolidRect(RECT{cx - 4, cy + 4, cx + 5, cy + 5}, white);
            dc.FillSolidRect(RECT{cx - 4, cy - 2, cx - 3, cy + 4}, white);
            dc.FillSolidRect(RECT{cx + 4, cy - 2, cx + 5, cy + 4}, white);
        }
    }
}

void CCustomMiniDockFrameWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // The box lies on the caption band, so it is tested before the band's own hits; otherwise a
    // press on it could start a drag.
    if (m_bMaximizeBox && PtInRect(GetMaximizeBoxRect(), POINT{p.x(), p.y()})) {
        emit maximizeClicked();
        return;
    }
    switch (HitMiniCaption(POINT{p.x(), p.y()}, width())) {
    case MiniCaptionHit::Close:
        // The palette is hidden; the frame stays for its next showing.
        close();
        break;
    case MiniCaptionHit::Drag:
        // Screen coordinates, because the frame moves under the mouse and positions relative to it
        // would shift with each step.
        m_drag.Begin(this, event->globalPosition().toPoint(), {});
        break;
    case MiniCaptionHit::None:
        break;
    }
}

void CCustomMiniDockFrameWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_drag.IsActive())
        m_drag.Follow(this, event->globalPosition().toPoint());
}

void CCustomMiniDockFrameWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_drag.End();
}
