#pragma once

// The PL/SQL side of a session: what the statement layer calls for PL/SQL text, and the
// per-session state (DBMS_OUTPUT buffer).

#include "engine/Engine.h"
#include "engine/plsql/PlsqlRuntime.h"

#include <QString>
#include <QStringList>

#include <map>
#include <memory>
#include <vector>

namespace engine {

class TSessionImpl;
struct TBindValue;
class TStatement;
struct TCallStmt;
struct TStatementNode;

// State a session keeps for PL/SQL.
struct TPlsqlStoredCache;
struct TPlsqlSessionState {
    TPlsqlOutput Output;
    QString WarningSetting = QStringLiteral("DISABLE:ALL");  // DBMS_WARNING
    std::shared_ptr<TPlsqlStoredCache> Stored;                // compiled stored units (PlsqlStored.cpp)
    std::shared_ptr<void> Triggers;                           // compiled triggers (PlsqlTriggers.cpp)
    std::shared_ptr<void> DynamicSql;                         // DBMS_SQL cursors (PlsqlPkgDbmsSql.cpp)
    std::map<QString, std::shared_ptr<void>> Packages;        // other built-in packages' state, by package
    // Where DBMS_SQL.RETURN_RESULT hands a cursor: the innermost receiver is the client of the
    // statement now running (the outermost call, or a DBMS_SQL cursor running a block).
    std::vector<std::vector<std::shared_ptr<TStatement>> *> ResultReceivers;
    // A fault injected by a test: called before every PL/SQL statement the session runs (through
    // the line hook), so that what it throws travels the engine's real paths.
    std::function<void()> InjectedFault;
};

// The session's PL/SQL state (made on first use).
TPlsqlSessionState &PlsqlStateOf(TSessionImpl &session);

// Bind variable names of a block in order of first appearance (upper case unless quoted).
QStringList PlsqlBlockBindNames(const QString &sql);

// Runs a PL/SQL statement (an anonymous block) on the session. Binds are read as IN values and
// receive what the block left in them. Throws EEngineError: ORA-06550 for a compile error, the
// runtime error with its ORA-06512 lines otherwise.
// Cursors the block returns with DBMS_SQL.RETURN_RESULT go to results when it is the outermost
// call.
void PlsqlExecute(TSessionImpl &session, const QString &sql, const QStringList &bindNames,
                  std::vector<TBindValue> &binds,
                  std::vector<std::shared_ptr<TStatement>> *results = nullptr);

// CALL name(args) [INTO :bind]: runs as a block.
void PlsqlCall(TSessionImpl &session, const TCallStmt &call, const QString &sql, const QStringList &bindNames,
               std::vector<TBindValue> &binds,
               std::vector<std::shared_ptr<TStatement>> *results = nullptr);

// After a DDL statement: the stored units that depend on the object it changed become INVALID.
void PlsqlAfterDdl(TSessionImpl &session, const TStatementNode &statement);

// No exception ends the process: whatever reaches the top of a call of the public interface
// (prepare, execute, fetch) or of a call SQLite makes into the engine leaves it as an error of
// that call. This is the error of the exception being handled (call it inside a catch block): an
// EEngineError as it is, an Oracle error and PL/SQL's unhandled exception with their numbers and
// texts, running out of memory as ORA-04030, and anything else as ORA-00600 with what it said.
EEngineError CurrentEngineError();

// The session's DBMS_OUTPUT buffer (made on first use).
TPlsqlOutput &PlsqlServerOutput(TSessionImpl &session);

// A context to run PL/SQL in the session: its cancel flag, DBMS_OUTPUT, connection, SQL functions
// and host.
TPlsqlRunContext PlsqlSessionRunContext(TSessionImpl &session);

}  // namespace engine
