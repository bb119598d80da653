// Translation of expressions: binds, columns, comparisons, operators, function calls (Oracle's,
// stored ones, user-defined operators), analytic windows, literals and CASE.

#include "engine/translate/Translator.h"

#include "engine/translate/TranslatorUtil.h"
#include "engine/translate/Operators.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/storage/Catalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dict/Dictionary.h"
#include "engine/functions/TypeRules.h"
#include "engine/functions/TypeRulesHelpers.h"
#include "engine/types/OraNumber.h"
#include "engine/sql/Parser.h"
#include "engine/types/OraDateTime.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cmath>
#include <functional>
#include <set>

namespace engine {

namespace {

QString BinaryOpText(TBinaryOp op)
{
    switch (op) {
    case TBinaryOp::boAdd:
        return QStringLiteral("+");
    case TBinaryOp::boSub:
        return QStringLiteral("-");
    case TBinaryOp::boMul:
        return QStringLiteral("*");
    case TBinaryOp::boDiv:
        return QStringLiteral("/");
    case TBinaryOp::boConcat:
        return QStringLiteral("||");
    case TBinaryOp::boEq:
        return QStringLiteral("=");
    case TBinaryOp::boNe:
        return QStringLiteral("<>");
    case TBinaryOp::boLt:
        return QStringLiteral("<");
    case TBinaryOp::boLe:
        return QStringLiteral("<=");
    case TBinaryOp::boGt:
        return QStringLiteral(">");
    case TBinaryOp::boGe:
        return QStringLiteral(">=");
    case TBinaryOp::boAnd:
        return QStringLiteral("AND");
    case TBinaryOp::boOr:
        return QStringLiteral("OR");
    }
    return {};
}

const QStringList &WindowOnlyFunctions()
{
    static const QStringList names = {
        QStringLiteral("ROW_NUMBER"), QStringLiteral("RANK"),        QStringLiteral("DENSE_RANK"),
        QStringLiteral("PERCENT_RANK"), QStringLiteral("CUME_DIST"), QStringLiteral("NTILE"),
        QStringLiteral("LAG"),        QStringLiteral("LEAD"),        QStringLiteral("FIRST_VALUE"),
        QStringLiteral("LAST_VALUE"), QStringLiteral("NTH_VALUE")};
    return names;
}

// A bind has no type until it is bound: compared with a RAW, one holding text is its hexadecimal
// digits (PL/SQL keeps a RAW variable so), as a text literal is. Empty where SQL is no such bind.
QString RawBindSql(const QString &sql, const TOraType &type, const TOraType &other)
{
    if (!type.IsNull() || !other.IsBinary() || other.Code == TOraTypeCode::otBlob || sql == QLatin1String("NULL")) {
        return {};
    }
    const TSqlCall conv = ResolveImplicitConversion(TOraType::Varchar2(4000), TOraType::Raw());
    return conv.Ok() ? QStringLiteral("(CASE WHEN typeof(%1) = 'text' THEN %2 ELSE %1 END)").arg(sql, conv.Render({sql})) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Expressions

QString TTranslator::Call(const TSqlCall &call, const QStringList &operands, int offset)
{
    if (!call.Ok()) {
        throw EEngineError(call.ErrorCode, call.ErrorMessage, offset);
    }
    return call.Render(operands);
}

TTranslator::TExpr TTranslator::Bind(const TBindExpr &bind)
{
    if (!bind.Fields.empty()) {
        Fail(1008, QStringLiteral("not all variables bound"), bind.Offset);
    }
    if (!FBindsMet.contains(bind.Name)) {
        FBindsMet << bind.Name;
    }
    int index = int(FBindNames.indexOf(bind.Name));
    if (index < 0) {
        FBindNames << bind.Name;
        index = int(FBindNames.size()) - 1;
    }
    return {QStringLiteral("?%1").arg(index + 1), TOraType(), true};
}

TTranslator::TExpr TTranslator::LobRead(TExpr e)
{
    if (FKeepLobRef) {
        FKeepLobRef = false;
        return e;
    }
    if (e.Type.Code == TOraTypeCode::otClob || e.Type.Code == TOraTypeCode::otNClob) {
        e.Sql = QStringLiteral("ora_lob_value(%1, 1)").arg(e.Sql);
    } else if (e.Type.Code == TOraTypeCode::otBlob) {
        e.Sql = QStringLiteral("ora_lob_value(%1, 2)").arg(e.Sql);
    }
    return e;
}

TTranslator::TExpr TTranslator::ColumnRef(const TColumnRefExpr &ref, TScope &scope)
{
    switch (ref.Pseudo) {
    case TPseudoColumn::pcNone:
        break;
    case TPseudoColumn::pcRownum:
        for (TScope *s = &scope; s; s = s->Parent) {
            if (!s->RownumSql.isEmpty()) {
                return {s->RownumSql, TOraType::Number(), false};
            }
        }
        return {QStringLiteral("1"), TOraType::Number(), false};
    case TPseudoColumn::pcLevel:
        for (TScope *s = &scope; s; s = s->Parent) {
            if (!s->LevelSql.isEmpty()) {
                return {s->LevelSql, TOraType::Number(), false};
            }
        }
        Fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), ref.Offset);
    case TPseudoColumn::pcRowid: {
        const QString qualifier = ref.Parts.size() >= 2 ? ref.Parts[ref.Parts.size() - 2].Name : QString();
        for (TScope *s = &scope; s; s = s->Parent) {
            for (const TItem &item : s->Items) {
                if (item.HasRowid && (qualifier.isEmpty() || item.Name == qualifier)) {
                    return {QStringLiteral("brv_rowid(%1, %2)").arg(item.ObjectId).arg(RowidSql(item)),
                            TOraType::Simple(TOraTypeCode::otRowid), false};
                }
            }
        }
        Fail(904, QStringLiteral("\"ROWID\": invalid identifier"), ref.Offset);
    }
    case TPseudoColumn::pcConnectByIsLeaf:
    case TPseudoColumn::pcConnectByIsCycle:
        for (TScope *s = &scope; s; s = s->Parent) {
            const QString &sql = ref.Pseudo == TPseudoColumn::pcConnectByIsLeaf ? s->IsLeafSql : s->IsCycleSql;
            if (!sql.isEmpty()) {
                return {sql, TOraType::Number(), false};
            }
        }
        Fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), ref.Offset);
    case TPseudoColumn::pcUser:
        return {QStringLiteral("brv_user()"), TOraType::Varchar2(128), false};
    case TPseudoColumn::pcUid:
        return {QString::number(FSession.UserId), TOraType::Number(), false};
    case TPseudoColumn::pcNextval:
    case TPseudoColumn::pcCurrval: {
        TObjectName name;
        if (ref.Parts.size() >= 3) {
            name.Schema = ref.Parts[ref.Parts.size() - 3];
        }
        name.Name = ref.Parts[ref.Parts.size() - 2];
        name.Offset = ref.Offset;
        const TResolved seq = ResolveObject(name, QStringLiteral("SELECT"));
        if (seq.Type != QLatin1String("SEQUENCE")) {
            Fail(2289, QStringLiteral("sequence does not exist"), ref.Offset);
        }
        const QString fn = ref.Pseudo == TPseudoColumn::pcNextval ? QStringLiteral("brv_nextval") : QStringLiteral("brv_currval");
        return {QStringLiteral("%1(%2, %3)").arg(fn).arg(seq.ObjectId).arg(SqlText(seq.Owner + QLatin1Char('.') + seq.Name)),
                TOraType::Number(), false};
    }
    default: {
        static const std::map<TPseudoColumn, const char *> names = {
            {TPseudoColumn::pcSysdate, "SYSDATE"}, {TPseudoColumn::pcSystimestamp, "SYSTIMESTAMP"},
            {TPseudoColumn::pcCurrentDate, "CURRENT_DATE"}, {TPseudoColumn::pcCurrentTimestamp, "CURRENT_TIMESTAMP"},
            {TPseudoColumn::pcLocalTimestamp, "LOCALTIMESTAMP"}, {TPseudoColumn::pcSessionTimezone, "SESSIONTIMEZONE"},
            {TPseudoColumn::pcDbTimezone, "DBTIMEZONE"}};
        const auto it = names.find(ref.Pseudo);
        if (it == names.end()) {
            Fail(3001, QStringLiteral("unimplemented feature"), ref.Offset);
        }
        const TSqlCall call = ResolveFunction(QString::fromLatin1(it->second), {});
        return {Call(call, {}, ref.Offset), call.ResultType, false};
    }
    }

    // A column: [schema.]table.column or column, searched from the innermost scope outwards.
    const QString column = ref.Parts.back().Name;
    const QString qualifier = ref.Parts.size() >= 2 ? ref.Parts[ref.Parts.size() - 2].Name : QString();
    const QString schema = ref.Parts.size() >= 3 ? ref.Parts[ref.Parts.size() - 3].Name : QString();
    for (TScope *s = &scope; s; s = s->Parent) {
        if (s->InPrior && s->PriorItems) {
            for (const TItem &item : *s->PriorItems) {
                for (const TColumn &c : item.Columns) {
                    if (c.Name == column && (qualifier.isEmpty() || qualifier == item.Name)) {
                        return {c.Sql, c.Type, c.Nullable};
                    }
                }
            }
        }
        const TColumn *found = nullptr;
        for (const TItem &item : s->Items) {
            if (!qualifier.isEmpty()
                && !(item.Name == qualifier && (schema.isEmpty() || item.Owner == schema))) {
                continue;
            }
            for (const TColumn &c : item.Columns) {
                if (c.Name != column) {
                    continue;
                }
                if (found != nullptr && qualifier.isEmpty() && !item.UsingColumns.contains(column)) {
                    Fail(918, QStringLiteral("column ambiguously defined"), ref.Offset);
                }
                if (found == nullptr) {
                    found = &c;
                }
            }
        }
        if (found != nullptr) {
            return LobRead({found->Sql, found->Type, found->Nullable});
        }
    }
    // An attribute of an object column (alias.column.attribute).
    if (std::optional<TExpr> attribute = UserTypeAttribute(ref, scope)) {
        return *attribute;
    }
    // Not a column: a stored function without arguments may be called without parentheses
    // (select f from dual), as Oracle allows.
    QStringList parts;
    for (const TIdent &p : ref.Parts) {
        parts << p.Name;
    }
    if (std::optional<TExpr> stored = StoredFunctionCall(parts, {})) {
        return *stored;
    }
    QStringList shown;
    for (const TIdent &p : ref.Parts) {
        shown << QuoteOra(p.Name);
    }
    Fail(904, QStringLiteral("%1: invalid identifier").arg(shown.join(QLatin1Char('.'))),
         ref.Parts.back().Offset >= 0 ? ref.Offset : ref.Offset);
}

TTranslator::TExpr TTranslator::Comparison(const QString &op, const TExprNode &left, const TExprNode &right,
                                           TScope &scope, bool indexRange)
{
    // (a, b) = (SELECT x, y ..): the row the subquery returns (at most one, ORA-01427), compared
    // column by column; no row makes the comparison unknown.
    if ((op == QLatin1String("=") || op == QLatin1String("<>") || op == QLatin1String("!=")) && left.Is(TNodeKind::nkRow) &&
        right.Is(TNodeKind::nkSubquery)) {
        const auto &items = left.As<TRowExpr>()->Items;
        const TQuery sub = Query(*right.As<TSubqueryExpr>()->Query, &scope, true);
        if (sub.Columns.size() != items.size()) {
            Fail(sub.Columns.size() > items.size() ? 913 : 947,
                 sub.Columns.size() > items.size() ? QStringLiteral("too many values") : QStringLiteral("not enough values"),
                 right.Offset);
        }
        QStringList tests;
        for (size_t i = 0; i < items.size(); ++i) {
            const TExpr l = Expr(*items[i], scope);
            const TSqlCall cmp = ResolveComparison(QStringLiteral("="), l.Type, sub.Columns[i].Type);
            tests << Call(cmp, {l.Sql, QStringLiteral("brv_r.brv_%1").arg(i + 1)}, items[i]->Offset);
        }
        const QString equal = QLatin1Char('(') + tests.join(QStringLiteral(" AND ")) + QLatin1Char(')');
        const QString test = op == QLatin1String("=") ? equal : QStringLiteral("NOT ") + equal;
        return {QStringLiteral("(SELECT CASE WHEN count(*) > 1 THEN ora_raise(1427, 'single-row subquery returns more than one "
                               "row') ELSE max(%1) END FROM (SELECT * FROM (%2) LIMIT 2) AS brv_r)")
                    .arg(test, sub.Sql),
                TOraType::Simple(TOraTypeCode::otBoolean), true};
    }
    // ROWID = value is a row-number lookup (uses the table's primary key).
    const auto rowidItem = [&](const TExprNode &n) -> const TItem * {
        const auto *ref = n.As<TColumnRefExpr>();
        if (ref == nullptr || ref->Pseudo != TPseudoColumn::pcRowid) {
            return nullptr;
        }
        const QString qualifier = ref->Parts.size() >= 2 ? ref->Parts[ref->Parts.size() - 2].Name : QString();
        for (const TItem &item : scope.Items) {
            if (item.HasRowid && (qualifier.isEmpty() || item.Name == qualifier)) {
                return &item;
            }
        }
        return nullptr;
    };
    if (op == QLatin1String("=")) {
        const TItem *item = rowidItem(left);
        const TExprNode *value = &right;
        if (item == nullptr && (item = rowidItem(right)) != nullptr) {
            value = &left;
        }
        if (item != nullptr && rowidItem(*value) == nullptr) {
            return {QStringLiteral("(%1 = brv_rowid_row(%2, %3))").arg(RowidSql(*item), Expr(*value, scope).Sql, QString::number(item->ObjectId)),
                    TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
    }
    TExpr l = Expr(left, scope);
    TExpr r = Expr(right, scope);
    if (l.Type.Code == TOraTypeCode::otNestedTable || r.Type.Code == TOraTypeCode::otNestedTable) {
        // = and <> of nested tables: the same elements, as often, in any order
        if (op != QLatin1String("=") && op != QLatin1String("<>") && op != QLatin1String("!=")) {
            Fail(932, QStringLiteral("inconsistent datatypes: expected - got %1")
                          .arg((l.Type.Code == TOraTypeCode::otNestedTable ? l : r).Type.NamedOwner() + QLatin1Char('.') +
                               (l.Type.Code == TOraTypeCode::otNestedTable ? l : r).Type.NamedName()),
                 left.Offset);
        }
        return {QStringLiteral("ora_coll_equal(%1, %2, %3)").arg(l.Sql, r.Sql).arg(op == QLatin1String("=") ? 0 : 1),
                TOraType::Simple(TOraTypeCode::otBoolean), true};
    }
    // A bind has no type until it is bound: compared with a number, a text value converts to a
    // number as Oracle converts it (sid = '27').
    const auto numericBind = [&](TExpr &unknown, const TExpr &other) {
        if (!unknown.Type.IsNull() || !other.Type.IsNumeric() || unknown.Sql == QLatin1String("NULL")) {
            return;
        }
        const TSqlCall conv = ResolveImplicitConversion(TOraType::Varchar2(4000), TOraType::Number());
        if (conv.Ok()) {
            unknown.Sql = QStringLiteral("(CASE WHEN typeof(%1) = 'text' THEN %2 ELSE %1 END)").arg(unknown.Sql, conv.Render({unknown.Sql}));
            unknown.Type = TOraType::Number();
        }
    };
    numericBind(l, r);
    numericBind(r, l);
    const auto rawBind = [&](TExpr &unknown, const TExpr &other) {
        const QString raw = RawBindSql(unknown.Sql, unknown.Type, other.Type);
        if (!raw.isEmpty()) {
            unknown.Sql = raw;
            unknown.Type = TOraType::Raw();
        }
    };
    rawBind(l, r);
    rawBind(r, l);
    // a column declared with a collation compares by it
    if (l.Type.Collation % 3 != 0 || r.Type.Collation % 3 != 0) {
        l.Sql = CollatedSql(l.Sql, l.Type.Collation % 3 != 0 ? l.Type : r.Type);
    }
    if (l.Type.Code == TOraTypeCode::otObject || r.Type.Code == TOraTypeCode::otObject) {
        // Objects compare by their type's MAP or ORDER method; without either only = and <>
        // compare them (attribute by attribute), and ordering them is ORA-22950.
        const TOraType &type = l.Type.Code == TOraTypeCode::otObject ? l.Type : r.Type;
        const bool ordering = op == QLatin1String("<") || op == QLatin1String(">") || op == QLatin1String("<=") ||
                              op == QLatin1String(">=");
        const QString collated = ComparedSql(l.Sql, type);
        if (collated != l.Sql) {
            return {QStringLiteral("(%1 %2 %3)").arg(collated, ordering ? op : op == QLatin1String("=") ? op : QStringLiteral("<>"), r.Sql),
                    TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
        if (ordering) {
            Fail(22950, QStringLiteral("cannot ORDER objects without MAP or ORDER method"), left.Offset);
        }
    }
    const TIndexedSide indexed = !indexRange                                               ? TIndexedSide::None
                                 : IsIndexableColumn(left, l.Sql) && IsSteadyOperand(right, r.Sql)  ? TIndexedSide::Left
                                 : IsIndexableColumn(right, r.Sql) && IsSteadyOperand(left, l.Sql) ? TIndexedSide::Right
                                                                                             : TIndexedSide::None;
    const TSqlCall call = ResolveComparison(op, l.Type, r.Type, indexed);
    return {Call(call, {l.Sql, r.Sql}, left.Offset), TOraType::Simple(TOraTypeCode::otBoolean), true};
}

// A column reference written as the table's column itself, which an index of the column serves.
bool TTranslator::IsIndexableColumn(const TExprNode &node, const QString &sql)
{
    const auto *ref = node.As<TColumnRefExpr>();
    if (ref == nullptr || ref->Pseudo != TPseudoColumn::pcNone) {
        return false;
    }
    static const QRegularExpression bare(QStringLiteral("^(?:(?:\"[^\"]+\"|[A-Za-z_][\\w$#]*)\\.)?(?:\"[^\"]+\"|[A-Za-z_][\\w$#]*)$"));
    return bare.match(sql).hasMatch();
}

// An operand that gives the same value each time it is read within a row (a literal, a bind, a
// column, a negated literal), so that a comparison may read it twice. A name that stands for a
// function called without parentheses (a package's function) is no column: it must come out as
// a column or a bind.
bool TTranslator::IsSteadyOperand(const TExprNode &node, const QString &sql)
{
    if (node.Is(TNodeKind::nkLiteral) || node.Is(TNodeKind::nkBind)) {
        return true;
    }
    if (node.Is(TNodeKind::nkColumnRef)) {
        static const QRegularExpression bind(QStringLiteral("^\\?\\d+$"));
        return IsIndexableColumn(node, sql) || bind.match(sql).hasMatch();
    }
    const auto *unary = node.As<TUnaryExpr>();
    return unary != nullptr && (unary->Op == TUnaryOp::uoMinus || unary->Op == TUnaryOp::uoPlus) && unary->Operand &&
           unary->Operand->Is(TNodeKind::nkLiteral);
}

// APPROX_RANK([PARTITION BY p, ..] ORDER BY APPROX_COUNT(..) | APPROX_SUM(..) DESC), in the
// HAVING clause or the select list of a grouped query: the group's rank among the groups of its
// partition, computed exactly. SQLite allows no window function in HAVING, so the rank counts
// the groups of the partition whose value is greater, over the block's groups made again.
TTranslator::TExpr TTranslator::ConcatChain(const TExprNode &node, TScope &scope)
{
    // a || b || c ... is one chain of operands. Each || is a call around its two sides, so a
    // left-deep chain of a few dozen nests SQLite's parser past its stack; concatenation is
    // associative (NULL is the empty text), so the calls are nested as a balanced tree instead.
    std::vector<const TExprNode *> parts;
    std::vector<const TExprNode *> pending{&node};
    while (!pending.empty()) {
        const TExprNode *n = pending.back();
        pending.pop_back();
        const auto *b = n->Is(TNodeKind::nkBinary) ? n->As<TBinaryExpr>() : nullptr;
        if (b && b->Op == TBinaryOp::boConcat) {
            pending.push_back(b->Right.get());
            pending.push_back(b->Left.get());
        } else {
            parts.push_back(n);
        }
    }
    std::vector<TExpr> operands;
    operands.reserve(parts.size());
    for (const TExprNode *p : parts) {
        operands.push_back(Expr(*p, scope));
    }
    const std::function<TExpr(size_t, size_t)> join = [&](size_t lo, size_t hi) -> TExpr {
        if (hi - lo == 1) {
            return operands[lo];
        }
        const size_t mid = lo + (hi - lo) / 2;
        const TExpr l = join(lo, mid);
        const TExpr r = join(mid, hi);
        const TSqlCall call = ResolveBinaryOperator(QStringLiteral("||"), l.Type, r.Type);
        return {Call(call, {l.Sql, r.Sql}, parts[mid]->Offset), call.ResultType, true};
    };
    return join(0, operands.size());
}

TTranslator::TExpr TTranslator::ApproxRank(const TFunctionCallExpr &call, TScope &scope)
{
    const TWindowSpec &spec = *call.Over;
    if (spec.OrderBy.size() != 1) {
        Fail(62233, QStringLiteral("Multiple expressions are used in the ORDER BY clause within the APPROX_RANK function."), spec.Offset);
    }
    const auto *order = spec.OrderBy.front().Expr->As<TFunctionCallExpr>();
    if (order == nullptr || (order->FunctionName() != QLatin1String("APPROX_COUNT") && order->FunctionName() != QLatin1String("APPROX_SUM"))) {
        Fail(62232, QStringLiteral("invalid expression in ORDER BY clause within APPROX_RANK function"), spec.OrderBy.front().Expr->Offset);
    }
    if (!spec.OrderBy.front().Desc) {
        Fail(62234, QStringLiteral("APPROX_RANK function must use ORDER BY ... DESC"), spec.OrderBy.front().Expr->Offset);
    }
    if (scope.BlockGroupBy == nullptr || scope.BlockGroupBy->empty()) {
        Fail(62237, QStringLiteral("APPROX_RANK function requires GROUP BY clause"), call.Offset);
    }
    QStringList keys, sameGroup;
    int n = 0;
    for (const TGroupingElement &g : *scope.BlockGroupBy) {
        if (g.Kind != TGroupingKind::gkExpr || !g.Expr || g.Expr->Is(TNodeKind::nkRow)) {
            Fail(3001, QStringLiteral("unimplemented feature"), g.Offset);
        }
        const QString sql = Expr(*g.Expr, scope).Sql;
        keys << QStringLiteral("%1 AS brv_k%2").arg(sql).arg(++n);
        sameGroup << QStringLiteral("brv_b.brv_k%1 IS %2").arg(n).arg(sql);
    }
    QStringList samePartition;
    for (const TExprPtr &p : spec.PartitionBy) {
        const QString sql = Expr(*p, scope).Sql;
        const int k = int(keys.indexOf(QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(sql) + QStringLiteral(" AS brv_k\\d+$"))));
        if (k < 0) {
            Fail(62235, QStringLiteral("PARTITION BY key in APPROX_RANK is not a subset of GROUP BY key."), p->Offset);
        }
        samePartition << QStringLiteral("brv_a.brv_k%1 IS %2").arg(k + 1).arg(sql);
    }
    const QString value = FunctionCall(*order, scope).Sql;
    const QString groups = QStringLiteral("(SELECT %1, %2 AS brv_v%3%4 GROUP BY %5)")
                               .arg(keys.join(QStringLiteral(", ")), value,
                                    scope.BlockFromSql.isEmpty() ? QString() : QStringLiteral(" FROM ") + scope.BlockFromSql,
                                    scope.BlockWhereSql, QStringList(keys).replaceInStrings(QRegularExpression(QStringLiteral(" AS brv_k\\d+$")), QString()).join(QStringLiteral(", ")));
    QString partition = samePartition.join(QStringLiteral(" AND "));
    if (!partition.isEmpty()) {
        partition += QStringLiteral(" AND ");
    }
    return {QStringLiteral("((SELECT count(*) FROM %1 AS brv_a WHERE %2ora_ncmp(brv_a.brv_v, (SELECT brv_b.brv_v FROM %1 AS brv_b "
                           "WHERE %3)) > 0) + 1)")
                .arg(groups, partition, sameGroup.join(QStringLiteral(" AND "))),
            TOraType::Number(), false};
}

// RANK, DENSE_RANK, PERCENT_RANK and CUME_DIST (x, ..) WITHIN GROUP (ORDER BY k, ..): the
// place a hypothetical row of the values x would take among the group's rows, counted from the
// rows that sort before it (and, for CUME_DIST, its peers) in the WITHIN GROUP order.
TTranslator::TExpr TTranslator::HypotheticalRank(const TFunctionCallExpr &call, const QString &name, TScope &scope)
{
    if (call.Args.empty() || call.Args.size() != call.WithinGroup.size()) {
        Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
    }
    const TGroupingInfo *grouping = scope.Grouping;
    scope.Grouping = nullptr;
    QStringList before;
    QString equalSoFar;
    QStringList keys;
    for (size_t i = 0; i < call.Args.size(); ++i) {
        const TOrderItem &key = call.WithinGroup[i];
        const TExprNode &value = *call.Args[i].Value;
        const bool nullsFirst = key.Nulls == TNullsOrder::noFirst || (key.Nulls == TNullsOrder::noDefault && key.Desc);
        const QString k = Expr(*key.Expr, scope).Sql;
        const QString x = Expr(value, scope).Sql;
        const QString less = Comparison(key.Desc ? QStringLiteral(">") : QStringLiteral("<"), *key.Expr, value, scope).Sql;
        const QString equal = Comparison(QStringLiteral("="), *key.Expr, value, scope).Sql;
        const QString nullBefore = nullsFirst ? QStringLiteral("(%1 IS NULL AND %2 IS NOT NULL)").arg(k, x)
                                              : QStringLiteral("(%2 IS NULL AND %1 IS NOT NULL)").arg(k, x);
        const QString b = QStringLiteral("(%1 OR coalesce(%2, 0))").arg(nullBefore, less);
        const QString e = QStringLiteral("((%1 IS NULL AND %2 IS NULL) OR coalesce(%3, 0))").arg(k, x, equal);
        before << (equalSoFar.isEmpty() ? b : equalSoFar + QStringLiteral(" AND ") + b);
        equalSoFar = equalSoFar.isEmpty() ? e : equalSoFar + QStringLiteral(" AND ") + e;
        keys << k;
    }
    scope.Grouping = grouping;
    const QString beforeSql = QLatin1Char('(') + before.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    QString sql;
    if (name == QLatin1String("RANK")) {
        sql = QStringLiteral("(count(CASE WHEN %1 THEN 1 END) + 1)").arg(beforeSql);
    } else if (name == QLatin1String("DENSE_RANK")) {
        sql = QStringLiteral("(count(DISTINCT CASE WHEN %1 THEN json_array(%2) END) + 1)").arg(beforeSql, keys.join(QStringLiteral(", ")));
    } else if (name == QLatin1String("PERCENT_RANK")) {
        sql = QStringLiteral("(CASE WHEN count(*) = 0 THEN 0 ELSE ora_div(count(CASE WHEN %1 THEN 1 END), count(*)) END)").arg(beforeSql);
    } else {
        sql = QStringLiteral("ora_div(count(CASE WHEN %1 OR (%2) THEN 1 END) + 1, count(*) + 1)").arg(beforeSql, equalSoFar);
    }
    return {sql, TOraType::Number(), false};
}

QString TTranslator::WindowSpec(const TWindowSpec &spec, TScope &scope, bool reversed)
{
    QStringList parts;
    if (!spec.PartitionBy.empty()) {
        QStringList p;
        for (const TExprPtr &e : spec.PartitionBy) {
            p << Expr(*e, scope).Sql;
        }
        parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
    }
    // RANGE with an offset measures from the one ORDER BY key: SQLite needs that key as a number,
    // so a DATE or TIMESTAMP orders by its day number (months for a YEAR TO MONTH offset) and
    // the offset is days (a number or a DAY TO SECOND interval) or months.
    const bool rangeOffset = spec.FrameUnit == TFrameUnit::fuRange &&
                             (spec.FrameStart.Value || (spec.HasFrameEnd && spec.FrameEnd.Value));
    bool monthKey = false;
    bool dateKey = false;
    TExpr key;
    if (rangeOffset) {
        if (spec.OrderBy.size() != 1) {
            Fail(30486, QStringLiteral("invalid window aggregation group in the window specification"), spec.Offset);
        }
        for (const TFrameBound *b : {&spec.FrameStart, &spec.FrameEnd}) {
            if (b->Value && Expr(*b->Value, scope).Type.Code == TOraTypeCode::otIntervalYM) {
                monthKey = true;
            }
        }
        key = Expr(*spec.OrderBy.front().Expr, scope);
        dateKey = key.Type.IsDatetime();
    }
    // The signed number of months each YEAR TO MONTH bound moves the key of a row by: the row's
    // date moved so must exist, as in date arithmetic.
    QStringList monthShifts;
    const auto offsetSql = [&](const TExprNode &value, bool preceding) {
        const TExpr offset = Expr(value, scope);
        if (!rangeOffset) {
            return offset.Sql;
        }
        // SQLite computes a frame offset once, before the rows, and takes no function call in it.
        bool perRow = false;
        VisitTree(&value, [&](const TNode *n) {
            if (n->Is(TNodeKind::nkColumnRef) || n->Is(TNodeKind::nkSubquery)) {
                perRow = true;
            }
        });
        if (perRow) {
            Fail(3001,
                 QStringLiteral("unimplemented feature: a RANGE window offset that varies by row"),
                 value.Offset);
        }
        QString sql;
        if (offset.Type.IsInterval()) {
            if (!dateKey) {
                Fail(932, QStringLiteral("inconsistent datatypes: expected NUMBER got %1").arg(offset.Type.DataTypeName()),
                     value.Offset);
            }
            if ((offset.Type.Code == TOraTypeCode::otIntervalYM) != monthKey) {
                Fail(932, QStringLiteral("inconsistent datatypes: expected INTERVAL YEAR TO MONTH got INTERVAL DAY TO SECOND"),
                     value.Offset);
            }
            sql = QStringLiteral("ora_interval_num(%1, %2)").arg(offset.Sql).arg(int(offset.Type.Code));
        } else if (monthKey) {
            Fail(932, QStringLiteral("inconsistent datatypes: expected INTERVAL YEAR TO MONTH got NUMBER"), value.Offset);
        } else {
            sql = QStringLiteral("(%1 + 0)").arg(offset.Sql);
        }
        // a constant offset is computed now
        if (!sql.contains(QLatin1Char('?')) && !sql.contains(QLatin1Char('"'))) {
            try {
                const QVariant v = SqlScalar(FSession.Conn, QStringLiteral("SELECT ") + sql);
                if (v.isValid() && !v.isNull()) {
                    if (v.toDouble() < 0) {
                        Fail(30486, QStringLiteral("invalid window aggregation group in the window specification"), value.Offset);
                    }
                    if (monthKey) {
                        const bool down = preceding != spec.OrderBy.front().Desc;
                        monthShifts << QString::number(down ? -v.toLongLong() : v.toLongLong());
                    }
                    return v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'g', 17) : v.toString();
                }
            } catch (const EEngineError &e) {
                if (e.Code() == 30486) {
                    throw;
                }
            }
        } else if (offset.Type.IsInterval()) {
            // an INTERVAL bind would have to be turned into a number by a function
            Fail(3001,
                 QStringLiteral("unimplemented feature: an INTERVAL bind as a RANGE window offset"),
                 value.Offset);
        }
        return sql;
    };
    QString frameStart, frameEnd;
    const auto frame = [&]() {
        if (spec.FrameUnit == TFrameUnit::fuNone) {
            return;
        }
        const auto bound = [&](const TFrameBound &b) {
            switch (b.Kind) {
            case TFrameBoundKind::fbUnboundedPreceding:
                return QStringLiteral("UNBOUNDED PRECEDING");
            case TFrameBoundKind::fbPreceding:
                return offsetSql(*b.Value, true) + QStringLiteral(" PRECEDING");
            case TFrameBoundKind::fbCurrentRow:
                return QStringLiteral("CURRENT ROW");
            case TFrameBoundKind::fbFollowing:
                return offsetSql(*b.Value, false) + QStringLiteral(" FOLLOWING");
            case TFrameBoundKind::fbUnboundedFollowing:
                return QStringLiteral("UNBOUNDED FOLLOWING");
            }
            return QString();
        };
        frameStart = bound(spec.FrameStart);
        frameEnd = spec.HasFrameEnd ? bound(spec.FrameEnd) : QStringLiteral("CURRENT ROW");
    };
    if (rangeOffset) {
        // the key's month shifts come from the bounds
        frame();
        const TOrderItem &item = spec.OrderBy.front();
        QString keySql;
        if (dateKey) {
            keySql = QStringLiteral("ora_range_key(%1, %2%3)")
                         .arg(key.Sql)
                         .arg(monthKey ? 1 : 0)
                         .arg(monthShifts.isEmpty()
                                  ? QString()
                                  : QStringLiteral(", ") + monthShifts.join(QStringLiteral(", ")));
        } else if (key.Type.IsNumeric() || key.Type.IsNull()) {
            keySql = QStringLiteral("(%1 + 0)").arg(key.Sql);
        } else {
            Fail(932,
                 QStringLiteral("inconsistent datatypes: expected NUMBER got %1")
                     .arg(key.Type.DeclarationText()),
                 item.Expr->Offset);
        }
        const bool nullsFirst = item.Nulls == TNullsOrder::noFirst ||
                                (item.Nulls == TNullsOrder::noDefault && item.Desc);
        parts << QStringLiteral("ORDER BY %1 %2 NULLS %3")
                     .arg(keySql, item.Desc ? QStringLiteral("DESC") : QStringLiteral("ASC"),
                          nullsFirst ? QStringLiteral("FIRST") : QStringLiteral("LAST"));
    } else {
        if (!spec.OrderBy.empty()) {
            parts << OrderBy(spec.OrderBy, scope, {}, false, nullptr, nullptr, nullptr, true).trimmed();
        }
        frame();
    }
    if (spec.FrameUnit != TFrameUnit::fuNone) {
        const QString unit = spec.FrameUnit == TFrameUnit::fuRows    ? QStringLiteral("ROWS")
                             : spec.FrameUnit == TFrameUnit::fuRange ? QStringLiteral("RANGE")
                                                                     : QStringLiteral("GROUPS");
        if (reversed) {
            // the same rows seen from the other end: each bound mirrored, the bounds swapped
            const auto mirror = [](QString b) {
                return b.endsWith(QLatin1String("PRECEDING")) ? b.replace(b.size() - 9, 9, QStringLiteral("FOLLOWING"))
                       : b.endsWith(QLatin1String("FOLLOWING")) ? b.replace(b.size() - 9, 9, QStringLiteral("PRECEDING"))
                                                                 : b;
            };
            parts << QStringLiteral("%1 BETWEEN %2 AND %3")
                         .arg(unit, mirror(frameEnd), mirror(frameStart));
        } else {
            parts << (spec.HasFrameEnd
                          ? QStringLiteral("%1 BETWEEN %2 AND %3").arg(unit, frameStart, frameEnd)
                          : QStringLiteral("%1 %2").arg(unit, frameStart));
        }
    } else if (reversed && !spec.OrderBy.empty()) {
        parts << QStringLiteral("RANGE BETWEEN CURRENT ROW AND UNBOUNDED FOLLOWING");
    }
    if (reversed) {
        // the order turned round: every key's direction and NULLS placement
        static const QRegularExpression direction(QStringLiteral("\\b(ASC|DESC) NULLS (FIRST|LAST)\\b"));
        for (QString &part : parts) {
            if (!part.startsWith(QLatin1String("ORDER BY"))) {
                continue;
            }
            QString turned;
            qsizetype last = 0;
            for (auto it = direction.globalMatch(part); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                turned += part.mid(last, m.capturedStart() - last);
                turned += (m.captured(1) == QLatin1String("ASC") ? QStringLiteral("DESC") : QStringLiteral("ASC")) +
                          QStringLiteral(" NULLS ") +
                          (m.captured(2) == QLatin1String("FIRST") ? QStringLiteral("LAST") : QStringLiteral("FIRST"));
                last = m.capturedEnd();
            }
            part = turned + part.mid(last);
        }
    }
    return QStringLiteral(" OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// A call of a stored function or of a function in a built-in package, or nothing when the name
// names none.
std::optional<TTranslator::TExpr> TTranslator::StoredFunctionCall(const QStringList &parts, QStringList operands, const QStringList &argNames)
{
    QString key;
    int returns = 0;
    if (!PlsqlSqlFunction(FSession, parts, &key, &returns)) {
        return std::nullopt;
    }
    if (returns == PlsqlCollectionConstructor) {
        // a collection in SQL is the JSON array of its elements (TABLE() reads it)
        return TExpr{QStringLiteral("json_array(%1)").arg(operands.join(QStringLiteral(", "))), TOraType::Varchar2(4000), false};
    }
    // arguments passed by name travel in the key (the function binds them by its parameters' names)
    if (std::any_of(argNames.begin(), argNames.end(), [](const QString &n) { return !n.isEmpty(); })) {
        key += QLatin1Char('|') + argNames.join(QLatin1Char(','));
    }
    operands.prepend(SqlText(key));
    const TOraType type = returns == 1                 ? TOraType::Number()
                          : returns == 4               ? TOraType::Simple(TOraTypeCode::otDate)
                          : returns == PlsqlReturnsRaw ? TOraType::Raw(2000)
                          : returns == PlsqlReturnsXml ? TOraType::Simple(TOraTypeCode::otXmlType)
                                                       : TOraType::Varchar2(4000);
    return TExpr{QStringLiteral("brv_plcall(%1)").arg(operands.join(QStringLiteral(", "))), type, true};
}

namespace {

bool IsXmlTypeMethod(const QString &name)
{
    static const QSet<QString> methods = {QStringLiteral("GETCLOBVAL"),  QStringLiteral("GETSTRINGVAL"),
                                          QStringLiteral("GETNUMBERVAL"), QStringLiteral("EXTRACT"),
                                          QStringLiteral("EXTRACTVALUE"), QStringLiteral("EXISTSNODE"),
                                          QStringLiteral("ISFRAGMENT"), QStringLiteral("GETROOTELEMENT"), QStringLiteral("GETNAMESPACE"),
                                          QStringLiteral("TRANSFORM")};
    return methods.contains(name);
}

} // namespace

namespace {

// CURSOR(subquery) as the parser gives it
bool IsCursorExpression(const TExprNode &node)
{
    const auto *call = node.As<TFunctionCallExpr>();
    return call != nullptr && call->Name.size() == 1 && call->Name.front().Name == QLatin1String("CURSOR") &&
           call->Args.size() == 1 && call->Args.front().Value->Kind == TNodeKind::nkSubquery;
}

} // namespace

// The rows of the subquery as one JSON array of row arrays, with the columns' names and types:
// brv_cursor_arg turns them into a cursor for the function (the subquery may refer to the row
// being computed, so it is run where it stands, once per call).
QString TTranslator::CursorArgument(const TFunctionCallExpr &cursor, TScope &scope)
{
    const TQuery q = Query(*cursor.Args.front().Value->As<TSubqueryExpr>()->Query, &scope, true);
    QJsonArray meta;
    QStringList cells;
    for (size_t i = 0; i < q.Columns.size(); ++i) {
        const TColumnInfo &c = q.Columns[i];
        const TOraType &t = c.Type;
        meta.append(QJsonArray{c.Name, int(t.Code), t.Length, t.CharSemantics, t.Precision, t.Scale, t.FractionalPrecision,
                               t.LeadingPrecision, t.Collation, c.TypeCode, c.TypeName, c.Size, c.CharLength,
                               c.Precision, c.Scale, c.Nullable});
        const QString cell = QStringLiteral("brv_%1").arg(i + 1);
        // JSON holds no blobs: RAW values travel as their hexadecimal text, as PL/SQL keeps them
        cells << (t.IsBinary() ? QStringLiteral("hex(%1)").arg(cell) : cell);
    }
    const QString metaText = QString::fromUtf8(QJsonDocument(meta).toJson(QJsonDocument::Compact));
    return QStringLiteral("brv_cursor_arg(%1, (SELECT json_group_array(json_array(%2)) FROM (%3)))")
        .arg(SqlText(metaText), cells.join(QStringLiteral(", ")), q.Sql);
}

// CURSOR(subquery) as an item of a select list: a REF CURSOR column whose value is the JSON text
// [columns, rows] of the subquery for the row (what brv_cursor_arg takes); PL/SQL fetches it
// into a cursor variable as a cursor over those rows.
std::optional<TTranslator::TExpr> TTranslator::SelectListCursor(const TExprNode &item, TScope &scope)
{
    if (!IsCursorExpression(item)) {
        return std::nullopt;
    }
    const auto &call = *item.As<TFunctionCallExpr>();
    const TSelectNode *outer = FCursorSelect;
    FCursorSelect = call.Args.front().Value->As<TSubqueryExpr>()->Query->As<TSelectNode>();
    QString sql;
    try {
        sql = CursorArgument(call, scope);
    } catch (...) {
        FCursorSelect = outer;
        throw;
    }
    FCursorSelect = outer;
    const qsizetype split = sql.indexOf(QStringLiteral(", (SELECT json_group_array("));
    sql = QStringLiteral("json_array(json(%1), json(coalesce(%2, '[]')))")
              .arg(sql.mid(15, split - 15), sql.mid(split + 2, sql.size() - split - 3));
    return TExpr{sql, TOraType::Simple(TOraTypeCode::otRefCursor), true};
}

TTranslator::TExpr TTranslator::FunctionCall(const TFunctionCallExpr &call, TScope &scope)
{
    if (IsCursorExpression(call)) {
        Fail(22902, QStringLiteral("CURSOR expression not allowed"), call.Offset);
    }
    if (FCarried != nullptr) {
        const auto it = FCarried->find(&call);
        if (it != FCarried->end()) {
            return {it->second, TOraType::Varchar2(4000), true};
        }
    }
    if (call.Json) {
        return JsonCall(call, scope);
    }
    if (call.Xml) {
        return XmlCall(call, scope);
    }
    if (std::optional<TExpr> clause = ClauseCall(call, scope)) {
        return *clause;
    }
    if (std::optional<TExpr> object = TrUserTypeCall(*this, call, scope)) {
        return *object;
    }
    QString name;
    for (const TIdent &part : call.Name) {
        name += (name.isEmpty() ? QString() : QStringLiteral(".")) + part.Name;
    }
    // A method of an XMLTYPE value: on an expression (XMLTYPE(x).GETCLOBVAL()) or on a column
    // (t.doc.GETCLOBVAL()); the value is the method's first operand.
    std::optional<TExpr> self;
    if (call.Object) {
        self = Expr(*call.Object, scope);
    } else if (call.Name.size() >= 2 && IsXmlTypeMethod(call.Name.back().Name)) {
        // The XMLTYPE a column path names, or nothing when the path names no such column.
        const auto xmlColumn = [&](const TColumnRefExpr &column) -> std::optional<TExpr> {
            try {
                TExpr value = ColumnRef(column, scope);
                if (value.Type.Code == TOraTypeCode::otXmlType) {
                    return value;
                }
            } catch (const EEngineError &) {
            }
            return std::nullopt;
        };
        TColumnRefExpr column;
        column.Offset = call.Offset;
        column.Parts.assign(call.Name.begin(), call.Name.end() - 1);
        self = xmlColumn(column);
        if (!self && column.Parts.size() == 1) {
            // the alias of an XMLSEQUENCE row (p.EXTRACT(...) over TABLE(XMLSEQUENCE(...)) p),
            // whose value is its COLUMN_VALUE; else a packaged function of that name
            TIdent valueName;
            valueName.Name = QStringLiteral("COLUMN_VALUE");
            column.Parts.push_back(valueName);
            self = xmlColumn(column);
        }
        if (self) {
            name = call.Name.back().Name;
        }
    }
    // TRANSFORM names the XMLTYPE method only on an XMLTYPE value (a function of that name may exist)
    if (self && self->Type.Code == TOraTypeCode::otXmlType && name == QLatin1String("TRANSFORM")) {
        name = QStringLiteral("XMLTYPE.TRANSFORM");
    }
    // VALUE(t) of a TABLE(collection) row: its COLUMN_VALUE (the XMLTYPE of an XMLSEQUENCE row),
    // or the object element whose attributes are the row's columns
    if (name == QLatin1String("VALUE") && call.Args.size() == 1 && !self) {
        if (const auto *ref = call.Args[0].Value->As<TColumnRefExpr>(); ref != nullptr && ref->Parts.size() == 1) {
            for (const char *hidden : {"COLUMN_VALUE", "SYS_NC_ROWINFO$"}) {
                TColumnRefExpr column;
                column.Offset = ref->Offset;
                TIdent valueName;
                valueName.Name = QLatin1String(hidden);
                column.Parts = {ref->Parts[0], valueName};
                try {
                    return ColumnRef(column, scope);
                } catch (const EEngineError &) {
                    // not a collection row
                }
            }
        }
    }
    if ((name == QLatin1String("GROUPING") || name == QLatin1String("GROUPING_ID")) && !call.Over) {
        return GroupingCall(call, name, scope);
    }
    if (name == QLatin1String("GROUP_ID") && !call.Over) {
        if (!call.Args.empty()) {
            Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
        }
        const TGroupingInfo *grouping = nullptr;
        for (TScope *s = &scope; s != nullptr && grouping == nullptr; s = s->Parent) {
            grouping = s->GroupingSets;
        }
        if (grouping == nullptr) {
            Fail(30481, QStringLiteral("GROUPING function only supported with GROUP BY CUBE or ROLLUP"), call.Offset);
        }
        return {grouping->GroupIdSql, TOraType::Number(), false};
    }
    if (name == QLatin1String("APPROX_RANK") && call.Over) {
        return ApproxRank(call, scope);
    }
    if ((name == QLatin1String("APPROX_COUNT") || name == QLatin1String("APPROX_SUM")) && !call.Over) {
        // computed exactly: the count or sum itself, and a MAX_ERROR of 0
        if (call.Args.size() == 2) {
            const auto *what = call.Args[1].Value->As<TLiteralExpr>();
            if (what == nullptr || what->Value.trimmed().toUpper() != QLatin1String("MAX_ERROR")) {
                Fail(62230, QStringLiteral("invalid option for approximate top-N function"), call.Args[1].Value->Offset);
            }
            return {QStringLiteral("0"), TOraType::Number(), false};
        }
        if (call.Args.size() > 2 || (name == QLatin1String("APPROX_SUM") && call.Star)) {
            Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
        }
        name = name == QLatin1String("APPROX_COUNT") ? QStringLiteral("COUNT") : QStringLiteral("SUM");
    }
    if (!call.Over && call.HasWithinGroup &&
        (name == QLatin1String("RANK") || name == QLatin1String("DENSE_RANK") || name == QLatin1String("PERCENT_RANK") ||
         name == QLatin1String("CUME_DIST"))) {
        return HypotheticalRank(call, name, scope);
    }
    QStringList operands;
    QList<TOraType> types;
    // The arguments of an aggregate see the rows, not the grouping sets.
    const TGroupingInfo *grouping = scope.Grouping;
    if (!call.Over && IsAggregateFunction(name)) {
        scope.Grouping = nullptr;
    }
    if (self) {
        operands << self->Sql;
        types << self->Type;
    }
    const TExprNode *cursorArg = nullptr;
    for (const TFunctionArg &arg : call.Args) {
        if (IsCursorExpression(*arg.Value)) {
            cursorArg = arg.Value.get();
            operands << CursorArgument(*arg.Value->As<TFunctionCallExpr>(), scope);
            types << TOraType();
            continue;
        }
        // DBMS_LOB's reading functions read a LOB out of its row themselves, from the pieces they need
        FKeepLobRef = arg.Value->Is(TNodeKind::nkColumnRef) &&
                      (name == QLatin1String("DBMS_LOB.GETLENGTH") || name == QLatin1String("DBMS_LOB.SUBSTR") ||
                       name == QLatin1String("DBMS_LOB.INSTR") || name == QLatin1String("DBMS_LOB.COMPARE"));
        const TExpr e = Expr(*arg.Value, scope);
        FKeepLobRef = false;
        // COUNT(DISTINCT c) and the like count values equal under c's collation once
        operands << (call.Distinct && operands.isEmpty() ? ComparedSql(e.Sql, e.Type) : e.Sql);
        types << e.Type;
    }
    if (name == QLatin1String("LISTAGG")) {
        if (call.OverflowTruncate) {
            // LISTAGG_OVERFLOW(value, separator, filler, with_count, keys...)
            while (operands.size() < 2) {
                operands << QStringLiteral("NULL");
                types << TOraType();
            }
            if (call.OverflowFiller) {
                const TExpr f = Expr(*call.OverflowFiller, scope);
                operands << f.Sql;
                types << f.Type;
            } else {
                operands << QStringLiteral("NULL");
                types << TOraType();
            }
            operands << (call.OverflowWithCount ? QStringLiteral("1") : QStringLiteral("0"));
            types << TOraType::Number();
            name = QStringLiteral("LISTAGG_OVERFLOW");
        }
        if (!call.WithinGroup.empty() && operands.size() < 2) {
            operands << QStringLiteral("NULL");
            types << TOraType();
        }
        for (const TOrderItem &key : call.WithinGroup) {
            const TExpr k = Expr(*key.Expr, scope);
            // an object key sorts by its MAP or ORDER method
            if (k.Type.Code == TOraTypeCode::otObject) {
                operands << TrObjectOrderKey(*this, k, key.Expr->Offset) << SqlText(TrObjectKeyDirection(*this, k, key.Desc));
            } else {
                operands << k.Sql << (key.Desc ? QStringLiteral("'DESC'") : QStringLiteral("'ASC'"));
            }
            types << k.Type << TOraType::Char(4);
        }
    }
    scope.Grouping = grouping;
    if (name == QLatin1String("SYS_CONNECT_BY_PATH")) {
        Fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), call.Offset);
    }
    if (call.Over && WindowOnlyFunctions().contains(name)) {
        TOraType type = TOraType::Number();
        if (name == QLatin1String("LAG") || name == QLatin1String("LEAD") || name.endsWith(QLatin1String("_VALUE"))) {
            type = types.isEmpty() ? TOraType() : types.first();
        }
        const QString text = name.toLower() + QLatin1Char('(') + operands.join(QStringLiteral(", ")) + QLatin1Char(')');
        // NTH_VALUE .. FROM LAST counts from the frame's other end: the frame seen in reverse
        return {text + WindowSpec(*call.Over, scope, call.FromLast), type, true};
    }
    if (cursorArg != nullptr && (call.Over || call.Star || call.Object)) {
        Fail(22902, QStringLiteral("CURSOR expression not allowed"), cursorArg->Offset);
    }
    if (call.ValidateAs && name == QLatin1String("VALIDATE_CONVERSION")) {
        // 1 when the value converts to the type (or is NULL), else 0
        if (operands.isEmpty() || operands.size() > 3) {
            Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
        }
        const QString type = call.ValidateAs->Name;
        static const QStringList numbers = {QStringLiteral("NUMBER"), QStringLiteral("INTEGER"), QStringLiteral("INT"),
                                            QStringLiteral("SMALLINT"), QStringLiteral("FLOAT"), QStringLiteral("DECIMAL"),
                                            QStringLiteral("DEC"), QStringLiteral("NUMERIC"), QStringLiteral("REAL"),
                                            QStringLiteral("DOUBLE PRECISION"), QStringLiteral("BINARY_DOUBLE"),
                                            QStringLiteral("BINARY_FLOAT")};
        const QString check = numbers.contains(type)                                    ? QStringLiteral("ora_valid_to_number")
                              : type == QLatin1String("DATE")                           ? QStringLiteral("ora_valid_to_date")
                              : type == QLatin1String("TIMESTAMP")                      ? QStringLiteral("ora_valid_to_timestamp")
                              : type == QLatin1String("TIMESTAMP WITH LOCAL TIME ZONE") ? QStringLiteral("ora_valid_to_timestamp")
                              : type == QLatin1String("TIMESTAMP WITH TIME ZONE")       ? QStringLiteral("ora_valid_to_timestamp_tz")
                                                                                        : QString();
        if (check.isEmpty()) {
            // character types take any value
            return {QStringLiteral("1"), TOraType::Number(), true};
        }
        return {QStringLiteral("%1(%2)").arg(check, operands.join(QStringLiteral(", "))), TOraType::Number(), true};
    }
    TSqlCall resolved;
    if (call.Star) {
        resolved = ResolveFunction(name, {});
        if (resolved.Ok() && name == QLatin1String("COUNT")) {
            resolved.Template = QStringLiteral("count(*)");
        }
    } else {
        if ((name == QLatin1String("LENGTH") || name == QLatin1String("LENGTHB") || name == QLatin1String("LENGTHC")) &&
            types.size() == 1 && (types[0].Code == TOraTypeCode::otRaw || types[0].Code == TOraTypeCode::otLongRaw)) {
            // a RAW is measured as its text, the hexadecimal digits (LENGTH(SYS_GUID()) is 32)
            return {QStringLiteral("ora_raw_length(%1)").arg(operands[0]), TOraType::Number(), true};
        }
        resolved = ResolveFunction(name, types);
    }
    if (!resolved.Ok() && resolved.ErrorCode == 904) {
        // a stored function or one of a built-in package
        QStringList parts;
        for (const TIdent &part : call.Name) {
            parts << part.Name;
        }
        if (!call.Star && !call.Over) {
            std::vector<TExpr> args;
            for (qsizetype i = 0; i < operands.size(); ++i) {
                args.push_back({operands[i], i < types.size() ? types[i] : TOraType(), true});
            }
            if (std::optional<TExpr> made = UserTypeConstructor(parts, args, call.Offset)) {
                return *made;
            }
            QStringList argNames;
            if (!self) {
                for (const TFunctionArg &arg : call.Args) {
                    argNames << arg.Name.Name;
                }
            }
            if (std::optional<TExpr> stored = StoredFunctionCall(parts, operands, argNames)) {
                if (cursorArg != nullptr && !stored->Sql.startsWith(QLatin1String("brv_plcall("))) {
                    Fail(22902, QStringLiteral("CURSOR expression not allowed"), cursorArg->Offset);
                }
                return *stored;
            }
            // A user-defined operator calls the function of its binding for this many arguments.
            if (std::optional<QStringList> function =
                    OperatorBindingFunction(FSession, parts, int(operands.size()), call.Offset)) {
                if (std::optional<TExpr> stored = StoredFunctionCall(*function, operands)) {
                    return *stored;
                }
                Fail(29901, QStringLiteral("function underlying operator binding does not exist"), call.Offset);
            }
            if (parts.size() == 1 && parts.front() == QLatin1String("CARDINALITY") && operands.size() == 1) {
                // the number of elements of a collection (a JSON array in SQL)
                return {QStringLiteral("json_array_length(%1)").arg(operands.front()), TOraType::Number(), true};
            }
        }
        Fail(904, QStringLiteral("%1: invalid identifier").arg(QuoteOra(name)), call.Offset);
    }
    if (cursorArg != nullptr) {
        // a SQL built-in takes no cursor
        Fail(22902, QStringLiteral("CURSOR expression not allowed"), cursorArg->Offset);
    }
    QString text = Call(resolved, operands, call.Offset);
    if (call.ConversionDefault) {
        // the default where the value does not convert (converted as the value would be)
        const TExpr fallback = Expr(*call.ConversionDefault, scope);
        QStringList fallbackOperands = operands;
        fallbackOperands[0] = fallback.Sql;
        const QString check = name == QLatin1String("TO_DATE")           ? QStringLiteral("ora_valid_to_date")
                              : name == QLatin1String("TO_TIMESTAMP")    ? QStringLiteral("ora_valid_to_timestamp")
                              : name == QLatin1String("TO_TIMESTAMP_TZ") ? QStringLiteral("ora_valid_to_timestamp_tz")
                                                                         : QStringLiteral("ora_valid_to_number");
        text = QStringLiteral("(CASE WHEN %1(%2) = 0 THEN %3 ELSE %4 END)")
                   .arg(check, operands.join(QStringLiteral(", ")), Call(resolved, fallbackOperands, call.Offset), text);
    }
    if (call.Distinct) {
        const int paren = int(text.indexOf(QLatin1Char('(')));
        if (paren > 0) {
            text.insert(paren + 1, QStringLiteral("DISTINCT "));
        }
    }
    if (call.Over && resolved.EmbedsOver) {
        // the template places the analytic clause itself (RATIO_TO_REPORT)
        return {resolved.Render(operands, WindowSpec(*call.Over, scope)), resolved.ResultType, true};
    }
    if (call.Over) {
        // MIN and MAX of numbers that may be stored as text keep a moving frame's values.
        // (the analytic forms also serve as plain aggregates nested in the argument)
        text.replace(QLatin1String("ora_nmin("), QLatin1String("ora_nmin_w("));
        text.replace(QLatin1String("ora_nmax("), QLatin1String("ora_nmax_w("));
        // and so do MIN and MAX of intervals
        for (const char *fn : {"ora_ymmin(", "ora_ymmax(", "ora_dsmin(", "ora_dsmax("}) {
            const QLatin1String plain(fn);
            text.replace(plain, QString(plain).chopped(1) + QLatin1String("_w("));
        }
        text += WindowSpec(*call.Over, scope);
    }
    return {text, resolved.ResultType, true};
}

TTranslator::TExpr TTranslator::IntervalLiteral(const TLiteralExpr &lit)
{
    // INTERVAL 'text' <from>[(p[, f])] [TO <to>[(f)]]: the text holds the fields from <from>
    // through <to>, separated as Oracle writes them ('4 5:12:10.222' for DAY TO SECOND).
    static const QStringList order = {QStringLiteral("YEAR"), QStringLiteral("MONTH"), QStringLiteral("DAY"),
                                      QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND")};
    const int from = int(order.indexOf(lit.IntervalFrom));
    const int to = lit.IntervalTo.isEmpty() ? from : int(order.indexOf(lit.IntervalTo));
    const int leading = lit.IntervalType && lit.IntervalType->Precision ? *lit.IntervalType->Precision : 2;
    const int fractional = lit.IntervalType && lit.IntervalType->FractionalPrecision ? *lit.IntervalType->FractionalPrecision : 6;
    const bool yearMonth = from <= 1;
    if (from < 0 || to < from || (yearMonth && to > 1) || leading < 0 || leading > 9 || fractional < 0 || fractional > 9) {
        Fail(1867, QStringLiteral("the interval is invalid"), lit.Offset);
    }
    QString text = lit.Value.trimmed();
    bool negative = false;
    if (text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+'))) {
        negative = text.startsWith(QLatin1Char('-'));
        text = text.mid(1).trimmed();
    }
    // One number per field; the seconds may carry a fraction.
    static const QRegularExpression splitter(QStringLiteral("[ :-]"));
    const QStringList parts = text.split(splitter);
    if (parts.size() != to - from + 1) {
        Fail(1867, QStringLiteral("the interval is invalid"), lit.Offset);
    }
    static const QRegularExpression digits(QStringLiteral("^\\d+$"));
    static const QRegularExpression seconds(QStringLiteral("^(\\d+)(?:\\.(\\d*))?$"));
    std::vector<qint64> values;
    QString fraction;
    for (int i = 0; i < int(parts.size()); ++i) {
        const bool isSecond = from + i == 5;
        const auto m = (isSecond ? seconds : digits).match(parts[i]);
        if (!m.hasMatch()) {
            Fail(1867, QStringLiteral("the interval is invalid"), lit.Offset);
        }
        values.push_back((isSecond ? m.captured(1) : parts[i]).toLongLong());
        if (isSecond) {
            fraction = m.captured(2);
        }
        if (i == 0) {
            if (parts[i].section(QLatin1Char('.'), 0, 0).size() > leading) {
                Fail(1873, QStringLiteral("the leading precision of the interval is too small"), lit.Offset);
            }
            continue;
        }
        static const qint64 limits[] = {0, 12, 0, 24, 60, 60};
        if (values.back() >= limits[from + i]) {
            static const int codes[] = {0, 1843, 0, 1850, 1851, 1852};
            static const char *const texts[] = {"", "not a valid month", "", "hour must be between 0 and 23",
                                                 "minutes must be between 0 and 59", "seconds must be between 0 and 59"};
            Fail(codes[from + i], QLatin1String(texts[from + i]), lit.Offset);
        }
    }
    if (yearMonth) {
        TOraIntervalYM v;
        v.Months = from == 0 ? values[0] * 12 + (values.size() > 1 ? values[1] : 0) : values[0];
        if (negative) {
            v.Months = -v.Months;
        }
        return {SqlText(v.Encode()), TOraType::IntervalYM(leading), false};
    }
    static const qint64 unitNanos[] = {0, 0, 86400000000000LL, 3600000000000LL, 60000000000LL, 1000000000LL};
    qint64 days = 0;
    qint64 nanos = 0;
    for (int i = 0; i < int(values.size()); ++i) {
        if (from + i == 2) {
            days = values[i];
        } else {
            nanos += values[i] * unitNanos[from + i];
        }
    }
    fraction = fraction.left(9);
    nanos += fraction.leftJustified(9, QLatin1Char('0')).toLongLong();
    // The declared fractional precision rounds the seconds.
    const qint64 unit = qint64(std::pow(10, 9 - fractional));
    nanos = (nanos + unit / 2) / unit * unit;
    days += nanos / 86400000000000LL;
    nanos %= 86400000000000LL;
    const TOraIntervalDS v = TOraIntervalDS::FromNanos(negative ? -days : days, negative ? -nanos : nanos);
    return {SqlText(v.Encode()), TOraType::IntervalDS(leading, fractional), false};
}

TTranslator::TExpr TTranslator::Expr(const TExprNode &node, TScope &scope)
{
    // Under ROLLUP / CUBE / GROUPING SETS a grouping expression reads as NULL in the rows of
    // the sets it is not part of. The node is matched as a whole first, so that GROUP BY a + 1
    // still finds a + 1 when a alone is grouped too.
    const TGroupingInfo *grouping = scope.Grouping;
    if (grouping == nullptr || !grouping->Partial || node.Is(TNodeKind::nkLiteral) || node.Is(TNodeKind::nkBind)
        || node.Is(TNodeKind::nkSubquery) || node.Is(TNodeKind::nkExists)) {
        return PlainExpr(node, scope);
    }
    scope.Grouping = nullptr;
    TExpr whole = PlainExpr(node, scope);
    scope.Grouping = grouping;
    const int index = int(grouping->Exprs.indexOf(whole.Sql));
    if (index >= 0) {
        if (!grouping->InAll[size_t(index)]) {
            whole.Sql = QStringLiteral("(CASE WHEN %1 IN (%2) THEN %3 END)")
                            .arg(grouping->IdSql, grouping->ActiveSets[index], whole.Sql);
            whole.Nullable = true;
        }
        return whole;
    }
    return PlainExpr(node, scope);
}

TTranslator::TExpr TTranslator::GroupingCall(const TFunctionCallExpr &call, const QString &name, TScope &scope)
{
    const TGroupingInfo *grouping = nullptr;
    for (TScope *s = &scope; s != nullptr && grouping == nullptr; s = s->Parent) {
        grouping = s->GroupingSets;
    }
    if (grouping == nullptr) {
        Fail(30481, QStringLiteral("GROUPING function only supported with GROUP BY CUBE or ROLLUP"), call.Offset);
    }
    if (call.Args.empty() || (name == QLatin1String("GROUPING") && call.Args.size() != 1)) {
        Fail(909, QStringLiteral("invalid number of arguments"), call.Offset);
    }
    // One bit per argument, the first argument the most significant.
    QStringList terms;
    const int count = int(call.Args.size());
    for (int i = 0; i < count; ++i) {
        const TExprNode &arg = *call.Args[size_t(i)].Value;
        TScope plain = scope;
        plain.Grouping = nullptr;
        const TExpr e = PlainExpr(arg, plain);
        const int index = int(grouping->Exprs.indexOf(e.Sql));
        if (index < 0) {
            Fail(979, QStringLiteral("not a GROUP BY expression"), arg.Offset);
        }
        if (grouping->InAll[size_t(index)]) {
            continue;
        }
        const QString bit = QStringLiteral("(CASE WHEN %1 IN (%2) THEN 0 ELSE 1 END)").arg(grouping->IdSql, grouping->ActiveSets[index]);
        const qint64 weight = qint64(1) << (count - 1 - i);
        terms << (weight == 1 ? bit : QStringLiteral("%1 * %2").arg(bit).arg(weight));
    }
    return {terms.isEmpty() ? QStringLiteral("0") : QLatin1Char('(') + terms.join(QStringLiteral(" + ")) + QLatin1Char(')'),
            TOraType::Number(), false};
}

TTranslator::TExpr TTranslator::PlainExpr(const TExprNode &node, TScope &scope)
{
    switch (node.Kind) {
    case TNodeKind::nkLiteral: {
        const auto &lit = *node.As<TLiteralExpr>();
        switch (lit.LitKind) {
        case TLiteralKind::lkNull:
            return {QStringLiteral("NULL"), TOraType(), true};
        case TLiteralKind::lkString:
        case TLiteralKind::lkNString:
            if (lit.Value.isEmpty()) {
                return {QStringLiteral("NULL"), TOraType::Char(1), true};
            }
            return {SqlText(lit.Value), TOraType::Char(int(lit.Value.toUtf8().size())), false};
        case TLiteralKind::lkNumber: {
            bool ok = false;
            if (!lit.NumberSuffix.isNull()) {
                // 1e127d, 2.5f: a binary double or float, far beyond NUMBER's range
                double d = lit.Value.toDouble(&ok);
                const bool isFloat = lit.NumberSuffix == QLatin1Char('F');
                if (isFloat) {
                    d = double(float(d));
                }
                if (ok && std::isfinite(d)) {
                    return {QString::number(d, 'g', 17), TOraType::Simple(isFloat ? TOraTypeCode::otBinaryFloat : TOraTypeCode::otBinaryDouble),
                            false};
                }
            }
            const qlonglong v = lit.Value.toLongLong(&ok);
            if (ok) {
                return {QString::number(v), TOraType::Number(), false};
            }
            // Other literals are exact decimals: the stored form comes from the digits as written
            // (SQLite would read them as a double).
            TOraNumber n;
            if (TryParseOraNumber(lit.Value, n) && n.IsInt) {
                return {QString::number(n.Int), TOraType::Number(), false};
            }
            return {QStringLiteral("ora_num(%1)").arg(SqlText(lit.Value)), TOraType::Number(), false};
        }
        case TLiteralKind::lkDate:
            return {SqlText(lit.Value.trimmed().left(10) + QStringLiteral(" 00:00:00")),
                    TOraType::Simple(TOraTypeCode::otDate), false};
        case TLiteralKind::lkTimestamp: {
            QString v = lit.Value.simplified();
            // date, time, then a zone: an offset or a region, whose offset at that time is kept
            QString zone;
            const int timeAt = int(v.indexOf(QLatin1Char(' ')));
            const int zoneAt = timeAt < 0 ? -1 : int(v.indexOf(QLatin1Char(' '), timeAt + 1));
            if (zoneAt >= 0) {
                zone = v.mid(zoneAt + 1);
                v = v.left(zoneAt);
            }
            if (v.size() == 10) {
                v += QStringLiteral(" 00:00:00");
            }
            if (!v.contains(QLatin1Char('.'))) {
                v += QLatin1Char('.');
            }
            const int dot = int(v.indexOf(QLatin1Char('.')));
            v = v.left(dot + 1) + v.mid(dot + 1).leftJustified(9, QLatin1Char('0')).left(9);
            if (!zone.isEmpty()) {
                TOraDateTime local;
                int offset = 0;
                if (!TOraDateTime::Decode(v, local) || !ResolveTimeZone(zone, local.EpochSeconds(), offset)) {
                    Fail(1882, QStringLiteral("timezone region not found"), lit.Offset);
                }
                v += QLatin1Char(' ') + FormatTzOffset(offset);
            }
            return {SqlText(v), zone.isEmpty() ? TOraType::Timestamp(9) : TOraType::TimestampTZ(9), false};
        }
        case TLiteralKind::lkInterval:
            return IntervalLiteral(lit);
        }
        break;
    }
    case TNodeKind::nkColumnRef:
        return ColumnRef(*node.As<TColumnRefExpr>(), scope);
    case TNodeKind::nkBind:
        return Bind(*node.As<TBindExpr>());
    case TNodeKind::nkUnary: {
        const auto &u = *node.As<TUnaryExpr>();
        if (FCarried != nullptr) {
            const auto it = FCarried->find(&node);
            if (it != FCarried->end()) {
                return {it->second, TOraType::Varchar2(4000), true};
            }
        }
        if (u.Op == TUnaryOp::uoPrior) {
            if (scope.PriorItems == nullptr) {
                Fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), node.Offset);
            }
            scope.InPrior = true;
            const TExpr e = Expr(*u.Operand, scope);
            scope.InPrior = false;
            return e;
        }
        if (u.Op == TUnaryOp::uoConnectByRoot) {
            Fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), node.Offset);
        }
        const TExpr e = Expr(*u.Operand, scope);
        if (u.Op == TUnaryOp::uoNot) {
            return {QStringLiteral("(NOT %1)").arg(e.Sql), TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
        const TSqlCall call = ResolveUnaryOperator(u.Op == TUnaryOp::uoMinus ? QStringLiteral("-") : QStringLiteral("+"), e.Type);
        return {Call(call, {e.Sql}, node.Offset), call.ResultType, e.Nullable};
    }
    case TNodeKind::nkBinary: {
        const auto &b = *node.As<TBinaryExpr>();
        if (b.Op == TBinaryOp::boAnd || b.Op == TBinaryOp::boOr) {
            const TExpr l = Expr(*b.Left, scope);
            const TExpr r = Expr(*b.Right, scope);
            return {QStringLiteral("(%1 %2 %3)").arg(l.Sql, BinaryOpText(b.Op), r.Sql),
                    TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
        if (IsComparison(b.Op)) {
            return Comparison(BinaryOpText(b.Op), *b.Left, *b.Right, scope);
        }
        if (b.Op == TBinaryOp::boConcat) {
            return ConcatChain(node, scope);
        }
        const TExpr l = Expr(*b.Left, scope);
        const TExpr r = Expr(*b.Right, scope);
        const TSqlCall call = ResolveBinaryOperator(BinaryOpText(b.Op), l.Type, r.Type);
        return {Call(call, {l.Sql, r.Sql}, b.Right->Offset), call.ResultType, true};
    }
    case TNodeKind::nkIsNull: {
        const auto &n = *node.As<TIsNullExpr>();
        // A LOB column is tested without its content: typeof() reads neither the value nor its
        // overflow pages. Only a CLOB out of its row (a BLOB in its TEXT column, LobStore.h) can
        // still be NULL to a reader, when it is empty.
        FKeepLobRef = n.Test == TIsNullExpr::itNull && n.Operand->Is(TNodeKind::nkColumnRef);
        const TExpr e = Expr(*n.Operand, scope);
        FKeepLobRef = false;
        if (n.Test == TIsNullExpr::itNull && n.Operand->Is(TNodeKind::nkColumnRef)) {
            const TOraTypeCode code = e.Type.Code;
            QString test;
            if (code == TOraTypeCode::otClob || code == TOraTypeCode::otNClob) {
                test = QStringLiteral("(typeof(%1) = 'null' OR (typeof(%1) = 'blob' AND ora_lob_getlength(%1) = 0))").arg(e.Sql);
            } else if (code == TOraTypeCode::otBlob || code == TOraTypeCode::otXmlType) {
                test = QStringLiteral("(typeof(%1) = 'null')").arg(e.Sql);
            }
            if (!test.isEmpty()) {
                return {n.Not ? QStringLiteral("(NOT %1)").arg(test) : test, TOraType::Simple(TOraTypeCode::otBoolean), false};
            }
        }
        if (n.Test != TIsNullExpr::itNull) {
            // SQLite keeps no NaN (it stores NULL instead); infinities are REALs beyond every double.
            const QString test = n.Test == TIsNullExpr::itNan ? QStringLiteral("0")
                                                                : QStringLiteral("coalesce(abs(%1) = 9e999, 0)").arg(e.Sql);
            return {QStringLiteral("(%1(%2))").arg(n.Not ? QStringLiteral("NOT ") : QString(), test),
                    TOraType::Simple(TOraTypeCode::otBoolean), false};
        }
        return {QStringLiteral("(%1 IS %2NULL)").arg(e.Sql, n.Not ? QStringLiteral("NOT ") : QString()),
                TOraType::Simple(TOraTypeCode::otBoolean), false};
    }
    case TNodeKind::nkBetween: {
        const auto &b = *node.As<TBetweenExpr>();
        // x BETWEEN a AND b on a NUMBER column that may hold text: one range of its index from a
        // to b (and the texts), not two open ranges, then the exact tests
        QString range;
        const auto bound = [](const TExprNode &n) {
            const auto *unary = n.As<TUnaryExpr>();
            return n.Is(TNodeKind::nkLiteral) || n.Is(TNodeKind::nkBind) || n.Is(TNodeKind::nkColumnRef) ||
                   (unary != nullptr && unary->Operand && unary->Operand->Is(TNodeKind::nkLiteral));
        };
        if (!b.Not && bound(*b.Low) && bound(*b.High) && b.Operand->Is(TNodeKind::nkColumnRef)) {
            const TExpr column = Expr(*b.Operand, scope);
            const TExpr lo = Expr(*b.Low, scope);
            const TExpr hi = Expr(*b.High, scope);
            if (IsIndexableColumn(*b.Operand, column.Sql) && IsSteadyOperand(*b.Low, lo.Sql) && IsSteadyOperand(*b.High, hi.Sql)) {
                const QString lower = NumberRangeSuperset(QStringLiteral(">="), column.Type, lo.Type);
                const QString upper = NumberRangeSuperset(QStringLiteral("<="), column.Type, hi.Type);
                const TSqlCall loNum = ResolveImplicitConversion(lo.Type.IsNull() ? TOraType::Number() : lo.Type, TOraType::Number());
                const TSqlCall hiNum = ResolveImplicitConversion(hi.Type.IsNull() ? TOraType::Number() : hi.Type, TOraType::Number());
                if (!lower.isEmpty() && !upper.isEmpty() && loNum.Ok() && hiNum.Ok()) {
                    range = QStringLiteral("((%1 >= ora_nlo(%2) AND %1 <= ora_nhi(%3)) OR %1 >= '') AND ")
                                .arg(column.Sql, loNum.Render({lo.Sql}), hiNum.Render({hi.Sql}));
                }
            }
        }
        const TExpr low = Comparison(QStringLiteral(">="), *b.Operand, *b.Low, scope, range.isEmpty());
        const TExpr high = Comparison(QStringLiteral("<="), *b.Operand, *b.High, scope, range.isEmpty());
        return {QStringLiteral("(%1(%2%3 AND %4))").arg(b.Not ? QStringLiteral("NOT ") : QString(), range, low.Sql, high.Sql),
                TOraType::Simple(TOraTypeCode::otBoolean), true};
    }
    case TNodeKind::nkIn: {
        const auto &in = *node.As<TInExpr>();
        const TExpr left = Expr(*in.Left, scope);
        QString right;
        if (in.Subquery) {
            right = Query(*in.Subquery, &scope).Sql;
        } else {
            QStringList items;
            const bool rows = in.Left->Is(TNodeKind::nkRow);
            for (const TExprPtr &item : in.List) {
                const TExpr e = Expr(*item, scope);
                if (rows) {
                    items << QStringLiteral("VALUES %1").arg(e.Sql);
                } else {
                    const QString raw = RawBindSql(e.Sql, e.Type, left.Type);
                    items << (raw.isEmpty() ? Call(ResolveImplicitConversion(e.Type, left.Type), {e.Sql}, item->Offset) : raw);
                }
            }
            right = items.join(rows ? QStringLiteral(" UNION ALL ") : QStringLiteral(", "));
        }
        return {QStringLiteral("(%1 %2IN (%3))").arg(left.Sql, in.Not ? QStringLiteral("NOT ") : QString(), right),
                TOraType::Simple(TOraTypeCode::otBoolean), true};
    }
    case TNodeKind::nkLike: {
        const auto &l = *node.As<TLikeExpr>();
        const TExpr e = Expr(*l.Operand, scope);
        const TExpr p = Expr(*l.Pattern, scope);
        QString text = QStringLiteral("(%1 %2LIKE %3").arg(e.Sql, l.Not ? QStringLiteral("NOT ") : QString(), p.Sql);
        if (l.Escape) {
            text += QStringLiteral(" ESCAPE ") + Expr(*l.Escape, scope).Sql;
        }
        return {text + QLatin1Char(')'), TOraType::Simple(TOraTypeCode::otBoolean), true};
    }
    case TNodeKind::nkExists:
        return {QStringLiteral("EXISTS (%1)").arg(Query(*node.As<TExistsExpr>()->Subquery, &scope).Sql),
                TOraType::Simple(TOraTypeCode::otBoolean), false};
    case TNodeKind::nkSubquery: {
        const TQuery q = Query(*node.As<TSubqueryExpr>()->Query, &scope, true);
        if (q.Columns.size() != 1) {
            Fail(913, QStringLiteral("too many values"), node.Offset);
        }
        // SQLite takes the first row of a scalar subquery; Oracle refuses a second one.
        return {QStringLiteral("(SELECT CASE WHEN count(*) > 1 THEN ora_raise(1427, "
                               "'single-row subquery returns more than one row') ELSE max(brv_1) END "
                               "FROM (SELECT brv_1 FROM (%1) LIMIT 2))")
                    .arg(q.Sql),
                q.Columns[0].Type, true};
    }
    case TNodeKind::nkQuantified: {
        const auto &q = *node.As<TQuantifiedExpr>();
        const bool all = q.Quantifier == TQuantifier::qnAll;
        const QString op = BinaryOpText(q.Op);
        if (q.Subquery) {
            const TQuery sub = Query(*q.Subquery, &scope, true);
            QString test;
            if (q.Left->Is(TNodeKind::nkRow)) {
                // (a, b) = ANY (SELECT x, y ..): column by column against each row
                const auto &items = q.Left->As<TRowExpr>()->Items;
                if (sub.Columns.size() != items.size()) {
                    Fail(sub.Columns.size() > items.size() ? 913 : 947,
                         sub.Columns.size() > items.size() ? QStringLiteral("too many values") : QStringLiteral("not enough values"),
                         q.Offset);
                }
                if (op != QLatin1String("=") && op != QLatin1String("<>") && op != QLatin1String("!=")) {
                    Fail(920, QStringLiteral("invalid relational operator"), q.Offset);
                }
                QStringList tests;
                for (size_t i = 0; i < items.size(); ++i) {
                    const TExpr l = Expr(*items[i], scope);
                    const TSqlCall cmp = ResolveComparison(QStringLiteral("="), l.Type, sub.Columns[i].Type);
                    tests << Call(cmp, {l.Sql, QStringLiteral("brv_q.brv_%1").arg(i + 1)}, items[i]->Offset);
                }
                test = QLatin1Char('(') + tests.join(QStringLiteral(" AND ")) + QLatin1Char(')');
                if (op != QLatin1String("=")) {
                    test = QStringLiteral("NOT ") + test;
                }
            } else {
                const TExpr left = Expr(*q.Left, scope);
                const TSqlCall cmp = ResolveComparison(op, left.Type, sub.Columns.empty() ? TOraType() : sub.Columns[0].Type);
                test = Call(cmp, {left.Sql, QStringLiteral("brv_q.brv_1")}, q.Offset);
            }
            if (all) {
                return {QStringLiteral("NOT EXISTS (SELECT 1 FROM (%1) AS brv_q WHERE NOT coalesce(%2, 0))").arg(sub.Sql, test),
                        TOraType::Simple(TOraTypeCode::otBoolean), true};
            }
            return {QStringLiteral("EXISTS (SELECT 1 FROM (%1) AS brv_q WHERE %2)").arg(sub.Sql, test),
                    TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
        QStringList parts;
        for (const TExprPtr &item : q.List) {
            parts << Comparison(op, *q.Left, *item, scope).Sql;
        }
        return {QLatin1Char('(') + parts.join(all ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + QLatin1Char(')'),
                TOraType::Simple(TOraTypeCode::otBoolean), true};
    }
    case TNodeKind::nkRow: {
        QStringList items;
        for (const TExprPtr &item : node.As<TRowExpr>()->Items) {
            items << Expr(*item, scope).Sql;
        }
        return {QLatin1Char('(') + items.join(QStringLiteral(", ")) + QLatin1Char(')'), TOraType(), true};
    }
    case TNodeKind::nkFunctionCall:
        return FunctionCall(*node.As<TFunctionCallExpr>(), scope);
    case TNodeKind::nkCase: {
        const auto &c = *node.As<TCaseExpr>();
        QString text = QStringLiteral("(CASE");
        TOraType type;
        TExpr operand;
        if (c.Operand) {
            operand = Expr(*c.Operand, scope);
        }
        for (const TCaseWhen &w : c.Whens) {
            QString when;
            if (c.Operand) {
                const TExpr v = Expr(*w.When, scope);
                when = Call(ResolveComparison(QStringLiteral("="), operand.Type, v.Type), {operand.Sql, v.Sql}, w.When->Offset);
            } else {
                when = Expr(*w.When, scope).Sql;
            }
            const TExpr then = Expr(*w.Then, scope);
            if (type.IsNull()) {
                type = then.Type;
            }
            text += QStringLiteral(" WHEN %1 THEN %2").arg(when, then.Sql);
        }
        if (c.Else) {
            const TExpr e = Expr(*c.Else, scope);
            if (type.IsNull()) {
                type = e.Type;
            }
            text += QStringLiteral(" ELSE ") + e.Sql;
        }
        return {text + QStringLiteral(" END)"), type, true};
    }
    case TNodeKind::nkCast: {
        const auto &c = *node.As<TCastExpr>();
        if (const auto *multiset = c.Operand->As<TFunctionCallExpr>();
            multiset != nullptr && multiset->Name.size() == 1 && multiset->Name.front().Name == QLatin1String("MULTISET") &&
            multiset->Args.size() == 1 && multiset->Args.front().Value->Kind == TNodeKind::nkSubquery) {
            return UserTypeMultiset(c, scope);
        }
        const TExpr e = Expr(*c.Operand, scope);
        TOraType to;
        if (!TOraType::FromName(c.Type.Name, c.Type.Length.value_or(c.Type.Precision.value_or(-1)),
                                c.Type.Length ? -1 : c.Type.Scale.value_or(-1),
                                c.Type.Semantics == TCharSemantics::csChar, to)) {
            QString key;
            int returns = 0;
            if (c.Type.UserDefined) {
                QStringList parts;
                if (!c.Type.Schema.IsEmpty()) {
                    parts << c.Type.Schema.Name;
                }
                parts << c.Type.TypeIdent.Name;
                const auto user = UserTypeNamed(parts);
                if (user && user->Code == TOraTypeCode::otObject && (e.Type.IsNull() || (c.Type.IsRef && e.Type.Code == TOraTypeCode::otRef))) {
                    // CAST(:v AS t) and CAST(:v AS REF t): a bound object or REF of PL/SQL taken as one of t
                    const TOraType object = user->Type();
                    return {e.Sql, c.Type.IsRef ? TOraType::Named(TOraTypeCode::otRef, object.NamedOwner(), object.NamedName()) : object,
                            e.Nullable};
                }
                if (user && user->Code != TOraTypeCode::otObject && !c.Type.IsRef) {
                    // CAST(collection AS t): the collection as it is, now of type t
                    if (e.Type.IsNamed() && e.Type.Code != user->Code) {
                        Fail(932, QStringLiteral("inconsistent datatypes: expected %1 got %2")
                                      .arg(user->Name, e.Type.NamedName()), c.Operand->Offset);
                    }
                    return {e.Sql, user->Type(), e.Nullable};
                }
            }
            if (c.Type.UserDefined && PlsqlSqlFunction(FSession, c.Type.Name.split(QLatin1Char('.')), &key, &returns) &&
                returns == PlsqlCollectionConstructor) {
                // CAST(collection AS t) of a nested table or varray type: the collection as it is
                return {e.Sql, TOraType::Varchar2(4000), e.Nullable};
            }
            Fail(902, QStringLiteral("invalid datatype"), c.Type.Offset);
        }
        if (c.Type.FractionalPrecision) {
            to.FractionalPrecision = *c.Type.FractionalPrecision;
        }
        const TSqlCall call = ResolveCast(e.Type, to);
        return {Call(call, {e.Sql}, node.Offset), to, e.Nullable};
    }
    case TNodeKind::nkExtract: {
        const auto &x = *node.As<TExtractExpr>();
        const TExpr e = Expr(*x.Operand, scope);
        const TSqlCall call = ResolveFunction(QStringLiteral("EXTRACT_") + x.Field, {e.Type});
        if (call.Ok()) {
            return {call.Render({e.Sql}), call.ResultType, true};
        }
        if (e.Type.IsInterval() || e.Type.Code == TOraTypeCode::otTimestampTZ || e.Type.Code == TOraTypeCode::otTimestampLTZ) {
            // intervals and values with a zone: the fields of the value, not of its encoding
            const TSqlCall full = ResolveFunction(QStringLiteral("EXTRACT"), {TOraType::Char(int(x.Field.size())), e.Type});
            return {Call(full, {SqlText(x.Field), e.Sql}, node.Offset), TOraType::Number(), true};
        }
        static const std::map<QString, std::pair<int, int>> parts = {
            {QStringLiteral("YEAR"), {1, 4}},   {QStringLiteral("MONTH"), {6, 2}},  {QStringLiteral("DAY"), {9, 2}},
            {QStringLiteral("HOUR"), {12, 2}}, {QStringLiteral("MINUTE"), {15, 2}}};
        const auto it = parts.find(x.Field);
        if (it != parts.end()) {
            return {QStringLiteral("CAST(substr(%1, %2, %3) AS INTEGER)").arg(e.Sql, QString::number(it->second.first), QString::number(it->second.second)),
                    TOraType::Number(), true};
        }
        if (x.Field == QLatin1String("SECOND")) {
            return {QStringLiteral("(CAST(substr(%1, 18, 12) AS REAL) + 0)").arg(e.Sql), TOraType::Number(), true};
        }
        Fail(3001, QStringLiteral("unimplemented feature"), node.Offset);
    }
    case TNodeKind::nkTrim: {
        const auto &t = *node.As<TTrimExpr>();
        const TExpr e = Expr(*t.Operand, scope);
        QStringList operands{e.Sql};
        QList<TOraType> types{e.Type};
        if (t.TrimChar) {
            const TExpr c = Expr(*t.TrimChar, scope);
            operands << c.Sql;
            types << c.Type;
        }
        const QString fn = t.Where == TTrimWhere::twLeading ? QStringLiteral("LTRIM")
                           : t.Where == TTrimWhere::twTrailing ? QStringLiteral("RTRIM")
                                                               : QStringLiteral("TRIM");
        const TSqlCall call = ResolveFunction(fn, types);
        return {Call(call, operands, node.Offset), call.ResultType, true};
    }
    case TNodeKind::nkDefault:
        Fail(936, QStringLiteral("missing expression"), node.Offset);
    default:
        break;
    }
    Fail(3001, QStringLiteral("unimplemented feature"), node.Offset);
}

} // namespace engine
