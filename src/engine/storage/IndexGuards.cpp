#include "engine/storage/IndexGuards.h"

#include "engine/storage/SqliteUtil.h"

#include <QStringList>

#include <vector>

namespace engine {

void RefreshUnusableIndexGuards(sqlite3 *db, long long tableId)
{
    for (const char *suffix : {"i", "u", "d"}) {
        SqlExec(db, QStringLiteral("DROP TRIGGER IF EXISTS brv_unusable_%1_%2")
                        .arg(tableId)
                        .arg(QLatin1String(suffix)));
    }
    // The first unusable unique index names the error; updates fail when they touch the keys of
    // any of them. (Read from the catalogue tables: this runs while the dictionary is being
    // built, too.)
    TSqlStmt find(
        db,
        QStringLiteral(
            "SELECT o.owner || '.' || o.object_name, i.obj_id, NULL FROM brv_indexes i JOIN "
            "brv_objects o "
            "ON o.obj_id = i.obj_id WHERE i.table_obj_id = ?1 AND i.status = 'UNUSABLE' AND "
            "i.uniqueness = 'UNIQUE' UNION ALL SELECT k.owner || '.' || k.constraint_name, NULL, "
            "k.con_id "
            "FROM brv_constraints k WHERE k.obj_id = ?1 AND k.constraint_type IN ('P', 'U') AND "
            "k.status = 'ENABLED' AND k.index_obj_id IS NULL AND k.index_status = 'UNUSABLE' "
            "ORDER BY 1"));
    find.Bind(1, tableId);
    QString index;
    std::vector<std::pair<bool, long long>>
        unusable; // (an index object, its id or the constraint's)
    while (find.Step()) {
        if (index.isEmpty()) {
            index = find.Text(0);
        }
        unusable.push_back({!find.IsNull(1), find.IsNull(1) ? find.Int(2) : find.Int(1)});
    }
    find.Reset();
    if (unusable.empty()) {
        return;
    }
    QStringList keyColumns;
    for (const auto &[isIndex, id] : unusable) {
        TSqlStmt cols(
            db, isIndex ? QStringLiteral("SELECT c.sqlite_name FROM brv_ind_columns k JOIN "
                                         "brv_columns c ON c.obj_id = ?2 "
                                         "AND c.column_name = k.column_name WHERE k.obj_id = ?1")
                        : QStringLiteral("SELECT c.sqlite_name FROM brv_cons_columns k JOIN "
                                         "brv_columns c ON c.obj_id = ?2 "
                                         "AND c.column_name = k.column_name WHERE k.con_id = ?1"));
        cols.Bind(1, id).Bind(2, tableId);
        while (cols.Step()) {
            if (!keyColumns.contains(SqlIdent(cols.Text(0)))) {
                keyColumns << SqlIdent(cols.Text(0));
            }
        }
    }
    const QString keys = keyColumns.join(QStringLiteral(", "));
    const QString table = SqlIdent(
        SqlScalar(db, QStringLiteral("SELECT sqlite_name FROM brv_objects WHERE obj_id = ?"),
                  {tableId})
            .toString());
    const QString raise = SqlText(
        QStringLiteral("ORA-01502: index '%1' or partition of such index is in unusable state")
            .arg(index));
    const struct {
        const char *Suffix, *Event;
    } events[] = {{"i", "INSERT"}, {"u", "UPDATE"}, {"d", "DELETE"}};
    for (const auto &e : events) {
        const QString event = QLatin1String(e.Event) == QLatin1String("UPDATE") && !keys.isEmpty()
                                  ? QStringLiteral("UPDATE OF %1").arg(keys)
                                  : QString::fromLatin1(e.Event);
        SqlExec(db, QStringLiteral("CREATE TRIGGER brv_unusable_%1_%2 BEFORE %3 ON %4 BEGIN SELECT "
                                   "RAISE(ABORT, %5); END")
                        .arg(tableId)
                        .arg(QLatin1String(e.Suffix), event, table, raise));
    }
}

} // namespace engine
