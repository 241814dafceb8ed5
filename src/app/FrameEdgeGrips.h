#pragma once
// The sizing borders of the frameless main window: four transparent strips
// along its edges, above everything else in it, that show the sizing cursor
// of the edge or corner under the pointer and hand a press to the desktop's
// own resize, so snapping and keyboard resizing keep working. They are
// hidden while the window is maximised, which has no sizing borders.

#include <QWidget>

#include <array>

// The cursor that tells which way a press at these edges resizes.
Qt::CursorShape SizingCursorFor(Qt::Edges edges);

class CFrameEdgeGrip : public QWidget {
    Q_OBJECT
public:
    explicit CFrameEdgeGrip(QWidget* window);
    // The edges a press at a point of the strip resizes.
    Qt::Edges EdgesAt(QPoint local) const;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

class CFrameEdgeGrips {
public:
    explicit CFrameEdgeGrips(QWidget* window);
    // Places the strips along the window's edges and above its other
    // children; hides them while it is maximised or full screen. Call after
    // every resize and change of state.
    void Layout();
    // Top, bottom, left, right.
    const std::array<CFrameEdgeGrip*, 4>& Grips() const { return m_grips; }

private:
    QWidget* m_pWindow;
    std::array<CFrameEdgeGrip*, 4> m_grips{};
};
