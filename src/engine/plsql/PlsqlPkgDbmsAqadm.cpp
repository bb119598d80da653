// DBMS_AQADM: queue tables, queues and their subscribers, recorded in the queue catalogue
// (storage/QueueCatalog.cpp) and shown by QUEUE_TABLES, QUEUES and QUEUE_SUBSCRIBERS.
//
// A queue table is a table of its owner laid out as Oracle's (Q_NAME, MSGID, ... USER_DATA of the
// payload type, a BLOB for RAW), the view AQ$<table> over it and the exception queue
// AQ$_<table>_E; each queue is an object of type QUEUE whose id is its QID. Creating and
// dropping a queue table is DDL: the open transaction is committed first. CREATE_QUEUE,
// DROP_QUEUE and ALTER_QUEUE commit the caller's transaction before and after when AUTO_COMMIT
// is TRUE (the default) and otherwise become part of it; START_QUEUE, STOP_QUEUE and the
// subscriber calls take effect at once, committing an open transaction first. No message is
// ever enqueued or dequeued: DBMS_AQ is not there.

#include "engine/plsql/PlsqlPkgCommon.h"

#include "engine/Engine.h"
#include "engine/storage/SqliteUtil.h"

#include <QRegularExpression>

namespace engine {

namespace {

constexpr const char *kAq = "DBMS_AQADM";

constexpr int kNormalQueue = 0;
constexpr int kExceptionQueue = 1;
constexpr int kNonPersistentQueue = 2;
constexpr int kInfinite = -1;
constexpr int kNone = 0;
constexpr int kTransactional = 1;
constexpr int kPersistent = 1;
constexpr int kBuffered = 2;
constexpr int kPersistentOrBuffered = 3;

const char *const kAqAdminRole = "AQ_ADMINISTRATOR_ROLE";

struct TAqName {
    QString Owner;
    QString Name;
    QString Full() const { return Owner + QLatin1Char('.') + Name; }
};

// One part of a name as the dictionary holds it: upper case unless quoted; nullopt for text
// that is no name.
std::optional<QString> AqPart(const QString &text)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]{0,127}$"));
    static const QRegularExpression quoted(QStringLiteral("^\"[^\"]{1,128}\"$"));
    const QString t = text.trimmed();
    if (plain.match(t).hasMatch()) {
        return t.toUpper();
    }
    if (quoted.match(t).hasMatch()) {
        return t.mid(1, t.size() - 2);
    }
    return std::nullopt;
}

// "[schema.]name" as a parameter names a queue or queue table; the schema defaults to
// defaultOwner; ORA-24031 when it is NULL, ORA-44003 when it is malformed.
TAqName AqParseName(const TPlValue &value, const QString &what, const QString &defaultOwner)
{
    if (value.IsNull() || PkgText(value).trimmed().isEmpty()) {
        PlsqlRaise(24031, QStringLiteral("invalid value, %1 should be non-NULL").arg(what));
    }
    const QString text = PkgText(value).trimmed();
    // the dot between the parts, outside double quotes
    qsizetype dot = -1;
    bool inQuotes = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('"')) {
            inQuotes = !inQuotes;
        } else if (text[i] == QLatin1Char('.') && !inQuotes) {
            if (dot >= 0) {
                dot = -2;
                break;
            }
            dot = i;
        }
    }
    TAqName name;
    std::optional<QString> owner = defaultOwner;
    std::optional<QString> object;
    if (dot == -2) {
        object = std::nullopt;
    } else if (dot >= 0) {
        owner = AqPart(text.left(dot));
        object = AqPart(text.mid(dot + 1));
    } else {
        object = AqPart(text);
    }
    if (!owner || !object) {
        PlsqlRaise(44003, QStringLiteral("invalid SQL name: %1 %2").arg(what, text));
    }
    name.Owner = *owner;
    name.Name = *object;
    return name;
}

QString AqQuoted(const QString &name)
{
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString AqQualified(const TAqName &n)
{
    return AqQuoted(n.Owner) + QLatin1Char('.') + AqQuoted(n.Name);
}

// Another schema's queues need MANAGE ANY QUEUE (which AQ_ADMINISTRATOR_ROLE holds).
void AqRequireAccess(TSessionImpl &s, const QString &owner)
{
    if (owner != s.User && s.User != QLatin1String("SYS") && !s.HasSystemPrivilege(QStringLiteral("MANAGE ANY QUEUE"))) {
        PlsqlRaise(1031, QStringLiteral("insufficient privileges"));
    }
    if (!SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_users WHERE name = ?"), {owner}).isValid()) {
        PlsqlRaise(1918, QStringLiteral("user '%1' does not exist").arg(owner));
    }
}

// Runs one change of the queue catalogue. With commit (DDL, AUTO_COMMIT) an open transaction is
// committed first and the change after it; otherwise the change joins the caller's transaction.
void AqWrite(TSessionImpl &s, bool commit, const std::function<void()> &fn)
{
    if (commit && s.InTransaction) {
        s.Commit();
    }
    s.BeginWrite(true);
    if (!commit) {
        try {
            fn();
        } catch (const EEngineError &e) {
            PlsqlRaise(e.Code(), e.Message());
        }
        return;
    }
    try {
        fn();
        s.Commit();
    } catch (const EEngineError &e) {
        s.Rollback();
        PlsqlRaise(e.Code(), e.Message());
    } catch (...) {
        s.Rollback();
        throw;
    }
}

// The queue table's TABLE object id, or 0 when there is no queue table of that name.
long long AqQueueTableId(TSessionImpl &s, const TAqName &n)
{
    const QVariant id = SqlScalar(s.Conn, QStringLiteral("SELECT obj_id FROM brv_queue_tables WHERE owner = ? AND queue_table = ?"),
                                  {n.Owner, n.Name});
    return id.isValid() ? id.toLongLong() : 0;
}

struct TAqQueue {
    long long Id = 0;
    long long TableId = 0;
    QString Type;
    bool Enqueue = false;
    bool Dequeue = false;
};

std::optional<TAqQueue> AqFindQueue(TSessionImpl &s, const TAqName &n)
{
    TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id, table_obj_id, queue_type, enqueue_enabled, dequeue_enabled FROM brv_queues "
                                         "WHERE owner = ? AND name = ?"));
    find.Bind(1, n.Owner).Bind(2, n.Name);
    if (!find.Step()) {
        return std::nullopt;
    }
    TAqQueue q;
    q.Id = find.Int(0);
    q.TableId = find.Int(1);
    q.Type = find.Text(2);
    q.Enqueue = find.Text(3) == QLatin1String("YES");
    q.Dequeue = find.Text(4) == QLatin1String("YES");
    return q;
}

TAqQueue AqRequireQueue(TSessionImpl &s, const TAqName &n)
{
    AqRequireAccess(s, n.Owner);
    const std::optional<TAqQueue> q = AqFindQueue(s, n);
    if (!q) {
        PlsqlRaise(24010, QStringLiteral("QUEUE %1 does not exist").arg(n.Full()));
    }
    return *q;
}

// An object of that owner and name other than the queue catalogue's (ORA-00955).
bool AqNameTaken(TSessionImpl &s, const TAqName &n)
{
    return SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type NOT IN "
                                            "('INDEX', 'TRIGGER', 'CONSTRAINT', 'PACKAGE BODY', 'TYPE BODY') AND subobject_name IS NULL"),
                     {n.Owner, n.Name})
        .isValid();
}

void AqDeleteQueue(TSessionImpl &s, long long id)
{
    SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_queue_subscribers WHERE queue_obj_id = %1; DELETE FROM brv_queues WHERE obj_id = %1; "
                                   "DELETE FROM brv_tab_privs WHERE obj_id = %1; DELETE FROM brv_dependencies WHERE obj_id = %1; "
                                   "DELETE FROM brv_objects WHERE obj_id = %1")
                        .arg(id));
}

long long AqAddQueue(TSessionImpl &s, const TAqName &n, long long tableId, const QString &type, qint64 maxRetries,
                     qint64 retryDelay, qint64 retention, const QVariant &comment, bool dependencyTracking)
{
    const long long id = TCatalog(s.Conn).AddObject(n.Owner, n.Name, QStringLiteral("QUEUE"), QString());
    TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_queues(obj_id, owner, name, table_obj_id, queue_type, max_retries, retry_delay, "
                                    "retention, user_comment, dependency_tracking) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
        .BindAll({id, n.Owner, n.Name, tableId, type, maxRetries, retryDelay, retention, comment,
                  dependencyTracking ? QStringLiteral("YES") : QStringLiteral("NO")})
        .Run();
    return id;
}

// The queue types by DBMS_AQADM's constants.
QString AqQueueTypeName(qint64 type)
{
    switch (type) {
    case kNormalQueue: return QStringLiteral("NORMAL_QUEUE");
    case kExceptionQueue: return QStringLiteral("EXCEPTION_QUEUE");
    case kNonPersistentQueue: return QStringLiteral("NON_PERSISTENT_QUEUE");
    default: PkValueError(QStringLiteral("invalid queue_type %1").arg(type));
    }
}

qint64 AqNonNegative(const TPlValue &v, const char *what, qint64 otherwise, bool infiniteAllowed = false)
{
    const std::optional<qint64> n = PkInt(v);
    if (!n) {
        return otherwise;
    }
    if (*n < 0 && !(infiniteAllowed && *n == kInfinite)) {
        PkValueError(QStringLiteral("invalid %1 %2").arg(QString::fromLatin1(what)).arg(*n));
    }
    return *n;
}

// The columns of a queue table, as Oracle lays them out for 10.0 compatibility.
QString AqTableColumns(const QString &payload)
{
    return QStringLiteral(
               "Q_NAME VARCHAR2(128), MSGID RAW(16) NOT NULL PRIMARY KEY, CORRID VARCHAR2(128), PRIORITY NUMBER, "
               "STATE NUMBER, DELAY TIMESTAMP, EXPIRATION NUMBER, TIME_MANAGER_INFO TIMESTAMP, LOCAL_ORDER_NO NUMBER, "
               "CHAIN_NO NUMBER, CSCN NUMBER, DSCN NUMBER, ENQ_TIME TIMESTAMP, ENQ_UID VARCHAR2(128), ENQ_TID VARCHAR2(30), "
               "DEQ_TIME TIMESTAMP, DEQ_UID VARCHAR2(128), DEQ_TID VARCHAR2(30), RETRY_COUNT NUMBER, "
               "EXCEPTION_QSCHEMA VARCHAR2(128), EXCEPTION_QUEUE VARCHAR2(128), STEP_NO NUMBER, RECIPIENT_KEY NUMBER, "
               "DEQUEUE_MSGID RAW(16), SENDER_NAME VARCHAR2(128), SENDER_ADDRESS VARCHAR2(1024), SENDER_PROTOCOL NUMBER, "
               "USER_DATA %1")
        .arg(payload);
}

// The AQ$<table> view: the messages as the queue's users read them.
QString AqViewQuery(const TAqName &table, bool multiple)
{
    QString consumers;
    if (multiple) {
        consumers = QStringLiteral(", cast(null as varchar2(512)) consumer_name, cast(null as varchar2(1024)) address, "
                                   "cast(null as number) protocol");
    }
    return QStringLiteral("select q_name queue, msgid msg_id, corrid corr_id, priority msg_priority, "
                          "decode(state, 0, 'READY', 1, 'WAIT', 2, 'PROCESSED', 3, 'EXPIRED', 10, 'BUFFERED_EXPIRED') msg_state, "
                          "delay delay_timestamp, expiration, enq_time enq_timestamp, enq_uid enq_user_id, enq_tid enq_txn_id, "
                          "deq_time deq_timestamp, deq_uid deq_user_id, deq_tid deq_txn_id, retry_count, "
                          "exception_qschema exception_queue_owner, exception_queue, user_data%1 from %2")
        .arg(consumers, AqQualified(table));
}

// The payload type: RAW, or an object type ("[schema.]type", in the caller's schema by default);
// returns the column type and fills the OBJECT_TYPE the dictionary shows.
QString AqPayload(TSessionImpl &s, const TPlValue &value, QString &objectType)
{
    const QString text = PkgText(value).trimmed();
    if (text.compare(QLatin1String("RAW"), Qt::CaseInsensitive) == 0) {
        objectType.clear();
        return QStringLiteral("BLOB");
    }
    const TAqName type = AqParseName(value, QStringLiteral("QUEUE_PAYLOAD_TYPE"), s.Schema);
    const bool exists = SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type = 'TYPE'"),
                                  {type.Owner, type.Name})
                            .isValid();
    if (!exists) {
        PlsqlRaise(902, QStringLiteral("invalid datatype"));
    }
    objectType = type.Full();
    return AqQualified(type);
}

// SORT_LIST: "PRIORITY", "ENQ_TIME", "COMMIT_TIME" separated by commas, as SORT_ORDER words them.
QString AqSortOrder(const TPlValue &value)
{
    if (value.IsNull() || PkgText(value).trimmed().isEmpty()) {
        return QStringLiteral("ENQUEUE_TIME");
    }
    QStringList words;
    for (const QString &item : PkgText(value).split(QLatin1Char(','))) {
        const QString key = item.trimmed().toUpper();
        if (key == QLatin1String("PRIORITY")) {
            words << QStringLiteral("PRIORITY");
        } else if (key == QLatin1String("ENQ_TIME")) {
            words << QStringLiteral("ENQUEUE_TIME");
        } else if (key == QLatin1String("COMMIT_TIME")) {
            words << QStringLiteral("COMMIT_TIME");
        } else {
            PlsqlRaise(24004, QStringLiteral("invalid column name %1 in SORT_LIST, should be ENQ_TIME or PRIORITY").arg(item.trimmed()));
        }
    }
    if (words.size() > 2 || words.removeDuplicates() > 0) {
        PlsqlRaise(24004, QStringLiteral("invalid column name %1 in SORT_LIST, should be ENQ_TIME or PRIORITY").arg(PkgText(value).trimmed()));
    }
    return words.join(QStringLiteral(", "));
}

// COMPATIBLE: the release the queue table keeps to, as the dictionary shows it ("8.0.3",
// "8.1.3", "10.0.0"); 10.0 unless given.
QString AqCompatible(const TPlValue &value)
{
    if (value.IsNull() || PkgText(value).trimmed().isEmpty()) {
        return QStringLiteral("10.0.0");
    }
    const QString text = PkgText(value).trimmed();
    static const QRegularExpression release(QStringLiteral("^(\\d+)\\.(\\d+)(\\.\\d+)*$"));
    const QRegularExpressionMatch m = release.match(text);
    const int major = m.hasMatch() ? m.captured(1).toInt() : 0;
    const int minor = m.hasMatch() ? m.captured(2).toInt() : 0;
    if (major == 8 && minor == 0) {
        return QStringLiteral("8.0.3");
    }
    if (major == 8) {
        return QStringLiteral("8.1.3");
    }
    if (major >= 10) {
        return QStringLiteral("10.0.0");
    }
    PkValueError(QStringLiteral("invalid compatible %1").arg(text));
}

TPlValue AqCreateQueueTable(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TSessionImpl &s = PkgSession(ctx);
    TSession &session = *ctx.Session;
    const TAqName table = AqParseName(a[0], QStringLiteral("QUEUE_TABLE"), s.Schema);
    AqRequireAccess(s, table.Owner);
    if (a[1].IsNull()) {
        PlsqlRaise(24031, QStringLiteral("invalid value, QUEUE_PAYLOAD_TYPE should be non-NULL"));
    }
    QString objectType;
    const QString payload = AqPayload(s, a[1], objectType);
    const QString storage = PkgText(a[2]).trimmed();
    const QString sortOrder = AqSortOrder(a[3]);
    const bool multiple = PkgBool(a[4], false);
    const qint64 grouping = PkInt(a[5]).value_or(kNone);
    if (grouping != kNone && grouping != kTransactional) {
        PkValueError(QStringLiteral("invalid message_grouping %1").arg(grouping));
    }
    const QVariant comment = a[6].IsNull() ? QVariant() : QVariant(PkgText(a[6]));
    const qint64 primary = AqNonNegative(a[8], "primary_instance", 0);
    const qint64 secondary = AqNonNegative(a[9], "secondary_instance", 0);
    const QString compatible = AqCompatible(a[10]);
    const bool secure = PkgBool(a[12], false);
    if (AqQueueTableId(s, table) != 0) {
        PlsqlRaise(24001, QStringLiteral("cannot create QUEUE_TABLE, %1 already exists").arg(table.Full()));
    }
    const TAqName view{table.Owner, QStringLiteral("AQ$") + table.Name};
    const TAqName exceptionQueue{table.Owner, QStringLiteral("AQ$_") + table.Name + QStringLiteral("_E")};
    if (AqNameTaken(s, table) || AqNameTaken(s, view) || AqNameTaken(s, exceptionQueue)) {
        PlsqlRaise(955, QStringLiteral("name is already used by an existing object"));
    }
    // DDL: what the caller's transaction holds is committed first
    if (s.InTransaction) {
        s.Commit();
    }
    bool tableMade = false;
    bool viewMade = false;
    try {
        TActAsUser sys(s, QStringLiteral("SYS"));
        session.Execute(QStringLiteral("create table %1 (%2)%3")
                            .arg(AqQualified(table), AqTableColumns(payload),
                                 storage.isEmpty() ? QString() : QLatin1Char(' ') + storage));
        tableMade = true;
        session.Execute(QStringLiteral("create view %1 as %2").arg(AqQualified(view), AqViewQuery(table, multiple)));
        viewMade = true;
    } catch (const EEngineError &e) {
        TActAsUser sys(s, QStringLiteral("SYS"));
        try {
            if (viewMade) {
                session.Execute(QStringLiteral("drop view %1").arg(AqQualified(view)));
            }
            if (tableMade) {
                session.Execute(QStringLiteral("drop table %1 purge").arg(AqQualified(table)));
            }
        } catch (const EEngineError &) {
        }
        PlsqlRaise(e.Code(), e.Message());
    }
    // when the catalogue rows cannot be written, the table and its view go again
    struct TUndo {
        std::function<void()> Fn;
        ~TUndo()
        {
            if (Fn) {
                Fn();
            }
        }
    } undo{[&] {
        TActAsUser sys(s, QStringLiteral("SYS"));
        try {
            session.Execute(QStringLiteral("drop view %1").arg(AqQualified(view)));
            session.Execute(QStringLiteral("drop table %1 purge").arg(AqQualified(table)));
        } catch (const EEngineError &) {
        }
    }};
    AqWrite(s, true, [&] {
        const std::optional<TObjectRef> ref = TCatalog(s.Conn).FindObject(table.Owner, table.Name);
        if (!ref) {
            throw EEngineError(942, QStringLiteral("table or view does not exist"));
        }
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_queue_tables(obj_id, owner, queue_table, type, object_type, sort_order, "
                                        "recipients, message_grouping, compatible, primary_instance, secondary_instance, "
                                        "user_comment, secure, storage_clause) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            .BindAll({ref->ObjectId, table.Owner, table.Name,
                      objectType.isEmpty() ? QStringLiteral("RAW") : QStringLiteral("OBJECT"),
                      objectType.isEmpty() ? QVariant() : QVariant(objectType), sortOrder,
                      multiple ? QStringLiteral("MULTIPLE") : QStringLiteral("SINGLE"),
                      grouping == kTransactional ? QStringLiteral("TRANSACTIONAL") : QStringLiteral("NONE"), compatible,
                      primary, secondary, comment, secure ? QStringLiteral("YES") : QStringLiteral("NO"),
                      storage.isEmpty() ? QVariant() : QVariant(storage)})
            .Run();
        AqAddQueue(s, exceptionQueue, ref->ObjectId, QStringLiteral("EXCEPTION_QUEUE"), 0, 0, 0,
                   QStringLiteral("exception queue"), false);
    });
    undo.Fn = nullptr;
    return TPlValue();
}

TPlValue AqDropQueueTable(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TSessionImpl &s = PkgSession(ctx);
    TSession &session = *ctx.Session;
    const TAqName table = AqParseName(a[0], QStringLiteral("QUEUE_TABLE"), s.Schema);
    AqRequireAccess(s, table.Owner);
    const bool force = PkgBool(a[1], false);
    const long long tableId = AqQueueTableId(s, table);
    if (tableId == 0) {
        PlsqlRaise(24002, QStringLiteral("QUEUE_TABLE %1 does not exist").arg(table.Full()));
    }
    const QString exceptionQueue = QStringLiteral("AQ$_") + table.Name + QStringLiteral("_E");
    std::vector<long long> queues;
    bool userQueues = false;
    {
        TSqlStmt find(s.Conn, QStringLiteral("SELECT obj_id, name FROM brv_queues WHERE table_obj_id = ?"));
        find.Bind(1, tableId);
        while (find.Step()) {
            queues.push_back(find.Int(0));
            userQueues = userQueues || find.Text(1) != exceptionQueue;
        }
    }
    if (userQueues && !force) {
        PlsqlRaise(24005, QStringLiteral("Inappropriate utilities used to perform DDL on AQ table %1").arg(table.Full()));
    }
    AqWrite(s, true, [&] {
        for (const long long id : queues) {
            AqDeleteQueue(s, id);
        }
        SqlExec(s.Conn, QStringLiteral("DELETE FROM brv_queue_tables WHERE obj_id = %1").arg(tableId));
    });
    try {
        TActAsUser sys(s, QStringLiteral("SYS"));
        const TAqName view{table.Owner, QStringLiteral("AQ$") + table.Name};
        if (SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_objects WHERE owner = ? AND object_name = ? AND object_type = 'VIEW'"),
                      {view.Owner, view.Name})
                .isValid()) {
            session.Execute(QStringLiteral("drop view %1").arg(AqQualified(view)));
        }
        session.Execute(QStringLiteral("drop table %1 purge").arg(AqQualified(table)));
    } catch (const EEngineError &e) {
        PlsqlRaise(e.Code(), e.Message());
    }
    return TPlValue();
}

TPlValue AqCreateQueue(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TSessionImpl &s = PkgSession(ctx);
    const TAqName queue = AqParseName(a[0], QStringLiteral("QUEUE_NAME"), s.Schema);
    const TAqName table = AqParseName(a[1], QStringLiteral("QUEUE_TABLE"), queue.Owner);
    AqRequireAccess(s, queue.Owner);
    if (table.Owner != queue.Owner) {
        PlsqlRaise(24037, QStringLiteral("schema %1 in QUEUE_NAME is not same as schema %2 in QUEUE_TABLE").arg(queue.Owner, table.Owner));
    }
    const QString type = AqQueueTypeName(PkInt(a[2]).value_or(kNormalQueue));
    const qint64 maxRetries = AqNonNegative(a[3], "max_retries", 5);
    const qint64 retryDelay = AqNonNegative(a[4], "retry_delay", 0);
    const qint64 retention = AqNonNegative(a[5], "retention_time", 0, true);
    const bool tracking = PkgBool(a[6], false);
    const QVariant comment = a[7].IsNull() ? QVariant() : QVariant(PkgText(a[7]));
    const bool autoCommit = PkgBool(a[8], true);
    const long long tableId = AqQueueTableId(s, table);
    if (tableId == 0) {
        PlsqlRaise(24002, QStringLiteral("QUEUE_TABLE %1 does not exist").arg(table.Full()));
    }
    if (AqFindQueue(s, queue)) {
        PlsqlRaise(24006, QStringLiteral("cannot create QUEUE, %1 already exists").arg(queue.Full()));
    }
    if (AqNameTaken(s, queue)) {
        PlsqlRaise(955, QStringLiteral("name is already used by an existing object"));
    }
    AqWrite(s, autoCommit, [&] { AqAddQueue(s, queue, tableId, type, maxRetries, retryDelay, retention, comment, tracking); });
    return TPlValue();
}

TPlValue AqDropQueue(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TSessionImpl &s = PkgSession(ctx);
    const TAqName queue = AqParseName(a[0], QStringLiteral("QUEUE_NAME"), s.Schema);
    const TAqQueue q = AqRequireQueue(s, queue);
    if (q.Enqueue || q.Dequeue) {
        PlsqlRaise(24011, QStringLiteral("cannot drop QUEUE, %1 should be stopped first").arg(queue.Full()));
    }
    AqWrite(s, PkgBool(a[1], true), [&] { AqDeleteQueue(s, q.Id); });
    return TPlValue();
}

TPlValue AqAlterQueue(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TSessionImpl &s = PkgSession(ctx);
    const TAqName queue = AqParseName(a[0], QStringLiteral("QUEUE_NAME"), s.Schema);
    const TAqQueue q = AqRequireQueue(s, queue);
    // NULL leaves a setting as it is
    QStringList sets;
    QVariantList binds;
    if (!a[1].IsNull()) {
        sets << QStringLiteral("max_retries = ?");
        binds << AqNonNegative(a[1], "max_retries", 0);
    }
    if (!a[2].IsNull()) {
        sets << QStringLiteral("retry_delay = ?");
        binds << AqNonNegative(a[2], "retry_delay", 0);
    }
    if (!a[3].IsNull()) {
        sets << QStringLiteral("retention = ?");
        binds << AqNonNegative(a[3], "retention_time", 0, true);
    }
    if (!a[5].IsNull()) {
        sets << QStringLiteral("user_comment = ?");
        binds << PkgText(a[5]);
    }
    if (sets.isEmpty()) {
        return TPlValue();
    }
    binds << q.Id;
    AqWrite(s, PkgBool(a[4], true), [&] {
        TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_queues SET %1 WHERE obj_id = ?").arg(sets.join(QStringLiteral(", ")))).BindAll(binds).Run();
    });
    return TPlValue();
}

// START_QUEUE and STOP_QUEUE: TRUE changes the operation's setting, FALSE leaves it as it is.
// An exception queue takes no enqueues.
void AqSwitchQueue(TPlsqlRunContext &ctx, TPkgArgs &a, bool start)
{
    TSessionImpl &s = PkgSession(ctx);
    const TAqName queue = AqParseName(a[0], QStringLiteral("QUEUE_NAME"), s.Schema);
    const TAqQueue q = AqRequireQueue(s, queue);
    const bool enqueue = PkgBool(a[1], true) && !(start && q.Type == QLatin1String("EXCEPTION_QUEUE"));
    const bool dequeue = PkgBool(a[2], true);
    const QString value = start ? QStringLiteral("YES") : QStringLiteral("NO");
    AqWrite(s, true, [&] {
        if (enqueue) {
            TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_queues SET enqueue_enabled = ? WHERE obj_id = ?")).BindAll({value, q.Id}).Run();
        }
        if (dequeue) {
            TSqlStmt(s.Conn, QStringLiteral("UPDATE brv_queues SET dequeue_enabled = ? WHERE obj_id = ?")).BindAll({value, q.Id}).Run();
        }
    });
}

struct TAqAgent {
    QVariant Name;
    QVariant Address;
    qint64 Protocol = 0;
    QString Text() const
    {
        QString t = Name.toString();
        if (!Address.isNull()) {
            t += QLatin1Char('@') + Address.toString();
        }
        return t;
    }
};

// A SYS.AQ$_AGENT argument: its name as an identifier (upper case unless quoted), address and
// protocol (0 when NULL).
TAqAgent AqAgent(const TPlValue &value)
{
    const TPlRecord *record = value.Kind == TPlValue::vkComposite ? dynamic_cast<const TPlRecord *>(value.C.get()) : nullptr;
    if (record == nullptr || record->Values.size() < 3 || (record->Values[0].IsNull() && record->Values[1].IsNull())) {
        PlsqlRaise(24031, QStringLiteral("invalid value, SUBSCRIBER should be non-NULL"));
    }
    TAqAgent agent;
    if (!record->Values[0].IsNull()) {
        const std::optional<QString> name = AqPart(PkgText(record->Values[0]));
        if (!name) {
            PlsqlRaise(24047, QStringLiteral("invalid agent name %1, agent name should be of the form NAME[@ADDRESS]")
                                  .arg(PkgText(record->Values[0])));
        }
        agent.Name = *name;
    }
    if (!record->Values[1].IsNull()) {
        agent.Address = PkgText(record->Values[1]);
    }
    agent.Protocol = PkInt(record->Values[2]).value_or(0);
    return agent;
}

// The subscriber of the queue with that agent's name and address, or 0.
long long AqSubscriberId(TSessionImpl &s, long long queueId, const TAqAgent &agent)
{
    const QVariant id = SqlScalar(s.Conn, QStringLiteral("SELECT subscriber_id FROM brv_queue_subscribers WHERE queue_obj_id = ? AND "
                                                         "consumer_name IS ? AND address IS ?"),
                                  {queueId, agent.Name, agent.Address});
    return id.isValid() ? id.toLongLong() : 0;
}

TPlValue AqAddSubscriber(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TSessionImpl &s = PkgSession(ctx);
    const TAqName queue = AqParseName(a[0], QStringLiteral("QUEUE_NAME"), s.Schema);
    const TAqQueue q = AqRequireQueue(s, queue);
    const TAqAgent agent = AqAgent(a[1]);
    const QVariant multiple =
        SqlScalar(s.Conn, QStringLiteral("SELECT 1 FROM brv_queue_tables WHERE obj_id = ? AND recipients = 'MULTIPLE'"), {q.TableId});
    if (!multiple.isValid()) {
        PlsqlRaise(24039, QStringLiteral("Queue %1 not created in queue table for multiple consumers").arg(queue.Name));
    }
    QString mode;
    switch (PkInt(a[5]).value_or(kPersistent)) {
    case kPersistent: mode = QStringLiteral("PERSISTENT"); break;
    case kBuffered: mode = QStringLiteral("BUFFERED"); break;
    case kPersistentOrBuffered: mode = QStringLiteral("PERSISTENT_OR_BUFFERED"); break;
    default: PkValueError(QStringLiteral("invalid delivery_mode"));
    }
    if (AqSubscriberId(s, q.Id, agent) != 0) {
        PlsqlRaise(24034, QStringLiteral("application %1 is already a subscriber for queue %2").arg(agent.Text(), queue.Full()));
    }
    AqWrite(s, true, [&] {
        TSqlStmt(s.Conn, QStringLiteral("INSERT INTO brv_queue_subscribers(queue_obj_id, subscriber_id, consumer_name, address, protocol, "
                                        "transformation, rule, delivery_mode, queue_to_queue) SELECT ?1, coalesce(max(subscriber_id), 0) + 1, "
                                        "?2, ?3, ?4, ?5, ?6, ?7, ?8 FROM brv_queue_subscribers WHERE queue_obj_id = ?1"))
            .BindAll({q.Id, agent.Name, agent.Address, agent.Protocol, a[3].IsNull() ? QVariant() : QVariant(PkgText(a[3])),
                      a[2].IsNull() ? QVariant() : QVariant(PkgText(a[2])), mode,
                      PkgBool(a[4], false) ? QStringLiteral("TRUE") : QStringLiteral("FALSE")})
            .Run();
    });
    return TPlValue();
}

TPlValue AqRemoveSubscriber(TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &)
{
    TSessionImpl &s = PkgSession(ctx);
    const TAqName queue = AqParseName(a[0], QStringLiteral("QUEUE_NAME"), s.Schema);
    const TAqQueue q = AqRequireQueue(s, queue);
    const TAqAgent agent = AqAgent(a[1]);
    const long long id = AqSubscriberId(s, q.Id, agent);
    if (id == 0) {
        PlsqlRaise(24035, QStringLiteral("AQ agent %1 is not a subscriber for queue %2").arg(agent.Text(), queue.Full()));
    }
    AqWrite(s, true, [&] {
        TSqlStmt(s.Conn, QStringLiteral("DELETE FROM brv_queue_subscribers WHERE queue_obj_id = ? AND subscriber_id = ?")).BindAll({q.Id, id}).Run();
    });
    return TPlValue();
}

}  // namespace

void PlsqlRegisterDbmsAqadm()
{
    PlsqlDefineBuiltin(kAq,
                       "CREATE_QUEUE_TABLE(QUEUE_TABLE VARCHAR2, QUEUE_PAYLOAD_TYPE VARCHAR2, STORAGE_CLAUSE VARCHAR2 :=, "
                       "SORT_LIST VARCHAR2 :=, MULTIPLE_CONSUMERS BOOLEAN :=, MESSAGE_GROUPING BINARY_INTEGER :=, "
                       "COMMENT VARCHAR2 :=, AUTO_COMMIT BOOLEAN :=, PRIMARY_INSTANCE BINARY_INTEGER :=, "
                       "SECONDARY_INSTANCE BINARY_INTEGER :=, COMPATIBLE VARCHAR2 :=, NON_REPUDIATION BOOLEAN :=, "
                       "SECURE BOOLEAN :=, REPLICATION_MODE BINARY_INTEGER :=)",
                       AqCreateQueueTable);
    PlsqlDefineBuiltin(kAq, "DROP_QUEUE_TABLE(QUEUE_TABLE VARCHAR2, FORCE BOOLEAN :=, AUTO_COMMIT BOOLEAN :=)", AqDropQueueTable);
    PlsqlDefineBuiltin(kAq,
                       "CREATE_QUEUE(QUEUE_NAME VARCHAR2, QUEUE_TABLE VARCHAR2, QUEUE_TYPE BINARY_INTEGER :=, "
                       "MAX_RETRIES NUMBER :=, RETRY_DELAY NUMBER :=, RETENTION_TIME NUMBER :=, DEPENDENCY_TRACKING BOOLEAN :=, "
                       "COMMENT VARCHAR2 :=, AUTO_COMMIT BOOLEAN :=)",
                       AqCreateQueue);
    PlsqlDefineBuiltin(kAq, "DROP_QUEUE(QUEUE_NAME VARCHAR2, AUTO_COMMIT BOOLEAN :=)", AqDropQueue);
    PlsqlDefineBuiltin(kAq,
                       "ALTER_QUEUE(QUEUE_NAME VARCHAR2, MAX_RETRIES NUMBER :=, RETRY_DELAY NUMBER :=, RETENTION_TIME NUMBER :=, "
                       "AUTO_COMMIT BOOLEAN :=, COMMENT VARCHAR2 :=)",
                       AqAlterQueue);
    PlsqlDefineBuiltin(kAq, "START_QUEUE(QUEUE_NAME VARCHAR2, ENQUEUE BOOLEAN :=, DEQUEUE BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           AqSwitchQueue(ctx, a, true);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kAq, "STOP_QUEUE(QUEUE_NAME VARCHAR2, ENQUEUE BOOLEAN :=, DEQUEUE BOOLEAN :=, WAIT BOOLEAN :=)",
                       [](TPlsqlRunContext &ctx, TPkgArgs &a, const TPkgGiven &) {
                           AqSwitchQueue(ctx, a, false);
                           return TPlValue();
                       });
    PlsqlDefineBuiltin(kAq,
                       "ADD_SUBSCRIBER(QUEUE_NAME VARCHAR2, SUBSCRIBER SYS.AQ$_AGENT, RULE VARCHAR2 :=, TRANSFORMATION VARCHAR2 :=, "
                       "QUEUE_TO_QUEUE BOOLEAN :=, DELIVERY_MODE PLS_INTEGER :=)",
                       AqAddSubscriber);
    PlsqlDefineBuiltin(kAq, "REMOVE_SUBSCRIBER(QUEUE_NAME VARCHAR2, SUBSCRIBER SYS.AQ$_AGENT)", AqRemoveSubscriber);
    struct TAqConstant {
        const char *Name;
        int Value;
    };
    for (const TAqConstant c : {TAqConstant{"INFINITE", kInfinite}, TAqConstant{"NORMAL_QUEUE", kNormalQueue},
                                TAqConstant{"EXCEPTION_QUEUE", kExceptionQueue}, TAqConstant{"NON_PERSISTENT_QUEUE", kNonPersistentQueue},
                                TAqConstant{"NONE", kNone}, TAqConstant{"TRANSACTIONAL", kTransactional},
                                TAqConstant{"PERSISTENT", kPersistent}, TAqConstant{"BUFFERED", kBuffered},
                                TAqConstant{"PERSISTENT_OR_BUFFERED", kPersistentOrBuffered}}) {
        PlsqlDefineBuiltinConstant(kAq, c.Name, TPlValue::Int(c.Value));
    }
}

void PlsqlEnsureAqAdministration(TCatalog &cat)
{
    const QString role = QString::fromLatin1(kAqAdminRole);
    if (cat.RoleExists(role)) {
        return;
    }
    // as a default installation has it: the role manages every queue, and it and DBA may run
    // DBMS_AQADM
    cat.CreateRole(role);
    TSqlStmt(cat.Db(), QStringLiteral("UPDATE brv_roles SET oracle_maintained = 'Y' WHERE name = ?")).Bind(1, role).Run();
    for (const char *privilege : {"MANAGE ANY QUEUE", "ENQUEUE ANY QUEUE", "DEQUEUE ANY QUEUE"}) {
        cat.GrantSystemPrivilege(role, QString::fromLatin1(privilege), true);
    }
    cat.GrantRole(QStringLiteral("DBA"), role, false);
    const std::optional<TObjectRef> package = cat.FindObject(QStringLiteral("SYS"), QString::fromLatin1(kAq));
    if (package) {
        cat.GrantObjectPrivilege(role, package->ObjectId, QStringLiteral("EXECUTE"), QStringLiteral("SYS"), false);
        cat.GrantObjectPrivilege(QStringLiteral("DBA"), package->ObjectId, QStringLiteral("EXECUTE"), QStringLiteral("SYS"), false);
    }
}

}  // namespace engine
