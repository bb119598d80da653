#include "MiscBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserManager.h"
#include "browser/BrowserMaterializedViews.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/TriggerBrowsers.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace
{

// The table fixture with materialized views: one valid over a master with three rows and an
// index, one whose master changed since (NEEDS_COMPILE), and one whose master is gone.
class TMViewFixture : public TTableFixture
{
public:
    TMViewFixture()
    {
        RegisterMaterializedViewBrowserFrame();
        Exec(QStringLiteral("grant create materialized view to demo"), Sys);
        for (const char *sql : {
                 "create table MV_MASTER (id number primary key, v varchar2(10))",
                 "insert into MV_MASTER values (1, 'one')",
                 "insert into MV_MASTER values (2, 'two')",
                 "insert into MV_MASTER values (3, 'three')",
                 "create table MV_OTHER (id number)",
                 "create table MV_GONE (id number)",
                 "commit",
                 "create materialized view MV_GOOD as select id, v from MV_MASTER",
                 "create index MV_GOOD_IX on MV_GOOD (v)",
                 "create materialized view MV_STALE as select id from MV_OTHER",
                 "create materialized view MV_BROKEN as select id from MV_GONE",
                 "alter table MV_OTHER add (extra number)",
                 "drop table MV_GONE",
             }) {
            Exec(QString::fromUtf8(sql));
        }
    }

    std::unique_ptr<TfreBrowserMaterializedViews> Frame(const QString &Name, int Page = 0)
    {
        auto frame = std::make_unique<TfreBrowserMaterializedViews>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->SetSelection(QStringLiteral("DEMO"), Name, 0, QString());
        frame->OnRefreshList = [this](QObject *, bool) { ++Refills; };
        return frame;
    }

    QString ErrorOf(const std::function<void()> &Action)
    {
        try {
            Action();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    int Refills = 0;
};

QStringList Captions(TfreOracleBrowser *Frame)
{
    QStringList captions;
    for (int i = 0; i < Frame->pcMain->count(); ++i) {
        captions << Frame->pcMain->tabText(i);
    }
    return captions;
}

} // namespace

class tst_BrowserMaterializedViews : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void registered_and_lists_the_views_by_compile_state();
    void pages_show_the_selected_view();
    void data_page_applies_the_stored_filter_and_reopens();
    void filter_action_follows_selection_and_stored_filter();
    void recompile_refills_the_list_even_when_it_fails();
    void drop_asks_and_refills_only_on_yes();
    void describe_window_shows_a_materialized_view();
    void offered_from_8_1_5_data();
    void offered_from_8_1_5();
};

void tst_BrowserMaterializedViews::registered_and_lists_the_views_by_compile_state()
{
    TMViewFixture f;
    auto frame = std::make_unique<TfreBrowserMaterializedViews>();
    QCOMPARE(Captions(frame.get()), QStringList({"Columns", "Data", "Indexes", "Triggers",
                                                 "Dependencies", "Source"}));
    frame->SetConnID(f.ConnID);
    bool hasImages = false;
    const QStringList nodes = FilledNodes(frame.get(), QStringLiteral("DEMO"), &hasImages);
    QVERIFY(hasImages);
    // NEEDS_COMPILE and a view whose master is gone show the invalid image.
    QCOMPARE(nodes, QStringList({"MV_BROKEN [16/-1/0]", "MV_GOOD [17/-1/0]", "MV_STALE [16/-1/0]"}));
    // Without a selection only "Recompile all" works.
    QVERIFY(!frame->acnDropMView->isEnabled());
    QVERIFY(!frame->acnMViewCompile->isEnabled());
    QVERIFY(!frame->acDefineFilter->isEnabled());
    QVERIFY(!frame->acDefineFilter->isChecked());
    QVERIFY(frame->acMViewCompileInvalid->isEnabled());
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("MV_GOOD"), 0, QString());
    QVERIFY(frame->acnDropMView->isEnabled());
    QVERIFY(frame->acnMViewCompile->isEnabled());
    QVERIFY(frame->acDefineFilter->isEnabled());
}

void tst_BrowserMaterializedViews::pages_show_the_selected_view()
{
    TMViewFixture f;
    auto frame = f.Frame(QStringLiteral("MV_GOOD"), TfreBrowserMaterializedViews::mpColumns);
    QVERIFY(frame->findChild<QToolButton *>(QStringLiteral("tbnDefineFilter")));
    QCOMPARE(ListLines(frame->sbrColumns->lvColumns, 2), QStringList({"ID|1", "V|2"}));

    frame->pcMain->setCurrentIndex(TfreBrowserMaterializedViews::mpIndexes);
    QVERIFY2(ListLine(frame->sbrIndexes->lvIndexes, QStringLiteral("MV_GOOD_IX")),
             qPrintable(ListLines(frame->sbrIndexes->lvIndexes).join('\n')));

    frame->pcMain->setCurrentIndex(TfreBrowserMaterializedViews::mpDependencies);
    QStringList uses;
    for (int i = 0; i < frame->sbrDependencies->vstUsing->topLevelItemCount(); ++i) {
        uses << frame->sbrDependencies->vstUsing->topLevelItem(i)->text(0) + QLatin1Char('.') +
                    frame->sbrDependencies->vstUsing->topLevelItem(i)->text(1);
    }
    QVERIFY2(uses.join(' ').contains("DEMO.MV_MASTER"), qPrintable(uses.join(' ')));

    frame->pcMain->setCurrentIndex(TfreBrowserMaterializedViews::mpSource);
    const QString source = frame->svrViewer->CodeEditor()->text();
    QVERIFY2(source.contains("MATERIALIZED VIEW", Qt::CaseInsensitive) &&
                 source.contains("MV_MASTER", Qt::CaseInsensitive),
             qPrintable(source));
}

void tst_BrowserMaterializedViews::data_page_applies_the_stored_filter_and_reopens()
{
    TMViewFixture f;
    f.Browser->AddAdvancedFilter(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("MV_GOOD"),
                                 {QStringLiteral("id >= 2")});
    auto frame = f.Frame(QStringLiteral("MV_GOOD"), TfreBrowserMaterializedViews::mpData);
    TBrenvoDataset *data = frame->bdnData->Dataset();
    QVERIFY(data);
    QVERIFY(data->Active());
    QVERIFY2(frame->bdnData->SQL().join(QLatin1Char('\n')).contains("id >= 2"),
             qPrintable(frame->bdnData->SQL().join(QLatin1Char('\n'))));
    QTRY_COMPARE(frame->bdnData->Model()->rowCount(), 2);

    // Leaving the page closes the query; coming back runs it again and shows new rows.
    frame->pcMain->setCurrentIndex(TfreBrowserMaterializedViews::mpSource);
    QVERIFY(!frame->bdnData->Dataset() || !frame->bdnData->Dataset()->Active());
    f.Exec(QStringLiteral("insert into MV_MASTER values (4, 'four')"));
    f.Exec(QStringLiteral("commit"));
    f.Exec(QStringLiteral("begin dbms_mview.refresh('MV_GOOD'); end;"));
    frame->pcMain->setCurrentIndex(TfreBrowserMaterializedViews::mpData);
    data = frame->bdnData->Dataset();
    QVERIFY(data && data->Active());
    QTRY_COMPARE(frame->bdnData->Model()->rowCount(), 3);
}

void tst_BrowserMaterializedViews::filter_action_follows_selection_and_stored_filter()
{
    TMViewFixture f;
    auto frame = f.Frame(QStringLiteral("MV_GOOD"), TfreBrowserMaterializedViews::mpColumns);
    QVERIFY(frame->acDefineFilter->isEnabled());
    QVERIFY(!frame->acDefineFilter->isChecked());
    QCOMPARE(frame->acDefineFilter->property("ImageIndex").toInt(), 36);
    f.Browser->AddAdvancedFilter(f.ConnID, QStringLiteral("DEMO"), QStringLiteral("MV_GOOD"),
                                 {QStringLiteral("id = 1")});
    frame->UpdateActions();
    QVERIFY(frame->acDefineFilter->isChecked());
    QCOMPARE(frame->acDefineFilter->property("ImageIndex").toInt(), 172);
    // Another view has no filter.
    frame->SetSelection(QStringLiteral("DEMO"), QStringLiteral("MV_STALE"), 0, QString());
    QVERIFY(!frame->acDefineFilter->isChecked());
    QCOMPARE(frame->acDefineFilter->property("ImageIndex").toInt(), 36);
}

void tst_BrowserMaterializedViews::recompile_refills_the_list_even_when_it_fails()
{
    TMViewFixture f;
    auto stale = f.Frame(QStringLiteral("MV_STALE"), TfreBrowserMaterializedViews::mpColumns);
    QCOMPARE(f.ErrorOf([&] { stale->acnMViewCompileExecute(); }), QString());
    QCOMPARE(f.Refills, 1);
    QCOMPARE(f.Value("select compile_state from user_mviews where mview_name = 'MV_STALE'"),
             QString("VALID"));

    // The view whose master is gone does not compile: the list shows its state all the same.
    auto broken = f.Frame(QStringLiteral("MV_BROKEN"), TfreBrowserMaterializedViews::mpColumns);
    f.ErrorOf([&] { broken->acnMViewCompileExecute(); });
    QCOMPARE(f.Refills, 2);
    QVERIFY(f.Value("select compile_state from user_mviews where mview_name = 'MV_BROKEN'") !=
            QString("VALID"));
}

void tst_BrowserMaterializedViews::drop_asks_and_refills_only_on_yes()
{
    TMViewFixture f;
    auto frame = f.Frame(QStringLiteral("MV_GOOD"), TfreBrowserMaterializedViews::mpColumns);
    f.AnswerConfirmations(false);
    QCOMPARE(f.ErrorOf([&] { frame->acnDropMViewExecute(); }), QString());
    QCOMPARE(f.Value("select count(*) from user_mviews where mview_name = 'MV_GOOD'"),
             QString("1"));
    QCOMPARE(f.Refills, 0);
    f.AnswerConfirmations(true);
    frame->acnDropMView->trigger();
    QCOMPARE(f.Confirmations,
             QStringList({"Are you sure you want to drop this materialized view?",
                          "Are you sure you want to drop this materialized view?"}));
    QCOMPARE(f.Value("select count(*) from user_mviews where mview_name = 'MV_GOOD'"),
             QString("0"));
    // The container table went with it.
    QCOMPARE(f.Value("select count(*) from user_tables where table_name = 'MV_GOOD'"),
             QString("0"));
    QCOMPARE(f.Refills, 1);
}

void tst_BrowserMaterializedViews::describe_window_shows_a_materialized_view()
{
    TMViewFixture f;
    QWidget parent;
    TfreOracleBrowser *made = CreateBrowserFrame(f.ConnID, &parent, ootMView,
                                                 QStringLiteral("DEMO"), QStringLiteral("MV_GOOD"),
                                                 QString());
    auto *frame = qobject_cast<TfreBrowserMaterializedViews *>(made);
    QVERIFY(frame);
    QCOMPARE(frame->Selected().Caption, QString("MV_GOOD"));
    QCOMPARE(ListLines(frame->sbrColumns->lvColumns, 1), QStringList({"ID", "V"}));
}

void tst_BrowserMaterializedViews::offered_from_8_1_5_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("offered");
    QTest::newRow("8.1.0") << "8.1.0.0.0" << false;
    QTest::newRow("8.1.5") << "8.1.5.0.0" << true;
    QTest::newRow("9.2") << "9.2.0.1.0" << true;
}

void tst_BrowserMaterializedViews::offered_from_8_1_5()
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
    RegisterMaterializedViewBrowserFrame();
    const TBrowserFrameClass *frameClass =
        FindBrowserFrameClass(QStringLiteral("TfreBrowserMaterializedViews"));
    QVERIFY(frameClass);
    QCOMPARE(frameClass->IsAvailable(id), offered);
    OracleManager = saved;
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

BRENVO_TEST(tst_BrowserMaterializedViews)
#include "tst_BrowserMaterializedViews.moc"
