#pragma once
// The route of a command: the targets a command or an update is offered to,
// in order, until one of them handles it: the active view, its document, its
// frame, the main frame and the application. The active window's part of the
// route is asked for afresh each time, so the route follows activation; a
// window outside the main frame's children (a floating palette's own frame)
// names its own part instead.
//
// The router also keeps the controls that show command states (tool buttons,
// palette items): UpdateControls, run by the application's idle processing,
// updates those that are visible. Menus update when they open
// (ActionCmdUI.h).

#include "platform/CmdTarget.h"
#include "platform/CmdUI.h"
#include "platform/Win32.h"

#include <QPointer>

#include <functional>
#include <vector>

class QWidget;

// The active window's part of a route. Any of them may be missing.
struct ActiveRoute {
    CCmdTarget* view = nullptr;
    CCmdTarget* document = nullptr;
    CCmdTarget* frame = nullptr;
};

class CCommandRouter {
public:
    CCommandRouter() = default;
    CCommandRouter(const CCommandRouter&) = delete;
    CCommandRouter& operator=(const CCommandRouter&) = delete;

    void SetApplication(CCmdTarget* app) { m_pApp = app; }
    void SetMainFrame(CCmdTarget* frame) { m_pMainFrame = frame; }
    // Where the active view, its document and its frame come from.
    void SetActiveRouteSource(std::function<ActiveRoute()> source) { m_activeSource = std::move(source); }

    ActiveRoute GetActiveRoute() const;

    // The targets in the order they are offered a command: view, document,
    // frame, main frame, application. Missing ones and repeats are left out.
    std::vector<CCmdTarget*> Route() const;
    std::vector<CCmdTarget*> Route(const ActiveRoute& from) const;

    // Runs a command. Its state is asked first, as the update handlers give
    // it, and a command they disable is dropped: a command that was enabled
    // when its menu opened may have become disabled since. Then the first
    // target with a command handler runs it. True when a handler ran. A
    // handler that throws is stopped there: the drawing is put back and the
    // user told what failed (DispatchGuard.h); nothing is thrown.
    bool Execute(UINT id) const;
    bool Execute(UINT id, const ActiveRoute& from) const;

    // Offers the update to the targets in order until one takes it; true
    // when one did. CCmdUI::DoUpdate adds the no-handler rule.
    bool RouteUpdate(CCmdUI& ui) const;
    bool RouteUpdate(CCmdUI& ui, const ActiveRoute& from) const;

    // True when some target on the route has a command handler for the id.
    bool HasCommandHandler(UINT id) const;
    bool HasCommandHandler(UINT id, const ActiveRoute& from) const;

    // A control that shows command states. Its update runs at each idle
    // tick while the control is visible; the entry goes with the control.
    void AddControl(QWidget* control, std::function<void(const CCommandRouter&)> update);
    // The idle tick: updates every visible control.
    void UpdateControls();

private:
    struct Control {
        QPointer<QWidget> widget;
        std::function<void(const CCommandRouter&)> update;
    };

    CCmdTarget* m_pApp = nullptr;
    CCmdTarget* m_pMainFrame = nullptr;
    std::function<ActiveRoute()> m_activeSource;
    std::vector<Control> m_controls;
};
