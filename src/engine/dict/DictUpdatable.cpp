// The answers of the UPDATABLE_COLUMNS views for the columns of a view: which columns a DML
// statement through the view may change, as Oracle decides it from the view's query.
//
// A view over one table lets its plain columns be inserted and updated and its rows be deleted;
// a computed column is only deletable. A join view lets the columns of its key-preserved tables
// be changed: a table is key-preserved when every other table of the join is reached from it
// through equalities on a whole unique key, so that each of its rows shows at most once. A
// read-only view, and a query with DISTINCT, GROUP BY, aggregates, set operators, CONNECT BY,
// ROWNUM or a row limit, change nothing.

#include "engine/dict/Dictionary.h"

#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogGeneration.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/functions/TypeRules.h"
#include "engine/sql/Ast.h"
#include "engine/sql/Parser.h"

#include <sqlite3.h>

#include <QHash>
#include <QSet>

#include <mutex>
#include <optional>

namespace engine {

namespace {

// One answer: updatable, insertable, deletable.
struct TUpdAnswer {
    bool Updatable = false;
    bool Insertable = false;
    bool Deletable = false;
};

// The answers of one view, by column name.
struct TUpdView {
    QHash<QString, TUpdAnswer> Columns;
};

// A table (or view) of the view's FROM clause.
struct TUpdLeaf {
    QString Owner;
    QString Name;
    QString Alias;
    long long ObjectId = 0;
    bool IsView = false;
    bool NullSide = false; // the outer-joined side: its rows may be made up of nulls
    QStringList Columns;
    QSet<QString> ReadOnlyColumns;   // virtual and always-generated identity columns
    QList<QStringList> Keys;         // primary key, unique constraints and unique indexes
};

// One column of a leaf.
struct TUpdColumn {
    int Leaf = -1;
    QString Name;
};

constexpr int kMaxViewDepth = 8;

class TUpdAnalyser {
public:
    explicit TUpdAnalyser(sqlite3 *db) : FDb(db) {}

    TUpdView Analyse(long long viewId, int depth);

private:
    bool AddLeaves(const TTableRef *ref, const QString &owner, bool nullSide);
    std::optional<TObjectRef> Resolve(const QString &owner, const QString &name);
    void LoadLeaf(TUpdLeaf &leaf);
    TUpdColumn ColumnOf(const TExprNode *expr) const;
    void CollectEqualities(const TExprNode *expr);
    void CollectUsing(const TJoinRef &join, const QStringList &names);
    int LeafWithColumn(int first, int last, const QString &column) const;
    void KeyPreservation();

    sqlite3 *FDb; // not owned
    std::vector<TUpdLeaf> FLeaves;
    // column = column conditions of the WHERE clause, the ON clauses, USING and NATURAL joins
    std::vector<std::pair<TUpdColumn, TUpdColumn>> FEquals;
    QSet<QString> FConstants; // "leaf:column" bound to a literal or a bind value
    std::vector<bool> FKeyPreserved;
};

std::optional<TObjectRef> TUpdAnalyser::Resolve(const QString &owner, const QString &name)
{
    TCatalog cat(FDb);
    std::optional<TObjectRef> object = cat.FindObject(owner, name);
    if (!object) {
        object = cat.FindObject(QStringLiteral("PUBLIC"), name);
    }
    // A name may stand for a synonym (of a synonym).
    for (int hops = 0; object && object->Type == QLatin1String("SYNONYM") && hops < 8; ++hops) {
        TSqlStmt stmt(FDb, QStringLiteral("SELECT table_owner, table_name, db_link FROM brv_synonyms WHERE obj_id = ?"));
        stmt.Bind(1, object->ObjectId);
        if (!stmt.Step() || !stmt.IsNull(2)) {
            return std::nullopt;
        }
        const QString targetOwner = stmt.IsNull(0) ? object->Owner : stmt.Text(0);
        object = cat.FindObject(targetOwner, stmt.Text(1));
    }
    if (!object || (object->Type != QLatin1String("TABLE") && object->Type != QLatin1String("VIEW"))) {
        return std::nullopt;
    }
    return object;
}

void TUpdAnalyser::LoadLeaf(TUpdLeaf &leaf)
{
    TCatalog cat(FDb);
    for (const TCatColumn &c : cat.TableColumns(leaf.ObjectId)) {
        if (c.Hidden) {
            continue;
        }
        leaf.Columns << c.Name;
        if (c.Virtual || c.Identity == QLatin1String("ALWAYS")) {
            leaf.ReadOnlyColumns.insert(c.Name);
        }
    }
    if (leaf.IsView) {
        return;
    }
    QHash<long long, QStringList> keys;
    TSqlStmt cons(FDb, QStringLiteral("SELECT c.con_id, cc.column_name FROM brv_constraints c "
                                      "JOIN brv_cons_columns cc ON cc.con_id = c.con_id "
                                      "WHERE c.obj_id = ? AND c.constraint_type IN ('P', 'U')"));
    cons.Bind(1, leaf.ObjectId);
    while (cons.Step()) {
        keys[cons.Int(0)] << cons.Text(1);
    }
    TSqlStmt index(FDb, QStringLiteral("SELECT i.obj_id, ic.column_name FROM brv_indexes i "
                                       "JOIN brv_ind_columns ic ON ic.obj_id = i.obj_id "
                                       "WHERE i.table_obj_id = ? AND i.uniqueness = 'UNIQUE'"));
    index.Bind(1, leaf.ObjectId);
    QHash<long long, QStringList> indexKeys;
    QSet<long long> expressionIndexes;
    while (index.Step()) {
        if (index.IsNull(1)) {
            expressionIndexes.insert(index.Int(0));
        } else {
            indexKeys[index.Int(0)] << index.Text(1);
        }
    }
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        leaf.Keys << it.value();
    }
    for (auto it = indexKeys.cbegin(); it != indexKeys.cend(); ++it) {
        if (!expressionIndexes.contains(it.key())) {
            leaf.Keys << it.value();
        }
    }
}

// Adds the leaves of a FROM item; false when it holds something other than named tables and
// views (an inline view, a table collection, a remote object), which this analysis leaves alone.
bool TUpdAnalyser::AddLeaves(const TTableRef *ref, const QString &owner, bool nullSide)
{
    if (const auto *name = ref->As<TTableNameRef>()) {
        if (!name->Name.DbLink.isEmpty()) {
            return false;
        }
        const QString schema = name->Name.Schema.IsEmpty() ? owner : name->Name.Schema.Name;
        const std::optional<TObjectRef> object = Resolve(schema, name->Name.Name.Name);
        if (!object) {
            return false;
        }
        TUpdLeaf leaf;
        leaf.Owner = object->Owner;
        leaf.Name = name->Name.Name.Name;
        leaf.Alias = name->Alias.Name;
        leaf.ObjectId = object->ObjectId;
        leaf.IsView = object->Type == QLatin1String("VIEW");
        leaf.NullSide = nullSide;
        LoadLeaf(leaf);
        FLeaves.push_back(std::move(leaf));
        return true;
    }
    if (const auto *join = ref->As<TJoinRef>()) {
        const int first = int(FLeaves.size());
        const bool leftNull = nullSide || join->JoinKind == TJoinKind::jkRight || join->JoinKind == TJoinKind::jkFull;
        const bool rightNull = nullSide || join->JoinKind == TJoinKind::jkLeft || join->JoinKind == TJoinKind::jkFull;
        if (!AddLeaves(join->Left.get(), owner, leftNull)) {
            return false;
        }
        const int middle = int(FLeaves.size());
        if (!AddLeaves(join->Right.get(), owner, rightNull)) {
            return false;
        }
        const int last = int(FLeaves.size());
        QStringList names;
        for (const TIdent &u : join->Using) {
            names << u.Name;
        }
        if (join->Natural) {
            for (int l = first; l < middle; ++l) {
                for (const QString &c : FLeaves[size_t(l)].Columns) {
                    if (LeafWithColumn(middle, last, c) >= 0 && !names.contains(c)) {
                        names << c;
                    }
                }
            }
        }
        for (const QString &c : names) {
            const int l = LeafWithColumn(first, middle, c);
            const int r = LeafWithColumn(middle, last, c);
            if (l >= 0 && r >= 0) {
                FEquals.push_back({{l, c}, {r, c}});
            }
        }
        if (join->On) {
            CollectEqualities(join->On.get());
        }
        return true;
    }
    return false;
}

int TUpdAnalyser::LeafWithColumn(int first, int last, const QString &column) const
{
    for (int i = first; i < last; ++i) {
        if (FLeaves[size_t(i)].Columns.contains(column)) {
            return i;
        }
    }
    return -1;
}

// The leaf column a plain column reference names; Leaf -1 for anything else.
TUpdColumn TUpdAnalyser::ColumnOf(const TExprNode *expr) const
{
    const auto *ref = expr->As<TColumnRefExpr>();
    if (ref == nullptr || ref->Star || ref->Pseudo != TPseudoColumn::pcNone || ref->Parts.empty()
        || ref->Parts.size() > 3) {
        return {};
    }
    const QString column = ref->Parts.back().Name;
    int found = -1;
    for (int i = 0; i < int(FLeaves.size()); ++i) {
        const TUpdLeaf &leaf = FLeaves[size_t(i)];
        if (ref->Parts.size() >= 2) {
            const QString &qualifier = ref->Parts[ref->Parts.size() - 2].Name;
            const bool named = leaf.Alias.isEmpty() ? qualifier == leaf.Name : qualifier == leaf.Alias;
            if (!named || (ref->Parts.size() == 3 && ref->Parts[0].Name != leaf.Owner)) {
                continue;
            }
        }
        if (leaf.Columns.contains(column)) {
            if (found >= 0) {
                return {}; // ambiguous
            }
            found = i;
        }
    }
    return found < 0 ? TUpdColumn{} : TUpdColumn{found, column};
}

void TUpdAnalyser::CollectEqualities(const TExprNode *expr)
{
    const auto *binary = expr->As<TBinaryExpr>();
    if (binary == nullptr) {
        return;
    }
    if (binary->Op == TBinaryOp::boAnd) {
        CollectEqualities(binary->Left.get());
        CollectEqualities(binary->Right.get());
        return;
    }
    if (binary->Op != TBinaryOp::boEq) {
        return;
    }
    // a (+) marks the outer-joined side of an old-style join
    for (const TExprNode *side : {binary->Left.get(), binary->Right.get()}) {
        const auto *ref = side->As<TColumnRefExpr>();
        const TUpdColumn column = ColumnOf(side);
        if (ref != nullptr && ref->OuterJoin && column.Leaf >= 0) {
            FLeaves[size_t(column.Leaf)].NullSide = true;
        }
    }
    const TUpdColumn left = ColumnOf(binary->Left.get());
    const TUpdColumn right = ColumnOf(binary->Right.get());
    const auto constant = [](const TExprNode *e) {
        return e->Is(TNodeKind::nkLiteral) || e->Is(TNodeKind::nkBind);
    };
    if (left.Leaf >= 0 && right.Leaf >= 0) {
        FEquals.push_back({left, right});
    } else if (left.Leaf >= 0 && constant(binary->Right.get())) {
        FConstants.insert(QStringLiteral("%1:%2").arg(left.Leaf).arg(left.Name));
    } else if (right.Leaf >= 0 && constant(binary->Left.get())) {
        FConstants.insert(QStringLiteral("%1:%2").arg(right.Leaf).arg(right.Name));
    }
}

void TUpdAnalyser::KeyPreservation()
{
    const int count = int(FLeaves.size());
    FKeyPreserved.assign(size_t(count), count == 1);
    if (count == 1) {
        return;
    }
    for (int start = 0; start < count; ++start) {
        if (FLeaves[size_t(start)].NullSide || FLeaves[size_t(start)].IsView) {
            continue;
        }
        // The tables whose row each row of start decides: start itself, then every table one of
        // whose unique keys is equated, column by column, to columns of decided tables or constants.
        std::vector<bool> decided(size_t(count), false);
        decided[size_t(start)] = true;
        int reached = 1;
        for (bool grew = true; grew && reached < count;) {
            grew = false;
            for (int u = 0; u < count; ++u) {
                if (decided[size_t(u)]) {
                    continue;
                }
                for (const QStringList &key : FLeaves[size_t(u)].Keys) {
                    bool bound = !key.isEmpty();
                    for (const QString &column : key) {
                        bool columnBound = FConstants.contains(QStringLiteral("%1:%2").arg(u).arg(column));
                        for (const auto &[a, b] : FEquals) {
                            if ((a.Leaf == u && a.Name == column && decided[size_t(b.Leaf)])
                                || (b.Leaf == u && b.Name == column && decided[size_t(a.Leaf)])) {
                                columnBound = true;
                                break;
                            }
                        }
                        if (!columnBound) {
                            bound = false;
                            break;
                        }
                    }
                    if (bound) {
                        decided[size_t(u)] = true;
                        ++reached;
                        grew = true;
                        break;
                    }
                }
            }
        }
        FKeyPreserved[size_t(start)] = reached == count;
    }
}

TUpdView TUpdAnalyser::Analyse(long long viewId, int depth)
{
    TUpdView out;
    TCatalog cat(FDb);
    const std::optional<TObjectRef> view = cat.FindObject(viewId);
    if (!view || view->Type != QLatin1String("VIEW") || depth > kMaxViewDepth) {
        return out;
    }
    QString text;
    {
        TSqlStmt stmt(FDb, QStringLiteral("SELECT text, read_only FROM brv_views WHERE obj_id = ?"));
        stmt.Bind(1, viewId);
        if (!stmt.Step() || stmt.Text(1) == QLatin1String("Y")) {
            return out;
        }
        text = stmt.Text(0);
    }
    const TParseResult parsed = ParseStatement(text);
    const auto *selectStmt = parsed.Ok() ? parsed.Statement->As<TSelectStmt>() : nullptr;
    const TSelectNode *select = selectStmt != nullptr ? selectStmt->Query->As<TSelectNode>() : nullptr;
    if (select == nullptr || !select->With.empty() || select->Distinct || !select->GroupBy.empty() || select->Having
        || select->ConnectBy || select->Fetch || select->OffsetRows || select->From.empty()) {
        return out;
    }
    bool changing = false;
    for (const TSelectItem &item : select->Items) {
        VisitTree(item.Expr.get(), [&](const TNode *node) {
            const auto *call = node->As<TFunctionCallExpr>();
            const auto *ref = node->As<TColumnRefExpr>();
            changing = changing || (call != nullptr && (call->Over || IsAggregateFunction(call->FunctionName())))
                       || (ref != nullptr && ref->Pseudo == TPseudoColumn::pcRownum);
        });
    }
    if (changing) {
        return out;
    }
    for (const TTableRefPtr &from : select->From) {
        if (!AddLeaves(from.get(), view->Owner, false)) {
            return out;
        }
    }
    if (select->Where) {
        CollectEqualities(select->Where.get());
    }
    KeyPreservation();
    const bool single = FLeaves.size() == 1;
    // a view over one view answers as that view does for the columns it passes on
    std::optional<TUpdView> inner;
    if (single && FLeaves.front().IsView) {
        TUpdAnalyser nested(FDb);
        inner = nested.Analyse(FLeaves.front().ObjectId, depth + 1);
    }
    const auto answerOf = [&](const TUpdColumn &column) {
        TUpdAnswer a;
        if (column.Leaf < 0) {
            a.Deletable = single && (!inner || !inner->Columns.isEmpty());
            return a;
        }
        const TUpdLeaf &leaf = FLeaves[size_t(column.Leaf)];
        if (inner) {
            return inner->Columns.value(column.Name);
        }
        if (!FKeyPreserved[size_t(column.Leaf)]) {
            return a;
        }
        a.Deletable = true;
        a.Updatable = a.Insertable = !leaf.ReadOnlyColumns.contains(column.Name);
        return a;
    };
    std::vector<TUpdAnswer> answers;
    for (const TSelectItem &item : select->Items) {
        const auto *ref = item.Expr->As<TColumnRefExpr>();
        if (ref != nullptr && ref->Star) {
            for (int i = 0; i < int(FLeaves.size()); ++i) {
                const TUpdLeaf &leaf = FLeaves[size_t(i)];
                if (!ref->Parts.empty() && ref->Parts.back().Name != (leaf.Alias.isEmpty() ? leaf.Name : leaf.Alias)) {
                    continue;
                }
                for (const QString &c : leaf.Columns) {
                    answers.push_back(answerOf({i, c}));
                }
            }
            continue;
        }
        answers.push_back(answerOf(ColumnOf(item.Expr.get())));
    }
    // The view's own column names, in the order of its query.
    const std::vector<TCatColumn> columns = cat.TableColumns(viewId);
    for (size_t i = 0; i < columns.size() && i < answers.size(); ++i) {
        out.Columns.insert(columns[i].Name, answers[i]);
    }
    return out;
}

// What one connection keeps: the answers of the views asked for, for one catalogue generation.
struct TUpdCache {
    std::mutex Lock;
    quint64 Generation = 0;
    QHash<long long, TUpdView> Views;
};

void UpdFreeCache(void *data)
{
    delete static_cast<TUpdCache *>(data);
}

// brv_view_updatable(view id, column name): "YES"/"NO" for updatable, insertable and deletable,
// as three characters Y or N.
void UpdFnViewUpdatable(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    auto *cache = static_cast<TUpdCache *>(sqlite3_user_data(ctx));
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_text(ctx, "NNN", 3, SQLITE_STATIC);
        return;
    }
    const long long viewId = sqlite3_value_int64(argv[0]);
    const QString column = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_value_text(argv[1])));
    TUpdAnswer answer;
    try {
        const std::lock_guard<std::mutex> guard(cache->Lock);
        const quint64 generation = CatalogGeneration();
        if (generation != cache->Generation) {
            cache->Views.clear();
            cache->Generation = generation;
        }
        auto it = cache->Views.find(viewId);
        if (it == cache->Views.end()) {
            TUpdAnalyser analyser(sqlite3_context_db_handle(ctx));
            it = cache->Views.insert(viewId, analyser.Analyse(viewId, 0));
        }
        answer = it->Columns.value(column);
    } catch (const std::exception &) {
        // a view the analysis cannot read changes nothing
    }
    const char text[3] = {answer.Updatable ? 'Y' : 'N', answer.Insertable ? 'Y' : 'N', answer.Deletable ? 'Y' : 'N'};
    sqlite3_result_text(ctx, text, 3, SQLITE_TRANSIENT);
}

} // namespace

void RegisterUpdatableFunction(sqlite3 *db)
{
    sqlite3_create_function_v2(db, "brv_view_updatable", 2, SQLITE_UTF8, new TUpdCache, UpdFnViewUpdatable, nullptr,
                               nullptr, UpdFreeCache);
}

} // namespace engine
