#include "engine/translate/Translator.h"
#include "engine/translate/Operators.h"
#include "engine/plsql/PlsqlStored.h"

#include "engine/storage/Catalog.h"
#include "engine/translate/ColumnPrivileges.h"
#include "engine/ddl/Ddl.h"
#include "engine/ddl/Partitions.h"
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

// VALUE(), REF(), DEREF() and IS DANGLING (TranslatorObjects.cpp).
std::optional<TTranslator::TExpr> TrUserTypeCall(TTranslator &t, const TFunctionCallExpr &call, TTranslator::TScope &scope);
// ORDER BY an object: by its MAP method (ORA-22950 without one).
QString TrObjectOrderKey(TTranslator &t, const TTranslator::TExpr &e, int offset);
// The direction operand of an ordering aggregate's object key (names a type with an ORDER method).
QString TrObjectKeyDirection(TTranslator &t, const TTranslator::TExpr &e, bool descending);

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
    case TNodeKind::nkSetRole:
        return 55;
    case TNodeKind::nkSetConstraints:
        return 90;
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
    case TNodeKind::nkAlterView:
        return 88;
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
    case TNodeKind::nkCreateDirectory:
        return 157;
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
    case TNodeKind::nkAnalyze: {
        const TAnalyzeObject object = statement.As<TAnalyzeStmt>()->Object;
        return object == TAnalyzeObject::aoTable ? 62 : object == TAnalyzeObject::aoIndex ? 63 : 64;
    }
    case TNodeKind::nkAlterSynonym:
        return 192;
    case TNodeKind::nkCreateOperator:
        return 163;
    case TNodeKind::nkCreateDbLink:
        return 32;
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
        if (t == QLatin1String("DIRECTORY")) return 158;
        if (t == QLatin1String("OPERATOR")) return 165;
        if (t == QLatin1String("DATABASE LINK")) return 33;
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

namespace {

thread_local const QStringList *tPrivilegeColumns = nullptr;

// Whether column grants give the session privilege on every one of the columns.
bool ColumnsGranted(TSessionImpl &session, long long objectId, const QString &privilege, QStringList columns)
{
    if (columns == QStringList{QStringLiteral("*")}) {
        columns.clear();
        TSqlStmt all(session.Conn, QStringLiteral("SELECT column_name FROM brv_columns WHERE obj_id = ? AND unused = 'NO' "
                                                  "AND virtual_column = 'NO'"));
        all.Bind(1, objectId);
        while (all.Step()) {
            columns << all.Text(0);
        }
    }
    if (columns.isEmpty()) {
        return false;
    }
    const QString sql = QLatin1String(kTrRolesCte) + QStringLiteral(
        "SELECT 1 FROM brv_tab_privs WHERE obj_id = ?2 AND privilege = ?3 AND column_name = ?4 AND (grantee = ?1 OR "
        "grantee = 'PUBLIC' OR grantee IN (SELECT role FROM r))");
    for (const QString &column : columns) {
        if (!SqlScalar(session.Conn, sql, {session.User, objectId, privilege, column}).isValid()) {
            return false;
        }
    }
    return true;
}

}  // namespace

TColumnPrivilegeScope::TColumnPrivilegeScope(QStringList columns) : FColumns(std::move(columns)), FSaved(tPrivilegeColumns)
{
    tPrivilegeColumns = &FColumns;
}

TColumnPrivilegeScope::~TColumnPrivilegeScope()
{
    tPrivilegeColumns = FSaved;
}

const QStringList *TColumnPrivilegeScope::Current()
{
    return tPrivilegeColumns;
}

void TTranslator::CheckObjectPrivilege(TSessionImpl &session, long long objectId, const QString &owner,
                                       const QString &privilege, int offset)
{
    if (owner == session.User) {
        return;
    }
    // a grant of the whole object; column grants count only for the columns they name
    const QString sql = QLatin1String(kTrRolesCte) + QStringLiteral(
        "SELECT max(privilege = ?3 AND column_name IS NULL) FROM brv_tab_privs WHERE obj_id = ?2 AND (grantee = ?1 OR "
        "grantee = 'PUBLIC' OR grantee IN (SELECT role FROM r))");
    const QVariant granted = SqlScalar(session.Conn, sql, {session.User, objectId, privilege});
    if (granted.isValid() && granted.toInt() == 1) {
        return;
    }
    const bool columnPrivilege = privilege == QLatin1String("UPDATE") || privilege == QLatin1String("INSERT") ||
                                 privilege == QLatin1String("REFERENCES");
    if (columnPrivilege && tPrivilegeColumns != nullptr && granted.isValid() &&
        ColumnsGranted(session, objectId, privilege, *tPrivilegeColumns)) {
        return;
    }
    const QString type = SqlScalar(session.Conn, QStringLiteral("SELECT object_type FROM brv_objects WHERE obj_id = ?"),
                                   {objectId}).toString();
    // The DBA_ and V$ views open only to SELECT ANY DICTIONARY (or a grant of their own, tested
    // above); the ANY TABLE privileges do not reach them, and Oracle says they do not exist.
    if (owner == QLatin1String("SYS")) {
        const QString name = SqlScalar(session.Conn, QStringLiteral("SELECT object_name FROM brv_objects WHERE obj_id = ?"),
                                       {objectId}).toString();
        if (IsProtectedDictionaryName(owner, name)) {
            if (privilege == QLatin1String("SELECT") && session.HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY"))) {
                return;
            }
            if (granted.isValid() && session.HasSystemPrivilege(QStringLiteral("SELECT ANY DICTIONARY"))) {
                throw EEngineError(1031, QStringLiteral("insufficient privileges"), offset);
            }
            throw EEngineError(942, QStringLiteral("table or view does not exist"), offset);
        }
    }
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
        found = FSession.FindObject(name.Schema.Name, name.Name.Name);
    } else {
        found = FSession.FindObject(FSession.Schema, name.Name.Name);
        if (!found) {
            found = FSession.FindObject(QStringLiteral("PUBLIC"), name.Name.Name);
        }
    }
    for (int depth = 0; found && found->Type == QLatin1String("SYNONYM") && depth < 16; ++depth) {
        TSqlStmt syn(FSession.Conn, QStringLiteral("SELECT table_owner, table_name, db_link FROM brv_synonyms WHERE obj_id = ?"));
        syn.Bind(1, found->ObjectId);
        if (!syn.Step()) {
            found.reset();
            break;
        }
        if (!syn.IsNull(2)) {
            // the synonym names a remote object: the engine connects to no other database
            Fail(2019, QStringLiteral("connection description for remote database not found"), name.Offset);
        }
        found = cat.FindObject(syn.Text(0), syn.Text(1));
    }
    const int offset = name.Name.Offset >= 0 ? name.Name.Offset : name.Offset;
    if (!found || (found->Type != QLatin1String("TABLE") && found->Type != QLatin1String("VIEW")
                   && found->Type != QLatin1String("SEQUENCE"))) {
        Fail(942, QStringLiteral("table or view does not exist"), name.Schema.IsEmpty() ? offset : name.Offset);
    }
    CheckObjectPrivilege(FSession, found->ObjectId, found->Owner, privilege, name.Offset >= 0 ? name.Offset : offset);
    if (found->Type == QLatin1String("VIEW")) {
        // An INVALID view compiles again before it is used (and may get another SQLite name).
        RequireValidView(FSession, found->ObjectId, name.Offset >= 0 ? name.Offset : offset);
        found = cat.FindObject(found->ObjectId);
        if (found->Owner == QLatin1String("SYS")) {
            FSession.UseSystemView(found->ObjectId, found->SqliteName);
        }
    }
    return {found->ObjectId, found->Owner, found->Name, found->Type, found->SqliteName};
}

QString TTranslator::RowidSql(const TItem &item)
{
    const QString column = item.DerivedRid ? QStringLiteral("\"$rid\"") : QStringLiteral("rowid");
    return item.SqlAlias.isEmpty() ? column : item.SqlAlias + QLatin1Char('.') + column;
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
    const QString keyRowid = item.HasRowid ? FSession.KeyRowidColumn(object.SqliteName) : QString();
    for (const TCatColumn &c : FSession.TableColumns(object.ObjectId)) {
        item.Columns.push_back({c.Name, item.SqlAlias + QLatin1Char('.') + SqlIdent(c.SqliteName), c.Type, c.Nullable, c.Virtual,
                                c.Hidden});
        if (!keyRowid.isEmpty() && c.SqliteName == keyRowid) {
            item.RowidKey = c.Name;
        }
    }
    if (!item.Columns.empty() && item.Columns.front().Hidden && item.Columns.front().Name == QLatin1String("SYS_NC_OID$")) {
        item.RowType = TCatalog(FSession.Conn).ObjectTableType(object.ObjectId);
    }
    return item;
}

QString TTranslator::PartitionConditionOf(long long tableId, const TPartitionExt &ext, TScope &scope)
{
    TPartitionExtension e;
    e.Sub = ext.Sub;
    e.Name = ext.Name.Name;
    e.Offset = ext.Offset;
    for (const TExprPtr &v : ext.ForValues) {
        e.ForValuesSql << Expr(*v, scope).Sql;
    }
    return PartitionCondition(FSession.Conn, tableId, e);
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
        FLobRefSelect = statement.As<TSelectStmt>()->Query->As<TSelectNode>();
        const TQuery q = Query(*statement.As<TSelectStmt>()->Query, nullptr);
        FLobRefSelect = nullptr;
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
            // UNION, INTERSECT and MINUS compare the rows as DISTINCT does
            const TSelectNode *collated = FCollatedSelect;
            FCollatedSelect = set->Op == TSetOp::soUnionAll ? nullptr : q.As<TSelectNode>();
            TQuery b = Query(q, parent, positionalNames);
            FCollatedSelect = collated;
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
        if (table->Partition) {
            // One partition: the table's rows its bounds take.
            if (object.Type != QLatin1String("TABLE")) {
                Fail(14501, QStringLiteral("object is not partitioned"), table->Partition->Offset);
            }
            const QString condition = PartitionConditionOf(object.ObjectId, *table->Partition, scope);
            scope.Items.push_back(item);
            return QStringLiteral("(SELECT rowid AS rowid, * FROM %1 WHERE %2) AS %3")
                .arg(SqlIdent(object.SqliteName), condition, item.SqlAlias);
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
                    if (!c.Hidden) {
                        const TExpr value{c.Sql, c.Type, c.Nullable};
                        add(c.Name, &select == FLobRefSelect ? value : LobRead(value));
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
        const TExpr e = Expr(*item.Expr, scope);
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
        add(name, e);
    }
}

QString TTranslator::OrderBy(const TOrderList &order, TScope &scope, const std::vector<TColumnInfo> &columns,
                             bool compound, const QStringList *itemExprs, const QStringList *itemAliases,
                             const QStringList *aliasedExprs)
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
        if (lit != nullptr && lit->LitKind == TLiteralKind::lkNumber) {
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
                                         const QString &limit)
{
    // Within the subquery the alias names its own reading of the table, which the conditions use.
    return QStringLiteral("%1.rowid IN (SELECT %1.rowid FROM %2 AS %1%3 LIMIT %4)")
        .arg(alias, SqlIdent(sqliteTable),
             conditions.isEmpty() ? QString() : QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND ")), limit);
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
    sql += order.isEmpty() ? defaultOrder : order;
    scope.Grouping = nullptr;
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

// A call of a stored function or of a function in a built-in package, or nothing when the name
// names none.
std::optional<TTranslator::TExpr> TTranslator::StoredFunctionCall(const QStringList &parts, QStringList operands)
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
    operands.prepend(SqlText(key));
    const TOraType type = returns == 1                 ? TOraType::Number()
                          : returns == 4               ? TOraType::Simple(TOraTypeCode::otDate)
                          : returns == PlsqlReturnsRaw ? TOraType::Raw(2000)
                                                       : TOraType::Varchar2(4000);
    return TExpr{QStringLiteral("brv_plcall(%1)").arg(operands.join(QStringLiteral(", "))), type, true};
}

namespace {

bool IsXmlTypeMethod(const QString &name)
{
    static const QSet<QString> methods = {QStringLiteral("GETCLOBVAL"),  QStringLiteral("GETSTRINGVAL"),
                                          QStringLiteral("GETNUMBERVAL"), QStringLiteral("EXTRACT"),
                                          QStringLiteral("EXTRACTVALUE"), QStringLiteral("EXISTSNODE"),
                                          QStringLiteral("ISFRAGMENT"), QStringLiteral("GETROOTELEMENT"), QStringLiteral("GETNAMESPACE")};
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
    // VALUE(t) of a TABLE(collection) row: its COLUMN_VALUE (the XMLTYPE of an XMLSEQUENCE row)
    if (name == QLatin1String("VALUE") && call.Args.size() == 1 && !self) {
        if (const auto *ref = call.Args[0].Value->As<TColumnRefExpr>(); ref != nullptr && ref->Parts.size() == 1) {
            TColumnRefExpr column;
            column.Offset = ref->Offset;
            TIdent valueName;
            valueName.Name = QStringLiteral("COLUMN_VALUE");
            column.Parts = {ref->Parts[0], valueName};
            try {
                return ColumnRef(column, scope);
            } catch (const EEngineError &) {
                // not a collection row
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
        return {text + WindowSpec(*call.Over, scope), type, true};
    }
    if (cursorArg != nullptr && (call.Over || call.Star || call.Object)) {
        Fail(22902, QStringLiteral("CURSOR expression not allowed"), cursorArg->Offset);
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
        if (!call.Star && !call.Over) {
            std::vector<TExpr> args;
            for (qsizetype i = 0; i < operands.size(); ++i) {
                args.push_back({operands[i], i < types.size() ? types[i] : TOraType(), true});
            }
            if (std::optional<TExpr> made = UserTypeConstructor(parts, args, call.Offset)) {
                return *made;
            }
            if (std::optional<TExpr> stored = StoredFunctionCall(parts, operands)) {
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
        const TExpr l = Expr(*b.Left, scope);
        const TExpr r = Expr(*b.Right, scope);
        const TSqlCall call = ResolveBinaryOperator(BinaryOpText(b.Op), l.Type, r.Type);
        return {Call(call, {l.Sql, r.Sql}, b.Right->Offset), call.ResultType, true};
    }
    case TNodeKind::nkIsNull: {
        const auto &n = *node.As<TIsNullExpr>();
        const TExpr e = Expr(*n.Operand, scope);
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
            QString key;
            int returns = 0;
            if (c.Type.UserDefined) {
                QStringList parts;
                if (!c.Type.Schema.IsEmpty()) {
                    parts << c.Type.Schema.Name;
                }
                parts << c.Type.TypeIdent.Name;
                if (const auto user = UserTypeNamed(parts); user && user->Code != TOraTypeCode::otObject) {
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
