#include "browser/BrowserDirectories.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>

TfreBrowserDirectories::TfreBrowserDirectories(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserDirectories"));

    auto *tables = BrowserNewPage(QStringLiteral("tsExternalTables"));
    lvwExternalTables = BrowserFillPage(
        tables, BrowserMakeList(tables, QStringLiteral("lvwExternalTables"),
                                {tr("Table owner"), tr("Table name"), tr("Location")},
                                {120, 180, 240}));
    AddPage(tables, tr("External tables"));

    auto *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(source, new TfreSourceViewer(source));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(source, tr("Source"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("&Drop..."),
                               tr("Drop the selected directory"));
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });

    SetPageName(tr("Directories"));
    BrowserRegisterLists({lvwExternalTables});
    pcMain->setCurrentIndex(dpExternalTables);
    Loaded();
    UpdateActions();
}

bool TfreBrowserDirectories::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

void TfreBrowserDirectories::UpdateActions()
{
    acDrop->setEnabled(BrowserObjectSelected(SchemaName(), Selected().Caption));
}

void TfreBrowserDirectories::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserDirectories::ClearSelected()
{
    TfreOracleBrowser::ClearSelected();
    UpdateActions();
}

void TfreBrowserDirectories::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                            const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = false;
    BrowserFillList(this, AddProc, TDDQueryDirectoryList::Class(),
                    QStringLiteral("DIRECTORY_NAME"), QString(), -1, HasImages);
}

void TfreBrowserDirectories::LoadExternalTables()
{
    lvwExternalTables->setUpdatesEnabled(false);
    lvwExternalTables->clear();
    const auto done = qScopeGuard([this] { lvwExternalTables->setUpdatesEnabled(true); });
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryTablesPerDirectory::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvwExternalTables, {BrowserFieldText(*ds, QStringLiteral("OWNER")),
                                           BrowserFieldText(*ds, QStringLiteral("TABLE_NAME")),
                                           BrowserFieldText(*ds, QStringLiteral("LOCATION"))});
    }
}

void TfreBrowserDirectories::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case dpExternalTables:
            LoadExternalTables();
            break;
        case dpSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptDirectoryGenerator,
                              QStringLiteral("DIRECTORY"), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserDirectories::DropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropDirectory::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to drop this directory?"))) {
        RefreshList(true);
    }
}

void RegisterDirectoriesBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserDirectories>(QStringLiteral("TfreBrowserDirectories")));
}
