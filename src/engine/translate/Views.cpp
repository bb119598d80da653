#include "engine/translate/Views.h"

#include "engine/session/SessionImpl.h"
#include "engine/sql/Parser.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"

#include <sqlite3.h>

#include <algorithm>
#include <map>

namespace engine {

namespace {

// Views being compiled on this thread: a view that reaches itself is circular.
thread_local std::vector<long long> tCompilingViews;

// Runs fn with the write lock: in the session's open transaction, or in one of its own.
template <class F>
void WithWriteLock(TSessionImpl &s, F fn)
{
    if (s.InTransaction) {
        fn();
        return;
    }
    s.BeginWrite(true);
    try {
        fn();
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
}

} // namespace

// Records what a view reads (the tables and views of its query) as its dependencies.
void RecordViewDependencies(sqlite3 *db, long long viewId, const QString &owner, const QString &name,
                            const std::map<QString, QStringList> &aliases)
{
    SqlExec(db, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1").arg(viewId));
    TSqlStmt ins(db, QStringLiteral("INSERT INTO brv_dependencies(obj_id, owner, name, type, referenced_owner, referenced_name, "
                                    "referenced_type) VALUES(?, ?, ?, 'VIEW', ?, ?, ?)"));
    QStringList seen;
    for (const auto &entry : aliases) {
        const QStringList &ref = entry.second;
        if (ref.size() < 3 || ref[0].isEmpty()) {
            continue;
        }
        const QString key = ref[0] + QLatin1Char('.') + ref[1];
        if (seen.contains(key) || (ref[0] == owner && ref[1] == name)) {
            continue;
        }
        seen << key;
        ins.Bind(1, viewId).Bind(2, owner).Bind(3, name).Bind(4, ref[0]).Bind(5, ref[1]).Bind(6, ref[2]).Run();
    }
}

// Compiles a view from its Oracle text: its SQLite view, columns and dependencies are made
// anew and it is VALID. A view that does not compile is marked INVALID and false comes back
// with the reason. Runs in the caller's write transaction.
bool CompileView(TSessionImpl &s, long long viewId, TEngineError *reason)
{
    TCatalog cat(s.Conn);
    const auto view = cat.FindObject(viewId);
    if (!view || view->Type != QLatin1String("VIEW")) {
        throw EEngineError(942, QStringLiteral("table or view does not exist"));
    }
    QString text;
    auto markInvalid = [&](const EEngineError &e) {
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET status = 'INVALID' WHERE obj_id = %1").arg(viewId));
        RecordViewError(s.Conn, viewId, text, &e, e.Offset());
        if (reason) {
            *reason = e.Error();
        }
        return false;
    };
    if (std::find(tCompilingViews.begin(), tCompilingViews.end(), viewId) != tCompilingViews.end()) {
        return markInvalid(EEngineError(1731, QStringLiteral("circular view definition encountered")));
    }
    QStringList columnList;
    {
        TSqlStmt v(s.Conn, QStringLiteral("SELECT text, column_list FROM brv_views WHERE obj_id = ?"));
        v.Bind(1, viewId);
        if (v.Step()) {
            text = v.Text(0);
            if (!v.Text(1).isEmpty()) {
                columnList = v.Text(1).split(QLatin1Char(','));
            }
        }
    }
    TTranslator::TQuery q;
    std::map<QString, QStringList> aliases;
    tCompilingViews.push_back(viewId);
    try {
        const TActAsUser as(s, view->Owner);
        TParseResult parsed = ParseStatement(text);
        if (!parsed.Ok()) {
            throw EEngineError(parsed.Error->OraCode, parsed.Error->Message);
        }
        const auto *select = parsed.Statement->As<TSelectStmt>();
        if (!select) {
            throw EEngineError(928, QStringLiteral("missing SELECT keyword"));
        }
        const TStoreSystemViews store(s); // the view reads them where the database keeps it
        TTranslator translator(s, text);
        q = translator.QueryOf(*select->Query);
        aliases = translator.Aliases();
    } catch (const EEngineError &e) {
        tCompilingViews.pop_back();
        return markInvalid(e);
    }
    tCompilingViews.pop_back();
    // The names the view was created with stay while the query gives as many columns.
    std::vector<TCatColumn> columns;
    QStringList names;
    for (size_t i = 0; i < q.Columns.size(); ++i) {
        TCatColumn c;
        c.Name = columnList.size() == int(q.Columns.size()) ? columnList[int(i)] : q.Columns[i].Name;
        c.Type = q.Columns[i].Type;
        c.Nullable = q.Columns[i].Nullable;
        if (names.contains(c.Name)) {
            return markInvalid(EEngineError(957, QStringLiteral("duplicate column name")));
        }
        columns.push_back(c);
        names << c.Name;
    }
    const QString sqliteName = view->SqliteName.isEmpty() ? cat.NewSqliteName(view->Owner, view->Name) : view->SqliteName;
    SqlExec(s.Conn, QStringLiteral("DROP VIEW IF EXISTS %1").arg(SqlIdent(sqliteName)));
    QStringList quoted;
    for (const QString &n : names) {
        quoted << SqlIdent(n);
    }
    SqlExec(s.Conn, QStringLiteral("CREATE VIEW %1(%2) AS %3").arg(SqlIdent(sqliteName), quoted.join(QStringLiteral(", ")), q.Sql));
    TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_objects SET sqlite_name = ?, status = 'VALID' WHERE obj_id = ?"));
    upd.Bind(1, sqliteName).Bind(2, viewId).Run();
    TSqlStmt v(s.Conn, QStringLiteral("UPDATE brv_views SET sqlite_text = ?, column_list = ? WHERE obj_id = ?"));
    v.Bind(1, q.Sql).Bind(2, names.join(QLatin1Char(','))).Bind(3, viewId).Run();
    cat.SetViewColumns(viewId, columns);
    RecordViewDependencies(s.Conn, viewId, view->Owner, view->Name, aliases);
    RecordViewError(s.Conn, viewId, text, nullptr, -1);
    return true;
}

void RecordViewError(sqlite3 *db, long long viewId, const QString &queryText, const EEngineError *error, int offset)
{
    SqlExec(db, QStringLiteral("DELETE FROM brv_errors WHERE obj_id = %1").arg(viewId));
    if (error == nullptr) {
        return;
    }
    const auto view = TCatalog(db).FindObject(viewId);
    if (!view) {
        return;
    }
    // Line and column of the offset, both from 1; the column counts UTF-16 units of the line.
    int line = 1;
    int column = 1;
    const int end = int(qBound(qsizetype(0), qsizetype(offset), queryText.size()));
    for (int i = 0; i < end; ++i) {
        const QChar c = queryText.at(i);
        if (c == u'\n' || (c == u'\r' && (i + 1 >= queryText.size() || queryText.at(i + 1) != u'\n'))) {
            ++line;
            column = 1;
        } else if (c != u'\r') {
            ++column;
        }
    }
    TSqlStmt ins(db, QStringLiteral("INSERT INTO brv_errors(obj_id, owner, name, type, sequence, line, position, text, "
                                    "attribute, message_number) VALUES(?, ?, ?, 'VIEW', 1, ?, ?, ?, 'ERROR', ?)"));
    ins.Bind(1, viewId).Bind(2, view->Owner).Bind(3, view->Name).Bind(4, line).Bind(5, column)
        .Bind(6, error->Message().startsWith(QLatin1String("ORA-"))
                     ? error->Message()
                     : QStringLiteral("ORA-%1: %2").arg(error->Code(), 5, 10, QLatin1Char('0')).arg(error->Message()))
        .Bind(7, error->Code())
        .Run();
}

void RequireValidView(TSessionImpl &session, long long viewId, int offset)
{
    if (SqlScalar(session.Conn, QStringLiteral("SELECT status FROM brv_objects WHERE obj_id = ?"), {viewId}).toString()
        == QLatin1String("VALID")) {
        return;
    }
    bool ok = false;
    WithWriteLock(session, [&] { ok = CompileView(session, viewId, nullptr); });
    if (!ok) {
        const QString name = SqlScalar(session.Conn, QStringLiteral("SELECT owner || '.' || object_name FROM brv_objects WHERE obj_id = ?"),
                                       {viewId}).toString();
        throw EEngineError(4063, QStringLiteral("view \"%1\" has errors").arg(name), offset);
    }
}

void RecompileDependentViews(TSessionImpl &session, const QString &owner, const QString &name)
{
    TSqlStmt find(session.Conn, QStringLiteral(
        "WITH RECURSIVE d(id, depth) AS (SELECT obj_id, 1 FROM brv_dependencies WHERE referenced_owner = ?1 AND "
        "referenced_name = ?2 AND type = 'VIEW' UNION SELECT x.obj_id, d.depth + 1 FROM brv_dependencies x JOIN brv_objects o "
        "ON o.owner = x.referenced_owner AND o.object_name = x.referenced_name JOIN d ON d.id = o.obj_id WHERE x.type = 'VIEW' "
        "AND d.depth < 64) "
        "SELECT d.id FROM d JOIN brv_objects o ON o.obj_id = d.id WHERE o.status <> 'VALID' GROUP BY d.id ORDER BY max(d.depth)"));
    find.Bind(1, owner).Bind(2, name);
    std::vector<long long> ids;
    while (find.Step()) {
        ids.push_back(find.Int(0));
    }
    find.Reset();
    if (ids.empty()) {
        return;
    }
    WithWriteLock(session, [&] {
        for (long long id : ids) {
            if (SqlScalar(session.Conn, QStringLiteral("SELECT status FROM brv_objects WHERE obj_id = ?"), {id}).toString()
                != QLatin1String("VALID")) {
                CompileView(session, id, nullptr);
            }
        }
    });
}

void RepairRebuiltViews(sqlite3 *db)
{
    std::vector<std::pair<QString, QString>> broken; // SQLite name, its SQL
    {
        TSqlStmt find(db, QStringLiteral("SELECT name, sql FROM sqlite_schema WHERE type = 'view' AND instr(sql, '$rebuild\"') > 0"));
        while (find.Step()) {
            broken.emplace_back(find.Text(0), find.Text(1));
        }
    }
    if (broken.empty()) {
        return;
    }
    SqlExec(db, QStringLiteral("BEGIN IMMEDIATE"));
    try {
        for (const auto &[sqliteName, sql] : broken) {
            QString select, columns;
            long long viewId = 0;
            TSqlStmt v(db, QStringLiteral("SELECT o.obj_id, v.sqlite_text, v.column_list FROM brv_objects o JOIN brv_views v "
                                          "USING(obj_id) WHERE o.sqlite_name = ? AND o.object_type = 'VIEW'"));
            v.Bind(1, sqliteName);
            if (v.Step()) {
                viewId = v.Int(0);
                select = v.Text(1);
                columns = v.Text(2);
            }
            v.Reset();
            SqlExec(db, QStringLiteral("DROP VIEW %1").arg(SqlIdent(sqliteName)));
            if (viewId == 0) {
                continue; // no view of the catalogue: nothing uses it
            }
            // The translation recorded when the view was made names the table itself; views
            // over this one keep working while its next use compiles it.
            if (!select.isEmpty() && !select.contains(QLatin1String("$rebuild\""))) {
                QStringList quoted;
                for (const QString &c : columns.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    quoted << SqlIdent(c);
                }
                const QString list = quoted.isEmpty() ? QString() : QLatin1Char('(') + quoted.join(QStringLiteral(", ")) + QLatin1Char(')');
                SqlExec(db, QStringLiteral("CREATE VIEW %1%2 AS %3").arg(SqlIdent(sqliteName), list, select));
            }
            SqlExec(db, QStringLiteral("UPDATE brv_objects SET status = 'INVALID' WHERE obj_id = %1").arg(viewId));
        }
        SqlExec(db, QStringLiteral("COMMIT"));
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

} // namespace engine
