#pragma once
// The value encodings of the classic files: the two character tables and
// Pascal strings, doubles as 16.16 values, the grey table, point sizes, the
// text style, dimension standard and dimension format records.
//
// Text crosses the classic files in the classic Mac character set. The
// reader's table maps 95 Mac codes to their Windows 1252 letters; the
// writer's table is its exact inverse, so that every byte written through
// one comes back through the other whatever the code page (a Japanese
// double-byte text is carried byte by byte). The 95 pairs leave 18 Windows
// bytes that no Mac code reaches and 18 Mac codes that would reach a letter
// already taken; the reader pairs those up along the cycles the 95 pairs
// form, so the tables are a permutation and its inverse.

#include "kernel/DimFormat.h"
#include "kernel/DimStandard.h"
#include "formats/classic/ClassicBytes.h"
#include "kernel/TextParams.h"
#include "platform/CString.h"
#include "platform/Font.h"

#include <cstdint>

// A file byte as the system's code page has it, and back.
BYTE ClassicReadChar(BYTE fileByte);
BYTE ClassicWriteChar(BYTE systemByte);

// A Pascal string in a slot of slotSize bytes: a length byte and at most
// slotSize - 1 characters through the writer's table, the rest of the slot
// zero. Answers the characters written.
int PutPascalString(RecordImage& image, std::size_t offset, std::size_t slotSize, const CString& text);
// The same into a plain buffer of the slot's size.
int PutPascalString(BYTE* slot, std::size_t slotSize, const CString& text);
// The characters through the reader's table; a length byte beyond the slot
// takes what the slot holds.
CString GetPascalString(const RecordImage& image, std::size_t offset, std::size_t slotSize);

// Doubles of the dimension records as 16.16 values (halves away from zero),
// and back.
Fixed ClassicFixedFromDouble(double v);
double ClassicDoubleFromFixed(Fixed v);

// The colour of a classic grey value: the high byte of its entry of the
// ten-entry grey table for r, g and b. Values of 100 and above take the
// last entry, the darkest grey.
COLORREF ClassicGreyColor(std::uint16_t grey);

// Point sizes cross the files at 96 pixels to the logical inch, so files
// do not depend on the screen: a negative LOGFONT height h is -h x 72 / 96
// points, a positive one stands as it is (up to 32767); a size s reads as
// height -(s x 96 / 72). Both round as MulDiv does, and both keep within
// the 16-bit field, so a size read and written again stays what it was.
std::int16_t ClassicPointSize(LONG height);
LONG ClassicFontHeight(std::int16_t size);

// The style byte: bold (weight 700) 1, italic 2, underline 4.
BYTE ClassicStyleBits(const LOGFONTA& font);

// ClassicTextStyle, 10 bytes in memory order: font number, size, style
// byte, 0, justification, line spacing byte, case byte.
struct ClassicTextStyle {
    std::int16_t fontNumber = 0;
    std::int16_t size = 0;
    BYTE style = 0;
    std::int16_t justification = 0;   // 0 left, 1 centre, -1 right
    BYTE lineSpacing = 253;           // 253 single, 254 one and a half, 255 double
    BYTE textCase = 1;                // 1 as typed, 2 upper, 3 lower, 4 title

    static constexpr std::size_t kSize = 10;
    void Put(RecordImage& image, std::size_t offset) const;
    static ClassicTextStyle Get(const RecordImage& image, std::size_t offset);
};

// The justification, spacing and case codes of text parameters.
std::int16_t ClassicJustification(BYTE hJustify);
BYTE ClassicLineSpacing(std::int16_t spacing);
BYTE ClassicCase(std::int16_t textCase);
BYTE HJustifyFromClassic(std::int16_t code);
std::int16_t LineSpacingFromClassic(BYTE code);
// false when the code names no case (the field is then left as it was).
bool CaseFromClassic(BYTE code, std::int16_t& textCase);

// ClassicDimStandard, 42 bytes: metric flag, five lengths, two
// percentages, three centre-mark lengths.
constexpr std::size_t kClassicDimStandardSize = 42;
void PutDimStandard(RecordImage& image, std::size_t offset, const DimStandard& standard);
DimStandard GetDimStandard(const RecordImage& image, std::size_t offset);
// The conversion steps of one record at the cursor.
class ByteSwapCursor;
void SwapDimStandard(ByteSwapCursor& cursor);

// ClassicDimFormat, 28 bytes: type; text centred, text framed, witness
// lines, the label flag, arrows inside; one unused byte; text display,
// leader, radius symbol, tolerance kind; two tolerances; a 32-bit word that
// says whether a label text follows.
constexpr std::size_t kClassicDimFormatSize = 28;
void PutDimFormat(RecordImage& image, std::size_t offset, const DimFormat& format);
// The label text is empty and the round-off 0: neither is in the record.
DimFormat GetDimFormat(const RecordImage& image, std::size_t offset);
// Whether the record announces a label text (offset 24).
bool DimFormatHasLabel(const DimFormat& format);
void SwapDimFormat(ByteSwapCursor& cursor);
