#include "core/CharCase.h"

#include "core/ConfigManager.h"
#include "core/TextUtils.h"

#include <algorithm>

namespace
{

TCharCase CharCaseDefault(TCharCaseSetting setting)
{
    switch (setting) {
    case ccsKeyWord:
        return ccUpper;
    case ccsOther:
        return ccLower;
    case ccsType:
        return ccUpper;
    }
    return ccNone;
}

TCharCaseSettingReader &CharCaseReader()
{
    static TCharCaseSettingReader reader;
    return reader;
}

QString CharCaseAscii(const QString &s, bool upper)
{
    const char16_t from = upper ? u'a' : u'A';
    const char16_t to = upper ? u'z' : u'Z';
    const auto changes = [from, to](QChar c) { return c.unicode() >= from && c.unicode() <= to; };
    // most words already stand in the case asked for: they are shared, not copied
    const auto first = std::find_if(s.cbegin(), s.cend(), changes);
    if (first == s.cend()) {
        return s;
    }
    QString result = s;
    QChar *data = result.data();
    for (qsizetype i = first - s.cbegin(); i < result.size(); ++i) {
        if (changes(data[i])) {
            data[i] = QChar(char16_t(upper ? data[i].unicode() - 32 : data[i].unicode() + 32));
        }
    }
    return result;
}

} // namespace

void SetCharCaseSettingReader(TCharCaseSettingReader Reader)
{
    CharCaseReader() = std::move(Reader);
}

TCharCase ReadCharCaseSetting(TCharCaseSetting Setting)
{
    const TCharCaseSettingReader &reader = CharCaseReader();
    if (reader) {
        return reader(Setting);
    }
    // Generated SQL follows the letter case the user chose for the formatter.
    if (ConfigManager != nullptr && ConfigManager->StandardEditor() != nullptr &&
        ConfigManager->StandardEditor()->Formatter) {
        const TFormatterConfig &config = *ConfigManager->StandardEditor()->Formatter;
        switch (Setting) {
        case ccsKeyWord:
            return config.FormatSQLCharcaseKeyWord;
        case ccsOther:
            return config.FormatSQLCharcaseOther;
        case ccsType:
            return config.FormatSQLCharcaseType;
        }
    }
    return CharCaseDefault(Setting);
}

QString ApplyCharCase(const QString &S, TCharCase ACase)
{
    switch (ACase) {
    case ccInitCap:
        return InitCap(S);
    case ccLower:
        return CharCaseAscii(S, false);
    case ccUpper:
        return CharCaseAscii(S, true);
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
