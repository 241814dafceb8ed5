/*
 * Keeps the box being dragged in m_lastRect and frames it in pixels.
 */
#include "tools/RubberBandSketcher.h"

#include "platform/DC.h"

#include <algorithm>

void CRubberBandSketcher::Draw(CDC* dc)
{
    POINT a;
    POINT b;
    GetPixelCorners(a, b);
    // A drag up or left gives b the smaller values, and an unsorted RECT would count as empty.
    m_lastRect = RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
    if (!IsRectEmpty(m_lastRect))
        dc->DrawFocusRect(m_lastRect);
}

bool CRubberBandSketcher::Complete(CDC* dc, const LongPoint& point)
{
    return CSketcher::Complete(dc, point);
}
