#include "browser/BrowserDBLinks.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/ToolLinkQueueDialogs.h"
#include "oracle/DDQueryLists.h"
#include "oracle/SQLCommandDDL.h"
#include "oracle/SQLCommandPackageCalls.h"

#include <QAction>
#include <QToolBar>

TfreBrowserDBLinks::TfreBrowserDBLinks(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserDBLinks"));

    auto *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(source, new TfreSourceViewer(source));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(source, tr("Source"));

    acCloseDBLink = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acCloseDBLink"),
                                      tr("&Close ..."),
                                      tr("Close the selected database link for the current session"));
    tbrOracleBrowser->addSeparator();
    acNewDBLink = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acNewDBLink"),
                                    tr("&New DB link..."), tr("Create a new database link"));
    acDropDBLink = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDropDBLink"),
                                     tr("&Drop DB link"), tr("Drop the selected database link"));
    connect(acCloseDBLink, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { CloseExecute(); }); });
    connect(acNewDBLink, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { NewExecute(); }); });
    connect(acDropDBLink, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });

    SetPageName(tr("DB links"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserDBLinks::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

bool TfreBrowserDBLinks::LinkCanBeChanged() const
{
    if (SchemaName() == QLatin1String("PUBLIC")) {
        return true;
    }
    const QString login = QueryFactoryConnectionInfo().GetUserName(ConnID());
    return login.isEmpty() || SchemaName().compare(login, Qt::CaseInsensitive) == 0;
}

void TfreBrowserDBLinks::UpdateActions()
{
    const bool selected = BrowserObjectSelected(SchemaName(), Selected().Caption);
    const bool changeable = !selected || LinkCanBeChanged();
    acNewDBLink->setEnabled(!SchemaName().isEmpty());
    acCloseDBLink->setEnabled(selected && changeable);
    acDropDBLink->setEnabled(selected && changeable);
    const QString closeHint = tr("Close the selected database link for the current session");
    const QString dropHint = tr("Drop the selected database link");
    const QString ownerHint =
        tr("Only its owner %1 can drop or close this private database link.").arg(SchemaName());
    acCloseDBLink->setToolTip(changeable ? closeHint : ownerHint);
    acCloseDBLink->setStatusTip(changeable ? closeHint : ownerHint);
    acDropDBLink->setToolTip(changeable ? dropHint : ownerHint);
    acDropDBLink->setStatusTip(changeable ? dropHint : ownerHint);
}

void TfreBrowserDBLinks::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserDBLinks::ClearSelected()
{
    TfreOracleBrowser::ClearSelected();
    UpdateActions();
}

void TfreBrowserDBLinks::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                        const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = false;
    BrowserFillList(this, AddProc, TDDQueryDBLinkList::Class(), QStringLiteral("DB_LINK"),
                    QString(), -1, HasImages);
    UpdateActions();
}

void TfreBrowserDBLinks::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    if (PageIndex != lpSource) {
        return;
    }
    BrowserGuarded(this, [this] {
        svrViewer->SetConnection(ConnID());
        BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptDBLinkGenerator,
                          QStringLiteral("DATABASE LINK"), SchemaName(), Selected().Caption);
    });
}

void TfreBrowserDBLinks::CloseExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption) || !LinkCanBeChanged()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandCloseDBLink::Class(), sql);
    BrowserRunStatement(this, ConnID(), sql,
                        tr("Are you sure you want to close this database link?"));
}

void TfreBrowserDBLinks::NewExecute()
{
    if (BrowserRunToolDialog(
            std::make_unique<TfrmToolNewDBLink>(this, ConnID(), SchemaName(), QString()))) {
        RefreshList(true);
    }
}

void TfreBrowserDBLinks::DropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption) || !LinkCanBeChanged()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropDBLink::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to drop this database link?"))) {
        RefreshList(true);
    }
}

void RegisterDBLinksBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserDBLinks>(QStringLiteral("TfreBrowserDBLinks")));
}
