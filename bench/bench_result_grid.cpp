// The result grid over a large result: a 1,000,000-row, 10-column table of an embedded database
// on disk, opened through the Oracle manager into the grid frame (offscreen) and scrolled to the
// end batch by batch, as a user dragging the scroll bar to the bottom again and again would.
//
//   bench_result_grid [rows] [batch rows]
//
// Prints the time to the first rows shown (open + first batch + paint), the time to reach the
// end, the batch size, the longest and the mean wait for one batch, and the peak resident memory
// of the grid phase (the peak is reset after the table is built, so the build does not count).
//
// Goals: first rows < 50 ms, peak < 300 MB, and no scroll step waits on more than one batch.

#include "BenchMemory.h"
#include "core/FrameConfig.h"
#include "dac/OraField.h"
#include "engine/Engine.h"
#include "BenchRows.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "results/ResultGrid.h"
#include "results/ResultGridModel.h"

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

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int batch = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    QTextStream out(stdout);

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
    return 0;
}
