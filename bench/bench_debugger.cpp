// DBMS_DEBUG on the embedded engine with a target session and a debug session on two threads:
// a 1,000,000-iteration loop in a unit with debug information run by a debug-enabled target with
// a breakpoint in another unit (never hit); the round trip of one step (CONTINUE with 32 until
// the target's next stop is reported) over 10,000 steps; GET_VALUE of a scalar; GET_LINE_MAP of a
// 20,000-line package body.
// Then the debugger window, offscreen, against a database on disk: loading a package with a
// 20,000-line body (source, line map, outline, marks), and one step over with ten watches and the
// call stack refreshed, from the action to the repainted current line (median over 1,000 steps).
// bench_debugger [steps]: 10,000 steps unless given.
// Goals: >= 2 M lines/s while debugging, a step < 1 ms median and < 5 ms at the 99th percentile,
// GET_VALUE < 100 us, the line map < 5 ms; in the window a load < 250 ms and a step < 25 ms.

#include "core/DialogManager.h"
#include "core/Seams.h"
#include "editors/PlsqlDebugFrame.h"
#include "editors/PlsqlDebuggerWindow.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "scripting/ScriptGenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QInputDialog>
#include <QListWidget>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <vector>

using namespace engine;
using TClock = std::chrono::steady_clock;

namespace {

double Ms(TClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

TBindValue Out(bool text)
{
    TBindValue b;
    b.Type = text ? TOraType::Varchar2(4000) : TOraType::Number();
    b.IsOut = true;
    b.Size = 4000;
    return b;
}

// A prepared debug block, bound and run again and again.
struct TCall {
    std::unique_ptr<TStatement> Stmt;
    TCall(TSession &s, const QString &block) : Stmt(s.Prepare(block)) {}
    int Run(int flags = 0)
    {
        for (const QString &name : Stmt->BindNames()) {
            if (name == QLatin1String("FLAGS")) {
                Stmt->Bind(name, flags);
            } else {
                Stmt->Bind(name, Out(name == QLatin1String("VAL")));
            }
        }
        Stmt->Execute();
        return Stmt->BindValue(QStringLiteral("RC")).Value.toInt();
    }
    int Output(const char *name) const { return Stmt->BindValue(QString::fromLatin1(name)).Value.toInt(); }
};

QString Initialize(TSession &target)
{
    auto st = target.Prepare(QStringLiteral("begin :id := dbms_debug.initialize(); dbms_debug.debug_on; end;"));
    st->Bind(QStringLiteral("ID"), Out(true));
    st->Execute();
    return st->BindValue(QStringLiteral("ID")).Value.toString();
}

double Percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

// The debugger window's rows.
void WindowRows()
{
    QTemporaryDir dir(QDir::currentPath() + QStringLiteral("/bench-debugger-XXXXXX"));
    const QString path = dir.filePath(QStringLiteral("debugger.db"));
    {
        auto database = TDatabase::OpenFile(path);
        auto setup = TSession::Logon(database, QStringLiteral("demo"), QStringLiteral("demo"));
        setup->Execute(QStringLiteral("alter session set plsql_debug = true"));
        QString body = QStringLiteral("create or replace package body bw_big as\n  procedure p is\n    v number := 0;\n  begin\n");
        for (int i = 0; i < 19995; ++i) {
            body += QStringLiteral("    v := v + 1;\n");
        }
        body += QStringLiteral("  end;\nend;");
        setup->Execute(QStringLiteral("create or replace package bw_big as procedure p; end;"));
        setup->Execute(body);
        QString steps = QStringLiteral("create or replace procedure bw_steps(p_n pls_integer) is\n");
        for (int v = 1; v <= 10; ++v) {
            steps += QStringLiteral("  v%1 number := 0;\n").arg(v);
        }
        steps += QStringLiteral("begin\n  for i in 1 .. p_n loop\n");  // lines 12, 13
        for (int v = 1; v <= 10; ++v) {
            steps += QStringLiteral("    v%1 := v%1 + %1;\n").arg(v);  // lines 14 .. 23
        }
        steps += QStringLiteral("  end loop;\nend;");
        setup->Execute(steps);
        setup->Commit();
    }
    TOracleManager manager;
    manager.SetWaitWindowDelay(600000);
    OracleManager = &manager;
    SetQueryFactoryConnectionInfo(&manager);
    TOracleScriptGenerator generator;
    OracleScriptGenerator = &generator;
    const TConnID conn = manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), path);
    auto *window = new TfrePanelPLSQLDebugger(nullptr, nullptr);
    window->SetConnection(conn);
    window->resize(1200, 800);
    window->show();
    QCoreApplication::processEvents();

    std::vector<double> loads;
    for (int r = 0; r < 5; ++r) {
        const auto t0 = TClock::now();
        TfrePLSQLDebug *frame = window->LoadObjectSource(QStringLiteral("DEMO"), QStringLiteral("BW_BIG"));
        QCoreApplication::processEvents();
        loads.push_back(Ms(TClock::now() - t0));
        if (frame->LineMarks().size() < 19995) {
            std::printf("the line map of BW_BIG is missing\n");
        }
        window->CloseThisFile(frame);
    }
    std::printf("window: load of a package with a 20,000-line body (source, line map, outline, marks): median "
                "%.1f ms of %zu (goal < 250)\n",
                Percentile(loads, 0.5), loads.size());

    TfrePLSQLDebug *frame = window->LoadObjectSource(QStringLiteral("DEMO"), QStringLiteral("BW_STEPS"));
    frame->ToggleBreakpoint(14);
    TDialogManager::SetModalHook([](QDialog *dialog) {
        QTimer::singleShot(0, dialog, [dialog] {
            if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
                static int next = 0;
                input->setTextValue(QStringLiteral("V%1").arg(++next));
                input->accept();
            }
        });
    });
    for (int v = 1; v <= 10; ++v) {
        window->acAddWatch->trigger();
    }
    window->StartDebugger({QStringLiteral("begin bw_steps(1000); end;")});
    std::vector<double> stepMs;
    for (int i = 0; i < 1000 && window->DebuggerActive(); ++i) {
        const auto t0 = TClock::now();
        window->acStepOver->trigger();
        frame->Editor()->repaint();
        stepMs.push_back(Ms(TClock::now() - t0));
    }
    const int watches = frame->lvWatches->topLevelItemCount();
    const int frames = frame->lbxCallStack->count();
    window->StopDebugger();
    TDialogManager::SetModalHook({});
    std::printf("window: one step over with %d watches and %d call stack lines refreshed, to the repainted "
                "line: median %.2f ms over %zu steps, 99th percentile %.2f ms (goal < 25)\n",
                watches, frames, Percentile(stepMs, 0.5), stepMs.size(), Percentile(stepMs, 0.99));
    delete window;
    OracleScriptGenerator = nullptr;
    SetQueryFactoryConnectionInfo(nullptr);
    OracleManager = nullptr;
}

}  // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    setvbuf(stdout, nullptr, _IOLBF, 0);
    // bench_debugger [steps]
    const int stepCount = argc > 1 ? std::max(1, atoi(argv[1])) : 10000;
    auto db = TDatabase::OpenMemory();
    auto target = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    auto debug = TSession::Logon(db, QStringLiteral("demo"), QStringLiteral("demo"));
    target->Execute(QStringLiteral("alter session set plsql_debug = true"));
    target->Execute(QStringLiteral("create or replace procedure bd_loop(p_n pls_integer) is\n"
                                   "  v pls_integer := 0;\n"
                                   "begin\n"
                                   "  for i in 1 .. p_n loop\n"
                                   "    v := v + 1;\n"
                                   "  end loop;\n"
                                   "end;"));
    target->Execute(QStringLiteral("create or replace procedure bd_other is begin\n  null;\nend;"));
    QString body = QStringLiteral("create or replace package body bd_big as\n  procedure p is\n    v number := 0;\n  begin\n");
    for (int i = 0; i < 19995; ++i) {
        body += QStringLiteral("    v := v + 1;\n");
    }
    body += QStringLiteral("  end;\nend;");
    target->Execute(QStringLiteral("create or replace package bd_big as procedure p; end;"));
    target->Execute(body);

    // the loop without a debugger, for comparison
    auto t0 = TClock::now();
    target->Execute(QStringLiteral("begin bd_loop(1000000); end;"));
    const double plain = Ms(TClock::now() - t0);

    const QString id = Initialize(*target);
    auto run = std::async(std::launch::async, [&] { target->Execute(QStringLiteral("begin bd_loop(1000000); end;")); });
    debug->Execute(QStringLiteral("begin dbms_debug.attach_session('%1'); end;").arg(id));
    TCall sync(*debug, QStringLiteral("declare r dbms_debug.runtime_info; begin :rc := dbms_debug.synchronize(r, 14); end;"));
    TCall cont(*debug, QStringLiteral("declare r dbms_debug.runtime_info; begin :rc := dbms_debug.continue(r, :flags, 14); "
                                      ":term := r.terminated; end;"));
    sync.Run();
    debug->Execute(QStringLiteral("declare p dbms_debug.program_info; n binary_integer; r binary_integer; begin "
                                  "p.namespace := 1; p.name := 'BD_OTHER'; p.owner := 'DEMO'; "
                                  "r := dbms_debug.set_breakpoint(p, 2, n); end;"));
    t0 = TClock::now();
    cont.Run(0);
    const double debugged = Ms(TClock::now() - t0);
    run.get();
    std::printf("loop of 1,000,000 iterations (one line each): %.0f ms without a debugger, %.0f ms debugged with a "
                "breakpoint elsewhere: %.2f M lines/s (goal >= 2)\n",
                plain, debugged, 1.0 / (debugged / 1000.0));

    // steps
    run = std::async(std::launch::async,
                     [&] { target->Execute(QStringLiteral("begin bd_loop(%1); end;").arg(stepCount + 10)); });
    sync.Run();
    // to the loop's body, then step there
    debug->Execute(QStringLiteral("declare p dbms_debug.program_info; n binary_integer; r binary_integer; begin "
                                  "p.namespace := 1; p.name := 'BD_LOOP'; p.owner := 'DEMO'; "
                                  "r := dbms_debug.set_breakpoint(p, 5, n); r := dbms_debug.delete_breakpoint(1); end;"));
    cont.Run(0);
    debug->Execute(QStringLiteral("declare r binary_integer; begin r := dbms_debug.delete_breakpoint(2); end;"));
    std::vector<double> steps;
    steps.reserve(size_t(stepCount));
    for (int i = 0; i < stepCount; ++i) {
        t0 = TClock::now();
        cont.Run(32);
        steps.push_back(Ms(TClock::now() - t0));
        if (cont.Output("TERM") == 1) {
            break;
        }
    }
    // GET_VALUE of a scalar while the target stands still
    TCall value(*debug, QStringLiteral("declare v varchar2(100); begin :rc := dbms_debug.get_value('V', 0, v); :val := v; end;"));
    std::vector<double> values;
    for (int i = 0; i < 1000; ++i) {
        t0 = TClock::now();
        value.Run();
        values.push_back(Ms(TClock::now() - t0));
    }
    cont.Run(8192);
    try {
        run.get();
    } catch (const EEngineError &) {
        // the abort ends the target's call
    }
    std::printf("step (CONTINUE 32 to the next stop) over %zu steps: median %.3f ms, 99th percentile %.3f ms "
                "(goals < 1 and < 5)\n",
                steps.size(), Percentile(steps, 0.5), Percentile(steps, 0.99));
    std::printf("GET_VALUE of a scalar: median %.1f us (goal < 100)\n", Percentile(values, 0.5) * 1000.0);

    TCall map(*debug, QStringLiteral("declare p dbms_debug.program_info; m raw(32767); x binary_integer; y binary_integer; begin "
                                     "p.namespace := 2; p.name := 'BD_BIG'; p.owner := 'DEMO'; "
                                     ":rc := dbms_debug.get_line_map(p, x, y, m); end;"));
    t0 = TClock::now();
    map.Run();
    const double first = Ms(TClock::now() - t0);
    std::vector<double> maps;
    for (int i = 0; i < 20; ++i) {
        t0 = TClock::now();
        map.Run();
        maps.push_back(Ms(TClock::now() - t0));
    }
    std::printf("GET_LINE_MAP of a 20,000-line package body: first %.1f ms (compiles the body), then median %.2f ms "
                "(goal < 5)\n",
                first, Percentile(maps, 0.5));
    debug.reset();
    target.reset();
    WindowRows();
    return 0;
}
