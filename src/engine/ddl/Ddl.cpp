#include "engine/ddl/AdminStatements.h"
#include "engine/translate/Operators.h"
#include "engine/ddl/Ddl.h"
#include "engine/storage/LobStore.h"
#include "engine/plsql/Directories.h"

#include "engine/storage/Catalog.h"
#include "engine/translate/ColumnPrivileges.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/ddl/Partitions.h"
#include "engine/storage/Password.h"
#include "engine/exec/QueryCache.h"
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

namespace engine {

namespace {

void RecordViewDependencies(sqlite3 *db, long long viewId, const QString &owner, const QString &name,
                            const std::map<QString, QStringList> &aliases);
bool CompileView(TSessionImpl &s, long long viewId, TEngineError *reason);
// The compile error of a view in the errors dictionary (type VIEW), its line and column counted
// in the view's query text; Offset is the error's offset in that text (-1: line 1, column 1).
// Without an error the view's rows are removed.
void RecordViewError(sqlite3 *db, long long viewId, const QString &queryText, const EEngineError *error, int offset);

class TDdlRunner {
public:
    TDdlRunner(TSessionImpl &session, const QString &sql) : S(session), Cat(session.Conn), Sql(sql) {}

    void Run(const TStatementNode &statement);
    // ALTER VIEW .. COMPILE left the view with errors: the statement reports so once committed.
    bool CompiledWithErrors = false;
    // Rows for exceptions tables (EXCEPTIONS INTO), written even when the statement fails.
    std::vector<TExceptionRows> PendingExceptions;

private:
    QString OwnerOf(const TIdent &schema) const { return schema.IsEmpty() ? S.Schema : schema.Name; }
    void RequirePrivilege(const QString &owner, const QString &own, const QString &any, int offset);
    void RequireFreeName(const QString &owner, const QString &name, int offset);
    TObjectRef RequireTable(const TObjectName &name, const QString &privilege);
    TOraType TypeOf(const TTypeSpec &spec);
    // An object or collection type named in DDL (ORA-00902 when there is none).
    TCatUserType UserTypeOf(const TIdent &schema, const TIdent &name, int offset);
    // NESTED TABLE / VARRAY storage clauses checked against the columns (ORA-22913, ORA-22912).
    void CheckNestedTables(const TPhysicalProperties &physical, const std::vector<TCatColumn> &columns, const QString &owner);
    void RecordNestedTables(long long tableId, const TPhysicalProperties &physical);
    void ObjectTableColumns(const TCreateTableStmt &stmt, const QString &owner, std::vector<TCatColumn> &columns);
    // SCOPE FOR (c) IS t and REF (c) WITH ROWID on a REF column: checked, then recorded
    // (USER_REFS); true when the constraint was one of them.
    bool RefConstraint(const TConstraintDef &k, const QStringList &names, const std::vector<TCatColumn> &columns,
                       long long tableId, const QString &owner, const QString &table);
    TOraType ColumnTypeOf(const TColumnDef &def);
    long long CreateIdentitySequence(const QString &owner, const TSequenceOptions &options);
    TCatConstraint ConstraintOf(const TConstraintDef &c, const QStringList &columns, const QString &owner,
                                const QString &table, const std::vector<TCatColumn> &tableColumns);
    void DropTableObjects(const TObjectRef &table, bool purge);
    // Fills in a virtual column (type, expression as SQLite computes it) from its expression,
    // which may name the table's other, stored columns only.
    void VirtualColumnOf(const TExprNode &expr, int offset, const std::optional<TTypeSpec> &declared, TCatColumn &column,
                         const std::vector<TCatColumn> &columns, const QString &owner, const QString &table);

    void CreateTable(const TCreateTableStmt &stmt);
    void AlterTable(const TAlterTableStmt &stmt);
    void AlterTableClauses(const TObjectRef &table, const TAlterTableAction &a);
    // Records a primary or unique key's USING INDEX TABLESPACE ts (checked) for its index.
    void RecordKeyIndexTablespace(long long tableId, const TConstraintDef &c);
    // The constraint an ALTER TABLE action names: by name, PRIMARY KEY or UNIQUE (columns); the
    // error Oracle gives for each when there is none.
    QVariant ConstraintOfAction(long long tableId, const TAlterTableAction &a);
    // The constraint just added to or enabled on the table, with its state: checked against the
    // rows unless NOVALIDATE or DISABLE.
    void ValidateNewState(long long conId, const TConstraintDef &c, int offset);
    void Drop(const TDropStmt &stmt);
    void CreateIndex(const TCreateIndexStmt &stmt);
    void CreateView(const TCreateViewStmt &stmt);
    void AlterView(const TAlterViewStmt &stmt);
    void RecordCheckOption(const TCreateViewStmt &stmt, const QString &owner, long long viewId);
    void CreateSequence(const TSequenceOptions &options, const QString &owner, const QString &name);
    void AlterSequence(const TAlterSequenceStmt &stmt);
    void CreateSynonym(const TCreateSynonymStmt &stmt);
    void Comment(const TCommentStmt &stmt);
    void Truncate(const TTruncateStmt &stmt);
    void Rename(const TRenameStmt &stmt);
    void User(const TUserStmt &stmt, bool create);
    void Role(const TRoleStmt &stmt);
    void Grant(const TGrantStmt &stmt, bool revoke);
    void RevokeObjectPrivileges(long long objectId, const QStringList &grantees, const QStringList &privileges,
                                const TGrantStmt &stmt);
    void Flashback(const TFlashbackTableStmt &stmt);
    void Purge(const TPurgeStmt &stmt);

    TSessionImpl &S;
    TCatalog Cat;
    QString Sql;
};

[[noreturn]] void DdlFail(int code, const QString &text, int offset = -1)
{
    throw EEngineError(code, text, offset);
}

// The state clauses an ALTER TABLE action gives for a constraint (ENABLE .. , MODIFY CONSTRAINT ..).
TConstraintDef StateOf(const TAlterTableAction &a)
{
    TConstraintDef state;
    if (!a.Constraints.empty()) {
        const TConstraintDef &c = a.Constraints.front();
        state.Enabled = c.Enabled;
        state.Validated = c.Validated;
        state.Deferrable = c.Deferrable;
        state.InitiallyDeferred = c.InitiallyDeferred;
        state.Rely = c.Rely;
        state.ExceptionsInto = c.ExceptionsInto;
    }
    return state;
}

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

TObjectRef TDdlRunner::RequireTable(const TObjectName &name, const QString &privilege)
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
        TTranslator::CheckObjectPrivilege(S, obj->ObjectId, obj->Owner, QStringLiteral("ALTER"), name.Offset);
    }
    return *obj;
}

// A column's type with its collation: COLLATE on a character column makes its comparisons and
// ordering case-insensitive (BINARY_CI) or also accent-insensitive (BINARY_AI).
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

long long TDdlRunner::CreateIdentitySequence(const QString &owner, const TSequenceOptions &options)
{
    const long long start = options.StartWith ? options.StartWith->toLongLong() : 1;
    const long long increment = options.IncrementBy ? options.IncrementBy->toLongLong() : 1;
    const QString name = QStringLiteral("ISEQ$$_%1").arg(SqlScalar(S.Conn, QStringLiteral("SELECT value FROM brv_meta WHERE key = 'next_object_id'")).toLongLong() + 1);
    const long long id = Cat.CreateSequence(owner, name, start, increment, options.MinValue ? options.MinValue->toLongLong() : 1,
                                            options.MaxValue ? *options.MaxValue : QStringLiteral("9999999999999999999999999999"),
                                            options.Cycle.value_or(false),
                                            options.NoCache ? 0 : (options.Cache ? options.Cache->toInt() : 20));
    SqlExec(S.Conn, QStringLiteral("UPDATE brv_objects SET generated = 'Y' WHERE obj_id = %1").arg(id));
    return id;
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
            const TColumnPrivilegeScope columnScope(k.RefColumns);
            TTranslator::CheckObjectPrivilege(S, parent->ObjectId, parent->Owner, QStringLiteral("REFERENCES"),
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

// The columns a stored expression names (upper-cased as the parser reads them).
QStringList ColumnsNamedIn(const QString &expressionText)
{
    QStringList names;
    const TExprParseResult parsed = ParseExpression(expressionText);
    if (!parsed.Expr) {
        return names;
    }
    VisitTree(parsed.Expr.get(), [&](const TNode *node) {
        if (const auto *ref = node->As<TColumnRefExpr>(); ref && !ref->Star && ref->Pseudo == TPseudoColumn::pcNone && !ref->Parts.empty()) {
            names << ref->Parts.back().Name;
        }
    });
    return names;
}

// An expression with every reference to a column written with the column's new name.
QString RenamedInExpression(const QString &expressionText, const QString &oldName, const QString &newName)
{
    const TExprParseResult parsed = ParseExpression(expressionText);
    if (!parsed.Expr) {
        return expressionText;
    }
    std::vector<TIdent> refs;
    VisitTree(parsed.Expr.get(), [&](const TNode *node) {
        if (const auto *ref = node->As<TColumnRefExpr>(); ref && !ref->Star && ref->Pseudo == TPseudoColumn::pcNone
                                                            && !ref->Parts.empty() && ref->Parts.back().Name == oldName) {
            refs.push_back(ref->Parts.back());
        }
    });
    std::sort(refs.begin(), refs.end(), [](const TIdent &a, const TIdent &b) { return a.Offset > b.Offset; });
    QString text = expressionText;
    for (const TIdent &r : refs) {
        if (r.Offset >= 0 && r.Length > 0) {
            text.replace(r.Offset, r.Length, QLatin1Char('"') + newName + QLatin1Char('"'));
        }
    }
    return text;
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
        c.Default = def.HasDefault ? def.DefaultText.trimmed() : QString();
        if (def.Identity != TIdentityKind::ikNone) {
            c.Identity = def.Identity == TIdentityKind::ikAlways ? QStringLiteral("ALWAYS")
                         : def.IdentityOnNull                    ? QStringLiteral("BY DEFAULT ON NULL")
                                                                 : QStringLiteral("BY DEFAULT");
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
    long long id = 0;
    try {
        id = Cat.CreateTable(owner, name, columns, constraints, physical.join(QLatin1Char(' ')));
    } catch (const EEngineError &e) {
        VirtualColumnFailure(e);
        throw;
    }
    RecordNestedTables(id, stmt.Physical);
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
    for (const TPhysicalClause &c : stmt.Physical.Clauses) {
        if (c.Keyword == QLatin1String("ENABLE ROW MOVEMENT")) {
            SqlExec(S.Conn, QStringLiteral("UPDATE brv_tables SET row_movement = 'ENABLED' WHERE obj_id = %1").arg(id));
        }
    }
    if (!stmt.Physical.Tablespace.isEmpty()) {
        TSqlStmt ts(S.Conn, QStringLiteral("UPDATE brv_tables SET tablespace_name = ? WHERE obj_id = ?"));
        ts.Bind(1, stmt.Physical.Tablespace).Bind(2, id).Run();
    }
    if (stmt.AsQuery) {
        const auto table = Cat.FindObject(id);
        QStringList names, values;
        const std::vector<TCatColumn> stored = Cat.TableColumns(id);
        for (size_t i = 0; i < stored.size(); ++i) {
            names << SqlIdent(stored[i].SqliteName);
            values << QStringLiteral("brv_s.brv_%1").arg(i + 1);
        }
        TTranslator translator(S, Sql);
        const TTranslator::TQuery q = translator.QueryOf(*stmt.AsQuery);
        QString select = q.Sql;
        // The query names its columns; read them by position.
        SqlExec(S.Conn, QStringLiteral("INSERT INTO %1(%2) SELECT * FROM (%3)")
                            .arg(SqlIdent(table->SqliteName), names.join(QStringLiteral(", ")), select));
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
                                            "SELECT obj_id, owner, ?, object_name, 'DROP', 'TABLE', 'USERS', created, ?, obj_id, obj_id "
                                            "FROM brv_objects WHERE obj_id = ?"));
        bin.Bind(1, binName).Bind(2, now).Bind(3, table.ObjectId).Run();
        TSqlStmt ren(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ? WHERE obj_id = ?"));
        ren.Bind(1, binName).Bind(2, table.ObjectId).Run();
        TSqlStmt drop(S.Conn, QStringLiteral("UPDATE brv_tables SET dropped = 'YES' WHERE obj_id = ?"));
        drop.Bind(1, table.ObjectId).Run();
        return;
    }
    // Purged: the SQLite table and every catalogue row go.
    {
        std::vector<long long> indexes;
        TSqlStmt idx(S.Conn, QStringLiteral("SELECT obj_id FROM brv_indexes WHERE table_obj_id = ?"));
        idx.Bind(1, table.ObjectId);
        while (idx.Step()) {
            indexes.push_back(idx.Int(0));
        }
        idx.Reset();
        for (long long index : indexes) {
            DropPartitionsOf(S.Conn, index);
        }
        DropPartitionsOf(S.Conn, table.ObjectId);
    }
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
        "DELETE FROM brv_ref_columns WHERE obj_id = %1;"
        "DELETE FROM brv_comments WHERE obj_id = %1; DELETE FROM brv_tab_privs WHERE obj_id = %1;"
        "DELETE FROM brv_recyclebin WHERE obj_id = %1; DELETE FROM brv_objects WHERE obj_id = %1;").arg(id));
}

void TDdlRunner::Drop(const TDropStmt &stmt)
{
    const QString type = stmt.ObjectType;
    const QString owner = stmt.Public ? QStringLiteral("PUBLIC") : OwnerOf(stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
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
        find.Reset(); // SQLite refuses to drop an index while a statement still reads the catalogue
        RequirePrivilege(owner, {}, QStringLiteral("DROP ANY INDEX"), stmt.Offset);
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
        SqlExec(S.Conn, QStringLiteral("DROP VIEW IF EXISTS %1").arg(SqlIdent(obj->SqliteName)));
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_views WHERE obj_id = %1; DELETE FROM brv_columns WHERE obj_id = %1; "
                                       "DELETE FROM brv_constraints WHERE obj_id = %1 AND constraint_type = 'V'; "
                                       "DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_plsql WHERE obj_id = %1;")
                            .arg(obj->ObjectId));
    } else if (type == QLatin1String("SEQUENCE")) {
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
    const TObjectRef table = RequireTable(stmt.Table, QStringLiteral("CREATE ANY INDEX"));
    const QString owner = stmt.Name.Schema.IsEmpty() ? table.Owner : stmt.Name.Schema.Name;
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
    const long long id = Cat.AddObject(owner, name, QStringLiteral("INDEX"), sqliteName);
    QStringList physical;
    for (const TPhysicalClause &c : stmt.Physical.Clauses) {
        physical << c.Text;
    }
    TSqlStmt idx(S.Conn, QStringLiteral("INSERT INTO brv_indexes(obj_id, table_obj_id, uniqueness, index_type, physical, "
                                        "tablespace_name) VALUES(?, ?, ?, ?, ?, ?)"));
    idx.Bind(1, id).Bind(2, table.ObjectId).Bind(3, stmt.Unique ? "UNIQUE" : "NONUNIQUE")
        .Bind(4, stmt.Bitmap ? "BITMAP" : functionBased ? "FUNCTION-BASED NORMAL" : "NORMAL")
        .Bind(5, physical.join(QLatin1Char(' ')))
        .Bind(6, stmt.Physical.Tablespace.isEmpty() ? QVariant() : QVariant(stmt.Physical.Tablespace)).Run();
    for (const TPhysicalClause &c : stmt.Physical.Clauses) {
        const QString word = c.Text.section(QLatin1Char(' '), 0, 0).section(QLatin1Char('('), 0, 0).toUpper();
        if (word == QLatin1String("LOCAL") || word == QLatin1String("GLOBAL")) {
            CreateIndexPartitions(S, id, table.ObjectId, c.Text, c.Offset);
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
    std::vector<TCatColumn> columns;
    QStringList names;
    for (size_t i = 0; i < q.Columns.size(); ++i) {
        TCatColumn c;
        c.Name = stmt.Columns.empty() ? q.Columns[i].Name : stmt.Columns[i].Name;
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
}

void TDdlRunner::AlterView(const TAlterViewStmt &stmt)
{
    const QString owner = OwnerOf(stmt.Name.Schema);
    const auto view = Cat.FindObject(owner, stmt.Name.Name.Name);
    if (!view || view->Type != QLatin1String("VIEW")) {
        DdlFail(942, QStringLiteral("table or view does not exist"), stmt.Name.Offset);
    }
    RequirePrivilege(owner, {}, QStringLiteral("ALTER ANY TABLE"), stmt.Name.Offset);
    CompiledWithErrors = !CompileView(S, view->ObjectId, nullptr);
}

// WITH CHECK OPTION is a constraint of type V on the view, as Oracle's dictionary shows it; DML
// through the view enforces it.
void TDdlRunner::RecordCheckOption(const TCreateViewStmt &stmt, const QString &owner, long long viewId)
{
    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_constraints WHERE obj_id = %1 AND constraint_type = 'V'").arg(viewId));
    if (!stmt.WithCheckOption) {
        return;
    }
    const QString conName = stmt.ConstraintName.IsEmpty() ? Cat.NewConstraintName() : stmt.ConstraintName.Name;
    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE owner = ? AND constraint_name = ?"), {owner, conName})
            .isValid()) {
        DdlFail(2264, QStringLiteral("name already used by an existing constraint"), stmt.ConstraintName.Offset);
    }
    TSqlStmt con(S.Conn, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, generated, "
                                        "last_change) VALUES(?, ?, 'V', ?, ?, ?)"));
    con.Bind(1, owner).Bind(2, conName).Bind(3, viewId).Bind(4, stmt.ConstraintName.IsEmpty() ? "GENERATED NAME" : "USER NAME")
        .Bind(5, TCatalog::Now()).Run();
}

void TDdlRunner::CreateSequence(const TSequenceOptions &o, const QString &owner, const QString &name)
{
    const long long increment = o.IncrementBy ? o.IncrementBy->toLongLong() : 1;
    if (increment == 0) {
        DdlFail(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
    }
    const QString minValue = o.MinValue ? *o.MinValue : (increment > 0 ? QStringLiteral("1") : QStringLiteral("-9999999999999999999999999999"));
    const QString maxValue = o.MaxValue ? *o.MaxValue : (increment > 0 ? QStringLiteral("9999999999999999999999999999") : QStringLiteral("-1"));
    const long long start = o.StartWith ? o.StartWith->toLongLong() : (increment > 0 ? minValue.toLongLong() : maxValue.toLongLong());
    if (o.MinValue && o.MaxValue && minValue.toLongLong() >= maxValue.toLongLong()) {
        DdlFail(4004, QStringLiteral("MINVALUE must be less than MAXVALUE"));
    }
    if (o.StartWith && start < minValue.toLongLong()) {
        DdlFail(4006, QStringLiteral("START WITH cannot be less than MINVALUE"));
    }
    const int cache = o.NoCache ? 0 : (o.Cache ? o.Cache->toInt() : 20);
    if (!o.NoCache && o.Cache && cache < 2) {
        DdlFail(4010, QStringLiteral("the number of values to CACHE must be greater than 1"));
    }
    Cat.CreateSequence(owner, name, start, increment, minValue.toLongLong(), maxValue, o.Cycle.value_or(false), cache,
                       o.Order.value_or(false));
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
    TSqlStmt cur(S.Conn, QStringLiteral("SELECT min_value, max_value, increment_by, cycle_flag, cache_size, last_number, order_flag "
                                        "FROM brv_sequences WHERE obj_id = ?"));
    cur.Bind(1, obj->ObjectId);
    if (!cur.Step()) {
        DdlFail(2289, QStringLiteral("sequence does not exist"), stmt.Name.Offset);
    }
    long long minValue = cur.Text(0).toLongLong();
    QString maxValue = cur.Text(1);
    long long increment = cur.Int(2);
    bool cycle = cur.Text(3) == QLatin1String("Y");
    long long cache = cur.Int(4);
    const long long persisted = cur.Int(5);
    bool order = cur.Text(6) == QLatin1String("Y");
    const long long oldIncrement = increment;
    cur.Reset();

    if (o.IncrementBy) {
        increment = o.IncrementBy->toLongLong();
        if (increment == 0) {
            DdlFail(4002, QStringLiteral("INCREMENT must be a non-zero integer"));
        }
    }
    if (o.MinValue) {
        minValue = o.MinValue->toLongLong();
    } else if (o.NoMinValue) {
        minValue = increment > 0 ? 1 : -999999999999999999LL;
    }
    if (o.MaxValue) {
        maxValue = *o.MaxValue;
    } else if (o.NoMaxValue) {
        maxValue = increment > 0 ? QStringLiteral("9999999999999999999999999999") : QStringLiteral("-1");
    }
    bool maxOk = false;
    const long long maxNumber = maxValue.toLongLong(&maxOk);
    if (maxOk && minValue >= maxNumber) {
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
    long long next = S.Db->TakeSequence(obj->ObjectId, persisted);
    if (o.Restart) {
        next = o.RestartWith ? o.RestartWith->toLongLong()
               : o.StartWith ? o.StartWith->toLongLong()
                             : (increment > 0 ? minValue : (maxOk ? maxNumber : -1));
    } else if (o.IncrementBy && next != persisted) {
        // The step changes from the last value handed out on.
        next = next - oldIncrement + increment;
    }
    if (!o.Restart && increment > 0 && maxOk && next - increment > maxNumber && o.MaxValue) {
        DdlFail(4009, QStringLiteral("MAXVALUE cannot be made to be less than the current value"));
    }
    if (!o.Restart && increment < 0 && next - increment < minValue && o.MinValue) {
        DdlFail(4007, QStringLiteral("MINVALUE cannot be made to exceed the current value"));
    }
    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_sequences SET min_value = ?, max_value = ?, increment_by = ?, cycle_flag = ?, "
                                        "cache_size = ?, last_number = ?, order_flag = ? WHERE obj_id = ?"));
    upd.Bind(1, QString::number(minValue)).Bind(2, maxValue).Bind(3, increment).Bind(4, cycle ? "Y" : "N")
        .Bind(5, cache).Bind(6, next).Bind(7, order ? "Y" : "N").Bind(8, obj->ObjectId).Run();
    SqlExec(S.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1 WHERE obj_id = %2").arg(SqlText(TCatalog::Now())).arg(obj->ObjectId));
    S.Db->ForgetSequence(obj->ObjectId);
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

void TDdlRunner::User(const TUserStmt &stmt, bool create)
{
    const QString name = stmt.Name.Name;
    const bool self = !create && name == S.User;
    if (!self) {
        RequirePrivilege({}, create ? QStringLiteral("CREATE USER") : QStringLiteral("ALTER USER"),
                         create ? QStringLiteral("CREATE USER") : QStringLiteral("ALTER USER"), stmt.Offset);
    }
    if (create) {
        if (Cat.UserExists(name) || Cat.RoleExists(name)) {
            DdlFail(1920, QStringLiteral("user name '%1' conflicts with another user or role name").arg(name), stmt.Name.Offset);
        }
        if (!stmt.Password && !stmt.PasswordValues) {
            DdlFail(988, QStringLiteral("missing or invalid password(s)"), stmt.Offset);
        }
        // IDENTIFIED BY VALUES takes a stored hash as DBMS_METADATA writes it, nothing else.
        static const QRegularExpression storedHash(QStringLiteral("^pbkdf2-sha256\\$[1-9][0-9]{0,6}\\$[0-9a-f]{2,128}\\$[0-9a-f]{64}$"));
        if (stmt.PasswordValues && !storedHash.match(*stmt.PasswordValues).hasMatch()) {
            DdlFail(2153, QStringLiteral("invalid VALUES password string"), stmt.Offset);
        }
        Cat.CreateUser(name, stmt.PasswordValues ? *stmt.PasswordValues
                                                 : HashPassword(*stmt.Password, S.Db->Settings.PasswordIterations),
                       stmt.AccountLocked.value_or(false));
    } else {
        if (!Cat.UserExists(name)) {
            DdlFail(1918, QStringLiteral("user '%1' does not exist").arg(name), stmt.Name.Offset);
        }
        if (stmt.Password) {
            if (self && !S.HasSystemPrivilege(QStringLiteral("ALTER USER"))) {
                // Changing one's own password needs the old one.
                const QString stored = SqlScalar(S.Conn, QStringLiteral("SELECT password FROM brv_users WHERE name = ?"), {name}).toString();
                if (!stmt.ReplacePassword) {
                    DdlFail(28221, QStringLiteral("REPLACE not specified"), stmt.Offset);
                }
                if (!VerifyPassword(*stmt.ReplacePassword, stored)) {
                    DdlFail(28008, QStringLiteral("invalid old password"), stmt.Offset);
                }
            }
            TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_users SET password = ? WHERE name = ?"));
            upd.Bind(1, HashPassword(*stmt.Password, S.Db->Settings.PasswordIterations)).Bind(2, name).Run();
        }
    }
    if (stmt.AccountLocked) {
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_users SET account_status = ?, lock_date = ? WHERE name = ?"));
        upd.Bind(1, *stmt.AccountLocked ? "LOCKED" : "OPEN")
            .Bind(2, *stmt.AccountLocked ? QVariant(TCatalog::Now()) : QVariant()).Bind(3, name).Run();
    }
    if (stmt.PasswordExpire) {
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_users SET expiry_date = ? WHERE name = ?"));
        upd.Bind(1, TCatalog::Now()).Bind(2, name).Run();
    }
    if (!stmt.DefaultTablespace.IsEmpty()) {
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_users SET default_tablespace = ? WHERE name = ?"));
        upd.Bind(1, stmt.DefaultTablespace.Name).Bind(2, name).Run();
    }
    if (!stmt.TemporaryTablespace.IsEmpty()) {
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_users SET temporary_tablespace = ? WHERE name = ?"));
        upd.Bind(1, stmt.TemporaryTablespace.Name).Bind(2, name).Run();
    }
}

void TDdlRunner::Role(const TRoleStmt &stmt)
{
    RequirePrivilege({}, QStringLiteral("CREATE ROLE"), QStringLiteral("CREATE ROLE"), stmt.Offset);
    if (Cat.UserExists(stmt.Name.Name) || Cat.RoleExists(stmt.Name.Name)) {
        DdlFail(1921, QStringLiteral("role name '%1' conflicts with another user or role name").arg(stmt.Name.Name), stmt.Name.Offset);
    }
    Cat.CreateRole(stmt.Name.Name);
    // The creator gets the role WITH ADMIN OPTION.
    Cat.GrantRole(S.User, stmt.Name.Name, true);
}

void TDdlRunner::Grant(const TGrantStmt &stmt, bool revoke)
{
    QStringList grantees;
    for (const TIdent &g : stmt.Grantees) {
        if (!Cat.UserExists(g.Name) && !Cat.RoleExists(g.Name)) {
            DdlFail(1917, QStringLiteral("user or role '%1' does not exist").arg(g.Name), g.Offset);
        }
        grantees << g.Name;
    }
    if (stmt.HasObject) {
        const bool directory = stmt.ObjectType == QLatin1String("DIRECTORY");
        const QString owner = directory ? QStringLiteral("SYS") : OwnerOf(stmt.Object.Schema);
        auto obj = Cat.FindObject(owner, stmt.Object.Name.Name);
        if (!obj && stmt.Object.Schema.IsEmpty() && !directory) {
            obj = Cat.FindObject(QStringLiteral("PUBLIC"), stmt.Object.Name.Name);
        }
        if (obj && obj->Type == QLatin1String("SYNONYM")) {
            // a grant through a synonym is a grant on the object it names
            TSqlStmt target(S.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ? AND "
                                                   "db_link IS NULL"));
            target.Bind(1, obj->ObjectId);
            if (target.Step()) {
                obj = Cat.FindObject(target.Text(0), target.Text(1));
            }
        }
        if (obj && directory != (obj->Type == QLatin1String("DIRECTORY"))) {
            obj.reset();
        }
        if (!obj) {
            DdlFail(942, QStringLiteral("table or view does not exist"), stmt.Object.Offset);
        }
        if (!revoke && obj->Owner != S.User && !S.HasSystemPrivilege(QStringLiteral("GRANT ANY OBJECT PRIVILEGE"))) {
            // The grantor needs the privileges WITH GRANT OPTION: on the whole object, or for a
            // column grant on each of its columns.
            for (const TPrivilege &p : stmt.Privileges) {
                if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs WHERE obj_id = ? AND grantee = ? AND "
                                                     "privilege = ? AND grantable = 'YES' AND column_name IS NULL"),
                              {obj->ObjectId, S.User, p.Name}).isValid()) {
                    continue;
                }
                bool columns = !p.Columns.empty();
                for (const TIdent &column : p.Columns) {
                    columns = columns && SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs WHERE obj_id = ? AND grantee = ? "
                                                                          "AND privilege = ? AND grantable = 'YES' AND column_name = ?"),
                                                   {obj->ObjectId, S.User, p.Name, column.Name}).isValid();
                }
                if (!columns) {
                    DdlFail(1031, QStringLiteral("insufficient privileges"), p.Offset);
                }
            }
        }
        // Column grants: UPDATE, INSERT and REFERENCES of named columns, revoked only with the
        // privilege on the whole table.
        std::vector<std::pair<QString, QStringList>> columnPrivileges;
        for (const TPrivilege &p : stmt.Privileges) {
            if (p.Columns.empty()) {
                continue;
            }
            if (revoke) {
                DdlFail(1750, QStringLiteral("UPDATE/REFERENCES may only be REVOKEd from the whole table, not by column"), p.Offset);
            }
            if (p.Name != QLatin1String("UPDATE") && p.Name != QLatin1String("INSERT") && p.Name != QLatin1String("REFERENCES")) {
                DdlFail(969, QStringLiteral("missing ON keyword"), p.Offset);
            }
            QStringList names;
            for (const TIdent &column : p.Columns) {
                if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ? AND unused = 'NO'"),
                               {obj->ObjectId, column.Name}).isValid()) {
                    DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(column.Name), column.Offset);
                }
                names << column.Name;
            }
            columnPrivileges.emplace_back(p.Name, names);
        }
        for (const QString &grantee : grantees) {
            for (const auto &[privilege, columns] : columnPrivileges) {
                for (const QString &column : columns) {
                    Cat.GrantObjectPrivilege(grantee, obj->ObjectId, privilege, S.User, stmt.WithGrantOption, column);
                }
            }
        }
        QStringList privileges;
        for (const TPrivilege &p : stmt.Privileges) {
            if (!p.Columns.empty()) {
                continue;
            }
            if ((p.Name == QLatin1String("ALL") || p.Name == QLatin1String("ALL PRIVILEGES")) && directory) {
                privileges << QStringList{QStringLiteral("READ"), QStringLiteral("WRITE"), QStringLiteral("EXECUTE")};
            } else if ((p.Name == QLatin1String("ALL") || p.Name == QLatin1String("ALL PRIVILEGES")) &&
                       obj->Type == QLatin1String("PACKAGE")) {
                privileges << QStringList{QStringLiteral("EXECUTE"), QStringLiteral("DEBUG")};
            } else if (p.Name == QLatin1String("ALL") || p.Name == QLatin1String("ALL PRIVILEGES")) {
                privileges << (obj->Type == QLatin1String("SEQUENCE")
                                   ? QStringList{QStringLiteral("ALTER"), QStringLiteral("SELECT")}
                                   : QStringList{QStringLiteral("ALTER"), QStringLiteral("DELETE"), QStringLiteral("INDEX"),
                                                 QStringLiteral("INSERT"), QStringLiteral("REFERENCES"), QStringLiteral("SELECT"),
                                                 QStringLiteral("UPDATE"), QStringLiteral("READ")});
            } else {
                privileges << p.Name;
            }
        }
        if (revoke) {
            RevokeObjectPrivileges(obj->ObjectId, grantees, privileges, stmt);
            return;
        }
        for (const QString &grantee : grantees) {
            for (const QString &p : privileges) {
                Cat.GrantObjectPrivilege(grantee, obj->ObjectId, p, S.User, stmt.WithGrantOption);
            }
        }
        return;
    }
    for (const TPrivilege &p : stmt.Privileges) {
        const bool isRole = Cat.RoleExists(p.Name);
        if (isRole) {
            const bool admin = SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_role_privs WHERE grantee = ? AND granted_role = ? "
                                                                "AND admin_option = 'YES'"), {S.User, p.Name}).isValid();
            if (!admin && !S.HasSystemPrivilege(QStringLiteral("GRANT ANY ROLE"))) {
                DdlFail(1031, QStringLiteral("insufficient privileges"), p.Offset);
            }
        } else {
            const bool admin = SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_sys_privs WHERE grantee = ? AND privilege = ? "
                                                                "AND admin_option = 'YES'"), {S.User, p.Name}).isValid();
            if (!admin && !S.HasSystemPrivilege(QStringLiteral("GRANT ANY PRIVILEGE"))) {
                DdlFail(1031, QStringLiteral("insufficient privileges"), p.Offset);
            }
        }
        for (const QString &grantee : grantees) {
            if (revoke) {
                TSqlStmt del(S.Conn, isRole ? QStringLiteral("DELETE FROM brv_role_privs WHERE grantee = ? AND granted_role = ?")
                                            : QStringLiteral("DELETE FROM brv_sys_privs WHERE grantee = ? AND privilege = ?"));
                if (del.Bind(1, grantee).Bind(2, p.Name).Run() == 0) {
                    DdlFail(isRole ? 1951 : 1952, isRole ? QStringLiteral("ROLE '%1' not granted to '%2'").arg(p.Name, grantee)
                                                         : QStringLiteral("system privileges not granted to '%1'").arg(grantee),
                            p.Offset);
                }
            } else if (isRole) {
                Cat.GrantRole(grantee, p.Name, stmt.WithAdminOption);
            } else {
                Cat.GrantSystemPrivilege(grantee, p.Name, stmt.WithAdminOption);
            }
        }
    }
}

// REVOKE of object privileges: each goes with the column grants of the same privilege; only the
// grants the user made are revoked (ORA-01927 when there is none). Grants the grantee made in
// turn with the grant option go too, as far as the grantee no longer holds the privilege with
// the grant option from another grantor.
void TDdlRunner::RevokeObjectPrivileges(long long objectId, const QStringList &grantees, const QStringList &privileges,
                                        const TGrantStmt &stmt)
{
    bool all = false;
    for (const TPrivilege &p : stmt.Privileges) {
        all = all || p.Name == QLatin1String("ALL") || p.Name == QLatin1String("ALL PRIVILEGES");
    }
    const std::function<int(const QString &, const QString &, const QString &, int)> revokeFrom =
        [&](const QString &grantor, const QString &grantee, const QString &privilege, int depth) {
            TSqlStmt del(S.Conn, QStringLiteral("DELETE FROM brv_tab_privs WHERE grantee = ? AND obj_id = ? AND privilege = ? AND "
                                                "grantor = ?"));
            const int removed = del.Bind(1, grantee).Bind(2, objectId).Bind(3, privilege).Bind(4, grantor).Run();
            if (removed == 0 || depth > 32) {
                return removed;
            }
            if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs WHERE grantee = ? AND obj_id = ? AND privilege = ? "
                                                 "AND grantable = 'YES'"),
                          {grantee, objectId, privilege}).isValid()) {
                return removed;
            }
            QStringList next;
            TSqlStmt made(S.Conn, QStringLiteral("SELECT DISTINCT grantee FROM brv_tab_privs WHERE grantor = ? AND obj_id = ? AND "
                                                 "privilege = ?"));
            made.Bind(1, grantee).Bind(2, objectId).Bind(3, privilege);
            while (made.Step()) {
                next << made.Text(0);
            }
            for (const QString &g : next) {
                revokeFrom(grantee, g, privilege, depth + 1);
            }
            return removed;
        };
    // GRANT ANY OBJECT PRIVILEGE revokes what the owner granted too
    const QString owner = SqlScalar(S.Conn, QStringLiteral("SELECT owner FROM brv_objects WHERE obj_id = ?"), {objectId}).toString();
    const bool anyObject = owner != S.User && S.HasSystemPrivilege(QStringLiteral("GRANT ANY OBJECT PRIVILEGE"));
    for (const QString &grantee : grantees) {
        int total = 0;
        for (const QString &privilege : privileges) {
            int removed = revokeFrom(S.User, grantee, privilege, 0);
            if (anyObject) {
                removed += revokeFrom(owner, grantee, privilege, 0);
            }
            if (removed == 0 && !all) {
                DdlFail(1927, QStringLiteral("cannot REVOKE privileges you did not grant"), stmt.Object.Offset);
            }
            total += removed;
        }
        if (all && total == 0) {
            DdlFail(1927, QStringLiteral("cannot REVOKE privileges you did not grant"), stmt.Object.Offset);
        }
    }
}

void TDdlRunner::Flashback(const TFlashbackTableStmt &stmt)
{
    if (!stmt.ToBeforeDrop) {
        DdlFail(3001, QStringLiteral("unimplemented feature"), stmt.Offset);
    }
    for (const TObjectName &name : stmt.Tables) {
        const QString owner = OwnerOf(name.Schema);
        TSqlStmt find(S.Conn, QStringLiteral("SELECT obj_id, original_name FROM brv_recyclebin WHERE owner = ?1 AND "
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
        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_recyclebin WHERE obj_id = %1; UPDATE brv_tables SET dropped = 'NO' "
                                       "WHERE obj_id = %1").arg(id));
        TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ? WHERE obj_id = ?"));
        upd.Bind(1, newName).Bind(2, id).Run();
    }
}

void TDdlRunner::Purge(const TPurgeStmt &stmt)
{
    TSqlStmt find(S.Conn, stmt.What == QLatin1String("TABLE")
                              ? QStringLiteral("SELECT obj_id FROM brv_recyclebin WHERE owner = ?1 AND (original_name = ?2 OR object_name = ?2) "
                                               "ORDER BY droptime LIMIT 1")
                          : stmt.What == QLatin1String("DBA_RECYCLEBIN") ? QStringLiteral("SELECT obj_id FROM brv_recyclebin WHERE ?1 IS NOT NULL OR ?2 IS NULL")
                                                                         : QStringLiteral("SELECT obj_id FROM brv_recyclebin WHERE owner = ?1 OR ?2 = 1"));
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

void TDdlRunner::AlterTable(const TAlterTableStmt &stmt)
{
    const TObjectRef table = RequireTable(stmt.Table, QStringLiteral("ALTER ANY TABLE"));
    const QString id = QString::number(table.ObjectId);
    for (const TAlterTableAction &a : stmt.Actions) {
        bool rebuild = false;
        switch (a.Kind) {
        case TAlterTableActionKind::aaAddColumns:
        case TAlterTableActionKind::aaModifyColumns:
        case TAlterTableActionKind::aaDropColumns:
        case TAlterTableActionKind::aaSetUnused:
        case TAlterTableActionKind::aaRenameColumn:
        case TAlterTableActionKind::aaDropUnusedColumns:
            // Changes of the columns are changes of the rows, which a read-only table refuses.
            if (Cat.IsReadOnly(table.ObjectId)) {
                DdlFail(12081, QStringLiteral("update operation not allowed on table \"%1\".\"%2\"").arg(table.Owner, table.Name),
                        stmt.Table.Offset);
            }
            break;
        default:
            break;
        }
        switch (a.Kind) {
        case TAlterTableActionKind::aaAddColumns: {
            std::vector<TCatColumn> existing = Cat.TableColumns(table.ObjectId);
            std::vector<std::pair<const TConstraintDef *, QString>> columnConstraints;
            for (const TColumnDef &def : a.Columns) {
                if (std::any_of(existing.begin(), existing.end(), [&](const TCatColumn &c) { return c.Name == def.Name.Name; })) {
                    DdlFail(1430, QStringLiteral("column being added already exists in table"), def.Name.Offset);
                }
                TCatColumn added;
                added.Name = def.Name.Name;
                if (def.VirtualExpr) {
                    if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE obj_id = ? AND temporary = 'Y'"),
                                  {table.ObjectId}).isValid()) {
                        DdlFail(54010, QStringLiteral("expression column is not supported for a temporary table"), def.Offset);
                    }
                    VirtualColumnOf(*def.VirtualExpr, def.Offset, def.Type, added, existing, table.Owner, table.Name);
                } else if (!def.Type) {
                    DdlFail(902, QStringLiteral("invalid datatype"), def.Offset);
                }
                const TOraType type = def.VirtualExpr ? added.Type : ColumnTypeOf(def);
                const int columnId = SqlScalar(S.Conn, QStringLiteral("SELECT coalesce(max(column_id), 0) + 1 FROM brv_columns WHERE obj_id = ?"),
                                               {table.ObjectId}).toInt();
                TSqlStmt ins(S.Conn, QStringLiteral("INSERT INTO brv_columns(obj_id, column_id, column_name, data_type, data_length, "
                                                    "data_precision, data_scale, char_length, char_used, data_default, sqlite_name, ora_type) "
                                                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
                ins.Bind(1, table.ObjectId).Bind(2, columnId).Bind(3, def.Name.Name).Bind(4, type.DataTypeName())
                    .Bind(5, (long long)type.DataLength())
                    .Bind(6, type.DictionaryPrecision() >= 0 ? QVariant(type.DictionaryPrecision()) : QVariant())
                    .Bind(7, type.Scale >= 0 ? QVariant(type.Scale) : QVariant())
                    .Bind(8, (long long)type.CharLength()).Bind(9, type.IsCharacter() ? QVariant(type.CharSemantics ? "C" : "B") : QVariant())
                    .Bind(10, def.VirtualExpr ? QVariant(def.VirtualText.trimmed())
                                              : def.HasDefault ? QVariant(def.DefaultText.trimmed()) : QVariant())
                    .Bind(11, def.Name.Name)
                    .Bind(12, SerializeOraType(type)).Run();
                if (def.VirtualExpr) {
                    // The table is made again with the computed column.
                    Cat.SetVirtualExpression(table.ObjectId, def.Name.Name, added.SqliteExpression);
                    rebuild = true;
                } else {
                    SqlExec(S.Conn, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2").arg(SqlIdent(table.SqliteName), SqlIdent(def.Name.Name)));
                }
                if (def.HasDefault && !def.VirtualExpr) {
                    // Existing rows take the default, as Oracle fills them.
                    TTranslator translator(S, def.DefaultText);
                    std::vector<TCatColumn> cols = Cat.TableColumns(table.ObjectId);
                    const QString value = translator.TableExpression(*def.Default, table.Owner, table.Name, cols).Sql;
                    SqlExec(S.Conn, QStringLiteral("UPDATE %1 SET %2 = %3").arg(SqlIdent(table.SqliteName), SqlIdent(def.Name.Name), value));
                }
                for (const TConstraintDef &k : def.Constraints) {
                    if (k.Kind == TConstraintKind::ckNotNull) {
                        TSqlStmt con(S.Conn, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, "
                                                            "search_condition, not_null_column, generated, last_change) VALUES(?, ?, 'C', ?, ?, ?, ?, ?)"));
                        const QString conName = k.Name.IsEmpty() ? Cat.NewConstraintName() : k.Name.Name;
                        con.Bind(1, table.Owner).Bind(2, conName).Bind(3, table.ObjectId)
                            .Bind(4, SqlIdent(def.Name.Name) + QStringLiteral(" IS NOT NULL")).Bind(5, def.Name.Name)
                            .Bind(6, k.Name.IsEmpty() ? "GENERATED NAME" : "USER NAME").Bind(7, TCatalog::Now()).Run();
                        SqlExec(S.Conn, QStringLiteral("INSERT INTO brv_cons_columns VALUES(%1, %2, 1); UPDATE brv_columns SET nullable = 'N' "
                                                       "WHERE obj_id = %3 AND column_name = %2")
                                            .arg(sqlite3_last_insert_rowid(S.Conn)).arg(SqlText(def.Name.Name), id));
                        rebuild = true;
                    } else if (k.Kind != TConstraintKind::ckNull) {
                        // Any other constraint of the new column is a table constraint on it.
                        columnConstraints.emplace_back(&k, def.Name.Name);
                    }
                }
                existing = Cat.TableColumns(table.ObjectId);
            }
            if (!columnConstraints.empty()) {
                for (const auto &[k, column] : columnConstraints) {
                    const QStringList names{column};
                    if (!RefConstraint(*k, names, existing, table.ObjectId, table.Owner, table.Name)) {
                        Cat.AddConstraint(table.ObjectId, ConstraintOf(*k, names, table.Owner, table.Name, existing));
                    }
                }
                rebuild = true;
            }
            break;
        }
        case TAlterTableActionKind::aaModifyColumns: {
            for (const TColumnDef &def : a.Columns) {
                const std::vector<TCatColumn> cols = Cat.TableColumns(table.ObjectId);
                const auto it = std::find_if(cols.begin(), cols.end(), [&](const TCatColumn &c) { return c.Name == def.Name.Name; });
                if (it == cols.end()) {
                    DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(def.Name.Name), def.Name.Offset);
                }
                if (def.VirtualExpr && !it->Virtual) {
                    DdlFail(54016, QStringLiteral("Invalid column expression was specified"), def.Offset);
                }
                if (it->Virtual && (def.VirtualExpr || def.Type)) {
                    // A new expression or type: the column is computed anew.
                    TCatColumn changed = *it;
                    QString text = def.VirtualExpr ? def.VirtualText.trimmed() : it->Default;
                    const TExprParseResult parsed = ParseExpression(text);
                    const TExprNode *expr = def.VirtualExpr ? def.VirtualExpr.get() : parsed.Expr.get();
                    if (!expr) {
                        DdlFail(54016, QStringLiteral("Invalid column expression was specified"), def.Offset);
                    }
                    VirtualColumnOf(*expr, def.Offset, def.Type, changed, cols, table.Owner, table.Name);
                    const TOraType &type = changed.Type;
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_type = ?, data_length = ?, data_precision = ?, "
                                                        "data_scale = ?, char_length = ?, char_used = ?, ora_type = ?, data_default = ? "
                                                        "WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, type.DataTypeName()).Bind(2, (long long)type.DataLength())
                        .Bind(3, type.DictionaryPrecision() >= 0 ? QVariant(type.DictionaryPrecision()) : QVariant())
                        .Bind(4, type.Scale >= 0 ? QVariant(type.Scale) : QVariant()).Bind(5, (long long)type.CharLength())
                        .Bind(6, type.IsCharacter() ? QVariant(type.CharSemantics ? "C" : "B") : QVariant())
                        .Bind(7, SerializeOraType(type)).Bind(8, text).Bind(9, table.ObjectId).Bind(10, it->Name).Run();
                    Cat.SetVirtualExpression(table.ObjectId, it->Name, changed.SqliteExpression);
                    rebuild = true;
                } else if (def.Type) {
                    const TOraType type = ColumnTypeOf(def);
                    // Values that no longer fit stop the change, as Oracle refuses it.
                    TTranslator translator(S, Sql);
                    const TSqlCall store = ResolveStore(type, QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(table.Owner, table.Name, it->Name), it->Type);
                    if (store.Ok()) {
                        SqlExec(S.Conn, QStringLiteral("UPDATE %1 SET %2 = %3").arg(SqlIdent(table.SqliteName), SqlIdent(it->SqliteName),
                                                                                   store.Render({SqlIdent(it->SqliteName)})));
                    }
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_type = ?, data_length = ?, data_precision = ?, "
                                                        "data_scale = ?, char_length = ?, char_used = ?, ora_type = ? WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, type.DataTypeName()).Bind(2, (long long)type.DataLength())
                        .Bind(3, type.DictionaryPrecision() >= 0 ? QVariant(type.DictionaryPrecision()) : QVariant())
                        .Bind(4, type.Scale >= 0 ? QVariant(type.Scale) : QVariant()).Bind(5, (long long)type.CharLength())
                        .Bind(6, type.IsCharacter() ? QVariant(type.CharSemantics ? "C" : "B") : QVariant())
                        .Bind(7, SerializeOraType(type)).Bind(8, table.ObjectId).Bind(9, it->Name).Run();
                }
                if (def.HasDefault) {
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_default = ? WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, def.DefaultText.trimmed()).Bind(2, table.ObjectId).Bind(3, it->Name).Run();
                }
                for (const TConstraintDef &k : def.Constraints) {
                    if (k.Kind == TConstraintKind::ckNull) {
                        SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id IN (SELECT con_id FROM brv_constraints "
                                                       "WHERE obj_id = %1 AND not_null_column = %2); DELETE FROM brv_constraints WHERE "
                                                       "obj_id = %1 AND not_null_column = %2; UPDATE brv_columns SET nullable = 'Y' WHERE "
                                                       "obj_id = %1 AND column_name = %2").arg(id, SqlText(it->Name)));
                        rebuild = true;
                    } else if (k.Kind == TConstraintKind::ckNotNull) {
                        if (it->Nullable) {
                            // The NOT NULL constraint with its state, as CREATE TABLE keeps it: a
                            // disabled one checks nothing, NOVALIDATE leaves the rows unchecked,
                            // a deferrable one waits for COMMIT.
                            const bool enabled = k.Enabled.value_or(true);
                            if (!k.Name.IsEmpty() && SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE owner = ? "
                                                                                      "AND constraint_name = ?"),
                                                               {table.Owner, k.Name.Name}).isValid()) {
                                DdlFail(2264, QStringLiteral("name already used by an existing constraint"), k.Name.Offset);
                            }
                            if (k.InitiallyDeferred.value_or(false) && !k.Deferrable.value_or(false)) {
                                DdlFail(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), k.Offset);
                            }
                            TSqlStmt con(S.Conn, QStringLiteral("INSERT INTO brv_constraints(owner, constraint_name, constraint_type, obj_id, "
                                                                "search_condition, not_null_column, generated, last_change, status, "
                                                                "\"deferrable\", \"deferred\") VALUES(?, ?, 'C', ?, ?, ?, ?, ?, ?, ?, ?)"));
                            const QString conName = k.Name.IsEmpty() ? Cat.NewConstraintName() : k.Name.Name;
                            con.Bind(1, table.Owner).Bind(2, conName).Bind(3, table.ObjectId)
                                .Bind(4, SqlIdent(it->Name) + QStringLiteral(" IS NOT NULL")).Bind(5, it->Name)
                                .Bind(6, k.Name.IsEmpty() ? "GENERATED NAME" : "USER NAME").Bind(7, TCatalog::Now())
                                .Bind(8, enabled ? "ENABLED" : "DISABLED")
                                .Bind(9, k.Deferrable.value_or(false) ? "DEFERRABLE" : "NOT DEFERRABLE")
                                .Bind(10, k.InitiallyDeferred.value_or(false) ? "DEFERRED" : "IMMEDIATE").Run();
                            const long long conId = sqlite3_last_insert_rowid(S.Conn);
                            SqlExec(S.Conn, QStringLiteral("INSERT INTO brv_cons_columns VALUES(%1, %2, 1); UPDATE brv_columns SET nullable = '%4' "
                                                           "WHERE obj_id = %3 AND column_name = %2")
                                                .arg(conId).arg(SqlText(it->Name), id, enabled ? QStringLiteral("N") : QStringLiteral("Y")));
                            ValidateNewState(conId, k, k.Offset);
                        } else if (k.Enabled.value_or(true)) {
                            DdlFail(1442, QStringLiteral("column to be modified to NOT NULL is already NOT NULL"), def.Offset);
                        }
                        rebuild = true;
                    }
                }
            }
            break;
        }
        case TAlterTableActionKind::aaDropColumns:
        case TAlterTableActionKind::aaSetUnused: {
            for (const TIdent &n : a.Names) {
                if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                               {table.ObjectId, n.Name}).isValid()) {
                    DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(n.Name), n.Offset);
                }
                for (const TCatColumn &c : Cat.TableColumns(table.ObjectId)) {
                    if (c.Virtual && c.Name != n.Name && ColumnsNamedIn(c.Default).contains(n.Name)) {
                        DdlFail(54031, QStringLiteral("column to be dropped is used in a virtual column expression"), n.Offset);
                    }
                }
                // A key, unique or foreign key constraint on this column alone goes with it. One that
                // also covers a column that stays, or a key that foreign keys elsewhere refer to,
                // needs CASCADE CONSTRAINTS, which drops those constraints too.
                std::vector<long long> referencing;
                {
                    TSqlStmt find(S.Conn, QStringLiteral("SELECT k.con_id, k.constraint_type, (SELECT group_concat(c2.column_name, char(1)) "
                                                         "FROM brv_cons_columns c2 WHERE c2.con_id = k.con_id) FROM brv_constraints k "
                                                         "JOIN brv_cons_columns cc USING(con_id) WHERE k.obj_id = ? AND cc.column_name = ? "
                                                         "AND k.constraint_type IN ('P','U','R')"));
                    find.Bind(1, table.ObjectId).Bind(2, n.Name);
                    std::vector<long long> keys;
                    bool multiColumn = false;
                    while (find.Step()) {
                        for (const QString &col : find.Text(2).split(QChar(1))) {
                            if (std::none_of(a.Names.begin(), a.Names.end(), [&](const TIdent &d) { return d.Name == col; })) {
                                multiColumn = true;
                            }
                        }
                        if (find.Text(1) != QLatin1String("R")) {
                            keys.push_back(find.Int(0));
                        }
                    }
                    for (long long key : keys) {
                        // Foreign keys of this table that lie only on the dropped column go with it.
                        TSqlStmt refs(S.Conn, QStringLiteral("SELECT k.con_id FROM brv_constraints k WHERE k.r_con_id = ?1 AND NOT (k.obj_id = ?2 "
                                                             "AND NOT EXISTS (SELECT 1 FROM brv_cons_columns cc WHERE cc.con_id = k.con_id "
                                                             "AND cc.column_name <> ?3))"));
                        refs.Bind(1, key).Bind(2, table.ObjectId).Bind(3, n.Name);
                        while (refs.Step()) {
                            referencing.push_back(refs.Int(0));
                        }
                    }
                    if (!referencing.empty() && !a.CascadeConstraints) {
                        DdlFail(12992, QStringLiteral("cannot drop parent key column"), n.Offset);
                    }
                    if (multiColumn && !a.CascadeConstraints) {
                        DdlFail(12991, QStringLiteral("column is referenced in a multi-column constraint"), n.Offset);
                    }
                }
                // The SQLite indexes and triggers of the table's constraints and of the foreign keys
                // referring to it are made again by the rebuild for what is left.
                Cat.DropConstraintObjectsOf(table.ObjectId);
                for (long long fk : referencing) {
                    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id = %1; DELETE FROM brv_constraints WHERE con_id = %1").arg(fk));
                }
                // Indexes on the column go with it, as in Oracle (otherwise SQLite would make the
                // index again on the column's name as a constant).
                std::vector<std::pair<long long, QString>> indexes;
                {
                    TSqlStmt find(S.Conn, QStringLiteral("SELECT DISTINCT o.obj_id, o.sqlite_name FROM brv_indexes i JOIN brv_objects o "
                                                         "USING(obj_id) JOIN brv_ind_columns ic USING(obj_id) WHERE "
                                                         "i.table_obj_id = ? AND ic.column_name = ?"));
                    find.Bind(1, table.ObjectId).Bind(2, n.Name);
                    while (find.Step()) {
                        indexes.emplace_back(find.Int(0), find.Text(1));
                    }
                }
                for (const auto &[indexId, indexSqlite] : indexes) {
                    SqlExec(S.Conn, QStringLiteral("DROP INDEX IF EXISTS %1").arg(SqlIdent(indexSqlite)));
                    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_ind_columns WHERE obj_id = %1; DELETE FROM brv_indexes WHERE "
                                                   "obj_id = %1; DELETE FROM brv_objects WHERE obj_id = %1").arg(indexId));
                }
                // Check conditions are read for the columns they name: one on this column alone goes
                // with it, one on others too needs CASCADE CONSTRAINTS.
                std::vector<long long> checks;
                {
                    TSqlStmt find(S.Conn, QStringLiteral("SELECT con_id, search_condition FROM brv_constraints WHERE obj_id = ? AND "
                                                         "constraint_type = 'C' AND not_null_column IS NULL"));
                    find.Bind(1, table.ObjectId);
                    while (find.Step()) {
                        const QStringList named = ColumnsNamedIn(find.Text(1));
                        if (!named.contains(n.Name)) {
                            continue;
                        }
                        if (named.count(n.Name) != named.size() && !a.CascadeConstraints) {
                            DdlFail(12991, QStringLiteral("column is referenced in a multi-column constraint"), n.Offset);
                        }
                        checks.push_back(find.Int(0));
                    }
                }
                for (long long check : checks) {
                    SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id = %1; "
                                                   "DELETE FROM brv_constraints WHERE con_id = %1").arg(check));
                }
                SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_constraints WHERE con_id IN (SELECT k.con_id FROM brv_constraints k JOIN "
                                               "brv_cons_columns cc USING(con_id) WHERE k.obj_id = %1 AND cc.column_name = %2);"
                                               "DELETE FROM brv_cons_columns WHERE con_id NOT IN (SELECT con_id FROM brv_constraints);"
                                               "DELETE FROM brv_comments WHERE obj_id = %1 AND column_name = %2;"
                                               "DELETE FROM brv_columns WHERE obj_id = %1 AND column_name = %2;")
                                    .arg(id, SqlText(n.Name)));
            }
            SqlExec(S.Conn, QStringLiteral("UPDATE brv_columns SET column_id = (SELECT count(*) FROM brv_columns c2 WHERE c2.obj_id = "
                                           "brv_columns.obj_id AND c2.column_id <= brv_columns.column_id) WHERE obj_id = %1").arg(id));
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaRenameColumn: {
            const QString oldName = a.Names.front().Name;
            if (!SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                           {table.ObjectId, oldName}).isValid()) {
                DdlFail(904, QStringLiteral("\"%1\": invalid identifier").arg(oldName), a.Names.front().Offset);
            }
            for (const char *t : {"brv_columns", "brv_cons_columns", "brv_comments", "brv_ind_columns"}) {
                const QString where = QLatin1String(t) == QLatin1String("brv_cons_columns")
                                          ? QStringLiteral("con_id IN (SELECT con_id FROM brv_constraints WHERE obj_id = %1)").arg(id)
                                      : QLatin1String(t) == QLatin1String("brv_ind_columns")
                                          ? QStringLiteral("obj_id IN (SELECT obj_id FROM brv_indexes WHERE table_obj_id = %1)").arg(id)
                                          : QStringLiteral("obj_id = %1").arg(id);
                TSqlStmt upd(S.Conn, QStringLiteral("UPDATE %1 SET column_name = ? WHERE column_name = ? AND %2").arg(QLatin1String(t), where));
                upd.Bind(1, a.NewName.Name).Bind(2, oldName).Run();
            }
            TSqlStmt nn(S.Conn, QStringLiteral("UPDATE brv_constraints SET not_null_column = ? WHERE obj_id = ? AND not_null_column = ?"));
            nn.Bind(1, a.NewName.Name).Bind(2, table.ObjectId).Bind(3, oldName).Run();
            // Virtual columns computed from it name it anew (SQLite's expression names the
            // physical column, which keeps its name).
            for (const TCatColumn &c : Cat.TableColumns(table.ObjectId)) {
                if (c.Virtual && ColumnsNamedIn(c.Default).contains(oldName)) {
                    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_columns SET data_default = ? WHERE obj_id = ? AND column_name = ?"));
                    upd.Bind(1, RenamedInExpression(c.Default, oldName, a.NewName.Name)).Bind(2, table.ObjectId).Bind(3, c.Name).Run();
                }
            }
            break;
        }
        case TAlterTableActionKind::aaAddConstraints: {
            std::vector<TCatColumn> cols = Cat.TableColumns(table.ObjectId);
            for (const TConstraintDef &k : a.Constraints) {
                QStringList names;
                for (const TIdent &c : k.Columns) {
                    names << c.Name;
                }
                if (RefConstraint(k, names, cols, table.ObjectId, table.Owner, table.Name)) {
                    continue;
                }
                const TCatConstraint con = ConstraintOf(k, names, table.Owner, table.Name, cols);
                Cat.AddConstraint(table.ObjectId, con);
                const long long conId =
                    SqlScalar(S.Conn, QStringLiteral("SELECT max(con_id) FROM brv_constraints WHERE obj_id = ?"), {table.ObjectId})
                        .toLongLong();
                RecordKeyIndexTablespace(table.ObjectId, k);
                ValidateNewState(conId, k, k.Offset);
            }
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaDropConstraint:
        case TAlterTableActionKind::aaDropPrimaryKey:
        case TAlterTableActionKind::aaDropUnique:
        case TAlterTableActionKind::aaEnableConstraint:
        case TAlterTableActionKind::aaDisableConstraint: {
            const QVariant conId = ConstraintOfAction(table.ObjectId, a);
            Cat.DropConstraintObjectsOf(table.ObjectId);
            if (a.Kind == TAlterTableActionKind::aaEnableConstraint || a.Kind == TAlterTableActionKind::aaDisableConstraint) {
                const bool enable = a.Kind == TAlterTableActionKind::aaEnableConstraint;
                TConstraintDef state = StateOf(a);
                state.Enabled = enable;
                if (a.Validate) {
                    state.Validated = a.Validate;
                }
                SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET status = '%1', last_change = %2 WHERE con_id = %3")
                                    .arg(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), SqlText(TCatalog::Now()),
                                         conId.toString()));
                ValidateNewState(conId.toLongLong(), state, a.Offset);
                SqlExec(S.Conn, QStringLiteral("UPDATE brv_columns SET nullable = CASE WHEN EXISTS (SELECT 1 FROM brv_constraints k WHERE "
                                               "k.obj_id = %1 AND k.not_null_column = brv_columns.column_name AND k.status = 'ENABLED') "
                                               "THEN 'N' ELSE 'Y' END WHERE obj_id = %1").arg(id));
            } else {
                if (SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE r_con_id = ? AND obj_id <> ?"),
                              {conId, table.ObjectId}).isValid() && !a.Cascade) {
                    DdlFail(2273, QStringLiteral("this unique/primary key is referenced by some foreign keys"), a.Offset);
                }
                SqlExec(S.Conn, QStringLiteral("DELETE FROM brv_cons_columns WHERE con_id IN (SELECT con_id FROM brv_constraints WHERE r_con_id = %1);"
                                               "DELETE FROM brv_constraints WHERE r_con_id = %1; DELETE FROM brv_cons_columns WHERE con_id = %1;"
                                               "DELETE FROM brv_constraints WHERE con_id = %1;").arg(conId.toString()));
                SqlExec(S.Conn, QStringLiteral("UPDATE brv_columns SET nullable = CASE WHEN EXISTS (SELECT 1 FROM brv_constraints k WHERE "
                                               "k.obj_id = %1 AND k.not_null_column = brv_columns.column_name AND k.status = 'ENABLED') "
                                               "OR EXISTS (SELECT 1 FROM brv_constraints k JOIN brv_cons_columns cc USING(con_id) WHERE "
                                               "k.obj_id = %1 AND k.constraint_type = 'P' AND cc.column_name = brv_columns.column_name) "
                                               "THEN 'N' ELSE 'Y' END WHERE obj_id = %1").arg(id));
            }
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaModifyConstraint: {
            QString where;
            if (!a.ConstraintName.IsEmpty()) {
                where = QStringLiteral("constraint_name = %1").arg(SqlText(a.ConstraintName.Name));
            } else if (a.ConstraintKind == TConstraintKind::ckPrimaryKey) {
                where = QStringLiteral("constraint_type = 'P'");
            } else {
                DdlFail(3001, QStringLiteral("unimplemented feature"), a.Offset);
            }
            TSqlStmt find(S.Conn, QStringLiteral("SELECT con_id, status, \"deferrable\" FROM brv_constraints WHERE obj_id = %1 AND %2")
                                      .arg(id, where));
            if (!find.Step()) {
                DdlFail(2430, QStringLiteral("cannot enable constraint (%1) - no such constraint").arg(a.ConstraintName.Name), a.Offset);
            }
            const long long conId = find.Int(0);
            const bool wasEnabled = find.Text(1) == QLatin1String("ENABLED");
            const bool deferrable = find.Text(2) == QLatin1String("DEFERRABLE");
            find.Reset();
            TConstraintDef state = StateOf(a);
            if (state.Deferrable && *state.Deferrable != deferrable) {
                DdlFail(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), a.Offset);
            }
            if (state.InitiallyDeferred) {
                if (*state.InitiallyDeferred && !deferrable) {
                    DdlFail(2447, QStringLiteral("cannot defer a constraint that is not deferrable"), a.Offset);
                }
                SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET \"deferred\" = '%1' WHERE con_id = %2")
                                    .arg(*state.InitiallyDeferred ? QStringLiteral("DEFERRED") : QStringLiteral("IMMEDIATE"))
                                    .arg(conId));
            }
            if (!state.Enabled && !state.Validated) {
                // RELY / NORELY and the deferral mode leave the rows and their checks as they are.
                if (state.Rely) {
                    SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET rely = %1 WHERE con_id = %2")
                                        .arg(*state.Rely ? QStringLiteral("'RELY'") : QStringLiteral("NULL"))
                                        .arg(conId));
                }
                break;
            }
            const bool enable = state.Enabled.value_or(wasEnabled);
            state.Enabled = enable;
            Cat.DropConstraintObjectsOf(table.ObjectId);
            SqlExec(S.Conn, QStringLiteral("UPDATE brv_constraints SET status = '%1', last_change = %2 WHERE con_id = %3")
                                .arg(enable ? QStringLiteral("ENABLED") : QStringLiteral("DISABLED"), SqlText(TCatalog::Now()))
                                .arg(conId));
            ValidateNewState(conId, state, a.Offset);
            SqlExec(S.Conn, QStringLiteral("UPDATE brv_columns SET nullable = CASE WHEN EXISTS (SELECT 1 FROM brv_constraints k WHERE "
                                           "k.obj_id = %1 AND k.not_null_column = brv_columns.column_name AND k.status = 'ENABLED') "
                                           "OR EXISTS (SELECT 1 FROM brv_constraints k JOIN brv_cons_columns cc USING(con_id) WHERE "
                                           "k.obj_id = %1 AND k.constraint_type = 'P' AND cc.column_name = brv_columns.column_name) "
                                           "THEN 'N' ELSE 'Y' END WHERE obj_id = %1").arg(id));
            rebuild = true;
            break;
        }
        case TAlterTableActionKind::aaMove:
            if (a.Physical.Partitioning || IsPartitioned(S.Conn, table.ObjectId)) {
                // a partitioned table moves partition by partition
                DdlFail(14511, QStringLiteral("cannot perform operation on a partitioned object"), a.Offset);
            }
            MoveTable(S, table, a.Physical.Tablespace, a.UpdateIndexes || a.Online);
            break;
        case TAlterTableActionKind::aaRenameTable: {
            RequireFreeName(table.Owner, a.NewName.Name, a.NewName.Offset);
            TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_objects SET object_name = ? WHERE obj_id = ?"));
            upd.Bind(1, a.NewName.Name).Bind(2, table.ObjectId).Run();
            if (Cat.IsReadOnly(table.ObjectId)) {
                Cat.SetReadOnly(table.ObjectId, true); // its error names the table
            }
            break;
        }
        case TAlterTableActionKind::aaPhysical:
            AlterTableClauses(table, a);
            break;
        case TAlterTableActionKind::aaEnableRowMovement:
        case TAlterTableActionKind::aaDisableRowMovement: {
            TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_tables SET row_movement = ? WHERE obj_id = ?"));
            upd.Bind(1, a.Kind == TAlterTableActionKind::aaEnableRowMovement ? "ENABLED" : "DISABLED").Bind(2, table.ObjectId).Run();
            break;
        }
        case TAlterTableActionKind::aaReadOnly:
        case TAlterTableActionKind::aaReadWrite:
            Cat.SetReadOnly(table.ObjectId, a.Kind == TAlterTableActionKind::aaReadOnly);
            break;
        case TAlterTableActionKind::aaDropUnusedColumns:
            // SET UNUSED drops the column at once: no unused column is ever left to drop.
            break;
        default:
            DdlFail(3001, QStringLiteral("unimplemented feature"), a.Offset);
        }
        // A key that stopped qualifying as the row id (retyped, renamed away) moves the rows to
        // a table with the hidden row id column.
        if (rebuild || Cat.KeyRowidOutdated(table.ObjectId)) {
            try {
                // LOBs out of their rows: the pieces of dropped columns go, the others keep their triggers
                const QStringList lobColumns = LobStoreBeforeRebuild(S.Conn, table.SqliteName);
                Cat.RebuildTable(table.ObjectId);
                LobStoreAfterRebuild(S.Conn, table.SqliteName, lobColumns);
            } catch (const EEngineError &e) {
                VirtualColumnFailure(e);
                throw;
            }
            // The table's triggers went with its old SQLite table: they are back before the
            // change commits.
            PlsqlInstallTriggers(S, table.ObjectId);
        }
    }
    SqlExec(S.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1 WHERE obj_id = %2").arg(SqlText(TCatalog::Now()), id));
}

QVariant TDdlRunner::ConstraintOfAction(long long tableId, const TAlterTableAction &a)
{
    const bool enable = a.Kind == TAlterTableActionKind::aaEnableConstraint;
    const bool disable = a.Kind == TAlterTableActionKind::aaDisableConstraint;
    if (!a.ConstraintName.IsEmpty()) {
        const QVariant conId = SqlScalar(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ? AND constraint_name = ?"),
                                         {tableId, a.ConstraintName.Name});
        if (!conId.isValid()) {
            if (enable || disable) {
                DdlFail(enable ? 2430 : 2431, QStringLiteral("cannot %1 constraint (%2) - no such constraint")
                                                  .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable"), a.ConstraintName.Name),
                        a.Offset);
            }
            DdlFail(2443, QStringLiteral("Cannot drop constraint  - nonexistent constraint"), a.Offset);
        }
        return conId;
    }
    if (a.Kind == TAlterTableActionKind::aaDropPrimaryKey || a.ConstraintKind == TConstraintKind::ckPrimaryKey) {
        const QVariant conId = SqlScalar(S.Conn, QStringLiteral("SELECT con_id FROM brv_constraints WHERE obj_id = ? AND constraint_type = 'P'"),
                                         {tableId});
        if (!conId.isValid()) {
            if (enable || disable) {
                DdlFail(enable ? 2432 : 2433, QStringLiteral("cannot %1 primary key - primary key not defined for table")
                                                  .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable")),
                        a.Offset);
            }
            DdlFail(2441, QStringLiteral("Cannot drop nonexistent primary key"), a.Offset);
        }
        return conId;
    }
    // UNIQUE (col, ...): the unique key on just these columns, in this order.
    QStringList wanted;
    for (const TIdent &n : a.Names) {
        wanted << n.Name;
    }
    TSqlStmt keys(S.Conn, QStringLiteral("SELECT k.con_id, group_concat(c.column_name, char(31)) FROM brv_constraints k "
                                         "JOIN (SELECT * FROM brv_cons_columns ORDER BY con_id, position) c ON c.con_id = k.con_id "
                                         "WHERE k.obj_id = ? AND k.constraint_type = 'U' GROUP BY k.con_id"));
    keys.Bind(1, tableId);
    while (keys.Step()) {
        if (keys.Text(1).split(QChar(31)) == wanted) {
            return QVariant(keys.Int(0));
        }
    }
    if (enable || disable) {
        DdlFail(enable ? 2434 : 2435, QStringLiteral("cannot %1 unique(%2) - unique key not defined for table")
                                          .arg(enable ? QStringLiteral("enable") : QStringLiteral("disable"), wanted.join(QStringLiteral(", "))),
                a.Offset);
    }
    DdlFail(2442, QStringLiteral("Cannot drop nonexistent unique key"), a.Offset);
}

void TDdlRunner::RecordKeyIndexTablespace(long long tableId, const TConstraintDef &c)
{
    if ((c.Kind != TConstraintKind::ckPrimaryKey && c.Kind != TConstraintKind::ckUnique) || c.UsingIndex.isEmpty()) {
        return;
    }
    static const QRegularExpression tablespaceClause(QStringLiteral("\\bTABLESPACE\\s+(\"([^\"]+)\"|[A-Za-z][A-Za-z0-9_$#]*)"),
                                                     QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = tablespaceClause.match(c.UsingIndex);
    if (!m.hasMatch()) {
        return;
    }
    const QString tablespace = m.captured(2).isEmpty() ? m.captured(1).toUpper() : m.captured(2);
    RequireTablespace(S.Conn, tablespace, c.Offset);
    const QString where = !c.Name.IsEmpty() ? QStringLiteral("constraint_name = %1").arg(SqlText(c.Name.Name))
                          : c.Kind == TConstraintKind::ckPrimaryKey ? QStringLiteral("constraint_type = 'P'")
                                                                     : QString();
    if (where.isEmpty()) {
        return;
    }
    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_constraints SET index_tablespace = ? WHERE obj_id = ? AND %1").arg(where));
    upd.Bind(1, tablespace).Bind(2, tableId).Run();
}

void TDdlRunner::ValidateNewState(long long conId, const TConstraintDef &c, int offset)
{
    const bool enabled = c.Enabled.value_or(true);
    const bool validated = c.Validated.value_or(enabled);
    TSqlStmt upd(S.Conn, QStringLiteral("UPDATE brv_constraints SET validated = ?, rely = CASE WHEN ? IS NULL THEN rely "
                                        "WHEN ? THEN 'RELY' END WHERE con_id = ?"));
    upd.Bind(1, validated ? "VALIDATED" : "NOT VALIDATED");
    if (c.Rely) {
        upd.Bind(2, 1LL).Bind(3, *c.Rely ? 1LL : 0LL);
    } else {
        upd.BindNull(2).BindNull(3);
    }
    upd.Bind(4, conId).Run();
    if (enabled && validated) {
        ValidateConstraint(S, conId, c.ExceptionsInto, offset, PendingExceptions);
    }
}

// ALTER TABLE clauses the parser keeps as text: partition operations on a table that has no
// partitions fail as in Oracle; DISABLE / ENABLE ALL TRIGGERS act; the clauses about storage,
// logging, segments and table locks have no meaning here and change nothing.
void TDdlRunner::AlterTableClauses(const TObjectRef &table, const TAlterTableAction &a)
{
    for (const TPhysicalClause &c : a.Physical.Clauses) {
        QString text = c.Text.toUpper();
        text.replace(QLatin1Char('('), QLatin1String(" ( "));
        const QStringList words = text.simplified().split(QLatin1Char(' '));
        const auto word = [&](int i) { return i < words.size() ? words[i] : QString(); };
        static const QRegularExpression partitionWord(QStringLiteral("^(SUB)?PARTITIONS?$"));
        const bool partitionOp = partitionWord.match(word(0)).hasMatch() || partitionWord.match(word(1)).hasMatch()
                                 || word(0) == QLatin1String("SPLIT") || word(0) == QLatin1String("MERGE")
                                 || word(0) == QLatin1String("EXCHANGE") || word(0) == QLatin1String("COALESCE")
                                 || (word(0) == QLatin1String("DEFAULT") && word(1) == QLatin1String("ATTRIBUTES"));
        if (partitionOp) {
            if (!IsPartitioned(S.Conn, table.ObjectId)) {
                DdlFail(14501, QStringLiteral("object is not partitioned"), c.Offset);
            }
            // The clause with its verb (ADD, DROP, ..), which the parser read before it.
            const int from = a.Offset >= 0 && a.Offset <= c.Offset ? a.Offset : c.Offset;
            AlterTablePartitions(S, table, Sql.mid(from, c.Offset + c.Length - from), from);
            continue;
        }
        if ((word(0) == QLatin1String("ENABLE") || word(0) == QLatin1String("DISABLE")) && word(1) == QLatin1String("ALL")
            && word(2) == QLatin1String("TRIGGERS")) {
            std::vector<long long> triggers;
            TSqlStmt find(S.Conn, QStringLiteral("SELECT obj_id FROM brv_triggers WHERE table_obj_id = ?"));
            find.Bind(1, table.ObjectId);
            while (find.Step()) {
                triggers.push_back(find.Int(0));
            }
            find.Reset();
            for (long long id : triggers) {
                PlsqlEnableTrigger(S, id, word(0) == QLatin1String("ENABLE"));
            }
            continue;
        }
        if (word(0) == QLatin1String("SHRINK")
            && !SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_tables WHERE obj_id = ? AND row_movement = 'ENABLED'"),
                          {table.ObjectId})
                    .isValid()) {
            DdlFail(10636, QStringLiteral("ROW MOVEMENT is not enabled"), c.Offset);
        }
    }
}

void TDdlRunner::Run(const TStatementNode &statement)
{
    switch (statement.Kind) {
    case TNodeKind::nkCreateTable:
        CreateTable(*statement.As<TCreateTableStmt>());
        break;
    case TNodeKind::nkAlterTable:
        AlterTable(*statement.As<TAlterTableStmt>());
        break;
    case TNodeKind::nkDrop:
        Drop(*statement.As<TDropStmt>());
        break;
    case TNodeKind::nkCreateIndex:
        CreateIndex(*statement.As<TCreateIndexStmt>());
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
    case TNodeKind::nkCreateDirectory:
        CreateDirectory(S, *statement.As<TCreateDirectoryStmt>());
        break;
    case TNodeKind::nkAnalyze:
        AnalyzeObject(S, *statement.As<TAnalyzeStmt>());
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
    default:
        DdlFail(3001, QStringLiteral("unimplemented feature"), statement.Offset);
    }
}

// Views being compiled on this thread: a view that reaches itself is circular.
thread_local std::vector<long long> tCompilingViews;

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

} // namespace engine
