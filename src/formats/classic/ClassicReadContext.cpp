/*
 * Turns the paint, pen, band and font fields of a record into the document's models. Fills and
 * pens choose a paint kind by code, resolve its number through the two virtual import calls and
 * hand the result to SetPaint; a parallel band starts with a fill and reuses its reader. Palette,
 * font maps, element lists and item count come from the context, so they must be filled before
 * records are imported.
 */
#include "formats/classic/ClassicReadContext.h"

#include "kernel/TextParams.h"
#include "platform/BitmapTable.h"

#include <algorithm>
#include <cstring>

namespace {

// Palette numbers from this one on are plain colours.
constexpr std::uint16_t kFirstPlainColorNumber = 500;

} // namespace

COLORREF ClassicReadContext::ImportColor(std::uint16_t number, ULONGLONG at) const
{
    // Numbers count from 1: number 1 becomes index 0 behind the flag, while 500 takes the colour
    // of entry 499 and so needs a palette of at least 500 entries.
    if (number < kFirstPlainColorNumber)
        return COLORREF(kPaletteIndexFlag + (std::int32_t(number) - 1));
    const std::size_t entry = std::size_t(number) - 1;
    // Read as black, the colour would be lost without a word, and the next
    // save would write black in its place.
    if (entry >= m_palette.size())
        throw ClassicFileDamaged(at);
    const PALETTEENTRY& e = m_palette[entry];
    return RGB(e.peRed, e.peGreen, e.peBlue);
}

void ClassicReadContext::ImportPatternNumber(const RecordImage&, std::size_t, std::uint16_t number, BYTE& kind,
                                             std::int32_t& value) const
{
    // No paint is the result set beforehand, so every path that finds nothing can simply return.
    kind = kPaintNone;
    value = 0;
    if (number == 0)
        return;
    // Without a list of items the number indexes m_elementItems directly; a number past its end,
    // or an entry of -1, stays no paint.
    if (m_itemCount < 0) {
        if (number < m_elementItems.size() && m_elementItems[number] >= 0) {
            kind = kPaintPattern;
            value = m_elementItems[number];
        }
        return;
    }
    // With 40 items, number 40 is item 39, but 41 is looked up as element 41: the element number
    // is not reduced by the count.
    if (number <= m_itemCount) {
        kind = kPaintPattern;
        value = std::int32_t(number) - 1;
        return;
    }
    if (number >= m_patternElements.size())
        return;
    if (m_patternElements[number]) {
        kind = kPaintBitmap;
        value = std::int32_t(BitmapTable::Add(*m_patternElements[number]));
    } else if (m_heldPatterns.Holds(number)) {
        kind = kPaintBitmap;
        value = std::int32_t(BitmapTable::Add(m_heldPatterns.Picture(number)));
    }
}

void ClassicReadContext::ImportFill(const RecordImage& record, std::size_t offset, FillModel& fill) const
{
    const std::uint16_t kind = record.Get16(offset);
    const std::uint16_t number = record.Get16(offset + 2);
    BYTE paint = kPaintNone;
    std::int32_t value = 0;
    switch (kind) {
    case 1:
        paint = kPaintColor;
        value = std::int32_t(ImportColor(number, record.FileOffset() + offset + 2));
        break;
    case 2:
        ImportPatternNumber(record, offset + 2, number, paint, value);
        break;
    case 3:
        paint = kPaintColor;
        value = std::int32_t(ClassicGreyColor(number));
        break;
    default:
        break;
    }
    // A kind code not listed above arrives here as no paint. SetPaint gives up a bitmap the fill
    // already owned before it stores the new paint.
    SetPaint(fill, paint, value);
    if (m_opacities)
        fill.m_opacity = record.Get16(offset + 4);
}

void ClassicReadContext::ImportPen(const RecordImage& record, std::size_t offset, PenModel& pen) const
{
    const std::uint16_t width = record.Get16(offset);
    const BYTE position = record.GetByte(offset + 2);
    const BYTE kind = record.GetByte(offset + 3);
    const std::uint16_t flags = record.Get16(offset + 4);
    const std::uint16_t number = record.Get16(offset + 6);
    BYTE paint = kPaintNone;
    std::int32_t value = 0;
    // The codes are not those of a fill: here 2 is grey and 3 a pattern.
    switch (kind) {
    case 1:
        paint = kPaintColor;
        value = std::int32_t(ImportColor(number, record.FileOffset() + offset + 6));
        break;
    case 2:
        paint = kPaintColor;
        value = std::int32_t(ClassicGreyColor(number));
        break;
    case 3:
        ImportPatternNumber(record, offset + 6, number, paint, value);
        break;
    default:
        break;
    }
    SetPaint(pen, paint, value);
    pen.m_endMarks = BYTE(flags & 0xFF);
    // A position the pens do not have reads as centred.
    const int penPosition = position >= 1 && position <= 3 ? position - 1 : kPenCentred;
    const BYTE positionBits = BYTE(penPosition << 4);
    // The top two bits keep what the pen had, the position goes into bits 4 and 5, and bits 8 to
    // 11 of the record's flags become the low four.
    pen.m_flags = BYTE((pen.m_flags & 0xC0) | positionBits | ((flags >> 8) & 0x0F));
    // With the top flag set, the width word is ignored and flag bits 12 and 13 move to bits 5 and
    // 6 of the code: flags 0x9000 give 0xA1. Otherwise the low five bits of the width are the
    // code.
    if (flags & 0x8000)
        pen.m_widthCode = BYTE(0x81 | ((flags >> 7) & 0x60));
    else
        pen.m_widthCode = BYTE(width & 0x1F);
    if (m_opacities)
        pen.m_opacity = record.Get16(offset + 8);
}

void ClassicReadContext::ImportParallel(const RecordImage& record, std::size_t offset, ParallelAttr& attr) const
{
    ImportFill(record, offset, attr.m_fill);
    // The band's width and flags follow its fill.
    const std::size_t at = offset + (m_opacities ? 6 : 4);
    attr.m_width = record.GetS32(at);
    const std::uint16_t flags = record.Get16(at + 4);
    // The alignment is stored in reverse. Flags 0x46, for example, give alignment 3 - 2 = 1, end
    // caps 1 and line joints 1.
    attr.m_alignment = std::int16_t(3 - (flags & 0x03));
    attr.m_endCaps = std::int16_t((flags >> 2) & 0x03);
    attr.m_lineJoints = std::int16_t((flags >> 6) & 0x01);
}

void ClassicReadContext::ImportTextStyle(std::int16_t fontNumber, std::int16_t size, BYTE style,
                                         LOGFONTA& font) const
{
    font.lfHeight = ClassicFontHeight(size);
    font.lfWeight = (style & 1) ? 700 : 400;
    font.lfItalic = (style & 2) ? 1 : 0;
    font.lfUnderline = (style & 4) ? 1 : 0;
    // Clearing the whole name first ends it with a zero, as the copy below fills at most all but
    // the last byte; longer names are cut.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    font.lfCharSet = 0;
    if (const auto face = m_faceNames.find(fontNumber); face != m_faceNames.end())
        std::memcpy(font.lfFaceName, face->second.data(), std::min(face->second.size(), sizeof font.lfFaceName - 1));
    if (const auto set = m_charSets.find(fontNumber); set != m_charSets.end())
        font.lfCharSet = set->second;
}

void ClassicReadContext::ImportTextParams(const ClassicTextStyle& style, TextParams& params) const
{
    ImportTextStyle(style.fontNumber, style.size, style.style, params.m_font);
    params.m_hJustify = HJustifyFromClassic(style.justification);
    params.m_lineSpacing = LineSpacingFromClassic(style.lineSpacing);
    CaseFromClassic(style.textCase, params.m_case);
}
