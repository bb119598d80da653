// TO_CHAR, TO_DATE, TO_NUMBER, TO_TIMESTAMP and the other conversion functions, CAST and the
// coercion of values stored into columns.

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/types/FormatModel.h"
#include "engine/types/Nls.h"
#include "engine/types/OraValue.h"

#include <QRegularExpression>

#include <cmath>

namespace engine::fn {

namespace {

using C = TOraTypeCode;

// The NLS parameters argument of TO_CHAR / TO_NUMBER / TO_DATE ("NLS_NUMERIC_CHARACTERS = ',.'
// NLS_CURRENCY = 'EUR' NLS_DATE_LANGUAGE = AMERICAN") applied to a copy of the session's settings.
TNlsSettings CvNlsWith(sqlite3_context *c, int argc, sqlite3_value **argv, int index)
{
    TNlsSettings nls = Ctx(c).Nls;
    if (index >= argc || IsNull(argv[index])) {
        return nls;
    }
    static const QRegularExpression re(QStringLiteral("(\\w+)\\s*=\\s*('(?:[^']|'')*'|\\S+)"));
    const QString text = Text(c, argv[index]);
    auto it = re.globalMatch(text);
    bool any = false;
    while (it.hasNext()) {
        const auto m = it.next();
        QString error;
        if (!nls.Set(m.captured(1), m.captured(2), &error)) {
            throw EOraError(12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
        }
        any = true;
    }
    if (!any) {
        throw EOraError(12702, QStringLiteral("invalid NLS parameter string used in SQL function"));
    }
    return nls;
}

QString CvFormatArg(sqlite3_context *c, int argc, sqlite3_value **argv, int index)
{
    if (index >= argc || IsNull(argv[index])) {
        return QString();
    }
    return Text(c, argv[index]);
}

// ora_to_char_num(n [, fmt [, nls]])
void CvToCharNum(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
        sqlite3_result_null(c);
        return;
    }
    const TNlsSettings nls = CvNlsWith(c, argc, argv, 2);
    ResultText(c, NumberToChar(Number(c, argv[0]), CvFormatArg(c, argc, argv, 1), nls));
}

// ora_to_char_dt(d, fmt, kind [, nls])
void CvToCharDt(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraTypeCode kind = argc > 2 && !IsNull(argv[2]) ? TypeCodeArg(argv[2]) : C::otDate;
    const TNlsSettings nls = CvNlsWith(c, argc, argv, 3);
    if (kind == C::otIntervalDS || kind == C::otIntervalYM) {
        const QString s = Text(c, argv[0]);
        if (kind == C::otIntervalDS) {
            TOraIntervalDS iv;
            ResultText(c, TOraIntervalDS::Decode(s, iv) ? iv.ToOracleText(2, 6) : s);
        } else {
            TOraIntervalYM iv;
            ResultText(c, TOraIntervalYM::Decode(s, iv) ? iv.ToOracleText(2) : s);
        }
        return;
    }
    TOraDateTime d = DateTime(c, argv[0], kind);
    if (kind == C::otTimestampLTZ) {
        d = d.WithOffsetFromUtc(nls.TimeZoneOffsetMinutes(d.EpochSeconds()));
    }
    const QString fmt = CvFormatArg(c, argc, argv, 1);
    if (argc > 1 && IsNull(argv[1]) && sqlite3_value_type(argv[1]) == SQLITE_NULL && fmt.isNull()) {
        ResultText(c, DateToChar(d, QString(), nls, kind));
        return;
    }
    ResultText(c, DateToChar(d, fmt, nls, kind));
}

// ora_interval_text(interval, kind, leading, fractional): an interval as Oracle writes it for its
// declared precisions.
void CvIntervalText(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]);
    const int leading = sqlite3_value_int(argv[2]);
    const int fractional = sqlite3_value_int(argv[3]);
    if (TypeCodeArg(argv[1]) == C::otIntervalYM) {
        TOraIntervalYM iv;
        ResultText(c, TOraIntervalYM::Decode(s, iv) ? iv.ToOracleText(leading) : s);
        return;
    }
    TOraIntervalDS iv;
    ResultText(c, TOraIntervalDS::Decode(s, iv) ? iv.ToOracleText(leading, fractional) : s);
}

// ora_to_date(s [, fmt [, nls]])
void CvToDate(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
        sqlite3_result_null(c);
        return;
    }
    const TNlsSettings nls = CvNlsWith(c, argc, argv, 2);
    const QString s = Text(c, argv[0]);
    TOraDateTime d;
    if (argc < 2 && TOraDateTime::Decode(s, d)) {
        d.Nanos = 0;
        ResultDateTime(c, d, C::otDate);
        return;
    }
    d = CharToDate(s, CvFormatArg(c, argc, argv, 1), nls, C::otDate);
    ResultDateTime(c, d, C::otDate);
}

void CvToTimestampKind(sqlite3_context *c, int argc, sqlite3_value **argv, TOraTypeCode kind)
{
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
        sqlite3_result_null(c);
        return;
    }
    const TNlsSettings nls = CvNlsWith(c, argc, argv, 2);
    const QString s = Text(c, argv[0]);
    TOraDateTime d;
    if (!(argc < 2 && TOraDateTime::Decode(s, d))) {
        d = CharToDate(s, CvFormatArg(c, argc, argv, 1), nls, kind);
    }
    if (kind == C::otTimestampTZ && !d.HasTimeZone) {
        d.HasTimeZone = true;
        d.TzMinutes = nls.TimeZoneOffsetMinutes(d.EpochSeconds());
    }
    ResultDateTime(c, d, kind);
}

void CvToTimestamp(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    CvToTimestampKind(c, argc, argv, C::otTimestamp);
}

void CvToTimestampTz(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    CvToTimestampKind(c, argc, argv, C::otTimestampTZ);
}

// ora_to_number(x [, fmt [, nls]])
void CvToNumber(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
        sqlite3_result_null(c);
        return;
    }
    const int t = sqlite3_value_type(argv[0]);
    if (argc == 1 && (t == SQLITE_INTEGER || t == SQLITE_FLOAT)) {
        sqlite3_result_value(c, argv[0]);
        return;
    }
    const TNlsSettings nls = CvNlsWith(c, argc, argv, 2);
    ResultNumber(c, CharToNumber(Text(c, argv[0]), CvFormatArg(c, argc, argv, 1), nls));
}

QByteArray CvHexToBytes(const QString &textIn)
{
    QString t = textIn;
    if (t.size() % 2) {
        t.prepend(QLatin1Char('0'));
    }
    QByteArray out;
    out.reserve(t.size() / 2);
    for (int i = 0; i < t.size(); i += 2) {
        bool ok = false;
        const int b = t.mid(i, 2).toInt(&ok, 16);
        if (!ok || !t[i].isLetterOrNumber() || !t[i + 1].isLetterOrNumber()) {
            ThrowOra(1465);
        }
        out.append(char(b));
    }
    return out;
}

QByteArray CvBytes(sqlite3_context *c, sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_BLOB) {
        return QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
    }
    return CvHexToBytes(Text(c, v));
}

void CvHexToRaw(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultBlob(c, CvBytes(c, argv[0]));
}

void CvRawToHex(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultText(c, QString::fromLatin1(CvBytes(c, argv[0]).toHex().toUpper()));
}

void CvToBlob(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    ResultBlob(c, CvBytes(c, argv[0]));
}

void CvToText(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_TEXT && argc < 2) {
        sqlite3_result_value(c, argv[0]);
        return;
    }
    if (argc >= 2 && !IsNull(argv[1])) {
        TOraType type;
        type.Code = TypeCodeArg(argv[1]);
        if (type.IsDatetime() || type.IsInterval()) {
            QVariant v = QString::fromUtf8(Utf8(argv[0]));
            ResultText(c, OracleText(v, type, Ctx(c).Nls));
            return;
        }
    }
    ResultText(c, Text(c, argv[0]));
}

void CvUnistr(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]);
    QString out;
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] != QLatin1Char('\\')) {
            out += s[i];
            continue;
        }
        if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\\')) {
            out += QLatin1Char('\\');
            ++i;
            continue;
        }
        bool ok = false;
        const ushort code = s.mid(i + 1, 4).toUShort(&ok, 16);
        if (!ok || s.mid(i + 1, 4).size() != 4) {
            ThrowOra(1760);
        }
        out += QChar(code);
        i += 4;
    }
    ResultText(c, out);
}

void CvAsciistr(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString s = Text(c, argv[0]);
    QString out;
    for (const QChar ch : s) {
        if (ch == QLatin1Char('\\')) {
            out += QStringLiteral("\\005C");
        } else if (ch.unicode() < 128) {
            out += ch;
        } else {
            out += QStringLiteral("\\%1").arg(ch.unicode(), 4, 16, QLatin1Char('0')).toUpper();
        }
    }
    ResultText(c, out);
}

void CvBinToNum(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    qint64 v = 0;
    for (int i = 0; i < argc; ++i) {
        if (IsNull(argv[i])) {
            sqlite3_result_null(c);
            return;
        }
        const qint64 bit = Integer(c, argv[i]);
        if (bit != 0 && bit != 1) {
            ThrowOra(1760);
        }
        v = (v << 1) | bit;
    }
    sqlite3_result_int64(c, v);
}

QVariant CvVariant(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    case SQLITE_NULL:
        return QVariant();
    default:
        return QVariant(QString::fromUtf8(Utf8(v)));
    }
}

void CvResultVariant(sqlite3_context *c, const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        sqlite3_result_int64(c, v.toLongLong());
        return;
    case QMetaType::Double:
        sqlite3_result_double(c, v.toDouble());
        return;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_result_blob(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        return;
    }
    case QMetaType::QString:
        ResultText(c, v.toString());
        return;
    default:
        sqlite3_result_null(c);
    }
}

TOraType CvTypeFromArgs(sqlite3_value **argv, int first)
{
    TOraType t;
    t.Code = TypeCodeArg(argv[first]);
    t.Length = sqlite3_value_int(argv[first + 1]);
    t.CharSemantics = sqlite3_value_int(argv[first + 2]) != 0;
    t.Precision = sqlite3_value_int(argv[first + 3]);
    t.Scale = sqlite3_value_int(argv[first + 4]);
    t.FractionalPrecision = sqlite3_value_int(argv[first + 5]);
    t.LeadingPrecision = sqlite3_value_int(argv[first + 6]);
    return t;
}

// True when text is a valid DATE encoding "YYYY-MM-DD HH24:MI:SS" (checked on the bytes, so a
// stored DATE passes through without conversions).
bool CvIsDateEncoding(const unsigned char *p, int n)
{
    if (n != 19 || p[4] != '-' || p[7] != '-' || p[10] != ' ' || p[13] != ':' || p[16] != ':') {
        return false;
    }
    static const int digitPos[] = {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18};
    for (const int i : digitPos) {
        if (p[i] < '0' || p[i] > '9') {
            return false;
        }
    }
    auto two = [&](int i) { return (p[i] - '0') * 10 + (p[i + 1] - '0'); };
    const int year = two(0) * 100 + two(2);
    const int month = two(5);
    const int day = two(8);
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= TOraDateTime::DaysInMonth(year, month) &&
           two(11) < 24 && two(14) < 60 && two(17) < 60;
}

// The common cases of ora_store without leaving SQLite's value types; false when the general path
// must decide.
bool CvStoreFast(sqlite3_context *c, sqlite3_value **argv)
{
    const TOraTypeCode code = TypeCodeArg(argv[1]);
    const int type = sqlite3_value_type(argv[0]);
    switch (code) {
    case C::otNumber: {
        const int precision = sqlite3_value_int(argv[4]);
        const int scaleArg = sqlite3_value_int(argv[5]);
        if (precision < 0 && scaleArg < 0) {
            if (type == SQLITE_INTEGER && std::llabs(sqlite3_value_int64(argv[0])) > TOraNumber::MaxExactInt) {
                return false; // kept as REAL beyond 18 digits
            }
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                sqlite3_result_value(c, argv[0]);
                return true;
            }
            return false;
        }
        const int scale = scaleArg == -1 ? 0 : scaleArg;
        if (precision > 18 || scale < 0 || scale > 15) {
            return false;
        }
        double limit = 1;
        for (int i = 0; i < precision; ++i) {
            limit *= 10;
        }
        double factor = 1;
        for (int i = 0; i < scale; ++i) {
            factor *= 10;
        }
        if (type == SQLITE_INTEGER) {
            const qint64 v = sqlite3_value_int64(argv[0]);
            if (double(v < 0 ? -v : v) * factor < limit) {
                sqlite3_result_int64(c, v);
                return true;
            }
            return false;
        }
        if (type != SQLITE_FLOAT) {
            return false;
        }
        const double x = sqlite3_value_double(argv[0]);
        const double scaled = x * factor;
        if (!(std::fabs(scaled) < 4e15)) {
            return false;
        }
        const double frac = std::fabs(scaled - std::trunc(scaled));
        // Near a tie the decimal digits decide (2.675 is 2.67499.. in binary): leave it to the
        // exact path.
        if (std::fabs(frac - 0.5) < 1e-6) {
            return false;
        }
        const double rounded = std::round(scaled);
        if (std::fabs(rounded) >= limit) {
            return false; // the general path raises ORA-01438
        }
        // Both are exact integers, so the quotient is the double nearest to the decimal value.
        ResultNumber(c, TOraNumber::FromDouble(rounded / factor));
        return true;
    }
    case C::otVarchar2:
    case C::otNVarchar2:
    case C::otChar:
    case C::otNChar: {
        if (type != SQLITE_TEXT) {
            return false;
        }
        const int bytes = sqlite3_value_bytes(argv[0]);
        const auto *p = sqlite3_value_text(argv[0]);
        const int max = sqlite3_value_int(argv[2]) < 0 ? TOraType::Simple(code).EffectiveLength() : sqlite3_value_int(argv[2]);
        const bool chars = sqlite3_value_int(argv[3]) != 0 || code == C::otNVarchar2 || code == C::otNChar;
        int length = bytes;
        if (chars) {
            length = 0;
            for (int i = 0; i < bytes; ++i) {
                if ((p[i] & 0xC0) != 0x80) {
                    ++length;
                }
            }
        }
        if (bytes == 0 || length > max) {
            return false;
        }
        if ((code == C::otChar || code == C::otNChar) && length < max) {
            return false;
        }
        sqlite3_result_value(c, argv[0]);
        return true;
    }
    case C::otDate:
        if (type == SQLITE_TEXT && CvIsDateEncoding(sqlite3_value_text(argv[0]), sqlite3_value_bytes(argv[0]))) {
            sqlite3_result_value(c, argv[0]);
            return true;
        }
        return false;
    case C::otClob:
    case C::otLong:
        if (type == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) > 0) {
            sqlite3_result_value(c, argv[0]);
            return true;
        }
        return false;
    default:
        return false;
    }
}

// ora_store(value, code, length, charsem, precision, scale, fractional, leading, column_name)
void CvStore(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    if (CvStoreFast(c, argv)) {
        return;
    }
    const TOraType t = CvTypeFromArgs(argv, 1);
    CvResultVariant(c, CoerceForStore(CvVariant(argv[0]), t, Text(c, argv[8]), Ctx(c).Nls));
}

// ora_cast(value, source_code, code, length, charsem, precision, scale, fractional, leading)
void CvCast(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    TOraType source;
    source.Code = TypeCodeArg(argv[1]);
    const TOraType target = CvTypeFromArgs(argv, 2);
    QVariant value = CvVariant(argv[0]);
    const TNlsSettings &nls = Ctx(c).Nls;
    if (target.IsCharacter() || target.Code == C::otRowid || target.Code == C::otUrowid) {
        // Datetimes and intervals become text by NLS; CAST cuts nothing silently: too long a value
        // raises ORA-25137 as Oracle does for CAST to a shorter character type.
        QString text = (source.IsDatetime() || source.IsInterval()) ? OracleText(value, source, nls)
                                                                    : OracleText(value, TOraType(), nls);
        if (target.Code == C::otVarchar2 || target.Code == C::otNVarchar2 || target.Code == C::otChar ||
            target.Code == C::otNChar) {
            const bool chars = target.CharSemantics || target.IsNational();
            const int actual = chars ? int(text.size()) : int(text.toUtf8().size());
            if (actual > target.EffectiveLength()) {
                throw EOraError(25137, QStringLiteral("Data value out of range"));
            }
        }
        value = text;
        CvResultVariant(c, CoerceForStore(value, target, QString(), nls));
        return;
    }
    if (target.IsDatetime() && source.IsDatetime()) {
        TOraDateTime d;
        if (TOraDateTime::Decode(value.toString(), d)) {
            if (source.Code == C::otTimestampLTZ && target.Code != C::otTimestampLTZ) {
                d = d.WithOffsetFromUtc(nls.TimeZoneOffsetMinutes(d.EpochSeconds()));
                if (target.Code != C::otTimestampTZ) {
                    d.HasTimeZone = false;
                }
            } else if (target.Code == C::otDate || target.Code == C::otTimestamp) {
                d.HasTimeZone = false;
            }
            value = d.Encode(C::otTimestampTZ);
            if (!d.HasTimeZone) {
                value = d.EncodeTimestamp();
            }
        }
    }
    CvResultVariant(c, CoerceForStore(value, target, QString(), nls));
}

const TFnDef kConversionFunctions[] = {
    {"ora_to_char_num", 1, true, Guarded<CvToCharNum>},
    {"ora_to_char_num", 2, true, Guarded<CvToCharNum>},
    {"ora_to_char_num", 3, true, Guarded<CvToCharNum>},
    {"ora_to_char_dt", 1, true, Guarded<CvToCharDt>},
    {"ora_to_char_dt", 2, true, Guarded<CvToCharDt>},
    {"ora_to_char_dt", 3, true, Guarded<CvToCharDt>},
    {"ora_to_char_dt", 4, true, Guarded<CvToCharDt>},
    {"ora_interval_text", 4, true, Guarded<CvIntervalText>},
    {"ora_to_date", 1, true, Guarded<CvToDate>},
    {"ora_to_date", 2, true, Guarded<CvToDate>},
    {"ora_to_date", 3, true, Guarded<CvToDate>},
    {"ora_to_timestamp", 1, true, Guarded<CvToTimestamp>},
    {"ora_to_timestamp", 2, true, Guarded<CvToTimestamp>},
    {"ora_to_timestamp", 3, true, Guarded<CvToTimestamp>},
    {"ora_to_timestamp_tz", 1, true, Guarded<CvToTimestampTz>},
    {"ora_to_timestamp_tz", 2, true, Guarded<CvToTimestampTz>},
    {"ora_to_timestamp_tz", 3, true, Guarded<CvToTimestampTz>},
    {"ora_to_number", 1, true, Guarded<CvToNumber>},
    {"ora_to_number", 2, true, Guarded<CvToNumber>},
    {"ora_to_number", 3, true, Guarded<CvToNumber>},
    {"ora_hextoraw", 1, true, Guarded<CvHexToRaw>},
    {"ora_rawtohex", 1, true, Guarded<CvRawToHex>},
    {"ora_to_blob", 1, true, Guarded<CvToBlob>},
    {"ora_to_text", 1, true, Guarded<CvToText>},
    {"ora_to_text", 2, true, Guarded<CvToText>},
    {"ora_unistr", 1, true, Guarded<CvUnistr>},
    {"ora_asciistr", 1, true, Guarded<CvAsciistr>},
    {"ora_bin_to_num", -1, true, Guarded<CvBinToNum>},
    {"ora_store", 9, true, Guarded<CvStore>},
    {"ora_cast", 9, true, Guarded<CvCast>},
};

} // namespace

bool RegisterConversionFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kConversionFunctions, int(std::size(kConversionFunctions)), error);
}

} // namespace engine::fn
