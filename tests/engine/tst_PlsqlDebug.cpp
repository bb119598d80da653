/*
 * Drives DBMS_DEBUG from both sides: a target session runs a statement on a worker thread while
 * the test thread steers it through a second session on the same database. Each test initializes
 * the target, starts its statement when one is needed, attaches the debug session with the
 * returned id, and synchronizes to reach the first stop before setting breakpoints or continuing.
 * Helper functions wrap each package call in an anonymous block and turn its binds into a stop
 * record or a short string. Tests then compare stops, variable values and the ORA code with which
 * the target's statement ended.
 */
#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QElapsedTimer>
#include <QTest>

#include <future>
#include <thread>

using namespace engine;

namespace
{

// Units compiled with debug information: a package (its body runs in namespace 2), a stand-alone
// procedure and function (namespace 1) and a trigger (namespace 3).
const QStringList kFixture = {
    QStringLiteral("create table dbg_log (n number)"),
    QStringLiteral("alter session set plsql_debug = true"),
    QStringLiteral("create or replace procedure dbg_proc(p_v number) is\n"  // 1
                   "  v_text varchar2(20);\n"                                 // 2
                   "begin\n"                                                  // 3
                   "  v_text := 'v' || p_v;\n"                                // 4
                   "  insert into dbg_log values (p_v);\n"                    // 5
                   "end;"),                                                   // 6
    QStringLiteral("create or replace function dbg_fn(p_x number) return number is\n"  // 1
                   "begin\n"                                                           // 2
                   "  return p_x * 2;\n"                                               // 3
                   "end;"),                                                            // 4
    QStringLiteral("create or replace package dbg_pkg as\n"
                   "  g_count number := 0;\n"
                   "  procedure run(p_n number);\n"
                   "end;"),
    QStringLiteral("create or replace package body dbg_pkg as\n"  // 1
                   "  procedure run(p_n number) is\n"             // 2
                   "    v_total number := 0;\n"                   // 3
                   "    v_none varchar2(10);\n"                   // 4
                   "    v_rec dbg_log%rowtype;\n"                 // 5
                   "  begin\n"                                    // 6
                   "    for i in 1 .. p_n loop\n"                 // 7
                   "      v_total := v_total + dbg_fn(i);\n"      // 8
                   "    end loop;\n"                              // 9
                   "    -- a comment\n"                           // 10
                   "\n"                                           // 11
                   "    g_count := g_count + 1;\n"                // 12
                   "    dbg_proc(v_total);\n"                     // 13
                   "  end;\n"                                     // 14
                   "end;"),                                       // 15
    QStringLiteral("create or replace trigger dbg_trg before insert on dbg_log for each row\n"  // 1
                   "begin\n"                                                                   // 2
                   "  :new.n := :new.n + 1;\n"                                                 // 3
                   "end;"),                                                                    // 4
    QStringLiteral("alter session set plsql_debug = false"),
};

// What a stop reports: result, reason, terminated, unit and line (and more when asked).
struct TStop {
    // -1 stands for a number the stop did not report, since StopOf turns NULL into -1. It cannot
    // be mistaken for 0, which is a real value for several of these fields, such as the namespace
    // of an anonymous block.
    int Rc = -1;
    int Reason = -1;
    int Terminated = -1;
    int Namespace = -1;
    QString Owner;
    QString Name;
    int Line = -1;
    int Breakpoint = -1;
    int Depth = -1;
    int Oer = -1;
    QString Where() const { return QStringLiteral("%1 %2.%3:%4").arg(Namespace).arg(Owner, Name).arg(Line); }
};

// A target session running one statement on a thread of its own.
class TTarget {
public:
    // The session shares the database of the debug session, which is how the two can find each
    // other and see the same units.
    explicit TTarget(std::shared_ptr<TDatabase> db) : Session(enginetest::DemoSession(db)) {}
    // Runs on every exit from a test, including the early return of a failed QCOMPARE. A target
    // stopped at a breakpoint would otherwise wait for a debugger that no longer continues it.
    ~TTarget()
    {
        // a test that failed half way must not leave the target standing still
        if (Running()) {
            Session->Break();
        }
        Join();
    }
    // Initializes the session as a debug target; returns the debug session id.
    QString Initialize()
    {
        // Must run before Start, because it uses the session on the calling thread. Once Start has
        // handed the session to the worker, the test thread only calls Break on it until Join has
        // returned.
        auto st = Session->Prepare(QStringLiteral("begin :id := dbms_debug.initialize(); dbms_debug.debug_on; end;"));
        TBindValue id;
        id.Type = TOraType::Varchar2(100);
        id.IsOut = true;
        st->Bind(QStringLiteral("ID"), id);
        st->Execute();
        return st->BindValue(QStringLiteral("ID")).Value.toString();
    }
    void Start(const QString &sql)
    {
        // sql is captured by value because the caller's string may be gone before the worker reads
        // it. this is captured too, so the object must stay in place while the statement runs.
        Done = std::async(std::launch::async, [this, sql] {
            try {
                Session->Execute(sql);
            } catch (const EEngineError &e) {
                // The error travels back as the thread's result, so a test can compare the code
                // from Join instead of catching an exception from another thread.
                return e.Code();
            }
            return 0;
        });
    }
    // The ORA code the statement ended with (0 for none); -1 when it has not ended in 10 s.
    int Join()
    {
        // Covers a target that was never started and one already joined. get() below empties the
        // future, so the destructor's second Join returns 0 at once and Running reports false.
        if (!Done.valid()) {
            return 0;
        }
        // The limit turns a hung target into a failed comparison with -1. The future keeps its
        // state in that case, so Join can be called again.
        if (Done.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            return -1;
        }
        return Done.get();
    }
    bool Running() const { return Done.valid() && Done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready; }

    std::unique_ptr<TSession> Session;
    // Declared after Session so that it is destroyed first. The destructor of a future from
    // std::async waits for the thread, which still uses Session at that point.
    std::future<int> Done;
};

// Text needs its own type because numbers are the default for outputs. A bind that receives a name
// or a value must be requested as text.
TBindValue OutBind(bool text)
{
    TBindValue b;
    b.Type = text ? TOraType::Varchar2(4000) : TOraType::Number();
    b.IsOut = true;
    b.Size = 4000;
    return b;
}

// Runs a block on the debug session; binds named O* are outputs (numbers unless in texts).
std::map<QString, QVariant> Run(TSession &s, const QString &block, const std::map<QString, QVariant> &in = {},
                                const QStringList &texts = {})
{
    auto st = s.Prepare(block);
    for (const QString &name : st->BindNames()) {
        // The presence of a value in in decides the direction, not the name of the bind. Keys must
        // match the upper-case names that BindNames returns: a key "flags" would not be found, and
        // FLAGS would be bound as an output.
        if (in.count(name)) {
            st->Bind(name, in.at(name));
        } else {
            st->Bind(name, OutBind(texts.contains(name)));
        }
    }
    st->Execute();
    std::map<QString, QVariant> out;
    // Inputs are copied to the result along with the outputs, so every bind of the block can be
    // looked up afterwards.
    for (const QString &name : st->BindNames()) {
        out[name] = st->BindValue(name).Value;
    }
    return out;
}

// Shared tail of the blocks in Synchronize and Continue. It expects variables named r and rc and
// closes the block itself. Its binds and the names read by StopOf have to change together.
const QString kRunInfoOut = QStringLiteral(
    "  :rc := rc; :reason := r.reason; :term := r.terminated; :ns := r.program.namespace; :owner := r.program.owner;\n"
    "  :name := r.program.name; :line := r.line#; :bp := r.breakpoint; :depth := r.stackdepth; :oer := r.oer;\n"
    "end;");

TStop StopOf(const std::map<QString, QVariant> &o)
{
    TStop s;
    // at() throws for a bind that is missing from the map, so a mismatch with kRunInfoOut shows up
    // at once instead of as a default value.
    const auto num = [&](const char *n) { return o.at(QString::fromLatin1(n)).isNull() ? -1 : o.at(QString::fromLatin1(n)).toInt(); };
    s.Rc = num("RC");
    s.Reason = num("REASON");
    s.Terminated = num("TERM");
    s.Namespace = num("NS");
    s.Owner = o.at(QStringLiteral("OWNER")).toString();
    s.Name = o.at(QStringLiteral("NAME")).toString();
    s.Line = num("LINE");
    s.Breakpoint = num("BP");
    s.Depth = num("DEPTH");
    s.Oer = num("OER");
    return s;
}

// The two binds of kRunInfoOut that hold text; Run binds the rest of them as numbers.
const QStringList kRunInfoTexts = {QStringLiteral("OWNER"), QStringLiteral("NAME")};

// Waits for the target to stop and reports where. The wait ends early with result 31 on a timeout,
// or with error 1013 when the waiting session is broken.
TStop Synchronize(TSession &s)
{
    return StopOf(Run(s,
                      QStringLiteral("declare r dbms_debug.runtime_info; rc binary_integer;\nbegin\n"
                                     "  rc := dbms_debug.synchronize(r, 2 + 4 + 8 + 32);\n") + kRunInfoOut,
                      {}, kRunInfoTexts));
}

// Lets the target go and waits for its next stop or its end. The tests use flags 0 to run to the
// next breakpoint, 32 to step over a call, 12 to step into one and 8192 to abort.
TStop Continue(TSession &s, int flags)
{
    return StopOf(Run(s,
                      QStringLiteral("declare r dbms_debug.runtime_info; rc binary_integer;\nbegin\n"
                                     "  rc := dbms_debug.continue(r, :flags, 2 + 4 + 8 + 32);\n") + kRunInfoOut,
                      {{QStringLiteral("FLAGS"), flags}}, kRunInfoTexts));
}

// The owner is fixed to DEMO, the schema that holds the fixture's units. The breakpoint number is
// written whatever the result, so it means something only when 0 is returned.
int SetBreakpoint(TSession &s, int ns, const QString &name, int line, int *number = nullptr)
{
    auto o = Run(s, QStringLiteral("declare p dbms_debug.program_info; n binary_integer;\nbegin\n"
                                   "  p.namespace := :ns; p.name := :name; p.owner := 'DEMO';\n"
                                   "  :rc := dbms_debug.set_breakpoint(p, :line, n);\n  :num := n;\nend;"),
                 {{QStringLiteral("NS"), ns}, {QStringLiteral("NAME"), name}, {QStringLiteral("LINE"), line}});
    if (number) {
        *number = o[QStringLiteral("NUM")].toInt();
    }
    return o[QStringLiteral("RC")].toInt();
}

// GET_VALUE: "rc:value"
QString Value(TSession &s, const QString &name, int frame, const QString &format = QString())
{
    auto o = Run(s, QStringLiteral("declare v varchar2(4000);\nbegin\n"
                                   "  :rc := dbms_debug.get_value(:name, :frame, v, :fmt);\n  :val := v;\nend;"),
                 {{QStringLiteral("NAME"), name}, {QStringLiteral("FRAME"), frame}, {QStringLiteral("FMT"), format}},
                 {QStringLiteral("VAL")});
    return QStringLiteral("%1:%2").arg(o[QStringLiteral("RC")].toInt()).arg(o[QStringLiteral("VAL")].toString());
}

// A refusal arrives as EEngineError rather than a result code; attach_is_refused relies on that.
void Attach(TSession &s, const QString &id)
{
    Run(s, QStringLiteral("begin dbms_debug.attach_session(:id); end;"), {{QStringLiteral("ID"), id}});
}

} // namespace

// DBMS_DEBUG with a target session running on a thread of its own and a debug session driving it.
class tst_PlsqlDebug : public QObject
{
    Q_OBJECT
private:
    std::shared_ptr<TDatabase> FDb;
    std::unique_ptr<TSession> FDebug;

private slots:
    void init()
    {
        // Each data row gets its own database, so breakpoints, users and log rows do not carry
        // over. FirstError returns an empty string when the whole fixture ran.
        FDb = TDatabase::OpenMemory();
        FDebug = enginetest::DemoSession(FDb);
        QCOMPARE(enginetest::FirstError(*FDebug, kFixture), QString());
    }
    void cleanup()
    {
        // The session goes before the database handle. One test has already ended FDebug itself,
        // and resetting an empty pointer does nothing.
        FDebug.reset();
        FDb.reset();
    }

    void breakpoints_steps_and_values()
    {
        TTarget target(FDb);
        const QString id = target.Initialize();
        QCOMPARE(id.size(), 16);
        target.Start(QStringLiteral("begin\n  dbg_pkg.run(2);\n  dbms_output.put_line('done');\nend;"));
        Attach(*FDebug, id);

        TStop stop = Synchronize(*FDebug);
        QCOMPARE(stop.Rc, 0);
        QCOMPARE(stop.Reason, 2);  // interpreter starting
        QCOMPARE(stop.Namespace, 0);
        QCOMPARE(stop.Line, 1);
        QVERIFY(Run(*FDebug, QStringLiteral("declare b boolean; begin b := dbms_debug.target_program_running; "
                                            ":o := case when b then 1 else 0 end; end;"))[QStringLiteral("O")]
                    .toInt() == 1);

        // a breakpoint in the package body, and one in a stand-alone function
        int bpBody = 0;
        QCOMPARE(SetBreakpoint(*FDebug, 2, QStringLiteral("DBG_PKG"), 12, &bpBody), 0);
        int bpFn = 0;
        QCOMPARE(SetBreakpoint(*FDebug, 1, QStringLiteral("DBG_FN"), 3, &bpFn), 0);
        // The two refusals have different codes: 12 for a line that holds no statement, 3 for a
        // unit that does not exist.
        QCOMPARE(SetBreakpoint(*FDebug, 2, QStringLiteral("DBG_PKG"), 10), 12);  // a comment line
        QCOMPARE(SetBreakpoint(*FDebug, 1, QStringLiteral("NO_SUCH_UNIT"), 1), 3);

        // run(2) calls dbg_fn in its first loop pass, so p_x and i are 1 and v_total is still 0.
        // The depth is 3: anonymous block, package procedure, function.
        stop = Continue(*FDebug, 0);
        QCOMPARE(stop.Where(), QStringLiteral("1 DEMO.DBG_FN:3"));
        QCOMPARE(stop.Reason, 3);
        QCOMPARE(stop.Breakpoint, bpFn);
        QCOMPARE(stop.Depth, 3);
        QCOMPARE(Value(*FDebug, QStringLiteral("p_x"), 0), QStringLiteral("0:1"));
        QCOMPARE(Value(*FDebug, QStringLiteral("I"), 1), QStringLiteral("0:1"));
        QCOMPARE(Value(*FDebug, QStringLiteral("V_TOTAL"), 1), QStringLiteral("0:0"));
        // The format applies to the text returned: 2 with 9.99 becomes " 2.00", where the leading
        // blank is the place of the sign.
        QCOMPARE(Value(*FDebug, QStringLiteral("P_N"), 1, QStringLiteral("9.99")), QStringLiteral("0: 2.00"));
        QCOMPARE(Value(*FDebug, QStringLiteral("G_COUNT"), 1), QStringLiteral("0:0"));  // a package variable
        QCOMPARE(Value(*FDebug, QStringLiteral("V_NONE"), 1), QStringLiteral("32:"));   // NULL
        QCOMPARE(Value(*FDebug, QStringLiteral("V_REC"), 1), QStringLiteral("4:"));     // a record
        QCOMPARE(Value(*FDebug, QStringLiteral("NO_SUCH"), 0), QStringLiteral("3:"));
        // Frame 7 lies beyond a stack of three and gives 1. Frame 2 exists but is the anonymous
        // block, which has no P_X, so the code is 3 as for an unknown name.
        QCOMPARE(Value(*FDebug, QStringLiteral("P_X"), 7), QStringLiteral("1:"));
        QCOMPARE(Value(*FDebug, QStringLiteral("P_X"), 2), QStringLiteral("3:"));  // not in the anonymous block

        // The backtrace counts from the outermost block, the reverse of the frame numbers given to
        // get_value: the function is 3 here and frame 0 there.
        auto bt = Run(*FDebug, QStringLiteral("declare l varchar2(4000); begin dbms_debug.print_backtrace(l); :o := l; end;"), {},
                      {QStringLiteral("O")});
        QCOMPARE(bt[QStringLiteral("O")].toString(),
                 QStringLiteral("1: anonymous block (line 2)\n2: DEMO.DBG_PKG (line 8)\n3: DEMO.DBG_FN (line 3)\n"));

        // the function's breakpoint goes; the body's is hit next
        QCOMPARE(Run(*FDebug, QStringLiteral("begin :o := dbms_debug.delete_breakpoint(:b); end;"),
                     {{QStringLiteral("B"), bpFn}})[QStringLiteral("O")].toInt(), 0);
        QCOMPARE(Run(*FDebug, QStringLiteral("begin :o := dbms_debug.delete_breakpoint(:b); end;"),
                     {{QStringLiteral("B"), bpFn}})[QStringLiteral("O")].toInt(), 13);
        stop = Continue(*FDebug, 0);
        QCOMPARE(stop.Where(), QStringLiteral("2 DEMO.DBG_PKG:12"));
        QCOMPARE(stop.Breakpoint, bpBody);
        QCOMPARE(Value(*FDebug, QStringLiteral("V_TOTAL"), 0), QStringLiteral("0:6"));

        // step over the call, then into the next one
        stop = Continue(*FDebug, 32);
        QCOMPARE(stop.Where(), QStringLiteral("2 DEMO.DBG_PKG:13"));
        QCOMPARE(stop.Reason, 9);
        stop = Continue(*FDebug, 12);
        QCOMPARE(stop.Where(), QStringLiteral("1 DEMO.DBG_PROC:1"));  // the entry point
        QCOMPARE(stop.Reason, 6);
        QCOMPARE(Value(*FDebug, QStringLiteral("P_V"), 0), QStringLiteral("0:6"));
        stop = Continue(*FDebug, 32);
        QCOMPARE(stop.Where(), QStringLiteral("1 DEMO.DBG_PROC:4"));
        stop = Continue(*FDebug, 32);
        QCOMPARE(stop.Where(), QStringLiteral("1 DEMO.DBG_PROC:5"));
        // into the trigger the insert fires
        stop = Continue(*FDebug, 12);
        QCOMPARE(stop.Namespace, 3);
        QCOMPARE(stop.Name, QStringLiteral("DBG_TRG"));
        // out of the units into the anonymous block
        stop = Continue(*FDebug, 32);
        stop = Continue(*FDebug, 32);
        // The number of steps needed to leave the trigger and both procedures is left open. The
        // loop ends on reaching namespace 0, and also on an error code or the end of the program,
        // so it cannot spin on a target that is gone.
        while (stop.Rc == 0 && stop.Namespace != 0 && stop.Terminated == 0) {
            stop = Continue(*FDebug, 32);
        }
        QCOMPARE(stop.Where(), QStringLiteral("0 .:3"));
        stop = Continue(*FDebug, 0);
        QCOMPARE(stop.Terminated, 1);
        QCOMPARE(target.Join(), 0);
        // Queried through the target's own session because its block does not commit. The value is
        // 7 because the procedure inserts 6 and the trigger adds 1.
        QCOMPARE(enginetest::QueryText(*target.Session, QStringLiteral("select n from dbg_log")), QStringLiteral("7"));
        QCOMPARE(Run(*FDebug, QStringLiteral("declare b boolean; begin b := dbms_debug.target_program_running; "
                                             ":o := case when b then 1 else 0 end; end;"))[QStringLiteral("O")]
                     .toInt(),
                 0);
    }

    void breakpoint_in_trigger()
    {
        TTarget target(FDb);
        const QString id = target.Initialize();
        target.Start(QStringLiteral("begin insert into dbg_log values (1); end;"));
        Attach(*FDebug, id);
        QCOMPARE(Synchronize(*FDebug).Reason, 2);
        // The unit is addressed by the trigger's name in namespace 3, not by the table it belongs
        // to.
        QCOMPARE(SetBreakpoint(*FDebug, 3, QStringLiteral("DBG_TRG"), 3), 0);
        TStop stop = Continue(*FDebug, 0);
        QCOMPARE(stop.Where(), QStringLiteral("3 DEMO.DBG_TRG:3"));
        QCOMPARE(stop.Reason, 3);
        QCOMPARE(Continue(*FDebug, 0).Terminated, 1);
        QCOMPARE(target.Join(), 0);
    }

    // A unit named in mixed case is found by its name as stored, and ordinary names as written
    // in lower case still fold to upper case.
    void breakpoint_in_a_mixed_case_unit()
    {
        QCOMPARE(enginetest::FirstError(*FDebug, {QStringLiteral("create or replace procedure \"Mixed Proc\" is\n"
                                                                 "  n number := 0;\nbegin\n  n := n + 1;\n  n := n + 2;\nend;"),
                                                  QStringLiteral("alter procedure \"Mixed Proc\" compile debug")}),
                 QString());
        TTarget target(FDb);
        const QString id = target.Initialize();
        target.Start(QStringLiteral("begin \"Mixed Proc\"; end;"));
        Attach(*FDebug, id);
        QCOMPARE(Synchronize(*FDebug).Reason, 2);
        QCOMPARE(SetBreakpoint(*FDebug, 1, QStringLiteral("Mixed Proc"), 5), 0);
        TStop stop = Continue(*FDebug, 0);
        QCOMPARE(stop.Where(), QStringLiteral("1 DEMO.Mixed Proc:5"));
        QCOMPARE(Continue(*FDebug, 0).Terminated, 1);
        QCOMPARE(target.Join(), 0);
    }

    void abort_and_errors_end_the_run_data()
    {
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("error");
        QTest::newRow("abort") << 8192 << "begin dbg_pkg.run(1); end;" << 1013;
        // 1 / 0 is evaluated for the call's argument, so the error arises in the anonymous block
        // before dbg_proc is entered.
        QTest::newRow("the call raises") << 0 << "begin dbg_proc(1 / 0); end;" << 1476;
    }
    void abort_and_errors_end_the_run()
    {
        QFETCH(int, flags);
        QFETCH(QString, block);
        QFETCH(int, error);
        TTarget target(FDb);
        const QString id = target.Initialize();
        target.Start(block);
        Attach(*FDebug, id);
        QCOMPARE(Synchronize(*FDebug).Reason, 2);
        // The call itself succeeds with result 0 although the target's statement fails. The
        // failure shows in Oer, and Join must see the same code on the target's side.
        const TStop stop = Continue(*FDebug, flags);
        QCOMPARE(stop.Rc, 0);
        QCOMPARE(stop.Terminated, 1);
        QCOMPARE(stop.Oer, error);
        QCOMPARE(target.Join(), error);
    }

    void line_map_marks_executable_lines()
    {
        // The map comes back as hexadecimal text, which is why MAP is requested as text and
        // decoded below. The highest line is 13, the last statement, not the 15 lines of the
        // source.
        auto o = Run(*FDebug, QStringLiteral("declare p dbms_debug.program_info; m raw(100);\nbegin\n"
                                             "  p.namespace := 2; p.name := 'DBG_PKG'; p.owner := 'DEMO';\n"
                                             "  :rc := dbms_debug.get_line_map(p, :maxline, :entries, m);\n  :map := m;\nend;"),
                     {}, {QStringLiteral("MAP")});
        QCOMPARE(o[QStringLiteral("RC")].toInt(), 0);
        QCOMPARE(o[QStringLiteral("MAXLINE")].toInt(), 13);
        const QByteArray map = QByteArray::fromHex(o[QStringLiteral("MAP")].toString().toLatin1());
        QList<int> lines;
        for (int line = 0; line < map.size() * 8; ++line) {
            if (uchar(map[line / 8]) & (1u << (line % 8))) {
                lines << line;
            }
        }
        QCOMPARE(lines, (QList<int>{2, 7, 8, 12, 13}));  // the entry point and the statements
        // a unit without debug information
        QCOMPARE(enginetest::FirstError(*FDebug, {QStringLiteral("create or replace procedure dbg_plain is begin null; end;")}),
                 QString());
        // dbg_plain was created while plsql_debug was off, so the unit is found but has no debug
        // information, result 2. After compile debug the same call returns 0.
        o = Run(*FDebug, QStringLiteral("declare p dbms_debug.program_info; m raw(100); x binary_integer; y binary_integer;\nbegin\n"
                                        "  p.namespace := 1; p.name := 'DBG_PLAIN';\n"
                                        "  :rc := dbms_debug.get_line_map(p, x, y, m);\nend;"));
        QCOMPARE(o[QStringLiteral("RC")].toInt(), 2);
        // ALTER .. COMPILE DEBUG gives it
        QCOMPARE(enginetest::FirstError(*FDebug, {QStringLiteral("alter procedure dbg_plain compile debug")}), QString());
        o = Run(*FDebug, QStringLiteral("declare p dbms_debug.program_info; m raw(100); x binary_integer; y binary_integer;\nbegin\n"
                                        "  p.namespace := 1; p.name := 'DBG_PLAIN';\n"
                                        "  :rc := dbms_debug.get_line_map(p, x, y, m);\nend;"));
        QCOMPARE(o[QStringLiteral("RC")].toInt(), 0);
        QCOMPARE(enginetest::FirstError(*FDebug, {QStringLiteral("alter session set plsql_debug = maybe")}), QStringLiteral("ORA-00096"));
    }

    // The target is initialized and attached but never started, so no stop can arrive and only the
    // timeout ends the wait.
    void timeout_while_the_target_never_runs()
    {
        TTarget target(FDb);
        const QString id = target.Initialize();
        Attach(*FDebug, id);
        QCOMPARE(Run(*FDebug, QStringLiteral("begin :o := dbms_debug.set_timeout(1); end;"))[QStringLiteral("O")].toInt(), 1);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Synchronize(*FDebug).Rc, 31);
        // The lower bound shows that the call really waited for about the one second that was set.
        // The upper bound leaves room for a slow machine.
        QVERIFY(timer.elapsed() >= 900 && timer.elapsed() < 5000);
    }

    void ending_sessions_and_break_wake_every_waiter_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("break the target") << "break target";
        QTest::newRow("end the debug session") << "end debugger";
        QTest::newRow("detach") << "detach";
    }
    void ending_sessions_and_break_wake_every_waiter()
    {
        QFETCH(QString, how);
        TTarget target(FDb);
        const QString id = target.Initialize();
        target.Start(QStringLiteral("begin dbg_pkg.run(1); end;"));
        Attach(*FDebug, id);
        QCOMPARE(Synchronize(*FDebug).Reason, 2);
        if (how == QLatin1String("break target")) {
            // The broken statement ends with 1013 on the target's side. A debugger that continues
            // afterwards is told that the program has ended instead of waiting for another stop.
            target.Session->Break();
            QCOMPARE(target.Join(), 1013);
            QCOMPARE(Continue(*FDebug, 0).Terminated, 1);
        } else if (how == QLatin1String("end debugger")) {
            // With the debugger gone, whether by ending its session or by detaching, the target is
            // released from its stop and runs to a normal end, so Join gives 0.
            FDebug.reset();
            QCOMPARE(target.Join(), 0);
        } else {
            Run(*FDebug, QStringLiteral("begin dbms_debug.detach_session; end;"));
            QCOMPARE(target.Join(), 0);
        }
        QVERIFY(!target.Running());
    }

    void break_wakes_a_waiting_debugger()
    {
        TTarget target(FDb);
        const QString id = target.Initialize();
        Attach(*FDebug, id);
        // Break has to come from another thread because this one is about to block in Synchronize.
        // The delay gives it time to start waiting; the target never runs, so nothing else would
        // wake it this soon.
        auto breaker = std::async(std::launch::async, [this] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            FDebug->Break();
        });
        QString error;
        try {
            Synchronize(*FDebug);
        } catch (const EEngineError &e) {
            error = QString::number(e.Code());
        }
        // Waits until the helper thread has finished with FDebug before the result is checked and
        // the test can return.
        breaker.wait();
        QCOMPARE(error, QStringLiteral("1013"));
    }

    void attach_is_refused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<bool>("rightId");
        QTest::addColumn<int>("error");
        QTest::newRow("wrong id") << "demo" << false << 6510;
        QTest::newRow("no debug privilege") << "dbg_nopriv" << true << 1031;
        // dbg_other does hold debug connect session, yet the target belongs to DEMO. The right id
        // and that privilege are not enough for another user's session.
        QTest::newRow("another user's target") << "dbg_other" << true << 1031;
    }
    void attach_is_refused()
    {
        QFETCH(QString, user);
        QFETCH(bool, rightId);
        QFETCH(int, error);
        // Both users are created for every row, since each row starts with a new database. The
        // debugger then logs on as the row's user, and the shared FDebug stays out of the attempt.
        auto sys = TSession::Logon(FDb, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(enginetest::FirstError(*sys, {QStringLiteral("create user dbg_nopriv identified by x"),
                                               QStringLiteral("grant create session to dbg_nopriv"),
                                               QStringLiteral("create user dbg_other identified by x"),
                                               QStringLiteral("grant create session, debug connect session to dbg_other")}),
                 QString());
        TTarget target(FDb);
        const QString id = target.Initialize();
        auto debugger = user == QLatin1String("demo") ? enginetest::DemoSession(FDb) : TSession::Logon(FDb, user, QStringLiteral("x"));
        int code = 0;
        try {
            // The made-up id has the same length as a real one, 16 characters, so the refusal is
            // about an unknown id and not about its size.
            Attach(*debugger, rightId ? id : QStringLiteral("0123456789ABCDEF"));
        } catch (const EEngineError &e) {
            code = e.Code();
        }
        QCOMPARE(code, error);
        // initializing needs the privilege too
        if (user == QLatin1String("dbg_nopriv")) {
            QCOMPARE(enginetest::FirstError(*debugger, {QStringLiteral("declare x varchar2(100); begin x := dbms_debug.initialize; end;")}),
                     QStringLiteral("ORA-01031"));
        }
    }
};

BRENVO_TEST(tst_PlsqlDebug)
#include "tst_PlsqlDebug.moc"
