/*
 * Fills a swatch grid from a table of packed items and runs the command picked. Each entry's data
 * is the address of its table item, which DrawEntry casts back.
 */
#include "widgets/PatternMenu.h"

#include "kernel/PackedItem.h"
#include "platform/CommandRouter.h"
#include "widgets/MenuCells.h"

#include <QCursor>

void CPatternMenu::Create(const CPackedItem* table, int entryCount, UINT titleId, UINT firstId)
{
    LayoutGrid(table ? entryCount : 0, titleId, firstId, [table](int i) { return LONG_PTR(&table[i]); });
}

UINT CPatternMenu::TrackAtCursor(QWidget* owner, const CCommandRouter& router)
{
    // 0 means nothing was chosen, so no command is run.
    const UINT chosen = Track(QCursor::pos() + kSwatchMenuOffset, owner, &router);
    if (chosen)
        router.Execute(chosen);
    return chosen;
}

bool CPatternMenu::DrawEntry(CDC& dc, LONG_PTR entryData, const RECT& inside)
{
    return DrawItemSwatch(dc, *reinterpret_cast<const CPackedItem*>(entryData), inside);
}
