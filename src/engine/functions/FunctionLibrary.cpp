#include "engine/functions/FunctionLibrary.h"

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/types/FormatModel.h"

#include <cmath>

namespace engine {

namespace fn {

bool AnyNull(int n, sqlite3_value **argv)
{
    for (int i = 0; i < n; ++i) {
        if (IsNull(argv[i])) {
            return true;
        }
    }
    return false;
}

QByteArray Utf8(sqlite3_value *v)
{
    const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QByteArray(p ? p : "", sqlite3_value_bytes(v));
}

QString Text(sqlite3_context *c, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return FormatOraNumber(TOraNumber::FromDouble(sqlite3_value_double(v)), Ctx(c).Nls.DecimalChar());
    case SQLITE_BLOB: {
        const QByteArray b(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v));
        return QString::fromLatin1(b.toHex().toUpper());
    }
    default: {
        const auto *p = reinterpret_cast<const char *>(sqlite3_value_text(v));
        return QString::fromUtf8(p, sqlite3_value_bytes(v));
    }
    }
}

TOraNumber Number(sqlite3_context *c, sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return TOraNumber::FromInt(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return TOraNumber::FromDouble(sqlite3_value_double(v));
    case SQLITE_BLOB:
        ThrowOra(932, {QStringLiteral("NUMBER"), QStringLiteral("BINARY")});
    default:
        return ParseOraNumber(Text(c, v), Ctx(c).Nls.DecimalChar());
    }
}

double Double(sqlite3_context *c, sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_FLOAT || sqlite3_value_type(v) == SQLITE_INTEGER) {
        return sqlite3_value_double(v);
    }
    return Number(c, v).ToDouble();
}

qint64 Integer(sqlite3_context *c, sqlite3_value *v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER) {
        return sqlite3_value_int64(v);
    }
    const TOraNumber n = TruncOraNumber(Number(c, v), 0);
    if (n.IsInt) {
        return n.Int;
    }
    const double d = n.ToDouble();
    if (!(d < 9.2e18 && d > -9.2e18)) {
        ThrowOra(1426);
    }
    return qint64(d);
}

TOraDateTime DateTime(sqlite3_context *c, sqlite3_value *v, TOraTypeCode kind)
{
    const int t = sqlite3_value_type(v);
    if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
        ThrowOra(932, {QStringLiteral("DATE"), QStringLiteral("NUMBER")});
    }
    if (t == SQLITE_BLOB) {
        ThrowOra(932, {QStringLiteral("DATE"), QStringLiteral("BINARY")});
    }
    const QString s = Text(c, v);
    TOraDateTime d;
    if (TOraDateTime::Decode(s, d)) {
        return d;
    }
    return CharToDate(s, QString(), Ctx(c).Nls, kind);
}

TOraTypeCode TypeCodeArg(sqlite3_value *v)
{
    return static_cast<TOraTypeCode>(sqlite3_value_int(v));
}

void ResultNumber(sqlite3_context *c, const TOraNumber &n)
{
    if (n.IsInt) {
        sqlite3_result_int64(c, n.Int);
    } else if (n.IsBinary && std::isnan(n.Dbl)) {
        sqlite3_result_null(c);
    } else if (n.StoresAsText()) {
        const QByteArray text = n.StorageText().toLatin1();
        sqlite3_result_text(c, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_result_double(c, n.Dbl);
    }
}

void ResultDouble(sqlite3_context *c, double d)
{
    if (std::isnan(d) || std::isinf(d)) {
        ThrowOra(1426);
    }
    ResultNumber(c, TOraNumber::FromDouble(d));
}

void ResultText(sqlite3_context *c, const QString &s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void ResultUtf8(sqlite3_context *c, const QByteArray &s)
{
    if (s.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_text(c, s.constData(), int(s.size()), SQLITE_TRANSIENT);
}

void ResultBlob(sqlite3_context *c, const QByteArray &b)
{
    if (b.isEmpty()) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_blob(c, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

void ResultDateTime(sqlite3_context *c, const TOraDateTime &d, TOraTypeCode kind)
{
    if (d.Year < 1 || d.Year > 9999) {
        ThrowOra(1841);
    }
    const QByteArray u = d.Encode(kind).toLatin1();
    sqlite3_result_text(c, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void ResultError(sqlite3_context *c, const EOraError &e)
{
    const QByteArray t = e.Text().toUtf8();
    sqlite3_result_error(c, t.constData(), int(t.size()));
}

bool RegisterTable(sqlite3 *db, TSqlFunctionContext *context, const TFnDef *defs, int count, QString *error)
{
    for (int i = 0; i < count; ++i) {
        const TFnDef &d = defs[i];
        const int flags = SQLITE_UTF8 | (d.Deterministic ? SQLITE_DETERMINISTIC : 0);
        const int rc = sqlite3_create_function_v2(db, d.Name, d.NArg, flags, context, d.Func, nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK) {
            if (error) {
                *error = QStringLiteral("%1: %2").arg(QLatin1String(d.Name), QString::fromUtf8(sqlite3_errmsg(db)));
            }
            return false;
        }
    }
    return true;
}

int CompareValues(sqlite3_value *a, sqlite3_value *b)
{
    const int ta = sqlite3_value_type(a);
    const int tb = sqlite3_value_type(b);
    const bool na = ta == SQLITE_INTEGER || ta == SQLITE_FLOAT;
    const bool nb = tb == SQLITE_INTEGER || tb == SQLITE_FLOAT;
    if (na && nb) {
        if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER) {
            const qint64 x = sqlite3_value_int64(a);
            const qint64 y = sqlite3_value_int64(b);
            return x < y ? -1 : x > y ? 1 : 0;
        }
        const double x = sqlite3_value_double(a);
        const double y = sqlite3_value_double(b);
        return x < y ? -1 : x > y ? 1 : 0;
    }
    if (na != nb) {
        return na ? -1 : 1;
    }
    const int la = sqlite3_value_bytes(a);
    const int lb = sqlite3_value_bytes(b);
    const void *pa = ta == SQLITE_BLOB ? sqlite3_value_blob(a) : static_cast<const void *>(sqlite3_value_text(a));
    const void *pb = tb == SQLITE_BLOB ? sqlite3_value_blob(b) : static_cast<const void *>(sqlite3_value_text(b));
    const int r = std::memcmp(pa, pb, size_t(qMin(la, lb)));
    if (r != 0) {
        return r < 0 ? -1 : 1;
    }
    return la < lb ? -1 : la > lb ? 1 : 0;
}

} // namespace fn

bool RegisterOraFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    if (!db || !context) {
        if (error) {
            *error = QStringLiteral("no connection or no function context");
        }
        return false;
    }
    return fn::RegisterStringFunctions(db, context, error) && fn::RegisterRegexpFunctions(db, context, error) &&
           fn::RegisterNumericFunctions(db, context, error) && fn::RegisterDateFunctions(db, context, error) &&
           fn::RegisterConversionFunctions(db, context, error) && fn::RegisterMiscFunctions(db, context, error) &&
           fn::RegisterAggregateFunctions(db, context, error) && fn::RegisterDecimalFunctions(db, context, error) &&
           fn::RegisterJsonFunctions(db, context, error) && fn::RegisterXmlFunctions(db, context, error) &&
           fn::RegisterLobFunctions(db, context, error) && fn::RegisterCharsetFunctions(db, context, error);
}

} // namespace engine
