#include "browser/BrowserJava.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QToolBar>

namespace
{

inline constexpr int imgJavaGroup = 31;
inline constexpr int imgJavaGroupOpen = 135;

struct TJavaGroup {
    const char *Caption;
    quintptr Group;
    quintptr Child;
    const char *DictionaryType;
};

const TJavaGroup JavaGroups[] = {
    {QT_TRANSLATE_NOOP("TfreBrowserJava", "Classes"), TfreBrowserJava::jgClasses,
     TfreBrowserJava::jnClass, "JAVA CLASS"},
    {QT_TRANSLATE_NOOP("TfreBrowserJava", "Data"), TfreBrowserJava::jgData,
     TfreBrowserJava::jnData, "JAVA DATA"},
    {QT_TRANSLATE_NOOP("TfreBrowserJava", "Resources"), TfreBrowserJava::jgResources,
     TfreBrowserJava::jnResource, "JAVA RESOURCE"},
    {QT_TRANSLATE_NOOP("TfreBrowserJava", "Sources"), TfreBrowserJava::jgSources,
     TfreBrowserJava::jnSource, "JAVA SOURCE"},
};

TOracleFactoryQueryClass JavaListClass(quintptr Group)
{
    switch (Group) {
    case TfreBrowserJava::jgClasses:
        return TDDQueryJavaClassList::Class();
    case TfreBrowserJava::jgData:
        return TDDQueryJavaDataList::Class();
    case TfreBrowserJava::jgResources:
        return TDDQueryJavaResourceList::Class();
    case TfreBrowserJava::jgSources:
        return TDDQueryJavaSourceList::Class();
    default:
        return nullptr;
    }
}

} // namespace

TfreBrowserJava::TfreBrowserJava(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserJava"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsCode"));
    svrCode = BrowserFillPage(page, new TfreSourceViewer(page));
    svrCode->setObjectName(QStringLiteral("svrCode"));
    AddPage(page, tr("Code"));
    page = BrowserNewPage(QStringLiteral("tsErrors"));
    sbrErrors = BrowserFillPage(page, new TfreSubBrowserErrors(page));
    AddPage(page, tr("Errors"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsGrants"));
    sbrGrants = BrowserFillPage(page, new TfreSubBrowserGrants(page));
    AddPage(page, tr("Grants"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("&Drop ..."),
                               tr("Drop the selected object"));
    tbrOracleBrowser->addSeparator();
    acRecompile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRecompile"),
                                    tr("Recompile"), tr("Recompile selected object"));
    acRecompileAll = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRecompileAll"),
                                       tr("Recompile all"), tr("Recompile all objects"));
    acDropObjects = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDropObjects"),
                                      tr("Drop multiple objects ..."), tr("Drop multiple objects"));
    const auto wire = [this](QAction *Action, void (TfreBrowserJava::*Handler)()) {
        connect(Action, &QAction::triggered, this,
                [this, Handler] { BrowserGuarded(this, [this, Handler] { (this->*Handler)(); }); });
    };
    wire(acDrop, &TfreBrowserJava::acDropExecute);
    wire(acRecompile, &TfreBrowserJava::acRecompileExecute);
    wire(acRecompileAll, &TfreBrowserJava::acRecompileAllExecute);
    wire(acDropObjects, &TfreBrowserJava::acDropObjectsExecute);

    SetPageName(tr("Java"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserJava::IsAvailable(TConnID AConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(AConnID),
                                OracleVersion81);
}

QString TfreBrowserJava::JavaCaption(const QString &LongName, const QString &ObjectName)
{
    const QString caption = LongName.trimmed().replace(QLatin1Char('/'), QLatin1Char('.'));
    return caption.isEmpty() ? ObjectName : caption;
}

QString TfreBrowserJava::GetObjectType()
{
    for (const TJavaGroup &group : JavaGroups) {
        if (Selected().Data == group.Child) {
            return QString::fromLatin1(group.DictionaryType);
        }
    }
    return {};
}

QString TfreBrowserJava::GetSelectedObjectName()
{
    const TSchemaData selected = GetSelectedItem();
    return selected.CustomInfo.isEmpty() ? selected.Caption : selected.CustomInfo;
}

bool TfreBrowserJava::ObjectSelected()
{
    return !GetObjectType().isEmpty() && BrowserObjectSelected(SchemaName(), GetSelectedObjectName());
}

void TfreBrowserJava::UpdateActions()
{
    const bool selected = ObjectSelected();
    acDrop->setEnabled(selected);
    acRecompile->setEnabled(selected);
    acRecompileAll->setEnabled(!SchemaName().isEmpty());
    // A group names no kind of object, so there is nothing to offer for it.
    acDropObjects->setEnabled(!SchemaName().isEmpty() && !GetObjectType().isEmpty());
}

void TfreBrowserJava::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                     const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = true;
    if (!Parent) {
        for (const TJavaGroup &group : JavaGroups) {
            AddProc(this, nullptr, tr(group.Caption), imgJavaGroup, imgJavaGroupOpen, group.Group,
                    true);
        }
        UpdateActions();
        return;
    }
    TSchemaData parent;
    GetNodeData(Parent, parent);
    const TOracleFactoryQueryClass listClass = JavaListClass(parent.Data);
    if (!listClass) {
        return;
    }
    const quintptr childCode = parent.Data / 10;
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(), listClass);
    for (; !ds->Eof(); ds->Next()) {
        const QString name = BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME"));
        const int image = BrowserStatusImage(BrowserFieldText(*ds, QStringLiteral("STATUS")));
        TNodeItem *node =
            AddProc(this, Parent,
                    JavaCaption(BrowserFieldText(*ds, QStringLiteral("LONG_NAME")), name), image,
                    image, childCode, false);
        if (node) {
            node->Data().CustomInfo = SchemaDataText(name);
        }
    }
}

void TfreBrowserJava::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserJava::LoadCode()
{
    svrCode->SetConnection(ConnID());
    svrCode->SetSource(QString(), QString(), 0);
    if (!ObjectSelected()) {
        return;
    }
    // Classes keep no source: their page stays empty.
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), GetSelectedObjectName(),
                               TDDQueryObjectSource::Class(), {GetObjectType()});
    QStringList lines;
    for (; !ds->Eof(); ds->Next()) {
        lines << TrimRightLineBreaks(BrowserFieldText(*ds, QStringLiteral("TEXT")));
    }
    svrCode->SetSource(Selected().Caption, lines.join(QLatin1Char('\n')), 0);
}

void TfreBrowserJava::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        const QString name = ObjectSelected() ? GetSelectedObjectName() : QString();
        const QString type = GetObjectType();
        switch (PageIndex) {
        case jpCode:
            LoadCode();
            break;
        case jpErrors:
            sbrErrors->LoadData(ConnID(), UseDBAViews(), SchemaName(), name, type);
            break;
        case jpDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), name, type);
            break;
        case jpGrants:
            sbrGrants->LoadData(ConnID(), UseDBAViews(), SchemaName(), name, type);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserJava::acDropExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), GetSelectedObjectName(),
                          TSQLCommandDropJava::Class(), FSQL, {GetObjectType()});
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this Java object?"))) {
        RefreshList(true);
    }
}

void TfreBrowserJava::acRecompileExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), GetSelectedObjectName(),
                          TSQLCommandCompileJava::Class(), FSQL, {GetObjectType()});
    if (BrowserRunStatement(this, ConnID(), FSQL)) {
        RefreshList(true);
    }
}

void TfreBrowserJava::acRecompileAllExecute()
{
    if (SchemaName().isEmpty()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolRecompileObjects>(
            this, ConnID(), SchemaName(), ObjectSelected() ? GetSelectedObjectName() : QString()))) {
        RefreshList(true);
    }
}

void TfreBrowserJava::acDropObjectsExecute()
{
    // A group (or nothing) selected names no kind of object to drop.
    const QString type = GetObjectType();
    if (type.isEmpty() || SchemaName().isEmpty()) {
        return;
    }
    BrowserDropMultipleObjects(this, ConnID(), SchemaName(), type);
}

void RegisterJavaBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserJava>(QStringLiteral("TfreBrowserJava")));
}
