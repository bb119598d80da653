#pragma once

// A compact one-line dump of a syntax tree, which the parser tests compare with what they expect,
// e.g. (select (items (col A) (col B :alias X)) (from (table T)) (where (= (col A) (num 1)))).
// Only the tests read it, so it is no part of the engine library.

#include "engine/sql/Ast.h"

namespace engine {

inline QString DumpType(const TTypeSpec &type);

namespace {

class TAstDumper {
public:
    QString Result;

    void Text(const QString &s) { Result += s; }
    void Open(const char *tag)
    {
        Result += QLatin1Char('(');
        Result += QLatin1String(tag);
    }
    void Close() { Result += QLatin1Char(')'); }
    void Word(const QString &s)
    {
        Result += QLatin1Char(' ');
        Result += s;
    }
    void Word(const char *s)
    {
        Result += QLatin1Char(' ');
        Result += QLatin1String(s);
    }
    void Str(const QString &s)
    {
        Result += QLatin1String(" '");
        Result += QString(s).replace(QLatin1String("'"), QLatin1String("''"));
        Result += QLatin1Char('\'');
    }

    static QString Id(const TIdent &id)
    {
        return id.Quoted ? QLatin1Char('"') + id.Name + QLatin1Char('"') : id.Name;
    }
    static QString Ids(const std::vector<TIdent> &ids, QChar sep = QLatin1Char('.'))
    {
        QString s;
        for (size_t i = 0; i < ids.size(); ++i) {
            if (i) {
                s += sep;
            }
            s += Id(ids[i]);
        }
        return s;
    }
    static QString Obj(const TObjectName &n)
    {
        QString s = n.Schema.IsEmpty() ? Id(n.Name) : Id(n.Schema) + QLatin1Char('.') + Id(n.Name);
        if (!n.DbLink.isEmpty()) {
            s += QLatin1Char('@') + n.DbLink;
        }
        return s;
    }
    static QString Qual(const TQualifiedName &n) { return Ids(n.Parts); }

    void IdList(const char *tag, const std::vector<TIdent> &ids)
    {
        if (ids.empty()) {
            return;
        }
        Result += QLatin1String(" (");
        Result += QLatin1String(tag);
        for (const TIdent &i : ids) {
            Word(Id(i));
        }
        Close();
    }
    void QualList(const char *tag, const std::vector<TQualifiedName> &names)
    {
        if (names.empty()) {
            return;
        }
        Result += QLatin1String(" (");
        Result += QLatin1String(tag);
        for (const TQualifiedName &n : names) {
            Word(Qual(n));
        }
        Close();
    }
    void Sub(const TNode *node)
    {
        Result += QLatin1Char(' ');
        Node(node);
    }
    void Tagged(const char *tag, const TNode *node)
    {
        if (!node) {
            return;
        }
        Result += QLatin1String(" (");
        Result += QLatin1String(tag);
        Sub(node);
        Close();
    }
    void ExprList(const char *tag, const TExprList &list)
    {
        Result += QLatin1String(" (");
        Result += QLatin1String(tag);
        for (const auto &e : list) {
            Sub(e.get());
        }
        Close();
    }
    void Order(const char *tag, const TOrderList &list)
    {
        if (list.empty()) {
            return;
        }
        Result += QLatin1String(" (");
        Result += QLatin1String(tag);
        for (const TOrderItem &o : list) {
            Sub(o.Expr.get());
            if (o.Desc) {
                Word("desc");
            }
            if (o.Nulls == TNullsOrder::noFirst) {
                Word("nulls-first");
            } else if (o.Nulls == TNullsOrder::noLast) {
                Word("nulls-last");
            }
        }
        Close();
    }
    void Type(const TTypeSpec &t) { Word(DumpType(t)); }

    void Bound(const TFrameBound &b)
    {
        switch (b.Kind) {
        case TFrameBoundKind::fbUnboundedPreceding: Word("unbounded-preceding"); break;
        case TFrameBoundKind::fbUnboundedFollowing: Word("unbounded-following"); break;
        case TFrameBoundKind::fbCurrentRow: Word("current-row"); break;
        case TFrameBoundKind::fbPreceding: Sub(b.Value.get()); Word("preceding"); break;
        case TFrameBoundKind::fbFollowing: Sub(b.Value.get()); Word("following"); break;
        }
    }

    void Grouping(const TGroupingElement &g)
    {
        switch (g.Kind) {
        case TGroupingKind::gkExpr:
            Sub(g.Expr.get());
            return;
        case TGroupingKind::gkEmpty:
            Word("()");
            return;
        case TGroupingKind::gkRollup: Text(QStringLiteral(" (rollup")); break;
        case TGroupingKind::gkCube: Text(QStringLiteral(" (cube")); break;
        case TGroupingKind::gkGroupingSets: Text(QStringLiteral(" (grouping-sets")); break;
        }
        for (const TGroupingElement &i : g.Items) {
            Grouping(i);
        }
        Close();
    }

    void QueryTail(const TQueryNode &q)
    {
        Order(q.OrderSiblings ? "order-siblings-by" : "order-by", q.OrderBy);
        Tagged("offset", q.OffsetRows.get());
        if (q.Fetch) {
            Text(QStringLiteral(" (fetch"));
            if (q.Fetch->Count) {
                Sub(q.Fetch->Count.get());
            }
            if (q.Fetch->Percent) {
                Word("percent");
            }
            if (q.Fetch->WithTies) {
                Word("with-ties");
            }
            Close();
        }
        if (q.ForUpdate) {
            Text(QStringLiteral(" (for-update"));
            for (const auto &c : q.ForUpdate->Of) {
                Sub(c.get());
            }
            switch (q.ForUpdate->Wait) {
            case TLockWait::lwNowait: Word("nowait"); break;
            case TLockWait::lwWait: Word("wait"); Sub(q.ForUpdate->WaitSeconds.get()); break;
            case TLockWait::lwSkipLocked: Word("skip-locked"); break;
            case TLockWait::lwDefault: break;
            }
            Close();
        }
    }

    void With(const std::vector<TCommonTableExpr> &with)
    {
        if (with.empty()) {
            return;
        }
        Text(QStringLiteral(" (with"));
        for (const TCommonTableExpr &c : with) {
            Text(QStringLiteral(" (cte ") + Id(c.Name));
            IdList("cols", c.Columns);
            Sub(c.Query.get());
            Close();
        }
        Close();
    }

    void Sets(const std::vector<TSetClause> &sets)
    {
        Text(QStringLiteral(" (set"));
        for (const TSetClause &s : sets) {
            Text(QStringLiteral(" (="));
            if (s.RowForm) {
                QualList("row", s.Columns);
            } else {
                Word(Qual(s.Columns.front()));
            }
            Sub(s.Value.get());
            Close();
        }
        Close();
    }

    void Returning(const TReturningClause *r)
    {
        if (!r) {
            return;
        }
        Text(QStringLiteral(" (returning"));
        for (const auto &e : r->Exprs) {
            Sub(e.get());
        }
        ExprList("into", r->Into);
        Close();
    }

    void Constraint(const TConstraintDef &c)
    {
        static const char *const kinds[] = {"not-null", "null", "check", "primary-key", "unique",
                                            "foreign-key"};
        Text(QStringLiteral(" (") + QLatin1String(kinds[int(c.Kind)]));
        if (!c.Name.IsEmpty()) {
            Word(QStringLiteral("name=") + Id(c.Name));
        }
        IdList("cols", c.Columns);
        if (c.Check) {
            Sub(c.Check.get());
        }
        if (c.Kind == TConstraintKind::ckForeignKey) {
            Word(QStringLiteral("ref=") + Obj(c.RefTable));
            IdList("ref-cols", c.RefColumns);
            if (c.OnDelete == TOnDelete::odCascade) {
                Word("on-delete-cascade");
            } else if (c.OnDelete == TOnDelete::odSetNull) {
                Word("on-delete-set-null");
            }
        }
        if (c.Enabled) {
            Word(*c.Enabled ? "enable" : "disable");
        }
        if (c.Validated) {
            Word(*c.Validated ? "validate" : "novalidate");
        }
        if (c.Deferrable) {
            Word(*c.Deferrable ? "deferrable" : "not-deferrable");
        }
        if (c.InitiallyDeferred) {
            Word(*c.InitiallyDeferred ? "initially-deferred" : "initially-immediate");
        }
        if (c.Rely) {
            Word(*c.Rely ? "rely" : "norely");
        }
        if (!c.UsingIndex.isEmpty()) {
            Word(QStringLiteral("using-index=[") + c.UsingIndex + QLatin1Char(']'));
        }
        Close();
    }

    void SeqOptions(const TSequenceOptions &o)
    {
        auto opt = [&](const char *name, const std::optional<QString> &v) {
            if (v) {
                Word(QLatin1String(name) + QLatin1Char('=') + *v);
            }
        };
        auto flag = [&](const char *yes, const char *no, const std::optional<bool> &v) {
            if (v) {
                Word(*v ? yes : no);
            }
        };
        opt("start", o.StartWith);
        opt("increment", o.IncrementBy);
        opt("minvalue", o.MinValue);
        if (o.NoMinValue) {
            Word("nominvalue");
        }
        opt("maxvalue", o.MaxValue);
        if (o.NoMaxValue) {
            Word("nomaxvalue");
        }
        flag("cycle", "nocycle", o.Cycle);
        opt("cache", o.Cache);
        if (o.NoCache) {
            Word("nocache");
        }
        flag("order", "noorder", o.Order);
        flag("keep", "nokeep", o.Keep);
        flag("scale", "noscale", o.Scale);
        flag("session", "global", o.SessionScope);
        if (o.Restart) {
            Word("restart");
        }
        opt("restart-with", o.RestartWith);
    }

    void Column(const TColumnDef &c)
    {
        Text(QStringLiteral(" (column ") + Id(c.Name));
        if (c.Type) {
            Type(*c.Type);
        }
        if (c.HasDefault) {
            Text(c.DefaultOnNull ? QStringLiteral(" (default-on-null") : QStringLiteral(" (default"));
            Sub(c.Default.get());
            Close();
        }
        if (c.Identity != TIdentityKind::ikNone) {
            Text(QStringLiteral(" (identity"));
            Word(c.Identity == TIdentityKind::ikAlways ? "always" : "by-default");
            if (c.IdentityOnNull) {
                Word("on-null");
            }
            SeqOptions(c.IdentityOptions);
            Close();
        }
        if (c.VirtualExpr) {
            Tagged("virtual", c.VirtualExpr.get());
        }
        if (c.Invisible) {
            Word("invisible");
        }
        if (c.Visible) {
            Word("visible");
        }
        if (c.DropIdentity) {
            Word("drop-identity");
        }
        for (const TConstraintDef &k : c.Constraints) {
            Constraint(k);
        }
        Close();
    }

    void Physical(const TPhysicalProperties &p)
    {
        if (!p.Organization.isEmpty()) {
            Word(QStringLiteral("organization=") + p.Organization);
        }
        if (!p.Tablespace.isEmpty()) {
            Word(QStringLiteral("tablespace=") + p.Tablespace);
        }
        if (!p.Clauses.empty()) {
            Text(QStringLiteral(" (physical"));
            for (const TPhysicalClause &c : p.Clauses) {
                Word(QLatin1Char('[') + c.Text + QLatin1Char(']'));
            }
            Close();
        }
        if (p.Partitioning) {
            const TPartitionSpec &ps = *p.Partitioning;
            Text(QStringLiteral(" (partition-by ") + ps.Method);
            IdList("cols", ps.Columns);
            if (!ps.Interval.isEmpty()) {
                Word(QStringLiteral("interval=[") + ps.Interval + QLatin1Char(']'));
            }
            if (!ps.SubpartitionMethod.isEmpty()) {
                Word(QStringLiteral("sub=") + ps.SubpartitionMethod);
                IdList("subcols", ps.SubpartitionColumns);
            }
            if (ps.PartitionCount) {
                Word(QStringLiteral("count=") + QString::number(ps.PartitionCount));
            }
            for (const TPartitionDef &d : ps.Partitions) {
                Partition(d);
            }
            Close();
        }
    }

    void Partition(const TPartitionDef &d)
    {
        Text(QStringLiteral(" (partition"));
        if (!d.Name.IsEmpty()) {
            Word(Id(d.Name));
        }
        if (!d.BoundKind.isEmpty()) {
            Word(d.BoundKind == QLatin1String("LESS THAN") ? QStringLiteral("less-than") : QStringLiteral("values"));
            Word(QLatin1Char('[') + d.Bound + QLatin1Char(']'));
        }
        for (const TPartitionDef &s : d.Subpartitions) {
            Partition(s);
        }
        Close();
    }

    void Node(const TNode *node);
    void Statement(const TNode *node);
};

const char *SqlDumpBinaryOp(TBinaryOp op)
{
    switch (op) {
    case TBinaryOp::boAdd: return "+";
    case TBinaryOp::boSub: return "-";
    case TBinaryOp::boMul: return "*";
    case TBinaryOp::boDiv: return "/";
    case TBinaryOp::boConcat: return "||";
    case TBinaryOp::boEq: return "=";
    case TBinaryOp::boNe: return "!=";
    case TBinaryOp::boLt: return "<";
    case TBinaryOp::boLe: return "<=";
    case TBinaryOp::boGt: return ">";
    case TBinaryOp::boGe: return ">=";
    case TBinaryOp::boAnd: return "and";
    case TBinaryOp::boOr: return "or";
    }
    return "?";
}

void TAstDumper::Node(const TNode *node)
{
    if (!node) {
        Text(QStringLiteral("nil"));
        return;
    }
    switch (node->Kind) {
    case TNodeKind::nkLiteral: {
        const auto *n = node->As<TLiteralExpr>();
        switch (n->LitKind) {
        case TLiteralKind::lkNull: Text(QStringLiteral("(null)")); return;
        case TLiteralKind::lkString: Open("str"); break;
        case TLiteralKind::lkNString: Open("nstr"); break;
        case TLiteralKind::lkNumber:
            Open("num");
            Word(n->Value + (n->NumberSuffix.isNull() ? QString() : QString(n->NumberSuffix)));
            Close();
            return;
        case TLiteralKind::lkDate: Open("date"); break;
        case TLiteralKind::lkTimestamp: Open("timestamp"); break;
        case TLiteralKind::lkInterval: Open("interval"); break;
        }
        Str(n->Value);
        if (n->LitKind == TLiteralKind::lkInterval) {
            Word(n->IntervalFrom);
            if (!n->IntervalTo.isEmpty()) {
                Word(n->IntervalTo);
            }
        }
        Close();
        return;
    }
    case TNodeKind::nkColumnRef: {
        const auto *n = node->As<TColumnRefExpr>();
        Open("col");
        QString name = Ids(n->Parts);
        if (n->Star) {
            name += name.isEmpty() ? QStringLiteral("*") : QStringLiteral(".*");
        }
        Word(name);
        if (n->OuterJoin) {
            Word("(+)");
        }
        Close();
        return;
    }
    case TNodeKind::nkBind: {
        const auto *n = node->As<TBindExpr>();
        Open("bind");
        QString name = QLatin1Char(':') + (n->Quoted ? QLatin1Char('"') + n->Name + QLatin1Char('"') : n->Name);
        for (const TIdent &f : n->Fields) {
            name += QLatin1Char('.') + Id(f);
        }
        Word(name);
        Close();
        return;
    }
    case TNodeKind::nkUnary: {
        const auto *n = node->As<TUnaryExpr>();
        static const char *const ops[] = {"neg", "pos", "not", "prior", "connect_by_root"};
        Open(ops[int(n->Op)]);
        Sub(n->Operand.get());
        Close();
        return;
    }
    case TNodeKind::nkBinary: {
        const auto *n = node->As<TBinaryExpr>();
        Open(SqlDumpBinaryOp(n->Op));
        Sub(n->Left.get());
        Sub(n->Right.get());
        Close();
        return;
    }
    case TNodeKind::nkIsNull: {
        const auto *n = node->As<TIsNullExpr>();
        Open(n->Not ? "is-not-null" : "is-null");
        Sub(n->Operand.get());
        Close();
        return;
    }
    case TNodeKind::nkBetween: {
        const auto *n = node->As<TBetweenExpr>();
        Open(n->Not ? "not-between" : "between");
        Sub(n->Operand.get());
        Sub(n->Low.get());
        Sub(n->High.get());
        Close();
        return;
    }
    case TNodeKind::nkIn: {
        const auto *n = node->As<TInExpr>();
        Open(n->Not ? "not-in" : "in");
        Sub(n->Left.get());
        if (n->Subquery) {
            Sub(n->Subquery.get());
        } else {
            ExprList("list", n->List);
        }
        Close();
        return;
    }
    case TNodeKind::nkLike: {
        const auto *n = node->As<TLikeExpr>();
        static const char *const names[] = {"like", "likec", "like2", "like4"};
        Text(QStringLiteral("(") + (n->Not ? QStringLiteral("not-") : QString()) +
             QLatin1String(names[int(n->Variant)]));
        Sub(n->Operand.get());
        Sub(n->Pattern.get());
        Tagged("escape", n->Escape.get());
        Close();
        return;
    }
    case TNodeKind::nkExists:
        Open("exists");
        Sub(node->As<TExistsExpr>()->Subquery.get());
        Close();
        return;
    case TNodeKind::nkSubquery:
        Open("subquery");
        Sub(node->As<TSubqueryExpr>()->Query.get());
        Close();
        return;
    case TNodeKind::nkQuantified: {
        const auto *n = node->As<TQuantifiedExpr>();
        static const char *const q[] = {"any", "some", "all"};
        Text(QStringLiteral("(") + QLatin1String(SqlDumpBinaryOp(n->Op)) + QLatin1Char('-') +
             QLatin1String(q[int(n->Quantifier)]));
        Sub(n->Left.get());
        if (n->Subquery) {
            Sub(n->Subquery.get());
        } else {
            ExprList("list", n->List);
        }
        Close();
        return;
    }
    case TNodeKind::nkRow: {
        Open("row");
        for (const auto &e : node->As<TRowExpr>()->Items) {
            Sub(e.get());
        }
        Close();
        return;
    }
    case TNodeKind::nkFunctionCall: {
        const auto *n = node->As<TFunctionCallExpr>();
        Open("call");
        if (n->Object) {
            Sub(n->Object.get());
            Text(QStringLiteral(" ."));
            Text(Ids(n->Name));
        } else {
            Word(Ids(n->Name));
        }
        if (n->Distinct) {
            Word("distinct");
        }
        if (n->All) {
            Word("all");
        }
        if (n->Star) {
            Word("*");
        }
        for (const TFunctionArg &a : n->Args) {
            if (!a.Name.IsEmpty()) {
                Text(QStringLiteral(" (=> ") + Id(a.Name));
                Sub(a.Value.get());
                Close();
            } else {
                Sub(a.Value.get());
            }
        }
        if (n->IgnoreNulls) {
            Word("ignore-nulls");
        }
        if (n->HasWithinGroup) {
            Order("within-group", n->WithinGroup);
        }
        if (n->Keep) {
            Text(n->Keep->Last ? QStringLiteral(" (keep-last") : QStringLiteral(" (keep-first"));
            Order("order-by", n->Keep->OrderBy);
            Close();
        }
        if (n->Over) {
            Text(QStringLiteral(" (over"));
            if (!n->Over->PartitionBy.empty()) {
                ExprList("partition-by", n->Over->PartitionBy);
            }
            Order("order-by", n->Over->OrderBy);
            if (n->Over->FrameUnit != TFrameUnit::fuNone) {
                static const char *const units[] = {"", "rows", "range", "groups"};
                Text(QStringLiteral(" (") + QLatin1String(units[int(n->Over->FrameUnit)]));
                Bound(n->Over->FrameStart);
                if (n->Over->HasFrameEnd) {
                    Word("and");
                    Bound(n->Over->FrameEnd);
                }
                Close();
            }
            Close();
        }
        Close();
        return;
    }
    case TNodeKind::nkCase: {
        const auto *n = node->As<TCaseExpr>();
        Open("case");
        if (n->Operand) {
            Sub(n->Operand.get());
        }
        for (const TCaseWhen &w : n->Whens) {
            Text(QStringLiteral(" (when"));
            Sub(w.When.get());
            Sub(w.Then.get());
            Close();
        }
        Tagged("else", n->Else.get());
        Close();
        return;
    }
    case TNodeKind::nkCast: {
        const auto *n = node->As<TCastExpr>();
        Open("cast");
        Sub(n->Operand.get());
        Type(n->Type);
        Close();
        return;
    }
    case TNodeKind::nkExtract: {
        const auto *n = node->As<TExtractExpr>();
        Open("extract");
        Word(n->Field);
        Sub(n->Operand.get());
        Close();
        return;
    }
    case TNodeKind::nkTrim: {
        const auto *n = node->As<TTrimExpr>();
        Open("trim");
        static const char *const where[] = {"", "leading", "trailing", "both"};
        if (n->Where != TTrimWhere::twNone) {
            Word(where[int(n->Where)]);
        }
        if (n->TrimChar) {
            Sub(n->TrimChar.get());
            Word("from");
        }
        Sub(n->Operand.get());
        Close();
        return;
    }
    case TNodeKind::nkDefault:
        Text(QStringLiteral("(default)"));
        return;
    case TNodeKind::nkTypeRef:
        Open("type");
        Type(node->As<TTypeRefExpr>()->Type);
        Close();
        return;
    case TNodeKind::nkSelect: {
        const auto *n = node->As<TSelectNode>();
        Open("select");
        With(n->With);
        if (n->Distinct) {
            Word("distinct");
        }
        Text(QStringLiteral(" (items"));
        for (const TSelectItem &i : n->Items) {
            if (i.Alias.IsEmpty()) {
                Sub(i.Expr.get());
            } else {
                Text(QStringLiteral(" (as"));
                Sub(i.Expr.get());
                Word(Id(i.Alias));
                Close();
            }
        }
        Close();
        if (!n->Into.empty()) {
            ExprList(n->IntoBulkCollect ? "bulk-collect-into" : "into", n->Into);
        }
        Text(QStringLiteral(" (from"));
        for (const auto &t : n->From) {
            Sub(t.get());
        }
        Close();
        Tagged("where", n->Where.get());
        if (n->StartWithFirst) {
            Tagged("start-with", n->StartWith.get());
        }
        if (n->ConnectBy) {
            Tagged(n->NoCycle ? "connect-by-nocycle" : "connect-by", n->ConnectBy.get());
        }
        if (!n->StartWithFirst) {
            Tagged("start-with", n->StartWith.get());
        }
        if (!n->GroupBy.empty()) {
            Text(QStringLiteral(" (group-by"));
            for (const TGroupingElement &g : n->GroupBy) {
                Grouping(g);
            }
            Close();
        }
        Tagged("having", n->Having.get());
        QueryTail(*n);
        Close();
        return;
    }
    case TNodeKind::nkSetOperation: {
        const auto *n = node->As<TSetOperationNode>();
        static const char *const ops[] = {"union", "union-all", "intersect", "minus"};
        Open(ops[int(n->Op)]);
        With(n->With);
        Sub(n->Left.get());
        Sub(n->Right.get());
        QueryTail(*n);
        Close();
        return;
    }
    case TNodeKind::nkTableName: {
        const auto *n = node->As<TTableNameRef>();
        Open("table");
        Word(Obj(n->Name));
        if (!n->Alias.IsEmpty()) {
            Word(Id(n->Alias));
        }
        Close();
        return;
    }
    case TNodeKind::nkDerivedTable: {
        const auto *n = node->As<TDerivedTableRef>();
        Open(n->Lateral ? "lateral" : "derived");
        Sub(n->Query.get());
        if (!n->Alias.IsEmpty()) {
            Word(Id(n->Alias));
        }
        Close();
        return;
    }
    case TNodeKind::nkTableCollection: {
        const auto *n = node->As<TTableCollectionRef>();
        Open("table-collection");
        Sub(n->Expr.get());
        if (!n->Alias.IsEmpty()) {
            Word(Id(n->Alias));
        }
        Close();
        return;
    }
    case TNodeKind::nkJsonTable: {
        const auto *n = node->As<TJsonTableRef>();
        Open("json-table");
        Sub(n->Doc.get());
        Word(n->Path);
        const std::function<void(const std::vector<TJsonColumn> &)> columns = [&](const std::vector<TJsonColumn> &list) {
            for (const TJsonColumn &c : list) {
                static const char *const kinds[] = {"value", "query", "exists", "ordinality", "nested"};
                Open(kinds[int(c.Kind)]);
                if (!c.Name.IsEmpty()) {
                    Word(Id(c.Name));
                }
                if (c.Type) {
                    Word(c.Type->Text);
                }
                if (!c.Path.isEmpty()) {
                    Word(c.Path);
                }
                columns(c.Columns);
                Close();
            }
        };
        columns(n->Columns);
        if (!n->Alias.IsEmpty()) {
            Word(Id(n->Alias));
        }
        Close();
        return;
    }
    case TNodeKind::nkXmlTable: {
        const auto *n = node->As<TXmlTableRef>();
        Open("xml-table");
        Word(n->Path);
        for (const TExprPtr &p : n->Passing) {
            Sub(p.get());
        }
        for (const TXmlColumn &c : n->Columns) {
            Open(c.Ordinality ? "ordinality" : "column");
            Word(Id(c.Name));
            if (c.Type) {
                Word(c.Type->Text);
            }
            if (!c.Path.isEmpty()) {
                Word(c.Path);
            }
            Tagged("default", c.Default.get());
            Close();
        }
        if (!n->Alias.IsEmpty()) {
            Word(Id(n->Alias));
        }
        Close();
        return;
    }
    case TNodeKind::nkPivot: {
        const auto *n = node->As<TPivotRef>();
        Open(n->Unpivot ? (n->IncludeNulls ? "unpivot-include-nulls" : "unpivot") : "pivot");
        Sub(n->Source.get());
        for (const TPivotAggregate &a : n->Aggregates) {
            Sub(a.Call.get());
            if (!a.Alias.IsEmpty()) {
                Word(Id(a.Alias));
            }
        }
        IdList("values", n->ValueColumns);
        IdList("for", n->ForColumns);
        for (const TPivotInItem &i : n->In) {
            Open("in");
            IdList("cols", i.Columns);
            for (const TExprPtr &v : i.Values) {
                Sub(v.get());
            }
            if (!i.Alias.IsEmpty()) {
                Word(Id(i.Alias));
            }
            Close();
        }
        if (!n->Alias.IsEmpty()) {
            Word(Id(n->Alias));
        }
        Close();
        return;
    }
    case TNodeKind::nkJoin: {
        const auto *n = node->As<TJoinRef>();
        static const char *const kinds[] = {"inner", "left", "right", "full", "cross"};
        Open("join");
        if (n->Natural) {
            Word("natural");
        }
        Word(kinds[int(n->JoinKind)]);
        Sub(n->Left.get());
        Sub(n->Right.get());
        Tagged("on", n->On.get());
        IdList("using", n->Using);
        if (!n->Alias.IsEmpty()) {
            Word(Id(n->Alias));
        }
        Close();
        return;
    }
    default:
        Statement(node);
        return;
    }
}

void TAstDumper::Statement(const TNode *node)
{
    switch (node->Kind) {
    case TNodeKind::nkSelectStmt:
        Node(node->As<TSelectStmt>()->Query.get());
        return;
    case TNodeKind::nkInsert: {
        const auto *n = node->As<TInsertStmt>();
        Open("insert");
        Sub(n->Table.get());
        QualList("cols", n->Columns);
        for (const TExprList &row : n->Values) {
            ExprList("values", row);
        }
        if (n->Query) {
            Sub(n->Query.get());
        }
        Returning(n->Returning.get());
        Close();
        return;
    }
    case TNodeKind::nkMultiInsert: {
        const auto *n = node->As<TMultiInsertStmt>();
        Open(n->First ? "insert-first" : "insert-all");
        for (const TInsertWhen &w : n->Clauses) {
            if (w.Condition) {
                Text(QStringLiteral(" (when"));
                Sub(w.Condition.get());
            } else if (w.IsElse) {
                Text(QStringLiteral(" (else"));
            } else {
                Text(QStringLiteral(" (always"));
            }
            for (const TInsertTarget &t : w.Targets) {
                Text(QStringLiteral(" (into"));
                Sub(t.Table.get());
                QualList("cols", t.Columns);
                if (t.HasValues) {
                    ExprList("values", t.Values);
                }
                Close();
            }
            Close();
        }
        Sub(n->Query.get());
        Close();
        return;
    }
    case TNodeKind::nkUpdate: {
        const auto *n = node->As<TUpdateStmt>();
        Open("update");
        Sub(n->Table.get());
        Sets(n->Sets);
        Tagged("where", n->Where.get());
        Returning(n->Returning.get());
        Close();
        return;
    }
    case TNodeKind::nkDelete: {
        const auto *n = node->As<TDeleteStmt>();
        Open("delete");
        Sub(n->Table.get());
        Tagged("where", n->Where.get());
        Returning(n->Returning.get());
        Close();
        return;
    }
    case TNodeKind::nkMerge: {
        const auto *n = node->As<TMergeStmt>();
        Open("merge");
        Sub(n->Target.get());
        Tagged("using", n->Source.get());
        Tagged("on", n->On.get());
        if (n->WhenMatched) {
            Text(QStringLiteral(" (matched"));
            Sets(n->WhenMatched->Sets);
            Tagged("where", n->WhenMatched->Where.get());
            Tagged("delete-where", n->WhenMatched->DeleteWhere.get());
            Close();
        }
        if (n->WhenNotMatched) {
            Text(QStringLiteral(" (not-matched"));
            QualList("cols", n->WhenNotMatched->Columns);
            ExprList("values", n->WhenNotMatched->Values);
            Tagged("where", n->WhenNotMatched->Where.get());
            Close();
        }
        Close();
        return;
    }
    case TNodeKind::nkLockTable: {
        const auto *n = node->As<TLockTableStmt>();
        Open("lock-table");
        for (const TObjectName &t : n->Tables) {
            Word(Obj(t));
        }
        Word(QStringLiteral("mode=") + QString(n->Mode).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (n->Wait == TLockWait::lwNowait) {
            Word("nowait");
        } else if (n->Wait == TLockWait::lwWait) {
            Word("wait");
            Sub(n->WaitSeconds.get());
        }
        Close();
        return;
    }
    case TNodeKind::nkCommit:
        Text(QStringLiteral("(commit)"));
        return;
    case TNodeKind::nkRollback: {
        const auto *n = node->As<TRollbackStmt>();
        Open("rollback");
        if (!n->Savepoint.IsEmpty()) {
            Word(Id(n->Savepoint));
        }
        Close();
        return;
    }
    case TNodeKind::nkSavepoint:
        Open("savepoint");
        Word(Id(node->As<TSavepointStmt>()->Name));
        Close();
        return;
    case TNodeKind::nkSetTransaction: {
        const auto *n = node->As<TSetTransactionStmt>();
        Open("set-transaction");
        if (n->ReadOnly) {
            Word("read-only");
        }
        if (n->ReadWrite) {
            Word("read-write");
        }
        if (!n->IsolationLevel.isEmpty()) {
            Word(QString(n->IsolationLevel).replace(QLatin1Char(' '), QLatin1Char('_')));
        }
        Close();
        return;
    }
    case TNodeKind::nkSetConstraints: {
        const auto *n = node->As<TSetConstraintsStmt>();
        Open("set-constraints");
        if (n->All) {
            Word("all");
        }
        for (const TObjectName &name : n->Names) {
            Word(Id(name.Name));
        }
        Word(n->Deferred ? "deferred" : "immediate");
        Close();
        return;
    }
    case TNodeKind::nkSetRole: {
        const auto *n = node->As<TSetRoleStmt>();
        Open("set-role");
        if (n->All) {
            Word("all");
        }
        if (n->None) {
            Word("none");
        }
        for (const TIdent &r : n->Roles) {
            Word(Id(r));
        }
        Close();
        return;
    }
    case TNodeKind::nkAlterSession: {
        const auto *n = node->As<TAlterSessionStmt>();
        Open("alter-session");
        for (const TSessionParameter &p : n->Parameters) {
            Word(p.Name + QLatin1Char('='));
            if (p.ValueQuoted) {
                Str(p.Value);
            } else {
                Word(p.Value);
            }
        }
        if (!n->OtherClause.isEmpty()) {
            Word(QLatin1Char('[') + n->OtherClause + QLatin1Char(']'));
        }
        Close();
        return;
    }
    case TNodeKind::nkExplainPlan: {
        const auto *n = node->As<TExplainPlanStmt>();
        Open("explain");
        if (n->StatementId) {
            Str(*n->StatementId);
        }
        if (n->Into) {
            Word(QStringLiteral("into=") + Obj(*n->Into));
        }
        Sub(n->Statement.get());
        Close();
        return;
    }
    case TNodeKind::nkCall: {
        const auto *n = node->As<TCallStmt>();
        Open("call-stmt");
        Sub(n->Call.get());
        Tagged("into", n->Into.get());
        Close();
        return;
    }
    case TNodeKind::nkCreateTable: {
        const auto *n = node->As<TCreateTableStmt>();
        Open("create-table");
        Word(Obj(n->Name));
        if (n->GlobalTemporary) {
            Word("global-temporary");
        }
        if (n->OnCommit == TOnCommit::ocDeleteRows) {
            Word("on-commit-delete-rows");
        } else if (n->OnCommit == TOnCommit::ocPreserveRows) {
            Word("on-commit-preserve-rows");
        }
        for (const TColumnDef &c : n->Columns) {
            Column(c);
        }
        for (const TConstraintDef &c : n->Constraints) {
            Constraint(c);
        }
        Physical(n->Physical);
        if (n->AsQuery) {
            Tagged("as", n->AsQuery.get());
        }
        Close();
        return;
    }
    case TNodeKind::nkAlterTable: {
        const auto *n = node->As<TAlterTableStmt>();
        Open("alter-table");
        Word(Obj(n->Table));
        static const char *const kinds[] = {
            "add-columns",    "add-constraints",   "modify-columns",     "modify-constraint",
            "drop-columns",   "set-unused",        "drop-unused-columns", "rename-column",
            "drop-constraint", "drop-primary-key", "drop-unique",        "enable-constraint",
            "disable-constraint", "rename-constraint", "rename-table",   "physical",
            "enable-row-movement", "disable-row-movement", "read-only",  "read-write", "move",
            "row-archival", "no-row-archival"};
        for (const TAlterTableAction &a : n->Actions) {
            Text(QStringLiteral(" (") + QLatin1String(kinds[int(a.Kind)]));
            if (a.ConstraintKind) {
                static const char *const ck[] = {"not-null", "null", "check", "primary-key",
                                                 "unique", "foreign-key"};
                Word(ck[int(*a.ConstraintKind)]);
            }
            if (!a.ConstraintName.IsEmpty()) {
                Word(Id(a.ConstraintName));
            }
            for (const TIdent &i : a.Names) {
                Word(Id(i));
            }
            if (!a.NewName.IsEmpty()) {
                Word(QStringLiteral("to=") + Id(a.NewName));
            }
            for (const TColumnDef &c : a.Columns) {
                Column(c);
            }
            for (const TConstraintDef &c : a.Constraints) {
                Constraint(c);
            }
            if (a.Cascade) {
                Word("cascade");
            }
            if (a.CascadeConstraints) {
                Word("cascade-constraints");
            }
            if (a.KeepIndex) {
                Word(*a.KeepIndex ? "keep-index" : "drop-index");
            }
            if (a.Validate) {
                Word(*a.Validate ? "validate" : "novalidate");
            }
            if (a.Online) {
                Word("online");
            }
            if (a.UpdateIndexes) {
                Word("update-indexes");
            }
            Physical(a.Physical);
            Close();
        }
        Close();
        return;
    }
    case TNodeKind::nkDrop: {
        const auto *n = node->As<TDropStmt>();
        Open("drop");
        if (n->Public) {
            Word("public");
        }
        Word(QString(n->ObjectType).replace(QLatin1Char(' '), QLatin1Char('_')));
        Word(Obj(n->Name));
        if (n->CascadeConstraints) {
            Word("cascade-constraints");
        }
        if (n->Cascade) {
            Word("cascade");
        }
        if (n->Purge) {
            Word("purge");
        }
        if (n->Force) {
            Word("force");
        }
        Close();
        return;
    }
    case TNodeKind::nkCreateIndex: {
        const auto *n = node->As<TCreateIndexStmt>();
        Open("create-index");
        if (n->Unique) {
            Word("unique");
        }
        if (n->Bitmap) {
            Word("bitmap");
        }
        Word(Obj(n->Name));
        Word(QStringLiteral("on=") + Obj(n->Table));
        for (const TIndexColumn &c : n->Columns) {
            Sub(c.Expr.get());
            if (c.Desc) {
                Word("desc");
            }
        }
        Physical(n->Physical);
        Close();
        return;
    }
    case TNodeKind::nkAlterIndex: {
        const auto *n = node->As<TAlterIndexStmt>();
        Open("alter-index");
        Word(Obj(n->Name));
        static const char *const acts[] = {"rebuild", "rename", "other"};
        Word(acts[int(n->Action)]);
        if (!n->NewName.IsEmpty()) {
            Word(Id(n->NewName));
        }
        Physical(n->Physical);
        Close();
        return;
    }
    case TNodeKind::nkAlterView: {
        Open("alter-view");
        Word(Obj(node->As<TAlterViewStmt>()->Name));
        Word("compile");
        Close();
        return;
    }
    case TNodeKind::nkCreateView: {
        const auto *n = node->As<TCreateViewStmt>();
        Open("create-view");
        if (n->OrReplace) {
            Word("or-replace");
        }
        if (n->Force) {
            Word("force");
        }
        Word(Obj(n->Name));
        IdList("cols", n->Columns);
        Sub(n->Query.get());
        if (n->WithReadOnly) {
            Word("read-only");
        }
        if (n->WithCheckOption) {
            Word("check-option");
        }
        Close();
        return;
    }
    case TNodeKind::nkCreateSequence:
    case TNodeKind::nkAlterSequence: {
        const bool create = node->Kind == TNodeKind::nkCreateSequence;
        Open(create ? "create-sequence" : "alter-sequence");
        Word(Obj(create ? node->As<TCreateSequenceStmt>()->Name : node->As<TAlterSequenceStmt>()->Name));
        SeqOptions(create ? node->As<TCreateSequenceStmt>()->Options : node->As<TAlterSequenceStmt>()->Options);
        Close();
        return;
    }
    case TNodeKind::nkCreateSynonym: {
        const auto *n = node->As<TCreateSynonymStmt>();
        Open("create-synonym");
        if (n->OrReplace) {
            Word("or-replace");
        }
        if (n->Public) {
            Word("public");
        }
        Word(Obj(n->Name));
        Word(QStringLiteral("for=") + Obj(n->Target));
        Close();
        return;
    }
    case TNodeKind::nkComment: {
        const auto *n = node->As<TCommentStmt>();
        static const char *const t[] = {"table", "column", "materialized-view"};
        Open("comment");
        Word(t[int(n->Target)]);
        Word(Qual(n->Name));
        Str(n->Text);
        Close();
        return;
    }
    case TNodeKind::nkCreateDirectory: {
        const auto *n = node->As<TCreateDirectoryStmt>();
        Open("create-directory");
        if (n->OrReplace) {
            Word("or-replace");
        }
        Word(Id(n->Name));
        Str(n->Path);
        Close();
        return;
    }
    case TNodeKind::nkTruncate: {
        const auto *n = node->As<TTruncateStmt>();
        Open("truncate");
        Word(Obj(n->Table));
        if (n->ReuseStorage) {
            Word("reuse-storage");
        }
        if (n->Cascade) {
            Word("cascade");
        }
        Close();
        return;
    }
    case TNodeKind::nkRename: {
        const auto *n = node->As<TRenameStmt>();
        Open("rename");
        Word(Id(n->OldName));
        Word(Id(n->NewName));
        Close();
        return;
    }
    case TNodeKind::nkCreateUser:
    case TNodeKind::nkAlterUser: {
        const auto *n = static_cast<const TUserStmt *>(node);
        Open(node->Kind == TNodeKind::nkCreateUser ? "create-user" : "alter-user");
        Word(Id(n->Name));
        if (n->Password) {
            Word(QStringLiteral("password=") + *n->Password);
        }
        if (n->ReplacePassword) {
            Word(QStringLiteral("replace=") + *n->ReplacePassword);
        }
        if (n->IdentifiedExternally) {
            Word("externally");
        }
        if (!n->DefaultTablespace.IsEmpty()) {
            Word(QStringLiteral("default-tablespace=") + Id(n->DefaultTablespace));
        }
        if (!n->TemporaryTablespace.IsEmpty()) {
            Word(QStringLiteral("temporary-tablespace=") + Id(n->TemporaryTablespace));
        }
        for (const TQuota &q : n->Quotas) {
            Word(QStringLiteral("quota=") + q.Size + QLatin1Char('@') + Id(q.Tablespace));
        }
        if (!n->Profile.IsEmpty()) {
            Word(QStringLiteral("profile=") + Id(n->Profile));
        }
        if (n->PasswordExpire) {
            Word("password-expire");
        }
        if (n->AccountLocked) {
            Word(*n->AccountLocked ? "lock" : "unlock");
        }
        if (!n->DefaultRole.isEmpty()) {
            Word(QStringLiteral("default-role=[") + n->DefaultRole + QLatin1Char(']'));
        }
        Close();
        return;
    }
    case TNodeKind::nkCreateRole:
    case TNodeKind::nkAlterRole: {
        const auto *n = static_cast<const TRoleStmt *>(node);
        Open(node->Kind == TNodeKind::nkCreateRole ? "create-role" : "alter-role");
        Word(Id(n->Name));
        if (n->NotIdentified) {
            Word("not-identified");
        }
        if (n->Password) {
            Word(QStringLiteral("password=") + *n->Password);
        }
        Close();
        return;
    }
    case TNodeKind::nkGrant:
    case TNodeKind::nkRevoke: {
        const auto *n = static_cast<const TGrantStmt *>(node);
        Open(node->Kind == TNodeKind::nkGrant ? "grant" : "revoke");
        for (const TPrivilege &p : n->Privileges) {
            QString name = p.Quoted ? QLatin1Char('"') + p.Name + QLatin1Char('"') : p.Name;
            name.replace(QLatin1Char(' '), QLatin1Char('_'));
            if (p.Columns.empty()) {
                Word(name);
            } else {
                Word(name + QLatin1Char('(') + Ids(p.Columns, QLatin1Char(',')) + QLatin1Char(')'));
            }
        }
        if (n->HasObject) {
            Word(QStringLiteral("on=") +
                 (n->ObjectType.isEmpty() ? QString() : QString(n->ObjectType).replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char(':')) +
                 Obj(n->Object));
        }
        IdList("to", n->Grantees);
        if (n->WithAdminOption) {
            Word("with-admin-option");
        }
        if (n->WithGrantOption) {
            Word("with-grant-option");
        }
        if (n->CascadeConstraints) {
            Word("cascade-constraints");
        }
        Close();
        return;
    }
    case TNodeKind::nkPurge: {
        const auto *n = node->As<TPurgeStmt>();
        Open("purge");
        Word(n->What);
        if (!n->Name.Name.IsEmpty()) {
            Word(Obj(n->Name));
        }
        Close();
        return;
    }
    case TNodeKind::nkFlashbackTable: {
        const auto *n = node->As<TFlashbackTableStmt>();
        Open("flashback-table");
        for (const TObjectName &t : n->Tables) {
            Word(Obj(t));
        }
        if (n->ToBeforeDrop) {
            Word("to-before-drop");
        }
        if (!n->RenameTo.IsEmpty()) {
            Word(QStringLiteral("rename=") + Id(n->RenameTo));
        }
        Close();
        return;
    }
    case TNodeKind::nkPlsqlUnit: {
        const auto *n = node->As<TPlsqlUnitStmt>();
        Open("plsql");
        Word(QString(n->UnitType).replace(QLatin1Char(' '), QLatin1Char('_')));
        if (n->OrReplace) {
            Word("or-replace");
        }
        if (!n->Name.Name.IsEmpty()) {
            Word(Obj(n->Name));
        }
        Close();
        return;
    }
    default:
        Text(QStringLiteral("(?") + QString::number(int(node->Kind)) + QLatin1Char(')'));
        return;
    }
}

}  // namespace

inline QString NodeKindName(TNodeKind kind)
{
    return QString::number(int(kind));
}

inline QString DumpType(const TTypeSpec &type)
{
    QString s;
    if (type.UserDefined && !type.Schema.IsEmpty()) {
        s = TAstDumper::Id(type.Schema) + QLatin1Char('.');
    }
    s += type.UserDefined ? TAstDumper::Id(type.TypeIdent) : type.Name;
    QStringList args;
    if (type.Length) {
        QString a = QString::number(*type.Length);
        if (type.Semantics == TCharSemantics::csByte) {
            a += QStringLiteral(" BYTE");
        } else if (type.Semantics == TCharSemantics::csChar) {
            a += QStringLiteral(" CHAR");
        }
        args << a;
    }
    if (type.Precision || type.PrecisionStar) {
        args << (type.PrecisionStar ? QStringLiteral("*") : QString::number(*type.Precision));
    }
    if (type.Scale) {
        if (args.isEmpty()) {
            args << QStringLiteral("*");
        }
        args << QString::number(*type.Scale);
    }
    if (type.FractionalPrecision) {
        args << QStringLiteral("f") + QString::number(*type.FractionalPrecision);
    }
    if (!args.isEmpty()) {
        s += QLatin1Char('(') + args.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    if (!type.Attribute.isEmpty()) {
        s += QLatin1Char('%') + type.Attribute;
    }
    s.replace(QLatin1Char(' '), QLatin1Char('_'));
    return s;
}

inline QString DumpNode(const TNode *node)
{
    TAstDumper d;
    d.Node(node);
    return d.Result;
}

}  // namespace engine
