#pragma once

#include "engine/types/Decimal.h"

#include <QString>

namespace engine {

// A numeric value as the engine keeps it (see the storage table in engine/README.md): an exact
// 64-bit integer when integral and within 64 bits, otherwise an exact decimal of up to 40
// significant digits (Dbl then holds the nearest double, for code that computes in binary), or a
// binary double (BINARY_DOUBLE results, NaN and the infinities).
struct TOraNumber {
    bool IsInt = true;
    qint64 Int = 0;
    double Dbl = 0.0;
    bool IsBinary = false; // with !IsInt: Dbl is the value
    TDecimal Dec;          // with !IsInt && !IsBinary: the value

    // Integers within 18 digits: what a NUMBER(18) holds; the fast paths of stores use it.
    static constexpr qint64 MaxExactInt = 999999999999999999LL;

    static TOraNumber FromInt(qint64 value);
    // A double as a NUMBER: integral values within 64 bits stay exact, others are read to 15
    // significant digits (the digits a double carries for sure); NaN, infinities and magnitudes
    // beyond NUMBER's range stay binary.
    static TOraNumber FromDouble(double value);
    // A BINARY_DOUBLE value, kept as it is.
    static TOraNumber FromBinary(double value);
    // A binary double converted to NUMBER (CAST, TO_NUMBER, a NUMBER column): its 15 significant
    // digits; beyond NUMBER's range, and for the binary infinities, NUMBER's infinity of that
    // sign. NaN stays binary.
    static TOraNumber FromBinaryToNumber(double value);
    static TOraNumber FromDecimal(const TDecimal &value);
    TDecimal ToDecimal() const;
    double ToDouble() const { return IsInt ? double(Int) : Dbl; }
    bool IsZero() const { return IsInt ? Int == 0 : IsBinary ? Dbl == 0.0 : Dec.IsZero(); }
    bool IsNegative() const { return IsInt ? Int < 0 : IsBinary ? Dbl < 0.0 : Dec.IsNegative(); }
    bool IsDecimal() const { return !IsInt && !IsBinary; }
    bool IsInfiniteDecimal() const { return IsDecimal() && Dec.IsInfinite(); }
    // How the value is stored in SQLite: an integer, a REAL (decimals of at most 15 significant
    // digits, and binary values) or the text of the decimal ("~" and "-~" for the infinities).
    bool StoresAsText() const { return IsDecimal() && (Dec.IsInfinite() || Dec.SignificantDigits() > 15); }
    QString StorageText() const { return Dec.ToText(QLatin1Char('.'), true); }
};

// Exact arithmetic of NUMBER: results rounded to 40 significant digits as Oracle rounds them
// (ORA-01426 beyond the range). Binary operands make binary results.
TOraNumber AddOraNumbers(const TOraNumber &a, const TOraNumber &b);
TOraNumber SubOraNumbers(const TOraNumber &a, const TOraNumber &b);
TOraNumber MulOraNumbers(const TOraNumber &a, const TOraNumber &b);
TOraNumber DivOraNumbers(const TOraNumber &a, const TOraNumber &b); // ORA-01476 for zero
TOraNumber NegOraNumber(const TOraNumber &a);
int CompareOraNumbers(const TOraNumber &a, const TOraNumber &b);

// Text to number as Oracle's implicit conversion and TO_NUMBER without a format read it: blanks
// around, optional sign, digits with one decimal character, optional exponent ("1e5", ".5",
// "-3."). Throws EOraError ORA-01722 for anything else. A magnitude of 10^126 or more converts
// to NUMBER's infinity of its sign, and the stored forms "~" / "-~" read as the infinities.
TOraNumber ParseOraNumber(const QString &text, QChar decimalChar = QLatin1Char('.'));
bool TryParseOraNumber(const QString &text, TOraNumber &value, QChar decimalChar = QLatin1Char('.'));
// A numeric literal of a statement: as ParseOraNumber, but beyond the range ORA-01426.
TOraNumber ParseOraNumberLiteral(const QString &text);

// Oracle's text of a number (TO_CHAR(n), implicit conversion, || ): no leading zero before the
// decimal character (".3", "-.5"), no trailing zeros, every digit (up to 40), scientific notation
// ("1.0E+70") only for very large or very small magnitudes.
QString FormatOraNumber(const TOraNumber &value, QChar decimalChar = QLatin1Char('.'));
// A binary double beyond NUMBER's range as Oracle writes it: "1.0E+127", "2.718281828459E-210"
// (15 significant digits; the TM format models write 17, "2.7182818284589999E+210").
QString BinaryScientificText(double value, QChar decimalChar = QLatin1Char('.'), int digits = 15);
// The same text for clients that show values to people (shell, grid): with a leading zero
// ("0.3", "-0.5"), always '.' as decimal character.
QString FormatNumberForDisplay(const TOraNumber &value);
QString FormatNumberForDisplay(double value);

// Decimal rounding as Oracle does it (half away from zero) on the value's decimal digits, to
// `scale` digits after the point (negative: before it).
TOraNumber RoundOraNumber(const TOraNumber &value, int scale);
TOraNumber TruncOraNumber(const TOraNumber &value, int scale);

// A value stored into NUMBER(precision, scale): rounded to scale, ORA-01438 when more than
// precision - scale integer digits remain. precision -1: only rounding to scale (scale -1: none).
TOraNumber CoerceToNumberType(const TOraNumber &value, int precision, int scale);

// The decimal digits of a value: value = 0.Digits x 10^Exponent, Digits without trailing zeros
// ("" for zero); every digit of a decimal, 15 for a binary value.
struct TDecimalDigits {
    bool Negative = false;
    QString Digits;
    int Exponent = 0;
};
TDecimalDigits DecimalDigitsOf(const TOraNumber &value);
// Back from digits to a value (exact).
TOraNumber OraNumberFromDigits(const TDecimalDigits &digits);

} // namespace engine
