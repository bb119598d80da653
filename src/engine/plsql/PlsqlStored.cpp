#include "engine/plsql/PlsqlStored.h"

#include "engine/plsql/PlsqlStoredImpl.h"
#include "engine/storage/CodeCatalog.h"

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
#include "engine/plsql/PlsqlScope.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"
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

// ---------------------------------------------------------------------------------------------
// The units of the session: the units of stored code it keeps, loaded and compiled when used.
// Name resolution is in PlsqlResolver.cpp, calls from SQL in PlsqlSqlCalls.cpp, CREATE, DROP and
// ALTER of units in PlsqlUnitDdl.cpp.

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

// The session whose PL/SQL this thread runs (a session is driven by one thread at a time): objects
// read back from SQL find the subtype their "$type" names through it. Its cache forgets it.
thread_local TSessionImpl *tStSession = nullptr;
thread_local const TPlsqlStoredCache *tStSessionCache = nullptr;

namespace {

bool StInvokerRights(const QString &statement)
{
    static const QRegularExpression currentUser(QStringLiteral("\\bAUTHID\\s+CURRENT_USER\\b"),
                                                QRegularExpression::CaseInsensitiveOption);
    return statement.contains(currentUser);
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
        context.PlscopeSettings = PlscopeUnitSettings(db, objId);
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

} // namespace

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
// Compiling a stored unit into the catalogue

namespace {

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
        TTypeSpec standard;
        const QString n = PlStandardSubtype(t, &standard) ? standard.Name : t.Name;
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
        } else if (t.UserDefined && n == t.Name) {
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

} // namespace

// TYPE_VERSIONS: CREATE TYPE starts at version 1, each ALTER TYPE adds the next with the
// specification it wrote; status is what the version compiled to.
void StRecordTypeVersion(sqlite3 *db, const TStObject &obj, const QString &source, bool evolve, bool valid)
{
    PlsqlEnsureTypeHierarchyColumns(db);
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

namespace {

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
    PlsqlEnsureTypeHierarchyColumns(db);
    // a subtype shows what it inherits first
    QString superOwner;
    QString superName;
    int inheritedAttrs = 0;
    int inheritedMethods = 0;
    if (object && !def.Supertype.Name.IsEmpty()) {
        superOwner = def.Supertype.Schema.IsEmpty() ? schema : def.Supertype.Schema.Name;
        superName = def.Supertype.Name.Name;
        TSqlStmt copy(db, QStringLiteral("INSERT INTO brv_type_attrs(obj_id, owner, type_name, attr_name, attr_type_owner, "
                                         "attr_type_name, length, precision, scale, attr_no, char_used, inherited, attr_type_mod) SELECT %1, ?, ?, "
                                         "attr_name, attr_type_owner, attr_type_name, length, precision, scale, attr_no, char_used, "
                                         "'YES', attr_type_mod FROM brv_type_attrs WHERE owner = ? AND type_name = ?")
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
                                     "length, precision, scale, attr_no, char_used, attr_type_mod) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    int no = inheritedAttrs;
    for (const TPlField &f : def.Fields) {
        QVariant owner, name, length, precision, scale, charUsed;
        typeColumns(f.Type, owner, name, length, precision, scale, charUsed);
        attr.Bind(1, obj.Id).Bind(2, obj.Owner).Bind(3, obj.Name).Bind(4, f.Name.Name).Bind(5, owner).Bind(6, name)
            .Bind(7, length).Bind(8, precision).Bind(9, scale).Bind(10, ++no).Bind(11, charUsed)
            .Bind(12, f.Type.IsRef ? QVariant(QStringLiteral("REF")) : QVariant());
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

} // namespace

// A DML trigger whose body does not parse is still attached to its table, INVALID: DML on the
// table then fails with ORA-04098 (it tries to compile it again) instead of running without it.
// The header is read from the text before the body's first DECLARE or BEGIN, with a body that
// does nothing in its place.
namespace {
void StAttachUnparsedTrigger(TSessionImpl &s, const TStObject &obj, const QString &statement)
{
    const TLexResult lex = LexSql(statement);
    int depth = 0;
    bool on = false;
    int bodyAt = -1;
    for (const TToken &t : lex.Tokens) {
        if (t.IsOp("(")) {
            ++depth;
        } else if (t.IsOp(")")) {
            --depth;
        } else if (depth == 0 && t.IsWord("ON")) {
            on = true;
        } else if (depth == 0 && on && (t.IsWord("BEGIN") || t.IsWord("DECLARE"))) {
            bodyAt = t.Offset;
            break;
        }
    }
    if (bodyAt < 0) {
        return;
    }
    const QString standIn = statement.left(bodyAt) + QStringLiteral("BEGIN NULL; END;");
    const TPlsqlParseResult header = ParsePlsql(standIn);
    if (!header.Ok() || !header.Unit->Trigger || header.Unit->Trigger->IsSystem()) {
        return;
    }
    std::vector<TPlsqlError> ignored;  // the unit's own error is the one reported
    PlsqlCompileTrigger(s, obj.Id, obj.Owner, obj.Name, standIn, *header.Unit, ignored);
    TSqlStmt body(s.Conn, QStringLiteral("UPDATE brv_triggers SET trigger_body = ? WHERE obj_id = ?"));
    body.Bind(1, statement.mid(bodyAt)).Bind(2, obj.Id);
    body.Run();
}
} // namespace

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
    std::shared_ptr<TStParsed> scopeSpec;  // the header a body's PL/Scope pass sees
    const bool wasCompiling = cache.Compiling.count(key) > 0;
    cache.Compiling.insert(key);
    if (!parsed->Parse.Ok()) {
        errors.push_back(StErrorOf(*parsed->Parse.Error));
        if (obj.Type == QLatin1String("TRIGGER")) {
            StAttachUnparsedTrigger(s, obj, parsed->Statement);
        }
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
        if (spec && body) {
            scopeSpec = spec;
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
    PlscopeRecord(s.Conn, obj.Id, obj.Owner, obj.Name, obj.Type, parsed->Statement,
                  parsed->Parse.Ok() ? parsed->Parse.Unit.get() : nullptr,
                  scopeSpec && scopeSpec->Parse.Ok() ? scopeSpec->Parse.Unit.get() : nullptr, !failed);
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
        entry->Cached.Loaded(s, owner, name, type, entry->Spec->Statement, spec->Version);
        entry->InvokerRights = StInvokerRights(entry->Spec->Statement);
        // a subtype has its supertype's AUTHID, whether or not it repeats it
        const TPlTypeDef *def = entry->Spec->Parse.Ok() ? entry->Spec->Parse.Unit->TypeDef.get() : nullptr;
        static thread_local int superDepth = 0;  // a broken hierarchy that loops ends here
        if (!entry->InvokerRights && def && def->Kind == TPlTypeDefKind::tdObject && !def->Supertype.Name.IsEmpty() &&
            superDepth < 64) {
            const QString superOwner = def->Supertype.Schema.IsEmpty() ? owner : def->Supertype.Schema.Name;
            ++superDepth;
            std::shared_ptr<TStEntry> super;
            try {
                super = StLoad(s, superOwner, def->Supertype.Name.Name, false);
            } catch (...) {
                --superDepth;
                throw;
            }
            --superDepth;
            entry->InvokerRights = super && super->InvokerRights;
        }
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
                entry->Cached.Loaded(s, owner, name, bodyType, entry->Body->Statement, body->Version);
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

QString PlsqlUnitCcFlags(sqlite3 *db, long long objId)
{
    return StCcFlags(db, objId);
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

QStringList &PlsqlThreadCallingUnits()
{
    return tStCallingUnits;
}

}  // namespace engine
