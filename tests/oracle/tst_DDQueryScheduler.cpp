#include "TestRegistry.h"

#include "QueryFactoryTestUtil.h"
#include "oracle/DDQueryScheduler.h"

#include <QTest>

class tst_DDQueryScheduler : public QObject
{
    Q_OBJECT
private slots:
    void job_info_name_before_owner();
    void window_list_and_schema_free_lists();
};

void tst_DDQueryScheduler::job_info_name_before_owner()
{
    TFakeConnectionInfo info;
    info.DBAViews = true;
    const QStringList lines = BuildLines(TDDQuerySchedulerJobInfo::Class(), "HR", "J'1");
    QCOMPARE(lines.size(), 1 + 49 + 2 + 2 + 2);
    QCOMPARE(lines.mid(50), (QStringList{"from", "  DBA_scheduler_jobs", "where job_name = 'J''1'",
                                         "  and owner = 'HR'", "order by", "  job_name"}));
    const QStringList chain = BuildLines(TDDQuerySchedulerChainInfo::Class(), "HR", "C1");
    QVERIFY(chain.contains("where owner = 'HR'"));
    QVERIFY(!chain.contains("order by"));
}

void tst_DDQueryScheduler::window_list_and_schema_free_lists()
{
    TFakeConnectionInfo info;
    QCOMPARE(BuildLines(TDDQuerySchedulerWindowList::Class(), "HR"),
             (QStringList{"select ", "  window_name", " ,enabled", "from", "  ALL_scheduler_windows",
                          "where schedule_owner = 'HR'", "   or schedule_owner is null", "order by",
                          "  window_name"}));
    QVERIFY(!BuildLines(TDDQuerySchedulerJobClassList::Class(), "HR").join('\n').contains("where"));
    QVERIFY(!BuildLines(TDDQuerySchedulerWindowGroupList::Class(), "HR").join('\n').contains("where"));
}

BRENVO_TEST(tst_DDQueryScheduler)
#include "tst_DDQueryScheduler.moc"
