#pragma once

#include "browser/SessionManagerData.h"
#include "core/ModulePanel.h"

#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSlider;
class QSpinBox;
class QSplitter;
class QTabWidget;
class QToolBar;
class QTreeView;
class TActionList;
class TfreBasicSqlViewer;
class TfreBrowserGrid;
class TMonitorTimer;

// "Session manager": the sessions of the instance behind the connection with the details of the
// selected one, all locks, the alerts this window registered and the shared SQL area. From here
// a session is killed or disconnected and its SQL trace switched on or off.
class TfrePanelSessionManager : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    enum TMainPage { mpSessions, mpLocks, mpAlerts, mpSQLArea };
    enum TSessionPage {
        spInfo,
        spCurrentStatement,
        spOpenCursors,
        spSessionIO,
        spLocks,
        spAccess,
        spLongOperations,
        spSessionEvents,
        spStatistics
    };

    TfrePanelSessionManager(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelSessionManager() override;

    QString GetPanelModuleName() const override { return QStringLiteral("Session manager"); }
    void SetConnection(TConnID Value) override;

    // Reloads the active main page (the Refresh action).
    void RefreshPage();
    // The record of the selected session row, null without one.
    std::shared_ptr<const TSessionData> SelectedSession() const;
    TSessionListModel *SessionModel() const { return FSessionModel; }
    TMonitorTimer *Timer() const { return tmrRefresh; }
    void UpdateActions();
    // The statement of a hash value as the server keeps it, line breaks restored.
    QString StatementText(const QString &HashValue);
    // The same, formatted.
    QString FullStatement(const QString &HashValue);

    QTabWidget *pcMain = nullptr;    // child
    QTabWidget *pcSession = nullptr; // child
    QLineEdit *edtFilter = nullptr;  // child
    QPushButton *btnClearFilter = nullptr;
    QTreeView *lvSessions = nullptr;
    QSplitter *splSessions = nullptr;
    // Info page
    QLabel *lblClientInfo = nullptr;
    QLabel *lblModule = nullptr;
    QLabel *lblAction = nullptr;
    QLabel *lblStatus = nullptr;
    QLabel *lblDBUser = nullptr;
    QLabel *lblOSUser = nullptr;
    QLabel *lblMachine = nullptr;
    QLabel *lblProgram = nullptr;
    QLabel *lblLogonTime = nullptr;
    QLabel *lblLastActivity = nullptr;
    QLabel *lblSID = nullptr;
    QLabel *lblSerial = nullptr;
    QLabel *lblSQLHashValue = nullptr;
    QTreeView *lvBanners = nullptr;
    // Current statement page
    TfreBasicSqlViewer *svrStatement = nullptr;
    // Open cursors page
    QTreeView *lvOpenCursors = nullptr;
    // Session I/O page
    QLabel *lblPhysicalReads = nullptr;
    QLabel *lblBlockGets = nullptr;
    QLabel *lblConsistentGets = nullptr;
    QLabel *lblBlockChanges = nullptr;
    QLabel *lblConsistentChanges = nullptr;
    // Locks page of the session
    QTreeView *lvSessionLocks = nullptr;
    QLabel *lblSessionObject1 = nullptr;
    QLabel *lblSessionObject2 = nullptr;
    QTreeView *lvAccess = nullptr;
    QTreeView *lvLongOps = nullptr;
    QTreeView *lvEvents = nullptr;
    QTreeView *lvStatistics = nullptr;
    QCheckBox *chkHideEmptyValues = nullptr;
    // Below the pages
    QLabel *lblTotalSessions = nullptr;
    QCheckBox *chkAutoRefresh = nullptr;
    QSlider *tbrRefresh = nullptr;
    QLabel *lblLastRefresh = nullptr;
    QCheckBox *chkShowAllSessions = nullptr;
    // Locks main page
    QCheckBox *chkOnlyBlocking = nullptr;
    QTreeView *lvLocks = nullptr;
    QLabel *lblObject1 = nullptr;
    QLabel *lblObject2 = nullptr;
    // Alerts page
    QComboBox *cbxAlertName = nullptr;
    QPushButton *btnRegister = nullptr;
    QPushButton *btnSignal = nullptr;
    QPushButton *btnRemove = nullptr;
    QPushButton *btnRemoveAll = nullptr;
    QTreeView *lvwAlerts = nullptr;
    // SQL area page
    QSpinBox *spnMinAge = nullptr;
    QSpinBox *spnMaxAge = nullptr;
    QPushButton *btnReload = nullptr;
    TfreBrowserGrid *bgSQLArea = nullptr;

    QToolBar *tbrSessions = nullptr;
    TActionList *alSessions = nullptr;
    QAction *acRefresh = nullptr;
    QAction *acKillSession = nullptr;
    QAction *acDisconnectSession = nullptr;
    QAction *acTraceOn = nullptr;
    QAction *acTraceOff = nullptr;
    QAction *acCopyToClipboard = nullptr;
    QAction *acShowStatement = nullptr;
    QMenu *pmuSessions = nullptr;
    QMenu *pmuOpenCursors = nullptr;

    TMonitorTimer *tmrRefresh = nullptr;

    // The models of the lists (the session list's is SessionModel).
    TMonitorListModel *FBannerModel = nullptr;
    TMonitorListModel *FCursorModel = nullptr;
    TMonitorListModel *FSessionLockModel = nullptr;
    TMonitorListModel *FAccessModel = nullptr;
    TMonitorListModel *FLongOpsModel = nullptr;
    TMonitorListModel *FEventModel = nullptr;
    TMonitorListModel *FStatisticsModel = nullptr;
    TMonitorListModel *FLockModel = nullptr;
    TMonitorListModel *FAlertModel = nullptr;

private:
    void BuildActions();
    void BuildLayout();
    QWidget *BuildSessionsPage();
    QWidget *BuildLocksPage();
    QWidget *BuildAlertsPage();
    QWidget *BuildSQLAreaPage();
    QTreeView *MakeList(QWidget *Parent, const QString &Name, TMonitorListModel *Model);
    QLabel *MakeValueLabel(QWidget *Parent, const QString &Name);

    void TimerTick();
    void LoadSessions();
    void FillSessionList();
    void SessionSelected();
    void LoadSessionPage(const TSessionData &Session);
    void LoadAllLocks();
    void DescribeLockedObject(const QString &Id, QLabel *Label);
    void LockRowSelected(QTreeView *List, QLabel *Object1, QLabel *Object2);
    void ShowStatementOfRow(QTreeView *List, int HashColumn, bool Clipboard);
    void ShowSource(const QString &Statement);
    void KillOrDisconnect(bool Kill);
    void SetTrace(bool On);
    void AlertRegister();
    void AlertSignal();
    void AlertRemove();
    void AlertRemoveAll();
    void PollAlerts();
    void ReloadSQLArea();
    void WriteAutoRefreshCaption();
    void TrackBarChange(int Position);
    void ApplyAutoRefresh();
    // Runs Body; an error is shown, as the application shows the errors of its event loop.
    void Guarded(const std::function<void()> &Body);

    TSessionListModel *FSessionModel = nullptr;
    QList<QTreeView *> FLists;
    // The session selected before the rows were rebuilt.
    QString FKeptSID;
    QString FKeptSerial;
};

void RegisterSessionManagerPanel();
