#include "app/SolvaneApp.h"
#include "platform/DispatchGuard.h"
#include "platform/GuardedApplication.h"
#include "platform/HeapPages.h"

int main(int argc, char* argv[])
{
    // A large drawing's memory on large pages: the process starts again
    // here, once, when that takes a setting of the C library.
    RestartWithLargeHeapPages(argv);
    CGuardedApplication qtApp(argc, argv);
    QApplication::setOrganizationName("Quorvelin");
    QApplication::setApplicationName("Solvane");
    // The main window's closing ends the program, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    CSolvaneApp app;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    // Opening the files named at the start is a command like any other: one
    // that fails says so, and the program goes on with what it has.
    bool started = false;
    RunGuarded(DispatchKind::Command, nullptr, [&] { started = app.InitInstance(arguments); });
    int code = 0;
    if (started)
        code = QApplication::exec();
    int result = code;
    RunGuarded(DispatchKind::Command, nullptr, [&] { result = app.ExitInstance(code); });
    return result;
}
