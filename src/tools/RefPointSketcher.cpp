/*
 * Tracks one picked point and shows it as a dial of fixed pixel size, independent of zoom. Begin
 * and Update keep it in m_point for the caller; no object is created, and Complete accepts without
 * a further test.
 */
#include "tools/RefPointSketcher.h"

#include "platform/DC.h"
#include "platform/Gdi.h"
#include "platform/Pen.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

namespace {

constexpr int kDialRadius = 19;
constexpr int kRingRadius = kDialRadius + 5;
constexpr int kTickLength = 9;
constexpr int kCross = 4;

void Line(CDC* dc, int x1, int y1, int x2, int y2)
{
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
}

}  // namespace

void CRefPointSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_point = start;
}

bool CRefPointSketcher::Complete(CDC* dc, const LongPoint& point)
{
    CSketcher::Complete(dc, point);
    return true;
}

SketchEvent CRefPointSketcher::ClassifyEvent()
{
    switch (m_msg.message) {
    case WM_MOUSEMOVE:
        return SketchEvent::Update;
    // The second press ends the pick; the release of the first press goes to the base class.
    case WM_LBUTTONDOWN:
        return SketchEvent::Complete;
    default:
        return CSketcher::ClassifyEvent();
    }
}

void CRefPointSketcher::Update(const LongPoint& point)
{
    m_point = point;
}

void CRefPointSketcher::Draw(CDC* dc)
{
    POINT p;
    m_pView->GetMapper().LPtoDPPoint(p, m_point);
    CPen dotted(int(PS_DOT), 1, RGB(0, 0, 0));
    const HGDIOBJ previous = dc->SelectObject(&dotted);
    dc->Ellipse(RECT{p.x - kDialRadius, p.y - kDialRadius, p.x + kDialRadius, p.y + kDialRadius});
    Line(dc, p.x, p.y - kRingRadius, p.x, p.y - kRingRadius - kTickLength);
    Line(dc, p.x, p.y + kRingRadius, p.x, p.y + kRingRadius + kTickLength);
    Line(dc, p.x - kRingRadius, p.y, p.x - kRingRadius - kTickLength, p.y);
    Line(dc, p.x + kRingRadius, p.y, p.x + kRingRadius + kTickLength, p.y);
    // LineTo leaves out its end pixel, so the extra 1 makes the cross reach 4 pixels both ways.
    Line(dc, p.x - kCross, p.y, p.x + kCross + 1, p.y);
    Line(dc, p.x, p.y - kCross, p.x, p.y + kCross + 1);
    // The dotted pen must be deselected before its destructor runs, since GDI does not delete a
    // selected pen.
    dc->SelectGdiObject(previous);
}
