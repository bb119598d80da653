#include "editors/DBMSDebugger.h"

#include "dac/OraParams.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OracleManager.h"

#include <stdexcept>

namespace {

QString Blanks(int Count) { return QString(Count, QLatin1Char(' ')); }

} // namespace

TDBMSDebugger::TDBMSDebugger(QObject *AOwner) : QObject(AOwner), FQuery(new TBrenvoQuery(this)) {}

void TDBMSDebugger::SetSession(TBrenvoSession *Value)
{
    FSession = Value;
    FQuery->SetSession(Value);
}

void TDBMSDebugger::Run(const QStringList &Lines, const QVariantList &Inputs, const QStringList &Integers,
                        const QStringList &Strings, bool FirstInOut)
{
    if (!FSession) {
        throw std::runtime_error(tr("The debugger has no session").toStdString());
    }
    // every block starts from an empty statement: nothing of a failed call is sent again
    FQuery->SetSQL({});
    FQuery->Params().Clear();
    FQuery->SetSQL(Lines);
    for (int i = 0; i < Inputs.size(); ++i) {
        const QString name = QStringLiteral("B%1").arg(i + 1);
        TOraParam &param =
            FQuery->Params().CreateParam(ftUnknown, name, i == 0 && FirstInOut ? pdInputOutput : pdInput);
        const QVariant &value = Inputs.at(i);
        if (value.typeId() == QMetaType::Int) {
            param.SetDataType(ftInteger);
            param.SetAsInteger(value.toInt());
        } else {
            param.SetDataType(ftString);
            param.SetSize(32767);
            if (value.toString().isEmpty()) {
                param.Clear();
            } else {
                param.SetAsString(value.toString());
            }
        }
    }
    for (const QString &name : Integers) {
        FQuery->Params().CreateParam(ftInteger, name, pdOutput);
    }
    for (const QString &name : Strings) {
        TOraParam &param = FQuery->Params().CreateParam(ftString, name, pdOutput);
        param.SetSize(32767);
    }
    TOracleManager::Instance()->ExecPreparedQuery(FQuery, parent());
}

int TDBMSDebugger::OutInteger(const QString &Name) const
{
    const TOraParam *param = FQuery->Params().FindParam(Name);
    return param && !param->IsNull() ? param->AsInteger() : 0;
}

QString TDBMSDebugger::OutString(const QString &Name) const
{
    const TOraParam *param = FQuery->Params().FindParam(Name);
    return param && !param->IsNull() ? param->AsString() : QString();
}

QStringList TDBMSDebugger::RunInfoAssignments()
{
    return {QStringLiteral("  v_run_info.line# := :b1;"),
            QStringLiteral("  v_run_info.terminated := :b2;"),
            QStringLiteral("  v_run_info.breakpoint := :b3;"),
            QStringLiteral("  v_run_info.stackdepth := :b4;"),
            QStringLiteral("  v_run_info.interpreterdepth := :b5;"),
            QStringLiteral("  v_run_info.reason := :b6;"),
            QStringLiteral("  v_run_info.program.namespace := :b7;"),
            QStringLiteral("  v_run_info.program.name := :b8;"),
            QStringLiteral("  v_run_info.program.owner := :b9;"),
            QStringLiteral("  v_run_info.program.dblink := :b10;"),
            QStringLiteral("  v_run_info.program.line# := :b11;"),
            QStringLiteral("  v_run_info.program.libunittype := :b12;"),
            QStringLiteral("  v_run_info.program.entrypointname := :b13;"),
            QStringLiteral("  v_run_info.oer := :b14;")};
}

QStringList TDBMSDebugger::RunInfoOutputs()
{
    return {QStringLiteral("  :o1 := v_result;"),
            QStringLiteral("  :o2 := v_run_info.line#;"),
            QStringLiteral("  :o3 := v_run_info.terminated;"),
            QStringLiteral("  :o4 := v_run_info.breakpoint;"),
            QStringLiteral("  :o5 := v_run_info.stackdepth;"),
            QStringLiteral("  :o6 := v_run_info.interpreterdepth;"),
            QStringLiteral("  :o7 := v_run_info.reason;"),
            QStringLiteral("  :o8 := v_run_info.program.namespace;"),
            QStringLiteral("  :o9 := v_run_info.program.name;"),
            QStringLiteral("  :o10 := v_run_info.program.owner;"),
            QStringLiteral("  :o11 := v_run_info.program.dblink;"),
            QStringLiteral("  :o12 := v_run_info.program.line#;"),
            QStringLiteral("  :o13 := v_run_info.program.libunittype;"),
            QStringLiteral("  :o14 := v_run_info.program.entrypointname;"),
            QStringLiteral("  :o15 := v_run_info.oer;"),
            QStringLiteral("end;")};
}

QVariantList TDBMSDebugger::RunInfoInputs(const TDebugRuntimeInfo &RunInfo)
{
    const TDebugProgramInfo &p = RunInfo.ProgramInfo;
    return {RunInfo.LineNr,     RunInfo.Terminated, RunInfo.Breakpoint, RunInfo.StackDepth, RunInfo.InterpreterDepth,
            RunInfo.Reason,     p.NameSpace,        p.Name,             p.Owner,            p.Dblink,
            p.LineNr,           p.LibUnitType,      p.EntrypointName,   RunInfo.Oer};
}

namespace {

const QStringList RunInfoIntegers = {QStringLiteral("O1"),  QStringLiteral("O2"),  QStringLiteral("O3"),
                                     QStringLiteral("O4"),  QStringLiteral("O5"),  QStringLiteral("O6"),
                                     QStringLiteral("O7"),  QStringLiteral("O8"),  QStringLiteral("O12"),
                                     QStringLiteral("O13"), QStringLiteral("O15")};
const QStringList RunInfoStrings = {QStringLiteral("O9"), QStringLiteral("O10"), QStringLiteral("O11"),
                                    QStringLiteral("O14")};

} // namespace

TDebugRuntimeInfo TDBMSDebugger::RunInfoFromOutputs() const
{
    TDebugRuntimeInfo r;
    r.LineNr = OutInteger(QStringLiteral("O2"));
    r.Terminated = OutInteger(QStringLiteral("O3"));
    r.Breakpoint = OutInteger(QStringLiteral("O4"));
    r.StackDepth = OutInteger(QStringLiteral("O5"));
    r.InterpreterDepth = OutInteger(QStringLiteral("O6"));
    r.Reason = OutInteger(QStringLiteral("O7"));
    r.ProgramInfo.NameSpace = OutInteger(QStringLiteral("O8"));
    r.ProgramInfo.Name = OutString(QStringLiteral("O9"));
    r.ProgramInfo.Owner = OutString(QStringLiteral("O10"));
    r.ProgramInfo.Dblink = OutString(QStringLiteral("O11"));
    r.ProgramInfo.LineNr = OutInteger(QStringLiteral("O12"));
    r.ProgramInfo.LibUnitType = OutInteger(QStringLiteral("O13"));
    r.ProgramInfo.EntrypointName = OutString(QStringLiteral("O14"));
    r.Oer = OutInteger(QStringLiteral("O15"));
    return r;
}

void TDBMSDebugger::AttachSession(const QString &DebugSessionId, int Diagnostics)
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.attach_session(debug_session_id => :b1"),
         Blanks(27) + QStringLiteral(",diagnostics => :b2);"), QStringLiteral("end;")},
        {DebugSessionId, Diagnostics});
}

void TDBMSDebugger::Continue(TDebugRuntimeInfo &RunInfo, int BreakFlags, int InfoRequested)
{
    QStringList lines = {QStringLiteral("declare"), QStringLiteral("  v_run_info dbms_debug.runtime_info;"),
                         QStringLiteral("  v_result integer;"), QStringLiteral("begin")};
    lines << RunInfoAssignments();
    lines << QStringLiteral("  v_result := dbms_debug.continue(run_info => v_run_info")
          << Blanks(33) + QStringLiteral(",breakflags => :b15") << Blanks(33) + QStringLiteral(",info_requested => :b16);");
    lines << RunInfoOutputs();
    QVariantList inputs = RunInfoInputs(RunInfo);
    inputs << BreakFlags << InfoRequested;
    Run(lines, inputs, RunInfoIntegers, RunInfoStrings);
    RunInfo = RunInfoFromOutputs();
}

void TDBMSDebugger::DebugOff()
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.debug_off;"), QStringLiteral("end;")}, {});
}

void TDBMSDebugger::DebugOn(bool NoClientSidePlSql, bool Immediate)
{
    Run({QStringLiteral("begin"),
         QStringLiteral("  dbms_debug.debug_on(no_client_side_plsql_engine => sys.diutil.int_to_bool(:b1)"),
         Blanks(21) + QStringLiteral(",immediate => sys.diutil.int_to_bool(:b2));"), QStringLiteral("end;")},
        {NoClientSidePlSql ? 1 : 0, Immediate ? 1 : 0});
}

int TDBMSDebugger::DeleteBreakpoint(int BreakpointNr)
{
    Run({QStringLiteral("declare"), QStringLiteral("  v_result binary_integer;"), QStringLiteral("begin"),
         QStringLiteral("  v_result := dbms_debug.delete_breakpoint(breakpoint => :b1);"),
         QStringLiteral("  :o1 := v_result;"), QStringLiteral("end;")},
        {BreakpointNr}, {QStringLiteral("O1")});
    return OutInteger(QStringLiteral("O1"));
}

void TDBMSDebugger::DetachSession()
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.detach_session;"), QStringLiteral("end;")}, {});
}

int TDBMSDebugger::GetLineMap(const TDebugProgramInfo &ProgInfo, int &Maxline, int &NumberOfEntries, QString &Linemap)
{
    Run({QStringLiteral("declare"), QStringLiteral("  v_program dbms_debug.program_info;"), QStringLiteral("begin"),
         QStringLiteral("  v_program.namespace := :b1;"), QStringLiteral("  v_program.name := :b2;"),
         QStringLiteral("  v_program.owner := :b3;"), QStringLiteral("  v_program.dblink := :b4;"),
         QStringLiteral("  v_program.line# := :b5;"), QStringLiteral("  v_program.libunittype := :b6;"),
         QStringLiteral("  v_program.entrypointname := :b7;"),
         QStringLiteral("  :o1 := dbms_debug.get_line_map(program => v_program"),
         Blanks(32) + QStringLiteral(",maxline => :o2"), Blanks(32) + QStringLiteral(",number_of_entry_points => :o3"),
         Blanks(32) + QStringLiteral(",linemap => :o4);"), QStringLiteral("end;")},
        {ProgInfo.NameSpace, ProgInfo.Name, ProgInfo.Owner, ProgInfo.Dblink, ProgInfo.LineNr, ProgInfo.LibUnitType,
         ProgInfo.EntrypointName},
        {QStringLiteral("O1"), QStringLiteral("O2"), QStringLiteral("O3")}, {QStringLiteral("O4")});
    Maxline = OutInteger(QStringLiteral("O2"));
    NumberOfEntries = OutInteger(QStringLiteral("O3"));
    Linemap = OutString(QStringLiteral("O4"));
    return OutInteger(QStringLiteral("O1"));
}

int TDBMSDebugger::GetRuntimeInfo(int InfoRequested, TDebugRuntimeInfo &RunInfo)
{
    QStringList lines = {QStringLiteral("declare"), QStringLiteral("  v_run_info dbms_debug.runtime_info;"),
                         QStringLiteral("  v_result integer;"), QStringLiteral("begin"),
                         QStringLiteral("  v_result := dbms_debug.get_runtime_info(info_requested => :b1"),
                         Blanks(41) + QStringLiteral(",run_info => v_run_info);")};
    lines << RunInfoOutputs();
    Run(lines, {InfoRequested}, RunInfoIntegers, RunInfoStrings);
    RunInfo = RunInfoFromOutputs();
    return OutInteger(QStringLiteral("O1"));
}

int TDBMSDebugger::GetValue(const QString &VariableName, int FrameNr, QString &ScalarValue, const QString &Format)
{
    Run({QStringLiteral("declare"), QStringLiteral("  v_result integer;"), QStringLiteral("begin"),
         QStringLiteral("  v_result := dbms_debug.get_value(variable_name => :b1"),
         Blanks(34) + QStringLiteral(",frame# => :b2"), Blanks(34) + QStringLiteral(",scalar_value => :o1"),
         Blanks(34) + QStringLiteral(",format => :b3);"), QStringLiteral("  :o2 := v_result;"), QStringLiteral("end;")},
        {VariableName, FrameNr, Format}, {QStringLiteral("O2")}, {QStringLiteral("O1")});
    ScalarValue = OutString(QStringLiteral("O1"));
    return OutInteger(QStringLiteral("O2"));
}

QString TDBMSDebugger::Initialize(const QString &DebugSessionId, int Diagnostics, const QString &DebugRole,
                                  const QString &DebugRolePassword)
{
    Run({QStringLiteral("declare"), QStringLiteral("  v_result varchar2(2000);"), QStringLiteral("begin"),
         QStringLiteral("  v_result := dbms_debug.initialize(debug_session_id => :b1"),
         Blanks(35) + QStringLiteral(",diagnostics => :b2"), Blanks(35) + QStringLiteral(",debug_role => :b3"),
         Blanks(35) + QStringLiteral(",debug_role_pwd => :b4);"), QStringLiteral("  :o1 := v_result;"),
         QStringLiteral("end;")},
        {DebugSessionId, Diagnostics, DebugRole, DebugRolePassword}, {}, {QStringLiteral("O1")});
    return OutString(QStringLiteral("O1"));
}

void TDBMSDebugger::Ping()
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.ping;"), QStringLiteral("end;")}, {});
}

void TDBMSDebugger::PrintBacktrace(QString &Backtrace)
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.print_backtrace(listing => :b1);"), QStringLiteral("end;")},
        {Backtrace}, {}, {}, true);
    // the listing comes back through the same bind
    TOraParam &param = FQuery->ParamByName(QStringLiteral("B1"));
    Backtrace = param.IsNull() ? QString() : param.AsString();
}

void TDBMSDebugger::ProbeVersion(int &Major, int &Minor)
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.probe_version(major => :o1"),
         Blanks(26) + QStringLiteral(",minor => :o2);"), QStringLiteral("end;")},
        {}, {QStringLiteral("O1"), QStringLiteral("O2")});
    Major = OutInteger(QStringLiteral("O1"));
    Minor = OutInteger(QStringLiteral("O2"));
}

void TDBMSDebugger::SelfCheck(int Timeout)
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.self_check(timeout => :b1);"), QStringLiteral("end;")},
        {Timeout});
}

int TDBMSDebugger::SetBreakpoint(const TDebugProgramInfo &ProgInfo, int LineNr, int &BreakpointNr, int Fuzzy,
                                 int Iterations)
{
    Run({QStringLiteral("declare"), QStringLiteral("  v_program_info dbms_debug.program_info;"),
         QStringLiteral("  v_result integer;"), QStringLiteral("begin"),
         QStringLiteral("  v_program_info.namespace := :b1;"), QStringLiteral("  v_program_info.name := :b2;"),
         QStringLiteral("  v_program_info.owner := :b3;"), QStringLiteral("  v_program_info.dblink := :b4;"),
         QStringLiteral("  v_program_info.line# := :b5;"), QStringLiteral("  v_program_info.libunittype := :b6;"),
         QStringLiteral("  v_program_info.entrypointname := :b7;"),
         QStringLiteral("  v_result := dbms_debug.set_breakpoint(program => v_program_info"),
         Blanks(39) + QStringLiteral(",line# => :b8"), Blanks(39) + QStringLiteral(",breakpoint# => :o1"),
         Blanks(39) + QStringLiteral(",fuzzy => :b9"), Blanks(39) + QStringLiteral(",iterations => :b10);"),
         QStringLiteral("  :o2 := v_result;"), QStringLiteral("end;")},
        {ProgInfo.NameSpace, ProgInfo.Name, ProgInfo.Owner, ProgInfo.Dblink, ProgInfo.LineNr, ProgInfo.LibUnitType,
         ProgInfo.EntrypointName, LineNr, Fuzzy, Iterations},
        {QStringLiteral("O1"), QStringLiteral("O2")});
    BreakpointNr = OutInteger(QStringLiteral("O1"));
    return OutInteger(QStringLiteral("O2"));
}

int TDBMSDebugger::SetTimeout(int Timeout)
{
    Run({QStringLiteral("declare"), QStringLiteral("  v_result integer;"), QStringLiteral("begin"),
         QStringLiteral("  v_result := dbms_debug.set_timeout(timeout => :b1);"), QStringLiteral("  :o1 := v_result;"),
         QStringLiteral("end;")},
        {Timeout}, {QStringLiteral("O1")});
    return OutInteger(QStringLiteral("O1"));
}

void TDBMSDebugger::SetTimeoutBehaviour(int Behaviour)
{
    Run({QStringLiteral("begin"), QStringLiteral("  dbms_debug.set_timeout_behaviour(behaviour => :b1);"),
         QStringLiteral("end;")},
        {Behaviour});
}

void TDBMSDebugger::Synchronize(TDebugRuntimeInfo &RunInfo, int InfoRequested)
{
    QStringList lines = {QStringLiteral("declare"), QStringLiteral("  v_run_info dbms_debug.runtime_info;"),
                         QStringLiteral("  v_result integer;"), QStringLiteral("begin")};
    lines << RunInfoAssignments();
    lines << QStringLiteral("  v_result := dbms_debug.synchronize(run_info => v_run_info")
          << Blanks(36) + QStringLiteral(",info_requested => :b15);");
    lines << RunInfoOutputs();
    QVariantList inputs = RunInfoInputs(RunInfo);
    inputs << InfoRequested;
    Run(lines, inputs, RunInfoIntegers, RunInfoStrings);
    RunInfo = RunInfoFromOutputs();
}

bool TDBMSDebugger::TargetProgramRunning()
{
    Run({QStringLiteral("declare"), QStringLiteral("  v_result boolean;"), QStringLiteral("begin"),
         QStringLiteral("  v_result := dbms_debug.target_program_running;"),
         QStringLiteral("  if v_result then :o1 := 1; else :o1 := 0; end if;"), QStringLiteral("end;")},
        {}, {QStringLiteral("O1")});
    return OutInteger(QStringLiteral("O1")) > 0;
}
