// Translation of the query clauses that turn rows or values: PIVOT and UNPIVOT in FROM, and the
// postfix expression forms the parser writes as calls (AT TIME ZONE, AT LOCAL, COLLATE and the
// interval expressions (a - b) DAY TO SECOND / YEAR TO MONTH).

#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"
#include "engine/functions/TypeRulesHelpers.h"

#include <iterator>
#include <set>

namespace engine {

namespace {

// Names of the source columns an expression refers to (unqualified, as the last part).
void ReferencedColumns(const TNode *node, std::set<QString> &names)
{
    if (node == nullptr) {
        return;
    }
    if (const auto *ref = const_cast<TNode *>(node)->As<TColumnRefExpr>()) {
        if (!ref->Star && !ref->Parts.empty() && ref->Pseudo == TPseudoColumn::pcNone) {
            names.insert(ref->Parts.back().Name);
        }
        return;
    }
    VisitChildren(node, [&](const TNode *child) { ReferencedColumns(child, names); });
}

// The collation a COLLATE name stands for here: "" for binary comparison, else the SQLite
// collation registered for it; nullopt for a name that is no collation.
std::optional<QString> SqliteCollation(const QString &name)
{
    if (name == QLatin1String("BINARY") || name == QLatin1String("USING_NLS_COMP") ||
        name == QLatin1String("USING_NLS_SORT")) {
        return QString();
    }
    if (name == QLatin1String("BINARY_CI") || name == QLatin1String("USING_NLS_SORT_CI")) {
        return QStringLiteral("BINARY_CI");
    }
    if (name == QLatin1String("BINARY_AI") || name == QLatin1String("USING_NLS_SORT_AI")) {
        return QStringLiteral("BINARY_AI");
    }
    return std::nullopt;
}

} // namespace

std::optional<QString> SqliteCollationOf(const QString &oracleName)
{
    return SqliteCollation(oracleName.toUpper());
}

std::optional<TTranslator::TExpr> TTranslator::ClauseCall(const TFunctionCallExpr &call, TScope &scope)
{
    if (call.Name.size() != 1 || call.Object || call.Args.empty()) {
        return std::nullopt;
    }
    const QString &name = call.Name.front().Name;
    if (!name.contains(QLatin1Char(' '))) {
        return std::nullopt;
    }
    if (name == QLatin1String("AT TIME ZONE") || name == QLatin1String("AT LOCAL")) {
        const TExpr value = Expr(*call.Args[0].Value, scope);
        if (!value.Type.IsNull() && !value.Type.IsDatetime()) {
            Fail(932, QStringLiteral("inconsistent datatypes: expected TIMESTAMP got %1").arg(value.Type.DataTypeName()),
                 call.Offset);
        }
        const TOraType kind = value.Type.IsNull() ? TOraType::Timestamp() : value.Type;
        const TOraType result = TOraType::TimestampTZ(kind.Code == TOraTypeCode::otDate ? 0 : kind.EffectiveFractional());
        if (name == QLatin1String("AT LOCAL")) {
            return TExpr{QStringLiteral("ora_at_local(%1, %2)").arg(value.Sql, tr::TrCode(kind)), result, true};
        }
        const TExpr zone = Expr(*call.Args[1].Value, scope);
        return TExpr{QStringLiteral("ora_at_time_zone(%1, %2, %3)").arg(value.Sql, zone.Sql, tr::TrCode(kind)), result, true};
    }
    if (name == QLatin1String("COLLATE NAME")) {
        const TExpr value = Expr(*call.Args[0].Value, scope);
        const auto *lit = call.Args[1].Value->As<TLiteralExpr>();
        const QString collation = lit ? lit->Value : QString();
        const std::optional<QString> sqlite = SqliteCollation(collation);
        if (!sqlite) {
            Fail(904, QStringLiteral("\"%1\": invalid identifier").arg(collation), call.Args[1].Value->Offset);
        }
        if (!value.Type.IsNull() && !value.Type.IsCharacter()) {
            Fail(43915, QStringLiteral("collation cannot be specified for a non-character data type"), call.Offset);
        }
        // the explicit collation replaces the one the value's column declares
        TOraType type = value.Type;
        type.Collation = 3 * CollationNameIndex(collation);
        if (sqlite->isEmpty()) {
            return TExpr{QStringLiteral("(%1 COLLATE BINARY)").arg(value.Sql), type, value.Nullable};
        }
        return TExpr{QStringLiteral("(%1 COLLATE %2)").arg(value.Sql, *sqlite), type, value.Nullable};
    }
    const bool daySecond = name == QLatin1String("INTERVAL DAY TO SECOND");
    if (daySecond || name == QLatin1String("INTERVAL YEAR TO MONTH")) {
        const auto number = [&](size_t i) {
            const auto *lit = call.Args[i].Value->As<TLiteralExpr>();
            return lit ? lit->Value.toInt() : 0;
        };
        const int leading = number(1);
        const int fraction = daySecond ? number(2) : 0;
        const TExprNode &operand = *call.Args[0].Value;
        if (!daySecond) {
            // the months between the two datetimes, rounded to whole months
            const auto *diff = operand.As<TBinaryExpr>();
            if (diff != nullptr && diff->Op == TBinaryOp::boSub) {
                const TExpr a = Expr(*diff->Left, scope);
                const TExpr b = Expr(*diff->Right, scope);
                if ((a.Type.IsNull() || a.Type.IsDatetime()) && (b.Type.IsNull() || b.Type.IsDatetime())) {
                    return TExpr{QStringLiteral("ora_ym_between(%1, %2, %3, %4, %5)")
                                     .arg(a.Sql, b.Sql, tr::TrCode(a.Type.IsNull() ? TOraType::Timestamp() : a.Type),
                                          tr::TrCode(b.Type.IsNull() ? TOraType::Timestamp() : b.Type), QString::number(leading)),
                                 TOraType::IntervalYM(leading), true};
                }
            }
            const TExpr value = Expr(operand, scope);
            if (value.Type.Code != TOraTypeCode::otIntervalYM) {
                Fail(932, QStringLiteral("inconsistent datatypes: expected INTERVAL YEAR TO MONTH got %1")
                              .arg(value.Type.IsNull() ? QStringLiteral("NULL") : value.Type.DataTypeName()),
                     call.Offset);
            }
            return TExpr{QStringLiteral("ora_ym_fit(%1, %2)").arg(value.Sql, QString::number(leading)), TOraType::IntervalYM(leading), true};
        }
        const TExpr value = Expr(operand, scope);
        QString sql;
        if (value.Type.Code == TOraTypeCode::otIntervalDS) {
            sql = value.Sql;
        } else if (value.Type.IsNumeric() && operand.Is(TNodeKind::nkBinary) &&
                   operand.As<TBinaryExpr>()->Op == TBinaryOp::boSub) {
            // DATE - DATE: a number of days
            sql = QStringLiteral("ora_numtodsinterval(%1, 'DAY')").arg(value.Sql);
        } else {
            Fail(932, QStringLiteral("inconsistent datatypes: expected INTERVAL DAY TO SECOND got %1")
                          .arg(value.Type.IsNull() ? QStringLiteral("NULL") : value.Type.DataTypeName()),
                 call.Offset);
        }
        return TExpr{QStringLiteral("ora_ds_fit(%1, %2, %3)").arg(sql, QString::number(leading), QString::number(fraction)),
                     TOraType::IntervalDS(leading, fraction), true};
    }
    return std::nullopt;
}

QString TTranslator::PivotItem(const TPivotRef &pivot, TScope &scope)
{
    // The source as it would stand alone in FROM, in a scope of its own.
    TScope inner;
    inner.Parent = scope.Parent;
    const QString source = FromItem(*pivot.Source, inner);
    std::vector<const TColumn *> all;
    for (const TItem &item : inner.Items) {
        for (const TColumn &c : item.Columns) {
            all.push_back(&c);
        }
    }
    const auto find = [&](const TIdent &name) -> const TColumn * {
        for (const TColumn *c : all) {
            if (c->Name == name.Name) {
                return c;
            }
        }
        Fail(904, QStringLiteral("%1: invalid identifier").arg(QuoteOraName(name.Name)), name.Offset);
    };
    QStringList select;
    std::vector<TColumn> outColumns;
    QStringList names;
    const auto addColumn = [&](const QString &columnName, const TExpr &e, int offset) {
        if (names.contains(columnName)) {
            Fail(918, QStringLiteral("column ambiguously defined"), offset);
        }
        names << columnName;
        const QString alias = QStringLiteral("brv_%1").arg(outColumns.size() + 1);
        select << e.Sql + QStringLiteral(" AS ") + alias;
        outColumns.push_back({columnName, alias, e.Type, e.Nullable});
    };

    QString sql;
    if (!pivot.Unpivot) {
        // Rows are grouped by every source column the aggregates and FOR do not name; each
        // (IN value, aggregate) pair is the aggregate over the rows whose FOR columns match.
        std::vector<const TColumn *> forColumns;
        for (const TIdent &f : pivot.ForColumns) {
            forColumns.push_back(find(f));
        }
        std::set<QString> used;
        for (const TPivotAggregate &a : pivot.Aggregates) {
            ReferencedColumns(a.Call.get(), used);
        }
        for (const TIdent &f : pivot.ForColumns) {
            used.insert(f.Name);
        }
        QStringList groupBy;
        for (const TColumn *c : all) {
            if (used.count(c->Name) == 0) {
                addColumn(c->Name, {c->Sql, c->Type, c->Nullable}, pivot.Offset);
                groupBy << c->Sql;
            }
        }
        for (const TPivotInItem &in : pivot.In) {
            if (in.Values.size() != forColumns.size()) {
                Fail(in.Values.size() < forColumns.size() ? 947 : 913,
                     in.Values.size() < forColumns.size() ? QStringLiteral("not enough values") : QStringLiteral("too many values"),
                     in.Offset);
            }
            QStringList conditions;
            for (size_t i = 0; i < forColumns.size(); ++i) {
                const TExpr v = Expr(*in.Values[i], scope);
                const TSqlCall eq = ResolveComparison(QStringLiteral("="), forColumns[i]->Type, v.Type);
                conditions << Call(eq, {forColumns[i]->Sql, v.Sql}, in.Values[i]->Offset);
            }
            const QString condition = conditions.join(QStringLiteral(" AND "));
            // the aggregates see a source column only in the rows of this IN value
            TScope filtered;
            filtered.Parent = scope.Parent;
            filtered.Items = inner.Items;
            for (TItem &item : filtered.Items) {
                for (TColumn &c : item.Columns) {
                    c.Sql = QStringLiteral("(CASE WHEN %1 THEN %2 END)").arg(condition, c.Sql);
                }
            }
            const QString heading = in.Alias.IsEmpty() ? SourceTextOf(in.Offset, in.Length) : in.Alias.Name;
            for (const TPivotAggregate &a : pivot.Aggregates) {
                const auto &agg = *a.Call->As<TFunctionCallExpr>();
                TExpr e;
                if (agg.Star) {
                    e = {QStringLiteral("count(CASE WHEN %1 THEN 1 END)").arg(condition), TOraType::Number(), false};
                } else {
                    e = Expr(agg, filtered);
                }
                addColumn(a.Alias.IsEmpty() ? heading : heading + QLatin1Char('_') + a.Alias.Name, e, a.Call->Offset);
            }
        }
        sql = QStringLiteral("SELECT %1 FROM %2").arg(select.join(QStringLiteral(", ")), source);
        if (!groupBy.isEmpty()) {
            sql += QStringLiteral(" GROUP BY ") + groupBy.join(QStringLiteral(", "));
        }
    } else {
        // Each source row gives one row per IN item (in order): the FOR columns say which item,
        // the measure columns hold its columns' values.
        std::set<QString> used;
        for (const TPivotInItem &in : pivot.In) {
            for (const TIdent &c : in.Columns) {
                used.insert(c.Name);
            }
        }
        for (const TColumn *c : all) {
            if (used.count(c->Name) == 0) {
                addColumn(c->Name, {c->Sql, c->Type, c->Nullable}, pivot.Offset);
            }
        }
        const QString key = QStringLiteral("t%1.n").arg(++FAliasCounter);
        const QString keyAlias = key.left(key.indexOf(QLatin1Char('.')));
        // FOR columns: the AS values, or the names of the columns read
        for (size_t f = 0; f < pivot.ForColumns.size(); ++f) {
            QStringList whens;
            TOraType type;
            for (size_t i = 0; i < pivot.In.size(); ++i) {
                const TPivotInItem &in = pivot.In[i];
                TExpr v;
                if (in.Values.empty()) {
                    if (pivot.ForColumns.size() != 1 && in.Columns.size() != pivot.ForColumns.size()) {
                        Fail(56901, QStringLiteral("non-constant expression is not allowed for pivot|unpivot values"), in.Offset);
                    }
                    QStringList parts;
                    if (pivot.ForColumns.size() == 1) {
                        for (const TIdent &c : in.Columns) {
                            parts << c.Name;
                        }
                    } else {
                        parts << in.Columns[f].Name;
                    }
                    const QString text = parts.join(QLatin1Char('_'));
                    v = {SqlText(text), TOraType::Char(int(text.toUtf8().size())), false};
                } else {
                    if (in.Values.size() != pivot.ForColumns.size()) {
                        Fail(in.Values.size() < pivot.ForColumns.size() ? 947 : 913,
                             in.Values.size() < pivot.ForColumns.size() ? QStringLiteral("not enough values")
                                                                         : QStringLiteral("too many values"),
                             in.Offset);
                    }
                    if (!in.Values[f]->Is(TNodeKind::nkLiteral)) {
                        Fail(56901, QStringLiteral("non-constant expression is not allowed for pivot|unpivot values"),
                             in.Values[f]->Offset);
                    }
                    v = Expr(*in.Values[f], scope);
                }
                if (!type.IsNull() && !v.Type.IsNull() && type.IsCharacter() != v.Type.IsCharacter()) {
                    Fail(1790, QStringLiteral("expression must have same datatype as corresponding expression"), in.Offset);
                }
                if (type.IsNull() || (type.IsCharacter() && v.Type.IsCharacter() && v.Type.DataLength() > type.DataLength())) {
                    type = v.Type.IsCharacter() ? TOraType::Varchar2(std::max(1, v.Type.DataLength())) : v.Type;
                }
                whens << QStringLiteral("WHEN %1 THEN %2").arg(i + 1).arg(v.Sql);
            }
            addColumn(pivot.ForColumns[f].Name, {QStringLiteral("(CASE %1 %2 END)").arg(key, whens.join(QLatin1Char(' '))), type, false},
                      pivot.ForColumns[f].Offset);
        }
        // measure columns
        QStringList measures;
        for (size_t m = 0; m < pivot.ValueColumns.size(); ++m) {
            QStringList whens;
            TOraType type;
            bool nullable = false;
            for (size_t i = 0; i < pivot.In.size(); ++i) {
                const TPivotInItem &in = pivot.In[i];
                if (in.Columns.size() != pivot.ValueColumns.size()) {
                    Fail(in.Columns.size() < pivot.ValueColumns.size() ? 947 : 913,
                         in.Columns.size() < pivot.ValueColumns.size() ? QStringLiteral("not enough values")
                                                                        : QStringLiteral("too many values"),
                         in.Offset);
                }
                const TColumn *c = find(in.Columns[m]);
                if (!type.IsNull() && !c->Type.IsNull() &&
                    (type.IsCharacter() != c->Type.IsCharacter() || type.IsNumeric() != c->Type.IsNumeric() ||
                     type.IsDatetime() != c->Type.IsDatetime())) {
                    Fail(1790, QStringLiteral("expression must have same datatype as corresponding expression"),
                         in.Columns[m].Offset);
                }
                if (type.IsNull() || (type.IsCharacter() && c->Type.DataLength() > type.DataLength())) {
                    type = c->Type;
                }
                nullable = nullable || c->Nullable;
                whens << QStringLiteral("WHEN %1 THEN %2").arg(i + 1).arg(c->Sql);
            }
            const QString value = QStringLiteral("(CASE %1 %2 END)").arg(key, whens.join(QLatin1Char(' ')));
            measures << value;
            addColumn(pivot.ValueColumns[m].Name, {value, type, nullable || pivot.IncludeNulls}, pivot.ValueColumns[m].Offset);
        }
        QStringList keys;
        for (size_t i = 0; i < pivot.In.size(); ++i) {
            keys << QStringLiteral("SELECT %1 AS n").arg(i + 1);
        }
        sql = QStringLiteral("SELECT %1 FROM %2 CROSS JOIN (%3) AS %4")
                  .arg(select.join(QStringLiteral(", ")), source, keys.join(QStringLiteral(" UNION ALL ")), keyAlias);
        if (!pivot.IncludeNulls) {
            QStringList notNull;
            for (const QString &m : measures) {
                notNull << m + QStringLiteral(" IS NOT NULL");
            }
            sql += QStringLiteral(" WHERE ") + notNull.join(QStringLiteral(" OR "));
        }
    }
    TItem item;
    item.Name = pivot.Alias.Name;
    item.SqlAlias = QStringLiteral("t%1").arg(++FAliasCounter);
    for (const TColumn &c : outColumns) {
        item.Columns.push_back({c.Name, item.SqlAlias + QLatin1Char('.') + c.Sql, c.Type, c.Nullable});
    }
    scope.Items.push_back(item);
    return QStringLiteral("(%1) AS %2").arg(sql, item.SqlAlias);
}

} // namespace engine
