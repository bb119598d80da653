#include "browser/BrowserDimensions.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QScopeGuard>
#include <QToolBar>

TfreBrowserDimensions::TfreBrowserDimensions(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserDimensions"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(page, new TfreSourceViewer(page));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(page, tr("Source"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("Drop"),
                               tr("Drop dimension"));
    acCompile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acCompile"),
                                  tr("Compile"), tr("Recompile dimension"));
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acDropExecute(); }); });
    connect(acCompile, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { acCompileExecute(); }); });

    SetPageName(tr("Dimensions"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserDimensions::IsAvailable(TConnID AConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(AConnID),
                                OracleVersion815);
}

void TfreBrowserDimensions::UpdateActions()
{
    const bool selected = BrowserObjectSelected(SchemaName(), Selected().Caption);
    acDrop->setEnabled(selected);
    acCompile->setEnabled(selected);
}

void TfreBrowserDimensions::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                           const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = true;
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                               TDDQueryDimensionList::Class());
    for (; !ds->Eof(); ds->Next()) {
        // ERROR and VALID have their images; NEEDS_COMPILE shows none.
        const QString state = BrowserFieldText(*ds, QStringLiteral("COMPILE_STATE"));
        const int image = state == QLatin1String("ERROR")   ? imgBrowserInvalid
                          : state == QLatin1String("VALID") ? imgBrowserValid
                                                            : -1;
        AddProc(this, nullptr, BrowserFieldText(*ds, QStringLiteral("DIMENSION_NAME")), image, -1,
                0, false);
    }
    UpdateActions();
}

void TfreBrowserDimensions::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserDimensions::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    if (PageIndex != dpSource) {
        return;
    }
    BrowserGuarded(this, [this] {
        svrViewer->SetConnection(ConnID());
        BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptDimensionGenerator,
                          QStringLiteral("DIMENSION"), SchemaName(), Selected().Caption);
    });
}

void TfreBrowserDimensions::acDropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropDimension::Class(), FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this dimension?"))) {
        RefreshList(true);
    }
}

void TfreBrowserDimensions::acCompileExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandCompileDimension::Class(), FSQL);
    // The list refills also after a failed compile, so it shows the new compile state; the
    // error follows.
    const auto refill = qScopeGuard([this] { RefreshList(true); });
    BrowserRunStatement(this, ConnID(), FSQL);
}

void RegisterDimensionBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserDimensions>(QStringLiteral("TfreBrowserDimensions")));
}
