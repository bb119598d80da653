// INSERT, UPDATE and DELETE through a join (a view's or an inline view's): the one table whose
// rows the join keeps one for one (a key-preserved table) takes the change.

#include "engine/translate/Translator.h"

#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/SqliteUtil.h"

#include <algorithm>
#include <map>

namespace engine {

namespace {

// The tables of a FROM clause of inner joins and comma-separated items, with their ON conditions;
// false for anything else (an outer join, USING, NATURAL, a subquery, a table function).
bool FlattenJoin(const TTableRef &ref, std::vector<const TTableNameRef *> &tables, std::vector<const TExprNode *> &conditions)
{
    if (const auto *name = ref.As<TTableNameRef>()) {
        if (name->Partition) {
            return false;
        }
        tables.push_back(name);
        return true;
    }
    const auto *join = ref.As<TJoinRef>();
    if (join == nullptr || (join->JoinKind != TJoinKind::jkInner && join->JoinKind != TJoinKind::jkCross) || join->Natural
        || !join->Using.empty() || !join->LeftPartitionBy.empty() || !join->RightPartitionBy.empty()) {
        return false;
    }
    if (join->On) {
        conditions.push_back(join->On.get());
    }
    return FlattenJoin(*join->Left, tables, conditions) && FlattenJoin(*join->Right, tables, conditions);
}

void Conjuncts(const TExprNode *node, std::vector<const TExprNode *> &out)
{
    if (node == nullptr) {
        return;
    }
    if (const auto *b = node->As<TBinaryExpr>(); b != nullptr && b->Op == TBinaryOp::boAnd) {
        Conjuncts(b->Left.get(), out);
        Conjuncts(b->Right.get(), out);
        return;
    }
    out.push_back(node);
}

bool HasColumnRef(const TExprNode *node)
{
    bool found = false;
    VisitTree(node, [&](const TNode *n) { found = found || n->Is(TNodeKind::nkColumnRef); });
    return found;
}

} // namespace

TTranslator::TViewTarget TTranslator::JoinTarget(const TSelectNode &select, const QString *viewOwner, const QString &privilege,
                                                 const QStringList *written, int offset)
{
    const auto notPreserved = [&]() {
        if (written == nullptr) {
            Fail(1752, QStringLiteral("cannot delete from view without exactly one key-preserved table"), offset);
        }
        Fail(1779, QStringLiteral("cannot modify a column which maps to a non key-preserved table"), offset);
    };
    std::vector<const TTableNameRef *> refs;
    std::vector<const TExprNode *> onConditions;
    for (const TTableRefPtr &from : select.From) {
        if (!FlattenJoin(*from, refs, onConditions)) {
            notPreserved();
        }
    }
    // an old-style outer join (+) keeps rows of one side that match nothing
    bool outer = false;
    VisitTree(select.Where.get(), [&](const TNode *n) {
        const auto *ref = n->As<TColumnRefExpr>();
        outer = outer || (ref != nullptr && ref->OuterJoin);
    });
    if (outer) {
        notPreserved();
    }

    // The tables, each as the query names it: a view's text in its owner's names, an inline
    // view's in the statement's (read there; the table written is checked below).
    TCatalog cat(FSession.Conn);
    std::vector<TResolved> objects;
    TScope scope;
    for (const TTableNameRef *ref : refs) {
        TResolved object;
        if (viewOwner != nullptr) {
            const QString owner = ref->Name.Schema.IsEmpty() ? *viewOwner : ref->Name.Schema.Name;
            const auto found = cat.FindObject(owner, ref->Name.Name.Name);
            if (found) {
                object = {found->ObjectId, found->Owner, found->Name, found->Type, found->SqliteName};
            }
        } else {
            object = ResolveObject(ref->Name, QStringLiteral("SELECT"));
        }
        if (object.Type != QLatin1String("TABLE")) {
            Fail(1732, QStringLiteral("data manipulation operation not legal on this view"), offset);
        }
        objects.push_back(object);
        scope.Items.push_back(TableItem(object, ref->Alias.Name));
    }
    const size_t count = refs.size();
    // which table a plain column reference of the query reads, and which of its columns
    const auto columnOf = [&](const QString &sql) -> std::pair<int, QString> {
        for (size_t t = 0; t < count; ++t) {
            for (const TColumn &c : scope.Items[t].Columns) {
                if (c.Sql == sql) {
                    return {int(t), c.Name};
                }
            }
        }
        return {-1, QString()};
    };

    // The view's columns: per column, the table and column it is, or none for an expression.
    std::vector<TColumn> columns;
    std::vector<std::pair<int, QString>> origin;
    for (const TSelectItem &item : select.Items) {
        const auto *ref = item.Expr->As<TColumnRefExpr>();
        if (ref != nullptr && ref->Star) {
            const QString qualifier = ref->Parts.empty() ? QString() : ref->Parts.back().Name;
            for (size_t t = 0; t < count; ++t) {
                if (!qualifier.isEmpty() && scope.Items[t].Name != qualifier) {
                    continue;
                }
                for (const TColumn &c : scope.Items[t].Columns) {
                    if (c.InStar()) {
                        columns.push_back(c);
                        origin.push_back({int(t), c.Name});
                    }
                }
            }
            continue;
        }
        const TExpr e = Expr(*item.Expr, scope);
        const bool plain = ref != nullptr && ref->Pseudo == TPseudoColumn::pcNone && !ref->Parts.empty();
        const QString name = !item.Alias.IsEmpty() ? item.Alias.Name : plain ? ref->Parts.back().Name : HeadingOf(*item.Expr);
        columns.push_back({name, e.Sql, e.Type, e.Nullable});
        origin.push_back(plain ? columnOf(e.Sql) : std::pair<int, QString>{-1, QString()});
        if (plain && origin.back().first >= 0) {
            for (const TColumn &c : scope.Items[size_t(origin.back().first)].Columns) {
                if (c.Name == origin.back().second) {
                    columns.back().Virtual = c.Virtual;
                }
            }
        }
    }

    // Equalities of the join's conditions: a table's column to a constant, or to another's column.
    struct TEquality {
        int Table = -1;
        QString Column;
        int OtherTable = -1;  // -1: a constant
    };
    std::vector<TEquality> equalities;
    std::vector<const TExprNode *> conjuncts;
    for (const TExprNode *c : onConditions) {
        Conjuncts(c, conjuncts);
    }
    Conjuncts(select.Where.get(), conjuncts);
    for (const TExprNode *c : conjuncts) {
        const auto *eq = c->As<TBinaryExpr>();
        if (eq == nullptr || eq->Op != TBinaryOp::boEq) {
            continue;
        }
        const auto side = [&](const TExprNode *node) -> std::pair<int, QString> {
            if (!HasColumnRef(node)) {
                return {-1, QStringLiteral("*")};  // a constant
            }
            const auto *ref = node->As<TColumnRefExpr>();
            if (ref == nullptr || ref->Pseudo != TPseudoColumn::pcNone) {
                return {-1, QString()};
            }
            return columnOf(Expr(*node, scope).Sql);
        };
        const auto left = side(eq->Left.get());
        const auto right = side(eq->Right.get());
        if (left.first >= 0 && (right.first >= 0 || right.second == QLatin1String("*"))) {
            equalities.push_back({left.first, left.second, right.first});
        }
        if (right.first >= 0 && (left.first >= 0 || left.second == QLatin1String("*"))) {
            equalities.push_back({right.first, right.second, left.first});
        }
    }

    // The unique keys of each table: its primary key and unique constraints, its unique indexes.
    std::vector<std::vector<QStringList>> keys(count);
    for (size_t t = 0; t < count; ++t) {
        std::map<long long, QStringList> byKey;
        TSqlStmt stmt(FSession.Conn, QStringLiteral("SELECT c.con_id, cc.column_name FROM brv_constraints c JOIN brv_cons_columns cc "
                                                    "ON cc.con_id = c.con_id WHERE c.obj_id = ?1 AND c.constraint_type IN ('P', 'U') "
                                                    "UNION ALL SELECT -i.obj_id, ic.column_name FROM brv_indexes i JOIN brv_ind_columns ic "
                                                    "ON ic.obj_id = i.obj_id WHERE i.table_obj_id = ?1 AND i.uniqueness = 'UNIQUE' "
                                                    "AND ic.column_expression IS NULL"));
        stmt.Bind(1, objects[t].ObjectId);
        while (stmt.Step()) {
            byKey[stmt.Int(0)] << stmt.Text(1);
        }
        for (const auto &entry : byKey) {
            keys[t].push_back(entry.second);
        }
    }
    // A table is key-preserved when every other table is joined to it by a whole unique key,
    // directly or through tables that are: then each of its rows is in the join at most once.
    const auto preserved = [&](size_t table) {
        std::vector<bool> reached(count, false);
        reached[table] = true;
        for (bool grew = true; grew;) {
            grew = false;
            for (size_t u = 0; u < count; ++u) {
                if (reached[u]) {
                    continue;
                }
                for (const QStringList &key : keys[u]) {
                    bool bound = !key.isEmpty();
                    for (const QString &column : key) {
                        bool found = false;
                        for (const TEquality &e : equalities) {
                            found = found || (e.Table == int(u) && e.Column == column && (e.OtherTable < 0 || reached[size_t(e.OtherTable)]));
                        }
                        bound = bound && found;
                    }
                    if (bound) {
                        reached[u] = true;
                        grew = true;
                        break;
                    }
                }
            }
        }
        return std::all_of(reached.begin(), reached.end(), [](bool r) { return r; });
    };

    // The table written: for DELETE the one key-preserved table (it may be named more than once),
    // for UPDATE and INSERT the one the columns written belong to, which must be key-preserved.
    int target = -1;
    if (written == nullptr) {
        for (size_t t = 0; t < count; ++t) {
            if (!preserved(t)) {
                continue;
            }
            if (target >= 0 && objects[size_t(target)].ObjectId != objects[t].ObjectId) {
                notPreserved();
            }
            if (target < 0) {
                target = int(t);
            }
        }
    } else {
        const bool all = written->contains(QStringLiteral("*"));
        for (size_t i = 0; i < columns.size(); ++i) {
            if (origin[i].first < 0 || (!all && !written->contains(columns[i].Name) && !written->contains(QStringLiteral("#%1").arg(i)))) {
                continue;
            }
            if (target >= 0 && target != origin[i].first) {
                Fail(1776, QStringLiteral("cannot modify more than one base table through a join view"), offset);
            }
            target = origin[i].first;
        }
        if (target < 0) {
            // only computed columns are written: they refuse it themselves
            for (size_t t = 0; t < count && target < 0; ++t) {
                target = preserved(t) ? int(t) : -1;
            }
        }
        if (target >= 0 && !preserved(size_t(target))) {
            notPreserved();
        }
    }
    if (target < 0) {
        notPreserved();
    }
    if (viewOwner == nullptr) {
        CheckObjectPrivilege(FSession, objects[size_t(target)].ObjectId, objects[size_t(target)].Owner, privilege, refs[size_t(target)]->Offset);
    }

    TViewTarget out;
    out.Base = objects[size_t(target)];
    const TItem &targetItem = scope.Items[size_t(target)];
    for (size_t i = 0; i < columns.size(); ++i) {
        out.Order << columns[i].Name;
        if (origin[i].first == target) {
            out.BaseColumns[columns[i].Name] = origin[i].second;
            if (origin[i].second == targetItem.RowidKey && out.Item.RowidKey.isEmpty()) {
                out.Item.RowidKey = columns[i].Name;
            }
        } else if (origin[i].first >= 0) {
            out.Joined << columns[i].Name;
        } else {
            out.Virtual << columns[i].Name;
        }
    }
    QStringList from;
    for (size_t t = 0; t < count; ++t) {
        if (int(t) != target) {
            from << QStringLiteral("%1 AS %2").arg(SqlIdent(objects[t].SqliteName), scope.Items[t].SqlAlias);
        }
    }
    out.JoinFrom = from.join(QStringLiteral(", "));
    QStringList where;
    for (const TExprNode *c : onConditions) {
        where << QLatin1Char('(') + Expr(*c, scope).Sql + QLatin1Char(')');
    }
    if (select.Where) {
        where << QLatin1Char('(') + Expr(*select.Where, scope).Sql + QLatin1Char(')');
    }
    out.Where = where.join(QStringLiteral(" AND "));
    out.BaseItem = targetItem;
    out.Item.ObjectId = out.Base.ObjectId;
    out.Item.HasRowid = true;
    out.Item.SqlAlias = targetItem.SqlAlias;
    out.Item.SqliteTable = targetItem.SqliteTable;
    out.Item.Columns = columns;
    return out;
}

} // namespace engine
