#include "engine/types/OraNumber.h"

#include "engine/types/OraError.h"

#include <cmath>

namespace engine {

TOraNumber TOraNumber::FromInt(qint64 value)
{
    TOraNumber n;
    n.IsInt = true;
    n.Int = value;
    return n;
}

TOraNumber TOraNumber::FromDouble(double value)
{
    if (!std::isfinite(value) || std::fabs(value) >= 1e126 || (value != 0.0 && std::fabs(value) < 1e-130)) {
        // beyond NUMBER's range: only a binary value holds it
        return FromBinary(value);
    }
    if (value == std::trunc(value) && std::fabs(value) < 9.2e18) {
        return FromInt(qint64(value));
    }
    return FromDecimal(TDecimal::FromDouble(value, 15));
}

TOraNumber TOraNumber::FromBinary(double value)
{
    TOraNumber n;
    n.IsInt = false;
    n.IsBinary = true;
    n.Dbl = value == 0.0 ? 0.0 : value;
    return n;
}

TOraNumber TOraNumber::FromBinaryToNumber(double value)
{
    if (std::isnan(value)) {
        return FromBinary(value);
    }
    if (std::isinf(value) || std::fabs(value) >= 1e126) {
        return FromDecimal(TDecimal::Infinity(value < 0));
    }
    return FromDouble(value);
}

TOraNumber TOraNumber::FromDecimal(const TDecimal &value)
{
    TOraNumber n;
    int64_t i = 0;
    if (value.ToInt64(&i)) {
        n.Int = i;
        return n;
    }
    n.IsInt = false;
    n.Dec = value;
    n.Dbl = value.ToDouble();
    return n;
}

TDecimal TOraNumber::ToDecimal() const
{
    if (IsInt) {
        return TDecimal::FromInt(Int);
    }
    if (IsBinary) {
        return std::isfinite(Dbl) ? TDecimal::FromDouble(Dbl, 17) : TDecimal();
    }
    return Dec;
}

namespace {

bool NumBinary(const TOraNumber &a, const TOraNumber &b)
{
    return (!a.IsInt && a.IsBinary) || (!b.IsInt && b.IsBinary);
}

} // namespace

TOraNumber AddOraNumbers(const TOraNumber &a, const TOraNumber &b)
{
    if (a.IsInt && b.IsInt) {
        qint64 r = 0;
        if (!__builtin_add_overflow(a.Int, b.Int, &r)) {
            return TOraNumber::FromInt(r);
        }
    }
    if (NumBinary(a, b)) {
        return TOraNumber::FromBinary(a.ToDouble() + b.ToDouble());
    }
    return TOraNumber::FromDecimal(TDecimal::Add(a.ToDecimal(), b.ToDecimal()));
}

TOraNumber SubOraNumbers(const TOraNumber &a, const TOraNumber &b)
{
    if (a.IsInt && b.IsInt) {
        qint64 r = 0;
        if (!__builtin_sub_overflow(a.Int, b.Int, &r)) {
            return TOraNumber::FromInt(r);
        }
    }
    if (NumBinary(a, b)) {
        return TOraNumber::FromBinary(a.ToDouble() - b.ToDouble());
    }
    return TOraNumber::FromDecimal(TDecimal::Sub(a.ToDecimal(), b.ToDecimal()));
}

TOraNumber MulOraNumbers(const TOraNumber &a, const TOraNumber &b)
{
    if (a.IsInt && b.IsInt) {
        qint64 r = 0;
        if (!__builtin_mul_overflow(a.Int, b.Int, &r)) {
            return TOraNumber::FromInt(r);
        }
    }
    if (NumBinary(a, b)) {
        return TOraNumber::FromBinary(a.ToDouble() * b.ToDouble());
    }
    return TOraNumber::FromDecimal(TDecimal::Mul(a.ToDecimal(), b.ToDecimal()));
}

TOraNumber DivOraNumbers(const TOraNumber &a, const TOraNumber &b)
{
    if (NumBinary(a, b)) {
        return TOraNumber::FromBinary(a.ToDouble() / b.ToDouble());
    }
    if (b.IsZero()) {
        ThrowOra(1476);
    }
    if (a.IsInt && b.IsInt && b.Int != -1 && a.Int % b.Int == 0) {
        return TOraNumber::FromInt(a.Int / b.Int);
    }
    return TOraNumber::FromDecimal(TDecimal::Div(a.ToDecimal(), b.ToDecimal()));
}

TOraNumber NegOraNumber(const TOraNumber &a)
{
    if (a.IsInt && a.Int != INT64_MIN) {
        return TOraNumber::FromInt(-a.Int);
    }
    if (!a.IsInt && a.IsBinary) {
        return TOraNumber::FromBinary(-a.Dbl);
    }
    return TOraNumber::FromDecimal(a.ToDecimal().Negated());
}

int CompareOraNumbers(const TOraNumber &a, const TOraNumber &b)
{
    if (a.IsInt && b.IsInt) {
        return a.Int < b.Int ? -1 : a.Int > b.Int ? 1 : 0;
    }
    if (NumBinary(a, b)) {
        const double x = a.ToDouble();
        const double y = b.ToDouble();
        return x < y ? -1 : x > y ? 1 : 0;
    }
    return TDecimal::Compare(a.ToDecimal(), b.ToDecimal());
}

bool TryParseOraNumber(const QString &textIn, TOraNumber &value, QChar decimalChar)
{
    // The common case: a plain integer of up to 18 digits.
    const QStringView text = QStringView(textIn).trimmed();
    const qsizetype n = text.size();
    if (n > 0 && n <= 18) {
        qsizetype i = 0;
        bool negative = false;
        if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
            negative = text[0] == QLatin1Char('-');
            i = 1;
        }
        if (i < n) {
            qint64 v = 0;
            qsizetype j = i;
            while (j < n && text[j].unicode() >= '0' && text[j].unicode() <= '9') {
                v = v * 10 + (text[j].unicode() - '0');
                ++j;
            }
            if (j == n) {
                value = TOraNumber::FromInt(negative ? -v : v);
                return true;
            }
        }
    }
    TDecimal d;
    if (!TDecimal::Parse(text, &d, decimalChar, true)) {
        return false;
    }
    value = TOraNumber::FromDecimal(d);
    return true;
}

TOraNumber ParseOraNumberLiteral(const QString &text)
{
    TDecimal d;
    if (!TDecimal::Parse(text, &d)) {
        ThrowOra(1722);
    }
    return TOraNumber::FromDecimal(d);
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
    const TDecimal x = value.IsInt || !value.IsBinary ? value.ToDecimal() : TDecimal::FromDouble(value.Dbl, 15);
    if (x.IsZero()) {
        return d;
    }
    d.Negative = x.IsNegative();
    d.Digits = x.Digits();
    d.Exponent = x.Exponent();
    return d;
}

TOraNumber OraNumberFromDigits(const TDecimalDigits &d)
{
    if (d.Digits.isEmpty()) {
        return TOraNumber::FromInt(0);
    }
    TDecimal x;
    if (!TDecimal::Parse(QStringLiteral("0.%1e%2").arg(d.Digits).arg(d.Exponent), &x)) {
        return TOraNumber::FromInt(0);
    }
    return TOraNumber::FromDecimal(d.Negative ? x.Negated() : x);
}

QString FormatOraNumber(const TOraNumber &value, QChar decimalChar)
{
    if (value.IsInt) {
        return QString::number(value.Int);
    }
    if (value.IsBinary) {
        if (std::isnan(value.Dbl)) {
            return QStringLiteral("Nan");
        }
        if (std::isinf(value.Dbl)) {
            return value.Dbl < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
        }
        const double magnitude = std::fabs(value.Dbl);
        if (magnitude >= 1e126 || (magnitude != 0.0 && magnitude < 1e-130)) {
            return BinaryScientificText(value.Dbl, decimalChar);
        }
        return TDecimal::FromDouble(value.Dbl, 15).ToText(decimalChar, false);
    }
    return value.Dec.ToText(decimalChar, false);
}

QString BinaryScientificText(double value, QChar decimalChar, int digits)
{
    // Oracle's form: up to 15 significant digits, at least one after the point, a signed
    // exponent of at least three digits (1.0E+127, 2.718281828459E-210)
    if (!std::isfinite(value)) {
        return std::isnan(value) ? QStringLiteral("Nan") : value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
    }
    const QString text = QString::number(value, 'e', digits - 1);  // -d.ddddddddddddddde+xxx
    const qsizetype e = text.indexOf(QLatin1Char('e'));
    QString mantissa = text.left(e);
    const int exponent = text.mid(e + 1).toInt();
    while (mantissa.endsWith(QLatin1Char('0')) && !mantissa.endsWith(QLatin1String(".0"))) {
        mantissa.chop(1);
    }
    mantissa.replace(QLatin1Char('.'), decimalChar);
    return mantissa + QLatin1Char('E') + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1").arg(std::abs(exponent), 3, 10, QLatin1Char('0'));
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
    if (value.IsInt && scale >= 0) {
        return value;
    }
    if (!value.IsInt && value.IsBinary) {
        if (!std::isfinite(value.Dbl) || std::fabs(value.Dbl) >= 1e126) {
            return value;  // beyond NUMBER's range a double is whole: it stays as it is
        }
        if (std::fabs(value.Dbl) < 1e-130) {
            return TOraNumber::FromBinary(0.0);
        }
        const TDecimal d = TDecimal::FromDouble(value.Dbl, 15);
        return TOraNumber::FromDecimal(round ? d.Round(scale) : d.Trunc(scale));
    }
    const TDecimal d = value.ToDecimal();
    return TOraNumber::FromDecimal(round ? d.Round(scale) : d.Trunc(scale));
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

TOraNumber CoerceToNumberType(const TOraNumber &valueIn, int precision, int scale)
{
    const TOraNumber value = !valueIn.IsInt && valueIn.IsBinary ? TOraNumber::FromBinaryToNumber(valueIn.Dbl) : valueIn;
    if (precision < 0 && scale < 0) {
        return value;
    }
    if (value.IsInfiniteDecimal()) {
        // A declared precision refuses an infinity; a scale alone keeps it.
        if (precision > 0) {
            ThrowOra(1438);
        }
        return value;
    }
    const int s = scale == -1 ? 0 : scale;
    TOraNumber r = RoundOraNumber(value, s);
    if (precision > 0) {
        if (r.IsInt) {
            // digits of the integer against precision - s
            const int allowed = precision - s;
            const quint64 a = r.Int < 0 ? quint64(0) - quint64(r.Int) : quint64(r.Int);
            int digits = 0;
            for (quint64 v = a; v != 0; v /= 10) {
                ++digits;
            }
            if (a != 0 && digits > allowed) {
                ThrowOra(1438);
            }
        } else {
            const TDecimal d = r.ToDecimal();
            if (!d.IsZero() && d.Exponent() > precision - s) {
                ThrowOra(1438);
            }
        }
    }
    return r;
}

} // namespace engine
