#pragma once

// Recursive-descent parser of Oracle SQL.
//
// Entry point for callers: ParseStatement(sql) gives a statement tree or an Oracle error.
// TSqlParser is the parser object over a token stream; its public member functions parse one
// construct at the current position, so a PL/SQL parser can drive it over the same tokens
// (expressions, conditions, data types, queries, whole SQL statements inside blocks).
// They throw ESqlParseError on a syntax error; ParseStatement() catches it.

#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"
#include "engine/sql/SqlError.h"

#include <QString>

#include <optional>
#include <vector>

namespace engine {

struct TParseResult {
    TStatementPtr Statement;         // set on success
    std::optional<TSqlError> Error;  // set on failure
    // The statement's bind markers in order of appearance (not owned: nodes of Statement).
    std::vector<const TBindExpr *> Binds;
    bool Ok() const { return Statement != nullptr; }
};

// Parses one SQL statement (a single trailing ';' is allowed). Never throws.
TParseResult ParseStatement(const QString &sql);

// Parses a lone expression (for defaults, check conditions, tests). Never throws.
struct TExprParseResult {
    TExprPtr Expr;
    std::optional<TSqlError> Error;
};
TExprParseResult ParseExpression(const QString &text);

// Whether a function name (upper or lower case) is one of Oracle's aggregates: the parser, the
// translator and the dictionary tell an aggregate call from a plain one by it.
bool IsAggregateFunction(const QString &name);

struct ESqlParseError {
    TSqlError Error;
};

class TSqlParser {
public:
    TSqlParser(const QString &sql, std::vector<TToken> tokens);

    // Maximum nesting of expressions and queries before the parse stops with an error.
    static constexpr int MaxDepth = 1000;

    // ---- whole statements
    TStatementPtr ParseStatement();        // one statement, then optional ';' and the end
    TStatementPtr ParseStatementBody();    // one statement, leaves the position after it
    bool AtStatementStart() const;         // the current token can begin a SQL statement

    // ---- pieces
    TExprPtr ParseExpr();                  // any expression or condition (OR level)
    TExprPtr ParseCondition() { return ParseExpr(); }
    TQueryPtr ParseQuery();                // [WITH ..] select [set ops] [ORDER BY ..] [FETCH ..] [FOR UPDATE]
    TTypeSpec ParseTypeSpec();
    // ORA-00906 for VARCHAR2/NVARCHAR2/RAW without a length (required in SQL, not in PL/SQL)
    void CheckTypeLength(const TTypeSpec &type) const;
    TObjectName ParseObjectName();         // [schema.]name[@dblink]
    TIdent ParseIdentifier(const char *what = nullptr);

    // ---- token access
    const TToken &Peek(int ahead = 0) const;
    const TToken &Current() const { return Peek(0); }
    int Position() const { return FPos; }
    void SetPosition(int pos) { FPos = pos; }
    void Advance();
    bool AtEnd() const { return Current().Kind == TTokenKind::tkEnd; }
    bool IsWord(const char *word, int ahead = 0) const { return Peek(ahead).IsWord(word); }
    bool IsOp(const char *op, int ahead = 0) const { return Peek(ahead).IsOp(op); }
    bool AcceptWord(const char *word);
    bool AcceptOp(const char *op);
    void ExpectWord(const char *word);      // ORA-00905 when missing
    void ExpectOp(const char *op);          // ( -> 00906, ) -> 00907, , -> 00917
    [[noreturn]] void Fail(int oraCode, int offset, const QString &arg = QString()) const;
    [[noreturn]] void FailAt(int oraCode, const QString &arg = QString()) const;  // at the current token

    const QString &Source() const { return FSql; }
    // Bind markers parsed so far, in order of appearance (not owned: nodes of the trees built).
    const std::vector<TBindExpr *> &Binds() const { return FBinds; }
    // PL/SQL mode: SELECT .. INTO targets FROM .. is allowed.
    void SetAllowSelectInto(bool allow) { FAllowSelectInto = allow; }
    QString SourceText(int offset, int end) const { return FSql.mid(offset, end - offset); }
    int PrevEnd() const;  // end offset of the token before the current one

private:
    struct TDepthGuard;

    // expressions
    TExprPtr ParseOr();
    TExprPtr ParseAnd();
    TExprPtr ParseNot();
    TExprPtr ParseComparison();
    TExprPtr ParseConcat();
    TExprPtr ParseAdditive();
    TExprPtr ParseMultiplicative();
    bool AtPlsqlMod() const;
    TExprPtr ParseUnary();
    TExprPtr ParsePrimary();
    // expr AT TIME ZONE tz | AT LOCAL, expr COLLATE name, (a - b) DAY TO SECOND | YEAR TO MONTH
    TExprPtr ParsePostfix(TExprPtr expr, int start, bool parenthesized);
    TExprPtr ParseParenthesized();
    TExprPtr ParseNameOrCall();
    TExprPtr ParseFunctionArgs(std::unique_ptr<TFunctionCallExpr> call);
    TExprPtr ParseCase();
    TExprPtr ParseCast();
    // TREAT(x AS [REF] t): a call TREAT whose second argument is the type.
    TExprPtr ParseTreat();
    // .m(..) / .a after an expression (f(x).m(), TREAT(..).a, (SELF AS t).m()).
    TExprPtr ParseMemberTail(TExprPtr result, int start);
    TExprPtr ParseExtract();
    TExprPtr ParseTrim();
    TExprPtr ParseJsonFunction();
    static bool IsXmlFunctionName(const QString &word);
    TExprPtr ParseXmlFunction();  // ParserXml.cpp
    void ParseXmlPassing(TExprList &values, std::vector<TIdent> &names);
    TExprPtr ParseIntervalLiteral(int start);
    void ParseAnalyticTail(TFunctionCallExpr &call);
    std::unique_ptr<TWindowSpec> ParseWindowSpec();
    TFrameBound ParseFrameBound();
    TExprList ParseExprListInParens();
    TQueryPtr ParseSubqueryInParens();
    // NAME(subquery) at the current word: a call of that name whose one argument is the subquery
    // (CURSOR(..), and MULTISET(..) inside a CAST)
    TExprPtr ParseSubqueryCall();
    bool LooksLikeQueryStart(int ahead = 0) const;
    TExprPtr Finish(TExprPtr node, int start);
    bool CanStartExpression() const;

    // queries
    TQueryPtr ParseQueryTerm();
    TQueryPtr BuildSetOperations(std::vector<TQueryPtr> &terms, std::vector<TSetOp> &ops);
    TQueryPtr ParseQueryPrimary();
    std::unique_ptr<TSelectNode> ParseSelectBlock();
    void ParseQueryTail(TQueryNode &query);
    std::vector<TCommonTableExpr> ParseWithClause();
    TTableRefPtr ParseFromItem();
    TTableRefPtr ParseTableReference();
    TTableRefPtr ParseFromTable();  // JSON_TABLE(..) or a table reference
    TTableRefPtr ParseJsonTable();
    TTableRefPtr ParseXmlTable();
    std::vector<TJsonColumn> ParseJsonColumns();
    bool ParseJsonBehavior(TJsonOptions &options);  // behaviour ON ERROR | ON EMPTY
    TTableRefPtr ParsePivotTail(TTableRefPtr source);  // source [PIVOT (..) | UNPIVOT (..)] [alias]
    std::vector<TIdent> ParseIdentOrList();               // name | (name, ..)
    TIdent ParseOptionalAlias(bool allowAs);
    std::vector<TGroupingElement> ParseGroupingList();
    TGroupingElement ParseGroupingElement();
    TOrderList ParseOrderByList();
    std::unique_ptr<TForUpdateClause> ParseForUpdate();

    // DML
    TStatementPtr ParseInsert();
    TStatementPtr ParseUpdate();
    TStatementPtr ParseDelete();
    TStatementPtr ParseMerge();
    TStatementPtr ParseLockTable();
    TTableRefPtr ParseDmlTarget();
    std::vector<TQualifiedName> ParseColumnNameList();
    TQualifiedName ParseQualifiedName();
    std::vector<TSetClause> ParseSetClauses();
    std::unique_ptr<TReturningClause> ParseReturning();
    std::unique_ptr<TLogErrorsClause> ParseLogErrors();
    TStatementPtr ParseRestorePoint(bool drop);
    TStatementPtr ParseEdition(bool drop);
    TStatementPtr ParseAssociateStatistics();

    // control
    TStatementPtr ParseCommit();
    TStatementPtr ParseRollback();
    TStatementPtr ParseSavepoint();
    TStatementPtr ParseSet();
    TStatementPtr ParseAlterSession(int start);
    TStatementPtr ParseAlterSystem(int start);
    TStatementPtr ParseExplain();
    TStatementPtr ParseCall();

    // DDL
    TStatementPtr ParseCreate();
    TStatementPtr ParseAlter();
    TStatementPtr ParseDrop();
    // CREATE / ALTER / DROP of a kind of object the engine does not model (analytic views,
    // attribute dimensions, hierarchies, lockdown profiles, audit policies, flashback archives,
    // disk groups, pluggable databases, restore points, editions): ORA-03001 naming the kind.
    void RefuseUnmodelledKind(const char *verb) const;
    TStatementPtr ParseCreateTable(int start, bool globalTemporary, bool privateTemporary);
    void ParseRelationalProperties(TCreateTableStmt &stmt);
    TColumnDef ParseColumnDef(bool forModify);
    void ParseColumnAttributes(TColumnDef &col, bool forModify);
    bool ParseInlineConstraint(TColumnDef &col);
    TConstraintDef ParseOutOfLineConstraint();
    bool IsOutOfLineConstraintStart() const;
    void ParseReferencesClause(TConstraintDef &c);
    void ParseConstraintState(TConstraintDef &c, bool closingTable = false);
    void ParseTableConstraintState(TCreateTableStmt &stmt);
    void ParseIdentityOptions(TSequenceOptions &options);
    bool ParseSequenceOption(TSequenceOptions &options);
    void ParsePhysicalProperties(TPhysicalProperties &props, bool stopAtAs);
    bool ParsePhysicalClause(TPhysicalProperties &props, bool stopAtAs);
    std::unique_ptr<TPartitionSpec> ParsePartitionBy(int start);
    TPartitionDef ParsePartitionDef(bool sub);
    std::unique_ptr<TPartitionExt> ParsePartitionExtension();
    void SkipBalanced();  // skips a parenthesised group starting at '('
    std::vector<TIdent> ParseIdentList();  // ( a, b, ... )
    TStatementPtr ParseAlterTable(int start);
    TAlterTableAction ParseAlterTableAction();
    TStatementPtr ParseCreateIndex(int start, bool unique, bool bitmap);
    TStatementPtr ParseAlterIndex(int start);
    TStatementPtr ParseAnalyze();
    TStatementPtr ParseCreateView(int start, bool orReplace);
    TStatementPtr ParseCreateSequence(int start);
    TStatementPtr ParseAlterSequence(int start);
    TStatementPtr ParseCreateSynonym(int start, bool orReplace, bool isPublic);
    TStatementPtr ParseCreateOperator(bool orReplace);
    TStatementPtr ParseSchemaKind(const char *verb, int start);
    TStatementPtr ParseCreateDbLink(bool isPublic, bool shared);
    std::vector<TTypeSpec> ParseOperatorSignature();
    TStatementPtr ParseCreateContext(bool orReplace);
    // Materialized views, their logs and clusters (ParserMViews.cpp)
    TStatementPtr ParseCreateMView(int start);
    TStatementPtr ParseAlterMView();
    bool ParseMViewOption(TMViewOptions &options, bool alter);
    TStatementPtr ParseMViewLog(bool create);
    TStatementPtr ParseCluster(bool create);
    TStatementPtr ParseComment();
    TStatementPtr ParseTruncate();
    TStatementPtr ParseRename();
    TStatementPtr ParseUser(int start, bool create);
    TStatementPtr ParseRole(int start, bool create);
    TStatementPtr ParseProfile(bool create);
    void ParseProxyClause(TUserStmt &user);
    TStatementPtr ParseAudit();  // AUDIT | NOAUDIT (ParserSecurity.cpp)
    TStatementPtr ParseGrant(bool revoke);
    TStatementPtr ParsePurge();
    TStatementPtr ParseFlashback();
    TStatementPtr ParsePlsqlUnit(int start, const QString &unitType, bool orReplace);
    TStatementPtr ParseAnonymousBlock();
    QString ParseSignedNumberText();
    QString ParseSizeText();

    QString FSql;
    std::vector<TToken> FTokens;
    int FPos = 0;
    int FDepth = 0;
    std::vector<TBindExpr *> FBinds;
    bool FAllowSelectInto = false;
};

}  // namespace engine
