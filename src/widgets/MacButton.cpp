/*
 * Implements a push button with two flags: tracking lasts from a left press to its release, while
 * pressed follows whether the pointer is over the button. The mouse handlers change the pressed
 * state through SetPressed, which repaints, and a click is emitted only if the release finds it
 * still set.
 */
#include "widgets/MacButton.h"

#include "widgets/WidgetPaint.h"
#include "platform/CodePage.h"
#include "platform/DC.h"
#include "platform/Font.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"

#include <QEvent>
#include <QMouseEvent>

CMacButton::CMacButton(const QString& caption, QWidget* parent) : CBackBufferWnd(parent), m_caption(caption) {}

CMacButton::~CMacButton() = default;

void CMacButton::SetPressed(bool pressed)
{
    if (pressed == m_bPressed)
        return;
    m_bPressed = pressed;
    Invalidate();
    // Asks for the paint at once, so that a quick press and release still shows.
    UpdateWindow();
}

void CMacButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_bTracking = true;
    SetPressed(true);
}

void CMacButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bTracking)
        SetPressed(rect().contains(event->position().toPoint()));
}

void CMacButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_bTracking)
        return;
    m_bTracking = false;
    // Dragging off has already cleared the pressed state, so releasing there ends tracking without
    // a click.
    if (!m_bPressed)
        return;
    // The button is up again before the signal goes out, so a slot never sees it pressed.
    SetPressed(false);
    emit clicked();
}

void CMacButton::changeEvent(QEvent* event)
{
    CBackBufferWnd::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Invalidate();
}

void CMacButton::OnPaint(CDC& dc)
{
    RECT r = GetClientRect();
    const bool enabled = isEnabled();
    DrawPushButtonFrame(dc, r, enabled && m_bPressed);
    // The caption moves one pixel right and down with the pressed frame.
    if (enabled && m_bPressed)
        OffsetRect(r, 1, 1);
    CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
    CGDITextColor text(&dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextLine(dc, r, CodePage::FromQString(m_caption), kTextCentre | kTextMiddle);
}
