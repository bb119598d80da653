#include "engine/types/Nls.h"
#include "engine/types/FormatModel.h"

#include "engine/types/OraDateTime.h"
#include "engine/types/OraError.h"

#include <QDateTime>
#include <QTimeZone>

namespace engine {

namespace {

QString NlsStripQuotes(QString value)
{
    value = value.trimmed();
    if (value.size() >= 2 && value.startsWith(QLatin1Char('\'')) && value.endsWith(QLatin1Char('\''))) {
        value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
    }
    return value;
}

} // namespace

bool TNlsSettings::Set(const QString &nameIn, const QString &valueIn, QString *error)
{
    const QString name = nameIn.trimmed().toUpper();
    const QString value = NlsStripQuotes(valueIn);
    auto fail = [&](int code, const QString &msg) {
        if (error) {
            *error = OraErrorText(code, msg);
        }
        return false;
    };
    auto upperValue = value.toUpper();
    if (name == QLatin1String("NLS_DATE_FORMAT")) {
        DateFormat = value;
    } else if (name == QLatin1String("NLS_TIMESTAMP_FORMAT")) {
        TimestampFormat = value;
    } else if (name == QLatin1String("NLS_TIMESTAMP_TZ_FORMAT")) {
        TimestampTzFormat = value;
    } else if (name == QLatin1String("NLS_TIME_FORMAT")) {
        TimeFormat = value;
    } else if (name == QLatin1String("NLS_TIME_TZ_FORMAT")) {
        TimeTzFormat = value;
    } else if (name == QLatin1String("NLS_NUMERIC_CHARACTERS")) {
        if (value.size() != 2 || value[0] == value[1] || value[0].isDigit() || value[1].isDigit() ||
            value[0] == QLatin1Char('+') || value[0] == QLatin1Char('-') || value[0] == QLatin1Char('<') ||
            value[0] == QLatin1Char('>')) {
            return fail(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"));
        }
        NumericCharacters = value;
    } else if (name == QLatin1String("NLS_LANGUAGE")) {
        if (!IsDateLanguage(upperValue)) {
            return fail(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"));
        }
        Language = upperValue;
        DateLanguage = upperValue;
    } else if (name == QLatin1String("NLS_DATE_LANGUAGE")) {
        if (!IsDateLanguage(upperValue)) {
            return fail(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"));
        }
        DateLanguage = upperValue;
    } else if (name == QLatin1String("NLS_TERRITORY")) {
        Territory = upperValue;
    } else if (name == QLatin1String("NLS_CURRENCY")) {
        Currency = value;
    } else if (name == QLatin1String("NLS_ISO_CURRENCY")) {
        IsoCurrency = upperValue;
    } else if (name == QLatin1String("NLS_DUAL_CURRENCY")) {
        DualCurrency = value;
    } else if (name == QLatin1String("NLS_CALENDAR")) {
        Calendar = upperValue;
    } else if (name == QLatin1String("NLS_SORT")) {
        Sort = upperValue;
    } else if (name == QLatin1String("NLS_COMP")) {
        if (upperValue != QLatin1String("BINARY") && upperValue != QLatin1String("LINGUISTIC") &&
            upperValue != QLatin1String("ANSI")) {
            return fail(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"));
        }
        Comp = upperValue;
    } else if (name == QLatin1String("NLS_LENGTH_SEMANTICS")) {
        if (upperValue != QLatin1String("BYTE") && upperValue != QLatin1String("CHAR")) {
            return fail(12705, QStringLiteral("Cannot access NLS data files or invalid environment specified"));
        }
        LengthSemantics = upperValue;
    } else if (name == QLatin1String("NLS_NCHAR_CONV_EXCP")) {
        NcharConvExcp = upperValue;
    } else if (name == QLatin1String("TIME_ZONE")) {
        if (upperValue == QLatin1String("LOCAL")) {
            TimeZone.clear();
        } else if (upperValue == QLatin1String("DBTIMEZONE")) {
            TimeZone = QStringLiteral("+00:00");
        } else {
            int offset = 0;
            if (!ResolveTimeZone(value, QDateTime::currentSecsSinceEpoch(), offset)) {
                return fail(1882, OraMessage(1882));
            }
            if (value.startsWith(QLatin1Char('+')) || value.startsWith(QLatin1Char('-'))) {
                TimeZone = FormatTzOffset(offset);
            } else {
                TimeZone = value;
            }
        }
    } else {
        return fail(2248, QStringLiteral("invalid option for ALTER SESSION"));
    }
    return true;
}

QString TNlsSettings::Get(const QString &nameIn) const
{
    const QString name = nameIn.trimmed().toUpper();
    for (const auto &p : Parameters()) {
        if (p.first == name) {
            return p.second;
        }
    }
    if (name == QLatin1String("TIME_ZONE")) {
        return SessionTimeZoneName();
    }
    return QString();
}

QList<QPair<QString, QString>> TNlsSettings::Parameters() const
{
    return {
        {QStringLiteral("NLS_LANGUAGE"), Language},
        {QStringLiteral("NLS_TERRITORY"), Territory},
        {QStringLiteral("NLS_CURRENCY"), Currency},
        {QStringLiteral("NLS_ISO_CURRENCY"), IsoCurrency},
        {QStringLiteral("NLS_NUMERIC_CHARACTERS"), NumericCharacters},
        {QStringLiteral("NLS_CALENDAR"), Calendar},
        {QStringLiteral("NLS_DATE_FORMAT"), DateFormat},
        {QStringLiteral("NLS_DATE_LANGUAGE"), DateLanguage},
        {QStringLiteral("NLS_SORT"), Sort},
        {QStringLiteral("NLS_TIME_FORMAT"), TimeFormat},
        {QStringLiteral("NLS_TIMESTAMP_FORMAT"), TimestampFormat},
        {QStringLiteral("NLS_TIME_TZ_FORMAT"), TimeTzFormat},
        {QStringLiteral("NLS_TIMESTAMP_TZ_FORMAT"), TimestampTzFormat},
        {QStringLiteral("NLS_DUAL_CURRENCY"), DualCurrency},
        {QStringLiteral("NLS_COMP"), Comp},
        {QStringLiteral("NLS_LENGTH_SEMANTICS"), LengthSemantics},
        {QStringLiteral("NLS_NCHAR_CONV_EXCP"), NcharConvExcp},
    };
}

QChar TNlsSettings::DecimalChar() const
{
    return NumericCharacters.size() >= 1 ? NumericCharacters[0] : QLatin1Char('.');
}

QChar TNlsSettings::GroupChar() const
{
    return NumericCharacters.size() >= 2 ? NumericCharacters[1] : QLatin1Char(',');
}

int TNlsSettings::TimeZoneOffsetMinutes(qint64 utcSecs) const
{
    if (TimeZone.isEmpty()) {
        return QTimeZone::systemTimeZone().offsetFromUtc(QDateTime::fromSecsSinceEpoch(utcSecs, Qt::UTC)) / 60;
    }
    int offset = 0;
    if (ResolveTimeZone(TimeZone, utcSecs, offset)) {
        return offset;
    }
    return 0;
}

QString TNlsSettings::SessionTimeZoneName() const
{
    if (TimeZone.isEmpty()) {
        return FormatTzOffset(TimeZoneOffsetMinutes(QDateTime::currentSecsSinceEpoch()));
    }
    return TimeZone;
}

} // namespace engine
