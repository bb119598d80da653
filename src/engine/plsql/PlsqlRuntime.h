#pragma once

// Compiler and interpreter of PL/SQL.
//
// A parsed unit is compiled into a tree of executable nodes whose names are resolved to frame
// slots at compile time, then run. Runtime errors are Oracle errors with the ORA-06512 backtrace.
// SQL functions PL/SQL does not evaluate natively run through a scratch SQLite connection that
// carries the engine's Oracle function library.

#include "engine/plsql/PlsqlAst.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/types/OraType.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

struct sqlite3;

namespace engine {

struct TSqlFunctionContext;
class TSession;
class TSessionImpl;

// A record, collection or cursor held by a PL/SQL value (PlsqlInterp.h). Records and
// collections are values: storing one into a variable copies it unless the source is a
// temporary. Cursors are references.
struct TPlComposite {
    virtual ~TPlComposite() = default;
    virtual std::shared_ptr<TPlComposite> Clone() const = 0;
};

class TDecimal;

// A PL/SQL value. Dates keep the engine's DATE text. A NUMBER is vkInt while it is integral
// within 64 bits and an exact vkDecimal otherwise: I / 10^Scale in its small form (a coefficient
// of at most 18 digits without trailing zeros, Scale 1 to 18), Big beyond it. vkDouble holds
// BINARY_DOUBLE and BINARY_FLOAT values only.
struct TPlValue {
    enum TKind : unsigned char { vkNull, vkInt, vkDouble, vkString, vkBool, vkDate, vkComposite, vkDecimal };
    TKind Kind = vkNull;
    bool B = false;
    unsigned char Scale = 0;  // vkDecimal without Big
    qint64 I = 0;
    double D = 0;
    QString S;
    std::shared_ptr<TPlComposite> C;  // vkComposite
    std::shared_ptr<const TDecimal> Big;  // vkDecimal beyond the small form

    bool IsNull() const { return Kind == vkNull; }
    bool IsNumber() const { return Kind == vkInt || Kind == vkDecimal || Kind == vkDouble; }
    static TPlValue Int(qint64 v) { TPlValue x; x.Kind = vkInt; x.I = v; return x; }
    static TPlValue Double(double v) { TPlValue x; x.Kind = vkDouble; x.D = v; return x; }
    static TPlValue Str(const QString &v)
    {
        TPlValue x;
        if (!v.isEmpty()) {  // '' is NULL
            x.Kind = vkString;
            x.S = v;
        }
        return x;
    }
    static TPlValue Bool(bool v) { TPlValue x; x.Kind = vkBool; x.B = v; return x; }
    // DATE as the engine stores it: "YYYY-MM-DD HH24:MI:SS"
    static TPlValue Date(const QString &v) { TPlValue x; x.Kind = vkDate; x.S = v; return x; }
    static TPlValue Composite(std::shared_ptr<TPlComposite> c)
    {
        TPlValue x;
        x.Kind = vkComposite;
        x.C = std::move(c);
        return x;
    }
    QVariant ToVariant() const;
    static TPlValue FromVariant(const QVariant &v);
};

// DBMS_OUTPUT's buffer of one session.
struct TPlsqlOutput {
    bool Enabled = false;
    qint64 Limit = 20000;  // bytes; <= 0 unlimited
    qint64 Used = 0;
    QStringList Lines;     // complete lines not yet read
    QString Partial;       // PUT without a line end yet
    void Enable(qint64 limit) { Enabled = true; Limit = limit; }
    void Disable() { Enabled = false; Lines.clear(); Partial.clear(); Used = 0; }
};

class TPlExec;

// What the line hook sees before each statement.
struct TPlLineEvent {
    const QString &Unit;  // "ANONYMOUS BLOCK" or OWNER.NAME
    int Line = 0;
    int Depth = 0;  // call depth, 0 for the outermost unit
    TPlExec *Exec = nullptr;  // the running code, stopped while the hook runs (the debugger reads its frame)
};

// Everything a run needs from its session.
// Where the rows of a pipelined function called from a query go, one PIPE ROW at a time. Put
// raises NO_DATA_NEEDED (ORA-06548) when the query wants no more rows.
class TPlPipeSink {
public:
    virtual ~TPlPipeSink() = default;
    virtual void Put(TPlValue &&row) = 0;
};

struct EPlRaise;
struct TPlsqlRunContext {
    std::atomic<bool> *Cancel = nullptr;  // Break: ORA-01013 at the next statement
    TSession *Session = nullptr;          // runs the SQL statements of the code
    TPlsqlOutput *Output = nullptr;
    sqlite3 *Scratch = nullptr;           // for SQL functions; opened on demand when null
    TSqlFunctionContext *Functions = nullptr;
    // Host binds (:name) by upper-case name; OUT values are written back.
    std::map<QString, TPlValue> *Binds = nullptr;
    TSessionImpl *Host = nullptr;         // the session's internals (stored code, built-ins)
    int Depth = 0;                        // call depth of the code running now
    TPlPipeSink *Pipe = nullptr;          // the pipelined function called next sends its rows here
    QString ErrorStack;                   // the exception last caught by a handler, for
    QString ErrorBacktrace;               // DBMS_UTILITY.FORMAT_ERROR_STACK / _BACKTRACE
    // the exceptions being handled by the code running now, innermost last: SQLCODE and SQLERRM
    // in a subprogram called from a handler see them
    std::vector<const EPlRaise *> Handling;
    // Called before every statement when set (the debugger's line hook).
    std::function<void(const TPlLineEvent &)> LineHook;
};

// The names of a frame's variables, constants and parameters with their slots, for the
// debugger, in the order they are declared.
struct TPlDebugSymbols {
    std::vector<std::pair<QString, int>> Names;
};

// A runtime failure: Code is the ORA number, Message the whole text with the backtrace lines.
struct EPlsqlRuntime {
    int Code = 0;
    QString Message;
};

// A subprogram outside the code being compiled: a stored procedure or function, a package
// member, or a built-in implemented in C++. Invoke gets the IN values (given[i] false for a
// parameter the call left to its default) and leaves the OUT values in args.
struct TPlExternalParam {
    QString Name;
    TPlParamMode Mode = TPlParamMode::pmIn;
    bool HasDefault = false;
    // for overloads: 0 any, 1 number, 2 string, 3 boolean, 4 date
    int TypeClass = 0;
    bool RefCursor = false;  // SYS_REFCURSOR (a REF CURSOR type of its own has TypeClass 0)
    // a record, collection or object type: takes no scalar (TypeClass is 0)
    bool Composite = false;
    // CLOB or NCLOB: a VARCHAR2 argument prefers a VARCHAR2 overload to it
    bool Lob = false;
    // What tells overloads of one class apart, where known: the datetime, LOB or binary number
    // type (otUnknown otherwise), the rank of a numeric type (0 PLS_INTEGER, 1 NUMBER,
    // 2 BINARY_FLOAT, 3 BINARY_DOUBLE), and OWNER.NAME of a schema object or collection type.
    TOraTypeCode Code = TOraTypeCode::otUnknown;
    int NumberRank = 1;
    QString TypeName = QString();
    bool NoCopy = false;  // IN OUT NOCOPY (SELF of a method): passed by reference
};
struct TPlTypeInfo;
struct TPlExternalSub {
    QString Name;  // as shown in messages
    bool IsFunction = false;
    bool Pipelined = false;
    int ReturnClass = 0;
    bool ReturnsComposite = false;  // a record, collection or object (ReturnClass is 0)
    bool ReturnsXml = false;        // XMLTYPE: SQL sees the result as a document
    // the record, object or collection type a compiled function returns (null for others)
    std::shared_ptr<const TPlTypeInfo> ReturnComposite;
    // a stored function: its compiled unit's ReturnComposite, loading the unit
    std::function<std::shared_ptr<const TPlTypeInfo>(TSessionImpl &)> ReturnTypeOf;
    std::vector<TPlExternalParam> Params;
    std::function<TPlValue(TPlsqlRunContext &, std::vector<TPlValue> &args, const std::vector<bool> &given)> Invoke;
    // A stored unit that does not compile: a call is reported as PLS-00905 (Name is OWNER.UNIT).
    bool Invalid = false;
    // LOB routines: per parameter, the TPlLob::TLobType + 1 of a LOB parameter (0 for others); the
    // argument is passed as a locator (PlsqlLob.cpp).
    std::vector<unsigned char> LobParams;
};
using TPlExternalSubPtr = std::shared_ptr<TPlExternalSub>;

// A package variable, constant or exception seen from outside the package.
struct TPlVarType;
struct TPlFrame;
struct TCCursorDef;

struct TPlExternalVar {
    bool Constant = false;
    bool IsException = false;
    int ExcCode = 0;  // exceptions: the ORA number (1 for a user exception)
    int ExcId = 0;
    std::function<TPlValue(TPlsqlRunContext &)> Get;
    std::function<void(TPlsqlRunContext &, TPlValue &&)> Set;
    // The variable itself, for paths into it (pkg.v(i) := x, pkg.v.DELETE(1), pkg.r.f), and its
    // declared type; null where the variable has none (built-in packages' constants)
    std::function<TPlValue *(TPlsqlRunContext &)> Ref;
    std::shared_ptr<const TPlVarType> Type;
    // An explicit cursor: the frame that holds its parameters and its definition, as the running
    // package has them (the query may be defined in the package body)
    std::function<std::pair<TPlFrame *, const TCCursorDef *>(TPlsqlRunContext &)> CursorHome;
};
using TPlExternalVarPtr = std::shared_ptr<TPlExternalVar>;

struct TPlTypeInfo;
struct TPlVarType;

// A named subtype of package STANDARD that the type parser leaves as a user-defined name
// (TIMESTAMP_UNCONSTRAINED, DSINTERVAL_UNCONSTRAINED, DBMS_ID, SIMPLE_DOUBLE ...), as the type
// it stands for; *notNull for those declared NOT NULL. False when t names none of them.
bool PlStandardSubtype(const TTypeSpec &t, TTypeSpec *base, bool *notNull = nullptr);

// A parameter of a SQL built-in as package STANDARD declares it: its name and, when it may be
// left out, the literal text of its default ("NULL", "1", "' '"; empty where a named argument
// may leave it out only at the end).
struct TPlStandardParam {
    QString Name;
    bool Defaulted = false;
    QString Default;
};
// The parameters of the first overload of a built-in that has every one of the named ones;
// false when STANDARD lists none.
bool PlStandardParams(const QString &function, const QStringList &named, std::vector<TPlStandardParam> *params);

// Names a unit uses that are not declared in it: stored code, built-in packages, tables.
class TPlsqlResolver {
public:
    virtual ~TPlsqlResolver() = default;
    // An object or collection type of the schema (TYPE, SCHEMA.TYPE); null when there is none.
    virtual std::shared_ptr<const TPlTypeInfo> FindType(const QStringList &) { return nullptr; }
    // The overloads of NAME, PKG.NAME or SCHEMA.PKG.NAME (parts upper case); empty when unknown.
    virtual std::vector<TPlExternalSubPtr> FindSubprograms(const QStringList &parts) = 0;
    virtual TPlExternalVarPtr FindVariable(const QStringList &parts) = 0;
    // A table, view or sequence named by a SQL statement of the code: false when there is none
    // (the statement is reported with ORA-00942).
    virtual bool UseTable(const QStringList &parts) = 0;
    // Whether a static SQL statement of the code (its PL/SQL names already binds) names only
    // columns and tables that exist; false with the error (ORA-00904, ORA-00942) when not.
    virtual bool SqlNamesExist(const QString &, int &, QString &) { return true; }
    // PLSQL_CCFLAGS in force for code compiled now (conditional compilation).
    virtual QString CcFlags() { return {}; }
    // The columns of a table or view a SQL statement of the code names (empty when unknown).
    virtual QStringList TableColumns(const QStringList &) { return {}; }
    // The columns * gives of a table or view, in its order: no hidden or INVISIBLE column.
    virtual QStringList StarColumns(const QStringList &) { return {}; }
    // The type of a column of a table or view (TABLE or OWNER.TABLE); false when unknown.
    virtual bool ColumnType(const QStringList &, const QString &, TOraType &) { return false; }
    // The type of a column of a cursor's query (its %ROWTYPE field); false when not known.
    virtual bool QueryColumnType(const QString &, const QString &, TOraType &) { return false; }
    // A type or subtype a package specification declares (PKG.TYPE or SCHEMA.PKG.TYPE).
    virtual bool FindPackageType(const QStringList &, TPlVarType &) { return false; }
    // The value of a static BOOLEAN or PLS_INTEGER constant of a package specification
    // (PKG.NAME or SCHEMA.PKG.NAME), for conditional compilation; nullopt when there is none.
    virtual std::optional<QVariant> PackageConstant(const QStringList &) { return std::nullopt; }
};

// A stored unit compiled with the state it keeps in one session (package variables).
// Standalone procedures and functions are units with one member.
class TPlsqlUnitImpl;
class TPlsqlUnit {
public:
    ~TPlsqlUnit();
    // Compiles a unit: a package from its specification and body (body may be null: the
    // specification alone), a procedure or function from its one part. Every compile error and
    // warning goes to errors (line and column in the stored text of the part it was found in,
    // marked by InBody); returns null when there were errors.
    struct TError {
        TPlsqlError Error;
        bool InBody = false;
    };
    // The statements are the CREATE texts the parts were parsed from.
    static std::unique_ptr<TPlsqlUnit> Compile(const QString &qualifiedName, const TPlUnit &spec,
                                               const QString &specStatement, const TPlUnit *body,
                                               const QString &bodyStatement, TPlsqlResolver *resolver,
                                               std::vector<TError> &errors);
    // The members callable from outside (package specification, or the unit itself).
    std::vector<TPlExternalSubPtr> Members(const QString &name);
    TPlExternalVarPtr Variable(const QString &name);
    // A type or subtype the package specification declares.
    bool ExportedType(const QString &name, TPlVarType &out) const;
    // The declared type of a variable the unit declares.
    bool ExportedVarType(const QString &name, TPlVarType &out) const;
    // Runs the package initialisation once for this unit's state.
    void Initialize(TPlsqlRunContext &context);
    // The lines of the package header (body false) or body that hold executable statements.
    const std::vector<int> &ExecutableLines(bool body) const;

private:
    TPlsqlUnit();
    std::unique_ptr<TPlsqlUnitImpl> FImpl;
};

// The type a CREATE TYPE statement declares, for code that uses it: attributes, element type,
// and methods whose calls go through invoker(member, overload index). Errors of the
// specification (unknown attribute types) go to errors; returns null then.
using TPlsqlMethodInvoker =
    std::function<std::function<TPlValue(TPlsqlRunContext &, std::vector<TPlValue> &, const std::vector<bool> &)>(
        const QString &member, size_t index)>;
std::shared_ptr<const TPlTypeInfo> PlsqlBuildTypeInfo(const QString &owner, const QString &name, const TPlUnit &spec,
                                                      const QString &statement, TPlsqlResolver *resolver,
                                                      const TPlsqlMethodInvoker &invoker,
                                                      std::vector<TPlsqlUnit::TError> &errors);

// The identity of an exception declared in a package specification ("OWNER.PKG.EXC").
int PlsqlPackageExceptionId(const QString &qualified);

// Runs fn and turns an unhandled PL/SQL exception into EPlsqlRuntime (for callers outside the
// interpreter: SQL functions, triggers).
void PlsqlRunGuarded(const std::function<void()> &fn);
// Raises an Oracle error as a PL/SQL exception, for code called by the interpreter (built-ins).
[[noreturn]] void PlsqlRaise(int code, const QString &message);

class TPlsqlProgramImpl;

// A compiled anonymous block.
class TPlsqlProgram {
public:
    ~TPlsqlProgram();
    // Parses and compiles a block. On a compile error returns null and sets error to the
    // ORA-06550 text.
    static std::unique_ptr<TPlsqlProgram> Compile(const QString &text, QString *error,
                                                  TPlsqlResolver *resolver = nullptr);
    // Runs it; throws EPlsqlRuntime for an unhandled exception.
    void Run(TPlsqlRunContext &context);

private:
    TPlsqlProgram();
    std::unique_ptr<TPlsqlProgramImpl> FImpl;
};

}  // namespace engine
