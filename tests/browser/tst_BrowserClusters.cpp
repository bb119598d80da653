#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/BrowserClusters.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QTest>

namespace
{

// Two clusters, one holding a table.
class TClusterFixture : public TTableFixture
{
public:
    TClusterFixture()
    {
        RegisterClusterBrowserFrame();
        for (const char *sql : {"create cluster CL_ORDERS (order_id number(10)) size 512",
                                "create index CL_ORDERS_IX on cluster CL_ORDERS",
                                "create table CL_LINES (order_id number(10), item varchar2(20)) "
                                "cluster CL_ORDERS (order_id)",
                                "create cluster CL_EMPTY (k varchar2(5))"}) {
            Exec(QString::fromUtf8(sql));
        }
    }

    std::unique_ptr<TfreBrowserClusters> Frame(const QString &Name, int Page)
    {
        auto frame = std::make_unique<TfreBrowserClusters>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(QStringLiteral("DEMO"), Name, 0, QString());
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    int Refills = 0;
};

} // namespace

class tst_BrowserClusters : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lists_the_clusters_without_images();
    void pages_show_key_columns_and_ddl();
    void drop_asks_and_takes_the_tables_along();
};

void tst_BrowserClusters::lists_the_clusters_without_images()
{
    TClusterFixture f;
    TfreBrowserClusters frame;
    QStringList captions;
    for (int i = 0; i < frame.pcMain->count(); ++i) {
        captions << frame.pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Columns", "Dependencies", "Tables", "Source"}));
    frame.SetConnID(f.ConnID);
    bool hasImages = true;
    QCOMPARE(FilledNodes(&frame, QStringLiteral("DEMO"), &hasImages),
             QStringList({"CL_EMPTY [-1/-1/0]", "CL_ORDERS [-1/-1/0]"}));
    QVERIFY(!hasImages);
    QVERIFY(!frame.acDrop->isEnabled());
    frame.SetSelection(QStringLiteral("DEMO"), QStringLiteral("CL_EMPTY"), 0, QString());
    QVERIFY(frame.acDrop->isEnabled());
}

void tst_BrowserClusters::pages_show_key_columns_and_ddl()
{
    TClusterFixture f;
    auto frame = f.Frame(QStringLiteral("CL_ORDERS"), TfreBrowserClusters::cpColumns);
    const QStringList columns = ListLines(frame->sbrColumns->lvColumns, 1);
    QCOMPARE(columns, QStringList({"ORDER_ID"}));

    frame->pcMain->setCurrentIndex(TfreBrowserClusters::cpSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("CREATE CLUSTER", Qt::CaseInsensitive) &&
                 source.contains("CL_ORDERS", Qt::CaseInsensitive),
             qPrintable(source));

    // Another cluster: the pages follow the selection.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("CL_EMPTY"), 0, QString());
    QVERIFY2(frame->svrViewer->CodeEditor()->text().contains("CL_EMPTY", Qt::CaseInsensitive),
             qPrintable(frame->svrViewer->CodeEditor()->text()));
    frame->pcMain->setCurrentIndex(TfreBrowserClusters::cpColumns);
    QCOMPARE(ListLines(frame->sbrColumns->lvColumns, 1), QStringList({"K"}));

    // The Tables page lists the tables stored in the cluster.
    frame->pcMain->setCurrentIndex(TfreBrowserClusters::cpTables);
    QCOMPARE(ListLines(frame->lvTables, 1), QStringList());
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("CL_ORDERS"), 0, QString());
    QCOMPARE(ListLines(frame->lvTables, 1), QStringList({"CL_LINES"}));
}

void tst_BrowserClusters::drop_asks_and_takes_the_tables_along()
{
    TClusterFixture f;
    auto frame = f.Frame(QStringLiteral("CL_ORDERS"), TfreBrowserClusters::cpColumns);
    f.AnswerConfirmations(false);
    frame->acDrop->trigger();
    QCOMPARE(f.Value("select count(*) from user_clusters where cluster_name = 'CL_ORDERS'"),
             QString("1"));
    QCOMPARE(f.Refills, 0);
    f.AnswerConfirmations(true);
    frame->acDrop->trigger();
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to drop this cluster?",
                                           "Are you sure you want to drop this cluster?"}));
    QCOMPARE(f.Value("select count(*) from user_clusters where cluster_name = 'CL_ORDERS'"),
             QString("0"));
    QCOMPARE(f.Value("select count(*) from user_tables where table_name = 'CL_LINES'"),
             QString("0"));
    QCOMPARE(f.Refills, 1);
}

BRENVO_TEST(tst_BrowserClusters)
#include "tst_BrowserClusters.moc"
