// The PL/SQL unit tester on a generated file of 10 groups with 100 tests each (five variables per
// group, three assertions and a one-statement script per test), against an embedded database on
// disk:
//  1. loading the file into a model (best of the rounds);
//  2. saving the model to a file (best of the rounds);
//  3. a group run of each group through the window's action, offscreen, beside the same scripts
//     executed straight on a session through the Oracle manager with the same bind variables;
//     the difference per test is the tester's own overhead (session clone, registry, server
//     output, rollback, assertions, progress window).
//
//   bench_unit_tester [rounds]
//
// Goals: load < 200 ms, save < 200 ms, overhead < 2 ms per test in a group run.

#include "core/Seams.h"
#include "editors/ParameterManager.h"
#include "editors/UnitTestLoader.h"
#include "editors/UnitTesterWindow.h"
#include "editors/UnitTests.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"

#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>

namespace
{

constexpr int kGroups = 10;
constexpr int kTests = 100;

QString Script(int Test)
{
    return QStringLiteral("BEGIN :N := :N + %1; END;").arg(Test % 7);
}

void MakeModel(TUnitTestGroupList &Groups)
{
    for (int g = 0; g < kGroups; ++g) {
        TUnitTestGroup *group = Groups.Add(QStringLiteral("Group %1").arg(g));
        const struct {
            const char *Name;
            TParamType Type;
            QVariant Value;
        } variables[] = {{"N", ptInteger, qint64(1)},
                         {"F", ptFloat, 2.5},
                         {"S", ptString, QStringLiteral("text")},
                         {"D", ptDate, QDateTime(QDate(2024, 1, 1), QTime(8, 0))},
                         {"B", ptBoolean, true}};
        for (const auto &v : variables) {
            TUnitTestGroupVariable *variable = group->AddVariable(QString::fromLatin1(v.Name));
            variable->SetDataType(v.Type);
            variable->SetInitValue(v.Value);
        }
        for (int t = 0; t < kTests; ++t) {
            TUnitTest *test = group->AddTest(QStringLiteral("Test %1.%2").arg(g).arg(t));
            test->SetScript(Script(t));
            TUnitTestAssert *positive = test->AddAssert(group->GetVariable(0));
            positive->SetAssertOperator(aoGreaterThen);
            positive->SetValue(qint64(0));
            test->AddAssert(group->GetVariable(2))->SetValue(QStringLiteral("text"));
            test->AddAssert(group->GetVariable(1))->SetValue(2.5);
        }
    }
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const int rounds = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    QTextStream out(stdout);

    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-unittester-XXXXXX"));
    const QString file = dir.filePath(QStringLiteral("bench.butx"));
    const QString path = dir.filePath(QStringLiteral("unittester.db"));
    {
        auto database = engine::TDatabase::OpenFile(path);
        auto setup =
            engine::TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        setup->Commit();
    }

    // 1 and 2. Save and load.
    double saveMs = 1e9;
    double loadMs = 1e9;
    {
        TUnitTestGroupList model;
        MakeModel(model);
        TdtmUnitTestLoader loader;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer timer;
            timer.start();
            loader.SaveToFile(file, model);
            saveMs = std::min(saveMs, timer.nsecsElapsed() / 1e6);
        }
        for (int r = 0; r < rounds; ++r) {
            TUnitTestGroupList loaded;
            QElapsedTimer timer;
            timer.start();
            loader.LoadFromFile(file, loaded);
            loadMs = std::min(loadMs, timer.nsecsElapsed() / 1e6);
            if (loaded.Count() != kGroups || loaded.Get(kGroups - 1)->TestCount() != kTests) {
                out << "the file did not read back whole\n";
                return 1;
            }
        }
    }
    out << QStringLiteral("file of %1 groups x %2 tests: %3 KB\n")
               .arg(kGroups)
               .arg(kTests)
               .arg(QFileInfo(file).size() / 1024);
    out << QStringLiteral("load: %1 ms (goal < 200)\n").arg(loadMs, 0, 'f', 1);
    out << QStringLiteral("save: %1 ms (goal < 200)\n").arg(saveMs, 0, 'f', 1);
    out.flush();

    // 3. Group runs beside the scripts alone.
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    TParameterManager params;
    ParameterManager = &params;
    const TConnID conn =
        manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    auto panel = std::make_unique<TfrePanelUnitTester>(nullptr, nullptr);
    panel->SetConnection(conn);
    panel->resize(1000, 700);
    panel->show();
    panel->LoadFromFile(file);
    QCoreApplication::processEvents();

    double runMs = 0;
    double directMs = 0;
    int failed = 0;
    for (int r = 0; r < rounds; ++r) {
        double roundRun = 0;
        double roundDirect = 0;
        for (int g = 0; g < kGroups; ++g) {
            TUnitTestGroup *group = panel->Groups().Get(g);
            panel->SelectItem(group);
            QElapsedTimer timer;
            timer.start();
            panel->acnRunTestGroup->trigger();
            roundRun += timer.nsecsElapsed() / 1e6;
            for (int t = 0; t < group->TestCount(); ++t) {
                failed += group->GetTest(t)->TestResult() == trSuccess ? 0 : 1;
            }
            // The same scripts with the same bind variables, straight on a session.
            params.Clear();
            for (int v = 0; v < group->VariableCount(); ++v) {
                TParameter *p = params.AddParameter();
                p->Name = group->GetVariable(v)->Name();
                p->Datatype = group->GetVariable(v)->DataType();
                p->Value = group->GetVariable(v)->InitValue();
            }
            timer.restart();
            for (int t = 0; t < group->TestCount(); ++t) {
                manager.ExecQuery(conn, nullptr, group->GetTest(t)->Script(), true);
            }
            roundDirect += timer.nsecsElapsed() / 1e6;
            manager.RollbackTransaction(conn);
        }
        if (r == 0 || roundRun - roundDirect < runMs - directMs) {
            runMs = roundRun;
            directMs = roundDirect;
        }
    }
    const int tests = kGroups * kTests;
    out << QStringLiteral("group runs of %1 tests: %2 ms, the scripts alone: %3 ms\n")
               .arg(tests)
               .arg(runMs, 0, 'f', 1)
               .arg(directMs, 0, 'f', 1);
    out << QStringLiteral("overhead per test: %1 ms (goal < 2)\n")
               .arg((runMs - directMs) / tests, 0, 'f', 3);
    if (failed > 0) {
        out << QStringLiteral("%1 test runs did not succeed\n").arg(failed);
    }
    panel.reset();
    manager.EndAllConnections();
    ParameterManager = nullptr;
    OracleManager = nullptr;
    return failed > 0 ? 1 : 0;
}
