#include "TestRegistry.h"

#include "dac/OraError.h"
#include "dac/OraSQL.h"
#include "dac/OraSession.h"

#include <QTest>

class tst_OraSession : public QObject {
    Q_OBJECT
private slots:
    void direct_login_fails_with_a_clear_message()
    {
        TOraSession session;
        session.SetUsername("scott");
        session.SetPassword("tiger");
        session.SetServer("db.example.com:1521/orcl");
        session.Options().Direct = true;
        try {
            session.Connect();
            QFAIL("a direct login must fail");
        } catch (const EOraError &e) {
            QCOMPARE(e.Message(),
                     QString("Direct connections without an Oracle client are not available in "
                             "this version"));
        }
        QVERIFY(!session.Connected());
        QVERIFY(!session.InTransaction());
    }

    void an_unknown_home_is_named_in_the_error()
    {
        TOraSession session;
        session.SetHomeName("NoSuchHome");
        session.SetServer("SANDBOX");
        try {
            session.Connect();
            QFAIL("an unknown home must fail");
        } catch (const EOraError &e) {
            QVERIFY2(e.Message().contains("NoSuchHome"), qPrintable(e.Message()));
        }
    }

    void calls_on_a_session_that_is_not_connected_fail_cleanly()
    {
        TOraSession session;
        QVERIFY_THROWS_EXCEPTION(EOraError, session.Commit());
        QVERIFY_THROWS_EXCEPTION(EOraError, session.ServerVersion());
        session.BreakExec();  // nothing runs: no effect
        TOraSQL statement;
        QVERIFY_THROWS_EXCEPTION(EOraError, statement.Execute());  // no session
        statement.SetSession(&session);
        statement.SetSQLText("begin :x := 1; end;");
        QCOMPARE(statement.Params().Count(), 1);
        QVERIFY_THROWS_EXCEPTION(EOraError, statement.Execute());
        session.Disconnect();
    }
};

BRENVO_TEST(tst_OraSession)
#include "tst_OraSession.moc"
