#include "engine/ddl/Ddl.h"

#include "engine/ddl/AdminStatements.h"
#include "engine/ddl/Security.h"
#include "engine/ddl/DdlStorage.h"
#include "engine/types/Decimal.h"
#include "engine/sql/AstStorage.h"
#include "engine/storage/IndexGuards.h"
#include "engine/translate/Operators.h"
#include "engine/ddl/DdlSchemaKinds.h"
#include "engine/storage/LobStore.h"
#include "engine/plsql/Directories.h"

#include "engine/storage/Catalog.h"
#include "engine/translate/ColumnPrivileges.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/ddl/Partitions.h"
#include "engine/storage/Password.h"
#include "engine/storage/CatalogGeneration.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/plsql/PlsqlTriggers.h"

#include <QDateTime>
#include <functional>
#include <optional>
#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>
#include "engine/ddl/DdlRunner.h"
#include "engine/translate/Views.h"
#include "engine/dyn/DynamicRows.h"

namespace engine {

void TDdlRunner::RequirePrivilege(const QString &owner, const QString &own, const QString &any, int offset)
{
    if (owner == S.User ? (own.isEmpty() || S.HasSystemPrivilege(own) || S.HasSystemPrivilege(any))
                        : S.HasSystemPrivilege(any)) {
        return;
    }
    DdlFail(1031, QStringLiteral("insufficient privileges"), offset);
}

void TDdlRunner::RequireFreeName(const QString &owner, const QString &name, int offset)
{
    if (Cat.FindObject(owner, name)) {
        DdlFail(955, QStringLiteral("name is already used by an existing object"), offset);
    }
}

TObjectRef TDdlRunner::RequireTable(const TObjectName &name, const QString &privilege, const QString &objectPrivilege)
{
    const QString owner = OwnerOf(name.Schema);
    auto obj = Cat.FindObject(owner, name.Name.Name);
    if (!obj && name.Schema.IsEmpty()) {
        // A synonym may name the table.
        if (auto syn = Cat.FindObject(S.Schema, name.Name.Name); syn && syn->Type == QLatin1String("SYNONYM")) {
            const QVariantList target = {syn->ObjectId};
            TSqlStmt st(S.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ?"));
            st.Bind(1, syn->ObjectId);
            if (st.Step()) {
                obj = Cat.FindObject(st.Text(0), st.Text(1));
            }
        }
    }
    if (!obj || obj->Type != QLatin1String("TABLE")) {
        DdlFail(942, QStringLiteral("table or view does not exist"), name.Offset);
    }
    if (obj->Owner != S.User && !S.HasSystemPrivilege(privilege)) {
        TTranslator::CheckObjectPrivilege(S, obj->ObjectId, obj->Owner, objectPrivilege, name.Offset);
    }
    return *obj;
}

void TDdlRunner::Drop(const TDropStmt &stmt)
{
    const QString type = stmt.ObjectType;
    const QString owner = stmt.Public ? QStringLiteral("PUBLIC") : OwnerOf(stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    if (DropSchemaKind(S, stmt)) {
        return;
    }
    if (type == QLatin1String("TABLE")) {
        NoteTableChangeForDimensions(S, owner, name);
    }
    if (type == QLatin1String("USER")) {
        RequirePrivilege({}, QStringLiteral("DROP USER"), QStringLiteral("DROP USER"), stmt.Offset);
        if (!Cat.UserExists(name)) {
            DdlFail(1918, QStringLiteral("user '%1' does not exist").arg(name), stmt.Name.Offset);
        }
        const bool hasObjects = SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ?"), {name}).isValid();
        if (hasObjects && !stmt.Cascade) {
            DdlFail(1922, QStringLiteral("CASCADE must be specified to drop '%1'").arg(name), stmt.Name.Offset);
        }
        TSqlStmt objects(S.Conn, QStringLiteral("SELECT obj_id, owner, object_name, object_type, sqlite_name FROM brv_objects "
                                                "WHERE owner = ? AND object_type = 'TABLE'"));
        objects.Bind(1, name);
        std::vector<TObjectRef> tables;
        while (objects.Step()) {
            tables.push_back({objects.Int(0), objects.Text(1), objects.Text(2), objects.Text(3), objects.Text(4)});
        }
        for (const TObjectRef &t : tables) {
            DropTableObjects(t, true);
        }
        TSqlStmt views(S.Conn, QStringLiteral("SELECT sqlite_name FROM brv_objects WHERE owner = ? AND object_type = 'VIEW'"));
        views.Bind(1, name);
        QStringList viewNames;
        while (views.Step()) {
            viewNames << views.Text(0);
        }
        for (const QString &v : viewNames) {
            SqlExec(S.Conn, QStringLiteral("DROP VIEW IF EXISTS %1").arg(SqlIdent(v)));
        }
        for (const char *sql : {"DELETE FROM brv_views WHERE obj_id IN (SELECT obj_id FROM brv_objects WHERE owner = ?1)",
                                "DELETE FROM brv_dependencies WHERE obj_id IN (SELECT obj_id FROM brv_objects WHERE owner = ?1 "
                                "AND object_type = 'VIEW')",
                                "DELETE FROM brv_sequences WHERE obj_id IN (SELECT obj_id FROM brv_objects WHERE owner = ?1)",
                                "DELETE FROM brv_synonyms WHERE obj_id IN (SELECT obj_id FROM brv_objects WHERE owner = ?1)",
                                "DELETE FROM brv_objects WHERE owner = ?1", "DELETE FROM brv_sys_privs WHERE grantee = ?1",
                                "DELETE FROM brv_role_privs WHERE grantee = ?1", "DELETE FROM brv_tab_privs WHERE grantee = ?1",
                                "DELETE FROM brv_users WHERE name = ?1"}) {
            TSqlStmt del(S.Conn, QString::fromLatin1(sql));
            del.Bind(1, name).Run();
        }
        ForgetUserSecurity(S, name);
        return;
    }
    if (type == QLatin1String("PROFILE")) {
        DropProfile(S, stmt);
        return;
    }
    if (type == QLatin1String("ROLE")) {
        if (!Cat.RoleExists(name)) {
            DdlFail(1919, QStringLiteral("role '%1' does not exist").arg(name), stmt.Name.Offset);
        }
        RequirePrivilege({}, QStringLiteral("DROP ANY ROLE"), QStringLiteral("DROP ANY ROLE"), stmt.Offset);
        for (const char *sql : {"DELETE FROM brv_role_privs WHERE granted_role = ?1 OR grantee = ?1",
                                "DELETE FROM brv_sys_privs WHERE grantee = ?1", "DELETE FROM brv_tab_privs WHERE grantee = ?1",
                                "DELETE FROM brv_roles WHERE name = ?1"}) {
            TSqlStmt del(S.Conn, QString::fromLatin1(sql));
            del.Bind(1, name).Run();
        }
        ForgetRoleSecurity(S, name);
        return;
    }
    if (type == QLatin1String("DIRECTORY")) {
        DropDirectory(S, stmt);
        return;
    }
    if (type == QLatin1String("OPERATOR")) {
        DropOperator(S, stmt);
        return;
    }
    if (type == QLatin1String("DATABASE LINK")) {
        DropDbLink(S, stmt);
        return;
    }
    if (DropMViewKinds(stmt)) {
        return;
    }
    if (type == QLatin1String("INDEX")) {
        TSqlStmt find(S.Conn, QStringLiteral("SELECT o.obj_id, o.sqlite_name, i.con_id FROM brv_objects o JOIN brv_indexes i "
                                             "USING(obj_id) WHERE o.owner = ? AND o.object_name = ? AND o.object_type = 'INDEX'"));
        find.Bind(1, owner).Bind(2, name);
        if (!find.Step()) {
            DdlFail(1418, QStringLiteral("specified index does not exist"), stmt.Name.Offset);
        }
        const long long id = find.Int(0);
        const QString sqliteName = find.Text(1);
        const long long tableId =
            SqlScalar(S.Conn, QStringLiteral("SELECT table_obj_id FROM brv_indexes WHERE obj_id = ?"), {id}).toLongLong();
        const QVariant keyId = find.Value(2);
        find.Reset(); // SQLite refuses to drop an index while a statement still reads the catalogue
        RequirePrivilege(owner, {}, QStringLiteral("DROP ANY INDEX"), stmt.Offset);
        if (!keyId.isNull() && SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE con_id = ? AND index_obj_id = ?"),
                                         {keyId, id}).isValid()) {
            DdlFail(2429, QStringLiteral("cannot drop index used for enforcement of unique/primary key"), stmt.Name.Offset);
        }
        SqlExec(S.Conn, QStringLiteral("DROP INDEX IF EXISTS %1").arg(SqlIdent(sqliteName)));
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_ind_columns WHERE obj_id = %1; DELETE FROM brv_indexes WHERE obj_id = %1; "
                                       "DELETE FROM brv_objects WHERE obj_id = %1").arg(id));
        RefreshUnusableIndexGuards(S.Conn, tableId);
        return;
    }
    auto obj = Cat.FindObject(owner, name);
    if (!obj || (obj->Type != type)) {
        if (type == QLatin1String("SEQUENCE")) {
            DdlFail(2289, QStringLiteral("sequence does not exist"), stmt.Name.Offset);
        }
        if (type == QLatin1String("SYNONYM")) {
            DdlFail(1434, QStringLiteral("private synonym to be dropped does not exist"), stmt.Name.Offset);
        }
        DdlFail(942, QStringLiteral("table or view does not exist"), stmt.Name.Offset);
    }
    const QString anyPrivilege = QStringLiteral("DROP ANY %1").arg(type == QLatin1String("SYNONYM") && stmt.Public ? QStringLiteral("PUBLIC SYNONYM") : type);
    if (stmt.Public) {
        RequirePrivilege({}, QStringLiteral("DROP PUBLIC SYNONYM"), QStringLiteral("DROP PUBLIC SYNONYM"), stmt.Offset);
    } else {
        RequirePrivilege(owner, {}, anyPrivilege, stmt.Offset);
    }
    if (type == QLatin1String("TABLE")) {
        if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_queue_tables WHERE obj_id = ?"), {obj->ObjectId}).isValid()) {
            // a queue table goes with DBMS_AQADM.DROP_QUEUE_TABLE
            DdlFail(24005, QStringLiteral("Inappropriate utilities used to perform DDL on AQ table %1.%2").arg(owner, name),
                    stmt.Name.Offset);
        }
        BeforeDropTable(*obj, stmt.Name.Offset);
        TSqlStmt refs(S.Conn, QStringLiteral("SELECT k.con_id FROM brv_constraints k JOIN brv_constraints r ON r.con_id = k.r_con_id "
                                             "WHERE r.obj_id = ?1 AND k.obj_id <> ?1"));
        refs.Bind(1, obj->ObjectId);
        QList<long long> referencing;
        while (refs.Step()) {
            referencing << refs.Int(0);
        }
        if (!referencing.isEmpty() && !stmt.CascadeConstraints) {
            DdlFail(2449, QStringLiteral("unique/primary keys in table referenced by foreign keys"), stmt.Name.Offset);
        }
        for (long long id : referencing) {
            for (const char *suffix : {"ci", "cu", "pd", "pu"}) {
                SqlExec(S.Conn, QStringLiteral("DROP TRIGGER IF EXISTS brv_fk_%1_%2").arg(id).arg(QLatin1String(suffix)));
            }
            SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id = %1; DELETE FROM brv_constraints WHERE con_id = %1").arg(id));
        }
        DropTableObjects(*obj, stmt.Purge || !S.RecycleBin);
        return;
    }
    if (type == QLatin1String("VIEW")) {
        DropViewConstraints(*obj, stmt.CascadeConstraints, stmt.Name.Offset);
        SqlExec(S.Conn, QStringLiteral("DROP VIEW IF EXISTS %1").arg(SqlIdent(obj->SqliteName)));
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_views WHERE obj_id = %1; DELETE FROM brv_columns WHERE obj_id = %1; "
                                       "DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_plsql WHERE obj_id = %1;")
                            .arg(obj->ObjectId));
    } else if (type == QLatin1String("SEQUENCE")) {
        // An identity column's sequence goes with its column only (DROP IDENTITY, DROP TABLE).
        if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE identity_seq = ?"), {obj->ObjectId}).isValid()) {
            DdlFail(32794, QStringLiteral("cannot drop a system-generated sequence"), stmt.Name.Offset);
        }
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_sequences WHERE obj_id = %1").arg(obj->ObjectId));
        S.Db->ForgetSequence(obj->ObjectId);
    } else if (type == QLatin1String("SYNONYM")) {
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_synonyms WHERE obj_id = %1").arg(obj->ObjectId));
    } else {
        DdlFail(3001, QStringLiteral("unimplemented feature"), stmt.Offset);
    }
    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_comments WHERE obj_id = %1; DELETE FROM brv_tab_privs WHERE obj_id = %1; "
                                   "DELETE FROM brv_objects WHERE obj_id = %1").arg(obj->ObjectId));
}

void TDdlRunner::CreateIndex(const TCreateIndexStmt &stmt)
{
    // The index belongs to the schema it names, else to the current one, whoever owns the table:
    // indexing another's table takes its INDEX privilege or CREATE ANY INDEX, an index in another
    // schema CREATE ANY INDEX.
    const TObjectRef table = RequireTable(stmt.Table, QStringLiteral("CREATE ANY INDEX"), QStringLiteral("INDEX"));
    const QString owner = OwnerOf(stmt.Name.Schema);
    RequirePrivilege(owner, {}, QStringLiteral("CREATE ANY INDEX"), stmt.Name.Offset);
    const QString name = stmt.Name.Name.Name;
    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type = 'INDEX'"),
                  {owner, name}).isValid()) {
        DdlFail(955, QStringLiteral("name is already used by an existing object"), stmt.Name.Offset);
    }
    if (!stmt.Physical.Tablespace.isEmpty()) {
        RequireTablespace(S.Conn, stmt.Physical.Tablespace, stmt.Offset);
    }
    const std::vector<TCatColumn> columns = Cat.TableColumns(table.ObjectId);
    QStringList keys;
    struct TIndexKey {
        QString Column, Expression;
        bool Desc;
    };
    std::vector<TIndexKey> recorded;
    bool functionBased = false;
    for (const TIndexColumn &c : stmt.Columns) {
        const auto *ref = c.Expr->As<TColumnRefExpr>();
        TTranslator translator(S, Sql);
        const QString sql = translator.TableExpression(*c.Expr, table.Owner, table.Name, columns).Sql;
        keys << sql + (c.Desc ? QStringLiteral(" DESC") : QString());
        const auto virtualColumn = ref == nullptr ? columns.end() : std::find_if(columns.begin(), columns.end(), [&](const TCatColumn &cc) {
            return cc.Virtual && cc.Name == ref->Parts.back().Name;
        });
        if (ref != nullptr && virtualColumn != columns.end()) {
            // An index on a virtual column is an index on its expression.
            functionBased = true;
            recorded.push_back({virtualColumn->Name, {}, c.Desc});
        } else if (ref != nullptr && ref->Pseudo == TPseudoColumn::pcNone) {
            recorded.push_back({ref->Parts.back().Name, {}, c.Desc});
        } else {
            functionBased = true;
            recorded.push_back({QStringLiteral("SYS_NC%1$").arg(recorded.size() + 1, 5, 10, QLatin1Char('0')), c.Text, c.Desc});
        }
    }
    const QString sqliteName = Cat.NewSqliteName(owner, name);
    try {
        SqlExec(S.Conn, QStringLiteral("CREATE %1INDEX %2 ON %3(%4)")
                            .arg(stmt.Unique ? QStringLiteral("UNIQUE ") : QString(), SqlIdent(sqliteName),
                                 SqlIdent(table.SqliteName), keys.join(QStringLiteral(", "))));
    } catch (const EEngineError &e) {
        if (e.Message().contains(QLatin1String("UNIQUE constraint failed"))) {
            DdlFail(1452, QStringLiteral("cannot CREATE UNIQUE INDEX; duplicate keys found"), stmt.Offset);
        }
        throw;
    }
    QStringList physical;
    // REVERSE stores the keys' bytes reversed; COMPRESS [n] keeps the first n key columns once
    // per leaf block (all of them by default, all but the last for a unique index). The last of
    // each pair written counts.
    bool reverse = false;
    int compress = 0; // the prefix kept once; 0 without COMPRESS (a prefix is 1 or more)
    const int keyCount = int(recorded.size());
    for (const TPhysicalClause &c : stmt.Physical.Clauses) {
        physical << c.Text;
        const QStringList words = c.Text.simplified().toUpper().split(QLatin1Char(' '));
        if (words.value(0) == QLatin1String("REVERSE") || words.value(0) == QLatin1String("NOREVERSE")) {
            reverse = words.value(0) == QLatin1String("REVERSE");
        } else if (words.value(0) == QLatin1String("NOCOMPRESS")) {
            compress = 0;
        } else if (words.value(0) == QLatin1String("COMPRESS") &&
                   (words.size() == 1 || (words.size() == 2 && words.at(1).at(0).isDigit()))) {
            // (COMPRESS ADVANCED .. is not kept)
            const int allowed = stmt.Unique ? keyCount - 1 : keyCount;
            if (stmt.Unique && keyCount == 1) {
                DdlFail(25193, QStringLiteral("cannot use COMPRESS option for a single column key"), c.Offset);
            }
            bool ok = true;
            const int prefix = words.size() == 2 ? words.at(1).toInt(&ok) : allowed;
            if (!ok || prefix < 1 || prefix > allowed) {
                DdlFail(25194, QStringLiteral("invalid COMPRESS prefix length value"), c.Offset);
            }
            compress = prefix;
        }
    }
    const long long id = Cat.AddObject(owner, name, QStringLiteral("INDEX"), sqliteName);
    const QString indexType = stmt.Bitmap ? QStringLiteral("BITMAP")
                                          : (functionBased ? QStringLiteral("FUNCTION-BASED NORMAL") : QStringLiteral("NORMAL")) +
                                                (reverse ? QStringLiteral("/REV") : QString());
    TSqlStmt idx(S.Conn, QStringLiteral("INSERT INTO brv_indexes(obj_id, table_obj_id, uniqueness, index_type, physical, "
                                        "tablespace_name, compress_prefix) VALUES(?, ?, ?, ?, ?, ?, ?)"));
    idx.Bind(1, id)
        .Bind(2, table.ObjectId)
        .Bind(3, stmt.Unique ? "UNIQUE" : "NONUNIQUE")
        .Bind(4, indexType)
        .Bind(5, physical.join(QLatin1Char(' ')))
        .Bind(6,
              stmt.Physical.Tablespace.isEmpty() ? QVariant() : QVariant(stmt.Physical.Tablespace))
        .Bind(7, compress > 0 ? QVariant(compress) : QVariant())
        .Run();
    RecordSegmentStorage(S.Conn, id, stmt.Physical.Clauses, false);
    for (const TPhysicalClause &c : stmt.Physical.Clauses) {
        const QString word = c.Text.simplified().section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0).toUpper();
        if (word == QLatin1String("LOCAL") || word == QLatin1String("GLOBAL")) {
            CreateIndexPartitions(S, id, table.ObjectId, c.Text, c.Offset);
        } else if (word == QLatin1String("INDEXTYPE")) {
            RecordDomainIndex(S, id, c.Text, c.Offset);
        }
    }
    TSqlStmt col(S.Conn, QStringLiteral("INSERT INTO brv_ind_columns VALUES(?, ?, ?, ?, ?)"));
    int position = 0;
    for (const TIndexKey &k : recorded) {
        col.Bind(1, id).Bind(2, ++position).Bind(3, k.Column)
            .Bind(4, k.Expression.isEmpty() ? QVariant() : QVariant(k.Expression)).Bind(5, k.Desc ? "DESC" : "ASC").Run();
    }
}

void TDdlRunner::CreateView(const TCreateViewStmt &stmt)
{
    const QString owner = OwnerOf(stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    RequirePrivilege(owner, QStringLiteral("CREATE VIEW"), QStringLiteral("CREATE ANY VIEW"), stmt.Name.Offset);
    auto existing = Cat.FindObject(owner, name);
    if (existing) {
        if (!stmt.OrReplace || existing->Type != QLatin1String("VIEW")) {
            DdlFail(955, QStringLiteral("name is already used by an existing object"), stmt.Name.Offset);
        }
    }
    TTranslator translator(S, Sql);
    TTranslator::TQuery q;
    try {
        const TStoreSystemViews store(S); // the view reads them where the database keeps it
        q = translator.QueryOf(*stmt.Query);
    } catch (const EEngineError &e) {
        if (!stmt.Force) {
            throw;
        }
        // FORCE keeps the view, invalid, until the objects it needs exist.
        const long long id = existing ? existing->ObjectId : Cat.AddObject(owner, name, QStringLiteral("VIEW"), {});
        SqlExec(S.Conn, QStringLiteral("UPDATE brv_objects SET status = 'INVALID' WHERE obj_id = %1").arg(id));
        TSqlStmt v(S.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_views(obj_id, text) VALUES(?, ?)"));
        v.Bind(1, id).Bind(2, stmt.QueryText).Run();
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1").arg(id));
        RecordViewError(S.Conn, id, stmt.QueryText, &e, e.Offset() < 0 ? -1 : e.Offset() - stmt.QueryOffset);
        return;
    }
    if (!stmt.Columns.empty() && stmt.Columns.size() != q.Columns.size()) {
        DdlFail(stmt.Columns.size() > q.Columns.size() ? 1730 : 1730,
                QStringLiteral("invalid number of column names specified"), stmt.Offset);
    }
    std::vector<TIdent> typedColumns;  // an object or XMLType view's columns
    if (stmt.OfXmlType) {
        if (!stmt.XmlSchema.isEmpty()) {
            // no XML schema is ever registered here
            DdlFail(31000, QStringLiteral("Resource '%1' is not an XDB schema document").arg(stmt.XmlSchema), stmt.OfOffset);
        }
        if (q.Columns.size() != 1 || q.Columns.front().Type.Code != TOraTypeCode::otXmlType) {
            DdlFail(932, QStringLiteral("inconsistent datatypes: expected XMLTYPE got %1")
                             .arg(q.Columns.size() == 1 ? q.Columns.front().Type.DataTypeName() : QStringLiteral("-")),
                    stmt.QueryOffset);
        }
        TIdent row;
        row.Name = QStringLiteral("SYS_NC_ROWINFO$");
        typedColumns.push_back(row);
    } else if (!stmt.OfType.Name.IsEmpty()) {
        const QString typeOwner = stmt.OfType.Schema.IsEmpty() ? S.Schema : stmt.OfType.Schema.Name;
        const std::optional<TCatUserType> type = Cat.FindUserType(typeOwner, stmt.OfType.Name.Name);
        if (!type || type->Code != TOraTypeCode::otObject) {
            DdlFail(902, QStringLiteral("invalid datatype"), stmt.OfOffset);
        }
        if (type->Attributes.size() != q.Columns.size()) {
            DdlFail(1730, QStringLiteral("invalid number of column names specified"), stmt.QueryOffset);
        }
        for (const auto &attribute : type->Attributes) {
            TIdent column;
            column.Name = attribute.first;
            typedColumns.push_back(column);
        }
    }
    const std::vector<TIdent> &named = typedColumns.empty() ? stmt.Columns : typedColumns;
    std::vector<TCatColumn> columns;
    QStringList names;
    for (size_t i = 0; i < q.Columns.size(); ++i) {
        TCatColumn c;
        c.Name = named.empty() ? q.Columns[i].Name : named[i].Name;
        c.Type = q.Columns[i].Type;
        c.Nullable = q.Columns[i].Nullable;
        if (std::any_of(columns.begin(), columns.end(), [&](const TCatColumn &x) { return x.Name == c.Name; })) {
            DdlFail(957, QStringLiteral("duplicate column name"), stmt.Offset);
        }
        columns.push_back(c);
        names << c.Name;
    }
    if (existing) {
        if (!existing->SqliteName.isEmpty()) {
            SqlExec(S.Conn, QStringLiteral("DROP VIEW IF EXISTS %1").arg(SqlIdent(existing->SqliteName)));
        }
        const QString sqliteName = existing->SqliteName.isEmpty() ? Cat.NewSqliteName(owner, name) : existing->SqliteName;
        SqlExec(S.Conn, QStringLiteral("CREATE VIEW %1(%2) AS %3").arg(SqlIdent(sqliteName), [&] {
            QStringList quoted;
            for (const QString &n : names) {
                quoted << SqlIdent(n);
            }
            return quoted.join(QStringLiteral(", "));
        }(), q.Sql));
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_objects SET sqlite_name = ?, status = 'VALID', last_ddl_time = ?, "
                                            "timestamp = ? WHERE obj_id = ?"));
        upd.Bind(1, sqliteName).Bind(2, TCatalog::Now()).Bind(3, TCatalog::Now()).Bind(4, existing->ObjectId).Run();
        TSqlStmt v(S.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_views(obj_id, text, sqlite_text, column_list, read_only) "
                                          "VALUES(?, ?, ?, ?, ?)"));
        v.Bind(1, existing->ObjectId).Bind(2, stmt.QueryText).Bind(3, q.Sql).Bind(4, names.join(QLatin1Char(',')))
            .Bind(5, stmt.WithReadOnly ? "Y" : "N").Run();
        Cat.SetViewColumns(existing->ObjectId, columns);
        RecordViewDependencies(S.Conn, existing->ObjectId, owner, name, translator.Aliases());
        RecordCheckOption(stmt, owner, existing->ObjectId);
        RecordViewConstraints(stmt, owner, existing->ObjectId, names);
        RecordViewError(S.Conn, existing->ObjectId, stmt.QueryText, nullptr, -1);
        return;
    }
    const long long id = Cat.CreateView(owner, name, stmt.QueryText, q.Sql, names);
    Cat.SetViewColumns(id, columns);
    RecordViewDependencies(S.Conn, id, owner, name, translator.Aliases());
    if (stmt.WithReadOnly) {
        SqlExec(S.Conn, QStringLiteral("UPDATE brv_views SET read_only = 'Y' WHERE obj_id = %1").arg(id));
    }
    RecordCheckOption(stmt, owner, id);
    RecordViewConstraints(stmt, owner, id, names);
}

void TDdlRunner::AlterView(const TAlterViewStmt &stmt)
{
    const QString owner = OwnerOf(stmt.Name.Schema);
    const auto view = Cat.FindObject(owner, stmt.Name.Name.Name);
    if (!view || view->Type != QLatin1String("VIEW")) {
        DdlFail(942, QStringLiteral("table or view does not exist"), stmt.Name.Offset);
    }
    RequirePrivilege(owner, {}, QStringLiteral("ALTER ANY TABLE"), stmt.Name.Offset);
    if (stmt.Action != TAlterViewAction::avCompile) {
        AlterViewConstraint(stmt, *view);
        return;
    }
    CompiledWithErrors = !CompileView(S, view->ObjectId, nullptr);
}

// WITH CHECK OPTION is a constraint of type V on the view, WITH READ ONLY one of type O, as
// Oracle's dictionary shows them; DML through the view enforces the check option.
void TDdlRunner::RecordCheckOption(const TCreateViewStmt &stmt, const QString &owner, long long viewId)
{
    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_constraints WHERE obj_id = %1 AND constraint_type IN ('V', 'O')").arg(viewId));
    if (!stmt.WithCheckOption && !stmt.WithReadOnly) {
        return;
    }
    const QString conName = stmt.ConstraintName.IsEmpty() ? Cat.NewConstraintName() : stmt.ConstraintName.Name;
    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE owner = ? AND constraint_name = ?"), {owner, conName})
            .isValid()) {
        DdlFail(2264, QStringLiteral("name already used by an existing constraint"), stmt.ConstraintName.Offset);
    }
    TSqlStmt con(S.Conn, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, generated, "
                                        "last_change) VALUES(?, ?, ?, ?, ?, ?)"));
    con.Bind(1, owner).Bind(2, conName).Bind(3, stmt.WithReadOnly ? "O" : "V").Bind(4, viewId).Bind(5, stmt.ConstraintName.IsEmpty() ? "GENERATED NAME" : "USER NAME")
        .Bind(6, TCatalog::Now()).Run();
}

namespace {

// A sequence's bounds are whole numbers of up to 28 digits, kept as text in the catalogue; the
// defaults are Oracle's: 1 to 10^28 - 1 ascending, -(10^27 - 1) to -1 descending.
const QString SeqAscendingMax = QStringLiteral("9999999999999999999999999999");
const QString SeqDescendingMin = QStringLiteral("-999999999999999999999999999");

TDecimal SeqNumber(const QString &text)
{
    TDecimal d;
    if (!TDecimal::Parse(text, &d)) {
        DdlFail(1722, QStringLiteral("invalid number"));
    }
    return d;
}

QString SeqText(const QString &text)
{
    return SeqNumber(text).ToText();
}

int SeqCompare(const QString &a, const QString &b)
{
    return TDecimal::Compare(SeqNumber(a), SeqNumber(b));
}

// Values the sequence hands out are counted in 64 bits.
long long SeqValue(const QString &text)
{
    bool ok = false;
    const long long v = SeqText(text).toLongLong(&ok);
    if (!ok) {
        DdlFail(1426, QStringLiteral("numeric overflow"));
    }
    return v;
}

} // namespace

long long TDdlRunner::CreateSequence(const TSequenceOptions &o, const QString &owner, const QString &name)
{
    const long long increment = o.IncrementBy ? SeqValue(*o.IncrementBy) : 1;
    if (increment == 0) {
        DdlFail(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
    }
    const QString minValue = o.MinValue ? SeqText(*o.MinValue) : (increment > 0 ? QStringLiteral("1") : SeqDescendingMin);
    const QString maxValue = o.MaxValue ? SeqText(*o.MaxValue) : (increment > 0 ? SeqAscendingMax : QStringLiteral("-1"));
    if (SeqCompare(minValue, maxValue) >= 0) {
        DdlFail(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
    }
    const QString startText = o.StartWith ? SeqText(*o.StartWith) : (increment > 0 ? minValue : maxValue);
    if (SeqCompare(startText, minValue) < 0) {
        DdlFail(4006, QStringLiteral("START WITH cannot be less than MINVALUE"));
    }
    if (SeqCompare(startText, maxValue) > 0) {
        DdlFail(4008, QStringLiteral("START WITH cannot be more than MAXVALUE"));
    }
    const long long start = SeqValue(startText);
    const int cache = o.NoCache ? 0 : (o.Cache ? o.Cache->toInt() : 20);
    if (!o.NoCache && o.Cache && cache < 2) {
        DdlFail(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
    }
    const long long id = Cat.CreateSequence(owner, name, start, increment, 1, maxValue, o.Cycle.value_or(false), cache,
                                            o.Order.value_or(false));
    // MINVALUE as written, also where it lies beyond 64 bits
    TSqlStmt min(S.Conn, QStringLiteral("UPDATE brv_sequences SET min_value = ? WHERE obj_id = ?"));
    min.Bind(1, minValue).Bind(2, id).Run();
    return id;
}

void TDdlRunner::AlterSequence(const TAlterSequenceStmt &stmt)
{
    const QString owner = OwnerOf(stmt.Name.Schema);
    auto obj = Cat.FindObject(owner, stmt.Name.Name.Name);
    if (!obj || obj->Type != QLatin1String("SEQUENCE")) {
        DdlFail(2289, QStringLiteral("sequence does not exist"), stmt.Name.Offset);
    }
    if (obj->Owner != S.User && !S.HasSystemPrivilege(QStringLiteral("ALTER ANY SEQUENCE"))) {
        TTranslator::CheckObjectPrivilege(S, obj->ObjectId, obj->Owner, QStringLiteral("ALTER"), stmt.Name.Offset);
    }
    const TSequenceOptions &o = stmt.Options;
    if (!o.Any()) {
        DdlFail(2286, QStringLiteral("no options specified for ALTER SEQUENCE"), stmt.Offset);
    }
    if (o.StartWith && !o.Restart) {
        DdlFail(2283, QStringLiteral("cannot alter starting sequence number"), stmt.Offset);
    }
    // The sequence of an identity column changes with its column only (ALTER TABLE ... MODIFY).
    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE identity_seq = ?"), {obj->ObjectId}).isValid()) {
        DdlFail(32793, QStringLiteral("cannot alter a system-generated sequence"), stmt.Name.Offset);
    }
    ChangeSequence(obj->ObjectId, o);
}

void TDdlRunner::ChangeSequence(long long sequenceId, const TSequenceOptions &o)
{
    TSqlStmt cur(S.Conn, QStringLiteral("SELECT min_value, max_value, increment_by, cycle_flag, cache_size, last_number, order_flag "
                                        "FROM brv_sequences WHERE obj_id = ?"));
    cur.Bind(1, sequenceId);
    if (!cur.Step()) {
        DdlFail(2289, QStringLiteral("sequence does not exist"));
    }
    QString minValue = cur.Text(0);
    QString maxValue = cur.Text(1);
    long long increment = cur.Int(2);
    bool cycle = cur.Text(3) == QLatin1String("Y");
    long long cache = cur.Int(4);
    const long long persisted = cur.Int(5);
    bool order = cur.Text(6) == QLatin1String("Y");
    const long long oldIncrement = increment;
    cur.Reset();

    if (o.IncrementBy) {
        increment = SeqValue(*o.IncrementBy);
        if (increment == 0) {
            DdlFail(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
        }
    }
    if (o.MinValue) {
        minValue = SeqText(*o.MinValue);
    } else if (o.NoMinValue) {
        minValue = increment > 0 ? QStringLiteral("1") : SeqDescendingMin;
    }
    if (o.MaxValue) {
        maxValue = SeqText(*o.MaxValue);
    } else if (o.NoMaxValue) {
        maxValue = increment > 0 ? SeqAscendingMax : QStringLiteral("-1");
    }
    if (SeqCompare(minValue, maxValue) >= 0) {
        DdlFail(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
    }
    if (o.Cycle) {
        cycle = *o.Cycle;
    }
    if (o.NoCache) {
        cache = 0;
    } else if (o.Cache) {
        cache = o.Cache->toLongLong();
        if (cache < 2) {
            DdlFail(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
        }
    }
    if (o.Order) {
        order = *o.Order;
    }
    // The live value: what the next NEXTVAL would have returned. The cached block is given up.
    QString restart;
    if (o.Restart) {
        restart = o.RestartWith ? SeqText(*o.RestartWith)
                  : o.StartWith ? SeqText(*o.StartWith)
                                : (increment > 0 ? minValue : maxValue);
        if (SeqCompare(restart, minValue) < 0) {
            DdlFail(4006, QStringLiteral("START WITH cannot be less than MINVALUE"));
        }
        if (SeqCompare(restart, maxValue) > 0) {
            DdlFail(4008, QStringLiteral("START WITH cannot be more than MAXVALUE"));
        }
    }
    long long next = S.Db->TakeSequence(sequenceId, persisted);
    if (o.Restart) {
        next = SeqValue(restart);
        TSqlStmt start(S.Conn, QStringLiteral("UPDATE brv_sequences SET start_with = ? WHERE obj_id = ?"));
        start.Bind(1, restart).Bind(2, sequenceId).Run();
    } else if (o.IncrementBy && next != persisted) {
        // The step changes from the last value handed out on.
        next = next - oldIncrement + increment;
    }
    const QString current = QString::number(next - increment);
    if (!o.Restart && increment > 0 && o.MaxValue && SeqCompare(current, maxValue) > 0) {
        DdlFail(4009, QStringLiteral("MAXVALUE cannot be made to be less than the current value"));
    }
    if (!o.Restart && increment < 0 && o.MinValue && SeqCompare(current, minValue) < 0) {
        DdlFail(4007, QStringLiteral("MINVALUE cannot be made to exceed the current value"));
    }
    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_sequences SET min_value = ?, max_value = ?, increment_by = ?, cycle_flag = ?, "
                                        "cache_size = ?, last_number = ?, order_flag = ? WHERE obj_id = ?"));
    upd.Bind(1, minValue).Bind(2, maxValue).Bind(3, increment).Bind(4, cycle ? "Y" : "N")
        .Bind(5, cache).Bind(6, next).Bind(7, order ? "Y" : "N").Bind(8, sequenceId).Run();
    SqlExec(S.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1 WHERE obj_id = %2").arg(SqlText(TCatalog::Now())).arg(sequenceId));
    S.Db->ForgetSequence(sequenceId);
}

void TDdlRunner::CreateSynonym(const TCreateSynonymStmt &stmt)
{
    const QString owner = stmt.Public ? QStringLiteral("PUBLIC") : OwnerOf(stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    if (stmt.Public) {
        RequirePrivilege({}, QStringLiteral("CREATE PUBLIC SYNONYM"), QStringLiteral("CREATE PUBLIC SYNONYM"), stmt.Offset);
    } else {
        RequirePrivilege(owner, QStringLiteral("CREATE SYNONYM"), QStringLiteral("CREATE ANY SYNONYM"), stmt.Offset);
    }
    // A synonym over a database link keeps the link; the remote owner is the one written (the
    // remote database is never asked), none when the statement names none.
    const QVariant link = stmt.Target.DbLink.isEmpty() ? QVariant() : QVariant(stmt.Target.DbLink);
    const QVariant targetOwner = !link.isNull() && stmt.Target.Schema.IsEmpty() ? QVariant()
                                                                                : QVariant(OwnerOf(stmt.Target.Schema));
    if (auto existing = Cat.FindObject(owner, name)) {
        if (!stmt.OrReplace || existing->Type != QLatin1String("SYNONYM")) {
            DdlFail(955, QStringLiteral("name is already used by an existing object"), stmt.Name.Offset);
        }
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_synonyms SET table_owner = ?, table_name = ?, db_link = ? WHERE obj_id = ?"));
        upd.Bind(1, targetOwner).Bind(2, stmt.Target.Name.Name).Bind(3, link).Bind(4, existing->ObjectId).Run();
        return;
    }
    const long long id = Cat.CreateSynonym(owner, name, targetOwner.toString(), stmt.Target.Name.Name);
    if (!link.isNull()) {
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_synonyms SET table_owner = ?, db_link = ? WHERE obj_id = ?"));
        upd.Bind(1, targetOwner).Bind(2, link).Bind(3, id).Run();
    }
}

void TDdlRunner::Comment(const TCommentStmt &stmt)
{
    const auto &parts = stmt.Name.Parts;
    if (stmt.Target == TCommentTarget::ctEdition) {
        // kept for the EDITION_COMMENTS views; an empty text removes the comment
        const QString edition = parts.front().Name;
        if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_editions WHERE edition_name = ?"), {edition}).isValid()) {
            DdlFail(38802, QStringLiteral("edition does not exist"), parts.front().Offset);
        }
        RequirePrivilege(QString(), {}, QStringLiteral("CREATE ANY EDITION"), stmt.Name.Offset);
        if (stmt.Text.isEmpty()) {
            TSqlStmt(S.Conn, QStringLiteral("DELETE FROM brv_edition_comments WHERE edition_name = ?")).BindAll({edition}).Run();
        } else {
            TSqlStmt(S.Conn, QStringLiteral("INSERT INTO brv_edition_comments(edition_name, comments) VALUES(?, ?) ON CONFLICT(edition_name) "
                                            "DO UPDATE SET comments = excluded.comments"))
                .BindAll({edition, stmt.Text})
                .Run();
        }
        return;
    }
    const bool column = stmt.Target == TCommentTarget::ctColumn;
    const size_t tableIndex = column ? parts.size() - 2 : parts.size() - 1;
    TObjectName name;
    if (tableIndex >= 1) {
        name.Schema = parts[tableIndex - 1];
    }
    name.Name = parts[tableIndex];
    name.Offset = stmt.Name.Offset;
    const QString owner = OwnerOf(name.Schema);
    auto obj = Cat.FindObject(owner, name.Name.Name);
    if (!obj || (obj->Type != QLatin1String("TABLE") && obj->Type != QLatin1String("VIEW"))) {
        DdlFail(942, QStringLiteral("table or view does not exist"), stmt.Name.Offset);
    }
    RequirePrivilege(owner, {}, QStringLiteral("COMMENT ANY TABLE"), stmt.Name.Offset);
    QString columnName;
    if (column) {
        columnName = parts.back().Name;
        if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                       {obj->ObjectId, columnName}).isValid()) {
            DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(columnName), parts.back().Offset);
        }
    }
    Cat.SetComment(obj->ObjectId, columnName, stmt.Text);
}

void TDdlRunner::Truncate(const TTruncateStmt &stmt)
{
    const TObjectRef table = RequireTable(stmt.Table, QStringLiteral("DROP ANY TABLE"));
    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints k JOIN brv_constraints r ON r.con_id = k.r_con_id "
                                         "WHERE r.obj_id = ?1 AND k.obj_id <> ?1 AND k.status = 'ENABLED'"),
                  {table.ObjectId}).isValid()) {
        DdlFail(2266, QStringLiteral("unique/primary keys in table referenced by enabled foreign keys"), stmt.Table.Offset);
    }
    if (Cat.IsReadOnly(table.ObjectId)) {
        DdlFail(12081, QStringLiteral("update operation not allowed on table \"%1\".\"%2\"").arg(table.Owner, table.Name),
                stmt.Table.Offset);
    }
    // Without the delete triggers firing: TRUNCATE does not cascade. The unusable-index guards
    // go first, as they would refuse the delete.
    MakeIndexesUsable(S.Conn, table.ObjectId);
    SqlExec(S.Conn, QStringLiteral("DELETE FROM %1").arg(SqlIdent(table.SqliteName)));
}

void TDdlRunner::Rename(const TRenameStmt &stmt)
{
    auto obj = Cat.FindObject(S.Schema, stmt.OldName.Name);
    if (!obj) {
        DdlFail(942, QStringLiteral("table or view does not exist"), stmt.OldName.Offset);
    }
    RequireFreeName(S.Schema, stmt.NewName.Name, stmt.NewName.Offset);
    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ?, last_ddl_time = ? WHERE obj_id = ?"));
    upd.Bind(1, stmt.NewName.Name).Bind(2, TCatalog::Now()).Bind(3, obj->ObjectId).Run();
    if (obj->Type == QLatin1String("TABLE") && Cat.IsReadOnly(obj->ObjectId)) {
        Cat.SetReadOnly(obj->ObjectId, true); // its error names the table
    }
}

void TDdlRunner::Flashback(const TFlashbackTableStmt &stmt)
{
    if (!stmt.ToBeforeDrop) {
        // TO SCN / TIMESTAMP / RESTORE POINT: Oracle's checks, then no history to go back to
        for (const TObjectName &name : stmt.Tables) {
            const auto table = Cat.FindObject(OwnerOf(name.Schema), name.Name.Name);
            if (!table || table->Type != QLatin1String("TABLE")) {
                DdlFail(942, QStringLiteral("table or view does not exist"), name.Offset);
            }
            RequirePrivilege(table->Owner, {}, QStringLiteral("FLASHBACK ANY TABLE"), name.Offset);
            if (SqlScalar(S.Conn, QStringLiteral("SELECT row_movement FROM brv_tables WHERE obj_id = ?"), {table->ObjectId})
                    .toString() != QLatin1String("ENABLED")) {
                DdlFail(8189, QStringLiteral("cannot flashback the table because row movement is not enabled"), name.Offset);
            }
        }
        // the engine keeps no earlier versions of rows
        const QString to = stmt.Other.section(QLatin1Char(' '), 0, 0).toUpper();
        if (to == QLatin1String("RESTORE")) {
            const QString point = stmt.Other.section(QLatin1Char(' '), 2, 2, QString::SectionSkipEmpty);
            const QString pointName = point.startsWith(QLatin1Char('"')) ? point.mid(1).chopped(1) : point.toUpper();
            if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_restore_points WHERE name = ?"), {pointName}).isValid()) {
                DdlFail(38780, QStringLiteral("Restore point '%1' does not exist.").arg(pointName), stmt.Offset);
            }
        }
        DdlFail(3001, QStringLiteral("unimplemented feature: FLASHBACK TABLE TO %1")
                          .arg(to == QLatin1String("RESTORE") ? QStringLiteral("RESTORE POINT") : to),
                stmt.Offset);
    }
    for (const TObjectName &name : stmt.Tables) {
        const QString owner = OwnerOf(name.Schema);
        TSqlStmt find(S.Conn, QStringLiteral("SELECT obj_id, original_name FROM brv_recyclebin WHERE owner = ?1 AND type = 'TABLE' AND "
                                             "(original_name = ?2 OR object_name = ?2) ORDER BY droptime DESC, obj_id DESC LIMIT 1"));
        find.Bind(1, owner).Bind(2, name.Name.Name);
        if (!find.Step()) {
            DdlFail(38305, QStringLiteral("object not in RECYCLE BIN"), name.Offset);
        }
        const long long id = find.Int(0);
        const QString newName = stmt.RenameTo.IsEmpty() ? find.Text(1) : stmt.RenameTo.Name;
        find.Reset();
        if (Cat.FindObject(owner, newName)) {
            DdlFail(38312, QStringLiteral("original name is used by an existing object"), name.Offset);
        }
        // its indexes come back with it, under their recycle bin names as in Oracle
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_recyclebin WHERE obj_id = %1 OR base_object = %1; UPDATE brv_tables SET dropped = 'NO' "
                                       "WHERE obj_id = %1").arg(id));
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ? WHERE obj_id = ?"));
        upd.Bind(1, newName).Bind(2, id).Run();
        // its triggers too, under their recycle bin names (RecycleTriggers), valid as they were:
        // only the drop of their table made them invalid (one with errors of its own stays so)
        TSqlStmt(S.Conn, QStringLiteral("UPDATE brv_triggers SET table_name = ? WHERE table_obj_id = ?")).BindAll({newName, id}).Run();
        TSqlStmt(S.Conn, QStringLiteral("UPDATE brv_objects SET status = 'VALID' WHERE status = 'INVALID' AND obj_id IN "
                                        "(SELECT obj_id FROM brv_triggers WHERE table_obj_id = ?1) AND NOT EXISTS "
                                        "(SELECT 1 FROM brv_errors e WHERE e.obj_id = brv_objects.obj_id)"))
            .BindAll({id})
            .Run();
    }
}

void TDdlRunner::RestorePoint(const TRestorePointStmt &stmt)
{
    if (!S.HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY")) &&
        !S.HasSystemPrivilege(QStringLiteral("FLASHBACK ANY TABLE"))) {
        DdlFail(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    const QString name = stmt.Name.Name;
    const bool exists =
        SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_restore_points WHERE name = ?"), {name}).isValid();
    if (stmt.Drop) {
        if (!exists) {
            DdlFail(38780, QStringLiteral("Restore point '%1' does not exist.").arg(name), stmt.Name.Offset);
        }
        TSqlStmt(S.Conn, QStringLiteral("DELETE FROM brv_restore_points WHERE name = ?")).BindAll({name}).Run();
        return;
    }
    if (exists) {
        DdlFail(38778, QStringLiteral("Restore point '%1' already exists.").arg(name), stmt.Name.Offset);
    }
    if (stmt.Guarantee && stmt.AsOfValue) {
        DdlFail(38864, QStringLiteral("cannot create a guaranteed restore point with user specified SCN or time."),
                stmt.AsOfValue->Offset);
    }
    const long long current = DynDatabaseScn(*S.Db, S.Conn);
    long long scn = current;
    QVariant pointTime;  // RESTORE_POINT_TIME: the time AS OF TIMESTAMP names
    if (stmt.AsOfValue) {
        // the value as the session's SQL computes it
        const QString expr = Sql.mid(stmt.AsOfValue->Offset, stmt.AsOfValue->Length);
        auto q = S.Owner->Prepare(stmt.AsOf == QLatin1String("SCN")
                                      ? QStringLiteral("SELECT TO_NUMBER(%1) FROM dual").arg(expr)
                                      : QStringLiteral("SELECT TO_CHAR(CAST((%1) AS TIMESTAMP(9)), 'YYYY-MM-DD HH24:MI:SS.FF9') "
                                                       "FROM dual").arg(expr));
        q->Execute();
        const QVariant v = q->Next() ? q->Value(0) : QVariant();
        q->Close();
        if (!v.isValid() || v.isNull()) {
            DdlFail(1722, QStringLiteral("invalid number"), stmt.AsOfValue->Offset);
        }
        if (stmt.AsOf == QLatin1String("SCN")) {
            bool ok = false;
            scn = v.toString().toLongLong(&ok);
            if (!ok || scn < 0 || scn > current) {
                DdlFail(38865, QStringLiteral("cannot create restore point for a future SCN or time."), stmt.AsOfValue->Offset);
            }
        } else {
            pointTime = v.toString();
            if (pointTime.toString() > QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz999999"))) {
                DdlFail(38865, QStringLiteral("cannot create restore point for a future SCN or time."), stmt.AsOfValue->Offset);
            }
        }
    }
    TSqlStmt ins(S.Conn, QStringLiteral("INSERT INTO brv_restore_points(name, scn, time, restore_point_time, guarantee, preserved, "
                                        "clean) VALUES(?, ?, ?, ?, ?, ?, ?)"));
    const auto yesNo = [](bool b) { return b ? QStringLiteral("YES") : QStringLiteral("NO"); };
    ins.Bind(1, name)
        .Bind(2, scn)
        .Bind(3, QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral("000000"))
        .Bind(4, pointTime)
        .Bind(5, yesNo(stmt.Guarantee))
        .Bind(6, yesNo(stmt.Preserve || stmt.Guarantee))
        .Bind(7, yesNo(stmt.Clean))
        .Run();
}

void TDdlRunner::Edition(const TEditionStmt &stmt)
{
    const QString name = stmt.Name.Name;
    RequirePrivilege(QString(), {}, stmt.Drop ? QStringLiteral("DROP ANY EDITION") : QStringLiteral("CREATE ANY EDITION"),
                     stmt.Offset);
    const auto exists = [this](const QString &edition) {
        return SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_editions WHERE edition_name = ?"), {edition}).isValid();
    };
    const auto childOf = [this](const QString &edition) {
        return SqlScalar(S.Conn, QStringLiteral("SELECT edition_name FROM brv_editions WHERE parent_edition = ?"), {edition});
    };
    if (stmt.Drop) {
        if (!exists(name)) {
            DdlFail(38802, QStringLiteral("edition does not exist"), stmt.Name.Offset);
        }
        // the database's default edition (ORA$BASE: ALTER DATABASE DEFAULT EDITION is not
        // modelled) and the session's own are in use
        if (name == QLatin1String("ORA$BASE") || name == S.Context.Edition) {
            DdlFail(38805, QStringLiteral("edition is in use"), stmt.Name.Offset);
        }
        const QVariant parent = SqlScalar(S.Conn, QStringLiteral("SELECT parent_edition FROM brv_editions WHERE edition_name = ?"),
                                          {name});
        const QVariant child = childOf(name);
        if (!parent.isNull() && parent.isValid() && child.isValid()) {
            DdlFail(38810, QStringLiteral("Implementation restriction: cannot drop edition that has a parent and a child"),
                    stmt.Name.Offset);
        }
        TSqlStmt(S.Conn, QStringLiteral("DELETE FROM brv_editions WHERE edition_name = ?")).BindAll({name}).Run();
        // a root edition dropped: its child becomes the root
        TSqlStmt(S.Conn, QStringLiteral("UPDATE brv_editions SET parent_edition = NULL WHERE parent_edition = ?")).BindAll({name}).Run();
        return;
    }
    if (exists(name) || Cat.FindObject(QStringLiteral("SYS"), name)) {
        DdlFail(955, QStringLiteral("name is already used by an existing object"), stmt.Name.Offset);
    }
    QString parent = stmt.Parent.Name;
    if (parent.isEmpty()) {
        // the leaf edition
        parent = SqlScalar(S.Conn, QStringLiteral("SELECT e.edition_name FROM brv_editions e WHERE NOT EXISTS "
                                                  "(SELECT 1 FROM brv_editions c WHERE c.parent_edition = e.edition_name)"))
                     .toString();
    } else if (!exists(parent)) {
        DdlFail(38802, QStringLiteral("edition does not exist"), stmt.Parent.Offset);
    }
    if (childOf(parent).isValid()) {
        DdlFail(38807, QStringLiteral("Implementation restriction: an edition can have only one child"),
                stmt.Parent.IsEmpty() ? stmt.Name.Offset : stmt.Parent.Offset);
    }
    TSqlStmt(S.Conn, QStringLiteral("INSERT INTO brv_editions(edition_name, parent_edition) VALUES(?, ?)")).BindAll({name, parent}).Run();
}

void TDdlRunner::AssociateStatistics(const TAssociateStatisticsStmt &stmt)
{
    // the statistics type: an object type
    QString typeOwner, typeName;
    if (stmt.StatisticsType) {
        typeOwner = OwnerOf(stmt.StatisticsType->Schema);
        typeName = stmt.StatisticsType->Name.Name;
        const auto type = Cat.FindObject(typeOwner, typeName);
        if (!type || type->Type != QLatin1String("TYPE")) {
            DdlFail(4043, QStringLiteral("object %1 does not exist").arg(typeName), stmt.StatisticsType->Offset);
        }
    }
    const QString kind = stmt.ObjectType;
    const QString any = kind == QLatin1String("COLUMN")  ? QStringLiteral("ALTER ANY TABLE")
                        : kind == QLatin1String("INDEX") ? QStringLiteral("ALTER ANY INDEX")
                        : kind == QLatin1String("TYPE")  ? QStringLiteral("ALTER ANY TYPE")
                        : kind == QLatin1String("INDEXTYPE") ? QStringLiteral("ALTER ANY INDEXTYPE")
                                                             : QStringLiteral("ALTER ANY PROCEDURE");
    for (const TAssociateStatisticsStmt::TObject &object : stmt.Objects) {
        const QString owner = OwnerOf(object.Name.Schema);
        const QString name = object.Name.Name.Name;
        const auto found = Cat.FindObject(owner, name);
        if (kind == QLatin1String("COLUMN")) {
            if (!found || (found->Type != QLatin1String("TABLE") && found->Type != QLatin1String("VIEW"))) {
                DdlFail(942, QStringLiteral("table or view does not exist"), object.Name.Offset);
            }
            if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                           {found->ObjectId, object.Column.Name}).isValid()) {
                DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(object.Column.Name), object.Column.Offset);
            }
        } else if (!found || found->Type != kind) {
            DdlFail(4043, QStringLiteral("object %1 does not exist").arg(name), object.Name.Offset);
        }
        RequirePrivilege(owner, {}, any, object.Name.Offset);
        const QVariantList key{owner, name, object.Column.Name, kind};
        if (stmt.Disassociate) {
            if (TSqlStmt(S.Conn, QStringLiteral("DELETE FROM brv_associations WHERE object_owner = ? AND object_name = ? AND "
                                                "column_name = coalesce(?, '') AND object_type = ?")).BindAll(key).Run() == 0) {
                DdlFail(29931, QStringLiteral("specified association does not exist"), object.Name.Offset);
            }
            continue;
        }
        const auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        TSqlStmt(S.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_associations(object_owner, object_name, column_name, object_type, "
                                        "statstype_schema, statstype_name, def_selectivity, def_cpu_cost, def_io_cost, def_net_cost) "
                                        "VALUES(?, ?, coalesce(?, ''), ?, ?, ?, ?, ?, ?, ?)"))
            .BindAll(key + QVariantList{text(typeOwner), text(typeName), text(stmt.Selectivity), text(stmt.Cost.value(0)),
                                        text(stmt.Cost.value(1)), text(stmt.Cost.value(2))})
            .Run();
    }
}

void TDdlRunner::Purge(const TPurgeStmt &stmt)
{
    if (stmt.What == QLatin1String("TABLESPACE") || stmt.What == QLatin1String("INDEX")) {
        PurgeFromBin(S, stmt, [this](long long id) { DropTableObjects(*Cat.FindObject(id), true); });
        return;
    }
    TSqlStmt find(S.Conn, stmt.What == QLatin1String("TABLE")
                              ? QStringLiteral("SELECT obj_id FROM brv_recyclebin WHERE type = 'TABLE' AND owner = ?1 AND (original_name = ?2 OR object_name = ?2) "
                                               "ORDER BY droptime LIMIT 1")
                          : stmt.What == QLatin1String("DBA_RECYCLEBIN") ? QStringLiteral("SELECT obj_id FROM brv_recyclebin WHERE type = 'TABLE' AND (?1 IS NOT NULL OR ?2 IS NULL)")
                                                                         : QStringLiteral("SELECT obj_id FROM brv_recyclebin WHERE type = 'TABLE' AND (owner = ?1 OR ?2 = 1)"));
    find.Bind(1, OwnerOf(stmt.Name.Schema));
    find.Bind(2, stmt.What == QLatin1String("TABLE") ? stmt.Name.Name.Name : QString());
    QList<long long> ids;
    while (find.Step()) {
        ids << find.Int(0);
    }
    if (ids.isEmpty() && stmt.What == QLatin1String("TABLE")) {
        DdlFail(38307, QStringLiteral("object not in RECYCLE BIN"), stmt.Name.Offset);
    }
    for (long long id : ids) {
        DropTableObjects(*Cat.FindObject(id), true);
    }
}

void TDdlRunner::Run(const TStatementNode &statement)
{
    switch (statement.Kind) {
    case TNodeKind::nkCreateTable:
        CreateTable(*statement.As<TCreateTableStmt>());
        break;
    case TNodeKind::nkAlterTable: {
        const auto &alter = *statement.As<TAlterTableStmt>();
        AlterTable(alter);
        NoteTableChangeForDimensions(S, OwnerOf(alter.Table.Schema), alter.Table.Name.Name);
        break;
    }
    case TNodeKind::nkSchemaKind:
        CompiledWithErrors = RunSchemaKind(S, *statement.As<TSchemaKindStmt>(), Sql);
        break;
    case TNodeKind::nkPlsqlUnit:
        CompiledWithErrors = CreateLibraryOrJava(S, *statement.As<TPlsqlUnitStmt>(), Sql);
        break;
    case TNodeKind::nkDrop:
        Drop(*statement.As<TDropStmt>());
        break;
    case TNodeKind::nkCreateIndex:
        if (statement.As<TCreateIndexStmt>()->OnCluster) {
            CreateClusterIndex(*statement.As<TCreateIndexStmt>());
        } else {
            const auto &create = *statement.As<TCreateIndexStmt>();
            CreateIndex(create);
            // made UNUSABLE: kept as ALTER INDEX .. UNUSABLE keeps it, refusing what a unique one would check
            const bool unusable = std::any_of(create.Physical.Clauses.cbegin(), create.Physical.Clauses.cend(), [](const TPhysicalClause &c) {
                return c.Keyword.compare(QLatin1String("UNUSABLE"), Qt::CaseInsensitive) == 0;
            });
            if (create.Invisible || unusable) {
                const QVariant id = SqlScalar(S.Conn, QStringLiteral("SELECT obj_id FROM brv_objects WHERE owner = ? AND object_name = ? "
                                                                     "AND object_type = 'INDEX'"),
                                              {OwnerOf(create.Name.Schema), create.Name.Name.Name});
                if (id.isValid() && create.Invisible) {
                    SqlExec(S.Conn, QStringLiteral("INSERT OR IGNORE INTO brv_invisible_indexes(obj_id) VALUES(%1)").arg(id.toLongLong()));
                }
                if (id.isValid() && unusable) {
                    SqlExec(S.Conn, QStringLiteral("UPDATE brv_indexes SET status = 'UNUSABLE' WHERE obj_id = %1").arg(id.toLongLong()));
                    RefreshUnusableIndexGuards(
                        S.Conn, SqlScalar(S.Conn, QStringLiteral("SELECT table_obj_id FROM brv_indexes WHERE obj_id = ?"), {id}).toLongLong());
                }
            }
        }
        break;
    case TNodeKind::nkCreateMView:
        CreateMView(*statement.As<TCreateMViewStmt>());
        break;
    case TNodeKind::nkAlterMView:
        AlterMView(*statement.As<TAlterMViewStmt>());
        break;
    case TNodeKind::nkMViewLog:
        MViewLog(*statement.As<TMViewLogStmt>());
        break;
    case TNodeKind::nkCluster:
        Cluster(*statement.As<TClusterStmt>());
        break;
    case TNodeKind::nkCreateView:
        CreateView(*statement.As<TCreateViewStmt>());
        break;
    case TNodeKind::nkAlterView:
        AlterView(*statement.As<TAlterViewStmt>());
        break;
    case TNodeKind::nkCreateSequence: {
        const auto &s = *statement.As<TCreateSequenceStmt>();
        const QString owner = OwnerOf(s.Name.Schema);
        RequirePrivilege(owner, QStringLiteral("CREATE SEQUENCE"), QStringLiteral("CREATE ANY SEQUENCE"), s.Name.Offset);
        RequireFreeName(owner, s.Name.Name.Name, s.Name.Offset);
        CreateSequence(s.Options, owner, s.Name.Name.Name);
        break;
    }
    case TNodeKind::nkAlterSequence:
        AlterSequence(*statement.As<TAlterSequenceStmt>());
        break;
    case TNodeKind::nkCreateSynonym:
        CreateSynonym(*statement.As<TCreateSynonymStmt>());
        break;
    case TNodeKind::nkComment:
        Comment(*statement.As<TCommentStmt>());
        break;
    case TNodeKind::nkTruncate:
        Truncate(*statement.As<TTruncateStmt>());
        break;
    case TNodeKind::nkRename:
        Rename(*statement.As<TRenameStmt>());
        break;
    case TNodeKind::nkCreateUser:
        User(*statement.As<TCreateUserStmt>(), true);
        break;
    case TNodeKind::nkAlterUser:
        User(*statement.As<TAlterUserStmt>(), false);
        break;
    case TNodeKind::nkCreateRole:
        Role(*statement.As<TCreateRoleStmt>());
        break;
    case TNodeKind::nkAlterRole:
        ApplyRoleSecurity(S, *statement.As<TAlterRoleStmt>(), false);
        break;
    case TNodeKind::nkProfile:
        RunProfileStatement(S, *statement.As<TProfileStmt>());
        break;
    case TNodeKind::nkGrant:
        Grant(*statement.As<TGrantStmt>(), false);
        break;
    case TNodeKind::nkRevoke:
        Grant(*statement.As<TRevokeStmt>(), true);
        break;
    case TNodeKind::nkFlashbackTable:
        Flashback(*statement.As<TFlashbackTableStmt>());
        break;
    case TNodeKind::nkPurge:
        Purge(*statement.As<TPurgeStmt>());
        break;
    case TNodeKind::nkRestorePoint:
        RestorePoint(*statement.As<TRestorePointStmt>());
        break;
    case TNodeKind::nkEdition:
        Edition(*statement.As<TEditionStmt>());
        break;
    case TNodeKind::nkAssociateStatistics:
        AssociateStatistics(*statement.As<TAssociateStatisticsStmt>());
        break;
    case TNodeKind::nkCreateDirectory:
        CreateDirectory(S, *statement.As<TCreateDirectoryStmt>());
        break;
    case TNodeKind::nkAnalyze:
        AnalyzeObject(S, *statement.As<TAnalyzeStmt>());
        break;
    case TNodeKind::nkAudit:
        RunAudit(S, *statement.As<TAuditStmt>());
        break;
    case TNodeKind::nkAlterIndex:
        AlterIndex(S, *statement.As<TAlterIndexStmt>());
        break;
    case TNodeKind::nkAlterSynonym:
        AlterSynonym(S, *statement.As<TAlterSynonymStmt>());
        break;
    case TNodeKind::nkCreateOperator:
        CreateOperator(S, *statement.As<TCreateOperatorStmt>());
        break;
    case TNodeKind::nkCreateDbLink:
        CreateDbLink(S, *statement.As<TCreateDbLinkStmt>());
        break;
    case TNodeKind::nkStorageAdmin:
        RunStorageStatement(S, *statement.As<TStorageStmt>(), [this](long long id) { DropTableObjects(*Cat.FindObject(id), true); });
        break;
    default:
        DdlFail(3001, QStringLiteral("unimplemented feature"), statement.Offset);
    }
}

void ExecuteDdl(TSessionImpl &session, const TStatementNode &statement, const QString &sql, long long &rows)
{
    rows = 0;
    // DDL commits the open transaction first and never waits for another session's lock.
    session.Commit();
    session.BeginWrite(false);
    TDdlRunner runner(session, sql);
    try {
        runner.Run(statement);
        session.Commit();
        // What sessions found in the catalogue (and SQLite's schema) before is not used again,
        // whatever the statement wrote.
        CatalogChanged();
        if (runner.CompiledWithErrors) {
            throw EEngineError(24344, QStringLiteral("success with compilation error"));
        }
    } catch (...) {
        session.Rollback();
        if (!runner.PendingExceptions.empty()) {
            WriteExceptionRows(session, runner.PendingExceptions);
        }
        throw;
    }
}



// ---------------------------------------------------------------------------------------------
// Constraints of views: PRIMARY KEY, UNIQUE and FOREIGN KEY, declared RELY or NORELY DISABLE
// NOVALIDATE only. They are information for the optimizer and for tools (the dictionary shows
// them with the view as TABLE_NAME) and are never enforced, as in Oracle: DML through the view
// is checked by the constraints of its base tables. A foreign key of a view may refer to a key of
// a table or of a view; a view's key that foreign keys refer to needs CASCADE CONSTRAINTS to go.


namespace {

[[noreturn]] void VcInvalidOption(int offset)
{
    DdlFail(922, QStringLiteral("missing or invalid option"), offset);
}

// The foreign keys of other objects that refer to the keys of this one.
QList<long long> VcReferencingKeys(sqlite3 *conn, long long objectId, long long keyId = 0)
{
    TSqlStmt refs(conn, QStringLiteral("SELECT k.con_id FROM brv_constraints k JOIN brv_constraints r ON r.con_id = k.r_con_id "
                                       "WHERE r.obj_id = ?1 AND k.obj_id <> ?1 AND (?2 = 0 OR r.con_id = ?2)"));
    refs.Bind(1, objectId).Bind(2, keyId);
    QList<long long> ids;
    while (refs.Step()) {
        ids << refs.Int(0);
    }
    return ids;
}

void VcDeleteConstraint(sqlite3 *conn, long long conId)
{
    // a foreign key of a table that refers to a view's key is enforced by no trigger, but one that
    // refers to a table's key may be: its triggers go with it
    for (const char *suffix : {"ci", "cu", "pd", "pu"}) {
        SqlExec(conn, QStringLiteral("DROP TRIGGER IF EXISTS brv_fk_%1_%2").arg(conId).arg(QLatin1String(suffix)));
    }
    SqlExec(conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id = %1; DELETE FROM brv_constraints WHERE con_id = %1")
                      .arg(conId));
}

} // namespace

void TDdlRunner::AddViewConstraint(const TConstraintDef &c, const QString &owner, long long viewId, const QStringList &viewColumns)
{
    const int offset = c.Offset;
    if (c.Kind != TConstraintKind::ckPrimaryKey && c.Kind != TConstraintKind::ckUnique &&
        c.Kind != TConstraintKind::ckForeignKey) {
        VcInvalidOption(offset); // a check is WITH CHECK OPTION; NOT NULL comes from the base tables
    }
    // only DISABLE NOVALIDATE, which DISABLE alone means; nothing of an index, of deferral or of
    // ON DELETE
    if (!c.Enabled.has_value() || *c.Enabled || c.Validated.value_or(false) || c.Deferrable.value_or(false) ||
        c.InitiallyDeferred.value_or(false) || !c.UsingIndex.isEmpty() || c.ExceptionsInto.has_value() ||
        c.OnDelete != TOnDelete::odNoAction) {
        VcInvalidOption(offset);
    }
    QStringList columns;
    for (const TIdent &column : c.Columns) {
        if (!viewColumns.contains(column.Name)) {
            DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(column.Name), column.Offset);
        }
        if (columns.contains(column.Name)) {
            DdlFail(957, QStringLiteral("duplicate column name"), column.Offset);
        }
        columns << column.Name;
    }
    const QString type = c.Kind == TConstraintKind::ckPrimaryKey ? QStringLiteral("P")
                         : c.Kind == TConstraintKind::ckUnique   ? QStringLiteral("U")
                                                                 : QStringLiteral("R");
    if (type != QLatin1String("R")) {
        TSqlStmt keys(S.Conn, QStringLiteral("SELECT con_id, constraint_type FROM brv_constraints WHERE obj_id = ? "
                                             "AND constraint_type IN ('P', 'U')"));
        keys.Bind(1, viewId);
        while (keys.Step()) {
            if (type == QLatin1String("P") && keys.Text(1) == QLatin1String("P")) {
                DdlFail(2260, QStringLiteral("table can have only one primary key"), offset);
            }
            QStringList existing = ConstraintColumns(S.Conn, keys.Int(0));
            QStringList mine = columns;
            existing.sort();
            mine.sort();
            if (existing == mine) {
                DdlFail(2261, QStringLiteral("such unique or primary key already exists in the table"), offset);
            }
        }
    }
    long long refConId = 0;
    if (type == QLatin1String("R")) {
        const QString refOwner = OwnerOf(c.RefTable.Schema);
        const auto parent = Cat.FindObject(refOwner, c.RefTable.Name.Name);
        if (!parent || (parent->Type != QLatin1String("TABLE") && parent->Type != QLatin1String("VIEW"))) {
            DdlFail(942, QStringLiteral("table or view does not exist"), c.RefTable.Offset);
        }
        QStringList refColumns;
        for (const TIdent &r : c.RefColumns) {
            refColumns << r.Name;
        }
        if (parent->Owner != owner) {
            TTranslator::CheckReferencesPrivilege(S, parent->ObjectId, parent->Owner, owner, refColumns, c.RefTable.Offset);
        }
        TSqlStmt find(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ? "
                                             "AND constraint_type IN ('P', 'U') ORDER BY constraint_type"));
        find.Bind(1, parent->ObjectId);
        QStringList keyColumns;
        while (find.Step()) {
            const QStringList cols = ConstraintColumns(S.Conn, find.Int(0));
            // without a column list the key is the parent's primary key (listed first)
            if (refColumns.isEmpty() || cols == refColumns) {
                refConId = find.Int(0);
                keyColumns = cols;
                break;
            }
        }
        if (refConId == 0) {
            DdlFail(2270, QStringLiteral("no matching unique or primary key for this column-list"), c.RefTable.Offset);
        }
        if (keyColumns.size() != columns.size()) {
            DdlFail(2256, QStringLiteral("number of referencing columns must match referenced columns"), offset);
        }
    }
    const QString name = c.Name.IsEmpty() ? Cat.NewConstraintName() : c.Name.Name;
    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE owner = ? AND constraint_name = ?"), {owner, name})
            .isValid()) {
        DdlFail(2264, QStringLiteral("name already used by an existing constraint"), c.Name.Offset);
    }
    TSqlStmt con(S.Conn, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, r_con_id, "
                                        "delete_rule, status, validated, generated, last_change, rely) "
                                        "VALUES(?, ?, ?, ?, ?, ?, 'DISABLED', 'NOT VALIDATED', ?, ?, ?)"));
    con.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(4, viewId);
    con.Bind(5, refConId ? QVariant(refConId) : QVariant());
    con.Bind(6, type == QLatin1String("R") ? QVariant(QStringLiteral("NO ACTION")) : QVariant());
    con.Bind(7, c.Name.IsEmpty() ? "GENERATED NAME" : "USER NAME");
    con.Bind(8, TCatalog::Now());
    con.Bind(9, c.Rely.value_or(false) ? QVariant(QStringLiteral("RELY")) : QVariant());
    con.Run();
    const long long conId = sqlite3_last_insert_rowid(S.Conn);
    TSqlStmt cc(S.Conn, QStringLiteral("INSERT INTO brv_cons_columns VALUES(?, ?, ?)"));
    int position = 0;
    for (const QString &column : columns) {
        cc.Bind(1, conId).Bind(2, column).Bind(3, ++position).Run();
    }
}

void TDdlRunner::RecordViewConstraints(const TCreateViewStmt &stmt, const QString &owner, long long viewId,
                                       const QStringList &viewColumns)
{
    // A view made anew keeps no key of its old text, unless a foreign key still refers to it.
    TSqlStmt old(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ? AND constraint_type IN ('P', 'U', 'R')"));
    old.Bind(1, viewId);
    QList<long long> previous;
    while (old.Step()) {
        previous << old.Int(0);
    }
    for (long long id : previous) {
        if (VcReferencingKeys(S.Conn, viewId, id).isEmpty()) {
            VcDeleteConstraint(S.Conn, id);
        }
    }
    for (const TConstraintDef &c : stmt.Constraints) {
        AddViewConstraint(c, owner, viewId, viewColumns);
    }
}

void TDdlRunner::AlterViewConstraint(const TAlterViewStmt &stmt, const TObjectRef &view)
{
    if (stmt.Action == TAlterViewAction::avAddConstraint) {
        QStringList columns;
        TSqlStmt cols(S.Conn, QStringLiteral("SELECT column_name FROM brv_columns WHERE obj_id = ? ORDER BY column_id"));
        cols.Bind(1, view.ObjectId);
        while (cols.Step()) {
            columns << cols.Text(0);
        }
        AddViewConstraint(stmt.Constraint, view.Owner, view.ObjectId, columns);
        return;
    }
    // the constraint named, or the view's primary key, or its unique key on those columns
    long long conId = 0;
    TSqlStmt keys(S.Conn, QStringLiteral("SELECT con_id, constraint_name, constraint_type FROM brv_constraints WHERE obj_id = ? "
                                         "AND constraint_type IN ('P', 'U', 'R')"));
    keys.Bind(1, view.ObjectId);
    QStringList unique;
    for (const TIdent &c : stmt.DropUnique) {
        unique << c.Name;
    }
    while (keys.Step()) {
        const bool named = !stmt.ConstraintName.IsEmpty() && keys.Text(1) == stmt.ConstraintName.Name;
        const bool primary = stmt.DropPrimaryKey && keys.Text(2) == QLatin1String("P");
        const bool uniqueKey = !unique.isEmpty() && keys.Text(2) == QLatin1String("U") && ConstraintColumns(S.Conn, keys.Int(0)) == unique;
        if (named || primary || uniqueKey) {
            conId = keys.Int(0);
            break;
        }
    }
    if (conId == 0) {
        if (stmt.DropPrimaryKey) {
            DdlFail(2441, QStringLiteral("Cannot drop nonexistent primary key"), stmt.Offset);
        }
        if (!unique.isEmpty()) {
            DdlFail(2442, QStringLiteral("Cannot drop nonexistent unique key"), stmt.Offset);
        }
        DdlFail(2443, QStringLiteral("Cannot drop constraint  - nonexistent constraint"), stmt.ConstraintName.Offset);
    }
    if (stmt.Action == TAlterViewAction::avModifyConstraint) {
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_constraints SET rely = ?, last_change = ? WHERE con_id = ?"));
        upd.Bind(1, stmt.Rely ? QVariant(QStringLiteral("RELY")) : QVariant()).Bind(2, TCatalog::Now()).Bind(3, conId).Run();
        return;
    }
    if (!VcReferencingKeys(S.Conn, view.ObjectId, conId).isEmpty()) {
        DdlFail(2273, QStringLiteral("this unique/primary key is referenced by some foreign keys"), stmt.Offset);
    }
    VcDeleteConstraint(S.Conn, conId);
}

void TDdlRunner::DropViewConstraints(const TObjectRef &view, bool cascadeConstraints, int offset)
{
    const QList<long long> referencing = VcReferencingKeys(S.Conn, view.ObjectId);
    if (!referencing.isEmpty() && !cascadeConstraints) {
        DdlFail(2449, QStringLiteral("unique/primary keys in table referenced by foreign keys"), offset);
    }
    for (long long id : referencing) {
        VcDeleteConstraint(S.Conn, id);
    }
    // the view's own constraints of every kind (its keys, foreign keys, check option, read only)
    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id IN (SELECT con_id FROM brv_constraints WHERE "
                                   "obj_id = %1); DELETE FROM brv_constraints WHERE obj_id = %1")
                        .arg(view.ObjectId));
}

} // namespace engine
