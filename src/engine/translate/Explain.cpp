#include "engine/translate/Explain.h"

#include "engine/storage/Catalog.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"
#include "engine/translate/Translator.h"

#include <QRegularExpression>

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

// Oracle's words for one line of SQLite's EXPLAIN QUERY PLAN.
void DescribePlanStep(const QString &detail, const TTranslation &tr, sqlite3 *db, TPlanRow &row)
{
    static const QRegularExpression scan(QStringLiteral("^(SCAN|SEARCH) (\\S+)(?: USING (COVERING INDEX|INDEX|INTEGER PRIMARY KEY|PRIMARY KEY|AUTOMATIC COVERING INDEX|AUTOMATIC PARTIAL COVERING INDEX)\\s*(\\S*)\\s*(\\(.*\\))?)?"));
    const QRegularExpressionMatch m = scan.match(detail);
    if (m.hasMatch()) {
        const QString alias = m.captured(2);
        const auto it = tr.Aliases.find(alias);
        if (it != tr.Aliases.end()) {
            row.Owner = it->second.value(0);
            row.Object = it->second.value(1);
            row.Alias = it->second.value(3);
            row.ObjectType = it->second.value(2);
        } else {
            row.Object = alias;
        }
        const QString how = m.captured(3);
        const QString index = m.captured(4);
        row.Access = m.captured(5);
        if (how.isEmpty()) {
            row.Operation = QStringLiteral("TABLE ACCESS");
            row.Options = QStringLiteral("FULL");
        } else if (how == QLatin1String("INTEGER PRIMARY KEY") && !KeyScanOf(tr, alias, index + row.Access, db, row)) {
            row.Operation = QStringLiteral("TABLE ACCESS");
            row.Options = QStringLiteral("BY USER ROWID");
        } else if (how != QLatin1String("INTEGER PRIMARY KEY")) {
            row.Operation = QStringLiteral("INDEX");
            const bool unique = row.Access.contains(QLatin1Char('=')) && !row.Access.contains(QLatin1Char('>'))
                                && !row.Access.contains(QLatin1Char('<'));
            row.Options = m.captured(1) == QLatin1String("SCAN") ? QStringLiteral("FULL SCAN")
                          : unique && index.startsWith(QLatin1String("brv_key_")) ? QStringLiteral("UNIQUE SCAN")
                                                                                  : QStringLiteral("RANGE SCAN");
            // The Oracle name of the index: a key's constraint name or the index's own.
            QVariant name;
            if (index.startsWith(QLatin1String("brv_key_"))) {
                name = SqlScalar(db, QStringLiteral("SELECT constraint_name FROM brv_constraints WHERE con_id = ?"),
                                 {index.mid(8).toLongLong()});
            } else {
                name = SqlScalar(db, QStringLiteral("SELECT object_name FROM brv_objects WHERE sqlite_name = ? AND object_type = 'INDEX'"),
                                 {index});
            }
            if (name.isValid()) {
                row.Object = name.toString();
            }
            row.ObjectType = QStringLiteral("INDEX");
        }
        return;
    }
    if (detail.contains(QLatin1String("FOR GROUP BY"))) {
        row.Operation = QStringLiteral("SORT");
        row.Options = QStringLiteral("GROUP BY");
    } else if (detail.contains(QLatin1String("FOR ORDER BY"))) {
        row.Operation = QStringLiteral("SORT");
        row.Options = QStringLiteral("ORDER BY");
    } else if (detail.contains(QLatin1String("FOR DISTINCT"))) {
        row.Operation = QStringLiteral("SORT");
        row.Options = QStringLiteral("UNIQUE");
    } else if (detail.startsWith(QLatin1String("COMPOUND")) || detail.startsWith(QLatin1String("UNION ALL"))) {
        row.Operation = QStringLiteral("UNION-ALL");
    } else if (detail.startsWith(QLatin1String("UNION USING"))) {
        row.Operation = QStringLiteral("UNION");
    } else if (detail.startsWith(QLatin1String("EXCEPT"))) {
        row.Operation = QStringLiteral("MINUS");
    } else if (detail.startsWith(QLatin1String("INTERSECT"))) {
        row.Operation = QStringLiteral("INTERSECTION");
    } else if (detail.contains(QLatin1String("SUBQUERY"))) {
        row.Operation = QStringLiteral("SUBQUERY");
        row.Options = detail.startsWith(QLatin1String("CORRELATED")) ? QStringLiteral("CORRELATED") : QString();
    } else if (detail.startsWith(QLatin1String("MATERIALIZE")) || detail.startsWith(QLatin1String("CO-ROUTINE"))) {
        row.Operation = QStringLiteral("VIEW");
    } else if (detail.startsWith(QLatin1String("SETUP")) || detail.startsWith(QLatin1String("RECURSIVE STEP"))) {
        row.Operation = QStringLiteral("CONNECT BY");
        row.Options = detail.startsWith(QLatin1String("SETUP")) ? QStringLiteral("PUMP") : QStringLiteral("WITH FILTERING");
    } else {
        row.Operation = detail.section(QLatin1Char(' '), 0, 1).toUpper().left(30);
    }
}

} // namespace

std::vector<TPlanRow> PlanRows(TSessionImpl &session, const TStatementNode &inner, const QString &sql)
{
    const QString operation = inner.Is(TNodeKind::nkSelectStmt) ? QStringLiteral("SELECT STATEMENT")
                              : inner.Is(TNodeKind::nkUpdate)   ? QStringLiteral("UPDATE STATEMENT")
                              : inner.Is(TNodeKind::nkDelete)   ? QStringLiteral("DELETE STATEMENT")
                              : inner.Is(TNodeKind::nkMerge)    ? QStringLiteral("MERGE STATEMENT")
                                                                : QStringLiteral("INSERT STATEMENT");
    TTranslator translator(session, sql);
    const TTranslation tr = translator.Translate(inner);

    std::vector<TPlanRow> rows;
    TPlanRow root;
    root.Operation = operation;
    rows.push_back(root);
    for (const QString &text : tr.Sql) {
        // SQLite's plan ids to ours; its parent 0 is the statement row.
        std::map<long long, int> ids;
        TSqlStmt plan(session.Conn, QStringLiteral("EXPLAIN QUERY PLAN ") + text);
        while (plan.Step()) {
            TPlanRow row;
            row.Id = int(rows.size());
            const auto parent = ids.find(plan.Int(1));
            row.ParentId = parent == ids.end() ? 0 : parent->second;
            row.Depth = rows[size_t(row.ParentId)].Depth + 1;
            row.Position = 1 + int(std::count_if(rows.begin(), rows.end(), [&](const TPlanRow &r) { return r.ParentId == row.ParentId; }));
            DescribePlanStep(plan.Text(3), tr, session.Conn, row);
            ids[plan.Int(0)] = row.Id;
            rows.push_back(row);
        }
    }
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
    QStringList names, marks;
    for (const QString &c : columns) {
        if (physical.count(c) == 0) {
            throw EEngineError(904, QStringLiteral("\"%1\": invalid identifier").arg(c));
        }
        names << SqlIdent(physical[c]);
        marks << QStringLiteral("?");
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
        insert.BindAll({statement.StatementId ? QVariant(*statement.StatementId) : QVariant(), planId, now, r.Operation,
                        text(r.Options), text(r.Owner), text(r.Object), text(r.Alias.isEmpty() ? QString() : r.Alias + QStringLiteral("@SEL$1")),
                        text(r.ObjectType), r.Id == 0 ? QVariant(QStringLiteral("ALL_ROWS")) : QVariant(), r.Id,
                        r.ParentId < 0 ? QVariant() : QVariant(r.ParentId), r.Depth, r.Position, text(r.Access),
                        r.Id == 0 ? QVariant() : QVariant(QStringLiteral("SEL$1"))});
        insert.Run();
    }
    return (long long)rows.size();
}

} // namespace engine
