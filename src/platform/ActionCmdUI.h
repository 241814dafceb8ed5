#pragma once
// Menu items and tool buttons that are QActions, tied to command ids: the
// update record that applies a handler's state to the action, the command id
// an action carries, and the hook-ups that run a command when its action is
// triggered and update a menu's items each time the menu opens (the
// framework disables menu items whose command nobody handles).

#include "platform/CmdUI.h"
#include "platform/Win32.h"

class CCommandRouter;
class QAction;
class QMenu;

class CActionCmdUI : public CCmdUI {
public:
    explicit CActionCmdUI(QAction* action);

    void Enable(bool on = true) override;
    void SetCheck(int check = 1) override;
    void SetText(const QString& text) override;

private:
    QAction* m_pAction;
};

// The command id an action stands for; 0 when it has none.
void SetActionCommandId(QAction* action, UINT id);
UINT ActionCommandId(const QAction* action);

// Gives the action the id and runs the command through the router when the
// action is triggered. The router outlives the action.
void BindActionCommand(QAction* action, UINT id, const CCommandRouter& router);

// Each time the menu opens, every item of it with a command id is updated
// through the router, items without any handler disabled.
void UpdateMenuWhenShown(QMenu* menu, const CCommandRouter& router);

// The same update, once, for the menu's items now.
void UpdateMenuItems(QMenu* menu, const CCommandRouter& router);
