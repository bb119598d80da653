// Stored code called from SQL: brv_plcall, brv_plmethod and brv_cursor_arg on the session's
// connection, the choice of the function a call means, and the values that cross between SQL
// (JSON text of objects and collections, SQLite values) and PL/SQL.

#include "engine/plsql/PlsqlStoredImpl.h"

#include "engine/plsql/PlsqlStored.h"

#include "engine/storage/Catalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlBuiltins.h"
#include "engine/plsql/PlsqlDebug.h"
#include "engine/plsql/PlsqlDictionary.h"
#include "engine/plsql/PlsqlHost.h"
#include "engine/plsql/PlsqlInterp.h"
#include "engine/plsql/PlsqlParser.h"
#include "engine/plsql/PlsqlPreprocessor.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Parser.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>
#include <optional>
#include <set>

namespace engine {

// ---------------------------------------------------------------------------------------------
// Functions called from SQL: brv_plcall('NAME' | 'PKG.NAME' | .., arguments...)

namespace {

TPlValue StFromSqlite(sqlite3_value *v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER: return TPlValue::Int(sqlite3_value_int64(v));
    case SQLITE_FLOAT: return PlValueOfReal(sqlite3_value_double(v));
    case SQLITE_NULL: return TPlValue();
    case SQLITE_BLOB:
        return TPlValue::Str(QString::fromLatin1(
            QByteArray(static_cast<const char *>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)).toHex().toUpper()));
    default: {
        const QString text =
            QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(v)), sqlite3_value_bytes(v));
        static const QRegularExpression date(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
        return date.match(text).hasMatch() ? TPlValue::Date(text) : TPlValue::Str(text);
    }
    }
}

// What an argument from SQL is, to choose among overloads: a DATE or a TIMESTAMP by the shape of
// its text (the engine's stored forms), bytes as a RAW.
TPlTypeShape StShapeOf(const TPlValue &v, sqlite3_value *raw)
{
    TPlTypeShape shape;
    if (sqlite3_value_type(raw) == SQLITE_BLOB) {
        shape.Code = TOraTypeCode::otRaw;
        return shape;
    }
    switch (v.Kind) {
    case TPlValue::vkDate:
        shape.Class = 4;
        shape.Code = TOraTypeCode::otDate;
        break;
    case TPlValue::vkInt:
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: shape.Class = 1; break;
    case TPlValue::vkString: {
        static const QRegularExpression timestamp(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d(\\.\\d{1,9})?(\\s*[+-]\\d\\d:\\d\\d|\\s+[A-Za-z][A-Za-z_/+-]*)?$"));
        const QRegularExpressionMatch m = timestamp.match(v.S);
        if (m.hasMatch() && (m.capturedLength(1) > 0 || m.capturedLength(2) > 0)) {
            shape.Class = 4;
            shape.Code = m.capturedLength(2) > 0 ? TOraTypeCode::otTimestampTZ : TOraTypeCode::otTimestamp;
        } else {
            shape.Class = 2;
        }
        break;
    }
    default: break;
    }
    return shape;
}

// A value as JSON: a collection reaches SQL as an array of its elements (TABLE() reads its rows),
// a record or object as an object of its fields.
QJsonValue StJsonOf(const TPlValue &v)
{
    switch (v.Kind) {
    case TPlValue::vkNull: return QJsonValue(QJsonValue::Null);
    case TPlValue::vkInt: return QJsonValue(v.I);
    case TPlValue::vkDouble: return QJsonValue(PlAsDouble(v));
    case TPlValue::vkDecimal: {
        // a NUMBER keeps its exact value: up to 15 digits a JSON number (read back as that
        // decimal), wider ones as the text of their digits, NUMBER's stored form
        const QVariant stored = PlNumberVariant(v);
        if (stored.typeId() == QMetaType::QString) {
            return QJsonValue(stored.toString());
        }
        return stored.typeId() == QMetaType::LongLong ? QJsonValue(stored.toLongLong()) : QJsonValue(stored.toDouble());
    }
    case TPlValue::vkBool: return QJsonValue(v.B);
    case TPlValue::vkString:
    case TPlValue::vkDate: return QJsonValue(v.S);
    case TPlValue::vkComposite: break;
    }
    if (const auto *c = dynamic_cast<const TPlCollection *>(v.C.get())) {
        QJsonArray array;
        if (c->Type->IndexByString) {
            for (const auto &item : c->Named) {
                array.append(StJsonOf(item.second));
            }
        } else {
            for (const auto &item : c->Items) {
                array.append(StJsonOf(item.second));
            }
        }
        return array;
    }
    if (const auto *r = dynamic_cast<const TPlRecord *>(v.C.get())) {
        // QJsonObject orders its keys by name, as SQL writes objects too ("$type" first): equal
        // objects have equal text
        QJsonObject object;
        for (size_t i = 0; i < r->Values.size() && i < r->Type->FieldNames.size(); ++i) {
            object.insert(r->Type->FieldNames[i], StJsonOf(r->Values[i]));
        }
        if (r->Type->IsObject) {
            object.insert(QStringLiteral("$type"), r->Type->Owner + QLatin1Char('.') + r->Type->Name);
        }
        return object;
    }
    PlCompositeMisuse();
}

// brv_cursor_arg(columns, rows): CURSOR(subquery) handed to a function called from SQL. The
// translator gives the subquery's columns (names, types as a describe reports them) and its
// rows as a JSON array of row arrays; the function gets an open cursor over them.
constexpr const char *StCursorPointer = "brv_cursor";

// An open cursor over rows SQL made: meta the columns as brv_cursor_arg takes them, rows the JSON
// array of row arrays.
std::shared_ptr<TStatement> StRowsCursor(TSessionImpl *session, const QJsonArray &meta, const QByteArray &rows)
{
    std::vector<TColumnInfo> columns;
    QStringList cells;
    for (qsizetype i = 0; i < meta.size(); ++i) {
        const QJsonArray m = meta.at(i).toArray();
        TColumnInfo c;
        c.Name = m.at(0).toString();
        c.Type.Code = TOraTypeCode(m.at(1).toInt());
        c.Type.Length = m.at(2).toInt();
        c.Type.CharSemantics = m.at(3).toBool();
        c.Type.Precision = m.at(4).toInt();
        c.Type.Scale = m.at(5).toInt();
        c.Type.FractionalPrecision = m.at(6).toInt();
        c.Type.LeadingPrecision = m.at(7).toInt();
        c.Type.Collation = m.at(8).toInt();
        c.TypeCode = m.at(9).toInt();
        c.TypeName = m.at(10).toString();
        c.Size = m.at(11).toInt();
        c.CharLength = m.at(12).toInt();
        c.Precision = m.at(13).toInt();
        c.Scale = m.at(14).toInt();
        c.Nullable = m.at(15).toBool();
        columns.push_back(std::move(c));
        cells << QStringLiteral("json_extract(value, '$[%1]')").arg(i);
    }
    const QString sql = QStringLiteral("SELECT %1 FROM json_each(?1) ORDER BY key").arg(cells.join(QStringLiteral(", ")));
    auto statement = std::shared_ptr<TStatement>(
        TStatementFactory::Query(*session, QStringLiteral("CURSOR"), sql, std::move(columns), {QStringLiteral("ROWS")}));
    statement->Bind(1, QVariant(QString::fromUtf8(rows)));
    statement->Execute();
    return statement;
}

void StCursorArg(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *session = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    try {
        if (argc != 2) {
            throw EEngineError(22902, QStringLiteral("CURSOR expression not allowed"));
        }
        const QByteArray metaText(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        const QJsonArray meta = QJsonDocument::fromJson(metaText).array();
        const QByteArray rows = sqlite3_value_type(argv[1]) == SQLITE_NULL
                                    ? QByteArray("[]")
                                    : QByteArray(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
        std::shared_ptr<TStatement> statement = StRowsCursor(session, meta, rows);
        sqlite3_result_pointer(sctx, new std::shared_ptr<TStatement>(std::move(statement)), StCursorPointer,
                               [](void *p) { delete static_cast<std::shared_ptr<TStatement> *>(p); });
    } catch (const EEngineError &e) {
        const QByteArray msg = e.Message().toUtf8();
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    } catch (const std::exception &e) {
        sqlite3_result_error(sctx, e.what(), -1);
    }
}

// Hands a PL/SQL result to SQL: numbers and text as SQL stores them, collections and objects as
// their JSON text.
void StResult(sqlite3_context *sctx, const TPlValue &result)
{
    switch (result.Kind) {
    case TPlValue::vkNull: sqlite3_result_null(sctx); break;
    case TPlValue::vkInt: sqlite3_result_int64(sctx, result.I); break;
    case TPlValue::vkDouble:
    case TPlValue::vkDecimal: PlResultNumber(sctx, result); break;
    case TPlValue::vkBool: sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1); break;
    case TPlValue::vkComposite: {
        const QVariant text = PlCompositeToSql(result);
        if (!text.isValid()) {
            sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1);
            break;
        }
        const QByteArray bytes = text.toString().toUtf8();
        sqlite3_result_text(sctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
        break;
    }
    default: {
        const QByteArray text = result.S.toUtf8();
        sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
    }
    }
}

// An engine error as SQL's error of a function call, with its ORA- prefix.
void StResultError(sqlite3_context *sctx, const EEngineError &e)
{
    const QByteArray msg = (e.Message().startsWith(QLatin1String("ORA-"))
                                ? e.Message()
                                : QStringLiteral("ORA-%1: %2").arg(e.Code(), 5, 10, QLatin1Char('0')).arg(e.Message()))
                               .toUtf8();
    sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
}

// Runs a call from SQL, handing an error it raises to SQL as the call's error.
template <typename F>
void StGuarded(sqlite3_context *sctx, F &&body)
{
    try {
        body();
    } catch (const EEngineError &e) {
        StResultError(sctx, e);
    } catch (...) {
        StResultError(sctx, CurrentEngineError());  // nothing may unwind through SQLite's frames
    }
}

// Runs a type's method chosen for a call from SQL with the arguments given (the rest take their
// defaults) and hands its result to SQL.
void StRunMethod(sqlite3_context *sctx, TSessionImpl &session, const TPlExternalSub &sub, std::vector<TPlValue> &args)
{
    std::vector<bool> given(sub.Params.size(), false);
    std::fill(given.begin(), given.begin() + qsizetype(std::min(args.size(), given.size())), true);
    args.resize(sub.Params.size());
    TPlsqlRunContext ctx = PlsqlSessionRunContext(session);
    TPlValue result;
    try {
        PlsqlRunGuarded([&] { result = sub.Invoke(ctx, args, given); });
    } catch (const EPlsqlRuntime &e) {
        const QByteArray msg = e.Message.toUtf8();
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
        return;
    }
    StResult(sctx, result);
}

// brv_plmethod(object, 'OWNER.TYPE', 'METHOD', args..): a member method of an object type called
// from SQL on an object in its SQL form; the override of the instance's own type runs.
// brv_plstatic('OWNER.TYPE', 'METHOD', args..): a STATIC function of an object type called in SQL.
void StPlStatic(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *session = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    StGuarded(sctx, [&] {
        const QString typeKey = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
        const QString method = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
        const TPlTypeInfoPtr type = PlsqlSessionResolver(*session)->FindType(typeKey.split(QLatin1Char('.')));
        if (!type || !type->IsObject) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(method));
        }
        std::vector<TPlValue> args;
        for (int i = 2; i < argc; ++i) {
            args.push_back(StFromSqlite(argv[i]));
        }
        // the overload that takes as many arguments, the others having defaults
        const TPlTypeInfo::TMethod *chosen = nullptr;
        if (const auto found = type->Methods.find(method); found != type->Methods.end()) {
            for (const TPlTypeInfo::TMethod &m : found->second) {
                if (m.Kind != TPlMethodKind::mkStatic || !m.Sub || !m.Sub->IsFunction || m.Sub->Params.size() < args.size()) {
                    continue;
                }
                bool fits = true;
                for (size_t p = args.size(); p < m.Sub->Params.size(); ++p) {
                    fits = fits && m.Sub->Params[p].HasDefault;
                }
                if (fits) {
                    chosen = &m;
                    break;
                }
            }
        }
        if (!chosen) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(method));
        }
        StRunMethod(sctx, *session, *chosen->Sub, args);
    });
}

void StPlMethod(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *session = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    StGuarded(sctx, [&] {
        if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
            throw EEngineError(30625, QStringLiteral("method dispatch on NULL SELF argument is disallowed"));
        }
        const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
        QString typeKey = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
        const QString method = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[2])));
        const QJsonObject object = QJsonDocument::fromJson(text.toUtf8()).object();
        if (object.contains(QStringLiteral("$type"))) {
            typeKey = object.value(QStringLiteral("$type")).toString();
        }
        const TPlTypeInfoPtr type = PlsqlSessionResolver(*session)->FindType(typeKey.split(QLatin1Char('.')));
        if (!type || !type->IsObject) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(method));
        }
        TPlVarType selfType;
        selfType.Kind = TPlTypeKind::tkComposite;
        selfType.Composite = type;
        std::vector<TPlValue> args;
        args.push_back(PlCompositeFromSql(text, selfType));
        for (int i = 3; i < argc; ++i) {
            args.push_back(StFromSqlite(argv[i]));
        }
        const auto found = type->Methods.find(method);
        const TPlTypeInfo::TMethod *chosen = nullptr;
        if (found != type->Methods.end()) {
            for (const TPlTypeInfo::TMethod &m : found->second) {
                const bool member = m.Kind == TPlMethodKind::mkMember || m.Kind == TPlMethodKind::mkMap || m.Kind == TPlMethodKind::mkOrder;
                if (member && m.Sub && m.Sub->IsFunction && m.Sub->Params.size() >= args.size()) {
                    chosen = &m;
                    break;
                }
            }
        }
        if (!chosen) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(method));
        }
        StRunMethod(sctx, *session, *chosen->Sub, args);
    });
}

// The stored function a query calls by its key, chosen among its overloads by the SQL values
// argv[0 .. argc) (turned into args: a CURSOR argument becomes an open cursor).
TPlExternalSubPtr StSqlCallTarget(TSessionImpl &s, const QString &fullKey, int argc, sqlite3_value **argv, std::vector<TPlValue> &args,
                                  std::vector<bool> &given)
{
    TSessionImpl *session = &s;
    TPlsqlStoredCache &cache = StCache(*session);
    const quint64 generation = StGeneration.load();
    // "NAME|,B,C": the names of named arguments, one entry per argument (empty when positional)
    const QString key = fullKey.section(QLatin1Char('|'), 0, 0);
    const QStringList argNames = fullKey.contains(QLatin1Char('|')) ? fullKey.section(QLatin1Char('|'), 1).split(QLatin1Char(','))
                                                                   : QStringList();
    const QString shown = key.section(QLatin1Char('.'), -1);
    const auto wrongArguments = [&] {
        return EEngineError(6553, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(shown));
    };
    int positional = argc;
    for (int i = 0; i < int(argNames.size()) && i < argc; ++i) {
        if (!argNames[i].isEmpty()) {
            positional = std::min(positional, i);
        } else if (positional < argc) {
            throw EEngineError(6553, QStringLiteral("PLS-00312: a positional parameter association may not follow a named association"));
        }
        for (int j = 0; j < i && !argNames[i].isEmpty(); ++j) {
            if (argNames[j] == argNames[i]) {
                throw EEngineError(6553, QStringLiteral("PLS-00703: multiple instances of named argument in list"));
            }
        }
    }
    auto &slot = cache.SqlFunctions[key];
    if (slot.first != generation || slot.second.empty()) {
        slot.second = PlsqlSessionResolver(*session)->FindSubprograms(key.split(QLatin1Char('.')));
        slot.first = generation;
    }
    args.clear();
    std::vector<bool> cursorArgs;
    for (int i = 0; i < argc; ++i) {
        if (auto *rows = static_cast<std::shared_ptr<TStatement> *>(sqlite3_value_pointer(argv[i], StCursorPointer))) {
            auto cursor = std::make_shared<TPlCursor>();
            cursor->Stmt = *rows;
            cursor->IsOpen = true;
            cursor->RowType = PlRowTypeOf(*cursor->Stmt, session);
            args.push_back(TPlValue::Composite(std::move(cursor)));
            cursorArgs.push_back(true);
            continue;
        }
        args.push_back(StFromSqlite(argv[i]));
        cursorArgs.push_back(false);
    }
    TPlExternalSubPtr chosen;
    int chosenDistance = 0;
    std::vector<int> chosenSlots;
    // A character value is a VARCHAR2 or a CLOB alike here: an overload that takes it as a CLOB
    // (and none of them as another character type) goes first, then the first that takes them.
    const auto takesClob = [&](const TPlExternalSub &sub, const std::vector<int> &argOf) {
        bool clob = false;
        for (size_t p = 0; p < sub.Params.size(); ++p) {
            const int a = argOf[p];
            if (a < 0 || sqlite3_value_type(argv[a]) != SQLITE_TEXT ||
                sub.Params[p].TypeClass != 2) {
                continue;
            }
            if (!sub.Params[p].Lob) {
                return false;
            }
            clob = true;
        }
        return clob;
    };
    const bool anyClob =
        std::any_of(slot.second.begin(), slot.second.end(), [](const TPlExternalSubPtr &sub) {
            return std::any_of(sub->Params.begin(), sub->Params.end(),
                               [](const TPlExternalParam &p) { return p.Lob; });
        });
    for (int pass = anyClob ? 0 : 1; pass < 2 && !chosen; ++pass) {
        for (const TPlExternalSubPtr &sub : slot.second) {
            if (sub->Invalid) {
                throw EEngineError(
                    6575,
                    QStringLiteral("Package or function %1 is in an invalid state").arg(shown));
            }
            if (!sub->IsFunction || sub->Params.size() < args.size()) {
                continue;
            }
            // the parameter each argument goes to: by position, then by name
            std::vector<int> targets(args.size(), -1);
            std::vector<int> argOf(sub->Params.size(), -1);
            bool ok = true;
            for (size_t a = 0; a < args.size() && ok; ++a) {
                int p = int(a);
                if (int(a) >= positional) {
                    p = -1;
                    for (size_t q = 0; q < sub->Params.size(); ++q) {
                        if (sub->Params[q].Name.compare(argNames[int(a)], Qt::CaseInsensitive) ==
                            0) {
                            p = int(q);
                            break;
                        }
                    }
                }
                ok = p >= 0 && argOf[size_t(p)] < 0;
                if (ok) {
                    targets[a] = p;
                    argOf[size_t(p)] = int(a);
                }
            }
            for (size_t p = 0; p < sub->Params.size() && ok; ++p) {
                const int a = argOf[p];
                ok = (a >= 0 || sub->Params[p].HasDefault) &&
                     sub->Params[p].Mode == TPlParamMode::pmIn;
                // a CURSOR argument goes to a REF CURSOR parameter, and such a parameter takes
                // nothing else from SQL
                if (ok && a >= 0 && args[size_t(a)].Kind != TPlValue::vkNull) {
                    ok = cursorArgs[size_t(a)] ? sub->Params[p].TypeClass == 0
                                               : !sub->Params[p].RefCursor;
                }
                // bytes (a RAW or BLOB) take no CLOB parameter
                if (ok && a >= 0 && sub->Params[p].Lob &&
                    sqlite3_value_type(argv[a]) == SQLITE_BLOB) {
                    ok = false;
                }
                if (ok && a >= 0 && sub->Params[p].TypeClass == 1 &&
                    args[size_t(a)].Kind == TPlValue::vkString) {
                    TOraNumber number;
                    ok = TryParseOraNumber(args[size_t(a)].S, number) || slot.second.size() == 1;
                }
            }
            // the nearest by the values' kinds: a DATE to a DATE parameter before a character
            // one, never to a NUMBER one; a number to a NUMBER parameter first
            int distance = 0;
            for (size_t p = 0; p < sub->Params.size() && ok && slot.second.size() > 1; ++p) {
                const int a = argOf[p];
                if (a < 0 || cursorArgs[size_t(a)]) {
                    continue;
                }
                const TPlValue &v = args[size_t(a)];
                const int want = sub->Params[p].TypeClass;
                const TPlTypeShape shape = StShapeOf(v, argv[a]);
                const int have = shape.Class;
                const TPlTypeShape param = PlShapeOf(sub->Params[p]);
                if (shape.Code == TOraTypeCode::otRaw || param.Code == TOraTypeCode::otRaw) {
                    const int d = PlOverloadDistance(shape, param);
                    ok = d >= 0;
                    distance += std::max(d, 0);
                    continue;
                }
                if (have == 0 || want == 0) {
                    continue;
                }
                if (have == want) {
                    distance += std::max(PlOverloadDistance(shape, param), 0);
                } else if ((have == 4 && want == 1) || (have == 1 && want == 4)) {
                    ok = false;
                } else {
                    distance += 10;
                }
            }
            if (ok && (pass == 1 || takesClob(*sub, argOf)) && (!chosen || distance < chosenDistance)) {
                chosen = sub;
                chosenDistance = distance;
                chosenSlots = std::move(targets);
                if (distance == 0) {
                    break;
                }
            }
        }
    }
    if (!chosen) {
        throw wrongArguments();
    }
    // the arguments in the parameters' order, those left out taking their defaults
    std::vector<TPlValue> placed(chosen->Params.size());
    given.assign(chosen->Params.size(), false);
    for (size_t a = 0; a < args.size(); ++a) {
        placed[size_t(chosenSlots[a])] = std::move(args[a]);
        given[size_t(chosenSlots[a])] = true;
    }
    args = std::move(placed);
    // a BOOLEAN bound by PL/SQL reaches SQL as 1 or 0: a BOOLEAN parameter takes it back
    for (size_t p = 0; p < chosen->Params.size(); ++p) {
        if (given[p] && chosen->Params[p].TypeClass == 3 && args[p].Kind == TPlValue::vkInt && (args[p].I == 0 || args[p].I == 1)) {
            args[p] = TPlValue::Bool(args[p].I == 1);
        }
    }
    return chosen;
}

// Each level of a PL/SQL function called from SQL keeps the statement that called it running, and
// SQLite's work for a statement grows with the statements running beneath it. A function calling
// itself through SQL ends, as when PL/SQL's stack runs out, with ORA-06500 at this depth.
constexpr int kSqlCallLevels = 4000;
thread_local int SqlCallLevel = 0;

struct TSqlCallLevel {
    TSqlCallLevel() { ++SqlCallLevel; }
    ~TSqlCallLevel() { --SqlCallLevel; }
    TSqlCallLevel(const TSqlCallLevel &) = delete;
    TSqlCallLevel &operator=(const TSqlCallLevel &) = delete;
};

void StPlCall(sqlite3_context *sctx, int argc, sqlite3_value **argv)
{
    auto *session = static_cast<TSessionImpl *>(sqlite3_user_data(sctx));
    const QString key = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[0])));
    try {
        std::vector<TPlValue> args;
        std::vector<bool> given;
        const TPlExternalSubPtr chosen = StSqlCallTarget(*session, key, argc - 1, argv + 1, args, given);
        TPlsqlRunContext ctx = PlsqlSessionRunContext(*session);
        TPlsqlDebugRun debugRun(*session, ctx);
        TPlValue result;
        try {
            const TSqlCallLevel level;
            PlsqlRunGuarded([&] {
                if (SqlCallLevel > kSqlCallLevels) {
                    PlThrow(6500, PlDefaultMessage(6500));
                }
                result = chosen->Invoke(ctx, args, given);
            });
        } catch (const EPlsqlRuntime &e) {
            debugRun.Failed(e.Code);
            if (e.Code == 1403) {
                sqlite3_result_null(sctx);  // NO_DATA_FOUND from a function in SQL is NULL
                return;
            }
            const QByteArray msg = e.Message.toUtf8();
            sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
            return;
        }
        switch (result.Kind) {
        case TPlValue::vkNull: sqlite3_result_null(sctx); break;
        case TPlValue::vkInt: sqlite3_result_int64(sctx, result.I); break;
        case TPlValue::vkDouble:
        case TPlValue::vkDecimal: PlResultNumber(sctx, result); break;
        case TPlValue::vkBool:
            sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1);
            break;
        case TPlValue::vkComposite: {
            const auto *record = dynamic_cast<const TPlRecord *>(result.C.get());
            if (!dynamic_cast<const TPlCollection *>(result.C.get()) && !(record && record->Type->IsObject)) {
                sqlite3_result_error(sctx, "ORA-06553: PLS-382: expression is of wrong type", -1);
                break;
            }
            // collections and objects reach SQL in their JSON form
            const QByteArray text = PlCompositeToSql(result).toString().toUtf8();
            sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            if (chosen->ReturnClass == PlsqlReturnsRaw) {
                // RAW travels in PL/SQL as its hexadecimal digits and is stored as bytes
                const QByteArray bytes = QByteArray::fromHex(result.S.toLatin1());
                sqlite3_result_blob(sctx, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
                break;
            }
            const QByteArray text = result.S.toUtf8();
            sqlite3_result_text(sctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
        }
        }
    } catch (...) {
        const QByteArray msg = CurrentEngineError().Message().toUtf8();  // nothing may unwind through SQLite
        sqlite3_result_error(sctx, msg.constData(), int(msg.size()));
    }
}

}  // namespace

namespace {

TPlValue StFromJson(const QJsonValue &j, const TPlVarType &type);

// A JSON value as a value of a record, object or collection type (the SQL form StJsonOf writes).
TPlValue StCompositeFromJson(const QJsonValue &j, const TPlTypeInfo &info, const TPlTypeInfoPtr &infoPtr)
{
    if (j.isNull() || j.isUndefined()) {
        return TPlValue();
    }
    if (info.IsCollection()) {
        if (!j.isArray()) {
            PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
        }
        auto c = std::make_shared<TPlCollection>();
        c->Type = infoPtr;
        const QJsonArray array = j.toArray();
        if (info.Kind == TPlTypeInfo::ckVarray && info.Limit > 0 && array.size() > info.Limit) {
            PlThrow(6532, QStringLiteral("Subscript outside of limit"));
        }
        for (const QJsonValue &e : array) {
            ++c->Size;
            PlCoerceInto(c->Items[c->Size], info.Element, StFromJson(e, info.Element));
        }
        return TPlValue::Composite(c);
    }
    if (info.Kind != TPlTypeInfo::ckRecord || !j.isObject()) {
        PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    const QJsonObject object = j.toObject();
    TPlTypeInfoPtr type = infoPtr;
    const QString own = object.value(QStringLiteral("$type")).toString();
    if (info.IsObject && !own.isEmpty() && own != info.Owner + QLatin1Char('.') + info.Name && tStSession) {
        // an instance of a subtype keeps its type (and the attributes only the subtype has)
        TPlTypeInfoPtr sub = PlsqlSessionResolver(*tStSession)->FindType(own.split(QLatin1Char('.')));
        if (sub && sub->IsSubtypeOf(info)) {
            type = sub;
        }
    }
    auto r = std::make_shared<TPlRecord>();
    r->Type = type;
    r->Values.resize(type->FieldNames.size());
    for (size_t i = 0; i < type->FieldNames.size(); ++i) {
        PlCoerceInto(r->Values[i], type->FieldTypes[i], StFromJson(object.value(type->FieldNames[i]), type->FieldTypes[i]));
    }
    return TPlValue::Composite(r);
}

TPlValue StFromJson(const QJsonValue &j, const TPlVarType &type)
{
    if (const TPlTypeInfo *info = PlCompositeInfo(type)) {
        return StCompositeFromJson(j, *info, type.Composite);
    }
    switch (j.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined: return TPlValue();
    case QJsonValue::Bool: return TPlValue::Bool(j.toBool());
    case QJsonValue::Double: {
        const double d = j.toDouble();
        if (d == std::floor(d) && std::fabs(d) < 9007199254740992.0) {
            return TPlValue::Int(qint64(d));
        }
        return PlValueOfReal(d);
    }
    case QJsonValue::String: return TPlValue::Str(j.toString());
    default: {
        // a nested record or collection where the declared type takes anything
        const QByteArray text = j.isArray() ? QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact)
                                            : QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact);
        return TPlValue::Str(QString::fromUtf8(text));
    }
    }
}

}  // namespace


namespace {

// The common case of an object or record read back from SQL, a flat JSON object of scalar
// fields ("$type" naming the type itself), read straight into the record: a fetch of many objects
// (BULK COLLECT of an object table) spends its time here. Nothing when the text takes more than
// this reader knows (nested values, a subtype, escapes beyond the simple ones, wide numbers):
// the JSON reader then takes it, with the same result.
std::optional<TPlValue> StFlatRecordFromSql(const QString &text, const TPlTypeInfo &info, const TPlTypeInfoPtr &infoPtr)
{
    if (info.Kind != TPlTypeInfo::ckRecord || info.FieldNames.size() != info.FieldTypes.size() || info.FieldNames.size() > 64) {
        return std::nullopt;
    }
    for (const TPlVarType &f : info.FieldTypes) {
        if (f.Kind == TPlTypeKind::tkComposite) {
            return std::nullopt;
        }
    }
    const QChar *p = text.constData();
    const QChar *const end = p + text.size();
    const auto skipSpace = [&] {
        while (p < end && (p->unicode() == ' ' || p->unicode() == '\n' || p->unicode() == '\t' || p->unicode() == '\r')) {
            ++p;
        }
    };
    // a JSON string at p (its opening quote), as a view of the text when it has no escapes (held
    // in the buffer otherwise); false for what the JSON reader must take
    const auto readString = [&](QStringView &out, QString &buffer) {
        ++p;
        const QChar *start = p;
        while (p < end && p->unicode() != '"' && p->unicode() != '\\') {
            ++p;
        }
        if (p < end && p->unicode() == '"') {
            out = QStringView(start, qsizetype(p - start));
            ++p;
            return true;
        }
        buffer = QString(start, qsizetype(p - start));
        while (p < end && p->unicode() != '"') {
            if (p->unicode() == '\\') {
                if (++p >= end) {
                    return false;
                }
                switch (p->unicode()) {
                case '"': buffer += QLatin1Char('"'); break;
                case '\\': buffer += QLatin1Char('\\'); break;
                case '/': buffer += QLatin1Char('/'); break;
                case 'b': buffer += QLatin1Char('\b'); break;
                case 'f': buffer += QLatin1Char('\f'); break;
                case 'n': buffer += QLatin1Char('\n'); break;
                case 'r': buffer += QLatin1Char('\r'); break;
                case 't': buffer += QLatin1Char('\t'); break;
                default: return false;
                }
                ++p;
                continue;
            }
            buffer += *p++;
        }
        if (p >= end) {
            return false;
        }
        ++p;
        out = buffer;
        return true;
    };
    skipSpace();
    if (p >= end || p->unicode() != '{') {
        return std::nullopt;
    }
    ++p;
    auto r = std::make_shared<TPlRecord>();
    r->Type = infoPtr;
    r->Values.resize(info.FieldNames.size());
    quint64 seen = 0;
    QStringView key;
    QString keyBuffer;
    QStringView str;
    QString strBuffer;
    skipSpace();
    if (p < end && p->unicode() == '}') {
        ++p;
    } else {
        while (true) {
            skipSpace();
            if (p >= end || p->unicode() != '"' || !readString(key, keyBuffer)) {
                return std::nullopt;
            }
            skipSpace();
            if (p >= end || p->unicode() != ':') {
                return std::nullopt;
            }
            ++p;
            skipSpace();
            if (p >= end) {
                return std::nullopt;
            }
            TPlValue v;
            bool isText = false;
            const ushort c = p->unicode();
            if (c == '"') {
                if (!readString(str, strBuffer)) {
                    return std::nullopt;
                }
                isText = true;
            } else if (c == 'n' && end - p >= 4 && QStringView(p, 4) == QLatin1String("null")) {
                p += 4;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                // whole numbers the JSON reader would give exactly; others go to it
                if (c == '-') {
                    ++p;
                }
                qint64 n = 0;
                int digits = 0;
                while (p < end && p->unicode() >= '0' && p->unicode() <= '9') {
                    n = n * 10 + (p->unicode() - '0');
                    ++p;
                    if (++digits > 15) {
                        return std::nullopt;
                    }
                }
                if (digits == 0 || (p < end && (p->unicode() == '.' || p->unicode() == 'e' || p->unicode() == 'E'))) {
                    return std::nullopt;
                }
                v = TPlValue::Int(c == '-' ? -n : n);
            } else {
                return std::nullopt;  // objects, arrays, booleans
            }
            if (key == QLatin1String("$type")) {
                // the type itself; a subtype's instance takes the JSON reader
                if (!isText || str.size() != info.Owner.size() + 1 + info.Name.size() || !str.startsWith(info.Owner) ||
                    str[info.Owner.size()] != QLatin1Char('.') || !str.endsWith(info.Name)) {
                    return std::nullopt;
                }
            } else {
                size_t i = 0;
                while (i < info.FieldNames.size() && info.FieldNames[i] != key) {
                    ++i;
                }
                if (i < info.FieldNames.size() && !(seen & (quint64(1) << i))) {
                    seen |= quint64(1) << i;
                    if (isText) {
                        v = TPlValue::Str(str.toString());
                    }
                    PlCoerceInto(r->Values[i], info.FieldTypes[i], std::move(v));
                }
            }
            skipSpace();
            if (p < end && p->unicode() == ',') {
                ++p;
                continue;
            }
            if (p < end && p->unicode() == '}') {
                ++p;
                break;
            }
            return std::nullopt;
        }
    }
    skipSpace();
    if (p != end) {
        return std::nullopt;
    }
    for (size_t i = 0; i < info.FieldNames.size(); ++i) {
        if (!(seen & (quint64(1) << i))) {
            PlCoerceInto(r->Values[i], info.FieldTypes[i], TPlValue());
        }
    }
    return TPlValue::Composite(r);
}

}  // namespace

TPlValue PlCompositeFromSql(const QString &text, const TPlVarType &type)
{
    const TPlTypeInfo *info = PlCompositeInfo(type);
    if (!info || info->IsCursor() || info->Kind == TPlTypeInfo::ckAssoc) {
        PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    if (std::optional<TPlValue> flat = StFlatRecordFromSql(text, *info, type.Composite)) {
        return std::move(*flat);
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || doc.isNull()) {
        PlThrow(6550, QStringLiteral("PLS-00382: expression is of wrong type"));
    }
    return StCompositeFromJson(doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object()), *info, type.Composite);
}

QVariant PlCompositeToSql(const TPlValue &v)
{
    if (v.Kind != TPlValue::vkComposite || dynamic_cast<const TPlCursor *>(v.C.get())) {
        return QVariant();
    }
    const QJsonValue j = StJsonOf(v);
    if (j.isArray()) {
        return QString::fromUtf8(QJsonDocument(j.toArray()).toJson(QJsonDocument::Compact));
    }
    if (j.isObject()) {
        return QString::fromUtf8(QJsonDocument(j.toObject()).toJson(QJsonDocument::Compact));
    }
    return QVariant();
}

void PlsqlRegisterSqlCall(TSessionImpl &s)
{
    TPlsqlStoredCache &cache = StCache(s);
    if (!cache.SqlFunctionRegistered) {
        sqlite3_create_function_v2(s.Conn, "brv_plcall", -1, SQLITE_UTF8, &s, StPlCall, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(s.Conn, "brv_cursor_arg", 2, SQLITE_UTF8, &s, StCursorArg, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(s.Conn, "brv_plmethod", -1, SQLITE_UTF8, &s, StPlMethod, nullptr, nullptr, nullptr);
        sqlite3_create_function_v2(s.Conn, "brv_plstatic", -1, SQLITE_UTF8, &s, StPlStatic, nullptr, nullptr, nullptr);
        PlsqlRegisterPipe(s);
        cache.SqlFunctionRegistered = true;
    }
}

bool PlsqlSqlFunction(TSessionImpl &s, const QStringList &parts, QString *key, int *returnClass, bool *pipelined)
{
    TStResolver &resolver = static_cast<TStResolver &>(*PlsqlSessionResolver(s));
    const std::vector<TPlExternalSubPtr> subs = resolver.FindSubprograms(parts);
    bool function = false;
    bool xml = false;
    *returnClass = -1;
    if (pipelined) {
        *pipelined = false;
    }
    for (const TPlExternalSubPtr &sub : subs) {
        function = function || sub->IsFunction || sub->Invalid;
        if (pipelined && sub->IsFunction && sub->Pipelined) {
            *pipelined = true;
        }
        if (sub->IsFunction) {
            const bool first = *returnClass < 0;
            *returnClass = first || *returnClass == sub->ReturnClass ? sub->ReturnClass : 0;
            xml = (first || xml) && sub->ReturnsXml;
        }
    }
    *returnClass = xml ? PlsqlReturnsXml : std::max(*returnClass, 0);
    if (!function) {
        // the constructor of a nested table or varray type: the collection as SQL holds it
        const std::shared_ptr<const TPlTypeInfo> type = subs.empty() ? resolver.FindType(parts) : nullptr;
        if (type && (type->Kind == TPlTypeInfo::ckNested || type->Kind == TPlTypeInfo::ckVarray) && !type->Invalid) {
            *key = parts.join(QLatin1Char('.'));
            *returnClass = PlsqlCollectionConstructor;
            return true;
        }
        return false;
    }
    *key = parts.join(QLatin1Char('.'));
    PlsqlRegisterSqlCall(s);
    return true;
}

TPlsqlRowShape PlsqlSqlFunctionRows(TSessionImpl &s, const QStringList &parts)
{
    TPlsqlRowShape shape;
    TPlTypeInfoPtr type;
    for (const TPlExternalSubPtr &sub : PlsqlSessionResolver(s)->FindSubprograms(parts)) {
        if (sub->IsFunction && sub->ReturnTypeOf) {
            type = sub->ReturnTypeOf(s);
            break;
        }
    }
    if (!type || (type->Kind != TPlTypeInfo::ckNested && type->Kind != TPlTypeInfo::ckVarray)) {
        return shape;
    }
    if (!type->Owner.isEmpty()) {
        shape.CollectionOwner = type->Owner;
        shape.CollectionName = type->Name;
        return shape;
    }
    // a collection type of a package: a record element gives its fields
    const TPlTypeInfo *element = PlCompositeInfo(type->Element);
    TPlTypeInfoPtr rowType;
    if (element && (element->Resolved || !element->RowTypeOf.isEmpty() || element->RowTypeCursor)) {
        rowType = PlResolveRowTypeIn(s, *element);  // %ROWTYPE of a table or cursor
        element = rowType.get();
    }
    if (!element || element->Kind != TPlTypeInfo::ckRecord) {
        return shape;
    }
    for (size_t i = 0; i < element->FieldNames.size() && i < element->FieldTypes.size(); ++i) {
        const TPlVarType &f = element->FieldTypes[i];
        TOraType t;
        switch (f.Kind) {
        case TPlTypeKind::tkInt:
        case TPlTypeKind::tkNumber: t = TOraType::Number(); break;
        case TPlTypeKind::tkString: t = TOraType::Varchar2(f.Length > 0 ? f.Length : 4000); break;
        case TPlTypeKind::tkDate: t = TOraType::Simple(f.Code == TOraTypeCode::otUnknown ? TOraTypeCode::otDate : f.Code); break;
        default: break;
        }
        shape.Fields.emplace_back(element->FieldNames[i], t);
    }
    return shape;
}

std::shared_ptr<TStatement> PlsqlRowsCursor(TSessionImpl &s, const QString &value)
{
    // [columns, rows], as the translator writes a CURSOR expression of a select list
    const QJsonArray parts = QJsonDocument::fromJson(value.toUtf8()).array();
    const QByteArray rows = QJsonDocument(parts.at(1).toArray()).toJson(QJsonDocument::Compact);
    return StRowsCursor(&s, parts.at(0).toArray(), rows);
}

TPlExternalSubPtr PlsqlSqlCallTarget(TSessionImpl &s, const QString &key, int argc, sqlite3_value **argv, std::vector<TPlValue> &args,
                                     std::vector<bool> &given)
{
    return StSqlCallTarget(s, key, argc, argv, args, given);
}

}  // namespace engine
