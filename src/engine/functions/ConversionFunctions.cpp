// TO_CHAR, TO_DATE, TO_NUMBER, TO_TIMESTAMP and the other conversion functions, CAST and the
// coercion of values stored into columns.

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/functions/StoreCoercion.h"
#include "engine/types/FormatModel.h"
#include "engine/types/Nls.h"
#include "engine/types/OraValue.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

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
    // A value without quotes may be several words (NLS_DATE_LANGUAGE = SIMPLIFIED CHINESE) up to
    // the next name's '='.
    static const QRegularExpression re(
        QStringLiteral("(\\w+)\\s*=\\s*('(?:[^']|'')*'|[^\\s=']+(?:\\s+(?!\\w+\\s*=)[^\\s=']+)*)"));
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

// The parsed format model of argument index, kept by SQLite with the prepared statement while the
// argument is constant, so rows after the first neither convert nor look up the format text.
template <typename TModel>
std::shared_ptr<const TModel> CvModelArg(sqlite3_context *c, sqlite3_value **argv, int index)
{
    if (auto *cached = static_cast<std::shared_ptr<const TModel> *>(sqlite3_get_auxdata(c, index))) {
        return *cached;
    }
    auto model = TModel::Get(Text(c, argv[index]));
    sqlite3_set_auxdata(c, index, new std::shared_ptr<const TModel>(model),
                        [](void *p) { delete static_cast<std::shared_ptr<const TModel> *>(p); });
    return model;
}

// The session's settings, or a copy changed by an NLS parameters argument.
const TNlsSettings &CvNls(sqlite3_context *c, int argc, sqlite3_value **argv, int index, TNlsSettings &storage)
{
    if (index >= argc || IsNull(argv[index])) {
        return Ctx(c).Nls;
    }
    storage = CvNlsWith(c, argc, argv, index);
    return storage;
}

// ora_to_char_num(n [, fmt [, nls]])
void CvToCharNum(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
        sqlite3_result_null(c);
        return;
    }
    TNlsSettings storage;
    const TNlsSettings &nls = CvNls(c, argc, argv, 2, storage);
    if (argc < 2) {
        ResultText(c, FormatOraNumber(Number(c, argv[0]), nls.DecimalChar()));
        return;
    }
    ResultText(c, CvModelArg<TNumberFormatModel>(c, argv, 1)->Format(Number(c, argv[0]), nls));
}

// ora_to_char_dt(d, fmt, kind [, nls [, fractional]]): fractional is the source type's precision
// of the seconds, the digits FF writes without a count (6 when not given)
void CvToCharDt(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TOraTypeCode kind = argc > 2 && !IsNull(argv[2]) ? TypeCodeArg(argv[2]) : C::otDate;
    TNlsSettings storage;
    const TNlsSettings &nls = CvNls(c, argc, argv, 3, storage);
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
    const int fractional = argc > 4 && !IsNull(argv[4]) ? sqlite3_value_int(argv[4]) : 6;
    if (argc < 2 || IsNull(argv[1])) {
        // No model: the session's NLS format for the type.
        ResultText(c, DateToChar(d, QString(), nls, kind, fractional));
        return;
    }
    ResultText(c, CvModelArg<TDateFormatModel>(c, argv, 1)->Format(d, nls, kind, fractional));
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
    TNlsSettings storage;
    const TNlsSettings &nls = CvNls(c, argc, argv, 2, storage);
    const QString s = Text(c, argv[0]);
    TOraDateTime d;
    if (argc < 2 && TOraDateTime::Decode(s, d)) {
        d.Nanos = 0;
        ResultDateTime(c, d, C::otDate);
        return;
    }
    d = argc < 2 ? CharToDate(s, QString(), nls, C::otDate) : CvModelArg<TDateFormatModel>(c, argv, 1)->Parse(s, nls, C::otDate);
    ResultDateTime(c, d, C::otDate);
}

void CvToTimestampKind(sqlite3_context *c, int argc, sqlite3_value **argv, TOraTypeCode kind)
{
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1]))) {
        sqlite3_result_null(c);
        return;
    }
    TNlsSettings storage;
    const TNlsSettings &nls = CvNls(c, argc, argv, 2, storage);
    const QString s = Text(c, argv[0]);
    TOraDateTime d;
    if (!(argc < 2 && TOraDateTime::Decode(s, d))) {
        d = argc < 2 ? CharToDate(s, QString(), nls, kind) : CvModelArg<TDateFormatModel>(c, argv, 1)->Parse(s, nls, kind);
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
        if (t == SQLITE_FLOAT && !(std::fabs(sqlite3_value_double(argv[0])) < 1e126)) {
            // a binary value beyond NUMBER's range: NUMBER's infinity
            ResultNumber(c, TOraNumber::FromBinaryToNumber(sqlite3_value_double(argv[0])));
            return;
        }
        sqlite3_result_value(c, argv[0]);
        return;
    }
    TNlsSettings storage;
    const TNlsSettings &nls = CvNls(c, argc, argv, 2, storage);
    if (argc < 2) {
        ResultNumber(c, ParseOraNumber(Text(c, argv[0]), nls.DecimalChar()));
        return;
    }
    ResultNumber(c, CvModelArg<TNumberFormatModel>(c, argv, 1)->Parse(Text(c, argv[0]), nls));
}

// ora_to_bdouble(x, 'D' | 'F'): TO_BINARY_DOUBLE / TO_BINARY_FLOAT of a value without a format.
// Text is read as a binary number (INF, -INF and NAN too), so it may lie beyond NUMBER's range.
void CvToBinaryDouble(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const bool isFloat = sqlite3_value_type(argv[1]) == SQLITE_TEXT && sqlite3_value_text(argv[1])[0] == 'F';
    double d = 0;
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        d = sqlite3_value_double(argv[0]);
    } else {
        const QString text = Text(c, argv[0]).trimmed();
        const QString upper = text.toUpper();
        bool ok = true;
        if (upper == QLatin1String("INF") || upper == QLatin1String("+INF")) {
            d = std::numeric_limits<double>::infinity();
        } else if (upper == QLatin1String("-INF")) {
            d = -std::numeric_limits<double>::infinity();
        } else if (upper == QLatin1String("NAN")) {
            sqlite3_result_null(c);  // SQLite keeps no NaN
            return;
        } else if (text == QLatin1String("~") || text == QLatin1String("-~")) {
            // NUMBER's infinities, as they are stored
            d = text.size() == 1 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
        } else {
            const TNlsSettings &nls = Ctx(c).Nls;
            QString plain = text;
            if (nls.DecimalChar() != QLatin1Char('.')) {
                plain.replace(nls.DecimalChar(), QLatin1Char('.'));
            }
            d = plain.toDouble(&ok);
            ok = ok && !plain.contains(QLatin1Char(',')) && !plain.isEmpty();
        }
        if (!ok) {
            ThrowOra(1722);
        }
    }
    if (isFloat) {
        d = double(float(d));
    }
    sqlite3_result_double(c, d);  // SQLite's REAL keeps the infinities (not NaN)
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

// An argument in place, as the store conversion takes it.
TSqlCell CvCell(sqlite3_value *v)
{
    TSqlCell cell;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        cell.Kind = TSqlCell::ckInteger;
        cell.Integer = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT:
        cell.Kind = TSqlCell::ckFloat;
        cell.Float = sqlite3_value_double(v);
        break;
    case SQLITE_TEXT:
        cell.Kind = TSqlCell::ckText;
        cell.Data = reinterpret_cast<const char *>(sqlite3_value_text(v));
        cell.Size = sqlite3_value_bytes(v);
        break;
    case SQLITE_BLOB:
        cell.Kind = TSqlCell::ckBlob;
        cell.Data = static_cast<const char *>(sqlite3_value_blob(v));
        cell.Size = sqlite3_value_bytes(v);
        break;
    default:
        break;
    }
    return cell;
}

// ora_store(value, code, length, charsem, precision, scale, fractional, leading, column_name)
void CvStore(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const TSqlCell cell = CvCell(argv[0]);
    const TOraType t = CvTypeFromArgs(argv, 1);
    TOraNumber number;
    switch (StoreFast(cell, t, &number)) {
    case TStoreFast::sfAsIs:
        sqlite3_result_value(c, argv[0]);
        return;
    case TStoreFast::sfNumber:
        ResultNumber(c, number);
        return;
    case TStoreFast::sfGeneral:
        break;
    }
    CvResultVariant(c, StoreGeneral(cell, t, Text(c, argv[8]), Ctx(c).Nls));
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
    QVariant value = CellVariant(CvCell(argv[0]));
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

// ora_valid_to_date(x [, fmt [, nls]]) and the others: 1 when the conversion succeeds (or x is
// NULL), 0 when it fails with an Oracle error; for DEFAULT .. ON CONVERSION ERROR and
// VALIDATE_CONVERSION.
template <TSqliteFunc F>
void Convertible(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    try {
        F(c, argc, argv);
        sqlite3_result_int(c, 1);
    } catch (const EOraError &) {
        sqlite3_result_int(c, 0);
    }
}

const TFnDef kConversionFunctions[] = {
    {"ora_valid_to_date", 1, true, Convertible<CvToDate>},
    {"ora_valid_to_date", 2, true, Convertible<CvToDate>},
    {"ora_valid_to_date", 3, true, Convertible<CvToDate>},
    {"ora_valid_to_timestamp", 1, true, Convertible<CvToTimestamp>},
    {"ora_valid_to_timestamp", 2, true, Convertible<CvToTimestamp>},
    {"ora_valid_to_timestamp", 3, true, Convertible<CvToTimestamp>},
    {"ora_valid_to_timestamp_tz", 1, true, Convertible<CvToTimestampTz>},
    {"ora_valid_to_timestamp_tz", 2, true, Convertible<CvToTimestampTz>},
    {"ora_valid_to_timestamp_tz", 3, true, Convertible<CvToTimestampTz>},
    {"ora_valid_to_number", 1, true, Convertible<CvToNumber>},
    {"ora_valid_to_number", 2, true, Convertible<CvToNumber>},
    {"ora_valid_to_number", 3, true, Convertible<CvToNumber>},
    {"ora_to_char_num", 1, true, Guarded<CvToCharNum>},
    {"ora_to_char_num", 2, true, Guarded<CvToCharNum>},
    {"ora_to_char_num", 3, true, Guarded<CvToCharNum>},
    {"ora_to_char_dt", 1, true, Guarded<CvToCharDt>},
    {"ora_to_char_dt", 2, true, Guarded<CvToCharDt>},
    {"ora_to_char_dt", 3, true, Guarded<CvToCharDt>},
    {"ora_to_char_dt", 4, true, Guarded<CvToCharDt>},
    {"ora_to_char_dt", 5, true, Guarded<CvToCharDt>},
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
    {"ora_to_bdouble", 2, true, Guarded<CvToBinaryDouble>},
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
