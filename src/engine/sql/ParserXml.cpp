// Parsing of the SQL/XML functions with their clauses (XMLELEMENT, XMLATTRIBUTES, XMLFOREST,
// XMLAGG, XMLSERIALIZE, XMLPARSE, XMLPI, XMLQUERY, XMLEXISTS, XMLCAST and the plain ones) and of
// XMLTABLE as a FROM item.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

namespace engine {

// XMLTABLE is absent because it is a FROM item with its own method, ParseXmlTable. A name added
// here without a branch in ParseXmlFunction gets the plain comma-separated argument list, as
// XMLCONCAT does.
bool TSqlParser::IsXmlFunctionName(const QString &word)
{
    static const QSet<QString> names = {
        QStringLiteral("XMLELEMENT"),   QStringLiteral("XMLATTRIBUTES"), QStringLiteral("XMLFOREST"),
        QStringLiteral("XMLAGG"),       QStringLiteral("XMLCONCAT"),     QStringLiteral("XMLSERIALIZE"),
        QStringLiteral("XMLSEQUENCE"),  QStringLiteral("XMLCDATA"),      QStringLiteral("XMLCOMMENT"),
        QStringLiteral("XMLPI"),        QStringLiteral("XMLPARSE"),      QStringLiteral("XMLQUERY"),
        QStringLiteral("XMLEXISTS"),    QStringLiteral("XMLCAST")};
    return names.contains(word);
}

// PASSING [BY VALUE] expr [AS name], ..
void TSqlParser::ParseXmlPassing(TExprList &values, std::vector<TIdent> &names)
{
    // Without PASSING both lists stay as they were, so the clause is optional for every caller.
    if (!AcceptWord("PASSING")) {
        return;
    }
    // Both words are checked before either is consumed, so a BY without VALUE is left for
    // ParseExpr to judge.
    if (IsWord("BY") && IsWord("VALUE", 1)) {
        Advance();
        Advance();
    }
    do {
        values.push_back(ParseExpr());
        TIdent name;
        if (AcceptWord("AS")) {
            name = ParseIdentifier();
        }
        // An empty name is stored too, which keeps names[i] paired with values[i]: PASSING a AS
        // "x", b gives the names x and empty.
        names.push_back(name);
    } while (AcceptOp(","));
}

// Expects the current token to be the function name, which it consumes without checking. The name
// picks a branch for the arguments and clauses, the closing parenthesis is common to all, and the
// finished call goes through ParseMemberTail so that method calls can follow it.
TExprPtr TSqlParser::ParseXmlFunction()
{
    TDepthGuard guard(*this);
    const int start = Current().Offset;
    auto call = std::make_unique<TFunctionCallExpr>();
    call->Name.push_back(SqlIdentFromToken(Current()));
    call->Offset = start;
    call->HasParens = true;
    call->Xml = std::make_unique<TXmlOptions>();
    // The reference stays valid when call is moved at the end, because the options live in their
    // own heap object.
    TXmlOptions &xml = *call->Xml;
    const QString name = call->Name.back().Name;
    Advance();
    ExpectOp("(");
    // Every argument goes through here so that Args and Aliases stay the same length, with an
    // empty alias where none was written.
    const auto argument = [&](TExprPtr value, TIdent alias = TIdent()) {
        call->Args.push_back(TFunctionArg{TIdent(), std::move(value)});
        xml.Aliases.push_back(std::move(alias));
    };
    // value [AS alias], .. (XMLATTRIBUTES and XMLFOREST name their elements and attributes so)
    const auto aliasedList = [&]() {
        do {
            TExprPtr value = ParseExpr();
            TIdent alias;
            if (AcceptWord("AS")) {
                // Tested before ParseIdentifier, so EVALNAME after AS ends in an error and is not
                // read as an alias.
                if (IsWord("EVALNAME")) {
                    FailAt(ora::MissingRightParen);
                }
                alias = ParseIdentifier();
            }
            argument(std::move(value), std::move(alias));
        } while (AcceptOp(","));
    };
    // [NAME] identifier | EVALNAME expr
    const auto elementName = [&]() {
        if (AcceptWord("EVALNAME")) {
            xml.EvalName = ParseExpr();
            return;
        }
        // NAME may be the keyword or the element's own name, and the next token settles it: in
        // (NAME emp, x) it is skipped and emp is the name, while in (name, x) a comma follows and
        // NAME itself is kept.
        if (IsWord("NAME") && Peek(1).IsIdent() && !IsOp(",", 1) && !IsOp(")", 1)) {
            Advance();
        }
        xml.ElementName = ParseIdentifier();
    };
    const auto contentOrDocument = [&]() {
        if (AcceptWord("DOCUMENT")) {
            xml.Document = true;
        } else {
            ExpectWord("CONTENT");
        }
    };
    if (name == QLatin1String("XMLELEMENT")) {
        if (AcceptWord("NOENTITYESCAPING")) {
            xml.NoEscaping = true;
        } else {
            // The result is ignored because leaving NoEscaping unset already expresses this
            // choice.
            AcceptWord("ENTITYESCAPING");
        }
        elementName();
        // Here an alias may also follow without AS, so XMLELEMENT(e, a b) gives value a the alias
        // b.
        while (AcceptOp(",")) {
            TExprPtr value = ParseExpr();
            TIdent alias;
            if (AcceptWord("AS")) {
                alias = ParseIdentifier();
            } else if (Current().IsIdent() && !IsOp(",") && !IsOp(")")) {
                alias = ParseIdentifier();
            }
            argument(std::move(value), std::move(alias));
        }
    } else if (name == QLatin1String("XMLATTRIBUTES")) {
        // The conditions do the work: these options are consumed in any order and number, and none
        // is recorded.
        while (AcceptWord("ENTITYESCAPING") || AcceptWord("NOENTITYESCAPING") || AcceptWord("SCHEMACHECK") ||
               AcceptWord("NOSCHEMACHECK")) {
        }
        aliasedList();
    } else if (name == QLatin1String("XMLFOREST")) {
        aliasedList();
    } else if (name == QLatin1String("XMLAGG")) {
        argument(ParseExpr());
        if (IsWord("ORDER") && IsWord("BY", 1)) {
            Advance();
            Advance();
            // The ordering is kept in the WITHIN GROUP fields although the text has no such words,
            // so code reading them must expect XMLAGG as well.
            call->WithinGroup = ParseOrderByList();
            call->HasWithinGroup = true;
        }
    } else if (name == QLatin1String("XMLSERIALIZE")) {
        contentOrDocument();
        argument(ParseExpr());
        if (AcceptWord("AS")) {
            xml.Returning = ParseTypeSpec();
        }
        // Options may come in any order, and a later indent option overrides an earlier one. An
        // unknown word or the end of input reaches FailAt, which must not return, since nothing on
        // that path advances.
        while (!IsOp(")")) {
            if (AcceptWord("ENCODING") || AcceptWord("VERSION")) {
                if (Current().Kind != TTokenKind::tkString) {
                    FailAt(ora::StringLiteralRequired);
                }
                // The literal is required but its value is not kept.
                Advance();
            } else if (AcceptWord("NO")) {
                ExpectWord("INDENT");
                xml.Indent = -1;
            } else if (AcceptWord("INDENT")) {
                // Indent is -1 for NO INDENT, 2 for a bare INDENT and the given number with SIZE,
                // so INDENT SIZE = 4 stores 4.
                xml.Indent = 2;
                if (AcceptWord("SIZE")) {
                    ExpectOp("=");
                    if (Current().Kind != TTokenKind::tkNumber) {
                        FailAt(ora::MissingExpression);
                    }
                    xml.Indent = Current().Text.toInt();
                    Advance();
                }
            } else if ((IsWord("HIDE") || IsWord("SHOW")) && IsWord("DEFAULTS", 1)) {
                Advance();
                Advance();
            } else {
                FailAt(ora::MissingRightParen);
            }
        }
    } else if (name == QLatin1String("XMLPARSE")) {
        contentOrDocument();
        argument(ParseExpr());
        AcceptWord("WELLFORMED");
    } else if (name == QLatin1String("XMLPI")) {
        elementName();
        if (AcceptOp(",")) {
            argument(ParseExpr());
        }
    } else if (name == QLatin1String("XMLQUERY") || name == QLatin1String("XMLEXISTS")) {
        // The query text becomes argument 0 and the passed values follow from index 1, each with
        // its PASSING name as alias.
        argument(ParseExpr());
        TExprList values;
        std::vector<TIdent> names;
        ParseXmlPassing(values, names);
        for (size_t i = 0; i < values.size(); ++i) {
            argument(std::move(values[i]), names[i]);
        }
        if (name == QLatin1String("XMLQUERY")) {
            // RETURNING CONTENT is mandatory for XMLQUERY, while XMLEXISTS goes straight to the
            // closing parenthesis. NULL ON EMPTY is consumed without being recorded.
            ExpectWord("RETURNING");
            ExpectWord("CONTENT");
            if (IsWord("NULL") && IsWord("ON", 1) && IsWord("EMPTY", 2)) {
                Advance();
                Advance();
                Advance();
            }
        }
    } else if (name == QLatin1String("XMLCAST")) {
        argument(ParseExpr());
        ExpectWord("AS");
        xml.Returning = ParseTypeSpec();
    } else if (!IsOp(")")) {
        // Reached by the names without a branch of their own; empty parentheses skip it and leave
        // Args empty.
        do {
            argument(ParseExpr());
        } while (AcceptOp(","));
    }
    ExpectOp(")");
    // XMLELEMENT(..).GETCLOBVAL() and the like
    return ParseMemberTail(Finish(std::move(call), start), start);
}

// Reads the parts in fixed order: namespaces, path, PASSING, RETURNING, COLUMNS, then the alias
// after the parenthesis. The current token must be XMLTABLE, as it is skipped unchecked.
TTableRefPtr TSqlParser::ParseXmlTable()
{
    TDepthGuard guard(*this);
    auto node = std::make_unique<TXmlTableRef>();
    node->Offset = Current().Offset;
    Advance();  // XMLTABLE
    ExpectOp("(");
    const auto stringLiteral = [&]() {
        if (Current().Kind != TTokenKind::tkString) {
            FailAt(ora::StringLiteralRequired);
        }
        // The text is copied before Advance moves the current token on.
        QString text = Current().Text;
        Advance();
        return text;
    };
    if (IsWord("XMLNAMESPACES") && IsOp("(", 1)) {
        Advance();
        Advance();
        do {
            TXmlNamespace ns;
            if (AcceptWord("DEFAULT")) {
                // A default namespace has no AS part, so its Prefix stays empty.
                ns.Uri = stringLiteral();
            } else {
                ns.Uri = stringLiteral();
                ExpectWord("AS");
                ns.Prefix = ParseIdentifier().Name;
            }
            node->Namespaces.push_back(ns);
        } while (AcceptOp(","));
        ExpectOp(")");
        ExpectOp(",");
    }
    node->PathOffset = Current().Offset;
    node->Path = stringLiteral();
    ParseXmlPassing(node->Passing, node->PassingNames);
    // RETURNING SEQUENCE BY REF is checked word by word but leaves no trace in the node.
    if (AcceptWord("RETURNING")) {
        ExpectWord("SEQUENCE");
        ExpectWord("BY");
        ExpectWord("REF");
    }
    if (AcceptWord("COLUMNS")) {
        do {
            TXmlColumn c;
            c.Name = ParseIdentifier();
            if (IsWord("FOR") && IsWord("ORDINALITY", 1)) {
                Advance();
                Advance();
                c.Ordinality = true;
                node->Columns.push_back(std::move(c));
                // In a do-while, continue jumps to the condition, so the comma is still consumed
                // and the next column read. An ordinality column is stored without a Type, so
                // check Ordinality before using it.
                continue;
            }
            c.Type = ParseTypeSpec();
            if (c.Type->Name == QLatin1String("XMLTYPE") && AcceptOp("(")) {
                ExpectWord("SEQUENCE");
                ExpectOp(")");
            }
            if (IsWord("BY") && IsWord("REF", 1)) {
                Advance();
                Advance();
            }
            // PATH and DEFAULT may come in either order or be left out. The comma or parenthesis
            // that ends the column is not consumed here, because the outer loop and ExpectOp need
            // it.
            while (!IsOp(",") && !IsOp(")")) {
                if (AcceptWord("PATH")) {
                    c.PathOffset = Current().Offset;
                    c.Path = stringLiteral();
                } else if (AcceptWord("DEFAULT")) {
                    c.Default = ParseExpr();
                } else {
                    FailAt(ora::MissingRightParen);
                }
            }
            node->Columns.push_back(std::move(c));
        } while (AcceptOp(","));
    }
    ExpectOp(")");
    node->Alias = ParseOptionalAlias(false);
    // Computed after the alias so that the node's range covers it: XMLTABLE('/a' PASSING d) x has
    // length 26.
    node->Length = PrevEnd() - node->Offset;
    return node;
}

}  // namespace engine
