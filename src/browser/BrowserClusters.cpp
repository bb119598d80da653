#include "browser/BrowserClusters.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/TriggerBrowsers.h"
#include "oracle/DDQueryLists.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QToolBar>
#include <QTreeWidget>

TfreBrowserClusters::TfreBrowserClusters(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserClusters"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsColumns"));
    sbrColumns = BrowserFillPage(page, new TfreSubBrowserColumns(page));
    AddPage(page, tr("Columns"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsTables"));
    lvTables = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvTables"),
                                                     {tr("Table name"), tr("Tablespace")}, {200, 150}));
    AddPage(page, tr("Tables"));
    page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(page, new TfreSourceViewer(page));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(page, tr("Source"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"),
                               tr("&Drop cluster..."), tr("Drop the selected cluster"));
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acDropExecute(); }); });

    SetPageName(tr("Clusters"));
    Loaded();
    UpdateActions();
}

void TfreBrowserClusters::UpdateActions()
{
    acDrop->setEnabled(BrowserObjectSelected(SchemaName(), Selected().Caption));
}

void TfreBrowserClusters::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                         const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryClusterList::Class(), QStringLiteral("CLUSTER_NAME"),
                    QString(), -1, HasImages);
    UpdateActions();
}

void TfreBrowserClusters::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserClusters::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        const QString type = QStringLiteral("CLUSTER");
        switch (PageIndex) {
        case cpColumns:
            sbrColumns->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case cpDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case cpTables: {
            lvTables->clear();
            if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
                break;
            }
            auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                       TDDQueryTablesPerCluster::Class());
            for (; !ds->Eof(); ds->Next()) {
                BrowserAddLine(lvTables, {BrowserFieldText(*ds, QStringLiteral("TABLE_NAME")),
                                          BrowserFieldText(*ds, QStringLiteral("TABLESPACE_NAME"))});
            }
            break;
        }
        case cpSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptClusterGenerator,
                              type, SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserClusters::acDropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropCluster::Class(), FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this cluster?"))) {
        RefreshList(true);
    }
}

void RegisterClusterBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserClusters>(QStringLiteral("TfreBrowserClusters")));
}
