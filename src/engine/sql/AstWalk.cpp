// Generic walk over a node's direct children, for passes that look for something anywhere in a
// statement (binds, subqueries, column references, sequences) without a visitor per node kind.

#include "engine/sql/Ast.h"

namespace engine {

namespace {

using TChildFn = std::function<void(const TNode *)>;

void SqlWalkOne(const TNode *child, const TChildFn &fn)
{
    if (child) {
        fn(child);
    }
}

void SqlWalkList(const TExprList &list, const TChildFn &fn)
{
    for (const auto &e : list) {
        SqlWalkOne(e.get(), fn);
    }
}

void SqlWalkOrder(const TOrderList &list, const TChildFn &fn)
{
    for (const TOrderItem &o : list) {
        SqlWalkOne(o.Expr.get(), fn);
    }
}

void SqlWalkGrouping(const TGroupingElement &g, const TChildFn &fn)
{
    SqlWalkOne(g.Expr.get(), fn);
    for (const TGroupingElement &i : g.Items) {
        SqlWalkGrouping(i, fn);
    }
}

void SqlWalkQueryTail(const TQueryNode &q, const TChildFn &fn)
{
    SqlWalkOrder(q.OrderBy, fn);
    SqlWalkOne(q.OffsetRows.get(), fn);
    if (q.Fetch) {
        SqlWalkOne(q.Fetch->Count.get(), fn);
    }
    if (q.ForUpdate) {
        for (const auto &c : q.ForUpdate->Of) {
            SqlWalkOne(c.get(), fn);
        }
        SqlWalkOne(q.ForUpdate->WaitSeconds.get(), fn);
    }
}

void SqlWalkSets(const std::vector<TSetClause> &sets, const TChildFn &fn)
{
    for (const TSetClause &s : sets) {
        SqlWalkOne(s.Value.get(), fn);
    }
}

void SqlWalkReturning(const TReturningClause *r, const TChildFn &fn)
{
    if (r) {
        SqlWalkList(r->Exprs, fn);
        SqlWalkList(r->Into, fn);
    }
}

void SqlWalkColumns(const std::vector<TColumnDef> &cols, const std::vector<TConstraintDef> &constraints,
                    const TChildFn &fn)
{
    for (const TColumnDef &c : cols) {
        SqlWalkOne(c.Default.get(), fn);
        SqlWalkOne(c.VirtualExpr.get(), fn);
        for (const TConstraintDef &k : c.Constraints) {
            SqlWalkOne(k.Check.get(), fn);
        }
    }
    for (const TConstraintDef &k : constraints) {
        SqlWalkOne(k.Check.get(), fn);
    }
}

}  // namespace

void VisitChildren(const TNode *node, const std::function<void(const TNode *)> &fn)
{
    if (!node) {
        return;
    }
    switch (node->Kind) {
    case TNodeKind::nkLiteral:
    case TNodeKind::nkColumnRef:
    case TNodeKind::nkBind:
    case TNodeKind::nkDefault:
    case TNodeKind::nkTypeRef:
    case TNodeKind::nkTableName:
        return;
    case TNodeKind::nkUnary:
        SqlWalkOne(node->As<TUnaryExpr>()->Operand.get(), fn);
        return;
    case TNodeKind::nkBinary: {
        const auto *n = node->As<TBinaryExpr>();
        SqlWalkOne(n->Left.get(), fn);
        SqlWalkOne(n->Right.get(), fn);
        return;
    }
    case TNodeKind::nkIsNull:
        SqlWalkOne(node->As<TIsNullExpr>()->Operand.get(), fn);
        return;
    case TNodeKind::nkBetween: {
        const auto *n = node->As<TBetweenExpr>();
        SqlWalkOne(n->Operand.get(), fn);
        SqlWalkOne(n->Low.get(), fn);
        SqlWalkOne(n->High.get(), fn);
        return;
    }
    case TNodeKind::nkIn: {
        const auto *n = node->As<TInExpr>();
        SqlWalkOne(n->Left.get(), fn);
        SqlWalkList(n->List, fn);
        SqlWalkOne(n->Subquery.get(), fn);
        return;
    }
    case TNodeKind::nkLike: {
        const auto *n = node->As<TLikeExpr>();
        SqlWalkOne(n->Operand.get(), fn);
        SqlWalkOne(n->Pattern.get(), fn);
        SqlWalkOne(n->Escape.get(), fn);
        return;
    }
    case TNodeKind::nkExists:
        SqlWalkOne(node->As<TExistsExpr>()->Subquery.get(), fn);
        return;
    case TNodeKind::nkSubquery:
        SqlWalkOne(node->As<TSubqueryExpr>()->Query.get(), fn);
        return;
    case TNodeKind::nkQuantified: {
        const auto *n = node->As<TQuantifiedExpr>();
        SqlWalkOne(n->Left.get(), fn);
        SqlWalkList(n->List, fn);
        SqlWalkOne(n->Subquery.get(), fn);
        return;
    }
    case TNodeKind::nkRow:
        SqlWalkList(node->As<TRowExpr>()->Items, fn);
        return;
    case TNodeKind::nkFunctionCall: {
        const auto *n = node->As<TFunctionCallExpr>();
        SqlWalkOne(n->Object.get(), fn);
        for (const TFunctionArg &a : n->Args) {
            SqlWalkOne(a.Value.get(), fn);
        }
        SqlWalkOrder(n->WithinGroup, fn);
        SqlWalkOne(n->OverflowFiller.get(), fn);
        if (n->Json) {
            SqlWalkOne(n->Json->OnErrorValue.get(), fn);
            SqlWalkOne(n->Json->OnEmptyValue.get(), fn);
        }
        if (n->Xml) {
            SqlWalkOne(n->Xml->EvalName.get(), fn);
        }
        if (n->Keep) {
            SqlWalkOrder(n->Keep->OrderBy, fn);
        }
        if (n->Over) {
            SqlWalkList(n->Over->PartitionBy, fn);
            SqlWalkOrder(n->Over->OrderBy, fn);
            SqlWalkOne(n->Over->FrameStart.Value.get(), fn);
            SqlWalkOne(n->Over->FrameEnd.Value.get(), fn);
        }
        return;
    }
    case TNodeKind::nkCase: {
        const auto *n = node->As<TCaseExpr>();
        SqlWalkOne(n->Operand.get(), fn);
        for (const TCaseWhen &w : n->Whens) {
            SqlWalkOne(w.When.get(), fn);
            SqlWalkOne(w.Then.get(), fn);
        }
        SqlWalkOne(n->Else.get(), fn);
        return;
    }
    case TNodeKind::nkCast:
        SqlWalkOne(node->As<TCastExpr>()->Operand.get(), fn);
        return;
    case TNodeKind::nkExtract:
        SqlWalkOne(node->As<TExtractExpr>()->Operand.get(), fn);
        return;
    case TNodeKind::nkTrim: {
        const auto *n = node->As<TTrimExpr>();
        SqlWalkOne(n->TrimChar.get(), fn);
        SqlWalkOne(n->Operand.get(), fn);
        return;
    }
    case TNodeKind::nkSelect: {
        const auto *n = node->As<TSelectNode>();
        for (const TCommonTableExpr &c : n->With) {
            SqlWalkOne(c.Query.get(), fn);
        }
        for (const TSelectItem &i : n->Items) {
            SqlWalkOne(i.Expr.get(), fn);
        }
        SqlWalkList(n->Into, fn);
        for (const auto &t : n->From) {
            SqlWalkOne(t.get(), fn);
        }
        SqlWalkOne(n->Where.get(), fn);
        SqlWalkOne(n->StartWith.get(), fn);
        SqlWalkOne(n->ConnectBy.get(), fn);
        for (const TGroupingElement &g : n->GroupBy) {
            SqlWalkGrouping(g, fn);
        }
        SqlWalkOne(n->Having.get(), fn);
        SqlWalkQueryTail(*n, fn);
        return;
    }
    case TNodeKind::nkSetOperation: {
        const auto *n = node->As<TSetOperationNode>();
        for (const TCommonTableExpr &c : n->With) {
            SqlWalkOne(c.Query.get(), fn);
        }
        SqlWalkOne(n->Left.get(), fn);
        SqlWalkOne(n->Right.get(), fn);
        SqlWalkQueryTail(*n, fn);
        return;
    }
    case TNodeKind::nkDerivedTable:
        SqlWalkOne(node->As<TDerivedTableRef>()->Query.get(), fn);
        return;
    case TNodeKind::nkTableCollection:
        SqlWalkOne(node->As<TTableCollectionRef>()->Expr.get(), fn);
        return;
    case TNodeKind::nkJsonTable:
        SqlWalkOne(node->As<TJsonTableRef>()->Doc.get(), fn);
        return;
    case TNodeKind::nkXmlTable: {
        const auto *n = node->As<TXmlTableRef>();
        SqlWalkList(n->Passing, fn);
        for (const TXmlColumn &c : n->Columns) {
            SqlWalkOne(c.Default.get(), fn);
        }
        return;
    }
    case TNodeKind::nkPivot: {
        const auto *n = node->As<TPivotRef>();
        SqlWalkOne(n->Source.get(), fn);
        for (const TPivotAggregate &a : n->Aggregates) {
            SqlWalkOne(a.Call.get(), fn);
        }
        for (const TPivotInItem &i : n->In) {
            SqlWalkList(i.Values, fn);
        }
        return;
    }
    case TNodeKind::nkJoin: {
        const auto *n = node->As<TJoinRef>();
        SqlWalkOne(n->Left.get(), fn);
        SqlWalkOne(n->Right.get(), fn);
        SqlWalkOne(n->On.get(), fn);
        return;
    }
    case TNodeKind::nkSelectStmt:
        SqlWalkOne(node->As<TSelectStmt>()->Query.get(), fn);
        return;
    case TNodeKind::nkInsert: {
        const auto *n = node->As<TInsertStmt>();
        SqlWalkOne(n->Table.get(), fn);
        for (const TExprList &row : n->Values) {
            SqlWalkList(row, fn);
        }
        SqlWalkOne(n->Query.get(), fn);
        SqlWalkReturning(n->Returning.get(), fn);
        return;
    }
    case TNodeKind::nkMultiInsert: {
        const auto *n = node->As<TMultiInsertStmt>();
        for (const TInsertWhen &w : n->Clauses) {
            SqlWalkOne(w.Condition.get(), fn);
            for (const TInsertTarget &t : w.Targets) {
                SqlWalkOne(t.Table.get(), fn);
                SqlWalkList(t.Values, fn);
            }
        }
        SqlWalkOne(n->Query.get(), fn);
        return;
    }
    case TNodeKind::nkUpdate: {
        const auto *n = node->As<TUpdateStmt>();
        SqlWalkOne(n->Table.get(), fn);
        SqlWalkSets(n->Sets, fn);
        SqlWalkOne(n->Where.get(), fn);
        SqlWalkReturning(n->Returning.get(), fn);
        return;
    }
    case TNodeKind::nkDelete: {
        const auto *n = node->As<TDeleteStmt>();
        SqlWalkOne(n->Table.get(), fn);
        SqlWalkOne(n->Where.get(), fn);
        SqlWalkReturning(n->Returning.get(), fn);
        return;
    }
    case TNodeKind::nkMerge: {
        const auto *n = node->As<TMergeStmt>();
        SqlWalkOne(n->Target.get(), fn);
        SqlWalkOne(n->Source.get(), fn);
        SqlWalkOne(n->On.get(), fn);
        if (n->WhenMatched) {
            SqlWalkSets(n->WhenMatched->Sets, fn);
            SqlWalkOne(n->WhenMatched->Where.get(), fn);
            SqlWalkOne(n->WhenMatched->DeleteWhere.get(), fn);
        }
        if (n->WhenNotMatched) {
            SqlWalkList(n->WhenNotMatched->Values, fn);
            SqlWalkOne(n->WhenNotMatched->Where.get(), fn);
        }
        return;
    }
    case TNodeKind::nkLockTable:
        SqlWalkOne(node->As<TLockTableStmt>()->WaitSeconds.get(), fn);
        return;
    case TNodeKind::nkExplainPlan:
        SqlWalkOne(node->As<TExplainPlanStmt>()->Statement.get(), fn);
        return;
    case TNodeKind::nkCall: {
        const auto *n = node->As<TCallStmt>();
        SqlWalkOne(n->Call.get(), fn);
        SqlWalkOne(n->Into.get(), fn);
        return;
    }
    case TNodeKind::nkCreateTable: {
        const auto *n = node->As<TCreateTableStmt>();
        SqlWalkColumns(n->Columns, n->Constraints, fn);
        SqlWalkOne(n->AsQuery.get(), fn);
        return;
    }
    case TNodeKind::nkAlterTable:
        for (const TAlterTableAction &a : node->As<TAlterTableStmt>()->Actions) {
            SqlWalkColumns(a.Columns, a.Constraints, fn);
        }
        return;
    case TNodeKind::nkCreateIndex:
        for (const TIndexColumn &c : node->As<TCreateIndexStmt>()->Columns) {
            SqlWalkOne(c.Expr.get(), fn);
        }
        return;
    case TNodeKind::nkCreateView:
        SqlWalkOne(node->As<TCreateViewStmt>()->Query.get(), fn);
        return;
    default:
        // statements without expressions
        return;
    }
}

void VisitTree(const TNode *node, const std::function<void(const TNode *)> &fn)
{
    if (!node) {
        return;
    }
    // an explicit stack: the walk must not depend on the tree's depth
    std::vector<const TNode *> stack{node};
    while (!stack.empty()) {
        const TNode *n = stack.back();
        stack.pop_back();
        fn(n);
        std::vector<const TNode *> children;
        VisitChildren(n, [&children](const TNode *c) { children.push_back(c); });
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(*it);
        }
    }
}

}  // namespace engine
