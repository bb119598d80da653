#include "core/SoftwareManager.h"

#include "core/BuildInfo.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/SystemUtils.h"
#include "platform/Downloader.h"
#include "platform/ReleaseSignature.h"
#include "platform/TypedSettings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimer>
#include <QUrlQuery>

namespace
{

QString SoftwareUpdateBase()
{
    const QString own = GeneralConfig()->UpdateServerURL.trimmed();
    QString base = own.isEmpty() ? QStringLiteral(BRENVO_UPDATE_URL) : own;
    if (!base.isEmpty() && !base.endsWith(u'/')) {
        base += u'/';
    }
    return base;
}

QString SoftwareUpdateKey()
{
    const QString own = GeneralConfig()->UpdatePublicKey.trimmed();
    return own.isEmpty() ? QStringLiteral(BRENVO_UPDATE_PUBLIC_KEY) : own;
}

// The main window, which owns what the update check shows; none in tests without one.
QWidget *SoftwareOwnerWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TfrmMain *>(w)) {
            return w;
        }
    }
    return nullptr;
}

[[maybe_unused]] const bool SoftwareManagerRegistered = [] {
    RegisterSoftwareManager();
    return true;
}();

} // namespace

bool UpdateSourceConfigured()
{
    return !SoftwareUpdateBase().isEmpty() && !SoftwareUpdateKey().isEmpty();
}

void RegisterSoftwareManager()
{
    TSeam<TSoftwareManagerSeam>::SetFactory([] { return std::make_unique<TdtmSoftwareManager>(); });
}

TVersionFile TVersionFile::Parse(const QByteArray &Text)
{
    TVersionFile file;
    const QStringList lines = QString::fromUtf8(Text).split(u'\n');
    const auto line = [&lines](int i) { return i < lines.size() ? lines[i].trimmed() : QString(); };
    file.Version = line(0);
    bool ok = false;
    const qint64 size = line(1).toLongLong(&ok);
    if (ok) {
        file.Size = size;
    }
    file.FileName = line(2);
    file.Sha256 = line(3).toLower();
    return file;
}

TdtmSoftwareManager::TdtmSoftwareManager(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("dtmSoftwareManager"));
    FDownloader = new TDownloader(this);
    FUsage = new TDownloader(this);
    FVersionLocal = GetProgramVersionInfo(QStringLiteral("FileVersion"));
    const QString agent = QStringLiteral("Brenvo ") + FVersionLocal;
    FDownloader->SetUserAgent(agent);
    FUsage->SetUserAgent(agent);
}

TdtmSoftwareManager::~TdtmSoftwareManager()
{
    // The downloaders go with this object: a running download is aborted and its file removed.
    FReply = {};
    delete FProgress;
}

void TdtmSoftwareManager::SetTimeout(int Milliseconds)
{
    FDownloader->SetTimeout(Milliseconds);
    FUsage->SetTimeout(Milliseconds);
}

qint64 TdtmSoftwareManager::VersionToNumber(const QString &Text)
{
    const QString t = Text.trimmed();
    for (qsizetype i = 0; i + 1 < t.size(); ++i) {
        if (!t[i].isDigit() && t[i] != u'.') {
            return 0;
        }
    }
    qint64 result = 0;
    qsizetype i = 0;
    while (i < t.size()) {
        while (i < t.size() && !t[i].isDigit()) {
            ++i;
        }
        qsizetype from = i;
        while (i < t.size() && t[i].isDigit()) {
            ++i;
        }
        if (i > from) {
            result = result * 10000 + t.mid(from, i - from).toLongLong();
        }
    }
    return result;
}

QString TdtmSoftwareManager::PlainFileName(const QString &Name)
{
    QString name = Name.trimmed();
    name.replace(u'\\', u'/');
    name = name.mid(name.lastIndexOf(u'/') + 1);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.startsWith(u'.')) {
        return {};
    }
    return name;
}

void TdtmSoftwareManager::CheckForUpdates()
{
    if (GeneralConfig()->UpdateSource == dusNone || !UpdateSourceConfigured()) {
        return;
    }
    QTimer::singleShot(FStartupDelayMs, this, [this] {
        if (!FRunning) {
            Check({}); // silent: the start-up reports nothing but an offered update
        }
    });
}

void TdtmSoftwareManager::CheckForUpdatesWithReply(
    std::function<void(const TUpdateCheckReply &)> Reply)
{
    if (FRunning) {
        if (Reply) {
            Reply({ucoBusy, {}, {}});
        }
        return;
    }
    Check(std::move(Reply));
}

void TdtmSoftwareManager::Check(std::function<void(const TUpdateCheckReply &)> Reply)
{
    if (!UpdateSourceConfigured()) {
        if (Reply) {
            Reply({ucoNotConfigured, {}, {}});
        }
        return;
    }
    FRunning = true;
    FReply = std::move(Reply);
    const QString base = SoftwareUpdateBase();
    FFolders.clear();
    FVersionName.clear();
    if (GeneralConfig()->UpdateSource == dusBeta) {
        FVersionName = QStringLiteral(" (BETA!)");
        FFolders << base + QStringLiteral("$web/beta/");
    }
    FFolders << base + QStringLiteral("$web/stable/");
    CheckFolder(0);
}

void TdtmSoftwareManager::CheckFolder(int Index)
{
    if (Index >= FFolders.size()) {
        Finish({ucoNoUpdate, {}, {}});
        return;
    }
    const QString folder = FFolders[Index];
    const QString address = folder + QStringLiteral("version.txt");
    QUrl url(address);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("current"), FVersionLocal);
    url.setQuery(query);
    FDownloader->DownloadToMemory(url, [this, Index, folder, address](const TDownloadResult &text) {
        if (!text.Ok) {
            Finish({ucoNotReached, address, text.Reason});
            return;
        }
        const QByteArray body = text.Body;
        FDownloader->DownloadToMemory(
            QUrl(address + QStringLiteral(".sig")),
            [this, Index, folder, address, body](const TDownloadResult &sig) {
                if (!sig.Ok) {
                    Finish({ucoNotReached, address + QStringLiteral(".sig"), sig.Reason});
                    return;
                }
                QString why;
                if (!VerifyReleaseSignature(body, sig.Body, SoftwareUpdateKey(), &why)) {
                    Finish({ucoNotReached, address,
                            QStringLiteral("the version file is not signed by the release "
                                           "key (%1)")
                                .arg(why)});
                    return;
                }
                const TVersionFile file = TVersionFile::Parse(body);
                if (file.Version.isEmpty()) {
                    Finish({ucoNotReached, address, QStringLiteral("the version file is empty")});
                    return;
                }
                if (!FVersionLocal.isEmpty() &&
                    VersionToNumber(FVersionLocal) < VersionToNumber(file.Version)) {
                    ShowUpdateDialog(folder, file);
                    return;
                }
                CheckFolder(Index + 1);
            });
    });
}

void TdtmSoftwareManager::Finish(const TUpdateCheckReply &Reply)
{
    FRunning = false;
    auto reply = std::move(FReply);
    FReply = {};
    if (reply) {
        reply(Reply);
    }
}

void TdtmSoftwareManager::ShowUpdateDialog(const QString &FolderUrl, const TVersionFile &File)
{
    if (GeneralConfig()->PlayBrenvoSoundOnUpdate) {
        QApplication::beep();
    }
    bool start = false;
    {
        QMessageBox box(SoftwareOwnerWindow());
        box.setObjectName(QStringLiteral("dlgUpdateAvailable"));
        box.setIcon(QMessageBox::Question);
        box.setWindowTitle(tr("Update available"));
        box.setText(tr("A newer version of Brenvo is available for download!"));
        box.setInformativeText(QStringLiteral("Local version: ") + FVersionLocal +
                               QStringLiteral("\nNew version: ") + File.Version + FVersionName);
        QPushButton *download =
            box.addButton(tr("Download and start the update now!"), QMessageBox::AcceptRole);
        download->setObjectName(QStringLiteral("btnDownload"));
        QPushButton *later = box.addButton(tr("Remind me later"), QMessageBox::RejectRole);
        later->setObjectName(QStringLiteral("btnRemindLater"));
        box.addButton(QMessageBox::Cancel)->setObjectName(QStringLiteral("btnCancel"));
        box.setEscapeButton(QMessageBox::Cancel);
        TDialogManager::ExecModal(&box);
        start = box.clickedButton() == download;
    }
    Finish({ucoUpdateOffered, FolderUrl + QStringLiteral("version.txt"), {}});
    if (start) {
        StartDownload(FolderUrl, File);
    }
}

void TdtmSoftwareManager::StartDownload(const QString &FolderUrl, const TVersionFile &File)
{
    const QString name = PlainFileName(File.FileName);
    if (name.isEmpty()) {
        DialogManager()->ShowMessage(SoftwareOwnerWindow(),
                                     tr("The update cannot be downloaded: its version file "
                                        "names no installer."));
        return;
    }
    QString folder = FDownloadFolder;
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    }
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    }
    QDir().mkpath(folder);
    const QString target = QDir(folder).filePath(name);
    const QString address = FolderUrl + QString::fromUtf8(QUrl::toPercentEncoding(name));

    FRunning = true;
    auto *progress = new QProgressDialog(
        tr("Downloading new version: ") + File.Version, tr("Abort"), 0,
        int(qBound(qint64(1), File.Size, qint64(INT_MAX))), SoftwareOwnerWindow());
    progress->setObjectName(QStringLiteral("frmDownload"));
    progress->setWindowModality(Qt::WindowModal);
    progress->setAutoClose(false);
    progress->setAutoReset(false);
    progress->setMinimumDuration(0);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    FProgress = progress;
    connect(progress, &QProgressDialog::canceled, this, [this] { FDownloader->Abort(); });
    progress->show();

    SendUsageEvent(File.Version);
    const QString sha = File.Sha256;
    FDownloader->DownloadToFile(
        QUrl(address), target,
        [this, address, sha](const TDownloadResult &result) {
            FRunning = false;
            if (FProgress) {
                FProgress->disconnect(this);
                FProgress->close();
            }
            if (result.Aborted) {
                return;
            }
            if (!result.Ok) {
                DialogManager()->ShowMessage(SoftwareOwnerWindow(),
                                             tr("The update could not be downloaded: ") + address +
                                                 QStringLiteral(": ") + result.Reason);
                return;
            }
            DownloadDone(result.FileName, sha);
        },
        [this](qint64 received, qint64) {
            if (FProgress) {
                FProgress->setValue(int(qMin<qint64>(received, FProgress->maximum())));
            }
        });
}

void TdtmSoftwareManager::DownloadDone(const QString &FileName, const QString &Sha256)
{
    const QString actual = FileSha256Hex(FileName);
    if (Sha256.isEmpty() || actual.isEmpty() || actual != Sha256) {
        const QString folder = QFileInfo(FileName).absolutePath();
        ShellExecuteFile(folder, QStringLiteral("open"));
        DialogManager()->ShowMessage(
            SoftwareOwnerWindow(),
            tr("The downloaded update \"%1\" could not be verified (%2). It was kept but not "
               "opened.")
                .arg(FileName, Sha256.isEmpty() ? tr("the version file gives no checksum")
                                                : tr("its checksum does not match")));
        return;
    }
    ShellExecuteFile(FileName, QStringLiteral("open"));
    emit InstallerHandedOver(FileName);
    // The program then closes its normal way: unsaved work is asked about.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *main = qobject_cast<TfrmMain *>(w)) {
            QMetaObject::invokeMethod(
                main, [main] { main->close(); }, Qt::QueuedConnection);
        }
    }
}

void TdtmSoftwareManager::SendUsageEvent(const QString &Version)
{
    const TGeneralConfig &general = *GeneralConfig();
    const QString endpoint = general.UsageEventURL.trimmed();
    const QString account = general.UsageAccountID.trimmed();
    if (endpoint.isEmpty() || account.isEmpty()) {
        return;
    }
    const bool beta = general.UpdateSource == dusBeta;
    if (!beta && general.DoNotTrack) {
        return;
    }
    TTypedSettings settings(QStringLiteral("Torv"), QStringLiteral("Brenvo"));
    QString id = settings.ReadString(QString(), QStringLiteral("UniqueID")).value_or(QString());
    if (id.isEmpty()) {
        id = QStringLiteral("%1.%2")
                 .arg(QRandomGenerator::system()->bounded(999999))
                 .arg(QRandomGenerator::system()->bounded(999999));
        try {
            settings.WriteString(QString(), QStringLiteral("UniqueID"), id);
        } catch (const std::exception &) {
            // The id is then a new one next time; the event is sent all the same.
        }
    }
    QUrl url(endpoint.endsWith(u'/') ? endpoint + QStringLiteral("collect")
                                     : endpoint + QStringLiteral("/collect"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("v"), QStringLiteral("1"));
    query.addQueryItem(QStringLiteral("tid"), account);
    query.addQueryItem(QStringLiteral("cid"), id);
    query.addQueryItem(QStringLiteral("t"), QStringLiteral("event"));
    query.addQueryItem(QStringLiteral("ec"),
                       beta ? QStringLiteral("BrenvoBeta") : QStringLiteral("Brenvo"));
    query.addQueryItem(QStringLiteral("ea"), QStringLiteral("AutoUpdate"));
    query.addQueryItem(QStringLiteral("el"), beta ? Version + QStringLiteral("b") : Version);
    url.setQuery(query);
    if (FUsage->IsRunning()) {
        return;
    }
    FUsage->DownloadToMemory(url, [](const TDownloadResult &) {}); // errors are ignored
    emit UsageEventSent(url);
}
