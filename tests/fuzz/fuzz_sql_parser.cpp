// The SQL lexer and parser: any text gives tokens or an error, a statement or an error.
#include "FuzzSupport.h"

#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString sql = FuzzText(data, size);
    engine::LexSql(sql);
    engine::ParseStatement(sql);
    engine::ParseExpression(sql);
    return 0;
}
