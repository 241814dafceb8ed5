/*
 * Moves or resizes a window by mouse, preferring the platform's own operation. Begin falls back to
 * recording the press point and geometry when that is refused, and only then does Follow act,
 * until End.
 */
#include "widgets/MiniFrameDrag.h"

#include <QWidget>
#include <QWindow>

#include <algorithm>

void CMiniFrameDrag::Begin(QWidget* window, QPoint globalPress, Qt::Edges edges)
{
    m_bActive = false;
    QWindow* handle = window ? window->windowHandle() : nullptr;
    if (!window)
        return;
    if (handle && (edges ? handle->startSystemResize(edges) : handle->startSystemMove()))
        return;
    m_bActive = true;
    m_edges = edges;
    m_press = globalPress;
    m_start = window->geometry();
}

void CMiniFrameDrag::Follow(QWidget* window, QPoint global)
{
    if (!m_bActive || !window)
        return;
    // Measured from the press, not from the last move, so movement past the minimum size never
    // accumulates.
    const QPoint delta = global - m_press;
    if (!m_edges) {
        window->move(m_start.topLeft() + delta);
        return;
    }
    QRect r = m_start;
    const QSize minimum = window->minimumSize().expandedTo(QSize(1, 1));
    if (m_edges & Qt::LeftEdge)
        r.setLeft(std::min(r.left() + delta.x(), r.right() + 1 - minimum.width()));
    // QRect's right edge is left + width - 1: with left 100 and minimum width 50, right stops at
    // 149.
    if (m_edges & Qt::RightEdge)
        r.setRight(std::max(r.right() + delta.x(), r.left() + minimum.width() - 1));
    if (m_edges & Qt::TopEdge)
        r.setTop(std::min(r.top() + delta.y(), r.bottom() + 1 - minimum.height()));
    if (m_edges & Qt::BottomEdge)
        r.setBottom(std::max(r.bottom() + delta.y(), r.top() + minimum.height() - 1));
    window->setGeometry(r);
}
