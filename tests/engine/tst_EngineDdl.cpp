#include "TestRegistry.h"

#include "EngineTestUtil.h"
#include "engine/storage/SqliteUtil.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace engine;
using namespace enginetest;

namespace {

int ErrorOf(TSession &session, const QString &sql, QString *message = nullptr)
{
    return RunAll(session, {sql}, nullptr, message);
}

QString Status(TSession &session, const QString &name)
{
    return QueryText(session, QStringLiteral("select status from user_objects where object_name = '%1'").arg(name));
}

// A table with every kind of dependent: views (one over another), a row trigger, a child table
// with a foreign key, a synonym.
const QStringList kDependents = {
    "create table tb (id number(6) constraint tb_pk primary key, code varchar2(10), amt number(8,2), note varchar2(20), "
    "constraint tb_amt_ck check (amt >= 0))",
    "create table tb_log (id number, what varchar2(10))",
    "create table ch (cid number primary key, tb_id number(6) constraint ch_tb_fk references tb)",
    "insert into tb values (1, 'A', 10, 'x')", "insert into tb values (2, 'B', 20, 'y')",
    "insert into ch values (100, 1)",
    "create view vb as select id, code, amt from tb where amt > 5",
    "create view vb2 as select code, amt * 2 double_amt from vb",
    "create or replace trigger tb_trg after insert on tb for each row begin insert into tb_log values (:new.id, 'INS'); end;",
    "create synonym sb for tb",
    "commit"};

} // namespace

class tst_EngineDdl : public QObject {
    Q_OBJECT
private slots:
    // A table rebuilt by ALTER TABLE keeps its views, triggers, foreign keys and synonyms
    // working; later rebuilds of other tables work too.
    void rebuild_keeps_dependents_data()
    {
        QTest::addColumn<QStringList>("alter");
        QTest::newRow("disable constraint") << QStringList{"alter table tb disable constraint tb_amt_ck"};
        QTest::newRow("disable then enable") << QStringList{"alter table tb disable constraint tb_amt_ck",
                                                            "alter table tb enable constraint tb_amt_ck"};
        QTest::newRow("add unique") << QStringList{"alter table tb add constraint tb_code_uk unique (code)"};
        QTest::newRow("add check") << QStringList{"alter table tb add constraint tb_code_ck check (code is not null)"};
        QTest::newRow("add primary key") << QStringList{"alter table tb drop constraint tb_pk cascade",
                                                        "alter table tb add constraint tb_pk primary key (id)",
                                                        "alter table ch add constraint ch_tb_fk foreign key (tb_id) references tb"};
        QTest::newRow("drop column") << QStringList{"alter table tb drop column note"};
        QTest::newRow("modify not null") << QStringList{"alter table tb modify (code not null)"};
    }
    void rebuild_keeps_dependents()
    {
        QFETCH(QStringList, alter);
        auto session = DemoSession(TDatabase::OpenMemory());
        QString message;
        QCOMPARE(RunAll(*session, kDependents, nullptr, &message), 0);
        QCOMPARE(RunAll(*session, alter, nullptr, &message), 0);
        QVERIFY2(message.isEmpty(), qPrintable(message));
        try {
            // the table's check on another column is still there
            QCOMPARE(QueryText(*session, "select count(*) from user_constraints where constraint_name = 'TB_AMT_CK'"),
                     QStringLiteral("1"));
            QCOMPARE(QueryText(*session, "select id, code, amt from vb order by id"), QStringLiteral("1|A|10\n2|B|20"));
            QCOMPARE(QueryText(*session, "select code, double_amt from vb2 order by code"), QStringLiteral("A|20\nB|40"));
            QCOMPARE(QueryText(*session, "select count(*) from sb"), QStringLiteral("2"));
            // the trigger fires, the foreign key still holds both ways
            QCOMPARE(RunAll(*session, {"insert into tb (id, code, amt) values (3, 'C', 30)"}), 0);
            QCOMPARE(QueryText(*session, "select id, what from tb_log"), QStringLiteral("3|INS"));
            QCOMPARE(ErrorOf(*session, "insert into ch values (101, 99)"), 2291);
            QCOMPARE(ErrorOf(*session, "delete from tb where id = 1"), 2292);
            QCOMPARE(RunAll(*session, {"insert into ch values (102, 3)", "update sb set amt = 31 where id = 3"}), 0);
            QCOMPARE(QueryText(*session, "select double_amt from vb2 where code = 'C'"), QStringLiteral("62"));
            // another rebuild, of this table and of a table the views do not read
            QCOMPARE(RunAll(*session, {"alter table tb add constraint tb_amt2_ck check (amt < 1000)",
                                       "alter table ch add constraint ch_cid_ck check (cid > 0)"},
                            nullptr, &message),
                     0);
            QCOMPARE(QueryText(*session, "select count(*) from vb2"), QStringLiteral("3"));
            QCOMPARE(QueryText(*session, "select object_name, status from user_objects where object_type = 'VIEW' "
                                         "and object_name like 'VB%' order by 1"),
                     QStringLiteral("VB|VALID\nVB2|VALID"));
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

    // A dropped column takes the checks on it alone; a check naming other columns too needs
    // CASCADE CONSTRAINTS; checks on other columns stay and hold.
    void drop_column_checks()
    {
        auto s = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*s, {"create table q (a number, b number, c number, constraint q_a_ck check (a < 10))",
                             "alter table q add constraint q_c_ck check (c < 10)",
                             "alter table q add constraint q_bc_ck check (c < b)"}),
                 0);
        QCOMPARE(ErrorOf(*s, "alter table q drop column c"), 12991);
        QCOMPARE(RunAll(*s, {"alter table q drop column c cascade constraints"}), 0);
        QCOMPARE(QueryText(*s, "select constraint_name from user_constraints where table_name = 'Q'"), QStringLiteral("Q_A_CK"));
        QCOMPARE(ErrorOf(*s, "insert into q values (20, 1)"), 2290);
    }

    // A dropped column takes the key, unique and foreign key constraints on it alone. A key that
    // foreign keys refer to, or a constraint also on a column that stays, needs CASCADE
    // CONSTRAINTS; a refused drop changes nothing.
    void drop_column_keys_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("drop");
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("constraints");
        QTest::addColumn<QStringList>("then");
        const QStringList parentChild{"create table p (id number constraint p_pk primary key, code varchar2(5) constraint p_code_uk unique)",
                                      "create table c (cid number constraint c_pk primary key, pid number constraint c_p_fk references p)",
                                      "insert into p values (1, 'A')", "insert into c values (10, 1)"};
        QTest::newRow("own primary key") << parentChild << "alter table c drop column cid" << 0 << "C.C_P_FK\nP.P_CODE_UK\nP.P_PK"
                                         << QStringList{"insert into c values (1)", "insert into c values (1)"};
        QTest::newRow("own unique") << parentChild << "alter table p drop column code" << 0 << "C.C_PK\nC.C_P_FK\nP.P_PK"
                                    << QStringList{"insert into p values (2)"};
        QTest::newRow("own foreign key") << parentChild << "alter table c drop (pid)" << 0 << "C.C_PK\nP.P_CODE_UK\nP.P_PK"
                                         << QStringList{"delete from p"};
        QTest::newRow("referenced key") << parentChild << "alter table p drop column id" << 12992
                                        << "C.C_PK\nC.C_P_FK\nP.P_CODE_UK\nP.P_PK" << QStringList{"insert into p values (2, 'B')"};
        QTest::newRow("referenced key cascade") << parentChild << "alter table p drop column id cascade constraints" << 0
                                                << "C.C_PK\nP.P_CODE_UK" << QStringList{"insert into c values (11, 99)", "delete from p"};
        QTest::newRow("self reference")
            << QStringList{"create table e (id number constraint e_pk primary key, mgr number constraint e_mgr_fk references e)"}
            << "alter table e drop column id" << 12992 << "E.E_MGR_FK\nE.E_PK" << QStringList{};
        const QStringList pair{"create table m (a number, b number, x number, constraint m_ab_uk unique (a, b))",
                               "insert into m values (1, 1, 1)"};
        QTest::newRow("multi-column unique") << pair << "alter table m drop column a" << 12991 << "M.M_AB_UK"
                                             << QStringList{"insert into m values (1, 2, 1)"};
        QTest::newRow("multi-column unique, all its columns") << pair << "alter table m drop (a, b)" << 0 << ""
                                                              << QStringList{"insert into m values (1)"};
    }
    void drop_column_keys()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, drop);
        QFETCH(int, error);
        QFETCH(QString, constraints);
        QFETCH(QStringList, then);
        auto s = DemoSession(TDatabase::OpenMemory());
        QString message;
        QCOMPARE(RunAll(*s, setup, nullptr, &message), 0);
        QCOMPARE(ErrorOf(*s, drop), error);
        try {
            QCOMPARE(QueryText(*s, "select table_name || '.' || constraint_name from user_constraints "
                                   "where constraint_type <> 'C' and table_name in ('P', 'C', 'E', 'M') order by 1"),
                     constraints);
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
        QCOMPARE(RunAll(*s, then, nullptr, &message), 0);
        QVERIFY2(message.isEmpty(), qPrintable(message));
    }

    // The triggers of a rebuilt table are made again inside the DDL's own transaction: right
    // after the ALTER they are in the database file, and a rebuild that fails (rows break the
    // new check) leaves the table with its triggers as before.
    void rebuild_triggers_in_the_same_transaction()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*session, kDependents), 0);
        const auto triggersOfTb = [&] {
            return SqlScalar(session->Impl()->Conn, QStringLiteral("SELECT count(*) FROM sqlite_schema WHERE type = 'trigger' "
                                                                   "AND name LIKE 'brv\\_trg\\_%' ESCAPE '\\' AND tbl_name = "
                                                                   "(SELECT sqlite_name FROM brv_objects WHERE object_name = 'TB' "
                                                                   "AND object_type = 'TABLE')"))
                .toInt();
        };
        const int before = triggersOfTb();
        QVERIFY(before > 0);
        QCOMPARE(ErrorOf(*session, "alter table tb add constraint tb_big_ck check (amt > 15)"), 2293);
        QCOMPARE(triggersOfTb(), before);
        QCOMPARE(RunAll(*session, {"alter table tb add constraint tb_small_ck check (amt < 100)"}), 0);
        QCOMPARE(triggersOfTb(), before);
        QCOMPARE(RunAll(*session, {"insert into tb (id, code, amt) values (3, 'C', 30)"}), 0);
        QCOMPARE(QueryText(*session, "select id, what from tb_log"), QStringLiteral("3|INS"));
    }

    // A schema made as sample schemas make theirs (views before the constraints, rows loaded
    // with a constraint disabled) ends with every view usable and every constraint in place.
    void sample_style_schema()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        const QStringList script = ScriptStatements(TestDataPath(QStringLiteral("/shop-schema.sql")));
        QVERIFY(script.size() > 20);
        for (const QString &sql : script) {
            QString message;
            QVERIFY2(RunAll(*session, {sql}, nullptr, &message) == 0, qPrintable(sql + QStringLiteral(": ") + message));
        }
        try {
            QCOMPARE(QueryText(*session, "select store_name, region_name, last_name from store_staff_v order by staff_id"),
                     QStringLiteral("Harbour|North|Okafor\nHarbour|North|Lindgren\nMarket|South|Ruiz\nMarket|South|Haddad"));
            QCOMPARE(QueryText(*session, "select region_name, headcount, payroll from region_pay_v order by 1"),
                     QStringLiteral("North|2|6800\nSouth|2|6350.5"));
            QCOMPARE(QueryText(*session, "select constraint_name, status from user_constraints where table_name in "
                                         "('REGIONS', 'STORES', 'STAFF') and constraint_type <> 'C' order by 1"),
                     QStringLiteral("REGION_ID_PK|ENABLED\nSTAFF_EMAIL_UK|ENABLED\nSTAFF_ID_PK|ENABLED\nSTAFF_MANAGER_FK|ENABLED\n"
                                    "STAFF_STORE_FK|ENABLED\nSTORE_ID_PK|ENABLED\nSTORE_MGR_FK|ENABLED\nSTORE_REGION_FK|ENABLED"));
            QCOMPARE(ErrorOf(*session, "update stores set manager_id = 999 where store_id = 10"), 2291);
            QCOMPARE(ErrorOf(*session, "update staff set salary = 0 where staff_id = 100"), 2290);
            QCOMPARE(RunAll(*session, {"update shop_staff set salary = 4300 where staff_id = 100"}), 0);
            QCOMPARE(QueryText(*session, "select staff_id, old_salary from staff_history"), QStringLiteral("100|4200"));
            QCOMPARE(QueryText(*session, "select object_name, status from user_objects where object_name in "
                                         "('STORE_STAFF_V', 'REGION_PAY_V', 'STAFF_PAY_TRG') order by 1"),
                     QStringLiteral("REGION_PAY_V|VALID\nSTAFF_PAY_TRG|VALID\nSTORE_STAFF_V|VALID"));
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

    // A database left by an older version, in which a rebuild turned a view into one that names
    // the table the rebuild dropped: opening it repairs the view from its Oracle text, and later
    // rebuilds work.
    void broken_view_repaired_on_open()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("old.db"));
        {
            // The file, compressed (qCompress) to keep the repository small.
            QFile packed(TestDataPath(QStringLiteral("/rebuild-broken-view.db.qz")));
            QVERIFY(packed.open(QIODevice::ReadOnly));
            const QByteArray image = qUncompress(packed.readAll());
            QVERIFY(!image.isEmpty());
            QFile out(path);
            QVERIFY(out.open(QIODevice::WriteOnly));
            QCOMPARE(out.write(image), image.size());
        }
        {
            sqlite3 *raw = nullptr;
            QCOMPARE(sqlite3_open_v2(path.toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
            sqlite3_stmt *stmt = nullptr;
            sqlite3_prepare_v2(raw, "SELECT count(*) FROM sqlite_schema WHERE type = 'view' AND sql LIKE '%$rebuild%'", -1, &stmt,
                               nullptr);
            QCOMPARE(sqlite3_step(stmt), SQLITE_ROW);
            QVERIFY(sqlite3_column_int(stmt, 0) > 0); // the fixture holds the fault
            sqlite3_finalize(stmt);
            sqlite3_close(raw);
        }
        auto db = TDatabase::OpenFile(path);
        auto session = DemoSession(db);
        try {
            QCOMPARE(QueryText(*session, "select id, code from vb order by id"), QStringLiteral("1|A\n2|B"));
            QCOMPARE(QueryText(*session, "select count(*) from vb2"), QStringLiteral("2"));
            QCOMPARE(Status(*session, QStringLiteral("VB")), QStringLiteral("VALID"));
            QString message;
            QVERIFY2(RunAll(*session, {"alter table tb disable constraint tb_amt_ck", "alter table tb enable constraint tb_amt_ck",
                                       "alter table tc add constraint tc_ck check (n > 0)"},
                            nullptr, &message)
                         == 0,
                     qPrintable(message));
            QCOMPARE(QueryText(*session, "select id, code from vb order by id"), QStringLiteral("1|A\n2|B"));
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }

    // Views follow what they read: INVALID when it goes or changes, compiled again on their
    // next use or by ALTER VIEW .. COMPILE.
    void view_invalidation()
    {
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*session, {"create table t (a number, b varchar2(5))", "insert into t values (1, 'x')",
                                   "create view v as select a, b from t", "create view w as select a from v", "commit"}),
                 0);
        QCOMPARE(QueryText(*session, "select referenced_name, referenced_type from user_dependencies where name = 'W'"),
                 QStringLiteral("V|VIEW"));
        // dropped: both views INVALID, and using one says it has errors
        QCOMPARE(RunAll(*session, {"drop table t"}), 0);
        QCOMPARE(Status(*session, QStringLiteral("V")), QStringLiteral("INVALID"));
        QCOMPARE(Status(*session, QStringLiteral("W")), QStringLiteral("INVALID"));
        QString message;
        QCOMPARE(ErrorOf(*session, "select * from w", &message), 4063);
        QVERIFY2(message.contains(QLatin1String("view \"DEMO.W\" has errors")), qPrintable(message));
        QCOMPARE(ErrorOf(*session, "alter view v compile"), 24344);
        QCOMPARE(Status(*session, QStringLiteral("V")), QStringLiteral("INVALID"));
        // back again: still INVALID until used, then VALID with the new table's rows
        QCOMPARE(RunAll(*session, {"create table t (a number, b varchar2(5))", "insert into t values (7, 'y')", "commit"}), 0);
        QCOMPARE(Status(*session, QStringLiteral("W")), QStringLiteral("INVALID"));
        QCOMPARE(QueryText(*session, "select a from w"), QStringLiteral("7"));
        QCOMPARE(Status(*session, QStringLiteral("V")), QStringLiteral("VALID"));
        QCOMPARE(Status(*session, QStringLiteral("W")), QStringLiteral("VALID"));
        // a column a view reads is dropped: INVALID, with the views over it; a view that does
        // not read it stays VALID
        QCOMPARE(RunAll(*session, {"create view vb as select b from t", "create view va as select a from t",
                                   "alter table t drop column b"}),
                 0);
        QCOMPARE(Status(*session, QStringLiteral("VB")), QStringLiteral("INVALID"));
        QCOMPARE(Status(*session, QStringLiteral("V")), QStringLiteral("INVALID"));
        QCOMPARE(Status(*session, QStringLiteral("W")), QStringLiteral("INVALID"));
        QCOMPARE(Status(*session, QStringLiteral("VA")), QStringLiteral("VALID"));
        QCOMPARE(ErrorOf(*session, "select * from vb"), 4063);
        // ALTER VIEW .. COMPILE after the cause is mended
        QCOMPARE(RunAll(*session, {"alter table t add (b varchar2(5))", "update t set b = 'z'", "commit"}), 0);
        QCOMPARE(RunAll(*session, {"alter view vb compile"}), 0);
        QCOMPARE(Status(*session, QStringLiteral("VB")), QStringLiteral("VALID"));
        QCOMPARE(QueryText(*session, "select b from vb"), QStringLiteral("z"));
        QCOMPARE(ErrorOf(*session, "alter view nosuch compile"), 942);
        QCOMPARE(ErrorOf(*session, "alter view vb"), 922);
        // a replaced view makes the views over it INVALID; they compile on their next use
        QCOMPARE(RunAll(*session, {"create or replace view v as select a + 1 a from t"}), 0);
        QCOMPARE(Status(*session, QStringLiteral("W")), QStringLiteral("INVALID"));
        QCOMPARE(QueryText(*session, "select a from w"), QStringLiteral("8"));
    }

    // ALTER TABLE clauses: each is honoured, accepted as meaningless here, or refused with
    // Oracle's error. The check query runs after the statements.
    void alter_clauses_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        const QString rows = QStringLiteral("select count(*) from t");
        QTest::newRow("read only refuses insert")
            << QStringList{"alter table t read only", "insert into t values (3, 'c')"} << 12081 << rows << "2";
        QTest::newRow("read only refuses update")
            << QStringList{"alter table t read only", "update t set b = 'z'"} << 12081 << "select b from t order by a" << "a\nb";
        QTest::newRow("read only refuses delete") << QStringList{"alter table t read only", "delete from t"} << 12081 << rows << "2";
        QTest::newRow("read only refuses truncate") << QStringList{"alter table t read only", "truncate table t"} << 12081 << rows << "2";
        QTest::newRow("read only refuses add column")
            << QStringList{"alter table t read only", "alter table t add (c number)"} << 12081
            << "select count(*) from user_tab_columns where table_name = 'T'" << "2";
        QTest::newRow("read only survives a rebuild")
            << QStringList{"alter table t read only", "alter table t add constraint t_ck check (a > 0)", "delete from t"} << 12081
            << "select read_only from user_tables where table_name = 'T'" << "YES";
        QTest::newRow("read only allows queries and constraints")
            << QStringList{"alter table t read only", "alter table t add constraint t_uk unique (b)"} << 0
            << "select read_only, (select count(*) from t) from user_tables where table_name = 'T'" << "YES|2";
        QTest::newRow("read write")
            << QStringList{"alter table t read only", "alter table t read write", "insert into t values (3, 'c')"} << 0
            << "select read_only, (select count(*) from t) from user_tables where table_name = 'T'" << "NO|3";
        QTest::newRow("disable all triggers")
            << QStringList{"alter table t disable all triggers", "insert into t values (3, 'c')"} << 0
            << "select (select count(*) from t_log), (select status from user_triggers where trigger_name = 'T_TRG') from dual"
            << "0|DISABLED";
        QTest::newRow("enable all triggers")
            << QStringList{"alter table t disable all triggers", "alter table t enable all triggers", "insert into t values (3, 'c')"}
            << 0 << "select (select count(*) from t_log), (select status from user_triggers where trigger_name = 'T_TRG') from dual"
            << "1|ENABLED";
        // NULLABLE follows the enabled NOT NULL and primary key constraints, whatever else changes
        const QStringList keyed{"alter table t add constraint t_pk primary key (a)", "alter table t add (m number)",
                                "alter table t add constraint t_fk foreign key (m) references t (a)"};
        const QString nullable = QStringLiteral("select listagg(column_name || '=' || nullable, ',') within group "
                                                "(order by column_id) from user_tab_columns where table_name = 'T'");
        QTest::newRow("unrelated foreign key disabled and enabled")
            << keyed + QStringList{"alter table t disable constraint t_fk", "alter table t enable constraint t_fk"} << 0
            << nullable << "A=N,B=Y,M=Y";
        QTest::newRow("unrelated foreign key disabled by MODIFY")
            << keyed + QStringList{"alter table t modify constraint t_fk disable"} << 0 << nullable << "A=N,B=Y,M=Y";
        QTest::newRow("primary key disabled")
            << QStringList{"alter table t add constraint t_pk primary key (a)", "alter table t disable constraint t_pk"} << 0
            << nullable << "A=Y,B=Y";
        QTest::newRow("primary key disabled and enabled")
            << QStringList{"alter table t add constraint t_pk primary key (a)", "alter table t disable constraint t_pk",
                           "alter table t enable constraint t_pk"}
            << 0 << nullable << "A=N,B=Y";
        QTest::newRow("row movement")
            << QStringList{"alter table t enable row movement"} << 0
            << "select row_movement from user_tables where table_name = 'T'" << "ENABLED";
        QTest::newRow("shrink without row movement") << QStringList{"alter table t shrink space"} << 10636 << rows << "2";
        QTest::newRow("shrink with row movement")
            << QStringList{"alter table t enable row movement", "alter table t shrink space cascade"} << 0 << rows << "2";
        // partition operations on a table without partitions
        for (const char *op : {"add partition p2 values less than (10)", "drop partition p1", "truncate partition p1",
                               "split partition p1 at (5) into (partition p1a, partition p1b)",
                               "merge partitions p1, p2 into partition p3", "exchange partition p1 with table t2",
                               "modify partition p1 nologging", "rename partition p1 to p9", "move partition p1",
                               "coalesce partition", "modify default attributes tablespace users"}) {
            QTest::newRow(op) << QStringList{QStringLiteral("alter table t ") + QLatin1String(op)} << 14501 << rows << "2";
        }
        // clauses about storage, logging and segments: accepted, nothing changes
        for (const char *clause : {"pctfree 20", "nologging", "logging", "move", "move tablespace users", "compress",
                                   "nocompress", "cache", "parallel 4", "noparallel", "allocate extent", "deallocate unused",
                                   "add supplemental log data (all) columns", "drop supplemental log data (all) columns",
                                   "disable table lock", "enable table lock", "drop unused columns", "storage (next 64k)"}) {
            QTest::newRow(clause) << QStringList{QStringLiteral("alter table t ") + QLatin1String(clause)} << 0 << rows << "2";
        }
        // a segment's first extent is made with it: Oracle refuses to change INITIAL
        QTest::newRow("storage (initial 64k)") << QStringList{"alter table t storage (initial 64k)"} << 2203 << rows << "2";
    }
    void alter_clauses()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, code);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto session = DemoSession(TDatabase::OpenMemory());
        QCOMPARE(RunAll(*session, {"create table t (a number, b varchar2(5))", "insert into t values (1, 'a')",
                                   "insert into t values (2, 'b')", "create table t_log (a number)",
                                   "create trigger t_trg after insert on t for each row begin insert into t_log values (:new.a); end;",
                                   "commit"}),
                 0);
        QString message;
        QCOMPARE(RunAll(*session, statements, nullptr, &message), code);
        if (code == 12081) {
            QCOMPARE(message, QStringLiteral("ORA-12081: update operation not allowed on table \"DEMO\".\"T\""));
        }
        QCOMPARE(QueryText(*session, check), expected);
    }

    // An index goes to the schema it names, else to its creator's, whoever owns the table;
    // indexing another's table takes the INDEX privilege on it or CREATE ANY INDEX.
    void index_owner_data()
    {
        QTest::addColumn<QStringList>("systemGrants");
        QTest::addColumn<QStringList>("demoGrants");
        QTest::addColumn<QString>("statement"); // run by U
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("expected"); // owner|table owner of IX, as DBA_INDEXES shows it
        QTest::newRow("index privilege on the table")
            << QStringList{} << QStringList{"grant index on t to u"} << "create index ix on demo.t (c)" << 0 << "U|DEMO";
        QTest::newRow("create any index")
            << QStringList{"grant create any index to u"} << QStringList{} << "CREATE INDEX ix ON demo.t (c)" << 0 << "U|DEMO";
        QTest::newRow("only select on the table")
            << QStringList{} << QStringList{"grant select on t to u"} << "create index ix on demo.t (c)" << 1031 << "";
        QTest::newRow("no privilege on the table")
            << QStringList{} << QStringList{} << "create index ix on demo.t (c)" << 942 << "";
        QTest::newRow("in the table owner's schema without create any index")
            << QStringList{} << QStringList{"grant index on t to u"} << "create index demo.ix on demo.t (c)" << 1031 << "";
        QTest::newRow("in the table owner's schema with create any index")
            << QStringList{"grant create any index to u"} << QStringList{} << "create index demo.ix on demo.t (c)" << 0
            << "DEMO|DEMO";
    }
    void index_owner()
    {
        QFETCH(QStringList, systemGrants);
        QFETCH(QStringList, demoGrants);
        QFETCH(QString, statement);
        QFETCH(int, code);
        QFETCH(QString, expected);
        const auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*system, QStringList{"create user u identified by pw", "grant create session to u"} + systemGrants), 0);
        QCOMPARE(RunAll(*demo, QStringList{"create table t (c number)"} + demoGrants), 0);
        auto u = TSession::Logon(db, QStringLiteral("u"), QStringLiteral("pw"));
        QCOMPARE(RunAll(*u, {statement}), code);
        const QString where = QStringLiteral(" from dba_indexes where index_name = 'IX'");
        QCOMPARE(QueryText(*system, "select owner || '|' || table_owner" + where), expected);
        if (code == 0) {
            // the table takes its indexes with it, whoever owns them
            QCOMPARE(RunAll(*demo, {"drop table t purge"}), 0);
            QCOMPARE(QueryText(*system, "select count(*)" + where), QStringLiteral("0"));
        }
    }

    // Statement forms of real install scripts, with Oracle's result or error.
    void script_forms_data()
    {
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ctas parallel") << QStringList{"create table c parallel 4 as select deptno, dname from dept"} << 0
                                       << "select count(*) from c" << "4";
        QTest::newRow("ctas compress nologging")
            << QStringList{"create table c compress nologging as select * from dept where deptno > 10"} << 0
            << "select count(*) from c" << "3";
        QTest::newRow("ctas tablespace parallel")
            << QStringList{"create table c tablespace users noparallel as select 1 x from dual"} << 0 << "select x from c" << "1";
        QTest::newRow("create table without columns") << QStringList{"create table c"} << 906 << "select 1 from dual" << "1";
        QTest::newRow("physical clauses without a query") << QStringList{"create table c parallel 4"} << 906 << "select 1 from dual" << "1";
        QTest::newRow("using index alone")
            << QStringList{"create table u (id number, constraint u_pk primary key (id) using index)", "insert into u values (1)",
                           "insert into u values (1)"}
            << 1 << "select constraint_name, constraint_type from user_constraints where table_name = 'U'" << "U_PK|P";
        QTest::newRow("using index then state")
            << QStringList{"create table u (id number, code varchar2(5), constraint u_pk primary key (id) using index enable, "
                           "constraint u_uk unique (code) using index tablespace users)"}
            << 0 << "select count(*) from user_constraints where table_name = 'U'" << "2";
        // a key's state with its index's attributes, in line and closing the table, as Oracle's
        // own DDL and the script generator write them
        QTest::newRow("using index attributes then enable")
            << QStringList{"CREATE TABLE t (a NUMBER, CONSTRAINT t_pk PRIMARY KEY (a) USING INDEX PCTFREE 10 INITRANS 2 "
                           "TABLESPACE sysaux STORAGE (INITIAL 64K) ENABLE)"}
            << 0 << "select index_name, tablespace_name, status from user_indexes where table_name = 'T'" << "T_PK|SYSAUX|VALID";
        QTest::newRow("using index as Oracle's DDL writes it")
            << QStringList{"CREATE TABLE \"DEMO\".\"T\" (\"A\" NUMBER, CONSTRAINT \"T_PK\" PRIMARY KEY (\"A\")\n  USING INDEX PCTFREE 10 "
                           "INITRANS 2 MAXTRANS 255 COMPUTE STATISTICS NOLOGGING\n  STORAGE(INITIAL 65536 NEXT 1048576 MINEXTENTS 1 "
                           "MAXEXTENTS 2147483645\n  PCTINCREASE 0 FREELISTS 1 FREELIST GROUPS 1 BUFFER_POOL DEFAULT)\n  TABLESPACE "
                           "\"SYSAUX\"  ENABLE) SEGMENT CREATION IMMEDIATE\n PCTFREE 10 PCTUSED 40 INITRANS 1 MAXTRANS 255 NOCOMPRESS "
                           "LOGGING\n  TABLESPACE \"USERS\""}
            << 0
            << "select i.tablespace_name, c.status from user_indexes i join user_constraints c on c.index_name = i.index_name "
               "where i.table_name = 'T'"
            << "SYSAUX|ENABLED";
        QTest::newRow("closing enable primary key using index")
            << QStringList{"CREATE TABLE \"T\" (\n   A  NUMBER  NOT NULL\n  ,CONSTRAINT T_PK PRIMARY KEY    (A)\n) TABLESPACE USERS "
                           "ENABLE PRIMARY KEY USING INDEX TABLESPACE SYSAUX",
                           "insert into t values (1)", "insert into t values (1)"}
            << 1 << "select index_name, tablespace_name from user_indexes where table_name = 'T'" << "T_PK|SYSAUX";
        QTest::newRow("closing states of several keys")
            << QStringList{"create table t (a number primary key, b number, c number, constraint t_uk unique (b), "
                           "constraint t_c_uk unique (c)) tablespace users enable novalidate unique (b) using index tablespace sysaux "
                           "disable constraint t_c_uk enable row movement",
                           "insert into t values (1, 1, 5)", "insert into t values (2, 2, 5)"}
            << 0
            << "select listagg(c.constraint_name || ':' || c.status || ':' || c.validated || ':' || "
               "case when c.status = 'ENABLED' then i.tablespace_name end, ',') "
               "within group (order by c.constraint_name) || ' ' || (select row_movement from user_tables where table_name = 'T') "
               "from user_constraints c left join user_indexes i on i.index_name = c.index_name "
               "where c.table_name = 'T' and c.constraint_type = 'U'"
            << "T_C_UK:DISABLED:NOT VALIDATED:,T_UK:ENABLED:NOT VALIDATED:SYSAUX ENABLED";
        QTest::newRow("closing enable of a primary key not declared")
            << QStringList{"create table t (a number) enable primary key using index tablespace users"} << 2432
            << "select count(*) from user_tables where table_name = 'T'" << "0";
        QTest::newRow("closing disable of a unique key not declared")
            << QStringList{"create table t (a number, b number unique) disable unique (a)"} << 2435
            << "select count(*) from user_tables where table_name = 'T'" << "0";
        QTest::newRow("closing enable of a constraint not declared")
            << QStringList{"create table t (a number constraint t_pk primary key) enable constraint t_nope"} << 2430
            << "select count(*) from user_tables where table_name = 'T'" << "0";
        // a view's text keeps its closing clause; its constraint is V or O
        QTest::newRow("view text with check option")
            << QStringList{"create table t (a number)",
                           "create view v as select a from t where a > 0 with check option constraint v_ck",
                           "insert into v values (-1)"}
            << 1402
            << "select text || '|' || text_vc || '|' || text_length || '|' || "
               "(select constraint_type || ':' || generated from user_constraints where table_name = 'V') from user_views "
               "where view_name = 'V'"
            << "select a from t where a > 0 WITH CHECK OPTION|select a from t where a > 0 WITH CHECK OPTION|45|V:USER NAME";
        QTest::newRow("view text with a system-named check option")
            << QStringList{"create table t (a number)", "create view v as select a from t with check option"}
            << 0
            << "select v.text || '|' || c.constraint_type || '|' || substr(c.constraint_name, 1, 5) || '|' || c.generated "
               "from user_views v join user_constraints c on c.table_name = v.view_name"
            << "select a from t WITH CHECK OPTION|V|SYS_C|GENERATED NAME";
        QTest::newRow("view text read only")
            << QStringList{"create table t (a number)", "create view v as select a from t with read only constraint v_ro",
                           "insert into v values (1)"}
            << 42399
            << "select v.text || '|' || v.read_only || '|' || c.constraint_name || ':' || c.constraint_type "
               "from user_views v join user_constraints c on c.table_name = v.view_name"
            << "select a from t WITH READ ONLY|Y|V_RO:O";
        QTest::newRow("view replaced without its check option")
            << QStringList{"create table t (a number)", "create view v as select a from t with check option constraint v_ck",
                           "create or replace view v as select a from t"}
            << 0
            << "select text || '|' || (select count(*) from user_constraints where table_name = 'V') from user_views "
               "where view_name = 'V'"
            << "select a from t|0";
        // temporary tables' duration
        QTest::newRow("duration of temporary tables")
            << QStringList{"create global temporary table g1 (a number)",
                           "create global temporary table g2 (a number) on commit delete rows",
                           "create global temporary table g3 (a number) on commit preserve rows", "create table g4 (a number)"}
            << 0
            << "select listagg(table_name || ':' || temporary || ':' || nvl(duration, '-'), ',') within group (order by table_name) "
               "from user_tables where table_name like 'G_'"
            << "G1:Y:SYS$TRANSACTION,G2:Y:SYS$TRANSACTION,G3:Y:SYS$SESSION,G4:N:-";
        // LOB segments named by STORE AS
        QTest::newRow("lob segment named")
            << QStringList{"create table d (id number, body clob, pic blob, note clob) "
                           "lob (body) store as d_body_seg (tablespace sysaux enable storage in row chunk 8192) "
                           "lob (pic) store as securefile d_pic_seg lob (note) store as basicfile (cache) tablespace users"}
            << 0
            << "select listagg(l.column_name || ':' || substr(l.segment_name, 1, 11) || ':' || l.tablespace_name || ':' || l.securefile || ':' || "
               "(select s.segment_type || '/' || s.tablespace_name from user_segments s where s.segment_name = l.segment_name), ',') "
               "within group (order by l.column_name) from user_lobs l where l.table_name = 'D'"
            << "BODY:D_BODY_SEG:SYSAUX:YES:LOBSEGMENT/SYSAUX,NOTE:SYS_LOB0000:USERS:NO:LOBSEGMENT/USERS,"
               "PIC:D_PIC_SEG:USERS:YES:LOBSEGMENT/USERS";
        QTest::newRow("lob segment name taken")
            << QStringList{"create table d (id number, body clob) lob (body) store as d_seg",
                           "create table e (id number, body clob) lob (body) store as d_seg"}
            << 955 << "select count(*) from user_tables where table_name in ('D', 'E')" << "1";
        QTest::newRow("lob segment name for two columns")
            << QStringList{"create table d (a clob, b clob) lob (a, b) store as d_seg"} << 22853
            << "select count(*) from user_tables where table_name = 'D'" << "0";
        QTest::newRow("lob clause of an unknown column")
            << QStringList{"create table d (a clob) lob (b) store as d_seg"} << 904
            << "select count(*) from user_tables where table_name = 'D'" << "0";
        QTest::newRow("lob segment gone with its table")
            << QStringList{"create table d (a clob) lob (a) store as d_seg", "drop table d purge",
                           "create table e (a clob) lob (a) store as d_seg"}
            << 0 << "select segment_name from user_lobs where table_name = 'E'" << "D_SEG";
        QTest::newRow("alter add primary key using index")
            << QStringList{"create table u (id number)", "alter table u add constraint u_pk primary key (id) using index"} << 0
            << "select constraint_name from user_constraints where table_name = 'U'" << "U_PK";
        QTest::newRow("supplemental log data")
            << QStringList{"create table s (id number, supplemental log data (all) columns, name varchar2(5))",
                           "insert into s values (1, 'a')"}
            << 0 << "select count(*) from user_tab_columns where table_name = 'S'" << "2";
        QTest::newRow("supplemental log group")
            << QStringList{"create table s (id number, n number, supplemental log group s_grp (id, n) always)"} << 0
            << "select count(*) from user_tab_columns where table_name = 'S'" << "2";
        QTest::newRow("offset as a column alias") << QStringList{} << 0 << "select 1 offset from dual" << "1";
        QTest::newRow("offset alias then more")
            << QStringList{} << 0 << "select 1 offset, 2 fetch from dual" << "1|2";
        QTest::newRow("offset clause still works")
            << QStringList{} << 0 << "select deptno from dept order by deptno offset 3 rows" << "40";
        // SQL/JSON in its plain forms
        QTest::newRow("check is json")
            << QStringList{"create table j (id number, doc varchar2(200) constraint j_doc_json check (doc is json))",
                           "insert into j values (1, '{\"a\": {\"b\": \"x\"}, \"n\": 12.5, \"l\": [1, 2]}')",
                           "insert into j values (2, null)", "insert into j values (3, 'not json')"}
            << 2290 << "select id from j order by id" << "1\n2";
        QTest::newRow("lone scalar is not json")
            << QStringList{} << 0
            << "select case when '1' is json then 'y' else 'n' end, case when 'x' is not json then 'y' end, "
               "case when '[1]' is json strict with unique keys then 'y' end from dual"
            << "n|y|y";
        QTest::newRow("json_value json_query json_exists")
            << QStringList{"create table j (doc varchar2(200))",
                           "insert into j values ('{\"a\": {\"b\": \"x\"}, \"n\": 12.5, \"t\": true, \"l\": [1, 2], \"z\": null}')"}
            << 0
            << "select json_value(doc, '$.a.b'), json_value(doc, '$.n'), json_value(doc, '$.t'), json_value(doc, '$.l'), "
               "json_query(doc, '$.l'), json_query(doc, '$.a.b'), "
               "(select count(*) from j where json_exists(doc, '$.z')), (select count(*) from j where json_exists(doc, '$.q')) "
               "from j"
            << "x|12.5|true||[1,2]||1|0";
        QTest::newRow("json path must start with $")
            << QStringList{"select json_value('{\"a\": 1}', 'a') from dual"} << 40442 << "select 1 from dual" << "1";
        // session parameters of scripts
        QTest::newRow("recyclebin off")
            << QStringList{"alter session set recyclebin = off", "create table r (a number)", "drop table r"} << 0
            << "select count(*) from user_recyclebin" << "0";
        QTest::newRow("recyclebin on")
            << QStringList{"alter session set recyclebin = off", "alter session set recyclebin = on", "create table r (a number)",
                           "drop table r"}
            << 0 << "select original_name from user_recyclebin" << "R";
        QTest::newRow("recyclebin bad value") << QStringList{"alter session set recyclebin = maybe"} << 96 << "select 1 from dual" << "1";
        QTest::newRow("parameters without effect")
            << QStringList{"alter session set ddl_lock_timeout = 10", "alter session set plsql_warnings = 'ENABLE:ALL'",
                           "alter session set plsql_optimize_level = 2", "alter session set optimizer_index_cost_adj = 50",
                           "alter session set nls_date_format = 'YYYY-MM-DD'", "alter session set current_schema = demo"}
            << 0 << "select to_char(date '2020-01-02') from dual" << "2020-01-02";
        QTest::newRow("cursor cache and trace events as DBA scripts set them")
            << QStringList{"alter session set session_cached_cursors = 50",
                           "alter session set events '10046 trace name context forever, level 8'",
                           "alter session set events = '10053 trace name context off'",
                           "alter session set tracefile_identifier = 'x' events '10046 trace name context off'"}
            << 0 << "select 1 from dual" << "1";
        QTest::newRow("unknown parameter") << QStringList{"alter session set no_such_parameter = 1"} << 2248 << "select 1 from dual" << "1";
        // what worked before stays so
        QTest::newRow("flashback to before drop")
            << QStringList{"create table r (a number)", "insert into r values (5)", "commit", "drop table r",
                           "flashback table r to before drop"}
            << 0 << "select a from r" << "5";
        QTest::newRow("purge recyclebin")
            << QStringList{"create table r (a number)", "drop table r", "purge recyclebin"} << 0
            << "select count(*) from user_recyclebin" << "0";
        QTest::newRow("drop purge")
            << QStringList{"create table r (a number)", "drop table r cascade constraints purge"} << 0
            << "select count(*) from user_recyclebin" << "0";
        QTest::newRow("flashback to timestamp")
            << QStringList{"create table r (a number) enable row movement", "flashback table r to timestamp systimestamp"} << 3001
            << "select 1 from dual" << "1";
        QTest::newRow("identity options")
            << QStringList{"create table i (id number generated by default on null as identity (start with 10 increment by 5), n number)",
                           "insert into i (n) values (1)", "insert into i (id, n) values (null, 2)"}
            << 0 << "select id from i order by id" << "10\n15";
        // identity columns in the dictionary, as scripts that look for a table's sequence read them
        QTest::newRow("identity columns in the dictionary")
            << QStringList{"create table i (id number generated always as identity start with 10 increment by 2 nocache, "
                           "v varchar2(5))"}
            << 0
            << "select i.column_name || '|' || i.generation_type || '|' || i.identity_options "
               "from user_tab_identity_cols i join user_sequences s on s.sequence_name = i.sequence_name "
               "where i.table_name = 'I' and i.sequence_name like 'ISEQ$$\\_%' escape '\\'"
            << "ID|ALWAYS|START WITH: 10, INCREMENT BY: 2, MAX_VALUE: 9999999999999999999999999999, MIN_VALUE: 1, "
               "CYCLE_FLAG: N, CACHE_SIZE: 0, ORDER_FLAG: N, SCALE_FLAG: N, EXTEND_FLAG: N, SESSION_FLAG: N, KEEP_VALUE: N";
        QTest::newRow("identity on null in the ALL view")
            << QStringList{"create table i (id number(8) generated by default on null as identity, v varchar2(5))"} << 0
            << "select (select generation_type from all_tab_identity_cols where owner = 'DEMO' and table_name = 'I') || '|' || "
               "identity_column || '|' || default_on_null from user_tab_columns where table_name = 'I' and column_name = 'ID'"
            << "BY DEFAULT|YES|YES";
        QTest::newRow("identity restarted with start with")
            << QStringList{"create table i (id number generated always as identity, v varchar2(5))", "insert into i (v) values ('a')",
                           "alter table i modify (id generated always as identity (start with 500))",
                           "insert into i (v) values ('b')"}
            << 0 << "select listagg(id, ',') within group (order by id) || '|' || "
                    "(select substr(identity_options, 1, 15) from user_tab_identity_cols) from i"
            << "1,500|START WITH: 500";
        QTest::newRow("identity past the highest value with limit value")
            << QStringList{"create table i (id number generated by default as identity, v varchar2(5))",
                           "insert into i (v) values ('a')", "insert into i values (40, 'b')",
                           "alter table i modify id generated by default as identity start with limit value",
                           "insert into i (v) values ('c')"}
            << 0 << "select listagg(id, ',') within group (order by id) from i" << "1,40,41";
        QTest::newRow("identity made by default then explicit values go in")
            << QStringList{"create table i (id number generated always as identity (increment by 10), v varchar2(5))",
                           "insert into i (v) values ('a')", "alter table i modify id generated by default as identity",
                           "insert into i values (7, 'b')", "insert into i (v) values ('c')"}
            << 0 << "select listagg(id, ',') within group (order by id) || '|' || "
                    "(select generation_type from user_tab_identity_cols) from i"
            << "1,7,11|BY DEFAULT";
        QTest::newRow("identity made always then explicit values refused")
            << QStringList{"create table i (id number generated by default as identity, v varchar2(5))",
                           "alter table i modify id generated always as identity", "insert into i values (7, 'b')"}
            << 32795 << "select generation_type from user_tab_identity_cols" << "ALWAYS";
        QTest::newRow("identity increment changed")
            << QStringList{"create table i (id number generated always as identity, v varchar2(5))",
                           "insert into i (v) values ('a')",
                           "alter table i modify (id generated always as identity (increment by 10 maxvalue 999 nocache))",
                           "insert into i (v) values ('b')"}
            << 0 << "select listagg(id, ',') within group (order by id) || '|' || "
                    "(select max_value || ',' || cache_size from user_sequences where sequence_name like 'ISEQ$$%') from i"
            << "1,11|999,0";
        QTest::newRow("identity options on a column that is not one")
            << QStringList{"create table i (id number, v varchar2(5))",
                           "alter table i modify id generated always as identity (start with 5)"}
            << 30673 << "select count(*) from user_tab_identity_cols" << "0";
        QTest::newRow("identity start beyond its maxvalue")
            << QStringList{"create table i (id number generated always as identity (maxvalue 100), v varchar2(5))",
                           "alter table i modify id generated always as identity (start with 500)"}
            << 4008 << "select substr(identity_options, 1, 13) from user_tab_identity_cols" << "START WITH: 1";
        QTest::newRow("identity dropped")
            << QStringList{"create table i (id number generated always as identity, v varchar2(5))", "insert into i (v) values ('a')",
                           "alter table i modify id drop identity", "insert into i values (9, 'b')", "insert into i (v) values ('c')"}
            << 1400
            << "select (select count(*) from user_tab_identity_cols) || (select count(*) from user_sequences where sequence_name like 'ISEQ$$%') || "
               "(select identity_column from user_tab_columns where column_name = 'ID') || '|' || "
               "listagg(id, ',') within group (order by id) from i"
            << "00NO|1,9";
        QTest::newRow("drop identity of a column that is not one")
            << QStringList{"create table i (id number, v varchar2(5))", "alter table i modify id drop identity"} << 30673
            << "select count(*) from user_tab_columns where table_name = 'I'" << "2";
        QTest::newRow("identity column added numbers the rows")
            << QStringList{"create table i (v varchar2(5))", "insert into i values ('a')", "insert into i values ('b')",
                           "alter table i add (id number generated always as identity (start with 100))",
                           "insert into i (v) values ('c')"}
            << 0 << "select listagg(v || id, ',') within group (order by id) || '|' || "
                    "(select nullable from user_tab_columns where column_name = 'ID') from i"
            << "a100,b101,c102|N";
        QTest::newRow("second identity column")
            << QStringList{"create table i (id number generated always as identity, v varchar2(5))",
                           "alter table i add (id2 number generated by default as identity)"}
            << 30669 << "select count(*) from user_tab_columns where table_name = 'I'" << "2";
        QTest::newRow("identity of a character type")
            << QStringList{"create table i (id varchar2(10) generated always as identity)"} << 30675
            << "select count(*) from user_tables where table_name = 'I'" << "0";
        QTest::newRow("identity null allowed refused")
            << QStringList{"create table i (id number generated always as identity, v varchar2(5))",
                           "alter table i modify id null"}
            << 30671 << "select nullable from user_tab_columns where column_name = 'ID'" << "N";
        QTest::newRow("identity sequence altered directly")
            << QStringList{"create table i (id number generated always as identity, v varchar2(5))",
                           "begin for r in (select sequence_name from user_tab_identity_cols) loop "
                           "execute immediate 'alter sequence ' || r.sequence_name || ' increment by 5'; end loop; end;"}
            << 32793 << "select increment_by from user_sequences where sequence_name like 'ISEQ$$%'" << "1";
        QTest::newRow("identity sequence dropped directly")
            << QStringList{"create table i (id number generated always as identity, v varchar2(5))",
                           "begin for r in (select sequence_name from user_tab_identity_cols) loop "
                           "execute immediate 'drop sequence ' || r.sequence_name; end loop; end;"}
            << 32794 << "select count(*) from user_tab_identity_cols i join user_sequences s on s.sequence_name = i.sequence_name"
            << "1";
        QTest::newRow("truncate storage clauses")
            << QStringList{"create table r (a number)", "insert into r values (1)", "truncate table r drop storage",
                           "insert into r values (2)", "truncate table r reuse storage"}
            << 0 << "select count(*) from r" << "0";
        // ADD of a column with its own constraints, as class and install scripts write it
        QTest::newRow("add column with named check")
            << QStringList{"create table d (dno varchar2(3) primary key)", "insert into d values ('D1')",
                           "alter table d add locations varchar2(9) default 'BNG' constraint chk_loc "
                           "check (locations in ('BNG', 'MNG'))",
                           "insert into d values ('D2', 'HYD')"}
            << 2290 << "select dno || '=' || locations from d" << "D1=BNG";
        QTest::newRow("add columns with unique, foreign key and not null")
            << QStringList{"create table d (dno varchar2(3) primary key)",
                           "alter table d add (code number constraint d_code_uk unique, parent varchar2(3) references d (dno), "
                           "label varchar2(5) constraint d_label_nn not null)",
                           "insert into d values ('D1', 1, null, 'a')", "insert into d values ('D2', 2, 'D1', 'b')",
                           "insert into d values ('D3', 3, 'D9', 'c')"}
            << 2291
            << "select listagg(constraint_type, ',') within group (order by constraint_type) from user_constraints "
               "where table_name = 'D'"
            << "C,P,R,U";
        QTest::newRow("add column whose check the rows break")
            << QStringList{"create table d (dno varchar2(3))", "insert into d values ('D1')",
                           "alter table d add n number default 0 check (n > 0)"}
            << 2293 << "select count(*) from user_tab_columns where table_name = 'D'" << "1";
        QTest::newRow("table compression")
            << QStringList{"create table r (a number) compress", "alter table r nocompress", "insert into r values (1)"} << 0
            << "select count(*) from r" << "1";
    }
    void script_forms()
    {
        QFETCH(QStringList, statements);
        QFETCH(int, code);
        QFETCH(QString, check);
        QFETCH(QString, expected);
        auto session = DemoSession(TDatabase::OpenMemory());
        QString message;
        QCOMPARE(RunAll(*session, statements, nullptr, &message), code);
        try {
            QCOMPARE(QueryText(*session, check), expected);
        } catch (const EEngineError &e) {
            QFAIL(qPrintable(e.Message()));
        }
    }
};

BRENVO_TEST(tst_EngineDdl)
#include "tst_EngineDdl.moc"
