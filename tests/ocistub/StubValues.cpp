#include "StubValues.h"

#include "engine/UserTypes.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraNumber.h"

#include <QDateTime>

#include <cmath>
#include <cstring>

namespace stub {

using engine::TOraType;
using engine::TOraTypeCode;

// ------------------------------------------------------------------ numbers

namespace {

// Digits and the decimal exponent of a decimal text: value = 0.digits x 10^exponent.
bool SplitDecimal(const QString &text, bool &negative, QByteArray &digits, int &exponent)
{
    QByteArray s = text.trimmed().toLatin1();
    negative = false;
    digits.clear();
    exponent = 0;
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
        } else if (c == 'e' || c == 'E') {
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
    // Strip leading zeros (each moves the point) and trailing zeros.
    int lead = 0;
    while (lead < digits.size() && digits[lead] == '0') {
        ++lead;
    }
    digits = digits.mid(lead);
    point -= lead;
    while (!digits.isEmpty() && digits.endsWith('0')) {
        digits.chop(1);
    }
    exponent = point + exp10;
    return true;
}

} // namespace

QByteArray EncodeNumber(const QString &decimal)
{
    bool negative = false;
    QByteArray digits;
    int exponent = 0;
    if (!SplitDecimal(decimal, negative, digits, exponent) || digits.isEmpty()) {
        return QByteArray(1, char(0x80));  // zero (or text that is no number)
    }
    // Base-100 digits: the decimal point must fall between pairs.
    if (exponent % 2 != 0) {
        digits.prepend('0');
        ++exponent;
    }
    if (digits.size() % 2 != 0) {
        digits += '0';
    }
    QByteArray pairs;
    for (int i = 0; i < digits.size(); i += 2) {
        pairs += char((digits[i] - '0') * 10 + (digits[i + 1] - '0'));
    }
    int exp100 = exponent / 2 - 1;
    // At most 20 base-100 digits, rounded.
    if (pairs.size() > 20) {
        const bool up = uchar(pairs[20]) >= 50;
        pairs.truncate(20);
        for (int i = 19; up && i >= 0; --i) {
            if (uchar(pairs[i]) < 99) {
                pairs[i] = char(pairs[i] + 1);
                break;
            }
            pairs[i] = 0;
            if (i == 0) {
                pairs.prepend(char(1));
                pairs.truncate(20);
                ++exp100;
            }
        }
    }
    while (!pairs.isEmpty() && pairs.endsWith(char(0))) {
        pairs.chop(1);
    }
    if (exp100 > 62) {
        return negative ? QByteArray(1, char(0x00)) : QByteArray::fromHex("ff65");  // the infinities
    }
    if (exp100 < -65 || pairs.isEmpty()) {
        return QByteArray(1, char(0x80));
    }
    QByteArray out;
    if (!negative) {
        out += char(0xC1 + exp100);
        for (const char p : pairs) {
            out += char(uchar(p) + 1);
        }
    } else {
        out += char(0x3E - exp100);
        for (const char p : pairs) {
            out += char(101 - uchar(p));
        }
        if (pairs.size() < 20) {
            out += char(102);
        }
    }
    return out;
}

QByteArray EncodeNumber(qint64 value)
{
    return EncodeNumber(QString::number(value));
}

QString DecodeNumber(const ub1 *number, int length)
{
    if (length <= 0 || (length == 1 && number[0] == 0x80)) {
        return QStringLiteral("0");
    }
    if (length == 1 && number[0] == 0x00) {
        return QStringLiteral("-~");
    }
    if (length == 2 && number[0] == 0xFF && number[1] == 0x65) {
        return QStringLiteral("~");
    }
    const bool positive = (number[0] & 0x80) != 0;
    const int exp100 = positive ? number[0] - 0xC1 : 0x3E - number[0];
    QString digits;
    for (int i = 1; i < length; ++i) {
        int d = number[i];
        if (!positive && d == 102) {
            break;
        }
        d = positive ? d - 1 : 101 - d;
        digits += QStringLiteral("%1").arg(d, 2, 10, QLatin1Char('0'));
    }
    // 0.digits x 100^(exp100 + 1)
    return (positive ? QString() : QStringLiteral("-")) + QStringLiteral("0.") + digits +
           QStringLiteral("e") + QString::number((exp100 + 1) * 2);
}

namespace {

// A number's text in Oracle's default conversion to character ("0.5" is ".5").
QString OracleNumberText(const QString &decimal)
{
    engine::TOraNumber number;
    if (!engine::TryParseOraNumber(decimal, number)) {
        return decimal;
    }
    return engine::FormatOraNumber(number);
}

QString NumberTextOf(const TCell &cell)
{
    switch (cell.Kind) {
    case TCell::ckInt: return QString::number(cell.Int);
    case TCell::ckDouble: return engine::FormatOraNumber(engine::TOraNumber::FromDouble(cell.Double));
    case TCell::ckText: return OracleNumberText(QString::fromUtf8(cell.Data, cell.Size));
    default: return QString();
    }
}

// A value as a double, or false (ORA-01722 for text that is no number).
bool DoubleOf(const TCell &cell, double &value)
{
    switch (cell.Kind) {
    case TCell::ckInt: value = double(cell.Int); return true;
    case TCell::ckDouble: value = cell.Double; return true;
    case TCell::ckText: {
        bool ok = false;
        value = QString::fromUtf8(cell.Data, cell.Size).trimmed().toDouble(&ok);
        return ok;
    }
    default: return false;
    }
}

QString ValueText(engine::TSession *session, const TCell &cell, const TOraType &type)
{
    const QString text = cell.Kind == TCell::ckText ? QString::fromUtf8(cell.Data, cell.Size) : QString();
    if (type.IsNumeric() || cell.Kind == TCell::ckInt || cell.Kind == TCell::ckDouble) {
        if (type.Code == TOraTypeCode::otBoolean) {
            return cell.Int ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        }
        return NumberTextOf(cell);
    }
    if (cell.Kind == TCell::ckBytes) {
        return QString::fromLatin1(QByteArray(cell.Data, cell.Size).toHex().toUpper());
    }
    if (type.Code == TOraTypeCode::otIntervalDS) {
        engine::TOraIntervalDS interval;
        if (engine::TOraIntervalDS::Decode(text, interval)) {
            return interval.ToOracleText(type.EffectiveLeading(), type.EffectiveFractional());
        }
    }
    if (type.Code == TOraTypeCode::otIntervalYM) {
        engine::TOraIntervalYM interval;
        if (engine::TOraIntervalYM::Decode(text, interval)) {
            return interval.ToOracleText(type.EffectiveLeading());
        }
    }
    if (type.IsNamed() && session) {
        return engine::UserTypeValueText(*session, type, text);
    }
    return text;
}

bool Utf16Target(const TEnv *env, ub1 form)
{
    return form == SQLCS_NCHAR ? env->NCharset == OCI_UTF16ID : env->Utf16();
}

QByteArray Encode(const TEnv *env, ub1 form, const QString &text)
{
    if (Utf16Target(env, form)) {
        return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    }
    return text.toUtf8();
}

// The longest prefix of bytes that fits room without splitting a character.
qint64 FitBytes(const QByteArray &bytes, qint64 room, bool utf16)
{
    if (bytes.size() <= room) {
        return bytes.size();
    }
    if (utf16) {
        qint64 n = room & ~qint64(1);
        if (n >= 2) {
            const ushort last = ushort(uchar(bytes[n - 2]) | (uchar(bytes[n - 1]) << 8));
            if (QChar::isHighSurrogate(last)) {
                n -= 2;
            }
        }
        return n;
    }
    qint64 n = room;
    while (n > 0 && (uchar(bytes.at(n)) & 0xC0) == 0x80) {
        --n;
    }
    return n;
}

void SetLength(const TTarget &t, ub4 index, qint64 length)
{
    if (t.Len4) {
        t.Len4[index] = ub4(length);
    } else if (t.Len) {
        t.Len[index] = ub2(std::min<qint64>(length, 65535));
    }
}

void SetIndicator(const TTarget &t, ub4 index, sb2 value)
{
    if (t.Ind) {
        t.Ind[index] = value;
    }
}

void SetCode(const TTarget &t, ub4 index, ub2 code)
{
    if (t.RCode) {
        t.RCode[index] = code;
    }
}

sword Truncated(const TTarget &t, ub4 index, qint64 full, TErr *err)
{
    SetIndicator(t, index, full > 32767 ? sb2(-2) : sb2(full));
    SetCode(t, index, 1406);
    Warn(err, 1406, QStringLiteral("fetched column value was truncated"));
    return OCI_SUCCESS_WITH_INFO;
}

bool DateTimeOf(const TCell &cell, engine::TOraDateTime &value)
{
    if (cell.Kind != TCell::ckText) {
        return false;
    }
    return engine::TOraDateTime::Decode(QString::fromUtf8(cell.Data, cell.Size), value);
}

template <typename T> T *DescriptorAt(const TTarget &t, ub4 index, std::initializer_list<ub4> types)
{
    void *pointer = static_cast<void **>(t.Value)[index];
    return static_cast<T *>(Live(pointer, types));
}

sword Inconsistent(TErr *err)
{
    return Fail(err, 932, QStringLiteral("inconsistent datatypes"));
}

sword StoreBytes(const TTarget &t, ub4 index, const QByteArray &bytes, bool utf16, TErr *err)
{
    char *element = static_cast<char *>(t.Value) + qint64(index) * t.Size;
    switch (t.Dty) {
    case SQLT_LVC:
    case SQLT_LVB: {
        const qint64 room = std::max<qint64>(t.Size - 4, 0);
        const qint64 n = t.Dty == SQLT_LVC ? FitBytes(bytes, room, utf16) : std::min<qint64>(bytes.size(), room);
        const sb4 length = sb4(n);
        std::memcpy(element, &length, sizeof length);
        std::memcpy(element + 4, bytes.constData(), size_t(n));
        SetLength(t, index, n + 4);
        SetIndicator(t, index, 0);
        SetCode(t, index, 0);
        return n < bytes.size() ? Truncated(t, index, bytes.size(), err) : OCI_SUCCESS;
    }
    case SQLT_VCS:
    case SQLT_VBI: {
        const qint64 room = std::max<qint64>(t.Size - 2, 0);
        const qint64 n = t.Dty == SQLT_VCS ? FitBytes(bytes, room, utf16) : std::min<qint64>(bytes.size(), room);
        const ub2 length = ub2(n);
        std::memcpy(element, &length, sizeof length);
        std::memcpy(element + 2, bytes.constData(), size_t(n));
        SetLength(t, index, n + 2);
        SetIndicator(t, index, 0);
        SetCode(t, index, 0);
        return n < bytes.size() ? Truncated(t, index, bytes.size(), err) : OCI_SUCCESS;
    }
    case SQLT_STR: {
        const int unit = utf16 ? 2 : 1;
        const qint64 room = std::max<qint64>(t.Size - unit, 0);
        const qint64 n = FitBytes(bytes, room, utf16);
        std::memcpy(element, bytes.constData(), size_t(n));
        if (t.Size >= unit) {
            std::memset(element + n, 0, size_t(unit));
        }
        SetLength(t, index, n);
        SetIndicator(t, index, 0);
        SetCode(t, index, 0);
        return n < bytes.size() ? Truncated(t, index, bytes.size(), err) : OCI_SUCCESS;
    }
    case SQLT_AFC: {
        const qint64 n = FitBytes(bytes, t.Size, utf16);
        std::memcpy(element, bytes.constData(), size_t(n));
        // Blank-padded to the buffer's length.
        for (qint64 i = n; i + (utf16 ? 1 : 0) < t.Size; i += utf16 ? 2 : 1) {
            element[i] = ' ';
            if (utf16) {
                element[i + 1] = 0;
            }
        }
        SetLength(t, index, t.Size);
        SetIndicator(t, index, 0);
        SetCode(t, index, 0);
        return n < bytes.size() ? Truncated(t, index, bytes.size(), err) : OCI_SUCCESS;
    }
    default: {
        const bool text = t.Dty != SQLT_BIN && t.Dty != SQLT_LBI;
        const qint64 n = text ? FitBytes(bytes, t.Size, utf16) : std::min<qint64>(bytes.size(), t.Size);
        std::memcpy(element, bytes.constData(), size_t(n));
        SetLength(t, index, n);
        SetIndicator(t, index, 0);
        SetCode(t, index, 0);
        return n < bytes.size() ? Truncated(t, index, bytes.size(), err) : OCI_SUCCESS;
    }
    }
}

} // namespace

bool DateTimeFromText(const QString &text, TDateTime &value)
{
    engine::TOraDateTime parsed;
    if (!engine::TOraDateTime::Decode(text, parsed)) {
        return false;
    }
    value.Year = parsed.Year;
    value.Month = parsed.Month;
    value.Day = parsed.Day;
    value.Hour = parsed.Hour;
    value.Minute = parsed.Minute;
    value.Second = parsed.Second;
    value.Nanos = parsed.Nanos;
    value.TzMinutes = parsed.HasTimeZone ? parsed.TzMinutes : 0;
    value.Initialized = true;
    return true;
}

QString DateTimeText(const TDateTime &value, bool withZone)
{
    engine::TOraDateTime v;
    v.Year = value.Year;
    v.Month = value.Month;
    v.Day = value.Day;
    v.Hour = value.Hour;
    v.Minute = value.Minute;
    v.Second = value.Second;
    v.Nanos = value.Nanos;
    v.HasTimeZone = withZone;
    v.TzMinutes = value.TzMinutes;
    return withZone ? v.EncodeTimestampTZ() : v.EncodeTimestamp();
}

TCell CellOf(const engine::TRawCell &raw)
{
    TCell cell;
    switch (raw.Kind) {
    case engine::TRawCell::rcNull: break;
    case engine::TRawCell::rcInteger: cell.Kind = TCell::ckInt; cell.Int = raw.Integer; break;
    case engine::TRawCell::rcFloat: cell.Kind = TCell::ckDouble; cell.Double = raw.Float; break;
    case engine::TRawCell::rcText:
        cell.Kind = TCell::ckText;
        cell.Data = raw.Data ? raw.Data : "";
        cell.Size = raw.Size;
        break;
    case engine::TRawCell::rcBlob:
        cell.Kind = TCell::ckBytes;
        cell.Data = raw.Data ? raw.Data : "";
        cell.Size = raw.Size;
        break;
    }
    return cell;
}

TCell CellOf(const QVariant &value)
{
    TCell cell;
    if (!value.isValid() || value.isNull()) {
        return cell;
    }
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::Bool:
        cell.Kind = TCell::ckInt;
        cell.Int = value.toLongLong();
        break;
    case QMetaType::Double:
        cell.Kind = TCell::ckDouble;
        cell.Double = value.toDouble();
        break;
    case QMetaType::QByteArray:
        cell.Kind = TCell::ckBytes;
        cell.Owned = value.toByteArray();
        cell.Data = cell.Owned.constData();
        cell.Size = int(cell.Owned.size());
        break;
    case QMetaType::QDateTime: {
        const QDateTime when = value.toDateTime();
        cell.SetText(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        break;
    }
    default:
        cell.SetText(value.toString());
        break;
    }
    return cell;
}

sword StoreValue(TEnv *env, engine::TSession *session, const TCell &cell, const TOraType &type,
                 const TTarget &t, ub4 index, TErr *err)
{
    if (cell.Kind == TCell::ckNull) {
        if (!t.Ind) {
            SetCode(t, index, 1405);
            return Fail(err, 1405, QStringLiteral("fetched column value is NULL"));
        }
        SetIndicator(t, index, -1);
        SetLength(t, index, 0);
        SetCode(t, index, 0);
        return OCI_SUCCESS;
    }
    char *element = static_cast<char *>(t.Value) + qint64(index) * t.Size;
    auto done = [&](qint64 length) {
        SetIndicator(t, index, 0);
        SetLength(t, index, length);
        SetCode(t, index, 0);
        return OCI_SUCCESS;
    };
    switch (t.Dty) {
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_AVC:
    case SQLT_STR:
    case SQLT_VCS:
    case SQLT_LNG:
    case SQLT_LVC: {
        const bool utf16 = Utf16Target(env, t.Form);
        if (cell.Kind == TCell::ckText && !utf16 && !type.IsNumeric() && !type.IsInterval() && !type.IsNamed() &&
            type.Code != TOraTypeCode::otBoolean) {
            // The common case: the engine's UTF-8 text copied as it is.
            return StoreBytes(t, index, QByteArray::fromRawData(cell.Data, cell.Size), false, err);
        }
        return StoreBytes(t, index, Encode(env, t.Form, ValueText(session, cell, type)), utf16, err);
    }
    case SQLT_BIN:
    case SQLT_LBI:
    case SQLT_LVB:
    case SQLT_VBI:
        if (cell.Kind == TCell::ckBytes || cell.Kind == TCell::ckText) {
            return StoreBytes(t, index, QByteArray::fromRawData(cell.Data, cell.Size), false, err);
        }
        return Inconsistent(err);
    case SQLT_INT:
    case SQLT_UIN: {
        double real = 0;
        qint64 whole = 0;
        if (cell.Kind == TCell::ckInt) {
            whole = cell.Int;
        } else if (DoubleOf(cell, real)) {
            if (!std::isfinite(real) || std::fabs(real) > 9.2e18) {
                return Fail(err, 1455, QStringLiteral("converting column overflows integer datatype"));
            }
            whole = qint64(std::llround(real));
        } else {
            return Fail(err, 1722, QStringLiteral("invalid number"));
        }
        const bool isUnsigned = t.Dty == SQLT_UIN;
        bool fits = true;
        switch (t.Size) {
        case 1: fits = isUnsigned ? whole >= 0 && whole <= 255 : whole >= -128 && whole <= 127; break;
        case 2: fits = isUnsigned ? whole >= 0 && whole <= 65535 : whole >= -32768 && whole <= 32767; break;
        case 4: fits = isUnsigned ? whole >= 0 && whole <= 4294967295LL : whole >= INT32_MIN && whole <= INT32_MAX; break;
        case 8: fits = !isUnsigned || whole >= 0; break;
        default: return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
        }
        if (!fits) {
            return Fail(err, 1455, QStringLiteral("converting column overflows integer datatype"));
        }
        switch (t.Size) {
        case 1: { const qint8 v = qint8(whole); std::memcpy(element, &v, 1); break; }
        case 2: { const qint16 v = qint16(whole); std::memcpy(element, &v, 2); break; }
        case 4: { const qint32 v = qint32(whole); std::memcpy(element, &v, 4); break; }
        default: std::memcpy(element, &whole, 8); break;
        }
        return done(t.Size);
    }
    case SQLT_FLT:
    case SQLT_BFLOAT:
    case SQLT_BDOUBLE:
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE: {
        double value = 0;
        if (!DoubleOf(cell, value)) {
            return Fail(err, 1722, QStringLiteral("invalid number"));
        }
        const bool single = t.Dty == SQLT_BFLOAT || t.Dty == SQLT_IBFLOAT || (t.Dty == SQLT_FLT && t.Size == 4);
        if (single) {
            const float f = float(value);
            std::memcpy(element, &f, sizeof f);
            return done(sizeof f);
        }
        if (t.Size < qint64(sizeof(double))) {
            return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
        }
        std::memcpy(element, &value, sizeof value);
        return done(sizeof value);
    }
    case SQLT_VNU:
    case SQLT_NUM: {
        QByteArray number;
        if (cell.Kind == TCell::ckInt) {
            number = EncodeNumber(cell.Int);
        } else if (cell.Kind == TCell::ckDouble) {
            number = EncodeNumber(QString::number(cell.Double, 'g', type.Code == TOraTypeCode::otBinaryDouble ? 17 : 15));
        } else if (cell.Kind == TCell::ckText) {
            engine::TOraNumber parsed;
            if (!engine::TryParseOraNumber(QString::fromUtf8(cell.Data, cell.Size).trimmed(), parsed)) {
                return Fail(err, 1722, QStringLiteral("invalid number"));
            }
            number = EncodeNumber(QString::fromUtf8(cell.Data, cell.Size).trimmed());
        } else {
            return Inconsistent(err);
        }
        if (t.Dty == SQLT_VNU) {
            if (t.Size < 22) {
                return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
            }
            element[0] = char(number.size());
            std::memcpy(element + 1, number.constData(), size_t(number.size()));
            return done(number.size() + 1);
        }
        if (t.Size < number.size()) {
            return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
        }
        std::memcpy(element, number.constData(), size_t(number.size()));
        return done(number.size());
    }
    case SQLT_DAT:
    case SQLT_ODT: {
        engine::TOraDateTime when;
        if (!DateTimeOf(cell, when)) {
            return Inconsistent(err);
        }
        if (t.Dty == SQLT_DAT) {
            if (t.Size < 7) {
                return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
            }
            element[0] = char(when.Year / 100 + 100);
            element[1] = char(when.Year % 100 + 100);
            element[2] = char(when.Month);
            element[3] = char(when.Day);
            element[4] = char(when.Hour + 1);
            element[5] = char(when.Minute + 1);
            element[6] = char(when.Second + 1);
            return done(7);
        }
        if (t.Size < 8) {
            return Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
        }
        const sb2 year = sb2(when.Year);
        std::memcpy(element, &year, 2);
        element[2] = char(when.Month);
        element[3] = char(when.Day);
        element[4] = char(when.Hour);
        element[5] = char(when.Minute);
        element[6] = char(when.Second);
        return done(8);
    }
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_LTZ:
    case SQLT_DATE: {
        auto *descriptor = DescriptorAt<TDateTime>(t, index, {OCI_DTYPE_DATE, OCI_DTYPE_TIMESTAMP, OCI_DTYPE_TIMESTAMP_TZ,
                                                               OCI_DTYPE_TIMESTAMP_LTZ});
        if (!descriptor) {
            return Fail(err, 24813, QStringLiteral("cannot send or receive an unsupported LOB"));
        }
        if (cell.Kind != TCell::ckText || !DateTimeFromText(QString::fromUtf8(cell.Data, cell.Size), *descriptor)) {
            return Inconsistent(err);
        }
        return done(sizeof(void *));
    }
    case SQLT_INTERVAL_YM:
    case SQLT_INTERVAL_DS: {
        const ub4 wanted = t.Dty == SQLT_INTERVAL_YM ? OCI_DTYPE_INTERVAL_YM : OCI_DTYPE_INTERVAL_DS;
        auto *descriptor = DescriptorAt<TInterval>(t, index, {wanted});
        if (!descriptor || cell.Kind != TCell::ckText) {
            return descriptor ? Inconsistent(err) : Fail(err, 1891, QStringLiteral("Datetime/Interval internal error"));
        }
        const QString text = QString::fromUtf8(cell.Data, cell.Size);
        if (wanted == OCI_DTYPE_INTERVAL_YM) {
            engine::TOraIntervalYM value;
            if (!engine::TOraIntervalYM::Decode(text, value)) {
                return Inconsistent(err);
            }
            descriptor->Months = value.Months;
        } else {
            engine::TOraIntervalDS value;
            if (!engine::TOraIntervalDS::Decode(text, value)) {
                return Inconsistent(err);
            }
            descriptor->Negative = value.Negative;
            descriptor->Days = value.Days;
            descriptor->NanosOfDay = value.NanosOfDay;
        }
        descriptor->Initialized = true;
        return done(sizeof(void *));
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        auto *lob = DescriptorAt<TLob>(t, index, {OCI_DTYPE_LOB});
        if (!lob) {
            return Fail(err, 22275, QStringLiteral("invalid LOB locator specified"));
        }
        lob->Initialized = true;
        lob->Temporary = false;
        lob->Persistent = true;
        lob->Open = false;
        lob->PollOffset = 0;
        lob->Character = t.Dty == SQLT_CLOB;
        lob->National = type.IsNational();
        if (lob->Character) {
            lob->Text = cell.Kind == TCell::ckText || cell.Kind == TCell::ckBytes ? QString::fromUtf8(cell.Data, cell.Size)
                                                                                  : ValueText(session, cell, type);
            lob->Bytes.clear();
        } else {
            if (cell.Kind != TCell::ckBytes && cell.Kind != TCell::ckText) {
                return Inconsistent(err);
            }
            lob->Bytes = QByteArray(cell.Data, cell.Size);
            lob->Text.clear();
        }
        return done(sizeof(void *));
    }
    case SQLT_RDD: {
        auto *rowid = DescriptorAt<TRowid>(t, index, {OCI_DTYPE_ROWID});
        if (!rowid) {
            return Fail(err, 1410, QStringLiteral("invalid ROWID"));
        }
        rowid->Text = cell.Kind == TCell::ckText ? QByteArray(cell.Data, cell.Size) : QByteArray();
        return done(sizeof(void *));
    }
    case SQLT_BOL: {
        double value = 0;
        if (!DoubleOf(cell, value) && cell.Kind == TCell::ckText) {
            const QString text = QString::fromUtf8(cell.Data, cell.Size);
            value = text.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0 ? 1 : 0;
        }
        const boolean b = value != 0 ? 1 : 0;
        std::memcpy(element, &b, sizeof b);
        return done(sizeof b);
    }
    default:
        return Inconsistent(err);
    }
}

bool KnownType(ub2 dty)
{
    switch (dty) {
    case SQLT_CHR: case SQLT_AFC: case SQLT_AVC: case SQLT_STR: case SQLT_VCS: case SQLT_LNG: case SQLT_LVC:
    case SQLT_BIN: case SQLT_LBI: case SQLT_LVB: case SQLT_VBI:
    case SQLT_INT: case SQLT_UIN: case SQLT_FLT: case SQLT_BFLOAT: case SQLT_BDOUBLE: case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE: case SQLT_VNU: case SQLT_NUM: case SQLT_DAT: case SQLT_ODT:
    case SQLT_TIMESTAMP: case SQLT_TIMESTAMP_TZ: case SQLT_TIMESTAMP_LTZ: case SQLT_DATE:
    case SQLT_INTERVAL_YM: case SQLT_INTERVAL_DS: case SQLT_CLOB: case SQLT_BLOB: case SQLT_RDD:
    case SQLT_BOL: case SQLT_RSET:
        return true;
    default:
        return false;
    }
}

engine::TOraType OutTypeOf(const TBind &bind, const TEnv *env)
{
    const int unit = (bind.Form == SQLCS_NCHAR ? env->NCharset == OCI_UTF16ID : env->Utf16()) ? 2 : 1;
    const int chars = int(std::clamp<qint64>(bind.Size / unit, 1, 32767));
    switch (bind.Dty) {
    case SQLT_INT: case SQLT_UIN: return TOraType::Integer();
    case SQLT_FLT: case SQLT_VNU: case SQLT_NUM: return TOraType::Number();
    case SQLT_BFLOAT: case SQLT_IBFLOAT: return TOraType::Simple(TOraTypeCode::otBinaryFloat);
    case SQLT_BDOUBLE: case SQLT_IBDOUBLE: return TOraType::Simple(TOraTypeCode::otBinaryDouble);
    case SQLT_DAT: case SQLT_ODT: return TOraType::Simple(TOraTypeCode::otDate);
    case SQLT_TIMESTAMP: case SQLT_DATE: return TOraType::Timestamp(9);
    case SQLT_TIMESTAMP_TZ: return TOraType::TimestampTZ(9);
    case SQLT_TIMESTAMP_LTZ: return TOraType::TimestampLTZ(9);
    case SQLT_INTERVAL_YM: return TOraType::IntervalYM(9);
    case SQLT_INTERVAL_DS: return TOraType::IntervalDS(9, 9);
    case SQLT_BIN: case SQLT_LBI: case SQLT_LVB: case SQLT_VBI: return TOraType::Raw(int(std::clamp<qint64>(bind.Size, 1, 32767)));
    case SQLT_CLOB: return TOraType::Simple(bind.Form == SQLCS_NCHAR ? TOraTypeCode::otNClob : TOraTypeCode::otClob);
    case SQLT_BLOB: return TOraType::Simple(TOraTypeCode::otBlob);
    case SQLT_BOL: return TOraType::Simple(TOraTypeCode::otBoolean);
    case SQLT_RSET: return TOraType::Simple(TOraTypeCode::otRefCursor);
    default:
        return bind.Form == SQLCS_NCHAR ? TOraType::NVarchar2(chars) : TOraType::Varchar2(chars, true);
    }
}

bool ReadBind(TEnv *env, const TBind &bind, ub4 index, engine::TBindValue &out, TErr *err)
{
    out.Type = OutTypeOf(bind, env);
    out.Value = QVariant();
    if (bind.Ind && bind.Ind[index] == -1) {
        return true;  // NULL
    }
    if (!bind.Value) {
        return true;
    }
    const char *element = static_cast<const char *>(bind.Value) + qint64(index) * bind.Size;
    const qint64 length = bind.Len4 ? qint64(bind.Len4[index]) : bind.Len ? qint64(bind.Len[index]) : bind.Size;
    const bool utf16 = bind.Form == SQLCS_NCHAR ? env->NCharset == OCI_UTF16ID : env->Utf16();
    auto text = [&](const char *data, qint64 bytes) {
        if (utf16) {
            return QString(reinterpret_cast<const QChar *>(data), qsizetype(bytes / 2));
        }
        return QString::fromUtf8(data, qsizetype(bytes));
    };
    auto descriptor = [&](std::initializer_list<ub4> types) -> THandle * {
        return Live(static_cast<void *const *>(bind.Value)[index], types);
    };
    switch (bind.Dty) {
    case SQLT_CHR:
    case SQLT_AFC:
    case SQLT_AVC:
    case SQLT_LNG: {
        const QString value = text(element, std::clamp<qint64>(length, 0, bind.Size));
        if (!value.isEmpty()) {
            out.Value = value;
        }
        if (value.size() > 32767) {
            out.Type = TOraType();  // a long text: its type is taken from the value
        }
        return true;
    }
    case SQLT_STR: {
        qint64 n = 0;
        if (utf16) {
            while (n + 1 < bind.Size && (element[n] || element[n + 1])) n += 2;
        } else {
            while (n < bind.Size && element[n]) ++n;
        }
        const QString value = text(element, n);
        if (!value.isEmpty()) {
            out.Value = value;
        }
        return true;
    }
    case SQLT_VCS:
    case SQLT_LVC: {
        qint64 n = 0;
        if (bind.Dty == SQLT_VCS) {
            ub2 l;
            std::memcpy(&l, element, 2);
            n = l;
            element += 2;
        } else {
            sb4 l;
            std::memcpy(&l, element, 4);
            n = l;
            element += 4;
        }
        const QString value = text(element, n);
        if (!value.isEmpty()) {
            out.Value = value;
        }
        return true;
    }
    case SQLT_BIN:
    case SQLT_LBI:
        out.Value = QByteArray(element, int(std::clamp<qint64>(length, 0, bind.Size)));
        if (length > 32767) {
            out.Type = TOraType::Simple(TOraTypeCode::otBlob);
        }
        return true;
    case SQLT_LVB: {
        sb4 l;
        std::memcpy(&l, element, 4);
        out.Value = QByteArray(element + 4, l);
        return true;
    }
    case SQLT_VBI: {
        ub2 l;
        std::memcpy(&l, element, 2);
        out.Value = QByteArray(element + 2, l);
        return true;
    }
    case SQLT_INT:
    case SQLT_UIN: {
        qint64 v = 0;
        const bool isUnsigned = bind.Dty == SQLT_UIN;
        switch (bind.Size) {
        case 1: v = isUnsigned ? qint64(*reinterpret_cast<const quint8 *>(element)) : qint64(*reinterpret_cast<const qint8 *>(element)); break;
        case 2: { qint16 s; quint16 u; std::memcpy(&s, element, 2); std::memcpy(&u, element, 2); v = isUnsigned ? u : s; break; }
        case 4: { qint32 s; quint32 u; std::memcpy(&s, element, 4); std::memcpy(&u, element, 4); v = isUnsigned ? qint64(u) : s; break; }
        case 8: std::memcpy(&v, element, 8); break;
        default: Fail(err, 3115, QStringLiteral("unsupported network datatype or representation")); return false;
        }
        out.Value = qlonglong(v);
        return true;
    }
    case SQLT_FLT:
    case SQLT_BFLOAT:
    case SQLT_BDOUBLE:
    case SQLT_IBFLOAT:
    case SQLT_IBDOUBLE: {
        if (bind.Size == 4) {
            float f;
            std::memcpy(&f, element, 4);
            out.Value = double(f);
        } else if (bind.Size == 8) {
            double d;
            std::memcpy(&d, element, 8);
            out.Value = d;
        } else {
            Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
            return false;
        }
        return true;
    }
    case SQLT_VNU:
    case SQLT_NUM: {
        const ub1 *digits = reinterpret_cast<const ub1 *>(element);
        int n = int(length);
        if (bind.Dty == SQLT_VNU) {
            n = digits[0];
            ++digits;
        }
        if (n < 1 || n > 21) {
            Fail(err, 1722, QStringLiteral("invalid number"));
            return false;
        }
        const QString text10 = DecodeNumber(digits, n);
        engine::TOraNumber number;
        if (!engine::TryParseOraNumber(text10, number)) {
            out.Value = text10.startsWith(u'-') ? -HUGE_VAL : HUGE_VAL;
            return true;
        }
        out.Value = engine::FormatOraNumber(number);
        return true;
    }
    case SQLT_DAT:
    case SQLT_ODT: {
        int year, month, day, hour, minute, second;
        const auto *b = reinterpret_cast<const ub1 *>(element);
        if (bind.Dty == SQLT_DAT) {
            year = (int(b[0]) - 100) * 100 + (int(b[1]) - 100);
            month = b[2];
            day = b[3];
            hour = b[4] - 1;
            minute = b[5] - 1;
            second = b[6] - 1;
        } else {
            sb2 y;
            std::memcpy(&y, element, 2);
            year = y;
            month = b[2];
            day = b[3];
            hour = b[4];
            minute = b[5];
            second = b[6];
        }
        const QDateTime when(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC);
        if (!when.isValid()) {
            Fail(err, 1858, QStringLiteral("a non-numeric character was found where a numeric was expected"));
            return false;
        }
        out.Value = when;
        return true;
    }
    case SQLT_TIMESTAMP:
    case SQLT_TIMESTAMP_TZ:
    case SQLT_TIMESTAMP_LTZ:
    case SQLT_DATE: {
        auto *value = static_cast<TDateTime *>(descriptor({OCI_DTYPE_DATE, OCI_DTYPE_TIMESTAMP, OCI_DTYPE_TIMESTAMP_TZ,
                                                           OCI_DTYPE_TIMESTAMP_LTZ}));
        if (!value || !value->Initialized) {
            Fail(err, 1891, QStringLiteral("Datetime/Interval internal error"));
            return false;
        }
        out.Value = DateTimeText(*value, bind.Dty == SQLT_TIMESTAMP_TZ);
        return true;
    }
    case SQLT_INTERVAL_YM:
    case SQLT_INTERVAL_DS: {
        auto *value = static_cast<TInterval *>(
            descriptor({bind.Dty == SQLT_INTERVAL_YM ? ub4(OCI_DTYPE_INTERVAL_YM) : ub4(OCI_DTYPE_INTERVAL_DS)}));
        if (!value || !value->Initialized) {
            Fail(err, 1891, QStringLiteral("Datetime/Interval internal error"));
            return false;
        }
        if (bind.Dty == SQLT_INTERVAL_YM) {
            engine::TOraIntervalYM ym;
            ym.Months = value->Months;
            out.Value = ym.ToOracleText(9);
        } else {
            engine::TOraIntervalDS ds;
            ds.Negative = value->Negative;
            ds.Days = value->Days;
            ds.NanosOfDay = value->NanosOfDay;
            out.Value = ds.ToOracleText(9, 9);
        }
        return true;
    }
    case SQLT_CLOB:
    case SQLT_BLOB: {
        auto *lob = static_cast<TLob *>(descriptor({OCI_DTYPE_LOB}));
        if (!lob || !lob->Initialized) {
            Fail(err, 22275, QStringLiteral("invalid LOB locator specified"));
            return false;
        }
        if (lob->Character) {
            out.Value = lob->Text;
        } else {
            out.Value = lob->Bytes;
        }
        return true;
    }
    case SQLT_RDD: {
        auto *rowid = static_cast<TRowid *>(descriptor({OCI_DTYPE_ROWID}));
        if (!rowid) {
            Fail(err, 1410, QStringLiteral("invalid ROWID"));
            return false;
        }
        out.Value = QString::fromLatin1(rowid->Text);
        return true;
    }
    case SQLT_BOL: {
        boolean b;
        std::memcpy(&b, element, sizeof b);
        out.Value = b != 0;
        return true;
    }
    default:
        Fail(err, 3115, QStringLiteral("unsupported network datatype or representation"));
        return false;
    }
}

} // namespace stub
