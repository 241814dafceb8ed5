#pragma once
// The style of one character of a styled text: its colour and its font.
// Records are compared and stored as their 64 bytes, so two styles are the
// same only when every byte is, the face name's bytes after its terminator
// included: build each from a zero-filled font.

#include "platform/Font.h"
#include "platform/Win32.h"

#include <cstring>

#pragma pack(push, 1)
struct CStyledTextStyle {
    // A COLORREF, or a document palette index flagged with 0x01000000.
    COLORREF m_color = 0;
    LOGFONTA m_font;

    friend bool operator==(const CStyledTextStyle& a, const CStyledTextStyle& b)
    {
        return std::memcmp(&a, &b, sizeof(CStyledTextStyle)) == 0;
    }
};
#pragma pack(pop)
static_assert(sizeof(CStyledTextStyle) == 64);
