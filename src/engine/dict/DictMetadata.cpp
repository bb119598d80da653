// DBMS_METADATA.GET_DDL: the DDL of a table, index, view, sequence or synonym, written from the
// catalogue in the layout Oracle's metadata API uses.

#include "engine/dict/Dictionary.h"

#include "engine/Catalog.h"
#include "engine/SqliteUtil.h"

#include <sqlite3.h>

namespace engine {

namespace {

QString MdQuote(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

QString MdQuoteList(const QStringList &names)
{
    QStringList quoted;
    for (const QString &n : names) {
        quoted << MdQuote(n);
    }
    return quoted.join(QStringLiteral(", "));
}

[[noreturn]] void MdNotFound(const QString &type, const QString &name, const QString &schema)
{
    throw EEngineError(31603, QStringLiteral("object \"%1\" of type %2 not found in schema \"%3\"").arg(name, type, schema));
}

// The column type as the metadata API writes it: NUMBER keeps a zero scale, NUMBER(4,0).
QString MdColumnType(const QString &oraType)
{
    const TOraType t = DeserializeOraType(oraType);
    if (t.Code == TOraTypeCode::otNumber && t.Precision >= 0) {
        return QStringLiteral("NUMBER(%1,%2)").arg(t.Precision).arg(t.Scale < 0 ? 0 : t.Scale);
    }
    return t.DeclarationText();
}

QStringList MdConstraintColumns(sqlite3 *db, long long conId)
{
    QStringList columns;
    TSqlStmt stmt(db, QStringLiteral("SELECT column_name FROM brv_cons_columns WHERE con_id = ? ORDER BY position, column_name"));
    stmt.Bind(1, conId);
    while (stmt.Step()) {
        columns << stmt.Text(0);
    }
    return columns;
}

QString MdTable(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    QStringList items;
    const bool temporary =
        SqlScalar(db, QStringLiteral("SELECT temporary FROM brv_objects WHERE obj_id = ?"), {objectId}).toString()
        == QLatin1String("Y");
    {
        TSqlStmt cols(db, QStringLiteral(
            "SELECT c.column_name, c.ora_type, c.data_default, c.identity_generation, k.constraint_name, "
            "k.generated, c.virtual_column FROM brv_columns c LEFT JOIN brv_constraints k ON k.obj_id = c.obj_id AND "
            "k.constraint_type = 'C' AND k.not_null_column = c.column_name WHERE c.obj_id = ? AND "
            "c.hidden_column = 'NO' ORDER BY c.column_id"));
        cols.Bind(1, objectId);
        while (cols.Step()) {
            QString item = QStringLiteral("\t%1 %2").arg(MdQuote(cols.Text(0)), MdColumnType(cols.Text(1)));
            if (cols.Text(6) == QLatin1String("YES")) {
                item += QStringLiteral(" GENERATED ALWAYS AS (%1) VIRTUAL").arg(cols.Text(2));
            } else if (!cols.IsNull(3)) {
                item += QStringLiteral(" GENERATED %1 AS IDENTITY").arg(cols.Text(3));
            } else if (!cols.IsNull(2)) {
                item += QStringLiteral(" DEFAULT ") + cols.Text(2);
            }
            if (!cols.IsNull(4)) {
                if (cols.Text(5) == QLatin1String("USER NAME")) {
                    item += QStringLiteral(" CONSTRAINT ") + MdQuote(cols.Text(4));
                }
                item += QStringLiteral(" NOT NULL ENABLE");
            }
            items << item;
        }
    }
    {
        TSqlStmt cons(db, QStringLiteral(
            "SELECT k.con_id, k.constraint_name, k.constraint_type, k.search_condition, k.delete_rule, k.status, "
            "r.owner, t.object_name, r.con_id, k.generated FROM brv_constraints k LEFT JOIN brv_constraints r ON r.con_id = k.r_con_id "
            "LEFT JOIN brv_objects t ON t.obj_id = r.obj_id WHERE k.obj_id = ? AND k.not_null_column IS NULL "
            "ORDER BY CASE k.constraint_type WHEN 'C' THEN 0 WHEN 'P' THEN 1 WHEN 'U' THEN 2 ELSE 3 END, k.con_id"));
        cons.Bind(1, objectId);
        while (cons.Step()) {
            const QString type = cons.Text(2);
            const QString state = cons.Text(5) == QLatin1String("ENABLED") ? QStringLiteral("ENABLE") : QStringLiteral("DISABLE");
            // A name the system generated is not written: a new table gets a new one.
            QString item = cons.Text(9) == QLatin1String("GENERATED NAME")
                               ? QStringLiteral("\t ")
                               : QStringLiteral("\t CONSTRAINT %1 ").arg(MdQuote(cons.Text(1)));
            const QStringList columns = MdConstraintColumns(db, cons.Int(0));
            if (type == QLatin1String("C")) {
                item += QStringLiteral("CHECK (%1) %2").arg(cons.Text(3), state);
            } else if (type == QLatin1String("P") || type == QLatin1String("U")) {
                item += QStringLiteral("%1 (%2)\n  USING INDEX %3")
                            .arg(type == QLatin1String("P") ? QStringLiteral("PRIMARY KEY") : QStringLiteral("UNIQUE"),
                                 MdQuoteList(columns), state);
            } else if (type == QLatin1String("R")) {
                item += QStringLiteral("FOREIGN KEY (%1)\n\t  REFERENCES %2.%3 (%4)")
                            .arg(MdQuoteList(columns), MdQuote(cons.Text(6)), MdQuote(cons.Text(7)),
                                 MdQuoteList(MdConstraintColumns(db, cons.Int(8))));
                if (cons.Text(4) == QLatin1String("CASCADE") || cons.Text(4) == QLatin1String("SET NULL")) {
                    item += QStringLiteral(" ON DELETE ") + cons.Text(4);
                }
                item += QLatin1Char(' ') + state;
            } else {
                continue;
            }
            items << item;
        }
    }
    QString ddl = QStringLiteral("\n  CREATE %1TABLE %2.%3 \n   (%4\n   ) ")
                      .arg(temporary ? QStringLiteral("GLOBAL TEMPORARY ") : QString(), MdQuote(owner), MdQuote(name),
                           items.join(QStringLiteral(", \n")));
    if (temporary) {
        const QString duration = SqlScalar(db, QStringLiteral("SELECT duration FROM brv_tables WHERE obj_id = ?"),
                                           {objectId}).toString();
        ddl += duration == QLatin1String("SYS$SESSION") ? QStringLiteral("ON COMMIT PRESERVE ROWS ")
                                                         : QStringLiteral("ON COMMIT DELETE ROWS ");
    } else {
        const QString tablespace =
            SqlScalar(db, QStringLiteral("SELECT coalesce(tablespace_name, 'USERS') FROM brv_tables WHERE obj_id = ?"),
                      {objectId}).toString();
        ddl += QStringLiteral("SEGMENT CREATION IMMEDIATE \n  PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 \n"
                              " NOCOMPRESS LOGGING\n  TABLESPACE %1 ")
                   .arg(MdQuote(owner == QLatin1String("SYS") || owner == QLatin1String("SYSTEM") ? QStringLiteral("SYSTEM") : tablespace));
    }
    return ddl;
}

QString MdIndex(sqlite3 *db, const QString &owner, const QString &name)
{
    TSqlStmt idx(db, QStringLiteral("SELECT table_owner, table_name, uniqueness, index_type FROM brv_dict_indexes "
                                    "WHERE owner = ? AND index_name = ?"));
    idx.Bind(1, owner).Bind(2, name);
    if (!idx.Step()) {
        MdNotFound(QStringLiteral("INDEX"), name, owner);
    }
    const QString tableOwner = idx.Text(0);
    const QString table = idx.Text(1);
    const QString uniqueness = idx.Text(2);
    idx.Reset();
    QStringList columns;
    TSqlStmt cols(db, QStringLiteral("SELECT column_name, column_expression, descend FROM brv_dict_ind_columns "
                                     "WHERE index_owner = ? AND index_name = ? ORDER BY column_position"));
    cols.Bind(1, owner).Bind(2, name);
    while (cols.Step()) {
        QString column = cols.IsNull(1) ? MdQuote(cols.Text(0)) : cols.Text(1);
        if (cols.Text(2) == QLatin1String("DESC")) {
            column += QStringLiteral(" DESC");
        }
        columns << column;
    }
    return QStringLiteral("\n  CREATE %1INDEX %2.%3 ON %4.%5 (%6) \n  PCTFREE 10 INITRANS 2 MAXTRANS 255 \n  TABLESPACE %7 ")
        .arg(uniqueness == QLatin1String("UNIQUE") ? QStringLiteral("UNIQUE ")
             : uniqueness == QLatin1String("BITMAP") ? QStringLiteral("BITMAP ")
                                                     : QString(),
             MdQuote(owner), MdQuote(name), MdQuote(tableOwner), MdQuote(table), columns.join(QStringLiteral(", ")),
             MdQuote(owner == QLatin1String("SYS") || owner == QLatin1String("SYSTEM") ? QStringLiteral("SYSTEM")
                                                                                        : QStringLiteral("USERS")));
}

QString MdView(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    TSqlStmt view(db, QStringLiteral("SELECT text, read_only FROM brv_views WHERE obj_id = ?"));
    view.Bind(1, objectId);
    if (!view.Step()) {
        MdNotFound(QStringLiteral("VIEW"), name, owner);
    }
    QString text = view.Text(0);
    const bool readOnly = view.Text(1) == QLatin1String("Y");
    view.Reset();
    QStringList columns;
    TSqlStmt cols(db, QStringLiteral("SELECT column_name FROM brv_columns WHERE obj_id = ? ORDER BY column_id"));
    cols.Bind(1, objectId);
    while (cols.Step()) {
        columns << cols.Text(0);
    }
    QString ddl = QStringLiteral("\n  CREATE OR REPLACE FORCE EDITIONABLE VIEW %1.%2 ").arg(MdQuote(owner), MdQuote(name));
    if (!columns.isEmpty()) {
        ddl += QStringLiteral("(%1) ").arg(MdQuoteList(columns));
    }
    ddl += QStringLiteral("AS \n  ") + text;
    if (readOnly) {
        ddl += QStringLiteral(" WITH READ ONLY");
    }
    return ddl;
}

QString MdSequence(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    TSqlStmt seq(db, QStringLiteral("SELECT min_value, max_value, increment_by, cycle_flag, order_flag, cache_size, "
                                    "last_number FROM brv_sequences WHERE obj_id = ?"));
    seq.Bind(1, objectId);
    if (!seq.Step()) {
        MdNotFound(QStringLiteral("SEQUENCE"), name, owner);
    }
    const long long cache = seq.Int(5);
    return QStringLiteral("\n   CREATE SEQUENCE  %1.%2  MINVALUE %3 MAXVALUE %4 INCREMENT BY %5 START WITH %6 %7 %8 "
                          " %9  NOKEEP  NOSCALE  GLOBAL")
        .arg(MdQuote(owner), MdQuote(name), seq.Text(0), seq.Text(1), seq.Text(2), seq.Text(6),
             cache > 1 ? QStringLiteral("CACHE %1").arg(cache) : QStringLiteral("NOCACHE"),
             seq.Text(4) == QLatin1String("Y") ? QStringLiteral("ORDER") : QStringLiteral("NOORDER"),
             seq.Text(3) == QLatin1String("Y") ? QStringLiteral("CYCLE") : QStringLiteral("NOCYCLE"));
}

QString MdSynonym(sqlite3 *db, long long objectId, const QString &owner, const QString &name)
{
    TSqlStmt syn(db, QStringLiteral("SELECT table_owner, table_name, db_link FROM brv_synonyms WHERE obj_id = ?"));
    syn.Bind(1, objectId);
    if (!syn.Step()) {
        MdNotFound(QStringLiteral("SYNONYM"), name, owner);
    }
    QString target = syn.IsNull(0) ? MdQuote(syn.Text(1)) : MdQuote(syn.Text(0)) + QLatin1Char('.') + MdQuote(syn.Text(1));
    if (!syn.IsNull(2)) {
        target += QLatin1Char('@') + syn.Text(2);
    }
    if (owner == QLatin1String("PUBLIC")) {
        return QStringLiteral("\n  CREATE OR REPLACE PUBLIC SYNONYM %1 FOR %2").arg(MdQuote(name), target);
    }
    return QStringLiteral("\n  CREATE OR REPLACE EDITIONABLE SYNONYM %1.%2 FOR %3").arg(MdQuote(owner), MdQuote(name), target);
}

} // namespace

QString MetadataDdl(sqlite3 *db, const QString &user, bool mayReadAll, const QString &objectTypeIn,
                    const QString &name, const QString &schema)
{
    const QString type = objectTypeIn.trimmed().toUpper();
    static const QStringList kinds = {QStringLiteral("TABLE"), QStringLiteral("INDEX"), QStringLiteral("VIEW"),
                                      QStringLiteral("SEQUENCE"), QStringLiteral("SYNONYM")};
    if (!kinds.contains(type)) {
        throw EEngineError(31600, QStringLiteral("invalid input value %1 for parameter OBJECT_TYPE in function GET_DDL")
                                      .arg(objectTypeIn));
    }
    if (name.isEmpty()) {
        throw EEngineError(31600, QStringLiteral("invalid input value NULL for parameter NAME in function GET_DDL"));
    }
    // Another schema's objects need the dictionary privileges, as with Oracle's metadata API.
    if (schema != user && !mayReadAll) {
        MdNotFound(type, name, schema);
    }
    if (type == QLatin1String("INDEX")) {
        return MdIndex(db, schema, name);
    }
    TSqlStmt find(db, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type = ? "
                                     "AND subobject_name IS NULL"));
    find.Bind(1, schema).Bind(2, name).Bind(3, type);
    if (!find.Step()) {
        MdNotFound(type, name, schema);
    }
    const long long id = find.Int(0);
    find.Reset();
    if (type == QLatin1String("TABLE")) {
        return MdTable(db, id, schema, name);
    }
    if (type == QLatin1String("VIEW")) {
        return MdView(db, id, schema, name);
    }
    if (type == QLatin1String("SEQUENCE")) {
        return MdSequence(db, id, schema, name);
    }
    return MdSynonym(db, id, schema, name);
}

} // namespace engine
