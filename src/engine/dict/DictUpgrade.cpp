// The dictionary version of a database file and the upgrade of an older file's dictionary to
// this build's (see Dictionary.h).

#include "engine/dict/Dictionary.h"

#include "engine/storage/Catalog.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/storage/SqliteUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace engine {

namespace {

// Raise it with every change of a dictionary view (its text, columns or comments), of a helper
// view or index the views read, or of a view added: files stamped lower get this build's views
// when they are opened.
constexpr int kDictionaryVersion = 16;

const char *const kStampKey = "dictionary_version";
const char *const kTemplateSchema = "brv_tpl";

// The columns two copies of a catalogue table have in common, joined for an INSERT ... SELECT,
// with the object id first (written as objectIdSql in the select list).
struct TCopyColumns {
    QString Names;  // "obj_id, a, b"
    QString Select; // "?, a, b"
};

TCopyColumns CommonColumns(sqlite3 *db, const QString &table)
{
    std::vector<QString> own;
    {
        TSqlStmt info(db, QStringLiteral("SELECT name FROM pragma_table_info(?, 'main')"));
        info.Bind(1, table);
        while (info.Step()) {
            own.push_back(info.Text(0));
        }
    }
    TCopyColumns result;
    QStringList names{QStringLiteral("obj_id")};
    QStringList select{QStringLiteral("?")};
    TSqlStmt info(db, QStringLiteral("SELECT name FROM pragma_table_info(?, '%1')").arg(QLatin1String(kTemplateSchema)));
    info.Bind(1, table);
    while (info.Step()) {
        const QString name = info.Text(0);
        if (name == QLatin1String("obj_id") || std::find(own.begin(), own.end(), name) == own.end()) {
            continue;
        }
        names << SqlIdent(name);
        select << SqlIdent(name);
    }
    result.Names = names.join(QStringLiteral(", "));
    result.Select = select.join(QStringLiteral(", "));
    return result;
}

// Replaces the rows of one object in a per-object catalogue table (columns, comments) by the
// template's rows of its own copy of that object.
void CopyObjectRows(sqlite3 *db, const QString &table, const TCopyColumns &columns, long long fileId, long long templateId)
{
    TSqlStmt del(db, QStringLiteral("DELETE FROM main.%1 WHERE obj_id = ?").arg(table));
    del.Bind(1, fileId).Run();
    TSqlStmt ins(db, QStringLiteral("INSERT INTO main.%1(%2) SELECT %3 FROM %4.%1 WHERE obj_id = ?")
                         .arg(table, columns.Names, columns.Select, QLatin1String(kTemplateSchema)));
    ins.Bind(1, fileId).Bind(2, templateId).Run();
}

struct TTemplateView {
    long long Id = 0;
    QString Name;
    QVariant Text;
    QVariant SqliteText;
    QVariant ColumnList;
    QVariant ReadOnly;
};

// The SQLite view a file stores for a SYS view, made again from its current select.
void RestoreStoredView(sqlite3 *db, const QString &sqliteName, const TTemplateView &v)
{
    QString list;
    if (!v.ColumnList.isNull()) {
        QStringList columns;
        for (const QString &c : v.ColumnList.toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            columns << SqlIdent(c);
        }
        list = QLatin1Char('(') + columns.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    SqlExec(db, QStringLiteral("DROP VIEW main.%1").arg(SqlIdent(sqliteName)));
    SqlExec(db, QStringLiteral("CREATE VIEW main.%1%2 AS %3").arg(SqlIdent(sqliteName), list, v.SqliteText.toString()));
}

// Every SYS view of the template: a view the file has gets the template's text, columns and
// comments; one it lacks is added with its grants and PUBLIC synonym. Views the file has and this
// build does not stay as they are.
void UpgradeSystemViews(sqlite3 *db)
{
    const QString tpl = QLatin1String(kTemplateSchema);
    std::vector<TTemplateView> views;
    {
        TSqlStmt find(db, QStringLiteral("SELECT o.obj_id, o.object_name, v.text, v.sqlite_text, v.column_list, v.read_only "
                                         "FROM %1.brv_objects o JOIN %1.brv_views v ON v.obj_id = o.obj_id "
                                         "WHERE o.owner = 'SYS' AND o.object_type = 'VIEW' AND v.sqlite_text IS NOT NULL "
                                         "ORDER BY o.obj_id").arg(tpl));
        while (find.Step()) {
            TTemplateView v;
            v.Id = find.Int(0);
            v.Name = find.Text(1);
            v.Text = find.Value(2);
            v.SqliteText = find.Value(3);
            v.ColumnList = find.Value(4);
            v.ReadOnly = find.Value(5);
            views.push_back(v);
        }
    }
    const TCopyColumns columnCopy = CommonColumns(db, QStringLiteral("brv_columns"));
    const TCopyColumns commentCopy = CommonColumns(db, QStringLiteral("brv_comments"));
    TCatalog cat(db);
    for (const TTemplateView &v : views) {
        TSqlStmt own(db, QStringLiteral("SELECT obj_id, object_type, sqlite_name FROM main.brv_objects WHERE owner = 'SYS' AND "
                                        "object_name = ? ORDER BY object_type = 'VIEW' DESC"));
        own.Bind(1, v.Name);
        long long id = 0;
        if (own.Step()) {
            if (own.Text(1) != QLatin1String("VIEW")) {
                continue; // the name is taken by another kind of object: left alone
            }
            id = own.Int(0);
            const QString sqliteName = own.Text(2);
            TSqlStmt upd(db, QStringLiteral("UPDATE main.brv_views SET text = ?, sqlite_text = ?, column_list = ?, read_only = ? "
                                            "WHERE obj_id = ?"));
            upd.Bind(1, v.Text).Bind(2, v.SqliteText).Bind(3, v.ColumnList).Bind(4, v.ReadOnly).Bind(5, id).Run();
            if (!sqliteName.isEmpty() && SqlScalar(db, QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE type = 'view' AND "
                                                                      "name = ?"), {sqliteName}).isValid()) {
                RestoreStoredView(db, sqliteName, v);
            }
        } else {
            const QStringList columns = v.ColumnList.isNull() ? QStringList()
                                                              : v.ColumnList.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
            id = cat.CreateView(QStringLiteral("SYS"), v.Name, v.Text.toString(), v.SqliteText.toString(), columns);
            TSqlStmt ro(db, QStringLiteral("UPDATE main.brv_views SET read_only = ? WHERE obj_id = ?"));
            ro.Bind(1, v.ReadOnly).Bind(2, id).Run();
            // As in a new file: the catalogue keeps the view, sessions make it when they name it.
            const QString sqliteName =
                SqlScalar(db, QStringLiteral("SELECT sqlite_name FROM main.brv_objects WHERE obj_id = ?"), {id}).toString();
            SqlExec(db, QStringLiteral("DROP VIEW IF EXISTS main.%1").arg(SqlIdent(sqliteName)));
            TSqlStmt grants(db, QStringLiteral("INSERT INTO main.brv_tab_privs(grantee, obj_id, privilege, grantor, grantable, "
                                               "hierarchy, column_name) SELECT grantee, ?, privilege, grantor, grantable, "
                                               "hierarchy, column_name FROM %1.brv_tab_privs WHERE obj_id = ?").arg(tpl));
            grants.Bind(1, id).Bind(2, v.Id).Run();
            std::vector<QString> synonyms;
            {
                TSqlStmt syn(db, QStringLiteral("SELECT o.object_name FROM %1.brv_synonyms s JOIN %1.brv_objects o ON "
                                                "o.obj_id = s.obj_id WHERE o.owner = 'PUBLIC' AND s.table_owner = 'SYS' AND "
                                                "s.table_name = ?").arg(tpl));
                syn.Bind(1, v.Name);
                while (syn.Step()) {
                    synonyms.push_back(syn.Text(0));
                }
            }
            for (const QString &synonym : synonyms) {
                if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM main.brv_objects WHERE owner = 'PUBLIC' AND object_name = ?"),
                               {synonym}).isValid()) {
                    cat.CreateSynonym(QStringLiteral("PUBLIC"), synonym, QStringLiteral("SYS"), v.Name);
                }
            }
        }
        CopyObjectRows(db, QStringLiteral("brv_columns"), columnCopy, id, v.Id);
        CopyObjectRows(db, QStringLiteral("brv_comments"), commentCopy, id, v.Id);
    }
}

// The helper views and triggers of the dictionary (brv_dict_*), made again from the template's
// text; its helper tables and the template's indexes on catalogue tables that the file lacks.
void UpgradeHelperObjects(sqlite3 *db)
{
    struct TSchemaItem {
        QString Type;
        QString Name;
        QString Table;
        QString Sql;
    };
    std::vector<TSchemaItem> items;
    {
        TSqlStmt find(db, QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_schema WHERE sql IS NOT NULL AND "
                                         "type IN ('table', 'view', 'index', 'trigger') AND name LIKE 'brv\\_dict\\_%' ESCAPE '\\' "
                                         "UNION ALL SELECT type, name, tbl_name, sql FROM %1.sqlite_schema WHERE sql IS NOT NULL "
                                         "AND type = 'index' AND name LIKE 'brv\\_%' ESCAPE '\\' AND tbl_name LIKE 'brv\\_%' "
                                         "ESCAPE '\\' AND name NOT LIKE 'brv\\_dict\\_%' ESCAPE '\\' AND sql NOT LIKE 'CREATE UNIQUE%'")
                                .arg(QLatin1String(kTemplateSchema)));
        while (find.Step()) {
            items.push_back({find.Text(0), find.Text(1), find.Text(2), find.Text(3)});
        }
    }
    const auto has = [db](const QString &type, const QString &name) {
        return SqlScalar(db, QStringLiteral("SELECT 1 FROM main.sqlite_schema WHERE type = ? AND name = ?"), {type, name}).isValid();
    };
    // Tables first (a helper table the file lacks, made empty: FillDictionaryIndexNames fills it),
    // then views and triggers are made again, and missing indexes on tables the file has added.
    for (const char *type : {"table", "view", "index", "trigger"}) {
        for (const TSchemaItem &item : items) {
            if (item.Type != QLatin1String(type)) {
                continue;
            }
            if (item.Type == QLatin1String("view")) {
                SqlExec(db, QStringLiteral("DROP VIEW IF EXISTS main.%1").arg(SqlIdent(item.Name)));
            } else if (item.Type == QLatin1String("trigger") && has(QStringLiteral("table"), item.Table)) {
                SqlExec(db, QStringLiteral("DROP TRIGGER IF EXISTS main.%1").arg(SqlIdent(item.Name)));
            } else if (has(item.Type, item.Name) || (item.Type != QLatin1String("table") && !has(QStringLiteral("table"), item.Table))) {
                continue;
            }
            SqlExec(db, item.Sql);
        }
    }
}

} // namespace

int DictionaryVersion()
{
    return kDictionaryVersion;
}

int StoredDictionaryVersion(sqlite3 *db)
{
    const QVariant stamp =
        SqlScalar(db, QStringLiteral("SELECT value FROM brv_meta WHERE key = ?"), {QString::fromLatin1(kStampKey)});
    return stamp.isValid() ? stamp.toInt() : 0;
}

void StampDictionaryVersion(sqlite3 *db, int version)
{
    TSqlStmt stamp(db, QStringLiteral("INSERT INTO brv_meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET "
                                      "value = excluded.value"));
    stamp.Bind(1, QString::fromLatin1(kStampKey)).Bind(2, (long long)version).Run();
}

// Without statistics SQLite takes every table for a million rows and every key for ten: it then
// may read all constraints in name order to spare a sort, instead of starting from the one table
// a query names. The figures are shapes, not counts: names nearly unique, a table with a few
// constraints and a few key columns each.
void WriteCataloguePlannerStats(sqlite3 *db)
{
    SqlExec(db, QStringLiteral("ANALYZE brv_meta"));  // makes sqlite_stat1 where it is missing
    SqlExec(db, QStringLiteral("DELETE FROM sqlite_stat1 WHERE tbl IN ('brv_objects', 'brv_constraints', "
                               "'brv_cons_columns')"));
    static const char *const stats[][3] = {
        {"brv_objects", nullptr, "100000"},
        {"brv_objects", "brv_objects_name", "100000 5000 2"},
        {"brv_constraints", nullptr, "100000"},
        {"brv_constraints", "sqlite_autoindex_brv_constraints_1", "100000 5000 1"},
        {"brv_constraints", "brv_constraints_name", "100000 2"},
        {"brv_constraints", "brv_constraints_obj", "100000 4"},
        {"brv_constraints", "brv_constraints_ref", "100000 3"},
        {"brv_constraints", "brv_constraints_type", "100000 25000"},
        {"brv_constraints", "brv_constraints_deferrable", "100000 50000"},
        {"brv_cons_columns", nullptr, "200000"},
        {"brv_cons_columns", "sqlite_autoindex_brv_cons_columns_1", "200000 2 1"},
    };
    TSqlStmt insert(db, QStringLiteral("INSERT INTO sqlite_stat1(tbl, idx, stat) VALUES(?, ?, ?)"));
    for (const auto &row : stats) {
        insert.Bind(1, QString::fromLatin1(row[0]))
            .Bind(2, row[1] ? QVariant(QString::fromLatin1(row[1])) : QVariant())
            .Bind(3, QString::fromLatin1(row[2]))
            .Run();
    }
    SqlExec(db, QStringLiteral("ANALYZE sqlite_schema"));  // the planner reads them again
}

bool UpgradeDictionary(sqlite3 *db)
{
    if (StoredDictionaryVersion(db) >= kDictionaryVersion) {
        // Current, or made by a later build: read as it is (never made older).
        return false;
    }
    // A copy of this build's template image lies beside the file while the views are copied
    // from it (writable: BEGIN IMMEDIATE takes every attached database's write lock).
    const QByteArray &image = TemplateImage();
    SqlExec(db, QStringLiteral("ATTACH DATABASE ':memory:' AS %1").arg(QLatin1String(kTemplateSchema)));
    const auto detach = [db] {
        sqlite3_exec(db, "DETACH DATABASE brv_tpl", nullptr, nullptr, nullptr);
    };
    auto *copy = static_cast<unsigned char *>(sqlite3_malloc64(sqlite3_uint64(image.size())));
    if (copy == nullptr) {
        detach();
        throw EEngineError(4030, QStringLiteral("out of process memory when trying to allocate %1 bytes (dictionary upgrade)")
                                     .arg(image.size()));
    }
    std::memcpy(copy, image.constData(), size_t(image.size()));
    if (sqlite3_deserialize(db, kTemplateSchema, copy, image.size(), image.size(),
                            SQLITE_DESERIALIZE_FREEONCLOSE) != SQLITE_OK) {
        detach();
        throw EEngineError(600, QStringLiteral("internal error code, arguments: [dictionary upgrade], [%1]")
                                    .arg(QString::fromUtf8(sqlite3_errmsg(db))));
    }
    try {
        SqlExec(db, QStringLiteral("BEGIN IMMEDIATE"));
        try {
            UpgradeHelperObjects(db);
            // the compiler settings of units, which ALL_PLSQL_OBJECT_SETTINGS reads (older files
            // made the table only when a unit was first compiled with PLSQL_CCFLAGS)
            SqlExec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS brv_plsql_settings(obj_id INTEGER PRIMARY KEY, ccflags TEXT)"));
            // DBA's edition privileges (CREATE / DROP EDITION came with version 6)
            SqlExec(db, QStringLiteral("INSERT OR IGNORE INTO brv_sys_privs(grantee, privilege, admin_option) VALUES "
                                       "('DBA', 'CREATE ANY EDITION', 'YES'), ('DBA', 'DROP ANY EDITION', 'YES')"));
            // DBA's profile privileges (CREATE / ALTER / DROP PROFILE came with version 7)
            SqlExec(db, QStringLiteral("INSERT OR IGNORE INTO brv_sys_privs(grantee, privilege, admin_option) VALUES "
                                       "('DBA', 'CREATE PROFILE', 'YES'), ('DBA', 'ALTER PROFILE', 'YES'), "
                                       "('DBA', 'DROP PROFILE', 'YES')"));
            // and those of libraries, index types, dimensions and outlines (version 7)
            for (const char *privilege : {"CREATE LIBRARY", "CREATE ANY LIBRARY", "ALTER ANY LIBRARY", "DROP ANY LIBRARY",
                                          "EXECUTE ANY LIBRARY", "CREATE ANY INDEXTYPE", "ALTER ANY INDEXTYPE", "DROP ANY INDEXTYPE",
                                          "EXECUTE ANY INDEXTYPE", "CREATE DIMENSION", "CREATE ANY DIMENSION", "ALTER ANY DIMENSION",
                                          "DROP ANY DIMENSION", "CREATE ANY OUTLINE", "ALTER ANY OUTLINE", "DROP ANY OUTLINE"}) {
                TSqlStmt(db, QStringLiteral("INSERT OR IGNORE INTO brv_sys_privs(grantee, privilege, admin_option) VALUES ('DBA', ?, 'YES')"))
                    .Bind(1, QString::fromLatin1(privilege))
                    .Run();
            }
            // DBA's scheduler privileges and the demo user's CREATE JOB (version 8)
            for (const char *privilege : {"CREATE JOB", "CREATE ANY JOB", "MANAGE SCHEDULER", "CREATE EXTERNAL JOB",
                                          "EXECUTE ANY PROGRAM", "EXECUTE ANY CLASS"}) {
                TSqlStmt(db, QStringLiteral("INSERT OR IGNORE INTO brv_sys_privs(grantee, privilege, admin_option) VALUES ('DBA', ?, 'YES')"))
                    .Bind(1, QString::fromLatin1(privilege))
                    .Run();
            }
            SqlExec(db, QStringLiteral("INSERT OR IGNORE INTO brv_sys_privs(grantee, privilege, admin_option) SELECT 'DEMO', "
                                       "'CREATE JOB', 'NO' FROM brv_users WHERE name = 'DEMO'"));
            // DBA's AUDIT SYSTEM (AUDIT and NOAUDIT of statements came with version 12)
            SqlExec(db, QStringLiteral("INSERT OR IGNORE INTO brv_sys_privs(grantee, privilege, admin_option) VALUES "
                                       "('DBA', 'AUDIT SYSTEM', 'YES')"));
            UpgradeSystemViews(db);
            FillDictionaryIndexNames(db);
            WriteCataloguePlannerStats(db);
            StampDictionaryVersion(db, kDictionaryVersion);
            SqlExec(db, QStringLiteral("COMMIT"));
        } catch (...) {
            SqlExec(db, QStringLiteral("ROLLBACK"));
            throw;
        }
    } catch (...) {
        detach();
        throw;
    }
    detach();
    return true;
}

} // namespace engine
