#include "TestRegistry.h"

#include "../../bench/SoakLoad.h"

#include <QTemporaryDir>
#include <QTest>

// The short form of bench_soak: transfers on 16 threads for a few seconds under random cancels,
// rollbacks and kills, autonomous log rows (some from inside a transfer's open transaction, which
// stay whether the transfer commits or not), and two child processes killed with SIGKILL. Nothing
// a client saw committed may be lost, the sum of balances holds, every session still writes and
// the file passes its integrity check.
class tst_TransactionSoak : public QObject
{
    Q_OBJECT
private slots:
    void transfers_survive_cancels_kills_and_crashes()
    {
        QTemporaryDir dir;
        soak::TSoakOptions o;
        o.File = dir.filePath(QStringLiteral("soak.db"));
        o.Seconds = 6;
        o.CrashRounds = 2;
        o.Seed = 20261216;
        const soak::TSoakResult r = soak::RunSoak(o);
        QVERIFY2(r.Lost == 0, qPrintable(r.Faults.mid(0, 10).join(QLatin1Char('\n'))));
        QCOMPARE(r.Crashes, qint64(o.CrashRounds));
        // the faults were injected and met: the run proves something
        QVERIFY(r.Commits > 0);
        QVERIFY(r.CrashCommits > 0);
        QVERIFY(r.Cancels > 0);
        QVERIFY(r.Kills > 0);
        QVERIFY(r.KillsHit > 0);
        QVERIFY(r.LogRows > 0);
        QVERIFY(r.LogRowsInside > 0);
    }
};

BRENVO_TEST(tst_TransactionSoak)
#include "tst_TransactionSoak.moc"
