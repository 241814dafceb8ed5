/*
 * Ties QActions to command ids through a dynamic property that holds the id. The id is used in two
 * directions: triggering a bound action executes it through the router, and opening a hooked menu
 * runs a CActionCmdUI over its command items, whose overrides copy the state onto the action.
 */
#include "platform/ActionCmdUI.h"

#include "platform/CommandRouter.h"

#include <QAction>
#include <QMenu>
#include <QVariant>

namespace {
constexpr const char* kCommandIdProperty = "solvaneCommandId";
}

// The id is read from the action here, so it must be set before the record is built.
CActionCmdUI::CActionCmdUI(QAction* action) : CCmdUI(ActionCommandId(action)), m_pAction(action)
{
    m_pOther = action;
}

void CActionCmdUI::Enable(bool on)
{
    CCmdUI::Enable(on);
    m_pAction->setEnabled(on);
}

void CActionCmdUI::SetCheck(int check)
{
    CCmdUI::SetCheck(check);
    // A menu item shows no indeterminate state; 2 shows as checked.
    m_pAction->setCheckable(true);
    m_pAction->setChecked(check != 0);
}

void CActionCmdUI::SetText(const QString& text)
{
    CCmdUI::SetText(text);
    m_pAction->setText(text);
}

void SetActionCommandId(QAction* action, UINT id)
{
    action->setProperty(kCommandIdProperty, QVariant::fromValue(id));
}

UINT ActionCommandId(const QAction* action)
{
    const QVariant v = action->property(kCommandIdProperty);
    return v.isValid() ? v.value<UINT>() : 0;
}

void BindActionCommand(QAction* action, UINT id, const CCommandRouter& router)
{
    SetActionCommandId(action, id);
    // The id is captured by value: a later SetActionCommandId changes what UpdateMenuItems asks
    // about, not what a trigger runs.
    QObject::connect(action, &QAction::triggered, action, [&router, id] { router.Execute(id); });
}

void UpdateMenuItems(QMenu* menu, const CCommandRouter& router)
{
    const QList<QAction*> actions = menu->actions();
    UINT index = 0;
    for (QAction* action : actions) {
        const UINT id = ActionCommandId(action);
        if (id != 0 && !action->isSeparator() && !action->menu()) {
            CActionCmdUI ui(action);
            ui.m_nIndex = index;
            ui.m_nIndexMax = UINT(actions.size());
            ui.DoUpdate(router, true);
        }
        // Skipped entries count too: in command, separator, command, the second command gets index
        // 2 of 3.
        ++index;
    }
}

void UpdateMenuWhenShown(QMenu* menu, const CCommandRouter& router)
{
    QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, &router] { UpdateMenuItems(menu, router); });
}
