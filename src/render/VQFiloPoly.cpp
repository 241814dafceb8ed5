/*
 * Collects two polylines and draws them as one filled polygon or, in line mode, as the first
 * polyline with the DC's pen. Both Add methods go through addPoint, which widens the bounds, drops
 * repeated points, merges straight runs and lets FlushIfFull draw and restart a piece that has
 * grown too long. Draw does not empty the collector, so Reset has to come before an unrelated
 * piece. The offset is added only when drawing or testing against the visible box; stored points
 * and bounds are kept without it.
 */
#include "render/VQFiloPoly.h"

#include "platform/DC.h"
#include "platform/Rgn.h"
#include "render/DrawContext.h"

#include <algorithm>
#include <cstdint>

namespace {

bool sameSign(std::int64_t a, std::int64_t b)
{
    return (a < 0) == (b < 0);
}

// p continues the run prev-last: on its line and in the same direction on
// both axes.
bool continuesRun(POINT prev, POINT last, POINT p)
{
    // The cross product tests the line, the signs the direction: after (0,0) and (10,0), the point
    // (20,0) continues the run, while (5,0) turns back (-10 against 5) and is kept as a point of
    // its own. Differences and products are 64-bit so that far-off coordinates do not overflow.
    const std::int64_t ay = std::int64_t(prev.y) - last.y;
    const std::int64_t ax = std::int64_t(prev.x) - last.x;
    const std::int64_t by = std::int64_t(last.y) - p.y;
    const std::int64_t bx = std::int64_t(last.x) - p.x;
    return ay * bx == ax * by && sameSign(ay, by) && sameSign(ax, bx);
}

} // namespace

CVQFiloPoly::CVQFiloPoly(bool lineMode) : m_lineMode(lineMode) {}

CVQFiloPoly::~CVQFiloPoly() = default;

void CVQFiloPoly::Reset()
{
    // The offset and the visible box outlive a reset. The bounds need no clearing, as the next
    // include overwrites them while m_anyPoint is false.
    m_first.clear();
    m_second.clear();
    m_lastFirst = POINT{};
    m_lastSecond = POINT{};
    m_anyPoint = false;
}

void CVQFiloPoly::SetVisibleBox(const RECT& box)
{
    // A pixel is filled when its centre lies inside the band, and a line of
    // the thin pen reaches its neighbours: a margin of a few pixels keeps
    // every piece that can touch the box.
    constexpr std::int64_t margin = 4;
    m_hasBox = true;
    m_boxLeft = std::int64_t(box.left) - margin;
    m_boxTop = std::int64_t(box.top) - margin;
    m_boxRight = std::int64_t(box.right) + margin;
    m_boxBottom = std::int64_t(box.bottom) + margin;
}

bool CVQFiloPoly::AllOffTheBox(std::initializer_list<POINT> points) const
{
    if (!m_hasBox || points.size() == 0)
        return false;
    // Each bit is one side of the box, and the AND keeps the sides that all points lie beyond. A
    // point to the left (1) and one to the right (2) leave 0, since a line between them may cross
    // the box; left (1) and top-left (5) leave 1.
    unsigned common = 15;
    for (const POINT p : points) {
        const std::int64_t x = std::int64_t(p.x) + m_offset.x;
        const std::int64_t y = std::int64_t(p.y) + m_offset.y;
        common &= (x < m_boxLeft ? 1u : 0u) | (x > m_boxRight ? 2u : 0u) | (y < m_boxTop ? 4u : 0u) |
                  (y > m_boxBottom ? 8u : 0u);
    }
    return common != 0;
}

bool CVQFiloPoly::BoundsOffTheBox(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) const
{
    if (!m_hasBox)
        return false;
    return right + m_offset.x < m_boxLeft || left + m_offset.x > m_boxRight || bottom + m_offset.y < m_boxTop ||
           top + m_offset.y > m_boxBottom;
}

void CVQFiloPoly::SkipPiece(POINT firstSideStart, CDrawContext& ctx)
{
    if (m_lineMode)
        ctx.GetDC()->MoveTo(firstSideStart.x + m_offset.x, firstSideStart.y + m_offset.y);
}

void CVQFiloPoly::include(POINT p)
{
    if (!m_anyPoint) {
        m_anyPoint = true;
        m_minX = m_maxX = p.x;
        m_minY = m_maxY = p.y;
        return;
    }
    m_minX = std::min<std::int64_t>(m_minX, p.x);
    m_maxX = std::max<std::int64_t>(m_maxX, p.x);
    m_minY = std::min<std::int64_t>(m_minY, p.y);
    m_maxY = std::max<std::int64_t>(m_maxY, p.y);
}

bool CVQFiloPoly::offTheBox() const
{
    if (!m_hasBox || !m_anyPoint)
        return false;
    return m_maxX + m_offset.x < m_boxLeft || m_minX + m_offset.x > m_boxRight || m_maxY + m_offset.y < m_boxTop ||
           m_minY + m_offset.y > m_boxBottom;
}

void CVQFiloPoly::addPoint(std::vector<POINT>& side, POINT& last, POINT p, CDrawContext& ctx)
{
    include(p);
    if (!side.empty() && p == last) {
        FlushIfFull(ctx);
        return;
    }
    if (side.size() >= 2 && continuesRun(side[side.size() - 2], side.back(), p)) {
        side.back() = p;
        last = p;
        return;
    }
    side.push_back(p);
    last = p;
    FlushIfFull(ctx);
}

void CVQFiloPoly::AddFirstSidePoint(POINT p, CDrawContext& ctx)
{
    addPoint(m_first, m_lastFirst, p, ctx);
}

void CVQFiloPoly::AddSecondSidePoint(POINT p, CDrawContext& ctx)
{
    addPoint(m_second, m_lastSecond, p, ctx);
}

void CVQFiloPoly::SetOffset(POINT offset)
{
    m_offset = offset;
}

void CVQFiloPoly::FlushIfFull(CDrawContext& ctx)
{
    if (m_first.size() <= kFlushPoints && m_second.size() <= kFlushPoints)
        return;
    // Reset clears the last points, so they are saved first and then begin the next piece; without
    // them a gap would show between the two pieces.
    const POINT first = m_lastFirst;
    const POINT second = m_lastSecond;
    Draw(ctx);
    Reset();
    m_first.push_back(first);
    m_lastFirst = first;
    m_second.push_back(second);
    m_lastSecond = second;
    include(first);
    include(second);
}

void CVQFiloPoly::Draw(CDrawContext& ctx)
{
    if (m_first.empty() || m_second.empty())
        return;
    CDC* dc = ctx.GetDC();
    if (offTheBox()) {
        // Nothing of it shows; the lines would have left the pen at the
        // first side's first point.
        if (m_lineMode)
            dc->MoveTo(m_first.front().x + m_offset.x, m_first.front().y + m_offset.y);
        return;
    }
    if (m_lineMode) {
        // Drawn from the last point back to the first, so the pen ends where the branch above and
        // SkipPiece also put it.
        const POINT start = m_first.back();
        dc->MoveTo(start.x + m_offset.x, start.y + m_offset.y);
        for (size_t i = m_first.size(); i-- > 0;)
            dc->LineTo(m_first[i].x + m_offset.x, m_first[i].y + m_offset.y);
        return;
    }
    // Going back along the second side and forward along the first makes one outline round the
    // band; the polygon closes itself between the two sides' last points.
    std::vector<POINT> figure;
    figure.reserve(m_first.size() + m_second.size());
    for (size_t i = m_second.size(); i-- > 0;)
        figure.push_back(m_second[i]);
    figure.insert(figure.end(), m_first.begin(), m_first.end());
    CRgn region;
    region.CreatePolygonRgn(figure.data(), int(figure.size()), ALTERNATE);
    if (m_offset.x != 0 || m_offset.y != 0)
        region.OffsetRgn(m_offset.x, m_offset.y);
    ctx.FillWithPenPaint(&region);
}
