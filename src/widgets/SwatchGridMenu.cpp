/*
 * Builds a popup grid of swatches, paints its cells and turns a pick into a cell number.
 * LayoutGrid must run before the menu is shown, since painting and choosing decode item ids with
 * the first id it stores. Each entry's data travels in its menu item to DrawEntry.
 */
#include "widgets/SwatchGridMenu.h"

#include "widgets/MenuCells.h"
#include "platform/DC.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"

#include <QCursor>

#include <algorithm>

namespace {

constexpr UINT kHeaderId = 1;
constexpr int kSwatchWidth = 16;

}  // namespace

void CSwatchGridMenu::LayoutGrid(int entryCount, UINT titleId, UINT firstId, const std::function<LONG_PTR(int)>& entryData)
{
    RemoveAllItems();
    entryCount = std::max(entryCount, 0);
    m_firstId = firstId;
    m_itemCount = entryCount + 1;
    m_columns = std::max(8, entryCount / MenuRowsPerColumn());
    const int rows = m_itemCount / 8 + (m_itemCount % m_columns ? 1 : 0);
    for (int c = 0; c < m_columns; ++c) {
        // The last column's header carries -1, which MeasureItem reads to make it 20 wide instead
        // of 17.
        AppendItem(MF_GRAYED | MF_MENUBREAK, kHeaderId, c == m_columns - 1 ? -1 : 0);
        for (int r = 0; r < rows; ++r) {
            // Items are appended column by column but numbered along the rows: with 8 columns,
            // column 2 of row 1 gives k = 10, entry 9.
            const int k = c + m_columns * r;
            if (k >= m_itemCount)
                break;
            AppendItem(0, firstId + UINT(k), k == 0 ? 0 : entryData(k - 1));
        }
    }
    m_title = LoadString(titleId);
}

int CSwatchGridMenu::ChooseAtCursor(QWidget* owner)
{
    const UINT chosen = Track(QCursor::pos() + kSwatchMenuOffset, owner);
    // Track's 0 means no choice, so the first id must not be 0.
    return chosen ? int(chosen - m_firstId) : -1;
}

void CSwatchGridMenu::MeasureItem(MEASUREITEMSTRUCT& item)
{
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    // A Win32 menu adds the check-mark width to an owner-drawn item, so it is taken off here.
    item.itemWidth = (item.itemData == -1 ? 20 : 17) - check;
    item.itemHeight = item.itemID == kHeaderId ? 14 : 20;
}

void CSwatchGridMenu::DrawItem(DRAWITEMSTRUCT& item)
{
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC& dc = *item.pDC;
    if (item.itemID == kHeaderId) {
        DrawGridTitle(dc, item.rcItem, m_title, 80);
        return;
    }
    const int k = int(item.itemID - m_firstId);
    if (k < 0 || k >= m_itemCount)
        return;
    const bool checked = item.itemState & ODS_CHECKED;
    const RECT swatch = SwatchRect(item.rcItem, kSwatchWidth);
    DrawSwatchFrame(dc, swatch, (item.itemState & ODS_SELECTED) || checked);
    RECT inside = swatch;
    InflateRect(inside, -1, -1);
    if (k == 0) {
        DrawNoneCell(dc, inside, 2);
        return;
    }
    // Zero item data skips DrawEntry, and the checked frame follows only when an entry was drawn.
    if (item.itemData && DrawEntry(dc, item.itemData, inside) && checked)
        DrawCheckedFrame(dc, swatch, 1);
}
