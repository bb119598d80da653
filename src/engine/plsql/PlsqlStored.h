#pragma once

// Stored PL/SQL units: CREATE / ALTER .. COMPILE / DROP of procedures, functions, packages,
// triggers and types, their source, errors and dependencies in the catalogue, and the compiled
// units each session keeps with its package state.

#include "engine/plsql/PlsqlRuntime.h"
#include "engine/types/OraType.h"

#include <QString>
#include <QStringList>

struct sqlite3;
struct sqlite3_value;

namespace engine {

// The PLSQL_CCFLAGS a stored unit was compiled with ("" for none).
QString PlsqlUnitCcFlags(sqlite3 *db, long long objId);

class TSessionImpl;
class TStatement;
struct TDropStmt;

// The catalogue tables of stored code are made in storage/CodeCatalog.h.

// The resolver of stored code and built-ins for code compiled on the session.
TPlsqlResolver *PlsqlSessionResolver(TSessionImpl &session);
// DBMS_SESSION.RESET_PACKAGE: the session's packages start again from their initial state on
// their next use (calls running now keep the units they run).
void PlsqlResetPackageState(TSessionImpl &session);
// The stored units (OWNER.NAME) whose code runs on this thread now, outermost first.
const QStringList &PlsqlCallingUnits();

// CREATE [OR REPLACE] [EDITIONABLE|NONEDITIONABLE] PROCEDURE / FUNCTION / PACKAGE [BODY] /
// TRIGGER / TYPE [BODY]. A unit that does not compile is stored INVALID with its errors and the
// statement fails with ORA-24344.
// evolve: ALTER TYPE writes the type anew; its dependents become INVALID instead of refusing it.
void PlsqlCreateUnit(TSessionImpl &session, const QString &sql, bool evolve = false);

// DROP of a stored unit; false when the statement drops another kind of object.
bool PlsqlDropUnit(TSessionImpl &session, const TDropStmt &drop);

// ALTER PROCEDURE / FUNCTION / PACKAGE / TRIGGER / TYPE .. COMPILE (or ENABLE / DISABLE for
// triggers); ALTER TYPE .. ADD / DROP / MODIFY ATTRIBUTE, ADD / DROP a method, [NOT] FINAL,
// [NOT] INSTANTIABLE with CASCADE or INVALIDATE (ORA-22312 without either when other types or
// tables depend on the type).
bool PlsqlIsAlterUnit(const QString &sql);
void PlsqlAlterUnit(TSessionImpl &session, const QString &sql);

// A counter that changes whenever stored code or a trigger changes, for what sessions keep of
// them; PlsqlCodeChanged moves it on.
quint64 PlsqlCodeGeneration();
void PlsqlCodeChanged();

// DBMS_UTILITY.COMPILE_SCHEMA: compiles the stored code of a schema (all of it, or what is not
// VALID), specifications before bodies; units that call each other compile together.
void PlsqlCompileSchema(TSessionImpl &session, const QString &schema, bool compileAll);

// The compiled form of the procedure, function, package or type OWNER.NAME on the session
// (compiled when needed), for the debugger; null when there is none or it does not compile.
std::shared_ptr<const TPlsqlUnit> PlsqlCompiledUnit(TSessionImpl &session, const QString &owner, const QString &name);

// After DDL changed or dropped OWNER.NAME: the units that depend on it become INVALID.
void PlsqlObjectChanged(TSessionImpl &session, const QString &owner, const QString &name);

// A function callable from SQL: NAME, PKG.NAME, SCHEMA.NAME or SCHEMA.PKG.NAME. Sets key to
// what brv_plcall() takes, returnClass to what it returns (1 number, 2 text, 4 date, 0 unknown)
// and makes sure the session's connection has brv_plcall.
// Registers brv_plcall on the session's connection.
void PlsqlRegisterSqlCall(TSessionImpl &session);
// returnClass of a nested table or varray type's constructor: SQL builds the collection (a JSON
// array of the arguments) itself.
constexpr int PlsqlCollectionConstructor = 100;
// returnClass of a function returning RAW: SQL receives the bytes as a BLOB value.
constexpr int PlsqlReturnsRaw = 5;
// returnClass of a function returning XMLTYPE: SQL receives the document's text as an XMLTYPE.
constexpr int PlsqlReturnsXml = 6;
bool PlsqlSqlFunction(TSessionImpl &session, const QStringList &parts, QString *key, int *returnClass, bool *pipelined = nullptr);

// The stored function a query calls by key, chosen by the SQL values argv[0 .. argc), which
// become args in the order of its parameters, given marking those the call passes (EEngineError
// when none takes them). A key "NAME|,B,C" names the arguments passed by name (one entry per
// argument, empty for one passed by position).
TPlExternalSubPtr PlsqlSqlCallTarget(TSessionImpl &session, const QString &key, int argc, sqlite3_value **argv,
                                     std::vector<TPlValue> &args, std::vector<bool> &given);
// An open cursor over the value of a REF CURSOR column of a query (CURSOR(subquery) in its select
// list): the JSON text [columns, rows].
std::shared_ptr<TStatement> PlsqlRowsCursor(TSessionImpl &session, const QString &value);
// The stored units the calls running on this thread entered, innermost last.
QStringList &PlsqlThreadCallingUnits();
// Registers brv_pipe, the table-valued function through which a query reads a pipelined
// function's rows as they are piped (PlsqlPipe.cpp).
void PlsqlRegisterPipe(TSessionImpl &session);
// What the rows of TABLE(f(..)) are for the stored function f: the elements of a schema-level
// collection type (its catalogue type names them), or the fields of a record element of a
// package's collection type; empty when neither is known.
struct TPlsqlRowShape {
    QString CollectionOwner;
    QString CollectionName;
    std::vector<std::pair<QString, TOraType>> Fields;
};
TPlsqlRowShape PlsqlSqlFunctionRows(TSessionImpl &session, const QStringList &parts);
// The most arguments brv_pipe passes on; a call with more reads the function's rows collected.
int PlsqlPipeArgsMax();

}  // namespace engine
