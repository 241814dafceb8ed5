/*
 * Feeds a pattern table to the swatch grid: each cell carries its entry's address, which DrawEntry
 * casts back to draw the pattern.
 */
#include "app/PatternOnlyMenu.h"

#include "kernel/PackedDIB.h"
#include "widgets/MenuCells.h"

void CPatternOnlyMenu::Create(CPackedDIB* table, int entryCount, UINT titleId, UINT firstId)
{
    LayoutGrid(table ? entryCount : 0, titleId, firstId, [table](int i) { return LONG_PTR(&table[i]); });
}

bool CPatternOnlyMenu::DrawEntry(CDC& dc, LONG_PTR entryData, const RECT& inside)
{
    return DrawPatternSwatch(dc, *reinterpret_cast<CPackedDIB*>(entryData), inside);
}
