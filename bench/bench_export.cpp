// Data export of a large table: a 1,000,000-row, 10-column table of an embedded database on
// disk (quotes, non-ASCII text, dates, timestamps with fraction and NULLs) exported as a table
// export to a file in each format, the rows fetched in batches on the session's worker.
//
//   bench_export [rows] [formats, e.g. "csv,insert"] [repetitions]
//
// With BENCH_EXPORT_KEEP set to a folder, each format's file is kept there (export_<format>.out).
//
// Prints the baseline: the export's own walk of the same query, the next batch fetched on the
// session's worker while the rows before it are read, every field read as text, nothing written
// (and, for comparison, the serial walk that waits for each batch). Then, per format, the time,
// the GUI thread's CPU time (what the export itself costs, less exposed to the machine's load)
// and the other threads' CPU time (the session's worker fetching the rows: the two run side by
// side, the larger bounding the time on an idle machine, their sum on one with no core to
// spare), rows per second, megabytes written per second, the ratio to the baseline, and the
// growth of peak resident memory during the export; then how long an Abort took to be honoured.
// With repetitions, the baseline and every format run that many times and the best of each
// counts; each format also prints the spread of its MB/s over the runs (worst, median, best) and
// the machine's load average is printed at the start and the end, since one run on a shared
// machine says little.
//
// Goals: TXT and CSV within 1.5 times the baseline and at least 60 MB/s written; HTML and the
// three SQL formats within 2 times; memory growth under 50 MB; Abort honoured within 100 ms.

#include "BenchMemory.h"
#include "BenchRows.h"
#include "core/ProgressWindows.h"
#include "dac/OraField.h"
#include "engine/Engine.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"
#include "results/Exporter.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include <memory>
#include <vector>

namespace
{

// CPU time of the calling thread, ms.
double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// CPU time of the whole process (every thread), ms: less the GUI thread's, what the session's
// worker spent fetching the rows.
double ProcessCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

// The machine's load averages over 1, 5 and 15 minutes, as /proc/loadavg gives them.
QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) {
        return QStringLiteral("unknown");
    }
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

const char *FormatName(TExportFormat Format)
{
    switch (Format) {
    case efTXT:
        return "TXT";
    case efCSV:
        return "CSV";
    case efHTML:
        return "HTML";
    case efSQLInsert:
        return "SQL INSERT";
    case efSQLUpdate:
        return "SQL UPDATE";
    default:
        return "SQL DELETE";
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]).toLower() : QString();
    const int repetitions = argc > 3 ? std::max(1, QByteArray(argv[3]).toInt()) : 1;
    QTextStream out(stdout);
    out << QStringLiteral("load average at the start: %1\n").arg(LoadAverage());

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-export-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("export.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto setup = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        setup->Execute(QStringLiteral("create table export_bench (id number(9), qty number(10,2), price number, "
                                      "name varchar2(40), code char(8), descr varchar2(100), created date, "
                                      "stamp timestamp(6), flag number(1), note varchar2(20))"));
        BenchFillRows(*setup, QStringLiteral("export_bench"),
                      QStringLiteral("id, mod(id, 1000) + 0.25, id * 1.5, 'O''Brien \"' || id || '\"', "
                                     "'C' || mod(id, 9999), 'Gr' || unistr('\\00FC\\00DF') || 'e, <row> & ' || id, "
                                     "to_date('1850-01-01', 'YYYY-MM-DD') + mod(id, 73000), "
                                     "to_timestamp('2021-06-01 12:00:00.123456', 'YYYY-MM-DD HH24:MI:SS.FF') + mod(id, 1000), "
                                     "mod(id, 2), case when mod(id, 3) = 0 then null else 'note' end"),
                      rows);
        setup->Commit();
    }
    malloc_trim(0);

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    const TConnID conn = manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    const QString table = QStringLiteral("EXPORT_BENCH");

    TExportParameters base;
    base.ConnID = conn;
    base.SetTableName(table);
    base.Columns = TExportManager(&base).GetTableColumns();
    base.ExportTarget = etFile;
    base.CSVFieldSeparator = QStringLiteral(",");
    base.CSVStringQuotation = QStringLiteral("\"");
    base.CSVHeader = true;
    base.CSVDateFormat = QStringLiteral("dd-MM-yyyy");
    base.CSVTimeFormat = QStringLiteral("hh:mm:ss");
    base.TextHeader = true;
    base.HeaderSQL = true;
    base.SQLLOBColumns = true;

    // The baseline: the query a table export runs (the same text, unidirectional), walked as the
    // export walks it, with the next batch fetched on the session's worker while the rows before
    // it are read, every field read as text; only the writing is left out.
    QStringList cols;
    for (const QString &c : base.Columns) {
        cols << c;
    }
    const QStringList sql{QStringLiteral("select ") + cols.join(QStringLiteral(", ")),
                          QStringLiteral("from ") + table, QStringLiteral("order by 1")};
    const auto walk = [&](bool prefetching, const char *title) {
        malloc_trim(0);
        QElapsedTimer clock;
        clock.start();
        const double cpuStart = ThreadCpuMs();
        const double processStart = ProcessCpuMs();
        std::unique_ptr<TBrenvoDataset> ds(manager.OpenQuery(conn, nullptr, sql, nullptr, true));
        TBrenvoSession *session = ds->BrenvoSession();
        const bool mark = prefetching && session && !session->IsQueryRunning();
        if (mark) {
            session->StartQueryRunning(); // as the export marks it
        }
        const auto prefetch = [&] {
            if (!prefetching || !ds->BrenvoSession() || ds->FetchedAll() || ds->FetchPending()) {
                return;
            }
            const qint64 current = ds->RecNo() - 1 - ds->RowOffset();
            if (ds->Rows().RowCount() - current <= ExportFetchRows) {
                ds->FetchAsync(ExportFetchRows);
            }
        };
        ds->First();
        const bool hasRows = !ds->IsEmpty();
        if (hasRows) {
            prefetch();
        }
        qint64 n = 0;
        qint64 chars = 0;
        while (hasRows && !ds->Eof()) {
            for (int i = 0; i < ds->FieldCount(); ++i) {
                chars += ds->Fields(i).AsString().size();
            }
            ++n;
            while (prefetching && ds->RecNo() - ds->RowOffset() >= ds->Rows().RowCount() &&
                   !ds->FetchedAll()) {
                if (!ds->FetchPending() && !ds->FetchAsync(ExportFetchRows)) {
                    break;
                }
                while (ds->FetchPending()) {
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
                }
                if (!ds->FetchError().isEmpty()) {
                    out << QStringLiteral("fetch failed: %1\n").arg(ds->FetchError());
                    std::exit(1);
                }
            }
            ds->Next();
            prefetch();
        }
        if (mark) {
            session->EndQueryRunning();
        }
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        const double cpu = ThreadCpuMs() - cpuStart;
        const double others = ProcessCpuMs() - processStart - cpu;
        out << QStringLiteral("%1: %2 rows (%3 characters) in %4 ms (GUI thread CPU %6 ms, other threads %7 ms), "
                              "%5 rows/s\n")
                   .arg(QLatin1String(title))
                   .arg(n)
                   .arg(chars)
                   .arg(ms, 0, 'f', 0)
                   .arg(double(n) / ms * 1000, 0, 'f', 0)
                   .arg(cpu, 0, 'f', 0)
                   .arg(others, 0, 'f', 0);
        out.flush();
        return ms;
    };
    // The serial walk first: the baseline then finds the query prepared, as the exports do.
    walk(false, "serial walk for comparison (each batch waited for)");
    double fetchMs = 0;
    for (int r = 0; r < repetitions; ++r) {
        const double ms = walk(true, "baseline, the export's prefetching walk without writing");
        fetchMs = r == 0 ? ms : std::min(fetchMs, ms);
    }

    for (TExportFormat format : {efTXT, efCSV, efHTML, efSQLInsert, efSQLUpdate, efSQLDelete}) {
        const QString name = QString::fromLatin1(FormatName(format)).toLower().remove(QStringLiteral("sql "));
        if (!only.isEmpty() && !only.split(u',').contains(name)) {
            continue;
        }
        TExportParameters p;
        p = base;
        p.ExportFormat = format;
        p.ExportFileName = dir.filePath(QStringLiteral("out_%1.dat").arg(int(format)));
        double ms = 0;
        double cpu = 0;
        double others = 0;
        qint64 growthKb = 0;
        std::vector<double> runsMs;
        for (int r = 0; r < repetitions; ++r) {
            malloc_trim(0);
            const qint64 startKb = BenchStatusKb("VmRSS:");
            BenchResetPeak();
            QElapsedTimer clock;
            clock.start();
            const double cpuStart = ThreadCpuMs();
            const double processStart = ProcessCpuMs();
            TExportManager(&p).ExportData();
            const double runMs = double(clock.nsecsElapsed()) / 1e6;
            const double runCpu = ThreadCpuMs() - cpuStart;
            const double runOthers = ProcessCpuMs() - processStart - runCpu;
            const qint64 peakKb = BenchStatusKb("VmHWM:");
            runsMs.push_back(runMs);
            ms = r == 0 ? runMs : std::min(ms, runMs);
            cpu = r == 0 ? runCpu : std::min(cpu, runCpu);
            others = r == 0 ? runOthers : std::min(others, runOthers);
            growthKb = std::max(growthKb, peakKb - startKb);
        }
        const double mb = double(QFileInfo(p.ExportFileName).size()) / (1024.0 * 1024.0);
        const double goal = format == efTXT || format == efCSV ? 1.5 : 2.0;
        out << QStringLiteral(
                   "%1: %2 ms (GUI thread CPU %10 ms, other threads %11 ms), %3 rows/s, %4 MB at %5 MB/s%9, %6 x the baseline "
                   "(goal <= %7), memory growth %8 MB (goal < 50)\n")
                   .arg(QLatin1String(FormatName(format)))
                   .arg(ms, 0, 'f', 0)
                   .arg(double(rows) / ms * 1000, 0, 'f', 0)
                   .arg(mb, 0, 'f', 1)
                   .arg(mb / ms * 1000, 0, 'f', 1)
                   .arg(ms / fetchMs, 0, 'f', 2)
                   .arg(goal, 0, 'f', 1)
                   .arg(double(growthKb) / 1024.0, 0, 'f', 1)
                   .arg(format == efTXT || format == efCSV ? QStringLiteral(" (goal >= 60)") : QString())
                   .arg(cpu, 0, 'f', 0)
                   .arg(others, 0, 'f', 0);
        if (runsMs.size() > 1) {
            std::sort(runsMs.begin(), runsMs.end());
            const double median = runsMs.size() % 2 == 1
                                      ? runsMs[runsMs.size() / 2]
                                      : (runsMs[runsMs.size() / 2 - 1] + runsMs[runsMs.size() / 2]) / 2;
            out << QStringLiteral("    MB/s over %1 runs: worst %2, median %3, best %4\n")
                       .arg(runsMs.size())
                       .arg(mb / runsMs.back() * 1000, 0, 'f', 1)
                       .arg(mb / median * 1000, 0, 'f', 1)
                       .arg(mb / runsMs.front() * 1000, 0, 'f', 1);
        }
        out.flush();
        // BENCH_EXPORT_KEEP=folder keeps each format's file there, to compare two builds' output.
        if (const QString keep = qEnvironmentVariable("BENCH_EXPORT_KEEP"); !keep.isEmpty()) {
            const QString kept = QDir(keep).filePath(QStringLiteral("export_%1.out").arg(name));
            QFile::remove(kept);
            QFile::copy(p.ExportFileName, kept);
        }
        QFile::remove(p.ExportFileName);
    }

    // Abort: pressed while the export runs; events are processed every 50 rows, as the progress
    // window does.
    {
        TExportParameters p;
        p = base;
        p.ExportFormat = efCSV;
        p.ExportFileName = dir.filePath(QStringLiteral("abort.csv"));
        // Abort is pressed 300 ms after the first row, while rows are being written.
        bool abort = false;
        QElapsedTimer pressed;
        qint64 polled = 0;
        p.AbortRequested = [&] {
            if (++polled == 1) {
                QTimer::singleShot(300, [&] {
                    abort = true;
                    pressed.start();
                });
            }
            if (polled % 50 == 0) {
                QCoreApplication::processEvents();
            }
            return abort;
        };
        TExportManager m(&p);
        m.ExportData();
        const double ms = pressed.isValid() ? double(pressed.nsecsElapsed()) / 1e6 : -1;
        out << QStringLiteral("abort honoured after %1 ms (goal < 100 ms), %2 checks made, aborted: %3\n")
                .arg(ms, 0, 'f', 1)
                .arg(polled)
                .arg(m.Aborted ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    out << QStringLiteral("load average at the end: %1\n").arg(LoadAverage());
    return 0;
}
