// Collection conditions and operators of PL/SQL: MEMBER OF, SUBMULTISET OF, IS [NOT] EMPTY,
// IS [NOT] A SET, MULTISET UNION / INTERSECT / EXCEPT [ALL | DISTINCT], SET(), CARDINALITY and the
// equality of nested tables.
//
// Elements are compared as PL/SQL compares values; objects through their MAP or ORDER method.
// Scalar elements are counted by a key (their kind and text) so that the operators stay linear.

#include "engine/plsql/PlsqlInterp.h"

#include <unordered_map>

namespace engine {

namespace {

enum class TCollOp {
    coMemberOf,
    coNotMemberOf,
    coSubmultiset,
    coNotSubmultiset,
    coIsEmpty,
    coIsNotEmpty,
    coIsASet,
    coIsNotASet,
    coUnionAll,
    coUnionDistinct,
    coIntersectAll,
    coIntersectDistinct,
    coExceptAll,
    coExceptDistinct,
    coSet,
    coCardinality,
};

struct TCollOpName {
    const char *Name;
    TCollOp Op;
    int Args;
};

const TCollOpName kCollOps[] = {
    {"MEMBER OF", TCollOp::coMemberOf, 2},
    {"NOT MEMBER OF", TCollOp::coNotMemberOf, 2},
    {"SUBMULTISET OF", TCollOp::coSubmultiset, 2},
    {"NOT SUBMULTISET OF", TCollOp::coNotSubmultiset, 2},
    {"IS EMPTY", TCollOp::coIsEmpty, 1},
    {"IS NOT EMPTY", TCollOp::coIsNotEmpty, 1},
    {"IS A SET", TCollOp::coIsASet, 1},
    {"IS NOT A SET", TCollOp::coIsNotASet, 1},
    {"MULTISET UNION ALL", TCollOp::coUnionAll, 2},
    {"MULTISET UNION DISTINCT", TCollOp::coUnionDistinct, 2},
    {"MULTISET INTERSECT ALL", TCollOp::coIntersectAll, 2},
    {"MULTISET INTERSECT DISTINCT", TCollOp::coIntersectDistinct, 2},
    {"MULTISET EXCEPT ALL", TCollOp::coExceptAll, 2},
    {"MULTISET EXCEPT DISTINCT", TCollOp::coExceptDistinct, 2},
    {"SET", TCollOp::coSet, 1},
    {"CARDINALITY", TCollOp::coCardinality, 1},
};

// The name Oracle's message gives the operator.
QString CollOpDisplayName(TCollOp op, const QString &name)
{
    switch (op) {
    case TCollOp::coMemberOf:
    case TCollOp::coNotMemberOf: return QStringLiteral("MEMBER OF");
    case TCollOp::coSubmultiset:
    case TCollOp::coNotSubmultiset: return QStringLiteral("SUBMULTISET OF");
    case TCollOp::coIsEmpty:
    case TCollOp::coIsNotEmpty: return QStringLiteral("IS EMPTY");
    case TCollOp::coIsASet:
    case TCollOp::coIsNotASet: return QStringLiteral("IS A SET");
    default: break;
    }
    return name.startsWith(QLatin1String("MULTISET")) ? QStringLiteral("MULTISET") : name;
}

[[noreturn]] void CollWrongArgs(const QString &name)
{
    PlThrow(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '%1'").arg(name));
}

// A key telling scalar values apart as PL/SQL's equality does; false for records and objects.
bool CollScalarKey(const TPlValue &v, QString *key)
{
    switch (v.Kind) {
    case TPlValue::vkNull: *key = QStringLiteral("N"); return true;
    case TPlValue::vkInt:
    case TPlValue::vkDecimal:
    case TPlValue::vkDouble: *key = QLatin1Char('#') + PlNumberText(v); return true;
    case TPlValue::vkString: *key = QLatin1Char('S') + v.S; return true;
    case TPlValue::vkDate: *key = QLatin1Char('D') + v.S; return true;
    case TPlValue::vkBool: *key = v.B ? QStringLiteral("B1") : QStringLiteral("B0"); return true;
    case TPlValue::vkComposite: return false;
    }
    return false;
}

const TPlCollection *CollOf(const TPlValue &v)
{
    return v.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlCollection *>(v.C.get()) : nullptr;
}

// Equality of two elements where NULL equals NULL (the multiset operators' grouping).
bool CollSame(TPlExec &x, const TPlValue &a, const TPlValue &b)
{
    if (a.IsNull() || b.IsNull()) {
        return a.IsNull() && b.IsNull();
    }
    if (a.Kind == TPlValue::vkComposite || b.Kind == TPlValue::vkComposite) {
        if (CollOf(a) && CollOf(b)) {
            return PlCollectionsEqual(x, a, b) == 1;
        }
        int c = 0;
        return PlCompareObjects(x, a, b, &c) && c == 0;
    }
    return PlCompare(a, b) == 0;
}

// A bag of elements: how many of each are left.
class TCollBag {
public:
    explicit TCollBag(TPlExec &x) : X(x) {}
    void Add(const TPlValue &v)
    {
        QString key;
        if (CollScalarKey(v, &key)) {
            ++Counts[key];
            return;
        }
        for (auto &[value, count] : Others) {
            if (CollSame(X, value, v)) {
                ++count;
                return;
            }
        }
        Others.emplace_back(v, 1);
    }
    // How many of v are left; with take, one fewer afterwards (when there was one).
    int Count(const TPlValue &v, bool take)
    {
        QString key;
        if (CollScalarKey(v, &key)) {
            auto it = Counts.find(key);
            if (it == Counts.end() || it->second == 0) {
                return 0;
            }
            return take ? it->second-- : it->second;
        }
        for (auto &[value, count] : Others) {
            if (count > 0 && CollSame(X, value, v)) {
                return take ? count-- : count;
            }
        }
        return 0;
    }

private:
    TPlExec &X;
    std::unordered_map<QString, int> Counts;
    std::vector<std::pair<TPlValue, int>> Others;
};

std::vector<const TPlValue *> CollElements(const TPlCollection &c)
{
    std::vector<const TPlValue *> out;
    if (c.Type->IndexByString) {
        out.reserve(c.Named.size());
        for (const auto &item : c.Named) {
            out.push_back(&item.second);
        }
    } else {
        out.reserve(c.Items.size());
        for (const auto &item : c.Items) {
            out.push_back(&item.second);
        }
    }
    return out;
}

bool CollHasNull(const std::vector<const TPlValue *> &elements)
{
    for (const TPlValue *v : elements) {
        if (v->IsNull()) {
            return true;
        }
    }
    return false;
}

// The elements once each, in the order they first appear.
std::vector<const TPlValue *> CollDistinct(TPlExec &x, const std::vector<const TPlValue *> &elements)
{
    TCollBag seen(x);
    std::vector<const TPlValue *> out;
    for (const TPlValue *v : elements) {
        if (seen.Count(*v, false) == 0) {
            seen.Add(*v);
            out.push_back(v);
        }
    }
    return out;
}

TPlValue CollMake(const TPlTypeInfoPtr &type, const std::vector<const TPlValue *> &elements)
{
    auto c = std::make_shared<TPlCollection>();
    c->Type = type;
    for (const TPlValue *v : elements) {
        TPlValue copy = *v;
        if (copy.C && !dynamic_cast<const TPlCursor *>(copy.C.get())) {
            copy.C = copy.C->Clone();
        }
        c->Items.emplace_hint(c->Items.end(), ++c->Size, std::move(copy));
    }
    return TPlValue::Composite(std::move(c));
}

struct TCCollOp : TCExpr {
    TCollOp Op = TCollOp::coMemberOf;
    QString Name;  // for messages
    TCExprPtr A;
    TCExprPtr B;

    // The collection operand v must be: a nested table (or, for the conditions, a varray).
    const TPlCollection *Operand(const TPlValue &v, bool nestedOnly) const
    {
        if (v.IsNull()) {
            return nullptr;
        }
        const TPlCollection *c = CollOf(v);
        if (!c || c->Type->Kind == TPlTypeInfo::ckAssoc ||
            (nestedOnly && c->Type->Kind != TPlTypeInfo::ckNested)) {
            CollWrongArgs(CollOpDisplayName(Op, Name));
        }
        return c;
    }

    TPlValue Eval(TPlExec &x) override
    {
        switch (Op) {
        case TCollOp::coMemberOf:
        case TCollOp::coNotMemberOf: {
            const TPlValue item = A->Eval(x);
            const TPlValue coll = B->Eval(x);
            const TPlCollection *c = Operand(coll, false);
            if (!c) {
                return TPlValue();
            }
            const bool negate = Op == TCollOp::coNotMemberOf;
            if (c->Count() == 0) {
                return TPlValue::Bool(negate);
            }
            if (item.IsNull()) {
                return TPlValue();
            }
            bool unknown = false;
            for (const TPlValue *v : CollElements(*c)) {
                if (v->IsNull()) {
                    unknown = true;
                } else if (CollSame(x, item, *v)) {
                    return TPlValue::Bool(!negate);
                }
            }
            return unknown ? TPlValue() : TPlValue::Bool(negate);
        }
        case TCollOp::coSubmultiset:
        case TCollOp::coNotSubmultiset: {
            const TPlValue av = A->Eval(x);
            const TPlValue bv = B->Eval(x);
            const TPlCollection *a = Operand(av, true);
            const TPlCollection *b = Operand(bv, true);
            if (!a || !b) {
                return TPlValue();
            }
            const bool negate = Op == TCollOp::coNotSubmultiset;
            if (a->Count() == 0) {
                return TPlValue::Bool(!negate);
            }
            if (a->Count() > b->Count()) {
                return TPlValue::Bool(negate);
            }
            const auto ea = CollElements(*a);
            const auto eb = CollElements(*b);
            TCollBag bag(x);
            for (const TPlValue *v : eb) {
                bag.Add(*v);
            }
            bool all = true;
            for (const TPlValue *v : ea) {
                if (!v->IsNull() && bag.Count(*v, true) == 0) {
                    all = false;
                    break;
                }
            }
            if (!all && !CollHasNull(eb)) {
                return TPlValue::Bool(negate);
            }
            if (CollHasNull(ea) || CollHasNull(eb)) {
                return TPlValue();
            }
            return TPlValue::Bool(all != negate);
        }
        case TCollOp::coIsEmpty:
        case TCollOp::coIsNotEmpty: {
            const TPlValue v = A->Eval(x);
            const TPlCollection *c = Operand(v, false);
            if (!c) {
                return TPlValue();
            }
            return TPlValue::Bool((c->Count() == 0) == (Op == TCollOp::coIsEmpty));
        }
        case TCollOp::coIsASet:
        case TCollOp::coIsNotASet: {
            const TPlValue v = A->Eval(x);
            const TPlCollection *c = Operand(v, true);
            if (!c) {
                return TPlValue();
            }
            const auto e = CollElements(*c);
            const bool isSet = CollDistinct(x, e).size() == e.size();
            return TPlValue::Bool(isSet == (Op == TCollOp::coIsASet));
        }
        case TCollOp::coCardinality: {
            const TPlValue v = A->Eval(x);
            const TPlCollection *c = Operand(v, false);
            if (!c) {
                return TPlValue();
            }
            return TPlValue::Int(c->Count());
        }
        case TCollOp::coSet: {
            const TPlValue v = A->Eval(x);
            const TPlCollection *c = Operand(v, true);
            if (!c) {
                return TPlValue();
            }
            return CollMake(c->Type, CollDistinct(x, CollElements(*c)));
        }
        default: break;
        }
        // MULTISET UNION / INTERSECT / EXCEPT
        const TPlValue av = A->Eval(x);
        const TPlValue bv = B->Eval(x);
        const TPlCollection *a = Operand(av, true);
        const TPlCollection *b = Operand(bv, true);
        if (!a || !b) {
            return TPlValue();
        }
        const auto ea = CollElements(*a);
        const auto eb = CollElements(*b);
        std::vector<const TPlValue *> out;
        switch (Op) {
        case TCollOp::coUnionAll:
        case TCollOp::coUnionDistinct:
            out.reserve(ea.size() + eb.size());
            out.insert(out.end(), ea.begin(), ea.end());
            out.insert(out.end(), eb.begin(), eb.end());
            if (Op == TCollOp::coUnionDistinct) {
                out = CollDistinct(x, out);
            }
            break;
        case TCollOp::coIntersectAll:
        case TCollOp::coExceptAll: {
            TCollBag bag(x);
            for (const TPlValue *v : eb) {
                bag.Add(*v);
            }
            const bool keepFound = Op == TCollOp::coIntersectAll;
            for (const TPlValue *v : ea) {
                if ((bag.Count(*v, true) > 0) == keepFound) {
                    out.push_back(v);
                }
            }
            break;
        }
        case TCollOp::coIntersectDistinct:
        case TCollOp::coExceptDistinct: {
            TCollBag bag(x);
            for (const TPlValue *v : eb) {
                bag.Add(*v);
            }
            const bool keepFound = Op == TCollOp::coIntersectDistinct;
            for (const TPlValue *v : CollDistinct(x, ea)) {
                if ((bag.Count(*v, false) > 0) == keepFound) {
                    out.push_back(v);
                }
            }
            break;
        }
        default: break;
        }
        return CollMake(a->Type, out);
    }
};

}  // namespace

int PlCollectionsEqual(TPlExec &x, const TPlValue &a, const TPlValue &b)
{
    const TPlCollection *ca = CollOf(a);
    const TPlCollection *cb = CollOf(b);
    if (!ca || !cb) {
        return -1;
    }
    if (ca->Type->Kind != TPlTypeInfo::ckNested || cb->Type->Kind != TPlTypeInfo::ckNested) {
        PlThrow(6550, QStringLiteral("PLS-00306: wrong number or types of arguments in call to '='"));
    }
    if (ca->Count() != cb->Count()) {
        return 0;
    }
    const auto ea = CollElements(*ca);
    const auto eb = CollElements(*cb);
    if (CollHasNull(ea) || CollHasNull(eb)) {
        return -1;
    }
    TCollBag bag(x);
    for (const TPlValue *v : eb) {
        bag.Add(*v);
    }
    for (const TPlValue *v : ea) {
        if (bag.Count(*v, true) == 0) {
            return 0;
        }
    }
    return 1;
}

TCExprPtr TPlCompiler::CompileCollectionForm(const TFunctionCallExpr *call)
{
    const QString &name = call->Name.front().Name;
    const TCollOpName *found = nullptr;
    for (const TCollOpName &n : kCollOps) {
        if (name == QLatin1String(n.Name)) {
            found = &n;
            break;
        }
    }
    if (!found) {
        return nullptr;
    }
    if (int(call->Args.size()) != found->Args) {
        if (found->Op == TCollOp::coSet || found->Op == TCollOp::coCardinality) {
            return nullptr;  // some other function of that name
        }
        Fail(call->Offset, 306,
             QStringLiteral("wrong number or types of arguments in call to '%1'").arg(CollOpDisplayName(found->Op, name)));
    }
    auto op = std::make_unique<TCCollOp>();
    op->Op = found->Op;
    op->Name = name;
    // The collection operand: the second of MEMBER OF, the first otherwise. An associative array
    // (or a varray where only nested tables may stand) known when compiling is refused here.
    const bool nestedOnly = found->Op != TCollOp::coMemberOf && found->Op != TCollOp::coNotMemberOf &&
                            found->Op != TCollOp::coIsEmpty && found->Op != TCollOp::coIsNotEmpty &&
                            found->Op != TCollOp::coCardinality;
    for (size_t i = 0; i < call->Args.size(); ++i) {
        const TExprNode *arg = call->Args[i].Value.get();
        const bool isCollection = !(i == 0 && (found->Op == TCollOp::coMemberOf || found->Op == TCollOp::coNotMemberOf));
        if (isCollection) {
            TCLValue probe;
            TPlVarType t;
            if (BuildPath(arg, probe, &t)) {
                const TPlTypeInfo *info = PlCompositeInfo(t);
                if (info && (!info->IsCollection() || info->Kind == TPlTypeInfo::ckAssoc ||
                             (nestedOnly && info->Kind != TPlTypeInfo::ckNested))) {
                    Fail(call->Offset, 306, QStringLiteral("wrong number or types of arguments in call to '%1'")
                                                .arg(CollOpDisplayName(found->Op, name)));
                }
            }
        }
        (i == 0 ? op->A : op->B) = CompileExpr(arg);
    }
    return op;
}

}  // namespace engine
