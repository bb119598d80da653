#pragma once

// Tokens of Oracle SQL. The lexer turns the whole statement into a vector of tokens in one
// linear pass; the parser (and later the PL/SQL parser) walks that vector.

#include "engine/sql/SqlError.h"

#include <QString>

#include <optional>
#include <vector>

namespace engine {

enum class TTokenKind {
    tkEnd,
    tkIdentifier,        // Text upper case; keywords are identifiers too (the parser decides)
    tkQuotedIdentifier,  // Text without quotes, case kept
    tkNumber,            // Text as written without a d/f suffix (Suffix holds it)
    tkString,            // Text: the value, quotes removed, '' unescaped, q-quotes resolved
    tkNString,           // N'..' / NQ'..'
    tkBind,              // Text: the name without the colon (upper-cased unless quoted)
    tkOperator,          // Text: the operator: + - * / || = != <> ^= ~= < > <= >= => ( ) , . ; @ % (+) :=
};

struct TToken {
    TTokenKind Kind = TTokenKind::tkEnd;
    QString Text;
    int Offset = 0;  // UTF-16 code units
    int Length = 0;
    bool Quoted = false;      // a quoted bind name :"x"
    QChar Suffix;             // number suffix 'D' or 'F'
    bool SpaceBefore = false; // whitespace or a comment precedes the token

    bool IsOp(const char *op) const { return Kind == TTokenKind::tkOperator && Text == QLatin1String(op); }
    // An unquoted identifier with this (upper-case) text.
    bool IsWord(const char *word) const
    {
        return Kind == TTokenKind::tkIdentifier && Text == QLatin1String(word);
    }
    bool IsIdent() const
    {
        return Kind == TTokenKind::tkIdentifier || Kind == TTokenKind::tkQuotedIdentifier;
    }
    int End() const { return Offset + Length; }
};

struct TLexResult {
    std::vector<TToken> Tokens;  // always ends with a tkEnd token
    std::optional<TSqlError> Error;
};

// Splits the text into tokens. On a lexical error (unterminated string or quoted identifier,
// invalid character, identifier too long, ...) Error is set and Tokens holds what came before.
TLexResult LexSql(const QString &sql);

// Oracle's reserved words: they cannot stand as unquoted identifiers.
bool IsReservedWord(const QString &upperWord);

// Words PL/SQL reserves: they cannot name a variable, constant, cursor, type, parameter, field or
// label. PL/SQL reserves fewer words than SQL (DATE, LEVEL, COMMENT are free there) and some SQL
// does not (TYPE, BEGIN, CURSOR).
bool IsPlsqlReservedWord(const QString &upperWord);

}  // namespace engine
