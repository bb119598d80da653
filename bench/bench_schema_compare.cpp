// The schema compare on the embedded engine: two schemas of 5,000 objects each (2,000 tables of
// six columns, 2,000 indexes, 500 views, 300 packages with bodies, 100
// functions and 100 procedures), the target differing in 1% of them (20 tables with a further
// column, 20 indexes on another column, 5 views, 3 package bodies, 2 functions). Both
// dictionaries are loaded through the dictionary loader with every kind, as the Compare page
// loads them (a progress callback that lets pending events run), then compared. Prints the load
// of each dictionary, the comparison after the load, the whole (load and compare), the
// differences found and the peak resident memory.
// Goals: load and compare < 20 s, the comparison after the load < 200 ms, peak < 300 MB.
// `bench_schema_compare [tables] [--dba]`

#include "BenchMemory.h"

#include "core/ConfigManager.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogBulkLoad.h"
#include "oracle/OracleManager.h"
#include "scripting/DictionaryLoader.h"
#include "scripting/Differences.h"
#include "scripting/ScriptGenerator.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMap>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace
{

QString Num(int I)
{
    return QStringLiteral("%1").arg(I, 5, 10, QLatin1Char('0'));
}

// One compare schema; Target marks the 1% that differ.
void BuildCompareSchema(const std::shared_ptr<engine::TDatabase> &Database, const QString &Owner,
                        int Tables, bool Target)
{
    auto session = engine::TSession::Logon(Database, Owner, Owner);
    sqlite3 *conn = session->Impl()->Conn;
    const int differing = Tables / 100;
    sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    {
        engine::TCatalog cat(conn);
        engine::BeginBulkLoad(conn);
        for (int t = 0; t < Tables; ++t) {
            std::vector<engine::TCatColumn> cols;
            const int columns = Target && t < differing ? 7 : 6;
            for (int c = 0; c < columns; ++c) {
                engine::TCatColumn col;
                col.Name = c == 0 ? QStringLiteral("ID") : QStringLiteral("C%1").arg(c);
                col.Nullable = c != 0;
                col.Type =
                    c % 2 == 0 ? engine::TOraType::Number(10, 0) : engine::TOraType::Varchar2(20);
                cols.push_back(col);
            }
            cat.CreateTable(Owner.toUpper(), QStringLiteral("CT") + Num(t), cols, {});
        }
        engine::EndBulkLoad(conn);
    }
    sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    const auto run = [&session](const QString &SQL) { session->Prepare(SQL)->Execute(); };
    // One index per table (the tables have no keys, so these are the schema's indexes).
    for (int t = 0; t < Tables; ++t) {
        const bool other = Target && t >= differing && t < 2 * differing;
        run(QStringLiteral("CREATE INDEX CT%1_IX ON CT%1 (%2)")
                .arg(Num(t), other ? QStringLiteral("C2") : QStringLiteral("C1")));
    }
    const int views = Tables / 4;
    for (int v = 0; v < views; ++v) {
        const bool other = Target && v < views / 100;
        run(QStringLiteral("CREATE VIEW CV%1 AS SELECT ID, C1 FROM CT%2 WHERE ID > %3")
                .arg(Num(v), Num(v % Tables))
                .arg(other ? v + 1 : v));
    }
    const int packages = Tables * 3 / 20;
    for (int p = 0; p < packages; ++p) {
        const bool other = Target && p < packages / 100;
        run(QStringLiteral("CREATE PACKAGE CK%1 IS\n  FUNCTION f RETURN NUMBER;\nEND;")
                .arg(Num(p)));
        run(QStringLiteral("CREATE PACKAGE BODY CK%1 IS\n  FUNCTION f RETURN NUMBER IS\n"
                           "  BEGIN\n    RETURN %2;\n  END;\nEND;")
                .arg(Num(p))
                .arg(other ? p + 1 : p));
    }
    const int units = Tables / 20;
    for (int u = 0; u < units; ++u) {
        const bool other = Target && u < units / 50;
        run(QStringLiteral("CREATE FUNCTION CF%1(p NUMBER) RETURN NUMBER IS\nBEGIN\n"
                           "  RETURN p + %2;\nEND;")
                .arg(Num(u))
                .arg(other ? u + 1 : u));
        run(QStringLiteral("CREATE PROCEDURE CP%1(p NUMBER) IS\n  v NUMBER;\nBEGIN\n"
                           "  v := p * 2;\nEND;")
                .arg(Num(u)));
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    QStringList args = QCoreApplication::arguments().mid(1);
    // --dba: both schemas read through one SYSTEM session (the DBA views) instead of each
    // owner's own session (the ALL views).
    const bool dba = args.removeAll(QStringLiteral("--dba")) > 0;
    const int tables = !args.isEmpty() ? std::clamp(args.first().toInt(), 100, 100000) : 2000;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-schema-compare-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("compare.db"));
    QElapsedTimer build;
    build.start();
    {
        auto database = engine::TDatabase::OpenFile(path);
        {
            auto sys = engine::TSession::Logon(database, QStringLiteral("system"),
                                               QStringLiteral("manager"));
            for (const char *user : {"cmpa", "cmpb"}) {
                sys->Prepare(
                       QStringLiteral("create user %1 identified by %1").arg(QLatin1String(user)))
                    ->Execute();
                sys->Prepare(QStringLiteral("grant create session, create table, create view, "
                                            "create procedure, unlimited tablespace to %1")
                                 .arg(QLatin1String(user)))
                    ->Execute();
            }
        }
        BuildCompareSchema(database, QStringLiteral("cmpa"), tables, false);
        BuildCompareSchema(database, QStringLiteral("cmpb"), tables, true);
    }
    std::printf("schemas: %d tables, %d indexes, %d views, %d packages, %d functions and "
                "procedures each; built in %.1f s\n",
                tables, tables, tables / 4, tables * 3 / 20, tables / 10, build.elapsed() / 1000.0);

    TConfigManager config;
    ConfigManager = &config;
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID sysConn =
        dba ? manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), path)
            : NoConnection;
    const TConnID refConn =
        dba ? sysConn
            : manager.CreateConnection(QStringLiteral("cmpa"), QStringLiteral("cmpa"), path);
    const TConnID targetConn =
        dba ? sysConn
            : manager.CreateConnection(QStringLiteral("cmpb"), QStringLiteral("cmpb"), path);
    std::printf("read through %s\n",
                dba ? "one SYSTEM session (DBA views)" : "each owner's session (ALL views)");

    BenchResetPeak();
    const qint64 startKb = BenchStatusKb("VmRSS:");
    QElapsedTimer whole;
    whole.start();
    TdtmDictionaryLoader reference(nullptr, refConn, QStringLiteral("CMPA"));
    TdtmDictionaryLoader target(nullptr, targetConn, QStringLiteral("CMPB"));
    const TAddObjectEvent progress = [](int, int, const QString &, bool &) {
        QCoreApplication::processEvents();
    };
    bool goOn = true;
    QList<TOracleObjectClass> kinds;
    double loadMs[2] = {0, 0};
    int objects[2] = {0, 0};
    int side = 0;
    QMap<QString, double> kindMs;
    for (TdtmDictionaryLoader *loader : {&reference, &target}) {
        QElapsedTimer load;
        load.start();
        for (const TCompareKind &kind : CompareKinds()) {
            QElapsedTimer one;
            one.start();
            (loader->*kind.Load)(progress, goOn);
            kindMs[QString::fromLatin1(kind.Caption)] += one.nsecsElapsed() / 1e6;
        }
        loadMs[side] = load.nsecsElapsed() / 1e6;
        objects[side] = loader->Dictionary().ObjectCount();
        ++side;
    }
    for (const TCompareKind &kind : CompareKinds()) {
        kinds.append(kind.Class());
    }
    QElapsedTimer compare;
    compare.start();
    TDiffList diffs;
    CompareDictionaries(reference.Dictionary(), target.Dictionary(), kinds, diffs);
    const double compareMs = compare.nsecsElapsed() / 1e6;
    const double wholeMs = whole.nsecsElapsed() / 1e6;
    const double peakMb = BenchStatusKb("VmHWM:") / 1024.0;
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < diffs.Count(); ++i) {
        ++counts[diffs.Items(i)->DiffType()];
    }
    std::printf("load reference %9.1f ms (%d objects)  load target %9.1f ms (%d objects)\n",
                loadMs[0], objects[0], loadMs[1], objects[1]);
    std::printf("load by kind, both schemas:");
    for (auto it = kindMs.cbegin(); it != kindMs.cend(); ++it) {
        if (it.value() >= 1) {
            std::printf(" %s %.0f ms;", qPrintable(it.key()), it.value());
        }
    }
    std::printf("\n");
    std::printf("compare after the load %7.1f ms (goal < 200 ms)%s\n", compareMs,
                compareMs < 200 ? "" : "  MISSED");
    std::printf("load and compare %9.1f ms (goal < 20000 ms)%s\n", wholeMs,
                wholeMs < 20000 ? "" : "  MISSED");
    std::printf("differences: %d altered, %d only in the reference, %d only in the target\n",
                counts[dtAltered], counts[dtCreated], counts[dtDropped]);
    std::printf("peak resident memory %.1f MB (%.1f MB before the load; goal < 300 MB)%s\n", peakMb,
                startKb / 1024.0, peakMb < 300 ? "" : "  MISSED");

    SetQueryFactoryConnectionInfo(nullptr);
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    ConfigManager = nullptr;
    return 0;
}
