#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

// Grants of UPDATE, INSERT and REFERENCES on named columns: recorded per column, shown in the
// column privilege views, enforced per column and revoked with the whole privilege.
class tst_ColumnGrants : public QObject
{
    Q_OBJECT

    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FDemo;
    std::unique_ptr<TSession> FScott;

private slots:
    void init()
    {
        FDb = TDatabase::OpenMemory();
        FDemo = DemoSession(FDb);
        auto system = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {"create user scott identified by tiger",
                                  "grant create session, create table, create view, create procedure to scott",
                                  "create user hr identified by hr", "grant create session to hr"}),
                 0);
        QCOMPARE(RunAll(*FDemo, {"create table acct (id number primary key, owner varchar2(20), balance number, "
                                 "note varchar2(20) default 'n/a')",
                                 "insert into acct values (1, 'ann', 10, null)", "commit",
                                 "grant select, update (balance, note), insert (id, owner) on acct to scott"}),
                 0);
        FScott = TSession::Logon(FDb, QStringLiteral("scott"), QStringLiteral("tiger"));
    }
    void cleanup()
    {
        FScott.reset();
        FDemo.reset();
        FDb.reset();
    }

    void writes_follow_the_granted_columns_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::newRow("update granted columns") << "update demo.acct set balance = balance + 1, note = 'x'" << 0;
        QTest::newRow("update another column") << "update demo.acct set owner = 'bob'" << 1031;
        QTest::newRow("update granted and another") << "update demo.acct set balance = 0, owner = 'bob'" << 1031;
        QTest::newRow("insert granted columns") << "insert into demo.acct (id, owner) values (2, 'bo')" << 0;
        QTest::newRow("insert another column") << "insert into demo.acct (id, balance) values (3, 1)" << 1031;
        QTest::newRow("insert every column") << "insert into demo.acct values (4, 'x', 1, null)" << 1031;
        QTest::newRow("delete is not granted") << "delete from demo.acct" << 1031;
    }
    void writes_follow_the_granted_columns()
    {
        QFETCH(QString, statement);
        QFETCH(int, code);
        QCOMPARE(RunAll(*FScott, {statement}), code);
        if (code != 0) {
            QCOMPARE(QueryText(*FScott, "select id || owner || balance || note from demo.acct"), QStringLiteral("1ann10"));
        }
    }

    // Columns an INSERT does not name take their defaults; naming one, even with DEFAULT, needs
    // the grant on it.
    void insert_leaves_other_columns_to_their_defaults()
    {
        QCOMPARE(RunAll(*FScott, {"insert into demo.acct (id, owner) values (2, 'bo')", "commit"}), 0);
        QCOMPARE(QueryText(*FScott, "select id, owner, balance, note from demo.acct where id = 2"), QStringLiteral("2|bo||n/a"));
        QCOMPARE(RunAll(*FScott, {"insert into demo.acct (id, owner, note) values (3, 'x', default)"}), 1031);
        // a NOT NULL column the grantee may not name cannot be left to a NULL default
        QCOMPARE(RunAll(*FDemo, {"delete from acct where id = 2", "alter table acct modify (balance not null)"}), 0);
        QCOMPARE(RunAll(*FScott, {"insert into demo.acct (id, owner) values (4, 'y')"}), 1400);
    }

    // DML through a view of another user's table needs the view owner's column grants; so do
    // the statements of the grantee's own procedures.
    void views_and_procedures_follow_the_owners_grants_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("code");
        QTest::newRow("view: granted column") << "update scott_acct set balance = 5" << 0;
        QTest::newRow("view: another column") << "update scott_acct set owner = 'v'" << 1031;
        QTest::newRow("view: insert granted columns") << "insert into scott_acct (id, owner) values (5, 'v')" << 0;
        QTest::newRow("view: insert every view column") << "insert into scott_acct values (6, 'v', 1)" << 1031;
        QTest::newRow("view: delete") << "delete from scott_acct" << 1031;
        QTest::newRow("procedure: granted column") << "begin bump_balance(5); end;" << 0;
        QTest::newRow("procedure: another column") << "begin rename_owner; end;" << 1031;
    }
    void views_and_procedures_follow_the_owners_grants()
    {
        QFETCH(QString, statement);
        QFETCH(int, code);
        QCOMPARE(RunAll(*FScott, {"create view scott_acct as select id, owner, balance from demo.acct",
                                  "create procedure bump_balance(p number) is begin update demo.acct set balance = balance + p; end;",
                                  "create procedure rename_owner is begin execute immediate "
                                  "'update demo.acct set owner = ''z'''; end;"}),
                 0);
        QCOMPARE(RunAll(*FScott, {statement}), code);
        if (code != 0) {
            QCOMPARE(QueryText(*FScott, "select id || owner || balance || note from demo.acct"), QStringLiteral("1ann10"));
        }
    }

    // WITH GRANT OPTION on columns lets the grantee pass on those columns only; revoking it
    // takes the grants passed on with it.
    void grant_option_on_columns()
    {
        auto hr = TSession::Logon(FDb, QStringLiteral("hr"), QStringLiteral("hr"));
        QCOMPARE(RunAll(*FDemo, {"grant update (note) on acct to scott with grant option"}), 0);
        QCOMPARE(RunAll(*FScott, {"grant update (balance) on demo.acct to hr"}), 1031);
        QCOMPARE(RunAll(*FScott, {"grant update on demo.acct to hr"}), 1031);
        QCOMPARE(RunAll(*FScott, {"grant update (note) on demo.acct to hr"}), 0);
        QCOMPARE(RunAll(*hr, {"update demo.acct set note = 'hr'", "commit"}), 0);
        QCOMPARE(RunAll(*hr, {"update demo.acct set balance = 0"}), 1031);
        QCOMPARE(QueryText(*FDemo, "select grantee, column_name, grantor, grantable from user_col_privs_made "
                                   "where privilege = 'UPDATE' order by grantee, column_name"),
                 QStringLiteral("HR|NOTE|SCOTT|NO\nSCOTT|BALANCE|DEMO|NO\nSCOTT|NOTE|DEMO|YES"));
        QCOMPARE(QueryText(*FScott, "select grantee, owner, table_name, column_name from all_col_privs_made"),
                 QStringLiteral("HR|DEMO|ACCT|NOTE"));
        QCOMPARE(QueryText(*hr, "select owner, table_name, column_name, grantor, privilege, grantable from user_col_privs_recd"),
                 QStringLiteral("DEMO|ACCT|NOTE|SCOTT|UPDATE|NO"));
        QCOMPARE(QueryText(*hr, "select count(*) from all_col_privs_recd where grantee = 'HR'"), QStringLiteral("1"));
        // the owner cannot revoke the grant scott made
        QCOMPARE(RunAll(*FDemo, {"revoke update on acct from hr"}), 1927);
        QCOMPARE(RunAll(*FDemo, {"revoke update on acct from scott"}), 0);
        // hr holds nothing on the table any more: it does not see it
        QCOMPARE(RunAll(*hr, {"update demo.acct set note = 'again'"}), 942);
        QCOMPARE(QueryText(*FDemo, "select count(*) from user_col_privs_made where privilege = 'UPDATE'"), QStringLiteral("0"));
    }

    void views_show_columns_and_table_grants_apart()
    {
        QCOMPARE(QueryText(*FDemo, "select grantee, table_name, column_name, privilege, grantor, grantable from user_col_privs "
                                   "order by privilege, column_name"),
                 QStringLiteral("SCOTT|ACCT|ID|INSERT|DEMO|NO\nSCOTT|ACCT|OWNER|INSERT|DEMO|NO\n"
                                "SCOTT|ACCT|BALANCE|UPDATE|DEMO|NO\nSCOTT|ACCT|NOTE|UPDATE|DEMO|NO"));
        QCOMPARE(QueryText(*FScott, "select count(*) from all_col_privs where table_schema = 'DEMO' and table_name = 'ACCT'"),
                 QStringLiteral("4"));
        QCOMPARE(QueryText(*FDemo, "select privilege from user_tab_privs where table_name = 'ACCT'"), QStringLiteral("SELECT"));
        QCOMPARE(QueryText(*FScott, "select privilege from all_tab_privs where table_name = 'ACCT'"), QStringLiteral("SELECT"));
        QCOMPARE(QueryText(*FDemo, "select grantee, table_name, column_name, grantor, privilege, grantable, common, inherited "
                                   "from user_col_privs_made where column_name = 'ID'"),
                 QStringLiteral("SCOTT|ACCT|ID|DEMO|INSERT|NO|NO|NO"));
        QCOMPARE(QueryText(*FScott, "select owner, table_name, column_name, grantor, privilege from user_col_privs_recd "
                                    "order by privilege, column_name"),
                 QStringLiteral("DEMO|ACCT|ID|DEMO|INSERT\nDEMO|ACCT|OWNER|DEMO|INSERT\n"
                                "DEMO|ACCT|BALANCE|DEMO|UPDATE\nDEMO|ACCT|NOTE|DEMO|UPDATE"));
        QCOMPARE(QueryText(*FScott, "select count(*) from user_col_privs_made"), QStringLiteral("0"));
        // granted again, a grant stays one row, with the grant option when either grant had it
        QCOMPARE(RunAll(*FDemo, {"grant select on acct to scott", "grant select on acct to scott with grant option",
                                 "grant update (note) on acct to scott"}),
                 0);
        QCOMPARE(QueryText(*FDemo, "select privilege, grantable from user_tab_privs where table_name = 'ACCT'"),
                 QStringLiteral("SELECT|YES"));
        QCOMPARE(QueryText(*FDemo, "select count(*) from user_col_privs where column_name = 'NOTE'"), QStringLiteral("1"));
        auto system = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*system, "select count(*) from dba_col_privs where owner = 'DEMO' and table_name = 'ACCT'"),
                 QStringLiteral("4"));
    }

    void revoke_takes_the_whole_privilege()
    {
        QCOMPARE(RunAll(*FDemo, {"revoke update (balance) on acct from scott"}), 1750);
        QCOMPARE(RunAll(*FDemo, {"revoke delete on acct from scott"}), 1927);
        QCOMPARE(RunAll(*FDemo, {"revoke update on acct from scott"}), 0);
        QCOMPARE(RunAll(*FDemo, {"revoke update on acct from scott"}), 1927);
        QCOMPARE(QueryText(*FDemo, "select column_name from user_col_privs order by 1"), QStringLiteral("ID\nOWNER"));
        QCOMPARE(RunAll(*FScott, {"update demo.acct set balance = 0"}), 1031);
    }

    void references_of_granted_columns()
    {
        QCOMPARE(RunAll(*FDemo, {"grant references (id) on acct to scott"}), 0);
        QCOMPARE(RunAll(*FScott, {"create table child_ok (a number references demo.acct (id))"}), 0);
        QCOMPARE(RunAll(*FDemo, {"alter table acct add constraint acct_owner_uk unique (owner)"}), 0);
        QCOMPARE(RunAll(*FScott, {"create table child_no (b varchar2(20) references demo.acct (owner))"}), 1031);
    }

    void bad_column_grants_are_refused()
    {
        QCOMPARE(RunAll(*FDemo, {"grant update (nosuch) on acct to scott"}), 904);
        QCOMPARE(RunAll(*FDemo, {"grant update (balance) on acct to nosuchuser"}), 1917);
    }
};

BRENVO_TEST(tst_ColumnGrants)
#include "tst_ColumnGrants.moc"
