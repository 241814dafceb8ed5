#pragma once
// The text attributes of text objects and of the document's current text:
// the font, justification, line spacing and case.

#include "platform/Font.h"
#include "platform/Win32.h"

#include <cstdint>

class CArchive;

class TextParams {
public:
    // Mask bits of CopyMasked: which members to copy.
    enum : BYTE {
        kMaskFont = 0x01,
        kMaskHJustify = 0x02,
        kMaskVJustify = 0x04,
        kMaskSpacing = 0x08,
        kMaskCase = 0x10,
    };

    enum HJustify : BYTE { kJustifyLeft = 0, kJustifyCenter = 1, kJustifyRight = 2 };
    enum VJustify : BYTE { kJustifyTop = 0, kJustifyMiddle = 1, kJustifyBottom = 2 };
    enum Spacing : std::int16_t { kSpacingSingle = 0, kSpacingOneAndHalf = 1, kSpacingDouble = 2 };
    enum Case : std::int16_t { kCaseAsTyped = -1, kCaseUpper = 0, kCaseLower = 1, kCaseTitle = 2 };

    // "MS PGothic" at 16 pixels (lfHeight -16), normal weight, the Japanese
    // character set, true-type only, proof quality, variable pitch of the
    // swiss family; left and top, single spacing, case as typed.
    TextParams();

    void CopyMasked(const TextParams& other, BYTE mask);

    friend bool operator==(const TextParams&, const TextParams&) = default;

    LOGFONTA m_font;
    BYTE m_hJustify;
    BYTE m_vJustify;
    std::int16_t m_lineSpacing;
    std::int16_t m_case;
};

// The 60 bytes of the font as they stand, the two justifications (a byte
// each), line spacing and case (int16 each): 66 bytes whatever the document.
CArchive& operator<<(CArchive& ar, const TextParams& params);
CArchive& operator>>(CArchive& ar, TextParams& params);
