#pragma once
// A popup menu tracked at a point until an item is chosen or the menu is
// dismissed (TrackPopupMenu with TPM_RETURNCMD): the chosen item's id, 0
// for none. Tests install a handler that chooses at once.

#include "platform/Win32.h"

#include <QPoint>
#include <QString>

#include <functional>
#include <vector>

class QWidget;

struct PopupMenuItem {
    UINT id = 0;
    QString text;
    bool checked = false;
    // The item starts a new column (MF_MENUBARBREAK).
    bool columnBreak = false;
};

// Where the menu stands against the point.
enum class PopupAlign { Left, Center, Right };

UINT TrackPopupMenu(const std::vector<PopupMenuItem>& items, QPoint screen, PopupAlign align, QWidget* owner);

using PopupMenuHandler = std::function<UINT(const std::vector<PopupMenuItem>& items, QPoint screen)>;
PopupMenuHandler SetPopupMenuHandler(PopupMenuHandler handler);
