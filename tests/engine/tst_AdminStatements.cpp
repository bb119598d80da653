#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

// The list tables of Oracle's scripts, as the scripts write them.
const char *const kChainedRowsTable = "create table CHAINED_ROWS (\n"
                                      "  owner_name         varchar2(128),\n"
                                      "  table_name         varchar2(128),\n"
                                      "  cluster_name       varchar2(128),\n"
                                      "  partition_name     varchar2(128),\n"
                                      "  subpartition_name  varchar2(128),\n"
                                      "  head_rowid         rowid,\n"
                                      "  analyze_timestamp  date\n"
                                      ")";
const char *const kExceptionsTable = "create table exceptions(row_id rowid,\n"
                                     "\towner varchar2(128),\n"
                                     "\ttable_name varchar2(128),\n"
                                     "\t\tconstraint varchar2(128))";

// A table with numbers, text and dates, NULLs among them, its key and one more index.
const QStringList kStatsTable = {
    "create table st (id number(6) primary key, name varchar2(20), born date, score number(5,2))",
    "insert into st values (1, 'ann', date '2001-02-03', 12.5)",
    "insert into st values (2, 'bob', null, 3)",
    "insert into st values (3, 'ann', date '1999-12-31', null)",
    "insert into st values (4, null, null, null)",
    "create index st_name_ix on st(name)",
    "commit"};

// NUM_ROWS of the table, how many of its columns have statistics, and whether its index has.
QString StatsState(TSession &s)
{
    return QueryText(s,
                     "select (select num_rows from user_tables where table_name = 'ST'), "
                     "(select count(last_analyzed) from user_tab_columns where table_name = 'ST'), "
                     "(select nvl2(last_analyzed, 'Y', 'N') from user_indexes where index_name = "
                     "'ST_NAME_IX') from dual");
}

} // namespace

class tst_AdminStatements : public QObject
{
    Q_OBJECT
private slots:
    // ANALYZE fills what its FOR clauses name through the statistics routine DBMS_STATS uses.
    void analyze_fills_statistics_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("compute") << "analyze table st compute statistics"
                                 << "4|4|Y";
        QTest::newRow("estimate with a sample")
            << "ANALYZE TABLE DEMO.ST\n  ESTIMATE STATISTICS SAMPLE 10 PERCENT"
            << "4|4|Y";
        QTest::newRow("estimate sample rows")
            << "analyze table st estimate statistics sample 100 rows"
            << "4|4|Y";
        QTest::newRow("for table") << "ANALYZE TABLE DEMO.ST\n  ESTIMATE STATISTICS\n  FOR TABLE"
                                   << "4|0|N";
        QTest::newRow("for all columns")
            << "analyze table st compute statistics for all columns size 75"
            << "|4|N";
        QTest::newRow("for all indexed columns")
            << "ANALYZE TABLE DEMO.ST\n  COMPUTE STATISTICS\n  FOR ALL INDEXED COLUMNS"
            << "|2|N";
        QTest::newRow("for all indexes") << "analyze table st compute statistics for all indexes"
                                         << "|0|Y";
        QTest::newRow("for all local indexes")
            << "ANALYZE TABLE DEMO.ST\n  COMPUTE STATISTICS\n  FOR ALL LOCAL INDEXES"
            << "|0|Y";
        QTest::newRow("for columns and table")
            << "analyze table st compute statistics for table for columns name, score size 10"
            << "4|2|N";
        QTest::newRow("index") << "analyze index st_name_ix compute statistics"
                               << "|0|Y";
    }
    void analyze_fills_statistics()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, kStatsTable), QString());
        QCOMPARE(FirstError(*s, {statement}), QString());
        QCOMPARE(StatsState(*s), expected);
        // DELETE STATISTICS clears the table's, its columns' and its indexes'.
        QCOMPARE(FirstError(*s, {"analyze table st compute statistics",
                                 "ANALYZE TABLE DEMO.ST\n  DELETE STATISTICS"}),
                 QString());
        QCOMPARE(StatsState(*s), QStringLiteral("|0|N"));
    }

    void analyze_refuses_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error");
        QTest::newRow("unknown table")
            << QStringList{"analyze table nosuch compute statistics"} << "ORA-00942";
        QTest::newRow("unknown index")
            << QStringList{"analyze index nosuch compute statistics"} << "ORA-01418";
        QTest::newRow("unknown column")
            << QStringList{"analyze table st compute statistics for columns nope"} << "ORA-00904";
        QTest::newRow("no action") << QStringList{"analyze table st"} << "ORA-00905";
        QTest::newRow("another schema's table, hidden")
            << QStringList{"analyze table system.sys_t compute statistics"} << "ORA-00942";
        QTest::newRow("locked statistics")
            << QStringList{"begin dbms_stats.lock_table_stats(user, 'ST'); end;",
                           "analyze table st delete statistics"}
            << "ORA-38029";
        QTest::newRow("default chain table missing")
            << QStringList{"analyze table st list chained rows"} << "ORA-01495";
        QTest::newRow("named chain table missing")
            << QStringList{"analyze table st list chained rows into nosuch"} << "ORA-00942";
        QTest::newRow("structure into a missing table")
            << QStringList{"analyze table st validate structure into nosuch"} << "ORA-00942";
    }
    void analyze_refuses()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system, {"create table sys_t (a number)"}), QString());
        auto s = DemoSession(db);
        QCOMPARE(FirstError(*s, kStatsTable), QString());
        QCOMPARE(FirstError(*s, statements), error);
    }

    // ANALYZE ANY opens every schema; a grant on the table alone is not enough.
    void analyze_needs_analyze_any_for_other_schemas()
    {
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        auto s = DemoSession(db);
        QCOMPARE(
            FirstError(*system, {"create table sys_t (a number)", "insert into sys_t values (1)",
                                 "commit", "grant select on sys_t to demo"}),
            QString());
        QCOMPARE(FirstError(*s, {"analyze table system.sys_t compute statistics"}),
                 QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*system, {"analyze table demo.emp compute statistics",
                                      "grant analyze any to demo"}),
                 QString());
        QCOMPARE(QueryText(
                     *system,
                     "select num_rows from dba_tables where owner = 'DEMO' and table_name = 'EMP'"),
                 QueryText(*system, "select count(*) from demo.emp"));
        QCOMPARE(FirstError(*s, {"analyze table system.sys_t compute statistics"}), QString());
        QCOMPARE(QueryText(*system, "select num_rows from user_tables where table_name = 'SYS_T'"),
                 QStringLiteral("1"));
    }

    // Rows too long for one block are chained; LIST CHAINED ROWS names them in the list table.
    void list_chained_rows_names_long_rows()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(
                     *s, {kChainedRowsTable,
                          "create table my_chain as select * from chained_rows where 1 = 0",
                          "create table wide (id number, a varchar2(4000), b varchar2(4000))",
                          "insert into wide values (1, 'short', null)",
                          "insert into wide values (2, rpad('x', 4000, 'x'), rpad('y', 4000, 'y'))",
                          "commit", "analyze table wide list chained rows",
                          "ANALYZE TABLE DEMO.WIDE\n  LIST CHAINED ROWS INTO MY_CHAIN"}),
                 QString());
        const QString expected =
            QueryText(*s, "select 'DEMO|WIDE|' || rowid from wide where id = 2");
        QCOMPARE(
            QueryText(
                *s,
                "select owner_name || '|' || table_name || '|' || head_rowid from chained_rows"),
            expected);
        QCOMPARE(
            QueryText(*s,
                      "select owner_name || '|' || table_name || '|' || head_rowid from my_chain"),
            expected);
        QCOMPARE(
            QueryText(*s, "select count(*) from chained_rows where analyze_timestamp is not null"),
            QStringLiteral("1"));
        QCOMPARE(
            QueryText(
                *s,
                "select count(*) from wide where rowid in (select head_rowid from chained_rows)"),
            QStringLiteral("1"));
    }

    void validate_ref_update_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("checks only") << "analyze table links validate ref update"
                                     << "1|ok\n2|gone";
        QTest::newRow("dangling set to null")
            << "ANALYZE TABLE DEMO.LINKS\n  VALIDATE REF UPDATE\n  SET DANGLING TO NULL"
            << "1|ok\n2|null";
    }
    void validate_ref_update()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create type person_t as object (id number, name varchar2(20))",
                                 "create table people of person_t (id primary key)",
                                 "insert into people values (1, 'ann')",
                                 "insert into people values (2, 'bob')",
                                 "create table links (id number, who ref person_t scope is people)",
                                 "insert into links select p.id, ref(p) from people p",
                                 "delete from people where id = 2", "commit", statement}),
                 QString());
        QCOMPARE(QueryText(*s, "select id, case when who is null then 'null' when who is dangling "
                               "then 'gone' else 'ok' end "
                               "from links order by id"),
                 expected);
    }

    void validate_structure()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(
            FirstError(
                *s,
                {"create table invalid_rows (owner_name varchar2(128), table_name varchar2(128), "
                 "partition_name varchar2(128), subpartition_name varchar2(128), head_rowid rowid, "
                 "analyze_timestamp date)",
                 "analyze table emp validate structure",
                 "ANALYZE TABLE DEMO.EMP\n  VALIDATE STRUCTURE\n  CASCADE\n",
                 "analyze table emp validate structure cascade into invalid_rows online",
                 "analyze index emp_pk validate structure"}),
            QString());
        QCOMPARE(QueryText(*s, "select count(*) from invalid_rows"), QStringLiteral("0"));
    }

    // Tablespaces exist or the statement fails; segments go to permanent ones only.
    void tablespace_names_are_checked_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::newRow("create table") << "create table t2 (a number) tablespace nosuch"
                                      << "ORA-00959";
        QTest::newRow("create table, known") << "create table t2 (a number) tablespace sysaux"
                                             << "";
        QTest::newRow("temporary tablespace") << "create table t2 (a number) tablespace temp"
                                              << "ORA-02195";
        QTest::newRow("undo tablespace") << "create table t2 (a number) tablespace undotbs1"
                                         << "ORA-30022";
        QTest::newRow("key index")
            << "create table t2 (a number primary key using index tablespace nosuch)"
            << "ORA-00959";
        QTest::newRow("create index") << "CREATE INDEX T_IX2\n  ON DEMO.T (N)\n  TABLESPACE NOSUCH"
                                      << "ORA-00959";
        QTest::newRow("rebuild") << "ALTER INDEX DEMO.T_IX REBUILD TABLESPACE NOSUCH"
                                 << "ORA-00959";
        QTest::newRow("move") << "ALTER TABLE DEMO.T MOVE TABLESPACE NOSUCH"
                              << "ORA-00959";
        QTest::newRow("rebuild of an unknown index") << "alter index nosuch rebuild"
                                                     << "ORA-01418";
        QTest::newRow("temporary table in temp")
            << "create global temporary table t2 (a number) tablespace temp"
            << "";
    }
    void tablespace_names_are_checked()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table t (id number primary key, n varchar2(10))",
                                 "create index t_ix on t(n)"}),
                 QString());
        QCOMPARE(FirstError(*s, {statement}), error);
        if (!error.isEmpty()) {
            // nothing was half made
            QCOMPARE(
                QueryText(*s,
                          "select count(*) from user_objects where object_name in ('T2', 'T_IX2')"),
                QStringLiteral("0"));
            QCOMPARE(
                QueryText(*s, "select tablespace_name from user_indexes where index_name = 'T_IX'"),
                QStringLiteral("USERS"));
        }
    }

    // REBUILD and MOVE change the tablespaces the dictionary shows; a moved table's indexes are
    // UNUSABLE until rebuilt; names in mixed case and a view on the table work throughout.
    void rebuild_and_move_change_tablespaces()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table \"My Table\" (\"Col 1\" number constraint \"My "
                                 "Key\" primary key, n varchar2(10))",
                                 "insert into \"My Table\" values (1, 'a')",
                                 "insert into \"My Table\" values (2, 'b')",
                                 "create view \"My View\" as select \"Col 1\", n from \"My Table\"",
                                 "CREATE UNIQUE INDEX \"My Index\"\n  ON DEMO.\"My Table\" (N, "
                                 "\"Col 1\")\n  TABLESPACE USERS",
                                 "commit"}),
                 QString());
        const char *state = "select (select tablespace_name from user_tables where table_name = "
                            "'My Table') || ' ' || "
                            "listagg(index_name || ':' || tablespace_name || ':' || status, ' ') "
                            "within group (order by index_name) "
                            "from user_indexes where table_name = 'My Table'";
        QCOMPARE(QueryText(*s, state),
                 QStringLiteral("USERS My Index:USERS:VALID My Key:USERS:VALID"));
        QCOMPARE(FirstError(*s, {"ALTER INDEX DEMO.\"My Index\"\nREBUILD\nTABLESPACE SYSAUX",
                                 "alter index \"My Key\" rebuild online tablespace sysaux"}),
                 QString());
        QCOMPARE(QueryText(*s, state),
                 QStringLiteral("USERS My Index:SYSAUX:VALID My Key:SYSAUX:VALID"));
        QCOMPARE(FirstError(*s, {"ALTER TABLE DEMO.\"My Table\"\nMOVE TABLESPACE SYSAUX"}),
                 QString());
        QCOMPARE(QueryText(*s, state),
                 QStringLiteral("SYSAUX My Index:SYSAUX:UNUSABLE My Key:SYSAUX:UNUSABLE"));
        // Row changes that unusable unique indexes would have to follow fail until they are
        // rebuilt.
        QCOMPARE(FirstError(*s, {"insert into \"My Table\" values (3, 'c')"}),
                 QStringLiteral("ORA-01502"));
        QCOMPARE(FirstError(*s, {"delete from \"My Table\" where \"Col 1\" = 1"}),
                 QStringLiteral("ORA-01502"));
        QCOMPARE(QueryText(*s, "select count(*) from \"My View\""), QStringLiteral("2"));
        QCOMPARE(QueryText(*s, "select segment_name || ':' || tablespace_name from user_segments "
                               "where segment_name like 'My%' "
                               "order by 1"),
                 QStringLiteral("My Index:SYSAUX\nMy Key:SYSAUX\nMy Table:SYSAUX"));
        QCOMPARE(
            FirstError(*s, {"alter index \"My Index\" rebuild", "update \"My Table\" set n = 'x'",
                            "rollback", "update \"My Table\" set \"Col 1\" = \"Col 1\""}),
            QStringLiteral("ORA-01502"));
        QCOMPARE(FirstError(*s, {"alter index \"My Key\" rebuild tablespace users",
                                 "update \"My Table\" set n = n", "rollback"}),
                 QString());
        QCOMPARE(QueryText(*s, state),
                 QStringLiteral("SYSAUX My Index:SYSAUX:VALID My Key:USERS:VALID"));
        // MOVE ONLINE and UPDATE INDEXES keep the indexes usable.
        QCOMPARE(FirstError(*s, {"alter table \"My Table\" move online tablespace users",
                                 "alter table \"My Table\" move update indexes"}),
                 QString());
        QCOMPARE(QueryText(*s, state),
                 QStringLiteral("USERS My Index:SYSAUX:VALID My Key:USERS:VALID"));
        QCOMPARE(QueryText(*s, "select count(*), sum(\"Col 1\") from \"My View\""),
                 QStringLiteral("2|3"));
        QCOMPARE(FirstError(*s, {"insert into \"My Table\" values (2, 'c')"}),
                 QStringLiteral("ORA-00001"));
        QCOMPARE(QueryText(*s, "select listagg(tablespace_name, ',') within group (order by "
                               "tablespace_name) from user_tablespaces"),
                 QStringLiteral("SYSAUX,SYSTEM,TEMP,UNDOTBS1,USERS"));
    }

    void alter_index_actions_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("indexes"); // INDEX_NAME:STATUS of T's indexes
        // a non-unique index left unusable is skipped; a unique one refuses row changes
        QTest::newRow("unusable") << "alter index t_ix unusable"
                                  << ""
                                  << "T_IX:UNUSABLE\nT_PK:VALID";
        QTest::newRow("key index unusable") << "alter index t_pk unusable"
                                            << "ORA-01502"
                                            << "T_IX:VALID\nT_PK:UNUSABLE";
        // CREATE INDEX .. UNUSABLE makes the index as ALTER INDEX .. UNUSABLE leaves it
        QTest::newRow("created unusable") << "create index t_ix2 on t(n, id) unusable"
                                          << ""
                                          << "T_IX2:UNUSABLE\nT_IX:VALID\nT_PK:VALID";
        QTest::newRow("unique index created unusable") << "create unique index t_u on t(n) tablespace users unusable"
                                                       << "ORA-01502"
                                                       << "T_IX:VALID\nT_PK:VALID\nT_U:UNUSABLE";
        QTest::newRow("rename") << "alter index t_ix rename to \"New Ix\""
                                << ""
                                << "New Ix:VALID\nT_PK:VALID";
        QTest::newRow("rename to a used name") << "alter index t_ix rename to t"
                                               << "ORA-00955"
                                               << "T_IX:VALID\nT_PK:VALID";
        QTest::newRow("storage clauses") << "alter index t_ix nologging noparallel"
                                         << ""
                                         << "T_IX:VALID\nT_PK:VALID";
        QTest::newRow("another schema's index") << "alter index system.sys_ix rebuild"
                                                << "ORA-01031"
                                                << "T_IX:VALID\nT_PK:VALID";
    }
    void alter_index_actions()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(QString, indexes);
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(FirstError(*system,
                            {"create table sys_t (a number)", "create index sys_ix on sys_t(a)"}),
                 QString());
        auto s = DemoSession(db);
        QCOMPARE(FirstError(
                     *s, {"create table t (id number constraint t_pk primary key, n varchar2(10))",
                          "create index t_ix on t(n)"}),
                 QString());
        QCOMPARE(FirstError(*s, {statement, "insert into t values (9, 'z')"}), error);
        QCOMPARE(QueryText(*s, "select index_name || ':' || status from user_indexes where "
                               "table_name = 'T' order by 1"),
                 indexes);
    }

    // The states a constraint is added or changed with are kept and shown; the rows are checked
    // unless NOVALIDATE or DISABLE says otherwise.
    void constraint_states_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("state"); // STATUS|VALIDATED|DEFERRABLE|DEFERRED|RELY
        QTest::newRow("disabled, not validated, rely")
            << QStringList{"ALTER TABLE DEMO.CT ADD (\n  CONSTRAINT CT_C\n  CHECK (n > 0)\n  "
                           "RELY\n  DISABLE\n  NOVALIDATE\n)"}
            << ""
            << "DISABLED|NOT VALIDATED|NOT DEFERRABLE|IMMEDIATE|RELY";
        QTest::newRow("enabled without validation over a bad row")
            << QStringList{"alter table ct add constraint ct_c check (n > 0) enable novalidate"}
            << ""
            << "ENABLED|NOT VALIDATED|NOT DEFERRABLE|IMMEDIATE|";
        QTest::newRow("validated over a bad row")
            << QStringList{"alter table ct add constraint ct_c check (n > 0)"} << "ORA-02293"
            << "";
        QTest::newRow("deferrable, initially deferred, norely")
            << QStringList{"ALTER TABLE DEMO.CT ADD (\n  CONSTRAINT CT_C\n  UNIQUE (\n     ID\n  ) "
                           "\n  DEFERRABLE\n  INITIALLY DEFERRED\n"
                           "  NORELY\n)"}
            << ""
            << "ENABLED|VALIDATED|DEFERRABLE|DEFERRED|";
        QTest::newRow("enable novalidate a disabled check")
            << QStringList{"alter table ct add constraint ct_c check (n > 0) disable",
                           "alter table ct enable novalidate constraint ct_c"}
            << ""
            << "ENABLED|NOT VALIDATED|NOT DEFERRABLE|IMMEDIATE|";
        QTest::newRow("enable validate a disabled check over a bad row")
            << QStringList{"alter table ct add constraint ct_c check (n > 0) disable",
                           "alter table ct enable validate constraint ct_c"}
            << "ORA-02293"
            << "DISABLED|NOT VALIDATED|NOT DEFERRABLE|IMMEDIATE|";
        QTest::newRow("modify to rely and initially deferred")
            << QStringList{"alter table ct add constraint ct_c unique (id) deferrable",
                           "alter table ct modify constraint ct_c rely initially deferred"}
            << ""
            << "ENABLED|VALIDATED|DEFERRABLE|DEFERRED|RELY";
        QTest::newRow("modify a constraint that cannot be deferred")
            << QStringList{"alter table ct add constraint ct_c unique (id)",
                           "alter table ct modify constraint ct_c initially deferred"}
            << "ORA-02447"
            << "ENABLED|VALIDATED|NOT DEFERRABLE|IMMEDIATE|";
        QTest::newRow("modify to disable")
            << QStringList{"alter table ct add constraint ct_c unique (id)",
                           "alter table ct modify constraint ct_c disable"}
            << ""
            << "DISABLED|NOT VALIDATED|NOT DEFERRABLE|IMMEDIATE|";
    }
    void constraint_states()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        QFETCH(QString, state);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table ct (id number, n number)",
                                 "insert into ct values (1, -1)", "commit"}),
                 QString());
        QCOMPARE(FirstError(*s, statements), error);
        QCOMPARE(QueryText(*s, "select status, validated, deferrable, deferred, rely from "
                               "all_constraints where owner = 'DEMO' "
                               "and constraint_name = 'CT_C'"),
                 state);
        // The bad row is still there, whatever happened.
        QCOMPARE(QueryText(*s, "select count(*) from ct where n = -1"), QStringLiteral("1"));
    }

    // An enabled check, validated or not, holds for new rows; a disabled one does not.
    void novalidate_checks_new_rows()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(
            FirstError(*s, {"create table ct (id number, n number)",
                            "insert into ct values (1, -1)", "commit",
                            "alter table ct add constraint ct_c check (n > 0) enable novalidate",
                            "alter table ct add constraint ct_d check (n < 100) disable"}),
            QString());
        QCOMPARE(FirstError(*s, {"insert into ct values (2, -2)"}), QStringLiteral("ORA-02290"));
        QCOMPARE(FirstError(*s, {"insert into ct values (3, 500)", "commit"}), QString());
        QCOMPARE(QueryText(*s, "select id from ct order by id"), QStringLiteral("1\n3"));
    }

    // NOT NULL keeps its state too: deferred until COMMIT, or disabled.
    void not_null_states()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table nn (a number constraint nn_a not null deferrable "
                                 "initially deferred, "
                                 "b number constraint nn_b not null disable, c number not null)",
                                 "insert into nn values (null, null, 1)", "update nn set a = 1",
                                 "commit"}),
                 QString());
        QCOMPARE(FirstError(*s, {"insert into nn values (1, 1, null)"}),
                 QStringLiteral("ORA-01400"));
        QString message;
        QCOMPARE(RunAll(*s, {"insert into nn values (null, 1, 1)", "commit"}, nullptr, &message),
                 2091);
        QVERIFY2(message.contains(QLatin1String("ORA-02290")) &&
                     message.contains(QLatin1String("NN_A")),
                 qPrintable(message));
        QCOMPARE(QueryText(*s, "select count(*), count(b) from nn"), QStringLiteral("1|0"));
        QCOMPARE(QueryText(*s, "select listagg(column_name || ':' || nullable, ' ') within group "
                               "(order by column_id) "
                               "from user_tab_columns where table_name = 'NN'"),
                 QStringLiteral("A:N B:Y C:N"));
        QCOMPARE(QueryText(*s, "select constraint_name || ' ' || status || ' ' || deferrable || ' "
                               "' || deferred from user_constraints "
                               "where constraint_name like 'NN%' order by 1"),
                 QStringLiteral(
                     "NN_A ENABLED DEFERRABLE DEFERRED\nNN_B DISABLED NOT DEFERRABLE IMMEDIATE"));
    }

    // A deferred constraint added as the constraint dialog writes it is checked at COMMIT, which
    // then rolls the transaction back.
    void added_deferred_constraint_checked_at_commit()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table parent_t (id number primary key)",
                                 "create table child_t (id number, p number)",
                                 "ALTER TABLE DEMO.CHILD_T ADD (\n  CONSTRAINT CHILD_FK\n  FOREIGN "
                                 "KEY (\n     P\n  ) "
                                 "REFERENCES PARENT_T\n  DEFERRABLE\n  INITIALLY DEFERRED\n)",
                                 "ALTER TABLE DEMO.CHILD_T ADD (\n  CONSTRAINT CHILD_CK\n  CHECK "
                                 "(id > 0)\n  DEFERRABLE\n"
                                 "  INITIALLY DEFERRED\n)",
                                 "insert into child_t values (1, 10)",
                                 "insert into parent_t values (10)", "commit"}),
                 QString());
        QString message;
        QCOMPARE(RunAll(*s, {"insert into child_t values (2, 20)", "commit"}, nullptr, &message),
                 2091);
        QVERIFY2(message.contains(QLatin1String("ORA-02291")), qPrintable(message));
        QCOMPARE(RunAll(*s,
                        {"insert into child_t values (-3, 10)", "insert into parent_t values (30)",
                         "commit"},
                        nullptr, &message),
                 2091);
        QVERIFY2(message.contains(QLatin1String("ORA-02290")), qPrintable(message));
        QCOMPARE(
            QueryText(
                *s,
                "select (select count(*) from child_t), (select count(*) from parent_t) from dual"),
            QStringLiteral("1|1"));
    }

    // EXCEPTIONS INTO fills the exceptions table with every violating row, and the statement
    // fails with the kind's error; the rows stay for the user to look at.
    void exceptions_into_lists_violating_rows_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("rows"); // ID:N of the listed rows
        QTest::newRow("primary key: duplicates and NULL")
            << "ALTER TABLE DEMO.EX_T ADD (\n  CONSTRAINT EX_C\n  PRIMARY KEY (\n     ID\n  ) \n  "
               "EXCEPTIONS INTO EXCEPTIONS\n)"
            << "ORA-02437"
            << "1:10\n1:20\n:30";
        QTest::newRow("unique")
            << "alter table ex_t add constraint ex_c unique (id) exceptions into demo.exceptions"
            << "ORA-02299"
            << "1:10\n1:20";
        QTest::newRow("check")
            << "alter table ex_t add constraint ex_c check (n < 30) exceptions into exceptions"
            << "ORA-02293"
            << ":30";
        QTest::newRow("foreign key") << "alter table ex_t add constraint ex_c foreign key (n) "
                                        "references ex_p exceptions into exceptions"
                                     << "ORA-02298"
                                     << "1:20\n:30";
        QTest::newRow("no violation")
            << "alter table ex_t add constraint ex_c check (n > 0) exceptions into exceptions"
            << ""
            << "";
        QTest::newRow("novalidate lists nothing")
            << "alter table ex_t add constraint ex_c check (n < 30) enable novalidate exceptions "
               "into exceptions"
            << ""
            << "";
        QTest::newRow("missing exceptions table")
            << "alter table ex_t add constraint ex_c check (n < 30) exceptions into nosuch"
            << "ORA-02445"
            << "";
        QTest::newRow("enable validate")
            << "alter table ex_t enable validate constraint ex_d exceptions into exceptions"
            << "ORA-02293"
            << ":30";
    }
    void exceptions_into_lists_violating_rows()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(QString, rows);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(
                     *s, {kExceptionsTable, "create table ex_p (id number primary key)",
                          "insert into ex_p values (10)", "create table ex_t (id number, n number)",
                          "insert into ex_t values (1, 10)", "insert into ex_t values (1, 20)",
                          "insert into ex_t values (null, 30)", "insert into ex_t values (2, 10)",
                          "alter table ex_t add constraint ex_d check (n < 30) disable", "commit"}),
                 QString());
        QCOMPARE(FirstError(*s, {statement}), error);
        QCOMPARE(QueryText(*s, "select t.id || ':' || t.n from exceptions e join ex_t t on t.rowid "
                               "= e.row_id order by t.n"),
                 rows);
        if (!rows.isEmpty()) {
            QCOMPARE(QueryText(*s, "select distinct owner || '.' || table_name || '.' || "
                                   "constraint from exceptions"),
                     QStringLiteral("DEMO.EX_T.%1")
                         .arg(statement.contains(QLatin1String("ex_d")) ? "EX_D" : "EX_C"));
        }
        if (!error.isEmpty() && !statement.contains(QLatin1String("ex_d"))) {
            QCOMPARE(
                QueryText(*s,
                          "select count(*) from user_constraints where constraint_name = 'EX_C'"),
                QStringLiteral("0"));
        }
    }

    void alter_synonym_compile_data()
    {
        QTest::addColumn<bool>("asSystem");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("synonym"); // OWNER.NAME
        QTest::addColumn<QString>("status");  // of the synonym afterwards
        QTest::newRow("own synonym") << false << "ALTER SYNONYM DEMO.\"My Syn\" COMPILE"
                                     << ""
                                     << "DEMO.My Syn"
                                     << "VALID";
        QTest::newRow("dangling synonym") << false << "alter synonym gone_syn compile"
                                          << ""
                                          << "DEMO.GONE_SYN"
                                          << "INVALID";
        QTest::newRow("public synonym") << true << "alter public synonym pub_syn compile"
                                        << ""
                                        << "PUBLIC.PUB_SYN"
                                        << "VALID";
        QTest::newRow("public synonym, no privilege")
            << false << "alter public synonym pub_syn compile"
            << "ORA-01031"
            << "PUBLIC.PUB_SYN"
            << "VALID";
        QTest::newRow("another schema's synonym, no privilege")
            << false << "alter synonym system.sys_syn compile"
            << "ORA-01031"
            << "SYSTEM.SYS_SYN"
            << "VALID";
        QTest::newRow("unknown synonym") << false << "alter synonym nosuch compile"
                                         << "ORA-04043"
                                         << "DEMO.NOSUCH"
                                         << "";
        QTest::newRow("editionable") << false << "alter synonym \"My Syn\" editionable"
                                     << ""
                                     << "DEMO.My Syn"
                                     << "VALID";
        QTest::newRow("no action") << false << "alter synonym \"My Syn\""
                                   << "ORA-00922"
                                   << "DEMO.My Syn"
                                   << "VALID";
    }
    void alter_synonym_compile()
    {
        QFETCH(bool, asSystem);
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(QString, synonym);
        QFETCH(QString, status);
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        auto s = DemoSession(db);
        QCOMPARE(
            FirstError(*s, {"create synonym \"My Syn\" for emp", "create table gone (a number)",
                            "create synonym gone_syn for gone", "drop table gone"}),
            QString());
        QCOMPARE(FirstError(*system, {"create public synonym pub_syn for demo.dept",
                                      "create synonym sys_syn for demo.dept"}),
                 QString());
        QCOMPARE(FirstError(asSystem ? *system : *s, {statement}), error);
        QCOMPARE(QueryText(*system,
                           "select max(status) from dba_objects where object_type = 'SYNONYM' and "
                           "owner || '.' || object_name = :1",
                           {synonym}),
                 status);
        QCOMPARE(QueryText(*s, "select count(*) from \"My Syn\""),
                 QueryText(*s, "select count(*) from emp"));
    }

    // The statements the administration dialogs write, run as DEMO on a table named in mixed
    // case with a blank and a view over it: each does its work and the view keeps working.
    void dialog_scripts_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("new index")
            << QStringList{"CREATE UNIQUE INDEX \"My Index\"\n  ON DEMO.\"My Table\" (\"Col 2\", "
                           "\"Col 1\")\n  TABLESPACE SYSAUX"}
            << "select listagg(c.column_name, ',') within group (order by c.column_position) || ' "
               "' || max(i.uniqueness) || ' ' || "
               "max(i.tablespace_name) from user_indexes i join user_ind_columns c on c.index_name "
               "= i.index_name "
               "where i.index_name = 'My Index'"
            << "Col 2,Col 1 UNIQUE SYSAUX";
        QTest::newRow("rebuild and move")
            << QStringList{"create index \"My Index\" on \"My Table\" (\"Col 2\")",
                           "ALTER INDEX DEMO.\"My Index\"\nREBUILD\nTABLESPACE SYSAUX",
                           "alter table demo.\"My Table\"\nmove tablespace sysaux"}
            << "select t.tablespace_name || ' ' || i.tablespace_name || ' ' || i.status from "
               "user_tables t join user_indexes i "
               "on i.table_name = t.table_name where i.index_name = 'My Index'"
            << "SYSAUX SYSAUX UNUSABLE";
        QTest::newRow("analyze: estimate, compute, delete")
            << QStringList{"ANALYZE TABLE DEMO.\"My Table\"\n  ESTIMATE STATISTICS\n  FOR ALL "
                           "COLUMNS",
                           "analyze table demo.\"My Table\"\n  compute statistics\n  for table"}
            << "select num_rows || ' ' || (select count(last_analyzed) from user_tab_columns where "
               "table_name = 'My Table') "
               "from user_tables where table_name = 'My Table'"
            << "2 2";
        QTest::newRow("analyze: chained rows, refs, structure")
            << QStringList{"ANALYZE TABLE DEMO.\"My Table\"\n  LIST CHAINED ROWS\n  INTO "
                           "CHAINED_ROWS",
                           "ANALYZE TABLE DEMO.\"My Table\"\n  VALIDATE REF UPDATE\n  SET DANGLING "
                           "TO NULL",
                           "ANALYZE TABLE DEMO.\"My Table\"\n  VALIDATE STRUCTURE\n  CASCADE"}
            << "select count(*) from chained_rows"
            << "0";
        QTest::newRow("new column with comment")
            << QStringList{"ALTER TABLE DEMO.\"My Table\" ADD (\n  \"Col 3\" VARCHAR2(30 CHAR) "
                           "DEFAULT 'x' NULL\n)",
                           "COMMENT ON COLUMN DEMO.\"My Table\".\"Col 3\"\n  IS 'it''s new'"}
            << "select c.data_type || '(' || c.char_length || ' ' || c.char_used || ') ' || "
               "c.data_default || ' ' || c.nullable || ' ' "
               "|| m.comments from user_tab_columns c join user_col_comments m on m.table_name = "
               "c.table_name and "
               "m.column_name = c.column_name where c.table_name = 'My Table' and c.column_name = "
               "'Col 3'"
            << "VARCHAR2(30 C) 'x' Y it's new";
        QTest::newRow("altered column")
            << QStringList{"ALTER TABLE DEMO.\"My Table\" MODIFY (\n  \"Col 2\" VARCHAR2(40) "
                           "DEFAULT NULL  NOT NULL\n)"}
            << "select data_type || ' ' || data_length || ' ' || nullable from user_tab_columns "
               "where table_name = 'My Table' "
               "and column_name = 'Col 2'"
            << "VARCHAR2 40 N";
        QTest::newRow("primary key with state")
            << QStringList{"ALTER TABLE DEMO.\"My Table\" ADD (\n  CONSTRAINT \"My Key\"\n  "
                           "PRIMARY KEY (\n     \"Col 1\"\n  ) "
                           "USING INDEX TABLESPACE SYSAUX\n  DEFERRABLE\n  INITIALLY DEFERRED\n  "
                           "NORELY\n  EXCEPTIONS INTO EXCEPTIONS\n)"}
            << "select c.constraint_type || ' ' || c.status || ' ' || c.validated || ' ' || "
               "c.deferred || ' ' || i.tablespace_name "
               "from user_constraints c join user_indexes i on i.index_name = c.index_name where "
               "c.constraint_name = 'My Key'"
            << "P ENABLED VALIDATED DEFERRED SYSAUX";
        QTest::newRow("disabled check and foreign key")
            << QStringList{"ALTER TABLE DEMO.\"My Table\" ADD (\n  CONSTRAINT \"My Check\"\n  "
                           "CHECK (\"Col 1\" > 5)\n  RELY\n"
                           "  DISABLE\n  NOVALIDATE\n)",
                           "ALTER TABLE DEMO.\"My Table\" ADD (\n  CONSTRAINT \"My FK\"\n  FOREIGN "
                           "KEY (\n     \"Col 1\"\n  ) "
                           "REFERENCES PARENT_T\n  ON DELETE CASCADE\n)"}
            << "select listagg(constraint_name || ' ' || constraint_type || ' ' || status || ' ' "
               "|| rely, ', ') within group "
               "(order by constraint_name) from user_constraints where table_name = 'My Table'"
            << "My Check C DISABLED RELY, My FK R ENABLED ";
        QTest::newRow("table comment, grant, synonym")
            << QStringList{"COMMENT ON TABLE DEMO.\"My Table\" IS 'it''s a table'",
                           "GRANT\n  SELECT\n , UPDATE\nON DEMO.\"My Table\"\nTO PUBLIC",
                           "CREATE SYNONYM DEMO.\"My Syn\"\n  FOR DEMO.\"My Table\"",
                           "ALTER SYNONYM DEMO.\"My Syn\" COMPILE"}
            << "select (select comments from user_tab_comments where table_name = 'My Table') || ' "
               "' || "
               "(select listagg(privilege, ',') within group (order by privilege) from "
               "user_tab_privs where table_name = 'My Table') "
               "|| ' ' || (select count(*) from \"My Syn\") from dual"
            << "it's a table SELECT,UPDATE 2";
        QTest::newRow("recompile and drop")
            << QStringList{"create index \"My Index\" on \"My Table\" (\"Col 2\")",
                           "ALTER VIEW DEMO.\"My View\" COMPILE",
                           "DROP INDEX \"DEMO\".\"My Index\""}
            << "select count(*) from user_indexes where table_name = 'My Table'"
            << "0";
    }
    void dialog_scripts()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(
            FirstError(*s,
                       {kChainedRowsTable, kExceptionsTable,
                        "create table parent_t (id number primary key)",
                        "insert into parent_t values (1)", "insert into parent_t values (2)",
                        "create table \"My Table\" (\"Col 1\" number, \"Col 2\" varchar2(20))",
                        "insert into \"My Table\" values (1, 'one')",
                        "insert into \"My Table\" values (2, 'two')",
                        "create view \"My View\" as select \"Col 1\", \"Col 2\" from \"My Table\"",
                        "commit"}),
            QString());
        QCOMPARE(FirstError(*s, statements), QString());
        QCOMPARE(QueryText(*s, check), expected);
        QCOMPARE(QueryText(*s, "select listagg(\"Col 2\", ',') within group (order by \"Col 1\") "
                               "from \"My View\""),
                 QStringLiteral("one,two"));
        QCOMPARE(QueryText(*s, "select status from user_objects where object_name = 'My View'"),
                 QStringLiteral("VALID"));
    }

    // ENABLE / DISABLE / DROP name a primary or unique key by its kind and columns as well as by
    // its name; a key that is not there gives Oracle's error for the action.
    void keys_named_by_their_columns_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("state"); // NAME:STATUS:VALIDATED of the keys
        const QString both = "KC_PK:ENABLED:VALIDATED KC_U:ENABLED:VALIDATED";
        QTest::newRow("disable unique") << QStringList{"alter table kc disable unique (b, c)"} << ""
                                        << "KC_PK:ENABLED:VALIDATED KC_U:DISABLED:NOT VALIDATED";
        QTest::newRow("disable, then enable validate unique")
            << QStringList{"ALTER TABLE DEMO.KC DISABLE NOVALIDATE UNIQUE (B, C)",
                           "ALTER TABLE DEMO.KC ENABLE VALIDATE UNIQUE (B, C)"}
            << "" << both;
        QTest::newRow("disable primary key") << QStringList{"alter table kc disable primary key"} << ""
                                             << "KC_PK:DISABLED:NOT VALIDATED KC_U:ENABLED:VALIDATED";
        QTest::newRow("enable novalidate primary key")
            << QStringList{"alter table kc disable primary key", "alter table kc enable novalidate primary key"}
            << "" << "KC_PK:ENABLED:NOT VALIDATED KC_U:ENABLED:VALIDATED";
        QTest::newRow("duplicates stop enable unique")
            << QStringList{"alter table kc disable unique (b, c)", "insert into kc values (2, 1, 1)",
                           "alter table kc enable unique (b, c)"}
            << "ORA-02299" << "KC_PK:ENABLED:VALIDATED KC_U:DISABLED:NOT VALIDATED";
        QTest::newRow("drop unique") << QStringList{"alter table kc drop unique (b, c)"} << ""
                                     << "KC_PK:ENABLED:VALIDATED";
        QTest::newRow("no unique key on these columns")
            << QStringList{"alter table kc disable unique (a)"} << "ORA-02435" << both;
        QTest::newRow("columns in another order")
            << QStringList{"alter table kc enable unique (c, b)"} << "ORA-02434" << both;
        QTest::newRow("drop a unique key that is not there")
            << QStringList{"alter table kc drop unique (a)"} << "ORA-02442" << both;
        QTest::newRow("enable no such constraint")
            << QStringList{"alter table kc enable constraint nosuch"} << "ORA-02430" << both;
        QTest::newRow("disable no such constraint")
            << QStringList{"alter table kc disable constraint nosuch"} << "ORA-02431" << both;
        QTest::newRow("disable a primary key that is not there")
            << QStringList{"alter table kc drop primary key", "alter table kc disable primary key"}
            << "ORA-02433" << "KC_U:ENABLED:VALIDATED";
        QTest::newRow("enable a primary key that is not there")
            << QStringList{"alter table kc drop primary key", "alter table kc enable primary key"}
            << "ORA-02432" << "KC_U:ENABLED:VALIDATED";
    }
    void keys_named_by_their_columns()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, error);
        QFETCH(QString, state);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table kc (a number, b number, c number, constraint kc_pk primary key (a), "
                                 "constraint kc_u unique (b, c))",
                                 "insert into kc values (1, 1, 1)", "commit"}),
                 QString());
        QCOMPARE(FirstError(*s, statements), error);
        QCOMPARE(QueryText(*s, "select listagg(constraint_name || ':' || status || ':' || validated, ' ') "
                               "within group (order by constraint_name) from user_constraints "
                               "where table_name = 'KC' and constraint_type in ('P', 'U')"),
                 state);
    }

    // A disabled unique key named by its columns lets duplicates in; enabled again, it holds.
    void unique_key_by_columns_enforces_again()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table kc (a number, b number, c number, constraint kc_u unique (a, b))",
                                 "insert into kc values (1, 1, 1)", "alter table kc disable unique (a, b)",
                                 "insert into kc values (1, 1, 2)", "delete from kc where c = 2",
                                 "alter table kc enable unique (a, b)"}),
                 QString());
        QCOMPARE(FirstError(*s, {"insert into kc values (1, 1, 3)"}), QStringLiteral("ORA-00001"));
        QCOMPARE(QueryText(*s, "select count(*) from kc"), QStringLiteral("1"));
    }

    // ALTER TABLE MODIFY (col NOT NULL state) keeps the state as CREATE TABLE does.
    void modify_not_null_states_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("state");   // STATUS VALIDATED DEFERRABLE DEFERRED of NM_B, NULLABLE of B
        // the error of inserting a NULL into B afterwards; not tried for a deferred NOVALIDATE one,
        // which COMMIT does not check (see the engine's README)
        QTest::addColumn<QString>("insert");
        QTest::newRow("validated over a NULL") << "alter table nm modify (b not null)" << "ORA-02296" << "Y"
                                               << "";
        QTest::newRow("enable novalidate over a NULL")
            << "ALTER TABLE DEMO.NM MODIFY (\n  B CONSTRAINT NM_B NOT NULL ENABLE NOVALIDATE\n)" << ""
            << "ENABLED NOT VALIDATED NOT DEFERRABLE IMMEDIATE N" << "ORA-01400";
        QTest::newRow("disabled") << "alter table nm modify (b constraint nm_b not null disable)" << ""
                                  << "DISABLED NOT VALIDATED NOT DEFERRABLE IMMEDIATE Y" << "";
        QTest::newRow("disable novalidate") << "alter table nm modify (b constraint nm_b not null disable novalidate)"
                                            << "" << "DISABLED NOT VALIDATED NOT DEFERRABLE IMMEDIATE Y" << "";
        QTest::newRow("deferrable, initially deferred, novalidate")
            << "alter table nm modify (b constraint nm_b not null deferrable initially deferred novalidate)" << ""
            << "ENABLED NOT VALIDATED DEFERRABLE DEFERRED N" << "";
        QTest::newRow("initially deferred without deferrable")
            << "alter table nm modify (b constraint nm_b not null initially deferred)" << "ORA-02447" << "Y" << "";
        QTest::newRow("name taken") << "alter table nm modify (b constraint nm_a not null novalidate)" << "ORA-02264"
                                    << "Y" << "";
        QTest::newRow("already NOT NULL") << "alter table nm modify (a not null)" << "ORA-01442" << "Y" << "";
    }
    void modify_not_null_states()
    {
        QFETCH(QString, statement);
        QFETCH(QString, error);
        QFETCH(QString, state);
        QFETCH(QString, insert);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table nm (a number constraint nm_a not null, b number)",
                                 "insert into nm values (1, null)", "commit"}),
                 QString());
        QCOMPARE(FirstError(*s, {statement}), error);
        QCOMPARE(QueryText(*s, "select (select status || ' ' || validated || ' ' || deferrable || ' ' || deferred || ' ' "
                               "from user_constraints where constraint_name = 'NM_B' and table_name = 'NM') || "
                               "(select nullable from user_tab_columns where table_name = 'NM' and column_name = 'B') "
                               "from dual"),
                 state);
        // The row that holds a NULL is still there, whatever happened.
        QCOMPARE(QueryText(*s, "select count(*) from nm where b is null"), QStringLiteral("1"));
        if (!insert.isEmpty()) {
            QCOMPARE(FirstError(*s, {"insert into nm values (2, null)", "commit"}), insert);
            QCOMPARE(QueryText(*s, "select count(*) from nm"), QStringLiteral("1"));
        }
        QCOMPARE(FirstError(*s, {"insert into nm values (3, 3)", "commit"}), QString());
    }

    // ANALYZE .. PARTITION (p) counts that partition's rows and fills its figures in the
    // partition views; the table's own figures stay as they are.
    void analyze_partition()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QStringList setup{"create table pt (id number, v varchar2(10)) partition by range (id) "
                          "(partition p1 values less than (10), partition p2 values less than (maxvalue))"};
        for (int i = 1; i <= 5; ++i) {
            setup << QStringLiteral("insert into pt values (%1, 'row %1')").arg(i < 4 ? i : i * 10);
        }
        setup << "commit";
        QCOMPARE(FirstError(*s, setup), QString());
        const char *state = "select (select nvl(to_char(num_rows), '-') from user_tables where table_name = 'PT') || ' ' "
                            "|| listagg(partition_name || ':' || nvl(to_char(num_rows), '-') || ':' "
                            "|| nvl2(last_analyzed, 'A', '-') || ':' || nvl2(avg_row_len, 'L', '-'), ' ') "
                            "within group (order by partition_position) "
                            "from user_tab_partitions where table_name = 'PT'";
        QCOMPARE(QueryText(*s, state), QStringLiteral("- P1:-:-:- P2:-:-:-"));
        QCOMPARE(FirstError(*s, {"ANALYZE TABLE DEMO.PT PARTITION (P1) COMPUTE STATISTICS"}), QString());
        QCOMPARE(QueryText(*s, state), QStringLiteral("- P1:3:A:L P2:-:-:-"));
        QCOMPARE(FirstError(*s, {"analyze table pt partition (p1) delete statistics"}), QString());
        QCOMPARE(QueryText(*s, state), QStringLiteral("- P1:-:-:- P2:-:-:-"));
        QCOMPARE(FirstError(*s, {"analyze table pt partition (p2) estimate statistics sample 10 percent"}), QString());
        QCOMPARE(QueryText(*s, state), QStringLiteral("- P1:-:-:- P2:2:A:L"));
        // The whole table: its own figures and every partition's.
        QCOMPARE(FirstError(*s, {"delete from pt where id = 1", "analyze table pt compute statistics"}), QString());
        QCOMPARE(QueryText(*s, state), QStringLiteral("4 P1:2:A:L P2:2:A:L"));
        QCOMPARE(FirstError(*s, {"analyze table pt delete statistics"}), QString());
        QCOMPARE(QueryText(*s, state), QStringLiteral("- P1:-:-:- P2:-:-:-"));
        QCOMPARE(FirstError(*s, {"analyze table pt partition (p9) compute statistics"}), QStringLiteral("ORA-02149"));
        QCOMPARE(FirstError(*s, {"create table np (id number)", "analyze table np partition (p1) compute statistics"}),
                 QStringLiteral("ORA-14501"));
        // Dropped with its table.
        QCOMPARE(FirstError(*s, {"drop table pt purge"}), QString());
        QCOMPARE(QueryText(*s, "select count(*) from user_tab_partitions"), QStringLiteral("0"));
    }

    // TRUNCATE empties the table, so its unusable indexes are VALID again and row changes work.
    void truncate_makes_unusable_indexes_valid()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table tu (id number constraint tu_pk primary key, n number)",
                                 "create unique index tu_n on tu(n)", "create index tu_id_n on tu(id, n)",
                                 "insert into tu values (1, 1)", "commit", "alter table tu move"}),
                 QString());
        const char *state = "select listagg(index_name || ':' || status, ' ') within group (order by index_name) "
                            "from user_indexes where table_name = 'TU'";
        QCOMPARE(QueryText(*s, state), QStringLiteral("TU_ID_N:UNUSABLE TU_N:UNUSABLE TU_PK:UNUSABLE"));
        QCOMPARE(FirstError(*s, {"insert into tu values (2, 2)"}), QStringLiteral("ORA-01502"));
        QCOMPARE(FirstError(*s, {"TRUNCATE TABLE DEMO.TU"}), QString());
        QCOMPARE(QueryText(*s, state), QStringLiteral("TU_ID_N:VALID TU_N:VALID TU_PK:VALID"));
        QCOMPARE(FirstError(*s, {"insert into tu values (2, 2)", "commit"}), QString());
        QCOMPARE(FirstError(*s, {"insert into tu values (3, 2)"}), QStringLiteral("ORA-00001"));
        QCOMPARE(QueryText(*s, "select count(*) from tu"), QStringLiteral("1"));
    }

    // INTEGER and NUMBER(*, s) keep no precision in the dictionary, as Oracle shows them; their
    // values are still whole numbers of at most 38 digits.
    void number_without_precision_in_the_dictionary_data()
    {
        QTest::addColumn<QString>("declared");
        QTest::addColumn<QString>("shown"); // DATA_TYPE PRECISION SCALE ('-' for null)
        QTest::newRow("INTEGER") << "integer" << "NUMBER - 0";
        QTest::newRow("INT") << "int" << "NUMBER - 0";
        QTest::newRow("SMALLINT") << "smallint" << "NUMBER - 0";
        QTest::newRow("NUMBER(*, 0)") << "number(*, 0)" << "NUMBER - 0";
        QTest::newRow("NUMBER(*, 2)") << "number(*, 2)" << "NUMBER - 2";
        QTest::newRow("DECIMAL") << "decimal" << "NUMBER - 0";
        QTest::newRow("NUMBER(38)") << "number(38)" << "NUMBER 38 0";
        QTest::newRow("NUMBER(10, 2)") << "number(10, 2)" << "NUMBER 10 2";
        QTest::newRow("NUMBER") << "number" << "NUMBER - -";
        QTest::newRow("FLOAT") << "float" << "FLOAT 126 -";
    }
    void number_without_precision_in_the_dictionary()
    {
        QFETCH(QString, declared);
        QFETCH(QString, shown);
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {QStringLiteral("create table np (x %1)").arg(declared), "create table np2 (id number)",
                                 QStringLiteral("alter table np2 add (x %1)").arg(declared),
                                 "create table np3 (x varchar2(10))",
                                 QStringLiteral("alter table np3 modify (x %1)").arg(declared),
                                 "create table np4 as select * from np", "create view np_v as select x from np",
                                 // a rebuild of the table keeps what the column was declared with
                                 "alter table np add constraint np_ck check (x is not null) disable"}),
                 QString());
        const QString query = QStringLiteral(
            "select listagg(table_name || ':' || data_type || ' ' || nvl(to_char(data_precision), '-') || ' ' || "
            "nvl(to_char(data_scale), '-'), ',') within group (order by table_name) from all_tab_columns "
            "where owner = 'DEMO' and column_name = 'X'");
        QStringList expected;
        for (const char *t : {"NP", "NP2", "NP3", "NP4", "NP_V"}) {
            expected << QLatin1String(t) + QLatin1Char(':') + shown;
        }
        QCOMPARE(QueryText(*s, query), expected.join(QLatin1Char(',')));
    }

    void integer_values_are_unchanged()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {"create table iv (i integer, n number(*, 0), m number(38))",
                                 "insert into iv values (1.6, -2.5, 7.4)",
                                 "insert into iv values (12345678901234567890123456789012345678, 0, 0)", "commit"}),
                 QString());
        QCOMPARE(QueryText(*s, "select i, n, m from iv order by i"),
                 QStringLiteral("2|-3|7\n12345678901234567890123456789012345678|0|0"));
        QCOMPARE(FirstError(*s, {"insert into iv values (123456789012345678901234567890123456789, 0, 0)"}),
                 QStringLiteral("ORA-01438"));
        QCOMPARE(FirstError(*s, {"insert into iv values (0, 123456789012345678901234567890123456789, 0)"}),
                 QStringLiteral("ORA-01438"));
    }

    // The EXCEPTIONS table of the constraint script: a column named CONSTRAINT next to
    // constraints that are named.
    void constraint_is_a_column_name()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(FirstError(*s, {kExceptionsTable,
                                 "create table k2 (id number, constraint number, constraint k2_pk "
                                 "primary key (id), "
                                 "constraint k2_ck check (constraint > 0))",
                                 "insert into k2 values (1, 5)"}),
                 QString());
        QCOMPARE(QueryText(*s, "select column_name || ' ' || data_type from user_tab_columns where "
                               "table_name = 'EXCEPTIONS' "
                               "order by column_id"),
                 QStringLiteral(
                     "ROW_ID ROWID\nOWNER VARCHAR2\nTABLE_NAME VARCHAR2\nCONSTRAINT VARCHAR2"));
        QCOMPARE(
            QueryText(
                *s,
                "select constraint_name from user_constraints where table_name = 'K2' order by 1"),
            QStringLiteral("K2_CK\nK2_PK"));
        QCOMPARE(FirstError(*s, {"insert into k2 values (2, -1)"}), QStringLiteral("ORA-02290"));
    }
};

BRENVO_TEST(tst_AdminStatements)
#include "tst_AdminStatements.moc"
