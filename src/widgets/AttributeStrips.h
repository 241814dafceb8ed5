#pragma once
// The two monochrome strips that the line-weight and end-mark menus and the
// end-mark preview copy their cells from. They are drawn by the program's
// own line and end-mark drawing, so that what the menus offer looks like
// what the drawing gets.

#include "platform/Win32.h"

#include <array>

class CBitmap;

// 70 x 176: 11 bands of 16 pixels, each a line of one weight with its label.
constexpr UINT kLineWeightStrip = 3046;
constexpr int kLineWeightBands = 11;
constexpr int kLineWeightBandHeight = 16;
// 54 x 208: 16 bands of 13 pixels, one per end-mark style, each a line with
// the style's mark at both ends: the left 18 pixels show the start mark, the
// middle 18 the line, the right 18 the end mark.
constexpr UINT kEndmarkStrip = 3048;
constexpr int kEndmarkStyles = 16;
constexpr int kEndmarkBandHeight = 13;
constexpr int kEndmarkCellWidth = 18;

// The pen width codes of the line-weight bands, top to bottom: hairline,
// 0.5 and 0.75 point, then 1, 2, 3, 5, 7, 9, 11 and 13 points.
const std::array<BYTE, kLineWeightBands>& LineWeightCodes();

// The strip of that id (a monochrome bitmap, set bits white); any other id
// is loaded from the bitmap resources. False when there is no such bitmap.
bool LoadStripBitmap(UINT id, CBitmap& out);
