#pragma once

// Syntax tree of Oracle SQL as the parser builds it.
//
// Every node carries the offset and length of its source text in UTF-16 code units of the
// statement as given (QString index), so errors and the translator can point back at it.
// Nodes own their children through std::unique_ptr; a node's Kind tells its concrete type
// (use As<T>() / Is(kind) rather than dynamic_cast).
//
// Identifiers: unquoted names are folded to upper case by the lexer, quoted names keep their
// case; TIdent::Quoted says which, so the catalogue can tell "Emp" from EMP when it matters.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace engine {

enum class TNodeKind {
    // expressions
    nkLiteral,
    nkColumnRef,     // a, t.a, s.t.a, t.*, *, pseudo-columns, seq.NEXTVAL
    nkBind,          // :name, :1, :"Quoted", :NEW.col
    nkUnary,         // -x, +x, NOT x, PRIOR x, CONNECT_BY_ROOT x
    nkBinary,        // arithmetic, ||, comparisons, AND, OR
    nkIsNull,
    nkBetween,
    nkIn,
    nkLike,
    nkExists,
    nkSubquery,      // scalar subquery (or the operand of IN/ANY/EXISTS)
    nkQuantified,    // x = ANY (...), x > ALL (subquery)
    nkRow,           // (a, b) expression list
    nkFunctionCall,
    nkCase,
    nkCast,
    nkExtract,
    nkTrim,
    nkDefault,       // DEFAULT in VALUES / SET
    nkTypeRef,       // a data type standing as an expression (PL/SQL reuse)
    // queries
    nkSelect,        // one query block
    nkSetOperation,  // UNION [ALL] / INTERSECT / MINUS
    // FROM items
    nkTableName,
    nkDerivedTable,
    nkTableCollection,  // TABLE(expr)
    nkPivot,            // source PIVOT (..) / UNPIVOT (..)
    nkJsonTable,        // JSON_TABLE(doc, 'path' COLUMNS (..))
    nkXmlTable,         // XMLTABLE('path' PASSING doc COLUMNS (..))
    nkJoin,
    // statements: queries and DML
    nkSelectStmt,
    nkInsert,
    nkMultiInsert,
    nkUpdate,
    nkDelete,
    nkMerge,
    nkLockTable,
    // transaction and session control
    nkCommit,
    nkRollback,
    nkSavepoint,
    nkSetTransaction,
    nkAlterSession,
    nkAlterSystem,
    nkSetRole,
    nkSetConstraints,
    nkExplainPlan,
    nkCall,
    // DDL
    nkCreateTable,
    nkAlterTable,
    nkDrop,          // DROP <any object type>
    nkCreateIndex,
    nkAlterIndex,
    nkCreateView,
    nkCreateSequence,
    nkAlterSequence,
    nkCreateSynonym,
    nkCreateContext, // CREATE [OR REPLACE] CONTEXT
    nkComment,
    nkTruncate,
    nkRename,
    nkCreateUser,
    nkAlterUser,
    nkCreateRole,
    nkAlterRole,
    nkGrant,
    nkRevoke,
    nkPurge,
    nkFlashbackTable,
    nkPlsqlUnit,     // CREATE PROCEDURE/FUNCTION/PACKAGE/TRIGGER/TYPE, anonymous blocks
    nkAlterView,
    nkCreateDirectory,
    nkAnalyze,       // ANALYZE TABLE | INDEX | CLUSTER
    nkAlterSynonym,  // ALTER [PUBLIC] SYNONYM s COMPILE | EDITIONABLE | NONEDITIONABLE
    nkCreateOperator, // CREATE [OR REPLACE] OPERATOR .. BINDING .. USING
    nkCreateDbLink,  // CREATE [SHARED] [PUBLIC] DATABASE LINK
    nkProfile,       // CREATE | ALTER PROFILE .. LIMIT ..
    nkRestorePoint,  // CREATE [CLEAN] RESTORE POINT | DROP RESTORE POINT
    nkEdition,       // CREATE EDITION | DROP EDITION
    nkAssociateStatistics,  // ASSOCIATE STATISTICS WITH .. | DISASSOCIATE STATISTICS FROM ..
    nkAudit,         // AUDIT | NOAUDIT of statements, privileges or an object's operations
    nkCreateMView,   // CREATE MATERIALIZED VIEW (sql/AstMViews.h)
    nkAlterMView,    // ALTER MATERIALIZED VIEW
    nkMViewLog,      // CREATE | ALTER MATERIALIZED VIEW LOG
    nkCluster,       // CREATE | ALTER CLUSTER
    nkSchemaKind,    // CREATE | ALTER INDEXTYPE, DIMENSION, OUTLINE; ALTER JAVA (ddl/DdlSchemaKinds.cpp)
    nkStorageAdmin,  // tablespaces, data and temp files, rollback segments (sql/AstStorage.h)
};

struct TNode {
    explicit TNode(TNodeKind kind) : Kind(kind) {}
    virtual ~TNode() = default;
    TNode(const TNode &) = delete;
    TNode &operator=(const TNode &) = delete;

    bool Is(TNodeKind kind) const { return Kind == kind; }
    template <class T> T *As() { return Kind == T::StaticKind ? static_cast<T *>(this) : nullptr; }
    template <class T> const T *As() const
    {
        return Kind == T::StaticKind ? static_cast<const T *>(this) : nullptr;
    }
    int End() const { return Offset + Length; }

    const TNodeKind Kind;
    int Offset = 0;  // UTF-16 code units into the statement text
    int Length = 0;
};

// An identifier as written: Name is upper case when unquoted, as written when quoted.
struct TIdent {
    QString Name;
    bool Quoted = false;
    int Offset = -1;
    int Length = 0;
    bool IsEmpty() const { return Name.isEmpty(); }
};

// [schema.]name[@dblink]
struct TObjectName {
    TIdent Schema;  // empty when not given
    TIdent Name;
    QString DbLink;  // text after '@', empty when none
    int Offset = -1;
    int Length = 0;
};

// a.b.c as written (column lists of INSERT/UPDATE, COMMENT ON COLUMN, ...)
struct TQualifiedName {
    std::vector<TIdent> Parts;
    int Offset = -1;
    int Length = 0;
    const TIdent &Last() const { return Parts.back(); }
};

// ---------------------------------------------------------------------------------------------
// Data types

enum class TCharSemantics { csDefault, csByte, csChar };

struct TTypeSpec {
    // Canonical upper-case name with single spaces: "VARCHAR2", "NUMBER", "LONG RAW",
    // "TIMESTAMP", "TIMESTAMP WITH TIME ZONE", "TIMESTAMP WITH LOCAL TIME ZONE",
    // "INTERVAL DAY TO SECOND", "INTERVAL YEAR TO MONTH", "DOUBLE PRECISION", ...
    // For a user-defined type: the type's name (Schema holds its owner when given).
    QString Name;
    TIdent Schema;
    TIdent Middle;             // SCHEMA.PACKAGE.TYPE and SCHEMA.TABLE.COLUMN%TYPE: the middle name
    TIdent TypeIdent;          // the name as written, for user-defined types
    bool UserDefined = false;
    bool IsRef = false;            // REF [schema.]type (UserDefined names the object type)
    std::optional<int> Length;     // VARCHAR2(n), CHAR(n), RAW(n), NVARCHAR2(n), UROWID(n)
    TCharSemantics Semantics = TCharSemantics::csDefault;
    std::optional<int> Precision;  // NUMBER(p,s), FLOAT(p); INTERVAL DAY(p) / YEAR(p)
    bool PrecisionStar = false;    // NUMBER(*,s)
    std::optional<int> Scale;      // NUMBER(p,s)
    std::optional<int> FractionalPrecision;  // TIMESTAMP(f), INTERVAL .. TO SECOND(f)
    QString Attribute;  // "TYPE" / "ROWTYPE" for PL/SQL x%TYPE, empty otherwise
    int Offset = -1;
    int SourceLength = 0;  // length of the type as written (Length is the declared length)
    QString Text;          // the type as written
};

// ---------------------------------------------------------------------------------------------
// Expressions

struct TQueryNode;
struct TExprNode : TNode {
    using TNode::TNode;
};
using TExprPtr = std::unique_ptr<TExprNode>;
using TExprList = std::vector<TExprPtr>;
using TQueryPtr = std::unique_ptr<TQueryNode>;

enum class TLiteralKind { lkNull, lkString, lkNString, lkNumber, lkDate, lkTimestamp, lkInterval };

struct TLiteralExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkLiteral;
    TLiteralExpr() : TExprNode(StaticKind) {}
    TLiteralKind LitKind = TLiteralKind::lkNull;
    // String value with quotes removed and '' unescaped; the number as written (suffix d/f
    // dropped, see NumberSuffix); the text inside DATE '..' / TIMESTAMP '..' / INTERVAL '..'.
    QString Value;
    QChar NumberSuffix;  // 'D' (BINARY_DOUBLE) or 'F' (BINARY_FLOAT), null otherwise
    std::optional<TTypeSpec> IntervalType;  // INTERVAL '..' DAY[(p)] TO SECOND[(f)], ...
    // For INTERVAL: the leading and trailing fields as written ("DAY", "SECOND"; trailing empty
    // for a single-field interval such as INTERVAL '5' DAY).
    QString IntervalFrom;
    QString IntervalTo;
};

enum class TPseudoColumn {
    pcNone,
    pcRownum,
    pcRowid,
    pcLevel,
    pcSysdate,
    pcSystimestamp,
    pcCurrentDate,
    pcCurrentTimestamp,
    pcLocalTimestamp,
    pcUser,
    pcUid,
    pcNextval,   // seq.NEXTVAL / schema.seq.NEXTVAL: Parts hold the sequence name and NEXTVAL
    pcCurrval,
    pcConnectByIsLeaf,
    pcConnectByIsCycle,
    pcSessionTimezone,
    pcDbTimezone,
    pcOraRowscn,
};

struct TColumnRefExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkColumnRef;
    TColumnRefExpr() : TExprNode(StaticKind) {}
    std::vector<TIdent> Parts;  // a | t.a | s.t.a; for t.* the qualifier only; empty for *
    bool Star = false;          // * or t.*
    bool OuterJoin = false;     // followed by (+)
    TPseudoColumn Pseudo = TPseudoColumn::pcNone;
};

struct TBindExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkBind;
    TBindExpr() : TExprNode(StaticKind) {}
    QString Name;      // without the colon: "ID", "1", "Quoted" (upper-cased unless quoted)
    bool Quoted = false;
    int Position = 0;  // 0-based order of appearance of bind markers in the statement
    std::vector<TIdent> Fields;  // :NEW.col -> Name NEW, Fields [COL]
    TExprPtr Index;              // PL/SQL only: an element of a bound index-by table, :T(i)
};

enum class TUnaryOp { uoMinus, uoPlus, uoNot, uoPrior, uoConnectByRoot };

struct TUnaryExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkUnary;
    TUnaryExpr() : TExprNode(StaticKind) {}
    TUnaryOp Op = TUnaryOp::uoMinus;
    TExprPtr Operand;
};

enum class TBinaryOp {
    boAdd,
    boSub,
    boMul,
    boDiv,
    boConcat,
    boEq,
    boNe,  // !=, <>, ^=, ~=
    boLt,
    boLe,
    boGt,
    boGe,
    boAnd,
    boOr,
};

struct TBinaryExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkBinary;
    TBinaryExpr() : TExprNode(StaticKind) {}
    TBinaryOp Op = TBinaryOp::boAdd;
    TExprPtr Left;
    TExprPtr Right;
};

struct TIsNullExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkIsNull;
    TIsNullExpr() : TExprNode(StaticKind) {}
    TExprPtr Operand;
    bool Not = false;
    enum TTest { itNull, itNan, itInfinite } Test = itNull; // IS [NOT] NULL | NAN | INFINITE
};

struct TBetweenExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkBetween;
    TBetweenExpr() : TExprNode(StaticKind) {}
    TExprPtr Operand;
    TExprPtr Low;
    TExprPtr High;
    bool Not = false;
};

// x [NOT] IN (list) | x [NOT] IN (subquery); Left may be a TRowExpr for (a, b) IN (...)
struct TInExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkIn;
    TInExpr() : TExprNode(StaticKind) {}
    TExprPtr Left;
    bool Not = false;
    TExprList List;     // when the right side is a list (each item may be a TRowExpr)
    TQueryPtr Subquery; // when the right side is a subquery
};

enum class TLikeKind { lkLike, lkLikeC, lkLike2, lkLike4 };

struct TLikeExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkLike;
    TLikeExpr() : TExprNode(StaticKind) {}
    TExprPtr Operand;
    TExprPtr Pattern;
    TExprPtr Escape;  // may be null
    bool Not = false;
    TLikeKind Variant = TLikeKind::lkLike;
};

struct TExistsExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkExists;
    TExistsExpr() : TExprNode(StaticKind) {}
    TQueryPtr Subquery;
};

struct TSubqueryExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSubquery;
    TSubqueryExpr() : TExprNode(StaticKind) {}
    TQueryPtr Query;
};

enum class TQuantifier { qnAny, qnSome, qnAll };

// Left Op ANY|SOME|ALL (list | subquery)
struct TQuantifiedExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkQuantified;
    TQuantifiedExpr() : TExprNode(StaticKind) {}
    TExprPtr Left;
    TBinaryOp Op = TBinaryOp::boEq;
    TQuantifier Quantifier = TQuantifier::qnAny;
    TExprList List;
    TQueryPtr Subquery;
};

struct TRowExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkRow;
    TRowExpr() : TExprNode(StaticKind) {}
    TExprList Items;
};

enum class TNullsOrder { noDefault, noFirst, noLast };

struct TOrderItem {
    TExprPtr Expr;  // a number literal here is a select-list position
    bool Desc = false;
    bool ExplicitAsc = false;
    TNullsOrder Nulls = TNullsOrder::noDefault;
    int Offset = -1;
    int Length = 0;
};
using TOrderList = std::vector<TOrderItem>;

enum class TFrameUnit { fuNone, fuRows, fuRange, fuGroups };
enum class TFrameBoundKind {
    fbUnboundedPreceding,
    fbPreceding,  // Value PRECEDING
    fbCurrentRow,
    fbFollowing,  // Value FOLLOWING
    fbUnboundedFollowing,
};

struct TFrameBound {
    TFrameBoundKind Kind = TFrameBoundKind::fbCurrentRow;
    TExprPtr Value;
};

struct TWindowSpec {
    TExprList PartitionBy;
    TOrderList OrderBy;
    TFrameUnit FrameUnit = TFrameUnit::fuNone;
    TFrameBound FrameStart;  // ROWS x alone: FrameStart only, HasFrameEnd false
    TFrameBound FrameEnd;
    bool HasFrameEnd = false;  // BETWEEN .. AND ..
    int Offset = -1;
    int Length = 0;
};

// KEEP (DENSE_RANK FIRST|LAST ORDER BY ..)
struct TKeepClause {
    bool Last = false;
    TOrderList OrderBy;
};

struct TFunctionArg {
    TIdent Name;  // named argument (name => value); empty when positional
    TExprPtr Value;
};

// The clauses of the SQL/JSON functions (JSON_VALUE, JSON_QUERY, JSON_EXISTS, JSON_OBJECT,
// JSON_ARRAY, JSON_OBJECTAGG, JSON_ARRAYAGG). JSON_OBJECT and JSON_OBJECTAGG keep keys and values
// alternating in the call's arguments; JSON_ARRAYAGG keeps its ORDER BY in WithinGroup.
enum class TJsonBehavior { jbDefault, jbNull, jbError, jbValue, jbEmptyArray, jbEmptyObject, jbTrue, jbFalse };
enum class TJsonOnNull { joDefault, joNull, joAbsent };
enum class TJsonWrapper { jwWithout, jwWith, jwConditional };

struct TJsonOptions {
    std::vector<bool> FormatJson;  // per argument: FORMAT JSON after it
    TJsonOnNull OnNull = TJsonOnNull::joDefault;
    std::optional<TTypeSpec> Returning;
    TJsonBehavior OnError = TJsonBehavior::jbDefault;
    TExprPtr OnErrorValue;  // DEFAULT x ON ERROR
    TJsonBehavior OnEmpty = TJsonBehavior::jbDefault;
    TExprPtr OnEmptyValue;  // DEFAULT x ON EMPTY
    TJsonWrapper Wrapper = TJsonWrapper::jwWithout;
    bool Strict = false;
    bool UniqueKeys = false;
    bool Pretty = false;    // JSON_SERIALIZE(.. PRETTY)
    bool Truncate = false;  // JSON_SERIALIZE(.. TRUNCATE): cut to the RETURNING length
};

// The clauses of the SQL/XML functions. XMLELEMENT and XMLPI keep their name here;
// XMLATTRIBUTES, XMLFOREST and the PASSING list of XMLQUERY and XMLEXISTS keep each argument's
// alias (XMLQUERY and XMLEXISTS have the query as their first argument, then what they pass).
struct TXmlOptions {
    TIdent ElementName;          // XMLELEMENT / XMLPI: [NAME] identifier
    TExprPtr EvalName;           // XMLELEMENT(EVALNAME expr)
    std::vector<TIdent> Aliases;  // per argument: AS alias, empty when none
    bool Document = false;       // XMLSERIALIZE / XMLPARSE: DOCUMENT (CONTENT otherwise)
    bool NoEscaping = false;     // XMLELEMENT(NOENTITYESCAPING ..)
    std::optional<TTypeSpec> Returning;  // XMLSERIALIZE(.. AS type)
    int Indent = -1;             // XMLSERIALIZE INDENT [SIZE = n]; -1 without
};

struct TFunctionCallExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkFunctionCall;
    TFunctionCallExpr() : TExprNode(StaticKind) {}
    std::vector<TIdent> Name;  // [schema.][package.]function, as written
    // A method called on the value of an expression: XMLTYPE.CREATEXML(x).GETSTRINGVAL() is a
    // call GETSTRINGVAL whose Object is the call XMLTYPE.CREATEXML(x). Null for plain calls.
    TExprPtr Object;
    std::vector<TFunctionArg> Args;
    bool HasParens = false;  // f() vs a bare name resolved as a call later
    bool Distinct = false;   // COUNT(DISTINCT x) (UNIQUE too)
    bool All = false;        // SUM(ALL x)
    bool Star = false;       // COUNT(*)
    bool IgnoreNulls = false;   // FIRST_VALUE(x IGNORE NULLS), LAG(x) IGNORE NULLS
    bool FromLast = false;      // NTH_VALUE(x, n) FROM LAST
    bool RespectNulls = false;
    TOrderList WithinGroup;     // LISTAGG(..) WITHIN GROUP (ORDER BY ..)
    bool HasWithinGroup = false;
    // LISTAGG(x, sep ON OVERFLOW TRUNCATE ['filler'] [WITH|WITHOUT COUNT]); ON OVERFLOW ERROR
    // is the default and leaves these unset.
    bool OverflowTruncate = false;
    TExprPtr OverflowFiller;
    bool OverflowWithCount = true;
    std::unique_ptr<TKeepClause> Keep;
    std::unique_ptr<TWindowSpec> Over;  // analytic clause; null for plain calls
    std::unique_ptr<TJsonOptions> Json;  // SQL/JSON functions only
    std::unique_ptr<TXmlOptions> Xml;    // SQL/XML functions only
    // TO_DATE(x DEFAULT d ON CONVERSION ERROR, ..) and the other TO_ conversions: d
    TExprPtr ConversionDefault;
    // VALIDATE_CONVERSION(x AS type, ..): the type
    std::optional<TTypeSpec> ValidateAs;
    QString FunctionName() const { return Name.empty() ? QString() : Name.back().Name; }
};

struct TCaseWhen {
    TExprPtr When;
    TExprPtr Then;
};

struct TCaseExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCase;
    TCaseExpr() : TExprNode(StaticKind) {}
    TExprPtr Operand;  // simple CASE; null for a searched CASE
    std::vector<TCaseWhen> Whens;
    TExprPtr Else;     // may be null
};

struct TCastExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCast;
    TCastExpr() : TExprNode(StaticKind) {}
    TExprPtr Operand;
    TTypeSpec Type;
};

struct TExtractExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkExtract;
    TExtractExpr() : TExprNode(StaticKind) {}
    QString Field;  // YEAR, MONTH, DAY, HOUR, MINUTE, SECOND, TIMEZONE_HOUR, ...
    TExprPtr Operand;
};

enum class TTrimWhere { twNone, twLeading, twTrailing, twBoth };

struct TTrimExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkTrim;
    TTrimExpr() : TExprNode(StaticKind) {}
    TTrimWhere Where = TTrimWhere::twNone;
    TExprPtr TrimChar;  // may be null
    TExprPtr Operand;
};

struct TDefaultExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkDefault;
    TDefaultExpr() : TExprNode(StaticKind) {}
};

struct TTypeRefExpr : TExprNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkTypeRef;
    TTypeRefExpr() : TExprNode(StaticKind) {}
    TTypeSpec Type;
};

// ---------------------------------------------------------------------------------------------
// Queries

struct TTableRef : TNode {
    using TNode::TNode;
    TIdent Alias;  // empty when none
};
using TTableRefPtr = std::unique_ptr<TTableRef>;

// t PARTITION (p), t PARTITION FOR (values), t SUBPARTITION (sp)
struct TPartitionExt {
    bool Sub = false;
    TIdent Name;
    TExprList ForValues;
    int Offset = -1;
};

struct TTableNameRef : TTableRef {
    static constexpr TNodeKind StaticKind = TNodeKind::nkTableName;
    TTableNameRef() : TTableRef(StaticKind) {}
    TObjectName Name;
    std::unique_ptr<TPartitionExt> Partition;  // a partition-extended name
};

struct TDerivedTableRef : TTableRef {
    static constexpr TNodeKind StaticKind = TNodeKind::nkDerivedTable;
    TDerivedTableRef() : TTableRef(StaticKind) {}
    TQueryPtr Query;
    bool Lateral = false;
};

struct TTableCollectionRef : TTableRef {
    static constexpr TNodeKind StaticKind = TNodeKind::nkTableCollection;
    TTableCollectionRef() : TTableRef(StaticKind) {}
    TExprPtr Expr;
};

// A FROM item turned by PIVOT or UNPIVOT.
//   PIVOT (agg(x) [AS a], .. FOR (c, ..) IN (v [AS a], (v1, v2) [AS a], ..))
//   UNPIVOT [INCLUDE | EXCLUDE NULLS] ((m, ..) FOR (c, ..) IN ((x, ..) [AS (v, ..)], ..))
struct TPivotAggregate {
    TExprPtr Call;  // an aggregate function call
    TIdent Alias;
};

struct TPivotInItem {
    TExprList Values;             // PIVOT: the value(s) matched; UNPIVOT: the AS value(s), may be empty
    std::vector<TIdent> Columns;  // UNPIVOT: the source columns read
    TIdent Alias;                 // PIVOT: AS alias
    int Offset = -1;
    int Length = 0;
};

struct TPivotRef : TTableRef {
    static constexpr TNodeKind StaticKind = TNodeKind::nkPivot;
    TPivotRef() : TTableRef(StaticKind) {}
    TTableRefPtr Source;
    bool Unpivot = false;
    bool IncludeNulls = false;  // UNPIVOT INCLUDE NULLS
    std::vector<TPivotAggregate> Aggregates;  // PIVOT
    std::vector<TIdent> ValueColumns;          // UNPIVOT: the measure columns made
    std::vector<TIdent> ForColumns;
    std::vector<TPivotInItem> In;
};

// JSON_TABLE(doc [FORMAT JSON], 'row path' [behaviour ON ERROR] COLUMNS (column, ..)).
enum class TJsonColumnKind { jcValue, jcQuery, jcExists, jcOrdinality, jcNested };

struct TJsonColumn {
    TJsonColumnKind Kind = TJsonColumnKind::jcValue;
    TIdent Name;                    // not for NESTED
    std::optional<TTypeSpec> Type;  // as declared, absent: VARCHAR2(4000)
    QString Path;                   // PATH 'p' (NESTED: its row path); empty: $.name
    int PathOffset = -1;
    TJsonOptions Options;           // ON ERROR / ON EMPTY / wrapper of the column
    std::vector<TJsonColumn> Columns;  // NESTED: its columns
};

struct TJsonTableRef : TTableRef {
    static constexpr TNodeKind StaticKind = TNodeKind::nkJsonTable;
    TJsonTableRef() : TTableRef(StaticKind) {}
    TExprPtr Doc;
    QString Path;
    int PathOffset = -1;
    TJsonBehavior OnError = TJsonBehavior::jbDefault;
    std::vector<TJsonColumn> Columns;
};

// XMLTABLE([XMLNAMESPACES(..),] 'row path' [PASSING doc [AS name]] [COLUMNS column, ..]).
struct TXmlColumn {
    TIdent Name;
    bool Ordinality = false;        // FOR ORDINALITY
    std::optional<TTypeSpec> Type;  // absent: VARCHAR2(4000)
    QString Path;                   // PATH 'p'; empty: the column's name
    int PathOffset = -1;
    TExprPtr Default;               // DEFAULT expr, may be null
};

struct TXmlNamespace {
    QString Uri;
    QString Prefix;  // empty: DEFAULT 'uri'
};

struct TXmlTableRef : TTableRef {
    static constexpr TNodeKind StaticKind = TNodeKind::nkXmlTable;
    TXmlTableRef() : TTableRef(StaticKind) {}
    std::vector<TXmlNamespace> Namespaces;
    QString Path;
    int PathOffset = -1;
    TExprList Passing;
    std::vector<TIdent> PassingNames;  // AS name per PASSING item, empty when none
    std::vector<TXmlColumn> Columns;   // none: one XMLTYPE column COLUMN_VALUE
};

enum class TJoinKind { jkInner, jkLeft, jkRight, jkFull, jkCross };

struct TJoinRef : TTableRef {
    static constexpr TNodeKind StaticKind = TNodeKind::nkJoin;
    TJoinRef() : TTableRef(StaticKind) {}
    TJoinKind JoinKind = TJoinKind::jkInner;
    bool Natural = false;
    TTableRefPtr Left;
    TTableRefPtr Right;
    TExprPtr On;                // may be null
    std::vector<TIdent> Using;  // USING (a, b)
    // A partitioned outer join: left PARTITION BY (..) RIGHT JOIN right, or left LEFT JOIN right
    // PARTITION BY (..)
    TExprList LeftPartitionBy;
    TExprList RightPartitionBy;
};

struct TSelectItem {
    TExprPtr Expr;  // a TColumnRefExpr with Star for * and t.*
    TIdent Alias;   // empty when none
    int Offset = -1;
    int Length = 0;
};

enum class TGroupingKind { gkExpr, gkRollup, gkCube, gkGroupingSets, gkEmpty };

struct TGroupingElement {
    TGroupingKind Kind = TGroupingKind::gkExpr;
    TExprPtr Expr;  // gkExpr: an expression or a TRowExpr (a, b)
    std::vector<TGroupingElement> Items;  // ROLLUP/CUBE/GROUPING SETS members
    int Offset = -1;
    int Length = 0;
};

struct TCommonTableExpr {
    TIdent Name;
    std::vector<TIdent> Columns;
    TQueryPtr Query;
    // recursive WITH: SEARCH DEPTH | BREADTH FIRST BY keys SET SearchColumn
    bool HasSearch = false;
    bool DepthFirst = true;
    TOrderList SearchBy;  // column names of the WITH
    TIdent SearchColumn;
    // CYCLE columns SET CycleMark TO CycleValue DEFAULT CycleDefault
    std::vector<TIdent> CycleColumns;
    TIdent CycleMark;
    TExprPtr CycleValue;
    TExprPtr CycleDefault;
    int Offset = -1;
    int Length = 0;
};

struct TFetchClause {
    TExprPtr Count;  // null: FETCH FIRST ROW ONLY (one row)
    bool Percent = false;
    bool WithTies = false;
};

enum class TLockWait { lwDefault, lwNowait, lwWait, lwSkipLocked };

struct TForUpdateClause {
    std::vector<std::unique_ptr<TColumnRefExpr>> Of;
    TLockWait Wait = TLockWait::lwDefault;
    TExprPtr WaitSeconds;  // WAIT n
};

// Base of query blocks and set operations. A parenthesised query keeps the same node
// (Parenthesized is set); ORDER BY / OFFSET / FETCH / FOR UPDATE written after it are stored on
// it, unless it already has its own: then it becomes a derived table of SELECT * FROM (..).
// Set operators associate to the left; long chains of one regroupable operator (UNION,
// UNION ALL, INTERSECT) are balanced, as are long AND / OR / || chains among expressions.
struct TQueryNode : TNode {
    using TNode::TNode;
    std::vector<TCommonTableExpr> With;
    TOrderList OrderBy;
    bool OrderSiblings = false;
    TExprPtr OffsetRows;  // OFFSET n ROWS (null when none)
    std::unique_ptr<TFetchClause> Fetch;
    std::unique_ptr<TForUpdateClause> ForUpdate;
    bool Parenthesized = false;
};

struct TSelectNode : TQueryNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSelect;
    TSelectNode() : TQueryNode(StaticKind) {}
    bool Distinct = false;  // DISTINCT or UNIQUE
    bool All = false;
    std::vector<TSelectItem> Items;
    std::vector<TTableRefPtr> From;  // comma-separated items; joins nest in TJoinRef
    TExprPtr Where;
    TExprPtr StartWith;
    TExprPtr ConnectBy;
    bool NoCycle = false;
    bool StartWithFirst = false;  // START WITH written before CONNECT BY
    std::vector<TGroupingElement> GroupBy;
    TExprPtr Having;
    // PL/SQL SELECT .. [BULK COLLECT] INTO targets (only when the parser allows it)
    TExprList Into;
    bool IntoBulkCollect = false;
};

enum class TSetOp { soUnion, soUnionAll, soIntersect, soMinus };

struct TSetOperationNode : TQueryNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSetOperation;
    TSetOperationNode() : TQueryNode(StaticKind) {}
    TSetOp Op = TSetOp::soUnion;
    TQueryPtr Left;
    TQueryPtr Right;
};

// ---------------------------------------------------------------------------------------------
// Statements

struct TStatementNode : TNode {
    using TNode::TNode;
};
using TStatementPtr = std::unique_ptr<TStatementNode>;

struct TSelectStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSelectStmt;
    TSelectStmt() : TStatementNode(StaticKind) {}
    TQueryPtr Query;
};

// RETURNING|RETURN exprs [BULK COLLECT] INTO targets
struct TReturningClause {
    TExprList Exprs;
    TExprList Into;  // binds (or PL/SQL variables later)
    bool BulkCollect = false;
    int Offset = -1;
    int Length = 0;
};

// LOG ERRORS [INTO table] [(tag)] [REJECT LIMIT n | UNLIMITED] of a DML statement
struct TLogErrorsClause {
    TObjectName Into;  // empty: ERR$_ and the table's name
    TExprPtr Tag;
    TExprPtr Limit;    // null: 0, unless Unlimited
    bool Unlimited = false;
    int Offset = -1;   // of LOG
};

struct TInsertStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkInsert;
    TInsertStmt() : TStatementNode(StaticKind) {}
    TTableRefPtr Table;  // TTableNameRef (with alias) or TDerivedTableRef
    std::vector<TQualifiedName> Columns;
    std::vector<TExprList> Values;  // VALUES (..); one row (Oracle allows one)
    TQueryPtr Query;                 // INSERT .. SELECT
    std::unique_ptr<TReturningClause> Returning;
    std::unique_ptr<TLogErrorsClause> LogErrors;
};

struct TInsertTarget {
    TTableRefPtr Table;
    std::vector<TQualifiedName> Columns;
    TExprList Values;  // empty: the subquery's columns
    bool HasValues = false;
    int Offset = -1;
    int Length = 0;    // up to the end of VALUES (..)
    std::unique_ptr<TLogErrorsClause> LogErrors;
};

struct TInsertWhen {
    TExprPtr Condition;  // null: unconditional (INSERT ALL INTO ..) or ELSE
    bool IsElse = false;
    std::vector<TInsertTarget> Targets;
};

struct TMultiInsertStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkMultiInsert;
    TMultiInsertStmt() : TStatementNode(StaticKind) {}
    bool First = false;  // INSERT FIRST (else ALL)
    bool Conditional = false;
    std::vector<TInsertWhen> Clauses;
    TQueryPtr Query;
};

struct TSetClause {
    std::vector<TQualifiedName> Columns;  // one column, or (a, b) = (subquery)
    TExprPtr Value;     // a = expr (DEFAULT as TDefaultExpr); or the subquery for (a, b)
    bool RowForm = false;  // (a, b) = (subquery)
    bool ObjectValue = false;  // VALUE(alias) = object of an object table (Columns holds the alias)
    int Offset = -1;
    int Length = 0;
};

struct TUpdateStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkUpdate;
    TUpdateStmt() : TStatementNode(StaticKind) {}
    TTableRefPtr Table;
    std::vector<TSetClause> Sets;
    TExprPtr Where;
    std::unique_ptr<TReturningClause> Returning;
    std::unique_ptr<TLogErrorsClause> LogErrors;
};

struct TDeleteStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkDelete;
    TDeleteStmt() : TStatementNode(StaticKind) {}
    TTableRefPtr Table;
    TExprPtr Where;
    std::unique_ptr<TReturningClause> Returning;
    std::unique_ptr<TLogErrorsClause> LogErrors;
};

struct TMergeUpdate {
    std::vector<TSetClause> Sets;
    TExprPtr Where;
    TExprPtr DeleteWhere;
};

struct TMergeInsert {
    std::vector<TQualifiedName> Columns;
    TExprList Values;
    TExprPtr Where;
};

struct TMergeStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkMerge;
    TMergeStmt() : TStatementNode(StaticKind) {}
    TTableRefPtr Target;
    TTableRefPtr Source;
    TExprPtr On;
    std::unique_ptr<TMergeUpdate> WhenMatched;
    std::unique_ptr<TMergeInsert> WhenNotMatched;
    std::unique_ptr<TLogErrorsClause> LogErrors;
};

struct TLockTableStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkLockTable;
    TLockTableStmt() : TStatementNode(StaticKind) {}
    std::vector<TObjectName> Tables;
    std::vector<std::unique_ptr<TPartitionExt>> Partitions;  // per table, null when none
    QString Mode;  // "ROW SHARE", "ROW EXCLUSIVE", "SHARE UPDATE", "SHARE", "SHARE ROW EXCLUSIVE", "EXCLUSIVE"
    TLockWait Wait = TLockWait::lwDefault;
    TExprPtr WaitSeconds;
};

struct TCommitStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCommit;
    TCommitStmt() : TStatementNode(StaticKind) {}
    QString Comment;  // COMMIT COMMENT '..'
};

struct TRollbackStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkRollback;
    TRollbackStmt() : TStatementNode(StaticKind) {}
    TIdent Savepoint;  // empty: roll back the whole transaction
};

struct TSavepointStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSavepoint;
    TSavepointStmt() : TStatementNode(StaticKind) {}
    TIdent Name;
};

struct TSetTransactionStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSetTransaction;
    TSetTransactionStmt() : TStatementNode(StaticKind) {}
    bool ReadOnly = false;
    bool ReadWrite = false;
    QString IsolationLevel;  // "SERIALIZABLE" / "READ COMMITTED"
    QString Name;            // NAME '..'
    QString Text;            // the options as written
};

struct TSessionParameter {
    QString Name;   // upper case
    QString Value;  // string literal unquoted, or the word/number as written (identifiers upper-cased)
    bool ValueQuoted = false;  // the value was a string literal or a quoted name
    int Offset = -1;
    int Length = 0;
};

struct TAlterSessionStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterSession;
    TAlterSessionStmt() : TStatementNode(StaticKind) {}
    std::vector<TSessionParameter> Parameters;  // SET a = b c = d
    QString OtherClause;  // ALTER SESSION ENABLE/DISABLE/ADVISE/CLOSE ..: the text after SESSION
};

// ALTER SYSTEM: SET name = value [COMMENT = '..'] [DEFERRED] [SCOPE = MEMORY | SPFILE | BOTH]
// [SID = '..'], or another action (KILL SESSION, DISCONNECT SESSION, FLUSH ..), whose words are
// in Action and the rest of its text in ActionText.
struct TAlterSystemStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterSystem;
    TAlterSystemStmt() : TStatementNode(StaticKind) {}
    QString Action;       // "SET", or the words of another action in upper case ("KILL SESSION")
    int ActionOffset = -1;
    QString ActionText;   // the text after the action's words
    std::vector<TSessionParameter> Parameters; // SET: the parameters with their values
    QString Scope;        // MEMORY, SPFILE or BOTH; empty when not given
    bool Deferred = false;
};

// SET ROLE ALL [EXCEPT r, ..] | NONE | r [IDENTIFIED BY pw], ..
struct TSetRoleStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSetRole;
    TSetRoleStmt() : TStatementNode(StaticKind) {}
    bool All = false;
    bool None = false;
    std::vector<TIdent> Roles;   // the roles named, or those after ALL EXCEPT
    std::vector<std::optional<QString>> Passwords;  // IDENTIFIED BY pw of each role named
};

// SET CONSTRAINT[S] ALL | name, .. IMMEDIATE | DEFERRED
struct TSetConstraintsStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSetConstraints;
    TSetConstraintsStmt() : TStatementNode(StaticKind) {}
    bool All = false;
    std::vector<TObjectName> Names;
    bool Deferred = false;
};

struct TExplainPlanStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkExplainPlan;
    TExplainPlanStmt() : TStatementNode(StaticKind) {}
    std::optional<QString> StatementId;
    std::optional<TObjectName> Into;
    TStatementPtr Statement;
    QString StatementText;  // the explained statement's source
    int StatementOffset = -1;
};

struct TCallStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCall;
    TCallStmt() : TStatementNode(StaticKind) {}
    std::unique_ptr<TFunctionCallExpr> Call;
    TExprPtr Into;  // INTO :bind
};

// ---------------------------------------------------------------------------------------------
// DDL

// A physical or storage clause accepted and kept as written (TABLESPACE x, STORAGE (..),
// PCTFREE 10, LOGGING, COMPRESS, LOB (..) STORE AS .., SEGMENT CREATION .., ...).
struct TPhysicalClause {
    QString Keyword;  // leading keyword(s), upper case: "TABLESPACE", "STORAGE", "LOB", ...
    QString Text;     // the whole clause as written
    int Offset = -1;
    int Length = 0;
};

struct TPartitionDef {
    TIdent Name;         // may be empty (system-named)
    QString Bound;       // VALUES LESS THAN (..) / VALUES (..): the text inside the parentheses
    QString BoundKind;   // "LESS THAN", "VALUES", "" (hash)
    QString Text;        // the whole partition definition as written
    std::vector<TPartitionDef> Subpartitions;
    int Offset = -1;
    int Length = 0;
};

struct TPartitionSpec {
    QString Method;  // RANGE, LIST, HASH, REFERENCE, SYSTEM
    std::vector<TIdent> Columns;
    QString Interval;  // INTERVAL (..) text, when given
    QString SubpartitionMethod;
    std::vector<TIdent> SubpartitionColumns;
    int PartitionCount = 0;  // PARTITIONS n (hash)
    std::vector<TPartitionDef> Partitions;
    QString Text;  // the whole PARTITION BY clause
    int Offset = -1;
    int Length = 0;
};

// NESTED TABLE col STORE AS storage [RETURN [AS] VALUE | LOCATOR] and VARRAY col STORE AS ..
struct TNestedTableClause {
    TIdent Column;    // empty for COLUMN_VALUE (an object table of a collection type)
    TIdent Storage;
    QString ReturnAs; // "VALUE" / "LOCATOR", empty when not written
    bool Varray = false;
    int Offset = -1;
};

// LOB (c, ..) STORE AS [SECUREFILE | BASICFILE] [segment] [(.. TABLESPACE ts ..)]
struct TLobStorageClause {
    std::vector<TIdent> Columns;
    TIdent Segment;               // empty: the system names it
    QString Tablespace;           // from TABLESPACE x inside the parameters, when given
    std::optional<bool> SecureFile;
    int Offset = -1;
};

struct TPhysicalProperties {
    std::vector<TPhysicalClause> Clauses;
    std::vector<TNestedTableClause> NestedTables;
    std::vector<TLobStorageClause> Lobs;
    QString Tablespace;   // from TABLESPACE x, when given (upper-cased unless quoted)
    QString Organization; // HEAP / INDEX / EXTERNAL when given
    std::unique_ptr<TPartitionSpec> Partitioning;
};

enum class TConstraintKind { ckNotNull, ckNull, ckCheck, ckPrimaryKey, ckUnique, ckForeignKey,
                             ckScope,       // SCOPE FOR (col) IS table (RefTable)
                             ckRefWithRowid // REF (col) WITH ROWID
};
enum class TOnDelete { odNoAction, odCascade, odSetNull };

struct TConstraintDef {
    TIdent Name;  // empty: system-named
    TConstraintKind Kind = TConstraintKind::ckNotNull;
    std::vector<TIdent> Columns;  // out-of-line PRIMARY KEY/UNIQUE/FOREIGN KEY columns
    TExprPtr Check;
    QString CheckText;  // the condition's source text
    TObjectName RefTable;
    std::vector<TIdent> RefColumns;
    TOnDelete OnDelete = TOnDelete::odNoAction;
    // constraint state; unset when not written
    std::optional<bool> Enabled;
    std::optional<bool> Validated;
    std::optional<bool> Deferrable;
    std::optional<bool> InitiallyDeferred;
    std::optional<bool> Rely;
    QString UsingIndex;  // USING INDEX .. as written (without the keywords), when given
    std::optional<TObjectName> ExceptionsInto;  // EXCEPTIONS INTO t
    int Offset = -1;
    int Length = 0;
};

struct TSequenceOptions {
    // Numbers are kept as written (with sign), since they may exceed 64 bits.
    std::optional<QString> StartWith;
    std::optional<QString> IncrementBy;
    std::optional<QString> MinValue;
    bool NoMinValue = false;
    std::optional<QString> MaxValue;
    bool NoMaxValue = false;
    std::optional<bool> Cycle;
    std::optional<QString> Cache;
    bool NoCache = false;
    std::optional<bool> Order;
    std::optional<bool> Keep;
    std::optional<bool> Scale;
    std::optional<bool> SessionScope;  // SESSION (true) / GLOBAL (false)
    bool Restart = false;
    std::optional<QString> RestartWith;
    bool Any() const
    {
        return StartWith || IncrementBy || MinValue || NoMinValue || MaxValue || NoMaxValue ||
               Cycle || Cache || NoCache || Order || Keep || Scale || SessionScope || Restart;
    }
};

enum class TIdentityKind { ikNone, ikAlways, ikByDefault };

struct TColumnDef {
    TIdent Name;
    std::optional<TTypeSpec> Type;  // absent in CTAS column lists and MODIFY without a type
    TExprPtr Default;
    QString DefaultText;  // the default's source text, for the catalogue
    bool DefaultOnNull = false;
    bool HasDefault = false;
    TIdentityKind Identity = TIdentityKind::ikNone;
    bool IdentityOnNull = false;
    TSequenceOptions IdentityOptions;
    TExprPtr VirtualExpr;  // GENERATED ALWAYS AS (expr) [VIRTUAL]
    QString VirtualText;
    bool Invisible = false;
    bool Visible = false;
    bool DropIdentity = false;  // MODIFY col DROP IDENTITY
    TIdent Collation;           // COLLATE name, empty when not given
    std::vector<TConstraintDef> Constraints;  // inline constraints
    int Offset = -1;
    int Length = 0;
};

enum class TOnCommit { ocDefault, ocDeleteRows, ocPreserveRows };

struct TCreateTableStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateTable;
    TCreateTableStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    bool GlobalTemporary = false;
    bool Private = false;  // PRIVATE TEMPORARY
    TOnCommit OnCommit = TOnCommit::ocDefault;
    std::vector<TColumnDef> Columns;
    std::vector<TConstraintDef> Constraints;  // out-of-line constraints
    TPhysicalProperties Physical;
    TQueryPtr AsQuery;  // CREATE TABLE .. AS SELECT
    QString AsQueryText;
    // CREATE TABLE x OF [schema.]type: an object table (Columns then only name constraints)
    std::optional<TObjectName> OfType;
};

enum class TAlterTableActionKind {
    aaAddColumns,         // Columns (and Constraints when mixed in one ADD (..))
    aaAddConstraints,     // Constraints
    aaModifyColumns,      // Columns (Type and constraints as written)
    aaModifyConstraint,   // ConstraintName (or ConstraintKind + Names); Constraints[0] holds
                          // only the new state (Enabled, Validated, ...), its Kind means nothing
    aaDropColumns,        // Names
    aaSetUnused,          // Names
    aaDropUnusedColumns,
    aaRenameColumn,       // Names[0] -> NewName
    aaDropConstraint,     // ConstraintName
    aaDropPrimaryKey,
    aaDropUnique,         // Names
    aaEnableConstraint,   // ConstraintName, or ConstraintKind (+ Names for UNIQUE)
    aaDisableConstraint,
    aaRenameConstraint,   // ConstraintName -> NewName
    aaRenameTable,        // NewName
    aaPhysical,           // Physical
    aaEnableRowMovement,
    aaDisableRowMovement,
    aaReadOnly,
    aaReadWrite,
    aaMove,               // MOVE [ONLINE] [TABLESPACE ts ..] [UPDATE INDEXES]: Physical, Online
    aaRowArchival,        // ROW ARCHIVAL: the hidden ORA_ARCHIVE_STATE column
    aaNoRowArchival,      // NO ROW ARCHIVAL
};

struct TAlterTableAction {
    TAlterTableActionKind Kind = TAlterTableActionKind::aaPhysical;
    std::vector<TColumnDef> Columns;
    std::vector<TConstraintDef> Constraints;
    std::vector<TIdent> Names;
    TIdent ConstraintName;
    std::optional<TConstraintKind> ConstraintKind;  // ENABLE PRIMARY KEY, DROP UNIQUE (..)
    TIdent NewName;
    bool Cascade = false;              // DROP CONSTRAINT .. CASCADE, DROP COLUMN .. CASCADE CONSTRAINTS
    bool CascadeConstraints = false;
    std::optional<bool> KeepIndex;     // KEEP INDEX / DROP INDEX
    std::optional<bool> Validate;      // ENABLE/DISABLE [NO]VALIDATE
    bool Online = false;
    bool UpdateIndexes = false;        // MOVE .. UPDATE INDEXES
    TPhysicalProperties Physical;
    int Offset = -1;
    int Length = 0;
};

struct TAlterTableStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterTable;
    TAlterTableStmt() : TStatementNode(StaticKind) {}
    TObjectName Table;
    std::vector<TAlterTableAction> Actions;
};

// DROP TABLE|VIEW|INDEX|SEQUENCE|SYNONYM|USER|ROLE|PROCEDURE|FUNCTION|PACKAGE [BODY]|TRIGGER|
//      TYPE [BODY]|MATERIALIZED VIEW|DATABASE LINK|DIRECTORY ...
struct TDropStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkDrop;
    TDropStmt() : TStatementNode(StaticKind) {}
    QString ObjectType;  // upper case with single spaces: "TABLE", "PACKAGE BODY", ...
    TObjectName Name;
    bool Public = false;              // DROP PUBLIC SYNONYM
    bool CascadeConstraints = false;  // DROP TABLE .. CASCADE CONSTRAINTS
    bool Cascade = false;             // DROP USER .. CASCADE
    bool Purge = false;
    bool Force = false;
    bool IfExists = false;
    bool PreserveTable = false;    // DROP MATERIALIZED VIEW .. PRESERVE TABLE
    bool IncludingTables = false;  // DROP CLUSTER .. INCLUDING TABLES
};

// CREATE [OR REPLACE] DIRECTORY name AS 'path'
struct TCreateDirectoryStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateDirectory;
    TCreateDirectoryStmt() : TStatementNode(StaticKind) {}
    TIdent Name;
    QString Path;
    bool OrReplace = false;
};

// CREATE [OR REPLACE] CONTEXT namespace USING [schema.]package [INITIALIZED ..|ACCESSED GLOBALLY]
struct TCreateContextStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateContext;
    TCreateContextStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    TObjectName Package;
    bool OrReplace = false;
    QString Type = QStringLiteral("ACCESSED LOCALLY"); // INITIALIZED EXTERNALLY | GLOBALLY, ACCESSED GLOBALLY
};

struct TIndexColumn {
    TExprPtr Expr;   // a TColumnRefExpr for a plain column
    QString Text;    // as written (function-based indexes keep their expression text)
    bool Desc = false;
    int Offset = -1;
    int Length = 0;
};

struct TCreateIndexStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateIndex;
    TCreateIndexStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    bool Unique = false;
    bool Bitmap = false;
    TObjectName Table;
    bool OnCluster = false;  // CREATE INDEX .. ON CLUSTER c
    TIdent TableAlias;
    std::vector<TIndexColumn> Columns;
    TPhysicalProperties Physical;  // also ONLINE, REVERSE, LOCAL/GLOBAL partitioning, COMPUTE STATISTICS
    bool Invisible = false;        // INVISIBLE
};

enum class TAlterIndexActionKind { aiRebuild, aiRename, aiOther };

struct TAlterIndexStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterIndex;
    TAlterIndexStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    TAlterIndexActionKind Action = TAlterIndexActionKind::aiOther;
    TIdent NewName;
    TPhysicalProperties Physical;  // REBUILD: Tablespace when TABLESPACE ts is given
    bool Partition = false;        // REBUILD [SUB]PARTITION p
    std::optional<bool> Visible;   // VISIBLE | INVISIBLE
};

struct TCreateViewStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateView;
    TCreateViewStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    bool OrReplace = false;
    bool Force = false;
    std::optional<bool> Editionable;
    std::vector<TIdent> Columns;
    TQueryPtr Query;
    QString QueryText;  // the query exactly as written (without WITH READ ONLY / CHECK OPTION)
    int QueryOffset = -1;
    bool WithReadOnly = false;
    bool WithCheckOption = false;
    TIdent ConstraintName;  // WITH CHECK OPTION CONSTRAINT c
    // view constraints (PRIMARY KEY, UNIQUE, FOREIGN KEY), the inline ones with their column
    std::vector<TConstraintDef> Constraints;
    // object views: OF [schema.]type (its attributes name the columns); XMLType views: OF
    // XMLTYPE [XMLSCHEMA "url"] (one column, SYS_NC_ROWINFO$)
    TObjectName OfType;
    bool OfXmlType = false;
    QString XmlSchema;
    int OfOffset = -1;
};

// ALTER VIEW v COMPILE | ADD constraint | MODIFY CONSTRAINT c RELY | NORELY
//   | DROP {CONSTRAINT c | PRIMARY KEY | UNIQUE (columns)}.
enum class TAlterViewAction { avCompile, avAddConstraint, avModifyConstraint, avDropConstraint };
struct TAlterViewStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterView;
    TAlterViewStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    TAlterViewAction Action = TAlterViewAction::avCompile;
    TConstraintDef Constraint;   // ADD
    TIdent ConstraintName;       // MODIFY, DROP CONSTRAINT
    bool DropPrimaryKey = false; // DROP PRIMARY KEY
    std::vector<TIdent> DropUnique; // DROP UNIQUE (columns)
    bool Rely = false;           // MODIFY
};

// ALTER [PUBLIC] SYNONYM [schema.]s COMPILE | EDITIONABLE | NONEDITIONABLE.
struct TAlterSynonymStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterSynonym;
    TAlterSynonymStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    bool Public = false;
    QString Action;  // COMPILE, EDITIONABLE, NONEDITIONABLE
};

// One binding of CREATE OPERATOR: (parameter types) RETURN type [implementation] USING function.
struct TOperatorBinding {
    std::vector<TTypeSpec> Params;
    TTypeSpec Return;
    // ANCILLARY TO primary_operator (types) [, primary_operator (types)]...
    struct TPrimary {
        TObjectName Name;
        std::vector<TTypeSpec> Params;
    };
    std::vector<TPrimary> AncillaryTo;
    bool IndexContext = false;        // WITH INDEX CONTEXT, SCAN CONTEXT implementation_type
    TObjectName ScanContext;
    bool ComputeAncillaryData = false;
    bool ColumnContext = false;       // WITH COLUMN CONTEXT
    std::vector<TIdent> Function;     // [schema.][package. | type.]function
    int Offset = -1;
};

// CREATE [OR REPLACE] OPERATOR [schema.]operator BINDING binding [, binding]...
struct TCreateOperatorStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateOperator;
    TCreateOperatorStmt() : TStatementNode(StaticKind) {}
    bool OrReplace = false;
    TObjectName Name;
    std::vector<TOperatorBinding> Bindings;
};

// CREATE [SHARED] [PUBLIC] DATABASE LINK name [CONNECT TO ..] [AUTHENTICATED BY ..] [USING '..'].
// The engine records the link; it never connects through it.
struct TCreateDbLinkStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateDbLink;
    TCreateDbLinkStmt() : TStatementNode(StaticKind) {}
    bool Public = false;
    bool Shared = false;
    QString Name;            // dotted parts, as Oracle keeps it (upper case unless quoted)
    int NameOffset = -1;
    bool CurrentUser = false; // CONNECT TO CURRENT_USER
    QString UserName;         // CONNECT TO user IDENTIFIED BY password
    QString Password;         // never stored as given
    QString AuthUser;         // AUTHENTICATED BY user IDENTIFIED BY password
    QString AuthPassword;
    QString Using;            // the connect string
    bool Alter = false;       // ALTER [SHARED] [PUBLIC] DATABASE LINK: a new password for the link
};

enum class TAnalyzeObject { aoTable, aoIndex, aoCluster };
enum class TAnalyzeAction { anCompute, anEstimate, anDelete, anListChainedRows, anValidateRef, anValidateStructure };

// ANALYZE TABLE | INDEX | CLUSTER [schema.]name [PARTITION (p)] followed by one action:
// COMPUTE [SYSTEM] STATISTICS [for clauses], ESTIMATE [SYSTEM] STATISTICS [for clauses]
// [SAMPLE n ROWS | PERCENT], DELETE [SYSTEM] STATISTICS, LIST CHAINED ROWS [INTO t],
// VALIDATE REF UPDATE [SET DANGLING TO NULL], VALIDATE STRUCTURE [CASCADE ..] [INTO t] [ONLINE | OFFLINE].
struct TAnalyzeStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAnalyze;
    TAnalyzeStmt() : TStatementNode(StaticKind) {}
    TAnalyzeObject Object = TAnalyzeObject::aoTable;
    TObjectName Name;
    std::optional<TIdent> Partition;    // PARTITION (p); SUBPARTITION (p) is read and not kept
    TAnalyzeAction Action = TAnalyzeAction::anCompute;
    // FOR clauses; none given means the table, all its columns and all its indexes
    bool HasFor = false;
    bool ForTable = false;
    bool ForAllColumns = false;         // FOR ALL [INDEXED] COLUMNS
    bool ForIndexedColumns = false;
    std::vector<TIdent> ForColumns;     // FOR COLUMNS a, b
    bool ForAllIndexes = false;         // FOR ALL [LOCAL] INDEXES
    std::optional<QString> SampleSize;  // ESTIMATE .. SAMPLE n
    bool SamplePercent = false;
    std::optional<TObjectName> Into;    // LIST CHAINED ROWS INTO t, VALIDATE STRUCTURE INTO t
    bool SetDanglingToNull = false;
    bool Cascade = false;               // VALIDATE STRUCTURE CASCADE
};

struct TCreateSequenceStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateSequence;
    TCreateSequenceStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    TSequenceOptions Options;
};

struct TAlterSequenceStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterSequence;
    TAlterSequenceStmt() : TStatementNode(StaticKind) {}
    TObjectName Name;
    TSequenceOptions Options;
};

struct TCreateSynonymStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateSynonym;
    TCreateSynonymStmt() : TStatementNode(StaticKind) {}
    bool OrReplace = false;
    bool Public = false;
    std::optional<bool> Editionable;
    TObjectName Name;
    TObjectName Target;  // FOR [schema.]object[@dblink]
};

enum class TCommentTarget { ctTable, ctColumn, ctMaterializedView, ctEdition };

struct TCommentStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkComment;
    TCommentStmt() : TStatementNode(StaticKind) {}
    TCommentTarget Target = TCommentTarget::ctTable;
    TQualifiedName Name;  // [schema.]table or [schema.]table.column, or the edition
    QString Text;         // the comment ('' gives an empty text)
};

struct TTruncateStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkTruncate;
    TTruncateStmt() : TStatementNode(StaticKind) {}
    TObjectName Table;
    bool Cluster = false;
    bool ReuseStorage = false;
    bool Cascade = false;
};

struct TRenameStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkRename;
    TRenameStmt() : TStatementNode(StaticKind) {}
    TIdent OldName;
    TIdent NewName;
};

struct TQuota {
    QString Size;  // "10M", "UNLIMITED"
    TIdent Tablespace;
};

// CREATE USER and ALTER USER share their clauses.
struct TUserStmt : TStatementNode {
    using TStatementNode::TStatementNode;
    TIdent Name;
    std::optional<QString> Password;  // IDENTIFIED BY pw (quoted or not, as written without quotes)
    bool PasswordQuoted = false;
    std::optional<QString> ReplacePassword;  // REPLACE old
    std::optional<QString> PasswordValues;   // IDENTIFIED BY VALUES 'stored hash'
    bool IdentifiedExternally = false;
    bool IdentifiedGlobally = false;
    TIdent DefaultTablespace;
    TIdent TemporaryTablespace;
    std::vector<TQuota> Quotas;
    TIdent Profile;
    bool PasswordExpire = false;
    bool EnableEditions = false;        // ENABLE EDITIONS [FOR types] [FORCE]
    std::optional<bool> AccountLocked;  // ACCOUNT LOCK (true) / UNLOCK (false)
    QString DefaultRole;  // ALTER USER .. DEFAULT ROLE ..: the text after DEFAULT ROLE
    std::optional<QString> ExternalName;  // IDENTIFIED EXTERNALLY AS 'name' / GLOBALLY AS 'dn'
    int QuotaOffset = -1;
    int ProfileOffset = -1;
    // ALTER USER client GRANT | REVOKE CONNECT THROUGH proxy [WITH ROLE [ALL EXCEPT] r, .. |
    // WITH NO ROLES] [AUTHENTICATION REQUIRED]
    struct TProxy {
        bool Revoke = false;
        TIdent Proxy;
        QString RoleMode;  // "", "ROLE", "ALL EXCEPT", "NO ROLES"
        std::vector<TIdent> Roles;
        bool AuthenticationRequired = false;
    };
    std::optional<TProxy> Proxy;
};

// CREATE | ALTER PROFILE name LIMIT resource value ..
struct TProfileLimit {
    QString Resource;  // upper case: SESSIONS_PER_USER, PASSWORD_LIFE_TIME, ..
    QString Value;     // UNLIMITED, DEFAULT, NULL, a number or n/m, a function name
    int Offset = -1;
};

struct TProfileStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkProfile;
    TProfileStmt() : TStatementNode(StaticKind) {}
    bool Create = false;
    TIdent Name;
    std::vector<TProfileLimit> Limits;
};

struct TCreateUserStmt : TUserStmt {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateUser;
    TCreateUserStmt() : TUserStmt(StaticKind) {}
};

struct TAlterUserStmt : TUserStmt {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterUser;
    TAlterUserStmt() : TUserStmt(StaticKind) {}
};

struct TRoleStmt : TStatementNode {
    using TStatementNode::TStatementNode;
    TIdent Name;
    bool NotIdentified = false;
    std::optional<QString> Password;
    bool PasswordValues = false;  // IDENTIFIED BY VALUES 'stored hash' (DBMS_METADATA's text)
    bool IdentifiedExternally = false;
    bool IdentifiedGlobally = false;
    TObjectName UsingPackage;  // IDENTIFIED USING [schema.]package
};

struct TCreateRoleStmt : TRoleStmt {
    static constexpr TNodeKind StaticKind = TNodeKind::nkCreateRole;
    TCreateRoleStmt() : TRoleStmt(StaticKind) {}
};

struct TAlterRoleStmt : TRoleStmt {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAlterRole;
    TAlterRoleStmt() : TRoleStmt(StaticKind) {}
};

struct TPrivilege {
    // Upper case with single spaces: "SELECT", "CREATE TABLE", "ALL PRIVILEGES", "ALL", or a
    // role's name (Quoted tells whether it was written in quotes).
    QString Name;
    bool Quoted = false;
    std::vector<TIdent> Columns;  // UPDATE (a, b)
    int Offset = -1;
    int Length = 0;
};

// GRANT and REVOKE share their shape.
struct TGrantStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkGrant;
    TGrantStmt() : TStatementNode(StaticKind) {}
    explicit TGrantStmt(TNodeKind kind) : TStatementNode(kind) {}
    std::vector<TPrivilege> Privileges;
    bool HasObject = false;     // ON object: object privileges; otherwise system privileges/roles
    QString ObjectType;         // ON DIRECTORY x / ON JAVA SOURCE x: the type; empty for plain ON x
    TObjectName Object;
    std::vector<TIdent> Grantees;  // PUBLIC is an unquoted "PUBLIC"
    bool WithAdminOption = false;
    bool WithGrantOption = false;
    bool WithHierarchyOption = false;
    bool CascadeConstraints = false;  // REVOKE .. CASCADE CONSTRAINTS
    bool Force = false;
};

struct TRevokeStmt : TGrantStmt {
    static constexpr TNodeKind StaticKind = TNodeKind::nkRevoke;
    TRevokeStmt() : TGrantStmt(StaticKind) {}
};

struct TPurgeStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkPurge;
    TPurgeStmt() : TStatementNode(StaticKind) {}
    QString What;  // "RECYCLEBIN", "DBA_RECYCLEBIN", "TABLE", "INDEX", "TABLESPACE"
    TObjectName Name;  // for TABLE/INDEX (may be the recycle-bin name, quoted); TABLESPACE: its
                       // name, and in Schema the user of USER u
};

struct TFlashbackTableStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkFlashbackTable;
    TFlashbackTableStmt() : TStatementNode(StaticKind) {}
    std::vector<TObjectName> Tables;
    bool ToBeforeDrop = false;
    TIdent RenameTo;
    QString Other;  // TO SCN/TIMESTAMP/RESTORE POINT ..: the text as written
};

// CREATE [CLEAN] RESTORE POINT name [AS OF {SCN | TIMESTAMP} expr] [PRESERVE | GUARANTEE
// FLASHBACK DATABASE], or DROP RESTORE POINT name
struct TRestorePointStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkRestorePoint;
    TRestorePointStmt() : TStatementNode(StaticKind) {}
    bool Drop = false;
    bool Clean = false;
    TIdent Name;
    QString AsOf;       // "SCN", "TIMESTAMP" or empty
    TExprPtr AsOfValue;
    bool Preserve = false;
    bool Guarantee = false;
};

// CREATE EDITION name [AS CHILD OF parent], or DROP EDITION name [CASCADE]
struct TEditionStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkEdition;
    TEditionStmt() : TStatementNode(StaticKind) {}
    bool Drop = false;
    TIdent Name;
    TIdent Parent;  // empty: the leaf edition
    bool Cascade = false;
};

// ASSOCIATE STATISTICS WITH {COLUMNS | FUNCTIONS | PACKAGES | TYPES | INDEXES | INDEXTYPES} objects
// {USING statistics_type | DEFAULT COST (cpu, io, network) | DEFAULT SELECTIVITY n}, or
// DISASSOCIATE STATISTICS FROM .. objects [FORCE]
struct TAssociateStatisticsStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAssociateStatistics;
    TAssociateStatisticsStmt() : TStatementNode(StaticKind) {}
    bool Disassociate = false;
    QString ObjectType;  // COLUMN, FUNCTION, PACKAGE, TYPE, INDEX, INDEXTYPE
    struct TObject {
        TObjectName Name;  // a column's table for COLUMNS
        TIdent Column;
    };
    std::vector<TObject> Objects;
    std::optional<TObjectName> StatisticsType;  // USING
    QString Selectivity;                        // DEFAULT SELECTIVITY, as written
    QStringList Cost;                           // DEFAULT COST (cpu, io, network), as written
    bool Force = false;
};

// Traditional auditing: AUDIT | NOAUDIT {statement option | system privilege}, .. [BY user, ..]
// or {operation, .. | ALL} ON [schema.]object | DIRECTORY d, then [BY SESSION | BY ACCESS]
// [WHENEVER [NOT] SUCCESSFUL]
struct TAuditStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkAudit;
    TAuditStmt() : TStatementNode(StaticKind) {}
    bool NoAudit = false;
    std::vector<TIdent> Options;  // each option's words joined by one blank ("CREATE TABLE")
    bool HasObject = false;
    bool Directory = false;       // ON DIRECTORY d
    TObjectName Object;
    std::vector<TIdent> Users;    // BY user, ..
    QString Mode;                 // "SESSION", "ACCESS" or empty
    bool Successful = true;       // WHENEVER SUCCESSFUL, or neither WHENEVER
    bool Unsuccessful = true;     // WHENEVER NOT SUCCESSFUL, or neither
};

// A PL/SQL unit or block, recognised but not parsed here.
// CREATE [OR REPLACE] INDEXTYPE | DIMENSION | [PUBLIC | PRIVATE] OUTLINE .., ALTER INDEXTYPE |
// DIMENSION | OUTLINE | JAVA ..: recognised by their first words; the clauses are read from the
// statement's tokens where the statement runs (ddl/DdlSchemaKinds.cpp).
struct TSchemaKindStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkSchemaKind;
    TSchemaKindStmt() : TStatementNode(StaticKind) {}
    QString Verb;  // CREATE or ALTER
    QString Kind;  // INDEXTYPE, DIMENSION, OUTLINE, JAVA
};

struct TPlsqlUnitStmt : TStatementNode {
    static constexpr TNodeKind StaticKind = TNodeKind::nkPlsqlUnit;
    TPlsqlUnitStmt() : TStatementNode(StaticKind) {}
    // "PROCEDURE", "FUNCTION", "PACKAGE", "PACKAGE BODY", "TRIGGER", "TYPE", "TYPE BODY",
    // "LIBRARY", "JAVA", or "BLOCK" for an anonymous block (DECLARE/BEGIN).
    QString UnitType;
    bool OrReplace = false;
    std::optional<bool> Editionable;
    TObjectName Name;  // empty for a block
    QString Text;      // the whole statement as written
};

// ---------------------------------------------------------------------------------------------
// Helpers

// Calls fn for each direct child node (expressions, queries, FROM items, nested statements),
// in source order. Nodes inside non-node members (select items, ORDER BY, SET clauses, column
// definitions' defaults and checks, ...) count as children of their owner.
void VisitChildren(const TNode *node, const std::function<void(const TNode *)> &fn);
// Calls fn for the node and every node below it, parents before children, in source order.
void VisitTree(const TNode *node, const std::function<void(const TNode *)> &fn);

}  // namespace engine

#include "engine/sql/AstMViews.h"
