// DBMS_SYSTEM: SET_SQL_TRACE_IN_SESSION, SQL trace of another session of the database.
//
// The package is not granted to PUBLIC (PlsqlBuiltinDictionary.cpp). The traced session applies
// the switch at the start of its next call from its client and writes its trace file itself
// (session/SqlTrace.h).

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/session/DatabaseImpl.h"

namespace engine
{

void PlsqlRegisterDbmsSystem()
{
    PlsqlDefineBuiltin(
        "DBMS_SYSTEM", "SET_SQL_TRACE_IN_SESSION(SID NUMBER, SERIAL# NUMBER, SQL_TRACE BOOLEAN)",
        [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
            TSessionImpl &self = PkgSession(ctx);
            const std::optional<double> sid = PkgNumber(a[0]);
            const std::optional<double> serial = PkgNumber(a[1]);
            const bool on = PkgBool(a[2], false);
            bool found = false;
            if (sid && serial && self.Db) {
                self.Db->Dyn.ForEachSession([&](TSessionImpl *s) {
                    if (found || s->Sid != qint64(*sid)) {
                        return;
                    }
                    std::lock_guard lock(s->Dyn->Mutex);
                    if (s->Dyn->Serial == qint64(*serial)) {
                        s->Trace.Request(on);
                        found = true;
                    }
                });
            }
            if (!found) {
                PlsqlRaise(30, QStringLiteral("User session ID does not exist."));
            }
            return TPlValue();
        });
}

} // namespace engine
