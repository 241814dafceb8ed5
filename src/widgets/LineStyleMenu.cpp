/*
 * Builds an owner-drawn popup from a table of dash records and paints each row from the record
 * whose address travels as the item's data. Create must come first, because it sets the id base
 * that painting and ChooseAtCursor subtract to get a style number. The two tracking methods differ
 * in the result: one runs a command through the router, the other returns an index.
 */
#include "widgets/LineStyleMenu.h"

#include "kernel/DashStyle.h"
#include "platform/Brush.h"
#include "platform/CString.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/DrawPrim.h"
#include "render/GDI.h"
#include "widgets/WidgetPaint.h"

#include <QCursor>

void CLineStyleMenu::Create(const DashStyle* table, UINT firstId, bool includeSolid)
{
    RemoveAllItems();
    m_firstId = firstId;
    if (!table)
        return;
    // Ids keep their distance from firstId even without solid: with firstId 100, style 3 is 103
    // either way.
    for (int i = includeSolid ? 0 : 1; i < kDashStyleCount; ++i)
        AppendItem(0, firstId + UINT(i), LONG_PTR(&table[i]));
}

UINT CLineStyleMenu::TrackAtCursor(QWidget* owner, const CCommandRouter& router)
{
    const UINT chosen = Track(QCursor::pos(), owner, &router);
    if (chosen)
        router.Execute(chosen);
    return chosen;
}

int CLineStyleMenu::ChooseAtCursor(QWidget* owner)
{
    const UINT chosen = Track(QCursor::pos(), owner);
    // Track gives 0 for no choice, so the ids must not include 0; -1 keeps that apart from style
    // 0.
    return chosen ? int(chosen - m_firstId) : -1;
}

void CLineStyleMenu::MeasureItem(MEASUREITEMSTRUCT& item)
{
    item.itemWidth = 135;
    item.itemHeight = 16;
}

void CLineStyleMenu::DrawItem(DRAWITEMSTRUCT& item)
{
    // An action with neither flag, such as a focus change alone, needs no repaint.
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC& dc = *item.pDC;
    const RECT& r = item.rcItem;
    const bool selected = item.itemState & ODS_SELECTED;
    const COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    const COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_MENU);
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    const int index = int(item.itemID - m_firstId);

    CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
    CGDITextColor textColor(&dc, text);
    CGDIBackColor backColor(&dc, back);
    dc.FillSolidRect(r, back);
    CString label;
    if (index == 0)
        label = " P";
    else
        label.Format("%2d", index);
    DrawTextLine(dc, RECT{r.left + check, r.top + 1, r.right, r.bottom}, label, kTextClip);
    if (item.itemState & ODS_CHECKED)
        DrawMenuCheck(dc, POINT{r.left, r.top + 1}, text);

    // The sample: a band one pixel high across the middle, dashed by the
    // record's lengths in pixels, which repeat until the band ends.
    const auto* record = reinterpret_cast<const DashStyle*>(item.itemData);
    const int y = (r.top + r.bottom) / 2;
    const POINT from{r.left + check + 20, y};
    // In a row from 0 to 135 with a 15-pixel check column, the band runs from 35 to 128, which
    // leaves 20 pixels for the number.
    const POINT to{r.right - 7, y};
    if (!record || to.x <= from.x)
        return;
    const DashPattern pattern = MakeDashPattern(*record, [](BYTE pixels) { return int(pixels); });
    // An empty record or a pattern without gaps is filled directly as a plain line.
    if (record->count == 0 || pattern.DrawsSolid()) {
        dc.FillSolidRect(RECT{from.x, y, to.x, y + 1}, text);
        return;
    }
    CBrush brush(text);
    CGDIObject<CBrush> selectBrush(&dc, &brush);
    CDrawPrim prim;
    // The start point and phase are set before stamping, so the dashes begin afresh at the band's
    // left end.
    prim.SetLastEndPoint(from);
    prim.ResetDashPhase();
    prim.StampHairlineDashes(&dc, to, pattern);
}
