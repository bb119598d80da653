// The administration dialogs on an embedded schema holding 5,000 invalid objects (functions,
// procedures, views and package bodies whose table was dropped):
//  1. the recompile dialog building its script for the schema (its twelve dictionary queries);
//  2. the drop-objects dialog filling its list with the schema's 10,000 objects;
//  3. a 1,000-statement script run from a dialog (preview, marker, output page) beside the same
//     script through the script executor alone.
//
//   bench_dba_dialogs [rounds] [statements]
//
// Goals: recompile script < 300 ms, drop list < 100 ms, the dialog's overhead < 10% of the run.

#include "browser/BasicOracleDialog.h"
#include "browser/ToolObjectDialogs.h"
#include "engine/Engine.h"
#include "language/ScriptExecutor.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>
#include <vector>

namespace
{

double BenchBest(const std::vector<double> &Values)
{
    return Values.empty() ? 0.0 : *std::min_element(Values.begin(), Values.end());
}

// CPU time of the calling thread (the GUI thread), ms: less exposed to the machine's load than
// the wall time.
double BenchThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

double BenchMedian(std::vector<double> Values)
{
    if (Values.empty()) {
        return 0.0;
    }
    std::sort(Values.begin(), Values.end());
    return Values[Values.size() / 2];
}

class TBenchScriptDialog : public TfrmBasicOracleDialog
{
public:
    TBenchScriptDialog(TConnID ConnID, const QStringList &Script)
        : TfrmBasicOracleDialog(nullptr, ConnID, QStringLiteral("DEMO"), QStringLiteral("SINK")),
          FScript(Script)
    {
    }
    void BuildSQLStatement(const TAddLineProc &AddProc) override
    {
        for (const QString &line : FScript) {
            AddProc(line);
        }
    }

private:
    QStringList FScript;
};

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? QByteArray(argv[1]).toInt() : 3;
    const int perKind = 1250;
    const int statements = argc > 2 ? std::max(1, QByteArray(argv[2]).toInt()) : 1000;
    QTextStream out(stdout);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-dba-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("dba.db"));
    {
        QElapsedTimer setupClock;
        setupClock.start();
        auto database = engine::TDatabase::OpenFile(path);
        auto setup = engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        setup->Execute(QStringLiteral("create table src (n number)"));
        setup->Execute(QStringLiteral("create table sink (n number(9), s varchar2(30))"));
        for (int i = 0; i < perKind; ++i) {
            setup->Execute(QStringLiteral("create function bf_%1 return number is n number; begin "
                                          "select count(*) into n from src; return n; end;").arg(i));
            setup->Execute(QStringLiteral("create procedure bp_%1 is n number; begin "
                                          "select count(*) into n from src; end;").arg(i));
            setup->Execute(QStringLiteral("create view bv_%1 as select n from src").arg(i));
            setup->Execute(QStringLiteral("create package bk_%1 is procedure p; end;").arg(i));
            setup->Execute(QStringLiteral("create package body bk_%1 is procedure p is n number; begin "
                                          "select count(*) into n from src; end; end;").arg(i));
        }
        setup->Execute(QStringLiteral("drop table src"));
        // Sequences make up the 10,000 objects of the drop list.
        for (int i = 0; i < 3700; ++i) {
            setup->Execute(QStringLiteral("create sequence bs_%1").arg(i));
        }
        setup->Commit();
        out << QStringLiteral("schema built in %1 s\n").arg(double(setupClock.elapsed()) / 1000.0, 0, 'f', 1);
        out.flush();
    }

    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    SetQueryFactoryConnectionInfo(&manager);
    const TConnID conn = manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);

    // 1. The recompile script.
    std::vector<double> recompileMs;
    int recompileLines = 0;
    for (int r = 0; r < rounds; ++r) {
        TfrmToolRecompileObjects dialog(nullptr, conn, QStringLiteral("DEMO"), QString());
        QElapsedTimer clock;
        clock.start();
        const QStringList script = dialog.BuildScript();
        recompileMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        recompileLines = int(script.filter(QRegularExpression(QStringLiteral("^ALTER "))).size());
    }
    out << QStringLiteral("recompile script for %1 invalid objects: %2 ms (best of %3; goal < 300 ms)\n")
               .arg(recompileLines)
               .arg(BenchBest(recompileMs), 0, 'f', 1)
               .arg(rounds);
    out.flush();

    // 2. The drop list.
    std::vector<double> dropMs;
    int listed = 0;
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer clock;
        clock.start();
        TfrmToolDropObjects dialog(nullptr, conn, QStringLiteral("DEMO"), QStringList());
        dropMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        listed = dialog.lbxObjects->count();
    }
    out << QStringLiteral("drop list of %1 objects: %2 ms (best of %3; goal < 100 ms)\n")
               .arg(listed)
               .arg(BenchBest(dropMs), 0, 'f', 1)
               .arg(rounds);
    out.flush();

    // 3. A script from a dialog beside the executor alone.
    QStringList script;
    for (int i = 0; i < statements; ++i) {
        script << QStringLiteral("insert into sink values (%1, 'row %1');").arg(i);
    }
    std::vector<double> executorMs;
    std::vector<double> dialogMs;
    std::vector<double> executorCpu;
    std::vector<double> dialogCpu;
    for (int r = 0; r < rounds; ++r) {
        {
            TOracleScriptExecutor executor;
            QStringList lines;
            QElapsedTimer clock;
            clock.start();
            const double cpu = BenchThreadCpuMs();
            executor.Execute(conn, script, [&lines](const QString &Line, TScriptOutputType) { lines << Line; });
            executorMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            executorCpu.push_back(BenchThreadCpuMs() - cpu);
            manager.RollbackTransaction(conn);
        }
        {
            TBenchScriptDialog dialog(conn, script);
            dialog.show();
            // The preview is written and painted as it is when a user presses OK on it.
            dialog.pcMain->setCurrentWidget(dialog.tsSource);
            QCoreApplication::processEvents();
            QElapsedTimer clock;
            clock.start();
            const double cpu = BenchThreadCpuMs();
            dialog.btnOk->click();
            dialogMs.push_back(double(clock.nsecsElapsed()) / 1e6);
            dialogCpu.push_back(BenchThreadCpuMs() - cpu);
            if (dialog.result() != QDialog::Accepted) {
                out << "the dialog's run failed\n";
                return 1;
            }
            manager.RollbackTransaction(conn);
        }
    }
    const double exec = BenchBest(executorMs);
    const double dlg = BenchBest(dialogMs);
    const double execMedian = BenchMedian(executorMs);
    const double dlgMedian = BenchMedian(dialogMs);
    out << QStringLiteral("script of %1 statements: executor alone %2 ms, from the dialog %3 ms; "
                          "overhead %4% (best of %5; goal < 10%); medians %6 / %7 ms, %8%\n")
               .arg(statements)
               .arg(exec, 0, 'f', 1)
               .arg(dlg, 0, 'f', 1)
               .arg(exec > 0 ? (dlg / exec - 1.0) * 100.0 : 0.0, 0, 'f', 1)
               .arg(rounds)
               .arg(execMedian, 0, 'f', 1)
               .arg(dlgMedian, 0, 'f', 1)
               .arg(execMedian > 0 ? (dlgMedian / execMedian - 1.0) * 100.0 : 0.0, 0, 'f', 1);
    const double execCpu = BenchBest(executorCpu);
    const double dlgCpu = BenchBest(dialogCpu);
    out << QStringLiteral("  GUI thread CPU: executor alone %1 ms, from the dialog %2 ms (best of %3); medians %4 / %5 ms\n")
               .arg(execCpu, 0, 'f', 1)
               .arg(dlgCpu, 0, 'f', 1)
               .arg(rounds)
               .arg(BenchMedian(executorCpu), 0, 'f', 1)
               .arg(BenchMedian(dialogCpu), 0, 'f', 1);
    SetQueryFactoryConnectionInfo(nullptr);
    return 0;
}
