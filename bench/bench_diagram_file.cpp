// The diagram's file and dictionary work: a diagram of 300 tables of 15 columns with 400
// foreign keys saved over a file that already has its ten backups (the save rotates them) and
// loaded back; the SELECT built from it with every column ticked; and the reload of the foreign
// keys of 1,500 tables (each referring to the one before) from the embedded engine, which asks
// in two queries of at most 1,000 names. Best of the runs; the reload's first run as well.
// Goals: save < 100 ms, load < 100 ms, reload < 1 s.
// bench_diagram_file [runs]

#include "diagram/DiagramFile.h"
#include "diagram/DiagramKeys.h"
#include "diagram/DiagramModel.h"
#include "diagram/DiagramSqlBuilder.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "engine/storage/Catalog.h"
#include "oracle/OracleManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>

namespace
{

constexpr int kTables = 300;
constexpr int kColumns = 15;
constexpr int kKeys = 400;
constexpr int kReloadTables = 1500;

double Ms(const QElapsedTimer &Timer)
{
    return double(Timer.nsecsElapsed()) / 1e6;
}

double Best(int Runs, const std::function<void()> &Body)
{
    double best = std::numeric_limits<double>::max();
    for (int i = 0; i < Runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        Body();
        best = std::min(best, Ms(timer));
    }
    return best;
}

void Report(const char *What, double Value, double Goal)
{
    std::printf("%-44s %9.2f ms", What, Value);
    if (Goal > 0) {
        std::printf("  (goal < %.0f ms)%s", Goal, Value < Goal ? "" : "  MISSED");
    }
    std::printf("\n");
}

// 300 tables in two schemas; the first 100 keys have two column pairs, a few refer to their
// own table.
void FillDiagram(TBrenvoDiagram &Diagram)
{
    for (int t = 0; t < kTables; ++t) {
        TDiagramTable *table =
            Diagram.AddTable(t % 3 ? QStringLiteral("DEMO") : QStringLiteral("HR"),
                             QStringLiteral("TABLE_%1").arg(t, 3, 10, QLatin1Char('0')));
        table->Pos = QPoint(t % 20 * 240, t / 20 * 330);
        for (int c = 0; c < kColumns; ++c) {
            TDiagramTableColumn *column = table->AddColumn(QStringLiteral("COLUMN_%1").arg(c));
            column->DataType =
                c % 2 ? QStringLiteral("VARCHAR2(30 BYTE)") : QStringLiteral("NUMBER(10)");
            column->IsPrimaryKey = c == 0;
            column->IsNullable = c > 1;
            column->IsChecked = c < 3;
        }
    }
    for (int k = 0; k < kKeys; ++k) {
        TDiagramTable *from = Diagram.Table((k * 7 + 1) % kTables);
        TDiagramTable *to = Diagram.Table(k % 50 == 0 ? (k * 7 + 1) % kTables : (k * 13) % kTables);
        const QString name = QStringLiteral("FK_%1").arg(k);
        from->AddForeignKey(from->Column(2 + k % 10), to->Column(0), name);
        if (k < 100) {
            from->AddForeignKey(from->Column(3 + k % 10), to->Column(1), name);
        }
    }
}

QString ReloadTable(int Index)
{
    return QStringLiteral("FK_T%1").arg(Index, 4, 10, QLatin1Char('0'));
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-diagram-file-XXXXXX"));

    // File
    TBrenvoDiagram diagram;
    FillDiagram(diagram);
    const QString file = dir.filePath(QStringLiteral("bench.bdx"));
    for (int i = 0; i < 11; ++i) {
        TdtmDiagramLoader().SaveToFile(file, diagram); // the ten backups exist before timing
    }
    const double save = Best(runs, [&] { TdtmDiagramLoader().SaveToFile(file, diagram); });
    int loadedKeys = 0;
    const double load = Best(runs, [&] {
        TBrenvoDiagram loaded;
        TdtmDiagramLoader().LoadFromFile(file, loaded);
        loadedKeys = 0;
        for (const auto &table : loaded.Tables()) {
            loadedKeys += table->ForeignKeyCount();
        }
    });
    std::printf("diagram of %d tables x %d columns, %d keys (%d read back), file %lld bytes\n",
                kTables, kColumns, kKeys, loadedKeys, QFileInfo(file).size());
    Report("save (ten backups rotating)", save, 100);
    Report("load", load, 100);
    for (const auto &table : diagram.Tables()) {
        for (const auto &column : table->Columns()) {
            column->IsChecked = true;
        }
    }
    int lines = 0;
    const double select = Best(runs, [&] {
        QStringList query;
        TDiagramSqlBuilder(&diagram).BuildSelectQuery(query);
        lines = int(query.size());
    });
    std::printf("SELECT of every column: %d lines\n", lines);
    Report("SELECT build", select, 0);

    // Foreign-key reload
    const QString path = dir.filePath(QStringLiteral("keys.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto demo =
            engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        sqlite3 *conn = demo->Impl()->Conn;
        sqlite3_exec(conn, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        engine::TCatalog cat(conn);
        for (int t = 0; t < kReloadTables; ++t) {
            engine::TCatColumn id;
            id.Name = QStringLiteral("ID");
            id.Type = engine::TOraType::Number(10, 0);
            id.Nullable = false;
            engine::TCatColumn parent;
            parent.Name = QStringLiteral("PARENT_ID");
            parent.Type = engine::TOraType::Number(10, 0);
            engine::TCatConstraint pk;
            pk.Name = ReloadTable(t) + QStringLiteral("_PK");
            pk.Type = QStringLiteral("P");
            pk.Columns = QStringList{QStringLiteral("ID")};
            std::vector<engine::TCatConstraint> constraints{pk};
            if (t > 0) {
                engine::TCatConstraint fk;
                fk.Name = ReloadTable(t) + QStringLiteral("_FK");
                fk.Type = QStringLiteral("R");
                fk.Columns = QStringList{QStringLiteral("PARENT_ID")};
                fk.RefOwner = QStringLiteral("DEMO");
                fk.RefTable = ReloadTable(t - 1);
                fk.RefColumns = QStringList{QStringLiteral("ID")};
                constraints.push_back(fk);
            }
            cat.CreateTable(QStringLiteral("DEMO"), ReloadTable(t), {id, parent}, constraints);
        }
        sqlite3_exec(conn, "COMMIT", nullptr, nullptr, nullptr);
    }
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    TBrenvoDiagram keys;
    for (int t = 0; t < kReloadTables; ++t) {
        TDiagramTable *table = keys.AddTable(QStringLiteral("DEMO"), ReloadTable(t));
        table->AddColumn(QStringLiteral("ID"));
        table->AddColumn(QStringLiteral("PARENT_ID"))->IsNullable = true;
    }
    QElapsedTimer first;
    first.start();
    LoadDiagramForeignKeys(connID, keys);
    const double firstReload = Ms(first);
    const double reload = Best(std::min(runs, 5), [&] { LoadDiagramForeignKeys(connID, keys); });
    int reloaded = 0;
    for (const auto &table : keys.Tables()) {
        reloaded += table->ForeignKeyCount();
    }
    std::printf("foreign keys of %d tables: %d found\n", kReloadTables, reloaded);
    Report("reload, first run", firstReload, 1000);
    Report("reload, best", reload, 1000);
    SetQueryFactoryConnectionInfo(nullptr);
    return reloaded == kReloadTables - 1 && loadedKeys == kKeys ? 0 : 1;
}
