#include "browser/BrowserIndexTypes.h"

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

TfreBrowserIndexTypes::TfreBrowserIndexTypes(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserIndexTypes"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsOperators"));
    lvwOperators = BrowserFillPage(
        page, BrowserMakeList(page, QStringLiteral("lvwOperators"),
                              {tr("Operator schema"), tr("Operator name"), tr("Binding #")},
                              {120, 200, 70}, {2}));
    AddPage(page, tr("Operators"));
    page = BrowserNewPage(QStringLiteral("tsIndexes"));
    lvwIndexes = BrowserFillPage(
        page, BrowserMakeList(page, QStringLiteral("lvwIndexes"),
                              {tr("Index owner"), tr("Index name"), tr("Table owner"),
                               tr("Table name"), tr("Uniqueness")},
                              {110, 180, 110, 180, 90}));
    AddPage(page, tr("Indexes"));
    page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(page, new TfreSourceViewer(page));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(page, tr("Source"));

    acnDropIndextype = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropIndextype"),
                                         tr("Drop index type"), tr("Drop the selected index type"));
    connect(acnDropIndextype, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acnDropIndextypeExecute(); }); });

    SetPageName(tr("Index types"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserIndexTypes::IsAvailable(TConnID AConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(AConnID),
                                OracleVersion815);
}

void TfreBrowserIndexTypes::UpdateActions()
{
    acnDropIndextype->setEnabled(BrowserObjectSelected(SchemaName(), Selected().Caption));
}

void TfreBrowserIndexTypes::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                           const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryIndexTypeList::Class(),
                    QStringLiteral("INDEXTYPE_NAME"), QString(), -1, HasImages);
    UpdateActions();
}

void TfreBrowserIndexTypes::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserIndexTypes::LoadList(QTreeWidget *List, TOracleFactoryQueryClass QueryClass,
                                     const QStringList &Fields)
{
    List->setUpdatesEnabled(false);
    List->clear();
    const auto restore = qScopeGuard([List] { List->setUpdatesEnabled(true); });
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption, QueryClass);
    for (; !ds->Eof(); ds->Next()) {
        QStringList texts;
        for (const QString &field : Fields) {
            texts << BrowserFieldText(*ds, field);
        }
        BrowserAddLine(List, texts);
    }
}

void TfreBrowserIndexTypes::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case ipOperators:
            LoadList(lvwOperators, TDDQueryOperatorsPerIndexType::Class(),
                     {QStringLiteral("OPERATOR_SCHEMA"), QStringLiteral("OPERATOR_NAME"),
                      QStringLiteral("BINDING#")});
            break;
        case ipIndexes:
            LoadList(lvwIndexes, TDDQueryIndexesPerIndexTypes::Class(),
                     {QStringLiteral("OWNER"), QStringLiteral("INDEX_NAME"),
                      QStringLiteral("TABLE_OWNER"), QStringLiteral("TABLE_NAME"),
                      QStringLiteral("UNIQUENESS")});
            break;
        case ipSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptIndexTypeGenerator,
                              QStringLiteral("INDEX TYPE"), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserIndexTypes::acnDropIndextypeExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropIndexType::Class(), FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this index type?"))) {
        RefreshList(true);
    }
}

void RegisterIndexTypeBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserIndexTypes>(QStringLiteral("TfreBrowserIndexTypes")));
}
