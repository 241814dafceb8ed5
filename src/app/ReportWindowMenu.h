#pragma once
// The report windows' own menu: File, Edit and Text menus of the report
// commands, shown at the top of each report window. An item is listed only
// when the window's view or frame handles its command, runs through the
// command route and is enabled and checked by the command's update as its
// menu opens. The shortcuts of the window are shown beside their items.

#include "platform/Win32.h"

#include <utility>
#include <vector>

class CCommandRouter;
class CFrameWnd;
class QMenuBar;

struct ReportMenuItem {
    UINT command;  // 0: a separator
    UINT labelId;  // 0: the short name after the line break of the command's own string
};

struct ReportMenu {
    UINT titleId;
    std::vector<ReportMenuItem> items;
};

// The menus in order.
const std::vector<ReportMenu>& ReportWindowMenuTable();

// Puts the menu bar into the frame's window; null when none of its commands
// is handled there. shortcuts: (command, key combination) shown beside the
// items; the window itself carries them.
QMenuBar* AddReportWindowMenu(CFrameWnd& frame, const CCommandRouter& router,
                              const std::vector<std::pair<UINT, int>>& shortcuts);
