// Names of stored code as code being compiled sees them: TStResolver finds the subprograms,
// variables, types, constants and tables a name stands for, checks EXECUTE privileges and
// records what the unit being compiled depends on.

#include "engine/plsql/PlsqlStoredImpl.h"

#include "engine/storage/Catalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlDebug.h"
#include "engine/plsql/PlsqlDictionary.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace engine {

namespace {

// ---------------------------------------------------------------------------------------------
// Type classes of parameters (for overloads)

int StTypeClass(const TTypeSpec &t)
{
    if (!t.Attribute.isEmpty()) {
        return 0;
    }
    if (TTypeSpec base; PlStandardSubtype(t, &base)) {
        return StTypeClass(base);
    }
    const QString &n = t.Name;
    static const QStringList numbers = {"NUMBER", "INTEGER", "INT", "SMALLINT", "FLOAT", "DECIMAL", "NUMERIC", "REAL",
                                        "PLS_INTEGER", "BINARY_INTEGER", "NATURAL", "POSITIVE", "SIMPLE_INTEGER",
                                        "BINARY_DOUBLE", "BINARY_FLOAT", "DOUBLE PRECISION", "NATURALN", "POSITIVEN",
                                        "SIGNTYPE"};
    static const QStringList strings = {"VARCHAR2", "VARCHAR", "CHAR", "NVARCHAR2", "NCHAR", "STRING", "LONG", "CLOB",
                                        "NCLOB"};
    if (numbers.contains(n)) {
        return 1;
    }
    if (strings.contains(n)) {
        return 2;
    }
    if (n == QLatin1String("BOOLEAN")) {
        return 3;
    }
    if (n == QLatin1String("DATE") || n.startsWith(QLatin1String("TIMESTAMP")) || n.startsWith(QLatin1String("INTERVAL"))) {
        return 4;
    }
    return 0;
}

// An object or collection type of SYS that the engine builds in (ANYDATA, the JSON types, the
// ODCI lists): a record, collection or object parameter like a schema's own.
bool StBuiltinObjectType(const TTypeSpec &t)
{
    if (!t.Attribute.isEmpty() || !t.Middle.IsEmpty() || t.Name.isEmpty() ||
        (!t.Schema.IsEmpty() && t.Schema.Name != QLatin1String("SYS"))) {
        return false;
    }
    return PlsqlBuiltinObjectType({t.Name}) != nullptr;
}

// What tells overloads of one class apart (TPlExternalParam::Code, NumberRank, TypeName): the
// datetime, LOB or numeric type of a parameter, or the schema type it names.
void StRefineParam(const TTypeSpec &t, TPlExternalParam &p, const QString &owner, TSessionImpl &session)
{
    if (!t.Attribute.isEmpty()) {
        return;
    }
    if (TTypeSpec base; PlStandardSubtype(t, &base)) {
        StRefineParam(base, p, owner, session);
        return;
    }
    const QString &n = t.Name;
    if (n == QLatin1String("DATE")) {
        p.Code = TOraTypeCode::otDate;
    } else if (n.startsWith(QLatin1String("TIMESTAMP"))) {
        p.Code = n.endsWith(QLatin1String("LOCAL TIME ZONE")) ? TOraTypeCode::otTimestampLTZ
                 : n.endsWith(QLatin1String("TIME ZONE"))     ? TOraTypeCode::otTimestampTZ
                                                              : TOraTypeCode::otTimestamp;
    } else if (n.startsWith(QLatin1String("INTERVAL"))) {
        p.Code = n.contains(QLatin1String("DAY")) ? TOraTypeCode::otIntervalDS : TOraTypeCode::otIntervalYM;
    } else if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB")) {
        p.Code = n == QLatin1String("CLOB") ? TOraTypeCode::otClob : TOraTypeCode::otNClob;
    } else if (n == QLatin1String("BLOB")) {
        p.Code = TOraTypeCode::otBlob;
    } else if (n == QLatin1String("RAW") || n == QLatin1String("LONG RAW")) {
        p.Code = TOraTypeCode::otRaw;
    } else if (p.TypeClass == 2) {
        p.Code = TOraTypeCode::otVarchar2;
    } else if (p.TypeClass == 1) {
        p.NumberRank = n == QLatin1String("BINARY_FLOAT") ? 2 : n == QLatin1String("BINARY_DOUBLE") ? 3
                       : n == QLatin1String("PLS_INTEGER") || n == QLatin1String("BINARY_INTEGER") ||
                               n == QLatin1String("NATURAL") || n == QLatin1String("POSITIVE") ||
                               n == QLatin1String("SIMPLE_INTEGER") || n == QLatin1String("NATURALN") ||
                               n == QLatin1String("POSITIVEN") || n == QLatin1String("SIGNTYPE")
                           ? 0 : 1;
    } else if (p.Composite && t.Middle.IsEmpty()) {
        const TCatalog cat(session.Conn);
        const QString typeOwner = t.Schema.IsEmpty() ? owner : t.Schema.Name;
        if (cat.FindUserType(typeOwner, t.Name).has_value()) {
            p.TypeName = typeOwner + QLatin1Char('.') + t.Name;
        } else if ((t.Schema.IsEmpty() && cat.FindUserType(QStringLiteral("SYS"), t.Name).has_value()) || StBuiltinObjectType(t)) {
            p.TypeName = QStringLiteral("SYS.") + t.Name;
        }
    }
}

} // namespace

thread_local QStringList tStCallingUnits;

namespace {

// Keeps the unit a call enters on the thread's list while it runs.
struct TStCalling {
    explicit TStCalling(const QString &unit) { tStCallingUnits.append(unit); }
    ~TStCalling() { tStCallingUnits.removeLast(); }
    TStCalling(const TStCalling &) = delete;
    TStCalling &operator=(const TStCalling &) = delete;
};

} // namespace

bool TStResolver::MayExecute(const QString &owner, const QString &unit)
{
    if (owner == S.User || S.User == QLatin1String("SYS")) {
        return true;
    }
    const QVariant granted = SqlScalar(
        S.Conn, QStringLiteral("SELECT 1 FROM brv_tab_privs p JOIN brv_objects o ON o.obj_id = p.obj_id WHERE o.owner = ? AND "
                               "o.object_name = ? AND p.privilege = 'EXECUTE' AND (p.grantee = ? OR p.grantee = 'PUBLIC')"),
        {owner, unit, S.User});
    return granted.isValid() || S.HasSystemPrivilege(QStringLiteral("EXECUTE ANY PROCEDURE"));
}

bool TStResolver::Locate(const QStringList &parts, QString &owner, QString &unit, QString &member, QString &type)
{
    auto tryUnit = [&](const QString &o, const QString &u, const QString &m, bool packageOnly) {
        const QString t = StCallableType(S.Conn, o, u);
        if (t.isEmpty() || t == QLatin1String("TYPE") || (packageOnly && t != QLatin1String("PACKAGE")) || (!packageOnly && t == QLatin1String("PACKAGE"))) {
            return false;
        }
        owner = o;
        unit = u;
        member = m.isEmpty() ? u : m;
        type = t;
        return true;
    };
    auto synonym = [&](const QString &o, const QString &n, QString &to, QString &tn) {
        TSqlStmt stmt(S.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms y JOIN brv_objects o ON "
                                             "o.obj_id = y.obj_id WHERE o.owner = ? AND o.object_name = ?"));
        stmt.Bind(1, o).Bind(2, n);
        if (!stmt.Step()) {
            return false;
        }
        to = stmt.Text(0);
        tn = stmt.Text(1);
        return true;
    };
    const QString schema = S.Schema;
    QString to;
    QString tn;
    switch (parts.size()) {
    case 1:
        if (tryUnit(schema, parts[0], {}, false)) {
            return true;
        }
        if ((synonym(schema, parts[0], to, tn) || synonym(QStringLiteral("PUBLIC"), parts[0], to, tn)) &&
            tryUnit(to, tn, {}, false)) {
            return true;
        }
        return false;
    case 2:
        if (tryUnit(schema, parts[0], parts[1], true) || tryUnit(parts[0], parts[1], {}, false)) {
            return true;
        }
        if ((synonym(schema, parts[0], to, tn) || synonym(QStringLiteral("PUBLIC"), parts[0], to, tn)) &&
            tryUnit(to, tn, parts[1], true)) {
            return true;
        }
        return false;
    case 3: return tryUnit(parts[0], parts[1], parts[2], true);
    default: return false;
    }
}

std::vector<TPlExternalSubPtr> TStResolver::FindSubprograms(const QStringList &parts)
{
    if (parts.size() >= 2 && (PlsqlIsBuiltinPackage(parts[parts.size() - 2]))) {
        std::vector<TPlExternalSubPtr> subs = PlsqlFindBuiltin(parts);
        if (!subs.empty() && !PlsqlMayExecuteBuiltin(S, parts[parts.size() - 2])) {
            return {};
        }
        if (!subs.empty()) {
            if (Deps) {
                Deps->insert({QStringLiteral("SYS"), parts[parts.size() - 2], QStringLiteral("PACKAGE")});
            }
            return subs;
        }
    }
    QString owner, unit, member, type;
    if (!Locate(parts, owner, unit, member, type) || !MayExecute(owner, unit)) {
        return PlsqlEventFunction(parts);  // ORA_SYSEVENT and its kin, unless the schema has its own
    }
    if (owner == QLatin1String("SYS") && PlsqlIsBuiltinPackage(unit)) {
        return {};  // a built-in package has no source: the member is not declared
    }
    if (Deps) {
        Deps->insert({owner, unit, type});
    }
    const QString key = owner + QLatin1Char('.') + unit;
    std::shared_ptr<TStEntry> entry;
    if (key != Self) {
        // an INVALID unit is compiled now, so that the caller compiles against what it is
        entry = StLoad(S, owner, unit, false);
        if (entry && !entry->SpecValid) {
            entry = StLoad(S, owner, unit, true);
        }
    }
    // a unit being compiled further up (units that call each other) is called by its header
    const bool inProgress = StCache(S).Compiling.count(key) > 0;
    if (!entry || !entry->Spec || !entry->Spec->Parse.Ok() || (!entry->SpecValid && !inProgress)) {
        auto bad = std::make_shared<TPlExternalSub>();
        bad->Name = key;
        bad->Invalid = true;
        return {bad};
    }
    // Signatures come from the parsed specification; the call finds the compiled unit when it
    // runs, so a unit recompiled since is called as it is now.
    const TPlUnit &spec = *entry->Spec->Parse.Unit;
    std::vector<const TPlSubprogram *> decls;
    if (spec.Kind == TPlUnitKind::ukPackage) {
        for (const TPlDecl &d : spec.Decls) {
            if (d.Kind == TPlDeclKind::dkSubprogram && d.Name.Name == member) {
                decls.push_back(d.Subprogram.get());
            }
        }
    } else if (spec.Subprogram && member == unit) {
        decls.push_back(spec.Subprogram.get());
    }
    // A parameter or return type that is a record, collection or object: a type of the package
    // header, %ROWTYPE, or an object or collection type of the schema. A scalar never matches it.
    const auto composite = [&](const TTypeSpec &t) {
        if (t.Attribute == QLatin1String("ROWTYPE")) {
            return true;
        }
        if (!t.Attribute.isEmpty() || StTypeClass(t) != 0 || t.Name.isEmpty()) {
            return false;
        }
        if (t.Schema.IsEmpty() && t.Middle.IsEmpty()) {
            for (const TPlDecl &d : spec.Decls) {
                if (d.Kind == TPlDeclKind::dkType && d.Name.Name == t.Name && d.TypeDef) {
                    const TPlTypeDefKind k = d.TypeDef->Kind;
                    return k != TPlTypeDefKind::tdRefCursor && k != TPlTypeDefKind::tdSubtype;
                }
            }
        }
        // PKG.T or OWNER.PKG.T: a record or collection type of another package's header, named
        // as the unit's owner names it
        const auto packageType = [&]() {
            if (t.Schema.IsEmpty()) {
                return false;
            }
            QStringList parts{t.Schema.Name};
            if (!t.Middle.IsEmpty()) {
                parts << t.Middle.Name;
            }
            parts << t.Name;
            // the caller depends on the unit it calls, not on the packages its header names
            const TActAsUser asOwner(S, owner);
            struct TRestore {
                std::set<TDep> *&Slot;
                std::set<TDep> *Saved;
                ~TRestore() { Slot = Saved; }
            } restore{Deps, Deps};
            Deps = nullptr;
            TPlVarType found;
            return FindPackageType(parts, found) && PlIsCompositeType(found);
        };
        if (!t.Middle.IsEmpty()) {
            return packageType();
        }
        const TCatalog cat(S.Conn);
        const QString typeOwner = t.Schema.IsEmpty() ? owner : t.Schema.Name;
        return cat.FindUserType(typeOwner, t.Name).has_value() ||
               (t.Schema.IsEmpty() && cat.FindUserType(QStringLiteral("SYS"), t.Name).has_value()) ||
               StBuiltinObjectType(t) || packageType();
    };
    const auto lob = [](const TTypeSpec &t) {
        TTypeSpec base;
        const QString &n = t.Attribute.isEmpty() && PlStandardSubtype(t, &base) ? base.Name : t.Name;
        return t.Attribute.isEmpty() && (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB"));
    };
    std::vector<TPlExternalSubPtr> out;
    for (size_t i = 0; i < decls.size(); ++i) {
        const TPlSubprogram &d = *decls[i];
        auto sub = std::make_shared<TPlExternalSub>();
        sub->Name = spec.Kind == TPlUnitKind::ukPackage ? key + QLatin1Char('.') + member : key;
        sub->IsFunction = d.IsFunction;
        sub->Pipelined = d.Pipelined;
        sub->ReturnClass = d.ReturnType ? StTypeClass(*d.ReturnType) : 0;
        sub->ReturnsComposite = d.ReturnType && composite(*d.ReturnType);
        sub->ReturnsXml = d.ReturnType && d.ReturnType->Attribute.isEmpty() && d.ReturnType->Name == QLatin1String("XMLTYPE") &&
                          (d.ReturnType->Schema.IsEmpty() || d.ReturnType->Schema.Name == QLatin1String("SYS"));
        for (const TPlParam &p : d.Params) {
            TPlExternalParam param{p.Name.Name, p.Mode, p.Default != nullptr, StTypeClass(p.Type),
                                   p.Type.Name == QLatin1String("SYS_REFCURSOR") && p.Type.Attribute.isEmpty(),
                                   composite(p.Type), lob(p.Type)};
            StRefineParam(p.Type, param, owner, S);
            sub->Params.push_back(std::move(param));
        }
        const size_t index = i;
        sub->Invoke = [owner, unit, member, index](TPlsqlRunContext &ctx, std::vector<TPlValue> &args,
                                                    const std::vector<bool> &given) {
            if (!ctx.Host) {
                PlsqlRaise(1012, QStringLiteral("not logged on"));
            }
            std::shared_ptr<TStEntry> e = StLoad(*ctx.Host, owner, unit, true);
            if (!e || !e->Program) {
                PlsqlRaise(4063, QStringLiteral("%1 \"%2.%3\" has errors")
                                     .arg(e && e->Type == QLatin1String("PACKAGE") ? QStringLiteral("package body")
                                                                                  : (e ? e->Type.toLower() : QStringLiteral("stored procedure")),
                                          owner, unit));
            }
            const std::vector<TPlExternalSubPtr> members = e->Program->Members(member);
            if (index >= members.size()) {
                PlsqlRaise(6508, QStringLiteral("PL/SQL: could not find program unit being called: \"%1.%2\"").arg(owner, unit));
            }
            TStCalling calling(owner + QLatin1Char('.') + unit);
            const TDynUnitRun run(*ctx.Host, owner, unit, e->Type);
            // a definer's-rights unit runs with its owner's names and privileges
            std::optional<TActAsUser> asOwner;
            if (!e->InvokerRights && (ctx.Host->User != owner || ctx.Host->Schema != owner)) {
                asOwner.emplace(*ctx.Host, owner, true);
            }
            return members[index]->Invoke(ctx, args, given);
        };
        if (d.IsFunction) {
            sub->ReturnTypeOf = [owner, unit, member, index](TSessionImpl &session) -> TPlTypeInfoPtr {
                std::shared_ptr<TStEntry> e = StLoad(session, owner, unit, true);
                if (!e || !e->Program) {
                    return nullptr;
                }
                const std::vector<TPlExternalSubPtr> members = e->Program->Members(member);
                return index < members.size() ? members[index]->ReturnComposite : nullptr;
            };
        }
        out.push_back(std::move(sub));
    }
    return out;
}

TPlExternalVarPtr TStResolver::FindVariable(const QStringList &parts)
{
    if (parts.size() < 2) {
        return nullptr;
    }
    if (PlsqlIsBuiltinPackage(parts[parts.size() - 2])) {
        return PlsqlMayExecuteBuiltin(S, parts[parts.size() - 2]) ? PlsqlFindBuiltinVariable(parts) : nullptr;
    }
    QString owner, unit, member, type;
    if (!Locate(parts, owner, unit, member, type) || type != QLatin1String("PACKAGE") || !MayExecute(owner, unit)) {
        return nullptr;
    }
    const QString key = owner + QLatin1Char('.') + unit;
    std::shared_ptr<TStEntry> entry = key == Self ? nullptr : StLoad(S, owner, unit, false);
    if (!entry || !entry->Spec || !entry->Spec->Parse.Ok()) {
        return nullptr;
    }
    const TPlUnit &spec = *entry->Spec->Parse.Unit;
    const TPlDecl *found = nullptr;
    int excCode = 1;
    for (const TPlDecl &d : spec.Decls) {
        if ((d.Kind == TPlDeclKind::dkVariable || d.Kind == TPlDeclKind::dkConstant || d.Kind == TPlDeclKind::dkException ||
             d.Kind == TPlDeclKind::dkCursor) &&
            d.Name.Name == member) {
            found = &d;
        }
        if (d.Kind == TPlDeclKind::dkPragma && d.Name.Name == QLatin1String("EXCEPTION_INIT") && d.PragmaArgs.size() == 2) {
            const auto *ref = d.PragmaArgs[0]->As<TColumnRefExpr>();
            if (ref && ref->Parts.size() == 1 && ref->Parts[0].Name == member) {
                QString text = entry->Spec->Statement.mid(d.PragmaArgs[1]->Offset, d.PragmaArgs[1]->Length);
                const int value = text.remove(QLatin1Char(' ')).toInt();
                excCode = value == 100 ? 1403 : -value;
            }
        }
    }
    if (!found) {
        return nullptr;
    }
    if (Deps) {
        Deps->insert({owner, unit, type});
    }
    auto v = std::make_shared<TPlExternalVar>();
    if (found->Kind == TPlDeclKind::dkException) {
        v->IsException = true;
        v->ExcCode = excCode;
        v->ExcId = PlsqlPackageExceptionId(key + QLatin1Char('.') + member);
        return v;
    }
    v->Constant = found->Kind == TPlDeclKind::dkConstant;
    auto program = [owner, unit, member](TPlsqlRunContext &ctx) {
        if (!ctx.Host) {
            PlsqlRaise(1012, QStringLiteral("not logged on"));
        }
        std::shared_ptr<TStEntry> e = StLoad(*ctx.Host, owner, unit, true);
        TPlExternalVarPtr var = e && e->Program ? e->Program->Variable(member) : nullptr;
        if (!var) {
            PlsqlRaise(4063, QStringLiteral("package body \"%1.%2\" has errors").arg(owner, unit));
        }
        return var;
    };
    v->Get = [program](TPlsqlRunContext &ctx) { return program(ctx)->Get(ctx); };
    v->Set = [program](TPlsqlRunContext &ctx, TPlValue &&value) { program(ctx)->Set(ctx, std::move(value)); };
    if (TPlsqlUnit *types = SpecTypes(*entry, key)) {
        TPlVarType declared;
        if (types->ExportedVarType(member, declared)) {
            v->Type = std::make_shared<const TPlVarType>(declared);
            v->Ref = [program](TPlsqlRunContext &ctx) {
                TPlExternalVarPtr var = program(ctx);
                if (!var->Ref) {
                    PlsqlRaise(6550, QStringLiteral("PLS-00302: component must be declared"));
                }
                return var->Ref(ctx);
            };
            if (declared.Kind == TPlTypeKind::tkComposite && declared.Composite && declared.Composite->Cursor) {
                v->CursorHome = [program](TPlsqlRunContext &ctx) {
                    TPlExternalVarPtr var = program(ctx);
                    if (!var->CursorHome) {
                        PlsqlRaise(6550, QStringLiteral("PLS-00302: component must be declared"));
                    }
                    return var->CursorHome(ctx);
                };
            }
        }
    }
    return v;
}

TPlsqlUnit *TStResolver::SpecTypes(TStEntry &entry, const QString &key)
{
    if (!entry.SpecTypesTried) {
        // Package headers that use each other's types are compiled one at a time.
        static thread_local std::set<QString> compiling;
        if (compiling.count(key)) {
            return nullptr;
        }
        compiling.insert(key);
        entry.SpecTypesTried = true;
        // the header's names resolve in its owner's schema, whoever needs its types first (the
        // types are kept for every later caller)
        const TActAsUser asOwner(S, entry.Owner);
        TStResolver resolver(S);
        resolver.Self = key;
        std::vector<TPlsqlUnit::TError> errors;
        entry.SpecTypes = TPlsqlUnit::Compile(key, *entry.Spec->Parse.Unit, entry.Spec->Statement, nullptr, QString(),
                                              &resolver, errors);
        compiling.erase(key);
    }
    return entry.SpecTypes.get();
}

bool TStResolver::FindPackageType(const QStringList &parts, TPlVarType &out)
{
    if (parts.size() < 2 || parts.size() > 3) {
        return false;
    }
    QString owner, unit, member, type;
    if (!Locate(parts, owner, unit, member, type) || type != QLatin1String("PACKAGE") || !MayExecute(owner, unit)) {
        return false;
    }
    const QString key = owner + QLatin1Char('.') + unit;
    if (key == Self) {
        return false;
    }
    std::shared_ptr<TStEntry> entry = StLoad(S, owner, unit, false);
    if (!entry || !entry->Spec || !entry->Spec->Parse.Ok()) {
        return false;
    }
    TPlsqlUnit *types = SpecTypes(*entry, key);
    if (!types || !types->ExportedType(member, out)) {
        return false;
    }
    if (Deps) {
        Deps->insert({owner, unit, type});
    }
    return true;
}

namespace {

// The static value of a constant's initial value: a number, TRUE, FALSE, NULL, NOT, unary minus,
// or another static constant (NAME of the same package, PKG.NAME of another).
std::optional<QVariant> StStaticValue(const TExprNode *e, const std::function<std::optional<QVariant>(const QStringList &)> &name)
{
    if (!e) {
        return std::nullopt;
    }
    if (const auto *l = e->As<TLiteralExpr>()) {
        if (l->LitKind == TLiteralKind::lkNull) {
            return QVariant();
        }
        bool ok = false;
        const qlonglong v = l->Value.toLongLong(&ok);
        if (l->LitKind == TLiteralKind::lkNumber && ok && l->NumberSuffix.isNull()) {
            return QVariant(v);
        }
        return std::nullopt;
    }
    if (const auto *u = e->As<TUnaryExpr>()) {
        const std::optional<QVariant> v = StStaticValue(u->Operand.get(), name);
        if (!v || v->isNull()) {
            return v;
        }
        if (u->Op == TUnaryOp::uoMinus && v->typeId() == QMetaType::LongLong) {
            return QVariant(-v->toLongLong());
        }
        if (u->Op == TUnaryOp::uoNot && v->typeId() == QMetaType::Bool) {
            return QVariant(!v->toBool());
        }
        return std::nullopt;
    }
    if (const auto *c = e->As<TColumnRefExpr>()) {
        if (c->Star || c->Parts.empty() || c->Pseudo != TPseudoColumn::pcNone) {
            return std::nullopt;
        }
        QStringList parts;
        for (const TIdent &p : c->Parts) {
            parts << p.Name;
        }
        if (parts.size() == 1 && !c->Parts[0].Quoted &&
            (parts[0] == QLatin1String("TRUE") || parts[0] == QLatin1String("FALSE"))) {
            return QVariant(parts[0] == QLatin1String("TRUE"));
        }
        return name(parts);
    }
    return std::nullopt;
}

}  // namespace

std::optional<QVariant> TStResolver::PackageConstant(const QStringList &parts)
{
    QString owner, unit, member, type;
    if (!Locate(parts, owner, unit, member, type) || type != QLatin1String("PACKAGE") || member.isEmpty() ||
        !MayExecute(owner, unit)) {
        return std::nullopt;
    }
    // constants defined by each other
    static thread_local int depth = 0;
    if (depth > 16) {
        return std::nullopt;
    }
    ++depth;
    std::optional<QVariant> result;
    std::shared_ptr<TStEntry> entry = StLoad(S, owner, unit, false);
    if (entry && entry->Spec && entry->Spec->Parse.Ok()) {
        static const QSet<QString> staticTypes = {"BOOLEAN", "PLS_INTEGER", "BINARY_INTEGER", "NATURAL", "NATURALN",
                                                  "POSITIVE", "POSITIVEN", "SIGNTYPE", "SIMPLE_INTEGER"};
        for (const TPlDecl &d : entry->Spec->Parse.Unit->Decls) {
            if (d.Kind != TPlDeclKind::dkConstant || d.Name.Name != member) {
                continue;
            }
            if (d.Type.UserDefined || !staticTypes.contains(d.Type.Name)) {
                break;
            }
            const auto other = [&](const QStringList &name) -> std::optional<QVariant> {
                return PackageConstant(name.size() == 1 ? QStringList{owner, unit, name[0]} : name);
            };
            result = StStaticValue(d.Default.get(), other);
            if (result && !result->isNull() && (d.Type.Name == QLatin1String("BOOLEAN")) != (result->typeId() == QMetaType::Bool)) {
                result.reset();
            }
            break;
        }
    }
    --depth;
    if (result && Deps) {
        Deps->insert({owner, unit, type});
    }
    return result;
}

std::shared_ptr<const TPlTypeInfo> TStResolver::FindType(const QStringList &parts)
{
    if (parts.isEmpty() || parts.size() > 2) {
        return nullptr;
    }
    // Code asks for every name it does not declare (SQL functions among them): names that are
    // no type are remembered until stored code changes.
    const quint64 generation = StGeneration.load();
    if (FTypeMissesAt != generation) {
        FTypeMisses.clear();
        FTypeMissesAt = generation;
    }
    const QString missKey = S.Schema + QLatin1Char(':') + parts.join(QLatin1Char('.'));
    if (FTypeMisses.count(missKey)) {
        return nullptr;
    }
    FTypeDenied = false;
    std::shared_ptr<const TPlTypeInfo> found = FindTypeUncached(parts);
    if (!found && !FTypeDenied) {
        FTypeMisses.insert(missKey);
    }
    return found;
}

std::shared_ptr<const TPlTypeInfo> TStResolver::FindTypeUncached(const QStringList &parts)
{
    auto typeOf = [&](const QString &o, const QString &n) {
        return SqlScalar(S.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type = 'TYPE'"),
                         {o, n})
            .isValid();
    };
    QString owner;
    QString name = parts.back();
    // OWNER.NAME where NAME is a synonym OWNER holds for a type (a private synonym of that schema)
    const auto synonymOf = [&](const QString &o, const QString &n) {
        TSqlStmt stmt(S.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms y JOIN brv_objects o ON "
                                             "o.obj_id = y.obj_id WHERE o.owner = ? AND o.object_name = ?"));
        stmt.Bind(1, o).Bind(2, n);
        if (stmt.Step() && typeOf(stmt.Text(0), stmt.Text(1))) {
            owner = stmt.Text(0);
            name = stmt.Text(1);
            return true;
        }
        return false;
    };
    if (parts.size() == 2) {
        owner = parts[0];
        if (!typeOf(owner, name) && !synonymOf(parts[0], parts[1])) {
            return nullptr;
        }
    } else if (typeOf(S.Schema, name)) {
        owner = S.Schema;
    } else {
        // a synonym of a type
        bool found = false;
        for (const QString &o : {S.Schema, QStringLiteral("PUBLIC")}) {
            if (synonymOf(o, parts.back())) {
                found = true;
                break;
            }
        }
        if (!found) {
            return nullptr;
        }
    }
    const QString key = owner + QLatin1Char('.') + name;
    if (key != Self && !MayExecute(owner, name)) {
        FTypeDenied = true;  // a grant may come without a change of code
        return nullptr;
    }
    if (Deps) {
        Deps->insert({owner, name, QStringLiteral("TYPE")});
    }
    std::shared_ptr<TStEntry> entry = StLoad(S, owner, name, false);
    if (entry && !entry->SpecValid && key != Self && !StCache(S).Compiling.count(key)) {
        // an INVALID type is compiled now, so that the code using it compiles against what it is
        entry = StLoad(S, owner, name, true);
    }
    if (!entry || !entry->Spec) {
        return nullptr;
    }
    if (entry->TypeInfo) {
        return entry->TypeInfo;
    }
    auto invalid = [&] {
        auto bad = std::make_shared<TPlTypeInfo>();
        bad->Name = name;
        bad->Owner = owner;
        bad->Invalid = true;
        return bad;
    };
    if (entry->TypeBuilding || !entry->Spec->Parse.Ok() || (key != Self && !entry->SpecValid)) {
        return invalid();
    }
    entry->TypeBuilding = true;
    std::vector<TPlsqlUnit::TError> errors;
    TPlsqlMethodInvoker invoker = [owner, name](const QString &member, size_t index) {
        // The method found last, kept while no code changes and its unit stays loaded. The unit
        // is held weakly and only the call itself is kept: the unit holds this type's
        // information, whose methods hold this closure, and a strong hold would make a cycle
        // that is never freed.
        struct TFound {
            quint64 Generation = 0;
            TSessionImpl *Host = nullptr;
            std::weak_ptr<TStEntry> Entry;
            std::function<TPlValue(TPlsqlRunContext &, std::vector<TPlValue> &, const std::vector<bool> &)> Invoke;
            bool InvokerRights = false;
        };
        auto found = std::make_shared<TFound>();
        return [owner, name, member, index, found](TPlsqlRunContext &ctx, std::vector<TPlValue> &args,
                                                   const std::vector<bool> &given) {
            if (!ctx.Host) {
                PlsqlRaise(1012, QStringLiteral("not logged on"));
            }
            // a definer's-rights type's methods run with its owner's names and privileges
            std::optional<TActAsUser> asOwner;
            const auto runAs = [&](bool invokerRights) {
                if (!invokerRights && (ctx.Host->User != owner || ctx.Host->Schema != owner)) {
                    asOwner.emplace(*ctx.Host, owner, true);
                }
            };
            if (found->Invoke && found->Host == ctx.Host && found->Generation == StGeneration.load()) {
                if (const std::shared_ptr<TStEntry> keep = found->Entry.lock()) {
                    runAs(found->InvokerRights);
                    return found->Invoke(ctx, args, given);
                }
            }
            std::shared_ptr<TStEntry> e = StLoad(*ctx.Host, owner, name, true);
            if (!e || !e->Program) {
                if (!StFind(ctx.Host->Conn, owner, name, QStringLiteral("TYPE BODY"))) {
                    PlsqlRaise(4067, QStringLiteral("not executed, type body \"%1.%2\" does not exist").arg(owner, name));
                }
                PlsqlRaise(4063, QStringLiteral("type body \"%1.%2\" has errors").arg(owner, name));
            }
            const std::vector<TPlExternalSubPtr> members = e->Program->Members(member);
            if (index >= members.size()) {
                PlsqlRaise(6508, QStringLiteral("PL/SQL: could not find program unit being called: \"%1.%2\"").arg(owner, name));
            }
            found->Generation = StGeneration.load();
            found->Host = ctx.Host;
            found->Entry = e;
            found->Invoke = members[index]->Invoke;
            found->InvokerRights = e->InvokerRights;
            runAs(e->InvokerRights);
            return members[index]->Invoke(ctx, args, given);
        };
    };
    // The type's own names (its attributes' and methods' types, its supertype) are those its owner
    // sees, whoever meets the type first in this session.
    const TActAsUser asOwner(S, owner);
    TStResolver inner(S);
    inner.Self = Self;
    std::shared_ptr<const TPlTypeInfo> info =
        PlsqlBuildTypeInfo(owner, name, *entry->Spec->Parse.Unit, entry->Spec->Statement, &inner, invoker, errors);
    entry->TypeBuilding = false;
    entry->TypeInfo = info ? info : invalid();
    return entry->TypeInfo;
}

bool TStResolver::UseTable(const QStringList &parts)
{
    QString owner = parts.size() >= 2 ? parts[0] : S.Schema;
    QString name = parts.back();
    for (int hop = 0; hop < 8; ++hop) {
        TSqlStmt stmt(S.Conn, QStringLiteral("SELECT obj_id, object_type FROM brv_objects WHERE owner = ? AND object_name = ? "
                                             "AND object_type IN ('TABLE', 'VIEW', 'SEQUENCE', 'SYNONYM')"));
        stmt.Bind(1, owner).Bind(2, name);
        if (!stmt.Step()) {
            if (parts.size() == 1 && hop == 0 && owner != QLatin1String("PUBLIC")) {
                owner = QStringLiteral("PUBLIC");
                continue;
            }
            return false;
        }
        const long long id = stmt.Int(0);
        const QString type = stmt.Text(1);
        if (Deps && owner != QLatin1String("PUBLIC")) {
            Deps->insert({owner, name, type});
        }
        if (type != QLatin1String("SYNONYM")) {
            return true;
        }
        TSqlStmt syn(S.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ?"));
        syn.Bind(1, id);
        if (!syn.Step()) {
            return false;
        }
        owner = syn.Text(0);
        name = syn.Text(1);
    }
    return false;
}

} // namespace engine
