// The parser's expressions: conditions and operators, function calls, CASE, CAST, analytic
// clauses, cursor and collection expressions, and literals. TSqlParser (Parser.h) is spread over
// Parser.cpp (entry points, data types, queries), this unit, ParserClauses.cpp, ParserDml.cpp,
// ParserDdl.cpp and ParserXml.cpp.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

#include <QSet>

#include <functional>

namespace engine {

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
            const bool strict = AcceptWord("STRICT");
            if (!strict) {
                AcceptWord("LAX");
            }
            if ((IsWord("WITH") || IsWord("WITHOUT")) && IsWord("UNIQUE", 1)) {
                Advance();
                Advance();
                ExpectWord("KEYS");
            }
            const QString name = (isNot ? QStringLiteral("IS NOT JSON") : QStringLiteral("IS JSON")) +
                                 (strict ? QStringLiteral(" STRICT") : QString());
            return Finish(SqlCollectionCall(name, nameOffset, std::move(left), nullptr, nameLength), start);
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

// PL/SQL's infix MOD (x MOD y, as MOD(x, y)): a word MOD followed by what starts an operand.
bool TSqlParser::AtPlsqlMod() const
{
    if (!FAllowSelectInto || !IsWord("MOD")) {
        return false;
    }
    const TToken &n = Peek(1);
    switch (n.Kind) {
    case TTokenKind::tkEnd: return false;
    case TTokenKind::tkOperator: return n.IsOp("(") || n.IsOp("-") || n.IsOp("+");
    case TTokenKind::tkIdentifier:
        return !(n.IsWord("FROM") || n.IsWord("INTO") || n.IsWord("BULK") || n.IsWord("WHERE") || n.IsWord("AS") ||
                 n.IsWord("THEN") || n.IsWord("LOOP") || n.IsWord("AND") || n.IsWord("OR") || n.IsWord("IS"));
    default: return true;
    }
}

TExprPtr TSqlParser::ParseMultiplicative()
{
    const int start = Current().Offset;
    TExprPtr left = ParseUnary();
    int chain = 0;
    while (IsOp("*") || IsOp("/") || AtPlsqlMod()) {
        if (AtPlsqlMod()) {
            if (FDepth + ++chain > MaxDepth) {
                FailAt(ora::NestedTooDeeply, QString::number(MaxDepth));
            }
            auto call = std::make_unique<TFunctionCallExpr>();
            call->Name.push_back(SqlIdentFromToken(Current()));
            call->HasParens = true;
            Advance();
            call->Args.push_back({TIdent(), std::move(left)});
            call->Args.push_back({TIdent(), ParseUnary()});
            left = Finish(std::move(call), start);
            continue;
        }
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
        if (w == QLatin1String("APPROX_RANK")) {
            // APPROX_RANK([PARTITION BY ..] ORDER BY .. DESC): its clause is a window's
            auto call = std::make_unique<TFunctionCallExpr>();
            call->Name.push_back(SqlIdentFromToken(Current()));
            call->Offset = start;
            call->HasParens = true;
            Advance();
            call->Over = ParseWindowSpec();
            return Finish(std::move(call), start);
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
            QStringLiteral("JSON_ARRAYAGG"), QStringLiteral("JSON_SERIALIZE")};
        if (jsonFunctions.contains(w)) {
            return ParseJsonFunction();
        }
        if (w == QLatin1String("CURSOR") && (Peek(2).IsWord("SELECT") || Peek(2).IsWord("WITH"))) {
            // CURSOR(subquery): the translator accepts it only as a REF CURSOR argument of a
            // PL/SQL function
            TDepthGuard guard(*this);
            return ParseSubqueryCall();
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
    // NEW type(args): a constructor call, NEW changing nothing
    if (w == QLatin1String("NEW") && Peek(1).IsIdent() && (Peek(2).IsOp("(") || Peek(2).IsOp("."))) {
        Advance();
        return ParseNameOrCall();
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
            const int argStart = Current().Offset;
            arg.Value = ParseExpr();
            if (call->Args.empty() && arg.Name.IsEmpty() && call->Name.size() == 1) {
                const QString fn = call->Name.front().Name;
                static const QStringList conversions = {
                    QStringLiteral("TO_DATE"), QStringLiteral("TO_TIMESTAMP"), QStringLiteral("TO_TIMESTAMP_TZ"),
                    QStringLiteral("TO_NUMBER"), QStringLiteral("TO_BINARY_DOUBLE"), QStringLiteral("TO_BINARY_FLOAT")};
                if (IsWord("DEFAULT") && conversions.contains(fn)) {
                    // x DEFAULT d ON CONVERSION ERROR
                    Advance();
                    call->ConversionDefault = ParseExpr();
                    ExpectWord("ON");
                    ExpectWord("CONVERSION");
                    ExpectWord("ERROR");
                } else if (fn == QLatin1String("VALIDATE_CONVERSION")) {
                    ExpectWord("AS");
                    call->ValidateAs = ParseTypeSpec();
                }
            }
            if (FAllowSelectInto && arg.Name.IsEmpty() && AcceptOp("=>")) {
                // PL/SQL's qualified expression of an associative array, t(key => value, ..): the
                // argument is a call named "=>" of the key and the value
                auto pair = std::make_unique<TFunctionCallExpr>();
                TIdent op;
                op.Name = QStringLiteral("=>");
                pair->Name.push_back(op);
                pair->HasParens = true;
                pair->Args.push_back(TFunctionArg{TIdent(), std::move(arg.Value)});
                pair->Args.push_back(TFunctionArg{TIdent(), ParseExpr()});
                arg.Value = Finish(std::move(pair), argStart);
            }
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
    if (IsWord("FROM") && (IsWord("FIRST", 1) || IsWord("LAST", 1)) && call.FunctionName().compare(QLatin1String("NTH_VALUE"), Qt::CaseInsensitive) == 0) {
        Advance();
        call.FromLast = IsWord("LAST");
        Advance();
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

TExprPtr TSqlParser::ParseSubqueryCall()
{
    const int start = Current().Offset;
    auto call = std::make_unique<TFunctionCallExpr>();
    call->Name.push_back(SqlIdentFromToken(Current()));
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

TExprPtr TSqlParser::ParseCast()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    Advance();  // CAST
    ExpectOp("(");
    auto node = std::make_unique<TCastExpr>();
    if (IsWord("MULTISET") && Peek(1).IsOp("(") && (Peek(2).IsWord("SELECT") || Peek(2).IsWord("WITH"))) {
        // CAST(MULTISET(subquery) AS collection_type): the translator builds the collection of
        // the subquery's rows
        node->Operand = ParseSubqueryCall();
    } else {
        node->Operand = ParseExpr();
    }
    ExpectWord("AS");
    node->Type = ParseTypeSpec();
    if (!FAllowSelectInto) {
        CheckTypeLength(node->Type);  // PL/SQL's CAST(x AS VARCHAR2) takes the value's length
    }
    // [DEFAULT d ON CONVERSION ERROR] [, format [, nls parameters]]: text converted to a number or
    // a datetime as the TO_ function of the type converts it, then cast
    TExprPtr fallback;
    if (AcceptWord("DEFAULT")) {
        fallback = ParseExpr();
        ExpectWord("ON");
        ExpectWord("CONVERSION");
        ExpectWord("ERROR");
    }
    std::vector<TExprPtr> formats;
    while (formats.size() < 2 && AcceptOp(",")) {
        formats.push_back(ParseExpr());
    }
    ExpectOp(")");
    if (fallback || !formats.empty()) {
        const QString &t = node->Type.Name;
        static const QStringList numbers = {QStringLiteral("NUMBER"), QStringLiteral("INTEGER"), QStringLiteral("INT"),
                                            QStringLiteral("SMALLINT"), QStringLiteral("FLOAT"), QStringLiteral("DECIMAL"),
                                            QStringLiteral("DEC"), QStringLiteral("NUMERIC"), QStringLiteral("REAL"),
                                            QStringLiteral("DOUBLE PRECISION")};
        const QString fn = numbers.contains(t)                                    ? QStringLiteral("TO_NUMBER")
                           : t == QLatin1String("BINARY_DOUBLE")                  ? QStringLiteral("TO_BINARY_DOUBLE")
                           : t == QLatin1String("BINARY_FLOAT")                   ? QStringLiteral("TO_BINARY_FLOAT")
                           : t == QLatin1String("DATE")                           ? QStringLiteral("TO_DATE")
                           : t == QLatin1String("TIMESTAMP")                      ? QStringLiteral("TO_TIMESTAMP")
                           : t == QLatin1String("TIMESTAMP WITH LOCAL TIME ZONE") ? QStringLiteral("TO_TIMESTAMP")
                           : t == QLatin1String("TIMESTAMP WITH TIME ZONE")       ? QStringLiteral("TO_TIMESTAMP_TZ")
                                                                                  : QString();
        if (fn.isEmpty()) {
            Fail(902, node->Type.Offset);  // a type no conversion of text fails into
        }
        auto call = std::make_unique<TFunctionCallExpr>();
        TIdent name;
        name.Name = fn;
        call->Name.push_back(name);
        call->Offset = node->Operand->Offset;
        call->HasParens = true;
        TFunctionArg value;
        value.Value = std::move(node->Operand);
        call->Args.push_back(std::move(value));
        call->ConversionDefault = std::move(fallback);
        for (TExprPtr &f : formats) {
            TFunctionArg arg;
            arg.Value = std::move(f);
            call->Args.push_back(std::move(arg));
        }
        node->Operand = std::move(call);
    }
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

} // namespace engine
