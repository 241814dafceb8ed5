#pragma once
// The program's application object: Qt's, with every event delivered through
// RunGuarded (DispatchGuard.h), so that no exception a handler throws
// leaves the event loop and ends the program. Signals connected directly
// run inside the event that emitted them, and queued calls are events, so
// this is the one place every handler of the window thread passes.

#include <QApplication>

class CGuardedApplication : public QApplication {
public:
    CGuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    bool notify(QObject* receiver, QEvent* event) override;
};
