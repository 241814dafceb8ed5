/*
 * Makes a report frame through the caller's factory, places its window in the drawing area, then
 * attaches shortcuts and menu before the first update. LoadResources has to come before
 * CreateFrame, since the shortcuts and the menu depend on the id it stored.
 */
#include "app/ViewTemplate.h"

#include "app/ReportWindowMenu.h"

#include "document/SolvaneDoc.h"
#include "ids/CommandIds.h"
#include "ids/ReportCommandIds.h"
#include "platform/FrameWnd.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The report windows' resource.
constexpr UINT kReportWindows = 279;

}  // namespace

void CViewTemplate::LoadResources(UINT id)
{
    m_resourceId = id;
    m_accelerators.clear();
    if (id == kReportWindows) {
        m_accelerators = {{kCmdReportInsertRow, (Qt::CTRL | Qt::Key_I).toCombined()},
                          {kCmdReportDeleteRow, (Qt::CTRL | Qt::Key_K).toCombined()}};
    }
}

bool CViewTemplate::CreateFrame(CSolvaneDoc* document, const FrameFactory& makeFrame, bool makeVisible,
                                CFrameWnd** out)
{
    if (out)
        *out = nullptr;
    if (!document || !makeFrame)
        return false;
    CFrameWnd* frame = makeFrame(document, nullptr);
    if (!frame)
        return false;
    QWidget* window = frame->GetWindow();
    if (auto* sub = qobject_cast<QMdiSubWindow*>(window); sub && m_pArea)
        m_pArea->addSubWindow(sub);
    for (const auto& [command, keys] : m_accelerators) {
        auto* action = new QAction(window);
        action->setShortcut(QKeySequence(keys));
        // Limits the keys to the window that holds the focus, so several open windows can carry
        // the same shortcut.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The lambda keeps this template's pointer, so the template must outlive the windows; the
        // runner is looked up at trigger time.
        QObject::connect(action, &QAction::triggered, window, [this, command = command] {
            if (m_runCommand)
                m_runCommand(command);
        });
        window->addAction(action);
    }
    if (m_resourceId == kReportWindows && m_pRouter)
        AddReportWindowMenu(*frame, *m_pRouter, m_accelerators);
    frame->InitialUpdateFrame(document, makeVisible);
    if (out)
        *out = frame;
    return true;
}
