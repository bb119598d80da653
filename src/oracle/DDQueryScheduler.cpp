#include "oracle/DDQueryScheduler.h"

#include "oracle/DDQueryText.h"

namespace {

// Owner and name go in as literals with their quotes doubled.
void SchedWrite(TDDQueryText &t, const char *Items, const char *View,
                std::initializer_list<std::pair<const char *, bool>> Conditions, const char *Order)
{
    t.Select(QString::fromLatin1(Items).split(QLatin1Char(' ')));
    t.From({t.V(QString::fromLatin1(View))});
    for (const auto &[column, isObject] : Conditions) {
        t.CondLiteral(QString::fromLatin1(column), isObject ? t.Q.ObjectName() : t.Q.SchemaName());
    }
    if (*Order) {
        t.OrderBy({QString::fromLatin1(Order)});
    }
}

} // namespace

void TDDQuerySchedulerArgumentsPerJob::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "job_name argument_name argument_position argument_type value anydata_value out_argument", "_scheduler_job_args", {{"owner", false}, {"job_name", true}}, "argument_position");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerArgumentsPerJob)

void TDDQuerySchedulerArgumentsPerProgram::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "program_name argument_name argument_position argument_type metadata_attribute default_value default_anydata_value out_argument", "_scheduler_program_args", {{"owner", false}, {"program_name", true}}, "argument_position");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerArgumentsPerProgram)

void TDDQuerySchedulerChainInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "chain_name rule_set_owner rule_set_name number_of_rules number_of_steps enabled evaluation_interval user_rule_set comments", "_scheduler_chains", {{"owner", false}, {"chain_name", true}}, "");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerChainInfo)

void TDDQuerySchedulerChainList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "chain_name enabled", "_scheduler_chains", {{"owner", false}}, "chain_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerChainList)

void TDDQuerySchedulerGroupInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "group_name group_type comments", "_scheduler_groups", {{"group_name", true}, {"owner", false}}, "group_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerGroupInfo)

void TDDQuerySchedulerGroupList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "group_name", "_scheduler_groups", {{"owner", false}}, "group_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerGroupList)

void TDDQuerySchedulerJobClassInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "job_class_name resource_consumer_group service logging_level log_history comments", "_scheduler_job_classes", {{"job_class_name", true}}, "job_class_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerJobClassInfo)

void TDDQuerySchedulerJobClassList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "job_class_name", "_scheduler_job_classes", {}, "job_class_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerJobClassList)

void TDDQuerySchedulerJobInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "owner job_name job_subname job_creator client_id global_uid program_owner program_name job_type job_action number_of_arguments schedule_owner schedule_name schedule_type start_date repeat_interval event_queue_owner event_queue_name event_queue_agent event_condition event_rule end_date job_class enabled auto_drop restartable state job_priority run_count max_runs failure_count max_failures retry_count last_start_date last_run_duration next_run_date schedule_limit max_run_duration logging_level stop_on_window_close instance_stickiness raise_events system job_weight nls_env source destination comments flags", "_scheduler_jobs", {{"job_name", true}, {"owner", false}}, "job_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerJobInfo)

void TDDQuerySchedulerJobList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "enabled job_name", "_scheduler_jobs", {{"owner", false}}, "job_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerJobList)

void TDDQuerySchedulerMembersPerGroup::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "owner group_name member_name", "_scheduler_group_members", {{"owner", false}, {"group_name", true}}, "member_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerMembersPerGroup)

void TDDQuerySchedulerProgramInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "program_name program_type program_action number_of_arguments enabled detached comments", "_scheduler_programs", {{"owner", false}, {"program_name", true}}, "");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerProgramInfo)

void TDDQuerySchedulerProgramList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "program_name enabled", "_scheduler_programs", {{"owner", false}}, "program_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerProgramList)

void TDDQuerySchedulerRulesPerChain::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "owner chain_name rule_owner rule_name condition action comments", "_scheduler_chain_rules", {{"owner", false}, {"chain_name", true}}, "");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerRulesPerChain)

void TDDQuerySchedulerScheduleInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "owner schedule_name schedule_type start_date repeat_interval end_date event_queue_owner event_queue_name event_queue_agent event_condition comments", "_scheduler_schedules", {{"owner", false}, {"schedule_name", true}}, "");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerScheduleInfo)

void TDDQuerySchedulerScheduleList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "schedule_name", "_scheduler_schedules", {{"owner", false}}, "schedule_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerScheduleList)

void TDDQuerySchedulerStepsPerChain::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "owner chain_name step_name program_owner program_name event_schedule_owner event_schedule_name event_queue_owner event_queue_name event_queue_agent event_condition skip pause restart_on_recovery step_type timeout", "_scheduler_chain_steps", {{"owner", false}, {"chain_name", true}}, "");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerStepsPerChain)

void TDDQuerySchedulerWindowGroupInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "window_group_name enabled number_of_windows next_start_date comments", "_scheduler_window_groups", {{"window_group_name", true}}, "");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerWindowGroupInfo)

void TDDQuerySchedulerWindowGroupList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "window_group_name enabled", "_scheduler_window_groups", {}, "window_group_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerWindowGroupList)

void TDDQuerySchedulerWindowInfo::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "window_name resource_plan schedule_owner schedule_name schedule_type start_date repeat_interval end_date duration window_priority enabled comments", "_scheduler_windows", {{"window_name", true}}, "");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerWindowInfo)

void TDDQuerySchedulerWindowList::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "window_name enabled", "_scheduler_windows", {}, "");
    t.Line(QStringLiteral("where schedule_owner = ") + QuoteSQLLiteral(SchemaName()));
    t.Line(QStringLiteral("   or schedule_owner is null"));
    t.OrderBy({QStringLiteral("window_name")});
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerWindowList)

void TDDQuerySchedulerWindowsPerWindowGroup::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SchedWrite(t, "window_group_name window_name", "_scheduler_wingroup_members", {{"window_group_name", true}}, "window_name");
}
ORACLE_REGISTER_QUERY(TDDQuerySchedulerWindowsPerWindowGroup)
