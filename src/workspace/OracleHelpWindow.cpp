/*
 * Shows Oracle documentation in a single window: it picks a documentation version and a location
 * from the help catalogue, turns topics, error codes, keywords and bookmarks into addresses, and
 * displays them in an embedded browser. OpenDocument is where these requests meet; it navigates
 * the browser, or hands PDF addresses to DownloadAndOpen, which asks the user and then calls
 * FetchDocument. Keyword searches read the index pages through IndexPage and write their hits to a
 * temporary page that opens like any other document. Downloads and searches share one downloader
 * and the FDownloading flag, which admits one at a time and keeps the window from closing
 * meanwhile. The Show... functions at the end create or reuse the window and close it again if the
 * request throws.
 */
#include "workspace/OracleHelpWindow.h"

#include "core/ConfigManager.h"
#include "core/ModulePanelManager.h"
#include "core/SystemUtils.h"
#include "platform/Downloader.h"
#include "workspace/OracleHelpBookmarks.h"
#include "workspace/OracleHelpBrowser.h"
#include "workspace/OracleHelpFindDialog.h"
#include "workspace/OracleHelpKeywords.h"
#include "workspace/OracleHelpMgr.h"
#include "workspace/OracleHelpModel.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QLocale>
#include <QMessageBox>
#include <QSaveFile>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QtConcurrent/QtConcurrentRun>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// This is entry 0 of the version box. VersionChosen and changeEvent recognise it by its index, not
// by its text, so it has to stay first.
const char *const HelpAutoDetect = "- auto detect -";

// The open window, or null. The QPointer turns null by itself when the window is destroyed, and it
// does not own the window.
QPointer<TfrmOracleHelp> &HelpSingleInstance()
{
    static QPointer<TfrmOracleHelp> instance;
    return instance;
}

// Replaces the desktop for opening addresses when set; while it is empty, HelpOpenOnDesktop goes
// to QDesktopServices.
std::function<void(const QUrl &)> &HelpDesktopOpener()
{
    static std::function<void(const QUrl &)> opener;
    return opener;
}

// Replaces exec() for the window's modal dialogs when set; while it is empty, HelpRunDialog runs
// them the usual way.
TfrmOracleHelp::TDialogRunner &HelpDialogRunner()
{
    static TfrmOracleHelp::TDialogRunner runner;
    return runner;
}

void HelpOpenOnDesktop(const QUrl &Address)
{
    if (HelpDesktopOpener()) {
        HelpDesktopOpener()(Address);
    } else {
        QDesktopServices::openUrl(Address);
    }
}

// Whether the file begins as a PDF document does ("%PDF-").
bool HelpIsPdfFile(const QString &FileName)
{
    QFile file(FileName);
    return file.open(QIODevice::ReadOnly) && file.read(5) == QByteArrayLiteral("%PDF-");
}

// Callers that afterwards ask a message box for clickedButton() depend on a button really having
// been clicked. A runner that returns without clicking one leaves it null, which they treat like
// Cancel.
int HelpRunDialog(QDialog *Dialog)
{
    return HelpDialogRunner() ? HelpDialogRunner()(Dialog) : Dialog->exec();
}

bool HelpIsWebAddress(const QString &Address)
{
    return Address.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
           Address.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// An address of the catalogue (a web address, a file: address or a path) as the browser takes it.
QUrl HelpToUrl(const QString &Address)
{
    // Only these prefixes are parsed as addresses; everything else is a path. Parsing a path such
    // as "C:/doc/index.htm" with QUrl would take "C" for the scheme.
    if (HelpIsWebAddress(Address) ||
        Address.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
        Address.startsWith(QLatin1String("about:"), Qt::CaseInsensitive)) {
        return QUrl(Address);
    }
    return QUrl::fromLocalFile(Address);
}

// The address of a page as the window keeps it: a path for a local file.
QString HelpAddressText(const QUrl &Url)
{
    return Url.isLocalFile() ? Url.toLocalFile() : Url.toString();
}

// The largest document the window downloads.
qint64 &HelpDownloadLimitHolder()
{
    static qint64 limit = 512LL * 1024 * 1024;
    return limit;
}

// Read when a transfer starts, so a changed limit applies from the next transfer on and not to a
// running one.
qint64 HelpDownloadLimit()
{
    return HelpDownloadLimitHolder();
}

// The file name a download is offered under: the last part of its address.
QString HelpDownloadName(const QUrl &Url)
{
    const QString name = QFileInfo(Url.path()).fileName();
    return name.isEmpty() ? QStringLiteral("download") : name;
}

// The last suffix with its dot, or an empty string: "guide.PDF" gives ".PDF" and "a.tar.gz" gives
// ".gz". The letter case is kept, so callers compare without regard to it.
QString HelpExtensionOf(const QString &Address)
{
    const QString path = HelpToUrl(Address).path();
    const QString suffix = QFileInfo(path).suffix();
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

} // namespace

// The order matters: CreateControls puts the actions made by CreateActions into menus and toolbar
// and creates the browser, and DetectVersion searches the catalogue that InitVersions loads and
// fills menus that must already exist.
TfrmOracleHelp::TfrmOracleHelp(QWidget *owner) : TfrmBasicStandalone(owner)
{
    setObjectName(QStringLiteral("frmOracleHelp"));
    setWindowTitle(QStringLiteral("Brenvo - Oracle Help"));
    resize(900, 650);
    FDownloader = new TDownloader(this);
    CreateActions();
    CreateControls();
    FormCreate();

    FLastErrorCode = QStringLiteral("ORA-0");
    lblFileName->clear();
    if (HelpBrowserWithoutSandbox()) {
        lblFileName->setText(
            tr("The documentation browser runs without Chromium's sandbox (the program runs as "
               "root)."));
    }
    InitVersions();
    DetectVersion();
    const bool onTop = ConfigManager && ConfigManager->Interfac()
                           ? ConfigManager->Interfac()->OracleHelpWindowStayOnTop
                           : false;
    // setChecked does not emit clicked, so StayOnTopClicked does not run here and the window flag
    // has to be set separately.
    chkStayOnTop->setChecked(onTop);
    if (onTop) {
        ApplyStayOnTop(true);
    }
    HelpSingleInstance() = this;
    UpdateActions();
}

// Removes what reject() has not already removed. The instance is cleared only if it is still this
// window, because a new window may have registered between reject() and the deferred deletion.
TfrmOracleHelp::~TfrmOracleHelp()
{
    for (const QString &file : std::as_const(FTempFiles)) {
        QFile::remove(file);
    }
    if (HelpSingleInstance().data() == this) {
        HelpSingleInstance() = nullptr;
    }
    // The browser's widget is a child of this window: the browser goes first.
    FBrowser.reset();
}

TfrmOracleHelp *TfrmOracleHelp::Instance()
{
    return HelpSingleInstance().data();
}

// Passing an empty function brings back QDesktopServices.
void TfrmOracleHelp::SetDesktopOpener(std::function<void(const QUrl &)> Opener)
{
    HelpDesktopOpener() = std::move(Opener);
}

void TfrmOracleHelp::SetDialogRunner(TDialogRunner Runner)
{
    HelpDialogRunner() = std::move(Runner);
}

// Applies to web downloads, to copies of local files and to index pages fetched for a search.
void TfrmOracleHelp::SetDownloadLimit(qint64 Bytes)
{
    HelpDownloadLimitHolder() = Bytes;
}

void TfrmOracleHelp::CreateActions()
{
    // Builds one action owned by the window. Adding it to the window itself lets its shortcut work
    // independently of the menus. Without a hint, the tooltip is the caption without its "&", so
    // "Find in file&s" shows as "Find in files".
    const auto make = [this](const char *Name, const QString &Caption, const QKeySequence &Key,
                             const QString &Hint) {
        auto *action = new QAction(Caption, this);
        action->setObjectName(QLatin1String(Name));
        if (!Key.isEmpty()) {
            action->setShortcut(Key);
        }
        action->setStatusTip(Hint);
        action->setToolTip(Hint.isEmpty() ? QString(Caption).remove(u'&') : Hint);
        addAction(action);
        return action;
    };
    acFilePrev =
        make("acFilePrev", tr("&Back"), QKeySequence(Qt::ALT | Qt::Key_Left), tr("Previous"));
    acFileNext =
        make("acFileNext", tr("&Forward"), QKeySequence(Qt::ALT | Qt::Key_Right), tr("Next"));
    acFileReload = make("acFileReload", tr("&Reload"), QKeySequence(Qt::Key_F5),
                        tr("Reload the current file"));
    acFileStop = make("acFileStop", tr("&Stop"), {}, tr("Stop loading current page"));
    acOpenHome = make("acOpenHome", tr("&Home"), QKeySequence(Qt::CTRL | Qt::Key_H),
                      tr("Open Oracle Help documentation home page"));
    acOpenError = make("acOpenError", tr("&Error Messages"), QKeySequence(Qt::CTRL | Qt::Key_E),
                       tr("Go to error messages index"));
    acViewImages = make("acViewImages", tr("View &images"), QKeySequence(Qt::CTRL | Qt::Key_I),
                        tr("View images / hide images"));
    acViewImages->setCheckable(true);
    acViewImages->setChecked(true);
    acFindError = make("acFindError", tr("Find &Error code"), QKeySequence(Qt::CTRL | Qt::Key_R),
                       tr("Find error message documentation"));
    acFindInFiles = make("acFindInFiles", tr("Find in file&s"),
                         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F), QString());
    acAddToBookmarks = make("acAddToBookmarks", tr("Bookmark this page ..."),
                            QKeySequence(Qt::CTRL | Qt::Key_D), QString());
    acOrganizeBookmarks = make("acOrganizeBookmarks", tr("Organize bookmarks ..."), {}, QString());
    acSetDefaultVersion = make("acSetDefaultVersion", tr("Set as default version"), {}, QString());
    acClose = make("acClose", tr("&Close"), QKeySequence(Qt::ALT | Qt::Key_F4),
                   tr("Close Oracle Help window"));
    // setShortcuts replaces the single key set by make, so Alt+F4 is listed again next to Escape.
    acClose->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_F4), QKeySequence(Qt::Key_Escape)});

    connect(acFilePrev, &QAction::triggered, this, [this] { FBrowser->Back(); });
    connect(acFileNext, &QAction::triggered, this, [this] { FBrowser->Forward(); });
    // Reload navigates to the noted address afresh through OpenDocument, so it also works when the
    // browser currently shows an empty page.
    connect(acFileReload, &QAction::triggered, this, [this] {
        if (!FCurrentFile.isEmpty()) {
            OpenDocument(FCurrentFile);
        }
    });
    connect(acFileStop, &QAction::triggered, this, [this] {
        if (FDownloading) {
            // The flag is needed besides Abort(): a keyword search may be between two transfers or
            // parsing a page, when there is no transfer to abort, and it looks at the flag before
            // going on.
            FStopRequested = true;
            if (FDownloader->IsRunning()) {
                FDownloader->Abort();
            }
        }
    });
    connect(acOpenHome, &QAction::triggered, this, [this] { LoadHelp_Home(); });
    connect(acOpenError, &QAction::triggered, this, [this] { LoadHelp_Errors(); });
    // The page is opened again so that it is shown under the new setting.
    connect(acViewImages, &QAction::triggered, this, [this] {
        FBrowser->SetImagesShown(acViewImages->isChecked());
        if (!FCurrentFile.isEmpty()) {
            OpenDocument(FCurrentFile);
        }
    });
    connect(acFindError, &QAction::triggered, this, [this] { dlgFindError->Open(FLastErrorCode); });
    connect(acFindInFiles, &QAction::triggered, this,
            [this] { dlgFindInFiles->Open(FLastSearchText); });
    connect(acAddToBookmarks, &QAction::triggered, this, [this] { AddToBookmarks(); });
    connect(acOrganizeBookmarks, &QAction::triggered, this, [this] { OrganizeBookmarks(); });
    connect(acSetDefaultVersion, &QAction::triggered, this, [this] { SetDefaultVersion(); });
    connect(acClose, &QAction::triggered, this, [this] { close(); });
}

void TfrmOracleHelp::CreateControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 0, 4, 4);

    mnuMain = new QMenuBar(this);
    mnuMain->setObjectName(QStringLiteral("mnuMain"));
    mnuFile = mnuMain->addMenu(tr("&File"));
    mnuFile->setObjectName(QStringLiteral("mnuFile"));
    QMenu *open = mnuFile->addMenu(tr("&Open"));
    open->setObjectName(QStringLiteral("mnuOpen"));
    open->addAction(acOpenHome);
    open->addAction(acOpenError);
    mnuFile->addAction(acFileNext);
    mnuFile->addAction(acFilePrev);
    mnuFile->addSeparator();
    mnuFile->addAction(acSetDefaultVersion);
    mnuLocations = mnuFile->addMenu(tr("&Locations"));
    mnuLocations->setObjectName(QStringLiteral("mnuLocations"));
    mnuFile->addSeparator();
    mnuFile->addAction(acClose);
    mnuSearch = mnuMain->addMenu(tr("&Search"));
    mnuSearch->setObjectName(QStringLiteral("mnuSearch"));
    mnuSearch->addAction(acFindInFiles);
    mnuSearch->addAction(acFindError);
    mnuBookmarks = mnuMain->addMenu(tr("&Bookmarks"));
    mnuBookmarks->setObjectName(QStringLiteral("mnuBookmarks"));
    mnuBookmarks->addAction(acAddToBookmarks);
    mnuBookmarks->addAction(acOrganizeBookmarks);
    // This separator is a marker: RebuildMenus throws away everything behind the first separator
    // of this menu. Fixed entries must stay before it.
    mnuBookmarks->addSeparator();
    layout->setMenuBar(mnuMain);

    auto *top = new QHBoxLayout;
    tbrMain = new QToolBar(this);
    tbrMain->setObjectName(QStringLiteral("tbrMain"));
    tbrMain->addAction(acFilePrev);
    tbrMain->addAction(acFileNext);
    tbrMain->addAction(acFileReload);
    tbrMain->addAction(acFileStop);
    tbrMain->addSeparator();
    tbrMain->addAction(acOpenHome);
    tbrMain->addAction(acOpenError);
    tbrMain->addSeparator();
    tbrMain->addAction(acViewImages);
    top->addWidget(tbrMain);
    edtUrl = new QLineEdit(this);
    edtUrl->setObjectName(QStringLiteral("edtUrl"));
    edtUrl->setReadOnly(true);
    top->addWidget(edtUrl, 1);
    auto *vs = new QLabel(tr("&Vs:"), this);
    top->addWidget(vs);
    lblVersion = new QLabel(QStringLiteral("-"), this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    top->addWidget(lblVersion);
    cbxVersion = new QComboBox(this);
    cbxVersion->setObjectName(QStringLiteral("cbxVersion"));
    cbxVersion->setToolTip(tr("Select Oracle Help documentation version"));
    vs->setBuddy(cbxVersion);
    top->addWidget(cbxVersion);
    layout->addLayout(top);

    FBrowser = CreateHelpBrowser(this);
    FBrowser->Widget()->setObjectName(QStringLiteral("wbrOracleHelp"));
    layout->addWidget(FBrowser->Widget(), 1);
    connect(FBrowser.get(), &THelpBrowser::AddressChanged, this, [this](const QUrl &Address) {
        // The address a navigation asks for is told at once; the page is current once it shows.
        if (!FNavigating) {
            NoteBrowserAddress(Address);
        }
        // During a download or search the line may hold the "loading..." text, which FetchDocument
        // replaces with the former address when it ends.
        if (!FDownloading) {
            edtUrl->setText(HelpAddressText(Address));
        }
    });
    connect(FBrowser.get(), &THelpBrowser::LoadFinished, this,
            &TfrmOracleHelp::BrowserLoadFinished);
    // An address the browser will not show itself takes the same path as a PDF link, with the same
    // question to the user.
    connect(FBrowser.get(), &THelpBrowser::DownloadRequested, this,
            [this](const QUrl &Address) { DownloadAndOpen(HelpAddressText(Address)); });
    connect(FBrowser.get(), &THelpBrowser::ExternalLinkRequested, this, [this](const QUrl &Address) {
        // A mail link starts the desktop's mail program: only after the user saw the address.
        QMessageBox question(this);
        question.setObjectName(QStringLiteral("dlgHelpMailLink"));
        question.setWindowTitle(tr("Mail link"));
        question.setIcon(QMessageBox::Question);
        // The text shows only the mail address; a subject or body carried in the link's query is
        // cut off here and appears in the details below, which hold the whole address.
        question.setText(tr("The page links to the mail address \"%1\".\n\nOpen the desktop's mail "
                            "program to write to it?")
                             .arg(Address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment).path()));
        question.setDetailedText(Address.toDisplayString());
        QPushButton *open = question.addButton(tr("&Open"), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("btnOpen"));
        QPushButton *cancel = question.addButton(QMessageBox::Cancel);
        cancel->setObjectName(QStringLiteral("btnCancel"));
        // Enter and Escape both cancel, so the mail program starts only on a deliberate choice of
        // Open.
        question.setDefaultButton(cancel);
        question.setEscapeButton(cancel);
        HelpRunDialog(&question);
        if (question.clickedButton() == open) {
            HelpOpenOnDesktop(Address);
        }
    });

    auto *bottom = new QHBoxLayout;
    chkStayOnTop = new QCheckBox(tr("Stay on top"), this);
    chkStayOnTop->setObjectName(QStringLiteral("chkStayOnTop"));
    bottom->addWidget(chkStayOnTop);
    lblFileName = new QLabel(this);
    lblFileName->setObjectName(QStringLiteral("lblFileName"));
    bottom->addWidget(lblFileName, 1);
    pnlProgress = new QWidget(this);
    pnlProgress->setObjectName(QStringLiteral("pnlProgress"));
    auto *progress = new QHBoxLayout(pnlProgress);
    progress->setContentsMargins(0, 0, 0, 0);
    pbProgress = new QProgressBar(pnlProgress);
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    // A range of 0 to 0 makes the bar a busy indicator, used until a download reports its total
    // size.
    pbProgress->setRange(0, 0);
    progress->addWidget(pbProgress);
    pnlProgress->hide();
    bottom->addWidget(pnlProgress);
    btnClose = new QPushButton(tr("&Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setDefault(true);
    bottom->addWidget(btnClose);
    layout->addLayout(bottom);

    connect(btnClose, &QPushButton::clicked, acClose, &QAction::trigger);
    // Both signals come only from the user's action. Setting the check box or the version index
    // from code, as showEvent and InitVersions do, therefore does not run these handlers.
    connect(chkStayOnTop, &QCheckBox::clicked, this, &TfrmOracleHelp::StayOnTopClicked);
    connect(cbxVersion, &QComboBox::activated, this, &TfrmOracleHelp::VersionChosen);

    dlgFindError = new TfrmOracleHelpFind(this, tr("Find Error code"), false,
                                          [this](const QString &Text, bool) {
                                              LoadHelp_OracleError(Text);
                                              FLastErrorCode = Text;
                                              dlgFindError->close();
                                          });
    dlgFindError->setObjectName(QStringLiteral("dlgFindError"));
    dlgFindInFiles = new TfrmOracleHelpFind(this, tr("Find in files"), true,
                                            [this](const QString &Text, bool WholeWord) {
                                                // The text is stored before the search because
                                                // LoadHelp_Keyword throws when it finds nothing; the
                                                // dialog then still offers the last text when it is
                                                // opened again.
                                                FLastSearchText = Text;
                                                LoadHelp_Keyword(Text, WholeWord);
                                            });
    dlgFindInFiles->setObjectName(QStringLiteral("dlgFindInFiles"));
}

// Loads the catalogue, then the user's settings on top of it, and fills the version box.
// Connection id -1 stands for no connection. After the auto detect entry, version i of the manager
// sits at index i + 1.
void TfrmOracleHelp::InitVersions()
{
    TOracleHelpManager *manager = OracleHelpMgr();
    manager->SetConnId(-1);
    manager->LoadOracleHelpVersions(QString());
    manager->LoadOracleHelpSettings(QString());
    cbxVersion->clear();
    cbxVersion->addItem(QLatin1String(HelpAutoDetect));
    for (int i = 0; i < manager->Count(); ++i) {
        cbxVersion->addItem(manager->GetVersion(i));
    }
    cbxVersion->setCurrentIndex(0);
}

// Chooses the version for the current connection. The candidates in order are the version matching
// the server, the user's default, "9.2", and the last one in the catalogue; with an empty
// catalogue the version stays null and the label shows "-". It updates menus and location but
// loads no page.
void TfrmOracleHelp::DetectVersion()
{
    TOracleHelpManager *manager = OracleHelpMgr();
    const TConnID old = manager->ConnId();
    TConnID current = -1;
    // If the current connection cannot be asked for, detection goes on as if there were none.
    try {
        current = ModulePanelManager ? ModulePanelManager->GetCurrentConnection() : -1;
    } catch (...) {
        current = -1;
    }
    manager->SetConnId(current);
    // With the same connection and a version already found, nothing is redone, so a location
    // picked from the menu survives switching between windows. Without a connection (-1) the
    // detection runs again each time.
    if (current == old && current != -1 && FCurrentOracleHelpVersion != nullptr) {
        return;
    }
    TOracleHelpVersion *version =
        manager->OracleServerVersion().isEmpty()
            ? nullptr
            : manager->FindOracleHelpVersion(manager->OracleServerVersion());
    if (version == nullptr) {
        version = manager->GetOracleHelpDefaultVersion();
    }
    if (version == nullptr) {
        version = manager->FindOracleHelpVersion(QStringLiteral("9.2"));
    }
    if (version == nullptr && manager->Count() > 0) {
        // The shipped catalogue has no 9.2: the newest version rather than an empty window.
        version = manager->GetOracleHelpVersion(manager->Count() - 1);
    }
    FCurrentOracleHelpVersion = version;
    FHelpLocationUrl =
        version && version->LocationCount() > 0 ? version->GetLocation(0)->Location() : QString();
    RebuildMenus();
    lblVersion->setText(version ? version->Version() : QStringLiteral("-"));
}

// Runs when the user picks an entry of the version box.
void TfrmOracleHelp::VersionChosen(int Index)
{
    if (Index <= 0) {
        // Resetting both the connection and the version defeats the early return in DetectVersion,
        // so that returning to auto detect really detects again.
        OracleHelpMgr()->SetConnId(-1);
        FCurrentOracleHelpVersion = nullptr;
        DetectVersion();
    } else {
        // The label shows the detected version; with a version chosen by hand, the box already
        // names it.
        lblVersion->setText(QStringLiteral("-"));
        FCurrentOracleHelpVersion =
            OracleHelpMgr()->FindOracleHelpVersion(cbxVersion->itemText(Index));
        FHelpLocationUrl = FCurrentOracleHelpVersion
                               ? FCurrentOracleHelpVersion->FirstAvailableLocation()
                               : QString();
        RebuildMenus();
    }
    LoadHelp_Home();
}

// Rebuilds the bookmark and location menus from the current version. It has to run after each
// change of the version or its bookmarks, since the menu entries hold copies of the data.
void TfrmOracleHelp::RebuildMenus()
{
    const QList<QAction *> actions = mnuBookmarks->actions();
    bool afterSeparator = false;
    for (QAction *action : actions) {
        if (afterSeparator) {
            mnuBookmarks->removeAction(action);
            // A category entry belongs to its submenu, so deleting the menu removes the entry and
            // the bookmarks in it too; a plain entry is deleted itself.
            if (action->menu()) {
                action->menu()->deleteLater();
            } else {
                action->deleteLater();
            }
        } else if (action->isSeparator()) {
            afterSeparator = true;
        }
    }
    // Submenus by upper-case category, so "Admin" and "ADMIN" share one submenu, captioned as the
    // first one met. Bookmarks with no category, or with "Bookmarks", go directly into the main
    // menu.
    QHash<QString, QMenu *> categories;
    TOracleHelpVersion *version = FCurrentOracleHelpVersion;
    const int count = version ? version->BookmarkCount() : 0;
    for (int i = 0; i < count; ++i) {
        const TOracleHelpBookmark *bookmark = version->GetBookmarkByIndex(i);
        QMenu *target = mnuBookmarks;
        const QString category = bookmark->Category();
        if (!category.isEmpty() && category.compare(u"Bookmarks", Qt::CaseInsensitive) != 0) {
            // A reference into the hash: assigning the new menu to it below also stores it for
            // later bookmarks of the category.
            QMenu *&sub = categories[category.toUpper()];
            if (sub == nullptr) {
                sub = mnuBookmarks->addMenu(style()->standardIcon(QStyle::SP_DirIcon), category);
                sub->setObjectName(QStringLiteral("mnuBookmarkCategory"));
            }
            target = sub;
        }
        QAction *item = target->addAction(bookmark->Id());
        // The handler captures its own copy of the path, so it does not depend on the bookmark
        // object living as long as the menu.
        const QString path = bookmark->Path();
        item->setStatusTip(path);
        item->setToolTip(path);
        item->setData(path);
        connect(item, &QAction::triggered, this, [this, path] { OpenBookmark(path); });
    }
    mnuBookmarks->menuAction()->setEnabled(true);
    mnuLocations->clear();
    const int locations = version ? version->LocationCount() : 0;
    for (int i = 0; i < locations; ++i) {
        const TOracleHelpLocation *location = version->GetLocation(i);
        // The digit becomes the access key: location 0 reads "&0 path". The location is filled in
        // last, so a "%1" inside it is not taken for a placeholder.
        QAction *item =
            mnuLocations->addAction(QStringLiteral("&%1 %2").arg(i).arg(location->Location()));
        item->setStatusTip(location->Location());
        // Unavailable locations stay visible but cannot be chosen.
        item->setEnabled(location->Available());
        const QString text = location->Location();
        connect(item, &QAction::triggered, this, [this, text] { SelectLocation(text); });
    }
    mnuLocations->menuAction()->setEnabled(locations > 0);
    UpdateActions();
}

// Derives the enabled state from FDownloading and the current version, so it must be called after
// either changes. Closing is disabled while busy, in line with closeEvent and reject, which refuse
// it too.
void TfrmOracleHelp::UpdateActions()
{
    acFileReload->setEnabled(!FDownloading);
    acFileStop->setEnabled(FDownloading);
    acOpenHome->setEnabled(!FDownloading);
    acOpenError->setEnabled(!FDownloading);
    acClose->setEnabled(!FDownloading);
    btnClose->setEnabled(!FDownloading);
    acAddToBookmarks->setEnabled(FCurrentOracleHelpVersion != nullptr);
    acOrganizeBookmarks->setEnabled(FCurrentOracleHelpVersion != nullptr &&
                                    FCurrentOracleHelpVersion->BookmarkCount() > 0);
}

void TfrmOracleHelp::OpenBookmark(const QString &Path)
{
    // The location is read at the click and not when the menu is built, so a relative bookmark
    // follows the location selected at that moment.
    OpenDocument(ResolveHelpLink(FHelpLocationUrl, Path));
}

// The choice holds until DetectVersion or VersionChosen sets a location again.
void TfrmOracleHelp::SelectLocation(const QString &Location)
{
    FHelpLocationUrl = Location;
    FBrowser->Clear();
    LoadHelp_Home();
}

// An empty address does nothing. FCurrentFile is not set here; it follows from what the browser
// reports once the page shows.
void TfrmOracleHelp::OpenDocument(const QString &Address)
{
    if (Address.isEmpty()) {
        return;
    }
    if (HelpExtensionOf(Address).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0) {
        DownloadAndOpen(Address);
        return;
    }
    {
        // While this is set, an AddressChanged sent from within Navigate does not count as the
        // current page. The block ends right after the call, so that later signals do count.
        const QScopedValueRollback<bool> navigating(FNavigating, true);
        FBrowser->Navigate(HelpToUrl(Address));
    }
    FBrowser->Widget()->setFocus();
}

// Asks the user what to do with a document, then starts the transfer. It does nothing while
// another download or a search runs, because there is only one downloader and one progress
// display.
void TfrmOracleHelp::DownloadAndOpen(const QString &Address)
{
    if (FDownloading || Address.isEmpty()) {
        return;
    }
    const QUrl url = HelpToUrl(Address);
    if (url.isLocalFile() && !QFileInfo(url.toLocalFile()).isFile()) {
        return; // nothing there to offer
    }
    const bool pdf = HelpExtensionOf(Address).compare(QLatin1String(".pdf"), Qt::CaseInsensitive) == 0;
    const QString name = HelpDownloadName(url);
    // User name and password are stripped from a web address before it is shown.
    const QString source = url.isLocalFile()
                               ? QDir::toNativeSeparators(url.toLocalFile())
                               : url.adjusted(QUrl::RemoveUserInfo).toDisplayString();

    // Nothing is saved or opened before the user has seen what it is and where it comes from;
    // only a PDF document is ever handed to the desktop.
    QMessageBox question(this);
    question.setObjectName(QStringLiteral("dlgHelpDownload"));
    question.setWindowTitle(tr("Download"));
    question.setIcon(QMessageBox::Question);
    // Stays null for anything but a PDF, so no such file can take the branch that opens it.
    QPushButton *open = nullptr;
    if (pdf) {
        question.setText(tr("Open the PDF document \"%1\" from %2 in the desktop's PDF viewer?")
                             .arg(name, source));
        open = question.addButton(tr("&Open"), QMessageBox::AcceptRole);
        open->setObjectName(QStringLiteral("btnOpen"));
    } else {
        question.setText(tr("The page offers the file \"%1\" from %2.\n\nOnly PDF documents are "
                            "opened from here; this file can be saved, and is not opened.")
                             .arg(name, source));
    }
    QPushButton *saveAs = question.addButton(tr("&Save as..."), QMessageBox::ActionRole);
    saveAs->setObjectName(QStringLiteral("btnSaveAs"));
    QPushButton *cancel = question.addButton(QMessageBox::Cancel);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    question.setDefaultButton(cancel);
    question.setEscapeButton(cancel);
    HelpRunDialog(&question);
    QAbstractButton *chosen = question.clickedButton();

    // The null test matters: a dialog ended without a button gives a null chosen, which would
    // otherwise equal the null open of a file that is not a PDF.
    if (open != nullptr && chosen == open) {
        const QString file = CreateTempFileName(HelpExtensionOf(Address));
        if (file.isEmpty()) {
            return;
        }
        // Noted before the transfer starts, so that a file left by a failed or stopped download is
        // also removed when the window closes.
        FTempFiles.append(file);
        FetchDocument(url, file, name, [this, name](const QString &Saved) {
            // The address only says what the server claims: the bytes must be a PDF document's
            // before the desktop opens them (a ".pdf" address may serve a desktop entry).
            if (HelpIsPdfFile(Saved)) {
                HelpOpenOnDesktop(QUrl::fromLocalFile(Saved));
                return;
            }
            QFile::remove(Saved);
            QMessageBox box(this);
            box.setObjectName(QStringLiteral("dlgHelpNotPdf"));
            box.setWindowTitle(tr("Download"));
            box.setIcon(QMessageBox::Warning);
            box.setText(tr("\"%1\" is not a PDF document (it does not begin as one), so it is not "
                           "opened.")
                            .arg(name));
            box.setStandardButtons(QMessageBox::Ok);
            HelpRunDialog(&box);
        });
    } else if (chosen == saveAs) {
        QFileDialog dialog(this, tr("Save as"));
        dialog.setObjectName(QStringLiteral("dlgHelpSaveAs"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.selectFile(name);
        if (HelpRunDialog(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return;
        }
        const QString target = dialog.selectedFiles().constFirst();
        // The saved file is not added to FTempFiles, so it stays when the window closes.
        FetchDocument(url, target, name, [this](const QString &Saved) {
            lblFileName->setText(tr("Saved: %1").arg(QDir::toNativeSeparators(Saved)));
        });
    }
}

// Brings a document to FileName and reports the outcome: Done on success, a message on failure,
// neither when the user stopped it. A local file is copied before the function returns; a web
// download only starts here and finishes in the callback, so callers must put follow-up work into
// Done.
void TfrmOracleHelp::FetchDocument(const QUrl &Url, const QString &FileName, const QString &Name,
                                   std::function<void(const QString &)> Done)
{
    const qint64 limit = HelpDownloadLimit();
    // Holds a bare pointer to the window. The download callback may outlive the window and
    // therefore calls this only after checking self.
    const auto failed = [this, Name](const QString &Reason) {
        QMessageBox box(this);
        box.setObjectName(QStringLiteral("dlgHelpDownloadFailed"));
        box.setWindowTitle(tr("Download"));
        box.setIcon(QMessageBox::Warning);
        box.setText(tr("\"%1\" could not be downloaded: %2").arg(Name, Reason));
        box.setStandardButtons(QMessageBox::Ok);
        HelpRunDialog(&box);
    };
    if (Url.isLocalFile()) {
        QFile in(Url.toLocalFile());
        // QSaveFile replaces the target only on commit, so a copy that fails halfway leaves an
        // existing file as it was. For the same reason a file may be saved onto itself.
        QSaveFile out(FileName);
        QString reason;
        // A file exactly as large as the limit still passes; one byte more is refused before
        // anything is written.
        if (in.size() > limit) {
            reason = tr("the file is larger than the limit of %1")
                         .arg(QLocale::c().formattedDataSize(limit));
        } else if (!in.open(QIODevice::ReadOnly)) {
            reason = in.errorString();
        } else if (!out.open(QIODevice::WriteOnly)) {
            reason = out.errorString();
        } else {
            while (reason.isEmpty() && !in.atEnd()) {
                // Copies in pieces of 1 MiB (1 << 20 bytes) to keep memory use small: a file of
                // 2.5 MiB takes three reads.
                const QByteArray chunk = in.read(1 << 20);
                if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
                    reason = out.errorString();
                }
            }
            if (reason.isEmpty() && !out.commit()) {
                reason = out.errorString();
            }
        }
        if (reason.isEmpty()) {
            Done(FileName);
        } else {
            out.cancelWriting();
            failed(reason);
        }
        return;
    }
    const QString former = edtUrl->text();
    FDownloading = true;
    // An earlier Stop leaves this flag set, so every new transfer or search clears it first.
    FStopRequested = false;
    pbProgress->setRange(0, 0);
    pbProgress->setValue(0);
    pnlProgress->show();
    edtUrl->setText(Url.toString() + QStringLiteral("   ") + tr("loading..."));
    UpdateActions();
    FDownloader->SetMaxBytes(limit);
    // The callbacks can arrive after the window is gone; the QPointer is then null and they do
    // nothing.
    QPointer<TfrmOracleHelp> self(this);
    FDownloader->DownloadToFile(
        Url, FileName,
        [self, former, failed, Done](const TDownloadResult &Result) {
            if (!self) {
                return;
            }
            // The busy state ends before Done or failed runs. Both may open a dialog with its own
            // event loop, and the window would stay locked behind it.
            self->FDownloading = false;
            self->edtUrl->setText(former);
            self->pbProgress->setRange(0, 0);
            self->pnlProgress->hide();
            self->UpdateActions();
            if (Result.Ok) {
                Done(Result.FileName);
            } else if (!Result.Aborted) {
                failed(Result.Reason);
            }
        },
        [self](qint64 Received, qint64 Total) {
            if (!self) {
                return;
            }
            // Without a known total the bar stays a busy indicator.
            if (Total > 0) {
                // in kilobytes, so that a file of several gigabytes still fits the bar's int
                self->pbProgress->setRange(0, int(Total / 1024) + 1);
                self->pbProgress->setValue(int(Received / 1024));
            }
        });
}

// The location's own address is the home page. A version without a usable location clears the
// browser; no version at all leaves it alone.
void TfrmOracleHelp::LoadHelp_Home()
{
    if (FCurrentOracleHelpVersion == nullptr) {
        return;
    }
    if (FCurrentOracleHelpVersion->LocationCount() == 0 || FHelpLocationUrl.isEmpty()) {
        FBrowser->Clear();
    } else {
        OpenDocument(FHelpLocationUrl);
    }
}

void TfrmOracleHelp::LoadHelp_Errors()
{
    if (FCurrentOracleHelpVersion == nullptr) {
        return;
    }
    FBrowser->Clear();
    const QString topic = FCurrentOracleHelpVersion->Topic_ErrorMessages();
    if (!topic.isEmpty()) {
        OpenDocument(ResolveHelpLink(FHelpLocationUrl, topic));
    }
}

// Gives the page for an error code, or the folder of the error index if no file is known for the
// code. It is empty if the version, its locations or its error topic are missing.
QString TfrmOracleHelp::GetErrorUrl(const QString &ErrorCode) const
{
    TOracleHelpVersion *version = FCurrentOracleHelpVersion;
    if (version == nullptr || version->LocationCount() == 0 ||
        version->Topic_ErrorMessages().isEmpty()) {
        return QString();
    }
    const QString index = ResolveHelpLink(FHelpLocationUrl, version->Topic_ErrorMessages());
    const QString file = version->FindErrorMessageFileName(ErrorCode);
    if (file.isEmpty()) {
        // Takes whichever separator comes last, so web addresses and Windows paths both work:
        // "/doc/errors/toc.htm" gives "/doc/errors/". With no separator the result is -1, left(0)
        // is empty, and the caller opens nothing.
        const qsizetype slash = std::max(index.lastIndexOf(u'/'), index.lastIndexOf(u'\\'));
        return index.left(slash + 1);
    }
    // The file name is relative to the error index page, not to the location.
    return ResolveHelpLink(index, file);
}

void TfrmOracleHelp::LoadHelp_OracleError(const QString &ErrorCode)
{
    // Remembered even if no page is found, so the find dialog offers it next time.
    FLastErrorCode = ErrorCode;
    const QString address = GetErrorUrl(ErrorCode);
    if (!address.isEmpty()) {
        OpenDocument(address);
    }
}

// Returns an index page, read once per address and then kept for the window's lifetime. The result
// is never null: a page that cannot be read comes back empty, and is kept that way too. It runs
// event loops while it waits, so the caller must have set FDownloading to keep the window open and
// other downloads out.
std::shared_ptr<const TOracleHelpIndexPage> TfrmOracleHelp::IndexPage(const QString &Address)
{
    if (auto found = FIndexPages.constFind(Address); found != FIndexPages.constEnd()) {
        return *found;
    }
    auto page = std::make_shared<TOracleHelpIndexPage>();
    const QUrl url = HelpToUrl(Address);
    QByteArray body;
    if (url.isLocalFile()) {
        QFile file(url.toLocalFile());
        if (file.open(QIODevice::ReadOnly)) {
            body = file.readAll();
        }
    } else {
        // The window stays responsive while the page comes; Stop ends the wait. A page is held
        // in memory whole: no larger than a document may be.
        QEventLoop loop;
        FDownloader->SetMaxBytes(HelpDownloadLimit());
        // The callback refers to local variables, which is possible because the function does not
        // go on until the callback has ended the loop.
        FDownloader->DownloadToMemory(url, [&](const TDownloadResult &Result) {
            if (Result.Ok) {
                body = Result.Body;
            }
            loop.quit();
        });
        loop.exec();
    }
    if (!body.isEmpty() && !FStopRequested) {
        // Large index pages are read on a worker thread, the window's events served meanwhile.
        QFutureWatcher<TOracleHelpIndexPage> watcher;
        QEventLoop loop;
        // Connected before the future is set, so that the end of the work cannot be missed.
        connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
        // The worker gets its own copies of the body and address, and touches nothing of the
        // window.
        watcher.setFuture(QtConcurrent::run(ReadOracleHelpIndexPage, body, url));
        if (!watcher.isFinished()) {
            loop.exec();
        }
        *page = watcher.result();
    }
    // After a Stop the page may be empty or unparsed. Keeping it would make later searches miss
    // its entries.
    if (!FStopRequested) {
        FIndexPages.insert(Address, page);
    }
    return page;
}

// Searches the version's keyword index pages and opens a page of the hits. A blank keyword returns
// quietly; finding nothing, having no version or getting no temporary file throws
// EOracleHelpNotFound, which callers must be ready for.
void TfrmOracleHelp::LoadHelp_Keyword(const QString &Keyword, bool WholeWord)
{
    if (Keyword.trimmed().isEmpty() || FCurrentOracleHelpVersion == nullptr) {
        if (!Keyword.trimmed().isEmpty()) {
            throw EOracleHelpNotFound(("Help not found for: " + Keyword).toStdString());
        }
        return;
    }
    if (FDownloading) {
        return; // a search or a download runs: Stop it first
    }
    FDownloading = true;
    FStopRequested = false;
    pnlProgress->show();
    UpdateActions();
    // Event loops run during the search, so the window is checked before its state is put back.
    QPointer<TfrmOracleHelp> self(this);
    // Ends the busy state on every way out, including the exceptions below. Without it, a failed
    // search would leave the window unable to close.
    const auto finish = qScopeGuard([self] {
        if (self) {
            self->FDownloading = false;
            self->pnlProgress->hide();
            self->UpdateActions();
        }
    });
    QStringList lines;
    // One set for the whole search, handed to each page's call in turn, so it carries over from
    // page to page.
    QSet<QString> seen;
    const QStringList keywordPages = FCurrentOracleHelpVersion->GetKeywordHelpURLs();
    int pagesRead = 0;
    for (const QString &entry : keywordPages) {
        // Takes what follows the first "=": "SQL=index/a.htm" gives "index/a.htm". Without "=",
        // indexOf returns -1 and mid(0) keeps the whole entry.
        const QString path = entry.mid(entry.indexOf(u'=') + 1);
        const QString address = ResolveHelpLink(FHelpLocationUrl, path);
        for (const QString &page : OracleHelpIndexAddresses(address, Keyword, WholeWord)) {
            // Leaves only the inner loop, but the remaining entries then stop here at once too.
            // Hits found before the Stop are still shown.
            if (FStopRequested) {
                break;
            }
            const std::shared_ptr<const TOracleHelpIndexPage> index = IndexPage(page);
            // A page without links counts as not read, which is what the message further down
            // relies on.
            if (!index->Links.isEmpty()) {
                ++pagesRead;
            }
            lines += OracleHelpKeywordLines(*index, Keyword, WholeWord, seen);
        }
    }
    if (lines.isEmpty()) {
        // Say why nothing was found when it is not the pages' answer: no pages to search, or
        // none that could be read (no network, a moved page).
        QString reason;
        if (keywordPages.isEmpty()) {
            reason = tr("The documentation catalogue has no keyword index pages for Oracle "
                        "version %1.")
                         .arg(FCurrentOracleHelpVersion->Version());
        } else if (pagesRead == 0 && !FStopRequested) {
            reason = tr("None of the keyword index pages of Oracle version %1 could be read.")
                         .arg(FCurrentOracleHelpVersion->Version());
        }
        const QString message = "Help not found for: " + Keyword;
        throw EOracleHelpNotFound(
            (reason.isEmpty() ? message : message + QStringLiteral("\n\n") + reason).toStdString());
    }
    // The hits become an ordinary local page, so history, reload and links work as for other
    // documents.
    const QString file = CreateTempFileName(QStringLiteral(".htm"));
    if (file.isEmpty()) {
        throw EOracleHelpNotFound(("Help not found for: " + Keyword).toStdString());
    }
    FTempFiles.append(file);
    QFile out(file);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(OracleHelpResultsPage(Keyword, lines).toUtf8());
        out.close();
    }
    // FDownloading is still set here, as the guard runs only on return. The ".htm" address goes
    // straight to the browser; DownloadAndOpen would refuse it at this point.
    OpenDocument(file);
}

void TfrmOracleHelp::BrowserLoadFinished(bool Ok)
{
    (void)Ok;
    NoteBrowserAddress(FBrowser->Address());
    UpdateActions();
}

void TfrmOracleHelp::NoteBrowserAddress(const QUrl &Address)
{
    // The address is taken when a page shows, not only when a load finishes: when a page is
    // asked for while the one before is still coming (a keyword search right after Home), the
    // browser may report a single finished load, at a moment its address is still the earlier
    // page, and then show the later one without another.
    if (Address.isValid() && Address.scheme() != QLatin1String("about")) {
        FCurrentFile = HelpAddressText(Address);
    }
}

void TfrmOracleHelp::SaveSettings()
{
    OracleHelpMgr()->SaveOracleHelpSettings(QString());
}

void TfrmOracleHelp::AddToBookmarks()
{
    if (FCurrentOracleHelpVersion == nullptr) {
        return;
    }
    TfrmAddBookmark dialog(this);
    dialog.FOracleHelpVersion = FCurrentOracleHelpVersion;
    dialog.FBookmarkName = FBrowser->Title();
    if (HelpRunDialog(&dialog) != QDialog::Accepted) {
        return;
    }
    // The path is stored without the part it shares with the location; OpenBookmark puts the two
    // together again.
    FCurrentOracleHelpVersion->AddBookmark(dialog.GetCategory(), dialog.GetBookmarkName(),
                                           RemoveCommonPathPrefix(FHelpLocationUrl, FCurrentFile));
    RebuildMenus();
    SaveSettings();
}

// Changes reach the version only after the dialog is accepted, and are then saved and shown in the
// menu; cancelling leaves everything as it was.
void TfrmOracleHelp::OrganizeBookmarks()
{
    if (FCurrentOracleHelpVersion == nullptr) {
        return;
    }
    TfrmOrganizeBookmarks dialog(this);
    dialog.FOracleHelpVersion = FCurrentOracleHelpVersion;
    if (HelpRunDialog(&dialog) != QDialog::Accepted) {
        return;
    }
    dialog.SaveBookmarksToInternalStructure();
    SaveSettings();
    RebuildMenus();
}

void TfrmOracleHelp::SetDefaultVersion()
{
    if (FCurrentOracleHelpVersion == nullptr) {
        return;
    }
    TOracleHelpManager *manager = OracleHelpMgr();
    // Clearing the mark on every version first keeps a single default. DetectVersion falls back on
    // it when no version matches the server.
    for (int i = 0; i < manager->Count(); ++i) {
        manager->GetOracleHelpVersion(i)->SetDefaultVersion(false);
    }
    FCurrentOracleHelpVersion->SetDefaultVersion(true);
    SaveSettings();
}

// Changing a window flag makes Qt hide a visible window, so it has to be shown again.
void TfrmOracleHelp::ApplyStayOnTop(bool OnTop)
{
    const bool wasVisible = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, OnTop);
    if (wasVisible) {
        show();
    }
}

void TfrmOracleHelp::StayOnTopClicked()
{
    const bool onTop = chkStayOnTop->isChecked();
    // Hidden beforehand, the window is not shown by ApplyStayOnTop but once, below. The box is
    // read before that, since showEvent sets it from the window's flags.
    hide();
    ApplyStayOnTop(onTop);
    show();
    if (ConfigManager && ConfigManager->Interfac()) {
        ConfigManager->Interfac()->OracleHelpWindowStayOnTop = onTop;
    }
}

void TfrmOracleHelp::ShowApplicationHint(const QString &Hint)
{
    // Qt sends an empty tip when the pointer leaves an action. Ignoring it keeps the last text,
    // for example the name of a saved file, readable.
    if (!Hint.isEmpty()) {
        lblFileName->setText(Hint);
    }
}

bool TfrmOracleHelp::event(QEvent *e)
{
    // Tips of hovered actions arrive here as events; they go to the label at the bottom and are
    // consumed.
    if (e->type() == QEvent::StatusTip) {
        ShowApplicationHint(static_cast<QStatusTipEvent *>(e)->tip());
        return true;
    }
    return TfrmBasicStandalone::event(e);
}

void TfrmOracleHelp::showEvent(QShowEvent *e)
{
    TfrmBasicStandalone::showEvent(e);
    // An error shown meanwhile may have made the window a normal one.
    chkStayOnTop->setChecked(windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

void TfrmOracleHelp::changeEvent(QEvent *e)
{
    TfrmBasicStandalone::changeEvent(e);
    // The event comes on gaining and on losing activation; only gaining counts. A version chosen
    // by hand (index above 0) is left alone, while auto detect follows a connection changed in the
    // meantime.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() &&
        cbxVersion->currentIndex() <= 0) {
        DetectVersion();
    }
}

void TfrmOracleHelp::closeEvent(QCloseEvent *e)
{
    if (FDownloading) {
        e->ignore();
        return;
    }
    TfrmBasicStandalone::closeEvent(e);
}

// Ends the window for good: it closes the find dialogs, removes the temporary files and schedules
// its own deletion. Copies of PDFs opened from here are among those files, so they last only as
// long as the window.
void TfrmOracleHelp::reject()
{
    if (FDownloading) {
        return;
    }
    dlgFindError->close();
    dlgFindInFiles->close();
    for (const QString &file : std::as_const(FTempFiles)) {
        QFile::remove(file);
    }
    FTempFiles.clear();
    // Cleared now and not only on deletion, so that a help request arriving before then gets a new
    // window instead of this closing one.
    if (HelpSingleInstance().data() == this) {
        HelpSingleInstance() = nullptr;
    }
    TfrmBasicStandalone::reject();
    deleteLater();
}

namespace
{

// Reuses the open window or creates one, then brings it to the front; a minimized window is
// restored first, as show() alone would leave it minimized.
TfrmOracleHelp *HelpOpenWindow(QWidget *MainWindow, bool *Created)
{
    TfrmOracleHelp *window = TfrmOracleHelp::Instance();
    *Created = window == nullptr;
    if (window == nullptr) {
        window = new TfrmOracleHelp(MainWindow);
    }
    window->show();
    if (window->isMinimized()) {
        window->showNormal();
    }
    window->raise();
    window->activateWindow();
    return window;
}

// Opens the window and runs the request on it. If the request throws, the window is closed, even
// if it was open before, and the exception goes on to the caller.
template <class F> void WithHelpWindow(QWidget *MainWindow, F Request)
{
    bool created = false;
    QPointer<TfrmOracleHelp> window = HelpOpenWindow(MainWindow, &created);
    try {
        Request(window.data());
    } catch (...) {
        // The request may have run event loops in which the window was destroyed. A failed search
        // has already ended its busy state during unwinding, so reject() does not refuse here.
        if (window) {
            window->reject();
        }
        throw;
    }
}

} // namespace

void ShowOracleHelpHome(QWidget *MainWindow)
{
    WithHelpWindow(MainWindow, [](TfrmOracleHelp *Window) {
        // Handles the pending show and activation events first, so that a version detection they
        // cause comes before the home page is loaded.
        QCoreApplication::processEvents();
        Window->LoadHelp_Home();
    });
}

void ShowOracleHelpForError(QWidget *MainWindow, const QString &ErrorCode)
{
    WithHelpWindow(MainWindow,
                   [&](TfrmOracleHelp *Window) { Window->LoadHelp_OracleError(ErrorCode); });
}

// A blank keyword opens the home page; any other is searched as a whole word, and
// EOracleHelpNotFound reaches the caller if there are no hits.
void ShowOracleHelpForKeyword(QWidget *MainWindow, const QString &Keyword)
{
    WithHelpWindow(MainWindow, [&](TfrmOracleHelp *Window) {
        if (Keyword.trimmed().isEmpty()) {
            Window->LoadHelp_Home();
        } else {
            Window->LoadHelp_Keyword(Keyword, true);
        }
    });
}
