// Translation of queries: SELECT blocks with their FROM items and joins, select lists, GROUP BY
// with its grouping sets, ORDER BY, row limits and ROWNUM, set operators, and hierarchical
// queries (CONNECT BY). Expressions are in TranslatorExpr.cpp.

#include "engine/translate/Translator.h"

#include "engine/translate/TranslatorUtil.h"
#include "engine/plsql/PlsqlStored.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/LobStore.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/dict/Dictionary.h"
#include "engine/functions/TypeRules.h"
#include "engine/functions/TypeRulesHelpers.h"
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

TColumnInfo MakeColumnInfo(const QString &name, const TOraType &typeIn, bool nullable)
{
    TColumnInfo c;
    TOraType type = typeIn;
    if (type.IsNull()) {
        type = TOraType::Varchar2(0);
    }
    if (type.Code == TOraTypeCode::otBoolean) {
        type = TOraType::Number();
    }
    c.Name = name;
    c.Type = type;
    c.TypeCode = type.OracleTypeCode();
    c.TypeName = type.DataTypeName();
    c.Size = type.DataLength();
    c.CharLength = type.CharLength();
    if (type.Code == TOraTypeCode::otNumber) {
        c.Precision = std::max(0, type.Precision);
        c.Scale = type.Precision < 0 && type.Scale < 0 ? -127 : std::max(0, type.Scale);
    } else if (type.Code == TOraTypeCode::otFloat) {
        c.Precision = type.Precision < 0 ? 126 : type.Precision;
        c.Scale = -127;
    } else if (type.IsTimestamp() || type.Code == TOraTypeCode::otIntervalDS) {
        c.Scale = type.EffectiveFractional();
    }
    c.Nullable = nullable;
    return c;
}

// Visits every expression node below node (not into subqueries).
void WalkExpr(const TExprNode *node, const std::function<void(const TExprNode &)> &fn)
{
    if (node == nullptr) {
        return;
    }
    fn(*node);
    switch (node->Kind) {
    case TNodeKind::nkUnary:
        WalkExpr(node->As<TUnaryExpr>()->Operand.get(), fn);
        break;
    case TNodeKind::nkBinary:
        WalkExpr(node->As<TBinaryExpr>()->Left.get(), fn);
        WalkExpr(node->As<TBinaryExpr>()->Right.get(), fn);
        break;
    case TNodeKind::nkIsNull:
        WalkExpr(node->As<TIsNullExpr>()->Operand.get(), fn);
        break;
    case TNodeKind::nkBetween: {
        const auto *b = node->As<TBetweenExpr>();
        WalkExpr(b->Operand.get(), fn);
        WalkExpr(b->Low.get(), fn);
        WalkExpr(b->High.get(), fn);
        break;
    }
    case TNodeKind::nkIn: {
        const auto *in = node->As<TInExpr>();
        WalkExpr(in->Left.get(), fn);
        for (const auto &e : in->List) {
            WalkExpr(e.get(), fn);
        }
        break;
    }
    case TNodeKind::nkLike: {
        const auto *l = node->As<TLikeExpr>();
        WalkExpr(l->Operand.get(), fn);
        WalkExpr(l->Pattern.get(), fn);
        WalkExpr(l->Escape.get(), fn);
        break;
    }
    case TNodeKind::nkRow:
        for (const auto &e : node->As<TRowExpr>()->Items) {
            WalkExpr(e.get(), fn);
        }
        break;
    case TNodeKind::nkFunctionCall:
        for (const auto &a : node->As<TFunctionCallExpr>()->Args) {
            WalkExpr(a.Value.get(), fn);
        }
        break;
    case TNodeKind::nkCase: {
        const auto *c = node->As<TCaseExpr>();
        WalkExpr(c->Operand.get(), fn);
        for (const auto &w : c->Whens) {
            WalkExpr(w.When.get(), fn);
            WalkExpr(w.Then.get(), fn);
        }
        WalkExpr(c->Else.get(), fn);
        break;
    }
    case TNodeKind::nkCast:
        WalkExpr(node->As<TCastExpr>()->Operand.get(), fn);
        break;
    case TNodeKind::nkExtract:
        WalkExpr(node->As<TExtractExpr>()->Operand.get(), fn);
        break;
    case TNodeKind::nkTrim:
        WalkExpr(node->As<TTrimExpr>()->TrimChar.get(), fn);
        WalkExpr(node->As<TTrimExpr>()->Operand.get(), fn);
        break;
    case TNodeKind::nkQuantified: {
        const auto *q = node->As<TQuantifiedExpr>();
        WalkExpr(q->Left.get(), fn);
        for (const auto &e : q->List) {
            WalkExpr(e.get(), fn);
        }
        break;
    }
    default:
        break;
    }
}

void SplitConjuncts(const TExprNode *node, std::vector<const TExprNode *> &out)
{
    if (node == nullptr) {
        return;
    }
    if (const auto *b = node->As<TBinaryExpr>(); b != nullptr && b->Op == TBinaryOp::boAnd) {
        SplitConjuncts(b->Left.get(), out);
        SplitConjuncts(b->Right.get(), out);
        return;
    }
    out.push_back(node);
}

bool HasOuterJoinMark(const TExprNode *node)
{
    bool found = false;
    WalkExpr(node, [&](const TExprNode &n) {
        if (const auto *c = n.As<TColumnRefExpr>(); c != nullptr && c->OuterJoin) {
            found = true;
        }
    });
    return found;
}

bool IsRownum(const TExprNode *node)
{
    const auto *c = node ? node->As<TColumnRefExpr>() : nullptr;
    return c != nullptr && c->Pseudo == TPseudoColumn::pcRownum;
}

bool HasColumnRefs(const TExprNode *node)
{
    bool found = false;
    WalkExpr(node, [&](const TExprNode &n) {
        if (n.Is(TNodeKind::nkColumnRef) || n.Is(TNodeKind::nkSubquery)) {
            found = true;
        }
    });
    return found;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Queries

void TTranslator::RefuseWindows(const TExprNode *condition) const
{
    WalkExpr(condition, [&](const TExprNode &n) {
        if (const auto *call = n.As<TFunctionCallExpr>();
            call != nullptr && call->Over && call->FunctionName() != QLatin1String("APPROX_RANK")) {
            Fail(30483, QStringLiteral("window  functions are not allowed here"), call->Offset);
        }
    });
}

TTranslator::TQuery TTranslator::Query(const TQueryNode &query, TScope *parent, bool positionalNames)
{
    // WITH: the names are visible to the query and, for recursive ones, to themselves.
    QStringList with;
    std::vector<QString> added;
    for (const TCommonTableExpr &cte : query.With) {
        std::vector<TColumn> columns;
        if (cte.HasSearch || !cte.CycleColumns.empty()) {
            with << RecursiveWith(cte, parent, columns);
            FCtes[cte.Name.Name] = columns;
            added.push_back(cte.Name.Name);
            continue;
        }
        for (const TIdent &c : cte.Columns) {
            columns.push_back({c.Name, SqlIdent(c.Name), TOraType(), true});
        }
        if (!columns.empty()) {
            FCtes[cte.Name.Name] = columns;
        }
        const TQuery body = Query(*cte.Query, parent);
        if (columns.empty()) {
            for (const TColumnInfo &c : body.Columns) {
                columns.push_back({c.Name, SqlIdent(c.Name), c.Type, c.Nullable});
            }
        } else {
            for (size_t i = 0; i < columns.size() && i < body.Columns.size(); ++i) {
                columns[i].Type = body.Columns[i].Type;
            }
        }
        FCtes[cte.Name.Name] = columns;
        added.push_back(cte.Name.Name);
        QStringList names;
        for (const TColumn &c : columns) {
            names << SqlIdent(c.Name);
        }
        with << QStringLiteral("%1(%2) AS (%3)").arg(SqlIdent(cte.Name.Name), names.join(QStringLiteral(", ")), body.Sql);
    }

    TQuery result;
    if (const auto *select = query.As<TSelectNode>()) {
        // Analytic functions belong to the select list and ORDER BY only.
        std::function<void(const TTableRef *)> joins = [&](const TTableRef *ref) {
            if (const auto *join = ref != nullptr ? ref->As<TJoinRef>() : nullptr) {
                joins(join->Left.get());
                joins(join->Right.get());
                RefuseWindows(join->On.get());
            }
        };
        for (const TTableRefPtr &ref : select->From) {
            joins(ref.get());
        }
        RefuseWindows(select->Where.get());
        RefuseWindows(select->StartWith.get());
        RefuseWindows(select->ConnectBy.get());
        RefuseWindows(select->Having.get());
        std::function<void(const std::vector<TGroupingElement> &)> groups = [&](const std::vector<TGroupingElement> &list) {
            for (const TGroupingElement &g : list) {
                RefuseWindows(g.Expr.get());
                groups(g.Items);
            }
        };
        groups(select->GroupBy);
        result = select->ConnectBy ? HierarchicalSelect(*select, parent, positionalNames)
                                   : SelectBlock(*select, parent, positionalNames);
    } else {
        const auto *set = query.As<TSetOperationNode>();
        // SQLite reads a compound select flat, its operators from left to right as Oracle's, so the
        // tree is written as one list of branches: a set operation on the left joins the list as it
        // stands, one on the right only when every operator in it is this one and may be regrouped
        // (UNION, UNION ALL, INTERSECT); anything else is one branch, in a subquery of its own.
        // Nesting then grows with the parentheses written, never with the number of branches.
        const auto bare = [](const TQueryNode &q) {
            return q.Is(TNodeKind::nkSetOperation) && q.OrderBy.empty() && !q.Fetch && !q.OffsetRows && q.With.empty() &&
                   !q.ForUpdate;
        };
        std::function<bool(const TQueryNode &, TSetOp)> allOf = [&](const TQueryNode &q, TSetOp op) {
            if (!bare(q)) {
                return !q.Is(TNodeKind::nkSetOperation);
            }
            const auto *s = q.As<TSetOperationNode>();
            return s->Op == op && allOf(*s->Left, op) && allOf(*s->Right, op);
        };
        struct TBranch {
            const TQueryNode *Query;
            TSetOp Op; // the operator that joins the branch to the ones before it (the first: the one after it)
        };
        std::vector<TBranch> branches;
        std::function<void(const TQueryNode &, TSetOp)> collect = [&](const TQueryNode &q, TSetOp joinedBy) {
            if (&q != &query && !bare(q)) {
                branches.push_back({&q, joinedBy});
                return;
            }
            const auto *s = q.As<TSetOperationNode>();
            collect(*s->Left, branches.empty() ? s->Op : joinedBy);
            const bool regroup = s->Op != TSetOp::soMinus && allOf(*s->Right, s->Op);
            if (regroup) {
                collect(*s->Right, s->Op);
            } else {
                branches.push_back({s->Right.get(), s->Op});
            }
        };
        collect(query, set->Op);
        // SQLite takes at most 500 branches in one compound select: longer lists continue on a
        // subquery of the branches before.
        constexpr size_t maxFlat = 400;
        for (size_t i = 0; i < branches.size(); ++i) {
            const TQueryNode &q = *branches[i].Query;
            // UNION, INTERSECT and MINUS compare the rows as DISTINCT does
            const TSelectNode *collated = FCollatedSelect;
            FCollatedSelect = branches[i].Op == TSetOp::soUnionAll ? nullptr : q.As<TSelectNode>();
            TQuery b = Query(q, parent, positionalNames);
            FCollatedSelect = collated;
            if (!q.OrderBy.empty() || q.Fetch || q.OffsetRows || !q.With.empty() || q.Is(TNodeKind::nkSetOperation)) {
                b.Sql = QStringLiteral("SELECT * FROM (%1)").arg(b.Sql);
            }
            if (i == 0) {
                result = std::move(b);
                continue;
            }
            if (b.Columns.size() != result.Columns.size()) {
                Fail(1789, QStringLiteral("query block has incorrect number of result columns"), q.Offset);
            }
            if (i % maxFlat == 0) {
                result.Sql = QStringLiteral("SELECT * FROM (%1)").arg(result.Sql);
            }
            const TSetOp op = branches[i].Op;
            const char *sqlOp = op == TSetOp::soUnion       ? " UNION "
                                : op == TSetOp::soUnionAll  ? " UNION ALL "
                                : op == TSetOp::soIntersect ? " INTERSECT "
                                                            : " EXCEPT ";
            result.Sql += QLatin1String(sqlOp) + b.Sql;
            for (size_t c = 0; c < result.Columns.size(); ++c) {
                result.Columns[c].Nullable = result.Columns[c].Nullable || b.Columns[c].Nullable;
            }
        }
        TScope scope;
        scope.Parent = parent;
        // Numbers that may be stored as text sort by their digits (ora_nkey), an expression SQLite
        // takes only outside the compound select: its columns are then read from a subquery.
        bool wideKey = false;
        for (const TOrderItem &item : query.OrderBy) {
            int position = 0;
            const auto *lit = item.Expr->As<TLiteralExpr>();
            const auto *ref = item.Expr->As<TColumnRefExpr>();
            if (lit != nullptr && lit->LitKind == TLiteralKind::lkNumber) {
                position = lit->Value.toInt();
            } else if (ref != nullptr && ref->Parts.size() == 1 && !ref->Star && ref->Pseudo == TPseudoColumn::pcNone) {
                for (size_t c = 0; c < result.Columns.size() && position == 0; ++c) {
                    position = result.Columns[c].Name == ref->Parts[0].Name ? int(c) + 1 : 0;
                }
            }
            wideKey = wideKey || (position >= 1 && position <= int(result.Columns.size()) &&
                                  result.Columns[size_t(position - 1)].Type.IsNumeric() &&
                                  tr::TrMayBeWideNumber(result.Columns[size_t(position - 1)].Type));
        }
        if (wideKey) {
            QStringList names, items;
            for (size_t c = 0; c < result.Columns.size(); ++c) {
                names << QStringLiteral("brv_s%1").arg(c + 1);
                items << QStringLiteral("brv_s%1 AS %2")
                             .arg(c + 1)
                             .arg(positionalNames ? QStringLiteral("brv_%1").arg(c + 1) : SqlIdent(result.Columns[c].Name));
            }
            result.Sql = QStringLiteral("SELECT %1 FROM (WITH brv_set(%2) AS (%3) SELECT * FROM brv_set)")
                             .arg(items.join(QStringLiteral(", ")), names.join(QStringLiteral(", ")), result.Sql);
            result.Sql += OrderBy(query.OrderBy, scope, result.Columns, false, &names);
        } else {
            result.Sql += OrderBy(query.OrderBy, scope, result.Columns, true);
        }
        result.Sql += LimitClause(query, scope, {});
    }
    if (!with.isEmpty()) {
        result.Sql = QStringLiteral("WITH RECURSIVE ") + with.join(QStringLiteral(", ")) + QLatin1Char(' ') + result.Sql;
    }
    for (const QString &name : added) {
        FCtes.erase(name);
    }
    return result;
}

// A partitioned outer join: every partition of the partitioned side (the distinct values of its
// PARTITION BY expressions) is outer joined with the other side, so each partition gets every
// row of the other side; the partition's values fill the partition columns of the rows the join
// adds. Written as the partitions crossed with the other side, then the partitioned side left
// joined on its partition and the ON condition.
QString TTranslator::PartitionedOuterJoin(const TJoinRef &join, const QString &left, const QString &right, size_t firstItem,
                                          size_t leftCount, TScope &scope)
{
    const bool leftPartitioned = !join.LeftPartitionBy.empty();
    if (join.JoinKind == TJoinKind::jkFull) {
        Fail(39754, QStringLiteral("FULL PARTITIONED OUTER JOIN is not supported"), join.Offset);
    }
    if (leftPartitioned && !join.RightPartitionBy.empty()) {
        Fail(39751,
             QStringLiteral(
                 "partitioned table on both sides of PARTITIONED OUTER JOIN is not supported"),
             join.Offset);
    }
    if (join.Natural || !join.Using.empty() ||
        (leftPartitioned ? join.JoinKind != TJoinKind::jkRight
                         : join.JoinKind != TJoinKind::jkLeft)) {
        // a join that is not the outer join toward the other side
        Fail(3001, QStringLiteral("unimplemented feature"), join.Offset);
    }
    const TExprList &partitionBy = leftPartitioned ? join.LeftPartitionBy : join.RightPartitionBy;
    const size_t from = leftPartitioned ? firstItem : leftCount;
    const size_t to = leftPartitioned ? leftCount : scope.Items.size();
    const QString partitioned = leftPartitioned ? left : right;
    const QString other = leftPartitioned ? right : left;
    const QString alias = QStringLiteral("brv_p%1").arg(++FAliasCounter);
    QStringList keys, matches;
    for (size_t i = 0; i < partitionBy.size(); ++i) {
        const TExpr e = Expr(*partitionBy[i], scope);
        const QString key = QStringLiteral("brv_pk%1").arg(i + 1);
        keys << QStringLiteral("%1 AS %2").arg(e.Sql, key);
        matches << QStringLiteral("%1 IS %2.%3").arg(e.Sql, alias, key);
    }
    QString on = join.On ? Expr(*join.On, scope).Sql : QStringLiteral("1");
    // the partition columns read the partition's values, also in the rows the join adds
    for (size_t i = 0; i < partitionBy.size(); ++i) {
        const auto *ref = partitionBy[i]->As<TColumnRefExpr>();
        if (ref == nullptr || ref->Star) {
            continue;
        }
        const QString column = ref->Parts.back().Name;
        const QString qualifier = ref->Parts.size() >= 2 ? ref->Parts[ref->Parts.size() - 2].Name : QString();
        for (size_t k = from; k < to; ++k) {
            TItem &item = scope.Items[k];
            if (!qualifier.isEmpty() && item.Name != qualifier) {
                continue;
            }
            for (TColumn &c : item.Columns) {
                if (c.Name == column) {
                    c.Sql = QStringLiteral("%1.brv_pk%2").arg(alias).arg(i + 1);
                }
            }
        }
    }
    return QStringLiteral("(SELECT DISTINCT %1 FROM %2) AS %3 CROSS JOIN %4 LEFT JOIN %2 ON %5 AND (%6)")
        .arg(keys.join(QStringLiteral(", ")), partitioned, alias, other, matches.join(QStringLiteral(" AND ")), on);
}

QString TTranslator::FromItem(const TTableRef &ref, TScope &scope)
{
    if (const auto *table = ref.As<TTableNameRef>()) {
        if (table->Name.Schema.IsEmpty()) {
            const auto cte = FCtes.find(table->Name.Name.Name);
            if (cte != FCtes.end()) {
                TItem item;
                item.Name = ref.Alias.IsEmpty() ? cte->first : ref.Alias.Name;
                item.SqlAlias = QStringLiteral("t%1").arg(++FAliasCounter);
                for (const TColumn &c : cte->second) {
                    item.Columns.push_back({c.Name, item.SqlAlias + QLatin1Char('.') + SqlIdent(c.Name), c.Type, c.Nullable});
                }
                scope.Items.push_back(item);
                if (FRecursive != nullptr && FRecursive->Cte->Name.Name == cte->first) {
                    FRecursive->ParentAlias = item.SqlAlias;
                }
                const auto sqlName = FCteSqlNames.find(cte->first);
                return (sqlName != FCteSqlNames.end() ? sqlName->second : SqlIdent(cte->first)) + QStringLiteral(" AS ") +
                       item.SqlAlias;
            }
        }
        const TResolved object = ResolveObject(table->Name, QStringLiteral("SELECT"));
        if (object.Type == QLatin1String("SEQUENCE")) {
            Fail(942, QStringLiteral("table or view does not exist"), table->Name.Offset);
        }
        TItem item = TableItem(object, ref.Alias.Name);
        const QString archival = ArchivalCondition(object, {});
        if (table->Partition) {
            // One partition: the table's rows its bounds take.
            if (object.Type != QLatin1String("TABLE")) {
                Fail(14501, QStringLiteral("object is not partitioned"), table->Partition->Offset);
            }
            QString condition = PartitionConditionOf(object.ObjectId, *table->Partition, scope);
            if (!archival.isEmpty()) {
                condition = QStringLiteral("(%1) AND %2").arg(condition, archival);
            }
            scope.Items.push_back(item);
            return QStringLiteral("(SELECT rowid AS rowid, * FROM %1 WHERE %2) AS %3")
                .arg(SqlIdent(object.SqliteName), condition, item.SqlAlias);
        }
        if (!archival.isEmpty()) {
            // Only the active rows, unless the session sees archived ones too.
            scope.Items.push_back(item);
            return QStringLiteral("(SELECT rowid AS rowid, * FROM %1 WHERE %2) AS %3")
                .arg(SqlIdent(object.SqliteName), archival, item.SqlAlias);
        }
        scope.Items.push_back(item);
        return SqlIdent(object.SqliteName) + QStringLiteral(" AS ") + item.SqlAlias;
    }
    if (const auto *derived = ref.As<TDerivedTableRef>()) {
        TScope *outer = derived->Lateral ? &scope : scope.Parent;
        const TQuery q = Query(*derived->Query, outer, true);
        TItem item;
        item.Name = ref.Alias.Name;
        item.SqlAlias = QStringLiteral("t%1").arg(++FAliasCounter);
        for (size_t i = 0; i < q.Columns.size(); ++i) {
            item.Columns.push_back({q.Columns[i].Name, item.SqlAlias + QStringLiteral(".brv_%1").arg(i + 1),
                                    q.Columns[i].Type, q.Columns[i].Nullable});
        }
        scope.Items.push_back(item);
        return QStringLiteral("(%1) AS %2").arg(q.Sql, item.SqlAlias);
    }
    if (const auto *join = ref.As<TJoinRef>()) {
        const size_t firstItem = scope.Items.size();
        const QString left = FromItem(*join->Left, scope);
        const size_t leftCount = scope.Items.size();
        const QString right = FromItem(*join->Right, scope);
        if (!join->LeftPartitionBy.empty() || !join->RightPartitionBy.empty()) {
            return PartitionedOuterJoin(*join, left, right, firstItem, leftCount, scope);
        }
        QString kind;
        switch (join->JoinKind) {
        case TJoinKind::jkInner:
            kind = QStringLiteral(" JOIN ");
            break;
        case TJoinKind::jkLeft:
            kind = QStringLiteral(" LEFT JOIN ");
            break;
        case TJoinKind::jkRight:
            kind = QStringLiteral(" RIGHT JOIN ");
            break;
        case TJoinKind::jkFull:
            kind = QStringLiteral(" FULL JOIN ");
            break;
        case TJoinKind::jkCross:
            kind = QStringLiteral(" CROSS JOIN ");
            break;
        }
        QStringList usingColumns;
        for (const TIdent &u : join->Using) {
            usingColumns << u.Name;
        }
        if (join->Natural) {
            for (size_t i = 0; i < leftCount; ++i) {
                for (const TColumn &c : scope.Items[i].Columns) {
                    for (size_t j = leftCount; j < scope.Items.size(); ++j) {
                        for (const TColumn &d : scope.Items[j].Columns) {
                            if (d.Name == c.Name && !usingColumns.contains(c.Name)) {
                                usingColumns << c.Name;
                            }
                        }
                    }
                }
            }
        }
        QString text = left + kind + right;
        if (!usingColumns.isEmpty()) {
            // USING on SQLite needs equal physical names; spell it as ON instead.
            QStringList conditions;
            for (const QString &name : usingColumns) {
                QString l, r;
                for (size_t i = 0; i < scope.Items.size(); ++i) {
                    for (const TColumn &c : scope.Items[i].Columns) {
                        if (c.Name == name) {
                            (i < leftCount ? l : r) = c.Sql;
                        }
                    }
                }
                if (l.isEmpty() || r.isEmpty()) {
                    Fail(904, QStringLiteral("%1: invalid identifier").arg(QuoteOra(name)), join->Offset);
                }
                conditions << QStringLiteral("%1 = %2").arg(l, r);
            }
            for (TItem &item : scope.Items) {
                item.UsingColumns << usingColumns;
            }
            text += QStringLiteral(" ON ") + conditions.join(QStringLiteral(" AND "));
        } else if (join->On) {
            text += QStringLiteral(" ON ") + Expr(*join->On, scope).Sql;
        } else if (join->JoinKind != TJoinKind::jkCross) {
            text += QStringLiteral(" ON 1");
        }
        return text;
    }
    if (const auto *json = ref.As<TJsonTableRef>()) {
        return JsonTableItem(*json, scope);
    }
    if (const auto *xml = ref.As<TXmlTableRef>()) {
        return XmlTableItem(*xml, scope);
    }
    if (const auto *coll = ref.As<TTableCollectionRef>()) {
        // TABLE(collection): a collection reaches SQL as a JSON array (what a PL/SQL function
        // returning a nested table or varray gives); each element is a row, its COLUMN_VALUE.
        TExpr value = Expr(*coll->Expr, scope);
        TItem item;
        item.Name = coll->Alias.Name;
        item.SqlAlias = QStringLiteral("t%1").arg(++FAliasCounter);
        const auto *call = coll->Expr->As<TFunctionCallExpr>();
        const auto *bare = coll->Expr->As<TColumnRefExpr>();  // TABLE(f): a call without parentheses
        // a stored function: its name, to learn its rows' type and whether it is pipelined
        QStringList function;
        if (value.Sql.startsWith(QLatin1String("brv_plcall(")) && ((call != nullptr && !call->Object) || (bare != nullptr && !bare->Star))) {
            for (const TIdent &part : call != nullptr ? call->Name : bare->Parts) {
                function << part.Name;
            }
        }
        // the elements of XMLSEQUENCE are XMLTYPE values
        if (call != nullptr && call->Xml && call->FunctionName() == QLatin1String("XMLSEQUENCE")) {
            item.Columns.push_back({QStringLiteral("COLUMN_VALUE"), item.SqlAlias + QStringLiteral(".value"),
                                    TOraType::Simple(TOraTypeCode::otXmlType), true});
        } else {
            std::vector<std::pair<QString, TOraType>> fields;
            if (!function.isEmpty() && !value.Type.IsNamed()) {
                const TPlsqlRowShape shape = PlsqlSqlFunctionRows(FSession, function);
                if (!shape.CollectionName.isEmpty()) {
                    if (const auto user = UserTypeNamed({shape.CollectionOwner, shape.CollectionName})) {
                        value.Type = user->Type();
                    }
                }
                fields = shape.Fields;
            }
            if (!fields.empty()) {
                // a record element of a package's collection type: one column per field
                for (const auto &[name, type] : fields) {
                    item.Columns.push_back({name, QStringLiteral("json_extract(%1.value, %2)").arg(item.SqlAlias, SqlText(QStringLiteral("$.\"%1\"").arg(name))),
                                            type, true});
                }
            } else {
                UserTypeTableColumns(value, item);
            }
        }
        scope.Items.push_back(item);
        // a pipelined function streams its rows to the query through brv_pipe
        if (!function.isEmpty() && (call == nullptr || int(call->Args.size()) <= PlsqlPipeArgsMax())) {
            QString key;
            int returns = 0;
            bool pipelined = false;
            if (PlsqlSqlFunction(FSession, function, &key, &returns, &pipelined) && pipelined) {
                return QStringLiteral("brv_pipe(%1) AS %2").arg(value.Sql.mid(11, value.Sql.size() - 12), item.SqlAlias);
            }
        }
        return QStringLiteral("json_each(%1) AS %2").arg(value.Sql, item.SqlAlias);
    }
    if (const auto *pivot = ref.As<TPivotRef>()) {
        return PivotItem(*pivot, scope);
    }
    Fail(3001, QStringLiteral("unimplemented feature"), ref.Offset);
}

void TTranslator::SelectItems(const TSelectNode &select, TScope &scope, QStringList &sql,
                              std::vector<TColumnInfo> &columns, bool positionalNames)
{
    const auto add = [&](const QString &name, const TExpr &e) {
        columns.push_back(MakeColumnInfo(name, e.Type, e.Nullable));
        const QString alias = positionalNames ? QStringLiteral("brv_%1").arg(columns.size()) : SqlIdent(name);
        // SELECT DISTINCT keeps one of the values that compare equal under the column's collation
        sql << (select.Distinct || &select == FCollatedSelect ? ComparedSql(e.Sql, e.Type) : e.Sql) + QStringLiteral(" AS ") + alias;
    };
    // A LOB column of the statement's own select list, read as it is stored: marked, so that a
    // client that reads such values later can leave them unread at fetch (LobDeferredSql).
    const auto deferrable = [&](TExpr e) {
        const TOraTypeCode code = e.Type.Code;
        if (!select.Distinct && &select != FCollatedSelect &&
            (code == TOraTypeCode::otClob || code == TOraTypeCode::otNClob || code == TOraTypeCode::otBlob ||
             code == TOraTypeCode::otXmlType)) {
            e.Sql = LobDeferMark(int(columns.size()), e.Sql);
        }
        return e;
    };
    for (const TSelectItem &item : select.Items) {
        const auto *ref = item.Expr->As<TColumnRefExpr>();
        if (ref != nullptr && ref->Star) {
            bool matched = false;
            for (const TItem &it : scope.Items) {
                if (!ref->Parts.empty() && it.Name != ref->Parts.back().Name) {
                    continue;
                }
                matched = true;
                for (const TColumn &c : it.Columns) {
                    if (c.InStar()) {
                        const TExpr value{c.Sql, c.Type, c.Nullable};
                        add(c.Name, &select == FLobRefSelect ? deferrable(value) : LobRead(value));
                    }
                }
            }
            if (!matched) {
                Fail(904, QStringLiteral("%1: invalid identifier").arg(QuoteOra(ref->Parts.empty() ? QStringLiteral("*") : ref->Parts.back().Name)),
                     item.Expr->Offset);
            }
            continue;
        }
        FKeepLobRef = ref != nullptr && &select == FLobRefSelect;
        // a nested cursor belongs to the select list of the statement's query or of a nested cursor
        const std::optional<TExpr> cursor =
            &select == FLobRefSelect || &select == FCursorSelect ? SelectListCursor(*item.Expr, scope) : std::nullopt;
        const TExpr e = cursor ? *cursor : Expr(*item.Expr, scope);
        FKeepLobRef = false;
        QString name;
        if (!item.Alias.IsEmpty()) {
            name = item.Alias.Name;
        } else if (ref != nullptr && !ref->Parts.empty() &&
                   (ref->Pseudo == TPseudoColumn::pcNone || ref->Pseudo == TPseudoColumn::pcRowid)) {
            // a column, or t.ROWID, which Oracle heads "ROWID" as it heads t.col "COL"
            name = ref->Parts.back().Name;
        } else {
            name = HeadingOf(*item.Expr);
        }
        add(name, ref != nullptr && !cursor && ref->Pseudo == TPseudoColumn::pcNone && &select == FLobRefSelect
                      ? deferrable(e)
                      : e);
    }
}

QString TTranslator::OrderBy(const TOrderList &order, TScope &scope, const std::vector<TColumnInfo> &columns,
                             bool compound, const QStringList *itemExprs, const QStringList *itemAliases,
                             const QStringList *aliasedExprs, bool window)
{
    if (order.empty()) {
        return {};
    }
    QStringList keys;
    for (const TOrderItem &item : order) {
        QString key;
        int position = 0;
        const auto *lit = item.Expr->As<TLiteralExpr>();
        const auto *ref = item.Expr->As<TColumnRefExpr>();
        if (window) {
            // a window's ORDER BY names no select item: a number there is a constant
        } else if (lit != nullptr && lit->LitKind == TLiteralKind::lkNumber) {
            position = lit->Value.toInt();
            if (position < 1 || position > int(columns.size())) {
                Fail(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), item.Expr->Offset);
            }
        } else if (ref != nullptr && ref->Parts.size() == 1 && !ref->Star && ref->Pseudo == TPseudoColumn::pcNone) {
            // A select-list alias wins over a column of the same name.
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].Name == ref->Parts[0].Name) {
                    position = int(i) + 1;
                    break;
                }
            }
        }
        if (position > 0) {
            // In a window's ORDER BY a number is a constant: name the select item's expression.
            key = itemExprs != nullptr && position <= int(itemExprs->size()) ? itemExprs->at(position - 1)
                                                                             : QString::number(position);
        }
        if (key.isEmpty()) {
            if (compound) {
                Fail(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), item.Expr->Offset);
            }
            const TExpr e = Expr(*item.Expr, scope);
            key = e.Type.Code == TOraTypeCode::otObject ? TrObjectOrderKey(*this, e, item.Expr->Offset) : CollatedSql(e.Sql, e.Type);
            // Numbers stored as text sort among the others by their digits.
            if (e.Type.IsNumeric() && tr::TrMayBeWideNumber(e.Type)) {
                key = QStringLiteral("ora_nkey(%1)").arg(key);
            }
        } else if (position > 0 && position <= int(columns.size()) && columns[size_t(position - 1)].Type.Code == TOraTypeCode::otObject) {
            // an object column by its MAP or ORDER method (ORA-22950 without either)
            if (ComparedSql(key, columns[size_t(position - 1)].Type) == key) {
                Fail(22950, QStringLiteral("cannot ORDER objects without MAP or ORDER method"), item.Expr->Offset);
            }
            key = ComparedSql(key, columns[size_t(position - 1)].Type);
        } else if (!compound && position > 0 && position <= int(columns.size()) && columns[size_t(position - 1)].Type.Collation % 3 != 0) {
            key = CollatedSql(key, columns[size_t(position - 1)].Type);
        } else if (!compound && position > 0 && position <= int(columns.size()) && columns[size_t(position - 1)].Type.IsNumeric() &&
                   tr::TrMayBeWideNumber(columns[size_t(position - 1)].Type)) {
            if (itemExprs != nullptr) {
                key = QStringLiteral("ora_nkey(%1)").arg(key);
            } else if (itemAliases != nullptr && position <= int(itemAliases->size()) && !itemAliases->at(position - 1).isEmpty()) {
                // Inside an expression SQLite reads a name as a column of the FROM list before an
                // alias: an alias that is also a column's name there (two joined tables' SERIAL#)
                // would be ambiguous or another value, so such an item is sorted by its expression.
                const QString &alias = itemAliases->at(position - 1);
                QString bare = alias;
                if (bare.size() >= 2 && bare.startsWith(QLatin1Char('"')) && bare.endsWith(QLatin1Char('"'))) {
                    bare = bare.mid(1, bare.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
                }
                bool shadowed = false;
                for (const TItem &fromItem : scope.Items) {
                    for (const TColumn &c : fromItem.Columns) {
                        shadowed = shadowed || c.Name.compare(bare, Qt::CaseInsensitive) == 0;
                    }
                }
                if (!shadowed) {
                    key = QStringLiteral("ora_nkey(%1)").arg(alias);
                } else if (aliasedExprs != nullptr && position <= int(aliasedExprs->size())) {
                    key = QStringLiteral("ora_nkey(%1)").arg(aliasedExprs->at(position - 1));
                }
            }
        }
        key += item.Desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC");
        // Oracle sorts NULLs as the highest value.
        const bool nullsFirst = item.Nulls == TNullsOrder::noFirst || (item.Nulls == TNullsOrder::noDefault && item.Desc);
        key += nullsFirst ? QStringLiteral(" NULLS FIRST") : QStringLiteral(" NULLS LAST");
        keys << key;
    }
    return QStringLiteral(" ORDER BY ") + keys.join(QStringLiteral(", "));
}

QString TTranslator::LimitClause(const TQueryNode &query, TScope &scope, const QString &rownumLimit)
{
    QString limit = rownumLimit;
    if (query.Fetch) {
        if (query.Fetch->Percent || (query.Fetch->WithTies && !query.OrderBy.empty())) {
            Fail(3001, QStringLiteral("unimplemented feature"), query.Offset);
        }
        const QString count = query.Fetch->Count ? Expr(*query.Fetch->Count, scope).Sql : QStringLiteral("1");
        limit = limit.isEmpty() ? count : QStringLiteral("min(%1, %2)").arg(limit, count);
    }
    QString text;
    if (!limit.isEmpty() || query.OffsetRows) {
        text = QStringLiteral(" LIMIT ") + (limit.isEmpty() ? QStringLiteral("-1") : QStringLiteral("max(0, %1)").arg(limit));
    }
    if (query.OffsetRows) {
        text += QStringLiteral(" OFFSET max(0, %1)").arg(Expr(*query.OffsetRows, scope).Sql);
    }
    return text;
}

bool TTranslator::RownumLimit(const TExprNode &condition, TScope &scope, QString &rownumLimit)
{
    // ROWNUM <= n, ROWNUM < n, ROWNUM = 1 (and mirrored) become LIMIT.
    const auto *b = condition.As<TBinaryExpr>();
    if (b == nullptr || !IsComparison(b->Op)) {
        return false;
    }
    const bool leftRownum = IsRownum(b->Left.get()) && !HasColumnRefs(b->Right.get());
    const bool rightRownum = IsRownum(b->Right.get()) && !HasColumnRefs(b->Left.get());
    if (!leftRownum && !rightRownum) {
        return false;
    }
    const QString n = Expr(leftRownum ? *b->Right : *b->Left, scope).Sql;
    TBinaryOp op = b->Op;
    if (rightRownum) {
        op = op == TBinaryOp::boLt ? TBinaryOp::boGt : op == TBinaryOp::boLe ? TBinaryOp::boGe
             : op == TBinaryOp::boGt ? TBinaryOp::boLt : op == TBinaryOp::boGe ? TBinaryOp::boLe : op;
    }
    QString limit;
    switch (op) {
    case TBinaryOp::boLe:
        limit = QStringLiteral("CAST(floor(%1) AS INTEGER)").arg(n);
        break;
    case TBinaryOp::boLt:
        limit = QStringLiteral("CAST(ceil(%1) AS INTEGER) - 1").arg(n);
        break;
    case TBinaryOp::boEq:
        limit = QStringLiteral("(CASE WHEN %1 = 1 THEN 1 ELSE 0 END)").arg(n);
        break;
    case TBinaryOp::boGt:
        limit = QStringLiteral("(CASE WHEN %1 < 1 THEN -1 ELSE 0 END)").arg(n);
        break;
    case TBinaryOp::boGe:
        limit = QStringLiteral("(CASE WHEN %1 <= 1 THEN -1 ELSE 0 END)").arg(n);
        break;
    default:
        Fail(3001, QStringLiteral("unimplemented feature"), condition.Offset);
    }
    rownumLimit = rownumLimit.isEmpty() ? limit : QStringLiteral("min(%1, %2)").arg(rownumLimit, limit);
    return true;
}

void TTranslator::DmlWhere(const TExprNode &where, TScope &scope, QStringList &conditions, QString &limit)
{
    std::vector<const TExprNode *> conjuncts;
    SplitConjuncts(&where, conjuncts);
    for (const TExprNode *c : conjuncts) {
        if (RownumLimit(*c, scope, limit)) {
            continue;
        }
        WalkExpr(c, [&](const TExprNode &n) {
            if (IsRownum(&n)) {
                Fail(3001, QStringLiteral("unimplemented feature"), n.Offset);
            }
        });
        conditions << QLatin1Char('(') + Expr(*c, scope).Sql + QLatin1Char(')');
    }
}

QString TTranslator::LimitedDmlCondition(const QString &sqliteTable, const QString &alias, const QStringList &conditions,
                                         const QString &limit, const QString &order)
{
    // Within the subquery the alias names its own reading of the table, which the conditions use;
    // order is the ORDER BY of a view or subquery written through, which ROWNUM counts in.
    return QStringLiteral("%1.rowid IN (SELECT %1.rowid FROM %2 AS %1%3%5 LIMIT %4)")
        .arg(alias, SqlIdent(sqliteTable),
             conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")), limit, order);
}

QString TTranslator::JoinedFrom(const std::vector<TTableRefPtr> &fromItems, const std::vector<const TExprNode *> &conjuncts,
                                TScope &scope, std::vector<const TExprNode *> &rest)
{
    // FROM, with Oracle's (+) outer joins turned into LEFT JOINs.
    struct TFromEntry {
        QString Sql;
        size_t FirstItem = 0, EndItem = 0;
        std::vector<const TExprNode *> OuterConditions;
    };
    std::vector<TFromEntry> entries;
    for (const TTableRefPtr &ref : fromItems) {
        TFromEntry entry;
        entry.FirstItem = scope.Items.size();
        entry.Sql = FromItem(*ref, scope);
        entry.EndItem = scope.Items.size();
        entries.push_back(entry);
    }
    for (const TExprNode *c : conjuncts) {
        if (!HasOuterJoinMark(c)) {
            rest.push_back(c);
            continue;
        }
        int target = -1;
        WalkExpr(c, [&](const TExprNode &n) {
            const auto *ref = n.As<TColumnRefExpr>();
            if (ref == nullptr || !ref->OuterJoin) {
                return;
            }
            for (size_t e = 0; e < entries.size(); ++e) {
                for (size_t i = entries[e].FirstItem; i < entries[e].EndItem; ++i) {
                    const TItem &item = scope.Items[i];
                    const bool qualified = ref->Parts.size() >= 2;
                    if (qualified ? item.Name == ref->Parts[ref->Parts.size() - 2].Name
                                  : std::any_of(item.Columns.begin(), item.Columns.end(),
                                                [&](const TColumn &col) { return col.Name == ref->Parts.back().Name; })) {
                        target = int(e);
                    }
                }
            }
        });
        if (target < 0) {
            Fail(904, QStringLiteral("invalid identifier"), c->Offset);
        }
        entries[size_t(target)].OuterConditions.push_back(c);
    }
    QStringList inner;
    for (const TFromEntry &entry : entries) {
        if (entry.OuterConditions.empty()) {
            inner << entry.Sql;
        }
    }
    QString from = inner.join(QStringLiteral(", "));
    for (const TFromEntry &entry : entries) {
        if (entry.OuterConditions.empty()) {
            continue;
        }
        QStringList on;
        for (const TExprNode *c : entry.OuterConditions) {
            on << Expr(*c, scope).Sql;
        }
        from += (from.isEmpty() ? QString() : QStringLiteral(" LEFT JOIN ")) + entry.Sql + QStringLiteral(" ON ")
                + on.join(QStringLiteral(" AND "));
    }
    return from;
}

void TTranslator::BuildGrouping(const TSelectNode &select, TScope &scope, TGroupingInfo &info, QString &groupBy,
                                QString &defaultOrder)
{
    // Each grouping set is a list of indexes into info.Exprs.
    using TSet = std::vector<int>;
    const auto indexOf = [&](const TExprNode &e) {
        const TExpr expr = Expr(e, scope);
        const QString &sql = expr.Sql;
        int index = int(info.Exprs.indexOf(sql));
        if (index < 0) {
            info.Exprs << sql;
            // values of a column declared BINARY_CI or BINARY_AI that compare equal form one group
            info.GroupSql << ComparedSql(sql, expr.Type);
            index = int(info.Exprs.size()) - 1;
        }
        return index;
    };
    const auto unitOf = [&](const TGroupingElement &g) {
        TSet unit;
        if (g.Kind == TGroupingKind::gkEmpty) {
            return unit;
        }
        if (g.Kind != TGroupingKind::gkExpr) {
            Fail(30489, QStringLiteral("Cannot have more than one rollup/cube expression list"), g.Offset);
        }
        if (const auto *row = g.Expr->As<TRowExpr>()) {
            for (const TExprPtr &item : row->Items) {
                unit.push_back(indexOf(*item));
            }
        } else {
            unit.push_back(indexOf(*g.Expr));
        }
        return unit;
    };
    const auto merge = [](TSet a, const TSet &b) {
        for (int i : b) {
            if (std::find(a.begin(), a.end(), i) == a.end()) {
                a.push_back(i);
            }
        }
        return a;
    };
    std::function<std::vector<TSet>(const TGroupingElement &)> expand = [&](const TGroupingElement &g) {
        std::vector<TSet> sets;
        switch (g.Kind) {
        case TGroupingKind::gkExpr:
        case TGroupingKind::gkEmpty:
            sets.push_back(unitOf(g));
            break;
        case TGroupingKind::gkRollup: {
            std::vector<TSet> units;
            for (const TGroupingElement &item : g.Items) {
                units.push_back(unitOf(item));
            }
            for (size_t n = units.size() + 1; n-- > 0;) {
                TSet set;
                for (size_t i = 0; i < n; ++i) {
                    set = merge(set, units[i]);
                }
                sets.push_back(set);
            }
            break;
        }
        case TGroupingKind::gkCube: {
            std::vector<TSet> units;
            for (const TGroupingElement &item : g.Items) {
                units.push_back(unitOf(item));
            }
            if (units.size() > 12) {
                Fail(30477, QStringLiteral("The number of grouping sets exceeds the supported limit"), g.Offset);
            }
            const size_t all = (size_t(1) << units.size()) - 1;
            for (size_t mask = all + 1; mask-- > 0;) {
                TSet set;
                for (size_t i = 0; i < units.size(); ++i) {
                    if (mask & (size_t(1) << (units.size() - 1 - i))) {
                        set = merge(set, units[i]);
                    }
                }
                sets.push_back(set);
            }
            break;
        }
        case TGroupingKind::gkGroupingSets:
            for (const TGroupingElement &item : g.Items) {
                for (TSet &set : expand(item)) {
                    sets.push_back(std::move(set));
                }
            }
            break;
        }
        return sets;
    };
    // GROUP BY a, ROLLUP(b, c): the cross product of the elements' sets.
    std::vector<TSet> sets{TSet()};
    for (const TGroupingElement &g : select.GroupBy) {
        std::vector<TSet> next;
        for (const TSet &left : sets) {
            for (const TSet &right : expand(g)) {
                next.push_back(merge(left, right));
            }
        }
        sets = std::move(next);
        if (sets.size() > 4096) {
            Fail(30477, QStringLiteral("The number of grouping sets exceeds the supported limit"), g.Offset);
        }
    }
    info.SetCount = int(sets.size());
    info.IdSql = sets.size() > 1 ? QStringLiteral("brv_g.brv_gid") : QStringLiteral("0");
    {
        // GROUP_ID(): a set that repeats an earlier one counts 1, 2, ..
        QStringList whens;
        for (size_t i = 0; i < sets.size(); ++i) {
            TSet a = sets[i];
            std::sort(a.begin(), a.end());
            int before = 0;
            for (size_t j = 0; j < i; ++j) {
                TSet b = sets[j];
                std::sort(b.begin(), b.end());
                before += a == b ? 1 : 0;
            }
            if (before > 0) {
                whens << QStringLiteral("WHEN %1 THEN %2").arg(i).arg(before);
            }
        }
        if (!whens.isEmpty()) {
            info.GroupIdSql = QStringLiteral("(CASE %1 %2 ELSE 0 END)").arg(info.IdSql, whens.join(QLatin1Char(' ')));
        }
    }
    info.InAll.assign(size_t(info.Exprs.size()), true);
    for (int e = 0; e < int(info.Exprs.size()); ++e) {
        QStringList ids;
        for (size_t i = 0; i < sets.size(); ++i) {
            if (std::find(sets[i].begin(), sets[i].end(), e) != sets[i].end()) {
                ids << QString::number(i);
            }
        }
        info.ActiveSets << (ids.isEmpty() ? QStringLiteral("-1") : ids.join(QStringLiteral(", ")));
        if (ids.size() != int(sets.size())) {
            info.InAll[size_t(e)] = false;
            info.Partial = true;
        }
    }
    QStringList groups;
    QStringList order;
    if (sets.size() > 1) {
        groups << info.IdSql;
    }
    for (int e = 0; e < int(info.Exprs.size()); ++e) {
        if (info.InAll[size_t(e)]) {
            groups << info.GroupSql[e];
            order << info.GroupSql[e] + QStringLiteral(" ASC NULLS LAST");
            continue;
        }
        const QString inSet = QStringLiteral("%1 IN (%2)").arg(info.IdSql, info.ActiveSets[e]);
        groups << QStringLiteral("(CASE WHEN %1 THEN %2 END)").arg(inSet, info.GroupSql[e]);
        // Subtotals follow the rows they sum up, the grand total comes last.
        order << QStringLiteral("(CASE WHEN %1 THEN 0 ELSE 1 END)").arg(inSet)
              << QStringLiteral("(CASE WHEN %1 THEN %2 END) ASC NULLS LAST").arg(inSet, info.GroupSql[e]);
    }
    if (!groups.isEmpty()) {
        groupBy = QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    }
    if (sets.size() > 1) {
        defaultOrder = QStringLiteral(" ORDER BY ") + order.join(QStringLiteral(", ")) + QStringLiteral(", ") + info.IdSql;
    }
}

TTranslator::TQuery TTranslator::SelectBlock(const TSelectNode &select, TScope *parent, bool positionalNames)
{
    TScope scope;
    scope.Parent = parent;
    TQuery result;

    std::vector<const TExprNode *> conjuncts;
    SplitConjuncts(select.Where.get(), conjuncts);
    std::vector<const TExprNode *> rest;
    QString from = JoinedFrom(select.From, conjuncts, scope, rest);
    QString rownumLimit;
    QStringList conditions;
    for (const TExprNode *c : rest) {
        if (!RownumLimit(*c, scope, rownumLimit)) {
            conditions << Expr(*c, scope).Sql;
        }
    }
    if (FCancelPoints && !select.From.empty()) {
        conditions << QStringLiteral("brv_go()");
    }
    QString whereSql = conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    // Oracle numbers the rows (ROWNUM) as they are read, before grouping, analytic functions and
    // ORDER BY: the limited rows become the source of the rest of the query block.
    bool hasCalls = false;
    for (const TSelectItem &item : select.Items) {
        WalkExpr(item.Expr.get(), [&](const TExprNode &n) {
            if (n.Is(TNodeKind::nkFunctionCall)) {
                hasCalls = true;
            }
        });
    }
    const bool fetchWindow = select.Fetch && (select.Fetch->Percent || (select.Fetch->WithTies && !select.OrderBy.empty()));
    if (!rownumLimit.isEmpty()
        && (!select.OrderBy.empty() || !select.GroupBy.empty() || select.Having || select.Distinct || hasCalls || fetchWindow)) {
        QStringList columns;
        bool rowidTaken = false;
        int k = 0;
        for (TItem &item : scope.Items) {
            for (TColumn &c : item.Columns) {
                const QString name = QStringLiteral("brv_c%1").arg(++k);
                columns << c.Sql + QStringLiteral(" AS ") + name;
                c.Sql = QStringLiteral("brv_r.") + name;
            }
            if (item.HasRowid && !rowidTaken) {
                columns << RowidSql(item) + QStringLiteral(" AS \"$rid\"");
                item.SqlAlias = QStringLiteral("brv_r");
                item.DerivedRid = true;
                rowidTaken = true;
            } else {
                item.HasRowid = false;
            }
        }
        if (columns.isEmpty()) {
            columns << QStringLiteral("1 AS brv_c0");
        }
        // OFFSET 0 keeps SQLite from flattening the subquery, which would sort before limiting.
        from = QStringLiteral("(SELECT %1%2%3 LIMIT max(0, %4) OFFSET 0) AS brv_r")
                   .arg(columns.join(QStringLiteral(", ")), from.isEmpty() ? QString() : QStringLiteral(" FROM ") + from,
                        whereSql, rownumLimit);
        whereSql.clear();
        rownumLimit.clear();
    }

    scope.BlockFromSql = from;
    scope.BlockWhereSql = whereSql;
    scope.BlockGroupBy = &select.GroupBy;

    // GROUP BY, with ROLLUP / CUBE / GROUPING SETS run over a cross join with the set ids.
    TGroupingInfo grouping;
    QString groupBy;
    QString defaultOrder;
    if (!select.GroupBy.empty()) {
        BuildGrouping(select, scope, grouping, groupBy, defaultOrder);
        if (grouping.SetCount > 1) {
            QStringList ids;
            for (int i = 0; i < grouping.SetCount; ++i) {
                ids << QStringLiteral("SELECT %1 AS brv_gid").arg(i);
            }
            const QString sets = QStringLiteral("(%1) AS brv_g").arg(ids.join(QStringLiteral(" UNION ALL ")));
            from = from.isEmpty() ? sets : from + QStringLiteral(" CROSS JOIN ") + sets;
        }
        scope.Grouping = &grouping;
        scope.GroupingSets = &grouping;
    }

    scope.RownumSql = QStringLiteral("row_number() OVER ()");
    QStringList items;
    SelectItems(select, scope, items, result.Columns, positionalNames || fetchWindow);
    if (FRecursive != nullptr && (&select == FRecursive->Anchor || &select == FRecursive->Step)) {
        RecursiveClauseItems(select, result.Columns, items, whereSql);
    }
    QString window;
    if (fetchWindow && select.Distinct) {
        // The row numbers would make every row distinct.
        Fail(3001, QStringLiteral("unimplemented feature"), select.Offset);
    }
    if (fetchWindow) {
        // FETCH FIRST n PERCENT / WITH TIES: number the rows in the query's order, then keep the
        // wanted ones in an outer query.
        QStringList exprs;
        for (const QString &item : items) {
            exprs << item.left(int(item.lastIndexOf(QStringLiteral(" AS "))));
        }
        const QString keys = OrderBy(select.OrderBy, scope, result.Columns, false, &exprs).trimmed();
        const QString orderKeys = keys.isEmpty() ? QStringLiteral("ORDER BY 1") : keys;
        window = QStringLiteral(", row_number() OVER (%1) AS brv_rn, count(*) OVER () AS brv_cnt, rank() OVER (%1) AS brv_rk")
                     .arg(orderKeys);
    }
    QString sql = QStringLiteral("SELECT ") + (select.Distinct ? QStringLiteral("DISTINCT ") : QString())
                  + items.join(QStringLiteral(", ")) + window;
    if (!from.isEmpty()) {
        sql += QStringLiteral(" FROM ") + from;
    }
    sql += whereSql;
    sql += groupBy;
    if (select.Having) {
        sql += QStringLiteral(" HAVING ") + Expr(*select.Having, scope).Sql;
    }
    if (fetchWindow) {
        scope.Grouping = nullptr;
        const QString offset = select.OffsetRows ? QStringLiteral("max(0, %1)").arg(Expr(*select.OffsetRows, scope).Sql)
                                                 : QStringLiteral("0");
        QString count = select.Fetch->Count ? Expr(*select.Fetch->Count, scope).Sql : QStringLiteral("1");
        if (select.Fetch->Percent) {
            count = QStringLiteral("CAST(ceil(max(0, %1) * brv_cnt / 100.0) AS INTEGER)").arg(count);
        }
        QStringList outer;
        for (size_t i = 0; i < result.Columns.size(); ++i) {
            outer << QStringLiteral("brv_%1 AS %2").arg(i + 1).arg(positionalNames ? QStringLiteral("brv_%1").arg(i + 1)
                                                                                     : SqlIdent(result.Columns[i].Name));
        }
        QString keep = QStringLiteral("brv_rn > %1 AND brv_rn <= %1 + %2").arg(offset, count);
        if (select.Fetch->WithTies) {
            sql = QStringLiteral("SELECT *, max(CASE WHEN brv_rn = %1 + %2 THEN brv_rk END) OVER () AS brv_lrk FROM (%3)")
                      .arg(offset, count, sql);
            keep = QStringLiteral("brv_rn > %1 AND (brv_rn <= %1 + %2 OR brv_rk <= brv_lrk)").arg(offset, count);
        }
        result.Sql = QStringLiteral("SELECT %1 FROM (%2) WHERE %3 ORDER BY brv_rn")
                         .arg(outer.join(QStringLiteral(", ")), sql, keep);
        return result;
    }
    QStringList aliases;
    QStringList aliasedExprs;
    for (const QString &item : items) {
        const int as = int(item.lastIndexOf(QStringLiteral(" AS ")));
        aliases << (as >= 0 ? item.mid(as + 4) : QString());
        aliasedExprs << (as >= 0 ? item.left(as) : item);
    }
    const QString order = OrderBy(select.OrderBy, scope, result.Columns, false, nullptr, &aliases, &aliasedExprs);
    const QString body = sql;
    sql += order.isEmpty() ? defaultOrder : order;
    scope.Grouping = nullptr;
    const QString limit = LimitClause(select, scope, rownumLimit);
    sql += limit;
    if (select.ForUpdate) {
        result.ForUpdate = true;
        result.NoWait = select.ForUpdate->Wait == TLockWait::lwNowait
                        || (select.ForUpdate->Wait == TLockWait::lwWait && select.ForUpdate->WaitSeconds);
        // the order matters only to which rows a limit keeps (and may name the select list)
        ForUpdateLocks(*select.ForUpdate, scope, limit.isEmpty() ? body : sql,
                       QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")), result);
        result.LockLater = result.LockLater && limit.isEmpty();
    }
    result.Sql = sql;
    return result;
}

void TTranslator::ForUpdateLocks(const TForUpdateClause &clause, const TScope &scope,
                                 const QString &sql, const QString &head, TQuery &result)
{
    // The rows of the tables OF names (every table of the FROM without it), found by the query's
    // own FROM, WHERE, ORDER BY and limit: its select list is swapped for their row ids.
    const auto named = [&clause](const TItem &item) {
        if (clause.Of.empty()) {
            return true;
        }
        for (const auto &of : clause.Of) {
            if (of->Parts.size() >= 2) {
                if (of->Parts[of->Parts.size() - 2].Name == item.Name) {
                    return true;
                }
                continue;
            }
            if (!of->Parts.empty() &&
                std::any_of(item.Columns.begin(), item.Columns.end(),
                            [&of](const TColumn &c) { return c.Name == of->Parts.back().Name; })) {
                return true;
            }
        }
        return false;
    };
    QStringList ids;
    for (const TItem &item : scope.Items) {
        if (item.HasRowid && !item.DerivedRid && !item.SqliteTable.isEmpty() && named(item)) {
            ids << RowidSql(item);
            result.LockTables << item.SqliteTable;
        }
    }
    if (ids.isEmpty() || !sql.startsWith(head)) {
        result.LockTables.clear();
        return;
    }
    result.LockSql =
        QStringLiteral("SELECT ") + ids.join(QStringLiteral(", ")) + sql.mid(head.size());
    // Whether the row ids may be read later in the transaction and still be the rows locked at
    // the open: only when the query reads its one table alone (the session's own changes to that
    // table are held anyway, but not a change to another table a join or subquery reads), with
    // nothing whose value changes from one call to the next (the clock, a sequence, PL/SQL), and
    // no limit (which rows a limit keeps can change with any insert).
    static const char *const kChanging[] = {
        "ora_sys",  "ora_current", "ora_local",   "random",         "brv_pl",
        "brv_pipe", "brv_nextval", "brv_currval", "brv_cursor_arg", "brv_deref"};
    result.LockLater = scope.Items.size() == 1 && result.LockTables.size() == 1 &&
                       result.LockSql.count(QLatin1String("SELECT"), Qt::CaseInsensitive) == 1;
    for (const char *name : kChanging) {
        if (result.LockSql.contains(QLatin1String(name), Qt::CaseInsensitive)) {
            result.LockLater = false;
        }
    }
}

TTranslator::TQuery TTranslator::HierarchicalSelect(const TSelectNode &select, TScope *parent, bool positionalNames)
{
    if (select.ForUpdate) {
        Fail(1786, QStringLiteral("FOR UPDATE of this query expression is not allowed"), select.Offset);
    }
    // ROWNUM limits the rows in the order the hierarchy yields them; other conditions of a
    // join are applied before the hierarchy is built, the rest after it.
    std::vector<const TExprNode *> conjuncts;
    SplitConjuncts(select.Where.get(), conjuncts);
    QString rownumLimit;
    {
        TScope limitScope;
        limitScope.Parent = parent;
        std::vector<const TExprNode *> kept;
        for (const TExprNode *c : conjuncts) {
            if (!RownumLimit(*c, limitScope, rownumLimit)) {
                kept.push_back(c);
            }
        }
        conjuncts = kept;
    }
    std::vector<const TExprNode *> post;
    TScope anchorScope;
    anchorScope.Parent = parent;
    TScope stepScope;
    stepScope.Parent = parent;
    QString anchorFrom, stepFrom, anchorRid, stepRid, sourceCte;
    bool hasRid = false;
    // Makes a copy of the joined source's items reading from alias.
    std::vector<TItem> joinItems;
    const auto sourceItems = [&](const QString &alias) {
        std::vector<TItem> items = joinItems;
        int k = 0;
        for (TItem &item : items) {
            item.SqlAlias = alias;
            item.HasRowid = false;
            for (TColumn &c : item.Columns) {
                c.Sql = alias + QStringLiteral(".brv_j%1").arg(++k);
            }
        }
        return items;
    };
    const bool single = select.From.size() == 1 && !select.From[0]->Is(TNodeKind::nkJoin);
    if (single) {
        anchorFrom = FromItem(*select.From[0], anchorScope);
        stepFrom = FromItem(*select.From[0], stepScope);
        const TItem &a = anchorScope.Items[0];
        const TItem &s = stepScope.Items[0];
        hasRid = a.HasRowid;
        anchorRid = hasRid ? RowidSql(a) : QStringLiteral("0");
        stepRid = hasRid ? RowidSql(s) : QStringLiteral("0");
        post = conjuncts;
    } else {
        TScope joinScope;
        joinScope.Parent = parent;
        std::vector<const TExprNode *> rest;
        const QString from = JoinedFrom(select.From, conjuncts, joinScope, rest);
        QStringList joins;
        for (const TExprNode *c : rest) {
            const QString sql = Expr(*c, joinScope).Sql;
            int tables = 0;
            for (const TItem &item : joinScope.Items) {
                const QRegularExpression use(QStringLiteral("\\b%1\\.").arg(QRegularExpression::escape(item.SqlAlias)));
                tables += sql.contains(use) ? 1 : 0;
            }
            if (tables >= 2) {
                joins << sql;
            } else {
                post.push_back(c);
            }
        }
        QStringList columns, rids;
        int k = 0;
        for (const TItem &item : joinScope.Items) {
            for (const TColumn &c : item.Columns) {
                columns << c.Sql + QStringLiteral(" AS brv_j%1").arg(++k);
            }
            if (item.HasRowid) {
                rids << RowidSql(item);
            }
        }
        hasRid = !rids.isEmpty();
        columns << (hasRid ? rids.join(QStringLiteral(" || ',' || ")) : QStringLiteral("0")) + QStringLiteral(" AS brv_jrid");
        sourceCte = QStringLiteral("brv_src AS (SELECT %1 FROM %2%3), ")
                        .arg(columns.join(QStringLiteral(", ")), from,
                             joins.isEmpty() ? QString() : QStringLiteral(" WHERE ") + joins.join(QStringLiteral(" AND ")));
        joinItems = joinScope.Items;
        const QString a = QStringLiteral("t%1").arg(++FAliasCounter);
        const QString s = QStringLiteral("t%1").arg(++FAliasCounter);
        anchorScope.Items = sourceItems(a);
        stepScope.Items = sourceItems(s);
        anchorFrom = QStringLiteral("brv_src AS ") + a;
        stepFrom = QStringLiteral("brv_src AS ") + s;
        anchorRid = a + QStringLiteral(".brv_jrid");
        stepRid = s + QStringLiteral(".brv_jrid");
    }

    // The CTE carries every source column under brv_c<i>, plus the row id for cycle checks.
    QStringList anchorCols, stepCols;
    std::vector<TItem> prior = anchorScope.Items;
    std::vector<TItem> outerItems = anchorScope.Items;
    int k = 0;
    for (size_t it = 0; it < anchorScope.Items.size(); ++it) {
        prior[it].SqlAlias = QStringLiteral("brv_p");
        prior[it].DerivedRid = true;
        outerItems[it].SqlAlias = QStringLiteral("brv_h");
        outerItems[it].DerivedRid = true;
        for (size_t i = 0; i < anchorScope.Items[it].Columns.size(); ++i) {
            const QString name = QStringLiteral("brv_c%1").arg(++k);
            anchorCols << anchorScope.Items[it].Columns[i].Sql + QStringLiteral(" AS ") + name;
            stepCols << stepScope.Items[it].Columns[i].Sql;
            prior[it].Columns[i].Sql = QStringLiteral("brv_p.") + name;
            outerItems[it].Columns[i].Sql = QStringLiteral("brv_h.") + name;
        }
    }
    if (hasRid) {
        anchorCols << anchorRid + QStringLiteral(" AS \"$rid\"");
        stepCols << stepRid;
    }

    // SYS_CONNECT_BY_PATH and CONNECT_BY_ROOT are carried down the tree as extra columns.
    std::map<const TNode *, QString> carried;
    const auto collect = [&](const TExprNode *root) {
        WalkExpr(root, [&](const TExprNode &n) {
            const auto *call = n.As<TFunctionCallExpr>();
            const auto *unary = n.As<TUnaryExpr>();
            if (call && call->FunctionName() == QLatin1String("SYS_CONNECT_BY_PATH") && call->Args.size() == 2) {
                const QString name = QStringLiteral("brv_x%1").arg(carried.size() + 1);
                const QString a = Expr(*call->Args[0].Value, anchorScope).Sql;
                const QString s = Expr(*call->Args[0].Value, stepScope).Sql;
                const QString sep = Expr(*call->Args[1].Value, anchorScope).Sql;
                anchorCols << QStringLiteral("coalesce(%1, '') || coalesce(%2, '') AS %3").arg(sep, a, name);
                stepCols << QStringLiteral("brv_p.%1 || coalesce(%2, '') || coalesce(%3, '')").arg(name, sep, s);
                carried[&n] = QStringLiteral("brv_h.") + name;
            } else if (unary && unary->Op == TUnaryOp::uoConnectByRoot) {
                const QString name = QStringLiteral("brv_x%1").arg(carried.size() + 1);
                anchorCols << Expr(*unary->Operand, anchorScope).Sql + QStringLiteral(" AS ") + name;
                stepCols << QStringLiteral("brv_p.") + name;
                carried[&n] = QStringLiteral("brv_h.") + name;
            }
        });
    };
    for (const TSelectItem &item : select.Items) {
        collect(item.Expr.get());
    }
    for (const TExprNode *c : post) {
        collect(c);
    }
    for (const TOrderItem &o : select.OrderBy) {
        collect(o.Expr.get());
    }

    // CONNECT BY: PRIOR refers to the parent row (brv_p), other columns to the child.
    TScope connectScope;
    connectScope.Parent = parent;
    connectScope.Items = stepScope.Items;
    connectScope.PriorItems = &prior;
    connectScope.LevelSql = QStringLiteral("(brv_p.brv_level + 1)");
    const QString connect = Expr(*select.ConnectBy, connectScope).Sql;
    QString start = QStringLiteral("1");
    if (select.StartWith) {
        anchorScope.LevelSql = QStringLiteral("1");
        start = Expr(*select.StartWith, anchorScope).Sql;
    }
    // Without PRIOR there is no parent-child relation to cycle on (CONNECT BY LEVEL <= n).
    bool hasPrior = false;
    WalkExpr(select.ConnectBy.get(), [&](const TExprNode &n) {
        if (const auto *u = n.As<TUnaryExpr>(); u != nullptr && u->Op == TUnaryOp::uoPrior) {
            hasPrior = true;
        }
    });
    QString cycle = hasPrior ? QStringLiteral("brv_p.brv_level < 100000") : QStringLiteral("1");
    if (hasRid && hasPrior) {
        cycle = QStringLiteral("instr(brv_p.brv_trail, '/' || %1 || '/') = 0").arg(stepRid);
        if (!select.NoCycle) {
            // Without NOCYCLE a loop is an error; it is tested only on rows that are children.
            cycle = QStringLiteral("(CASE WHEN %1 THEN brv_connect_loop(%2) ELSE 0 END)").arg(connect, cycle);
        }
    }
    QString siblings;
    if (select.OrderSiblings && !select.OrderBy.empty()) {
        QStringList keys;
        TScope keyScope;
        keyScope.Items = outerItems;
        for (TItem &item : keyScope.Items) {
            for (TColumn &c : item.Columns) {
                c.Sql = c.Sql.mid(6); // brv_h.brv_cN -> brv_cN
            }
        }
        for (const TOrderItem &o : select.OrderBy) {
            keys << Expr(*o.Expr, keyScope).Sql + (o.Desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
        siblings = QStringLiteral(", ") + keys.join(QStringLiteral(", "));
    }
    // The trail of row ids serves the cycle test only: without one it is not built (a chain of
    // CONNECT BY LEVEL <= n would copy a growing text on every level).
    const QString stepTrail = hasRid && hasPrior ? QStringLiteral("brv_p.brv_trail || %1 || '/'").arg(stepRid) : QStringLiteral("''");
    const QString cte =
        QStringLiteral("%10brv_tree AS (SELECT %1, 1 AS brv_level, '/' || %2 || '/' AS brv_trail FROM %3 WHERE %4 "
                       "UNION ALL SELECT %5, brv_p.brv_level + 1, %6 FROM %7 JOIN brv_tree brv_p "
                       "ON %8 WHERE %9 ORDER BY brv_level DESC")
            .arg(anchorCols.join(QStringLiteral(", ")), anchorRid, anchorFrom, start, stepCols.join(QStringLiteral(", ")),
                 stepTrail, stepFrom, connect, cycle, sourceCte)
        + siblings + QLatin1Char(')');

    // The outer query reads the tree.
    TScope scope;
    scope.Parent = parent;
    if (single && hasRid) {
        outerItems[0].HasRowid = true;
    }
    scope.Items = outerItems;
    scope.LevelSql = QStringLiteral("brv_h.brv_level");
    scope.RownumSql = QStringLiteral("row_number() OVER ()");

    // CONNECT_BY_ISLEAF: no row is a child of this one; CONNECT_BY_ISCYCLE: a child of this row
    // is also its ancestor (only with NOCYCLE).
    bool wantLeaf = false, wantCycle = false;
    const auto lookFor = [&](const TExprNode *root) {
        WalkExpr(root, [&](const TExprNode &n) {
            if (const auto *ref = n.As<TColumnRefExpr>()) {
                wantLeaf = wantLeaf || ref->Pseudo == TPseudoColumn::pcConnectByIsLeaf;
                if (ref->Pseudo == TPseudoColumn::pcConnectByIsCycle) {
                    if (!select.NoCycle) {
                        Fail(30930, QStringLiteral("NOCYCLE keyword is required with CONNECT_BY_ISCYCLE pseudocolumn"), ref->Offset);
                    }
                    wantCycle = true;
                }
            }
        });
    };
    for (const TSelectItem &item : select.Items) {
        lookFor(item.Expr.get());
    }
    for (const TExprNode *c : post) {
        lookFor(c);
    }
    for (const TOrderItem &o : select.OrderBy) {
        lookFor(o.Expr.get());
    }
    if (wantLeaf || wantCycle) {
        TScope childScope;
        childScope.Parent = parent;
        QString childFrom, childRid;
        if (single) {
            childFrom = FromItem(*select.From[0], childScope);
            childRid = hasRid ? RowidSql(childScope.Items[0]) : QString();
        } else {
            const QString c = QStringLiteral("t%1").arg(++FAliasCounter);
            childScope.Items = sourceItems(c);
            childFrom = QStringLiteral("brv_src AS ") + c;
            childRid = hasRid ? c + QStringLiteral(".brv_jrid") : QString();
        }
        childScope.PriorItems = &outerItems;
        childScope.LevelSql = QStringLiteral("(brv_h.brv_level + 1)");
        const QString child = Expr(*select.ConnectBy, childScope).Sql;
        scope.IsLeafSql = QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2) THEN 0 ELSE 1 END)").arg(childFrom, child);
        scope.IsCycleSql = childRid.isEmpty() || !hasPrior
                               ? QStringLiteral("0")
                               : QStringLiteral("(CASE WHEN EXISTS (SELECT 1 FROM %1 WHERE %2 AND instr(brv_h.brv_trail, '/' || %3 || '/') > 0) "
                                                "THEN 1 ELSE 0 END)")
                                     .arg(childFrom, child, childRid);
    }

    TQuery result;
    QStringList items;
    FCarried = &carried;
    SelectItems(select, scope, items, result.Columns, positionalNames);
    QString where;
    if (!post.empty()) {
        QStringList conditions;
        for (const TExprNode *c : post) {
            conditions << Expr(*c, scope).Sql;
        }
        where = QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    QString source = QStringLiteral("brv_tree AS brv_h");
    if (!rownumLimit.isEmpty()) {
        source = QStringLiteral("(SELECT * FROM brv_tree AS brv_h%1 LIMIT max(0, %2) OFFSET 0) AS brv_h").arg(where, rownumLimit);
        where.clear();
    }
    QString sql = QStringLiteral("WITH RECURSIVE %1 SELECT %2 FROM %3%4").arg(cte, items.join(QStringLiteral(", ")), source, where);
    if (!select.OrderSiblings) {
        sql += OrderBy(select.OrderBy, scope, result.Columns, false);
    }
    FCarried = nullptr;
    sql += LimitClause(select, scope, {});
    result.Sql = sql;
    return result;
}
} // namespace engine
