#include "dac/OciApi.h"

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

QString DecodeDate(const ub1 *dat)
{
    const int year = (int(dat[0]) - 100) * 100 + (int(dat[1]) - 100);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(year, 4, 10, QLatin1Char('0'))
        .arg(int(dat[2]), 2, 10, QLatin1Char('0'))
        .arg(int(dat[3]), 2, 10, QLatin1Char('0'))
        .arg(int(dat[4]) - 1, 2, 10, QLatin1Char('0'))
        .arg(int(dat[5]) - 1, 2, 10, QLatin1Char('0'))
        .arg(int(dat[6]) - 1, 2, 10, QLatin1Char('0'));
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
