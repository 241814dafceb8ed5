#pragma once
// The menu bar that carries the program's commands: one menu for each tab of
// the ribbon's command table and a Help menu, each listing in the ribbon's
// order those of its commands that some part of the program handles (as a
// command is built, its item appears). A command's items are enabled and
// checked through the command route.

#include "ids/CommandIds.h"
#include "platform/Win32.h"

#include <QKeyCombination>
#include <QString>

#include <functional>
#include <utility>
#include <vector>

class CCommandRouter;
class QMenu;
class QMenuBar;
class QWidget;

struct ShellMenuItem {
    UINT command;   // 0: a separator
    UINT labelId;   // 0: the short name after the line break of the command's own string
};

struct ShellMenu {
    UINT titleId;
    std::vector<ShellMenuItem> items;
};

// A key of the program and the command it runs.
struct ShellShortcut {
    UINT command;
    QKeyCombination keys;
};

// The program's keys: the drawing windows' accelerators and the desktop's
// usual keys (Save, Select All, Close, Undo, Redo, Cut, Copy, Paste).
const std::vector<ShellShortcut>& ShellShortcutTable();

// Gives the window one action for each key of the table whose command
// isHandled answers true for; the action runs the command through the
// router. The menus' items show their keys without claiming them.
void InstallShellShortcuts(QWidget* window, const CCommandRouter& router, const std::function<bool(UINT)>& isHandled);

// The menus in order.
const std::vector<ShellMenu>& ShellMenuTable();

// The text of an item; empty when it has none.
QString ShellMenuItemText(const ShellMenuItem& item);
// The status-bar prompt of a command: its own string up to the line break.
QString CommandPrompt(UINT command);

// The submenus whose items the drawing gives: Set Grid (kCmdGridNone "None",
// then a grid choice kCmdGridNone + 1 + i) and Set Angle Snap (kCmdAngleSnapNone
// "None", then a choice kCmdAngleSnapNone + 1 + i). The recent-file list's
// entry i is command kCmdOpenRecent + i.
// The items of such a submenu as the active drawing has them, command and text.
using ShellSubmenuItems = std::function<std::vector<std::pair<UINT, QString>>(UINT submenu)>;

// Fills the bar: each menu with the items whose command isHandled answers
// true for (separators between groups kept only between items), a menu
// without items left out; "Open Recent" lists the recent files; the grid
// and angle-snap submenus list the items submenuItems gives as they open.
// With isListed, only the commands it answers true for are listed (the
// others are reached elsewhere, from the ribbon; their keys are the
// window's, InstallShellShortcuts).
void BuildShellMenuBar(QMenuBar* bar, const CCommandRouter& router, const std::function<bool(UINT)>& isHandled,
                       const std::function<QStringList()>& recentFiles = {},
                       const ShellSubmenuItems& submenuItems = {},
                       const std::function<bool(UINT)>& isListed = {});

// One menu of the table by its title, on its own (null when it has no
// handled items); its items update as it opens.
QMenu* BuildShellMenu(UINT titleId, QWidget* parent, const CCommandRouter& router,
                      const std::function<bool(UINT)>& isHandled);

// Brings every item of the bar's menus up to its command's state.
void UpdateShellMenuBar(QMenuBar* bar, const CCommandRouter& router);
