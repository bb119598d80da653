// The SQL-query wizard's join pass on a large schema: 10,000 tables with a primary key, each
// referring to the two tables before it (20,000 foreign keys). The pass reads the foreign keys of
// every ordered pair of 20 checked tables (380 dictionary queries through the Oracle manager)
// and writes the join conditions. Goal: the pass < 1 s.
// `bench_templates [tables] [rounds]`

#include "editors/EditorTemplates.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogBulkLoad.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>

namespace
{

QString BenchTable(int Index)
{
    return QStringLiteral("BENCH_T%1").arg(Index, 5, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int tables = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 20, 100000) : 10000;
    const int rounds = argc > 2 ? std::clamp(QByteArray(argv[2]).toInt(), 1, 100) : 5;
    constexpr int kChecked = 20;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-templates-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("templates.db"));
    QElapsedTimer build;
    build.start();
    int foreignKeys = 0;
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto demo =
            engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        sqlite3 *conn = demo->Impl()->Conn;
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        engine::TCatalog cat(conn);
        // The key triggers go into the schema at once at the end (CatalogBulkLoad.h).
        engine::BeginBulkLoad(conn);
        for (int t = 0; t < tables; ++t) {
            std::vector<engine::TCatColumn> cols;
            for (const char *name : {"ID", "R1", "R2", "NAME"}) {
                engine::TCatColumn col;
                col.Name = QString::fromLatin1(name);
                col.Type = col.Name == QLatin1String("NAME") ? engine::TOraType::Varchar2(30)
                                                              : engine::TOraType::Number(10, 0);
                col.Nullable = col.Name != QLatin1String("ID");
                cols.push_back(col);
            }
            std::vector<engine::TCatConstraint> constraints;
            engine::TCatConstraint pk;
            pk.Type = QStringLiteral("P");
            pk.Columns = QStringList{QStringLiteral("ID")};
            constraints.push_back(pk);
            for (int back = 1; back <= 2; ++back) {
                if (t - back < 0) {
                    continue;
                }
                engine::TCatConstraint fk;
                fk.Type = QStringLiteral("R");
                fk.Columns = QStringList{QStringLiteral("R%1").arg(back)};
                fk.RefOwner = QStringLiteral("DEMO");
                fk.RefTable = BenchTable(t - back);
                fk.RefColumns = QStringList{QStringLiteral("ID")};
                constraints.push_back(fk);
                ++foreignKeys;
            }
            cat.CreateTable(QStringLiteral("DEMO"), BenchTable(t), cols, constraints);
        }
        engine::EndBulkLoad(conn);
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    }
    std::printf("schema: %d tables, %d foreign keys, built in %.1f s\n", tables, foreignKeys,
                build.elapsed() / 1000.0);

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    // 20 neighbouring tables from the middle of the schema, so each has its two keys among them.
    QList<TQueryWizardItem> checked;
    const int first = tables / 2;
    for (int t = first; t < first + kChecked; ++t) {
        checked.append({BenchTable(t), QStringLiteral("t%1").arg(t - first)});
    }
    const QList<TQueryWizardItem> columns{{QStringLiteral("t0.NAME"), QString()}};
    double total = 0;
    double best = 1e9;
    int joins = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const QStringList lines = SQLQueryLines(
            columns, checked, {},
            [connID](const QString &from, const QString &to) {
                return ForeignKeyColumns(connID, QStringLiteral("DEMO"), from, to);
            },
            [](int, int) { return false; }, kChecked);
        const double ms = timer.nsecsElapsed() / 1e6;
        total += ms;
        best = std::min(best, ms);
        joins = int(std::count_if(lines.begin(), lines.end(), [](const QString &line) {
            return line.contains(QLatin1String(" = "));
        }));
    }
    std::printf("%-34s mean %8.1f ms  best %8.1f ms  (goal < 1000 ms)%s\n",
                "SQL query join pass, 20 tables", total / rounds, best,
                total / rounds < 1000 ? "" : "  MISSED");
    std::printf("  (%d join conditions, %d foreign-key queries a pass)\n", joins,
                kChecked * (kChecked - 1));
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return joins == 2 * kChecked - 3 ? 0 : 1;
}
