#include "TestRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>

extern const std::pair<const char *, const char *> kTestPaths[];

namespace {

std::map<std::string, TTestFactory> &Registry()
{
    static std::map<std::string, TTestFactory> registry;
    return registry;
}

} // namespace

QString TestPath(const char *key)
{
    for (const auto *p = kTestPaths; p->first != nullptr; ++p) {
        if (std::strcmp(p->first, key) == 0) {
            return QString::fromUtf8(p->second);
        }
    }
    qFatal("No test path %s in this build", key);
}

QString TestDataPath(const QString &relative)
{
    return TestPath("DATA_DIR") + relative;
}

void RegisterTestClass(const char *name, TTestFactory factory)
{
    Registry()[name] = std::move(factory);
}

// Usage: tests_<folder> [Class [QtTest options...]]. Without a class every class runs.
int RunTestClass(int argc, char **argv)
{
    QStandardPaths::setTestModeEnabled(true);
    auto &registry = Registry();
    if (argc >= 2 && argv[1][0] != '-') {
        auto it = registry.find(argv[1]);
        if (it == registry.end()) {
            std::fprintf(stderr, "Unknown test class %s; known:\n", argv[1]);
            for (const auto &[name, factory] : registry) {
                std::fprintf(stderr, "  %s\n", name.c_str());
            }
            return 2;
        }
        // Each run of a class gets data and settings folders of its own, made afresh: ctest runs
        // the classes of one executable in parallel, and other builds on the same machine run the
        // same class at the same time; no two runs may share, say, the sandbox database or a
        // settings file (one run's init removing the file another run is reading). The
        // application name separates the data folder; the settings files lie in the generic data
        // folder under the home folder, so each run gets a home too, removed at exit.
        const QString name = QString::fromLatin1(argv[1]);
        QCoreApplication::setApplicationName(name);
        static QTemporaryDir home(QDir::tempPath() + QStringLiteral("/brenvo-test-") + name +
                                  QStringLiteral("-XXXXXX"));
        if (!home.isValid()) {
            std::fprintf(stderr, "Cannot make a home folder for %s: %s\n", argv[1],
                         qPrintable(home.errorString()));
            return 2;
        }
        qputenv("HOME", QFile::encodeName(home.path()));
        auto test = it->second();
        // QtTest takes argv[0] as the program name; drop the class argument.
        argv[1] = argv[0];
        return QTest::qExec(test.get(), argc - 1, argv + 1);
    }
    int failures = 0;
    for (const auto &[name, factory] : registry) {
        auto test = factory();
        failures += QTest::qExec(test.get(), argc, argv);
    }
    return failures == 0 ? 0 : 1;
}
