#include "widgets/EndmarksWnd.h"

#include "widgets/AttributeStrips.h"
#include "platform/DC.h"
#include "platform/Rgn.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"

namespace {

// Each half of the preview: 25 x 11 pixels of a band, the start half from
// x = 2 of the strip, the end half from x = 27.
constexpr int kHalfWidth = 25;
constexpr int kHalfHeight = 11;

}  // namespace

CEndmarksWnd::CEndmarksWnd(QWidget* parent) : CLineWnd(parent)
{
    LoadStripBitmap(kEndmarkStrip, m_strip);
    resize(kWidth, kHeight);
}

CEndmarksWnd::~CEndmarksWnd() = default;

void CEndmarksWnd::SetCaps(DWORD caps)
{
    const BYTE start = BYTE(caps & 0xFF);
    const BYTE end = BYTE((caps >> 16) & 0xFF);
    // The idle updates give the same marks again and again: a repaint for
    // them would wake the idle updates once more, for ever.
    if (start == m_start && end == m_end)
        return;
    m_start = start;
    m_end = end;
    Invalidate();
}

void CEndmarksWnd::OnPaint(CDC& dc)
{
    const RECT client = GetClientRect();
    if (!isEnabled()) {
        dc.FillSolidRect(client, GetSysColor(COLOR_BTNFACE));
        return;
    }
    const RECT area = DrawFramedSample(dc, client, GetSysColor(COLOR_BTNTEXT));
    CGDITextColor text(&dc, GetSysColor(COLOR_BTNTEXT));
    CGDIBackColor back(&dc, GetSysColor(COLOR_WINDOW));
    CGDIBitmapDC strip(&dc, &m_strip);
    // The halves keep to the framed area. A style past the strip's bands
    // finds no pixels and leaves its half white.
    CRgn saved;
    const bool hadClip = dc.GetClipRgn(saved) == 1;
    dc.IntersectClipRect(area);
    dc.BitBlt(area.left, area.top + 1, kHalfWidth, kHalfHeight, &strip, 2, kEndmarkBandHeight * m_start + 1, SRCCOPY);
    dc.BitBlt(area.left + kHalfWidth, area.top + 1, kHalfWidth, kHalfHeight, &strip, 2 + kHalfWidth,
              kEndmarkBandHeight * m_end + 1, SRCCOPY);
    dc.SelectClipRgn(hadClip ? &saved : nullptr);
}
