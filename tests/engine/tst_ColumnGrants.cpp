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
        QCOMPARE(RunAll(*system, {"create user scott identified by tiger", "grant create session, create table to scott"}), 0);
        QCOMPARE(RunAll(*FDemo, {"create table acct (id number primary key, owner varchar2(20), balance number, note varchar2(20))",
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

    void views_show_columns_and_table_grants_apart()
    {
        QCOMPARE(QueryText(*FDemo, "select grantee, table_name, column_name, privilege, grantor, grantable from user_col_privs "
                                   "order by privilege, column_name"),
                 QStringLiteral("SCOTT|ACCT|ID|INSERT|DEMO|NO\nSCOTT|ACCT|OWNER|INSERT|DEMO|NO\n"
                                "SCOTT|ACCT|BALANCE|UPDATE|DEMO|NO\nSCOTT|ACCT|NOTE|UPDATE|DEMO|NO"));
        QCOMPARE(QueryText(*FScott, "select count(*) from all_col_privs where table_schema = 'DEMO' and table_name = 'ACCT'"),
                 QStringLiteral("4"));
        QCOMPARE(QueryText(*FDemo, "select privilege from user_tab_privs where table_name = 'ACCT'"), QStringLiteral("SELECT"));
        auto system = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*system, "select count(*) from dba_col_privs where owner = 'DEMO' and table_name = 'ACCT'"),
                 QStringLiteral("4"));
    }

    void revoke_takes_the_whole_privilege()
    {
        QCOMPARE(RunAll(*FDemo, {"revoke update (balance) on acct from scott"}), 1750);
        QCOMPARE(RunAll(*FDemo, {"revoke update on acct from scott"}), 0);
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
