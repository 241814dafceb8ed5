/*
 * Holds the geometry and painting shared by swatch menus. The screen rectangle comes from an
 * optional hook, with the primary screen as fallback, and sets the rows per column; the drawing
 * functions then work on rectangles passed in by the caller. The hook is the only state kept here.
 */
#include "widgets/MenuCells.h"

#include "kernel/GradientPack.h"
#include "kernel/PackedDIB.h"
#include "kernel/PackedItem.h"
#include "platform/Bitmap.h"
#include "platform/DC.h"
#include "platform/SystemMetrics.h"
#include "render/GDI.h"
#include "widgets/WidgetPaint.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace {
MenuScreenSource g_menuScreenSource = nullptr;
}

void SetMenuScreenSource(MenuScreenSource source)
{
    g_menuScreenSource = source;
}

RECT GetMenuWorkArea()
{
    // A missing hook and a hook that returns null both fall through to the primary screen, whose
    // full geometry is used instead of the available area.
    if (g_menuScreenSource) {
        if (const QScreen* screen = g_menuScreenSource()) {
            const QRect r = screen->availableGeometry();
            // RECT's right and bottom are exclusive, while QRect::right() is left + width - 1,
            // hence the sums.
            return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
        }
    }
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect r = screen->geometry();
        return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    return RECT{};
}

int MenuRowsPerColumn()
{
    const RECT area = GetMenuWorkArea();
    // A height of 1040 gives 740 / 22 = 33 rows; at 700 or less the floor of 400 gives 18.
    return std::max(1, std::max<int>(area.Height() - 300, 400) / 22);
}

RECT SwatchRect(const RECT& item, int width)
{
    // An item 10,0 to 200,22 with width 20 gives 9,1,31,21.
    return RECT{item.left - 1, item.top + 1, item.left + width + 1, item.bottom - 1};
}

void DrawSwatchFrame(CDC& dc, const RECT& swatch, bool light)
{
    FrameRect(dc, swatch, light ? RGB(255, 255, 255) : RGB(0, 0, 0));
}

void DrawCheckedFrame(CDC& dc, const RECT& swatch, int distance)
{
    RECT outer = swatch;
    InflateRect(outer, distance, distance);
    FrameRect(dc, outer, RGB(0, 0, 0));
}

void DrawNoneCell(CDC& dc, const RECT& inside, int textOffset)
{
    CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
    CGDITextColor text(&dc, RGB(0, 0, 0));
    CGDIBackColor back(&dc, RGB(255, 255, 255));
    dc.FillSolidRect(inside, RGB(255, 255, 255));
    // The top is held at the bottom edge, so a large offset yields an empty line and not an
    // inverted rectangle.
    const RECT line{inside.left, std::min(inside.top + textOffset, inside.bottom), inside.right, inside.bottom};
    DrawTextLine(dc, line, "N", kTextCentre | kTextClip);
}

bool DrawPatternSwatch(CDC& dc, CPackedDIB& pattern, const RECT& inside)
{
    CBitmap bitmap;
    // Without a bitmap nothing is painted, and the caller has to fill the cell.
    if (!bitmap.Attach(pattern.CreateDDB()))
        return false;
    TileBitmap(dc, inside, bitmap);
    return true;
}

bool DrawItemSwatch(CDC& dc, const CPackedItem& item, const RECT& inside)
{
    if (item.GetKind() == CPackedItem::kPattern) {
        if (CPackedDIB* pattern = item.GetPattern())
            return DrawPatternSwatch(dc, *pattern, inside);
        return false;
    }
    if (const CGradientPack* gradient = item.GetGradient())
        gradient->FillRectOnDC(&dc, inside, 255);
    // False also follows a painted gradient, so it does not mean that the cell is empty.
    return false;
}

void DrawGridTitle(CDC& dc, const RECT& header, std::string_view title, int centreX)
{
    RECT r = header;
    InflateRect(r, 2, 0);
    dc.FillSolidRect(r, GetSysColor(COLOR_MENU));
    CGDIStockObject font(&dc, DEFAULT_GUI_FONT);
    CGDITextColor text(&dc, GetSysColor(COLOR_MENUTEXT));
    CGDITextAlign align(&dc, TA_CENTER | TA_TOP);
    // Transparent text keeps the menu colour just filled behind the title.
    CGDIBackMode mode(&dc, TRANSPARENT);
    dc.TextOut(centreX, 0, title.data(), int(title.size()));
}
