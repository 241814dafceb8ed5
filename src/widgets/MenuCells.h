#pragma once
// What the colour, pattern and combined popup menus share: where their
// grids find room on the screen, how tall a column may grow, and the
// painting of their cells (framed swatches, the none cell's "N", pattern
// tiles and gradients) and of the titles across their tops.

#include "platform/Win32.h"

#include <QPoint>

#include <string_view>

class CDC;
class CPackedDIB;
class CPackedItem;
class QScreen;
class QWidget;

// Colour and pattern popups open this far right of and below the cursor.
constexpr QPoint kSwatchMenuOffset{18, 9};

// The application names the screen its main window is on (null while there is
// no main window); the menus read it through this hook so that they need not
// know the application.
using MenuScreenSource = const QScreen* (*)();
void SetMenuScreenSource(MenuScreenSource source);

// The work area of the monitor nearest the main window, or the desktop's
// rectangle when there is no main window.
RECT GetMenuWorkArea();
// The cells a grid column holds: max(work-area height - 300, 400) / 22, at
// least 1.
int MenuRowsPerColumn();

// The swatch of a cell: `width` pixels from the item's left edge, widened by
// 1 pixel on each side and narrowed by 1 pixel at top and bottom.
RECT SwatchRect(const RECT& item, int width);
// The swatch's frame: white when the cell is selected or checked, else black.
void DrawSwatchFrame(CDC& dc, const RECT& swatch, bool light);
// The frame round a checked cell, `distance` pixels outside the swatch.
void DrawCheckedFrame(CDC& dc, const RECT& swatch, int distance);
// The inside of the none cell: white, with "N" centred `textOffset` pixels
// below its top, nothing outside it.
void DrawNoneCell(CDC& dc, const RECT& inside, int textOffset);
// A pattern tiled from the inside's top-left corner; false when the entry
// holds no bitmap.
bool DrawPatternSwatch(CDC& dc, CPackedDIB& pattern, const RECT& inside);
// A fill item at full opacity: a pattern tiled, or a gradient over the
// inside. True when it was a pattern bitmap.
bool DrawItemSwatch(CDC& dc, const CPackedItem& item, const RECT& inside);
// A grid's title: the header rectangle widened by 2 pixels on each side and
// filled with the menu colour, then the title centred on x = centreX at the
// top of the client area, not clipped, so that the headers of all columns
// together show it once across the top.
void DrawGridTitle(CDC& dc, const RECT& header, std::string_view title, int centreX);
