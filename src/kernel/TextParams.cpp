/*
 * Sets the default text attributes, copies chosen ones between two sets, and moves a set through
 * an archive. Writer and reader take the members in the same order with no tag or version between
 * them, so a change to one must be matched in the other, or later members are read from the wrong
 * bytes.
 */
#include "kernel/TextParams.h"

#include "platform/Archive.h"

#include <cstring>

TextParams::TextParams()
    : m_hJustify(kJustifyLeft), m_vJustify(kJustifyTop), m_lineSpacing(kSpacingSingle), m_case(kCaseAsTyped)
{
    m_font.lfHeight = -16;
    m_font.lfWeight = FW_NORMAL;
    m_font.lfCharSet = SHIFTJIS_CHARSET;
    m_font.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    m_font.lfQuality = PROOF_QUALITY;
    m_font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    static constexpr char kFace[] = "MS PGothic";
    std::memcpy(m_font.lfFaceName, kFace, sizeof kFace);
}

// Each bit is tested alone: 0x06 copies both justifications, 0 copies nothing.
void TextParams::CopyMasked(const TextParams& other, BYTE mask)
{
    if (mask & kMaskFont)
        m_font = other.m_font;
    if (mask & kMaskHJustify)
        m_hJustify = other.m_hJustify;
    if (mask & kMaskVJustify)
        m_vJustify = other.m_vJustify;
    if (mask & kMaskSpacing)
        m_lineSpacing = other.m_lineSpacing;
    if (mask & kMaskCase)
        m_case = other.m_case;
}

CArchive& operator<<(CArchive& ar, const TextParams& params)
{
    ar.Write(&params.m_font, sizeof(LOGFONTA));
    return ar << params.m_hJustify << params.m_vJustify << params.m_lineSpacing << params.m_case;
}

CArchive& operator>>(CArchive& ar, TextParams& params)
{
    // Everything is read into locals first, so an exception part-way leaves params as it was.
    LOGFONTA font;
    BYTE hJustify = 0, vJustify = 0;
    std::int16_t lineSpacing = 0, textCase = 0;
    ar.ReadExact(&font, sizeof(LOGFONTA));
    ar >> hJustify >> vJustify >> lineSpacing >> textCase;
    params.m_font = font;
    params.m_hJustify = hJustify;
    params.m_vJustify = vJustify;
    params.m_lineSpacing = lineSpacing;
    params.m_case = textCase;
    return ar;
}
