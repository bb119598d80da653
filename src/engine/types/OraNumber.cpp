#include "engine/types/OraNumber.h"

#include "engine/types/OraError.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

qint64 NumPow10(int n)
{
    qint64 r = 1;
    for (int i = 0; i < n; ++i) {
        r *= 10;
    }
    return r;
}

// Adds one to the last digit of a digit string; returns true when the carry ran past the first
// digit (the string is then "1" followed by zeros and the exponent must grow by one).
bool NumIncrementDigits(QString &digits)
{
    for (int i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] == QLatin1Char('9')) {
            digits[i] = QLatin1Char('0');
        } else {
            digits[i] = QChar(digits[i].unicode() + 1);
            return false;
        }
    }
    digits.prepend(QLatin1Char('1'));
    return true;
}

void NumStripTrailingZeros(QString &digits)
{
    int n = digits.size();
    while (n > 0 && digits[n - 1] == QLatin1Char('0')) {
        --n;
    }
    digits.truncate(n);
}

} // namespace

TOraNumber TOraNumber::FromInt(qint64 value)
{
    TOraNumber n;
    if (value > MaxExactInt || value < -MaxExactInt) {
        n.IsInt = false;
        n.Dbl = double(value);
        return n;
    }
    n.IsInt = true;
    n.Int = value;
    return n;
}

TOraNumber TOraNumber::FromDouble(double value)
{
    TOraNumber n;
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) <= double(MaxExactInt)) {
        n.IsInt = true;
        n.Int = qint64(value);
        return n;
    }
    n.IsInt = false;
    n.Dbl = value == 0.0 ? 0.0 : value;
    return n;
}

bool TryParseOraNumber(const QString &textIn, TOraNumber &value, QChar decimalChar)
{
    const QString text = textIn.trimmed();
    int i = 0;
    const int n = text.size();
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    QByteArray mantissa;
    int intDigits = 0;
    int fracDigits = 0;
    bool point = false;
    while (i < n) {
        const QChar c = text[i];
        if (c.isDigit() && c.unicode() < 128) {
            mantissa += char(c.unicode());
            (point ? fracDigits : intDigits)++;
        } else if (!point && (c == decimalChar || (decimalChar != QLatin1Char('.') && false))) {
            point = true;
            mantissa += '.';
        } else {
            break;
        }
        ++i;
    }
    if (intDigits + fracDigits == 0) {
        return false;
    }
    QByteArray exponent;
    if (i < n && (text[i] == QLatin1Char('e') || text[i] == QLatin1Char('E'))) {
        ++i;
        exponent += 'e';
        if (i < n && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
            exponent += char(text[i].unicode());
            ++i;
        }
        int expDigits = 0;
        while (i < n && text[i].isDigit() && text[i].unicode() < 128) {
            exponent += char(text[i].unicode());
            ++i;
            ++expDigits;
        }
        if (expDigits == 0) {
            return false;
        }
    }
    if (i != n) {
        return false;
    }
    if (!point && exponent.isEmpty()) {
        // Skip leading zeros so "000123" stays exact.
        int first = 0;
        while (first < mantissa.size() - 1 && mantissa[first] == '0') {
            ++first;
        }
        if (mantissa.size() - first <= 18) {
            const qint64 v = mantissa.mid(first).toLongLong();
            value = TOraNumber::FromInt(negative ? -v : v);
            return true;
        }
    }
    QByteArray c = (negative ? "-" : "") + mantissa + exponent;
    if (c.endsWith('.')) {
        c.chop(1);
    }
    if (c.startsWith('.') || c.startsWith("-.")) {
        c.insert(c.indexOf('.'), '0');
    }
    const double d = std::strtod(c.constData(), nullptr);
    if (!std::isfinite(d)) {
        return false;
    }
    value = TOraNumber::FromDouble(d);
    return true;
}

TOraNumber ParseOraNumber(const QString &text, QChar decimalChar)
{
    TOraNumber value;
    if (!TryParseOraNumber(text, value, decimalChar)) {
        ThrowOra(1722);
    }
    return value;
}

TDecimalDigits DecimalDigitsOf(const TOraNumber &value)
{
    TDecimalDigits d;
    if (value.IsInt) {
        if (value.Int == 0) {
            return d;
        }
        d.Negative = value.Int < 0;
        const quint64 abs = d.Negative ? quint64(0) - quint64(value.Int) : quint64(value.Int);
        d.Digits = QString::number(abs);
        d.Exponent = d.Digits.size();
        NumStripTrailingZeros(d.Digits);
        return d;
    }
    const double v = value.Dbl;
    if (v == 0.0 || !std::isfinite(v)) {
        return d;
    }
    d.Negative = v < 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // d.dddddddddddddde[+-]XX
    QString s = QString::fromLatin1(buf);
    const int e = s.indexOf(QLatin1Char('e'));
    d.Digits = s.left(1) + s.mid(2, e - 2);
    d.Exponent = s.mid(e + 1).toInt() + 1;
    NumStripTrailingZeros(d.Digits);
    return d;
}

TOraNumber OraNumberFromDigits(const TDecimalDigits &d)
{
    if (d.Digits.isEmpty()) {
        return TOraNumber::FromInt(0);
    }
    const int n = d.Digits.size();
    if (d.Exponent >= n && d.Exponent <= 18) {
        qint64 v = d.Digits.toLongLong() * NumPow10(d.Exponent - n);
        return TOraNumber::FromInt(d.Negative ? -v : v);
    }
    const QByteArray s = QStringLiteral("%1.%2e%3")
                             .arg(d.Negative ? QStringLiteral("-0") : QStringLiteral("0"), d.Digits)
                             .arg(d.Exponent)
                             .toLatin1();
    return TOraNumber::FromDouble(std::strtod(s.constData(), nullptr));
}

QString FormatOraNumber(const TOraNumber &value, QChar decimalChar)
{
    if (!value.IsInt && !std::isfinite(value.Dbl)) {
        if (std::isnan(value.Dbl)) {
            return QStringLiteral("Nan");
        }
        return value.Dbl < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    }
    const TDecimalDigits d = DecimalDigitsOf(value);
    if (d.Digits.isEmpty()) {
        return QStringLiteral("0");
    }
    const int n = d.Digits.size();
    const int e = d.Exponent;
    QString out = d.Negative ? QStringLiteral("-") : QString();
    if (e > 62 || e < -62) {
        out += d.Digits.left(1) + decimalChar + (n > 1 ? d.Digits.mid(1) : QStringLiteral("0"));
        const int exp = e - 1;
        out += QStringLiteral("E%1%2").arg(exp < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(exp), 2, 10, QLatin1Char('0'));
        return out;
    }
    if (e <= 0) {
        out += decimalChar + QString(-e, QLatin1Char('0')) + d.Digits;
    } else if (e >= n) {
        out += d.Digits + QString(e - n, QLatin1Char('0'));
    } else {
        out += d.Digits.left(e) + decimalChar + d.Digits.mid(e);
    }
    return out;
}

QString FormatNumberForDisplay(const TOraNumber &value)
{
    QString s = FormatOraNumber(value, QLatin1Char('.'));
    if (s.startsWith(QLatin1Char('.'))) {
        s.prepend(QLatin1Char('0'));
    } else if (s.startsWith(QLatin1String("-."))) {
        s.insert(1, QLatin1Char('0'));
    }
    return s;
}

QString FormatNumberForDisplay(double value)
{
    return FormatNumberForDisplay(TOraNumber::FromDouble(value));
}

namespace {

TOraNumber NumRoundOrTrunc(const TOraNumber &value, int scale, bool round)
{
    if (value.IsInt) {
        if (scale >= 0) {
            return value;
        }
        if (-scale > 18) {
            return TOraNumber::FromInt(0);
        }
        const qint64 p = NumPow10(-scale);
        const bool neg = value.Int < 0;
        qint64 a = neg ? -value.Int : value.Int;
        a = round ? (a + p / 2) / p * p : a / p * p;
        return TOraNumber::FromInt(neg ? -a : a);
    }
    if (!std::isfinite(value.Dbl)) {
        return value;
    }
    TDecimalDigits d = DecimalDigitsOf(value);
    if (d.Digits.isEmpty()) {
        return TOraNumber::FromInt(0);
    }
    const int keep = d.Exponent + scale;
    if (keep >= d.Digits.size()) {
        return value;
    }
    if (keep < 0) {
        return TOraNumber::FromInt(0);
    }
    const bool up = round && d.Digits[keep] >= QLatin1Char('5');
    d.Digits.truncate(keep);
    if (up) {
        if (NumIncrementDigits(d.Digits)) {
            d.Exponent += 1;
        }
    }
    NumStripTrailingZeros(d.Digits);
    if (d.Digits.isEmpty()) {
        return TOraNumber::FromInt(0);
    }
    return OraNumberFromDigits(d);
}

} // namespace

TOraNumber RoundOraNumber(const TOraNumber &value, int scale)
{
    return NumRoundOrTrunc(value, scale, true);
}

TOraNumber TruncOraNumber(const TOraNumber &value, int scale)
{
    return NumRoundOrTrunc(value, scale, false);
}

TOraNumber CoerceToNumberType(const TOraNumber &value, int precision, int scale)
{
    if (precision < 0 && scale < 0) {
        return value;
    }
    const int s = scale == -1 ? 0 : scale;
    TOraNumber r = RoundOraNumber(value, s);
    if (precision > 0) {
        const TDecimalDigits d = DecimalDigitsOf(r);
        if (!d.Digits.isEmpty() && d.Exponent > precision - s) {
            ThrowOra(1438);
        }
    }
    return r;
}

} // namespace engine
