#pragma once
// The dash editor of Edit Dashed Line Style: the pattern as a bar (dashes
// black, gaps white) at 3 pixels per point under a cursor. Dragging right
// inserts length at the press point, a dash in the lower half and a gap in
// the upper half; dragging left deletes length.

#include "kernel/DashStyle.h"
#include "platform/BackBufferWnd.h"

#include <array>
#include <functional>

// The working copy of a style: the 16 bytes of the record and two spare
// bytes that a drag may fill while the style is longer than 15 lengths.
using DashWorkingCopy = std::array<BYTE, 18>;

// The working copy during a drag from the press position to the position
// p, built from the copy at the press: the press copy again at the press
// position, else the pattern with p - press points of the insert kind put
// in at the press point, or press - p points taken out after p.
DashWorkingCopy RebuildDashStyle(const DashWorkingCopy& press, int pressPosition, int position, bool insertDash);
// The sum of the lengths.
int DashTotal(const DashWorkingCopy& style);
// The number of lengths, within what the copy can hold.
int DashCount(const DashWorkingCopy& style);

class CEditLineStyleWnd : public CBackBufferWnd {
    Q_OBJECT
public:
    static constexpr int kPixelsPerPoint = 3;
    static constexpr int kMaxCount = 14;

    explicit CEditLineStyleWnd(DashWorkingCopy& style, QWidget* parent = nullptr);

    void RecalcTotal();
    int GetTotal() const { return m_total; }
    int GetPosition() const { return m_position; }
    bool IsUpperHalf() const { return m_bUpperHalf; }

    // Run after the working copy changed, when the labels should follow the
    // pointer, and at the end of a drag.
    std::function<void()> m_onStyleChanged;
    std::function<void(bool upper, bool dragging)> m_onLabels;
    std::function<void()> m_onDragEnd;

    // The pointer at a point of the editor (also while the button is down).
    void PointerAt(int x, int y);
    void Press();
    void Release();

protected:
    void OnPaint(CDC& dc) override;
    void changeEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    DashWorkingCopy& m_style;
    DashWorkingCopy m_pressCopy{};
    bool m_bUpperHalf = false;
    bool m_bDragging = false;
    bool m_bInsertDash = true;
    int m_position = 1;
    int m_pressPosition = 1;
    int m_total = 0;
};
