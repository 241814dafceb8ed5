/*
 * Keeps nine cell marks that stand for a set of edge bits, draws them over a sketched object and
 * lets the left button change them. SetMask and GetMask translate between bits and marks, and
 * ToggleCell holds the rule for which marks may stand together. The mouse handlers share m_pressed
 * and m_pressInside: a press records the cell, moves update the inside flag, and a release inside
 * the same cell toggles it. Changes lead to Invalidate, and OnPaint rebuilds the picture from the
 * marks and the pressed state.
 */
#include "tools/AlignmentOptionsWnd.h"

#include "platform/DC.h"
#include "platform/Pen.h"
#include "render/GDI.h"

#include <QEvent>
#include <QMouseEvent>

namespace {

constexpr int kSize = 61;
constexpr int kEdgeCells[] = {1, 3, 5, 7};

COLORREF ColorOf(const QColor& color)
{
    return RGB(BYTE(color.red()), BYTE(color.green()), BYTE(color.blue()));
}

}  // namespace

CAlignmentOptionsWnd::CAlignmentOptionsWnd(QWidget* parent) : CBackBufferWnd(parent)
{
    setFixedSize(kSize, kSize);
}

void CAlignmentOptionsWnd::SetMask(int mask)
{
    // Comparing through GetMask lets two ways of marking the same bits count as equal. Top and
    // left marked as edges (cells 1 and 3) read the same as corner 0, so setting that mask again
    // leaves the user's two edges as they are.
    int shown = 0;
    GetMask(shown);
    if ((mask & kEdges) == (shown & kEdges))
        return;
    m_cells.fill(0);
    const bool top = mask & kTop;
    const bool left = mask & kLeft;
    const bool bottom = mask & kBottom;
    const bool right = mask & kRight;
    if ((mask & kEdges) == kEdges)
        m_cells[4] = 1;
    else if (top && left)
        m_cells[0] = 1;
    else if (top && right)
        m_cells[2] = 1;
    else if (bottom && left)
        m_cells[6] = 1;
    else if (bottom && right)
        m_cells[8] = 1;
    else {
        m_cells[1] = top;
        m_cells[7] = bottom;
        m_cells[3] = left;
        m_cells[5] = right;
    }
    Invalidate();
}

void CAlignmentOptionsWnd::GetMask(int& mask) const
{
    mask &= ~kEdges;
    if (m_cells[4]) {
        mask = kEdges;
        return;
    }
    static constexpr int kRowBits[] = {kTop, 0, kBottom};
    static constexpr int kColumnBits[] = {kLeft, 0, kRight};
    // Row and column each add their own bit, and the middle row or column adds 0. Cell 2 is row 0,
    // column 2 and gives kTop | kRight = 0x12; cell 7 is row 2, column 1 and gives kBottom alone.
    for (int cell = 0; cell < 9; ++cell)
        if (m_cells[cell])
            mask |= kRowBits[cell / 3] | kColumnBits[cell % 3];
}

void CAlignmentOptionsWnd::ToggleCell(int cell)
{
    if (cell < 0 || cell > 8)
        return;
    m_cells[cell] = m_cells[cell] ? 0 : 1;
    if (m_cells[cell]) {
        // Corners have an even row and an even column: cell 6 is row 2, column 0. Cell 7 is row 2,
        // column 1, so it is an edge and may share the picture with other edges.
        const bool alone = cell == 4 || ((cell % 3) % 2 == 0 && (cell / 3) % 2 == 0);
        if (alone) {
            m_cells.fill(0);
            m_cells[cell] = 1;
        } else {
            // The fourth edge turns into the centre mark, so the full set of edges is held as cell
            // 4 and not as four marks.
            bool allEdges = true;
            for (int edge : kEdgeCells)
                allEdges = allEdges && m_cells[edge];
            if (allEdges) {
                m_cells.fill(0);
                m_cells[4] = 1;
            } else {
                // An edge removes a corner or centre mark but leaves the other edges standing.
                for (int other : {0, 2, 4, 6, 8})
                    m_cells[other] = 0;
            }
        }
    }
    Invalidate();
    // SetMask does not call this, so a handler may set masks from here without being called again.
    if (m_onChanged)
        m_onChanged();
}

// QRect built from two points includes both of them, so the rectangle is 18 pixels wide and high.
// Cell 5 covers x 42 to 59 and y 22 to 39, which leaves the dotted borders free.
QRect CAlignmentOptionsWnd::PressRect(int cell)
{
    const int x = (cell % 3) * kCell;
    const int y = (cell / 3) * kCell;
    return QRect(QPoint(x + 2, y + 2), QPoint(x + 19, y + 19));
}

int CAlignmentOptionsWnd::CellAt(const QPoint& p)
{
    const int cx = p.x() / kCell;
    const int cy = p.y() / kCell;
    // Division rounds towards zero, so -5 / 20 is 0 and negative positions need their own test.
    // Pixel 60, the last of the 61, gives 3 and belongs to no cell.
    if (p.x() < 0 || p.y() < 0 || cx > 2 || cy > 2)
        return -1;
    return cy * 3 + cx;
}

void CAlignmentOptionsWnd::OnPaint(CDC& dc)
{
    const bool enabled = isEnabled();
    const COLORREF ink = ColorOf(enabled ? palette().color(QPalette::WindowText) : palette().color(QPalette::Mid));
    dc.FillSolidRect(GetClientRect(), ColorOf(palette().color(QPalette::Base)));
    // The object: a box whose corners, edges and centre the cells stand on.
    {
        CPen pen(PS_SOLID, 1, ink);
        CGDIObject<CPen> selectedPen(&dc, &pen);
        CGDIStockObject hollow(&dc, NULL_BRUSH);
        // Rectangle leaves out the right and bottom edge, so the box is drawn from 10 to 50. Its
        // corners and edge middles fall at 10, 30 and 50, the middle of the cells.
        dc.Rectangle(RECT{10, 10, 51, 51});
    }
    // The cell borders, dotted: every third pixel from the window's edge.
    for (int i = 1; i < 3; ++i) {
        for (int t = 0; t < kSize; t += 3) {
            dc.SetPixel(i * kCell, t, ink);
            dc.SetPixel(t, i * kCell, ink);
        }
    }
    if (!enabled)
        return;
    // A marked cell shows inverted; the pressed cell shows the other way
    // while the pointer stays in it.
    const COLORREF highlight = ColorOf(palette().color(QPalette::Highlight));
    for (int cell = 0; cell < 9; ++cell) {
        const bool pressed = cell == m_pressed && m_pressInside;
        if (bool(m_cells[cell]) != pressed) {
            const QRect r = PressRect(cell);
            // RECT excludes its right and bottom, while QRect includes them, hence the + 1.
            dc.FillSolidRect(RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1}, highlight);
        }
    }
}

void CAlignmentOptionsWnd::changeEvent(QEvent* event)
{
    // OnPaint takes its colours from the palette and the enabled state, so a change of either
    // needs a new picture.
    CBackBufferWnd::changeEvent(event);
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        Invalidate();
}

void CAlignmentOptionsWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press on a cell's border still records the cell, with the inside flag false; moving into
    // the rectangle before the release then counts as a click.
    m_pressed = CellAt(event->position().toPoint());
    m_pressInside = m_pressed >= 0 && PressRect(m_pressed).contains(event->position().toPoint());
    Invalidate();
}

void CAlignmentOptionsWnd::mouseMoveEvent(QMouseEvent* event)
{
    if (m_pressed < 0)
        return;
    const bool inside = PressRect(m_pressed).contains(event->position().toPoint());
    if (inside != m_pressInside) {
        m_pressInside = inside;
        Invalidate();
    }
}

void CAlignmentOptionsWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_pressed < 0)
        return;
    const int cell = m_pressed;
    const bool inside = PressRect(cell).contains(event->position().toPoint());
    // The press is ended before ToggleCell runs, so the handler it calls finds no cell pressed and
    // the next paint shows the plain mark.
    m_pressed = -1;
    m_pressInside = false;
    if (inside)
        ToggleCell(cell);
    else
        Invalidate();
}
