// Parsing of the clauses of real scripts beyond the core grammar: the postfix forms (AT TIME ZONE,
// AT LOCAL, COLLATE, interval expressions), the SQL/JSON functions with their clauses, JSON_TABLE,
// PIVOT and UNPIVOT.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

namespace engine {

// The postfix forms are written as calls of names no user function can have: "AT TIME ZONE"
// (value, zone), "AT LOCAL" (value), "COLLATE NAME" (value, 'NAME'), "INTERVAL DAY TO SECOND"
// (difference, leading, fraction) and "INTERVAL YEAR TO MONTH" (difference, leading).
TExprPtr TSqlParser::ParsePostfix(TExprPtr expr, int start, bool parenthesized)
{
    // Moves expr into the new call as its first argument, so expr is null until a branch assigns
    // the finished call back. It must run before the keywords are consumed, because the name takes
    // its offset from the current token.
    const auto make = [&](const char *name) {
        auto call = std::make_unique<TFunctionCallExpr>();
        TIdent id;
        id.Name = QLatin1String(name);
        id.Offset = Current().Offset;
        call->Name.push_back(id);
        call->HasParens = true;
        TFunctionArg arg;
        arg.Value = std::move(expr);
        call->Args.push_back(std::move(arg));
        return call;
    };
    const auto number = [&](int value) {
        auto lit = std::make_unique<TLiteralExpr>();
        lit->LitKind = TLiteralKind::lkNumber;
        lit->Value = QString::number(value);
        lit->Offset = PrevEnd();
        return lit;
    };
    // Reads an optional precision in parentheses: DAY (3) gives 3, and a bare DAY gives the
    // caller's default. Values outside 0 to 9 are refused.
    const auto precision = [&](int def) {
        if (!AcceptOp("(")) {
            return def;
        }
        if (Current().Kind != TTokenKind::tkNumber) {
            FailAt(ora::MissingExpression);
        }
        const int value = Current().Text.toInt();
        if (value < 0 || value > 9) {
            FailAt(30088, QStringLiteral("datetime/interval precision is out of range"));
        }
        Advance();
        ExpectOp(")");
        return value;
    };
    // Looks ahead without consuming anything. The word alone is not enough, since it could be an
    // alias after a parenthesised expression: it must be followed by TO, or by a precision, as in
    // DAY ( 3 ) TO, where TO is four tokens on.
    const auto intervalAhead = [&](const char *from) {
        return IsWord(from) && (IsWord("TO", 1) || (IsOp("(", 1) && IsOp(")", 3) && IsWord("TO", 4)));
    };
    int chain = 0;
    while (true) {
        // The forms can be chained, and every round wraps the tree one level deeper without
        // recursion here. The rounds are therefore added to FDepth and held to the same limit;
        // with FDepth at 10, the first round counts as 11.
        if (FDepth + ++chain > MaxDepth) {
            FailAt(ora::NestedTooDeeply, QString::number(MaxDepth));
        }
        if (IsWord("AT") && IsWord("TIME", 1) && IsWord("ZONE", 2)) {
            auto call = make("AT TIME ZONE");
            Advance();
            Advance();
            Advance();
            TFunctionArg zone;
            zone.Value = ParsePrimary();
            call->Args.push_back(std::move(zone));
            expr = Finish(std::move(call), start);
        } else if (IsWord("AT") && IsWord("LOCAL", 1)) {
            auto call = make("AT LOCAL");
            Advance();
            Advance();
            expr = Finish(std::move(call), start);
        } else if (IsWord("COLLATE") && Peek(1).IsIdent()) {
            // The collation name becomes a string literal and not an identifier expression, so it
            // cannot be mistaken for a column. The literal keeps the offset and length of the name
            // as written.
            auto call = make("COLLATE NAME");
            Advance();
            const TIdent name = ParseIdentifier();
            auto lit = std::make_unique<TLiteralExpr>();
            lit->LitKind = TLiteralKind::lkString;
            lit->Value = name.Name;
            lit->Offset = name.Offset;
            lit->Length = name.Length;
            TFunctionArg arg;
            arg.Value = std::move(lit);
            call->Args.push_back(std::move(arg));
            expr = Finish(std::move(call), start);
        } else if (parenthesized && intervalAhead("DAY")) {
            // (a - b) DAY (3) TO SECOND (2) becomes a call with the arguments a - b, 3 and 2. With
            // no precisions written the numbers are 2 and 6, so there are three arguments in
            // either case.
            auto call = make("INTERVAL DAY TO SECOND");
            Advance();
            const int leading = precision(2);
            ExpectWord("TO");
            ExpectWord("SECOND");
            const int fraction = precision(6);
            call->Args.push_back(TFunctionArg{TIdent(), number(leading)});
            call->Args.push_back(TFunctionArg{TIdent(), number(fraction)});
            expr = Finish(std::move(call), start);
        } else if (parenthesized && intervalAhead("YEAR")) {
            auto call = make("INTERVAL YEAR TO MONTH");
            Advance();
            const int leading = precision(2);
            ExpectWord("TO");
            ExpectWord("MONTH");
            call->Args.push_back(TFunctionArg{TIdent(), number(leading)});
            expr = Finish(std::move(call), start);
        } else {
            return expr;
        }
        // The interval forms apply directly after a closing parenthesis. Once one round has
        // wrapped the expression, a following DAY or YEAR ends the loop, while AT and COLLATE can
        // still be chained.
        parenthesized = false;
    }
}

// Expects the function's name as the current token and lets that name choose how the arguments are
// read: two for the query functions, key and value pairs for the object functions, plain values
// for the rest. One loop then reads the clauses for all of them, so a clause is not checked
// against the function it stands in.
TExprPtr TSqlParser::ParseJsonFunction()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    auto call = std::make_unique<TFunctionCallExpr>();
    call->Name.push_back(SqlIdentFromToken(Current()));
    call->Offset = start;
    call->HasParens = true;
    call->Json = std::make_unique<TJsonOptions>();
    TJsonOptions &json = *call->Json;
    const QString name = call->Name.back().Name;
    Advance();
    ExpectOp("(");
    // Adds one entry to Args and one to FormatJson on each call, so the two lists share an index.
    // JSON_OBJECT('a' VALUE b FORMAT JSON) gives the arguments 'a' and b with the flags false and
    // true.
    const auto argument = [&](TExprPtr value) {
        call->Args.push_back(TFunctionArg{TIdent(), std::move(value)});
        bool format = false;
        if (IsWord("FORMAT") && IsWord("JSON", 1)) {
            Advance();
            Advance();
            format = true;
        }
        json.FormatJson.push_back(format);
    };
    const bool query = name == QLatin1String("JSON_VALUE") || name == QLatin1String("JSON_QUERY") ||
                       name == QLatin1String("JSON_EXISTS");
    const bool object = name == QLatin1String("JSON_OBJECT") || name == QLatin1String("JSON_OBJECTAGG");
    // Tells an empty argument list from a real one, so JSON_ARRAY(RETURNING CLOB) does not read
    // RETURNING as a value. NULL needs all three words NULL ON NULL, because in JSON_ARRAY(NULL)
    // the literal is the argument.
    const auto atClause = [&]() {
        return IsOp(")") || IsWord("RETURNING") || IsWord("STRICT") || (IsWord("WITH") && IsWord("UNIQUE", 1)) ||
               ((IsWord("NULL") || IsWord("ABSENT")) && IsWord("ON", 1) && IsWord("NULL", 2));
    };
    if (query) {
        argument(ParseExpr());
        ExpectOp(",");
        argument(ParseExpr());
    } else if (object) {
        if (!IsOp(")") && !atClause()) {
            // JSON_OBJECT repeats this after a comma. JSON_OBJECTAGG takes a single pair, and a
            // comma after it reaches the clause loop, which reports a missing right parenthesis.
            do {
                // [KEY] key VALUE value | KEY key IS value | key : value
                bool keyWord = false;
                // KEY may be the keyword or itself the key expression. Followed by a comma, a
                // closing parenthesis, VALUE or a colon it is the expression, so KEY VALUE 1 has a
                // key named KEY, while in KEY 'a' VALUE 1 it is the keyword.
                if (IsWord("KEY") && !Peek(1).IsOp(",") && !Peek(1).IsOp(")") && !Peek(1).IsWord("VALUE") &&
                    !Peek(1).IsOp(":")) {
                    Advance();
                    keyWord = true;
                }
                // after KEY the key stops before IS
                argument(keyWord ? ParseConcat() : ParseExpr());
                if (!AcceptOp(":") && !(keyWord && AcceptWord("IS"))) {
                    ExpectWord("VALUE");
                }
                argument(ParseExpr());
            } while (name == QLatin1String("JSON_OBJECT") && AcceptOp(","));
        }
    } else {
        if (!IsOp(")") && !atClause()) {
            do {
                argument(ParseExpr());
            } while (name == QLatin1String("JSON_ARRAY") && AcceptOp(","));
        }
        if (name == QLatin1String("JSON_ARRAYAGG") && IsWord("ORDER") && IsWord("BY", 1)) {
            Advance();
            Advance();
            call->WithinGroup = ParseOrderByList();
            call->HasWithinGroup = true;
        }
    }
    // Clauses come in any order, and a later RETURNING or wrapper replaces an earlier one. WITH
    // UNIQUE has to be tried before the wrapper's WITH. ASCII is accepted and leaves no mark. An
    // unknown word or the end of the text fails in the last branch, so the loop cannot run on.
    while (!IsOp(")")) {
        if (AcceptWord("RETURNING")) {
            json.Returning = ParseTypeSpec();
        } else if (AcceptWord("PRETTY")) {
            json.Pretty = true;
        } else if (AcceptWord("TRUNCATE")) {
            json.Truncate = true;
        } else if (AcceptWord("ASCII")) {
        } else if (AcceptWord("STRICT")) {
            json.Strict = true;
        } else if (IsWord("WITH") && IsWord("UNIQUE", 1)) {
            Advance();
            Advance();
            ExpectWord("KEYS");
            json.UniqueKeys = true;
        } else if ((IsWord("NULL") || IsWord("ABSENT")) && IsWord("ON", 1) && IsWord("NULL", 2)) {
            json.OnNull = IsWord("NULL") ? TJsonOnNull::joNull : TJsonOnNull::joAbsent;
            Advance();
            Advance();
            Advance();
        } else if (IsWord("WITHOUT") || IsWord("WITH")) {
            const bool with = AcceptWord("WITH");
            if (!with) {
                Advance();
            }
            // WITH WRAPPER, WITH ARRAY WRAPPER and WITH UNCONDITIONAL ARRAY WRAPPER all give
            // jwWith.
            TJsonWrapper wrapper = with ? TJsonWrapper::jwWith : TJsonWrapper::jwWithout;
            if (with && AcceptWord("CONDITIONAL")) {
                wrapper = TJsonWrapper::jwConditional;
            } else if (with) {
                AcceptWord("UNCONDITIONAL");
            }
            AcceptWord("ARRAY");
            ExpectWord("WRAPPER");
            json.Wrapper = wrapper;
        } else if (!ParseJsonBehavior(json)) {
            FailAt(ora::MissingRightParen);
        }
    }
    ExpectOp(")");
    return Finish(std::move(call), start);
}

std::vector<TIdent> TSqlParser::ParseIdentOrList()
{
    if (IsOp("(")) {
        return ParseIdentList();
    }
    return {ParseIdentifier()};
}

// Called with a table reference already parsed. It hands the reference back untouched when no
// PIVOT or UNPIVOT clause follows, otherwise it wraps it in a TPivotRef that takes ownership.
TTableRefPtr TSqlParser::ParsePivotTail(TTableRefPtr source)
{
    // The next word is checked too, so a table alias called PIVOT or UNPIVOT is not taken for the
    // clause.
    const bool pivot = IsWord("PIVOT") && (IsOp("(", 1) || IsWord("XML", 1));
    const bool unpivot = IsWord("UNPIVOT") && (IsOp("(", 1) || IsWord("INCLUDE", 1) || IsWord("EXCLUDE", 1));
    if (!pivot && !unpivot) {
        return source;
    }
    TDepthGuard guard(*this);
    auto node = std::make_unique<TPivotRef>();
    node->Offset = source->Offset;
    node->Unpivot = unpivot;
    Advance();  // PIVOT | UNPIVOT
    if (pivot && IsWord("XML")) {
        // the XML form yields one XMLTYPE column of every group; not available here
        FailAt(ora::UnimplementedFeature);
    }
    if (unpivot) {
        if (AcceptWord("INCLUDE")) {
            ExpectWord("NULLS");
            node->IncludeNulls = true;
        } else if (AcceptWord("EXCLUDE")) {
            ExpectWord("NULLS");
        }
    }
    ExpectOp("(");
    if (pivot) {
        do {
            TPivotAggregate aggregate;
            // Kept because the check comes after the expression is consumed, and the error has to
            // point at its start. SUM(x) passes; SUM(x) + 1 is not a call and SUM(x) OVER (...)
            // has a window, so both are refused.
            const int at = Current().Offset;
            aggregate.Call = ParseExpr();
            const auto *call = aggregate.Call->As<TFunctionCallExpr>();
            if (call == nullptr || call->Over || !(call->Star || IsAggregateFunction(call->FunctionName()) ||
                                                   call->FunctionName() == QLatin1String("COUNT"))) {
                Fail(ora::PivotNeedsAggregate, at);
            }
            aggregate.Alias = ParseOptionalAlias(true);
            node->Aggregates.push_back(std::move(aggregate));
        } while (AcceptOp(","));
    } else {
        node->ValueColumns = ParseIdentOrList();
    }
    ExpectWord("FOR");
    node->ForColumns = ParseIdentOrList();
    ExpectWord("IN");
    ExpectOp("(");
    if (pivot && (IsWord("ANY") || LooksLikeQueryStart())) {
        // IN (ANY) and IN (subquery) belong to the XML form
        FailAt(ora::MissingExpression);
    }
    do {
        TPivotInItem item;
        item.Offset = Current().Offset;
        // (1, 2) parses as a row expression and is unpacked into two values; a plain 10 gives a
        // list of one.
        const auto values = [&](TPivotInItem &into) {
            TExprPtr e = ParseExpr();
            if (auto *row = e->As<TRowExpr>()) {
                into.Values = std::move(row->Items);
            } else {
                into.Values.push_back(std::move(e));
            }
        };
        if (pivot) {
            values(item);
            item.Length = PrevEnd() - item.Offset;
            item.Alias = ParseOptionalAlias(true);
        } else {
            // An UNPIVOT item names columns, and AS introduces the values for them, not an alias.
            // Without AS nothing is added to Values.
            item.Columns = ParseIdentOrList();
            item.Length = PrevEnd() - item.Offset;
            if (AcceptWord("AS")) {
                values(item);
            }
        }
        node->In.push_back(std::move(item));
    } while (AcceptOp(","));
    ExpectOp(")");
    ExpectOp(")");
    node->Source = std::move(source);
    node->Alias = ParseOptionalAlias(false);
    node->Length = PrevEnd() - node->Offset;
    return node;
}

// Reads one clause such as ERROR ON ERROR or DEFAULT 0 ON EMPTY into json. When the words turn out
// to be something else it restores the position and returns false, so callers can repeat it until
// it fails and carry on from the same token.
bool TSqlParser::ParseJsonBehavior(TJsonOptions &json)
{
    const int save = FPos;
    TJsonBehavior k;
    TExprPtr v;
    if (AcceptWord("ERROR")) {
        k = TJsonBehavior::jbError;
    } else if (IsWord("NULL") && IsWord("ON", 1) && !IsWord("NULL", 2)) {
        Advance();
        k = TJsonBehavior::jbNull;
    } else if (AcceptWord("TRUE")) {
        k = TJsonBehavior::jbTrue;
    } else if (AcceptWord("FALSE")) {
        k = TJsonBehavior::jbFalse;
    } else if (AcceptWord("EMPTY")) {
        k = AcceptWord("OBJECT") ? TJsonBehavior::jbEmptyObject : TJsonBehavior::jbEmptyArray;
        AcceptWord("ARRAY");
    } else if (AcceptWord("DEFAULT")) {
        k = TJsonBehavior::jbValue;
        v = ParseUnary();
    } else {
        return false;
    }
    // The leading word decides nothing until ON ERROR or ON EMPTY is seen. Going back to save also
    // gives back the tokens of a DEFAULT value already parsed.
    if (!IsWord("ON") || !(IsWord("ERROR", 1) || IsWord("EMPTY", 1))) {
        SetPosition(save);
        return false;
    }
    Advance();
    // Read while ERROR or EMPTY is still the current token. It picks which pair of fields is
    // filled. The value is null for anything but DEFAULT, so a second clause for the same event
    // replaces both the behaviour and the value of the first.
    const bool onError = IsWord("ERROR");
    Advance();
    (onError ? json.OnError : json.OnEmpty) = k;
    (onError ? json.OnErrorValue : json.OnEmptyValue) = std::move(v);
    return true;
}

// The opening parenthesis is required, so a table merely named JSON_TABLE or XMLTABLE is parsed as
// an ordinary reference.
TTableRefPtr TSqlParser::ParseFromTable()
{
    if (IsWord("JSON_TABLE") && IsOp("(", 1)) {
        return ParseJsonTable();
    }
    if (IsWord("XMLTABLE") && IsOp("(", 1)) {
        return ParseXmlTable();
    }
    return ParseTableReference();
}

TTableRefPtr TSqlParser::ParseJsonTable()
{
    TDepthGuard guard(*this);
    auto node = std::make_unique<TJsonTableRef>();
    node->Offset = Current().Offset;
    Advance();  // JSON_TABLE
    ExpectOp("(");
    node->Doc = ParseExpr();
    if (IsWord("FORMAT") && IsWord("JSON", 1)) {
        Advance();
        Advance();
    }
    if (AcceptOp(",")) {
        if (Current().Kind != TTokenKind::tkString) {
            FailAt(ora::StringLiteralRequired);
        }
        node->Path = Current().Text;
        node->PathOffset = Current().Offset;
        Advance();
    } else {
        // Without a path the whole document is the row source, as $ is the root in a JSON path.
        node->Path = QStringLiteral("$");
    }
    TJsonOptions options;
    // Takes the clauses in any order. The node keeps the ON ERROR behaviour; an ON EMPTY clause or
    // a DEFAULT value is read and dropped.
    while (ParseJsonBehavior(options)) {
    }
    node->OnError = options.OnError;
    node->Columns = ParseJsonColumns();
    ExpectOp(")");
    node->Alias = ParseOptionalAlias(false);
    node->Length = PrevEnd() - node->Offset;
    return node;
}

// Returns one level of columns. A NESTED entry holds its own list, read by calling this method
// again, so the result is a tree that follows the nesting of the COLUMNS clauses.
std::vector<TJsonColumn> TSqlParser::ParseJsonColumns()
{
    ExpectWord("COLUMNS");
    ExpectOp("(");
    std::vector<TJsonColumn> columns;
    const auto path = [&](TJsonColumn &c) {
        if (Current().Kind != TTokenKind::tkString) {
            FailAt(ora::StringLiteralRequired);
        }
        c.Path = Current().Text;
        c.PathOffset = Current().Offset;
        Advance();
    };
    do {
        TJsonColumn c;
        if (IsWord("NESTED")) {
            Advance();
            c.Kind = TJsonColumnKind::jcNested;
            AcceptWord("PATH");
            path(c);
            c.Columns = ParseJsonColumns();
            columns.push_back(std::move(c));
            // In a do-while loop continue goes to the condition, so the comma after this entry is
            // still consumed.
            continue;
        }
        c.Name = ParseIdentifier();
        if (IsWord("FOR") && IsWord("ORDINALITY", 1)) {
            Advance();
            Advance();
            c.Kind = TJsonColumnKind::jcOrdinality;
            columns.push_back(std::move(c));
            continue;
        }
        // The type is optional, so it is read unless the next token begins a listed clause or ends
        // the column: x NUMBER PATH '$.x' has one, x PATH '$.x' does not.
        if (!IsWord("FORMAT") && !IsWord("EXISTS") && !IsWord("PATH") && !IsOp(",") && !IsOp(")") && !IsWord("ERROR") &&
            !IsWord("NULL") && !IsWord("DEFAULT") && !IsWord("WITH") && !IsWord("WITHOUT")) {
            c.Type = ParseTypeSpec();
        }
        if (IsWord("FORMAT") && IsWord("JSON", 1)) {
            Advance();
            Advance();
            c.Kind = TJsonColumnKind::jcQuery;
        } else if (AcceptWord("EXISTS")) {
            c.Kind = TJsonColumnKind::jcExists;
        }
        // Runs to the comma or parenthesis that ends the column. TRUNCATE, ASCII and PRETTY are
        // accepted and not recorded, and without PATH the column's Path stays as constructed.
        while (!IsOp(",") && !IsOp(")")) {
            if (AcceptWord("PATH")) {
                path(c);
            } else if (IsWord("WITHOUT") || IsWord("WITH")) {
                const bool with = AcceptWord("WITH");
                if (!with) {
                    Advance();
                }
                c.Options.Wrapper = with ? TJsonWrapper::jwWith : TJsonWrapper::jwWithout;
                if (with && AcceptWord("CONDITIONAL")) {
                    c.Options.Wrapper = TJsonWrapper::jwConditional;
                } else if (with) {
                    AcceptWord("UNCONDITIONAL");
                }
                AcceptWord("ARRAY");
                ExpectWord("WRAPPER");
            } else if (AcceptWord("TRUNCATE") || AcceptWord("ASCII") || AcceptWord("PRETTY")) {
            } else if (!ParseJsonBehavior(c.Options)) {
                FailAt(ora::MissingRightParen);
            }
        }
        columns.push_back(std::move(c));
    } while (AcceptOp(","));
    ExpectOp(")");
    return columns;
}

// Decides which calls ParsePivotTail accepts: a function absent from this list is refused there
// unless its Star flag is set. The name is trimmed and upper-cased first, so sum matches SUM.
bool IsAggregateFunction(const QString &nameIn)
{
    static const QStringList names = {QStringLiteral("COUNT"),     QStringLiteral("SUM"),        QStringLiteral("AVG"),
                                      QStringLiteral("MIN"),       QStringLiteral("MAX"),        QStringLiteral("LISTAGG"), QStringLiteral("LISTAGG_OVERFLOW"),
                                      QStringLiteral("MEDIAN"),    QStringLiteral("STDDEV"),     QStringLiteral("STDDEV_POP"),
                                      QStringLiteral("STDDEV_SAMP"), QStringLiteral("VARIANCE"), QStringLiteral("VAR_POP"),
                                      QStringLiteral("VAR_SAMP"), QStringLiteral("JSON_ARRAYAGG"), QStringLiteral("JSON_OBJECTAGG"),
                                      QStringLiteral("XMLAGG")};
    return names.contains(nameIn.trimmed().toUpper());
}

}  // namespace engine
