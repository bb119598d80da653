#include "dac/OciApi.h"

#include <cstdio>

namespace oci {

QString DecodeNumber(const ub1 *vnu)
{
    const int length = vnu[0];
    const ub1 *number = vnu + 1;
    if (length == 0) {
        return QStringLiteral("0");
    }
    if (length == 1 && number[0] == 0x80) {
        return QStringLiteral("0");
    }
    if (length == 1 && number[0] == 0x00) {
        return QStringLiteral("-~");
    }
    if (length == 2 && number[0] == 0xFF && number[1] == 0x65) {
        return QStringLiteral("~");
    }
    const bool positive = (number[0] & 0x80) != 0;
    const int exponent = positive ? (number[0] & 0x7F) - 65 : ((~number[0]) & 0x7F) - 65;
    // Base-100 digits, most significant first; a negative number may end with 102.
    QString digits;
    for (int i = 1; i < length; ++i) {
        int d = number[i];
        if (!positive && d == 102) {
            break;
        }
        d = positive ? d - 1 : 101 - d;
        digits += QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    }
    // The decimal point sits after (exponent + 1) pairs.
    int point = (exponent + 1) * 2;
    if (point <= 0) {
        digits = QString(-point, u'0') + digits;
        point = 0;
    } else if (point > digits.size()) {
        digits += QString(point - digits.size(), u'0');
    }
    QString whole = digits.left(point);
    QString fraction = digits.mid(point);
    while (whole.startsWith(u'0')) {
        whole.remove(0, 1);
    }
    while (fraction.endsWith(u'0')) {
        fraction.chop(1);
    }
    if (whole.isEmpty()) {
        whole = QStringLiteral("0");
    }
    QString text = fraction.isEmpty() ? whole : whole + u'.' + fraction;
    if (!positive && text != u"0") {
        text.prepend(u'-');
    }
    return text;
}

int DecodeNumberValue(const ub1 *vnu, qint64 &whole, double &real)
{
    const int length = vnu[0];
    const ub1 *number = vnu + 1;
    if (length == 0 || (length == 1 && number[0] == 0x80)) {
        whole = 0;
        return 1;
    }
    if (length < 2 || length > 21) {
        return 0;  // negative infinity, or no NUMBER
    }
    const bool positive = (number[0] & 0x80) != 0;
    if (positive && number[0] == 0xFF) {
        return 0;  // positive infinity
    }
    const int exponent = positive ? (number[0] & 0x7F) - 65 : ((~number[0]) & 0x7F) - 65;
    quint64 mantissa = 0;
    int pairs = 0;
    for (int i = 1; i < length; ++i) {
        int d = number[i];
        if (!positive && d == 102) {
            break;
        }
        d = positive ? d - 1 : 101 - d;
        if (d < 0 || d > 99 || pairs == 9) {
            return 0;  // more than 18 digits: the text decides
        }
        mantissa = mantissa * 100 + quint64(d);
        ++pairs;
    }
    // value = mantissa x 10^exp10, the mantissa without trailing zeros
    int exp10 = 2 * (exponent + 1 - pairs);
    if (mantissa == 0) {
        whole = 0;
        return 1;
    }
    while (mantissa % 10 == 0) {
        mantissa /= 10;
        ++exp10;
    }
    int digits = 0;
    for (quint64 m = mantissa; m != 0; m /= 10) {
        ++digits;
    }
    static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                        1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                        1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    if (exp10 >= 0) {
        if (digits + exp10 > 18) {
            return 0;
        }
        qint64 value = qint64(mantissa);
        for (int i = 0; i < exp10; ++i) {
            value *= 10;
        }
        whole = positive ? value : -value;
        return 1;
    }
    if (digits > 15 || -exp10 > 22) {
        return 0;
    }
    // Both operands are exact doubles, so the one division is correctly rounded, as the
    // conversion of the decimal text is.
    const double value = double(mantissa) / powers[-exp10];
    real = positive ? value : -value;
    return 2;
}

namespace {

// The digits of a decimal text without sign, point and leading or trailing zeros, with the
// decimal exponent: value = 0.digits x 10^exponent. False for text that is no number.
bool OciSplitDecimal(const QString &text, bool &negative, QByteArray &digits, int &exponent)
{
    const QByteArray s = text.trimmed().toLatin1();
    negative = false;
    digits.clear();
    int i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    int point = -1;
    int exp10 = 0;
    bool any = false;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any = true;
        } else if (c == '.' && point < 0) {
            point = int(digits.size());
        } else if ((c == 'e' || c == 'E') && any) {
            bool ok = false;
            exp10 = s.mid(i + 1).toInt(&ok);
            if (!ok) {
                return false;
            }
            break;
        } else {
            return false;
        }
    }
    if (!any) {
        return false;
    }
    if (point < 0) {
        point = int(digits.size());
    }
    int lead = 0;
    while (lead < digits.size() && digits[lead] == '0') {
        ++lead;
    }
    digits = digits.mid(lead);
    point -= lead;
    while (digits.endsWith('0')) {
        digits.chop(1);
    }
    exponent = point + exp10;
    return true;
}

} // namespace

int SignificantDigits(const QString &decimal)
{
    bool negative = false;
    QByteArray digits;
    int exponent = 0;
    return OciSplitDecimal(decimal, negative, digits, exponent) ? int(digits.size()) : 1000;
}

QByteArray EncodeNumber(const QString &decimal)
{
    bool negative = false;
    QByteArray digits;
    int exponent = 0;
    if (!OciSplitDecimal(decimal, negative, digits, exponent)) {
        return QByteArray();
    }
    QByteArray vnu(22, '\0');
    if (digits.isEmpty()) {
        vnu[0] = 1;
        vnu[1] = char(0x80);  // zero
        return vnu;
    }
    // Base-100 digits: the point must fall between two pairs.
    if (exponent % 2 != 0) {
        digits.prepend('0');
        ++exponent;
    }
    if (digits.size() % 2 != 0) {
        digits += '0';
    }
    if (digits.size() > 40) {
        return QByteArray();  // more digits than NUMBER keeps
    }
    const int exp100 = exponent / 2 - 1;
    if (exp100 > 62 || exp100 < -65) {
        return QByteArray();
    }
    int length = 1;
    vnu[1] = char(negative ? 0x3E - exp100 : 0xC1 + exp100);
    for (int i = 0; i < digits.size(); i += 2) {
        const int pair = (digits[i] - '0') * 10 + (digits[i + 1] - '0');
        vnu[++length] = char(negative ? 101 - pair : pair + 1);
    }
    if (negative && length < 21) {
        vnu[++length] = char(102);
    }
    vnu[0] = char(length);
    return vnu;
}

int FormatDate(const ub1 *dat, char *out)
{
    const int year = (int(dat[0]) - 100) * 100 + (int(dat[1]) - 100);
    return std::snprintf(out, 32, "%04d-%02d-%02d %02d:%02d:%02d", year, int(dat[2]), int(dat[3]),
                         int(dat[4]) - 1, int(dat[5]) - 1, int(dat[6]) - 1);
}

QString DecodeDate(const ub1 *dat)
{
    char text[32];
    const int length = FormatDate(dat, text);
    return QString::fromLatin1(text, length);
}

void EncodeDate(int year, int month, int day, int hour, int minute, int second, ub1 *dat)
{
    dat[0] = ub1(year / 100 + 100);
    dat[1] = ub1(year % 100 + 100);
    dat[2] = ub1(month);
    dat[3] = ub1(day);
    dat[4] = ub1(hour + 1);
    dat[5] = ub1(minute + 1);
    dat[6] = ub1(second + 1);
}

} // namespace oci
