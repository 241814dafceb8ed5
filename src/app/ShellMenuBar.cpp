/*
 * Builds the menus from a fixed table of command and label ids, and registers the program's keys
 * separately on a window. An item is made only if it has a text and the caller's callbacks accept
 * its command. Command items and key actions are bound to the command router, which the lambdas
 * hold by reference, so it must outlive the menus. Recent files, the grid and angle snap lists and
 * the saved views come from callbacks each time their menu opens. Menu items merely show their
 * keys; the keys themselves work through InstallShellShortcuts.
 */
#include "app/ShellMenuBar.h"

#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "ids/StringIds.h"
#include "platform/ActionCmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/Resources.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

// Command 0 marks a separator row. BuildMenu tests for it, so an item with that id would never
// appear as a command.
constexpr ShellMenuItem kSep{0, 0};

// The program's keys: the accelerators the drawing windows name and the
// desktop's usual ones. A command may have several rows; the first is the one
// its menu item shows.
const ShellShortcut kShortcuts[] = {
    {kCmdFileNew, Qt::CTRL | Qt::Key_N},
    {kCmdNewSymbolLibrary, Qt::CTRL | Qt::SHIFT | Qt::Key_N},
    {kCmdFileOpen, Qt::CTRL | Qt::Key_O},
    {kCmdFileSave, Qt::CTRL | Qt::Key_S},
    {kCmdFileSaveAs, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    {kCmdAppExit, Qt::CTRL | Qt::Key_Q},
    {kCmdPrint, Qt::CTRL | Qt::Key_P},
    {kCmdWindowClose, Qt::CTRL | Qt::Key_W},
    {kCmdWindowClose, Qt::CTRL | Qt::Key_F4},
    {kCmdCloseAll, Qt::CTRL | Qt::ALT | Qt::Key_W},
    {kCmdLayerSetup, Qt::CTRL | Qt::Key_Y},
    {kCmdHideAllPalettes, QKeyCombination(Qt::Key_F12)},
    {kCmdZoomIn4X, Qt::CTRL | Qt::Key_1},
    {kCmdZoomIn2X, Qt::CTRL | Qt::Key_2},
    {kCmdZoomOut2X, Qt::CTRL | Qt::Key_3},
    {kCmdZoomOut4X, Qt::CTRL | Qt::Key_4},
    {kCmdRestorePreviousZoom, Qt::CTRL | Qt::Key_BracketLeft},
    {kCmdHomeView, Qt::CTRL | Qt::Key_H},
    {kCmdEditUndo, Qt::CTRL | Qt::Key_Z},
    {kCmdEditRedo, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
    {kCmdEditCut, Qt::CTRL | Qt::Key_X},
    {kCmdEditCut, Qt::SHIFT | Qt::Key_Delete},
    {kCmdEditCopy, Qt::CTRL | Qt::Key_C},
    {kCmdEditCopy, Qt::CTRL | Qt::Key_Insert},
    {kCmdEditPaste, Qt::CTRL | Qt::Key_V},
    {kCmdEditPaste, Qt::SHIFT | Qt::Key_Insert},
    {kCmdSelectAll, Qt::CTRL | Qt::Key_A},
    {kCmdMove, Qt::CTRL | Qt::Key_M},
    {kCmdEditDatum, Qt::CTRL | Qt::Key_E},
    {kCmdSavedViewKeyFirst, Qt::CTRL | Qt::Key_5},
    {kCmdSavedViewKeyFirst + 1, Qt::CTRL | Qt::Key_6},
    {kCmdSavedViewKeyFirst + 2, Qt::CTRL | Qt::Key_7},
    {kCmdSavedViewKeyFirst + 3, Qt::CTRL | Qt::Key_8},
    {kCmdSavedViewKeyFirst + 4, Qt::CTRL | Qt::Key_9},
    {kCmdDuplicate, Qt::CTRL | Qt::Key_D},
    {kCmdSmooth, Qt::CTRL | Qt::Key_Minus},
    {kCmdUnsmooth, Qt::CTRL | Qt::SHIFT | Qt::Key_Minus},
    {kCmdBringToFront, Qt::CTRL | Qt::Key_F},
    {kCmdSendToBack, Qt::CTRL | Qt::Key_B},
    {kCmdMoveForward, Qt::CTRL | Qt::SHIFT | Qt::Key_F},
    {kCmdMoveBack, Qt::CTRL | Qt::SHIFT | Qt::Key_B},
    {kCmdGroup, Qt::CTRL | Qt::Key_G},
    {kCmdUngroup, Qt::CTRL | Qt::Key_U},
    {kCmdRotate, Qt::CTRL | Qt::Key_R},
    {kCmdRotateToZero, Qt::CTRL | Qt::SHIFT | Qt::Key_R},
    {kCmdAlignAgain, Qt::CTRL | Qt::Key_T},
    {kCmdLock, Qt::CTRL | Qt::Key_L},
    {kCmdUnlock, Qt::CTRL | Qt::SHIFT | Qt::Key_L},
};

// The keys a menu item shows after its text: its command's first row.
QKeySequence ShortcutFor(UINT command)
{
    // Searched in table order: Cut shows Ctrl+X and not Shift+Delete, because its Ctrl+X row
    // stands first. A command without a row gives an empty sequence, and its item shows no keys.
    for (const ShellShortcut& s : kShortcuts) {
        if (s.command == command)
            return QKeySequence(s.keys);
    }
    return {};
}

QAction* AddCommand(QMenu* menu, UINT command, const QString& text, const CCommandRouter& router)
{
    // The keys are the window's (InstallShellShortcuts): the item only
    // shows them, so that one key is never claimed twice.
    const QKeySequence keys = ShortcutFor(command);
    // QMenu puts the part after a tab in the shortcut column. A text that brings its own tab is
    // left as it is, so it does not get a second key text.
    QAction* action = menu->addAction(
        keys.isEmpty() || text.contains(QLatin1Char('\t')) ? text
                                                           : text + QLatin1Char('\t') + keys.toString(QKeySequence::NativeText));
    action->setStatusTip(CommandPrompt(command));
    BindActionCommand(action, command, router);
    return action;
}

// The recent files as items "1 name" ... of the submenu, rebuilt as it opens.
void FillRecentFiles(QMenu* menu, const CCommandRouter& router, const QStringList& files)
{
    // Drops the items of the last opening; without this the list would grow each time the submenu
    // opens.
    menu->clear();
    for (int i = 0; i < files.size(); ++i) {
        // The path goes in with the last arg(), so a %1 or %2 inside a file name is not replaced.
        // The file at index 0 gets the text "&1 " and its path, with 1 as the key to press.
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i]));
        // The shown number is one ahead of the offset: item 1 sends kCmdOpenRecent itself and item
        // 3 sends kCmdOpenRecent + 2.
        AddCommand(menu, kCmdOpenRecent + UINT(i), text, router);
    }
    UpdateMenuItems(menu, router);
}

// The View menu's saved views after its own items, rebuilt as it opens: a
// Delete View submenu of every view's name (the first hundred), Delete All
// Views, and the first five views with More views... when there are more.
void FillSavedViews(QMenu* menu, int ownItems, const CCommandRouter& router, const ShellSubmenuItems& submenuItems)
{
    // The loop works on a copy of the action list, so removing actions does not shift it.
    // Positions from ownItems on were added here at an earlier opening; those before it come from
    // BuildMenu and stay.
    const QList<QAction*> actions = menu->actions();
    for (qsizetype i = ownItems; i < actions.size(); ++i) {
        menu->removeAction(actions[i]);
        delete actions[i];
    }
    // Two lists are needed, since a view has one command to delete it and another to show it.
    // Calling an empty std::function would throw, so a missing callback counts as no views.
    const std::vector<std::pair<UINT, QString>> names =
        submenuItems ? submenuItems(kCmdDeleteViewFirst) : std::vector<std::pair<UINT, QString>>();
    const std::vector<std::pair<UINT, QString>> views =
        submenuItems ? submenuItems(kCmdSavedViewFirst) : std::vector<std::pair<UINT, QString>>();
    // Without views the menu ends with its own items: no separator and no delete commands.
    if (names.empty())
        return;
    menu->addSeparator();
    QMenu* deleting = menu->addMenu(LoadQString(kLabelDeleteView));
    for (const auto& [command, text] : names) {
        // An id past the end of the range is left out, because it could belong to another command.
        if (command <= kCmdDeleteViewLast)
            AddCommand(deleting, command, text, router);
    }
    AddCommand(menu, kCmdDeleteAllViews, LoadQString(kLabelDeleteAllViews), router);
    menu->addSeparator();
    for (const auto& [command, text] : views) {
        if (command <= kCmdSavedViewLast)
            AddCommand(menu, command, text, router);
    }
    // The comparison uses the size of the id range: if that is five, five views need nothing more,
    // while a sixth is dropped by the loop above and brings in the More views item.
    if (views.size() > size_t(kCmdSavedViewLast - kCmdSavedViewFirst + 1))
        AddCommand(menu, kCmdMoreViews, LoadQString(kLabelMoreViews), router);
    // The items were made just now, so their state has to be set before the menu appears.
    UpdateMenuItems(menu, router);
}

// A submenu whose items the active drawing gives, rebuilt as it opens.
void FillSubmenu(QMenu* menu, const CCommandRouter& router, const std::vector<std::pair<UINT, QString>>& items)
{
    // An empty list leaves an empty submenu; its entry in the parent menu stays.
    menu->clear();
    for (const auto& [command, text] : items)
        AddCommand(menu, command, text, router);
    UpdateMenuItems(menu, router);
}

}  // namespace

// The table is made on the first call and kept until the program ends, so the returned reference
// stays valid. Rows hold only ids: a title, then each command with its label id, where 0 means
// that the text comes from the command's own string. Menus and items appear in the order written
// here.
const std::vector<ShellMenu>& ShellMenuTable()
{
    static const std::vector<ShellMenu> table = {
        {3000,  // File
         {{kCmdFileNew, 3005}, {kCmdNewSymbolLibrary, 0}, {kCmdFileOpen, 3020}, {kCmdLoadLayer, 3025}, {kCmdOpenRecent, 3027}, kSep,
          {kCmdFileSave, 3030}, {kCmdFileSaveAs, 3040}, {kCmdRevert, 3050}, kSep,
          {kCmdImportImage, 3060}, {kCmdExportReport, 3070}, {kCmdExportFile, 3080}, kSep,
          {kCmdSetDefaults, 3090}, kSep,
          {kCmdPageSetup, 3100}, {kCmdPrint, 3110}, {kCmdPrintSpecial, 0}, {kCmdPrintSlides, 0}, kSep,
          {kCmdCloseAll, 0}, {kCmdAppExit, 3124}}},
        {3201,  // Edit
         {{kCmdEditUndo, 0}, {kCmdEditRedo, 0}, kSep,
          {kCmdPasteOptions, 3210}, {kCmdEditCut, 0}, {kCmdEditCopy, 0}, {kCmdEditPaste, 0}, {kCmdEditClear, 3245}, kSep,
          {kCmdCopyAttributes, 3250}, {kCmdApplyAttributes, 3260}, {kCmdAttributeOptions, 3270}, kSep,
          {kCmdDuplicate, 3280}, {kCmdLinearDuplication, 3284}, {kCmdCircularDuplication, 3288}, kSep,
          {kCmdSelectAll, 3290}, {kCmdSelectNone, 3300}, {kCmdSelectSpecial, 3310}, kSep,
          {kCmdMove, 3320}, {kCmdExpand, 3330}, {kCmdContract, 3340}, {kCmdSmooth, 3350}, {kCmdUnsmooth, 0}, kSep,
          {kCmdEditDatum, 3360}}},
        {3401,  // Text
         {{kCmdFontSelect, 3410}, kSep,
          {kCmdAlignTextLeft, 3420}, {kCmdAlignTextCenter, 3430}, {kCmdAlignTextRight, 3440}, kSep,
          {kCmdAlignTextTop, 3450}, {kCmdAlignTextMiddle, 3460}, {kCmdAlignTextBottom, 3470}, kSep,
          {kCmdSpacingSingle, 3480}, {kCmdSpacingOneAndHalf, 3490}, {kCmdSpacingDouble, 3500}, kSep,
          {kCmdTextUpper, 3510}, {kCmdTextLower, 3520}, {kCmdTextTitle, 3530}, kSep,
          {kCmdSelectAllText, 3540}, {kCmdHideText, 3550}}},
        {3601,  // Options
         {{kCmdPenInside, 3610}, {kCmdPenCenter, 3620}, {kCmdPenOutside, 3630}, kSep,
          {kCmdEndBlade, 3640}, {kCmdEndRound, 3650}, kSep,
          {kCmdZoomLineWeights, 3670}, {kCmdHideLineStyles, 3675}, kSep,
          {kCmdEditLineStyles, 3680}, kSep,
          {kCmdNewColor, 3690}, {kCmdNewGradient, 3700}, {kCmdNewPattern, 3710}, kSep,
          {kCmdEditColors, 3720}, {kCmdEditPatterns, 3730}, {kCmdDuplicatePattern, 3740}, {kCmdHideFills, 3750}, kSep,
          {kCmdCrossCursor, 3760}, {kCmdToolOptions, 3770}}},
        {3801,  // Arrange
         {{kCmdBringToFront, 3810}, {kCmdSendToBack, 3820}, {kCmdMoveForward, 3830}, {kCmdMoveBack, 3840}, kSep,
          {kCmdGroup, 3850}, {kCmdUngroup, 3860}, kSep,
          {kCmdRotate, 3870}, {kCmdRotateToZero, 3880}, {kCmdRotateOptions, 3890}, kSep,
          {kCmdFlipHorizontal, 3900}, {kCmdFlipVertical, 3910}, kSep,
          {kCmdAlignBottom, 0}, {kCmdAlignLeft, 0}, {kCmdAlignTop, 0}, {kCmdAlignRight, 0}, {kCmdAlignMiddleTopBottom, 0},
          {kCmdAlignMiddleLeftRight, 0}, {kCmdDistributeHorizontally, 0}, {kCmdDistributeVertically, 0}, {kCmdDistributeDatumsHorizontally, 0}, {kCmdDistributeDatumsVertically, 0}, kSep,
          {kCmdAlignAgain, 4020}, {kCmdAlignOptions, 4030}, {kCmdDistributeOnLine, 4040}, kSep,
          {kCmdLock, 4050}, {kCmdUnlock, 4060}}},
        {4101,  // Data
         {{kCmdEditFieldNames, 4110}, {kCmdEditObjectInfo, 4120}, {kCmdFindReplace, 4130}, kSep,
          {kCmdReportFormats, 4140}, {kCmdPrintReport, 4150}, kSep,
          {kCmdUpdateLink, 4160}, {kCmdBreakLink, 4170}}},
        {4201,  // Layout
         {{kCmdSetScaleUnits, 4210}, {kCmdGridNone, 4220}, {kCmdAngleSnapNone, 4230}, kSep,
          {kCmdShowRulers, 4240}, {kCmdScaleRulers, 4250}, {kCmdStandardRulers, 4260}, kSep,
          {kCmdSnapToObject, 4270}, kSep,
          {kCmdHideGridLines, 4280}, {kCmdHidePageBreaks, 4290}, kSep,
          {kCmdDrawingSize, 4300}, {kCmdPosition, 4310}}},
        {kViewTitle,  // View
         {{kCmdZoomIn4X, 0}, {kCmdZoomIn2X, 0}, {kCmdZoomOut2X, 0}, {kCmdZoomOut4X, 0}, {kCmdRestorePreviousZoom, 4420}, {kCmdHomeView, 4430}, kSep,
          {kCmdShowCursorPosition, 4440}, kSep,
          {kCmdToggleArea, 4450}, kSep,
          {kCmdSlideShow, 4452}, {kCmdSaveView, 0}, kSep,
          {kCmdToolPalette, 4460}, {kCmdDimensionPalette, 4470}, {kCmdAccessoryPalette, 4480}, {kCmdShowSizePalette, 4490}, {kCmdResizePalette, 0}, {kCmdAlignmentPalette, 0}, {kCmdLibraryPalette, 4500}, {kCmdLayersPalette, 4510}}},
        {4601,  // Window
         {{kCmdHideAllPalettes, 4610}, kSep,
          {kCmdWindowCascade, 4620}, {kCmdWindowTile, 4630}, {kCmdArrangeIcons, 4640}, kSep,
          {kCmdMoreWindows, 0}}},
        {kHelpTitle,
         {{kCmdAppAbout, 0}, {kCmdOnlineManual, 0}, {kCmdUpgradeInformation, 0}}},
    };
    return table;
}

QString ShellMenuItemText(const ShellMenuItem& item)
{
    if (item.labelId != 0)
        return LoadQString(item.labelId);
    const QString own = LoadQString(item.command);
    const qsizetype lineBreak = own.indexOf(QLatin1Char('\n'));
    // The string holds a prompt, a line break and the item text: "Reverses the last action\nUndo"
    // gives "Undo". Without a line break the result is empty, and BuildMenu leaves the item out.
    return lineBreak < 0 ? QString() : own.mid(lineBreak + 1);
}

QString CommandPrompt(UINT command)
{
    // Takes the other half of the same string, the part before the line break. A string without
    // one is used whole, so a command with no item text still has a prompt.
    const QString own = LoadQString(command);
    const qsizetype lineBreak = own.indexOf(QLatin1Char('\n'));
    return lineBreak < 0 ? own : own.left(lineBreak);
}

namespace {

// One menu of the table with the items isListed answers true for; the
// shortcuts of the handled items left out go to the window.
QMenu* BuildMenu(const ShellMenu& table, QWidget* parent, const CCommandRouter& router,
                 const std::function<bool(UINT)>& isHandled, const std::function<bool(UINT)>& isListed,
                 const std::function<QStringList()>& recentFiles, const ShellSubmenuItems& submenuItems)
{
    auto* menu = new QMenu(LoadQString(table.titleId), parent);
    bool separatorDue = false;
    for (const ShellMenuItem& item : table.items) {
        if (item.command == 0) {
            // A separator is only noted here and added once another item follows. No line
            // therefore stands at the top or bottom, and when all items between two separators are
            // skipped, one line remains instead of two.
            separatorDue = !menu->isEmpty();
            continue;
        }
        const QString text = ShellMenuItemText(item);
        // isHandled is called without a test, so it must not be empty here. isListed below may be,
        // and then lets every handled item through.
        if (text.isEmpty() || !isHandled(item.command))
            continue;
        if (isListed && !isListed(item.command))
            continue;
        if (separatorDue) {
            menu->addSeparator();
            separatorDue = false;
        }
        if (item.command == kCmdOpenRecent) {
            QMenu* recent = menu->addMenu(text);
            // The files are asked for at each opening, so the submenu follows changes to the list.
            // With recentFiles empty it opens with no items.
            QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, &router, recentFiles] {
                FillRecentFiles(recent, router, recentFiles ? recentFiles() : QStringList());
            });
            continue;
        }
        // These two commands stand for whole submenus: the id is not added as an item here but
        // tells submenuItems which list to give.
        if (item.command == kCmdGridNone || item.command == kCmdAngleSnapNone) {
            QMenu* submenu = menu->addMenu(text);
            const UINT command = item.command;
            QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, &router, submenuItems, command] {
                FillSubmenu(submenu, router, submenuItems ? submenuItems(command) : std::vector<std::pair<UINT, QString>>());
            });
            continue;
        }
        AddCommand(menu, item.command, text, router);
    }
    // A menu with none of its items accepted is not shown as an empty title. Callers must expect
    // null.
    if (menu->isEmpty()) {
        delete menu;
        return nullptr;
    }
    // kCmdDeleteAllViews has no row in the table, so isListed is asked about it here, and its
    // answer decides on the whole saved views part.
    if (table.titleId == kViewTitle && (!isListed || isListed(kCmdDeleteAllViews))) {
        // Counted after the loop so that it covers all fixed actions, separators included, because
        // FillSavedViews deletes what lies beyond. With 20 actions, positions 0 to 19 are kept.
        const int ownItems = int(menu->actions().size());
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, ownItems, &router, submenuItems] {
            FillSavedViews(menu, ownItems, router, submenuItems);
        });
    }
    UpdateMenuWhenShown(menu, router);
    return menu;
}

}  // namespace

void BuildShellMenuBar(QMenuBar* bar, const CCommandRouter& router, const std::function<bool(UINT)>& isHandled,
                       const std::function<QStringList()>& recentFiles, const ShellSubmenuItems& submenuItems,
                       const std::function<bool(UINT)>& isListed)
{
    for (const ShellMenu& table : ShellMenuTable()) {
        // The bar is passed as parent because QMenuBar::addMenu does not take ownership of a menu
        // given to it.
        if (QMenu* menu = BuildMenu(table, bar, router, isHandled, isListed, recentFiles, submenuItems))
            bar->addMenu(menu);
    }
}

const std::vector<ShellShortcut>& ShellShortcutTable()
{
    // Copied once with all its rows, so a command with two keys is listed twice.
    static const std::vector<ShellShortcut> table(std::begin(kShortcuts), std::end(kShortcuts));
    return table;
}

void InstallShellShortcuts(QWidget* window, const CCommandRouter& router, const std::function<bool(UINT)>& isHandled)
{
    // Each row gets its own action, so Cut has one for Ctrl+X and one for Shift+Delete. The keys
    // hold for the whole application: a second call would claim them twice, and Qt triggers
    // neither of two enabled actions that share a key.
    for (const ShellShortcut& s : kShortcuts) {
        // An empty isHandled installs every row here, unlike in BuildMenu. Keys of commands not
        // handled stay unclaimed.
        if (isHandled && !isHandled(s.command))
            continue;
        auto* action = new QAction(window);
        action->setShortcut(QKeySequence(s.keys));
        // Wherever the program's windows have the focus (a palette, the
        // Layers window), as a floating palette passes its keys to the main
        // window; a modal dialog keeps them from its owner. The action is
        // never disabled: the route decides whether its command runs now.
        action->setShortcutContext(Qt::ApplicationShortcut);
        BindActionCommand(action, s.command, router);
        // The constructor's parent only gives ownership; the key works once the action is added to
        // a widget.
        window->addAction(action);
    }
}

QMenu* BuildShellMenu(UINT titleId, QWidget* parent, const CCommandRouter& router,
                      const std::function<bool(UINT)>& isHandled)
{
    // The three empty arguments leave out the isListed filter, the recent files and the submenu
    // items. All handled items are listed, but the submenus filled on opening stay empty and no
    // saved views are added.
    for (const ShellMenu& table : ShellMenuTable()) {
        if (table.titleId == titleId)
            return BuildMenu(table, parent, router, isHandled, {}, {}, {});
    }
    // Null means an unknown title id here, and BuildMenu also gives null when no item of the menu
    // is handled.
    return nullptr;
}

void UpdateShellMenuBar(QMenuBar* bar, const CCommandRouter& router)
{
    // Refreshes the state of items that already exist and builds none; a bar entry without a menu
    // is passed over.
    for (QAction* action : bar->actions()) {
        if (QMenu* menu = action->menu())
            UpdateMenuItems(menu, router);
    }
}
