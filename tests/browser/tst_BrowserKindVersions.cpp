#include "TestRegistry.h"

#include "browser/BrowserClusters.h"
#include "browser/BrowserDimensions.h"
#include "browser/BrowserIndexTypes.h"
#include "browser/BrowserJava.h"
#include "browser/BrowserLibraries.h"
#include "browser/BrowserMaterializedViewLogs.h"
#include "browser/BrowserOutlines.h"
#include "browser/BrowserUtils.h"
#include "engine/Engine.h"
#include "oracle/OracleManager.h"

#include <QTemporaryDir>
#include <QTest>

// Which of the schema browser's kinds a server of a configured version is offered.
class tst_BrowserKindVersions : public QObject
{
    Q_OBJECT
private slots:
    void kinds_are_offered_by_server_version_data();
    void kinds_are_offered_by_server_version();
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

BRENVO_TEST(tst_BrowserKindVersions)
#include "tst_BrowserKindVersions.moc"
