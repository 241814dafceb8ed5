#include "app/SolvaneApp.h"
#include "platform/HeapPages.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    // A large drawing's memory on large pages: the process starts again
    // here, once, when that takes a setting of the C library.
    RestartWithLargeHeapPages(argv);
    QApplication qtApp(argc, argv);
    QApplication::setOrganizationName("Quorvelin");
    QApplication::setApplicationName("Solvane");
    // The main window's closing ends the program, not the last window.
    QApplication::setQuitOnLastWindowClosed(false);

    CSolvaneApp app;
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    if (!app.InitInstance(arguments))
        return app.ExitInstance(0);
    return app.ExitInstance(QApplication::exec());
}
