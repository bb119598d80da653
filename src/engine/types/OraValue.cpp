#include "engine/types/OraValue.h"

#include "engine/types/FormatModel.h"
#include "engine/types/Nls.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraError.h"
#include "engine/types/OraNumber.h"

#include <QDateTime>

#include <cmath>

namespace engine {

namespace {

using C = TOraTypeCode;

bool OvIsNumberVariant(const QVariant &v)
{
    const int t = v.typeId();
    return t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::Double ||
           t == QMetaType::ULongLong || t == QMetaType::UInt || t == QMetaType::Bool || t == QMetaType::Float;
}

TOraNumber OvNumberOf(const QVariant &v)
{
    const int t = v.typeId();
    if (t == QMetaType::Double || t == QMetaType::Float) {
        return TOraNumber::FromDouble(v.toDouble());
    }
    return TOraNumber::FromInt(v.toLongLong());
}

QVariant OvNumberVariant(const TOraNumber &n)
{
    if (n.IsInt) {
        return QVariant(qlonglong(n.Int));
    }
    if (n.StoresAsText()) {
        return QVariant(n.StorageText());
    }
    return QVariant(n.Dbl);
}

QString OvTypeName(const TOraType &t)
{
    if (t.IsNumeric()) {
        return QStringLiteral("NUMBER");
    }
    if (t.IsBinary()) {
        return QStringLiteral("BINARY");
    }
    if (t.Code == C::otDate) {
        return QStringLiteral("DATE");
    }
    return t.DataTypeName();
}

TOraDateTime OvDateOf(const QVariant &value, const TOraType &column, const TNlsSettings &nls)
{
    if (OvIsNumberVariant(value)) {
        ThrowOra(932, {OvTypeName(column), QStringLiteral("NUMBER")});
    }
    if (value.typeId() == QMetaType::QByteArray) {
        ThrowOra(932, {OvTypeName(column), QStringLiteral("BINARY")});
    }
    const QString text = value.toString();
    TOraDateTime d;
    if (TOraDateTime::Decode(text, d)) {
        return d;
    }
    return CharToDate(text, QString(), nls, column.Code);
}

int OvRoundNanos(TOraDateTime &d, int fractional)
{
    if (fractional >= 9) {
        return 0;
    }
    int unit = 1;
    for (int i = fractional; i < 9; ++i) {
        unit *= 10;
    }
    qint64 nanos = (qint64(d.Nanos) + unit / 2) / unit * unit;
    if (nanos >= 1000000000) {
        const bool tz = d.HasTimeZone;
        const int off = d.TzMinutes;
        const QString region = d.TzRegion;
        d = TOraDateTime::FromEpochSeconds(d.EpochSeconds() + 1, 0);
        d.HasTimeZone = tz;
        d.TzMinutes = off;
        d.TzRegion = region;
        nanos = 0;
    }
    d.Nanos = int(nanos);
    return 0;
}

QByteArray OvHexToRaw(const QString &text)
{
    QString t = text.trimmed();
    if (t.size() % 2) {
        t.prepend(QLatin1Char('0'));
    }
    QByteArray out;
    out.reserve(t.size() / 2);
    for (int i = 0; i < t.size(); i += 2) {
        bool ok = false;
        const int b = t.mid(i, 2).toInt(&ok, 16);
        if (!ok) {
            ThrowOra(1465);
        }
        out.append(char(b));
    }
    return out;
}

} // namespace

int OraCharCount(const QString &s)
{
    int count = 0;
    for (const QChar ch : s) {
        if (!ch.isLowSurrogate()) {
            ++count;
        }
    }
    return count;
}

bool OraHasSurrogates(const QString &s)
{
    for (const QChar ch : s) {
        if (ch.isSurrogate()) {
            return true;
        }
    }
    return false;
}

QVariant CoerceForStore(const QVariant &value, const TOraType &column, const QString &columnName,
                        const TNlsSettings &nls)
{
    if (value.isNull() || !value.isValid()) {
        return QVariant();
    }
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty()) {
        return QVariant();
    }
    switch (column.Code) {
    case C::otNumber:
    case C::otFloat:
    case C::otBinaryFloat:
    case C::otBinaryDouble: {
        TOraNumber n;
        if (OvIsNumberVariant(value)) {
            n = OvNumberOf(value);
        } else if (value.typeId() == QMetaType::QByteArray) {
            ThrowOra(932, {QStringLiteral("NUMBER"), QStringLiteral("BINARY")});
        } else {
            n = ParseOraNumber(value.toString(), nls.DecimalChar());
        }
        if (column.Code == C::otNumber) {
            n = CoerceToNumberType(n, column.Precision, column.Scale);
        } else if (column.Code == C::otFloat) {
            const int digits = int(std::ceil((column.Precision < 0 ? 126 : column.Precision) * 0.30103));
            const TDecimalDigits d = DecimalDigitsOf(n);
            if (!d.Digits.isEmpty()) {
                n = RoundOraNumber(n, digits - d.Exponent);
            }
        } else if (column.Code == C::otBinaryFloat) {
            n = TOraNumber::FromBinary(double(float(n.ToDouble())));
        } else {
            n = TOraNumber::FromBinary(n.ToDouble());
        }
        return OvNumberVariant(n);
    }
    case C::otVarchar2:
    case C::otNVarchar2:
    case C::otChar:
    case C::otNChar:
    case C::otLong:
    case C::otClob:
    case C::otNClob:
    case C::otRowid:
    case C::otUrowid:
    case C::otXmlType: {
        QString text;
        if (OvIsNumberVariant(value)) {
            text = FormatOraNumber(OvNumberOf(value), nls.DecimalChar());
        } else if (value.typeId() == QMetaType::QByteArray) {
            text = QString::fromLatin1(value.toByteArray().toHex().toUpper());
        } else {
            text = value.toString();
        }
        if (column.Code == C::otVarchar2 || column.Code == C::otNVarchar2 || column.Code == C::otChar ||
            column.Code == C::otNChar) {
            const bool chars = column.CharSemantics || column.IsNational();
            const int max = column.EffectiveLength();
            const int actual = chars ? OraCharCount(text) : int(text.toUtf8().size());
            if (actual > max) {
                ThrowOra(12899, {columnName, QString::number(actual), QString::number(max)});
            }
            if ((column.Code == C::otChar || column.Code == C::otNChar) && actual < max) {
                text += QString(max - actual, QLatin1Char(' '));
            }
        }
        return text;
    }
    case C::otDate: {
        TOraDateTime d = OvDateOf(value, column, nls);
        d.Nanos = 0;
        return d.EncodeDate();
    }
    case C::otTimestamp:
    case C::otTimestampTZ:
    case C::otTimestampLTZ: {
        TOraDateTime d = OvDateOf(value, column, nls);
        OvRoundNanos(d, column.EffectiveFractional());
        if (column.Code == C::otTimestamp) {
            return d.EncodeTimestamp();
        }
        if (!d.HasTimeZone) {
            const int offset = nls.TimeZoneOffsetMinutes(d.EpochSeconds());
            d.HasTimeZone = true;
            d.TzMinutes = offset;
        }
        if (column.Code == C::otTimestampTZ) {
            return d.EncodeTimestampTZ();
        }
        return d.ToUtc().EncodeTimestamp();
    }
    case C::otIntervalDS: {
        if (OvIsNumberVariant(value)) {
            ThrowOra(932, {QStringLiteral("INTERVAL DAY TO SECOND"), QStringLiteral("NUMBER")});
        }
        TOraIntervalDS iv;
        if (!TOraIntervalDS::Decode(value.toString(), iv)) {
            iv = ParseDSInterval(value.toString());
        }
        qint64 limit = 1;
        for (int i = 0; i < column.EffectiveLeading(); ++i) {
            limit *= 10;
        }
        if (iv.Days >= limit) {
            ThrowOra(1873);
        }
        return iv.Encode();
    }
    case C::otIntervalYM: {
        if (OvIsNumberVariant(value)) {
            ThrowOra(932, {QStringLiteral("INTERVAL YEAR TO MONTH"), QStringLiteral("NUMBER")});
        }
        TOraIntervalYM iv;
        if (!TOraIntervalYM::Decode(value.toString(), iv)) {
            iv = ParseYMInterval(value.toString());
        }
        qint64 limit = 1;
        for (int i = 0; i < column.EffectiveLeading(); ++i) {
            limit *= 10;
        }
        if (std::abs(iv.Months) / 12 >= limit) {
            ThrowOra(1873);
        }
        return iv.Encode();
    }
    case C::otRaw:
    case C::otLongRaw:
    case C::otBlob: {
        QByteArray bytes;
        if (value.typeId() == QMetaType::QByteArray) {
            bytes = value.toByteArray();
        } else if (OvIsNumberVariant(value)) {
            ThrowOra(932, {QStringLiteral("BINARY"), QStringLiteral("NUMBER")});
        } else {
            bytes = OvHexToRaw(value.toString());
        }
        if (bytes.isEmpty()) {
            return QVariant();
        }
        if (column.Code == C::otRaw && bytes.size() > column.EffectiveLength()) {
            ThrowOra(12899, {columnName, QString::number(bytes.size()), QString::number(column.EffectiveLength())});
        }
        return bytes;
    }
    case C::otBoolean:
        if (OvIsNumberVariant(value)) {
            return QVariant(qlonglong(value.toDouble() != 0 ? 1 : 0));
        }
        {
            const QString t = value.toString().trimmed().toUpper();
            if (t == QLatin1String("TRUE") || t == QLatin1String("1")) {
                return QVariant(qlonglong(1));
            }
            if (t == QLatin1String("FALSE") || t == QLatin1String("0")) {
                return QVariant(qlonglong(0));
            }
            ThrowOra(6502);
        }
    case C::otObject:
    case C::otNestedTable:
    case C::otVarray:
    case C::otRef: {
        // Values of user-defined types are stored as the JSON text of their SQL form (an array
        // for a collection, an object for an object instance); a REF is its identifier's text;
        // anything else is of another type.
        const QString expected = QStringLiteral("%1.%2").arg(column.NamedOwner(), column.NamedName());
        if (OvIsNumberVariant(value)) {
            ThrowOra(932, {column.Code == C::otRef ? QStringLiteral("REF ") + expected : expected, QStringLiteral("NUMBER")});
        }
        if (value.typeId() == QMetaType::QByteArray || value.typeId() == QMetaType::QDateTime) {
            ThrowOra(932, {column.Code == C::otRef ? QStringLiteral("REF ") + expected : expected,
                           value.typeId() == QMetaType::QByteArray ? QStringLiteral("BINARY") : QStringLiteral("DATE")});
        }
        const QString text = value.toString();
        const QChar first = text.isEmpty() ? QChar() : text.front();
        const bool ok = column.Code == C::otRef ? first != QLatin1Char('{') && first != QLatin1Char('[')
                        : column.Code == C::otObject ? first == QLatin1Char('{')
                                                     : first == QLatin1Char('[');
        if (!ok) {
            ThrowOra(932, {column.Code == C::otRef ? QStringLiteral("REF ") + expected : expected, QStringLiteral("CHAR")});
        }
        return text;
    }
    case C::otUnknown:
    case C::otRefCursor:
        break;
    }
    return value;
}

QString DisplayText(const QVariant &value, const TOraType &type)
{
    if (value.isNull() || !value.isValid()) {
        return QString();
    }
    if (value.typeId() == QMetaType::QByteArray) {
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    }
    if (OvIsNumberVariant(value)) {
        return FormatNumberForDisplay(OvNumberOf(value));
    }
    const QString text = value.toString();
    switch (type.Code) {
    case C::otTimestamp:
    case C::otTimestampTZ:
    case C::otTimestampLTZ: {
        TOraDateTime d;
        if (!TOraDateTime::Decode(text, d)) {
            return text;
        }
        const int p = type.EffectiveFractional();
        QString s = d.EncodeDate();
        if (p > 0) {
            s += QLatin1Char('.') + QStringLiteral("%1").arg(d.Nanos, 9, 10, QLatin1Char('0')).left(p);
        }
        if (d.HasTimeZone) {
            s += QLatin1Char(' ') + FormatTzOffset(d.TzMinutes);
        }
        return s;
    }
    case C::otIntervalDS: {
        TOraIntervalDS iv;
        return TOraIntervalDS::Decode(text, iv) ? iv.ToOracleText(type.EffectiveLeading(), type.EffectiveFractional()) : text;
    }
    case C::otIntervalYM: {
        TOraIntervalYM iv;
        return TOraIntervalYM::Decode(text, iv) ? iv.ToOracleText(type.EffectiveLeading()) : text;
    }
    default:
        return text;
    }
}

QString OracleText(const QVariant &value, const TOraType &type, const TNlsSettings &nls)
{
    if (value.isNull() || !value.isValid()) {
        return QString();
    }
    if (value.typeId() == QMetaType::QByteArray) {
        return QString::fromLatin1(value.toByteArray().toHex().toUpper());
    }
    if (OvIsNumberVariant(value)) {
        return FormatOraNumber(OvNumberOf(value), nls.DecimalChar());
    }
    const QString text = value.toString();
    if (type.IsDatetime()) {
        TOraDateTime d;
        if (TOraDateTime::Decode(text, d)) {
            if (type.Code == C::otTimestampLTZ) {
                d = d.WithOffsetFromUtc(nls.TimeZoneOffsetMinutes(d.EpochSeconds()));
            }
            return DateToChar(d, QString(), nls, type.Code);
        }
    }
    if (type.IsInterval()) {
        return DisplayText(value, type);
    }
    return text;
}

} // namespace engine
