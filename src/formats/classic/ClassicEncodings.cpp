/*
 * Converts single values between the drawing's own types and the form they take in classic
 * records: letters, counted strings, fixed-point numbers, greys, font sizes, text styles and the
 * two dimension blocks. Most conversions come as a pair, one for writing and one for reading, and
 * the two must change together. The dimension blocks have a third partner, the Swap functions,
 * whose steps must match the same field widths. Letters go through two 256-entry tables built at
 * compile time, the write table being the inverse of the read table.
 */
#include "formats/classic/ClassicEncodings.h"

#include "formats/classic/ByteSwapCursor.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The 95 Mac codes and the Windows 1252 letters they stand for.
constexpr std::array<std::array<BYTE, 2>, 95> kMacToWindows = {{
    {0x80, 0xC4}, {0x81, 0xC5}, {0x82, 0xC7}, {0x83, 0xC9}, {0x84, 0xD1}, {0x85, 0xD6}, {0x86, 0xDC},
    {0x87, 0xE1}, {0x88, 0xE0}, {0x89, 0xE2}, {0x8A, 0xE4}, {0x8B, 0xE3}, {0x8C, 0xE5}, {0x8D, 0xE7},
    {0x8E, 0xE9}, {0x8F, 0xE8}, {0x90, 0xEA}, {0x91, 0xEB}, {0x92, 0xED}, {0x93, 0xEC}, {0x94, 0xEE},
    {0x95, 0xEF}, {0x96, 0xF1}, {0x97, 0xF3}, {0x98, 0xF2}, {0x99, 0xF4}, {0x9A, 0xF5}, {0x9B, 0xF6},
    {0x9C, 0xFA}, {0x9D, 0xF9}, {0x9E, 0xFB}, {0x9F, 0xFC}, {0xA0, 0x86}, {0xA1, 0xB0}, {0xA4, 0xA7},
    {0xA5, 0x95}, {0xA6, 0xB6}, {0xA7, 0xDF}, {0xA8, 0xAE}, {0xAA, 0x99}, {0xAB, 0xB4}, {0xAC, 0xA8},
    {0xAE, 0xC6}, {0xAF, 0xD8}, {0xB4, 0xA5}, {0xBB, 0xAA}, {0xBC, 0xBA}, {0xBE, 0xE6}, {0xBF, 0xF8},
    {0xC0, 0xBF}, {0xC1, 0xA1}, {0xC2, 0xAC}, {0xC4, 0x83}, {0xC7, 0xAB}, {0xC8, 0xBB}, {0xC9, 0x85},
    {0xCA, 0xA0}, {0xCB, 0xC0}, {0xCC, 0xC3}, {0xCD, 0xD5}, {0xCE, 0x8C}, {0xCF, 0x9C}, {0xD0, 0x96},
    {0xD1, 0x97}, {0xD2, 0x93}, {0xD3, 0x94}, {0xD4, 0x91}, {0xD5, 0x92}, {0xD6, 0xF7}, {0xD8, 0xFF},
    {0xD9, 0x9F}, {0xDB, 0xA4}, {0xDC, 0x8B}, {0xDD, 0x9B}, {0xE0, 0x87}, {0xE1, 0xB7}, {0xE2, 0x82},
    {0xE3, 0x84}, {0xE4, 0x89}, {0xE5, 0xC2}, {0xE6, 0xCA}, {0xE7, 0xC1}, {0xE8, 0xCB}, {0xE9, 0xC8},
    {0xEA, 0xCD}, {0xEB, 0xCE}, {0xEC, 0xCF}, {0xED, 0xCC}, {0xEE, 0xD3}, {0xEF, 0xD4}, {0xF1, 0xD2},
    {0xF2, 0xDA}, {0xF3, 0xDB}, {0xF4, 0xD9}, {0xFC, 0xB8},
}};

// The reader's table: the 95 pairs, the other codes as they are, except
// that a code whose own letter another code already reaches closes the
// cycle of pairs that runs into it, taking the letter no code reaches.
constexpr std::array<BYTE, 256> kReadTable = [] {
    // Starts with each code standing for itself and then lays the pairs over that. This leaves
    // some letters reached by two codes and others by none, which the last loop repairs so that
    // the table can be inverted.
    std::array<BYTE, 256> table{};
    std::array<bool, 256> changed{};
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = BYTE(i);
    for (const auto& pair : kMacToWindows) {
        table[pair[0]] = pair[1];
        changed[pair[0]] = true;
    }
    std::array<bool, 256> reached{};
    for (int i = 0; i < 256; ++i)
        reached[table[size_t(i)]] = true;
    for (int missing = 0; missing < 256; ++missing) {
        if (reached[size_t(missing)])
            continue;
        // The letter no code reaches is itself a changed code; its chain
        // ends at an unchanged code whose letter is taken.
        int code = missing;
        // For example, nothing reaches 0x80. Its chain runs 0x80, 0xC4, 0x83, 0xC9, 0x85, 0xD6,
        // 0xF7 and stops there, since 0xF7 is in no pair as a code; so 0xF7 now reads as 0x80. The
        // step limit only guarantees that the loop ends.
        for (int steps = 0; steps < 256 && changed[size_t(code)]; ++steps)
            code = table[size_t(code)];
        table[size_t(code)] = BYTE(missing);
        changed[size_t(code)] = true;
    }
    return table;
}();

// Inverting works only because no letter appears twice in kReadTable. A repeated letter would lose
// one of its codes and leave another entry at 0.
constexpr std::array<BYTE, 256> kWriteTable = [] {
    std::array<BYTE, 256> table{};
    for (int i = 0; i < 256; ++i)
        table[kReadTable[size_t(i)]] = BYTE(i);
    return table;
}();

// With 256 entries and 256 possible values, finding no repeat also proves that no value is left
// out.
constexpr bool IsPermutation(const std::array<BYTE, 256>& table)
{
    std::array<bool, 256> seen{};
    for (BYTE b : table) {
        if (seen[b])
            return false;
        seen[b] = true;
    }
    return true;
}
// Fails the build if an edit to the pairs breaks the one-to-one mapping. While it holds, a letter
// written and read again comes back unchanged.
static_assert(IsPermutation(kReadTable));
static_assert(kReadTable[0xAF] == 0xD8 && kWriteTable[0xD8] == 0xAF);

// Entries of the grey table; the colour takes the high byte.
constexpr std::array<std::uint16_t, 10> kGreyTable = {0, 58981, 52428, 45874, 39321, 32767, 26214, 19660, 13107, 6553};

// The resolution at which point sizes cross the files.
constexpr int kFilePixelsPerInch = 96;

} // namespace

BYTE ClassicReadChar(BYTE fileByte)
{
    return kReadTable[fileByte];
}

BYTE ClassicWriteChar(BYTE systemByte)
{
    return kWriteTable[systemByte];
}

int PutPascalString(BYTE* slot, std::size_t slotSize, const CString& text)
{
    if (slotSize == 0)
        return 0;
    // The whole slot is cleared first, so the bytes after the text are zero and not leftovers.
    std::memset(slot, 0, slotSize);
    // One byte goes to the count, so a 24-byte slot holds at most 23 letters. Longer text is cut
    // without an error, and the returned number tells how many letters were kept.
    const std::size_t n = std::min<std::size_t>({text.size(), slotSize - 1, 255});
    slot[0] = BYTE(n);
    for (std::size_t i = 0; i < n; ++i)
        slot[1 + i] = ClassicWriteChar(BYTE(text[i]));
    return int(n);
}

int PutPascalString(RecordImage& image, std::size_t offset, std::size_t slotSize, const CString& text)
{
    // The whole slot is required, not just the text's length, because the other overload clears
    // all of it.
    image.Require(offset, slotSize);
    return PutPascalString(image.Data() + offset, slotSize, text);
}

CString GetPascalString(const RecordImage& image, std::size_t offset, std::size_t slotSize)
{
    image.Require(offset, slotSize);
    if (slotSize == 0)
        return {};
    const BYTE* p = image.Data() + offset;
    // The count comes from the file and may be larger than the slot: a count of 200 in a 12-byte
    // slot gives 11 letters.
    const std::size_t n = std::min<std::size_t>(p[0], slotSize - 1);
    CString out(n, '\0');
    for (std::size_t i = 0; i < n; ++i)
        out[i] = char(ClassicReadChar(p[1 + i]));
    return out;
}

Fixed ClassicFixedFromDouble(double v)
{
    return DoubleToFixed(v);
}

double ClassicDoubleFromFixed(Fixed v)
{
    // The value has 16 fraction bits, so 98304 becomes 1.5. A double holds each 32-bit value
    // exactly, so nothing is rounded.
    return double(v) / 65536.0;
}

COLORREF ClassicGreyColor(std::uint16_t grey)
{
    // Ten grey steps share an entry, and values from 100 up take the last one. Grey 25 picks entry
    // 2, 52428, whose high byte is 204; grey 250 is held at entry 9 and gives 25.
    const std::size_t entry = std::min<std::size_t>(grey / 10, kGreyTable.size() - 1);
    const BYTE v = BYTE(kGreyTable[entry] >> 8);
    return RGB(v, v, v);
}

// A negative height is in pixels at 96 to the inch: -16 becomes 16 * 72 / 96 = 12 points, and
// ClassicFontHeight turns 12 back into -16.
std::int16_t ClassicPointSize(LONG height)
{
    // A positive height stands as it is, as far as the 16-bit field goes: a
    // file's negative size reads as a positive height of 4/3 its size, which
    // must not come back wrapped round to another negative size.
    if (height >= 0)
        return std::int16_t(std::min<LONG>(height, INT16_MAX));
    // -height of the most negative LONG does not exist; no font is that large.
    const LONG points = MulDiv(height == INT32_MIN ? INT32_MAX : -height, 72, kFilePixelsPerInch);
    // Very large heights would not fit the 16-bit field, so they stop at 32767.
    return std::int16_t(std::clamp<LONG>(points, 0, INT16_MAX));
}

LONG ClassicFontHeight(std::int16_t size)
{
    // A size of 12 gives -16. A negative size of -12 gives +16, which ClassicPointSize then passes
    // through as 16.
    return -MulDiv(size, kFilePixelsPerInch, 72);
}

BYTE ClassicStyleBits(const LOGFONTA& font)
{
    // Only a weight of exactly 700 counts as bold; 600 or 800 does not. Bold and underlined
    // together give 1 + 4 = 5.
    return BYTE((font.lfWeight == 700 ? 1 : 0) | (font.lfItalic ? 2 : 0) | (font.lfUnderline ? 4 : 0));
}

// The style takes ten bytes. The byte at +5 is written as zero and Get passes over it.
void ClassicTextStyle::Put(RecordImage& image, std::size_t offset) const
{
    image.Put16(offset, std::uint16_t(fontNumber));
    image.Put16(offset + 2, std::uint16_t(size));
    image.PutByte(offset + 4, style);
    image.PutByte(offset + 5, 0);
    image.Put16(offset + 6, std::uint16_t(justification));
    image.PutByte(offset + 8, lineSpacing);
    image.PutByte(offset + 9, textCase);
}

ClassicTextStyle ClassicTextStyle::Get(const RecordImage& image, std::size_t offset)
{
    // The codes are taken as stored, without a range check. Turning them into the program's own
    // values is left to HJustifyFromClassic, LineSpacingFromClassic and CaseFromClassic.
    ClassicTextStyle s;
    s.fontNumber = image.GetS16(offset);
    s.size = image.GetS16(offset + 2);
    s.style = image.GetByte(offset + 4);
    s.justification = image.GetS16(offset + 6);
    s.lineSpacing = image.GetByte(offset + 8);
    s.textCase = image.GetByte(offset + 9);
    return s;
}

std::int16_t ClassicJustification(BYTE hJustify)
{
    switch (hJustify) {
    case TextParams::kJustifyCenter: return 1;
    case TextParams::kJustifyRight: return -1;
    default: return 0;
    }
}

BYTE ClassicLineSpacing(std::int16_t spacing)
{
    switch (spacing) {
    case TextParams::kSpacingOneAndHalf: return 254;
    case TextParams::kSpacingDouble: return 255;
    // Single spacing and any value not named above are written as 253. Reading mirrors this: each
    // code other than 254 and 255 becomes single spacing.
    default: return 253;
    }
}

BYTE ClassicCase(std::int16_t textCase)
{
    switch (textCase) {
    case TextParams::kCaseUpper: return 2;
    case TextParams::kCaseLower: return 3;
    case TextParams::kCaseTitle: return 4;
    default: return 1;
    }
}

BYTE HJustifyFromClassic(std::int16_t code)
{
    switch (code) {
    case 1: return TextParams::kJustifyCenter;
    case -1: return TextParams::kJustifyRight;
    default: return TextParams::kJustifyLeft;
    }
}

std::int16_t LineSpacingFromClassic(BYTE code)
{
    switch (code) {
    case 254: return TextParams::kSpacingOneAndHalf;
    case 255: return TextParams::kSpacingDouble;
    default: return TextParams::kSpacingSingle;
    }
}

bool CaseFromClassic(BYTE code, std::int16_t& textCase)
{
    switch (code) {
    case 1: textCase = TextParams::kCaseAsTyped; return true;
    case 2: textCase = TextParams::kCaseUpper; return true;
    case 3: textCase = TextParams::kCaseLower; return true;
    case 4: textCase = TextParams::kCaseTitle; return true;
    // An unknown code, such as 0 or 5, leaves textCase untouched, so the caller can keep the value
    // it had. Justification and spacing fall back to a default instead.
    default: return false;
    }
}

void PutDimStandard(RecordImage& image, std::size_t offset, const DimStandard& s)
{
    image.Put16(offset, std::uint16_t(s.m_metric));
    // The order of this array is the order in the file, and GetDimStandard must list the same five
    // fields in the same order. They take the longs from +2 to +18.
    const double lengths[5] = {s.m_witnessExtension, s.m_witnessLineGap, s.m_dimensionTextGap, s.m_leaderLength,
                               s.m_outsideLineLength};
    for (int i = 0; i < 5; ++i)
        image.Put32(offset + 2 + 4 * size_t(i), std::uint32_t(ClassicFixedFromDouble(lengths[i])));
    // The two scales are stored as they are, while the lengths around them go through the
    // fixed-point conversion.
    image.Put32(offset + 22, std::uint32_t(s.m_toleranceTextScale));
    image.Put32(offset + 26, std::uint32_t(s.m_toleranceSpaceScale));
    image.Put32(offset + 30, std::uint32_t(ClassicFixedFromDouble(s.m_circleCenterLength)));
    image.Put32(offset + 34, std::uint32_t(ClassicFixedFromDouble(s.m_circleCenterGap)));
    image.Put32(offset + 38, std::uint32_t(ClassicFixedFromDouble(s.m_circleCenterExtension)));
}

DimStandard GetDimStandard(const RecordImage& image, std::size_t offset)
{
    DimStandard s;
    s.m_metric = image.GetS16(offset);
    double* lengths[5] = {&s.m_witnessExtension, &s.m_witnessLineGap, &s.m_dimensionTextGap, &s.m_leaderLength,
                          &s.m_outsideLineLength};
    for (int i = 0; i < 5; ++i)
        *lengths[i] = ClassicDoubleFromFixed(image.GetS32(offset + 2 + 4 * size_t(i)));
    s.m_toleranceTextScale = image.GetS32(offset + 22);
    s.m_toleranceSpaceScale = image.GetS32(offset + 26);
    s.m_circleCenterLength = ClassicDoubleFromFixed(image.GetS32(offset + 30));
    s.m_circleCenterGap = ClassicDoubleFromFixed(image.GetS32(offset + 34));
    s.m_circleCenterExtension = ClassicDoubleFromFixed(image.GetS32(offset + 38));
    return s;
}

void SwapDimStandard(ByteSwapCursor& cursor)
{
    // One short and ten longs make up the 42 bytes that PutDimStandard writes.
    cursor.SwapShorts(1);
    cursor.SwapLongs(10);
}

bool DimFormatHasLabel(const DimFormat& format)
{
    return format.m_showLabel && !format.m_label.empty();
}

void PutDimFormat(RecordImage& image, std::size_t offset, const DimFormat& f)
{
    image.Put16(offset, std::uint16_t(f.m_dimensionType));
    image.PutByte(offset + 2, f.m_textCentered ? 1 : 0);
    image.PutByte(offset + 3, f.m_textFramed ? 1 : 0);
    image.PutByte(offset + 4, f.m_witnessLines ? 1 : 0);
    // This byte keeps the show-label choice even when the label is empty. The long at +24 is set
    // only when there is label text to follow the record.
    image.PutByte(offset + 5, f.m_showLabel ? 1 : 0);
    image.PutByte(offset + 6, f.m_arrowsInside ? 1 : 0);
    image.PutByte(offset + 7, 0);
    image.Put16(offset + 8, std::uint16_t(f.m_textDisplay));
    image.Put16(offset + 10, std::uint16_t(f.m_leader));
    image.Put16(offset + 12, std::uint16_t(f.m_radiusSymbol));
    image.Put16(offset + 14, std::uint16_t(f.m_toleranceKind));
    image.Put32(offset + 16, std::uint32_t(ClassicFixedFromDouble(f.m_tolerance1)));
    image.Put32(offset + 20, std::uint32_t(ClassicFixedFromDouble(f.m_tolerance2)));
    image.Put32(offset + 24, DimFormatHasLabel(f) ? 1 : 0);
}

DimFormat GetDimFormat(const RecordImage& image, std::size_t offset)
{
    DimFormat f;
    f.m_dimensionType = std::clamp<short>(image.GetS16(offset), DimFormat::kLinear, DimFormat::kAngular);
    f.m_textCentered = image.GetByte(offset + 2) != 0;
    f.m_textFramed = image.GetByte(offset + 3) != 0;
    f.m_witnessLines = image.GetByte(offset + 4) != 0;
    f.m_showLabel = image.GetByte(offset + 5) != 0;
    f.m_arrowsInside = image.GetByte(offset + 6) != 0;
    // Choices the file may hold out of range come back as the nearest one
    // the dimensions know.
    f.m_textDisplay = std::clamp<short>(image.GetS16(offset + 8), DimFormat::kHorizontal, DimFormat::kBelow);
    f.m_leader = std::clamp<short>(image.GetS16(offset + 10), DimFormat::kNoLeader, DimFormat::kLeaderRight);
    f.m_radiusSymbol = std::clamp<short>(image.GetS16(offset + 12), DimFormat::kNoSymbol, DimFormat::kSymbolTrailing);
    f.m_toleranceKind = std::clamp<short>(image.GetS16(offset + 14), DimFormat::kNoTolerance, DimFormat::kToleranceLimits);
    f.m_tolerance1 = ClassicDoubleFromFixed(image.GetS32(offset + 16));
    f.m_tolerance2 = ClassicDoubleFromFixed(image.GetS32(offset + 20));
    // The label's text is not part of this block, and the flag at +24 is not looked at here.
    // ReadClassicDimensionLabel fills the label in afterwards.
    f.m_label.clear();
    // The block has no field for the rounding, so a format read from a file starts with 0.
    f.m_roundOff = 0;
    return f;
}

void SwapDimFormat(ByteSwapCursor& cursor)
{
    cursor.SwapShorts(1);
    // The six bytes after the first short are single-byte flags and a zero, which have no byte
    // order. The steps add up to 2 + 6 + 8 + 12 = 28 bytes.
    cursor.Skip(6);
    cursor.SwapShorts(4);
    cursor.SwapLongs(3);
}
