// Translation of the SQL/JSON functions with their clauses (functions/JsonFunctions.cpp holds the
// SQL functions they become): JSON_VALUE, JSON_QUERY and JSON_EXISTS with RETURNING, ON ERROR and
// ON EMPTY; the generation functions JSON_OBJECT, JSON_ARRAY, JSON_OBJECTAGG and JSON_ARRAYAGG.

#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/functions/TypeRulesHelpers.h"

#include <functional>

namespace engine {

namespace {

// How a value becomes JSON (ora_json_elem's kind argument).
enum TJsonKind { jkText = 0, jkNumber = 1, jkJson = 2, jkDate = 3, jkTimestamp = 4 };

bool IsJsonGeneration(const TExprNode &node)
{
    const auto *call = const_cast<TExprNode &>(node).As<TFunctionCallExpr>();
    if (call == nullptr || !call->Json) {
        return false;
    }
    const QString name = call->FunctionName();
    return name != QLatin1String("JSON_VALUE") && name != QLatin1String("JSON_EXISTS");
}

int JsonMode(TJsonBehavior b, TJsonBehavior def)
{
    switch (b == TJsonBehavior::jbDefault ? def : b) {
    case TJsonBehavior::jbError:
        return 1;
    case TJsonBehavior::jbValue:
        return 2;
    case TJsonBehavior::jbEmptyArray:
        return 3;
    case TJsonBehavior::jbEmptyObject:
        return 4;
    case TJsonBehavior::jbTrue:
        return 5;
    default:
        return 0;
    }
}

} // namespace

QString TTranslator::JsonTableItem(const TJsonTableRef &table, TScope &scope)
{
    const TExpr doc = Expr(*table.Doc, scope);
    QString from;
    TItem item;
    item.Name = table.Alias.Name;
    // Rows of a path: 'p[*]' gives the elements of the array at p, any other path the one value
    // there. Each row's value is kept wrapped in a one-element array, so that the column paths
    // (read with $[0] for $) also reach scalar elements.
    struct TRows {
        QString Alias;
        QString Element;  // the row's value wrapped: [value]
        QString Raw;      // the row's value as JSON text
        QString Ordinal;
    };
    // The table-valued call giving the rows of a path.
    const auto sourceOf = [&](const QString &raw, const QString &pathIn, int offset) {
        QString path = pathIn.trimmed();
        if (!path.startsWith(QLatin1Char('$'))) {
            Fail(40442, QStringLiteral("JSON path expression syntax error"), offset);
        }
        const QString valid = QStringLiteral("CASE WHEN json_valid(%1) THEN %1 END").arg(raw);
        if (path.endsWith(QLatin1String("[*]"))) {
            path.chop(3);
            return QStringLiteral("json_each(%1, %2)").arg(valid, SqlText(path));
        }
        return QStringLiteral("json_each(CASE WHEN json_type(%1, %2) IS NOT NULL THEN json_array(json_extract(%1, %2)) END)")
            .arg(valid, SqlText(path));
    };
    const auto rows = [&](const QString &raw, const QString &path, int offset) {
        const QString source = sourceOf(raw, path, offset);
        TRows r;
        r.Alias = QStringLiteral("t%1").arg(++FAliasCounter);
        // a NESTED path joins its rows to its parent's, a parent without any kept once
        const bool first = from.isEmpty();
        from += (first ? QString() : QStringLiteral(" LEFT JOIN ")) + source + QStringLiteral(" AS ") + r.Alias +
                (first ? QString() : QStringLiteral(" ON 1"));
        r.Element = QStringLiteral("json_array(%1.value)").arg(r.Alias);
        r.Raw = QStringLiteral("(CASE WHEN %1.type IN ('object', 'array') THEN %1.value END)").arg(r.Alias);
        r.Ordinal = QStringLiteral("(%1.key + 1)").arg(r.Alias);
        return r;
    };
    const std::function<void(const std::vector<TJsonColumn> &, const TRows &)> columns =
        [&](const std::vector<TJsonColumn> &list, const TRows &at) {
            // Sibling NESTED paths give the union of their rows: each row of one has NULL in the
            // columns of the others, and a parent row none of them has rows for is kept once.
            // A branch number (joined before the siblings) picks the sibling each row comes from.
            std::vector<const TJsonColumn *> siblings;
            for (const TJsonColumn &c : list) {
                if (c.Kind == TJsonColumnKind::jcNested) {
                    siblings.push_back(&c);
                }
            }
            QString branch;
            if (siblings.size() > 1) {
                branch = QStringLiteral("t%1").arg(++FAliasCounter);
                QStringList numbers, whens, any;
                for (size_t k = 0; k < siblings.size(); ++k) {
                    numbers << QStringLiteral("SELECT %1 AS b").arg(k + 1);
                    const QString has = QStringLiteral("EXISTS (SELECT 1 FROM %1)")
                                            .arg(sourceOf(at.Raw, siblings[k]->Path, siblings[k]->PathOffset));
                    whens << QStringLiteral("WHEN %1 THEN %2").arg(k + 1).arg(has);
                    any << has;
                }
                from += QStringLiteral(" JOIN (%1) AS %2 ON (CASE %2.b %3 END OR (%2.b = 1 AND NOT (%4)))")
                            .arg(numbers.join(QStringLiteral(" UNION ALL ")), branch, whens.join(QLatin1Char(' ')),
                                 any.join(QStringLiteral(" OR ")));
            }
            int nested = 0;
            for (const TJsonColumn &c : list) {
                if (c.Kind == TJsonColumnKind::jcNested) {
                    ++nested;
                    const QString raw = branch.isEmpty() ? at.Raw
                                                         : QStringLiteral("(CASE WHEN %1.b = %2 THEN %3 END)").arg(branch).arg(nested).arg(at.Raw);
                    columns(c.Columns, rows(raw, c.Path, c.PathOffset));
                    continue;
                }
                for (const TColumn &existing : item.Columns) {
                    if (existing.Name == c.Name.Name) {
                        Fail(957, QStringLiteral("duplicate column name"), c.Name.Offset);
                    }
                }
                if (c.Kind == TJsonColumnKind::jcOrdinality) {
                    item.Columns.push_back({c.Name.Name, at.Ordinal, TOraType::Number(), false});
                    continue;
                }
                TOraType type = TOraType::Varchar2(4000);
                if (c.Type && !TOraType::FromName(c.Type->Name, c.Type->Length.value_or(c.Type->Precision.value_or(-1)),
                                                   c.Type->Length ? -1 : c.Type->Scale.value_or(-1),
                                                   c.Type->Semantics == TCharSemantics::csChar, type)) {
                    Fail(902, QStringLiteral("invalid datatype"), c.Type->Offset);
                }
                QString path = c.Path.isEmpty() ? QStringLiteral("$.") + c.Name.Name : c.Path.trimmed();
                if (!path.startsWith(QLatin1Char('$'))) {
                    Fail(40442, QStringLiteral("JSON path expression syntax error"), c.PathOffset);
                }
                path = QStringLiteral("$[0]") + path.mid(1);
                const TJsonBehavior onError = c.Options.OnError == TJsonBehavior::jbDefault ? table.OnError : c.Options.OnError;
                const TJsonBehavior onEmpty = c.Options.OnEmpty == TJsonBehavior::jbDefault ? onError : c.Options.OnEmpty;
                const int limit = type.IsCharacter() && !type.IsLob() ? type.DataLength() : 0;
                QString sql;
                if (c.Kind == TJsonColumnKind::jcExists) {
                    const QString exists = QStringLiteral("ora_json_exists_x(%1, %2, %3)").arg(at.Element, SqlText(path)).arg(JsonMode(onError, TJsonBehavior::jbFalse));
                    sql = type.IsNumeric() ? exists : QStringLiteral("(CASE WHEN %1 THEN 'true' ELSE 'false' END)").arg(exists);
                } else if (c.Kind == TJsonColumnKind::jcQuery) {
                    const int wrapper = c.Options.Wrapper == TJsonWrapper::jwWith ? 1 : (c.Options.Wrapper == TJsonWrapper::jwConditional ? 2 : 0);
                    sql = QStringLiteral("ora_json_query_x(%1, %2, %3, %4, %5, %6)")
                              .arg(at.Element, SqlText(path))
                              .arg(wrapper)
                              .arg(limit)
                              .arg(JsonMode(onError, TJsonBehavior::jbNull))
                              .arg(JsonMode(onEmpty, TJsonBehavior::jbNull));
                } else {
                    const auto defaultValue = [&](TJsonBehavior b, const TExprPtr &value) {
                        if (b != TJsonBehavior::jbValue || !value) {
                            return QStringLiteral("NULL");
                        }
                        const TExpr v = Expr(*value, scope);
                        const TSqlCall conv = ResolveImplicitConversion(v.Type, type);
                        return conv.Ok() ? conv.Render({v.Sql}) : v.Sql;
                    };
                    const QString errorValue = defaultValue(c.Options.OnError, c.Options.OnErrorValue);
                    const QString emptyValue = c.Options.OnEmpty == TJsonBehavior::jbDefault
                                                   ? errorValue
                                                   : defaultValue(c.Options.OnEmpty, c.Options.OnEmptyValue);
                    sql = QStringLiteral("ora_json_value_x(%1, %2, %3, %4, %5, %6, %7, %8)")
                              .arg(at.Element, SqlText(path), tr::TrCode(type))
                              .arg(limit)
                              .arg(JsonMode(onError, TJsonBehavior::jbNull))
                              .arg(errorValue)
                              .arg(JsonMode(onEmpty, TJsonBehavior::jbNull))
                              .arg(emptyValue);
                }
                item.Columns.push_back({c.Name.Name, sql, type, true});
            }
        };
    // the document read laxly, as Oracle reads it (field names without quotes and the like)
    const TRows top = rows(QStringLiteral("ora_json_lax(%1)").arg(doc.Sql), table.Path, table.PathOffset);
    columns(table.Columns, top);
    item.SqlAlias = top.Alias;
    scope.Items.push_back(item);
    return from;
}

TTranslator::TExpr TTranslator::JsonCall(const TFunctionCallExpr &call, TScope &scope)
{
    const TJsonOptions &json = *call.Json;
    const QString name = call.FunctionName();
    // RETURNING: the type of the result and the longest text it may hold (0: no limit)
    TOraType returning = TOraType::Varchar2(4000);
    if (json.Returning) {
        const TTypeSpec &spec = *json.Returning;
        if (!TOraType::FromName(spec.Name, spec.Length.value_or(spec.Precision.value_or(-1)),
                                spec.Length ? -1 : spec.Scale.value_or(-1), spec.Semantics == TCharSemantics::csChar,
                                returning)) {
            Fail(902, QStringLiteral("invalid datatype"), spec.Offset);
        }
    }
    const bool clob = returning.Code == TOraTypeCode::otClob;
    const int limit = clob ? 0 : returning.DataLength();
    const auto checkTextReturning = [&]() {
        if (!clob && !(returning.IsCharacter() && !returning.IsLob())) {
            Fail(40449, QStringLiteral("invalid data type for return value"), json.Returning->Offset);
        }
    };

    if (name == QLatin1String("JSON_SERIALIZE")) {
        // the document's text, minimal or PRETTY, within the RETURNING length
        if (call.Args.size() != 1) {
            Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
        }
        checkTextReturning();
        const TExpr doc = Expr(*call.Args[0].Value, scope);
        return {QStringLiteral("ora_json_serialize(%1, %2, %3, %4, %5)")
                    .arg(doc.Sql)
                    .arg(json.Pretty ? 1 : 0)
                    .arg(limit)
                    .arg(json.Truncate ? 1 : 0)
                    .arg(JsonMode(json.OnError, TJsonBehavior::jbNull)),
                returning, true};
    }
    if (name == QLatin1String("JSON_VALUE") || name == QLatin1String("JSON_QUERY") || name == QLatin1String("JSON_EXISTS")) {
        const TExpr doc = Expr(*call.Args[0].Value, scope);
        const TExpr path = Expr(*call.Args[1].Value, scope);
        if (name == QLatin1String("JSON_EXISTS")) {
            return {QStringLiteral("ora_json_exists_x(%1, %2, %3)").arg(doc.Sql, path.Sql).arg(JsonMode(json.OnError, TJsonBehavior::jbFalse)),
                    TOraType::Simple(TOraTypeCode::otBoolean), false};
        }
        // ON EMPTY follows ON ERROR when it is not given
        const TJsonBehavior onEmpty = json.OnEmpty == TJsonBehavior::jbDefault ? json.OnError : json.OnEmpty;
        if (name == QLatin1String("JSON_QUERY")) {
            checkTextReturning();
            const int wrapper = json.Wrapper == TJsonWrapper::jwWith ? 1 : (json.Wrapper == TJsonWrapper::jwConditional ? 2 : 0);
            return {QStringLiteral("ora_json_query_x(%1, %2, %3, %4, %5, %6)")
                        .arg(doc.Sql, path.Sql)
                        .arg(wrapper)
                        .arg(limit)
                        .arg(JsonMode(json.OnError, TJsonBehavior::jbNull))
                        .arg(JsonMode(onEmpty, TJsonBehavior::jbNull)),
                    returning, true};
        }
        const bool number = returning.IsNumeric();
        const bool datetime = returning.Code == TOraTypeCode::otDate || returning.Code == TOraTypeCode::otTimestamp;
        if (!number && !datetime && !(returning.IsCharacter())) {
            Fail(40449, QStringLiteral("invalid data type for return value"), json.Returning->Offset);
        }
        const auto defaultValue = [&](TJsonBehavior b, const TExprPtr &value) {
            if (b != TJsonBehavior::jbValue || !value) {
                return QStringLiteral("NULL");
            }
            const TExpr v = Expr(*value, scope);
            const TSqlCall conv = ResolveImplicitConversion(v.Type, returning);
            return conv.Ok() ? conv.Render({v.Sql}) : v.Sql;
        };
        const QString errorValue = defaultValue(json.OnError, json.OnErrorValue);
        const QString emptyValue = json.OnEmpty == TJsonBehavior::jbDefault ? errorValue : defaultValue(json.OnEmpty, json.OnEmptyValue);
        return {QStringLiteral("ora_json_value_x(%1, %2, %3, %4, %5, %6, %7, %8)")
                    .arg(doc.Sql, path.Sql, tr::TrCode(returning))
                    .arg(returning.IsCharacter() && !returning.IsLob() ? limit : 0)
                    .arg(JsonMode(json.OnError, TJsonBehavior::jbNull))
                    .arg(errorValue)
                    .arg(JsonMode(onEmpty, TJsonBehavior::jbNull))
                    .arg(emptyValue),
                returning, true};
    }

    // Generation: each value becomes its JSON text first; a NULL stays NULL when absent members
    // are left out, and becomes null otherwise.
    checkTextReturning();
    const bool arrayLike = name == QLatin1String("JSON_ARRAY") || name == QLatin1String("JSON_ARRAYAGG");
    const bool absent = json.OnNull == TJsonOnNull::joDefault ? arrayLike : json.OnNull == TJsonOnNull::joAbsent;
    const auto element = [&](size_t i) {
        const TExprNode &node = *call.Args[i].Value;
        const TExpr v = Expr(node, scope);
        int kind = jkText;
        if ((i < json.FormatJson.size() && json.FormatJson[i]) || IsJsonGeneration(node)) {
            kind = jkJson;
        } else if (v.Type.IsNumeric() || v.Type.Code == TOraTypeCode::otBoolean) {
            kind = jkNumber;
        } else if (v.Type.Code == TOraTypeCode::otDate) {
            kind = jkDate;
        } else if (v.Type.IsTimestamp()) {
            kind = jkTimestamp;
        }
        return QStringLiteral("ora_json_elem(%1, %2, %3)").arg(v.Sql).arg(kind).arg(absent ? 0 : 1);
    };
    const auto key = [&](size_t i) {
        const TExpr k = Expr(*call.Args[i].Value, scope);
        return QStringLiteral("ora_json_key(%1)").arg(k.Sql);
    };
    QString sql;
    if (name == QLatin1String("JSON_OBJECT") || name == QLatin1String("JSON_ARRAY")) {
        QStringList parts;
        const bool object = name == QLatin1String("JSON_OBJECT");
        for (size_t i = 0; i < call.Args.size(); ++i) {
            parts << (object && i % 2 == 0 ? key(i) : element(i));
        }
        sql = QStringLiteral("%1(%2%3)").arg(object ? QStringLiteral("ora_json_object") : QStringLiteral("ora_json_array"),
                                             object && json.UniqueKeys ? QStringLiteral("1") : QStringLiteral("0"),
                                             parts.isEmpty() ? QString() : QStringLiteral(", ") + parts.join(QStringLiteral(", ")));
    } else {
        // JSON_ARRAYAGG / JSON_OBJECTAGG: the members joined as LISTAGG joins them (in the
        // ORDER BY order); no rows give NULL
        const bool object = name == QLatin1String("JSON_OBJECTAGG");
        if (call.Args.size() != (object ? 2u : 1u)) {
            Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
        }
        const QString member = object ? QStringLiteral("ora_json_member(%1, %2)").arg(key(0), element(1)) : element(0);
        QStringList operands{member, QStringLiteral("','")};
        QList<TOraType> types{TOraType::Varchar2(4000), TOraType::Char(1)};
        for (const TOrderItem &k : call.WithinGroup) {
            const TExpr e = Expr(*k.Expr, scope);
            operands << e.Sql << (k.Desc ? QStringLiteral("'DESC'") : QStringLiteral("'ASC'"));
            types << e.Type << TOraType::Char(4);
        }
        const TSqlCall listagg = ResolveFunction(QStringLiteral("LISTAGG"), types);
        QString joined = Call(listagg, operands, call.Offset);
        // without LISTAGG's 4,000-byte limit: the RETURNING type limits the result (ORA-40478
        // below), a CLOB not at all
        const QLatin1String plain("ora_listagg(");
        if (joined.startsWith(plain)) {
            joined = QStringLiteral("ora_listagg_long(") + joined.mid(plain.size());
        }
        sql = QStringLiteral("(CASE WHEN count(*) > 0 THEN '%1' || coalesce(%2, '') || '%3' END)")
                  .arg(object ? QStringLiteral("{") : QStringLiteral("["), joined, object ? QStringLiteral("}") : QStringLiteral("]"));
    }
    if (limit > 0) {
        sql = QStringLiteral("ora_json_fit(%1, %2)").arg(sql).arg(limit);
    }
    return {sql, returning, true};
}

} // namespace engine
