// The documentation window's browser on Qt WebEngine, built as a module of its own: Chromium and
// the libraries it needs (Qt Quick, QML, OpenGL, more than a hundred megabytes) are loaded when
// the first documentation window opens, not when the program starts.

#include "workspace/OracleHelpBrowser.h"

#include <QWebEngineDownloadRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace
{

bool HelpIsDocumentForDesktop(const QUrl &Address)
{
    return Address.path().endsWith(QLatin1String(".pdf"), Qt::CaseInsensitive);
}

// A page that shows no script dialogs and hands PDF and mail links to the window.
class TSilentHelpPage : public QWebEnginePage
{
public:
    TSilentHelpPage(QWebEngineProfile *Profile, THelpBrowser *Browser)
        : QWebEnginePage(Profile, Browser), FBrowser(Browser)
    {
    }

protected:
    void javaScriptAlert(const QUrl &, const QString &) override {}
    bool javaScriptConfirm(const QUrl &, const QString &) override { return false; }
    bool javaScriptPrompt(const QUrl &, const QString &, const QString &, QString *) override
    {
        return false;
    }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString &, int,
                                  const QString &) override
    {
    }
    bool acceptNavigationRequest(const QUrl &Address, NavigationType Type,
                                 bool IsMainFrame) override
    {
        if (Address.scheme().compare(QLatin1String("mailto"), Qt::CaseInsensitive) == 0) {
            emit FBrowser->ExternalLinkRequested(Address);
            return false;
        }
        if (IsMainFrame && HelpIsDocumentForDesktop(Address)) {
            emit FBrowser->DownloadRequested(Address);
            return false;
        }
        return QWebEnginePage::acceptNavigationRequest(Address, Type, IsMainFrame);
    }

private:
    THelpBrowser *FBrowser;
};

class TWebEngineHelpBrowser : public THelpBrowser
{
public:
    explicit TWebEngineHelpBrowser(QWidget *Parent) : THelpBrowser(Parent)
    {
        FProfile = new QWebEngineProfile(this); // off the record: nothing kept on disk
        FView = new QWebEngineView(Parent);
        FView->setObjectName(QStringLiteral("wbrOracleHelp"));
        FView->setPage(new TSilentHelpPage(FProfile, this));
        FView->page()->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, true);
        connect(FView, &QWebEngineView::urlChanged, this, &THelpBrowser::AddressChanged);
        connect(FView, &QWebEngineView::titleChanged, this, &THelpBrowser::TitleChanged);
        connect(FView, &QWebEngineView::loadFinished, this, &THelpBrowser::LoadFinished);
        connect(FProfile, &QWebEngineProfile::downloadRequested, this,
                [this](QWebEngineDownloadRequest *Download) {
                    const QUrl address = Download->url();
                    Download->cancel();
                    emit DownloadRequested(address);
                });
    }
    ~TWebEngineHelpBrowser() override
    {
        // The page goes before its profile.
        QWebEnginePage *page = FView->page();
        delete FView;
        delete page;
        delete FProfile;
    }

    QWidget *Widget() override { return FView; }
    void Navigate(const QUrl &Address) override { FView->setUrl(Address); }
    void Back() override { FView->back(); }
    void Forward() override { FView->forward(); }
    void Stop() override { FView->stop(); }
    void Reload() override { FView->reload(); }
    void Clear() override { FView->setUrl(QUrl(QStringLiteral("about:blank"))); }
    QString Title() const override { return FView->title(); }
    QUrl Address() const override { return FView->url(); }
    void SetImagesShown(bool Shown) override
    {
        FView->page()->settings()->setAttribute(QWebEngineSettings::AutoLoadImages, Shown);
    }

private:
    QWebEngineProfile *FProfile = nullptr;
    QWebEngineView *FView = nullptr;
};

} // namespace

// The module's one entry point, found by name when it is loaded.
extern "C" Q_DECL_EXPORT THelpBrowser *BrenvoCreateWebEngineHelpBrowser(QWidget *Parent)
{
    return new TWebEngineHelpBrowser(Parent);
}
