/*
 * Shows the bands of a strip as menu rows and reports which one was chosen. The constructor cuts
 * the strip into equal bands and gives each item its band number as data, which DrawItem turns
 * back into a row offset in the strip. Both ways of showing the menu go through Track, where 0
 * means no choice, so the first id must not be 0.
 */
#include "widgets/BitmapMenu.h"

#include "widgets/AttributeStrips.h"
#include "widgets/WidgetPaint.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "render/GDIBitmapDC.h"

#include <QCursor>

CBitmapMenu::CBitmapMenu(UINT bitmapId, int itemCount, UINT firstId) : m_firstId(firstId)
{
    // Without a strip or a positive count the menu stays empty; this also keeps the division below
    // from dividing by zero. The line-weight strip gives 176 / 11 = 16 pixels a row.
    if (!LoadStripBitmap(bitmapId, m_strip) || itemCount <= 0)
        return;
    const SIZE size = m_strip.GetSize();
    m_itemHeight = size.cy / itemCount;
    m_itemWidth = size.cx;
    for (int i = 0; i < itemCount; ++i)
        AppendItem(0, firstId + UINT(i), i);
}

UINT CBitmapMenu::TrackAtCursor(QWidget* owner, const CCommandRouter& router)
{
    const UINT chosen = Track(QCursor::pos(), owner, &router);
    if (chosen)
        router.Execute(chosen);
    return chosen;
}

int CBitmapMenu::ChooseAtCursor(QWidget* owner)
{
    const UINT chosen = Track(QCursor::pos(), owner);
    return chosen ? int(chosen - m_firstId) : -1;
}

void CBitmapMenu::MeasureItem(MEASUREITEMSTRUCT& item)
{
    item.itemWidth = m_itemWidth;
    item.itemHeight = m_itemHeight;
}

void CBitmapMenu::DrawItem(DRAWITEMSTRUCT& item)
{
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC& dc = *item.pDC;
    const RECT& r = item.rcItem;
    const bool selected = item.itemState & ODS_SELECTED;
    const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    dc.FillSolidRect(r, back);
    if (item.itemState & ODS_CHECKED)
        DrawMenuCheck(dc, POINT{r.left, r.top + 1}, text);
    // The strip is monochrome: its ink takes the text colour, the rest the
    // background.
    CGDITextColor textColor(&dc, text);
    CGDIBackColor backColor(&dc, back);
    CGDIBitmapDC strip(&dc, &m_strip);
    // The column left of the band is kept for the check mark. With 16-pixel rows, band 3 is copied
    // from row 48 of the strip.
    dc.BitBlt(r.left + check, r.top, m_itemWidth, m_itemHeight, &strip, 0, int(item.itemData) * m_itemHeight,
              SRCCOPY);
}
