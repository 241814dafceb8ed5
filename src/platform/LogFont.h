#pragma once
// LOGFONTA: the font description that drawings, reports and settings store as
// its 60 bytes, exactly as Windows lays it out, so files keep it verbatim.
// Mapping it to a screen font happens where text is drawn, not here.

#include "platform/Win32.h"

#include <type_traits>

constexpr int LF_FACESIZE = 32;

// Character sets and weights with Windows' values.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

struct LOGFONTA {
    LONG lfHeight = 0;          // negative: character height; positive: cell height
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};   // zero-padded, system code page

    friend bool operator==(const LOGFONTA&, const LOGFONTA&) = default;
};
static_assert(sizeof(LOGFONTA) == 60 && std::is_trivially_copyable_v<LOGFONTA>,
              "LOGFONTA is stored as its 60 bytes");

// Copies a face name into the record, cut to 31 bytes and zero-padded.
void SetFaceName(LOGFONTA& font, const char* face);

// The description of the stock default GUI font (Windows' DEFAULT_GUI_FONT)
// under the interface language: "MS Shell Dlg" at 8 points for English,
// "MS UI Gothic" at 9 points in the Japanese character set for Japanese, as
// 96 pixels per inch gives them.
LOGFONTA DefaultGuiLogFont();
