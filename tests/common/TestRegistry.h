#pragma once

#include <QObject>

#include <functional>
#include <memory>

// Every test class registers itself here; the folder's executable runs the class named by its
// first argument, so ctest can list each class as a test of its own.
using TTestFactory = std::function<std::unique_ptr<QObject>()>;

void RegisterTestClass(const char *name, TTestFactory factory);
int RunTestClass(int argc, char **argv);

struct TTestRegistrar {
    TTestRegistrar(const char *name, TTestFactory factory) { RegisterTestClass(name, std::move(factory)); }
};

#define BRENVO_TEST(Class)                                                                        \
    static TTestRegistrar Class##_registrar(#Class, [] { return std::make_unique<Class>(); });
