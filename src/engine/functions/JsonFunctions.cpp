// SQL/JSON on SQLite's own JSON functions: IS [NOT] JSON, JSON_VALUE, JSON_QUERY and JSON_EXISTS
// (plain, and with their RETURNING / ON ERROR / ON EMPTY / WRAPPER clauses: the _x forms), with
// Oracle's defaults: NULL ON ERROR for JSON_VALUE and JSON_QUERY, FALSE ON ERROR for
// JSON_EXISTS; and the pieces the generation functions (JSON_OBJECT, JSON_ARRAY and the
// aggregates) are made of. A document is JSON when SQLite
// reads it as JSON and it is an object or an array (a lone scalar is not, as in Oracle 19c).
// Path expressions are SQLite's ($.a.b, $.a[0], $."a b"), which Oracle's simple paths are.

#include "engine/functions/SqlFunctionHelpers.h"
#include "engine/storage/Catalog.h"
#include "engine/functions/JsonText.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

namespace engine::fn {

namespace {

// Runs one SELECT of SQLite's JSON functions over the arguments on the function's own
// connection; the first column of its row, as a new value (NULL when there is no row).
struct TJsonResult {
    int Type = SQLITE_NULL;
    QByteArray Text;
    bool Failed = false; // SQLite refused the path
};

bool JsWordChar(char ch, bool first)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || ch == '_' || ch == '$' || (!first && ch >= '0' && ch <= '9');
}

// Oracle reads JSON laxly unless told STRICT: field names without quotes, strings in single
// quotes and TRUE / FALSE / NULL in any case. The same text in strict JSON; an empty array when it
// is strict already (a document that is no JSON at all stays as it is and fails as before).
QByteArray JsStrictText(const QByteArray &text)
{
    QByteArray out;
    bool changed = false;
    const qsizetype n = text.size();
    out.reserve(n + 16);
    for (qsizetype i = 0; i < n;) {
        const char ch = text[i];
        if (ch == '"') {
            // a string as it stands, escapes included
            const qsizetype from = i++;
            while (i < n && text[i] != '"') {
                i += text[i] == '\\' ? 2 : 1;
            }
            i = std::min(n, i + 1);
            out.append(text.constData() + from, i - from);
        } else if (ch == '\'') {
            changed = true;
            out.append('"');
            for (++i; i < n && text[i] != '\''; ++i) {
                if (text[i] == '\\' && i + 1 < n) {
                    if (text[i + 1] != '\'') {
                        out.append('\\');
                    }
                    out.append(text[++i]);
                } else if (text[i] == '"') {
                    out.append("\\\"");
                } else {
                    out.append(text[i]);
                }
            }
            ++i;
            out.append('"');
        } else if (JsWordChar(ch, true)) {
            const qsizetype from = i;
            while (i < n && JsWordChar(text[i], false)) {
                ++i;
            }
            const QByteArray word = text.mid(from, i - from);
            const QByteArray lower = word.toLower();
            qsizetype next = i;
            while (next < n && (text[next] == ' ' || text[next] == '\t' || text[next] == '\n' || text[next] == '\r')) {
                ++next;
            }
            if (next < n && text[next] == ':') {
                out.append('"').append(word).append('"');  // a field name
                changed = true;
            } else if (lower == "true" || lower == "false" || lower == "null") {
                out.append(lower);
                changed = changed || lower != word;
            } else {
                out.append(word);
            }
        } else if ((ch >= '0' && ch <= '9') || ch == '+' || ch == '-' || ch == '.') {
            // a numeral, which lax JSON lets have a leading plus sign, leading zeros and a
            // decimal point with no digit before or after it (+1, 007, .5, 1., 1.e3)
            const qsizetype from = i;
            bool negative = false;
            if (ch == '+' || ch == '-') {
                negative = ch == '-';
                ++i;
            }
            const qsizetype intFrom = i;
            while (i < n && text[i] >= '0' && text[i] <= '9') {
                ++i;
            }
            QByteArray whole = text.mid(intFrom, i - intFrom);
            QByteArray fraction;
            bool point = false;
            if (i < n && text[i] == '.') {
                point = true;
                const qsizetype fracFrom = ++i;
                while (i < n && text[i] >= '0' && text[i] <= '9') {
                    ++i;
                }
                fraction = text.mid(fracFrom, i - fracFrom);
            }
            QByteArray exponent;
            if (i < n && (text[i] == 'e' || text[i] == 'E')) {
                const qsizetype expFrom = i++;
                if (i < n && (text[i] == '+' || text[i] == '-')) {
                    ++i;
                }
                while (i < n && text[i] >= '0' && text[i] <= '9') {
                    ++i;
                }
                exponent = text.mid(expFrom, i - expFrom);
            }
            if (whole.isEmpty() && fraction.isEmpty()) {
                out.append(text.constData() + from, i - from);  // no numeral: left for the reader to refuse
                continue;
            }
            while (whole.size() > 1 && whole[0] == '0') {
                whole.remove(0, 1);
            }
            QByteArray numeral = (negative ? QByteArray("-") : QByteArray()) + (whole.isEmpty() ? QByteArray("0") : whole);
            if (!fraction.isEmpty()) {
                numeral += '.' + fraction;
            }
            numeral += exponent;
            const QByteArray given = text.mid(from, i - from);
            changed = changed || numeral != given || (point && fraction.isEmpty());
            out.append(numeral);
        } else {
            out.append(ch);
            ++i;
        }
    }
    return changed ? out : QByteArray();
}

// DOC, when it is text Oracle reads laxly, as strict JSON; null when it needs no change.
QByteArray JsLaxDoc(sqlite3_value *doc)
{
    if (doc == nullptr || sqlite3_value_type(doc) != SQLITE_TEXT) {
        return {};
    }
    const char *text = reinterpret_cast<const char *>(sqlite3_value_text(doc));
    const QByteArray raw = QByteArray::fromRawData(text, sqlite3_value_bytes(doc));
    if (!raw.contains('\'') && !raw.contains(':') && !raw.contains('T') && !raw.contains('F') && !raw.contains('N') && !raw.contains('+') &&
        !raw.contains('.') && !raw.contains('0')) {
        return {};
    }
    return JsStrictText(raw);
}

// ora_json_lax(doc): the document as strict JSON text (as it is when it needs no change).
void JsLax(sqlite3_context *c, int, sqlite3_value **argv)
{
    const QByteArray strict = JsLaxDoc(argv[0]);
    if (strict.isEmpty()) {
        sqlite3_result_value(c, argv[0]);
    } else {
        sqlite3_result_text(c, strict.constData(), int(strict.size()), SQLITE_TRANSIENT);
    }
}

TJsonResult JsonQuery(sqlite3_context *c, const char *sql, sqlite3_value *doc, sqlite3_value *path, bool lax = true)
{
    TJsonResult r;
    sqlite3 *db = sqlite3_context_db_handle(c);
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        r.Failed = true;
        return r;
    }
    if (const QByteArray strict = lax ? JsLaxDoc(doc) : QByteArray(); !strict.isEmpty()) {
        sqlite3_bind_text(stmt, 1, strict.constData(), int(strict.size()), SQLITE_TRANSIENT);
    } else {
        sqlite3_bind_value(stmt, 1, doc);
    }
    if (path) {
        sqlite3_bind_value(stmt, 2, path);
    }
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        r.Type = sqlite3_column_type(stmt, 0);
        if (r.Type != SQLITE_NULL) {
            r.Text = QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)), sqlite3_column_bytes(stmt, 0));
        }
    } else if (rc != SQLITE_DONE) {
        r.Failed = true;
    }
    sqlite3_finalize(stmt);
    return r;
}

// The path must start with $; otherwise Oracle refuses the statement.
void CheckPath(sqlite3_value *path)
{
    if (!Utf8(path).trimmed().startsWith('$')) {
        ThrowOra(40442);
    }
}

// x IS [NOT] JSON [STRICT]: NULL for NULL.
void JsIsJsonOf(sqlite3_context *c, sqlite3_value *doc, bool strict, bool negate)
{
    if (IsNull(doc)) {
        sqlite3_result_null(c);
        return;
    }
    const TJsonResult r = JsonQuery(c, "SELECT json_valid(?1) AND json_type(?1) IN ('object', 'array')", doc, nullptr, !strict);
    const bool json = !r.Failed && r.Text == "1";
    sqlite3_result_int(c, json != negate ? 1 : 0);
}

void JsIsJson(sqlite3_context *c, int, sqlite3_value **argv) { JsIsJsonOf(c, argv[0], false, false); }
void JsIsNotJson(sqlite3_context *c, int, sqlite3_value **argv) { JsIsJsonOf(c, argv[0], false, true); }
void JsIsJsonStrict(sqlite3_context *c, int, sqlite3_value **argv) { JsIsJsonOf(c, argv[0], true, false); }
void JsIsNotJsonStrict(sqlite3_context *c, int, sqlite3_value **argv) { JsIsJsonOf(c, argv[0], true, true); }

// JSON_VALUE(doc, path): the scalar at path as text; NULL for an object, an array, JSON null,
// a missing path or a document that is not JSON.
void JsValue(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    CheckPath(argv[1]);
    const TJsonResult r = JsonQuery(c,
                                    "SELECT CASE WHEN json_type(?1, ?2) IN ('true', 'false') THEN json_type(?1, ?2) "
                                    "WHEN json_type(?1, ?2) IN ('integer', 'real', 'text') THEN CAST(json_extract(?1, ?2) AS TEXT) "
                                    "END WHERE json_valid(?1)",
                                    argv[0], argv[1]);
    if (r.Failed || r.Type == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, r.Text);
}

// JSON_QUERY(doc, path): the object or array at path as JSON text; NULL for a scalar, a missing
// path or a document that is not JSON.
void JsQuery(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    CheckPath(argv[1]);
    const TJsonResult r = JsonQuery(c,
                                    "SELECT json_extract(?1, ?2) WHERE json_valid(?1) AND "
                                    "json_type(?1, ?2) IN ('object', 'array')",
                                    argv[0], argv[1]);
    if (r.Failed || r.Type == SQLITE_NULL) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, r.Text);
}

// JSON_EXISTS(doc, path): whether path selects something (JSON null counts); FALSE for a
// document that is not JSON.
void JsExists(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_int(c, 0);
        return;
    }
    CheckPath(argv[1]);
    const TJsonResult r =
        JsonQuery(c, "SELECT json_type(?1, ?2) IS NOT NULL WHERE json_valid(?1)", argv[0], argv[1]);
    sqlite3_result_int(c, !r.Failed && r.Text == "1" ? 1 : 0);
}

// ---- the clauses: RETURNING, ON ERROR and ON EMPTY
//
// A failure the ON ERROR / ON EMPTY clause handles: mode 0 gives NULL, 1 raises the error,
// 2 gives the DEFAULT value (the argument fallback); the JSON_QUERY modes 3 and 4 give an empty
// array or object, the JSON_EXISTS mode 5 gives TRUE.
void JsHandled(sqlite3_context *c, int mode, sqlite3_value *fallback, int code, const QStringList &args = {})
{
    switch (mode) {
    case 1:
        ThrowOra(code, args);
    case 2:
        sqlite3_result_value(c, fallback);
        return;
    case 3:
        ResultUtf8(c, "[]");
        return;
    case 4:
        ResultUtf8(c, "{}");
        return;
    case 5:
        sqlite3_result_int(c, 1);
        return;
    default:
        sqlite3_result_null(c);
        return;
    }
}

bool JsValid(sqlite3_context *c, sqlite3_value *doc)
{
    const TJsonResult r = JsonQuery(c, "SELECT json_valid(?1) AND json_type(?1) IN ('object', 'array')", doc, nullptr);
    return !r.Failed && r.Text == "1";
}

// A datetime written as JSON writes it: YYYY-MM-DD[THH:MI:SS[.f]][Z|+HH:MI].
bool JsDateTime(QString text, TOraDateTime &d)
{
    text = text.trimmed();
    if (text.endsWith(QLatin1Char('Z'))) {
        text.chop(1);
    }
    if (text.size() > 19 && (text.at(text.size() - 6) == QLatin1Char('+') || text.at(text.size() - 6) == QLatin1Char('-'))) {
        text.chop(6);
    }
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    return text.size() >= 10 && TOraDateTime::Decode(text, d);
}

// ora_json_value_x(doc, path, returning type, longest text, on error, error default, on empty,
// empty default)
void JsValueX(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    CheckPath(argv[1]);
    const int onError = sqlite3_value_int(argv[4]);
    const int onEmpty = sqlite3_value_int(argv[6]);
    if (!JsValid(c, argv[0])) {
        JsHandled(c, onError, argv[5], 40441);
        return;
    }
    const TJsonResult type = JsonQuery(c, "SELECT json_type(?1, ?2)", argv[0], argv[1]);
    if (type.Failed) {
        JsHandled(c, onError, argv[5], 40442);
        return;
    }
    if (type.Type == SQLITE_NULL) {
        JsHandled(c, onEmpty, argv[7], 40462);
        return;
    }
    if (type.Text == "object" || type.Text == "array") {
        JsHandled(c, onError, argv[5], 40456);
        return;
    }
    if (type.Text == "null") {
        sqlite3_result_null(c);
        return;
    }
    const bool boolean = type.Text == "true" || type.Text == "false";
    const TJsonResult value =
        boolean ? type : JsonQuery(c, "SELECT CAST(json_extract(?1, ?2) AS TEXT)", argv[0], argv[1]);
    const QString text = QString::fromUtf8(value.Text);
    const TOraTypeCode target = TypeCodeArg(argv[2]);
    const TOraType targetType = TOraType::Simple(target);
    if (targetType.IsNumeric()) {
        TOraNumber n;
        if (boolean || !TryParseOraNumber(text.trimmed(), n)) {
            JsHandled(c, onError, argv[5], 1722);
            return;
        }
        ResultNumber(c, n);
        return;
    }
    if (target == TOraTypeCode::otDate || target == TOraTypeCode::otTimestamp) {
        TOraDateTime d;
        if (boolean || !JsDateTime(text, d)) {
            JsHandled(c, onError, argv[5], 1861);
            return;
        }
        if (target == TOraTypeCode::otDate) {
            d.Nanos = 0;
        }
        ResultDateTime(c, d, target);
        return;
    }
    const qint64 limit = sqlite3_value_int64(argv[3]);
    if (limit > 0 && value.Text.size() > limit) {
        JsHandled(c, onError, argv[5], 40478, {QString::number(limit)});
        return;
    }
    ResultUtf8(c, value.Text);
}

// ora_json_query_x(doc, path, wrapper (0 without, 1 with, 2 conditional), longest text,
// on error, on empty)
void JsQueryX(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    CheckPath(argv[1]);
    const int wrapper = sqlite3_value_int(argv[2]);
    const qint64 limit = sqlite3_value_int64(argv[3]);
    const int onError = sqlite3_value_int(argv[4]);
    const int onEmpty = sqlite3_value_int(argv[5]);
    if (!JsValid(c, argv[0])) {
        JsHandled(c, onError, nullptr, 40441);
        return;
    }
    const TJsonResult type = JsonQuery(c, "SELECT json_type(?1, ?2)", argv[0], argv[1]);
    if (type.Failed) {
        JsHandled(c, onError, nullptr, 40442);
        return;
    }
    if (type.Type == SQLITE_NULL) {
        JsHandled(c, onEmpty, nullptr, 40462);
        return;
    }
    const bool scalar = type.Text != "object" && type.Text != "array";
    if (scalar && wrapper == 0) {
        JsHandled(c, onError, nullptr, 40480);
        return;
    }
    TJsonResult r = JsonQuery(c, "SELECT json_quote(json_extract(?1, ?2))", argv[0], argv[1]);
    if (!scalar) {
        r = JsonQuery(c, "SELECT json_extract(?1, ?2)", argv[0], argv[1]);
    }
    QByteArray out = r.Text;
    if (wrapper == 1 || (wrapper == 2 && scalar)) {
        out = '[' + out + ']';
    }
    if (limit > 0 && out.size() > limit) {
        JsHandled(c, onError, nullptr, 40478, {QString::number(limit)});
        return;
    }
    ResultUtf8(c, out);
}

// The minimal text of a document laid out on lines: two blanks a level, "name" : value.
QByteArray JsPretty(const QByteArray &minimal)
{
    QByteArray out;
    int depth = 0;
    bool inString = false;
    const auto newline = [&]() {
        out += '\n';
        out += QByteArray(depth * 2, ' ');
    };
    for (qsizetype i = 0; i < minimal.size(); ++i) {
        const char ch = minimal[i];
        if (inString) {
            out += ch;
            if (ch == '\\' && i + 1 < minimal.size()) {
                out += minimal[++i];
            } else if (ch == '"') {
                inString = false;
            }
            continue;
        }
        switch (ch) {
        case '"':
            inString = true;
            out += ch;
            break;
        case '{':
        case '[':
            out += ch;
            if (i + 1 < minimal.size() && (minimal[i + 1] == '}' || minimal[i + 1] == ']')) {
                out += minimal[++i];  // an empty object or array stays on its line
                break;
            }
            ++depth;
            newline();
            break;
        case '}':
        case ']':
            --depth;
            newline();
            out += ch;
            break;
        case ',':
            out += ch;
            newline();
            break;
        case ':':
            out += " : ";
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// ora_json_serialize(doc, pretty, longest text (0: any), truncate, on error)
void JsSerialize(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const int onError = sqlite3_value_int(argv[4]);
    const TJsonResult r = JsonQuery(c, "SELECT CASE WHEN json_valid(?1) THEN json(?1) END", argv[0], nullptr);
    if (r.Failed || r.Type == SQLITE_NULL) {
        JsHandled(c, onError, nullptr, 40441);
        return;
    }
    QByteArray out = sqlite3_value_int(argv[1]) ? JsPretty(r.Text) : r.Text;
    const qint64 limit = sqlite3_value_int64(argv[2]);
    if (limit > 0 && out.size() > limit) {
        if (!sqlite3_value_int(argv[3])) {
            JsHandled(c, onError, nullptr, 40478, {QString::number(limit)});
            return;
        }
        out.truncate(limit);
    }
    ResultUtf8(c, out);
}

// ora_json_exists_x(doc, path, on error (0 false, 1 error, 5 true))
void JsExistsX(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_int(c, 0);
        return;
    }
    CheckPath(argv[1]);
    const int onError = sqlite3_value_int(argv[2]);
    if (!JsValid(c, argv[0])) {
        JsHandled(c, onError, nullptr, 40441);
        if (onError == 0) {
            sqlite3_result_int(c, 0);
        }
        return;
    }
    const TJsonResult r = JsonQuery(c, "SELECT json_type(?1, ?2) IS NOT NULL", argv[0], argv[1]);
    sqlite3_result_int(c, !r.Failed && r.Text == "1" ? 1 : 0);
}

// ---- generation

QByteArray JsQuote(const QString &text)
{
    QByteArray out = "\"";
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\b':
            out += "\\b";
            break;
        case '\f':
            out += "\\f";
            break;
        default:
            if (ch.unicode() < 0x20) {
                out += QStringLiteral("\\u%1").arg(int(ch.unicode()), 4, 16, QLatin1Char('0')).toLatin1();
            } else {
                out += QString(ch).toUtf8();
            }
        }
    }
    // QChar by QChar splits surrogate pairs: put the pairs back together
    return QString::fromUtf8(out).toUtf8() + '"';
}

// ora_json_elem(value, kind, null as JSON null): the JSON text of a value. Kinds: 0 text,
// 1 number, 2 JSON text (FORMAT JSON and generated JSON), 3 DATE, 4 TIMESTAMP.
void JsElem(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        if (sqlite3_value_int(argv[2]) != 0) {
            ResultUtf8(c, "null");
        } else {
            sqlite3_result_null(c);
        }
        return;
    }
    switch (sqlite3_value_int(argv[1])) {
    case 1: {
        QString text = FormatOraNumber(Number(c, argv[0]));
        if (text.startsWith(QLatin1Char('.'))) {
            text.prepend(QLatin1Char('0'));
        } else if (text.startsWith(QLatin1String("-."))) {
            text.insert(1, QLatin1Char('0'));
        }
        ResultText(c, text);
        return;
    }
    case 2: {
        const TJsonResult r = JsonQuery(c, "SELECT json(?1) WHERE json_valid(?1)", argv[0], nullptr);
        if (r.Failed || r.Type == SQLITE_NULL) {
            ThrowOra(40441);
        }
        ResultUtf8(c, r.Text);
        return;
    }
    case 3:
    case 4: {
        const TOraDateTime d = DateTime(c, argv[0], TOraTypeCode::otTimestamp);
        QString text = QStringLiteral("%1-%2-%3T%4:%5:%6")
                           .arg(d.Year, 4, 10, QLatin1Char('0'))
                           .arg(d.Month, 2, 10, QLatin1Char('0'))
                           .arg(d.Day, 2, 10, QLatin1Char('0'))
                           .arg(d.Hour, 2, 10, QLatin1Char('0'))
                           .arg(d.Minute, 2, 10, QLatin1Char('0'))
                           .arg(d.Second, 2, 10, QLatin1Char('0'));
        if (sqlite3_value_int(argv[1]) == 4) {
            text += QStringLiteral(".%1").arg(d.Nanos / 1000, 6, 10, QLatin1Char('0'));
            if (d.HasTimeZone) {
                text += d.TzMinutes == 0 ? QStringLiteral("Z") : FormatTzOffset(d.TzMinutes);
            }
        }
        ResultUtf8(c, JsQuote(text));
        return;
    }
    default:
        ResultUtf8(c, JsQuote(Text(c, argv[0])));
        return;
    }
}

// ora_json_key(name): a member name as JSON text; a NULL name is refused.
void JsKey(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        ThrowOra(40629);
    }
    ResultUtf8(c, JsQuote(Text(c, argv[0])));
}

// ora_json_member(key, value): "key":value, NULL when the value is left out.
void JsMember(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, Utf8(argv[0]) + ':' + Utf8(argv[1]));
}

// ora_json_object(unique keys, key1, value1, ...) and ora_json_array(0, value1, ...): the values
// are JSON texts already; a NULL value is left out.
void JsObject(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    const bool unique = sqlite3_value_int(argv[0]) != 0;
    QByteArray out = "{";
    QSet<QByteArray> keys;
    bool first = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (IsNull(argv[i + 1])) {
            continue;
        }
        const QByteArray key = Utf8(argv[i]);
        if (unique && keys.contains(key)) {
            ThrowOra(40473);
        }
        keys.insert(key);
        out += (first ? "" : ",") + key + ':' + Utf8(argv[i + 1]);
        first = false;
    }
    ResultUtf8(c, out + '}');
}

void JsArray(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    QByteArray out = "[";
    bool first = true;
    for (int i = 1; i < argc; ++i) {
        if (IsNull(argv[i])) {
            continue;
        }
        out += (first ? "" : ",") + Utf8(argv[i]);
        first = false;
    }
    ResultUtf8(c, out + ']');
}

// ora_json_fit(text, longest): ORA-40478 when the text is longer than the RETURNING type holds.
void JsFit(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const qint64 limit = sqlite3_value_int64(argv[1]);
    const QByteArray text = Utf8(argv[0]);
    if (limit > 0 && text.size() > limit) {
        ThrowOra(40478, {QString::number(limit)});
    }
    ResultUtf8(c, text);
}

// Collection conditions in SQL, over a collection as SQL holds it (the JSON array of its
// elements). An element equals x when both are numbers of the same value or the same text.
QJsonArray CollArray(sqlite3_value *v)
{
    const QJsonDocument doc = QJsonDocument::fromJson(Utf8(v));
    if (!doc.isArray()) {
        ThrowOra(932, {QStringLiteral("UDT"), QStringLiteral("CHAR")});
    }
    return doc.array();
}

bool CollElementEquals(sqlite3_context *c, const QJsonValue &e, sqlite3_value *x)
{
    if (e.isDouble()) {
        const int t = sqlite3_value_type(x);
        if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) {
            return e.toDouble() == sqlite3_value_double(x);
        }
        bool ok = false;
        const double d = Text(c, x).trimmed().toDouble(&ok);
        return ok && d == e.toDouble();
    }
    if (e.isString()) {
        return e.toString() == Text(c, x);
    }
    return false;
}

// x [NOT] MEMBER OF c: NULL for a NULL collection, FALSE for an empty one, NULL for a NULL x or
// when no element equals x and one is NULL.
void CollMemberOf(sqlite3_context *c, sqlite3_value **argv, bool negate)
{
    if (IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const QJsonArray array = CollArray(argv[1]);
    if (array.isEmpty()) {
        sqlite3_result_int(c, negate ? 1 : 0);
        return;
    }
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    bool unknown = false;
    for (const QJsonValue &e : array) {
        if (e.isNull()) {
            unknown = true;
        } else if (CollElementEquals(c, e, argv[0])) {
            sqlite3_result_int(c, negate ? 0 : 1);
            return;
        }
    }
    if (unknown) {
        sqlite3_result_null(c);
    } else {
        sqlite3_result_int(c, negate ? 1 : 0);
    }
}

void CollIsMember(sqlite3_context *c, int, sqlite3_value **argv) { CollMemberOf(c, argv, false); }
void CollIsNotMember(sqlite3_context *c, int, sqlite3_value **argv) { CollMemberOf(c, argv, true); }

void CollEmpty(sqlite3_context *c, sqlite3_value **argv, bool empty)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int(c, CollArray(argv[0]).isEmpty() == empty ? 1 : 0);
}

void CollIsEmpty(sqlite3_context *c, int, sqlite3_value **argv) { CollEmpty(c, argv, true); }
void CollIsNotEmpty(sqlite3_context *c, int, sqlite3_value **argv) { CollEmpty(c, argv, false); }

// brv_udt_check(value, type code, 'OWNER.NAME'): a value of unknown type stored into a column of a
// user-defined type (a bind, a PL/SQL function's result) must have that type's SQL form: a JSON
// array for a collection, a JSON object for an object, an identifier for a REF.
void UdtCheck(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const auto code = TOraTypeCode(sqlite3_value_int(argv[1]));
    const QString expected = Text(c, argv[2]);
    const int type = sqlite3_value_type(argv[0]);
    const auto fail = [&](const QString &got) {
        ThrowOra(932, {code == TOraTypeCode::otRef ? QStringLiteral("REF ") + expected : expected, got});
    };
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        fail(QStringLiteral("NUMBER"));
    }
    if (type == SQLITE_BLOB) {
        fail(QStringLiteral("BINARY"));
    }
    const QByteArray text = Utf8(argv[0]);
    if (code != TOraTypeCode::otRef) {
        const QJsonDocument doc = QJsonDocument::fromJson(text);
        const bool ok = code == TOraTypeCode::otObject ? doc.isObject() : doc.isArray();
        if (!ok) {
            fail(QStringLiteral("CHAR"));
        }
    }
    sqlite3_result_value(c, argv[0]);
}

// The MULTISET operators, SUBMULTISET, IS A SET, SET() and = of nested tables in SQL, over the
// JSON arrays collections are in SQL. Elements are equal when their JSON texts are (objects are
// written with their keys in order, numbers in one form), NULL elements equal to each other.
QByteArray CollKey(const QJsonValue &v)
{
    switch (v.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return QByteArrayLiteral("n");
    case QJsonValue::Bool: return v.toBool() ? QByteArrayLiteral("b1") : QByteArrayLiteral("b0");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        return QByteArrayLiteral("d") + QByteArray::number(d, 'g', 17);
    }
    case QJsonValue::String: return QByteArrayLiteral("s") + v.toString().toUtf8();
    case QJsonValue::Array: return QByteArrayLiteral("a") + QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    case QJsonValue::Object: return QByteArrayLiteral("o") + QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    }
    return {};
}

QHash<QByteArray, int> CollCounts(const QJsonArray &a)
{
    QHash<QByteArray, int> counts;
    counts.reserve(a.size());
    for (const QJsonValue &v : a) {
        ++counts[CollKey(v)];
    }
    return counts;
}

void CollResult(sqlite3_context *c, const QJsonArray &a)
{
    ResultUtf8(c, QJsonDocument(a).toJson(QJsonDocument::Compact));
}

// ora_multiset(op, distinct, a, b): op 0 UNION, 1 INTERSECT, 2 EXCEPT.
void CollMultiset(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[2]) || IsNull(argv[3])) {
        sqlite3_result_null(c);
        return;
    }
    const int op = sqlite3_value_int(argv[0]);
    const bool distinct = sqlite3_value_int(argv[1]) != 0;
    if (op == 0 && !distinct) {
        // UNION ALL: the two arrays' texts joined, without parsing either
        const QByteArray a = Utf8(argv[2]).trimmed();
        const QByteArray b = Utf8(argv[3]).trimmed();
        if (!a.startsWith('[') || !a.endsWith(']') || !b.startsWith('[') || !b.endsWith(']')) {
            ThrowOra(932, {QStringLiteral("UDT"), QStringLiteral("CHAR")});
        }
        const QByteArray left = a.mid(1, a.size() - 2).trimmed();
        const QByteArray right = b.mid(1, b.size() - 2).trimmed();
        ResultUtf8(c, '[' + left + (left.isEmpty() || right.isEmpty() ? QByteArray() : QByteArrayLiteral(",")) + right + ']');
        return;
    }
    const QJsonArray a = CollArray(argv[2]);
    const QJsonArray b = CollArray(argv[3]);
    QJsonArray out;
    QSet<QByteArray> seen;
    const auto add = [&](const QJsonValue &v, const QByteArray &key) {
        if (!distinct || !seen.contains(key)) {
            seen.insert(key);
            out.append(v);
        }
    };
    if (op == 0) {
        for (const QJsonArray *side : {&a, &b}) {
            for (const QJsonValue &v : *side) {
                add(v, CollKey(v));
            }
        }
    } else {
        QHash<QByteArray, int> other = CollCounts(b);
        for (const QJsonValue &v : a) {
            const QByteArray key = CollKey(v);
            auto it = other.find(key);
            const bool inOther = it != other.end() && it.value() > 0;
            if (inOther) {
                --it.value();
            }
            if (op == 1 ? inOther : (distinct ? !other.contains(key) : !inOther)) {
                add(v, key);
            }
        }
    }
    CollResult(c, out);
}

// ora_submultiset(a, b, negate)
void CollSubmultiset(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const bool negate = sqlite3_value_int(argv[2]) != 0;
    const QJsonArray a = CollArray(argv[0]);
    const QJsonArray b = CollArray(argv[1]);
    if (a.isEmpty()) {
        sqlite3_result_int(c, negate ? 0 : 1);
        return;
    }
    QHash<QByteArray, int> counts = CollCounts(b);
    bool sub = a.size() <= b.size();
    bool nulls = false;
    for (const QJsonValue &v : a) {
        nulls = nulls || v.isNull();
        int &n = counts[CollKey(v)];
        sub = sub && n-- > 0;
    }
    for (const QJsonValue &v : b) {
        nulls = nulls || v.isNull();
    }
    if (!sub && nulls) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int(c, sub != negate ? 1 : 0);
}

// ora_is_a_set(a, negate)
void CollIsASet(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QJsonArray a = CollArray(argv[0]);
    QSet<QByteArray> seen;
    bool set = true;
    for (const QJsonValue &v : a) {
        const QByteArray key = CollKey(v);
        set = set && !seen.contains(key);
        seen.insert(key);
    }
    sqlite3_result_int(c, set != (sqlite3_value_int(argv[1]) != 0) ? 1 : 0);
}

// ora_coll_set(a): the distinct elements, in order
void CollSet(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    QJsonArray out;
    QSet<QByteArray> seen;
    for (const QJsonValue &v : CollArray(argv[0])) {
        const QByteArray key = CollKey(v);
        if (!seen.contains(key)) {
            seen.insert(key);
            out.append(v);
        }
    }
    CollResult(c, out);
}

// ora_coll_equal(a, b, negate): the same elements, as often, in any order; NULL when an element
// is NULL and the counts could not decide
void CollEqual(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0]) || IsNull(argv[1])) {
        sqlite3_result_null(c);
        return;
    }
    const bool negate = sqlite3_value_int(argv[2]) != 0;
    const QJsonArray a = CollArray(argv[0]);
    const QJsonArray b = CollArray(argv[1]);
    bool nulls = false;
    for (const QJsonArray *side : {&a, &b}) {
        for (const QJsonValue &v : *side) {
            nulls = nulls || v.isNull();
        }
    }
    const bool equal = a.size() == b.size() && CollCounts(a) == CollCounts(b);
    if (a.size() == b.size() && nulls) {
        sqlite3_result_null(c);
        return;
    }
    sqlite3_result_int(c, equal != negate ? 1 : 0);
}

// brv_deref(ref): the object a REF points to (NULL for a NULL or dangling REF);
// brv_ref_dangling(ref, negate): ref IS [NOT] DANGLING.
void RefDeref(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const std::optional<QString> object = DerefObject(sqlite3_context_db_handle(c), Text(c, argv[0]));
    if (!object) {
        sqlite3_result_null(c);
        return;
    }
    ResultUtf8(c, object->toUtf8());
}

void RefDangling(sqlite3_context *c, int, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const bool dangling = !DerefObject(sqlite3_context_db_handle(c), Text(c, argv[0]));
    sqlite3_result_int(c, dangling != (sqlite3_value_int(argv[1]) != 0) ? 1 : 0);
}

// brv_is_of(object, 'OWNER.TYPE', only, ..): whether the instance is of one of the types (or,
// unless only, of a subtype of one); NULL for a NULL object.
void ObjIsOf(sqlite3_context *c, int argc, sqlite3_value **argv)
{
    if (IsNull(argv[0])) {
        sqlite3_result_null(c);
        return;
    }
    const QString own = QJsonDocument::fromJson(Utf8(argv[0])).object().value(QStringLiteral("$type")).toString();
    TCatalog cat(sqlite3_context_db_handle(c));
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString type = Text(c, argv[i]);
        const bool only = sqlite3_value_int(argv[i + 1]) != 0;
        if (own == type || (!only && cat.IsSubtype(own.section(QLatin1Char('.'), 0, 0), own.section(QLatin1Char('.'), 1),
                                                   type.section(QLatin1Char('.'), 0, 0), type.section(QLatin1Char('.'), 1)))) {
            sqlite3_result_int(c, 1);
            return;
        }
    }
    sqlite3_result_int(c, 0);
}

const TFnDef kJsonFunctions[] = {
    {"brv_is_of", -1, false, Guarded<ObjIsOf>},
    {"brv_udt_check", 3, true, Guarded<UdtCheck>},
    {"brv_deref", 1, false, Guarded<RefDeref>},
    {"ora_multiset", 4, true, Guarded<CollMultiset>},
    {"ora_submultiset", 3, true, Guarded<CollSubmultiset>},
    {"ora_is_a_set", 2, true, Guarded<CollIsASet>},
    {"ora_coll_set", 1, true, Guarded<CollSet>},
    {"ora_coll_equal", 3, true, Guarded<CollEqual>},
    {"brv_ref_dangling", 2, false, Guarded<RefDangling>},
    {"ora_member_of", 2, true, Guarded<CollIsMember>}, {"ora_not_member_of", 2, true, Guarded<CollIsNotMember>},
    {"ora_is_empty", 1, true, Guarded<CollIsEmpty>},   {"ora_is_not_empty", 1, true, Guarded<CollIsNotEmpty>},
    {"ora_is_json", 1, true, Guarded<JsIsJson>},       {"ora_is_not_json", 1, true, Guarded<JsIsNotJson>},
    {"ora_json_lax", 1, true, Guarded<JsLax>},
    {"ora_is_json_strict", 1, true, Guarded<JsIsJsonStrict>}, {"ora_is_not_json_strict", 1, true, Guarded<JsIsNotJsonStrict>},
    {"ora_json_value", 2, true, Guarded<JsValue>},     {"ora_json_query", 2, true, Guarded<JsQuery>},
    {"ora_json_exists", 2, true, Guarded<JsExists>},
    {"ora_json_value_x", 8, true, Guarded<JsValueX>},
    {"ora_json_query_x", 6, true, Guarded<JsQueryX>},
    {"ora_json_exists_x", 3, true, Guarded<JsExistsX>},
    {"ora_json_serialize", 5, true, Guarded<JsSerialize>},
    {"ora_json_elem", 3, true, Guarded<JsElem>},
    {"ora_json_key", 1, true, Guarded<JsKey>},
    {"ora_json_member", 2, true, Guarded<JsMember>},
    {"ora_json_object", -1, true, Guarded<JsObject>},
    {"ora_json_array", -1, true, Guarded<JsArray>},
    {"ora_json_fit", 2, true, Guarded<JsFit>},
};

} // namespace

bool JsonEvaluate(const char *sql, const QVariantList &args, QList<QByteArray> *rows)
{
    struct TConnection {
        sqlite3 *Db = nullptr;
        ~TConnection() { sqlite3_close(Db); }
    };
    thread_local TConnection conn;
    if (!conn.Db && sqlite3_open(":memory:", &conn.Db) != SQLITE_OK) {
        return false;
    }
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(conn.Db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        return false;
    }
    for (int i = 0; i < args.size(); ++i) {
        const QVariant &v = args[i];
        if (!v.isValid() || v.isNull()) {
            sqlite3_bind_null(stmt, i + 1);
        } else if (v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Int) {
            sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        } else {
            const QByteArray text = v.toString().toUtf8();
            sqlite3_bind_text(stmt, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        if (sqlite3_column_type(stmt, 0) == SQLITE_NULL) {
            rows->append(QByteArray());
        } else {
            const char *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
            rows->append(QByteArray(text, sqlite3_column_bytes(stmt, 0)));
        }
    }
    sqlite3_finalize(stmt);
    return rc == SQLITE_DONE;
}

QByteArray JsonQuoted(const QString &text)
{
    return JsQuote(text);
}

bool RegisterJsonFunctions(sqlite3 *db, TSqlFunctionContext *context, QString *error)
{
    return RegisterTable(db, context, kJsonFunctions, int(std::size(kJsonFunctions)), error);
}

} // namespace engine::fn
