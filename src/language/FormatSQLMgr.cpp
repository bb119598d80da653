#include "language/FormatSQLMgr.h"

#include "core/TextUtils.h"

namespace
{

TCharCase FormatSQLDefaultCharCase(TCharCaseSetting setting)
{
    switch (setting) {
    case ccsKeyWord:
        return ccUpper;
    case ccsOther:
        return ccLower;
    }
    return ccNone;
}

TCharCaseSettingReader &FormatSQLCharCaseReader()
{
    static TCharCaseSettingReader reader;
    return reader;
}

QString FormatSQLAsciiCase(const QString &s, bool upper)
{
    QString result = s;
    for (QChar &c : result) {
        const char16_t u = c.unicode();
        if (upper && u >= u'a' && u <= u'z') {
            c = QChar(u - 32);
        } else if (!upper && u >= u'A' && u <= u'Z') {
            c = QChar(u + 32);
        }
    }
    return result;
}

} // namespace

void SetCharCaseSettingReader(TCharCaseSettingReader Reader)
{
    FormatSQLCharCaseReader() = std::move(Reader);
}

TCharCase ReadCharCaseSetting(TCharCaseSetting Setting)
{
    const TCharCaseSettingReader &reader = FormatSQLCharCaseReader();
    return reader ? reader(Setting) : FormatSQLDefaultCharCase(Setting);
}

QString ApplyCharCase(const QString &S, TCharCase ACase)
{
    switch (ACase) {
    case ccInitCap:
        return InitCap(S);
    case ccLower:
        return FormatSQLAsciiCase(S, false);
    case ccUpper:
        return FormatSQLAsciiCase(S, true);
    case ccNone:
    case ccAsDeclared:
    case ccInitCapCap:
    case ccInitLowCap:
    case ccUpperInitLow:
        break;
    }
    return S;
}

QString ApplyKeywordCase(const QString &S)
{
    const TCharCase keywordCase = ReadCharCaseSetting(ccsKeyWord);
    QString result;
    result.reserve(S.size());
    QString word;
    for (QChar c : S) {
        if (c.unicode() > 32) {
            word += c;
        } else {
            result += ApplyCharCase(word, keywordCase);
            result += c;
            word.clear();
        }
    }
    result += ApplyCharCase(word, keywordCase);
    return result;
}
