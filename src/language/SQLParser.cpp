#include "language/SQLParser.h"

#include <cstring>
#include <iterator>

namespace {

#include "language/ParserWords.inc"

} // namespace

TParserWordSet::TParserWordSet(const char *const *words, int count)
{
    for (int i = 0; i < count; ++i) {
        const char *w = words[i];
        const int len = int(std::strlen(w));
        const int letter = (w[0] >= 'A' && w[0] <= 'Z') ? w[0] - 'A' : 26;
        if (len <= MaxLen) {
            FBuckets[letter][len].push_back(w);
        }
    }
}

bool TParserWordSet::ContainsLetter(int letter, const char *upper, int len) const
{
    if (len < 1 || len > MaxLen || letter < 0 || letter > 26) {
        return false;
    }
    for (const char *w : FBuckets[letter][len]) {
        if (std::memcmp(w, upper, size_t(len)) == 0) {
            return true;
        }
    }
    return false;
}

bool TParserWordSet::Contains(const char *upper, int len) const
{
    if (len < 1) {
        return false;
    }
    const int letter = (upper[0] >= 'A' && upper[0] <= 'Z') ? upper[0] - 'A' : 26;
    return ContainsLetter(letter, upper, len);
}

const TParserWordSet &SQLKeywordSet()
{
    static const TParserWordSet set(SqlKeywordWords, int(std::size(SqlKeywordWords)));
    return set;
}

const TParserWordSet &PLSQLKeywordSet()
{
    static const TParserWordSet set(PlsqlKeywordWords, int(std::size(PlsqlKeywordWords)));
    return set;
}

const TParserWordSet &ExceptionNameSet()
{
    static const TParserWordSet set(ExceptionWords, int(std::size(ExceptionWords)));
    return set;
}

const TParserWordSet &DataTypeNameSet()
{
    static const TParserWordSet set(DataTypeWords, int(std::size(DataTypeWords)));
    return set;
}

#define BRENVO_SQL_RECOGNISER(L)                                                                  \
    bool TSQLParser::IsKeyword##L(const char *w, int l)                                           \
    {                                                                                             \
        if (TGenericParser::IsKeyword##L(w, l)) {                                                 \
            return true;                                                                          \
        }                                                                                         \
        return SQLKeywordSet().ContainsLetter(#L[0] - 'A', w, l);                                   \
    }

BRENVO_SQL_RECOGNISER(A)
BRENVO_SQL_RECOGNISER(B)
BRENVO_SQL_RECOGNISER(C)
BRENVO_SQL_RECOGNISER(D)
BRENVO_SQL_RECOGNISER(E)
BRENVO_SQL_RECOGNISER(F)
BRENVO_SQL_RECOGNISER(G)
BRENVO_SQL_RECOGNISER(H)
BRENVO_SQL_RECOGNISER(I)
BRENVO_SQL_RECOGNISER(J)
BRENVO_SQL_RECOGNISER(K)
BRENVO_SQL_RECOGNISER(L)
BRENVO_SQL_RECOGNISER(M)
BRENVO_SQL_RECOGNISER(N)
BRENVO_SQL_RECOGNISER(O)
BRENVO_SQL_RECOGNISER(P)
BRENVO_SQL_RECOGNISER(Q)
BRENVO_SQL_RECOGNISER(R)
BRENVO_SQL_RECOGNISER(S)
BRENVO_SQL_RECOGNISER(T)
BRENVO_SQL_RECOGNISER(U)
BRENVO_SQL_RECOGNISER(V)
BRENVO_SQL_RECOGNISER(W)
BRENVO_SQL_RECOGNISER(X)
BRENVO_SQL_RECOGNISER(Y)
BRENVO_SQL_RECOGNISER(Z)

#undef BRENVO_SQL_RECOGNISER

bool TSQLParser::IsLineCommand(const char *word, int len)
{
    switch (len) {
    case 3:
        return std::memcmp(word, "REM", 3) == 0;
    case 4:
        return std::memcmp(word, "REMA", 4) == 0;
    case 5:
        return std::memcmp(word, "REMAR", 5) == 0;
    case 6:
        return std::memcmp(word, "REMARK", 6) == 0 || std::memcmp(word, "PROMPT", 6) == 0;
    default:
        return false;
    }
}
