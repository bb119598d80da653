#include "browser/OracleBrowser.h"

#include "browser/BrowserPageControl.h"
#include "browser/InfoBrowser.h"
#include "browser/SourceViewer.h"
#include "core/ConfigManager.h"
#include "core/ImageManager.h"
#include "core/ListViewSorter.h"
#include "language/BasicCodeEditor.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/OracleManager.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace
{

const char *const BrowserPageLoadedProperty = "BrowserPageLoaded";

TSchemaBrowserConfig *BrowserConfig()
{
    return ConfigManager ? ConfigManager->SchemaBrowser() : nullptr;
}

TOracleManager &BrowserOracleManager()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (!manager) {
        throw std::runtime_error("There is no Oracle manager.");
    }
    return *manager;
}

// The frames embedded in Root that are not inside another frame below Root.
QList<TfreBasic *> BrowserOwnFrames(QWidget *Root)
{
    QList<TfreBasic *> frames;
    for (TfreBasic *frame : Root->findChildren<TfreBasic *>()) {
        QWidget *parent = frame->parentWidget();
        while (parent && parent != Root && !qobject_cast<TfreBasic *>(parent)) {
            parent = parent->parentWidget();
        }
        if (parent == Root) {
            frames.append(frame);
        }
    }
    return frames;
}

void BrowserClearWalk(QWidget *Widget)
{
    for (QObject *child : Widget->children()) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w) {
            continue;
        }
        if (auto *sub = qobject_cast<TfreSubBrowser *>(w)) {
            sub->ClearControls();
            continue;
        }
        if (auto *editor = qobject_cast<TfreBasicCodeEditor *>(w)) {
            editor->Clear();
            continue;
        }
        if (auto *list = qobject_cast<QTreeWidget *>(w)) {
            list->clear();
        } else if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->clear();
        } else if (auto *label = qobject_cast<QLabel *>(w)) {
            if (label->objectName().startsWith(QLatin1String("lbl"))) {
                label->clear();
            }
        }
        BrowserClearWalk(w);
    }
}

void BrowserRegisterListViews(QWidget *Root)
{
    for (QTreeWidget *list : Root->findChildren<QTreeWidget *>()) {
        ListViewSorter()->RegisterListView(list);
    }
}

} // namespace

void ClearBrowserControls(QWidget *Root)
{
    BrowserClearWalk(Root);
}

// ---------------------------------------------------------------------------------------------
// TfreOracleBrowser

TfreOracleBrowser::TfreOracleBrowser(QWidget *AOwner) : TfreBasic(AOwner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    alToolbar = new TActionList(this);
    alToolbar->setObjectName(QStringLiteral("alToolbar"));
    acGeneralRefresh = new QAction(tr("&Refresh ..."), this);
    acGeneralRefresh->setObjectName(QStringLiteral("acGeneralRefresh"));
    acGeneralRefresh->setToolTip(tr("Refresh the schema browser data"));
    acGeneralRefresh->setStatusTip(acGeneralRefresh->toolTip());
    acGeneralRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    acGeneralRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    acGeneralRefresh->setProperty("Category", QStringLiteral("General"));
    SetControlImage(acGeneralRefresh, 39);
    alToolbar->AddAction(acGeneralRefresh);
    addAction(acGeneralRefresh);
    connect(acGeneralRefresh, &QAction::triggered, this, [this] {
        ResetPages();
        if (OnRefreshList) {
            RefreshList(true);
        } else {
            // A frame without an object list (embedded for a synonym, in the describe window)
            // reads its shown page again.
            FPrevActivePage = -1;
            pcMainChange();
        }
    });

    dplOracleBrowser = new QWidget(this);
    dplOracleBrowser->setObjectName(QStringLiteral("dplOracleBrowser"));
    auto *dock = new QHBoxLayout(dplOracleBrowser);
    dock->setContentsMargins(0, 0, 0, 0);
    tbrBrowserGeneral = new QToolBar(dplOracleBrowser);
    tbrBrowserGeneral->setObjectName(QStringLiteral("tbrBrowserGeneral"));
    tbrBrowserGeneral->addAction(acGeneralRefresh);
    tbrOracleBrowser = new QToolBar(dplOracleBrowser);
    tbrOracleBrowser->setObjectName(QStringLiteral("tbrOracleBrowser"));
    tbrOracleBrowser->setWindowTitle(QStringLiteral("Untitled"));
    dock->addWidget(tbrBrowserGeneral);
    dock->addWidget(tbrOracleBrowser, 1);
    layout->addWidget(dplOracleBrowser);

    pcMain = new TBrowserPageControl(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    layout->addWidget(pcMain, 1);
    connect(pcMain, &TBrowserPageControl::currentChanged, this, [this] { pcMainChange(); });
    const TSchemaBrowserConfig *config = BrowserConfig();
    pcMain->SetMultiLine(config && config->RightTabSetMultiLine);

    pumList = new QMenu(this);
    pumList->setObjectName(QStringLiteral("pumList"));
    connect(pumList, &QMenu::aboutToShow, this, [this] { pumListPopup(); });
}

TfreOracleBrowser::~TfreOracleBrowser()
{
    SetDestroying();
}

void TfreOracleBrowser::SetPageName(const QString &Value)
{
    FPageName = Value;
    tbrOracleBrowser->setWindowTitle(Value + QStringLiteral(" browser"));
}

int TfreOracleBrowser::AddPage(QWidget *Page, const QString &Caption)
{
    Page->setProperty(BrowserPageLoadedProperty, 0);
    return pcMain->addTab(Page, Caption);
}

bool TfreOracleBrowser::PageLoaded(int PageIndex) const
{
    QWidget *page = pcMain->widget(PageIndex);
    return page && page->property(BrowserPageLoadedProperty).toInt() == 1;
}

void TfreOracleBrowser::SetPageLoaded(int PageIndex, bool Value)
{
    if (QWidget *page = pcMain->widget(PageIndex)) {
        page->setProperty(BrowserPageLoadedProperty, Value ? 1 : 0);
    }
}

void TfreOracleBrowser::Loaded()
{
    for (TBrowserPageControl *pages : findChildren<TBrowserPageControl *>()) {
        if (pages->count() > 0) {
            pages->setCurrentIndex(0);
        }
    }
    BrowserRegisterListViews(this);
    for (QLabel *label : findChildren<QLabel *>()) {
        if (label->objectName().startsWith(QLatin1String("lbl"))) {
            label->clear();
        }
    }
}

void TfreOracleBrowser::UpdatePageActions()
{
    for (int i = 0; i < pcMain->count(); ++i) {
        for (TfreBasic *frame : BrowserOwnFrames(pcMain->widget(i))) {
            frame->SuspendActionLists();
        }
    }
    if (QWidget *page = pcMain->currentWidget()) {
        for (TfreBasic *frame : BrowserOwnFrames(page)) {
            frame->ResumeActionLists();
        }
    }
}

void TfreOracleBrowser::ReactivatePage(int PageIndex)
{
    Q_UNUSED(PageIndex);
    UpdatePageActions();
}

void TfreOracleBrowser::LoadPage(int PageIndex)
{
    Q_UNUSED(PageIndex);
    UpdatePageActions();
}

void TfreOracleBrowser::ResetPages()
{
    for (int i = 0; i < pcMain->count(); ++i) {
        SetPageLoaded(i, false);
    }
    for (TfreBasicCodeEditor *editor : findChildren<TfreBasicCodeEditor *>()) {
        editor->CodeEditor()->setFirstVisibleLine(0);
    }
}

void TfreOracleBrowser::pcMainChange()
{
    const int index = pcMain->currentIndex();
    if (index == FPrevActivePage) {
        return;
    }
    if (PageLoaded(index)) {
        ReactivatePage(index);
    } else {
        LoadPage(index);
        if (!FSchemaName.isEmpty() && !FSelected.Caption.isEmpty()) {
            SetPageLoaded(index, true);
        }
    }
    FPrevActivePage = index;
}

void TfreOracleBrowser::SetSelectedItem(const TSchemaData &Selection)
{
    ResetPages();
    if (!(Selection == FSelected)) {
        FPrevActivePage = -1;
    }
    FSelected = Selection;
    const int index = pcMain->currentIndex();
    LoadPage(index);
    if (!FSchemaName.isEmpty() && !FSelected.Caption.isEmpty()) {
        SetPageLoaded(index, true);
    }
    FHasConnectionChanged = false;
}

void TfreOracleBrowser::ClearSelected()
{
    SetSelectedItem(TSchemaData());
    ClearControls();
}

void TfreOracleBrowser::ClearControls()
{
    ClearBrowserControls(pcMain);
}

void TfreOracleBrowser::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                       const TAddNodeProc &AddProc, bool &HasImages)
{
    Q_UNUSED(Parent);
    Q_UNUSED(AddProc);
    Q_UNUSED(HasImages);
    FSchemaName = ASchemaName;
}

QString TfreOracleBrowser::GetObjectType()
{
    return {};
}

bool TfreOracleBrowser::GetObjectModification(QDateTime &CreationDate, QDateTime &LastModifiedDate)
{
    CreationDate = QDateTime();
    LastModifiedDate = QDateTime();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(FConnID, FSchemaName, GetSelectedObjectName(),
                                    TDDQueryObjectInfo::Class(), sql, GetObjectType());
    std::unique_ptr<TBrenvoDataset> dataset(
        BrowserOracleManager().OpenQuery(FConnID, this, sql, nullptr, true));
    // The query aggregates, so a missing object still gives one row, with no dates.
    if (dataset->Eof() || dataset->FieldByName(QStringLiteral("CREATED")).IsNull()) {
        return false;
    }
    CreationDate = dataset->FieldByName(QStringLiteral("CREATED")).AsDateTime();
    LastModifiedDate = dataset->FieldByName(QStringLiteral("LAST_DDL_TIME")).AsDateTime();
    return true;
}

QString TfreOracleBrowser::GetSelectedObjectName()
{
    return GetSelectedItem().Caption;
}

TSchemaData TfreOracleBrowser::GetSelectedItem()
{
    return FSelected;
}

bool TfreOracleBrowser::IsAvailable(TConnID AConnID)
{
    Q_UNUSED(AConnID);
    return true;
}

void TfreOracleBrowser::SetConnID(TConnID Value)
{
    if (Value == FConnID) {
        return;
    }
    FConnID = Value;
    FHasConnectionChanged = true;
    FUseDBAViews = OracleManager && OracleManager->UseDBAViews(Value);
    for (TfreSourceViewer *viewer : findChildren<TfreSourceViewer *>()) {
        viewer->SetConnection(Value);
    }
    for (TfreBasic *frame : findChildren<TfreBasic *>()) {
        frame->SuspendActionLists();
    }
    UpdatePageActions();
}

void TfreOracleBrowser::SetSelection(const QString &ASchemaName, const QString &ObjectName,
                                     quintptr Data, const QString &CustomInfo)
{
    FSchemaName = ASchemaName;
    TSchemaData selection = FSelected;
    selection.Caption = SchemaDataText(ObjectName);
    selection.Data = Data;
    selection.ImageIndex = -1;
    selection.HasChilds = false;
    selection.CustomInfo = SchemaDataText(CustomInfo);
    selection.CustomNr = 0;
    SetSelectedItem(selection);
}

void TfreOracleBrowser::RequireVersion(TConnID AConnID, const TOracleVersion &MinVersion)
{
    const TOracleVersion version = QueryFactoryConnectionInfo().GetOracleVersion(AConnID);
    if (!OracleVersionAtLeast(version, MinVersion)) {
        throw EOracleVersionError(
            (QStringLiteral("This function requires at least Oracle version ") +
             OracleVersionToStr(MinVersion) + u'!')
                .toStdString());
    }
}

TBrenvoDataset *TfreOracleBrowser::OpenQuery()
{
    return BrowserOracleManager().OpenQuery(FConnID, this, FSQL, nullptr, true);
}

void TfreOracleBrowser::ExecQuery()
{
    BrowserOracleManager().ExecQuery(FConnID, this, FSQL.Lines(), true);
}

void TfreOracleBrowser::ExecQuery(const QString &ASQL)
{
    BrowserOracleManager().ExecQuery(FConnID, this, ASQL, true);
}

void TfreOracleBrowser::RefreshList(bool KeepSelection)
{
    if (!OnRefreshList) {
        return;
    }
    QPointer<QWidget> focus = QApplication::focusWidget();
    OnRefreshList(this, KeepSelection);
    if (focus) {
        focus->setFocus();
    }
}

void TfreOracleBrowser::GetNodeData(TNodeItem *Node, TSchemaData &Data)
{
    if (OnGetNodeData) {
        OnGetNodeData(Node, Data);
    } else {
        Data = TSchemaData();
    }
}

void TfreOracleBrowser::SetNodeData(TNodeItem *Node, const TSchemaData &Data)
{
    if (OnSetNodeData) {
        OnSetNodeData(Node, Data);
    }
}

void TfreOracleBrowser::LoadFullList()
{
    if (OnLoadFullList) {
        OnLoadFullList(this);
    }
}

QString TfreOracleBrowser::GetActivePageCaption() const
{
    const int index = pcMain->currentIndex();
    return index < 0 ? QString() : pcMain->tabText(index);
}

void TfreOracleBrowser::SetActivePageByCaption(const QString &ACaption)
{
    for (int i = 0; i < pcMain->count(); ++i) {
        if (pcMain->tabText(i) == ACaption) {
            if (i != pcMain->currentIndex()) {
                // The page is not loaded here: the caller clears the selection next.
                const QSignalBlocker blocker(pcMain);
                pcMain->setCurrentIndex(i);
                UpdatePageActions();
            }
            return;
        }
    }
}

void TfreOracleBrowser::GotoNextPage()
{
    const int count = pcMain->count();
    if (count == 0) {
        return;
    }
    const int index = pcMain->currentIndex();
    const QSignalBlocker blocker(pcMain);
    pcMain->setCurrentIndex(index < 0 || index >= count - 1 ? 0 : index + 1);
    pcMainChange();
}

void TfreOracleBrowser::GotoPriorPage()
{
    const int count = pcMain->count();
    if (count == 0) {
        return;
    }
    const int index = pcMain->currentIndex();
    const QSignalBlocker blocker(pcMain);
    pcMain->setCurrentIndex(index <= 0 ? count - 1 : index - 1);
    pcMainChange();
}

TfreInfoBrowser *
TfreOracleBrowser::AddInfoBrowser(QWidget *Sheet,
                                  const std::function<TfreInfoBrowser *(QWidget *Owner)> &Create)
{
    TfreInfoBrowser *info = Create(Sheet);
    if (!Sheet->layout()) {
        auto *layout = new QVBoxLayout(Sheet);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    Sheet->layout()->addWidget(info);
    info->move(0, 0);
    info->show();
    info->LoadData(FConnID, FSelected, FSchemaName, SelectedObject);
    return info;
}

void TfreOracleBrowser::FreeInfoBrowsers(QWidget *Sheet)
{
    for (TfreInfoBrowser *info :
         Sheet->findChildren<TfreInfoBrowser *>(Qt::FindDirectChildrenOnly)) {
        delete info;
    }
}

void TfreOracleBrowser::HighlightSourceLine(int LineNr)
{
    for (int i = 0; i < pcMain->count(); ++i) {
        if (!pcMain->tabText(i).endsWith(QLatin1String("Source"))) {
            continue;
        }
        auto *viewer = pcMain->widget(i)->findChild<TfreSourceViewer *>();
        if (!viewer) {
            continue;
        }
        {
            const QSignalBlocker blocker(pcMain);
            pcMain->setCurrentIndex(i);
        }
        LoadPage(i);
        QsciScintilla *editor = viewer->CodeEditor();
        const int line = std::max(LineNr - 1, 0);
        editor->setCursorPosition(line, 0);
        editor->setFirstVisibleLine(LineNr <= 6 ? 0 : LineNr - 6);
        editor->setCaretLineVisible(true);
        editor->markerDeleteAll(-1);
        editor->markerDefine(QsciScintilla::RightArrow, 0);
        editor->markerAdd(line, 0);
        return;
    }
}

void TfreOracleBrowser::DisableActionLists()
{
    SuspendActionLists();
}

void TfreOracleBrowser::EnableActionLists()
{
    ResumeActionLists();
    UpdatePageActions();
}

void TfreOracleBrowser::NotifySettingsChanged()
{
    TfreBasic::NotifySettingsChanged();
    const TSchemaBrowserConfig *config = BrowserConfig();
    pcMain->SetMultiLine(config && config->RightTabSetMultiLine);
}

void TfreOracleBrowser::pumListPopup()
{
    const TSchemaBrowserConfig *config = BrowserConfig();
    if (config && config->OpenSourceOnDoubleClick) {
        return;
    }
    for (QAction *action : pumList->actions()) {
        action->setProperty("Default", false);
    }
}

// ---------------------------------------------------------------------------------------------
// TfreSubBrowser

TfreSubBrowser::TfreSubBrowser(QWidget *AOwner) : TfreBasic(AOwner) {}

TfreSubBrowser::~TfreSubBrowser()
{
    SetDestroying();
}

void TfreSubBrowser::Loaded()
{
    BrowserRegisterListViews(this);
}

void TfreSubBrowser::LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                              const TSchemaData &ASelected, const QString &AObjectType)
{
    if (AConnID != FConnID) {
        for (TfreSourceViewer *viewer : findChildren<TfreSourceViewer *>()) {
            viewer->SetConnection(AConnID);
        }
    }
    FConnID = AConnID;
    FObjectType = AObjectType;
    FSchemaName = ASchemaName;
    FSelected = ASelected;
    FUseDBAViews = AUseDBAViews;
}

void TfreSubBrowser::LoadData(TConnID AConnID, bool AUseDBAViews, const QString &ASchemaName,
                              const QString &ASelected, const QString &AObjectType)
{
    TSchemaData selected;
    selected.Caption = SchemaDataText(ASelected);
    LoadData(AConnID, AUseDBAViews, ASchemaName, selected, AObjectType);
}

void TfreSubBrowser::Reload()
{
    LoadData(FConnID, FUseDBAViews, FSchemaName, FSelected, FObjectType);
}

void TfreSubBrowser::Clear()
{
    for (QTreeWidget *list : findChildren<QTreeWidget *>()) {
        list->clear();
    }
    for (TfreBasicCodeEditor *editor : findChildren<TfreBasicCodeEditor *>()) {
        editor->Clear();
    }
}

void TfreSubBrowser::ClearControls()
{
    ClearBrowserControls(this);
}
