#include "oracle/DDQuerySourceSession.h"

#include "oracle/DDQueryText.h"

namespace
{

QStringList SsItems(std::initializer_list<const char *> Items)
{
    QStringList result;
    for (const char *i : Items) {
        result << QString::fromLatin1(i);
    }
    return result;
}

QString SsS(const char *Text)
{
    return QString::fromLatin1(Text);
}

// Session ids, serial numbers and hash values stand bare in the text: they must be numbers.
QString SsNumber(const QString &Value, const char *Caption)
{
    return CheckSQLNumber(Value, QString::fromLatin1(Caption));
}

// A list of line numbers separated by commas, each checked.
QString SsNumberList(const QString &Value)
{
    QStringList numbers;
    for (const QString &n : Value.split(QLatin1Char(','))) {
        numbers << CheckSQLNumber(n, QStringLiteral("A line number"));
    }
    return numbers.join(QLatin1Char(','));
}

bool SsPresent(const TOracleFactoryQuery &Q, int Index)
{
    return Index < Q.CustomInfo().size() && !Q.CustomInfo()[Index].isEmpty();
}

// A view without conditions: select the items from the view, optionally ordered.
void SsSimple(TSQLLines &SQL, TOracleFactoryQuery &Q, std::initializer_list<const char *> Items,
              const char *View, std::initializer_list<const char *> Order,
              const char *Condition = nullptr)
{
    TDDQueryText t(SQL, Q);
    t.Select(SsItems(Items));
    t.From({SsS(View)});
    if (Condition) {
        t.Cond(SsS(Condition));
    }
    if (Order.size() > 0) {
        t.OrderBy(SsItems(Order));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Source and search

void TDDQueryObjectSource::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SsS("text")});
    t.From({t.V(SsS("_source"))});
    t.CondBind(SsS("owner"), SsS(":p_schemaname"), SchemaName());
    t.CondBind(SsS("name"), SsS(":p_name"), ObjectName());
    if (SsPresent(*this, 0)) {
        t.CondLiteral(SsS("type"), Custom(0));
    }
    t.OrderBy({SsS("line")});
}
ORACLE_REGISTER_QUERY(TDDQueryObjectSource)

void TDDQuerySearchSourceContext::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"line", "text"}));
    t.From({t.V(SsS("_source"))});
    t.CondBind(SsS("owner"), SsS(":p_schemaname"), SchemaName());
    t.CondBind(SsS("name"), SsS(":p_name"), ObjectName());
    t.CondLiteral(SsS("type"), Custom(0));
    t.Cond(SsS("line in (") + SsNumberList(Custom(1)) + SsS(")"));
    t.Line(SsS("order by line"));
}
ORACLE_REGISTER_QUERY(TDDQuerySearchSourceContext)

void TDDQuerySearchSources::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"type", "name", "line", "text", "owner"}));
    t.From({t.V(SsS("_source"))});
    t.CondBind(SsS("owner"), SsS(":p_schemaname"), SchemaName());
    t.Line(SsS("  and regexp_like(upper(text), upper("));
    SQL.AddBind(SsS(":p_search_text"), ObjectName());
    t.Line(SsS("))"));
    t.Line(SsS("order by 1, 2, 3"));
}
ORACLE_REGISTER_QUERY(TDDQuerySearchSources)

void TDDQuerySearchViewSources::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"owner", "view_name", "text"}));
    t.From({t.V(SsS("_views"))});
    t.CondBind(SsS("owner"), SsS(":p_schemaname"), SchemaName());
    t.Line(SsS("order by 1"));
}
ORACLE_REGISTER_QUERY(TDDQuerySearchViewSources)

void TDDQueryTriggerSource::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"description", "when_clause", "trigger_body"}));
    t.From({t.V(SsS("_triggers"))});
    t.CondBind(SsS("trigger_name"), SsS(":p_triggername"), ObjectName());
    t.CondBind(SsS("owner"), SsS(":p_schemaname"), SchemaName());
}
ORACLE_REGISTER_QUERY(TDDQueryTriggerSource)

void TDDQueryViewSource::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select({SsS("text")});
    t.From({t.V(SsS("_views"))});
    t.CondBind(SsS("view_name"), SsS(":p_viewname"), ObjectName());
    t.CondBind(SsS("owner"), SsS(":p_schemaname"), SchemaName());
}
ORACLE_REGISTER_QUERY(TDDQueryViewSource)

// ---------------------------------------------------------------------------------------------
// Sessions

void TDDQueryAccessPerSession::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"owner", "object", "type"}));
    t.From({SsS("v$access")});
    t.Cond(SsS("sid = ") + SsNumber(ObjectName(), "The session id"));
    t.OrderBy(SsItems({"owner", "object", "type"}));
}
ORACLE_REGISTER_QUERY(TDDQueryAccessPerSession)

void TDDQueryAllLocks::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"s.username", "s.machine", "s.osuser", "s.program", "s.serial#",
                      "s.sql_address", "s.sql_hash_value", "lk.sid", "lk.type", "lk.lmode",
                      "lk.request", "lk.id1", "lk.id2", "lk.block"}));
    t.From(SsItems({"v$lock lk", "v$session s"}));
    t.Cond(SsS("lk.lmode > 1"));
    t.Cond(SsS("s.username is not null"));
    t.Cond(SsS("lk.sid = s.sid"));
    if (!CustomInfo().isEmpty() &&
        CustomInfo()[0].compare(QLatin1String("blocking"), Qt::CaseInsensitive) == 0) {
        t.Cond(SsS("lk.block = 1"));
    }
    if (!ObjectName().isEmpty()) {
        t.CondLiteral(SsS("s.sid"), SsNumber(ObjectName(), "The session id"));
    }
    t.OrderBy({SsS("1")});
}
ORACLE_REGISTER_QUERY(TDDQueryAllLocks)

void TDDQueryEventsPerSession::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"event", "total_waits", "total_timeouts", "time_waited", "average_wait",
                      "max_wait"}));
    t.From({SsS("v$session_event")});
    t.Cond(SsS("sid = ") + SsNumber(ObjectName(), "The session id"));
    t.OrderBy({SsS("event")});
}
ORACLE_REGISTER_QUERY(TDDQueryEventsPerSession)

void TDDQueryGetOpenCursors::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"sql_text", "address", "hash_value"}));
    t.From({SsS("v$open_cursor")});
    if (!CustomInfo().isEmpty()) {
        t.Cond(SsS("sid = ") + SsNumber(Custom(0), "The session id"));
    }
}
ORACLE_REGISTER_QUERY(TDDQueryGetOpenCursors)

void TDDQueryGetSQLText::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    SQL.Add(SsS("select /* FIRST_ROWS */"));
    SQL.Add(SsS("  s1.sql_text sql_text"));
    SQL.Add(SsS(" ,s2.sql_text sql_newlines"));
    t.From(SsItems({"v$sqltext s1", "v$sqltext_with_newlines s2"}));
    t.Cond(SsS("s2.hash_value = s1.hash_value"));
    if (!CustomInfo().isEmpty()) {
        t.Cond(SsS("s1.hash_value = ") + SsNumber(Custom(0), "The hash value"));
    }
    t.Cond(SsS("s1.piece = s2.piece"));
    t.OrderBy({SsS("s1.piece")});
}
ORACLE_REGISTER_QUERY(TDDQueryGetSQLText)

void TDDQueryLongOpsPerSession::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"opname", "target", "target_desc", "sofar", "totalwork", "units",
                      "start_time", "last_update_time", "time_remaining", "elapsed_seconds",
                      "context", "message", "username", "sql_address", "sql_hash_value",
                      "qcsid"}));
    t.From({SsS("v$session_longops")});
    t.Cond(SsS("sid = ") + SsNumber(SchemaName(), "The session id"));
    t.Cond(SsS("serial# = ") + SsNumber(ObjectName(), "The serial number"));
}
ORACLE_REGISTER_QUERY(TDDQueryLongOpsPerSession)

void TDDQueryStatisticsPerSession::GenerateSQL(TSQLLines &SQL)
{
    TDDQueryText t(SQL, *this);
    t.Select(SsItems({"n.name", "s.value"}));
    t.From(SsItems({"v$sesstat s", "v$statname n"}));
    t.Cond(SsS("s.statistic# = n.statistic#"));
    t.Cond(SsS("s.sid = ") + SsNumber(ObjectName(), "The session id"));
    t.OrderBy({SsS("n.name")});
}
ORACLE_REGISTER_QUERY(TDDQueryStatisticsPerSession)

// ---------------------------------------------------------------------------------------------
// Instance

void TDDQueryArchiveDestinations::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this, {"destination"}, "v$archive_dest", {"destination"},
             "destination is not null");
}
ORACLE_REGISTER_QUERY(TDDQueryArchiveDestinations)

void TDDQueryArchiveLogFiles::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this,
             {"log_id", "filename", "low_time", "high_time", "db_name", "low_scn", "next_scn",
              "info"},
             "v$logmnr_logs", {"filename"});
}
ORACLE_REGISTER_QUERY(TDDQueryArchiveLogFiles)

void TDDQueryCompatibility::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this, {"description", "release"}, "v$compatibility", {"description"});
}
ORACLE_REGISTER_QUERY(TDDQueryCompatibility)

void TDDQueryLicence::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this,
             {"sessions_max", "sessions_warning", "sessions_current", "sessions_highwater",
              "users_max"},
             "v$license", {});
}
ORACLE_REGISTER_QUERY(TDDQueryLicence)

void TDDQueryOptions::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this, {"parameter", "value"}, "v$option", {"parameter"});
}
ORACLE_REGISTER_QUERY(TDDQueryOptions)

void TDDQueryPGAStatistics::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this, {"name", "value", "unit"}, "v$pgastat", {"name"});
}
ORACLE_REGISTER_QUERY(TDDQueryPGAStatistics)

void TDDQuerySGA::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this, {"name", "bytes", "resizeable"}, "v$sgainfo", {"name"});
}
ORACLE_REGISTER_QUERY(TDDQuerySGA)

void TDDQuerySGAStats::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this, {"coalesce(pool, 'other pools') pool", "name", "bytes"}, "v$sgastat",
             {"1", "3 desc"});
}
ORACLE_REGISTER_QUERY(TDDQuerySGAStats)

void TDDQueryVersion::GenerateSQL(TSQLLines &SQL)
{
    SsSimple(SQL, *this, {"banner"}, "v$version", {"banner"});
}
ORACLE_REGISTER_QUERY(TDDQueryVersion)
