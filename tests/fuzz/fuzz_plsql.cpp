// The PL/SQL parser and compiler: any text parses or gives a PLS- error; a CREATE of a unit that
// parses is compiled (and stored) by the engine, which reports its errors and never fails
// otherwise. Blocks are parsed, not run: running them is the brenvo_sql target's part.
#include "FuzzSupport.h"

#include "engine/Engine.h"
#include "engine/plsql/PlsqlParser.h"

#include <memory>

namespace {

// One database for the process, kept to its end (as the application object is).
engine::TSession &Session()
{
    static engine::TSession *session = nullptr;
    if (!session) {
        FuzzEnsureApplication(false);
        engine::TEngineSettings settings;
        settings.RedoJournal = false;
        session = engine::TSession::LogonTrusted(engine::TDatabase::OpenMemory(QString(), settings),
                                                 QStringLiteral("SYSTEM"))
                      .release();
    }
    return *session;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    Session();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = FuzzText(data, size);
    const engine::TPlsqlParseResult parsed = engine::ParsePlsql(text);
    if (!parsed.Ok() || !text.trimmed().startsWith(QLatin1String("create"), Qt::CaseInsensitive)) {
        return 0;
    }
    engine::TSession &session = Session();
    TFuzzWatchdog watchdog(std::chrono::seconds(2), [&session] { session.Break(); });
    try {
        session.Execute(text);
    } catch (const engine::EEngineError &) {
        // a compile error, or a unit that cannot be stored: the answer a user gets
    }
    return 0;
}
