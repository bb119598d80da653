#include "TestRegistry.h"

#include "OracleManagerTestUtil.h"

#include "dac/OraDriver.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/QueryFactory.h"
#include "oracle/WaitForOracle.h"

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

TfrmWaitForOracle *VisibleWaitWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *f = qobject_cast<TfrmWaitForOracle *>(w); f && f->isVisible()) {
            return f;
        }
    }
    return nullptr;
}

} // namespace

// The wait window of OpenQuery, with the delay before it set by the test.
class tst_WaitForOracle : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void open_query_wait_window_comes_after_the_delay_and_cancels_data();
    void open_query_wait_window_comes_after_the_delay_and_cancels();
    void cancel_of_a_write_keeps_the_transaction();

private:
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
};

void tst_WaitForOracle::init()
{
    FDb = std::make_unique<TManagerTestDatabase>();
    FManager = std::make_unique<TOracleManager>();
    SetQueryFactoryConnectionInfo(FManager.get());
}

void tst_WaitForOracle::cleanup()
{
    SetQueryFactoryConnectionInfo(nullptr);
    FManager.reset();
    FDb.reset();
}

void tst_WaitForOracle::open_query_wait_window_comes_after_the_delay_and_cancels_data()
{
    QTest::addColumn<int>("delay");
    QTest::addColumn<bool>("windowShown");
    QTest::newRow("no delay: shown at once, its Cancel breaks the call") << 0 << true;
    QTest::newRow("long delay: never shown, the cancel action breaks the call") << 600000 << false;
}

void tst_WaitForOracle::open_query_wait_window_comes_after_the_delay_and_cancels()
{
    QFETCH(int, delay);
    QFETCH(bool, windowShown);
    const TConnID conn =
        FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
    FManager->SetWaitWindowDelay(600000);
    FManager->ExecQuery(conn, nullptr,
                        QStringLiteral("create or replace function wait_slowly(s number) return "
                                       "number is begin dbms_lock.sleep(s); return 1; end;"));
    FManager->SetWaitWindowDelay(delay);

    QWidget owner;
    owner.show();
    QAction cancelAction;
    bool sawWindow = false;
    int pollsWhileRunning = 0;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (TfrmWaitForOracle *form = VisibleWaitWindow()) {
            sawWindow = true;
            QTest::mouseClick(form->btnCancel, Qt::LeftButton);
        } else if (FManager->CallsRunning() && ++pollsWhileRunning == 10) {
            // Without a window to press, the caller's own cancel action ends the call.
            cancelAction.trigger();
        }
    });
    poll.start();
    int code = 0;
    try {
        std::unique_ptr<TBrenvoDataset> dataset(FManager->OpenQuery(
            conn, &owner, QStringLiteral("select wait_slowly(600) slow from dual"), &cancelAction));
        QFAIL("the call must end with the cancel error");
    } catch (const EBrenvoOracleError &e) {
        code = e.ErrorCode();
    }
    poll.stop();
    QCOMPARE(code, 1013);
    QCOMPARE(sawWindow, windowShown);
    QVERIFY(!VisibleWaitWindow());
    QCOMPARE(FManager->ExecuteTime(), -1.0);
    QVERIFY(FManager->GetLastErrorMessage(conn).contains(QLatin1String("ORA-01013")));
    // The session serves the next query.
    std::unique_ptr<TBrenvoDataset> next(
        FManager->OpenQuery(conn, nullptr, QStringLiteral("select 7 seven from dual")));
    QCOMPARE(next->FieldByName(QStringLiteral("SEVEN")).AsInteger(), 7);
}

// The wait window's Cancel of a long write undoes that statement alone: the session's earlier
// change and its open transaction stay, as Oracle keeps them after ORA-01013.
void tst_WaitForOracle::cancel_of_a_write_keeps_the_transaction()
{
    const TConnID conn =
        FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
    FManager->SetWaitWindowDelay(600000);
    FManager->ExecQuery(conn, nullptr, QStringLiteral("create table keep_t (n number)"));
    FManager->ExecQuery(conn, nullptr, QStringLiteral("insert into keep_t values (1)"));
    QVERIFY(FManager->HasRunningTransactions(conn));
    FManager->SetWaitWindowDelay(0);

    QWidget owner;
    owner.show();
    bool sawWindow = false;
    QTimer poll;
    poll.setInterval(20);
    connect(&poll, &QTimer::timeout, this, [&] {
        if (TfrmWaitForOracle *form = VisibleWaitWindow()) {
            sawWindow = true;
            QTest::mouseClick(form->btnCancel, Qt::LeftButton);
        }
    });
    poll.start();
    int code = 0;
    try {
        FManager->ExecQuery(conn, &owner,
                            QStringLiteral("insert into keep_t select 2 from dual connect by level <= 50000000"));
        QFAIL("the call must end with the cancel error");
    } catch (const EBrenvoOracleError &e) {
        code = e.ErrorCode();
    }
    poll.stop();
    QCOMPARE(code, 1013);
    QVERIFY(sawWindow);
    FManager->SetWaitWindowDelay(600000);
    QVERIFY(FManager->HasRunningTransactions(conn));
    std::unique_ptr<TBrenvoDataset> rows(FManager->OpenQuery(
        conn, nullptr, QStringLiteral("select listagg(n, ',') within group (order by n) ns from keep_t")));
    QCOMPARE(rows->FieldByName(QStringLiteral("NS")).AsString(), QStringLiteral("1"));
}

BRENVO_TEST(tst_WaitForOracle)
#include "tst_WaitForOracle.moc"
