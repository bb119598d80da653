// The script export of a whole schema on the embedded engine: 2,000 tables (six columns and a
// primary key each), 4,000 indexes, 1,000 foreign keys, 500 sequences, 500 synonyms, 500 views
// and 500 PL/SQL units (200 functions, 200 procedures, 100 packages with bodies), exported by
// SYSTEM with every section ticked, once into section and object files and once into a single
// script. Prints for each run its time, its peak resident memory, the event loop's longest stall
// (a 1 ms timer; the events run at each progress report, as the progress window lets them, and
// while a dictionary query waits for its session: that stall is how long the window goes without
// repainting) and the longest stretch between two progress reports (how late an Abort can be
// noticed), with the report it followed and the time spent after the reports by kind. A third
// run presses Abort at the 100th table and prints how long the run took to end and whether any
// object was begun after the press.
// Goals: each run < 30 s, peak < 200 MB, Abort honoured before the next object.
// `bench_script_export [tables]`

#include "BenchMemory.h"

#include "core/ConfigManager.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogBulkLoad.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptExport.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace
{

QString BenchTable(int Index)
{
    return QStringLiteral("SX_T%1").arg(Index, 5, 10, QLatin1Char('0'));
}

QString Number(int I)
{
    return QStringLiteral("%1").arg(I, 5, 10, QLatin1Char('0'));
}

void BuildSchema(const QString &Path, int Tables, int Small)
{
    auto database = engine::TDatabase::OpenFile(Path);
    auto demo = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
    sqlite3 *conn = demo->Impl()->Conn;
    sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        engine::TCatalog cat(conn);
        engine::BeginBulkLoad(conn);
        for (int t = 0; t < Tables; ++t) {
            std::vector<engine::TCatColumn> cols;
            for (int c = 0; c < 6; ++c) {
                engine::TCatColumn col;
                col.Name = c == 0 ? QStringLiteral("ID") : QStringLiteral("C%1").arg(c);
                col.Nullable = c != 0;
                col.Type = c % 2 == 0 ? engine::TOraType::Number(10, 0)
                                      : engine::TOraType::Varchar2(20);
                cols.push_back(col);
            }
            std::vector<engine::TCatConstraint> constraints;
            engine::TCatConstraint pk;
            pk.Name = BenchTable(t) + QStringLiteral("_PK");
            pk.Type = QStringLiteral("P");
            pk.Columns = QStringList{QStringLiteral("ID")};
            constraints.push_back(pk);
            // Every second table refers to the one before it.
            if (t % 2 == 1) {
                engine::TCatConstraint fk;
                fk.Name = BenchTable(t) + QStringLiteral("_FK");
                fk.Type = QStringLiteral("R");
                fk.Columns = QStringList{QStringLiteral("C2")};
                fk.RefOwner = QStringLiteral("DEMO");
                fk.RefTable = BenchTable(t - 1);
                fk.RefColumns = QStringList{QStringLiteral("ID")};
                constraints.push_back(fk);
            }
            cat.CreateTable(QStringLiteral("DEMO"), BenchTable(t), cols, constraints);
        }
        engine::EndBulkLoad(conn);
    }
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    const auto run = [&demo](const QString &SQL) { demo->Prepare(SQL)->Execute(); };
    for (int t = 0; t < Tables; ++t) {
        run(QStringLiteral("CREATE INDEX %1_IX1 ON %1 (C1, C2)").arg(BenchTable(t)));
        run(QStringLiteral("CREATE INDEX %1_IX2 ON %1 (C3)").arg(BenchTable(t)));
    }
    for (int i = 0; i < Small; ++i) {
        const QString n = Number(i);
        const QString table = BenchTable(i % Tables);
        run(QStringLiteral("CREATE SEQUENCE SX_SEQ%1").arg(n));
        run(QStringLiteral("CREATE SYNONYM SX_SYN%1 FOR %2").arg(n, table));
        run(QStringLiteral("CREATE VIEW SX_V%1 AS SELECT ID, C1 FROM %2 WHERE ID > %3")
                .arg(n, table)
                .arg(i));
    }
    for (int i = 0; i < Small * 2 / 5; ++i) {
        const QString n = Number(i);
        run(QStringLiteral("CREATE FUNCTION SX_F%1(p NUMBER) RETURN NUMBER IS\nBEGIN\n"
                           "  RETURN p + %2;\nEND;")
                .arg(n)
                .arg(i));
        run(QStringLiteral("CREATE PROCEDURE SX_P%1(p NUMBER) IS\n  v NUMBER;\nBEGIN\n"
                           "  v := p * 2;\nEND;")
                .arg(n));
    }
    for (int i = 0; i < Small / 5; ++i) {
        const QString n = Number(i);
        run(QStringLiteral("CREATE PACKAGE SX_K%1 IS\n  FUNCTION f RETURN NUMBER;\nEND;").arg(n));
        run(QStringLiteral("CREATE PACKAGE BODY SX_K%1 IS\n  FUNCTION f RETURN NUMBER IS\n"
                           "  BEGIN\n    RETURN %2;\n  END;\nEND;")
                .arg(n)
                .arg(i));
    }
}

// The event loop's longest stall: the longest gap between the ticks of a 1 ms timer, less the
// 1 ms.
class TStallWatch
{
public:
    TStallWatch()
    {
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            const qint64 now = FClock.nsecsElapsed();
            if (FLast >= 0) {
                LongestMs = std::max(LongestMs, (now - FLast) / 1e6 - 1.0);
            }
            FLast = now;
        });
        FClock.start();
        FTimer.start();
    }
    double LongestMs = 0;

private:
    QTimer FTimer;
    QElapsedTimer FClock;
    qint64 FLast = -1;
};

// Times the stretches between progress reports; presses Abort at a chosen report.
class TBenchProgress : public TScriptExportProgress
{
public:
    void SetInfo(const QString &Info) override
    {
        const qint64 now = FTimer.nsecsElapsed();
        if (FLast >= 0 && (now - FLast) / 1e6 > LongestGapMs) {
            LongestGapMs = (now - FLast) / 1e6;
            LongestAfter = FLastInfo;
        }
        if (FLast >= 0) {
            // The time after a report is the work it announced: bucketed by its first words.
            // The work a report announced, by kind: "Generating script for table", or the
            // object-file sections' "Generating script for" + name, counted together.
            const QString kind = FLastInfo.section(u' ', 3, 3);
            const bool named = kind.isEmpty() || kind != kind.toLower();
            Buckets[named ? FLastInfo.section(u' ', 0, 2) : FLastInfo.section(u' ', 0, 3)] +=
                (now - FLast) / 1e6;
        }
        FLast = now;
        FLastInfo = Info;
        // As the progress window does: the pending events run at each report.
        QCoreApplication::processEvents();
        ++Reports;
        if (FAborted && Info.startsWith(QLatin1String("Generating script for "))) {
            ++ObjectsAfterAbort;
        }
        if (!FAborted && !AbortAt.isEmpty() && Info.startsWith(AbortAt) && ++FSeen == AbortCount) {
            FAborted = true;
            AbortedAtNs = now;
        }
    }
    bool Aborted() const override { return FAborted; }
    void Start() { FTimer.start(); }
    qint64 ElapsedNs() const { return FTimer.nsecsElapsed(); }

    QString AbortAt;
    int AbortCount = 0;
    double LongestGapMs = 0;
    QString LongestAfter; // the report the longest stretch followed
    QMap<QString, double> Buckets;
    int Reports = 0;
    int ObjectsAfterAbort = 0;
    qint64 AbortedAtNs = 0;

private:
    QElapsedTimer FTimer;
    qint64 FLast = -1;
    QString FLastInfo;
    bool FAborted = false;
    int FSeen = 0;
};

TScriptExportOptions AllSections(TConnID ConnID, const QString &Dir, bool Single)
{
    TScriptExportOptions options;
    options.ConnID = ConnID;
    options.Schema = QStringLiteral("DEMO");
    options.OutputDir = Dir;
    options.SingleFile = Single;
    TScriptExportFileNames names;
    UpdateFileNames(names, SchemaToPrefix(options.Schema), options.Schema);
    for (int s = 0; s < sesCount; ++s) {
        options.Sections[s].Checked = true;
        options.Sections[s].FileName = names.Names[s];
    }
    options.SingleFileName = names.SingleFileName;
    return options;
}

qint64 FolderBytes(const QString &Dir, int &Files)
{
    qint64 bytes = 0;
    Files = 0;
    for (const QFileInfo &info : QDir(Dir).entryInfoList(QDir::Files)) {
        bytes += info.size();
        ++Files;
    }
    return bytes;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    const int tables = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 100, 100000) : 2000;
    const int small = tables / 4;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-script-export-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("schema.db"));
    QElapsedTimer build;
    build.start();
    BuildSchema(path, tables, small);
    std::printf("schema: %d tables, %d indexes, %d foreign keys, %d sequences, synonyms and views "
                "each, %d PL/SQL units; built in %.1f s\n",
                tables, tables * 2, tables / 2, small, small, build.elapsed() / 1000.0);

    TConfigManager config;
    ConfigManager = &config;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID sys =
        manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path);

    struct TRun {
        const char *Label;
        bool Single;
    };
    for (const TRun &run : {TRun{"section and object files", false}, TRun{"single script", true}}) {
        QTemporaryDir out(QDir::currentPath() + QStringLiteral("/bench-script-export-out-XXXXXX"));
        TBenchProgress progress;
        BenchResetPeak();
        TStallWatch stalls;
        progress.Start();
        const bool done =
            ExportScripts(generator, AllSections(sys, out.path(), run.Single), progress, {});
        const double ms = progress.ElapsedNs() / 1e6;
        int files = 0;
        const qint64 bytes = FolderBytes(out.path(), files);
        const double peakMb = BenchStatusKb("VmHWM:") / 1024.0;
        std::printf("%-26s %9.1f ms  %6d progress reports  longest between two %6.1f ms  "
                    "longest event loop stall %6.1f ms  %5d files, %6.1f MB  peak %6.1f MB  "
                    "(goal < 30000 ms, < 200 MB)%s\n",
                    run.Label, ms, progress.Reports, progress.LongestGapMs, stalls.LongestMs, files,
                    bytes / 1048576.0, peakMb,
                    done && ms < 30000 && peakMb < 200 ? "" : "  MISSED");
        std::printf("%-26s the longest stretch followed \"%s\"; ms after the reports:", "",
                    qPrintable(progress.LongestAfter));
        for (auto it = progress.Buckets.cbegin(); it != progress.Buckets.cend(); ++it) {
            std::printf(" %s %.0f;", qPrintable(it.key()), it.value());
        }
        std::printf("\n");
    }

    {
        QTemporaryDir out(QDir::currentPath() + QStringLiteral("/bench-script-export-out-XXXXXX"));
        TBenchProgress progress;
        progress.AbortAt = QStringLiteral("Generating script for table");
        progress.AbortCount = 100;
        progress.Start();
        const bool done = ExportScripts(generator, AllSections(sys, out.path(), false), progress, {});
        const double afterMs = (progress.ElapsedNs() - progress.AbortedAtNs) / 1e6;
        std::printf("Abort at the 100th table: run ended %.1f ms after the press, %d objects begun "
                    "after it, DBCreate.sql %s (goal: no object begun after Abort)%s\n",
                    afterMs, progress.ObjectsAfterAbort,
                    QFileInfo::exists(out.filePath(QStringLiteral("DBCreate.sql"))) ? "written"
                                                                                   : "not written",
                    !done && progress.ObjectsAfterAbort == 0 ? "" : "  MISSED");
    }
    SetQueryFactoryConnectionInfo(nullptr);
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    ConfigManager = nullptr;
    return 0;
}
