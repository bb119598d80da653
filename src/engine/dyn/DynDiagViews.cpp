// V$DIAG_INFO: the database's diagnostic folder (session/SqlTrace.h) as Oracle 19c lists it.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"

namespace engine
{

void DynDiagInfoRows(const TDynContext &c, TDynRows &rows)
{
    const QString home = DiagHome(c.Db);
    DiagTraceFolder(c.Db); // the folders the rows name exist
    const auto row = [&rows](const char *name, const QVariant &value) {
        rows.Add()("INST_ID", 1)("NAME", QString::fromLatin1(name))("VALUE", value)("CON_ID", 0);
    };
    row("Diag Enabled", QStringLiteral("TRUE"));
    row("ADR Base", DiagDestination(c.Db));
    row("ADR Home", home);
    row("Diag Trace", home + QStringLiteral("/trace"));
    row("Diag Alert", home + QStringLiteral("/alert"));
    row("Diag Incident", home + QStringLiteral("/incident"));
    row("Diag Cdump", home + QStringLiteral("/cdump"));
    row("Health Monitor", home + QStringLiteral("/hm"));
    row("Default Trace File", DiagTraceFile(c.Db, c.Self.Sid));
    row("Active Problem Count", QStringLiteral("0"));
    row("Active Incident Count", QStringLiteral("0"));
}

} // namespace engine
