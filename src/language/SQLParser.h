#pragma once

#include "language/GenericParser.h"

#include <vector>

// A fixed set of upper-case words, searched by first letter and length, so a test compares a word
// only with the entries of exactly its length.
class TParserWordSet {
public:
    TParserWordSet(const char *const *words, int count);
    bool Contains(const char *upper, int len) const;
    bool ContainsLetter(int letter, const char *upper, int len) const;

private:
    static constexpr int MaxLen = 40;
    std::vector<const char *> FBuckets[27][MaxLen + 1];
};

// The recognisers' word sets: SQL keywords, further PL/SQL keywords, predefined exception names
// and data type names.
const TParserWordSet &SQLKeywordSet();
const TParserWordSet &PLSQLKeywordSet();
const TParserWordSet &ExceptionNameSet();
const TParserWordSet &DataTypeNameSet();

// The tokenizer with the SQL keywords and the line commands whose line is a comment.
class TSQLParser : public TGenericParser {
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
};
