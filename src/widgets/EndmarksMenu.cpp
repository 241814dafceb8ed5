/*
 * Fills an owner-drawn popup with a grid of end marks and turns the user's pick into one number.
 * The constructor packs style and column into each cell's item data, which drawing unpacks again,
 * while the item id carries the same pair for ChooseAtCursor. Item data of -1 marks the spacer,
 * which has no picture.
 */
#include "widgets/EndmarksMenu.h"

#include "widgets/AttributeStrips.h"
#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"

#include <QCursor>

CEndmarksMenu::CEndmarksMenu()
{
    LoadStripBitmap(kEndmarkStrip, m_strip);
    for (int c = 0; c < 3; ++c) {
        // Items are appended column by column, but ids count across the rows: style 5 in column 2
        // gets 33680 + 2 + 15 = 33697, so its index is 17.
        for (int r = 0; r < kEndmarkStyles; ++r)
            AppendItem(r == 0 ? MF_MENUBREAK : 0, kFirstId + UINT(c + 3 * r), (LONG_PTR(r) << 16) | c);
    }
    // An empty fourth column after the grid.
    AppendItem(MF_GRAYED | MF_MENUBREAK, 0, -1);
}

int CEndmarksMenu::ChooseAtCursor(QWidget* owner)
{
    // Zero from Track becomes -1 because index 0 is a real cell: style 0 in the first column.
    const UINT chosen = Track(QCursor::pos(), owner);
    return chosen ? int(chosen - kFirstId) : -1;
}

void CEndmarksMenu::MeasureItem(MEASUREITEMSTRUCT& item)
{
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    item.itemWidth = (item.itemData == -1 ? 0 : 14) - check;
    item.itemHeight = kEndmarkBandHeight;
}

void CEndmarksMenu::DrawItem(DRAWITEMSTRUCT& item)
{
    // The spacer must leave here, before its -1 is unpacked as a row and column.
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) || item.itemData == -1)
        return;
    CDC& dc = *item.pDC;
    const bool selected = item.itemState & ODS_SELECTED;
    const int row = int(item.itemData >> 16);
    const int column = int(item.itemData & 0xFFFF);
    CGDITextColor textColor(&dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    CGDIBackColor backColor(&dc, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU));
    CGDIBitmapDC strip(&dc, &m_strip);
    const RECT& r = item.rcItem;
    const int sourceY = row * kEndmarkBandHeight;
    // Hovering the middle cell lights the whole row: its selection change
    // copies the whole band, over its neighbours' cells.
    if (column == 1 && (item.itemAction & ODA_SELECT)) {
        dc.BitBlt(r.left - 20, r.top, 3 * kEndmarkCellWidth, kEndmarkBandHeight, &strip, 0, sourceY, SRCCOPY);
        return;
    }
    dc.BitBlt(r.left - 2, r.top, kEndmarkCellWidth, kEndmarkBandHeight, &strip, kEndmarkCellWidth * column, sourceY,
              SRCCOPY);
}
