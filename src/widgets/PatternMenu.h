#pragma once
// The popup of a document's fill items: a none cell and one tile per
// pattern or gradient of the item list, under a title. Fill and pen
// patterns, and the pattern editor's lists, are chosen from it.
//
// Item ids: the first id is the none cell, first + 1 + i item i.

#include "widgets/SwatchGridMenu.h"

class CCommandRouter;
class CPackedItem;

class CPatternMenu : public CSwatchGridMenu {
public:
    CPatternMenu() = default;
    ~CPatternMenu() override = default;

    // The table (entryCount items) is not owned and must outlive the menu.
    void Create(const CPackedItem* table, int entryCount, UINT titleId, UINT firstId);

    // Shows the popup beside the cursor with its items updated through the
    // router and runs the chosen command through it; the command, or 0.
    UINT TrackAtCursor(QWidget* owner, const CCommandRouter& router);

protected:
    bool DrawEntry(CDC& dc, LONG_PTR entryData, const RECT& inside) override;
};
