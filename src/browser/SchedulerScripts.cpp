#include "browser/SchedulerScripts.h"

#include "browser/BasicOracleDialog.h"
#include "core/TextUtils.h"
#include "oracle/QueryFactory.h"

namespace {

// A value as an Oracle string expression; multi-line values continue under their parameter.
QString Str(const QString &Value, int Indent)
{
    return QuoteSQLStringChr(Value, Indent);
}

class TScript
{
public:
    // One text; a line break inside it starts a new line.
    void Add(const QString &Text)
    {
        QString t = Text;
        t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        t.remove(QLatin1Char('\r'));
        Lines << t.split(QLatin1Char('\n'));
    }
    void End()
    {
        Add(QStringLiteral("  );"));
        Add(QStringLiteral("end;"));
        Add(QStringLiteral("/"));
    }
    QStringList Lines;
};

// Job classes, windows and window groups are held by SYS whichever schema is browsed: the
// scheduler refuses them under any other owner.
const QString SysOwner = QStringLiteral("SYS");

} // namespace

QString RepeatIntervalText(const TRepeatIntervalFields &Fields)
{
    QString r = QStringLiteral("FREQ=") + Fields.Frequency;
    if (Fields.Interval > 0) {
        r += QStringLiteral(";INTERVAL=") + QString::number(Fields.Interval);
    }
    const auto part = [&r](const char *Key, const QString &Value) {
        if (!Value.isEmpty()) {
            r += QLatin1Char(';') + QLatin1String(Key) + QLatin1Char('=') + Value;
        }
    };
    part("BYYEARDAY", Fields.ByYearDay);
    part("BYMONTH", Fields.ByMonth);
    part("BYMONTHDAY", Fields.ByMonthDay);
    part("BYDATE", Fields.ByDate);
    part("BYWEEKNO", Fields.ByWeekNo);
    part("BYDAY", Fields.ByDay);
    part("BYHOUR", Fields.ByHour);
    part("BYMINUTE", Fields.ByMinute);
    part("BYSECOND", Fields.BySecond);
    return r;
}

QString SchedulerQualifiedName(const QString &Schema, const QString &DictionaryName)
{
    try {
        return Str(QuoteOracleNameIfNeeded(Schema) + QLatin1Char('.')
                       + QuoteOracleNameIfNeeded(DictionaryName),
                   0);
    } catch (const EOracleNameError &e) {
        throw EToolDialogError(e.Message());
    }
}

QString SchedulerTypedQualifiedName(const QString &Schema, const QString &TypedName,
                                    const QString &Caption)
{
    if (TypedName.trimmed().isEmpty()) {
        throw EToolDialogError(QStringLiteral("Please fill in a %1!").arg(Caption));
    }
    QString name;
    try {
        name = TypedOracleName(TypedName.trimmed());
    } catch (const EOracleNameError &e) {
        throw EToolDialogError(QStringLiteral("The %1 is not valid: %2").arg(Caption, e.Message()));
    }
    return SchedulerQualifiedName(Schema, name);
}

QStringList SchedulerChainScript(const TSchedulerObjectFields &Fields)
{
    const QString name = SchedulerTypedQualifiedName(Fields.Schema, Fields.Name, QStringLiteral("chain name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_chain("));
    s.Add(QStringLiteral("     chain_name      => ") + name);
    s.Add(QStringLiteral("    ,rule_set_name   => null"));
    s.Add(QStringLiteral("    ,evaluation_interval => null"));
    s.Add(QStringLiteral("    ,comments        => ") + Str(Fields.Comments, 24));
    s.End();
    return s.Lines;
}

QStringList SchedulerJobScript(const TSchedulerJobFields &Fields)
{
    const QString name = SchedulerTypedQualifiedName(Fields.Schema, Fields.Name, QStringLiteral("job name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_job("));
    s.Add(QStringLiteral("     job_name        => ") + name);
    s.Add(QStringLiteral("    ,job_type        => 'PLSQL_BLOCK'"));
    s.Add(QStringLiteral("    ,job_action      => ") + Str(Fields.What, 24));
    s.Add(QStringLiteral("    ,start_date      => systimestamp + (1/24)"));
    s.Add(QStringLiteral("    ,repeat_interval => 'freq=hourly; interval=2; byminute=0; bysecond=0;'"));
    s.Add(QStringLiteral("    ,end_date        => null"));
    s.Add(QStringLiteral("    ,job_class       => ") + Str(QStringLiteral("DEFAULT_JOB_CLASS"), 0));
    s.Add(QStringLiteral("    ,enabled         => true"));
    s.Add(QStringLiteral("    ,auto_drop       => true"));
    s.Add(QStringLiteral("    ,comments        => ") + Str(Fields.Comments, 24));
    s.End();
    return s.Lines;
}

QStringList SchedulerJobClassScript(const TSchedulerObjectFields &Fields)
{
    const QString name = SchedulerTypedQualifiedName(SysOwner, Fields.Name, QStringLiteral("job class name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_job_class("));
    s.Add(QStringLiteral("     job_class_name          => ") + name);
    s.Add(QStringLiteral("    ,resource_consumer_group => ''"));
    s.Add(QStringLiteral("    ,service                 => ''"));
    s.Add(QStringLiteral("    ,logging_level           => dbms_scheduler.logging_runs"));
    s.Add(QStringLiteral("    ,log_history             => null"));
    s.Add(QStringLiteral("    ,comments                => ") + Str(Fields.Comments, 32));
    s.End();
    return s.Lines;
}

QStringList SchedulerGroupScript(const TSchedulerObjectFields &Fields)
{
    const QString name = SchedulerTypedQualifiedName(Fields.Schema, Fields.Name, QStringLiteral("group name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_group("));
    s.Add(QStringLiteral("     group_name => ") + name);
    s.Add(QStringLiteral("    ,group_type => 'DB_DEST'"));
    s.Add(QStringLiteral("    ,member     => ''"));
    s.Add(QStringLiteral("    ,comments   => ") + Str(Fields.Comments, 19));
    s.End();
    return s.Lines;
}

QStringList SchedulerProgramScript(const TSchedulerProgramFields &Fields)
{
    const QString name = SchedulerTypedQualifiedName(Fields.Schema, Fields.Name, QStringLiteral("program name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_program("));
    s.Add(QStringLiteral("     program_name => ") + name);
    s.Add(QStringLiteral("    ,program_type => ") + Str(Fields.ProgramType, 0));
    s.Add(QStringLiteral("    ,program_action => ") + Str(Fields.What, 23));
    s.Add(QStringLiteral("    ,number_of_arguments => 0"));
    s.Add(QStringLiteral("    ,enabled => true"));
    s.Add(QStringLiteral("    ,comments => ") + Str(Fields.Comments, 17));
    s.End();
    return s.Lines;
}

QStringList SchedulerScheduleScript(const TSchedulerScheduleFields &Fields)
{
    const QString name = SchedulerTypedQualifiedName(Fields.Schema, Fields.Name, QStringLiteral("schedule name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_schedule("));
    s.Add(QStringLiteral("     schedule_name   => ") + name);
    s.Add(QStringLiteral("    ,start_date      => systimestamp + (1/24)"));
    s.Add(QStringLiteral("    ,repeat_interval => ") + Str(Fields.RepeatInterval, 0));
    s.Add(QStringLiteral("    ,end_date        => null"));
    s.Add(QStringLiteral("    ,comments        => ") + Str(Fields.Comments, 24));
    s.End();
    return s.Lines;
}

QStringList SchedulerWindowScript(const TSchedulerWindowFields &Fields)
{
    const QString name = SchedulerTypedQualifiedName(SysOwner, Fields.Name, QStringLiteral("window name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_window("));
    s.Add(QStringLiteral("     window_name => ") + name);
    s.Add(QStringLiteral("    ,resource_plan => null"));
    s.Add(QStringLiteral("    ,start_date => systimestamp + (1/24)"));
    s.Add(QStringLiteral("    ,repeat_interval => ") + Str(Fields.RepeatInterval, 0));
    s.Add(QStringLiteral("    ,end_date => null"));
    s.Add(QStringLiteral("    ,duration => numtodsinterval(%1, 'minute')").arg(Fields.DurationMinutes));
    s.Add(QStringLiteral("    ,window_priority => ") + Str(Fields.Priority, 0));
    s.Add(QStringLiteral("    ,comments => ") + Str(Fields.Comments, 24));
    s.End();
    return s.Lines;
}

namespace {

// 'SYS.A, SYS.B': the windows qualified and joined as one string value.
QString WindowList(const QStringList &Windows)
{
    QStringList names;
    try {
        for (const QString &w : Windows) {
            names << SysOwner + QLatin1Char('.') + QuoteOracleNameIfNeeded(w);
        }
    } catch (const EOracleNameError &e) {
        throw EToolDialogError(e.Message());
    }
    return Str(names.join(QStringLiteral(", ")), 0);
}

} // namespace

QStringList SchedulerWindowGroupScript(const TSchedulerWindowGroupFields &Fields)
{
    if (Fields.Name.trimmed().isEmpty()) {
        throw EToolDialogError(QStringLiteral("Please fill in a window group name!"));
    }
    const QString name =
        SchedulerTypedQualifiedName(SysOwner, Fields.Name, QStringLiteral("window group name"));
    TScript s;
    s.Add(QStringLiteral("begin"));
    s.Add(QStringLiteral("  dbms_scheduler.create_window_group(group_name => ") + name);
    s.Add(QStringLiteral("                                    ,window_list => ")
          + WindowList(Fields.Windows));
    s.Add(QStringLiteral("                                    ,comments => ") + Str(Fields.Comments, 49)
          + QStringLiteral(");"));
    s.Add(QStringLiteral("end;"));
    s.Add(QStringLiteral("/"));
    return s.Lines;
}

QStringList SchedulerAddWindowsScript(const TSchedulerAddWindowsFields &Fields)
{
    TScript s;
    for (const QString &w : Fields.Windows) {
        s.Add(QStringLiteral("begin"));
        s.Add(QStringLiteral("  dbms_scheduler.add_window_group_member(group_name => ")
              + SchedulerQualifiedName(SysOwner, Fields.Group));
        s.Add(QStringLiteral("                                        ,window_list => ")
              + WindowList({w}) + QStringLiteral(");"));
        s.Add(QStringLiteral("end;"));
        s.Add(QStringLiteral("/"));
    }
    return s.Lines;
}
