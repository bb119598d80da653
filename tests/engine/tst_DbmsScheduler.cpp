#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/plsql/SchedulerCalendar.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/functions/DbClock.h"
#include "engine/session/JobRunner.h"

#include <QTimeZone>

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{

const char *const kTz = "YYYY-MM-DD HH24:MI:SS TZH:TZM";

// EVALUATE_CALENDAR_STRING's next date as "YYYY-MM-DD HH24:MI:SS +HH:MI", or "ORA-nnnnn".
QString NextDate(TSession &s, const QString &calendar, const QString &start, const QString &after)
{
    const QString block = QStringLiteral(
                              "declare d timestamp with time zone; begin "
                              "dbms_scheduler.evaluate_calendar_string(%1, to_timestamp_tz(%2, '%4'), %3, d); "
                              "dbms_output.put_line(to_char(d, '%4')); end;")
                              .arg(QLatin1Char('\'') + calendar + QLatin1Char('\''), QLatin1Char('\'') + start + QLatin1Char('\''),
                                   after.isEmpty() ? QStringLiteral("null")
                                                   : QStringLiteral("to_timestamp_tz('%1', '%2')").arg(after, QLatin1String(kTz)),
                                   QLatin1String(kTz));
    return BlockOutput(s, block);
}

QString Run(TSession &s, const QString &block)
{
    return FirstError(s, {block});
}

// A program with one argument that records what it was given, and the table it writes.
void BuildRunFixture(TSession &s)
{
    QCOMPARE(RunAll(s, {"create table job_log (msg varchar2(100))",
                        "create or replace procedure log_it(p varchar2) is begin insert into job_log values (p); end;"}),
             0);
}

} // namespace

// DBMS_SCHEDULER: the calendar language, the objects and their views, runs, drops and rights.
class tst_DbmsScheduler : public QObject
{
    Q_OBJECT
private slots:
    void calendar_next_dates_data()
    {
        QTest::addColumn<QString>("calendar");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("expected");
        QTest::newRow("daily at nine, the day after") << "FREQ=DAILY;BYHOUR=9;BYMINUTE=0;BYSECOND=0"
                                                      << "2025-01-01 00:00:00 +00:00" << "2025-01-01 10:00:00 +00:00"
                                                      << "2025-01-02 09:00:00 +00:00";
        QTest::newRow("last day of the month") << "FREQ=MONTHLY;BYMONTHDAY=-1" << "2025-01-31 12:00:00 +00:00"
                                               << "2025-01-31 12:00:00 +00:00" << "2025-02-28 12:00:00 +00:00";
        QTest::newRow("the 31st skips short months") << "FREQ=MONTHLY;BYMONTHDAY=31" << "2025-01-31 08:00:00 +00:00"
                                                     << "2025-01-31 08:00:00 +00:00" << "2025-03-31 08:00:00 +00:00";
        QTest::newRow("29 February waits for a leap year") << "FREQ=YEARLY;BYMONTH=FEB;BYMONTHDAY=29"
                                                           << "2025-01-01 06:00:00 +00:00" << "2025-01-01 06:00:00 +00:00"
                                                           << "2028-02-29 06:00:00 +00:00";
        QTest::newRow("yearly from 29 February") << "FREQ=YEARLY" << "2024-02-29 10:00:00 +00:00"
                                                 << "2024-02-29 10:00:00 +00:00" << "2028-02-29 10:00:00 +00:00";
        QTest::newRow("last day of the year") << "FREQ=YEARLY;BYYEARDAY=-1" << "2024-01-01 00:00:00 +00:00"
                                              << "2024-06-01 00:00:00 +00:00" << "2024-12-31 00:00:00 +00:00";
        QTest::newRow("day 366 only in leap years") << "FREQ=YEARLY;BYYEARDAY=366" << "2025-01-01 00:00:00 +00:00"
                                                    << "2025-01-01 00:00:00 +00:00" << "2028-12-31 00:00:00 +00:00";
        QTest::newRow("second Tuesday") << "FREQ=MONTHLY;BYDAY=2TUE" << "2025-01-01 08:00:00 +00:00"
                                        << "2025-01-20 00:00:00 +00:00" << "2025-02-11 08:00:00 +00:00";
        QTest::newRow("last Friday") << "FREQ=MONTHLY;BYDAY=-1FRI" << "2025-01-01 09:00:00 +00:00"
                                     << "2025-01-31 09:00:00 +00:00" << "2025-02-28 09:00:00 +00:00";
        QTest::newRow("20th Monday of the year") << "FREQ=YEARLY;BYDAY=20MON" << "2025-01-01 00:00:00 +00:00"
                                                 << "2025-01-01 00:00:00 +00:00" << "2025-05-19 00:00:00 +00:00";
        QTest::newRow("fourth Thursday of November") << "FREQ=YEARLY;BYMONTH=11;BYDAY=4THU" << "2025-01-01 12:00:00 +00:00"
                                                     << "2025-01-01 12:00:00 +00:00" << "2025-11-27 12:00:00 +00:00";
        QTest::newRow("last workday by BYSETPOS") << "FREQ=MONTHLY;BYDAY=MON,TUE,WED,THU,FRI;BYSETPOS=-1"
                                                  << "2025-01-01 18:00:00 +00:00" << "2025-05-01 00:00:00 +00:00"
                                                  << "2025-05-30 18:00:00 +00:00";
        QTest::newRow("first workday by BYSETPOS") << "FREQ=MONTHLY;BYDAY=MON,TUE,WED,THU,FRI;BYSETPOS=1"
                                                   << "2025-01-01 08:00:00 +00:00" << "2025-06-01 00:00:00 +00:00"
                                                   << "2025-06-02 08:00:00 +00:00";
        QTest::newRow("ISO week 1 begins in December") << "FREQ=YEARLY;BYWEEKNO=1;BYDAY=MON" << "2025-01-01 10:00:00 +00:00"
                                                       << "2025-01-01 10:00:00 +00:00" << "2025-12-29 10:00:00 +00:00";
        QTest::newRow("week 53 ends in January") << "FREQ=YEARLY;BYWEEKNO=-1;BYDAY=SUN" << "2026-01-01 00:00:00 +00:00"
                                                 << "2026-01-01 00:00:00 +00:00" << "2027-01-03 00:00:00 +00:00";
        QTest::newRow("dates of the year") << "FREQ=YEARLY;BYDATE=0315,1225" << "2025-01-01 07:00:00 +00:00"
                                           << "2025-03-15 07:00:00 +00:00" << "2025-12-25 07:00:00 +00:00";
        QTest::newRow("every four hours on Saturdays") << "FREQ=HOURLY;INTERVAL=4;BYDAY=SAT" << "2025-01-03 22:15:00 +00:00"
                                                       << "2025-01-03 22:15:00 +00:00" << "2025-01-04 02:15:00 +00:00";
        QTest::newRow("half-hourly in the nine o'clock hour") << "FREQ=MINUTELY;INTERVAL=30;BYHOUR=9"
                                                              << "2025-01-01 10:00:00 +00:00" << "2025-01-01 10:00:00 +00:00"
                                                              << "2025-01-02 09:00:00 +00:00";
        QTest::newRow("every 20 seconds") << "FREQ=SECONDLY;INTERVAL=20" << "2025-01-01 00:00:05 +00:00"
                                          << "2025-01-01 00:00:50 +00:00" << "2025-01-01 00:01:05 +00:00";
        QTest::newRow("every other week, Monday and Friday") << "FREQ=WEEKLY;INTERVAL=2;BYDAY=MON,FRI"
                                                             << "2025-01-01 09:00:00 +00:00" << "2025-01-03 09:00:00 +00:00"
                                                             << "2025-01-13 09:00:00 +00:00";
        QTest::newRow("weekly keeps the start's time") << "FREQ=WEEKLY" << "2025-01-01 09:30:15 +00:00"
                                                       << "2025-01-01 09:30:15 +00:00" << "2025-01-08 09:30:15 +00:00";
        QTest::newRow("the start's zone, after given in UTC") << "FREQ=DAILY;BYHOUR=2;BYMINUTE=0;BYSECOND=0"
                                                              << "2025-03-29 00:00:00 -05:00" << "2025-03-29 08:00:00 +00:00"
                                                              << "2025-03-30 02:00:00 -05:00";
        QTest::newRow("a fixed offset keeps its wall time over a change of summer time")
            << "FREQ=DAILY" << "2025-03-29 02:30:00 +01:00" << "2025-03-29 02:30:00 +01:00" << "2025-03-30 02:30:00 +01:00";
        QTest::newRow("first run is the start itself") << "FREQ=DAILY;BYHOUR=6" << "2025-01-01 06:00:00 +00:00"
                                                       << "2024-12-31 00:00:00 +00:00" << "2025-01-01 06:00:00 +00:00";
        QTest::newRow("a date that never comes again") << "FREQ=YEARLY;BYDATE=20250101" << "2025-01-01 00:00:00 +00:00"
                                                       << "2025-01-01 00:00:00 +00:00" << "";
    }

    void calendar_next_dates()
    {
        QFETCH(QString, calendar);
        QFETCH(QString, start);
        QFETCH(QString, after);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        QCOMPARE(NextDate(*s, calendar, start, after), expected);
    }

    // A region's summer time: the wall time stays, the offset changes (the engine's values carry
    // offsets only, so the region is given to the calendar directly).
    void calendar_follows_a_regions_summer_time()
    {
        TOraDateTime start;
        QVERIFY(TOraDateTime::Decode(QStringLiteral("2025-03-28 09:00:00 +01:00"), start));
        start.TzRegion = QStringLiteral("Europe/Berlin");
        TCalendarWalker walker(ParseCalendarString(QStringLiteral("FREQ=DAILY")), start);
        QStringList dates;
        for (int i = 0; i < 4; ++i) {
            const std::optional<TOraDateTime> d = walker.Next();
            QVERIFY(d.has_value());
            dates << d->EncodeTimestampTZ().left(19) + QLatin1Char(' ') + FormatTzOffset(d->TzMinutes);
        }
        QCOMPARE(dates.join(QLatin1Char('|')), QStringLiteral("2025-03-28 09:00:00 +01:00|2025-03-29 09:00:00 +01:00|"
                                                              "2025-03-30 09:00:00 +02:00|2025-03-31 09:00:00 +02:00"));
    }

    void malformed_calendars_fail_at_creation_data()
    {
        QTest::addColumn<QString>("interval");
        QTest::addColumn<QString>("error");
        QTest::newRow("hour out of range") << "FREQ=DAILY;BYHOUR=24"
                                           << "ORA-27418";
        QTest::newRow("FREQ not first") << "BYHOUR=2;FREQ=DAILY"
                                        << "ORA-27415";
        QTest::newRow("unknown frequency") << "FREQ=FORTNIGHTLY"
                                           << "ORA-27412";
        QTest::newRow("unknown clause") << "FREQ=DAILY;BYFOO=1"
                                        << "ORA-27412";
        QTest::newRow("week numbers need a yearly rule") << "FREQ=MONTHLY;BYWEEKNO=3"
                                                         << "ORA-27417";
        QTest::newRow("interval zero") << "FREQ=DAILY;INTERVAL=0"
                                       << "ORA-27418";
        QTest::newRow("unknown weekday") << "FREQ=WEEKLY;BYDAY=XYZ"
                                         << "ORA-27418";
        QTest::newRow("clause twice") << "FREQ=DAILY;BYHOUR=1;BYHOUR=2"
                                      << "ORA-27418";
        QTest::newRow("date that does not exist") << "FREQ=YEARLY;BYDATE=0230"
                                                  << "ORA-27418";
        QTest::newRow("broken PL/SQL expression") << "systimestamp +"
                                                  << "ORA-27465";
    }

    void malformed_calendars_fail_at_creation()
    {
        QFETCH(QString, interval);
        QFETCH(QString, error);
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        QCOMPARE(Run(*s, QStringLiteral("begin dbms_scheduler.create_schedule('S1', repeat_interval => '%1'); end;").arg(interval)),
                 error);
        QCOMPARE(Run(*s, QStringLiteral("begin dbms_scheduler.create_job('J1', 'PLSQL_BLOCK', 'null;', repeat_interval => '%1', "
                                        "enabled => true); end;").arg(interval)),
                 error);
        QCOMPARE(QueryText(*s, "select count(*) from user_objects where object_type in ('SCHEDULE', 'JOB')"), QString("0"));
        // a PL/SQL expression is a repeat interval too
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_schedule('S2', repeat_interval => 'SYSTIMESTAMP + 1/24'); end;"), QString());
        QCOMPARE(QueryText(*s, "select schedule_type from user_scheduler_schedules"), QString("PLSQL"));
    }

    // The blocks the create dialogs of the scheduler browser build, run as they stand.
    void dialog_blocks_create_their_objects_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chain") << "begin\n  dbms_scheduler.create_chain(\n     chain_name      => 'CH1'\n    ,rule_set_name   => null\n"
                                  "    ,evaluation_interval => null\n    ,comments        => 'A chain'\n  );\nend;"
                               << "select chain_name, rule_set_name, number_of_steps, enabled, comments from user_scheduler_chains"
                               << "CH1||0|FALSE|A chain";
        QTest::newRow("job") << "begin\n  dbms_scheduler.create_job(\n     job_name        => 'JOB1'\n"
                                "    ,job_type        => 'PLSQL_BLOCK'\n    ,job_action      => 'begin' || CHR(10) ||\n"
                                "                        '  null;' || CHR(10) ||\n                        'end;'\n"
                                "    ,start_date      => systimestamp + (1/24)\n"
                                "    ,repeat_interval => 'freq=hourly; interval=2; byminute=0; bysecond=0;'\n"
                                "    ,end_date        => null\n    ,job_class       => 'DEFAULT_JOB_CLASS'\n"
                                "    ,enabled         => true\n    ,auto_drop       => true\n    ,comments        => 'Every two hours'\n"
                                "  );\nend;"
                             << "select job_name, job_type, replace(job_action, chr(10), '/'), schedule_type, job_class, enabled, "
                                "auto_drop, state, run_count, comments, "
                                "to_char(next_run_date, 'MI:SS') from user_scheduler_jobs"
                             << "JOB1|PLSQL_BLOCK|begin/  null;/end;|CALENDAR|DEFAULT_JOB_CLASS|TRUE|TRUE|SCHEDULED|0|Every two hours|00:00";
        QTest::newRow("job class") << "begin\n  dbms_scheduler.create_job_class(\n     job_class_name          => 'JC1'\n"
                                      "    ,resource_consumer_group => ''\n    ,service                 => ''\n"
                                      "    ,logging_level           => dbms_scheduler.logging_runs\n    ,log_history             => null\n"
                                      "    ,comments                => 'Nightly'\n  );\nend;"
                                   << "select owner, job_class_name, resource_consumer_group, logging_level, log_history, comments "
                                      "from all_scheduler_job_classes where job_class_name = 'JC1'"
                                   << "SYS|JC1||RUNS||Nightly";
        QTest::newRow("group") << "begin\n  dbms_scheduler.create_group(\n     group_name => 'GRP1'\n"
                                  "    ,group_type => 'DB_DEST'\n    ,member     => ''\n    ,comments   => 'Targets'\n  );\nend;"
                               << "select group_name, group_type, enabled, number_of_members, comments from user_scheduler_groups"
                               << "GRP1|DB_DEST|TRUE|0|Targets";
        QTest::newRow("program") << "begin\n  dbms_scheduler.create_program(\n     program_name => 'PRG1'\n"
                                    "    ,program_type => 'PLSQL_BLOCK'\n    ,program_action => 'begin null; end;'\n"
                                    "    ,number_of_arguments => 0\n    ,enabled => true\n    ,comments => 'A program'\n  );\nend;"
                                 << "select program_name, program_type, program_action, number_of_arguments, enabled, comments "
                                    "from user_scheduler_programs"
                                 << "PRG1|PLSQL_BLOCK|begin null; end;|0|TRUE|A program";
        QTest::newRow("schedule") << "begin\n  dbms_scheduler.create_schedule(\n     schedule_name   => 'SCH1'\n"
                                     "    ,start_date      => systimestamp + (1/24)\n"
                                     "    ,repeat_interval => 'FREQ=DAILY;INTERVAL=1;BYHOUR=2'\n    ,end_date        => null\n"
                                     "    ,comments        => 'Nightly'\n  );\nend;"
                                  << "select schedule_name, schedule_type, repeat_interval, nvl2(start_date, 'Y', 'N'), end_date, "
                                     "comments from user_scheduler_schedules"
                                  << "SCH1|CALENDAR|FREQ=DAILY;INTERVAL=1;BYHOUR=2|Y||Nightly";
        QTest::newRow("window") << "begin\n  dbms_scheduler.create_window(\n     window_name => 'WIN1'\n"
                                   "    ,resource_plan => null\n    ,start_date => systimestamp + (1/24)\n"
                                   "    ,repeat_interval => 'FREQ=WEEKLY;BYDAY=SAT'\n    ,end_date => null\n"
                                   "    ,duration => numtodsinterval(90, 'minute')\n"
                                   "    ,window_priority => 'HIGH'\n    ,comments => 'Weekend'\n  );\nend;"
                                << "select owner, window_name, schedule_type, repeat_interval, window_priority, enabled, "
                                   "to_char(next_start_date, 'DY', 'NLS_DATE_LANGUAGE=ENGLISH'), comments, "
                                   "extract(hour from duration) * 60 + extract(minute from duration) from dba_scheduler_windows "
                                   "where window_name = 'WIN1'"
                                << "SYS|WIN1|CALENDAR|FREQ=WEEKLY;BYDAY=SAT|HIGH|TRUE|SAT|Weekend|90";
        QTest::newRow("window group with windows")
            << "begin\n  dbms_scheduler.create_window_group(group_name => 'WG1'\n"
               "                                    ,window_list => 'WIN_A, WIN_B'\n"
               "                                    ,comments => 'Both');\nend;"
            << "select g.window_group_name, g.enabled, g.number_of_windows, g.comments, "
               "(select listagg(window_name, ',') within group (order by window_name) from dba_scheduler_wingroup_members m "
               "where m.window_group_name = g.window_group_name) from dba_scheduler_window_groups g where g.window_group_name = 'WG1'"
            << "WG1|TRUE|2|Both|WIN_A,WIN_B";
        QTest::newRow("window added to a group") << "begin\n  dbms_scheduler.add_window_group_member(group_name => 'WG0'\n"
                                                    "                                        ,window_list => 'WIN_B');\nend;"
                                                 << "select window_group_name, window_name from dba_scheduler_wingroup_members"
                                                 << "WG0|WIN_B";
    }

    void dialog_blocks_create_their_objects()
    {
        QFETCH(QString, block);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        // the windows the window-group dialogs list
        QCOMPARE(Run(*system, "begin dbms_scheduler.create_window('WIN_A', null, null, 'FREQ=DAILY', null, "
                              "interval '1' hour); dbms_scheduler.create_window('WIN_B', null, null, 'FREQ=DAILY', null, "
                              "interval '2' hour); dbms_scheduler.create_window_group('WG0'); end;"),
                 QString());
        auto s = DemoSession(db);
        // windows, window groups and job classes belong to SYS: made by a user with MANAGE SCHEDULER
        const QString row = QString::fromLatin1(QTest::currentDataTag());
        TSession &runner = row.startsWith(QLatin1String("window")) || row == QLatin1String("job class") ? *system : *s;
        QCOMPARE(Run(runner, block), QString());
        QCOMPARE(QueryText(runner, query), expected);
    }

    // Windows and window groups belong to SYS: a user with MANAGE SCHEDULER alone changes
    // a group's members.
    void scheduler_manager_changes_window_group_members()
    {
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {"create user wg_admin identified by wg_admin",
                                  "grant create session, manage scheduler to wg_admin",
                                  "begin dbms_scheduler.create_window('WIN_A', null, null, 'FREQ=DAILY', null, "
                                  "interval '1' hour); dbms_scheduler.create_window_group('WG0'); end;"}),
                 0);
        auto admin = TSession::Logon(db, QStringLiteral("wg_admin"), QStringLiteral("wg_admin"));
        QCOMPARE(Run(*admin, "begin dbms_scheduler.add_window_group_member('SYS.WG0', 'SYS.WIN_A'); end;"), QString());
        QCOMPARE(QueryText(*system, "select window_group_name, window_name from dba_scheduler_wingroup_members"),
                 QStringLiteral("WG0|WIN_A"));
        QCOMPARE(Run(*admin, "begin dbms_scheduler.remove_window_group_member('SYS.WG0', 'SYS.WIN_A'); end;"), QString());
    }

    // The blocks the script generators write, run again on the engine.
    void generated_scripts_run_again()
    {
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        auto s = DemoSession(db);
        BuildRunFixture(*s);
        const char *const ts = "to_timestamp_tz('2030-01-01 10:00:00.000000 +01:00', 'yyyy-mm-dd hh24:mi:ss.ff tzh:tzm')";
        QCOMPARE(Run(*system, "begin\n  dbms_scheduler.create_job_class(job_class_name => 'BATCH'\n"
                              "                                 ,resource_consumer_group => ''\n"
                              "                                 ,service => ''\n"
                              "                                 ,logging_level => dbms_scheduler.logging_full\n"
                              "                                 ,log_history => 30\n"
                              "                                 ,comments => 'Batch work');\nend;"),
                 QString());
        QCOMPARE(QueryText(*system, "select logging_level, log_history from dba_scheduler_job_classes where job_class_name = 'BATCH'"),
                 QString("FULL|30"));
        QCOMPARE(Run(*s, "begin\n  dbms_scheduler.create_program(program_name => 'LOG_PRG'\n"
                         "                               ,program_type => 'STORED_PROCEDURE'\n"
                         "                               ,program_action => 'log_it'\n"
                         "                               ,number_of_arguments => 1\n"
                         "                               ,enabled => false\n"
                         "                               ,comments => 'Logs');\n\n"
                         "  dbms_scheduler.define_program_argument(program_name => 'LOG_PRG'\n"
                         "                                        ,argument_position => 1\n"
                         "                                        ,argument_name => MSG\n"
                         "                                        ,argument_type => 'VARCHAR2'\n"
                         "                                        ,default_value => 'default text'\n"
                         "                                        ,out_argument => false);\nend;"),
                 QString("ORA-06550"));  // ARGUMENT_NAME is written unquoted: Oracle refuses it as well
        QCOMPARE(Run(*s, "begin\n  dbms_scheduler.create_program(program_name => 'LOG_PRG'\n"
                         "                               ,program_type => 'STORED_PROCEDURE'\n"
                         "                               ,program_action => 'log_it'\n"
                         "                               ,number_of_arguments => 1\n"
                         "                               ,enabled => false\n"
                         "                               ,comments => 'Logs');\n\n"
                         "  dbms_scheduler.define_program_argument(program_name => 'LOG_PRG'\n"
                         "                                        ,argument_position => 1\n"
                         "                                        ,argument_name => 'MSG'\n"
                         "                                        ,argument_type => 'VARCHAR2'\n"
                         "                                        ,default_value => 'default text'\n"
                         "                                        ,out_argument => false);\nend;"),
                 QString());
        QCOMPARE(QueryText(*s, "select argument_name, argument_position, argument_type, default_value, out_argument "
                               "from user_scheduler_program_args"),
                 QString("MSG|1|VARCHAR2|default text|FALSE"));
        QCOMPARE(Run(*s, QStringLiteral("begin\n  dbms_scheduler.create_schedule(schedule_name => 'NIGHTLY'\n"
                                        "                                ,start_date => %1\n"
                                        "                                ,repeat_interval => 'FREQ=DAILY;BYHOUR=2'\n"
                                        "                                ,end_date => null\n"
                                        "                                ,comments => 'Nightly run');\nend;").arg(QLatin1String(ts))),
                 QString());
        QCOMPARE(QueryText(*s, QStringLiteral("select to_char(start_date, '%1'), repeat_interval from user_scheduler_schedules")
                                   .arg(QLatin1String(kTz))),
                 QString("2030-01-01 10:00:00 +01:00|FREQ=DAILY;BYHOUR=2"));
        QCOMPARE(Run(*s, "begin\n  dbms_scheduler.create_chain(chain_name => 'CHN'\n"
                         "                             ,rule_set_name => ''\n"
                         "                             ,evaluation_interval => to_dsinterval('+000 00:10:00')\n"
                         "                             ,comments => 'Two steps');\n\n"
                         "  dbms_scheduler.define_chain_step(chain_name => 'CHN'\n"
                         "                                  ,step_name => 'STEP1'\n"
                         "                                  ,program_name => 'DEMO.LOG_PRG');\n\n"
                         "  dbms_scheduler.define_chain_step(chain_name => 'CHN'\n"
                         "                                  ,step_name => 'STEP2'\n"
                         "                                  ,program_name => 'DEMO.LOG_PRG');\n\n"
                         "  dbms_scheduler.define_chain_rule(chain_name => 'CHN'\n"
                         "                                  ,condition => 'TRUE'\n"
                         "                                  ,action => 'START STEP1'\n"
                         "                                  ,rule_name => 'R1'\n"
                         "                                  ,comments => 'First');\n\n"
                         "  dbms_scheduler.define_chain_rule(chain_name => 'CHN'\n"
                         "                                  ,condition => 'STEP1 SUCCEEDED'\n"
                         "                                  ,action => 'START STEP2'\n"
                         "                                  ,rule_name => 'R2'\n"
                         "                                  ,comments => '');\nend;"),
                 QString());
        QCOMPARE(QueryText(*s, "select number_of_steps, number_of_rules, extract(minute from evaluation_interval) "
                               "from user_scheduler_chains"),
                 QString("2|2|10"));
        QCOMPARE(QueryText(*s, "select step_name, program_owner, program_name from user_scheduler_chain_steps order by 1"),
                 QString("STEP1|DEMO|LOG_PRG\nSTEP2|DEMO|LOG_PRG"));
        QCOMPARE(QueryText(*s, "select rule_name, condition, action from user_scheduler_chain_rules order by 1"),
                 QString("R1|TRUE|START STEP1\nR2|STEP1 SUCCEEDED|START STEP2"));
        // a rule is checked for the steps it names
        QCOMPARE(Run(*s, "begin dbms_scheduler.define_chain_rule('CHN', 'STEP9 COMPLETED', 'END', 'R3'); end;"),
                 QString("ORA-27476"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.define_chain_rule('CHN', 'STEP2 COMPLETED', 'START STEP7', 'R3'); end;"),
                 QString("ORA-27476"));
        QCOMPARE(Run(*s, "begin\n  dbms_scheduler.create_group(group_name => 'DESTS'\n"
                         "                             ,group_type => 'DB_DEST'\n"
                         "                             ,member     => null\n"
                         "                             ,comments   => 'Targets');\n\n"
                         "  dbms_scheduler.add_group_member(group_name => 'DESTS'\n"
                         "                                 ,member => 'DEMO.ORCL');\nend;"),
                 QString());
        QCOMPARE(QueryText(*s, "select g.number_of_members, m.member_name from user_scheduler_groups g join "
                               "user_scheduler_group_members m on m.group_name = g.group_name"),
                 QString("1|\"DEMO\".\"ORCL\""));
        QCOMPARE(Run(*system, QStringLiteral("begin\n  dbms_scheduler.create_window(window_name => 'NIGHT'\n"
                                             "                              ,resource_plan => ''\n"
                                             "                              ,start_date => %1\n"
                                             "                              ,repeat_interval => 'FREQ=DAILY;BYHOUR=22;BYMINUTE=0;BYSECOND=0'\n"
                                             "                              ,end_date => null\n"
                                             "                              ,duration => to_dsinterval('+000 08:00:00')\n"
                                             "                              ,window_priority => 'LOW'\n"
                                             "                              ,comments => 'Night');\nend;").arg(QLatin1String(ts))),
                 QString());
        QCOMPARE(Run(*system, "begin\n  dbms_scheduler.create_window(window_name => 'NIGHT2'\n"
                              "                              ,resource_plan => ''\n"
                              "                              ,schedule_name => 'DEMO.NIGHTLY'\n"
                              "                              ,duration => to_dsinterval('+000 01:00:00')\n"
                              "                              ,window_priority => 'HIGH'\n"
                              "                              ,comments => '');\nend;"),
                 QString());
        QCOMPARE(QueryText(*system, QStringLiteral("select window_name, schedule_type, schedule_owner || '.' || schedule_name, extract(hour from duration), "
                                                   "to_char(next_start_date, '%1') from dba_scheduler_windows order by 1")
                                        .arg(QLatin1String(kTz))),
                 QString("NIGHT|CALENDAR|.|8|2030-01-01 22:00:00 +01:00\n"
                         "NIGHT2|NAMED|DEMO.NIGHTLY|1|2030-01-02 02:00:00 +01:00"));
        QCOMPARE(Run(*system, "begin\n  dbms_scheduler.create_window_group(group_name => 'NIGHTS'\n"
                              "                                    ,comments => 'Nights');\n\n"
                              "  dbms_scheduler.add_window_group_member(group_name => 'NIGHTS'\n"
                              "                                        ,window_list => 'NIGHT');\n\n"
                              "  dbms_scheduler.add_window_group_member(group_name => 'NIGHTS'\n"
                              "                                        ,window_list => 'NIGHT2');\nend;"),
                 QString());
        QCOMPARE(QueryText(*system, "select number_of_windows, substr(next_start_date, 1, 19) from dba_scheduler_window_groups"),
                 QString("2|2030-01-01 22:00:00"));
        // the five shapes of a job
        QCOMPARE(Run(*s, QStringLiteral("begin\n  dbms_scheduler.create_job(job_name => 'J_PLAIN'\n"
                                        "                           ,job_type => 'STORED_PROCEDURE'\n"
                                        "                           ,job_action => 'log_it'\n"
                                        "                           ,number_of_arguments => 1\n"
                                        "                           ,start_date => %1\n"
                                        "                           ,repeat_interval => 'FREQ=WEEKLY'\n"
                                        "                           ,end_date => null\n"
                                        "                           ,job_class => 'BATCH'\n"
                                        "                           ,enabled => false\n"
                                        "                           ,auto_drop => false\n"
                                        "                           ,comments => 'Weekly');\n\n"
                                        "  dbms_scheduler.set_job_argument_value(job_name => 'J_PLAIN'\n"
                                        "                                       ,argument_position => 1\n"
                                        "                                       ,argument_value => 'plain');\nend;")
                                        .arg(QLatin1String(ts))),
                 QString());
        QCOMPARE(Run(*s, QStringLiteral("begin\n  dbms_scheduler.create_job(job_name => 'J_EVENT'\n"
                                        "                           ,job_type => 'PLSQL_BLOCK'\n"
                                        "                           ,job_action => 'begin null; end;'\n"
                                        "                           ,number_of_arguments => 0\n"
                                        "                           ,start_date => %1\n"
                                        "                           ,event_condition => 'tab.user_data.event = ''GO'''\n"
                                        "                           ,queue_spec => 'DEMO.EVENTS_Q'\n"
                                        "                           ,end_date => null\n"
                                        "                           ,job_class => 'DEFAULT_JOB_CLASS'\n"
                                        "                           ,enabled => true\n"
                                        "                           ,auto_drop => false\n"
                                        "                           ,comments => '');\nend;")
                                        .arg(QLatin1String(ts))),
                 QString());
        QCOMPARE(Run(*s, QStringLiteral("begin\n  dbms_scheduler.create_job(job_name => 'J_EVENT_PRG'\n"
                                        "                           ,program_name => 'LOG_PRG'\n"
                                        "                           ,start_date => %1\n"
                                        "                           ,event_condition => null\n"
                                        "                           ,queue_spec => 'DEMO.EVENTS_Q'\n"
                                        "                           ,end_date => null\n"
                                        "                           ,job_class => 'DEFAULT_JOB_CLASS'\n"
                                        "                           ,enabled => false\n"
                                        "                           ,auto_drop => false\n"
                                        "                           ,comments => '');\nend;")
                                        .arg(QLatin1String(ts))),
                 QString());
        QCOMPARE(Run(*s, "begin\n  dbms_scheduler.create_job(job_name => 'J_SCHED'\n"
                         "                           ,schedule_name => 'NIGHTLY'\n"
                         "                           ,job_type => 'PLSQL_BLOCK'\n"
                         "                           ,job_action => 'begin null; end;'\n"
                         "                           ,number_of_arguments => 0\n"
                         "                           ,job_class => 'DEFAULT_JOB_CLASS'\n"
                         "                           ,enabled => true\n"
                         "                           ,auto_drop => false\n"
                         "                           ,comments => 'On the schedule');\nend;"),
                 QString());
        QCOMPARE(Run(*s, "begin\n  dbms_scheduler.create_job(job_name => 'J_PRG_SCHED'\n"
                         "                           ,program_name => 'LOG_PRG'\n"
                         "                           ,schedule_name => 'NIGHTLY'\n"
                         "                           ,job_class => 'DEFAULT_JOB_CLASS'\n"
                         "                           ,enabled => false\n"
                         "                           ,auto_drop => false\n"
                         "                           ,comments => '');\n\n"
                         "  dbms_scheduler.set_job_argument_value(job_name => 'J_PRG_SCHED'\n"
                         "                                       ,argument_name => 'MSG'\n"
                         "                                       ,argument_value => 'named');\nend;"),
                 QString());
        QCOMPARE(QueryText(*s, QStringLiteral("select job_name, job_type, program_name, schedule_name, schedule_type, job_class, "
                                              "enabled, state, event_queue_owner || '.' || event_queue_name, "
                                              "to_char(next_run_date, '%1') from user_scheduler_jobs order by job_name")
                                   .arg(QLatin1String(kTz))),
                 QString("J_EVENT|PLSQL_BLOCK|||EVENT|DEFAULT_JOB_CLASS|TRUE|SCHEDULED|DEMO.EVENTS_Q|\n"
                         "J_EVENT_PRG||LOG_PRG||EVENT|DEFAULT_JOB_CLASS|FALSE|DISABLED|DEMO.EVENTS_Q|\n"
                         "J_PLAIN|STORED_PROCEDURE|||CALENDAR|BATCH|FALSE|DISABLED|.|\n"
                         "J_PRG_SCHED||LOG_PRG|NIGHTLY|NAMED|DEFAULT_JOB_CLASS|FALSE|DISABLED|.|\n"
                         "J_SCHED|PLSQL_BLOCK||NIGHTLY|NAMED|DEFAULT_JOB_CLASS|TRUE|SCHEDULED|.|2030-01-02 02:00:00 +01:00"));
        QCOMPARE(QueryText(*s, "select job_name, argument_name, argument_position, value from user_scheduler_job_args order by 1"),
                 QString("J_PLAIN||1|plain\nJ_PRG_SCHED|MSG|1|named"));
        QCOMPARE(QueryText(*s, "select object_type, count(*) from user_objects where object_type in ('JOB', 'PROGRAM', "
                               "'SCHEDULE', 'CHAIN', 'SCHEDULER GROUP') group by object_type order by 1"),
                 QString("CHAIN|1\nJOB|5\nPROGRAM|1\nSCHEDULE|1\nSCHEDULER GROUP|1"));
        QCOMPARE(QueryText(*system, "select object_type, count(*) from dba_objects where owner = 'SYS' and object_type in "
                                    "('WINDOW', 'SCHEDULER GROUP', 'JOB CLASS') group by object_type order by 1"),
                 QString("JOB CLASS|1\nSCHEDULER GROUP|1\nWINDOW|2"));
    }

    // Runs: the runner starts a job at its NEXT_RUN_DATE by the database clock in a job session
    // and counts it; RUN_JOB in the calling session counts nothing; AUTO_DROP drops a job that has
    // no further run.
    void runs_count_and_move_the_dates()
    {
        auto db = TDatabase::OpenMemory();
        db->Impl()->Clock->Set(QDateTime(QDate(2030, 6, 1), QTime(5, 0), QTimeZone::utc()));
        auto s = DemoSession(db);
        BuildRunFixture(*s);
        const QString utc = QStringLiteral("to_char(sys_extract_utc(%1), 'YYYY-MM-DD HH24:MI')");
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_program('P', 'STORED_PROCEDURE', 'log_it', 1); "
                         "dbms_scheduler.define_program_argument('P', 1, 'MSG', 'VARCHAR2', 'from the program'); "
                         "dbms_scheduler.enable('P'); "
                         "dbms_scheduler.create_job('J', program_name => 'P', "
                         "start_date => to_timestamp_tz('2030-06-01 08:00 +02:00', 'YYYY-MM-DD HH24:MI TZH:TZM'), "
                         "repeat_interval => 'FREQ=DAILY;BYHOUR=8,20', enabled => true); end;"),
                 QString());
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, QStringLiteral("select state, run_count, last_start_date, to_char(next_run_date, '%1') "
                                              "from user_scheduler_jobs").arg(QLatin1String(kTz))),
                 QString("SCHEDULED|0||2030-06-01 08:00:00 +02:00"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.run_job('J'); end;"), QString());
        QCOMPARE(QueryText(*s, "select msg from job_log"), QString("from the program"));
        QCOMPARE(QueryText(*s, "select run_count, last_start_date from user_scheduler_jobs"), QString("0|"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.set_job_argument_value('J', 1, 'from the job'); end;"), QString());
        // due at 06:00 UTC: the clock passes it
        db->Impl()->Clock->Set(QDateTime(QDate(2030, 6, 1), QTime(6, 30), QTimeZone::utc()));
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, "select msg from job_log order by 1"), QString("from the job\nfrom the program"));
        QCOMPARE(QueryText(*s, QStringLiteral("select state, run_count, failure_count, %1, nvl2(last_run_duration, 'Y', 'N'), "
                                              "to_char(next_run_date, '%2') from user_scheduler_jobs")
                                   .arg(utc.arg(QLatin1String("last_start_date")), QLatin1String(kTz))),
                 QString("SCHEDULED|1|0|2030-06-01 06:30|Y|2030-06-01 20:00:00 +02:00"));
        // RUN_JOB in the background runs it now and counts it
        QCOMPARE(Run(*s, "begin dbms_scheduler.run_job('J', use_current_session => false); end;"), QString());
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, QStringLiteral("select run_count, to_char(next_run_date, '%1') from user_scheduler_jobs")
                                   .arg(QLatin1String(kTz))),
                 QString("2|2030-06-01 20:00:00 +02:00"));
        QCOMPARE(QueryText(*s, "select count(*) from job_log"), QString("3"));
        // a failing one-off run is counted as a failure and rolled back
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('BAD', 'PLSQL_BLOCK', 'begin insert into job_log values (''x''); "
                         "if 1/0 = 1 then null; end if; end;', start_date => systimestamp + 1/24, enabled => true, "
                         "auto_drop => false); end;"),
                 QString());
        db->Impl()->Clock->Set(QDateTime(QDate(2030, 6, 1), QTime(8, 0), QTimeZone::utc()));
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, "select state, run_count, failure_count, enabled, next_run_date from user_scheduler_jobs "
                               "where job_name = 'BAD'"),
                 QString("FAILED|1|1|FALSE|"));
        QCOMPARE(QueryText(*s, "select count(*) from job_log where msg = 'x'"), QString("0"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.run_job('BAD'); end;"), QString("ORA-01476"));
        QCOMPARE(Run(*s, "rollback"), QString());
        // a one-off job with AUTO_DROP runs at once and is gone after its run
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('ONCE', 'PLSQL_BLOCK', 'log_it(''once'');', enabled => true); end;"),
                 QString());
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, "select count(*) from user_objects where object_name = 'ONCE'"), QString("0"));
        QCOMPARE(QueryText(*s, "select count(*) from job_log where msg = 'once'"), QString("1"));
        // a PL/SQL expression gives the next date from the run's start
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('EXPR', 'PLSQL_BLOCK', 'null;', repeat_interval => "
                         "'systimestamp + 1', enabled => true); end;"),
                 QString());
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, QStringLiteral("select state, run_count, %1, %2 from user_scheduler_jobs where job_name = 'EXPR'")
                                   .arg(utc.arg(QLatin1String("last_start_date")), utc.arg(QLatin1String("next_run_date")))),
                 QString("SCHEDULED|1|2030-06-01 08:00|2030-06-02 08:00"));
        // an operating system program has nothing to run it: the run fails and is recorded
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('EXT', 'EXECUTABLE', '/bin/true', enabled => true, "
                         "auto_drop => false); end;"),
                 QString());
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, "select state, failure_count from user_scheduler_jobs where job_name = 'EXT'"), QString("FAILED|1"));
        // a job is enabled only with a value for every argument
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('NOARG', 'STORED_PROCEDURE', 'log_it', 1, enabled => true); end;"),
                 QString("ORA-27457"));
        QCOMPARE(QueryText(*s, "select count(*) from user_scheduler_jobs where job_name = 'NOARG'"), QString("0"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('NOARG', 'STORED_PROCEDURE', 'log_it', 1); end;"), QString());
        QCOMPARE(Run(*s, "begin dbms_scheduler.enable('NOARG'); end;"), QString("ORA-27457"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.set_job_argument_value('NOARG', 1, 'now'); dbms_scheduler.enable('NOARG'); end;"),
                 QString());
        QVERIFY(db->Impl()->Runner->WaitIdle());
        QCOMPARE(QueryText(*s, "select count(*) from job_log where msg = 'now'"), QString("1"));
    }

    void enable_disable_and_drop_with_force()
    {
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        BuildRunFixture(*s);
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_program('P', 'STORED_PROCEDURE', 'log_it', 1, enabled => false); end;"),
                 QString());
        QCOMPARE(Run(*s, "begin dbms_scheduler.enable('P'); end;"), QString("ORA-27456"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.define_program_argument('P', 1, 'MSG', 'VARCHAR2', 'a'); "
                         "dbms_scheduler.enable('P'); "
                         "dbms_scheduler.create_schedule('S', systimestamp + 1, 'FREQ=HOURLY'); "
                         "dbms_scheduler.create_job('J', program_name => 'P', schedule_name => 'S', enabled => true); end;"),
                 QString());
        QCOMPARE(Run(*s, "begin dbms_scheduler.disable('J'); end;"), QString());
        QCOMPARE(QueryText(*s, "select enabled, state, next_run_date from user_scheduler_jobs"), QString("FALSE|DISABLED|"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.enable('demo.j'); end;"), QString());
        QCOMPARE(QueryText(*s, "select enabled, state, nvl2(next_run_date, 'Y', 'N') from user_scheduler_jobs"),
                 QString("TRUE|SCHEDULED|Y"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.drop_program('P'); end;"), QString("ORA-27479"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.drop_schedule('S'); end;"), QString("ORA-27479"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.drop_program('P', force => true); end;"), QString());
        QCOMPARE(QueryText(*s, "select enabled, state from user_scheduler_jobs"), QString("FALSE|DISABLED"));
        QCOMPARE(QueryText(*s, "select count(*) from user_scheduler_programs"), QString("0"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.drop_schedule('S', true); dbms_scheduler.drop_job('J'); end;"), QString());
        QCOMPARE(QueryText(*s, "select count(*) from user_objects where object_type in ('JOB', 'SCHEDULE', 'PROGRAM')"),
                 QString("0"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.drop_job('J'); end;"), QString("ORA-27476"));
        // several names in one call
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('A1', 'PLSQL_BLOCK', 'null;', start_date => systimestamp + 1); "
                         "dbms_scheduler.create_job('A2', 'PLSQL_BLOCK', 'null;', start_date => systimestamp + 1); "
                         "dbms_scheduler.enable('A1, A2'); "
                         "dbms_scheduler.drop_job('A1,A2'); end;"),
                 QString());
        QCOMPARE(QueryText(*s, "select count(*) from user_scheduler_jobs"), QString("0"));
        // what has nothing here to run it is stored and refused when it would run
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('EXT', 'EXECUTABLE', '/bin/true', enabled => false); end;"), QString());
        QCOMPARE(QueryText(*s, "select job_type, job_action from user_scheduler_jobs"), QString("EXECUTABLE|/bin/true"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.run_job('EXT'); end;"), QString("ORA-27370"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.set_attribute('EXT', 'comments', 'changed'); "
                         "dbms_scheduler.set_attribute('EXT', 'max_failures', 3); end;"),
                 QString());
        QCOMPARE(QueryText(*s, "select comments, max_failures from user_scheduler_jobs"), QString("changed|3"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.set_attribute('EXT', 'no_such_thing', 3); end;"), QString("ORA-27469"));
    }

    void names_and_privileges()
    {
        auto db = TDatabase::OpenMemory();
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(RunAll(*system, {"create user plain identified by pw", "grant create session to plain"}), 0);
        auto s = DemoSession(db);
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('\"Mixed Job\"', 'PLSQL_BLOCK', 'null;'); "
                         "dbms_scheduler.create_job('demo.lower_job', 'PLSQL_BLOCK', 'null;'); end;"),
                 QString());
        QCOMPARE(QueryText(*s, "select job_name from user_scheduler_jobs order by 1"), QString("LOWER_JOB\nMixed Job"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('bad name', 'PLSQL_BLOCK', 'null;'); end;"), QString("ORA-27452"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('LOWER_JOB', 'PLSQL_BLOCK', 'null;'); end;"), QString("ORA-27477"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('EMP', 'PLSQL_BLOCK', 'null;'); end;"), QString("ORA-27477"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('J', 'NO_SUCH_TYPE', 'null;'); end;"), QString("ORA-27465"));
        // a group holds windows, jobs, database or external destinations: no other type
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_group('G', 'DESTINATION'); end;"), QString("ORA-27465"));
        QCOMPARE(QueryText(*s, "select count(*) from user_scheduler_groups"), QString("0"));
        // a window without a length of time is refused, as Oracle refuses it
        QCOMPARE(Run(*system, "begin dbms_scheduler.create_window('W_NULL', null, systimestamp, 'FREQ=DAILY', null, null); end;"),
                 QString("ORA-27465"));
        // another schema needs CREATE ANY JOB; windows and job classes need MANAGE SCHEDULER
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job('SYSTEM.J', 'PLSQL_BLOCK', 'null;'); end;"), QString("ORA-27486"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_job_class('JC'); end;"), QString("ORA-27486"));
        QCOMPARE(Run(*s, "begin dbms_scheduler.create_window('W', null, null, 'FREQ=DAILY', null, interval '1' hour); end;"),
                 QString("ORA-27486"));
        QCOMPARE(Run(*system, "begin dbms_scheduler.create_job('DEMO.BY_SYSTEM', 'PLSQL_BLOCK', 'null;'); end;"), QString());
        QCOMPARE(QueryText(*s, "select job_creator from user_scheduler_jobs where job_name = 'BY_SYSTEM'"), QString("SYSTEM"));
        auto plain = TSession::Logon(db, QStringLiteral("plain"), QStringLiteral("pw"));
        QCOMPARE(Run(*plain, "begin dbms_scheduler.create_job('J', 'PLSQL_BLOCK', 'null;'); end;"), QString("ORA-27486"));
        QCOMPARE(QueryText(*plain, "select count(*) from all_scheduler_jobs"), QString("0"));
        QCOMPARE(Run(*plain, "begin dbms_scheduler.drop_job('DEMO.LOWER_JOB'); end;"), QString("ORA-27476"));
        QCOMPARE(QueryText(*system, "select count(*) from dba_scheduler_jobs where owner = 'DEMO'"), QString("3"));
    }

    void constants_of_the_package()
    {
        auto db = TDatabase::OpenMemory();
        auto s = DemoSession(db);
        QCOMPARE(BlockOutput(*s, "begin dbms_output.put_line(dbms_scheduler.logging_off || ',' || "
                                 "dbms_scheduler.logging_failed_runs || ',' || dbms_scheduler.logging_runs || ',' || "
                                 "dbms_scheduler.logging_full || ',' || dbms_scheduler.job_succeeded); end;"),
                 QString("0,32,64,256,1"));
    }
};

BRENVO_TEST(tst_DbmsScheduler)
#include "tst_DbmsScheduler.moc"
