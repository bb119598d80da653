#pragma once

// Syntax tree of PL/SQL: anonymous blocks and stored units.
//
// Expressions, types and embedded SQL statements are the SQL parser's nodes (engine/sql/Ast.h):
// the PL/SQL parser drives TSqlParser over the same tokens. Cursor attributes (c%FOUND,
// SQL%ROWCOUNT) come out of the expression parser as one-part column references whose name
// holds the '%' ("C%FOUND"), since the SQL grammar has no such operator.

#include "engine/sql/Ast.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace engine {

struct TPlStmt;
struct TPlBlock;
struct TPlSubprogram;
using TPlStmtPtr = std::unique_ptr<TPlStmt>;
using TPlStmtList = std::vector<TPlStmtPtr>;

// ---------------------------------------------------------------------------------------------
// Declarations

enum class TPlParamMode { pmIn, pmOut, pmInOut };

struct TPlParam {
    TIdent Name;
    TPlParamMode Mode = TPlParamMode::pmIn;
    bool NoCopy = false;
    TTypeSpec Type;
    TExprPtr Default;  // DEFAULT x or := x; null when none
};

enum class TPlTypeDefKind {
    tdRecord,        // RECORD (f type, ...)
    tdAssocArray,    // TABLE OF t INDEX BY k
    tdNestedTable,   // TABLE OF t
    tdVarray,        // VARRAY(n) OF t
    tdRefCursor,     // REF CURSOR [RETURN t]
    tdObject,        // CREATE TYPE .. AS OBJECT
    tdSubtype,       // SUBTYPE s IS t
};

struct TPlField {
    TIdent Name;
    TTypeSpec Type;
    bool NotNull = false;
    TExprPtr Default;
};

struct TPlTypeDef {
    TPlTypeDefKind Kind = TPlTypeDefKind::tdRecord;
    std::vector<TPlField> Fields;  // record fields, object attributes
    TTypeSpec ElementType;         // collections, subtype base, ref cursor RETURN type
    bool HasElementType = false;
    bool ElementNotNull = false;
    // SUBTYPE s IS t RANGE low .. high
    bool HasRange = false;
    qint64 RangeLow = 0;
    qint64 RangeHigh = 0;
    TTypeSpec IndexType;           // INDEX BY
    int Limit = 0;                 // VARRAY(n)
    // Object types: methods declared in the type.
    std::vector<std::unique_ptr<TPlSubprogram>> Methods;
    // CREATE TYPE t UNDER s: the supertype (Name empty for a root type)
    TObjectName Supertype;
    bool Final = true;          // [NOT] FINAL
    bool Instantiable = true;   // [NOT] INSTANTIABLE
};

enum class TPlDeclKind {
    dkVariable,
    dkConstant,
    dkException,
    dkCursor,
    dkType,
    dkPragma,
    dkSubprogram,
};

struct TPlDecl {
    TPlDeclKind Kind = TPlDeclKind::dkVariable;
    TIdent Name;
    int Offset = 0;
    int Line = 0;
    int Column = 0;
    // variable / constant
    TTypeSpec Type;
    bool NotNull = false;
    TExprPtr Default;
    // cursor
    std::vector<TPlParam> Params;
    TQueryPtr Query;  // null for a cursor declared without its query (package spec)
    std::optional<TTypeSpec> ReturnType;
    // type
    std::unique_ptr<TPlTypeDef> TypeDef;
    // pragma: Name holds the pragma (AUTONOMOUS_TRANSACTION, EXCEPTION_INIT, ...)
    TExprList PragmaArgs;
    // nested subprogram
    std::unique_ptr<TPlSubprogram> Subprogram;
};
using TPlDeclList = std::vector<TPlDecl>;

// ---------------------------------------------------------------------------------------------
// Blocks and subprograms

struct TPlHandler {
    std::vector<TIdent> Exceptions;  // OTHERS as an identifier named OTHERS
    TPlStmtList Body;
    int Offset = 0;
    int Line = 0;
};

struct TPlBlock {
    TIdent Label;
    TPlDeclList Decls;
    TPlStmtList Body;
    std::vector<TPlHandler> Handlers;
    int Offset = 0;
    int Line = 0;
    int Column = 0;
    int EndLine = 0;
};

enum class TPlMethodKind { mkNone, mkMember, mkStatic, mkConstructor, mkMap, mkOrder };

struct TPlSubprogram {
    bool IsFunction = false;
    TIdent Name;
    std::vector<TPlParam> Params;
    std::optional<TTypeSpec> ReturnType;
    bool Deterministic = false;
    bool Pipelined = false;
    // PIPELINED USING [schema.]type: the rows come from the type's ODCITable methods (as written)
    QString PipelinedUsing;
    bool ReturnSelfAsResult = false;
    TPlMethodKind Method = TPlMethodKind::mkNone;
    // Methods: [NOT] OVERRIDING, [NOT] FINAL, [NOT] INSTANTIABLE, and an explicit SELF parameter
    // (taken out of Params; its mode replaces the implicit one)
    bool Overriding = false;
    bool FinalMethod = false;
    bool Instantiable = true;
    bool ExplicitSelf = false;
    TPlParamMode SelfMode = TPlParamMode::pmIn;
    bool SelfNoCopy = false;  // SELF IN OUT NOCOPY: the caller's object itself, not a copy
    // Null for a forward declaration or a declaration in a package or type specification.
    std::unique_ptr<TPlBlock> Block;
    int Offset = 0;
    int Line = 0;
    int Column = 0;
};

enum class TPlUnitKind {
    ukBlock,
    ukProcedure,
    ukFunction,
    ukPackage,
    ukPackageBody,
    ukTrigger,
    ukType,
    ukTypeBody,
};

enum class TPlTriggerTiming { ttBefore, ttAfter, ttInsteadOf };

struct TPlTrigger {
    TPlTriggerTiming Timing = TPlTriggerTiming::ttBefore;
    bool OnInsert = false;
    bool OnDelete = false;
    bool OnUpdate = false;
    std::vector<TIdent> UpdateColumns;  // UPDATE OF a, b
    TObjectName Table;
    TIdent NewName;  // REFERENCING NEW AS n (default NEW)
    TIdent OldName;
    bool ForEachRow = false;
    TExprPtr When;  // may be null
    bool Enabled = true;
    // DDL and database-event triggers (ON SCHEMA / ON DATABASE): the events as written, upper
    // case with single spaces ("CREATE", "ASSOCIATE STATISTICS", "SERVERERROR"), in order.
    QStringList SystemEvents;
    bool OnDatabase = false;
    bool OnSchema = false;  // Table holds [schema.]SCHEMA
    bool IsSystem() const { return OnDatabase || OnSchema; }
};

struct TPlUnit {
    TPlUnitKind Kind = TPlUnitKind::ukBlock;
    bool OrReplace = false;
    std::optional<bool> Editionable;
    TObjectName Name;  // empty for a block
    // The unit's text as it is stored: from the unit type keyword ("PROCEDURE x ..") to the end,
    // for blocks the whole block. Lines and columns of all nodes count from UnitOffset.
    QString Text;
    int UnitOffset = 0;  // offset of Text in the statement
    // procedures, functions, triggers, blocks
    std::unique_ptr<TPlSubprogram> Subprogram;  // procedure/function (with its block)
    std::unique_ptr<TPlBlock> Block;            // block or trigger body, package body init
    // packages and types: the declarations of the spec or body
    TPlDeclList Decls;
    std::unique_ptr<TPlTypeDef> TypeDef;  // CREATE TYPE
    std::unique_ptr<TPlTrigger> Trigger;
    QString UnitTypeName() const;         // "PROCEDURE", "PACKAGE BODY", ...
};

// ---------------------------------------------------------------------------------------------
// Statements

enum class TPlStmtKind {
    skNull,
    skAssign,
    skIf,
    skCase,
    skLoop,
    skExit,
    skContinue,
    skReturn,
    skRaise,
    skCall,
    skSql,       // SELECT INTO, DML, COMMIT/ROLLBACK/SAVEPOINT, LOCK, SET TRANSACTION
    skBlock,
    skOpen,
    skOpenFor,
    skFetch,
    skClose,
    skExecImmediate,
    skForall,
    skPipeRow,
    skGoto,
};

struct TPlStmt {
    explicit TPlStmt(TPlStmtKind kind) : Kind(kind) {}
    virtual ~TPlStmt() = default;
    TPlStmt(const TPlStmt &) = delete;
    TPlStmt &operator=(const TPlStmt &) = delete;
    template <class T> T *As() { return Kind == T::StaticKind ? static_cast<T *>(this) : nullptr; }
    template <class T> const T *As() const
    {
        return Kind == T::StaticKind ? static_cast<const T *>(this) : nullptr;
    }
    const TPlStmtKind Kind;
    int Offset = 0;  // into the unit text
    int Line = 0;    // 1-based
    int Column = 0;  // 1-based
    std::vector<TIdent> Labels;  // <<label>> before the statement
};

template <TPlStmtKind K> struct TPlStmtOf : TPlStmt {
    static constexpr TPlStmtKind StaticKind = K;
    TPlStmtOf() : TPlStmt(K) {}
};

struct TPlNullStmt : TPlStmtOf<TPlStmtKind::skNull> {};

struct TPlAssignStmt : TPlStmtOf<TPlStmtKind::skAssign> {
    TExprPtr Target;  // name, rec.field, coll(i), coll(i).field, :bind
    TExprPtr Value;
};

struct TPlIfBranch {
    TExprPtr Condition;
    TPlStmtList Body;
};

struct TPlIfStmt : TPlStmtOf<TPlStmtKind::skIf> {
    std::vector<TPlIfBranch> Branches;  // IF and ELSIFs
    TPlStmtList Else;
    bool HasElse = false;
};

struct TPlCaseStmt : TPlStmtOf<TPlStmtKind::skCase> {
    TExprPtr Selector;  // null for a searched CASE
    std::vector<TPlIfBranch> Whens;
    TPlStmtList Else;
    bool HasElse = false;  // without ELSE, no match raises CASE_NOT_FOUND
};

enum class TPlLoopKind { lkBasic, lkWhile, lkForRange, lkForCursor };

struct TPlLoopStmt : TPlStmtOf<TPlStmtKind::skLoop> {
    TPlLoopKind LoopKind = TPlLoopKind::lkBasic;
    TExprPtr Condition;   // WHILE
    TIdent Index;         // FOR index / record
    bool Reverse = false;
    TExprPtr Low;
    TExprPtr High;
    TExprPtr Cursor;      // cursor name or call with arguments
    TQueryPtr Query;      // FOR r IN (SELECT ..)
    TPlStmtList Body;
    TIdent EndLabel;
};

struct TPlExitStmt : TPlStmtOf<TPlStmtKind::skExit> {
    TIdent Label;
    TExprPtr When;
};

struct TPlGotoStmt : TPlStmtOf<TPlStmtKind::skGoto> {
    TIdent Label;
};

struct TPlContinueStmt : TPlStmtOf<TPlStmtKind::skContinue> {
    TIdent Label;
    TExprPtr When;
};

struct TPlReturnStmt : TPlStmtOf<TPlStmtKind::skReturn> {
    TExprPtr Value;
};

struct TPlRaiseStmt : TPlStmtOf<TPlStmtKind::skRaise> {
    std::vector<TIdent> Name;  // empty: re-raise in a handler
};

struct TPlCallStmt : TPlStmtOf<TPlStmtKind::skCall> {
    TExprPtr Call;  // a TFunctionCallExpr or a TColumnRefExpr for a call without arguments
};

struct TPlSqlStmt : TPlStmtOf<TPlStmtKind::skSql> {
    TStatementPtr Statement;
    QString Text;  // the statement's text as written (without INTO for SELECT INTO)
    // INSERT INTO t VALUES r: the record (Statement is null, Text the statement up to VALUES);
    // the compiler writes the statement with the record's fields
    TExprPtr InsertRecord;
    // UPDATE t SET ROW = r [WHERE ..]: the record (Statement is null, Text the statement up to SET,
    // Tail what follows the record); the compiler writes SET with the record's fields
    TExprPtr UpdateRecord;
    QString Tail;
};

struct TPlBlockStmt : TPlStmtOf<TPlStmtKind::skBlock> {
    std::unique_ptr<TPlBlock> Block;
};

struct TPlOpenStmt : TPlStmtOf<TPlStmtKind::skOpen> {
    TExprPtr Cursor;  // name or call with arguments
};

struct TPlUsingBind {
    TPlParamMode Mode = TPlParamMode::pmIn;
    TExprPtr Value;
};

struct TPlOpenForStmt : TPlStmtOf<TPlStmtKind::skOpenFor> {
    TExprPtr Cursor;
    TQueryPtr Query;         // static
    TExprPtr DynamicSql;     // dynamic
    std::vector<TPlUsingBind> Using;
};

struct TPlFetchStmt : TPlStmtOf<TPlStmtKind::skFetch> {
    TExprPtr Cursor;
    TExprList Into;
    bool Bulk = false;
    TExprPtr Limit;
};

struct TPlCloseStmt : TPlStmtOf<TPlStmtKind::skClose> {
    TExprPtr Cursor;
};

struct TPlExecImmediateStmt : TPlStmtOf<TPlStmtKind::skExecImmediate> {
    TExprPtr Sql;
    TExprList Into;
    bool BulkInto = false;
    std::vector<TPlUsingBind> Using;
    TExprList ReturningInto;
    bool BulkReturning = false;
};

struct TPlForallStmt : TPlStmtOf<TPlStmtKind::skForall> {
    TIdent Index;
    TExprPtr Low;
    TExprPtr High;
    TExprPtr IndicesOf;  // INDICES OF coll / VALUES OF coll
    bool ValuesOf = false;
    bool SaveExceptions = false;
    TPlStmtPtr Statement;  // skSql or skExecImmediate
};

struct TPlPipeRowStmt : TPlStmtOf<TPlStmtKind::skPipeRow> {
    TExprPtr Value;
};

}  // namespace engine
