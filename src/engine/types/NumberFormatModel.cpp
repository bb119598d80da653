// Oracle number format models: TO_CHAR(number, fmt) and TO_NUMBER(text, fmt).

#include "engine/types/FormatCache.h"
#include "engine/types/FormatModel.h"
#include "engine/types/Nls.h"
#include "engine/types/OraError.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdio>

namespace engine {

// Number format models ------------------------------------------------------------------------

std::shared_ptr<const TNumberFormatModel> TNumberFormatModel::Get(const QString &format)
{
    static TFormatCache<TNumberFormatModel> cache;
    if (auto cached = cache.Get(format)) {
        return cached;
    }
    auto result = std::make_shared<TNumberFormatModel>();
    TModel &m = result->FModel;
    const QString f = format.toUpper();
    const int n = f.size();
    int i = 0;
    bool digitsSeen = false;
    bool afterDecimal = false;
    auto invalid = []() { ThrowOra(1481); };
    if (n == 0 || n > 63) {
        invalid();
    }
    {
        // Hexadecimal: [FM]0...0X...X, the zeros padding the result to the model's width.
        static const QRegularExpression hexRe(QStringLiteral("^(FM)?(0*)(X+)$"));
        const auto hm = hexRe.match(f);
        if (hm.hasMatch()) {
            m.FillMode = !hm.captured(1).isEmpty();
            m.HexZeroPad = !hm.captured(2).isEmpty();
            m.Hex = int(hm.captured(2).size() + hm.captured(3).size());
            m.HexUpper = format.endsWith(QLatin1Char('X'));
            cache.Put(format, result);
            return result;
        }
    }
    while (i < n) {
        const QChar c = f[i];
        if (f.mid(i, 2) == QLatin1String("FM")) {
            m.FillMode = true;
            i += 2;
            continue;
        }
        if (f.mid(i, 2) == QLatin1String("TM")) {
            m.Tm = true;
            i += 2;
            if (i < n && f[i] == QLatin1Char('9')) {
                ++i;
            } else if (i < n && f[i] == QLatin1Char('E')) {
                m.TmExponent = true;
                ++i;
            }
            if (i != n) {
                invalid();
            }
            continue;
        }
        if (f.mid(i, 2) == QLatin1String("RN")) {
            m.Roman = true;
            m.RomanUpper = format[i] == QLatin1Char('R');
            i += 2;
            continue;
        }
        if (f.mid(i, 4) == QLatin1String("EEEE")) {
            if (!digitsSeen || m.Exponent) {
                invalid();
            }
            m.Exponent = true;
            i += 4;
            continue;
        }
        if (f.mid(i, 2) == QLatin1String("MI")) {
            if (i + 2 != n) {
                invalid();
            }
            m.TrailingMinus = true;
            i += 2;
            continue;
        }
        if (f.mid(i, 2) == QLatin1String("PR")) {
            if (i + 2 != n) {
                invalid();
            }
            m.Brackets = true;
            i += 2;
            continue;
        }
        switch (c.unicode()) {
        case '9':
        case '0':
            if (m.Exponent || m.Hex) {
                invalid();
            }
            digitsSeen = true;
            if (afterDecimal) {
                m.FracDigits++;
                if (c == QLatin1Char('0')) {
                    m.LastFracZero = m.FracDigits;
                }
            } else {
                if (c == QLatin1Char('0') && m.FirstZero < 0) {
                    m.FirstZero = m.IntDigits;
                }
                m.IntDigits++;
            }
            break;
        case ',':
        case 'G':
            if (afterDecimal || !digitsSeen) {
                // A group separator may not come first or after the decimal point.
                if (afterDecimal) {
                    invalid();
                }
            }
            m.GroupPositions.append(m.IntDigits);
            m.GroupIsG = c == QLatin1Char('G');
            break;
        case '.':
        case 'D':
            if (m.HasDecimal) {
                invalid();
            }
            m.HasDecimal = true;
            m.DecimalIsD = c == QLatin1Char('D');
            afterDecimal = true;
            break;
        case '$':
            if (m.Dollar) {
                invalid();
            }
            m.Dollar = true;
            break;
        case 'L':
            m.Currency = true;
            break;
        case 'C':
            m.IsoCurrency = true;
            break;
        case 'U':
            m.Currency = true;
            break;
        case 'S':
            if (i == 0 || (i == 2 && m.FillMode)) {
                m.LeadingSign = true;
            } else if (i == n - 1) {
                m.TrailingSign = true;
            } else {
                invalid();
            }
            break;
        case 'B':
            m.Blank = true;
            break;
        case 'V':
            if (m.HasDecimal) {
                invalid();
            }
            m.Multiply = 0;
            // Digits after V count as the multiplier.
            {
                int k = i + 1;
                int count = 0;
                while (k < n && (f[k] == QLatin1Char('9') || f[k] == QLatin1Char('0'))) {
                    ++count;
                    ++k;
                }
                m.Multiply = count;
                i = k;
                continue;
            }
        case 'X':
            invalid(); // X only as a whole model (handled above)
            break;
        default:
            invalid();
        }
        ++i;
    }
    if (m.Hex && (m.IntDigits > 0 || m.HasDecimal || m.Exponent)) {
        invalid();
    }
    if (m.Tm && (m.IntDigits > 0 || m.HasDecimal)) {
        invalid();
    }
    cache.Put(format, result);
    return result;
}

namespace {

QString NfRoman(qint64 value, bool upper)
{
    static const struct {
        int Value;
        const char *Text;
    } table[] = {{1000, "M"}, {900, "CM"}, {500, "D"}, {400, "CD"}, {100, "C"}, {90, "XC"},
                 {50, "L"},   {40, "XL"},  {10, "X"},  {9, "IX"},   {5, "V"},   {4, "IV"}, {1, "I"}};
    QString out;
    for (const auto &row : table) {
        while (value >= row.Value) {
            out += QLatin1String(row.Text);
            value -= row.Value;
        }
    }
    return upper ? out : out.toLower();
}

} // namespace

QString TNumberFormatModel::Format(const TOraNumber &valueIn, const TNlsSettings &nls) const
{
    const TModel &m = FModel;
    TOraNumber value = valueIn;
    if (m.Tm) {
        if (value.IsInfiniteDecimal()) {
            return FormatOraNumber(value, nls.DecimalChar());
        }
        if (value.IsBinary && !value.IsInt && std::isfinite(value.Dbl) &&
            (std::fabs(value.Dbl) >= 1e126 || (value.Dbl != 0.0 && std::fabs(value.Dbl) < 1e-130))) {
            // a binary double beyond NUMBER's range: every digit the double carries
            return BinaryScientificText(value.Dbl, nls.DecimalChar(), 17);
        }
        // TM9 (and TM) turn scientific when the decimal text would pass 64 characters
        const QString plain = m.TmExponent ? QString() : FormatOraNumber(value, nls.DecimalChar());
        if (m.TmExponent || plain.size() > 64) {
            const TDecimalDigits d = DecimalDigitsOf(value);
            if (d.Digits.isEmpty()) {
                return QStringLiteral("0E+00");
            }
            QString s = (d.Negative ? QStringLiteral("-") : QString()) + d.Digits.left(1);
            if (d.Digits.size() > 1) {
                s += nls.DecimalChar() + d.Digits.mid(1);
            }
            const int exp = d.Exponent - 1;
            return s + QStringLiteral("E%1%2").arg(exp < 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(exp), 2, 10, QLatin1Char('0'));
        }
        return plain;
    }
    if (m.Roman) {
        if (value.IsInfiniteDecimal()) {
            return QString(15, QLatin1Char('#'));
        }
        const TOraNumber r = RoundOraNumber(value, 0);
        const qint64 v = r.IsInt ? r.Int : qint64(r.Dbl);
        if (v < 1 || v > 3999) {
            return QString(15, QLatin1Char('#'));
        }
        const QString s = NfRoman(v, m.RomanUpper);
        return m.FillMode ? s : s.rightJustified(15, QLatin1Char(' '));
    }
    if (m.Hex) {
        if (value.IsInfiniteDecimal()) {
            return QString(m.Hex + 1, QLatin1Char('#'));
        }
        const TOraNumber r = RoundOraNumber(value, 0);
        if (r.IsNegative() || (!r.IsInt && r.Dbl > 1.8e19)) {
            return QString(m.Hex + 1, QLatin1Char('#'));
        }
        const quint64 v = r.IsInt ? quint64(r.Int) : quint64(r.Dbl);
        QString s = QString::number(v, 16);
        if (m.HexUpper) {
            s = s.toUpper();
        }
        if (s.size() > m.Hex) {
            return QString(m.Hex + 1, QLatin1Char('#'));
        }
        if (m.HexZeroPad) {
            s = s.rightJustified(m.Hex, QLatin1Char('0'));
        } else if (!m.FillMode) {
            s = s.rightJustified(m.Hex, QLatin1Char(' '));
        }
        return s;
    }
    const QChar decimalChar = m.DecimalIsD ? nls.DecimalChar() : QLatin1Char('.');
    const QChar groupChar = m.GroupIsG ? nls.GroupChar() : QLatin1Char(',');
    QString currency;
    if (m.Dollar) {
        currency = QStringLiteral("$");
    } else if (m.Currency) {
        currency = nls.Currency;
    } else if (m.IsoCurrency) {
        currency = QStringLiteral("USD");
    }
    const bool hasSignSlot = !(m.LeadingSign || m.TrailingSign || m.TrailingMinus || m.Brackets);
    int width = m.IntDigits + m.Multiply + m.GroupPositions.size() + (m.HasDecimal ? 1 + m.FracDigits : 0) + currency.size();
    if (m.Exponent) {
        width = m.IntDigits + (m.HasDecimal ? 1 + m.FracDigits : 0) + 4 + currency.size();
    }
    width += (hasSignSlot || m.LeadingSign || m.TrailingSign || m.TrailingMinus) ? 1 : 2;
    auto overflow = [&]() { return QString(width, QLatin1Char('#')); };
    if (value.IsInfiniteDecimal()) {
        return overflow();  // no digit model holds an infinity
    }
    if (!m.Exponent && !value.IsInt && value.IsBinary && (!std::isfinite(value.Dbl) || std::fabs(value.Dbl) >= 1e126)) {
        return overflow();  // a double beyond NUMBER's range has more digits than any model
    }

    if (m.Multiply > 0) {
        double mul = 1;
        for (int k = 0; k < m.Multiply; ++k) {
            mul *= 10;
        }
        if (value.IsInt && std::abs(value.Int) < TOraNumber::MaxExactInt / qint64(mul)) {
            value = TOraNumber::FromInt(value.Int * qint64(mul));
        } else {
            value = TOraNumber::FromDouble(value.ToDouble() * mul);
        }
    }
    const bool negative = value.IsNegative();
    QString body;
    if (m.Exponent) {
        const double d = std::fabs(value.ToDouble());
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*E", m.FracDigits, d);
        QString s = QString::fromLatin1(buf);
        // C writes at least two exponent digits, as Oracle does.
        s.replace(QLatin1Char('.'), decimalChar);
        if (!m.HasDecimal) {
            s.remove(decimalChar);
        }
        body = s;
    } else {
        const int intDigits = m.IntDigits + m.Multiply;
        const TOraNumber rounded = RoundOraNumber(value, m.FracDigits);
        TDecimalDigits d = DecimalDigitsOf(rounded);
        QString intPart;
        QString fracPart;
        if (!d.Digits.isEmpty()) {
            if (d.Exponent > 0) {
                intPart = d.Digits.left(d.Exponent);
                if (intPart.size() < d.Exponent) {
                    intPart += QString(d.Exponent - intPart.size(), QLatin1Char('0'));
                }
                fracPart = d.Digits.mid(d.Exponent);
            } else {
                fracPart = QString(-d.Exponent, QLatin1Char('0')) + d.Digits;
            }
        }
        fracPart = fracPart.leftJustified(m.FracDigits, QLatin1Char('0')).left(m.FracDigits);
        if (intPart.size() > intDigits) {
            return overflow();
        }
        if (intPart.isEmpty() && intDigits > 0 && (m.FracDigits == 0 || (m.FillMode && false))) {
            intPart = QStringLiteral("0");
        }
        if (m.Blank && d.Digits.isEmpty()) {
            return QString(m.FillMode ? 0 : width, QLatin1Char(' '));
        }
        // Integer slotText, right aligned; positions from the first 0 on are zero-filled.
        QString slotText;
        const int lead = intDigits - intPart.size();
        for (int k = 0; k < intDigits; ++k) {
            if (k >= lead) {
                slotText += intPart[k - lead];
            } else if (m.FirstZero >= 0 && k >= m.FirstZero) {
                slotText += QLatin1Char('0');
            } else {
                slotText += QLatin1Char(' ');
            }
        }
        QString intText;
        int g = 0;
        for (int k = 0; k <= intDigits; ++k) {
            while (g < m.GroupPositions.size() && m.GroupPositions[g] == k) {
                const bool digitBefore = k > 0 && slotText[k - 1] != QLatin1Char(' ');
                intText += digitBefore ? groupChar : QLatin1Char(' ');
                ++g;
            }
            if (k < intDigits) {
                intText += slotText[k];
            }
        }
        intText = intText.trimmed();
        if (m.FillMode && m.FracDigits > 0) {
            // FM drops trailing zeros standing in 9 positions.
            int keep = fracPart.size();
            while (keep > qMax(0, m.LastFracZero) && fracPart[keep - 1] == QLatin1Char('0')) {
                --keep;
            }
            fracPart.truncate(keep);
        }
        body = intText + (m.HasDecimal ? QString(decimalChar) + fracPart : QString());
    }
    body = currency + body;
    QString out;
    if (m.Brackets) {
        out = negative ? QLatin1Char('<') + body + QLatin1Char('>') : (m.FillMode ? body : QLatin1Char(' ') + body + QLatin1Char(' '));
    } else if (m.TrailingMinus) {
        out = body + (negative ? QStringLiteral("-") : (m.FillMode ? QString() : QStringLiteral(" ")));
    } else if (m.LeadingSign) {
        out = (negative ? QLatin1Char('-') : QLatin1Char('+')) + body;
    } else if (m.TrailingSign) {
        out = body + (negative ? QLatin1Char('-') : QLatin1Char('+'));
    } else {
        out = (negative ? QStringLiteral("-") : QString()) + body;
    }
    if (!m.FillMode) {
        out = out.rightJustified(width, QLatin1Char(' '));
    }
    return out;
}

TOraNumber TNumberFormatModel::Parse(const QString &textIn, const TNlsSettings &nls) const
{
    const TModel &m = FModel;
    QString text = textIn.trimmed();
    if (m.Hex) {
        bool ok = false;
        const qulonglong v = text.toULongLong(&ok, 16);
        if (!ok || text.size() > m.Hex + (m.HexZeroPad ? 1 : 0)) {
            ThrowOra(1722);
        }
        if (v > quint64(TOraNumber::MaxExactInt)) {
            return TOraNumber::FromDouble(double(v));
        }
        return TOraNumber::FromInt(qint64(v));
    }
    if (m.Tm || m.Roman) {
        return ParseOraNumber(text, nls.DecimalChar());
    }
    bool negative = false;
    if (m.Brackets && text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) {
        negative = true;
        text = text.mid(1, text.size() - 2);
    } else if ((m.TrailingMinus || m.TrailingSign) && (text.endsWith(QLatin1Char('-')) || text.endsWith(QLatin1Char('+')))) {
        negative = text.endsWith(QLatin1Char('-'));
        text.chop(1);
    } else if (text.startsWith(QLatin1Char('-')) || (m.LeadingSign && text.startsWith(QLatin1Char('+')))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1);
    }
    QString currency;
    if (m.Dollar) {
        currency = QStringLiteral("$");
    } else if (m.Currency) {
        currency = nls.Currency;
    } else if (m.IsoCurrency) {
        currency = QStringLiteral("USD");
    }
    if (!currency.isEmpty()) {
        if (text.startsWith(currency)) {
            text = text.mid(currency.size());
        } else if (text.endsWith(currency)) {
            text.chop(currency.size());
        }
    }
    const QChar decimalChar = m.DecimalIsD ? nls.DecimalChar() : QLatin1Char('.');
    const QChar groupChar = m.GroupIsG ? nls.GroupChar() : QLatin1Char(',');
    QString clean;
    int intDigits = 0;
    int fracDigits = 0;
    bool point = false;
    for (int k = 0; k < text.size(); ++k) {
        const QChar c = text[k];
        if (!m.GroupPositions.isEmpty() && c == groupChar && !point) {
            continue;
        }
        if (c == decimalChar && !point && m.HasDecimal) {
            point = true;
            clean += QLatin1Char('.');
            continue;
        }
        if (c.isDigit()) {
            (point ? fracDigits : intDigits)++;
            clean += c;
            continue;
        }
        if (m.Exponent && (c == QLatin1Char('E') || c == QLatin1Char('e') || c == QLatin1Char('+') || c == QLatin1Char('-'))) {
            clean += c;
            continue;
        }
        ThrowOra(1722);
    }
    if (clean.isEmpty() || (!m.Exponent && (intDigits > m.IntDigits + m.Multiply || fracDigits > m.FracDigits))) {
        ThrowOra(1722);
    }
    TOraNumber v = ParseOraNumber(clean);
    if (m.Multiply > 0) {
        double div = 1;
        for (int k = 0; k < m.Multiply; ++k) {
            div *= 10;
        }
        v = TOraNumber::FromDouble(v.ToDouble() / div);
    }
    if (negative) {
        v = v.IsInt ? TOraNumber::FromInt(-v.Int) : TOraNumber::FromDouble(-v.Dbl);
    }
    return v;
}

} // namespace engine
