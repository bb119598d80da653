#include "browser/BrowserLibraries.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/TriggerBrowsers.h"
#include "oracle/DDQueryLists.h"

TfreBrowserLibraries::TfreBrowserLibraries(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserLibraries"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(page, new TfreSourceViewer(page));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(page, tr("Source"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsErrors"));
    sbrErrors = BrowserFillPage(page, new TfreSubBrowserErrors(page));
    AddPage(page, tr("Errors"));

    SetPageName(tr("Libraries"));
    Loaded();
}

void TfreBrowserLibraries::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                          const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryLibraryList::Class(), QStringLiteral("LIBRARY_NAME"),
                    QStringLiteral("STATUS"), -1, HasImages);
}

void TfreBrowserLibraries::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        const QString type = QStringLiteral("LIBRARY");
        switch (PageIndex) {
        case lpSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptLibraryGenerator,
                              type, SchemaName(), Selected().Caption);
            break;
        case lpDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case lpErrors:
            sbrErrors->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        default:
            break;
        }
    });
}

void RegisterLibraryBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserLibraries>(QStringLiteral("TfreBrowserLibraries")));
}
