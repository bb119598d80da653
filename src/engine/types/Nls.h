#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace engine {

// The NLS settings of one session. Conversions between text and dates or numbers that have no
// explicit format use them; ALTER SESSION SET changes them through Set().
struct TNlsSettings {
    QString Language = QStringLiteral("AMERICAN");
    QString Territory = QStringLiteral("AMERICA");
    QString Currency = QStringLiteral("$");
    QString IsoCurrency = QStringLiteral("AMERICA");
    QString NumericCharacters = QStringLiteral(".,"); // decimal character, then group separator
    QString Calendar = QStringLiteral("GREGORIAN");
    QString DateFormat = QStringLiteral("DD-MON-RR");
    QString DateLanguage = QStringLiteral("AMERICAN");
    QString Sort = QStringLiteral("BINARY");
    QString TimeFormat = QStringLiteral("HH.MI.SSXFF AM");
    QString TimestampFormat = QStringLiteral("DD-MON-RR HH.MI.SSXFF AM");
    QString TimeTzFormat = QStringLiteral("HH.MI.SSXFF AM TZR");
    QString TimestampTzFormat = QStringLiteral("DD-MON-RR HH.MI.SSXFF AM TZR");
    QString DualCurrency = QStringLiteral("$");
    QString Comp = QStringLiteral("BINARY");
    QString LengthSemantics = QStringLiteral("BYTE");
    QString NcharConvExcp = QStringLiteral("FALSE");
    // Session time zone as ALTER SESSION SET TIME_ZONE gives it: "+02:00", "-05:30" or a region
    // name ("Europe/Berlin"). Empty means the operating system's zone of this machine.
    QString TimeZone;

    // ALTER SESSION SET <name> = <value>: name is case-insensitive ("NLS_DATE_FORMAT",
    // "TIME_ZONE", "NLS_LANGUAGE", ...). Returns false with an "ORA-nnnnn: text" message for an
    // unknown name or an invalid value (ORA-02248 / ORA-12705 / ORA-01882 as Oracle reports them).
    bool Set(const QString &name, const QString &value, QString *error = nullptr);
    // The current value of a parameter by name; a null string for an unknown name.
    QString Get(const QString &name) const;
    // The NLS parameters as (name, value) pairs in Oracle's order (NLS_LANGUAGE ... NLS_NCHAR_CONV_EXCP).
    QList<QPair<QString, QString>> Parameters() const;

    QChar DecimalChar() const;
    QChar GroupChar() const;

    // The session time zone's offset in minutes east of UTC at the given UTC time (seconds since
    // the epoch), and its name as SESSIONTIMEZONE reports it ("+02:00" or the region name).
    int TimeZoneOffsetMinutes(qint64 utcSecs) const;
    QString SessionTimeZoneName() const;
};

} // namespace engine
