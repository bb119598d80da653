#include "engine/translate/Operators.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/Password.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"

namespace engine
{

namespace
{

[[noreturn]] void OpFail(int code, const QString &text, int offset = -1)
{
    throw EEngineError(code, text, offset);
}

QString OpOwnerOf(const TSessionImpl &s, const TIdent &schema)
{
    return schema.IsEmpty() ? s.Schema : schema.Name;
}

// A parameter or return type as the operator views show it: the built-in type's name, or
// OWNER.NAME of a user-defined type.
struct TOpType {
    QString Schema; // user-defined types only
    QString Name;
    QString Text() const { return Schema.isEmpty() ? Name : Schema + QLatin1Char('.') + Name; }
};

TOpType OpTypeOf(const TSessionImpl &s, const TTypeSpec &spec)
{
    if (spec.UserDefined) {
        return {OpOwnerOf(s, spec.Schema), spec.Name};
    }
    return {QString(), spec.Name};
}

QStringList OpSignature(const TSessionImpl &s, const std::vector<TTypeSpec> &params)
{
    QStringList types;
    for (const TTypeSpec &p : params) {
        types << OpTypeOf(s, p).Text();
    }
    return types;
}

// The property text of a binding, as OPBINDINGS.PROPERTY shows it.
QVariant OpProperty(const TOperatorBinding &b)
{
    if (!b.AncillaryTo.empty()) {
        return QStringLiteral("ANCILLARY TO");
    }
    if (b.ComputeAncillaryData) {
        return b.ColumnContext ? QStringLiteral("COMPUTE ANCILLARY DATA, WITH COLUMN CONTEXT")
                               : QStringLiteral("COMPUTE ANCILLARY DATA");
    }
    if (b.IndexContext) {
        return b.ColumnContext ? QStringLiteral("WITH INDEX, COLUMN CONTEXT") : QStringLiteral("WITH INDEX CONTEXT");
    }
    if (b.ColumnContext) {
        return QStringLiteral("WITH COLUMN CONTEXT");
    }
    return QVariant();
}

// Whether the function a binding names exists: a stored function, or a package or type
// (a method) that holds it.
bool OpFunctionExists(TSessionImpl &s, const std::vector<TIdent> &parts)
{
    const auto exists = [&s](const QString &owner, const QString &name, std::initializer_list<const char *> types) {
        std::optional<TObjectRef> obj = s.FindObject(owner, name);
        if (!obj && owner == s.Schema) {
            obj = s.FindObject(QStringLiteral("PUBLIC"), name);
        }
        for (int depth = 0; obj && obj->Type == QLatin1String("SYNONYM") && depth < 16; ++depth) {
            TSqlStmt syn(s.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ?"));
            syn.Bind(1, obj->ObjectId);
            if (!syn.Step()) {
                return false;
            }
            obj = s.FindObject(syn.Text(0), syn.Text(1));
        }
        if (!obj) {
            return false;
        }
        for (const char *t : types) {
            if (obj->Type == QLatin1String(t)) {
                return true;
            }
        }
        return false;
    };
    switch (parts.size()) {
    case 1:
        return exists(s.Schema, parts[0].Name, {"FUNCTION"});
    case 2:
        return exists(parts[0].Name, parts[1].Name, {"FUNCTION"}) || exists(s.Schema, parts[0].Name, {"PACKAGE", "TYPE"});
    case 3:
        return exists(parts[0].Name, parts[1].Name, {"PACKAGE", "TYPE"});
    default:
        return false;
    }
}

// The object a binding's function lives in, for the operator's dependencies: the function, or
// the package or type holding it; nullopt when there is none.
std::optional<TObjectRef> OpFunctionObject(TSessionImpl &s, const std::vector<TIdent> &parts)
{
    const auto find = [&s](const QString &owner, const QString &name, std::initializer_list<const char *> types) -> std::optional<TObjectRef> {
        std::optional<TObjectRef> obj = s.FindObject(owner, name);
        if (!obj && owner == s.Schema) {
            obj = s.FindObject(QStringLiteral("PUBLIC"), name);
        }
        if (!obj) {
            return std::nullopt;
        }
        for (const char *t : types) {
            if (obj->Type == QLatin1String(t) || obj->Type == QLatin1String("SYNONYM")) {
                return obj;
            }
        }
        return std::nullopt;
    };
    switch (parts.size()) {
    case 1:
        return find(s.Schema, parts[0].Name, {"FUNCTION"});
    case 2:
        if (auto f = find(parts[0].Name, parts[1].Name, {"FUNCTION"})) {
            return f;
        }
        return find(s.Schema, parts[0].Name, {"PACKAGE", "TYPE"});
    case 3:
        return find(parts[0].Name, parts[1].Name, {"PACKAGE", "TYPE"});
    default:
        return std::nullopt;
    }
}

QString OpFunctionText(const std::vector<TIdent> &parts)
{
    QStringList names;
    for (const TIdent &p : parts) {
        names << p.Name;
    }
    return names.join(QLatin1Char('.'));
}

void OpDeleteRows(sqlite3 *db, long long id)
{
    SqlExec(db, QStringLiteral("DELETE FROM brv_opbindings WHERE obj_id = %1; DELETE FROM brv_oparguments WHERE obj_id = %1; "
                               "DELETE FROM brv_opancillary WHERE obj_id = %1;")
                    .arg(id));
}

// The operators whose ancillary bindings name owner.name as their primary operator.
QList<long long> OpDependents(sqlite3 *db, const QString &owner, const QString &name, long long self)
{
    TSqlStmt st(db, QStringLiteral("SELECT DISTINCT obj_id FROM brv_opancillary WHERE primop_owner = ? AND primop_name = ? AND obj_id <> ?"));
    st.Bind(1, owner).Bind(2, name).Bind(3, self);
    QList<long long> ids;
    while (st.Step()) {
        ids << st.Int(0);
    }
    return ids;
}

} // namespace

void CreateOperator(TSessionImpl &s, const TCreateOperatorStmt &stmt)
{
    const QString owner = OpOwnerOf(s, stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    const bool allowed = owner == s.User ? s.HasSystemPrivilege(QStringLiteral("CREATE OPERATOR")) ||
                                               s.HasSystemPrivilege(QStringLiteral("CREATE ANY OPERATOR"))
                                         : s.HasSystemPrivilege(QStringLiteral("CREATE ANY OPERATOR"));
    if (!allowed) {
        OpFail(1031, QStringLiteral("insufficient privileges"), stmt.Name.Offset);
    }
    TCatalog cat(s.Conn);
    const std::optional<TObjectRef> existing = cat.FindObject(owner, name);
    if (existing && (!stmt.OrReplace || existing->Type != QLatin1String("OPERATOR"))) {
        OpFail(955, QStringLiteral("name is already used by an existing object"), stmt.Name.Offset);
    }

    // Each binding is checked before anything is recorded.
    struct TAncillaryRow {
        int Binding;
        QString Owner, Name;
        int PrimaryBinding;
    };
    std::vector<TAncillaryRow> ancillaries;
    bool valid = true;
    for (size_t i = 0; i < stmt.Bindings.size(); ++i) {
        const TOperatorBinding &b = stmt.Bindings[i];
        for (const TOperatorBinding::TPrimary &p : b.AncillaryTo) {
            const QString primOwner = OpOwnerOf(s, p.Name.Schema);
            const QString primName = p.Name.Name.Name;
            const std::optional<TObjectRef> prim =
                primOwner == owner && primName == name ? std::nullopt : cat.FindObject(primOwner, primName);
            if (!prim || prim->Type != QLatin1String("OPERATOR")) {
                OpFail(29821, QStringLiteral("specified primary operator does not exist"), p.Name.Offset);
            }
            const QString wanted = OpSignature(s, p.Params).join(QLatin1Char(','));
            TSqlStmt find(s.Conn, QStringLiteral("SELECT b.binding_no, b.property, (SELECT group_concat(argument_type, ',') FROM "
                                                 "(SELECT argument_type FROM brv_oparguments a WHERE a.obj_id = b.obj_id AND "
                                                 "a.binding_no = b.binding_no ORDER BY a.position)) FROM brv_opbindings b "
                                                 "WHERE b.obj_id = ? ORDER BY b.binding_no"));
            find.Bind(1, prim->ObjectId);
            int primBinding = 0;
            QString property;
            while (find.Step()) {
                if (find.Text(2) == wanted) {
                    primBinding = int(find.Int(0));
                    property = find.Text(1);
                    break;
                }
            }
            if (primBinding == 0) {
                OpFail(29808, QStringLiteral("specified primary operator binding does not exist"), p.Name.Offset);
            }
            if (!property.startsWith(QLatin1String("COMPUTE ANCILLARY DATA"))) {
                OpFail(29890, QStringLiteral("specified primary operator does not have an index context"), p.Name.Offset);
            }
            ancillaries.push_back({int(i) + 1, primOwner, primName, primBinding});
        }
        if (!OpFunctionExists(s, b.Function)) {
            // Recorded as Oracle records an operator whose function is missing: INVALID until
            // it compiles against an existing function.
            valid = false;
        }
    }
    long long id = 0;
    if (existing) {
        id = existing->ObjectId;
        OpDeleteRows(s.Conn, id);
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = ?, timestamp = ? WHERE obj_id = ?"));
        const QString now = TCatalog::Now();
        upd.Bind(1, now).Bind(2, now).Bind(3, id).Run();
    } else {
        id = cat.AddObject(owner, name, QStringLiteral("OPERATOR"), {});
    }
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET status = '%1' WHERE obj_id = %2")
                        .arg(valid ? QStringLiteral("VALID") : QStringLiteral("INVALID"))
                        .arg(id));
    TSqlStmt insBinding(s.Conn, QStringLiteral("INSERT INTO brv_opbindings(obj_id, binding_no, function_name, return_schema, "
                                               "return_type, impl_schema, impl_type, property) VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    TSqlStmt insArgument(s.Conn, QStringLiteral("INSERT INTO brv_oparguments(obj_id, binding_no, position, argument_type) "
                                                "VALUES(?, ?, ?, ?)"));
    for (size_t i = 0; i < stmt.Bindings.size(); ++i) {
        const TOperatorBinding &b = stmt.Bindings[i];
        const TOpType ret = OpTypeOf(s, b.Return);
        insBinding.Bind(1, id)
            .Bind(2, qlonglong(i + 1))
            .Bind(3, OpFunctionText(b.Function))
            .Bind(4, ret.Schema.isEmpty() ? QVariant() : QVariant(ret.Schema))
            .Bind(5, ret.Name)
            .Bind(6, b.IndexContext ? QVariant(OpOwnerOf(s, b.ScanContext.Schema)) : QVariant())
            .Bind(7, b.IndexContext ? QVariant(b.ScanContext.Name.Name) : QVariant())
            .Bind(8, OpProperty(b))
            .Run();
        insBinding.Reset();
        for (size_t p = 0; p < b.Params.size(); ++p) {
            insArgument.Bind(1, id).Bind(2, qlonglong(i + 1)).Bind(3, qlonglong(p + 1)).Bind(4, OpTypeOf(s, b.Params[p]).Text()).Run();
            insArgument.Reset();
        }
    }
    // The operator depends on the functions (or packages and types) its bindings call, and on
    // the primary operators of its ancillary bindings.
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1").arg(id));
    TSqlStmt insDependency(s.Conn, QStringLiteral("INSERT INTO brv_dependencies(obj_id, owner, name, type, referenced_owner, "
                                                  "referenced_name, referenced_type) SELECT ?1, ?2, ?3, 'OPERATOR', ?4, ?5, ?6 WHERE "
                                                  "NOT EXISTS (SELECT 1 FROM brv_dependencies WHERE obj_id = ?1 AND referenced_owner = ?4 "
                                                  "AND referenced_name = ?5 AND referenced_type = ?6)"));
    for (const TOperatorBinding &b : stmt.Bindings) {
        if (const std::optional<TObjectRef> target = OpFunctionObject(s, b.Function)) {
            insDependency.BindAll({id, owner, name, target->Owner, target->Name, target->Type}).Run();
            insDependency.Reset();
        }
    }
    for (const TAncillaryRow &a : ancillaries) {
        insDependency.BindAll({id, owner, name, a.Owner, a.Name, QStringLiteral("OPERATOR")}).Run();
        insDependency.Reset();
    }
    TSqlStmt insAncillary(s.Conn, QStringLiteral("INSERT OR IGNORE INTO brv_opancillary(obj_id, binding_no, primop_owner, "
                                                 "primop_name, primop_bind_no) VALUES(?, ?, ?, ?, ?)"));
    for (const TAncillaryRow &a : ancillaries) {
        insAncillary.Bind(1, id).Bind(2, a.Binding).Bind(3, a.Owner).Bind(4, a.Name).Bind(5, a.PrimaryBinding).Run();
        insAncillary.Reset();
    }
}

void DropOperator(TSessionImpl &s, const TDropStmt &stmt)
{
    const QString owner = OpOwnerOf(s, stmt.Name.Schema);
    const QString name = stmt.Name.Name.Name;
    TCatalog cat(s.Conn);
    const std::optional<TObjectRef> op = cat.FindObject(owner, name);
    if (!op || op->Type != QLatin1String("OPERATOR")) {
        OpFail(29807, QStringLiteral("specified operator does not exist"), stmt.Name.Offset);
    }
    if (owner != s.User && !s.HasSystemPrivilege(QStringLiteral("DROP ANY OPERATOR"))) {
        OpFail(1031, QStringLiteral("insufficient privileges"), stmt.Name.Offset);
    }
    const QList<long long> dependents = OpDependents(s.Conn, owner, name, op->ObjectId);
    if (!dependents.isEmpty() && !stmt.Force) {
        OpFail(29809, QStringLiteral("cannot drop an operator with dependent objects"), stmt.Name.Offset);
    }
    for (long long dependent : dependents) {
        // FORCE: the ancillary operators lose their primary binding and become INVALID
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET status = 'INVALID' WHERE obj_id = %1").arg(dependent));
    }
    OpDeleteRows(s.Conn, op->ObjectId);
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_tab_privs WHERE obj_id = %1; DELETE FROM brv_dependencies WHERE obj_id = %1; "
                                   "DELETE FROM brv_objects WHERE obj_id = %1")
                        .arg(op->ObjectId));
}

void CreateDbLink(TSessionImpl &s, const TCreateDbLinkStmt &stmt)
{
    const QString owner = stmt.Public ? QStringLiteral("PUBLIC") : s.User;
    const QString privilege =
        stmt.Public ? QStringLiteral("CREATE PUBLIC DATABASE LINK") : QStringLiteral("CREATE DATABASE LINK");
    if (!s.HasSystemPrivilege(privilege)) {
        OpFail(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    const auto secret = [](const QString &password) {
        return password.isEmpty() ? QVariant() : QVariant(HashPassword(password, 1000));
    };
    if (stmt.Alter) {
        // a new password for the user the link connects as; the user itself stays
        TSqlStmt link(s.Conn, QStringLiteral("SELECT username, auth_username FROM brv_db_links WHERE owner = ? AND db_link = ?"));
        link.Bind(1, owner).Bind(2, stmt.Name);
        if (!link.Step()) {
            OpFail(2024, QStringLiteral("database link not found"), stmt.NameOffset);
        }
        if (link.Text(0).compare(stmt.UserName, Qt::CaseInsensitive) != 0 ||
            (!stmt.AuthUser.isEmpty() && link.Text(1).compare(stmt.AuthUser, Qt::CaseInsensitive) != 0)) {
            OpFail(1017, QStringLiteral("invalid username/password; logon denied"), stmt.NameOffset);
        }
        TSqlStmt upd(s.Conn, QStringLiteral("UPDATE brv_db_links SET password_hash = ?, auth_password_hash = coalesce(?, auth_password_hash) "
                                            "WHERE owner = ? AND db_link = ?"));
        upd.Bind(1, secret(stmt.Password)).Bind(2, secret(stmt.AuthPassword)).Bind(3, owner).Bind(4, stmt.Name).Run();
        return;
    }
    if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_db_links WHERE owner = ? AND db_link = ?"), {owner, stmt.Name})
            .isValid()) {
        OpFail(2011, QStringLiteral("duplicate database link name"), stmt.NameOffset);
    }
    TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_db_links(owner, db_link, username, password_hash, host, auth_username, "
                                        "auth_password_hash, shared, current_user_link, created) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    ins.Bind(1, owner)
        .Bind(2, stmt.Name)
        .Bind(3, stmt.UserName.isEmpty() ? QVariant() : QVariant(stmt.UserName))
        .Bind(4, secret(stmt.Password))
        .Bind(5, stmt.Using.isEmpty() ? QVariant() : QVariant(stmt.Using))
        .Bind(6, stmt.AuthUser.isEmpty() ? QVariant() : QVariant(stmt.AuthUser))
        .Bind(7, secret(stmt.AuthPassword))
        .Bind(8, stmt.Shared ? "YES" : "NO")
        .Bind(9, stmt.CurrentUser ? "YES" : "NO")
        .Bind(10, TCatalog::Now())
        .Run();
}

void DropDbLink(TSessionImpl &s, const TDropStmt &stmt)
{
    const QString owner = stmt.Public ? QStringLiteral("PUBLIC") : s.User;
    if (!stmt.Name.Schema.IsEmpty()) {
        OpFail(2024, QStringLiteral("database link not found"), stmt.Name.Offset);
    }
    const QString name = stmt.Name.Name.Name;
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_db_links WHERE owner = ? AND db_link = ?"), {owner, name}).isValid()) {
        OpFail(2024, QStringLiteral("database link not found"), stmt.Name.Offset);
    }
    if (stmt.Public && !s.HasSystemPrivilege(QStringLiteral("DROP PUBLIC DATABASE LINK"))) {
        OpFail(1031, QStringLiteral("insufficient privileges"), stmt.Offset);
    }
    TSqlStmt del(s.Conn, QStringLiteral("DELETE FROM brv_db_links WHERE owner = ? AND db_link = ?"));
    del.Bind(1, owner).Bind(2, name).Run();
}

std::optional<QStringList> OperatorBindingFunction(TSessionImpl &s, const QStringList &parts, int argumentCount, int offset)
{
    if (parts.isEmpty() || parts.size() > 2) {
        return std::nullopt;
    }
    const QString owner = parts.size() == 2 ? parts[0] : s.Schema;
    std::optional<TObjectRef> op = s.FindObject(owner, parts.back());
    if (!op || op->Type != QLatin1String("OPERATOR")) {
        return std::nullopt;
    }
    if (op->Owner != s.User && !s.HasSystemPrivilege(QStringLiteral("EXECUTE ANY OPERATOR")) &&
        !SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs WHERE obj_id = ? AND privilege = 'EXECUTE' AND "
                                          "(grantee = ? OR grantee = 'PUBLIC')"),
                   {op->ObjectId, s.User})
             .isValid()) {
        return std::nullopt;
    }
    TSqlStmt find(s.Conn, QStringLiteral("SELECT b.function_name, b.property FROM brv_opbindings b WHERE b.obj_id = ? AND "
                                         "(SELECT count(*) FROM brv_oparguments a WHERE a.obj_id = b.obj_id AND "
                                         "a.binding_no = b.binding_no) = ? ORDER BY b.binding_no"));
    find.Bind(1, op->ObjectId).Bind(2, argumentCount);
    if (!find.Step()) {
        OpFail(29900, QStringLiteral("operator binding does not exist"), offset);
    }
    if (find.Text(1) == QLatin1String("ANCILLARY TO")) {
        // an ancillary operator reads what its primary operator computed in the same query block
        OpFail(29908, QStringLiteral("missing primary invocation for ancillary operator"), offset);
    }
    QStringList function = find.Text(0).split(QLatin1Char('.'));
    if (function.size() == 1 && op->Owner != s.Schema) {
        // an unqualified function lives in the operator's schema
        function.prepend(op->Owner);
    }
    return function;
}

} // namespace engine
