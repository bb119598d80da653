#include "TestRegistry.h"

#include "browser/BasicOracleDialog.h"
#include "browser/SchedulerScripts.h"

#include <QTest>

#include <functional>

namespace
{

using TBuild = std::function<QStringList()>;

// The block as one text, or the refusal's message in angle brackets.
QString Text(const TBuild &Build)
{
    try {
        return Build().join(QLatin1Char('\n'));
    } catch (const EToolDialogError &e) {
        return QStringLiteral("<") + e.Message() + QLatin1Char('>');
    }
}

const QString Tail = QStringLiteral("\n  );\nend;\n/");

} // namespace

Q_DECLARE_METATYPE(TBuild)
Q_DECLARE_METATYPE(TRepeatIntervalFields)

// The blocks of the scheduler dialogs, line by line: names qualified with the browsed schema,
// values quoted and doubled, multi-line values continued under their parameter.
class tst_SchedulerScripts : public QObject
{
    Q_OBJECT
private slots:
    void blocks_data()
    {
        QTest::addColumn<TBuild>("build");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chain, two-line comment")
            << TBuild([] { return SchedulerChainScript({"HR", "nightly", "a\nb"}); })
            << "begin\n  dbms_scheduler.create_chain(\n     chain_name      => 'HR.NIGHTLY'\n"
               "    ,rule_set_name   => null\n    ,evaluation_interval => null\n"
               "    ,comments        => 'a' || CHR(10) || \n                        'b'" + Tail;
        QTest::newRow("chain in a mixed-case schema")
            << TBuild([] { return SchedulerChainScript({"Mixed", "c1", ""}); })
            << "begin\n  dbms_scheduler.create_chain(\n     chain_name      => '\"Mixed\".C1'\n"
               "    ,rule_set_name   => null\n    ,evaluation_interval => null\n"
               "    ,comments        => ''" + Tail;
        QTest::newRow("chain, empty comment")
            << TBuild([] { return SchedulerChainScript({"HR", "C1", ""}); })
            << "begin\n  dbms_scheduler.create_chain(\n     chain_name      => 'HR.C1'\n"
               "    ,rule_set_name   => null\n    ,evaluation_interval => null\n"
               "    ,comments        => ''" + Tail;
        QTest::newRow("job with quotes and a multi-line action")
            << TBuild([] {
                   return SchedulerJobScript({"HR", "\"Night's job\"", "begin\r\n  log_it('x');\r\nend;", "it's"});
               })
            << "begin\n  dbms_scheduler.create_job(\n     job_name        => 'HR.\"Night''s job\"'\n"
               "    ,job_type        => 'PLSQL_BLOCK'\n"
               "    ,job_action      => 'begin' || CHR(10) || \n                        '  log_it(''x'');' || CHR(10) || \n"
               "                        'end;'\n"
               "    ,start_date      => systimestamp + (1/24)\n"
               "    ,repeat_interval => 'freq=hourly; interval=2; byminute=0; bysecond=0;'\n"
               "    ,end_date        => null\n    ,job_class       => 'DEFAULT_JOB_CLASS'\n"
               "    ,enabled         => true\n    ,auto_drop       => true\n    ,comments        => 'it''s'" + Tail;
        QTest::newRow("job class: held by SYS whatever the schema")
            << TBuild([] { return SchedulerJobClassScript({"HR", "jc", "x\ny"}); })
            << "begin\n  dbms_scheduler.create_job_class(\n     job_class_name          => 'SYS.JC'\n"
               "    ,resource_consumer_group => ''\n    ,service                 => ''\n"
               "    ,logging_level           => dbms_scheduler.logging_runs\n    ,log_history             => null\n"
               "    ,comments                => 'x' || CHR(10) || \n                                'y'" + Tail;
        QTest::newRow("group")
            << TBuild([] { return SchedulerGroupScript({"HR", "g1", "a\nb"}); })
            << "begin\n  dbms_scheduler.create_group(\n     group_name => 'HR.G1'\n"
               "    ,group_type => 'DB_DEST'\n    ,member     => ''\n"
               "    ,comments   => 'a' || CHR(10) || \n                   'b'" + Tail;
        QTest::newRow("program")
            << TBuild([] { return SchedulerProgramScript({"HR", "p1", "STORED_PROCEDURE", "a\nb", "c\nd"}); })
            << "begin\n  dbms_scheduler.create_program(\n     program_name => 'HR.P1'\n"
               "    ,program_type => 'STORED_PROCEDURE'\n"
               "    ,program_action => 'a' || CHR(10) || \n                       'b'\n"
               "    ,number_of_arguments => 0\n    ,enabled => true\n"
               "    ,comments => 'c' || CHR(10) || \n                 'd'" + Tail;
        QTest::newRow("schedule, non-ASCII name kept in the literal")
            << TBuild([] { return SchedulerScheduleScript({"HR", "\"Nächtlich\"", "FREQ=DAILY;BYHOUR=6,18", ""}); })
            << "begin\n  dbms_scheduler.create_schedule(\n     schedule_name   => 'HR.\"Nächtlich\"'\n"
               "    ,start_date      => systimestamp + (1/24)\n"
               "    ,repeat_interval => 'FREQ=DAILY;BYHOUR=6,18'\n    ,end_date        => null\n"
               "    ,comments        => ''" + Tail;
        QTest::newRow("window: name quoted and qualified, priority quoted")
            << TBuild([] { return SchedulerWindowScript({"\"O'Night\"", "FREQ=WEEKLY;BYDAY=SAT", "HIGH", "w"}); })
            << "begin\n  dbms_scheduler.create_window(\n     window_name => 'SYS.\"O''Night\"'\n"
               "    ,resource_plan => null\n    ,start_date => systimestamp + (1/24)\n"
               "    ,repeat_interval => 'FREQ=WEEKLY;BYDAY=SAT'\n    ,end_date => null\n    ,duration => numtodsinterval(60, 'minute')\n"
               "    ,window_priority => 'HIGH'\n    ,comments => 'w'" + Tail;
        QTest::newRow("window group with two windows")
            << TBuild([] { return SchedulerWindowGroupScript({"wg", "a\nb", {"WIN_A", "It's"}}); })
            << "begin\n  dbms_scheduler.create_window_group(group_name => 'SYS.WG'\n"
               "                                    ,window_list => 'SYS.WIN_A, SYS.\"It''s\"'\n"
               "                                    ,comments => 'a' || CHR(10) || \n"
               "                                                 'b');\nend;\n/";
        QTest::newRow("window group without windows")
            << TBuild([] { return SchedulerWindowGroupScript({"WG", "", {}}); })
            << "begin\n  dbms_scheduler.create_window_group(group_name => 'SYS.WG'\n"
               "                                    ,window_list => ''\n"
               "                                    ,comments => '');\nend;\n/";
        QTest::newRow("window group without a name")
            << TBuild([] { return SchedulerWindowGroupScript({"  ", "", {"WIN_A"}}); })
            << "<Please fill in a window group name!>";
        QTest::newRow("two windows added: two blocks")
            << TBuild([] { return SchedulerAddWindowsScript({"WG", {"W1", "W'2"}}); })
            << "begin\n  dbms_scheduler.add_window_group_member(group_name => 'SYS.WG'\n"
               "                                        ,window_list => 'SYS.W1');\nend;\n/\n"
               "begin\n  dbms_scheduler.add_window_group_member(group_name => 'SYS.WG'\n"
               "                                        ,window_list => 'SYS.\"W''2\"');\nend;\n/";
        QTest::newRow("no window added: nothing")
            << TBuild([] { return SchedulerAddWindowsScript({"WG", {}}); }) << "";
        QTest::newRow("empty job name refused")
            << TBuild([] { return SchedulerJobScript({"HR", "", "null;", ""}); })
            << "<Please fill in a job name!>";
        QTest::newRow("malformed program name refused")
            << TBuild([] { return SchedulerProgramScript({"HR", "two words", "PLSQL_BLOCK", "", ""}); })
            << "<The program name is not valid:";
    }
    void blocks()
    {
        QFETCH(TBuild, build);
        QFETCH(QString, expected);
        const QString text = Text(build);
        // A refusal whose message ends in the name rule's own words is compared up to them.
        if (expected.startsWith(QLatin1Char('<')) && !expected.endsWith(QLatin1Char('>'))) {
            QVERIFY2(text.startsWith(expected), qPrintable(text));
        } else {
            QCOMPARE(text, expected);
        }
    }

    void repeat_interval_data()
    {
        QTest::addColumn<TRepeatIntervalFields>("fields");
        QTest::addColumn<QString>("expected");
        TRepeatIntervalFields daily;
        daily.Frequency = QStringLiteral("DAILY");
        daily.ByHour = QStringLiteral("6,18");
        QTest::newRow("daily at 6 and 18") << daily << "FREQ=DAILY;INTERVAL=1;BYHOUR=6,18";
        TRepeatIntervalFields noInterval = daily;
        noInterval.Interval = 0;
        QTest::newRow("interval 0 left out") << noInterval << "FREQ=DAILY;BYHOUR=6,18";
        TRepeatIntervalFields empty;
        empty.Interval = 0;
        empty.ByDay = QStringLiteral("MON");
        QTest::newRow("empty frequency") << empty << "FREQ=;BYDAY=MON";
        TRepeatIntervalFields all;
        all.Frequency = QStringLiteral("YEARLY");
        all.Interval = 2;
        all.ByYearDay = QStringLiteral("1");
        all.ByMonth = QStringLiteral("JAN");
        all.ByMonthDay = QStringLiteral("-1");
        all.ByDate = QStringLiteral("0115");
        all.ByWeekNo = QStringLiteral("3");
        all.ByDay = QStringLiteral("MON");
        all.ByHour = QStringLiteral("4");
        all.ByMinute = QStringLiteral("5");
        all.BySecond = QStringLiteral(" 6 ");
        QTest::newRow("every part, in order, as typed")
            << all
            << "FREQ=YEARLY;INTERVAL=2;BYYEARDAY=1;BYMONTH=JAN;BYMONTHDAY=-1;BYDATE=0115;BYWEEKNO=3;"
               "BYDAY=MON;BYHOUR=4;BYMINUTE=5;BYSECOND= 6 ";
    }
    void repeat_interval()
    {
        QFETCH(TRepeatIntervalFields, fields);
        QFETCH(QString, expected);
        QCOMPARE(RepeatIntervalText(fields), expected);
    }
};

BRENVO_TEST(tst_SchedulerScripts)
#include "tst_SchedulerScripts.moc"
