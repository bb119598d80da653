#include "browser/BrowserMaterializedViews.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/ImageManager.h"
#include "core/UnbuiltActions.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace
{

QWidget *MvNewPage(const QString &Name)
{
    auto *page = new QWidget;
    page->setObjectName(Name);
    return page;
}

// A page that holds one widget, filling it.
template <class TWidget> TWidget *MvFill(QWidget *Page, TWidget *Widget)
{
    BrowserFlatLayout(Page)->addWidget(Widget);
    return Widget;
}

// The object type the dictionary gives a materialized view: servers before 9.0 list it as
// UNDEFINED, later ones as MATERIALIZED VIEW.
QString DependencyObjectType(TConnID ConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(ConnID),
                                OracleVersion90)
               ? QStringLiteral("MATERIALIZED VIEW")
               : QStringLiteral("UNDEFINED");
}

} // namespace

TfreBrowserMaterializedViews::TfreBrowserMaterializedViews(QWidget *AOwner)
    : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserMaterializedViews"));

    // Columns, with the data filter on the page's own toolbar
    QWidget *page = MvNewPage(QStringLiteral("tsColumns"));
    {
        QVBoxLayout *layout = BrowserFlatLayout(page);
        tbrColumns = new QToolBar(page);
        tbrColumns->setObjectName(QStringLiteral("tbrColumns"));
        tbrColumns->setToolButtonStyle(Qt::ToolButtonTextOnly);
        acDefineFilter =
            BrowserMakeAction(this, tbrColumns, QStringLiteral("acDefineFilter"),
                              tr("Define filter ..."), tr("Define filter for dataset"));
        acDefineFilter->setCheckable(true);
        tbnDefineFilter = qobject_cast<QToolButton *>(tbrColumns->widgetForAction(acDefineFilter));
        if (tbnDefineFilter) {
            tbnDefineFilter->setObjectName(QStringLiteral("tbnDefineFilter"));
        }
        sbrColumns = new TfreSubBrowserColumns(page);
        layout->addWidget(tbrColumns);
        layout->addWidget(sbrColumns, 1);
    }
    AddPage(page, tr("Columns"));

    page = MvNewPage(QStringLiteral("tsData"));
    bdnData = MvFill(page, new TfreBrowserDataNavigator(page));
    bdnData->setObjectName(QStringLiteral("bdnData"));
    AddPage(page, tr("Data"));

    page = MvNewPage(QStringLiteral("tsIndexes"));
    sbrIndexes = MvFill(page, new TfreSubBrowserIndexes(page));
    AddPage(page, tr("Indexes"));

    page = MvNewPage(QStringLiteral("tsTriggers"));
    sbrTriggers = MvFill(page, new TfreSubBrowserTriggers(page));
    AddPage(page, tr("Triggers"));

    page = MvNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = MvFill(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));

    page = MvNewPage(QStringLiteral("tsSource"));
    svrViewer = MvFill(page, new TfreSourceViewer(page));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(page, tr("Source"));

    acnDropMView = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropMView"),
                                     tr("Drop materialized view"), tr("Drop materialized view"));
    acnMViewCompile =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnMViewCompile"),
                          tr("&Recompile"), tr("Recompile the selected materialized view"));
    acnMViewCompile->setShortcut(QKeySequence(Qt::Key_F9));
    acMViewCompileInvalid =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acMViewCompileInvalid"),
                          tr("Recompile &all ..."), tr("Recompile all invalid objects"));
    acMViewCompileInvalid->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    for (QAction *action : {acDefineFilter, acnDropMView, acnMViewCompile, acMViewCompileInvalid}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    pumList->addAction(acnDropMView);
    pumList->addSeparator();
    pumList->addAction(acnMViewCompile);
    pumList->addAction(acMViewCompileInvalid);
    connect(pumList, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    const auto wire = [this](QAction *Action, void (TfreBrowserMaterializedViews::*Handler)()) {
        connect(Action, &QAction::triggered, this,
                [this, Handler] { BrowserGuarded(this, [this, Handler] { (this->*Handler)(); }); });
    };
    wire(acDefineFilter, &TfreBrowserMaterializedViews::acDefineFilterExecute);
    wire(acnDropMView, &TfreBrowserMaterializedViews::acnDropMViewExecute);
    wire(acnMViewCompile, &TfreBrowserMaterializedViews::acnMViewCompileExecute);
    wire(acMViewCompileInvalid, &TfreBrowserMaterializedViews::acMViewCompileInvalidExecute);

    SetPageName(tr("Materialized views"));
    pcMain->setCurrentIndex(mpColumns);
    DisableUnbuiltActions(this);
    UpdateActions();
}

TfreBrowserMaterializedViews::~TfreBrowserMaterializedViews() = default;

bool TfreBrowserMaterializedViews::IsAvailable(TConnID AConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(AConnID),
                                OracleVersion815);
}

bool TfreBrowserMaterializedViews::ObjectSelected() const
{
    return BrowserObjectSelected(SchemaName(), Selected().Caption);
}

void TfreBrowserMaterializedViews::UpdateActions()
{
    const bool selected = ObjectSelected();
    acnDropMView->setEnabled(selected);
    acnMViewCompile->setEnabled(selected);
    acMViewCompileInvalid->setEnabled(!SchemaName().isEmpty());
    acDefineFilter->setEnabled(selected);
    bool filtered = false;
    if (selected) {
        try {
            filtered = BrowserHasDataFilter(ConnID(), SchemaName(), Selected().Caption);
        } catch (const std::exception &) {
            // without browser settings there is no filter
        }
    }
    acDefineFilter->setChecked(filtered);
    const int image = filtered ? imgBrowserFilterSet : imgBrowserFilter;
    acDefineFilter->setProperty("ImageIndex", image);
    if (ImageManager) {
        acDefineFilter->setIcon(ImageManager->ilMain.Icon(image));
    }
}

void TfreBrowserMaterializedViews::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                                  const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    // Valid when compiled; any other compile state (NEEDS_COMPILE, ERROR) shows as invalid.
    HasImages = true;
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(), TDDQueryMViewList::Class());
    for (; !ds->Eof(); ds->Next()) {
        const bool valid = BrowserFieldText(*ds, QStringLiteral("COMPILE_STATE")) ==
                           QLatin1String("VALID");
        AddProc(this, nullptr, BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")),
                valid ? imgBrowserValid : imgBrowserInvalid, -1, 0, false);
    }
    UpdateActions();
}

void TfreBrowserMaterializedViews::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserMaterializedViews::ReactivatePage(int PageIndex)
{
    TfreOracleBrowser::ReactivatePage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        if (PageIndex == mpData) {
            bdnData->ReOpenDataset();
        } else {
            bdnData->CloseDataset();
        }
    });
}

void TfreBrowserMaterializedViews::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        if (PageIndex != mpData) {
            bdnData->CloseDataset();
        }
        const QString type = QStringLiteral("MATERIALIZED VIEW");
        switch (PageIndex) {
        case mpColumns:
            sbrColumns->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case mpData:
            bdnData->SetDataSource(ConnID(), SchemaName(), Selected().Caption, false, QString());
            break;
        case mpIndexes:
            sbrIndexes->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case mpTriggers:
            sbrTriggers->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case mpDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      DependencyObjectType(ConnID()));
            break;
        case mpSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptMViewGenerator,
                              type, SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserMaterializedViews::acDefineFilterExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserDefineFilter(this, ConnID(), SchemaName(), Selected().Caption);
    UpdateActions();
}

void TfreBrowserMaterializedViews::acnDropMViewExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropMView::Class(), FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this materialized view?"))) {
        RefreshList(true);
    }
}

void TfreBrowserMaterializedViews::acnMViewCompileExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandCompileMView::Class(), FSQL);
    // The list refills also after a failed compile, so it shows the new compile state; the
    // error follows.
    const auto refill = qScopeGuard([this] { RefreshList(true); });
    BrowserRunStatement(this, ConnID(), FSQL);
}

void TfreBrowserMaterializedViews::acMViewCompileInvalidExecute()
{
    if (SchemaName().isEmpty()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolRecompileObjects>(
            this, ConnID(), SchemaName(), Selected().Caption))) {
        RefreshList(true);
    }
}

void RegisterMaterializedViewBrowserFrame()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserMaterializedViews>(
        QStringLiteral("TfreBrowserMaterializedViews")));
}
