#pragma once

#include "language/PLSQLParser.h"

#include <array>

// Statement and PL/SQL states; the formatter stores them per token and compares their ordinal
// values, so their order matters.
enum TSQLStatementType : unsigned char {
    sqlNone,
    sqlDBA,
    sqlDelete,
    sqlInsert,
    sqlMerge,
    sqlSelect,
    sqlUpdate
};
enum TSQLStatementSubType : unsigned char {
    sqsNone,
    sqsWhere_Between,
    sqsWhere_BetweenAnd,
    sqsWhere_Or
};
enum TDBAStatementState : unsigned char { daNone, daStatement, daStatementComplete };
enum TDeleteStatementState : unsigned char {
    dlNone,
    dlDelete,
    dlDeleteFrom,
    dlWhereClause,
    dlStatementComplete
};
enum TExceptStatementState : unsigned char {
    exNone,
    exException,
    exWhen,
    exThen,
    exStatementComplete
};
enum TExecuteStatementState : unsigned char { xtNone, xtExecute, xtUsing, xtStatementComplete };
enum TFetchStatementState : unsigned char { ftNone, ftFetch, ftFetchInto, ftStatementComplete };
enum TInsertStatementState : unsigned char {
    inNone,
    inInsertInto,
    inInsertTable,
    inColumnList,
    inAfterColumnList,
    inInsertValues,
    inInsertSelect,
    inStatementComplete
};
enum TMergeStatementState : unsigned char {
    mgNone,
    mgFunctionCall,
    mgInsertClause,
    mgInsertColumnList,
    mgInsertAfterColumnList,
    mgInsertSelect,
    mgInsertValuesClause,
    mgIntoClause,
    mgIntoTable,
    mgOnClause,
    mgHavingClause,
    mgSetClause,
    mgUpdateClause,
    mgDeleteClause,
    mgWhereClause,
    mgUsingClause,
    mgWhenClause,
    mgWhenNotClause,
    mgStatementComplete
};
enum TSelectStatementState : unsigned char {
    slNone,
    slFieldList,
    slFromList,
    slFunctionCall,
    slJoinClause,
    slWhereClause,
    slGroupBy,
    slHavingClause,
    slOrderBy,
    slUnion,
    slUpdateClause,
    slStatementComplete
};
enum TScriptStatementState : unsigned char { scNone, scInclude, scConnect };
enum TUpdateStatementState : unsigned char {
    upNone,
    upUpdateTable,
    upFieldList,
    upFunctionCall,
    upReturning,
    upReturnList,
    upUpdateSelect,
    upWhereClause,
    upStatementComplete
};
enum TPLSQLStatementType : unsigned char {
    plNone,
    plAnonymousBlock,
    plBlock,
    plDeclare,
    plEnd,
    plEndOfBlock,
    plFunction,
    plObject,
    plPackage,
    plPackageBody,
    plProcedure,
    plShow,
    plTrigger,
    plType,
    plTypeBody,
    plView
};
enum TPLSQLStatementSubType : unsigned char {
    plsNone,
    plsBlockDeclare,
    plsBlockBody,
    plsCursorHeader,
    plsCursorBody,
    plsCursorEnd,
    plsCursorOpen,
    plsFunctionHeader,
    plsFunctionDeclare,
    plsFunctionBody,
    plsFunctionEnd,
    plsInlineDeclare,
    plsObjectHeader,
    plsObjectDeclare,
    plsObjectEnd,
    plsObjectBodyHeader,
    plsObjectBodyDeclare,
    plsObjectBodyBody,
    plsObjectBodyEnd,
    plsPackageHeader,
    plsPackageDeclare,
    plsPackageBody,
    plsPackageEnd,
    plsPackageBodyHeader,
    plsPackageBodyDeclare,
    plsPackageBodyBody,
    plsPackageBodyEnd,
    plsProcedureHeader,
    plsProcedureDeclare,
    plsProcedureBody,
    plsProcedureEnd,
    plsRecordHeader,
    plsRecordEnd,
    plsRefCursor,
    plsTriggerBody,
    plsTriggerDeclare,
    plsTriggerHeader,
    plsTriggerEnd,
    plsTypeCollectionHeader,
    plsTypeHeader,
    plsTypeBody,
    plsTypeEnd,
    plsViewHeader,
    plsViewFieldList,
    plsViewBody
};
enum TPLSQLControlStructureType : unsigned char {
    plcNone,
    plcElse,
    plcElsif,
    plcForLoop,
    plcForAllLoop,
    plcIf,
    plcLoop,
    plcWhileLoop
};

// The parser every language service drives: on top of the tokens and block level it keeps, token
// by token, which SQL statement and clause is open, how deep statements and parentheses nest,
// which PL/SQL unit and section the reader is in, and which control structure, exception
// handler, FETCH, EXECUTE IMMEDIATE or script command is under way. It never rejects input.
//
// The per-level stacks hold 100 entries; deeper nesting still counts its levels but saves no
// further states, and the states of the deepest saved level stand in for the deeper ones.
class TSQLContextParser : public TPLSQLParser
{
public:
    static constexpr int StackSize = 100;

    TSQLContextParser();

    void StartParser(const QString &source) override;
    TTokenType Next() override;
    bool IsKeyword(const char *word, int len) override;

    bool IndentMethod() const { return FIndentMethod; }
    void SetIndentMethod(bool value) { FIndentMethod = value; }
    bool IndentMethodInPackageBody() const { return FIndentMethodInPackageBody; }
    void SetIndentMethodInPackageBody(bool value) { FIndentMethodInPackageBody = value; }
    bool IndentMethodInTypeBody() const { return FIndentMethodInTypeBody; }
    void SetIndentMethodInTypeBody(bool value) { FIndentMethodInTypeBody = value; }

    int LevelComma() const { return FLevelComma; }
    int LevelParen() const { return FLevelParen; }
    void SetLevelParen(int value);
    int LevelSQL() const { return FLevelSQL; }
    void SetLevelSQL(int value);
    int LevelStatement() const { return FLevelStatement; }
    void SetLevelStatement(int value) { FLevelStatement = value < 1 ? 0 : value; }
    int LevelKeywordLen() const { return GetLevelKeywordLen(); }
    int GetLevelKeywordLen() const;

    TDBAStatementState DbaState() const { return FDbaState; }
    void SetDbaState(TDBAStatementState value) { FDbaState = value; }
    TDeleteStatementState DeleteState() const { return FDeleteState; }
    void SetDeleteState(TDeleteStatementState value) { FDeleteState = value; }
    TExceptStatementState ExceptState() const { return FExceptState; }
    void SetExceptState(TExceptStatementState value) { FExceptState = value; }
    TExecuteStatementState ExecuteState() const { return FExecuteState; }
    void SetExecuteState(TExecuteStatementState value) { FExecuteState = value; }
    TFetchStatementState FetchState() const { return FFetchState; }
    void SetFetchState(TFetchStatementState value) { FFetchState = value; }
    TInsertStatementState InsertState() const { return FInsertState; }
    void SetInsertState(TInsertStatementState value) { FInsertState = value; }
    TMergeStatementState MergeState() const { return FMergeState; }
    void SetMergeState(TMergeStatementState value) { FMergeState = value; }
    TPLSQLStatementType PLSQLState() const { return GetPLSQLState(); }
    TPLSQLStatementType GetPLSQLState() const
    {
        const int level = Level(); // never negative
        return APLSQLState[size_t(level < StackSize ? level : StackSize - 1)];
    }
    void SetPLSQLState(TPLSQLStatementType value);
    TPLSQLStatementSubType PLSQLSubState() const { return FPLSQLSubState; }
    void SetPLSQLSubState(TPLSQLStatementSubType value) { FPLSQLSubState = value; }
    TPLSQLControlStructureType PLSQLControlState() const { return FPLSQLControlState; }
    void SetPLSQLControlState(TPLSQLControlStructureType value) { FPLSQLControlState = value; }
    TScriptStatementState ScriptState() const { return FScriptState; }
    void SetScriptState(TScriptStatementState value) { FScriptState = value; }
    TSelectStatementState SelectState() const { return FSelectState; }
    void SetSelectState(TSelectStatementState value);
    TSQLStatementType SQLStatementType() const { return FSQLStatementType; }
    void SetSQLStatementType(TSQLStatementType value) { FSQLStatementType = value; }
    TSQLStatementSubType SQLStatementSubType() const { return FSQLStatementSubType; }
    void SetSQLStatementSubType(TSQLStatementSubType value) { FSQLStatementSubType = value; }
    TUpdateStatementState UpdateState() const { return FUpdateState; }
    void SetUpdateState(TUpdateStatementState value) { FUpdateState = value; }

    // The PL/SQL unit recorded for a block level (entries beyond the stack read the deepest).
    TPLSQLStatementType PLSQLStateAt(int level) const;

    // How many procedures and functions declared inside another unit's declare section are open
    // (0 outside any). It drops on the token after such a unit's END (or the ";" of its forward
    // declaration), when the enclosing unit's declare section and level come back.
    int NestedUnitDepth() const { return FNestedUnitDepth; }

protected:
    // The context step; W is the upper-case token text (cut to ParserWordMax characters), Len
    // its full length.
    virtual void UpdateContext(const char *word, int len, TTokenType &kind);
    bool IsInStatement() const override;

private:
    TTokenType ReadContextSemiColon();
    void ResetContext();
    void EndSQLStatement();
    void KeywordRules(int id, const char *word, int len);

    std::array<TPLSQLStatementType, StackSize> APLSQLState{};
    std::array<TDeleteStatementState, StackSize> ADeleteStateParen{};
    std::array<TInsertStatementState, StackSize> AInsertStateParen{};
    std::array<TMergeStatementState, StackSize> AMergeStateParen{};
    std::array<TSelectStatementState, StackSize> ASelectStateParen{};
    std::array<TUpdateStatementState, StackSize> AUpdateStateParen{};
    std::array<int, StackSize> ALevelComma{};
    std::array<int, StackSize> ALevelKeywordLen{};
    std::array<int, StackSize> ALevelSQLParen{};
    // Per open nested procedure or function: the enclosing unit's declare sub-state and the level
    // of that declare section, restored when the nested unit ends.
    std::array<TPLSQLStatementSubType, StackSize> ANestedUnitSubState{};
    std::array<int, StackSize> ANestedUnitLevel{};
    int FNestedUnitDepth = 0;
    // A local TYPE declaration or an OPEN statement inside a procedure's or function's section:
    // the section's sub-state, level and control state before it (sub-state plsNone when none is
    // open), restored on the token after the statement's ";".
    TPLSQLStatementSubType FLocalResumeSubState = plsNone;
    TPLSQLControlStructureType FLocalResumeControl = plcNone;
    int FLocalResumeLevel = 0;
    bool FLocalResumeDue = false;
    void SaveLocalResume();
    int FLevelParen = 0;
    int FLevelComma = 0;
    int FLevelSQL = 0;
    int FLevelStatement = 0;
    TDBAStatementState FDbaState = daNone;
    TDeleteStatementState FDeleteState = dlNone;
    TExceptStatementState FExceptState = exNone;
    TExecuteStatementState FExecuteState = xtNone;
    TFetchStatementState FFetchState = ftNone;
    TInsertStatementState FInsertState = inNone;
    TMergeStatementState FMergeState = mgNone;
    TPLSQLStatementSubType FPLSQLSubState = plsNone;
    TPLSQLControlStructureType FPLSQLControlState = plcNone;
    TScriptStatementState FScriptState = scNone;
    TSelectStatementState FSelectState = slNone;
    TSQLStatementType FSQLStatementType = sqlNone;
    TSQLStatementSubType FSQLStatementSubType = sqsNone;
    TUpdateStatementState FUpdateState = upNone;
    bool FIndentMethod = true;
    bool FIndentMethodInPackageBody = true;
    bool FIndentMethodInTypeBody = true;
    // The last token the context step saw, line ends excepted: only the words the rules compare
    // it with are told apart, everything else is "none".
    int FPrevUpdateKey = 0;
};
