// The result grid over a large result: a 1,000,000-row, 10-column table of an embedded database
// on disk, opened through the Oracle manager into the grid frame (offscreen) and scrolled to the
// end batch by batch, as a user dragging the scroll bar to the bottom again and again would.
//
//   bench_result_grid [rows] [batch rows]
//   bench_result_grid --last-only [rows]
//
// Prints the time to the first rows shown (open + first batch + paint), the time to reach the
// end, the batch size, the longest and the mean wait for one batch, and the peak resident memory
// of the grid phase (the peak is reset after the table is built, so the build does not count).
//
// Goals: first rows < 50 ms, peak < 300 MB, and no scroll step waits on more than one batch.
//
// Then "Last record" of the grid navigator on `select level n from dual connect by level <=
// 1000000` and on the table of the first part: the fetch of every row runs on the session's worker while a 1 ms
// timer ticks in the GUI thread. Once to the end (time, and the event loop's longest stall: the
// longest gap between ticks less the 1 ms), then cancelled at 10, 30, 50, 70 and 90% of that
// time: the time from Cancel until the fetch has stopped, the rows kept and the longest stall.
// Goals: Cancel to stop < 0.5 s, longest stall < 100 ms. `--last-only [rows]` runs just this
// part on the generator query of that many rows.

#include "BenchMemory.h"
#include "core/FrameConfig.h"
#include "dac/OraField.h"
#include "engine/Engine.h"
#include "BenchRows.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "results/GridNavigator.h"
#include "results/ResultGrid.h"
#include "results/ResultGridModel.h"

#include <QAction>
#include <QEventLoop>
#include <QTimer>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace
{

// The longest gap between the ticks of a 1 ms timer of the GUI thread, less the 1 ms.
class TStallMeter
{
public:
    TStallMeter()
    {
        FTimer.setInterval(1);
        FTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const double gap = double(FLast.nsecsElapsed()) / 1e6;
            FLast.start();
            FLongest = std::max(FLongest, gap - 1.0);
        });
    }
    void Start()
    {
        FLongest = 0;
        FLast.start();
        FTimer.start();
    }
    double Stop()
    {
        FTimer.stop();
        return std::max(FLongest, double(FLast.nsecsElapsed()) / 1e6 - 1.0);
    }

private:
    QTimer FTimer;
    QElapsedTimer FLast;
    double FLongest = 0;
};

// The grid navigator's Last record over the generator query: once to the end, then cancelled
// after growing delays.
int RunLastRecord(const QString &Path, const QString &sql, QTextStream &out)
{
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    const TConnID conn = manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Path);
    TfreBrowserGridNavigator grid;
    QAction cancel;
    grid.SetCancelAction(&cancel);
    grid.resize(1200, 700);
    grid.show();
    QCoreApplication::processEvents();
    QAction *last = grid.findChild<QAction *>(QStringLiteral("nbLast"));
    TStallMeter stall;
    QEventLoop loop;
    QObject::connect(&grid, &TfreBrowserGridNavigator::FetchToEndFinished, &loop, &QEventLoop::quit);
    QElapsedTimer clock;

    // Opens the query into the grid with its first rows, then presses Last record from inside
    // the event loop while the meter runs; CancelAfterMs < 0 lets it run to the end. Returns
    // the time from Cancel (or from the press) until the fetch ended.
    const auto run = [&](int CancelAfterMs, double &StallMs, int &Kept, bool &Cancelled) -> double {
        std::unique_ptr<TBrenvoDataset> ds(manager.OpenQuery(conn, nullptr, sql));
        grid.SetDataset(ds.get());
        QSignalSpy first(ds.get(), &TBrenvoDataset::FetchFinished);
        grid.Grid()->CheckFetchMore();
        if (ds->FetchPending()) {
            first.wait(60000);
        }
        QCoreApplication::processEvents();
        qint64 from = 0;
        Cancelled = false;
        QTimer cancelTimer;
        cancelTimer.setSingleShot(true);
        cancelTimer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&cancelTimer, &QTimer::timeout, [&] {
            from = clock.nsecsElapsed();
            Cancelled = true;
            cancel.trigger();
        });
        stall.Start();
        QTimer::singleShot(0, &grid, [&] {
            clock.start();
            last->trigger();
            if (CancelAfterMs >= 0) {
                cancelTimer.start(CancelAfterMs);
            }
        });
        loop.exec();
        cancelTimer.stop();
        const double ms = double(clock.nsecsElapsed() - from) / 1e6;
        StallMs = stall.Stop();
        Kept = grid.Model()->rowCount();
        grid.SetDataset(nullptr);
        return ms;
    };

    double stallMs = 0;
    int kept = 0;
    bool cancelled = false;
    const double endMs = run(-1, stallMs, kept, cancelled);
    out << QStringLiteral("Last record, %1: all %2 rows in %3 ms, the event loop's longest stall "
                          "%4 ms (goal < 100 ms)\n")
               .arg(sql)
               .arg(kept)
               .arg(endMs, 0, 'f', 0)
               .arg(stallMs, 0, 'f', 1);
    double worstStop = 0;
    double worstStall = stallMs;
    for (const double part : {0.1, 0.3, 0.5, 0.7, 0.9}) {
        const int after = int(endMs * part);
        const double stopMs = run(after, stallMs, kept, cancelled);
        worstStall = std::max(worstStall, stallMs);
        if (!cancelled) {
            out << QStringLiteral("  Cancel due after %1 ms: every row was in first (%2 ms)\n")
                       .arg(after)
                       .arg(stopMs, 0, 'f', 0);
            continue;
        }
        worstStop = std::max(worstStop, stopMs);
        out << QStringLiteral("  cancelled after %1 ms: stopped %2 ms after Cancel, %3 rows kept, "
                              "longest stall %4 ms\n")
                   .arg(after)
                   .arg(stopMs, 0, 'f', 1)
                   .arg(kept)
                   .arg(stallMs, 0, 'f', 1);
    }
    out << QStringLiteral("Cancel to stop: worst %1 ms (goal < 500 ms); longest stall of all runs: "
                          "%2 ms (goal < 100 ms)\n")
               .arg(worstStop, 0, 'f', 1)
               .arg(worstStall, 0, 'f', 1);
    out.flush();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    QTextStream out(stdout);
    if (argc > 1 && QByteArray(argv[1]) == "--last-only") {
        QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-grid-XXXXXX"));
        const QString path = dir.filePath(QStringLiteral("grid.db"));
        {
            auto database = engine::TDatabase::OpenFile(path);
            auto setup =
                engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
            setup->Commit();
        }
        return RunLastRecord(
            path,
            QStringLiteral("select level n from dual connect by level <= %1")
                .arg(argc > 2 ? QByteArray(argv[2]).toInt() : 1000000),
            out);
    }
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int batch = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;

    // On disk, in the build's folder rather than in a memory file system.
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-grid-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("grid.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto setup = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        BenchCreateMixedRows(*setup, QStringLiteral("grid_bench"), rows);
        setup->Commit();
    }
    malloc_trim(0);

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    const TConnID conn =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    TfreBrowserGrid grid;
    grid.resize(1200, 700);
    grid.show();
    QCoreApplication::processEvents();
    malloc_trim(0);
    const qint64 baseKb = BenchStatusKb("VmRSS:");
    BenchResetPeak();

    TBrowserGridView *view = grid.Grid();
    TBrowserGridModel *model = grid.Model();
    model->SetFetchRows(batch);

    QElapsedTimer clock;
    clock.start();
    std::unique_ptr<TBrenvoDataset> ds(
        manager.OpenQuery(conn, nullptr, QStringLiteral("select * from grid_bench")));
    grid.SetDataset(ds.get());
    QSignalSpy finished(ds.get(), &TBrenvoDataset::FetchFinished);
    view->CheckFetchMore();
    if (ds->FetchPending()) {
        finished.wait(60000);
    }
    // The first rows on screen: painted once.
    view->viewport()->repaint();
    const double firstMs = double(clock.nsecsElapsed()) / 1e6;
    const int firstRows = model->rowCount();

    // Scrolling to the bottom over and over: each step asks for one batch and waits for it.
    QElapsedTimer step;
    double longestMs = 0;
    double totalWaitMs = 0;
    int waits = 0;
    while (!ds->FetchedAll()) {
        view->scrollToBottom();
        step.start();
        view->CheckFetchMore();
        if (!ds->FetchPending()) {
            QCoreApplication::processEvents();
            if (!ds->FetchPending() && !ds->FetchedAll()) {
                out << "the grid did not ask for more rows\n";
                return 1;
            }
            continue;
        }
        finished.wait(60000);
        const double ms = double(step.nsecsElapsed()) / 1e6;
        longestMs = std::max(longestMs, ms);
        totalWaitMs += ms;
        ++waits;
    }
    view->scrollToBottom();
    view->viewport()->repaint();
    const double endMs = double(clock.nsecsElapsed()) / 1e6;
    const qint64 peakKb = BenchStatusKb("VmHWM:");

    out << QStringLiteral("rows %1 of 10 columns, batch %2 rows (rows after the first batch: %3)\n")
               .arg(model->rowCount())
               .arg(batch)
               .arg(firstRows);
    out << QStringLiteral("first rows shown: %1 ms (goal < 50 ms)\n").arg(firstMs, 0, 'f', 1);
    out << QStringLiteral("end of the result reached: %1 ms\n").arg(endMs, 0, 'f', 0);
    out << QStringLiteral("scroll steps: %1, each waiting on one batch: longest %2 ms, mean %3 ms\n")
               .arg(waits)
               .arg(longestMs, 0, 'f', 1)
               .arg(waits > 0 ? totalWaitMs / waits : 0.0, 0, 'f', 2);
    out << QStringLiteral("resident memory before the open: %1 MB; peak while open: %2 MB (goal < 300 MB)\n")
               .arg(double(baseKb) / 1024.0, 0, 'f', 1)
               .arg(double(peakKb) / 1024.0, 0, 'f', 1);
    out << QStringLiteral("last row: %1\n").arg(model->CellText(model->rowCount() - 1, 0));
    out.flush();
    grid.FreeDataset();
    (void)ds.release();
    const int generated = RunLastRecord(
        path, QStringLiteral("select level n from dual connect by level <= 1000000"), out);
    return generated != 0 ? generated : RunLastRecord(path, QStringLiteral("select * from grid_bench"), out);
}
