#include "editors/ExplainPlanManager.h"

#include "core/ConfigManager.h"
#include "dac/OraField.h"
#include "dac/OraQuery.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"

#include <memory>

namespace
{

// The goal set on a session lives with the session object, so every window of the connection
// sees the same one and it goes when the session ends.
constexpr const char *ExplainSessionGoalProperty = "BrenvoOptimizerMode";
constexpr const char *ExplainSessionHookProperty = "BrenvoOptimizerModeHooked";

constexpr int ExplainPlanTextLimit = 255;
constexpr int ExplainStatementIdWidth = 30;

TBrenvoSession *ExplainFindSession(TConnID ConnID)
{
    TOracleManager *mgr = TOracleManager::Instance();
    return mgr && ConnID > 0 ? mgr->FindSession(ConnID) : nullptr;
}

TOptimizerMode ExplainSessionGoal(const TBrenvoSession *Session)
{
    const QVariant value = Session->property(ExplainSessionGoalProperty);
    return value.isValid() ? TOptimizerMode(value.toInt()) : omDefault;
}

TOracleManager &ExplainOracleManager()
{
    TOracleManager *mgr = TOracleManager::Instance();
    if (!mgr) {
        throw EOracleNameError(QStringLiteral("There is no Oracle connection to explain on."));
    }
    return *mgr;
}

QString ExplainFieldText(TOraQuery &DS, const char *Name)
{
    TOraField *f = DS.FindField(QLatin1String(Name));
    return f && !f->IsNull() ? f->AsString().left(ExplainPlanTextLimit) : QString();
}

int ExplainFieldInt(TOraQuery &DS, const char *Name)
{
    TOraField *f = DS.FindField(QLatin1String(Name));
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Query classes (not in the registry: they run only as steps of an explain, never on their own)

ORACLE_QUERY_CLASS_INFO(TSQLQueryExplainplan)
ORACLE_QUERY_CLASS_INFO(TSQLQueryExplainplanOutput)
ORACLE_QUERY_CLASS_INFO(TSQLQueryExplainplanClear)

void TSQLQueryExplainplan::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("explain plan set statement_id = ") + ObjectName());
    SQL.Add(QStringLiteral("into ") + TExplainplanManager::PlanTableName());
    SQL.Add(QStringLiteral("for "));
}

void TSQLQueryExplainplanOutput::GenerateSQL(TSQLLines &SQL)
{
    const QString table = TExplainplanManager::PlanTableName();
    SQL.Add(QStringLiteral("select"));
    SQL.Add(QStringLiteral("   level"));
    SQL.Add(QStringLiteral("  ,lpad (' ', level - 1) || operation || ' ' ||"));
    SQL.Add(QStringLiteral("           options level_operation_options"));
    for (const char *column : {"statement_id",   "timestamp",      "remarks",
                               "operation",      "options",        "object_node",
                               "object_owner",   "object_name",    "object_instance",
                               "object_type",    "search_columns", "id",
                               "cost",           "parent_id",      "position",
                               "cardinality",    "optimizer",      "bytes",
                               "other_tag",      "partition_id",   "partition_start",
                               "partition_stop", "distribution",   "other"}) {
        SQL.Add(QStringLiteral("  ,") + QLatin1String(column));
    }
    SQL.Add(QStringLiteral("from"));
    SQL.Add(QStringLiteral("  ") + table);
    SQL.Add(QStringLiteral("where statement_id = ") + ObjectName());
    SQL.Add(QStringLiteral("start with id = 0"));
    SQL.Add(QStringLiteral("  and statement_id = ") + ObjectName());
    SQL.Add(QStringLiteral("connect by prior id = parent_id"));
    SQL.Add(QStringLiteral("    and statement_id = ") + ObjectName());
}

void TSQLQueryExplainplanClear::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("delete from ") + TExplainplanManager::PlanTableName());
    SQL.Add(QStringLiteral("where statement_id = ") + ObjectName());
}

// ---------------------------------------------------------------------------------------------
// TExplainplanManager

void TExplainplanManager::SetConnID(TConnID AConnID)
{
    if (AConnID != FConnID) {
        FPlanGoal = omDefault;
    }
    FConnID = AConnID;
}

bool TExplainplanManager::HasSession() const
{
    return ExplainFindSession(FConnID) != nullptr;
}

TOptimizerMode TExplainplanManager::Optimization() const
{
    const TBrenvoSession *session = ExplainFindSession(FConnID);
    const TOptimizerMode mode = session ? ExplainSessionGoal(session) : omDefault;
    return mode != omDefault ? mode : FPlanGoal;
}

void TExplainplanManager::SetOptimization(TOptimizerMode Value)
{
    TBrenvoSession *session = ExplainFindSession(FConnID);
    if (!session) {
        return;
    }
    FPlanGoal = omDefault;
    if (ExplainSessionGoal(session) == Value) {
        return;
    }
    // Back to the default is Oracle's own default goal.
    const QString word = OptimizerGoalWord(Value == omDefault ? omAllRows : Value);
    ExplainOracleManager().ExecQuery(FConnID, nullptr,
                                     QStringLiteral("alter session set optimizer_mode = ") + word);
    session->setProperty(ExplainSessionGoalProperty, int(Value));
    // A new server session starts with the default goal again (reconnect); the signal comes
    // from the session's worker, the property is reset in the session's own thread.
    if (!session->property(ExplainSessionHookProperty).toBool()) {
        session->setProperty(ExplainSessionHookProperty, true);
        QObject::connect(
            session, &TOraSession::AfterDisconnect, session,
            [session] { session->setProperty(ExplainSessionGoalProperty, QVariant()); },
            Qt::QueuedConnection);
    }
}

QList<TPlanTreeRow> TExplainplanManager::Explain(const QStringList &SQL, QObject *Owner)
{
    FPlanGoal = omDefault;
    if (SQL.join(QLatin1Char('\n')).trimmed().isEmpty()) {
        return {};
    }
    TOracleManager &mgr = ExplainOracleManager();
    const QString schema = mgr.GetCurrentSchema(FConnID);
    const QString id = MakeStatementID(schema, FConnID, QTime::currentTime());

    // EXPLAIN PLAN writes the plan table in the session's transaction. The plan rows are taken
    // back by a rollback when the session had no transaction before, so none is left open that
    // the user never began; inside the user's transaction only to a savepoint, which keeps the
    // user's own changes pending as they were.
    const bool userTransaction = mgr.HasRunningTransactions(FConnID);
    if (userTransaction) {
        mgr.ExecQuery(FConnID, Owner, QStringLiteral("savepoint brenvo_explain_plan"));
    }
    const auto takeBack = [&] {
        mgr.ExecQuery(FConnID, Owner,
                      userTransaction ? QStringLiteral("rollback to savepoint brenvo_explain_plan")
                                      : QStringLiteral("rollback"));
    };
    QList<TPlanTreeRow> rows;
    try {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(FConnID, schema, id, TSQLQueryExplainplan::Class(), sql);
        QStringList explain = sql.Lines();
        explain += SQL;
        mgr.ExecQuery(FConnID, Owner, explain, false);

        OracleQueryFactory().BuildQuery(FConnID, schema, id, TSQLQueryExplainplanOutput::Class(),
                                        sql);
        {
            std::unique_ptr<TBrenvoDataset> ds(mgr.OpenQuery(FConnID, Owner, sql, nullptr, true));
            rows = ReadPlan(*ds);
        }

        OracleQueryFactory().BuildQuery(FConnID, schema, id, TSQLQueryExplainplanClear::Class(),
                                        sql);
        mgr.ExecQuery(FConnID, Owner, sql.Lines(), true);
    } catch (...) {
        try {
            takeBack();
        } catch (...) {
            // the explain's own error is the one to report
        }
        throw;
    }
    takeBack();
    return rows;
}

QList<TPlanTreeRow> TExplainplanManager::ReadPlan(TOraQuery &DS)
{
    QList<TPlanTreeRow> rows;
    QList<int> lastOfLevel; // the most recent row of each level, level 1 first
    FPlanGoal = omDefault;
    while (!DS.Eof()) {
        TPlanTreeRow node;
        node.Level = qMax(1, ExplainFieldInt(DS, "LEVEL"));
        TPlanRow &r = node.Row;
        r.STATEMENT_ID = ExplainFieldText(DS, "STATEMENT_ID");
        if (TOraField *f = DS.FindField(QStringLiteral("TIMESTAMP")); f && !f->IsNull()) {
            r.TIMESTAMP = f->AsDateTime();
        }
        r.REMARKS = ExplainFieldText(DS, "REMARKS");
        r.OPERATION = ExplainFieldText(DS, "OPERATION");
        r.OPTIONS = ExplainFieldText(DS, "OPTIONS");
        r.OBJECT_NODE = ExplainFieldText(DS, "OBJECT_NODE");
        r.OBJECT_OWNER = ExplainFieldText(DS, "OBJECT_OWNER");
        r.OBJECT_NAME = ExplainFieldText(DS, "OBJECT_NAME");
        r.OBJECT_INSTANCE = ExplainFieldText(DS, "OBJECT_INSTANCE");
        r.OBJECT_TYPE = ExplainFieldText(DS, "OBJECT_TYPE");
        r.SEARCH_COLUMNS = ExplainFieldText(DS, "SEARCH_COLUMNS");
        r.ID = ExplainFieldInt(DS, "ID");
        r.COST = ExplainFieldText(DS, "COST");
        r.PARENT_ID = ExplainFieldText(DS, "PARENT_ID");
        r.POSITION = ExplainFieldInt(DS, "POSITION");
        r.CARDINALITY = ExplainFieldInt(DS, "CARDINALITY");
        r.OPTIMIZER = ExplainFieldText(DS, "OPTIMIZER");
        r.BYTES = ExplainFieldText(DS, "BYTES");
        r.OTHER_TAG = ExplainFieldText(DS, "OTHER_TAG");
        r.PARTITION_ID = ExplainFieldText(DS, "PARTITION_ID");
        r.PARTITION_START = ExplainFieldText(DS, "PARTITION_START");
        r.PARTITION_STOP = ExplainFieldText(DS, "PARTITION_STOP");
        r.DISTRIBUTION = ExplainFieldText(DS, "DISTRIBUTION");
        r.OTHER = ExplainFieldText(DS, "OTHER");

        // Rows come depth first: a row's parent is the latest row one level up.
        // A level that skips one (not from a proper plan) hangs under the deepest row so far.
        node.Level = qMin(node.Level, int(lastOfLevel.size()) + 1);
        if (node.Level > 1) {
            node.Parent = lastOfLevel.at(node.Level - 2);
        }
        lastOfLevel.resize(node.Level);
        lastOfLevel[node.Level - 1] = int(rows.size());

        // The goal the plan was made with, for display only: the session is left alone.
        if (FPlanGoal == omDefault && !r.OPTIMIZER.isEmpty()) {
            FPlanGoal = StrToOptimizerGoal(r.OPTIMIZER);
        }
        rows.append(node);
        DS.Next();
    }
    return rows;
}

QString TExplainplanManager::ColumnHeader(int Column)
{
    static const char *const headers[ColumnCount] = {
        "Operation", "Object name", "Rows", "Bytes", "Cost", "TQ", "In/Out", "PStart", "PStop"};
    return Column >= 0 && Column < ColumnCount ? QLatin1String(headers[Column]) : QString();
}

int TExplainplanManager::ColumnWidth(int Column)
{
    static const int widths[ColumnCount] = {300, 120, 40, 40, 40, 40, 0, 0, 0};
    return Column >= 0 && Column < ColumnCount ? widths[Column] : 0;
}

QString TExplainplanManager::GetText(const TPlanRow &Row, int Column)
{
    switch (Column) {
    case 0: {
        QString text = Row.OPERATION;
        if (!Row.OPTIONS.trimmed().isEmpty()) {
            text += QLatin1Char(' ') + Row.OPTIONS;
        }
        if (!Row.OPTIMIZER.trimmed().isEmpty()) {
            text += QStringLiteral(" optimizer=") + Row.OPTIMIZER;
        }
        return text;
    }
    case 1:
        return Row.OBJECT_NAME;
    case 2:
        return Row.CARDINALITY > 0 ? QString::number(Row.CARDINALITY) : QString();
    case 3: {
        bool ok = false;
        const qint64 bytes = Row.BYTES.trimmed().toLongLong(&ok);
        if (!ok) {
            return QString();
        }
        return bytes < 1024 ? Row.BYTES.trimmed()
                            : QString::number(bytes / 1024) + QLatin1Char('K');
    }
    case 4:
        return Row.COST;
    case 5:
    case 6:
        return QStringLiteral(" ");
    case 7:
        return Row.PARTITION_START;
    case 8:
        return Row.PARTITION_STOP;
    default:
        return QString();
    }
}

bool TExplainplanManager::IsFullTableAccess(const TPlanRow &Row)
{
    return Row.OPERATION == QLatin1String("TABLE ACCESS") && Row.OPTIONS == QLatin1String("FULL");
}

TOptimizerMode TExplainplanManager::StrToOptimizerGoal(const QString &S)
{
    // The words the plan table's OPTIMIZER column holds.
    static const QList<QPair<QLatin1String, TOptimizerMode>> goals = {
        {QLatin1String("CHOOSE"), omChoose},
        {QLatin1String("FIRST_ROWS"), omFirstRows},
        {QLatin1String("ALL_ROWS"), omAllRows},
        {QLatin1String("RULE"), omRule},
        {QLatin1String("FIRST_ROWS_1000"), omFirstRows1000},
        {QLatin1String("FIRST_ROWS_100"), omFirstRows100},
        {QLatin1String("FIRST_ROWS_10"), omFirstRows10},
        {QLatin1String("FIRST_ROWS_1"), omFirstRows1}};
    for (const auto &[word, mode] : goals) {
        if (S == word) {
            return mode;
        }
    }
    return omDefault;
}

QString TExplainplanManager::OptimizerGoalWord(TOptimizerMode Mode)
{
    switch (Mode) {
    case omFirstRows1000:
        return QStringLiteral("FIRST_ROWS_1000");
    case omFirstRows100:
        return QStringLiteral("FIRST_ROWS_100");
    case omFirstRows10:
        return QStringLiteral("FIRST_ROWS_10");
    case omFirstRows1:
        return QStringLiteral("FIRST_ROWS_1");
    case omFirstRows:
        return QStringLiteral("FIRST_ROWS");
    case omAllRows:
        return QStringLiteral("ALL_ROWS");
    case omChoose:
        return QStringLiteral("CHOOSE");
    case omRule:
        return QStringLiteral("RULE");
    case omDefault:
        break;
    }
    return QString();
}

QStringList TExplainplanManager::HtmlTree(const QList<TPlanTreeRow> &Rows, const QString &Caption)
{
    QStringList html;
    html << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">");
    html << QStringLiteral("<caption>") + Caption.toHtmlEscaped() + QStringLiteral("</caption>");
    QString header = QStringLiteral("<tr>");
    for (int c = 0; c < ColumnCount; ++c) {
        header +=
            QStringLiteral("<th>") + ColumnHeader(c).toHtmlEscaped() + QStringLiteral("</th>");
    }
    html << header + QStringLiteral("</tr>");
    for (const TPlanTreeRow &node : Rows) {
        QString line = QStringLiteral("<tr>");
        for (int c = 0; c < ColumnCount; ++c) {
            QString text = GetText(node.Row, c).toHtmlEscaped();
            if (c == 0) {
                text = QStringLiteral("&nbsp;&nbsp;").repeated(node.Level - 1) + text;
            }
            line += QStringLiteral("<td>") + text + QStringLiteral("</td>");
        }
        html << line + QStringLiteral("</tr>");
    }
    html << QStringLiteral("</table>");
    return html;
}

QString TExplainplanManager::MakeStatementID(const QString &Schema, TConnID AConnID,
                                             const QTime &Time)
{
    const QString suffix =
        QLatin1Char('-') + QString::number(AConnID) + Time.toString(QStringLiteral("hhmmsszzz"));
    // A long schema name is cut so the id fits the plan table's column (bytes, not characters).
    QString schema = Schema;
    while (!schema.isEmpty() && (schema + suffix).toUtf8().size() > ExplainStatementIdWidth) {
        schema.chop(1);
    }
    return QuoteSQLLiteral(schema + suffix);
}

QString TExplainplanManager::PlanTableName()
{
    QString name;
    if (ConfigManager && ConfigManager->Oracle()) {
        name = ConfigManager->Oracle()->PlanTableName.trimmed();
    }
    if (name.isEmpty()) {
        name = QStringLiteral("BRENVO_PLAN_TABLE");
    }
    // The setting is a name the user typed, perhaps with its schema: each part goes through the
    // one quoting helper, so the text can name a table and nothing else.
    const QStringList parts = SplitOracleName(name);
    QStringList quoted;
    for (const QString &part : parts) {
        if (parts.size() > 2 || part.trimmed().isEmpty()) {
            throw EOracleNameError(
                QStringLiteral("The plan table \"%1\" is not a table name.").arg(name));
        }
        quoted << QuoteTypedOracleName(part);
    }
    return quoted.join(QLatin1Char('.'));
}
