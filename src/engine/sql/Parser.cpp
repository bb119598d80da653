// Core of the parser: token access, errors, statement dispatch, expressions and queries.
// DML lives in ParserDml.cpp, DDL in ParserDdl.cpp.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

#include <QSet>

#include <functional>

namespace engine {


// ---------------------------------------------------------------------------------------------
// Entry points

namespace {

// PL/SQL and Java sources may hold characters SQL does not know ($IF, braces): a unit is
// still recognised when its header lexes cleanly.
bool SqlLooksLikePlsqlUnit(const std::vector<TToken> &tokens)
{
    size_t i = 0;
    auto word = [&](const char *w) { return i < tokens.size() && tokens[i].IsWord(w); };
    if (word("DECLARE") || word("BEGIN")) {
        return true;
    }
    if (!word("CREATE")) {
        return false;
    }
    ++i;
    if (word("OR")) {
        i += 2;
    }
    while (word("EDITIONABLE") || word("NONEDITIONABLE") || word("EDITIONING") || word("AND") ||
           word("COMPILE") || word("RESOLVE") || word("NOFORCE")) {
        ++i;
    }
    return word("PROCEDURE") || word("FUNCTION") || word("PACKAGE") || word("TRIGGER") ||
           word("TYPE") || word("LIBRARY") || word("JAVA");
}

}  // namespace

TParseResult ParseStatement(const QString &sql)
{
    TParseResult result;
    TLexResult lex = LexSql(sql);
    if (lex.Error) {
        if (SqlLooksLikePlsqlUnit(lex.Tokens)) {
            try {
                TSqlParser parser(sql, std::move(lex.Tokens));
                TStatementPtr unit = parser.ParseStatement();
                if (unit->Kind == TNodeKind::nkPlsqlUnit) {
                    result.Statement = std::move(unit);
                    return result;
                }
            } catch (const ESqlParseError &) {
                // fall through to the lexical error
            }
        }
        result.Error = lex.Error;
        return result;
    }
    try {
        TSqlParser parser(sql, std::move(lex.Tokens));
        result.Statement = parser.ParseStatement();
        result.Binds.assign(parser.Binds().begin(), parser.Binds().end());
    } catch (const ESqlParseError &e) {
        result.Error = e.Error;
    }
    return result;
}

TExprParseResult ParseExpression(const QString &text)
{
    TExprParseResult result;
    TLexResult lex = LexSql(text);
    if (lex.Error) {
        result.Error = lex.Error;
        return result;
    }
    try {
        TSqlParser parser(text, std::move(lex.Tokens));
        result.Expr = parser.ParseExpr();
        if (!parser.AtEnd()) {
            parser.FailAt(ora::NotProperlyEnded);
        }
    } catch (const ESqlParseError &e) {
        result.Error = e.Error;
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Token access

TSqlParser::TSqlParser(const QString &sql, std::vector<TToken> tokens)
    : FSql(sql), FTokens(std::move(tokens))
{
    if (FTokens.empty() || FTokens.back().Kind != TTokenKind::tkEnd) {
        TToken end;
        end.Offset = int(FSql.size());
        FTokens.push_back(end);
    }
}

const TToken &TSqlParser::Peek(int ahead) const
{
    const size_t i = size_t(FPos + ahead);
    return i < FTokens.size() ? FTokens[i] : FTokens.back();
}

void TSqlParser::Advance()
{
    if (size_t(FPos) + 1 < FTokens.size()) {
        ++FPos;
    }
}

int TSqlParser::PrevEnd() const
{
    return FPos > 0 ? FTokens[size_t(FPos - 1)].End() : 0;
}

bool TSqlParser::AcceptWord(const char *word)
{
    if (Current().IsWord(word)) {
        Advance();
        return true;
    }
    return false;
}

bool TSqlParser::AcceptOp(const char *op)
{
    if (Current().IsOp(op)) {
        Advance();
        return true;
    }
    return false;
}

void TSqlParser::ExpectWord(const char *word)
{
    if (!AcceptWord(word)) {
        FailAt(ora::MissingKeyword);
    }
}

void TSqlParser::ExpectOp(const char *op)
{
    if (AcceptOp(op)) {
        return;
    }
    const QLatin1String o(op);
    if (o == QLatin1String("(")) {
        FailAt(ora::MissingLeftParen);
    }
    if (o == QLatin1String(")")) {
        FailAt(ora::MissingRightParen);
    }
    if (o == QLatin1String(",")) {
        FailAt(ora::MissingComma);
    }
    if (o == QLatin1String("=")) {
        FailAt(ora::MissingEqualSign);
    }
    FailAt(ora::MissingKeyword);
}

void TSqlParser::Fail(int oraCode, int offset, const QString &arg) const
{
    throw ESqlParseError{MakeSqlError(oraCode, offset, arg)};
}

void TSqlParser::FailAt(int oraCode, const QString &arg) const
{
    Fail(oraCode, Current().Offset, arg);
}

TIdent TSqlParser::ParseIdentifier(const char *what)
{
    Q_UNUSED(what);
    const TToken &t = Current();
    if (t.Kind == TTokenKind::tkQuotedIdentifier ||
        (t.Kind == TTokenKind::tkIdentifier && !IsReservedWord(t.Text))) {
        TIdent id = SqlIdentFromToken(t);
        Advance();
        return id;
    }
    if (t.Kind == TTokenKind::tkEnd) {
        FailAt(ora::UnexpectedEnd);
    }
    FailAt(ora::InvalidIdentifier, t.Kind == TTokenKind::tkIdentifier ? t.Text : QString());
}

TObjectName TSqlParser::ParseObjectName()
{
    TObjectName name;
    const TToken &first = Current();
    if (!(first.Kind == TTokenKind::tkQuotedIdentifier ||
          (first.Kind == TTokenKind::tkIdentifier && !IsReservedWord(first.Text)))) {
        FailAt(ora::InvalidTableName);
    }
    name.Offset = first.Offset;
    name.Name = ParseIdentifier();
    if (IsOp(".")) {
        Advance();
        if (!Current().IsIdent()) {
            FailAt(ora::InvalidTableName);
        }
        name.Schema = name.Name;
        name.Name = SqlIdentFromToken(Current());
        Advance();
    }
    if (IsOp("@")) {
        // a database link name: dotted words, kept as written
        Advance();
        if (!Current().IsIdent()) {
            FailAt(ora::InvalidTableName);
        }
        // link names are case-insensitive: unquoted parts are already upper case
        name.DbLink = Current().Text;
        Advance();
        while (IsOp(".") && Peek(1).IsIdent()) {
            Advance();
            name.DbLink += QLatin1Char('.') + Current().Text;
            Advance();
        }
    }
    name.Length = PrevEnd() - name.Offset;
    return name;
}

// ---------------------------------------------------------------------------------------------
// Statements

bool TSqlParser::AtStatementStart() const
{
    static const char *const starts[] = {
        "SELECT", "WITH",     "INSERT", "UPDATE",  "DELETE",   "MERGE", "LOCK",   "COMMIT",
        "ROLLBACK", "SAVEPOINT", "SET", "ALTER",   "CREATE",   "DROP",  "TRUNCATE", "RENAME",
        "COMMENT", "GRANT",   "REVOKE", "EXPLAIN", "CALL",     "PURGE", "FLASHBACK", "DECLARE",
        "BEGIN", "ANALYZE"};
    for (const char *w : starts) {
        if (IsWord(w)) {
            return true;
        }
    }
    return IsOp("(");
}

TStatementPtr TSqlParser::ParseStatement()
{
    TStatementPtr stmt = ParseStatementBody();
    if (stmt->Kind != TNodeKind::nkPlsqlUnit) {
        AcceptOp(";");
        if (!AtEnd()) {
            FailAt(ora::NotProperlyEnded);
        }
    }
    return stmt;
}

TStatementPtr TSqlParser::ParseStatementBody()
{
    const TToken &t = Current();
    const int start = t.Offset;
    TStatementPtr stmt;
    if (t.Kind == TTokenKind::tkEnd) {
        FailAt(ora::InvalidSqlStatement);
    }
    if (IsWord("SELECT") || IsWord("WITH") || IsOp("(")) {
        auto sel = std::make_unique<TSelectStmt>();
        sel->Query = ParseQuery();
        stmt = std::move(sel);
    } else if (IsWord("INSERT")) {
        stmt = ParseInsert();
    } else if (IsWord("UPDATE")) {
        stmt = ParseUpdate();
    } else if (IsWord("DELETE")) {
        stmt = ParseDelete();
    } else if (IsWord("MERGE")) {
        stmt = ParseMerge();
    } else if (IsWord("LOCK")) {
        stmt = ParseLockTable();
    } else if (IsWord("COMMIT")) {
        stmt = ParseCommit();
    } else if (IsWord("ROLLBACK")) {
        stmt = ParseRollback();
    } else if (IsWord("SAVEPOINT")) {
        stmt = ParseSavepoint();
    } else if (IsWord("SET")) {
        stmt = ParseSet();
    } else if (IsWord("CREATE")) {
        stmt = ParseCreate();
    } else if (IsWord("ALTER")) {
        stmt = ParseAlter();
    } else if (IsWord("DROP")) {
        stmt = ParseDrop();
    } else if (IsWord("TRUNCATE")) {
        stmt = ParseTruncate();
    } else if (IsWord("RENAME")) {
        stmt = ParseRename();
    } else if (IsWord("COMMENT")) {
        stmt = ParseComment();
    } else if (IsWord("GRANT")) {
        stmt = ParseGrant(false);
    } else if (IsWord("REVOKE")) {
        stmt = ParseGrant(true);
    } else if (IsWord("EXPLAIN")) {
        stmt = ParseExplain();
    } else if (IsWord("CALL")) {
        stmt = ParseCall();
    } else if (IsWord("PURGE")) {
        stmt = ParsePurge();
    } else if (IsWord("FLASHBACK")) {
        stmt = ParseFlashback();
    } else if (IsWord("ANALYZE")) {
        stmt = ParseAnalyze();
    } else if (IsWord("DECLARE") || IsWord("BEGIN") || IsOp("<<")) {
        stmt = ParseAnonymousBlock();
    } else {
        FailAt(ora::InvalidSqlStatement);
    }
    stmt->Offset = start;
    if (stmt->Length == 0) {
        stmt->Length = PrevEnd() - start;
    }
    return stmt;
}

// ---------------------------------------------------------------------------------------------
// Expressions

namespace {

// Long chains of one associative operator (generated "a = 1 OR a = 2 OR ..." lists, long
// concatenations) are built as a balanced tree, so the tree's depth stays logarithmic and
// whoever walks it recursively (translator, dump, destructor) cannot run out of stack.
constexpr size_t kSqlChainLeftDeepMax = 64;

TExprPtr SqlBuildChain(TBinaryOp op, std::vector<TExprPtr> &items, size_t lo, size_t hi)
{
    const size_t n = hi - lo;
    auto join = [op](TExprPtr left, TExprPtr right) {
        auto node = std::make_unique<TBinaryExpr>();
        node->Op = op;
        node->Offset = left->Offset;
        node->Length = right->End() - left->Offset;
        node->Left = std::move(left);
        node->Right = std::move(right);
        return TExprPtr(std::move(node));
    };
    if (n <= kSqlChainLeftDeepMax) {
        TExprPtr left = std::move(items[lo]);
        for (size_t i = lo + 1; i < hi; ++i) {
            left = join(std::move(left), std::move(items[i]));
        }
        return left;
    }
    const size_t mid = lo + n / 2;
    TExprPtr left = SqlBuildChain(op, items, lo, mid);
    TExprPtr right = SqlBuildChain(op, items, mid, hi);
    return join(std::move(left), std::move(right));
}

}  // namespace

TExprPtr TSqlParser::Finish(TExprPtr node, int start)
{
    node->Offset = start;
    node->Length = PrevEnd() - start;
    return node;
}

TExprPtr TSqlParser::ParseExpr()
{
    TDepthGuard guard(*this);
    return ParseOr();
}

TExprPtr TSqlParser::ParseOr()
{
    TExprPtr first = ParseAnd();
    if (!IsWord("OR")) {
        return first;
    }
    std::vector<TExprPtr> items;
    items.push_back(std::move(first));
    while (AcceptWord("OR")) {
        items.push_back(ParseAnd());
    }
    return SqlBuildChain(TBinaryOp::boOr, items, 0, items.size());
}

TExprPtr TSqlParser::ParseAnd()
{
    TExprPtr first = ParseNot();
    if (!IsWord("AND")) {
        return first;
    }
    std::vector<TExprPtr> items;
    items.push_back(std::move(first));
    while (AcceptWord("AND")) {
        items.push_back(ParseNot());
    }
    return SqlBuildChain(TBinaryOp::boAnd, items, 0, items.size());
}

TExprPtr TSqlParser::ParseNot()
{
    const int start = Current().Offset;
    if (IsWord("NOT")) {
        TDepthGuard guard(*this);
        Advance();
        auto node = std::make_unique<TUnaryExpr>();
        node->Op = TUnaryOp::uoNot;
        node->Operand = ParseNot();
        return Finish(std::move(node), start);
    }
    return ParseComparison();
}

namespace {

bool SqlParseComparisonOp(const TToken &t, TBinaryOp &op)
{
    if (t.Kind != TTokenKind::tkOperator) {
        return false;
    }
    if (t.Text == QLatin1String("=")) {
        op = TBinaryOp::boEq;
    } else if (t.Text == QLatin1String("!=")) {
        op = TBinaryOp::boNe;
    } else if (t.Text == QLatin1String("<")) {
        op = TBinaryOp::boLt;
    } else if (t.Text == QLatin1String("<=")) {
        op = TBinaryOp::boLe;
    } else if (t.Text == QLatin1String(">")) {
        op = TBinaryOp::boGt;
    } else if (t.Text == QLatin1String(">=")) {
        op = TBinaryOp::boGe;
    } else {
        return false;
    }
    return true;
}


// A condition or operator written with words as a call of the built-in it names (no name a user
// can write has a space in it): "MEMBER OF"(x, c), "IS EMPTY"(c), "MULTISET UNION ALL"(a, b),
// "IS JSON"(x), ..; nameLength is the span of the written word when it differs from the name.
TExprPtr SqlCollectionCall(const QString &name, int nameOffset, TExprPtr first, TExprPtr second, int nameLength = -1)
{
    auto call = std::make_unique<TFunctionCallExpr>();
    TIdent id;
    id.Name = name;
    id.Offset = nameOffset;
    id.Length = nameLength < 0 ? int(name.size()) : nameLength;
    call->Name.push_back(id);
    call->HasParens = true;
    TFunctionArg a;
    a.Value = std::move(first);
    call->Args.push_back(std::move(a));
    if (second) {
        TFunctionArg b;
        b.Value = std::move(second);
        call->Args.push_back(std::move(b));
    }
    return call;
}

}  // namespace

TExprPtr TSqlParser::ParseComparison()
{
    const int start = Current().Offset;
    TExprPtr left = ParseConcat();
    TBinaryOp op;
    if (SqlParseComparisonOp(Current(), op)) {
        Advance();
        if (IsWord("ANY") || IsWord("SOME") || IsWord("ALL")) {
            auto node = std::make_unique<TQuantifiedExpr>();
            node->Quantifier = IsWord("ALL") ? TQuantifier::qnAll
                               : IsWord("ANY") ? TQuantifier::qnAny
                                               : TQuantifier::qnSome;
            Advance();
            node->Left = std::move(left);
            node->Op = op;
            if (!IsOp("(")) {
                FailAt(ora::MissingLeftParen);
            }
            if (LooksLikeQueryStart(1)) {
                node->Subquery = ParseSubqueryInParens();
            } else {
                node->List = ParseExprListInParens();
            }
            return Finish(std::move(node), start);
        }
        auto node = std::make_unique<TBinaryExpr>();
        node->Op = op;
        node->Left = std::move(left);
        node->Right = ParseConcat();
        return Finish(std::move(node), start);
    }
    const bool notCollection = IsWord("NOT") && (IsWord("MEMBER", 1) || IsWord("SUBMULTISET", 1));
    if (notCollection || IsWord("MEMBER") || IsWord("SUBMULTISET")) {
        // x [NOT] MEMBER [OF] c, a [NOT] SUBMULTISET [OF] b
        const int nameOffset = Current().Offset;
        if (notCollection) {
            Advance();
        }
        QString name = IsWord("MEMBER") ? QStringLiteral("MEMBER OF") : QStringLiteral("SUBMULTISET OF");
        if (notCollection) {
            name.prepend(QStringLiteral("NOT "));
        }
        Advance();
        AcceptWord("OF");
        TExprPtr right = ParseConcat();
        return Finish(SqlCollectionCall(name, nameOffset, std::move(left), std::move(right)), start);
    }
    if (IsWord("IS")) {
        Advance();
        const bool isNot = AcceptWord("NOT");
        if (IsWord("DANGLING")) {
            // r IS [NOT] DANGLING: whether a REF's object is gone
            const int nameOffset = Current().Offset;
            Advance();
            return Finish(SqlCollectionCall(isNot ? QStringLiteral("IS NOT DANGLING") : QStringLiteral("IS DANGLING"), nameOffset,
                                            std::move(left), nullptr),
                          start);
        }
        if (IsWord("EMPTY") || (IsWord("A") && IsWord("SET", 1))) {
            // c IS [NOT] EMPTY, c IS [NOT] A SET
            const int nameOffset = Current().Offset;
            const bool empty = IsWord("EMPTY");
            Advance();
            if (!empty) {
                Advance();
            }
            QString name = QStringLiteral("IS ") + (isNot ? QStringLiteral("NOT ") : QString()) +
                           (empty ? QStringLiteral("EMPTY") : QStringLiteral("A SET"));
            return Finish(SqlCollectionCall(name, nameOffset, std::move(left), nullptr), start);
        }
        if (IsWord("JSON")) {
            // x IS [NOT] JSON [STRICT | LAX] [WITH | WITHOUT UNIQUE KEYS]: a call of the
            // built-in condition (no name a user can write has a space in it)
            const int nameOffset = Current().Offset;
            const int nameLength = Current().Length;
            Advance();
            if (!AcceptWord("STRICT")) {
                AcceptWord("LAX");
            }
            if ((IsWord("WITH") || IsWord("WITHOUT")) && IsWord("UNIQUE", 1)) {
                Advance();
                Advance();
                ExpectWord("KEYS");
            }
            return Finish(SqlCollectionCall(isNot ? QStringLiteral("IS NOT JSON") : QStringLiteral("IS JSON"), nameOffset,
                                            std::move(left), nullptr, nameLength),
                          start);
        }
        if (IsWord("OF")) {
            // x IS [NOT] OF [TYPE] ([ONLY] t, ..): a call of the built-in condition whose
            // arguments after the first are the types (named ONLY where ONLY was written)
            const int nameOffset = Current().Offset;
            const int nameLength = Current().Length;
            Advance();
            AcceptWord("TYPE");
            TExprPtr made = SqlCollectionCall(isNot ? QStringLiteral("IS NOT OF") : QStringLiteral("IS OF"), nameOffset,
                                              std::move(left), nullptr, nameLength);
            auto *call = static_cast<TFunctionCallExpr *>(made.get());
            ExpectOp("(");
            do {
                TFunctionArg typeArg;
                if (IsWord("ONLY")) {
                    typeArg.Name = SqlIdentFromToken(Current());
                    Advance();
                }
                const int typeStart = Current().Offset;
                auto type = std::make_unique<TTypeRefExpr>();
                type->Type = ParseTypeSpec();
                typeArg.Value = Finish(std::move(type), typeStart);
                call->Args.push_back(std::move(typeArg));
            } while (AcceptOp(","));
            ExpectOp(")");
            return Finish(std::move(made), start);
        }
        auto node = std::make_unique<TIsNullExpr>();
        node->Not = isNot;
        if (AcceptWord("NAN")) {
            node->Test = TIsNullExpr::itNan;
        } else if (AcceptWord("INFINITE")) {
            node->Test = TIsNullExpr::itInfinite;
        } else {
            ExpectWord("NULL");
        }
        node->Operand = std::move(left);
        return Finish(std::move(node), start);
    }
    const bool negated = IsWord("NOT") &&
                         (IsWord("BETWEEN", 1) || IsWord("IN", 1) || IsWord("LIKE", 1) ||
                          IsWord("LIKEC", 1) || IsWord("LIKE2", 1) || IsWord("LIKE4", 1));
    if (negated) {
        Advance();
    }
    if (IsWord("BETWEEN")) {
        Advance();
        auto node = std::make_unique<TBetweenExpr>();
        node->Not = negated;
        node->Operand = std::move(left);
        node->Low = ParseConcat();
        ExpectWord("AND");
        node->High = ParseConcat();
        return Finish(std::move(node), start);
    }
    if (IsWord("IN")) {
        Advance();
        auto node = std::make_unique<TInExpr>();
        node->Not = negated;
        node->Left = std::move(left);
        if (!IsOp("(")) {
            FailAt(ora::MissingLeftParen);
        }
        if (LooksLikeQueryStart(1)) {
            node->Subquery = ParseSubqueryInParens();
        } else {
            node->List = ParseExprListInParens();
            // Oracle's limit on a list of single values (lists of rows are not limited)
            if (node->List.size() > 1000 && !node->List.front()->Is(TNodeKind::nkRow)) {
                Fail(ora::TooManyInListItems, node->List[1000]->Offset);
            }
        }
        return Finish(std::move(node), start);
    }
    if (IsWord("LIKE") || IsWord("LIKEC") || IsWord("LIKE2") || IsWord("LIKE4")) {
        auto node = std::make_unique<TLikeExpr>();
        node->Variant = IsWord("LIKEC")   ? TLikeKind::lkLikeC
                        : IsWord("LIKE2") ? TLikeKind::lkLike2
                        : IsWord("LIKE4") ? TLikeKind::lkLike4
                                          : TLikeKind::lkLike;
        Advance();
        node->Not = negated;
        node->Operand = std::move(left);
        node->Pattern = ParseConcat();
        if (AcceptWord("ESCAPE")) {
            node->Escape = ParseConcat();
        }
        return Finish(std::move(node), start);
    }
    return left;
}

TExprPtr TSqlParser::ParseConcat()
{
    // + - and || share one precedence level and associate to the left, as in Oracle; the
    // MULTISET operators bind more loosely and associate to the left too.
    const int start = Current().Offset;
    TExprPtr left = ParseAdditive();
    while (IsWord("MULTISET") && (IsWord("UNION", 1) || IsWord("INTERSECT", 1) || IsWord("EXCEPT", 1))) {
        const int nameOffset = Current().Offset;
        Advance();
        QString name = QStringLiteral("MULTISET ") + Current().Text.toUpper();
        Advance();
        if (IsWord("DISTINCT")) {
            name += QStringLiteral(" DISTINCT");
            Advance();
        } else {
            AcceptWord("ALL");
            name += QStringLiteral(" ALL");
        }
        TExprPtr right = ParseAdditive();
        left = Finish(SqlCollectionCall(name, nameOffset, std::move(left), std::move(right)), start);
    }
    return left;
}

TExprPtr TSqlParser::ParseAdditive()
{
    const int start = Current().Offset;
    TExprPtr first = ParseMultiplicative();
    std::vector<TExprPtr> items;
    std::vector<TBinaryOp> ops;
    bool allConcat = true;
    while (true) {
        TBinaryOp op;
        if (IsOp("+")) {
            op = TBinaryOp::boAdd;
        } else if (IsOp("-")) {
            op = TBinaryOp::boSub;
        } else if (IsOp("||")) {
            op = TBinaryOp::boConcat;
        } else {
            break;
        }
        if (items.empty()) {
            items.push_back(std::move(first));
        }
        Advance();
        allConcat = allConcat && op == TBinaryOp::boConcat;
        ops.push_back(op);
        items.push_back(ParseMultiplicative());
    }
    if (items.empty()) {
        return first;
    }
    if (allConcat) {
        return SqlBuildChain(TBinaryOp::boConcat, items, 0, items.size());
    }
    // + and - do not reassociate freely: the tree stays left-deep, within the nesting limit
    if (FDepth + int(ops.size()) > MaxDepth) {
        FailAt(ora::NestedTooDeeply, QString::number(MaxDepth));
    }
    TExprPtr left = std::move(items[0]);
    for (size_t i = 0; i < ops.size(); ++i) {
        auto node = std::make_unique<TBinaryExpr>();
        node->Op = ops[i];
        node->Left = std::move(left);
        node->Right = std::move(items[i + 1]);
        node->Offset = start;
        node->Length = node->Right->End() - start;
        left = std::move(node);
    }
    return left;
}

TExprPtr TSqlParser::ParseMultiplicative()
{
    const int start = Current().Offset;
    TExprPtr left = ParseUnary();
    int chain = 0;
    while (IsOp("*") || IsOp("/")) {
        const TBinaryOp op = IsOp("*") ? TBinaryOp::boMul : TBinaryOp::boDiv;
        if (FDepth + ++chain > MaxDepth) {
            FailAt(ora::NestedTooDeeply, QString::number(MaxDepth));
        }
        Advance();
        auto node = std::make_unique<TBinaryExpr>();
        node->Op = op;
        node->Left = std::move(left);
        node->Right = ParseUnary();
        left = Finish(std::move(node), start);
    }
    return left;
}

TExprPtr TSqlParser::ParseUnary()
{
    const int start = Current().Offset;
    TUnaryOp op;
    if (IsOp("-")) {
        op = TUnaryOp::uoMinus;
    } else if (IsOp("+")) {
        op = TUnaryOp::uoPlus;
    } else if (IsWord("PRIOR")) {
        op = TUnaryOp::uoPrior;
    } else if (IsWord("CONNECT_BY_ROOT")) {
        op = TUnaryOp::uoConnectByRoot;
    } else {
        const bool parenthesized = IsOp("(");
        return ParsePostfix(ParsePrimary(), start, parenthesized);
    }
    TDepthGuard guard(*this);
    Advance();
    auto node = std::make_unique<TUnaryExpr>();
    node->Op = op;
    node->Operand = ParseUnary();
    return Finish(std::move(node), start);
}

bool TSqlParser::LooksLikeQueryStart(int ahead) const
{
    while (Peek(ahead).IsOp("(")) {
        ++ahead;
    }
    return Peek(ahead).IsWord("SELECT") || Peek(ahead).IsWord("WITH");
}

TQueryPtr TSqlParser::ParseSubqueryInParens()
{
    ExpectOp("(");
    TQueryPtr q = ParseQuery();
    ExpectOp(")");
    return q;
}

TExprList TSqlParser::ParseExprListInParens()
{
    ExpectOp("(");
    TExprList list;
    list.push_back(ParseExpr());
    while (AcceptOp(",")) {
        list.push_back(ParseExpr());
    }
    ExpectOp(")");
    return list;
}

bool TSqlParser::CanStartExpression() const
{
    const TToken &t = Current();
    switch (t.Kind) {
    case TTokenKind::tkEnd:
        return false;
    case TTokenKind::tkOperator:
        return t.Text == QLatin1String("(") || t.Text == QLatin1String("-") ||
               t.Text == QLatin1String("+");
    case TTokenKind::tkIdentifier:
        return !IsReservedWord(t.Text) || t.Text == QLatin1String("NULL") ||
               t.Text == QLatin1String("NOT") || t.Text == QLatin1String("EXISTS") ||
               t.Text == QLatin1String("PRIOR") || t.Text == QLatin1String("DATE") ||
               SqlPseudoColumnOf(t.Text, true) != TPseudoColumn::pcNone;
    default:
        return true;
    }
}

TExprPtr TSqlParser::ParsePrimary()
{
    const TToken &t = Current();
    const int start = t.Offset;
    switch (t.Kind) {
    case TTokenKind::tkNumber: {
        auto lit = std::make_unique<TLiteralExpr>();
        lit->LitKind = TLiteralKind::lkNumber;
        lit->Value = t.Text;
        lit->NumberSuffix = t.Suffix;
        Advance();
        return Finish(std::move(lit), start);
    }
    case TTokenKind::tkString:
    case TTokenKind::tkNString: {
        auto lit = std::make_unique<TLiteralExpr>();
        lit->LitKind = t.Kind == TTokenKind::tkString ? TLiteralKind::lkString : TLiteralKind::lkNString;
        lit->Value = t.Text;
        Advance();
        return Finish(std::move(lit), start);
    }
    case TTokenKind::tkBind: {
        auto bind = std::make_unique<TBindExpr>();
        bind->Name = t.Text;
        bind->Quoted = t.Quoted;
        bind->Position = int(FBinds.size());
        FBinds.push_back(bind.get());
        Advance();
        while (IsOp(".") && Peek(1).IsIdent()) {
            Advance();
            bind->Fields.push_back(SqlIdentFromToken(Current()));
            Advance();
        }
        if (FAllowSelectInto && bind->Fields.empty() && IsOp("(")) {
            Advance();
            bind->Index = ParseExpr();
            ExpectOp(")");
        }
        return Finish(std::move(bind), start);
    }
    case TTokenKind::tkOperator:
        if (t.Text == QLatin1String("(")) {
            return ParseParenthesized();
        }
        if (t.Text == QLatin1String("*")) {
            // '*' alone stands only in a select list (handled there) and COUNT(*)
            FailAt(ora::MissingExpression);
        }
        FailAt(ora::MissingExpression);
    case TTokenKind::tkEnd:
        FailAt(ora::MissingExpression);
    case TTokenKind::tkQuotedIdentifier:
        return ParseNameOrCall();
    case TTokenKind::tkIdentifier:
        break;
    }
    // words
    const QString &w = t.Text;
    const TToken &next = Peek(1);
    if (w == QLatin1String("NULL")) {
        Advance();
        return Finish(std::make_unique<TLiteralExpr>(), start);
    }
    if ((w == QLatin1String("DATE") || w == QLatin1String("TIMESTAMP")) &&
        next.Kind == TTokenKind::tkString) {
        auto lit = std::make_unique<TLiteralExpr>();
        lit->LitKind = w == QLatin1String("DATE") ? TLiteralKind::lkDate : TLiteralKind::lkTimestamp;
        lit->Value = next.Text;
        Advance();
        Advance();
        return Finish(std::move(lit), start);
    }
    if (w == QLatin1String("INTERVAL") && next.Kind == TTokenKind::tkString) {
        return ParseIntervalLiteral(start);
    }
    if (w == QLatin1String("CASE")) {
        return ParseCase();
    }
    if (next.IsOp("(")) {
        if (w == QLatin1String("CAST")) {
            return ParseCast();
        }
        if (w == QLatin1String("TREAT")) {
            return ParseTreat();
        }
        if (w == QLatin1String("SET")) {
            // SET(nested_table): its distinct elements (SET is a reserved word elsewhere)
            Advance();
            ExpectOp("(");
            TExprPtr operand = ParseExpr();
            ExpectOp(")");
            return Finish(SqlCollectionCall(QStringLiteral("SET"), start, std::move(operand), nullptr), start);
        }
        if (w == QLatin1String("EXTRACT") && IsWord("FROM", 3)) {
            return ParseExtract();
        }
        if (w == QLatin1String("TRIM")) {
            return ParseTrim();
        }
        static const QSet<QString> jsonFunctions = {
            QStringLiteral("JSON_VALUE"),  QStringLiteral("JSON_QUERY"),      QStringLiteral("JSON_EXISTS"),
            QStringLiteral("JSON_OBJECT"), QStringLiteral("JSON_OBJECTAGG"), QStringLiteral("JSON_ARRAY"),
            QStringLiteral("JSON_ARRAYAGG")};
        if (jsonFunctions.contains(w)) {
            return ParseJsonFunction();
        }
        if (w == QLatin1String("CURSOR") && (Peek(2).IsWord("SELECT") || Peek(2).IsWord("WITH"))) {
            // CURSOR(subquery): a call named CURSOR whose one argument is the subquery; the
            // translator accepts it only as a REF CURSOR argument of a PL/SQL function
            TDepthGuard guard(*this);
            auto call = std::make_unique<TFunctionCallExpr>();
            call->Name.push_back(SqlIdentFromToken(t));
            call->HasParens = true;
            Advance();
            const int subStart = Current().Offset;
            auto sub = std::make_unique<TSubqueryExpr>();
            sub->Query = ParseSubqueryInParens();
            TFunctionArg arg;
            arg.Value = Finish(std::move(sub), subStart);
            call->Args.push_back(std::move(arg));
            return Finish(std::move(call), start);
        }
        if (IsXmlFunctionName(w)) {
            return ParseXmlFunction();
        }
        if (w == QLatin1String("EXISTS")) {
            TDepthGuard guard(*this);
            Advance();
            auto node = std::make_unique<TExistsExpr>();
            node->Subquery = ParseSubqueryInParens();
            return Finish(std::move(node), start);
        }
    }
    if (w == QLatin1String("DEFAULT")) {
        FailAt(ora::MissingExpression);
    }
    // PL/SQL code may name its variables with words only SQL reserves (DATE, COMMENT, NUMBER)
    if (IsReservedWord(w) && SqlPseudoColumnOf(w, true) == TPseudoColumn::pcNone &&
        !(FAllowSelectInto && !IsPlsqlReservedWord(w))) {
        FailAt(ora::MissingExpression);
    }
    return ParseNameOrCall();
}

TExprPtr TSqlParser::ParseParenthesized()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    if (Peek(1).IsWord("SELECT") || Peek(1).IsWord("WITH")) {
        auto node = std::make_unique<TSubqueryExpr>();
        node->Query = ParseSubqueryInParens();
        return Finish(std::move(node), start);
    }
    Advance();  // (
    TExprPtr first = ParseExpr();
    if (IsOp(",")) {
        auto row = std::make_unique<TRowExpr>();
        row->Items.push_back(std::move(first));
        while (AcceptOp(",")) {
            row->Items.push_back(ParseExpr());
        }
        ExpectOp(")");
        return Finish(std::move(row), start);
    }
    if (FAllowSelectInto && IsWord("AS")) {
        // PL/SQL's generalized invocation: (SELF AS supertype).method(..)
        Advance();
        auto call = std::make_unique<TFunctionCallExpr>();
        TIdent name;
        name.Name = QStringLiteral("SELF AS");
        name.Offset = start;
        call->Name.push_back(name);
        call->Offset = start;
        call->HasParens = true;
        TFunctionArg value;
        value.Value = std::move(first);
        call->Args.push_back(std::move(value));
        const int typeStart = Current().Offset;
        auto type = std::make_unique<TTypeRefExpr>();
        type->Type = ParseTypeSpec();
        TFunctionArg typeArg;
        typeArg.Value = Finish(std::move(type), typeStart);
        call->Args.push_back(std::move(typeArg));
        ExpectOp(")");
        return ParseMemberTail(Finish(std::move(call), start), start);
    }
    ExpectOp(")");
    // keep the inner node (precedence is already in the tree) but widen it to the parentheses
    first->Offset = start;
    first->Length = PrevEnd() - start;
    return first;
}

TExprPtr TSqlParser::ParseNameOrCall()
{
    const int start = Current().Offset;
    std::vector<TIdent> parts;
    parts.push_back(SqlIdentFromToken(Current()));
    Advance();
    bool star = false;
    while (IsOp(".")) {
        const TToken &n = Peek(1);
        if (n.IsOp("*")) {
            Advance();
            Advance();
            star = true;
            break;
        }
        if (!n.IsIdent()) {
            Fail(ora::InvalidColumnSpec, n.Offset);
        }
        // PL/SQL collection methods are reserved words: t.DELETE(i), t.PRIOR(k)
        const bool method = FAllowSelectInto && (n.IsWord("DELETE") || n.IsWord("PRIOR") || n.IsWord("EXISTS"));
        if (n.Kind == TTokenKind::tkIdentifier && IsReservedWord(n.Text) && !method &&
            SqlPseudoColumnOf(n.Text, false) == TPseudoColumn::pcNone &&
            // PL/SQL reserves fewer words than SQL after a dot: a field may be called UID or SIZE
            !(FAllowSelectInto && (!IsPlsqlReservedWord(n.Text) || n.Text == QLatin1String("SIZE")))) {
            Fail(ora::InvalidColumnSpec, n.Offset);
        }
        if (parts.size() >= 3 && !FAllowSelectInto) {
            Fail(ora::InvalidColumnSpec, n.Offset);
        }
        Advance();
        parts.push_back(SqlIdentFromToken(Current()));
        Advance();
    }
    if (!star && IsOp("(")) {
        auto call = std::make_unique<TFunctionCallExpr>();
        call->Name = std::move(parts);
        call->Offset = start;
        return ParseFunctionArgs(std::move(call));
    }
    auto col = std::make_unique<TColumnRefExpr>();
    col->Parts = std::move(parts);
    col->Star = star;
    if (!star && !col->Parts.back().Quoted) {
        col->Pseudo = SqlPseudoColumnOf(col->Parts.back().Name, col->Parts.size() == 1);
    }
    if (!star && IsOp("(+)")) {
        Advance();
        col->OuterJoin = true;
    }
    return Finish(std::move(col), start);
}

TExprPtr TSqlParser::ParseFunctionArgs(std::unique_ptr<TFunctionCallExpr> call)
{
    TDepthGuard guard(*this);
    const int start = call->Offset;
    ExpectOp("(");
    call->HasParens = true;
    if (IsOp("*") && Peek(1).IsOp(")")) {
        Advance();
        call->Star = true;
    } else if (!IsOp(")")) {
        if (IsWord("DISTINCT") || IsWord("UNIQUE")) {
            Advance();
            call->Distinct = true;
        } else if (IsWord("ALL")) {
            Advance();
            call->All = true;
        }
        while (true) {
            TFunctionArg arg;
            if (Current().IsIdent() && Peek(1).IsOp("=>")) {
                arg.Name = SqlIdentFromToken(Current());
                Advance();
                Advance();
            }
            arg.Value = ParseExpr();
            call->Args.push_back(std::move(arg));
            if (IsWord("IGNORE") && IsWord("NULLS", 1)) {
                Advance();
                Advance();
                call->IgnoreNulls = true;
            } else if (IsWord("RESPECT") && IsWord("NULLS", 1)) {
                Advance();
                Advance();
                call->RespectNulls = true;
            }
            if (IsWord("ON") && IsWord("OVERFLOW", 1)) {
                Advance();
                Advance();
                if (!AcceptWord("ERROR")) {
                    ExpectWord("TRUNCATE");
                    call->OverflowTruncate = true;
                    if (!IsWord("WITH") && !IsWord("WITHOUT") && !IsOp(")")) {
                        call->OverflowFiller = ParseExpr();
                    }
                    if (AcceptWord("WITHOUT")) {
                        ExpectWord("COUNT");
                        call->OverflowWithCount = false;
                    } else if (AcceptWord("WITH")) {
                        ExpectWord("COUNT");
                    }
                }
            }
            if (call->Name.size() == 1 && call->Name.front().Name == QLatin1String("COLLECT") && IsWord("ORDER") &&
                IsWord("BY", 1)) {
                // COLLECT(x ORDER BY ..): the elements' order
                Advance();
                Advance();
                call->WithinGroup = ParseOrderByList();
            }
            if (!AcceptOp(",")) {
                break;
            }
        }
    }
    ExpectOp(")");
    ParseAnalyticTail(*call);
    TExprPtr result = Finish(std::move(call), start);
    // method calls on the result: f(x).m(), f(x).m; in PL/SQL an element of the result: f(x)(i),
    // a call with no name on the result
    if (FAllowSelectInto && IsOp("(")) {
        auto element = std::make_unique<TFunctionCallExpr>();
        element->Offset = start;
        element->Object = std::move(result);
        return ParseFunctionArgs(std::move(element));
    }
    return ParseMemberTail(std::move(result), start);
}

TExprPtr TSqlParser::ParseMemberTail(TExprPtr result, int start)
{
    while (IsOp(".") && Peek(1).IsIdent()) {
        Advance();
        auto method = std::make_unique<TFunctionCallExpr>();
        method->Offset = start;
        method->Name.push_back(SqlIdentFromToken(Current()));
        Advance();
        method->Object = std::move(result);
        if (IsOp("(")) {
            result = ParseFunctionArgs(std::move(method));
            return result;
        }
        result = Finish(std::move(method), start);
    }
    return result;
}

TExprPtr TSqlParser::ParseTreat()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    auto call = std::make_unique<TFunctionCallExpr>();
    call->Name.push_back(SqlIdentFromToken(Current()));
    call->Offset = start;
    call->HasParens = true;
    Advance();  // TREAT
    ExpectOp("(");
    TFunctionArg value;
    value.Value = ParseExpr();
    call->Args.push_back(std::move(value));
    ExpectWord("AS");
    AcceptWord("REF");
    const int typeStart = Current().Offset;
    auto type = std::make_unique<TTypeRefExpr>();
    type->Type = ParseTypeSpec();
    TFunctionArg typeArg;
    typeArg.Value = Finish(std::move(type), typeStart);
    call->Args.push_back(std::move(typeArg));
    ExpectOp(")");
    return ParseMemberTail(Finish(std::move(call), start), start);
}

void TSqlParser::ParseAnalyticTail(TFunctionCallExpr &call)
{
    if (IsWord("WITHIN") && IsWord("GROUP", 1)) {
        Advance();
        Advance();
        ExpectOp("(");
        ExpectWord("ORDER");
        ExpectWord("BY");
        call.WithinGroup = ParseOrderByList();
        call.HasWithinGroup = true;
        ExpectOp(")");
    }
    if (IsWord("KEEP") && Peek(1).IsOp("(")) {
        Advance();
        Advance();
        call.Keep = std::make_unique<TKeepClause>();
        ExpectWord("DENSE_RANK");
        if (AcceptWord("LAST")) {
            call.Keep->Last = true;
        } else {
            ExpectWord("FIRST");
        }
        ExpectWord("ORDER");
        ExpectWord("BY");
        call.Keep->OrderBy = ParseOrderByList();
        ExpectOp(")");
    }
    if (IsWord("IGNORE") && IsWord("NULLS", 1)) {
        Advance();
        Advance();
        call.IgnoreNulls = true;
    } else if (IsWord("RESPECT") && IsWord("NULLS", 1)) {
        Advance();
        Advance();
        call.RespectNulls = true;
    }
    if (IsWord("OVER") && Peek(1).IsOp("(")) {
        Advance();
        call.Over = ParseWindowSpec();
    }
}

std::unique_ptr<TWindowSpec> TSqlParser::ParseWindowSpec()
{
    auto spec = std::make_unique<TWindowSpec>();
    spec->Offset = Current().Offset;
    ExpectOp("(");
    if (IsWord("PARTITION")) {
        Advance();
        ExpectWord("BY");
        // PARTITION BY (a, b) is allowed as well as PARTITION BY a, b
        spec->PartitionBy.push_back(ParseExpr());
        while (AcceptOp(",")) {
            spec->PartitionBy.push_back(ParseExpr());
        }
    }
    if (IsWord("ORDER")) {
        Advance();
        AcceptWord("SIBLINGS");
        ExpectWord("BY");
        spec->OrderBy = ParseOrderByList();
    }
    if (IsWord("ROWS") || IsWord("RANGE") || IsWord("GROUPS")) {
        spec->FrameUnit = IsWord("ROWS")    ? TFrameUnit::fuRows
                          : IsWord("RANGE") ? TFrameUnit::fuRange
                                            : TFrameUnit::fuGroups;
        Advance();
        if (AcceptWord("BETWEEN")) {
            spec->FrameStart = ParseFrameBound();
            ExpectWord("AND");
            spec->FrameEnd = ParseFrameBound();
            spec->HasFrameEnd = true;
        } else {
            spec->FrameStart = ParseFrameBound();
        }
    }
    ExpectOp(")");
    spec->Length = PrevEnd() - spec->Offset;
    return spec;
}

TFrameBound TSqlParser::ParseFrameBound()
{
    TFrameBound b;
    if (AcceptWord("UNBOUNDED")) {
        if (AcceptWord("PRECEDING")) {
            b.Kind = TFrameBoundKind::fbUnboundedPreceding;
        } else {
            ExpectWord("FOLLOWING");
            b.Kind = TFrameBoundKind::fbUnboundedFollowing;
        }
        return b;
    }
    if (IsWord("CURRENT") && IsWord("ROW", 1)) {
        Advance();
        Advance();
        b.Kind = TFrameBoundKind::fbCurrentRow;
        return b;
    }
    b.Value = ParseConcat();
    if (AcceptWord("PRECEDING")) {
        b.Kind = TFrameBoundKind::fbPreceding;
    } else {
        ExpectWord("FOLLOWING");
        b.Kind = TFrameBoundKind::fbFollowing;
    }
    return b;
}

TExprPtr TSqlParser::ParseCase()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    Advance();  // CASE
    auto node = std::make_unique<TCaseExpr>();
    if (!IsWord("WHEN")) {
        node->Operand = ParseExpr();
    }
    if (!IsWord("WHEN")) {
        FailAt(ora::MissingKeyword);
    }
    while (AcceptWord("WHEN")) {
        TCaseWhen w;
        w.When = ParseExpr();
        ExpectWord("THEN");
        w.Then = ParseExpr();
        node->Whens.push_back(std::move(w));
    }
    if (AcceptWord("ELSE")) {
        node->Else = ParseExpr();
    }
    ExpectWord("END");
    return Finish(std::move(node), start);
}

TExprPtr TSqlParser::ParseCast()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    Advance();  // CAST
    ExpectOp("(");
    auto node = std::make_unique<TCastExpr>();
    node->Operand = ParseExpr();
    ExpectWord("AS");
    node->Type = ParseTypeSpec();
    CheckTypeLength(node->Type);
    ExpectOp(")");
    return Finish(std::move(node), start);
}

TExprPtr TSqlParser::ParseExtract()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    Advance();  // EXTRACT
    ExpectOp("(");
    auto node = std::make_unique<TExtractExpr>();
    static const char *const fields[] = {"YEAR",          "MONTH",           "DAY",
                                         "HOUR",          "MINUTE",          "SECOND",
                                         "TIMEZONE_HOUR", "TIMEZONE_MINUTE", "TIMEZONE_REGION",
                                         "TIMEZONE_ABBR"};
    for (const char *f : fields) {
        if (IsWord(f)) {
            node->Field = QLatin1String(f);
            Advance();
            break;
        }
    }
    if (node->Field.isEmpty()) {
        FailAt(ora::MissingKeyword);
    }
    ExpectWord("FROM");
    node->Operand = ParseExpr();
    ExpectOp(")");
    return Finish(std::move(node), start);
}

TExprPtr TSqlParser::ParseTrim()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    Advance();  // TRIM
    ExpectOp("(");
    auto node = std::make_unique<TTrimExpr>();
    if (AcceptWord("LEADING")) {
        node->Where = TTrimWhere::twLeading;
    } else if (AcceptWord("TRAILING")) {
        node->Where = TTrimWhere::twTrailing;
    } else if (AcceptWord("BOTH")) {
        node->Where = TTrimWhere::twBoth;
    }
    if (AcceptWord("FROM")) {
        node->Operand = ParseExpr();
    } else {
        TExprPtr first = ParseExpr();
        if (AcceptWord("FROM")) {
            node->TrimChar = std::move(first);
            node->Operand = ParseExpr();
        } else if (node->Where != TTrimWhere::twNone) {
            FailAt(ora::MissingKeyword);
        } else {
            node->Operand = std::move(first);
        }
    }
    ExpectOp(")");
    return Finish(std::move(node), start);
}

TExprPtr TSqlParser::ParseIntervalLiteral(int start)
{
    Advance();  // INTERVAL
    auto lit = std::make_unique<TLiteralExpr>();
    lit->LitKind = TLiteralKind::lkInterval;
    lit->Value = Current().Text;
    Advance();
    static const char *const fields[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
    auto field = [&]() -> QString {
        for (const char *f : fields) {
            if (IsWord(f)) {
                Advance();
                return QLatin1String(f);
            }
        }
        FailAt(ora::MissingKeyword);
    };
    TTypeSpec type;
    type.Offset = Current().Offset;
    lit->IntervalFrom = field();
    if (AcceptOp("(")) {
        if (Current().Kind != TTokenKind::tkNumber) {
            FailAt(ora::MissingExpression);
        }
        type.Precision = Current().Text.toInt();
        Advance();
        if (AcceptOp(",")) {
            type.FractionalPrecision = Current().Text.toInt();
            Advance();
        }
        ExpectOp(")");
    }
    if (AcceptWord("TO")) {
        lit->IntervalTo = field();
        if (lit->IntervalTo == QLatin1String("SECOND") && AcceptOp("(")) {
            type.FractionalPrecision = Current().Text.toInt();
            Advance();
            ExpectOp(")");
        }
    }
    const bool yearMonth = lit->IntervalFrom == QLatin1String("YEAR") ||
                           lit->IntervalFrom == QLatin1String("MONTH");
    type.Name = yearMonth ? QStringLiteral("INTERVAL YEAR TO MONTH")
                          : QStringLiteral("INTERVAL DAY TO SECOND");
    type.SourceLength = PrevEnd() - type.Offset;
    type.Text = SourceText(type.Offset, PrevEnd());
    lit->IntervalType = std::move(type);
    return Finish(std::move(lit), start);
}

// ---------------------------------------------------------------------------------------------
// Data types

TTypeSpec TSqlParser::ParseTypeSpec()
{
    TTypeSpec type;
    const TToken &t = Current();
    type.Offset = t.Offset;
    if (!t.IsIdent()) {
        if (t.Kind == TTokenKind::tkEnd) {
            FailAt(ora::UnexpectedEnd);
        }
        FailAt(ora::InvalidDatatype);
    }
    auto readInt = [&]() -> int {
        if (Current().Kind != TTokenKind::tkNumber) {
            FailAt(ora::InvalidDatatype);
        }
        const int v = Current().Text.toInt();
        Advance();
        return v;
    };
    auto readSignedInt = [&]() -> int {
        bool neg = AcceptOp("-");
        if (!neg) {
            AcceptOp("+");
        }
        const int v = readInt();
        return neg ? -v : v;
    };
    const QString w = t.Kind == TTokenKind::tkIdentifier ? t.Text : QString();
    auto lengthSpec = [&]() {
        if (AcceptOp("(")) {
            type.Length = readInt();
            if (AcceptWord("BYTE")) {
                type.Semantics = TCharSemantics::csByte;
            } else if (AcceptWord("CHAR")) {
                type.Semantics = TCharSemantics::csChar;
            }
            ExpectOp(")");
        }
    };
    if (w == QLatin1String("VARCHAR2") || w == QLatin1String("VARCHAR") ||
        w == QLatin1String("NVARCHAR2") || w == QLatin1String("CHAR") ||
        w == QLatin1String("NCHAR") || w == QLatin1String("RAW") || w == QLatin1String("UROWID") ||
        w == QLatin1String("CHARACTER")) {
        Advance();
        type.Name = w;
        if ((w == QLatin1String("CHAR") || w == QLatin1String("CHARACTER")) && IsWord("VARYING")) {
            Advance();
            type.Name = QStringLiteral("VARCHAR2");
        } else if (w == QLatin1String("NCHAR") && IsWord("VARYING")) {
            Advance();
            type.Name = QStringLiteral("NVARCHAR2");
        } else if (w == QLatin1String("CHARACTER")) {
            type.Name = QStringLiteral("CHAR");
        }
        lengthSpec();
    } else if (w == QLatin1String("NATIONAL")) {
        Advance();
        if (!(IsWord("CHAR") || IsWord("CHARACTER"))) {
            FailAt(ora::InvalidDatatype);
        }
        Advance();
        type.Name = AcceptWord("VARYING") ? QStringLiteral("NVARCHAR2") : QStringLiteral("NCHAR");
        lengthSpec();
    } else if (w == QLatin1String("NUMBER") || w == QLatin1String("NUMERIC") ||
               w == QLatin1String("DECIMAL") || w == QLatin1String("DEC") ||
               w == QLatin1String("FLOAT")) {
        Advance();
        type.Name = w == QLatin1String("DEC") ? QStringLiteral("DECIMAL") : w;
        if (AcceptOp("(")) {
            if (AcceptOp("*")) {
                type.PrecisionStar = true;
            } else {
                type.Precision = readInt();
            }
            if (AcceptOp(",")) {
                type.Scale = readSignedInt();
            }
            ExpectOp(")");
        }
    } else if (w == QLatin1String("LONG")) {
        Advance();
        type.Name = AcceptWord("RAW") ? QStringLiteral("LONG RAW") : QStringLiteral("LONG");
    } else if (w == QLatin1String("DOUBLE")) {
        Advance();
        ExpectWord("PRECISION");
        type.Name = QStringLiteral("DOUBLE PRECISION");
    } else if (w == QLatin1String("TIMESTAMP")) {
        Advance();
        type.Name = QStringLiteral("TIMESTAMP");
        if (AcceptOp("(")) {
            type.FractionalPrecision = readInt();
            ExpectOp(")");
        }
        if (IsWord("WITH")) {
            Advance();
            if (AcceptWord("LOCAL")) {
                type.Name = QStringLiteral("TIMESTAMP WITH LOCAL TIME ZONE");
            } else {
                type.Name = QStringLiteral("TIMESTAMP WITH TIME ZONE");
            }
            ExpectWord("TIME");
            ExpectWord("ZONE");
        }
    } else if (w == QLatin1String("INTERVAL")) {
        Advance();
        if (AcceptWord("DAY")) {
            type.Name = QStringLiteral("INTERVAL DAY TO SECOND");
            if (AcceptOp("(")) {
                type.Precision = readInt();
                ExpectOp(")");
            }
            ExpectWord("TO");
            ExpectWord("SECOND");
            if (AcceptOp("(")) {
                type.FractionalPrecision = readInt();
                ExpectOp(")");
            }
        } else if (AcceptWord("YEAR")) {
            type.Name = QStringLiteral("INTERVAL YEAR TO MONTH");
            if (AcceptOp("(")) {
                type.Precision = readInt();
                ExpectOp(")");
            }
            ExpectWord("TO");
            ExpectWord("MONTH");
        } else {
            FailAt(ora::MissingKeyword);
        }
    } else {
        // built-in names without arguments, or a user-defined type [schema.]name
        static const char *const plain[] = {
            "DATE",          "INTEGER",      "INT",         "SMALLINT", "REAL",
            "BINARY_FLOAT",  "BINARY_DOUBLE", "CLOB",       "NCLOB",    "BLOB",
            "BFILE",         "ROWID",        "XMLTYPE",     "BOOLEAN",  "PLS_INTEGER",
            "BINARY_INTEGER", "SIMPLE_INTEGER", "NATURAL",  "POSITIVE", "SIGNTYPE",
            "STRING",        "JSON"};
        bool builtin = false;
        for (const char *p : plain) {
            if (w == QLatin1String(p)) {
                builtin = true;
                break;
            }
        }
        if (builtin) {
            Advance();
            type.Name = w;
            if (w == QLatin1String("STRING")) {
                lengthSpec();
            }
        } else {
            if (t.Kind == TTokenKind::tkIdentifier && IsReservedWord(t.Text)) {
                FailAt(ora::InvalidDatatype);
            }
            type.UserDefined = true;
            if (w == QLatin1String("REF") && Peek(1).IsIdent() && !Peek(1).IsWord("CURSOR")) {
                // REF [schema.]object_type
                type.IsRef = true;
                Advance();
            }
            const TToken &nameToken = Current();
            TIdent first = SqlIdentFromToken(nameToken);
            Advance();
            if (IsOp(".") && Peek(1).IsIdent()) {
                Advance();
                type.Schema = first;
                type.TypeIdent = SqlIdentFromToken(Current());
                Advance();
                if (IsOp(".") && Peek(1).IsIdent()) {
                    Advance();
                    type.Middle = type.TypeIdent;
                    type.TypeIdent = SqlIdentFromToken(Current());
                    Advance();
                }
            } else {
                type.TypeIdent = first;
            }
            type.Name = type.TypeIdent.Name;
            if (IsOp("%") && (Peek(1).IsWord("TYPE") || Peek(1).IsWord("ROWTYPE"))) {
                Advance();
                type.Attribute = Current().Text;
                Advance();
            }
        }
    }
    type.SourceLength = PrevEnd() - type.Offset;
    type.Text = SourceText(type.Offset, PrevEnd());
    return type;
}

void TSqlParser::CheckTypeLength(const TTypeSpec &type) const
{
    // SQL (unlike PL/SQL) needs a length for these types
    if (!type.UserDefined && !type.Length &&
        (type.Name == QLatin1String("VARCHAR2") || type.Name == QLatin1String("VARCHAR") ||
         type.Name == QLatin1String("NVARCHAR2") || type.Name == QLatin1String("RAW"))) {
        Fail(ora::MissingLeftParen, type.Offset + type.SourceLength);
    }
}

// ---------------------------------------------------------------------------------------------
// Queries

TQueryPtr TSqlParser::ParseQuery()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    std::vector<TCommonTableExpr> with;
    if (IsWord("WITH")) {
        with = ParseWithClause();
    }
    TQueryPtr left = ParseQueryTerm();
    std::vector<TQueryPtr> terms;
    std::vector<TSetOp> ops;
    while (IsWord("UNION") || IsWord("INTERSECT") || IsWord("MINUS") || IsWord("EXCEPT")) {
        TSetOp op;
        if (AcceptWord("UNION")) {
            op = AcceptWord("ALL") ? TSetOp::soUnionAll : TSetOp::soUnion;
        } else if (AcceptWord("INTERSECT")) {
            op = TSetOp::soIntersect;
        } else {
            Advance();
            op = TSetOp::soMinus;
        }
        if (terms.empty()) {
            terms.push_back(std::move(left));
        }
        ops.push_back(op);
        terms.push_back(ParseQueryTerm());
    }
    if (!terms.empty()) {
        left = BuildSetOperations(terms, ops);
    }
    const bool hasTail = IsWord("ORDER") || IsWord("OFFSET") || IsWord("FETCH") ||
                         (IsWord("FOR") && IsWord("UPDATE", 1));
    if (hasTail) {
        const bool clash = !left->OrderBy.empty() || left->OffsetRows || left->Fetch || left->ForUpdate;
        if (clash) {
            // (select .. order by a) order by b: the outer clauses apply to the inner result
            auto wrapper = std::make_unique<TSelectNode>();
            auto star = std::make_unique<TColumnRefExpr>();
            star->Star = true;
            star->Offset = left->Offset;
            TSelectItem item;
            item.Expr = std::move(star);
            wrapper->Items.push_back(std::move(item));
            auto derived = std::make_unique<TDerivedTableRef>();
            derived->Offset = left->Offset;
            derived->Length = left->Length;
            derived->Query = std::move(left);
            wrapper->From.push_back(std::move(derived));
            wrapper->Offset = start;
            left = std::move(wrapper);
        }
        ParseQueryTail(*left);
    }
    if (!with.empty()) {
        if (!left->With.empty()) {
            Fail(ora::MissingSelect, start);
        }
        left->With = std::move(with);
    }
    left->Offset = start;
    left->Length = PrevEnd() - start;
    return left;
}

TQueryPtr TSqlParser::BuildSetOperations(std::vector<TQueryPtr> &terms, std::vector<TSetOp> &ops)
{
    // Set operators share one precedence level and associate to the left. A long chain of
    // one operator that may be regrouped (UNION, UNION ALL, INTERSECT) is built balanced.
    bool same = true;
    for (TSetOp op : ops) {
        same = same && op == ops.front();
    }
    const bool regroup = same && ops.front() != TSetOp::soMinus;
    auto join = [](TSetOp op, TQueryPtr l, TQueryPtr r) {
        auto node = std::make_unique<TSetOperationNode>();
        node->Op = op;
        node->Offset = l->Offset;
        node->Length = r->End() - l->Offset;
        node->Left = std::move(l);
        node->Right = std::move(r);
        return TQueryPtr(std::move(node));
    };
    if (regroup && terms.size() > 64) {
        std::function<TQueryPtr(size_t, size_t)> build = [&](size_t lo, size_t hi) -> TQueryPtr {
            if (hi - lo == 1) {
                return std::move(terms[lo]);
            }
            const size_t mid = lo + (hi - lo) / 2;
            TQueryPtr l = build(lo, mid);
            TQueryPtr r = build(mid, hi);
            return join(ops.front(), std::move(l), std::move(r));
        };
        return build(0, terms.size());
    }
    if (FDepth + int(ops.size()) > MaxDepth) {
        FailAt(ora::NestedTooDeeply, QString::number(MaxDepth));
    }
    TQueryPtr left = std::move(terms[0]);
    for (size_t i = 0; i < ops.size(); ++i) {
        left = join(ops[i], std::move(left), std::move(terms[i + 1]));
    }
    return left;
}

TQueryPtr TSqlParser::ParseQueryTerm()
{
    return ParseQueryPrimary();
}

TQueryPtr TSqlParser::ParseQueryPrimary()
{
    if (IsOp("(")) {
        TDepthGuard guard(*this);
        const int start = Current().Offset;
        Advance();
        TQueryPtr q = ParseQuery();
        ExpectOp(")");
        q->Parenthesized = true;
        q->Offset = start;
        q->Length = PrevEnd() - start;
        return q;
    }
    if (!IsWord("SELECT")) {
        FailAt(ora::MissingSelect);
    }
    return ParseSelectBlock();
}

std::vector<TCommonTableExpr> TSqlParser::ParseWithClause()
{
    ExpectWord("WITH");
    std::vector<TCommonTableExpr> list;
    do {
        TCommonTableExpr cte;
        cte.Offset = Current().Offset;
        cte.Name = ParseIdentifier();
        if (IsOp("(")) {
            cte.Columns = ParseIdentList();
        }
        ExpectWord("AS");
        if (!IsOp("(")) {
            FailAt(ora::MissingLeftParen);
        }
        cte.Query = ParseSubqueryInParens();
        cte.Length = PrevEnd() - cte.Offset;
        list.push_back(std::move(cte));
    } while (AcceptOp(","));
    return list;
}

std::vector<TIdent> TSqlParser::ParseIdentList()
{
    std::vector<TIdent> list;
    ExpectOp("(");
    list.push_back(ParseIdentifier());
    while (AcceptOp(",")) {
        list.push_back(ParseIdentifier());
    }
    ExpectOp(")");
    return list;
}

TIdent TSqlParser::ParseOptionalAlias(bool allowAs)
{
    if (allowAs && IsWord("AS")) {
        Advance();
        return ParseIdentifier();
    }
    const TToken &t = Current();
    if (t.Kind == TTokenKind::tkQuotedIdentifier ||
        (t.Kind == TTokenKind::tkIdentifier && !IsReservedWord(t.Text) && !SqlIsClauseWord(t.Text))) {
        TIdent id = SqlIdentFromToken(t);
        Advance();
        return id;
    }
    return TIdent();
}

std::unique_ptr<TSelectNode> TSqlParser::ParseSelectBlock()
{
    auto sel = std::make_unique<TSelectNode>();
    sel->Offset = Current().Offset;
    ExpectWord("SELECT");
    if (AcceptWord("DISTINCT") || AcceptWord("UNIQUE")) {
        sel->Distinct = true;
    } else if (AcceptWord("ALL")) {
        sel->All = true;
    }
    do {
        TSelectItem item;
        item.Offset = Current().Offset;
        if (IsOp("*")) {
            auto star = std::make_unique<TColumnRefExpr>();
            star->Star = true;
            star->Offset = Current().Offset;
            star->Length = 1;
            Advance();
            item.Expr = std::move(star);
        } else {
            item.Expr = ParseExpr();
            item.Alias = ParseOptionalAlias(true);
            // A word that could start a clause (OFFSET, FETCH, LOG, ..) is still an alias where
            // the select list goes on or ends right after it.
            if (item.Alias.IsEmpty() && Current().Kind == TTokenKind::tkIdentifier && !IsReservedWord(Current().Text)
                && SqlIsClauseWord(Current().Text) && (IsOp(",", 1) || IsWord("FROM", 1) || IsWord("INTO", 1))) {
                item.Alias = SqlIdentFromToken(Current());
                Advance();
            }
        }
        item.Length = PrevEnd() - item.Offset;
        sel->Items.push_back(std::move(item));
    } while (AcceptOp(","));
    if (FAllowSelectInto && (IsWord("INTO") || IsWord("BULK"))) {
        if (AcceptWord("BULK")) {
            ExpectWord("COLLECT");
            sel->IntoBulkCollect = true;
        }
        ExpectWord("INTO");
        do {
            sel->Into.push_back(ParseExpr());
        } while (AcceptOp(","));
    }
    if (!IsWord("FROM")) {
        FailAt(ora::FromNotFound);
    }
    Advance();
    sel->From.push_back(ParseFromItem());
    while (AcceptOp(",")) {
        sel->From.push_back(ParseFromItem());
    }
    if (AcceptWord("WHERE")) {
        sel->Where = ParseExpr();
    }
    for (int i = 0; i < 2; ++i) {
        if (!sel->StartWith && IsWord("START") && IsWord("WITH", 1)) {
            Advance();
            Advance();
            if (!sel->ConnectBy) {
                sel->StartWithFirst = true;
            }
            sel->StartWith = ParseExpr();
        } else if (!sel->ConnectBy && IsWord("CONNECT") && IsWord("BY", 1)) {
            Advance();
            Advance();
            sel->NoCycle = AcceptWord("NOCYCLE");
            sel->ConnectBy = ParseExpr();
        }
    }
    if (IsWord("GROUP")) {
        Advance();
        if (!AcceptWord("BY")) {
            FailAt(ora::MissingBy);
        }
        sel->GroupBy = ParseGroupingList();
    }
    if (AcceptWord("HAVING")) {
        sel->Having = ParseExpr();
    }
    sel->Length = PrevEnd() - sel->Offset;
    return sel;
}

std::vector<TGroupingElement> TSqlParser::ParseGroupingList()
{
    std::vector<TGroupingElement> list;
    list.push_back(ParseGroupingElement());
    while (AcceptOp(",")) {
        list.push_back(ParseGroupingElement());
    }
    return list;
}

TGroupingElement TSqlParser::ParseGroupingElement()
{
    TDepthGuard guard(*this);
    TGroupingElement el;
    el.Offset = Current().Offset;
    if ((IsWord("ROLLUP") || IsWord("CUBE")) && Peek(1).IsOp("(")) {
        el.Kind = IsWord("ROLLUP") ? TGroupingKind::gkRollup : TGroupingKind::gkCube;
        Advance();
        ExpectOp("(");
        el.Items = ParseGroupingList();
        ExpectOp(")");
    } else if (IsWord("GROUPING") && IsWord("SETS", 1)) {
        el.Kind = TGroupingKind::gkGroupingSets;
        Advance();
        Advance();
        ExpectOp("(");
        el.Items = ParseGroupingList();
        ExpectOp(")");
    } else if (IsOp("(") && Peek(1).IsOp(")")) {
        el.Kind = TGroupingKind::gkEmpty;
        Advance();
        Advance();
    } else {
        el.Kind = TGroupingKind::gkExpr;
        el.Expr = ParseExpr();
    }
    el.Length = PrevEnd() - el.Offset;
    return el;
}

TOrderList TSqlParser::ParseOrderByList()
{
    TOrderList list;
    do {
        TOrderItem item;
        item.Offset = Current().Offset;
        item.Expr = ParseExpr();
        if (AcceptWord("DESC")) {
            item.Desc = true;
        } else if (AcceptWord("ASC")) {
            item.ExplicitAsc = true;
        }
        if (IsWord("NULLS")) {
            Advance();
            if (AcceptWord("FIRST")) {
                item.Nulls = TNullsOrder::noFirst;
            } else {
                ExpectWord("LAST");
                item.Nulls = TNullsOrder::noLast;
            }
        }
        item.Length = PrevEnd() - item.Offset;
        list.push_back(std::move(item));
    } while (AcceptOp(","));
    return list;
}

void TSqlParser::ParseQueryTail(TQueryNode &query)
{
    if (IsWord("ORDER")) {
        Advance();
        query.OrderSiblings = AcceptWord("SIBLINGS");
        if (!AcceptWord("BY")) {
            FailAt(ora::MissingBy);
        }
        query.OrderBy = ParseOrderByList();
    }
    if (IsWord("OFFSET")) {
        Advance();
        query.OffsetRows = ParseConcat();
        if (!AcceptWord("ROWS")) {
            ExpectWord("ROW");
        }
    }
    if (IsWord("FETCH")) {
        Advance();
        if (!AcceptWord("FIRST")) {
            ExpectWord("NEXT");
        }
        query.Fetch = std::make_unique<TFetchClause>();
        if (!IsWord("ROW") && !IsWord("ROWS")) {
            query.Fetch->Count = ParseConcat();
            query.Fetch->Percent = AcceptWord("PERCENT");
        }
        if (!AcceptWord("ROWS")) {
            ExpectWord("ROW");
        }
        if (AcceptWord("WITH")) {
            ExpectWord("TIES");
            query.Fetch->WithTies = true;
        } else {
            ExpectWord("ONLY");
        }
    }
    if (IsWord("FOR") && IsWord("UPDATE", 1)) {
        query.ForUpdate = ParseForUpdate();
    }
}

std::unique_ptr<TForUpdateClause> TSqlParser::ParseForUpdate()
{
    Advance();  // FOR
    Advance();  // UPDATE
    auto fu = std::make_unique<TForUpdateClause>();
    if (AcceptWord("OF")) {
        do {
            const int start = Current().Offset;
            TExprPtr e = ParseNameOrCallIfColumn(*this);
            auto *col = e->As<TColumnRefExpr>();
            if (!col) {
                Fail(ora::InvalidColumnSpec, start);
            }
            fu->Of.emplace_back(static_cast<TColumnRefExpr *>(e.release()));
        } while (AcceptOp(","));
    }
    if (AcceptWord("NOWAIT")) {
        fu->Wait = TLockWait::lwNowait;
    } else if (AcceptWord("WAIT")) {
        fu->Wait = TLockWait::lwWait;
        fu->WaitSeconds = ParseConcat();
    } else if (IsWord("SKIP") && IsWord("LOCKED", 1)) {
        Advance();
        Advance();
        fu->Wait = TLockWait::lwSkipLocked;
    }
    return fu;
}

TExprPtr ParseNameOrCallIfColumn(TSqlParser &parser)
{
    if (!parser.Current().IsIdent() ||
        (parser.Current().Kind == TTokenKind::tkIdentifier && IsReservedWord(parser.Current().Text))) {
        parser.FailAt(ora::InvalidColumnSpec);
    }
    return parser.ParseExpr();
}

TTableRefPtr TSqlParser::ParseFromItem()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    TTableRefPtr left = ParsePivotTail(ParseFromTable());
    int joins = 0;
    while (true) {
        if (FDepth + joins > MaxDepth) {
            FailAt(ora::NestedTooDeeply, QString::number(MaxDepth));
        }
        bool natural = false;
        TJoinKind kind = TJoinKind::jkInner;
        const int save = FPos;
        if (AcceptWord("NATURAL")) {
            natural = true;
        }
        if (AcceptWord("INNER")) {
            kind = TJoinKind::jkInner;
        } else if (AcceptWord("LEFT")) {
            kind = TJoinKind::jkLeft;
            AcceptWord("OUTER");
        } else if (AcceptWord("RIGHT")) {
            kind = TJoinKind::jkRight;
            AcceptWord("OUTER");
        } else if (AcceptWord("FULL")) {
            kind = TJoinKind::jkFull;
            AcceptWord("OUTER");
        } else if (!natural && AcceptWord("CROSS")) {
            kind = TJoinKind::jkCross;
        }
        if (!IsWord("JOIN")) {
            if (FPos != save) {
                FailAt(ora::MissingKeyword);
            }
            break;
        }
        Advance();
        auto join = std::make_unique<TJoinRef>();
        join->JoinKind = kind;
        join->Natural = natural;
        join->Left = std::move(left);
        join->Right = ParsePivotTail(ParseFromTable());
        if (kind != TJoinKind::jkCross && !natural) {
            if (AcceptWord("ON")) {
                join->On = ParseExpr();
            } else if (AcceptWord("USING")) {
                join->Using = ParseIdentList();
            } else {
                FailAt(ora::MissingKeyword);
            }
        }
        join->Offset = start;
        join->Length = PrevEnd() - start;
        left = std::move(join);
        ++joins;
    }
    return left;
}

TTableRefPtr TSqlParser::ParseTableReference()
{
    const int start = Current().Offset;
    if (IsOp("(")) {
        if (LooksLikeQueryStart(1)) {
            auto d = std::make_unique<TDerivedTableRef>();
            d->Query = ParseSubqueryInParens();
            d->Alias = ParseOptionalAlias(false);
            d->Offset = start;
            d->Length = PrevEnd() - start;
            return d;
        }
        TDepthGuard guard(*this);
        Advance();
        TTableRefPtr inner = ParseFromItem();
        ExpectOp(")");
        if (inner->Alias.IsEmpty()) {
            inner->Alias = ParseOptionalAlias(false);
        }
        return inner;
    }
    if (IsWord("LATERAL") && Peek(1).IsOp("(")) {
        Advance();
        auto d = std::make_unique<TDerivedTableRef>();
        d->Lateral = true;
        d->Query = ParseSubqueryInParens();
        d->Alias = ParseOptionalAlias(false);
        d->Offset = start;
        d->Length = PrevEnd() - start;
        return d;
    }
    if (IsWord("TABLE") && Peek(1).IsOp("(")) {
        Advance();
        auto c = std::make_unique<TTableCollectionRef>();
        if (Peek(1).IsWord("SELECT") || Peek(1).IsWord("WITH")) {
            // TABLE(subquery): the collection the one-row subquery selects
            const int subStart = Current().Offset;
            auto sub = std::make_unique<TSubqueryExpr>();
            sub->Query = ParseSubqueryInParens();
            c->Expr = Finish(std::move(sub), subStart);
        } else {
            Advance();
            c->Expr = ParseExpr();
            ExpectOp(")");
        }
        c->Alias = ParseOptionalAlias(false);
        c->Offset = start;
        c->Length = PrevEnd() - start;
        return c;
    }
    auto t = std::make_unique<TTableNameRef>();
    t->Name = ParseObjectName();
    if (IsOp("(") && t->Name.DbLink.isEmpty()) {
        // FROM f(..): the rows of a table function, as TABLE(f(..))
        auto call = std::make_unique<TFunctionCallExpr>();
        if (!t->Name.Schema.IsEmpty()) {
            call->Name.push_back(t->Name.Schema);
        }
        call->Name.push_back(t->Name.Name);
        call->Offset = start;
        auto c = std::make_unique<TTableCollectionRef>();
        c->Expr = ParseFunctionArgs(std::move(call));
        c->Alias = ParseOptionalAlias(false);
        c->Offset = start;
        c->Length = PrevEnd() - start;
        return c;
    }
    t->Partition = ParsePartitionExtension();
    t->Alias = ParseOptionalAlias(false);
    t->Offset = start;
    t->Length = PrevEnd() - start;
    return t;
}

// PARTITION (p), PARTITION FOR (values) or SUBPARTITION (sp) after a table name; null when none.
std::unique_ptr<TPartitionExt> TSqlParser::ParsePartitionExtension()
{
    if (!(IsWord("PARTITION") || IsWord("SUBPARTITION")) || !(Peek(1).IsOp("(") || Peek(1).IsWord("FOR"))) {
        return nullptr;
    }
    auto ext = std::make_unique<TPartitionExt>();
    ext->Offset = Current().Offset;
    ext->Sub = IsWord("SUBPARTITION");
    Advance();
    if (AcceptWord("FOR")) {
        ExpectOp("(");
        do {
            ext->ForValues.push_back(ParseExpr());
        } while (AcceptOp(","));
        ExpectOp(")");
    } else {
        ExpectOp("(");
        ext->Name = ParseIdentifier();
        ExpectOp(")");
    }
    return ext;
}

}  // namespace engine
