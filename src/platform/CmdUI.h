#pragma once
// The update record of a command: the object that a menu item, a button or a
// ribbon item hands through the command route so that the update handler of
// its command can enable, check or retitle it.
//
// The base keeps what the handler set (m_bEnabled, m_nCheck, m_bRadio,
// m_strText), so a control can read the outcome after DoUpdate; a control
// that applies the state itself overrides the four operations and calls the
// base first (the base notes that Enable was called, which DoUpdate needs).

#include "platform/Win32.h"

#include <QString>

class CCmdTarget;
class CCommandRouter;
class QObject;
struct ActiveRoute;

class CCmdUI {
public:
    CCmdUI() = default;
    explicit CCmdUI(UINT id) : m_nID(id) {}
    virtual ~CCmdUI() = default;

    // The four operations an update handler calls, in this order of slots.
    virtual void Enable(bool on = true);
    // 0 unchecked, 1 checked, 2 indeterminate.
    virtual void SetCheck(int check = 1);
    // A check drawn as a radio mark: checked or not.
    virtual void SetRadio(bool on = true);
    virtual void SetText(const QString& text);

    // Called by an update handler that wants the next target on the route to
    // see the update as well.
    void ContinueRouting() { m_bContinueRouting = true; }

    // Offers the update along the router's route. When no handler called
    // Enable and disableIfNoHandler is set, the item is enabled exactly when
    // some target has a command handler for it: menu items without a handler
    // come out disabled.
    void DoUpdate(const CCommandRouter& router, bool disableIfNoHandler);
    void DoUpdate(const CCommandRouter& router, const ActiveRoute& from, bool disableIfNoHandler);

    UINT m_nID = 0;
    UINT m_nIndex = 0;       // position of the item in its menu or group
    UINT m_nIndexMax = 0;    // number of items there
    QObject* m_pOther = nullptr;  // the control that shows the item, if any

    // What the handlers set.
    bool m_bEnabled = true;
    int m_nCheck = 0;
    bool m_bRadio = false;
    bool m_bTextSet = false;
    QString m_strText;

    // Set by Enable during one update; read by DoUpdate.
    bool m_bEnableChanged = false;
    // Set by ContinueRouting during one handler call; read by the router.
    bool m_bContinueRouting = false;
};
