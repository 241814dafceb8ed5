/*
 * Paints one-line text, frames, push buttons, menu ticks and tiled bitmaps through the caller's
 * device context. The frames and the tick are built from solid rectangle fills whose right and
 * bottom edges are exclusive. The push-button painter uses FrameRect for its sunken look, and
 * clipped text holds a guard that puts the old clip back.
 */
#include "widgets/WidgetPaint.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/Rgn.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"

#include <algorithm>

namespace {

// Restricts drawing to a rectangle for its life and gives the DC its clip back.
class ClipGuard {
public:
    // The initializer of m_had fills m_saved while computing the flag, so m_saved must stay
    // declared before m_had.
    ClipGuard(CDC& dc, const RECT& rect) : m_dc(dc), m_had(dc.GetClipRgn(m_saved) == 1)
    {
        dc.IntersectClipRect(rect);
    }
    // With no earlier clip, the null region lifts the restriction altogether.
    ~ClipGuard() { m_dc.SelectClipRgn(m_had ? &m_saved : nullptr); }
    ClipGuard(const ClipGuard&) = delete;
    ClipGuard& operator=(const ClipGuard&) = delete;

private:
    CDC& m_dc;
    CRgn m_saved;
    bool m_had;
};

}  // namespace

void DrawTextLine(CDC& dc, const RECT& rect, std::string_view text, UINT flags)
{
    if (flags & kTextOpaque)
        dc.FillSolidRect(rect, dc.GetBkColor());
    TEXTMETRIC tm;
    dc.GetTextMetrics(&tm);
    const int x = (flags & kTextCentre) ? (rect.left + rect.right) / 2 : rect.left;
    // Centred by the font's full height, not the letters' ink: a height of 13 in a rectangle from
    // 0 to 20 starts at 3.
    const int y = (flags & kTextMiddle) ? (rect.top + rect.bottom - int(tm.tmHeight)) / 2 : rect.top;
    CGDITextAlign align(&dc, ((flags & kTextCentre) ? TA_CENTER : TA_LEFT) | TA_TOP);
    CGDIBackMode mode(&dc, (flags & kTextOpaqueCell) ? OPAQUE : TRANSPARENT);
    if (flags & kTextClip) {
        ClipGuard clip(dc, rect);
        dc.TextOut(x, y, text.data(), int(text.size()));
    } else {
        dc.TextOut(x, y, text.data(), int(text.size()));
    }
}

void FrameRect(CDC& dc, const RECT& r, COLORREF color)
{
    // A rectangle with height but no width would otherwise still get one-pixel columns painted
    // beside it.
    if (IsRectEmpty(r))
        return;
    dc.FillSolidRect(RECT{r.left, r.top, r.right, r.top + 1}, color);
    dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, color);
}

void DrawPushButtonFrame(CDC& dc, const RECT& rect, bool pushed)
{
    dc.FillSolidRect(rect, GetSysColor(COLOR_BTNFACE));
    if (pushed) {
        FrameRect(dc, rect, GetSysColor(COLOR_BTNSHADOW));
        return;
    }
    // Light above and left, dark below and right, in two rings.
    auto ring = [&dc](const RECT& r, COLORREF topLeft, COLORREF bottomRight) {
        // The light strips stop one pixel short, leaving the top-right and bottom-left corners to
        // the dark colour.
        dc.FillSolidRect(RECT{r.left, r.top, r.right - 1, r.top + 1}, topLeft);
        dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, topLeft);
        dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
        dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    };
    ring(rect, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    RECT inner = rect;
    InflateRect(inner, -1, -1);
    if (!IsRectEmpty(inner))
        ring(inner, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void DrawMenuCheck(CDC& dc, POINT p, COLORREF color)
{
    // A tick two pixels thick: down from (3, 6) to (5, 8), then up to (9, 4),
    // placed in the middle of the check-mark cell.
    const int cell = GetSystemMetrics(SM_CXMENUCHECK);
    // The tick's coordinates assume a 13-pixel square; a 15-pixel cell shifts them by 1 each way.
    const int ox = p.x + (cell - 13) / 2;
    const int oy = p.y + (cell - 13) / 2;
    static constexpr POINT kTick[] = {{3, 6}, {4, 7}, {5, 8}, {6, 7}, {7, 6}, {8, 5}, {9, 4}};
    for (const POINT& t : kTick) {
        dc.FillSolidRect(RECT{ox + t.x, oy + t.y, ox + t.x + 1, oy + t.y + 2}, color);
    }
}

void TileBitmap(CDC& dc, const RECT& rect, CBitmap& bitmap)
{
    const SIZE size = bitmap.GetSize();
    // With a zero-sized bitmap the loops below would never advance.
    if (size.cx <= 0 || size.cy <= 0 || IsRectEmpty(rect))
        return;
    CGDIBitmapDC source(&dc, &bitmap);
    for (int y = rect.top; y < rect.bottom; y += size.cy) {
        for (int x = rect.left; x < rect.right; x += size.cx) {
            // From 5 to 25 with a bitmap 8 wide, copies start at 5, 13 and 21, the last cut to 4.
            dc.BitBlt(x, y, std::min<int>(size.cx, rect.right - x), std::min<int>(size.cy, rect.bottom - y), &source,
                      0, 0, SRCCOPY);
        }
    }
}
