// Recursive WITH's SEARCH DEPTH | BREADTH FIRST and CYCLE clauses.

#include "engine/translate/Translator.h"

#include "engine/storage/SqliteUtil.h"
#include "engine/translate/TranslatorUtil.h"

namespace engine {

// A recursive WITH with SEARCH or CYCLE: the rows are made by an inner WITH whose rows carry
// hidden columns, the path of search keys from the root ("BRV$SPATH", with the depth "BRV$DEPTH")
// and the cycle keys of the row's ancestors ("BRV$CPATH", and the mark); the WITH's own name
// then numbers the rows in the path's order into the SEARCH column. columns gets the WITH's
// columns as the query sees them.
QString TTranslator::RecursiveWith(const TCommonTableExpr &cte, TScope *parent, std::vector<TColumn> &columns)
{
    const auto *set = cte.Query->As<TSetOperationNode>();
    if (set == nullptr || set->Op != TSetOp::soUnionAll || !set->Left->Is(TNodeKind::nkSelect) ||
        !set->Right->Is(TNodeKind::nkSelect)) {
        Fail(32040, QStringLiteral("recursive WITH clause must use a UNION ALL operation"), cte.Query->Offset);
    }
    if (cte.Columns.empty()) {
        Fail(32039, QStringLiteral("recursive WITH clause must have column alias list"), cte.Offset);
    }
    TRecursiveClauses clauses;
    clauses.Cte = &cte;
    clauses.Anchor = set->Left->As<TSelectNode>();
    clauses.Step = set->Right->As<TSelectNode>();
    const auto position = [&](const TIdent &name, int offset) {
        for (size_t i = 0; i < cte.Columns.size(); ++i) {
            if (cte.Columns[i].Name == name.Name) {
                return int(i);
            }
        }
        Fail(904, QStringLiteral("%1: invalid identifier").arg(QuoteOra(name.Name)), offset);
    };
    for (const TOrderItem &key : cte.SearchBy) {
        const auto *ref = key.Expr ? key.Expr->As<TColumnRefExpr>() : nullptr;
        if (ref == nullptr || ref->Parts.size() != 1 || ref->Star) {
            Fail(904, QStringLiteral("invalid identifier"), key.Offset);
        }
        const bool nullsFirst = key.Nulls == TNullsOrder::noFirst || (key.Nulls == TNullsOrder::noDefault && key.Desc);
        clauses.SearchKeys.push_back(position(ref->Parts.front(), ref->Offset) * 4 + (key.Desc ? 1 : 0) + (nullsFirst ? 2 : 0));
    }
    for (const TIdent &c : cte.CycleColumns) {
        clauses.CycleKeys.push_back(position(c, c.Offset));
    }
    const auto markNames = [&](const TIdent &name) {
        for (const TIdent &c : cte.Columns) {
            if (c.Name == name.Name) {
                Fail(957, QStringLiteral("duplicate column name"), name.Offset);
            }
        }
    };
    if (cte.HasSearch) {
        markNames(cte.SearchColumn);
    }
    TOraType markType = TOraType::Varchar2(1);
    if (!cte.CycleColumns.empty()) {
        markNames(cte.CycleMark);
        TScope none;
        none.Parent = parent;
        const TExpr value = Expr(*cte.CycleValue, none);
        const TExpr fallback = Expr(*cte.CycleDefault, none);
        clauses.MarkValue = value.Sql;
        clauses.MarkDefault = fallback.Sql;
        markType = TOraType::Varchar2(std::max(std::max(value.Type.Length, fallback.Type.Length), 1));
    }

    // the rows as the recursive blocks see them: the WITH's columns and the hidden ones
    const QString inner = QStringLiteral("brv_rw%1").arg(++FAliasCounter);
    std::vector<TColumn> seen;
    for (const TIdent &c : cte.Columns) {
        seen.push_back({c.Name, SqlIdent(c.Name), TOraType(), true});
    }
    QStringList hidden;
    if (cte.HasSearch) {
        hidden << QStringLiteral("BRV$DEPTH") << QStringLiteral("BRV$SPATH");
    }
    if (!cte.CycleColumns.empty()) {
        hidden << cte.CycleMark.Name << QStringLiteral("BRV$CPATH");
    }
    for (const QString &h : hidden) {
        TColumn c{h, SqlIdent(h), TOraType(), true};
        c.Hidden = true;
        seen.push_back(c);
    }
    FCtes[cte.Name.Name] = seen;
    FCteSqlNames[cte.Name.Name] = inner;
    TRecursiveClauses *outer = FRecursive;
    FRecursive = &clauses;
    TQuery body;
    try {
        body = Query(*cte.Query, parent);
    } catch (...) {
        FRecursive = outer;
        FCteSqlNames.erase(cte.Name.Name);
        throw;
    }
    FRecursive = outer;
    FCteSqlNames.erase(cte.Name.Name);

    QStringList innerNames;
    QStringList outerNames;
    QStringList outerItems;
    for (size_t i = 0; i < cte.Columns.size(); ++i) {
        const QString name = SqlIdent(cte.Columns[i].Name);
        innerNames << name;
        outerNames << name;
        outerItems << name;
        columns.push_back({cte.Columns[i].Name, name, i < body.Columns.size() ? body.Columns[i].Type : TOraType(),
                           i < body.Columns.size() ? body.Columns[i].Nullable : true});
    }
    for (const QString &h : hidden) {
        innerNames << SqlIdent(h);
    }
    if (cte.HasSearch) {
        outerNames << SqlIdent(cte.SearchColumn.Name);
        // breadth first: level by level, a level's rows in their parents' order, then by the keys
        outerItems << (cte.DepthFirst ? QStringLiteral("row_number() OVER (ORDER BY \"BRV$SPATH\")")
                                      : QStringLiteral("row_number() OVER (ORDER BY \"BRV$DEPTH\", \"BRV$SPATH\")"));
        columns.push_back({cte.SearchColumn.Name, SqlIdent(cte.SearchColumn.Name), TOraType::Number(), false});
    }
    if (!cte.CycleColumns.empty()) {
        outerNames << SqlIdent(cte.CycleMark.Name);
        outerItems << SqlIdent(cte.CycleMark.Name);
        columns.push_back({cte.CycleMark.Name, SqlIdent(cte.CycleMark.Name), markType, false});
    }
    return QStringLiteral("%1(%2) AS (%3), %4(%5) AS (SELECT %6 FROM %1)")
        .arg(inner, innerNames.join(QStringLiteral(", ")), body.Sql, SqlIdent(cte.Name.Name), outerNames.join(QStringLiteral(", ")),
             outerItems.join(QStringLiteral(", ")));
}

// The hidden columns of a recursive WITH's row (see RecursiveWith), added to the items of its
// anchor or recursive block; the recursive block does not go on from a row that closes a cycle.
void TTranslator::RecursiveClauseItems(const TSelectNode &select, const std::vector<TColumnInfo> &columns, QStringList &items,
                                       QString &whereSql)
{
    const TRecursiveClauses &rc = *FRecursive;
    const bool step = &select == rc.Step && !rc.ParentAlias.isEmpty();
    const QString parent = rc.ParentAlias + QLatin1Char('.');
    QStringList exprs;
    for (const QString &item : items) {
        const int as = int(item.lastIndexOf(QStringLiteral(" AS ")));
        exprs << (as >= 0 ? item.left(as) : item);
    }
    const auto key = [&](int pos, int flags) {
        if (pos >= exprs.size()) {
            Fail(32039, QStringLiteral("recursive WITH clause must have column alias list"), select.Offset);
        }
        const bool number = size_t(pos) < columns.size() && columns[size_t(pos)].Type.IsNumeric();
        return QStringLiteral("ora_search_key(%1, %2, %3)").arg(exprs[pos]).arg(number ? 1 : 0).arg(flags);
    };
    if (rc.Cte->HasSearch) {
        QStringList keys;
        for (int k : rc.SearchKeys) {
            keys << key(k / 4, k % 4);
        }
        // Siblings whose keys tie are told apart by the rest of their row (and, for rows alike in
        // every column, a random number), so that each one's subtree stays in one piece: two
        // parents with equal keys must not have their children's paths coincide. Each part is
        // self-delimiting, so no path is a prefix of another but its descendants'.
        QStringList tie;
        for (int i = 0; i < exprs.size(); ++i) {
            tie << key(i, 0);
        }
        tie << QStringLiteral("printf('%016X', random())");
        const QString own = keys.join(QStringLiteral(" || ")) + QStringLiteral(" || ") + tie.join(QStringLiteral(" || "));
        const QString depth = step ? parent + QStringLiteral("\"BRV$DEPTH\" + 1") : QStringLiteral("1");
        const QString path = step ? parent + QStringLiteral("\"BRV$SPATH\" || ") + own : own;
        items << depth + QStringLiteral(" AS \"BRV$DEPTH\"") << path + QStringLiteral(" AS \"BRV$SPATH\"");
    }
    if (!rc.CycleKeys.empty()) {
        QStringList keys;
        for (int k : rc.CycleKeys) {
            keys << key(k, 0);
        }
        const QString own = keys.join(QStringLiteral(" || "));
        const QString mark = SqlIdent(rc.Cte->CycleMark.Name);
        if (step) {
            items << QStringLiteral("CASE WHEN instr(%1\"BRV$CPATH\", '/' || %2 || '/') > 0 THEN %3 ELSE %4 END AS %5")
                         .arg(parent, own, rc.MarkValue, rc.MarkDefault, mark)
                  << QStringLiteral("%1\"BRV$CPATH\" || %2 || '/' AS \"BRV$CPATH\"").arg(parent, own);
            whereSql += (whereSql.isEmpty() ? QStringLiteral(" WHERE ") : QStringLiteral(" AND ")) +
                        QStringLiteral("%1%2 = %3").arg(parent, mark, rc.MarkDefault);
        } else {
            items << rc.MarkDefault + QStringLiteral(" AS ") + mark << QStringLiteral("'/' || %1 || '/' AS \"BRV$CPATH\"").arg(own);
        }
    }
}

} // namespace engine
