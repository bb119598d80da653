#include "browser/BrowserQueues.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/ToolLinkQueueDialogs.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/SQLCommandPackageCalls.h"

#include <QAction>
#include <QMenu>
#include <QToolBar>

TfreBrowserQueues::TfreBrowserQueues(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserQueues"));

    auto *source = new QWidget;
    source->setObjectName(QStringLiteral("tsSource"));
    svrViewer = new TfreSourceViewer(source);
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    BrowserFlatLayout(source)->addWidget(svrViewer);
    AddPage(source, tr("Source"));

    acNewQueue = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acNewQueue"),
                                   tr("New Queue ..."), tr("Create a new Queue"));
    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("Drop ..."),
                               tr("Drop the selected object ..."));
    connect(acNewQueue, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (BrowserRunToolDialog(
                    std::make_unique<TfrmToolNewQueue>(this, ConnID(), SchemaName(), QString()))) {
                RefreshList(true);
            }
        });
    });
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });

    SetPageName(tr("Queues"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserQueues::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

bool TfreBrowserQueues::QueueSelected() const
{
    return !SchemaName().isEmpty() && !Selected().Caption.isEmpty()
           && Selected().Data == qnQueue;
}

void TfreBrowserQueues::UpdateActions()
{
    acDrop->setEnabled(QueueSelected());
}

void TfreBrowserQueues::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserQueues::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                       const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = false;
    if (Parent) {
        return;
    }
    FSQL.Clear();
    OracleQueryFactory().BuildQuery(ConnID(), SchemaName(), QString(), TDDQueryQueueList::Class(),
                                    FSQL);
    std::unique_ptr<TBrenvoDataset> ds(OpenQuery());
    TNodeItem *tableNode = nullptr;
    QString previous;
    bool first = true;
    for (; !ds->Eof(); ds->Next()) {
        const QString table = BrowserFieldText(*ds, QStringLiteral("QUEUE_TABLE"));
        if (first || table != previous) {
            tableNode = AddProc(this, nullptr, table, -1, -1, qnQueueTable, false);
            previous = table;
            first = false;
        }
        AddProc(this, tableNode, BrowserFieldText(*ds, QStringLiteral("NAME")), -1, -1, qnQueue,
                false);
    }
}

void TfreBrowserQueues::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    if (PageIndex != qpSource) {
        return;
    }
    BrowserGuarded(this, [this] {
        svrViewer->SetConnection(ConnID());
        svrViewer->SetSource(QString(), QString(), 0);
        const QString name = Selected().Caption;
        if (SchemaName().isEmpty() || name.isEmpty()) {
            return;
        }
        TScriptGeneratorClass generator;
        if (Selected().Data == qnQueueTable) {
            generator = TScriptGeneratorClass::TScriptQueueTableGenerator;
        } else if (Selected().Data == qnQueue) {
            generator = TScriptGeneratorClass::TScriptQueueGenerator;
        } else {
            return;
        }
        svrViewer->SetSource(name,
                             BrowserGenerateScript(ConnID(), generator, QString(), name,
                                                   SchemaName()),
                             0);
    });
}

void TfreBrowserQueues::DropExecute()
{
    if (!QueueSelected()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandDropQueue::Class(),
                          sql);
    if (BrowserRunStatement(this, ConnID(), sql, tr("Are you sure you want to drop this queue?"))) {
        RefreshList(true);
    }
}

void RegisterQueuesBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserQueues>(QStringLiteral("TfreBrowserQueues")));
}
