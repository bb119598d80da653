#pragma once

// Statements of the administration tools: ANALYZE, rebuilding indexes and moving tables between
// tablespaces, and ALTER SYNONYM. Each runs inside the DDL transaction of ExecuteDdl.

#include "engine/sql/Ast.h"

#include <QString>
#include <QVariantList>

#include <map>
#include <optional>
#include <vector>

struct sqlite3;

namespace engine
{

class TSessionImpl;
struct TObjectRef;

// A tablespace named for a segment: ORA-00959 when there is none of that name, ORA-30022 for the
// undo tablespace and ORA-02195 for a temporary one.
void RequireTablespace(sqlite3 *db, const QString &name, int offset);

// ANALYZE TABLE | INDEX | CLUSTER: statistics through the one statistics routine, chained rows,
// REF and structure validation.
void AnalyzeObject(TSessionImpl &session, const TAnalyzeStmt &stmt);

// AUDIT | NOAUDIT of statement options, system privileges or an object's operations: checked
// (AUDIT SYSTEM, or the object's owner or AUDIT ANY) and recorded for the AUDIT_OPTS views.
void RunAudit(TSessionImpl &session, const TAuditStmt &stmt);

// The audit trail (brv_aud, AUDIT_TRAIL = DB) of the options recorded above. The hook of the
// statements: records the statement that ended (returnCode 0 or its ORA code) where an option
// of its statement, of the privilege of its name or of an object it reads or writes audits it
// (node: the statement's tree, null for one the engine made).
void AuditStatementEnded(TSessionImpl &session, const TStatementNode *node, int command,
                         const std::map<QString, QStringList> &objects, int returnCode);
// Every AUDIT and NOAUDIT: sessions look at the options again before their next statement.
void AuditOptionsChanged();
// AUDIT SESSION: the logon record of a session, made the logoff record when it ends.
void AuditLogon(TSessionImpl &session);
void AuditLogoff(TSessionImpl &session);
// The name of an action code of the trail (CREATE TABLE, LOGON, ..).
QString AuditActionName(int action);

// ALTER INDEX: REBUILD [TABLESPACE ts] makes the index usable again and records its tablespace;
// UNUSABLE marks it; RENAME TO; the clauses about storage change nothing.
void AlterIndex(TSessionImpl &session, const TAlterIndexStmt &stmt);

// ALTER TABLE .. MOVE [TABLESPACE ts]: the table's tablespace changes and, unless the indexes
// are updated with it (UPDATE INDEXES, ONLINE), its indexes become UNUSABLE as in Oracle, where
// the rows get new ROWIDs.
void MoveTable(TSessionImpl &session, const TObjectRef &table, const QString &tablespace,
               bool keepIndexesUsable);

// TRUNCATE TABLE: the table is empty, so its UNUSABLE indexes (and key indexes) are VALID
// again, as Oracle makes them.
void MakeIndexesUsable(sqlite3 *db, long long tableId);

// Rows an exceptions table receives: one INSERT and the values of each row.
struct TExceptionRows {
    QString Sql;
    std::vector<QVariantList> Rows;
};

// A constraint about to be enabled with validation: its rows are checked, and a violation fails
// with Oracle's error for the kind (ORA-02293 check, ORA-02296 NOT NULL, ORA-02437 primary key,
// ORA-02299 unique, ORA-02298 foreign key). With EXCEPTIONS INTO the violating rows (ROWID,
// owner, table and constraint) are added to pending, for the caller to write after it has rolled
// the statement back, as they stay in Oracle. ORA-02445 when that table does not exist.
void ValidateConstraint(TSessionImpl &session, long long conId,
                        const std::optional<TObjectName> &exceptionsInto, int offset,
                        std::vector<TExceptionRows> &pending);
// Writes pending exception rows in a transaction of their own.
void WriteExceptionRows(TSessionImpl &session, const std::vector<TExceptionRows> &pending);


// ALTER [PUBLIC] SYNONYM s COMPILE: VALID when its target resolves, INVALID otherwise.
void AlterSynonym(TSessionImpl &session, const TAlterSynonymStmt &stmt);

} // namespace engine
