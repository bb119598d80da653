#pragma once

// The window in which the user reads Oracle's documentation in the version that matches the
// connected server (or one chosen by hand, or the default version).

#include "core/BasicForms.h"

#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <stdexcept>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QMenuBar;
class QProgressBar;
class QToolBar;
class TDownloader;
class THelpBrowser;
class TOracleHelpVersion;
class TfrmOracleHelpFind;
struct TOracleHelpIndexPage;

// A keyword the documentation has no page for.
class EOracleHelpNotFound : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class TfrmOracleHelp : public TfrmBasicStandalone
{
    Q_OBJECT
public:
    explicit TfrmOracleHelp(QWidget *owner = nullptr);
    ~TfrmOracleHelp() override;

    // The one window, null while there is none.
    static TfrmOracleHelp *Instance();

    void LoadHelp_Home();
    void LoadHelp_Errors();
    void LoadHelp_OracleError(const QString &ErrorCode);
    // Raises EOracleHelpNotFound when no index page lists the keyword.
    void LoadHelp_Keyword(const QString &Keyword, bool WholeWord);

    TOracleHelpVersion *CurrentVersion() const { return FCurrentOracleHelpVersion; }
    QString HelpLocationUrl() const { return FHelpLocationUrl; }
    QString CurrentFile() const { return FCurrentFile; }
    QStringList TempFiles() const { return FTempFiles; }
    bool IsDownloading() const { return FDownloading; }
    THelpBrowser *Browser() const { return FBrowser.get(); }
    QString GetErrorUrl(const QString &ErrorCode) const;
    // Closes and frees the window, unless a download runs.
    void reject() override;

    // Where a downloaded document and a mail link go: the desktop, or what a test installs.
    static void SetDesktopOpener(std::function<void(const QUrl &)> Opener);
    // The largest document the window downloads (512 MB unless set).
    static void SetDownloadLimit(qint64 Bytes);
    // The dialogs of the bookmarks actions and of downloads, run modally; a test replaces them.
    using TDialogRunner = std::function<int(QDialog *Dialog)>;
    static void SetDialogRunner(TDialogRunner Runner);

    QAction *acFilePrev = nullptr;
    QAction *acFileNext = nullptr;
    QAction *acFileReload = nullptr;
    QAction *acFileStop = nullptr;
    QAction *acOpenHome = nullptr;
    QAction *acOpenError = nullptr;
    QAction *acViewImages = nullptr;
    QAction *acFindError = nullptr;
    QAction *acFindInFiles = nullptr;
    QAction *acAddToBookmarks = nullptr;
    QAction *acOrganizeBookmarks = nullptr;
    QAction *acSetDefaultVersion = nullptr;
    QAction *acClose = nullptr;

    QMenuBar *mnuMain = nullptr;
    QMenu *mnuFile = nullptr;
    QMenu *mnuLocations = nullptr;
    QMenu *mnuSearch = nullptr;
    QMenu *mnuBookmarks = nullptr;
    QToolBar *tbrMain = nullptr;
    QLineEdit *edtUrl = nullptr;
    QLabel *lblVersion = nullptr;
    QComboBox *cbxVersion = nullptr;
    QCheckBox *chkStayOnTop = nullptr;
    QLabel *lblFileName = nullptr;
    QWidget *pnlProgress = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btnClose = nullptr;
    TfrmOracleHelpFind *dlgFindError = nullptr;
    TfrmOracleHelpFind *dlgFindInFiles = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    void CreateActions();
    void CreateControls();
    void InitVersions();
    void DetectVersion();
    void RebuildMenus();
    void OpenDocument(const QString &Address);
    // A document the browser does not show (a PDF, a file a page offers): after the user's
    // answer, a PDF is opened on the desktop from a temporary file, any file can be saved.
    void DownloadAndOpen(const QString &Address);
    // Url streamed into FileName within the download limit, with progress; Done runs when it is
    // complete, a failure is shown.
    void FetchDocument(const QUrl &Url, const QString &FileName, const QString &Name,
                       std::function<void(const QString &)> Done);
    void OpenBookmark(const QString &Path);
    void SelectLocation(const QString &Location);
    void ShowApplicationHint(const QString &Hint);
    void UpdateActions();
    void VersionChosen(int Index);
    void AddToBookmarks();
    void OrganizeBookmarks();
    void SetDefaultVersion();
    void StayOnTopClicked();
    void ApplyStayOnTop(bool OnTop);
    void BrowserLoadFinished(bool Ok);
    void NoteBrowserAddress(const QUrl &Address);
    void SaveSettings();
    // The keyword index page at Address, read once per window.
    // Shared: a page read while Stop was asked for is not kept, and lives only with its reader.
    std::shared_ptr<const TOracleHelpIndexPage> IndexPage(const QString &Address);

    std::unique_ptr<THelpBrowser> FBrowser;
    TOracleHelpVersion *FCurrentOracleHelpVersion = nullptr; // not owned
    QString FHelpLocationUrl;
    QString FCurrentFile;
    bool FNavigating = false; // inside the browser's Navigate
    QString FLastErrorCode;
    QString FLastSearchText;
    QStringList FTempFiles;
    bool FDownloading = false; // a download or a keyword search runs
    bool FStopRequested = false;
    TDownloader *FDownloader = nullptr;
    QHash<QString, std::shared_ptr<TOracleHelpIndexPage>> FIndexPages;
    bool FHintRouted = false;
};

// The entries the program uses. Each makes the window when there is none and shows it; when
// the asked page fails the window is freed and the error passes on.
void ShowOracleHelpHome(QWidget *MainWindow);
void ShowOracleHelpForError(QWidget *MainWindow, const QString &ErrorCode);
void ShowOracleHelpForKeyword(QWidget *MainWindow, const QString &Keyword);
