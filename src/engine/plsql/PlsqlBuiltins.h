#pragma once

// Built-in packages implemented in C++ behind PL/SQL signatures (DBMS_OUTPUT, DBMS_LOCK,
// DBMS_APPLICATION_INFO, DBMS_UTILITY, DBMS_ROWID, DBMS_WARNING, DIUTIL, ...), kept in one
// registry keyed by PACKAGE.MEMBER. They are called from PL/SQL and, for functions, from SQL.

#include "engine/plsql/PlsqlRuntime.h"
#include "engine/plsql/PlsqlStored.h"

#include <QStringList>

#include <vector>

namespace engine {

class TCatalog;
struct TCreateContextStmt;
struct TDropStmt;
class TSessionImpl;

// The overloads of a built-in member: ["DBMS_OUTPUT", "PUT_LINE"], optionally led by "SYS".
std::vector<TPlExternalSubPtr> PlsqlFindBuiltin(const QStringList &parts);
// A constant of a built-in package (DBMS_DB_VERSION.VERSION); null when there is none.
TPlExternalVarPtr PlsqlFindBuiltinVariable(const QStringList &parts);
// A type a built-in package declares (DBMS_PREPROCESSOR.SOURCE_LINES_T); null when there is none.
std::shared_ptr<const TPlTypeInfo> PlsqlFindBuiltinType(const QStringList &parts);
// Whether NAME is a built-in package (its members are not looked up as stored code).
bool PlsqlIsBuiltinPackage(const QString &name);
// Every built-in package name.
QStringList PlsqlBuiltinPackages();

// Registers a built-in member (more registrations of one name are overloads).
void PlsqlRegisterBuiltin(const QString &package, TPlExternalSubPtr sub);

// Used while the registry is filled (the package units' Register functions run with the registry
// held): adds a member (overloads included), a package constant and a package type.
void PlsqlAddBuiltinMember(const QString &package, TPlExternalSubPtr sub);
void PlsqlAddBuiltinConstant(const QString &package, const QString &name, const TPlValue &value);
void PlsqlAddBuiltinType(const QString &package, const QString &name, std::shared_ptr<const TPlTypeInfo> type);

// The package units that fill the registry (PlsqlPkg*.cpp).
void PlsqlRegisterDbmsStats();
void PlsqlRegisterDbmsSession();
void PlsqlRegisterDbmsUtility();
void PlsqlRegisterDbmsMetadata();

// CREATE [OR REPLACE] CONTEXT and DROP CONTEXT (PlsqlPkgDbmsSession.cpp); the drop answers false
// for other objects.
void PlsqlCreateContext(TSessionImpl &session, const TCreateContextStmt &stmt);
bool PlsqlDropContext(TSessionImpl &session, const TDropStmt &stmt);

// A resolver that knows the built-in packages alone (code compiled without a session).
TPlsqlResolver &PlsqlBuiltinResolver();

// DBMS_DEBUG (PlsqlDebug.cpp).
void PlsqlRegisterDebugPackage();
// What the dictionary shows of a built-in member: Oracle's argument names and types.
struct TPlBuiltinArg {
    QString Name;
    QString Type;
    TPlParamMode Mode = TPlParamMode::pmIn;
    bool HasDefault = false;
};
struct TPlBuiltinMember {
    QString Name;
    bool IsFunction = false;
    QString ReturnType;
    std::vector<TPlBuiltinArg> Args;
};
// The members of a built-in package, overloads in the order they were registered.
std::vector<TPlBuiltinMember> PlsqlBuiltinMembers(const QString &package);

using TPlBuiltinInvoke = std::function<TPlValue(TPlsqlRunContext &, std::vector<TPlValue> &, const std::vector<bool> &)>;
// Defines a member from its PL/SQL header, "NAME(A TYPE, B OUT TYPE, C TYPE :=) RESULT" (no
// parentheses without arguments, no RESULT for a procedure). Only from the registration
// functions PlsqlBuiltins.cpp runs once, with the registry held.
void PlsqlDefineBuiltin(const char *package, const char *header, TPlBuiltinInvoke fn);
void PlsqlDefineBuiltinConstant(const char *package, const char *name, TPlValue value);
// A type a built-in package declares (UTL_HTTP.REQ).
void PlsqlDefineBuiltinType(const char *package, const char *name, std::shared_ptr<const TPlTypeInfo> type);
// A scalar subtype a built-in package declares (DBMS_XMLGEN.CTXHANDLE is a NUMBER); false when
// there is none.
void PlsqlDefineBuiltinSubtype(const char *package, const char *name, const TPlVarType &type);
bool PlsqlFindBuiltinSubtype(const QStringList &parts, TPlVarType &out);
// SYS.ORA_NAME_LIST_T, TABLE OF VARCHAR2(64) (PlsqlBuiltinTypes.cpp).
const std::shared_ptr<const TPlTypeInfo> &PlsqlOraNameListType();
// SYS.AQ$_AGENT, the object type of a queue's agents (PlsqlBuiltinTypes.cpp).
const std::shared_ptr<const TPlTypeInfo> &PlsqlAqAgentType();
// Data Pump's SYS object types (KU$_STATUS, KU$_LOGENTRY, ...) by name; null for other names
// (PlsqlPkgToolStubs.cpp).
std::shared_ptr<const TPlTypeInfo> PlsqlDataPumpType(const QString &name);
// Whether a built-in function (PKG.NAME) returns XMLTYPE, so that XMLTYPE's methods apply to its result.
bool PlsqlBuiltinReturnsXmlType(const QStringList &parts);
// An exception of a built-in package bound to Oracle error number code (UTL_FILE.INVALID_PATH).
void PlsqlDefineBuiltinException(const char *package, const char *name, int code);

// Registration functions of the package units (PlsqlPkg*.cpp).
void PlsqlRegisterUtlRaw();
void PlsqlRegisterUtlEncode();
void PlsqlRegisterUtlI18n();
void PlsqlRegisterDbmsLob();
void PlsqlRegisterDbmsAlert();
void PlsqlRegisterDbmsSystem();
void PlsqlRegisterDbmsRandom();
void PlsqlRegisterDbmsMview();
void PlsqlRegisterDbmsScheduler();
void PlsqlRegisterDbmsJob();
void PlsqlRegisterDbmsAssert();
void PlsqlRegisterDbmsCrypto();
void PlsqlRegisterUtlFile();
void PlsqlRegisterUtlNetwork();
void PlsqlRegisterDbmsSql();
void PlsqlRegisterUtlCallStack();
void PlsqlRegisterDbmsXmlgen();
void PlsqlRegisterDbmsLock();
void PlsqlRegisterDbmsLogmnr();
void PlsqlRegisterUtlCompress();
void PlsqlRegisterToolPackages();
// The session's client identifier, module or action changed: SQL trace that DBMS_MONITOR switched
// on for what it now has starts, trace it had for what it had stops.
void PlsqlMonitorSessionChanged(TSessionImpl &session);
void PlsqlRegisterDbmsXmldom();
void PlsqlRegisterDbmsProfiler();
void PlsqlRegisterDbmsXplan();
void PlsqlRegisterDbmsErrlog();
void PlsqlRegisterDbmsAqadm();
// HTP, HTF, OWA and OWA_UTIL (PlsqlPkgWebToolkit.cpp).
void PlsqlRegisterWebToolkit();
// The AQ administrator role with its privileges and the grants of DBMS_AQADM, where missing
// (PlsqlPkgDbmsAqadm.cpp).
void PlsqlEnsureAqAdministration(TCatalog &cat);
// While DBMS_PROFILER or code coverage runs in the session: the line hook that counts the lines of a
// run of PL/SQL, before any hook the run has (PlsqlPkgDbmsProfiler.cpp).
void PlsqlProfilerAttach(TSessionImpl &session, TPlsqlRunContext &context);

}  // namespace engine
