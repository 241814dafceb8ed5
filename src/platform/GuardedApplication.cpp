/*
 * Tells the guard paint events from the rest, and reports an event as handled when its handler
 * throws midway.
 */
#include "platform/GuardedApplication.h"

#include "platform/DispatchGuard.h"

#include <QEvent>

bool CGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    const DispatchKind kind = event->type() == QEvent::Paint ? DispatchKind::Paint : DispatchKind::Event;
    bool handled = true;
    RunGuarded(kind, receiver, [&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
