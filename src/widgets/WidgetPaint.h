#pragma once
// Painting helpers shared by the shell's small windows (the sample windows,
// the owner-drawn menus, the small controls and the palette frames): text
// on one line, plain frames, the push-button frame and the menu check mark,
// all through a device context.

#include "platform/Win32.h"

#include <string_view>

class CDC;
class CBitmap;

// How DrawTextLine places its text.
enum TextLineFlags : UINT {
    kTextCentre = 0x01,    // centred horizontally in the rectangle, else at its left
    kTextMiddle = 0x02,    // centred vertically, else at its top
    kTextOpaque = 0x04,    // the rectangle is first filled with the DC's background colour
    kTextClip = 0x08,      // nothing is drawn outside the rectangle
    kTextOpaqueCell = 0x10,   // the text's own cell is filled with the DC's background colour
};

// One line of text (bytes of the system code page) in the DC's font and
// text colour, with a transparent background.
void DrawTextLine(CDC& dc, const RECT& rect, std::string_view text, UINT flags);

// A frame one pixel wide just inside the rectangle; the inside is left alone.
void FrameRect(CDC& dc, const RECT& rect, COLORREF color);

// The system's push-button frame (DrawFrameControl with DFCS_BUTTONPUSH):
// raised, or sunk when pushed; the inside filled with the button face.
// Inactive buttons keep the raised look.
void DrawPushButtonFrame(CDC& dc, const RECT& rect, bool pushed);

// The menu check mark in the colour, in a cell of the check-mark size whose
// top-left corner is given.
void DrawMenuCheck(CDC& dc, POINT topLeft, COLORREF color);

// Copies the bitmap again and again from the rectangle's top-left corner
// over the rectangle, the last row and column cut at its edges.
void TileBitmap(CDC& dc, const RECT& rect, CBitmap& bitmap);
