// The yardstick of bench_startup: a Qt hello-world window (an application object and a main
// window with a label), built with the same compiler and flags as the program but linked to Qt
// Widgets alone. It writes "shown" once its window is exposed, as the program's start-up does,
// and its CPU time then.

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <cstdio>
#include <ctime>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.setCentralWidget(new QLabel(QStringLiteral("Hello, world")));
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        return 2;
    }
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    std::printf("shown\ncpu %.2f\n", double(cpu.tv_sec) * 1e3 + double(cpu.tv_nsec) / 1e6);
    std::fflush(stdout);
    return 0;
}
