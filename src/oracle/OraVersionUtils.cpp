#include "oracle/OraVersionUtils.h"

#include <QStringList>

std::int64_t OracleVersionToInt(const TOracleVersion &Version)
{
    std::int64_t result = 0;
    for (std::uint8_t part : Version) {
        result = result * 100 + part;
    }
    return result;
}

int CompareOracleVersion(const TOracleVersion &A, const TOracleVersion &B)
{
    const std::int64_t a = OracleVersionToInt(A);
    const std::int64_t b = OracleVersionToInt(B);
    if (a < b) {
        return -1;
    }
    return a > b ? 1 : 0;
}

bool OracleVersionAtLeast(const TOracleVersion &Version, const TOracleVersion &Minimum)
{
    return CompareOracleVersion(Version, Minimum) >= 0;
}

QString OracleVersionToStr(const TOracleVersion &Version)
{
    QStringList parts;
    for (std::uint8_t part : Version) {
        parts << QString::number(part);
    }
    return parts.join(QLatin1Char('.'));
}

TOracleVersion ParseOracleVersion(const QString &Text)
{
    TOracleVersion result = OracleVersionUnknown;
    const QString text = Text.trimmed();
    qsizetype pos = 0;
    for (auto &part : result) {
        while (pos < text.size() && !(text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9'))) {
            ++pos;
        }
        if (pos >= text.size()) {
            break;
        }
        unsigned value = 0;
        while (pos < text.size() && text[pos] >= QLatin1Char('0') && text[pos] <= QLatin1Char('9')) {
            value = (value * 10 + unsigned(text[pos].unicode() - '0')) & 0xFFFFu;
            ++pos;
        }
        part = std::uint8_t(value & 0xFFu);
    }
    return result;
}
