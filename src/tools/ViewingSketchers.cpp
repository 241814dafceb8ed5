/*
 * Tracks three mouse tools that show where the origin or a zoomed window will go. Begin resets or
 * sets up the state, Update turns the logical point into device pixels and recomputes the figure,
 * and Draw only paints what Update left in the members. The origin tool draws a dotted cross, the
 * zoom tool the dragged rectangle with the window that results, and the zoom-in tool a box kept
 * inside the drawing area.
 */
#include "tools/ViewingSketchers.h"

#include "document/SolvaneDoc.h"
#include "document/ZoomCode.h"
#include "platform/DC.h"
#include "platform/Pen.h"
#include "render/Mapper.h"
#include "tools/ToolViewServices.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

namespace {

// The drawing area in drawing pixels.
RECT DrawingArea(IToolViewServices& view)
{
    RECT area = view.GetDrawingAreaRect();
    // The client rectangle is shifted by the scroll origin so that it can be compared with points
    // mapped by LPtoDPPoint.
    const POINT o = view.GetScrollOrigin(true);
    OffsetRect(area, o.x, o.y);
    return area;
}

}  // namespace

// ---- the origin

void COriginSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    Update(start);
}

void COriginSketcher::Update(const LongPoint& point)
{
    m_point = point;
}

void COriginSketcher::Draw(CDC* dc)
{
    const RECT area = DrawingArea(*m_pView);
    POINT p;
    m_pView->GetMapper().LPtoDPPoint(p, m_point);
    CPen dotted(PS_DOT, 1, RGB(0, 0, 0));
    const HGDIOBJ old = dc->SelectObject(&dotted);
    dc->MoveTo(POINT{area.left, p.y});
    dc->LineTo(POINT{area.right, p.y});
    dc->MoveTo(POINT{p.x, area.top});
    dc->LineTo(POINT{p.x, area.bottom});
    // The pen is a local object, so the old one goes back before it is destroyed.
    dc->SelectGdiObject(old);
}

bool COriginSketcher::Complete(CDC* dc, const LongPoint& point)
{
    m_releasedAt = m_msg.pt;
    return CSketcher::Complete(dc, point);
}

// ---- the zoom tool

void CZoomSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    m_anchor = start;
    m_current = start;
    m_hasRect = false;
}

void CZoomSketcher::Update(const LongPoint& point)
{
    m_current = point;
    const CMapper& mapper = m_pView->GetMapper();
    POINT a;
    POINT c;
    mapper.LPtoDPPoint(a, m_anchor);
    mapper.LPtoDPPoint(c, m_current);
    // A movement of at most 5 pixels in both directions counts as no rectangle, and the factor and
    // result keep their former values.
    if (std::abs(a.x - c.x) <= 5 && std::abs(a.y - c.y) <= 5) {
        m_hasRect = false;
        return;
    }
    m_hasRect = true;
    m_dragged = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    const int w = m_dragged.right - m_dragged.left;
    const int h = m_dragged.bottom - m_dragged.top;
    const SIZE client = m_pView->GetClientSize();
    const double W = client.cx;
    const double H = client.cy;
    // A side of no length sets no limit, so the other side decides. Both cannot be zero after the
    // test above.
    double fx = w == 0 ? DBL_MAX : W / w;
    double fy = h == 0 ? DBL_MAX : H / h;
    const CSolvaneDoc& doc = *m_pView->GetDocument();
    const double z = doc.ZoomFactor() != 0.0 ? doc.ZoomFactor() : ZoomCodeToFactor(std::int16_t(doc.ZoomLevel()));
    const double maxFactor = ZoomCodeToFactor(std::int16_t(doc.MaxZoomLevel()));
    // The smaller ratio is taken so that the whole dragged rectangle fits the client area.
    double f = std::min(fx, fy);
    if (f * z > maxFactor) {
        f = maxFactor / z;
    } else if (doc.Resolution() == 72 || doc.Resolution() == 86 || doc.Resolution() == 28) {
        // Rounded down to a tidy magnification: a few significant bits.
        const double K = doc.Resolution() * z;
        // With resolution 72, zoom 1 and a factor of 3.3, the product is 237.6. In 16-bit fixed
        // point it is halved 21 times down to 7, which gives back 224 and a factor of about 3.11.
        std::int64_t L = std::int64_t(K * f * 65536.0 + 0.5);
        int n = 0;
        while (L > 10) {
            L >>= 1;
            ++n;
        }
        f = (double(L) * double(std::int64_t(1) << n) / 65536.0) / K;
    }
    m_factor = f;
    // Capped while still a double, since converting a value beyond the int range is undefined.
    const int vw = int(std::min(W / f, double(INT32_MAX / 2)));
    const int vh = int(std::min(H / f, double(INT32_MAX / 2)));
    m_extraSteps = 0;
    // Counts the whole doublings that fit both ways, up to the highest level: ratios of 9 and 5
    // give two steps.
    while (fx >= 2.0 && fy >= 2.0 && doc.ZoomLevel() + m_extraSteps < doc.MaxZoomLevel()) {
        fx /= 2.0;
        fy /= 2.0;
        ++m_extraSteps;
    }
    // Centred on the dragged rectangle: a width of 100 with a result 130 wide starts 15 pixels
    // further left.
    m_result.left = m_dragged.left + (w - vw) / 2;
    m_result.top = m_dragged.top + (h - vh) / 2;
    m_result.right = m_result.left + vw;
    m_result.bottom = m_result.top + vh;
}

void CZoomSketcher::Draw(CDC* dc)
{
    if (!m_hasRect)
        return;
    dc->DrawFocusRect(m_dragged);
    dc->DrawFocusRect(m_result);
}

// ---- the zoom-in box

void CZoomInSketcher::Begin(CDC* dc, const LongPoint& start)
{
    CSketcher::Begin(dc, start);
    const POINT size = m_pView->GetViewportSize();
    // Half the box size, needed by Update: a viewport 800 wide with a shift of 2 gives 200, so a
    // box 400 wide.
    m_half = POINT{size.x >> m_shift, size.y >> m_shift};
    Update(start);
}

void CZoomInSketcher::Update(const LongPoint& point)
{
    m_centre = point;
    POINT c;
    m_pView->GetMapper().LPtoDPPoint(c, m_centre);
    m_box = RECT{c.x - m_half.x, c.y - m_half.y, c.x + m_half.x, c.y + m_half.y};
    const RECT area = DrawingArea(*m_pView);
    // Right and bottom go first so that left and top win for a box that is too large. In an area
    // from 0 to 500, a box 600 wide is moved to start at -100, then back to 0, and is cut at 500
    // below.
    if (m_box.right > area.right)
        OffsetRect(m_box, area.right - m_box.right, 0);
    if (m_box.bottom > area.bottom)
        OffsetRect(m_box, 0, area.bottom - m_box.bottom);
    if (m_box.left < area.left)
        OffsetRect(m_box, area.left - m_box.left, 0);
    if (m_box.top < area.top)
        OffsetRect(m_box, 0, area.top - m_box.top);
    // A box wider or taller than the drawing area would reach past it, where
    // the clipping takes its sides away and leaves two lines across the
    // page: it is cut to the area. Its top-left corner, where the zoom puts
    // the window, stays where the moves above placed it.
    m_box.right = std::min(m_box.right, area.right);
    m_box.bottom = std::min(m_box.bottom, area.bottom);
}

void CZoomInSketcher::Draw(CDC* dc)
{
    dc->DrawFocusRect(m_box);
}
