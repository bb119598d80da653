// DBMS_ALERT across sessions of one database, each waiting session on a thread of its own.

#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QDeadlineTimer>
#include <QTest>

#include <atomic>
#include <thread>

using namespace engine;
using enginetest::BlockOutput;
using enginetest::QueryText;

namespace
{

std::unique_ptr<TSession> AlertUser(const std::shared_ptr<TDatabase> &db)
{
    return enginetest::DemoSession(db);
}

std::shared_ptr<TDatabase> AlertDatabase()
{
    auto db = TDatabase::OpenMemory();
    TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"),
                    TConnectMode::cmSysDba)
        ->Execute(QStringLiteral("grant execute on dbms_alert to demo"));
    return db;
}

// A block that waits for one name and prints status and message.
QString WaitOne(const QString &name, const QString &timeout)
{
    return QStringLiteral(
               "declare m varchar2(1800); s integer; begin dbms_alert.waitone('%1', m, s, %2); "
               "dbms_output.put_line(s || ':' || m); end;")
        .arg(name, timeout);
}

// Waits until done is set or ms pass (a wait for another thread, not a measure of time).
bool Finishes(const std::atomic<bool> &done, int ms)
{
    QDeadlineTimer deadline(ms);
    while (!done.load() && !deadline.hasExpired()) {
        QThread::msleep(5);
    }
    return done.load();
}

const char *const kWaitAny =
    "declare n varchar2(30); m varchar2(1800); s integer; begin dbms_alert.waitany(n, m, s, %1); "
    "dbms_output.put_line(s || ':' || n || ':' || m); end;";

} // namespace

class tst_DbmsAlert : public QObject
{
    Q_OBJECT

private slots:
    // A signal reaches the registered session at the signaller's commit, not before; the
    // signaller is in a transaction meanwhile (without the database's write lock, so it has no
    // transaction id); a rollback drops the signal.
    void commitAndRollback()
    {
        auto db = AlertDatabase();
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.register('orders'); end;"), QString());
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('ORDERS', 'first'); end;"), QString());
        QVERIFY(two->InTransaction());
        QCOMPARE(BlockOutput(*one, WaitOne("orders", "0")), QStringLiteral("1:"));
        two->Execute(QStringLiteral("commit"));
        QCOMPARE(BlockOutput(*one, WaitOne("orders", "0")), QStringLiteral("0:first"));
        QCOMPARE(BlockOutput(*one, WaitOne("orders", "0")), QStringLiteral("1:"));

        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('orders', 'dropped'); end;"),
                 QString());
        two->Execute(QStringLiteral("rollback"));
        QCOMPARE(BlockOutput(*one, WaitOne("orders", "0")), QStringLiteral("1:"));
        // a later commit does not bring the dropped signal back
        two->Execute(QStringLiteral("commit"));
        QCOMPARE(BlockOutput(*one, WaitOne("orders", "0")), QStringLiteral("1:"));
        // a session that ends with its signal uncommitted drops it too
        auto three = AlertUser(db);
        QCOMPARE(BlockOutput(*three, "begin dbms_alert.signal('orders', 'lost'); end;"), QString());
        three.reset();
        QCOMPARE(BlockOutput(*one, WaitOne("orders", "0")), QStringLiteral("1:"));
    }

    // Only the latest message of a name is delivered, within one transaction and across several;
    // signals from before the registration and after REMOVE are not received.
    void latestMessageWins()
    {
        auto db = AlertDatabase();
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('stock', 'before'); commit; end;"),
                 QString());
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.register('stock'); end;"), QString());
        QCOMPARE(BlockOutput(*one, WaitOne("stock", "0")), QStringLiteral("1:"));
        QCOMPARE(
            BlockOutput(
                *two,
                "begin dbms_alert.signal('stock', 'a'); dbms_alert.signal('stock', 'b'); commit; "
                "dbms_alert.signal('Stock', 'c'); commit; end;"),
            QString());
        QCOMPARE(BlockOutput(*one, WaitOne("STOCK", "0")), QStringLiteral("0:c"));
        QCOMPARE(BlockOutput(*one, WaitOne("stock", "0")), QStringLiteral("1:"));
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.remove('stock'); end;"), QString());
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('stock', 'gone'); commit; end;"),
                 QString());
        QCOMPARE(BlockOutput(*one, WaitOne("stock", "0")), QStringLiteral("1:"));
    }

    // WAITANY times out with status 1 and no name; without any registration it fails; waiting on
    // the session's own uncommitted signal fails as Oracle's does.
    void waitAnyTimeoutAndErrors()
    {
        auto db = AlertDatabase();
        auto one = AlertUser(db);
        QCOMPARE(BlockOutput(*one, QString::fromLatin1(kWaitAny).arg("0")),
                 QStringLiteral("ORA-20000"));
        QCOMPARE(
            BlockOutput(*one, "begin dbms_alert.register('a1'); dbms_alert.register('a2'); end;"),
            QString());
        QCOMPARE(BlockOutput(*one, QString::fromLatin1(kWaitAny).arg("0.3")),
                 QStringLiteral("1::"));
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.signal('a2', 'mine'); end;"), QString());
        QCOMPARE(BlockOutput(*one, QString::fromLatin1(kWaitAny).arg("0")),
                 QStringLiteral("ORA-20000"));
        one->Execute(QStringLiteral("commit"));
        QCOMPARE(BlockOutput(*one, QString::fromLatin1(kWaitAny).arg("0")),
                 QStringLiteral("0:a2:mine"));
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.removeall; end;"), QString());
        QCOMPARE(BlockOutput(*one, QString::fromLatin1(kWaitAny).arg("0")),
                 QStringLiteral("ORA-20000"));
    }

    // A session blocked in WAITANY / WAITONE wakes when another session commits its signal.
    void waiterWokenByCommit_data()
    {
        QTest::addColumn<QString>("wait");
        QTest::addColumn<QString>("expected");
        QTest::newRow("waitany") << QString::fromLatin1(kWaitAny).arg("60") << "0:jobs:done";
        QTest::newRow("waitone") << WaitOne("JOBS", "60") << "0:done";
        QTest::newRow("waitone, maxwait") << WaitOne("jobs", "dbms_alert.maxwait") << "0:done";
    }
    void waiterWokenByCommit()
    {
        QFETCH(QString, wait);
        QFETCH(QString, expected);
        auto db = AlertDatabase();
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.register('jobs'); end;"), QString());
        QString got;
        std::thread waiter([&] { got = BlockOutput(*one, wait); });
        QTest::qWait(200);
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('jobs', 'done'); end;"), QString());
        QTest::qWait(200);
        QVERIFY(got.isEmpty()); // not before the commit
        two->Execute(QStringLiteral("commit"));
        waiter.join();
        QCOMPARE(got, expected);
    }

    // Break ends a waiting WAITONE with ORA-01013; the session stays usable and registered.
    void breakWaitingWaitOne()
    {
        auto db = AlertDatabase();
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.register('brk'); end;"), QString());
        QString got;
        std::thread waiter([&] { got = BlockOutput(*one, WaitOne("brk", "dbms_alert.maxwait")); });
        QTest::qWait(200);
        one->Break();
        waiter.join();
        QCOMPARE(got, QStringLiteral("ORA-01013"));
        QCOMPARE(QueryText(*one, "select 1 from dual"), QStringLiteral("1"));
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('brk', 'after'); commit; end;"),
                 QString());
        QCOMPARE(BlockOutput(*one, WaitOne("brk", "0")), QStringLiteral("0:after"));
    }

    // The session manager's loop: WAITANY with timeout 0 polled up to 100 times collects every
    // alert signalled since, once each, then reports none.
    void pollLoop()
    {
        auto db = AlertDatabase();
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.register('p1'); dbms_alert.register('p2'); "
                                   "dbms_alert.register('p3'); end;"),
                 QString());
        QCOMPARE(BlockOutput(*two,
                             "begin dbms_alert.signal('p1', 'x'); dbms_alert.signal('p3', 'z'); "
                             "dbms_alert.signal('p2', 'y'); commit; end;"),
                 QString());
        const QString loop = QStringLiteral(
            "declare n varchar2(30); m varchar2(1800); s integer; begin for i in 1 .. 100 loop "
            "dbms_alert.waitany(n, m, s, 0); exit when s = 1; dbms_output.put_line(n || '=' || m); "
            "end loop; end;");
        const QStringList got = BlockOutput(*one, loop).split(QLatin1Char('|'));
        QCOMPARE(QStringList(got).size(), 3);
        QStringList sorted = got;
        sorted.sort();
        QCOMPARE(sorted, QStringList({"p1=x", "p2=y", "p3=z"}));
        QCOMPARE(BlockOutput(*one, loop), QString());
    }

    // Names: a quote in the name (bound and literal), no case, at most 30 bytes.
    void names_data()
    {
        QTest::addColumn<QString>("registered");
        QTest::addColumn<QString>("signalled");
        QTest::addColumn<QString>("expected");
        QTest::newRow("quote") << "it''s"
                               << "IT''S"
                               << "0:msg";
        QTest::newRow("mixed case") << "Mixed"
                                    << "mIXED"
                                    << "0:msg";
        QTest::newRow("30 bytes") << QString(30, QLatin1Char('n')) << QString(30, QLatin1Char('N'))
                                  << "0:msg";
        QTest::newRow("31 bytes") << QString(31, QLatin1Char('n')) << QString(31, QLatin1Char('n'))
                                  << "ORA-06502";
        QTest::newRow("15 two-byte letters")
            << QString(15, QChar(0xE9)) << QString(15, QChar(0xC9)) << "0:msg";
        QTest::newRow("16 two-byte letters")
            << QString(16, QChar(0xE9)) << QString(16, QChar(0xE9)) << "ORA-06502";
        QTest::newRow("empty") << ""
                               << ""
                               << "ORA-06502";
    }
    void names()
    {
        QFETCH(QString, registered);
        QFETCH(QString, signalled);
        QFETCH(QString, expected);
        auto db = AlertDatabase();
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        const QString reg = BlockOutput(
            *one, QStringLiteral("begin dbms_alert.register('%1'); end;").arg(registered));
        if (expected.startsWith(QLatin1String("ORA-"))) {
            QCOMPARE(reg, expected);
            QCOMPARE(BlockOutput(*two, QStringLiteral("begin dbms_alert.signal('%1', 'msg'); end;")
                                           .arg(signalled)),
                     expected);
            return;
        }
        QCOMPARE(reg, QString());
        // the signal's name bound, as the signal command of the program binds it
        QString bound = signalled;
        bound.replace(QLatin1String("''"), QLatin1String("'"));
        auto signal = two->Prepare(
            QStringLiteral("begin dbms_alert.signal(name => :name, message => :message); end;"));
        signal->Bind(1, bound);
        signal->Bind(2, QStringLiteral("msg"));
        signal->Execute();
        two->Execute(QStringLiteral("commit"));
        QCOMPARE(BlockOutput(*one, WaitOne(registered, "0")), expected);
    }

    // SIGNAL holds its alert's name until the signaller commits or rolls back: a second
    // signaller of that name waits for it (and Break ends that wait); signals of other names and
    // other sessions' DML do not wait.
    void signal_holds_its_name_until_the_signaller_ends_data()
    {
        QTest::addColumn<QString>(
            "second"); // the other session's call while the holder's signal waits
        QTest::addColumn<QString>("end");    // what ends the wait: commit, rollback, break; "" none
        QTest::addColumn<QString>("result"); // the second call's output
        QTest::addColumn<QString>("received"); // on 'held', once both sessions have committed
        const QString same = QStringLiteral("begin dbms_alert.signal('HELD', 'two'); end;");
        QTest::newRow("same name, the holder commits") << same << "commit"
                                                       << ""
                                                       << "0:two";
        QTest::newRow("same name, the holder rolls back") << same << "rollback"
                                                          << ""
                                                          << "0:two";
        QTest::newRow("same name, the waiter breaks") << same << "break"
                                                      << "ORA-01013"
                                                      << "0:one";
        QTest::newRow("another name") << "begin dbms_alert.signal('other', 'two'); end;"
                                      << ""
                                      << ""
                                      << "0:one";
        QTest::newRow("another session's update")
            << "begin update emp set sal = sal + 1 where empno = 7100; end;"
            << ""
            << ""
            << "0:one";
    }

    void signal_holds_its_name_until_the_signaller_ends()
    {
        QFETCH(QString, second);
        QFETCH(QString, end);
        QFETCH(QString, result);
        QFETCH(QString, received);
        auto db = AlertDatabase();
        auto system = enginetest::SystemSession(db);
        auto receiver = AlertUser(db);
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        QCOMPARE(BlockOutput(*receiver, "begin dbms_alert.register('held'); end;"), QString());
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.signal('held', 'one'); end;"), QString());
        std::atomic<bool> done{false};
        QString got;
        std::jthread other([&] {
            got = BlockOutput(*two, second);
            done = true;
        });
        if (end.isEmpty()) {
            const bool finished = Finishes(done, 20000);
            if (!finished) {
                one->Rollback(); // lets the waiter go before the test fails
            }
            other.join();
            QVERIFY(finished);
        } else {
            QVERIFY(enginetest::WaitFor(
                *system,
                QStringLiteral("select status from v$session where sid = %1").arg(two->SessionId()),
                QStringLiteral("ACTIVE")));
            QVERIFY(!Finishes(done, 300)); // waits for the holder
            if (end == QLatin1String("break")) {
                two->Break();
            } else {
                one->Execute(end);
            }
            other.join();
        }
        QCOMPARE(got, result);
        two->Commit();
        one->Commit();
        QCOMPARE(BlockOutput(*receiver, WaitOne("held", "0")), received);
        // the names are free again
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('held', 'three'); commit; end;"),
                 QString());
        QCOMPARE(BlockOutput(*receiver, WaitOne("held", "0")), QStringLiteral("0:three"));
    }

    // Two signallers each holding the name the other waits for: the one that would close the
    // cycle gets ORA-00060 at once, and its rollback lets the other go on.
    void signallers_waiting_for_each_other_deadlock()
    {
        auto db = AlertDatabase();
        auto system = enginetest::SystemSession(db);
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.signal('x', '1'); end;"), QString());
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('y', '2'); end;"), QString());
        std::atomic<bool> done{false};
        QString got;
        std::jthread other([&] {
            got = BlockOutput(*two, "begin dbms_alert.signal('x', '2'); end;");
            done = true;
        });
        QVERIFY(enginetest::WaitFor(
            *system,
            QStringLiteral("select status from v$session where sid = %1").arg(two->SessionId()),
            QStringLiteral("ACTIVE")));
        QVERIFY(!Finishes(done, 300));
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.signal('y', '1'); end;"),
                 QStringLiteral("ORA-00060"));
        one->Rollback();
        other.join();
        QCOMPARE(got, QString());
        two->Commit();
    }

    // SYS.DBMS_ALERT_INFO: a row per registration with the session's id, whether a signal came
    // that the session has not received, and the latest message signalled since it registered;
    // SYS's own table, read by SYS and DBAs.
    void alert_info_shows_the_registrations()
    {
        auto db = AlertDatabase();
        auto system = enginetest::SystemSession(db);
        auto one = AlertUser(db);
        auto two = AlertUser(db);
        const QString info = QStringLiteral(
            "select name, sid, changed, message from sys.dbms_alert_info order by name, sid");
        QCOMPARE(QueryText(*system, info), QString());
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('before', 'old'); commit; end;"),
                 QString());
        QCOMPARE(
            BlockOutput(*one,
                        "begin dbms_alert.register('Before'); dbms_alert.register('orders'); end;"),
            QString());
        const QString id =
            BlockOutput(*one, "begin dbms_output.put_line(dbms_session.unique_session_id); end;");
        QCOMPARE(QueryText(*system, info), QStringLiteral("BEFORE|%1|N|\nORDERS|%1|N|").arg(id));
        QCOMPARE(BlockOutput(*two, "begin dbms_alert.signal('orders', 'o1'); end;"), QString());
        QCOMPARE(QueryText(*system, info),
                 QStringLiteral("BEFORE|%1|N|\nORDERS|%1|N|").arg(id)); // not before the commit
        two->Commit();
        QCOMPARE(QueryText(*system, info), QStringLiteral("BEFORE|%1|N|\nORDERS|%1|Y|o1").arg(id));
        QCOMPARE(BlockOutput(*one, WaitOne("orders", "0")), QStringLiteral("0:o1"));
        QCOMPARE(QueryText(*system, info), QStringLiteral("BEFORE|%1|N|\nORDERS|%1|N|o1").arg(id));
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.remove('before'); end;"), QString());
        auto sys = TSession::Logon(db, QStringLiteral("sys"), QStringLiteral("change_on_install"),
                                   TConnectMode::cmSysDba);
        QCOMPARE(QueryText(*sys, info), QStringLiteral("ORDERS|%1|N|o1").arg(id));
        QCOMPARE(enginetest::FirstError(*one, {info}), QStringLiteral("ORA-00942"));
    }

    // Signals belong to their database; EXECUTE is not granted to PUBLIC.
    void perDatabaseAndPrivilege()
    {
        auto db = AlertDatabase();
        auto other = AlertDatabase();
        auto one = AlertUser(db);
        auto stranger = AlertUser(other);
        QCOMPARE(BlockOutput(*one, "begin dbms_alert.register('shared'); end;"), QString());
        QCOMPARE(
            BlockOutput(*stranger, "begin dbms_alert.signal('shared', 'elsewhere'); commit; end;"),
            QString());
        QCOMPARE(BlockOutput(*one, WaitOne("shared", "0")), QStringLiteral("1:"));

        auto plain = AlertUser(TDatabase::OpenMemory());
        QCOMPARE(BlockOutput(*plain, "begin dbms_alert.register('x'); end;"),
                 QStringLiteral("ORA-06550"));
    }
};

BRENVO_TEST(tst_DbmsAlert)
#include "tst_DbmsAlert.moc"
