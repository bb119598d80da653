// Translation of INSERT, INSERT ALL/FIRST, UPDATE, DELETE and MERGE.

#include "engine/translate/Translator.h"

#include "engine/storage/Catalog.h"
#include "engine/translate/ColumnPrivileges.h"
#include "engine/storage/PartitionCatalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/plsql/PlsqlTriggers.h"
#include "engine/sql/Parser.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>
#include <optional>

namespace engine {

// INSERT INTO object_table VALUES (object): the columns and values of the row (TranslatorObjects.cpp).
std::optional<std::vector<std::pair<const TTranslator::TColumn *, QString>>> TrObjectTableRow(TTranslator &t, const TTranslator::TItem &table,
                                                                                             const TExprNode &value, TTranslator::TScope &scope);

namespace {

QString ColumnDisplayName(const TTranslator::TItem &table, const QString &column)
{
    return QStringLiteral("\"%1\".\"%2\".\"%3\"").arg(table.Owner, table.Object, column);
}

// A bare bind (?N): reading it twice costs nothing and changes nothing.
bool DmlIsBareBind(const QString &sql)
{
    if (sql.size() < 2 || sql.front() != QLatin1Char('?')) {
        return false;
    }
    for (qsizetype i = 1; i < sql.size(); ++i) {
        if (!sql.at(i).isDigit()) {
            return false;
        }
    }
    return true;
}

// The test under which ora_store hands a bound value back as it is, for the column types rows
// are mostly written to (empty when ora_store always decides). SQLite checks it inline, so the
// common row is stored without a call into the engine; the result is the same either way.
QString DmlStoredAsIs(const TOraType &t, const QString &v)
{
    if (t.Code == TOraTypeCode::otVarchar2 && !t.CharSemantics) {
        return QStringLiteral("typeof(%1) = 'text' AND length(CAST(%1 AS BLOB)) BETWEEN 1 AND %2").arg(v).arg(t.EffectiveLength());
    }
    if (t.Code == TOraTypeCode::otNumber && t.Precision > 0 && t.Precision <= 15) {
        const int scale = t.Scale == -1 ? 0 : t.Scale;
        if (scale < 0 || scale > t.Precision) {
            return {};
        }
        // An integer fits NUMBER(p, s) when it has at most p - s digits.
        qint64 limit = 1;
        for (int i = 0; i < t.Precision - scale; ++i) {
            limit *= 10;
        }
        return QStringLiteral("typeof(%1) = 'integer' AND %1 > -%2 AND %1 < %2").arg(v).arg(limit);
    }
    return {};
}

QString BareSql(const TTranslator::TItem &table, const TTranslator::TColumn &column)
{
    // t1."COL" -> "COL"
    return column.Sql.mid(table.SqlAlias.size() + 1);
}

// UPDATE (or MERGE's update) through a partition-extended name: the new key must keep the row
// in the partition (ORA-14401 from brv_part_inside). condition is the partition's condition over
// the bare key column names; in the test they name the new values of the key columns set here
// and the old values, read through the target's alias, of the others. A scalar assignment
// carries the test, or a row form (a, b) = (SELECT ..) that sets key columns, whose values a
// common table expression names.
void GuardPartitionSets(QStringList &sets, const QString &condition, const QStringList &keys, const QString &alias)
{
    std::map<QString, QString> scalarKeys; // key column -> its new value
    int carrier = -1;
    for (int i = 0; i < sets.size(); ++i) {
        if (sets[i].startsWith(QLatin1Char('('))) {
            continue;
        }
        const int eq = int(sets[i].indexOf(QStringLiteral(" = ")));
        const QString name = sets[i].left(eq);
        if (carrier < 0) {
            carrier = i;
        }
        if (keys.contains(name)) {
            scalarKeys[name] = sets[i].mid(eq + 3);
        }
    }
    const auto shadowRow = [&](const std::map<QString, QString> &rowKeys) {
        QStringList row;
        for (const QString &k : keys) {
            const auto it = rowKeys.find(k);
            row << QStringLiteral("%1 AS %2").arg(it != rowKeys.end() ? it->second : alias + QLatin1Char('.') + k, k);
        }
        return row.join(QStringLiteral(", "));
    };
    bool rowFormChecked = false;
    for (QString &set : sets) {
        if (!set.startsWith(QLatin1Char('('))) {
            continue;
        }
        const int close = int(set.indexOf(QStringLiteral(") = ")));
        const QStringList names = set.mid(1, close - 1).split(QStringLiteral(", "));
        const QString value = set.mid(close + 4);
        std::map<QString, QString> rowKeys = scalarKeys;
        QStringList cteColumns;
        for (int k = 0; k < names.size(); ++k) {
            cteColumns << QStringLiteral("brv_v%1").arg(k + 1);
            if (keys.contains(names[k])) {
                rowKeys[names[k]] = QStringLiteral("brv_rs.brv_v%1").arg(k + 1);
            }
        }
        if (rowKeys.size() == scalarKeys.size() || !value.startsWith(QLatin1Char('('))) {
            continue;
        }
        QStringList values = cteColumns;
        values[0] = QStringLiteral("brv_part_inside((SELECT %1 FROM (SELECT %2)), brv_v1)").arg(condition, shadowRow(rowKeys));
        set = QStringLiteral("(%1) = (WITH brv_rs(%2) AS %3 SELECT %4 FROM brv_rs)")
                  .arg(names.join(QStringLiteral(", ")), cteColumns.join(QStringLiteral(", ")), value,
                       values.join(QStringLiteral(", ")));
        rowFormChecked = true;
    }
    if (!scalarKeys.empty() && !rowFormChecked && carrier >= 0) {
        const int eq = int(sets[carrier].indexOf(QStringLiteral(" = ")));
        sets[carrier] = sets[carrier].left(eq + 3) + QStringLiteral("brv_part_inside((SELECT %1 FROM (SELECT %2)), %3)")
                                                        .arg(condition, shadowRow(scalarKeys), sets[carrier].mid(eq + 3));
    }
}

// INSERT through a partition-extended name (multi-table INSERT, MERGE's insert): the rows are
// named by the table's columns (those not given are NULL) in a materialized common table
// expression, computed once, and each must belong to the partition (ORA-14401).
// The rows of a partition check (brv_pin0) with the table's virtual columns computed on them, so
// that a partition key on a virtual column reads its value; empty when the table has none.
QString VirtualColumnsOfRows(sqlite3 *db, long long tableId)
{
    QStringList computed;
    for (const TCatColumn &c : TCatalog(db).TableColumns(tableId)) {
        if (c.Virtual) {
            computed << QStringLiteral("%1 AS %2").arg(c.SqliteExpression, SqlIdent(c.SqliteName));
        }
    }
    return computed.isEmpty() ? QString() : QStringLiteral(", brv_pin AS (SELECT *, %1 FROM brv_pin0)").arg(computed.join(QStringLiteral(", ")));
}

// "WITH brv_pin(..)": the rows as named by the table's columns, with its virtual columns if any.
QString PartitionRowsCte(const QString &virtualColumns)
{
    return virtualColumns.isEmpty() ? QStringLiteral("brv_pin") : QStringLiteral("brv_pin0");
}

QString GuardPartitionInsert(const QString &table, const QStringList &names, const QStringList &allColumns,
                             const QString &select, const QString &condition, const QString &virtualColumns = {})
{
    QStringList all = names;
    QString nulls;
    for (const QString &c : allColumns) {
        if (!all.contains(c)) {
            all << c;
            nulls += QStringLiteral(", NULL");
        }
    }
    return QStringLiteral("WITH %7(%1) AS MATERIALIZED (SELECT *%2 FROM (%3))%8 INSERT INTO %4(%5) SELECT %5 "
                          "FROM brv_pin WHERE brv_part_inside(%6, 1)")
        .arg(all.join(QStringLiteral(", ")), nulls, select, table, names.join(QStringLiteral(", ")), condition,
             PartitionRowsCte(virtualColumns), virtualColumns);
}

// An UPDATE (or MERGE's update) of a table with BEFORE UPDATE row triggers: the triggers run on
// each row ahead of writing it (brv_trg_ubefore), and every column of the table is set to the
// value they leave, so the row stored, its constraints and the AFTER triggers see their :NEW.
// sets are the statement's scalar assignments ("col = value"), alias the target's SQLite alias.
// The subqueries are kept from being flattened (LIMIT .. OFFSET), so each value and the triggers
// are computed once per row (brv_trg_ubefore knows a row it has seen, for SQLite computes an
// UPDATE .. FROM's row values twice when the source is a compound query).
QString TriggeredUpdateSets(TSessionImpl &session, long long tableId, const QString &sqliteName, const QString &owner,
                            const QString &table, const QString &alias, const QStringList &sets)
{
    std::map<QString, QString> assigned;  // bare SQLite column -> new value
    for (const QString &set : sets) {
        const int eq = int(set.indexOf(QStringLiteral(" = ")));
        assigned[set.left(eq)] = set.mid(eq + 3);
    }
    const QString keyRowid = session.KeyRowidColumn(sqliteName);
    QStringList olds, news, seen, inner, names, picked;
    int index = 0;
    for (const TCatColumn &c : session.TableColumns(tableId)) {
        const QString column = SqlIdent(c.SqliteName);
        const QString current = alias + QLatin1Char('.') + column;
        // the triggers see the content of a LOB out of its row; a value they leave as it was is
        // stored as it was (the reference)
        const int lob = c.Type.Code == TOraTypeCode::otClob || c.Type.Code == TOraTypeCode::otNClob ? 1
                        : c.Type.Code == TOraTypeCode::otBlob                                      ? 2
                                                                                                  : 0;
        const auto content = [lob](const QString &sql) {
            return lob != 0 ? QStringLiteral("ora_lob_value(%1, %2)").arg(sql).arg(lob) : sql;
        };
        olds << content(current);
        const auto it = assigned.find(column);
        const QString value = it != assigned.end() ? it->second : current;
        inner << QStringLiteral("%1 AS brv_n%2").arg(value).arg(index + 1);
        news << QStringLiteral("brv_n%1").arg(index + 1);
        seen << content(QStringLiteral("brv_n%1").arg(index + 1));
        if (!c.Virtual) {
            QString final = QStringLiteral("brv_trg_value(brv_h, %1, brv_n%2)").arg(index).arg(index + 1);
            if (!keyRowid.isEmpty() && c.SqliteName == keyRowid) {
                final = QStringLiteral("brv_key_value(%1, 1407, %2)")
                            .arg(final, SqlText(QStringLiteral("(\"%1\".\"%2\".\"%3\")").arg(owner, table, c.Name)));
            }
            names << column;
            picked << final;
        }
        ++index;
    }
    return QStringLiteral("(%1) = (SELECT %2 FROM (SELECT brv_trg_ubefore(%3, %4.rowid, %5, %8) AS brv_h, %6 FROM (SELECT %7) "
                          "LIMIT 1 OFFSET 0) LIMIT 1 OFFSET 0)")
        .arg(names.join(QStringLiteral(", ")), picked.join(QStringLiteral(", ")))
        .arg(tableId)
        .arg(alias, olds.join(QStringLiteral(", ")), news.join(QStringLiteral(", ")), inner.join(QStringLiteral(", ")), seen.join(QStringLiteral(", ")));
}

// RETURNING through a join reads the table written: the view's columns of the other tables
// are not there to name.
TTranslator::TItem WrittenColumnsOnly(TTranslator::TItem item, const QStringList &joined)
{
    item.Columns.erase(std::remove_if(item.Columns.begin(), item.Columns.end(),
                                      [&](const TTranslator::TColumn &c) { return joined.contains(c.Name); }),
                       item.Columns.end());
    return item;
}

} // namespace

const TTranslator::TColumn &TTranslator::TargetColumn(const TItem &table, const TIdent &name)
{
    if (FVirtualColumns.contains(name.Name)) {
        Fail(1733, QStringLiteral("virtual column not allowed here"), name.Offset);
    }
    for (const TColumn &c : table.Columns) {
        if (c.Name == name.Name) {
            if (c.Virtual) {
                // what a NULL key raises tells an UPDATE from an INSERT
                if (FKeyNullError == 1407) {
                    Fail(54017, QStringLiteral("UPDATE operation disallowed on virtual columns"), name.Offset);
                }
                Fail(54013, QStringLiteral("INSERT operation disallowed on virtual columns"), name.Offset);
            }
            if (FKeyNullError == 1407 && table.ObjectId) {
                for (const TCatColumn &cc : FSession.TableColumns(table.ObjectId)) {
                    if (cc.Name == c.Name && cc.Identity == QLatin1String("ALWAYS")) {
                        Fail(32796, QStringLiteral("cannot update a generated always identity column"), name.Offset);
                    }
                }
            }
            return c;
        }
    }
    Fail(904, QStringLiteral("\"%1\": invalid identifier").arg(name.Name), name.Offset);
}

QString TTranslator::KeyGuard(const TItem &table, const TColumn &column, const QString &sql) const
{
    if (FKeyNullError == 0 || table.RowidKey.isEmpty() || column.Name != table.RowidKey) {
        return sql;
    }
    return QStringLiteral("brv_key_value(%1, %2, %3)")
        .arg(sql)
        .arg(FKeyNullError)
        .arg(SqlText(QStringLiteral("(%1)").arg(ColumnDisplayName(table, column.Name))));
}

QString TTranslator::StoreValue(const TItem &table, const TColumn &column, const TExpr &value, int offset)
{
    const QString name = ColumnDisplayName(table, column.Name);
    if (column.Type.IsNamed()) {
        return KeyGuard(table, column, UserTypeStoreValue(column, value, offset));
    }
    const TSqlCall call = ResolveStore(column.Type, name, value.Type);
    const QString stored = Call(call, {value.Sql}, offset);
    const QString guarded = KeyGuard(table, column, stored);
    if (!DmlIsBareBind(value.Sql) || !stored.startsWith(QLatin1String("ora_store("))) {
        return guarded;
    }
    const QString asIs = DmlStoredAsIs(column.Type, value.Sql);
    // the value that passes the test is no NULL: only the other branch needs the guard
    const QString sql =
        asIs.isEmpty()
            ? guarded
            : QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(asIs, value.Sql, guarded);
    // When the bind is used nowhere else, the conversion moves to the bind itself.
    TStoreCandidate candidate;
    candidate.Bind = QStringView(value.Sql).mid(1).toInt() - 1;
    candidate.Sql = sql;
    candidate.Target.Type = column.Type;
    candidate.Target.ColumnName = name;
    candidate.Target.NullError = guarded != stored ? FKeyNullError : 0;
    FStoreCandidates.push_back(std::move(candidate));
    return sql;
}

void TTranslator::ChooseStoreTargets(TTranslation &out)
{
    if (FStoreCandidates.empty()) {
        return;
    }
    const int bindCount = int(FBindNames.size());
    // Every ?N of the statement, found in one pass: how often each bind is used and where first.
    // A ?N inside a string literal counts too, which only keeps the SQL form.
    std::vector<int> uses(size_t(bindCount), 0);
    std::vector<std::pair<int, qsizetype>> first(size_t(bindCount), {-1, -1});
    const auto scan = [bindCount](QStringView text, const auto &found) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] != QLatin1Char('?')) {
                continue;
            }
            qsizetype j = i + 1;
            qint64 n = 0;
            while (j < text.size() && text[j] >= QLatin1Char('0') && text[j] <= QLatin1Char('9') &&
                   n <= bindCount) {
                n = n * 10 + (text[j].unicode() - '0');
                ++j;
            }
            if (j > i + 1 && n >= 1 && n <= bindCount) {
                found(int(n) - 1, i);
            }
            i = j - 1;
        }
    };
    for (int t = 0; t < int(out.Sql.size()); ++t) {
        scan(out.Sql[t], [&](int bind, qsizetype at) {
            if (uses[size_t(bind)]++ == 0) {
                first[size_t(bind)] = {t, at};
            }
        });
    }
    struct TCut {
        qsizetype At;
        qsizetype Length;
        QString Bind;
    };
    std::vector<std::vector<TCut>> cuts(size_t(out.Sql.size()));
    for (const TStoreCandidate &c : FStoreCandidates) {
        if (c.Bind < 0 || c.Bind >= bindCount ||
            std::find(out.ReturningBinds.begin(), out.ReturningBinds.end(), c.Bind) !=
                out.ReturningBinds.end()) {
            continue;
        }
        int own = 0;
        qsizetype ownFirst = -1;
        scan(c.Sql, [&](int bind, qsizetype at) {
            if (bind == c.Bind && own++ == 0) {
                ownFirst = at;
            }
        });
        // All uses of the bind lie in this one conversion: it is there once and nowhere else.
        if (own == 0 || uses[size_t(c.Bind)] != own) {
            continue;
        }
        const auto [text, at] = first[size_t(c.Bind)];
        const qsizetype start = at - ownFirst;
        if (start < 0 || QStringView(out.Sql[text]).mid(start, c.Sql.size()) != c.Sql) {
            continue;
        }
        if (out.StoreTargets.empty()) {
            out.StoreTargets.resize(size_t(bindCount));
        }
        out.StoreTargets[size_t(c.Bind)] = c.Target;
        cuts[size_t(text)].push_back({start, c.Sql.size(), QStringLiteral("?%1").arg(c.Bind + 1)});
    }
    FStoreCandidates.clear();
    if (out.StoreTargets.empty()) {
        return;
    }
    out.StoreFallbackSql = out.Sql;
    for (size_t t = 0; t < cuts.size(); ++t) {
        std::vector<TCut> &list = cuts[t];
        if (list.empty()) {
            continue;
        }
        std::sort(list.begin(), list.end(),
                  [](const TCut &a, const TCut &b) { return a.At < b.At; });
        const QString &text = out.StoreFallbackSql[int(t)];
        QString sql;
        sql.reserve(text.size());
        qsizetype from = 0;
        for (const TCut &cut : list) {
            sql += QStringView(text).mid(from, cut.At - from);
            sql += cut.Bind;
            from = cut.At + cut.Length;
        }
        sql += QStringView(text).mid(from);
        out.Sql[int(t)] = sql;
    }
}

QString TTranslator::DefaultValue(const TItem &table, const TColumn &column)
{
    TSqlStmt stmt(FSession.Conn, QStringLiteral("SELECT data_default, identity_seq FROM brv_columns WHERE obj_id = ? "
                                                "AND column_name = ?"));
    stmt.Bind(1, table.ObjectId).Bind(2, column.Name);
    const QString none = KeyGuard(table, column, QStringLiteral("NULL"));
    if (!stmt.Step()) {
        return none;
    }
    if (!stmt.IsNull(1)) {
        const auto seq = TCatalog(FSession.Conn).FindObject(stmt.Int(1));
        if (seq) {
            return QStringLiteral("brv_nextval(%1, %2)").arg(seq->ObjectId).arg(SqlText(seq->Owner + QLatin1Char('.') + seq->Name));
        }
    }
    const QString text = stmt.Text(0).trimmed();
    if (text.isEmpty()) {
        return none;
    }
    const TExprParseResult parsed = ParseExpression(text);
    if (!parsed.Expr) {
        return none;
    }
    // The default's text is its own statement for the translator: keep the bind list apart.
    TTranslator inner(FSession, text);
    TScope scope;
    const TExpr value = inner.Expr(*parsed.Expr, scope);
    return StoreValue(table, column, value, -1);
}

void TTranslator::Returning(const TReturningClause &clause, TItem table, QString &sql, TTranslation &out)
{
    if (clause.Exprs.size() != clause.Into.size()) {
        Fail(clause.Exprs.size() > clause.Into.size() ? 947 : 913,
             clause.Exprs.size() > clause.Into.size() ? QStringLiteral("not enough values") : QStringLiteral("too many values"),
             clause.Offset);
    }
    // RETURNING refers to the modified table by its bare column names, also inside a view's
    // computed columns.
    const QRegularExpression qualified(QStringLiteral("\\b%1\\.\"").arg(QRegularExpression::escape(table.SqlAlias)));
    for (TColumn &c : table.Columns) {
        const bool plain = c.Sql.startsWith(table.SqlAlias + QLatin1Char('.')) && !c.Sql.contains(QLatin1Char('('));
        c.Sql = plain ? BareSql(table, c) : QString(c.Sql).replace(qualified, QStringLiteral("\""));
    }
    table.SqlAlias.clear();
    TScope scope;
    scope.Items.push_back(table);
    QStringList exprs;
    for (size_t i = 0; i < clause.Exprs.size(); ++i) {
        const TExpr e = Expr(*clause.Exprs[i], scope);
        exprs << e.Sql;
        const auto *bind = clause.Into[i]->As<TBindExpr>();
        if (bind == nullptr) {
            Fail(1036, QStringLiteral("illegal variable name/number"), clause.Into[i]->Offset);
        }
        const TExpr b = Bind(*bind);
        out.ReturningBinds.push_back(b.Sql.mid(1).toInt() - 1);
        out.ReturningTypes.push_back(e.Type);
    }
    sql += QStringLiteral(" RETURNING ") + exprs.join(QStringLiteral(", "));
}

TTranslator::TViewTarget TTranslator::ViewTarget(const TResolved &view, const QString &alias, int offset, const QStringList *written)
{
    TSqlStmt stmt(FSession.Conn, QStringLiteral("SELECT text, read_only FROM brv_views WHERE obj_id = ?"));
    stmt.Bind(1, view.ObjectId);
    if (!stmt.Step()) {
        Fail(1732, QStringLiteral("data manipulation operation not legal on this view"), offset);
    }
    const QString text = stmt.Text(0);
    if (stmt.Text(1) == QLatin1String("Y")) {
        Fail(42399, QStringLiteral("cannot perform a DML operation on a read-only view"), offset);
    }
    stmt.Reset();
    auto parsedHolder = std::make_shared<TParseResult>(ParseStatement(text));
    const TParseResult &parsed = *parsedHolder;
    const auto *selectStmt = parsed.Ok() ? parsed.Statement->As<TSelectStmt>() : nullptr;
    if (selectStmt == nullptr) {
        Fail(1732, QStringLiteral("data manipulation operation not legal on this view"), offset);
    }
    // CREATE VIEW v (a, b) renames the columns: the query knows those written by their place
    TCatalog cat(FSession.Conn);
    const std::vector<TCatColumn> viewColumns = cat.TableColumns(view.ObjectId);
    QStringList writtenInQuery;
    if (written != nullptr) {
        writtenInQuery = *written;
        for (size_t i = 0; i < viewColumns.size(); ++i) {
            if (written->contains(viewColumns[i].Name)) {
                writtenInQuery << QStringLiteral("#%1").arg(i);
            }
        }
    }
    TViewTarget out = QueryTarget(*selectStmt->Query, &view.Owner, QString(), offset, written != nullptr ? &writtenInQuery : nullptr);
    std::vector<TColumn> &columns = out.Item.Columns;
    for (size_t i = 0; i < columns.size() && i < viewColumns.size(); ++i) {
        const QString &name = viewColumns[i].Name;
        if (name != columns[i].Name) {
            if (out.Virtual.contains(columns[i].Name)) {
                out.Virtual.replace(int(out.Virtual.indexOf(columns[i].Name)), name);
            } else if (out.Joined.contains(columns[i].Name)) {
                out.Joined.replace(int(out.Joined.indexOf(columns[i].Name)), name);
            } else {
                const QString baseName = out.BaseColumns[columns[i].Name];
                out.BaseColumns.erase(columns[i].Name);
                out.BaseColumns[name] = baseName;
            }
            if (out.Item.RowidKey == columns[i].Name) {
                out.Item.RowidKey = name;
            }
            columns[i].Name = name;
            out.Order[int(i)] = name;
        }
    }
    out.CheckOption = SqlScalar(FSession.Conn, QStringLiteral("SELECT 1 FROM brv_constraints WHERE obj_id = ? AND constraint_type = 'V'"),
                                {view.ObjectId})
                          .isValid();
    if (out.CheckOption && !out.JoinFrom.isEmpty()) {
        Fail(3001, QStringLiteral("unimplemented feature: WITH CHECK OPTION on a join view"), offset);
    }
    if (out.CheckOption) {
        out.Parsed = parsedHolder;
    } else {
        out.WhereAst = nullptr;
    }
    out.Item.Name = alias.isEmpty() ? view.Name : alias;
    out.Item.Owner = view.Owner;
    out.Item.Object = view.Name;
    return out;
}

TTranslator::TViewTarget TTranslator::InlineViewTarget(const TDerivedTableRef &ref, const QString &privilege, const QStringList *written)
{
    TViewTarget out = QueryTarget(*ref.Query, nullptr, privilege, ref.Offset, written);
    out.WhereAst = nullptr;
    out.Item.Name = ref.Alias.Name;
    out.Item.Owner = out.Base.Owner;
    out.Item.Object = out.Base.Name;
    return out;
}

TTranslator::TViewTarget TTranslator::QueryTarget(const TQueryNode &query, const QString *viewOwner, const QString &privilege,
                                                  int offset, const QStringList *written)
{
    const auto *select = query.As<TSelectNode>();
    const auto notLegal = [&]() { Fail(1732, QStringLiteral("data manipulation operation not legal on this view"), offset); };
    if (select == nullptr || !select->With.empty() || select->Distinct || !select->GroupBy.empty() || select->Having
        || select->ConnectBy || select->StartWith || select->Fetch || select->OffsetRows || select->From.empty()) {
        notLegal();
    }
    bool aggregate = false;
    for (const TSelectItem &item : select->Items) {
        VisitTree(item.Expr.get(), [&](const TNode *node) {
            const auto *call = node->As<TFunctionCallExpr>();
            const auto *ref = node->As<TColumnRefExpr>();
            aggregate = aggregate || (call != nullptr && (call->Over || IsAggregateFunction(call->FunctionName())))
                        || (ref != nullptr && ref->Pseudo == TPseudoColumn::pcRownum);
        });
    }
    // ROWNUM in the condition picks rows by their order in the query, which a write cannot follow
    VisitTree(select->Where.get(), [&](const TNode *node) {
        const auto *ref = node->As<TColumnRefExpr>();
        aggregate = aggregate || (ref != nullptr && ref->Pseudo == TPseudoColumn::pcRownum);
    });
    if (aggregate) {
        notLegal();
    }
    if (select->From.size() > 1 || select->From[0]->Is(TNodeKind::nkJoin)) {
        return JoinTarget(*select, viewOwner, privilege, written, offset);
    }

    // The rows come from a table, or from a view or query over one whose target this is in turn.
    TViewTarget out;
    TItem source;
    std::map<QString, QString> sourceBase;  // source column -> base column
    QStringList sourceVirtual;
    QString innerWhere;
    QString innerOrder;
    TCatalog cat(FSession.Conn);
    if (const auto *tableRef = select->From[0]->As<TTableNameRef>()) {
        if (tableRef->Partition) {
            notLegal();
        }
        TResolved object;
        if (viewOwner != nullptr) {
            // names in a view's text are its owner's
            const QString baseOwner = tableRef->Name.Schema.IsEmpty() ? *viewOwner : tableRef->Name.Schema.Name;
            const auto base = cat.FindObject(baseOwner, tableRef->Name.Name.Name);
            if (!base || base->Type != QLatin1String("TABLE")) {
                notLegal();
            }
            object = {base->ObjectId, base->Owner, base->Name, base->Type, base->SqliteName};
        } else {
            object = ResolveObject(tableRef->Name, privilege);
        }
        if (object.Type == QLatin1String("VIEW")) {
            const TViewTarget inner = ViewTarget(object, tableRef->Alias.Name, tableRef->Offset, written);
            CheckViewOwnerPrivilege(object, inner, privilege, {}, tableRef->Offset);
            out.Base = inner.Base;
            source = inner.Item;
            sourceBase = inner.BaseColumns;
            sourceVirtual = inner.Virtual;
            innerWhere = inner.Where;
            innerOrder = inner.OrderBy;
        } else if (object.Type != QLatin1String("TABLE")) {
            notLegal();
        } else {
            out.Base = object;
            source = TableItem(object, tableRef->Alias.Name);
            for (const TColumn &c : source.Columns) {
                sourceBase[c.Name] = c.Name;
            }
        }
    } else if (const auto *derived = select->From[0]->As<TDerivedTableRef>(); derived != nullptr && !derived->Lateral) {
        const TViewTarget inner = QueryTarget(*derived->Query, viewOwner, privilege, derived->Offset, written);
        out.Base = inner.Base;
        source = inner.Item;
        source.Name = derived->Alias.Name;
        sourceBase = inner.BaseColumns;
        sourceVirtual = inner.Virtual;
        innerWhere = inner.Where;
        innerOrder = inner.OrderBy;
    } else {
        notLegal();
    }
    TScope scope;
    scope.Items.push_back(source);
    const TItem &sourceItem = scope.Items.front();

    std::vector<TColumn> columns;
    const auto mapColumn = [&](const QString &name, const QString &from) {
        const auto it = sourceBase.find(from);
        if (it != sourceBase.end() && !sourceVirtual.contains(from)) {
            out.BaseColumns[name] = it->second;
        } else {
            out.Virtual << name;
        }
    };
    for (const TSelectItem &item : select->Items) {
        const auto *ref = item.Expr->As<TColumnRefExpr>();
        if (ref != nullptr && ref->Star) {
            for (const TColumn &c : sourceItem.Columns) {
                if (c.InStar()) {
                    columns.push_back(c);
                    mapColumn(c.Name, c.Name);
                }
            }
            continue;
        }
        const TExpr e = Expr(*item.Expr, scope);
        const bool plain = ref != nullptr && ref->Pseudo == TPseudoColumn::pcNone && !ref->Parts.empty();
        const QString name = !item.Alias.IsEmpty() ? item.Alias.Name : plain ? ref->Parts.back().Name : HeadingOf(*item.Expr);
        columns.push_back({name, e.Sql, e.Type, e.Nullable});
        if (plain) {
            // a virtual column of the base table stays one through the view
            for (const TColumn &c : sourceItem.Columns) {
                if (c.Name == ref->Parts.back().Name) {
                    columns.back().Virtual = c.Virtual;
                }
            }
            mapColumn(name, ref->Parts.back().Name);
        } else {
            out.Virtual << name;
        }
    }
    for (const TColumn &c : columns) {
        out.Order << c.Name;
        // the column that is the base table's row id keeps its guard against NULL
        const auto base = out.BaseColumns.find(c.Name);
        if (!sourceItem.RowidKey.isEmpty() && base != out.BaseColumns.end() && sourceBase[sourceItem.RowidKey] == base->second
            && out.Item.RowidKey.isEmpty()) {
            out.Item.RowidKey = c.Name;
        }
    }
    if (!query.OrderBy.empty()) {
        std::vector<TColumnInfo> infos;
        QStringList exprs;
        for (const TColumn &c : columns) {
            TColumnInfo info;
            info.Name = c.Name;
            info.Type = c.Type;
            infos.push_back(info);
            exprs << c.Sql;
        }
        out.OrderBy = OrderBy(query.OrderBy, scope, infos, false, &exprs, nullptr, nullptr, false);
    } else {
        out.OrderBy = innerOrder;
    }
    QStringList where;
    if (!innerWhere.isEmpty()) {
        where << innerWhere;
    }
    if (select->Where) {
        where << QLatin1Char('(') + Expr(*select->Where, scope).Sql + QLatin1Char(')');
    }
    out.Where = where.join(QStringLiteral(" AND "));
    out.WhereAst = select->Where.get();
    out.BaseItem = sourceItem;
    out.Item.ObjectId = out.Base.ObjectId;
    out.Item.HasRowid = true;
    out.Item.SqlAlias = sourceItem.SqlAlias;
    out.Item.SqliteTable = sourceItem.SqliteTable;
    out.Item.Columns = columns;
    return out;
}

void TTranslator::CheckViewOwnerPrivilege(const TResolved &view, const TViewTarget &target, const QString &privilege,
                                          const QStringList &viewColumns, int offset)
{
    if (target.Base.Owner == view.Owner) {
        return;
    }
    QStringList columns;
    for (const QString &name : viewColumns == QStringList{QStringLiteral("*")} ? target.Order : viewColumns) {
        const auto it = target.BaseColumns.find(name);
        if (it != target.BaseColumns.end() && !columns.contains(it->second)) {
            columns << it->second;
        }
    }
    const QString user = FSession.User;
    FSession.User = view.Owner;
    try {
        std::optional<TColumnPrivilegeScope> columnScope;
        if (!columns.isEmpty()) {
            columnScope.emplace(columns);
        }
        CheckObjectPrivilege(FSession, target.Base.ObjectId, target.Base.Owner, privilege, offset);
    } catch (const EEngineError &) {
        FSession.User = user;
        // the view owner's missing grant is no missing table to the user
        throw EEngineError(1031, QStringLiteral("insufficient privileges"), offset);
    }
    FSession.User = user;
}

QString TTranslator::CheckOptionValue(const TViewTarget &view, const std::map<QString, QString> &columns, const QString &value)
{
    if (!view.CheckOption || view.WhereAst == nullptr) {
        return value;
    }
    TScope scope;
    TItem item = view.BaseItem;
    for (TColumn &c : item.Columns) {
        const auto it = columns.find(c.Name);
        if (it != columns.end()) {
            c.Sql = QLatin1Char('(') + it->second + QLatin1Char(')');
        }
    }
    scope.Items.push_back(item);
    const QString condition = Expr(*view.WhereAst, scope).Sql;
    return QStringLiteral("brv_check_option(%1, %2)").arg(condition, value);
}

TTranslation TTranslator::Insert(const TInsertStmt &insert)
{
    TTranslation out;
    out.IsWrite = true;
    const auto *target = insert.Table->As<TTableNameRef>();
    const auto *inlineView = insert.Table->As<TDerivedTableRef>();
    if (target == nullptr && inlineView == nullptr) {
        Fail(3001, QStringLiteral("unimplemented feature"), insert.Table->Offset);
    }
    // the columns written (all of them without a list), for column grants
    QStringList written;
    for (const TQualifiedName &c : insert.Columns) {
        written << c.Last().Name;
    }
    TResolved object;
    if (target != nullptr) {
        std::optional<TColumnPrivilegeScope> columnScope(std::in_place, written.isEmpty() ? QStringList{QStringLiteral("*")} : written);
        object = ResolveObject(target->Name, QStringLiteral("INSERT"));
    }
    // Through a simple view: the view's columns name the base table's.
    std::optional<TViewTarget> view;
    if (inlineView != nullptr) {
        // INSERT INTO (subquery): its columns name its table's
        const QStringList all{QStringLiteral("*")};
        view = InlineViewTarget(*inlineView, QStringLiteral("INSERT"), written.isEmpty() ? &all : &written);
        object = view->Base;
    } else if (object.Type == QLatin1String("VIEW")) {
        const QStringList all{QStringLiteral("*")};
        view = ViewTarget(object, insert.Table->Alias.Name, target->Offset, written.isEmpty() ? &all : &written);
        CheckViewOwnerPrivilege(object, *view, QStringLiteral("INSERT"), written.isEmpty() ? QStringList{QStringLiteral("*")} : written,
                                target->Offset);
        object = view->Base;
    } else if (object.Type != QLatin1String("TABLE")) {
        Fail(1732, QStringLiteral("data manipulation operation not legal on this view"), target->Offset);
    }
    const TItem table = TableItem(object, insert.Table->Alias.Name);
    // INSERT INTO t PARTITION (p): every row must belong to p (its condition over the bare column names).
    QString partitionCheck;
    if (target != nullptr && target->Partition) {
        TScope none;
        partitionCheck = PartitionConditionOf(object.ObjectId, *target->Partition, none);
    }
    const auto baseName = [&](const TIdent &name) {
        TIdent mapped = name;
        if (view) {
            if (view->Virtual.contains(name.Name)) {
                Fail(1733, QStringLiteral("virtual column not allowed here"), name.Offset);
            }
            const auto it = view->BaseColumns.find(name.Name);
            if (it == view->BaseColumns.end()) {
                Fail(904, QStringLiteral("\"%1\": invalid identifier").arg(name.Name), name.Offset);
            }
            mapped.Name = it->second;
        }
        return mapped;
    };

    std::vector<const TColumn *> columns;
    if (insert.Columns.empty() && view) {
        for (const QString &name : view->Order) {
            TIdent ident;
            ident.Name = name;
            ident.Offset = insert.Table->Offset;
            columns.push_back(&TargetColumn(table, baseName(ident)));
        }
    } else if (insert.Columns.empty()) {
        for (const TColumn &c : table.Columns) {
            if (c.InStar()) {
                columns.push_back(&c);
            }
        }
    } else {
        for (const TQualifiedName &name : insert.Columns) {
            const TColumn *c = &TargetColumn(table, baseName(name.Last()));
            if (std::find(columns.begin(), columns.end(), c) != columns.end()) {
                Fail(957, QStringLiteral("duplicate column name"), name.Offset);
            }
            columns.push_back(c);
        }
    }
    TCatalog cat(FSession.Conn);
    const std::vector<TCatColumn> catalogColumns = FSession.TableColumns(object.ObjectId);
    const auto identityOf = [&](const TColumn *c) {
        for (const TCatColumn &cc : catalogColumns) {
            if (cc.Name == c->Name) {
                return cc.Identity;
            }
        }
        return QString();
    };

    // BEFORE INSERT row triggers may still set the key: it is checked on the row they leave.
    const bool beforeTriggers = !(view && view->CheckOption) && PlsqlHasBeforeInsertRowTriggers(FSession, object.ObjectId);
    if (beforeTriggers) {
        FKeyNullError = 0;
    }
    // Columns not named get their defaults and identity values.
    QStringList extraNames, extraValues, extraColumns;
    for (const TColumn &c : table.Columns) {
        if (c.Virtual || std::find(columns.begin(), columns.end(), &c) != columns.end()) {
            continue;
        }
        const QString value = DefaultValue(table, c);
        if (value != QLatin1String("NULL")) {
            extraNames << BareSql(table, c);
            extraValues << value;
            extraColumns << c.Name;
        }
    }
    // WITH CHECK OPTION: the new row, column by column, for the view's condition
    const bool checked = view && view->CheckOption;
    std::map<QString, QString> newRow;
    if (checked) {
        for (const TColumn &c : table.Columns) {
            newRow[c.Name] = QStringLiteral("NULL");
        }
    }
    QStringList names;
    QString body;
    TScope empty;
    QStringList rowValues;  // per name: the value stored
    QString rowFrom;        // where the values come from (INSERT .. SELECT)
    std::optional<std::vector<std::pair<const TColumn *, QString>>> objectRow;
    if (!insert.Values.empty() && !table.RowType.isEmpty() && insert.Columns.empty() && !view &&
        insert.Values.front().size() == 1) {
        objectRow = TrObjectTableRow(*this, table, *insert.Values.front().front(), empty);
    }
    if (objectRow) {
        // INSERT INTO object_table VALUES (an object): its attributes fill the row
        QStringList values;
        columns.clear();
        for (const auto &[column, sql] : *objectRow) {
            columns.push_back(column);
            names << BareSql(table, *column);
            // each attribute as its column stores it (lengths, precision, the key's NULL test)
            values << (column->SystemValue() ? sql : StoreValue(table, *column, TExpr{sql, column->Type, true}, insert.Offset));
        }
        values << extraValues;
        rowValues = values;
        body = QStringLiteral("SELECT ") + values.join(QStringLiteral(", "));
    } else if (!insert.Values.empty()) {
        QStringList values;
        const TExprList &given = insert.Values.front();
        if (given.size() != columns.size()) {
            Fail(given.size() > columns.size() ? 913 : 947,
                 given.size() > columns.size() ? QStringLiteral("too many values") : QStringLiteral("not enough values"),
                 insert.Offset);
        }
        // A virtual column in the table's own column list takes DEFAULT and nothing else; it is
        // computed, not stored.
        std::vector<const TExprNode *> row;
        for (size_t i = 0, n = columns.size(); i < n; ++i) {
            if (columns[i]->Virtual) {
                if (!given[i]->Is(TNodeKind::nkDefault)) {
                    Fail(54013, QStringLiteral("INSERT operation disallowed on virtual columns"), given[i]->Offset);
                }
                continue;
            }
            row.push_back(given[i].get());
        }
        columns.erase(std::remove_if(columns.begin(), columns.end(), [](const TColumn *c) { return c->Virtual; }), columns.end());
        for (size_t i = 0; i < columns.size(); ++i) {
            names << BareSql(table, *columns[i]);
            if (row[i]->Is(TNodeKind::nkDefault)) {
                values << DefaultValue(table, *columns[i]);
                continue;
            }
            const QString identity = identityOf(columns[i]);
            if (identity == QLatin1String("ALWAYS")) {
                Fail(32795, QStringLiteral("cannot insert into a generated always identity column"), row[i]->Offset);
            }
            const TExpr value = [&] {
                const bool was = FCancelPoints;
                FCancelPoints = true;
                try {
                    TExpr e = Expr(*row[i], empty);
                    FCancelPoints = was;
                    return e;
                } catch (...) {
                    FCancelPoints = was;
                    throw;
                }
            }();
            const bool onNull = identity.contains(QLatin1String("ON NULL"));
            // ON NULL: a NULL becomes the next identity value, so only the result is a key to check
            const int keyCheck = FKeyNullError;
            if (onNull) {
                FKeyNullError = 0;
            }
            QString stored = StoreValue(table, *columns[i], value, row[i]->Offset);
            if (onNull) {
                stored = QStringLiteral("coalesce(") + stored + QStringLiteral(", ") + DefaultValue(table, *columns[i]) + QLatin1Char(')');
                FKeyNullError = keyCheck;
                stored = KeyGuard(table, *columns[i], stored);
            }
            values << stored;
        }
        values << extraValues;
        rowValues = values;
        body = QStringLiteral("VALUES (") + values.join(QStringLiteral(", ")) + QLatin1Char(')');
        if (!table.RowidKey.isEmpty()) {
            // With BEFORE triggers SQLite works out the row id of a VALUES row twice: a key
            // that is no bind or literal (a sequence, a function) comes from a one-row SELECT,
            // which computes it once.
            bool plainKey = false;
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i]->Name == table.RowidKey) {
                    plainKey = row[i]->Is(TNodeKind::nkBind) || row[i]->Is(TNodeKind::nkLiteral);
                }
            }
            if (!plainKey) {
                body = QStringLiteral("SELECT ") + values.join(QStringLiteral(", "));
            }
        }
        if (checked) {
            // each value is computed once: the row is a subquery the condition reads
            QStringList aliased, picked;
            for (int i = 0; i < values.size(); ++i) {
                aliased << QStringLiteral("%1 AS brv_%2").arg(values[i]).arg(i + 1);
                picked << QStringLiteral("brv_s.brv_%1").arg(i + 1);
                newRow[i < int(columns.size()) ? columns[size_t(i)]->Name : extraColumns[i - int(columns.size())]] = picked.back();
            }
            body = QStringLiteral("SELECT %1 FROM (SELECT %2) AS brv_s WHERE %3")
                       .arg(picked.join(QStringLiteral(", ")), aliased.join(QStringLiteral(", ")),
                            CheckOptionValue(*view, newRow, QStringLiteral("1")));
        }
    } else {
        const TQuery q = Query(*insert.Query, nullptr, true);
        if (q.Columns.size() != columns.size()) {
            Fail(q.Columns.size() > columns.size() ? 913 : 947,
                 q.Columns.size() > columns.size() ? QStringLiteral("too many values") : QStringLiteral("not enough values"),
                 insert.Query->Offset);
        }
        QStringList selected;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (columns[i]->Virtual) {
                Fail(54013, QStringLiteral("INSERT operation disallowed on virtual columns"), insert.Query->Offset);
            }
            names << BareSql(table, *columns[i]);
            if (identityOf(columns[i]) == QLatin1String("ALWAYS")) {
                Fail(32795, QStringLiteral("cannot insert into a generated always identity column"), insert.Offset);
            }
            const TExpr value{QStringLiteral("brv_s.brv_%1").arg(i + 1), q.Columns[i].Type, true};
            selected << StoreValue(table, *columns[i], value, insert.Query->Offset);
        }
        selected << extraValues;
        rowValues = selected;
        // brv_go(): the statement's own cancel point (a Break ends it with an ordinary error)
        rowFrom = QStringLiteral(" FROM (") + q.Sql + QStringLiteral(") AS brv_s WHERE brv_go()");
        body = QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")) + rowFrom;
        if (checked) {
            for (int i = 0; i < selected.size(); ++i) {
                newRow[i < int(columns.size()) ? columns[size_t(i)]->Name : extraColumns[i - int(columns.size())]] = selected[i];
            }
            body += QStringLiteral(" AND ") + CheckOptionValue(*view, newRow, QStringLiteral("1"));
        }
    }
    names << extraNames;
    QString sql = QStringLiteral("INSERT INTO ") + SqlIdent(object.SqliteName) + QLatin1Char('(')
                  + names.join(QStringLiteral(", ")) + QStringLiteral(") ") + body;
    if (!partitionCheck.isEmpty() && !beforeTriggers) {
        // The rows are named by the table's columns (those not given are NULL) so that the
        // partition's condition reads them; each row is computed once.
        QStringList all = names;
        QString nulls;
        for (const TColumn &c : table.Columns) {
            if (!c.Virtual && !all.contains(BareSql(table, c))) {
                all << BareSql(table, c);
                nulls += QStringLiteral(", NULL");
            }
        }
        const QString virtualColumns = VirtualColumnsOfRows(FSession.Conn, object.ObjectId);
        sql = QStringLiteral("WITH %7(%1) AS MATERIALIZED (SELECT *%2 FROM (%3))%8 INSERT INTO %4(%5) SELECT %5 "
                             "FROM brv_pin WHERE brv_part_inside(%6, 1)")
                  .arg(all.join(QStringLiteral(", ")), nulls, body, SqlIdent(object.SqliteName),
                       names.join(QStringLiteral(", ")), partitionCheck, PartitionRowsCte(virtualColumns), virtualColumns);
    }
    FKeyNullError = 1400;
    if (beforeTriggers) {
        // BEFORE INSERT row triggers run on each row before it is stored (brv_trg_before), so
        // that the row's constraints see what they assigned to :NEW.
        QStringList named;
        for (const TColumn *c : columns) {
            named << c->Name;
        }
        named << extraColumns;
        QStringList aliased, full, allNames, picked;
        for (int i = 0; i < rowValues.size(); ++i) {
            aliased << QStringLiteral("%1 AS brv_%2").arg(rowValues[i]).arg(i + 1);
        }
        int index = 0;
        for (const TColumn &c : table.Columns) {
            const int at = int(named.indexOf(c.Name));
            const QString value = at < 0 ? QStringLiteral("NULL") : QStringLiteral("brv_r.brv_%1").arg(at + 1);
            full << value;
            if (c.Virtual) {
                ++index;
                continue;
            }
            allNames << BareSql(table, c);
            picked << KeyGuard(table, c, QStringLiteral("brv_trg_value(brv_p.brv_k, %1, %2)")
                                             .arg(index++)
                                             .arg(at < 0 ? QStringLiteral("NULL") : QStringLiteral("brv_p.brv_%1").arg(at + 1)));
        }
        sql = QStringLiteral("WITH brv_r AS MATERIALIZED (SELECT %1%2), brv_p AS MATERIALIZED (SELECT brv_trg_before(%3, %4) AS brv_k, "
                             "brv_r.* FROM brv_r) INSERT INTO %5(%6) SELECT %7 FROM brv_p WHERE 1")
                  .arg(aliased.join(QStringLiteral(", ")), rowFrom)
                  .arg(object.ObjectId)
                  .arg(full.join(QStringLiteral(", ")), SqlIdent(object.SqliteName), allNames.join(QStringLiteral(", ")),
                       picked.join(QStringLiteral(", ")));
        if (!partitionCheck.isEmpty()) {
            // the row as the triggers left it must belong to the named partition
            QStringList row;
            for (int i = 0; i < picked.size(); ++i) {
                row << QStringLiteral("%1 AS %2").arg(picked[i], allNames[i]);
            }
            sql += QStringLiteral(" AND brv_part_inside((SELECT %1 FROM (SELECT %2)), 1)").arg(partitionCheck, row.join(QStringLiteral(", ")));
        }
    }
    if (insert.Returning) {
        Returning(*insert.Returning, table, sql, out);
    }
    out.Sql << sql;
    ChooseStoreTargets(out);
    return out;
}

TTranslation TTranslator::MultiInsert(const TMultiInsertStmt &insert)
{
    TTranslation out;
    out.IsWrite = true;
    const TQuery q = Query(*insert.Query, nullptr, true);
    TItem source;
    source.Name = QStringLiteral("BRV_SOURCE");
    source.SqlAlias = QStringLiteral("brv_s");
    for (size_t i = 0; i < q.Columns.size(); ++i) {
        source.Columns.push_back({q.Columns[i].Name, QStringLiteral("brv_s.brv_%1").arg(i + 1), q.Columns[i].Type, true});
    }
    TScope scope;
    scope.Items.push_back(source);
    QStringList previous;
    for (const TInsertWhen &clause : insert.Clauses) {
        QString condition;
        if (clause.IsElse) {
            condition = previous.isEmpty() ? QStringLiteral("1") : QStringLiteral("NOT coalesce(%1, 0)").arg(previous.join(QStringLiteral(" OR ")));
        } else if (clause.Condition) {
            const QString own = Expr(*clause.Condition, scope).Sql;
            condition = own;
            if (insert.First && !previous.isEmpty()) {
                condition = QStringLiteral("%1 AND NOT coalesce(%2, 0)").arg(own, previous.join(QStringLiteral(" OR ")));
            }
            previous << own;
        } else {
            condition = QStringLiteral("1");
        }
        for (const TInsertTarget &target : clause.Targets) {
            const auto *ref = target.Table->As<TTableNameRef>();
            if (ref == nullptr) {
                Fail(3001, QStringLiteral("unimplemented feature"), target.Offset);
            }
            const TResolved object = ResolveObject(ref->Name, QStringLiteral("INSERT"));
            const TItem table = TableItem(object, {});
            std::vector<const TColumn *> columns;
            if (target.Columns.empty()) {
                for (const TColumn &c : table.Columns) {
                    if (c.InStar()) {
                        columns.push_back(&c);
                    }
                }
            } else {
                for (const TQualifiedName &name : target.Columns) {
                    columns.push_back(&TargetColumn(table, name.Last()));
                }
            }
            QStringList names, values;
            const size_t count = target.HasValues ? target.Values.size() : source.Columns.size();
            if (count != columns.size()) {
                Fail(count > columns.size() ? 913 : 947,
                     count > columns.size() ? QStringLiteral("too many values") : QStringLiteral("not enough values"), target.Offset);
            }
            for (size_t i = 0; i < columns.size(); ++i) {
                if (columns[i]->Virtual) {
                    if (!target.HasValues || !target.Values[i]->Is(TNodeKind::nkDefault)) {
                        Fail(54013, QStringLiteral("INSERT operation disallowed on virtual columns"), target.Offset);
                    }
                    continue;
                }
                names << BareSql(table, *columns[i]);
                if (target.HasValues && target.Values[i]->Is(TNodeKind::nkDefault)) {
                    values << DefaultValue(table, *columns[i]);
                    continue;
                }
                const TExpr value = target.HasValues ? Expr(*target.Values[i], scope)
                                                     : TExpr{source.Columns[i].Sql, source.Columns[i].Type, true};
                values << StoreValue(table, *columns[i], value, target.Offset);
            }
            for (const TColumn &c : table.Columns) {
                if (!c.Virtual && std::find(columns.begin(), columns.end(), &c) == columns.end()) {
                    const QString value = DefaultValue(table, c);
                    if (value != QLatin1String("NULL")) {
                        names << BareSql(table, c);
                        values << value;
                    }
                }
            }
            if (ref->Partition) {
                // INTO t PARTITION (p): every row of this clause must belong to p
                TScope none;
                const QString inside = PartitionConditionOf(object.ObjectId, *ref->Partition, none);
                QStringList allColumns;
                for (const TColumn &c : table.Columns) {
                    if (!c.Virtual) {
                        allColumns << BareSql(table, c);
                    }
                }
                out.Sql << GuardPartitionInsert(SqlIdent(object.SqliteName), names, allColumns,
                                                QStringLiteral("SELECT %1 FROM (%2) AS brv_s WHERE %3")
                                                    .arg(values.join(QStringLiteral(", ")), q.Sql, condition),
                                                inside, VirtualColumnsOfRows(FSession.Conn, object.ObjectId));
                continue;
            }
            out.Sql << QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM (%4) AS brv_s WHERE %5")
                           .arg(SqlIdent(object.SqliteName), names.join(QStringLiteral(", ")),
                                values.join(QStringLiteral(", ")), q.Sql, condition);
        }
    }
    ChooseStoreTargets(out);
    return out;
}

TTranslation TTranslator::Update(const TUpdateStmt &update)
{
    TTranslation out;
    out.IsWrite = true;
    out.IsUpdate = true;
    FKeyNullError = 1407;
    const auto *target = update.Table->As<TTableNameRef>();
    const auto *inlineView = update.Table->As<TDerivedTableRef>();
    if (target == nullptr && inlineView == nullptr) {
        Fail(3001, QStringLiteral("unimplemented feature"), update.Table->Offset);
    }
    for (const TSetClause &set : update.Sets) {
        RefuseWindows(set.Value.get());
    }
    RefuseWindows(update.Where.get());
    QStringList written;
    for (const TSetClause &set : update.Sets) {
        for (const TQualifiedName &c : set.Columns) {
            if (!set.ObjectValue) {
                written << c.Last().Name;
            }
        }
    }
    TResolved object;
    if (target != nullptr) {
        std::optional<TColumnPrivilegeScope> columnScope(std::in_place, written);
        object = ResolveObject(target->Name, QStringLiteral("UPDATE"));
    }
    TScope scope;
    // through a view or a subquery: its condition, a join's other tables and their columns, its
    // ORDER BY (for ROWNUM); all empty for a table
    TViewTarget via;
    std::optional<TViewTarget> checkedView;
    if (inlineView != nullptr) {
        // UPDATE (subquery): the columns it names of its table, in the rows it gives
        via = InlineViewTarget(*inlineView, QStringLiteral("UPDATE"), &written);
        object = via.Base;
        FVirtualColumns = via.Virtual + via.Joined;
        scope.Items.push_back(via.Item);
    } else if (object.Type == QLatin1String("VIEW")) {
        via = ViewTarget(object, update.Table->Alias.Name, target->Offset, &written);
        CheckViewOwnerPrivilege(object, via, QStringLiteral("UPDATE"), written, target->Offset);
        object = via.Base;
        FVirtualColumns = via.Virtual + via.Joined;
        scope.Items.push_back(via.Item);
        if (via.CheckOption) {
            checkedView = via;
        }
    } else if (object.Type != QLatin1String("TABLE")) {
        Fail(1732, QStringLiteral("data manipulation operation not legal on this view"), target->Offset);
    } else {
        scope.Items.push_back(TableItem(object, update.Table->Alias.Name));
    }
    const TItem &table = scope.Items.front();
    // BEFORE UPDATE row triggers run ahead of each row: the row form (a, b) = (SELECT ..) gives
    // each column its own value then; another row form keeps them in their SQLite triggers.
    bool beforeTriggers = PlsqlHasBeforeUpdateRowTriggers(FSession, object.ObjectId);
    for (const TSetClause &set : update.Sets) {
        if (set.RowForm && !set.Value->As<TSubqueryExpr>()) {
            beforeTriggers = false;
        }
    }
    QStringList sets;
    std::map<QString, QString> newRow;  // WITH CHECK OPTION: base column -> its new value
    for (const TSetClause &set : update.Sets) {
        if (set.RowForm && checkedView) {
            Fail(1733, QStringLiteral("virtual column not allowed here"), set.Offset);
        }
        if (set.ObjectValue) {
            // VALUE(alias) = object: each attribute to its column, the row's type to the object's
            const QString alias = set.Columns.front().Last().Name;
            if (table.RowType.isEmpty() || alias != (update.Table->Alias.IsEmpty() ? QString() : update.Table->Alias.Name)) {
                Fail(904, QStringLiteral("\"%1\": invalid identifier").arg(alias), set.Offset);
            }
            const auto row = TrObjectTableRow(*this, table, *set.Value, scope);
            if (!row) {
                Fail(932, QStringLiteral("inconsistent datatypes: expected %1 got %2").arg(table.RowType, QStringLiteral("CHAR")),
                     set.Value->Offset);
            }
            for (const auto &[column, value] : *row) {
                sets << BareSql(table, *column) + QStringLiteral(" = ") +
                            (column->SystemValue() ? value : StoreValue(table, *column, TExpr{value, column->Type, true}, set.Offset));
            }
            continue;
        }
        if (set.RowForm) {
            QStringList names;
            std::vector<const TColumn *> columns;
            for (const TQualifiedName &n : set.Columns) {
                columns.push_back(&TargetColumn(table, n.Last()));
                names << BareSql(table, *columns.back());
            }
            if (const auto *sub = set.Value->As<TSubqueryExpr>()) {
                // (a, b) = (SELECT x, y ..): one value per column, each stored as its column
                // stores; no row gives NULLs, a second row is ORA-01427.
                const TQuery q = Query(*sub->Query, &scope, true);
                if (q.Columns.size() != columns.size()) {
                    Fail(q.Columns.size() > columns.size() ? 913 : 947,
                         q.Columns.size() > columns.size() ? QStringLiteral("too many values") : QStringLiteral("not enough values"),
                         set.Value->Offset);
                }
                QStringList values;
                for (size_t k = 0; k < columns.size(); ++k) {
                    QString value = StoreValue(table, *columns[k], {QStringLiteral("max(brv_%1)").arg(k + 1), q.Columns[k].Type, true},
                                               set.Value->Offset);
                    if (k == 0) {
                        value = QStringLiteral("CASE WHEN count(*) > 1 THEN ora_raise(1427, 'single-row subquery returns more "
                                               "than one row') ELSE %1 END").arg(value);
                    }
                    values << value;
                }
                if (beforeTriggers) {
                    for (qsizetype k = 0; k < names.size(); ++k) {
                        sets << QStringLiteral("%1 = (SELECT %2 FROM (SELECT * FROM (%3) LIMIT 2))").arg(names[k], values[k], q.Sql);
                    }
                    continue;
                }
                sets << QStringLiteral("(%1) = (SELECT %2 FROM (SELECT * FROM (%3) LIMIT 2))")
                            .arg(names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), q.Sql);
                continue;
            }
            sets << QStringLiteral("(%1) = %2").arg(names.join(QStringLiteral(", ")), Expr(*set.Value, scope).Sql);
            continue;
        }
        const TColumn &column = TargetColumn(table, set.Columns.front().Last());
        const QString name = BareSql(table, column);
        QString stored;
        if (set.Value->Is(TNodeKind::nkDefault)) {
            stored = DefaultValue(table, column);
        } else {
            const TExpr value = Expr(*set.Value, scope);
            stored = StoreValue(table, column, value, set.Value->Offset);
        }
        sets << name + QStringLiteral(" = ") + stored;
        if (checkedView) {
            const auto base = checkedView->BaseColumns.find(column.Name);
            newRow[base != checkedView->BaseColumns.end() ? base->second : column.Name] = stored;
        }
    }
    if (target != nullptr && target->Partition) {
        // UPDATE t PARTITION (p): the new key must keep the row in p. The new values of the key
        // columns set here shadow the old ones in the partition's condition.
        GuardPartitionSets(sets, PartitionConditionOf(object.ObjectId, *target->Partition, scope),
                           PartitionKeyColumns(FSession.Conn, object.ObjectId), table.SqlAlias);
    }
    if (checkedView && !sets.isEmpty()) {
        // the first assignment carries the test of the new row against the view's condition
        const int eq = int(sets[0].indexOf(QStringLiteral(" = ")));
        sets[0] = sets[0].left(eq + 3) + CheckOptionValue(*checkedView, newRow, sets[0].mid(eq + 3));
    }
    if (beforeTriggers) {
        sets = QStringList{TriggeredUpdateSets(FSession, object.ObjectId, object.SqliteName, object.Owner, object.Name,
                                               table.SqlAlias, sets)};
    }
    QString sql = QStringLiteral("UPDATE %1 AS %2 SET %3").arg(SqlIdent(object.SqliteName), table.SqlAlias,
                                                              sets.join(QStringLiteral(", ")));
    if (!via.JoinFrom.isEmpty()) {
        // the join's other tables, for the values and the conditions that read them; the
        // table written being key-preserved, each of its rows meets at most one of theirs
        sql += QStringLiteral(" FROM ") + via.JoinFrom;
    }
    QStringList conditions;
    if (target != nullptr && target->Partition) {
        conditions << QLatin1Char('(') + PartitionConditionOf(object.ObjectId, *target->Partition, scope) + QLatin1Char(')');
    }
    QString rownumLimit;
    if (const QString archival = ArchivalCondition(object, table.SqlAlias + QLatin1Char('.')); !archival.isEmpty()) {
        conditions << archival;
    }
    if (update.Where) {
        DmlWhere(*update.Where, scope, conditions, rownumLimit);
    }
    if (!via.Where.isEmpty()) {
        conditions << via.Where;
    }
    if (!rownumLimit.isEmpty()) {
        if (!via.JoinFrom.isEmpty()) {
            Fail(3001, QStringLiteral("unimplemented feature: ROWNUM in an UPDATE of a join"), update.Where->Offset);
        }
        conditions = QStringList{LimitedDmlCondition(object.SqliteName, table.SqlAlias, conditions, rownumLimit, via.OrderBy)};
    }
    conditions << QStringLiteral("brv_go()"); // the statement's own cancel point
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (update.Returning) {
        Returning(*update.Returning, WrittenColumnsOnly(table, via.Joined), sql, out);
    }
    out.Sql << sql;
    ChooseStoreTargets(out);
    return out;
}

TTranslation TTranslator::Delete(const TDeleteStmt &del)
{
    TTranslation out;
    out.IsWrite = true;
    const auto *target = del.Table->As<TTableNameRef>();
    const auto *inlineView = del.Table->As<TDerivedTableRef>();
    if (target == nullptr && inlineView == nullptr) {
        Fail(3001, QStringLiteral("unimplemented feature"), del.Table->Offset);
    }
    RefuseWindows(del.Where.get());
    TResolved object;
    TScope scope;
    // through a view or a subquery: its condition, a join's other tables and their columns, its
    // ORDER BY (for ROWNUM); all empty for a table
    TViewTarget via;
    if (inlineView != nullptr) {
        // DELETE FROM (subquery): the rows of its table that the subquery gives
        via = InlineViewTarget(*inlineView, QStringLiteral("DELETE"), nullptr);
        object = via.Base;
        scope.Items.push_back(via.Item);
    } else if (object = ResolveObject(target->Name, QStringLiteral("DELETE")); object.Type == QLatin1String("VIEW")) {
        via = ViewTarget(object, del.Table->Alias.Name, target->Offset);
        CheckViewOwnerPrivilege(object, via, QStringLiteral("DELETE"), {}, target->Offset);
        object = via.Base;
        scope.Items.push_back(via.Item);
    } else if (object.Type != QLatin1String("TABLE")) {
        Fail(1732, QStringLiteral("data manipulation operation not legal on this view"), target->Offset);
    } else {
        scope.Items.push_back(TableItem(object, del.Table->Alias.Name));
    }
    QString sql = QStringLiteral("DELETE FROM %1 AS %2").arg(SqlIdent(object.SqliteName), scope.Items.front().SqlAlias);
    QStringList conditions;
    if (target != nullptr && target->Partition) {
        conditions << QLatin1Char('(') + PartitionConditionOf(object.ObjectId, *target->Partition, scope) + QLatin1Char(')');
    }
    QString rownumLimit;
    if (const QString archival = ArchivalCondition(object, scope.Items.front().SqlAlias + QLatin1Char('.')); !archival.isEmpty()) {
        conditions << archival;
    }
    if (del.Where) {
        DmlWhere(*del.Where, scope, conditions, rownumLimit);
    }
    if (!via.Where.isEmpty()) {
        conditions << via.Where;
    }
    if (!via.JoinFrom.isEmpty()) {
        // a row of the table written goes when it meets the join's other tables
        conditions = QStringList{QStringLiteral("EXISTS (SELECT 1 FROM %1 WHERE %2)").arg(via.JoinFrom, conditions.join(QStringLiteral(" AND ")))};
    }
    if (!rownumLimit.isEmpty()) {
        conditions = QStringList{LimitedDmlCondition(object.SqliteName, scope.Items.front().SqlAlias, conditions, rownumLimit, via.OrderBy)};
    }
    // The statement's own cancel point, also for a DELETE of every row, which then goes row by
    // row instead of SQLite's quick clearing of the table: a Break must be able to stop it.
    conditions << QStringLiteral("brv_go()");
    sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
    if (del.Returning) {
        Returning(*del.Returning, WrittenColumnsOnly(scope.Items.front(), via.Joined), sql, out);
    }
    out.Sql << sql;
    return out;
}

TTranslation TTranslator::Merge(const TMergeStmt &merge)
{
    TTranslation out;
    out.IsWrite = true;
    const auto *target = merge.Target->As<TTableNameRef>();
    if (target == nullptr) {
        Fail(3001, QStringLiteral("unimplemented feature"), merge.Target->Offset);
    }
    RefuseWindows(merge.On.get());
    if (merge.WhenMatched) {
        for (const TSetClause &set : merge.WhenMatched->Sets) {
            RefuseWindows(set.Value.get());
        }
        RefuseWindows(merge.WhenMatched->Where.get());
        RefuseWindows(merge.WhenMatched->DeleteWhere.get());
    }
    if (merge.WhenNotMatched) {
        for (const TExprPtr &value : merge.WhenNotMatched->Values) {
            RefuseWindows(value.get());
        }
        RefuseWindows(merge.WhenNotMatched->Where.get());
    }
    const TResolved object = ResolveObject(target->Name, merge.WhenMatched ? QStringLiteral("UPDATE") : QStringLiteral("INSERT"));
    TScope scope;
    scope.Items.push_back(TableItem(object, merge.Target->Alias.Name));
    const QString sourceSql = FromItem(*merge.Source, scope);
    const TItem table = scope.Items.front();
    QString on = Expr(*merge.On, scope).Sql;
    // Archived rows of the target match nothing while the session does not see them.
    if (const QString archival = ArchivalCondition(object, table.SqlAlias + QLatin1Char('.')); !archival.isEmpty()) {
        on = QStringLiteral("(%1) AND %2").arg(on, archival);
    }
    // MERGE INTO t PARTITION (p): the target is the rows of p; updated rows must stay in p and
    // inserted ones belong to it (ORA-14401).
    QString partition;
    if (target->Partition) {
        partition = PartitionConditionOf(object.ObjectId, *target->Partition, scope);
        on = QStringLiteral("(%1) AND %2.rowid IN (SELECT rowid FROM %3 WHERE %4)")
                 .arg(on, table.SqlAlias, SqlIdent(object.SqliteName), partition);
    }

    if (merge.WhenMatched) {
        FKeyNullError = 1407;
        QStringList sets;
        for (const TSetClause &set : merge.WhenMatched->Sets) {
            const TColumn &column = TargetColumn(table, set.Columns.front().Last());
            const QString name = BareSql(table, column);
            if (set.Value->Is(TNodeKind::nkDefault)) {
                sets << name + QStringLiteral(" = ") + DefaultValue(table, column);
            } else {
                sets << name + QStringLiteral(" = ") + StoreValue(table, column, Expr(*set.Value, scope), set.Value->Offset);
            }
        }
        QString where = on;
        if (merge.WhenMatched->Where) {
            where += QStringLiteral(" AND ") + Expr(*merge.WhenMatched->Where, scope).Sql;
        }
        if (!partition.isEmpty()) {
            GuardPartitionSets(sets, partition, PartitionKeyColumns(FSession.Conn, object.ObjectId), table.SqlAlias);
        }
        if (PlsqlHasBeforeUpdateRowTriggers(FSession, object.ObjectId)) {
            sets = QStringList{TriggeredUpdateSets(FSession, object.ObjectId, object.SqliteName, object.Owner, object.Name,
                                                   table.SqlAlias, sets)};
        }
        out.Sql << QStringLiteral("UPDATE %1 AS %2 SET %3 FROM %4 WHERE (%5) AND brv_go()")
                       .arg(SqlIdent(object.SqliteName), table.SqlAlias, sets.join(QStringLiteral(", ")), sourceSql, where);
        if (merge.WhenMatched->DeleteWhere) {
            out.Sql << QStringLiteral("DELETE FROM %1 AS %2 WHERE EXISTS (SELECT 1 FROM %3 WHERE %4) AND %5")
                           .arg(SqlIdent(object.SqliteName), table.SqlAlias, sourceSql, on,
                                Expr(*merge.WhenMatched->DeleteWhere, scope).Sql);
        }
    }
    FKeyNullError = 1400;
    if (merge.WhenNotMatched) {
        CheckObjectPrivilege(FSession, object.ObjectId, object.Owner, QStringLiteral("INSERT"), merge.Offset);
        // The values may only use the source: the target alias is not in scope.
        TScope sourceScope;
        sourceScope.Items.push_back(scope.Items[1]);
        std::vector<const TColumn *> columns;
        if (merge.WhenNotMatched->Columns.empty()) {
            for (const TColumn &c : table.Columns) {
                if (c.InStar()) {
                    columns.push_back(&c);
                }
            }
        } else {
            for (const TQualifiedName &n : merge.WhenNotMatched->Columns) {
                columns.push_back(&TargetColumn(table, n.Last()));
            }
        }
        if (merge.WhenNotMatched->Values.size() != columns.size()) {
            Fail(merge.WhenNotMatched->Values.size() > columns.size() ? 913 : 947,
                 merge.WhenNotMatched->Values.size() > columns.size() ? QStringLiteral("too many values")
                                                                      : QStringLiteral("not enough values"),
                 merge.Offset);
        }
        QStringList names, values;
        for (size_t i = 0; i < columns.size(); ++i) {
            const TExprNode &v = *merge.WhenNotMatched->Values[i];
            if (columns[i]->Virtual) {
                if (!v.Is(TNodeKind::nkDefault)) {
                    Fail(54013, QStringLiteral("INSERT operation disallowed on virtual columns"), v.Offset);
                }
                continue;
            }
            names << BareSql(table, *columns[i]);
            values << (v.Is(TNodeKind::nkDefault) ? DefaultValue(table, *columns[i])
                                                  : StoreValue(table, *columns[i], Expr(v, sourceScope), v.Offset));
        }
        for (const TColumn &c : table.Columns) {
            if (!c.Virtual && std::find(columns.begin(), columns.end(), &c) == columns.end()) {
                const QString value = DefaultValue(table, c);
                if (value != QLatin1String("NULL")) {
                    names << BareSql(table, c);
                    values << value;
                }
            }
        }
        QString where = QStringLiteral("NOT EXISTS (SELECT 1 FROM %1 AS %2 WHERE %3)").arg(SqlIdent(object.SqliteName), table.SqlAlias, on);
        if (merge.WhenNotMatched->Where) {
            where += QStringLiteral(" AND ") + Expr(*merge.WhenNotMatched->Where, sourceScope).Sql;
        }
        if (!partition.isEmpty()) {
            QStringList allColumns;
            for (const TColumn &c : table.Columns) {
                if (!c.Virtual) {
                    allColumns << BareSql(table, c);
                }
            }
            out.Sql << GuardPartitionInsert(SqlIdent(object.SqliteName), names, allColumns,
                                            QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                                .arg(values.join(QStringLiteral(", ")), sourceSql, where),
                                            partition, VirtualColumnsOfRows(FSession.Conn, object.ObjectId));
        } else {
            out.Sql << QStringLiteral("INSERT INTO %1(%2) SELECT %3 FROM %4 WHERE %5")
                           .arg(SqlIdent(object.SqliteName), names.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")),
                                sourceSql, where);
        }
    }
    ChooseStoreTargets(out);
    return out;
}

} // namespace engine
