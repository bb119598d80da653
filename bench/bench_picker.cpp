// The tables and columns picker on a large schema: 10,000 tables of 10 columns, each with a
// primary key and two foreign keys to the tables before it (20,000 foreign keys in all).
// Prints the mean and worst time of: the foreign-key load after a schema change (< 300 ms), a
// table click showing the Columns page in the embedded table browser frame (< 50 ms), one smart
// paste of a column into a WHERE clause (< 20 ms) and the join text for ten FROM tables (< 10 ms).
// `bench_picker [tables]`

#include "browser/PickerTableFrames.h"
#include "editors/EditorSettings.h"
#include "editors/FileEditorFrame.h"
#include "editors/TablesColumnsPicker.h"
#include "engine/storage/Catalog.h"
#include "engine/storage/CatalogBulkLoad.h"
#include "engine/Engine.h"
#include "engine/session/SessionImpl.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace
{

QString BenchTable(int Index)
{
    return QStringLiteral("BENCH_T%1").arg(Index, 5, 10, QLatin1Char('0'));
}

void Report(const char *What, double MeanMs, double WorstMs, double Goal)
{
    std::printf("%-40s mean %8.2f ms  worst %8.2f ms  (goal < %.0f ms)%s\n", What, MeanMs,
                WorstMs, Goal, MeanMs < Goal ? "" : "  MISSED");
}

// Runs Step Runs times, timing Measured after an untimed Prepare.
void Measure(const char *What, int Runs, double Goal, const std::function<void(int)> &Prepare,
             const std::function<void(int)> &Measured)
{
    double total = 0;
    double worst = 0;
    for (int i = 0; i < Runs; ++i) {
        Prepare(i);
        QElapsedTimer timer;
        timer.start();
        Measured(i);
        const double ms = timer.nsecsElapsed() / 1e6;
        total += ms;
        worst = std::max(worst, ms);
    }
    Report(What, total / Runs, worst, Goal);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QStandardPaths::setTestModeEnabled(true);
    const int tables = argc > 1 ? std::clamp(QByteArray(argv[1]).toInt(), 20, 100000) : 10000;

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-picker-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("picker.db"));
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
            for (const char *name : {"ID", "P1", "P2"}) {
                engine::TCatColumn col;
                col.Name = QString::fromLatin1(name);
                col.Type = engine::TOraType::Number(10, 0);
                col.Nullable = col.Name != QLatin1String("ID");
                cols.push_back(col);
            }
            for (int c = 3; c < 10; ++c) {
                engine::TCatColumn col;
                col.Name = QStringLiteral("C%1").arg(c);
                col.Type = engine::TOraType::Varchar2(10 + c);
                cols.push_back(col);
            }
            std::vector<engine::TCatConstraint> constraints;
            engine::TCatConstraint pk;
            pk.Name = BenchTable(t) + QStringLiteral("_PK");
            pk.Type = QStringLiteral("P");
            pk.Columns = QStringList{QStringLiteral("ID")};
            constraints.push_back(pk);
            // Two keys to the tables before, the first tables referring to the last ones.
            for (int k = 1; k <= 2; ++k) {
                const int parent = (t - k + tables) % tables;
                if (parent >= t) {
                    continue;
                }
                engine::TCatConstraint fk;
                fk.Name = BenchTable(t) + QStringLiteral("_FK%1").arg(k);
                fk.Type = QStringLiteral("R");
                fk.Columns = QStringList{QStringLiteral("P%1").arg(k)};
                fk.RefOwner = QStringLiteral("DEMO");
                fk.RefTable = BenchTable(parent);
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
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID connID =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    RegisterPickerFrames();
    TSQLEditorConfig *sql = StandardEditorConfig()->SQLEditor.get();
    sql->InsertTableAlias = true;
    sql->InsertTablePrefix = true;
    sql->SmartInsert = true;

    TfreStandardFileEdit editor;
    editor.resize(700, 500);
    editor.show();
    QElapsedTimer open;
    open.start();
    TfrmColumnDialog *picker = TfrmColumnDialog::ShowForEditor(&editor, connID, QString());
    std::printf("picker opened on the schema in %.1f ms\n", open.nsecsElapsed() / 1e6);
    QStringList &aliases = picker->TableShortcutList();
    for (int t = 0; t < tables; ++t) {
        aliases.append(BenchTable(t) + QStringLiteral("=T%1").arg(t));
    }
    auto *schemas = picker->findChild<QComboBox *>(QStringLiteral("cbbSchemaList"));
    const int demoIndex = schemas->findText(QStringLiteral("DEMO"));
    const int otherIndex = schemas->findText(QStringLiteral("PUBLIC"));

    Measure(
        "Foreign-key load after a schema change", 5, 300,
        [&](int) {
            schemas->setCurrentIndex(otherIndex);
            schemas->setCurrentIndex(demoIndex);
        },
        [&](int) { (void)picker->ForeignKeys(); });
    std::printf("  (%d keys loaded)\n", int(picker->ForeignKeys().size()));

    QAbstractItemView *list = picker->vstMain;
    QTreeWidget *columns = picker->lvColumns;
    picker->Frames()->ShowColumnsPage();
    int shownColumns = 0;
    Measure(
        "Table click showing its Columns page", 50, 50, [](int) {},
        [&](int i) {
            const QModelIndex index = list->model()->index((i * 197) % tables, 0);
            list->selectionModel()->setCurrentIndex(
                index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            shownColumns += columns->topLevelItemCount();
        });
    std::printf("  (%d column rows shown)\n", shownColumns);

    // A column of a table joined to its parent, pasted after WHERE: a condition with its target.
    const int child = tables / 2;
    const QString where = QStringLiteral("select *\n  from %1 t%2, %3 t%4\n where ")
                              .arg(BenchTable(child).toLower())
                              .arg(child)
                              .arg(BenchTable(child - 1).toLower())
                              .arg(child - 1);
    picker->Frames()->SelectTable(BenchTable(child));
    for (int i = 0; i < columns->topLevelItemCount(); ++i) {
        columns->topLevelItem(i)->setSelected(columns->topLevelItem(i)->text(0) ==
                                              QLatin1String("P1"));
    }
    columns->setFocus();
    picker->activateWindow();
    QApplication::processEvents();
    QAction *paste = picker->findChild<QAction *>(QStringLiteral("acPasteNow"));
    Measure(
        "Smart paste of a column into WHERE", 50, 20,
        [&](int) {
            editor.Editor()->setText(where);
            editor.Editor()->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        },
        [&](int) { paste->trigger(); });
    std::printf("  (wrote \"%s\")\n", qPrintable(editor.Editor()->text().mid(where.size())));

    // Ten tables of a chain, each referring to the two before it.
    QStringList from;
    for (int t = child; t < child + 10; ++t) {
        from.append(BenchTable(t) + QStringLiteral(" T%1").arg(t));
    }
    QString joins;
    Measure(
        "Join text for ten FROM tables", 50, 10,
        [&](int) { picker->Writer().CollectFromTables(from.join(QStringLiteral(", "))); },
        [&](int) { joins = picker->Writer().JoinConditions(); });
    std::printf("  (%d conditions)\n", int(joins.count(QLatin1Char('('))));

    delete picker;
    OracleScriptGenerator = nullptr;
    OracleManager = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    return 0;
}
