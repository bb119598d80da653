#include "browser/BrowserOutlines.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>

TfreBrowserOutlines::TfreBrowserOutlines(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserOutlines"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(page, new TfreSourceViewer(page));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(page, tr("Source"));
    page = BrowserNewPage(QStringLiteral("tsHints"));
    lvHints = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvHints"),
                                                    {tr("Node"), tr("Stage"), tr("Join pos."),
                                                     tr("Hint")},
                                                    {50, 50, 70, 400}, {0, 1, 2}));
    AddPage(page, tr("Hints"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("&Drop ..."),
                               tr("Drop the selected outline"));
    acRebuild = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRebuild"),
                                  tr("&Rebuild"), tr("Rebuild the selected outline"));
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acDropExecute(); }); });
    connect(acRebuild, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acRebuildExecute(); }); });

    SetPageName(tr("Outlines"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserOutlines::OutlineActionsAllowed()
{
    if (Selected().Data != onOutline || !BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return false;
    }
    TOracleManager *manager = TOracleManager::Instance();
    return manager
           && manager->GetUserName(ConnID()).compare(SchemaName(), Qt::CaseInsensitive) == 0;
}

void TfreBrowserOutlines::UpdateActions()
{
    bool allowed = false;
    try {
        allowed = OutlineActionsAllowed();
    } catch (const std::exception &) {
        // without a connection nothing is allowed
    }
    acDrop->setEnabled(allowed);
    acRebuild->setEnabled(allowed);
}

void TfreBrowserOutlines::AddOutlineNodes(TfreBasic *Sender, const QList<TOutlineRow> &Rows,
                                          const TAddNodeProc &AddProc)
{
    QString category;
    TNodeItem *categoryNode = nullptr;
    for (const TOutlineRow &row : Rows) {
        // A change of category starts a group; outlines before the first named category stay
        // at the root.
        if (row.Category != category) {
            category = row.Category;
            categoryNode = AddProc(Sender, nullptr, category, -1, -1, onCategory, false);
        }
        AddProc(Sender, categoryNode, row.Name, -1, -1, onOutline, false);
    }
}

void TfreBrowserOutlines::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                         const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    QList<TOutlineRow> rows;
    // The ALL views list the outlines of every owner they hold, without saying whose: another
    // schema's (or the session's own, when it may read the DBA views) come from the DBA view.
    std::unique_ptr<TBrenvoDataset> ds;
    switch (BrowserSchemaReach(ConnID(), SchemaName())) {
    case TBrowserSchemaReach::Dba:
        ds = BrowserOpenDbaQuery(this, ConnID(), SchemaName(), QString(),
                                 TDDQueryOutlineList::Class());
        break;
    case TBrowserSchemaReach::Own:
        ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                              TDDQueryOutlineList::Class());
        break;
    case TBrowserSchemaReach::None:
        break;
    }
    for (; ds && !ds->Eof(); ds->Next()) {
        rows.append({BrowserFieldText(*ds, QStringLiteral("CATEGORY")),
                     BrowserFieldText(*ds, QStringLiteral("NAME"))});
    }
    AddOutlineNodes(this, rows, AddProc);
    UpdateActions();
}

void TfreBrowserOutlines::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserOutlines::LoadHints()
{
    lvHints->setUpdatesEnabled(false);
    lvHints->clear();
    const auto restore = qScopeGuard([this] { lvHints->setUpdatesEnabled(true); });
    if (Selected().Data != onOutline || !BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryOutlineHints::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvHints, {BrowserFieldText(*ds, QStringLiteral("NODE")),
                                 BrowserFieldText(*ds, QStringLiteral("STAGE")),
                                 BrowserFieldText(*ds, QStringLiteral("JOIN_POS")),
                                 BrowserFieldText(*ds, QStringLiteral("HINT"))});
    }
}

void TfreBrowserOutlines::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case opSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptOutlineGenerator,
                              QStringLiteral("OUTLINE"), SchemaName(),
                              Selected().Data == onOutline ? Selected().Caption : QString());
            break;
        case opHints:
            LoadHints();
            break;
        default:
            break;
        }
    });
}

void TfreBrowserOutlines::RunOutlineCommand(TOracleFactoryQueryClass CommandClass,
                                            const QString &Question)
{
    if (!OutlineActionsAllowed()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, CommandClass, FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL, Question)) {
        RefreshList(true);
    }
}

void TfreBrowserOutlines::acDropExecute()
{
    RunOutlineCommand(TSQLCommandDropOutline::Class(),
                      tr("Are you sure you want to drop this outline?"));
}

void TfreBrowserOutlines::acRebuildExecute()
{
    RunOutlineCommand(TSQLCommandRebuildOutline::Class(),
                      tr("Are you sure you want to rebuild this outline?"));
}

void RegisterOutlineBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserOutlines>(QStringLiteral("TfreBrowserOutlines")));
}
