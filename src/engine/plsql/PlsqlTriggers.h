#pragma once

// DML triggers: row triggers run as SQLite triggers that call the interpreter (brv_fire), so
// they fire for every row the engine's DML path touches; statement triggers run around the DML
// statement. The trigger body runs as a block with :NEW/:OLD columns and INSERTING/UPDATING/
// DELETING as binds.

#include "engine/Engine.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlRuntime.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>
#include <map>
#include <memory>
#include <vector>

struct sqlite3;

namespace engine {

class TSessionImpl;
struct TStatementNode;

// Compiles a trigger (statement: "CREATE " + its source), records it in brv_triggers and puts
// its SQLite triggers in place when it compiled. Errors go to errors.
void PlsqlCompileTrigger(TSessionImpl &session, long long objId, const QString &owner, const QString &name,
                         const QString &statement, const TPlUnit &unit, std::vector<TPlsqlError> &errors);
// Puts the SQLite triggers of every enabled trigger of a table or view in place again (after
// the table was rebuilt, a trigger enabled or disabled, or dropped).
void PlsqlInstallTriggers(TSessionImpl &session, long long tableObjId);
// INSERTING, UPDATING [('column')] and DELETING in code a DML trigger calls (outside the
// trigger's own body): the event of the innermost trigger running now ('I', 'U' or 'D');
// column, when given, must be set by that UPDATE. FALSE when no DML trigger runs.
bool PlsqlTriggerEventIs(TSessionImpl &session, char event, const QString *column);
// Removes a trigger's SQLite triggers and its brv_triggers rows.
void PlsqlDropTrigger(TSessionImpl &session, long long objId);
// ALTER TRIGGER .. ENABLE / DISABLE.
void PlsqlEnableTrigger(TSessionImpl &session, long long objId, bool enable);
// Statement triggers of a DML statement, before or after it runs.
// What a prepared statement knows of its table's statement triggers: none before / after,
// for one code generation.
struct TPlsqlStatementTriggers {
    quint64 At = 0;
    bool NoBefore = false;
    bool NoAfter = false;
};
void PlsqlFireStatementTriggers(TSessionImpl &session, const TStatementNode &statement, bool before,
                                TPlsqlStatementTriggers *cache = nullptr);
// Whether the statement's table has statement triggers for it, before or after: such a statement
// runs under a savepoint, so that a trigger that fails undoes the statement with the triggers' work.
bool PlsqlHasStatementTriggers(TSessionImpl &session, const TStatementNode &statement, TPlsqlStatementTriggers *cache);
// Whether INSERTs into the table run its BEFORE INSERT row triggers ahead of storing the row
// (brv_trg_before / brv_trg_value), so that they can fill NOT NULL columns.
bool PlsqlHasBeforeInsertRowTriggers(TSessionImpl &session, long long tableId);
// Whether UPDATEs (and MERGE's update) of the table run its BEFORE UPDATE row triggers ahead of
// writing the row (brv_trg_ubefore / brv_trg_value), so that the row stored, its constraints and
// the AFTER triggers see what they assigned to :NEW, and each trigger fires once per row.
bool PlsqlHasBeforeUpdateRowTriggers(TSessionImpl &session, long long tableId);

// While a DML statement runs: the columns an UPDATE (or MERGE's update) sets, for UPDATING('col')
// and UPDATE OF in its row triggers; rows whose BEFORE INSERT / UPDATE triggers ran ahead.
class TPlsqlUpdateScope {
public:
    TPlsqlUpdateScope(TSessionImpl &session, const TStatementNode &statement);
    ~TPlsqlUpdateScope();
    TPlsqlUpdateScope(const TPlsqlUpdateScope &) = delete;
    TPlsqlUpdateScope &operator=(const TPlsqlUpdateScope &) = delete;

private:
    TSessionImpl &FSession;
    bool FPushed = false;
    std::shared_ptr<std::map<long long, qint64>> FPreFiredUpdate;  // as the statement found it
};

// Registers brv_fire and brv_plcall on a new session's connection.
void PlsqlRegisterSessionFunctions(TSessionImpl &session);
// Puts one trigger's SQLite triggers in place (after it compiled).
void PlsqlInstallTrigger(TSessionImpl &session, long long objId);
// After DDL on a table or view: its triggers go when it is gone, and are put in place again
// when it was rebuilt.
void PlsqlTableChanged(TSessionImpl &session, const QString &owner, const QString &table);

}  // namespace engine

namespace engine {

// DDL and database-event triggers (ON SCHEMA / ON DATABASE). They run as blocks like statement
// triggers; the event attribute functions (ORA_SYSEVENT, ORA_DICT_OBJ_OWNER, ..., also
// SYS.ORA_... and DBMS_STANDARD.SYSEVENT, ...) answer from the event being fired.
struct TPlsqlSystemEvent {
    QString Event;     // ORA_SYSEVENT: "CREATE", "DROP", "LOGON", "SERVERERROR", ...
    QString ObjOwner;  // the object of a DDL event
    QString ObjName;
    QString ObjType;   // "TABLE", "PACKAGE BODY", ...
    QString SqlText;   // the DDL statement as the client gave it (ORA_SQL_TXT)
    QStringList Grantees;   // GRANT / REVOKE: the users and roles (ORA_GRANTEE, ORA_REVOKEE)
    QStringList Privileges; // GRANT / REVOKE: the privileges and roles (ORA_PRIVILEGE_LIST)
    int ErrorCode = 0;  // SERVERERROR: the error
    QString ErrorMessage;
    bool IsEmpty() const { return Event.isEmpty(); }
};
// The event a DDL statement raises (an empty event for statements that raise none).
TPlsqlSystemEvent PlsqlDdlEvent(TSessionImpl &session, const TStatementNode &statement);
// Fires the session's enabled and valid BEFORE or AFTER triggers of the event: those ON
// DATABASE and those on the session user's SCHEMA. A trigger's error is thrown (with
// ORA-04088). Triggers do not fire from within a DDL or event trigger. commitEach commits
// what each trigger did before the next runs.
void PlsqlFireSystemTriggers(TSessionImpl &session, const TPlsqlSystemEvent &event, bool before, bool commitEach = false);
// Whether some enabled trigger of the kind exists (cheap: kept per code generation).
bool PlsqlHasSystemTriggers(TSessionImpl &session, const QString &event, bool before);
// Runs a DDL statement between its BEFORE and AFTER triggers. The BEFORE triggers run before
// the DDL's own commit, so an error they raise stops it; the AFTER triggers run once the DDL is
// done, in a transaction of their own that commits (an autonomous logging trigger works).
void PlsqlRunDdlWithTriggers(TSessionImpl &session, const TStatementNode &statement, const std::function<void()> &run,
                             const QString &sqlText = QString());
// AFTER SERVERERROR triggers of an error a statement returned to its caller; their own
// errors are ignored.
void PlsqlServerError(TSessionImpl &session, const TEngineError &error);
// Counts the statements the session's client runs (not those of PL/SQL), so that SERVERERROR
// fires once, for the error the client sees.
class TPlsqlClientCall {
public:
    explicit TPlsqlClientCall(TSessionImpl &session);
    ~TPlsqlClientCall();
    TPlsqlClientCall(const TPlsqlClientCall &) = delete;
    TPlsqlClientCall &operator=(const TPlsqlClientCall &) = delete;
    bool Outermost() const { return FOutermost; }

private:
    TSessionImpl &FSession;
    bool FOutermost = false;
};
// AFTER LOGON triggers of a new session (an error refuses the logon unless the user has
// ADMINISTER DATABASE TRIGGER), and BEFORE LOGOFF triggers of a session that ends.
void PlsqlSessionLogon(TSessionImpl &session);
void PlsqlSessionLogoff(TSessionImpl &session);
// AFTER STARTUP / BEFORE SHUTDOWN triggers, fired on a session of the database's own.
void PlsqlDatabaseEvent(TSessionImpl &session, const QString &event);
// Opening ("STARTUP") or closing ("SHUTDOWN") a database: when it has an enabled trigger of the
// event (probe: a connection to look with), the triggers run on a SYS session of their own
// that fires no LOGON or LOGOFF triggers. What they raise is ignored.
void PlsqlFireDatabaseEvent(const std::shared_ptr<TDatabase> &database, sqlite3 *probe, const QString &event);
// DBMS_STANDARD's event attribute functions (registered with the built-in packages), and the
// ORA_... names that stand for them: the members for a name, none when it names none.
void PlsqlRegisterDbmsStandard();
std::vector<TPlExternalSubPtr> PlsqlEventFunction(const QStringList &parts);

}  // namespace engine
