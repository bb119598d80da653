#pragma once

#include <QString>

namespace engine {

// A numeric value as the engine keeps it (see the storage table in engine/README.md): an exact
// 64-bit integer when integral and within 18 digits, otherwise a double carrying at least 15
// significant digits.
struct TOraNumber {
    bool IsInt = true;
    qint64 Int = 0;
    double Dbl = 0.0;

    static constexpr qint64 MaxExactInt = 999999999999999999LL;

    static TOraNumber FromInt(qint64 value);
    // Integral doubles within 18 digits become integers.
    static TOraNumber FromDouble(double value);
    double ToDouble() const { return IsInt ? double(Int) : Dbl; }
    bool IsZero() const { return IsInt ? Int == 0 : Dbl == 0.0; }
    bool IsNegative() const { return IsInt ? Int < 0 : Dbl < 0.0; }
};

// Text to number as Oracle's implicit conversion and TO_NUMBER without a format read it: blanks
// around, optional sign, digits with one decimal character, optional exponent ("1e5", ".5",
// "-3."). Throws EOraError ORA-01722 for anything else.
TOraNumber ParseOraNumber(const QString &text, QChar decimalChar = QLatin1Char('.'));
bool TryParseOraNumber(const QString &text, TOraNumber &value, QChar decimalChar = QLatin1Char('.'));

// Oracle's text of a number (TO_CHAR(n), implicit conversion, || ): no leading zero before the
// decimal character (".3", "-.5"), no trailing zeros, at most 15 significant digits for
// non-integers, scientific notation ("1.0E+40") only for very large or very small magnitudes.
QString FormatOraNumber(const TOraNumber &value, QChar decimalChar = QLatin1Char('.'));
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
// ("" for zero), at most 18 digits for integers and 15 for doubles.
struct TDecimalDigits {
    bool Negative = false;
    QString Digits;
    int Exponent = 0;
};
TDecimalDigits DecimalDigitsOf(const TOraNumber &value);
// Back from digits to a value (exact for up to 18 integer digits).
TOraNumber OraNumberFromDigits(const TDecimalDigits &digits);

} // namespace engine
