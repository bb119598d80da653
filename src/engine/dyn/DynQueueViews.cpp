// The dynamic views of Advanced Queuing that DBA scripts read: V$AQ (the messages of each queue
// by state), V$BUFFERED_QUEUES and V$QMON_TASKS, and their GV$ forms. Queues keep their
// messages in their queue tables only: the engine has no buffered messages in memory and no
// queue monitor processes, so those two views have no rows.

#include "engine/dyn/DynamicRows.h"

#include "engine/session/SessionImpl.h"
#include "engine/storage/SqliteUtil.h"

namespace engine
{

namespace
{

const char *const kDynAq = "QID N, WAITING N, READY N, EXPIRED N, TOTAL_WAIT N, AVERAGE_WAIT N, CON_ID N";

const char *const kDynBufferedQueues =
    "QUEUE_ID N, QUEUE_SCHEMA V128, QUEUE_NAME V128, STARTUP_TIME D, NUM_MSGS N, SPILL_MSGS N, CNUM_MSGS N, "
    "CSPILL_MSGS N, EXPIRED_MSGS N, OLDEST_MSGID R16, OLDEST_MSG_ENQTM Z, QUEUE_STATE V25, ELAPSED_ENQUEUE_TIME N, "
    "ELAPSED_DEQUEUE_TIME N, ELAPSED_TRANSFORMATION_TIME N, ELAPSED_RULE_EVALUATION_TIME N, ENQUEUE_CPU_TIME N, "
    "DEQUEUE_CPU_TIME N, AVG_MSG_AGE N, DEQUEUED_MSG_LATENCY N, ELAPSED_ENQUEUE_TIME_PERSISTENT N, "
    "ENQUEUE_CPU_TIME_PERSISTENT N, LAST_ENQUEUE_TIME Z, LAST_DEQUEUE_TIME Z, CON_ID N";

const char *const kDynQmonTasks =
    "TASK_NAME V30, TASK_NUMBER N, TASK_TYPE V30, TASK_SUBMIT_TIME Z, TASK_READY_TIME Z, TASK_EXPIRY_TIME Z, "
    "TASK_START_TIME Z, TASK_STATUS V9, SERVER_NAME V5, MAX_RETRIES N, NUM_RUNS N, NUM_FAILURES N, CON_ID N";

// The physical name of a column of a table object, empty when there is none.
QString PhysicalColumn(sqlite3 *db, long long table, const char *column)
{
    return SqlScalar(db, QStringLiteral("SELECT sqlite_name FROM brv_columns WHERE obj_id = ? AND column_name = ?"),
                     {table, QString::fromLatin1(column)})
        .toString();
}

// One row per queue: its messages counted by state in its queue table (0 ready, 1 waiting,
// 3 expired), and the seconds the ready ones have waited since they were enqueued.
void AqRows(const TDynContext &c, TDynRows &rows)
{
    sqlite3 *db = c.Self.Conn;
    TSqlStmt queues(db, QStringLiteral("SELECT q.obj_id, q.name, q.table_obj_id, o.sqlite_name FROM brv_queues q "
                                       "JOIN brv_objects o ON o.obj_id = q.table_obj_id ORDER BY q.obj_id"));
    while (queues.Step()) {
        const long long table = queues.Int(2);
        const QString name = PhysicalColumn(db, table, "Q_NAME");
        const QString state = PhysicalColumn(db, table, "STATE");
        const QString enqueued = PhysicalColumn(db, table, "ENQ_TIME");
        long long waiting = 0;
        long long ready = 0;
        long long expired = 0;
        double totalWait = 0;
        if (!name.isEmpty() && !state.isEmpty() && !enqueued.isEmpty()) {
            TSqlStmt counts(db, QStringLiteral("SELECT coalesce(sum(%2 = 1), 0), coalesce(sum(%2 = 0), 0), coalesce(sum(%2 = 3), 0), "
                                               "coalesce(sum(CASE WHEN %2 = 0 THEN (julianday('now', 'localtime') - "
                                               "julianday(substr(%3, 1, 19))) * 86400 END), 0) FROM %4 WHERE %1 = ?")
                                    .arg(SqlIdent(name), SqlIdent(state), SqlIdent(enqueued), SqlIdent(queues.Text(3))));
            counts.Bind(1, queues.Text(1));
            if (counts.Step()) {
                waiting = counts.Int(0);
                ready = counts.Int(1);
                expired = counts.Int(2);
                totalWait = counts.Value(3).toDouble();
            }
        }
        const long long total = qRound64(qMax(0.0, totalWait));
        rows.Add()("QID", queues.Int(0))("WAITING", waiting)("READY", ready)("EXPIRED", expired)("TOTAL_WAIT", total)(
            "AVERAGE_WAIT", ready > 0 ? double(total) / double(ready) : 0.0)("CON_ID", 0);
    }
}

} // namespace

std::vector<TDynViewDef> DynQueueViewDefs()
{
    return {
        {"AQ", kDynAq, AqRows},
        // no message is buffered in memory: a buffered queue exists only while it holds some
        {"BUFFERED_QUEUES", kDynBufferedQueues, DynNoRows},
        // no queue monitor runs: its time manager and notification tasks are not there
        {"QMON_TASKS", kDynQmonTasks, DynNoRows},
    };
}

} // namespace engine
