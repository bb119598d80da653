#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;

// DML triggers: row and statement, BEFORE and AFTER, :NEW / :OLD, WHEN, REFERENCING,
// INSERTING / UPDATING / DELETING, UPDATE OF, enable and disable.
class tst_PlsqlTriggers : public QObject {
    Q_OBJECT
private slots:
    // A row trigger keeping an audit table; WHEN limits it; statement triggers count statements.
    void auditTrail()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table sal_audit (empno number, old_sal number, new_sal number, action varchar2(10))"));
        session->Execute(QStringLiteral("create table stmt_log (what varchar2(30))"));
        session->Execute(QStringLiteral(
            "create or replace trigger emp_sal_audit\n"
            "after insert or update of sal or delete on emp\n"
            "referencing old as o new as n\n"
            "for each row\n"
            "when (n.sal > 2000 or n.sal is null)\n"
            "begin\n"
            "  insert into sal_audit values (nvl(:n.empno, :o.empno), :o.sal, :n.sal,\n"
            "    case when inserting then 'INS' when updating then 'UPD' when deleting then 'DEL' end);\n"
            "end;"));
        session->Execute(QStringLiteral(
            "create trigger emp_stmt after update on emp\nbegin\n  insert into stmt_log values ('update done');\nend;"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select status from user_objects where object_name in ('EMP_SAL_AUDIT', 'EMP_STMT')")),
                 QStringLiteral("VALID\nVALID"));
        session->Execute(QStringLiteral("update emp set sal = sal + 100 where deptno = 30"));
        session->Execute(QStringLiteral("update emp set job = job where empno = 7100"));  // SAL untouched
        session->Execute(QStringLiteral("insert into emp (empno, ename, sal, deptno) values (7200, 'NEW', 2500, 10)"));
        session->Execute(QStringLiteral("insert into emp (empno, ename, sal, deptno) values (7201, 'LOW', 900, 10)"));
        session->Execute(QStringLiteral("delete from emp where empno = 7200"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select empno, old_sal, new_sal, action from sal_audit order by action, empno")),
                 QStringLiteral("7200|2500||DEL\n7200||2500|INS\n7120|3900|4000|UPD\n7150|2100|2200|UPD\n7160|1980|2080|UPD"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from stmt_log")), QStringLiteral("2"));
        // disabled triggers do not fire
        session->Execute(QStringLiteral("alter trigger emp_stmt disable"));
        session->Execute(QStringLiteral("update emp set comm = comm where empno = 7150"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from stmt_log")), QStringLiteral("2"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral(
                     "select trigger_name, trigger_type, triggering_event, status from user_triggers order by trigger_name")),
                 QStringLiteral("EMP_SAL_AUDIT|AFTER EACH ROW|INSERT OR UPDATE OR DELETE|ENABLED\n"
                                "EMP_STMT|AFTER STATEMENT|UPDATE|DISABLED"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select column_name from user_trigger_cols")), QStringLiteral("SAL"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from user_dependencies where name = 'EMP_SAL_AUDIT' "
                                                                "and referenced_name = 'EMP'")),
                 QStringLiteral("1"));
        session->Execute(QStringLiteral("drop trigger emp_sal_audit"));
        session->Execute(QStringLiteral("update emp set sal = 5000 where empno = 7150"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from sal_audit")), QStringLiteral("5"));
    }

    // DESCRIPTION holds the header as written, from the name to the WHEN clause or the body,
    // and a line end.
    void descriptionIsTheWrittenHeader_data()
    {
        QTest::addColumn<QString>("create");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("description");
        QTest::newRow("WHEN clause left out")
            << "create or replace trigger d1 before insert on emp for each row\nwhen (new.sal > 1)\n"
               "begin\n  null;\nend;"
            << "D1" << "d1 before insert on emp for each row\n";
        QTest::newRow("lines kept, DECLARE left out")
            << "create or replace editionable trigger demo.d2\n  after update of sal on emp\ndeclare\n"
               "  n number;\nbegin\n  null;\nend;"
            << "D2" << "demo.d2\n  after update of sal on emp\n";
        QTest::newRow("schema event trigger")
            << "create trigger \"DEMO\".d3 after create on schema\nbegin\n  null;\nend;" << "D3"
            << "\"DEMO\".d3 after create on schema\n";
    }
    void descriptionIsTheWrittenHeader()
    {
        QFETCH(QString, create);
        QFETCH(QString, name);
        QFETCH(QString, description);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(create);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select replace(description, chr(10), '~') from "
                                                                "user_triggers where trigger_name = '%1'")
                                                     .arg(name)),
                 QString(description).replace(QLatin1Char('\n'), QLatin1Char('~')));
    }

    // A BEFORE row trigger changes :NEW; an error raised in a trigger stops the statement.
    void beforeRowChangesNew()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table items (id number, name varchar2(20), changed date)"));
        session->Execute(QStringLiteral(
            "create trigger items_bi before insert or update on items for each row\n"
            "begin\n"
            "  if :new.id < 0 then raise_application_error(-20001, 'negative id'); end if;\n"
            "  :new.name := upper(:new.name);\n"
            "  if updating then :new.changed := date '2024-01-02'; end if;\n"
            "end;"));
        session->Execute(QStringLiteral("insert into items (id, name) values (1, 'first')"));
        session->Execute(QStringLiteral("update items set name = 'renamed' where id = 1"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, name, changed from items")),
                 QStringLiteral("1|RENAMED|2024-01-02 00:00:00"));
        QString message;
        QCOMPARE(enginetest::RunAll(*session, {QStringLiteral("insert into items (id, name) values (-1, 'x')")}, nullptr, &message),
                 20001);
        QVERIFY2(message.contains(QStringLiteral("ORA-04088: error during execution of trigger 'DEMO.ITEMS_BI'")), qPrintable(message));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from items")), QStringLiteral("1"));
    }

    // UPDATING('col') is true for the columns the UPDATE sets, whether or not their value changes.
    void updatingColumn()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table upd_log (what varchar2(40))"));
        session->Execute(QStringLiteral(
            "create trigger emp_upd_cols before update on emp for each row\n"
            "begin\n"
            "  insert into upd_log values (case when updating('SAL') then 'sal ' end || case when updating('comm') "
            "then 'comm ' end || case when updating('ENAME') then 'ename' end || case when inserting then 'ins' end);\n"
            "end;"));
        session->Execute(QStringLiteral("update emp set sal = sal where empno = 7150"));
        session->Execute(QStringLiteral("update emp set comm = 1, ename = ename where empno = 7150"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select what from upd_log order by 1")),
                 QStringLiteral("comm ename\nsal "));
    }

    // A BEFORE INSERT row trigger may fill a NOT NULL column or the key the INSERT left out
    // (a whole-number key is the table's row id).
    void beforeInsertFillsNotNull_data()
    {
        QTest::addColumn<QString>("keyType");
        QTest::newRow("number key") << QStringLiteral("number");
        QTest::newRow("row id key") << QStringLiteral("number(8)");
    }
    void beforeInsertFillsNotNull()
    {
        QFETCH(QString, keyType);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table tickets (id %1 not null primary key, title varchar2(20) not null)").arg(keyType));
        session->Execute(QStringLiteral("create sequence tickets_seq"));
        session->Execute(QStringLiteral("create trigger tickets_bi before insert on tickets for each row\n"
                                        "begin\n  if :new.id is null then :new.id := tickets_seq.nextval; end if;\nend;"));
        session->Execute(QStringLiteral("insert into tickets (title) values ('first')"));
        session->Execute(QStringLiteral("insert into tickets (id, title) values (10, 'given')"));
        session->Execute(QStringLiteral("insert into tickets (title) select dname from dept where deptno in (10, 20)"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, title from tickets order by id")),
                 QStringLiteral("1|first\n2|FINANCE\n3|ENGINEERING\n10|given"));
        // a NOT NULL column the trigger leaves NULL still fails
        QCOMPARE(enginetest::RunAll(*session, {QStringLiteral("insert into tickets (id) values (11)")}), 1400);
        // and so does a key it leaves NULL
        session->Execute(QStringLiteral("create or replace trigger tickets_bi before insert on tickets for each row begin null; end;"));
        QCOMPARE(enginetest::RunAll(*session, {QStringLiteral("insert into tickets (title) values ('no key')")}), 1400);
    }

    // A MERGE fires only the INSERT row triggers for the rows it inserts: what a BEFORE
    // INSERT trigger assigns to :NEW is stored without firing any UPDATE trigger.
    void mergeFiresTheBranchTriggers_data()
    {
        QTest::addColumn<QString>("merge");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("rows");
        const QString source = QStringLiteral("merge into mt using (select 1 id, 10 v from dual union all select 2, 20 from dual) s "
                                              "on (mt.id = s.id) ");
        QTest::newRow("insert branch") << source + "when not matched then insert (id, v) values (s.id, s.v)"
                                       << "2|AI\n2|BI" << "1|1|\n2|20|ins";
        QTest::newRow("insert branch after an update branch")
            << source + "when matched then update set mt.v = s.v where 1 = 0 when not matched then insert (id, v) values (s.id, s.v)"
            << "2|AI\n2|BI" << "1|1|\n2|20|ins";
        QTest::newRow("update branch") << source + "when matched then update set mt.v = s.v"
                                       << "1|AU\n1|BU" << "1|10|upd";
        QTest::newRow("both branches")
            << source + "when matched then update set mt.v = s.v when not matched then insert (id, v) values (s.id, s.v)"
            << "1|AU\n1|BU\n2|AI\n2|BI" << "1|10|upd\n2|20|ins";
    }
    void mergeFiresTheBranchTriggers()
    {
        QFETCH(QString, merge);
        QFETCH(QString, log);
        QFETCH(QString, rows);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QString message;
        QCOMPARE(enginetest::RunAll(*session, {
                     "create table mt (id number primary key, v number, note varchar2(10))",
                     "create table mt_log (id number, what varchar2(2))",
                     "insert into mt (id, v) values (1, 1)",
                     "create trigger mt_bi before insert on mt for each row begin :new.note := 'ins'; "
                     "insert into mt_log values (:new.id, 'BI'); end;",
                     "create trigger mt_ai after insert on mt for each row begin insert into mt_log values (:new.id, 'AI'); end;",
                     "create trigger mt_bu before update on mt for each row begin :new.note := 'upd'; "
                     "insert into mt_log values (:new.id, 'BU'); end;",
                     "create trigger mt_au after update on mt for each row begin insert into mt_log values (:new.id, 'AU'); end;",
                     merge}, nullptr, &message),
                 0);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, what from mt_log order by id, what")), log);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, v, note from mt order by id")), rows);
    }

    // A BEFORE UPDATE row trigger that changes :NEW runs once per row, ahead of the row's
    // UPDATE: the row stored, its NOT NULL check and the AFTER trigger see what it assigned, and
    // each trigger fires once per row, for UPDATE and for MERGE's update.
    void beforeUpdateChangesNewOnce_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("log");
        QTest::addColumn<QString>("calls");
        QTest::newRow("update of every row")
            << "update acct set status = 'x' || id, bal = bal + 1"
            << "1|10|11|X1|1\n2|20|21|X2|1\n3|30|31|X3|1" << "AU|3\nBU|3";
        QTest::newRow("update by subquery row")
            << "update acct a set (status, bal) = (select s.s, a.bal * 3 from src s where s.id = a.id)"
            << "1|10|30|S1|1\n2|20|60|S2|1\n3|30|90|S3|1" << "AU|3\nBU|3";
        QTest::newRow("merge update")
            << "merge into acct a using src s on (a.id = s.id) when matched then update set a.status = s.s, a.bal = a.bal * 2"
            << "1|10|20|S1|1\n2|20|40|S2|1\n3|30|60|S3|1" << "AU|3\nBU|3";
        QTest::newRow("trigger fills a NOT NULL column")
            << "update acct set status = null where id = 2" << "2|20|20|NONE|1" << "AU|1\nBU|1";
        QTest::newRow("through a view")
            << "update acct_v set status = 'v' where id < 3" << "1|10|10|V|1\n2|20|20|V|1" << "AU|2\nBU|2";
    }
    void beforeUpdateChangesNewOnce()
    {
        QFETCH(QString, statement);
        QFETCH(QString, log);
        QFETCH(QString, calls);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QString message;
        QCOMPARE(enginetest::RunAll(*session, {
                     "create table acct (id number(6) primary key, bal number, status varchar2(10) not null, touched number)",
                     "insert into acct values (1, 10, 'a', 0)", "insert into acct values (2, 20, 'b', 0)",
                     "insert into acct values (3, 30, 'c', 0)",
                     "create table src (id number, s varchar2(10))",
                     "insert into src values (1, 's1')", "insert into src values (2, 's2')", "insert into src values (3, 's3')",
                     "create view acct_v as select id, status from acct",
                     "create table acct_log (id number, old_bal number, new_bal number, new_status varchar2(10), new_touched number)",
                     "create table calls (what varchar2(10))",
                     "create trigger acct_bu before update on acct for each row\n"
                     "begin\n"
                     "  insert into calls values ('BU');\n"
                     "  :new.touched := :old.touched + 1;\n"
                     "  :new.status := upper(nvl(:new.status, 'none'));\n"
                     "end;",
                     "create trigger acct_au after update on acct for each row\n"
                     "begin\n"
                     "  insert into calls values ('AU');\n"
                     "  insert into acct_log values (:new.id, :old.bal, :new.bal, :new.status, :new.touched);\n"
                     "end;",
                     statement}, nullptr, &message),
                 0);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select * from acct_log order by id")), log);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select what, count(*) from calls group by what order by 1")), calls);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, bal, status, touched from acct where touched > 0 order by id")),
                 enginetest::QueryText(*session, QStringLiteral("select id, new_bal, new_status, new_touched from acct_log order by id")));
    }

    // UPDATE OF fires by the columns the statement sets, whatever the BEFORE triggers assign;
    // a WHEN clause sees :NEW as the statement made it; a trigger's error rolls the whole
    // statement back.
    void beforeUpdateOfColumnsAndWhen()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::RunAll(*session, {
                     "create table acct (id number primary key, bal number, status varchar2(10))",
                     "insert into acct values (1, 10, 'a')", "insert into acct values (2, 20, 'b')",
                     "insert into acct values (3, 30, 'c')",
                     "create table st_log (id number, status varchar2(10))",
                     "create trigger acct_bal before update of bal on acct for each row when (new.bal > 15)\n"
                     "begin\n  :new.status := 'BIG';\nend;",
                     "create trigger acct_status after update of status on acct for each row\n"
                     "begin\n  insert into st_log values (:new.id, :new.status);\nend;"}),
                 0);
        QCOMPARE(enginetest::RunAll(*session, {"update acct set bal = bal + 1"}), 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, bal, status from acct order by id")),
                 QStringLiteral("1|11|a\n2|21|BIG\n3|31|BIG"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from st_log")), QStringLiteral("0"));
        QCOMPARE(enginetest::RunAll(*session, {"update acct set status = 'q' where id < 3"}), 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, status from st_log order by id")),
                 QStringLiteral("1|q\n2|q"));
        QCOMPARE(enginetest::RunAll(*session, {"update acct set bal = 100, status = 'r' where id = 1"}), 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, status from st_log where id = 1 order by status")),
                 QStringLiteral("1|BIG\n1|q"));
        QCOMPARE(enginetest::RunAll(*session, {
                     "create or replace trigger acct_bal before update of bal on acct for each row\n"
                     "begin\n  if :new.bal < 0 then raise_application_error(-20010, 'negative'); end if;\nend;",
                     "update acct set bal = bal - 25"}),
                 20010);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, bal from acct order by id")),
                 QStringLiteral("1|100\n2|21\n3|31"));
        QCOMPARE(enginetest::RunAll(*session, {"update acct set bal = bal - 5 where id = 2"}), 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select bal from acct where id = 2")), QStringLiteral("16"));
    }

    // An update SQLite makes itself (ON DELETE SET NULL) still runs the BEFORE UPDATE trigger,
    // stores what it assigned and fires each row trigger once.
    void cascadeUpdateFiresOnce()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QCOMPARE(enginetest::RunAll(*session, {
                     "create table par (id number primary key)",
                     "create table chi (id number, pid number references par on delete set null, note varchar2(10))",
                     "insert into par values (1)", "insert into chi values (1, 1, null)", "insert into chi values (2, 1, null)",
                     "create table calls (what varchar2(10))",
                     "create trigger chi_bu before update on chi for each row\n"
                     "begin\n  insert into calls values ('BU');\n  :new.note := 'orphan';\nend;",
                     "create trigger chi_au after update on chi for each row\n"
                     "begin\n  insert into calls values ('AU');\nend;",
                     "delete from par"}),
                 0);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, pid, note from chi order by id")),
                 QStringLiteral("1||orphan\n2||orphan"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select what, count(*) from calls group by what order by 1")),
                 QStringLiteral("AU|2\nBU|2"));
    }

    // A statement whose statement trigger fails is undone whole, with what its BEFORE and AFTER
    // statement triggers wrote; the transaction's earlier work stays.
    void failedStatementTriggerUndoesTheStatement_data()
    {
        QTest::addColumn<QStringList>("triggers");
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("rows");
        QTest::newRow("after delete, invalid")
            << QStringList{"create table ot_cnt (n number)",
                           "create trigger ot_ad after delete on ot begin update ot_cnt set n = n + 1; end;",
                           "drop table ot_cnt"}
            << "delete from ot" << 4098 << "1|10\n2|20";
        QTest::newRow("after insert raises")
            << QStringList{"create trigger ot_ai after insert on ot begin insert into ot_log values ('after'); "
                           "raise_application_error(-20001, 'closed'); end;"}
            << "insert into ot values (3, 30)" << 20001 << "1|10\n2|20";
        QTest::newRow("after insert select raises")
            << QStringList{"create trigger ot_ai after insert on ot begin insert into ot_log values ('after'); "
                           "raise_application_error(-20001, 'closed'); end;"}
            << "insert into ot select 3, 30 from dual" << 20001 << "1|10\n2|20";
        QTest::newRow("after update raises")
            << QStringList{"create trigger ot_au after update on ot begin insert into ot_log values ('after'); "
                           "raise_application_error(-20002, 'frozen'); end;"}
            << "update ot set v = v + 1" << 20002 << "1|10\n2|20";
        QTest::newRow("before insert wrote, the row breaks a key")
            << QStringList{"create trigger ot_bi before insert on ot begin insert into ot_log values ('before'); end;"}
            << "insert into ot values (1, 11)" << 1 << "1|10\n2|20";
        QTest::newRow("before delete raises after writing")
            << QStringList{"create trigger ot_bd before delete on ot begin insert into ot_log values ('before'); "
                           "raise_application_error(-20003, 'kept'); end;"}
            << "delete from ot where id = 1" << 20003 << "1|10\n2|20";
    }
    void failedStatementTriggerUndoesTheStatement()
    {
        QFETCH(QStringList, triggers);
        QFETCH(QString, statement);
        QFETCH(int, code);
        QFETCH(QString, rows);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QString message;
        QCOMPARE(enginetest::RunAll(*session, QStringList{"create table ot (id number primary key, v number)",
                                                          "create table ot_log (what varchar2(10))",
                                                          "create table ot_keep (n number)",
                                                          "insert into ot values (1, 10)", "insert into ot values (2, 20)", "commit"} +
                                                  triggers,
                                    nullptr, &message),
                 0);
        session->Execute(QStringLiteral("insert into ot_keep values (7)"));
        int got = 0;
        try {
            session->Execute(statement);
        } catch (const EEngineError &e) {
            got = e.Code();
        }
        QCOMPARE(got, code);
        QVERIFY(session->InTransaction());
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, v from ot order by id")), rows);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from ot_log")), QStringLiteral("0"));
        session->Execute(QStringLiteral("commit"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select n from ot_keep")), QStringLiteral("7"));
    }

    // A trigger with an error is stored INVALID with its error.
    void invalidTrigger()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        int code = 0;
        try {
            session->Execute(QStringLiteral("create trigger bad_trg before insert on dept for each row\nbegin\n  :new.loc := nonexistent;\nend;"));
        } catch (const EEngineError &e) {
            code = e.Code();
        }
        QCOMPARE(code, 24344);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select line, text from user_errors where name = 'BAD_TRG'")),
                 QStringLiteral("3|PLS-00201: identifier 'NONEXISTENT' must be declared"));
        // SQL's own error in the body: Oracle's two lines
        try {
            session->Execute(QStringLiteral("create trigger bad_sql_trg before insert on dept for each row\nbegin\n"
                                            "  insert into no_such_table values (1);\nend;"));
        } catch (const EEngineError &) {
        }
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select line, text from user_errors "
                                                                "where name = 'BAD_SQL_TRG' order by sequence")),
                 QStringLiteral("3|PL/SQL: ORA-00942: table or view does not exist\n3|PL/SQL: SQL Statement ignored"));
        // DML on its table fails while the trigger does not compile, and runs once it is gone
        QString dml;
        try {
            session->Execute(QStringLiteral("insert into dept (deptno, dname) values (50, 'NEW')"));
        } catch (const EEngineError &e) {
            dml = e.Message();
        }
        QVERIFY2(dml.contains(QLatin1String("ORA-04098: trigger 'DEMO.BAD_TRG' is invalid and failed re-validation")) ||
                     dml.contains(QLatin1String("ORA-04098: trigger 'DEMO.BAD_SQL_TRG' is invalid and failed re-validation")),
                 qPrintable(dml));
        session->Execute(QStringLiteral("drop trigger bad_trg"));
        session->Execute(QStringLiteral("drop trigger bad_sql_trg"));
        session->Execute(QStringLiteral("insert into dept (deptno, dname) values (50, 'NEW')"));
    }
};

BRENVO_TEST(tst_PlsqlTriggers)
#include "tst_PlsqlTriggers.moc"
