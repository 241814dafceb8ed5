#pragma once
// What the two small floating frames share (the palettes' frame and the
// Layers and Library windows' frame): a black caption band 32 pixels high
// that drags the window, a white close cross at its right end, one-pixel
// borders, and the content below.

#include "platform/Win32.h"

class CDC;
class QWidget;

constexpr int kMiniCaptionHeight = 32;
constexpr int kMiniBorder = 1;
// Clicks count as on the band down to here, below its black part.
constexpr int kMiniCaptionClickHeight = 40;
// Windows narrower than this have the narrow close box.
constexpr int kMiniNarrowWidth = 120;

// The close box that takes clicks, and the box the cross is centred in.
int MiniCloseBoxWidth(int windowWidth);
int MiniCrossBoxWidth(int windowWidth);

enum class MiniCaptionHit { None, Close, Drag };
// Where a client point of a window of that size falls.
MiniCaptionHit HitMiniCaption(POINT p, int windowWidth);

// The content area of a window of that size.
RECT MiniContentRect(int windowWidth, int windowHeight);

// The white close cross, centred in its box at the top-right corner.
void DrawMiniCloseCross(CDC& dc, int windowWidth);
