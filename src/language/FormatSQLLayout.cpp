// Layout of the formatter's nodes: the text before and after every token.
#include "language/FormatSQLMgr.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{

const QString LayNL = QStringLiteral("\n");
const QString LayBlank = QStringLiteral(" ");

// The formatter's word lists. Every word (and every half of a keyword pair) gets an id once;
// a node looks its token up once and the list tests are bit tests, so the layout never
// upper-cases a token.
enum LayWordFlag : std::uint32_t {
    lwLogical = 1u << 0,
    lwLineBreak = 1u << 1,
    lwPLSQLReserved = 1u << 2,
    lwMethodStart = 1u << 3,
    lwEnd = 1u << 4,
    lwBlockOpen = 1u << 5,
    lwPackage = 1u << 6,
    lwBlockBranch = 1u << 7,
    lwDeleteClause = 1u << 8,
    lwInsertClause = 1u << 9,
    lwMergeClause = 1u << 10,
    lwSelectClause = 1u << 11,
    lwUpdateClause = 1u << 12,
    lwAlignedOperator = 1u << 13,
};

struct LayStrHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class LayWordTable
{
public:
    LayWordTable()
    {
        AddList(lwLogical,
         "AND,OR,XOR");
        AddList(lwLineBreak,
         "ADD,ALTER,AND,BULK,BY,CLOSE,COMMENT,COMMIT,COMPILE,CONNECT,CONNECT_TIME,CREATE,DATAFILE,"
         "DELETE,DROP,ELSE,ENABLE,EXCEPTIONS,FOR,FROM,GLOBAL_NAMES,GRANT,GROUP,GROUP BY,HAVING,"
         "IDENTIFIED,INSERT,INTO,INTERSECT,JOIN,KILL,LIST,LOCK,LOGICAL_READS_PER_CALL,"
         "LOGICAL_READS_PER_SESSION,MAXDATAFILES,MAXEXTENTS,MAXINSTANCES,MAXLOGFILES,"
         "MAXLOGHISTORY,MAXLOGMEMBERS,MAXSIZE,MAXTRANS,MAXVALUE,MINEXTENTS,MINUS,MINVALUE,MODIFY,"
         "MOUNT,NOARCHIVELOG,NOAUDIT,NOCACHE,NOCOMPRESS,NOCYCLE,NOFORCE,NOLOGGING,NOMAXVALUE,"
         "NOMINIMIZE,NOMINVALUE,NORELY,NORESETLOGS,NOREVERSE,ON,ONLY,OPTIMAL,OR,ORDER,ORDER BY,"
         "OUTER,PARALLEL,PCTFREE,PCTINCREASE,PCTTHRESHOLD,PCTUSED,PCTVERSION,POST_TRANSACTION,"
         "PROMPT,QUOTA,READ,REBUILD,RECORDS_PER_BLOCK,RECOVER,RECYCLE,REFRESH,REM,RENAME,RESET,"
         "RETURNING,REUSE,REVOKE,ROLLBACK,SELECT,SESSIONS_PER_USER,SET,SIZE,START,STORAGE,SWITCH,"
         "THEN,TABLESPACE,TRUNCATE,UNION,UPDATE,USING,VALIDATE,VALUES,WHEN,WHERE,WITH,WITHOUT,"
         "ARCHIVE,ATTRIBUTE,BREAK,BRE,BTITLE,BTI,CL,CLEAR,COL,COMP,CONN,COPY,DEFINE,DEF,DESCRIBE,"
         "DESCRIB,DESCRI,DESCR,DESC,DISCONNECT,DISCONNEC,DISCONNE,DISCONN,DISCON,DISCO,DISC,EXEC,"
         "EXECUTE,FAILURE,HELP,HO,HOST,OFF,OSERROR,PAU,PAUSE,PASSW,PPRINT,PRI,REPFOOTER,REPF,"
         "REPHEADER,REPH,RUN,SHOW,SHO,SHUTDOWN,SPOOL,STA,STARTUP,SUCCESS,TIMING,TIMI,TTITLE,TTI,"
         "UNDEFINE,UNDEF,VARIABLE,VAR,WHENEVER");
        AddList(lwPLSQLReserved,
         "ABORT,ACCEPT,AFTER,AND,ARRAY,ARRAYLEN,ASSERT,ASSIGN,AT,AUTHID,AUTHORIZATION,BASE_TABLE,"
         "BEFORE,BEGIN,BULK,BULK_ROWCOUNT,CALL,CALLING,CASE,CHAR_BASE,CHARSETFORM,CHARSETID,CLOSE,"
         "CLUSTERS,COLAUTH,COLLECT,COMMIT,CRASH,DATA_BASE,DATABASE,DBA,DBMS_OUTPUT,DEBUGOFF,"
         "DEBUGON,DECLARE,DEFINITION,DELAY,DELTA,DETERMINISTIC,DIGITS,DISPOSE,DO,ELSE,ELSIF,ENTRY,"
         "EXCEPTION,EXCEPTION_INIT,EXIT,EXTERNAL,FETCH,FIXED,FOR,FORALL,FORM,FOUND,GENERIC,GOTO,"
         "IF,INDEXES,INDICATOR,INSTEAD,INTERFACE,ISOPEN,LANGUAGE,LIMITED,LOOP,MAXLEN,NAME,NEW,"
         "NOTFOUND,NUMBER_BASE,OF,OLD,ON,PARALLEL_ENABLE,PARENT,PARTITION,PASCAL,PRAGMA,PRIVATE,"
         "RAISE,RANGE,RECORD,REFERENCING,RELEASE,REMR,RESTRICT_REFERENCES,REVERSE,ROLLBACK,"
         "ROWCOUNT,ROWTYPE,SAVEPOINT,SCHEMA,SELF,SEPARATE,SERIALLY_REUSABLE,SPACE,SQL,SQLERROR,"
         "STATEMENT,STRUCT,SUBTYPE,TABAUTH,TABLES,TASK,TDO,TERMINATE,USE,USING,VARYING,VIEWS,WHEN,"
         "WHERE,WHILE,WORK,XOR");
        AddList(lwMethodStart,
         "CREATE,CURSOR,MAP,MEMBER,FUNCTION,ORDER,PROCEDURE,STATIC");
        AddList(lwEnd,
         "END,END IF,END LOOP");
        AddList(lwBlockOpen,
         "AS,BEGIN,DECLARE,ELSE,EXCEPTION,IS,LOOP,ROW,THEN");
        AddList(lwPackage,
         "PACKAGE,PACKAGE BODY,TYPE BODY");
        AddList(lwBlockBranch,
         "ELSE,ELSIF,EXCEPTION,LOOP");
        AddList(lwDeleteClause,
         "FROM,INTO,RETURNING,TABLE,WHERE,WITH");
        AddList(lwInsertClause,
         "INTO,TABLE,RETURNING,VALUES,WITH");
        AddList(lwMergeClause,
         "DELETE,INTO,INSERT,ON,SET,UPDATE,USING,WHERE,VALUES");
        AddList(lwSelectClause,
         "BLOCK,BULK,BY,CONNECT BY,CONNECT,FOR UPDATE,FOR,FROM,GROUP,GROUP BY,HAVING,INTERSECT,"
         "INTO,MINUS,ON,ORDER,ORDER BY,SAMPLE,START WITH,START,UNION,WHEN,WHERE,WITH");
        AddList(lwUpdateClause,
         "INTO,RETURNING,SET,TABLE,WHERE,WITH");
        AddList(lwAlignedOperator,
         "AND,ELSE,END,OR,THEN,WHEN");
        // a pair is found whichever blank splits its text into the two tokens
        for (const std::string &pair : Split(
         "( CURSOR,( FUNCTION,( PACKAGE,( ORDER,( ORDER BY,( PROCEDURE,( SELECT,( TYPE,"
         "AUTHID CURRENT_USER,AUTHID DEFINER,BULK COLLECT,BY PRIOR,BY NOCYCLE,CASE WHEN,"
         "COLLECT INTO,CONNECT BY,CREATE OR,DELETE FROM,DELETE ON,END IF,END LOOP,"
         "EXECUTE IMMEDIATE,EXIT WHEN,FOR UPDATE,FULL JOIN,FULL OUTER,GROUP BY CUBE,"
         "GROUP BY ROLLUP,INDEX BY,INDEX TABLESPACE,INNER JOIN,INSERT INTO,INSERT ON,IS RECORD,"
         "IS TABLE,LEFT JOIN,LEFT OUTER,LONG RAW,MAP MEMBER,MAP STATIC,MATCHED THEN,"
         "MEMBER FUNCTION,MEMBER PROCEDURE,NATURAL JOIN,NATURAL LEFT,NATURAL RIGHT,NOCYCLE PRIOR,"
         "NOT MATCHED,ORDER MEMBER,ORDER SIBLINGS,ORDER STATIC,OUTER JOIN,PACKAGE BODY,"
         "PRAGMA AUTONOMOUS_TRANSACTION,PRAGMA EXCEPTION_INIT,PRAGMA RESTRICT_REFERENCES,"
         "PRAGMA SERIALLY_REUSABLE,RIGHT JOIN,RIGHT OUTER,SELECT DISTINCT,SIBLINGS BY,START WITH,"
         "STATIC FUNCTION,STATIC PROCEDURE,TABLE OF,UPDATE ON,WHEN MATCHED,WHEN NOT")) {
            for (std::size_t b = pair.find(' '); b != std::string::npos; b = pair.find(' ', b + 1)) {
                FPairs.insert(PairKey(Id(pair.substr(0, b)), Id(pair.substr(b + 1))));
            }
        }
        // two nodes that read as one line-break keyword ("GROUP BY" written as two tokens)
        for (const auto &[text, id] : FIds) {
            const std::size_t b = text.find(' ');
            if ((FFlags[std::size_t(id)] & lwLineBreak) != 0 && b != std::string::npos) {
                FLineBreakPairs.insert(PairKey(Id(text.substr(0, b)), Id(text.substr(b + 1))));
            }
        }
        for (const auto &[text, id] : FIds) {
            FLongest = std::max(FLongest, int(text.size()));
        }
    }

    // The id of a token's text, -1 when it is in no list. ASCII letters only compare without
    // case, as the lists are held in upper case.
    int Lookup(const QString &token) const
    {
        const qsizetype len = token.size();
        if (len == 0 || len > FLongest) {
            return -1;
        }
        char buffer[ParserWordMax + 1];
        for (qsizetype i = 0; i < len; ++i) {
            const char16_t c = token[i].unicode();
            if (c > 127) {
                return -1;
            }
            buffer[i] = c >= u'a' && c <= u'z' ? char(c - 32) : char(c);
        }
        const auto it = FIds.find(std::string_view(buffer, std::size_t(len)));
        return it == FIds.end() ? -1 : it->second;
    }
    std::uint32_t Flags(int id) const { return id < 0 ? 0 : FFlags[std::size_t(id)]; }
    bool IsPair(int first, int second) const
    {
        return first >= 0 && second >= 0 && FPairs.count(PairKey(first, second)) != 0;
    }
    bool IsLineBreakPair(int first, int second) const
    {
        return first >= 0 && second >= 0 && FLineBreakPairs.count(PairKey(first, second)) != 0;
    }

private:
    static std::vector<std::string> Split(const char *words)
    {
        std::vector<std::string> out;
        std::string_view rest(words);
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            out.emplace_back(rest.substr(0, comma));
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return out;
    }
    static std::uint64_t PairKey(int first, int second)
    {
        return (std::uint64_t(std::uint32_t(first)) << 32) | std::uint32_t(second);
    }
    int Id(const std::string &word)
    {
        const auto it = FIds.find(word);
        if (it != FIds.end()) {
            return it->second;
        }
        const int id = int(FFlags.size());
        FIds.emplace(word, id);
        FFlags.push_back(0);
        return id;
    }
    void AddList(std::uint32_t flag, const char *words)
    {
        for (const std::string &w : Split(words)) {
            FFlags[std::size_t(Id(w))] |= flag;
        }
    }

    std::unordered_map<std::string, int, LayStrHash, std::equal_to<>> FIds;
    std::vector<std::uint32_t> FFlags;
    std::unordered_set<std::uint64_t> FPairs;
    std::unordered_set<std::uint64_t> FLineBreakPairs;
    int FLongest = 0;
};

const LayWordTable &LayWords()
{
    static const LayWordTable table;
    return table;
}

// The node's word id, looked up once (the layout resets it when it changes the token).
int LayWordId(const TFormatNode *n)
{
    if (n == nullptr) {
        return -1;
    }
    if (n->WordId == TFormatNode::WordUnknown) {
        n->WordId = LayWords().Lookup(n->Token);
    }
    return n->WordId;
}

bool LayHas(const TFormatNode *n, std::uint32_t flag)
{
    return (LayWords().Flags(LayWordId(n)) & flag) != 0;
}

// The token is this upper-case word, letter case ignored.
bool LayWordIs(const TFormatNode *n, const char *word)
{
    return n != nullptr && n->Token.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool LayIsKeyword(const TFormatNode *n)
{
    return n != nullptr && (n->TokenType == ttKeyword || n->TokenType == ttKeywordPLSQL);
}

bool LayIsComment(const TFormatNode *n)
{
    return n != nullptr && n->TokenType >= ttComment && n->TokenType <= ttCommentL;
}

bool LayIs(const TFormatNode *n, TTokenType kind)
{
    return n != nullptr && n->TokenType == kind;
}

bool LayBreaks(const QString &s)
{
    return s.contains(u'\n');
}

bool LayIsBetweenAnd(const TFormatNode *n)
{
    return n->SQLElementSubType == sqsWhere_BetweenAnd &&
           n->Token.compare(QLatin1String("AND"), Qt::CaseInsensitive) == 0;
}

bool LayIsLogicalOperator(const TFormatNode *n)
{
    return LayIsKeyword(n) && LayHas(n, lwLogical) && !LayIsBetweenAnd(n);
}

bool LayIsLineBreakKeyword(const TFormatNode *n)
{
    return LayIsKeyword(n) && LayHas(n, lwLineBreak) && !LayIsBetweenAnd(n);
}

bool LayIsKeywordPair(const TFormatNode *first, const TFormatNode *second)
{
    if (first == nullptr || second == nullptr) {
        return false;
    }
    return LayWords().IsPair(LayWordId(first), LayWordId(second));
}

bool LayIsHeader(TPLSQLStatementSubType s)
{
    return s == plsCursorHeader || s == plsFunctionHeader || s == plsObjectHeader ||
           s == plsProcedureHeader || s == plsRecordHeader;
}

bool LayIsHeaderState(TPLSQLStatementSubType s)
{
    return LayIsHeader(s) || s == plsTypeBody;
}

bool LayIsParamListState(TPLSQLStatementSubType s)
{
    return LayIsHeaderState(s) || s == plsViewFieldList;
}

bool LayIsMethodEnd(TPLSQLStatementSubType s)
{
    return s == plsCursorEnd || s == plsFunctionEnd || s == plsProcedureEnd || s == plsTypeEnd;
}

bool LayInUnion(const TFormatNode *n)
{
    return n->SelectState == slUnion;
}

bool LayInSelectWhere(const TFormatNode *n)
{
    return n->SelectState == slWhereClause;
}

bool LayInTriggerHeader(const TFormatNode *n)
{
    return n->PLSQLSubState == plsTriggerHeader;
}

bool LayIsIdentLike(const TFormatNode *n)
{
    return n != nullptr && (n->TokenType == ttIdentifier || n->TokenType == ttParamSQL ||
                            n->TokenType == ttParamPLSQL || n->TokenType == ttVariable);
}

// Indentations repeat on every line: the common ones are made once and shared.
constexpr int LayCachedBlanks = 256;

const std::vector<QString> &LayBlankCache(bool lineBreak)
{
    static const std::array<std::vector<QString>, 2> cache = [] {
        std::vector<QString> plain;
        std::vector<QString> broken;
        for (int i = 0; i < LayCachedBlanks; ++i) {
            plain.push_back(QString(i, u' '));
            broken.push_back(u'\n' + QString(i, u' '));
        }
        return std::array<std::vector<QString>, 2>{plain, broken};
    }();
    return cache[lineBreak ? 1U : 0U];
}

QString LayBlanks(int count)
{
    if (count <= 0) {
        return QString();
    }
    return count < LayCachedBlanks ? LayBlankCache(false)[std::size_t(count)]
                                   : QString(count, u' ');
}

// A line break in front of P.
QString LayNLPlus(const QString &P)
{
    if (P.size() < LayCachedBlanks &&
        std::all_of(P.cbegin(), P.cend(), [](QChar c) { return c == u' '; })) {
        return LayBlankCache(true)[std::size_t(P.size())];
    }
    return u'\n' + P;
}

} // namespace

QString TFormatSQLManager::Indentation(const TFormatNode *Node, int D, int A) const
{
    const int count = Node->Indent > 0 ? Node->Indent : A + (D + Node->Level) * Indent;
    return LayBlanks(count);
}

int TFormatSQLManager::LineColumn(const TFormatNode *Node) const
{
    int total = 0;
    for (const TFormatNode *n = Node; n != nullptr; n = n->PrevNode) {
        for (const QString *part : {&n->Postfix, &n->Token, &n->Prefix}) {
            const int br = int(part->lastIndexOf(u'\n'));
            if (br >= 0) {
                return total + int(part->size()) - br - 1;
            }
            total += int(part->size());
        }
    }
    return total;
}

TFormatNode *TFormatSQLManager::LastNodeUpTo(const std::vector<TFormatNode *> &Nodes,
                                             const TFormatNode *Node)
{
    // the nodes are in text order, so their indexes ascend
    const auto after = std::upper_bound(
        Nodes.begin(), Nodes.end(), Node->Index,
        [](int index, const TFormatNode *n) { return index < n->Index; });
    return after == Nodes.begin() ? nullptr : *(after - 1);
}

TFormatNode *TFormatSQLManager::MatchingOpenParen(TFormatNode *Node) const
{
    // the last "(" at the node's parenthesis depth, one deeper for a ")"
    const int depth = Node->TokenType == ttRParen ? Node->LevelParen + 1 : Node->LevelParen;
    TFormatNode *open = depth >= 0 && depth < int(FOpenParens.size())
                            ? LastNodeUpTo(FOpenParens[size_t(depth)], Node)
                            : nullptr;
    return open != nullptr ? open : FFirstNode;
}

int TFormatSQLManager::ParenColumn(TFormatNode *Node) const
{
    TFormatNode *open = MatchingOpenParen(Node);
    return open != nullptr ? LineColumn(open) - 1 : 0;
}

bool TFormatSQLManager::IsStatementStart(TFormatNode *Node, TFormatNode *N, bool ClauseWords) const
{
    const bool keyword = LayIsKeyword(N);
    const bool whereParen = N->TokenType == ttLParen && LayIsLogicalOperator(Node);
    if (Node->DeleteState != dlNone && N->DeleteState != dlNone) {
        if ((keyword && (LayWordIs(N, "DELETE") || (ClauseWords && LayHas(N, lwDeleteClause)))) ||
            (whereParen && Node->DeleteState == dlWhereClause &&
             N->DeleteState == dlWhereClause)) {
            return true;
        }
    }
    if (Node->InsertState != inNone && N->InsertState != inNone && keyword &&
        (LayWordIs(N, "INSERT") || (ClauseWords && LayHas(N, lwInsertClause)))) {
        return true;
    }
    if (Node->MergeState != mgNone && N->MergeState != mgNone && keyword &&
        (LayWordIs(N, "MERGE") || (ClauseWords && LayHas(N, lwMergeClause)))) {
        return true;
    }
    if (Node->SelectState != slNone && N->SelectState != slNone) {
        if ((keyword && (LayWordIs(N, "SELECT") || (ClauseWords && LayHas(N, lwSelectClause)))) ||
            (whereParen && Node->SelectState == slWhereClause &&
             N->SelectState == slWhereClause)) {
            return true;
        }
    }
    if (Node->UpdateState != upNone && N->UpdateState != upNone) {
        if ((keyword && (LayWordIs(N, "UPDATE") || (ClauseWords && LayHas(N, lwUpdateClause)))) ||
            (whereParen && Node->UpdateState == upWhereClause &&
             N->UpdateState == upWhereClause)) {
            return true;
        }
    }
    return false;
}

TFormatNode *TFormatSQLManager::ClauseStart(TFormatNode *Node, int Level, bool ClauseWords) const
{
    if (Node == nullptr || Node->PLSQLNode()) {
        return nullptr;
    }
    const bool logical = LayIsLogicalOperator(Node);
    TFormatNode *n = Node;
    for (; n != nullptr && n->LevelSQL >= Level; n = n->PrevNode) {
        if ((LayIsKeyword(n) || n->TokenType == ttLParen) && n->LevelSQL == Level) {
            const bool tested =
                n->LevelParen == Node->LevelParen ||
                (logical && n->PrevNode != nullptr && n->LevelParen < Node->LevelParen) ||
                (Node->InsertState != inNone &&
                 (Node->TokenType == ttComma || Node->TokenType == ttLParen) &&
                 n->LevelParen < Node->LevelParen);
            if (tested && IsStatementStart(Node, n, ClauseWords)) {
                return n;
            }
        }
        if (n->PrevNode == nullptr) {
            break;
        }
        if (LayIsKeyword(n) && LayInUnion(Node) && n->PrevNode->TokenType == ttLParen &&
            LayInUnion(n->PrevNode)) {
            break;
        }
    }
    return n != nullptr && IsStatementStart(Node, n, ClauseWords) ? n : nullptr;
}

int TFormatSQLManager::AlignColumn(TFormatNode *Node) const
{
    TFormatNode *n = nullptr;
    int a = 0;
    const bool logical = LayIsLogicalOperator(Node);
    const bool usingPart = Node->ExecuteState == xtUsing;
    const bool viewList = Node->PLSQLSubState == plsViewFieldList;
    if (!Node->PLSQLNode()) {
        const bool f = (logical && Node->SelectState == slFieldList) || !RightAlignKeywords;
        n = ClauseStart(Node, Node->LevelSQL, f);
        a = n != nullptr ? LineColumn(n) - int(n->Postfix.size()) : 0;
    } else if (Node->TokenType == ttComma &&
               (Node->FetchState == ftFetchInto || Node->FetchState == ftFetch || usingPart)) {
        n = LastNodeUpTo(FIntoNodes, Node);
        if (n == nullptr) {
            n = FFirstNode;
        }
        a = LineColumn(n) - int(n->Postfix.size()) - (usingPart ? 1 : 0);
    } else if (viewList) {
        a = Indent - 1;
    } else {
        n = MatchingOpenParen(Node);
        a = n != nullptr ? LineColumn(n) - int(n->Postfix.size()) - 1 : 0;
    }
    int r = a;
    if ((!AlignFieldList && !usingPart && !viewList) || (AlignFieldList && LayInUnion(Node))) {
        if (n != nullptr) {
            r = a - int(n->Token.size());
        }
        if (AlignFieldList && LayInUnion(Node)) {
            r -= 1;
        }
        if (Node->TokenType == ttComma) {
            r += Indent;
        }
    }
    if (Node->TokenType == ttComma &&
        ((Node->InSQLFieldList() && SpaceCommaSQL) ||
         (LayIsHeader(Node->PLSQLSubState) && SpaceCommaPLSQLParamList))) {
        int result = r > 1 ? r - 1 : r;
        if (RightAlignKeywords && n != nullptr && LayWordIs(n, "BY")) {
            result -= 2;
        }
        return result;
    }
    if (!logical) {
        return r;
    }
    const bool nParen = n != nullptr && n->TokenType == ttLParen;
    if (AlignFieldList) {
        if (nParen) {
            return SpaceParenInner ? r + 1 : r;
        }
        const int len = int(Node->Token.size());
        if (UnindentBooleanOperator && r >= len) {
            return r - len;
        }
        return r + 1;
    }
    if (nParen) {
        return r + 1 + (SpaceParenInner ? 1 : 0);
    }
    return (Node->LevelSQL != 1 || Node->PLSQLState != plNone) ? r + Indent : Indent;
}

int TFormatSQLManager::KeywordColumn(TFormatNode *Node, bool Operator) const
{
    TFormatNode *prev = Node->PrevNode;
    TFormatNode *n = ClauseStart(prev, Node->LevelSQL, Operator);
    if (n == nullptr) {
        n = prev;
    }
    if (n == nullptr) {
        return 0;
    }
    int column = 0;
    if (LayBreaks(n->Prefix) || n->PrevNode == nullptr || LayBreaks(n->PrevNode->Postfix)) {
        const QString lead = n->Prefix.mid(n->Prefix.lastIndexOf(u'\n') + 1);
        column = int(lead.count(u' '));
    } else {
        column = LineColumn(n->PrevNode);
    }
    if (LayIsKeyword(n) && !LayInUnion(Node) && RightAlignKeywords) {
        column += std::max(0, int(n->Token.size()) - int(Node->Token.size()));
    }
    return column;
}

QString TFormatSQLManager::AlignedLineBreak(TFormatNode *Node)
{
    int a = AlignColumn(Node) - (AlignFieldList ? 0 : 1);
    if (Node->TokenType == ttLParen && SpaceParenInner) {
        a -= 1;
    }
    if (Node->TokenType == ttComma && SpaceParenInner &&
        (LayIsHeaderState(Node->PLSQLSubState) || Node->PLSQLSubState == plsViewFieldList)) {
        a += 1;
    }
    if (Node->PLSQLSubState == plsViewFieldList && AlignFieldList) {
        a -= 1;
    }
    if (Node->InsertState == inInsertValues && AlignFieldList && !RightAlignKeywords) {
        a += 1;
    }
    if (a > 0) {
        Node->Indent = a;
    }
    return LayNLPlus(Indentation(Node, -1, 0));
}

void TFormatSQLManager::AfterComma(TFormatNode *Node, QString &P)
{
    TFormatNode *comma = Node->PrevNode;
    if (!Node->PLSQLNode() && Node->SelectState != slFieldList && SpaceComma) {
        return;
    }
    if (!Node->PLSQLNode() || !comma->Prefix.isEmpty()) {
        P.clear();
    } else {
        P = LayBlank;
    }
    if (Node->PLSQLNode() &&
        !(LayIsHeader(Node->PLSQLSubState) && SpaceCommaPLSQLParamList)) {
        comma->Postfix.clear();
    }
}

void TFormatSQLManager::AfterLineComment(TFormatNode *Node, QString &P)
{
    if (!LayBreaks(Node->PrevNode->Postfix) && !LayBreaks(P)) {
        P = LayNLPlus(P);
    }
    // a keyword that starts a line has its column already
    if (!LayIsLineBreakKeyword(Node)) {
        P += LayBlanks(AlignColumn(Node));
    }
}

void TFormatSQLManager::CommentText(TFormatNode *Node, const QString &P)
{
    QString lead;
    if (IndentComment) {
        lead = Indentation(Node, 0, 0);
    } else if (ReformatComment) {
        lead = P.mid(P.lastIndexOf(u'\n') + 1);
    } else {
        return;
    }
    const bool lineComment = !Node->Token.startsWith(QLatin1String("/*"));
    const bool multiLine = Node->Token.contains(u'\n');
    if (!multiLine || !ReformatComment) {
        // the comment itself stays as written; a block comment gets one blank behind it
        Node->Token = lead + Node->Token + (lineComment || multiLine ? QString() : LayBlank);
        Node->WordId = TFormatNode::WordUnknown;
        return;
    }
    const QStringList lines = Node->Token.split(u'\n');
    QStringList out;
    int textColumn = 0;
    bool starBefore = false;
    for (const QString &raw : lines) {
        const QString line = raw.trimmed();
        QString adjusted;
        if (line.startsWith(QLatin1String("/*"))) {
            int i = 2;
            while (i < line.size() && line[i] == u' ') {
                ++i;
            }
            textColumn = i;
            adjusted = line;
        } else if (line.startsWith(QLatin1String("*/"))) {
            adjusted = (starBefore ? LayBlank : QString()) + line;
        } else if (line.startsWith(u'*')) {
            starBefore = true;
            adjusted = LayBlank + line;
        } else if (line.startsWith(u'/') || line.startsWith(QLatin1String("--"))) {
            adjusted = line;
        } else {
            adjusted = LayBlanks(textColumn) + line;
        }
        out << lead + adjusted;
    }
    Node->Token = out.join(LayNL);
    Node->WordId = TFormatNode::WordUnknown;
}

void TFormatSQLManager::FinalSteps(TFormatNode *Node, QString &P, QString &S)
{
    TFormatNode *prev = Node->PrevNode;
    if (prev != nullptr) {
        if (prev->TokenType == ttPeriod) {
            P.clear();
            prev->Postfix.clear();
        }
        if (prev->TokenType == ttComma) {
            AfterComma(Node, P);
        }
        if (prev->TokenType == ttCommentEOL || prev->TokenType == ttCommentL) {
            AfterLineComment(Node, P);
        }
    }
    Q_UNUSED(S);
}

void TFormatSQLManager::LayoutSQL(TFormatNode *Node)
{
    QString P;
    QString S;
    LayoutSQLKinds(Node, P, S);
    FinalSteps(Node, P, S);
    Node->Prefix = P;
    Node->Postfix = Node->NextNode != nullptr || S == LayNL ? S : QString();
}

void TFormatSQLManager::LayoutSQLKinds(TFormatNode *Node, QString &P, QString &S)
{
    TFormatNode *prev = Node->PrevNode;
    TFormatNode *next = Node->NextNode;
    switch (Node->TokenType) {
    case ttComment:
        throw std::runtime_error("Found \"unspecified\" comment...");
    case ttAt:
        // a database link is written against its object name: "t @link" would be read as
        // a script call at a line start
        if (prev != nullptr) {
            prev->Postfix.clear();
        }
        return;
    case ttPercent:
        return;
    case ttMerge:
    case ttSymbol:
        if (Node->ScriptState == scInclude && prev != nullptr && prev->ScriptState != scInclude) {
            P = LayNL;
        }
        if (prev == nullptr || (prev->TokenType != ttCompare && !LayIsKeyword(prev))) {
            S = LayBlank;
        }
        return;
    case ttComma: {
        const bool header = LayIsHeaderState(Node->PLSQLSubState) ||
                            Node->PLSQLSubState == plsViewFieldList;
        const int depth = Node->PLSQLState == plObject ? 2 : 1;
        const bool step3 = Node->DbaState != daNone && Node->PLSQLNode() && header &&
                           Node->LevelParen == depth;
        bool goStep4 = false;
        if (!step3 && Node->MethodCallNode == nullptr && Node->FetchState == ftNone &&
            Node->ExecuteState != xtUsing && !Node->InSQLFieldList()) {
            const bool functionLike =
                Node->SelectState == slFunctionCall || Node->SelectState == slWhereClause ||
                Node->SelectState == slHavingClause || Node->DeleteState == dlWhereClause ||
                Node->UpdateState == upFunctionCall || Node->UpdateState == upWhereClause ||
                (Node->PLSQLNode() && Node->LevelParen >= 2);
            if (functionLike) {
                if (prev != nullptr) {
                    prev->Postfix.clear();
                }
                S = LayBlank;
            } else {
                P = LayNLPlus(Indentation(Node, -1, -1));
            }
            goStep4 = true;
        }
        if (!goStep4) {
            if (LayIs(prev, ttCommentBOL) || LayIs(prev, ttCommentINL)) {
                P = LayBlank;
            } else {
                P = AlignedLineBreak(Node);
            }
            if (prev != nullptr &&
                (prev->PLSQLNode() || (LayBreaks(prev->Postfix) && LayBreaks(P)))) {
                prev->Postfix.clear();
            }
        }
        if (LayIsHeader(Node->PLSQLSubState) && SpaceCommaPLSQLParamList) {
            S = LayBlank;
            return;
        }
        if (Node->InSQLFieldList() ? SpaceCommaSQL : SpaceComma) {
            S = LayBlank;
        }
        return;
    }
    case ttCommentBOL:
    case ttCommentEOL:
    case ttCommentINL:
    case ttCommentL: {
        if (LayIsKeyword(prev) && Node->SelectState == slFieldList) {
            return;
        }
        const bool prevBreak = prev != nullptr && LayBreaks(prev->Postfix);
        switch (Node->TokenType) {
        case ttCommentBOL:
            if (!prevBreak) {
                P = LayNL;
            }
            break;
        case ttCommentEOL:
            P = LayBlank;
            S = LayIsLineBreakKeyword(next) ? QString() : LayNL;
            break;
        case ttCommentINL:
            if (prev == nullptr || prev->Postfix.isEmpty()) {
                P = LayBlank;
            }
            S = LayBlank;
            break;
        default:
            if (!prevBreak) {
                P = LayNL;
            }
            S = LayIsLineBreakKeyword(next) ? QString() : LayNL;
            break;
        }
        if (Node->TokenType == ttCommentBOL || Node->TokenType == ttCommentL) {
            CommentText(Node, P);
        }
        return;
    }
    case ttCompare:
    case ttSlash:
        if (prev == nullptr || prev->Postfix.isEmpty()) {
            P = LayBlank;
        }
        S = LayBlank;
        return;
    case ttIdentifier:
    case ttNumber:
    case ttParamSQL:
    case ttParamPLSQL:
    case ttString:
    case ttVariable: {
        const bool listState =
            Node->SelectState == slFieldList || Node->SelectState == slFromList ||
            Node->SelectState == slWhereClause || Node->SelectState == slGroupBy ||
            Node->SelectState == slHavingClause || Node->SelectState == slOrderBy ||
            Node->SelectState == slUpdateClause || Node->InsertState == inColumnList ||
            Node->InsertState == inInsertValues || Node->MergeState == mgInsertColumnList ||
            Node->MergeState == mgInsertValuesClause || Node->MergeState == mgOnClause ||
            Node->MergeState == mgSetClause || Node->MergeState == mgUsingClause ||
            Node->UpdateState == upFieldList || Node->UpdateState == upReturning ||
            Node->UpdateState == upReturnList || Node->UpdateState == upWhereClause ||
            Node->DeleteState == dlWhereClause;
        if (listState && prev != nullptr) {
            const bool afterBreakWord =
                LayIsLineBreakKeyword(prev) && (!LayInSelectWhere(Node) || BreakAfterWhere);
            const bool afterComment = LayIsComment(prev) && prev->TokenType != ttCommentL &&
                                      !prev->Token.contains(u'\n');
            const bool twoWords = prev->PrevNode != nullptr && LayIsKeyword(prev) &&
                                  LayIsKeyword(prev->PrevNode) &&
                                  LayWords().IsLineBreakPair(LayWordId(prev->PrevNode),
                                                              LayWordId(prev));
            const bool begins = (afterBreakWord || afterComment || twoWords) &&
                                (AlignFieldList ? afterComment : !LayIsLogicalOperator(prev));
            if (begins) {
                const int b = AlignColumn(Node) - (AlignFieldList ? 1 : 0);
                if (b >= 0) {
                    Node->Indent = b + Indent;
                }
                P = Indentation(Node, 0, 0);
                if (!LayBreaks(prev->Postfix)) {
                    P = LayNLPlus(P);
                }
            }
        }
        if (Node->TokenType == ttString && LayIs(prev, ttString)) {
            // two literals in a row keep one blank: glued they would read as one literal
            P.clear();
            S.clear();
            prev->Postfix = LayBlank;
            return;
        }
        if (!LayIs(next, ttLParen)) {
            S = LayBlank;
        }
        if (P.isEmpty() && prev != nullptr &&
            (prev->TokenType == ttRParen || prev->TokenType == ttString) &&
            prev->Postfix.isEmpty()) {
            P = LayBlank;
        }
        return;
    }
    case ttKeyword:
    case ttKeywordPLSQL: {
        if (!LayIsLineBreakKeyword(Node) || LayInTriggerHeader(Node) || prev == nullptr ||
            LayHas(Node, lwPackage) || LayIsKeywordPair(prev, Node)) {
            if (prev != nullptr && prev->Postfix.isEmpty() && prev->TokenType != ttLParen) {
                P = LayBlank;
            }
        } else {
            const bool logical = LayIsLogicalOperator(Node);
            if (logical && (Node->SelectState == slFieldList || Node->SelectState == slWhereClause ||
                            Node->UpdateState == upWhereClause ||
                            Node->DeleteState == dlWhereClause)) {
                const int column = AlignColumn(Node);
                if (column > 0) {
                    Node->Indent = column;
                }
            }
            int column = -1;
            if (logical && Node->DbaState != daNone) {
                P = LayBlank;
                prev->Postfix.clear();
            } else {
                const bool fieldList = Node->InSQLFieldList();
                const bool f = fieldList && LayHas(Node, lwAlignedOperator);
                // outside SQL (script commands, PL/SQL statements) the level rule applies
                if (Node->LevelSQL > 1 || LayInUnion(Node)) {
                    column = KeywordColumn(Node, f);
                    P = LayBlanks(column);
                    if (!LayBreaks(prev->Postfix)) {
                        P = LayNLPlus(P);
                    }
                } else if ((RightAlignKeywords || Node->Level > 1) &&
                           prev->LevelSQL == Node->LevelSQL) {
                    column = KeywordColumn(
                        Node, f || Node->SelectState == slFunctionCall);
                }
            }
            if (P.isEmpty()) {
                P = column >= 0 ? LayBlanks(column) : Indentation(Node, -1, 0);
                if (!LayBreaks(prev->Postfix)) {
                    P = LayNLPlus(P);
                }
            }
        }
        if (LayIs(next, ttLParen) &&
            (LayIs(prev, ttComma) || LayIs(prev, ttLParen) || Node->SelectState == slFieldList)) {
            S.clear();
        } else {
            S = LayBlank;
        }
        return;
    }
    case ttLParen: {
        const bool afterTable = Node->InsertState == inColumnList && prev != nullptr &&
                                prev->InsertState != inColumnList;
        const bool whereStart = !AlignFieldList && BreakAfterWhere && LayInSelectWhere(Node) &&
                                prev != nullptr &&
                                (LayWordIs(prev, "WHERE") || LayWordIs(prev, "ON"));
        // a parenthesis that opens the first item after a keyword of a select list (SELECT,
        // DISTINCT) starts its line like any other item would
        const bool callAfterKeyword = !AlignFieldList && Node->SelectState == slFunctionCall &&
                                      LayIsKeyword(prev) && prev->SelectState == slFieldList;
        const bool valuesList =
            !AlignFieldList && prev != nullptr &&
            ((Node->InsertState == inInsertValues && LayWordIs(prev, "VALUES")) ||
             (Node->MergeState == mgInsertValuesClause && LayWordIs(prev, "VALUES")));
        if (afterTable || whereStart || LayInUnion(Node) || valuesList || callAfterKeyword) {
            P = AlignedLineBreak(Node);
            if (!AlignFieldList) {
                P += LayBlanks(Indent - 1 - (SpaceParenInner ? 1 : 0));
            }
        }
        if (Node->PLSQLSubState == plsViewFieldList) {
            P = LayBlank;
            S = LayNL;
        }
        if (!SpaceParenOuter) {
            const bool clauseWord = prev != nullptr && LayIsKeyword(prev) &&
                                    LayHas(prev, lwDeleteClause | lwInsertClause | lwSelectClause |
                                                      lwUpdateClause);
            if (prev != nullptr && !clauseWord) {
                if ((prev->TokenType == ttCompare || LayIsKeyword(prev)) &&
                    prev->Postfix.isEmpty()) {
                    if (P.isEmpty()) {
                        prev->Postfix = LayBlank;
                    }
                } else if (prev->TokenType != ttLParen && prev->Postfix == LayBlank) {
                    prev->Postfix.clear();
                }
            } else if (clauseWord && LayWordIs(prev, "WHEN") && prev->Postfix.isEmpty()) {
                P = LayBlank;
            }
        } else if (P.isEmpty() && (prev == nullptr || prev->Postfix.isEmpty())) {
            P = LayBlank;
        }
        if (LayIsComment(prev) && LayBreaks(prev->Postfix) && P.startsWith(u'\n')) {
            P.remove(0, 1);
        }
        if (SpaceParenInner && S.isEmpty()) {
            S = LayBlank;
        }
        return;
    }
    case ttPeriod:
        if (prev != nullptr) {
            prev->Postfix.clear();
        }
        return;
    case ttRParen: {
        if (prev != nullptr && !LayBreaks(prev->Postfix)) {
            const bool subquery =
                Node->LevelSQL < prev->LevelSQL && Node->DeleteState != dlWhereClause &&
                Node->InsertState != inStatementComplete && Node->MergeState != mgOnClause &&
                Node->MergeState != mgSetClause && Node->MergeState != mgUpdateClause &&
                Node->MergeState != mgStatementComplete && Node->SelectState != slWhereClause &&
                Node->UpdateState != upFieldList && Node->UpdateState != upReturning &&
                Node->UpdateState != upReturnList;
            const bool functionReturn =
                FunctionReturnOnNewLine && Node->PLSQLSubState == plsFunctionHeader;
            if (subquery || functionReturn || prev->TokenType == ttCommentEOL ||
                prev->TokenType == ttCommentL) {
                P = LayNLPlus(LayBlanks(ParenColumn(Node) - (SpaceParenInner ? 1 : 0)));
            }
        }
        if (P.isEmpty() && SpaceParenInner) {
            P = LayBlank;
        }
        if (prev != nullptr) {
            prev->Postfix.clear();
        }
        if (SpaceParenOuter || (S.isEmpty() && next != nullptr && next->TokenType == ttSymbol)) {
            S = LayBlank;
        }
        return;
    }
    case ttSemiColon:
        if (prev != nullptr) {
            prev->Postfix.clear();
        }
        // the semicolon that closes a PL/SQL unit ends the text with a line break
        if (next == nullptr && prev != nullptr &&
            (prev->PLSQLState != plNone || prev->Token.startsWith(QLatin1String("END"), Qt::CaseInsensitive) ||
             (prev->PrevNode != nullptr &&
              prev->PrevNode->Token.startsWith(QLatin1String("END"), Qt::CaseInsensitive)))) {
            S = LayNL;
        }
        return;
    default:
        return;
    }
}

void TFormatSQLManager::LayoutPLSQL(TFormatNode *Node)
{
    TFormatNode *prev = Node->PrevNode;
    TFormatNode *next = Node->NextNode;
    const TPLSQLStatementType state = Node->PLSQLState;
    const TPLSQLStatementSubType sub = Node->PLSQLSubState;
    const bool prevBreak = prev != nullptr && LayBreaks(prev->Postfix);
    const bool prevEmpty = prev == nullptr || prev->Postfix.isEmpty();
    QString P;
    QString S;
    bool viaSQL = false;
    switch (Node->TokenType) {
    case ttAssign:
        if (prevEmpty) {
            P = LayBlank;
        }
        S = LayBlank;
        break;
    case ttComma:
        if (Node->PLSQLNode() && !LayIsParamListState(sub) && Node->MethodCallNode == nullptr &&
            Node->LevelParen >= 1) {
            S = LayBlank;
            if (prev != nullptr && prev->PLSQLNode()) {
                prev->Postfix.clear();
            }
        } else {
            viaSQL = true;
        }
        break;
    case ttComment:
        throw std::runtime_error("Found \"unspecified\" comment...");
    case ttCommentBOL:
    case ttCommentEOL:
    case ttCommentINL:
    case ttCommentL:
        if (Node->TokenType == ttCommentBOL) {
            if (!prevBreak) {
                P = LayNL;
            }
        } else if (Node->TokenType == ttCommentEOL) {
            if (prevBreak) {
                prev->Postfix = LayBlank;
            } else if (prevEmpty) {
                P = LayBlank;
            }
            S = LayNL;
        } else if (Node->TokenType == ttCommentINL) {
            if (prevEmpty) {
                P = LayBlank;
            }
            S = LayBlank;
        } else {
            if (!prevBreak) {
                P = LayNL;
            }
            S = LayIsLineBreakKeyword(next) ? QString() : LayNL;
        }
        if (Node->TokenType == ttCommentBOL || Node->TokenType == ttCommentL) {
            CommentText(Node, P);
            const bool methodLevel =
                (state == plPackageBody &&
                 Node->Level == (IndentMethodInPackageBody ? 1 : 0) &&
                 PackageBodyExtraLineSpace) ||
                (state == plTypeBody && Node->Level == (IndentMethodInTypeBody ? 1 : 0) &&
                 TypeBodyExtraLineSpace);
            if (methodLevel && LayIs(prev, ttSemiColon)) {
                P = LayNLPlus(P);
            }
        }
        break;
    case ttCompare:
        if (!LayIs(next, ttLParen)) {
            S = LayBlank;
        }
        if (prevEmpty && prev != nullptr) {
            P = LayBlank;
        }
        break;
    case ttDoubleDot:
        if (prev != nullptr) {
            prev->Postfix.clear();
        }
        break;
    case ttIdentifier:
    case ttParamSQL:
    case ttParamPLSQL:
    case ttVariable:
        if (!Node->PLSQLNode()) {
            viaSQL = true;
            break;
        }
        if (prevBreak) {
            P = Indentation(Node, sub == plsViewFieldList ? 1 : 0, 0);
        }
        if (Node->TokenType == ttIdentifier && Node->MethodCallNode != nullptr &&
            Node->MethodCallNode->MaxParamLength >= 1) {
            Node->Token += LayBlanks(Node->MethodCallNode->MaxParamLength - int(Node->Token.size()));
        } else if ((Node->TokenType == ttParamPLSQL || Node->TokenType == ttVariable) &&
                   Node->MethodNode != nullptr) {
            Node->Token += LayBlanks(Node->MethodNode->MaxParamLength - int(Node->Token.size()));
        }
        Node->WordId = TFormatNode::WordUnknown; // the padding is part of the token now
        if (!(next != nullptr &&
              (next->TokenType == ttColon || next->TokenType == ttLParen ||
               next->TokenType == ttPeriod || next->TokenType == ttRParen ||
               next->TokenType == ttSemiColon))) {
            S = LayBlank;
        }
        if (P.isEmpty() && prev != nullptr &&
            (LayIsIdentLike(prev) || prev->TokenType == ttType)) {
            P = LayBlank;
        }
        break;
    case ttKeyword:
    case ttKeywordPLSQL: {
        const bool inSQL = !Node->PLSQLNode();
        const bool inParen = Node->LevelParen > 0;
        if (LayHas(Node, lwBlockOpen) && !inSQL && !inParen) {
            if (prevEmpty && prev != nullptr) {
                P = LayBlank;
            }
            if (LayIsKeyword(prev) && LayInTriggerHeader(Node)) {
                S = LayBlank;
            } else if (LayIsKeywordPair(Node, next)) {
                S.clear();
            } else {
                S = LayNL;
            }
        }
        {
            const bool lineStarter =
                prev == nullptr || prevBreak || prev->TokenType == ttCommentL ||
                prev->TokenType == ttIdentifier || LayIsKeyword(prev) ||
                prev->TokenType == ttVariable;
            const bool step3 =
                lineStarter && ((!inSQL && LayHas(Node, lwPLSQLReserved)) ||
                                (inSQL && LayIsLineBreakKeyword(Node) && !LayInTriggerHeader(Node)) ||
                                (LayHas(Node, lwMethodStart) && state != plObject));
            bool doStep4 = !step3;
            if (step3 && !LayHas(Node, lwPackage)) {
                if (LayIsKeywordPair(prev, Node)) {
                    doStep4 = true;
                } else {
                    if (!inSQL) {
                        const bool out =
                            (prev == nullptr ? Node->Level > 0 : prev->Level < Node->Level) ||
                            LayWordIs(Node, "DECLARE") ||
                            (LayWordIs(Node, "BEGIN") && prev != nullptr &&
                             (prev->PLSQLSubState == plsBlockDeclare ||
                              prev->PLSQLSubState == plsCursorEnd ||
                              prev->PLSQLSubState == plsFunctionDeclare ||
                              prev->PLSQLSubState == plsInlineDeclare ||
                              prev->PLSQLSubState == plsProcedureDeclare)) ||
                            ((state == plFunction || state == plProcedure) &&
                             (sub == plsFunctionHeader || sub == plsProcedureHeader)) ||
                            LayHas(Node, lwBlockBranch);
                        P = Indentation(Node, out ? -1 : 0, 0);
                        if (LayIsLogicalOperator(Node)) {
                            P += LayBlank;
                        }
                    } else {
                        LayoutSQLKinds(Node, P, S);
                    }
                    const bool methodStart = LayHas(Node, lwMethodStart);
                    if (methodStart &&
                        (state == plPackage || state == plPackageBody || state == plTypeBody) &&
                        !prevBreak) {
                        P = LayNLPlus(P);
                    }
                    if (!inSQL && LayHas(Node, lwPLSQLReserved) && !prevBreak && !LayBreaks(P)) {
                        P = LayNLPlus(P);
                    }
                    // empty lines between methods
                    if (!inSQL && ((!prevBreak && !LayBreaks(P)) || (methodStart && !inParen))) {
                        bool applies = false;
                        if (state == plPackage) {
                            applies = PackageExtraLineSpace ||
                                      (PackageSpaceFirstMethod && prev != nullptr &&
                                       prev->PLSQLSubState == plsPackageDeclare);
                        } else if (state == plPackageBody) {
                            applies = PackageBodyExtraLineSpace;
                        } else if (state != plAnonymousBlock && state != plFunction &&
                                   state != plProcedure) {
                            applies = true;
                        }
                        if (applies) {
                            const int lines =
                                state == plPackage ? PackageLineSpace : PackageBodyLineSpace;
                            TFormatNode *firstComment = nullptr;
                            for (TFormatNode *c = prev; LayIs(c, ttCommentL); c = c->PrevNode) {
                                firstComment = c;
                            }
                            if (LayIsHeaderState(sub) && methodStart && !inParen &&
                                firstComment != nullptr) {
                                int count = lines;
                                if (LayBreaks(firstComment->Prefix)) {
                                    --count;
                                }
                                if (firstComment->PrevNode != nullptr &&
                                    firstComment->PrevNode->Postfix.contains(
                                        QLatin1String("\n\n"))) {
                                    --count;
                                }
                                firstComment->Prefix = QString(std::max(0, count), u'\n') +
                                                       firstComment->Prefix;
                            } else if (state == plPackage && LayIsHeaderState(sub)) {
                                P = QString(std::max(0, PackageLineSpace), u'\n') + P;
                            } else if (prev != nullptr &&
                                       (prev->PLSQLSubState == plsFunctionDeclare ||
                                        prev->PLSQLSubState == plsInlineDeclare ||
                                        prev->PLSQLSubState == plsProcedureDeclare)) {
                                // declarations keep their lines together
                            } else if ((state == plPackageBody || state == plTypeBody) &&
                                       LayIsHeaderState(sub)) {
                                P = QString(std::max(0, PackageBodyLineSpace), u'\n') + P;
                            } else {
                                P = LayNLPlus(P);
                            }
                        }
                    }
                    if (LayWordIs(Node, "BEGIN") &&
                        (state == plEndOfBlock || state == plPackageBody) &&
                        LayIs(prev, ttSemiColon) &&
                        (prev->PLSQLSubState == plsFunctionEnd ||
                         prev->PLSQLSubState == plsProcedureEnd) &&
                        !LayBreaks(P)) {
                        P = LayNLPlus(P);
                    }
                }
            }
            if (doStep4) {
                const bool endWord = LayHas(Node, lwEnd) ||
                                     Node->Token.startsWith(QLatin1String("END "), Qt::CaseInsensitive);
                if (endWord && !inSQL) {
                    P = Indentation(Node, 0, 0);
                    if (!prevBreak) {
                        P = LayNLPlus(P);
                    }
                    if (Node->Level == 0 && prev != nullptr && LayIsMethodEnd(prev->PLSQLSubState)) {
                        if (((prev->PLSQLState == plPackage || prev->PLSQLState == plType) &&
                             (PackageExtraLineSpace || PackageSpaceLastMethod)) ||
                            ((prev->PLSQLState == plPackageBody ||
                              prev->PLSQLState == plTypeBody) &&
                             PackageBodyExtraLineSpace)) {
                            P = LayNLPlus(P);
                        }
                    }
                } else if (!inSQL && Node->Token.contains(u' ') && !LayIsKeywordPair(prev, Node) &&
                           !LayHas(Node, lwPackage)) {
                    if (!(LayIs(prev, ttSemiColon) && state != plPackage &&
                          state != plPackageBody)) {
                        P = LayNLPlus(Indentation(Node, 0, 0));
                    }
                } else if (!inSQL && LayWordIs(Node, "THEN")) {
                    // one blank between the condition and THEN, not two
                    P = LayIsComment(prev) ? Indentation(Node, -1, 0)
                                           : (prevEmpty ? LayBlank : QString());
                    S = LayNL;
                } else {
                    if (!LayHas(Node, lwBlockOpen) || inSQL || inParen) {
                        LayoutSQLKinds(Node, P, S);
                    }
                    if ((LayBreaks(P) || prevBreak) &&
                        (!LayIsLineBreakKeyword(Node) || Node->LevelSQL == 0)) {
                        P = Indentation(Node, 0, 0);
                        if (!prevBreak) {
                            P = LayNLPlus(P);
                        }
                    }
                }
            }
        }
        // every keyword
        if (LayIs(next, ttLParen) && (LayIs(prev, ttComma) || LayIs(prev, ttLParen))) {
            S.clear();
        } else if (S.isEmpty()) {
            S = LayBlank;
        }
        if (Node->Token.startsWith(u'%')) {
            P.clear();
            if (prev != nullptr) {
                prev->Postfix.clear();
            }
        }
        break;
    }
    case ttMerge:
    case ttPercent:
    case ttSymbol:
        if (Node->TokenType == ttAt || Node->Token == u"%") {
            if (prev != nullptr) {
                prev->Postfix.clear();
            }
        } else {
            if (prevEmpty && prev != nullptr) {
                P = LayBlank;
            }
            if (!(prev != nullptr && (prev->TokenType == ttCompare || LayIsKeyword(prev)))) {
                S = LayBlank;
            }
        }
        break;
    case ttSemiColon:
        if (prev != nullptr) {
            prev->Postfix.clear();
        }
        S = LayNL;
        if (BreakAfterSQL && prev != nullptr && prev->LevelSQL >= 1 &&
            prev->PLSQLSubState != plsCursorBody && prev->PLSQLSubState != plsTypeBody) {
            S += LayNL;
        }
        break;
    case ttSlash:
        if (Node->ScriptState == scConnect) {
            break;
        }
        if (!Node->PLSQLNode()) {
            viaSQL = true;
            break;
        }
        if (Node->Level == 0 || state == plEndOfBlock ||
            (Node->Level == 1 &&
             ((state == plPackage && IndentMethod) ||
              (state == plPackageBody && IndentMethodInPackageBody) ||
              (state == plTypeBody && IndentMethodInTypeBody)))) {
            if (prev != nullptr && !LayBreaks(prev->Postfix)) {
                prev->Postfix = LayNL;
            }
            S = LayNL;
        } else {
            P = LayBlank;
            S = LayBlank;
            if (prev != nullptr) {
                prev->Postfix.clear();
            }
        }
        break;
    default:
        viaSQL = true;
        break;
    }
    if (viaSQL) {
        LayoutSQLKinds(Node, P, S);
    }
    FinalSteps(Node, P, S);
    if (!LayIsComment(Node) && Node->Token.contains(u'\n') && prev != nullptr &&
        LayBreaks(prev->Postfix)) {
        prev->Postfix.clear();
    }
    Node->Prefix = P;
    Node->Postfix = next != nullptr ? S : LayNL;
}
