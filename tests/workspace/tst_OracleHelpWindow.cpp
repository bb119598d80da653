// The documentation window with the real browser (Qt WebEngine) against a fixture documentation
// folder and a small HTTP server on the loopback address. One class: each browser start costs
// about a second.

#include "TestRegistry.h"

#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "core/Seams.h"
#include "editors/EditorServices.h"
#include "workspace/OracleHelpBookmarks.h"
#include "workspace/OracleHelpBrowser.h"
#include "workspace/OracleHelpFindDialog.h"
#include "workspace/OracleHelpMgr.h"
#include "workspace/OracleHelpModel.h"
#include "workspace/OracleHelpWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QScopeGuard>

#include <map>
#include <set>
#include <unistd.h>

namespace
{

// Chromium refuses to run as root with its sandbox (CI runs as root); the graphics context is
// shared before the application object exists.
const bool BrowserPrepared = [] {
    if (::geteuid() == 0) {
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The value itself is only there to initialise the constant. Doing this during static
    // initialisation puts both settings in place before main runs.
    return true;
}();

// A small HTTP server on the loopback address: one answer per path.
class THelpServer : public QObject
{
public:
    THelpServer()
    {
        // No port is given, so the system picks a free one. Base is therefore meaningful only
        // after this call, and addresses in fixtures have to be built at run time.
        FServer.listen(QHostAddress::LocalHost);
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            // One signal can stand for several waiting connections, so the loop empties the queue.
            while (QTcpSocket *socket = FServer.nextPendingConnection()) {
                // The sockets live as long as this object and are not deleted after an answer, so
                // a key in FBuffers is not taken over by a later socket.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Serve(socket); });
            }
        });
    }
    // Ends with a slash, so callers append a path without a leading one: Base() +
    // "remote/book.PDF".
    QString Base() const
    {
        return QStringLiteral("http://127.0.0.1:%1/").arg(FServer.serverPort());
    }
    // Unsized: the answer announces no length, its end is the closed connection.
    void Set(const QString &Path, const QByteArray &Type, const QByteArray &Body, bool Unsized = false)
    {
        // Setting a path again replaces its answer, which lets a test swap a page and put the old
        // one back.
        FRoutes[Path] = {Type, Body};
        if (Unsized) {
            FUnsized.insert(Path);
        } else {
            // Clears a mark left by an earlier call, so a page restored without the last argument
            // announces its length again.
            FUnsized.erase(Path);
        }
    }
    // Request targets in order of arrival, query included. Unknown paths and requests that get no
    // answer are recorded too.
    QStringList Requests;

private:
    // Runs on every arrival of data. A request may come in pieces, so they are collected per
    // socket until the blank line that ends the headers; a request body is not handled.
    void Serve(QTcpSocket *socket)
    {
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        if (!buffer.contains("\r\n\r\n")) {
            return;
        }
        // "GET /remote/home.htm HTTP/1.1" split at blanks has the target at index 1; value() gives
        // an empty array instead of failing when the line is shorter.
        const QString target =
            QString::fromLatin1(buffer.left(buffer.indexOf("\r\n")).split(' ').value(1));
        buffer.clear();
        Requests << target;
        // Routes are keyed by the bare path, so a query in the request does not prevent a match.
        const auto found = FRoutes.find(QUrl(target).path());
        const bool ok = found != FRoutes.end();
        // The body "SILENT" is a marker and not content: the connection stays open without a byte
        // sent, which leaves the client waiting until it gives up itself.
        if (ok && found->second.second == "SILENT") {
            return; // never answers
        }
        const QByteArray body = ok ? found->second.second : QByteArray("<html>none</html>");
        // An unsized route leaves out Content-Length, and the client then learns the end of the
        // body only from the closing connection. An unknown path is answered with 404 and a small
        // HTML page.
        socket->write("HTTP/1.1 " + QByteArray(ok ? "200 OK" : "404 Not Found") +
                      "\r\nContent-Type: " + (ok ? found->second.first : QByteArray("text/html")) +
                      (ok && FUnsized.count(found->first) != 0
                           ? QByteArray()
                           : "\r\nContent-Length: " + QByteArray::number(body.size())) +
                      "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the pending bytes are written, so the answer is not cut.
        socket->disconnectFromHost();
    }
    QTcpServer FServer;
    // Path to content type and body.
    std::map<QString, std::pair<QByteArray, QByteArray>> FRoutes;
    std::map<QTcpSocket *, QByteArray> FBuffers;
    std::set<QString> FUnsized;
};

// Creates missing parent folders and replaces an existing file. A failed open is recorded as a
// test failure and returns from this helper, not from its caller.
void WriteFile(const QString &FileName, const QByteArray &Text)
{
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile file(FileName);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Text);
}

// Title goes unescaped into both the title element and the heading, so a caller writes markup
// characters as entities. The script element gives the keyword test something that must not reach
// its results page.
QByteArray Page(const QByteArray &Title, const QByteArray &Body)
{
    return "<html><head><title>" + Title +
           "</title><style>h1{color:#336}</style>"
           "<script>document.title = document.title;</script></head><body><h1>" +
           Title + "</h1>" + Body + "</body></html>";
}

// Drops a trailing slash and doubled separators, so the folder location "doc/" and the path "doc"
// compare equal.
QString Clean(const QString &Path)
{
    return QDir::cleanPath(Path);
}

// Looks at the direct entries of the menu by exact text and does not descend into submenus. A null
// result is also used as proof that an entry is gone.
QAction *MenuAction(QMenu *Menu, const QString &Text)
{
    for (QAction *action : Menu->actions()) {
        if (action->text() == Text) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs initTestCase once, then init, a slot and cleanup for each test or data row, and
// cleanupTestCase last. The folder, the server and the catalogue serve the whole class, while the
// window, the opened addresses and the saved settings start afresh each time.
class tst_OracleHelpWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();
    void home_of_a_folder_and_a_bookmark_below_it();
    void error_codes_open_their_pages();
    void keyword_found_lists_escaped_results();
    void keyword_not_found_frees_the_window();
    void index_pages_are_read_within_the_download_limit();
    void pdf_is_downloaded_handed_over_and_deleted_at_close();
    void offered_files_are_saved_on_request_and_never_opened();
    void a_pdf_address_serving_other_bytes_is_not_opened();
    void a_mail_link_is_opened_only_when_the_user_says_so_data();
    void a_mail_link_is_opened_only_when_the_user_says_so();
    void bookmarks_added_and_organized_rebuild_the_menus();
    void default_version_and_locations();
    void find_dialogs();
    void back_and_forward();
    void a_keyword_search_can_be_stopped();
    void every_viewer_action_has_its_effect_data();
    void every_viewer_action_has_its_effect();

private:
    TfrmOracleHelp *Open();
    bool WaitFor(const QString &FileTail);

    QTemporaryDir FDir;
    std::unique_ptr<THelpServer> FServer;
    QString FDoc;
    // Addresses the window handed to the desktop. The opener set in initTestCase records them here
    // instead of starting a program.
    QList<QUrl> FOpened;
    // Turns null when the window is destroyed, which is how the tests and cleanup notice that it
    // is really gone and not just hidden.
    QPointer<TfrmOracleHelp> FWindow;
};

void tst_OracleHelpWindow::initTestCase()
{
    QVERIFY(BrowserPrepared);
    // The server must be listening before the catalogue is written, because the catalogue text
    // contains its port.
    FServer = std::make_unique<THelpServer>();
    FDoc = FDir.filePath(QStringLiteral("doc"));
    WriteFile(FDoc + "/index.htm",
              Page("Documentation home", "<a href='sql/select.htm'>SELECT</a>"));
    WriteFile(FDoc + "/sql/select.htm", Page("SELECT", "<p>The SELECT statement</p>"));
    WriteFile(FDoc + "/sql/update.htm", Page("UPDATE", "<p>The UPDATE statement</p>"));
    WriteFile(FDoc + "/errors/index.htm", Page("Error messages", "<a href='e0.htm'>ORA-00000</a>"));
    WriteFile(FDoc + "/errors/e0.htm", Page("ORA-00000 to ORA-00999", "<p>ORA-00942</p>"));
    WriteFile(FDoc + "/errors/e6000.htm", Page("ORA-06000 to ORA-06999", "<p>ORA-06550</p>"));
    WriteFile(FDoc + "/errors/pls.htm", Page("PLS-00000 to PLS-01999", "<p>PLS-00201</p>"));
    // Two links share an address and differ only in case, to show that it is listed once. "SELECT
    // list" contains the keyword without being equal to it, to tell whole word from containment.
    WriteFile(FDoc + "/index/keywords-s.htm",
              Page("Index S", "<a href='../sql/select.htm'>SELECT</a> <a href='../sql/select.htm'>"
                              "select</a> <a href='../sql/update.htm'>SELECT list</a>"));
    WriteFile(FDoc + "/index/keywords-u.htm",
              Page("Index U", "<a href='../sql/update.htm'>UPDATE</a>"));
    // The link text is the literal string <b>x</b>, so a search for it shows whether results are
    // escaped again.
    WriteFile(FDoc + "/index/keywords.htm",
              Page("Index &lt;all&gt;", "<a href='../sql/update.htm'>&lt;b&gt;x&lt;/b&gt;</a>"));
    FServer->Set(QStringLiteral("/remote/symbols.htm"), "text/html",
                 Page("Remote index", "<a href='/remote/select.htm'>SELECT</a>"));
    // The upper-case ending checks that the type is recognised regardless of case, and the body
    // starts with the PDF signature.
    FServer->Set(QStringLiteral("/remote/book.PDF"), "application/pdf", "%PDF-1.4 fixture");
    FServer->Set(QStringLiteral("/remote/home.htm"), "text/html", Page("Remote home", ""));
    FServer->Set(QStringLiteral("/remote/stall.htm"), "text/html", "SILENT");

    const QString catalogue = FDir.filePath(QStringLiteral("oracle_helpfiles.xml"));
    // %1 is the documentation folder and %2 the server's base address, which already ends with a
    // slash. Version 12.2 has only a remote home and an index page that never answers; version 19
    // mixes local and remote places, and its keyword topics stand in the reverse of their order
    // numbers.
    WriteFile(catalogue, QStringLiteral(R"(<oraclehelp>
  <server version="12.2">
    <locations><url href="%2remote/home.htm"/></locations>
    <keywords><topic id="stalls" order="1" path="%2remote/stall.htm"/></keywords>
  </server>
  <server version="19">
    <locations><file path="%1/"/><url href="%2remote/home.htm"/></locations>
    <bookmarks><topic id="Select" path="sql/select.htm"/>
      <topic category="Books" id="Book" path="%2remote/book.PDF"/></bookmarks>
    <keywords>
      <topic id="remote" order="2" path="%2remote/symbols.htm"/>
      <topic id="letters" order="1" path="index/keywords.htm"/>
    </keywords>
    <errormessages>
      <topic path="errors/index.htm"/>
      <prefix id="ORA"><range from="0" to="999">e0.htm</range>
        <range from="6000" to="6999">e6000.htm</range></prefix>
      <prefix id="PLS"><range from="0" to="1999">pls.htm</range></prefix>
    </errormessages>
  </server>
</oraclehelp>)")
                             .arg(FDoc, FServer->Base())
                             .toUtf8());
    TOracleHelpManager::SetDefaultCatalogueFileName(catalogue);
    RegisterOracleHelp();
    TfrmOracleHelp::SetDesktopOpener([this](const QUrl &Url) { FOpened << Url; });
}

void tst_OracleHelpWindow::init()
{
    FOpened.clear();
    // Bookmarks added or deleted by a test are saved in this file. Left in place, they would
    // change the menus the next test starts with.
    QFile::remove(TOracleHelpManager::DefaultSettingsFileName(false));
    // The default version chooses the window's version when no connection does.
    WriteFile(TOracleHelpManager::DefaultSettingsFileName(true),
              "<oraclehelp><server version=\"19\" default=\"Y\"/></oraclehelp>");
}

void tst_OracleHelpWindow::cleanup()
{
    // The runners hold references to locals of the test function, which has returned by now, so
    // they must be gone before the window is dismissed.
    TfrmOracleHelp::SetDialogRunner({});
    if (FWindow) {
        FWindow->reject();
    }
    // Waits for destruction and not just for closing, so the next test gets a new window.
    QTRY_VERIFY(FWindow.isNull());
}

void tst_OracleHelpWindow::cleanupTestCase()
{
    // The opener refers to this object and the other settings are global to the program, so all
    // are reset for the test classes that run afterwards.
    TfrmOracleHelp::SetDesktopOpener({});
    TOracleHelpManager::SetDefaultCatalogueFileName(QString());
    TSeam<THelpManagerSeam>::SetFactory({});
    TSeam<TOracleHelpLookupSeam>::SetFactory({});
}

// Opens the window without a connection and stores it in FWindow, on which WaitFor and cleanup
// rely. A test that gets its window another way has to set FWindow itself or check Instance.
TfrmOracleHelp *tst_OracleHelpWindow::Open()
{
    ShowOracleHelpHome(nullptr);
    FWindow = TfrmOracleHelp::Instance();
    return FWindow.data();
}

// Compares the end of the cleaned path, so a caller may pass a tail such as "errors/e0.htm" or the
// whole folder. A fitting page that is already shown returns at once; otherwise 1200 rounds of 50
// ms make the minute.
bool tst_OracleHelpWindow::WaitFor(const QString &FileTail)
{
    // Up to a minute: a keyword search reads its index pages on worker threads, which a loaded
    // machine with two cores can take long to schedule.
    for (int i = 0; i < 1200; ++i) {
        if (FWindow && Clean(FWindow->CurrentFile()).endsWith(FileTail)) {
            return true;
        }
        QTest::qWait(50);
    }
    // Names the page that was shown instead, since the failed QVERIFY of the caller tells only
    // that the wait ended.
    qWarning() << "current page:" << (FWindow ? FWindow->CurrentFile() : QString());
    return false;
}

void tst_OracleHelpWindow::home_of_a_folder_and_a_bookmark_below_it()
{
    TfrmOracleHelp *window = Open();
    QVERIFY(window);
    QCOMPARE(window->windowTitle(), QStringLiteral("Brenvo - Oracle Help"));
    // There is no connection to ask, so the 19 comes from the default version that init wrote.
    QCOMPARE(window->lblVersion->text(), QStringLiteral("19"));
    QCOMPARE(window->cbxVersion->itemText(0), QStringLiteral("- auto detect -"));
    // The home of version 19 is a folder, and the window reports that folder and not the index.htm
    // in it.
    QVERIFY(WaitFor(Clean(FDoc)));
    // The bookmark path is resolved against the folder.
    QAction *select = MenuAction(window->mnuBookmarks, QStringLiteral("Select"));
    QVERIFY(select);
    select->trigger();
    QVERIFY(WaitFor(QStringLiteral("doc/sql/select.htm")));
    // Address and title arrive separately, so the title gets a wait of its own.
    QTRY_COMPARE(window->Browser()->Title(), QStringLiteral("SELECT"));
    QCOMPARE(Clean(window->edtUrl->text()), Clean(FDoc + "/sql/select.htm"));
}

void tst_OracleHelpWindow::error_codes_open_their_pages()
{
    // The error dialog's Help button (the box closes, then the page opens), the ORA-06550
    // wrapper with its next-line code.
    const auto helpFromErrorBox = [](const QString &Text) {
        // The error dialog blocks its caller, so the click is posted with a zero timer and runs
        // once the dialog processes events. With the box as context, the timer is dropped if the
        // box goes first.
        TDialogManager::SetModalHook([](QDialog *d) {
            if (auto *box = qobject_cast<TfrmErrorMessage *>(d)) {
                QTimer::singleShot(0, box, [box] { box->btnHelp->click(); });
            }
        });
        ShowOracleErrorDialog(nullptr, Text);
        TDialogManager::SetModalHook({});
    };
    // The number 942 falls into the range 0 to 999, which the catalogue maps to e0.htm.
    helpFromErrorBox(QStringLiteral("ORA-00942: table or view does not exist"));
    FWindow = TfrmOracleHelp::Instance();
    QVERIFY(FWindow);
    QVERIFY(WaitFor(QStringLiteral("errors/e0.htm")));
    QTRY_COMPARE(FWindow->Browser()->Title(), QStringLiteral("ORA-00000 to ORA-00999"));

    // ORA-06550 alone would lead to e6000.htm. Landing on pls.htm shows that the code on the next
    // line decides: 201 lies in the PLS range 0 to 1999.
    helpFromErrorBox(QStringLiteral("ORA-06550: line 1, column 7:\nPLS-00201: identifier 'X' "
                                    "must be declared"));
    // A second lookup reuses the open window.
    QCOMPARE(TfrmOracleHelp::Instance(), FWindow.data());
    QVERIFY(WaitFor(QStringLiteral("errors/pls.htm")));

    // A PL/SQL compile error's help goes through the same lookup.
    TSeam<TOracleHelpLookupSeam>::Create()->LookupErrorCode(nullptr, QStringLiteral("ORA-06512"));
    // 6512 lies between 6000 and 6999.
    QVERIFY(WaitFor(QStringLiteral("errors/e6000.htm")));

    // A code no range covers opens the folder of the error index.
    QCOMPARE(Clean(FWindow->GetErrorUrl(QStringLiteral("ORA-20000"))), Clean(FDoc + "/errors"));
}

void tst_OracleHelpWindow::keyword_found_lists_escaped_results()
{
    TfrmOracleHelp *window = Open();
    // The file editors' help: whole word, the letter page of its first letter and the remote
    // index over HTTP, each link once.
    ShowOracleHelpForKeyword(nullptr, QStringLiteral("Select"));
    // The home page is a folder without this ending, so the first address ending in .htm belongs
    // to the results page.
    QVERIFY(WaitFor(QStringLiteral(".htm")));
    QTRY_COMPARE(window->Browser()->Title(), QStringLiteral("Help for: Select"));
    QFile results(window->CurrentFile());
    QVERIFY(window->TempFiles().contains(window->CurrentFile()));
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(results.readAll());
    // Every fixture page contains a script, so its absence shows that only links were taken over.
    QVERIFY(!html.contains(QLatin1String("<script")));
    // "SELECT" and "select" on the local page share this address. The remote link ends in
    // remote/select.htm and is not counted.
    QCOMPARE(html.count(QLatin1String("sql/select.htm\">")), 1);
    QVERIFY(html.contains(FServer->Base() + "remote/select.htm"));
    QVERIFY(!html.contains(QLatin1String("SELECT list")));
    QVERIFY(FServer->Requests.contains(QStringLiteral("/remote/symbols.htm")));

    // Not whole word: every letter page a to z; the found text is contained.
    window->LoadHelp_Keyword(QStringLiteral("upd"), false);
    QTRY_COMPARE(window->Browser()->Title(), QStringLiteral("Help for: upd"));

    // A keyword that is markup shows as text, from the unsplit index.
    window->LoadHelp_Keyword(QStringLiteral("<b>x</b>"), true);
    QTRY_COMPARE(window->Browser()->Title(), QStringLiteral("Help for: <b>x</b>"));
    // The newest results file is the last in the list.
    QFile markup(window->TempFiles().last());
    QVERIFY(markup.open(QIODevice::ReadOnly));
    const QByteArray page = markup.readAll();
    QVERIFY(page.contains("<h2>Help for \"&lt;b&gt;x&lt;/b&gt;\"</h2>"));
    QVERIFY(page.contains("(Index &lt;all&gt;)"));
    QVERIFY(!page.contains("<b>"));

    // Nothing for an empty keyword.
    const int temp = window->TempFiles().size();
    // An empty keyword returns without an exception and writes no results file, unlike a keyword
    // that is not found.
    window->LoadHelp_Keyword(QString(), true);
    QCOMPARE(window->TempFiles().size(), temp);
}

void tst_OracleHelpWindow::index_pages_are_read_within_the_download_limit()
{
    // The remote index grows past the limit and announces no size: the search reads no more of
    // it than the limit and answers from the local pages.
    const QByteArray filler(64 * 1024, ' ');
    FServer->Set(QStringLiteral("/remote/symbols.htm"), "text/html",
                 Page("Remote index", "<a href='/remote/select.htm'>SELECT</a>" + filler), true);
    // 16 KiB against a filler of 64 KiB. The link itself stands near the start of the page, within
    // the limit, so its absence from the results means that an oversized page is dropped as a
    // whole.
    TfrmOracleHelp::SetDownloadLimit(16 * 1024);
    // The guard also runs when a failed check returns early. It puts back the limit of 512 MiB and
    // the small page with its length, which later tests expect.
    const auto restore = qScopeGuard([this] {
        TfrmOracleHelp::SetDownloadLimit(512LL << 20);
        FServer->Set(QStringLiteral("/remote/symbols.htm"), "text/html",
                     Page("Remote index", "<a href='/remote/select.htm'>SELECT</a>"));
    });
    TfrmOracleHelp *window = Open();
    // Emptied so that the check below can only be met by a request of this search.
    FServer->Requests.clear();
    ShowOracleHelpForKeyword(nullptr, QStringLiteral("Select"));
    QTRY_COMPARE(window->Browser()->Title(), QStringLiteral("Help for: Select"));
    QVERIFY(FServer->Requests.contains(QStringLiteral("/remote/symbols.htm")));
    // the window takes the page's address when the browser shows it, which may come after the
    // title on a loaded machine
    QTRY_VERIFY_WITH_TIMEOUT(window->TempFiles().contains(window->CurrentFile()), 60000);
    QFile results(window->CurrentFile());
    QVERIFY(results.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(results.readAll());
    QCOMPARE(html.count(QLatin1String("sql/select.htm\">")), 1);
    QVERIFY(!html.contains(FServer->Base() + "remote/select.htm"));
}

// No window is open beforehand, so the search has to create one, report the failure as an
// exception and give the window up again. FWindow is not set here, hence the check on Instance.
void tst_OracleHelpWindow::keyword_not_found_frees_the_window()
{
    QString message;
    try {
        // The catalogue leads to letter pages only for s and u in the fixture, and no link text as
        // a whole is "x".
        ShowOracleHelpForKeyword(nullptr, QStringLiteral("x"));
    } catch (const EOracleHelpNotFound &e) {
        message = QString::fromUtf8(e.what());
    }
    QCOMPARE(message, QStringLiteral("Help not found for: x"));
    QTRY_VERIFY(TfrmOracleHelp::Instance() == nullptr);
}

void tst_OracleHelpWindow::pdf_is_downloaded_handed_over_and_deleted_at_close()
{
    TfrmOracleHelp *window = Open();
    // Each PDF is handed over only after the user said so in a question naming file and source.
    QStringList questions;
    // Stands in for running a dialog modally. Message boxes are answered by a click on their real
    // button; the returned 0 is the same for every answer and carries no choice.
    TfrmOracleHelp::SetDialogRunner([&](QDialog *Dialog) {
        auto *box = qobject_cast<QMessageBox *>(Dialog);
        if (box == nullptr || box->objectName() != QLatin1String("dlgHelpDownload")) {
            return int(QDialog::Rejected);
        }
        questions << box->text();
        box->findChild<QPushButton *>(QStringLiteral("btnOpen"))->click();
        return 0;
    });
    // A download the page starts: the browser is sent to the document.
    window->Browser()->Navigate(QUrl(FServer->Base() + "remote/book.PDF"));
    // The opener is called only after the download has finished and the question is answered, so
    // its record marks the end of the whole path.
    QTRY_COMPARE_WITH_TIMEOUT(FOpened.size(), 1, 15000);
    const QString file = FOpened.first().toLocalFile();
    // The local copy keeps the ending of the address, upper case included.
    QVERIFY(file.endsWith(QLatin1String(".PDF")));
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QCOMPARE(pdf.readAll(), QByteArray("%PDF-1.4 fixture"));
    pdf.close();
    QVERIFY(!window->IsDownloading());
    QVERIFY(window->pnlProgress->isHidden());

    // The bookmark of a PDF goes the same way.
    QMenu *books = nullptr;
    for (QAction *action : window->mnuBookmarks->actions()) {
        if (action->menu() && action->text() == QLatin1String("Books")) {
            books = action->menu();
        }
    }
    QVERIFY(books);
    books->actions().first()->trigger();
    // True right after the trigger, before events run again, so the checks below meet the download
    // while it is still going on.
    QVERIFY(window->IsDownloading());
    QVERIFY(!window->acClose->isEnabled());
    QVERIFY(!window->close()); // refused while the download runs
    QTRY_COMPARE_WITH_TIMEOUT(FOpened.size(), 2, 15000);
    const QString second = FOpened.last().toLocalFile();
    // The local copies stay until the window closes, because another program may still be reading
    // them.
    QVERIFY(QFile::exists(file) && QFile::exists(second));

    // One question for each of the two downloads; a bookmark is not exempt from asking.
    QCOMPARE(questions.size(), 2);
    for (const QString &question : std::as_const(questions)) {
        QVERIFY2(question.contains(QLatin1String("\"book.PDF\"")) &&
                     question.contains(FServer->Base() + QStringLiteral("remote/book.PDF")),
                 qPrintable(question));
    }

    // Closing works again once no download runs, and it takes both local copies with it.
    window->btnClose->click();
    QTRY_VERIFY(FWindow.isNull());
    QVERIFY(!QFile::exists(file));
    QVERIFY(!QFile::exists(second));
}

void tst_OracleHelpWindow::offered_files_are_saved_on_request_and_never_opened()
{
    // A page offering a desktop entry, a shell script and a file beyond the download limit.
    const QByteArray entry = "[Desktop Entry]\nType=Application\nExec=sh -c 'touch /tmp/brenvo-owned'\n";
    FServer->Set(QStringLiteral("/offers/x.desktop"), "application/octet-stream", entry);
    FServer->Set(QStringLiteral("/offers/x.sh"), "application/octet-stream", "#!/bin/sh\necho owned\n");
    FServer->Set(QStringLiteral("/offers/big.bin"), "application/octet-stream", QByteArray(3 << 20, 'x'));
    FServer->Set(QStringLiteral("/offers/page.htm"), "text/html",
                 Page("Offers", "<a href='x.desktop'>entry</a> <a href='x.sh'>script</a> "
                                "<a href='big.bin'>big</a>"));
    // The limit becomes 1 MiB, which big.bin with its 3 MiB exceeds while the other two files stay
    // far below it.
    TfrmOracleHelp::SetDownloadLimit(1 << 20);
    const auto limit = qScopeGuard([] { TfrmOracleHelp::SetDownloadLimit(512LL << 20); });
    QTemporaryDir saved;
    TfrmOracleHelp *window = Open();
    window->Browser()->Navigate(QUrl(FServer->Base() + "offers/page.htm"));
    QVERIFY(WaitFor(QStringLiteral("offers/page.htm")));

    QString answer;   // the button the user presses
    QString saveAs;   // the file the user names in Save as
    QStringList questions;
    QStringList failures;
    // Collects over all questions and stays true once a box had an open button, so one check at
    // the end covers the three downloads.
    bool openOffered = false;
    // Captures by reference, so changing answer and saveAs between the downloads changes the reply
    // without a new runner.
    TfrmOracleHelp::SetDialogRunner([&](QDialog *Dialog) {
        if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
            if (box->objectName() == QLatin1String("dlgHelpDownloadFailed")) {
                failures << box->text();
                return int(QMessageBox::Ok);
            }
            questions << box->text();
            openOffered = openOffered || box->findChild<QPushButton *>(QStringLiteral("btnOpen"));
            box->findChild<QPushButton *>(answer)->click();
            return 0;
        }
        if (auto *dialog = qobject_cast<QFileDialog *>(Dialog)) {
            // Qt's own dialog takes the selected file without being shown; a native one would
            // leave the selection to the platform.
            dialog->setOption(QFileDialog::DontUseNativeDialog);
            dialog->selectFile(saveAs);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // Qt reports the owner and the current user separately, so both flags are needed next to group
    // and others.
    const QFileDevice::Permissions runnable =
        QFileDevice::ExeOwner | QFileDevice::ExeUser | QFileDevice::ExeGroup | QFileDevice::ExeOther;

    // The desktop entry, saved where the user says: its bytes, nothing runnable, nothing opened.
    answer = QStringLiteral("btnSaveAs");
    saveAs = saved.filePath(QStringLiteral("x.desktop"));
    window->Browser()->Navigate(QUrl(FServer->Base() + "offers/x.desktop"));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(saveAs), 15000);
    // The file can exist before its last bytes are written, so the content is read only after the
    // download has ended.
    QTRY_VERIFY(!window->IsDownloading());
    QFile desktop(saveAs);
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    QCOMPARE(desktop.readAll(), entry);
    QVERIFY(!(QFileInfo(saveAs).permissions() & runnable));

    // The script, cancelled: nothing saved.
    answer = QStringLiteral("btnCancel");
    window->Browser()->Navigate(QUrl(FServer->Base() + "offers/x.sh"));
    // Two questions so far, one for the desktop entry and one for this script.
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 2, 15000);
    QVERIFY(!window->IsDownloading());

    // Beyond the limit: the download stops with a message and leaves no file.
    answer = QStringLiteral("btnSaveAs");
    saveAs = saved.filePath(QStringLiteral("big.bin"));
    window->Browser()->Navigate(QUrl(FServer->Base() + "offers/big.bin"));
    QTRY_COMPARE_WITH_TIMEOUT(failures.size(), 1, 15000);
    QVERIFY2(failures.first().contains(QLatin1String("big.bin")) &&
                 failures.first().contains(QLatin1String("larger than the limit")),
             qPrintable(failures.first()));
    QVERIFY(!window->IsDownloading());
    QVERIFY(window->pnlProgress->isHidden());
    // Hidden files are listed too, so a partial file under a dotted name would show up.
    QCOMPARE(QDir(saved.path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("x.desktop")});

    // Each question named the file and where it comes from; none offered to open a file that is
    // not a PDF, and nothing went to the desktop.
    QCOMPARE(questions.size(), 3);
    // In the order of the downloads above, since question i is compared with name i.
    const QStringList names{"x.desktop", "x.sh", "big.bin"};
    for (int i = 0; i < 3; ++i) {
        QVERIFY2(questions[i].contains(u'"' + names[i] + u'"') &&
                     questions[i].contains(FServer->Base() + QStringLiteral("offers/") + names[i]),
                 qPrintable(questions[i]));
    }
    QVERIFY(!openOffered);
    QCOMPARE(FOpened, QList<QUrl>());
}

void tst_OracleHelpWindow::a_pdf_address_serving_other_bytes_is_not_opened()
{
    // An address ending in ".pdf" whose server sends a desktop entry: the user agreed to open
    // a PDF document, but the bytes are not one, so the desktop gets nothing and the user is told.
    FServer->Set(QStringLiteral("/remote/fake.pdf"), "application/pdf",
                 "[Desktop Entry]\nType=Application\nExec=sh -c 'touch /tmp/brenvo-owned'\n");
    TfrmOracleHelp *window = Open();
    QStringList warnings;
    // Agrees to the download question and records any other message box with its object name, so
    // the check below can tell which warning appeared.
    TfrmOracleHelp::SetDialogRunner([&](QDialog *Dialog) {
        auto *box = qobject_cast<QMessageBox *>(Dialog);
        if (box == nullptr) {
            return int(QDialog::Rejected);
        }
        if (box->objectName() == QLatin1String("dlgHelpDownload")) {
            box->findChild<QPushButton *>(QStringLiteral("btnOpen"))->click();
        } else {
            warnings << box->objectName() + u':' + box->text();
        }
        return 0;
    });
    window->Browser()->Navigate(QUrl(FServer->Base() + "remote/fake.pdf"));
    QTRY_COMPARE_WITH_TIMEOUT(warnings.size(), 1, 15000);
    // The object name identifies the warning independently of its wording; the text has to name
    // the file in quotes.
    QVERIFY2(warnings.first().startsWith(QLatin1String("dlgHelpNotPdf:")) &&
                 warnings.first().contains(QLatin1String("\"fake.pdf\"")),
             qPrintable(warnings.first()));
    QTRY_VERIFY(!window->IsDownloading());
    QCOMPARE(FOpened, QList<QUrl>());
}

// Each row names the button that is pressed and says whether the desktop opener must then have
// been called.
void tst_OracleHelpWindow::a_mail_link_is_opened_only_when_the_user_says_so_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("opened");
    QTest::newRow("cancelled") << QStringLiteral("btnCancel") << false;
    QTest::newRow("opened") << QStringLiteral("btnOpen") << true;
}

void tst_OracleHelpWindow::a_mail_link_is_opened_only_when_the_user_says_so()
{
    QFETCH(QString, answer);
    QFETCH(bool, opened);
    TfrmOracleHelp *window = Open();
    QStringList questions;
    TfrmOracleHelp::SetDialogRunner([&](QDialog *Dialog) {
        auto *box = qobject_cast<QMessageBox *>(Dialog);
        if (box == nullptr || box->objectName() != QLatin1String("dlgHelpMailLink")) {
            return int(QDialog::Rejected);
        }
        questions << box->text();
        box->findChild<QPushButton *>(answer)->click();
        return 0;
    });
    // The page hands the window a mail link the user followed.
    emit window->Browser()->ExternalLinkRequested(QUrl(QStringLiteral("mailto:docs@example.com?subject=x")));
    // The wait allows for a question that is asked only after control returns to the event loop.
    QTRY_COMPARE_WITH_TIMEOUT(questions.size(), 1, 15000);
    QVERIFY2(questions.first().contains(QLatin1String("\"docs@example.com\"")), qPrintable(questions.first()));
    // The cancelled row checks that something does not happen, so an opening that came late gets
    // time to show up.
    QTest::qWait(200);
    QCOMPARE(FOpened, opened ? QList<QUrl>{QUrl(QStringLiteral("mailto:docs@example.com?subject=x"))}
                             : QList<QUrl>());
}

void tst_OracleHelpWindow::bookmarks_added_and_organized_rebuild_the_menus()
{
    TfrmOracleHelp *window = Open();
    QVERIFY(WaitFor(Clean(FDoc)));
    QAction *select = MenuAction(window->mnuBookmarks, QStringLiteral("Select"));
    select->trigger();
    QVERIFY(WaitFor(QStringLiteral("sql/select.htm")));
    // The add dialog proposes the page title as the name, so the title must have arrived before
    // the action is triggered.
    QTRY_COMPARE(window->Browser()->Title(), QStringLiteral("SELECT"));

    TfrmOracleHelp::SetDialogRunner([](QDialog *Dialog) {
        auto *add = qobject_cast<TfrmAddBookmark *>(Dialog);
        if (add == nullptr) {
            return int(QDialog::Rejected);
        }
        add->show();
        // A wrong proposal cancels the dialog. No SQL submenu appears then, and the check below
        // fails.
        if (add->edtName->text() != QLatin1String("SELECT")) {
            return int(QDialog::Rejected);
        }
        // The outer blanks in name and category are deliberate: the menu texts compared below are
        // expected without them.
        add->edtName->setText(QStringLiteral(" Select statement "));
        add->cbxCreateIn->setEditText(QStringLiteral(" SQL "));
        add->hide();
        return int(QDialog::Accepted);
    });
    window->acAddToBookmarks->trigger();
    QMenu *sql = nullptr;
    for (QAction *action : window->mnuBookmarks->actions()) {
        if (action->menu() && action->text() == QLatin1String("SQL")) {
            sql = action->menu();
        }
    }
    QVERIFY(sql);
    QCOMPARE(sql->actions().size(), 1);
    QCOMPARE(sql->actions().first()->text(), QStringLiteral("Select statement"));
    QCOMPARE(sql->actions().first()->data().toString(), QStringLiteral("sql/select.htm"));
    QFile settings(TOracleHelpManager::DefaultSettingsFileName(false));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().contains("id=\"Select statement\""));
    settings.close();

    // Organize: the top-level bookmark is deleted.
    TfrmOracleHelp::SetDialogRunner([](QDialog *Dialog) {
        auto *organize = qobject_cast<TfrmOrganizeBookmarks *>(Dialog);
        organize->show();
        QTreeWidgetItem *root = organize->Root();
        // Delete acts on the current item, so it has to be set first.
        organize->vstBookmarks->setCurrentItem(root->child(0));
        if (TfrmOrganizeBookmarks::NodeName(root->child(0)) != QLatin1String("Select")) {
            return int(QDialog::Rejected);
        }
        organize->acnDelete->trigger();
        organize->hide();
        return int(QDialog::Accepted);
    });
    window->acOrganizeBookmarks->trigger();
    QCOMPARE(MenuAction(window->mnuBookmarks, QStringLiteral("Select")), nullptr);
    // The catalogue gave Select and Book and the test added one, so deleting Select leaves two.
    QCOMPARE(window->CurrentVersion()->BookmarkCount(), 2);
    QVERIFY(settings.open(QIODevice::ReadOnly));
    // The closing quote belongs to the search text; without it the remaining "Select statement"
    // would match as well.
    QVERIFY(!settings.readAll().contains("id=\"Select\""));
}

void tst_OracleHelpWindow::default_version_and_locations()
{
    TfrmOracleHelp *window = Open();
    // Choosing a named version: no detected version label, its first location.
    window->cbxVersion->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which stands for a choice by the user, so the test
    // emits it. Index 0 is auto detect, 1 is version 12.2 and 2 is version 19.
    emit window->cbxVersion->activated(1);
    QCOMPARE(window->lblVersion->text(), QStringLiteral("-"));
    QCOMPARE(window->CurrentVersion()->Version(), QStringLiteral("12.2"));
    QVERIFY(WaitFor(QStringLiteral("remote/home.htm")));
    window->acSetDefaultVersion->trigger();
    TOracleHelpManager *manager = OracleHelpMgr();
    // Version 19 was the default from init, so a count of one shows that setting a new default
    // takes the flag from the old one.
    int defaults = 0;
    for (int i = 0; i < manager->Count(); ++i) {
        defaults += manager->GetOracleHelpVersion(i)->DefaultVersion() ? 1 : 0;
    }
    QCOMPARE(defaults, 1);
    QCOMPARE(manager->GetOracleHelpDefaultVersion()->Version(), QStringLiteral("12.2"));

    // Back to automatic choice: the default version now is 12.2.
    window->cbxVersion->setCurrentIndex(0);
    emit window->cbxVersion->activated(0);
    QCOMPARE(window->lblVersion->text(), QStringLiteral("12.2"));

    // The locations menu of version 19: one item per location; the second becomes home.
    window->cbxVersion->setCurrentIndex(2);
    emit window->cbxVersion->activated(2);
    const QList<QAction *> locations = window->mnuLocations->actions();
    QCOMPARE(locations.size(), 2);
    // The label is the position with a mnemonic, then the location as written in the catalogue,
    // trailing slash included.
    QCOMPARE(locations.at(0)->text(), QStringLiteral("&0 %1/").arg(FDoc));
    QCOMPARE(locations.at(1)->text(), QStringLiteral("&1 %1remote/home.htm").arg(FServer->Base()));
    QVERIFY(WaitFor(Clean(FDoc)));
    locations.at(1)->trigger();
    QCOMPARE(window->HelpLocationUrl(), FServer->Base() + "remote/home.htm");
    QVERIFY(WaitFor(QStringLiteral("remote/home.htm")));

    // No default version and no 9.2 in the catalogue: the newest version, not an empty window.
    for (int i = 0; i < manager->Count(); ++i) {
        // Takes the flag from every version, so neither a default nor a connection can decide the
        // automatic choice below.
        manager->GetOracleHelpVersion(i)->SetDefaultVersion(false);
    }
    window->cbxVersion->setCurrentIndex(0);
    emit window->cbxVersion->activated(0);
    QCOMPARE(window->lblVersion->text(), QStringLiteral("19"));
}

void tst_OracleHelpWindow::find_dialogs()
{
    TfrmOracleHelp *window = Open();
    window->acFindError->trigger();
    QVERIFY(window->dlgFindError->isVisible());
    // The first opening offers the start of a code; later ones keep the last text, as checked
    // further down.
    QCOMPARE(window->dlgFindError->edtFind->text(), QStringLiteral("ORA-0"));
    // Whole word has no meaning for an error code, so the shared dialog hides the box here.
    QVERIFY(window->dlgFindError->chkWholeWord->isHidden());
    window->dlgFindError->edtFind->setText(QStringLiteral("ORA-00942"));
    window->dlgFindError->btnFind->click();
    QVERIFY(!window->dlgFindError->isVisible());
    QVERIFY(WaitFor(QStringLiteral("errors/e0.htm")));
    window->acFindError->trigger();
    QCOMPARE(window->dlgFindError->edtFind->text(), QStringLiteral("ORA-00942"));
    window->dlgFindError->reject();

    window->acFindInFiles->trigger();
    QVERIFY(window->dlgFindInFiles->isVisible());
    window->dlgFindInFiles->edtFind->setText(QStringLiteral("update"));
    window->dlgFindInFiles->chkWholeWord->setChecked(true);
    window->dlgFindInFiles->btnFind->click();
    QTRY_COMPARE(window->Browser()->Title(), QStringLiteral("Help for: update"));
    // The keyword dialog stays open for another search, while the error dialog above closes after
    // its find.
    QVERIFY(window->dlgFindInFiles->isVisible());
}

void tst_OracleHelpWindow::back_and_forward()
{
    TfrmOracleHelp *window = Open();
    QVERIFY(WaitFor(Clean(FDoc)));
    window->acOpenError->trigger();
    QVERIFY(WaitFor(QStringLiteral("errors/index.htm")));
    window->LoadHelp_OracleError(QStringLiteral("ORA-00942"));
    QVERIFY(WaitFor(QStringLiteral("errors/e0.htm")));
    window->acFilePrev->trigger();
    QVERIFY(WaitFor(QStringLiteral("errors/index.htm")));
    window->acFileNext->trigger();
    QVERIFY(WaitFor(QStringLiteral("errors/e0.htm")));
    window->acFileReload->trigger();
    QVERIFY(WaitFor(QStringLiteral("errors/e0.htm")));
}

void tst_OracleHelpWindow::a_keyword_search_can_be_stopped()
{
    TfrmOracleHelp *window = Open();
    // Index 1 is version 12.2, whose only keyword page is the one the server never answers.
    window->cbxVersion->setCurrentIndex(1);
    emit window->cbxVersion->activated(1);
    QCOMPARE(window->CurrentVersion()->Version(), QStringLiteral("12.2"));
    // While the index page does not come, the window answers: it refuses to close, Home is off
    // and Stop ends the wait.
    bool refused = false;
    bool homeOff = false;
    // LoadHelp_Keyword returns only when the search ends but keeps events running, so the timer
    // must be set before the call. The lambda may use the locals by reference because they outlive
    // that wait.
    QTimer::singleShot(300, window, [&] {
        // close() returns false when the window refuses, and the test needs that while the search
        // is still on.
        refused = window->IsDownloading() && !window->close();
        homeOff = !window->acOpenHome->isEnabled() && window->acFileStop->isEnabled();
        window->acFileStop->trigger();
    });
    QString message;
    try {
        window->LoadHelp_Keyword(QStringLiteral("select"), true);
    } catch (const EOracleHelpNotFound &e) {
        message = QString::fromUtf8(e.what());
    }
    QVERIFY(refused);
    QVERIFY(homeOff);
    // A stopped search without results ends like one that found nothing, with the same exception.
    QCOMPARE(message, QStringLiteral("Help not found for: select"));
    QVERIFY(!window->IsDownloading());
    QVERIFY(window->acOpenHome->isEnabled());
    QVERIFY(window->pnlProgress->isHidden());
}

// What each action of the window does, on the error page reached from the home page.
using TViewerCheck = std::function<bool(TfrmOracleHelp *Window, const QStringList &Dialogs)>;

// Maps the object name of an action to a check of its effect. The checks are polled, so they only
// look at state and must not change it. Dialogs holds the object names of the dialogs the action
// ran.
const std::map<QString, TViewerCheck> &ViewerActions()
{
    static const std::map<QString, TViewerCheck> checks{
        {"acFilePrev",
         [](TfrmOracleHelp *w, const QStringList &) {
             // The test goes from home straight to e0.htm, so one step back leaves the errors
             // folder.
             return !w->CurrentFile().contains(QLatin1String("errors"));
         }},
        {"acFileNext",
         [](TfrmOracleHelp *w, const QStringList &) {
             // Nothing ahead: the page stays.
             return w->CurrentFile().endsWith(QLatin1String("errors/e0.htm"));
         }},
        {"acFileReload",
         [](TfrmOracleHelp *w, const QStringList &) {
             return w->CurrentFile().endsWith(QLatin1String("errors/e0.htm"));
         }},
        {"acFileStop",
         [](TfrmOracleHelp *w, const QStringList &) {
             return !w->acFileStop->isEnabled(); // only while a download runs
         }},
        {"acOpenHome",
         [](TfrmOracleHelp *w, const QStringList &) {
             return !w->CurrentFile().contains(QLatin1String("errors"));
         }},
        {"acOpenError",
         [](TfrmOracleHelp *w, const QStringList &) {
             return w->CurrentFile().endsWith(QLatin1String("errors/index.htm"));
         }},
        {"acViewImages",
         [](TfrmOracleHelp *w, const QStringList &) {
             // The action starts checked, so one trigger switches it off, and the page has to stay
             // the same.
             return !w->acViewImages->isChecked() &&
                    w->CurrentFile().endsWith(QLatin1String("errors/e0.htm"));
         }},
        {"acFindError",
         [](TfrmOracleHelp *w, const QStringList &) { return w->dlgFindError->isVisible(); }},
        {"acFindInFiles",
         [](TfrmOracleHelp *w, const QStringList &) { return w->dlgFindInFiles->isVisible(); }},
        {"acAddToBookmarks",
         [](TfrmOracleHelp *, const QStringList &d) { return d == QStringList{"frmAddBookmark"}; }},
        {"acOrganizeBookmarks",
         [](TfrmOracleHelp *, const QStringList &d) {
             return d == QStringList{"frmOrganizeBookmarks"};
         }},
        {"acSetDefaultVersion",
         [](TfrmOracleHelp *w, const QStringList &) {
             // The version on show is already the default through init, and triggering the action
             // must keep it so.
             return w->CurrentVersion()->DefaultVersion();
         }},
        {"acClose", [](TfrmOracleHelp *w, const QStringList &) { return w == nullptr; }},
    };
    return checks;
}

void tst_OracleHelpWindow::every_viewer_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    // The rows come from the same table as the checks, so a new entry there is run without further
    // change.
    for (const auto &entry : ViewerActions()) {
        QTest::newRow(qPrintable(entry.first)) << entry.first;
    }
}

void tst_OracleHelpWindow::every_viewer_action_has_its_effect()
{
    QFETCH(QString, action);
    QStringList dialogs;
    // Notes the name of each dialog and cancels it, which proves that it was opened without saving
    // anything.
    TfrmOracleHelp::SetDialogRunner([&](QDialog *Dialog) {
        dialogs << Dialog->objectName();
        return int(QDialog::Rejected);
    });
    TfrmOracleHelp *window = Open();
    QVERIFY(WaitFor(Clean(FDoc)));
    window->LoadHelp_OracleError(QStringLiteral("ORA-00942"));
    QVERIFY(WaitFor(QStringLiteral("errors/e0.htm")));
    // Every action of the window is in the table.
    for (QAction *a : window->findChildren<QAction *>()) {
        // Actions without this prefix, such as the entries of the bookmark menu, are passed over.
        // An action of the window that has no check makes every row fail.
        if (a->objectName().startsWith(QLatin1String("ac"))) {
            QVERIFY2(ViewerActions().count(a->objectName()) == 1, qPrintable(a->objectName()));
        }
    }
    QAction *run = window->findChild<QAction *>(action);
    QVERIFY(run);
    const bool enabled = run->isEnabled();
    // A disabled action is not triggered and its check then looks at the unchanged window; Stop
    // relies on this, as nothing is being downloaded.
    if (enabled) {
        run->trigger();
    }
    if (action == QLatin1String("acClose")) {
        // The window is destroyed here, so the check gets the QPointer, which is null by now, and
        // not the dangling local pointer.
        QTRY_VERIFY(FWindow.isNull());
        QVERIFY(ViewerActions().at(action)(FWindow.data(), dialogs));
        return;
    }
    // Page changes take time, so the check is repeated for up to 10 seconds; on failure the
    // message shows the page that was reached.
    QTRY_VERIFY2_WITH_TIMEOUT(ViewerActions().at(action)(window, dialogs),
                              qPrintable(window->CurrentFile()), 10000);
}

BRENVO_TEST(tst_OracleHelpWindow)
#include "tst_OracleHelpWindow.moc"
