#include "app/SolvaneApp.h"

#include <QApplication>

int main(int argc, char* argv[])
{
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
