#pragma once
// The Windows logical font record with its byte layout kept: files carry the
// 60 bytes verbatim, so the record is packed and holds the face name as the
// system code page's bytes, zero-padded.

#include "platform/GdiObject.h"
#include "platform/Win32.h"

class QString;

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

// A GDI font made from a logical font. The face is looked up in a table of
// the Windows faces that drawings name ("MS PGothic", "Arial", "Times New
// Roman" ...) and shown in the installed face that stands for it; a face
// the table does not know is used when it is installed, else a face of the
// same kind (Japanese, serif, fixed pitch or sans serif). lfHeight is in
// device pixels: negative the character (em) height, positive the cell
// height, 0 a default size. lfEscapement turns the text counterclockwise in
// tenths of a degree when it is drawn.
class CFont : public CGdiObject {
public:
    BOOL CreateFontIndirect(const LOGFONTA* font);
    BOOL GetLogFont(LOGFONTA* out) const;
};

// What GetTextMetrics reports, in device pixels.
struct TEXTMETRIC {
    LONG tmHeight = 0;             // ascent + descent
    LONG tmAscent = 0;
    LONG tmDescent = 0;
    LONG tmInternalLeading = 0;    // the part of the height above the em
    LONG tmExternalLeading = 0;    // the font's recommended gap between lines
    LONG tmAveCharWidth = 0;
    LONG tmMaxCharWidth = 0;
    LONG tmWeight = 0;
};

// Stock fonts: the DC's initial font, and the interface's default font.
constexpr int SYSTEM_FONT = 13;
constexpr int DEFAULT_GUI_FONT = 17;

// The installed family that stands for a Windows face name (bytes in the
// code page of the character set: 932 for SHIFTJIS_CHARSET, else the
// system's), by the face table above.
QString InstalledFaceFor(const LOGFONTA& font);

// Copies a face name into the record, cut to 31 bytes and zero-padded.
void SetFaceName(LOGFONTA& font, const char* face);

// The description of the stock default GUI font (Windows' DEFAULT_GUI_FONT)
// under the interface language: "MS Shell Dlg" at 8 points for English,
// "MS UI Gothic" at 9 points in the Japanese character set for Japanese, as
// 96 pixels per inch gives them.
LOGFONTA DefaultGuiLogFont();
