#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

// Every test class registers itself here; the folder's executable runs the class named by its
// first argument, so ctest can list each class as a test of its own.
using TTestFactory = std::function<std::unique_ptr<QObject>()>;

void RegisterTestClass(const char *name, TTestFactory factory);
int RunTestClass(int argc, char **argv);

// A path this build gives the folder's tests: "DATA_DIR" (the folder's data folder) or a key its
// CMakeLists passes as PATHS. An unknown key ends the run.
QString TestPath(const char *key);
// A file or folder under the folder's data folder: TestDataPath("/scripts").
QString TestDataPath(const QString &relative = {});

struct TTestRegistrar {
    TTestRegistrar(const char *name, TTestFactory factory) { RegisterTestClass(name, std::move(factory)); }
};

#define BRENVO_TEST(Class)                                                                        \
    static TTestRegistrar Class##_registrar(#Class, [] { return std::make_unique<Class>(); });
