#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QFile>
#include <QTest>

using namespace engine;
using namespace enginetest;

// Statements of DBA and release scripts that run on Oracle 19c: restore points, editions, the
// recycle bin's FLASHBACK TABLE .. TO BEFORE DROP, and UTL_HTTP's error stack without a network.
class tst_AdminLongTail : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FSystem;
    std::unique_ptr<TSession> FDemo;

    static QString Rows(TSession &session, const QString &sql)
    {
        try {
            return QueryText(session, sql);
        } catch (const EEngineError &e) {
            return QStringLiteral("ORA-%1").arg(e.Code(), 5, 10, QLatin1Char('0'));
        }
    }

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FSystem = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        FDemo = DemoSession(FDb);
    }
    void cleanup()
    {
        FDemo.reset();
        FSystem.reset();
        FDb.reset();
    }

    // Each row: statements run in order as SYSTEM (the last one's error is expected), then a
    // query whose rows show what was recorded.
    void restore_points_and_editions_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");

        const QString points = "select name || ':' || guarantee_flashback_database || ':' || preserved || ':' || "
                               "case when scn > 0 and time is not null then 'scn' end from v$restore_point order by name";
        QTest::newRow("restore points before an upgrade, guaranteed and preserved")
            << QStringList{"create restore point before_upgrade", "create restore point before_patch guarantee flashback database",
                           "create restore point nightly preserve"}
            << "" << points << "BEFORE_PATCH:YES:YES:scn\nBEFORE_UPGRADE:NO:NO:scn\nNIGHTLY:NO:YES:scn";
        QTest::newRow("the same name twice") << QStringList{"create restore point rp1", "create restore point rp1"} << "ORA-38778"
                                             << points << "RP1:NO:NO:scn";
        QTest::newRow("dropped, then gone")
            << QStringList{"create restore point rp1", "create restore point rp2", "drop restore point rp1"} << "" << points
            << "RP2:NO:NO:scn";
        QTest::newRow("dropping one that does not exist") << QStringList{"drop restore point never_made"} << "ORA-38780"
                                                          << points << "";
        QTest::newRow("as of a past SCN keeps that SCN")
            << QStringList{"create restore point old_point as of scn 1000"} << ""
            << "select name, scn, restore_point_time from v$restore_point" << "OLD_POINT|1000|";
        QTest::newRow("as of a past time keeps the time")
            << QStringList{"create restore point yesterday as of timestamp systimestamp - interval '1' day"} << ""
            << "select name, case when restore_point_time < systimestamp - interval '23' hour then 'past' end from v$restore_point"
            << "YESTERDAY|past";
        QTest::newRow("a future SCN") << QStringList{"create restore point later as of scn 999999999999"} << "ORA-38865" << points
                                      << "";
        QTest::newRow("a guaranteed one as of an SCN")
            << QStringList{"create restore point g as of scn 1000 guarantee flashback database"} << "ORA-38864" << points << "";
        QTest::newRow("flashback to a restore point that does not exist")
            << QStringList{"create table fb_t (id number)", "alter table fb_t enable row movement",
                           "flashback table fb_t to restore point no_such_point"}
            << "ORA-38780" << points << "";

        const QString editions = "select edition_name || '<' || parent_edition_name || ':' || usable from dba_editions "
                                 "order by edition_name";
        QTest::newRow("ORA$BASE is there from the start") << QStringList{} << "" << editions << "ORA$BASE<:YES";
        QTest::newRow("a chain of editions for two releases")
            << QStringList{"create edition release_1", "create edition release_2 as child of release_1"} << "" << editions
            << "ORA$BASE<:YES\nRELEASE_1<ORA$BASE:YES\nRELEASE_2<RELEASE_1:YES";
        QTest::newRow("an edition has one child only")
            << QStringList{"create edition r1", "create edition r2 as child of ora$base"} << "ORA-38807" << editions
            << "ORA$BASE<:YES\nR1<ORA$BASE:YES";
        QTest::newRow("a parent that does not exist") << QStringList{"create edition r1 as child of nowhere"} << "ORA-38802"
                                                      << editions << "ORA$BASE<:YES";
        QTest::newRow("the name taken") << QStringList{"create edition r1", "create edition r1"} << "ORA-00955" << editions
                                        << "ORA$BASE<:YES\nR1<ORA$BASE:YES";
        QTest::newRow("the leaf edition dropped")
            << QStringList{"create edition r1", "create edition r2", "drop edition r2"} << "" << editions
            << "ORA$BASE<:YES\nR1<ORA$BASE:YES";
        QTest::newRow("not an edition with a parent and a child")
            << QStringList{"create edition r1", "create edition r2", "drop edition r1 cascade"} << "ORA-38810" << editions
            << "ORA$BASE<:YES\nR1<ORA$BASE:YES\nR2<R1:YES";
        QTest::newRow("not the default edition") << QStringList{"create edition r1", "drop edition ora$base"} << "ORA-38805"
                                                 << editions << "ORA$BASE<:YES\nR1<ORA$BASE:YES";
        QTest::newRow("not the session's own edition")
            << QStringList{"create edition r1", "alter session set edition = r1", "drop edition r1"} << "ORA-38805"
            << "select sys_context('USERENV', 'CURRENT_EDITION_NAME') from dual" << "R1";
        QTest::newRow("the session's edition back to the base")
            << QStringList{"create edition r1", "alter session set edition = r1", "alter session set edition = ora$base"} << ""
            << "select sys_context('USERENV', 'CURRENT_EDITION_NAME') || ' ' || sys_context('USERENV', 'SESSION_EDITION_NAME') "
               "from dual"
            << "ORA$BASE ORA$BASE";
        QTest::newRow("a session edition that does not exist") << QStringList{"alter session set edition = nowhere"} << "ORA-38802"
                                                               << "select sys_context('USERENV', 'CURRENT_EDITION_NAME') from dual"
                                                               << "ORA$BASE";
        QTest::newRow("dropping one that does not exist") << QStringList{"drop edition nowhere"} << "ORA-38802"
                                                          << "select count(*) from all_editions" << "1";
        const QString comments = "select edition_name || ':' || comments from dba_edition_comments order by edition_name";
        QTest::newRow("a comment on the release's edition")
            << QStringList{"create edition release_2", "comment on edition release_2 is 'second release, new pricing'"} << ""
            << comments << "ORA$BASE:\nRELEASE_2:second release, new pricing";
        QTest::newRow("a comment replaced, then removed")
            << QStringList{"create edition r1", "comment on edition r1 is 'draft'", "comment on edition r1 is 'final'",
                           "comment on edition ora$base is 'base'", "comment on edition r1 is ''"}
            << "" << "select edition_name || ':' || comments from all_edition_comments order by edition_name"
            << "ORA$BASE:base\nR1:";
        QTest::newRow("a comment on an edition that does not exist")
            << QStringList{"comment on edition nowhere is 'x'"} << "ORA-38802" << comments << "ORA$BASE:";
        QTest::newRow("USE on an edition granted and revoked")
            << QStringList{"create edition release_2", "grant use on edition release_2 to demo",
                           "revoke use on edition release_2 from demo"}
            << "" << editions << "ORA$BASE<:YES\nRELEASE_2<ORA$BASE:YES";
        QTest::newRow("USE on an edition that does not exist")
            << QStringList{"grant use on edition nowhere to demo"} << "ORA-38802" << editions << "ORA$BASE<:YES";
        QTest::newRow("SELECT is no privilege on an edition")
            << QStringList{"create edition r1", "grant select on edition r1 to demo"} << "ORA-00990" << editions
            << "ORA$BASE<:YES\nR1<ORA$BASE:YES";
        const QString enabled = "select username || ':' || editions_enabled from dba_users where username in ('DEMO', 'SYSTEM') "
                                "order by username";
        QTest::newRow("editions enabled for a user")
            << QStringList{"alter user demo enable editions"} << "" << enabled << "DEMO:Y\nSYSTEM:N";
        QTest::newRow("editions enabled for some types, forced")
            << QStringList{"alter user demo enable editions for view, synonym, package body force"} << "" << enabled
            << "DEMO:Y\nSYSTEM:N";
        QTest::newRow("editions enabled for a type that is none")
            << QStringList{"alter user demo enable editions for table"} << "ORA-00922" << enabled << "DEMO:N\nSYSTEM:N";
    }
    void restore_points_and_editions()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        const QStringList before = script.mid(0, script.size() - 1);
        QCOMPARE(FirstError(*FSystem, before), QString());
        if (!script.isEmpty()) {
            QCOMPARE(FirstError(*FSystem, {script.back()}), error);
        }
        QCOMPARE(Rows(*FSystem, check), rows);
    }

    void restore_points_and_editions_need_privileges()
    {
        QCOMPARE(FirstError(*FSystem, {"create edition release_2"}), QString());
        QCOMPARE(FirstError(*FDemo, {"grant use on edition release_2 to public"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FDemo, {"comment on edition release_2 is 'mine'"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FDemo, {"alter user demo enable editions"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FDemo, {"create restore point mine"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FDemo, {"create edition mine"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FSystem, {"create edition shared_release", "grant select any dictionary to demo"}), QString());
        QCOMPARE(FirstError(*FDemo, {"drop edition shared_release"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FDemo, {"create restore point mine", "drop restore point mine"}), QString());
        // the view is the database's, the edition a session's own
        QCOMPARE(FirstError(*FSystem, {"alter session set edition = shared_release"}), QString());
        QCOMPARE(Rows(*FDemo, "select sys_context('userenv', 'current_edition_name') from dual"), QStringLiteral("ORA$BASE"));
    }

    // Traditional auditing as DBA scripts set it up: the options are recorded for the AUDIT_OPTS
    // views. Statements run as SYSTEM, the last one's error expected.
    void traditional_auditing_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");

        const QString stmt = "select nvl(user_name, '*') || ':' || audit_option || ':' || success || ':' || failure "
                             "from dba_stmt_audit_opts order by 1";
        const QString priv = "select nvl(user_name, '*') || ':' || privilege || ':' || success || ':' || failure "
                             "from dba_priv_audit_opts order by 1";
        const QString obj = "select object_name, object_type, alt, del, ins, sel, upd, exe, cre from dba_obj_audit_opts "
                            "where owner = 'DEMO' and object_name in ('ORDERS', 'ORDER_SEQ', 'ORDERS_V') order by 1";
        const QStringList fixture = {"create table demo.orders (id number, total number)", "create sequence demo.order_seq",
                                     "create view demo.orders_v as select * from demo.orders"};
        QTest::newRow("AUDIT SESSION: logons, shown as CREATE SESSION")
            << QStringList{"audit session"} << "" << priv << "*:CREATE SESSION:BY SESSION:BY SESSION";
        QTest::newRow("AUDIT SESSION WHENEVER NOT SUCCESSFUL: failed logons only")
            << QStringList{"audit session whenever not successful"} << "" << stmt << "*:CREATE SESSION:NOT SET:BY SESSION";
        QTest::newRow("a privilege by two users, by access")
            << QStringList{"audit create table by demo, system by access"} << "" << priv
            << "DEMO:CREATE TABLE:BY ACCESS:BY ACCESS\nSYSTEM:CREATE TABLE:BY ACCESS:BY ACCESS";
        QTest::newRow("a DDL statement option is audited by access whatever is asked")
            << QStringList{"audit table by session"} << "" << stmt << "*:TABLE:BY ACCESS:BY ACCESS";
        QTest::newRow("statement options are no privileges")
            << QStringList{"audit select table, delete table by demo"} << "" << priv << "";
        QTest::newRow("statement options by session")
            << QStringList{"audit select table, delete table by demo"} << "" << stmt
            << "DEMO:DELETE TABLE:BY SESSION:BY SESSION\nDEMO:SELECT TABLE:BY SESSION:BY SESSION";
        QTest::newRow("NOAUDIT of one side leaves the other")
            << QStringList{"audit select any table", "noaudit select any table whenever successful"} << "" << priv
            << "*:SELECT ANY TABLE:NOT SET:BY SESSION";
        QTest::newRow("NOAUDIT removes the option")
            << QStringList{"audit session", "audit create view", "noaudit session"} << "" << stmt
            << "*:CREATE VIEW:BY ACCESS:BY ACCESS";
        QTest::newRow("AUDIT ALL: the statement shortcuts")
            << QStringList{"audit all"} << ""
            << "select count(*) || ' ' || sum(case when audit_option in ('TABLE', 'CREATE SESSION', 'SYSTEM GRANT') then 1 end) "
               "from dba_stmt_audit_opts"
            << "27 3";
        QTest::newRow("an option that is none") << QStringList{"audit coffee break"} << "ORA-00956" << stmt << "";
        QTest::newRow("a user that does not exist") << QStringList{"audit session by nobody"} << "ORA-01918" << stmt << "";
        QTest::newRow("SELECT on a table, by session by default")
            << fixture + QStringList{"audit select, insert on demo.orders"} << "" << obj
            << "ORDERS|TABLE|-/-|-/-|S/S|S/S|-/-|-/-|-/-\nORDERS_V|VIEW|-/-|-/-|-/-|-/-|-/-|-/-|-/-\n"
               "ORDER_SEQ|SEQUENCE|-/-|-/-|-/-|-/-|-/-|-/-|-/-";
        QTest::newRow("ALL on a table by access, whenever successful")
            << fixture + QStringList{"audit all on demo.orders by access whenever successful"} << ""
            << "select alt || aud || com || del || gra || ind || ins || loc || ren || sel || upd || exe || fbk "
               "from dba_obj_audit_opts where owner = 'DEMO' and object_name = 'ORDERS'"
            << "A/-A/-A/-A/-A/-A/-A/-A/-A/-A/-A/--/-A/-";
        QTest::newRow("a sequence and a view")
            << fixture + QStringList{"audit select on demo.order_seq by access", "audit delete, update on demo.orders_v"} << ""
            << obj
            << "ORDERS|TABLE|-/-|-/-|-/-|-/-|-/-|-/-|-/-\nORDERS_V|VIEW|-/-|S/S|-/-|-/-|S/S|-/-|-/-\n"
               "ORDER_SEQ|SEQUENCE|-/-|-/-|-/-|A/A|-/-|-/-|-/-";
        QTest::newRow("NOAUDIT on an object")
            << fixture + QStringList{"audit all on demo.orders", "noaudit all on demo.orders", "audit select on demo.orders",
                                     "noaudit select on demo.orders whenever not successful"}
            << "" << "select sel || del from dba_obj_audit_opts where owner = 'DEMO' and object_name = 'ORDERS'" << "S/--/-";
        QTest::newRow("an operation a sequence does not have")
            << fixture + QStringList{"audit delete on demo.order_seq"} << "ORA-00956" << "select count(*) from dual" << "1";
        QTest::newRow("an object that does not exist") << QStringList{"audit select on demo.no_such_table"} << "ORA-00942"
                                                       << "select count(*) from dual" << "1";
        QTest::newRow("AUDIT POLICY is unified auditing") << QStringList{"audit policy ora_secureconfig"} << "ORA-03001"
                                                          << "select count(*) from dba_stmt_audit_opts" << "0";
        QTest::newRow("NOAUDIT POLICY is unified auditing")
            << QStringList{"noaudit policy ora_secureconfig by scott"} << "ORA-03001"
            << "select count(*) from dba_stmt_audit_opts" << "0";
        QTest::newRow("the audit trail is in the database")
            << QStringList{} << "" << "select value from v$parameter where name = 'audit_trail'" << "DB";
    }
    void traditional_auditing()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        QCOMPARE(FirstError(*FSystem, script.mid(0, script.size() - 1)), QString());
        if (!script.isEmpty()) {
            QCOMPARE(FirstError(*FSystem, {script.back()}), error);
        }
        QCOMPARE(Rows(*FSystem, check), rows);
    }

    void auditing_needs_privileges()
    {
        QCOMPARE(FirstError(*FDemo, {"create table demo_orders (id number)"}), QString());
        // one's own objects need no privilege; statements and other schemas' objects do
        QCOMPARE(FirstError(*FDemo, {"audit select, update on demo_orders by access"}), QString());
        QCOMPARE(Rows(*FDemo, "select sel || upd from user_obj_audit_opts where object_name = 'DEMO_ORDERS'"),
                 QStringLiteral("A/AA/A"));
        QCOMPARE(FirstError(*FDemo, {"audit session"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FSystem, {"create table system.payroll (id number)"}), QString());
        QCOMPARE(FirstError(*FDemo, {"audit select on system.payroll"}), QStringLiteral("ORA-00942"));
        QCOMPARE(FirstError(*FSystem, {"grant select on system.payroll to demo"}), QString());
        QCOMPARE(FirstError(*FDemo, {"audit select on system.payroll"}), QStringLiteral("ORA-01031"));
        QCOMPARE(FirstError(*FSystem, {"grant audit any to demo"}), QString());
        QCOMPARE(FirstError(*FDemo, {"audit select on system.payroll"}), QString());
        QCOMPARE(FirstError(*FSystem, {"grant audit system to demo"}), QString());
        QCOMPARE(FirstError(*FDemo, {"audit session by demo", "noaudit session by demo"}), QString());
    }

    // Extensible optimizer statistics as tuning scripts set them: recorded for the ASSOCIATIONS views.
    void associate_statistics_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("rows");

        QTest::newRow("a function's default selectivity and cost")
            << QStringList{"associate statistics with functions is_valid_email default selectivity 5, default cost (100, 2, 0)"}
            << "" << "IS_VALID_EMAIL||FUNCTION||5|100|2|0|0";
        QTest::newRow("columns of two tables with a statistics type, schema-qualified")
            << QStringList{"associate statistics with columns demo.customers.email, orders.note using demo.text_stats"} << ""
            << "CUSTOMERS|EMAIL|COLUMN|TEXT_STATS|||||2\nORDERS|NOTE|COLUMN|TEXT_STATS|||||2";
        QTest::newRow("a package, associated again with another selectivity")
            << QStringList{"associate statistics with packages mail_util default selectivity 20",
                           "associate statistics with packages mail_util default selectivity 30"}
            << "" << "MAIL_UTIL||PACKAGE||30||||0";
        QTest::newRow("a statistics type replaced by USING NULL")
            << QStringList{"associate statistics with functions is_valid_email using text_stats",
                           "associate statistics with functions is_valid_email using null"}
            << "" << "IS_VALID_EMAIL||FUNCTION||||||0";
        QTest::newRow("disassociated, with FORCE")
            << QStringList{"associate statistics with functions is_valid_email default selectivity 5",
                           "disassociate statistics from functions is_valid_email force"}
            << "" << "";
        QTest::newRow("disassociating what has no association")
            << QStringList{"disassociate statistics from functions is_valid_email"} << "ORA-29931" << "";
        QTest::newRow("a function that does not exist")
            << QStringList{"associate statistics with functions no_such_function default selectivity 1"} << "ORA-04043" << "";
        QTest::newRow("a column that does not exist")
            << QStringList{"associate statistics with columns customers.phone default selectivity 1"} << "ORA-00904" << "";
        QTest::newRow("a statistics type that does not exist")
            << QStringList{"associate statistics with functions is_valid_email using no_such_type"} << "ORA-04043" << "";
        QTest::newRow("COST takes three figures")
            << QStringList{"associate statistics with functions is_valid_email default cost (100, 2)"} << "ORA-00917" << "";
    }
    void associate_statistics()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, error);
        QFETCH(QString, rows);
        QCOMPARE(FirstError(*FDemo, {"create table customers (id number, email varchar2(100))",
                                     "create table orders (id number, note varchar2(200))",
                                     "create function is_valid_email(e varchar2) return number is begin return 1; end;",
                                     "create package mail_util is procedure send; end;",
                                     "create type text_stats as object (dummy number)"}),
                 QString());
        QCOMPARE(FirstError(*FDemo, script.mid(0, script.size() - 1)), QString());
        QCOMPARE(FirstError(*FDemo, {script.back()}), error);
        QCOMPARE(Rows(*FDemo, "select object_name, column_name, object_type, statstype_name, def_selectivity, def_cpu_cost, "
                              "def_io_cost, def_net_cost, interface_version from user_associations order by 1, 2"),
                 rows);
    }

    void flashback_before_drop_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("flashback");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");

        const QStringList dropped = {"create table orders (id number primary key, status varchar2(10))",
                                     "insert into orders values (1, 'NEW')", "insert into orders values (2, 'PAID')", "commit",
                                     "drop table orders"};
        QTest::newRow("back under its own name with its rows")
            << dropped << "flashback table orders to before drop" << "" << "select id, status from orders order by id"
            << "1|NEW\n2|PAID";
        QTest::newRow("back under a new name")
            << dropped << "flashback table orders to before drop rename to orders_old" << ""
            << "select (select count(*) from orders_old) || ' ' || (select count(*) from user_recyclebin) from dual" << "2 0";
        QTest::newRow("the most recent of two drops of one name")
            << (dropped + QStringList{"create table orders (id number, note varchar2(20))", "insert into orders values (3, 'x')",
                                      "commit", "drop table orders"})
            << "flashback table orders to before drop" << "" << "select id, note from orders" << "3|x";
        QTest::newRow("the name is taken again")
            << (dropped + QStringList{"create table orders (x number)"}) << "flashback table orders to before drop" << "ORA-38312"
            << "select count(*) from user_recyclebin" << "1";
        QTest::newRow("nothing of that name in the bin")
            << QStringList{"create table kept (id number)"} << "flashback table never_dropped to before drop" << "ORA-38305"
            << "select count(*) from user_recyclebin" << "0";
        QTest::newRow("purged first") << (dropped + QStringList{"purge table orders"}) << "flashback table orders to before drop"
                                      << "ORA-38305" << "select count(*) from user_tables where table_name = 'ORDERS'" << "0";
        QTest::newRow("to a time: its checks, then no earlier rows to go back to")
            << QStringList{"create table kept (id number)", "alter table kept enable row movement"}
            << "flashback table kept to timestamp systimestamp - interval '1' minute" << "ORA-03001"
            << "select count(*) from kept" << "0";
        QTest::newRow("to a time without row movement")
            << QStringList{"create table kept (id number)"} << "flashback table kept to scn 1000" << "ORA-08189"
            << "select count(*) from kept" << "0";
    }
    void flashback_before_drop()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, flashback);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        QCOMPARE(FirstError(*FDemo, script), QString());
        QCOMPARE(FirstError(*FDemo, {flashback}), error);
        QCOMPARE(Rows(*FDemo, check), rows);
    }

    // The table's triggers go into the recycle bin with it and come back under their recycle bin
    // names, firing again; a new table of the old name meanwhile does not take them, and a purge
    // takes them away.
    void flashback_brings_back_the_triggers_data()
    {
        QTest::addColumn<QStringList>("between"); // after the drop, before the flashback
        QTest::addColumn<QString>("flashback");
        QTest::addColumn<QString>("table");       // the table's name afterwards
        QTest::newRow("own name") << QStringList() << "flashback table audited to before drop" << "AUDITED";
        QTest::newRow("renamed") << QStringList() << "flashback table audited to before drop rename to audited_old"
                                 << "AUDITED_OLD";
        QTest::newRow("a new table of the name meanwhile")
            << QStringList{"create table audited (id number)", "insert into audited values (5)"}
            << "flashback table audited to before drop rename to audited_old" << "AUDITED_OLD";
    }
    void flashback_brings_back_the_triggers()
    {
        QFETCH(QStringList, between);
        QFETCH(QString, flashback);
        QFETCH(QString, table);
        QCOMPARE(FirstError(*FDemo, {"create table audited (id number)", "create table audit_rows (id number)",
                                     "create trigger audited_ai after insert on audited for each row "
                                     "begin insert into audit_rows values (:new.id); end;",
                                     "insert into audited values (1)", "commit", "drop table audited"}),
                 QString());
        QCOMPARE(FirstError(*FDemo, between), QString());
        QCOMPARE(QueryText(*FDemo, "select count(*) from audit_rows"), QStringLiteral("1"));
        QCOMPARE(FirstError(*FDemo, {flashback, QStringLiteral("insert into %1 values (2)").arg(table)}), QString());
        QCOMPARE(QueryText(*FDemo, "select id from audit_rows order by id"), QStringLiteral("1\n2"));
        const QString trigger = QueryText(*FDemo, QStringLiteral("select trigger_name || ' ' || status from user_triggers "
                                                                 "where table_name = '%1'").arg(table));
        QVERIFY2(trigger.startsWith(QLatin1String("BIN$")) && trigger.endsWith(QLatin1String(" ENABLED")), qPrintable(trigger));
        // valid as before the drop
        QCOMPARE(QueryText(*FDemo, "select status from user_objects where object_type = 'TRIGGER'"), QStringLiteral("VALID"));
        QCOMPARE(QueryText(*FDemo, "select count(*) from user_recyclebin"), QStringLiteral("0"));
        // dropped and purged: the trigger goes for good
        QCOMPARE(FirstError(*FDemo, {QStringLiteral("drop table %1 purge").arg(table)}), QString());
        QCOMPARE(QueryText(*FDemo, "select count(*) from user_objects where object_type = 'TRIGGER'"), QStringLiteral("0"));
    }

    // A dropped table's constraints take recycle bin names: a new table may use the old names
    // at once, and the table that comes back is still held by its constraints under theirs.
    void dropped_tables_free_their_constraint_names()
    {
        QCOMPARE(FirstError(*FDemo, {"create table priced (id number constraint priced_pk primary key, "
                                     "amount number constraint priced_amount_ck check (amount > 0) not null)",
                                     "insert into priced values (1, 5)", "commit", "drop table priced"}),
                 QString());
        QCOMPARE(FirstError(*FDemo, {"create table priced (id number constraint priced_pk primary key, "
                                     "amount number constraint priced_amount_ck check (amount > 0))",
                                     "flashback table priced to before drop rename to priced_old"}),
                 QString());
        QCOMPARE(QueryText(*FDemo, "select count(*) from user_constraints where table_name = 'PRICED_OLD' "
                                   "and constraint_name like 'BIN$%'"),
                 QStringLiteral("3"));
        QCOMPARE(QueryText(*FDemo, "select constraint_name from user_constraints where table_name = 'PRICED' order by 1"),
                 QStringLiteral("PRICED_AMOUNT_CK\nPRICED_PK"));
        QCOMPARE(FirstError(*FDemo, {"insert into priced_old values (2, -1)"}).left(9), QStringLiteral("ORA-02290"));
        QCOMPARE(FirstError(*FDemo, {"insert into priced_old values (1, 3)"}).left(9), QStringLiteral("ORA-00001"));
        QCOMPARE(FirstError(*FDemo, {"insert into priced_old values (3, null)"}).left(9), QStringLiteral("ORA-01400"));
        QCOMPARE(QueryText(*FDemo, "select count(*) from priced_old"), QStringLiteral("1"));
        QCOMPARE(FirstError(*FDemo, {"drop table priced purge", "drop table priced_old purge"}), QString());
    }

    void flashback_by_recycle_bin_name()
    {
        QCOMPARE(FirstError(*FDemo, {"create table invoices (id number)", "insert into invoices values (7)", "commit",
                                     "drop table invoices"}),
                 QString());
        const QString binName = QueryText(*FDemo, "select object_name from user_recyclebin where original_name = 'INVOICES'");
        QVERIFY(binName.startsWith(QLatin1String("BIN$")));
        QCOMPARE(FirstError(*FDemo, {QStringLiteral("flashback table \"%1\" to before drop rename to invoices_2024").arg(binName)}),
                 QString());
        QCOMPARE(QueryText(*FDemo, "select id from invoices_2024"), QStringLiteral("7"));
        QCOMPARE(QueryText(*FDemo, "select count(*) from user_recyclebin"), QStringLiteral("0"));
    }

    void utl_http_error_stack_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("output");

        QTest::newRow("REQUEST fails with REQUEST_FAILED over the network error")
            << "declare v varchar2(4000); begin v := utl_http.request('http://example.com/'); exception when "
               "utl_http.request_failed then dbms_output.put_line(sqlcode); dbms_output.put_line(replace(sqlerrm, chr(10), ' / ')); "
               "dbms_output.put_line(utl_http.get_detailed_sqlcode); end;"
            << "-29273|ORA-29273: HTTP request failed / ORA-24247: network access denied by access control list (ACL)|-24247";
        QTest::newRow("BEGIN_REQUEST, and the error stack as FORMAT_ERROR_STACK shows it")
            << "declare r utl_http.req; begin r := utl_http.begin_request('https://example.com/api', 'POST'); exception when "
               "others then dbms_output.put_line(replace(dbms_utility.format_error_stack, chr(10), ' / ')); end;"
            << "ORA-29273: HTTP request failed / ORA-24247: network access denied by access control list (ACL) / ";
        QTest::newRow("with detailed exceptions the network error itself")
            << "declare v varchar2(4000); begin utl_http.set_detailed_excp_support(true); v := utl_http.request('http://x/'); "
               "exception when utl_http.network_access_denied then dbms_output.put_line('denied ' || sqlcode); end;"
            << "denied -24247";
        QTest::newRow("detailed exceptions off again")
            << "declare v varchar2(4000); begin utl_http.set_detailed_excp_support(true); utl_http.set_detailed_excp_support(false); "
               "v := utl_http.request('http://x/'); exception when utl_http.request_failed then dbms_output.put_line(sqlcode); end;"
            << "-29273";
        QTest::newRow("UTL_TCP reports the network error directly")
            << "declare c utl_tcp.connection; begin c := utl_tcp.open_connection('example.com', 80); exception when others then "
               "dbms_output.put_line(sqlerrm); end;"
            << "ORA-24247: network access denied by access control list (ACL)";
    }
    void utl_http_error_stack()
    {
        QFETCH(QString, block);
        QFETCH(QString, output);
        QCOMPARE(BlockOutput(*FDemo, block), output);
    }

    void utl_http_unhandled_error_reaches_the_client()
    {
        try {
            FDemo->Execute("declare v varchar2(100); begin v := utl_http.request('http://example.com/'); end;");
            QFAIL("no error");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), 29273);
            const QStringList lines = e.Message().split(QLatin1Char('\n'));
            QVERIFY2(lines.size() >= 2, qPrintable(e.Message()));
            QCOMPARE(lines[0], QStringLiteral("ORA-29273: HTTP request failed"));
            QCOMPARE(lines[1], QStringLiteral("ORA-24247: network access denied by access control list (ACL)"));
        }
    }

    // V$DIAG_ALERT_EXT reads the alert log of the diagnostic folder V$DIAG_INFO names: one row
    // per message with its time, component, type and text, in the query a DBA script runs; a
    // folder without a log gives no rows.
    void diag_alert_ext()
    {
        const QString alertDir = QueryText(*FSystem, "select value from v$diag_info where name = 'Diag Alert'");
        QVERIFY(!alertDir.isEmpty());
        QCOMPARE(Rows(*FSystem, "select count(*) from v$diag_alert_ext"), QStringLiteral("0"));
        QFile log(alertDir + QStringLiteral("/log.xml"));
        QVERIFY(log.open(QIODevice::WriteOnly));
        log.write("<msg time='2024-03-05T10:15:30.125+01:00' org_id='oracle' comp_id='rdbms' type='NOTIFICATION'\n"
                  " group='startup' level='16' host_id='db1' host_addr='10.0.0.5' pid='4711' version='1'>\n"
                  " <txt>Starting ORACLE instance (normal)\n </txt>\n</msg>\n"
                  "<msg time='2024-03-05T11:00:00.000+01:00' org_id='oracle' comp_id='rdbms' type='INCIDENT_ERROR'\n"
                  " level='1' host_id='db1' pid='4712' prob_key='ORA 600 [kdsgrp1]' version='1'>\n"
                  " <txt>Errors in file trace/brenvo_ora_4712.trc:\nORA-00600: internal error code &amp; more</txt>\n</msg>\n"
                  "<msg time='2024-03-06T09:00:00.000+01:00' org_id='oracle' comp_id='tnslsnr' type='UNKNOWN' level='16'>\n"
                  " <txt>listener started</txt>\n</msg>\n");
        log.close();
        QCOMPARE(Rows(*FSystem, "select to_char(originating_timestamp, 'yyyy-mm-dd hh24:mi:ss tzh:tzm') as originating_timestamp, "
                                "message_type, message_level, message_group, problem_key, replace(message_text, chr(10), '/') "
                                "from v$diag_alert_ext where component_id = 'rdbms' "
                                "and originating_timestamp between timestamp '2024-03-05 00:00:00 +01:00' "
                                "and timestamp '2024-03-05 23:59:59 +01:00' order by originating_timestamp"),
                 QStringLiteral("2024-03-05 10:15:30 +01:00|5|16|startup||Starting ORACLE instance (normal)\n"
                                "2024-03-05 11:00:00 +01:00|2|1||ORA 600 [kdsgrp1]|Errors in file trace/brenvo_ora_4712.trc:/"
                                "ORA-00600: internal error code & more"));
        QCOMPARE(Rows(*FSystem, "select count(*), max(record_id), min(inst_id) from v$diag_alert_ext"), QStringLiteral("3|3|1"));
        // a dictionary view for DBAs, not for every user
        QCOMPARE(Rows(*FDemo, "select count(*) from v$diag_alert_ext"), QStringLiteral("ORA-00942"));
    }

    // DDL of install and admin scripts in the forms Oracle 19c takes: several constraint states
    // in one ALTER TABLE, INVALIDATION clauses of indexes, temporary tablespace groups, object
    // and XMLType views, external tables' REJECT LIMIT after other properties; and Oracle's own
    // error where the engine has nothing to do it with (a keystore, XML schemas, a second
    // database). Each row: statements run as SYSTEM (the last one's error is expected), then a
    // query.
    void ddl_forms_data()
    {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");
        const QString states = "select constraint_type || ':' || status || ':' || validated from user_constraints "
                               "where table_name = 'STAFF_T' order by constraint_type";
        QTest::newRow("two constraint states in one ALTER TABLE")
            << QStringList{"create table staff_t (id number constraint staff_pk primary key, name varchar2(20) constraint staff_nn not null)",
                           "alter table staff_t disable primary key disable constraint staff_nn",
                           "alter table staff_t enable novalidate primary key enable novalidate constraint staff_nn"}
            << "" << states << "C:ENABLED:NOT VALIDATED\nP:ENABLED:NOT VALIDATED";
        QTest::newRow("a unique key disabled and a constraint validated in one statement")
            << QStringList{"create table staff_t (id number constraint staff_pk primary key, mail varchar2(30) unique)",
                           "alter table staff_t disable unique (mail) enable validate constraint staff_pk"}
            << "" << states << "P:ENABLED:VALIDATED\nU:DISABLED:NOT VALIDATED";
        const QString indexes = "select index_name from user_indexes where table_name = 'ORDERS_T' order by 1";
        QTest::newRow("indexes created and dropped with IMMEDIATE and DEFERRED INVALIDATION")
            << QStringList{"create table orders_t (id number, code varchar2(10))",
                           "create unique index orders_id on orders_t (id) immediate invalidation",
                           "create index orders_code on orders_t (code) invisible deferred invalidation",
                           "alter index orders_code unusable deferred invalidation", "drop index orders_id deferred invalidation"}
            << "" << indexes << "ORDERS_CODE";
        QTest::newRow("INVALIDATION without DEFERRED or IMMEDIATE")
            << QStringList{"create table orders_t (id number)", "create index orders_id on orders_t (id) invalidation"} << "ORA-00933"
            << indexes << "";
        const QString temps = "select tablespace_name || ':' || contents from dba_tablespaces where tablespace_name like 'TEMP_G%' order by 1";
        QTest::newRow("temporary tablespaces in a group, and out of any")
            << QStringList{"create temporary tablespace temp_g1 tempfile 'temp_g1.dbf' size 5m autoextend on tablespace group grp1",
                           "create temporary tablespace temp_g2 tempfile 'temp_g2.dbf' size 5m tablespace group ''"}
            << "" << temps << "TEMP_G1:TEMPORARY\nTEMP_G2:TEMPORARY";
        QTest::newRow("a group named as its tablespace")
            << QStringList{"create temporary tablespace temp_g3 tempfile 'temp_g3.dbf' size 5m tablespace group temp_g3"} << "ORA-10918"
            << temps << "";
        QTest::newRow("a permanent tablespace in a group")
            << QStringList{"create tablespace temp_g4 datafile 'temp_g4.dbf' size 5m tablespace group g1"} << "ORA-00922" << temps << "";
        QTest::newRow("an encrypted tablespace needs an open keystore")
            << QStringList{"create tablespace temp_gx datafile 'gx.dbf' size 1m encryption using 'AES256' default storage (encrypt)"}
            << "ORA-28365" << temps << "";
        QTest::newRow("CREATE DATABASE on an open database")
            << QStringList{"create database db2 datafile 'db2.dbf' size 30m logfile group 1 ('l1.log') size 50k"} << "ORA-01501"
            << "select count(*) from v$database" << "1";
        const QStringList inventory{
            "create type wh_t as object (id number, name varchar2(35))",
            "create type inv_t as object (product_id number, warehouse wh_t, quantity number)",
            "create table wh (id number, name varchar2(35))", "create table inv (product_id number, wh_id number, qty number)",
            "insert into wh values (1, 'Main')", "insert into inv values (10, 1, 5)"};
        QTest::newRow("an object view: the type's attributes name its columns")
            << (QStringList(inventory) << "create or replace view inv_v of inv_t with object oid (product_id) as "
                                          "select i.product_id, wh_t(w.id, w.name), i.qty from inv i, wh w where i.wh_id = w.id"
                                       << "alter view inv_v compile")
            << "" << "select v.product_id || ':' || v.warehouse.name || ':' || v.quantity from inv_v v" << "10:Main:5";
        QTest::newRow("an object view whose query has too few columns")
            << (QStringList(inventory) << "create view inv_v of inv_t with object identifier default as select product_id from inv")
            << "ORA-01730" << "select count(*) from user_views where view_name = 'INV_V'" << "0";
        QTest::newRow("an object view of a type that does not exist")
            << QStringList{"create view inv_v of no_such_t with object identifier default as select 1 a from dual"} << "ORA-00902"
            << "select count(*) from user_views where view_name = 'INV_V'" << "0";
        QTest::newRow("an XMLType view: one column, SYS_NC_ROWINFO$")
            << (QStringList(inventory) << "create view wh_xv of xmltype with object id default as "
                                          "select xmlelement(\"W\", xmlforest(name as \"Name\")) from wh")
            << "" << "select x.sys_nc_rowinfo$.getstringval() from wh_xv x" << "<W><Name>Main</Name></W>";
        QTest::newRow("an XMLType view of an XML schema no one registered")
            << QStringList{"create view wh_xv of xmltype xmlschema \"http://www.example.com/wh.xsd\" element \"Warehouse\" "
                           "with object id (extract(object_value, '/Warehouse/Id/text()').getnumberval()) as "
                           "select xmlelement(\"Warehouse\") from dual"}
            << "ORA-31000" << "select count(*) from user_views where view_name = 'WH_XV'" << "0";
        QTest::newRow("an XMLType view over a number")
            << QStringList{"create view wh_xv of xmltype as select 1 from dual"} << "ORA-00932"
            << "select count(*) from user_views where view_name = 'WH_XV'" << "0";
        const QString links = "select owner || ':' || db_link || ':' || username from dba_db_links where db_link like 'L%' order by db_link";
        const QStringList linked{"create database link l_private connect to hr identified by old_pw using 'db1'",
                                 "create public database link l_public connect to scott identified by tiger using 'db1'",
                                 "create shared public database link l_shared connect to scott identified by tiger "
                                 "authenticated by hr identified by x using 'db1'"};
        QTest::newRow("a new password for private, public and shared public links")
            << (QStringList(linked) << "alter database link l_private connect to hr identified by hr_new_password"
                                    << "alter public database link l_public connect to scott identified by scott_new"
                                    << "alter shared public database link l_shared connect to scott identified by s2 "
                                       "authenticated by hr identified by h2")
            << "" << links << "SYSTEM:L_PRIVATE:HR\nPUBLIC:L_PUBLIC:SCOTT\nPUBLIC:L_SHARED:SCOTT";
        QTest::newRow("altering a link that does not exist")
            << QStringList{"alter database link l_none connect to hr identified by x"} << "ORA-02024" << links << "";
        QTest::newRow("a link keeps the user it connects as")
            << (QStringList(linked) << "alter database link l_private connect to scott identified by x") << "ORA-01017" << links
            << "SYSTEM:L_PRIVATE:HR\nPUBLIC:L_PUBLIC:SCOTT\nPUBLIC:L_SHARED:SCOTT";
        QTest::newRow("a link's connect string is not altered")
            << (QStringList(linked) << "alter database link l_private connect to hr identified by x using 'db2'") << "ORA-00922" << links
            << "SYSTEM:L_PRIVATE:HR\nPUBLIC:L_PUBLIC:SCOTT\nPUBLIC:L_SHARED:SCOTT";
        QTest::newRow("an external table's REJECT LIMIT after PARALLEL")
            << QStringList{"create directory ext_dir as '/tmp'",
                           "create table ext_t (a number) organization external (type oracle_loader default directory ext_dir "
                           "location ('ext_t.dat')) parallel 2 reject limit 7"}
            << "" << "select table_name || ':' || reject_limit from user_external_tables" << "EXT_T:7";
        const QString external = "select table_name || ':' || type_name || ':' || default_directory_name || ':' || access_parameters "
                                 "from user_external_tables";
        const QString externals = external + " order by 1";
        QTest::newRow("an ORACLE_HIVE table: its access parameters as written, the directory Oracle gives it")
            << QStringList{"create table orders_x (cust_num varchar2(10), item_cnt number, description varchar2(100))\n"
                           "  organization external (type oracle_hive\n"
                           "    access parameters (\n"
                           "      com.oracle.bigdata.tableName: order_db.order_summary\n"
                           "      com.oracle.bigdata.colMap: {\"col\":\"ITEM_CNT\", \"field\":\"order_line_item_count\"}\n"
                           "      com.oracle.bigdata.errorOpt: [{\"action\":\"replace\", \"col\":[\"CUST_NUM\"]}, (x)]))"}
            << "" << externals
            << "ORDERS_X:ORACLE_HIVE:DEFAULT_DIR:com.oracle.bigdata.tableName: order_db.order_summary\n"
               "      com.oracle.bigdata.colMap: {\"col\":\"ITEM_CNT\", \"field\":\"order_line_item_count\"}\n"
               "      com.oracle.bigdata.errorOpt: [{\"action\":\"replace\", \"col\":[\"CUST_NUM\"]}, (x)]";
        QTest::newRow("an ORACLE_HDFS table with its directory and locations")
            << QStringList{"create directory ext_dir as '/tmp'",
                           "create table weblogs_x (line varchar2(4000)) organization external (type oracle_hdfs default directory ext_dir "
                           "access parameters (com.oracle.bigdata.rowformat: delimited fields terminated by ',') "
                           "location ('hdfs:/data/logs/*'))"}
            << "" << external + " union all select location from user_external_locations order by 1"
            << "WEBLOGS_X:ORACLE_HDFS:EXT_DIR:com.oracle.bigdata.rowformat: delimited fields terminated by ','\nhdfs:/data/logs/*";
        QTest::newRow("a Data Pump unload: the query's columns, no rows kept")
            << QStringList{"create directory ext_dir as '/tmp'", "create table dept_s (deptno number(2), dname varchar2(14))",
                           "insert into dept_s values (10, 'ACCOUNTING')",
                           "create table dept_x organization external (type oracle_datapump default directory ext_dir "
                           "access parameters (compression enabled) location ('dept_x.dmp')) as select * from dept_s"}
            << ""
            << external + " union all select column_name || ':' || data_type from user_tab_columns where table_name = 'DEPT_X' "
                          "order by 1"
            << "DEPTNO:NUMBER\nDEPT_X:ORACLE_DATAPUMP:EXT_DIR:compression enabled\nDNAME:VARCHAR2";
        QTest::newRow("ORACLE_LOADER does not unload")
            << QStringList{"create directory ext_dir as '/tmp'",
                           "create table dept_x organization external (type oracle_loader default directory ext_dir "
                           "location ('dept_x.dat')) as select * from dual"}
            << "ORA-30657" << externals << "";
        QTest::newRow("an ORACLE_LOADER table still needs its directory")
            << QStringList{"create table dept_x (a number) organization external (type oracle_loader location ('dept_x.dat'))"}
            << "ORA-00905" << externals << "";
        const QString visibility = "select index_name || ':' || visibility from user_indexes where table_name = 'CODES_T' order by 1";
        const QStringList codes{"create table codes_t (id number, code varchar2(10))",
                                "create unique index codes_id on codes_t (id) invisible",
                                "create index codes_code on codes_t (code)"};
        QTest::newRow("an index created INVISIBLE, another made so")
            << (QStringList(codes) << "alter index codes_code invisible") << "" << visibility
            << "CODES_CODE:INVISIBLE\nCODES_ID:INVISIBLE";
        QTest::newRow("an invisible index made VISIBLE again")
            << (QStringList(codes) << "alter index codes_id visible") << "" << visibility << "CODES_CODE:VISIBLE\nCODES_ID:VISIBLE";
        QTest::newRow("an invisible unique index still refuses a duplicate")
            << (QStringList(codes) << "insert into codes_t values (1, 'a')" << "insert into codes_t values (1, 'b')") << "ORA-00001"
            << "select count(*) from codes_t" << "1";
        QTest::newRow("DBMS_METADATA writes INVISIBLE")
            << (QStringList(codes) << "alter index codes_code visible") << ""
            << "select index_name || ':' || case when dbms_metadata.get_ddl('INDEX', index_name) like '%INVISIBLE' then 'INVISIBLE' "
               "end from user_indexes where table_name = 'CODES_T' order by 1"
            << "CODES_CODE:\nCODES_ID:INVISIBLE";
        // REVERSE and COMPRESS [n] are kept as Oracle shows them: NORMAL/REV, COMPRESSION and
        // PREFIX_LENGTH (all the key by default, all but its last column for a unique index).
        const QString keys = "select index_name || ':' || index_type || ':' || compression || ':' || prefix_length "
                             "from user_indexes where table_name = 'KEYS_T' order by 1";
        const QStringList keysTable{"create table keys_t (a number, b number, c varchar2(10))"};
        QTest::newRow("an index REVERSE, COMPRESS n and COMPRESS with its default prefix")
            << (QStringList(keysTable) << "create index keys_rev on keys_t (a) reverse"
                                       << "create index keys_fn_rev on keys_t (upper(c)) reverse"
                                       << "create index keys_c1 on keys_t (a, b) compress 1"
                                       << "create index keys_call on keys_t (b, c) compress"
                                       << "create unique index keys_u on keys_t (a, b, c) compress nocompress compress")
            << "" << keys
            << "KEYS_C1:NORMAL:ENABLED:1\nKEYS_CALL:NORMAL:ENABLED:2\nKEYS_FN_REV:FUNCTION-BASED NORMAL/REV:DISABLED:\n"
               "KEYS_REV:NORMAL/REV:DISABLED:\nKEYS_U:NORMAL:ENABLED:2";
        QTest::newRow("COMPRESS on a unique key of one column is refused")
            << (QStringList(keysTable) << "create unique index keys_u on keys_t (a) compress") << "ORA-25193" << keys << "";
        QTest::newRow("a COMPRESS prefix longer than the key allows is refused")
            << (QStringList(keysTable) << "create unique index keys_u on keys_t (a, b) compress 2") << "ORA-25194" << keys << "";
        QTest::newRow("DBMS_METADATA writes REVERSE and COMPRESS n")
            << (QStringList(keysTable) << "create index keys_rev on keys_t (a) reverse"
                                       << "create index keys_c1 on keys_t (a, b) compress 1")
            << ""
            << "select index_name || ':' || case when dbms_metadata.get_ddl('INDEX', index_name) like '%(\"A\") REVERSE%' "
               "then 'REVERSE' end || case when dbms_metadata.get_ddl('INDEX', index_name) like '% COMPRESS 1 %' then "
               "'COMPRESS 1' end from user_indexes where table_name = 'KEYS_T' order by 1"
            << "KEYS_C1:COMPRESS 1\nKEYS_REV:REVERSE";
        QTest::newRow("a hash cluster's own hash function in USER_CLUSTER_HASH_EXPRESSIONS")
            << QStringList{"create cluster hx_default (id number(6)) hashkeys 10",
                           "create cluster hx_own (id number(6)) size 256 hashkeys 50 hash is mod(id, 97)"}
            << ""
            << "select c.cluster_name || ':' || c.function || ':' || h.hash_expression from user_clusters c "
               "left join user_cluster_hash_expressions h on h.cluster_name = c.cluster_name "
               "where c.cluster_name like 'HX%' order by 1"
            << "HX_DEFAULT:DEFAULT2:\nHX_OWN:HASH EXPRESSION:mod(id, 97)";
        // LOCAL and GLOBAL PARTITION BY make a partitioned index wherever the line breaks fall.
        QTest::newRow("LOCAL and GLOBAL on lines of their own")
            << QStringList{"create table parts_t (id number, d date) partition by range (d) "
                           "(partition p1 values less than (date '2024-01-01'), partition p2 values less than (maxvalue))",
                           "create index parts_local on parts_t (d)\r\n  local\r\n  (partition p1, partition p2)",
                           "create index parts_global on parts_t (id) global\n  partition by range (id) "
                           "(partition g1 values less than (100), partition g2 values less than (maxvalue))"}
            << ""
            << "select i.index_name || ':' || i.partitioned || ':' || p.locality || ':' || p.partition_count "
               "from user_indexes i left join user_part_indexes p on p.index_name = i.index_name "
               "where i.table_name = 'PARTS_T' order by 1"
            << "PARTS_GLOBAL:YES:GLOBAL:2\nPARTS_LOCAL:YES:LOCAL:2";
        // An index-organized table: IOT_TYPE IOT and no tablespace of its own in USER_TABLES; its
        // key index is IOT - TOP with the threshold (50 unless given).
        const QString iot = "select t.table_name || ':' || t.iot_type || ':' || nvl(t.tablespace_name, '-') || ':' || "
                            "i.index_name || ':' || i.index_type || ':' || i.pct_threshold || ':' || i.tablespace_name "
                            "from user_tables t join user_indexes i on i.table_name = t.table_name "
                            "where t.table_name like 'IOT%' order by 1";
        QTest::newRow("an index-organized table with and without PCTTHRESHOLD")
            << QStringList{"create table iot_a (id number constraint iot_a_pk primary key, name varchar2(30)) "
                           "organization index",
                           "create table iot_b (id number, name varchar2(30), constraint iot_b_pk primary key (id)) "
                           "organization index tablespace users pctthreshold 30"}
            << "" << iot
            << "IOT_A:IOT:-:IOT_A_PK:IOT - TOP:50:SYSTEM\nIOT_B:IOT:-:IOT_B_PK:IOT - TOP:30:USERS";
        QTest::newRow("an index-organized table's tablespace is not its overflow segment's")
            << QStringList{"create table iot_e (id number constraint iot_e_pk primary key, name varchar2(30)) "
                           "organization index tablespace users pctthreshold 20 overflow tablespace system"}
            << "" << iot << "IOT_E:IOT:-:IOT_E_PK:IOT - TOP:20:USERS";
        QTest::newRow("an index-organized table needs a primary key")
            << QStringList{"create table iot_c (id number, name varchar2(30)) organization index"} << "ORA-25175" << iot
            << "";
        QTest::newRow("DBMS_METADATA writes ORGANIZATION INDEX and PCTTHRESHOLD, and the script builds it again")
            << QStringList{"create table iot_b (id number, name varchar2(30), constraint iot_b_pk primary key (id)) "
                           "organization index pctthreshold 30",
                           "declare ddl clob := dbms_metadata.get_ddl('TABLE', 'IOT_B'); begin "
                           "execute immediate 'drop table iot_b purge'; execute immediate replace(ddl, '\"IOT_B\"', '\"IOT_D\"'); end;"}
            << "" << iot << "IOT_D:IOT:-:IOT_B_PK:IOT - TOP:30:SYSTEM";
    }
    void ddl_forms()
    {
        QFETCH(QStringList, script);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        QCOMPARE(FirstError(*FSystem, script.mid(0, script.size() - 1)), QString());
        QCOMPARE(FirstError(*FSystem, {script.back()}), error);
        QCOMPARE(Rows(*FSystem, check), rows);
    }

    // ALTER DATABASE as scripts write it, on a database that is open all the time: each row runs
    // its statements in order (as SYS AS SYSDBA where the column says so, else as SYSTEM; the last
    // one's error is expected), then a query whose rows show what changed or that nothing did.
    void alter_database_data()
    {
        QTest::addColumn<bool>("sysdba");
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("check");
        QTest::addColumn<QString>("rows");
        const QString logs = "select group# || ':' || status from v$log order by group#";
        const QString fresh = "1:CURRENT\n2:UNUSED\n3:UNUSED";
        const QString dropMember = "begin for r in (select member from v$logfile where group# = 1) loop execute immediate "
                                   "'alter database drop logfile member ''' || r.member || ''''; end loop; end;";
        const QString current = "begin for r in (select group# from v$log where status = 'CURRENT') loop execute immediate "
                                "'alter database %1 logfile group ' || r.group#; end loop; end;";
        const QString files = "select regexp_substr(file_name, '[^/]+$') || ':' || bytes from dba_data_files where tablespace_name = 'TS_R'";
        const QString offlineTs = "create tablespace ts_r datafile 'ts_r01.dbf' size 2m";
        const QString props = "select property_value from database_properties where property_name = '%1'";
        const QString tracking = "select status || ':' || filename from v$block_change_tracking";

        QTest::newRow("OPEN READ ONLY of an open database")
            << false << QStringList{"alter database open read only"} << "ORA-01531" << "select open_mode from v$database" << "READ WRITE";
        QTest::newRow("MOUNT of a mounted database") << false << QStringList{"alter database mount"} << "ORA-01100" << logs << fresh;
        QTest::newRow("RECOVER needs SYSDBA")
            << false << QStringList{"alter database recover tablespace users parallel"} << "ORA-01031" << logs << fresh;
        QTest::newRow("RECOVER of an online tablespace: its file is in use")
            << true << QStringList{"alter database recover tablespace users parallel"} << "ORA-00283" << logs << fresh;
        QTest::newRow("RECOVER of an offline tablespace")
            << true << QStringList{offlineTs, "alter tablespace ts_r offline normal", "alter database recover tablespace ts_r parallel"}
            << "" << "select status from dba_tablespaces where tablespace_name = 'TS_R'" << "OFFLINE";
        QTest::newRow("RECOVER of a tablespace that does not exist")
            << true << QStringList{"alter database recover tablespace tbs_03"} << "ORA-00959" << logs << fresh;
        QTest::newRow("RECOVER DATAFILE by number of an offline file")
            << true << QStringList{offlineTs, "alter database datafile 'ts_r01.dbf' offline", "alter database recover datafile 5"} << ""
            << "select online_status from dba_data_files where tablespace_name = 'TS_R'" << "OFFLINE";
        QTest::newRow("RECOVER DATAFILE of an online file")
            << true << QStringList{"alter database recover datafile 'users01.dbf'"} << "ORA-00283" << logs << fresh;
        QTest::newRow("RECOVER AUTOMATIC DATABASE of an open database")
            << true << QStringList{"alter database recover automatic database"} << "ORA-00283" << logs << fresh;
        QTest::newRow("RECOVER AUTOMATIC UNTIL TIME, DATABASE left out")
            << true << QStringList{"alter database recover automatic until time '2001-10-27:14:00:00'"} << "ORA-00283" << logs << fresh;
        QTest::newRow("RECOVER LOGFILE without a recovery started")
            << true << QStringList{"alter database recover logfile 'diskc:log3.log'"} << "ORA-00283" << logs << fresh;
        QTest::newRow("RECOVER MANAGED STANDBY DATABASE on a primary database")
            << true << QStringList{"alter database recover managed standby database using current logfile disconnect from session"}
            << "ORA-01665" << logs << fresh;
        QTest::newRow("ADD LOGFILE GROUP of a group that exists")
            << false << QStringList{"alter database add logfile group 3 ('diska:log3.log', 'diskb:log3.log') size 50k"} << "ORA-01184"
            << logs << fresh;
        QTest::newRow("ADD LOGFILE of new files without a size")
            << false << QStringList{"alter database add logfile thread 5 group 4 ('diska:log4.log', 'diskb:log4:log')"} << "ORA-00301"
            << logs << fresh;
        QTest::newRow("ADD LOGFILE of a new group: the groups are fixed")
            << false << QStringList{"alter database add logfile group 4 ('log4a.log') size 50m"} << "ORA-03001" << logs << fresh;
        QTest::newRow("ADD LOGFILE MEMBER to a group that does not exist")
            << false << QStringList{"alter database add logfile member 'diskc:log3.log' to group 9"} << "ORA-00359" << logs << fresh;
        QTest::newRow("ADD LOGFILE MEMBER to a group: one member each")
            << false << QStringList{"alter database add logfile member 'diskc:log3.log' to group 3"} << "ORA-03001" << logs << fresh;
        QTest::newRow("DROP LOGFILE MEMBER that is no log")
            << false << QStringList{"alter database drop logfile member 'diskb:log3.log'"} << "ORA-01516" << logs << fresh;
        QTest::newRow("DROP LOGFILE MEMBER, the last of its group")
            << false << QStringList{dropMember} << "ORA-00361" << "select count(*) from v$logfile" << "3";
        QTest::newRow("DROP LOGFILE GROUP of the current log") << false << QStringList{current.arg("drop")} << "ORA-01623" << logs << fresh;
        QTest::newRow("DROP LOGFILE GROUP that does not exist")
            << false << QStringList{"alter database drop logfile group 7"} << "ORA-00359" << logs << fresh;
        QTest::newRow("DROP LOGFILE GROUP of an unused log: the groups are fixed")
            << false << QStringList{"alter database drop logfile group 3"} << "ORA-03001" << logs << fresh;
        QTest::newRow("CLEAR LOGFILE of a file that is no log")
            << false << QStringList{"alter database clear logfile 'diskc:log3.log'"} << "ORA-01514" << logs << fresh;
        QTest::newRow("CLEAR LOGFILE of the current log") << false << QStringList{current.arg("clear")} << "ORA-01624" << logs << fresh;
        QTest::newRow("CLEAR LOGFILE of an inactive log")
            << false << QStringList{"alter system switch logfile", "alter database clear logfile group 1"} << "" << logs
            << "1:INACTIVE\n2:CURRENT\n3:UNUSED";
        QTest::newRow("RENAME FILE of a file that is not in the database")
            << false << QStringList{"alter database rename file 'diskc:log3.log' to 'diskb:log3.log'"} << "ORA-01511" << logs << fresh;
        QTest::newRow("RENAME FILE of an online data file")
            << false << QStringList{offlineTs, "alter database rename file 'ts_r01.dbf' to 'ts_r02.dbf'"} << "ORA-01511" << files
            << "ts_r01.dbf:2097152";
        QTest::newRow("RENAME FILE of an offline data file")
            << false << QStringList{offlineTs, "alter tablespace ts_r offline normal", "alter database rename file 'ts_r01.dbf' to 'ts_r02.dbf'"}
            << "" << files << "ts_r02.dbf:2097152";
        QTest::newRow("RENAME FILE onto a file of the database")
            << false
            << QStringList{offlineTs, "alter tablespace ts_r offline normal", "alter database rename file 'ts_r01.dbf' to 'users01.dbf'"}
            << "ORA-01511" << files << "ts_r01.dbf:2097152";
        QTest::newRow("DATAFILE RESIZE with the unit apart from the number")
            << false << QStringList{offlineTs, "alter database datafile 'ts_r01.dbf' resize 10 M"} << "" << files << "ts_r01.dbf:10485760";
        // A file made under a relative name, resized by the full name DBA_DATA_FILES shows.
        QTest::newRow("DATAFILE RESIZE by the name the dictionary shows")
            << false
            << QStringList{offlineTs, "begin for f in (select file_name from dba_data_files where tablespace_name = 'TS_R') loop "
                                      "execute immediate 'alter database datafile ''' || f.file_name || ''' resize 3m'; end loop; end;"}
            << "" << files << "ts_r01.dbf:3145728";
        QTest::newRow("DATAFILE RESIZE of a file that is not in the database")
            << false << QStringList{"alter database datafile 'diskb:tbs_f5.dat' resize 10 M"} << "ORA-01516" << files << "";
        QTest::newRow("SET DEFAULT BIGFILE TABLESPACE: new tablespaces are bigfile unless SMALLFILE is said")
            << false
            << QStringList{"alter database set default bigfile tablespace", "create tablespace ts_b datafile 'ts_b.dbf' size 2m",
                           "create smallfile tablespace ts_s datafile 'ts_s.dbf' size 2m"}
            << "" << "select tablespace_name || ':' || bigfile from dba_tablespaces where tablespace_name in ('TS_B', 'TS_S') union all " +
                         props.arg("DEFAULT_TBS_TYPE")
            << "TS_B:YES\nTS_S:NO\nBIGFILE";
        QTest::newRow("DEFAULT TEMPORARY TABLESPACE that does not exist")
            << false << QStringList{"alter database default temporary tablespace tbs_05"} << "ORA-00959"
            << props.arg("DEFAULT_TEMP_TABLESPACE") << "TEMP";
        QTest::newRow("DEFAULT TEMPORARY TABLESPACE of a permanent one")
            << false << QStringList{"alter database default temporary tablespace users"} << "ORA-12904"
            << props.arg("DEFAULT_TEMP_TABLESPACE") << "TEMP";
        const QString temps = "select regexp_substr(file_name, '[^/]+$') from dba_temp_files where tablespace_name = 'TEMP3' order by 1";
        const QString temp3 = "create temporary tablespace temp3 tempfile 'temp3a.dbf' size 5m, 'temp3b.dbf' size 5m";
        QTest::newRow("TEMPFILE .. DROP INCLUDING DATAFILES, and DROP")
            << false << QStringList{temp3, "alter database tempfile 'temp3a.dbf' drop including datafiles"} << "" << temps
            << "temp3b.dbf";
        QTest::newRow("the last temp file of a tablespace dropped by number")
            << false
            << QStringList{temp3, "alter database tempfile 'temp3b.dbf' drop",
                           "begin for r in (select file_id from dba_temp_files where tablespace_name = 'TEMP3') loop "
                           "execute immediate 'alter database tempfile ' || r.file_id || ' drop including datafiles'; end loop; end;"}
            << "" << "select count(*) || ':' || (select count(*) from dba_tablespaces where tablespace_name = 'TEMP3') "
                     "from dba_temp_files where tablespace_name = 'TEMP3'"
            << "0:1";
        QTest::newRow("TEMPFILE .. DROP of a file that is not there")
            << false << QStringList{temp3, "alter database tempfile 'nosuch.dbf' drop including datafiles"} << "ORA-01516" << temps
            << "temp3a.dbf\ntemp3b.dbf";
        QTest::newRow("DATAFILE .. DROP is no clause")
            << false << QStringList{temp3, "alter database datafile 'temp3a.dbf' drop"} << "ORA-00922" << temps
            << "temp3a.dbf\ntemp3b.dbf";
        QTest::newRow("TEMPFILE .. DROP INCLUDING what is not DATAFILES")
            << false << QStringList{temp3, "alter database tempfile 'temp3a.dbf' drop including contents"} << "ORA-00905" << temps
            << "temp3a.dbf\ntemp3b.dbf";
        const QStringList temp2{"create temporary tablespace temp2 tempfile 'temp2.dbf' size 5m",
                                "alter database default temporary tablespace temp2"};
        QTest::newRow("DEFAULT TEMPORARY TABLESPACE moves users and serves new ones")
            << false << (QStringList(temp2) << "create user new_u identified by pw1") << ""
            << "select username || ':' || temporary_tablespace from dba_users where username in ('DEMO', 'NEW_U') union all " +
                   props.arg("DEFAULT_TEMP_TABLESPACE")
            << "DEMO:TEMP2\nNEW_U:TEMP2\nTEMP2";
        QTest::newRow("the new default temporary tablespace cannot be dropped, the old one can")
            << false << (QStringList(temp2) << "drop tablespace temp" << "drop tablespace temp2") << "ORA-12906"
            << "select tablespace_name from dba_tablespaces where tablespace_name like 'TEMP%'" << "TEMP2";
        QTest::newRow("DEFAULT TABLESPACE of a temporary one")
            << false << QStringList{"alter database default tablespace temp"} << "ORA-12918"
            << props.arg("DEFAULT_PERMANENT_TABLESPACE") << "USERS";
        QTest::newRow("DEFAULT TABLESPACE serves new users, and follows a rename")
            << false
            << QStringList{offlineTs, "alter database default tablespace ts_r", "alter tablespace ts_r rename to ts_data",
                           "create user new_u identified by pw1"}
            << "" << "select username || ':' || default_tablespace from dba_users where username in ('DEMO', 'NEW_U') union all " +
                         props.arg("DEFAULT_PERMANENT_TABLESPACE")
            << "DEMO:TS_DATA\nNEW_U:TS_DATA\nTS_DATA";
        QTest::newRow("RENAME GLOBAL_NAME")
            << false << QStringList{"alter database rename global_name to demo.world.oracle.com"} << ""
            << "select global_name from global_name union all " + props.arg("GLOBAL_DB_NAME") << "DEMO.WORLD.ORACLE.COM\nDEMO.WORLD.ORACLE.COM";
        QTest::newRow("ENABLE BLOCK CHANGE TRACKING")
            << false << QStringList{"alter database enable block change tracking using file 'tracking_file' reuse"} << "" << tracking
            << "ENABLED:tracking_file";
        QTest::newRow("ENABLE BLOCK CHANGE TRACKING twice")
            << false << QStringList{"alter database enable block change tracking", "alter database enable block change tracking"}
            << "ORA-19752" << tracking << "ENABLED:bct01.chg";
        QTest::newRow("DISABLE BLOCK CHANGE TRACKING")
            << false << QStringList{"alter database enable block change tracking", "alter database disable block change tracking"} << ""
            << tracking << "DISABLED:";
        QTest::newRow("DISABLE BLOCK CHANGE TRACKING when it is not enabled")
            << false << QStringList{"alter database disable block change tracking"} << "ORA-19759" << tracking << "DISABLED:";
        QTest::newRow("DATAFILE by number")
            << false << QStringList{offlineTs, "alter database datafile 5 resize 3m"} << "" << files << "ts_r01.dbf:3145728";
        QTest::newRow("DATAFILE by a number no file has")
            << false << QStringList{"alter database datafile 99 resize 3m"} << "ORA-01516" << files << "";
        QTest::newRow("MOVE DATAFILE of an online file")
            << false << QStringList{offlineTs, "alter database move datafile 'ts_r01.dbf' to 'ts_r09.dbf' reuse"} << "" << files
            << "ts_r09.dbf:2097152";
        QTest::newRow("MOVE DATAFILE onto a file of the database")
            << false << QStringList{offlineTs, "alter database move datafile 5 to 'users01.dbf'"} << "ORA-01523" << files
            << "ts_r01.dbf:2097152";
        QTest::newRow("CLOSE with sessions connected") << false << QStringList{"alter database close immediate"} << "ORA-01093"
                                                      << "select open_mode from v$database" << "READ WRITE";
        QTest::newRow("FORCE LOGGING") << false << QStringList{"alter database force logging"} << ""
                                      << "select force_logging from v$database" << "YES";
        QTest::newRow("FORCE LOGGING twice") << false << QStringList{"alter database force logging", "alter database force logging"}
                                            << "ORA-12920" << "select force_logging from v$database" << "YES";
        QTest::newRow("NO FORCE LOGGING when not forced") << false << QStringList{"alter database no force logging"} << "ORA-12921"
                                                         << "select force_logging from v$database" << "NO";
        QTest::newRow("supplemental logging is not modelled")
            << false << QStringList{"alter database add supplemental log data (primary key) columns"} << "ORA-03001"
            << "select supplemental_log_data_min from v$database" << "NO";
        QTest::newRow("flashback database is not modelled") << false << QStringList{"alter database flashback on"} << "ORA-03001"
                                                           << "select flashback_on from v$database" << "NO";
        QTest::newRow("a database name before the clause")
            << false << QStringList{offlineTs, "alter database brenvo datafile 'ts_r01.dbf' offline"} << ""
            << "select online_status from dba_data_files where tablespace_name = 'TS_R'" << "OFFLINE";
    }
    void alter_database()
    {
        QFETCH(bool, sysdba);
        QFETCH(QStringList, script);
        QFETCH(QString, error);
        QFETCH(QString, check);
        QFETCH(QString, rows);
        std::unique_ptr<TSession> sys;
        if (sysdba) {
            sys = TSession::Logon(FDb, QStringLiteral("sys"), QStringLiteral("change_on_install"), TConnectMode::cmSysDba);
        }
        TSession &session = sysdba ? *sys : *FSystem;
        QCOMPARE(FirstError(session, script.mid(0, script.size() - 1)), QString());
        QCOMPARE(FirstError(session, {script.back()}), error);
        QCOMPARE(Rows(*FSystem, check), rows);
    }

    // The queue views a DBA script reads, in their V$ and GV$ forms: one V$AQ row per queue
    // (its exception queue too) counting the messages of its queue table; no buffered queues and
    // no queue monitor tasks, as the engine has neither.
    void queue_views_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("rows");
        QTest::newRow("V$AQ joined to DBA_QUEUES")
            << "select q.name, a.waiting, a.ready, a.expired, a.total_wait, a.average_wait from v$aq a join dba_queues q on q.qid = a.qid "
               "where q.owner = 'SYSTEM' order by q.name"
            << "AQ$_ORDERS_QT_E|0|0|0|0|0\nORDERS_Q|0|0|0|0|0";
        QTest::newRow("GV$AQ has the instance first")
            << "select inst_id, count(*) from gv$aq a join dba_queues q on q.qid = a.qid where q.owner = 'SYSTEM' group by inst_id"
            << "1|2";
        QTest::newRow("GV$QMON_TASKS ordered as a script orders it")
            << "select * from gv$qmon_tasks order by inst_id, task_type, task_name, task_number" << "";
        QTest::newRow("GV$BUFFERED_QUEUES joined to GV$AQ with qualified columns")
            << "select b.inst_id, b.queue_schema, b.queue_name, b.queue_state, b.num_msgs, b.spill_msgs, a.waiting, a.ready, "
               "a.total_wait from gv$buffered_queues b, gv$aq a where b.queue_id = a.qid order by 1, 2, 3"
            << "";
        QTest::newRow("INST_ID of both GV$ views unqualified is ambiguous")
            << "select inst_id from gv$buffered_queues, gv$aq where queue_id = qid" << "ORA-00918";
    }
    void queue_views()
    {
        QFETCH(QString, sql);
        QFETCH(QString, rows);
        QCOMPARE(RunAll(*FSystem, {"begin dbms_aqadm.create_queue_table(queue_table => 'orders_qt', queue_payload_type => 'RAW'); "
                                 "dbms_aqadm.create_queue(queue_name => 'orders_q', queue_table => 'orders_qt'); end;"}),
                 0);
        QCOMPARE(Rows(*FSystem, sql), rows);
    }
};

BRENVO_TEST(tst_AdminLongTail)
#include "tst_AdminLongTail.moc"
