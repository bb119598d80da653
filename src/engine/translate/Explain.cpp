#include "engine/translate/Explain.h"

#include "engine/storage/Catalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"

#include "engine/sql/Lexer.h"
#include "engine/sql/Parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <set>

#include <sqlite3.h>

namespace engine {

namespace {

// A search on the row id of a table keyed on its primary key is a search of that key, unless the
// statement looks the row up by its ROWID.
bool KeyScanOf(const TTranslation &tr, const QString &alias, const QString &access, sqlite3 *db, TPlanRow &row)
{
    const auto it = tr.Aliases.find(alias);
    if (it == tr.Aliases.end() || it->second.value(2) != QLatin1String("TABLE")) {
        return false;
    }
    const QString byRowid = QStringLiteral("%1.rowid = brv_rowid_row(").arg(alias);
    for (const QString &sql : tr.Sql) {
        if (sql.contains(byRowid)) {
            return false;
        }
    }
    TCatalog cat(db);
    const auto table = cat.FindObject(it->second.value(0), it->second.value(1));
    if (!table || cat.KeyRowidColumn(table->SqliteName).isEmpty()) {
        return false;
    }
    const QVariant key = SqlScalar(db, QStringLiteral("SELECT constraint_name FROM brv_constraints WHERE obj_id = ? AND "
                                                      "constraint_type = 'P'"),
                                   {table->ObjectId});
    if (!key.isValid()) {
        return false;
    }
    row.Operation = QStringLiteral("INDEX");
    const bool unique = access.contains(QLatin1Char('=')) && !access.contains(QLatin1Char('>')) &&
                        !access.contains(QLatin1Char('<'));
    row.Options = unique ? QStringLiteral("UNIQUE SCAN") : QStringLiteral("RANGE SCAN");
    row.Object = key.toString();
    row.ObjectType = QStringLiteral("INDEX");
    return true;
}

// One line of SQLite's EXPLAIN QUERY PLAN and the lines under it.
struct TEqpStep {
    long long Id = 0;
    long long Parent = 0;
    QString Detail;
    std::vector<size_t> Children;
};

// A row source of the plan being built, with its estimates (Card < 0: none).
struct TPlanNode {
    TPlanRow Row;
    std::vector<TPlanNode> Children;
    double Card = -1;  // rows
    double Width = 0;  // bytes a row
    double Cost = -1;
    bool HashInner = false;   // read whole for a hash join (SQLite builds an index of it)
    double JoinNdv = 1;       // distinct values of the columns it is joined on
    bool Outer = false;       // the inner side of an outer join
    QString Alias;            // the SQLite alias it reads
};

struct TColumnFigures {
    double Ndv = -1;
    double Length = -1;
};

// What the estimates know of one table: its statistics, or a count of its rows.
struct TTableFigures {
    long long ObjectId = 0;
    double Rows = 0;
    double Blocks = 1;
    double RowLen = 0;
    bool Gathered = false;
    std::map<QString, QString> OracleName;  // SQLite column name -> Oracle column name
    std::map<QString, TColumnFigures> Columns;
};

constexpr double kRangeSelectivity = 0.05;  // Oracle's guess for a bound it cannot see

QString Unquoted(QString name)
{
    if (name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')) && name.size() >= 2) {
        name = name.mid(1, name.size() - 2);
    }
    return name;
}

class TPlanBuilder
{
public:
    TPlanBuilder(TSessionImpl &session, const TTranslation &tr, const QString &oracleSql)
        : S(session), Tr(tr), FConnectBy(oracleSql.contains(QLatin1String("CONNECT BY"), Qt::CaseInsensitive))
    {
        TSqlStmt probe(S.Conn, QStringLiteral("SELECT count(*) FROM pragma_table_info('brv_tab_stats')"));
        FHaveStats = probe.Step() && probe.Int(0) > 0;
    }

    TPlanNode Statement(const TStatementNode &inner, const QString &oracleSql)
    {
        TPlanNode root;
        root.Row.Operation = inner.Is(TNodeKind::nkSelectStmt) ? QStringLiteral("SELECT STATEMENT")
                             : inner.Is(TNodeKind::nkUpdate)   ? QStringLiteral("UPDATE STATEMENT")
                             : inner.Is(TNodeKind::nkDelete)   ? QStringLiteral("DELETE STATEMENT")
                             : inner.Is(TNodeKind::nkMerge)    ? QStringLiteral("MERGE STATEMENT")
                                                               : QStringLiteral("INSERT STATEMENT");
        TopGrouping(inner, oracleSql);
        std::optional<TPlanNode> merge;
        for (int i = 0; i < Tr.Sql.size(); ++i) {
            const QString &text = Tr.Sql[i];
            ReadSteps(text);
            std::vector<size_t> top;
            for (size_t k = 0; k < FSteps.size(); ++k) {
                if (!FIds.count(FSteps[k].Parent)) {
                    top.push_back(k);
                }
            }
            std::optional<TPlanNode> level = Level(top, i == 0 && inner.Is(TNodeKind::nkSelectStmt));
            // DML: the write over the rows it reads
            static const QRegularExpression dml(QStringLiteral("^\\s*(?:WITH\\b.*?\\)\\s*)?(INSERT|REPLACE|UPDATE|DELETE)(?:\\s+OR\\s+\\w+)?"
                                                               "\\s+(?:INTO\\s+|FROM\\s+)?(\"[^\"]+\"|[A-Za-z0-9_$]+)"),
                                                QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
            const QRegularExpressionMatch m = dml.match(text);
            if (m.hasMatch() && !inner.Is(TNodeKind::nkSelectStmt)) {
                TPlanNode write;
                const QString verb = m.captured(1).toUpper();
                write.Row.Operation = verb == QLatin1String("UPDATE")   ? QStringLiteral("UPDATE")
                                      : verb == QLatin1String("DELETE") ? QStringLiteral("DELETE")
                                                                        : QStringLiteral("LOAD TABLE CONVENTIONAL");
                const QString sqliteName = Unquoted(m.captured(2));
                TSqlStmt object(S.Conn, QStringLiteral("SELECT owner, object_name FROM brv_objects WHERE sqlite_name = ? AND "
                                                       "object_type = 'TABLE'"));
                object.Bind(1, sqliteName);
                if (object.Step()) {
                    write.Row.Owner = object.Text(0);
                    write.Row.Object = object.Text(1);
                    write.Row.ObjectType = QStringLiteral("TABLE");
                }
                if (level) {
                    write.Card = level->Card;
                    write.Width = level->Width;
                    write.Cost = level->Cost;
                    write.Children.push_back(std::move(*level));
                } else {
                    write.Card = 1;
                    write.Width = 0;
                    write.Cost = 1;
                }
                if (inner.Is(TNodeKind::nkMerge)) {
                    // one MERGE over the reads of its parts
                    if (!merge) {
                        merge.emplace();
                        merge->Row.Operation = QStringLiteral("MERGE");
                        merge->Row.Owner = write.Row.Owner;
                        merge->Row.Object = write.Row.Object;
                        merge->Row.ObjectType = write.Row.ObjectType;
                        merge->Card = 0;
                        merge->Cost = 0;
                    }
                    merge->Card += std::max(0.0, write.Card);
                    merge->Width = std::max(merge->Width, write.Width);
                    merge->Cost += std::max(0.0, write.Cost);
                    for (TPlanNode &c : write.Children) {
                        merge->Children.push_back(std::move(c));
                    }
                    continue;
                }
                root.Children.push_back(std::move(write));
            } else if (level) {
                root.Children.push_back(std::move(*level));
            }
        }
        if (merge) {
            root.Children.push_back(std::move(*merge));
        }
        Sum(root);
        return root;
    }

private:
    TSessionImpl &S;
    const TTranslation &Tr;
    bool FConnectBy = false;
    bool FHaveStats = false;
    std::vector<TEqpStep> FSteps;
    std::map<long long, size_t> FIds;
    std::map<QString, TPlanNode> FViews;  // CO-ROUTINE / MATERIALIZE by the name SQLite scans
    std::map<QString, TTableFigures> FTables;  // by owner.name
    bool FTopGroupBy = false;
    bool FTopAggregate = false;

    void ReadSteps(const QString &text)
    {
        FSteps.clear();
        FIds.clear();
        // Prepared afresh every time: SQLite writes an EXPLAIN's rows when it prepares it and never
        // checks the schema again, so a statement kept across a DROP INDEX would show the old plan.
        const QByteArray utf8 = (QStringLiteral("EXPLAIN QUERY PLAN ") + text).toUtf8();
        sqlite3_stmt *plan = nullptr;
        if (sqlite3_prepare_v2(S.Conn, utf8.constData(), int(utf8.size()), &plan, nullptr) != SQLITE_OK) {
            sqlite3_finalize(plan);
            ThrowSqlite(S.Conn, text);
        }
        while (sqlite3_step(plan) == SQLITE_ROW) {
            TEqpStep step;
            step.Id = sqlite3_column_int64(plan, 0);
            step.Parent = sqlite3_column_int64(plan, 1);
            step.Detail = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(plan, 3)));
            FIds[step.Id] = FSteps.size();
            FSteps.push_back(step);
        }
        sqlite3_finalize(plan);
        for (size_t k = 0; k < FSteps.size(); ++k) {
            const auto parent = FIds.find(FSteps[k].Parent);
            if (parent != FIds.end()) {
                FSteps[parent->second].Children.push_back(k);
            }
        }
    }

    // Whether the statement's own query block groups, or aggregates without grouping.
    void TopGrouping(const TStatementNode &inner, const QString &oracleSql)
    {
        if (!inner.Is(TNodeKind::nkSelectStmt)) {
            return;
        }
        const auto *select = static_cast<const TSelectStmt &>(inner).Query.get();
        if (!select || !select->Is(TNodeKind::nkSelect)) {
            return;
        }
        const auto &block = static_cast<const TSelectNode &>(*select);
        FTopGroupBy = !block.GroupBy.empty();
        if (FTopGroupBy) {
            return;
        }
        static const QRegularExpression call(QStringLiteral("\\b([A-Za-z_][A-Za-z0-9_$#]*)\\s*\\("));
        for (const TSelectItem &item : block.Items) {
            if (!item.Expr) {
                continue;
            }
            const QString text = oracleSql.mid(item.Expr->Offset, item.Expr->Length);
            if (text.contains(QLatin1String("OVER"), Qt::CaseInsensitive)) {
                continue;
            }
            for (auto it = call.globalMatch(text); it.hasNext();) {
                if (IsAggregateFunction(it.next().captured(1).toUpper())) {
                    FTopAggregate = true;
                    return;
                }
            }
        }
    }

    // The parent's figures from its children: the sum of their rows and costs.
    static void Sum(TPlanNode &n)
    {
        if (n.Children.empty() || n.Card >= 0) {
            return;
        }
        double card = 0, cost = 0, width = 0;
        bool known = false;
        for (const TPlanNode &c : n.Children) {
            if (c.Card >= 0) {
                known = true;
                card += c.Card;
                cost += std::max(0.0, c.Cost);
                width = std::max(width, c.Width);
            }
        }
        if (known) {
            n.Card = card;
            n.Cost = cost;
            n.Width = width;
        }
    }

    TTableFigures *Figures(const QString &owner, const QString &name)
    {
        const QString key = owner + QLatin1Char('.') + name;
        const auto found = FTables.find(key);
        if (found != FTables.end()) {
            return found->second.ObjectId ? &found->second : nullptr;
        }
        TTableFigures &f = FTables[key];
        const auto object = S.FindObject(owner, name);
        if (!object || object->Type != QLatin1String("TABLE") || object->SqliteName.isEmpty()) {
            return nullptr;
        }
        f.ObjectId = object->ObjectId;
        const std::vector<TCatColumn> columns = S.TableColumns(object->ObjectId);
        for (const TCatColumn &c : columns) {
            f.OracleName[c.SqliteName.toUpper()] = c.Name;
        }
        if (FHaveStats) {
            TSqlStmt tab(S.Conn, QStringLiteral("SELECT num_rows, blocks, avg_row_len FROM brv_tab_stats WHERE obj_id = ? AND "
                                                "num_rows IS NOT NULL"));
            tab.Bind(1, f.ObjectId);
            if (tab.Step()) {
                f.Gathered = true;
                f.Rows = double(tab.Int(0));
                f.Blocks = std::max(1.0, double(tab.Int(1)));
                f.RowLen = double(tab.Int(2));
            }
            TSqlStmt col(S.Conn, QStringLiteral("SELECT column_name, num_distinct, avg_col_len FROM brv_col_stats WHERE obj_id = ?"));
            col.Bind(1, f.ObjectId);
            while (col.Step()) {
                f.Columns[col.Text(0)] = {col.IsNull(1) ? -1.0 : double(col.Int(1)), col.IsNull(2) ? -1.0 : double(col.Int(2))};
            }
        }
        if (!f.Gathered) {
            // No statistics: a count of the rows (up to a million) and the length of the first
            // hundred, as Oracle's dynamic sampling reads a sample.
            const QString table = SqlIdent(object->SqliteName);
            f.Rows = double(SqlScalar(S.Conn, QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM %1 LIMIT 1000000)").arg(table))
                                .toLongLong());
            QStringList lengths;
            for (const TCatColumn &c : columns) {
                if (!c.Virtual) {
                    lengths << QStringLiteral("coalesce(length(CAST(%1 AS BLOB)), 0) + 1").arg(SqlIdent(c.SqliteName));
                }
            }
            if (!lengths.isEmpty()) {
                f.RowLen = SqlScalar(S.Conn, QStringLiteral("SELECT avg(%1) FROM (SELECT * FROM %2 LIMIT 100)")
                                                 .arg(lengths.join(QStringLiteral(" + ")), table))
                               .toDouble();
            }
            if (f.RowLen <= 0) {
                f.RowLen = 10.0 * double(std::max<size_t>(1, columns.size()));
            }
            f.Blocks = std::max(1.0, std::ceil(f.Rows * f.RowLen / 7000.0));
        }
        f.RowLen = std::max(1.0, f.RowLen);
        return &f;
    }

    static double Ndv(const TTableFigures &f, const QString &column)
    {
        const auto it = f.Columns.find(column);
        if (it != f.Columns.end() && it->second.Ndv > 0) {
            return it->second.Ndv;
        }
        return std::max(1.0, f.Rows / 10.0);
    }

    static double ColumnLength(const TTableFigures &f, const QString &column)
    {
        const auto it = f.Columns.find(column);
        if (it != f.Columns.end() && it->second.Length > 0) {
            return it->second.Length;
        }
        return std::max(1.0, f.RowLen / double(std::max<size_t>(1, f.OracleName.size())));
    }

    // The columns and operators of an access text such as "(DEPTNO=? AND SAL>?)".
    static std::vector<std::pair<QString, QString>> AccessTerms(const TTableFigures &f, const QString &access)
    {
        std::vector<std::pair<QString, QString>> terms;
        static const QRegularExpression term(QStringLiteral("(\"[^\"]+\"|[A-Za-z0-9_$#]+)\\s*(=|>=|<=|>|<)"));
        for (auto it = term.globalMatch(access); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            const QString physical = Unquoted(m.captured(1));
            const auto name = f.OracleName.find(physical.toUpper());
            terms.emplace_back(name == f.OracleName.end() ? physical : name->second, m.captured(2));
        }
        return terms;
    }

    // The selectivity of the conditions on the alias' columns that compare them with no other
    // table's column, apart from the columns the access path already uses.
    double FilterSelectivity(const QString &alias, const TTableFigures &f, const QStringList &accessColumns) const
    {
        std::set<QString> seen;
        double selectivity = 1.0;
        const QString a = QRegularExpression::escape(alias);
        const QRegularExpression compare(QStringLiteral("(?<![\\w.])%1\\.(\"[^\"]+\"|[A-Za-z0-9_$#]+)\\s*(=|<>|!=|<=|>=|<|>|\\bLIKE\\b)"
                                                        "(?!\\s*t\\d+\\.)").arg(a));
        const QRegularExpression numeric(QStringLiteral("ora_ncmp\\(\\s*%1\\.(\"[^\"]+\"|[A-Za-z0-9_$#]+)\\s*,\\s*(?!t\\d+\\.)[^()]*\\)"
                                                        "\\s*(<=|>=|<|>)\\s*0").arg(a));
        for (const QString &text : Tr.Sql) {
            for (const QRegularExpression *re : {&compare, &numeric}) {
                for (auto it = re->globalMatch(text); it.hasNext();) {
                    const QRegularExpressionMatch m = it.next();
                    // the comparison's left side must not be the right side of another one
                    const QString before = text.left(m.capturedStart()).trimmed();
                    if (re == &compare && (before.endsWith(QLatin1Char('=')) || before.endsWith(QLatin1Char('<')) ||
                                           before.endsWith(QLatin1Char('>')))) {
                        continue;
                    }
                    const QString physical = Unquoted(m.captured(1)).toUpper();
                    const auto name = f.OracleName.find(physical);
                    if (name == f.OracleName.end() || accessColumns.contains(name->second)) {
                        continue;
                    }
                    const QString op = m.captured(2).toUpper();
                    if (!seen.insert(name->second + QLatin1Char(' ') + op).second) {
                        continue;
                    }
                    const double ndv = Ndv(f, name->second);
                    if (op == QLatin1String("=")) {
                        selectivity /= ndv;
                    } else if (op == QLatin1String("<>") || op == QLatin1String("!=")) {
                        selectivity *= std::max(0.0, 1.0 - 1.0 / ndv);
                    } else {
                        selectivity *= kRangeSelectivity;
                    }
                }
            }
        }
        return selectivity;
    }

    static double FullScanCost(const TTableFigures &f)
    {
        return 2.0 + std::ceil(f.Blocks / 6.6) + std::floor(f.Rows / 200000.0);
    }

    // The index behind an SQLite index name: Oracle's name, whether it is unique, its columns
    // and statistics.
    struct TIndexInfo {
        QString Name;
        bool Unique = false;
        int Columns = 1;
        double Blevel = -1, Leaf = -1, ClusteringFactor = -1, Width = 0;
    };
    TIndexInfo IndexInfo(const QString &sqliteIndex, const TTableFigures &f)
    {
        TIndexInfo info;
        QStringList columns;
        if (sqliteIndex.startsWith(QLatin1String("brv_key_"))) {
            const long long conId = sqliteIndex.mid(8).toLongLong();
            TSqlStmt key(S.Conn, QStringLiteral("SELECT k.constraint_name, k.constraint_type, ix.object_name FROM brv_constraints k "
                                                "LEFT JOIN brv_objects ix ON ix.obj_id = k.index_obj_id WHERE k.con_id = ?"));
            key.Bind(1, conId);
            if (key.Step()) {
                info.Name = key.IsNull(2) ? key.Text(0) : key.Text(2);
                info.Unique = key.Text(1) == QLatin1String("P") || key.Text(1) == QLatin1String("U");
            }
            columns = ConstraintColumns(S.Conn, conId);
        } else {
            TSqlStmt index(S.Conn, QStringLiteral("SELECT o.object_name, i.uniqueness, o.obj_id FROM brv_objects o JOIN brv_indexes i "
                                                  "USING(obj_id) WHERE o.sqlite_name = ? AND o.object_type = 'INDEX'"));
            index.Bind(1, sqliteIndex);
            if (index.Step()) {
                info.Name = index.Text(0);
                info.Unique = index.Text(1) == QLatin1String("UNIQUE");
                TSqlStmt cols(S.Conn, QStringLiteral("SELECT column_name FROM brv_ind_columns WHERE obj_id = ? ORDER BY column_position"));
                cols.Bind(1, index.Int(2));
                while (cols.Step()) {
                    columns << cols.Text(0);
                }
            } else {
                info.Name = sqliteIndex;
            }
        }
        info.Columns = std::max(1, int(columns.size()));
        for (const QString &c : columns) {
            info.Width += ColumnLength(f, c);
        }
        if (info.Width <= 0) {
            info.Width = 10;
        }
        if (FHaveStats && !info.Name.isEmpty()) {
            TSqlStmt st(S.Conn, QStringLiteral("SELECT blevel, leaf_blocks, clustering_factor FROM brv_ind_stats WHERE "
                                               "table_obj_id = ? AND index_name = ?"));
            st.Bind(1, f.ObjectId).Bind(2, info.Name);
            if (st.Step()) {
                info.Blevel = st.IsNull(0) ? -1 : double(st.Int(0));
                info.Leaf = st.IsNull(1) ? -1 : double(st.Int(1));
                info.ClusteringFactor = st.IsNull(2) ? -1 : double(st.Int(2));
            }
        }
        if (info.Leaf < 0) {
            info.Leaf = std::max(1.0, std::ceil(f.Rows * (info.Width + 8) / 7000.0));
        }
        if (info.Blevel < 0) {
            info.Blevel = info.Leaf <= 1 ? 0 : std::ceil(std::log(info.Leaf) / std::log(250.0));
        }
        if (info.ClusteringFactor < 0) {
            info.ClusteringFactor = std::max(f.Blocks, f.Rows / 2);
        }
        return info;
    }

    // A read of one table (SCAN / SEARCH): the table access, over its index scan where it has one.
    TPlanNode Source(const QRegularExpressionMatch &m)
    {
        TPlanNode node;
        const QString alias = m.captured(2);
        node.Alias = alias;
        const QString how = m.captured(3);
        const QString sqliteIndex = m.captured(4);
        const QString access = m.captured(5);
        node.Outer = m.captured(6).contains(QLatin1String("LEFT-JOIN"));
        const auto it = Tr.Aliases.find(alias);
        if (it == Tr.Aliases.end()) {
            // a scan of the recursion's own rows, or of a name SQLite made
            node.Row.Operation = FConnectBy ? QStringLiteral("CONNECT BY PUMP") : QStringLiteral("RECURSIVE WITH PUMP");
            return node;
        }
        const QString owner = it->second.value(0);
        const QString object = it->second.value(1);
        if (owner == QLatin1String("SYS") && object == QLatin1String("DUAL")) {
            node.Row.Operation = QStringLiteral("FAST DUAL");
            node.Card = 1;
            node.Width = 0;
            node.Cost = 2;
            return node;
        }
        node.Row.Owner = owner;
        node.Row.Object = object;
        node.Row.Alias = it->second.value(3);
        node.Row.Source = node.Row.Alias;
        node.Row.ObjectType = it->second.value(2);
        TTableFigures *f = Figures(owner, object);
        const auto table = [&](const QString &options) {
            node.Row.Operation = QStringLiteral("TABLE ACCESS");
            node.Row.Options = options;
        };
        if (!f) {
            table(QStringLiteral("FULL"));
            return node;
        }
        const std::vector<std::pair<QString, QString>> terms = AccessTerms(*f, access);
        QStringList accessColumns;
        double accessSelectivity = 1.0;
        int equalities = 0;
        for (const auto &[column, op] : terms) {
            accessColumns << column;
            if (op == QLatin1String("=")) {
                ++equalities;
                accessSelectivity /= (column.compare(QLatin1String("rowid"), Qt::CaseInsensitive) == 0 ? f->Rows : Ndv(*f, column));
            } else {
                accessSelectivity *= kRangeSelectivity;
            }
        }
        accessSelectivity = std::min(1.0, accessSelectivity);
        const double filter = FilterSelectivity(alias, *f, accessColumns);
        if (how.isEmpty() || how.startsWith(QLatin1String("AUTOMATIC"))) {
            // A whole read; with an index SQLite builds for the join it is the build side of a
            // hash join.
            table(QStringLiteral("FULL"));
            node.Card = f->Rows * filter;
            node.Width = f->RowLen;
            node.Cost = FullScanCost(*f);
            if (how.startsWith(QLatin1String("AUTOMATIC"))) {
                node.HashInner = true;
                for (const auto &term : terms) {
                    if (term.second == QLatin1String("=")) {
                        node.JoinNdv *= Ndv(*f, term.first);
                    }
                }
            }
            return node;
        }
        TIndexInfo index;
        bool covering = how.contains(QLatin1String("COVERING"));
        if (how == QLatin1String("INTEGER PRIMARY KEY")) {
            TPlanRow keyRow;
            if (!KeyScanOf(Tr, alias, access, S.Conn, keyRow)) {
                table(access.contains(QLatin1Char('=')) ? QStringLiteral("BY USER ROWID") : QStringLiteral("BY ROWID RANGE"));
                node.Row.Access = access;
                node.Card = access.contains(QLatin1Char('=')) ? 1 : std::max(1.0, f->Rows * kRangeSelectivity * filter);
                node.Width = f->RowLen;
                node.Cost = 1;
                return node;
            }
            index.Name = keyRow.Object;
            index.Unique = true;
            index.Columns = 1;
            index.Width = ColumnLength(*f, accessColumns.value(0));
            index.Blevel = f->Rows > 500 ? 1 : 0;
            index.Leaf = std::max(1.0, std::ceil(f->Rows * (index.Width + 8) / 7000.0));
            index.ClusteringFactor = f->Blocks;  // the rows are stored in key order
            accessColumns.clear();
            accessColumns << SqlScalar(S.Conn, QStringLiteral("SELECT cc.column_name FROM brv_constraints k JOIN brv_cons_columns cc "
                                                              "USING(con_id) WHERE k.obj_id = ? AND k.constraint_type = 'P'"),
                                       {f->ObjectId}).toString();
            accessSelectivity = 1.0;
            equalities = 0;
            for (const auto &term : terms) {
                if (term.second == QLatin1String("=")) {
                    ++equalities;
                    accessSelectivity /= std::max(1.0, f->Rows);
                } else {
                    accessSelectivity *= kRangeSelectivity;
                }
            }
        } else {
            index = IndexInfo(sqliteIndex, *f);
        }
        TPlanNode scan;
        scan.Row.Operation = QStringLiteral("INDEX");
        scan.Row.Owner = owner;
        scan.Row.Object = index.Name;
        scan.Row.ObjectType = index.Unique ? QStringLiteral("INDEX (UNIQUE)") : QStringLiteral("INDEX");
        scan.Row.Access = access;
        scan.Row.Source = node.Row.Alias;
        scan.Alias = alias;
        const bool unique = index.Unique && equalities >= index.Columns && !access.contains(QLatin1Char('<')) &&
                            !access.contains(QLatin1Char('>'));
        double indexCard;
        if (m.captured(1) == QLatin1String("SCAN")) {
            scan.Row.Options = QStringLiteral("FULL SCAN");
            indexCard = f->Rows;
            scan.Cost = index.Blevel + index.Leaf;
        } else if (unique) {
            scan.Row.Options = QStringLiteral("UNIQUE SCAN");
            indexCard = 1;
            scan.Cost = index.Blevel;
        } else {
            scan.Row.Options = QStringLiteral("RANGE SCAN");
            indexCard = f->Rows * accessSelectivity;
            scan.Cost = index.Blevel + std::ceil(index.Leaf * accessSelectivity);
        }
        scan.Card = indexCard;
        scan.Width = index.Width;
        if (covering) {
            scan.Card = indexCard * filter;
            scan.Outer = node.Outer;
            return scan;
        }
        table(unique || scan.Row.Options == QLatin1String("FULL SCAN") ? QStringLiteral("BY INDEX ROWID")
                                                                      : QStringLiteral("BY INDEX ROWID BATCHED"));
        node.Card = indexCard * filter;
        node.Width = f->RowLen;
        node.Cost = scan.Cost + (unique ? 1.0 : std::ceil(index.ClusteringFactor * (indexCard / std::max(1.0, f->Rows))));
        node.Children.push_back(std::move(scan));
        return node;
    }

    // A named row source SQLite computes first (a view, a WITH query, the rows of a window).
    TPlanNode ViewOf(const TEqpStep &step, const QString &name)
    {
        const TEqpStep *setup = nullptr;
        const TEqpStep *recursive = nullptr;
        for (const size_t c : step.Children) {
            if (FSteps[c].Detail == QLatin1String("SETUP")) {
                setup = &FSteps[c];
            } else if (FSteps[c].Detail == QLatin1String("RECURSIVE STEP")) {
                recursive = &FSteps[c];
            }
        }
        TPlanNode view;
        view.Row.Operation = QStringLiteral("VIEW");
        static const QRegularExpression internal(QStringLiteral("^(t\\d+|\\(.*\\)|brv_.*)$"));
        if (!internal.match(name).hasMatch()) {
            view.Row.Object = name.toUpper();
        }
        if (setup && recursive) {
            TPlanNode rec;
            rec.Row.Operation = FConnectBy ? QStringLiteral("CONNECT BY") : QStringLiteral("UNION ALL (RECURSIVE WITH)");
            rec.Row.Options = FConnectBy ? QStringLiteral("WITH FILTERING") : QStringLiteral("BREADTH FIRST");
            for (const TEqpStep *part : {setup, recursive}) {
                if (std::optional<TPlanNode> n = Level(part->Children, false)) {
                    rec.Children.push_back(std::move(*n));
                }
            }
            Sum(rec);
            view.Children.push_back(std::move(rec));
        } else if (std::optional<TPlanNode> n = Level(step.Children, false)) {
            if (name.startsWith(QLatin1String("(subquery-")) && Tr.Sql.join(QLatin1Char(' ')).contains(QLatin1String(" OVER ("))) {
                // SQLite's rows for window functions: Oracle's WINDOW step, sorting or not
                if (n->Row.Operation == QLatin1String("SORT") && n->Row.Options == QLatin1String("ORDER BY")) {
                    n->Row.Operation = QStringLiteral("WINDOW");
                    n->Row.Options = QStringLiteral("SORT");
                    return std::move(*n);
                }
                return Sort(std::move(*n), QStringLiteral("WINDOW"), QStringLiteral("NOSORT"), -1);
            }
            view.Children.push_back(std::move(*n));
        }
        Sum(view);
        return view;
    }

    TPlanNode Sort(TPlanNode child, const QString &operation, const QString &options, double card)
    {
        TPlanNode sort;
        sort.Row.Operation = operation;
        sort.Row.Options = options;
        if (child.Card >= 0) {
            sort.Card = card < 0 ? child.Card : std::min(child.Card, card);
            sort.Width = child.Width;
            const double rows = std::max(1.0, child.Card);
            sort.Cost = std::max(0.0, child.Cost) + 1.0 + std::floor(rows * std::log2(rows + 1) / 200000.0);
        }
        sort.Children.push_back(std::move(child));
        return sort;
    }

    // Groups of the statement's GROUP BY: the product of its columns' distinct values.
    double GroupCount(double rows)
    {
        static const QRegularExpression groupBy(QStringLiteral("\\bGROUP BY\\b(.*?)(?:\\bHAVING\\b|\\bORDER BY\\b|\\bLIMIT\\b|$)"),
                                                QRegularExpression::DotMatchesEverythingOption);
        static const QRegularExpression column(QStringLiteral("\\b(t\\d+)\\.(\"[^\"]+\"|[A-Za-z0-9_$#]+)"));
        const QRegularExpressionMatch m = Tr.Sql.isEmpty() ? QRegularExpressionMatch() : groupBy.match(Tr.Sql.first());
        double groups = 1;
        bool found = false;
        if (m.hasMatch()) {
            for (auto it = column.globalMatch(m.captured(1)); it.hasNext();) {
                const QRegularExpressionMatch c = it.next();
                const auto alias = Tr.Aliases.find(c.captured(1));
                if (alias == Tr.Aliases.end()) {
                    continue;
                }
                if (TTableFigures *f = Figures(alias->second.value(0), alias->second.value(1))) {
                    const auto name = f->OracleName.find(Unquoted(c.captured(2)).toUpper());
                    if (name != f->OracleName.end()) {
                        groups *= Ndv(*f, name->second);
                        found = true;
                    }
                }
            }
        }
        return found ? std::min(rows, groups) : std::max(1.0, std::ceil(rows / 10.0));
    }

    TPlanNode SetOperation(const TEqpStep &step)
    {
        // COMPOUND QUERY: LEFT-MOST SUBQUERY, then UNION ALL / UNION / EXCEPT / INTERSECT parts;
        // MERGE (op): LEFT and RIGHT.
        std::optional<TPlanNode> acc;
        QString mergeOp;
        if (step.Detail.startsWith(QLatin1String("MERGE ("))) {
            mergeOp = step.Detail.mid(7).chopped(1);
        }
        for (const size_t c : step.Children) {
            const TEqpStep &part = FSteps[c];
            std::optional<TPlanNode> branch = Level(part.Children, false);
            if (!branch) {
                continue;
            }
            if (!acc) {
                acc = std::move(branch);
                continue;
            }
            const QString op = !mergeOp.isEmpty()                                 ? mergeOp
                               : part.Detail.startsWith(QLatin1String("UNION ALL")) ? QStringLiteral("UNION ALL")
                               : part.Detail.startsWith(QLatin1String("UNION"))     ? QStringLiteral("UNION")
                               : part.Detail.startsWith(QLatin1String("EXCEPT"))    ? QStringLiteral("EXCEPT")
                                                                                    : QStringLiteral("INTERSECT");
            if (op == QLatin1String("UNION ALL") || op == QLatin1String("UNION")) {
                const bool distinct = op == QLatin1String("UNION");
                TPlanNode *all = nullptr;
                if (!distinct && acc->Row.Operation == QLatin1String("UNION-ALL")) {
                    all = &*acc;
                } else if (distinct && acc->Row.Operation == QLatin1String("SORT") && acc->Row.Options == QLatin1String("UNIQUE") &&
                           acc->Children.size() == 1 && acc->Children[0].Row.Operation == QLatin1String("UNION-ALL")) {
                    all = &acc->Children[0];
                }
                if (!all) {
                    TPlanNode u;
                    u.Row.Operation = QStringLiteral("UNION-ALL");
                    u.Children.push_back(std::move(*acc));
                    acc = std::move(u);
                    all = &*acc;
                }
                all->Children.push_back(std::move(*branch));
                all->Card = -1;
                Sum(*all);
                if (distinct && acc->Row.Operation == QLatin1String("UNION-ALL")) {
                    acc = Sort(std::move(*acc), QStringLiteral("SORT"), QStringLiteral("UNIQUE"), -1);
                } else if (distinct) {
                    acc->Card = -1;
                    Sum(*acc);
                }
            } else {
                TPlanNode set;
                set.Row.Operation = op == QLatin1String("EXCEPT") ? QStringLiteral("MINUS") : QStringLiteral("INTERSECTION");
                set.Children.push_back(Sort(std::move(*acc), QStringLiteral("SORT"), QStringLiteral("UNIQUE"), -1));
                set.Children.push_back(Sort(std::move(*branch), QStringLiteral("SORT"), QStringLiteral("UNIQUE"), -1));
                Sum(set);
                if (set.Card >= 0) {
                    set.Card = set.Children[0].Card;  // at most the left side's rows
                }
                acc = std::move(set);
            }
        }
        return acc ? std::move(*acc) : TPlanNode();
    }

    // The row source of the steps at one level: the tables joined in SQLite's order, filtered
    // by subqueries, then grouped, made distinct and sorted as the steps say.
    std::optional<TPlanNode> Level(const std::vector<size_t> &ids, bool top)
    {
        static const QRegularExpression scan(QStringLiteral(
            "^(SCAN|SEARCH) (\\S+)(?: USING (COVERING INDEX|INDEX|INTEGER PRIMARY KEY|PRIMARY KEY|AUTOMATIC COVERING INDEX|"
            "AUTOMATIC PARTIAL COVERING INDEX)\\s*([^\\s(]*)\\s*(\\([^)]*\\))?)?(.*)$"));
        std::vector<TPlanNode> sources;
        std::vector<TPlanNode> subqueries;
        std::set<QString> bloom;
        std::optional<TPlanNode> compound;
        bool groupSort = false, distinctSort = false, orderSort = false;
        for (const size_t id : ids) {
            const TEqpStep &step = FSteps[id];
            const QString &d = step.Detail;
            if (d.startsWith(QLatin1String("CO-ROUTINE ")) || d.startsWith(QLatin1String("MATERIALIZE "))) {
                const QString name = d.section(QLatin1Char(' '), 1);
                FViews[name] = ViewOf(step, name);
                continue;
            }
            const QRegularExpressionMatch m = scan.match(d);
            if (m.hasMatch() && m.captured(2) != QLatin1String("CONSTANT")) {
                auto view = FViews.find(m.captured(2));
                if (view == FViews.end()) {
                    // a WITH query read under an alias of its own: "FROM name AS alias"
                    const QRegularExpression named(QStringLiteral("([A-Za-z0-9_$]+|\"[^\"]+\")\\s+AS\\s+%1\\b")
                                                       .arg(QRegularExpression::escape(m.captured(2))));
                    for (const QString &text : Tr.Sql) {
                        const QRegularExpressionMatch n = named.match(text);
                        if (n.hasMatch()) {
                            view = FViews.find(Unquoted(n.captured(1)));
                            break;
                        }
                    }
                }
                if (view != FViews.end()) {
                    TPlanNode v = std::move(view->second);
                    FViews.erase(view);
                    v.Alias = m.captured(2);
                    v.Outer = m.captured(6).contains(QLatin1String("LEFT-JOIN"));
                    sources.push_back(std::move(v));
                } else {
                    sources.push_back(Source(m));
                }
            } else if (d.startsWith(QLatin1String("SCAN CONSTANT ROW"))) {
                TPlanNode dual;
                dual.Row.Operation = QStringLiteral("FAST DUAL");
                dual.Card = 1;
                dual.Cost = 2;
                sources.push_back(std::move(dual));
            } else if (d.startsWith(QLatin1String("BLOOM FILTER ON "))) {
                bloom.insert(d.section(QLatin1Char(' '), 3, 3));
            } else if (d.startsWith(QLatin1String("MULTI-INDEX OR"))) {
                TPlanNode concat;
                concat.Row.Operation = QStringLiteral("CONCATENATION");
                for (const size_t c : step.Children) {
                    if (std::optional<TPlanNode> n = Level(FSteps[c].Children, false)) {
                        concat.Children.push_back(std::move(*n));
                    }
                }
                Sum(concat);
                sources.push_back(std::move(concat));
            } else if (d.startsWith(QLatin1String("USE TEMP B-TREE FOR"))) {
                groupSort = groupSort || d.contains(QLatin1String("GROUP BY"));
                distinctSort = distinctSort || d.contains(QLatin1String("DISTINCT"));
                orderSort = orderSort || d.contains(QLatin1String("ORDER BY"));
            } else if (d.startsWith(QLatin1String("COMPOUND QUERY")) || d.startsWith(QLatin1String("MERGE ("))) {
                compound = SetOperation(step);
            } else if (d.contains(QLatin1String("SUBQUERY"))) {
                if (std::optional<TPlanNode> n = Level(step.Children, false)) {
                    subqueries.push_back(std::move(*n));
                }
            } else {
                TPlanNode other;
                other.Row.Operation = d.section(QLatin1Char(' '), 0, 1).toUpper().left(30);
                if (std::optional<TPlanNode> n = Level(step.Children, false)) {
                    other.Children.push_back(std::move(*n));
                }
                Sum(other);
                sources.push_back(std::move(other));
            }
        }
        std::optional<TPlanNode> acc;
        if (compound) {
            acc = std::move(compound);
        }
        for (TPlanNode &next : sources) {
            if (!acc) {
                acc = std::move(next);
                continue;
            }
            const bool hash = next.HashInner || bloom.count(next.Alias) > 0;
            TPlanNode join;
            join.Row.Operation = hash ? QStringLiteral("HASH JOIN") : QStringLiteral("NESTED LOOPS");
            join.Row.Options = next.Outer ? QStringLiteral("OUTER") : QString();
            if (acc->Card >= 0 && next.Card >= 0) {
                join.Width = acc->Width + next.Width;
                if (hash) {
                    join.Card = acc->Card * next.Card / std::max(1.0, next.JoinNdv);
                    join.Cost = std::max(0.0, acc->Cost) + std::max(0.0, next.Cost) + 1.0;
                } else {
                    join.Card = acc->Card * next.Card;
                    join.Cost = std::max(0.0, acc->Cost) + std::max(1.0, acc->Card) * std::max(0.0, next.Cost);
                }
                if (next.Outer) {
                    join.Card = std::max(join.Card, acc->Card);
                }
            }
            join.Children.push_back(std::move(*acc));
            join.Children.push_back(std::move(next));
            acc = std::move(join);
        }
        if (!acc && subqueries.empty()) {
            return std::nullopt;
        }
        if (!subqueries.empty()) {
            TPlanNode filter;
            filter.Row.Operation = QStringLiteral("FILTER");
            if (acc) {
                filter.Card = acc->Card;
                filter.Width = acc->Width;
                filter.Cost = acc->Cost;
                filter.Children.push_back(std::move(*acc));
            }
            for (TPlanNode &q : subqueries) {
                if (filter.Card >= 0 && q.Cost >= 0) {
                    filter.Cost += q.Cost;
                }
                filter.Children.push_back(std::move(q));
            }
            acc = std::move(filter);
        }
        if (groupSort) {
            acc = Sort(std::move(*acc), QStringLiteral("SORT"), QStringLiteral("GROUP BY"),
                       top ? GroupCount(std::max(0.0, acc->Card)) : std::max(1.0, std::ceil(std::max(0.0, acc->Card) / 10.0)));
        } else if (top && FTopGroupBy) {
            acc = Sort(std::move(*acc), QStringLiteral("SORT"), QStringLiteral("GROUP BY NOSORT"), GroupCount(std::max(0.0, acc->Card)));
        } else if (top && FTopAggregate) {
            acc = Sort(std::move(*acc), QStringLiteral("SORT"), QStringLiteral("AGGREGATE"), 1);
            acc->Cost = acc->Children[0].Cost;
        }
        if (distinctSort) {
            acc = Sort(std::move(*acc), QStringLiteral("SORT"), QStringLiteral("UNIQUE"), -1);
        }
        if (orderSort) {
            acc = Sort(std::move(*acc), QStringLiteral("SORT"), QStringLiteral("ORDER BY"), -1);
        }
        return acc;
    }
};

void Flatten(const TPlanNode &node, int parent, int depth, int position, std::vector<TPlanRow> &rows)
{
    TPlanRow row = node.Row;
    row.Id = int(rows.size());
    row.ParentId = parent;
    row.Depth = depth;
    row.Position = position;
    if (node.Card >= 0) {
        const double card = std::max(1.0, std::round(node.Card));
        row.Cardinality = (long long)card;
        row.Bytes = (long long)std::max(1.0, std::round(card * std::max(1.0, node.Width)));
    }
    if (node.Cost >= 0) {
        row.Cost = (long long)std::ceil(node.Cost - 1e-9);
    }
    if (parent < 0) {
        // the statement's POSITION holds its cost, as in Oracle
        row.Position = row.Cost >= 0 ? int(row.Cost) : 1;
    }
    rows.push_back(row);
    int childPosition = 1;
    for (const TPlanNode &child : node.Children) {
        Flatten(child, row.Id, depth + 1, childPosition++, rows);
    }
}

// ---- The predicate section: the statement's conditions in Oracle's words, each on the plan line
// that applies it.

// One condition of a WHERE or ON clause, ANDed with the others.
struct TPlanPredicate {
    QString Text;              // as Oracle prints it
    std::set<QString> Sources; // the FROM items whose columns it reads
    QStringList Columns;       // the columns it reads (upper case, unqualified)
    bool Comparison = false;   // column op value: a candidate for an index access
};

bool PlanKeyword(const QString &word)
{
    static const std::set<QString> words = {
        QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"), QStringLiteral("LIKE"), QStringLiteral("IS"),
        QStringLiteral("NULL"), QStringLiteral("IN"), QStringLiteral("BETWEEN"), QStringLiteral("ESCAPE"),
        QStringLiteral("EXISTS"), QStringLiteral("CASE"), QStringLiteral("WHEN"), QStringLiteral("THEN"), QStringLiteral("ELSE"),
        QStringLiteral("END"), QStringLiteral("ANY"), QStringLiteral("ALL"), QStringLiteral("SOME"), QStringLiteral("PRIOR"),
        QStringLiteral("DATE"), QStringLiteral("TIMESTAMP"), QStringLiteral("INTERVAL"), QStringLiteral("TRUE"),
        QStringLiteral("FALSE"), QStringLiteral("SYSDATE"), QStringLiteral("SYSTIMESTAMP"), QStringLiteral("USER"),
        QStringLiteral("ROWNUM"), QStringLiteral("LEVEL"), QStringLiteral("DAY"), QStringLiteral("MONTH"), QStringLiteral("YEAR"),
        QStringLiteral("HOUR"), QStringLiteral("MINUTE"), QStringLiteral("SECOND"), QStringLiteral("TO"), QStringLiteral("SELECT"),
        QStringLiteral("FROM"), QStringLiteral("WHERE"), QStringLiteral("AS"), QStringLiteral("DISTINCT"),
        QStringLiteral("CURRENT_DATE"), QStringLiteral("CURRENT_TIMESTAMP"), QStringLiteral("LOCALTIMESTAMP"),
        QStringLiteral("ROWID"), QStringLiteral("GROUP"), QStringLiteral("BY"), QStringLiteral("ORDER"), QStringLiteral("HAVING")};
    return words.count(word) != 0;
}

// The condition's text as Oracle prints a predicate: names in quotes (qualified by their FROM
// item when the query reads several), no blanks around operators, != as <>, binds by name.
TPlanPredicate PlanPredicate(const QString &text, const std::set<QString> &sources, const QString &only, bool qualify)
{
    TPlanPredicate p;
    const TLexResult lex = LexSql(text);
    std::vector<TToken> tokens;
    for (const TToken &t : lex.Tokens) {
        if (t.Kind != TTokenKind::tkEnd) {
            tokens.push_back(t);
        }
    }
    const auto wordLike = [](const TToken &t) {
        return t.Kind != TTokenKind::tkOperator || t.Text == QLatin1String(")");
    };
    QString out;
    bool prevWord = false;
    bool prevKeyword = false;
    int depth = 0;
    int comparisons = 0;
    bool topOr = false;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const TToken &t = tokens[i];
        const bool nextOpen = i + 1 < tokens.size() && tokens[i + 1].IsOp("(");
        const bool nextDot = i + 1 < tokens.size() && tokens[i + 1].IsOp(".");
        const bool afterDot = i > 0 && tokens[i - 1].IsOp(".");
        QString piece;
        bool keyword = false;
        switch (t.Kind) {
        case TTokenKind::tkIdentifier:
            if (PlanKeyword(t.Text) || nextOpen) {
                piece = t.Text;  // a keyword or a function's name
                keyword = !nextOpen;
                if (depth == 0 && t.Text == QLatin1String("OR")) {
                    topOr = true;
                }
                break;
            }
            [[fallthrough]];
        case TTokenKind::tkQuotedIdentifier: {
            const QString name = t.Text;
            if (nextDot && i + 2 < tokens.size() && tokens[i + 2].IsIdent() && sources.count(name.toUpper()) != 0) {
                // a qualifier: kept where the query reads several tables
                p.Sources.insert(name.toUpper());
                piece = qualify ? QLatin1Char('"') + name + QStringLiteral("\".") : QString();
                ++i;  // the dot
                out += (prevWord ? QStringLiteral(" ") : QString()) + piece;
                prevWord = false;
                prevKeyword = false;
                continue;
            }
            if (!afterDot && !only.isEmpty()) {
                p.Sources.insert(only);
                if (qualify) {
                    piece = QLatin1Char('"') + only + QStringLiteral("\".");
                }
            }
            piece += QLatin1Char('"') + name + QLatin1Char('"');
            p.Columns << name.toUpper();
            break;
        }
        case TTokenKind::tkString:
            piece = QLatin1Char('\'') + QString(t.Text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
            break;
        case TTokenKind::tkBind:
            piece = QLatin1Char(':') + t.Text;
            break;
        case TTokenKind::tkOperator:
            if (t.Text == QLatin1String("(")) {
                ++depth;
            } else if (t.Text == QLatin1String(")")) {
                --depth;
            } else if (depth == 0 && (t.Text == QLatin1String("=") || t.Text == QLatin1String("<") || t.Text == QLatin1String(">") ||
                                      t.Text == QLatin1String("<=") || t.Text == QLatin1String(">="))) {
                ++comparisons;
            }
            piece = t.Text == QLatin1String("!=") || t.Text == QLatin1String("^=") || t.Text == QLatin1String("~=")
                        ? QStringLiteral("<>")
                        : t.Text;
            break;
        default:
            piece = t.Text;
            break;
        }
        const bool word = wordLike(t);
        const bool open = t.IsOp("(");
        if ((prevWord && word && t.Text != QLatin1String(")")) || (prevKeyword && open)) {
            out += QLatin1Char(' ');
        }
        out += piece;
        prevWord = word && !(t.Kind == TTokenKind::tkIdentifier && nextOpen);
        prevKeyword = keyword;
    }
    p.Text = topOr ? QLatin1Char('(') + out + QLatin1Char(')') : out;
    p.Comparison = comparisons == 1 && !topOr && !p.Columns.isEmpty();
    return p;
}

// The FROM items of a query block (alias, or the table's name) with the ON conditions of its joins.
void PlanSources(const TTableRef *ref, std::vector<QString> &sources, std::vector<const TExprNode *> &conditions)
{
    if (ref == nullptr) {
        return;
    }
    if (const auto *join = ref->As<TJoinRef>()) {
        PlanSources(join->Left.get(), sources, conditions);
        PlanSources(join->Right.get(), sources, conditions);
        if (join->On) {
            conditions.push_back(join->On.get());
        }
        return;
    }
    if (!ref->Alias.IsEmpty()) {
        sources.push_back(ref->Alias.Name.toUpper());
    } else if (const auto *named = ref->As<TTableNameRef>()) {
        sources.push_back(named->Name.Name.Name.toUpper());
    }
}

// A condition's top-level AND terms.
void PlanConjuncts(const TExprNode *e, std::vector<const TExprNode *> &out)
{
    if (e == nullptr) {
        return;
    }
    if (const auto *b = e->As<TBinaryExpr>(); b && b->Op == TBinaryOp::boAnd) {
        PlanConjuncts(b->Left.get(), out);
        PlanConjuncts(b->Right.get(), out);
        return;
    }
    out.push_back(e);
}

// Places the conditions of one query block on the plan's lines: a comparison whose column the
// index of its table's line reads is that index's access, a join condition the access of the
// hash join over both tables (or of the inner index), the rest a filter of the line reading the
// table (of the first line below the statement when no line reads it).
void PlacePredicates(TSessionImpl &session, const std::vector<QString> &sourceList, const std::vector<const TExprNode *> &conds,
                     const QString &sql, std::vector<TPlanRow> &rows, std::vector<QStringList> &access,
                     std::vector<QStringList> &filter, const std::vector<QString> &sqliteAccess)
{
    const std::set<QString> sources(sourceList.begin(), sourceList.end());
    const bool qualify = sources.size() > 1;
    const auto lineOf = [&](const QString &source, const char *operation) {
        for (const TPlanRow &r : rows) {
            if (r.Source == source && r.Operation == QLatin1String(operation)) {
                return r.Id;
            }
        }
        return -1;
    };
    const auto ancestor = [&](int id, int of) {
        for (int p = rows[size_t(of)].ParentId; p >= 0; p = rows[size_t(p)].ParentId) {
            if (p == id) {
                return true;
            }
        }
        return false;
    };
    const auto indexUses = [&](int index, const QStringList &columns) {
        if (index < 0) {
            return false;
        }
        for (const QString &c : columns) {
            if (QRegularExpression(QStringLiteral("\\b%1\\b").arg(QRegularExpression::escape(c)),
                                   QRegularExpression::CaseInsensitiveOption)
                    .match(sqliteAccess[size_t(index)])
                    .hasMatch()) {
                return true;
            }
        }
        return false;
    };
    // the FROM item an unqualified column of a query over several tables belongs to
    const auto ownerOf = [&](const QString &column) {
        for (const TPlanRow &r : rows) {
            if (r.Operation == QLatin1String("TABLE ACCESS") && sources.count(r.Source) != 0 &&
                SqlScalar(session.Conn, QStringLiteral("SELECT 1 FROM brv_columns c JOIN brv_objects o ON o.obj_id = c.obj_id WHERE "
                                                       "o.owner = ? AND o.object_name = ? AND c.column_name = ?"),
                          {r.Owner, r.Object, column})
                    .isValid()) {
                return r.Source;
            }
        }
        return QString();
    };
    for (const TExprNode *cond : conds) {
        const QString text = sql.mid(cond->Offset, cond->Length);
        TPlanPredicate p = PlanPredicate(text, sources, sources.size() == 1 ? *sources.begin() : QString(), qualify);
        if (p.Sources.empty() && qualify) {
            // unqualified columns of a join: each belongs to the table that has it
            for (const QString &column : p.Columns) {
                const QString owner = ownerOf(column);
                if (!owner.isEmpty()) {
                    p.Sources.insert(owner);
                }
            }
            if (p.Sources.size() == 1) {
                p = PlanPredicate(text, sources, *p.Sources.begin(), qualify);
            }
        }
        int accessLine = -1;
        int filterLine = -1;
        if (p.Sources.size() == 1) {
            const QString source = *p.Sources.begin();
            const int table = lineOf(source, "TABLE ACCESS");
            const int index = lineOf(source, "INDEX");
            if (p.Comparison && (indexUses(index, p.Columns) || (index < 0 && table >= 0 && indexUses(table, p.Columns)))) {
                accessLine = index >= 0 ? index : table;
            } else {
                filterLine = table >= 0 ? table : index;
            }
        } else if (p.Sources.size() == 2) {
            // the table read later is the inner one
            int inner = -1;
            QString innerSource;
            for (const QString &s : p.Sources) {
                const int line = std::max(lineOf(s, "TABLE ACCESS"), lineOf(s, "INDEX"));
                if (line > inner) {
                    inner = line;
                    innerSource = s;
                }
            }
            const int index = lineOf(innerSource, "INDEX");
            if (inner >= 0 && p.Comparison && indexUses(index, p.Columns)) {
                accessLine = index;
            } else if (inner >= 0) {
                for (const TPlanRow &r : rows) {
                    if (r.Operation == QLatin1String("HASH JOIN") && ancestor(r.Id, inner)) {
                        accessLine = r.Id;  // the nearest one: rows go from the top down
                    }
                }
                if (accessLine < 0) {
                    const int table = lineOf(innerSource, "TABLE ACCESS");
                    filterLine = table >= 0 ? table : inner;
                }
            }
        }
        if (accessLine < 0 && filterLine < 0) {
            filterLine = rows.size() > 1 ? 1 : 0;
        }
        if (accessLine >= 0) {
            access[size_t(accessLine)] << p.Text;
        } else {
            filter[size_t(filterLine)] << p.Text;
        }
    }
}

// The query blocks of a query (the branches of a set operation).
void PlanBlocks(const TQueryNode *q, std::vector<const TSelectNode *> &out)
{
    if (q == nullptr) {
        return;
    }
    if (const auto *s = q->As<TSelectNode>()) {
        out.push_back(s);
    } else if (const auto *set = q->As<TSetOperationNode>()) {
        PlanBlocks(set->Left.get(), out);
        PlanBlocks(set->Right.get(), out);
    }
}

void PlanPredicates(TSessionImpl &session, const TStatementNode &inner, const QString &sql, std::vector<TPlanRow> &rows)
{
    std::vector<QString> sqliteAccess;
    for (TPlanRow &r : rows) {
        sqliteAccess.push_back(r.Access);
        r.Access.clear();
    }
    std::vector<QStringList> access(rows.size());
    std::vector<QStringList> filter(rows.size());
    const auto place = [&](const std::vector<QString> &sources, const std::vector<const TExprNode *> &ons, const TExprNode *where) {
        std::vector<const TExprNode *> conds;
        for (const TExprNode *on : ons) {
            PlanConjuncts(on, conds);
        }
        PlanConjuncts(where, conds);
        PlacePredicates(session, sources, conds, sql, rows, access, filter, sqliteAccess);
    };
    if (const auto *select = inner.As<TSelectStmt>()) {
        std::vector<const TSelectNode *> blocks;
        PlanBlocks(select->Query.get(), blocks);
        for (const TSelectNode *block : blocks) {
            std::vector<QString> sources;
            std::vector<const TExprNode *> ons;
            for (const TTableRefPtr &from : block->From) {
                PlanSources(from.get(), sources, ons);
            }
            place(sources, ons, block->Where.get());
        }
    } else if (const auto *update = inner.As<TUpdateStmt>()) {
        std::vector<QString> sources;
        std::vector<const TExprNode *> ons;
        PlanSources(update->Table.get(), sources, ons);
        place(sources, ons, update->Where.get());
    } else if (const auto *del = inner.As<TDeleteStmt>()) {
        std::vector<QString> sources;
        std::vector<const TExprNode *> ons;
        PlanSources(del->Table.get(), sources, ons);
        place(sources, ons, del->Where.get());
    }
    for (size_t i = 0; i < rows.size(); ++i) {
        rows[i].Access = access[i].join(QStringLiteral(" AND "));
        rows[i].Filter = filter[i].join(QStringLiteral(" AND "));
    }
}

} // namespace

std::vector<TPlanRow> PlanRows(TSessionImpl &session, const TStatementNode &inner, const QString &sql)
{
    TTranslator translator(session, sql);
    const TTranslation tr = translator.Translate(inner);
    TPlanBuilder builder(session, tr, sql);
    const TPlanNode root = builder.Statement(inner, sql);
    std::vector<TPlanRow> rows;
    Flatten(root, -1, 0, 1, rows);
    PlanPredicates(session, inner, sql, rows);
    return rows;
}

long long ExplainPlan(TSessionImpl &session, const TExplainPlanStmt &statement, const QString &sql)
{
    const std::vector<TPlanRow> rows = PlanRows(session, *statement.Statement, sql);

    // The plan table: INTO names it, else PLAN_TABLE through its public synonym.
    TObjectName target;
    if (statement.Into) {
        target = *statement.Into;
    } else {
        target.Name.Name = QStringLiteral("PLAN_TABLE");
    }
    TCatalog cat(session.Conn);
    auto object = target.Schema.IsEmpty() ? cat.FindObject(session.Schema, target.Name.Name)
                                          : cat.FindObject(target.Schema.Name, target.Name.Name);
    if (!object && target.Schema.IsEmpty()) {
        object = cat.FindObject(QStringLiteral("PUBLIC"), target.Name.Name);
    }
    for (int depth = 0; object && object->Type == QLatin1String("SYNONYM") && depth < 16; ++depth) {
        TSqlStmt syn(session.Conn, QStringLiteral("SELECT table_owner, table_name FROM brv_synonyms WHERE obj_id = ?"));
        syn.Bind(1, object->ObjectId);
        object = syn.Step() ? cat.FindObject(syn.Text(0), syn.Text(1)) : std::nullopt;
    }
    if (!object || object->Type != QLatin1String("TABLE")) {
        throw EEngineError(942, QStringLiteral("table or view does not exist"), statement.Into ? statement.Into->Offset : -1);
    }
    TTranslator::CheckObjectPrivilege(session, object->ObjectId, object->Owner, QStringLiteral("INSERT"),
                                      statement.Into ? statement.Into->Offset : -1);
    std::map<QString, QString> physical;
    for (const TCatColumn &c : cat.TableColumns(object->ObjectId)) {
        physical[c.Name] = c.SqliteName;
    }
    static const QStringList columns = {
        QStringLiteral("STATEMENT_ID"), QStringLiteral("PLAN_ID"), QStringLiteral("TIMESTAMP"), QStringLiteral("OPERATION"),
        QStringLiteral("OPTIONS"), QStringLiteral("OBJECT_OWNER"), QStringLiteral("OBJECT_NAME"), QStringLiteral("OBJECT_ALIAS"),
        QStringLiteral("OBJECT_TYPE"), QStringLiteral("OPTIMIZER"), QStringLiteral("ID"), QStringLiteral("PARENT_ID"),
        QStringLiteral("DEPTH"), QStringLiteral("POSITION"), QStringLiteral("ACCESS_PREDICATES"), QStringLiteral("QBLOCK_NAME")};
    // The estimates go where the plan table has their columns (older layouts lack some).
    static const QStringList estimates = {QStringLiteral("COST"), QStringLiteral("CARDINALITY"), QStringLiteral("BYTES"),
                                          QStringLiteral("IO_COST"), QStringLiteral("FILTER_PREDICATES"), QStringLiteral("TIME")};
    QStringList names, marks;
    for (const QString &c : columns) {
        if (physical.count(c) == 0) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(c));
        }
        names << SqlIdent(physical[c]);
        marks << QStringLiteral("?");
    }
    QStringList present;
    for (const QString &c : estimates) {
        if (physical.count(c) != 0) {
            present << c;
            names << SqlIdent(physical[c]);
            marks << QStringLiteral("?");
        }
    }
    session.BeginWrite(true);
    const long long planId = SqlScalar(session.Conn, QStringLiteral("SELECT coalesce(max(%1), 0) + 1 FROM %2")
                                                         .arg(SqlIdent(physical[QStringLiteral("PLAN_ID")]), SqlIdent(object->SqliteName)))
                                 .toLongLong();
    TSqlStmt insert(session.Conn, QStringLiteral("INSERT INTO %1(%2) VALUES(%3)")
                                      .arg(SqlIdent(object->SqliteName), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    const QString now = TCatalog::Now();
    for (const TPlanRow &r : rows) {
        const auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        const auto figure = [](long long v) { return v < 0 ? QVariant() : QVariant(v); };
        // seconds, as Oracle estimates them from the cost (12 ms a single-block read), at least one
        const auto time = [](long long cost) { return cost < 0 ? QVariant() : QVariant(std::max(1LL, (cost * 12 + 999) / 1000)); };
        QVariantList values{statement.StatementId ? QVariant(*statement.StatementId) : QVariant(), planId, now, r.Operation,
                            text(r.Options), text(r.Owner), text(r.Object), text(r.Alias.isEmpty() ? QString() : r.Alias + QStringLiteral("@SEL$1")),
                            text(r.ObjectType), r.Id == 0 ? QVariant(QStringLiteral("ALL_ROWS")) : QVariant(), r.Id,
                            r.ParentId < 0 ? QVariant() : QVariant(r.ParentId), r.Depth, r.Position, text(r.Access),
                            r.Id == 0 ? QVariant() : QVariant(QStringLiteral("SEL$1"))};
        for (const QString &c : present) {
            values << (c == QLatin1String("CARDINALITY")         ? figure(r.Cardinality)
                       : c == QLatin1String("BYTES")             ? figure(r.Bytes)
                       : c == QLatin1String("FILTER_PREDICATES") ? text(r.Filter)
                       : c == QLatin1String("TIME")              ? time(r.Cost)
                                                                 : figure(r.Cost));
        }
        insert.BindAll(values);
        insert.Run();
    }
    return (long long)rows.size();
}

} // namespace engine
