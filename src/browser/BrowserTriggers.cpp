#include "browser/BrowserTriggers.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/ToolConstraintDialog.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/DialogManager.h"
#include "core/ImageManager.h"
#include "core/UnbuiltActions.h"
#include "language/TextPositions.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/SQLCommandDDL.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

namespace
{

TfreSourceViewer *BtSourceViewer(QWidget *Parent)
{
    auto *viewer = new TfreSourceViewer(Parent);
    viewer->setObjectName(QStringLiteral("svrViewer"));
    return viewer;
}

QAction *BtAction(QWidget *Owner, QToolBar *Bar, const char *Name, const QString &Caption,
                  const QString &Hint, int Image)
{
    QAction *action = BrowserMakeAction(Owner, Bar, QLatin1String(Name), Caption, Hint);
    SetControlImage(action, Image);
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    Owner->addAction(action);
    return action;
}

template <class TFrame> void BtWire(TFrame *Frame, QAction *Action, void (TFrame::*Handler)())
{
    QObject::connect(Action, &QAction::triggered, Frame, [Frame, Handler] {
        BrowserGuarded(Frame, [Frame, Handler] { (Frame->*Handler)(); });
    });
}

// The names of a list query's column, for the schema.
QStringList BtNames(QObject *Owner, TConnID ConnID, const QString &Schema,
                    TOracleFactoryQueryClass ListClass, const QString &Field,
                    const QStringList &CustomInfo = {})
{
    auto ds = BrowserOpenQuery(Owner, ConnID, Schema, QString(), ListClass, CustomInfo);
    QStringList names;
    for (; !ds->Eof(); ds->Next()) {
        names.append(BrowserFieldText(*ds, Field));
    }
    return names;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Triggers

TfreBrowserTriggers::TfreBrowserTriggers(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserTriggers"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsSource"));
    {
        auto *splitter = new QSplitter(Qt::Vertical, page);
        splitter->setObjectName(QStringLiteral("splSource"));
        svrViewer = BtSourceViewer(splitter);
        lvErrors = BrowserMakeList(splitter, QStringLiteral("lvErrors"),
                                   {tr("Line"), tr("Col"), tr("Message")}, {50, 40, 600}, {0, 1});
        splitter->addWidget(svrViewer);
        splitter->addWidget(lvErrors);
        splitter->setStretchFactor(0, 4);
        splitter->setStretchFactor(1, 1);
        BrowserFillPage(page, splitter);
        connect(lvErrors, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *Item) {
            BrowserGuarded(this, [this, Item] { JumpToError(Item); });
        });
        // The viewer's open action opens the trigger in the PL/SQL editor.
        disconnect(svrViewer->acOpenInEditor, &QAction::triggered, nullptr, nullptr);
        svrViewer->acOpenInEditor->setText(tr("&Open in editor"));
        svrViewer->acOpenInEditor->setToolTip(tr("Open in PL/SQL editor"));
        svrViewer->acOpenInEditor->setStatusTip(tr("Open in PL/SQL editor"));
        SetControlImage(svrViewer->acOpenInEditor, 8);
        connect(svrViewer->acOpenInEditor, &QAction::triggered, this,
                [this] { BrowserGuarded(this, [this] { OpenInEditorExecute(); }); });
    }
    AddPage(page, tr("&Source"));
    page = BrowserNewPage(QStringLiteral("tsColumns"));
    lvColumns = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvColumns"),
                                             {tr("Table owner"), tr("Table name"),
                                              tr("Column name"), tr("Data type"), tr("Usage")},
                                             {100, 150, 150, 130, 100}));
    AddPage(page, tr("Used columns"));
    page = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = BrowserFillPage(page, new TfreSubBrowserDependencies(page));
    AddPage(page, tr("Dependencies"));
    page = BrowserNewPage(QStringLiteral("tsErrors"));
    sbrErrors = BrowserFillPage(page, new TfreSubBrowserErrors(page));
    AddPage(page, tr("Errors"));

    QToolBar *bar = tbrOracleBrowser;
    acTriggerDrop = BtAction(this, bar, "acTriggerDrop", tr("D&rop trigger..."),
                             tr("Drop the selected trigger"), 18);
    bar->addSeparator();
    acTriggerRecompile = BtAction(this, bar, "acTriggerRecompile", tr("&Recompile trigger"),
                                  tr("Recompile the selected trigger"), 25);
    acTriggerRecompile->setShortcut(QKeySequence(Qt::Key_F9));
    acRecompileAll = BtAction(this, bar, "acRecompileAll", tr("Recompile &all ..."),
                              tr("Recompile all invalid objects"), 44);
    acRecompileAll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F9));
    acExport =
        BtAction(this, bar, "acExport", tr("&Export..."), tr("Export object source to disk"), 50);
    bar->addSeparator();
    acTriggerEnable = BtAction(this, bar, "acTriggerEnable", tr("&Enable"),
                               tr("Enable the selected trigger"), 14);
    acTriggerDisable = BtAction(this, bar, "acTriggerDisable", tr("&Disable"),
                                tr("Disable the selected trigger"), 15);
    acTriggerEnableAll = BtAction(this, bar, "acTriggerEnableAll", tr("Enable all triggers"),
                                  tr("Enable all triggers in the schema"), 41);
    acTriggerDisableAll = BtAction(this, bar, "acTriggerDisableAll", tr("Disable all triggers"),
                                   tr("Disable all triggers in the schema"), 42);
    for (QAction *action :
         {acTriggerDrop, acTriggerRecompile, acRecompileAll, acExport, acTriggerEnable,
          acTriggerDisable, acTriggerEnableAll, acTriggerDisableAll}) {
        alToolbar->AddAction(action);
    }
    pumList->addAction(acTriggerDrop);
    pumList->addSeparator();
    pumList->addAction(acTriggerRecompile);
    pumList->addAction(acRecompileAll);
    pumList->addAction(acExport);
    pumList->addSeparator();
    pumList->addAction(acTriggerEnable);
    pumList->addAction(acTriggerDisable);
    pumList->addAction(acTriggerEnableAll);
    pumList->addAction(acTriggerDisableAll);
    pumList->addSeparator();
    pumList->addAction(svrViewer->acOpenInEditor);
    svrViewer->acOpenInEditor->setProperty("Default", true);
    pumList->setDefaultAction(svrViewer->acOpenInEditor);

    connect(acTriggerEnable, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] { RunOnSelected(TSQLCommandEnableTrigger::Class()); });
    });
    connect(acTriggerDisable, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] { RunOnSelected(TSQLCommandDisableTrigger::Class()); });
    });
    connect(acTriggerEnableAll, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] { RunOnAll(TSQLCommandEnableTrigger::Class()); });
    });
    connect(acTriggerDisableAll, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] { RunOnAll(TSQLCommandDisableTrigger::Class()); });
    });
    BtWire(this, acTriggerDrop, &TfreBrowserTriggers::DropExecute);
    BtWire(this, acTriggerRecompile, &TfreBrowserTriggers::RecompileExecute);
    connect(acRecompileAll, &QAction::triggered, this, [this] {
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
    connect(pumList, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    SetPageName(tr("Triggers"));
    BrowserRegisterLists({lvErrors, lvColumns});
    Loaded();
    DisableUnbuiltActions(this);
    UpdateActions();
}

int TfreBrowserTriggers::TriggerImage(const QString &ObjectStatus, const QString &TriggerStatus)
{
    if (ObjectStatus != QLatin1String("VALID")) {
        return imgBrowserInvalid;
    }
    if (TriggerStatus == QLatin1String("ENABLED")) {
        return imgBrowserEnabled;
    }
    if (TriggerStatus == QLatin1String("DISABLED")) {
        return imgBrowserDisabled;
    }
    return -1;
}

QString TfreBrowserTriggers::GetObjectType()
{
    return QStringLiteral("TRIGGER");
}

void TfreBrowserTriggers::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                         const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    auto ds =
        BrowserOpenQuery(this, ConnID(), SchemaName(), QString(), TDDQueryTriggerList::Class());
    HasImages = true;
    TOraField &name = ds->FieldByName(QStringLiteral("TRIGGER_NAME"));
    TOraField &status = ds->FieldByName(QStringLiteral("STATUS"));
    TOraField &enabled = ds->FieldByName(QStringLiteral("ENABLED"));
    for (; !ds->Eof(); ds->Next()) {
        const int image = TriggerImage(status.AsString(), enabled.AsString());
        // The node's data stays 0: the object list finds the selection again after a refill by
        // caption and data, and enabling or disabling a trigger changes its image.
        AddProc(this, nullptr, name.AsString(), image, image, 0, false);
    }
}

void TfreBrowserTriggers::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

int TfreBrowserTriggers::SelectedImage() const
{
    // The node's image when the object list gave the selection; positioned without the list
    // (the describe window), the code the frame was given.
    if (Selected().ImageIndex >= 0) {
        return Selected().ImageIndex;
    }
    return int(static_cast<qintptr>(Selected().Data));
}

void TfreBrowserTriggers::UpdateActions()
{
    const bool selected = !Selected().Caption.isEmpty();
    const bool schema = !SchemaName().isEmpty();
    acTriggerEnable->setEnabled(selected && SelectedImage() == imgBrowserDisabled);
    acTriggerDisable->setEnabled(selected && SelectedImage() != imgBrowserDisabled);
    acTriggerDrop->setEnabled(selected);
    acTriggerRecompile->setEnabled(selected);
    acTriggerEnableAll->setEnabled(schema);
    acTriggerDisableAll->setEnabled(schema);
}

void TfreBrowserTriggers::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case tpSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptTriggerGenerator,
                              GetObjectType(), SchemaName(), Selected().Caption);
            LoadErrors();
            break;
        case tpColumns:
            LoadColumns();
            break;
        case tpDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      GetObjectType());
            break;
        case tpErrors:
            sbrErrors->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), GetObjectType());
            break;
        default:
            break;
        }
    });
}

void TfreBrowserTriggers::LoadErrors()
{
    lvErrors->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { lvErrors->setUpdatesEnabled(true); });
    lvErrors->clear();
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryObjectErrors::Class(), {QStringLiteral("TRIGGER")});
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvErrors, {BrowserFieldText(*ds, QStringLiteral("LINE")),
                                  BrowserFieldText(*ds, QStringLiteral("POSITION")),
                                  BrowserFieldText(*ds, QStringLiteral("TEXT")).trimmed()});
    }
}

void TfreBrowserTriggers::LoadColumns()
{
    lvColumns->clear();
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryTriggerColumns::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvColumns, {BrowserFieldText(*ds, QStringLiteral("TABLE_OWNER")),
                                   BrowserFieldText(*ds, QStringLiteral("TABLE_NAME")),
                                   BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME")),
                                   BrowserDataTypeText(*ds),
                                   BrowserFieldText(*ds, QStringLiteral("COLUMN_USAGE"))});
    }
}

void TfreBrowserTriggers::JumpToError(QTreeWidgetItem *Item)
{
    if (!Item) {
        return;
    }
    bool lineOk = false;
    bool colOk = false;
    const int lineNr = Item->text(0).trimmed().toInt(&lineOk);
    const int colNr = Item->text(1).trimmed().toInt(&colOk);
    if (!lineOk || !colOk) {
        return;
    }
    QsciScintilla *editor = svrViewer->CodeEditor();
    const int line = qBound(0, lineNr - 1, std::max(0, editor->lines() - 1));
    QString text = editor->text(line);
    while (text.endsWith(u'\n') || text.endsWith(u'\r')) {
        text.chop(1);
    }
    // The column counts characters of the line; the editor counts bytes.
    const int col = qBound(0, colNr - 1, int(text.size()));
    const int lineStart = int(editor->positionFromLineIndex(line, 0));
    editor->SendScintilla(QsciScintillaBase::SCI_GOTOPOS,
                          long(lineStart + TextToUtf8Pos(text, col)));
    editor->setFirstVisibleLine(line <= 5 ? 0 : line - 5);
    editor->setFocus();
}

void TfreBrowserTriggers::RunOnSelected(TOracleFactoryQueryClass CommandClass)
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, CommandClass, sql);
    BrowserRunStatement(this, ConnID(), sql);
    RefreshList(true);
}

void TfreBrowserTriggers::RunOnAll(TOracleFactoryQueryClass CommandClass)
{
    if (SchemaName().isEmpty()) {
        return;
    }
    const QStringList names = BtNames(this, ConnID(), SchemaName(), TDDQueryTriggerList::Class(),
                                      QStringLiteral("TRIGGER_NAME"));
    // The first failing statement ends the run; the triggers before it stay switched.
    for (const QString &name : names) {
        TSQLLines sql;
        BrowserBuildStatement(ConnID(), SchemaName(), name, CommandClass, sql);
        BrowserRunStatement(this, ConnID(), sql);
    }
    RefreshList(true);
}

void TfreBrowserTriggers::DropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandDropTrigger::Class(), sql);
    if (BrowserRunStatement(this, ConnID(), sql,
                            tr("Are you sure you want to drop this trigger?"))) {
        RefreshList(true);
    }
}

void TfreBrowserTriggers::RecompileExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    // The catalogue's statement quotes a name that needs it (a mixed-case trigger).
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption,
                          TSQLCommandCompileTrigger::Class(), sql);
    BrowserRunStatement(this, ConnID(), sql);
    RefreshList(true);
}

void TfreBrowserTriggers::OpenInEditorExecute()
{
    if (ConnID() == NoConnection || Selected().Caption.isEmpty()) {
        return;
    }
    if (!PageLoaded(tpSource)) {
        svrViewer->SetConnection(ConnID());
        BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptTriggerGenerator,
                          GetObjectType(), SchemaName(), Selected().Caption);
        SetPageLoaded(tpSource, true);
    }
    BrowserOpenInEditor(ConnID(), svrViewer->CodeEditor()->text(), Selected().Caption.toLower(),
                        true);
}

// ---------------------------------------------------------------------------------------------
// Indexes

TfreBrowserIndexes::TfreBrowserIndexes(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserIndexes"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsColumns"));
    lvColumns = BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvColumns"),
                                             {tr("Column name"), tr("#"), tr("Data type"),
                                              tr("Table name"), tr("Table owner")},
                                             {180, 40, 130, 150, 100}, {1}));
    AddPage(page, tr("Columns"));

    page = BrowserNewPage(QStringLiteral("tsPartitions"));
    {
        auto *splitter = new QSplitter(Qt::Vertical, page);
        splitter->setObjectName(QStringLiteral("splPartitions"));
        auto *upper = new QWidget(splitter);
        QVBoxLayout *upperLayout = BrowserFlatLayout(upper);
        auto *title = new QLabel(tr("Partitioned columns"), upper);
        title->setObjectName(QStringLiteral("lblPartColumnsTitle"));
        upperLayout->addWidget(title);
        lvPartColumns = BrowserMakeList(
            upper, QStringLiteral("lvPartColumns"),
            {tr("Column"), tr("#"), tr("Data type"), tr("Null?"), tr("Default"), tr("Comments")},
            {150, 40, 130, 70, 100, 200}, {1});
        upperLayout->addWidget(lvPartColumns, 1);
        lvPartitions =
            BrowserMakeList(splitter, QStringLiteral("lvPartitions"),
                            {tr("Partition name"), tr("#"), tr("Max value"), tr("Length"),
                             tr("Tablespace"), tr("Rows"), tr("Avg. data"), tr("Avg. leafs")},
                            {150, 40, 150, 60, 120, 70, 70, 70}, {1, 3, 5, 6, 7});
        splitter->addWidget(upper);
        splitter->addWidget(lvPartitions);
        BrowserFillPage(page, splitter);
    }
    AddPage(page, tr("Partitions"));

    page = BrowserNewPage(QStringLiteral("tsProperties"));
    lvwProperties =
        BrowserFillPage(page, BrowserMakeList(page, QStringLiteral("lvwProperties"),
                                     {tr("Name"), tr("Value"), tr("Comments")}, {180, 150, 400}));
    AddPage(page, tr("Properties"));

    page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(page, BtSourceViewer(page));
    AddPage(page, tr("Source"));

    QToolBar *bar = tbrOracleBrowser;
    acNewIndex =
        BtAction(this, bar, "acNewIndex", tr("Create index ..."), tr("Create a new index"), 20);
    acDropIndex =
        BtAction(this, bar, "acDropIndex", tr("Drop index"), tr("Drop the selected index"), 18);
    bar->addSeparator();
    acMoveIndexes = BtAction(this, bar, "acMoveIndexes", tr("&Move/Rebuild indexes ..."),
                             tr("Move or rebuild indexes per tablespace"), 26);
    for (QAction *action : {acNewIndex, acDropIndex, acMoveIndexes}) {
        alToolbar->AddAction(action);
    }
    pumList->addAction(acNewIndex);
    pumList->addAction(acDropIndex);
    pumList->addSeparator();
    pumList->addAction(acMoveIndexes);

    connect(acNewIndex, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (BrowserRunToolDialog(
                    std::make_unique<TfrmToolNewIndex>(this, ConnID(), SchemaName(), QString()))) {
                RefreshList(true);
            }
        });
    });
    BtWire(this, acDropIndex, &TfreBrowserIndexes::DropExecute);
    connect(acMoveIndexes, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            BrowserRunToolDialog(std::make_unique<TfrmToolIndexesMove>(this, ConnID(), SchemaName(),
                                                                       Selected().Caption));
        });
    });
    connect(pumList, &QMenu::aboutToShow, this, [this] { UpdateActions(); });

    SetPageName(tr("Indexes"));
    BrowserRegisterLists({lvColumns, lvPartColumns, lvPartitions, lvwProperties});
    Loaded();
    DisableUnbuiltActions(this);
    UpdateActions();
}

QString TfreBrowserIndexes::GetObjectType()
{
    return QStringLiteral("INDEX");
}

void TfreBrowserIndexes::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                        const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    BrowserFillList(this, AddProc, TDDQueryIndexList::Class(), QStringLiteral("INDEX_NAME"),
                    QString(), -1, HasImages);
}

void TfreBrowserIndexes::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserIndexes::UpdateActions()
{
    acDropIndex->setEnabled(BrowserObjectSelected(SchemaName(), Selected().Caption));
}

void TfreBrowserIndexes::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        switch (PageIndex) {
        case ipColumns:
            LoadColumns();
            break;
        case ipPartitions:
            LoadPartitions();
            break;
        case ipProperties:
            LoadProperties();
            break;
        case ipSource:
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptIndexGenerator,
                              GetObjectType(), SchemaName(), Selected().Caption);
            break;
        default:
            break;
        }
    });
}

void TfreBrowserIndexes::LoadColumns()
{
    lvColumns->clear();
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryColumnsPerIndex::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvColumns, {BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME")),
                                   BrowserFieldText(*ds, QStringLiteral("COLUMN_POSITION")),
                                   BrowserDataTypeText(*ds),
                                   BrowserFieldText(*ds, QStringLiteral("TABLE_NAME")),
                                   BrowserFieldText(*ds, QStringLiteral("TABLE_OWNER"))});
    }
    auto expressions = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                        TDDQueryExpressionsPerIndex::Class());
    for (; !expressions->Eof(); expressions->Next()) {
        BrowserAddLine(lvColumns,
                       {BrowserFieldText(*expressions, QStringLiteral("COLUMN_EXPRESSION")),
                        BrowserFieldText(*expressions, QStringLiteral("COLUMN_POSITION")),
                        QStringLiteral("FUNCTION")});
    }
}

void TfreBrowserIndexes::LoadPartitions()
{
    for (QTreeWidget *list : {lvPartitions, lvPartColumns}) {
        list->clear();
    }
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    {
        lvPartitions->setUpdatesEnabled(false);
        const auto done = qScopeGuard([this] { lvPartitions->setUpdatesEnabled(true); });
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                   TDDQueryIndexPartitions::Class());
        for (; !ds->Eof(); ds->Next()) {
            QStringList cells;
            for (const char *field : {"PARTITION_NAME", "PARTITION_POSITION", "HIGH_VALUE",
                                      "HIGH_VALUE_LENGTH", "TABLESPACE_NAME", "NUM_ROWS",
                                      "AVG_DATA_BLOCKS_PER_KEY", "AVG_LEAF_BLOCKS_PER_KEY"}) {
                cells << BrowserFieldText(*ds, QLatin1String(field));
            }
            BrowserAddLine(lvPartitions, cells);
        }
    }
    lvPartColumns->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { lvPartColumns->setUpdatesEnabled(true); });
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryIndexPartitionColumns::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvPartColumns,
                       {BrowserFieldText(*ds, QStringLiteral("NAME")),
                        BrowserFieldText(*ds, QStringLiteral("ID")), BrowserDataTypeText(*ds),
                        BrowserFieldText(*ds, QStringLiteral("NULLABLE")),
                        BrowserFieldText(*ds, QStringLiteral("DATA_DEFAULT")).trimmed(),
                        BrowserFieldText(*ds, QStringLiteral("COMMENTS"))});
    }
}

void TfreBrowserIndexes::LoadProperties()
{
    lvwProperties->clear();
    // The names and comments of the dictionary's index view, then the values of this index.
    auto comments = BrowserOpenQuery(this, ConnID(), QStringLiteral("SYS"),
                                     UseDBAViews() ? QStringLiteral("DBA_INDEXES")
                                                   : QStringLiteral("ALL_INDEXES"),
                                     TDDQueryColumnComments::Class());
    for (; !comments->Eof(); comments->Next()) {
        BrowserAddLine(lvwProperties,
                       {BrowserFieldText(*comments, QStringLiteral("COLUMN_NAME")), QString(),
                        BrowserFieldText(*comments, QStringLiteral("COMMENTS"))});
    }
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryIndexProps::Class());
    if (ds->Eof()) {
        return;
    }
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TOraField &field = ds->Fields(i);
        const QString name = field.FieldName();
        const QString value = field.IsNull() ? QString() : field.AsString();
        QTreeWidgetItem *line = nullptr;
        for (int row = 0; row < lvwProperties->topLevelItemCount() && !line; ++row) {
            QTreeWidgetItem *item = lvwProperties->topLevelItem(row);
            if (item->text(0).compare(name, Qt::CaseInsensitive) == 0) {
                line = item;
            }
        }
        if (line) {
            line->setText(1, value);
        } else {
            BrowserAddLine(lvwProperties, {name, value, QString()});
        }
    }
}

void TfreBrowserIndexes::DropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), Selected().Caption, TSQLCommandDropIndex::Class(),
                          sql);
    if (BrowserRunStatement(this, ConnID(), sql, tr("Are you sure you want to drop this index?"))) {
        RefreshList(true);
    }
}

// ---------------------------------------------------------------------------------------------
// Constraints

TfreBrowserConstraints::TfreBrowserConstraints(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserConstraints"));

    QWidget *page = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(page, BtSourceViewer(page));
    AddPage(page, tr("Source"));

    QToolBar *bar = tbrOracleBrowser;
    acNewConstraint = BtAction(this, bar, "acNewConstraint", tr("&New constraint ..."),
                               tr("Create a new constraint"), 20);
    acDrop = BtAction(this, bar, "acDrop", tr("Drop constraint"),
                      tr("Drop the selected constraint"), 18);
    bar->addSeparator();
    acEnable = BtAction(this, bar, "acEnable", tr("Enable constraint"),
                        tr("Enable the selected constraint"), 14);
    acDisable = BtAction(this, bar, "acDisable", tr("Disable constraint"),
                         tr("Disable the selected constraint"), 15);
    bar->addSeparator();
    acEnableAll = BtAction(this, bar, "acEnableAll", tr("Enable all"),
                           tr("Enable all table constraints in the schema"), 41);
    acDisableAll = BtAction(this, bar, "acDisableAll", tr("Disable all"),
                            tr("Disable all table constraints in the schema"), 42);
    for (QAction *action :
         {acNewConstraint, acDrop, acEnable, acDisable, acEnableAll, acDisableAll}) {
        alToolbar->AddAction(action);
    }

    connect(acNewConstraint, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (BrowserRunToolDialog(std::make_unique<TfrmToolNewConstraint>(
                    this, ConnID(), SchemaName(), QString()))) {
                RefreshList(true);
            }
        });
    });
    connect(acEnable, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (RunOnSelected(TSQLCommandEnableConstraint::Class())) {
                RefreshList(true);
            }
        });
    });
    connect(acDisable, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            if (RunOnSelected(TSQLCommandDisableConstraint::Class())) {
                RefreshList(true);
            }
        });
    });
    BtWire(this, acDrop, &TfreBrowserConstraints::DropExecute);
    connect(acEnableAll, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            RunOnAll(TSQLCommandEnableConstraint::Class(),
                     {QStringLiteral("P"), QStringLiteral("R"), QStringLiteral("C")});
        });
    });
    connect(acDisableAll, &QAction::triggered, this, [this] {
        BrowserGuarded(this, [this] {
            RunOnAll(TSQLCommandDisableConstraint::Class(),
                     {QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("P")});
        });
    });

    SetPageName(tr("Constraints"));
    Loaded();
    DisableUnbuiltActions(this);
    UpdateActions();
}

QString TfreBrowserConstraints::GetObjectType()
{
    return QStringLiteral("CONSTRAINT");
}

void TfreBrowserConstraints::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                            const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    auto ds =
        BrowserOpenQuery(this, ConnID(), SchemaName(), QString(), TDDQueryConstraintList::Class());
    HasImages = true;
    TOraField &name = ds->FieldByName(QStringLiteral("CONSTRAINT_NAME"));
    TOraField &status = ds->FieldByName(QStringLiteral("STATUS"));
    for (; !ds->Eof(); ds->Next()) {
        const QString state = status.AsString();
        const int image = state == QLatin1String("ENABLED")    ? imgBrowserEnabled
                          : state == QLatin1String("DISABLED") ? imgBrowserDisabled
                                                               : -1;
        AddProc(this, nullptr, name.AsString(), image, -1, 0, false);
    }
}

void TfreBrowserConstraints::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserConstraints::UpdateActions()
{
    const bool selected = BrowserObjectSelected(SchemaName(), Selected().Caption);
    for (QAction *action : {acEnable, acDisable, acDrop}) {
        action->setEnabled(selected);
    }
    acEnableAll->setEnabled(!SchemaName().isEmpty());
    acDisableAll->setEnabled(!SchemaName().isEmpty());
}

void TfreBrowserConstraints::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    BrowserGuarded(this, [this, PageIndex] {
        if (PageIndex == cpSource) {
            svrViewer->SetConnection(ConnID());
            BrowserLoadSource(svrViewer, ConnID(),
                              TScriptGeneratorClass::TScriptConstraintGenerator, GetObjectType(),
                              SchemaName(), Selected().Caption);
        }
    });
}

bool TfreBrowserConstraints::RunOnSelected(TOracleFactoryQueryClass CommandClass)
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return false;
    }
    QString table;
    {
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                   TDDQueryTableFromConstraint::Class());
        if (!ds->Eof()) {
            table = BrowserFieldText(*ds, QStringLiteral("TABLE_NAME"));
        }
    }
    if (table.isEmpty()) {
        return false;
    }
    TSQLLines sql;
    BrowserBuildStatement(ConnID(), SchemaName(), table, CommandClass, sql, {Selected().Caption});
    BrowserRunStatement(this, ConnID(), sql);
    return true;
}

void TfreBrowserConstraints::RunOnAll(TOracleFactoryQueryClass CommandClass,
                                      const QStringList &Types)
{
    if (SchemaName().isEmpty()) {
        return;
    }
    // The list shows what changed, also when a statement failed half-way.
    try {
        for (const QString &type : Types) {
            QList<QPair<QString, QString>> constraints;
            {
                auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                                           TDDQueryConstraintList::Class(), {type});
                for (; !ds->Eof(); ds->Next()) {
                    constraints.append({BrowserFieldText(*ds, QStringLiteral("TABLE_NAME")),
                                        BrowserFieldText(*ds, QStringLiteral("CONSTRAINT_NAME"))});
                }
            }
            for (const auto &[table, constraint] : std::as_const(constraints)) {
                TSQLLines sql;
                BrowserBuildStatement(ConnID(), SchemaName(), table, CommandClass, sql,
                                      {constraint});
                BrowserRunStatement(this, ConnID(), sql);
            }
        }
    } catch (...) {
        RefreshList(true);
        throw;
    }
    RefreshList(true);
}

void TfreBrowserConstraints::DropExecute()
{
    if (!BrowserObjectSelected(SchemaName(), Selected().Caption)) {
        return;
    }
    if (!Dialogs()->Confirm(tr("Are you sure you want to drop this constraint?"))) {
        return;
    }
    if (RunOnSelected(TSQLCommandDropConstraint::Class())) {
        RefreshList(true);
    }
}

void RegisterTriggerIndexConstraintFrames()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserTriggers>(QStringLiteral("TfreBrowserTriggers")));
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserIndexes>(QStringLiteral("TfreBrowserIndexes")));
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserConstraints>(QStringLiteral("TfreBrowserConstraints")));
}
