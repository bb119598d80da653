#include "../core/FrameTestSupport.h"
#include "TestRegistry.h"

#include "OracleManagerTestUtil.h"

#include "core/ConfigManager.h"
#include "core/FrameConfig.h"
#include "dac/EmbeddedDriver.h"
#include "dac/OraDriver.h"
#include "dac/OraHomes.h"
#include "oracle/SettingsOracleConnection.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

// The "Use instant client" setting on its own: the folder chosen on the settings page becomes the
// home of the next login, which loads the client library of that folder (here the stand-in
// client of the tests) and reaches the database through it; a folder without a usable client
// fails the login with an error that names the folder.

namespace
{

// Database files named by their path go to the client of the session's home when it has one;
// the engine's own names stay with the engine.
class TPathsToClient : public TOraServiceNameProvider
{
public:
    QStringList ServiceNames() const override { return TEmbeddedDatabases::ServiceNames(); }
    bool IsServiceName(const QString &name) const override
    {
        return TEmbeddedDatabases::ServiceNames().contains(name.trimmed(), Qt::CaseInsensitive);
    }
};

// Whether the process has mapped the file at that path.
bool LibraryMapped(const QString &path)
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray wanted = QFile::encodeName(QFileInfo(path).canonicalFilePath());
    return !wanted.isEmpty() && maps.readAll().contains(wanted);
}

} // namespace

class tst_InstantClientSetting : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void the_chosen_folder_carries_the_login();
    void a_folder_without_a_usable_client_fails_the_login_data();
    void a_folder_without_a_usable_client_fails_the_login();
    void a_folder_of_blanks_keeps_the_normal_home_choice();

private:
    // Sets the folder and the check box on the settings page and saves them, as a user does.
    static void ChooseOnSettingsPage(const QString &folder, bool use);
    TConnID Login();

    std::unique_ptr<TTempSettings> FSettings;
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
    QByteArray FOracleHome;
    bool FHadOracleHome = false;
};

void tst_InstantClientSetting::initTestCase()
{
    TOraDrivers::SetEmbeddedServiceProvider(std::make_shared<TPathsToClient>());
}

void tst_InstantClientSetting::cleanupTestCase()
{
    TOraDrivers::SetEmbeddedServiceProvider(TEmbeddedDatabases::ServiceNameProvider());
}

void tst_InstantClientSetting::init()
{
    FHadOracleHome = qEnvironmentVariableIsSet("ORACLE_HOME");
    FOracleHome = qgetenv("ORACLE_HOME");
    FSettings = std::make_unique<TTempSettings>();
    CreateConfigStore();
    // The homes this machine has: no client, only the engine.
    TOraHomes::Instance().Discover(TOraHomeSources{});
    FDb = std::make_unique<TManagerTestDatabase>();
    FManager = NewTestOracleManager();
}

void tst_InstantClientSetting::cleanup()
{
    SetQueryFactoryConnectionInfo(nullptr);
    FManager.reset();
    FDb.reset();
    FreeConfigStore();
    FSettings.reset();
    if (FHadOracleHome) {
        qputenv("ORACLE_HOME", FOracleHome);
    } else {
        qunsetenv("ORACLE_HOME");
    }
    TOraHomes::Instance().Discover(TOraHomeSources::FromEnvironment());
}

void tst_InstantClientSetting::ChooseOnSettingsPage(const QString &folder, bool use)
{
    TfreSettingsOracleConnection page;
    page.LoadSettings();
    page.findChild<QLineEdit *>(QStringLiteral("edtInstantClientPath"))->setText(folder);
    page.findChild<QCheckBox *>(QStringLiteral("chkUseInstantClient"))->setChecked(use);
    page.SaveSettings();
}

TConnID tst_InstantClientSetting::Login()
{
    return FManager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), FDb->Path());
}

void tst_InstantClientSetting::the_chosen_folder_carries_the_login()
{
    const QString folder = TestPath("OCI_HOME");
    const QString library = QDir(folder).filePath(QStringLiteral("libclntsh.so"));
    QVERIFY2(QFileInfo::exists(library), qPrintable(library));
    QVERIFY(!LibraryMapped(library));

    // Chosen but not in use: the login stays with the engine.
    ChooseOnSettingsPage(folder, false);
    const TConnID engine = Login();
    QCOMPARE(FManager->FindSession(engine)->HomeName(), QString::fromLatin1(TOraHomes::EmbeddedHomeName));
    QVERIFY(!LibraryMapped(library));

    // In use, with blanks around the folder: the next login goes through that folder's client.
    ChooseOnSettingsPage(QStringLiteral("  ") + folder + QStringLiteral(" "), true);
    const TConnID id = Login();
    TBrenvoSession *session = FManager->FindSession(id);
    QCOMPARE(session->HomeName(), QString::fromLatin1(TOraHomes::InstantClientHomeName));
    const TOraHome *home = TOraHomes::Instance().FindHome(session->HomeName());
    QVERIFY(home);
    QCOMPARE(home->Path, folder);
    QCOMPARE(home->Kind, hkInstantClient);
    QCOMPARE(qEnvironmentVariable("ORACLE_HOME"), folder);
    QVERIFY2(LibraryMapped(library), "the client library of the chosen folder was not loaded");
    // The login works through it: a statement, its result, and the other session's view of it.
    FManager->ExecQuery(id, nullptr, QStringLiteral("create table ic_probe (n number)"));
    FManager->ExecQuery(id, nullptr, QStringLiteral("insert into ic_probe values (42)"));
    FManager->CommitTransaction(id);
    std::unique_ptr<TBrenvoDataset> ds(FManager->OpenQuery(engine, nullptr, QStringLiteral("select n from ic_probe")));
    QCOMPARE(ds->Fields(0).AsString(), QStringLiteral("42"));
    QVERIFY(!FManager->GetConnServerVersion(id).isEmpty());
}

void tst_InstantClientSetting::a_folder_without_a_usable_client_fails_the_login_data()
{
    QTest::addColumn<QString>("content");  // what the folder holds
    QTest::addColumn<QString>("message");  // what the error says, after the folder's path
    QTest::newRow("no such folder") << QStringLiteral("<missing>")
                                    << QStringLiteral("No Oracle client library (libclntsh.so) has been found");
    QTest::newRow("an empty folder") << QString()
                                     << QStringLiteral("No Oracle client library (libclntsh.so) has been found");
    QTest::newRow("a client library that is no library")
        << QStringLiteral("libclntsh.so") << QStringLiteral("cannot be loaded");
    QTest::newRow("only a versioned name that is no library")
        << QStringLiteral("libclntsh.so.19.1") << QStringLiteral("cannot be loaded");
}

void tst_InstantClientSetting::a_folder_without_a_usable_client_fails_the_login()
{
    QFETCH(QString, content);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("instantclient_19_1"));
    if (content != u"<missing>") {
        QVERIFY(QDir().mkpath(folder));
    }
    if (!content.isEmpty() && content != u"<missing>") {
        QFile file(QDir(folder).filePath(content));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a shared library\n");
    }
    ChooseOnSettingsPage(folder, true);
    int listChanges = 0;
    FManager->OnConnectionListChanged = [&] { ++listChanges; };
    QString error;
    try {
        Login();
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    QVERIFY2(error.contains(QStringLiteral("Use instant client")) && error.contains(message) &&
                 error.contains(folder),
             qPrintable(error));
    QVERIFY(!TOraHomes::Instance().FindHome(QString::fromLatin1(TOraHomes::InstantClientHomeName)));
    QCOMPARE(qgetenv("ORACLE_HOME"), FOracleHome);
    QCOMPARE(FManager->ConnectionCount(), 0);
    QCOMPARE(listChanges, 0);

    // Once the setting is off again the login takes the engine, as before.
    ChooseOnSettingsPage(folder, false);
    const TConnID id = Login();
    QCOMPARE(FManager->FindSession(id)->HomeName(), QString::fromLatin1(TOraHomes::EmbeddedHomeName));
}

void tst_InstantClientSetting::a_folder_of_blanks_keeps_the_normal_home_choice()
{
    ChooseOnSettingsPage(QStringLiteral("   "), true);
    const TConnID id = Login();
    QCOMPARE(FManager->FindSession(id)->HomeName(), QString::fromLatin1(TOraHomes::EmbeddedHomeName));
    QVERIFY(!TOraHomes::Instance().FindHome(QString::fromLatin1(TOraHomes::InstantClientHomeName)));
}

BRENVO_TEST(tst_InstantClientSetting)
#include "tst_InstantClientSetting.moc"
