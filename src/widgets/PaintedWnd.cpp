/*
 * Hands painting and left clicks of a small window to two functions given at construction. Either
 * may be empty, in which case that event draws or runs nothing.
 */
#include "widgets/PaintedWnd.h"

#include <QEvent>
#include <QMouseEvent>

CPaintedWnd::CPaintedWnd(PaintFunction paint, std::function<void()> click, QWidget* parent)
    : CBackBufferWnd(parent), m_paint(std::move(paint)), m_click(std::move(click))
{
}

void CPaintedWnd::OnPaint(CDC& dc)
{
    if (m_paint)
        m_paint(dc, GetClientRect());
}

void CPaintedWnd::changeEvent(QEvent* event)
{
    CBackBufferWnd::changeEvent(event);
    // The painting may take its colours from the palette.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::EnabledChange)
        Invalidate();
}

void CPaintedWnd::mouseReleaseEvent(QMouseEvent* event)
{
    // The release alone counts: the position is not checked, so letting go outside the window
    // after pressing in it still runs the function.
    if (m_click && event->button() == Qt::LeftButton)
        m_click();
}
