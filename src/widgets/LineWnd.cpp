/*
 * Supplies small sample windows with a framed background, a click signal for the left button and a
 * repaint when they are enabled or disabled. Derived classes call DrawFramedSample first and draw
 * within the rectangle it returns.
 */
#include "widgets/LineWnd.h"

#include "widgets/WidgetPaint.h"
#include "platform/DC.h"

#include <QEvent>
#include <QMouseEvent>

CLineWnd::CLineWnd(QWidget* parent) : CBackBufferWnd(parent) {}

CLineWnd::~CLineWnd() = default;

RECT CLineWnd::DrawFramedSample(CDC& dc, const RECT& client, COLORREF frameColor)
{
    const COLORREF shadow = RGB(192, 192, 192);
    // The shadow: the right column and the bottom row, one pixel in from
    // the top and left.
    dc.FillSolidRect(RECT{client.right - 1, client.top + 1, client.right, client.bottom}, shadow);
    dc.FillSolidRect(RECT{client.left + 1, client.bottom - 1, client.right, client.bottom}, shadow);
    FrameRect(dc, RECT{client.left, client.top, client.right - 1, client.bottom - 1}, frameColor);
    const RECT inside{client.left + 1, client.top + 1, client.right - 2, client.bottom - 2};
    dc.FillSolidRect(inside, RGB(255, 255, 255));
    // The result keeps a white margin of one pixel inside the frame: a client of 0,0,40,20 has
    // white from 1,1 to 38,18 and returns 2,2,37,17.
    return RECT{inside.left + 1, inside.top + 1, inside.right - 1, inside.bottom - 1};
}

void CLineWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
}

void CLineWnd::changeEvent(QEvent* event)
{
    CBackBufferWnd::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        Invalidate();
}
