// The application object of the targets over the program's own units, which create widgets and
// actions: an offscreen QApplication.
#include <QApplication>

#include <memory>

std::unique_ptr<QCoreApplication> FuzzMakeGuiApplication(int &argc, char **argv)
{
    return std::make_unique<QApplication>(argc, argv);
}
