#pragma once
// The system colours and metrics that windows of the program are laid out
// and painted with, as Windows' GetSysColor and GetSystemMetrics give them:
// the colours are the classic scheme's, the scroll-bar sizes those of the
// style the program's scroll bars are drawn in.

#include "platform/Win32.h"

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;

constexpr int SM_CXVSCROLL = 2;   // the width of a vertical scroll bar
constexpr int SM_CYHSCROLL = 3;   // the height of a horizontal scroll bar
constexpr int SM_CXBORDER = 5;    // a thin window border
constexpr int SM_CXSIZEFRAME = 32;   // the sizing border of a resizable window
constexpr int SM_CYSIZEFRAME = 33;
constexpr int SM_CXMENUCHECK = 71;   // a menu's check-mark cell
constexpr int SM_CYMENUCHECK = 72;
constexpr int SM_CXPADDEDBORDER = 92;   // the padding added to sizing borders

// The colour of a display element; black for an element not listed.
COLORREF GetSysColor(int index);
// The size of a display element in pixels; 0 for an element not listed.
int GetSystemMetrics(int index);
