#pragma once

// DML triggers: row triggers run as SQLite triggers that call the interpreter (brv_fire), so
// they fire for every row the engine's DML path touches; statement triggers run around the DML
// statement. The trigger body runs as a block with :NEW/:OLD columns and INSERTING/UPDATING/
// DELETING as binds.

#include "engine/plsql/PlsqlParser.h"

#include <QString>
#include <QtGlobal>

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
