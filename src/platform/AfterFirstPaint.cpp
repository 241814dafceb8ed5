#include "platform/AfterFirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

CAfterFirstPaint::CAfterFirstPaint(QWidget* window, std::function<void()> work)
    : QObject(window), m_window(window), m_work(std::move(work))
{
    // The window's own area may be covered by its children, which are then
    // all that is painted: every paint is looked at, until one in it.
    QCoreApplication::instance()->installEventFilter(this);
}

CAfterFirstPaint::~CAfterFirstPaint()
{
    Run();
}

bool CAfterFirstPaint::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint && !m_bQueued && watched->isWidgetType()
        && static_cast<QWidget*>(watched)->window() == m_window) {
        m_bQueued = true;
        QCoreApplication::instance()->removeEventFilter(this);
        // After this paint and the rest of the window's, which the toolkit
        // does in one pass, and the showing of them; and behind whatever the
        // paint's own handlers set off to run next (a second hop: timers
        // set while timers run wait for the next round).
        QTimer::singleShot(0, this, [this] { QTimer::singleShot(0, this, [this] { Run(); }); });
    }
    return false;
}

void CAfterFirstPaint::Run()
{
    if (m_bDone)
        return;
    m_bDone = true;
    if (m_work)
        m_work();
}
