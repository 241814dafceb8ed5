/*
 * Lays a palette out as a grid of swatches and turns the chosen item id back into a cell number.
 * Create fills the menu column by column, but numbers the cells along the rows, and DrawItem finds
 * the colour again from the id alone. Create must come before the menu is shown, and the first id
 * must be above 1, the id that the headers share.
 */
#include "widgets/ColorMenu.h"

#include "widgets/MenuCells.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/Palette.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"

#include <QCursor>

namespace {

constexpr UINT kHeaderId = 1;
constexpr int kSwatchWidth = 13;

}  // namespace

void CColorMenu::Create(CPalette* palette, UINT titleId, UINT firstId)
{
    RemoveAllItems();
    m_pPalette = palette;
    m_title = LoadString(titleId);
    m_firstId = firstId;
    m_entries = palette ? palette->GetEntryCount() : 0;
    // The none cell takes a place too, so this is (entries + 1) / 8 rounded up: 15 entries need 2
    // rows, 16 need 3. A null palette leaves one row with the none cell and 7 fillers.
    m_rows = m_entries / kColumns + 1;
    for (int c = 0; c < kColumns; ++c) {
        AppendItem(MF_GRAYED | MF_MENUBREAK, kHeaderId, c == kColumns - 1 ? -1 : 0);
        for (int r = 0; r < m_rows; ++r) {
            // Column 3, row 2 is cell 3 + 8 * 2 = 19, which shows palette entry 18.
            const int k = c + kColumns * r;
            COLORREF rgb = 0;
            if (k >= 1 && k <= m_entries)
                rgb = m_pPalette->ResolveColor(PALETTEINDEX(WORD(k - 1)));
            AppendItem(k > m_entries ? MF_GRAYED : 0, firstId + UINT(k), LONG_PTR(rgb));
        }
    }
}

UINT CColorMenu::TrackAtCursor(QWidget* owner, const CCommandRouter& router)
{
    const UINT chosen = Track(QCursor::pos() + kSwatchMenuOffset, owner, &router);
    if (chosen)
        router.Execute(chosen);
    return chosen;
}

int CColorMenu::ChooseAtCursor(QWidget* owner)
{
    const UINT chosen = Track(QCursor::pos() + kSwatchMenuOffset, owner);
    return chosen ? int(chosen - m_firstId) : -1;
}

void CColorMenu::MeasureItem(MEASUREITEMSTRUCT& item)
{
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    // Windows menus add the check-mark width to an owner-drawn item, so it is taken off here. The
    // -1 that Create puts on the last header marks the wider column.
    item.itemWidth = (item.itemData == -1 ? 17 : 14) - check;
    item.itemHeight = item.itemID == kHeaderId ? 14 : 16;
}

void CColorMenu::DrawItem(DRAWITEMSTRUCT& item)
{
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC& dc = *item.pDC;
    if (item.itemID == kHeaderId) {
        DrawGridTitle(dc, item.rcItem, m_title, 72);
        return;
    }
    const int k = int(item.itemID - m_firstId);
    if (k < 0 || k > m_entries)
        return;   // a filler cell stays empty
    // The palette must be selected before the fill below, which names its colour by palette index.
    const HGDIOBJ oldPalette = dc.SelectPalette(m_pPalette, false);
    const bool checked = item.itemState & ODS_CHECKED;
    const RECT swatch = SwatchRect(item.rcItem, kSwatchWidth);
    DrawSwatchFrame(dc, swatch, (item.itemState & ODS_SELECTED) || checked);
    RECT inside = swatch;
    InflateRect(inside, -1, -1);
    if (k == 0)
        DrawNoneCell(dc, inside, 0);
    else
        dc.FillSolidRect(inside, PALETTEINDEX(WORD(k - 1)));
    if (checked)
        DrawCheckedFrame(dc, swatch, 1);
    if (oldPalette)
        dc.SelectGdiObject(oldPalette);
}
