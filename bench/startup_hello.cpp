// The yardstick of bench_startup: a Qt hello-world window (an application object and a main
// window with a label), built with the same compiler and flags as the program but linked to Qt
// Widgets alone. It writes "shown" once its window is exposed, as the program's start-up does.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <cstdio>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello, world")));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 2;
    }
    std::printf("shown\n");
    std::fflush(stdout);
    return 0;
}
