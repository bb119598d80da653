#pragma once

// Internals of stored PL/SQL shared by the units that carry it out (not part of the interface):
// PlsqlStored.cpp (the units a session keeps: loading, compiling, what compiled code writes to
// the catalogue), PlsqlResolver.cpp (names of stored code as code being compiled sees them),
// PlsqlSqlCalls.cpp (stored functions called from SQL, values between SQL and PL/SQL) and
// PlsqlUnitDdl.cpp (CREATE, DROP and ALTER of units, the evolution of types).

#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlRuntime.h"
#include "engine/session/DynamicState.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <tuple>

struct sqlite3;

namespace engine {

// Bumped whenever stored code or an object it may use changes; sessions then check the units
// they keep.
extern std::atomic<quint64> StGeneration;
void StBump();
bool StIsCodeType(const QString &type);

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
    TDynUnitHold Cached;         // the unit in the library cache's figures while the entry lives
};

// The session whose PL/SQL this thread runs (a session is driven by one thread at a time): objects
// read back from SQL find the subtype their "$type" names through it. Its cache forgets it.
extern thread_local TSessionImpl *tStSession;
extern thread_local const TPlsqlStoredCache *tStSessionCache;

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

TPlsqlStoredCache &StCache(TSessionImpl &s);
QString StSource(sqlite3 *db, long long objId);

struct TStObject {
    long long Id = 0;
    QString Owner;
    QString Name;
    QString Type;
    QString Status;
    long long Version = 0;
};

std::optional<TStObject> StFind(sqlite3 *db, const QString &owner, const QString &name, const QString &type);
// The type of the code unit OWNER.NAME that can be called: PROCEDURE, FUNCTION or PACKAGE.
QString StCallableType(sqlite3 *db, const QString &owner, const QString &name);
// The PLSQL_CCFLAGS a unit was compiled with. The table exists once a unit was compiled with
// flags, so files without any open in older programs as they are.
QString StCcFlags(sqlite3 *db, long long objId);
void StSetCcFlags(sqlite3 *db, long long objId, const QString &flags);
// Units depending on OWNER.NAME (directly or through others) become INVALID.
void StInvalidateDependents(sqlite3 *db, const QString &owner, const QString &name);
// Other types (or tables) built on the type OWNER.NAME: it cannot be dropped or replaced
// without FORCE.
bool StHasTypeDependents(sqlite3 *db, const QString &owner, const QString &name);

// ---------------------------------------------------------------------------------------------
// Resolver (PlsqlResolver.cpp)

class TStResolver : public TPlsqlResolver {
public:
    explicit TStResolver(TSessionImpl &s) : S(s) {}
    TSessionImpl &S;
    QString CcFlags() override { return S.PlsqlCcFlags; }
    bool FindPackageType(const QStringList &parts, TPlVarType &out) override;
    // The package header of entry compiled alone (once): the types and variables other code uses.
    TPlsqlUnit *SpecTypes(TStEntry &entry, const QString &key);
    std::optional<QVariant> PackageConstant(const QStringList &parts) override;
    QStringList TableColumns(const QStringList &parts) override { return ColumnsOf(parts, false); }
    // in the table's order: a record type's fields go to the columns by position
    QStringList StarColumns(const QStringList &parts) override { return ColumnsOf(parts, true); }
    QStringList ColumnsOf(const QStringList &parts, bool star)
    {
        const QString owner = parts.size() == 2 ? parts[0] : S.Schema;
        const QString name = parts.back();
        TSqlStmt stmt(S.Conn, QStringLiteral("SELECT c.column_name FROM brv_columns c JOIN brv_objects o ON o.obj_id = c.obj_id "
                                             "WHERE o.owner = ? AND o.object_name = ? AND o.object_type IN ('TABLE', 'VIEW') "
                                             "AND c.unused = 'NO' AND (?3 = 0 OR (c.hidden_column = 'NO' AND c.invisible = 'NO')) "
                                             "ORDER BY coalesce(c.visible_order, c.column_id), c.column_id"));
        stmt.Bind(1, owner).Bind(2, name).Bind(3, star ? 1 : 0);
        QStringList columns;
        while (stmt.Step()) {
            columns << stmt.Text(0);
        }
        return columns;
    }
    bool ColumnType(const QStringList &parts, const QString &column, TOraType &type) override
    {
        const QString owner = parts.size() == 2 ? parts[0] : S.Schema;
        TSqlStmt stmt(S.Conn, QStringLiteral("SELECT c.ora_type FROM brv_columns c JOIN brv_objects o ON o.obj_id = c.obj_id "
                                             "WHERE o.owner = ? AND o.object_name = ? AND o.object_type IN ('TABLE', 'VIEW') "
                                             "AND c.column_name = ?"));
        stmt.Bind(1, owner).Bind(2, parts.back()).Bind(3, column);
        if (!stmt.Step() || stmt.Text(0).isEmpty()) {
            return false;
        }
        type = DeserializeOraType(stmt.Text(0));
        return true;
    }
    bool QueryColumnType(const QString &sql, const QString &column, TOraType &type) override
    {
        if (!S.Owner) {
            return false;
        }
        try {
            const auto stmt = S.Owner->Prepare(sql);
            for (const TColumnInfo &c : stmt->Columns()) {
                if (c.Name.toUpper() == column) {
                    type = c.Type;
                    return true;
                }
            }
        } catch (const EEngineError &) {
            // the query's own compilation reports what is wrong with it
        }
        return false;
    }
    // Checked when a unit is compiled into the catalogue (its dependencies recorded), as its owner.
    bool SqlNamesExist(const QString &sql, int &code, QString &text) override
    {
        if (!S.Owner || !Deps) {
            return true;
        }
        try {
            (void)S.Owner->Prepare(sql);
        } catch (const EEngineError &e) {
            // only a missing name is the code's fault at compile time; the rest shows when it runs
            if (e.Code() == 904 || e.Code() == 942) {
                code = e.Code();
                text = e.Message();
                if (text.startsWith(QLatin1String("ORA-")) && text.indexOf(QLatin1String(": ")) > 0) {
                    text = text.mid(text.indexOf(QLatin1String(": ")) + 2);
                }
                return false;
            }
        }
        return true;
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

// The stored units (OWNER.NAME) the calls running on this thread entered, innermost last.
extern thread_local QStringList tStCallingUnits;

// ---------------------------------------------------------------------------------------------
// Loading and compiling (PlsqlStored.cpp)

// The unit OWNER.NAME as the session runs it. With compile, an INVALID unit is compiled first and
// the program made; without, only its specification is parsed (enough to compile a caller).
std::shared_ptr<TStEntry> StLoad(TSessionImpl &s, const QString &owner, const QString &name, bool compile);
// Compiles the stored unit OBJ from its source, records its errors, dependencies and status.
// Returns true when it compiled. Runs inside the caller's write transaction.
bool StCompile(TSessionImpl &s, const TStObject &obj);
// Runs fn with the write lock: inside the session's open transaction, or in a transaction of
// its own that commits.
void StWithWrite(TSessionImpl &s, const std::function<void()> &fn);
// TYPE_VERSIONS: CREATE TYPE starts at version 1, each ALTER TYPE adds the next with the
// specification it wrote; status is what the version compiled to.
void StRecordTypeVersion(sqlite3 *db, const TStObject &obj, const QString &source, bool evolve, bool valid);

} // namespace engine
