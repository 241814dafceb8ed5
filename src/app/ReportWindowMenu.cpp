/*
 * Turns a fixed table of menus into a menu bar for one report window. For each table item the
 * builder asks the window's view and frame whether they handle the command, and only then adds an
 * action bound to the command router. Menus left without items are dropped, and a bar left without
 * menus is deleted, so the caller gets either a usable bar or null.
 */
#include "app/ReportWindowMenu.h"

#include "app/ShellMenuBar.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "ids/StringIds.h"
#include "platform/ActionCmdUI.h"
#include "platform/CmdTarget.h"
#include "platform/CommandRouter.h"
#include "platform/FrameWnd.h"
#include "platform/Resources.h"

#include <QKeySequence>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr ReportMenuItem kSep{0, 0};

// Whether the window's own part of the route (its view, its frame) has a
// handler: the report windows list what they do themselves, not the
// drawing commands the main window would take.
bool HandledByWindow(CFrameWnd& frame, UINT command)
{
    // A frame can be without an active view, so the view's pointer is tested before it is asked;
    // the first target with a handler settles the answer.
    for (CCmdTarget* target : {frame.GetActiveView(), static_cast<CCmdTarget*>(&frame)}) {
        if (target && target->OnCmdMsg(command, CCmdTarget::Code::HasHandler, nullptr))
            return true;
    }
    return false;
}

} // namespace

const std::vector<ReportMenu>& ReportWindowMenuTable()
{
    static const std::vector<ReportMenu> table = {
        {kFileTitle,
         {{kCmdExportReport, 0}, kSep, {kCmdPrint, kPrintDots}, {kCmdPrintSetup, kPrintSetupDots}, kSep,
          {kCmdWindowClose, 0}}},
        {kEditTitle,
         {{kCmdEditUndo, 0}, kSep, {kCmdEditCut, 0}, {kCmdEditCopy, 0}, {kCmdEditPaste, 0}, kSep,
          {kCmdReportInsertRow, 0}, {kCmdReportDeleteRow, 0}}},
        {kTextTitle,
         {{kCmdFontSelect, 0}, kSep, {kCmdAlignTextLeft, 0}, {kCmdAlignTextCenter, 0}, {kCmdAlignTextRight, 0}}},
    };
    return table;
}

QMenuBar* AddReportWindowMenu(CFrameWnd& frame, const CCommandRouter& router,
                              const std::vector<std::pair<UINT, int>>& shortcuts)
{
    QWidget* window = frame.GetWindow();
    // The bar is attached through the window's layout, so a window without one cannot take it and
    // nothing is built.
    if (!window || !window->layout())
        return nullptr;
    auto* bar = new QMenuBar(window);
    for (const ReportMenu& table : ReportWindowMenuTable()) {
        auto* menu = new QMenu(LoadQString(table.titleId), bar);
        bool separatorDue = false;
        for (const ReportMenuItem& item : table.items) {
            if (item.command == 0) {
                // A separator is only noted here and added before the next item that is really
                // listed. With Undo and the clipboard commands unhandled, Edit starts directly
                // with Insert Row: no line at the top, at the end or twice in a row.
                separatorDue = !menu->isEmpty();
                continue;
            }
            QString text = ShellMenuItemText({item.command, item.labelId});
            if (text.isEmpty() || !HandledByWindow(frame, item.command))
                continue;
            if (separatorDue) {
                menu->addSeparator();
                separatorDue = false;
            }
            // The key is shown, not bound: the window's own shortcut runs it,
            // and a second binding of the same keys would make both ambiguous.
            for (const auto& [command, keys] : shortcuts) {
                if (command == item.command)
                    text += QLatin1Char('\t') + QKeySequence(keys).toString(QKeySequence::NativeText);
            }
            QAction* action = menu->addAction(text);
            action->setStatusTip(CommandPrompt(item.command));
            BindActionCommand(action, item.command, router);
        }
        // Deleting the menu here also keeps its title off the bar.
        if (menu->isEmpty()) {
            delete menu;
            continue;
        }
        UpdateMenuWhenShown(menu, router);
        bar->addMenu(menu);
    }
    if (bar->actions().isEmpty()) {
        delete bar;
        return nullptr;
    }
    window->layout()->setMenuBar(bar);
    return bar;
}
