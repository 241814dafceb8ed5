#pragma once
// CAlignmentOptionsWnd: the clickable picture of the Alignment Options
// dialog, a 3 x 3 grid of 20-pixel cells over a picture of an object: the
// four corners (cells 0, 2, 6, 8), the four edges (1 top, 7 bottom, 3 left,
// 5 right) and the centre (4). A click toggles a cell; corners and the
// centre stand alone, edges combine (all four make the centre).

#include "platform/BackBufferWnd.h"

#include <array>
#include <cstdint>
#include <functional>

class CAlignmentOptionsWnd : public CBackBufferWnd {
public:
    // The alignment bits: datum, top, left, bottom, right.
    enum : int { kDatum = 0x01, kTop = 0x02, kLeft = 0x04, kBottom = 0x08, kRight = 0x10, kEdges = 0x1E };
    static constexpr int kCell = 20;

    explicit CAlignmentOptionsWnd(QWidget* parent = nullptr);

    // Marks the cells of the mask's edge bits (the datum bit plays no part);
    // nothing when the cells already show them.
    void SetMask(int mask);
    // The mask's edge bits replaced by those of the marked cells.
    void GetMask(int& mask) const;
    bool IsMarked(int cell) const { return m_cells[cell] != 0; }
    // A click released inside a cell: toggles it and notifies the dialog.
    void ToggleCell(int cell);
    // Called after each change the user makes.
    std::function<void()> m_onChanged;

protected:
    void OnPaint(CDC& dc) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    static QRect PressRect(int cell);
    static int CellAt(const QPoint& p);

    std::array<std::uint8_t, 9> m_cells{};
    // The cell pressed and whether the pointer is inside its press rectangle.
    int m_pressed = -1;
    bool m_pressInside = false;
};
