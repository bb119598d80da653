// The SQL editor tab, offscreen, against an embedded database on disk:
//  1. "select * from" a 100,000-row, 6-column table run from the editor (Run) until the first
//     rows are painted in the result grid;
//  2. a 10,000-statement script (INSERTs, with feedback lines) run as a script from the editor
//     into the output pages, beside the same script through the script executor alone with an
//     output procedure that only keeps the lines.
//
//   bench_sql_editor [rows] [statements] [rounds]
//
// Goals: first rows < 100 ms; the script from the editor within 20% of the executor alone.

#include "editors/EditorSettings.h"
#include "editors/ParameterManager.h"
#include "editors/SqlEditFrame.h"
#include "engine/Engine.h"
#include "BenchRows.h"
#include "language/ScriptExecutor.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/OracleManager.h"
#include "results/GridNavigator.h"
#include "results/ResultGridModel.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{

double BenchMedian(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0.0 : Values[Values.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rows = argc > 1 ? QByteArray(argv[1]).toInt() : 100000;
    const int statements = argc > 2 ? QByteArray(argv[2]).toInt() : 10000;
    const int rounds = argc > 3 ? QByteArray(argv[3]).toInt() : 3;
    QTextStream out(stdout);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-sqledit-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("sqledit.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto setup = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        setup->Execute(QStringLiteral("create table big (id number(9), name varchar2(30), "
                                      "qty number(10,2), created date, code char(8), note varchar2(40))"));
        BenchFillRows(*setup, QStringLiteral("big"),
                      QStringLiteral("id, 'name ' || id, mod(id, 1000) + 0.5, "
                                     "to_date('2020-01-01', 'YYYY-MM-DD') + mod(id, 3650), 'C' || mod(id, 999), "
                                     "'a note on row ' || id"),
                      rows);
        setup->Execute(QStringLiteral("create table sink (n number(9), s varchar2(30))"));
        setup->Commit();
    }

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    const TConnID conn = manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    TParameterManager params;
    ParameterManager = &params;
    StandardEditorConfig()->SQLEditor->ScriptShowExecuteMessage = false;

    auto frame = std::make_unique<TfreSQLEdit>();
    frame->resize(1200, 800);
    frame->show();
    frame->SetConnection(conn);
    QCoreApplication::processEvents();
    TBrowserGridModel *model = frame->bgData->Model();

    // 1. First rows of a large query.
    std::vector<double> firstMs;
    for (int r = 0; r < rounds; ++r) {
        frame->Editor()->setText(QStringLiteral("select * from big;"));
        QElapsedTimer clock;
        clock.start();
        frame->Run();
        // The first batch of rows fetched and in the grid, as a user sees the first screen.
        TBrenvoDataset *ds = frame->bgData->Dataset();
        while (ds != nullptr && ((model->rowCount() <= 1 && !ds->FetchedAll()) || ds->FetchPending())) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        }
        frame->bgData->Grid()->viewport()->repaint();
        firstMs.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    out << QStringLiteral("query of %1 rows: first rows shown after %2 ms (median of %3; goal < 100 ms), "
                          "%4 rows in the first batch\n")
               .arg(rows)
               .arg(BenchMedian(firstMs), 0, 'f', 1)
               .arg(rounds)
               .arg(model->rowCount());
    out.flush();
    frame->bgData->FreeDataset();

    // 2. A script into the output pages, beside the executor alone.
    QStringList script;
    script.reserve(statements);
    for (int i = 0; i < statements; ++i) {
        script << QStringLiteral("insert into sink values (%1, 'row %1');").arg(i);
    }
    const QString scriptText = script.join(QLatin1Char('\n'));
    std::vector<double> executorMs;
    std::vector<double> editorMs;
    int executorLines = 0;
    int editorLines = 0;
    for (int r = 0; r < rounds; ++r) {
        {
            TOracleScriptExecutor executor;
            executor.SetParameter(QStringLiteral("SERVEROUTPUT"), QStringLiteral("ON"));
            QStringList lines;
            QElapsedTimer clock;
            clock.start();
            executor.Execute(conn, script, [&lines](const QString &Line, TScriptOutputType) {
                lines << Line;
            });
            executorMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            executorLines = int(lines.size());
            manager.RollbackTransaction(conn);
        }
        {
            frame->Editor()->setText(scriptText);
            // The text is styled and painted as it would be by the time a user runs it.
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 500) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            }
            QElapsedTimer clock;
            clock.start();
            frame->RunScript(nullptr, nullptr, nullptr);
            editorMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            editorLines = frame->mmoScriptOutput->document()->blockCount();
            manager.RollbackTransaction(conn);
        }
    }
    const double exec = BenchMedian(executorMs);
    const double edit = BenchMedian(editorMs);
    out << QStringLiteral("script of %1 statements: executor alone %2 ms (%3 lines), from the editor "
                          "into the output pages %4 ms (%5 lines in the page); overhead %6% (goal < 20%)\n")
               .arg(statements)
               .arg(exec, 0, 'f', 0)
               .arg(executorLines)
               .arg(edit, 0, 'f', 0)
               .arg(editorLines)
               .arg(exec > 0 ? (edit / exec - 1.0) * 100.0 : 0.0, 0, 'f', 1);
    out.flush();
    frame.reset();
    ParameterManager = nullptr;
    return 0;
}
