#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace engine;
using namespace enginetest;

namespace
{


} // namespace

// The performance, NLS and dictionary views read by DBA scripts: their columns and the rows that
// follow the engine's state.
class tst_StateViews : public QObject
{
    Q_OBJECT
private slots:
    void views_have_oracles_columns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("columns");
        QTest::newRow("v$sql")
            << "V$SQL"
            << "SQL_TEXT SQL_FULLTEXT SQL_ID SHARABLE_MEM PERSISTENT_MEM RUNTIME_MEM SORTS "
               "LOADED_VERSIONS OPEN_VERSIONS USERS_OPENING FETCHES EXECUTIONS PX_SERVERS_EXECUTIONS "
               "END_OF_FETCH_COUNT USERS_EXECUTING LOADS FIRST_LOAD_TIME INVALIDATIONS PARSE_CALLS "
               "DISK_READS DIRECT_WRITES DIRECT_READS BUFFER_GETS APPLICATION_WAIT_TIME "
               "CONCURRENCY_WAIT_TIME CLUSTER_WAIT_TIME USER_IO_WAIT_TIME PLSQL_EXEC_TIME "
               "JAVA_EXEC_TIME ROWS_PROCESSED COMMAND_TYPE OPTIMIZER_MODE OPTIMIZER_COST "
               "OPTIMIZER_ENV OPTIMIZER_ENV_HASH_VALUE PARSING_USER_ID PARSING_SCHEMA_ID "
               "PARSING_SCHEMA_NAME KEPT_VERSIONS ADDRESS TYPE_CHK_HEAP HASH_VALUE OLD_HASH_VALUE "
               "PLAN_HASH_VALUE FULL_PLAN_HASH_VALUE CHILD_NUMBER SERVICE SERVICE_HASH MODULE "
               "MODULE_HASH ACTION ACTION_HASH SERIALIZABLE_ABORTS OUTLINE_CATEGORY CPU_TIME "
               "ELAPSED_TIME OUTLINE_SID CHILD_ADDRESS SQLTYPE REMOTE OBJECT_STATUS "
               "LITERAL_HASH_VALUE LAST_LOAD_TIME IS_OBSOLETE IS_BIND_SENSITIVE IS_BIND_AWARE "
               "IS_SHAREABLE CHILD_LATCH SQL_PROFILE SQL_PATCH SQL_PLAN_BASELINE PROGRAM_ID "
               "PROGRAM_LINE# EXACT_MATCHING_SIGNATURE FORCE_MATCHING_SIGNATURE LAST_ACTIVE_TIME "
               "BIND_DATA TYPECHECK_MEM IO_CELL_OFFLOAD_ELIGIBLE_BYTES IO_INTERCONNECT_BYTES "
               "PHYSICAL_READ_REQUESTS PHYSICAL_READ_BYTES PHYSICAL_WRITE_REQUESTS "
               "PHYSICAL_WRITE_BYTES OPTIMIZED_PHY_READ_REQUESTS LOCKED_TOTAL PINNED_TOTAL "
               "IO_CELL_UNCOMPRESSED_BYTES IO_CELL_OFFLOAD_RETURNED_BYTES CON_ID IS_REOPTIMIZABLE "
               "IS_RESOLVED_ADAPTIVE_PLAN IM_SCANS IM_SCAN_BYTES_UNCOMPRESSED IM_SCAN_BYTES_INMEMORY "
               "DDL_NO_INVALIDATE IS_ROLLING_INVALID IS_ROLLING_REFRESH_INVALID RESULT_CACHE "
               "SQL_QUARANTINE AVOIDED_EXECUTIONS";
        QTest::newRow("v$sql_plan")
            << "V$SQL_PLAN"
            << "ADDRESS HASH_VALUE SQL_ID PLAN_HASH_VALUE FULL_PLAN_HASH_VALUE CHILD_ADDRESS "
               "CHILD_NUMBER TIMESTAMP OPERATION OPTIONS OBJECT_NODE OBJECT# OBJECT_OWNER "
               "OBJECT_NAME OBJECT_ALIAS OBJECT_TYPE OPTIMIZER ID PARENT_ID DEPTH POSITION "
               "SEARCH_COLUMNS COST CARDINALITY BYTES OTHER_TAG PARTITION_START PARTITION_STOP "
               "PARTITION_ID OTHER DISTRIBUTION CPU_COST IO_COST TEMP_SPACE ACCESS_PREDICATES "
               "FILTER_PREDICATES PROJECTION TIME QBLOCK_NAME REMARKS OTHER_XML CON_ID";
        QTest::newRow("v$sql_bind_capture")
            << "V$SQL_BIND_CAPTURE"
            << "ADDRESS HASH_VALUE SQL_ID CHILD_ADDRESS CHILD_NUMBER NAME POSITION DUP_POSITION "
               "DATATYPE DATATYPE_STRING CHARACTER_SID PRECISION SCALE MAX_LENGTH WAS_CAPTURED "
               "LAST_CAPTURED VALUE_STRING VALUE_ANYDATA CON_ID";
        QTest::newRow("v$session_wait")
            << "V$SESSION_WAIT"
            << "SID SEQ# EVENT P1TEXT P1 P1RAW P2TEXT P2 P2RAW P3TEXT P3 P3RAW "
               "WAIT_CLASS_ID WAIT_CLASS# WAIT_CLASS WAIT_TIME SECONDS_IN_WAIT STATE "
               "WAIT_TIME_MICRO TIME_REMAINING_MICRO TIME_SINCE_LAST_WAIT_MICRO CON_ID";
        QTest::newRow("v$event_name")
            << "V$EVENT_NAME"
            << "EVENT# EVENT_ID NAME PARAMETER1 PARAMETER2 PARAMETER3 WAIT_CLASS_ID WAIT_CLASS# "
               "WAIT_CLASS DISPLAY_NAME CON_ID";
        QTest::newRow("v$transaction")
            << "V$TRANSACTION"
            << "ADDR XIDUSN XIDSLOT XIDSQN UBAFIL UBABLK UBASQN UBAREC STATUS START_TIME "
               "START_SCNB START_SCNW START_UEXT START_UBAFIL START_UBABLK START_UBASQN "
               "START_UBAREC SES_ADDR FLAG SPACE RECURSIVE NOUNDO PTX NAME PRV_XIDUSN PRV_XIDSLT "
               "PRV_XIDSQN PTX_XIDUSN PTX_XIDSLT PTX_XIDSQN DSCN-B DSCN-W USED_UBLK USED_UREC "
               "LOG_IO PHY_IO CR_GET CR_CHANGE START_DATE DSCN_BASE DSCN_WRAP START_SCN "
               "DEPENDENT_SCN XID PRV_XID PTX_XID CON_ID";
        QTest::newRow("v$locked_object")
            << "V$LOCKED_OBJECT"
            << "XIDUSN XIDSLOT XIDSQN OBJECT_ID SESSION_ID ORACLE_USERNAME OS_USER_NAME PROCESS "
               "LOCKED_MODE CON_ID";
        QTest::newRow("v$sysstat") << "V$SYSSTAT" << "STATISTIC# NAME CLASS VALUE STAT_ID CON_ID";
        QTest::newRow("v$timezone_names") << "V$TIMEZONE_NAMES" << "TZNAME TZABBREV CON_ID";
        QTest::newRow("v$datafile")
            << "V$DATAFILE"
            << "FILE# CREATION_CHANGE# CREATION_TIME TS# RFILE# STATUS ENABLED CHECKPOINT_CHANGE# "
               "CHECKPOINT_TIME UNRECOVERABLE_CHANGE# UNRECOVERABLE_TIME LAST_CHANGE# LAST_TIME "
               "OFFLINE_CHANGE# ONLINE_CHANGE# ONLINE_TIME BYTES BLOCKS CREATE_BYTES BLOCK_SIZE "
               "NAME PLUGGED_IN BLOCK1_OFFSET AUX_NAME FIRST_NONLOGGED_SCN FIRST_NONLOGGED_TIME "
               "FOREIGN_DBID FOREIGN_CREATION_CHANGE# FOREIGN_CREATION_TIME PLUGGED_READONLY "
               "PLUGIN_CHANGE# PLUGIN_RESETLOGS_CHANGE# PLUGIN_RESETLOGS_TIME CON_ID";
        QTest::newRow("v$tempfile")
            << "V$TEMPFILE"
            << "FILE# CREATION_CHANGE# CREATION_TIME TS# RFILE# STATUS ENABLED BYTES BLOCKS "
               "CREATE_BYTES BLOCK_SIZE NAME CON_ID";
        QTest::newRow("v$controlfile")
            << "V$CONTROLFILE" << "STATUS NAME IS_RECOVERY_DEST_FILE BLOCK_SIZE FILE_SIZE_BLKS CON_ID";
        QTest::newRow("v$bgprocess") << "V$BGPROCESS" << "PADDR PSERIAL# NAME DESCRIPTION ERROR CON_ID";
        QTest::newRow("nls_session_parameters") << "NLS_SESSION_PARAMETERS" << "PARAMETER VALUE";
        QTest::newRow("nls_database_parameters") << "NLS_DATABASE_PARAMETERS" << "PARAMETER VALUE";
        QTest::newRow("nls_instance_parameters") << "NLS_INSTANCE_PARAMETERS" << "PARAMETER VALUE";
        QTest::newRow("database_properties")
            << "DATABASE_PROPERTIES" << "PROPERTY_NAME PROPERTY_VALUE DESCRIPTION";
        QTest::newRow("global_name") << "GLOBAL_NAME" << "GLOBAL_NAME";
        QTest::newRow("dictionary") << "DICTIONARY" << "TABLE_NAME COMMENTS";
        QTest::newRow("dict") << "DICT" << "TABLE_NAME COMMENTS";
        QTest::newRow("dict_columns") << "DICT_COLUMNS" << "TABLE_NAME COLUMN_NAME COMMENTS";
        QTest::newRow("product_component_version")
            << "PRODUCT_COMPONENT_VERSION" << "PRODUCT VERSION VERSION_FULL STATUS";
        QTest::newRow("role_sys_privs")
            << "ROLE_SYS_PRIVS" << "ROLE PRIVILEGE ADMIN_OPTION COMMON INHERITED";
        QTest::newRow("role_tab_privs")
            << "ROLE_TAB_PRIVS"
            << "ROLE OWNER TABLE_NAME COLUMN_NAME PRIVILEGE GRANTABLE COMMON INHERITED";
    }
    void views_have_oracles_columns()
    {
        QFETCH(QString, view);
        QFETCH(QString, columns);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto stmt = system->Prepare(QStringLiteral("select * from %1").arg(view));
        stmt->Execute();
        while (stmt->Next()) {
        }
        QStringList names;
        for (const TColumnInfo &c : stmt->Columns()) {
            names << c.Name;
        }
        QCOMPARE(names.join(QLatin1Char(' ')), columns);
    }

    void statement_run_twice_shows_in_v_sql_with_its_plan()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QString sql = QStringLiteral("select ename from emp where empno = 7100");
        demo->Execute(sql);
        demo->Execute(sql);
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select executions, child_number, parsing_schema_name "
                                          "from v$sql where sql_text = :1"),
                           {sql}),
                 QStringLiteral("2|0|DEMO"));
        // Its plan: the statement line, then the access to EMP by its key.
        const QString plan = QueryText(
            *system,
            QStringLiteral("select p.id, p.operation, p.object_name from v$sql_plan p join v$sql s "
                           "on s.sql_id = p.sql_id and s.child_number = p.child_number "
                           "where s.sql_text = :1 order by p.id"),
            {sql});
        QVERIFY2(plan.startsWith(QLatin1String("0|SELECT STATEMENT|\n")), qPrintable(plan));
        QVERIFY2(plan.contains(QLatin1String("|EMP")) || plan.contains(QLatin1String("|PK_EMP")),
                 qPrintable(plan));
        // DDL has no plan.
        demo->Execute(QStringLiteral("create table plan_less(n number)"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from v$sql_plan p join v$sql s on "
                                          "s.sql_id = p.sql_id where s.sql_text like 'create table plan_less%'")),
                 QStringLiteral("0"));
    }

    void binds_of_a_statement_show_in_v_sql_bind_capture()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        const QString sql = QStringLiteral(
            "select ename from emp where deptno = :dept and job = ':not_a_bind' or sal > :dept");
        QueryText(*demo, sql, {20});
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select b.name, b.position, b.dup_position from "
                                          "v$sql_bind_capture b join v$sql s on s.sql_id = b.sql_id "
                                          "where s.sql_text = :1 order by b.position"),
                           {sql}),
                 QStringLiteral(":DEPT|1|\n:DEPT|2|1"));
    }

    void open_transaction_shows_with_its_table()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$transaction")),
                 QStringLiteral("0"));
        QCOMPARE(demo->Execute(QStringLiteral("update emp set sal = sal + 1 where empno = 7100")), 1LL);
        const QString sid = QString::number(demo->SessionId());
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select t.status, count(*) from v$transaction t join "
                                          "v$session s on s.taddr = rawtohex(t.addr) and s.saddr = t.ses_addr "
                                          "where s.sid = %1 group by t.status").arg(sid)),
                 QStringLiteral("ACTIVE|1"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select o.owner, o.object_name, l.oracle_username, l.locked_mode "
                                          "from v$locked_object l join dba_objects o on o.object_id = l.object_id "
                                          "where l.session_id = %1").arg(sid)),
                 QStringLiteral("DEMO|EMP|DEMO|3"));
        // The transaction ids agree with V$LOCK's TX row.
        QCOMPARE(QueryText(*system,
                           QStringLiteral("select count(*) from v$transaction t, v$lock k where k.type = 'TX' "
                                          "and k.sid = %1 and k.id1 = t.xidusn * 65536 + t.xidslot "
                                          "and k.id2 = t.xidsqn").arg(sid)),
                 QStringLiteral("1"));
        demo->Commit();
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$transaction")),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$locked_object")),
                 QStringLiteral("0"));
    }

    void nls_views_follow_session_and_database()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        auto demo = DemoSession(db);
        demo->Execute(QStringLiteral("alter session set nls_date_format = 'YYYY-MM-DD HH24:MI'"));
        const QString query = QStringLiteral(
            "select value from nls_session_parameters where parameter = 'NLS_DATE_FORMAT'");
        QCOMPARE(QueryText(*demo, query), QStringLiteral("YYYY-MM-DD HH24:MI"));
        QCOMPARE(QueryText(*system, query), QStringLiteral("DD-MON-RR"));
        // The database keeps its own; the character sets are the database's only.
        QCOMPARE(QueryText(*demo, QStringLiteral("select value from nls_database_parameters where "
                                                 "parameter = 'NLS_DATE_FORMAT'")),
                 QStringLiteral("DD-MON-RR"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select value from nls_database_parameters where "
                                                 "parameter = 'NLS_CHARACTERSET'")),
                 QStringLiteral("AL32UTF8"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from nls_session_parameters where "
                                                 "parameter like '%CHARACTERSET'")),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select property_value from database_properties where "
                                                 "property_name = 'DEFAULT_PERMANENT_TABLESPACE'")),
                 QStringLiteral("USERS"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from global_name")), QStringLiteral("1"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select version_full from product_component_version")),
                 QStringLiteral("19.3.0.0.0"));
    }

    void create_user_shows_masked_in_v_sql()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        system->Execute(QStringLiteral("create user masked_u identified by SecretPw1"));
        QCOMPARE(QueryText(*system, QStringLiteral("select sql_fulltext from v$sql where sql_text "
                                                   "like 'create user masked_u%'")),
                 QStringLiteral("create user masked_u identified by ********"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$sql where "
                                                   "instr(sql_fulltext, 'Secret' || 'Pw1') > 0")),
                 QStringLiteral("0"));
    }

    void new_roles_grants_show_in_role_views()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        system->Execute(QStringLiteral("create role audit_reader"));
        system->Execute(QStringLiteral("grant create view to audit_reader"));
        system->Execute(QStringLiteral("grant select on demo.emp to audit_reader"));
        system->Execute(QStringLiteral("grant insert on demo.emp to audit_reader"));
        QCOMPARE(QueryText(*system, QStringLiteral("select privilege, admin_option from role_sys_privs "
                                                   "where role = 'AUDIT_READER'")),
                 QStringLiteral("CREATE VIEW|NO"));
        QCOMPARE(QueryText(*system, QStringLiteral("select owner, table_name, column_name, privilege "
                                                   "from role_tab_privs where role = 'AUDIT_READER' "
                                                   "order by privilege")),
                 QStringLiteral("DEMO|EMP||INSERT\nDEMO|EMP||SELECT"));
        // A user without the role sees none of its grants.
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from role_sys_privs where role = 'AUDIT_READER'")),
                 QStringLiteral("0"));
        system->Execute(QStringLiteral("grant audit_reader to demo"));
        auto demo2 = DemoSession(db);
        QCOMPARE(QueryText(*demo2, QStringLiteral("select count(*) from role_tab_privs where role = 'AUDIT_READER'")),
                 QStringLiteral("2"));
    }

    void dictionary_lists_views_with_comments()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(QueryText(*demo, QStringLiteral("select comments from dict where table_name = 'USER_TABLES'")),
                 QueryText(*demo, QStringLiteral("select comments from all_tab_comments where owner = 'SYS' "
                                                 "and table_name = 'USER_TABLES'")));
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from dictionary where table_name in "
                                                 "('V$SQL', 'NLS_SESSION_PARAMETERS', 'DICT_COLUMNS', 'DICTIONARY', 'DICT')")),
                 QStringLiteral("5"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from dict_columns where table_name = "
                                                 "'V$TRANSACTION'")),
                 QStringLiteral("47"));
        QCOMPARE(QueryText(*demo, QStringLiteral("select count(*) from (select table_name from dictionary "
                                                 "group by table_name having count(*) > 1)")),
                 QStringLiteral("0"));
    }

    void file_and_wait_views_read_the_database()
    {
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$datafile d join dba_data_files f "
                                                   "on f.file_id = d.file# and f.file_name = d.name and f.bytes = d.bytes")),
                 QueryText(*system, QStringLiteral("select count(*) from dba_data_files")));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$tempfile t join dba_temp_files f "
                                                   "on f.file_id = t.file#")),
                 QueryText(*system, QStringLiteral("select count(*) from dba_temp_files")));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$controlfile where name is not null "
                                                   "and file_size_blks > 0")),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$timezone_names where tzname = 'Europe/London'")),
                 QStringLiteral("1"));
        QCOMPARE(QueryText(*system, QStringLiteral("select w.event from v$session_wait w where w.sid = "
                                                   "sys_context('userenv', 'sid')")),
                 QStringLiteral("SQL*Net message to client"));
        QCOMPARE(QueryText(*system, QStringLiteral("select count(*) from v$event_name where name = "
                                                   "'enq: TX - row lock contention' and parameter2 = 'usn<<16 | slot'")),
                 QStringLiteral("1"));
        system->Execute(QStringLiteral("select count(*) from dual"));
        QVERIFY(QueryText(*system, QStringLiteral("select value from v$sysstat where name = 'execute count'")).toLongLong() > 0);
    }

    // A file written before these views existed gets them when it is opened.
    void older_file_gets_the_views_on_open()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        {
            auto s = SystemSession(TDatabase::OpenFile(path));
            QCOMPARE(RunAll(*s, {"create table keep_me (a number)", "insert into keep_me values (1)", "commit"}), 0);
        }
        {
            // As an older version left it: none of these views nor their synonyms.
            sqlite3 *db = nullptr;
            QCOMPARE(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
            const char *names = "('V_$SQL', 'V$SQL', 'GV_$SQL', 'GV$SQL', 'V_$SESSION_WAIT', 'V$SESSION_WAIT', "
                                "'GV_$SESSION_WAIT', 'GV$SESSION_WAIT', 'NLS_SESSION_PARAMETERS', 'ROLE_SYS_PRIVS', "
                                "'ROLE_TAB_PRIVS', 'DICTIONARY', 'DICT', 'DICT_COLUMNS')";
            sqlite3_stmt *st = nullptr;
            QCOMPARE(sqlite3_prepare_v2(db, QByteArray("SELECT sqlite_name FROM brv_objects WHERE object_type = 'VIEW' AND "
                                                       "object_name IN ") + names, -1, &st, nullptr),
                     SQLITE_OK);
            QStringList drops;
            while (sqlite3_step(st) == SQLITE_ROW) {
                drops << QStringLiteral("DROP VIEW IF EXISTS \"%1\";").arg(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0))));
            }
            sqlite3_finalize(st);
            QCOMPARE(drops.size(), 9);
            // a file made now keeps dictionary views in the catalogue only; an older one stored them
            drops << QStringLiteral("DELETE FROM brv_views WHERE obj_id IN (SELECT obj_id FROM brv_objects WHERE object_name IN %1);")
                         .arg(QLatin1String(names));
            drops << QStringLiteral("DELETE FROM brv_objects WHERE object_name IN %1;").arg(QLatin1String(names));
            QCOMPARE(sqlite3_exec(db, drops.join(QLatin1Char(' ')).toUtf8().constData(), nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        auto s = SystemSession(TDatabase::OpenFile(path));
        QCOMPARE(QueryText(*s, "select a from keep_me"), QStringLiteral("1"));
        QCOMPARE(QueryText(*s, "select case when count(*) > 0 then 'yes' end from v$sql where sql_text like '%keep_me%'"),
                 QStringLiteral("yes"));
        QCOMPARE(QueryText(*s, "select count(*) from v$session_wait where 1 = 0"), QStringLiteral("0"));
        QCOMPARE(QueryText(*s, "select count(*) from gv$sql where 1 = 0"), QStringLiteral("0"));
        QCOMPARE(QueryText(*s, "select value from nls_session_parameters where parameter = 'NLS_DATE_FORMAT'"),
                 QStringLiteral("DD-MON-RR"));
        QCOMPARE(QueryText(*s, "select count(*) from dict where table_name in ('V$SQL', 'ROLE_SYS_PRIVS', 'DICT_COLUMNS')"),
                 QStringLiteral("3"));
        QCOMPARE(QueryText(*s, "select count(*) from role_tab_privs where 1 = 0"), QStringLiteral("0"));
        // an ordinary user reads the public views as before
        QCOMPARE(RunAll(*s, {"create user old_u identified by p", "grant create session to old_u"}), 0);
        auto u = TSession::Logon(TDatabase::OpenFile(path), QStringLiteral("old_u"), QStringLiteral("p"));
        QCOMPARE(QueryText(*u, "select count(*) from nls_session_parameters where parameter = 'NLS_LANGUAGE'"), QStringLiteral("1"));
    }

    void ordinary_user_needs_a_grant_for_v_views()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        int offset = 0;
        QString message;
        QCOMPARE(RunAll(*demo, {QStringLiteral("select count(*) from v$sql")}, &offset, &message), 942);
        QCOMPARE(RunAll(*demo, {QStringLiteral("select count(*) from nls_session_parameters")}), 0);
    }
};

BRENVO_TEST(tst_StateViews)
#include "tst_StateViews.moc"
