#pragma once

// Built-in packages implemented in C++ behind PL/SQL signatures (DBMS_OUTPUT, DBMS_LOCK,
// DBMS_APPLICATION_INFO, DBMS_UTILITY, DBMS_ROWID, DBMS_WARNING, DIUTIL, ...), kept in one
// registry keyed by PACKAGE.MEMBER. They are called from PL/SQL and, for functions, from SQL.

#include "engine/plsql/PlsqlRuntime.h"

#include <QStringList>

#include <vector>

namespace engine {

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

// Used while the registry is filled (the package units' Register functions): adds a member
// (overloads included), a package constant and a package type without waiting for the registry.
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

}  // namespace engine
