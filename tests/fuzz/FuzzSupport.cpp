#include "FuzzSupport.h"

#include <QCoreApplication>

#include <fcntl.h>
#include <unistd.h>

#include <memory>

QString FuzzText(const uint8_t *data, size_t size)
{
    return QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
}

// The GUI targets link brenvo_ide and make their QApplication through this hook (FuzzGui.cpp is
// not linked into the engine's targets, which stay free of Qt Gui).
std::unique_ptr<QCoreApplication> FuzzMakeGuiApplication(int &argc, char **argv) __attribute__((weak));

void FuzzEnsureApplication(bool gui)
{
    // Made once and never destroyed: the process ends with exit(), after which Qt's own globals
    // are gone, and a QApplication destroyed then would crash.
    static QCoreApplication *app = nullptr;
    if (app) {
        return;
    }
    static int argc = 1;
    static char name[] = "fuzz";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "*=false");
    if (gui && FuzzMakeGuiApplication) {
        app = FuzzMakeGuiApplication(argc, argv).release();
    } else {
        app = new QCoreApplication(argc, argv);
    }
    const int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
        // A shell statement that asks for a password reads the end of input, never waits.
        dup2(null, STDIN_FILENO);
        dup2(null, STDOUT_FILENO);
        close(null);
    }
}

TFuzzWatchdog::TFuzzWatchdog(std::chrono::milliseconds limit, std::function<void()> action)
{
    FThread = std::thread([this, limit, action = std::move(action)] {
        std::unique_lock lock(FMutex);
        if (!FDone.wait_for(lock, limit, [this] { return FFinished; })) {
            action();
        }
    });
}

TFuzzWatchdog::~TFuzzWatchdog()
{
    {
        std::lock_guard lock(FMutex);
        FFinished = true;
    }
    FDone.notify_all();
    FThread.join();
}
