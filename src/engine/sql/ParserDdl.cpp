// DDL statements.

#include "engine/sql/Parser.h"

#include "engine/sql/ParserUtil.h"

namespace engine {

void TSqlParser::SkipBalanced()
{
    ExpectOp("(");
    int depth = 1;
    while (depth > 0) {
        if (AtEnd()) {
            FailAt(ora::MissingRightParen);
        }
        if (IsOp("(")) {
            ++depth;
        } else if (IsOp(")")) {
            --depth;
        }
        Advance();
    }
}

TStatementPtr TSqlParser::ParseCreate() { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParseAlter()
{
    const int start = Current().Offset;
    Advance();
    if (AcceptWord("SESSION")) {
        return ParseAlterSession(start);
    }
    FailAt(ora::InvalidAlterCommand);
}
TStatementPtr TSqlParser::ParseDrop() { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParseTruncate() { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParseRename() { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParseComment() { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParseGrant(bool) { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParsePurge() { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParseFlashback() { FailAt(ora::InvalidSqlStatement); }
TStatementPtr TSqlParser::ParseAnonymousBlock() { FailAt(ora::InvalidSqlStatement); }

}  // namespace engine
