#include "browser/BrowserViews.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/SubBrowsers.h"
#include "browser/TableActions.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/DialogManager.h"
#include "core/ProgressWindows.h"
#include "core/SystemUtils.h"
#include "core/UnbuiltActions.h"
#include "editors/ExplainPlan.h"
#include "language/TextPositions.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/DDQuerySourceSession.h"
#include "oracle/SQLCommandDDL.h"
#include "results/ExportDialog.h"
#include "results/Exporter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// The UTF-16 index of line Line, column Column (both from 1) of Text; -1 when the text has no
// such line. A column beyond its line gives the line's end.
int VbLineColumnIndex(const QString &Text, int Line, int Column)
{
    int start = 0;
    for (int line = 1; line < Line; ++line) {
        const int lf = int(Text.indexOf(QLatin1Char('\n'), start));
        const int cr = int(Text.indexOf(QLatin1Char('\r'), start));
        if (lf < 0 && cr < 0) {
            return -1;
        }
        if (cr >= 0 && (lf < 0 || cr < lf)) {
            start = cr + 1 < Text.size() && Text.at(cr + 1) == QLatin1Char('\n') ? cr + 2 : cr + 1;
        } else {
            start = lf + 1;
        }
    }
    int end = start;
    while (end < Text.size() && Text.at(end) != QLatin1Char('\n') &&
           Text.at(end) != QLatin1Char('\r')) {
        ++end;
    }
    return qMin(start + qMax(0, Column - 1), end);
}

// Text with every line end (CR LF, lone CR) made LF; Origin receives, for each of its characters
// and for its end, the index in Text.
QString VbPlainLineEnds(const QString &Text, QList<int> *Origin = nullptr)
{
    QString plain;
    plain.reserve(Text.size());
    for (int i = 0; i < Text.size(); ++i) {
        if (Origin) {
            Origin->append(i);
        }
        if (Text.at(i) == QLatin1Char('\r')) {
            plain += QLatin1Char('\n');
            if (i + 1 < Text.size() && Text.at(i + 1) == QLatin1Char('\n')) {
                ++i;
            }
        } else {
            plain += Text.at(i);
        }
    }
    if (Origin) {
        Origin->append(int(Text.size()));
    }
    return plain;
}

} // namespace

TfreBrowserViews::TfreBrowserViews(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserViews"));

    // Columns, with the data filter on its own toolbar
    tsColumns = BrowserNewPage(QStringLiteral("tsColumns"));
    {
        QVBoxLayout *layout = BrowserFlatLayout(tsColumns);
        tbrColumns = new QToolBar(tsColumns);
        tbrColumns->setObjectName(QStringLiteral("tbrViewColumns"));
        tbrColumns->setToolButtonStyle(Qt::ToolButtonTextOnly);
        acDefineFilter =
            BrowserMakeAction(this, tbrColumns, QStringLiteral("acDefineFilter"),
                              tr("Define &filter ..."), tr("Define filter for dataset"));
        acDefineFilter->setCheckable(true);
        sbrColumns = new TfreSubBrowserColumns(tsColumns);
        layout->addWidget(tbrColumns);
        layout->addWidget(sbrColumns, 1);
    }
    AddPage(tsColumns, tr("Columns"));

    tsData = BrowserNewPage(QStringLiteral("tsData"));
    bdnData = new TfreBrowserDataNavigator(tsData);
    bdnData->setObjectName(QStringLiteral("bdnData"));
    BrowserFlatLayout(tsData)->addWidget(bdnData);
    AddPage(tsData, tr("Data"));

    tsErrors = BrowserNewPage(QStringLiteral("tsErrors"));
    sbrErrors = new TfreSubBrowserErrors(tsErrors);
    BrowserFlatLayout(tsErrors)->addWidget(sbrErrors);
    AddPage(tsErrors, tr("Errors"));

    tsDependencies = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = new TfreSubBrowserDependencies(tsDependencies);
    BrowserFlatLayout(tsDependencies)->addWidget(sbrDependencies);
    AddPage(tsDependencies, tr("Dependencies"));

    tsGrants = BrowserNewPage(QStringLiteral("tsGrants"));
    sbrGrants = new TfreSubBrowserGrants(tsGrants);
    BrowserFlatLayout(tsGrants)->addWidget(sbrGrants);
    AddPage(tsGrants, tr("Grants"));

    tsUpdatable = BrowserNewPage(QStringLiteral("tsUpdatable"));
    lvUpdatable = BrowserMakeList(
        tsUpdatable, QStringLiteral("lvUpdatable"),
        {tr("Column name"), tr("Insertable"), tr("Updatable"), tr("Deletable")}, {180, 80, 80, 80});
    BrowserFlatLayout(tsUpdatable)->addWidget(lvUpdatable);
    AddPage(tsUpdatable, tr("Updatable"));

    tsTriggers = BrowserNewPage(QStringLiteral("tsTriggers"));
    sbrTriggers = new TfreSubBrowserTriggers(tsTriggers);
    BrowserFlatLayout(tsTriggers)->addWidget(sbrTriggers);
    AddPage(tsTriggers, tr("Triggers"));

    tsExplainPlan = BrowserNewPage(QStringLiteral("tsExplainPlan"));
    eppPlan = new TfreExplainPlan(tsExplainPlan);
    eppPlan->setObjectName(QStringLiteral("eppPlan"));
    BrowserFlatLayout(tsExplainPlan)->addWidget(eppPlan);
    AddPage(tsExplainPlan, tr("Explain plan"));

    // Source, with the view's compile errors below it
    tsSource = BrowserNewPage(QStringLiteral("tsSource"));
    {
        auto *splitter = new QSplitter(Qt::Vertical, tsSource);
        svrViewer = new TfreSourceViewer(splitter);
        svrViewer->setObjectName(QStringLiteral("svrViewer"));
        lvErrors = BrowserMakeList(splitter, QStringLiteral("lvErrors"),
                                   {tr("Line"), tr("Col"), tr("Message")}, {50, 50, 500}, {0, 1});
        splitter->addWidget(svrViewer);
        splitter->addWidget(lvErrors);
        splitter->setSizes({400, 100});
        BrowserFlatLayout(tsSource)->addWidget(splitter);
        connect(lvErrors, &QTreeWidget::itemDoubleClicked, this, [this] { JumpToError(); });
    }
    AddPage(tsSource, tr("Source"));

    // Frame actions
    acViewDrop = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acViewDrop"),
                                   tr("&Drop view ..."), tr("Drop the selected view"));
    acViewRename = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acViewRename"),
                                     tr("&Rename view ..."), tr("Rename the selected view"));
    acViewCompile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acViewCompile"),
                                      tr("&Recompile"), tr("Recompile the selected view"));
    acViewCompile->setShortcut(QKeySequence(Qt::Key_F9));
    acViewCompileInvalid =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acViewCompileInvalid"),
                          tr("Recompile &all..."), tr("Recompile all invalid objects"));
    acViewCompileInvalid->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    acExport = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acExport"),
                                 tr("&Export..."), tr("Export object source to disk"));
    acExportData = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acExportData"),
                                     tr("&Export data..."), tr("Export data to file/clipboard"));
    acnDropObjects =
        BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnDropObjects"),
                          tr("Drop multiple objects ..."), tr("Drop multiple objects"));
    acQueryInSQLEditor =
        BrowserMakeAction(this, nullptr, QStringLiteral("acQueryInSQLEditor"),
                          tr("&Query to SQL editor"), tr("Open the query in de SQL editor"));
    acnOpenInEditor =
        BrowserMakeAction(this, nullptr, QStringLiteral("acnOpenInEditor"), tr("&Open in editor"));
    acnOpenInEditor->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    for (QAction *action :
         {acViewDrop, acViewRename, acViewCompile, acViewCompileInvalid, acExport, acExportData,
          acnDropObjects, acQueryInSQLEditor, acnOpenInEditor, acDefineFilter}) {
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(action);
    }
    pumList->addAction(acViewDrop);
    pumList->addAction(acViewRename);
    pumList->addSeparator();
    pumList->addAction(acViewCompile);
    pumList->addAction(acViewCompileInvalid);
    pumList->addAction(acExport);
    pumList->addSeparator();
    pumList->addAction(acQueryInSQLEditor);
    pumList->addAction(acnOpenInEditor);
    connect(pumList, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    const auto wire = [this](QAction *Action, void (TfreBrowserViews::*Handler)()) {
        connect(Action, &QAction::triggered, this,
                [this, Handler] { BrowserGuarded(this, [this, Handler] { (this->*Handler)(); }); });
    };
    wire(acViewDrop, &TfreBrowserViews::acViewDropExecute);
    wire(acViewRename, &TfreBrowserViews::acViewRenameExecute);
    wire(acViewCompile, &TfreBrowserViews::acViewCompileExecute);
    wire(acViewCompileInvalid, &TfreBrowserViews::acViewCompileInvalidExecute);
    connect(acExport, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            BrowserExportSource(this, ConnID(), SchemaName(), Selected().Caption);
        });
    });
    wire(acExportData, &TfreBrowserViews::acExportDataExecute);
    wire(acnDropObjects, &TfreBrowserViews::acnDropObjectsExecute);
    wire(acQueryInSQLEditor, &TfreBrowserViews::acQueryInSQLEditorExecute);
    wire(acnOpenInEditor, &TfreBrowserViews::acnOpenInEditorExecute);
    wire(acDefineFilter, &TfreBrowserViews::acDefineFilterExecute);

    SetPageName(tr("Views"));
    BrowserRegisterLists({lvUpdatable, lvErrors});
    pcMain->setCurrentIndex(vpColumns);
    DisableUnbuiltActions(this);
    UpdateActions();
}

TfreBrowserViews::~TfreBrowserViews() = default;

bool TfreBrowserViews::IsAvailable(TConnID AConnID)
{
    Q_UNUSED(AConnID);
    return true;
}

bool TfreBrowserViews::ObjectSelected() const
{
    return BrowserObjectSelected(SchemaName(), Selected().Caption);
}

void TfreBrowserViews::UpdateActions()
{
    const bool selected = ObjectSelected();
    acViewDrop->setEnabled(selected);
    acViewRename->setEnabled(!Selected().Caption.isEmpty());
    acViewCompile->setEnabled(selected);
    acViewCompileInvalid->setEnabled(!SchemaName().isEmpty());
    // The listed views are exported: without a list (the describe window) there is nothing to.
    acExportData->setEnabled(!FViewNames.isEmpty());
    acDefineFilter->setEnabled(selected);
    bool filtered = false;
    if (selected) {
        try {
            filtered = BrowserHasDataFilter(ConnID(), SchemaName(), Selected().Caption);
        } catch (const std::exception &) {
            // without browser settings there is no filter
        }
    }
    acDefineFilter->setChecked(filtered);
}

void TfreBrowserViews::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                      const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    FViewNames.clear();
    BrowserFillList(this, AddProc, TDDQueryViewList::Class(), QStringLiteral("OBJECT_NAME"),
                    QStringLiteral("STATUS"), -1, HasImages, &FViewNames);
    UpdateActions();
}

void TfreBrowserViews::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserViews::ReactivatePage(int PageIndex)
{
    TfreOracleBrowser::ReactivatePage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        if (PageIndex == vpData) {
            bdnData->ReOpenDataset();
        } else {
            bdnData->CloseDataset();
        }
    });
}

void TfreBrowserViews::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        if (PageIndex != vpData) {
            bdnData->CloseDataset();
        }
        const QString type = QStringLiteral("VIEW");
        switch (PageIndex) {
        case vpColumns:
            sbrColumns->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case vpData:
            LoadData();
            break;
        case vpErrors:
            sbrErrors->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case vpDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case vpGrants:
            sbrGrants->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case vpUpdatable:
            LoadUpdatable();
            break;
        case vpTriggers:
            sbrTriggers->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), type);
            break;
        case vpExplainPlan:
            LoadExplainPlan();
            break;
        case vpSource:
            LoadSource();
            break;
        default:
            break;
        }
    });
}

void TfreBrowserViews::LoadData()
{
    bdnData->SetDataSource(ConnID(), SchemaName(), Selected().Caption, false, QString());
}

void TfreBrowserViews::LoadUpdatable()
{
    lvUpdatable->clear();
    if (!ObjectSelected()) {
        return;
    }
    lvUpdatable->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { lvUpdatable->setUpdatesEnabled(true); });
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryUpdatableColumns::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvUpdatable, {BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME")),
                                     BrowserFieldText(*ds, QStringLiteral("INSERTABLE")),
                                     BrowserFieldText(*ds, QStringLiteral("UPDATABLE")),
                                     BrowserFieldText(*ds, QStringLiteral("DELETABLE"))});
    }
}

QString TfreBrowserViews::ViewQueryText()
{
    // Opened with no owner component, as a plain dictionary read.
    auto ds = BrowserOpenQuery(nullptr, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryViewSource::Class());
    return ds->Eof() ? QString() : BrowserFieldText(*ds, QStringLiteral("TEXT"));
}

void TfreBrowserViews::LoadExplainPlan()
{
    if (!ObjectSelected()) {
        return;
    }
    const QString text = ViewQueryText();
    if (text.trimmed().isEmpty()) {
        // Nothing to explain: the plan tree says that no plan is available.
        eppPlan->ShowExplainPlan({});
        return;
    }
    eppPlan->ExplainPlan(ConnID(), text);
}

void TfreBrowserViews::LoadSource()
{
    lvErrors->clear();
    BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptViewGenerator,
                      QStringLiteral("VIEW"), SchemaName(), Selected().Caption);
    if (!ObjectSelected()) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryObjectErrors::Class(), {QStringLiteral("VIEW")});
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvErrors, {BrowserFieldText(*ds, QStringLiteral("LINE")),
                                  BrowserFieldText(*ds, QStringLiteral("POSITION")),
                                  BrowserFieldText(*ds, QStringLiteral("TEXT"))});
    }
}

void TfreBrowserViews::JumpToError()
{
    QTreeWidgetItem *item = lvErrors->currentItem();
    if (!item || !item->isSelected() || lvErrors->columnCount() < 2) {
        return;
    }
    bool lineOk = false;
    bool colOk = false;
    const int line = item->text(0).toInt(&lineOk);
    const int col = item->text(1).toInt(&colOk);
    if (!lineOk || !colOk) {
        return;
    }
    QsciScintilla *editor = svrViewer->CodeEditor();
    const QString source = editor->text();
    // An error's line and column count in the view's query; the viewer shows the query inside
    // its DDL, so they are taken from where the query starts there. Without the query in the
    // viewer they are the viewer's own lines and columns.
    int target = -1;
    QString query;
    try {
        query = ViewQueryText();
    } catch (const std::exception &) {
        query.clear();
    }
    // Line ends may differ between the dictionary's text and the viewer's.
    QList<int> origin;
    const QString plainSource = VbPlainLineEnds(source, &origin);
    const QString plainQuery = VbPlainLineEnds(query);
    const int queryStart = plainQuery.isEmpty() ? -1 : int(plainSource.indexOf(plainQuery));
    if (queryStart >= 0) {
        const int inQuery = VbLineColumnIndex(plainQuery, qMax(1, line), qMax(1, col));
        if (inQuery >= 0) {
            target = origin.value(queryStart + inQuery, int(source.size()));
        }
    }
    if (target < 0) {
        target = VbLineColumnIndex(source, qMax(1, line), qMax(1, col));
    }
    if (target < 0) {
        target = source.size();
    }
    const int position = TextToEditorPos(editor, target);
    int caretLine = 0;
    int caretIndex = 0;
    editor->lineIndexFromPosition(position, &caretLine, &caretIndex);
    editor->setCursorPosition(caretLine, caretIndex);
    editor->setFirstVisibleLine(caretLine < 6 ? 0 : caretLine - 5);
    editor->setFocus();
}

void TfreBrowserViews::acViewDropExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandDropView::Class(),
                          FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL, tr("Are you sure you want to drop this view?"))) {
        RefreshList(true);
    }
}

void TfreBrowserViews::acViewRenameExecute()
{
    if (Selected().Caption.isEmpty()) {
        return;
    }
    // RENAME works only in the user's own schema.
    BrowserRequireOwnerForRename(ConnID(), SchemaName());
    QString newName;
    if (!BrowserAskNewName(this, tr("Rename view"), tr("Enter a new view name"), Selected().Caption,
                           newName)) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandRename::Class(),
                          FSQL, {newName});
    BrowserRunStatement(this, ConnID(), FSQL);
    RefreshList(true);
}

void TfreBrowserViews::acViewCompileExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandCompileView::Class(), FSQL);
    // The list refills also after a failed compile, so it shows the view's new status; the
    // error follows.
    const auto refill = qScopeGuard([this] { RefreshList(true); });
    BrowserRunStatement(this, ConnID(), FSQL);
}

void TfreBrowserViews::acViewCompileInvalidExecute()
{
    if (SchemaName().isEmpty()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolRecompileObjects>(
            this, ConnID(), SchemaName(), Selected().Caption))) {
        RefreshList(true);
    }
}

void TfreBrowserViews::acExportDataExecute()
{
    ExportListedData(this, ConnID(), SchemaName(), FViewNames);
}

void TfreBrowserViews::acnDropObjectsExecute()
{
    BrowserDropMultipleObjects(this, ConnID(), SchemaName(), QStringLiteral("VIEW"));
}

void TfreBrowserViews::acQueryInSQLEditorExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    const QString text = ViewQueryText();
    if (text.isEmpty()) {
        return;
    }
    BrowserOpenInEditor(ConnID(), text, QString(), false);
}

void TfreBrowserViews::acnOpenInEditorExecute()
{
    BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptViewGenerator,
                      QStringLiteral("VIEW"), SchemaName(), Selected().Caption);
    svrViewer->OpenInEditor();
}

void TfreBrowserViews::acDefineFilterExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    BrowserDefineFilter(this, ConnID(), SchemaName(), Selected().Caption);
    UpdateActions();
}

void RegisterViewBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserViews>(QStringLiteral("TfreBrowserViews")));
}
