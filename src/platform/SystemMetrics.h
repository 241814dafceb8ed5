#pragma once
// The system colours and metrics that windows of the program are laid out
// and painted with, as Windows' GetSysColor and GetSystemMetrics give them:
// the colours are the classic scheme's, the scroll-bar sizes those of the
// style the program's scroll bars are drawn in.

#include "platform/Win32.h"

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_3DLIGHT = 22;

constexpr int SM_CXVSCROLL = 2;   // the width of a vertical scroll bar
constexpr int SM_CYHSCROLL = 3;   // the height of a horizontal scroll bar

// The colour of a display element; black for an element not listed.
COLORREF GetSysColor(int index);
// The size of a display element in pixels; 0 for an element not listed.
int GetSystemMetrics(int index);
