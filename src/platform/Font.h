#pragma once
// The Windows logical font record with its byte layout kept: files carry the
// 60 bytes verbatim, so the record is packed and holds the face name as the
// system code page's bytes, zero-padded.

#include "platform/Win32.h"

constexpr int LF_FACESIZE = 32;

#pragma pack(push, 1)
struct LOGFONTA {
    LONG lfHeight = 0;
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
    char lfFaceName[LF_FACESIZE] = {};

    friend bool operator==(const LOGFONTA&, const LOGFONTA&) = default;
};
#pragma pack(pop)
static_assert(sizeof(LOGFONTA) == 60);

// Weights.
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;

// Character sets.
constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE SHIFTJIS_CHARSET = 128;

// Output precision, quality, pitch and family.
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE OUT_TT_ONLY_PRECIS = 7;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE PROOF_QUALITY = 2;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE FIXED_PITCH = 1;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
constexpr BYTE FF_ROMAN = 0x10;
constexpr BYTE FF_SWISS = 0x20;
constexpr BYTE FF_MODERN = 0x30;

// Copies a face name into the record, cut to 31 bytes and zero-padded.
void SetFaceName(LOGFONTA& font, const char* face);

// The description of the stock default GUI font (Windows' DEFAULT_GUI_FONT)
// under the interface language: "MS Shell Dlg" at 8 points for English,
// "MS UI Gothic" at 9 points in the Japanese character set for Japanese, as
// 96 pixels per inch gives them.
LOGFONTA DefaultGuiLogFont();
