#include "browser/BrowserMaterializedViewLogs.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

TfreBrowserMaterializedViewLogs::TfreBrowserMaterializedViewLogs(QWidget *AOwner)
    : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserMaterializedViewLogs"));
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tsColumns"));
    lvColumns = BrowserMakeList(page, QStringLiteral("lvColumns"),
                                {tr("Column"), tr("#"), tr("Data type"), tr("Null?"),
                                 tr("Default")},
                                {180, 40, 140, 50, 140}, {1});
    BrowserFlatLayout(page)->addWidget(lvColumns);
    AddPage(page, tr("Columns"));

    page = new QWidget;
    page->setObjectName(QStringLiteral("tsSource"));
    svrViewer = new TfreSourceViewer(page);
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    BrowserFlatLayout(page)->addWidget(svrViewer);
    AddPage(page, tr("Source"));

    acnDropMViewLog =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropMViewLog"),
                          tr("Drop materialized view log"), tr("Drop materialized view log"));
    connect(acnDropMViewLog, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acnDropMViewLogExecute(); }); });

    SetPageName(tr("Materialized view logs"));
    BrowserRegisterLists({lvColumns});
    pcMain->setCurrentIndex(lpColumns);
    acnDropMViewLog->setEnabled(false);
}

bool TfreBrowserMaterializedViewLogs::IsAvailable(TConnID AConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(AConnID),
                                OracleVersion90);
}

void TfreBrowserMaterializedViewLogs::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                                     const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryMViewLogList::Class(), QStringLiteral("MASTER"),
                    QString(), -1, HasImages);
}

void TfreBrowserMaterializedViewLogs::LoadColumns()
{
    lvColumns->setUpdatesEnabled(false);
    lvColumns->clear();
    const auto done = qScopeGuard([this] { lvColumns->setUpdatesEnabled(true); });
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryColumnsPerMViewLog::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvColumns, {BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME")),
                                   BrowserFieldText(*ds, QStringLiteral("COLUMN_ID")),
                                   BrowserDataTypeText(*ds),
                                   BrowserFieldText(*ds, QStringLiteral("NULLABLE")),
                                   BrowserFieldText(*ds, QStringLiteral("DATA_DEFAULT"))});
    }
}

void TfreBrowserMaterializedViewLogs::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    acnDropMViewLog->setEnabled(BrowserObjectSelected(SchemaName(), Selected().Caption));
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case lpColumns:
            LoadColumns();
            break;
        case lpSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptMViewLogGenerator,
                              QStringLiteral("MATERIALIZED VIEW LOG"), SchemaName(),
                              Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserMaterializedViewLogs::acnDropMViewLogExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropMViewLog::Class(), FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this materialized view log?"))) {
        RefreshList(true);
    }
}

void RegisterMaterializedViewLogBrowserFrame()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserMaterializedViewLogs>(
        QStringLiteral("TfreBrowserMaterializedViewLogs")));
}
