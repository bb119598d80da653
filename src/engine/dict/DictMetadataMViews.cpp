// DBMS_METADATA.GET_DDL of materialized views, materialized view logs and clusters, and the
// ORGANIZATION EXTERNAL clause of an external table, in the layout Oracle 19c writes.

#include "engine/dict/Dictionary.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

namespace engine {

namespace {

QString MvQuote(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

struct TMvWriter {
    const TMetadataTransform &T;
    QString Schema;

    QString Name(const QString &owner, const QString &name) const
    {
        if (!T.EmitSchema && owner == Schema) {
            return MvQuote(name);
        }
        return MvQuote(owner) + QLatin1Char('.') + MvQuote(name);
    }

    // The segment attributes Oracle writes for a table segment: physical attributes, storage
    // and tablespace, each switched by its transform.
    QString Segment(const QString &physical, const QString &tablespace, const QString &owner) const
    {
        if (!T.SegmentAttributes) {
            return {};
        }
        QString out = physical;
        if (T.Storage) {
            out += QStringLiteral("  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 MAXEXTENTS 2147483645\n"
                                  "  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1\n"
                                  "  BUFFER_POOL DEFAULT FLASH_CACHE DEFAULT CELL_FLASH_CACHE DEFAULT)\n");
        }
        if (T.Tablespace) {
            const bool system = owner == QLatin1String("SYS") || owner == QLatin1String("SYSTEM");
            out += QStringLiteral("  TABLESPACE %1 \n").arg(MvQuote(system && tablespace.isEmpty() ? QStringLiteral("SYSTEM") : tablespace));
        }
        return out;
    }
};

[[noreturn]] void MvNotFound(const QString &type, const QString &name, const QString &schema)
{
    throw EEngineError(31603, QStringLiteral("object \"%1\" of type %2 not found in schema \"%3\"").arg(name, type, schema));
}

QString MvColumnType(const QString &oraType)
{
    const TOraType t = DeserializeOraType(oraType);
    if (t.Code == TOraTypeCode::otNumber && t.Precision >= 0) {
        return QStringLiteral("NUMBER(%1,%2)").arg(t.Precision).arg(t.Scale < 0 ? 0 : t.Scale);
    }
    return t.DeclarationText();
}

QString OwnerDefaultTablespace(sqlite3 *db, const QString &owner)
{
    const QVariant ts = SqlScalar(db, QStringLiteral("SELECT default_tablespace FROM brv_users WHERE name = ?"), {owner});
    return ts.isValid() && !ts.isNull() ? ts.toString() : QStringLiteral("USERS");
}

QString MvMaterializedView(sqlite3 *db, const TMvWriter &w, const QString &name)
{
    TSqlStmt mv(db, QStringLiteral(
        "SELECT m.obj_id, m.container_id, m.query, m.build_mode, m.refresh_method, m.refresh_mode, m.start_with, m.next_expr, "
        "m.with_kind, m.updatable, m.rewrite_enabled, m.use_no_index, m.cache, m.degree, m.logging, m.prebuilt, "
        "coalesce(m.tablespace_name, t.tablespace_name), m.index_tablespace FROM brv_mviews m JOIN brv_objects o ON o.obj_id = m.obj_id "
        "LEFT JOIN brv_tables t ON t.obj_id = m.container_id WHERE o.owner = ? AND o.object_name = ?"));
    mv.Bind(1, w.Schema).Bind(2, name);
    if (!mv.Step()) {
        MvNotFound(QStringLiteral("MATERIALIZED_VIEW"), name, w.Schema);
    }
    const long long containerId = mv.Int(1);
    const QString query = mv.Text(2);
    const QString build = mv.Text(3);
    const QString method = mv.Text(4);
    const QString mode = mv.Text(5);
    const QString startWith = mv.Text(6);
    const QString next = mv.Text(7);
    const QString withKind = mv.Text(8);
    const bool updatable = mv.Text(9) == QLatin1String("Y");
    const bool rewrite = mv.Text(10) == QLatin1String("Y");
    const bool noIndex = mv.Text(11) == QLatin1String("Y");
    const bool cache = mv.Text(12) == QLatin1String("Y");
    const QString degree = mv.Text(13);
    const bool logging = mv.Text(14) != QLatin1String("NO");
    const bool prebuilt = mv.Text(15) == QLatin1String("Y");
    QString tablespace = mv.Text(16);
    const QString indexTablespace = mv.Text(17);
    mv.Reset();
    if (tablespace.isEmpty()) {
        tablespace = OwnerDefaultTablespace(db, w.Schema);
    }
    QStringList columns;
    TSqlStmt cols(db, QStringLiteral("SELECT column_name FROM brv_columns WHERE obj_id = ? AND hidden_column = 'NO' ORDER BY column_id"));
    cols.Bind(1, containerId);
    while (cols.Step()) {
        columns << MvQuote(cols.Text(0));
    }
    QString ddl = QStringLiteral("\n  CREATE MATERIALIZED VIEW %1 (%2)\n").arg(w.Name(w.Schema, name), columns.join(QStringLiteral(", ")));
    if (prebuilt) {
        ddl += QStringLiteral("  ON PREBUILT TABLE WITHOUT REDUCED PRECISION\n");
    } else {
        if (w.T.SegmentAttributes) {
            ddl += QStringLiteral("  SEGMENT CREATION IMMEDIATE\n");
        }
        ddl += w.Segment(QStringLiteral("  ORGANIZATION HEAP PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n NOCOMPRESS %1\n")
                             .arg(logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING")),
                         tablespace, w.Schema);
        ddl += QStringLiteral("  BUILD %1\n").arg(build);
    }
    if (cache) {
        ddl += QStringLiteral("  CACHE\n");
    }
    if (!degree.isEmpty() && degree != QLatin1String("1")) {
        ddl += degree == QLatin1String("DEFAULT") ? QStringLiteral("  PARALLEL\n") : QStringLiteral("  PARALLEL %1\n").arg(degree);
    }
    if (noIndex) {
        ddl += QStringLiteral("  USING NO INDEX\n");
    } else if (!indexTablespace.isEmpty() && w.T.Tablespace) {
        ddl += QStringLiteral("  USING INDEX TABLESPACE %1 \n").arg(MvQuote(indexTablespace));
    } else {
        ddl += QStringLiteral("  USING INDEX \n");
    }
    if (method == QLatin1String("NEVER")) {
        ddl += QStringLiteral("  NEVER REFRESH\n");
    } else {
        ddl += QStringLiteral("  REFRESH %1 ON %2").arg(method, mode);
        if (!startWith.isEmpty()) {
            ddl += QStringLiteral(" START WITH ") + startWith;
        }
        if (!next.isEmpty()) {
            ddl += QStringLiteral(" NEXT ") + next;
        }
        if (withKind == QLatin1String("ROWID")) {
            ddl += QStringLiteral(" WITH ROWID");
        }
        ddl += QStringLiteral("\n  USING DEFAULT LOCAL ROLLBACK SEGMENT\n");
    }
    if (updatable) {
        ddl += QStringLiteral("  FOR UPDATE\n");
    }
    ddl += QStringLiteral("  USING ENFORCED CONSTRAINTS DISABLE ON QUERY COMPUTATION %1 QUERY REWRITE\n")
               .arg(rewrite ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE"));
    ddl += QStringLiteral("  AS ") + query;
    return ddl;
}

QString MvLog(sqlite3 *db, const TMvWriter &w, const QString &master)
{
    TSqlStmt log(db, QStringLiteral(
        "SELECT l.master_id, l.rowids, l.primary_key, l.object_id, l.sequence, l.include_new_values, "
        "coalesce(l.tablespace_name, t.tablespace_name), l.cache, l.logging, l.degree FROM brv_mview_logs l "
        "JOIN brv_objects o ON o.obj_id = l.master_id LEFT JOIN brv_tables t ON t.obj_id = l.log_id "
        "WHERE o.owner = ? AND o.object_name = ? AND o.object_type = 'TABLE'"));
    log.Bind(1, w.Schema).Bind(2, master);
    if (!log.Step()) {
        MvNotFound(QStringLiteral("MATERIALIZED_VIEW_LOG"), master, w.Schema);
    }
    const long long masterId = log.Int(0);
    QStringList with;
    if (log.Text(3) == QLatin1String("YES")) {
        with << QStringLiteral("OBJECT ID");
    }
    if (log.Text(2) == QLatin1String("YES")) {
        with << QStringLiteral("PRIMARY KEY");
    }
    if (log.Text(1) == QLatin1String("YES")) {
        with << QStringLiteral("ROWID");
    }
    if (log.Text(4) == QLatin1String("YES")) {
        with << QStringLiteral("SEQUENCE");
    }
    const bool newValues = log.Text(5) == QLatin1String("YES");
    QString tablespace = log.Text(6);
    const bool cache = log.Text(7) == QLatin1String("Y");
    const bool logging = log.Text(8) != QLatin1String("NO");
    const QString degree = log.Text(9);
    log.Reset();
    if (tablespace.isEmpty()) {
        tablespace = OwnerDefaultTablespace(db, w.Schema);
    }
    QStringList columns;
    TSqlStmt cols(db, QStringLiteral("SELECT column_name FROM brv_mview_log_cols WHERE master_id = ? ORDER BY position"));
    cols.Bind(1, masterId);
    while (cols.Step()) {
        columns << MvQuote(cols.Text(0));
    }
    QString ddl = QStringLiteral("\n  CREATE MATERIALIZED VIEW LOG ON %1\n").arg(w.Name(w.Schema, master));
    ddl += w.Segment(QStringLiteral(" PCTFREE 10 PCTUSED 30 INITRANS 1 MAXTRANS 255 %1\n")
                         .arg(logging ? QStringLiteral("LOGGING") : QStringLiteral("NOLOGGING")),
                     tablespace, w.Schema);
    if (cache) {
        ddl += QStringLiteral("  CACHE\n");
    }
    if (!degree.isEmpty() && degree != QLatin1String("1")) {
        ddl += degree == QLatin1String("DEFAULT") ? QStringLiteral("  PARALLEL\n") : QStringLiteral("  PARALLEL %1\n").arg(degree);
    }
    ddl += QStringLiteral("  WITH ") + with.join(QStringLiteral(", "));
    if (!columns.isEmpty()) {
        ddl += QStringLiteral(" (%1)").arg(columns.join(QStringLiteral(", ")));
    }
    ddl += newValues ? QStringLiteral(" INCLUDING NEW VALUES") : QStringLiteral(" EXCLUDING NEW VALUES");
    return ddl;
}

QString MvCluster(sqlite3 *db, const TMvWriter &w, const QString &name)
{
    TSqlStmt cl(db, QStringLiteral(
        "SELECT k.obj_id, k.cluster_type, k.key_size, k.hashkeys, k.hash_expression, k.single_table, k.tablespace_name, k.cache, "
        "k.degree, k.pct_free, k.pct_used, k.ini_trans FROM brv_clusters k JOIN brv_objects o ON o.obj_id = k.obj_id "
        "WHERE o.owner = ? AND o.object_name = ?"));
    cl.Bind(1, w.Schema).Bind(2, name);
    if (!cl.Step()) {
        MvNotFound(QStringLiteral("CLUSTER"), name, w.Schema);
    }
    const long long id = cl.Int(0);
    const bool hash = cl.Text(1) == QLatin1String("HASH");
    const QVariant size = cl.Value(2);
    const long long hashKeys = cl.Int(3);
    const QString hashIs = cl.Text(4);
    const bool single = cl.Text(5) == QLatin1String("Y");
    QString tablespace = cl.Text(6);
    const bool cache = cl.Text(7) == QLatin1String("Y");
    const QString degree = cl.Text(8);
    const long long pctFree = cl.Int(9);
    const long long pctUsed = cl.Int(10);
    const long long iniTrans = cl.Int(11);
    cl.Reset();
    if (tablespace.isEmpty()) {
        tablespace = OwnerDefaultTablespace(db, w.Schema);
    }
    QStringList columns;
    TSqlStmt cols(db, QStringLiteral("SELECT column_name, ora_type FROM brv_columns WHERE obj_id = ? ORDER BY column_id"));
    cols.Bind(1, id);
    while (cols.Step()) {
        columns << MvQuote(cols.Text(0)) + QLatin1Char(' ') + MvColumnType(cols.Text(1));
    }
    QString ddl = QStringLiteral("\n  CREATE CLUSTER %1 (%2) \n").arg(w.Name(w.Schema, name), columns.join(QStringLiteral(", ")));
    if (!size.isNull() && size.isValid()) {
        ddl += QStringLiteral("  SIZE %1\n").arg(size.toLongLong());
    }
    ddl += w.Segment(hash ? QStringLiteral("  PCTFREE %1 INITRANS %2 MAXTRANS 255\n").arg(pctFree).arg(iniTrans)
                          : QStringLiteral("  PCTFREE %1 PCTUSED %2 INITRANS %3 MAXTRANS 255\n").arg(pctFree).arg(pctUsed).arg(iniTrans),
                     tablespace, w.Schema);
    if (hash) {
        ddl += QStringLiteral("  %1HASHKEYS %2").arg(single ? QStringLiteral("SINGLE TABLE ") : QString()).arg(hashKeys);
        if (!hashIs.isEmpty()) {
            ddl += QStringLiteral(" HASH IS ") + hashIs;
        }
        ddl += QLatin1Char('\n');
    }
    ddl += degree == QLatin1String("DEFAULT") ? QStringLiteral("  PARALLEL\n")
                                               : QStringLiteral("  PARALLEL (DEGREE %1 INSTANCES 1)\n").arg(degree.isEmpty() ? QStringLiteral("1") : degree);
    ddl += cache ? QStringLiteral("  CACHE") : QStringLiteral("  NOCACHE");
    return ddl;
}

} // namespace

bool IsMViewMetadataKind(const QString &type)
{
    return type == QLatin1String("MATERIALIZED_VIEW") || type == QLatin1String("MATERIALIZED_VIEW_LOG") ||
           type == QLatin1String("CLUSTER");
}

QString MetadataMViewKindDdl(sqlite3 *db, const QString &type, const QString &name, const QString &schema,
                             const TMetadataTransform &transform)
{
    const TMvWriter w{transform, schema};
    if (type == QLatin1String("MATERIALIZED_VIEW")) {
        return MvMaterializedView(db, w, name);
    }
    if (type == QLatin1String("MATERIALIZED_VIEW_LOG")) {
        return MvLog(db, w, name);
    }
    return MvCluster(db, w, name);
}

QString MetadataTableClauses(sqlite3 *db, long long tableId, const QString &owner, const TMetadataTransform &transform)
{
    TSqlStmt x(db, QStringLiteral("SELECT type_name, default_directory, access_parameters, reject_limit FROM brv_external_tables "
                                  "WHERE obj_id = ?"));
    x.Bind(1, tableId);
    if (x.Step()) {
        QString ddl = QStringLiteral("\n   ORGANIZATION EXTERNAL \n    ( TYPE %1\n      DEFAULT DIRECTORY %2\n")
                          .arg(x.Text(0), MvQuote(x.Text(1)));
        const QString defaultDirectory = x.Text(1);
        if (!x.IsNull(2)) {
            ddl += QStringLiteral("      ACCESS PARAMETERS\n      ( %1\n      )\n").arg(x.Text(2));
        }
        const QString rejectLimit = x.Text(3);
        x.Reset();
        QStringList locations;
        TSqlStmt loc(db, QStringLiteral("SELECT location, directory_name FROM brv_external_locations WHERE obj_id = ? ORDER BY position"));
        loc.Bind(1, tableId);
        while (loc.Step()) {
            const QString file = SqlText(loc.Text(0));
            locations << (loc.IsNull(1) || loc.Text(1) == defaultDirectory ? file : MvQuote(loc.Text(1)) + QLatin1Char(':') + file);
        }
        ddl += QStringLiteral("      LOCATION\n       ( %1\n       )\n    )\n   REJECT LIMIT %2 ")
                   .arg(locations.join(QStringLiteral(",\n         ")), rejectLimit);
        return ddl;
    }
    x.Reset();
    TSqlStmt c(db, QStringLiteral("SELECT k.owner, k.object_name, ct.columns FROM brv_cluster_tables ct JOIN brv_objects k "
                                  "ON k.obj_id = ct.cluster_id WHERE ct.table_id = ?"));
    c.Bind(1, tableId);
    if (c.Step()) {
        QString columns = c.Text(2);
        columns.remove(QLatin1Char('[')).remove(QLatin1Char(']'));
        const TMvWriter w{transform, owner};
        return QStringLiteral("\n  CLUSTER %1 (%2)").arg(w.Name(c.Text(0), c.Text(1)), columns.replace(QLatin1Char(','), QStringLiteral(", ")));
    }
    return {};
}

} // namespace engine
