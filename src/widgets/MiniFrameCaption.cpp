/*
 * Works out the caption geometry of a small frame from the window size alone and paints its close
 * cross; nothing is kept between calls. Hit testing, content area and cross each start from client
 * coordinates with the origin at the top left.
 */
#include "widgets/MiniFrameCaption.h"

#include "platform/DC.h"

#include <algorithm>

int MiniCloseBoxWidth(int windowWidth)
{
    return windowWidth < kMiniNarrowWidth ? 20 : 40;
}

int MiniCrossBoxWidth(int windowWidth)
{
    return windowWidth < kMiniNarrowWidth ? 24 : 40;
}

MiniCaptionHit HitMiniCaption(POINT p, int windowWidth)
{
    // The right and bottom bounds are exclusive: in a window 200 wide, x 160 to 199 closes and 0
    // to 159 drags.
    if (p.y < 0 || p.y >= kMiniCaptionClickHeight || p.x < 0 || p.x >= windowWidth)
        return MiniCaptionHit::None;
    return p.x >= windowWidth - MiniCloseBoxWidth(windowWidth) ? MiniCaptionHit::Close : MiniCaptionHit::Drag;
}

RECT MiniContentRect(int windowWidth, int windowHeight)
{
    // The maxima keep a tiny window's rectangle empty instead of inverted: width 0 gives left 1
    // and right 1.
    return RECT{kMiniBorder, kMiniCaptionHeight, std::max(kMiniBorder, windowWidth - kMiniBorder),
                std::max(kMiniCaptionHeight, windowHeight - kMiniBorder)};
}

void DrawMiniCloseCross(CDC& dc, int windowWidth)
{
    // Two strokes two pixels thick, 8 pixels across, as the close glyph of
    // the system's symbol font draws them at 10 points.
    const int box = MiniCrossBoxWidth(windowWidth);
    const int cx = windowWidth - box / 2;
    const int cy = kMiniCaptionClickHeight / 2;
    const COLORREF white = RGB(255, 255, 255);
    for (int i = 0; i < 8; ++i) {
        dc.FillSolidRect(RECT{cx - 4 + i, cy - 4 + i, cx - 2 + i, cy - 3 + i}, white);
        dc.FillSolidRect(RECT{cx + 2 - i, cy - 4 + i, cx + 4 - i, cy - 3 + i}, white);
    }
}
