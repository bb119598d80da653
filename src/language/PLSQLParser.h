#pragma once

#include "language/SQLParser.h"

// The SQL tokenizer with the PL/SQL keywords, the predefined exception and data type names, the
// %TYPE and %ROWTYPE attributes and the block level that PL/SQL nesting raises and lowers.
class TPLSQLParser : public TSQLParser
{
public:
    TPLSQLParser() = default;

protected:
    bool IsKeywordA(const char *w, int l) override;
    bool IsKeywordB(const char *w, int l) override;
    bool IsKeywordC(const char *w, int l) override;
    bool IsKeywordD(const char *w, int l) override;
    bool IsKeywordE(const char *w, int l) override;
    bool IsKeywordF(const char *w, int l) override;
    bool IsKeywordG(const char *w, int l) override;
    bool IsKeywordH(const char *w, int l) override;
    bool IsKeywordI(const char *w, int l) override;
    bool IsKeywordJ(const char *w, int l) override;
    bool IsKeywordK(const char *w, int l) override;
    bool IsKeywordL(const char *w, int l) override;
    bool IsKeywordM(const char *w, int l) override;
    bool IsKeywordN(const char *w, int l) override;
    bool IsKeywordO(const char *w, int l) override;
    bool IsKeywordP(const char *w, int l) override;
    bool IsKeywordQ(const char *w, int l) override;
    bool IsKeywordR(const char *w, int l) override;
    bool IsKeywordS(const char *w, int l) override;
    bool IsKeywordT(const char *w, int l) override;
    bool IsKeywordU(const char *w, int l) override;
    bool IsKeywordV(const char *w, int l) override;
    bool IsKeywordW(const char *w, int l) override;
    bool IsKeywordX(const char *w, int l) override;
    bool IsKeywordY(const char *w, int l) override;
    bool IsKeywordZ(const char *w, int l) override;
    bool IsLineCommand(const char *word, int len) override;
    bool IsException(const char *word, int len) override;
    bool IsDataType(const char *word, int len) override;
    TTokenType ReadPercent() override;
    void UpdateLevel(const char *word, int len) override;
};
