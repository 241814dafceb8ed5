/*
 * Keeps what an update handler sets and runs one update over a command route, falling back on
 * whether a command handler exists.
 */
#include "platform/CmdUI.h"

#include "platform/CommandRouter.h"

void CCmdUI::Enable(bool on)
{
    m_bEnabled = on;
    m_bEnableChanged = true;
}

void CCmdUI::SetCheck(int check)
{
    m_nCheck = check;
}

void CCmdUI::SetRadio(bool on)
{
    m_bRadio = true;
    SetCheck(on ? 1 : 0);
}

void CCmdUI::SetText(const QString& text)
{
    m_strText = text;
    m_bTextSet = true;
}

void CCmdUI::DoUpdate(const CCommandRouter& router, bool disableIfNoHandler)
{
    DoUpdate(router, router.GetActiveRoute(), disableIfNoHandler);
}

void CCmdUI::DoUpdate(const CCommandRouter& router, const ActiveRoute& from, bool disableIfNoHandler)
{
    // Cleared first, so that an Enable from an earlier update of the same object cannot suppress
    // the fallback below.
    m_bEnableChanged = false;
    router.RouteUpdate(*this, from);
    if (disableIfNoHandler && !m_bEnableChanged)
        Enable(router.HasCommandHandler(m_nID, from));
}
