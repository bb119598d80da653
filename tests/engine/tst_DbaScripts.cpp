#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/DatabaseImpl.h"

#include <QFile>
#include <QTest>

using namespace engine;
using namespace enginetest;

// Statements of the DBA scripts of the trade that Oracle 19c accepts: the grammar's corners
// (compiling libraries and operators, edition clauses of virtual columns, comments inside a
// compound operator), run on the engine with what they do checked.
class tst_DbaScripts : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FSystem;

    // The rows of a query, or "ORA-nnnnn" when it fails.
    QString Rows(const QString &sql)
    {
        try {
            return QueryText(*FSystem, sql);
        } catch (const EEngineError &e) {
            return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
    }

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FSystem = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
    }
    void cleanup()
    {
        FSystem.reset();
        FDb.reset();
    }

    // A comment may stand between the characters of a compound comparison, as blanks may; the
    // operator it makes compares as the one written whole.
    void comment_inside_a_compound_operator_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("^ =") << "select count(*) from dual where 1 ^ /*x*/ = 2" << "1";
        QTest::newRow("^= false") << "select count(*) from dual where 2 ^/* two */= 2" << "0";
        QTest::newRow("! =") << "select count(*) from dual where 1 ! /*a*/ /*b*/ = 1" << "0";
        QTest::newRow("< >") << "select count(*) from dual where 1 </*x*/> 2" << "1";
        QTest::newRow("< =") << "select count(*) from dual where 3 < /*x*/ = 2" << "0";
        QTest::newRow("> =") << "select count(*) from dual where 3 > /*x*/ = 2" << "1";
        QTest::newRow("| |") << "select 'a' | /*x*/ | 'b' from dual" << "ab";
        QTest::newRow("a division stays one") << "select 6 / /*x*/ 2 from dual" << "3";
        QTest::newRow("less than a comment") << "select count(*) from dual where 1 < /*x*/ 2" << "1";
    }
    void comment_inside_a_compound_operator()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(Rows(sql), rows);
    }

    // Maintenance statements of the scripts: DROP VIEW .. CASCADE CONSTRAINTS drops the view;
    // TRUNCATE .. PRESERVE | PURGE MATERIALIZED VIEW LOG empties the master and keeps its log, and
    // a fast refresh afterwards brings the materialized view to what the master holds.
    void maintenance_statements_run_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("rows");
        const QStringList master = {"create table gm (id number primary key, v number)", "insert into gm values (1, 1)", "commit",
                                    "create materialized view log on gm",
                                    "create materialized view gmv refresh fast on demand as select id, v from gm",
                                    "insert into gm values (2, 2)", "commit"};
        const QString after = QStringLiteral("select (select count(*) from user_mview_logs where master = 'GM') || ':' || "
                                             "listagg(id, ',') within group (order by id) from gmv");
        QTest::newRow("drop view cascade constraints")
            << QStringList{"create table gp (a number primary key)", "create view gv as select a from gp",
                           "drop view gv cascade constraints"}
            << "select count(*) from user_views where view_name = 'GV'" << "0";
        QTest::newRow("truncate preserving the log")
            << (QStringList(master) << "truncate table gm preserve materialized view log" << "insert into gm values (3, 3)"
                                    << "commit" << "begin dbms_mview.refresh('GMV'); end;")
            << after << "1:3";
        QTest::newRow("truncate purging the log")
            << (QStringList(master) << "truncate table gm purge materialized view log" << "insert into gm values (4, 4)"
                                    << "commit" << "begin dbms_mview.refresh('GMV'); end;")
            << after << "1:4";
    }
    void maintenance_statements_run()
    {
        QFETCH(QStringList, statements);
        QFETCH(QString, query);
        QFETCH(QString, rows);
        QCOMPARE(RunAll(*FSystem, statements), 0);
        QCOMPARE(Rows(query), rows);
    }

    // ALTER LIBRARY and ALTER OPERATOR .. COMPILE check the object again: an operator whose
    // function is gone turns INVALID and is VALID again once the function is back; a missing
    // object and another user's without the privilege fail as on Oracle.
    void library_and_operator_compile()
    {
        QCOMPARE(RunAll(*FSystem, {"create library extlib as '/opt/app/lib/libext.so'",
                                   "create function eq_fn(a number, b number) return number is begin "
                                   "return case when a = b then 1 else 0 end; end;",
                                   "create operator eq_op binding (number, number) return number using eq_fn",
                                   "alter library extlib compile", "alter library extlib compile debug reuse settings",
                                   "alter operator eq_op compile"}),
                 0);
        const QString status = QStringLiteral("select object_name || ':' || status from user_objects "
                                              "where object_name in ('EXTLIB', 'EQ_OP') order by 1");
        QCOMPARE(Rows(status), QStringLiteral("EQ_OP:VALID\nEXTLIB:VALID"));
        QCOMPARE(RunAll(*FSystem, {"drop function eq_fn", "alter operator eq_op compile"}), 0);
        QCOMPARE(Rows(status), QStringLiteral("EQ_OP:INVALID\nEXTLIB:VALID"));
        QCOMPARE(RunAll(*FSystem, {"create function eq_fn(a number, b number) return number is begin return 1; end;",
                                   "alter operator eq_op compile"}),
                 0);
        QCOMPARE(Rows(status), QStringLiteral("EQ_OP:VALID\nEXTLIB:VALID"));
        QCOMPARE(RunAll(*FSystem, {"alter library no_such_lib compile"}), 4043);
        QVERIFY(RunAll(*FSystem, {"alter operator eq_op rebuild"}) != 0);
        auto demo = DemoSession(FDb);
        QCOMPARE(RunAll(*demo, {"alter library system.extlib compile"}), 1031);
    }

    // A virtual column may name the edition its expression is evaluated in and the editions it
    // is unusable in; the engine keeps one edition and computes the column as written.
    void virtual_column_edition_clauses_data()
    {
        QTest::addColumn<QString>("clauses");
        QTest::newRow("evaluate using current edition") << "evaluate using current edition";
        QTest::newRow("evaluate using null edition") << "evaluate using null edition";
        QTest::newRow("evaluate using a named edition") << "evaluate using edition ora$base";
        QTest::newRow("unusable before and beginning with")
            << "evaluate using current edition unusable before current edition unusable beginning with null edition";
    }
    void virtual_column_edition_clauses()
    {
        QFETCH(QString, clauses);
        QCOMPARE(RunAll(*FSystem, {QStringLiteral("create table vc (a number, b number generated always as (a * 2) virtual %1)").arg(clauses),
                                   "insert into vc (a) values (21)"}),
                 0);
        QCOMPARE(Rows(QStringLiteral("select b from vc")), QStringLiteral("42"));
        QCOMPARE(Rows(QStringLiteral("select virtual_column from user_tab_cols where table_name = 'VC' and column_name = 'B'")),
                 QStringLiteral("YES"));
    }

    // The traditional audit trail (AUDIT_TRAIL = DB): the options DBA scripts set write records
    // for the statements they audit, with the statement's outcome, and the views read them.
    void audit_trail_records_what_the_options_audit()
    {
        QCOMPARE(Rows(QStringLiteral("select value from v$parameter where name = 'audit_trail'")), QStringLiteral("DB"));
        QCOMPARE(RunAll(*FSystem, {"create table aud_probe (n number)", "audit table", "audit insert on aud_probe by access",
                                   "audit session"}),
                 0);
        QCOMPARE(Rows(QStringLiteral("select count(*) from dba_audit_trail")), QStringLiteral("0"));
        QCOMPARE(RunAll(*FSystem, {"insert into aud_probe values (1)", "commit", "select count(*) from aud_probe",
                                   "create table aud_other (n number)"}),
                 0);
        QCOMPARE(RunAll(*FSystem, {"drop table no_such_table"}), 942);
        // a statement no option audits leaves no record
        QCOMPARE(RunAll(*FSystem, {"create sequence aud_seq"}), 0);
        QCOMPARE(Rows(QStringLiteral("select username || ':' || action || ':' || action_name || ':' || owner || '.' || obj_name "
                                     "|| ':' || returncode || ':' || audit_option from dba_audit_trail order by entryid")),
                 QStringLiteral("SYSTEM:2:INSERT:SYSTEM.AUD_PROBE:0:\n"
                                "SYSTEM:1:CREATE TABLE:SYSTEM.AUD_OTHER:0:TABLE\n"
                                "SYSTEM:12:DROP TABLE:SYSTEM.NO_SUCH_TABLE:942:TABLE"));
        QCOMPARE(Rows(QStringLiteral("select count(*) from dba_audit_object where obj_name in ('AUD_PROBE', 'AUD_OTHER', "
                                     "'NO_SUCH_TABLE')")),
                 QStringLiteral("3"));
        QCOMPARE(Rows(QStringLiteral("select count(*) from dba_audit_trail where sessionid = sys_context('userenv', "
                                     "'sessionid') and timestamp >= sysdate - 1 and extended_timestamp is not null")),
                 QStringLiteral("3"));

        // a session of its own: its logon, then its logoff when it ends
        {
            auto demo = DemoSession(FDb);
            const QString sid = QueryText(*demo, QStringLiteral("select sys_context('userenv', 'sessionid') from dual"));
            const QString session = QStringLiteral("select action_name || ':' || nvl2(logoff_time, 'off', 'on') from "
                                                   "dba_audit_session where sessionid = %1").arg(sid);
            QCOMPARE(Rows(session), QStringLiteral("LOGON:on"));
            // it ends with its transaction open: the rollback keeps its logoff record
            demo->Execute(QStringLiteral("create table demo_open (n number)"));
            demo->Execute(QStringLiteral("insert into demo_open values (1)"));
            demo.reset();
            QCOMPARE(Rows(session), QStringLiteral("LOGOFF:off"));
        }
        // NOAUDIT stops the records
        QCOMPARE(RunAll(*FSystem, {"noaudit table", "create table aud_third (n number)"}), 0);
        QCOMPARE(Rows(QStringLiteral("select count(*) from dba_audit_trail where obj_name = 'AUD_THIRD'")), QStringLiteral("0"));
    }

    // A failed audited statement is recorded only when WHENEVER NOT SUCCESSFUL asks for it, and a
    // successful one only for WHENEVER SUCCESSFUL.
    void audit_trail_honours_whenever()
    {
        QCOMPARE(RunAll(*FSystem, {"audit table whenever not successful", "create table aud_ok (n number)"}), 0);
        QCOMPARE(RunAll(*FSystem, {"create table aud_ok (n number)"}), 955);
        QCOMPARE(Rows(QStringLiteral("select action_name || ':' || returncode from dba_audit_trail")),
                 QStringLiteral("CREATE TABLE:955"));
    }

    // The queries of the monitoring scripts in oraclebase/dba (monitoring/ and 10g/, the file
    // named in each row), cut to a few lines, on a new database: each view they read answers,
    // with the engine's own rows or with none where it has no such thing.
    void monitoring_script_queries_run_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("library_cache.sql")
            << "SELECT a.namespace, Round(a.gethitratio,2), Round(a.pinhitratio,2) FROM v$librarycache a ORDER BY 1"
            << "SQL AREA|0|0"; // a new database: each statement so far was parsed anew
        QTest::newRow("recovery_status.sql")
            << "SELECT Substr(a.name,1,60) \"Datafile\", b.status \"Status\" FROM v$datafile a, v$backup b "
               "WHERE a.file# = b.file# AND a.name LIKE '%users01.dbf'"
            << "%users01.dbf|NOT ACTIVE";
        QTest::newRow("rbs_stats.sql")
            << "SELECT b.name \"Segment Name\", Trunc(c.bytes/1024) \"Size (Kb)\", a.optsize \"Optimal\", a.wraps \"Wraps\" "
               "FROM v$rollstat a, v$rollname b, dba_segments c WHERE a.usn = b.usn AND b.name = c.segment_name ORDER BY b.name"
            << "";
        QTest::newRow("10g/sga_dynamic_components.sql")
            << "SELECT component, ROUND(current_size/1024/1024) AS current_size_mb, ROUND(min_size/1024/1024) AS min_size_mb "
               "FROM v$sga_dynamic_components WHERE current_size != 0 AND component IN ('shared pool', 'java pool') "
               "ORDER BY component"
            << "java pool|16|16\nshared pool|352|352";
        QTest::newRow("10g/sga_dynamic_free_memory.sql") << "SELECT * FROM v$sga_dynamic_free_memory" << "0|0";
        QTest::newRow("10g/sga_resize_ops.sql")
            << "SELECT start_time, end_time, component, oper_type, ROUND(final_size/1024/1024) AS final_size_mb, status "
               "FROM v$sga_resize_ops ORDER BY start_time"
            << "";
        QTest::newRow("dispatchers.sql")
            << "SELECT a.name \"Name\", a.status \"Status\", Round(a.busy/(a.busy + a.idle),2) \"Load\" FROM v$dispatcher a "
               "ORDER BY 1"
            << "";
        QTest::newRow("db_links_open.sql")
            << "SELECT db_link, owner_id, logged_on, heterogeneous, protocol, open_cursors, in_transaction, update_sent, "
               "commit_point_strength FROM v$dblink ORDER BY db_link"
            << "";
        QTest::newRow("pipes.sql") << "SELECT ownerid, name, type, pipe_size FROM v$db_pipes ORDER BY 1,2" << "";
        QTest::newRow("file_io.sql")
            << "SELECT Substr(d.name,1,50) \"File Name\", f.phyblkrd + f.phyblkwrt \"Total I/O\" FROM v$filestat f, "
               "v$datafile d WHERE d.file# = f.file# ORDER BY f.phyblkrd + f.phyblkwrt DESC"
            << "";
        QTest::newRow("patch_registry.sql")
            << "select install_id, patch_id, patch_uid, patch_type, action, status, target_version, action_time "
               "from dba_registry_sqlpatch order by 1"
            << "";
        QTest::newRow("role_privs.sql")
            << "SELECT a.role, a.granted_role, a.admin_option FROM role_role_privs a "
               "WHERE a.role = DECODE(UPPER('NO_SUCH_ROLE'), 'ALL', a.role, UPPER('NO_SUCH_ROLE')) ORDER BY a.role, a.granted_role"
            << "";
    }
    void monitoring_script_queries_run()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        const QString got = Rows(sql);
        if (rows.startsWith(QLatin1Char('%'))) {
            QVERIFY2(got.endsWith(rows.mid(1)) && !got.contains(QLatin1Char('\n')), qPrintable(got));
        } else {
            QCOMPARE(got, rows);
        }
    }

    // The idioms DBA scripts turn V$SQL's identities with: the ADDRESS as SQL*Plus prints it back
    // through HEXTORAW (either case), the SQL_ID to its HASH_VALUE with
    // DBMS_UTILITY.SQLID_TO_SQLHASH or with the base-32 digits in SQL, the hash value as RAW and
    // back; each finds the statement again. A text that is no SQL_ID is an error.
    void hash_values_of_v_sql_convert_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("address as printed") << "select count(*) from v$sql where address = hextoraw('<ADDRESS>') "
                                               "and sql_id = '<SQL_ID>'" << "1";
        QTest::newRow("address in lower case") << "select count(*) from v$sql where address = hextoraw(lower('<ADDRESS>')) "
                                                  "and sql_id = '<SQL_ID>'" << "1";
        QTest::newRow("sqlid_to_sqlhash") << "select count(*) from v$sql where hash_value = "
                                             "dbms_utility.sqlid_to_sqlhash('<SQL_ID>') and sql_id = '<SQL_ID>'" << "1";
        QTest::newRow("sqlid_to_sqlhash in a block")
            << "select count(*) from v$sql where sql_id = '<SQL_ID>' and hash_value = <HASH_VALUE>" << "1";
        QTest::newRow("base-32 digits in SQL")
            << "select mod(sum((instr('0123456789abcdfghjkmnpqrstuvwxyz', substr('<SQL_ID>', level, 1)) - 1) * "
               "power(32, 13 - level)), power(2, 32)) - <HASH_VALUE> from dual connect by level <= 13" << "0";
        QTest::newRow("hash value as raw")
            << "select count(*) from v$sql where sql_id = '<SQL_ID>' and "
               "to_number(rawtohex(hextoraw(to_char(hash_value, 'fmXXXXXXXX'))), 'XXXXXXXX') = hash_value and "
               "to_number(rawtohex(hextoraw(lower(to_char(hash_value, 'fmxxxxxxxx')))), 'xxxxxxxx') = hash_value and "
               "utl_raw.length(hextoraw(to_char(hash_value, 'fm0XXXXXXX'))) = 4" << "1";
        QTest::newRow("not a sql_id") << "select dbms_utility.sqlid_to_sqlhash('<SQL_ID>!') from dual" << "ORA-06502";
    }
    void hash_values_of_v_sql_convert()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(Rows(QStringLiteral("select /* hash probe */ 1 from dual")), QStringLiteral("1"));
        const QStringList identity =
            Rows(QStringLiteral("select sql_id || ' ' || address from v$sql where sql_text like 'select /* hash probe */%'"))
                .split(QLatin1Char(' '));
        QCOMPARE(identity.size(), 2);
        // the hash value as a PL/SQL block computes it
        QCOMPARE(RunAll(*FSystem, {"create table hash_of (h number)",
                                   QStringLiteral("begin insert into hash_of values (dbms_utility.sqlid_to_sqlhash('%1')); end;")
                                       .arg(identity[0])}),
                 0);
        const QString hash = Rows(QStringLiteral("select h from hash_of"));
        sql.replace(QLatin1String("<SQL_ID>"), identity[0]).replace(QLatin1String("<ADDRESS>"), identity[1]);
        sql.replace(QLatin1String("<HASH_VALUE>"), hash);
        QCOMPARE(Rows(sql), rows);
    }

    // DBMS_SQLDIAG.DUMP_TRACE writes the plan the engine chose for the cursor into the trace
    // folder, named with the file id asked for, where V$DIAG_TRACE_FILE lists it.
    void dump_trace_writes_the_plan_to_the_trace_folder()
    {
        QCOMPARE(RunAll(*FSystem, {"create table diag_probe (n number primary key, s varchar2(10))"}), 0);
        QCOMPARE(Rows(QStringLiteral("select /* diag probe */ count(*) from diag_probe where n = 1")), QStringLiteral("0"));
        const QString sqlId = Rows(QStringLiteral("select sql_id from v$sql where sql_text like 'select /* diag probe */%'"));
        QCOMPARE(sqlId.size(), 13);
        QCOMPARE(RunAll(*FSystem, {QStringLiteral("begin dbms_sqldiag.dump_trace(p_sql_id => '%1', p_child_number => 0, "
                                                  "p_component => 'Compiler', p_file_id => 'PLAN_PROBE'); end;").arg(sqlId)}),
                 0);
        const QString path = Rows(QStringLiteral("select adr_home || '/trace/' || trace_filename from v$diag_trace_file "
                                                 "where trace_filename like '%\\_PLAN\\_PROBE.trc' escape '\\'"));
        QVERIFY2(!path.isEmpty() && !path.contains(QLatin1Char('\n')), qPrintable(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(QStringLiteral("sqlid=") + sqlId) && text.contains(QLatin1String("Plan Table")) &&
                     text.contains(QLatin1String("SELECT STATEMENT")),
                 qPrintable(text));
        file.close();
        QFile::remove(path);
    }

    // A diagnosis task runs its statement as the caller, undoes what it changed, and reports
    // what the run met: the rows it processed with the plan, the error it raised, or why it was
    // not run.
    void diagnosis_task_reports_what_its_statement_met_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("finding");
        QTest::newRow("query") << "select n from diag_t where n > 1"
                               << "The statement ran without error: 2 rows processed.";
        QTest::newRow("delete, undone") << "delete from diag_t" << "The statement ran without error: 3 rows processed.";
        QTest::newRow("error at run time") << "select 1 / (n - 2) from diag_t"
                                           << "The statement failed: ORA-01476: divisor is equal to zero";
        QTest::newRow("unknown table") << "select * from no_such_table" << "The statement could not be parsed: ORA-00942";
        QTest::newRow("ddl is not run") << "drop table diag_t"
                                        << "The statement was not run: only queries and DML statements are diagnosed.";
        QTest::newRow("binds without values") << "select n from diag_t where n = :x"
                                              << "The statement was not run: it has bind variables (X)";
    }
    void diagnosis_task_reports_what_its_statement_met()
    {
        QFETCH(QString, sql);
        QFETCH(QString, finding);
        QCOMPARE(RunAll(*FSystem, {"create table diag_t (n number)", "insert into diag_t values (1)",
                                   "insert into diag_t values (2)", "commit", "insert into diag_t values (3)"}),
                 0);
        const QString report =
            BlockOutput(*FSystem, QStringLiteral("declare t varchar2(64); r clob; begin\n"
                                                 "  t := dbms_sqldiag.create_diagnosis_task(sql_text => q'[%1]', task_name => 'DIAG1');\n"
                                                 "  r := dbms_sqldiag.report_diagnosis_task(t);\n"
                                                 "  dbms_output.put_line(case when instr(r, 'has not been executed') > 0 then 'initial' end);\n"
                                                 "  dbms_sqldiag.execute_diagnosis_task(t);\n"
                                                 "  dbms_output.put_line(dbms_sqldiag.report_diagnosis_task(t)); end;")
                                      .arg(sql));
        QVERIFY2(report.startsWith(QLatin1String("initial|GENERAL INFORMATION SECTION")), qPrintable(report));
        QVERIFY2(report.contains(QLatin1String("Status      : COMPLETED")), qPrintable(report));
        QVERIFY2(report.contains(finding), qPrintable(report));
        if (finding.contains(QLatin1String("ran without error"))) {
            QVERIFY2(report.contains(QLatin1String("EXPLAIN PLANS SECTION")) && report.contains(QLatin1String("DIAG_T")),
                     qPrintable(report));
        }
        // the caller's own work stays, the task's is gone
        QCOMPARE(Rows(QStringLiteral("select count(*) from diag_t")), QStringLiteral("3"));
        QCOMPARE(RunAll(*FSystem, {"rollback"}), 0);
        QCOMPARE(Rows(QStringLiteral("select count(*) from diag_t")), QStringLiteral("2"));
    }

    void diagnosis_task_refusals_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("error");
        QTest::newRow("execute unknown") << "dbms_sqldiag.execute_diagnosis_task('NOPE')" << "ORA-13605";
        QTest::newRow("report unknown") << "dbms_output.put_line(dbms_sqldiag.report_diagnosis_task('NOPE'))" << "ORA-13605";
        QTest::newRow("drop unknown") << "dbms_sqldiag.drop_diagnosis_task('NOPE')" << "ORA-13605";
        QTest::newRow("same name twice")
            << "dbms_output.put_line(dbms_sqldiag.create_diagnosis_task('select 1 from dual', task_name => 'TWICE'));"
               "dbms_output.put_line(dbms_sqldiag.create_diagnosis_task('select 2 from dual', task_name => 'TWICE'))"
            << "ORA-13607";
        QTest::newRow("dropped") << "dbms_output.put_line(dbms_sqldiag.create_diagnosis_task('select 1 from dual', task_name => 'GONE'));"
                                    "dbms_sqldiag.drop_diagnosis_task('GONE'); dbms_sqldiag.execute_diagnosis_task('GONE')"
                                 << "ORA-13605";
    }
    void diagnosis_task_refusals()
    {
        QFETCH(QString, block);
        QFETCH(QString, error);
        QCOMPARE(FirstError(*FSystem, {QStringLiteral("begin %1; end;").arg(block)}), error);
    }

    // V$SYSMETRIC shows the changes of the instance's counters over the last interval of each
    // group as rates and ratios, V$SYSMETRIC_HISTORY the intervals kept; an interval no call
    // started in is idle. The readings are taken at boundaries set ahead of the clock, so that
    // the test's own calls take none.
    void system_metrics_are_the_counters_changes()
    {
        TDynRegistry &dyn = FDb->Impl()->Dyn;
        const auto perMinute = [](const QString &name) {
            return QStringLiteral("select round(value * 60, 4) from v$sysmetric where group_id = 2 and metric_name = '%1'").arg(name);
        };
        const long long base = (DynNowMs() / 60000 + 2) * 60000;
        QCOMPARE(RunAll(*FSystem, {"create table metric_t (n number)"}), 0);
        // the counters read by a statement prepared before, so that reading them parses nothing
        auto counters = FSystem->Prepare(QStringLiteral(
            "select sum(decode(name, 'parse count (hard)', value)) || '|' || sum(decode(name, 'recursive calls', value)) "
            "from v$sysstat"));
        const auto read = [&counters] {
            counters->Execute();
            counters->Next();
            return counters->Value(0).toString().split(QLatin1Char('|'));
        };
        dyn.SampleMetrics(base + 1);
        const QStringList before = read();
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(RunAll(*FSystem, {"insert into metric_t values (1)", "commit"}), 0);
        }
        QCOMPARE(RunAll(*FSystem, {"insert into metric_t values (2)", "rollback",
                                   "declare c number; begin for i in 1 .. 3 loop select count(*) into c from metric_t; end loop; end;",
                                   "select n from metric_t where n > 7"}),
                 0);
        const QStringList after = read();
        dyn.SampleMetrics(base + 60000 + 7);
        // the hard parses and recursive calls of the minute, per second and per transaction
        const long long hard = after[0].toLongLong() - before[0].toLongLong();
        const long long recursive = after[1].toLongLong() - before[1].toLongLong();
        QVERIFY(hard >= 2);
        QCOMPARE(recursive, 3LL);
        QCOMPARE(Rows(perMinute(QStringLiteral("Hard Parse Count Per Sec"))).toLongLong(), hard);
        QCOMPARE(Rows(perMinute(QStringLiteral("Recursive Calls Per Sec"))).toLongLong(), recursive);
        QCOMPARE(Rows(QStringLiteral("select round(value * 5, 4) from v$sysmetric where group_id = 2 and metric_name = "
                                     "'Hard Parse Count Per Txn'")).toLongLong(),
                 hard);
        const double soft = Rows(QStringLiteral("select value from v$sysmetric where group_id = 2 and metric_name = 'Soft Parse Ratio'")).toDouble();
        QVERIFY2(soft > 0 && soft < 100, qPrintable(QString::number(soft)));

        // per-second rates times the 60 seconds give the counts
        const QString metric = QStringLiteral("select round(value, 4) from v$sysmetric where group_id = %1 and metric_name = '%2'");

        QCOMPARE(Rows(perMinute(QStringLiteral("User Commits Per Sec"))), QStringLiteral("4"));
        QCOMPARE(Rows(perMinute(QStringLiteral("User Rollbacks Per Sec"))), QStringLiteral("1"));
        QCOMPARE(Rows(perMinute(QStringLiteral("User Transaction Per Sec"))), QStringLiteral("5"));
        QCOMPARE(Rows(metric.arg(2).arg("User Rollbacks Percentage")), QStringLiteral("20"));
        QCOMPARE(Rows(perMinute(QStringLiteral("Logons Per Sec"))), QStringLiteral("0"));
        QVERIFY(Rows(metric.arg(2).arg("Executions Per Txn")).toDouble() >= 2.0);
        QVERIFY(Rows(metric.arg(2).arg("Database Time Per Sec")).toDouble() > 0);
        const QString ratios = Rows(metric.arg(2).arg("Database CPU Time Ratio")) + QLatin1Char(' ') +
                               Rows(metric.arg(2).arg("Database Wait Time Ratio"));
        QVERIFY2(qAbs(ratios.section(' ', 0, 0).toDouble() + ratios.section(' ', 1, 1).toDouble() - 100.0) < 0.01,
                 qPrintable(ratios));
        QCOMPARE(Rows(QStringLiteral("select distinct to_char(begin_time, 'SS') || ' ' || round((end_time - begin_time) * 86400) "
                                     "|| ' ' || intsize_csec from v$sysmetric where group_id = 2")),
                 QStringLiteral("00 60 6000"));
        // the interval ends at the boundary the test set two to three minutes ahead of the clock
        // (two when the test's minute turned since it chose it)
        const QString ahead = Rows(QStringLiteral("select ceil((end_time - sysdate) * 86400 / 60) from v$sysmetric "
                                                  "where group_id = 2 and rownum = 1"));
        QVERIFY2(ahead == QLatin1String("3") || ahead == QLatin1String("2"), qPrintable(ahead));
        // the short group's last interval, the fourth of that minute, had no call
        QCOMPARE(Rows(QStringLiteral("select distinct intsize_csec || ' ' || value from v$sysmetric where group_id = 3 "
                                     "and metric_name like 'User%'")),
                 QStringLiteral("1500 0"));
        // the long group keeps every minute since the first reading, the one before the test's
        // work idle
        QCOMPARE(Rows(QStringLiteral("select count(distinct begin_time) from v$sysmetric_history where group_id = 2")),
                 QStringLiteral("3"));
        QCOMPARE(Rows(QStringLiteral("select sum(value) from v$sysmetric_history where group_id = 2 and metric_name = "
                                     "'User Calls Per Sec' and end_time = (select min(begin_time) from v$sysmetric where group_id = 2)")),
                 QStringLiteral("0"));
        // each metric shown is one V$METRICNAME names, in its group, with its unit
        QCOMPARE(Rows(QStringLiteral("select count(*) from v$sysmetric s where not exists (select 1 from v$metricname n where "
                                     "n.group_id = s.group_id and n.metric_id = s.metric_id and n.metric_name = s.metric_name "
                                     "and n.metric_unit = s.metric_unit)")),
                 QStringLiteral("0"));
        QCOMPARE(Rows(QStringLiteral("select count(*) from v$metricname where group_id in (2, 3)")),
                 Rows(QStringLiteral("select count(*) from v$sysmetric")));
    }

    // View constraints, declared RELY or NORELY DISABLE NOVALIDATE inline or out of line and by
    // ALTER VIEW, are in the dictionary with the view as their table; a view's foreign key may
    // refer to another view's key, which then goes only with CASCADE CONSTRAINTS.
    void view_constraints_are_recorded()
    {
        QCOMPARE(RunAll(*FSystem, {"create table vc_dept (deptno number primary key, dname varchar2(20))",
                                   "create table vc_emp (empno number primary key, ename varchar2(20), deptno number)",
                                   "create view vc_dept_v (deptno, dname, constraint vc_dept_v_pk primary key (deptno) "
                                   "rely disable novalidate) as select deptno, dname from vc_dept",
                                   "create view vc_emp_v (empno unique rely disable, ename, deptno, constraint vc_emp_v_fk "
                                   "foreign key (deptno) references vc_dept_v disable novalidate) as "
                                   "select empno, ename, deptno from vc_emp"}),
                 0);
        const QString constraints = QStringLiteral(
            "select c.table_name || ' ' || c.constraint_type || ' ' || c.status || ' ' || c.validated || ' ' || "
            "nvl(c.rely, '-') || ' ' || nvl(c.r_constraint_name, '-') || ' ' || nvl(c.index_name, '-') || ' ' || "
            "(select listagg(column_name, ',') within group (order by position) from user_cons_columns u "
            "where u.constraint_name = c.constraint_name) from user_constraints c where c.table_name like 'VC\\_%\\_V' escape '\\' "
            "order by c.table_name, c.constraint_type");
        QCOMPARE(Rows(constraints), QStringLiteral("VC_DEPT_V P DISABLED NOT VALIDATED RELY - - DEPTNO\n"
                                                   "VC_EMP_V R DISABLED NOT VALIDATED - VC_DEPT_V_PK - DEPTNO\n"
                                                   "VC_EMP_V U DISABLED NOT VALIDATED RELY - - EMPNO"));
        // not enforced: a row the keys would refuse goes through the view to its table
        QCOMPARE(RunAll(*FSystem, {"insert into vc_emp values (1, 'A', 99)", "insert into vc_emp_v values (2, 'B', 98)"}), 0);

        QCOMPARE(RunAll(*FSystem, {"alter view vc_emp_v add constraint vc_emp_v_uk2 unique (ename) disable novalidate",
                                   "alter view vc_emp_v modify constraint vc_emp_v_uk2 rely"}),
                 0);
        QCOMPARE(Rows(QStringLiteral("select rely from user_constraints where constraint_name = 'VC_EMP_V_UK2'")),
                 QStringLiteral("RELY"));
        QCOMPARE(RunAll(*FSystem, {"alter view vc_dept_v drop primary key"}), 2273);
        QCOMPARE(RunAll(*FSystem, {"drop view vc_dept_v"}), 2449);
        QCOMPARE(Rows(QStringLiteral("select count(*) from user_views where view_name = 'VC_DEPT_V'")), QStringLiteral("1"));
        QCOMPARE(RunAll(*FSystem, {"drop view vc_dept_v cascade constraints"}), 0);
        QCOMPARE(Rows(constraints), QStringLiteral("VC_EMP_V U DISABLED NOT VALIDATED RELY - - EMPNO\n"
                                                   "VC_EMP_V U DISABLED NOT VALIDATED RELY - - ENAME"));
        QCOMPARE(RunAll(*FSystem, {"alter view vc_emp_v drop unique (ename)", "alter view vc_emp_v drop constraint vc_emp_v_uk2"}),
                 2443);
        QCOMPARE(Rows(QStringLiteral("select count(*) from user_constraints where table_name = 'VC_EMP_V'")), QStringLiteral("1"));
        // a view's foreign key keeps a table's key from going without CASCADE CONSTRAINTS
        QCOMPARE(RunAll(*FSystem, {"alter view vc_emp_v add constraint vc_emp_v_fk2 foreign key (deptno) "
                                   "references vc_dept (deptno) rely disable novalidate"}),
                 0);
        QCOMPARE(RunAll(*FSystem, {"drop table vc_dept purge"}), 2449);
        QCOMPARE(RunAll(*FSystem, {"drop table vc_dept cascade constraints purge"}), 0);
        QCOMPARE(Rows(QStringLiteral("select count(*) from user_constraints where table_name = 'VC_EMP_V'")), QStringLiteral("1"));
        // dropped, the view leaves no constraint behind: its names are free again
        QCOMPARE(RunAll(*FSystem, {"create view vc_ro_v as select empno from vc_emp with read only constraint vc_ro_c",
                                   "drop view vc_ro_v", "drop view vc_emp_v",
                                   "create view vc_ro_v2 as select empno from vc_emp with read only constraint vc_ro_c",
                                   "create view vc_emp_v2 (empno, constraint vc_emp_v_fk primary key (empno) disable) as "
                                   "select empno from vc_emp"}),
                 0);
    }

    void view_constraints_follow_oracles_rules_data()
    {
        QTest::addColumn<QString>("columns");
        QTest::addColumn<int>("error");
        QTest::newRow("enabled") << "a, constraint k primary key (a) enable novalidate" << 922;
        QTest::newRow("no disable") << "a, constraint k primary key (a) rely" << 922;
        QTest::newRow("validate") << "a, constraint k primary key (a) disable validate" << 922;
        QTest::newRow("check") << "a, constraint k check (a > 0) disable" << 922;
        QTest::newRow("not null") << "a not null disable" << 922;
        QTest::newRow("deferrable") << "a, constraint k unique (a) disable deferrable" << 922;
        QTest::newRow("using index") << "a, constraint k unique (a) disable using index tablespace users" << 922;
        QTest::newRow("on delete") << "a, constraint k foreign key (a) references vr_t on delete cascade disable" << 922;
        QTest::newRow("unknown column") << "a, constraint k unique (b) disable" << 904;
        QTest::newRow("two primary keys") << "a primary key disable, constraint k primary key (a) disable" << 2260;
        QTest::newRow("same key twice") << "a unique disable, constraint k unique (a) disable" << 2261;
        QTest::newRow("no such parent") << "a references vr_none disable" << 942;
        QTest::newRow("parent column without key") << "a references vr_t (b) disable" << 2270;
        QTest::newRow("columns do not match") << "a, constraint k foreign key (a) references vr_t2 disable" << 2256;
        QTest::newRow("fine") << "a primary key rely disable novalidate, constraint k foreign key (a) references vr_t norely disable"
                              << 0;
    }
    void view_constraints_follow_oracles_rules()
    {
        QFETCH(QString, columns);
        QFETCH(int, error);
        QCOMPARE(RunAll(*FSystem, {"create table vr_t (a number primary key, b number)",
                                   "create table vr_t2 (a number, b number, primary key (a, b))"}),
                 0);
        QCOMPARE(RunAll(*FSystem, {QStringLiteral("create view vr_v (%1) as select a from vr_t").arg(columns)}), error);
        QCOMPARE(Rows(QStringLiteral("select count(*) from user_views where view_name = 'VR_V'")), error ? QStringLiteral("0")
                                                                                                             : QStringLiteral("1"));
        QCOMPARE(Rows(QStringLiteral("select count(*) from user_constraints where table_name = 'VR_V'")),
                 error ? QStringLiteral("0") : QStringLiteral("2"));
    }

    // V$SYSSTAT counts every session's work since startup: a new session's first query sees its
    // own reads (the cache hit ratio of a monitoring script is no 0 / 0), and a session that
    // ended leaves its cumulative statistics behind.
    void sysstat_counts_every_session_since_startup()
    {
        const QString gets = QStringLiteral("select value from v$sysstat where name = 'consistent gets'");
        QVERIFY2(Rows(gets).toLongLong() > 0, qPrintable(Rows(gets)));
        // the script's query, as it is written
        const QString ratio = Rows(QStringLiteral(
            "SELECT Round(((Sum(Decode(a.name, 'consistent gets', a.value, 0)) + Sum(Decode(a.name, 'db block gets', a.value, 0)) - "
            "Sum(Decode(a.name, 'physical reads', a.value, 0))) / (Sum(Decode(a.name, 'consistent gets', a.value, 0)) + "
            "Sum(Decode(a.name, 'db block gets', a.value, 0)))) * 100, 2) FROM v$sysstat a"));
        QVERIFY2(!ratio.startsWith(QLatin1String("ORA-")) && ratio.toDouble() >= 0 && ratio.toDouble() <= 100, qPrintable(ratio));

        const QString logons = QStringLiteral("select listagg(value, ',') within group (order by statistic#) from v$sysstat "
                                              "where name in ('logons cumulative', 'logons current')");
        const QStringList before = Rows(logons).split(QLatin1Char(','));
        QCOMPARE(before.size(), 2);
        long long otherGets = 0;
        {
            auto other = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
            QCOMPARE(QueryText(*other, "select count(*) from all_objects where rownum <= 500"), QStringLiteral("500"));
            otherGets = QueryText(*other, "select m.value from v$mystat m join v$statname n on n.statistic# = m.statistic# "
                                          "where n.name = 'consistent gets'")
                            .toLongLong();
            QVERIFY(otherGets > 0);
            QCOMPARE(Rows(logons), QStringLiteral("%1,%2").arg(before[0].toLongLong() + 1).arg(before[1].toLongLong() + 1));
        }
        // the ended session's logon still counts, its reads too; it is no longer current
        QCOMPARE(Rows(logons), QStringLiteral("%1,%2").arg(before[0].toLongLong() + 1).arg(before[1]));
        const long long mine = Rows(QStringLiteral("select m.value from v$mystat m join v$statname n on n.statistic# = "
                                                   "m.statistic# where n.name = 'consistent gets'"))
                                   .toLongLong();
        QVERIFY2(Rows(gets).toLongLong() >= mine + otherGets,
                 qPrintable(QStringLiteral("%1 < %2 + %3").arg(Rows(gets)).arg(mine).arg(otherGets)));
    }

    // ALTER INDEX .. MONITORING USAGE starts watching an index; V$OBJECT_USAGE shows it USED once
    // a statement's plan read it, and NOMONITORING USAGE ends the watch and keeps the answer.
    void object_usage_follows_index_monitoring()
    {
        const QString usage = QStringLiteral("select index_name || ',' || table_name || ',' || monitoring || ',' || used || ',' || "
                                             "nvl2(start_monitoring, 'S', '-') || nvl2(end_monitoring, 'E', '-') from v$object_usage");
        QCOMPARE(RunAll(*FSystem, {"create table usage_probe (a number constraint usage_probe_pk primary key, b number, c varchar2(10))",
                                   "insert into usage_probe select level, mod(level, 50), 'x' from dual connect by level <= 500",
                                   "create index usage_probe_b on usage_probe (b)", "commit"}),
                 0);
        QCOMPARE(Rows(usage), QString());
        QCOMPARE(RunAll(*FSystem, {"alter index usage_probe_b monitoring usage"}), 0);
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,YES,NO,S-"));
        // a plan without the index leaves it unused
        QCOMPARE(Rows(QStringLiteral("select count(*) from usage_probe where a = 7")), QStringLiteral("1"));
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,YES,NO,S-"));
        QCOMPARE(Rows(QStringLiteral("select count(*) from usage_probe where b = 7")), QStringLiteral("10"));
        QVERIFY(Rows(QStringLiteral("select count(*) from v$sql_plan p join v$sql s on s.sql_id = p.sql_id where "
                                    "s.sql_text = 'select count(*) from usage_probe where b = 7' and p.object_name = 'USAGE_PROBE_B'"))
                    .toInt() > 0);
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,YES,YES,S-"));
        // the primary key's own index is watched as well
        QCOMPARE(RunAll(*FSystem, {"alter index usage_probe_pk monitoring usage"}), 0);
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,YES,YES,S-\nUSAGE_PROBE_PK,USAGE_PROBE,YES,NO,S-"));
        QCOMPARE(Rows(QStringLiteral("select c from usage_probe where a = 8")), QStringLiteral("x"));
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,YES,YES,S-\nUSAGE_PROBE_PK,USAGE_PROBE,YES,YES,S-"));
        QCOMPARE(RunAll(*FSystem, {"alter index usage_probe_pk nomonitoring usage"}), 0);
        QCOMPARE(RunAll(*FSystem, {"alter index usage_probe_b nomonitoring usage"}), 0);
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,NO,YES,SE\nUSAGE_PROBE_PK,USAGE_PROBE,NO,YES,SE"));
        // monitoring again starts over
        QCOMPARE(RunAll(*FSystem, {"alter index usage_probe_b monitoring usage"}), 0);
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,YES,NO,S-\nUSAGE_PROBE_PK,USAGE_PROBE,NO,YES,SE"));
        // another schema sees only its own indexes
        FSystem->Execute(QStringLiteral("grant select on usage_probe to demo"));
        auto demo = DemoSession(FDb);
        QCOMPARE(QueryText(*demo, "select count(*) from system.usage_probe where b = 3"), QStringLiteral("10"));
        QCOMPARE(QueryText(*demo, "select count(*) from v$object_usage"), QStringLiteral("0"));
        QCOMPARE(QueryText(*demo, "select count(*) from user_object_usage"), QStringLiteral("0"));
        QCOMPARE(Rows(usage), QStringLiteral("USAGE_PROBE_B,USAGE_PROBE,YES,YES,S-\nUSAGE_PROBE_PK,USAGE_PROBE,NO,YES,SE"));
        // USER_OBJECT_USAGE is V$OBJECT_USAGE; DBA_OBJECT_USAGE has every schema's, with the owner
        QCOMPARE(Rows(QString(usage).replace(QLatin1String("v$object_usage"), QLatin1String("user_object_usage"))), Rows(usage));
        QCOMPARE(Rows(QStringLiteral("select owner || ':' || index_name || ':' || used from dba_object_usage order by index_name")),
                 QStringLiteral("SYSTEM:USAGE_PROBE_B:YES\nSYSTEM:USAGE_PROBE_PK:YES"));
        QCOMPARE(RunAll(*FSystem, {"drop index usage_probe_b", "alter table usage_probe drop primary key"}), 0);
        QCOMPARE(Rows(usage), QString());
    }

    // DBMS_SPACE reads the segment's blocks from the space map, as DBA_EXTENTS shows them.
    void dbms_space_reports_the_segment()
    {
        QCOMPARE(RunAll(*FSystem, {"create table space_probe (n number primary key, pad varchar2(200))",
                                   "insert into space_probe select level, rpad('x', 150, 'y') from dual connect by level <= 3000",
                                   "commit"}),
                 0);
        const QString block =
            "declare tb number; tby number; ub number; uby number; f number; b number; lb number; "
            "  u1 number; u2 number; f1 number; f1b number; f2 number; f2b number; f3 number; f3b number; "
            "  f4 number; f4b number; fu number; fub number; "
            "begin dbms_space.unused_space('SYSTEM', '%1', '%2', tb, tby, ub, uby, f, b, lb); "
            "  dbms_space.space_usage('SYSTEM', '%1', '%2', u1, u2, f1, f1b, f2, f2b, f3, f3b, f4, f4b, fu, fub); "
            "  dbms_output.put_line(tb || ',' || tby || ',' || ub || ',' || uby || ',' || f || ',' || b || ',' || lb); "
            "  dbms_output.put_line((f1 + f2 + f3 + f4 + fu) || ',' || (f1b + f2b + f3b + f4b + fub) || ',' || u1); end;";
        const QString where = QStringLiteral("from dba_extents where owner = 'SYSTEM' and segment_name = '%1'");
        for (const char *segment : {"TABLE", "INDEX"}) {
            const QString name = QLatin1String(segment) == QLatin1String("TABLE")
                                     ? QStringLiteral("SPACE_PROBE")
                                     : Rows(QStringLiteral("select index_name from user_indexes where table_name = 'SPACE_PROBE'"));
            const QString totals = Rows(QStringLiteral("select sum(blocks) || ',' || sum(bytes) ") + where.arg(name));
            const QString last = Rows(QStringLiteral("select file_id || ',' || block_id || ',' || blocks ") + where.arg(name) +
                                      QStringLiteral(" order by extent_id desc fetch first 1 rows only"));
            QVERIFY2(totals.section(QLatin1Char(','), 0, 0).toLongLong() > 1, qPrintable(totals));
            const QString expected = totals + QStringLiteral(",0,0,") + last + QLatin1Char('|') + totals + QStringLiteral(",0");
            QCOMPARE(BlockOutput(*FSystem, block.arg(name, QLatin1String(segment))), expected);
        }
        QCOMPARE(BlockOutput(*FSystem, block.arg(QStringLiteral("NO_SUCH_TABLE"), QStringLiteral("TABLE"))),
                 QStringLiteral("ORA-00942"));
        QCOMPARE(BlockOutput(*FSystem, block.arg(QStringLiteral("NO_SUCH_INDEX"), QStringLiteral("INDEX"))),
                 QStringLiteral("ORA-01418"));
    }
};

BRENVO_TEST(tst_DbaScripts)
#include "tst_DbaScripts.moc"
