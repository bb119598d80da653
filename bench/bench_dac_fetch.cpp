// Fetch speed and memory of the data access layer over the embedded engine: 1,000,000 rows of 10
// mixed columns read through TOraQuery (every row held by the dataset), beside the engine's own
// statement fetch of the same query in the same run (the session's call lock held for each row,
// TStatementHold, and without: taken by every value).
//
//   bench_dac_fetch [rows] [fetch rows] [repetitions]
//
// Last, the whole query's text as the shells write it: brenvo-sql running "select *" of the
// table beside the sqlite3 shell writing the same stored values with -csv, each a whole process
// (start, open, every row written to a file on the same storage, exit), TZ unset as on a user's
// desktop; one run each, by turns. Goal: brenvo-sql within 1.5x of sqlite3.
//
// Times are CPU seconds of the process (the dataset's calls run on its session's worker thread,
// which the process time includes), the best of the repetitions (3 by default): on a shared
// machine the wall clock measures the other processes more than this one.
//
// Goals: the dataset within 1.3x of the engine's fetch, and under 200 bytes of overhead per row
// beyond the values, where overhead = (the row store's own count of the bytes it holds, its
// chunks and row index, - the bytes of the values it holds, read back cell by cell) / rows. The growth
// of resident memory over the fetch is printed beside it, but not judged: the allocator hands the
// fetch memory that the engine's fetches before it freed, so that growth can even be negative.
// The program fails when the overhead is negative (the count missed what the rows hold) or over
// the goal.

#include "dac/OraQuery.h"
#include "dac/OraRowStore.h"
#include "dac/OraSQLParser.h"
#include "dac/OraSession.h"

#include "engine/Engine.h"
#include "BenchRows.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>

namespace {

// CPU seconds of this process: the fetch runs on one thread, and on a shared machine the wall
// clock mostly measures the other processes.
double BenchCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

qint64 BenchResidentBytes()
{
    QFile file(QStringLiteral("/proc/self/statm"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> parts = file.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

// Bytes a value takes in the row store: 8 for numbers, the UTF-8 length of text (a DATE is its
// 19-character text), the length of raw bytes, nothing for NULL.
qint64 BenchValueBytes(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Double:
        return 8;
    case QMetaType::QString:
        return value.toString().toUtf8().size();
    case QMetaType::QByteArray:
        return value.toByteArray().size();
    case QMetaType::QDateTime:
        return 19;
    default:
        return 0;
    }
}

// Bytes of the values a row store holds, cell by cell as it holds them: an integer in the fewest
// of 1, 2, 4 or 8 bytes, a double in 8, text and bytes their length, a LOB left on the server
// its reference, NULL nothing.
qint64 BenchStoredValueBytes(const TOraRowStore &rows)
{
    qint64 bytes = 0;
    for (qsizetype r = 0; r < rows.RowCount(); ++r) {
        for (int c = 0; c < rows.ColumnCount(); ++c) {
            switch (rows.Kind(r, c)) {
            case ckInt: {
                const qint64 v = rows.Int(r, c);
                bytes += v >= INT8_MIN && v <= INT8_MAX     ? 1
                         : v >= INT16_MIN && v <= INT16_MAX ? 2
                         : v >= INT32_MIN && v <= INT32_MAX ? 4
                                                            : 8;
                break;
            }
            case ckDouble:
                bytes += 8;
                break;
            case ckText:
            case ckBytes:
                bytes += rows.Raw(r, c).size();
                break;
            case ckLob:
                bytes += qint64(sizeof(TOraLobRef));
                break;
            case ckNull:
                break;
            }
        }
    }
    return bytes;
}

const char *const BenchQuery = "select * from fetch_bench";

#ifndef BRENVO_SQL_SHELL
#define BRENVO_SQL_SHELL ""
#endif

// A shell run as a process with its output in a file, TZ unset; milliseconds, or -1.
double BenchShellRun(const QString &program, const QStringList &args, const QString &input,
                     const QString &output)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TZ"));
    p.setProcessEnvironment(env);
    p.setProgram(program);
    p.setArguments(args);
    if (!input.isEmpty()) {
        p.setStandardInputFile(input);
    }
    p.setStandardOutputFile(output);
    QElapsedTimer timer;
    timer.start();
    p.start();
    if (!p.waitForStarted(-1) || !p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit ||
        p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), p.readAllStandardError().constData());
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 1000000;
    const int fetchRows = argc > 2 ? QByteArray(argv[2]).toInt() : 1000;
    const int repetitions = std::max(1, argc > 3 ? QByteArray(argv[3]).toInt() : 3);
    QTextStream out(stdout);

    // On tmpfs where there is one, so that the disk does not take part.
    const auto dir = QFile::exists(QStringLiteral("/dev/shm"))
                         ? std::make_unique<QTemporaryDir>(QStringLiteral("/dev/shm/bench-XXXXXX"))
                         : std::make_unique<QTemporaryDir>();
    const QString path = dir->filePath(QStringLiteral("fetch.db"));
    auto database = engine::TDatabase::OpenFile(path);
    auto setup = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
    BenchCreateMixedRows(*setup, QStringLiteral("fetch_bench"), rows);
    setup->Commit();

    // The engine's own fetch: every value of every row read once, the session's call lock held
    // for each row as a client reading whole rows holds it (perValueLock: taken by every value).
    auto engineFetch = [&](const QString &sql, qint64 *bytes, bool perValueLock = false) {
        const double start = BenchCpuSeconds();
        auto statement = setup->Prepare(sql);
        statement->Execute();
        qint64 seen = 0;
        const int columns = int(statement->Columns().size());
        while (statement->Next()) {
            if (perValueLock) {
                for (int i = 0; i < columns; ++i) {
                    seen += statement->Value(i).isNull() ? 0 : 1;
                }
                continue;
            }
            const engine::TStatementHold hold(*statement);
            for (int i = 0; i < columns; ++i) {
                seen += statement->Value(i).isNull() ? 0 : 1;
            }
        }
        const double seconds = BenchCpuSeconds() - start;
        if (bytes) {
            // The size of the values, outside the timing.
            statement->Execute();
            while (statement->Next()) {
                for (int i = 0; i < columns; ++i) {
                    *bytes += BenchValueBytes(statement->Value(i));
                }
            }
        }
        return seen > 0 ? seconds : -1.0;
    };
    // The same fetch through the raw cells that the dataset's cursor reads (no QVariant).
    auto engineRawFetch = [&](const QString &sql) {
        const double start = BenchCpuSeconds();
        auto statement = setup->Prepare(sql);
        statement->Execute();
        qint64 seen = 0;
        const int columns = int(statement->Columns().size());
        while (statement->Next()) {
            const engine::TStatementHold hold(*statement);
            for (int i = 0; i < columns; ++i) {
                seen += statement->RawValue(i).Kind == engine::TRawCell::rcNull ? 0 : 1;
            }
        }
        const double seconds = BenchCpuSeconds() - start;
        return seen > 0 ? seconds : -1.0;
    };
    qint64 valueBytes = 0;
    const QString plainSql = QString::fromLatin1(BenchQuery);
    // What the dataset runs for a single-table SELECT: the text with the table's ROWID added.
    const QString rowIdSql = TOraSQLParser::AddHiddenRowId(plainSql, TOraSQLParser::AnalyseSelect(plainSql));
    double engineSeconds = engineFetch(plainSql, &valueBytes);
    double engineRowIdSeconds = engineFetch(rowIdSql, nullptr);
    double engineRawSeconds = engineRawFetch(plainSql);
    double enginePerValueSeconds = engineFetch(plainSql, nullptr, true);
    for (int i = 1; i < repetitions; ++i) {
        engineSeconds = std::min(engineSeconds, engineFetch(plainSql, nullptr));
        enginePerValueSeconds = std::min(enginePerValueSeconds, engineFetch(plainSql, nullptr, true));
        engineRowIdSeconds = std::min(engineRowIdSeconds, engineFetch(rowIdSql, nullptr));
        engineRawSeconds = std::min(engineRawSeconds, engineRawFetch(plainSql));
    }
    if (engineSeconds < 0 || rowIdSql.isEmpty()) {
        out << "no rows\n";
        return 1;
    }
    setup.reset();
    malloc_trim(0);

    TOraSession session;
    session.SetUsername(QStringLiteral("demo"));
    session.SetPassword(QStringLiteral("demo"));
    session.SetServer(path);
    session.Connect();

    const double meanValues = double(valueBytes) / rows;
    out << QStringLiteral("rows %1, 10 columns, fetch size %2; values %3 bytes per row; times are CPU "
                          "seconds\n")
               .arg(rows)
               .arg(fetchRows)
               .arg(meanValues, 0, 'f', 1);
    out << QStringLiteral("engine TStatement fetch, text as is:   %1 s, %2 rows/s\n")
               .arg(engineSeconds, 0, 'f', 3)
               .arg(rows / engineSeconds, 0, 'f', 0);
    out << QStringLiteral("engine TStatement fetch, text as is, call lock per value: %1 s, %2 rows/s\n")
               .arg(enginePerValueSeconds, 0, 'f', 3)
               .arg(rows / enginePerValueSeconds, 0, 'f', 0);
    out << QStringLiteral("engine TStatement fetch, raw cells:    %1 s, %2 rows/s\n")
               .arg(engineRawSeconds, 0, 'f', 3)
               .arg(rows / engineRawSeconds, 0, 'f', 0);
    out << QStringLiteral("engine TStatement fetch, with ROWID:  %1 s, %2 rows/s\n")
               .arg(engineRowIdSeconds, 0, 'f', 3)
               .arg(rows / engineRowIdSeconds, 0, 'f', 0);
    bool ok = true;
    // A single-table SELECT gets a hidden ROWID so that the grid can edit it; naming the updating
    // table leaves the text as written (and the dataset read-only here, without a ROWID).
    for (const bool editable : {true, false}) {
        double seconds = 0;
        qint64 before = 0;
        qint64 after = 0;
        qsizetype storeBytes = 0;
        qint64 storedValueBytes = 0;
        qint64 held = 0;
        for (int i = 0; i < repetitions; ++i) {
            TOraQuery query;
            query.SetSession(&session);
            query.SetFetchRows(fetchRows);
            query.SetSQLText(QString::fromLatin1(BenchQuery));
            if (!editable) {
                query.SetUpdatingTable(QStringLiteral("fetch_bench"));
            }
            malloc_trim(0);
            const qint64 resident = BenchResidentBytes();
            const double start = BenchCpuSeconds();
            query.Open();
            held = 0;
            while (!query.Eof()) {
                ++held;
                query.Next();
            }
            const double elapsed = BenchCpuSeconds() - start;
            if (i == 0 || elapsed < seconds) {
                seconds = elapsed;
            }
            if (i == 0) {
                before = resident;
                after = BenchResidentBytes();
                storeBytes = query.RowMemoryUsed();
                storedValueBytes = BenchStoredValueBytes(query.Rows());
            }
        }
        const double perRow = double(after - before) / rows;
        const double storePerRow = double(storeBytes) / rows;
        const double overhead = double(storeBytes - storedValueBytes) / rows;
        out << QStringLiteral("TOraQuery fetch, %1:    %2 s, %3 rows/s, %4x the engine on the same "
                              "text (goal <= 1.3)\n")
                   .arg(editable ? QStringLiteral("with ROWID") : QStringLiteral("text as is"))
                   .arg(seconds, 0, 'f', 3)
                   .arg(rows / seconds, 0, 'f', 0)
                   .arg(seconds / (editable ? engineRowIdSeconds : engineSeconds), 0, 'f', 2);
        out << QStringLiteral("    memory: row store %1 bytes per row, of which values %2, overhead beyond "
                              "the values %3 bytes per row (goal 0 to 200); resident growth %4 bytes per "
                              "row (not judged)\n")
                   .arg(storePerRow, 0, 'f', 1)
                   .arg(double(storedValueBytes) / rows, 0, 'f', 1)
                   .arg(overhead, 0, 'f', 1)
                   .arg(perRow, 0, 'f', 1);
        const bool memoryOk = overhead >= 0 && overhead < 200;
        if (!memoryOk) {
            out << (overhead < 0 ? "    FAILED: the row store counts less than the values it holds\n"
                                 : "    FAILED: the overhead is over the goal\n");
        }
        if (held != rows) {
            out << QStringLiteral("    FAILED: %1 rows held of %2\n").arg(held).arg(rows);
        }
        out.flush();
        ok = ok && held == rows && memoryOk;
    }
    session.Disconnect();
    database.reset();

    // The shells, each a whole process on the database file, by turns.
    QString shell = QStringLiteral(BRENVO_SQL_SHELL);
    const QString sqlite = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty() || !QFileInfo::exists(shell) || sqlite.isEmpty()) {
        out << "shells: brenvo-sql or sqlite3 not found, rows left out\n";
        return ok ? 0 : 1;
    }
    const QString script = dir->filePath(QStringLiteral("select.sql"));
    {
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly) || f.write("select * from fetch_bench;\n") < 0) {
            out << "cannot write the shell script\n";
            return 1;
        }
    }
    const QString ownOut = dir->filePath(QStringLiteral("brenvo.txt"));
    const QString sqliteOut = dir->filePath(QStringLiteral("sqlite.csv"));
    double best[2] = {-1, -1};
    for (int i = 0; i < repetitions; ++i) {
        const double own = BenchShellRun(shell, {QStringLiteral("--db"), path, QStringLiteral("--login"),
                                                 QStringLiteral("demo/demo"), script},
                                         QString(), ownOut);
        const double lite = BenchShellRun(sqlite, {QStringLiteral("-csv"), path,
                                                   QStringLiteral("select * from \"DEMO$FETCH_BENCH\"")},
                                          QString(), sqliteOut);
        if (own < 0 || lite < 0) {
            return 1;
        }
        best[0] = best[0] < 0 ? own : std::min(best[0], own);
        best[1] = best[1] < 0 ? lite : std::min(best[1], lite);
    }
    const double ownMb = double(QFileInfo(ownOut).size()) / (1024.0 * 1024.0);
    const double liteMb = double(QFileInfo(sqliteOut).size()) / (1024.0 * 1024.0);
    out << QStringLiteral("brenvo-sql select * (TZ unset): %1 ms, %2 MB, %3 MB/s\n")
               .arg(best[0], 0, 'f', 0).arg(ownMb, 0, 'f', 1).arg(ownMb / best[0] * 1000, 0, 'f', 1);
    out << QStringLiteral("sqlite3 -csv, same values:      %1 ms, %2 MB, %3 MB/s\n")
               .arg(best[1], 0, 'f', 0).arg(liteMb, 0, 'f', 1).arg(liteMb / best[1] * 1000, 0, 'f', 1);
    out << QStringLiteral("brenvo-sql / sqlite3: %1x (goal <= 1.5; best of %2, wall clock)\n")
               .arg(best[0] / best[1], 0, 'f', 2).arg(repetitions);
    return ok ? 0 : 1;
}
