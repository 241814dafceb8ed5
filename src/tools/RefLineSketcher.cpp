/*
 * Tracks a line that creates no object: Complete only reports whether its two points differ.
 */
#include "tools/RefLineSketcher.h"

#include "platform/DC.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

bool CRefLineSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    return m_start != m_end;
}

void CRefLineSketcher::Draw(CDC* dc)
{
    if (m_start == m_end)
        return;
    const CMapper& mapper = m_pView->GetMapper();
    POINT a;
    POINT b;
    mapper.LPtoDPPoint(a, m_start);
    mapper.LPtoDPPoint(b, m_end);
    // Distinct points can fall on one pixel when zoomed out, leaving no direction to extend.
    if (a.x == b.x && a.y == b.y)
        return;
    RECT box;
    dc->GetClipBox(&box);
    if (!ClipLineToRect(a, b, box))
        return;
    dc->MoveTo(a);
    dc->LineTo(b);
}
