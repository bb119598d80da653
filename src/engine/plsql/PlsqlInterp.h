#pragma once

// Internals of the PL/SQL interpreter shared by its units: errors, value conversion, frames,
// the executable node bases and the compiler. Nothing outside engine/plsql includes this.

#include "engine/plsql/PlsqlRuntime.h"

#include "engine/Engine.h"
#include "engine/functions/TypeRules.h"
#include "engine/types/Nls.h"
#include "engine/types/OraNumber.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3_stmt;
struct sqlite3_context;

namespace engine {

// ---------------------------------------------------------------------------------------------
// Errors

struct EPlRaise {
    EPlRaise() = default;
    EPlRaise(int code, QString message, int excId = 0, QStringList backtrace = {})
        : Code(code), Message(std::move(message)), ExcId(excId), Backtrace(std::move(backtrace))
    {
    }
    int Code = 0;      // ORA number; 1 for a user-defined exception without EXCEPTION_INIT
    QString Message;   // "ORA-01476: divisor is equal to zero"
    int ExcId = 0;     // user exception identity, 0 for an Oracle error
    QStringList Backtrace;
    // The error stack under this error (an error raised while another was handled, or
    // RAISE_APPLICATION_ERROR(.., TRUE)): its lines, "ORA-06512: at .." first; empty for none.
    QString Stacked;
    bool DropsStack = false;  // RAISE_APPLICATION_ERROR(.., FALSE): the stack under it is discarded
    bool Reraised = false;    // RAISE; in a handler
};

// Adds a line to an error's backtrace on its way out of a call; an error out of a deep recursion
// keeps the innermost lines only, as Oracle's error stack is limited too.
inline void PlAddBacktrace(EPlRaise &e, QString line)
{
    constexpr qsizetype maxLines = 100;
    if (e.Backtrace.size() < maxLines) {
        e.Backtrace << std::move(line);
    }
}

// The backtrace line of a line of a unit: with the unit's name unless it is an anonymous block.
inline QString PlAtLine(const QString &unitName, int line)
{
    return unitName == QLatin1String("ANONYMOUS BLOCK")
               ? QStringLiteral("ORA-06512: at line %1").arg(line)
               : QStringLiteral("ORA-06512: at \"%1\", line %2").arg(unitName).arg(line);
}

QString PlOraText(int code, const QString &text);
[[noreturn]] void PlThrow(int code, const QString &text);
[[noreturn]] void PlValueError(const QString &what);
// Oracle's default message for an error number raised without text.
QString PlDefaultMessage(int code);

// ---------------------------------------------------------------------------------------------
// Values

enum class TPlTypeKind { tkAny, tkInt, tkNumber, tkString, tkBool, tkDate, tkComposite };

struct TPlTypeInfo;
struct TLexResult;

struct TPlVarType {
    TPlTypeKind Kind = TPlTypeKind::tkAny;
    int Length = 0;  // strings: maximum length, 0 unlimited
    int Scale = -1000;
    int Precision = 0;
    bool NotNull = false;
    // Ranged integer subtypes (NATURAL, POSITIVE, SIGNTYPE, SUBTYPE .. RANGE): the values allowed.
    bool HasRange = false;
    qint64 RangeLow = 0;
    qint64 RangeHigh = 0;
    // SIMPLE_INTEGER: a value beyond 32 bits wraps around instead of overflowing (ORA-01426)
    bool Wraps = false;
    // tkDate: which datetime or interval type (otUnknown where it is not known)
    TOraTypeCode Code = TOraTypeCode::otUnknown;
    // records, collections and cursors: what the value is made of
    std::shared_ptr<const TPlTypeInfo> Composite;
    // CLOB, NCLOB, BLOB and BFILE variables hold LOB locators (TPlLob::TLobType + 1; 0 for others)
    unsigned char Lob = 0;
    // REF variables: the object type they point to, quoted as SQL reads it (empty when unknown)
    QString RefTo;
    // tkAny: the SQL type a value is known to have where the variable itself converts nothing (a
    // RAW, a table column's %TYPE); it tells overloads apart. otUnknown otherwise.
    TOraTypeCode SqlCode = TOraTypeCode::otUnknown;
};

extern const QString PlDateFormat;
QString PlToText(const TPlValue &v);
// A value as PL/SQL converts it to text where the code names no format: a DATE or TIMESTAMP in
// the session's NLS_DATE_FORMAT, NLS_TIMESTAMP_FORMAT or NLS_TIMESTAMP_TZ_FORMAT (nls null: the
// settings of the code running on this thread, Oracle's defaults outside it); others as PlToText.
QString PlImplicitText(const TPlValue &v, const TNlsSettings *nls = nullptr);
// The NLS settings of the PL/SQL running on this thread, for conversions that have no context at
// hand (assignments); set for the length of a run or a call.
class TPlThreadNls {
public:
    explicit TPlThreadNls(const TNlsSettings *nls);
    ~TPlThreadNls();
    TPlThreadNls(const TPlThreadNls &) = delete;
    TPlThreadNls &operator=(const TPlThreadNls &) = delete;
    static const TNlsSettings *Current();

private:
    const TNlsSettings *FPrevious = nullptr;
};
// A DATE value as a date and time (UTC), and back (ORA-01841 outside years 1 to 9999).
QDateTime PlDateOf(const TPlValue &v);
TPlValue PlDateValue(const QDateTime &d);
// A double as a NUMBER: its 15 significant digits; NUMBER's infinity beyond the range (ORA-01426
// for NaN).
TPlValue PlNormalizeDouble(double d);
TPlValue PlToNumber(const TPlValue &v);
// A REAL coming from SQL: a NUMBER of its 15 digits, or a binary value when NUMBER cannot hold it.
TPlValue PlValueOfReal(double d);

// Exact NUMBER values (PlsqlNumbers.cpp).
TPlValue PlSmallDecimal(qint64 coefficient, int scale); // coefficient / 10^scale
TPlValue PlDecimalValue(const TDecimal &d);
TPlValue PlNumberValue(const TOraNumber &n);
TOraNumber PlOraNumberOf(const TPlValue &v);
double PlAsDouble(const TPlValue &v);
// Rounded half away from zero, as PL/SQL converts a NUMBER to an integer (ORA-01426 beyond 64 bits).
qint64 PlRoundedInt(const TPlValue &v);
// Oracle's text of a number (".5", "-1.25").
QString PlNumberText(const TPlValue &v);
int PlCompareNumbers(const TPlValue &a, const TPlValue &b);
// + - * / of two numbers (ORA-01476, ORA-01426).
TPlValue PlArithmetic(TBinaryOp op, const TPlValue &a, const TPlValue &b);
TPlValue PlNegate(const TPlValue &v);
// Stores a value into a NUMBER, NUMBER(p,s), INTEGER or binary variable: rounded to the scale,
// ORA-06502 when more digits remain than the precision allows.
void PlCoerceNumber(TPlValue &slot, const TPlVarType &type, TPlValue &&v);
// A number handed to SQLite as the engine stores numbers: INTEGER, REAL up to 15 digits, text beyond.
void PlBindNumber(sqlite3_stmt *stmt, int index, const TPlValue &v);
void PlResultNumber(sqlite3_context *context, const TPlValue &v);
QVariant PlNumberVariant(const TPlValue &v);
// Stores a value into a variable of a declared type, as PL/SQL converts on assignment.
void PlCoerceInto(TPlValue &slot, const TPlVarType &type, TPlValue &&v);
// Collections and objects cross to SQL as JSON text (PlsqlStored.cpp): a value's text, and a
// text read back into a value of a record, object, nested table or varray type.
QVariant PlCompositeToSql(const TPlValue &v);
TPlValue PlCompositeFromSql(const QString &text, const TPlVarType &type);
int PlCompare(const TPlValue &a, const TPlValue &b);
// Intervals (PlsqlSqlFunctions.cpp). An INTERVAL value is a vkDate whose text is the stored
// encoding ("+000000001-02", "+000000003 04:05:06.500000000"); its Scale keeps the precision
// its text shows: 0 for DAY(9) TO SECOND(9) / YEAR(9), else 1 + leading * 10 + fractional.
TOraTypeCode PlIntervalCode(const TPlValue &v);
TPlValue PlIntervalValue(const QString &encoding, int leading, int fractional);
// Oracle's text of an interval at its precision ("+01-02", "+000000001 02:03:04.000000000").
QString PlIntervalText(const TPlValue &v);
int PlCompareIntervals(const TPlValue &a, const TPlValue &b);
// Stores a value into an INTERVAL variable: text is read as TO_YMINTERVAL / TO_DSINTERVAL read
// it, the fraction rounds to the declared precision, ORA-01873 when the leading field needs more
// digits than declared.
void PlCoerceInterval(TPlValue &slot, const TPlVarType &type, TPlValue &&v);
// A value SQL gave for a column or expression of a known type (intervals and timestamps keep
// their type, which their text alone does not tell).
TPlValue PlValueOfSql(const QVariant &v, const TOraType &type);
class TPlExec;
// An operator of datetimes and intervals (+ - * /, unary -) run by the SQL operator functions its
// resolution names, as SQL runs it.
class TPlSqlOperator {
public:
    explicit TPlSqlOperator(const QString &op);
    ~TPlSqlOperator();
    TPlValue Apply(TPlExec &x, const TPlValue &a, const TPlValue &b);
    TPlValue Negate(TPlExec &x, const TPlValue &a);

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
// Whether a SQL function may be called only inside a SQL statement (PLS-00204).
bool PlsqlIsSqlOnlyFunction(const QString &name);
// Stores a record, collection or cursor (PlsqlData.cpp).
void PlStoreComposite(TPlValue &slot, const TPlVarType &type, TPlValue &&v);
// Whether a record, collection or object value is of a parameter's type as it is, so that it can
// be passed by reference (IN OUT NOCOPY).
bool PlFitsByReference(const TPlValue &v, const TPlVarType &type);
// A record, collection or cursor used where a scalar is needed.
[[noreturn]] void PlCompositeMisuse();
// PRAGMA AUTONOMOUS_TRANSACTION (PlsqlDynamicSql.cpp): the unit's transaction is its own, beside
// its caller's open one (session/Autonomous.h). What it leaves uncommitted is rolled back
// (ORA-06519 when it ends normally), so the caller's work is never committed by it.
class TPlExec;
void PlAutonomousBegin(TPlExec &x);
void PlAutonomousEnd(TPlExec &x, bool failed);
inline bool PlIsTrue(const TPlValue &v) { return v.Kind == TPlValue::vkBool && v.B; }

// ---------------------------------------------------------------------------------------------
// Runtime structures

struct TPlFrame {
    std::vector<TPlValue> Slots;
    TPlFrame *Parent = nullptr;  // static link: the frame of the enclosing subprogram
    int Line = 0;
    const TPlDebugSymbols *Symbols = nullptr;  // names of the slots, for the debugger
    TPlPipeSink *Pipe = nullptr;  // a pipelined function called from a query: where PIPE ROW sends
};

class TPlExec;

struct TCExpr {
    virtual ~TCExpr() = default;
    virtual TPlValue Eval(TPlExec &x) = 0;
    int Line = 0;
};
using TCExprPtr = std::unique_ptr<TCExpr>;

enum class TPlFlow { flNormal, flExit, flContinue, flReturn, flGoto };

struct TCStmt {
    virtual ~TCStmt() = default;
    virtual TPlFlow Exec(TPlExec &x) = 0;
    int Line = 0;
};
using TCStmtPtr = std::unique_ptr<TCStmt>;
using TCStmtList = std::vector<TCStmtPtr>;

struct TCSubprogram;

class TPlExec {
public:
    TPlsqlRunContext *Ctx = nullptr;
    TPlFrame *Frame = nullptr;
    int Depth = 0;
    int FlowLabel = 0;  // loop label id an EXIT/CONTINUE targets (0: innermost)
    const TCStmt *GotoTarget = nullptr;  // the labelled statement a GOTO goes to (flGoto)
    TPlValue ReturnValue;
    // the exception being handled, for SQLCODE/SQLERRM and RAISE;
    std::vector<const EPlRaise *> Handling;
    QString UnitName = QStringLiteral("ANONYMOUS BLOCK");
    qint64 SqlRowCount = -1;  // implicit cursor: -1 before the first SQL statement
    std::map<qint64, qint64> BulkRowCounts;  // SQL%BULK_ROWCOUNT of the last FORALL
    // SQL%BULK_EXCEPTIONS of the last FORALL .. SAVE EXCEPTIONS: (iteration, ORA number)
    std::vector<std::pair<qint64, int>> BulkExceptions;
    sqlite3 *Scratch = nullptr;

    TPlFrame *FrameAt(int up)
    {
        TPlFrame *f = Frame;
        while (up-- > 0) {
            f = f->Parent;
        }
        return f;
    }
    void BeforeStatement(int line)
    {
        Frame->Line = line;
        if (Ctx->Cancel && Ctx->Cancel->load(std::memory_order_relaxed)) {
            Ctx->Cancel->store(false);
            PlThrow(1013, PlDefaultMessage(1013));
        }
#ifndef BRENVO_NO_PLSQL_LINE_HOOK
        if (Ctx->LineHook) {
            Ctx->LineHook(TPlLineEvent{UnitName, line, Depth, this});
        }
#endif
    }
};

// The running subprograms of this thread, outermost first (UTL_CALL_STACK reads them). An entry
// is pushed for the duration of a call and names nothing until asked: the names are worked out
// from what it points to.
struct TPlCallEntry {
    enum TKind : unsigned char { ceBlock, ceLocal, ceStored };
    TKind Kind = ceBlock;
    bool Package = false;                  // ceStored: a member of a package
    const QString *Unit = nullptr;         // OWNER.NAME of a stored unit; null for a block
    const QString *Name = nullptr;         // the subprogram's own name (ceLocal, ceStored)
    const TPlFrame *Frame = nullptr;       // its frame: the line it is at
    const TPlFrame *StaticParent = nullptr;  // ceLocal: the frame of the code that declares it
};
std::vector<TPlCallEntry> &PlCallStack();
struct TPlCallScope {
    explicit TPlCallScope(const TPlCallEntry &e) { PlCallStack().push_back(e); }
    ~TPlCallScope() { PlCallStack().pop_back(); }
    TPlCallScope(const TPlCallScope &) = delete;
    TPlCallScope &operator=(const TPlCallScope &) = delete;
};

// Calls a stored subprogram one call level below the running code; the level is restored even
// when the call raises.
inline TPlValue PlInvokeNested(TPlExec &x, TPlExternalSub &Sub, std::vector<TPlValue> &Args,
                               const std::vector<bool> &Given)
{
    struct TRestoreDepth {
        TPlsqlRunContext *C;
        int D;
        ~TRestoreDepth() { C->Depth = D; }
    } restore{x.Ctx, x.Ctx->Depth};
    x.Ctx->Depth = x.Depth + 1;
    return Sub.Invoke(*x.Ctx, Args, Given);
}

// A GOTO passes flGoto up until the list holding its labelled statement goes on from there.
TPlFlow PlGotoInList(TPlExec &x, const TCStmtList &list, size_t &next);

inline TPlFlow PlRunList(TPlExec &x, const TCStmtList &list)
{
    for (size_t i = 0; i < list.size();) {
        const TCStmtPtr &s = list[i++];
        x.BeforeStatement(s->Line);
        const TPlFlow f = s->Exec(x);
        if (f != TPlFlow::flNormal && PlGotoInList(x, list, i) != TPlFlow::flNormal) {
            return f;
        }
    }
    return TPlFlow::flNormal;
}

// After the body of the loop labelled labelId ran with flow f (every kind of loop: LOOP, WHILE,
// FOR over a range, FOR over a cursor): true to leave the loop, with the flow to pass up in *out.
// RETURN and a GOTO leave it and go on up (a GOTO's label is outside the body, or the body's own
// list would have taken it); an EXIT or CONTINUE of an outer loop goes on up too; this loop's
// EXIT ends it and its CONTINUE starts the next round.
inline bool PlLeaveLoop(TPlExec &x, TPlFlow f, int labelId, TPlFlow *out)
{
    if (f == TPlFlow::flNormal) {
        return false;
    }
    if (f == TPlFlow::flReturn || f == TPlFlow::flGoto) {
        *out = f;
        return true;
    }
    if (x.FlowLabel != 0 && x.FlowLabel != labelId) {
        *out = f; // an outer loop's EXIT/CONTINUE
        return true;
    }
    x.FlowLabel = 0;
    *out = TPlFlow::flNormal;
    return f == TPlFlow::flExit;
}

// A LOB locator (PlsqlLob.cpp). A CLOB, NCLOB, BLOB or BFILE variable that a LOB routine, SELECT
// INTO or RETURNING INTO filled holds one as the C of a vkString value whose S is not used: either
// a temporary LOB held here, or a reference to a LOB stored in a table row (read and written there,
// within the session's transaction), or a file of a directory object. Reading the variable as a
// value gives its content (PlLobValue): a CLOB's text, a BLOB's bytes as RAW's hexadecimal digits.
// A temporary LOB is a value: its content is copied where it is assigned; a stored LOB's locator
// goes with the value.
struct TPlLob : TPlComposite {
    enum TLobType : unsigned char { ltClob, ltNClob, ltBlob, ltBfile };
    TLobType Type = ltClob;
    bool Temporary = true;
    QString Text;      // temporary CLOB and NCLOB
    QByteArray Bytes;  // temporary BLOB
    // a stored LOB: SQLite's table and column, the SQLite row; Writable when the row was locked
    // (SELECT .. FOR UPDATE) or written (INSERT and UPDATE .. RETURNING)
    QString Table;
    QString Column;
    qint64 Row = 0;
    bool Writable = false;
    // BFILE: the directory object and the file name; FileOpen after FILEOPEN
    QString Directory;
    QString FileName;
    bool FileOpen = false;
    // OPEN .. CLOSE
    bool Open = false;
    int OpenMode = 0;
    bool IsBlob() const { return Type == ltBlob || Type == ltBfile; }
    std::shared_ptr<TPlComposite> Clone() const override { return std::make_shared<TPlLob>(*this); }
};

inline bool PlIsLocator(const TPlValue &v)
{
    return v.Kind == TPlValue::vkString && v.C;
}
// The content of a locator as a value: a temporary LOB's as a plain value, a stored LOB's read from
// its row (the locator stays with it).
TPlValue PlLobValue(TPlExec &x, const TPlValue &v);
// The same without a session: a stored LOB keeps the content it was read with (none when raw).
TPlValue PlLobPlain(const TPlValue &v);

struct TCVar : TCExpr {
    int Up = 0;
    int Slot = 0;
    TPlValue Eval(TPlExec &x) override
    {
        const TPlValue &v = Up == 0 ? x.Frame->Slots[size_t(Slot)] : x.FrameAt(Up)->Slots[size_t(Slot)];
        if (PlIsLocator(v)) [[unlikely]] {
            return PlLobValue(x, v);
        }
        return v;
    }
};

struct TCBlock;
struct TCCall;
struct TCLValue;
struct TCSqlText;
struct TPlTypeInfo;


// ---------------------------------------------------------------------------------------------
// Records, collections and cursors

struct TCCursorDef;
struct TPlTypeInfo;
using TPlTypeInfoPtr = std::shared_ptr<const TPlTypeInfo>;

// What a record, collection or cursor type is made of.
struct TPlTypeInfo {
    enum TKind { ckRecord, ckAssoc, ckNested, ckVarray, ckRefCursor, ckCursor };
    TKind Kind = ckRecord;
    QString Name;  // as declared, for messages
    // records: the fields in order
    std::vector<QString> FieldNames;
    std::vector<TPlVarType> FieldTypes;
    std::vector<std::shared_ptr<TCExpr>> FieldDefaults;  // null where a field has none
    // %ROWTYPE of a table, view or cursor: the fields are read when the variable is made
    QString RowTypeOf;                     // table or view name as written
    const TCCursorDef *RowTypeCursor = nullptr;
    // a cursor FOR loop's record, whose fields come with its rows: the query, for what the compiler
    // tells of a field's type (overloads)
    QString RowQuery;
    // collections
    TPlVarType Element;
    bool IndexByString = false;
    qint64 Limit = 0;  // VARRAY(n)
    // an explicit cursor's query and parameters
    std::shared_ptr<TCCursorDef> Cursor;
    // a %ROWTYPE record type once its fields are known
    mutable TPlTypeInfoPtr Resolved;
    // object types (records with IsObject): atomically NULL until constructed, with methods
    bool IsObject = false;
    QString Owner;
    struct TMethod {
        TPlExternalSubPtr Sub;  // member methods and constructors take SELF as their first parameter
        TPlMethodKind Kind = TPlMethodKind::mkMember;
        bool Final = false;
        bool Instantiable = true;
        bool Overriding = false;
        bool Inherited = false;   // declared by a supertype and not overridden here
        QString Signature;        // parameter types: tells overloads apart and finds overrides
        std::vector<TPlVarType> ParamTypes;  // declared types of the parameters after SELF
        QString DeclaredIn;       // OWNER.TYPE that declares (or overrides) the method
        // a function's declared return type; the type itself is not held here (it would hold
        // itself): ReturnsOwnType says so
        TPlVarType ReturnType;
        bool ReturnsOwnType = false;
    };
    std::map<QString, std::vector<TMethod>> Methods;
    // type hierarchies: the supertype (null for a root type), [NOT] FINAL, [NOT] INSTANTIABLE
    TPlTypeInfoPtr Supertype;
    bool Final = true;
    bool Instantiable = true;
    // Whether this type is TYPE or one of its subtypes (by owner and name).
    bool IsSubtypeOf(const TPlTypeInfo &type) const
    {
        for (const TPlTypeInfo *t = this; t; t = t->Supertype.get()) {
            if (t == &type || (t->Name == type.Name && t->Owner == type.Owner)) {
                return true;
            }
        }
        return false;
    }
    // The method of this type a call resolved against a supertype's method runs (the override):
    // of the same parameters, and a function for a function (a procedure of the same name and
    // parameters is another method).
    const TMethod *Override(const QString &name, const QString &signature, bool function) const
    {
        auto it = Methods.find(name);
        if (it == Methods.end()) {
            return nullptr;
        }
        for (const TMethod &m : it->second) {
            if (m.Signature == signature && m.Sub && m.Sub->IsFunction == function) {
                return &m;
            }
        }
        return nullptr;
    }
    // a type of the schema that does not compile: using it is PLS-00905
    bool Invalid = false;

    bool IsCollection() const { return Kind == ckAssoc || Kind == ckNested || Kind == ckVarray; }
    bool IsCursor() const { return Kind == ckRefCursor || Kind == ckCursor; }
    int FieldIndex(const QString &name) const;
};

inline const TPlTypeInfo *PlCompositeInfo(const TPlVarType &t)
{
    return t.Kind == TPlTypeKind::tkComposite ? t.Composite.get() : nullptr;
}

struct TPlRecord : TPlComposite {
    TPlTypeInfoPtr Type;
    std::vector<TPlValue> Values;
    std::shared_ptr<TPlComposite> Clone() const override;
};

struct TPlCollection : TPlComposite {
    TPlTypeInfoPtr Type;
    std::map<qint64, TPlValue> Items;  // integer subscripts
    std::map<QString, TPlValue> Named;  // INDEX BY VARCHAR2
    qint64 Size = 0;  // nested tables and varrays: elements allocated, deleted ones included
    std::shared_ptr<TPlComposite> Clone() const override;
    qint64 Count() const { return Type->IndexByString ? qint64(Named.size()) : qint64(Items.size()); }
};

// An explicit cursor or a cursor variable. Cursor variables share one of these.
struct TPlCursor : TPlComposite {
    std::shared_ptr<TStatement> Stmt;
    bool IsOpen = false;
    qint64 RowCount = 0;
    int Found = -1;  // -1 before the first fetch
    TPlTypeInfoPtr RowType;  // a record of the open query's columns
    std::shared_ptr<TPlComposite> Clone() const override;
};

// A fresh value for a variable of a composite type (a record of NULL fields, an empty
// associative array, a closed cursor; NULL for nested tables and varrays).
void PlInitComposite(TPlExec &x, TPlValue &slot, const TPlVarType &type);
// A record type made of a statement's result columns.
// Object and collection columns take their PL/SQL types through the session (host), when given.
TPlTypeInfoPtr PlRowTypeOf(const TStatement &stmt, TSessionImpl *host = nullptr);
// The fields of a %ROWTYPE record type, read through the session (null when they cannot be).
TPlTypeInfoPtr PlResolveRowTypeIn(TSessionImpl &session, const TPlTypeInfo &info);
// The record made from the current row of a statement.
TPlValue PlRecordFromRow(const TStatement &stmt, const TPlTypeInfoPtr &type);

// A target: a variable or bind with a path of fields and subscripts.
struct TCLValue {
    int Up = 0;
    int Slot = -1;
    QString Bind;      // a host bind instead of a variable
    TPlExternalVarPtr External;  // a variable of a stored package instead (PKG.V)
    TPlVarType Type;   // declared type of the variable
    struct TStep {
        QString Field;    // record field, or
        TCExprPtr Index;  // collection subscript
    };
    std::vector<TStep> Steps;
    // The value named; writing makes missing elements and records. type receives the declared
    // type of what was found.
    TPlValue *Resolve(TPlExec &x, bool write, TPlVarType *type);
    // The same from a value held by the caller (a function result) instead of the variable.
    TPlValue *Walk(TPlExec &x, TPlValue *start, bool write, TPlVarType *type);
    void Store(TPlExec &x, TPlValue &&v);
    TPlValue Read(TPlExec &x)
    {
        const TPlValue &v = *Resolve(x, false, nullptr);
        return PlIsLocator(v) ? PlLobValue(x, v) : v;
    }
};

// A node's kept statement taken for one run of the node. While that statement runs further up
// the stack (the code called itself through a function in the statement), the run gets a
// statement of its own: the kept one, bound and stepped again from inside its own step, would
// hand the outer run the inner run's rows and drop what SQLite held for the outer one.
class TPlStmtRun {
public:
    TPlStmtRun() = default;
    TPlStmtRun(const TPlStmtRun &) = delete;
    TPlStmtRun &operator=(const TPlStmtRun &) = delete;
    ~TPlStmtRun()
    {
        if (FBusy) {
            *FBusy = false;
        }
    }
    // True when this run may use the node's kept statement (then marked taken until the run ends).
    bool TakeKept(bool &busy)
    {
        if (busy) {
            return false;
        }
        busy = true;
        FBusy = &busy;
        return true;
    }
    std::shared_ptr<TStatement> Own;  // the run's own statement, when the kept one was taken

private:
    bool *FBusy = nullptr;
};

// A SQL statement of the code, with its PL/SQL references as binds.
struct TCSqlText {
    QString Sql;
    std::vector<std::pair<QString, TCExprPtr>> Ins;
    std::vector<std::unique_ptr<TCLValue>> Into;  // SELECT INTO targets
    bool BulkInto = false;
    std::vector<std::pair<QString, std::unique_ptr<TCLValue>>> Returning;  // RETURNING INTO
    bool BulkReturning = false;
    // SELECT INTO with a LOB target: the query gives the row's ROWID as its last column, so that
    // the target gets a locator of the stored LOB (Writable with FOR UPDATE). RETURNING INTO with
    // a LOB target: LobReturning is the bind of the returned ROWID, LobColumns the column each
    // returned expression names (empty for an expression).
    bool LobRowid = false;
    bool LobForUpdate = false;
    QString LobReturning;
    QStringList LobColumns;
    QString PlainSql;  // the statement without the ROWID, for a query it does not fit
    std::shared_ptr<TStatement> Stmt;  // prepared on first use
    QString StmtIntervals;             // the typed binds Stmt was prepared for (PlTypedBindKinds)
    bool StmtBusy = false;             // Stmt is taken by a run of this node (TPlStmtRun)
    // Prepares (once, again when the binds' interval kinds change) and binds the current values;
    // the statement is not run. It is the run's until run ends.
    TStatement &Prepare(TPlExec &x, TPlStmtRun &run);
    TStatement &BindRun(TStatement &st, const std::vector<TPlValue> &values);
    // Runs a statement that is not a cursor: fetches INTO, fills RETURNING targets, sets
    // SQL%ROWCOUNT.
    void Run(TPlExec &x);
};

// An explicit cursor's definition; its parameters live in the frame that declares it.
struct TCCursorDef {
    QString Name;
    std::unique_ptr<TCSqlText> Query;
    TPlTypeInfoPtr ReturnRow;  // CURSOR c RETURN record type: the rows' fields (by position)
    struct TParam {
        QString Name;
        int Slot = 0;
        TPlVarType Type;
        TCExprPtr Default;
    };
    std::vector<TParam> Params;
};

// The signature of a parameter type for telling method overloads apart.
QString PlTypeSignature(const TPlVarType &t);
int PlClassOfType(const TPlVarType &t);
// A record, collection or object (not a cursor).
bool PlIsCompositeType(const TPlVarType &t);
// What overload resolution knows of the type of an argument or of a parameter.
struct TPlTypeShape {
    int Class = 0;  // 1 numeric, 2 character, 3 BOOLEAN, 4 datetime, 5 record, collection or object; 0 unknown
    // datetimes: otDate, otTimestamp, otTimestampTZ, otTimestampLTZ, the intervals; character
    // and LOB types: otVarchar2, otClob, otNClob, otBlob
    TOraTypeCode Code = TOraTypeCode::otUnknown;
    int NumberRank = 1;                  // 0 PLS_INTEGER, 1 NUMBER, 2 BINARY_FLOAT, 3 BINARY_DOUBLE
    TPlTypeInfoPtr Info;                 // a record, collection or object type when known
    QString TypeName;                    // OWNER.NAME of a schema type (parameters of stored units)
    bool Null = false;                   // the literal NULL
};
TPlTypeShape PlShapeOf(const TPlVarType &t);
TPlTypeShape PlShapeOf(const TPlExternalParam &p);
// The shape of a value as it runs (a method chosen when the call runs), and how far it is from a
// parameter's type: PlOverloadDistance, a conversion between text and a number or a datetime
// PlConversionDistance, -1 for another kind of scalar.
TPlTypeShape PlShapeOfValue(const TPlValue &v);
int PlValueDistance(const TPlTypeShape &arg, const TPlTypeShape &param);
// The shape of a value of a SQL type (a column, a built-in's result, a CAST).
TPlTypeShape PlShapeOfSql(const TOraType &t);
// Whether two parameters' types tell a NULL argument nothing: both take it as well (PLS-00307).
bool PlShapesTakeNullAlike(const TPlTypeShape &a, const TPlTypeShape &b);
// How far an argument is from a parameter's type, as Oracle ranks overloads: 0 the same type,
// more for a supertype further up, a datetime or numeric type further along the conversions
// PL/SQL tries, a CLOB for a VARCHAR2; -1 when the argument cannot be passed at all (an object
// of an unrelated type, a collection to a LOB). 0 too when too little is known to tell.
int PlOverloadDistance(const TPlTypeShape &arg, const TPlTypeShape &param);
// What an implicit conversion between type families costs in PlOverloadDistance: more than any
// step within one family.
constexpr int PlConversionDistance = 20;
// Whether two parameters are of different object or collection types of the schema: a NULL
// argument fits both (PLS-00307 when nothing else tells the overloads apart).
bool PlShapesDiffer(const TPlTypeShape &a, const TPlTypeShape &b);
// The fields named of what source gives (a record or object).
TCExprPtr PlFieldsOf(TCExprPtr source, const QStringList &fields);
// The object and collection types of SYS every schema sees (ANYDATA, ANYTYPE, the ODCI lists,
// the JSON types); null for other names. PlsqlBuiltinTypes.cpp, PlsqlJsonTypes.cpp.
TPlTypeInfoPtr PlsqlBuiltinObjectType(const QStringList &parts);
TPlTypeInfoPtr PlsqlJsonObjectType(const QString &name);
const TPlTypeInfoPtr &PlAnyDataType();
// Adds a method written in C++ to a built-in type: SELF (IN for a function, IN OUT otherwise;
// none for a static method) and then params; a constructor is called as a procedure on SELF.
void PlAddNativeMethod(TPlTypeInfo &info, const QString &name, TPlMethodKind kind, bool function,
                       std::vector<TPlExternalParam> params, decltype(TPlExternalSub::Invoke) invoke);
// The constructor of a nested table or varray type.
TCExprPtr PlMakeConstructor(const TPlTypeInfoPtr &type, std::vector<TCExprPtr> args);
// Compares two objects through the MAP or ORDER method of their type; false when the result is
// NULL. PLS-00526 for a type that has neither.
bool PlCompareObjects(TPlExec &x, const TPlValue &a, const TPlValue &b, int *result);
// = of two nested tables (PlsqlCollections.cpp): 1 equal, 0 not, -1 unknown (NULL elements);
// -1 too when a value is no collection.
int PlCollectionsEqual(TPlExec &x, const TPlValue &a, const TPlValue &b);
// A method call compiled as an expression, made a statement; null when e is no method call.
TCStmtPtr PlMethodStatement(TCExprPtr &e);

// Fills INTO targets from a row (several scalars, or one record).
void PlStoreRow(TPlExec &x, const std::vector<std::unique_ptr<TCLValue>> &into, const TStatement &stmt,
                const TPlTypeInfoPtr &rowType);
// Fills BULK COLLECT targets with up to limit rows (limit < 0: all); returns the rows fetched.
qint64 PlBulkFetch(TPlExec &x, const std::vector<std::unique_ptr<TCLValue>> &into, TStatement &stmt, qint64 limit,
                   TPlTypeInfoPtr &rowType, bool *exhausted);
// Runs a statement in the code and turns engine errors into PL/SQL exceptions.
[[noreturn]] void PlRaiseEngineError(const EEngineError &e);
// The kind of each bound value as SQL must read it: 'D' an INTERVAL DAY TO SECOND, 'Y' an
// INTERVAL YEAR TO MONTH, 'A' a DATE, 'T' a TIMESTAMP, 'Z' a TIMESTAMP WITH TIME ZONE, '-'
// anything else; empty when none is a datetime or an interval.
QString PlTypedBindKinds(const std::vector<TPlValue> &values);
// The statement with each placeholder that receives a datetime or an interval (kinds as above;
// the n-th distinct bind name of the text takes kinds[n]) cast to its type, unless the text casts
// a DATE or an interval already: the value reaches SQL as its stored encoding, which SQL would
// take for text or a number. A timestamp is read from its encoding even inside a CAST.
QString PlCastTypedBinds(const QString &sql, const QString &kinds);
// The statement with placeholders rewritten: Rewrite gets the placeholder's token index in the
// lexed text and the number of its distinct name in order of first use (the n-th distinct name
// takes the n-th value), and gives the text that stands in its place, or nothing to keep it.
QString PlRewriteBinds(const QString &sql, const TLexResult &lex,
                       const std::function<QString(size_t token, qsizetype n)> &Rewrite);
// What a value of PlTypedBindKinds binds as: a timestamp as its encoding (with its fraction and
// zone), which the placeholder PlCastTypedBinds wrote reads; other values as ToVariant.
QVariant PlTypedBindValue(const TPlValue &v);
// The text of a dynamic SQL statement with its placeholders named apart when a name repeats, so
// that each is bound by position as Oracle binds them (PlsqlDynamicSql.cpp).
QString PlPositionalBinds(const QString &sql);
// Dynamic SQL: TABLE(:x) whose value is a collection of a schema type of objects reads as
// TABLE(CAST(:x AS type)), so that the elements' attributes are its columns as in static SQL.
QString PlCastCollectionBinds(const QString &sql, const std::vector<TPlValue> &values);

// ---------------------------------------------------------------------------------------------
// Compiler

struct ECompile {
    int Offset;
    int Number;
    QString Text;
    QString Facility = QStringLiteral("PLS");
};

struct TPlOutTarget;

struct TPlSymbol {
    enum TKind { syVar, syConst, syException, sySubprogram, syType } Kind = syVar;
    int Level = 0;
    int Slot = 0;
    TPlVarType Type;
    int ExcCode = 0;
    int ExcId = 0;
    std::vector<TCSubprogram *> Overloads;
    std::shared_ptr<TPlTypeInfo> TypeInfo;  // syType
};

class TPlCompiler {
public:
    explicit TPlCompiler(const QString &text);
    ~TPlCompiler();

    std::vector<std::unique_ptr<TCSubprogram>> Subprograms;
    int NextExcId = 1;
    int NextLabelId = 1;
    // Stored code, built-ins and tables (a built-ins-only resolver when null).
    TPlsqlResolver *Resolver = nullptr;
    // When set, a statement that fails to compile is recorded here and compiling goes on.
    std::vector<ECompile> *Errors = nullptr;
    // Set while compiling a package's own declarations: "OWNER.PACKAGE."
    QString PackagePrefix;
    // Set while compiling a method of an object type: SELF's type and the level of its frame,
    // so that attributes and methods are found without "SELF.".
    TPlTypeInfoPtr SelfType;
    int SelfLevel = -1;
    // A call compiled as a statement (object methods that are procedures).
    bool WantProcedure = false;
    // The slot of the collection PIPE ROW fills in the pipelined function being compiled; -1
    // outside one.
    int PipeSlot = -1;
    TPlVarType PipeType;

    TPlsqlResolver &Names();
    int ClassOf(const TExprNode *e);
    bool IsLobArg(const TExprNode *e);
    // What the compiler knows of an argument's type, to rank overloads (PlOverloadDistance).
    TPlTypeShape ShapeOf(const TExprNode *e);
    // The declared type of a field or element reached through a variable (r.f, v(i).f, an
    // attribute of SELF) or of what a method of an object returns (o.m(..), o.f.m, o.m(..).n);
    // false when it is none of them or the type is not known.
    bool PathType(const TExprNode *e, TPlVarType *type, int depth = 0);
    TCExprPtr CompileExternal(const std::vector<TPlExternalSubPtr> &subs, const std::vector<TFunctionArg> *args,
                              int offset, bool asStatement);
    bool ResolveOutTarget(const TExprNode *e, TPlOutTarget &target);
    TPlExternalVarPtr PlExternalException(const std::vector<TIdent> &name)
    {
        QStringList parts;
        for (const TIdent &i : name) {
            parts << i.Name;
        }
        TPlExternalVarPtr v = Names().FindVariable(parts);
        return v && v->IsException ? v : nullptr;
    }

    struct TScope {
        std::unordered_map<QString, TPlSymbol> Names;
        std::unordered_map<QString, int> Labels;
        // Names that qualify this scope's declarations: the subprogram's name, the block's labels.
        QStringList Qualifiers;
    };
    // Qualifiers of the next block's own scope (set just before compiling it).
    QStringList NextBlockQualifiers;
    struct TLevel {
        std::vector<TScope> Scopes;
        int SlotCount = 0;
        std::shared_ptr<TPlDebugSymbols> Symbols = std::make_shared<TPlDebugSymbols>();
    };
    // Lines of the statements compiled, for the debugger's line map.
    std::vector<int> ExecLines;
    std::vector<TLevel> Levels;

    int LineOf(int offset) const
    {
        if (!FLines) {
            FLines = std::make_unique<TPlsqlLineIndex>(FText);
        }
        int line = 1;
        int col = 1;
        FLines->LineColumn(offset, line, col);
        return line;
    }
    mutable std::unique_ptr<TPlsqlLineIndex> FLines;
    [[noreturn]] void Fail(int offset, int number, const QString &text) const
    {
        throw ECompile{offset, number, text};
    }

    const TPlSymbol *Find(const QString &name, int *up) const
    {
        for (int l = int(Levels.size()) - 1; l >= 0; --l) {
            const auto &scopes = Levels[size_t(l)].Scopes;
            for (int s = int(scopes.size()) - 1; s >= 0; --s) {
                auto it = scopes[size_t(s)].Names.find(name);
                if (it != scopes[size_t(s)].Names.end()) {
                    *up = int(Levels.size()) - 1 - l;
                    return &it->second;
                }
            }
        }
        return nullptr;
    }
    // A pseudo-column or STANDARD function without arguments (LEVEL, ROWID, USER, UID ..) unless a
    // declaration of the code takes its name: in PL/SQL a declared name wins.
    bool IsPseudo(const TColumnRefExpr &c) const
    {
        if (c.Pseudo == TPseudoColumn::pcNone) {
            return false;
        }
        int up = 0;
        return c.Parts.size() != 1 || c.Parts[0].Quoted || Find(c.Parts[0].Name, &up) == nullptr;
    }
    // While a package compiles: a declaration of its own named PKG.NAME or OWNER.PKG.NAME.
    const TPlSymbol *FindOwnMember(const QStringList &parts) const
    {
        if (PackagePrefix.isEmpty() || parts.size() < 2 || parts.size() > 3 || Levels.empty()) {
            return nullptr;
        }
        const QStringList own = PackagePrefix.chopped(1).split(QLatin1Char('.'));  // OWNER, PKG
        const bool named = parts.size() == 2 ? parts[0] == own.back()
                                             : own.size() == 2 && parts[0] == own[0] && parts[1] == own[1];
        if (!named) {
            return nullptr;
        }
        const auto &scopes = Levels.front().Scopes;
        for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
            auto found = it->Names.find(parts.last());
            if (found != it->Names.end()) {
                return &found->second;
            }
        }
        return nullptr;
    }
    // A variable or constant named with what declares it: SUB.NAME in subprogram SUB, LBL.NAME in
    // the block labelled LBL, PKG.NAME or OWNER.PKG.NAME in package PKG. A first part that is
    // itself a variable or constant keeps its meaning (a record and its field). *used is how many
    // leading parts name the symbol.
    const TPlSymbol *FindQualified(const std::vector<TIdent> &parts, int *up, size_t *used) const
    {
        if (parts.size() < 2) {
            return nullptr;
        }
        int up0 = 0;
        if (const TPlSymbol *s = Find(parts[0].Name, &up0);
            s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
            return nullptr;
        }
        auto isData = [](const TPlSymbol &s) { return s.Kind == TPlSymbol::syVar || s.Kind == TPlSymbol::syConst; };
        for (int l = int(Levels.size()) - 1; l >= 0; --l) {
            const auto &scopes = Levels[size_t(l)].Scopes;
            for (int i = int(scopes.size()) - 1; i >= 0; --i) {
                const TScope &scope = scopes[size_t(i)];
                if (!scope.Qualifiers.contains(parts[0].Name)) {
                    continue;
                }
                auto it = scope.Names.find(parts[1].Name);
                if (it != scope.Names.end() && isData(it->second)) {
                    *up = int(Levels.size()) - 1 - l;
                    *used = 2;
                    return &it->second;
                }
            }
        }
        for (size_t n = qMin<size_t>(3, parts.size()); n >= 2; --n) {
            QStringList names;
            for (size_t i = 0; i < n; ++i) {
                names << parts[i].Name;
            }
            if (const TPlSymbol *s = FindOwnMember(names); s && isData(*s)) {
                *up = int(Levels.size()) - 1;
                *used = n;
                return s;
            }
        }
        return nullptr;
    }
    int FindLabel(const QString &name) const
    {
        const auto &scopes = Levels.back().Scopes;
        for (int s = int(scopes.size()) - 1; s >= 0; --s) {
            auto it = scopes[size_t(s)].Labels.find(name);
            if (it != scopes[size_t(s)].Labels.end()) {
                return it->second;
            }
        }
        return -1;
    }
    // A slot of the frame being compiled; a named one is listed for the debugger.
    int NewSlot(const QString &name = QString())
    {
        const int slot = Levels.back().SlotCount++;
        if (!name.isEmpty()) {
            Levels.back().Symbols->Names.emplace_back(name, slot);
        }
        return slot;
    }
    TPlSymbol &Declare(const TIdent &name)
    {
        auto &names = Levels.back().Scopes.back().Names;
        if (names.count(name.Name)) {
            auto &sym = names[name.Name];
            if (sym.Kind != TPlSymbol::sySubprogram) {
                Fail(name.Offset, 371, QStringLiteral("at most one declaration for '%1' is permitted").arg(name.Name));
            }
            return sym;
        }
        return names[name.Name];
    }

    TPlVarType TypeOf(const TTypeSpec &t)
    {
        TPlVarType v;
        // XMLTYPE values are their text (PlsqlXmlTypes.cpp)
        if (t.Name == QLatin1String("XMLTYPE") && t.Attribute.isEmpty() && t.Middle.IsEmpty() &&
            (t.Schema.IsEmpty() || t.Schema.Name == QLatin1String("SYS"))) {
            v.Kind = TPlTypeKind::tkString;
            v.Code = TOraTypeCode::otXmlType;
            return v;
        }
        if (t.IsRef && t.Attribute.isEmpty()) {
            // a REF is the row's reference as SQL gives it; the type it names is not loaded (an
            // object type may hold a REF to itself)
            v.Kind = TPlTypeKind::tkString;
            v.Code = TOraTypeCode::otRef;
            v.RefTo = (t.Schema.IsEmpty() ? QString() : QStringLiteral("\"%1\".").arg(t.Schema.Name)) +
                      QStringLiteral("\"%1\"").arg(t.TypeIdent.Name);
            return v;
        }
        if (CompositeTypeOf(t, &v)) {
            return v;
        }
        TTypeSpec standard;
        bool notNull = false;
        if (PlStandardSubtype(t, &standard, &notNull)) {
            v = TypeOf(standard);
            v.NotNull = v.NotNull || notNull;
            return v;
        }
        const QString &n = t.Name;
        if (!t.Attribute.isEmpty()) {
            if (t.Attribute == QLatin1String("TYPE") && t.Schema.IsEmpty()) {
                int up = 0;
                const TPlSymbol *s = Find(t.TypeIdent.Name, &up);
                if (s && (s->Kind == TPlSymbol::syVar || s->Kind == TPlSymbol::syConst)) {
                    TPlVarType r = s->Type;
                    r.NotNull = false;
                    return r;
                }
            }
            Fail(t.Offset, 999, QStringLiteral("implementation restriction (may be temporary) %%%1 on a table column needs a session").arg(t.Attribute));
        }
        if (n == QLatin1String("PLS_INTEGER") || n == QLatin1String("BINARY_INTEGER") ||
            n == QLatin1String("NATURAL") || n == QLatin1String("POSITIVE") ||
            n == QLatin1String("SIMPLE_INTEGER") || n == QLatin1String("NATURALN") ||
            n == QLatin1String("POSITIVEN") || n == QLatin1String("SIGNTYPE")) {
            v.Kind = TPlTypeKind::tkInt;
            if (n.startsWith(QLatin1String("NATURAL")) || n.startsWith(QLatin1String("POSITIVE")) || n == QLatin1String("SIGNTYPE")) {
                v.HasRange = true;
                v.RangeLow = n.startsWith(QLatin1String("NATURAL")) ? 0 : n == QLatin1String("SIGNTYPE") ? -1 : 1;
                v.RangeHigh = n == QLatin1String("SIGNTYPE") ? 1 : 2147483647;
            }
            if (n.endsWith(QLatin1String("N")) && n != QLatin1String("SIGNTYPE")) {
                v.NotNull = true;
            }
            if (n == QLatin1String("SIMPLE_INTEGER")) {
                v.NotNull = true;
                v.Wraps = true;
            }
        } else if (n == QLatin1String("NUMBER") || n == QLatin1String("INTEGER") || n == QLatin1String("INT") ||
                   n == QLatin1String("SMALLINT") || n == QLatin1String("FLOAT") || n == QLatin1String("DECIMAL") ||
                   n == QLatin1String("NUMERIC") || n == QLatin1String("REAL") ||
                   n == QLatin1String("DOUBLE PRECISION") || n == QLatin1String("BINARY_DOUBLE") ||
                   n == QLatin1String("BINARY_FLOAT")) {
            v.Kind = TPlTypeKind::tkNumber;
            if (n == QLatin1String("INTEGER") || n == QLatin1String("INT") || n == QLatin1String("SMALLINT")) {
                v.Scale = 0;
                v.Precision = t.Precision.value_or(0);
            }
            if ((t.Precision || t.PrecisionStar) && (n == QLatin1String("NUMBER") || n == QLatin1String("DECIMAL") ||
                                                     n == QLatin1String("NUMERIC"))) {
                v.Precision = t.Precision.value_or(38);
                v.Scale = t.Scale.value_or(0);
            }
            if (n == QLatin1String("BINARY_DOUBLE")) {
                v.Code = TOraTypeCode::otBinaryDouble;
            } else if (n == QLatin1String("BINARY_FLOAT")) {
                v.Code = TOraTypeCode::otBinaryFloat;
            }
        } else if (n == QLatin1String("VARCHAR2") || n == QLatin1String("VARCHAR") || n == QLatin1String("CHAR") ||
                   n == QLatin1String("NVARCHAR2") || n == QLatin1String("NCHAR") || n == QLatin1String("STRING") ||
                   n == QLatin1String("LONG") || n == QLatin1String("CLOB") || n == QLatin1String("NCLOB")) {
            v.Kind = TPlTypeKind::tkString;
            v.Length = t.Length.value_or(0);
            if (n == QLatin1String("CLOB") || n == QLatin1String("NCLOB")) {
                v.Lob = n == QLatin1String("CLOB") ? 1 : 2;
                v.Length = 0;
            }
        } else if (n == QLatin1String("BLOB") || n == QLatin1String("BFILE")) {
            v.Lob = n == QLatin1String("BLOB") ? 3 : 4;
        } else if (n == QLatin1String("RAW") || n == QLatin1String("LONG RAW")) {
            v.SqlCode = TOraTypeCode::otRaw;
        } else if (n == QLatin1String("BOOLEAN")) {
            v.Kind = TPlTypeKind::tkBool;
        } else if (n == QLatin1String("DATE") || n.startsWith(QLatin1String("TIMESTAMP")) ||
                   n.startsWith(QLatin1String("INTERVAL"))) {
            v.Kind = TPlTypeKind::tkDate;
            v.Code = n == QLatin1String("DATE")                             ? TOraTypeCode::otDate
                     : n.endsWith(QLatin1String("LOCAL TIME ZONE"))         ? TOraTypeCode::otTimestampLTZ
                     : n.endsWith(QLatin1String("TIME ZONE"))               ? TOraTypeCode::otTimestampTZ
                     : n.startsWith(QLatin1String("TIMESTAMP"))             ? TOraTypeCode::otTimestamp
                     : n.contains(QLatin1String("DAY"))                     ? TOraTypeCode::otIntervalDS
                                                                            : TOraTypeCode::otIntervalYM;
            if (v.Code == TOraTypeCode::otIntervalDS || v.Code == TOraTypeCode::otIntervalYM) {
                // leading and fractional precision: DAY(2) TO SECOND(6), YEAR(2) by default
                v.Precision = t.Precision.value_or(2);
                v.Scale = v.Code == TOraTypeCode::otIntervalDS ? t.FractionalPrecision.value_or(6) : 0;
            }
        } else if (t.UserDefined) {
            Fail(t.Offset, 201, QStringLiteral("identifier '%1' must be declared").arg(t.Text.toUpper()));
        }
        return v;
    }

    // ---- expressions
    TCExprPtr CompileExpr(const TExprNode *e);
    TCExprPtr CompileCall(const TFunctionCallExpr *call, const std::vector<TIdent> &name, bool asStatement,
                          int offset);
    // SQL built-ins (PlsqlSqlFunctions.cpp): a call resolved from its arguments' types (by
    // ResolveFunction unless resolve is given), a pseudo-column, and LIKE, TRIM, CAST and EXTRACT
    // (null for other nodes). StaticSqlType gives an expression's type when the compiler knows it.
    // first, when given, is the compiled first argument (its type still comes from args[0])
    TCExprPtr CompileSqlBuiltin(const QString &name, std::vector<const TExprNode *> args, int offset,
                                std::function<TSqlCall(const QList<TOraType> &)> resolve = {}, TCExprPtr first = nullptr);
    TCExprPtr CompilePseudoColumn(const TColumnRefExpr &c, int offset);
    TCExprPtr CompileSqlForm(const TExprNode *e);
    bool StaticSqlType(const TExprNode *e, TOraType &type);
    std::unique_ptr<TCCall> CompileUserCall(const TPlSymbol &sym, int up, const std::vector<TFunctionArg> *args,
                                            int offset, bool asStatement);

    // ---- statements
    TCStmtPtr CompileStmt(const TPlStmt &s);
    static TCStmtPtr NullStatement();
    // Stored code: every table a SQL statement names must exist (ORA-00942 otherwise).
    void CheckTables(const TPlSqlStmt &s) { CheckTables(s.Statement.get()); }
    void CheckTables(const TNode *statement);
    // The columns of the tables and views a SQL statement reads (not the target of INSERT, whose
    // columns its VALUES cannot see): inside the statement a column wins over a PL/SQL variable.
    QSet<QString> ColumnsInScope(const TNode *statement);
    // The names and aliases of the tables a SQL statement names: T.X there is a column of T.
    QSet<QString> TableNamesInScope(const TNode *statement);
    // INSERT's column list, relative to the statement's text (from > to when there is none):
    // names there are columns whatever PL/SQL declares.
    std::pair<int, int> InsertColumnSpan(const TStatementNode *statement, int statementOffset) const
    {
        const auto *ins = statement ? statement->As<TInsertStmt>() : nullptr;
        if (!ins || ins->Columns.empty()) {
            return {1, 0};
        }
        return {ins->Columns.front().Offset - statementOffset,
                ins->Columns.back().Offset + ins->Columns.back().Length - statementOffset};
    }
    std::map<QString, QStringList> FColumnCache;
    // The labels of the statement lists being compiled, innermost last: where a GOTO may go.
    struct TGotoScope {
        std::map<QString, size_t> Labels;
        std::vector<const TCStmt *> Stmts;  // filled once the list is compiled
    };
    std::vector<std::shared_ptr<TGotoScope>> GotoScopes;
    QStringList AllLabels;  // every label of the unit, for telling an unreachable label from an unknown one
    TCStmtList CompileList(const TPlStmtList &list)
    {
        auto scope = std::make_shared<TGotoScope>();
        for (size_t i = 0; i < list.size(); ++i) {
            for (const TIdent &label : list[i]->Labels) {
                scope->Labels[label.Name] = i;
            }
        }
        GotoScopes.push_back(scope);
        struct TPop {
            std::vector<std::shared_ptr<TGotoScope>> &S;
            ~TPop() { S.pop_back(); }
        } pop{GotoScopes};
        TCStmtList out = CompileListItems(list);
        for (const TCStmtPtr &s : out) {
            scope->Stmts.push_back(s.get());
        }
        return out;
    }
    TCStmtList CompileListItems(const TPlStmtList &list)
    {
        TCStmtList out;
        out.reserve(list.size());
        for (const auto &s : list) {
            if (!Errors) {
                out.push_back(CompileStmt(*s));
                continue;
            }
            try {
                out.push_back(CompileStmt(*s));
            } catch (const ECompile &e) {
                Errors->push_back(e);
                if (e.Facility == QLatin1String("ORA")) {
                    Errors->push_back(ECompile{s->Offset, 0, QStringLiteral("PL/SQL: SQL Statement ignored"), QString()});
                } else if (e.Number != 103) {
                    Errors->push_back(ECompile{s->Offset, 0, QStringLiteral("PL/SQL: Statement ignored"), QString()});
                }
                out.push_back(NullStatement());
            }
        }
        return out;
    }
    std::unique_ptr<TCBlock> CompileBlock(const TPlBlock &b, bool ownScope = true);
    TCStmtPtr CompileSql(const TPlSqlStmt &s, int offset);
    void CompileDecls(const TPlDeclList &decls, TCBlock &block);
    void CompileSubprogramBody(TCSubprogram &sub, const TPlSubprogram &ast);

    // ---- records, collections, cursors, dynamic SQL (PlsqlData.cpp, PlsqlCursors.cpp,
    // PlsqlDynamicSql.cpp)
    bool CompositeTypeOf(const TTypeSpec &t, TPlVarType *out);
    void CompileTypeDecl(const TPlDecl &d);
    void CompileCursorDecl(const TPlDecl &d, TCBlock &block);
    std::unique_ptr<TCSqlText> CompileCursorQuery(const TPlDecl &d);
    // A variable of a record, collection or cursor type gets its value when the block starts.
    void DeclareComposite(int slot, const TPlVarType &type, TCBlock &block);
    // Expressions over composites: r.f, a(i), a.COUNT, a.EXISTS(i), t(1, 2), c%FOUND; null when
    // the expression is none of these.
    TCExprPtr CompileCompositeRef(const TExprNode *e);
    TCExprPtr CompileResultRef(const TFunctionCallExpr *call);
    // t(k => v, ..) of an associative array type, r(v, ..) / r(f => v, ..) of a record type
    TCExprPtr CompileQualified(const TPlTypeInfoPtr &type, const TFunctionCallExpr &call);
    // c%FOUND, .. (PKG.C%FOUND: qualifiers holds PKG)
    TCExprPtr CompileCursorAttr(const TIdent &name, const QStringList &qualifiers = {});
    // A target of :=, INTO, OUT: name, :bind, r.f, a(i), a(i).f, :t(i)
    // readOnly: the value itself is not changed (FETCH and CLOSE use an IN cursor parameter).
    std::unique_ptr<TCLValue> CompileTarget(const TExprNode *e, bool readOnly = false);
    // Statements: collection methods called as procedures (a.DELETE, a.EXTEND(2), a.TRIM)
    TCStmtPtr CompileCollectionCall(const TExprNode *e);
    TCStmtPtr CompileCursorLoop(const TPlLoopStmt &l, int labelId);
    TCStmtPtr CompileOpen(const TPlOpenStmt &s);
    TCStmtPtr CompileOpenFor(const TPlOpenForStmt &s);
    TCStmtPtr CompileFetch(const TPlFetchStmt &s);
    TCStmtPtr CompileClose(const TPlCloseStmt &s);
    TCStmtPtr CompileExecImmediate(const TPlExecImmediateStmt &s);
    TCStmtPtr CompileForall(const TPlForallStmt &s);
    // A SQL statement of the code with its PL/SQL references turned into binds; INTO and
    // RETURNING INTO targets compiled into Into / Returning.
    // query: the parsed query when the text is one without its statement (cursors, OPEN FOR)
    std::unique_ptr<TCSqlText> CompileSqlText(const QString &text, int offset, const TStatementNode *ast,
                                              const TNode *query = nullptr);
    TCStmtPtr CompileSqlStatement(const TPlSqlStmt &s);
    // The SQL forms with no PL/SQL evaluation of their own (interval expressions, AT TIME ZONE,
    // the SQL/JSON functions), run as SELECT expr FROM dual; null for other calls.
    TCExprPtr CompileSqlOnlyForm(const TFunctionCallExpr &call);
    // A literal SQL reads (INTERVAL '..' ..), run as SELECT literal FROM dual once; null when its
    // text is not at hand.
    TCExprPtr CompileSqlLiteral(const TExprNode *e);
    TCStmtPtr CompileCompositeAssign(const TPlAssignStmt &a);
    // PLS-00382 when value, a variable or a qualified expression of an associative array type, is
    // of another declared type than target, an associative array type.
    void CheckAssocSource(const TPlVarType &target, const TExprNode *value);
    void CheckNotNullSource(const TPlVarType &target, const TExprNode *value) const;
    // Object types (PlsqlObjects.cpp): a type of the schema, constructors, static and member
    // method calls; null when the expression is none of these.
    TPlTypeInfoPtr SchemaType(const QStringList &parts, int offset);
    TCExprPtr CompileObjectRef(const TExprNode *e, const std::vector<TIdent> &name, const TFunctionCallExpr *call);
    TCExprPtr CompileMethodCall(std::unique_ptr<TCLValue> self, const TPlTypeInfo &type, const QString &method,
                                const TFunctionCallExpr *call, int offset);
    // TREAT(v AS t), v IS [NOT] OF (..); null for other calls.
    TCExprPtr CompileObjectForm(const TFunctionCallExpr *call);
    // MEMBER OF, SUBMULTISET OF, IS [NOT] EMPTY, IS [NOT] A SET, MULTISET .., SET(), CARDINALITY
    // (PlsqlCollections.cpp); null for other calls.
    TCExprPtr CompileCollectionForm(const TFunctionCallExpr *call);
    // A member of what an expression gives (f(x).m(..), TREAT(..).a, (SELF AS t).m()).
    TCExprPtr CompileMemberOf(const TFunctionCallExpr *call);
    // XMLTYPE (PlsqlXmlTypes.cpp): whether an expression is an XMLTYPE value; a method of one and
    // the static CREATEXML as the SQL functions (null for other calls).
    bool IsXmlValue(const TExprNode *e);
    bool ReturnsXml(const std::vector<TIdent> &name);
    TCExprPtr CompileXmlMethod(const TExprNode *self, const QString &method, const TFunctionCallExpr *call, int offset);
    TCExprPtr CompileXmlStatic(const std::vector<TIdent> &name, const TFunctionCallExpr *call, int offset);
    // The object type a TREAT / IS OF / SELF AS names.
    TPlTypeInfoPtr ObjectTypeOf(const TExprNode *e);
    // SELF.attribute for an attribute named alone inside a method; false when name is none.
    bool SelfAttribute(const QString &name, TCLValue &lv, TPlVarType *type);
    void CompileMethodBody(TCSubprogram &sub, const TPlSubprogram &ast, const TPlTypeInfoPtr &self, bool isStatic);
    // Builds the target path of an expression; false when it is no variable, bind or path.
    bool BuildPath(const TExprNode *e, TCLValue &lv, TPlVarType *type);
    // An argument of a LOB routine (PlsqlLob.cpp): the locator a LOB variable holds, or one made
    // for a value (of type defaultType, a TPlLob::TLobType, unless its SQL type says BLOB).
    TCExprPtr CompileLobArg(const TExprNode *e, int defaultType);
    // BFILENAME(dir, file), EMPTY_CLOB() and EMPTY_BLOB() in PL/SQL; null for other calls.
    TCExprPtr CompileLobFunction(const QString &name, const TFunctionCallExpr *call);

private:
    const QString &FText;
};

}  // namespace engine
