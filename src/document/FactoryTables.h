#pragma once
// The factory contents of a drawing's attribute tables: the 83-colour
// palette, the 71 fill patterns, the 8 gradients and the 16 dash styles that
// a document made from the factory settings starts with. The data stands
// here once; the document and the defaults code look it up.

#include "kernel/DashStyle.h"
#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "platform/Dib.h"
#include "platform/Gdi.h"

#include <array>
#include <cstdint>

constexpr int kFactoryPaletteSize = 83;
constexpr int kFactoryPatternCount = 71;
constexpr int kFactoryGradientCount = 8;

// The palette, entry i addressed by objects as the colour 0x01000000 + i.
const std::array<PALETTEENTRY, kFactoryPaletteSize>& FactoryPalette();

// Pattern i as eight rows of eight pixels from the top, one byte a row, the
// leftmost pixel in the highest bit, a set bit white.
std::uint64_t FactoryPatternRows(int index);
// Pattern i as a bitmap: 8 x 8, one bit per pixel, colour table {black,
// white}. An index outside 0 .. 70 gives an empty bitmap.
Dib FactoryPatternDib(int index);

// The factory patterns packed, with their pixel hashes, made once: every new
// drawing and every document read starts from them. A document's table
// shares these blocks (nothing writes into a shared block; whatever sets a
// pattern makes a block of its own), so a new drawing allocates none. Kept
// for the life of the process, past any document's, so a block can be known
// for one of them by its address.
struct FactoryPattern {
    CPackedDIB packed;
    DWORD hash = 0;
};
const std::array<FactoryPattern, kFactoryPatternCount>& FactoryPatterns();

// Gradient i; an index outside 0 .. 7 gives an empty gradient.
CGradientPack FactoryGradient(int index);

// The 16 dash styles.
const DashTable& FactoryDashTable();
