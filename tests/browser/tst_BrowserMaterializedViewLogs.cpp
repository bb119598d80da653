#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/BrowserMaterializedViewLogs.h"
#include "browser/SourceViewer.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Two master tables with logs: one WITH PRIMARY KEY, one WITH ROWID and a filter column.
class TMViewLogFixture : public TTableFixture
{
public:
    TMViewLogFixture()
    {
        RegisterMaterializedViewLogBrowserFrame();
        Exec(QStringLiteral("grant create materialized view, select any dictionary to demo"), Sys);
        for (const char *sql : {
                 "create table ML_PK (id number primary key, v varchar2(10))",
                 "create table ML_ROWS (n number(6, 2), v varchar2(20) default 'x' not null)",
                 "create materialized view log on ML_PK with primary key",
                 "create materialized view log on ML_ROWS with rowid (v)",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    std::unique_ptr<TfreBrowserMaterializedViewLogs> Frame(const QString &Master, int Page)
    {
        auto frame = std::make_unique<TfreBrowserMaterializedViewLogs>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(QStringLiteral("DEMO"), Master, 0, QString());
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    int Refills = 0;
};

} // namespace

class tst_BrowserMaterializedViewLogs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void lists_the_logs_by_master_table();
    void pages_show_columns_and_ddl();
    void drop_asks_and_refills_only_on_yes();
    void offered_from_9_0_data();
    void offered_from_9_0();
};

void tst_BrowserMaterializedViewLogs::lists_the_logs_by_master_table()
{
    TMViewLogFixture f;
    auto frame = std::make_unique<TfreBrowserMaterializedViewLogs>();
    QStringList captions;
    for (int i = 0; i < frame->pcMain->count(); ++i) {
        captions << frame->pcMain->tabText(i);
    }
    QCOMPARE(captions, QStringList({"Columns", "Source"}));
    frame->SetConnID(f.ConnID);
    bool hasImages = true;
    QCOMPARE(FilledNodes(frame.get(), QStringLiteral("DEMO"), &hasImages),
             QStringList({"ML_PK [-1/-1/0]", "ML_ROWS [-1/-1/0]"}));
    QVERIFY(!hasImages);
    QVERIFY(!frame->acnDropMViewLog->isEnabled());
}

void tst_BrowserMaterializedViewLogs::pages_show_columns_and_ddl()
{
    TMViewLogFixture f;
    auto rows = f.Frame(QStringLiteral("ML_ROWS"), TfreBrowserMaterializedViewLogs::lpColumns);
    QVERIFY(rows->acnDropMViewLog->isEnabled());
    // The filter column of the log with its declared type, nullability and default.
    QCOMPARE(ListLines(rows->lvColumns), QStringList({"V|2|VARCHAR2(20 BYTE)|NOT NULL|'x'"}));

    rows->pcMain->setCurrentIndex(TfreBrowserMaterializedViewLogs::lpSource);
    QString source = rows->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("materialized view log on", Qt::CaseInsensitive) &&
                 source.contains("ROWID", Qt::CaseInsensitive),
             qPrintable(source));
    auto pk = f.Frame(QStringLiteral("ML_PK"), TfreBrowserMaterializedViewLogs::lpSource);
    source = pk->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("PRIMARY KEY", Qt::CaseInsensitive), qPrintable(source));
}

void tst_BrowserMaterializedViewLogs::drop_asks_and_refills_only_on_yes()
{
    TMViewLogFixture f;
    auto frame = f.Frame(QStringLiteral("ML_PK"), TfreBrowserMaterializedViewLogs::lpColumns);
    f.AnswerConfirmations(false);
    frame->acnDropMViewLog->trigger();
    QCOMPARE(f.Value("select count(*) from user_mview_logs where master = 'ML_PK'"), QString("1"));
    QCOMPARE(f.Refills, 0);
    f.AnswerConfirmations(true);
    frame->acnDropMViewLog->trigger();
    QCOMPARE(f.Confirmations,
             QStringList({"Are you sure you want to drop this materialized view log?",
                          "Are you sure you want to drop this materialized view log?"}));
    QCOMPARE(f.Value("select count(*) from user_mview_logs where master = 'ML_PK'"), QString("0"));
    // The master table stays.
    QCOMPARE(f.Value("select count(*) from user_tables where table_name = 'ML_PK'"), QString("1"));
    QCOMPARE(f.Refills, 1);
}

void tst_BrowserMaterializedViewLogs::offered_from_9_0_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("offered");
    QTest::newRow("8.1.7") << "8.1.7.0.0" << false;
    QTest::newRow("9.2") << "9.2.0.1.0" << true;
}

void tst_BrowserMaterializedViewLogs::offered_from_9_0()
{
    QFETCH(QString, version);
    QFETCH(bool, offered);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    engine::TEngineSettings settings;
    settings.ServerVersion = version;
    const auto database = engine::TDatabase::OpenFile(path, settings);
    auto manager = std::make_unique<TOracleManager>();
    TOracleManagerSeam *saved = OracleManager;
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID id = manager->CreateConnection("demo", "demo", path);
    RegisterMaterializedViewLogBrowserFrame();
    const TBrowserFrameClass *frameClass =
        FindBrowserFrameClass(QStringLiteral("TfreBrowserMaterializedViewLogs"));
    QVERIFY(frameClass);
    QCOMPARE(frameClass->IsAvailable(id), offered);
    OracleManager = saved;
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

BRENVO_TEST(tst_BrowserMaterializedViewLogs)
#include "tst_BrowserMaterializedViewLogs.moc"
