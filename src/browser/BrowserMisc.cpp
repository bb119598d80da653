#include "browser/BrowserMisc.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/UnbuiltActions.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/SQLCommandDDL.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace
{

TfreSourceViewer *MbSourceViewer(QWidget *Page)
{
    auto *viewer = new TfreSourceViewer(Page);
    viewer->setObjectName(QStringLiteral("svrViewer"));
    return BrowserFillPage(Page, viewer);
}

// A value label of an information page: named, selectable, empty until loaded.
QLabel *MbValueLabel(QWidget *Parent, const QString &Name)
{
    auto *label = new QLabel(Parent);
    label->setObjectName(Name);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// Asks for the new name of a rename of the selected object and runs TSQLCommandRename; false
// when nothing ran (no selection, Cancel).
bool MbRename(TfreOracleBrowser *Frame, const QString &Title, const QString &Prompt)
{
    const QString current = Frame->Selected().Caption;
    if (current.isEmpty()) {
        return false;
    }
    // The plain RENAME works in the user's own schema only.
    BrowserRequireOwnerForRename(Frame->ConnID(), Frame->SchemaName());
    QString newName;
    if (!BrowserAskNewName(Frame, Title, Prompt, current, newName)) {
        return false;
    }
    TSQLLines sql;
    BrowserBuildStatement(Frame->ConnID(), Frame->SchemaName(), current, TSQLCommandRename::Class(),
                          sql, {newName});
    return BrowserRunStatement(Frame, Frame->ConnID(), sql);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Operators

TfreBrowserOperators::TfreBrowserOperators(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserOperators"));
    QWidget *page = BrowserNewPage(QStringLiteral("tsAncillary"));
    lvAncillaries = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvAncillaries"),
                                                 {tr("Binding#"), tr("Primary operator"),
                                                  tr("Prim. bind#")},
                                                 {70, 250, 80}, {0, 2}));
    AddPage(page, tr("Ancillary"));
    page = BrowserNewPage(QStringLiteral("tsArguments"));
    lvArguments = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvArguments"),
                                               {tr("Binding#"), tr("Position"), tr("Argument type")},
                                               {70, 70, 250}, {0, 1}));
    AddPage(page, tr("Arguments"));
    page = BrowserNewPage(QStringLiteral("tsBindings"));
    lvBindings = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvBindings"),
                                              {tr("#"), tr("Function"), tr("Returns"),
                                               tr("Implements")},
                                              {40, 220, 160, 200}, {0}));
    AddPage(page, tr("Bindings"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsGrants"));
    sbrGrants = BrowserFillPage(page, new TfreSubBrowserGrants(page));
    AddPage(page, tr("Grants"));
    page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = MbSourceViewer(page);
    AddPage(page, tr("Source"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"),
                               tr("&Drop operator..."), tr("Drop the selected operator"));
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });

    SetPageName(tr("Operators"));
    Loaded();
}

QString TfreBrowserOperators::QualifiedName(const QString &Schema, const QString &Name)
{
    if (!Schema.isEmpty() && !Name.isEmpty()) {
        return Schema + QLatin1Char('.') + Name;
    }
    return Schema + Name;
}

void TfreBrowserOperators::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                          const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryOperatorList::Class(), QStringLiteral("OPERATOR_NAME"),
                    QString(), -1, HasImages);
}

void TfreBrowserOperators::LoadList(QTreeWidget *List, TOracleFactoryQueryClass QueryClass)
{
    List->setUpdatesEnabled(false);
    List->clear();
    auto restore = qScopeGuard([List] { List->setUpdatesEnabled(true); });
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption, QueryClass);
    for (; !ds->Eof(); ds->Next()) {
        const auto f = [&ds](const char *Name) {
            return BrowserFieldText(*ds, QString::fromLatin1(Name));
        };
        if (List == lvAncillaries) {
            BrowserAddLine(List, {f("BINDING#"), QualifiedName(f("PRIMOP_OWNER"), f("PRIMOP_NAME")),
                                  f("PRIMOP_BIND#")});
        } else if (List == lvArguments) {
            BrowserAddLine(List, {f("BINDING#"), f("POSITION"), f("ARGUMENT_TYPE")});
        } else {
            BrowserAddLine(List, {f("BINDING#"), f("FUNCTION_NAME"),
                                  QualifiedName(f("RETURN_SCHEMA"), f("RETURN_TYPE")),
                                  QualifiedName(f("IMPLEMENTATION_TYPE_SCHEMA"),
                                                f("IMPLEMENTATION_TYPE"))});
        }
    }
}

void TfreBrowserOperators::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    acDrop->setEnabled(BrowserObjectSelected(SchemaName(), Selected().Caption));
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case opAncillary:
            LoadList(lvAncillaries, TDDQueryAncillariesPerOperator::Class());
            break;
        case opArguments:
            LoadList(lvArguments, TDDQueryArgumentsPerOperator::Class());
            break;
        case opBindings:
            LoadList(lvBindings, TDDQueryBindingsPerOperator::Class());
            break;
        case opDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      QStringLiteral("OPERATOR"));
            break;
        case opGrants:
            sbrGrants->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                QStringLiteral("OPERATOR"));
            break;
        case opSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptOperatorGenerator,
                              QStringLiteral("OPERATOR"), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserOperators::DropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropOperator::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to drop this operator?"))) {
        RefreshList(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Sequences

TfreBrowserSequences::TfreBrowserSequences(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserSequences"));
    QWidget *page = BrowserNewPage(QStringLiteral("tsInfo"));
    {
        auto *layout = new QFormLayout(page);
        const auto row = [&](const QString &Caption, const QString &Name) {
            QLabel *value = MbValueLabel(page, Name);
            layout->addRow(new QLabel(Caption, page), value);
            return value;
        };
        lblName = row(tr("Name"), QStringLiteral("lblName"));
        lblMinValue = row(tr("Min. value"), QStringLiteral("lblMinValue"));
        lblMaxValue = row(tr("Max. value"), QStringLiteral("lblMaxValue"));
        lblIncBy = row(tr("Inc. by"), QStringLiteral("lblIncBy"));
        lblLastNr = row(tr("Last nr."), QStringLiteral("lblLastNr"));
        lblCacheSize = row(tr("Cache size"), QStringLiteral("lblCacheSize"));
    }
    AddPage(page, tr("&Info"));
    page = BrowserNewPage(QStringLiteral("tsGrants"));
    sbrGrants = BrowserFillPage(page, new TfreSubBrowserGrants(page));
    AddPage(page, tr("Grants"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = MbSourceViewer(page);
    AddPage(page, tr("Source"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("Drop sequence"),
                               tr("Drop the selected sequence"));
    acRename = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRename"),
                                 tr("&Rename sequence ..."), tr("Rename the selected sequence"));
    acnDropObjects = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropObjects"),
                                       tr("Drop multiple objects ..."), tr("Drop multiple objects"));
    pumList->addAction(acDrop);
    pumList->addAction(acRename);
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });
    connect(acRename, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { RenameExecute(); }); });
    connect(acnDropObjects, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            BrowserDropMultipleObjects(this, ConnID(), SchemaName(), QStringLiteral("SEQUENCE"));
        });
    });

    SetPageName(tr("Sequences"));
    Loaded();
    UpdateActions();
}

void TfreBrowserSequences::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                          const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQuerySequenceList::Class(), QStringLiteral("SEQUENCE_NAME"),
                    QString(), -1, HasImages);
}

void TfreBrowserSequences::UpdateActions()
{
    const bool selected = BrowserObjectSelected(SchemaName(), Selected().Caption);
    acDrop->setEnabled(selected);
    acRename->setEnabled(!Selected().Caption.isEmpty());
}

void TfreBrowserSequences::LoadInfo()
{
    for (QLabel *label : {lblName, lblMinValue, lblMaxValue, lblIncBy, lblLastNr, lblCacheSize}) {
        label->clear();
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQuerySequenceInfo::Class());
    if (ds->Eof()) {
        return;
    }
    lblName->setText(BrowserFieldText(*ds, QStringLiteral("SEQUENCE_NAME")));
    lblMinValue->setText(BrowserFieldText(*ds, QStringLiteral("MIN_VALUE")));
    lblMaxValue->setText(BrowserFieldText(*ds, QStringLiteral("MAX_VALUE")));
    lblIncBy->setText(BrowserFieldText(*ds, QStringLiteral("INCREMENT_BY")));
    lblLastNr->setText(BrowserFieldText(*ds, QStringLiteral("LAST_NUMBER")));
    lblCacheSize->setText(BrowserFieldText(*ds, QStringLiteral("CACHE_SIZE")));
}

void TfreBrowserSequences::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case spInfo:
            LoadInfo();
            break;
        case spGrants:
            sbrGrants->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                QStringLiteral("SEQUENCE"));
            break;
        case spDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      QStringLiteral("SEQUENCE"));
            break;
        case spSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptSequenceGenerator,
                              QStringLiteral("SEQUENCE"), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserSequences::DropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropSequence::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to drop this sequence?"))) {
        RefreshList(false);
    }
}

void TfreBrowserSequences::RenameExecute()
{
    if (MbRename(this, tr("Rename sequence"), tr("Enter a new sequence name"))) {
        RefreshList(false);
    }
}

// ---------------------------------------------------------------------------------------------
// Synonyms

TfreBrowserSynonyms::TfreBrowserSynonyms(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserSynonyms"));
    QWidget *page = BrowserNewPage(QStringLiteral("tsDetails"));
    {
        QVBoxLayout *layout = BrowserFlatLayout(page);
        auto *caption = new QLabel(tr("Synonym refers to"), page);
        caption->setContentsMargins(4, 4, 4, 2);
        layout->addWidget(caption);
        auto *labels = new QWidget(page);
        auto *form = new QFormLayout(labels);
        form->setContentsMargins(12, 0, 4, 4);
        const auto row = [&](const QString &Caption, const QString &Name) {
            QLabel *value = MbValueLabel(labels, Name);
            form->addRow(new QLabel(Caption, labels), value);
            return value;
        };
        lblObjectOwner = row(tr("Object owner"), QStringLiteral("lblObjectOwner"));
        lblObjectName = row(tr("Object name"), QStringLiteral("lblObjectName"));
        lblDBLink = row(tr("DB link"), QStringLiteral("lblDBLink"));
        lblObjectType = row(tr("Object type"), QStringLiteral("lblObjectType"));
        layout->addWidget(labels);
        pnlDetails = new QWidget(page);
        pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
        QVBoxLayout *panel = BrowserFlatLayout(pnlDetails);
        lblDetailsMessage = new QLabel(pnlDetails);
        lblDetailsMessage->setObjectName(QStringLiteral("lblDetailsMessage"));
        lblDetailsMessage->setAlignment(Qt::AlignCenter);
        panel->addWidget(lblDetailsMessage);
        layout->addWidget(pnlDetails, 1);
    }
    AddPage(page, tr("Details"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = MbSourceViewer(page);
    AddPage(page, tr("Source"));

    acNewSynonym = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acNewSynonym"),
                                     tr("&New synonym ..."), tr("Create a new synonym"));
    acDropSynonym = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDropSynonym"),
                                      tr("&Drop synonym"), tr("Drop the selected synonym"));
    acRenameSynonym = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRenameSynonym"),
                                        tr("&Rename synonym ..."), tr("Rename the selected synonym"));
    acSynonymCompile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acSynonymCompile"),
                                         tr("&Recompile"), tr("Recompile the selected synonym"));
    acSynonymCompileInvalid =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acSynonymCompileInvalid"),
                          tr("Recompile &all..."), tr("Recompile all invalid objects"));
    acnDropObjects = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropObjects"),
                                       tr("Drop multiple objects ..."), tr("Drop multiple objects"));
    pumList->addAction(acDropSynonym);
    pumList->addAction(acRenameSynonym);
    connect(acNewSynonym, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (BrowserRunToolDialog(std::make_unique<TfrmToolNewSynonym>(
                    this, ConnID(), SchemaName(), QString()))) {
                RefreshList(true);
            }
        });
    });
    connect(acDropSynonym, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });
    connect(acRenameSynonym, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { RenameExecute(); }); });
    connect(acSynonymCompile, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { CompileExecute(); }); });
    connect(acSynonymCompileInvalid, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (BrowserRunToolDialog(std::make_unique<TfrmToolRecompileObjects>(
                    this, ConnID(), SchemaName(), QString()))) {
                RefreshList(true);
            }
        });
    });
    connect(acnDropObjects, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            BrowserDropMultipleObjects(this, ConnID(), SchemaName(),
                                       SchemaName() == QLatin1String("PUBLIC")
                                           ? QStringLiteral("PUBLIC SYNONYM")
                                           : QStringLiteral("SYNONYM"));
        });
    });

    SetPageName(tr("Synonyms"));
    Loaded();
    UpdateActions();
}

TfreBrowserSynonyms::~TfreBrowserSynonyms()
{
    FreeSynBrowser();
}

void TfreBrowserSynonyms::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                         const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = true;
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                               TDDQuerySynonymList::Class());
    for (; !ds->Eof(); ds->Next()) {
        const int image = BrowserFieldText(*ds, QStringLiteral("STATUS")) != QLatin1String("VALID")
                              ? imgBrowserInvalid
                              : -1;
        // Public synonyms carry selection code 1 and keep their image when expanded.
        const bool isPublic = BrowserFieldText(*ds, QStringLiteral("OWNER")) == QLatin1String("PUBLIC");
        AddProc(this, nullptr, BrowserFieldText(*ds, QStringLiteral("SYNONYM_NAME")), image,
                isPublic ? image : -1, isPublic ? 1 : 0, false);
    }
}

void TfreBrowserSynonyms::UpdateActions()
{
    const bool named = !Selected().Caption.isEmpty();
    acDropSynonym->setEnabled(named);
    acRenameSynonym->setEnabled(named && SchemaName() != QLatin1String("PUBLIC"));
    acSynonymCompile->setEnabled(BrowserObjectSelected(SchemaName(), Selected().Caption));
    acSynonymCompileInvalid->setEnabled(!SchemaName().isEmpty());
}

void TfreBrowserSynonyms::FreeSynBrowser()
{
    if (FSynBrowser) {
        TfreOracleBrowser *old = FSynBrowser;
        FSynBrowser = nullptr;
        delete old;
    }
}

void TfreBrowserSynonyms::LoadDetails()
{
    for (QLabel *label : {lblObjectOwner, lblObjectName, lblDBLink, lblObjectType}) {
        label->clear();
    }
    FreeSynBrowser();
    lblDetailsMessage->clear();
    lblDetailsMessage->show();
    QString owner = SchemaName();
    QString name = Selected().Caption;
    QString dbLink;
    TOraObjectType objectType = ootUnknown;
    if (!owner.isEmpty() && !name.isEmpty()) {
        TOracleManager *manager = TOracleManager::Instance();
        if (!manager) {
            throw std::runtime_error("There is no Oracle manager.");
        }
        objectType = manager->ResolveSynonym(ConnID(), owner, name, dbLink);
        // A synonym of a synonym shows a synonym frame in this one; a chain that loops back
        // ends here instead of nesting frames without end.
        int depth = 0;
        for (QWidget *w = this; w; w = w->parentWidget()) {
            depth += qobject_cast<TfreBrowserSynonyms *>(w) ? 1 : 0;
        }
        const bool looping = depth >= 8 && (objectType == ootSynonym || objectType == ootPublicSynonym);
        if (!dbLink.isEmpty()) {
            lblDetailsMessage->setText(tr("Cannot show details about object via database link!"));
        } else if (looping) {
            lblDetailsMessage->setText(tr("Unable to resolve synonym!"));
        } else {
            FSynBrowser = CreateBrowserFrame(ConnID(), pnlDetails, objectType, owner, name, QString());
            if (FSynBrowser) {
                lblDetailsMessage->hide();
            } else {
                lblDetailsMessage->setText(tr("Unable to resolve synonym!"));
            }
        }
    }
    lblObjectOwner->setText(owner);
    lblObjectName->setText(name);
    lblDBLink->setText(dbLink);
    lblObjectType->setText(OraObjectTypeText(objectType));
}

void TfreBrowserSynonyms::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case ypDetails:
            LoadDetails();
            break;
        case ypDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      QStringLiteral("SYNONYM"));
            break;
        case ypSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptSynonymGenerator,
                              QStringLiteral("SYNONYM"), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserSynonyms::DropExecute()
{
    if (Selected().Caption.isEmpty()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropSynonym::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to drop this synonym?"))) {
        RefreshList(false);
    }
}

void TfreBrowserSynonyms::RenameExecute()
{
    if (SchemaName() == QLatin1String("PUBLIC")) {
        return;
    }
    if (MbRename(this, tr("Rename synonym"), tr("Enter a new synonym name"))) {
        RefreshList(false);
    }
}

void TfreBrowserSynonyms::CompileExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandCompileSynonym::Class(), sql);
    // The list shows the new status whether the compile worked or not.
    auto refresh = qScopeGuard([this] { RefreshList(true); });
    BrowserRunStatement(this, ConnID(), sql);
}

// ---------------------------------------------------------------------------------------------
// Types

TfreBrowserTypes::TfreBrowserTypes(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserTypes"));
    QWidget *page = BrowserNewPage(QStringLiteral("tsAttributes"));
    lvAttributes = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvAttributes"),
                                                {tr("Name"), tr("#"), tr("Type owner"),
                                                 tr("Type name")},
                                                {160, 40, 120, 180}, {1}));
    AddPage(page, tr("Attributes"));
    page = BrowserNewPage(QStringLiteral("tsMethods"));
    lvMethods = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvMethods"),
                                             {tr("Method type"), tr("#"), tr("Method name")},
                                             {120, 40, 220}, {1}));
    AddPage(page, tr("Methods"));
    page = BrowserNewPage(QStringLiteral("tsGrants"));
    sbrGrants = BrowserFillPage(page, new TfreSubBrowserGrants(page));
    AddPage(page, tr("Grants"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsErrors"));
    sbrErrors = BrowserFillPage(page, new TfreSubBrowserErrors(page));
    AddPage(page, tr("Errors"));
    page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = MbSourceViewer(page);
    AddPage(page, tr("Source"));

    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("&Drop..."),
                               tr("Drop the selected type"));
    acRecompile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRecompile"),
                                    tr("&Recompile all ..."), tr("Recompile all (invalid) objects"));
    acExport = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acExport"),
                                 tr("&Export..."), tr("Export object source to disk"));
    acnDropObjects = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropObjects"),
                                       tr("Drop multiple objects"), tr("Drop multiple objects"));
    acOpenInPLSQLeditor =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acOpenInPLSQLeditor"),
                          tr("Open in PL/SQL editor"), tr("Open in PL/SQL editor"));
    pumList->addAction(acOpenInPLSQLeditor);
    pumList->setDefaultAction(acOpenInPLSQLeditor);
    connect(acDrop, &QAction::triggered, this,
            [this] { BrowserGuarded(this, [this] { DropExecute(); }); });
    connect(acRecompile, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (BrowserRunToolDialog(std::make_unique<TfrmToolRecompileObjects>(
                    this, ConnID(), SchemaName(), QString()))) {
                RefreshList(true);
            }
        });
    });
    connect(acExport, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            BrowserExportSource(this, ConnID(), SchemaName(), Selected().Caption);
        });
    });
    connect(acnDropObjects, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            BrowserDropMultipleObjects(this, ConnID(), SchemaName(), QStringLiteral("TYPE"));
        });
    });
    connect(acOpenInPLSQLeditor, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (pcMain->currentIndex() != tySource) {
                return;
            }
            BrowserOpenInEditor(ConnID(), svrViewer->CodeEditor()->text(), Selected().Caption.toLower(), true);
        });
    });
    connect(pcMain, &TBrowserPageControl::currentChanged, this, [this] { UpdateActions(); });

    SetPageName(tr("Types"));
    Loaded();
    DisableUnbuiltActions(this);
    UpdateActions();
}

bool TfreBrowserTypes::IsAvailable(TConnID AConnID)
{
    return OracleVersionAtLeast(QueryFactoryConnectionInfo().GetOracleVersion(AConnID),
                                OracleVersion80);
}

QString TfreBrowserTypes::GetObjectType()
{
    return QStringLiteral("TYPE");
}

void TfreBrowserTypes::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                      const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryTypeListWithBodies::Class(),
                    QStringLiteral("OBJECT_NAME"), QStringLiteral("STATUS"), -1, HasImages);
    HasImages = true;
}

void TfreBrowserTypes::UpdateActions()
{
    acDrop->setEnabled(!Selected().Caption.isEmpty() && !SchemaName().isEmpty());
    acOpenInPLSQLeditor->setEnabled(pcMain->currentIndex() == tySource);
}

void TfreBrowserTypes::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case tyAttributes: {
            lvAttributes->clear();
            auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                       TDDQueryTypeAttributes::Class());
            for (; !ds->Eof(); ds->Next()) {
                BrowserAddLine(lvAttributes, {BrowserFieldText(*ds, QStringLiteral("ATTR_NAME")),
                                              BrowserFieldText(*ds, QStringLiteral("ATTR_NO")),
                                              BrowserFieldText(*ds, QStringLiteral("ATTR_TYPE_OWNER")),
                                              BrowserDataTypeText(*ds)});
            }
            break;
        }
        case tyMethods: {
            lvMethods->clear();
            auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                       TDDQueryTypeMethods::Class());
            for (; !ds->Eof(); ds->Next()) {
                BrowserAddLine(lvMethods, {BrowserFieldText(*ds, QStringLiteral("METHOD_TYPE")),
                                           BrowserFieldText(*ds, QStringLiteral("METHOD_NO")),
                                           BrowserFieldText(*ds, QStringLiteral("METHOD_NAME"))});
            }
            break;
        }
        case tyGrants:
            sbrGrants->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), GetObjectType());
            break;
        case tyDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      GetObjectType());
            break;
        case tyErrors:
            sbrErrors->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), GetObjectType());
            sbrErrors->LoadMoreErrors(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      QStringLiteral("TYPE BODY"));
            break;
        case tySource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptTypeGenerator,
                              GetObjectType(), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserTypes::DropExecute()
{
    if (Selected().Caption.isEmpty() || SchemaName().isEmpty()) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandDropType::Class(),
                          sql);
    if (BrowserRunStatement(this, ConnID(), sql, tr("Are you sure you want to drop this type?"))) {
        RefreshList(false);
    }
}

void RegisterMiscBrowserFrames()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserOperators>(QStringLiteral("TfreBrowserOperators")));
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserSequences>(QStringLiteral("TfreBrowserSequences")));
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserSynonyms>(QStringLiteral("TfreBrowserSynonyms")));
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserTypes>(QStringLiteral("TfreBrowserTypes")));
}
