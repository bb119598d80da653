#pragma once

#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

#include <QNetworkReply>

class QNetworkAccessManager;
class QSaveFile;

// What one download came to. Ok only for a complete 2xx answer.
struct TDownloadResult {
    bool Ok = false;
    bool Aborted = false;
    int HttpStatus = 0;
    QString Reason;   // why it failed, for the user
    QByteArray Body;  // the body of a download to memory
    QString FileName; // the file of a completed download to a file
};

// Plain HTTP(S) downloads on the calling thread's event loop: no thread of its own. Only HTTPS
// addresses are fetched, and plain HTTP on the loopback address; only a 2xx answer counts. A
// download to a file writes under a temporary name beside the target and renames it when
// complete, so an aborted or failed download leaves no file.
class TDownloader : public QObject
{
    Q_OBJECT
public:
    using TDone = std::function<void(const TDownloadResult &Result)>;
    using TProgress = std::function<void(qint64 Received, qint64 Total)>;

    explicit TDownloader(QObject *owner = nullptr);
    ~TDownloader() override;

    // Whether Url may be fetched at all; Reason says why not.
    static bool IsAllowedUrl(const QUrl &Url, QString *Reason = nullptr);

    // No data for this long ends a download as failed (default 15 s).
    void SetTimeout(int Milliseconds) { FTimeoutMs = Milliseconds; }
    void SetUserAgent(const QString &Agent) { FUserAgent = Agent; }
    // A download larger than this fails (as soon as its announced size or the bytes received say
    // so) and leaves nothing behind; 0, the default, sets no limit.
    void SetMaxBytes(qint64 Bytes) { FMaxBytes = Bytes; }
    qint64 MaxBytes() const { return FMaxBytes; }

    // One download at a time; Done runs once, from the event loop (also for a refused address).
    void DownloadToMemory(const QUrl &Url, TDone Done);
    void DownloadToFile(const QUrl &Url, const QString &FileName, TDone Done,
                        TProgress Progress = {});
    bool IsRunning() const { return FReply != nullptr; }
    // Ends the running download; its Done runs with Aborted set, and its file is discarded.
    void Abort();

private:
    void Start(const QUrl &Url, TDone Done);
    void Finish();
    void Fail(const QString &Reason, bool Aborted);

    QNetworkAccessManager *FManager = nullptr;
    QPointer<QNetworkReply> FReply;
    std::unique_ptr<QSaveFile> FFile;
    TDone FDone;
    TProgress FProgress;
    QByteArray FBody;
    bool OverLimit(qint64 Bytes);

    int FTimeoutMs = 15000;
    qint64 FMaxBytes = 0;
    qint64 FReceived = 0;
    QString FUserAgent;
    bool FAborting = false;
};
