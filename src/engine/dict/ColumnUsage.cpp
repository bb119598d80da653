#include "engine/dict/ColumnUsage.h"

#include "engine/session/DatabaseImpl.h"
#include "engine/session/DynamicState.h"
#include "engine/session/SessionImpl.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Parser.h"
#include "engine/storage/SqliteUtil.h"

#include <QDateTime>

#include <algorithm>
#include <map>
#include <set>

namespace engine
{

namespace
{

// How a column is used, as bits of one statement (each counts once per statement).
enum TUseBit {
    ubEquality = 1,
    ubEquiJoin = 2,
    ubNonEquiJoin = 4,
    ubRange = 8,
    ubLike = 16,
    ubNull = 32
};

struct TUsageTable;

// A column of a table of the catalogue that a statement uses.
struct TUsedColumn {
    const TUsageTable *Table = nullptr;
    QString Column;
};

// A table of a query block's FROM clause.
struct TUsageTable {
    long long Id = 0; // 0: not a table of the catalogue (a view, a derived table, a CTE)
    QString Alias;    // the alias, else the table's name
    QString Owner;
    std::vector<QString> Columns; // in the table's order
    // A view: which of its columns are a bare column of a table of its query (the optimizer
    // merges a view into the query, so a predicate on the view uses the base table's column).
    bool View = false;
    std::map<QString, TUsedColumn> ViewColumns;
};

struct TUsageScope {
    std::vector<TUsageTable> Tables;
    const TUsageScope *Outer = nullptr;
};

// Views within views, followed this deep at most.
constexpr int kUsageViewDepth = 8;

// The columns of one block's tables used together, by the table's position in the block.
struct TBlockGroups {
    std::map<const TUsageTable *, std::set<QString>> Filter, Join, GroupBy;
};

QString IdentName(const TIdent &ident)
{
    return ident.Quoted ? ident.Name : ident.Name.toUpper();
}

class TUsageWalker
{
public:
    TUsageWalker(TSessionImpl &session, bool window)
        : FSession(session), FWindow(window), FSchema(session.Schema)
    {
    }

    void Statement(const TStatementNode &statement)
    {
        if (const auto *update = statement.As<TUpdateStmt>()) {
            SingleTable(statement, update->Table.get(), update->Where.get());
        } else if (const auto *del = statement.As<TDeleteStmt>()) {
            SingleTable(statement, del->Table.get(), del->Where.get());
        } else {
            Visit(&statement, nullptr);
        }
    }

    std::map<std::pair<long long, QString>, int> Uses;
    std::map<std::pair<long long, QStringList>, int> Groups;

private:
    TSessionImpl &FSession;
    bool FWindow = false;
    QString FSchema; // the schema a name without owner is looked for in (a view's owner's)
    int FViewDepth = 0;
    std::vector<std::unique_ptr<TUsageScope>> FScopes; // kept while the walk runs

    void Visit(const TNode *node, const TUsageScope *scope)
    {
        if (node == nullptr) {
            return;
        }
        if (const auto *block = node->As<TSelectNode>()) {
            Block(*block, scope);
            return;
        }
        VisitChildren(node, [this, scope](const TNode *child) { Visit(child, scope); });
    }

    void SingleTable(const TStatementNode &statement, const TTableRef *table,
                     const TExprNode *where)
    {
        FScopes.push_back(std::make_unique<TUsageScope>());
        TUsageScope &scope = *FScopes.back();
        std::vector<const TExprNode *> joins;
        AddFrom(table, scope, joins);
        TBlockGroups groups;
        Predicate(where, scope, groups, true);
        NoteGroups(groups);
        VisitChildren(&statement, [this, &scope](const TNode *child) { Visit(child, &scope); });
    }

    const TUsageScope &Block(const TSelectNode &block, const TUsageScope *outer)
    {
        FScopes.push_back(std::make_unique<TUsageScope>());
        TUsageScope &scope = *FScopes.back();
        scope.Outer = outer;
        std::vector<const TExprNode *> joins;
        for (const TTableRefPtr &from : block.From) {
            AddFrom(from.get(), scope, joins);
        }
        TBlockGroups groups;
        Predicate(block.Where.get(), scope, groups, true);
        for (const TExprNode *on : joins) {
            Predicate(on, scope, groups, true);
        }
        for (const TGroupingElement &g : block.GroupBy) {
            GroupBy(g, scope, groups);
        }
        NoteGroups(groups);
        // subqueries anywhere in the block see its tables
        VisitChildren(&block, [this, &scope](const TNode *child) { Visit(child, &scope); });
        return scope;
    }

    void AddFrom(const TTableRef *ref, TUsageScope &scope, std::vector<const TExprNode *> &joins)
    {
        if (ref == nullptr) {
            return;
        }
        if (const auto *join = ref->As<TJoinRef>()) {
            AddFrom(join->Left.get(), scope, joins);
            AddFrom(join->Right.get(), scope, joins);
            if (join->On) {
                joins.push_back(join->On.get());
            }
            return;
        }
        TUsageTable table;
        table.Alias = IdentName(ref->Alias);
        if (const auto *name = ref->As<TTableNameRef>()) {
            if (name->Name.DbLink.isEmpty()) {
                const QString owner =
                    name->Name.Schema.IsEmpty() ? FSchema : IdentName(name->Name.Schema);
                const QString object = IdentName(name->Name.Name);
                if (table.Alias.isEmpty()) {
                    table.Alias = object;
                }
                const auto found = FSession.FindObject(owner, object);
                if (found && found->Type == QLatin1String("TABLE")) {
                    table.Id = found->ObjectId;
                    table.Owner = found->Owner;
                    for (const TCatColumn &column : FSession.TableColumns(found->ObjectId)) {
                        table.Columns.push_back(column.Name);
                    }
                } else if (found && found->Type == QLatin1String("VIEW") &&
                           found->Owner != QLatin1String("SYS") && FViewDepth < kUsageViewDepth) {
                    AddView(found->ObjectId, found->Owner, table);
                }
            }
        }
        scope.Tables.push_back(std::move(table));
    }

    // A user's view: the predicates of its query count as the statement's own, and each of its
    // columns that is a bare column of a table of its query stands for that column.
    void AddView(long long viewId, const QString &owner, TUsageTable &table)
    {
        for (const TCatColumn &column : FSession.TableColumns(viewId)) {
            table.Columns.push_back(column.Name);
        }
        table.View = true;
        QString text;
        {
            TSqlStmt v(FSession.Conn,
                       QStringLiteral("SELECT text FROM brv_views WHERE obj_id = ?"));
            v.Bind(1, viewId);
            if (!v.Step()) {
                return;
            }
            text = v.Text(0);
        }
        const TParseResult parsed = ParseStatement(text);
        const auto *select = parsed.Ok() ? parsed.Statement->As<TSelectStmt>() : nullptr;
        if (select == nullptr || !select->Query) {
            return;
        }
        const QString schema = FSchema;
        FSchema = owner;
        ++FViewDepth;
        const TUsageScope *inner = nullptr;
        if (const auto *block = select->Query->As<TSelectNode>();
            block != nullptr && select->Query->With.empty()) {
            inner = &Block(*block, nullptr);
        } else {
            Visit(select->Query.get(), nullptr); // a set operation, a WITH: its predicates only
        }
        --FViewDepth;
        FSchema = schema;
        if (inner == nullptr) {
            return;
        }
        const auto *block = select->Query->As<TSelectNode>();
        size_t next = 0;
        const auto map = [&table, &next](const std::optional<TUsedColumn> &base) {
            if (next < table.Columns.size() && base) {
                table.ViewColumns[table.Columns[next]] = *base;
            }
            ++next;
        };
        for (const TSelectItem &item : block->Items) {
            const auto *ref = item.Expr ? item.Expr->As<TColumnRefExpr>() : nullptr;
            if (ref == nullptr || !ref->Star) {
                map(Resolve(item.Expr.get(), *inner));
                continue;
            }
            const QString qualifier = ref->Parts.empty() ? QString() : IdentName(ref->Parts.back());
            for (const TUsageTable &t : inner->Tables) {
                if (!qualifier.isEmpty() && t.Alias != qualifier) {
                    continue;
                }
                for (const QString &column : t.Columns) {
                    map(Through(t, column));
                }
            }
        }
    }

    // The column as the statement uses it: a view's column is its base table's, if any.
    static std::optional<TUsedColumn> Through(const TUsageTable &t, const QString &column)
    {
        if (!t.View) {
            return TUsedColumn{&t, column};
        }
        const auto it = t.ViewColumns.find(column);
        return it != t.ViewColumns.end() ? std::optional<TUsedColumn>(it->second) : std::nullopt;
    }

    // A bare column of a table of the catalogue, looked for from the innermost block outwards.
    std::optional<TUsedColumn> Resolve(const TExprNode *e, const TUsageScope &scope) const
    {
        const auto *ref = e != nullptr ? e->As<TColumnRefExpr>() : nullptr;
        if (ref == nullptr || ref->Star || ref->Pseudo != TPseudoColumn::pcNone ||
            ref->Parts.empty() || ref->Parts.size() > 3) {
            return std::nullopt;
        }
        const QString column = IdentName(ref->Parts.back());
        const QString qualifier =
            ref->Parts.size() >= 2 ? IdentName(ref->Parts[ref->Parts.size() - 2]) : QString();
        const QString owner = ref->Parts.size() == 3 ? IdentName(ref->Parts[0]) : QString();
        for (const TUsageScope *s = &scope; s != nullptr; s = s->Outer) {
            const TUsageTable *match = nullptr;
            for (const TUsageTable &t : s->Tables) {
                if (!qualifier.isEmpty() &&
                    (t.Alias != qualifier || (!owner.isEmpty() && t.Owner != owner))) {
                    continue;
                }
                const bool has =
                    std::find(t.Columns.begin(), t.Columns.end(), column) != t.Columns.end();
                if (!qualifier.isEmpty()) {
                    return has ? Through(t, column) : std::nullopt;
                }
                if (has) {
                    if (match != nullptr) {
                        return std::nullopt; // ambiguous: the statement fails anyway
                    }
                    match = &t;
                }
            }
            if (match != nullptr) {
                return Through(*match, column);
            }
        }
        return std::nullopt;
    }

    // An expression that reads no column: a literal, a bind, a function of them.
    static bool NoColumns(const TNode *node)
    {
        if (node == nullptr) {
            return true;
        }
        if (const auto *ref = node->As<TColumnRefExpr>()) {
            return ref->Pseudo !=
                   TPseudoColumn::pcNone; // SYSDATE, USER, LEVEL: a value of the statement's
        }
        if (node->As<TSubqueryExpr>() != nullptr || node->As<TExistsExpr>() != nullptr) {
            return false;
        }
        bool none = true;
        VisitChildren(node, [&none](const TNode *child) { none = none && NoColumns(child); });
        return none;
    }

    void Use(const TUsedColumn &c, int bit)
    {
        if (c.Table->Id != 0) {
            Uses[{c.Table->Id, c.Column}] |= bit;
        }
    }

    void Filter(const TUsedColumn &c, int bit, TBlockGroups &groups, bool conjunct)
    {
        Use(c, bit);
        if (conjunct) {
            groups.Filter[c.Table].insert(c.Column);
        }
    }

    // conjunct: e is one of the AND-ed conditions of the clause (a group's columns are those
    // filtered together).
    void Predicate(const TExprNode *e, const TUsageScope &scope, TBlockGroups &groups,
                   bool conjunct)
    {
        if (e == nullptr) {
            return;
        }
        if (const auto *b = e->As<TBinaryExpr>()) {
            switch (b->Op) {
            case TBinaryOp::boAnd:
                Predicate(b->Left.get(), scope, groups, conjunct);
                Predicate(b->Right.get(), scope, groups, conjunct);
                return;
            case TBinaryOp::boOr:
                Predicate(b->Left.get(), scope, groups, false);
                Predicate(b->Right.get(), scope, groups, false);
                return;
            case TBinaryOp::boEq:
            case TBinaryOp::boNe:
            case TBinaryOp::boLt:
            case TBinaryOp::boLe:
            case TBinaryOp::boGt:
            case TBinaryOp::boGe:
                Comparison(*b, scope, groups, conjunct);
                return;
            default:
                return;
            }
        }
        if (const auto *u = e->As<TUnaryExpr>()) {
            if (u->Op == TUnaryOp::uoNot) {
                Predicate(u->Operand.get(), scope, groups, false);
            }
            return;
        }
        if (const auto *between = e->As<TBetweenExpr>()) {
            const auto c = Resolve(between->Operand.get(), scope);
            if (c && NoColumns(between->Low.get()) && NoColumns(between->High.get())) {
                Filter(*c, ubRange, groups, conjunct);
            }
            return;
        }
        if (const auto *like = e->As<TLikeExpr>()) {
            const auto c = Resolve(like->Operand.get(), scope);
            if (c && NoColumns(like->Pattern.get())) {
                Filter(*c, ubLike, groups, conjunct);
            }
            return;
        }
        if (const auto *isNull = e->As<TIsNullExpr>()) {
            const auto c = Resolve(isNull->Operand.get(), scope);
            if (c && isNull->Test == TIsNullExpr::itNull) {
                Filter(*c, ubNull, groups, conjunct);
            }
            return;
        }
        if (const auto *in = e->As<TInExpr>()) {
            const auto c = Resolve(in->Left.get(), scope);
            const bool constants =
                std::all_of(in->List.begin(), in->List.end(),
                            [](const TExprPtr &x) { return NoColumns(x.get()); });
            if (c && !in->Subquery && !in->List.empty() && constants) {
                Filter(*c, ubEquality, groups, conjunct && !in->Not);
            }
        }
    }

    void Comparison(const TBinaryExpr &b, const TUsageScope &scope, TBlockGroups &groups,
                    bool conjunct)
    {
        const auto left = Resolve(b.Left.get(), scope);
        const auto right = Resolve(b.Right.get(), scope);
        const bool equal = b.Op == TBinaryOp::boEq;
        if (left && right) {
            if (left->Table == right->Table) {
                return; // two columns of one row: no filter of either on a value, no join
            }
            Use(*left, equal ? ubEquiJoin : ubNonEquiJoin);
            Use(*right, equal ? ubEquiJoin : ubNonEquiJoin);
            if (equal && conjunct) {
                groups.Join[left->Table].insert(left->Column);
                groups.Join[right->Table].insert(right->Column);
            }
            return;
        }
        const auto &column = left ? left : right;
        const TExprNode *other = left ? b.Right.get() : b.Left.get();
        if (!column || !NoColumns(other) || b.Op == TBinaryOp::boNe) {
            return;
        }
        Filter(*column, equal ? ubEquality : ubRange, groups, conjunct);
    }

    void GroupBy(const TGroupingElement &g, const TUsageScope &scope, TBlockGroups &groups)
    {
        if (const TExprNode *e = g.Expr.get()) {
            if (const auto *row = e->As<TRowExpr>()) {
                for (const TExprPtr &item : row->Items) {
                    if (const auto c = Resolve(item.get(), scope)) {
                        groups.GroupBy[c->Table].insert(c->Column);
                    }
                }
            } else if (const auto c = Resolve(e, scope)) {
                groups.GroupBy[c->Table].insert(c->Column);
            }
        }
        for (const TGroupingElement &item : g.Items) {
            GroupBy(item, scope, groups);
        }
    }

    void NoteGroups(const TBlockGroups &groups)
    {
        if (!FWindow) {
            return;
        }
        const auto note = [this](const std::map<const TUsageTable *, std::set<QString>> &sets,
                                 int use) {
            for (const auto &entry : sets) {
                const TUsageTable *table = entry.first;
                if (table->Id == 0 || entry.second.size() < 2) {
                    continue;
                }
                QStringList columns;
                for (const QString &c : table->Columns) {
                    if (entry.second.count(c) != 0) {
                        columns << c;
                    }
                }
                Groups[{table->Id, columns}] |= use;
            }
        };
        note(groups.Filter, dgFilter);
        note(groups.Join, dgJoin);
        note(groups.GroupBy, dgGroupBy);
    }
};

const char *const kCreateTables =
    "CREATE TABLE IF NOT EXISTS brv_col_usage (obj_id INTEGER NOT NULL, column_name TEXT NOT NULL, "
    "equality_preds INTEGER NOT NULL DEFAULT 0, equijoin_preds INTEGER NOT NULL DEFAULT 0, "
    "nonequijoin_preds INTEGER NOT NULL DEFAULT 0, range_preds INTEGER NOT NULL DEFAULT 0, "
    "like_preds INTEGER NOT NULL DEFAULT 0, null_preds INTEGER NOT NULL DEFAULT 0, last_used TEXT, "
    "PRIMARY KEY (obj_id, column_name));"
    "CREATE TABLE IF NOT EXISTS brv_col_group_usage (obj_id INTEGER NOT NULL, columns TEXT NOT "
    "NULL, "
    "usage INTEGER NOT NULL DEFAULT 0, last_used TEXT, PRIMARY KEY (obj_id, columns));";

bool UsageTablesExist(TSessionImpl &s)
{
    return SqlScalar(
               s.Conn,
               QStringLiteral(
                   "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'brv_col_usage'"))
        .isValid();
}

// The separator of a group's columns in the catalogue (no column name holds it).
const QChar kGroupSeparator(0x1f);

} // namespace

void NoteColumnUsage(TSessionImpl &session, const TStatementNode &statement)
{
    if (session.Db == nullptr) {
        return;
    }
    TDynColumnUsage &store = session.Db->Dyn.ColumnUsage;
    const long long windowEnd = store.WindowEndMs.load(std::memory_order_relaxed);
    TUsageWalker walker(session, windowEnd != 0 && DynNowMs() < windowEnd);
    try {
        walker.Statement(statement);
    } catch (...) {
        return; // a look-up that failed leaves the statement's usage out; the statement goes on
    }
    if (walker.Uses.empty() && walker.Groups.empty()) {
        return;
    }
    std::lock_guard lock(store.Mutex);
    for (const auto &[key, bits] : walker.Uses) {
        TDynColumnUse &use = store.Columns[key];
        use.Equality += (bits & ubEquality) != 0 ? 1 : 0;
        use.EquiJoin += (bits & ubEquiJoin) != 0 ? 1 : 0;
        use.NonEquiJoin += (bits & ubNonEquiJoin) != 0 ? 1 : 0;
        use.Range += (bits & ubRange) != 0 ? 1 : 0;
        use.Like += (bits & ubLike) != 0 ? 1 : 0;
        use.Null += (bits & ubNull) != 0 ? 1 : 0;
    }
    for (const auto &[key, use] : walker.Groups) {
        store.Groups[key] |= use;
    }
}

void FlushColumnUsage(TSessionImpl &session)
{
    FlushColumnUsage(*session.Db, session.Conn);
}

void FlushColumnUsage(TDatabaseImpl &database, sqlite3 *conn)
{
    TDynColumnUsage &store = database.Dyn.ColumnUsage;
    std::map<std::pair<long long, QString>, TDynColumnUse> columns;
    std::map<std::pair<long long, QStringList>, int> groups;
    {
        std::lock_guard lock(store.Mutex);
        columns.swap(store.Columns);
        groups.swap(store.Groups);
    }
    try {
        SqlExec(conn, QString::fromLatin1(kCreateTables));
        const QString now = QDateTime::currentDateTime().toString(Qt::ISODate);
        TSqlStmt column(
            conn,
            QStringLiteral(
                "INSERT INTO brv_col_usage VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
                "ON CONFLICT (obj_id, column_name) DO UPDATE SET equality_preds = equality_preds + "
                "?3, "
                "equijoin_preds = equijoin_preds + ?4, nonequijoin_preds = nonequijoin_preds + ?5, "
                "range_preds = range_preds + ?6, like_preds = like_preds + ?7, "
                "null_preds = null_preds + ?8, last_used = ?9"));
        for (const auto &[key, use] : columns) {
            column.Bind(1, key.first)
                .Bind(2, key.second)
                .Bind(3, use.Equality)
                .Bind(4, use.EquiJoin);
            column.Bind(5, use.NonEquiJoin)
                .Bind(6, use.Range)
                .Bind(7, use.Like)
                .Bind(8, use.Null)
                .Bind(9, now);
            column.Run();
            column.Reset();
        }
        TSqlStmt group(
            conn,
            QStringLiteral(
                "INSERT INTO brv_col_group_usage VALUES (?1, ?2, ?3, ?4) "
                "ON CONFLICT (obj_id, columns) DO UPDATE SET usage = usage | ?3, last_used = ?4"));
        for (const auto &[key, use] : groups) {
            group.Bind(1, key.first)
                .Bind(2, key.second.join(kGroupSeparator))
                .Bind(3, static_cast<long long>(use))
                .Bind(4, now);
            group.Run();
            group.Reset();
        }
    } catch (...) {
        // what was not written stays for the next flush
        std::lock_guard lock(store.Mutex);
        for (const auto &[key, use] : columns) {
            store.Columns[key] += use;
        }
        for (const auto &[key, use] : groups) {
            store.Groups[key] |= use;
        }
        throw;
    }
}

bool ColumnUsagePending(TDatabaseImpl &database)
{
    TDynColumnUsage &store = database.Dyn.ColumnUsage;
    std::lock_guard lock(store.Mutex);
    return !store.Columns.empty() || !store.Groups.empty();
}

void OpenColumnUsageWindow(TSessionImpl &session, long long seconds)
{
    session.Db->Dyn.ColumnUsage.WindowEndMs.store(DynNowMs() + seconds * 1000,
                                                  std::memory_order_relaxed);
}

std::vector<TColumnUsageLine> ColumnUsageOf(TSessionImpl &session, long long tableObjectId)
{
    std::map<QString, TDynColumnUse> columns;
    std::map<QStringList, int> groups;
    if (UsageTablesExist(session)) {
        TSqlStmt read(session.Conn,
                      QStringLiteral("SELECT column_name, equality_preds, equijoin_preds, "
                                     "nonequijoin_preds, range_preds, "
                                     "like_preds, null_preds FROM brv_col_usage WHERE obj_id = ?"));
        read.Bind(1, tableObjectId);
        while (read.Step()) {
            TDynColumnUse &use = columns[read.Text(0)];
            use.Equality += read.Int(1);
            use.EquiJoin += read.Int(2);
            use.NonEquiJoin += read.Int(3);
            use.Range += read.Int(4);
            use.Like += read.Int(5);
            use.Null += read.Int(6);
        }
        TSqlStmt readGroups(
            session.Conn,
            QStringLiteral("SELECT columns, usage FROM brv_col_group_usage WHERE obj_id = ?"));
        readGroups.Bind(1, tableObjectId);
        while (readGroups.Step()) {
            groups[readGroups.Text(0).split(kGroupSeparator)] |=
                static_cast<int>(readGroups.Int(1));
        }
    }
    {
        TDynColumnUsage &store = session.Db->Dyn.ColumnUsage;
        std::lock_guard lock(store.Mutex);
        for (auto it = store.Columns.lower_bound({tableObjectId, QString()});
             it != store.Columns.end() && it->first.first == tableObjectId; ++it) {
            columns[it->first.second] += it->second;
        }
        for (auto it = store.Groups.lower_bound({tableObjectId, QStringList()});
             it != store.Groups.end() && it->first.first == tableObjectId; ++it) {
            groups[it->first.second] |= it->second;
        }
    }
    // the columns in the table's order; a column dropped since has no line
    std::vector<TColumnUsageLine> lines;
    for (const TCatColumn &c : session.TableColumns(tableObjectId)) {
        const auto found = columns.find(c.Name);
        if (found == columns.end()) {
            continue;
        }
        const TDynColumnUse &u = found->second;
        TColumnUsageLine line;
        line.Columns << c.Name;
        const std::pair<long long, const char *> kinds[] = {
            {u.Equality, "EQ"}, {u.Range, "RANGE"},      {u.Like, "LIKE"},
            {u.Null, "NULL"},   {u.EquiJoin, "EQ_JOIN"}, {u.NonEquiJoin, "NONEQ_JOIN"}};
        for (const auto &kind : kinds) {
            if (kind.first > 0) {
                line.Uses << QString::fromLatin1(kind.second);
            }
        }
        if (!line.Uses.isEmpty()) {
            lines.push_back(std::move(line));
        }
    }
    std::set<QString> present;
    for (const TCatColumn &c : session.TableColumns(tableObjectId)) {
        present.insert(c.Name);
    }
    for (const auto &[columnsOfGroup, use] : groups) {
        const bool whole =
            std::all_of(columnsOfGroup.begin(), columnsOfGroup.end(),
                        [&present](const QString &c) { return present.count(c) != 0; });
        if (!whole) {
            continue;
        }
        TColumnUsageLine line;
        line.Columns = columnsOfGroup;
        if ((use & dgFilter) != 0) {
            line.Uses << QStringLiteral("FILTER");
        }
        if ((use & dgJoin) != 0) {
            line.Uses << QStringLiteral("JOIN");
        }
        if ((use & dgGroupBy) != 0) {
            line.Uses << QStringLiteral("GROUP_BY");
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

QString ColumnUsageReport(TSessionImpl &session, const std::vector<TColumnUsageTable> &tables)
{
    const QString rule(79, QLatin1Char('#'));
    QString out = QStringLiteral("LEGEND:\n.......\n\n"
                                 "EQ         : Used in single table EQuality predicate\n"
                                 "RANGE      : Used in single table RANGE predicate\n"
                                 "LIKE       : Used in single table LIKE predicate\n"
                                 "NULL       : Used in single table is (not) NULL predicate\n"
                                 "EQ_JOIN    : Used in EQuality JOIN predicate\n"
                                 "NONEQ_JOIN : Used in NON EQuality JOIN predicate\n"
                                 "FILTER     : Used in single table FILTER predicate\n"
                                 "JOIN       : Used in JOIN predicate\n"
                                 "GROUP_BY   : Used in GROUP BY expression\n");
    out += QString(79, QLatin1Char('.')) + QLatin1String("\n\n");
    for (const TColumnUsageTable &t : tables) {
        const std::vector<TColumnUsageLine> lines = ColumnUsageOf(session, t.ObjectId);
        if (lines.empty() && tables.size() > 1) {
            continue;
        }
        out += rule + QLatin1String("\n\n");
        const QString title = QStringLiteral("COLUMN USAGE REPORT FOR %1.%2").arg(t.Owner, t.Name);
        out += title + QLatin1Char('\n') + QString(title.size(), QLatin1Char('.')) +
               QLatin1String("\n\n");
        int n = 0;
        for (const TColumnUsageLine &line : lines) {
            const QString name =
                line.Columns.size() == 1
                    ? line.Columns[0]
                    : QLatin1Char('(') + line.Columns.join(QLatin1String(", ")) + QLatin1Char(')');
            out += QStringLiteral("%1. %2: %3\n")
                       .arg(++n)
                       .arg(name.leftJustified(36), line.Uses.join(QLatin1Char(' ')));
        }
    }
    out += rule + QLatin1Char('\n');
    return out;
}

} // namespace engine
