// CREATE TABLE: column types and collations, object tables, nested tables, REF scopes, identity
// columns, constraints, virtual columns; and the objects of a table that DROP TABLE takes with it.

#include "engine/ddl/DdlStorage.h"
#include "engine/storage/StorageCatalog.h"
#include "engine/ddl/AdminStatements.h"
#include "engine/translate/Operators.h"
#include "engine/storage/LobStore.h"
#include "engine/plsql/Directories.h"

#include "engine/storage/Catalog.h"
#include "engine/translate/ColumnPrivileges.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/ddl/Partitions.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/storage/Password.h"
#include "engine/storage/CatalogGeneration.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/plsql/PlsqlTriggers.h"

#include <QDateTime>
#include <functional>
#include <algorithm>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>
#include "engine/ddl/DdlRunner.h"
#include "engine/ddl/DdlStorage.h"
#include "engine/translate/Views.h"

namespace engine {

// SQLite refuses in a generated column what Oracle refuses in a virtual one: functions that are
// not deterministic, subqueries, aggregates.
void VirtualColumnFailure(const EEngineError &e)
{
    const QString m = e.Message();
    if (m.contains(QLatin1String("non-deterministic"))) {
        DdlFail(54002, QStringLiteral("only pure functions can be specified in a virtual column expression"));
    }
    if (m.contains(QLatin1String("generated column")) || m.contains(QLatin1String("misuse of aggregate"))) {
        DdlFail(54016, QStringLiteral("Invalid column expression was specified"));
    }
}

// ordering case-insensitive (BINARY_CI) or also accent-insensitive (BINARY_AI).
void TDdlRunner::CheckColumnDefault(const TColumnDef &def)
{
    if (!def.HasDefault || !def.Default) {
        return;
    }
    VisitTree(def.Default.get(), [&](const TNode *node) {
        if (node->Kind != TNodeKind::nkColumnRef) {
            return;
        }
        const auto *ref = static_cast<const TColumnRefExpr *>(node);
        if (ref->Pseudo == TPseudoColumn::pcNone && !ref->Parts.empty()) {
            DdlFail(984, QStringLiteral("column not allowed here"), ref->Parts.front().Offset);
        }
    });
}

TOraType TDdlRunner::ColumnTypeOf(const TColumnDef &def)
{
    TOraType type = TypeOf(*def.Type);
    if (def.Collation.IsEmpty()) {
        return type;
    }
    const std::optional<QString> collation = SqliteCollationOf(def.Collation.Name);
    if (!collation) {
        DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(def.Collation.Name), def.Collation.Offset);
    }
    if (!type.IsCharacter() || type.IsLob()) {
        DdlFail(43915, QStringLiteral("collation cannot be specified for a non-character data type"), def.Collation.Offset);
    }
    type.Collation = (*collation == QLatin1String("BINARY_CI") ? 1 : (*collation == QLatin1String("BINARY_AI") ? 2 : 0))
                     + 3 * CollationNameIndex(def.Collation.Name.toUpper());
    return type;
}

TOraType TDdlRunner::TypeOf(const TTypeSpec &spec)
{
    TOraType type;
    bool charSemantics = spec.Semantics == TCharSemantics::csChar;
    if (spec.Semantics == TCharSemantics::csDefault) {
        charSemantics = S.Context.Nls.LengthSemantics == QLatin1String("CHAR");
    }
    int p1 = spec.Length.value_or(spec.Precision.value_or(-1));
    int p2 = spec.Scale.value_or(-1);
    if (spec.Name.startsWith(QLatin1String("INTERVAL DAY"))) {
        p1 = spec.Precision.value_or(-1);
        p2 = spec.FractionalPrecision.value_or(-1);
    } else if (spec.PrecisionStar) {
        p1 = 38;
    }
    if (spec.UserDefined && spec.Attribute.isEmpty() && spec.Middle.IsEmpty()) {
        const TCatUserType user = UserTypeOf(spec.Schema, spec.TypeIdent, spec.Offset);
        if (spec.IsRef) {
            if (user.Code != TOraTypeCode::otObject) {
                DdlFail(22863, QStringLiteral("missing ref constraint"), spec.Offset);
            }
            return TOraType::Named(TOraTypeCode::otRef, user.Owner, user.Name);
        }
        return user.Type();
    }
    if (spec.UserDefined || !TOraType::FromName(spec.Name, p1, p2, charSemantics, type)) {
        DdlFail(902, QStringLiteral("invalid datatype"), spec.Offset);
    }
    if (spec.FractionalPrecision && !spec.Name.startsWith(QLatin1String("INTERVAL DAY"))) {
        type.FractionalPrecision = *spec.FractionalPrecision;
    }
    if (spec.PrecisionStar && type.Code == TOraTypeCode::otNumber) {
        type.PrecisionUndeclared = true;
    }
    if ((type.Code == TOraTypeCode::otVarchar2 || type.Code == TOraTypeCode::otNVarchar2 || type.Code == TOraTypeCode::otRaw)
        && !spec.Length) {
        DdlFail(906, QStringLiteral("missing left parenthesis"), spec.Offset + spec.SourceLength);
    }
    return type;
}

TCatUserType TDdlRunner::UserTypeOf(const TIdent &schema, const TIdent &name, int offset)
{
    // the schema written, else the current schema, then the types every schema sees (SYS)
    QStringList owners{OwnerOf(schema)};
    if (schema.IsEmpty()) {
        owners << QStringLiteral("SYS");
    }
    for (const QString &owner : owners) {
        if (auto type = Cat.FindUserType(owner, name.Name)) {
            if (owner != S.User && owner != QLatin1String("SYS") && !S.HasSystemPrivilege(QStringLiteral("EXECUTE ANY TYPE"))) {
                const auto obj = Cat.FindObject(owner, name.Name);
                if (obj) {
                    TTranslator::CheckObjectPrivilege(S, obj->ObjectId, owner, QStringLiteral("EXECUTE"), offset);
                }
            }
            return *type;
        }
    }
    DdlFail(902, QStringLiteral("invalid datatype"), offset);
}

void TDdlRunner::CheckNestedTables(const TPhysicalProperties &physical, const std::vector<TCatColumn> &columns,
                                   const QString &owner)
{
    QStringList storage;
    for (const TNestedTableClause &n : physical.NestedTables) {
        const auto column = std::find_if(columns.begin(), columns.end(), [&](const TCatColumn &c) {
            return n.Column.IsEmpty() ? c.Name == QLatin1String("SYS_NC_ROWINFO$") : c.Name == n.Column.Name;
        });
        if (column == columns.end()) {
            DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(n.Column.IsEmpty() ? QStringLiteral("COLUMN_VALUE") : n.Column.Name),
                    n.Offset);
        }
        if (!n.Varray && column->Type.Code != TOraTypeCode::otNestedTable) {
            DdlFail(22912, QStringLiteral("specified column or attribute is not a nested table type"), n.Offset);
        }
        if (n.Varray && column->Type.Code != TOraTypeCode::otVarray) {
            DdlFail(22232, QStringLiteral("invalid VARRAY column or attribute"), n.Offset);
        }
        if (!n.Varray) {
            if (n.Storage.IsEmpty()) {
                DdlFail(22913, QStringLiteral("must specify table name for nested table column or attribute"), n.Offset);
            }
            if (storage.contains(n.Storage.Name)) {
                DdlFail(955, QStringLiteral("name is already used by an existing object"), n.Storage.Offset);
            }
            RequireFreeName(owner, n.Storage.Name, n.Storage.Offset);
            storage << n.Storage.Name;
        }
    }
    for (const TCatColumn &c : columns) {
        if (c.Type.Code != TOraTypeCode::otNestedTable) {
            continue;
        }
        const bool given = std::any_of(physical.NestedTables.begin(), physical.NestedTables.end(), [&](const TNestedTableClause &n) {
            return !n.Varray && (n.Column.IsEmpty() ? c.Name == QLatin1String("SYS_NC_ROWINFO$") : n.Column.Name == c.Name);
        });
        if (!given) {
            DdlFail(22913, QStringLiteral("must specify table name for nested table column or attribute"));
        }
    }
}

void TDdlRunner::ObjectTableColumns(const TCreateTableStmt &stmt, const QString &owner, std::vector<TCatColumn> &columns)
{
    Q_UNUSED(owner);
    const TCatUserType type = UserTypeOf(stmt.OfType->Schema, stmt.OfType->Name, stmt.OfType->Offset);
    if (type.Code != TOraTypeCode::otObject) {
        DdlFail(22913, QStringLiteral("must specify table name for nested table column or attribute"), stmt.OfType->Offset);
    }
    // the system-generated object identifier REF() returns, hidden as in Oracle
    TCatColumn oid;
    oid.Name = QStringLiteral("SYS_NC_OID$");
    oid.Type = TOraType::Raw(16);
    oid.Default = QStringLiteral("SYS_GUID()");
    oid.Hidden = true;
    columns.push_back(oid);
    if (!type.Final) {
        // the type of each row's object, for rows of a subtype
        TCatColumn typeId;
        typeId.Name = QStringLiteral("SYS_NC_TYPEID$");
        typeId.Type = TOraType::Varchar2(261);
        typeId.Hidden = true;
        columns.push_back(typeId);
    }
    for (const auto &[name, attrType] : type.Attributes) {
        TCatColumn c;
        c.Name = name;
        c.Type = attrType;
        columns.push_back(c);
    }
    if (!type.Final) {
        // attributes only subtypes have are kept as one JSON object per row
        TCatColumn extra;
        extra.Name = QStringLiteral("SYS_NC_EXTRA$");
        extra.Type = TOraType::Simple(TOraTypeCode::otClob);
        extra.Hidden = true;
        columns.push_back(extra);
    }
}

bool TDdlRunner::RefConstraint(const TConstraintDef &k, const QStringList &names, const std::vector<TCatColumn> &columns,
                               long long tableId, const QString &owner, const QString &table)
{
    const bool scope = k.Kind == TConstraintKind::ckScope;
    const bool foreign = k.Kind == TConstraintKind::ckForeignKey;
    if (!scope && k.Kind != TConstraintKind::ckRefWithRowid && !foreign) {
        return false;
    }
    if (names.size() != 1) {
        if (foreign) {
            return false;
        }
        DdlFail(904, QStringLiteral("invalid identifier"), k.Offset);
    }
    const auto column = std::find_if(columns.begin(), columns.end(), [&](const TCatColumn &c) { return c.Name == names.front(); });
    if (column == columns.end()) {
        DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(names.front()), k.Offset);
    }
    if (column->Type.Code != TOraTypeCode::otRef) {
        if (foreign) {
            return false;  // an ordinary foreign key
        }
        DdlFail(22893, QStringLiteral("constraint can be specified only for REF columns"), k.Offset);
    }
    QVariant scopeOwner, scopeTable;
    if (scope || foreign) {
        const QString refOwner = OwnerOf(k.RefTable.Schema);
        const auto target = Cat.FindObject(refOwner, k.RefTable.Name.Name);
        if (!target || target->Type != QLatin1String("TABLE")) {
            DdlFail(942, QStringLiteral("table or view does not exist"), k.RefTable.Offset);
        }
        const QString rowType = Cat.ObjectTableType(target->ObjectId);
        if (rowType.isEmpty()) {
            DdlFail(22886, QStringLiteral("scoped table \"%1\" in schema \"%2\" is not an object table").arg(target->Name, target->Owner),
                    k.RefTable.Offset);
        }
        if (rowType != column->Type.NamedOwner() + QLatin1Char('.') + column->Type.NamedName()) {
            DdlFail(22887, QStringLiteral("type of REF column %1 is not the same as that of its scoped table").arg(column->Name),
                    k.RefTable.Offset);
        }
        scopeOwner = target->Owner;
        scopeTable = target->Name;
    }
    TSqlStmt existing(S.Conn, QStringLiteral("SELECT scope_table, with_rowid FROM brv_ref_columns WHERE obj_id = ? AND column_name = ?"));
    existing.Bind(1, tableId).Bind(2, column->Name);
    const bool had = tableId != 0 && existing.Step();
    const bool hadScope = had && !existing.Value(0).isNull();
    const bool hadRowid = had && existing.Text(1) == QLatin1String("YES");
    if ((scope && hadRowid) || (!scope && !foreign && hadScope)) {
        DdlFail(22899, QStringLiteral("cannot specify both scope and rowid constraint on ref column"), k.Offset);
    }
    if (tableId == 0) {
        return true;  // checked; recorded once the table exists
    }
    TSqlStmt save(S.Conn, QStringLiteral("INSERT INTO brv_ref_columns(obj_id, column_name, scope_owner, scope_table, with_rowid) "
                                         "VALUES(?, ?, ?, ?, ?) ON CONFLICT DO UPDATE SET "
                                         "scope_owner = coalesce(excluded.scope_owner, scope_owner), "
                                         "scope_table = coalesce(excluded.scope_table, scope_table), "
                                         "with_rowid = CASE WHEN excluded.with_rowid = 'YES' THEN 'YES' ELSE with_rowid END"));
    save.Bind(1, tableId).Bind(2, column->Name).Bind(3, scopeOwner).Bind(4, scopeTable)
        .Bind(5, scope || foreign ? "NO" : "YES").Run();
    Q_UNUSED(owner);
    Q_UNUSED(table);
    return true;
}

// LOB (c) STORE AS [SECUREFILE | BASICFILE] segment (TABLESPACE ts ..): the segment's name and
// tablespace, which LOBS and SEGMENTS show instead of the system's.
void TDdlRunner::RecordLobStorage(long long tableId, const TPhysicalProperties &physical, const std::vector<TCatColumn> &columns)
{
    for (const TLobStorageClause &lob : physical.Lobs) {
        if (!lob.Segment.IsEmpty() && lob.Columns.size() > 1) {
            DdlFail(22853, QStringLiteral("invalid LOB storage option specification"), lob.Offset);
        }
        if (!lob.Tablespace.isEmpty()) {
            RequireTablespace(S.Conn, lob.Tablespace, lob.Offset);
        }
        if (!lob.Segment.IsEmpty()
            && SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_lob_storage s JOIN brv_objects o ON o.obj_id = s.obj_id "
                                                "WHERE o.owner = (SELECT owner FROM brv_objects WHERE obj_id = ?) AND s.segment_name = ?"),
                         {tableId, lob.Segment.Name}).isValid()) {
            DdlFail(955, QStringLiteral("name is already used by an existing object"), lob.Segment.Offset);
        }
        for (const TIdent &c : lob.Columns) {
            const auto column = std::find_if(columns.begin(), columns.end(), [&](const TCatColumn &x) { return x.Name == c.Name; });
            if (column == columns.end()) {
                DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(c.Name), c.Offset);
            }
            TSqlStmt ins(S.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_lob_storage(obj_id, column_name, segment_name, tablespace_name, "
                                                "securefile) VALUES(?, ?, ?, ?, ?)"));
            ins.Bind(1, tableId).Bind(2, c.Name)
                .Bind(3, lob.Segment.IsEmpty() ? QVariant() : QVariant(lob.Segment.Name))
                .Bind(4, lob.Tablespace.isEmpty() ? QVariant() : QVariant(lob.Tablespace))
                .Bind(5, !lob.SecureFile ? QVariant() : QVariant(*lob.SecureFile ? "YES" : "NO"))
                .Run();
        }
    }
}

void TDdlRunner::RecordNestedTables(long long tableId, const TPhysicalProperties &physical)
{
    for (const TNestedTableClause &n : physical.NestedTables) {
        if (n.Varray) {
            continue;
        }
        TCatNestedTable nested;
        nested.Column = n.Column.IsEmpty() ? QStringLiteral("SYS_NC_ROWINFO$") : n.Column.Name;
        nested.StorageTable = n.Storage.Name;
        nested.ReturnType = n.ReturnAs;
        Cat.AddNestedTable(tableId, nested);
    }
}

TCatConstraint TDdlRunner::ConstraintOf(const TConstraintDef &c, const QStringList &columns, const QString &owner,
                                        const QString &table, const std::vector<TCatColumn> &tableColumns)
{
    TCatConstraint k;
    k.Name = c.Name.Name;
    k.Columns = columns;
    k.Enabled = c.Enabled.value_or(true);
    // ENABLE checks the rows there are unless NOVALIDATE; DISABLE checks nothing unless VALIDATE.
    k.Validated = c.Validated.value_or(k.Enabled);
    k.Rely = c.Rely.value_or(false);
    k.Deferrable = c.Deferrable.value_or(false);
    k.InitiallyDeferred = c.InitiallyDeferred.value_or(false);
    switch (c.Kind) {
    case TConstraintKind::ckPrimaryKey:
        k.Type = QStringLiteral("P");
        break;
    case TConstraintKind::ckUnique:
        k.Type = QStringLiteral("U");
        break;
    case TConstraintKind::ckForeignKey:
        k.Type = QStringLiteral("R");
        k.RefOwner = OwnerOf(c.RefTable.Schema);
        k.RefTable = c.RefTable.Name.Name;
        for (const TIdent &r : c.RefColumns) {
            k.RefColumns << r.Name;
        }
        k.DeleteRule = c.OnDelete == TOnDelete::odCascade   ? QStringLiteral("CASCADE")
                       : c.OnDelete == TOnDelete::odSetNull ? QStringLiteral("SET NULL")
                                                            : QStringLiteral("NO ACTION");
        if (k.RefOwner != owner || k.RefTable != table) {
            const auto parent = Cat.FindObject(k.RefOwner, k.RefTable);
            if (!parent || parent->Type != QLatin1String("TABLE")) {
                DdlFail(942, QStringLiteral("table or view does not exist"), c.RefTable.Offset);
            }
            TTranslator::CheckReferencesPrivilege(S, parent->ObjectId, parent->Owner, owner, k.RefColumns,
                                                  c.RefTable.Offset);
        }
        break;
    case TConstraintKind::ckCheck: {
        k.Type = QStringLiteral("C");
        k.Condition = c.CheckText;
        TTranslator translator(S, Sql);
        k.SqliteCondition = translator.TableExpression(*c.Check, owner, table, tableColumns).Sql;
        break;
    }
    default:
        break;
    }
    return k;
}
namespace {

// Built-ins whose value depends on when or where they run: no virtual column may use them.
bool IsImpureName(const QString &name)
{
    static const QStringList names = {QStringLiteral("SYSDATE"), QStringLiteral("SYSTIMESTAMP"), QStringLiteral("CURRENT_DATE"),
                                      QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("LOCALTIMESTAMP"),
                                      QStringLiteral("SYS_GUID"), QStringLiteral("USER"), QStringLiteral("UID"),
                                      QStringLiteral("USERENV"), QStringLiteral("SYS_CONTEXT"), QStringLiteral("DBTIMEZONE"),
                                      QStringLiteral("SESSIONTIMEZONE")};
    return names.contains(name);
}

} // namespace

void TDdlRunner::VirtualColumnOf(const TExprNode &expr, int offset, const std::optional<TTypeSpec> &declared, TCatColumn &column,
                                 const std::vector<TCatColumn> &columns, const QString &owner, const QString &table)
{
    std::vector<TCatColumn> stored;
    for (const TCatColumn &c : columns) {
        if (!c.Virtual) {
            stored.push_back(c);
        }
    }
    VisitTree(&expr, [&](const TNode *node) {
        if (const auto *ref = node->As<TColumnRefExpr>()) {
            if (ref->Pseudo == TPseudoColumn::pcNone && !ref->Star && !ref->Parts.empty()) {
                const QString name = ref->Parts.back().Name;
                if (std::any_of(columns.begin(), columns.end(), [&](const TCatColumn &c) { return c.Virtual && c.Name == name; })) {
                    DdlFail(54012, QStringLiteral("virtual column is referenced in a column expression"), ref->Offset);
                }
                if (ref->Parts.size() >= 2 && ref->Parts.front().Name == QLatin1String("DBMS_RANDOM")) {
                    DdlFail(54002, QStringLiteral("only pure functions can be specified in a virtual column expression"), ref->Offset);
                }
                if (ref->Parts.size() == 1 && IsImpureName(name)
                    && std::none_of(stored.begin(), stored.end(), [&](const TCatColumn &c) { return c.Name == name; })) {
                    DdlFail(54002, QStringLiteral("only pure functions can be specified in a virtual column expression"), ref->Offset);
                }
            } else if (ref->Pseudo != TPseudoColumn::pcNone) {
                DdlFail(54002, QStringLiteral("only pure functions can be specified in a virtual column expression"), ref->Offset);
            }
        } else if (const auto *call = node->As<TFunctionCallExpr>()) {
            const QString first = call->Name.empty() ? QString() : call->Name.front().Name;
            if ((call->Name.size() == 1 && IsImpureName(first)) || (call->Name.size() >= 2 && first == QLatin1String("DBMS_RANDOM"))) {
                DdlFail(54002, QStringLiteral("only pure functions can be specified in a virtual column expression"), call->Offset);
            }
        } else if (node->Is(TNodeKind::nkBind)) {
            DdlFail(54016, QStringLiteral("Invalid column expression was specified"), node->Offset);
        }
    });
    TTranslator translator(S, Sql);
    TTranslator::TExpr value;
    try {
        value = translator.TableExpression(expr, owner, table, stored);
    } catch (const EEngineError &e) {
        if (e.Code() == 904) {
            // the name as ORA-00904 quotes it
            const QString message = e.Message();
            const qsizetype from = message.indexOf(QLatin1Char('"'));
            const qsizetype to = message.lastIndexOf(QLatin1Char('"'));
            DdlFail(54001, (from >= 0 && to > from ? message.mid(from, to - from + 1) : QString())
                               + QStringLiteral(": invalid identifier specified for virtual column expression"),
                    e.Offset());
        }
        throw;
    }
    const auto unsupported = [](const TOraType &t) {
        return t.IsLob() || t.Code == TOraTypeCode::otLong || t.Code == TOraTypeCode::otLongRaw;
    };
    if (declared) {
        column.Type = TypeOf(*declared);
        if (unsupported(column.Type)) {
            DdlFail(54003, QStringLiteral("specified data type is not supported for a virtual column"), declared->Offset);
        }
    } else {
        column.Type = value.Type.IsNull() ? TOraType::Varchar2(1) : value.Type;
    }
    if (unsupported(value.Type)) {
        DdlFail(54004, QStringLiteral("resultant data type of virtual column is not supported"), offset);
    }
    column.Virtual = true;
    column.SqliteExpression = value.Sql;
    if (declared) {
        // The value takes the declared type as a stored value would (rounding, length checks).
        const TSqlCall store = ResolveStore(column.Type, QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(owner, table, column.Name), value.Type);
        if (store.Ok()) {
            column.SqliteExpression = store.Render({value.Sql});
        } else if (!value.Type.IsNull()) {
            DdlFail(store.ErrorCode, store.ErrorMessage, offset);
        }
    }
}

// ---------------------------------------------------------------------------------------------

void TDdlRunner::CreateTable(const TCreateTableStmt &stmt)
{
    const QString owner = OwnerOf(stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    RequirePrivilege(owner, QStringLiteral("CREATE TABLE"), QStringLiteral("CREATE ANY TABLE"), stmt.Name.Offset);
    if (!Cat.UserExists(owner)) {
        DdlFail(1918, QStringLiteral("user '%1' does not exist").arg(owner), stmt.Name.Offset);
    }
    RequireFreeName(owner, name, stmt.Name.Offset);
    if (!stmt.Physical.Tablespace.isEmpty()) {
        if (stmt.GlobalTemporary || stmt.Private) {
            // a temporary table's segments go to a temporary tablespace
            if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_dict_tablespaces WHERE tablespace_name = ?"),
                           {stmt.Physical.Tablespace})
                     .isValid()) {
                DdlFail(959, QStringLiteral("tablespace '%1' does not exist").arg(stmt.Physical.Tablespace), stmt.Offset);
            }
        } else {
            RequireTablespace(S.Conn, stmt.Physical.Tablespace, stmt.Offset);
        }
    }

    std::vector<TCatColumn> columns;
    std::vector<TCatConstraint> constraints;
    TTranslator::TQuery asQuery;
    if (stmt.AsQuery) {
        TTranslator translator(S, Sql);
        asQuery = translator.QueryOf(*stmt.AsQuery);
        for (size_t i = 0; i < asQuery.Columns.size(); ++i) {
            TCatColumn c;
            c.Name = i < stmt.Columns.size() ? stmt.Columns[i].Name.Name : asQuery.Columns[i].Name;
            c.Type = asQuery.Columns[i].Type;
            if (c.Type.IsNull()) {
                c.Type = TOraType::Varchar2(1);
            }
            c.Invisible = i < stmt.Columns.size() && stmt.Columns[i].Invisible;
            columns.push_back(c);
        }
    }
    std::optional<TCatUserType> rowType;
    if (stmt.OfType) {
        rowType = UserTypeOf(stmt.OfType->Schema, stmt.OfType->Name, stmt.OfType->Offset);
        ObjectTableColumns(stmt, owner, columns);
    }
    for (const TColumnDef &def : stmt.Columns) {
        if (stmt.AsQuery) {
            continue;
        }
        if (stmt.OfType) {
            // an object table's column list only adds constraints and defaults to its attributes
            auto it = std::find_if(columns.begin(), columns.end(), [&](const TCatColumn &c) { return c.Name == def.Name.Name; });
            if (it == columns.end() || it->Hidden || def.Type) {
                DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(def.Name.Name), def.Name.Offset);
            }
            if (def.HasDefault) {
                CheckColumnDefault(def);
                it->Default = def.DefaultText.trimmed();
            }
            continue;
        }
        for (const TCatColumn &existing : columns) {
            if (existing.Name == def.Name.Name) {
                DdlFail(957, QStringLiteral("duplicate column name"), def.Name.Offset);
            }
        }
        TCatColumn c;
        c.Name = def.Name.Name;
        c.Invisible = def.Invisible;
        if (def.VirtualExpr) {
            // typed and checked once every column is known
            c.Virtual = true;
            c.Default = def.VirtualText.trimmed();
            if (stmt.GlobalTemporary || stmt.Private) {
                DdlFail(54010, QStringLiteral("expression column is not supported for a temporary table"), def.Offset);
            }
            columns.push_back(c);
            continue;
        }
        if (!def.Type) {
            DdlFail(902, QStringLiteral("invalid datatype"), def.Offset);
        }
        c.Type = ColumnTypeOf(def);
        CheckColumnDefault(def);
        c.Default = def.HasDefault ? def.DefaultText.trimmed() : QString();
        if (def.Identity != TIdentityKind::ikNone) {
            CheckIdentityColumn(def, c.Type, columns);
            c.Identity = IdentityGenerationOf(def);
            c.IdentitySequence = CreateIdentitySequence(owner, def.IdentityOptions);
        }
        columns.push_back(c);
    }
    for (const TColumnDef &def : stmt.Columns) {
        if (!def.VirtualExpr || stmt.AsQuery) {
            continue;
        }
        for (TCatColumn &c : columns) {
            if (c.Name == def.Name.Name) {
                VirtualColumnOf(*def.VirtualExpr, def.Offset, def.Type, c, columns, owner, name);
            }
        }
    }
    if (std::any_of(stmt.Physical.Clauses.begin(), stmt.Physical.Clauses.end(),
                    [](const TPhysicalClause &c) { return c.Keyword == QLatin1String("ROW ARCHIVAL"); })) {
        columns.push_back(TCatalog::ArchiveStateColumn());
    }
    if (!columns.empty() && std::all_of(columns.begin(), columns.end(), [](const TCatColumn &c) { return c.Invisible || c.Hidden; })) {
        DdlFail(54039, QStringLiteral("table must have at least one column that is not invisible"), stmt.Offset);
    }
    std::vector<std::pair<const TConstraintDef *, QStringList>> refConstraints;
    for (const TColumnDef &def : stmt.Columns) {
        for (const TConstraintDef &k : def.Constraints) {
            if (k.Kind == TConstraintKind::ckNotNull) {
                for (TCatColumn &c : columns) {
                    if (c.Name == def.Name.Name) {
                        c.Nullable = false;
                        c.NotNullName = k.Name.Name;
                    }
                }
            } else if (RefConstraint(k, {def.Name.Name}, columns, 0, owner, name)) {
                refConstraints.push_back({&k, {def.Name.Name}});
            } else if (k.Kind != TConstraintKind::ckNull) {
                constraints.push_back(ConstraintOf(k, {def.Name.Name}, owner, name, columns));
            }
        }
    }
    for (const TConstraintDef &k : stmt.Constraints) {
        QStringList cols;
        for (const TIdent &c : k.Columns) {
            if (std::none_of(columns.begin(), columns.end(), [&](const TCatColumn &cc) { return cc.Name == c.Name; })) {
                DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(c.Name), c.Offset);
            }
            cols << c.Name;
        }
        if (RefConstraint(k, cols, columns, 0, owner, name)) {
            refConstraints.push_back({&k, cols});
            continue;
        }
        constraints.push_back(ConstraintOf(k, cols, owner, name, columns));
    }
    QStringList physical;
    for (const TPhysicalClause &c : stmt.Physical.Clauses) {
        physical << c.Text;
    }
    if (stmt.Physical.Partitioning) {
        physical << stmt.Physical.Partitioning->Text;
    }
    CheckNestedTables(stmt.Physical, columns, owner);
    if (rowType) {
        // object identifiers are unique, and DEREF finds a row by its identifier
        TCatConstraint oid;
        oid.Type = QStringLiteral("U");
        oid.Columns = {QStringLiteral("SYS_NC_OID$")};
        constraints.push_back(oid);
    }
    // An index-organized table is kept in its primary key's order: it needs one.
    const bool indexOrganized = stmt.Physical.Organization == QLatin1String("INDEX");
    if (indexOrganized && std::none_of(constraints.begin(), constraints.end(),
                                       [](const TCatConstraint &k) { return k.Type == QLatin1String("P"); })) {
        DdlFail(25175, QStringLiteral("no PRIMARY KEY constraint found"), stmt.Offset);
    }
    long long id = 0;
    try {
        id = Cat.CreateTable(owner, name, columns, constraints, physical.join(QLatin1Char(' ')));
    } catch (const EEngineError &e) {
        VirtualColumnFailure(e);
        throw;
    }
    RecordNestedTables(id, stmt.Physical);
    RecordLobStorage(id, stmt.Physical, columns);
    bool notNullStates = false;
    for (const TColumnDef &def : stmt.Columns) {
        for (const TConstraintDef &k : def.Constraints) {
            RecordKeyIndexTablespace(id, k);
            if (k.Kind == TConstraintKind::ckNotNull && !stmt.AsQuery
                && (k.Enabled || k.Validated || k.Deferrable || k.InitiallyDeferred || k.Rely)) {
                // NOT NULL with its state: a disabled one checks nothing, a deferrable one is a
                // check that can wait for COMMIT.
                const bool enabled = k.Enabled.value_or(true);
                TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_constraints SET status = ?, validated = ?, \"deferrable\" = ?, "
                                                    "\"deferred\" = ?, rely = ? WHERE obj_id = ? AND not_null_column = ?"));
                upd.Bind(1, enabled ? "ENABLED" : "DISABLED")
                    .Bind(2, k.Validated.value_or(enabled) ? "VALIDATED" : "NOT VALIDATED")
                    .Bind(3, k.Deferrable.value_or(false) ? "DEFERRABLE" : "NOT DEFERRABLE")
                    .Bind(4, k.InitiallyDeferred.value_or(false) ? "DEFERRED" : "IMMEDIATE")
                    .Bind(5, k.Rely.value_or(false) ? QVariant(QStringLiteral("RELY")) : QVariant())
                    .Bind(6, id)
                    .Bind(7, def.Name.Name)
                    .Run();
                if (!enabled) {
                    TSqlStmt col(S.Conn, QStringLiteral("UPDATE brv_columns SET nullable = 'Y' WHERE obj_id = ? AND column_name = ?"));
                    col.Bind(1, id).Bind(2, def.Name.Name).Run();
                }
                notNullStates = notNullStates || !enabled || k.Deferrable.value_or(false);
            }
        }
    }
    if (notNullStates) {
        Cat.RebuildTable(id);
    }
    for (const TConstraintDef &k : stmt.Constraints) {
        RecordKeyIndexTablespace(id, k);
    }
    for (const auto &[k, cols] : refConstraints) {
        RefConstraint(*k, cols, columns, id, owner, name);
    }
    if (!refConstraints.empty()) {
        Cat.CreateScopeGuards(id);
    }
    if (rowType) {
        Cat.SetObjectTable(id, rowType->Owner, rowType->Name);
    }
    if (stmt.Physical.Partitioning) {
        CreateTablePartitions(S, id, stmt.Physical.Partitioning->Text, stmt.Physical.Partitioning->Offset);
    }
    if (stmt.GlobalTemporary) {
        SqlExec(S.Conn, QStringLiteral("UPDATE brv_objects SET temporary = 'Y' WHERE obj_id = %1").arg(id));
    }
    if (stmt.GlobalTemporary || stmt.Private) {
        // ON COMMIT PRESERVE ROWS keeps the rows for the session; DELETE ROWS, the default, for
        // the transaction
        TSqlStmt duration(S.Conn, QStringLiteral("UPDATE brv_tables SET duration = ? WHERE obj_id = ?"));
        duration.Bind(1, stmt.OnCommit == TOnCommit::ocPreserveRows ? "SYS$SESSION" : "SYS$TRANSACTION").Bind(2, id).Run();
    }
    RecordSegmentStorage(S.Conn, id, stmt.Physical.Clauses, false);
    if (indexOrganized) {
        // the share of a block one row may take before the rest goes to an overflow segment
        int threshold = 50;
        for (const TPhysicalClause &c : stmt.Physical.Clauses) {
            if (c.Keyword == QLatin1String("PCTTHRESHOLD")) {
                bool ok = false;
                const int given = c.Text.simplified().section(QLatin1Char(' '), 1, 1).toInt(&ok);
                if (ok) {
                    threshold = given;
                }
            }
        }
        TSqlStmt iot(S.Conn, QStringLiteral("UPDATE brv_tables SET iot_type = 'IOT', pct_threshold = ? WHERE obj_id = ?"));
        iot.Bind(1, threshold).Bind(2, id).Run();
    }
    for (const TPhysicalClause &c : stmt.Physical.Clauses) {
        if (c.Keyword == QLatin1String("ENABLE ROW MOVEMENT")) {
            SqlExec(S.Conn, QStringLiteral("UPDATE brv_tables SET row_movement = 'ENABLED' WHERE obj_id = %1").arg(id));
        }
    }
    QString tablespace = stmt.Physical.Tablespace;
    if (indexOrganized) {
        // TABLESPACE after OVERFLOW is the overflow segment's (which is not kept): the table's is
        // the one written before it
        bool overflow = false;
        QString before;
        for (const TPhysicalClause &c : stmt.Physical.Clauses) {
            if (c.Keyword == QLatin1String("OVERFLOW")) {
                overflow = true;
                break;
            }
            if (c.Keyword == QLatin1String("TABLESPACE")) {
                QString word = c.Text.simplified().section(QLatin1Char(' '), 1);
                if (word.startsWith(QLatin1String("SET "), Qt::CaseInsensitive)) {
                    word = word.mid(4);
                }
                before = word.startsWith(QLatin1Char('"')) ? word.mid(1, word.size() - 2) : word.toUpper();
            }
        }
        if (overflow) {
            tablespace = before;
        }
    }
    if (!tablespace.isEmpty()) {
        TSqlStmt ts(S.Conn, QStringLiteral("UPDATE brv_tables SET tablespace_name = ? WHERE obj_id = ?"));
        ts.Bind(1, tablespace).Bind(2, id).Run();
    }
    // an external table's query (a Data Pump unload) writes its rows to the dump file, which
    // this engine never writes: the table keeps none
    if (stmt.AsQuery && stmt.Physical.Organization != QLatin1String("EXTERNAL")) {
        const auto table = Cat.FindObject(id);
        QStringList names, values;
        const std::vector<TCatColumn> stored = Cat.TableColumns(id);
        for (size_t i = 0; i < stored.size(); ++i) {
            if (stored[i].Hidden) {
                continue; // ORA_ARCHIVE_STATE of ROW ARCHIVAL: set below
            }
            names << SqlIdent(stored[i].SqliteName);
            values << QStringLiteral("brv_s.brv_%1").arg(i + 1);
        }
        TTranslator translator(S, Sql);
        const TTranslator::TQuery q = translator.QueryOf(*stmt.AsQuery);
        QString select = q.Sql;
        // The query names its columns; read them by position.
        SqlExec(S.Conn, QStringLiteral("INSERT INTO %1(%2) SELECT * FROM (%3)")
                            .arg(SqlIdent(table->SqliteName), names.join(QStringLiteral(", ")), select));
        if (Cat.HasRowArchival(id)) {
            SqlExec(S.Conn, QStringLiteral("UPDATE %1 SET %2 = '0'")
                                .arg(SqlIdent(table->SqliteName), SqlIdent(QLatin1String(kArchiveStateColumn))));
        }
    }
    RecordTableKind(id, stmt);
}

namespace {

std::vector<long long> TableDependentIds(sqlite3 *db, const char *catalogue, long long tableId)
{
    std::vector<long long> ids;
    TSqlStmt find(db, QStringLiteral("SELECT obj_id FROM %1 WHERE table_obj_id = ? ORDER BY obj_id").arg(QLatin1String(catalogue)));
    find.Bind(1, tableId);
    while (find.Step()) {
        ids.push_back(find.Int(0));
    }
    return ids;
}

} // namespace

std::vector<long long> TDdlRunner::TableTriggerIds(long long tableId) const
{
    return TableDependentIds(S.Conn, "brv_triggers", tableId);
}

std::vector<long long> TDdlRunner::TableIndexIds(long long tableId) const
{
    return TableDependentIds(S.Conn, "brv_indexes", tableId);
}

// A table dropped into the recycle bin keeps its triggers there, as Oracle does: each under a
// BIN$ name of its own, bound to the table's recycle bin name (so that a new table of the old
// name does not take them), back with the table at FLASHBACK TABLE .. TO BEFORE DROP.
void TDdlRunner::RecycleTriggers(const TObjectRef &table, const QString &tableBinName, const QString &dropTime)
{
    for (long long id : TableTriggerIds(table.ObjectId)) {
        const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 36).toUpper();
        const QString binName = QStringLiteral("BIN$%1==$0").arg(QString::fromLatin1(random.leftJustified(22, 'A').left(22)));
        TSqlStmt(S.Conn, QStringLiteral("INSERT INTO brv_recyclebin(obj_id, owner, object_name, original_name, operation, type, "
                                        "createtime, droptime, can_undrop, base_object, purge_object) SELECT obj_id, owner, ?, "
                                        "object_name, 'DROP', 'TRIGGER', created, ?, 'NO', ?, obj_id FROM brv_objects WHERE obj_id = ?"))
            .BindAll({binName, dropTime, table.ObjectId, id})
            .Run();
        TSqlStmt(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ? WHERE obj_id = ?")).BindAll({binName, id}).Run();
        TSqlStmt(S.Conn, QStringLiteral("UPDATE brv_triggers SET trigger_name = ?, table_name = ? WHERE obj_id = ?"))
            .BindAll({binName, tableBinName, id})
            .Run();
    }
}

void TDdlRunner::DropTableObjects(const TObjectRef &table, bool purge)
{
    // Foreign keys of other tables that point here stop the drop unless CASCADE CONSTRAINTS
    // removed them before; the table's own foreign keys go with it.
    TSqlStmt own(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ? AND constraint_type = 'R'"));
    own.Bind(1, table.ObjectId);
    QList<long long> fks;
    while (own.Step()) {
        fks << own.Int(0);
    }
    for (long long id : fks) {
        for (const char *suffix : {"ci", "cu", "pd", "pu"}) {
            SqlExec(S.Conn, QStringLiteral("DROP TRIGGER IF EXISTS brv_fk_%1_%2").arg(id).arg(QLatin1String(suffix)));
        }
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id = %1; DELETE FROM brv_constraints WHERE con_id = %1").arg(id));
    }
    if (!purge) {
        const QString now = TCatalog::Now();
        const QByteArray random = QByteArray::number(QRandomGenerator::global()->generate64(), 36).toUpper();
        const QString binName = QStringLiteral("BIN$%1==$0").arg(QString::fromLatin1(random.leftJustified(22, 'A').left(22)));
        TSqlStmt bin(S.Conn, QStringLiteral("INSERT INTO brv_recyclebin(obj_id, owner, object_name, original_name, operation, "
                                            "type, ts_name, createtime, droptime, base_object, purge_object) "
                                            "SELECT obj_id, owner, ?, object_name, 'DROP', 'TABLE', ?, created, ?, obj_id, obj_id "
                                            "FROM brv_objects WHERE obj_id = ?"));
        bin.Bind(1, binName).Bind(2, SegmentTablespace(S.Conn, table.ObjectId)).Bind(3, now).Bind(4, table.ObjectId).Run();
        TSqlStmt ren(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ? WHERE obj_id = ?"));
        ren.Bind(1, binName).Bind(2, table.ObjectId).Run();
        RecycleIndexes(S.Conn, table.ObjectId, now);
        RecycleTriggers(table, binName, now);
        // Its constraints take recycle bin names too, as Oracle's do, so that a new table may
        // use the old names; they keep them when the table comes back.
        TSqlStmt con(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ?"));
        con.Bind(1, table.ObjectId);
        std::vector<long long> constraints;
        while (con.Step()) {
            constraints.push_back(con.Int(0));
        }
        for (long long id : constraints) {
            const QByteArray bits = QByteArray::number(QRandomGenerator::global()->generate64(), 36).toUpper();
            TSqlStmt(S.Conn, QStringLiteral("UPDATE brv_constraints SET constraint_name = ? WHERE con_id = ?"))
                .BindAll({QStringLiteral("BIN$%1==$0").arg(QString::fromLatin1(bits.leftJustified(22, 'A').left(22))), id})
                .Run();
        }
        TSqlStmt drop(S.Conn, QStringLiteral("UPDATE brv_tables SET dropped = 'YES' WHERE obj_id = ?"));
        drop.Bind(1, table.ObjectId).Run();
        return;
    }
    // Purged: the SQLite table and every catalogue row go, its triggers (kept in the recycle bin
    // with it, or not yet gone) too.
    for (long long id : TableTriggerIds(table.ObjectId)) {
        PlsqlDropTrigger(S, id);
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_source WHERE obj_id = %1; DELETE FROM brv_errors WHERE obj_id = %1; "
                                       "DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_plsql WHERE obj_id = %1; "
                                       "DELETE FROM brv_trigger_cols WHERE obj_id = %1; DELETE FROM brv_triggers WHERE obj_id = %1; "
                                       "DELETE FROM brv_recyclebin WHERE obj_id = %1; DELETE FROM brv_objects WHERE obj_id = %1")
                            .arg(id));
    }
    for (long long index : TableIndexIds(table.ObjectId)) {
        DropPartitionsOf(S.Conn, index);
    }
    DropPartitionsOf(S.Conn, table.ObjectId);
    LobStoreDropTable(S.Conn, table.SqliteName);  // the pieces of its LOBs stored out of the row
    SqlExec(S.Conn, QStringLiteral("DROP TABLE IF EXISTS %1").arg(SqlIdent(table.SqliteName)));
    const QString id = QString::number(table.ObjectId);
    SqlExec(S.Conn, QStringLiteral(
        "DELETE FROM brv_cons_columns WHERE con_id IN (SELECT con_id FROM brv_constraints WHERE obj_id = %1);"
        "DELETE FROM brv_constraints WHERE obj_id = %1;"
        "DELETE FROM brv_ind_columns WHERE obj_id IN (SELECT obj_id FROM brv_indexes WHERE table_obj_id = %1);"
        "DELETE FROM brv_objects WHERE obj_id IN (SELECT obj_id FROM brv_indexes WHERE table_obj_id = %1);"
        "DELETE FROM brv_indexes WHERE table_obj_id = %1;"
        "DELETE FROM brv_objects WHERE obj_id IN (SELECT identity_seq FROM brv_columns WHERE obj_id = %1);"
        "DELETE FROM brv_sequences WHERE obj_id IN (SELECT identity_seq FROM brv_columns WHERE obj_id = %1);"
        "DELETE FROM brv_columns WHERE obj_id = %1; DELETE FROM brv_tables WHERE obj_id = %1;"
        "DELETE FROM brv_nested_tables WHERE obj_id = %1; DELETE FROM brv_object_tables WHERE obj_id = %1;"
        "DELETE FROM brv_lob_storage WHERE obj_id = %1;"
        "DELETE FROM brv_ref_columns WHERE obj_id = %1;"
        "DELETE FROM brv_comments WHERE obj_id = %1; DELETE FROM brv_tab_privs WHERE obj_id = %1;"
        "DELETE FROM brv_recyclebin WHERE obj_id = %1 OR base_object = %1; DELETE FROM brv_objects WHERE obj_id = %1;").arg(id));
}

} // namespace engine
