/*
 * Turns a held left button into a stream of clicked signals and paints the arrow. The press sends
 * the first signal and then starts the timer, ticks send the following ones, and the release stops
 * it.
 */
#include "app/ArrowButton.h"

#include "widgets/WidgetPaint.h"
#include "platform/DC.h"
#include "platform/SystemMetrics.h"

#include <QMouseEvent>
#include <QTimerEvent>

CArrowButton::CArrowButton(QWidget* parent) : CBackBufferWnd(parent) {}

CArrowButton::~CArrowButton() = default;

void CArrowButton::SetDirection(int direction)
{
    m_direction = direction;
    Invalidate();
}

void CArrowButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bPressed = true;
    if (rect().contains(event->position().toPoint()))
        emit clicked();
    if (m_bAutoRepeat)
        m_repeat.start(kRepeatMs, this);
    Invalidate();
}

void CArrowButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_repeat.stop();
    m_bPressed = false;
    // Qt keeps sending a held button's events to the pressed widget, so the release can come from
    // outside. leaveEvent kept the highlight during the hold, so it is cleared here.
    if (!rect().contains(event->position().toPoint()))
        m_hot = -1;
    Invalidate();
}

void CArrowButton::enterEvent(QEnterEvent* event)
{
    CBackBufferWnd::enterEvent(event);
    m_hot = 1;
    Invalidate();
}

void CArrowButton::leaveEvent(QEvent* event)
{
    CBackBufferWnd::leaveEvent(event);
    if (m_bPressed)
        return;
    m_hot = -1;
    Invalidate();
}

void CArrowButton::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_repeat.timerId()) {
        CBackBufferWnd::timerEvent(event);
        return;
    }
    // Hiding the button during a hold ends the repeat at the first tick that finds it hidden.
    if (isVisible())
        emit clicked();
    else
        m_repeat.stop();
}

void CArrowButton::OnPaint(CDC& dc)
{
    const RECT r = GetClientRect();
    dc.FillSolidRect(r, GetSysColor(m_bPressed ? COLOR_3DLIGHT : COLOR_BTNFACE));
    FrameRect(dc, r, GetSysColor(m_hot == 1 ? COLOR_3DDKSHADOW : COLOR_BTNSHADOW));
    // Nine pixels round the centre.
    const int cy = (r.top + r.bottom) / 2;
    const int x0 = (r.left + r.right) / 2 - 1;
    const COLORREF black = RGB(0, 0, 0);
    // Three columns one pixel wide, left to right: half heights 0, 1, 2 make them 1, 3 and 5
    // pixels high with the tip at the left. A non-zero direction reverses them.
    const int halfHeights[3] = {m_direction ? 2 : 0, 1, m_direction ? 0 : 2};
    for (int i = 0; i < 3; ++i)
        dc.FillSolidRect(RECT{x0 + i, cy - halfHeights[i], x0 + i + 1, cy + halfHeights[i] + 1}, black);
}
