#pragma once

// The runner of one DDL statement, shared by the units that carry out DDL (not part of the
// interface): Ddl.cpp (dispatch, DROP, indexes, views, sequences, synonyms, comments, renames,
// the recycle bin), DdlTables.cpp (CREATE TABLE with its columns and constraints),
// DdlAlterTable.cpp (ALTER TABLE), DdlIdentity.cpp (identity columns) and DdlSecurity.cpp (users,
// roles, grants).

#include "engine/ddl/AdminStatements.h"
#include "engine/session/SessionImpl.h"
#include "engine/sql/Ast.h"
#include "engine/storage/Catalog.h"

#include <QString>

#include <optional>
#include <vector>

namespace engine {

class TDdlRunner {
public:
    TDdlRunner(TSessionImpl &session, const QString &sql) : S(session), Cat(session.Conn), Sql(sql) {}

    void Run(const TStatementNode &statement);
    // ALTER VIEW .. COMPILE left the view with errors: the statement reports so once committed.
    bool CompiledWithErrors = false;
    // Rows for exceptions tables (EXCEPTIONS INTO), written even when the statement fails.
    std::vector<TExceptionRows> PendingExceptions;

private:
    QString OwnerOf(const TIdent &schema) const { return schema.IsEmpty() ? S.Schema : schema.Name; }
    void RequirePrivilege(const QString &owner, const QString &own, const QString &any, int offset);
    void RequireFreeName(const QString &owner, const QString &name, int offset);
    TObjectRef RequireTable(const TObjectName &name, const QString &privilege,
                            const QString &objectPrivilege = QStringLiteral("ALTER"));
    TOraType TypeOf(const TTypeSpec &spec);
    // An object or collection type named in DDL (ORA-00902 when there is none).
    TCatUserType UserTypeOf(const TIdent &schema, const TIdent &name, int offset);
    // NESTED TABLE / VARRAY storage clauses checked against the columns (ORA-22913, ORA-22912).
    void CheckNestedTables(const TPhysicalProperties &physical, const std::vector<TCatColumn> &columns, const QString &owner);
    void RecordLobStorage(long long tableId, const TPhysicalProperties &physical, const std::vector<TCatColumn> &columns);
    void RecordNestedTables(long long tableId, const TPhysicalProperties &physical);
    void ObjectTableColumns(const TCreateTableStmt &stmt, const QString &owner, std::vector<TCatColumn> &columns);
    // SCOPE FOR (c) IS t and REF (c) WITH ROWID on a REF column: checked, then recorded
    // (USER_REFS); true when the constraint was one of them.
    bool RefConstraint(const TConstraintDef &k, const QStringList &names, const std::vector<TCatColumn> &columns,
                       long long tableId, const QString &owner, const QString &table);
    TOraType ColumnTypeOf(const TColumnDef &def);
    // A column's DEFAULT names no column (ORA-00984): a value computed from other columns is a
    // virtual column, GENERATED ALWAYS AS (...).
    void CheckColumnDefault(const TColumnDef &def);
    // Identity columns (DdlIdentity.cpp): the sequence behind one, and ALTER TABLE's changes of
    // it. The table's columns are checked first: one identity column of a numeric type.
    long long CreateIdentitySequence(const QString &owner, const TSequenceOptions &options);
    void CheckIdentityColumn(const TColumnDef &def, const TOraType &type, const std::vector<TCatColumn> &columns);
    void AddIdentity(const TObjectRef &table, const TColumnDef &def);
    void ModifyIdentity(const TObjectRef &table, const TCatColumn &column, const TColumnDef &def);
    void DropIdentity(const TObjectRef &table, const TCatColumn &column, const TColumnDef &def);
    TCatConstraint ConstraintOf(const TConstraintDef &c, const QStringList &columns, const QString &owner,
                                const QString &table, const std::vector<TCatColumn> &tableColumns);
    void DropTableObjects(const TObjectRef &table, bool purge);
    // The ids of a table's triggers or indexes, read in full before the caller changes the
    // catalogue under them.
    std::vector<long long> TableTriggerIds(long long tableId) const;
    std::vector<long long> TableIndexIds(long long tableId) const;
    void RecycleTriggers(const TObjectRef &table, const QString &tableBinName, const QString &dropTime);
    // Fills in a virtual column (type, expression as SQLite computes it) from its expression,
    // which may name the table's other, stored columns only.
    void VirtualColumnOf(const TExprNode &expr, int offset, const std::optional<TTypeSpec> &declared, TCatColumn &column,
                         const std::vector<TCatColumn> &columns, const QString &owner, const QString &table);

    void CreateTable(const TCreateTableStmt &stmt);
    void AlterTable(const TAlterTableStmt &stmt);
    void AlterTableClauses(const TObjectRef &table, const TAlterTableAction &a);
    // Records a primary or unique key's USING INDEX TABLESPACE ts (checked) for its index.
    void RecordKeyIndexTablespace(long long tableId, const TConstraintDef &c);
    void AdoptKeyIndex(long long tableId, long long conId, const TConstraintDef &c, const QStringList &columns);
    // The constraint an ALTER TABLE action names: by name, PRIMARY KEY or UNIQUE (columns); the
    // error Oracle gives for each when there is none.
    QVariant ConstraintOfAction(long long tableId, const TAlterTableAction &a);
    // The constraint just added to or enabled on the table, with its state: checked against the
    // rows unless NOVALIDATE or DISABLE.
    void ValidateNewState(long long conId, const TConstraintDef &c, int offset);
    void Drop(const TDropStmt &stmt);
    void CreateIndex(const TCreateIndexStmt &stmt);
    void CreateView(const TCreateViewStmt &stmt);
    void AlterView(const TAlterViewStmt &stmt);
    void RecordCheckOption(const TCreateViewStmt &stmt, const QString &owner, long long viewId);
    // View constraints (DdlViewConstraints.cpp).
    void AddViewConstraint(const TConstraintDef &c, const QString &owner, long long viewId, const QStringList &viewColumns);
    void RecordViewConstraints(const TCreateViewStmt &stmt, const QString &owner, long long viewId,
                               const QStringList &viewColumns);
    void AlterViewConstraint(const TAlterViewStmt &stmt, const TObjectRef &view);
    // The view's constraints go; foreign keys of others that refer to its keys with CASCADE
    // CONSTRAINTS, else ORA-02449.
    void DropViewConstraints(const TObjectRef &view, bool cascadeConstraints, int offset);
    long long CreateSequence(const TSequenceOptions &options, const QString &owner, const QString &name);
    void AlterSequence(const TAlterSequenceStmt &stmt);
    // The options of ALTER SEQUENCE applied to a sequence (also an identity column's).
    void ChangeSequence(long long sequenceId, const TSequenceOptions &options);
    void CreateSynonym(const TCreateSynonymStmt &stmt);
    void Comment(const TCommentStmt &stmt);
    void Truncate(const TTruncateStmt &stmt);
    void Rename(const TRenameStmt &stmt);
    void User(const TUserStmt &stmt, bool create);
    void Role(const TRoleStmt &stmt);
    void Grant(const TGrantStmt &stmt, bool revoke);
    void RevokeObjectPrivileges(long long objectId, const QStringList &grantees, const QStringList &privileges,
                                const TGrantStmt &stmt);
    void Flashback(const TFlashbackTableStmt &stmt);
    void Purge(const TPurgeStmt &stmt);
    // CREATE / DROP RESTORE POINT: recorded for V$RESTORE_POINT (no flashback data is kept).
    void RestorePoint(const TRestorePointStmt &stmt);
    // CREATE / DROP EDITION: the chain of editions DBA_EDITIONS shows (objects are not editioned).
    void Edition(const TEditionStmt &stmt);
    // ASSOCIATE / DISASSOCIATE STATISTICS: recorded for the ASSOCIATIONS views (the engine's
    // planner does not call statistics types).
    void AssociateStatistics(const TAssociateStatisticsStmt &stmt);
    // Materialized views and their logs, clusters, tables in clusters and external tables
    // (DdlMViews.cpp).
    void CreateMView(const TCreateMViewStmt &stmt);
    void AlterMView(const TAlterMViewStmt &stmt);
    void MViewLog(const TMViewLogStmt &stmt);
    void Cluster(const TClusterStmt &stmt);
    void CreateClusterIndex(const TCreateIndexStmt &stmt);
    void RecordTableKind(long long tableId, const TCreateTableStmt &stmt);
    bool DropMViewKinds(const TDropStmt &stmt);
    void BeforeDropTable(const TObjectRef &table, int offset);
    static long long SizeBytes(const QString &size);

    TSessionImpl &S;
    TCatalog Cat;
    QString Sql;
};

[[noreturn]] inline void DdlFail(int code, const QString &text, int offset = -1)
{
    throw EEngineError(code, text, offset);
}

// ALWAYS, BY DEFAULT or BY DEFAULT ON NULL, as the catalogue keeps an identity column's kind.
QString IdentityGenerationOf(const TColumnDef &def);

// SQLite refuses in a generated column what Oracle refuses in a virtual one: functions that are
// not deterministic, subqueries, aggregates.
void VirtualColumnFailure(const EEngineError &e);

} // namespace engine
