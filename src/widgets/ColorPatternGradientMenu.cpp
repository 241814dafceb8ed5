/*
 * Builds a menu of two stacked grids, colours above and fill items below, that share their
 * columns. Create sets the column count and appends, for each column, a colour header, its colour
 * cells, a second header and its pattern cells. DrawItem tells the parts apart by id range, so the
 * two ranges must not overlap and both must start above 9, the last id kept for headers. Pattern
 * cells carry a pointer into the caller's table, which is read again at each drawing.
 */
#include "widgets/ColorPatternGradientMenu.h"

#include "kernel/PackedItem.h"
#include "platform/CommandRouter.h"
#include "platform/DC.h"
#include "platform/Palette.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "widgets/MenuCells.h"
#include "widgets/WidgetPaint.h"

#include <QCursor>

#include <algorithm>

namespace {

// The headers of the first column carry the titles; the others draw nothing.
constexpr UINT kColorTitleId = 1;
constexpr UINT kPatternTitleId = 2;
constexpr UINT kColorHeaderId = 5;
constexpr UINT kPatternHeaderId = 6;
constexpr UINT kLastHeaderId = 9;
constexpr int kColorSwatchWidth = 13;
constexpr int kPatternSwatchWidth = 16;

}  // namespace

void CColorPatternGradientMenu::Create(CPalette* palette, UINT colorTitleId, UINT firstColorId,
                                       const CPackedItem* table, int entryCount, UINT patternTitleId,
                                       UINT firstPatternId)
{
    RemoveAllItems();
    if (!table)
        entryCount = 0;
    entryCount = std::max(entryCount, 0);
    m_pPalette = palette;
    m_firstColorId = firstColorId;
    m_firstPatternId = firstPatternId;
    m_colorTitle = LoadString(colorTitleId);
    m_patternTitle = LoadString(patternTitleId);
    m_entries = palette ? palette->GetEntryCount() : 0;
    // Counts the none cell, so even an empty or null table gives one pattern item. m_entries above
    // does not count its own none cell, which is why the row and range calculations of the two
    // parts differ.
    m_patternItems = entryCount + 1;

    const int rowsPerColumn = MenuRowsPerColumn();
    // The larger part decides how wide the menu gets, with 8 as the least: at 40 rows a column,
    // 400 colours give 10 columns.
    m_columns = std::max({8, m_entries / rowsPerColumn, m_patternItems / rowsPerColumn});
    const int colorRows = m_entries / m_columns + 1;
    // Rounds up: 17 pattern items in 8 columns take 3 rows.
    const int patternRows = m_patternItems / m_columns + (m_patternItems % m_columns ? 1 : 0);
    for (int c = 0; c < m_columns; ++c) {
        AppendItem(MF_GRAYED | MF_MENUBREAK, c == 0 ? kColorTitleId : kColorHeaderId, c == m_columns - 1 ? -1 : 0);
        for (int r = 0; r < colorRows; ++r) {
            const int k = c + m_columns * r;
            COLORREF rgb = 0;
            if (k >= 1 && k <= m_entries)
                rgb = m_pPalette->ResolveColor(PALETTEINDEX(WORD(k - 1)));
            // Cells past the palette are still added, greyed, so that each column has the same
            // number of colour rows and the pattern headers below line up.
            AppendItem(k > m_entries ? MF_GRAYED : 0, firstColorId + UINT(k), LONG_PTR(rgb));
        }
        AppendItem(MF_GRAYED, c == 0 ? kPatternTitleId : kPatternHeaderId, 0);
        for (int r = 0; r < patternRows; ++r) {
            const int k = c + m_columns * r;
            // No filler is needed here, since nothing follows the patterns in a column.
            if (k >= m_patternItems)
                break;
            AppendItem(0, firstPatternId + UINT(k), k == 0 ? 0 : LONG_PTR(&table[k - 1]));
        }
    }
}

UINT CColorPatternGradientMenu::TrackAtCursor(QWidget* owner, const CCommandRouter& router)
{
    const UINT chosen = Track(QCursor::pos() + kSwatchMenuOffset, owner, &router);
    if (chosen)
        router.Execute(chosen);
    return chosen;
}

bool CColorPatternGradientMenu::IsColorCell(UINT id) const
{
    // The upper bound is included because the none cell comes on top of m_entries: 16 colours take
    // the 17 ids from first to first + 16.
    return id >= m_firstColorId && id <= m_firstColorId + UINT(m_entries);
}

bool CColorPatternGradientMenu::IsPatternCell(UINT id) const
{
    // The upper bound is left out because m_patternItems already has the none cell in it.
    return id >= m_firstPatternId && id < m_firstPatternId + UINT(m_patternItems);
}

void CColorPatternGradientMenu::MeasureItem(MEASUREITEMSTRUCT& item)
{
    const int check = GetSystemMetrics(SM_CXMENUCHECK);
    item.itemWidth = (item.itemData == -1 ? 20 : 17) - check;
    item.itemHeight = item.itemID <= kLastHeaderId ? 22 : 17;
}

void CColorPatternGradientMenu::DrawItem(DRAWITEMSTRUCT& item)
{
    if (!(item.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)))
        return;
    CDC& dc = *item.pDC;
    if (item.itemID == kColorTitleId || item.itemID == kPatternTitleId) {
        RECT r = item.rcItem;
        OffsetRect(r, 0, 6);
        // The title may run past its own column, since the other headers draw nothing. With a
        // check mark 13 pixels wide and 8 columns, it is centred over (13 + 4) * 8 = 136 pixels.
        r.right = r.left + (GetSystemMetrics(SM_CXMENUCHECK) + 4) * m_columns;
        CGDITextColor text(&dc, GetSysColor(COLOR_MENUTEXT));
        DrawTextLine(dc, r, item.itemID == kColorTitleId ? m_colorTitle : m_patternTitle, kTextCentre);
        return;
    }
    const bool color = IsColorCell(item.itemID);
    if (!color && !IsPatternCell(item.itemID))
        return;   // a header of another column, or a filler cell
    const HGDIOBJ oldPalette = dc.SelectPalette(m_pPalette, false);
    const bool checked = item.itemState & ODS_CHECKED;
    const RECT swatch = SwatchRect(item.rcItem, color ? kColorSwatchWidth : kPatternSwatchWidth);
    DrawSwatchFrame(dc, swatch, (item.itemState & ODS_SELECTED) || checked);
    RECT inside = swatch;
    InflateRect(inside, -1, -1);
    bool patternBitmap = false;
    // Tested before the colour branch, where the none cell's index would be -1 and wrap to 65535
    // as a WORD.
    if (item.itemID == m_firstColorId || item.itemID == m_firstPatternId) {
        DrawNoneCell(dc, inside, 0);
    } else if (color) {
        dc.FillSolidRect(inside, PALETTEINDEX(WORD(item.itemID - m_firstColorId - 1)));
    } else if (const auto* entry = reinterpret_cast<const CPackedItem*>(item.itemData)) {
        patternBitmap = DrawItemSwatch(dc, *entry, inside);
    }
    if (checked) {
        DrawCheckedFrame(dc, swatch, 1);
        // When DrawItemSwatch returns true, a checked cell gets a second frame, further in than
        // the first.
        if (patternBitmap)
            DrawCheckedFrame(dc, swatch, 3);
    }
    if (oldPalette)
        dc.SelectGdiObject(oldPalette);
}
