#pragma once

#include "language/GenericParser.h"

// The word sets of the recognisers, as flags of one table of upper-case words.
enum TParserWordFlag : unsigned {
    pwSQLKeyword = 1,
    pwPLSQLKeyword = 2,
    pwException = 4,
    pwDataType = 8
};

// The flags of an upper-case word: one hash probe, no allocation.
unsigned ParserWordFlags(const char *upper, int len);

// The tokenizer with the SQL keywords and the line commands whose line is a comment.
class TSQLParser : public TGenericParser
{
public:
    TSQLParser() = default;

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

    // ParserWordFlags for the word just read; the recognisers of one word all ask for the same
    // word, so the answer is kept for the next question.
    unsigned WordFlags(const char *word, int len);

private:
    char FMemoWord[ParserWordMax + 1] = {};
    int FMemoLen = -1;
    unsigned FMemoFlags = 0;
};
