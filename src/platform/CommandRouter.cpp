#include "platform/CommandRouter.h"

#include "platform/DispatchGuard.h"

#include <QWidget>

#include <algorithm>

ActiveRoute CCommandRouter::GetActiveRoute() const
{
    return m_activeSource ? m_activeSource() : ActiveRoute{};
}

std::vector<CCmdTarget*> CCommandRouter::Route() const
{
    return Route(GetActiveRoute());
}

std::vector<CCmdTarget*> CCommandRouter::Route(const ActiveRoute& from) const
{
    std::vector<CCmdTarget*> route;
    for (CCmdTarget* t : {from.view, from.document, from.frame, m_pMainFrame, m_pApp}) {
        if (t && std::find(route.begin(), route.end(), t) == route.end())
            route.push_back(t);
    }
    return route;
}

bool CCommandRouter::Execute(UINT id) const
{
    return Execute(id, GetActiveRoute());
}

bool CCommandRouter::Execute(UINT id, const ActiveRoute& from) const
{
    // A command that fails says so and leaves what it changed as it was
    // (DispatchGuard.h); it counts as run.
    bool ran = false;
    if (!RunGuarded(DispatchKind::Command, nullptr, [&] {
            // The state as the update handlers give it; no handler leaves it
            // enabled.
            CCmdUI state(id);
            RouteUpdate(state, from);
            if (!state.m_bEnabled)
                return;
            // The handler may close the window it belongs to, so the route is
            // taken before anything runs and the walk stops at the first
            // handler.
            for (CCmdTarget* target : Route(from)) {
                if (target->OnCmdMsg(id, CCmdTarget::Code::Command, nullptr)) {
                    ran = true;
                    return;
                }
            }
        }))
        return true;
    return ran;
}

bool CCommandRouter::RouteUpdate(CCmdUI& ui) const
{
    return RouteUpdate(ui, GetActiveRoute());
}

bool CCommandRouter::RouteUpdate(CCmdUI& ui, const ActiveRoute& from) const
{
    for (CCmdTarget* target : Route(from)) {
        if (target->OnCmdMsg(ui.m_nID, CCmdTarget::Code::Update, &ui))
            return true;
    }
    return false;
}

bool CCommandRouter::HasCommandHandler(UINT id) const
{
    return HasCommandHandler(id, GetActiveRoute());
}

bool CCommandRouter::HasCommandHandler(UINT id, const ActiveRoute& from) const
{
    for (CCmdTarget* target : Route(from)) {
        if (target->OnCmdMsg(id, CCmdTarget::Code::HasHandler, nullptr))
            return true;
    }
    return false;
}

void CCommandRouter::AddControl(QWidget* control, std::function<void(const CCommandRouter&)> update)
{
    if (control && update)
        m_controls.push_back({control, std::move(update)});
}

void CCommandRouter::UpdateControls()
{
    std::erase_if(m_controls, [](const Control& c) { return c.widget.isNull(); });
    // An update may add controls; those wait for the next tick.
    const size_t count = m_controls.size();
    for (size_t i = 0; i < count && i < m_controls.size(); ++i) {
        QPointer<QWidget> widget = m_controls[i].widget;
        if (widget && widget->isVisible()) {
            auto update = m_controls[i].update;  // the entry may move while it runs
            // One control that fails leaves the others to update.
            RunGuarded(DispatchKind::Update, widget.data(), [&] { update(*this); });
        }
    }
}
