#include "engine/plsql/PlsqlStored.h"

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

// Bumped whenever stored code or an object it may use changes; sessions then check the units
// they keep.
std::atomic<quint64> StGeneration{1};

void StBump()
{
    StGeneration.fetch_add(1);
}

bool StIsCodeType(const QString &type)
{
    return type == QLatin1String("PROCEDURE") || type == QLatin1String("FUNCTION") || type == QLatin1String("PACKAGE") ||
           type == QLatin1String("PACKAGE BODY") || type == QLatin1String("TRIGGER") || type == QLatin1String("TYPE") ||
           type == QLatin1String("TYPE BODY");
}

// ---------------------------------------------------------------------------------------------
// A unit as the session keeps it

struct TStParsed {
    QString Statement;  // "CREATE " + source
    TPlsqlParseResult Parse;
};

struct TStEntry {
    QString Owner;
    QString Name;
    QString Type;   // PROCEDURE, FUNCTION or PACKAGE
    QString Stamp;  // versions of the spec and body it was loaded from
    std::shared_ptr<TStParsed> Spec;
    std::shared_ptr<TStParsed> Body;
    std::unique_ptr<TPlsqlUnit> Program;  // compiled with its body, with the session's state
    std::unique_ptr<TPlsqlUnit> SpecTypes;  // the package header alone: the types other code uses
    bool SpecTypesTried = false;
    bool Broken = false;                 // does not compile
    quint64 CheckedAt = 0;               // generation when Stamp was last compared
    bool SpecValid = false;              // the package header (or the unit) compiled
    // object and collection types: what code using the type sees
    std::shared_ptr<const TPlTypeInfo> TypeInfo;
    bool TypeBuilding = false;
    bool InvokerRights = false;  // AUTHID CURRENT_USER: runs as its caller, not as its owner
};

bool StInvokerRights(const QString &statement)
{
    static const QRegularExpression currentUser(QStringLiteral("\\bAUTHID\\s+CURRENT_USER\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    return statement.contains(currentUser);
}

}  // namespace

// The session whose PL/SQL this thread runs (a session is driven by one thread at a time): objects
// read back from SQL find the subtype their "$type" names through it. Its cache forgets it.
thread_local TSessionImpl *tStSession = nullptr;
thread_local const TPlsqlStoredCache *tStSessionCache = nullptr;

struct TPlsqlStoredCache {
    ~TPlsqlStoredCache()
    {
        if (tStSessionCache == this) {
            tStSession = nullptr;
            tStSessionCache = nullptr;
        }
    }
    std::map<QString, std::shared_ptr<TStEntry>> Units;  // OWNER.NAME
    quint64 Generation = 0;
    std::unique_ptr<TPlsqlResolver> Resolver;
    bool SqlFunctionRegistered = false;
    std::map<QString, std::pair<quint64, std::vector<TPlExternalSubPtr>>> SqlFunctions;
    std::set<QString> Compiling;  // units being compiled now (cycles)
};

namespace {

TPlsqlStoredCache &StCache(TSessionImpl &s)
{
    TPlsqlSessionState &state = PlsqlStateOf(s);
    if (!state.Stored) {
        state.Stored = std::make_shared<TPlsqlStoredCache>();
    }
    return *state.Stored;
}

QString StSource(sqlite3 *db, long long objId)
{
    TSqlStmt stmt(db, QStringLiteral("SELECT text FROM brv_source WHERE obj_id = ? ORDER BY line"));
    stmt.Bind(1, objId);
    QString text;
    while (stmt.Step()) {
        text += stmt.Text(0);
    }
    return text;
}

struct TStObject {
    long long Id = 0;
    QString Owner;
    QString Name;
    QString Type;
    QString Status;
    long long Version = 0;
};

std::optional<TStObject> StFind(sqlite3 *db, const QString &owner, const QString &name, const QString &type)
{
    TSqlStmt stmt(db, QStringLiteral("SELECT o.obj_id, o.status, COALESCE(p.version, 0) FROM brv_objects o LEFT JOIN brv_plsql p "
                                     "ON p.obj_id = o.obj_id WHERE o.owner = ? AND o.object_name = ? AND o.object_type = ?"));
    stmt.Bind(1, owner).Bind(2, name).Bind(3, type);
    if (!stmt.Step()) {
        return std::nullopt;
    }
    return TStObject{stmt.Int(0), owner, name, type, stmt.Text(1), stmt.Int(2)};
}

// The type of the code unit OWNER.NAME that can be called: PROCEDURE, FUNCTION or PACKAGE.
QString StCallableType(sqlite3 *db, const QString &owner, const QString &name)
{
    return SqlScalar(db, QStringLiteral("SELECT object_type FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                        "object_type IN ('PROCEDURE', 'FUNCTION', 'PACKAGE', 'TYPE')"),
                     {owner, name})
        .toString();
}

// The PLSQL_CCFLAGS a unit was compiled with. The table exists once a unit was compiled with
// flags, so files without any open in older programs as they are.
QString StCcFlags(sqlite3 *db, long long objId)
{
    if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM sqlite_schema WHERE name = 'brv_plsql_settings'")).isValid()) {
        return {};
    }
    return SqlScalar(db, QStringLiteral("SELECT ccflags FROM brv_plsql_settings WHERE obj_id = ?"), {objId}).toString();
}

void StSetCcFlags(sqlite3 *db, long long objId, const QString &flags)
{
    if (flags.isEmpty() && StCcFlags(db, objId).isEmpty()) {
        return;
    }
    SqlExec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS brv_plsql_settings(obj_id INTEGER PRIMARY KEY, ccflags TEXT)"));
    TSqlStmt stmt(db, QStringLiteral("INSERT OR REPLACE INTO brv_plsql_settings(obj_id, ccflags) VALUES(?, ?)"));
    stmt.Bind(1, objId).Bind(2, flags);
    stmt.Run();
}

// Parses a stored unit; constants is the resolver that answers package constants in its
// conditional compilation directives (none: such a directive is not static).
std::shared_ptr<TStParsed> StParse(sqlite3 *db, long long objId, const QString &owner, TPlsqlResolver *constants = nullptr)
{
    auto p = std::make_shared<TStParsed>();
    p->Statement = QStringLiteral("CREATE ") + StSource(db, objId);
    TPlsqlCcContext context;
    context.Owner = owner;
    if (PlsqlHasDirectives(p->Statement)) {
        context.CcFlags = StCcFlags(db, objId);
        if (constants) {
            context.PackageConstant = [constants](const QStringList &parts) { return constants->PackageConstant(parts); };
        }
    }
    p->Parse = ParsePlsql(p->Statement, &context);
    return p;
}

void StBumpVersion(sqlite3 *db, long long objId)
{
    SqlExec(db, QStringLiteral("INSERT INTO brv_plsql(obj_id, version) VALUES(%1, 1) ON CONFLICT(obj_id) DO UPDATE SET "
                               "version = version + 1")
                    .arg(objId));
}

// Units depending on OWNER.NAME (directly or through others) become INVALID.
void StInvalidateDependents(sqlite3 *db, const QString &owner, const QString &name)
{
    const QString cte = QStringLiteral(
        "WITH RECURSIVE d(id) AS (SELECT obj_id FROM brv_dependencies WHERE referenced_owner = ?1 AND referenced_name = ?2 "
        "UNION SELECT x.obj_id FROM brv_dependencies x JOIN brv_objects o ON o.owner = x.referenced_owner AND "
        "o.object_name = x.referenced_name JOIN d ON d.id = o.obj_id) ");
    TSqlStmt ids(db, cte + QStringLiteral("SELECT id FROM d"));
    ids.Bind(1, owner).Bind(2, name);
    std::vector<long long> list;
    while (ids.Step()) {
        list.push_back(ids.Int(0));
    }
    for (long long id : list) {
        const QString own = SqlScalar(db, QStringLiteral("SELECT owner || '.' || object_name FROM brv_objects WHERE obj_id = ?"),
                                      {id}).toString();
        if (own == owner + QLatin1Char('.') + name) {
            continue;  // a package body depends on its own specification
        }
        SqlExec(db, QStringLiteral("UPDATE brv_objects SET status = 'INVALID' WHERE obj_id = %1").arg(id));
        StBumpVersion(db, id);
    }
    if (!list.empty()) {
        StBump();
    }
}

// Other types (or tables) built on the type OWNER.NAME: it cannot be dropped or replaced
// without FORCE.
bool StHasTypeDependents(sqlite3 *db, const QString &owner, const QString &name)
{
    // Types built on it, and tables storing it: a column of the type (its stored form ends with
    // ";OWNER;NAME") or an object table of it.
    return SqlScalar(db, QStringLiteral("SELECT 1 FROM brv_dependencies WHERE referenced_owner = ?1 AND referenced_name = ?2 AND "
                                        "referenced_type = 'TYPE' AND type IN ('TYPE', 'TABLE') AND NOT (owner = ?1 AND name = ?2) "
                                        "UNION ALL SELECT 1 FROM brv_columns WHERE ora_type LIKE '%;%;%' AND "
                                        "substr(ora_type, instr(ora_type, ';')) = ';' || ?1 || ';' || ?2 "
                                        "UNION ALL SELECT 1 FROM brv_object_tables WHERE type_owner = ?1 AND type_name = ?2"),
                     {owner, name})
        .isValid();
}

// ---------------------------------------------------------------------------------------------
// Type classes of parameters (for overloads)

int StTypeClass(const TTypeSpec &t)
{
    if (!t.Attribute.isEmpty()) {
        return 0;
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
    if (n == QLatin1String("DATE") || n.startsWith(QLatin1String("TIMESTAMP"))) {
        return 4;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Resolver

class TStResolver : public TPlsqlResolver {
public:
    explicit TStResolver(TSessionImpl &s) : S(s) {}
    TSessionImpl &S;
    QString CcFlags() override { return S.PlsqlCcFlags; }
    bool FindPackageType(const QStringList &parts, TPlVarType &out) override;
    std::optional<QVariant> PackageConstant(const QStringList &parts) override;
    QStringList TableColumns(const QStringList &parts) override
    {
        const QString owner = parts.size() == 2 ? parts[0] : S.Schema;
        const QString name = parts.back();
        TSqlStmt stmt(S.Conn, QStringLiteral("SELECT c.column_name FROM brv_columns c JOIN brv_objects o ON o.obj_id = c.obj_id "
                                             "WHERE o.owner = ? AND o.object_name = ? AND o.object_type IN ('TABLE', 'VIEW')"));
        stmt.Bind(1, owner).Bind(2, name);
        QStringList columns;
        while (stmt.Step()) {
            columns << stmt.Text(0);
        }
        return columns;
    }
    // Set while compiling a stored unit: what it uses.
    struct TDep {
        QString Owner, Name, Type;
        bool operator<(const TDep &o) const
        {
            return std::tie(Owner, Name, Type) < std::tie(o.Owner, o.Name, o.Type);
        }
    };
    std::set<TDep> *Deps = nullptr;
    QString Self;  // OWNER.NAME of the unit being compiled

    std::vector<TPlExternalSubPtr> FindSubprograms(const QStringList &parts) override;
    TPlExternalVarPtr FindVariable(const QStringList &parts) override;
    std::shared_ptr<const TPlTypeInfo> FindType(const QStringList &parts) override;
    std::shared_ptr<const TPlTypeInfo> FindTypeUncached(const QStringList &parts);
    std::set<QString> FTypeMisses;
    quint64 FTypeMissesAt = 0;
    bool FTypeDenied = false;
    bool UseTable(const QStringList &parts) override;

    // OWNER, UNIT and member of a name, when it names stored code.
    bool Locate(const QStringList &parts, QString &owner, QString &unit, QString &member, QString &type);
    bool MayExecute(const QString &owner, const QString &unit);
};

std::shared_ptr<TStEntry> StLoad(TSessionImpl &s, const QString &owner, const QString &name, bool compile);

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

thread_local QStringList tStCallingUnits;

// Keeps the unit a call enters on the thread's list while it runs.
struct TStCalling {
    explicit TStCalling(const QString &unit) { tStCallingUnits.append(unit); }
    ~TStCalling() { tStCallingUnits.removeLast(); }
    TStCalling(const TStCalling &) = delete;
    TStCalling &operator=(const TStCalling &) = delete;
};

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
    std::vector<TPlExternalSubPtr> out;
    for (size_t i = 0; i < decls.size(); ++i) {
        const TPlSubprogram &d = *decls[i];
        auto sub = std::make_shared<TPlExternalSub>();
        sub->Name = spec.Kind == TPlUnitKind::ukPackage ? key + QLatin1Char('.') + member : key;
        sub->IsFunction = d.IsFunction;
        sub->Pipelined = d.Pipelined;
        sub->ReturnClass = d.ReturnType ? StTypeClass(*d.ReturnType) : 0;
        for (const TPlParam &p : d.Params) {
            sub->Params.push_back({p.Name.Name, p.Mode, p.Default != nullptr, StTypeClass(p.Type),
                                   p.Type.Name == QLatin1String("SYS_REFCURSOR") && p.Type.Attribute.isEmpty()});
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
        if ((d.Kind == TPlDeclKind::dkVariable || d.Kind == TPlDeclKind::dkConstant || d.Kind == TPlDeclKind::dkException) &&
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
    return v;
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
    if (!entry->SpecTypesTried) {
        // Specifications that use each other's types are compiled one at a time.
        static thread_local std::set<QString> compiling;
        if (compiling.count(key)) {
            return false;
        }
        compiling.insert(key);
        entry->SpecTypesTried = true;
        TStResolver resolver(S);
        resolver.Self = key;
        std::vector<TPlsqlUnit::TError> errors;
        entry->SpecTypes = TPlsqlUnit::Compile(key, *entry->Spec->Parse.Unit, entry->Spec->Statement, nullptr, QString(),
                                               &resolver, errors);
        compiling.erase(key);
    }
    if (!entry->SpecTypes || !entry->SpecTypes->ExportedType(member, out)) {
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
    if (parts.size() == 2) {
        owner = parts[0];
        if (!typeOf(owner, name)) {
            return nullptr;
        }
    } else if (typeOf(S.Schema, name)) {
        owner = S.Schema;
    } else {
        // a synonym of a type
        bool found = false;
        for (const QString &o : {S.Schema, QStringLiteral("PUBLIC")}) {
            TSqlStmt stmt(S.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms y JOIN brv_objects o ON "
                                                 "o.obj_id = y.obj_id WHERE o.owner = ? AND o.object_name = ?"));
            stmt.Bind(1, o).Bind(2, name);
            if (stmt.Step() && typeOf(stmt.Text(0), stmt.Text(1))) {
                owner = stmt.Text(0);
                name = stmt.Text(1);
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
        // the method found last, kept while no code changes
        struct TFound {
            quint64 Generation = 0;
            TSessionImpl *Host = nullptr;
            std::shared_ptr<TStEntry> Entry;
            TPlExternalSubPtr Sub;
        };
        auto found = std::make_shared<TFound>();
        return [owner, name, member, index, found](TPlsqlRunContext &ctx, std::vector<TPlValue> &args,
                                                   const std::vector<bool> &given) {
            if (!ctx.Host) {
                PlsqlRaise(1012, QStringLiteral("not logged on"));
            }
            if (found->Sub && found->Host == ctx.Host && found->Generation == StGeneration.load()) {
                return found->Sub->Invoke(ctx, args, given);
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
            found->Sub = members[index];
            return members[index]->Invoke(ctx, args, given);
        };
    };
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

// ---------------------------------------------------------------------------------------------
// Compiling a stored unit into the catalogue

struct TStError {
    int Line = 1;
    int Position = 1;
    QString Text;
    bool Warning = false;
    int Number = 0;
};

void StWriteErrors(sqlite3 *db, const TStObject &obj, const std::vector<TStError> &errors)
{
    SqlExec(db, QStringLiteral("DELETE FROM brv_errors WHERE obj_id = %1").arg(obj.Id));
    TSqlStmt ins(db, QStringLiteral("INSERT INTO brv_errors(obj_id, owner, name, type, sequence, line, position, text, "
                                    "attribute, message_number) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int seq = 0;
    for (const TStError &e : errors) {
        ins.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, obj.Type).Bind(5, ++seq).Bind(6, e.Line)
            .Bind(7, e.Position).Bind(8, e.Text).Bind(9, e.Warning ? "WARNING" : "ERROR").Bind(10, e.Number);
        ins.Run();
        ins.Reset();
    }
}

void StWriteDeps(sqlite3 *db, const TStObject &obj, const std::set<TStResolver::TDep> &deps)
{
    SqlExec(db, QStringLiteral("DELETE FROM brv_dependencies WHERE obj_id = %1").arg(obj.Id));
    TSqlStmt ins(db, QStringLiteral("INSERT INTO brv_dependencies(obj_id, owner, name, type, referenced_owner, referenced_name, "
                                    "referenced_type, dependency_type) VALUES(?, ?, ?, ?, ?, ?, ?, 'HARD')"));
    for (const TStResolver::TDep &d : deps) {
        if (d.Owner == obj.Owner && d.Name == obj.Name && d.Type == obj.Type) {
            continue;
        }
        ins.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, obj.Type).Bind(5, d.Owner).Bind(6, d.Name)
            .Bind(7, d.Type).Bind(8, QVariant());
        ins.Run();
        ins.Reset();
    }
}

TStError StErrorOf(const TPlsqlError &e)
{
    TStError out;
    out.Line = e.Line;
    out.Position = e.Column;
    out.Warning = e.Warning;
    out.Number = e.Number;
    if (e.Facility.isEmpty()) {
        out.Text = e.Text;
    } else if (e.Facility == QLatin1String("ORA")) {
        out.Text = QStringLiteral("PL/SQL: ORA-%1: %2").arg(e.Number, 5, 10, QLatin1Char('0')).arg(e.Text);
    } else {
        out.Text = e.Message();
    }
    return out;
}

// ALL_PROCEDURES / ALL_ARGUMENTS rows of a procedure, function or package specification.
void StWriteSignatures(sqlite3 *db, const TStObject &obj, const TStParsed &parsed)
{
    SqlExec(db, QStringLiteral("DELETE FROM brv_procedures WHERE obj_id = %1; DELETE FROM brv_arguments WHERE obj_id = %1").arg(obj.Id));
    if (!parsed.Parse.Ok()) {
        return;
    }
    const TPlUnit &unit = *parsed.Parse.Unit;
    std::vector<const TPlSubprogram *> subs;
    if (unit.Kind == TPlUnitKind::ukPackage) {
        for (const TPlDecl &d : unit.Decls) {
            if (d.Kind == TPlDeclKind::dkSubprogram) {
                subs.push_back(d.Subprogram.get());
            }
        }
    } else if (unit.Subprogram && (unit.Kind == TPlUnitKind::ukProcedure || unit.Kind == TPlUnitKind::ukFunction)) {
        subs.push_back(unit.Subprogram.get());
    } else {
        return;
    }
    const bool package = unit.Kind == TPlUnitKind::ukPackage;
    const QString authid = StInvokerRights(parsed.Statement) ? QStringLiteral("CURRENT_USER") : QStringLiteral("DEFINER");
    TSqlStmt proc(db, QStringLiteral("INSERT INTO brv_procedures(obj_id, owner, object_name, procedure_name, subprogram_id, "
                                     "overload, object_type, deterministic, pipelined, authid) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    TSqlStmt arg(db, QStringLiteral("INSERT INTO brv_arguments(obj_id, owner, object_name, package_name, overload, subprogram_id, "
                                    "argument_name, position, sequence, data_level, data_type, defaulted, in_out, data_length, "
                                    "data_precision, data_scale, type_name, pls_type) "
                                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, ?, ?, ?, ?)"));
    if (package) {
        proc.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).BindNull(4).Bind(5, 0LL).BindNull(6).Bind(7, obj.Type)
            .Bind(8, "NO").Bind(9, "NO").Bind(10, authid);
        proc.Run();
        proc.Reset();
    }
    auto typeRow = [&](const TTypeSpec &t, QVariant &dataType, QVariant &length, QVariant &precision, QVariant &scale,
                       QVariant &typeName, QVariant &plsType) {
        const QString n = t.Name;
        plsType = n;
        if (!t.Attribute.isEmpty()) {
            dataType = QVariant();
            plsType = QVariant();
            typeName = t.Text.toUpper();
            return;
        }
        if (n == QLatin1String("BOOLEAN")) {
            dataType = QStringLiteral("PL/SQL BOOLEAN");
        } else if (n == QLatin1String("PLS_INTEGER") || n == QLatin1String("SIMPLE_INTEGER")) {
            dataType = QStringLiteral("PL/SQL PLS_INTEGER");
        } else if (n == QLatin1String("BINARY_INTEGER") || n == QLatin1String("NATURAL") || n == QLatin1String("POSITIVE")) {
            dataType = QStringLiteral("BINARY_INTEGER");
        } else if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") || n == QLatin1String("SMALLINT") ||
                   n == QLatin1String("DECIMAL") || n == QLatin1String("NUMERIC") || n == QLatin1String("REAL")) {
            dataType = QStringLiteral("NUMBER");
        } else if (n == QLatin1String("STRING") || n == QLatin1String("VARCHAR")) {
            dataType = QStringLiteral("VARCHAR2");
        } else if (t.UserDefined) {
            dataType = QStringLiteral("PL/SQL RECORD");
            typeName = n;
            plsType = QVariant();
        } else {
            dataType = n;
        }
        if (t.Length) {
            length = *t.Length;
        }
        if (t.Precision) {
            precision = *t.Precision;
        }
        if (t.Scale) {
            scale = *t.Scale;
        }
    };
    std::map<QString, int> counts;
    for (const TPlSubprogram *sub : subs) {
        ++counts[sub->Name.Name];
    }
    std::map<QString, int> seen;
    int subprogramId = 0;
    for (const TPlSubprogram *sub : subs) {
        ++subprogramId;
        const QString name = sub->Name.Name;
        const QVariant overload = package && counts[name] > 1 ? QVariant(QString::number(++seen[name])) : QVariant();
        const QVariant objectName = package ? QVariant(name) : QVariant(obj.Name);
        if (package) {
            proc.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, name);
        } else {
            proc.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).BindNull(4);
        }
        proc.Bind(5, package ? subprogramId : 1).Bind(6, overload).Bind(7, obj.Type)
            .Bind(8, sub->Deterministic ? "YES" : "NO").Bind(9, sub->Pipelined ? "YES" : "NO").Bind(10, authid);
        proc.Run();
        proc.Reset();
        int sequence = 0;
        auto addArg = [&](const QVariant &argName, int position, const TTypeSpec *type, const QString &inOut, bool defaulted) {
            QVariant dataType, length, precision, scale, typeName, plsType;
            if (type) {
                typeRow(*type, dataType, length, precision, scale, typeName, plsType);
            }
            arg.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, objectName).Bind(4, package ? QVariant(obj.Name) : QVariant())
                .Bind(5, overload).Bind(6, package ? subprogramId : 1).Bind(7, argName).Bind(8, position)
                .Bind(9, type ? ++sequence : 0).Bind(10, dataType).Bind(11, defaulted ? "Y" : "N")
                .Bind(12, inOut.isEmpty() ? QVariant() : QVariant(inOut)).Bind(13, length).Bind(14, precision).Bind(15, scale)
                .Bind(16, typeName).Bind(17, plsType);
            arg.Run();
            arg.Reset();
        };
        if (sub->ReturnType) {
            addArg(QVariant(), 0, &*sub->ReturnType, QStringLiteral("OUT"), false);
        }
        int position = 0;
        for (const TPlParam &p : sub->Params) {
            const QString mode = p.Mode == TPlParamMode::pmIn ? QStringLiteral("IN")
                                 : p.Mode == TPlParamMode::pmOut ? QStringLiteral("OUT")
                                                                 : QStringLiteral("IN/OUT");
            addArg(p.Name.Name, ++position, &p.Type, mode, p.Default != nullptr);
        }
        if (sub->Params.empty() && !sub->ReturnType) {
            addArg(QVariant(), 1, nullptr, QString(), false);
        }
    }
}

// The columns of type hierarchies, added to a catalogue made before types had supertypes.
void StEnsureTypeHierarchyColumns(sqlite3 *db)
{
    auto ensure = [db](const char *table, const char *column, const char *decl) {
        if (!SqlScalar(db, QStringLiteral("SELECT 1 FROM pragma_table_info('%1') WHERE name = '%2'")
                               .arg(QLatin1String(table), QLatin1String(column)))
                 .isValid()) {
            SqlExec(db, QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                            .arg(QLatin1String(table), QLatin1String(column), QLatin1String(decl)));
        }
    };
    ensure("brv_types", "supertype_owner", "TEXT");
    ensure("brv_types", "supertype_name", "TEXT");
    ensure("brv_types", "local_attributes", "INTEGER");
    ensure("brv_types", "local_methods", "INTEGER");
    ensure("brv_type_attrs", "inherited", "TEXT NOT NULL DEFAULT 'NO'");
    ensure("brv_type_methods", "final", "TEXT NOT NULL DEFAULT 'NO'");
    ensure("brv_type_methods", "instantiable", "TEXT NOT NULL DEFAULT 'YES'");
    ensure("brv_type_methods", "overriding", "TEXT NOT NULL DEFAULT 'NO'");
    ensure("brv_type_methods", "inherited", "TEXT NOT NULL DEFAULT 'NO'");
    SqlExec(db, QStringLiteral("CREATE TABLE IF NOT EXISTS brv_type_versions(obj_id INTEGER NOT NULL, owner TEXT NOT NULL, "
                               "type_name TEXT NOT NULL, version INTEGER NOT NULL, typecode TEXT, status TEXT NOT NULL, "
                               "line INTEGER NOT NULL, text TEXT)"));
}

// TYPE_VERSIONS: CREATE TYPE starts at version 1, each ALTER TYPE adds the next with the
// specification it wrote; status is what the version compiled to.
void StRecordTypeVersion(sqlite3 *db, const TStObject &obj, const QString &source, bool evolve, bool valid)
{
    StEnsureTypeHierarchyColumns(db);
    if (!evolve) {
        SqlExec(db, QStringLiteral("DELETE FROM brv_type_versions WHERE obj_id = %1").arg(obj.Id));
    }
    const int version = SqlScalar(db, QStringLiteral("SELECT coalesce(max(version), 0) + 1 FROM brv_type_versions WHERE obj_id = %1")
                                          .arg(obj.Id))
                            .toInt();
    const QString typecode =
        SqlScalar(db, QStringLiteral("SELECT typecode FROM brv_types WHERE obj_id = %1").arg(obj.Id)).toString();
    TSqlStmt ins(db, QStringLiteral("INSERT INTO brv_type_versions(obj_id, owner, type_name, version, typecode, status, line, text) "
                                    "VALUES(?, ?, ?, ?, ?, ?, ?, ?)"));
    int line = 0;
    for (const QString &text : source.split(QLatin1Char('\n'))) {
        ins.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, version)
            .Bind(5, typecode.isEmpty() ? QVariant() : QVariant(typecode)).Bind(6, valid ? "VALID" : "INVALID").Bind(7, ++line)
            .Bind(8, text + QLatin1Char('\n'));
        ins.Run();
        ins.Reset();
    }
}

// USER_TYPES, TYPE_ATTRS, TYPE_METHODS and COLL_TYPES rows of a type specification.
void StWriteTypeRows(sqlite3 *db, const QString &schema, const TStObject &obj, const TStParsed &parsed)
{
    SqlExec(db, QStringLiteral("DELETE FROM brv_types WHERE obj_id = %1; DELETE FROM brv_type_attrs WHERE obj_id = %1; "
                               "DELETE FROM brv_type_methods WHERE obj_id = %1; DELETE FROM brv_coll_types WHERE obj_id = %1")
                    .arg(obj.Id));
    if (!parsed.Parse.Ok() || !parsed.Parse.Unit->TypeDef) {
        return;
    }
    const TPlTypeDef &def = *parsed.Parse.Unit->TypeDef;
    // a type as the dictionary names it: owner (user-defined types), name, length, precision, scale
    auto typeColumns = [&](const TTypeSpec &t, QVariant &owner, QVariant &name, QVariant &length, QVariant &precision,
                           QVariant &scale, QVariant &charUsed) {
        if (t.UserDefined) {
            owner = t.Schema.IsEmpty() ? schema : t.Schema.Name;
            name = t.Name;
            return;
        }
        QString n = t.Name;
        if (n == QLatin1String("VARCHAR") || n == QLatin1String("STRING")) {
            n = QStringLiteral("VARCHAR2");
        }
        name = n;
        if (t.Length) {
            length = *t.Length;
            charUsed = t.Semantics == TCharSemantics::csChar ? QStringLiteral("C") : QStringLiteral("B");
        }
        if (t.Precision) {
            precision = *t.Precision;
        }
        if (t.Scale) {
            scale = *t.Scale;
        } else if (t.Precision && n == QLatin1String("NUMBER")) {
            scale = 0;
        } else if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") || n == QLatin1String("SMALLINT")) {
            scale = 0;
        }
    };
    const bool object = def.Kind == TPlTypeDefKind::tdObject;
    StEnsureTypeHierarchyColumns(db);
    // a subtype shows what it inherits first
    QString superOwner;
    QString superName;
    int inheritedAttrs = 0;
    int inheritedMethods = 0;
    if (object && !def.Supertype.Name.IsEmpty()) {
        superOwner = def.Supertype.Schema.IsEmpty() ? schema : def.Supertype.Schema.Name;
        superName = def.Supertype.Name.Name;
        TSqlStmt copy(db, QStringLiteral("INSERT INTO brv_type_attrs(obj_id, owner, type_name, attr_name, attr_type_owner, "
                                         "attr_type_name, length, precision, scale, attr_no, char_used, inherited) SELECT %1, ?, ?, "
                                         "attr_name, attr_type_owner, attr_type_name, length, precision, scale, attr_no, char_used, "
                                         "'YES' FROM brv_type_attrs WHERE owner = ? AND type_name = ?")
                                  .arg(obj.Id));
        copy.Bind(1, obj.Owner).Bind(2, obj.Name).Bind(3, superOwner).Bind(4, superName);
        copy.Run();
        inheritedAttrs = SqlScalar(db, QStringLiteral("SELECT count(*) FROM brv_type_attrs WHERE obj_id = %1").arg(obj.Id)).toInt();
        // inherited methods, but not those this type overrides
        TSqlStmt super(db, QStringLiteral("SELECT method_name, method_type, parameters, results, final, instantiable FROM "
                                          "brv_type_methods WHERE owner = ? AND type_name = ? ORDER BY method_no"));
        super.Bind(1, superOwner).Bind(2, superName);
        TSqlStmt ins(db, QStringLiteral("INSERT INTO brv_type_methods(obj_id, owner, type_name, method_name, method_no, method_type, "
                                        "parameters, results, final, instantiable, overriding, inherited) "
                                        "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'NO', 'YES')"));
        while (super.Step()) {
            const QString mname = super.Text(0);
            const int params = super.Value(2).toInt();
            bool overridden = false;
            for (const auto &m : def.Methods) {
                const int own = int(m->Params.size()) + (m->Method == TPlMethodKind::mkStatic ? 0 : 1);
                overridden = overridden || (m->Overriding && m->Name.Name == mname && own == params);
            }
            if (overridden) {
                continue;
            }
            ins.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, mname).Bind(5, ++inheritedMethods)
                .Bind(6, super.Text(1)).Bind(7, params).Bind(8, super.Value(3)).Bind(9, super.Text(4)).Bind(10, super.Text(5));
            ins.Run();
            ins.Reset();
        }
    }
    TSqlStmt type(db, QStringLiteral("INSERT INTO brv_types(obj_id, owner, type_name, typecode, attributes, methods, final, "
                                     "instantiable, supertype_owner, supertype_name, local_attributes, local_methods) "
                                     "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    const bool sub = !superName.isEmpty();
    type.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, object ? "OBJECT" : "COLLECTION")
        .Bind(5, object ? inheritedAttrs + int(def.Fields.size()) : 0)
        .Bind(6, object ? inheritedMethods + int(def.Methods.size()) : 0)
        .Bind(7, !object || def.Final ? "YES" : "NO").Bind(8, !object || def.Instantiable ? "YES" : "NO")
        .Bind(9, sub ? QVariant(superOwner) : QVariant()).Bind(10, sub ? QVariant(superName) : QVariant())
        .Bind(11, sub ? QVariant(int(def.Fields.size())) : QVariant())
        .Bind(12, sub ? QVariant(int(def.Methods.size())) : QVariant());
    type.Run();
    if (!object) {
        QVariant owner, name, length, precision, scale, charUsed;
        typeColumns(def.ElementType, owner, name, length, precision, scale, charUsed);
        TSqlStmt coll(db, QStringLiteral("INSERT INTO brv_coll_types(obj_id, owner, type_name, coll_type, upper_bound, elem_type_owner, "
                                         "elem_type_name, length, precision, scale, char_used) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        const bool varray = def.Kind == TPlTypeDefKind::tdVarray;
        coll.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, varray ? "VARYING ARRAY" : "TABLE")
            .Bind(5, varray ? QVariant(def.Limit) : QVariant()).Bind(6, owner).Bind(7, name).Bind(8, length).Bind(9, precision)
            .Bind(10, scale).Bind(11, charUsed);
        coll.Run();
        return;
    }
    TSqlStmt attr(db, QStringLiteral("INSERT INTO brv_type_attrs(obj_id, owner, type_name, attr_name, attr_type_owner, attr_type_name, "
                                     "length, precision, scale, attr_no, char_used) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int no = inheritedAttrs;
    for (const TPlField &f : def.Fields) {
        QVariant owner, name, length, precision, scale, charUsed;
        typeColumns(f.Type, owner, name, length, precision, scale, charUsed);
        attr.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, f.Name.Name).Bind(5, owner).Bind(6, name)
            .Bind(7, length).Bind(8, precision).Bind(9, scale).Bind(10, ++no).Bind(11, charUsed);
        attr.Run();
        attr.Reset();
    }
    TSqlStmt method(db, QStringLiteral("INSERT INTO brv_type_methods(obj_id, owner, type_name, method_name, method_no, method_type, "
                                       "parameters, results, final, instantiable, overriding) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    no = inheritedMethods;
    for (const auto &m : def.Methods) {
        const bool isStatic = m->Method == TPlMethodKind::mkStatic;
        const char *kind = m->Method == TPlMethodKind::mkMap ? "MAP" : m->Method == TPlMethodKind::mkOrder ? "ORDER" : "PUBLIC";
        method.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, m->Name.Name).Bind(5, ++no).Bind(6, kind)
            .Bind(7, int(m->Params.size()) + (isStatic ? 0 : 1)).Bind(8, m->IsFunction ? 1 : 0)
            .Bind(9, m->FinalMethod ? "YES" : "NO").Bind(10, m->Instantiable ? "YES" : "NO")
            .Bind(11, m->Overriding ? "YES" : "NO");
        method.Run();
        method.Reset();
    }
}

// Whether the session's warning setting enables a category of PLW warnings.
bool StWarningsEnabled(TSessionImpl &s, const QString &category)
{
    const QString setting = PlsqlStateOf(s).WarningSetting;
    bool on = false;
    for (const QString &item : setting.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString t = item.trimmed();
        if (t == QLatin1String("ENABLE:ALL") || t == QStringLiteral("ENABLE:") + category) {
            on = true;
        } else if (t == QLatin1String("DISABLE:ALL") || t == QStringLiteral("DISABLE:") + category) {
            on = false;
        }
    }
    return on;
}

// Compiles the stored unit OBJ from its source, records its errors, dependencies and status.
// Returns true when it compiled. Runs inside the caller's write transaction.
bool StCompile(TSessionImpl &s, const TStObject &obj)
{
    const TActAsUser asOwner(s, obj.Owner);  // names resolve as the owner sees them
    TPlsqlStoredCache &cache = StCache(s);
    const QString key = obj.Owner + QLatin1Char('.') + obj.Name;
    std::vector<TStError> errors;
    std::set<TStResolver::TDep> deps;
    StBump();  // what the session keeps of this unit is read again
    TStResolver resolver(s);
    resolver.Deps = &deps;
    resolver.Self = key;
    auto parsed = StParse(s.Conn, obj.Id, obj.Owner, &resolver);
    const bool wasCompiling = cache.Compiling.count(key) > 0;
    cache.Compiling.insert(key);
    if (!parsed->Parse.Ok()) {
        errors.push_back(StErrorOf(*parsed->Parse.Error));
    } else if (obj.Type == QLatin1String("TRIGGER") && parsed->Parse.Unit->Trigger) {
        std::vector<TPlsqlError> triggerErrors;
        PlsqlCompileTrigger(s, obj.Id, obj.Owner, obj.Name, parsed->Statement, *parsed->Parse.Unit, triggerErrors);
        for (const TPlsqlError &e : triggerErrors) {
            errors.push_back(StErrorOf(e));
        }
        const QVariant table = SqlScalar(s.Conn, QStringLiteral("SELECT table_owner || '.' || table_name || '.' || base_object_type "
                                                                "FROM brv_triggers WHERE obj_id = ? AND table_name <> ''"),
                                         {obj.Id});
        if (table.isValid()) {
            const QStringList t = table.toString().split(QLatin1Char('.'));
            deps.insert({t[0], t[1], t[2]});
        }
    } else if (obj.Type == QLatin1String("PROCEDURE") || obj.Type == QLatin1String("FUNCTION") ||
               obj.Type == QLatin1String("PACKAGE") || obj.Type == QLatin1String("PACKAGE BODY") ||
               obj.Type == QLatin1String("TYPE") || obj.Type == QLatin1String("TYPE BODY")) {
        std::shared_ptr<TStParsed> spec = parsed;
        std::shared_ptr<TStParsed> body;
        const bool isBody = obj.Type.endsWith(QLatin1String(" BODY"));
        const QString specType = isBody ? obj.Type.left(obj.Type.size() - 5) : obj.Type;
        if (isBody) {
            body = parsed;
            const std::optional<TStObject> specObj = StFind(s.Conn, obj.Owner, obj.Name, specType);
            spec = specObj ? StParse(s.Conn, specObj->Id, specObj->Owner, &resolver) : nullptr;
            if (!spec || !spec->Parse.Ok() || (specObj && specObj->Status != QLatin1String("VALID"))) {
                TStError e;
                e.Number = spec ? 905 : 304;
                e.Text = spec ? QStringLiteral("PLS-00905: object %1 is invalid").arg(key)
                              : QStringLiteral("PLS-00304: cannot compile body of '%1' without its specification").arg(obj.Name);
                errors.push_back(e);
                spec.reset();
            }
            deps.insert({obj.Owner, obj.Name, specType});
        }
        if (spec) {
            std::vector<TPlsqlUnit::TError> unitErrors;
            TPlsqlUnit::Compile(key, *spec->Parse.Unit, spec->Statement, body ? body->Parse.Unit.get() : nullptr,
                                body ? body->Statement : QString(), &resolver, unitErrors);
            for (const TPlsqlUnit::TError &e : unitErrors) {
                if (e.InBody == (body != nullptr) || !body) {
                    errors.push_back(StErrorOf(e.Error));
                }
            }
        }
    }
    if (!wasCompiling) {
        cache.Compiling.erase(key);
    }
    bool failed = false;
    for (const TStError &e : errors) {
        failed = failed || !e.Warning;
    }
    if (!failed && parsed->Parse.Ok() && obj.Type != QLatin1String("PACKAGE BODY") && obj.Type != QLatin1String("TYPE BODY") &&
        StWarningsEnabled(s, QStringLiteral("SEVERE")) &&
        !parsed->Statement.left(parsed->Statement.indexOf(QRegularExpression(QStringLiteral("\\b(IS|AS)\\b"),
                                                                           QRegularExpression::CaseInsensitiveOption)))
             .contains(QRegularExpression(QStringLiteral("\\bAUTHID\\b"), QRegularExpression::CaseInsensitiveOption))) {
        TStError w;
        w.Warning = true;
        w.Number = 5018;
        w.Text = QStringLiteral("PLW-05018: unit %1 omitted optional AUTHID clause; default value DEFINER used").arg(obj.Name);
        errors.insert(errors.begin(), w);
    }
    StWriteErrors(s.Conn, obj, errors);
    StWriteDeps(s.Conn, obj, deps);
    if (obj.Type == QLatin1String("PROCEDURE") || obj.Type == QLatin1String("FUNCTION") || obj.Type == QLatin1String("PACKAGE")) {
        StWriteSignatures(s.Conn, obj, *parsed);
    }
    if (obj.Type == QLatin1String("TYPE")) {
        StWriteTypeRows(s.Conn, obj.Owner, obj, *parsed);
    }
    SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET status = '%1' WHERE obj_id = %2")
                        .arg(failed ? QStringLiteral("INVALID") : QStringLiteral("VALID"))
                        .arg(obj.Id));
    StBumpVersion(s.Conn, obj.Id);
    StBump();
    if (obj.Type == QLatin1String("TRIGGER")) {
        PlsqlInstallTrigger(s, obj.Id);
    }
    return !failed;
}

// Runs fn with the write lock: inside the session's open transaction, or in a transaction of
// its own that commits.
void StWithWrite(TSessionImpl &s, const std::function<void()> &fn)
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

// The unit OWNER.NAME as the session runs it. With compile, an INVALID unit is compiled first and
// the program made; without, only its specification is parsed (enough to compile a caller).
std::shared_ptr<TStEntry> StLoad(TSessionImpl &s, const QString &owner, const QString &name, bool compile)
{
    TPlsqlStoredCache &cache = StCache(s);
    const QString key = owner + QLatin1Char('.') + name;
    const quint64 generation = StGeneration.load();
    auto it = cache.Units.find(key);
    if (it != cache.Units.end() && it->second->CheckedAt == generation && (!compile || it->second->Program || it->second->Broken)) {
        return it->second;
    }
    // a unit compiles as its owner: its names resolve in the owner's schema, whoever calls it
    const TActAsUser asOwner(s, owner);
    const QString type = StCallableType(s.Conn, owner, name);
    if (type.isEmpty()) {
        cache.Units.erase(key);
        return nullptr;
    }
    std::optional<TStObject> spec = StFind(s.Conn, owner, name, type);
    const bool hasBody = type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE");
    const QString bodyType = type + QStringLiteral(" BODY");
    std::optional<TStObject> body = hasBody ? StFind(s.Conn, owner, name, bodyType) : std::nullopt;
    if (compile && !cache.Compiling.count(key)) {
        if (spec->Status != QLatin1String("VALID")) {
            StWithWrite(s, [&] { StCompile(s, *spec); });
            spec = StFind(s.Conn, owner, name, type);
            body = hasBody ? StFind(s.Conn, owner, name, bodyType) : std::nullopt;
        }
        if (body && spec->Status == QLatin1String("VALID") && body->Status != QLatin1String("VALID")) {
            StWithWrite(s, [&] { StCompile(s, *body); });
            body = StFind(s.Conn, owner, name, bodyType);
        }
    }
    const QString stamp = QStringLiteral("%1:%2:%3:%4")
                              .arg(spec->Version)
                              .arg(spec->Status)
                              .arg(body ? body->Version : -1)
                              .arg(body ? body->Status : QString());
    std::shared_ptr<TStEntry> entry;
    it = cache.Units.find(key);
    if (it != cache.Units.end() && it->second->Stamp == stamp) {
        entry = it->second;  // unchanged: the package keeps its state
    } else {
        entry = std::make_shared<TStEntry>();
        entry->Owner = owner;
        entry->Name = name;
        entry->Type = type;
        entry->Stamp = stamp;
        TStResolver constants(s);
        constants.Self = key;
        entry->Spec = StParse(s.Conn, spec->Id, spec->Owner, &constants);
        entry->InvokerRights = StInvokerRights(entry->Spec->Statement);
        cache.Units[key] = entry;
    }
    entry->CheckedAt = generation;
    entry->SpecValid = spec->Status == QLatin1String("VALID");
    if (compile && !entry->Program && !entry->Broken) {
        entry->Broken = true;
        if (spec->Status == QLatin1String("VALID") && entry->Spec->Parse.Ok() &&
            (!body || body->Status == QLatin1String("VALID"))) {
            if (body && !entry->Body) {
                TStResolver constants(s);
                constants.Self = key;
                entry->Body = StParse(s.Conn, body->Id, body->Owner, &constants);
            }
            std::vector<TPlsqlUnit::TError> errors;
            TStResolver resolver(s);
            resolver.Self = key;
            entry->Program = TPlsqlUnit::Compile(key, *entry->Spec->Parse.Unit, entry->Spec->Statement,
                                                 entry->Body && entry->Body->Parse.Ok() ? entry->Body->Parse.Unit.get() : nullptr,
                                                 entry->Body ? entry->Body->Statement : QString(), &resolver, errors);
            entry->Broken = !entry->Program;
        }
    }
    return entry;
}

// ---------------------------------------------------------------------------------------------
// Functions called from SQL: brv_plcall('NAME' | 'PKG.NAME' | .., arguments...)

TPlValue StFromSqlite(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return TPlValue::Int(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return PlValueOfReal(sqlite3_value_double(v));
    case SQLITE_NULL: return TPlValue();
    case SQLITE_BLOB:
        return TPlValue::Str(QString::fromLatin1(
            QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)).toHex().toUpper()));
    default: {
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        return date.match(text).hasMatch() ? TPlValue::Date(text) : TPlValue::Str(text);
    }
    }
}

// A value as JSON: a collection reaches SQL as an array of its elements (TABLE() reads its rows),
// a record or object as an object of its fields.
QJsonValue StJsonOf(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkNull: return QJsonValue(QJsonValue::Null);
    case TPlValue::vkInt: return QJsonValue(v.I);
    case TPlValue::vkDouble: return QJsonValue(PlAsDouble(v));
    case TPlValue::vkDecimal: {
        // a NUMBER keeps its exact value: up to 15 digits a JSON number (read back as that
        // decimal), wider ones as the text of their digits, NUMBER's stored form
        const QVariant stored = PlNumberVariant(v);
        if (stored.typeId() == QMetaType::QString) {
            return QJsonValue(stored.toString());
        }
        return stored.typeId() == QMetaType::LongLong ? QJsonValue(stored.toLongLong()) : QJsonValue(stored.toDouble());
    }
    case TPlValue::vkBool: return QJsonValue(v.B);
    case TPlValue::vkString:
    case TPlValue::vkDate: return QJsonValue(v.S);
    case TPlValue::vkComposite: break;
    }
    if (const auto *c = dynamic_cast<const TPlCollection *>(v.C.get())) {
        QJsonArray array;
        if (c->Type->IndexByString) {
            for (const auto &item : c->Named) {
                array.append(StJsonOf(item.second));
            }
        } else {
            for (const auto &item : c->Items) {
                array.append(StJsonOf(item.second));
            }
        }
        return array;
    }
    if (const auto *r = dynamic_cast<const TPlRecord *>(v.C.get())) {
        // QJsonObject orders its keys by name, as SQL writes objects too ("$type" first): equal
        // objects have equal text
        QJsonObject object;
        for (size_t i = 0; i < r->Values.size() && i < r->Type->FieldNames.size(); ++i) {
            object.insert(r->Type->FieldNames[i], StJsonOf(r->Values[i]));
        }
        if (r->Type->IsObject) {
            object.insert(QStringLiteral("$type"), r->Type->Owner + QLatin1Char('.') + r->Type->Name);
        }
        return object;
    }
    PlCompositeMisuse();
}

// brv_cursor_arg(columns, rows): CURSOR(subquery) handed to a function called from SQL. The
// translator gives the subquery's columns (names, types as a describe reports them) and its
// rows as a JSON array of row arrays; the function gets an open cursor over them.
constexpr const char *StCursorPointer = "brv_cursor";

void StCursorArg(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *session = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    try {
        if (argc != 2) {
            throw EEngineError(22902, QStringLiteral("CURSOR expression not allowed"));
        }
        const QByteArray metaText(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        const QJsonArray meta = QJsonDocument::fromJson(metaText).array();
        std::vector<TColumnInfo> columns;
        QStringList cells;
        for (qsizetype i = 0; i < meta.size(); ++i) {
            const QJsonArray m = meta.at(i).toArray();
            TColumnInfo c;
            c.Name = m.at(0).toString();
            c.Type.Code = TOraTypeCode(m.at(1).toInt());
            c.Type.Length = m.at(2).toInt();
            c.Type.CharSemantics = m.at(3).toBool();
            c.Type.Precision = m.at(4).toInt();
            c.Type.Scale = m.at(5).toInt();
            c.Type.FractionalPrecision = m.at(6).toInt();
            c.Type.LeadingPrecision = m.at(7).toInt();
            c.Type.Collation = m.at(8).toInt();
            c.TypeCode = m.at(9).toInt();
            c.TypeName = m.at(10).toString();
            c.Size = m.at(11).toInt();
            c.CharLength = m.at(12).toInt();
            c.Precision = m.at(13).toInt();
            c.Scale = m.at(14).toInt();
            c.Nullable = m.at(15).toBool();
            columns.push_back(std::move(c));
            cells << QStringLiteral("json_extract(value, '$[%1]')").arg(i);
        }
        const QString sql = QStringLiteral("SELECT %1 FROM json_each(?1) ORDER BY key").arg(cells.join(QStringLiteral(", ")));
        auto statement = std::shared_ptr<TStatement>(
            TStatementFactory::Query(*session, QStringLiteral("CURSOR"), sql, std::move(columns), {QStringLiteral("ROWS")}));
        const QByteArray rows = sqlite3_value_type(argv[1]) == SQLITE_NULL
                                    ? QByteArray("[]")
                                    : QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
        statement->Bind(1, QVariant(QString::fromUtf8(rows)));
        statement->Execute();
        sqlite3_result_pointer(sctx, new std::shared_ptr<TStatement>(std::move(statement)), StCursorPointer,
                               [](void *p) { delete static_cast<std::shared_ptr<TStatement> *>(p); });
    } catch (const EEngineError &e) {
        const QByteArray msg = e.Message().toUtf8();
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(sctx, e.what(), -1);
    }
}

// Hands a PL/SQL result to SQL: numbers and text as SQL stores them, collections and objects as
// their JSON text.
void StResult(sqlite3_context *sctx, const TPlValue &result)
{
    switch (result.Kind) {
    case TPlValue::vkNull: sqlite3_result_null(sctx); break;
    case TPlValue::vkInt: sqlite3_result_int64(sctx, result.I); break;
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: PlResultNumber(sctx, result); break;
    case TPlValue::vkBool: sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1); break;
    case TPlValue::vkComposite: {
        const QVariant text = PlCompositeToSql(result);
        if (!text.isValid()) {
            sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1);
            break;
        }
        const QByteArray bytes = text.toString().toUtf8();
        sqlite3_result_text(sctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = result.S.toUtf8();
        sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// brv_plmethod(object, 'OWNER.TYPE', 'METHOD', args..): a member method of an object type called
// from SQL on an object in its SQL form; the override of the instance's own type runs.
void StPlMethod(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *session = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    try {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            throw EEngineError(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
        }
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        QString typeKey = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
        const QString method = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])));
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        if (object.contains(QStringLiteral("$type"))) {
            typeKey = object.value(QStringLiteral("$type")).toString();
        }
        const TPlTypeInfoPtr type = PlsqlSessionResolver(*session)->FindType(typeKey.split(QLatin1Char('.')));
        if (!type || !type->IsObject) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(method));
        }
        TPlVarType selfType;
        selfType.Kind = TPlTypeKind::tkComposite;
        selfType.Composite = type;
        std::vector<TPlValue> args;
        args.push_back(PlCompositeFromSql(text, selfType));
        for (int i = 3; i < argc; ++i) {
            args.push_back(StFromSqlite(argv[i]));
        }
        const auto found = type->Methods.find(method);
        const TPlTypeInfo::TMethod *chosen = nullptr;
        if (found != type->Methods.end()) {
            for (const TPlTypeInfo::TMethod &m : found->second) {
                const bool member = m.Kind == TPlMethodKind::mkMember || m.Kind == TPlMethodKind::mkMap || m.Kind == TPlMethodKind::mkOrder;
                if (member && m.Sub && m.Sub->IsFunction && m.Sub->Params.size() >= args.size()) {
                    chosen = &m;
                    break;
                }
            }
        }
        if (!chosen) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(method));
        }
        std::vector<bool> given(chosen->Sub->Params.size(), false);
        for (size_t i = 0; i < args.size(); ++i) {
            given[i] = true;
        }
        args.resize(chosen->Sub->Params.size());
        TPlsqlRunContext ctx;
        ctx.Cancel = &session->Cancel;
        ctx.Session = session->Owner;
        ctx.Output = &PlsqlServerOutput(*session);
        ctx.Scratch = session->Conn;
        ctx.Functions = &session->Context;
        ctx.Host = session;
        TPlValue result;
        try {
            PlsqlRunGuarded([&] { result = chosen->Sub->Invoke(ctx, args, given); });
        } catch (const EPlsqlRuntime &e) {
            const QByteArray msg = e.Message.toUtf8();
            sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
            return;
        }
        StResult(sctx, result);
    } catch (const EEngineError &e) {
        const QByteArray msg = (e.Message().startsWith(QLatin1String("ORA-"))
                                    ? e.Message()
                                    : QStringLiteral("ORA-%1: %2").arg(e.Code(), 5, 10, QLatin1Char('0')).arg(e.Message()))
                                   .toUtf8();
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(sctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(sctx, "ORA-06550: PL/SQL call failed", -1);
    }
}

// The stored function a query calls by its key, chosen among its overloads by the SQL values
// argv[0 .. argc) (turned into args: a CURSOR argument becomes an open cursor).
TPlExternalSubPtr StSqlCallTarget(TSessionImpl &s, const QString &key, int argc, sqlite3_value **argv, std::vector<TPlValue> &args)
{
    TSessionImpl *session = &s;
    TPlsqlStoredCache &cache = StCache(*session);
    const quint64 generation = StGeneration.load();
    auto &slot = cache.SqlFunctions[key];
    if (slot.first != generation || slot.second.empty()) {
        slot.second = PlsqlSessionResolver(*session)->FindSubprograms(key.split(QLatin1Char('.')));
        slot.first = generation;
    }
    std::vector<bool> cursorArgs;
    for (int i = 0; i < argc; ++i) {
        if (auto *rows = static_cast<std::shared_ptr<TStatement> *>(sqlite3_value_pointer(argv[i], StCursorPointer))) {
            auto cursor = std::make_shared<TPlCursor>();
            cursor->Stmt = *rows;
            cursor->IsOpen = true;
            cursor->RowType = PlRowTypeOf(*cursor->Stmt, session);
            args.push_back(TPlValue::Composite(std::move(cursor)));
            cursorArgs.push_back(true);
            continue;
        }
        args.push_back(StFromSqlite(argv[i]));
        cursorArgs.push_back(false);
    }
    TPlExternalSubPtr chosen;
    for (const TPlExternalSubPtr &sub : slot.second) {
        if (sub->Invalid) {
            throw EEngineError(6575, QStringLiteral("Package or function %1 is in an invalid state").arg(key.section(QLatin1Char('.'), -1)));
        }
        if (!sub->IsFunction || sub->Params.size() < args.size()) {
            continue;
        }
        bool ok = true;
        for (size_t p = 0; p < sub->Params.size(); ++p) {
            ok = ok && (p < args.size() || sub->Params[p].HasDefault) && sub->Params[p].Mode == TPlParamMode::pmIn;
            // a CURSOR argument goes to a REF CURSOR parameter, and such a parameter takes
            // nothing else from SQL
            if (ok && p < args.size() && args[p].Kind != TPlValue::vkNull) {
                ok = cursorArgs[p] ? sub->Params[p].TypeClass == 0 : !sub->Params[p].RefCursor;
            }
            if (ok && p < args.size() && sub->Params[p].TypeClass == 1 && args[p].Kind == TPlValue::vkString) {
                TOraNumber number;
                ok = TryParseOraNumber(args[p].S, number) || slot.second.size() == 1;
            }
        }
        if (ok) {
            chosen = sub;
            break;
        }
    }
    if (!chosen) {
        throw EEngineError(6553, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'")
                                     .arg(key.section(QLatin1Char('.'), -1)));
    }
    return chosen;
}

void StPlCall(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *session = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    const QString key = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    try {
        std::vector<TPlValue> args;
        const TPlExternalSubPtr chosen = StSqlCallTarget(*session, key, argc - 1, argv + 1, args);
        std::vector<bool> given(chosen->Params.size(), false);
        for (size_t i = 0; i < args.size(); ++i) {
            given[i] = true;
        }
        args.resize(chosen->Params.size());
        TPlsqlRunContext ctx;
        ctx.Cancel = &session->Cancel;
        ctx.Session = session->Owner;
        ctx.Output = &PlsqlServerOutput(*session);
        ctx.Scratch = session->Conn;
        ctx.Functions = &session->Context;
        ctx.Host = session;
        TPlsqlDebugRun debugRun(*session, ctx);
        TPlValue result;
        try {
            PlsqlRunGuarded([&] { result = chosen->Invoke(ctx, args, given); });
        } catch (const EPlsqlRuntime &e) {
            debugRun.Failed(e.Code);
            if (e.Code == 1403) {
                sqlite3_result_null(sctx);  // NO_DATA_FOUND from a function in SQL is NULL
                return;
            }
            const QByteArray msg = e.Message.toUtf8();
            sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
            return;
        }
        switch (result.Kind) {
        case TPlValue::vkNull: sqlite3_result_null(sctx); break;
        case TPlValue::vkInt: sqlite3_result_int64(sctx, result.I); break;
        case TPlValue::vkDouble:
        case TPlValue::vkDecimal: PlResultNumber(sctx, result); break;
        case TPlValue::vkBool:
            sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1);
            break;
        case TPlValue::vkComposite: {
            const auto *record = dynamic_cast<const TPlRecord *>(result.C.get());
            if (!dynamic_cast<const TPlCollection *>(result.C.get()) && !(record && record->Type->IsObject)) {
                sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1);
                break;
            }
            // collections and objects reach SQL in their JSON form
            const QByteArray text = PlCompositeToSql(result).toString().toUtf8();
            sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (chosen->ReturnClass == PlsqlReturnsRaw) {
                // RAW travels in PL/SQL as its hexadecimal digits and is stored as bytes
                const QByteArray bytes = QByteArray::fromHex(result.S.toLatin1());
                sqlite3_result_blob(sctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            const QByteArray text = result.S.toUtf8();
            sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    } catch (const EEngineError &e) {
        const QByteArray msg = e.Message().toUtf8();
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(sctx, e.what(), -1);
    } catch (...) {
        sqlite3_result_error(sctx, "ORA-06550: PL/SQL call failed", -1);
    }
}

}  // namespace

namespace {

TPlValue StFromJson(const QJsonValue &j, const TPlVarType &type);

// A JSON value as a value of a record, object or collection type (the SQL form StJsonOf writes).
TPlValue StCompositeFromJson(const QJsonValue &j, const TPlTypeInfo &info, const TPlTypeInfoPtr &infoPtr)
{
    if (j.isNull() || j.isUndefined()) {
        return TPlValue();
    }
    if (info.IsCollection()) {
        if (!j.isArray()) {
            PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
        }
        auto c = std::make_shared<TPlCollection>();
        c->Type = infoPtr;
        const QJsonArray array = j.toArray();
        if (info.Kind == TPlTypeInfo::ckVarray && info.Limit > 0 && array.size() > info.Limit) {
            PlThrow(6532, QStringLiteral("Subscript outside of limit"));
        }
        for (const QJsonValue &e : array) {
            ++c->Size;
            PlCoerceInto(c->Items[c->Size], info.Element, StFromJson(e, info.Element));
        }
        return TPlValue::Composite(c);
    }
    if (info.Kind != TPlTypeInfo::ckRecord || !j.isObject()) {
        PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    const QJsonObject object = j.toObject();
    TPlTypeInfoPtr type = infoPtr;
    const QString own = object.value(QStringLiteral("$type")).toString();
    if (info.IsObject && !own.isEmpty() && own != info.Owner + QLatin1Char('.') + info.Name && tStSession) {
        // an instance of a subtype keeps its type (and the attributes only the subtype has)
        TPlTypeInfoPtr sub = PlsqlSessionResolver(*tStSession)->FindType(own.split(QLatin1Char('.')));
        if (sub && sub->IsSubtypeOf(info)) {
            type = sub;
        }
    }
    auto r = std::make_shared<TPlRecord>();
    r->Type = type;
    r->Values.resize(type->FieldNames.size());
    for (size_t i = 0; i < type->FieldNames.size(); ++i) {
        PlCoerceInto(r->Values[i], type->FieldTypes[i], StFromJson(object.value(type->FieldNames[i]), type->FieldTypes[i]));
    }
    return TPlValue::Composite(r);
}

TPlValue StFromJson(const QJsonValue &j, const TPlVarType &type)
{
    if (const TPlTypeInfo *info = PlCompositeInfo(type)) {
        return StCompositeFromJson(j, *info, type.Composite);
    }
    switch (j.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return TPlValue();
    case QJsonValue::Bool: return TPlValue::Bool(j.toBool());
    case QJsonValue::Double: {
        const double d = j.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            return TPlValue::Int(qint64(d));
        }
        return PlValueOfReal(d);
    }
    case QJsonValue::String: return TPlValue::Str(j.toString());
    default: {
        // a nested record or collection where the declared type takes anything
        const QByteArray text = j.isArray() ? QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact);
        return TPlValue::Str(QString::fromUtf8(text));
    }
    }
}

}  // namespace

namespace {

// The common case of an object or record read back from SQL, a flat JSON object of scalar
// fields ("$type" naming the type itself), read straight into the record: a fetch of many objects
// (BULK COLLECT of an object table) spends its time here. Nothing when the text takes more than
// this reader knows (nested values, a subtype, escapes beyond the simple ones, wide numbers):
// the JSON reader then takes it, with the same result.
std::optional<TPlValue> StFlatRecordFromSql(const QString &text, const TPlTypeInfo &info, const TPlTypeInfoPtr &infoPtr)
{
    if (info.Kind != TPlTypeInfo::ckRecord || info.FieldNames.size() != info.FieldTypes.size() || info.FieldNames.size() > 64) {
        return std::nullopt;
    }
    for (const TPlVarType &f : info.FieldTypes) {
        if (f.Kind == TPlTypeKind::tkComposite) {
            return std::nullopt;
        }
    }
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    const auto skipSpace = [&] {
        while (p < end && (p->unicode() == ' ' || p->unicode() == '\n' || p->unicode() == '\t' || p->unicode() == '\r')) {
            ++p;
        }
    };
    // a JSON string at p (its opening quote), as a view of the text when it has no escapes (held
    // in the buffer otherwise); false for what the JSON reader must take
    const auto readString = [&](QStringView &out, QString &buffer) {
        ++p;
        const QChar *start = p;
        while (p < end && p->unicode() != '"' && p->unicode() != '\\') {
            ++p;
        }
        if (p < end && p->unicode() == '"') {
            out = QStringView(start, qsizetype(p - start));
            ++p;
            return true;
        }
        buffer = QString(start, qsizetype(p - start));
        while (p < end && p->unicode() != '"') {
            if (p->unicode() == '\\') {
                if (++p >= end) {
                    return false;
                }
                switch (p->unicode()) {
                case '"': buffer += QLatin1Char('"'); break;
                case '\\': buffer += QLatin1Char('\\'); break;
                case '/': buffer += QLatin1Char('/'); break;
                case 'b': buffer += QLatin1Char('\b'); break;
                case 'f': buffer += QLatin1Char('\f'); break;
                case 'n': buffer += QLatin1Char('\n'); break;
                case 'r': buffer += QLatin1Char('\r'); break;
                case 't': buffer += QLatin1Char('\t'); break;
                default: return false;
                }
                ++p;
                continue;
            }
            buffer += *p++;
        }
        if (p >= end) {
            return false;
        }
        ++p;
        out = buffer;
        return true;
    };
    skipSpace();
    if (p >= end || p->unicode() != '{') {
        return std::nullopt;
    }
    ++p;
    auto r = std::make_shared<TPlRecord>();
    r->Type = infoPtr;
    r->Values.resize(info.FieldNames.size());
    quint64 seen = 0;
    QStringView key;
    QString keyBuffer;
    QStringView str;
    QString strBuffer;
    skipSpace();
    if (p < end && p->unicode() == '}') {
        ++p;
    } else {
        while (true) {
            skipSpace();
            if (p >= end || p->unicode() != '"' || !readString(key, keyBuffer)) {
                return std::nullopt;
            }
            skipSpace();
            if (p >= end || p->unicode() != ':') {
                return std::nullopt;
            }
            ++p;
            skipSpace();
            if (p >= end) {
                return std::nullopt;
            }
            TPlValue v;
            bool isText = false;
            const ushort c = p->unicode();
            if (c == '"') {
                if (!readString(str, strBuffer)) {
                    return std::nullopt;
                }
                isText = true;
            } else if (c == 'n' && end - p >= 4 && QStringView(p, 4) == QLatin1String("null")) {
                p += 4;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                // whole numbers the JSON reader would give exactly; others go to it
                if (c == '-') {
                    ++p;
                }
                qint64 n = 0;
                int digits = 0;
                while (p < end && p->unicode() >= '0' && p->unicode() <= '9') {
                    n = n * 10 + (p->unicode() - '0');
                    ++p;
                    if (++digits > 15) {
                        return std::nullopt;
                    }
                }
                if (digits == 0 || (p < end && (p->unicode() == '.' || p->unicode() == 'e' || p->unicode() == 'E'))) {
                    return std::nullopt;
                }
                v = TPlValue::Int(c == '-' ? -n : n);
            } else {
                return std::nullopt;  // objects, arrays, booleans
            }
            if (key == QLatin1String("$type")) {
                // the type itself; a subtype's instance takes the JSON reader
                if (!isText || str.size() != info.Owner.size() + 1 + info.Name.size() || !str.startsWith(info.Owner) ||
                    str[info.Owner.size()] != QLatin1Char('.') || !str.endsWith(info.Name)) {
                    return std::nullopt;
                }
            } else {
                size_t i = 0;
                while (i < info.FieldNames.size() && info.FieldNames[i] != key) {
                    ++i;
                }
                if (i < info.FieldNames.size() && !(seen & (quint64(1) << i))) {
                    seen |= quint64(1) << i;
                    if (isText) {
                        v = TPlValue::Str(str.toString());
                    }
                    PlCoerceInto(r->Values[i], info.FieldTypes[i], std::move(v));
                }
            }
            skipSpace();
            if (p < end && p->unicode() == ',') {
                ++p;
                continue;
            }
            if (p < end && p->unicode() == '}') {
                ++p;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace();
    if (p != end) {
        return std::nullopt;
    }
    for (size_t i = 0; i < info.FieldNames.size(); ++i) {
        if (!(seen & (quint64(1) << i))) {
            PlCoerceInto(r->Values[i], info.FieldTypes[i], TPlValue());
        }
    }
    return TPlValue::Composite(r);
}

}  // namespace

TPlValue PlCompositeFromSql(const QString &text, const TPlVarType &type)
{
    const TPlTypeInfo *info = PlCompositeInfo(type);
    if (!info || info->IsCursor() || info->Kind == TPlTypeInfo::ckAssoc) {
        PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    if (std::optional<TPlValue> flat = StFlatRecordFromSql(text, *info, type.Composite)) {
        return std::move(*flat);
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    return StCompositeFromJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), *info, type.Composite);
}

QVariant PlCompositeToSql(const TPlValue &v)
{
    if (v.Kind != TPlValue::vkComposite || dynamic_cast<const TPlCursor *>(v.C.get())) {
        return QVariant();
    }
    const QJsonValue j = StJsonOf(v);
    if (j.isArray()) {
        return QString::fromUtf8(QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact));
    }
    if (j.isObject()) {
        return QString::fromUtf8(QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact));
    }
    return QVariant();
}

QString PlsqlUnitCcFlags(sqlite3 *db, long long objId)
{
    return StCcFlags(db, objId);
}

// ---------------------------------------------------------------------------------------------

void PlsqlCreateCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(R"SQL(
CREATE TABLE brv_source(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  line INTEGER NOT NULL, text TEXT, PRIMARY KEY(obj_id, line));
CREATE TABLE brv_errors(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  sequence INTEGER NOT NULL, line INTEGER NOT NULL, position INTEGER NOT NULL, text TEXT NOT NULL,
  attribute TEXT NOT NULL, message_number INTEGER, PRIMARY KEY(obj_id, sequence));
CREATE TABLE brv_dependencies(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, name TEXT NOT NULL, type TEXT NOT NULL,
  referenced_owner TEXT NOT NULL, referenced_name TEXT NOT NULL, referenced_type TEXT NOT NULL,
  referenced_link_name TEXT, dependency_type TEXT NOT NULL DEFAULT 'HARD');
CREATE INDEX brv_dependencies_ref ON brv_dependencies(referenced_owner, referenced_name);
CREATE TABLE brv_procedures(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, object_name TEXT NOT NULL, procedure_name TEXT,
  subprogram_id INTEGER NOT NULL, overload TEXT, object_type TEXT NOT NULL, deterministic TEXT NOT NULL DEFAULT 'NO',
  pipelined TEXT NOT NULL DEFAULT 'NO', authid TEXT NOT NULL DEFAULT 'DEFINER');
CREATE TABLE brv_arguments(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, object_name TEXT NOT NULL, package_name TEXT, overload TEXT,
  subprogram_id INTEGER NOT NULL, argument_name TEXT, position INTEGER NOT NULL, sequence INTEGER NOT NULL,
  data_level INTEGER NOT NULL DEFAULT 0, data_type TEXT, defaulted TEXT NOT NULL DEFAULT 'N', in_out TEXT,
  data_length INTEGER, data_precision INTEGER, data_scale INTEGER, type_name TEXT, pls_type TEXT);
CREATE TABLE brv_triggers(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, trigger_name TEXT NOT NULL, table_owner TEXT NOT NULL,
  table_name TEXT NOT NULL, table_obj_id INTEGER NOT NULL, base_object_type TEXT NOT NULL, timing TEXT NOT NULL,
  triggering_event TEXT NOT NULL, for_each_row TEXT NOT NULL, when_clause TEXT, referencing_new TEXT NOT NULL,
  referencing_old TEXT NOT NULL, status TEXT NOT NULL, update_columns TEXT, trigger_body TEXT);
CREATE TABLE brv_trigger_cols(obj_id INTEGER NOT NULL, column_name TEXT NOT NULL);
CREATE TABLE brv_plsql(
  obj_id INTEGER PRIMARY KEY, version INTEGER NOT NULL DEFAULT 1, plsql_debug TEXT NOT NULL DEFAULT 'FALSE');
)SQL"));
    PlsqlCreateTypeCatalog(db);
}

void PlsqlCreateTypeCatalog(sqlite3 *db)
{
    SqlExec(db, QString::fromLatin1(R"SQL(
CREATE TABLE IF NOT EXISTS brv_types(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, type_name TEXT NOT NULL, typecode TEXT NOT NULL,
  attributes INTEGER NOT NULL DEFAULT 0, methods INTEGER NOT NULL DEFAULT 0, incomplete TEXT NOT NULL DEFAULT 'NO',
  final TEXT NOT NULL DEFAULT 'YES', instantiable TEXT NOT NULL DEFAULT 'YES', supertype_owner TEXT, supertype_name TEXT,
  local_attributes INTEGER, local_methods INTEGER);
CREATE TABLE IF NOT EXISTS brv_type_attrs(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, type_name TEXT NOT NULL, attr_name TEXT NOT NULL,
  attr_type_owner TEXT, attr_type_name TEXT, length INTEGER, precision INTEGER, scale INTEGER,
  attr_no INTEGER NOT NULL, char_used TEXT, inherited TEXT NOT NULL DEFAULT 'NO');
CREATE TABLE IF NOT EXISTS brv_type_methods(
  obj_id INTEGER NOT NULL, owner TEXT NOT NULL, type_name TEXT NOT NULL, method_name TEXT NOT NULL,
  method_no INTEGER NOT NULL, method_type TEXT NOT NULL, parameters INTEGER NOT NULL, results INTEGER NOT NULL,
  final TEXT NOT NULL DEFAULT 'NO', instantiable TEXT NOT NULL DEFAULT 'YES', overriding TEXT NOT NULL DEFAULT 'NO',
  inherited TEXT NOT NULL DEFAULT 'NO');
CREATE TABLE IF NOT EXISTS brv_coll_types(
  obj_id INTEGER PRIMARY KEY, owner TEXT NOT NULL, type_name TEXT NOT NULL, coll_type TEXT NOT NULL,
  upper_bound INTEGER, elem_type_owner TEXT, elem_type_name TEXT, length INTEGER, precision INTEGER, scale INTEGER,
  char_used TEXT);
)SQL"));
    StEnsureTypeHierarchyColumns(db);
}

TPlsqlResolver *PlsqlSessionResolver(TSessionImpl &session)
{
    TPlsqlStoredCache &cache = StCache(session);
    tStSession = &session;
    tStSessionCache = &cache;
    if (!cache.Resolver) {
        cache.Resolver = std::make_unique<TStResolver>(session);
    }
    return cache.Resolver.get();
}

void PlsqlCreateUnit(TSessionImpl &s, const QString &sql, bool evolve)
{
    // The unit's kind and name come from the SQL parser's recognition of the statement.
    TParseResult parsed = ParseStatement(sql);
    if (!parsed.Ok()) {
        const TSqlError &e = *parsed.Error;
        throw EEngineError(e.OraCode, e.Message, e.Offset);
    }
    const auto *u = parsed.Statement->As<TPlsqlUnitStmt>();
    if (!u) {
        throw EEngineError(900, QStringLiteral("invalid SQL statement"));
    }
    // The stored source starts at the unit's kind (FUNCTION, PACKAGE BODY, ...): comments before
    // CREATE and the words CREATE [OR REPLACE] [[NON]EDITIONABLE] are not part of it.
    static const QRegularExpression head(
        QStringLiteral("CREATE(?&gap)(?:OR(?&gap)REPLACE(?&gap))?(?:(?:NON)?EDITIONABLE(?&gap))?"
                       "(?(DEFINE)(?<gap>(?:\\s|--[^\\n]*(?:\\n|$)|/\\*.*?\\*/)+))"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = head.match(sql, u->Offset, QRegularExpression::NormalMatch,
                                                 QRegularExpression::AnchorAtOffsetMatchOption);
    const int unitOffset = m.hasMatch() ? int(m.capturedEnd()) : u->Offset;
    const bool orReplace = u->OrReplace;
    const QString type = u->UnitType;
    if (!StIsCodeType(type)) {
        throw EEngineError(3001, QStringLiteral("unimplemented feature"), u->Offset);
    }
    const QString owner = u->Name.Schema.IsEmpty() ? s.Schema : u->Name.Schema.Name;
    const QString name = u->Name.Name.Name;
    // Privileges: CREATE <kind> in one's own schema, CREATE ANY <kind> in another.
    const QString kind = type.startsWith(QLatin1String("TYPE")) ? QStringLiteral("TYPE")
                         : type == QLatin1String("TRIGGER")     ? QStringLiteral("TRIGGER")
                                                                : QStringLiteral("PROCEDURE");
    if (s.User != QLatin1String("SYS")) {
        const bool own = owner == s.User;
        if (!(own && s.HasSystemPrivilege(QStringLiteral("CREATE ") + kind)) &&
            !s.HasSystemPrivilege(QStringLiteral("CREATE ANY ") + kind)) {
            throw EEngineError(1031, QStringLiteral("insufficient privileges"));
        }
        // a trigger ON DATABASE needs ADMINISTER DATABASE TRIGGER
        if (type == QLatin1String("TRIGGER") && !s.HasSystemPrivilege(QStringLiteral("ADMINISTER DATABASE TRIGGER"))) {
            const TPlsqlParseResult header = ParsePlsql(sql);
            if (header.Ok() && header.Unit->Trigger && header.Unit->Trigger->OnDatabase) {
                throw EEngineError(1031, QStringLiteral("insufficient privileges"));
            }
        }
    }
    QString source = sql.mid(unitOffset);
    while (!source.isEmpty() && (source.back().isSpace() || source.back() == u'/')) {
        source.chop(1);
    }
    s.Commit();
    s.BeginWrite(false);
    bool ok = true;
    try {
        if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {owner}).isValid()) {
            throw EEngineError(1918, QStringLiteral("user '%1' does not exist").arg(owner));
        }
        // Another object of that name (a package and its body, a type and its body share one).
        const QString partner = type.endsWith(QLatin1String(" BODY")) ? type.left(type.size() - 5) : type + QStringLiteral(" BODY");
        TSqlStmt clash(s.Conn, QStringLiteral("SELECT object_type FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                              "object_type NOT IN (?, ?) AND object_type NOT IN ('INDEX', 'TRIGGER', 'CONSTRAINT') "
                                              "AND ? <> 'TRIGGER'"));
        clash.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(4, partner).Bind(5, type);
        if (clash.Step()) {
            throw EEngineError(955, QStringLiteral("name is already used by an existing object"), u->Name.Offset);
        }
        std::optional<TStObject> obj = StFind(s.Conn, owner, name, type);
        const QString now = TCatalog::Now();
        if (obj) {
            if (!orReplace) {
                throw EEngineError(955, QStringLiteral("name is already used by an existing object"), u->Name.Offset);
            }
            static const QRegularExpression force(QStringLiteral("^\\s*TYPE\\s+\\S+\\s+FORCE\\b"),
                                                  QRegularExpression::CaseInsensitiveOption);
            if (type == QLatin1String("TYPE") && !evolve && !force.match(source).hasMatch() &&
                StHasTypeDependents(s.Conn, owner, name)) {
                throw EEngineError(2303, QStringLiteral("cannot drop or replace a type with type or table dependents"));
            }
            SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1, timestamp = %1 WHERE obj_id = %2")
                                .arg(SqlText(now))
                                .arg(obj->Id));
        } else {
            TCatalog cat(s.Conn);
            const long long id = cat.AddObject(owner, name, type, QString());
            obj = TStObject{id, owner, name, type, QStringLiteral("VALID"), 0};
        }
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_source WHERE obj_id = %1").arg(obj->Id));
        TSqlStmt ins(s.Conn, QStringLiteral("INSERT INTO brv_source(obj_id, owner, name, type, line, text) VALUES(?, ?, ?, ?, ?, ?)"));
        int line = 0;
        int from = 0;
        while (from <= source.size()) {
            int end = int(source.indexOf(QLatin1Char('\n'), from));
            const QString text = end < 0 ? source.mid(from) : source.mid(from, end - from + 1);
            ins.Bind(1, obj->Id).Bind(2, owner).Bind(3, name).Bind(4, type).Bind(5, ++line).Bind(6, text);
            ins.Run();
            ins.Reset();
            if (end < 0) {
                break;
            }
            from = end + 1;
        }
        // What depends on the unit is invalid from now on; compiling it may compile some of them
        // again (units that call each other), which then stay valid.
        if (!type.endsWith(QLatin1String(" BODY"))) {
            StInvalidateDependents(s.Conn, owner, name);
        }
        StSetCcFlags(s.Conn, obj->Id, s.PlsqlCcFlags);
        ok = StCompile(s, *obj);
        // the unit keeps debug information when the session asks for it (PLSQL_DEBUG)
        SqlExec(s.Conn, QStringLiteral("UPDATE brv_plsql SET plsql_debug = '%1' WHERE obj_id = %2")
                            .arg(s.PlsqlDebug ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                            .arg(obj->Id));
        if (type == QLatin1String("TYPE")) {
            StRecordTypeVersion(s.Conn, *obj, source, evolve, ok);
        }
        if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
            // the body is compiled against the new specification
            if (std::optional<TStObject> body = StFind(s.Conn, owner, name, partner)) {
                StCompile(s, *body);
            }
        }
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
    if (!ok) {
        throw EEngineError(24344, QStringLiteral("success with compilation error"));
    }
}

bool PlsqlDropUnit(TSessionImpl &s, const TDropStmt &drop)
{
    const QString type = drop.ObjectType;
    if (!StIsCodeType(type)) {
        return false;
    }
    const QString owner = drop.Name.Schema.IsEmpty() ? s.Schema : drop.Name.Schema.Name;
    const QString name = drop.Name.Name.Name;
    const QString kind = type.startsWith(QLatin1String("TYPE")) ? QStringLiteral("TYPE")
                         : type == QLatin1String("TRIGGER")     ? QStringLiteral("TRIGGER")
                                                                : QStringLiteral("PROCEDURE");
    s.Commit();
    s.BeginWrite(false);
    try {
        const std::optional<TStObject> obj = StFind(s.Conn, owner, name, type);
        if (!obj) {
            const QString shown = type.endsWith(QLatin1String(" BODY")) ? type.left(type.size() - 5) : type;
            throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name), drop.Name.Offset);
        }
        if (s.User != QLatin1String("SYS") && owner != s.User &&
            !s.HasSystemPrivilege(QStringLiteral("DROP ANY ") + kind)) {
            throw EEngineError(1031, QStringLiteral("insufficient privileges"));
        }
        std::vector<long long> ids{obj->Id};
        if (type == QLatin1String("PACKAGE") || type == QLatin1String("TYPE")) {
            if (std::optional<TStObject> body = StFind(s.Conn, owner, name, type + QStringLiteral(" BODY"))) {
                ids.push_back(body->Id);
            }
        }
        if (type == QLatin1String("TRIGGER")) {
            PlsqlDropTrigger(s, obj->Id);
        }
        if (type == QLatin1String("TYPE") && !drop.Force && StHasTypeDependents(s.Conn, owner, name)) {
            throw EEngineError(2303, QStringLiteral("cannot drop or replace a type with type or table dependents"));
        }
        StEnsureTypeHierarchyColumns(s.Conn);
        for (long long id : ids) {
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_type_versions WHERE obj_id = %1").arg(id));
            SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_source WHERE obj_id = %1; DELETE FROM brv_errors WHERE obj_id = %1; "
                                           "DELETE FROM brv_dependencies WHERE obj_id = %1; DELETE FROM brv_plsql WHERE obj_id = %1; "
                                           "DELETE FROM brv_procedures WHERE obj_id = %1; DELETE FROM brv_arguments WHERE obj_id = %1; "
                                           "DELETE FROM brv_types WHERE obj_id = %1; DELETE FROM brv_type_attrs WHERE obj_id = %1; "
                                           "DELETE FROM brv_type_methods WHERE obj_id = %1; DELETE FROM brv_coll_types WHERE obj_id = %1; "
                                           "DELETE FROM brv_tab_privs WHERE obj_id = %1; DELETE FROM brv_objects WHERE obj_id = %1")
                                .arg(id));
        }
        if (!type.endsWith(QLatin1String(" BODY"))) {
            StInvalidateDependents(s.Conn, owner, name);
        }
        StBump();
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
    return true;
}

namespace {

// The top-level items of an object type's attribute and method list: where the list is in the
// source and its items as written.
struct TStTypeItems {
    int Open = -1;   // '(' of the list
    int Close = -1;  // its ')'
    QStringList Items;
};

TStTypeItems StSplitTypeItems(const QString &src)
{
    TStTypeItems r;
    static const QRegularExpression head(QStringLiteral("\\b(?:OBJECT|UNDER\\s+[\\w.\"$#]+)\\s*\\("),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(src);
    if (!m.hasMatch()) {
        return r;
    }
    r.Open = int(m.capturedEnd()) - 1;
    int depth = 0;
    int start = r.Open + 1;
    for (int i = r.Open; i < src.size(); ++i) {
        const QChar c = src[i];
        if (c == u'\'') {
            i = int(src.indexOf(u'\'', i + 1));
            if (i < 0) {
                return {};
            }
        } else if (c == u'-' && i + 1 < src.size() && src[i + 1] == u'-') {
            const int end = int(src.indexOf(u'\n', i));
            i = end < 0 ? int(src.size()) : end;
        } else if (c == u'/' && i + 1 < src.size() && src[i + 1] == u'*') {
            const int end = int(src.indexOf(QStringLiteral("*/"), i + 2));
            i = end < 0 ? int(src.size()) : end + 1;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            if (--depth == 0) {
                r.Close = i;
                r.Items << src.mid(start, i - start).trimmed();
                return r;
            }
        } else if (c == u',' && depth == 1) {
            r.Items << src.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    return {};
}

// The first word of an item, and whether the item declares a method.
bool StIsMethodItem(const QString &item)
{
    static const QRegularExpression method(
        QStringLiteral("^(?:(?:NOT\\s+)?(?:OVERRIDING|FINAL|INSTANTIABLE)\\s+)*(?:MEMBER|STATIC|CONSTRUCTOR|MAP|ORDER)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return method.match(item).hasMatch();
}

QString StItemName(const QString &item)
{
    if (StIsMethodItem(item)) {
        static const QRegularExpression name(QStringLiteral("\\b(?:FUNCTION|PROCEDURE)\\s+(\"[^\"]+\"|[\\w$#]+)"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = name.match(item);
        return m.hasMatch() ? m.captured(1).toUpper() : QString();
    }
    const QString first = item.section(QRegularExpression(QStringLiteral("\\s+")), 0, 0);
    return first.startsWith(u'"') ? first.mid(1, first.size() - 2) : first.toUpper();
}

QString StNormalized(const QString &text)
{
    QString t = text.simplified().toUpper();
    t.replace(QStringLiteral(" ("), QStringLiteral("("));
    t.replace(QStringLiteral("( "), QStringLiteral("("));
    t.replace(QStringLiteral(" )"), QStringLiteral(")"));
    t.replace(QStringLiteral(" ,"), QStringLiteral(","));
    t.replace(QStringLiteral(", "), QStringLiteral(","));
    return t;
}

// Items of "(a t, b t)" or "a t" as ADD / MODIFY ATTRIBUTE write them.
QStringList StClauseItems(QString text)
{
    text = text.trimmed();
    if (text.startsWith(u'(') && text.endsWith(u')')) {
        const TStTypeItems r = StSplitTypeItems(QStringLiteral("OBJECT ") + text);
        return r.Items;
    }
    return {text};
}

// ALTER TYPE t ADD | DROP | MODIFY ATTRIBUTE .., ADD | DROP <method>, [NOT] FINAL,
// [NOT] INSTANTIABLE [CASCADE | INVALIDATE]: the type header is written anew and compiled;
// what depends on the type becomes INVALID (and compiles again when next used).
void StEvolveType(TSessionImpl &s, const QString &owner, const QString &name, QString clause)
{
    static const QRegularExpression tail(
        QStringLiteral("\\s+(CASCADE(?:\\s+(?:NOT\\s+)?INCLUDING\\s+TABLE\\s+DATA|\\s+CONVERT\\s+TO\\s+SUBSTITUTABLE)?(?:\\s+FORCE)?|"
                       "INVALIDATE)\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch t = tail.match(clause);
    const bool propagate = t.hasMatch();
    if (propagate) {
        clause = clause.left(t.capturedStart());
    }
    const std::optional<TStObject> obj = StFind(s.Conn, owner, name, QStringLiteral("TYPE"));
    if (!obj) {
        throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name));
    }
    if (s.User != QLatin1String("SYS") && owner != s.User && !s.HasSystemPrivilege(QStringLiteral("ALTER ANY TYPE"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"));
    }
    if (!propagate && StHasTypeDependents(s.Conn, owner, name)) {
        throw EEngineError(22312, QStringLiteral("must specify either CASCADE or INVALIDATE option"));
    }
    const QString source = StSource(s.Conn, obj->Id);
    TStTypeItems items = StSplitTypeItems(source);
    if (items.Open < 0) {
        throw EEngineError(22303, QStringLiteral("type \"%1\".\"%2\" not found").arg(owner, name));
    }
    static const QRegularExpression form(
        QStringLiteral("^\\s*(ADD|DROP|MODIFY)\\s+(ATTRIBUTE\\s+)?(.*?)\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch f = form.match(clause);
    QString trailer = source.mid(items.Close + 1);
    if (!f.hasMatch()) {
        // [NOT] FINAL, [NOT] INSTANTIABLE
        const QString words = clause.simplified().toUpper();
        static const QRegularExpression modifier(QStringLiteral("\\b(?:NOT\\s+)?(?:FINAL|INSTANTIABLE)\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        if (words != QLatin1String("FINAL") && words != QLatin1String("NOT FINAL") && words != QLatin1String("INSTANTIABLE") &&
            words != QLatin1String("NOT INSTANTIABLE")) {
            throw EEngineError(922, QStringLiteral("missing or invalid option"));
        }
        const bool isFinal = words.endsWith(QLatin1String("FINAL"));
        QString kept;
        for (const QString &w : trailer.simplified().toUpper().remove(modifier).simplified().split(u' ', Qt::SkipEmptyParts)) {
            kept += u' ' + w;
        }
        QString other;
        static const QRegularExpression finalWord(QStringLiteral("\\b((?:NOT\\s+)?FINAL)\\b"), QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression instWord(QStringLiteral("\\b((?:NOT\\s+)?INSTANTIABLE)\\b"), QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch keep = (isFinal ? instWord : finalWord).match(trailer);
        if (keep.hasMatch()) {
            other = u' ' + keep.captured(1).toUpper();
        }
        trailer = u' ' + words + other + kept;
    } else {
        const QString verb = f.captured(1).toUpper();
        const bool attribute = !f.captured(2).isEmpty();
        const QString what = f.captured(3);
        if (verb == QLatin1String("ADD")) {
            const QStringList added = attribute ? StClauseItems(what) : QStringList{what.trimmed()};
            if (attribute) {
                int at = 0;
                while (at < items.Items.size() && !StIsMethodItem(items.Items[at])) {
                    ++at;
                }
                for (const QString &a : added) {
                    for (const QString &i : items.Items) {
                        if (!StIsMethodItem(i) && StItemName(i) == StItemName(a)) {
                            throw EEngineError(22324, QStringLiteral("altered type has errors"));
                        }
                    }
                    items.Items.insert(at++, a);
                }
            } else {
                items.Items << added;
            }
        } else if (verb == QLatin1String("MODIFY")) {
            if (!attribute) {
                throw EEngineError(922, QStringLiteral("missing or invalid option"));
            }
            for (const QString &a : StClauseItems(what)) {
                bool found = false;
                for (QString &i : items.Items) {
                    if (!StIsMethodItem(i) && StItemName(i) == StItemName(a)) {
                        i = a;
                        found = true;
                    }
                }
                if (!found) {
                    throw EEngineError(22324, QStringLiteral("altered type has errors"));
                }
            }
        } else {
            QStringList names;
            if (attribute) {
                QString list = what.trimmed();
                if (list.startsWith(u'(') && list.endsWith(u')')) {
                    list = list.mid(1, list.size() - 2);
                }
                for (const QString &n : list.split(u',', Qt::SkipEmptyParts)) {
                    names << StItemName(n.trimmed());
                }
            }
            const QString method = StNormalized(what);
            for (const QString &n : attribute ? names : QStringList{QString()}) {
                qsizetype hit = -1;
                for (qsizetype i = 0; i < items.Items.size() && hit < 0; ++i) {
                    const QString &item = items.Items[i];
                    if (attribute ? (!StIsMethodItem(item) && StItemName(item) == n) : StNormalized(item) == method) {
                        hit = i;
                    }
                }
                if (hit < 0) {
                    throw EEngineError(22324, QStringLiteral("altered type has errors"));
                }
                items.Items.removeAt(hit);
            }
        }
    }
    const QString newSource =
        source.left(items.Open + 1) + QStringLiteral("\n  ") + items.Items.join(QStringLiteral(",\n  ")) + QStringLiteral("\n)") + trailer;
    // the types built on this one before, which CASCADE compiles again
    std::vector<std::pair<QString, QString>> dependents;
    {
        TSqlStmt dep(s.Conn, QStringLiteral("WITH RECURSIVE d(o, n) AS (SELECT ?1, ?2 UNION SELECT x.owner, x.name FROM brv_dependencies x "
                                            "JOIN d ON x.referenced_owner = d.o AND x.referenced_name = d.n WHERE x.type = 'TYPE') "
                                            "SELECT o, n FROM d WHERE NOT (o = ?1 AND n = ?2)"));
        dep.Bind(1, owner).Bind(2, name);
        while (dep.Step()) {
            dependents.emplace_back(dep.Text(0), dep.Text(1));
        }
    }
    PlsqlCreateUnit(s, QStringLiteral("CREATE OR REPLACE ") + newSource, true);
    if (!t.hasMatch() || t.captured(1).toUpper() == QLatin1String("INVALIDATE")) {
        return;
    }
    for (size_t round = 0; round < dependents.size(); ++round) {
        bool progress = false;
        for (const auto &[o, n] : dependents) {
            const QVariant status = SqlScalar(s.Conn, QStringLiteral("SELECT status FROM brv_objects WHERE owner = ? AND object_name = ? AND "
                                                                     "object_type = 'TYPE'"),
                                              {o, n});
            if (status.toString() != QLatin1String("INVALID")) {
                continue;
            }
            try {
                PlsqlAlterUnit(s, QStringLiteral("ALTER TYPE \"%1\".\"%2\" COMPILE").arg(o, n));
                progress = true;
            } catch (const EEngineError &) {
            }
        }
        if (!progress) {
            break;
        }
    }
}

}  // namespace

bool PlsqlIsAlterUnit(const QString &sql)
{
    static const QRegularExpression re(QStringLiteral("^\\s*ALTER\\s+(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE)\\s"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(sql).hasMatch();
}

void PlsqlAlterUnit(TSessionImpl &s, const QString &sql)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*ALTER\\s+(PROCEDURE|FUNCTION|PACKAGE|TRIGGER|TYPE)\\s+(?:(\"[^\"]+\"|[A-Za-z][\\w$#]*)\\s*\\.\\s*)?"
                       "(\"[^\"]+\"|[A-Za-z][\\w$#]*)\\s+(.*?)\\s*;?\\s*$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch()) {
        throw EEngineError(922, QStringLiteral("missing or invalid option"));
    }
    auto ident = [](const QString &t) { return t.startsWith(QLatin1Char('"')) ? t.mid(1, t.size() - 2) : t.toUpper(); };
    const QString kind = m.captured(1).toUpper();
    const QString owner = m.captured(2).isEmpty() ? s.Schema : ident(m.captured(2));
    const QString name = ident(m.captured(3));
    const QStringList words = m.captured(4).toUpper().simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Compiler settings of COMPILE: PLSQL_CCFLAGS given, REUSE SETTINGS keeps the unit's own,
    // otherwise the session's apply (other settings are accepted and have no effect here).
    static const QRegularExpression ccflags(QStringLiteral("\\bPLSQL_CCFLAGS\\s*=\\s*'((?:[^']|'')*)'"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch flagsMatch = ccflags.match(m.captured(4));
    const bool reuseSettings = words.contains(QStringLiteral("REUSE")) && words.contains(QStringLiteral("SETTINGS"));
    const QString compileFlags = flagsMatch.hasMatch() ? flagsMatch.captured(1).replace(QStringLiteral("''"), QStringLiteral("'"))
                                                       : s.PlsqlCcFlags;
    if (flagsMatch.hasMatch()) {
        QMap<QString, QVariant> parsedFlags;
        QString flagError;
        if (!PlsqlParseCcFlags(compileFlags, &parsedFlags, &flagError)) {
            throw EEngineError(2097, QStringLiteral("parameter cannot be modified because specified value is invalid"));
        }
    }
    if (kind == QLatin1String("TYPE") && !words.isEmpty() &&
        (words[0] == QLatin1String("ADD") || words[0] == QLatin1String("DROP") || words[0] == QLatin1String("MODIFY") ||
         words[0] == QLatin1String("NOT") || words[0] == QLatin1String("FINAL") || words[0] == QLatin1String("INSTANTIABLE"))) {
        StEvolveType(s, owner, name, m.captured(4));
        return;
    }
    if (words.isEmpty() || (words[0] != QLatin1String("COMPILE") && words[0] != QLatin1String("ENABLE") &&
                            words[0] != QLatin1String("DISABLE") && words[0] != QLatin1String("EDITIONABLE") &&
                            words[0] != QLatin1String("NONEDITIONABLE"))) {
        throw EEngineError(922, QStringLiteral("missing or invalid option"));
    }
    s.Commit();
    s.BeginWrite(false);
    bool ok = true;
    try {
        const std::optional<TStObject> obj = StFind(s.Conn, owner, name, kind);
        if (!obj) {
            throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name));
        }
        if (s.User != QLatin1String("SYS") && owner != s.User &&
            !s.HasSystemPrivilege(QStringLiteral("ALTER ANY ") + (kind == QLatin1String("PACKAGE") || kind == QLatin1String("FUNCTION")
                                                                      ? QStringLiteral("PROCEDURE")
                                                                      : kind))) {
            throw EEngineError(1031, QStringLiteral("insufficient privileges"));
        }
        if ((words[0] == QLatin1String("ENABLE") || words[0] == QLatin1String("DISABLE")) && kind == QLatin1String("TRIGGER")) {
            PlsqlEnableTrigger(s, obj->Id, words[0] == QLatin1String("ENABLE"));
        }
        if (words[0] == QLatin1String("COMPILE")) {
            const bool debug = words.contains(QStringLiteral("DEBUG"));
            const bool bodyOnly = words.contains(QStringLiteral("BODY"));
            const bool specOnly = words.contains(QStringLiteral("SPECIFICATION"));
            std::vector<TStObject> targets;
            if (!bodyOnly) {
                targets.push_back(*obj);
            }
            if (!specOnly && (kind == QLatin1String("PACKAGE") || kind == QLatin1String("TYPE"))) {
                if (std::optional<TStObject> body = StFind(s.Conn, owner, name, kind + QStringLiteral(" BODY"))) {
                    targets.push_back(*body);
                } else if (bodyOnly) {
                    throw EEngineError(4043, QStringLiteral("object %1 does not exist").arg(name));
                }
            }
            if (!bodyOnly) {
                StInvalidateDependents(s.Conn, owner, name);
            }
            for (const TStObject &t : targets) {
                if (!reuseSettings || flagsMatch.hasMatch()) {
                    StSetCcFlags(s.Conn, t.Id, compileFlags);
                }
                ok = StCompile(s, t) && ok;
                SqlExec(s.Conn, QStringLiteral("UPDATE brv_plsql SET plsql_debug = '%1' WHERE obj_id = %2")
                                    .arg(debug || s.PlsqlDebug ? QStringLiteral("TRUE") : QStringLiteral("FALSE"))
                                    .arg(t.Id));
                SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET last_ddl_time = %1 WHERE obj_id = %2")
                                    .arg(SqlText(TCatalog::Now()))
                                    .arg(t.Id));
            }
        }
        s.Commit();
    } catch (...) {
        s.Rollback();
        throw;
    }
    if (!ok) {
        throw EEngineError(24344, QStringLiteral("success with compilation error"));
    }
}

quint64 PlsqlCodeGeneration()
{
    return StGeneration.load();
}

void PlsqlCodeChanged()
{
    StBump();
}

void PlsqlResetPackageState(TSessionImpl &s)
{
    // Entries a running call holds stay alive until it returns; later calls load afresh.
    StCache(s).Units.clear();
}

const QStringList &PlsqlCallingUnits()
{
    return tStCallingUnits;
}

void PlsqlCompileSchema(TSessionImpl &s, const QString &schema, bool compileAll)
{
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {schema}).isValid() ||
        (schema != s.User && s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("ALTER ANY PROCEDURE")))) {
        PlsqlRaise(20000, QStringLiteral("ORA-20000: Schema \"%1\" does not exist or insufficient privileges").arg(schema));
    }
    if (s.InTransaction) {
        s.Commit();  // as DDL does
    }
    StWithWrite(s, [&] {
        // specifications before bodies, types before the code that uses them
        TSqlStmt list(s.Conn, QStringLiteral("SELECT obj_id, object_name, object_type, status FROM brv_objects WHERE owner = ? AND "
                                             "object_type IN ('TYPE', 'PACKAGE', 'PROCEDURE', 'FUNCTION', 'TRIGGER', 'TYPE BODY', "
                                             "'PACKAGE BODY') ORDER BY CASE object_type WHEN 'TYPE' THEN 1 WHEN 'PACKAGE' THEN 2 "
                                             "WHEN 'PROCEDURE' THEN 3 WHEN 'FUNCTION' THEN 3 WHEN 'TYPE BODY' THEN 4 "
                                             "WHEN 'PACKAGE BODY' THEN 5 ELSE 6 END, object_name"));
        list.Bind(1, schema);
        std::vector<std::pair<QString, QString>> units;  // name, type
        while (list.Step()) {
            if (compileAll || list.Text(3) != QLatin1String("VALID")) {
                units.emplace_back(list.Text(1), list.Text(2));
            }
        }
        list.Reset();
        if (compileAll) {
            for (const auto &[name, type] : units) {
                if (std::optional<TStObject> obj = StFind(s.Conn, schema, name, type)) {
                    SqlExec(s.Conn, QStringLiteral("UPDATE brv_objects SET status = 'INVALID' WHERE obj_id = %1").arg(obj->Id));
                }
            }
        }
        // a unit that another one compiled on the way is not compiled again
        for (const auto &[name, type] : units) {
            std::optional<TStObject> obj = StFind(s.Conn, schema, name, type);
            if (obj && obj->Status != QLatin1String("VALID")) {
                StCompile(s, *obj);
            }
        }
    });
    StBump();
}

void PlsqlObjectChanged(TSessionImpl &s, const QString &owner, const QString &name)
{
    if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_triggers WHERE table_owner = ? AND table_name = ?"), {owner, name})
            .isValid()) {
        StWithWrite(s, [&] { PlsqlTableChanged(s, owner, name); });
    }
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_dependencies WHERE referenced_owner = ? AND referenced_name = ?"),
                   {owner, name})
             .isValid()) {
        return;
    }
    StWithWrite(s, [&] { StInvalidateDependents(s.Conn, owner, name); });
}

std::shared_ptr<const TPlsqlUnit> PlsqlCompiledUnit(TSessionImpl &s, const QString &owner, const QString &name)
{
    std::shared_ptr<TStEntry> entry = StLoad(s, owner, name, true);
    if (!entry || !entry->Program) {
        return nullptr;
    }
    return std::shared_ptr<const TPlsqlUnit>(entry, entry->Program.get());
}

void PlsqlRegisterSqlCall(TSessionImpl &s)
{
    TPlsqlStoredCache &cache = StCache(s);
    if (!cache.SqlFunctionRegistered) {
        sqlite3_create_function_v2(s.Conn, "brv_plcall", -1, SQLITE_UTF8, &s, StPlCall, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(s.Conn, "brv_cursor_arg", 2, SQLITE_UTF8, &s, StCursorArg, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(s.Conn, "brv_plmethod", -1, SQLITE_UTF8, &s, StPlMethod, nullptr, nullptr, nullptr);
        PlsqlRegisterPipe(s);
        cache.SqlFunctionRegistered = true;
    }
}

bool PlsqlSqlFunction(TSessionImpl &s, const QStringList &parts, QString *key, int *returnClass, bool *pipelined)
{
    TStResolver &resolver = static_cast<TStResolver &>(*PlsqlSessionResolver(s));
    const std::vector<TPlExternalSubPtr> subs = resolver.FindSubprograms(parts);
    bool function = false;
    *returnClass = -1;
    if (pipelined) {
        *pipelined = false;
    }
    for (const TPlExternalSubPtr &sub : subs) {
        function = function || sub->IsFunction || sub->Invalid;
        if (pipelined && sub->IsFunction && sub->Pipelined) {
            *pipelined = true;
        }
        if (sub->IsFunction) {
            *returnClass = *returnClass < 0 || *returnClass == sub->ReturnClass ? sub->ReturnClass : 0;
        }
    }
    *returnClass = std::max(*returnClass, 0);
    if (!function) {
        // the constructor of a nested table or varray type: the collection as SQL holds it
        const std::shared_ptr<const TPlTypeInfo> type = subs.empty() ? resolver.FindType(parts) : nullptr;
        if (type && (type->Kind == TPlTypeInfo::ckNested || type->Kind == TPlTypeInfo::ckVarray) && !type->Invalid) {
            *key = parts.join(QLatin1Char('.'));
            *returnClass = PlsqlCollectionConstructor;
            return true;
        }
        return false;
    }
    *key = parts.join(QLatin1Char('.'));
    PlsqlRegisterSqlCall(s);
    return true;
}

TPlsqlRowShape PlsqlSqlFunctionRows(TSessionImpl &s, const QStringList &parts)
{
    TPlsqlRowShape shape;
    TPlTypeInfoPtr type;
    for (const TPlExternalSubPtr &sub : PlsqlSessionResolver(s)->FindSubprograms(parts)) {
        if (sub->IsFunction && sub->ReturnTypeOf) {
            type = sub->ReturnTypeOf(s);
            break;
        }
    }
    if (!type || (type->Kind != TPlTypeInfo::ckNested && type->Kind != TPlTypeInfo::ckVarray)) {
        return shape;
    }
    if (!type->Owner.isEmpty()) {
        shape.CollectionOwner = type->Owner;
        shape.CollectionName = type->Name;
        return shape;
    }
    // a collection type of a package: a record element gives its fields
    const TPlTypeInfo *element = PlCompositeInfo(type->Element);
    TPlTypeInfoPtr rowType;
    if (element && (element->Resolved || !element->RowTypeOf.isEmpty() || element->RowTypeCursor)) {
        rowType = PlResolveRowTypeIn(s, *element);  // %ROWTYPE of a table or cursor
        element = rowType.get();
    }
    if (!element || element->Kind != TPlTypeInfo::ckRecord) {
        return shape;
    }
    for (size_t i = 0; i < element->FieldNames.size() && i < element->FieldTypes.size(); ++i) {
        const TPlVarType &f = element->FieldTypes[i];
        TOraType t;
        switch (f.Kind) {
        case TPlTypeKind::tkInt:
        case TPlTypeKind::tkNumber: t = TOraType::Number(); break;
        case TPlTypeKind::tkString: t = TOraType::Varchar2(f.Length > 0 ? f.Length : 4000); break;
        case TPlTypeKind::tkDate: t = TOraType::Simple(f.Code == TOraTypeCode::otUnknown ? TOraTypeCode::otDate : f.Code); break;
        default: break;
        }
        shape.Fields.emplace_back(element->FieldNames[i], t);
    }
    return shape;
}

TPlExternalSubPtr PlsqlSqlCallTarget(TSessionImpl &s, const QString &key, int argc, sqlite3_value **argv, std::vector<TPlValue> &args)
{
    return StSqlCallTarget(s, key, argc, argv, args);
}

QStringList &PlsqlThreadCallingUnits()
{
    return tStCallingUnits;
}

}  // namespace engine
