#include "browser/SchemaBrowserWindow.h"

#include "browser/DescribeWindow.h"
#include "browser/PickerTableFrames.h"

#include "browser/BrowserManager.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/OracleBrowser.h"
#include "browser/OracleList.h"
#include "core/ConfigManager.h"
#include "core/CheckboxList.h"
#include "core/DialogManager.h"
#include "core/ImageManager.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

TSchemaBrowserConfig *SchemaBrowserConfig()
{
    return ConfigManager ? ConfigManager->SchemaBrowser() : nullptr;
}

// The schema list loads every schema the first time it drops down.
class TSchemaComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;

    void showPopup() override
    {
        if (OnDropDown) {
            OnDropDown();
        }
        QComboBox::showPopup();
    }
};

// A combo box whose entries stay sorted as they are added.
void AddSorted(QComboBox *Combo, const QString &Text)
{
    int i = 0;
    while (i < Combo->count() && QString::compare(Combo->itemText(i), Text, Qt::CaseInsensitive) < 0) {
        ++i;
    }
    Combo->insertItem(i, Text);
}

QAction *AddWindowAction(QWidget *Owner, TActionList *List, const QString &Name,
                         const QString &Caption, const QKeySequence &Key, int ImageIndex = -1)
{
    auto *action = new QAction(Caption, Owner);
    action->setObjectName(Name);
    if (!Key.isEmpty()) {
        action->setShortcut(Key);
    }
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    if (ImageIndex >= 0) {
        SetControlImage(action, ImageIndex, ilkToolbar);
    }
    List->AddAction(action);
    Owner->addAction(action);
    return action;
}

bool TabActive(const QString &TabName)
{
    TdtmBrowserManager *manager = BrowserManager();
    return manager == nullptr || manager->IsTabActive(TabName);
}

} // namespace

bool TBrowserTabDef::IsAvailable(TConnID ConnID) const
{
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass(FrameClass);
    return frameClass && frameClass->Create &&
           (frameClass->IsAvailable == nullptr || frameClass->IsAvailable(ConnID));
}

TfreOracleBrowser *TBrowserTabDef::RequireBrowser(QWidget *AOwner, TConnID ConnID,
                                                  QWidget *AParent)
{
    if (Browser) {
        return Browser;
    }
    const TBrowserFrameClass *frameClass = FindBrowserFrameClass(FrameClass);
    if (frameClass == nullptr || frameClass->Create == nullptr) {
        return nullptr;
    }
    TfreOracleBrowser *frame = frameClass->Create(AParent ? AParent : AOwner);
    frame->setObjectName(QStringLiteral("bsr") + QString(TabName).remove(QLatin1Char(' ')));
    frame->SetConnID(ConnID);
    if (AParent && AParent->layout()) {
        AParent->layout()->addWidget(frame);
    }
    frame->hide();
    frame->NotifySettingsChanged();
    frame->SetPageName(TabName);
    frame->DisableActionLists();
    frame->Action = Action;
    Browser = frame;
    return frame;
}

// ---------------------------------------------------------------------------------------------

TfrePanelSchemaBrowser::TfrePanelSchemaBrowser(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelSchemaBrowser"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    strVert = new QSplitter(Qt::Horizontal, this);
    strVert->setObjectName(QStringLiteral("strVert"));
    layout->addWidget(strVert);

    pnlMain = new QWidget(strVert);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    auto *mainLayout = new QVBoxLayout(pnlMain);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(2);
    pnlDetails = new QWidget(strVert);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    auto *detailsLayout = new QVBoxLayout(pnlDetails);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    lblAllHidden = new QLabel(tr("All object types are hidden. Use Customize ... to show them."),
                              pnlDetails);
    lblAllHidden->setObjectName(QStringLiteral("lblAllHidden"));
    lblAllHidden->setAlignment(Qt::AlignCenter);
    lblAllHidden->setWordWrap(true);
    lblAllHidden->hide();
    detailsLayout->addWidget(lblAllHidden);
    strVert->addWidget(pnlMain);
    strVert->addWidget(pnlDetails);
    strVert->setStretchFactor(1, 1);
    strVert->setSizes({250, 550});

    altMain = new TActionList(this);
    altMain->setObjectName(QStringLiteral("altMain"));
    acnClearFilter = AddWindowAction(this, altMain, QStringLiteral("acnClearFilter"),
                                     tr("Clear filter"), {}, 43);
    acnNextPage = AddWindowAction(this, altMain, QStringLiteral("acnNextPage"), QString(),
                                  QKeySequence(Qt::ALT | Qt::Key_Right));
    acnPriorPage = AddWindowAction(this, altMain, QStringLiteral("acnPriorPage"), QString(),
                                   QKeySequence(Qt::ALT | Qt::Key_Left));
    acnNextItem = AddWindowAction(this, altMain, QStringLiteral("acnNextItem"), QString(),
                                  QKeySequence(Qt::ALT | Qt::Key_Down));
    acnPriorItem = AddWindowAction(this, altMain, QStringLiteral("acnPriorItem"), QString(),
                                   QKeySequence(Qt::ALT | Qt::Key_Up));
    acnNextBrowser = AddWindowAction(this, altMain, QStringLiteral("acnNextBrowser"), QString(),
                                     QKeySequence(Qt::CTRL | Qt::Key_Down));
    acnPriorBrowser = AddWindowAction(this, altMain, QStringLiteral("acnPriorBrowser"), QString(),
                                      QKeySequence(Qt::CTRL | Qt::Key_Up));
    acnCustomize = AddWindowAction(this, altMain, QStringLiteral("acnCustomize"),
                                   tr("Customize ..."), {});

    // Schema selector
    pnlSchemaName = new QWidget(pnlMain);
    pnlSchemaName->setObjectName(QStringLiteral("pnlSchemaName"));
    auto *schemaLayout = new QHBoxLayout(pnlSchemaName);
    schemaLayout->setContentsMargins(0, 0, 0, 0);
    tbnHomeSchema = new QToolButton(pnlSchemaName);
    tbnHomeSchema->setObjectName(QStringLiteral("tbnHomeSchema"));
    tbnHomeSchema->setToolTip(tr("Select default schema"));
    SetControlImage(tbnHomeSchema, 55, ilkToolbar);
    auto *schemaCombo = new TSchemaComboBox(pnlSchemaName);
    schemaCombo->OnDropDown = [this] { SchemaListDropDown(); };
    cbbSchemaList = schemaCombo;
    cbbSchemaList->setObjectName(QStringLiteral("cbbSchemaList"));
    cbbSchemaList->setEditable(false);
    schemaLayout->addWidget(tbnHomeSchema);
    schemaLayout->addWidget(cbbSchemaList, 1);
    acnRefreshSchemaList = new QAction(tr("Refresh list"), cbbSchemaList);
    acnRefreshSchemaList->setObjectName(QStringLiteral("acnRefreshSchemaList"));
    acnRefreshSchemaList->setToolTip(tr("Refresh the current schema list"));
    acnRefreshSchemaList->setShortcut(QKeySequence(Qt::Key_F5));
    acnRefreshSchemaList->setShortcutContext(Qt::WidgetShortcut);
    SetControlImage(acnRefreshSchemaList, 7, ilkToolbar);
    altMain->AddAction(acnRefreshSchemaList);
    cbbSchemaList->addAction(acnRefreshSchemaList);
    pmuSchemaList = new QMenu(this);
    pmuSchemaList->setObjectName(QStringLiteral("pmuSchemaList"));
    pmuSchemaList->addAction(acnRefreshSchemaList);
    cbbSchemaList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(cbbSchemaList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmuSchemaList->popup(cbbSchemaList->mapToGlobal(pos)); });
    mainLayout->addWidget(pnlSchemaName);

    // Kind selector: a combo box or the tab strip
    pnlNavigator = new QWidget(pnlMain);
    pnlNavigator->setObjectName(QStringLiteral("pnlNavigator"));
    auto *navigatorLayout = new QHBoxLayout(pnlNavigator);
    navigatorLayout->setContentsMargins(0, 0, 0, 0);
    cbbNavigator = new QComboBox(pnlNavigator);
    cbbNavigator->setObjectName(QStringLiteral("cbbNavigator"));
    navigatorLayout->addWidget(cbbNavigator);
    pnlNavigator->hide();
    mainLayout->addWidget(pnlNavigator);
    pclMain = new TWrapTabBar(pnlMain);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    mainLayout->addWidget(pclMain);

    pnlBrowser = new QWidget(pnlMain);
    pnlBrowser->setObjectName(QStringLiteral("pnlBrowser"));
    auto *browserLayout = new QVBoxLayout(pnlBrowser);
    browserLayout->setContentsMargins(2, 2, 2, 2);
    pnlQuickNav = new QWidget(pnlBrowser);
    pnlQuickNav->setObjectName(QStringLiteral("pnlQuickNav"));
    auto *quickLayout = new QHBoxLayout(pnlQuickNav);
    quickLayout->setContentsMargins(0, 0, 0, 0);
    tbrQuickNav = new QToolBar(pnlQuickNav);
    tbrQuickNav->setObjectName(QStringLiteral("tbrQuickNav"));
    // Never narrower than its buttons: the list panel widens rather than hiding a kind's button
    // behind the toolbar's extension arrow.
    tbrQuickNav->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    quickLayout->addWidget(tbrQuickNav);
    browserLayout->addWidget(pnlQuickNav);
    pnlFilter = new QWidget(pnlBrowser);
    pnlFilter->setObjectName(QStringLiteral("pnlFilter"));
    auto *filterLayout = new QHBoxLayout(pnlFilter);
    filterLayout->setContentsMargins(0, 0, 0, 0);
    edtFilter = new QLineEdit(pnlFilter);
    edtFilter->setObjectName(QStringLiteral("edtFilter"));
    edtFilter->setToolTip(tr("Object name filter (prefix with ! to show only invalid objects)"));
    edtFilter->setPlaceholderText(tr("Filter object names ..."));
    edtFilter->addAction(acnClearFilter, QLineEdit::TrailingPosition);
    filterLayout->addWidget(edtFilter);
    browserLayout->addWidget(pnlFilter);
    oltMain = new TfreOracleList(pnlBrowser);
    oltMain->setObjectName(QStringLiteral("oltMain"));
    browserLayout->addWidget(oltMain, 1);
    pnlObjectInfo = new QWidget(pnlBrowser);
    pnlObjectInfo->setObjectName(QStringLiteral("pnlObjectInfo"));
    auto *infoLayout = new QGridLayout(pnlObjectInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    auto *createdCaption = new QLabel(tr("Object created at:"), pnlObjectInfo);
    createdCaption->setObjectName(QStringLiteral("CreatedCaption"));
    auto *modifiedCaption = new QLabel(tr("Last modified at:"), pnlObjectInfo);
    modifiedCaption->setObjectName(QStringLiteral("ModifiedCaption"));
    lblCreated = new QLabel(pnlObjectInfo);
    lblCreated->setObjectName(QStringLiteral("lblCreated"));
    lblModified = new QLabel(pnlObjectInfo);
    lblModified->setObjectName(QStringLiteral("lblModified"));
    infoLayout->addWidget(createdCaption, 0, 0);
    infoLayout->addWidget(lblCreated, 0, 1);
    infoLayout->addWidget(modifiedCaption, 1, 0);
    infoLayout->addWidget(lblModified, 1, 1);
    infoLayout->setColumnStretch(1, 1);
    browserLayout->addWidget(pnlObjectInfo);
    mainLayout->addWidget(pnlBrowser, 1);

    pmuTabs = new QMenu(this);
    pmuTabs->setObjectName(QStringLiteral("pmuTabs"));
    for (QWidget *source : {pnlNavigator, static_cast<QWidget *>(pclMain), pnlBrowser}) {
        source->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(source, &QWidget::customContextMenuRequested, this,
                [this, source](const QPoint &pos) { ShowTabsMenu(source, pos); });
    }

    // Behaviour
    connect(acnClearFilter, &QAction::triggered, edtFilter, &QLineEdit::clear);
    connect(edtFilter, &QLineEdit::textChanged, this, [this] {
        acnClearFilter->setEnabled(!edtFilter->text().trimmed().isEmpty());
        oltMain->ApplyFilter();
    });
    acnClearFilter->setEnabled(false);
    connect(acnNextPage, &QAction::triggered, this, [this] {
        if (TfreOracleBrowser *browser = CurrentBrowser()) {
            browser->GotoNextPage();
        }
    });
    connect(acnPriorPage, &QAction::triggered, this, [this] {
        if (TfreOracleBrowser *browser = CurrentBrowser()) {
            browser->GotoPriorPage();
        }
    });
    connect(acnNextItem, &QAction::triggered, oltMain, &TfreOracleList::GotoNextItem);
    connect(acnPriorItem, &QAction::triggered, oltMain, &TfreOracleList::GotoPriorItem);
    connect(acnNextBrowser, &QAction::triggered, this, [this] { MoveBrowser(1); });
    connect(acnPriorBrowser, &QAction::triggered, this, [this] { MoveBrowser(-1); });
    connect(acnCustomize, &QAction::triggered, this, &TfrePanelSchemaBrowser::Customize);
    connect(acnRefreshSchemaList, &QAction::triggered, this,
            &TfrePanelSchemaBrowser::RefreshSchemaList);
    connect(tbnHomeSchema, &QToolButton::clicked, this, &TfrePanelSchemaBrowser::HomeSchema);
    connect(cbbSchemaList, &QComboBox::currentIndexChanged, this,
            &TfrePanelSchemaBrowser::SchemaChange);
    connect(cbbNavigator, &QComboBox::currentIndexChanged, this,
            [this] { SwitchToTab(cbbNavigator->currentText()); });
    oltMain->OnGetCurrentFilter = [this](QObject *) { return CurrentFilter(); };
    oltMain->OnSelectItem = [this](QObject *, PSchemaData) { ObjectSelected(); };

    lblCreated->clear();
    lblModified->clear();
    const TSchemaBrowserConfig *config = SchemaBrowserConfig();
    pnlObjectInfo->setVisible(config == nullptr || config->ShowObjectChanges);
    RegisterTabs();
    StyleComponents();
}

TfrePanelSchemaBrowser::~TfrePanelSchemaBrowser()
{
    // The frames go before the list that is bound to one of them.
    oltMain->SetBrowser(nullptr);
    for (const auto &def : FTabList) {
        delete def->Browser.data();
    }
}

void TfrePanelSchemaBrowser::AddTabDef(const QString &TabName, const QString &FrameClass,
                                       int ImageIndex)
{
    auto def = std::make_unique<TBrowserTabDef>();
    def->TabName = TabName;
    def->FrameClass = FrameClass;
    def->ImageIndex = ImageIndex;
    if (ImageIndex >= 0) {
        auto *action = new QAction(TabName, this);
        action->setObjectName(QStringLiteral("acn") + QString(TabName).remove(QLatin1Char(' ')));
        action->setToolTip(TabName);
        SetControlImage(action, ImageIndex, ilkToolbar);
        action->setCheckable(true);
        altMain->AddAction(action);
        connect(action, &QAction::triggered, this, [this, TabName] {
            SwitchToTab(TabName);
            UpdateQuickNav();
        });
        tbrQuickNav->addAction(action);
        if (QWidget *button = tbrQuickNav->widgetForAction(action)) {
            button->setObjectName(QStringLiteral("itm") + TabName.section(QLatin1Char(' '), 0, 0));
        }
        def->Action = action;
    }
    FTabList.push_back(std::move(def));
}

void TfrePanelSchemaBrowser::RegisterTabs()
{
    struct TRow {
        const char *TabName;
        const char *FrameClass;
        int ImageIndex;
    };
    static const TRow rows[] = {
        {"Tables", "TfreBrowserTables", 10},
        {"Views", "TfreBrowserViews", 13},
        {"Materialized views", "TfreBrowserMaterializedViews", 17},
        {"Materialized view logs", "TfreBrowserMaterializedViewLogs", -1},
        {"Types", "TfreBrowserTypes", -1},
        {"Sequences", "TfreBrowserSequences", 18},
        {"Synonyms", "TfreBrowserSynonyms", -1},
        {"Constraints", "TfreBrowserConstraints", 15},
        {"Indexes", "TfreBrowserIndexes", 16},
        {"Index types", "TfreBrowserIndexTypes", -1},
        {"Procs", "TfreBrowserProcs", 9},
        {"Triggers", "TfreBrowserTriggers", 19},
        {"Operators", "TfreBrowserOperators", -1},
        {"Java", "TfreBrowserJava", 12},
        {"Tablespaces", "TfreBrowserTableSpaces", 20},
        {"Rollback segments", "TfreBrowserRollbackSegments", -1},
        {"DB links", "TfreBrowserDBLinks", -1},
        {"Jobs", "TfreBrowserJobs", -1},
        {"Scheduler", "TfreBrowserScheduler", 56},
        {"Libraries", "TfreBrowserLibraries", -1},
        {"Directories", "TfreBrowserDirectories", -1},
        {"Queues", "TfreBrowserQueues", -1},
        {"Clusters", "TfreBrowserClusters", -1},
        {"Outlines", "TfreBrowserOutlines", -1},
        {"Users", "TfreBrowserUsers", 11},
        {"Roles", "TfreBrowserRoles", -1},
        {"Profiles", "TfreBrowserProfiles", -1},
        {"Dimensions", "TfreBrowserDimensions", -1},
        {"Recyclebin", "TfreBrowserRecycleBin", 14},
    };
    for (const TRow &row : rows) {
        AddTabDef(QString::fromLatin1(row.TabName), QString::fromLatin1(row.FrameClass),
                  row.ImageIndex);
    }
    // The menu lists the kinds alphabetically, then Customize.
    QList<TBrowserTabDef *> sorted;
    for (const auto &def : FTabList) {
        sorted.append(def.get());
    }
    std::sort(sorted.begin(), sorted.end(), [](TBrowserTabDef *a, TBrowserTabDef *b) {
        return QString::compare(a->TabName, b->TabName, Qt::CaseInsensitive) < 0;
    });
    for (TBrowserTabDef *def : sorted) {
        QAction *item = pmuTabs->addAction(def->TabName);
        item->setObjectName(QStringLiteral("mnu") + QString(def->TabName).remove(QLatin1Char(' ')));
        item->setToolTip(def->TabName);
        item->setData(def->TabName);
        const QString name = def->TabName;
        connect(item, &QAction::triggered, this, [this, name] { SwitchToTab(name); });
    }
    pmuTabs->addSeparator();
    pmuTabs->addAction(acnCustomize);
}

TBrowserTabDef *TfrePanelSchemaBrowser::FindTabDef(const QString &TabName) const
{
    for (const auto &def : FTabList) {
        if (def->TabName == TabName) {
            return def.get();
        }
    }
    return nullptr;
}

QStringList TfrePanelSchemaBrowser::OfferedTabs() const
{
    QStringList names;
    for (TBrowserTabDef *def : FCurTabList) {
        names.append(def->TabName);
    }
    return names;
}

QString TfrePanelSchemaBrowser::ShownTabName() const
{
    const TBrowserTabDef *def = FCurTabList.value(FBrowserIndex);
    return def ? def->TabName : QString();
}

TfreOracleBrowser *TfrePanelSchemaBrowser::CurrentBrowser() const
{
    const TBrowserTabDef *def = FCurTabList.value(FBrowserIndex);
    return def ? def->Browser.data() : nullptr;
}

void TfrePanelSchemaBrowser::SetConnection(TConnID Value)
{
    const TSchemaBrowserConfig *config = SchemaBrowserConfig();
    QString shown = ShownTabName();
    if (FCurTabList.isEmpty()) {
        shown = config ? config->DefaultObjectType : QStringLiteral("Tables");
    }
    TfreBasicConnectedModulePanel::SetConnection(Value);
    QString schema;
    if (TOracleManager *manager = TOracleManager::Instance(); manager && Value > 0) {
        schema = manager->GetCurrentSchema(Value);
    }
    {
        const QSignalBlocker blocker(cbbSchemaList);
        cbbSchemaList->clear();
        if (!schema.isEmpty()) {
            cbbSchemaList->addItem(schema);
        }
        FSchemaListLoaded = false;
    }
    for (const auto &def : FTabList) {
        if (def->Browser) {
            def->Browser->SetConnID(Value);
        }
    }
    if (TfreOracleBrowser *browser = CurrentBrowser()) {
        browser->hide();
    }
    RebuildTabs(shown);
    UpdateTabMenu();
    {
        const QSignalBlocker blocker(cbbSchemaList);
        const int index = cbbSchemaList->findText(schema);
        cbbSchemaList->setCurrentIndex(index >= 0 ? index : 0);
    }
    SchemaChange();
    SwitchToTab(OfferedTabs().contains(shown) ? shown : OfferedTabs().value(0));
}

void TfrePanelSchemaBrowser::UpdateTabMenu()
{
    for (QAction *item : pmuTabs->actions()) {
        TBrowserTabDef *def = FindTabDef(item->data().toString());
        if (def == nullptr) {
            continue;
        }
        item->setVisible(def->IsAvailable(ConnID()));
        item->setEnabled(TabActive(def->TabName));
    }
    for (const auto &def : FTabList) {
        if (def->Action) {
            def->Action->setVisible(def->IsAvailable(ConnID()));
        }
    }
    UpdateQuickNav();
}

void TfrePanelSchemaBrowser::RebuildTabs(const QString &TabName)
{
    // The frame shown so far stops listening before the list (and so the shown index) changes.
    if (TfreOracleBrowser *browser = CurrentBrowser()) {
        browser->DisableActionLists();
    }
    FCurTabList.clear();
    for (const auto &def : FTabList) {
        if (TabActive(def->TabName) && def->IsAvailable(ConnID())) {
            FCurTabList.append(def.get());
        }
    }
    {
        const QSignalBlocker blocker(cbbNavigator);
        cbbNavigator->clear();
        for (TBrowserTabDef *def : std::as_const(FCurTabList)) {
            AddSorted(cbbNavigator, def->TabName);
        }
    }
    RebuildTabStrip();
    const QStringList offered = OfferedTabs();
    int index = offered.indexOf(TabName);
    if (index < 0) {
        const TSchemaBrowserConfig *config = SchemaBrowserConfig();
        const QString fallback = config ? config->DefaultObjectType : QString();
        index = !fallback.isEmpty() && TabActive(fallback) ? std::max(int(offered.indexOf(fallback)), 0)
                                                           : 0;
    }
    SetBrowserIndex(index);
}

void TfrePanelSchemaBrowser::RebuildTabStrip()
{
    setUpdatesEnabled(false);
    auto *layout = qobject_cast<QVBoxLayout *>(pnlMain->layout());
    const int position = layout->indexOf(pclMain);
    delete pclMain;
    pclMain = new TWrapTabBar(pnlMain);
    pclMain->setObjectName(QStringLiteral("pclMain"));
    for (TBrowserTabDef *def : std::as_const(FCurTabList)) {
        pclMain->AddTab(def->TabName);
    }
    const TSchemaBrowserConfig *config = SchemaBrowserConfig();
    pclMain->setVisible(!(config && config->NavigatorType == bntCombobox));
    layout->insertWidget(position, pclMain);
    pclMain->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(pclMain, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { ShowTabsMenu(pclMain, pos); });
    connect(pclMain, &TWrapTabBar::currentChanged, this,
            [this](int index) { SwitchToTab(OfferedTabs().value(index)); });
    setUpdatesEnabled(true);
}

void TfrePanelSchemaBrowser::SetBrowserIndex(int Index)
{
    if (TfreOracleBrowser *browser = CurrentBrowser()) {
        browser->DisableActionLists();
    }
    FBrowserIndex = FCurTabList.isEmpty() ? 0 : std::clamp(Index, 0, int(FCurTabList.size()) - 1);
}

void TfrePanelSchemaBrowser::SelectTabControls()
{
    const QSignalBlocker navigatorBlocker(cbbNavigator);
    const QSignalBlocker stripBlocker(pclMain);
    cbbNavigator->setCurrentIndex(cbbNavigator->findText(ShownTabName()));
    pclMain->SetCurrentIndex(FBrowserIndex);
}

void TfrePanelSchemaBrowser::SwitchToTab(const QString &TabName)
{
    SetBrowserIndex(std::max(int(OfferedTabs().indexOf(TabName)), 0));
    SelectTabControls();
    ShowCurrentBrowser();
}

void TfrePanelSchemaBrowser::MoveBrowser(int Step)
{
    const int count = int(FCurTabList.size());
    if (count == 0) {
        return;
    }
    SwitchToTab(FCurTabList.value((FBrowserIndex + Step + count) % count)->TabName);
}

void TfrePanelSchemaBrowser::ShowCurrentBrowser()
{
    lblAllHidden->setVisible(FCurTabList.isEmpty() && ConnID() > 0);
    if (FCurTabList.isEmpty()) {
        oltMain->SetBrowser(nullptr);
        UpdateQuickNav();
        RefreshCaption();
        return;
    }
    TfreOracleBrowser *previous = oltMain->Browser();
    const QString pageCaption = previous ? previous->GetActivePageCaption() : QString();
    TBrowserTabDef *def = FCurTabList.value(FBrowserIndex);
    TfreOracleBrowser *frame = def->RequireBrowser(this, ConnID(), pnlDetails);
    if (frame && frame->isHidden()) {
        for (TBrowserTabDef *other : std::as_const(FCurTabList)) {
            if (other->Browser && other->Browser != frame) {
                other->Browser->hide();
            }
        }
        frame->OnLoadFullList = [this](QObject *) { LoadFullList(); };
        frame->show();
        oltMain->SetBrowser(frame);
        frame->EnableActionLists();
        if (!pageCaption.isEmpty()) {
            frame->SetActivePageByCaption(pageCaption);
        }
    }
    UpdateQuickNav();
    if (frame != previous) {
        // The object line and the title follow the kind now shown (and its selection, if any).
        ObjectSelected();
    } else {
        RefreshCaption();
    }
}

void TfrePanelSchemaBrowser::LoadFullList()
{
    // Expanding every node loads every lazily filled level.
    oltMain->vstMain->expandAll();
}

void TfrePanelSchemaBrowser::UpdateQuickNav()
{
    const QString shown = ShownTabName();
    for (const auto &def : FTabList) {
        if (def->Action) {
            def->Action->setEnabled(FCurTabList.contains(def.get()));
            def->Action->setChecked(!shown.isEmpty() && def->TabName == shown);
        }
    }
}

void TfrePanelSchemaBrowser::Activate()
{
    TfreBasicConnectedModulePanel::Activate();
    TfreOracleBrowser *current = CurrentBrowser();
    for (const auto &def : FTabList) {
        if (def->Browser && def->Browser != current) {
            def->Browser->DisableActionLists();
        }
    }
    if (current) {
        current->EnableActionLists();
    }
}

void TfrePanelSchemaBrowser::NotifySettingsChanged()
{
    TfreBasicConnectedModulePanel::NotifySettingsChanged();
    const TSchemaBrowserConfig *config = SchemaBrowserConfig();
    const bool combo = config && config->NavigatorType == bntCombobox;
    pnlNavigator->setVisible(combo);
    pclMain->setVisible(!combo);
    pnlBrowser->layout()->setContentsMargins(combo ? QMargins() : QMargins(2, 2, 2, 2));
    pnlQuickNav->setVisible(config == nullptr || config->ShowQuickNavigator);
    for (TBrowserTabDef *def : std::as_const(FCurTabList)) {
        if (def->Browser) {
            def->Browser->NotifySettingsChanged();
        }
    }
}

QString TfrePanelSchemaBrowser::GetCurrentSchemaName() const
{
    const QString schema = cbbSchemaList->currentText();
    if (schema.compare(QLatin1String("PUBLIC"), Qt::CaseInsensitive) == 0) {
        return TfreBasicConnectedModulePanel::GetCurrentSchemaName();
    }
    return schema;
}

QString TfrePanelSchemaBrowser::GetPanelCaption() const
{
    QString caption = TfreBasicConnectedModulePanel::GetPanelCaption();
    const QString schema = cbbSchemaList->currentText();
    if (!schema.isEmpty() && !caption.contains(schema)) {
        caption += QLatin1Char(' ') + schema + QLatin1Char(' ');
    }
    caption += QStringLiteral(" - ") + ShownTabName();
    // The object the pages show: the list's current node. A click makes a node current before
    // the list's selection follows, and the caption is made in between.
    QString object;
    if (TfreOracleBrowser *browser = oltMain->Browser()) {
        object = browser->GetSelectedItem().Caption;
    } else if (const QList<TSchemaData> selected = oltMain->SelectedItems(); !selected.isEmpty()) {
        object = selected.constFirst().Caption;
    }
    if (!object.isEmpty()) {
        caption += QStringLiteral(": ") + object;
    }
    return caption;
}

QString TfrePanelSchemaBrowser::GetPanelModuleName() const
{
    return QStringLiteral("Schema browser");
}

void TfrePanelSchemaBrowser::RefreshCaption()
{
    if (ModulePanelManager) {
        ModulePanelManager->PanelCaptionChanged(this);
    }
}

void TfrePanelSchemaBrowser::SchemaChange()
{
    const QString schema = cbbSchemaList->currentText();
    if (oltMain->SchemaName() != schema) {
        oltMain->SetSchemaName(schema);
    } else {
        oltMain->ForceRefresh();
    }
    ObjectSelected();
}

void TfrePanelSchemaBrowser::HomeSchema()
{
    TOracleManager *manager = TOracleManager::Instance();
    if (manager && ConnID() > 0) {
        const int index = cbbSchemaList->findText(manager->GetCurrentSchema(ConnID()));
        if (index >= 0 && index != cbbSchemaList->currentIndex()) {
            cbbSchemaList->setCurrentIndex(index); // runs the schema change
            return;
        }
    }
    SchemaChange();
}

void TfrePanelSchemaBrowser::LoadSchemaList()
{
    const QString previous = cbbSchemaList->currentText();
    const QSignalBlocker blocker(cbbSchemaList);
    cbbSchemaList->clear();
    const TSchemaBrowserConfig *config = SchemaBrowserConfig();
    TSQLLines sql;
    OracleQueryFactory().BuildQuery(ConnID(), QString(), QString(),
                                    config && config->OnlyOwners ? TDDQuerySchemaList::Class()
                                                                 : TDDQueryUserList::Class(),
                                    sql);
    QStringList names;
    if (TOracleManager *manager = TOracleManager::Instance()) {
        std::unique_ptr<TBrenvoDataset> rows(manager->OpenQuery(ConnID(), this, sql, nullptr, true));
        for (; rows && !rows->Eof(); rows->Next()) {
            names.append(rows->FieldByName(QStringLiteral("USERNAME")).AsString());
        }
    }
    if (!names.contains(QStringLiteral("PUBLIC"))) {
        names.append(QStringLiteral("PUBLIC"));
    }
    names.sort(Qt::CaseInsensitive);
    cbbSchemaList->addItems(names);
    cbbSchemaList->setCurrentIndex(std::max(int(cbbSchemaList->findText(previous)), 0));
    FSchemaListLoaded = true;
}

void TfrePanelSchemaBrowser::SchemaListDropDown()
{
    if (cbbSchemaList->count() < 2 && !FSchemaListLoaded) {
        LoadSchemaList();
    }
}

void TfrePanelSchemaBrowser::RefreshSchemaList()
{
    LoadSchemaList();
    SchemaChange();
    RefreshCaption();
}

QString TfrePanelSchemaBrowser::CurrentFilter() const
{
    QString text = edtFilter->text();
    if (text.isEmpty()) {
        return {};
    }
    if (text.startsWith(QLatin1Char('!'))) {
        return QStringLiteral("!*") + text.mid(1) + QLatin1Char('*');
    }
    return QLatin1Char('*') + text + QLatin1Char('*');
}

void TfrePanelSchemaBrowser::ObjectSelected()
{
    if (pnlObjectInfo->isVisibleTo(this)) {
        lblCreated->clear();
        lblModified->clear();
        const QList<TSchemaData> selected = oltMain->SelectedItems();
        TfreOracleBrowser *browser = oltMain->Browser();
        if (browser && !oltMain->SchemaName().isEmpty() && !selected.isEmpty() &&
            !selected.constFirst().Caption.isEmpty()) {
            QDateTime created;
            QDateTime modified;
            if (browser->GetObjectModification(created, modified)) {
                const QString format = QStringLiteral("MM/dd/yyyy, hh:mm:ss");
                lblCreated->setText(created.toString(format));
                lblModified->setText(modified.toString(format));
            }
        }
    }
    RefreshCaption();
}

void TfrePanelSchemaBrowser::ShowTabsMenu(QWidget *Source, const QPoint &Pos)
{
    pmuTabs->popup(Source->mapToGlobal(Pos));
}

void TfrePanelSchemaBrowser::Customize()
{
    TfrmCheckboxList dialog(this);
    // The kinds the server has, each with its tab name as the item's object.
    for (QAction *item : pmuTabs->actions()) {
        const QString name = item->data().toString();
        if (name.isEmpty() || !item->isVisible()) {
            continue;
        }
        dialog.AddItem(item->text(), TabActive(name), name);
    }
    if (TDialogManager::ExecModal(&dialog) != QDialog::Accepted) {
        return;
    }
    TdtmBrowserManager *manager = BrowserManager();
    for (int i = 0; i < dialog.Count(); ++i) {
        if (manager) {
            manager->SetTabActive(dialog.ItemObject(i).toString(), dialog.IsChecked(i));
        }
    }
    UpdateTabMenu();
    const QString shown = ShownTabName();
    TfreOracleBrowser *before = CurrentBrowser();
    RebuildTabs(shown);
    if (before) {
        before->hide();
    }
    if (TfreOracleBrowser *now = CurrentBrowser()) {
        now->hide();
    }
    ShowCurrentBrowser();
    SelectTabControls();
}

void RegisterSchemaBrowserPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelSchemaBrowser>());
    RegisterDescribeWindow();
    RegisterPickerFrames();
}
