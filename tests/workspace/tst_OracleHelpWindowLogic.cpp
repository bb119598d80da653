// The documentation window's logic against a browser stand-in that records what it is asked
// (no browser starts here).

#include "TestRegistry.h"

#include "workspace/OracleHelpBrowser.h"
#include "workspace/OracleHelpMgr.h"
#include "workspace/OracleHelpModel.h"
#include "workspace/OracleHelpKeywords.h"
#include "workspace/OracleHelpWindow.h"

#include "core/SystemUtils.h"

#include <QComboBox>
#include <map>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

namespace
{

class TRecordingBrowser : public THelpBrowser
{
public:
    static inline QStringList *Calls = nullptr;
    explicit TRecordingBrowser(QWidget *Parent) : THelpBrowser(Parent), FWidget(new QWidget(Parent))
    {
    }
    QWidget *Widget() override { return FWidget; }
    void Navigate(const QUrl &Address) override
    {
        Calls->append(QStringLiteral("navigate ") + Address.toString());
        FAddress = Address;
        emit AddressChanged(Address);
        if (!Slow) {
            emit LoadFinished(true);
        }
    }
    // A page that arrives late: the browser shows it, then reports what it then shows.
    void Arrive(const QUrl &Address, bool Finished)
    {
        FAddress = Address;
        emit AddressChanged(Address);
        if (Finished) {
            emit LoadFinished(true);
        }
    }
    // Navigate only starts a load; Arrive ends it.
    bool Slow = false;
    void Back() override { Calls->append(QStringLiteral("back")); }
    void Forward() override { Calls->append(QStringLiteral("forward")); }
    void Stop() override {}
    void Reload() override {}
    void Clear() override { Calls->append(QStringLiteral("clear")); }
    QString Title() const override { return QStringLiteral("Title"); }
    QUrl Address() const override { return FAddress; }
    void SetImagesShown(bool Shown) override
    {
        Calls->append(QStringLiteral("images %1").arg(Shown));
    }

private:
    QWidget *FWidget;
    QUrl FAddress;
};

QAction *Find(QMenu *Menu, const QString &Text)
{
    for (QAction *a : Menu->actions()) {
        if (a->text() == Text) {
            return a;
        }
    }
    return nullptr;
}

} // namespace

class tst_OracleHelpWindowLogic : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void home_and_bookmarks_of_a_file_location();
    void version_without_locations_and_empty_catalogue();
    void links_for_the_desktop_and_script_links();
    void page_asked_for_while_another_comes_is_current();
    void shipped_catalogue_reaches_pages();
    void keyword_help_says_why_it_found_nothing_data();
    void keyword_help_says_why_it_found_nothing();

private:
    void UseCatalogue(const QByteArray &Text);
    QTemporaryDir FDir;
    QStringList FCalls;
    QList<QUrl> FOpened;
    QPointer<TfrmOracleHelp> FWindow;
};

void tst_OracleHelpWindowLogic::init()
{
    FCalls.clear();
    FOpened.clear();
    TRecordingBrowser::Calls = &FCalls;
    SetHelpBrowserFactory(
        [](QWidget *Parent) { return std::make_unique<TRecordingBrowser>(Parent); });
    TfrmOracleHelp::SetDesktopOpener([this](const QUrl &Url) { FOpened << Url; });
}

void tst_OracleHelpWindowLogic::cleanup()
{
    if (FWindow) {
        FWindow->reject();
    }
    QTRY_VERIFY(FWindow.isNull());
    SetHelpBrowserFactory({});
    TfrmOracleHelp::SetDesktopOpener({});
    TOracleHelpManager::SetDefaultCatalogueFileName(QString());
}

void tst_OracleHelpWindowLogic::UseCatalogue(const QByteArray &Text)
{
    const QString file = FDir.filePath(QStringLiteral("catalogue.xml"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(Text);
    out.close();
    TOracleHelpManager::SetDefaultCatalogueFileName(file);
    FWindow = new TfrmOracleHelp;
}

void tst_OracleHelpWindowLogic::home_and_bookmarks_of_a_file_location()
{
    UseCatalogue("<oraclehelp><server version=\"9.2\"><locations><file path=\"/oradoc/index.htm\"/>"
                 "</locations><bookmarks><topic id=\"Toc\" path=\"server.920\\a96540\\toc.htm\"/>"
                 "</bookmarks><errormessages><topic path=\"errors/index.htm\"/></errormessages>"
                 "</server></oraclehelp>");
    QCOMPARE(FWindow->lblVersion->text(), QStringLiteral("9.2"));
    FWindow->LoadHelp_Home();
    QCOMPARE(FCalls.last(), QStringLiteral("navigate file:///oradoc/index.htm"));
    QCOMPARE(FWindow->CurrentFile(), QStringLiteral("/oradoc/index.htm"));
    Find(FWindow->mnuBookmarks, QStringLiteral("Toc"))->trigger();
    QCOMPARE(FCalls.last(), QStringLiteral("navigate file:///oradoc/server.920/a96540/toc.htm"));
    FCalls.clear();
    FWindow->LoadHelp_Errors();
    QCOMPARE(FCalls, (QStringList{"clear", "navigate file:///oradoc/errors/index.htm"}));
    FCalls.clear();
    FWindow->acViewImages->trigger();
    QCOMPARE(FCalls, (QStringList{"images 0", "navigate file:///oradoc/errors/index.htm"}));
}

void tst_OracleHelpWindowLogic::version_without_locations_and_empty_catalogue()
{
    UseCatalogue("<oraclehelp><server version=\"9.2\"/></oraclehelp>");
    FWindow->LoadHelp_Home();
    QCOMPARE(FCalls, QStringList{"clear"});
    QVERIFY(!FWindow->mnuLocations->menuAction()->isEnabled());
    FWindow->reject();
    QTRY_VERIFY(FWindow.isNull());

    FCalls.clear();
    UseCatalogue("<oraclehelp/>");
    QCOMPARE(FWindow->lblVersion->text(), QStringLiteral("-"));
    FWindow->LoadHelp_Home();
    FWindow->LoadHelp_Errors();
    FWindow->LoadHelp_OracleError(QStringLiteral("ORA-00942"));
    QCOMPARE(FCalls, QStringList());
    QVERIFY(!FWindow->acAddToBookmarks->isEnabled());
}

void tst_OracleHelpWindowLogic::links_for_the_desktop_and_script_links()
{
    UseCatalogue("<oraclehelp><server version=\"9.2\"><locations><file path=\"/oradoc/\"/>"
                 "</locations><bookmarks><topic id=\"Script\" path=\"javascript:go()\"/>"
                 "<topic id=\"Local book\" path=\"book.pdf\"/></bookmarks></server></oraclehelp>");
    Find(FWindow->mnuBookmarks, QStringLiteral("Script"))->trigger();
    QCOMPARE(FCalls, QStringList());
    // A PDF that cannot be read opens nothing and leaves the window idle.
    Find(FWindow->mnuBookmarks, QStringLiteral("Local book"))->trigger();
    QCOMPARE(FOpened, QList<QUrl>());
    QVERIFY(!FWindow->IsDownloading());
    // A page's mail link goes to the desktop once the user agreed to a question naming it.
    QStringList questions;
    TfrmOracleHelp::SetDialogRunner([&questions](QDialog *Dialog) {
        auto *box = qobject_cast<QMessageBox *>(Dialog);
        if (box == nullptr || box->objectName() != QLatin1String("dlgHelpMailLink")) {
            return int(QDialog::Rejected);
        }
        questions << box->text();
        box->findChild<QPushButton *>(QStringLiteral("btnOpen"))->click();
        return 0;
    });
    const auto restore = qScopeGuard([] { TfrmOracleHelp::SetDialogRunner({}); });
    emit FWindow->Browser()->ExternalLinkRequested(QUrl(QStringLiteral("mailto:a@x.org")));
    QCOMPARE(questions.size(), 1);
    QVERIFY2(questions.first().contains(QLatin1String("\"a@x.org\"")), qPrintable(questions.first()));
    QCOMPARE(FOpened, QList<QUrl>{QUrl(QStringLiteral("mailto:a@x.org"))});
}

void tst_OracleHelpWindowLogic::page_asked_for_while_another_comes_is_current()
{
    UseCatalogue("<oraclehelp><server version=\"9.2\"><locations><file path=\"/oradoc/\"/>"
                 "</locations><bookmarks><topic id=\"Toc\" path=\"toc.htm\"/></bookmarks>"
                 "</server></oraclehelp>");
    auto *browser = static_cast<TRecordingBrowser *>(FWindow->Browser());
    browser->Slow = true;
    FWindow->LoadHelp_Home();
    Find(FWindow->mnuBookmarks, QStringLiteral("Toc"))->trigger();
    // A page asked for is not current before it shows.
    QCOMPARE(FWindow->CurrentFile(), QString());
    // What the web browser reports when the second page is asked for before the first has
    // come: the first shows and finishes, then the second shows without a finish of its own.
    browser->Arrive(QUrl(QStringLiteral("file:///oradoc/")), true);
    browser->Arrive(QUrl(QStringLiteral("file:///oradoc/toc.htm")), false);
    QCOMPARE(FWindow->CurrentFile(), QStringLiteral("/oradoc/toc.htm"));
    // Reload reloads the page shown.
    FCalls.clear();
    FWindow->acFileReload->trigger();
    QCOMPARE(FCalls, QStringList{"navigate file:///oradoc/toc.htm"});
}

// Every version of the catalogue the program ships: error help for ORA-00942 and keyword help for
// SELECT end on pages of Oracle's documentation, never on a folder address.
void tst_OracleHelpWindowLogic::shipped_catalogue_reaches_pages()
{
    QFile shipped(TestPath("HELP_CATALOGUE"));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    UseCatalogue(shipped.readAll());
    const auto isPage = [](const QString &Address) {
        const QUrl url(Address);
        return url.scheme() == QLatin1String("https") && url.host() == QLatin1String("docs.oracle.com") &&
               !url.path().endsWith(u'/') && !url.fileName().isEmpty();
    };
    // the page of ORA-00942 in each version
    const std::map<QString, QString> errorPages{
        {"9.2", "https://docs.oracle.com/cd/A97630_01/server.920/a96525/e900.htm"},
        {"10.1", "https://docs.oracle.com/cd/B13789_01/server.101/b10744/e900.htm"},
        {"11.2", "https://docs.oracle.com/cd/E24693_01/server.11203/e17766/toc.htm"},
        {"12.2", "https://docs.oracle.com/database/122/ERRMG/ORA-00910.htm"},
        {"19", "https://docs.oracle.com/error-help/db/ora-00942"},
        {"21", "https://docs.oracle.com/error-help/db/ora-00942"}};
    QStringList withKeywords;
    QCOMPARE(FWindow->cbxVersion->itemText(0), QStringLiteral("- auto detect -"));
    QVERIFY(FWindow->cbxVersion->count() >= 5);
    for (int i = 1; i < FWindow->cbxVersion->count(); ++i) {
        FWindow->cbxVersion->setCurrentIndex(i);
        emit FWindow->cbxVersion->activated(i);
        TOracleHelpVersion *version = FWindow->CurrentVersion();
        QVERIFY(version);
        QCOMPARE(version->Version(), FWindow->cbxVersion->itemText(i).toUpper());
        QVERIFY2(isPage(FWindow->HelpLocationUrl()) || FWindow->HelpLocationUrl().endsWith(u'/'),
                 qPrintable(FWindow->HelpLocationUrl()));
        const QString error = FWindow->GetErrorUrl(QStringLiteral("ORA-00942"));
        QVERIFY2(isPage(error), qPrintable(version->Version() + u' ' + error));
        QCOMPARE(error, errorPages.at(version->Version()));
        FCalls.clear();
        FWindow->LoadHelp_OracleError(QStringLiteral("ORA-00942"));
        QCOMPARE(FCalls, QStringList{QStringLiteral("navigate ") + error});
        for (const QString &entry : version->GetKeywordHelpURLs()) {
            const QString path = entry.mid(entry.indexOf(u'=') + 1);
            const QString address = ResolveHelpLink(FWindow->HelpLocationUrl(), path);
            for (const QString &page : OracleHelpIndexAddresses(address, QStringLiteral("SELECT"), true)) {
                QVERIFY2(isPage(page), qPrintable(version->Version() + u' ' + page));
            }
            withKeywords << version->Version();
        }
    }
    // the versions whose statement pages could be confirmed
    withKeywords.removeDuplicates();
    QCOMPARE(withKeywords, (QStringList{"9.2", "10.1", "11.2", "12.2", "19", "21"}));
}

void tst_OracleHelpWindowLogic::keyword_help_says_why_it_found_nothing_data()
{
    QTest::addColumn<QByteArray>("keywords");
    QTest::addColumn<QString>("message");
    QTest::newRow("no keyword pages")
        << QByteArray() << "Help not found for: SELECT\n\nThe documentation catalogue has no keyword "
                           "index pages for Oracle version 19.";
    QTest::newRow("no page could be read")
        << QByteArray("<keywords><topic id=\"A\" order=\"1\" path=\"missing/a.htm\"/>"
                      "<topic id=\"B\" order=\"2\" path=\"missing/b.htm\"/></keywords>")
        << "Help not found for: SELECT\n\nNone of the keyword index pages of Oracle version 19 "
           "could be read.";
    QTest::newRow("a page read without the keyword")
        << QByteArray("<keywords><topic id=\"A\" order=\"1\" path=\"statements.htm\"/></keywords>")
        << "Help not found for: SELECT";
}

void tst_OracleHelpWindowLogic::keyword_help_says_why_it_found_nothing()
{
    QFETCH(QByteArray, keywords);
    QFETCH(QString, message);
    QFile page(FDir.filePath(QStringLiteral("statements.htm")));
    QVERIFY(page.open(QIODevice::WriteOnly | QIODevice::Truncate));
    page.write("<html><title>Statements</title><body><a href=\"insert.htm\">INSERT</a></body></html>");
    page.close();
    UseCatalogue("<oraclehelp><server version=\"19\"><locations><file path=\"" +
                 FDir.path().toUtf8() + "/\"/></locations>" + keywords + "</server></oraclehelp>");
    QString error;
    try {
        FWindow->LoadHelp_Keyword(QStringLiteral("SELECT"), true);
    } catch (const EOracleHelpNotFound &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(error, message);
    // The page that was read serves the keyword it holds.
    if (!keywords.isEmpty() && keywords.contains("statements.htm")) {
        FWindow->LoadHelp_Keyword(QStringLiteral("INSERT"), true);
        QCOMPARE(FWindow->TempFiles().size(), 1);
    }
}

BRENVO_TEST(tst_OracleHelpWindowLogic)
#include "tst_OracleHelpWindowLogic.moc"
