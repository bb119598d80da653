#include "language/SQLContextParser.h"

#include <cstring>
#include <vector>

namespace
{

// The words the context rules test, told apart by one lookup per token.
// clang-format off
enum TContextWord : int {
    cwNone, cwAnd, cwAs, cwIs, cwBegin, cwBetween, cwConnect, cwCreate, cwCursor, cwDeclare,
    cwDelete, cwElse, cwElsif, cwEnd, cwException, cwExecute, cwFetch, cwFor, cwForall, cwFrom,
    cwFunction, cwGroup, cwGroupBy, cwHaving, cwIf, cwInsert, cwIntersect, cwMinus, cwUnion,
    cwInto, cwJoin, cwLoop, cwMember, cwStatic, cwMerge, cwObject, cwOn, cwOpen, cwOr, cwOrder,
    cwOrderBy, cwPackage, cwPackageBody, cwProcedure, cwRecord, cwReferencing, cwReplace, cwReturn,
    cwReturning, cwSelect, cwSet, cwShow, cwTable, cwThen, cwTrigger, cwType, cwTypeBody, cwUpdate,
    cwUsing, cwValues, cwView, cwWhen, cwWhere, cwWhile, cwSubtype, cwDrop, cwCommit,
};
// clang-format on

struct TContextWordEntry {
    const char *Word;
    int Id;
};

// clang-format off
constexpr TContextWordEntry ContextWords[] = {
    {"AND", cwAnd}, {"AS", cwAs}, {"IS", cwIs}, {"BEGIN", cwBegin}, {"BETWEEN", cwBetween},
    {"CONNECT", cwConnect}, {"CREATE", cwCreate}, {"CURSOR", cwCursor}, {"DECLARE", cwDeclare},
    {"DELETE", cwDelete}, {"ELSE", cwElse}, {"ELSIF", cwElsif}, {"END", cwEnd},
    {"EXCEPTION", cwException}, {"EXECUTE", cwExecute}, {"FETCH", cwFetch}, {"FOR", cwFor},
    {"FORALL", cwForall}, {"FROM", cwFrom}, {"FUNCTION", cwFunction}, {"GROUP", cwGroup},
    {"GROUP BY", cwGroupBy}, {"HAVING", cwHaving}, {"IF", cwIf}, {"INSERT", cwInsert},
    {"INTERSECT", cwIntersect}, {"MINUS", cwMinus}, {"UNION", cwUnion}, {"INTO", cwInto},
    {"JOIN", cwJoin}, {"LOOP", cwLoop}, {"MEMBER", cwMember}, {"STATIC", cwStatic},
    {"MERGE", cwMerge}, {"OBJECT", cwObject}, {"ON", cwOn}, {"OPEN", cwOpen}, {"OR", cwOr},
    {"ORDER", cwOrder}, {"ORDER BY", cwOrderBy}, {"PACKAGE", cwPackage},
    {"PACKAGE BODY", cwPackageBody}, {"PROCEDURE", cwProcedure}, {"RECORD", cwRecord},
    {"REFERENCING", cwReferencing}, {"REPLACE", cwReplace}, {"RETURN", cwReturn},
    {"RETURNING", cwReturning}, {"SELECT", cwSelect}, {"SET", cwSet}, {"SHOW", cwShow},
    {"TABLE", cwTable}, {"THEN", cwThen}, {"TRIGGER", cwTrigger}, {"TYPE", cwType},
    {"TYPE BODY", cwTypeBody}, {"UPDATE", cwUpdate}, {"USING", cwUsing}, {"VALUES", cwValues},
    {"VIEW", cwView}, {"WHEN", cwWhen}, {"WHERE", cwWhere}, {"WHILE", cwWhile},
    {"SUBTYPE", cwSubtype}, {"DROP", cwDrop}, {"COMMIT", cwCommit},
};
// clang-format on

constexpr int ContextWordMaxLen = 12;

const std::vector<TContextWordEntry> *ContextWordBuckets()
{
    static const auto buckets = [] {
        std::array<std::vector<TContextWordEntry>, ContextWordMaxLen + 1> b;
        for (const auto &e : ContextWords) {
            b[std::strlen(e.Word)].push_back(e);
        }
        return b;
    }();
    return buckets.data();
}

int ContextWordId(const char *word, int len)
{
    if (len < 2 || len > ContextWordMaxLen) {
        return cwNone;
    }
    for (const auto &e : ContextWordBuckets()[len]) {
        if (e.Word[0] == word[0] && std::memcmp(e.Word, word, size_t(len)) == 0) {
            return e.Id;
        }
    }
    return cwNone;
}

bool ContextInRange(int i)
{
    return i >= 0 && i < TSQLContextParser::StackSize;
}

// Reads beyond the stacks give the deepest entry; below them, the fallback.
template <typename T, size_t N> T ContextRead(const std::array<T, N> &a, int i, T fallback)
{
    if (i < 0) {
        return fallback;
    }
    return a[size_t(i < int(N) ? i : int(N) - 1)];
}

template <typename T, size_t N> void ContextWrite(std::array<T, N> &a, int i, T value)
{
    if (ContextInRange(i)) {
        a[size_t(i)] = value;
    }
}

} // namespace

TSQLContextParser::TSQLContextParser()
{
    SetReadProc(';', static_cast<TReadProc>(&TSQLContextParser::ReadContextSemiColon));
    ResetContext();
}

TTokenType TSQLContextParser::ReadContextSemiColon()
{
    const TTokenType result = ReadSemiColon();
    SetKeywordType(ttKeywordPLSQL);
    return result;
}

void TSQLContextParser::StartParser(const QString &source)
{
    TPLSQLParser::StartParser(source);
    ResetContext();
}

bool TSQLContextParser::IsKeyword(const char *word, int len)
{
    if (!TPLSQLParser::IsKeyword(word, len)) {
        return false;
    }
    if ((len == 6 && (std::memcmp(word, "COMMIT", 6) == 0 || std::memcmp(word, "DELETE", 6) == 0 ||
                      std::memcmp(word, "INSERT", 6) == 0 || std::memcmp(word, "SELECT", 6) == 0 ||
                      std::memcmp(word, "UPDATE", 6) == 0)) ||
        (len == 5 && std::memcmp(word, "MERGE", 5) == 0)) {
        SetKeywordType(ttKeyword);
    }
    return true;
}

bool TSQLContextParser::IsInStatement() const
{
    return FLevelSQL > 0 || FLevelParen > 0 || Level() > 0 || FSQLStatementType != sqlNone ||
           FPLSQLSubState == plsTriggerHeader || RestartedInStatement();
}

TPLSQLStatementType TSQLContextParser::PLSQLStateAt(int level) const
{
    return ContextRead(APLSQLState, level, plNone);
}

void TSQLContextParser::SetPLSQLState(TPLSQLStatementType value)
{
    for (int i = Level(); i < StackSize; ++i) {
        APLSQLState[size_t(i)] = value;
    }
}

void TSQLContextParser::SetLevelSQL(int value)
{
    if (value < FLevelSQL && value >= 0) {
        for (int i = qMin(FLevelSQL, StackSize - 1); i > value; --i) {
            ContextWrite(ALevelSQLParen, i, 0);
        }
    }
    FLevelSQL = value < 1 ? 0 : value;
    if (FLevelSQL == 0) {
        ALevelSQLParen[0] = 0;
    }
}

void TSQLContextParser::SetLevelParen(int value)
{
    if (value < FLevelParen) {
        ContextWrite(ALevelSQLParen, FLevelParen, 0);
    }
    FLevelParen = value;
}

void TSQLContextParser::SetSelectState(TSelectStatementState value)
{
    FSelectState = value;
    FSQLStatementSubType = sqsNone;
}

int TSQLContextParser::GetLevelKeywordLen() const
{
    return ContextRead(ALevelKeywordLen, FLevelSQL, 0);
}

void TSQLContextParser::EndSQLStatement()
{
    FDeleteState = dlNone;
    FInsertState = inNone;
    FMergeState = mgNone;
    SetSelectState(slNone);
    FUpdateState = upNone;
    FSQLStatementType = sqlNone;
    FSQLStatementSubType = sqsNone;
    SetLevelSQL(0);
}

void TSQLContextParser::ResetContext()
{
    FLevelParen = 0;
    FLevelSQL = 0;
    FLevelComma = 0;
    FDbaState = daNone;
    FDeleteState = dlNone;
    FExceptState = exNone;
    FExecuteState = xtNone;
    FFetchState = ftNone;
    FInsertState = inNone;
    FMergeState = mgNone;
    FPLSQLSubState = plsNone;
    FPLSQLControlState = plcNone;
    FScriptState = scNone;
    FSelectState = slNone;
    FSQLStatementType = sqlNone;
    FSQLStatementSubType = sqsNone;
    FUpdateState = upNone;
    APLSQLState.fill(plNone);
    ADeleteStateParen.fill(dlNone);
    AInsertStateParen.fill(inNone);
    AMergeStateParen.fill(mgNone);
    ASelectStateParen.fill(slNone);
    AUpdateStateParen.fill(upNone);
    ALevelComma.fill(0);
    ALevelKeywordLen.fill(0);
    ALevelSQLParen.fill(0);
    ANestedUnitSubState.fill(plsNone);
    ANestedUnitLevel.fill(0);
    FNestedUnitDepth = 0;
    FLocalResumeSubState = plsNone;
    FLocalResumeControl = plcNone;
    FLocalResumeLevel = 0;
    FLocalResumeDue = false;
    FIndentMethod = true;
    FIndentMethodInPackageBody = true;
    FIndentMethodInTypeBody = true;
    FPrevUpdateKey = cwNone;
}

TTokenType TSQLContextParser::Next()
{
    TTokenType kind = TPLSQLParser::Next();
    if (Level() == 0 && FPrevUpdateKey == cwBegin) {
        IncLevel();
    }
    switch (kind) {
    case ttAt:
    case ttComma:
    case ttIdentifier:
    case ttKeyword:
    case ttLParen:
    case ttMerge:
    case ttNewLine:
    case ttPeriod:
    case ttRParen:
    case ttSemiColon:
    case ttSlash:
    case ttSymbol: {
        const TParserEntry &e = LastTokens()[kind];
        const char16_t *s = Chars() + e.Start;
        char word[ParserWordMax + 1];
        int len = 0;
        int stored = 0;
        // Upper case, and runs of blanks in a keyword shrink to one, as its text does.
        for (int i = 0; i < e.Length; ++i) {
            char16_t c = s[i];
            if (kind == ttKeyword && c == u' ' && i > 0 && s[i - 1] == u' ') {
                continue;
            }
            if (c >= u'a' && c <= u'z') {
                c = char16_t(c - 32);
            }
            if (stored < ParserWordMax) {
                word[stored++] = c < 128 ? char(c) : '?';
            }
            ++len;
        }
        word[stored] = 0;
        UpdateContext(word, len, kind);
        break;
    }
    default:
        break;
    }
    return kind;
}

// A TYPE declaration or an OPEN statement moves the sub-state through states of its own; the
// section of the procedure or function around it is kept so that it goes on after the ";".
void TSQLContextParser::SaveLocalResume()
{
    if (FLocalResumeSubState != plsNone) {
        return;
    }
    FLocalResumeSubState = FPLSQLSubState;
    FLocalResumeControl = FPLSQLControlState;
    FLocalResumeLevel = Level();
    FLocalResumeDue = false;
}

void TSQLContextParser::UpdateContext(const char *word, int len, TTokenType &kind)
{
    const int id = len <= ParserWordMax ? ContextWordId(word, len) : cwNone;
    auto sub = [this] { return FPLSQLSubState; };
    auto state = [this] { return GetPLSQLState(); };

    // Step 1
    if ((FPrevUpdateKey == cwType || FPrevUpdateKey == cwSubtype) && sub() != plsFunctionHeader &&
        sub() != plsFunctionDeclare && sub() != plsFunctionBody && sub() != plsInlineDeclare &&
        sub() != plsProcedureHeader && sub() != plsProcedureDeclare && sub() != plsProcedureBody) {
        FPLSQLSubState = plsTypeBody;
    }
    if (kind == ttComma &&
        (sub() == plsRecordHeader || sub() == plsRefCursor || sub() == plsTypeCollectionHeader)) {
        FPLSQLSubState = plsNone;
    }
    if (kind == ttKeyword && FSelectState == slUnion && id == cwSelect) {
        SetLevelSQL(FLevelSQL - 1);
    }
    const int l0 = FLevelSQL;
    if (FExceptState == exStatementComplete) {
        FExceptState = exNone;
    }
    if (FExecuteState == xtStatementComplete) {
        FExecuteState = xtNone;
    }
    if (FFetchState == ftStatementComplete) {
        FFetchState = ftNone;
    }
    // A local TYPE declaration or OPEN statement ended with the token before: the section of the
    // procedure or function it stands in goes on.
    if (FLocalResumeDue) {
        FPLSQLSubState = FLocalResumeSubState;
        FPLSQLControlState = FLocalResumeControl;
        SetLevel(FLocalResumeLevel);
        FLocalResumeSubState = plsNone;
        FLocalResumeDue = false;
    }
    // A nested procedure or function ended with the token before: the enclosing unit's declare
    // section goes on at its own level.
    if (FNestedUnitDepth > 0 && (sub() == plsFunctionEnd || sub() == plsProcedureEnd)) {
        --FNestedUnitDepth;
        FPLSQLSubState = ANestedUnitSubState[size_t(FNestedUnitDepth)];
        SetLevel(ANestedUnitLevel[size_t(FNestedUnitDepth)]);
    }
    if ((state() == plObject || state() == plPackage) &&
        (sub() == plsCursorEnd || sub() == plsFunctionEnd || sub() == plsObjectEnd ||
         sub() == plsProcedureEnd || sub() == plsTypeEnd)) {
        FPLSQLSubState = plsNone;
    } else if ((state() == plPackageBody || state() == plTypeBody) && sub() == plsCursorEnd) {
        FPLSQLSubState =
            Level() < int(FIndentMethodInPackageBody) + 1 ? plsNone : plsFunctionDeclare;
    }

    // Step 2
    switch (kind) {
    case ttAt:
    case ttMerge:
    case ttSymbol: {
        const TParserEntry &e = LastTokens()[kind];
        if (e.Length == 1 &&
            (e.Start == 0 || Chars()[e.Start - 1] == u'\r' || Chars()[e.Start - 1] == u'\n')) {
            FScriptState = scInclude;
        }
        break;
    }
    case ttComma:
        ++FLevelComma;
        break;
    case ttIdentifier:
        if (sub() == plsNone) {
            if (state() == plPackage) {
                FPLSQLSubState = plsPackageDeclare;
            } else if (state() == plPackageBody) {
                FPLSQLSubState = plsPackageBodyDeclare;
            }
        }
        break;
    case ttNewLine:
        FScriptState = scNone;
        break;
    case ttKeyword:
        KeywordRules(id, word, len);
        break;
    case ttLParen: {
        SetLevelParen(FLevelParen + 1);
        const int p = FLevelParen;
        ContextWrite(ADeleteStateParen, p, FDeleteState);
        ContextWrite(AInsertStateParen, p, FInsertState);
        ContextWrite(AMergeStateParen, p, FMergeState);
        ContextWrite(ASelectStateParen, p, FSelectState);
        ContextWrite(AUpdateStateParen, p, FUpdateState);
        ContextWrite(ALevelComma, p, FLevelComma);
        FLevelComma = 0;
        ContextWrite(ALevelSQLParen, p, FLevelSQL);
        if (FInsertState == inInsertTable) {
            FInsertState = inColumnList;
        }
        if (FMergeState == mgOnClause) {
            FMergeState = mgFunctionCall;
        } else if (FMergeState == mgInsertClause) {
            FMergeState = mgInsertColumnList;
        }
        if (FSelectState == slFieldList || FSelectState == slFromList ||
            FSelectState == slGroupBy || FSelectState == slHavingClause ||
            FSelectState == slOrderBy) {
            FSelectState = slFunctionCall;
        }
        if (FUpdateState == upFieldList || FUpdateState == upReturnList ||
            FUpdateState == upWhereClause) {
            FUpdateState = upFunctionCall;
        }
        if (sub() == plsViewHeader) {
            FPLSQLSubState = plsViewFieldList;
        }
        break;
    }
    case ttRParen: {
        const int p = FLevelParen;
        // Beyond the stacks (or for a stray ")") nothing was saved: the states stay.
        const bool saved = ContextInRange(p);
        if (saved) {
            FDeleteState = ADeleteStateParen[size_t(p)];
        }
        if (FInsertState == inColumnList) {
            FInsertState = inAfterColumnList;
        } else if (saved) {
            FInsertState = AInsertStateParen[size_t(p)];
        }
        if (FMergeState == mgInsertColumnList) {
            FMergeState = mgInsertAfterColumnList;
        } else if (saved) {
            FMergeState = AMergeStateParen[size_t(p)];
        }
        if (saved) {
            FSelectState = ASelectStateParen[size_t(p)];
            FUpdateState = AUpdateStateParen[size_t(p)];
        }
        SetLevelParen(p - 1);
        if (saved) {
            FLevelComma = ALevelComma[size_t(p)];
        }
        FLevelSQL = ContextRead(ALevelSQLParen, p - 1, FLevelSQL);
        if ((sub() == plsObjectHeader || sub() == plsRecordHeader || sub() == plsRefCursor ||
             sub() == plsTypeCollectionHeader) &&
            FLevelParen == 0) {
            if (state() == plPackage) {
                FPLSQLSubState = plsPackageDeclare;
            } else if (state() == plPackageBody) {
                FPLSQLSubState = plsPackageBodyDeclare;
            } else if (sub() == plsObjectHeader) {
                DecLevel();
                FPLSQLSubState = plsObjectEnd;
            } else {
                FPLSQLSubState = plsTypeEnd;
            }
        }
        break;
    }
    case ttSemiColon:
        if (FLevelSQL > 0) {
            SetLevelSQL(FLevelSQL - 1);
        }
        if (FExecuteState == xtUsing) {
            FExecuteState = xtStatementComplete;
            DecLevel();
        }
        FFetchState = ftStatementComplete;
        if (FPLSQLControlState == plcForAllLoop) {
            DecLevel();
        }
        if (state() == plShow) {
            SetPLSQLState(plNone);
            SetLevel(0);
        } else if (sub() == plsCursorBody) {
            if (state() == plPackage) {
                SetLevel(int(FIndentMethod));
                SetPLSQLState(plPackage);
                FPLSQLSubState = plsCursorEnd;
            } else if (state() == plPackageBody) {
                if (int(FIndentMethodInPackageBody) + 1 < Level()) {
                    DecLevel();
                } else {
                    SetLevel(int(FIndentMethodInPackageBody));
                    SetPLSQLState(plPackageBody);
                }
                FPLSQLSubState = plsCursorEnd;
            } else if (state() == plTypeBody) {
                if (int(FIndentMethodInTypeBody) + 1 < Level()) {
                    DecLevel();
                    FPLSQLSubState = plsFunctionDeclare;
                } else {
                    SetLevel(int(FIndentMethodInTypeBody));
                    SetPLSQLState(plTypeBody);
                    FPLSQLSubState = plsCursorEnd;
                }
            } else {
                SetLevel(1);
                FPLSQLSubState = plsCursorEnd;
            }
        } else if (state() == plDeclare) {
            FPLSQLSubState = plsBlockDeclare;
        } else if (sub() == plsCursorHeader || sub() == plsRefCursor) {
            FPLSQLSubState = plsCursorEnd;
        } else if (sub() == plsFunctionHeader) {
            FPLSQLSubState = plsFunctionEnd;
        } else if (sub() == plsProcedureHeader) {
            FPLSQLSubState = plsProcedureEnd;
        } else if (sub() == plsTypeBody) {
            FPLSQLSubState = plsTypeEnd;
        } else if (state() == plPackage) {
            FPLSQLSubState = plsPackageDeclare;
        }
        if (FLocalResumeSubState != plsNone && FLevelParen == 0) {
            if (sub() == FLocalResumeSubState && Level() == FLocalResumeLevel &&
                FPLSQLControlState == FLocalResumeControl) {
                FLocalResumeSubState = plsNone; // the statement left the section as it was
            } else {
                if (sub() != plsCursorOpen) {
                    FPLSQLSubState = plsTypeEnd;
                }
                FLocalResumeDue = true;
            }
        }
        EndSQLStatement();
        break;
    case ttSlash: {
        const TPLSQLStatementType st = state();
        const bool statementsNone = FDeleteState == dlNone && FInsertState == inNone &&
                                    FMergeState == mgNone && FSelectState == slNone &&
                                    FUpdateState == upNone;
        if ((Level() == 0 && statementsNone) ||
            (Level() == 1 && ((st == plPackage && FIndentMethod) ||
                              (st == plPackageBody && FIndentMethodInPackageBody) ||
                              (st == plTypeBody && FIndentMethodInTypeBody))) ||
            (Level() == 1 && FLevelSQL == 0 &&
             (st == plAnonymousBlock || st == plBlock || st == plObject || st == plTypeBody))) {
            DecLevel();
            SetPLSQLState(plEndOfBlock);
            FPLSQLSubState = plsNone;
            FNestedUnitDepth = 0;
            FLocalResumeSubState = plsNone;
            FLocalResumeDue = false;
        }
        break;
    }
    default:
        break;
    }

    // Step 3
    if (FLevelSQL > l0) {
        ContextWrite(ALevelSQLParen, FLevelParen, FLevelSQL);
        ContextWrite(ALevelKeywordLen, FLevelSQL, len);
    } else if (FLevelSQL < l0) {
        ContextWrite(ALevelKeywordLen, l0, 0);
    }
    if (FLevelSQL == 0) {
        FDeleteState = dlNone;
        FInsertState = inNone;
        FMergeState = mgNone;
        FUpdateState = upNone;
        if (FSelectState != slUnion) {
            FSelectState = slNone;
        }
    }
    if (kind != ttNewLine) {
        FPrevUpdateKey = id;
    }
}

void TSQLContextParser::KeywordRules(int id, const char *word, int len)
{
    auto sub = [this] { return FPLSQLSubState; };
    auto state = [this] { return GetPLSQLState(); };

    // The END rule: W is END or END followed by the word it took along.
    if ((id == cwEnd || (len > 4 && std::memcmp(word, "END ", 4) == 0)) && FSelectState == slNone &&
        FInsertState == inNone && FUpdateState == upNone && FDeleteState == dlNone &&
        FMergeState == mgNone) {
        if (FLevelSQL > 0) {
            if (state() != plNone) {
                IncLevel();
            }
        } else {
            FPLSQLControlState = plcNone;
            if (state() == plPackage && FIndentMethod && Level() == 1) {
                DecLevel();
                SetPLSQLState(plPackage);
            }
            if (FExceptState == exThen) {
                FExceptState = exStatementComplete;
                DecLevel();
            }
            // The END that brings a nested unit's body back to the level of the enclosing
            // declare section ends the nested unit.
            if (FNestedUnitDepth > 0 &&
                Level() == ANestedUnitLevel[size_t(FNestedUnitDepth - 1)]) {
                if (sub() == plsFunctionBody) {
                    FPLSQLSubState = plsFunctionEnd;
                } else if (sub() == plsProcedureBody) {
                    FPLSQLSubState = plsProcedureEnd;
                }
            }
            if ((state() == plPackageBody && Level() == int(FIndentMethodInPackageBody)) ||
                (state() == plTypeBody && Level() == int(FIndentMethodInTypeBody))) {
                if (sub() == plsFunctionBody) {
                    FPLSQLSubState = plsFunctionEnd;
                } else if (sub() == plsProcedureBody) {
                    FPLSQLSubState = plsProcedureEnd;
                }
            }
        }
    }

    // Package, package body and type body members sit at the level of the indent option.
    auto memberLevels = [this, &state] {
        if (state() == plPackage) {
            SetLevel(int(FIndentMethod));
            SetPLSQLState(plPackage);
        } else if (state() == plPackageBody) {
            SetLevel(int(FIndentMethodInPackageBody));
            SetPLSQLState(plPackageBody);
        } else if (state() == plTypeBody) {
            SetLevel(int(FIndentMethodInTypeBody));
            SetPLSQLState(plTypeBody);
        }
    };

    switch (id) {
    case cwAnd:
        if (FSQLStatementSubType == sqsWhere_BetweenAnd) {
            FSQLStatementSubType = sqsNone;
        } else if (FSQLStatementSubType == sqsWhere_Between) {
            FSQLStatementSubType = sqsWhere_BetweenAnd;
        }
        break;
    case cwIs:
        if (FSelectState == slFieldList || FSelectState == slWhereClause || FLevelParen != 0) {
            break;
        }
        [[fallthrough]];
    case cwAs:
        if (sub() == plsCursorHeader || sub() == plsFunctionHeader || sub() == plsProcedureHeader ||
            sub() == plsRefCursor) {
            IncLevel();
        }
        switch (sub()) {
        case plsCursorHeader:
            FPLSQLSubState = plsCursorBody;
            break;
        case plsFunctionHeader:
            FPLSQLSubState = plsFunctionDeclare;
            break;
        case plsPackageHeader:
            FPLSQLSubState = plsPackageDeclare;
            break;
        case plsPackageBodyHeader:
            FPLSQLSubState = plsPackageBodyDeclare;
            break;
        case plsProcedureHeader:
            FPLSQLSubState = plsProcedureDeclare;
            break;
        case plsObjectBodyHeader:
            FPLSQLSubState = plsObjectBodyDeclare;
            break;
        case plsViewHeader:
        case plsViewFieldList:
            FPLSQLSubState = plsViewBody;
            break;
        default:
            break;
        }
        break;
    case cwBegin: {
        FExceptState = exNone;
        const TPLSQLStatementSubType s = sub();
        if (s == plsFunctionDeclare || s == plsInlineDeclare || s == plsProcedureDeclare ||
            s == plsTriggerDeclare || s == plsTriggerHeader) {
            DecLevel();
            if (s == plsTriggerDeclare || s == plsTriggerHeader ||
                ((s == plsFunctionDeclare || s == plsProcedureDeclare) &&
                 (state() == plFunction || state() == plProcedure) && FNestedUnitDepth == 0)) {
                SetLevel(0);
            }
        }
        if (s == plsFunctionDeclare || s == plsInlineDeclare) {
            FPLSQLSubState = plsFunctionBody;
        } else if (s == plsProcedureDeclare) {
            FPLSQLSubState = plsProcedureBody;
        } else if (s == plsTriggerDeclare || s == plsTriggerHeader) {
            FPLSQLSubState = plsTriggerBody;
        }
        if (state() == plDeclare) {
            if (sub() == plsFunctionBody || sub() == plsProcedureBody) {
                DecLevel();
            } else {
                SetLevel(0);
            }
        }
        if (sub() == plsFunctionEnd || sub() == plsProcedureEnd) {
            SetLevel(0);
            FPLSQLSubState = plsNone;
        }
        if ((state() == plNone || state() == plDeclare) && sub() != plsFunctionBody &&
            sub() != plsProcedureBody) {
            SetPLSQLState(plAnonymousBlock);
            FPLSQLSubState = plsBlockBody;
        }
        break;
    }
    case cwBetween:
        if (FSQLStatementType != sqlNone) {
            FSQLStatementSubType = sqsWhere_Between;
        }
        break;
    case cwConnect:
        FScriptState = scConnect;
        break;
    case cwCreate:
        FDbaState = daStatement;
        SetLevelSQL(FLevelSQL + 1);
        break;
    case cwCursor:
        if (sub() == plsRefCursor) {
            break;
        }
        if (state() == plPackage) {
            SetLevel(int(FIndentMethod));
            SetPLSQLState(plPackage);
        } else if (state() == plTypeBody) {
            const bool inMember = sub() == plsFunctionDeclare || sub() == plsInlineDeclare ||
                                  sub() == plsProcedureDeclare;
            SetLevel(int(FIndentMethodInTypeBody) + (inMember ? 1 : 0));
            SetPLSQLState(plTypeBody);
        }
        FPLSQLSubState = plsCursorHeader;
        break;
    case cwDeclare:
        if (FDbaState == daNone) {
            FDbaState = daStatement;
        }
        if (state() == plNone) {
            SetPLSQLState(plDeclare);
            FPLSQLSubState = plsBlockDeclare;
            IncLevel();
        } else if (state() == plTrigger && sub() == plsTriggerHeader) {
            FPLSQLSubState = plsTriggerDeclare;
            if (Level() == 0) {
                IncLevel();
            }
        } else if ((state() == plFunction || state() == plPackageBody || state() == plProcedure) &&
                   (sub() == plsFunctionBody || sub() == plsProcedureBody)) {
            FPLSQLSubState = plsInlineDeclare;
            IncLevel();
        }
        break;
    case cwDelete:
        if (state() == plTrigger && sub() == plsTriggerHeader) {
            break;
        }
        if (FSQLStatementType == sqlMerge) {
            FMergeState = mgDeleteClause;
        } else {
            FSQLStatementType = sqlDelete;
            FDeleteState = dlDelete;
            SetLevelSQL(FLevelSQL + 1);
        }
        break;
    case cwElse:
        if (FLevelSQL == 0) {
            FPLSQLControlState = plcElse;
        }
        break;
    case cwElsif:
        FPLSQLControlState = plcElsif;
        break;
    case cwEnd:
        if (FLevelSQL <= 1 &&
            ((state() == plPackage && int(FIndentMethod) >= Level()) ||
             (state() == plPackageBody && int(FIndentMethodInPackageBody) >= Level()) ||
             (state() == plTypeBody && int(FIndentMethodInTypeBody) >= Level()))) {
            switch (sub()) {
            case plsFunctionBody:
                FPLSQLSubState = plsFunctionEnd;
                break;
            case plsProcedureBody:
                FPLSQLSubState = plsProcedureEnd;
                break;
            case plsTriggerBody:
                FPLSQLSubState = plsTriggerEnd;
                break;
            case plsTypeBody:
                if (state() == plTypeBody) {
                    FPLSQLSubState = plsTypeEnd;
                }
                break;
            default:
                break;
            }
        }
        break;
    case cwException:
        FExceptState = exException;
        break;
    case cwExecute:
        FExecuteState = xtExecute;
        break;
    case cwFetch:
        FFetchState = ftFetch;
        break;
    case cwFor:
        if (FSelectState != slNone) {
            break;
        }
        if (sub() == plsTriggerHeader) {
            DecLevel();
        } else {
            if (sub() != plsTriggerDeclare) {
                FPLSQLControlState = plcForLoop;
            }
            if (FLevelSQL == 0) {
                IncLevel();
            }
        }
        break;
    case cwForall:
        FPLSQLControlState = plcForAllLoop;
        break;
    case cwFrom:
        if (FSelectState == slFieldList) {
            FSelectState = slFromList;
        }
        if (FDeleteState == dlDelete) {
            FDeleteState = dlDeleteFrom;
        }
        break;
    case cwFunction:
    case cwProcedure: {
        if (id == cwFunction && !(FLevelParen == 0 || (FLevelParen == 1 && state() == plObject))) {
            break;
        }
        const TPLSQLStatementSubType outer = sub();
        FPLSQLSubState = id == cwFunction ? plsFunctionHeader : plsProcedureHeader;
        // A unit declared inside another procedure's or function's declare section nests one
        // deeper instead of starting a new member; the enclosing section is remembered so that
        // it goes on after the nested unit's END.
        if (FLevelParen == 0 && state() != plDeclare && FNestedUnitDepth < StackSize &&
            (outer == plsFunctionDeclare || outer == plsProcedureDeclare ||
             outer == plsInlineDeclare)) {
            ANestedUnitSubState[size_t(FNestedUnitDepth)] = outer;
            ANestedUnitLevel[size_t(FNestedUnitDepth)] = Level();
            ++FNestedUnitDepth;
            break;
        }
        if (state() == plNone || state() == plEndOfBlock) {
            DecLevel();
            SetLevelSQL(0);
            SetPLSQLState(id == cwFunction ? plFunction : plProcedure);
            FNestedUnitDepth = 0;
        }
        memberLevels();
        if (state() == plDeclare) {
            IncLevel();
        }
        break;
    }
    case cwGroup:
        if (FSelectState != slNone) {
            SetSelectState(slGroupBy);
        }
        break;
    case cwGroupBy:
        SetSelectState(slGroupBy);
        break;
    case cwHaving:
        SetSelectState(slHavingClause);
        break;
    case cwIf:
        FPLSQLControlState = plcIf;
        break;
    case cwInsert:
        if (sub() == plsTriggerHeader) {
            break;
        }
        if (FMergeState != mgNone) {
            FMergeState = mgInsertClause;
        } else {
            FSQLStatementType = sqlInsert;
            FInsertState = inInsertInto;
            SetLevelSQL(FLevelSQL + 1);
        }
        break;
    case cwIntersect:
    case cwMinus:
    case cwUnion:
        SetSelectState(slUnion);
        break;
    case cwInto:
        if (FFetchState == ftFetch) {
            FFetchState = ftFetchInto;
        }
        if (FInsertState == inInsertInto) {
            FInsertState = inInsertTable;
        }
        if (FMergeState == mgIntoClause) {
            FMergeState = mgIntoTable;
        }
        if (FSelectState == slFieldList) {
            SetSelectState(slFieldList);
        }
        if (FUpdateState == upReturning) {
            FUpdateState = upReturnList;
        }
        break;
    case cwJoin:
        SetSelectState(slJoinClause);
        break;
    case cwLoop:
        if (FPLSQLControlState == plcForLoop || FPLSQLControlState == plcWhileLoop) {
            DecLevel();
        } else {
            FPLSQLControlState = plcLoop;
        }
        EndSQLStatement();
        break;
    case cwMember:
    case cwStatic:
        if (state() == plTypeBody) {
            SetLevel(int(FIndentMethodInTypeBody));
            SetPLSQLState(plTypeBody);
            FPLSQLSubState = plsFunctionHeader;
        }
        break;
    case cwMerge:
        FSQLStatementType = sqlMerge;
        FMergeState = mgIntoClause;
        SetLevelSQL(FLevelSQL + 1);
        break;
    case cwObject:
        IncLevel();
        SetPLSQLState(plObject);
        APLSQLState[0] = plObject;
        FPLSQLSubState = plsObjectHeader;
        if (FDeleteState == dlNone) {
            SetLevelSQL(0);
            ALevelSQLParen[0] = 0;
        }
        break;
    case cwOn:
        if (FMergeState != mgNone) {
            FMergeState = mgOnClause;
            FSQLStatementType = sqlMerge;
        }
        if (FSelectState != slNone) {
            SetSelectState(slWhereClause);
        }
        break;
    case cwOpen:
        if (sub() == plsFunctionBody || sub() == plsProcedureBody) {
            SaveLocalResume();
        }
        FPLSQLSubState = plsCursorOpen;
        DecLevel();
        break;
    case cwOr:
        if (FSQLStatementSubType == sqsWhere_BetweenAnd) {
            FSQLStatementSubType = sqsNone;
        }
        break;
    case cwOrder:
        if (FSelectState != slNone) {
            SetSelectState(slOrderBy);
        }
        break;
    case cwOrderBy:
        if (FSelectState != slFunctionCall) {
            SetSelectState(slOrderBy);
        }
        break;
    case cwPackage:
        if (state() == plShow) {
            break;
        }
        if (FLevelParen > 0) {
            DecLevel();
            break;
        }
        SetPLSQLState(plPackage);
        APLSQLState[0] = plPackage;
        FPLSQLSubState = plsPackageHeader;
        if (FDeleteState == dlNone) {
            SetLevelSQL(0);
            ALevelSQLParen[0] = 0;
        }
        break;
    case cwPackageBody:
        if (state() == plShow) {
            break;
        }
        SetPLSQLState(plPackageBody);
        APLSQLState[0] = plPackageBody;
        FPLSQLSubState = plsPackageBodyHeader;
        SetLevelSQL(0);
        break;
    case cwRecord:
        FPLSQLSubState = plsRecordHeader;
        break;
    case cwReferencing:
        IncLevel();
        break;
    case cwReplace:
        FDbaState = daStatement;
        if (FPrevUpdateKey != cwOr) {
            SetLevelSQL(FLevelSQL + 1);
        }
        break;
    case cwReturn:
        if (sub() == plsCursorHeader || sub() == plsCursorBody || sub() == plsCursorEnd ||
            sub() == plsRefCursor) {
            FPLSQLSubState = plsRefCursor;
        }
        break;
    case cwReturning:
        FUpdateState = upReturning;
        break;
    case cwSelect: {
        FSQLStatementType = sqlSelect;
        SetSelectState(slFieldList);
        if (FInsertState == inInsertValues) {
            FInsertState = inInsertSelect;
        }
        if (FMergeState == mgInsertValuesClause) {
            FMergeState = mgInsertSelect;
        }
        if (FUpdateState == upFieldList) {
            FUpdateState = upUpdateSelect;
        }
        if ((FInsertState == inNone || FInsertState == inInsertSelect) &&
            (FMergeState == mgNone || FMergeState == mgInsertSelect ||
             FMergeState == mgUsingClause) &&
            (FUpdateState == upNone || FUpdateState == upFunctionCall ||
             FUpdateState == upUpdateSelect) &&
            FFetchState == ftNone) {
            SetLevelSQL(FLevelSQL + 1);
        }
        break;
    }
    case cwSet:
        if (FSQLStatementType == sqlUpdate && FUpdateState == upUpdateTable) {
            FUpdateState = upFieldList;
        } else if (FSQLStatementType == sqlMerge && FMergeState == mgUpdateClause) {
            FMergeState = mgSetClause;
        }
        break;
    case cwShow:
        FDbaState = daStatement;
        SetPLSQLState(plShow);
        break;
    case cwTable:
        FPLSQLSubState = plsTypeCollectionHeader;
        break;
    case cwThen:
        if (FLevelSQL == 0 && FExceptState == exWhen) {
            FExceptState = exThen;
            IncLevel();
        }
        break;
    case cwTrigger:
        SetPLSQLState(plTrigger);
        FPLSQLSubState = plsTriggerHeader;
        if (FDeleteState == dlNone) {
            SetLevelSQL(0);
            ALevelSQLParen[0] = 0;
        }
        break;
    case cwType:
        if (FLevelParen == 0 && (sub() == plsFunctionDeclare || sub() == plsProcedureDeclare ||
                                 sub() == plsInlineDeclare)) {
            SaveLocalResume();
        }
        if ((state() == plNone || state() == plEndOfBlock || state() == plPackage ||
             state() == plPackageBody) &&
            (sub() == plsNone || sub() == plsBlockDeclare || sub() == plsFunctionDeclare ||
             sub() == plsObjectBodyDeclare || sub() == plsPackageDeclare ||
             sub() == plsPackageBodyDeclare || sub() == plsProcedureDeclare ||
             sub() == plsTriggerDeclare) &&
            FPrevUpdateKey != cwDrop) {
            FPLSQLSubState = plsTypeHeader;
        }
        break;
    case cwTypeBody:
        SetPLSQLState(plTypeBody);
        APLSQLState[0] = plTypeBody;
        FPLSQLSubState = plsObjectBodyHeader;
        SetLevelSQL(0);
        break;
    case cwUpdate:
        if (sub() == plsTriggerHeader) {
            break;
        }
        if (FSQLStatementType == sqlMerge) {
            FMergeState = mgUpdateClause;
        } else if (FSQLStatementType == sqlSelect) {
            SetSelectState(slUpdateClause);
        } else {
            FSQLStatementType = sqlUpdate;
            FUpdateState = upUpdateTable;
            SetLevelSQL(FLevelSQL + 1);
        }
        break;
    case cwUsing:
        if (FMergeState == mgIntoClause || FMergeState == mgIntoTable) {
            FMergeState = mgUsingClause;
        } else if (FExecuteState == xtExecute) {
            FExecuteState = xtUsing;
            IncLevel();
        }
        break;
    case cwValues:
        if (FSQLStatementType == sqlMerge) {
            FMergeState = mgInsertValuesClause;
        } else if (FSQLStatementType == sqlInsert) {
            FInsertState = inInsertValues;
        }
        break;
    case cwView:
        if (FDbaState == daStatement && FLevelSQL == 1) {
            SetPLSQLState(plView);
            APLSQLState[0] = plView;
            FPLSQLSubState = plsViewHeader;
            SetLevelSQL(0);
        }
        break;
    case cwWhen:
        if (FSQLStatementType == sqlNone) {
            if (FExceptState != exNone && FExceptState != exException) {
                DecLevel();
            }
            FExceptState = exWhen;
        }
        break;
    case cwWhere:
        if (FSQLStatementType == sqlMerge) {
            FMergeState = mgWhereClause;
        } else {
            if (FDeleteState != dlNone) {
                FDeleteState = dlWhereClause;
            }
            if (FSelectState != slNone) {
                SetSelectState(slWhereClause);
            }
            if (FUpdateState == upFieldList) {
                FUpdateState = upWhereClause;
            }
        }
        break;
    case cwWhile:
        FPLSQLControlState = plcWhileLoop;
        IncLevel();
        break;
    default:
        break;
    }
}
