/*
 * Checks how a session shared by several threads behaves: its calls run on one worker thread,
 * another thread's call is refused while one runs, and a break ends the running call. A helper
 * thread keeps the session busy with a ten-minute sleep, which only a break ends within a test's
 * time. The tests that use it first wait until its call is pending, then act from the test thread,
 * and join the helper before they compare its final code.
 */
#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/OraError.h"
#include "dac/OraQuery.h"
#include "dac/OraSQL.h"
#include "dac/OraSession.h"

#include <QThread>
#include <QTest>

#include <atomic>
#include <stdexcept>
#include <thread>

namespace {

// Runs a statement on a thread of its own; Code is -1 while it runs, then 0 or the ORA number.
class TSleeperThread {
public:
    TSleeperThread(TOraSession &session, const QString &sql)
    {
        FStatement.SetSession(&session);
        FStatement.SetSQLText(sql);
        // Started last, once the statement is set up, because the new thread uses FStatement and
        // Code at once.
        FThread = std::thread([this] {
            try {
                FStatement.Execute();
                Code = 0;
            } catch (const EOraError &e) {
                Code = e.ErrorCode();
            }
        });
    }
    // Destroying a std::thread that is still joinable ends the program, and the thread uses
    // members that have to outlive it.
    ~TSleeperThread() { Join(); }
    void Join()
    {
        // Join can run twice, from a test and again from the destructor; joining a thread a second
        // time would throw.
        if (FThread.joinable()) {
            FThread.join();
        }
    }

    std::atomic<int> Code{-1};

private:
    TOraSQL FStatement;
    std::thread FThread;
};

// Breaks until the sleeper has ended: a break that comes before its call reached the engine
// does nothing.
void BreakUntilEnded(TOraSession &session, TSleeperThread &sleeper)
{
    // Code leaves -1 on success as well as on an EOraError, so the caller still has to check which
    // of the two ended the loop.
    while (sleeper.Code == -1) {
        session.BreakExec();
        QThread::msleep(20);
    }
    sleeper.Join();
}

} // namespace

class tst_SessionWorker : public QObject {
    Q_OBJECT
private slots:
    void a_busy_session_refuses_another_threads_call_at_once()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TSleeperThread sleeper(*session, "begin dbms_lock.sleep(600); end;");
        QTRY_VERIFY(session->PendingCalls() > 0);

        // Neither a session call nor a statement of this thread waits behind the sleep.
        try {
            session->Commit();
            QFAIL("a call on a session busy with another thread's call must fail at once");
        } catch (const EOraError &e) {
            QVERIFY2(e.Message().contains("busy"), qPrintable(e.Message()));
        }
        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText("select 1 from dual");
        QVERIFY_THROWS_EXCEPTION(EOraError, query.Open());
        QVERIFY(!query.Active());

        // A posted call is queued and runs once the sleep is over.
        std::atomic<bool> ran{false};
        // The lambda writes to a local by reference, so the test waits for the call before it
        // ends. Done is false here because the sleep still occupies the worker.
        const TSessionCallPtr posted = session->Post([&ran] { ran = true; }, {}, nullptr);
        QVERIFY(!posted->Done);

        // Break from this thread ends the other thread's call with ORA-01013.
        BreakUntilEnded(*session, sleeper);
        QCOMPARE(sleeper.Code.load(), OraErrUserCancel);
        // The sleeper's end does not mean that the posted call has run, so ran is read only after
        // this wait.
        posted->Wait();
        QVERIFY(ran);
        // The session serves this thread now.
        QCOMPARE(EmbeddedColumnTexts(*session, "select 1 from dual"), QStringList{"1"});
    }

    void calls_run_on_the_worker_and_errors_are_raised_in_the_caller_data()
    {
        QTest::addColumn<bool>("fromOtherThread");
        QTest::newRow("this thread") << false;
        QTest::newRow("another thread") << true;
    }

    void calls_run_on_the_worker_and_errors_are_raised_in_the_caller()
    {
        QFETCH(bool, fromOtherThread);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        QThread *worker = nullptr;
        session->Call([&worker] { worker = QThread::currentThread(); });
        QVERIFY(worker && worker != QThread::currentThread());

        QThread *ranOn = nullptr;
        QThread *caller = nullptr;
        int oraCode = 0;
        QObject *component = nullptr;
        QString plainError;
        // Declared outside run, since the component taken from the error is later compared with
        // its address.
        TOraSQL statement;
        auto run = [&] {
            caller = QThread::currentThread();
            session->Call([&ranOn] { ranOn = QThread::currentThread(); });
            statement.SetSession(session.get());
            statement.SetSQLText("select * from no_such_table");
            try {
                statement.Execute();
            } catch (const EOraError &e) {
                oraCode = e.ErrorCode();
                component = e.Component();
            }
            try {
                session->Call([] { throw std::runtime_error("not an Oracle error"); });
            } catch (const std::runtime_error &e) {
                plainError = QString::fromUtf8(e.what());
            }
        };
        if (fromOtherThread) {
            std::thread other(run);
            other.join();
        } else {
            run();
        }
        // One worker for the session's life, whoever calls.
        QCOMPARE(ranOn, worker);
        QVERIFY(caller != worker);
        // ORA-00942: table or view does not exist.
        QCOMPARE(oraCode, 942);
        QCOMPARE(component, static_cast<QObject *>(&statement));
        QCOMPARE(plainError, QString("not an Oracle error"));
        QCOMPARE(EmbeddedColumnTexts(*session, "select 2 from dual"), QStringList{"2"});
    }

    void destroying_a_session_breaks_its_running_call()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TSleeperThread sleeper(*session, "begin dbms_lock.sleep(600); end;");
        QTRY_VERIFY(session->PendingCalls() > 0);
        // No BreakExec here: destroying the session itself has to end the call, or Join would wait
        // out the 600 seconds.
        session.reset();
        sleeper.Join();
        QCOMPARE(sleeper.Code.load(), OraErrUserCancel);
    }
};

BRENVO_TEST(tst_SessionWorker)
#include "tst_SessionWorker.moc"
