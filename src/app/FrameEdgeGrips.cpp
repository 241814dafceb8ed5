/*
 * Works out resize edges from the pointer's place in the whole window, not in the strip, so one
 * strip can serve its edge and the corners at its ends. EdgesAt decides both the cursor on a move
 * and the direction on a press, so the two agree.
 */
#include "app/FrameEdgeGrips.h"

#include "app/CaptionBand.h"
#include "platform/SystemMetrics.h"

#include <QMouseEvent>
#include <QWindow>

Qt::CursorShape SizingCursorFor(Qt::Edges edges)
{
    const bool top = edges.testFlag(Qt::TopEdge);
    const bool bottom = edges.testFlag(Qt::BottomEdge);
    const bool left = edges.testFlag(Qt::LeftEdge);
    const bool right = edges.testFlag(Qt::RightEdge);
    // Corners come first: they set two flags, and the single-edge tests below would claim them.
    if ((top && left) || (bottom && right))
        return Qt::SizeFDiagCursor;
    if ((top && right) || (bottom && left))
        return Qt::SizeBDiagCursor;
    if (top || bottom)
        return Qt::SizeVerCursor;
    if (left || right)
        return Qt::SizeHorCursor;
    return Qt::ArrowCursor;
}

CFrameEdgeGrip::CFrameEdgeGrip(QWidget* window) : QWidget(window)
{
    // Without tracking, moves arrive only while a button is held and the cursor would not change
    // on hovering.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
}

Qt::Edges CFrameEdgeGrip::EdgesAt(QPoint local) const
{
    QWidget* frame = window();
    const QPoint at = mapTo(frame, local);
    return ResizeEdgesAt(at.x(), at.y(), frame->width(), frame->height(), frame->isMaximized());
}

void CFrameEdgeGrip::mouseMoveEvent(QMouseEvent* event)
{
    setCursor(SizingCursorFor(EdgesAt(event->position().toPoint())));
    QWidget::mouseMoveEvent(event);
}

void CFrameEdgeGrip::mousePressEvent(QMouseEvent* event)
{
    const Qt::Edges edges = EdgesAt(event->position().toPoint());
    QWindow* handle = window()->windowHandle();
    // startSystemResize returns false where the platform cannot do it; the press then takes the
    // ordinary path.
    if (event->button() == Qt::LeftButton && edges && handle && handle->startSystemResize(edges)) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

CFrameEdgeGrips::CFrameEdgeGrips(QWidget* window) : m_pWindow(window)
{
    for (CFrameEdgeGrip*& grip : m_grips)
        grip = new CFrameEdgeGrip(window);
    Layout();
}

void CFrameEdgeGrips::Layout()
{
    const bool sizable = !m_pWindow->isMaximized() && !m_pWindow->isFullScreen();
    const int b = GetSystemMetrics(SM_CXPADDEDBORDER) + GetSystemMetrics(SM_CXSIZEFRAME);
    const int w = m_pWindow->width();
    const int h = m_pWindow->height();
    // The side strips leave out the corners: with b 8 and h 600 they run from 8 to 592.
    const QRect places[] = {{0, 0, w, b}, {0, h - b, w, b}, {0, b, b, h - 2 * b}, {w - b, b, b, h - 2 * b}};
    for (std::size_t i = 0; i < m_grips.size(); ++i) {
        m_grips[i]->setGeometry(places[i]);
        m_grips[i]->setVisible(sizable);
        m_grips[i]->raise();
    }
}
