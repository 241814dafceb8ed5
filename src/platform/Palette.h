#pragma once
// A logical palette: the colours that palette-index colours
// (PALETTEINDEX(i) = 0x01000000 | i) name. A document keeps one; device
// contexts resolve palette-index colours against the one selected in them.

#include "platform/GdiObject.h"

class CPalette : public CGdiObject {
public:
    BOOL CreatePalette(const PALETTEENTRY* entries, int count);

    int GetEntryCount() const;
    // Copies up to count entries from start; returns the number copied.
    UINT GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const;
    UINT SetPaletteEntries(UINT start, UINT count, const PALETTEENTRY* entries);
    BOOL ResizePalette(UINT count);
    // The index of the entry closest to the colour (sum of squared channel
    // differences, first entry on ties); -1 without entries.
    int GetNearestPaletteIndex(COLORREF color) const;

    // The RGB colour of a palette-index colour, black when the index lies
    // outside the palette; other colours come back as they are (top byte cleared).
    COLORREF ResolveColor(COLORREF color) const;
};
