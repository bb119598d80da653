#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

// DEMO's payload type; DEMO may run DBMS_AQADM once SYSTEM grants it.
const QStringList kQueueFixture = {
    "create type msg_t as object (id number, text varchar2(100))",
};
const QStringList kGrantAq = {"grant execute on dbms_aqadm to demo"};

QString Block(const QString &body)
{
    return QStringLiteral("begin\n%1\nend;").arg(body);
}

const QString kRawTable = Block("  dbms_aqadm.create_queue_table(queue_table => 'QT', queue_payload_type => 'RAW');");
const QString kMultiTable =
    Block("  dbms_aqadm.create_queue_table(queue_table => 'QT', queue_payload_type => 'MSG_T', multiple_consumers => true);");
const QString kQueue = Block("  dbms_aqadm.create_queue(queue_name => 'Q', queue_table => 'QT');");
const QString kStart = Block("  dbms_aqadm.start_queue(queue_name => 'Q');");

QString Subscriber(const QString &call, const QString &agent)
{
    return Block(QStringLiteral("  dbms_aqadm.%1(queue_name => 'Q', subscriber => sys.aq$_agent(%2));").arg(call, agent));
}

const QString kTableView = QStringLiteral(
    "select queue_table, type, object_type, sort_order, recipients, message_grouping, compatible, primary_instance, "
    "secondary_instance, user_comment, secure from user_queue_tables");
const QString kQueueView = QStringLiteral(
    "select name, queue_table, queue_type, max_retries, retry_delay, retention, trim(enqueue_enabled), trim(dequeue_enabled), "
    "user_comment from user_queues where name not like 'AQ$%' order by name");
const QString kSubscriberView = QStringLiteral(
    "select queue_name, consumer_name, address, protocol, transformation, rule, delivery_mode, queue_to_queue "
    "from user_queue_subscribers order by consumer_name");


} // namespace

class tst_EngineQueues : public QObject
{
    Q_OBJECT
private slots:
    void queue_tables_data()
    {
        StatementRowColumns();
        QTest::newRow("needs EXECUTE on DBMS_AQADM")
            << QStringList() << QStringList{kRawTable} << "ORA-06550" << kTableView << QString();
        QTest::newRow("RAW payload with the defaults")
            << kGrantAq << QStringList{kRawTable} << QString() << kTableView
            << "QT|RAW||ENQUEUE_TIME|SINGLE|NONE|10.0.0|0|0||NO";
        QTest::newRow("object payload and every option")
            << kGrantAq
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'demo.qt', queue_payload_type => 'msg_t', "
                                 "sort_list => 'priority, enq_time', multiple_consumers => true, "
                                 "message_grouping => dbms_aqadm.transactional, comment => 'orders', primary_instance => 1, "
                                 "secondary_instance => 2, compatible => '8.1', secure => true);")}
            << QString() << kTableView
            << "QT|OBJECT|DEMO.MSG_T|PRIORITY, ENQUEUE_TIME|MULTIPLE|TRANSACTIONAL|8.1.3|1|2|orders|YES";
        QTest::newRow("its table, AQ$ view and exception queue")
            << kGrantAq << QStringList{kRawTable} << QString()
            << "select object_name, object_type from user_objects where object_name like '%QT%' order by 1"
            << "AQ$QT|VIEW\nAQ$_QT_E|QUEUE\nQT|TABLE";
        QTest::newRow("the exception queue in QUEUES")
            << kGrantAq << QStringList{kRawTable} << QString()
            << "select name, queue_table, queue_type, max_retries, trim(enqueue_enabled), trim(dequeue_enabled) from user_queues"
            << "AQ$_QT_E|QT|EXCEPTION_QUEUE|0|NO|NO";
        QTest::newRow("the table holds Oracle's columns and reads through the view")
            << kGrantAq << QStringList{kMultiTable} << QString()
            << "select count(*), max(consumer_name) from aq$qt" << "0|";
        QTest::newRow("the payload column is of the payload type")
            << kGrantAq << QStringList{kMultiTable} << QString()
            << "select data_type from user_tab_columns where table_name = 'QT' and column_name = 'USER_DATA'" << "MSG_T";
        QTest::newRow("storage clause given to its table")
            << QStringList{"grant execute on dbms_aqadm to demo", "create tablespace qts datafile 'qts.dbf' size 10m",
                           "alter user demo quota unlimited on qts"}
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'QT', queue_payload_type => 'RAW', "
                                 "storage_clause => 'tablespace qts storage (initial 64k)');")}
            << QString() << "select tablespace_name from user_tables where table_name = 'QT'" << "QTS";
        QTest::newRow("bad storage clause leaves nothing")
            << kGrantAq
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'QT', queue_payload_type => 'RAW', "
                                 "storage_clause => 'no such clause');")}
            << "ORA-00933" << "select count(*) from user_objects where object_name like '%QT%'" << "0";
        QTest::newRow("unknown payload type")
            << kGrantAq
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'QT', queue_payload_type => 'NOSUCH_T');")}
            << "ORA-00902" << "select count(*) from user_objects where object_name like '%QT%'" << "0";
        QTest::newRow("bad sort list")
            << kGrantAq
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'QT', queue_payload_type => 'RAW', "
                                 "sort_list => 'corrid');")}
            << "ORA-24004" << kTableView << QString();
        QTest::newRow("created twice") << kGrantAq << QStringList{kRawTable, kRawTable} << "ORA-24001"
                                       << "select count(*) from user_queue_tables" << "1";
        QTest::newRow("name of a table")
            << kGrantAq
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'EMP', queue_payload_type => 'RAW');")}
            << "ORA-00955" << kTableView << QString();
        QTest::newRow("another schema needs MANAGE ANY QUEUE")
            << kGrantAq
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'SYSTEM.QT', queue_payload_type => 'RAW');")}
            << "ORA-01031" << "select count(*) from all_queue_tables" << "0";
        QTest::newRow("another schema with the AQ administrator role")
            << QStringList{"grant aq_administrator_role to demo"}
            << QStringList{Block("  dbms_aqadm.create_queue_table(queue_table => 'SYSTEM.QT', queue_payload_type => 'RAW');")}
            << QString() << "select owner, queue_table from all_queue_tables" << "SYSTEM|QT";
        QTest::newRow("the table cannot be dropped alone")
            << kGrantAq << QStringList{kRawTable, "drop table qt"} << "ORA-24005"
            << "select count(*) from user_queue_tables" << "1";
        QTest::newRow("dropped with its exception queue only")
            << kGrantAq << QStringList{kRawTable, Block("  dbms_aqadm.drop_queue_table(queue_table => 'QT');")} << QString()
            << "select count(*) from user_objects where object_name like '%QT%'" << "0";
        QTest::newRow("dropped while a queue is in it")
            << kGrantAq << QStringList{kRawTable, kQueue, Block("  dbms_aqadm.drop_queue_table(queue_table => 'QT');")}
            << "ORA-24005" << "select object_name from user_objects where object_type = 'QUEUE' order by 1" << "AQ$_QT_E\nQ";
        QTest::newRow("dropped with force, queues started and subscribed")
            << kGrantAq
            << QStringList{kMultiTable, kQueue, kStart, Subscriber("add_subscriber", "'S1', null, null"),
                           Block("  dbms_aqadm.drop_queue_table(queue_table => 'QT', force => true);")}
            << QString()
            << "select (select count(*) from user_objects where object_name like '%QT%' or object_name = 'Q') || '/' || "
               "(select count(*) from user_queues) || '/' || (select count(*) from user_queue_subscribers) from dual"
            << "0/0/0";
        QTest::newRow("drop unknown")
            << kGrantAq << QStringList{Block("  dbms_aqadm.drop_queue_table(queue_table => 'NOSUCH');")} << "ORA-24002"
            << kTableView << QString();
    }
    void queue_tables() { RunStatementRow(kQueueFixture); }

    void queues_data()
    {
        StatementRowColumns();
        QTest::newRow("created with the defaults, stopped")
            << kGrantAq << QStringList{kRawTable, kQueue} << QString() << kQueueView << "Q|QT|NORMAL_QUEUE|5|0|0|NO|NO|";
        QTest::newRow("every option")
            << kGrantAq
            << QStringList{kRawTable, Block("  dbms_aqadm.create_queue(queue_name => 'demo.q', queue_table => 'demo.qt', "
                                            "queue_type => dbms_aqadm.exception_queue, max_retries => 3, retry_delay => 60, "
                                            "retention_time => dbms_aqadm.infinite, dependency_tracking => true, "
                                            "comment => 'errors', auto_commit => false);")}
            << QString() << kQueueView << "Q|QT|EXCEPTION_QUEUE|3|60|FOREVER|NO|NO|errors";
        QTest::newRow("an object of type QUEUE with its QID")
            << kGrantAq << QStringList{kRawTable, kQueue} << QString()
            << "select count(*) from user_objects o join user_queues q on q.qid = o.object_id where o.object_name = 'Q' "
               "and o.object_type = 'QUEUE'"
            << "1";
        QTest::newRow("started")
            << kGrantAq << QStringList{kRawTable, kQueue, kStart} << QString() << kQueueView << "Q|QT|NORMAL_QUEUE|5|0|0|YES|YES|";
        QTest::newRow("started for enqueue only")
            << kGrantAq
            << QStringList{kRawTable, kQueue, Block("  dbms_aqadm.start_queue(queue_name => 'Q', enqueue => true, dequeue => false);")}
            << QString() << kQueueView << "Q|QT|NORMAL_QUEUE|5|0|0|YES|NO|";
        QTest::newRow("stopped for dequeue only")
            << kGrantAq
            << QStringList{kRawTable, kQueue, kStart, Block("  dbms_aqadm.stop_queue(queue_name => 'Q', enqueue => false);")}
            << QString() << kQueueView << "Q|QT|NORMAL_QUEUE|5|0|0|YES|NO|";
        QTest::newRow("an exception queue takes no enqueues")
            << kGrantAq << QStringList{kRawTable, Block("  dbms_aqadm.start_queue(queue_name => 'AQ$_QT_E');")} << QString()
            << "select trim(enqueue_enabled), trim(dequeue_enabled) from user_queues" << "NO|YES";
        QTest::newRow("altered; NULL keeps a setting")
            << kGrantAq
            << QStringList{kRawTable, kQueue,
                           Block("  dbms_aqadm.alter_queue(queue_name => 'Q', max_retries => 7, retention_time => 3600, "
                                 "comment => 'changed');")}
            << QString() << kQueueView << "Q|QT|NORMAL_QUEUE|7|0|3600|NO|NO|changed";
        QTest::newRow("missing queue table")
            << kGrantAq << QStringList{kQueue} << "ORA-24002" << kQueueView << QString();
        QTest::newRow("created twice")
            << kGrantAq << QStringList{kRawTable, kQueue, kQueue} << "ORA-24006" << "select count(*) from user_queues" << "2";
        QTest::newRow("name of a table")
            << kGrantAq << QStringList{kRawTable, Block("  dbms_aqadm.create_queue(queue_name => 'EMP', queue_table => 'QT');")}
            << "ORA-00955" << kQueueView << QString();
        QTest::newRow("queue and table in different schemas")
            << kGrantAq
            << QStringList{kRawTable, Block("  dbms_aqadm.create_queue(queue_name => 'Q', queue_table => 'SYSTEM.QT');")}
            << "ORA-24037" << kQueueView << QString();
        QTest::newRow("negative retry delay")
            << kGrantAq
            << QStringList{kRawTable, Block("  dbms_aqadm.create_queue(queue_name => 'Q', queue_table => 'QT', retry_delay => -5);")}
            << "ORA-06502" << kQueueView << QString();
        QTest::newRow("started when unknown")
            << kGrantAq << QStringList{kRawTable, kStart} << "ORA-24010" << kQueueView << QString();
        QTest::newRow("dropped while started")
            << kGrantAq << QStringList{kRawTable, kQueue, kStart, Block("  dbms_aqadm.drop_queue(queue_name => 'Q');")}
            << "ORA-24011" << "select count(*) from user_queues where name = 'Q'" << "1";
        QTest::newRow("stopped and dropped")
            << kGrantAq
            << QStringList{kRawTable, kQueue, kStart,
                           Block("  dbms_aqadm.stop_queue(queue_name => 'Q');\n  dbms_aqadm.drop_queue(queue_name => 'Q');")}
            << QString() << "select count(*) from user_objects where object_name = 'Q'" << "0";
        QTest::newRow("a quoted name, as the queue browser drops it")
            << kGrantAq
            << QStringList{kRawTable, Block("  dbms_aqadm.create_queue(queue_name => '\"My q\"', queue_table => 'QT');"),
                           Block("  dbms_aqadm.drop_queue(queue_name => 'DEMO.\"My q\"', auto_commit => true);")}
            << QString() << "select count(*) from user_queues where queue_type = 'NORMAL_QUEUE'" << "0";
        QTest::newRow("DBMS_AQ is not there")
            << kGrantAq << QStringList{kRawTable, kQueue, kStart, Block("  dbms_aq.purge_queue_table('QT', null, null);")}
            << "ORA-06550" << "select count(*) from qt" << "0";
    }
    void queues() { RunStatementRow(kQueueFixture); }

    void subscribers_data()
    {
        StatementRowColumns();
        QTest::newRow("two subscribers")
            << kGrantAq
            << QStringList{kMultiTable, kQueue,
                           Block("  dbms_aqadm.add_subscriber(queue_name => 'DEMO.Q', subscriber => aq$_agent('sub_b', '', 0), "
                                 "rule => null, transformation => '', queue_to_queue => false, "
                                 "delivery_mode => dbms_aqadm.PERSISTENT);"),
                           Block("  dbms_aqadm.add_subscriber(queue_name => 'Q', subscriber => sys.aq$_agent('SUB_A', 'DEMO.OTHER_Q', 1), "
                                 "rule => 'priority > 2', queue_to_queue => true, delivery_mode => dbms_aqadm.buffered);")}
            << QString() << kSubscriberView
            << "Q|SUB_A|DEMO.OTHER_Q|1||priority > 2|BUFFERED|TRUE\nQ|SUB_B||0|||PERSISTENT|FALSE";
        QTest::newRow("a single-consumer queue takes none")
            << kGrantAq << QStringList{kRawTable, kQueue, Subscriber("add_subscriber", "'S1', null, null")} << "ORA-24039"
            << kSubscriberView << QString();
        QTest::newRow("added twice")
            << kGrantAq
            << QStringList{kMultiTable, kQueue, Subscriber("add_subscriber", "'S1', null, null"),
                           Subscriber("add_subscriber", "'s1', null, 0")}
            << "ORA-24034" << "select count(*) from user_queue_subscribers" << "1";
        QTest::newRow("no name and no address")
            << kGrantAq << QStringList{kMultiTable, kQueue, Subscriber("add_subscriber", "null, null, null")} << "ORA-24031"
            << kSubscriberView << QString();
        QTest::newRow("removed")
            << kGrantAq
            << QStringList{kMultiTable, kQueue, Subscriber("add_subscriber", "'S1', null, null"),
                           Subscriber("add_subscriber", "'S2', null, null"), Subscriber("remove_subscriber", "'S1', null, null")}
            << QString() << "select consumer_name from user_queue_subscribers" << "S2";
        QTest::newRow("removed when none")
            << kGrantAq << QStringList{kMultiTable, kQueue, Subscriber("remove_subscriber", "'S1', null, null")} << "ORA-24035"
            << kSubscriberView << QString();
        QTest::newRow("go with their queue")
            << kGrantAq
            << QStringList{kMultiTable, kQueue, Subscriber("add_subscriber", "'S1', null, null"),
                           Block("  dbms_aqadm.drop_queue(queue_name => 'Q');")}
            << QString() << "select count(*) from user_queue_subscribers" << "0";
    }
    void subscribers() { RunStatementRow(kQueueFixture); }

    // DROP USER .. CASCADE takes the user's queue tables, queues and subscribers with it.
    void dropped_with_their_owner()
    {
        auto system = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, {"create user qu identified by qu quota unlimited on users",
                                      Block("  dbms_aqadm.create_queue_table('QU.QT', 'RAW', multiple_consumers => true);\n"
                                            "  dbms_aqadm.create_queue('QU.Q', 'QU.QT');\n"
                                            "  dbms_aqadm.start_queue('QU.Q');\n"
                                            "  dbms_aqadm.add_subscriber('QU.Q', sys.aq$_agent('S', null, null));"),
                                      "drop user qu cascade"}),
                 QString());
        QCOMPARE(QueryText(*system, "select (select count(*) from dba_queue_tables) || '/' || (select count(*) from dba_queues) "
                                    "|| '/' || (select count(*) from dba_queue_subscribers) || '/' || "
                                    "(select count(*) from dba_objects where owner = 'QU') from dual"),
                 QString("0/0/0/0"));
    }

    // AUTO_COMMIT TRUE commits the caller's open transaction with the queue; FALSE makes the
    // queue part of it, seen by others after COMMIT and gone after ROLLBACK.
    void auto_commit()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, kGrantAq), QString());
        QCOMPARE(FirstError(*demo, {kRawTable, "insert into dept (deptno, dname) values (77, 'QUEUES')"}), QString());
        QCOMPARE(FirstError(*demo, {kQueue}), QString());
        QCOMPARE(QueryText(*system, "select count(*) from demo.dept where deptno = 77"), QString("1"));
        QCOMPARE(QueryText(*system, "select name from dba_queues where owner = 'DEMO' and queue_type = 'NORMAL_QUEUE'"),
                 QString("Q"));

        const QString second = Block("  dbms_aqadm.create_queue(queue_name => 'Q2', queue_table => 'QT', auto_commit => false);");
        QCOMPARE(FirstError(*demo, {second}), QString());
        QVERIFY(demo->InTransaction());
        QCOMPARE(QueryText(*demo, "select count(*) from user_queues where name = 'Q2'"), QString("1"));
        QCOMPARE(QueryText(*system, "select count(*) from dba_queues where name = 'Q2'"), QString("0"));
        demo->Rollback();
        QCOMPARE(QueryText(*demo, "select count(*) from user_objects where object_name = 'Q2'"), QString("0"));
        QCOMPARE(FirstError(*demo, {second, "commit"}), QString());
        QCOMPARE(QueryText(*system, "select count(*) from dba_queues where name = 'Q2'"), QString("1"));
    }

    // The default grants: the AQ administrator role, granted to DBA, and EXECUTE on DBMS_AQADM
    // to the role and DBA, not to PUBLIC.
    void privileges_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");
        QTest::newRow("the role") << "select role from dba_roles where role like 'AQ%'" << "AQ_ADMINISTRATOR_ROLE";
        QTest::newRow("granted to DBA") << "select grantee from dba_role_privs where granted_role = 'AQ_ADMINISTRATOR_ROLE'"
                                        << "DBA";
        QTest::newRow("its system privileges")
            << "select privilege || ':' || admin_option from dba_sys_privs where grantee = 'AQ_ADMINISTRATOR_ROLE' order by 1"
            << "DEQUEUE ANY QUEUE:YES\nENQUEUE ANY QUEUE:YES\nMANAGE ANY QUEUE:YES";
        QTest::newRow("EXECUTE on DBMS_AQADM")
            << "select grantee from dba_tab_privs where table_name = 'DBMS_AQADM' and privilege = 'EXECUTE' order by 1"
            << "AQ_ADMINISTRATOR_ROLE\nDBA";
    }
    void privileges()
    {
        QFETCH(QString, query);
        QFETCH(QString, rows);
        auto system = TSession::Logon(TDatabase::OpenMemory(), QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*system, query), rows);
    }

    // The block the new-queue dialog builds, and the blocks the queue-table and queue scripts are
    // written as: each runs, and the objects made again from the scripts show as before.
    void generated_blocks_run_again()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*demo, kQueueFixture), QString());
        QCOMPARE(FirstError(*system, kGrantAq), QString());
        QCOMPARE(FirstError(*demo, {Block("  dbms_aqadm.create_queue_table(queue_table => 'QT', queue_payload_type => 'MSG_T', "
                                          "comment => 'Orders table', message_grouping => dbms_aqadm.transactional, "
                                          "secondary_instance => 2);"),
                                    Block("  dbms_aqadm.create_queue_table(queue_table => 'MQT', queue_payload_type => 'MSG_T', "
                                          "multiple_consumers => true);")}),
                 QString());
        // the dialog's block: no max_retries line, the delay and retention as typed
        const QString dialog = QStringLiteral(
            "begin\n"
            "  dbms_aqadm.create_queue (\n"
            "    queue_name => '%1'\n"
            "   ,queue_table => '%2'\n"
            "   ,queue_type => dbms_aqadm.normal_queue\n"
            "   ,retry_delay => 0\n"
            "   ,retention_time => 0\n"
            "   ,dependency_tracking => true\n"
            "   ,comment => 'Orders'\n"
            "   ,auto_commit => true);\n"
            "\n"
            "  dbms_aqadm.start_queue (\n"
            "    queue_name => '%1'\n"
            "   ,enqueue => true\n"
            "   ,dequeue => false);\n"
            "end;");
        QCOMPARE(FirstError(*demo, {dialog.arg("ORDERS_Q", "QT"), dialog.arg("MQ", "MQT")}), QString());
        QCOMPARE(FirstError(*demo, {Block("  dbms_aqadm.add_subscriber(queue_name => 'MQ', "
                                          "subscriber => sys.aq$_agent('BILLING', null, null));\n"
                                          "  dbms_aqadm.add_subscriber(queue_name => 'MQ', "
                                          "subscriber => sys.aq$_agent('SHIPPING', 'DEMO.SHIP_Q', 0), queue_to_queue => true);")}),
                 QString());

        // the queue table's script from its information row
        const QString tableInfo = QStringLiteral(
            "select queue_table, object_type, primary_instance, secondary_instance, compatible, message_grouping, user_comment, "
            "decode(ltrim(rtrim(secure)), 'YES', 'true', 'false') secure from all_queue_tables where owner = 'DEMO' "
            "and queue_table = 'QT'");
        const QString tableRow = QueryText(*demo, tableInfo);
        const QStringList t = tableRow.split(QLatin1Char('|'));
        QCOMPARE(t.size(), 8);
        const QString tableScript = QStringLiteral(
                                        "begin\n"
                                        "  dbms_aqadm.create_queue_table (\n"
                                        "    queue_table => 'DEMO.%1'\n"
                                        "   ,queue_payload_type => '%2'\n"
                                        "   ,message_grouping => dbms_aqadm.%6\n"
                                        "   ,comment => '%7'\n"
                                        "   ,primary_instance => %3\n"
                                        "   ,secondary_instance => %4\n"
                                        "   ,compatible => '%5'\n"
                                        "   ,secure => %8);\n"
                                        "end;")
                                        .arg(t[0], t[1], t[2], t[3], t[4], t[5].toLower(), t[6], t[7]);

        // a queue's script from its information row and subscribers
        const QString queueInfo = QStringLiteral(
            "select queue_table, queue_type, max_retries, retry_delay, retention, user_comment, "
            "decode(ltrim(rtrim(enqueue_enabled)), 'YES', 'true', 'false') enqueue_enabled, "
            "decode(ltrim(rtrim(dequeue_enabled)), 'YES', 'true', 'false') dequeue_enabled from all_queues "
            "where owner = 'DEMO' and name = :1");
        const QString subscriberInfo = QStringLiteral(
            "select consumer_name, address, protocol, transformation, queue_to_queue, delivery_mode from all_queue_subscribers "
            "where owner = 'DEMO' and queue_name = :1 order by consumer_name");
        const auto queueScript = [&](const QString &name) {
            const QStringList q = QueryText(*demo, queueInfo, {name}).split(QLatin1Char('|'));
            if (q.size() != 8) {
                return QString();
            }
            QString script = QStringLiteral(
                                 "begin\n"
                                 "  dbms_aqadm.create_queue (\n"
                                 "    queue_name => 'DEMO.%9'\n"
                                 "   ,queue_table => 'DEMO.%1'\n"
                                 "   ,queue_type => dbms_aqadm.%2\n"
                                 "   ,max_retries => %3\n"
                                 "   ,retry_delay => %4\n"
                                 "   ,retention_time => %5\n"
                                 "   ,comment => '%6');\n"
                                 "\n"
                                 "  dbms_aqadm.start_queue (\n"
                                 "    queue_name => 'DEMO.%9'\n"
                                 "   ,enqueue => %7\n"
                                 "   ,dequeue => %8);\n")
                                 .arg(q[0], q[1].toLower(), q[2], q[3], q[4], q[5], q[6], q[7], name);
            const QString subscribers = QueryText(*demo, subscriberInfo, {name});
            for (const QString &line : subscribers.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
                const QStringList s = line.split(QLatin1Char('|'));
                script += QStringLiteral(
                              "\n"
                              "  dbms_aqadm.add_subscriber(\n"
                              "    queue_name => 'DEMO.%7'\n"
                              "   ,subscriber => aq$_agent('%1', '%2', %3)\n"
                              "   ,rule => null\n"
                              "   ,transformation => '%4'\n"
                              "   ,queue_to_queue => %5\n"
                              "   ,delivery_mode => dbms_aqadm.%6);\n")
                              .arg(s.value(0), s.value(1), s.value(2), s.value(3), s.value(4).toLower(), s.value(5), name);
            }
            return script + QStringLiteral("end;");
        };
        const QString ordersRow = QueryText(*demo, queueInfo, {"ORDERS_Q"});
        const QString ordersScript = queueScript("ORDERS_Q");
        const QString mqRow = QueryText(*demo, queueInfo, {"MQ"});
        const QString mqSubscribers = QueryText(*demo, subscriberInfo, {"MQ"});
        const QString mqScript = queueScript("MQ");
        QCOMPARE(ordersRow, QString("QT|NORMAL_QUEUE|5|0|0|Orders|true|false"));
        QCOMPARE(mqSubscribers, QString("BILLING||0||FALSE|PERSISTENT\nSHIPPING|DEMO.SHIP_Q|0||TRUE|PERSISTENT"));

        // the single-consumer table and its queue made again from their scripts
        QCOMPARE(FirstError(*demo, {Block("  dbms_aqadm.drop_queue_table(queue_table => 'QT', force => true);")}), QString());
        QCOMPARE(QueryText(*demo, "select count(*) from user_objects where object_name in ('QT', 'AQ$QT', 'AQ$_QT_E', 'ORDERS_Q')"),
                 QString("0"));
        QCOMPARE(FirstError(*demo, {tableScript, ordersScript}), QString());
        QCOMPARE(QueryText(*demo, tableInfo), tableRow);
        QCOMPARE(QueryText(*demo, queueInfo, {"ORDERS_Q"}), ordersRow);

        // the multi-consumer queue made again with its subscribers
        QCOMPARE(FirstError(*demo, {Block("  dbms_aqadm.stop_queue(queue_name => 'MQ');\n  dbms_aqadm.drop_queue(queue_name => 'MQ');")}),
                 QString());
        QCOMPARE(QueryText(*demo, subscriberInfo, {"MQ"}), QString());
        QCOMPARE(FirstError(*demo, {mqScript}), QString());
        QCOMPARE(QueryText(*demo, queueInfo, {"MQ"}), mqRow);
        QCOMPARE(QueryText(*demo, subscriberInfo, {"MQ"}), mqSubscribers);
    }
};

BRENVO_TEST(tst_EngineQueues)
#include "tst_EngineQueues.moc"
