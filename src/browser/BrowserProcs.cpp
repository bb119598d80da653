#include "browser/BrowserProcs.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ImageManager.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/UnbuiltActions.h"
#include "editors/RunProcedureDialog.h"
#include "editors/TabbedEditorPanel.h"
#include "language/PLSQLAnalyzer.h"
#include "language/ScriptExecutor.h"
#include "language/TextPositions.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryObjectInfo.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/SQLCommandStoredCode.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace
{

// The marker number of the member line on the Source page.
constexpr int ProcMemberMarker = 1;

const TPLSQLEditorConfig *PbPlsqlConfig()
{
    return ConfigManager ? ConfigManager->StandardEditor()->PLSQLEditor.get() : nullptr;
}

const TSchemaBrowserConfig *PbBrowserConfig()
{
    return ConfigManager ? ConfigManager->SchemaBrowser() : nullptr;
}

// The text a page shows: trimmed, and closed by a slash line when not empty.
QString PbScriptText(const QString &Text)
{
    const QString trimmed = Text.trimmed();
    return trimmed.isEmpty() ? QString() : trimmed + QStringLiteral("\r\n/\r\n");
}

} // namespace

TfreBrowserProcs::TfreBrowserProcs(QWidget *AOwner)
    : TfreOracleBrowser(AOwner), FAnalyzer(std::make_unique<TPLSQLAnalyzer>()),
      FExecutor(std::make_unique<TOracleScriptExecutor>())
{
    setObjectName(QStringLiteral("freBrowserProcs"));

    // Source
    tsSource = BrowserNewPage(QStringLiteral("tsSource"));
    {
        auto *splitter = new QSplitter(Qt::Vertical, tsSource);
        splitter->setObjectName(QStringLiteral("splSource"));
        svrViewer = new TfreSourceViewer(splitter);
        svrViewer->setObjectName(QStringLiteral("svrViewer"));
        lvErrors = BrowserMakeList(splitter, QStringLiteral("lvErrors"),
                                   {tr("Line"), tr("Col"), tr("Message")}, {50, 40, 600}, {0, 1});
        splitter->addWidget(svrViewer);
        splitter->addWidget(lvErrors);
        splitter->setStretchFactor(0, 4);
        splitter->setStretchFactor(1, 1);
        BrowserFlatLayout(tsSource)->addWidget(splitter);
        connect(lvErrors, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Item) {
            BrowserGuarded(this, [this, Item] { JumpToError(Item); });
        });
        // The viewer's open action opens the unit in the PL/SQL editor here.
        disconnect(svrViewer->acOpenInEditor, &QAction::triggered, nullptr, nullptr);
        svrViewer->acOpenInEditor->setToolTip(tr("Open in procedure editor"));
        svrViewer->acOpenInEditor->setStatusTip(tr("Open in procedure editor"));
        SetControlImage(svrViewer->acOpenInEditor, 8);
        connect(svrViewer->acOpenInEditor, &QAction::triggered, this,
                [this] { BrowserGuarded(this, [this] { OpenInEditorExecute(); }); });
    }
    AddPage(tsSource, tr("&Source"));

    // Arguments
    tsArguments = BrowserNewPage(QStringLiteral("tsArguments"));
    lvArguments = BrowserMakeList(tsArguments, QStringLiteral("lvArguments"),
                                  {tr("Argument name"), tr("#"), tr("In/Out"), tr("Data type"),
                                   tr("Default value")},
                                  {180, 30, 60, 200, 150}, {1});
    BrowserFlatLayout(tsArguments)->addWidget(lvArguments);
    AddPage(tsArguments, tr("Arguments"));

    // Grants, dependencies
    tsGrants = BrowserNewPage(QStringLiteral("tsGrants"));
    sbrGrants = new TfreSubBrowserGrants(tsGrants);
    BrowserFlatLayout(tsGrants)->addWidget(sbrGrants);
    AddPage(tsGrants, tr("Grants"));
    tsDependencies = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = new TfreSubBrowserDependencies(tsDependencies);
    BrowserFlatLayout(tsDependencies)->addWidget(sbrDependencies);
    AddPage(tsDependencies, tr("Dependencies"));

    // Actions
    const auto guarded = [this](QAction *Action, void (TfreBrowserProcs::*Handler)()) {
        connect(Action, &QAction::triggered, this,
                [this, Handler] { BrowserGuarded(this, [this, Handler] { (this->*Handler)(); }); });
        alToolbar->AddAction(Action);
        addAction(Action);
    };
    acRecompile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRecompile"),
                                    tr("&Recompile"), tr("Recompile the selected object"));
    acRecompile->setShortcut(QKeySequence(Qt::Key_F9));
    acDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDrop"), tr("&Drop ..."),
                               tr("Drop the selected object"));
    acRecompileAll = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRecompileAll"),
                                       tr("Recompile &all ..."), tr("Recompile all invalid objects"));
    acRecompileAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    acExport = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acExport"),
                                 tr("&Export ..."), tr("Export object source to disk"));
    acRun = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acRun"), tr("&Run ..."),
                              tr("Run a procedure or function"));
    acnLoadAllObjects = BrowserMakeAction(this, nullptr, QStringLiteral("acnLoadAllObjects"),
                                          tr("Load all objects"));
    acnDropObjects = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropObjects"),
                                       tr("Drop multiple objects ..."), tr("Drop multiple objects"));
    for (QAction *action : {acRecompile, acRecompileAll}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    guarded(acRecompile, &TfreBrowserProcs::RecompileExecute);
    guarded(acDrop, &TfreBrowserProcs::DropExecute);
    guarded(acRecompileAll, &TfreBrowserProcs::RecompileAllExecute);
    guarded(acRun, &TfreBrowserProcs::RunExecute);
    guarded(acnLoadAllObjects, &TfreBrowserProcs::LoadAllObjectsExecute);
    guarded(acnDropObjects, &TfreBrowserProcs::DropObjectsExecute);
    connect(acExport, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            BrowserExportSource(this, ConnID(), SchemaName(), Selected().Caption);
        });
    });
    alToolbar->AddAction(acExport);
    addAction(acExport);

    pumList->addAction(acRecompile);
    pumList->addAction(acDrop);
    pumList->addSeparator();
    pumList->addAction(acRecompileAll);
    pumList->addAction(acExport);
    pumList->addAction(acnLoadAllObjects);
    pumList->addSeparator();
    pumList->addAction(acRun);
    pumList->addSeparator();
    pumList->addAction(svrViewer->acOpenInEditor);
    svrViewer->acOpenInEditor->setProperty("Default", true);
    pumList->setDefaultAction(svrViewer->acOpenInEditor);

    SetPageName(tr("Procedures"));
    Loaded();
    DisableUnbuiltActions(this);
    UpdateActions();
}

TfreBrowserProcs::~TfreBrowserProcs() = default;

bool TfreBrowserProcs::IsAvailable(TConnID AConnID)
{
    Q_UNUSED(AConnID);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Codes, names and texts

QString TfreBrowserProcs::ObjectTypeOfCode(quintptr Code)
{
    switch (Code) {
    case pcFunction:
        return QStringLiteral("FUNCTION");
    case pcPackageSpec:
    case pcPackage:
    case pcSpecMember:
        return QStringLiteral("PACKAGE");
    case pcPackageBody:
    case pcBodyMember:
        return QStringLiteral("PACKAGE BODY");
    case pcProcedure:
        return QStringLiteral("PROCEDURE");
    default:
        return {};
    }
}

QString TfreBrowserProcs::GetObjectType()
{
    return ObjectTypeOfCode(Selected().Data);
}

QString TfreBrowserProcs::GetSelectedObjectName()
{
    const TSchemaData &selected = Selected();
    switch (selected.Data) {
    case pcPackageSpec:
    case pcPackageBody:
    case pcSpecMember:
    case pcBodyMember:
        return selected.CustomInfo.isEmpty() ? selected.Caption : selected.CustomInfo;
    default:
        return selected.Caption;
    }
}

bool TfreBrowserProcs::GetObjectModification(QDateTime &CreationDate, QDateTime &LastModifiedDate)
{
    if (Selected().Data != pcPackage) {
        return TfreOracleBrowser::GetObjectModification(CreationDate, LastModifiedDate);
    }
    CreationDate = QDateTime();
    LastModifiedDate = QDateTime();
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryObjectInfo::Class(),
                               {QStringLiteral("PACKAGE"), QStringLiteral("PACKAGE BODY")});
    if (ds->Eof() || ds->FieldByName(QStringLiteral("CREATED")).IsNull()) {
        return false;
    }
    CreationDate = ds->FieldByName(QStringLiteral("CREATED")).AsDateTime();
    LastModifiedDate = ds->FieldByName(QStringLiteral("LAST_DDL_TIME")).AsDateTime();
    return true;
}

bool TfreBrowserProcs::CodeOneToFive() const
{
    return !Selected().Caption.isEmpty() && Selected().Data >= pcFunction &&
           Selected().Data <= pcPackage;
}

bool TfreBrowserProcs::ObjectExists(const QString &Name, const QString &Type) const
{
    auto ds = BrowserOpenQuery(const_cast<TfreBrowserProcs *>(this), ConnID(), SchemaName(), Name,
                               TDDQueryObjectStatus::Class(), {Type});
    return !ds->Eof();
}

QList<TProcSourcePart> TfreBrowserProcs::SourceParts() const
{
    using G = TScriptGeneratorClass;
    const TSchemaData &s = Selected();
    const QString selectedName =
        s.CustomInfo.isEmpty() ? s.Caption : s.CustomInfo; // codes 2 and 3
    // Each generator reads its own part: the body's generator is handed "PACKAGE BODY" (the
    // stored source of "PACKAGE" would be the package specification).
    switch (s.Data) {
    case pcFunction:
        return {{G::TScriptFunctionGenerator, QStringLiteral("FUNCTION"), s.Caption}};
    case pcPackageSpec:
        return {{G::TScriptPackageGenerator, QStringLiteral("PACKAGE"), selectedName}};
    case pcPackageBody:
        return {{G::TScriptPackageBodyGenerator, QStringLiteral("PACKAGE BODY"), selectedName}};
    case pcProcedure:
        return {{G::TScriptProcedureGenerator, QStringLiteral("PROCEDURE"), s.Caption}};
    case pcPackage:
        return {{G::TScriptPackageGenerator, QStringLiteral("PACKAGE"), s.Caption},
                {G::TScriptPackageBodyGenerator, QStringLiteral("PACKAGE BODY"), s.Caption}};
    case pcSpecMember:
        return {{G::TScriptPackageGenerator, QStringLiteral("PACKAGE"), s.CustomInfo}};
    case pcBodyMember:
        return {{G::TScriptPackageBodyGenerator, QStringLiteral("PACKAGE BODY"), s.CustomInfo}};
    default:
        return {};
    }
}

QString TfreBrowserProcs::GenerateText(const TProcSourcePart &Part) const
{
    if (!BrowserObjectSelected(SchemaName(), Part.Name) || !ObjectExists(Part.Name, Part.TypeName)) {
        return {}; // a part without a row has no text
    }
    return BrowserGenerateScript(ConnID(), Part.Generator, Part.TypeName, Part.Name, SchemaName())
        .trimmed();
}

// ---------------------------------------------------------------------------------------------
// Outline

QList<TProcMember> TfreBrowserProcs::OutlineMembers(const QString &Source,
                                                    const QString &PackageName)
{
    QList<TProcMember> members;
    TPLSQLAnalyzer analyzer;
    analyzer.ParseSource(Source);
    TPLSQLItem *package = analyzer.ItemByName(PackageName);
    if (!package) {
        return members;
    }
    members.reserve(package->ItemCount());
    for (int i = 0; i < package->ItemCount(); ++i) {
        const TPLSQLItem *child = package->Items(i);
        members.append({child->ObjectName(), child->ImageIndex(), child->LineNr(),
                        child->OverloadNr()});
    }
    return members;
}

int TfreBrowserProcs::MemberLine(const QString &Source, const QString &PackageName,
                                 const QString &Member)
{
    const QList<TProcMember> members = OutlineMembers(Source, PackageName);
    for (auto it = members.crbegin(); it != members.crend(); ++it) {
        if (it->Name.compare(Member, Qt::CaseInsensitive) == 0) {
            return it->LineNr;
        }
    }
    return 0;
}

QStringList TfreBrowserProcs::GutterTexts(const TPLSQLAnalyzer &Analyzer, int LineCount)
{
    QStringList texts;
    texts.reserve(LineCount);
    const int units = Analyzer.ItemCount();
    const auto beginOf = [](const TPLSQLItem *Item) {
        return Item->BeginLineNr() > 0 ? Item->BeginLineNr() : Item->LineNr();
    };
    // A line belongs to the last top-level unit whose name line is not below it (the first one
    // for the lines above every unit), as the PL/SQL editor numbers its lines.
    int unit = 0;
    for (int line = 1; line <= LineCount; ++line) {
        while (unit + 1 < units && Analyzer.Items(unit + 1)->LineNr() <= line) {
            ++unit;
        }
        int number = line;
        bool first = false;
        if (units > 0) {
            const int begin = beginOf(Analyzer.Items(unit));
            if (unit > 0) {
                number = line - begin + 1;
            }
            first = line == begin;
            // The first line of the next unit, when its header starts above its name line.
            if (!first && unit + 1 < units && line == beginOf(Analyzer.Items(unit + 1))) {
                first = true;
                number = 1;
            }
        }
        texts.append(first ? QStringLiteral(">> ") + QString::number(number)
                           : QString::number(number));
    }
    return texts;
}

// ---------------------------------------------------------------------------------------------
// Tree

TSchemaData TfreBrowserProcs::NodeData(TNodeItem *Node)
{
    TSchemaData data;
    if (OnGetNodeData) {
        GetNodeData(Node, data);
    } else if (Node) {
        data = Node->Data();
    }
    return data;
}

void TfreBrowserProcs::StoreNodeData(TNodeItem *Node, const TSchemaData &Data)
{
    if (OnSetNodeData) {
        SetNodeData(Node, Data);
    } else if (Node) {
        Node->SetData(Data);
    }
}

void TfreBrowserProcs::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                      const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    HasImages = true;
    if (!Parent) {
        struct TGroup {
            QString Caption;
            int Image;
            int ImageExpanded;
            TProcCode Code;
        };
        const TGroup groups[] = {
            {tr("Functions"), imgProcFunction, imgProcFunction, pcFunctions},
            {tr("Packages"), imgProcPackage, imgProcPackageOpen, pcPackages},
            {tr("Procedures"), imgProcProcedure, imgProcProcedure, pcProcedures}};
        for (const TGroup &group : groups) {
            if (TNodeItem *node = AddProc(this, nullptr, group.Caption, group.Image,
                                          group.ImageExpanded, group.Code, true)) {
                node->SetAlwaysVisible(true);
            }
        }
        return;
    }
    const TSchemaData parent = NodeData(Parent);
    switch (parent.Data) {
    case pcFunctions:
    case pcProcedures: {
        const bool functions = parent.Data == pcFunctions;
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                                   functions ? TDDQueryFunctionList::Class()
                                             : TDDQueryProcList::Class());
        const quintptr code = functions ? pcFunction : pcProcedure;
        for (; !ds->Eof(); ds->Next()) {
            AddProc(this, Parent, BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")),
                    BrowserStatusImage(BrowserFieldText(*ds, QStringLiteral("STATUS"))), -1, code,
                    false);
        }
        break;
    }
    case pcPackages: {
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                                   TDDQueryGroupedPackageList::Class());
        for (; !ds->Eof(); ds->Next()) {
            TNodeItem *node =
                AddProc(this, Parent, BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")),
                        BrowserStatusImage(BrowserFieldText(*ds, QStringLiteral("STATUS"))), -1,
                        pcPackage, true);
            if (!node) {
                continue;
            }
            TSchemaData data = NodeData(node);
            data.PackageCount = BrowserFieldText(*ds, QStringLiteral("PACKAGE_COUNT")).toInt();
            data.PackageBodyCount =
                BrowserFieldText(*ds, QStringLiteral("PACKAGE_BODY_COUNT")).toInt();
            StoreNodeData(node, data);
        }
        break;
    }
    case pcPackage: {
        const auto invalid = [this, &parent](const QString &Type) {
            auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), parent.Caption,
                                       TDDQueryObjectStatus::Class(), {Type});
            for (; !ds->Eof(); ds->Next()) {
                if (BrowserFieldText(*ds, QStringLiteral("STATUS")) == QLatin1String("INVALID")) {
                    return true;
                }
            }
            return false;
        };
        const auto addPart = [&](const QString &Caption, const QString &Type, int Image,
                                 int ImageExpanded, TProcCode Code) {
            const bool bad = invalid(Type);
            TNodeItem *node = AddProc(this, Parent, Caption, bad ? imgBrowserInvalid : Image,
                                      bad ? imgBrowserInvalid : ImageExpanded, Code, true);
            if (!node) {
                return;
            }
            node->SetAlwaysVisible(true);
            TSchemaData data = NodeData(node);
            data.CustomInfo = SchemaDataText(parent.Caption);
            data.HintText.clear();
            StoreNodeData(node, data);
        };
        if (parent.PackageCount > 0) {
            addPart(tr("Spec"), QStringLiteral("PACKAGE"), imgProcPackage, imgProcPackageOpen,
                    pcPackageSpec);
        }
        if (parent.PackageBodyCount > 0) {
            addPart(tr("Body"), QStringLiteral("PACKAGE BODY"), imgProcPackageBody,
                    imgProcPackageBodyOpen, pcPackageBody);
        }
        break;
    }
    case pcPackageSpec:
    case pcPackageBody:
        FillMembers(Parent, parent, AddProc);
        break;
    default:
        break;
    }
}

void TfreBrowserProcs::FillMembers(TNodeItem *Parent, const TSchemaData &ParentData,
                                   const TAddNodeProc &AddProc)
{
    const bool spec = ParentData.Data == pcPackageSpec;
    // The package is the caption of the part's parent node.
    QString package = ParentData.CustomInfo;
    if (TNodeItem *packageNode = Parent->Parent()) {
        package = NodeData(packageNode).Caption;
    }
    const quintptr code = spec ? pcSpecMember : pcBodyMember;
    // The part's own type word, so that the generator reads this part.
    const QString source = BrowserGenerateScript(
        ConnID(),
        spec ? TScriptGeneratorClass::TScriptPackageGenerator
             : TScriptGeneratorClass::TScriptPackageBodyGenerator,
        spec ? QStringLiteral("PACKAGE") : QStringLiteral("PACKAGE BODY"), package, SchemaName())
                               .trimmed();
    const auto add = [&](const TProcMember &Member) {
        TNodeItem *node =
            AddProc(this, Parent, Member.Name, Member.ImageIndex, Member.ImageIndex, code, false);
        if (!node) {
            return;
        }
        node->SetAlwaysVisible(true);
        TSchemaData data = NodeData(node);
        data.LineNr = Member.LineNr;
        data.CustomNr = Member.OverloadNr;
        data.CustomInfo = SchemaDataText(package);
        StoreNodeData(node, data);
    };
    const QList<TProcMember> members = OutlineMembers(source, package);
    for (const TProcMember &member : members) {
        add(member);
    }
    if (!spec || !members.isEmpty()) {
        return;
    }
    // A wrapped specification gives no outline: its members from the dictionary.
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), package,
                               TDDQueryProcsInPackage::Class());
    for (; !ds->Eof(); ds->Next()) {
        const QString type = BrowserFieldText(*ds, QStringLiteral("TYPE"));
        const int image = type == QLatin1String("FUNCTION")    ? imgProcFunction
                          : type == QLatin1String("PROCEDURE") ? imgProcProcedure
                                                               : -1;
        add({BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")), image, -1,
             BrowserFieldText(*ds, QStringLiteral("OVERLOAD")).toInt()});
    }
}

// ---------------------------------------------------------------------------------------------
// Pages

void TfreBrowserProcs::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserProcs::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case tpSource:
            LoadSource();
            break;
        case tpArguments:
            LoadArguments();
            break;
        case tpGrants:
            LoadGrants();
            break;
        case tpDependencies:
            LoadDependencies();
            break;
        default:
            break;
        }
    });
}

void TfreBrowserProcs::LoadSource()
{
    FAnalyzer->Clear();
    FGutterTexts.clear();
    svrViewer->Clear();
    QsciScintilla *editor = svrViewer->CodeEditor();
    editor->markerDeleteAll(ProcMemberMarker);
    lvErrors->clear();
    const TSchemaData &s = Selected();
    if (!BrowserObjectSelected(SchemaName(), s.Caption)) {
        ApplyGutter();
        return;
    }
    QStringList texts;
    for (const TProcSourcePart &part : SourceParts()) {
        texts.append(PbScriptText(GenerateText(part)));
    }
    const QString first = texts.value(0);
    const QString second = texts.value(1);
    const QString full = first + second;
    if (!full.isEmpty()) {
        FAnalyzer->ParseSource(full);
    }

    int specLines = 0;
    const bool memberMode = ((s.Data == pcSpecMember || s.Data == pcBodyMember) &&
                             !s.CustomInfo.isEmpty()) ||
                            !SelectedObject.isEmpty();
    if (memberMode) {
        svrViewer->SetSource(s.CustomInfo, full, int(s.Data));
        int line = 0;
        if (!SelectedObject.isEmpty()) {
            line = MemberLine(full, s.CustomInfo.isEmpty() ? s.Caption : s.CustomInfo,
                              SelectedObject);
        }
        if (SelectedObject.isEmpty() || line == 0) {
            line = s.LineNr;
        }
        if (line < 1) {
            editor->setFirstVisibleLine(0);
        } else {
            editor->setFirstVisibleLine(std::max(line - 2, 0));
            if (ImageManager) {
                editor->markerDefine(ImageManager->ilMain.Image(imgProcMemberMarker),
                                     ProcMemberMarker);
            } else {
                editor->markerDefine(QsciScintilla::RightArrow, ProcMemberMarker);
            }
            editor->markerAdd(line - 1, ProcMemberMarker);
        }
    } else if (s.Data == pcPackage) {
        specLines = svrViewer->SetSource(s.Caption, first, pcPackageSpec);
        svrViewer->AddSource(s.Caption, second, pcPackageBody);
    } else if (s.Data == pcPackageSpec || s.Data == pcPackageBody) {
        svrViewer->SetSource(s.CustomInfo, full, int(s.Data));
    } else {
        svrViewer->SetSource(s.Caption, full, int(s.Data));
    }
    ApplyGutter();
    svrViewer->UpdateActions();

    lvErrors->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { lvErrors->setUpdatesEnabled(true); });
    const QString name = GetSelectedObjectName();
    if (s.Data == pcPackage) {
        LoadErrors(name, QStringLiteral("PACKAGE"), 0, pcPackageSpec);
        LoadErrors(name, QStringLiteral("PACKAGE BODY"), specLines, pcPackageBody);
    } else {
        LoadErrors(name, GetObjectType(), 0, int(s.Data));
    }
}

void TfreBrowserProcs::LoadErrors(const QString &Name, const QString &Type, int LineOffset,
                                  int ItemData)
{
    if (!BrowserObjectSelected(SchemaName(), Name)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Name, TDDQueryObjectErrors::Class(),
                               {Type});
    for (; !ds->Eof(); ds->Next()) {
        const int line = BrowserFieldText(*ds, QStringLiteral("LINE")).toInt() + LineOffset;
        QTreeWidgetItem *item = BrowserAddLine(
            lvErrors, {QString::number(line), BrowserFieldText(*ds, QStringLiteral("POSITION")),
                       BrowserFieldText(*ds, QStringLiteral("TEXT"))});
        item->setData(1, Qt::UserRole, ItemData);
    }
}

void TfreBrowserProcs::ApplyGutter()
{
    QsciScintilla *editor = svrViewer->CodeEditor();
    const TPLSQLEditorConfig *config = PbPlsqlConfig();
    if (!config || !config->ShowElementLineNrs) {
        if (editor->marginType(0) != QsciScintilla::NumberMargin) {
            editor->clearMarginText();
            editor->setMarginType(0, QsciScintilla::NumberMargin);
            editor->setMarginLineNumbers(0, true);
        }
        return;
    }
    FGutterTexts = GutterTexts(*FAnalyzer, editor->length() > 0 ? editor->lines() : 0);
    editor->clearMarginText();
    editor->setMarginType(0, QsciScintilla::TextMarginRightJustified);
    int widest = 5;
    for (int i = 0; i < FGutterTexts.size(); ++i) {
        const QByteArray text = FGutterTexts[i].toLatin1();
        editor->SendScintilla(QsciScintillaBase::SCI_MARGINSETTEXT, long(i), text.constData());
        editor->SendScintilla(QsciScintillaBase::SCI_MARGINSETSTYLE, long(i),
                              long(QsciScintillaBase::STYLE_LINENUMBER));
        widest = std::max(widest, int(text.size()));
    }
    editor->setMarginWidth(0, QString(widest + 1, u'0'));
}

void TfreBrowserProcs::JumpToError(QTreeWidgetItem *Item)
{
    if (!Item) {
        return;
    }
    QsciScintilla *editor = svrViewer->CodeEditor();
    // Line and column count from 1; the column counts characters of the line.
    const int line = qBound(0, Item->text(0).toInt() - 1, std::max(0, editor->lines() - 1));
    QString text = editor->text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r')) {
        text.chop(1);
    }
    const int col = qBound(0, Item->text(1).toInt() - 1, int(text.size()));
    const int lineStart = int(editor->positionFromLineIndex(line, 0));
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                          long(lineStart + TextToUtf8Pos(text, col)));
    editor->setFirstVisibleLine(line < 6 ? 0 : line - 5);
    svrViewer->SetHighlightedLine(line);
    editor->setFocus();
}

void TfreBrowserProcs::LoadArguments()
{
    lvArguments->clear();
    const TSchemaData &s = Selected();
    if (!(s.Data == pcFunction || s.Data == pcProcedure || s.Data == pcSpecMember ||
          s.Data == pcBodyMember) ||
        !BrowserObjectSelected(SchemaName(), s.Caption)) {
        return;
    }
    QStringList custom{s.CustomInfo};
    if (s.CustomNr > 0) {
        custom.append(QString::number(s.CustomNr));
    }
    if (s.CustomInfo.isEmpty() && custom.size() == 1) {
        custom.clear();
    }
    lvArguments->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { lvArguments->setUpdatesEnabled(true); });
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), s.Caption.toUpper(),
                               TDDQueryProcArguments::Class(), custom);
    for (; !ds->Eof(); ds->Next()) {
        const int level = BrowserFieldText(*ds, QStringLiteral("DATA_LEVEL")).toInt();
        const QString indent(level * 5, u' ');
        const QString argument = BrowserFieldText(*ds, QStringLiteral("ARGUMENT_NAME"));
        const QString caption =
            argument.isEmpty() && level == 0 ? tr("Result") : indent + argument;
        QString type;
        const QString typeName = BrowserFieldText(*ds, QStringLiteral("TYPE_NAME"));
        if (typeName.isEmpty()) {
            type = BrowserDataTypeText(*ds);
        } else {
            const QString owner = BrowserFieldText(*ds, QStringLiteral("TYPE_OWNER"));
            const QString sub = BrowserFieldText(*ds, QStringLiteral("TYPE_SUBNAME"));
            const QString link = BrowserFieldText(*ds, QStringLiteral("TYPE_LINK"));
            type = (owner.isEmpty() ? QString() : owner + u'.') + typeName +
                   (sub.isEmpty() ? QString() : u'.' + sub) +
                   (link.isEmpty() ? QString() : u'@' + link);
        }
        BrowserAddLine(lvArguments, {caption, BrowserFieldText(*ds, QStringLiteral("POSITION")),
                                     BrowserFieldText(*ds, QStringLiteral("IN_OUT")),
                                     indent + type,
                                     BrowserFieldText(*ds, QStringLiteral("DEFAULT_VALUE"))});
    }
}

void TfreBrowserProcs::LoadGrants()
{
    TSchemaData selection = Selected();
    if (selection.Data == pcPackageSpec || selection.Data == pcPackageBody ||
        selection.Data == pcSpecMember || selection.Data == pcBodyMember) {
        selection.Caption = GetSelectedObjectName();
    }
    sbrGrants->LoadData(ConnID(), UseDBAViews(), SchemaName(), selection, GetObjectType());
}

void TfreBrowserProcs::LoadDependencies()
{
    const TSchemaData &s = Selected();
    TSchemaData record;
    QString type;
    if (s.Data >= pcFunction && s.Data <= pcPackage) {
        record = s;
        type = GetObjectType();
        if ((s.Data == pcPackageSpec || s.Data == pcPackageBody) && !s.CustomInfo.isEmpty()) {
            record.Caption = s.CustomInfo;
        }
    } else if (s.Data == pcSpecMember || s.Data == pcBodyMember) {
        record.Caption = s.CustomInfo;
        type = s.Data == pcBodyMember ? QStringLiteral("PACKAGE BODY") : QStringLiteral("PACKAGE");
    }
    if (record.Caption.isEmpty()) {
        sbrDependencies->ClearControls();
        return;
    }
    sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), record, type);
}

// ---------------------------------------------------------------------------------------------
// Actions

void TfreBrowserProcs::UpdateActions()
{
    const bool code = CodeOneToFive();
    acRecompile->setEnabled(code);
    acDrop->setEnabled(code);
    acRun->setEnabled(code || (!Selected().Caption.isEmpty() &&
                               (Selected().Data == pcSpecMember || Selected().Data == pcBodyMember)));
    if (!IsUnbuiltAction(svrViewer->acOpenInEditor)) {
        svrViewer->acOpenInEditor->setEnabled(ConnID() != NoConnection &&
                                              !Selected().Caption.isEmpty());
    }
}

void TfreBrowserProcs::RecompileExecute()
{
    if (!CodeOneToFive()) {
        return;
    }
    QString kind = GetObjectType();
    if (Selected().Data == pcPackageSpec) {
        kind = QStringLiteral("PACKAGE SPECIFICATION");
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), GetSelectedObjectName(),
                          TSQLCommandCompileStoredCode::Class(), sql, {kind});
    // A compile with errors raises its Oracle error here, before the refill.
    BrowserRunStatement(this, ConnID(), sql);
    try {
        RefreshList(true);
    } catch (const std::exception &) {
        // The compile succeeded; a failing refill does not hide that.
    }
}

void TfreBrowserProcs::DropExecute()
{
    if (!CodeOneToFive()) {
        return;
    }
    const QString type = GetObjectType();
    BrowserBuildStatement(ConnID(), SchemaName(), GetSelectedObjectName(),
                          TSQLCommandDropStoredCode::Class(), FSQL, {type});
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this %1?").arg(type.toLower()))) {
        RefreshList(false);
    }
}

void TfreBrowserProcs::RecompileAllExecute()
{
    if (BrowserRunToolDialog(std::make_unique<TfrmToolRecompileObjects>(
            this, ConnID(), SchemaName(), GetSelectedObjectName()))) {
        try {
            RefreshList(true);
        } catch (const std::exception &) {
        }
    }
}

void TfreBrowserProcs::LoadAllObjectsExecute()
{
    LoadFullList();
}

void TfreBrowserProcs::DropObjectsExecute()
{
    const QString type = GetObjectType();
    const QStringList types = type.isEmpty() ? QStringList{QStringLiteral("FUNCTION"),
                                                           QStringLiteral("PROCEDURE"),
                                                           QStringLiteral("PACKAGE")}
                                             : QStringList{type};
    BrowserRunToolDialog(
        std::make_unique<TfrmToolDropObjects>(this, ConnID(), SchemaName(), types, QString()));
}

void TfreBrowserProcs::RunExecute()
{
    if (Selected().Caption.isEmpty()) {
        return;
    }
    auto dialog = std::make_unique<TfrmRunProcedure>(this);
    dialog->SetObject(ConnID(), SchemaName(), GetSelectedObjectName(), GetObjectType());
    if (TDialogManager::ExecModal(dialog.get()) != QDialog::Accepted) {
        return;
    }
    const QStringList code = dialog->CodeLines();
    dialog.reset();
    FOutput.clear();
    FExecutor->SetParameter(QStringLiteral("SERVEROUTPUT"), QStringLiteral("ON"));
    FExecutor->Execute(ConnID(), code, [this](const QString &Line, TScriptOutputType Type) {
        if (Type == sotData || Type == sotError || Type == sotDBMSOutput) {
            FOutput.append(Line);
        }
    });
    if (!FOutput.isEmpty()) {
        Dialogs()->MessageDlgFmt(QStringLiteral("Result of call: \n\n%1"), mtInformation,
                                 QMessageBox::Ok, {FOutput.join(u'\n')}, false);
    }
}

void TfreBrowserProcs::OpenInEditorExecute()
{
    if (ConnID() == NoConnection || Selected().Caption.isEmpty()) {
        return;
    }
    const QString type = GetObjectType();
    const QString name = GetSelectedObjectName();
    QString first;
    QString second;
    if (type.isEmpty() || type.startsWith(QLatin1String("PACKAGE"))) {
        first = GenerateText({TScriptGeneratorClass::TScriptPackageGenerator,
                              QStringLiteral("PACKAGE"), name});
        second = GenerateText({TScriptGeneratorClass::TScriptPackageBodyGenerator,
                               QStringLiteral("PACKAGE BODY"), name});
    } else {
        const QList<TProcSourcePart> parts = SourceParts();
        if (!parts.isEmpty()) {
            first = GenerateText(parts.first());
        }
    }
    first = PbScriptText(first);
    second = PbScriptText(second);

    auto *module = ModuleManager()->FindModule<TModulePLSQLEditor>();
    const TBasicModulePanelClass *panelClass = module ? module->GetPanelClass() : nullptr;
    if (!panelClass || !ModulePanelManager) {
        throw std::runtime_error("The PL/SQL editor is not available.");
    }
    auto *editor = qobject_cast<TfrePanelStandardEditor *>(
        ModulePanelManager->CreateConnectedModulePanel(panelClass, module, ConnID()));
    if (!editor) {
        throw std::runtime_error("The PL/SQL editor is not available.");
    }
    const QString lower = name.toLower();
    const TSchemaBrowserConfig *config = PbBrowserConfig();
    if (config && config->OpenPackageAndBodySeperated && !first.isEmpty() && !second.isEmpty()) {
        editor->OpenThisSource(first, lower + QStringLiteral(".package"));
        editor->OpenThisSource(second, lower + QStringLiteral(".body"));
    } else {
        editor->OpenThisSource(first + second, lower);
    }
}

void RegisterProcBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserProcs>(QStringLiteral("TfreBrowserProcs")));
}
