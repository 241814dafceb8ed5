#include "app/ShellMenuBar.h"

#include "platform/ActionCmdUI.h"
#include "platform/CommandRouter.h"
#include "platform/Resources.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>

namespace {

constexpr ShellMenuItem kSep{0, 0};
constexpr UINT kHelpTitle = 4901;

// The accelerators of the program's commands.
struct Shortcut {
    UINT command;
    QKeyCombination keys;
};
const Shortcut kShortcuts[] = {
    {40100, Qt::CTRL | Qt::Key_N},
    {40101, Qt::CTRL | Qt::SHIFT | Qt::Key_N},
    {57601, Qt::CTRL | Qt::Key_O},
    {40103, Qt::CTRL | Qt::ALT | Qt::Key_W},
    {40800, Qt::CTRL | Qt::Key_Y},
    {40520, QKeyCombination(Qt::Key_F12)},
    {40500, Qt::CTRL | Qt::Key_1},
    {40501, Qt::CTRL | Qt::Key_2},
    {40502, Qt::CTRL | Qt::Key_3},
    {40503, Qt::CTRL | Qt::Key_4},
    {40504, Qt::CTRL | Qt::Key_BracketLeft},
    {40505, Qt::CTRL | Qt::Key_H},
    {57635, Qt::CTRL | Qt::Key_X},
    {57634, Qt::CTRL | Qt::Key_C},
    {57637, Qt::CTRL | Qt::Key_V},
    {57643, Qt::CTRL | Qt::Key_Z},
    {57644, Qt::CTRL | Qt::SHIFT | Qt::Key_Z},
};

QKeySequence ShortcutFor(UINT command)
{
    for (const Shortcut& s : kShortcuts) {
        if (s.command == command)
            return QKeySequence(s.keys);
    }
    return {};
}

QAction* AddCommand(QMenu* menu, UINT command, const QString& text, const CCommandRouter& router)
{
    QAction* action = menu->addAction(text);
    action->setStatusTip(CommandPrompt(command));
    action->setShortcut(ShortcutFor(command));
    BindActionCommand(action, command, router);
    return action;
}

// The recent files as items "1 name" ... of the submenu, rebuilt as it opens.
void FillRecentFiles(QMenu* menu, const CCommandRouter& router, const QStringList& files)
{
    menu->clear();
    for (int i = 0; i < files.size(); ++i) {
        const QString text = QStringLiteral("&%1 %2").arg(i + 1).arg(QDir::toNativeSeparators(files[i]));
        AddCommand(menu, kFirstRecentFile + UINT(i), text, router);
    }
    UpdateMenuItems(menu, router);
}

// A submenu whose items the active drawing gives, rebuilt as it opens.
void FillSubmenu(QMenu* menu, const CCommandRouter& router, const std::vector<std::pair<UINT, QString>>& items)
{
    menu->clear();
    for (const auto& [command, text] : items)
        AddCommand(menu, command, text, router);
    UpdateMenuItems(menu, router);
}

}  // namespace

const std::vector<ShellMenu>& ShellMenuTable()
{
    static const std::vector<ShellMenu> table = {
        {3000,  // File
         {{40100, 3005}, {40101, 0}, {57601, 3020}, {40102, 3025}, {kOpenRecentCommand, 3027}, kSep,
          {57603, 3030}, {57604, 3040}, {40104, 3050}, kSep,
          {41212, 3060}, {40105, 3070}, {40109, 3080}, kSep,
          {40108, 3090}, kSep,
          {57605, 3100}, {57607, 3110}, {40106, 3120}, kSep,
          {40103, 0}, {57665, 3124}}},
        {3201,  // Edit
         {{57643, 0}, {57644, 0}, kSep,
          {40200, 3210}, {57635, 0}, {57634, 0}, {57637, 0}, {57632, 3245}, kSep,
          {40202, 3250}, {40203, 3260}, {40205, 3270}, kSep,
          {40206, 3280}, {40207, 3284}, {40208, 3288}, kSep,
          {57642, 3290}, {40209, 3300}, {40210, 3310}, kSep,
          {40211, 3320}, {40218, 3330}, {40219, 3340}, {40212, 3350}, kSep,
          {40214, 3360}}},
        {3401,  // Text
         {{40300, 3410}, kSep,
          {40301, 3420}, {40302, 3430}, {40303, 3440}, kSep,
          {40312, 3450}, {40313, 3460}, {40314, 3470}, kSep,
          {40304, 3480}, {40305, 3490}, {40306, 3500}, kSep,
          {40307, 3510}, {40308, 3520}, {40309, 3530}, kSep,
          {40310, 3540}, {40311, 3550}}},
        {3601,  // Options
         {{40400, 3610}, {40401, 3620}, {40402, 3630}, kSep,
          {40421, 3640}, {40422, 3650}, kSep,
          {40403, 3670}, {40404, 3675}, kSep,
          {33020, 3680}, kSep,
          {41219, 3690}, {41215, 3700}, {41220, 3710}, kSep,
          {47000, 3720}, {42000, 3730}, {43000, 3740}, {40407, 3750}, kSep,
          {40408, 3760}, {40409, 3770}}},
        {3801,  // Arrange
         {{40600, 3810}, {40601, 3820}, {40602, 3830}, {40603, 3840}, kSep,
          {40604, 3850}, {40605, 3860}, kSep,
          {40606, 3870}, {40607, 3880}, {40608, 3890}, kSep,
          {40609, 3900}, {40610, 3910}, kSep,
          {41203, 0}, {41200, 0}, {41202, 0}, {41201, 0}, {41204, 0},
          {41205, 0}, {41206, 0}, {41207, 0}, {41208, 0}, {41209, 0}, kSep,
          {40611, 4020}, {40612, 4030}, {40613, 4040}, kSep,
          {40614, 4050}, {40615, 4060}}},
        {4101,  // Data
         {{40700, 4110}, {40701, 4120}, {40702, 4130}, kSep,
          {40703, 4140}, {40704, 4150}, kSep,
          {40705, 4160}, {40706, 4170}}},
        {4201,  // Layout
         {{40801, 4210}, {33750, 4220}, {40900, 4230}, kSep,
          {40802, 4240}, {40803, 4250}, {40804, 4260}, kSep,
          {40805, 4270}, kSep,
          {40806, 4280}, {40807, 4290}, kSep,
          {40808, 4300}, {40809, 4310}}},
        {4401,  // View
         {{40500, 0}, {40501, 0}, {40502, 0}, {40503, 0}, {40504, 4420}, {40505, 4430}, kSep,
          {40506, 4440}, kSep,
          {40550, 4450}, kSep,
          {40509, 4452}, kSep,
          {40521, 4460}, {40524, 4470}, {40523, 4480}, {40525, 4490}, {65003, 4500}, {65004, 4510}}},
        {4601,  // Window
         {{40520, 4610}, kSep,
          {57650, 4620}, {57651, 4630}, {57649, 4640}, kSep,
          {65289, 0}}},
        // The drawing tools, until the tool palette carries them.
        {4950,
         {{41000, 4951}, {41002, 4953}, {41003, 4954}, kSep,
          {41004, 4956}, {41005, 4957}, {41006, 4958}, {41007, 4959}, {41008, 4960}, {41009, 4961}, kSep,
          {41010, 4962}, {41011, 4963}, {41012, 4964}, {41013, 4965}, {41014, 4966}, {41015, 4967},
          {41016, 4968}, kSep,
          {41017, 4969}, {41018, 4970}, {41023, 4971}, {41024, 4972}, {41025, 4973}, kSep,
          {41026, 4974}, {41027, 4975}, {41028, 4976}, {41029, 4977}, {41030, 4978}, {41031, 4979}, kSep,
          {41032, 4980}, {41033, 4981}, {41034, 4982}, {41035, 4983}, kSep,
          {41050, 4984}, {41051, 4985}}},
        {kHelpTitle,
         {{57664, 0}, {41211, 0}, {40821, 0}}},
    };
    return table;
}

QString ShellMenuItemText(const ShellMenuItem& item)
{
    if (item.labelId != 0)
        return LoadQString(item.labelId);
    const QString own = LoadQString(item.command);
    const qsizetype lineBreak = own.indexOf(QLatin1Char('\n'));
    return lineBreak < 0 ? QString() : own.mid(lineBreak + 1);
}

QString CommandPrompt(UINT command)
{
    const QString own = LoadQString(command);
    const qsizetype lineBreak = own.indexOf(QLatin1Char('\n'));
    return lineBreak < 0 ? own : own.left(lineBreak);
}

void BuildShellMenuBar(QMenuBar* bar, const CCommandRouter& router, const std::function<bool(UINT)>& isHandled,
                       const std::function<QStringList()>& recentFiles, const ShellSubmenuItems& submenuItems)
{
    for (const ShellMenu& table : ShellMenuTable()) {
        auto* menu = new QMenu(LoadQString(table.titleId), bar);
        bool separatorDue = false;
        for (const ShellMenuItem& item : table.items) {
            if (item.command == 0) {
                separatorDue = !menu->isEmpty();
                continue;
            }
            const QString text = ShellMenuItemText(item);
            if (text.isEmpty() || !isHandled(item.command))
                continue;
            if (separatorDue) {
                menu->addSeparator();
                separatorDue = false;
            }
            if (item.command == kOpenRecentCommand) {
                QMenu* recent = menu->addMenu(text);
                QObject::connect(recent, &QMenu::aboutToShow, recent, [recent, &router, recentFiles] {
                    FillRecentFiles(recent, router, recentFiles ? recentFiles() : QStringList());
                });
                continue;
            }
            if (item.command == kGridMenuCommand || item.command == kAngleSnapMenuCommand) {
                QMenu* submenu = menu->addMenu(text);
                const UINT command = item.command;
                QObject::connect(submenu, &QMenu::aboutToShow, submenu, [submenu, &router, submenuItems, command] {
                    FillSubmenu(submenu, router, submenuItems ? submenuItems(command) : std::vector<std::pair<UINT, QString>>());
                });
                continue;
            }
            AddCommand(menu, item.command, text, router);
        }
        if (menu->isEmpty()) {
            delete menu;
            continue;
        }
        UpdateMenuWhenShown(menu, router);
        bar->addMenu(menu);
    }
}

void UpdateShellMenuBar(QMenuBar* bar, const CCommandRouter& router)
{
    for (QAction* action : bar->actions()) {
        if (QMenu* menu = action->menu())
            UpdateMenuItems(menu, router);
    }
}
