#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/SoftwareManager.h"
#include "core/SystemUtils.h"
#include "core/UnbuiltActions.h"
#include "platform/Downloader.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDir>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sodium.h>

#include <map>
#include <memory>

namespace
{

// A small HTTP server on the loopback address: one answer per path, every request recorded.
class TLoopbackServer : public QObject
{
public:
    struct TRoute {
        int Status = 200;
        QByteArray Body;
        bool Silent = false; // never answers
        bool Stall = false;  // sends the headers and part of the body, then waits
    };

    TLoopbackServer()
    {
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }
    QString Base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort()); }
    void Set(const QString &path, TRoute route) { FRoutes[path] = std::move(route); }
    QStringList Requests; // path with query

private:
    void Serve(QTcpSocket *socket)
    {
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        const QList<QByteArray> first = buffer.left(buffer.indexOf("\r\n")).split(' ');
        const QString target = QString::fromLatin1(first.value(1));
        buffer.clear();
        Requests << target;
        const QString path = QUrl(target).path();
        const auto found = FRoutes.find(path);
        TRoute route = found != FRoutes.end() ? found->second : TRoute{404, "<html>none</html>"};
        if (route.Silent) {
            return;
        }
        QByteArray answer = "HTTP/1.1 " + QByteArray::number(route.Status) + " " +
                            (route.Status == 200 ? "OK" : route.Status == 404 ? "Not Found"
                                                                              : "Server Error") +
                            "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                            QByteArray::number(route.Body.size()) + "\r\nConnection: close\r\n\r\n";
        if (route.Stall) {
            socket->write(answer + route.Body.left(route.Body.size() / 4));
            socket->flush();
            return;
        }
        socket->write(answer + route.Body);
        socket->disconnectFromHost();
    }

    QTcpServer FServer;
    std::map<QString, TRoute> FRoutes;
    std::map<QTcpSocket *, QByteArray> FBuffers;
};

class TRecordingDialogs : public TDialogManagerSeam
{
public:
    static inline QStringList *Shown = nullptr;
    void ShowMessage(QWidget *, const QString &text) override { Shown->append(text); }
    void ShowError(QWidget *, const QString &text) override { Shown->append(text); }
};

} // namespace

class tst_SoftwareManager : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(sodium_init() >= 0); }
    void init()
    {
        FSettings = std::make_unique<TTempSettings>();
        FDownloads = std::make_unique<QTemporaryDir>();
        FServer = std::make_unique<TLoopbackServer>();
        crypto_sign_keypair(FPublic, FSecret);
        FShown.clear();
        FOpened.clear();
        FDialogs.clear();
        FAnswer = "btnRemindLater";
        TRecordingDialogs::Shown = &FShown;
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecordingDialogs>(); });
        FreeDialogManager();
        TDialogManager::SetModalHook([this](QDialog *dialog) { OnModal(dialog); });
        SetShellOpenHandler([this](const QString &file, const QString &verb) {
            FOpened << verb + u' ' + file;
            return seSuccess;
        });
        TGeneralConfig &general = *GeneralConfig();
        general.UpdateServerURL = FServer->Base();
        general.UpdatePublicKey = QString::fromLatin1(
            QByteArray(reinterpret_cast<const char *>(FPublic), sizeof FPublic).toBase64());
        general.UpdateSource = dusStable;
        general.DoNotTrack = false;
        general.PlayBrenvoSoundOnUpdate = false;
        general.UsageEventURL.clear();
        general.UsageAccountID.clear();
        FManager = std::make_unique<TdtmSoftwareManager>();
        FManager->SetLocalVersion(QStringLiteral("6.1.2.345"));
        FManager->SetDownloadFolder(FDownloads->path());
        FManager->SetTimeout(2000);
    }
    void cleanup()
    {
        FManager.reset();
        FreeOracleManager();
        TGeneralConfig &general = *GeneralConfig();
        general.UpdateServerURL.clear();
        general.UpdatePublicKey.clear();
        general.UsageEventURL.clear();
        general.UsageAccountID.clear();
        general.UpdateSource = dusBeta;
        SetShellOpenHandler(nullptr);
        TDialogManager::SetModalHook({});
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
        TRecordingDialogs::Shown = nullptr;
        FServer.reset();
        FDownloads.reset();
        FSettings.reset();
    }

    void version_texts_compare_as_numbers_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<bool>("newer"); // than 6.1.2.345
        QTest::newRow("third part 10 beats 2") << "6.1.10.0" << true;
        QTest::newRow("equal") << "6.1.2.345" << false;
        QTest::newRow("not a number") << "none" << false;
        QTest::newRow("trailing letter ignored") << "6.1.3.0b" << true;
        QTest::newRow("letter inside counts as 0") << "6.1b.3" << false;
    }
    void version_texts_compare_as_numbers()
    {
        QFETCH(QString, server);
        QFETCH(bool, newer);
        QCOMPARE(TdtmSoftwareManager::VersionToNumber("6.1.2.345") <
                     TdtmSoftwareManager::VersionToNumber(server),
                 newer);
        QCOMPARE(TdtmSoftwareManager::VersionToNumber("6.1.3b"),
                 TdtmSoftwareManager::VersionToNumber("6.1.3"));
        QCOMPARE(TdtmSoftwareManager::VersionToNumber("6.1b.3"), 0);
        // Through a signed version file on the server.
        Publish("$web/stable/", server.toUtf8() + "\n100\nbrenvo.deb\n");
        const TUpdateCheckReply reply = CheckAndWait();
        QCOMPARE(reply.Outcome, newer ? ucoUpdateOffered : ucoNoUpdate);
        QCOMPARE(FDialogs.size(), newer ? 1 : 0);
        if (newer) {
            QCOMPARE(FDialogs.first(), "Local version: 6.1.2.345\nNew version: " + server);
        }
    }

    void a_one_line_version_file_offers_without_installer()
    {
        const TVersionFile parsed = TVersionFile::Parse("6.2\n");
        QCOMPARE(parsed.Version, QStringLiteral("6.2"));
        QCOMPARE(parsed.Size, 1);
        QVERIFY(parsed.FileName.isEmpty());
        QVERIFY(parsed.Sha256.isEmpty());
        Publish("$web/stable/", "6.2.0.0");
        FAnswer = "btnDownload";
        QCOMPARE(CheckAndWait().Outcome, ucoUpdateOffered);
        QCOMPARE(FShown, QStringList{"The update cannot be downloaded: its version file names no "
                                     "installer."});
        QVERIFY(QDir(FDownloads->path()).isEmpty());
    }

    void beta_channel_falls_back_to_the_stable_installer()
    {
        GeneralConfig()->UpdateSource = dusBeta;
        Publish("$web/beta/", "6.1.2.345\n1\nbeta.deb\n");
        Publish("$web/stable/", "6.2.0.1\n1\nstable.deb\n");
        QCOMPARE(CheckAndWait().Outcome, ucoUpdateOffered);
        QCOMPARE(FDialogs, QStringList{"Local version: 6.1.2.345\nNew version: 6.2.0.1 (BETA!)"});
        QCOMPARE(FServer->Requests.size(), 4);
        QVERIFY(FServer->Requests[0].startsWith("/$web/beta/version.txt?current=6.1.2.345"));
    }

    void unreachable_or_unverified_source_is_never_no_update_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason"); // a part of the reason
        QTest::newRow("closed port") << "closed" << "refused";
        QTest::newRow("404") << "404" << "404";
        QTest::newRow("500 with an HTML body") << "500" << "500";
        QTest::newRow("timeout") << "silent" << "no answer within";
        QTest::newRow("bad signature") << "badsig" << "not signed by the release key";
    }
    void unreachable_or_unverified_source_is_never_no_update()
    {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        Publish("$web/stable/", "9.0\n1\nx.deb\n");
        if (fault == "closed") {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            const quint16 port = probe.serverPort();
            probe.close();
            GeneralConfig()->UpdateServerURL = QStringLiteral("http://127.0.0.1:%1/").arg(port);
        } else if (fault == "404") {
            FServer->Set("/$web/stable/version.txt", {404, "<html>Not here</html>"});
        } else if (fault == "500") {
            FServer->Set("/$web/stable/version.txt", {500, "<html><body>9.9.9.9</body></html>"});
        } else if (fault == "silent") {
            FServer->Set("/$web/stable/version.txt", {200, {}, true});
            FManager->SetTimeout(300);
        } else {
            FServer->Set("/$web/stable/version.txt.sig", {200, QByteArray(64, 'x')});
        }
        const TUpdateCheckReply reply = CheckAndWait();
        QCOMPARE(reply.Outcome, ucoNotReached);
        QVERIFY2(reply.Address.endsWith("/$web/stable/version.txt") ||
                     reply.Address.endsWith("/$web/stable/version.txt.sig"),
                 qPrintable(reply.Address));
        QVERIFY2(reply.Reason.contains(reason, Qt::CaseInsensitive), qPrintable(reply.Reason));
        QVERIFY(FDialogs.isEmpty());
        QVERIFY(QDir(FDownloads->path()).isEmpty());

        // The start-up check says nothing at all.
        FManager->SetStartupDelay(0);
        const qsizetype asked = FServer->Requests.size();
        FManager->CheckForUpdates();
        // A quick answer can start and end the check within one pass of the event loop, so wait
        // for its requests rather than for the running state; a closed port leaves none.
        const qsizetype expected = fault == "closed" ? asked : asked + 1 + (fault == "badsig");
        if (fault == "closed") {
            QTest::qWait(200);
        }
        QTRY_COMPARE_WITH_TIMEOUT(FServer->Requests.size(), expected, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!FManager->IsRunning(), 5000);
        QCOMPARE(FServer->Requests.size(), expected);
        QVERIFY(FShown.isEmpty());
        QVERIFY(FDialogs.isEmpty());
    }

    void check_for_updates_action_reports_what_happened()
    {
        StoreGeneralSettings();
        TfrmMain form;
        QVERIFY(form.acCheckForUpdates->isEnabled());
        auto *manager = dynamic_cast<TdtmSoftwareManager *>(dtmSoftwareManager);
        QVERIFY(manager);
        manager->SetLocalVersion("6.1.2.345");
        // The server knows no version file.
        form.acCheckForUpdates->trigger();
        QTRY_VERIFY(!manager->IsRunning());
        QCOMPARE(FShown.size(), 1);
        QVERIFY2(FShown.first().startsWith("Could not check for updates: " + FServer->Base() +
                                           "$web/stable/version.txt: "),
                 qPrintable(FShown.first()));
        // A verified file without a newer version.
        Publish("$web/stable/", "6.1.2.345\n1\nx.deb\n");
        FShown.clear();
        form.acCheckForUpdates->trigger();
        // A second check while one runs is refused.
        form.acCheckForUpdates->trigger();
        QTRY_COMPARE(FShown, QStringList({"A check for updates is already running.",
                                          "There are no updates currently available."}));
        form.close();
    }

    void without_an_update_source_nothing_is_asked()
    {
        GeneralConfig()->UpdateServerURL.clear();
        QVERIFY(!UpdateSourceConfigured());
        TUpdateCheckReply reply;
        reply.Outcome = ucoBusy;
        FManager->CheckForUpdatesWithReply([&reply](const TUpdateCheckReply &r) { reply = r; });
        QCOMPARE(reply.Outcome, ucoNotConfigured);
        FManager->SetStartupDelay(0);
        FManager->CheckForUpdates();
        QTest::qWait(50);
        QVERIFY(FServer->Requests.isEmpty());
        StoreGeneralSettings();
        TfrmMain form;
        QVERIFY(!form.acCheckForUpdates->isEnabled());
        QCOMPARE(form.acCheckForUpdates->toolTip(),
                 QStringLiteral("No update source is configured for this build"));
        form.acCheckForUpdates->trigger();
        QTest::qWait(50);
        QVERIFY(FServer->Requests.isEmpty());
        QVERIFY(FShown.isEmpty());
        // The check is built: it is off through its own rule, not as an unbuilt feature, and
        // comes on as soon as the settings name a source.
        QVERIFY(!IsUnbuiltAction(form.acCheckForUpdates));
        QVERIFY(!IsUnbuiltAction(QStringLiteral("frmMain"), QStringLiteral("acCheckForUpdates")));
        GeneralConfig()->UpdateServerURL = FServer->Base();
        QVERIFY(UpdateSourceConfigured());
        form.NotifySettingsChanged();
        QVERIFY(form.acCheckForUpdates->isEnabled());
        QVERIFY(form.acCheckForUpdates->toolTip() !=
                QStringLiteral("No update source is configured for this build"));
        GeneralConfig()->UpdateServerURL.clear();
        form.NotifySettingsChanged();
        QVERIFY(!form.acCheckForUpdates->isEnabled());
    }

    void verified_download_is_handed_to_the_desktop_data()
    {
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("plain name") << "brenvo-6.2.deb" << "brenvo-6.2.deb";
        QTest::newRow("path cut to its base name") << "../x.deb" << "x.deb";
    }
    void verified_download_is_handed_to_the_desktop()
    {
        QFETCH(QString, serverName);
        QFETCH(QString, savedName);
        const QByteArray installer(50000, 'i');
        Publish("$web/stable/", "6.2.0.0\n50000\n" + serverName.toUtf8() + "\n" + Sha(installer) + "\n");
        FServer->Set("/$web/stable/" + savedName, {200, installer});
        FAnswer = "btnDownload";
        QSignalSpy handed(FManager.get(), &TdtmSoftwareManager::InstallerHandedOver);
        QCOMPARE(CheckAndWait().Outcome, ucoUpdateOffered);
        QTRY_COMPARE(handed.size(), 1);
        const QString saved = FDownloads->filePath(savedName);
        QCOMPARE(handed.first().first().toString(), saved);
        QCOMPARE(FOpened, QStringList{"open " + saved});
        QCOMPARE(QDir(FDownloads->path()).entryList(QDir::Files), QStringList{savedName});
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), installer);
        QVERIFY(FShown.isEmpty());
    }

    void wrong_hash_keeps_the_file_unopened()
    {
        const QByteArray installer(1000, 'i');
        Publish("$web/stable/", "6.2.0.0\n1000\nx.deb\n" + Sha("something else") + "\n");
        FServer->Set("/$web/stable/x.deb", {200, installer});
        FAnswer = "btnDownload";
        QCOMPARE(CheckAndWait().Outcome, ucoUpdateOffered);
        QTRY_COMPARE(FShown.size(), 1);
        const QString saved = FDownloads->filePath("x.deb");
        QVERIFY2(FShown.first().contains("could not be verified"), qPrintable(FShown.first()));
        QVERIFY(QFile::exists(saved));
        QCOMPARE(FOpened, QStringList{"open " + FDownloads->path()}); // its folder, not the file
    }

    void aborted_failed_or_closed_download_leaves_no_file_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("aborted") << "abort";
        QTest::newRow("failed") << "fail";
        QTest::newRow("program closed") << "close";
    }
    void aborted_failed_or_closed_download_leaves_no_file()
    {
        QFETCH(QString, how);
        const QByteArray installer(400000, 'i');
        Publish("$web/stable/", "6.2.0.0\n400000\nx.deb\n" + Sha(installer) + "\n");
        if (how == "fail") {
            FServer->Set("/$web/stable/x.deb", {500, "<html>broken</html>"});
        } else {
            FServer->Set("/$web/stable/x.deb", {200, installer, false, true});
        }
        FAnswer = "btnDownload";
        QCOMPARE(CheckAndWait().Outcome, ucoUpdateOffered);
        if (how == "fail") {
            QTRY_COMPARE(FShown.size(), 1);
            QVERIFY2(FShown.first().startsWith("The update could not be downloaded: "),
                     qPrintable(FShown.first()));
        } else {
            QPointer<QProgressDialog> progress;
            for (QWidget *w : QApplication::topLevelWidgets()) {
                if (w->objectName() == "frmDownload" && w->isVisible()) {
                    progress = qobject_cast<QProgressDialog *>(w);
                }
            }
            QVERIFY(progress);
            QVERIFY(progress->labelText().startsWith("Downloading new version: 6.2"));
            // The download is under way (part of the body is sent, the rest held back).
            QTest::qWait(100);
            QVERIFY(progress);
            QVERIFY(FManager->IsRunning());
            if (how == "abort") {
                progress->findChild<QPushButton *>()->click(); // "Abort"
                QTRY_VERIFY(!FManager->IsRunning());
            } else {
                FManager.reset();
                QVERIFY(!progress);
            }
            QVERIFY(FShown.isEmpty());
        }
        QTRY_COMPARE(QDir(FDownloads->path()).entryList(QDir::Files | QDir::Hidden),
                     QStringList());
        QVERIFY(FOpened.isEmpty());
    }

    void usage_event_follows_the_settings_data()
    {
        QTest::addColumn<bool>("endpoint");
        QTest::addColumn<bool>("account");
        QTest::addColumn<bool>("beta");
        QTest::addColumn<bool>("doNotTrack");
        QTest::addColumn<QString>("sent"); // the query, empty when nothing is sent
        QTest::newRow("both settings, stable") << true << true << false << false
                                               << "v=1&tid=UA-1&cid=*&t=event&ec=Brenvo&ea=AutoUpdate&el=6.2";
        QTest::newRow("no endpoint") << false << true << false << false << "";
        QTest::newRow("no account") << true << false << false << false << "";
        QTest::newRow("do not track, stable") << true << true << false << true << "";
        QTest::newRow("do not track, beta")
            << true << true << true << true
            << "v=1&tid=UA-1&cid=*&t=event&ec=BrenvoBeta&ea=AutoUpdate&el=6.2b";
    }
    void usage_event_follows_the_settings()
    {
        QFETCH(bool, endpoint);
        QFETCH(bool, account);
        QFETCH(bool, beta);
        QFETCH(bool, doNotTrack);
        QFETCH(QString, sent);
        TGeneralConfig &general = *GeneralConfig();
        general.UsageEventURL = endpoint ? FServer->Base() + "analytics" : QString();
        general.UsageAccountID = account ? QStringLiteral("UA-1") : QString();
        general.UpdateSource = beta ? dusBeta : dusStable;
        general.DoNotTrack = doNotTrack;
        FManager->SendUsageEvent("6.2");
        QTest::qWait(200);
        QStringList events;
        for (const QString &r : FServer->Requests) {
            if (r.startsWith("/analytics/collect")) {
                events << r;
            }
        }
        if (sent.isEmpty()) {
            QVERIFY2(events.isEmpty(), qPrintable(events.join(u'|')));
            return;
        }
        QCOMPARE(events.size(), 1);
        const QString query = QUrl(events.first()).query();
        const QString cid = QUrlQuery(query).queryItemValue("cid");
        QVERIFY2(QRegularExpression("^\\d{1,6}\\.\\d{1,6}$").match(cid).hasMatch(), qPrintable(cid));
        QCOMPARE(query, QString(sent).replace("cid=*", "cid=" + cid));
    }

private:
    // What the test set in the General settings, stored, so that a main window made next loads it.
    void StoreGeneralSettings()
    {
        const QString url = GeneralConfig()->UpdateServerURL;
        const QString key = GeneralConfig()->UpdatePublicKey;
        const TBrenvoUpdateSource source = GeneralConfig()->UpdateSource;
        CreateConfigStore();
        GeneralConfig()->UpdateServerURL = url;
        GeneralConfig()->UpdatePublicKey = key;
        GeneralConfig()->UpdateSource = source;
        ConfigManager->WriteConfigItem(GeneralConfig());
        FreeConfigStore();
    }
    // version.txt and its signature in folder.
    void Publish(const QString &folder, const QByteArray &text)
    {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char *>(text.constData()),
                             quint64(text.size()), FSecret);
        FServer->Set("/" + folder + "version.txt", {200, text});
        FServer->Set("/" + folder + "version.txt.sig",
                     {200, QByteArray(reinterpret_cast<const char *>(sig), sizeof sig)});
    }
    static QByteArray Sha(const QByteArray &data)
    {
        return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
    }
    TUpdateCheckReply CheckAndWait()
    {
        bool done = false;
        TUpdateCheckReply got;
        FManager->CheckForUpdatesWithReply([&](const TUpdateCheckReply &r) {
            got = r;
            done = true;
        });
        if (!QTest::qWaitFor([&] { return done; }, 10000)) {
            got.Reason = "no reply";
            got.Outcome = ucoBusy;
        }
        return got;
    }
    void OnModal(QDialog *dialog)
    {
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (!box || box->objectName() != "dlgUpdateAvailable") {
            FShown << "unexpected dialog " + dialog->objectName();
            QTimer::singleShot(0, dialog, &QDialog::reject);
            return;
        }
        FDialogs << box->informativeText();
        QPointer<QMessageBox> guard(box);
        const QString answer = FAnswer;
        QTimer::singleShot(0, box, [guard, answer] {
            if (guard) {
                guard->findChild<QPushButton *>(answer)->click();
            }
        });
    }

    std::unique_ptr<TTempSettings> FSettings;
    std::unique_ptr<QTemporaryDir> FDownloads;
    std::unique_ptr<TLoopbackServer> FServer;
    std::unique_ptr<TdtmSoftwareManager> FManager;
    unsigned char FPublic[crypto_sign_PUBLICKEYBYTES];
    unsigned char FSecret[crypto_sign_SECRETKEYBYTES];
    QStringList FShown;
    QStringList FOpened;
    QStringList FDialogs;
    QString FAnswer;
};

BRENVO_TEST(tst_SoftwareManager)
#include "tst_SoftwareManager.moc"
