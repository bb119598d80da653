#pragma once

// Small helpers shared by the parser's source files (not part of the public interface).

#include "engine/sql/Ast.h"
#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"

namespace engine {

// Counts nesting; the parse stops with a clean error before the stack could run out.
struct TSqlParser::TDepthGuard {
    explicit TDepthGuard(TSqlParser &parser) : FParser(parser)
    {
        if (++FParser.FDepth > MaxDepth) {
            FParser.FailAt(ora::NestedTooDeeply, QString::number(MaxDepth));
        }
    }
    ~TDepthGuard() { --FParser.FDepth; }
    TDepthGuard(const TDepthGuard &) = delete;
    TDepthGuard &operator=(const TDepthGuard &) = delete;
    TSqlParser &FParser;
};

inline TIdent SqlIdentFromToken(const TToken &t)
{
    TIdent id;
    id.Name = t.Text;
    id.Quoted = t.Kind == TTokenKind::tkQuotedIdentifier;
    id.Offset = t.Offset;
    id.Length = t.Length;
    return id;
}

// Whether the token is an unquoted word of the list (upper case).
inline bool SqlDdlWordIn(const TToken &t, std::initializer_list<const char *> words)
{
    if (t.Kind != TTokenKind::tkIdentifier) {
        return false;
    }
    for (const char *w : words) {
        if (t.Text == QLatin1String(w)) {
            return true;
        }
    }
    return false;
}

// The pseudo-column an unquoted word names; alone: a name standing on its own (ROWNUM),
// otherwise the last part of a dotted name (t.ROWID, seq.NEXTVAL).
TPseudoColumn SqlPseudoColumnOf(const QString &word, bool alone);

// Words that begin the next clause, so they are never taken as an alias without AS.
bool SqlIsClauseWord(const QString &word);

// A column reference (FOR UPDATE OF, ...): fails with ORA-01747 on anything else.
TExprPtr ParseNameOrCallIfColumn(TSqlParser &parser);

}  // namespace engine
