#pragma once

#include "core/Seams.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QProgressDialog;
class TDownloader;

// Whether both the update address and the release key are known (settings, else the build's).
bool UpdateSourceConfigured();

// The version file "version.txt": version, installer size, installer file name and, on a fourth
// line, the installer's SHA-256 in hexadecimal.
struct TVersionFile {
    QString Version;
    qint64 Size = 1;
    QString FileName;
    QString Sha256;
    static TVersionFile Parse(const QByteArray &Text);
};

// The update check: reads the signed version file of the update source on the GUI thread's
// event loop, offers a newer version, downloads it with progress and Abort, verifies it and
// hands it to the desktop. Without an update source it never sends a request.
class TdtmSoftwareManager : public QObject, public TSoftwareManagerSeam
{
    Q_OBJECT
public:
    explicit TdtmSoftwareManager(QObject *owner = nullptr);
    ~TdtmSoftwareManager() override;

    void CheckForUpdates() override;
    bool IsConfigured() const override { return UpdateSourceConfigured(); }
    void CheckForUpdatesWithReply(std::function<void(const TUpdateCheckReply &)> Reply) override;

    // Version texts as numbers, each dotted part a base-10000 digit; 0 when not numeric (a
    // single trailing non-digit is ignored).
    static qint64 VersionToNumber(const QString &Text);
    // A server file name cut to a plain base name; empty when nothing usable is left.
    static QString PlainFileName(const QString &Name);

    // The program's own version (tests set it); the build's file version by default.
    void SetLocalVersion(const QString &Version) { FVersionLocal = Version; }
    void SetTimeout(int Milliseconds);
    // Where downloads go (tests set it); the Downloads folder by default.
    void SetDownloadFolder(const QString &Folder) { FDownloadFolder = Folder; }
    bool IsRunning() const { return FRunning; }
    // The start-up check waits this long after the first activation (2 s), so that loading the
    // network and TLS libraries does not hold up the start-up.
    void SetStartupDelay(int Milliseconds) { FStartupDelayMs = Milliseconds; }
    TDownloader *Downloader() const { return FDownloader; }

    // The usage event that a download sends (when the settings name an endpoint and an account).
    void SendUsageEvent(const QString &Version);

signals:
    // A verified installer was handed to the desktop; the program closes next.
    void InstallerHandedOver(const QString &FileName);
    void UsageEventSent(const QUrl &Url);

private:
    void Check(std::function<void(const TUpdateCheckReply &)> Reply);
    void CheckFolder(int Index);
    void Finish(const TUpdateCheckReply &Reply);
    void ShowUpdateDialog(const QString &FolderUrl, const TVersionFile &File);
    void StartDownload(const QString &FolderUrl, const TVersionFile &File);
    void DownloadDone(const QString &FileName, const QString &Sha256);

    TDownloader *FDownloader = nullptr;
    TDownloader *FUsage = nullptr;
    QPointer<QProgressDialog> FProgress;
    std::function<void(const TUpdateCheckReply &)> FReply;
    QStringList FFolders;
    QString FVersionLocal;
    QString FVersionName;
    QString FDownloadFolder;
    bool FRunning = false;
    int FStartupDelayMs = 2000;
};

// Installs the update check in place of the null one.
void RegisterSoftwareManager();
