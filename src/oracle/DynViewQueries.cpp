#include "oracle/DynViewQueries.h"

#include "oracle/DDQueryText.h"

#include <QRegularExpression>

namespace {

// Select items, one a line; used where a query begins with "select" and no hint.
void DynViewSelectNoHint(TSQLLines &SQL, const QStringList &Items)
{
    SQL.Add(QStringLiteral("select"));
    for (int i = 0; i < Items.size(); ++i) {
        SQL.Add((i == 0 ? QStringLiteral("  ") : QStringLiteral(" ,")) + Items[i]);
    }
}

// The order column and direction of the SQL area page go into the text as words, so only a
// column name and asc/desc are let through.
QString DynViewOrderWord(const QString &Word, const QString &Caption)
{
    static const QRegularExpression word(QStringLiteral("^[A-Za-z][A-Za-z0-9_$#]*$"));
    const QString text = Word.trimmed();
    if (!word.match(text).hasMatch()) {
        throw EOracleNameError(
            QStringLiteral("%1 \"%2\" is not a column name or sort direction.").arg(Caption, Word));
    }
    return text;
}

} // namespace

void TSQLQueryDBCacheAdvice::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("size_for_estimate"), QStringLiteral("estd_physical_reads")});
    t.From({QStringLiteral("v$db_cache_advice")});
    t.Cond(QStringLiteral("name = 'DEFAULT'"));
    t.Cond(QStringLiteral("advice_status = 'ON'"));
    t.OrderBy({QStringLiteral("size_for_estimate")});
}
ORACLE_REGISTER_QUERY(TSQLQueryDBCacheAdvice)

void TSQLQueryLogMinerOutput::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    DynViewSelectNoHint(SQL, {QStringLiteral("timestamp"), QStringLiteral("username"),
                              QStringLiteral("session_info"), QStringLiteral("sql_redo")});
    t.From({QStringLiteral("v$logmnr_contents")});
    t.OrderBy({QStringLiteral("timestamp")});
}
ORACLE_REGISTER_QUERY(TSQLQueryLogMinerOutput)

void TSQLQueryMemoryTargetAdvice::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("memory_size"), QStringLiteral("memory_size_factor"),
              QStringLiteral("estd_db_time"), QStringLiteral("estd_db_time_factor"),
              QStringLiteral("version")});
    t.FromLine(QStringLiteral("v$memory_target_advice"));
    t.OrderBy({QStringLiteral("memory_size_factor")});
}
ORACLE_REGISTER_QUERY(TSQLQueryMemoryTargetAdvice)

void TSQLQueryNLSParameters::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("parameter"), QStringLiteral("value")});
    t.From({QStringLiteral("v$nls_parameters")});
    t.OrderBy({QStringLiteral("parameter")});
}
ORACLE_REGISTER_QUERY(TSQLQueryNLSParameters)

void TSQLQueryParameters::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("num"), QStringLiteral("name"), QStringLiteral("type"),
              QStringLiteral("value"), QStringLiteral("isdefault"),
              QStringLiteral("isses_modifiable"), QStringLiteral("issys_modifiable"),
              QStringLiteral("ismodified"), QStringLiteral("isadjusted"),
              QStringLiteral("description")});
    t.From({QStringLiteral("v$parameter")});
    if (!Custom(0).isEmpty()) {
        t.Cond(QStringLiteral("upper(name) = ") + QuoteSQLLiteral(Custom(0).toUpper()));
    }
    t.OrderBy({QStringLiteral("name")});
}
ORACLE_REGISTER_QUERY(TSQLQueryParameters)

void TSQLQueryPGATargetAdvice::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("round(pga_target_for_estimate  / 1024 / 1024) pga_target_for_estimate"),
              QStringLiteral("pga_target_factor"), QStringLiteral("advice_status"),
              QStringLiteral("bytes_processed"), QStringLiteral("estd_extra_bytes_rw"),
              QStringLiteral("estd_pga_cache_hit_percentage"),
              QStringLiteral("estd_overalloc_count")});
    t.FromLine(QStringLiteral("v$pga_target_advice"));
    t.OrderBy({QStringLiteral("pga_target_factor")});
}
ORACLE_REGISTER_QUERY(TSQLQueryPGATargetAdvice)

void TSQLQueryResourceLimits::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("resource_name"), QStringLiteral("current_utilization"),
              QStringLiteral("max_utilization"), QStringLiteral("initial_allocation"),
              QStringLiteral("limit_value")});
    t.From({QStringLiteral("v$resource_limit")});
    t.OrderBy({QStringLiteral("resource_name")});
}
ORACLE_REGISTER_QUERY(TSQLQueryResourceLimits)

void TSQLQuerySGATargetAdvice::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("sga_size"), QStringLiteral("sga_size_factor"),
              QStringLiteral("estd_db_time"), QStringLiteral("estd_db_time_factor"),
              QStringLiteral("estd_physical_reads")});
    t.From({QStringLiteral("v$sga_target_advice")});
    t.OrderBy({QStringLiteral("sga_size_factor")});
}
ORACLE_REGISTER_QUERY(TSQLQuerySGATargetAdvice)

void TSQLQuerySharedPoolAdvice::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("shared_pool_size_for_estimate"),
              QStringLiteral("shared_pool_size_factor"), QStringLiteral("estd_lc_size"),
              QStringLiteral("estd_lc_memory_objects"), QStringLiteral("estd_lc_time_saved"),
              QStringLiteral("estd_lc_time_saved_factor"),
              QStringLiteral("estd_lc_memory_object_hits")});
    t.From({QStringLiteral("v$shared_pool_advice")});
    t.OrderBy({QStringLiteral("shared_pool_size_for_estimate")});
}
ORACLE_REGISTER_QUERY(TSQLQuerySharedPoolAdvice)

void TSQLQuerySPParameters::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("sid"), QStringLiteral("name"), QStringLiteral("value"),
              QStringLiteral("isspecified"), QStringLiteral("ordinal"),
              QStringLiteral("update_comment")});
    t.Line(QStringLiteral("from"));
    t.Line(QStringLiteral(" v$spparameter"));
    t.OrderBy({QStringLiteral("sid"), QStringLiteral("name")});
}
ORACLE_REGISTER_QUERY(TSQLQuerySPParameters)

void TSQLQuerySqlArea::GenerateSQL(TSQLLines &SQL)
{
    // The ages come from edit fields and go into the text bare, so they must be numbers.
    const QString maxAge = CheckSQLNumber(Custom(0), QStringLiteral("The maximum age"));
    const QString minAge = CheckSQLNumber(Custom(1), QStringLiteral("The minimum age"));
    const QString orderColumn = DynViewOrderWord(Custom(2), QStringLiteral("The sort column"));
    const QString direction = DynViewOrderWord(Custom(3), QStringLiteral("The sort direction"));
    TDDQueryText t(SQL, *this);
    DynViewSelectNoHint(
        SQL, {QStringLiteral("sql_fulltext"), QStringLiteral("sharable_mem"),
              QStringLiteral("persistent_mem"), QStringLiteral("runtime_mem"),
              QStringLiteral("sorts"), QStringLiteral("fetches"), QStringLiteral("executions"),
              QStringLiteral("first_load_time"), QStringLiteral("parse_calls"),
              QStringLiteral("disk_reads"), QStringLiteral("direct_writes"),
              QStringLiteral("buffer_gets"), QStringLiteral("application_wait_time"),
              QStringLiteral("concurrency_wait_time"), QStringLiteral("cluster_wait_time"),
              QStringLiteral("user_io_wait_time"), QStringLiteral("plsql_exec_time"),
              QStringLiteral("java_exec_time"), QStringLiteral("rows_processed"),
              QStringLiteral("optimizer_mode"), QStringLiteral("optimizer_cost"),
              QStringLiteral("parsing_schema_name"), QStringLiteral("module"),
              QStringLiteral("action"), QStringLiteral("cpu_time"),
              QStringLiteral("elapsed_time"), QStringLiteral("last_load_time"),
              QStringLiteral("program_id"), QStringLiteral("program_line#"),
              QStringLiteral("last_active_time"), QStringLiteral("bind_data")});
    t.From({QStringLiteral("v$sqlarea")});
    t.Line(QStringLiteral("where last_active_time between sysdate - ") + maxAge
           + QStringLiteral(" and sysdate - ") + minAge);
    t.Line(QStringLiteral("order by"));
    t.Line(QStringLiteral("  ") + orderColumn + QLatin1Char(' ') + direction);
}
ORACLE_REGISTER_QUERY(TSQLQuerySqlArea)

void TSQLQuerySystemEvents::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({QStringLiteral("event"), QStringLiteral("total_waits"),
              QStringLiteral("total_timeouts"), QStringLiteral("time_waited"),
              QStringLiteral("average_wait")});
    t.From({QStringLiteral("v$system_event")});
    t.OrderBy({QStringLiteral("event")});
}
ORACLE_REGISTER_QUERY(TSQLQuerySystemEvents)
