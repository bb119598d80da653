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
