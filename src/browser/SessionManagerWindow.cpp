#include "browser/SessionManagerWindow.h"

#include "browser/BrowserFamily.h"
#include "browser/SessionManagerTimer.h"
#include "browser/SourceViewerWindow.h"
#include "core/Application.h"
#include "core/BasicForms.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "language/BasicSqlViewer.h"
#include "language/FormatSQLMgr.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/DynViewQueries.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandPackageCalls.h"
#include "results/ResultGrid.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

namespace
{

QAction *SessionAction(QObject *Owner, TActionList *List, const char *Name, const QString &Caption,
                       const QString &Hint)
{
    auto *action = new QAction(Caption, Owner);
    action->setObjectName(QString::fromLatin1(Name));
    action->setToolTip(Hint);
    action->setStatusTip(Hint);
    List->AddAction(action);
    return action;
}

// The text of a date-time field in the window's format.
QString FieldDateText(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field && !field->IsNull() ? SessionDateTimeText(field->AsDateTime()) : QString();
}

QDateTime FieldDate(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field && !field->IsNull() ? field->AsDateTime() : QDateTime();
}

// The rows of a dataset, each the texts of Fields (a field's text made by Format when given).
QList<TMonitorRow> ReadRows(TBrenvoDataset &Dataset, const QStringList &Fields,
                            const std::function<bool(TBrenvoDataset &, TMonitorRow &)> &Make = {})
{
    QList<TMonitorRow> rows;
    while (!Dataset.Eof()) {
        TMonitorRow row;
        for (const QString &f : Fields) {
            row.Texts.append(BrowserFieldText(Dataset, f));
        }
        if (!Make || Make(Dataset, row)) {
            rows.append(row);
        }
        Dataset.Next();
    }
    return rows;
}

} // namespace

TfrePanelSessionManager::TfrePanelSessionManager(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelSessionManager"));
    tmrRefresh = new TMonitorTimer(this);
    tmrRefresh->setObjectName(QStringLiteral("tmrRefresh"));
    tmrRefresh->SetInterval(5000);
    tmrRefresh->OnTimer = [this] { TimerTick(); };
    BuildActions();
    BuildLayout();
    pcMain->setCurrentIndex(mpSessions);
    pcSession->setCurrentIndex(spInfo);
    // The value labels start empty; their captions stand beside them.
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->objectName().startsWith(QLatin1String("lbl")) && label != lblTotalSessions) {
            label->clear();
        }
    }
    lblTotalSessions->setText(QStringLiteral("Total number of sessions: %1").arg(0));
    lblLastRefresh->hide();
    StyleComponents();
    UpdateActions();
}

TfrePanelSessionManager::~TfrePanelSessionManager()
{
    SetDestroying();
    tmrRefresh->SetEnabled(false);
    tmrRefresh->OnTimer = nullptr;
    if (bgSQLArea) {
        bgSQLArea->FreeDataset();
    }
}

void TfrePanelSessionManager::BuildActions()
{
    alSessions = new TActionList(this);
    alSessions->setObjectName(QStringLiteral("alSessions"));
    acRefresh = SessionAction(this, alSessions, "acRefresh", QStringLiteral("Refresh"),
                              QStringLiteral("Refresh"));
    acKillSession = SessionAction(this, alSessions, "acKillSession", QStringLiteral("Kill session"),
                                  QStringLiteral("Kill the selected session"));
    acDisconnectSession =
        SessionAction(this, alSessions, "acDisconnectSession", QStringLiteral("Disconnect session"),
                      QStringLiteral("Disconnect session"));
    acTraceOn = SessionAction(this, alSessions, "acTraceOn", QStringLiteral("Trace &on"),
                              QStringLiteral("Turn SQL trace on for the selected session"));
    acTraceOff = SessionAction(this, alSessions, "acTraceOff", QStringLiteral("Trace o&ff"),
                               QStringLiteral("Turn SQL trace off for the selected session"));
    acCopyToClipboard =
        SessionAction(this, alSessions, "acCopyToClipboard", QStringLiteral("Copy to clipboard ..."),
                      QStringLiteral("Copy the selected statement to the clipboard"));
    acShowStatement = SessionAction(this, alSessions, "acShowStatement",
                                    QStringLiteral("Show statement ..."),
                                    QStringLiteral("Show statement ..."));
    connect(acRefresh, &QAction::triggered, this, [this] { Guarded([this] { RefreshPage(); }); });
    connect(acKillSession, &QAction::triggered, this, [this] { KillOrDisconnect(true); });
    connect(acDisconnectSession, &QAction::triggered, this, [this] { KillOrDisconnect(false); });
    connect(acTraceOn, &QAction::triggered, this, [this] { SetTrace(true); });
    connect(acTraceOff, &QAction::triggered, this, [this] { SetTrace(false); });
    connect(acCopyToClipboard, &QAction::triggered, this,
            [this] { ShowStatementOfRow(lvOpenCursors, 1, true); });
    connect(acShowStatement, &QAction::triggered, this,
            [this] { ShowStatementOfRow(lvOpenCursors, 1, false); });
}

QTreeView *TfrePanelSessionManager::MakeList(QWidget *Parent, const QString &Name,
                                            TMonitorListModel *Model)
{
    auto *list = new QTreeView(Parent);
    list->setObjectName(Name);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setAllColumnsShowFocus(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (Model) {
        Model->setParent(list);
        list->setModel(Model);
    }
    // A click on a heading sorts by that column; the rows keep their load order until then.
    list->header()->setSortIndicatorShown(true);
    list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    list->setSortingEnabled(true);
    FLists.append(list);
    return list;
}

QLabel *TfrePanelSessionManager::MakeValueLabel(QWidget *Parent, const QString &Name)
{
    auto *label = new QLabel(Parent);
    label->setObjectName(Name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

void TfrePanelSessionManager::BuildLayout()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    tbrSessions = new QToolBar(this);
    tbrSessions->setObjectName(QStringLiteral("tbrSessions"));
    tbrSessions->addAction(acRefresh);
    tbrSessions->addSeparator();
    tbrSessions->addAction(acKillSession);
    tbrSessions->addSeparator();
    tbrSessions->addAction(acTraceOn);
    tbrSessions->addAction(acTraceOff);
    tbrSessions->addAction(acDisconnectSession);
    layout->addWidget(tbrSessions);

    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    pcMain->addTab(BuildSessionsPage(), QStringLiteral("Sessions"));
    pcMain->addTab(BuildLocksPage(), QStringLiteral("Locks"));
    pcMain->addTab(BuildAlertsPage(), QStringLiteral("Alerts"));
    pcMain->addTab(BuildSQLAreaPage(), QStringLiteral("SQL area"));
    layout->addWidget(pcMain, 1);

    auto *bottom = new QHBoxLayout();
    bottom->setContentsMargins(4, 0, 4, 4);
    lblTotalSessions = new QLabel(this);
    lblTotalSessions->setObjectName(QStringLiteral("lblTotalSessions"));
    bottom->addWidget(lblTotalSessions);
    bottom->addStretch(1);
    chkAutoRefresh = new QCheckBox(this);
    chkAutoRefresh->setObjectName(QStringLiteral("chkAutoRefresh"));
    bottom->addWidget(chkAutoRefresh);
    tbrRefresh = new QSlider(Qt::Horizontal, this);
    tbrRefresh->setObjectName(QStringLiteral("tbrRefresh"));
    tbrRefresh->setRange(1, 300);
    tbrRefresh->setFixedWidth(160);
    bottom->addWidget(tbrRefresh);
    lblLastRefresh = new QLabel(this);
    lblLastRefresh->setObjectName(QStringLiteral("lblLastRefresh"));
    bottom->addWidget(lblLastRefresh);
    chkShowAllSessions = new QCheckBox(QStringLiteral("Show all sessions"), this);
    chkShowAllSessions->setObjectName(QStringLiteral("chkShowAllSessions"));
    bottom->addWidget(chkShowAllSessions);
    layout->addLayout(bottom);
    WriteAutoRefreshCaption();

    connect(pcMain, &QTabWidget::currentChanged, this, [this] {
        UpdateActions();
        Guarded([this] { RefreshPage(); });
    });
    connect(chkShowAllSessions, &QCheckBox::clicked, this,
            [this] { Guarded([this] { RefreshPage(); }); });
    connect(chkAutoRefresh, &QCheckBox::toggled, this, [this] { ApplyAutoRefresh(); });
    connect(tbrRefresh, &QSlider::valueChanged, this, &TfrePanelSessionManager::TrackBarChange);
}

QWidget *TfrePanelSessionManager::BuildSessionsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSessions"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *filterRow = new QHBoxLayout();
    edtFilter = new QLineEdit(page);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setPlaceholderText(QStringLiteral("Filter sessions by user ..."));
    filterRow->addWidget(edtFilter, 1);
    btnClearFilter = new QPushButton(QStringLiteral(" X"), page);
    btnClearFilter->setObjectName(QStringLiteral("btnClearFilter"));
    btnClearFilter->setToolTip(QStringLiteral("Clear filter"));
    btnClearFilter->setFixedWidth(28);
    filterRow->addWidget(btnClearFilter);
    layout->addLayout(filterRow);

    splSessions = new QSplitter(Qt::Vertical, page);
    splSessions->setObjectName(QStringLiteral("splSessions"));
    FSessionModel = new TSessionListModel(this);
    lvSessions = MakeList(splSessions, QStringLiteral("lvSessions"), nullptr);
    lvSessions->setModel(FSessionModel);
    lvSessions->setContextMenuPolicy(Qt::CustomContextMenu);
    pmuSessions = new QMenu(lvSessions);
    pmuSessions->setObjectName(QStringLiteral("pmuSessions"));
    pmuSessions->addAction(acTraceOff);
    pmuSessions->addAction(acTraceOn);
    pmuSessions->addSeparator();
    pmuSessions->addAction(acKillSession);
    pmuSessions->addAction(acDisconnectSession);
    pmuSessions->addSeparator();
    pmuSessions->addAction(acRefresh);
    connect(lvSessions, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        UpdateActions();
        pmuSessions->popup(lvSessions->viewport()->mapToGlobal(p));
    });
    splSessions->addWidget(lvSessions);

    pcSession = new QTabWidget(splSessions);
    pcSession->setObjectName(QStringLiteral("pcSession"));
    // Info
    {
        auto *info = new QWidget(pcSession);
        auto *infoLayout = new QHBoxLayout(info);
        auto *appInfo = new QGroupBox(QStringLiteral("DBMS_APPLICATION_INFO"), info);
        auto *appForm = new QFormLayout(appInfo);
        lblClientInfo = MakeValueLabel(appInfo, QStringLiteral("lblClientInfo"));
        lblModule = MakeValueLabel(appInfo, QStringLiteral("lblModule"));
        lblAction = MakeValueLabel(appInfo, QStringLiteral("lblAction"));
        appForm->addRow(QStringLiteral("Client info"), lblClientInfo);
        appForm->addRow(QStringLiteral("Module"), lblModule);
        appForm->addRow(QStringLiteral("Action"), lblAction);
        auto *left = new QVBoxLayout();
        left->addWidget(appInfo);
        auto *form = new QFormLayout();
        lblStatus = MakeValueLabel(info, QStringLiteral("lblStatus"));
        lblDBUser = MakeValueLabel(info, QStringLiteral("lblDBUser"));
        lblOSUser = MakeValueLabel(info, QStringLiteral("lblOSUser"));
        lblMachine = MakeValueLabel(info, QStringLiteral("lblMachine"));
        lblProgram = MakeValueLabel(info, QStringLiteral("lblProgram"));
        lblLogonTime = MakeValueLabel(info, QStringLiteral("lblLogonTime"));
        lblLastActivity = MakeValueLabel(info, QStringLiteral("lblLastActivity"));
        lblSID = MakeValueLabel(info, QStringLiteral("lblSID"));
        lblSerial = MakeValueLabel(info, QStringLiteral("lblSerial"));
        lblSQLHashValue = MakeValueLabel(info, QStringLiteral("lblSQLHashValue"));
        form->addRow(QStringLiteral("Status"), lblStatus);
        form->addRow(QStringLiteral("DB user"), lblDBUser);
        form->addRow(QStringLiteral("OS user"), lblOSUser);
        form->addRow(QStringLiteral("Machine"), lblMachine);
        form->addRow(QStringLiteral("Program"), lblProgram);
        form->addRow(QStringLiteral("Logon time"), lblLogonTime);
        form->addRow(QStringLiteral("Last activity"), lblLastActivity);
        form->addRow(QStringLiteral("SID"), lblSID);
        form->addRow(QStringLiteral("Serial #"), lblSerial);
        form->addRow(QStringLiteral("SQL hash value"), lblSQLHashValue);
        left->addLayout(form);
        left->addStretch(1);
        infoLayout->addLayout(left);
        FBannerModel = new TMonitorListModel({QStringLiteral("Network service banners")});
        // The banner list takes the rest of the page's width.
        lvBanners = MakeList(info, QStringLiteral("lvBanners"), FBannerModel);
        infoLayout->addWidget(lvBanners, 1);
        pcSession->addTab(info, QStringLiteral("Info"));
    }
    // Current statement
    svrStatement = new TfreBasicSqlViewer(pcSession);
    svrStatement->setObjectName(QStringLiteral("svrStatement"));
    pcSession->addTab(svrStatement, QStringLiteral("Current statement"));
    // Open cursors
    FCursorModel = new TMonitorListModel({QStringLiteral("SQL statement")});
    lvOpenCursors = MakeList(pcSession, QStringLiteral("lvOpenCursors"), FCursorModel);
    lvOpenCursors->setContextMenuPolicy(Qt::CustomContextMenu);
    pmuOpenCursors = new QMenu(lvOpenCursors);
    pmuOpenCursors->setObjectName(QStringLiteral("pmuOpenCursors"));
    pmuOpenCursors->addAction(acCopyToClipboard);
    pmuOpenCursors->addAction(acShowStatement);
    connect(lvOpenCursors, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        pmuOpenCursors->popup(lvOpenCursors->viewport()->mapToGlobal(p));
    });
    connect(lvOpenCursors, &QTreeView::doubleClicked, this,
            [this] { ShowStatementOfRow(lvOpenCursors, 1, false); });
    pcSession->addTab(lvOpenCursors, QStringLiteral("Open cursors"));
    // Session I/O
    {
        auto *io = new QWidget(pcSession);
        auto *form = new QFormLayout(io);
        lblPhysicalReads = MakeValueLabel(io, QStringLiteral("lblPhysicalReads"));
        lblBlockGets = MakeValueLabel(io, QStringLiteral("lblBlockGets"));
        lblConsistentGets = MakeValueLabel(io, QStringLiteral("lblConsistentGets"));
        lblBlockChanges = MakeValueLabel(io, QStringLiteral("lblBlockChanges"));
        lblConsistentChanges = MakeValueLabel(io, QStringLiteral("lblConsistentChanges"));
        form->addRow(QStringLiteral("Physical reads"), lblPhysicalReads);
        form->addRow(QStringLiteral("Block gets"), lblBlockGets);
        form->addRow(QStringLiteral("Consistent gets"), lblConsistentGets);
        form->addRow(QStringLiteral("Block changes"), lblBlockChanges);
        form->addRow(QStringLiteral("Consistent changes"), lblConsistentChanges);
        pcSession->addTab(io, QStringLiteral("Session I/O"));
    }
    // Locks of the session
    {
        auto *locks = new QWidget(pcSession);
        auto *v = new QVBoxLayout(locks);
        v->setContentsMargins(0, 0, 0, 0);
        FSessionLockModel = new TMonitorListModel(
            {QStringLiteral("Lock type"), QStringLiteral("Lock mode"), QStringLiteral("Request"),
             QStringLiteral("Object 1"), QStringLiteral("Object 2"), QStringLiteral("Block")});
        lvSessionLocks = MakeList(locks, QStringLiteral("lvSessionLocks"), FSessionLockModel);
        v->addWidget(lvSessionLocks, 1);
        auto *objects = new QGroupBox(QStringLiteral("Locked objects"), locks);
        auto *form = new QFormLayout(objects);
        lblSessionObject1 = MakeValueLabel(objects, QStringLiteral("lblSessionObject1"));
        lblSessionObject2 = MakeValueLabel(objects, QStringLiteral("lblSessionObject2"));
        form->addRow(QStringLiteral("Object 1"), lblSessionObject1);
        form->addRow(QStringLiteral("Object 2"), lblSessionObject2);
        v->addWidget(objects);
        connect(lvSessionLocks->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this] {
                    Guarded([this] {
                        LockRowSelected(lvSessionLocks, lblSessionObject1, lblSessionObject2);
                    });
                });
        pcSession->addTab(locks, QStringLiteral("Locks"));
    }
    FAccessModel = new TMonitorListModel(
        {QStringLiteral("Owner"), QStringLiteral("Object"), QStringLiteral("Type")});
    lvAccess = MakeList(pcSession, QStringLiteral("lvAccess"), FAccessModel);
    pcSession->addTab(lvAccess, QStringLiteral("Access"));
    FLongOpsModel = new TMonitorListModel(
        {QStringLiteral("Message"), QStringLiteral("Start time"), QStringLiteral("Last updated"),
         QStringLiteral("Elapsed seconds"), QStringLiteral("Time remaining"),
         QStringLiteral("SQL hash value")});
    lvLongOps = MakeList(pcSession, QStringLiteral("lvLongOps"), FLongOpsModel);
    connect(lvLongOps, &QTreeView::doubleClicked, this,
            [this] { ShowStatementOfRow(lvLongOps, 5, false); });
    pcSession->addTab(lvLongOps, QStringLiteral("Long operations"));
    FEventModel = new TMonitorListModel(
        {QStringLiteral("Event"), QStringLiteral("Total waits"), QStringLiteral("Total timeouts"),
         QStringLiteral("Time waited"), QStringLiteral("Average wait"),
         QStringLiteral("Max. wait")});
    lvEvents = MakeList(pcSession, QStringLiteral("lvEvents"), FEventModel);
    pcSession->addTab(lvEvents, QStringLiteral("Session events"));
    {
        auto *stats = new QWidget(pcSession);
        auto *v = new QVBoxLayout(stats);
        v->setContentsMargins(0, 0, 0, 0);
        FStatisticsModel = new TMonitorListModel({QStringLiteral("Name"), QStringLiteral("Value")});
        lvStatistics = MakeList(stats, QStringLiteral("lvStatistics"), FStatisticsModel);
        v->addWidget(lvStatistics, 1);
        chkHideEmptyValues = new QCheckBox(QStringLiteral("Hide empty values"), stats);
        chkHideEmptyValues->setObjectName(QStringLiteral("chkHideEmptyValues"));
        v->addWidget(chkHideEmptyValues);
        connect(chkHideEmptyValues, &QCheckBox::clicked, this,
                [this] { Guarded([this] { SessionSelected(); }); });
        pcSession->addTab(stats, QStringLiteral("Statistics"));
    }
    splSessions->addWidget(pcSession);
    layout->addWidget(splSessions, 1);

    connect(edtFilter, &QLineEdit::textChanged, this, [this] { FillSessionList(); });
    connect(btnClearFilter, &QPushButton::clicked, this, [this] { edtFilter->clear(); });
    // The selected session is the highlighted row, whether a click, a key or code selected it;
    // a click makes the row current before it selects it, so the selection is what counts.
    connect(lvSessions->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        UpdateActions();
        Guarded([this] { SessionSelected(); });
    });
    // A reload, a new filter or a sort rebuilds the rows: the same session (SID and serial#)
    // stays selected when it is still shown, else nothing is, so no other session takes its place.
    connect(FSessionModel, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        const auto session = SelectedSession();
        FKeptSID = session ? session->SID : QString();
        FKeptSerial = session ? session->Serial : QString();
    });
    connect(FSessionModel, &QAbstractItemModel::modelReset, this, [this] {
        const int row = FKeptSID.isEmpty() ? -1 : FSessionModel->RowOf(FKeptSID, FKeptSerial);
        FKeptSID.clear();
        FKeptSerial.clear();
        if (row >= 0) {
            lvSessions->selectionModel()->setCurrentIndex(
                FSessionModel->index(row, 0),
                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        } else {
            lvSessions->selectionModel()->clear();
        }
        UpdateActions();
    });
    connect(pcSession, &QTabWidget::currentChanged, this,
            [this] { Guarded([this] { SessionSelected(); }); });
    return page;
}

QWidget *TfrePanelSessionManager::BuildLocksPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsLocks"));
    auto *v = new QVBoxLayout(page);
    chkOnlyBlocking = new QCheckBox(QStringLiteral("Only show blocking locks"), page);
    chkOnlyBlocking->setObjectName(QStringLiteral("chkOnlyBlocking"));
    chkOnlyBlocking->setChecked(true);
    v->addWidget(chkOnlyBlocking);
    FLockModel = new TMonitorListModel(
        {QStringLiteral("DB user"), QStringLiteral("Machine"), QStringLiteral("OS user"),
         QStringLiteral("Program"), QStringLiteral("Lock type"), QStringLiteral("Lock mode"),
         QStringLiteral("Request"), QStringLiteral("Object 1"), QStringLiteral("Object 2"),
         QStringLiteral("Block")});
    lvLocks = MakeList(page, QStringLiteral("lvLocks"), FLockModel);
    v->addWidget(lvLocks, 1);
    auto *objects = new QGroupBox(QStringLiteral("Locked objects"), page);
    auto *form = new QFormLayout(objects);
    lblObject1 = MakeValueLabel(objects, QStringLiteral("lblObject1"));
    lblObject2 = MakeValueLabel(objects, QStringLiteral("lblObject2"));
    form->addRow(QStringLiteral("Object 1"), lblObject1);
    form->addRow(QStringLiteral("Object 2"), lblObject2);
    v->addWidget(objects);
    connect(chkOnlyBlocking, &QCheckBox::clicked, this,
            [this] { Guarded([this] { LoadAllLocks(); }); });
    connect(lvLocks->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] {
        Guarded([this] { LockRowSelected(lvLocks, lblObject1, lblObject2); });
    });
    return page;
}

QWidget *TfrePanelSessionManager::BuildAlertsPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsAlerts"));
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Alert name to check:"), page));
    cbxAlertName = new QComboBox(page);
    cbxAlertName->setObjectName(QStringLiteral("cbxAlertName"));
    cbxAlertName->setEditable(true);
    cbxAlertName->setInsertPolicy(QComboBox::NoInsert);
    cbxAlertName->setMinimumWidth(200);
    row->addWidget(cbxAlertName, 1);
    btnRegister = new QPushButton(QStringLiteral("&Register"), page);
    btnRegister->setObjectName(QStringLiteral("btnRegister"));
    btnSignal = new QPushButton(QStringLiteral("&Signal"), page);
    btnSignal->setObjectName(QStringLiteral("btnSignal"));
    btnRemove = new QPushButton(QStringLiteral("&Remove"), page);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemoveAll = new QPushButton(QStringLiteral("Remove &all"), page);
    btnRemoveAll->setObjectName(QStringLiteral("btnRemoveAll"));
    for (QPushButton *b : {btnRegister, btnSignal, btnRemove, btnRemoveAll}) {
        row->addWidget(b);
    }
    v->addLayout(row);
    FAlertModel = new TMonitorListModel(
        {QStringLiteral("Name"), QStringLiteral("Message"), QStringLiteral("Date/time")});
    lvwAlerts = MakeList(page, QStringLiteral("lvwAlerts"), FAlertModel);
    v->addWidget(lvwAlerts, 1);
    connect(btnRegister, &QPushButton::clicked, this, [this] { Guarded([this] { AlertRegister(); }); });
    connect(btnSignal, &QPushButton::clicked, this, [this] { Guarded([this] { AlertSignal(); }); });
    connect(btnRemove, &QPushButton::clicked, this, [this] { Guarded([this] { AlertRemove(); }); });
    connect(btnRemoveAll, &QPushButton::clicked, this,
            [this] { Guarded([this] { AlertRemoveAll(); }); });
    return page;
}

QWidget *TfrePanelSessionManager::BuildSQLAreaPage()
{
    auto *page = new QWidget(this);
    page->setObjectName(QStringLiteral("tsSQLArea"));
    auto *v = new QVBoxLayout(page);
    auto *row = new QHBoxLayout();
    row->addWidget(new QLabel(QStringLiteral("Load statements active in the period of "), page));
    spnMinAge = new QSpinBox(page);
    spnMinAge->setObjectName(QStringLiteral("spnMinAge"));
    spnMinAge->setRange(0, 365);
    spnMinAge->setValue(0);
    row->addWidget(spnMinAge);
    row->addWidget(new QLabel(QStringLiteral("days, and"), page));
    spnMaxAge = new QSpinBox(page);
    spnMaxAge->setObjectName(QStringLiteral("spnMaxAge"));
    spnMaxAge->setRange(1, 365);
    spnMaxAge->setValue(1);
    row->addWidget(spnMaxAge);
    row->addWidget(new QLabel(QStringLiteral("days ago"), page));
    btnReload = new QPushButton(QStringLiteral("Reload"), page);
    btnReload->setObjectName(QStringLiteral("btnReload"));
    row->addWidget(btnReload);
    row->addStretch(1);
    v->addLayout(row);
    bgSQLArea = new TfreBrowserGrid(page);
    bgSQLArea->setObjectName(QStringLiteral("bgSQLArea"));
    v->addWidget(bgSQLArea, 1);
    connect(btnReload, &QPushButton::clicked, this, [this] { Guarded([this] { ReloadSQLArea(); }); });
    return page;
}

void TfrePanelSessionManager::Guarded(const std::function<void()> &Body)
{
    if (IsDestroying()) {
        return;
    }
    try {
        Body();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

void TfrePanelSessionManager::SetConnection(TConnID Value)
{
    TfreBasicConnectedModulePanel::SetConnection(Value);
    svrStatement->SetConnection(Value);
    Guarded([this] { RefreshPage(); });
    WriteAutoRefreshCaption();
}

std::shared_ptr<const TSessionData> TfrePanelSessionManager::SelectedSession() const
{
    const QModelIndexList rows = lvSessions->selectionModel()->selectedRows();
    if (rows.size() != 1) {
        return nullptr;
    }
    return FSessionModel->Session(rows.first().row());
}

void TfrePanelSessionManager::UpdateActions()
{
    const auto session = SelectedSession();
    const bool onSessions = pcMain->currentIndex() == mpSessions;
    const bool other = onSessions && session && !session->ThisSession;
    acKillSession->setEnabled(other);
    acDisconnectSession->setEnabled(other);
    acTraceOn->setEnabled(onSessions && session);
    acTraceOff->setEnabled(onSessions && session);
}

void TfrePanelSessionManager::RefreshPage()
{
    tmrRefresh->SetEnabled(false);
    struct TRestore {
        TfrePanelSessionManager *Self;
        ~TRestore() { Self->ApplyAutoRefresh(); }
    } restore{this};
    if (ConnID() <= 0) {
        return;
    }
    switch (pcMain->currentIndex()) {
    case mpSessions:
        LoadSessions();
        break;
    case mpLocks:
        LoadAllLocks();
        break;
    case mpAlerts:
        PollAlerts();
        break;
    case mpSQLArea:
        if (bgSQLArea->Dataset()) {
            bgSQLArea->CloseDataset();
            bgSQLArea->ReOpenDataset();
        }
        break;
    default:
        break;
    }
}

void TfrePanelSessionManager::TimerTick()
{
    // The connection's session is busy with another window's statement: this tick is skipped;
    // the next one comes as usual.
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager || manager->CallRunningOn(ConnID())) {
        return;
    }
    Guarded([this] { RefreshPage(); });
    lblLastRefresh->setText(QStringLiteral("(last refresh at ") +
                            TMonitorTimer::Now().toString(QStringLiteral("hh:mm:ss")) +
                            QStringLiteral(")"));
}

void TfrePanelSessionManager::LoadSessions()
{
    // The new rows are read in full first; only then does the list let go of the old ones, in
    // one reset, so the list can paint at any moment of the query's wait.
    TSessionList sessions;
    {
        std::unique_ptr<TBrenvoDataset> ds = BrowserOpenQuery(
            this, ConnID(), QString(), QString(), TDDQuerySessionList::Class(),
            chkShowAllSessions->isChecked() ? QStringList{QStringLiteral("ALL")} : QStringList{});
        while (!ds->Eof()) {
            auto s = std::make_shared<TSessionData>();
            s->ThisSession = BrowserFieldText(*ds, QStringLiteral("THIS_SESSION")) == u"Y";
            s->SID = BrowserFieldText(*ds, QStringLiteral("SID"));
            s->Serial = BrowserFieldText(*ds, QStringLiteral("SERIAL#"));
            s->Status = BrowserFieldText(*ds, QStringLiteral("STATUS"));
            s->DBUser = BrowserFieldText(*ds, QStringLiteral("DBUSER"));
            s->OSUser = BrowserFieldText(*ds, QStringLiteral("OSUSER"));
            s->Machine = BrowserFieldText(*ds, QStringLiteral("MACHINE"));
            s->DBProgram = BrowserFieldText(*ds, QStringLiteral("DBPROGRAM"));
            s->LogonTime = FieldDate(*ds, QStringLiteral("LOGON_TIME"));
            s->SchemaName = BrowserFieldText(*ds, QStringLiteral("SCHEMANAME"));
            s->ClientInfo = BrowserFieldText(*ds, QStringLiteral("CLIENT_INFO"));
            s->Module = BrowserFieldText(*ds, QStringLiteral("MODULE"));
            s->Action = BrowserFieldText(*ds, QStringLiteral("ACTION"));
            s->SQLHashValue = BrowserFieldText(*ds, QStringLiteral("SQL_HASH_VALUE"));
            s->PhysicalReads = BrowserFieldText(*ds, QStringLiteral("PHYSICAL_READS"));
            s->BlockGets = BrowserFieldText(*ds, QStringLiteral("BLOCK_GETS"));
            s->ConsistentGets = BrowserFieldText(*ds, QStringLiteral("CONSISTENT_GETS"));
            s->BlockChanges = BrowserFieldText(*ds, QStringLiteral("BLOCK_CHANGES"));
            s->ConsistentChanges = BrowserFieldText(*ds, QStringLiteral("CONSISTENT_CHANGES"));
            s->LastActivity = FieldDate(*ds, QStringLiteral("LASTACTIVITY"));
            sessions.push_back(std::move(s));
            ds->Next();
        }
    }
    FSessionModel->SetSessions(std::move(sessions));
    lblTotalSessions->setText(
        QStringLiteral("Total number of sessions: %1").arg(FSessionModel->SessionCount()));
}

void TfrePanelSessionManager::FillSessionList()
{
    FSessionModel->SetFilter(edtFilter->text());
}

void TfrePanelSessionManager::SessionSelected()
{
    const auto session = SelectedSession();
    if (session) {
        LoadSessionPage(*session);
    }
}

void TfrePanelSessionManager::LoadSessionPage(const TSessionData &s)
{
    const TConnID conn = ConnID();
    switch (pcSession->currentIndex()) {
    case spInfo: {
        lblSID->setText(s.SID);
        lblSerial->setText(s.Serial);
        lblStatus->setText(s.Status);
        lblDBUser->setText(s.DBUser);
        lblOSUser->setText(s.OSUser);
        lblMachine->setText(s.Machine);
        lblProgram->setText(s.DBProgram);
        lblClientInfo->setText(s.ClientInfo);
        lblModule->setText(s.Module);
        lblAction->setText(s.Action);
        lblSQLHashValue->setText(s.SQLHashValue);
        lblLogonTime->setText(SessionDateTimeText(s.LogonTime));
        lblLastActivity->setText(SessionDateTimeText(s.LastActivity));
        FBannerModel->Clear();
        auto ds = BrowserOpenQuery(this, conn, QString(), s.SID,
                                   TDDQuerySessionConnectInfo::Class());
        FBannerModel->SetRows(ReadRows(*ds, {QStringLiteral("NETWORK_SERVICE_BANNER")}));
        break;
    }
    case spCurrentStatement:
        svrStatement->SetSource(QString(), QString(), 0);
        svrStatement->SetSource(QString(), FullStatement(s.SQLHashValue), 0);
        break;
    case spOpenCursors: {
        auto ds = BrowserOpenQuery(this, conn, QString(), QString(),
                                   TDDQueryGetOpenCursors::Class(), {s.SID});
        FCursorModel->SetRows(ReadRows(*ds, {QStringLiteral("SQL_TEXT"), QStringLiteral("HASH_VALUE")},
                                       [](TBrenvoDataset &, TMonitorRow &row) {
                                           row.Data = row.Texts.value(1);
                                           return true;
                                       }));
        break;
    }
    case spSessionIO:
        lblPhysicalReads->setText(s.PhysicalReads);
        lblBlockGets->setText(s.BlockGets);
        lblConsistentGets->setText(s.ConsistentGets);
        lblBlockChanges->setText(s.BlockChanges);
        lblConsistentChanges->setText(s.ConsistentChanges);
        break;
    case spLocks: {
        lblSessionObject1->clear();
        lblSessionObject2->clear();
        auto ds = BrowserOpenQuery(this, conn, QString(), s.SID, TDDQueryAllLocks::Class());
        FSessionLockModel->SetRows(ReadRows(
            *ds,
            {QStringLiteral("TYPE"), QStringLiteral("LMODE"), QStringLiteral("REQUEST"),
             QStringLiteral("ID1"), QStringLiteral("ID2"), QStringLiteral("BLOCK")},
            [](TBrenvoDataset &, TMonitorRow &row) {
                row.Texts[1] = LockModeName(row.Texts[1]);
                row.Texts[2] = LockModeName(row.Texts[2]);
                return true;
            }));
        break;
    }
    case spAccess: {
        auto ds = BrowserOpenQuery(this, conn, QString(), s.SID, TDDQueryAccessPerSession::Class());
        FAccessModel->SetRows(
            ReadRows(*ds, {QStringLiteral("OWNER"), QStringLiteral("OBJECT"), QStringLiteral("TYPE")}));
        break;
    }
    case spLongOperations: {
        auto ds = BrowserOpenQuery(this, conn, s.SID, s.Serial, TDDQueryLongOpsPerSession::Class());
        FLongOpsModel->SetRows(ReadRows(
            *ds,
            {QStringLiteral("MESSAGE"), QStringLiteral("START_TIME"),
             QStringLiteral("LAST_UPDATE_TIME"), QStringLiteral("ELAPSED_SECONDS"),
             QStringLiteral("TIME_REMAINING"), QStringLiteral("SQL_HASH_VALUE")},
            [](TBrenvoDataset &d, TMonitorRow &row) {
                row.Texts[1] = FieldDateText(d, QStringLiteral("START_TIME"));
                row.Texts[2] = FieldDateText(d, QStringLiteral("LAST_UPDATE_TIME"));
                return true;
            }));
        break;
    }
    case spSessionEvents: {
        auto ds = BrowserOpenQuery(this, conn, QString(), s.SID, TDDQueryEventsPerSession::Class());
        FEventModel->SetRows(ReadRows(
            *ds, {QStringLiteral("EVENT"), QStringLiteral("TOTAL_WAITS"),
                  QStringLiteral("TOTAL_TIMEOUTS"), QStringLiteral("TIME_WAITED"),
                  QStringLiteral("AVERAGE_WAIT"), QStringLiteral("MAX_WAIT")}));
        break;
    }
    case spStatistics: {
        auto ds =
            BrowserOpenQuery(this, conn, QString(), s.SID, TDDQueryStatisticsPerSession::Class());
        const bool hide = chkHideEmptyValues->isChecked();
        FStatisticsModel->SetRows(ReadRows(*ds, {QStringLiteral("NAME"), QStringLiteral("VALUE")},
                                           [hide](TBrenvoDataset &, TMonitorRow &row) {
                                               if (hide && StatisticValueEmpty(row.Texts[1])) {
                                                   return false;
                                               }
                                               row.Texts[1] = StatisticValueText(row.Texts[1]);
                                               return true;
                                           }));
        break;
    }
    default:
        break;
    }
}

void TfrePanelSessionManager::LoadAllLocks()
{
    lblObject1->clear();
    lblObject2->clear();
    auto ds = BrowserOpenQuery(
        this, ConnID(), QString(), QString(), TDDQueryAllLocks::Class(),
        chkOnlyBlocking->isChecked() ? QStringList{QStringLiteral("blocking")} : QStringList{});
    FLockModel->SetRows(ReadRows(
        *ds,
        {QStringLiteral("USERNAME"), QStringLiteral("MACHINE"), QStringLiteral("OSUSER"),
         QStringLiteral("PROGRAM"), QStringLiteral("TYPE"), QStringLiteral("LMODE"),
         QStringLiteral("REQUEST"), QStringLiteral("ID1"), QStringLiteral("ID2"),
         QStringLiteral("BLOCK")},
        [](TBrenvoDataset &, TMonitorRow &row) {
            row.Texts[5] = LockModeName(row.Texts[5]);
            row.Texts[6] = LockModeName(row.Texts[6]);
            return true;
        }));
}

void TfrePanelSessionManager::LockRowSelected(QTreeView *List, QLabel *Object1, QLabel *Object2)
{
    const QModelIndex current = List->currentIndex();
    auto *model = static_cast<TMonitorListModel *>(List->model());
    if (!current.isValid()) {
        return;
    }
    const TMonitorRow &row = model->Row(current.row());
    const int id1 = int(row.Texts.size()) - 3;
    DescribeLockedObject(row.Texts.value(id1), Object1);
    DescribeLockedObject(row.Texts.value(id1 + 1), Object2);
}

void TfrePanelSessionManager::DescribeLockedObject(const QString &Id, QLabel *Label)
{
    Label->clear();
    if (!LockIdIsObject(Id)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), QString(), Id.trimmed(),
                               TDDQueryObjectIDInfo::Class());
    if (!ds->Eof()) {
        Label->setText(LockedObjectText(Id.trimmed(), BrowserFieldText(*ds, QStringLiteral("OWNER")),
                                        BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")),
                                        BrowserFieldText(*ds, QStringLiteral("OBJECT_TYPE")),
                                        BrowserFieldText(*ds, QStringLiteral("STATUS"))));
    }
}

QString TfrePanelSessionManager::StatementText(const QString &HashValue)
{
    if (HashValue.trimmed().isEmpty()) {
        return {};
    }
    QList<QPair<QString, QString>> pieces;
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QString(), QString(),
                                   TDDQueryGetSQLText::Class(), {HashValue.trimmed()});
        while (!ds->Eof()) {
            pieces.append({BrowserFieldText(*ds, QStringLiteral("SQL_TEXT")),
                           BrowserFieldText(*ds, QStringLiteral("SQL_NEWLINES"))});
            ds->Next();
        }
    }
    return JoinStatementPieces(pieces);
}

QString TfrePanelSessionManager::FullStatement(const QString &HashValue)
{
    const QString text = StatementText(HashValue);
    if (text.isEmpty()) {
        return text;
    }
    try {
        TFormatSQLManager formatter;
        formatter.SetSQL(text);
        formatter.FormatSQL();
        return formatter.SQL();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
    return text;
}

void TfrePanelSessionManager::ShowStatementOfRow(QTreeView *List, int HashColumn, bool Clipboard)
{
    Guarded([&] {
        const QModelIndex current = List->currentIndex();
        if (!current.isValid()) {
            return;
        }
        auto *model = static_cast<TMonitorListModel *>(List->model());
        const QString statement = FullStatement(model->Row(current.row()).Texts.value(HashColumn));
        if (Clipboard) {
            QApplication::clipboard()->setText(statement);
        } else {
            ShowSource(statement);
        }
    });
}

void TfrePanelSessionManager::ShowSource(const QString &Statement)
{
    TfrmSourceViewer viewer(this);
    viewer.ShowSource(ConnID(), Statement);
}

void TfrePanelSessionManager::KillOrDisconnect(bool Kill)
{
    Guarded([&] {
        const auto session = SelectedSession();
        if (!session || session->ThisSession) {
            return;
        }
        TSQLLines sql;
        BrowserBuildStatement(ConnID(), session->SID, session->Serial,
                              Kill ? TSQLCommandKillSession::Class()
                                   : TSQLCommandDisconnectSession::Class(),
                              sql);
        // The question names the session it will end, so the answer is about that one.
        const QString question =
            (Kill ? QStringLiteral("Are you sure you want to attempt this session to be killed?")
                  : QStringLiteral("Are you sure you want to force this session to disconnect?")) +
            QStringLiteral("\n\nSID %1, serial# %2: DB user %3, OS user %4, machine %5, program %6")
                .arg(session->SID, session->Serial, session->DBUser, session->OSUser,
                     session->Machine, session->DBProgram);
        if (BrowserRunStatement(this, ConnID(), sql, question)) {
            RefreshPage();
        }
    });
}

void TfrePanelSessionManager::SetTrace(bool On)
{
    Guarded([&] {
        const auto session = SelectedSession();
        if (!session) {
            return;
        }
        TSQLLines sql;
        BrowserBuildStatement(ConnID(), session->SID, session->Serial,
                              TSQLCommandSetSqlTraceInSession::Class(), sql,
                              {On ? QStringLiteral("true") : QStringLiteral("false")});
        BrowserRunStatement(this, ConnID(), sql);
    });
}

void TfrePanelSessionManager::AlertRegister()
{
    const QString name = cbxAlertName->currentText();
    if (name.isEmpty() || cbxAlertName->findText(name, Qt::MatchExactly) >= 0) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), name, QString(), TSQLCommandAlertRegister::Class(), sql);
    BrowserRunStatement(this, ConnID(), sql);
    cbxAlertName->addItem(name);
    cbxAlertName->setCurrentText(name);
    PollAlerts();
}

void TfrePanelSessionManager::AlertSignal()
{
    const QString name = cbxAlertName->currentText();
    if (name.isEmpty()) {
        Dialogs()->Error(QStringLiteral("Please fill in a alert name first!"));
        return;
    }
    QInputDialog input(this);
    input.setObjectName(QStringLiteral("dlgSignalAlert"));
    input.setWindowTitle(QStringLiteral("Signal alert"));
    // The alert reaches the waiting sessions when this window's session commits, as in Oracle.
    input.setLabelText(QStringLiteral("Enter message\n(sent when this session commits)"));
    if (TDialogManager::ExecModal(&input) != QDialog::Accepted) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), QString(), QString(), TSQLCommandAlertSignal::Class(), sql);
    std::unique_ptr<TBrenvoQuery> query(
        TOracleManager::Instance()->PrepareQuery(ConnID(), nullptr, sql.Lines()));
    query->Params().CreateParam(ftString, QStringLiteral("name")).SetAsString(name);
    query->Params().CreateParam(ftString, QStringLiteral("message")).SetAsString(input.textValue());
    TOracleManager::Instance()->ExecPreparedQuery(query.get(), this);
}

void TfrePanelSessionManager::AlertRemove()
{
    const QString name = cbxAlertName->currentText();
    if (name.isEmpty()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), name, QString(), TSQLCommandAlertRemove::Class(), sql);
    BrowserRunStatement(this, ConnID(), sql);
    const int index = cbxAlertName->findText(name, Qt::MatchExactly);
    if (index >= 0) {
        cbxAlertName->removeItem(index);
    }
}

void TfrePanelSessionManager::AlertRemoveAll()
{
    if (cbxAlertName->count() == 0) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), QString(), QString(), TSQLCommandAlertRemoveAll::Class(), sql);
    BrowserRunStatement(this, ConnID(), sql);
    cbxAlertName->clear();
}

void TfrePanelSessionManager::PollAlerts()
{
    if (cbxAlertName->count() == 0) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), QString(), QString(), TSQLCommandAlertWaitAny::Class(), sql);
    TOracleManager *manager = TOracleManager::Instance();
    std::unique_ptr<TBrenvoQuery> query(manager->PrepareQuery(ConnID(), nullptr, sql.Lines()));
    TOraParam &name = query->Params().CreateParam(ftString, QStringLiteral("name"), pdInputOutput);
    TOraParam &message =
        query->Params().CreateParam(ftString, QStringLiteral("message"), pdInputOutput);
    TOraParam &status =
        query->Params().CreateParam(ftInteger, QStringLiteral("status"), pdInputOutput);
    TOraParam &timeout = query->Params().CreateParam(ftFloat, QStringLiteral("timeout"));
    QList<TMonitorRow> rows;
    for (int i = 0; i < FAlertModel->Count(); ++i) {
        rows.append(FAlertModel->Row(i));
    }
    const int before = int(rows.size());
    for (int i = 0; i < 100; ++i) {
        name.SetAsString(QString());
        message.SetAsString(QString());
        status.SetAsInteger(0);
        timeout.SetAsFloat(0.000001);
        manager->ExecPreparedQuery(query.get(), this);
        if (status.AsInteger() != 0) {
            break;
        }
        rows.append({{name.AsString(), message.AsString(),
                      SessionDateTimeText(TMonitorTimer::Now())},
                     {}});
    }
    if (rows.size() != before) {
        FAlertModel->SetRows(rows);
    }
}

void TfrePanelSessionManager::ReloadSQLArea()
{
    bgSQLArea->FreeDataset();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(
        ConnID(), QString(), QString(), TSQLQuerySqlArea::Class(), sql,
        QStringList{QString::number(spnMaxAge->value()), QString::number(spnMinAge->value()),
                    QStringLiteral("last_active_time"), QStringLiteral("desc")});
    bgSQLArea->SetDataset(TOracleManager::Instance()->OpenQuery(ConnID(), bgSQLArea, sql));
}

void TfrePanelSessionManager::WriteAutoRefreshCaption()
{
    const int seconds = tmrRefresh->Interval() / 1000;
    chkAutoRefresh->setText(QStringLiteral("Auto-refresh every %1 seconds ...").arg(seconds));
    const QSignalBlocker quiet(tbrRefresh);
    tbrRefresh->setValue(seconds);
}

void TfrePanelSessionManager::TrackBarChange(int Position)
{
    tmrRefresh->SetEnabled(false);
    tmrRefresh->SetInterval(Position * 1000);
    WriteAutoRefreshCaption();
    ApplyAutoRefresh();
}

void TfrePanelSessionManager::ApplyAutoRefresh()
{
    if (IsDestroying()) {
        return;
    }
    tmrRefresh->SetEnabled(chkAutoRefresh->isChecked());
    lblLastRefresh->setVisible(tmrRefresh->Enabled());
    if (!tmrRefresh->Enabled()) {
        lblLastRefresh->clear();
    }
}

void RegisterSessionManagerPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelSessionManager>());
}
