#pragma once
// Pictures in the classic files: the pattern list (PATL with its elements
// in PLDT, colour patterns as ppat resources) and the bitmap blocks of
// placed bitmaps, all in the layouts of QuickDraw's PixMap, PixPat and
// ColorTable.
//
// Reading turns every picture into a 32-bit bitmap, as the system keeps
// imported pictures; what a picture claims about its size, rows and colour
// table is checked against the bytes there are.

#include "formats/classic/ClassicContainer.h"
#include "platform/Dib.h"

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Whether a pattern goes into PLDT itself: an 8 x 8 one-bit pattern in black
// (colour 0) and white (colour 1), the only pictures the inline form can
// hold. Any other pattern goes into a ppat resource.
bool IsInlineMonoPattern(const Dib& pattern);
// The element's eight bytes: the complement of the first byte of each row,
// in the bitmap's memory order.
std::array<BYTE, 8> InlinePatternBytes(const Dib& pattern);
// The 8 x 8 one-bit pattern of an element (colour 0 black, colour 1 white).
Dib InlinePatternDib(const BYTE* bytes);

// A ppat resource of a pattern, and the picture of one; none for a pixel
// depth the reader does not take (only 1, 2, 4 and 8 bits through a colour
// table and 32 bits direct).
std::vector<BYTE> BuildColorPattern(const Dib& pattern);
std::optional<Dib> ParseColorPattern(const ClassicResource& resource);

// A bitmap block: its 32-bit length, the PixMap, the rows and the colour
// table (16 zero bytes from 16 bits per pixel on).
std::vector<BYTE> BuildBitmapBlock(const Dib& bitmap);
// The picture of a block at that offset of the file; pixMap false reads the
// one-bit QuickDraw BitMap form. None for a depth the reader does not take.
std::optional<Dib> ParseBitmapBlock(std::span<const BYTE> file, ULONGLONG offset, ULONGLONG length, bool pixMap);

// The pattern resources of a write from its pattern list (element 1 on):
// the document's patterns in table order, then the own pattern bitmaps of
// the objects; an element of no pattern where the list has none.
struct PatternResources {
    std::vector<BYTE> list;                    // PATL 128
    std::vector<BYTE> elements;                // PLDT 128
    std::vector<std::vector<BYTE>> colorPatterns;   // ppat 128, 129, ...
};
// An element of the pattern list to write: its picture, or for an inline
// pattern known without one, the element's eight bytes; neither for an
// element of no pattern.
struct PatternListEntry {
    std::optional<Dib> picture;
    std::optional<std::array<BYTE, 8>> inlineBytes;
};
PatternResources BuildPatternResources(std::span<const PatternListEntry> patterns);

class CVersionDoc;

// Factory pattern i (0 on) as an inline element's eight bytes, where the
// element reads back to that very picture (header, colours and rows alike)
// and the factory's packed block unpacks to it too; none otherwise.
const std::optional<std::array<BYTE, 8>>& FactoryInlineBytes(int i);
// Whether the document's pattern i is factory pattern i as a new drawing
// has it: the shared block itself, with its hash.
bool HoldsFactoryPattern(const CVersionDoc& doc, int i);

// Inline elements a reader need not make pictures of: the document holds,
// at the positions of the first elements, patterns it would read from
// these very bytes (a new drawing's factory patterns, shared by every
// drawing, each of which a read would otherwise copy). By element number.
class HeldPatterns {
public:
    static constexpr std::size_t kElements = 72;   // elements 1 to 71

    void Hold(std::size_t element, const std::array<BYTE, 8>& bytes);
    void Release(std::size_t element);
    bool Holds(std::size_t element) const { return element < kElements && m_held.test(element); }
    bool Holds(std::size_t element, const BYTE* bytes) const;
    // The picture a held element stands for, as the element would be read.
    Dib Picture(std::size_t element) const;

private:
    std::array<std::array<BYTE, 8>, kElements> m_bytes{};
    std::bitset<kElements> m_held;
};

// The elements 1 to 71 that a read may leave without pictures: those of
// the bytes of the factory pattern that the document still holds at the
// element's position. Reading one would make a copy of that very pattern
// and put it in the shared block's place; left alone, the document is the
// same.
HeldPatterns FactoryPatternsHeld(const CVersionDoc& doc);

// The picture element e of a file's pattern list gives the document's
// pattern table: its own, or, for an element left without one, the held
// pattern, unless the document holds that very pattern there still. None
// when there is nothing to take. `scratch` keeps a held picture made here.
const Dib* PictureToTake(const std::vector<std::optional<Dib>>& elements, const HeldPatterns& held, std::size_t e,
                         const CVersionDoc& doc, Dib& scratch);

// The picture of every PLDT element, element 0 (no pattern) included; none
// where an element gives none. An empty list when the file has no PATL.
// With `held`, an inline element of the bytes it holds for its number is
// left without a picture, and `held` is left holding exactly those.
std::vector<std::optional<Dib>> ParsePatternResources(const ClassicResourceBlock& block,
                                                      HeldPatterns* held = nullptr);
