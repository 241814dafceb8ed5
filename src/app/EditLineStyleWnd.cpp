/*
 * Changes a dash pattern with the mouse. PointerAt turns a pixel position into points, Press saves
 * the pattern, and each later move rebuilds m_style from that saved copy and not from the previous
 * result, so dragging back undoes the change. Release cuts the pattern to kMaxCount segments and
 * tells the owner that the drag is over. m_style belongs to the owner, who must call RecalcTotal
 * after changing it from outside.
 */
#include "app/EditLineStyleWnd.h"

#include "platform/DC.h"
#include "platform/Pen.h"
#include "render/GDI.h"

#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

namespace {

constexpr BYTE kEnd = 0xFF;
// One below kEnd, so that a length is never read as the end mark.
constexpr int kMaxLength = 254;
// The last index of a working copy, and of the press copy's lengths.
constexpr int kLastIndex = 17;
constexpr int kLastPressIndex = 15;

}  // namespace

int DashCount(const DashWorkingCopy& style)
{
    // A count byte larger than the array is cut, so loops up to the count stay inside it.
    return std::min<int>(style[0], kLastIndex);
}

int DashTotal(const DashWorkingCopy& style)
{
    int total = 0;
    for (int i = 1; i <= DashCount(style); ++i)
        total += style[size_t(i)];
    return total;
}

// Dragging left takes out the points between position and pressPosition; dragging right inserts
// that many, as dash or gap. Take 6, 3, 6, 3 pressed at 10, one point into the second dash. Moving
// to 14 gives 6, 3, 10, 3 with insertDash and 6, 3, 1, 4, 5, 3 without. Moving to 4 joins what is
// left of both dashes, 4 + 5, and gives 9, 3.
DashWorkingCopy RebuildDashStyle(const DashWorkingCopy& press, int pressPosition, int position, bool insertDash)
{
    const int P = pressPosition;
    const int p = position;
    // Length i of the press copy; past its 16 bytes the end mark.
    const auto S = [&press](int i) -> int { return i >= 1 && i <= kLastPressIndex ? press[size_t(i)] : kEnd; };
    if (p == P) {
        DashWorkingCopy same = press;
        same[16] = same[17] = kEnd;
        return same;
    }
    DashWorkingCopy W{};
    int c = std::min(p, P);
    int i = 1;
    // c ends as the part of segment i before the lower position. A position on a boundary counts
    // as the end of the segment before it.
    while (i < kLastPressIndex && S(i) != kEnd && S(i) < c) {
        W[size_t(i)] = BYTE(S(i));
        c -= S(i);
        ++i;
    }
    W[size_t(i)] = BYTE(std::clamp(c, 0, kMaxLength));
    int rest = S(i) - c;
    int j = i;
    int w = i;
    if (p < P) {
        int d = P - p;
        if (d <= rest) {
            rest -= d;
        } else {
            d -= rest;
            ++j;
            while (S(j) != kEnd && S(j) < d) {
                d -= S(j);
                ++j;
            }
            rest = std::max(0, S(j) - d);
        }
    } else {
        const bool segmentIsDash = (w % 2) == 1;
        // Points of the segment's own kind lengthen it; the other kind opens a new segment after
        // it.
        if (segmentIsDash != insertDash)
            ++w;
        W[size_t(w)] = BYTE(std::min(W[size_t(w)] + (p - P), kMaxLength));
    }
    // Nothing is left of segment j, so the tail starts with the whole next one.
    if (rest == 0) {
        ++j;
        rest = S(j);
    }
    if (S(j) != kEnd) {
        // The tail joins segment w only when both are dashes or both are gaps; otherwise it takes
        // the next index.
        if ((j % 2) != (w % 2))
            ++w;
        w = std::min(w, kLastIndex);
        W[size_t(w)] = BYTE(std::min(W[size_t(w)] + rest, kMaxLength));
        for (int k = j + 1; k <= kLastPressIndex && S(k) != kEnd && w < 16; ++k)
            W[size_t(++w)] = BYTE(S(k));
    }
    W[0] = BYTE(w);
    for (int k = w + 1; k <= kLastIndex; ++k)
        W[size_t(k)] = kEnd;
    return W;
}

CEditLineStyleWnd::CEditLineStyleWnd(DashWorkingCopy& style, QWidget* parent) : CBackBufferWnd(parent), m_style(style)
{
    // Press uses the position of the last move, so moves must arrive without a button down too.
    setMouseTracking(true);
    RecalcTotal();
}

void CEditLineStyleWnd::RecalcTotal()
{
    m_total = DashTotal(m_style);
}

void CEditLineStyleWnd::OnPaint(CDC& dc)
{
    const RECT client = GetClientRect();
    const int h = client.bottom;
    const QColor face = palette().color(QPalette::Button);
    dc.FillSolidRect(client, RGB(face.red(), face.green(), face.blue()));
    // The pattern: black, with the gaps white inside a one-pixel black rim.
    const int k = kPixelsPerPoint;
    dc.FillSolidRect(RECT{0, h / 2 - 3, k * m_total + 1, h / 2 + 3}, RGB(0, 0, 0));
    int sum = 0;
    for (int i = 1; i <= DashCount(m_style); ++i) {
        const int length = m_style[size_t(i)];
        if (i % 2 == 0)
            dc.FillSolidRect(RECT{k * sum, h / 2 - 2, k * (sum + length), h / 2 + 2}, RGB(255, 255, 255));
        sum += length;
    }
    // The cursor: a line in the half the pointer is in, with a knob on it
    // reaching three pixels past the line's middle (white above, black
    // below).
    const int x = k * m_position;
    const int top = m_bUpperHalf ? 3 : h / 2 + 5;
    const int bottom = m_bUpperHalf ? h / 2 - 5 : h - 3;
    const int middle = (top + bottom) / 2;
    dc.MoveTo(x, top);
    dc.LineTo(x, bottom);
    CGDIStockObject knob(&dc, m_bUpperHalf ? WHITE_BRUSH : BLACK_BRUSH);
    if (m_bUpperHalf)
        dc.RoundRect(RECT{x - 3, top, x + 4, middle + 3}, 8, 10);
    else
        dc.RoundRect(RECT{x - 3, middle - 3, x + 4, bottom}, 8, 10);
}

void CEditLineStyleWnd::changeEvent(QEvent* event)
{
    CBackBufferWnd::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        Invalidate();
}

void CEditLineStyleWnd::PointerAt(int x, int y)
{
    // Outside a drag the position stops at the pattern's end; during one it may pass it, which
    // lengthens the pattern.
    int pos = std::max(1, x / kPixelsPerPoint);
    if (pos > m_total && !m_bDragging)
        pos = m_total;
    if (pos != m_position) {
        m_position = pos;
        if (m_bDragging) {
            m_style = RebuildDashStyle(m_pressCopy, m_pressPosition, pos, m_bInsertDash);
            RecalcTotal();
            if (m_onStyleChanged)
                m_onStyleChanged();
        }
        Invalidate();
    }
    // The half is fixed during a drag, as it chose dash or gap at the press.
    if (!m_bDragging) {
        const bool upper = y < height() / 2;
        if (upper != m_bUpperHalf) {
            m_bUpperHalf = upper;
            Invalidate();
        }
    }
    if (m_onLabels)
        m_onLabels(m_bUpperHalf, m_bDragging);
}

void CEditLineStyleWnd::Press()
{
    std::copy_n(m_style.begin(), 16, m_pressCopy.begin());
    m_pressCopy[16] = m_pressCopy[17] = kEnd;
    m_pressPosition = m_position;
    m_bDragging = true;
    m_bInsertDash = !m_bUpperHalf;
    if (m_onLabels)
        m_onLabels(m_bUpperHalf, true);
}

void CEditLineStyleWnd::Release()
{
    if (!m_bDragging)
        return;
    m_bDragging = false;
    if (m_style[0] > kMaxCount) {
        m_style[0] = kMaxCount;
        m_style[15] = kEnd;
    }
    RecalcTotal();
    Invalidate();
    if (m_onStyleChanged)
        m_onStyleChanged();
    if (m_onLabels)
        m_onLabels(m_bUpperHalf, false);
    // Comes last, when m_style is final, since the dialog compares it with the entry here.
    if (m_onDragEnd)
        m_onDragEnd();
}

void CEditLineStyleWnd::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Press();
}

void CEditLineStyleWnd::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    PointerAt(at.x(), at.y());
}

void CEditLineStyleWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Release();
}
