#include "engine/session/Deferred.h"

#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/sql/Ast.h"

#include <sqlite3.h>

#include <vector>

namespace engine {

namespace {

bool IsDeferred(TSessionImpl &s, long long conId)
{
    const auto set = s.ConstraintDeferred.find(conId);
    if (set != s.ConstraintDeferred.end()) {
        return set->second;
    }
    if (s.AllConstraintsDeferred >= 0) {
        return s.AllConstraintsDeferred == 1;
    }
    const auto known = s.InitiallyDeferred.find(conId);
    if (known != s.InitiallyDeferred.end()) {
        return known->second;
    }
    const bool deferred = SqlScalar(s.Conn, QStringLiteral("SELECT \"deferred\" FROM brv_constraints WHERE con_id = ?"), {conId})
                              .toString() == QLatin1String("DEFERRED");
    s.InitiallyDeferred[conId] = deferred;
    return deferred;
}

void DeferredFn(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *s = static_cast<TSessionImpl *>(sqlite3_user_data(ctx));
    try {
        sqlite3_result_int(ctx, IsDeferred(*s, sqlite3_value_int64(argv[0])) ? 1 : 0);
    } catch (const EEngineError &e) {
        sqlite3_result_error(ctx, e.Message().toUtf8().constData(), -1);
    }
}

QStringList Columns(sqlite3 *db, long long conId)
{
    QStringList result;
    TSqlStmt stmt(db, QStringLiteral("SELECT c.sqlite_name FROM brv_cons_columns cc JOIN brv_constraints k USING(con_id) "
                                     "JOIN brv_columns c ON c.obj_id = k.obj_id AND c.column_name = cc.column_name "
                                     "WHERE cc.con_id = ? ORDER BY cc.position"));
    stmt.Bind(1, conId);
    while (stmt.Step()) {
        result << SqlIdent(stmt.Text(0));
    }
    return result;
}

// The error a constraint's rows give now, or an empty text when they satisfy it.
QString Violation(sqlite3 *db, long long conId)
{
    TSqlStmt k(db, QStringLiteral("SELECT k.constraint_type, k.owner || '.' || k.constraint_name, o.sqlite_name, "
                                  "k.sqlite_condition, k.r_con_id, k.not_null_column FROM brv_constraints k "
                                  "JOIN brv_objects o ON o.obj_id = k.obj_id WHERE k.con_id = ?"));
    k.Bind(1, conId);
    if (!k.Step()) {
        return {};
    }
    const QString type = k.Text(0);
    const QString name = k.Text(1);
    const QString table = SqlIdent(k.Text(2));
    const QStringList cols = Columns(db, conId);
    QStringList notNull;
    for (const QString &c : cols) {
        notNull << c + QStringLiteral(" IS NOT NULL");
    }
    if (type == QLatin1String("C") && !k.IsNull(5) && !cols.isEmpty()) {
        if (SqlScalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL LIMIT 1").arg(table, cols.first())).isValid()) {
            return QStringLiteral("ORA-02290: check constraint (%1) violated").arg(name);
        }
    } else if (type == QLatin1String("C") && k.IsNull(5) && !k.IsNull(3)) {
        if (SqlScalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE NOT (%2) LIMIT 1").arg(table, k.Text(3))).isValid()) {
            return QStringLiteral("ORA-02290: check constraint (%1) violated").arg(name);
        }
    } else if ((type == QLatin1String("P") || type == QLatin1String("U")) && !cols.isEmpty()) {
        if (SqlScalar(db, QStringLiteral("SELECT 1 FROM %1 WHERE %2 GROUP BY %3 HAVING count(*) > 1 LIMIT 1")
                              .arg(table, notNull.join(QStringLiteral(" AND ")), cols.join(QStringLiteral(", "))))
                .isValid()) {
            return QStringLiteral("ORA-00001: unique constraint (%1) violated").arg(name);
        }
    } else if (type == QLatin1String("R") && !k.IsNull(4)) {
        const long long refId = k.Int(4);
        const QStringList parentCols = Columns(db, refId);
        const QString parent = SqlIdent(SqlScalar(db, QStringLiteral("SELECT o.sqlite_name FROM brv_constraints r JOIN brv_objects o "
                                                                     "ON o.obj_id = r.obj_id WHERE r.con_id = ?"), {refId})
                                            .toString());
        QStringList match;
        for (int i = 0; i < cols.size() && i < parentCols.size(); ++i) {
            match << QStringLiteral("p.%1 = c.%2").arg(parentCols[i], cols[i]);
        }
        QStringList childNotNull;
        for (const QString &c : cols) {
            childNotNull << QStringLiteral("c.%1 IS NOT NULL").arg(c);
        }
        if (SqlScalar(db, QStringLiteral("SELECT 1 FROM %1 c WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 p WHERE %4) LIMIT 1")
                              .arg(table, childNotNull.join(QStringLiteral(" AND ")), parent, match.join(QStringLiteral(" AND "))))
                .isValid()) {
            return QStringLiteral("ORA-02291: integrity constraint (%1) violated - parent key not found").arg(name);
        }
    }
    return {};
}

std::vector<long long> DeferrableConstraints(sqlite3 *db)
{
    std::vector<long long> ids;
    // A constraint enabled with NOVALIDATE may have old rows that fail it: only the rows a
    // statement writes are checked against it, never the whole table at COMMIT.
    TSqlStmt stmt(db, QStringLiteral("SELECT con_id FROM brv_constraints WHERE \"deferrable\" = 'DEFERRABLE' AND "
                                     "status = 'ENABLED' AND validated = 'VALIDATED' ORDER BY con_id"));
    while (stmt.Step()) {
        ids.push_back(stmt.Int(0));
    }
    return ids;
}

[[noreturn]] void ThrowCause(const QString &cause)
{
    // "ORA-02291: text" -> code and text
    throw EEngineError(cause.mid(4, 5).toInt(), cause.mid(11));
}

} // namespace

std::vector<long long> ViolatingRows(sqlite3 *db, long long conId)
{
    std::vector<long long> rows;
    TSqlStmt k(db, QStringLiteral("SELECT k.constraint_type, o.sqlite_name, k.sqlite_condition, k.r_con_id, k.not_null_column "
                                  "FROM brv_constraints k JOIN brv_objects o ON o.obj_id = k.obj_id WHERE k.con_id = ?"));
    k.Bind(1, conId);
    if (!k.Step()) {
        return rows;
    }
    const QString type = k.Text(0);
    const QString table = SqlIdent(k.Text(1));
    const QStringList cols = Columns(db, conId);
    QString sql;
    if (type == QLatin1String("C") && !k.IsNull(4) && !cols.isEmpty()) {
        sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2 IS NULL").arg(table, cols.first());
    } else if (type == QLatin1String("C") && !k.IsNull(2)) {
        sql = QStringLiteral("SELECT rowid FROM %1 WHERE NOT (%2)").arg(table, k.Text(2));
    } else if ((type == QLatin1String("P") || type == QLatin1String("U")) && !cols.isEmpty()) {
        QStringList notNull, anyNull, same;
        for (const QString &c : cols) {
            notNull << QStringLiteral("c.%1 IS NOT NULL").arg(c);
            anyNull << QStringLiteral("c.%1 IS NULL").arg(c);
            same << QStringLiteral("d.%1 = c.%1").arg(c);
        }
        const QString duplicated = QStringLiteral("(%1 AND EXISTS (SELECT 1 FROM %2 d WHERE d.rowid <> c.rowid AND %3))")
                                       .arg(notNull.join(QStringLiteral(" AND ")), table, same.join(QStringLiteral(" AND ")));
        // A primary key holds no NULL either.
        sql = QStringLiteral("SELECT c.rowid FROM %1 c WHERE %2%3 ORDER BY c.rowid")
                  .arg(table, duplicated,
                       type == QLatin1String("P") ? QStringLiteral(" OR ") + anyNull.join(QStringLiteral(" OR ")) : QString());
    } else if (type == QLatin1String("R") && !k.IsNull(3)) {
        const long long refId = k.Int(3);
        const QStringList parentCols = Columns(db, refId);
        const QString parent = SqlIdent(SqlScalar(db, QStringLiteral("SELECT o.sqlite_name FROM brv_constraints r JOIN brv_objects o "
                                                                     "ON o.obj_id = r.obj_id WHERE r.con_id = ?"), {refId})
                                            .toString());
        QStringList match, childNotNull;
        for (int i = 0; i < cols.size() && i < parentCols.size(); ++i) {
            match << QStringLiteral("p.%1 = c.%2").arg(parentCols[i], cols[i]);
        }
        for (const QString &c : cols) {
            childNotNull << QStringLiteral("c.%1 IS NOT NULL").arg(c);
        }
        sql = QStringLiteral("SELECT c.rowid FROM %1 c WHERE %2 AND NOT EXISTS (SELECT 1 FROM %3 p WHERE %4)")
                  .arg(table, childNotNull.join(QStringLiteral(" AND ")), parent, match.join(QStringLiteral(" AND ")));
    }
    k.Reset();
    if (sql.isEmpty()) {
        return rows;
    }
    TSqlStmt find(db, sql);
    while (find.Step()) {
        rows.push_back(find.Int(0));
    }
    return rows;
}

void RegisterDeferredFunctions(sqlite3 *db, TSessionImpl *session)
{
    sqlite3_create_function_v2(db, "brv_deferred", 1, SQLITE_UTF8, session, DeferredFn, nullptr, nullptr, nullptr);
}

void ResetConstraintModes(TSessionImpl &session)
{
    session.ConstraintDeferred.clear();
    session.AllConstraintsDeferred = -1;
    session.InitiallyDeferred.clear();
}

void SetConstraints(TSessionImpl &s, const TSetConstraintsStmt &stmt)
{
    std::vector<long long> ids;
    if (stmt.All) {
        ids = DeferrableConstraints(s.Conn);
    } else {
        for (const TObjectName &name : stmt.Names) {
            const QString owner = name.Schema.IsEmpty() ? s.Schema : name.Schema.Name;
            TSqlStmt find(s.Conn, QStringLiteral("SELECT con_id, \"deferrable\" FROM brv_constraints WHERE owner = ? AND "
                                                 "constraint_name = ?"));
            find.Bind(1, owner).Bind(2, name.Name.Name);
            if (!find.Step()) {
                throw EEngineError(2448, QStringLiteral("constraint does not exist"), name.Offset);
            }
            if (find.Text(1) != QLatin1String("DEFERRABLE")) {
                if (stmt.Deferred) {
                    throw EEngineError(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), name.Offset);
                }
                continue;
            }
            ids.push_back(find.Int(0));
        }
    }
    if (!stmt.Deferred) {
        // Constraints that become immediate are checked now; on a violation nothing changes.
        for (long long id : ids) {
            if (IsDeferred(s, id)) {
                const QString cause = Violation(s.Conn, id);
                if (!cause.isEmpty()) {
                    ThrowCause(cause);
                }
            }
        }
    }
    if (stmt.All) {
        s.ConstraintDeferred.clear();
        s.AllConstraintsDeferred = stmt.Deferred ? 1 : 0;
        return;
    }
    for (long long id : ids) {
        s.ConstraintDeferred[id] = stmt.Deferred;
    }
}

void CheckDeferredConstraints(TSessionImpl &s)
{
    if (!s.InTransaction) {
        return;
    }
    for (long long id : DeferrableConstraints(s.Conn)) {
        if (!IsDeferred(s, id)) {
            continue;
        }
        const QString cause = Violation(s.Conn, id);
        if (!cause.isEmpty()) {
            s.Rollback();
            throw EEngineError(2091, QStringLiteral("transaction rolled back\n") + cause);
        }
    }
}

} // namespace engine
