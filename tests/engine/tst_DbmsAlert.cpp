// DBMS_ALERT across sessions of one database, each waiting session on a thread of its own.

#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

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
