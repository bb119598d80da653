#include "engine/ddl/AdminStatements.h"
#include "engine/ddl/DdlStorage.h"
#include "engine/storage/IndexGuards.h"

#include "engine/storage/Catalog.h"
#include "engine/session/Deferred.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dict/Statistics.h"
#include "engine/translate/Translator.h"
#include "engine/sql/Ast.h"

#include <QDateTime>

#include <sqlite3.h>

namespace engine
{

namespace
{

[[noreturn]] void AdminFail(int code, const QString &text, int offset = -1)
{
    throw EEngineError(code, text, offset);
}

QString OwnerOf(const TSessionImpl &s, const TObjectName &name)
{
    return name.Schema.IsEmpty() ? s.Schema : name.Schema.Name;
}

// The object a statement names: in the schema given (or the session's), else through a private
// synonym of the session's schema.
std::optional<TObjectRef> FindNamed(TSessionImpl &s, const TObjectName &name)
{
    TCatalog cat(s.Conn);
    auto obj = cat.FindObject(OwnerOf(s, name), name.Name.Name);
    if (!obj && name.Schema.IsEmpty()) {
        if (auto syn = cat.FindObject(s.Schema, name.Name.Name);
            syn && syn->Type == QLatin1String("SYNONYM")) {
            TSqlStmt st(s.Conn,
                        QStringLiteral(
                            "SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ?"));
            st.Bind(1, syn->ObjectId);
            if (st.Step()) {
                obj = cat.FindObject(st.Text(0), st.Text(1));
            }
        }
    }
    return obj;
}

// An index by name: an index object, or the index of a primary or unique key, which has the
// constraint's name and no object of its own.
struct TIndexRef {
    long long ObjectId = 0; // 0: a key's index
    long long ConId = 0;
    long long TableId = 0;
    QString Owner, Name, TableOwner, SqliteName;
};

std::optional<TIndexRef> FindIndex(TSessionImpl &s, const TObjectName &name)
{
    TSqlStmt find(
        s.Conn,
        QStringLiteral(
            "SELECT x.obj_id, x.con_id, x.table_obj_id, x.owner, x.index_name, x.table_owner, "
            "x.sqlite_name FROM brv_dict_indexes x WHERE x.owner = ? AND x.index_name = ?"));
    find.Bind(1, OwnerOf(s, name)).Bind(2, name.Name.Name);
    if (!find.Step()) {
        return std::nullopt;
    }
    TIndexRef r;
    r.ObjectId = find.IsNull(0) ? 0 : find.Int(0);
    r.ConId = find.IsNull(1) ? 0 : find.Int(1);
    r.TableId = find.Int(2);
    r.Owner = find.Text(3);
    r.Name = find.Text(4);
    r.TableOwner = find.Text(5);
    r.SqliteName = find.Text(6);
    return r;
}

void SetIndexState(sqlite3 *db, const TIndexRef &index, const QString &status,
                   const QString &tablespace)
{
    if (index.ObjectId != 0) {
        TSqlStmt upd(
            db,
            QStringLiteral(
                "UPDATE brv_indexes SET status = ?, tablespace_name = coalesce(?, tablespace_name) "
                "WHERE obj_id = ?"));
        upd.Bind(1, status)
            .Bind(2, tablespace.isEmpty() ? QVariant() : QVariant(tablespace))
            .Bind(3, index.ObjectId)
            .Run();
        SqlExec(db, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1 WHERE obj_id = %2")
                        .arg(SqlText(TCatalog::Now()))
                        .arg(index.ObjectId));
    } else {
        TSqlStmt upd(
            db, QStringLiteral(
                    "UPDATE brv_constraints SET index_status = ?, index_tablespace = coalesce(?, "
                    "index_tablespace) WHERE con_id = ?"));
        upd.Bind(1, status)
            .Bind(2, tablespace.isEmpty() ? QVariant() : QVariant(tablespace))
            .Bind(3, index.ConId)
            .Run();
    }
}

// The analyzing user must own the object or hold ANALYZE ANY; without it the object is hidden
// (ORA-00942) unless the user holds some privilege on it (ORA-01031).
void RequireAnalyzePrivilege(TSessionImpl &s, long long objectId, const QString &owner, int offset)
{
    if (owner == s.User || s.HasSystemPrivilege(QStringLiteral("ANALYZE ANY"))) {
        return;
    }
    TTranslator::CheckObjectPrivilege(s, objectId, owner, QStringLiteral("SELECT"), offset);
    AdminFail(1031, QStringLiteral("insufficient privileges"), offset);
}

// A table the statement writes its findings into (LIST CHAINED ROWS, VALIDATE STRUCTURE):
// in the user's schema, or one the user may insert into.
TObjectRef RequireListTable(TSessionImpl &s, const std::optional<TObjectName> &into,
                            const QString &defaultName, int missingCode, const QString &missingText,
                            int offset)
{
    TObjectName name;
    if (into) {
        name = *into;
    } else {
        name.Name.Name = defaultName;
        name.Offset = offset;
    }
    const std::optional<TObjectRef> table = FindNamed(s, name);
    if (!table || table->Type != QLatin1String("TABLE")) {
        if (!into) {
            AdminFail(missingCode, missingText, offset);
        }
        AdminFail(942, QStringLiteral("table or view does not exist"), name.Offset);
    }
    if (table->Owner != s.User && !s.HasSystemPrivilege(QStringLiteral("INSERT ANY TABLE"))) {
        TTranslator::CheckObjectPrivilege(s, table->ObjectId, table->Owner,
                                          QStringLiteral("INSERT"), name.Offset);
    }
    return *table;
}

// The SQLite name of a column of a table, by its Oracle name; empty when the table has none.
QString ColumnSqliteName(sqlite3 *db, long long tableId, const QString &column)
{
    return SqlScalar(
               db,
               QStringLiteral(
                   "SELECT sqlite_name FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
               {tableId, column})
        .toString();
}

// ROWIDs of the rows that do not fit in one block: a row larger than a SQLite page spills into
// overflow pages, which is what Oracle calls a chained row.
QStringList ChainedRows(TSessionImpl &s, const TObjectRef &table)
{
    QStringList sizes;
    TSqlStmt cols(
        s.Conn,
        QStringLiteral(
            "SELECT sqlite_name FROM brv_columns WHERE obj_id = ? AND virtual_column = 'NO'"));
    cols.Bind(1, table.ObjectId);
    while (cols.Step()) {
        sizes
            << QStringLiteral("coalesce(length(CAST(%1 AS BLOB)), 0)").arg(SqlIdent(cols.Text(0)));
    }
    QStringList rowids;
    if (sizes.isEmpty()) {
        return rowids;
    }
    const long long pageSize = SqlScalar(s.Conn, QStringLiteral("PRAGMA page_size")).toLongLong();
    // A page holds its header and one cell's header besides the record.
    TSqlStmt find(s.Conn,
                  QStringLiteral("SELECT brv_rowid(%1, rowid) FROM %2 WHERE %3 > %4 ORDER BY rowid")
                      .arg(table.ObjectId)
                      .arg(SqlIdent(table.SqliteName), sizes.join(QStringLiteral(" + ")))
                      .arg(pageSize - 64));
    while (find.Step()) {
        rowids << find.Text(0);
    }
    return rowids;
}

void ListChainedRows(TSessionImpl &s, const TAnalyzeStmt &stmt, const TObjectRef &table)
{
    const TObjectRef list =
        RequireListTable(s, stmt.Into, QStringLiteral("CHAINED_ROWS"), 1495,
                         QStringLiteral("specified chain row table not found"), stmt.Name.Offset);
    QStringList targets, values;
    const auto add = [&](const char *column, const QString &value) {
        const QString sqliteName =
            ColumnSqliteName(s.Conn, list.ObjectId, QString::fromLatin1(column));
        if (!sqliteName.isEmpty()) {
            targets << SqlIdent(sqliteName);
            values << value;
        }
    };
    add("OWNER_NAME", SqlText(table.Owner));
    add("TABLE_NAME", SqlText(table.Name));
    add("HEAD_ROWID", QStringLiteral("?1"));
    add("ANALYZE_TIMESTAMP", SqlText(TCatalog::Now()));
    if (targets.isEmpty()) {
        AdminFail(1496, QStringLiteral("specified chain row table form incorrect"),
                  stmt.Into ? stmt.Into->Offset : stmt.Name.Offset);
    }
    const QStringList rowids = ChainedRows(s, table);
    if (rowids.isEmpty()) {
        return;
    }
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                             .arg(SqlIdent(list.SqliteName), targets.join(QStringLiteral(", ")),
                                  values.join(QStringLiteral(", "))));
    for (const QString &rowid : rowids) {
        ins.Bind(1, rowid).Run();
        ins.Reset();
    }
}

// VALIDATE REF UPDATE: the REF columns of the table are checked against their objects; with
// SET DANGLING TO NULL a REF whose object is gone becomes NULL.
void ValidateRefs(TSessionImpl &s, const TObjectRef &table, bool setDanglingToNull)
{
    QStringList refColumns;
    TSqlStmt cols(s.Conn, QStringLiteral("SELECT sqlite_name, ora_type FROM brv_columns WHERE "
                                         "obj_id = ? AND virtual_column = 'NO'"));
    cols.Bind(1, table.ObjectId);
    while (cols.Step()) {
        if (DeserializeOraType(cols.Text(1)).Code == TOraTypeCode::otRef) {
            refColumns << SqlIdent(cols.Text(0));
        }
    }
    cols.Reset();
    if (!setDanglingToNull) {
        return;
    }
    for (const QString &column : refColumns) {
        SqlExec(s.Conn, QStringLiteral("UPDATE %1 SET %2 = NULL WHERE brv_ref_dangling(%2, 0) = 1")
                            .arg(SqlIdent(table.SqliteName), column));
    }
}

// VALIDATE STRUCTURE: SQLite's own check of the table's pages (and with CASCADE its indexes
// against the rows); a damaged structure fails as a block check does in Oracle.
void ValidateStructure(TSessionImpl &s, const TAnalyzeStmt &stmt, const QString &sqliteTable)
{
    if (stmt.Into) {
        RequireListTable(s, stmt.Into, QStringLiteral("INVALID_ROWS"), 942,
                         QStringLiteral("table or view does not exist"), stmt.Name.Offset);
    }
    const QString check =
        stmt.Cascade ? QStringLiteral("integrity_check") : QStringLiteral("quick_check");
    TSqlStmt run(s.Conn, QStringLiteral("PRAGMA %1(%2)").arg(check, SqlText(sqliteTable)));
    while (run.Step()) {
        if (run.Text(0) != QLatin1String("ok")) {
            AdminFail(1498, QStringLiteral("block check failure - see trace file"),
                      stmt.Name.Offset);
        }
    }
}

// The statistics routine refuses locked statistics with DBMS_STATS's error; ANALYZE has its own.
template <class F> void WithAnalyzeLocks(F fn)
{
    try {
        fn();
    } catch (const EEngineError &e) {
        if (e.Code() == 20005) {
            AdminFail(38029, QStringLiteral("object statistics are locked"));
        }
        throw;
    }
}

// The figures of one partition's rows (brv_part_stats, which TAB_PARTITIONS shows), or with
// remove true none. The partition's blocks are its share of the table's, as all rows live in
// one SQLite table.
void PartitionStatistics(TSessionImpl &s, const TObjectRef &table, const QString &partition, int offset, bool remove)
{
    TPartitionExtension ext;
    ext.Name = partition;
    ext.Offset = offset;
    const QString condition = PartitionCondition(s.Conn, table.ObjectId, ext);
    const QVariant partId = SqlScalar(s.Conn, QStringLiteral("SELECT part_id FROM brv_partitions WHERE obj_id = ? AND "
                                                             "parent_id IS NULL AND partition_name = ?"),
                                      {table.ObjectId, partition});
    CreatePartitionCatalog(s.Conn); // files made before partition statistics lack their table
    TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_part_stats WHERE part_id = ?"));
    del.Bind(1, partId).Run();
    if (remove) {
        return;
    }
    QStringList lengths;
    TSqlStmt cols(s.Conn, QStringLiteral("SELECT sqlite_name FROM brv_columns WHERE obj_id = ? AND virtual_column = 'NO'"));
    cols.Bind(1, table.ObjectId);
    while (cols.Step()) {
        lengths << QStringLiteral("coalesce(length(CAST(%1 AS BLOB)), 0) + 1").arg(SqlIdent(cols.Text(0)));
    }
    cols.Reset();
    TSqlStmt read(s.Conn, QStringLiteral("SELECT count(*), coalesce(sum(%1), 0), (SELECT count(*) FROM %2) FROM %2 WHERE %3")
                              .arg(lengths.isEmpty() ? QStringLiteral("0") : lengths.join(QStringLiteral(" + ")),
                                   SqlIdent(table.SqliteName), condition));
    read.Step();
    const long long rows = read.Int(0);
    const long long rowLength = rows > 0 ? (read.Int(1) + rows - 1) / rows : 0;
    const long long allRows = read.Int(2);
    read.Reset();
    const long long tableBlocks =
        SqlScalar(s.Conn, QStringLiteral("SELECT brv_seg_blocks(?)"), {table.SqliteName}).toLongLong();
    const long long blocks = allRows > 0 ? (tableBlocks * rows + allRows - 1) / allRows : 0;
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_part_stats(part_id, obj_id, partition_name, num_rows, blocks, "
                                        "avg_row_len, sample_size, last_analyzed) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    ins.Bind(1, partId).Bind(2, table.ObjectId).Bind(3, partition).Bind(4, rows).Bind(5, blocks)
        .Bind(6, rowLength).Bind(7, rows)
        .Bind(8, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))).Run();
}

// ANALYZE TABLE t [PARTITION (p)] COMPUTE | ESTIMATE | DELETE STATISTICS on a partitioned
// table: the named partition's figures, or without a name every partition's. A named partition
// leaves the table's own figures as they are.
void AnalyzePartitions(TSessionImpl &s, const TAnalyzeStmt &stmt, const TObjectRef &table)
{
    if (TableStatisticsLocked(s.Conn, table.ObjectId)) {
        AdminFail(38029, QStringLiteral("object statistics are locked"));
    }
    const bool remove = stmt.Action == TAnalyzeAction::anDelete;
    if (stmt.Partition) {
        PartitionStatistics(s, table, stmt.Partition->Name, stmt.Partition->Offset, remove);
        return;
    }
    QStringList names;
    TSqlStmt parts(s.Conn, QStringLiteral("SELECT partition_name FROM brv_partitions WHERE obj_id = ? AND parent_id IS NULL"));
    parts.Bind(1, table.ObjectId);
    while (parts.Step()) {
        names << parts.Text(0);
    }
    parts.Reset();
    for (const QString &name : names) {
        PartitionStatistics(s, table, name, stmt.Name.Offset, remove);
    }
}

void AnalyzeTable(TSessionImpl &s, const TAnalyzeStmt &stmt)
{
    const std::optional<TObjectRef> table = FindNamed(s, stmt.Name);
    if (!table || table->Type != QLatin1String("TABLE")) {
        AdminFail(942, QStringLiteral("table or view does not exist"), stmt.Name.Offset);
    }
    RequireAnalyzePrivilege(s, table->ObjectId, table->Owner, stmt.Name.Offset);
    const bool statistics = stmt.Action == TAnalyzeAction::anCompute || stmt.Action == TAnalyzeAction::anEstimate
                            || stmt.Action == TAnalyzeAction::anDelete;
    if (statistics && stmt.Partition) {
        AnalyzePartitions(s, stmt, *table);
        return;
    }
    if (statistics && (!stmt.HasFor || stmt.ForTable) && IsPartitioned(s.Conn, table->ObjectId)) {
        AnalyzePartitions(s, stmt, *table);
    }
    switch (stmt.Action) {
    case TAnalyzeAction::anCompute:
    case TAnalyzeAction::anEstimate: {
        // Every row is read, also for ESTIMATE: the sample is the whole table.
        TStatisticsParts parts;
        if (stmt.HasFor) {
            parts.Table = stmt.ForTable;
            parts.Columns = stmt.ForAllColumns || !stmt.ForColumns.empty();
            parts.IndexedColumns = stmt.ForIndexedColumns;
            for (const TIdent &c : stmt.ForColumns) {
                if (ColumnSqliteName(s.Conn, table->ObjectId, c.Name).isEmpty()) {
                    AdminFail(904, QStringLiteral("\"%1\": invalid identifier").arg(c.Name),
                              c.Offset);
                }
                parts.ColumnNames << c.Name;
            }
            parts.Indexes = stmt.ForAllIndexes;
        } else {
            parts.Indexes = true;
        }
        if (stmt.SampleSize && stmt.SamplePercent) {
            const double percent = stmt.SampleSize->toDouble();
            if (percent < 0 || percent > 100) {
                AdminFail(1490, QStringLiteral("invalid ANALYZE command"), stmt.Name.Offset);
            }
        }
        WithAnalyzeLocks([&] { GatherStatistics(s, table->ObjectId, parts); });
        break;
    }
    case TAnalyzeAction::anDelete:
        WithAnalyzeLocks([&] { DeleteTableStatistics(s, table->ObjectId, true, true); });
        break;
    case TAnalyzeAction::anListChainedRows:
        ListChainedRows(s, stmt, *table);
        break;
    case TAnalyzeAction::anValidateRef:
        ValidateRefs(s, *table, stmt.SetDanglingToNull);
        break;
    case TAnalyzeAction::anValidateStructure:
        ValidateStructure(s, stmt, table->SqliteName);
        break;
    }
}

void AnalyzeIndex(TSessionImpl &s, const TAnalyzeStmt &stmt)
{
    const std::optional<TIndexRef> index = FindIndex(s, stmt.Name);
    if (!index) {
        AdminFail(1418, QStringLiteral("specified index does not exist"), stmt.Name.Offset);
    }
    RequireAnalyzePrivilege(s, index->TableId, index->TableOwner, stmt.Name.Offset);
    switch (stmt.Action) {
    case TAnalyzeAction::anCompute:
    case TAnalyzeAction::anEstimate:
        WithAnalyzeLocks([&] { GatherIndexStatistics(s, index->TableId, index->Name); });
        break;
    case TAnalyzeAction::anDelete:
        WithAnalyzeLocks([&] { DeleteIndexStatistics(s, index->TableId, index->Name); });
        break;
    case TAnalyzeAction::anValidateStructure: {
        // SQLite checks an index with the table it belongs to.
        const std::optional<TObjectRef> table = TCatalog(s.Conn).FindObject(index->TableId);
        ValidateStructure(s, stmt, table ? table->SqliteName : QString());
        break;
    }
    case TAnalyzeAction::anListChainedRows:
    case TAnalyzeAction::anValidateRef:
        AdminFail(1492, QStringLiteral("LIST option not valid"), stmt.Name.Offset);
    }
}

} // namespace

void RequireTablespace(sqlite3 *db, const QString &name, int offset)
{
    const QVariant contents = SqlScalar(
        db, QStringLiteral("SELECT contents FROM brv_dict_tablespaces WHERE tablespace_name = ?"),
        {name});
    if (!contents.isValid()) {
        AdminFail(959, QStringLiteral("tablespace '%1' does not exist").arg(name), offset);
    }
    if (contents.toString() == QLatin1String("UNDO")) {
        AdminFail(30022, QStringLiteral("Cannot create segments in undo tablespace"), offset);
    }
    if (contents.toString() == QLatin1String("TEMPORARY")) {
        AdminFail(2195,
                  QStringLiteral("Attempt to create PERMANENT object in a TEMPORARY tablespace"),
                  offset);
    }
}

void AnalyzeObject(TSessionImpl &session, const TAnalyzeStmt &stmt)
{
    switch (stmt.Object) {
    case TAnalyzeObject::aoTable:
        AnalyzeTable(session, stmt);
        break;
    case TAnalyzeObject::aoIndex:
        AnalyzeIndex(session, stmt);
        break;
    case TAnalyzeObject::aoCluster:
        // The engine creates no clusters.
        AdminFail(943, QStringLiteral("cluster does not exist"), stmt.Name.Offset);
    }
}

void AlterIndex(TSessionImpl &s, const TAlterIndexStmt &stmt)
{
    const std::optional<TIndexRef> index = FindIndex(s, stmt.Name);
    if (!index) {
        AdminFail(1418, QStringLiteral("specified index does not exist"), stmt.Name.Offset);
    }
    if (index->Owner != s.User && !s.HasSystemPrivilege(QStringLiteral("ALTER ANY INDEX"))) {
        AdminFail(1031, QStringLiteral("insufficient privileges"), stmt.Name.Offset);
    }
    switch (stmt.Action) {
    case TAlterIndexActionKind::aiRebuild: {
        const QString tablespace = stmt.Physical.Tablespace;
        if (!tablespace.isEmpty()) {
            RequireTablespace(s.Conn, tablespace, stmt.Name.Offset);
        }
        if (!index->SqliteName.isEmpty() &&
            SqlScalar(
                s.Conn,
                QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type = 'index' AND name = ?"),
                {index->SqliteName})
                .isValid()) {
            SqlExec(s.Conn, QStringLiteral("REINDEX %1").arg(SqlIdent(index->SqliteName)));
        }
        SetIndexState(s.Conn, *index, QStringLiteral("VALID"), tablespace);
        RefreshUnusableIndexGuards(s.Conn, index->TableId);
        if (index->ObjectId != 0) {
            RecordParallelDegree(s.Conn, index->ObjectId, stmt.Physical.Clauses);  // REBUILD PARALLEL n stays with the index
        }
        break;
    }
    case TAlterIndexActionKind::aiRename: {
        if (index->ObjectId == 0) {
            AdminFail(3001, QStringLiteral("unimplemented feature"), stmt.Name.Offset);
        }
        if (TCatalog(s.Conn).FindObject(index->Owner, stmt.NewName.Name)) {
            AdminFail(955, QStringLiteral("name is already used by an existing object"),
                      stmt.NewName.Offset);
        }
        TSqlStmt upd(
            s.Conn,
            QStringLiteral(
                "UPDATE brv_objects SET object_name = ?, last_ddl_time = ? WHERE obj_id = ?"));
        upd.Bind(1, stmt.NewName.Name).Bind(2, TCatalog::Now()).Bind(3, index->ObjectId).Run();
        break;
    }
    case TAlterIndexActionKind::aiOther:
        if (index->ObjectId != 0) {
            RecordSegmentStorage(s.Conn, index->ObjectId, stmt.Physical.Clauses, true);
        }
        if (stmt.Visible && index->ObjectId != 0) {
            // kept for the dictionary: SQLite's planner still reads an invisible index
            SqlExec(s.Conn, (*stmt.Visible ? QStringLiteral("DELETE FROM brv_invisible_indexes WHERE obj_id = %1")
                                           : QStringLiteral("INSERT OR IGNORE INTO brv_invisible_indexes(obj_id) VALUES(%1)"))
                                .arg(index->ObjectId));
        }
        for (const TPhysicalClause &c : stmt.Physical.Clauses) {
            const bool monitoring = c.Keyword.compare(QLatin1String("MONITORING"), Qt::CaseInsensitive) == 0;
            if ((monitoring || c.Keyword.compare(QLatin1String("NOMONITORING"), Qt::CaseInsensitive) == 0) &&
                !index->SqliteName.isEmpty()) {
                // MONITORING USAGE starts over (not used yet); NOMONITORING USAGE ends it and keeps
                // whether a plan used the index meanwhile. The watch is kept by the index's SQLite
                // name, which a constraint's own index has too.
                const QString now = QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy HH:mm:ss"));
                const QVariant before =
                    SqlScalar(s.Conn, QStringLiteral("SELECT id FROM brv_index_usage WHERE sqlite_name = ?"), {index->SqliteName});
                if (monitoring) {
                    TSqlStmt start(s.Conn, QStringLiteral("INSERT INTO brv_index_usage(sqlite_name, monitoring, used, start_monitoring) "
                                                          "VALUES(?1, 'YES', 'NO', ?2) ON CONFLICT(sqlite_name) DO UPDATE SET "
                                                          "monitoring = 'YES', used = 'NO', start_monitoring = ?2, end_monitoring = NULL"));
                    start.Bind(1, index->SqliteName).Bind(2, now).Run();
                } else if (before.isValid()) {
                    TSqlStmt end(s.Conn, QStringLiteral("UPDATE brv_index_usage SET used = CASE WHEN ?3 = 1 THEN 'YES' ELSE used END, "
                                                        "end_monitoring = ?2, monitoring = 'NO' WHERE id = ?1 AND monitoring = 'YES'"));
                    end.Bind(1, before.toLongLong()).Bind(2, now).Bind(3, s.Db->Dyn.IndexUsed(before.toLongLong()) ? 1 : 0).Run();
                }
                if (before.isValid()) {
                    s.Db->Dyn.ForgetIndexUse(before.toLongLong());
                }
                s.Db->Dyn.IndexMonitoringChanged();
            }
            if (c.Keyword.compare(QLatin1String("UNUSABLE"), Qt::CaseInsensitive) == 0) {
                SetIndexState(s.Conn, *index, QStringLiteral("UNUSABLE"), {});
                RefreshUnusableIndexGuards(s.Conn, index->TableId);
            }
        }
        break;
    }
}

void MoveTable(TSessionImpl &s, const TObjectRef &table, const QString &tablespace,
               bool keepIndexesUsable)
{
    if (!tablespace.isEmpty()) {
        RequireTablespace(s.Conn, tablespace, -1);
        TSqlStmt upd(s.Conn,
                     QStringLiteral("UPDATE brv_tables SET tablespace_name = ? WHERE obj_id = ?"));
        upd.Bind(1, tablespace).Bind(2, table.ObjectId).Run();
    }
    if (keepIndexesUsable) {
        return;
    }
    SqlExec(s.Conn,
            QStringLiteral("UPDATE brv_indexes SET status = 'UNUSABLE' WHERE table_obj_id = %1")
                .arg(table.ObjectId));
    SqlExec(s.Conn,
            QStringLiteral(
                "UPDATE brv_constraints SET index_status = 'UNUSABLE' WHERE obj_id = %1 AND "
                "constraint_type IN ('P', 'U') AND status = 'ENABLED' AND index_obj_id IS NULL")
                .arg(table.ObjectId));
    RefreshUnusableIndexGuards(s.Conn, table.ObjectId);
}

void MakeIndexesUsable(sqlite3 *db, long long tableId)
{
    TSqlStmt upd(db, QStringLiteral("UPDATE brv_indexes SET status = 'VALID' WHERE table_obj_id = ? AND status = 'UNUSABLE'"));
    upd.Bind(1, tableId).Run();
    TSqlStmt keys(db, QStringLiteral("UPDATE brv_constraints SET index_status = 'VALID' WHERE obj_id = ? AND "
                                     "index_status = 'UNUSABLE'"));
    keys.Bind(1, tableId).Run();
    RefreshUnusableIndexGuards(db, tableId);
}

void ValidateConstraint(TSessionImpl &s, long long conId,
                        const std::optional<TObjectName> &exceptionsInto, int offset,
                        std::vector<TExceptionRows> &pending)
{
    TSqlStmt k(
        s.Conn,
        QStringLiteral(
            "SELECT k.owner, k.constraint_name, k.constraint_type, k.not_null_column, k.obj_id, "
            "o.owner, o.object_name FROM brv_constraints k JOIN brv_objects o ON o.obj_id = "
            "k.obj_id "
            "WHERE k.con_id = ?"));
    k.Bind(1, conId);
    if (!k.Step()) {
        return;
    }
    const QString name = k.Text(0) + QLatin1Char('.') + k.Text(1);
    const QString constraint = k.Text(1);
    const QString type = k.Text(2);
    const bool notNull = !k.IsNull(3);
    const long long tableId = k.Int(4);
    const QString tableOwner = k.Text(5);
    const QString tableName = k.Text(6);
    k.Reset();
    TExceptionRows rows;
    if (exceptionsInto) {
        const std::optional<TObjectRef> list = FindNamed(s, *exceptionsInto);
        if (!list || list->Type != QLatin1String("TABLE")) {
            AdminFail(2445, QStringLiteral("Exceptions table not found"), exceptionsInto->Offset);
        }
        if (list->Owner != s.User && !s.HasSystemPrivilege(QStringLiteral("INSERT ANY TABLE"))) {
            TTranslator::CheckObjectPrivilege(s, list->ObjectId, list->Owner,
                                              QStringLiteral("INSERT"), exceptionsInto->Offset);
        }
        QStringList targets;
        for (const char *column : {"ROW_ID", "OWNER", "TABLE_NAME", "CONSTRAINT"}) {
            const QString sqliteName =
                ColumnSqliteName(s.Conn, list->ObjectId, QString::fromLatin1(column));
            if (sqliteName.isEmpty()) {
                AdminFail(2446, QStringLiteral("Exceptions table not of the right form"),
                          exceptionsInto->Offset);
            }
            targets << SqlIdent(sqliteName);
        }
        rows.Sql = QStringLiteral("INSERT INTO %1(%2) VALUES(?, ?, ?, ?)")
                       .arg(SqlIdent(list->SqliteName), targets.join(QStringLiteral(", ")));
    }
    const std::vector<long long> violating = ViolatingRows(s.Conn, conId);
    if (violating.empty()) {
        return;
    }
    if (exceptionsInto) {
        for (long long rowid : violating) {
            const QString text =
                SqlScalar(s.Conn, QStringLiteral("SELECT brv_rowid(?, ?)"), {tableId, rowid})
                    .toString();
            rows.Rows.push_back({text, tableOwner, tableName, constraint});
        }
        pending.push_back(std::move(rows));
    }
    if (notNull) {
        AdminFail(2296, QStringLiteral("cannot enable (%1) - null values found").arg(name), offset);
    }
    if (type == QLatin1String("P")) {
        AdminFail(2437, QStringLiteral("cannot validate (%1) - primary key violated").arg(name),
                  offset);
    }
    if (type == QLatin1String("U")) {
        AdminFail(2299, QStringLiteral("cannot validate (%1) - duplicate keys found").arg(name),
                  offset);
    }
    if (type == QLatin1String("R")) {
        AdminFail(2298, QStringLiteral("cannot validate (%1) - parent keys not found").arg(name),
                  offset);
    }
    AdminFail(2293, QStringLiteral("cannot validate (%1) - check constraint violated").arg(name),
              offset);
}

void WriteExceptionRows(TSessionImpl &s, const std::vector<TExceptionRows> &pending)
{
    if (pending.empty()) {
        return;
    }
    s.BeginWrite(false);
    try {
        for (const TExceptionRows &r : pending) {
            TSqlStmt ins(s.Conn, r.Sql);
            for (const QVariantList &values : r.Rows) {
                for (int i = 0; i < values.size(); ++i) {
                    ins.Bind(i + 1, values[i]);
                }
                ins.Run();
                ins.Reset();
            }
        }
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
}

void AlterSynonym(TSessionImpl &s, const TAlterSynonymStmt &stmt)
{
    const QString owner = stmt.Public ? QStringLiteral("PUBLIC") : OwnerOf(s, stmt.Name);
    if (stmt.Public && !stmt.Name.Schema.IsEmpty()) {
        AdminFail(933, QStringLiteral("SQL command not properly ended"), stmt.Name.Offset);
    }
    TCatalog cat(s.Conn);
    const std::optional<TObjectRef> synonym = cat.FindObject(owner, stmt.Name.Name.Name);
    if (!synonym || synonym->Type != QLatin1String("SYNONYM")) {
        AdminFail(4043, QStringLiteral("object %1 does not exist").arg(stmt.Name.Name.Name),
                  stmt.Name.Offset);
    }
    const bool allowed =
        stmt.Public
            ? s.HasSystemPrivilege(QStringLiteral("CREATE PUBLIC SYNONYM")) &&
                  s.HasSystemPrivilege(QStringLiteral("DROP PUBLIC SYNONYM"))
            : owner == s.User || (s.HasSystemPrivilege(QStringLiteral("CREATE ANY SYNONYM")) &&
                                  s.HasSystemPrivilege(QStringLiteral("DROP ANY SYNONYM")));
    if (!allowed) {
        AdminFail(1031, QStringLiteral("insufficient privileges"), stmt.Name.Offset);
    }
    if (stmt.Action != QLatin1String("COMPILE")) {
        return;
    }
    // The target, through chains of synonyms, must exist for the synonym to be VALID.
    QString targetOwner, targetName;
    long long current = synonym->ObjectId;
    bool valid = false;
    for (int depth = 0; depth < 32; ++depth) {
        TSqlStmt st(
            s.Conn,
            QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ?"));
        st.Bind(1, current);
        if (!st.Step()) {
            break;
        }
        targetOwner = st.Text(0);
        targetName = st.Text(1);
        const std::optional<TObjectRef> target = cat.FindObject(targetOwner, targetName);
        if (!target) {
            break;
        }
        if (target->Type != QLatin1String("SYNONYM")) {
            valid = true;
            break;
        }
        current = target->ObjectId;
    }
    TSqlStmt upd(
        s.Conn,
        QStringLiteral("UPDATE brv_objects SET status = ?, last_ddl_time = ? WHERE obj_id = ?"));
    upd.Bind(1, valid ? "VALID" : "INVALID")
        .Bind(2, TCatalog::Now())
        .Bind(3, synonym->ObjectId)
        .Run();
}

} // namespace engine
