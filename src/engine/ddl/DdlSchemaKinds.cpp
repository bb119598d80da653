#include "engine/ddl/DdlSchemaKinds.h"

#include "engine/ddl/DdlSchemaKindsCommon.h"
#include "engine/storage/SqliteUtil.h"

#include <tuple>
#include <vector>

namespace engine {

namespace sk {

QString SkOwner(const TSessionImpl &s, const TIdent &schema)
{
    return schema.IsEmpty() ? s.Schema : schema.Name;
}

// CREATE <kind> in one's own schema, CREATE ANY <kind> in another's (ORA-01031).
void SkRequireCreate(TSessionImpl &s, const QString &owner, const QString &kind, int offset)
{
    if (s.User == QLatin1String("SYS")) {
        return;
    }
    const bool ok = (owner == s.User && s.HasSystemPrivilege(QStringLiteral("CREATE ") + kind)) ||
                    s.HasSystemPrivilege(QStringLiteral("CREATE ANY ") + kind);
    if (!ok) {
        SkFail(1031, QStringLiteral("insufficient privileges"), offset);
    }
}

void SkRequireAny(TSessionImpl &s, const QString &owner, const QString &privilege, int offset)
{
    if (s.User != QLatin1String("SYS") && owner != s.User && !s.HasSystemPrivilege(privilege)) {
        SkFail(1031, QStringLiteral("insufficient privileges"), offset);
    }
}

void SkRequireUser(TSessionImpl &s, const QString &owner)
{
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {owner}).isValid()) {
        SkFail(1918, QStringLiteral("user '%1' does not exist").arg(owner));
    }
}

// The object to create: a new id, or the id of the object OR REPLACE replaces (ORA-00955 when
// the name is taken by another object, or by this kind without OR REPLACE).
long long SkCreateObject(TSessionImpl &s, const QString &owner, const QString &name, const QString &type, bool orReplace,
                         int offset, bool *replaced)
{
    SkRequireUser(s, owner);
    TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id, object_type FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                         "object_type NOT IN ('INDEX', 'TRIGGER', 'CONSTRAINT', 'PACKAGE BODY', 'TYPE BODY') "
                                         "AND subobject_name IS NULL"));
    find.Bind(1, owner).Bind(2, name);
    if (find.Step()) {
        if (!orReplace || find.Text(1) != type) {
            SkFail(955, QStringLiteral("name is already used by an existing object"), offset);
        }
        const long long id = find.Int(0);
        find.Reset();
        const QString now = TCatalog::Now();
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = ?, timestamp = ?, status = 'VALID' WHERE obj_id = ?"))
            .BindAll({now, now, id})
            .Run();
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_errors WHERE obj_id = %1").arg(id));
        if (replaced) {
            *replaced = true;
        }
        return id;
    }
    if (replaced) {
        *replaced = false;
    }
    return TCatalog(s.Conn).AddObject(owner, name, type, QString());
}

void SkTouch(TSessionImpl &s, long long id)
{
    const QString now = TCatalog::Now();
    TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = ?, timestamp = ? WHERE obj_id = ?")).BindAll({now, now, id}).Run();
}

void SkSetStatus(TSessionImpl &s, long long id, bool valid)
{
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET status = '%1' WHERE obj_id = %2")
                        .arg(valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"))
                        .arg(id));
}

void SkDepend(TSessionImpl &s, long long id, const QString &owner, const QString &name, const QString &type,
              const QString &refOwner, const QString &refName, const QString &refType)
{
    TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dependencies(obj_id, owner, name, type, referenced_owner, referenced_name, "
                                    "referenced_type) SELECT ?, ?, ?, ?, ?, ?, ? WHERE NOT EXISTS (SELECT 1 FROM brv_dependencies "
                                    "WHERE obj_id = ?1 AND referenced_owner = ?5 AND referenced_name = ?6 AND referenced_type = ?7)"))
        .BindAll({id, owner, name, type, refOwner, refName, refType})
        .Run();
}

// An object of the owner and name, of one of the types given (synonyms are not followed).
std::optional<TObjectRef> SkFind(TSessionImpl &s, const QString &owner, const QString &name, const QStringList &types)
{
    TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id, object_type FROM brv_objects WHERE owner = ? AND object_name = ? "
                                         "AND subobject_name IS NULL"));
    find.Bind(1, owner).Bind(2, name);
    while (find.Step()) {
        if (types.contains(find.Text(1))) {
            TObjectRef ref;
            ref.ObjectId = find.Int(0);
            ref.Owner = owner;
            ref.Name = name;
            ref.Type = find.Text(1);
            return ref;
        }
    }
    return std::nullopt;
}

void SkDeleteObject(TSessionImpl &s, long long id)
{
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_tab_privs WHERE obj_id = %1; DELETE FROM brv_dependencies WHERE obj_id = %1; "
                                   "DELETE FROM brv_errors WHERE obj_id = %1; DELETE FROM brv_source WHERE obj_id = %1; "
                                   "DELETE FROM brv_objects WHERE obj_id = %1")
                        .arg(id));
}


} // namespace sk

using namespace sk;

namespace {

// ---------------------------------------------------------------------------------------------
// Libraries

// CREATE [OR REPLACE] [EDITIONABLE | NONEDITIONABLE] LIBRARY [schema.]name IS | AS 'file'
// [AGENT 'link'] | IN directory .. 'file'
bool SkCreateLibrary(TSessionImpl &s, const QString &sql, bool orReplace)
{
    TSkTokens t(sql);
    while (!t.AtEnd() && !t.Is("LIBRARY")) {
        t.Next();
    }
    t.Expect("LIBRARY");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    SkRequireCreate(s, owner, QStringLiteral("LIBRARY"), name.Name.Offset);
    if (!t.Accept("IS") && !t.Accept("AS")) {
        t.Missing();
    }
    const QString file = t.String();
    QString agent;
    if (t.Accept("AGENT")) {
        agent = t.String();
    }
    t.AcceptOp("/");
    t.ExpectEnd();
    const long long id = SkCreateObject(s, owner, name.Name.Name, QStringLiteral("LIBRARY"), orReplace, name.Name.Offset);
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_libraries(obj_id, file_spec, dynamic, agent) VALUES(?, ?, 'Y', ?)"))
        .BindAll({id, file, agent.isEmpty() ? QVariant() : QVariant(agent)})
        .Run();
    return false;
}

// ALTER LIBRARY [schema.]name COMPILE [DEBUG] [REUSE SETTINGS] and ALTER OPERATOR
// [schema.]name COMPILE: the object is checked again. A library names a file the engine never
// loads, so it is valid; an operator is valid while the functions of its bindings exist.
bool SkAlterCompile(TSessionImpl &s, TSkTokens &t, const QString &kind)
{
    t.Expect(kind.toLatin1().constData());
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    const std::optional<TObjectRef> found = SkFind(s, owner, name.Name.Name, {kind});
    if (!found) {
        SkFail(4043, QStringLiteral("object %1 does not exist").arg(name.Name.Name), name.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("ALTER ANY ") + kind, name.Name.Offset);
    t.Expect("COMPILE");
    if (kind == QLatin1String("LIBRARY")) {
        t.Accept("DEBUG");
        if (t.Accept("REUSE")) {
            t.Expect("SETTINGS");
        }
    }
    t.ExpectEnd();
    bool valid = true;
    if (kind == QLatin1String("OPERATOR")) {
        TSqlStmt bindings(s.Conn, QStringLiteral("SELECT function_name FROM brv_opbindings WHERE obj_id = ? AND "
                                                 "coalesce(property, '') <> 'ANCILLARY TO'"));
        bindings.Bind(1, found->ObjectId);
        while (valid && bindings.Step()) {
            const QStringList parts = bindings.Text(0).split(QLatin1Char('.'));
            // FUNC, SCHEMA.FUNC or PKG.FUNC, SCHEMA.PKG.FUNC
            const QString first = parts.value(0);
            if (parts.size() == 1) {
                valid = SkFind(s, owner, first, {QStringLiteral("FUNCTION")}).has_value();
            } else if (parts.size() == 2) {
                valid = SkFind(s, first, parts.value(1), {QStringLiteral("FUNCTION")}).has_value() ||
                        SkFind(s, owner, first, {QStringLiteral("PACKAGE")}).has_value();
            } else {
                valid = SkFind(s, first, parts.value(1), {QStringLiteral("PACKAGE")}).has_value();
            }
        }
    }
    SkSetStatus(s, found->ObjectId, valid);
    SkTouch(s, found->ObjectId);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Index types

struct TSkOperatorRef {
    QString Owner, Name;
    int Binding = 0;
    QString Text;  // the binding as written in DDL: "OWNER"."OP"(NUMBER, VARCHAR2)
};

// [schema.]op(type, ..): the operator and the binding of those argument types (ORA-29830 for
// no such operator, ORA-29831 for no such binding).
TSkOperatorRef SkOperatorBinding(TSessionImpl &s, TSkTokens &t)
{
    const TObjectName op = t.Name();
    TSkOperatorRef ref;
    ref.Owner = SkOwner(s, op.Schema);
    ref.Name = op.Name.Name;
    QStringList types;
    t.ExpectOp("(");
    do {
        QString type;
        const TObjectName typeName = t.Name();
        type = typeName.Schema.IsEmpty() ? typeName.Name.Name : typeName.Schema.Name + QLatin1Char('.') + typeName.Name.Name;
        if (t.IsOp("(")) {
            t.Balanced();  // VARCHAR2(30): the length does not take part in the binding
        }
        types << type;
    } while (t.AcceptOp(","));
    t.ExpectOp(")");
    const std::optional<TObjectRef> found = SkFind(s, ref.Owner, ref.Name, {QStringLiteral("OPERATOR")});
    if (!found) {
        SkFail(29830, QStringLiteral("operator does not exist"), op.Name.Offset);
    }
    TSqlStmt bindings(s.Conn, QStringLiteral("SELECT b.binding_no, (SELECT group_concat(argument_type, ',') FROM (SELECT argument_type "
                                             "FROM brv_oparguments a WHERE a.obj_id = b.obj_id AND a.binding_no = b.binding_no "
                                             "ORDER BY a.position)) FROM brv_opbindings b WHERE b.obj_id = ? ORDER BY b.binding_no"));
    bindings.Bind(1, found->ObjectId);
    while (bindings.Step()) {
        QStringList have = bindings.Text(1).split(QLatin1Char(','));
        bool same = have.size() == types.size();
        for (int i = 0; same && i < types.size(); ++i) {
            const QString &want = types[i];
            same = have[i] == want || have[i] == s.Schema + QLatin1Char('.') + want;
        }
        if (same) {
            ref.Binding = int(bindings.Int(0));
            break;
        }
    }
    if (ref.Binding == 0) {
        SkFail(29831, QStringLiteral("failed to find matching bind for operator %1.%2").arg(ref.Owner, ref.Name), op.Name.Offset);
    }
    ref.Text = QStringLiteral("\"%1\".\"%2\"(%3)").arg(ref.Owner, ref.Name, types.join(QStringLiteral(", ")));
    return ref;
}

void SkRecordIndextypeOperators(TSessionImpl &s, long long id, const std::vector<TSkOperatorRef> &ops, int firstPosition)
{
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT OR IGNORE INTO brv_indextype_ops(obj_id, position, op_schema, op_name, binding_no, "
                                        "binding_text) VALUES(?, ?, ?, ?, ?, ?)"));
    int position = firstPosition;
    for (const TSkOperatorRef &op : ops) {
        ins.BindAll({id, position++, op.Owner, op.Name, op.Binding, op.Text}).Run();
        ins.Reset();
    }
}

void SkIndextypeDependencies(TSessionImpl &s, long long id, const QString &owner, const QString &name)
{
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1").arg(id));
    TSqlStmt ops(s.Conn, QStringLiteral("SELECT DISTINCT op_schema, op_name FROM brv_indextype_ops WHERE obj_id = ?"));
    ops.Bind(1, id);
    std::vector<std::pair<QString, QString>> refs;
    while (ops.Step()) {
        refs.emplace_back(ops.Text(0), ops.Text(1));
    }
    for (const auto &[refOwner, refName] : refs) {
        SkDepend(s, id, owner, name, QStringLiteral("INDEXTYPE"), refOwner, refName, QStringLiteral("OPERATOR"));
    }
    TSqlStmt impl(s.Conn, QStringLiteral("SELECT impl_schema, impl_name FROM brv_indextypes WHERE obj_id = ?"));
    impl.Bind(1, id);
    if (impl.Step()) {
        const QString implOwner = impl.Text(0), implName = impl.Text(1);
        impl.Reset();
        SkDepend(s, id, owner, name, QStringLiteral("INDEXTYPE"), implOwner, implName, QStringLiteral("TYPE"));
    }
}

// USING [schema.]type: an object type (ORA-29829 when there is none)
std::pair<QString, QString> SkImplementationType(TSessionImpl &s, TSkTokens &t)
{
    const TObjectName impl = t.Name();
    const QString owner = SkOwner(s, impl.Schema);
    if (!SkFind(s, owner, impl.Name.Name, {QStringLiteral("TYPE")})) {
        SkFail(29829, QStringLiteral("implementation type does not exist"), impl.Name.Offset);
    }
    return {owner, impl.Name.Name};
}

bool SkCreateIndextype(TSessionImpl &s, TSkTokens &t, bool orReplace)
{
    t.Expect("INDEXTYPE");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    SkRequireCreate(s, owner, QStringLiteral("INDEXTYPE"), name.Name.Offset);
    t.Expect("FOR");
    std::vector<TSkOperatorRef> ops;
    do {
        ops.push_back(SkOperatorBinding(s, t));
    } while (t.AcceptOp(","));
    t.Expect("USING");
    const auto [implOwner, implName] = SkImplementationType(s, t);
    QString partitioning = QStringLiteral("NONE");
    QString arrayDml = QStringLiteral("NO");
    QString maintenance = QStringLiteral("USER_MANAGED");
    struct TArray {
        QString BaseSchema, BaseName, Base, ArraySchema, ArrayName;
    };
    std::vector<TArray> arrays;
    while (!t.AtEnd()) {
        if (t.Accept("WITH")) {
            if (t.Accept("LOCAL")) {
                partitioning = t.Accept("RANGE") ? QStringLiteral("LOCAL RANGE") : QStringLiteral("LOCAL");
                t.Expect("PARTITION");
            } else if (t.Accept("ARRAY")) {
                t.Expect("DML");
                arrayDml = QStringLiteral("YES");
                if (t.AcceptOp("(")) {
                    do {
                        TArray a;
                        const TObjectName first = t.Name();
                        if (t.AcceptOp(",")) {
                            const TObjectName second = t.Name();
                            a.BaseSchema = first.Schema.IsEmpty() ? QString() : first.Schema.Name;
                            a.Base = first.Name.Name;
                            if (!first.Schema.IsEmpty()) {
                                a.BaseName = first.Name.Name;
                            }
                            a.ArraySchema = SkOwner(s, second.Schema);
                            a.ArrayName = second.Name.Name;
                        } else {
                            a.ArraySchema = SkOwner(s, first.Schema);
                            a.ArrayName = first.Name.Name;
                        }
                        arrays.push_back(a);
                        t.ExpectOp(")");
                        if (!t.AcceptOp(",")) {
                            break;
                        }
                        t.ExpectOp("(");
                    } while (true);
                }
            } else if (t.Is("SYSTEM") || t.Is("USER")) {
                maintenance = t.Is("SYSTEM") ? QStringLiteral("SYSTEM_MANAGED") : QStringLiteral("USER_MANAGED");
                t.Next();
                t.Expect("MANAGED");
                t.Expect("STORAGE");
                t.Expect("TABLES");
            } else {
                t.Missing();
            }
        } else {
            t.Missing(933, QStringLiteral("SQL command not properly ended"));
        }
    }
    bool replaced = false;
    const long long id = SkCreateObject(s, owner, name.Name.Name, QStringLiteral("INDEXTYPE"), orReplace, name.Name.Offset, &replaced);
    if (replaced && SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_domain_indexes WHERE ityp_owner = ? AND ityp_name = ?"),
                              {owner, name.Name.Name}).isValid()) {
        SkFail(29832, QStringLiteral("cannot drop or replace an indextype with dependent indexes"), name.Name.Offset);
    }
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_indextype_ops WHERE obj_id = %1; DELETE FROM brv_indextype_arrays WHERE obj_id = %1").arg(id));
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_indextypes(obj_id, impl_schema, impl_name, array_dml, partitioning, "
                                    "maintenance_type) VALUES(?, ?, ?, ?, ?, ?)"))
        .BindAll({id, implOwner, implName, arrayDml, partitioning, maintenance})
        .Run();
    SkRecordIndextypeOperators(s, id, ops, 1);
    int position = 1;
    for (const TArray &a : arrays) {
        const auto text = [](const QString &v) { return v.isEmpty() ? QVariant() : QVariant(v); };
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_indextype_arrays(obj_id, position, base_type_schema, base_type_name, base_type, "
                                        "array_type_schema, array_type_name) VALUES(?, ?, ?, ?, ?, ?, ?)"))
            .BindAll({id, position++, text(a.BaseSchema), text(a.BaseName), text(a.Base), a.ArraySchema, a.ArrayName})
            .Run();
    }
    SkIndextypeDependencies(s, id, owner, name.Name.Name);
    return false;
}

// ALTER INDEXTYPE [schema.]name {ADD | DROP} op(types) [, ..] [USING type [..]] | COMPILE
bool SkAlterIndextype(TSessionImpl &s, TSkTokens &t)
{
    t.Expect("INDEXTYPE");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    const std::optional<TObjectRef> it = SkFind(s, owner, name.Name.Name, {QStringLiteral("INDEXTYPE")});
    if (!it) {
        SkFail(29833, QStringLiteral("indextype does not exist"), name.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("ALTER ANY INDEXTYPE"), name.Name.Offset);
    if (t.Accept("COMPILE")) {
        t.ExpectEnd();
        // valid again when its operators and implementation type are there
        bool valid = SkFind(s, SqlScalar(s.Conn, QStringLiteral("SELECT impl_schema FROM brv_indextypes WHERE obj_id = ?"),
                                         {it->ObjectId}).toString(),
                            SqlScalar(s.Conn, QStringLiteral("SELECT impl_name FROM brv_indextypes WHERE obj_id = ?"),
                                      {it->ObjectId}).toString(),
                            {QStringLiteral("TYPE")})
                         .has_value();
        TSqlStmt ops(s.Conn, QStringLiteral("SELECT count(*) FROM brv_indextype_ops p WHERE p.obj_id = ? AND NOT EXISTS (SELECT 1 "
                                            "FROM brv_objects o WHERE o.owner = p.op_schema AND o.object_name = p.op_name AND "
                                            "o.object_type = 'OPERATOR')"));
        ops.Bind(1, it->ObjectId);
        ops.Step();
        valid = valid && ops.Int(0) == 0;
        ops.Reset();
        SkSetStatus(s, it->ObjectId, valid);
        SkTouch(s, it->ObjectId);
        if (!valid) {
            SkFail(29836, QStringLiteral("failed to validate referenced operators"), name.Name.Offset);
        }
        return false;
    }
    bool changed = false;
    while (!t.AtEnd()) {
        if (t.Is("ADD") || t.Is("DROP")) {
            const bool add = t.Is("ADD");
            t.Next();
            std::vector<TSkOperatorRef> ops;
            do {
                ops.push_back(SkOperatorBinding(s, t));
            } while (t.AcceptOp(","));
            if (add) {
                const int next = SqlScalar(s.Conn, QStringLiteral("SELECT coalesce(max(position), 0) + 1 FROM brv_indextype_ops WHERE obj_id = ?"),
                                           {it->ObjectId}).toInt();
                SkRecordIndextypeOperators(s, it->ObjectId, ops, next);
            } else {
                for (const TSkOperatorRef &op : ops) {
                    if (TSqlStmt(s.Conn, QStringLiteral("DELETE FROM brv_indextype_ops WHERE obj_id = ? AND op_schema = ? AND op_name = ? "
                                                        "AND binding_no = ?"))
                            .BindAll({it->ObjectId, op.Owner, op.Name, op.Binding})
                            .Run() == 0) {
                        SkFail(29831, QStringLiteral("failed to find matching bind for operator %1.%2").arg(op.Owner, op.Name));
                    }
                }
                if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_indextype_ops WHERE obj_id = ?"), {it->ObjectId}).isValid()) {
                    // an index type keeps at least one operator
                    SkFail(29843, QStringLiteral("indextype should support atleast one operator"));
                }
            }
            changed = true;
        } else if (t.Accept("USING")) {
            const auto [implOwner, implName] = SkImplementationType(s, t);
            TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_indextypes SET impl_schema = ?, impl_name = ? WHERE obj_id = ?"))
                .BindAll({implOwner, implName, it->ObjectId})
                .Run();
            changed = true;
        } else if (t.Accept("WITH")) {
            if (t.Accept("LOCAL")) {
                const QString p = t.Accept("RANGE") ? QStringLiteral("LOCAL RANGE") : QStringLiteral("LOCAL");
                t.Expect("PARTITION");
                TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_indextypes SET partitioning = ? WHERE obj_id = ?")).BindAll({p, it->ObjectId}).Run();
            } else if (t.Accept("ARRAY")) {
                t.Expect("DML");
                if (t.IsOp("(")) {
                    t.Balanced();
                }
                SqlExec(s.Conn, QStringLiteral("UPDATE brv_indextypes SET array_dml = 'YES' WHERE obj_id = %1").arg(it->ObjectId));
            } else {
                t.Missing();
            }
            changed = true;
        } else {
            t.Missing(922, QStringLiteral("missing or invalid option"));
        }
    }
    if (!changed) {
        t.Missing(922, QStringLiteral("missing or invalid option"));
    }
    SkTouch(s, it->ObjectId);
    SkIndextypeDependencies(s, it->ObjectId, owner, name.Name.Name);
    return false;
}

bool SkDropIndextype(TSessionImpl &s, const TDropStmt &stmt)
{
    const QString owner = SkOwner(s, stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    const std::optional<TObjectRef> it = SkFind(s, owner, name, {QStringLiteral("INDEXTYPE")});
    if (!it) {
        SkFail(29833, QStringLiteral("indextype does not exist"), stmt.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("DROP ANY INDEXTYPE"), stmt.Name.Offset);
    const bool used = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_domain_indexes WHERE ityp_owner = ? AND ityp_name = ?"),
                                {owner, name}).isValid();
    if (used && !stmt.Force) {
        SkFail(29832, QStringLiteral("cannot drop or replace an indextype with dependent indexes"), stmt.Name.Offset);
    }
    // FORCE: the domain indexes stay, marked as of an index type that is gone
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_indextypes WHERE obj_id = %1; DELETE FROM brv_indextype_ops WHERE obj_id = %1; "
                                   "DELETE FROM brv_indextype_arrays WHERE obj_id = %1")
                        .arg(it->ObjectId));
    SkDeleteObject(s, it->ObjectId);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Dimensions

struct TSkLevel {
    QString Name, TableOwner, Table;
    QStringList Columns;
    bool SkipWhenNull = false;
};
struct TSkJoinKey {
    QString Level;  // the parent level it references
    QString Owner, Table;
    QStringList Columns;
};
struct TSkHierarchy {
    QString Name;
    QStringList Levels;  // child first
    std::vector<TSkJoinKey> JoinKeys;
};
struct TSkAttribute {
    QString Name, Level;
    QStringList Columns;
};
struct TSkDimension {
    std::vector<TSkLevel> Levels;
    std::vector<TSkHierarchy> Hierarchies;
    std::vector<TSkAttribute> Attributes;
};

// [schema.]table.column, checked against the catalogue (ORA-00942, ORA-00904)
std::tuple<QString, QString, QString> SkDimColumn(TSessionImpl &s, TSkTokens &t, const QString &dimOwner)
{
    const int offset = t.Offset();
    std::vector<TIdent> parts = t.Dotted(3);
    if (parts.size() < 2) {
        SkFail(30347, QStringLiteral("a table name is required to qualify the column specification"), offset);
    }
    const QString owner = parts.size() == 3 ? parts[0].Name : dimOwner;
    const QString table = parts[parts.size() - 2].Name;
    const QString column = parts.back().Name;
    const std::optional<TObjectRef> obj = SkFind(s, owner, table, {QStringLiteral("TABLE"), QStringLiteral("VIEW")});
    if (!obj) {
        SkFail(942, QStringLiteral("table or view does not exist"), parts[parts.size() - 2].Offset);
    }
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"), {obj->ObjectId, column})
             .isValid()) {
        SkFail(904, QStringLiteral("\"%1\".\"%2\": invalid identifier").arg(table, column), parts.back().Offset);
    }
    return {owner, table, column};
}

// (t.c [, t.c]) or t.c
std::vector<std::tuple<QString, QString, QString>> SkDimColumns(TSessionImpl &s, TSkTokens &t, const QString &dimOwner)
{
    std::vector<std::tuple<QString, QString, QString>> cols;
    if (t.AcceptOp("(")) {
        do {
            cols.push_back(SkDimColumn(s, t, dimOwner));
        } while (t.AcceptOp(","));
        t.ExpectOp(")");
    } else {
        cols.push_back(SkDimColumn(s, t, dimOwner));
    }
    return cols;
}

const TSkLevel *SkLevel(const TSkDimension &d, const QString &name)
{
    for (const TSkLevel &l : d.Levels) {
        if (l.Name == name) {
            return &l;
        }
    }
    return nullptr;
}

// One LEVEL, HIERARCHY or ATTRIBUTE clause into d; false when none is next.
bool SkDimensionClause(TSessionImpl &s, TSkTokens &t, const QString &dimOwner, TSkDimension &d)
{
    const auto levelOf = [&](const TIdent &id) -> const TSkLevel & {
        const TSkLevel *level = SkLevel(d, id.Name);
        if (!level) {
            SkFail(30342, QStringLiteral("referenced level is not defined in this dimension"), id.Offset);
        }
        return *level;
    };
    if (t.Accept("LEVEL")) {
        const TIdent name = t.Ident();
        if (SkLevel(d, name.Name)) {
            SkFail(30352, QStringLiteral("level %1 is defined more than once").arg(name.Name), name.Offset);
        }
        t.Expect("IS");
        const int offset = t.Offset();
        TSkLevel level;
        level.Name = name.Name;
        for (const auto &[owner, table, column] : SkDimColumns(s, t, dimOwner)) {
            if (!level.Table.isEmpty() && (level.Table != table || level.TableOwner != owner)) {
                SkFail(30363, QStringLiteral("columns in a dimension column list must be in the same relation"), offset);
            }
            level.TableOwner = owner;
            level.Table = table;
            level.Columns << column;
        }
        if (t.Is("SKIP") && t.Peek().IsWord("WHEN")) {
            t.Next();
            t.Next();
            t.Expect("NULL");
            level.SkipWhenNull = true;
        }
        d.Levels.push_back(level);
        return true;
    }
    if (t.Accept("HIERARCHY")) {
        TSkHierarchy h;
        const TIdent name = t.Ident();
        h.Name = name.Name;
        for (const TSkHierarchy &other : d.Hierarchies) {
            if (other.Name == h.Name) {
                SkFail(30346, QStringLiteral("hierarchy name must be unique within a dimension"), name.Offset);
            }
        }
        t.ExpectOp("(");
        h.Levels << levelOf(t.Ident()).Name;
        while (t.Accept("CHILD")) {
            t.Expect("OF");
            h.Levels << levelOf(t.Ident()).Name;
        }
        if (h.Levels.size() < 2) {
            t.Missing();
        }
        while (t.Accept("JOIN")) {
            t.Expect("KEY");
            TSkJoinKey key;
            for (const auto &[owner, table, column] : SkDimColumns(s, t, dimOwner)) {
                key.Owner = owner;
                key.Table = table;
                key.Columns << column;
            }
            t.Expect("REFERENCES");
            key.Level = levelOf(t.Ident()).Name;
            h.JoinKeys.push_back(key);
        }
        t.ExpectOp(")");
        d.Hierarchies.push_back(h);
        return true;
    }
    if (t.Accept("ATTRIBUTE")) {
        TSkAttribute a;
        const TIdent first = t.Ident();
        a.Name = first.Name;
        if (t.Accept("LEVEL")) {
            a.Level = levelOf(t.Ident()).Name;
        } else {
            a.Level = levelOf(first).Name;
        }
        t.Expect("DETERMINES");
        for (const auto &[owner, table, column] : SkDimColumns(s, t, dimOwner)) {
            a.Columns << column;
        }
        d.Attributes.push_back(a);
        return true;
    }
    return false;
}

// The dimension as recorded, read back (ALTER adds to it, then it is written again).
TSkDimension SkReadDimension(TSessionImpl &s, long long id)
{
    TSkDimension d;
    TSqlStmt levels(s.Conn, QStringLiteral("SELECT level_name, detail_owner, detail_name, skip_when_null FROM brv_dim_levels WHERE obj_id = ? "
                                           "ORDER BY position"));
    levels.Bind(1, id);
    while (levels.Step()) {
        TSkLevel l;
        l.Name = levels.Text(0);
        l.TableOwner = levels.Text(1);
        l.Table = levels.Text(2);
        l.SkipWhenNull = levels.Text(3) == QLatin1String("Y");
        d.Levels.push_back(l);
    }
    for (TSkLevel &l : d.Levels) {
        TSqlStmt keys(s.Conn, QStringLiteral("SELECT column_name FROM brv_dim_level_keys WHERE obj_id = ? AND level_name = ? ORDER BY key_position"));
        keys.BindAll({id, l.Name});
        while (keys.Step()) {
            l.Columns << keys.Text(0);
        }
    }
    TSqlStmt hier(s.Conn, QStringLiteral("SELECT hierarchy_name FROM brv_dim_hierarchies WHERE obj_id = ? ORDER BY position"));
    hier.Bind(1, id);
    while (hier.Step()) {
        TSkHierarchy h;
        h.Name = hier.Text(0);
        d.Hierarchies.push_back(h);
    }
    for (TSkHierarchy &h : d.Hierarchies) {
        TSqlStmt child(s.Conn, QStringLiteral("SELECT child_level, parent_level, join_key_id FROM brv_dim_child_of WHERE obj_id = ? AND "
                                              "hierarchy_name = ? ORDER BY position"));
        child.BindAll({id, h.Name});
        QList<long long> keyIds;
        while (child.Step()) {
            if (h.Levels.isEmpty()) {
                h.Levels << child.Text(0);
            }
            h.Levels << child.Text(1);
            if (!child.Value(2).isNull()) {
                keyIds << child.Int(2);
            }
        }
        for (long long keyId : keyIds) {
            TSkJoinKey key;
            TSqlStmt cols(s.Conn, QStringLiteral("SELECT level_name, child_owner, child_table, child_column FROM brv_dim_join_keys WHERE "
                                                 "obj_id = ? AND join_key_id = ? ORDER BY key_position"));
            cols.BindAll({id, keyId});
            while (cols.Step()) {
                key.Level = cols.Text(0);
                key.Owner = cols.Text(1);
                key.Table = cols.Text(2);
                key.Columns << cols.Text(3);
            }
            h.JoinKeys.push_back(key);
        }
    }
    TSqlStmt attrs(s.Conn, QStringLiteral("SELECT attribute_name, level_name, column_name FROM brv_dim_attributes WHERE obj_id = ? "
                                          "ORDER BY position, rowid"));
    attrs.Bind(1, id);
    while (attrs.Step()) {
        if (d.Attributes.empty() || d.Attributes.back().Name != attrs.Text(0)) {
            d.Attributes.push_back({attrs.Text(0), attrs.Text(1), {}});
        }
        d.Attributes.back().Columns << attrs.Text(2);
    }
    return d;
}

void SkWriteDimension(TSessionImpl &s, long long id, const QString &owner, const QString &name, const TSkDimension &d)
{
    for (const char *table : {"brv_dim_levels", "brv_dim_level_keys", "brv_dim_hierarchies", "brv_dim_child_of", "brv_dim_join_keys",
                              "brv_dim_attributes", "brv_dependencies"}) {
        SqlExec(s.Conn, QStringLiteral("DELETE FROM %1 WHERE obj_id = %2").arg(QLatin1String(table)).arg(id));
    }
    int position = 1;
    for (const TSkLevel &l : d.Levels) {
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_levels(obj_id, level_name, position, detail_owner, detail_name, skip_when_null) "
                                        "VALUES(?, ?, ?, ?, ?, ?)"))
            .BindAll({id, l.Name, position++, l.TableOwner, l.Table, l.SkipWhenNull ? QStringLiteral("Y") : QStringLiteral("N")})
            .Run();
        for (int k = 0; k < l.Columns.size(); ++k) {
            TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_level_keys(obj_id, level_name, key_position, column_name) VALUES(?, ?, ?, ?)"))
                .BindAll({id, l.Name, k + 1, l.Columns[k]})
                .Run();
        }
        SkDepend(s, id, owner, name, QStringLiteral("DIMENSION"), l.TableOwner, l.Table, QStringLiteral("TABLE"));
    }
    position = 1;
    int keyId = 0;
    for (const TSkHierarchy &h : d.Hierarchies) {
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_hierarchies(obj_id, hierarchy_name, position) VALUES(?, ?, ?)"))
            .BindAll({id, h.Name, position++})
            .Run();
        for (int i = 0; i + 1 < h.Levels.size(); ++i) {
            // the join key of a step is the one that references its parent level
            QVariant key;
            for (const TSkJoinKey &k : h.JoinKeys) {
                if (k.Level == h.Levels[i + 1]) {
                    ++keyId;
                    key = keyId;
                    for (int c = 0; c < k.Columns.size(); ++c) {
                        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_join_keys(obj_id, join_key_id, key_position, hierarchy_name, "
                                                        "level_name, child_owner, child_table, child_column) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"))
                            .BindAll({id, keyId, c + 1, h.Name, k.Level, k.Owner, k.Table, k.Columns[c]})
                            .Run();
                    }
                    break;
                }
            }
            TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_dim_child_of(obj_id, hierarchy_name, position, child_level, parent_level, "
                                            "join_key_id) VALUES(?, ?, ?, ?, ?, ?)"))
                .BindAll({id, h.Name, i + 1, h.Levels[i], h.Levels[i + 1], key})
                .Run();
        }
    }
    position = 1;
    for (const TSkAttribute &a : d.Attributes) {
        for (const QString &c : a.Columns) {
            TSqlStmt(s.Conn, QStringLiteral("INSERT OR IGNORE INTO brv_dim_attributes(obj_id, attribute_name, level_name, position, column_name) "
                                            "VALUES(?, ?, ?, ?, ?)"))
                .BindAll({id, a.Name, a.Level, position, c})
                .Run();
        }
        ++position;
    }
}

bool SkCreateDimension(TSessionImpl &s, TSkTokens &t, bool orReplace)
{
    t.Expect("DIMENSION");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    SkRequireCreate(s, owner, QStringLiteral("DIMENSION"), name.Name.Offset);
    TSkDimension d;
    while (SkDimensionClause(s, t, owner, d)) {
    }
    t.ExpectEnd();
    if (d.Levels.empty()) {
        t.Missing();
    }
    const long long id = SkCreateObject(s, owner, name.Name.Name, QStringLiteral("DIMENSION"), orReplace, name.Name.Offset);
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_dimensions(obj_id, revision, compile_state) VALUES(?, 1, 'VALID')")).BindAll({id}).Run();
    SkWriteDimension(s, id, owner, name.Name.Name, d);
    return false;
}

// ALTER DIMENSION [schema.]name {ADD clause | DROP LEVEL l [RESTRICT | CASCADE] | DROP
// HIERARCHY h | DROP ATTRIBUTE a [LEVEL l [COLUMN c]]} .. | COMPILE
bool SkAlterDimension(TSessionImpl &s, TSkTokens &t)
{
    t.Expect("DIMENSION");
    const TObjectName name = t.Name();
    const QString owner = SkOwner(s, name.Schema);
    const std::optional<TObjectRef> dim = SkFind(s, owner, name.Name.Name, {QStringLiteral("DIMENSION")});
    if (!dim) {
        SkFail(30333, QStringLiteral("dimension does not exist"), name.Name.Offset);
    }
    SkRequireAny(s, owner, QStringLiteral("ALTER ANY DIMENSION"), name.Name.Offset);
    if (t.Accept("COMPILE")) {
        t.ExpectEnd();
        // valid when every table it names is still there with its columns
        TSkDimension d = SkReadDimension(s, dim->ObjectId);
        bool valid = true;
        for (const TSkLevel &l : d.Levels) {
            const std::optional<TObjectRef> table = SkFind(s, l.TableOwner, l.Table, {QStringLiteral("TABLE"), QStringLiteral("VIEW")});
            valid = valid && table;
            for (const QString &c : l.Columns) {
                valid = valid && SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                                           {table ? table->ObjectId : -1, c}).isValid();
            }
        }
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_dimensions SET compile_state = '%1' WHERE obj_id = %2")
                            .arg(valid ? QStringLiteral("VALID") : QStringLiteral("ERROR"))
                            .arg(dim->ObjectId));
        SkSetStatus(s, dim->ObjectId, valid);
        SkTouch(s, dim->ObjectId);
        return false;
    }
    TSkDimension d = SkReadDimension(s, dim->ObjectId);
    bool changed = false;
    while (!t.AtEnd()) {
        if (t.Accept("ADD")) {
            if (!SkDimensionClause(s, t, owner, d)) {
                t.Missing();
            }
        } else if (t.Accept("DROP")) {
            if (t.Accept("LEVEL")) {
                const TIdent level = t.Ident();
                if (!SkLevel(d, level.Name)) {
                    SkFail(30342, QStringLiteral("referenced level is not defined in this dimension"), level.Offset);
                }
                const bool cascade = t.Accept("CASCADE");
                t.Accept("RESTRICT");
                bool used = false;
                for (const TSkHierarchy &h : d.Hierarchies) {
                    used = used || h.Levels.contains(level.Name);
                }
                for (const TSkAttribute &a : d.Attributes) {
                    used = used || a.Level == level.Name;
                }
                if (used && !cascade) {
                    SkFail(30341, QStringLiteral("dropped level has references"), level.Offset);
                }
                std::erase_if(d.Hierarchies, [&](const TSkHierarchy &h) { return h.Levels.contains(level.Name); });
                std::erase_if(d.Attributes, [&](const TSkAttribute &a) { return a.Level == level.Name; });
                std::erase_if(d.Levels, [&](const TSkLevel &l) { return l.Name == level.Name; });
            } else if (t.Accept("HIERARCHY")) {
                const TIdent h = t.Ident();
                if (std::erase_if(d.Hierarchies, [&](const TSkHierarchy &x) { return x.Name == h.Name; }) == 0) {
                    SkFail(30349, QStringLiteral("specified dimension hierarchy does not exist"), h.Offset);
                }
            } else if (t.Accept("ATTRIBUTE")) {
                const TIdent a = t.Ident();
                QString level, column;
                if (t.Accept("LEVEL")) {
                    level = t.Ident().Name;
                    if (t.Accept("COLUMN")) {
                        column = t.Ident().Name;
                    }
                }
                bool found = false;
                for (TSkAttribute &x : d.Attributes) {
                    if (x.Name == a.Name && (level.isEmpty() || x.Level == level)) {
                        found = found || column.isEmpty() || x.Columns.contains(column);
                        if (!column.isEmpty()) {
                            x.Columns.removeAll(column);
                        } else {
                            x.Columns.clear();
                        }
                    }
                }
                if (!found) {
                    SkFail(30357, QStringLiteral("attribute %1 does not exist").arg(a.Name), a.Offset);
                }
                std::erase_if(d.Attributes, [](const TSkAttribute &x) { return x.Columns.isEmpty(); });
            } else {
                t.Missing();
            }
        } else {
            t.Missing(922, QStringLiteral("missing or invalid option"));
        }
        changed = true;
    }
    if (!changed) {
        t.Missing(922, QStringLiteral("missing or invalid option"));
    }
    SkWriteDimension(s, dim->ObjectId, owner, name.Name.Name, d);
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_dimensions SET revision = revision + 1 WHERE obj_id = %1").arg(dim->ObjectId));
    SkTouch(s, dim->ObjectId);
    return false;
}

} // namespace

bool CreateLibraryOrJava(TSessionImpl &session, const TPlsqlUnitStmt &unit, const QString &sql)
{
    if (unit.UnitType == QLatin1String("LIBRARY")) {
        return SkCreateLibrary(session, sql, unit.OrReplace);
    }
    return SkCreateJava(session, sql, unit.OrReplace);
}

bool RunSchemaKind(TSessionImpl &session, const TSchemaKindStmt &stmt, const QString &sql)
{
    TSkTokens t(sql);
    if (stmt.Verb == QLatin1String("ALTER")) {
        if (stmt.Kind == QLatin1String("JAVA")) {
            return SkAlterJava(session, sql);
        }
        t.Expect("ALTER");
        if (stmt.Kind == QLatin1String("INDEXTYPE")) {
            return SkAlterIndextype(session, t);
        }
        if (stmt.Kind == QLatin1String("DIMENSION")) {
            return SkAlterDimension(session, t);
        }
        if (stmt.Kind == QLatin1String("LIBRARY") || stmt.Kind == QLatin1String("OPERATOR")) {
            return SkAlterCompile(session, t, stmt.Kind);
        }
        return SkAlterOutline(session, t);
    }
    t.Expect("CREATE");
    bool orReplace = false;
    if (t.Accept("OR")) {
        t.Expect("REPLACE");
        orReplace = true;
    }
    t.Accept("FORCE");
    t.Accept("NOFORCE");
    if (stmt.Kind == QLatin1String("INDEXTYPE")) {
        return SkCreateIndextype(session, t, orReplace);
    }
    if (stmt.Kind == QLatin1String("DIMENSION")) {
        return SkCreateDimension(session, t, orReplace);
    }
    return SkCreateOutline(session, t, orReplace);
}

bool DropSchemaKind(TSessionImpl &s, const TDropStmt &stmt)
{
    const QString type = stmt.ObjectType;
    if (type == QLatin1String("OUTLINE")) {
        return SkDropOutline(s, stmt);
    }
    if (type == QLatin1String("INDEXTYPE")) {
        return SkDropIndextype(s, stmt);
    }
    if (type != QLatin1String("LIBRARY") && type != QLatin1String("DIMENSION") && !type.startsWith(QLatin1String("JAVA "))) {
        return false;
    }
    const QString owner = SkOwner(s, stmt.Name.Schema);
    std::optional<TObjectRef> obj = SkFind(s, owner, stmt.Name.Name.Name, {type});
    if (!obj && type.startsWith(QLatin1String("JAVA "))) {
        obj = SkFind(s, owner, SkJavaShortName(stmt.Name.Name.Name), {type});
    }
    if (!obj) {
        if (type == QLatin1String("DIMENSION")) {
            SkFail(30333, QStringLiteral("dimension does not exist"), stmt.Name.Offset);
        }
        SkFail(4043, QStringLiteral("object %1 does not exist").arg(stmt.Name.Name.Name), stmt.Name.Offset);
    }
    const QString any = type == QLatin1String("LIBRARY")     ? QStringLiteral("DROP ANY LIBRARY")
                        : type == QLatin1String("DIMENSION") ? QStringLiteral("DROP ANY DIMENSION")
                                                             : QStringLiteral("DROP ANY PROCEDURE");
    SkRequireAny(s, owner, any, stmt.Name.Offset);
    if (type == QLatin1String("LIBRARY")) {
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_libraries WHERE obj_id = %1").arg(obj->ObjectId));
    } else if (type == QLatin1String("DIMENSION")) {
        for (const char *table : {"brv_dimensions", "brv_dim_levels", "brv_dim_level_keys", "brv_dim_hierarchies", "brv_dim_child_of",
                                  "brv_dim_join_keys", "brv_dim_attributes"}) {
            SqlExec(s.Conn, QStringLiteral("DELETE FROM %1 WHERE obj_id = %2").arg(QLatin1String(table)).arg(obj->ObjectId));
        }
    } else {
        if (type == QLatin1String("JAVA SOURCE")) {
            SkDropJavaClassesOf(s, obj->ObjectId);
        } else if (type == QLatin1String("JAVA CLASS") &&
                   !SqlScalar(s.Conn, QStringLiteral("SELECT source_obj_id FROM brv_java WHERE obj_id = ?"), {obj->ObjectId}).isNull()) {
            // a class compiled from a source goes with its source
            SkFail(29537, QStringLiteral("class or resource cannot be created or dropped directly"), stmt.Name.Offset);
        }
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_java WHERE obj_id = %1").arg(obj->ObjectId));
    }
    SkDeleteObject(s, obj->ObjectId);
    return true;
}

void RecordDomainIndex(TSessionImpl &s, long long indexId, const QString &clauseText, int offset)
{
    TSkTokens t(clauseText);
    t.Expect("INDEXTYPE");
    t.Expect("IS");
    const TObjectName it = t.Name();
    const QString owner = SkOwner(s, it.Schema);
    if (!SkFind(s, owner, it.Name.Name, {QStringLiteral("INDEXTYPE")})) {
        SkFail(29833, QStringLiteral("indextype does not exist"), offset);
    }
    QVariant parameters;
    if (t.Accept("PARAMETERS")) {
        t.ExpectOp("(");
        parameters = t.String();
        t.ExpectOp(")");
    }
    TSqlStmt(s.Conn, QStringLiteral("INSERT OR REPLACE INTO brv_domain_indexes(obj_id, ityp_owner, ityp_name, parameters) VALUES(?, ?, ?, ?)"))
        .BindAll({indexId, owner, it.Name.Name, parameters})
        .Run();
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_indexes SET index_type = 'DOMAIN' WHERE obj_id = %1").arg(indexId));
    TSqlStmt obj(s.Conn, QStringLiteral("SELECT owner, object_name FROM brv_objects WHERE obj_id = ?"));
    obj.Bind(1, indexId);
    if (obj.Step()) {
        const QString indexOwner = obj.Text(0), indexName = obj.Text(1);
        obj.Reset();
        SkDepend(s, indexId, indexOwner, indexName, QStringLiteral("INDEX"), owner, it.Name.Name, QStringLiteral("INDEXTYPE"));
    }
}

void NoteTableChangeForDimensions(TSessionImpl &s, const QString &owner, const QString &table)
{
    TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_dimensions SET compile_state = 'NEEDS_COMPILE' WHERE obj_id IN (SELECT obj_id FROM "
                                    "brv_dim_levels WHERE detail_owner = ? AND detail_name = ?)"))
        .BindAll({owner, table})
        .Run();
}

} // namespace engine