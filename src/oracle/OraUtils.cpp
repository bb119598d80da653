#include "oracle/OraUtils.h"

#include "core/CharCase.h"
#include "dac/OraField.h"
#include "dac/OraQuery.h"

#include <QLocale>

#include <cmath>

namespace {

const char *const OraUtilsObjectTypeTexts[] = {
    "FUNCTION", "OPERATOR", "PACKAGE", "PACKAGE BODY", "PROCEDURE", "PUBLIC SYNONYM",
    "MATERIALIZED VIEW", "SEQUENCE", "SYNONYM", "TABLE", "TRIGGER", "TYPE", "TYPE BODY", "VIEW",
    "TABLESPACE"};

bool OraUtilsIsNull(const std::optional<QVariant> &V)
{
    return !V || !V->isValid() || V->isNull();
}

} // namespace

QString OraObjectTypeText(TOraObjectType Kind)
{
    return Kind < ootUnknown ? QString::fromLatin1(OraUtilsObjectTypeTexts[Kind]) : QString();
}

TOraObjectType StrToOraObjectType(const QString &Owner, const QString &ObjectType)
{
    TOraObjectType result = ootUnknown;
    for (int i = 0; i < int(ootUnknown); ++i) {
        if (ObjectType == QLatin1String(OraUtilsObjectTypeTexts[i])) {
            result = TOraObjectType(i);
            break;
        }
    }
    if (ObjectType == QLatin1String("SYNONYM")) {
        result = Owner == QLatin1String("PUBLIC") ? ootPublicSynonym : ootSynonym;
    }
    return result;
}

QString GetDataTypeText(const TDataTypeRowReader &Row)
{
    const auto type = Row(QStringLiteral("TYPE"));
    const auto precision = Row(QStringLiteral("PRECISION"));
    const auto scale = Row(QStringLiteral("SCALE"));
    QString result = OraUtilsIsNull(type) ? QString() : type->toString();
    if (result == QLatin1String("NUMBER")) {
        // As the dictionary gives it: NUMBER, INTEGER (scale 0 without a precision),
        // NUMBER(*, s) (a scale without a precision), NUMBER(p, s).
        if (OraUtilsIsNull(precision)) {
            if (!OraUtilsIsNull(scale)) {
                result = scale->toLongLong() == 0
                             ? QStringLiteral("INTEGER")
                             : QStringLiteral("NUMBER(*, ") + scale->toString() + QLatin1Char(')');
            }
        } else {
            result = QStringLiteral("NUMBER(") + precision->toString();
            if (!OraUtilsIsNull(scale)) {
                result += QStringLiteral(", ") + scale->toString();
            }
            result += QLatin1Char(')');
        }
        return result;
    }
    if (result == QLatin1String("FLOAT")) {
        return OraUtilsIsNull(precision) ? result
                                         : QStringLiteral("FLOAT(") + precision->toString() + QLatin1Char(')');
    }
    if (result == QLatin1String("REF CURSOR")) {
        return QStringLiteral("SYS_REFCURSOR");
    }
    if (result == QLatin1String("RAW") || result == QLatin1String("UROWID")) {
        // Their size in bytes; a row without one (a PL/SQL argument) keeps the bare name.
        const auto length = Row(QStringLiteral("LENGTH"));
        const qint64 len = OraUtilsIsNull(length) ? 0 : length->toLongLong();
        return len > 0 ? result + QLatin1Char('(') + QString::number(len) + QLatin1Char(')') : result;
    }
    QString base = result.trimmed();
    bool national = false;
    if (base.startsWith(QLatin1Char('N'))) {
        base.remove(0, 1);
        national = true;
    }
    if (base != QLatin1String("VARCHAR2") && base != QLatin1String("VARCHAR")
        && base != QLatin1String("CHAR")) {
        return result;
    }
    const auto length = Row(QStringLiteral("LENGTH"));
    const auto charLength = Row(QStringLiteral("CHAR_LENGTH"));
    const qint64 len = OraUtilsIsNull(length) ? 0 : length->toLongLong();
    const qint64 charLen = OraUtilsIsNull(charLength) ? 0 : charLength->toLongLong();
    if (len <= 0 && charLen <= 0) {
        return result;
    }
    result += QLatin1Char('(') + QString::number(charLen > 0 ? charLen : len);
    const auto charUsed = Row(QStringLiteral("CHAR_USED"));
    if (charUsed && !national) {
        const QString used = OraUtilsIsNull(charUsed) ? QString() : charUsed->toString();
        if (used == QLatin1String("B")) {
            result += QStringLiteral(" BYTE");
        } else if (used == QLatin1String("C")) {
            result += QStringLiteral(" CHAR");
        } else {
            result += QLatin1Char(' ') + used + QLatin1Char('?');
        }
    }
    return result + QLatin1Char(')');
}

QString GetDateTimeLiteral(const QVariant &Value, bool WithTimeZone, const QString &TimeZoneRegion)
{
    if (!Value.isValid() || Value.isNull()) {
        return QStringLiteral("null");
    }
    const QString name = ApplyCharCase(
        WithTimeZone ? QStringLiteral("to_timestamp_tz") : QStringLiteral("to_date"),
        ReadCharCaseSetting(ccsKeyWord));
    // The mask below reads fixed colons, whatever separator the user's locale writes.
    const QDateTime dt = Value.toDateTime();
    const QString text = dt.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (!TimeZoneRegion.isEmpty()) {
        return name + QStringLiteral("('") + text + QLatin1Char(' ') + TimeZoneRegion
               + QStringLiteral("', 'YYYY-MM-DD HH24:MI:SS TZR')");
    }
    return name + QStringLiteral("('") + text + QStringLiteral("', 'YYYY-MM-DD HH24:MI:SS')");
}

void SetNumericDisplayFormat(TOraQuery *DataSet)
{
    if (DataSet == nullptr) {
        return;
    }
    for (int i = 0; i < DataSet->FieldCount(); ++i) {
        TOraField &field = DataSet->Fields(i);
        if (IsNumericOraType(field.OraType())) {
            field.SetDisplayFormat(QString::fromLatin1(NumericDisplayFormat));
        }
    }
}

QString FormatNumericDisplay(double Value, const QString &Format)
{
    if (!std::isfinite(Value)) {
        return QString::number(Value);
    }
    const qsizetype dot = Format.indexOf(u'.');
    const QString places = dot < 0 ? QString() : Format.mid(dot + 1);
    const int decimals = int(places.size());
    const int kept = int(places.count(u'0'));
    const bool grouping = Format.left(dot < 0 ? Format.size() : dot).contains(u',');
    QString digits = QString::number(std::fabs(Value), 'f', decimals);
    QString fraction;
    const qsizetype point = digits.indexOf(u'.');
    if (point >= 0) {
        fraction = digits.mid(point);
        digits.truncate(point);
        while (fraction.size() > kept + 1 && fraction.endsWith(u'0')) {
            fraction.chop(1);
        }
        if (fraction == QLatin1String(".")) {
            fraction.clear();
        }
    }
    QString whole;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (grouping && i > 0 && (digits.size() - i) % 3 == 0) {
            whole += u',';
        }
        whole += digits[i];
    }
    const bool zero = whole == QLatin1String("0") && fraction.isEmpty();
    return (Value < 0 && !zero ? QStringLiteral("-") : QString()) + whole + fraction;
}
