// DBMS_METADATA.GET_DDL of libraries, index types, dimensions, Java sources and directories,
// in the layout Oracle's metadata API writes them.

#include "engine/dict/Dictionary.h"

#include "engine/storage/SqliteUtil.h"

#include <map>

namespace engine {

namespace {

QString MkQuote(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString MkString(const QString &text)
{
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// "TABLE"."COLUMN", with the table's owner in front when it is not the dimension's
QString MkDimColumn(const QString &dimOwner, const QString &owner, const QString &table, const QString &column)
{
    return (owner == dimOwner ? QString() : MkQuote(owner) + QLatin1Char('.')) + MkQuote(table) + QLatin1Char('.') + MkQuote(column);
}

QString MkDimension(sqlite3 *db, long long id, const QString &owner, const QString &qualifiedName)
{
    QString out = QStringLiteral("\n  CREATE DIMENSION %1").arg(qualifiedName);
    TSqlStmt levels(db, QStringLiteral("SELECT level_name, detail_owner, detail_name, skip_when_null FROM brv_dim_levels WHERE obj_id = ? "
                                       "ORDER BY position"));
    levels.Bind(1, id);
    std::map<QString, std::pair<QString, QString>> tables;  // level: its table
    while (levels.Step()) {
        const QString level = levels.Text(0);
        tables[level] = {levels.Text(1), levels.Text(2)};
        TSqlStmt keys(db, QStringLiteral("SELECT column_name FROM brv_dim_level_keys WHERE obj_id = ? AND level_name = ? ORDER BY key_position"));
        keys.BindAll({id, level});
        QStringList columns;
        while (keys.Step()) {
            columns << MkDimColumn(owner, levels.Text(1), levels.Text(2), keys.Text(0));
        }
        out += QStringLiteral("\n\tLEVEL %1 IS (%2)").arg(MkQuote(level), columns.join(QStringLiteral(", ")));
        if (levels.Text(3) == QLatin1String("Y")) {
            out += QStringLiteral(" SKIP WHEN NULL");
        }
    }
    TSqlStmt hier(db, QStringLiteral("SELECT hierarchy_name FROM brv_dim_hierarchies WHERE obj_id = ? ORDER BY position"));
    hier.Bind(1, id);
    while (hier.Step()) {
        const QString h = hier.Text(0);
        out += QStringLiteral("\n\tHIERARCHY %1 (").arg(MkQuote(h));
        TSqlStmt child(db, QStringLiteral("SELECT child_level, parent_level, join_key_id FROM brv_dim_child_of WHERE obj_id = ? AND "
                                          "hierarchy_name = ? ORDER BY position"));
        child.BindAll({id, h});
        QStringList steps;
        QList<long long> keys;
        QString last;
        while (child.Step()) {
            steps << MkQuote(child.Text(0));
            last = child.Text(1);
            if (!child.IsNull(2)) {
                keys << child.Int(2);
            }
        }
        steps << MkQuote(last);
        out += QStringLiteral("\n\t\t") + steps.join(QStringLiteral(" CHILD OF\n\t\t"));
        for (long long key : keys) {
            TSqlStmt cols(db, QStringLiteral("SELECT level_name, child_owner, child_table, child_column FROM brv_dim_join_keys WHERE "
                                             "obj_id = ? AND join_key_id = ? ORDER BY key_position"));
            cols.BindAll({id, key});
            QStringList columns;
            QString level;
            while (cols.Step()) {
                level = cols.Text(0);
                columns << MkDimColumn(owner, cols.Text(1), cols.Text(2), cols.Text(3));
            }
            out += QStringLiteral("\n\t\tJOIN KEY (%1) REFERENCES %2").arg(columns.join(QStringLiteral(", ")), MkQuote(level));
        }
        out += QStringLiteral("\n\t)");
    }
    TSqlStmt attrs(db, QStringLiteral("SELECT attribute_name, level_name, column_name FROM brv_dim_attributes WHERE obj_id = ? "
                                      "ORDER BY position, rowid"));
    attrs.Bind(1, id);
    while (attrs.Step()) {
        const auto table = tables[attrs.Text(1)];
        out += QStringLiteral("\n\tATTRIBUTE %1 LEVEL %2 DETERMINES %3")
                   .arg(MkQuote(attrs.Text(0)), MkQuote(attrs.Text(1)), MkDimColumn(owner, table.first, table.second, attrs.Text(2)));
    }
    return out;
}

QString MkIndextype(sqlite3 *db, long long id, const std::function<QString(const QString &, const QString &)> &qualified,
                    const QString &qualifiedName)
{
    TSqlStmt it(db, QStringLiteral("SELECT impl_schema, impl_name, array_dml, partitioning FROM brv_indextypes WHERE obj_id = ?"));
    it.Bind(1, id);
    if (!it.Step()) {
        return QString();
    }
    TSqlStmt ops(db, QStringLiteral("SELECT op_schema, op_name, binding_no FROM brv_indextype_ops WHERE obj_id = ? ORDER BY position"));
    ops.Bind(1, id);
    QStringList bindings;
    while (ops.Step()) {
        TSqlStmt args(db, QStringLiteral("SELECT a.argument_type FROM brv_oparguments a JOIN brv_objects o ON o.obj_id = a.obj_id WHERE "
                                         "o.owner = ? AND o.object_name = ? AND o.object_type = 'OPERATOR' AND a.binding_no = ? "
                                         "ORDER BY a.position"));
        args.BindAll({ops.Text(0), ops.Text(1), ops.Int(2)});
        QStringList types;
        while (args.Step()) {
            const QString type = args.Text(0);
            const int dot = int(type.indexOf(QLatin1Char('.')));
            types << (dot < 0 ? type : qualified(type.left(dot), type.mid(dot + 1)));
        }
        bindings << qualified(ops.Text(0), ops.Text(1)) + QLatin1Char('(') + types.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    QString out = QStringLiteral("\n  CREATE OR REPLACE INDEXTYPE %1 \n  FOR %2\n  USING %3")
                      .arg(qualifiedName, bindings.join(QStringLiteral(", ")), qualified(it.Text(0), it.Text(1)));
    if (it.Text(3) != QLatin1String("NONE")) {
        out += QStringLiteral("\n  WITH %1 PARTITION").arg(it.Text(3));
    }
    if (it.Text(2) == QLatin1String("YES")) {
        out += QStringLiteral("\n  WITH ARRAY DML");
        TSqlStmt arrays(db, QStringLiteral("SELECT base_type_schema, base_type_name, base_type, array_type_schema, array_type_name FROM "
                                           "brv_indextype_arrays WHERE obj_id = ? ORDER BY position"));
        arrays.Bind(1, id);
        QStringList pairs;
        while (arrays.Step()) {
            const QString base = arrays.IsNull(0) ? arrays.Text(2) : qualified(arrays.Text(0), arrays.Text(2));
            pairs << QStringLiteral("(%1, %2)").arg(base, qualified(arrays.Text(3), arrays.Text(4)));
        }
        if (!pairs.isEmpty()) {
            out += QLatin1Char(' ') + pairs.join(QStringLiteral(", "));
        }
    }
    return out;
}

} // namespace

QString MetadataSchemaKindDdl(sqlite3 *db, const QString &type, long long objectId, const QString &schema, const QString &name,
                              const std::function<QString(const QString &, const QString &)> &qualified)
{
    const QString qualifiedName = qualified(schema, name);
    if (type == QLatin1String("DIRECTORY")) {
        const QString path = SqlScalar(db, QStringLiteral("SELECT directory_path FROM brv_directories WHERE obj_id = ?"), {objectId}).toString();
        return QStringLiteral("\n  CREATE OR REPLACE DIRECTORY %1 AS %2").arg(MkQuote(name), MkString(path));
    }
    if (type == QLatin1String("LIBRARY")) {
        TSqlStmt lib(db, QStringLiteral("SELECT file_spec, agent FROM brv_libraries WHERE obj_id = ?"));
        lib.Bind(1, objectId);
        lib.Step();
        QString out = QStringLiteral("\n  CREATE OR REPLACE EDITIONABLE LIBRARY %1 AS %2").arg(qualifiedName, MkString(lib.Text(0)));
        if (!lib.IsNull(1)) {
            out += QStringLiteral(" AGENT %1").arg(MkString(lib.Text(1)));
        }
        return out;
    }
    if (type == QLatin1String("INDEXTYPE")) {
        return MkIndextype(db, objectId, qualified, qualifiedName);
    }
    if (type == QLatin1String("DIMENSION")) {
        return MkDimension(db, objectId, schema, qualifiedName);
    }
    // JAVA_SOURCE: the source as it was given
    const QString text = SqlScalar(db, QStringLiteral("SELECT text FROM brv_java WHERE obj_id = ?"), {objectId}).toString();
    return QStringLiteral("\n  CREATE OR REPLACE AND RESOLVE NOFORCE JAVA SOURCE NAMED %1 AS \n%2").arg(qualifiedName, text);
}

} // namespace engine
