#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "editors/DBMSDebugger.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/WaitForOracle.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace
{

// One connection of DEMO (the debug session) on a fresh database with a procedure compiled with
// debug information that writes, sleeps a second and writes again.
class TDebugRunFixture
{
public:
    TDebugRunFixture()
    {
        FSavedManager = OracleManager;
        OracleManager = &Manager;
        Manager.SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(&Manager);
        ConnID = Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        Manager.ExecQuery(ConnID, nullptr, QStringLiteral("alter session set plsql_debug = true"));
        Manager.ExecQuery(ConnID, nullptr,
                          QStringLiteral("create or replace procedure dr_proc(p_n number) is\n" // 1
                                         "begin\n"                                              // 2
                                         "  dbms_output.put_line('first ' || p_n);\n"           // 3
                                         "  dbms_session.sleep(1);\n"                           // 4
                                         "  dbms_output.put_line('second ' || p_n);\n"          // 5
                                         "end;"));                                              // 6
        Debugger.SetSession(Manager.FindSession(ConnID));
    }
    ~TDebugRunFixture()
    {
        SetQueryFactoryConnectionInfo(nullptr);
        OracleManager = FSavedManager;
    }

    // The start of a run, steps 1 to 10: the target stands at its first breakpoint (line 3).
    void Start()
    {
        TargetID = Manager.CloneConnection(ConnID, QStringLiteral("PL/SQL debugger"));
        Executor.SetSession(Manager.FindSession(TargetID));
        Manager.ExecQuery(TargetID, nullptr, QStringLiteral("alter session set plsql_debug = true"), true);
        int major = 0;
        int minor = 0;
        Executor.ProbeVersion(major, minor);
        QCOMPARE(Executor.SetTimeout(180), 180);
        Executor.SetTimeoutBehaviour(0);
        Executor.SelfCheck(180);
        Manager.EnableDBMSOutput(TargetID);
        const QString sessionId = Executor.Initialize(QString(), 0, QString(), QString());
        QVERIFY(!sessionId.isEmpty());
        Executor.DebugOn(true, false);
        Debugger.ProbeVersion(major, minor);
        Debugger.SetTimeout(180);
        Debugger.SetTimeoutBehaviour(0);
        Debugger.SelfCheck(180);
        Debugger.AttachSession(sessionId, 0);
        TDebugProgramInfo prog;
        prog.NameSpace = 1;
        prog.Owner = QStringLiteral("DEMO");
        prog.Name = QStringLiteral("DR_PROC");
        QCOMPARE(Debugger.SetBreakpoint(prog, 3, Breakpoint, 0, 1), 0);
        Manager.ExecThreadedQuery(TargetID, {QStringLiteral("begin dr_proc(7); end;")},
                                  [this](const QString &error) {
                                      Ended = true;
                                      EndError = error;
                                  });
        Debugger.Synchronize(RunInfo, 14);
        Debugger.GetRuntimeInfo(14, RunInfo);
        Debugger.Continue(RunInfo, 0, 14);
        QCOMPARE(RunInfo.ProgramInfo.Name, QStringLiteral("DR_PROC"));
        QCOMPARE(RunInfo.LineNr, 3);
    }
    // The stop, steps 1 to 5; the target's DBMS output comes back.
    QStringList Stop()
    {
        Debugger.DeleteBreakpoint(Breakpoint);
        if (Debugger.TargetProgramRunning()) {
            Debugger.Continue(RunInfo, 8192, 0);
        }
        Debugger.DetachSession();
        Executor.DebugOff();
        Executor.SetSession(nullptr);
        QStringList output;
        Manager.GetDBMSOutput(TargetID, output);
        Manager.EndConnection(TargetID);
        return output;
    }
    // Sessions the engine still has open, the counting one not included.
    int OtherEngineSessions()
    {
        const TConnID counter =
            Manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), Db.Path());
        std::unique_ptr<TBrenvoDataset> ds(
            Manager.OpenQuery(counter, nullptr, QStringLiteral("select count(*) from v$session")));
        const int count = ds->Fields(0).AsInteger() - 1;
        ds.reset();
        Manager.EndConnection(counter);
        return count;
    }

    TManagerTestDatabase Db;
    TOracleManager Manager;
    TConnID ConnID = NoConnection;
    TConnID TargetID = NoConnection;
    TDBMSDebugger Debugger;
    TDBMSDebugger Executor;
    TDebugRuntimeInfo RunInfo;
    int Breakpoint = 0;
    bool Ended = false;
    QString EndError;

private:
    TOracleManagerSeam *FSavedManager = nullptr;
};

} // namespace

// A debug run driven through the DBMS_DEBUG client and the Oracle manager's threaded execution,
// from its start to its stop, as the debugger window drives it.
class tst_DebugRun : public QObject
{
    Q_OBJECT
private slots:
    void whole_run_reads_the_output_and_releases_both_sessions();
    void stop_at_a_breakpoint_aborts_the_target();
    void wait_window_cancel_breaks_a_continue_and_the_run_still_stops();
};

void tst_DebugRun::whole_run_reads_the_output_and_releases_both_sessions()
{
    TDebugRunFixture f;
    f.Start();
    QCOMPARE(f.Manager.ConnectionCount(), 2);
    // Over the sleep to the end: the block's end event comes without an error.
    f.Debugger.Continue(f.RunInfo, 0, 14);
    QCOMPARE(f.RunInfo.Terminated, 1);
    QTRY_VERIFY(f.Ended);
    QCOMPARE(f.EndError, QString());
    QVERIFY(!f.Debugger.TargetProgramRunning());
    QCOMPARE(f.Stop(), (QStringList{QStringLiteral("first 7"), QStringLiteral("second 7")}));
    QCOMPARE(f.Manager.ConnectionCount(), 1);
    // The debug session is free for other work and the engine keeps no target.
    QCOMPARE(f.Manager.ExecQuery(f.ConnID, nullptr, QStringLiteral("begin null; end;")), 0);
    QCOMPARE(f.OtherEngineSessions(), 1);
    f.Manager.EndConnection(f.ConnID);
    QCOMPARE(f.OtherEngineSessions(), 0);
}

void tst_DebugRun::stop_at_a_breakpoint_aborts_the_target()
{
    TDebugRunFixture f;
    f.Start();
    QVERIFY(f.Debugger.TargetProgramRunning());
    // Stopped before line 3 ran: the target wrote nothing; the abort ends its block with an error.
    QCOMPARE(f.Stop(), QStringList());
    QTRY_VERIFY(f.Ended);
    QCOMPARE(f.Manager.ConnectionCount(), 1);
    QCOMPARE(f.OtherEngineSessions(), 1);
}

void tst_DebugRun::wait_window_cancel_breaks_a_continue_and_the_run_still_stops()
{
    TDebugRunFixture f;
    f.Start();
    f.Debugger.Continue(f.RunInfo, 32, 14); // to the sleep on line 4
    QCOMPARE(f.RunInfo.LineNr, 4);
    f.Manager.SetWaitWindowDelay(0);
    bool cancelled = false;
    QTimer::singleShot(300, [&cancelled] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *wait = qobject_cast<TfrmWaitForOracle *>(w); wait && wait->isVisible()) {
                wait->findChild<QPushButton *>(QStringLiteral("btnCancel"))->click();
                cancelled = true;
            }
        }
    });
    const TDebugRuntimeInfo before = f.RunInfo;
    QString error;
    try {
        f.Debugger.Continue(f.RunInfo, 0, 14);
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY(cancelled);
    QVERIFY2(error.startsWith(QLatin1String("ORA-01013")), qPrintable(error));
    QCOMPARE(f.RunInfo.LineNr, before.LineNr);
    f.Manager.SetWaitWindowDelay(600000);
    // The run can still be stopped: the target, past its sleep, is aborted.
    const QStringList output = f.Stop();
    QCOMPARE(output.value(0), QStringLiteral("first 7"));
    QTRY_VERIFY(f.Ended);
    QCOMPARE(f.Manager.ConnectionCount(), 1);
    QCOMPARE(f.OtherEngineSessions(), 1);
}

BRENVO_TEST(tst_DebugRun)
#include "tst_DebugRun.moc"
