#pragma once

#include "core/CoreTypes.h"
#include "oracle/QueryFactory.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>

class QObject;
class TOraQuery;

// The optimizer goal of a session.
enum TOptimizerMode {
    omDefault,
    omFirstRows1000,
    omFirstRows100,
    omFirstRows10,
    omFirstRows1,
    omFirstRows,
    omAllRows,
    omChoose,
    omRule
};

// The SQL around the statement being explained. The object name is the statement id as an SQL
// literal; the plan table comes from the settings. They run only together with a statement, so
// they stay out of the factory's list of classes that run on their own.
#define EXPLAINPLAN_QUERY_CLASS(Name)                                                              \
    class Name final : public TOracleSQLQuery                                                      \
    {                                                                                              \
    public:                                                                                        \
        using TOracleSQLQuery::TOracleSQLQuery;                                                    \
        static TOracleFactoryQueryClass Class();                                                   \
        void GenerateSQL(TSQLLines &SQL) override;                                                 \
    };

// explain plan set statement_id = ... into <plan table> for (the statement's lines follow)
EXPLAINPLAN_QUERY_CLASS(TSQLQueryExplainplan)
// The plan rows of the statement id as a tree, depth first, with their level.
EXPLAINPLAN_QUERY_CLASS(TSQLQueryExplainplanOutput)
// Removes the plan rows of the statement id.
EXPLAINPLAN_QUERY_CLASS(TSQLQueryExplainplanClear)

// One row of the plan table; every text holds at most 255 characters.
struct TPlanRow {
    QString STATEMENT_ID;
    QDateTime TIMESTAMP;
    QString REMARKS;
    QString OPERATION;
    QString OPTIONS;
    QString OBJECT_NODE;
    QString OBJECT_OWNER;
    QString OBJECT_NAME;
    QString OBJECT_INSTANCE;
    QString OBJECT_TYPE;
    QString SEARCH_COLUMNS;
    int ID = 0;
    QString COST;
    QString PARENT_ID;
    int POSITION = 0;
    int CARDINALITY = 0;
    QString OPTIMIZER;
    QString BYTES;
    QString OTHER_TAG;
    QString PARTITION_ID;
    QString PARTITION_START;
    QString PARTITION_STOP;
    QString DISTRIBUTION;
    QString OTHER;
};

// A plan row in the tree: Parent is the index of its parent in the list, -1 for a root.
struct TPlanTreeRow {
    TPlanRow Row;
    int Level = 1;
    int Parent = -1;
};

// The plan tree's layout and texts, and the optimizer goal of the connection's session.
class TExplainplanManager
{
public:
    static constexpr int ColumnCount = 9;

    TConnID ConnID() const { return FConnID; }
    void SetConnID(TConnID AConnID);

    // The session's goal as set here; while that is the default, the goal the last plan was
    // made with. Reading never changes the session.
    TOptimizerMode Optimization() const;
    // Sets the goal on the session (ALTER SESSION); it holds for every later statement of the
    // connection. Nothing happens without a session.
    void SetOptimization(TOptimizerMode Value);
    // Whether the connection has a session the goal can be set on.
    bool HasSession() const;

    // Runs the explain of one statement on the connection and returns its plan rows (none for
    // an empty text). Oracle errors propagate; the plan rows are removed again, and the session's
    // transaction is left as it was (none opened by the explain).
    QList<TPlanTreeRow> Explain(const QStringList &SQL, QObject *Owner);
    // The tree of a plan dataset, rows in depth-first order with their LEVEL.
    QList<TPlanTreeRow> ReadPlan(TOraQuery &DS);
    // Forgets the goal learned from the last plan.
    void ForgetPlan() { FPlanGoal = omDefault; }

    static QString ColumnHeader(int Column);
    static int ColumnWidth(int Column); // 0: the tree's default
    static QString GetText(const TPlanRow &Row, int Column);
    // Full table scans are drawn in red.
    static bool IsFullTableAccess(const TPlanRow &Row);
    static TOptimizerMode StrToOptimizerGoal(const QString &S);
    // The word ALTER SESSION SET OPTIMIZER_MODE takes for a goal.
    static QString OptimizerGoalWord(TOptimizerMode Mode);
    // The plan as an HTML table, every row indented by its level, with the caption.
    static QStringList HtmlTree(const QList<TPlanTreeRow> &Rows, const QString &Caption);

    // The statement id: schema, "-", connection id and the time of day, as an SQL literal of at
    // most 30 characters (the width of the plan table's column).
    static QString MakeStatementID(const QString &Schema, TConnID AConnID, const QTime &Time);
    // The plan table of the settings, quoted for SQL; raises EOracleNameError for a name that
    // is not one.
    static QString PlanTableName();

private:
    TConnID FConnID = NoConnection;
    TOptimizerMode FPlanGoal = omDefault;
};
