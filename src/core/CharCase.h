#pragma once

#include <QString>

#include <cstdint>
#include <functional>

// Letter case of the formatter and of generated SQL.
enum TCharCase : std::uint8_t {
    ccNone,    // leave the word as written
    ccInitCap, // lower case with an initial capital
    ccLower,
    ccUpper,
    ccAsDeclared,   // as the name is spelled where it is declared (formatter only)
    ccInitCapCap,   // every word start capital, and the second letter of the first word too
    ccInitLowCap,   // lower case with only the second letter of the first word capital
    ccUpperInitLow, // the same rule as ccInitCap, by its own routine
};

// The formatter settings that generated text reads at every call.
enum TCharCaseSetting {
    ccsKeyWord, // FormatSQLCharcaseKeyWord, default ccUpper
    ccsOther,   // FormatSQLCharcaseOther, default ccLower
    ccsType,    // FormatSQLCharcaseType, default ccUpper
};

// Reads a letter-case setting from the configuration store. Until the store is wired in, the
// defaults of the formatter settings apply; the reader is called at every use so a changed
// setting applies to the next generated statement.
using TCharCaseSettingReader = std::function<TCharCase(TCharCaseSetting Setting)>;
void SetCharCaseSettingReader(TCharCaseSettingReader Reader);
TCharCase ReadCharCaseSetting(TCharCaseSetting Setting);

// S in the letter case ACase: only ccInitCap, ccLower and ccUpper change the text.
QString ApplyCharCase(const QString &S, TCharCase ACase);
// Every word of S (words end at characters up to blank) in the keyword letter case; the
// separators stay as they are. Pass keyword text only and append names behind the result.
QString ApplyKeywordCase(const QString &S);
