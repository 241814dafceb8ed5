#pragma once
// Moving or resizing a frameless window by the mouse: the system's own move
// or resize where the platform offers it, else the window follows the mouse
// from the press until the release.

#include <QPoint>
#include <QRect>

class QWidget;

class CMiniFrameDrag {
public:
    // Qt edges for a resize; none for a move.
    void Begin(QWidget* window, QPoint globalPress, Qt::Edges edges);
    // True while the window follows the mouse itself.
    bool IsActive() const { return m_bActive; }
    void Follow(QWidget* window, QPoint global);
    void End() { m_bActive = false; }

private:
    bool m_bActive = false;
    Qt::Edges m_edges;
    QPoint m_press;
    QRect m_start;
};
