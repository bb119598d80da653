#include "platform/Downloader.h"

#include <QHostAddress>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QTimer>

TDownloader::TDownloader(QObject *owner) : QObject(owner)
{
    FManager = new QNetworkAccessManager(this);
}

TDownloader::~TDownloader()
{
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
    }
    if (FFile) {
        FFile->cancelWriting();
    }
}

bool TDownloader::IsAllowedUrl(const QUrl &Url, QString *Reason)
{
    const QString scheme = Url.scheme().toLower();
    if (!Url.isValid() || Url.host().isEmpty()) {
        if (Reason) {
            *Reason = QStringLiteral("not a valid address");
        }
        return false;
    }
    if (scheme == QLatin1String("https")) {
        return true;
    }
    if (scheme == QLatin1String("http")) {
        const QString host = Url.host();
        const QHostAddress address(host);
        if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
            (!address.isNull() && address.isLoopback())) {
            return true;
        }
    }
    if (Reason) {
        *Reason = QStringLiteral("only HTTPS addresses are allowed");
    }
    return false;
}

void TDownloader::DownloadToMemory(const QUrl &Url, TDone Done)
{
    FProgress = {};
    Start(Url, std::move(Done));
}

void TDownloader::DownloadToFile(const QUrl &Url, const QString &FileName, TDone Done,
                                 TProgress Progress)
{
    FProgress = std::move(Progress);
    FFile = std::make_unique<QSaveFile>(FileName);
    if (!FFile->open(QIODevice::WriteOnly)) {
        const QString reason = FFile->errorString();
        FFile.reset();
        FDone = std::move(Done);
        QTimer::singleShot(0, this, [this, reason] { Fail(reason, false); });
        return;
    }
    Start(Url, std::move(Done));
}

void TDownloader::Start(const QUrl &Url, TDone Done)
{
    FDone = std::move(Done);
    FBody.clear();
    FReceived = 0;
    FAborting = false;
    QString why;
    if (!IsAllowedUrl(Url, &why)) {
        QTimer::singleShot(0, this, [this, why] { Fail(why, false); });
        return;
    }
    QNetworkRequest request(Url);
    request.setTransferTimeout(FTimeoutMs);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    if (!FUserAgent.isEmpty()) {
        request.setHeader(QNetworkRequest::UserAgentHeader, FUserAgent);
    }
    FReply = FManager->get(request);
    connect(FReply, &QNetworkReply::readyRead, this, [this] {
        if (!FReply) {
            return;
        }
        const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status != 0 && (status < 200 || status > 299)) {
            FReply->readAll(); // an error page is never kept
            return;
        }
        const QByteArray chunk = FReply->readAll();
        FReceived += chunk.size();
        if (OverLimit(FReceived)) {
            return;
        }
        if (FFile) {
            if (FFile->write(chunk) != chunk.size()) {
                const QString reason = FFile->errorString();
                FReply->disconnect(this);
                FReply->abort();
                Fail(reason, false);
                return;
            }
        } else {
            FBody += chunk;
        }
    });
    connect(FReply, &QNetworkReply::metaDataChanged, this, [this] {
        if (!FReply) {
            return;
        }
        const int status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QVariant length = FReply->header(QNetworkRequest::ContentLengthHeader);
        if (status >= 200 && status <= 299 && length.isValid()) {
            OverLimit(length.toLongLong());
        }
    });
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        if (FProgress) {
            FProgress(received, total);
        }
    });
    connect(FReply, &QNetworkReply::finished, this, &TDownloader::Finish);
}

bool TDownloader::OverLimit(qint64 Bytes)
{
    if (FMaxBytes <= 0 || Bytes <= FMaxBytes || !FReply) {
        return false;
    }
    FReply->disconnect(this);
    FReply->abort();
    Fail(QStringLiteral("the file is larger than the limit of %1").arg(QLocale::c().formattedDataSize(FMaxBytes)), false);
    return true;
}

void TDownloader::Abort()
{
    if (!FReply) {
        return;
    }
    FReply->disconnect(this);
    FReply->abort();
    Fail(QStringLiteral("aborted"), true);
}

void TDownloader::Finish()
{
    QNetworkReply *reply = FReply;
    if (!reply) {
        return;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::OperationCanceledError) {
        Fail(QStringLiteral("no answer within %1 seconds").arg(FTimeoutMs / 1000.0), false);
        return;
    }
    if (status != 0 && (status < 200 || status > 299)) {
        const QString phrase =
            reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        Fail(QStringLiteral("the server answered %1 %2").arg(status).arg(phrase).trimmed(), false);
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        Fail(reply->errorString(), false);
        return;
    }
    if (status == 0) {
        Fail(QStringLiteral("no HTTP answer"), false);
        return;
    }
    const QByteArray rest = reply->readAll();
    FReceived += rest.size();
    if (OverLimit(FReceived)) {
        return;
    }
    FBody += rest;
    TDownloadResult result;
    result.HttpStatus = status;
    if (FFile) {
        if (!FBody.isEmpty() && FFile->write(FBody) != FBody.size()) {
            Fail(FFile->errorString(), false);
            return;
        }
        FBody.clear();
        if (!FFile->commit()) {
            const QString reason = FFile->errorString();
            FFile.reset();
            Fail(reason, false);
            return;
        }
        result.FileName = FFile->fileName();
        FFile.reset();
    } else {
        result.Body = FBody;
    }
    result.Ok = true;
    FReply = nullptr;
    reply->deleteLater();
    TDone done = std::move(FDone);
    FDone = {};
    if (done) {
        done(result);
    }
}

void TDownloader::Fail(const QString &Reason, bool Aborted)
{
    if (FReply) {
        FReply->disconnect(this);
        FReply->deleteLater();
        FReply = nullptr;
    }
    if (FFile) {
        FFile->cancelWriting();
        FFile.reset();
    }
    FBody.clear();
    TDownloadResult result;
    result.Aborted = Aborted;
    result.Reason = Reason;
    TDone done = std::move(FDone);
    FDone = {};
    if (done) {
        done(result);
    }
}
