#pragma once

// The browser of the documentation window behind a small interface of our own, so the window's
// logic can also run against a stand-in that records what it is asked.

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

class QWidget;

class THelpBrowser : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~THelpBrowser() override = default;

    virtual QWidget *Widget() = 0;
    virtual void Navigate(const QUrl &Address) = 0;
    virtual void Back() = 0;
    virtual void Forward() = 0;
    virtual void Stop() = 0;
    virtual void Reload() = 0;
    // An empty page.
    virtual void Clear() = 0;
    virtual QString Title() const = 0;
    virtual QUrl Address() const = 0;
    virtual void SetImagesShown(bool Shown) = 0;

signals:
    void AddressChanged(const QUrl &Address);
    void TitleChanged(const QString &Title);
    void LoadFinished(bool Ok);
    // A document the browser does not show itself (a PDF link, a download the page starts).
    void DownloadRequested(const QUrl &Address);
    // A link for another program (mailto:).
    void ExternalLinkRequested(const QUrl &Address);
};

using THelpBrowserFactory = std::function<std::unique_ptr<THelpBrowser>(QWidget *Parent)>;

// The browser of Qt WebEngine cannot be loaded (its module or a library it needs is missing).
class EHelpBrowserError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The browser windows get: Qt WebEngine, loaded with its module on the first call (throws
// EHelpBrowserError when it cannot be), or what a test installs (an empty factory brings the real
// browser back).
std::unique_ptr<THelpBrowser> CreateHelpBrowser(QWidget *Parent);
void SetHelpBrowserFactory(THelpBrowserFactory Factory);

// Whether the browser runs without Chromium's sandbox (it must when the program runs as root).
bool HelpBrowserWithoutSandbox();
