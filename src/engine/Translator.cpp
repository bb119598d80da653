#include "engine/Translator.h"
#include "engine/plsql/PlsqlStored.h"

#include "engine/Catalog.h"
#include "engine/SessionImpl.h"
#include "engine/SqliteUtil.h"
#include "engine/functions/TypeRules.h"
#include "engine/sql/Parser.h"

#include <functional>
#include <set>

namespace engine {

namespace {

const char *const kTrRolesCte = "WITH RECURSIVE r(role) AS (SELECT granted_role FROM brv_role_privs WHERE grantee = ?1 "
                                "UNION SELECT p.granted_role FROM brv_role_privs p JOIN r ON p.grantee = r.role) ";

QString QuoteOra(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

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

bool IsComparison(TBinaryOp op)
{
    return op == TBinaryOp::boEq || op == TBinaryOp::boNe || op == TBinaryOp::boLt || op == TBinaryOp::boLe
           || op == TBinaryOp::boGt || op == TBinaryOp::boGe;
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

} // namespace

// ---------------------------------------------------------------------------------------------

int CommandCodeOf(const TStatementNode &statement)
{
    switch (statement.Kind) {
    case TNodeKind::nkSelectStmt:
        return 3;
    case TNodeKind::nkInsert:
    case TNodeKind::nkMultiInsert:
        return 2;
    case TNodeKind::nkUpdate:
        return 6;
    case TNodeKind::nkDelete:
        return 7;
    case TNodeKind::nkMerge:
        return 189;
    case TNodeKind::nkLockTable:
        return 26;
    case TNodeKind::nkCommit:
        return 44;
    case TNodeKind::nkRollback:
        return 45;
    case TNodeKind::nkSavepoint:
        return 46;
    case TNodeKind::nkSetTransaction:
        return 48;
    case TNodeKind::nkAlterSession:
        return 42;
    case TNodeKind::nkExplainPlan:
        return 50;
    case TNodeKind::nkCall:
        return 170;
    case TNodeKind::nkCreateTable:
        return 1;
    case TNodeKind::nkAlterTable:
        return 15;
    case TNodeKind::nkCreateIndex:
        return 9;
    case TNodeKind::nkAlterIndex:
        return 11;
    case TNodeKind::nkCreateView:
        return 21;
    case TNodeKind::nkCreateSequence:
        return 13;
    case TNodeKind::nkAlterSequence:
        return 14;
    case TNodeKind::nkCreateSynonym:
        return statement.As<TCreateSynonymStmt>()->Public ? 110 : 19;
    case TNodeKind::nkComment:
        return 29;
    case TNodeKind::nkTruncate:
        return 85;
    case TNodeKind::nkRename:
        return 28;
    case TNodeKind::nkCreateUser:
        return 51;
    case TNodeKind::nkAlterUser:
        return 43;
    case TNodeKind::nkCreateRole:
        return 52;
    case TNodeKind::nkAlterRole:
        return 79;
    case TNodeKind::nkGrant:
        return 17;
    case TNodeKind::nkRevoke:
        return 18;
    case TNodeKind::nkPurge: {
        const QString what = statement.As<TPurgeStmt>()->What;
        return what == QLatin1String("TABLE")           ? 200
               : what == QLatin1String("INDEX")         ? 201
               : what == QLatin1String("DBA_RECYCLEBIN") ? 198
                                                         : 197;
    }
    case TNodeKind::nkFlashbackTable:
        return statement.As<TFlashbackTableStmt>()->ToBeforeDrop ? 202 : 204;
    case TNodeKind::nkDrop: {
        const auto *d = statement.As<TDropStmt>();
        const QString t = d->ObjectType;
        if (t == QLatin1String("TABLE")) return 12;
        if (t == QLatin1String("INDEX")) return 10;
        if (t == QLatin1String("VIEW")) return 22;
        if (t == QLatin1String("SEQUENCE")) return 16;
        if (t == QLatin1String("SYNONYM")) return d->Public ? 111 : 20;
        if (t == QLatin1String("USER")) return 53;
        if (t == QLatin1String("ROLE")) return 54;
        if (t == QLatin1String("PROCEDURE")) return 68;
        if (t == QLatin1String("FUNCTION")) return 93;
        if (t == QLatin1String("PACKAGE")) return 96;
        if (t == QLatin1String("PACKAGE BODY")) return 99;
        if (t == QLatin1String("TRIGGER")) return 61;
        if (t == QLatin1String("TYPE")) return 78;
        if (t == QLatin1String("TYPE BODY")) return 83;
        return 0;
    }
    case TNodeKind::nkPlsqlUnit: {
        const QString t = statement.As<TPlsqlUnitStmt>()->UnitType;
        if (t == QLatin1String("PROCEDURE")) return 24;
        if (t == QLatin1String("FUNCTION")) return 91;
        if (t == QLatin1String("PACKAGE")) return 94;
        if (t == QLatin1String("PACKAGE BODY")) return 97;
        if (t == QLatin1String("TRIGGER")) return 59;
        if (t == QLatin1String("TYPE")) return 77;
        if (t == QLatin1String("TYPE BODY")) return 81;
        return 47;
    }
    default:
        return 0;
    }
}

void TTranslator::Fail(int code, const QString &text, int offset) const
{
    throw EEngineError(code, text, offset);
}

QString TTranslator::HeadingOf(const TNode &node) const
{
    // Oracle names an unaliased expression column by its text, upper case, without blanks.
    const QString text = FSqlText.mid(node.Offset, node.Length);
    QString out;
    bool inQuote = false;
    bool inDouble = false;
    for (const QChar c : text) {
        if (c == QLatin1Char('\'') && !inDouble) {
            inQuote = !inQuote;
        } else if (c == QLatin1Char('"') && !inQuote) {
            inDouble = !inDouble;
            continue;
        }
        if (!inQuote && !inDouble && c.isSpace()) {
            continue;
        }
        out += (inQuote || inDouble) ? c : c.toUpper();
    }
    return out.left(128);
}

void TTranslator::CheckObjectPrivilege(TSessionImpl &session, long long objectId, const QString &owner,
                                       const QString &privilege, int offset)
{
    if (owner == session.User) {
        return;
    }
    const QString sql = QLatin1String(kTrRolesCte) + QStringLiteral(
        "SELECT max(privilege = ?3) FROM brv_tab_privs WHERE obj_id = ?2 AND (grantee = ?1 OR grantee = 'PUBLIC' OR "
        "grantee IN (SELECT role FROM r))");
    const QVariant granted = SqlScalar(session.Conn, sql, {session.User, objectId, privilege});
    if (granted.isValid() && granted.toInt() == 1) {
        return;
    }
    const QString type = SqlScalar(session.Conn, QStringLiteral("SELECT object_type FROM brv_objects WHERE obj_id = ?"),
                                   {objectId}).toString();
    const QString anyPrivilege = privilege + (type == QLatin1String("SEQUENCE") ? QStringLiteral(" ANY SEQUENCE")
                                                                               : QStringLiteral(" ANY TABLE"));
    if (session.HasSystemPrivilege(anyPrivilege)) {
        return;
    }
    if (granted.isValid() || session.HasSystemPrivilege(QStringLiteral("SELECT ANY TABLE"))) {
        throw EEngineError(1031, QStringLiteral("insufficient privileges"), offset);
    }
    if (type == QLatin1String("SEQUENCE")) {
        throw EEngineError(2289, QStringLiteral("sequence does not exist"), offset);
    }
    throw EEngineError(942, QStringLiteral("table or view does not exist"), offset);
}

TTranslator::TResolved TTranslator::ResolveObject(const TObjectName &name, const QString &privilege)
{
    TCatalog cat(FSession.Conn);
    if (!name.DbLink.isEmpty()) {
        Fail(2019, QStringLiteral("connection description for remote database not found"), name.Offset);
    }
    std::optional<TObjectRef> found;
    if (!name.Schema.IsEmpty()) {
        found = cat.FindObject(name.Schema.Name, name.Name.Name);
    } else {
        found = cat.FindObject(FSession.Schema, name.Name.Name);
        if (!found) {
            found = cat.FindObject(QStringLiteral("PUBLIC"), name.Name.Name);
        }
    }
    for (int depth = 0; found && found->Type == QLatin1String("SYNONYM") && depth < 16; ++depth) {
        TSqlStmt syn(FSession.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ?"));
        syn.Bind(1, found->ObjectId);
        if (!syn.Step()) {
            found.reset();
            break;
        }
        found = cat.FindObject(syn.Text(0), syn.Text(1));
    }
    const int offset = name.Name.Offset >= 0 ? name.Name.Offset : name.Offset;
    if (!found || (found->Type != QLatin1String("TABLE") && found->Type != QLatin1String("VIEW")
                   && found->Type != QLatin1String("SEQUENCE"))) {
        Fail(942, QStringLiteral("table or view does not exist"), name.Schema.IsEmpty() ? offset : name.Offset);
    }
    CheckObjectPrivilege(FSession, found->ObjectId, found->Owner, privilege, name.Offset >= 0 ? name.Offset : offset);
    return {found->ObjectId, found->Owner, found->Name, found->Type, found->SqliteName};
}

TTranslator::TItem TTranslator::TableItem(const TResolved &object, const QString &alias)
{
    TItem item;
    item.Name = alias.isEmpty() ? object.Name : alias;
    item.Owner = object.Owner;
    item.Object = object.Name;
    item.ObjectId = object.ObjectId;
    item.HasRowid = object.Type == QLatin1String("TABLE");
    item.SqlAlias = QStringLiteral("t%1").arg(++FAliasCounter);
    FAliases[item.SqlAlias] = QStringList{object.Owner, object.Name, object.Type, item.Name};
    TCatalog cat(FSession.Conn);
    for (const TCatColumn &c : cat.TableColumns(object.ObjectId)) {
        item.Columns.push_back({c.Name, item.SqlAlias + QLatin1Char('.') + SqlIdent(c.SqliteName), c.Type, c.Nullable});
    }
    return item;
}

TTranslator::TExpr TTranslator::TableExpression(const TExprNode &expr, const QString &owner, const QString &table,
                                                const std::vector<TCatColumn> &columns)
{
    TScope scope;
    TItem item;
    item.Name = table;
    item.Owner = owner;
    item.Object = table;
    for (const TCatColumn &c : columns) {
        item.Columns.push_back({c.Name, SqlIdent(c.SqliteName.isEmpty() ? c.Name : c.SqliteName), c.Type, c.Nullable});
    }
    scope.Items.push_back(item);
    return Expr(expr, scope);
}

// ---------------------------------------------------------------------------------------------
// Statements

TTranslation TTranslator::Translate(const TStatementNode &statement)
{
    TTranslation out;
    switch (statement.Kind) {
    case TNodeKind::nkSelectStmt: {
        const TQuery q = Query(*statement.As<TSelectStmt>()->Query, nullptr);
        out.Sql << q.Sql;
        out.IsQuery = true;
        out.Columns = q.Columns;
        out.IsWrite = q.ForUpdate;
        out.NoWait = q.NoWait;
        break;
    }
    case TNodeKind::nkInsert:
        out = Insert(*statement.As<TInsertStmt>());
        break;
    case TNodeKind::nkMultiInsert:
        out = MultiInsert(*statement.As<TMultiInsertStmt>());
        break;
    case TNodeKind::nkUpdate:
        out = Update(*statement.As<TUpdateStmt>());
        break;
    case TNodeKind::nkDelete:
        out = Delete(*statement.As<TDeleteStmt>());
        break;
    case TNodeKind::nkMerge:
        out = Merge(*statement.As<TMergeStmt>());
        break;
    default:
        Fail(3001, QStringLiteral("unimplemented feature"), statement.Offset);
    }
    out.BindNames = FBindNames;
    out.Aliases = FAliases;
    return out;
}

// ---------------------------------------------------------------------------------------------
// Queries

TTranslator::TQuery TTranslator::Query(const TQueryNode &query, TScope *parent, bool positionalNames)
{
    // WITH: the names are visible to the query and, for recursive ones, to themselves.
    QStringList with;
    std::vector<QString> added;
    for (const TCommonTableExpr &cte : query.With) {
        std::vector<TColumn> columns;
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
        result = select->ConnectBy ? HierarchicalSelect(*select, parent, positionalNames)
                                   : SelectBlock(*select, parent, positionalNames);
    } else {
        const auto *set = query.As<TSetOperationNode>();
        const auto branch = [&](const TQueryNode &q) {
            TQuery b = Query(q, parent, positionalNames);
            if (!q.OrderBy.empty() || q.Fetch || q.OffsetRows || !q.With.empty()
                || q.Is(TNodeKind::nkSetOperation)) {
                b.Sql = QStringLiteral("SELECT * FROM (%1)").arg(b.Sql);
            }
            return b;
        };
        const TQuery left = branch(*set->Left);
        const TQuery right = branch(*set->Right);
        if (left.Columns.size() != right.Columns.size()) {
            Fail(1789, QStringLiteral("query block has incorrect number of result columns"), set->Right->Offset);
        }
        const char *op = set->Op == TSetOp::soUnion       ? " UNION "
                         : set->Op == TSetOp::soUnionAll  ? " UNION ALL "
                         : set->Op == TSetOp::soIntersect ? " INTERSECT "
                                                          : " EXCEPT ";
        result.Sql = left.Sql + QLatin1String(op) + right.Sql;
        result.Columns = left.Columns;
        for (size_t i = 0; i < result.Columns.size(); ++i) {
            result.Columns[i].Nullable = result.Columns[i].Nullable || right.Columns[i].Nullable;
        }
        TScope scope;
        scope.Parent = parent;
        result.Sql += OrderBy(query.OrderBy, scope, result.Columns, true);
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
                return SqlIdent(cte->first) + QStringLiteral(" AS ") + item.SqlAlias;
            }
        }
        const TResolved object = ResolveObject(table->Name, QStringLiteral("SELECT"));
        if (object.Type == QLatin1String("SEQUENCE")) {
            Fail(942, QStringLiteral("table or view does not exist"), table->Name.Offset);
        }
        TItem item = TableItem(object, ref.Alias.Name);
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
        const QString left = FromItem(*join->Left, scope);
        const size_t leftCount = scope.Items.size();
        const QString right = FromItem(*join->Right, scope);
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
    Fail(3001, QStringLiteral("unimplemented feature"), ref.Offset);
}

void TTranslator::SelectItems(const TSelectNode &select, TScope &scope, QStringList &sql,
                              std::vector<TColumnInfo> &columns, bool positionalNames)
{
    const auto add = [&](const QString &name, const TExpr &e) {
        columns.push_back(MakeColumnInfo(name, e.Type, e.Nullable));
        const QString alias = positionalNames ? QStringLiteral("brv_%1").arg(columns.size()) : SqlIdent(name);
        sql << e.Sql + QStringLiteral(" AS ") + alias;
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
                    add(c.Name, {c.Sql, c.Type, c.Nullable});
                }
            }
            if (!matched) {
                Fail(904, QStringLiteral("%1: invalid identifier").arg(QuoteOra(ref->Parts.empty() ? QStringLiteral("*") : ref->Parts.back().Name)),
                     item.Expr->Offset);
            }
            continue;
        }
        const TExpr e = Expr(*item.Expr, scope);
        QString name;
        if (!item.Alias.IsEmpty()) {
            name = item.Alias.Name;
        } else if (ref != nullptr && !ref->Parts.empty() && ref->Pseudo == TPseudoColumn::pcNone) {
            name = ref->Parts.back().Name;
        } else {
            name = HeadingOf(*item.Expr);
        }
        add(name, e);
    }
}

QString TTranslator::OrderBy(const TOrderList &order, TScope &scope, const std::vector<TColumnInfo> &columns,
                             bool compound)
{
    if (order.empty()) {
        return {};
    }
    QStringList keys;
    for (const TOrderItem &item : order) {
        QString key;
        const auto *lit = item.Expr->As<TLiteralExpr>();
        const auto *ref = item.Expr->As<TColumnRefExpr>();
        if (lit != nullptr && lit->LitKind == TLiteralKind::lkNumber) {
            const int position = lit->Value.toInt();
            if (position < 1 || position > int(columns.size())) {
                Fail(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), item.Expr->Offset);
            }
            key = QString::number(position);
        } else if (ref != nullptr && ref->Parts.size() == 1 && !ref->Star && ref->Pseudo == TPseudoColumn::pcNone) {
            // A select-list alias wins over a column of the same name.
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i].Name == ref->Parts[0].Name) {
                    key = QString::number(i + 1);
                    break;
                }
            }
        }
        if (key.isEmpty()) {
            if (compound) {
                Fail(1785, QStringLiteral("ORDER BY item must be the number of a SELECT-list expression"), item.Expr->Offset);
            }
            key = Expr(*item.Expr, scope).Sql;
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
        if (query.Fetch->Percent || query.Fetch->WithTies) {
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

TTranslator::TQuery TTranslator::SelectBlock(const TSelectNode &select, TScope *parent, bool positionalNames)
{
    TScope scope;
    scope.Parent = parent;
    TQuery result;

    // FROM, with Oracle's (+) outer joins turned into LEFT JOINs.
    struct TFromEntry {
        QString Sql;
        size_t FirstItem = 0, EndItem = 0;
        std::vector<const TExprNode *> OuterConditions;
    };
    std::vector<TFromEntry> entries;
    for (const TTableRefPtr &ref : select.From) {
        TFromEntry entry;
        entry.FirstItem = scope.Items.size();
        entry.Sql = FromItem(*ref, scope);
        entry.EndItem = scope.Items.size();
        entries.push_back(entry);
    }
    std::vector<const TExprNode *> conjuncts;
    SplitConjuncts(select.Where.get(), conjuncts);
    std::vector<const TExprNode *> where;
    QString rownumLimit;
    for (const TExprNode *c : conjuncts) {
        if (HasOuterJoinMark(c)) {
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
            continue;
        }
        // ROWNUM <= n, ROWNUM < n, ROWNUM = 1 (and mirrored) become LIMIT.
        if (const auto *b = c->As<TBinaryExpr>(); b != nullptr && IsComparison(b->Op)) {
            const bool leftRownum = IsRownum(b->Left.get()) && !HasColumnRefs(b->Right.get());
            const bool rightRownum = IsRownum(b->Right.get()) && !HasColumnRefs(b->Left.get());
            if (leftRownum || rightRownum) {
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
                    Fail(3001, QStringLiteral("unimplemented feature"), c->Offset);
                }
                rownumLimit = rownumLimit.isEmpty() ? limit : QStringLiteral("min(%1, %2)").arg(rownumLimit, limit);
                continue;
            }
        }
        where.push_back(c);
    }
    QStringList inner, outer;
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

    scope.RownumSql = QStringLiteral("row_number() OVER ()");
    bool aggregate = !select.GroupBy.empty() || select.Having;
    QStringList items;
    SelectItems(select, scope, items, result.Columns, positionalNames);
    QString sql = QStringLiteral("SELECT ") + (select.Distinct ? QStringLiteral("DISTINCT ") : QString())
                  + items.join(QStringLiteral(", "));
    if (!from.isEmpty()) {
        sql += QStringLiteral(" FROM ") + from;
    }
    if (!where.empty()) {
        QStringList conditions;
        for (const TExprNode *c : where) {
            conditions << Expr(*c, scope).Sql;
        }
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    }
    if (!select.GroupBy.empty()) {
        QStringList groups;
        for (const TGroupingElement &g : select.GroupBy) {
            if (g.Kind == TGroupingKind::gkEmpty) {
                continue;
            }
            if (g.Kind != TGroupingKind::gkExpr) {
                Fail(3001, QStringLiteral("unimplemented feature"), g.Offset);
            }
            groups << Expr(*g.Expr, scope).Sql;
        }
        if (!groups.isEmpty()) {
            sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
        }
    }
    if (select.Having) {
        sql += QStringLiteral(" HAVING ") + Expr(*select.Having, scope).Sql;
    }
    Q_UNUSED(aggregate);
    sql += OrderBy(select.OrderBy, scope, result.Columns, false);
    sql += LimitClause(select, scope, rownumLimit);
    if (select.ForUpdate) {
        result.ForUpdate = true;
        result.NoWait = select.ForUpdate->Wait == TLockWait::lwNowait
                        || (select.ForUpdate->Wait == TLockWait::lwWait && select.ForUpdate->WaitSeconds);
    }
    result.Sql = sql;
    return result;
}

TTranslator::TQuery TTranslator::HierarchicalSelect(const TSelectNode &select, TScope *parent, bool positionalNames)
{
    if (select.From.size() != 1 || select.From[0]->Is(TNodeKind::nkJoin)) {
        Fail(3001, QStringLiteral("unimplemented feature"), select.Offset);
    }
    // The source rows, once with the alias of the anchor and once for the recursive step.
    TScope anchorScope;
    anchorScope.Parent = parent;
    const QString anchorFrom = FromItem(*select.From[0], anchorScope);
    TItem source = anchorScope.Items[0];
    TScope stepScope;
    stepScope.Parent = parent;
    const QString stepFrom = FromItem(*select.From[0], stepScope);
    TItem &step = stepScope.Items[0];

    // The CTE carries every source column under brv_c<i>, plus the row id for cycle checks.
    QStringList anchorCols, stepCols, cteNames;
    TItem prior = source;
    prior.SqlAlias = QStringLiteral("brv_p");
    TItem outerItem = source;
    outerItem.SqlAlias = QStringLiteral("brv_h");
    for (size_t i = 0; i < source.Columns.size(); ++i) {
        const QString name = QStringLiteral("brv_c%1").arg(i + 1);
        anchorCols << source.Columns[i].Sql + QStringLiteral(" AS ") + name;
        stepCols << step.Columns[i].Sql;
        prior.Columns[i].Sql = QStringLiteral("brv_p.") + name;
        outerItem.Columns[i].Sql = QStringLiteral("brv_h.") + name;
    }
    const QString anchorRid = source.HasRowid ? source.SqlAlias + QStringLiteral(".\"$rid\"") : QStringLiteral("0");
    const QString stepRid = step.HasRowid ? step.SqlAlias + QStringLiteral(".\"$rid\"") : QStringLiteral("0");
    if (source.HasRowid) {
        anchorCols << anchorRid + QStringLiteral(" AS brv_rid");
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
    collect(select.Where.get());

    // CONNECT BY: PRIOR refers to the parent row (brv_p), other columns to the child.
    TScope connectScope;
    connectScope.Parent = parent;
    connectScope.Items.push_back(step);
    connectScope.PriorItem = &prior;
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
    if (source.HasRowid && hasPrior) {
        cycle = QStringLiteral("instr(brv_p.brv_trail, '/' || %1 || '/') = 0").arg(stepRid);
    }
    QString siblings;
    if (select.OrderSiblings && !select.OrderBy.empty()) {
        QStringList keys;
        TScope keyScope;
        TItem bare = source;
        for (size_t i = 0; i < bare.Columns.size(); ++i) {
            bare.Columns[i].Sql = QStringLiteral("brv_c%1").arg(i + 1);
        }
        keyScope.Items.push_back(bare);
        for (const TOrderItem &o : select.OrderBy) {
            keys << Expr(*o.Expr, keyScope).Sql + (o.Desc ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
        }
        siblings = QStringLiteral(", ") + keys.join(QStringLiteral(", "));
    }
    const QString cte =
        QStringLiteral("brv_tree AS (SELECT %1, 1 AS brv_level, '/' || %2 || '/' AS brv_trail FROM %3 WHERE %4 "
                       "UNION ALL SELECT %5, brv_p.brv_level + 1, brv_p.brv_trail || %6 || '/' FROM %7 JOIN brv_tree brv_p "
                       "ON %8 WHERE %9 ORDER BY brv_level DESC")
            .arg(anchorCols.join(QStringLiteral(", ")), anchorRid, anchorFrom, start, stepCols.join(QStringLiteral(", ")),
                 stepRid, stepFrom, connect, cycle)
        + siblings + QLatin1Char(')');

    // The outer query reads the tree.
    TScope scope;
    scope.Parent = parent;
    if (source.HasRowid) {
        outerItem.HasRowid = true;
    }
    scope.Items.push_back(outerItem);
    scope.LevelSql = QStringLiteral("brv_h.brv_level");
    scope.RownumSql = QStringLiteral("row_number() OVER ()");
    std::map<QString, QString> carriedByText;
    TQuery result;
    QStringList items;
    FCarried = &carried;
    SelectItems(select, scope, items, result.Columns, positionalNames);
    QString sql = QStringLiteral("WITH RECURSIVE %1 SELECT %2 FROM brv_tree AS brv_h").arg(cte, items.join(QStringLiteral(", ")));
    if (select.Where) {
        sql += QStringLiteral(" WHERE ") + Expr(*select.Where, scope).Sql;
    }
    FCarried = nullptr;
    if (!select.OrderSiblings) {
        sql += OrderBy(select.OrderBy, scope, result.Columns, false);
    }
    sql += LimitClause(select, scope, {});
    result.Sql = sql;
    return result;
}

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
    int index = int(FBindNames.indexOf(bind.Name));
    if (index < 0) {
        FBindNames << bind.Name;
        index = int(FBindNames.size()) - 1;
    }
    return {QStringLiteral("?%1").arg(index + 1), TOraType(), true};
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
                    const QString rid = item.SqlAlias.isEmpty() ? QStringLiteral("\"$rid\"")
                                                                : item.SqlAlias + QStringLiteral(".\"$rid\"");
                    return {QStringLiteral("brv_rowid(%1, %2)").arg(item.ObjectId).arg(rid),
                            TOraType::Simple(TOraTypeCode::otRowid), false};
                }
            }
        }
        Fail(904, QStringLiteral("\"ROWID\": invalid identifier"), ref.Offset);
    }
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
        if (s->InPrior && s->PriorItem) {
            for (const TColumn &c : s->PriorItem->Columns) {
                if (c.Name == column && (qualifier.isEmpty() || qualifier == s->PriorItem->Name)) {
                    return {c.Sql, c.Type, c.Nullable};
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
            return {found->Sql, found->Type, found->Nullable};
        }
    }
    QStringList shown;
    for (const TIdent &p : ref.Parts) {
        shown << QuoteOra(p.Name);
    }
    Fail(904, QStringLiteral("%1: invalid identifier").arg(shown.join(QLatin1Char('.'))),
         ref.Parts.back().Offset >= 0 ? ref.Offset : ref.Offset);
}

TTranslator::TExpr TTranslator::Comparison(const QString &op, const TExprNode &left, const TExprNode &right,
                                           TScope &scope)
{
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
            const QString rid = item->SqlAlias.isEmpty() ? QStringLiteral("\"$rid\"") : item->SqlAlias + QStringLiteral(".\"$rid\"");
            return {QStringLiteral("(%1 = brv_rowid_row(%2, %3))").arg(rid, Expr(*value, scope).Sql, QString::number(item->ObjectId)),
                    TOraType::Simple(TOraTypeCode::otBoolean), true};
        }
    }
    TExpr l = Expr(left, scope);
    TExpr r = Expr(right, scope);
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
    const TSqlCall call = ResolveComparison(op, l.Type, r.Type);
    return {Call(call, {l.Sql, r.Sql}, left.Offset), TOraType::Simple(TOraTypeCode::otBoolean), true};
}

QString TTranslator::WindowSpec(const TWindowSpec &spec, TScope &scope)
{
    QStringList parts;
    if (!spec.PartitionBy.empty()) {
        QStringList p;
        for (const TExprPtr &e : spec.PartitionBy) {
            p << Expr(*e, scope).Sql;
        }
        parts << QStringLiteral("PARTITION BY ") + p.join(QStringLiteral(", "));
    }
    if (!spec.OrderBy.empty()) {
        parts << OrderBy(spec.OrderBy, scope, {}, false).trimmed();
    }
    if (spec.FrameUnit != TFrameUnit::fuNone) {
        const auto bound = [&](const TFrameBound &b) {
            switch (b.Kind) {
            case TFrameBoundKind::fbUnboundedPreceding:
                return QStringLiteral("UNBOUNDED PRECEDING");
            case TFrameBoundKind::fbPreceding:
                return Expr(*b.Value, scope).Sql + QStringLiteral(" PRECEDING");
            case TFrameBoundKind::fbCurrentRow:
                return QStringLiteral("CURRENT ROW");
            case TFrameBoundKind::fbFollowing:
                return Expr(*b.Value, scope).Sql + QStringLiteral(" FOLLOWING");
            case TFrameBoundKind::fbUnboundedFollowing:
                return QStringLiteral("UNBOUNDED FOLLOWING");
            }
            return QString();
        };
        const QString unit = spec.FrameUnit == TFrameUnit::fuRows    ? QStringLiteral("ROWS")
                             : spec.FrameUnit == TFrameUnit::fuRange ? QStringLiteral("RANGE")
                                                                     : QStringLiteral("GROUPS");
        parts << (spec.HasFrameEnd ? QStringLiteral("%1 BETWEEN %2 AND %3").arg(unit, bound(spec.FrameStart), bound(spec.FrameEnd))
                                   : QStringLiteral("%1 %2").arg(unit, bound(spec.FrameStart)));
    }
    return QStringLiteral(" OVER (") + parts.join(QLatin1Char(' ')) + QLatin1Char(')');
}

TTranslator::TExpr TTranslator::FunctionCall(const TFunctionCallExpr &call, TScope &scope)
{
    if (FCarried != nullptr) {
        const auto it = FCarried->find(&call);
        if (it != FCarried->end()) {
            return {it->second, TOraType::Varchar2(4000), true};
        }
    }
    QString name;
    for (const TIdent &part : call.Name) {
        name += (name.isEmpty() ? QString() : QStringLiteral(".")) + part.Name;
    }
    QStringList operands;
    QList<TOraType> types;
    for (const TFunctionArg &arg : call.Args) {
        const TExpr e = Expr(*arg.Value, scope);
        operands << e.Sql;
        types << e.Type;
    }
    if (name == QLatin1String("SYS_CONNECT_BY_PATH")) {
        Fail(976, QStringLiteral("Specified pseudocolumn or operator not allowed here."), call.Offset);
    }
    if (call.Over && WindowOnlyFunctions().contains(name)) {
        TOraType type = TOraType::Number();
        if (name == QLatin1String("LAG") || name == QLatin1String("LEAD") || name.endsWith(QLatin1String("_VALUE"))) {
            type = types.isEmpty() ? TOraType() : types.first();
        }
        const QString text = name.toLower() + QLatin1Char('(') + operands.join(QStringLiteral(", ")) + QLatin1Char(')');
        return {text + WindowSpec(*call.Over, scope), type, true};
    }
    TSqlCall resolved;
    if (call.Star) {
        resolved = ResolveFunction(name, {});
        if (resolved.Ok() && name == QLatin1String("COUNT")) {
            resolved.Template = QStringLiteral("count(*)");
        }
    } else {
        resolved = ResolveFunction(name, types);
    }
    if (!resolved.Ok() && resolved.ErrorCode == 904) {
        // a stored function or one of a built-in package
        QStringList parts;
        for (const TIdent &part : call.Name) {
            parts << part.Name;
        }
        QString key;
        int returns = 0;
        if (!call.Star && !call.Over && PlsqlSqlFunction(FSession, parts, &key, &returns)) {
            operands.prepend(SqlText(key));
            const TOraType type = returns == 1   ? TOraType::Number()
                                  : returns == 4 ? TOraType::Simple(TOraTypeCode::otDate)
                                                 : TOraType::Varchar2(4000);
            return {QStringLiteral("brv_plcall(%1)").arg(operands.join(QStringLiteral(", "))), type, true};
        }
        Fail(904, QStringLiteral("%1: invalid identifier").arg(QuoteOra(name)), call.Offset);
    }
    QString text = Call(resolved, operands, call.Offset);
    if (call.Distinct) {
        const int paren = int(text.indexOf(QLatin1Char('(')));
        if (paren > 0) {
            text.insert(paren + 1, QStringLiteral("DISTINCT "));
        }
    }
    if (call.Over) {
        text += WindowSpec(*call.Over, scope);
    }
    return {text, resolved.ResultType, true};
}

TTranslator::TExpr TTranslator::Expr(const TExprNode &node, TScope &scope)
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
            const qlonglong v = lit.Value.toLongLong(&ok);
            if (ok && qAbs(v) <= 999999999999999999LL) {
                return {QString::number(v), TOraType::Number(), false};
            }
            const double d = lit.Value.toDouble(&ok);
            if (ok && d == double(qint64(d)) && qAbs(d) <= 999999999999999999.0) {
                return {QString::number(qint64(d)), TOraType::Number(), false};
            }
            return {QString::number(d, 'g', 17), TOraType::Number(), false};
        }
        case TLiteralKind::lkDate:
            return {SqlText(lit.Value.trimmed().left(10) + QStringLiteral(" 00:00:00")),
                    TOraType::Simple(TOraTypeCode::otDate), false};
        case TLiteralKind::lkTimestamp: {
            QString v = lit.Value.trimmed();
            if (v.size() == 10) {
                v += QStringLiteral(" 00:00:00");
            }
            if (!v.contains(QLatin1Char('.'))) {
                v += QLatin1Char('.');
            }
            const int dot = int(v.indexOf(QLatin1Char('.')));
            QString frac = v.mid(dot + 1);
            QString zone;
            const int space = int(frac.indexOf(QLatin1Char(' ')));
            if (space >= 0) {
                zone = frac.mid(space);
                frac = frac.left(space);
            }
            v = v.left(dot + 1) + frac.leftJustified(9, QLatin1Char('0')).left(9) + zone;
            return {SqlText(v), zone.isEmpty() ? TOraType::Timestamp(9) : TOraType::TimestampTZ(9), false};
        }
        case TLiteralKind::lkInterval:
            Fail(3001, QStringLiteral("unimplemented feature"), node.Offset);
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
            if (scope.PriorItem == nullptr) {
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
        const TExpr l = Expr(*b.Left, scope);
        const TExpr r = Expr(*b.Right, scope);
        const TSqlCall call = ResolveBinaryOperator(BinaryOpText(b.Op), l.Type, r.Type);
        return {Call(call, {l.Sql, r.Sql}, b.Right->Offset), call.ResultType, true};
    }
    case TNodeKind::nkIsNull: {
        const auto &n = *node.As<TIsNullExpr>();
        const TExpr e = Expr(*n.Operand, scope);
        return {QStringLiteral("(%1 IS %2NULL)").arg(e.Sql, n.Not ? QStringLiteral("NOT ") : QString()),
                TOraType::Simple(TOraTypeCode::otBoolean), false};
    }
    case TNodeKind::nkBetween: {
        const auto &b = *node.As<TBetweenExpr>();
        const TExpr low = Comparison(QStringLiteral(">="), *b.Operand, *b.Low, scope);
        const TExpr high = Comparison(QStringLiteral("<="), *b.Operand, *b.High, scope);
        return {QStringLiteral("(%1(%2 AND %3))").arg(b.Not ? QStringLiteral("NOT ") : QString(), low.Sql, high.Sql),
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
                    items << Call(ResolveImplicitConversion(e.Type, left.Type), {e.Sql}, item->Offset);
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
            const TExpr left = Expr(*q.Left, scope);
            const TQuery sub = Query(*q.Subquery, &scope, true);
            const TSqlCall cmp = ResolveComparison(op, left.Type, sub.Columns.empty() ? TOraType() : sub.Columns[0].Type);
            const QString test = Call(cmp, {left.Sql, QStringLiteral("brv_q.brv_1")}, q.Offset);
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
        const TExpr e = Expr(*c.Operand, scope);
        TOraType to;
        if (!TOraType::FromName(c.Type.Name, c.Type.Length.value_or(c.Type.Precision.value_or(-1)),
                                c.Type.Length ? -1 : c.Type.Scale.value_or(-1),
                                c.Type.Semantics == TCharSemantics::csChar, to)) {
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
