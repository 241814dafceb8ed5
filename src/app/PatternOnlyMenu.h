#pragma once
// The popup of a document's pattern bitmaps alone (no gradients): a none
// cell and one tile per pattern-table entry, laid out as the fill-item popup
// lays out its grid. The pattern editor copies a pattern from it.
//
// Item ids: the first id is the none cell, first + 1 + i entry i.

#include "widgets/SwatchGridMenu.h"

class CPackedDIB;

class CPatternOnlyMenu : public CSwatchGridMenu {
public:
    CPatternOnlyMenu() = default;
    ~CPatternOnlyMenu() override = default;

    // The table (entryCount entries) is not owned and must outlive the menu.
    void Create(CPackedDIB* table, int entryCount, UINT titleId, UINT firstId);

protected:
    bool DrawEntry(CDC& dc, LONG_PTR entryData, const RECT& inside) override;
};
