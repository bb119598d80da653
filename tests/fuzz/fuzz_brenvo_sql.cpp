// brenvo-sql's statements on an in-memory database: whatever a script holds, each statement
// runs or gives its ORA- error, and the shell goes on. A statement that runs longer than two
// seconds is broken as Ctrl+C would (fuzzed PL/SQL may loop for ever).
#include "FuzzSupport.h"

// The shell's own reader and runner, with its entry point renamed so that the fuzzer's is used.
#define main brenvo_sql_main
#include "engine/shell/main.cpp"
#undef main

#include <QTextStream>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

// A new database takes seconds to make, a thousand times an input's run: inputs share one, made
// anew every 200 inputs, each on a shell and session of its own. The corpus driver runs every
// kept input on a database at most 200 inputs old, as the fuzzer found it.
std::shared_ptr<TDatabase> &Database()
{
    // (never destroyed, as the application object)
    static auto *db = new std::shared_ptr<TDatabase>;
    if (!*db) {
        FuzzEnsureApplication(false);
        TEngineSettings settings;
        settings.RedoJournal = false;
        *db = TDatabase::OpenMemory(QString(), settings);
    }
    return *db;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Database();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int uses = 0;
    if (++uses % 200 == 0) {
        Database().reset();
    }
    std::shared_ptr<TDatabase> &db = Database();
    TShellOptions options;
    options.Spool = false; // a fuzzed SPOOL line must not write files where it names
    TShell shell(options, db);
    shell.Connect(options.Login);
    QString text = FuzzText(data, size);
    QTextStream in(&text, QIODevice::ReadOnly);
    // Every two seconds the statement running then is broken: a statement that ends sooner is
    // never touched, a loop gets ORA-01013 and the script goes on.
    std::atomic<bool> finished{false};
    std::thread breaker([&shell, &finished] {
        while (!finished) {
            for (int i = 0; i < 200 && !finished; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            if (!finished) {
                shell.Break();
            }
        }
    });
    shell.RunStream(in, false);
    finished = true;
    breaker.join();
    return 0;
}
