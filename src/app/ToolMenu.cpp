/*
 * Builds one menu item for each picture cell of a strip and paints the items as raised buttons.
 * The constructor gives each item its cell index as data, which DrawItem turns back into a source
 * position, and ChooseAt turns the tracked id back into that index.
 */
#include "app/ToolMenu.h"

#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/GDIBitmapDC.h"

CToolMenu::CToolMenu(CBitmap* strip) : m_pStrip(strip)
{
    // Whole cells only: a 70-pixel strip gives 3 items, and a null strip gives none.
    const int cells = strip ? strip->GetSize().cx / kCellWidth : 0;
    for (int i = 0; i < cells; ++i)
        AppendItem(MF_MENUBREAK, kFirstId + UINT(i), i);
}

int CToolMenu::ChooseAt(QPoint screen, QWidget* owner)
{
    return int(Track(screen, owner)) - int(kFirstId);
}

void CToolMenu::MeasureItem(MEASUREITEMSTRUCT& item)
{
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    item.itemWidth = (item.itemData == -1 ? 0 : 26) - check;
    item.itemHeight = 24;
}

void CToolMenu::DrawItem(DRAWITEMSTRUCT& item)
{
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || !m_pStrip)
        return;
    CDC& dc = *item.pDC;
    const bool selected = item.itemState & ODS_SELECTED;
    RECT r = item.rcItem;
    r.left -= 1;
    // A raised button, pressed in while hovered.
    const COLORREF light = GetSysColor(selected ? COLOR_BTNSHADOW : COLOR_BTNHIGHLIGHT);
    const COLORREF dark = GetSysColor(selected ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW);
    dc.FillSolidRect(RECT{r.left, r.top, r.right - 1, r.top + 1}, light);
    dc.FillSolidRect(RECT{r.left, r.top, r.left + 1, r.bottom - 1}, light);
    dc.FillSolidRect(RECT{r.left, r.bottom - 1, r.right, r.bottom}, dark);
    dc.FillSolidRect(RECT{r.right - 1, r.top, r.right, r.bottom}, dark);
    RECT inside = r;
    InflateRect(inside, -1, -1);
    dc.FillSolidRect(inside, GetSysColor(COLOR_MENU));
    const int inset = selected ? 4 : 3;
    CGDIBitmapDC strip(&dc, m_pStrip);
    // Item 2 copies from x = 40; the selected inset of 4 instead of 3 moves the picture one pixel
    // right and down.
    dc.BitBlt(r.left + inset, r.top + inset, kCellWidth, kCellHeight, &strip, kCellWidth * int(item.itemData), 0,
              SRCCOPY);
}
