#include "TestRegistry.h"

#include "BrowserTestFrames.h"

#include "browser/BrowserFrames.h"
#include "browser/BrowserClusters.h"
#include "browser/BrowserDBLinks.h"
#include "browser/BrowserDimensions.h"
#include "browser/BrowserDirectories.h"
#include "browser/BrowserIndexTypes.h"
#include "browser/BrowserJava.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserLibraries.h"
#include "browser/BrowserManager.h"
#include "browser/BrowserMaterializedViewLogs.h"
#include "browser/BrowserMaterializedViews.h"
#include "browser/BrowserMisc.h"
#include "browser/BrowserOutlines.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserProcs.h"
#include "browser/BrowserQueues.h"
#include "browser/BrowserRecycleBin.h"
#include "browser/BrowserRolesProfiles.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/BrowserTables.h"
#include "browser/BrowserTriggers.h"
#include "browser/BrowserUsers.h"
#include "browser/BrowserUtils.h"
#include "browser/BrowserViews.h"
#include "browser/SchedulerBrowser.h"
#include "browser/SchemaBrowserWindow.h"
#include "core/XMLSettingsLoader.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"

#include <QComboBox>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The program's own frames, as the application registers them at start.
void RegisterProgramFrames()
{
    RegisterBrowserFrames();
}

// A connection to an embedded database that calls itself a server of Version.
class TVersionedConnection
{
public:
    explicit TVersionedConnection(const QString &Version)
    {
        const QString path = FDir.filePath("server.db");
        engine::TEngineSettings settings;
        settings.ServerVersion = Version;
        FDatabase = engine::TDatabase::OpenFile(path, settings);
        Manager = std::make_unique<TOracleManager>();
        FSaved = OracleManager;
        OracleManager = Manager.get();
        SetQueryFactoryConnectionInfo(Manager.get());
        ConnID = Manager->CreateConnection("demo", "demo", path);
    }
    // A second connection of the same manager, to a server of another version.
    TConnID Connect(const QString &Version)
    {
        const QString path = FDir.filePath(QStringLiteral("server%1.db").arg(FOthers.size()));
        engine::TEngineSettings settings;
        settings.ServerVersion = Version;
        FOthers.push_back(engine::TDatabase::OpenFile(path, settings));
        return Manager->CreateConnection("demo", "demo", path);
    }
    ~TVersionedConnection()
    {
        OracleManager = FSaved;
        Manager.reset();
        SetQueryFactoryConnectionInfo(nullptr);
    }
    std::unique_ptr<TOracleManager> Manager;
    TConnID ConnID = NoConnection;

private:
    QTemporaryDir FDir;
    std::shared_ptr<engine::TDatabase> FDatabase;
    std::vector<std::shared_ptr<engine::TDatabase>> FOthers;
    TOracleManagerSeam *FSaved = nullptr;
};

} // namespace

// Which of the schema browser's kinds a server of a configured version is offered.
class tst_BrowserKindVersions : public QObject
{
    Q_OBJECT
private slots:
    void kinds_are_offered_by_server_version_data();
    void kinds_are_offered_by_server_version();
    void the_schema_browser_offers_the_kinds_of_the_server_data();
    void the_schema_browser_offers_the_kinds_of_the_server();
    void a_connection_switch_keeps_the_shown_kind_when_offered_data();
    void a_connection_switch_keeps_the_shown_kind_when_offered();
    void the_detail_page_is_kept_between_two_new_frames();
};

void tst_BrowserKindVersions::kinds_are_offered_by_server_version_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("frameClass");
    QTest::addColumn<bool>("offered");
    const QList<QPair<const char *, QList<const char *>>> offeredBy{
        {"8.0.6.0.0", {"TfreBrowserClusters", "TfreBrowserLibraries", "TfreBrowserOutlines"}},
        {"8.1.0.0.0", {"TfreBrowserClusters", "TfreBrowserLibraries", "TfreBrowserOutlines",
                       "TfreBrowserJava"}},
        {"8.1.5.0.0", {"TfreBrowserClusters", "TfreBrowserLibraries", "TfreBrowserOutlines",
                       "TfreBrowserJava", "TfreBrowserIndexTypes", "TfreBrowserDimensions"}},
        // 8.1.7 has Java, index types and dimensions, but no materialized view logs yet.
        {"8.1.7.0.0", {"TfreBrowserClusters", "TfreBrowserLibraries", "TfreBrowserOutlines",
                       "TfreBrowserJava", "TfreBrowserIndexTypes", "TfreBrowserDimensions"}},
        {"9.2.0.1.0", {"TfreBrowserClusters", "TfreBrowserLibraries", "TfreBrowserOutlines",
                       "TfreBrowserJava", "TfreBrowserIndexTypes", "TfreBrowserDimensions",
                       "TfreBrowserMaterializedViewLogs"}},
    };
    const QStringList classes{"TfreBrowserClusters",   "TfreBrowserLibraries",
                              "TfreBrowserOutlines",   "TfreBrowserJava",
                              "TfreBrowserIndexTypes", "TfreBrowserDimensions",
                              "TfreBrowserMaterializedViewLogs"};
    for (const auto &row : offeredBy) {
        for (const QString &frameClass : classes) {
            bool offered = false;
            for (const char *name : row.second) {
                offered = offered || frameClass == QLatin1String(name);
            }
            QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(row.first),
                                                                 frameClass)))
                << QString::fromLatin1(row.first) << frameClass << offered;
        }
    }
}

void tst_BrowserKindVersions::kinds_are_offered_by_server_version()
{
    QFETCH(QString, version);
    QFETCH(QString, frameClass);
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
    const auto restore = qScopeGuard([&] {
        OracleManager = saved;
        manager.reset();
        SetQueryFactoryConnectionInfo(nullptr);
    });
    const TConnID id = manager->CreateConnection("demo", "demo", path);
    RegisterClusterBrowserFrame();
    RegisterLibraryBrowserFrame();
    RegisterOutlineBrowserFrame();
    RegisterJavaBrowserFrame();
    RegisterIndexTypeBrowserFrame();
    RegisterDimensionBrowserFrame();
    RegisterMaterializedViewLogBrowserFrame();
    const TBrowserFrameClass *found = FindBrowserFrameClass(frameClass);
    QVERIFY(found);
    QCOMPARE(found->IsAvailable(id), offered);
}

void tst_BrowserKindVersions::the_schema_browser_offers_the_kinds_of_the_server_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<QStringList>("missing");
    QTest::newRow("19") << "19.3.0.0.0" << QStringList{};
    QTest::newRow("10.1") << "10.1.0.2.0" << QStringList{};
    QTest::newRow("10.0") << "10.0.0.0.0" << QStringList{"Scheduler"};
    QTest::newRow("9.2") << "9.2.0.1.0" << QStringList{"Scheduler", "Recyclebin"};
    QTest::newRow("8.1.7") << "8.1.7.0.0"
                           << QStringList{"Materialized view logs", "Scheduler", "Recyclebin"};
    QTest::newRow("8.1.0")
        << "8.1.0.0.0"
        << QStringList{"Materialized views", "Materialized view logs", "Index types", "Scheduler",
                       "Dimensions", "Recyclebin"};
}

// With nothing hidden and every frame registered, the tabs, the navigator, the kinds menu and
// the quick-navigation buttons offer exactly the kinds the server has.
void tst_BrowserKindVersions::the_schema_browser_offers_the_kinds_of_the_server()
{
    QFETCH(QString, version);
    QFETCH(QStringList, missing);
    const QStringList all{"Tables",       "Views",          "Materialized views",
                          "Materialized view logs",         "Types",
                          "Sequences",    "Synonyms",       "Constraints",
                          "Indexes",      "Index types",    "Procs",
                          "Triggers",     "Operators",      "Java",
                          "Tablespaces",  "Rollback segments", "DB links",
                          "Jobs",         "Scheduler",      "Libraries",
                          "Directories",  "Queues",         "Clusters",
                          "Outlines",     "Users",          "Roles",
                          "Profiles",     "Dimensions",     "Recyclebin"};
    QStringList expected = all;
    for (const QString &name : missing) {
        expected.removeOne(name);
    }
    TScopedBrowserConfig config;
    TVersionedConnection db(version);
    RegisterProgramFrames();
    auto store = std::make_unique<TdtmBrowserManager>();
    const auto removeSettings = qScopeGuard([] {
        QFile::remove(GetSettingsFileName(QString::fromLatin1(TdtmBrowserManager::FileName), true));
    });
    auto window = std::make_unique<TfrePanelSchemaBrowser>(nullptr, nullptr);
    window->resize(900, 600);
    window->show();
    window->SetConnection(db.ConnID);

    QCOMPARE(window->OfferedTabs(), expected);
    QStringList strip;
    for (int i = 0; i < window->pclMain->Count(); ++i) {
        strip << window->pclMain->TabText(i);
    }
    QCOMPARE(strip, expected);
    QStringList navigator;
    for (int i = 0; i < window->cbbNavigator->count(); ++i) {
        navigator << window->cbbNavigator->itemText(i);
    }
    QStringList sorted = expected;
    sorted.sort(Qt::CaseInsensitive);
    QCOMPARE(navigator, sorted);
    for (QAction *item : window->pmuTabs->actions()) {
        const QString name = item->data().toString();
        if (!all.contains(name)) {
            continue;
        }
        // Nothing is hidden: an item the server offers is enabled (an invisible one never is).
        QVERIFY2(item->isVisible() == !missing.contains(name), qPrintable(name));
        QVERIFY2(item->isEnabled() == !missing.contains(name), qPrintable(name));
    }
    int buttons = 0;
    for (const auto &def : window->TabList()) {
        if (def->ImageIndex < 0) {
            QVERIFY2(def->Action == nullptr, qPrintable(def->TabName));
            continue;
        }
        ++buttons;
        QVERIFY2(def->Action, qPrintable(def->TabName));
        QVERIFY2(def->Action->isEnabled() == expected.contains(def->TabName),
                 qPrintable(def->TabName));
        QVERIFY2(def->Action->isVisible() == expected.contains(def->TabName),
                 qPrintable(def->TabName));
    }
    QCOMPARE(buttons, 13);
    QCOMPARE(window->ShownTabName(), QStringLiteral("Tables"));
    window.reset();
    store.reset();
}

void tst_BrowserKindVersions::a_connection_switch_keeps_the_shown_kind_when_offered_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("other");
    QTest::addColumn<QString>("expected");
    QTest::newRow("offered by both") << "Indexes" << "9.2.0.1.0" << "Indexes";
    QTest::newRow("9.2 has no recycle bin") << "Recyclebin" << "9.2.0.1.0" << "Tables";
    QTest::newRow("8.1.7 has dimensions") << "Dimensions" << "8.1.7.0.0" << "Dimensions";
    QTest::newRow("8.1.7 has no materialized view logs")
        << "Materialized view logs" << "8.1.7.0.0" << "Tables";
}

// Switching the window from a 19 server to an older one keeps the kind shown when the older one
// offers it, else shows the first offered kind; its tab, combo entry and frame follow.
void tst_BrowserKindVersions::a_connection_switch_keeps_the_shown_kind_when_offered()
{
    QFETCH(QString, shown);
    QFETCH(QString, other);
    QFETCH(QString, expected);
    TScopedBrowserConfig config;
    TVersionedConnection db(QStringLiteral("19.3.0.0.0"));
    const TConnID older = db.Connect(other);
    RegisterProgramFrames();
    auto store = std::make_unique<TdtmBrowserManager>();
    const auto removeSettings = qScopeGuard([] {
        QFile::remove(GetSettingsFileName(QString::fromLatin1(TdtmBrowserManager::FileName), true));
    });
    auto window = std::make_unique<TfrePanelSchemaBrowser>(nullptr, nullptr);
    window->resize(900, 600);
    window->show();
    window->SetConnection(db.ConnID);
    window->cbbNavigator->setCurrentIndex(window->cbbNavigator->findText(shown));
    QCOMPARE(window->ShownTabName(), shown);
    window->SetConnection(older);
    QCOMPARE(window->ShownTabName(), expected);
    QCOMPARE(window->cbbNavigator->currentText(), expected);
    QCOMPARE(window->pclMain->TabText(window->pclMain->CurrentIndex()), expected);
    QVERIFY(window->CurrentBrowser());
    QVERIFY(window->CurrentBrowser()->isVisible());
    QCOMPARE(window->CurrentBrowser()->ConnID(), older);
    int visible = 0;
    for (const auto &def : window->TabList()) {
        visible += def->Browser && def->Browser->isVisible() ? 1 : 0;
        if (def->Browser) {
            QCOMPARE(def->Browser->ConnID(), older);
        }
    }
    QCOMPARE(visible, 1);
    window.reset();
    store.reset();
}

// Going from the materialized views to the triggers (both frames made on the way) keeps the
// detail page both have; a page the next frame lacks leaves it on its own page.
void tst_BrowserKindVersions::the_detail_page_is_kept_between_two_new_frames()
{
    TScopedBrowserConfig config;
    TVersionedConnection db(QStringLiteral("19.3.0.0.0"));
    RegisterProgramFrames();
    auto store = std::make_unique<TdtmBrowserManager>();
    const auto removeSettings = qScopeGuard([] {
        QFile::remove(GetSettingsFileName(QString::fromLatin1(TdtmBrowserManager::FileName), true));
    });
    auto window = std::make_unique<TfrePanelSchemaBrowser>(nullptr, nullptr);
    window->resize(900, 600);
    window->show();
    window->SetConnection(db.ConnID);
    window->findChild<QAction *>(QStringLiteral("acnMaterializedviews"))->trigger();
    QCOMPARE(window->ShownTabName(), QStringLiteral("Materialized views"));
    window->CurrentBrowser()->SetActivePageByCaption(QStringLiteral("Dependencies"));
    QCOMPARE(window->CurrentBrowser()->GetActivePageCaption(), QStringLiteral("Dependencies"));
    window->findChild<QAction *>(QStringLiteral("acnTriggers"))->trigger();
    QCOMPARE(window->ShownTabName(), QStringLiteral("Triggers"));
    QCOMPARE(QString::fromLatin1(window->CurrentBrowser()->metaObject()->className()),
             QStringLiteral("TfreBrowserTriggers"));
    QCOMPARE(window->CurrentBrowser()->GetActivePageCaption(), QStringLiteral("Dependencies"));
    window->findChild<QAction *>(QStringLiteral("acnMaterializedviews"))->trigger();
    QCOMPARE(window->CurrentBrowser()->GetActivePageCaption(), QStringLiteral("Dependencies"));
    window.reset();
    store.reset();
}

BRENVO_TEST(tst_BrowserKindVersions)
#include "tst_BrowserKindVersions.moc"
