/*
 * Paints a framed sample with an optional bitmap in it. UpdateBitmap takes over the bitmap and its
 * placement and asks for a repaint; OnPaint then draws background, frame and bitmap into an
 * off-screen bitmap and copies that to the window in one step.
 */
#include "app/ShowBmpWnd.h"

#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/GDIBitmapDC.h"

#include <algorithm>

CShowBmpWnd::CShowBmpWnd(int placement, QWidget* parent) : CLineWnd(parent), m_placement(placement + 1) {}

CShowBmpWnd::~CShowBmpWnd() = default;

void CShowBmpWnd::UpdateBitmap(int placement, HGDIOBJ bitmap)
{
    m_bitmap.DeleteObject();
    // A bitmap without a positive width is let go at once, so HasBitmap answers false and OnPaint
    // shows the bare frame.
    if (bitmap && m_bitmap.Attach(std::move(bitmap)) && m_bitmap.GetSize().cx <= 0)
        m_bitmap.DeleteObject();
    m_placement = placement;
    Invalidate();
}

void CShowBmpWnd::OnPaint(CDC& dc)
{
    // Composed off screen and shown at once.
    const RECT client = GetClientRect();
    CBitmap offscreen;
    offscreen.CreateCompatibleBitmap(&dc, client.Width(), client.Height());
    CGDIBitmapDC off(&dc, &offscreen);
    off.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
    const RECT area = DrawFramedSample(off, client, GetSysColor(isEnabled() ? COLOR_BTNTEXT : COLOR_BTNSHADOW));
    if (m_bitmap.HasHandle()) {
        const SIZE size = m_bitmap.GetSize();
        // Cropped, not scaled: 40 pixels centred in an area of 100 start at 30, while 120 are cut
        // to 100 and start at 0.
        const int w = std::min<int>(size.cx, area.Width());
        const int h = std::min<int>(size.cy, area.Height());
        POINT at{client.left, client.top};
        if (m_placement == kTopLeft)
            at = POINT{area.left, area.top};
        else if (m_placement == kCentred)
            at = POINT{area.left + (area.Width() - w) / 2, area.top + (area.Height() - h) / 2};
        CGDIBitmapDC bitmap(&dc, &m_bitmap);
        off.BitBlt(at.x, at.y, w, h, &bitmap, 0, 0, SRCCOPY);
    }
    dc.BitBlt(0, 0, client.Width(), client.Height(), &off, 0, 0, SRCCOPY);
}
