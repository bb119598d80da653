#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "editors/DBMSDebugger.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"

#include <QTest>

namespace
{

// A database with a unit compiled with debug information, a target connection and a debug
// connection of DEMO in one Oracle manager.
class TDebuggerFixture
{
public:
    TDebuggerFixture()
    {
        FSavedManager = OracleManager;
        OracleManager = &Manager;
        Manager.SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(&Manager);
        TargetID = Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        DebugID = Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        Manager.ExecQuery(TargetID, nullptr, QStringLiteral("alter session set plsql_debug = true"));
        Manager.ExecQuery(TargetID, nullptr,
                          QStringLiteral("create or replace procedure dd_proc(p_n number) is\n"  // 1
                                         "  v_sum number := 0;\n"                                // 2
                                         "begin\n"                                               // 3
                                         "  for i in 1 .. p_n loop\n"                            // 4
                                         "    v_sum := v_sum + i;\n"                             // 5
                                         "  end loop;\n"                                         // 6
                                         "  dbms_output.put_line('sum ' || v_sum);\n"            // 7
                                         "end;"));                                               // 8
        Manager.EnableDBMSOutput(TargetID);
        Target.SetSession(Manager.FindSession(TargetID));
        Debugger.SetSession(Manager.FindSession(DebugID));
    }
    ~TDebuggerFixture()
    {
        SetQueryFactoryConnectionInfo(nullptr);
        OracleManager = FSavedManager;
    }

    TManagerTestDatabase Db;
    TOracleManager Manager;
    TConnID TargetID = NoConnection;
    TConnID DebugID = NoConnection;
    TDBMSDebugger Target;
    TDBMSDebugger Debugger;
    TOracleManagerSeam *FSavedManager = nullptr;
};

TDebugProgramInfo Proc()
{
    TDebugProgramInfo p;
    p.NameSpace = 1;
    p.Name = QStringLiteral("DD_PROC");
    p.Owner = QStringLiteral("DEMO");
    return p;
}

} // namespace

// The DBMS_DEBUG client: its blocks as sent, and a debug run driven through it on the embedded
// engine with the target on its worker.
class tst_DBMSDebugger : public QObject
{
    Q_OBJECT
private slots:
    void blocks_are_sent_as_written()
    {
        TDebuggerFixture f;
        // no target was initialized: the server refuses, the text is what was sent
        QVERIFY_THROWS_EXCEPTION(std::exception, f.Debugger.DebugOn(true, false));
        QCOMPARE(f.Debugger.Query()->SQL(),
                 (QStringList{QStringLiteral("begin"),
                              QStringLiteral("  dbms_debug.debug_on(no_client_side_plsql_engine => sys.diutil.int_to_bool(:b1)"),
                              QStringLiteral("                     ,immediate => sys.diutil.int_to_bool(:b2));"),
                              QStringLiteral("end;")}));
        QCOMPARE(f.Debugger.Query()->ParamByName(QStringLiteral("B1")).AsInteger(), 1);
        QCOMPARE(f.Debugger.Query()->ParamByName(QStringLiteral("B2")).AsInteger(), 0);
    }

    void a_debug_run_through_the_client()
    {
        TDebuggerFixture f;
        const QString id = f.Target.Initialize(QString(), 0, QString(), QString());
        QCOMPARE(f.Target.Query()->SQL(),
                 (QStringList{QStringLiteral("declare"), QStringLiteral("  v_result varchar2(2000);"),
                              QStringLiteral("begin"),
                              QStringLiteral("  v_result := dbms_debug.initialize(debug_session_id => :b1"),
                              QStringLiteral("                                   ,diagnostics => :b2"),
                              QStringLiteral("                                   ,debug_role => :b3"),
                              QStringLiteral("                                   ,debug_role_pwd => :b4);"),
                              QStringLiteral("  :o1 := v_result;"), QStringLiteral("end;")}));
        QCOMPARE(id.size(), 16);
        f.Target.DebugOn(true, false);
        bool finished = false;
        QString targetError;
        f.Manager.ExecThreadedQuery(f.TargetID, {QStringLiteral("begin dd_proc(3); end;")}, [&](const QString &error) {
            finished = true;
            targetError = error;
        });

        f.Debugger.AttachSession(id, 0);
        QCOMPARE(f.Debugger.SetTimeout(30), 30);
        int major = 0;
        int minor = 0;
        f.Debugger.ProbeVersion(major, minor);
        QCOMPARE(major, 2);
        TDebugRuntimeInfo info;
        f.Debugger.Synchronize(info, 14);
        QCOMPARE(info.Reason, 2);
        QVERIFY(f.Debugger.TargetProgramRunning());

        int maxLine = 0;
        int entries = 0;
        QString map;
        QCOMPARE(f.Debugger.GetLineMap(Proc(), maxLine, entries, map), 0);
        QCOMPARE(maxLine, 7);
        QCOMPARE(map.toUpper(), map);  // hexadecimal text

        int bp = 0;
        QCOMPARE(f.Debugger.SetBreakpoint(Proc(), 5, bp, 0, 0), 0);
        QVERIFY(bp > 0);
        f.Debugger.Continue(info, 0, 14);
        QCOMPARE(info.LineNr, 5);
        QCOMPARE(info.ProgramInfo.Name, QStringLiteral("DD_PROC"));
        QCOMPARE(info.ProgramInfo.NameSpace, 1);
        QCOMPARE(info.Breakpoint, bp);
        QString value;
        QCOMPARE(f.Debugger.GetValue(QStringLiteral("P_N"), 0, value, QString()), 0);
        QCOMPARE(value, QStringLiteral("3"));
        QString backtrace;
        f.Debugger.PrintBacktrace(backtrace);
        QCOMPARE(backtrace.count(QLatin1Char('\n')), 2);
        f.Debugger.GetRuntimeInfo(14, info);
        QCOMPARE(info.LineNr, 5);

        // a failing block leaves the caller's record alone
        const TDebugRuntimeInfo before = info;
        f.Debugger.SetSession(nullptr);
        QVERIFY_THROWS_EXCEPTION(std::exception, f.Debugger.Continue(info, 0, 14));
        QCOMPARE(info.LineNr, before.LineNr);
        f.Debugger.SetSession(f.Manager.FindSession(f.DebugID));

        QCOMPARE(f.Debugger.DeleteBreakpoint(bp), 0);
        f.Debugger.Continue(info, 32, 14);  // the loop's next round
        QCOMPARE(info.LineNr, 5);
        f.Debugger.Continue(info, 0, 14);
        QCOMPARE(info.Terminated, 1);
        QTRY_VERIFY(finished);
        QCOMPARE(targetError, QString());
        // detached, the target's next calls (reading its output) run without stopping
        f.Debugger.DetachSession();
        QStringList output;
        f.Manager.GetDBMSOutput(f.TargetID, output);
        QCOMPARE(output, QStringList{QStringLiteral("sum 6")});
    }
};

BRENVO_TEST(tst_DBMSDebugger)
#include "tst_DBMSDebugger.moc"
