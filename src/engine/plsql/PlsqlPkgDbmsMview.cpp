// DBMS_MVIEW.REFRESH: a complete refresh of each materialized view named, committed at once as
// Oracle does. The container's rows are made again from the query as it was translated when
// the view was created or last compiled; a fast refresh is done as a complete one (logs are
// never filled here), and LAST_REFRESH_TYPE says COMPLETE.

#include "engine/plsql/PlsqlPkgCommon.h"
#include "engine/storage/SqliteUtil.h"

#include <QDateTime>

namespace engine {

namespace {

const char *const kMvrPackage = "DBMS_MVIEW";

QString MvrName(const QString &text)
{
    const QString t = text.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        return t.mid(1, t.size() - 2);
    }
    return t.toUpper();
}

void MvrRefreshOne(TSessionImpl &s, const QString &item)
{
    QString owner = s.Schema;
    QString name = item.trimmed();
    const int dot = int(name.indexOf(QLatin1Char('.')));
    if (dot > 0) {
        owner = MvrName(name.left(dot));
        name = name.mid(dot + 1);
    }
    name = MvrName(name);
    TSqlStmt mv(s.Conn, QStringLiteral("SELECT m.obj_id, m.container_id, m.sqlite_query, m.refresh_method, c.sqlite_name "
                                       "FROM brv_mviews m JOIN brv_objects o ON o.obj_id = m.obj_id "
                                       "JOIN brv_objects c ON c.obj_id = m.container_id WHERE o.owner = ? AND o.object_name = ?"));
    mv.Bind(1, owner).Bind(2, name);
    if (!mv.Step() || (owner != s.User && !s.HasSystemPrivilege(QStringLiteral("ALTER ANY MATERIALIZED VIEW")))) {
        PlsqlRaise(23401, QStringLiteral("materialized view \"%1\".\"%2\" does not exist").arg(owner, name));
    }
    const long long id = mv.Int(0);
    const long long containerId = mv.Int(1);
    const QString select = mv.Text(2);
    const QString method = mv.Text(3);
    const QString container = mv.Text(4);
    mv.Reset();
    if (method == QLatin1String("NEVER")) {
        PlsqlRaise(23538, QStringLiteral("cannot explicitly refresh a NEVER REFRESH materialized view (\"%1\")").arg(name));
    }
    QStringList columns;
    TSqlStmt cols(s.Conn, QStringLiteral("SELECT sqlite_name FROM brv_columns WHERE obj_id = ? AND hidden_column = 'NO' AND "
                                         "virtual_column = 'NO' AND unused = 'NO' ORDER BY column_id"));
    cols.Bind(1, containerId);
    while (cols.Step()) {
        columns << SqlIdent(cols.Text(0));
    }
    cols.Reset();
    try {
        SqlExec(s.Conn, QStringLiteral("DELETE FROM %1").arg(SqlIdent(container)));
        SqlExec(s.Conn, QStringLiteral("INSERT INTO %1(%2) SELECT * FROM (%3)")
                            .arg(SqlIdent(container), columns.join(QStringLiteral(", ")), select));
    } catch (const EEngineError &e) {
        if (e.Code() != 600) {
            throw;
        }
        // the masters changed since the query was translated: COMPILE translates it again
        PlsqlRaise(12008, QStringLiteral("error in materialized view or zonemap refresh path"));
    }
    TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_mviews SET last_refresh_type = 'COMPLETE', last_refresh_date = ? WHERE obj_id = ?"));
    upd.Bind(1, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))).Bind(2, id).Run();
}

void MvrRefresh(TSessionImpl &s, const QString &list)
{
    if (s.InTransaction) {
        s.Commit();
    }
    s.BeginWrite(true);
    try {
        for (const QString &item : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            MvrRefreshOne(s, item);
        }
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
}

} // namespace

void PlsqlRegisterDbmsMview()
{
    PkgAdd(kMvrPackage, "REFRESH", false,
           {PkgIn("LIST", pcString), PkgIn("METHOD", pcString, true), PkgIn("ROLLBACK_SEG", pcString, true),
            PkgIn("PUSH_DEFERRED_RPC", pcBool, true), PkgIn("REFRESH_AFTER_ERRORS", pcBool, true),
            PkgIn("PURGE_OPTION", pcNumber, true), PkgIn("PARALLELISM", pcNumber, true), PkgIn("HEAP_SIZE", pcNumber, true),
            PkgIn("ATOMIC_REFRESH", pcBool, true), PkgIn("NESTED", pcBool, true), PkgIn("OUT_OF_PLACE", pcBool, true),
            PkgIn("SKIP_EXT_DATA", pcBool, true)},
           [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
               MvrRefresh(PkgSession(ctx), PkgText(a[0]));
               return TPlValue();
           });
}

} // namespace engine
