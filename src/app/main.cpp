#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setOrganizationName("Quorvelin");
    QApplication::setApplicationName("Solvane");

    QMainWindow window;
    window.setWindowTitle("Solvane");
    window.resize(1024, 768);
    window.show();
    return app.exec();
}
