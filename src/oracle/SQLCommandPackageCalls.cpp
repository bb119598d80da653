#include "oracle/SQLCommandPackageCalls.h"

#include "core/CharCase.h"

// Names and values reach these blocks inside string literals: every literal doubles its quotes,
// and numbers and flags are checked, so no input can change what the block does.

namespace {

QString PkgBlanks(int Count)
{
    return QString(Count, QLatin1Char(' '));
}

QString PkgBegin(bool KeywordCase)
{
    return KeywordCase ? ApplyKeywordCase(QStringLiteral("begin")) : QStringLiteral("begin");
}

QString PkgEnd(bool KeywordCase)
{
    return (KeywordCase ? ApplyKeywordCase(QStringLiteral("end")) : QStringLiteral("end"))
           + QLatin1Char(';');
}

// 'SCHEMA.NAME' as the scheduler packages take a qualified name.
QString PkgQualified(const QString &Schema, const QString &Name)
{
    return QuoteSQLLiteral(Schema + QLatin1Char('.') + Name);
}

QString PkgBoolean(const QString &Value, const QString &Caption)
{
    if (Value.compare(QLatin1String("true"), Qt::CaseInsensitive) != 0
        && Value.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0) {
        throw EOracleNameError(
            QStringLiteral("%1 must be true or false: \"%2\" is not.").arg(Caption, Value));
    }
    return Value;
}

// begin / <Call>(<Argument> => 'S.O' / (blanks) ,force => true); / end;
void PkgSchedulerDrop(TSQLLines &SQL, bool KeywordCase, const char *Call, const char *Argument,
                      int Blanks, const TOracleFactoryQuery &Q)
{
    SQL.Add(PkgBegin(KeywordCase));
    SQL.Add(QStringLiteral("  %1(%2 => ").arg(QLatin1String(Call), QLatin1String(Argument))
            + PkgQualified(Q.SchemaName(), Q.ObjectName()));
    SQL.Add(PkgBlanks(Blanks) + QStringLiteral(",force => true);"));
    SQL.Add(PkgEnd(KeywordCase));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Scheduler and job commands

void TSQLCommandDropSchedulerChain::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, true, "dbms_scheduler.drop_chain", "chain_name", 27, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSchedulerChain)

void TSQLCommandDropSchedulerGroup::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, false, "dbms_scheduler.drop_group", "group_name", 27, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSchedulerGroup)

void TSQLCommandDropSchedulerJob::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, true, "dbms_scheduler.drop_job", "job_name", 25, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSchedulerJob)

void TSQLCommandDropSchedulerJobClass::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, false, "dbms_scheduler.drop_job_class", "job_class_name", 31, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSchedulerJobClass)

void TSQLCommandDropSchedulerProgram::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, false, "dbms_scheduler.drop_program", "program_name", 29, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSchedulerProgram)

void TSQLCommandDropSchedulerSchedule::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, false, "dbms_scheduler.drop_schedule", "schedule_name", 30, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropSchedulerSchedule)

void TSQLCommandDropWindow::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, true, "dbms_scheduler.drop_window", "window_name", 28, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropWindow)

void TSQLCommandDropWindowGroup::GenerateSQL(TSQLLines &SQL)
{
    PkgSchedulerDrop(SQL, true, "dbms_scheduler.drop_window_group", "group_name", 34, *this);
}
ORACLE_REGISTER_QUERY(TSQLCommandDropWindowGroup)

void TSQLCommandRemoveWindowFromGroup::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_scheduler.remove_window_group_member(group_name => ")
            + PkgQualified(SchemaName(), ObjectName()));
    SQL.Add(PkgBlanks(43) + QStringLiteral(",window_list => ")
            + PkgQualified(SchemaName(), Custom(0)) + QStringLiteral(");"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandRemoveWindowFromGroup)

void TSQLCommandRunScheduleJob::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_scheduler.run_job(job_name => ")
            + PkgQualified(SchemaName(), ObjectName()));
    SQL.Add(PkgBlanks(24) + QStringLiteral(",use_current_session => true);"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandRunScheduleJob)

void TSQLCommandSchedulerDisable::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_scheduler.disable(name => ")
            + PkgQualified(SchemaName(), ObjectName()) + QStringLiteral(");"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandSchedulerDisable)

void TSQLCommandSchedulerEnable::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_scheduler.enable(name => ")
            + PkgQualified(SchemaName(), ObjectName()) + QStringLiteral(");"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandSchedulerEnable)

void TSQLCommandRemoveJob::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_job.remove(job => '")
            + CheckSQLNumber(ObjectName(), QStringLiteral("The job number")) + QStringLiteral("');"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandRemoveJob)

void TSQLCommandRunJob::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_job.run(job => '")
            + CheckSQLNumber(ObjectName(), QStringLiteral("The job number")) + QLatin1Char('\''));
    SQL.Add(PkgBlanks(14) + QStringLiteral(",force => false);"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandRunJob)

void TSQLCommandSetJobBroken::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_job.broken(job => '")
            + CheckSQLNumber(ObjectName(), QStringLiteral("The job number")) + QLatin1Char('\''));
    SQL.Add(PkgBlanks(17) + QStringLiteral(",broken => ")
            + PkgBoolean(Custom(0), QStringLiteral("The broken flag")));
    SQL.Add(PkgBlanks(17) + QStringLiteral(",next_date => sysdate);"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandSetJobBroken)

void TSQLCommandDropQueue::GenerateSQL(TSQLLines &SQL)
{
    // A started queue cannot be dropped (ORA-24011): it is stopped first, which leaves a
    // stopped one as it is.
    const QString queue =
        QuoteSQLLiteral(SchemaName() + QLatin1Char('.') + QuoteOracleName(ObjectName()));
    SQL.Add(PkgBegin(true));
    SQL.Add(QStringLiteral("  dbms_aqadm.stop_queue("));
    SQL.Add(QStringLiteral("    queue_name => ") + queue);
    SQL.Add(QStringLiteral("   ,wait => true);"));
    SQL.Add(QStringLiteral("  dbms_aqadm.drop_queue("));
    SQL.Add(QStringLiteral("    queue_name => ") + queue);
    SQL.Add(QStringLiteral("   ,auto_commit => true);"));
    SQL.Add(PkgEnd(true));
}
ORACLE_REGISTER_QUERY(TSQLCommandDropQueue)

// ---------------------------------------------------------------------------------------------
// Alert commands

void TSQLCommandAlertRegister::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(PkgBegin(true));
    SQL.Add(QStringLiteral("  dbms_alert.register(name => ") + QuoteSQLLiteral(SchemaName())
            + QStringLiteral(");"));
    SQL.Add(PkgEnd(true));
}
ORACLE_REGISTER_QUERY(TSQLCommandAlertRegister)

void TSQLCommandAlertRemove::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(PkgBegin(true));
    SQL.Add(QStringLiteral("  dbms_alert.remove(name => ") + QuoteSQLLiteral(SchemaName())
            + QStringLiteral(");"));
    SQL.Add(PkgEnd(true));
}
ORACLE_REGISTER_QUERY(TSQLCommandAlertRemove)

void TSQLCommandAlertRemoveAll::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(PkgBegin(true));
    SQL.Add(QStringLiteral("  dbms_alert.removeall;"));
    SQL.Add(PkgEnd(true));
}
ORACLE_REGISTER_QUERY(TSQLCommandAlertRemoveAll)

void TSQLCommandAlertSignal::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_alert.signal(name => :name"));
    SQL.Add(PkgBlanks(19) + QStringLiteral(",message => :message);"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandAlertSignal)

void TSQLCommandAlertWaitAny::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(PkgBegin(true));
    SQL.Add(QStringLiteral("  dbms_alert.waitany(name => :name"));
    SQL.Add(PkgBlanks(20) + QStringLiteral(",message => :message"));
    SQL.Add(PkgBlanks(20) + QStringLiteral(",status => :status"));
    SQL.Add(PkgBlanks(20) + QStringLiteral(",timeout => :timeout);"));
    SQL.Add(PkgEnd(true));
}
ORACLE_REGISTER_QUERY(TSQLCommandAlertWaitAny)

// ---------------------------------------------------------------------------------------------
// Session, system and other commands

void TSQLCommandApplicationInfoSetClientInfo::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_application_info.set_client_info(client_info => ")
            + QuoteSQLLiteral(SchemaName()) + QStringLiteral(");"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandApplicationInfoSetClientInfo)

void TSQLCommandApplicationInfoSetModule::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_application_info.set_module(module_name => ")
            + QuoteSQLLiteral(SchemaName()));
    SQL.Add(PkgBlanks(34) + QStringLiteral(",action_name => ") + QuoteSQLLiteral(ObjectName())
            + QStringLiteral(");"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandApplicationInfoSetModule)

void TSQLCommandCloseDBLink::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(ApplyKeywordCase(QStringLiteral("ALTER SESSION")));
    SQL.Add(ApplyKeywordCase(QStringLiteral("  CLOSE DATABASE LINK")) + QLatin1Char(' ')
            + QuoteOracleName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandCloseDBLink)

void TSQLCommandDisconnectSession::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER SYSTEM DISCONNECT SESSION '")
            + CheckSQLNumber(SchemaName(), QStringLiteral("The session id")) + QStringLiteral(", ")
            + CheckSQLNumber(ObjectName(), QStringLiteral("The serial number"))
            + QStringLiteral("' IMMEDIATE"));
}
ORACLE_REGISTER_QUERY(TSQLCommandDisconnectSession)

void TSQLCommandFlushSharedPool::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(ApplyKeywordCase(QStringLiteral("ALTER SYSTEM")));
    SQL.Add(ApplyKeywordCase(QStringLiteral("  FLUSH SHARED_POOL")));
}
ORACLE_REGISTER_QUERY(TSQLCommandFlushSharedPool)

void TSQLCommandKillSession::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER SYSTEM KILL SESSION '")
            + CheckSQLNumber(SchemaName(), QStringLiteral("The session id")) + QStringLiteral(", ")
            + CheckSQLNumber(ObjectName(), QStringLiteral("The serial number"))
            + QStringLiteral("' IMMEDIATE"));
}
ORACLE_REGISTER_QUERY(TSQLCommandKillSession)

void TSQLCommandMetaDataGetDdl::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  :source := dbms_metadata.get_ddl(object_type => :object_type"));
    SQL.Add(PkgBlanks(34) + QStringLiteral(",name => :name"));
    SQL.Add(PkgBlanks(34) + QStringLiteral(",schema => :schema);"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandMetaDataGetDdl)

void TSQLCommandRowIdInfo::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_rowid.rowid_info(rowid_in => :rowid,"));
    SQL.Add(PkgBlanks(24) + QStringLiteral("rowid_type => :rowid_type,"));
    SQL.Add(PkgBlanks(24) + QStringLiteral("object_number => :object_number,"));
    SQL.Add(PkgBlanks(24) + QStringLiteral("relative_fno => :relative_fno,"));
    SQL.Add(PkgBlanks(24) + QStringLiteral("block_number => :block_number,"));
    SQL.Add(PkgBlanks(24) + QStringLiteral("row_number => :row_number);"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandRowIdInfo)

void TSQLCommandSetCurrentSchema::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("ALTER SESSION"));
    SQL.Add(QStringLiteral("  SET CURRENT_SCHEMA = ") + QuoteOracleName(ObjectName()));
}
ORACLE_REGISTER_QUERY(TSQLCommandSetCurrentSchema)

void TSQLCommandSetSqlTraceInSession::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_system.set_sql_trace_in_session(")
            + CheckSQLNumber(SchemaName(), QStringLiteral("The session id")) + QStringLiteral(", ")
            + CheckSQLNumber(ObjectName(), QStringLiteral("The serial number"))
            + QStringLiteral(", ") + PkgBoolean(Custom(0), QStringLiteral("The trace flag"))
            + QStringLiteral(");"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandSetSqlTraceInSession)

void TSQLCommandWarningSetting::GenerateSQL(TSQLLines &SQL)
{
    SQL.Add(QStringLiteral("begin"));
    SQL.Add(QStringLiteral("  dbms_warning.set_warning_setting_string(value => ")
            + QuoteSQLLiteral(ObjectName()));
    SQL.Add(PkgBlanks(41) + QStringLiteral(",scope => ") + QuoteSQLLiteral(SchemaName())
            + QStringLiteral(");"));
    SQL.Add(QStringLiteral("end;"));
}
ORACLE_REGISTER_QUERY(TSQLCommandWarningSetting)
