#include "browser/BrowserTableSpaces.h"

#include "browser/BlockMap.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SourceViewer.h"
#include "browser/ToolStorageDialogs.h"
#include "browser/UsageBarDelegate.h"
#include "core/TextUtils.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"
#include "oracle/OracleManager.h"
#include "oracle/SQLCommandDDL.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScopeGuard>
#include <QTableWidget>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString Fixed(double Value, int Decimals)
{
    return QString::number(Value, 'f', Decimals);
}

double FieldNumber(TBrenvoDataset &Dataset, const QString &Name)
{
    TOraField *field = Dataset.FindField(Name);
    return field && !field->IsNull() ? std::round(field->AsFloat()) : 0.0;
}

} // namespace

QStringList TablespaceFileSizeTexts(double Total, double Free)
{
    const qint64 total = std::llround(Total);
    const qint64 free = std::llround(Free);
    QString size;
    QString freeText;
    if (total % (1024 * 1024) == 0) {
        size = QString::number(total / (1024 * 1024)) + QLatin1Char('M');
        freeText = Fixed(double(free) / 1048576, 1) + QLatin1Char('M');
    } else if (total % 1024 == 0) {
        size = QString::number(total / 1024) + QLatin1Char('K');
        freeText = Fixed(double(free) / 1024, 1) + QLatin1Char('K');
    } else {
        size = QString::number(total);
        freeText = QString::number(free);
    }
    const QString used =
        total == 0 ? QStringLiteral("0.0") : Fixed(100 - double(free) / double(total) * 100, 1);
    return {size, freeText, used};
}

QString TablespaceQuotaUsedText(double Bytes, double MaxBytes)
{
    if (MaxBytes <= 0) {
        return QStringLiteral("n/a");
    }
    return Fixed(Bytes / MaxBytes * 100, 1);
}

TfreBrowserTableSpaces::TfreBrowserTableSpaces(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserTableSpaces"));

    auto *objects = BrowserNewPage(QStringLiteral("tsObjects"));
    lvObjects = BrowserFillPage(
        objects, BrowserMakeList(objects, QStringLiteral("lvObjects"),
                                 {tr("Object type"), tr("Owner"), tr("Object name"), tr("Size (bytes)"),
                                  tr("Size (Mb)"), tr("Init. extent"), tr("Next extent"),
                                  tr("# extents"), tr("Max. extents")},
                                 {110, 90, 160, 90, 70, 80, 80, 70, 80}, {3}));
    AddPage(objects, tr("Objects"));

    auto *files = BrowserNewPage(QStringLiteral("tsFiles"));
    sgFiles = BrowserFillPage(files, new QTableWidget(1, 9, files));
    sgFiles->setObjectName(QStringLiteral("sgFiles"));
    sgFiles->setHorizontalHeaderLabels({tr("File name"), tr("Total size"), tr("Free space"),
                                        tr("% used"), tr("Graph"), tr("Auto extent"),
                                        tr("Increment"), tr("Max size"), tr("Status")});
    sgFiles->verticalHeader()->hide();
    sgFiles->verticalHeader()->setDefaultSectionSize(18);
    sgFiles->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgFiles->setSelectionBehavior(QAbstractItemView::SelectRows);
    sgFiles->setSelectionMode(QAbstractItemView::SingleSelection);
    sgFiles->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    sgFiles->setColumnWidth(0, 225);
    for (int c = 1; c < 9; ++c) {
        sgFiles->setColumnWidth(c, 65);
    }
    sgFiles->setItemDelegateForColumn(fcGraph, new TUsageBarDelegate(fcUsed, sgFiles));
    AddPage(files, tr("&Files"));

    auto *map = BrowserNewPage(QStringLiteral("tsMap"));
    auto *mapLayout = BrowserFlatLayout(map);
    sgMap = new TBlockMap(map);
    lblObject = new QLabel(map);
    lblObject->setObjectName(QStringLiteral("lblObject"));
    sgMap->SetHoverLabel(lblObject);
    mapLayout->addWidget(sgMap, 1);
    mapLayout->addWidget(lblObject);
    AddPage(map, tr("Map"));

    auto *quotas = BrowserNewPage(QStringLiteral("tsQuotas"));
    auto *quotaLayout = BrowserFlatLayout(quotas);
    tbrQuotas = new QToolBar(quotas);
    tbrQuotas->setObjectName(QStringLiteral("tbrQuotas"));
    quotaLayout->addWidget(tbrQuotas);
    lvQuotas = BrowserMakeList(quotas, QStringLiteral("lvQuotas"),
                               {tr("User name"), tr("Max. bytes"), tr("Max. blocks"), tr("% used"),
                                tr("Cur. bytes"), tr("Cur. blocks")},
                               {120, 100, 90, 70, 100, 90});
    quotaLayout->addWidget(lvQuotas);
    AddPage(quotas, tr("Quotas"));

    auto *extents = BrowserNewPage(QStringLiteral("tsExtents"));
    lvExtents = BrowserFillPage(
        extents, BrowserMakeList(extents, QStringLiteral("lvExtents"),
                                 {tr("Type"), tr("Owner"), tr("Object name"), tr("Block ID"),
                                  tr("# blocks"), tr("Size (bytes)"), tr("File name")},
                                 {90, 90, 160, 70, 70, 90, 200}));
    AddPage(extents, tr("Extents"));

    auto *schemas = BrowserNewPage(QStringLiteral("tsSchemas"));
    lvSchemas = BrowserFillPage(
        schemas, BrowserMakeList(schemas, QStringLiteral("lvSchemas"),
                                 {tr("Schema name"), tr("Bytes"), tr("Blocks"), tr("Datafile name")},
                                 {120, 100, 80, 220}));
    AddPage(schemas, tr("Schemas"));

    auto *source = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = BrowserFillPage(source, new TfreSourceViewer(source));
    svrViewer->setObjectName(QStringLiteral("svrViewer"));
    AddPage(source, tr("Source"));

    acnNewTablespace = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnNewTablespace"),
                                         tr("New tablespace"), tr("Create a new tablespace"));
    acnRenameTablespace = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acnRenameTablespace"),
                                            tr("Rename tablespace ..."), tr("Rename tablespace"));
    acDropTablespace = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acDropTablespace"),
                                         tr("Drop tablespace"), tr("Drop the selected tablespace"));
    tbrOracleBrowser->addSeparator();
    acNewDatafile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acNewDatafile"),
                                      tr("New datafile ..."), tr("Add a new datafile to the tablespace"));
    acAlterDatafile = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acAlterDatafile"),
                                        tr("Alter datafile ..."), tr("Modify datafile properties"));
    tbrOracleBrowser->addSeparator();
    acCoalesce = BrowserMakeAction(this, tbrOracleBrowser, QStringLiteral("acCoalesce"),
                                   tr("Coalesce"), tr("Coalesce tablespace"));
    acSetQuota = BrowserMakeAction(this, tbrQuotas, QStringLiteral("acSetQuota"), tr("Set &quota ..."),
                                   tr("Set quota on tablespace"));

    auto guarded = [this](void (TfreBrowserTableSpaces::*Method)()) {
        return [this, Method] { BrowserGuarded(this, [this, Method] { (this->*Method)(); }); };
    };
    connect(acnNewTablespace, &QAction::triggered, this, guarded(&TfreBrowserTableSpaces::NewTablespaceExecute));
    connect(acnRenameTablespace, &QAction::triggered, this, guarded(&TfreBrowserTableSpaces::RenameExecute));
    connect(acDropTablespace, &QAction::triggered, this, guarded(&TfreBrowserTableSpaces::DropExecute));
    connect(acNewDatafile, &QAction::triggered, this, guarded(&TfreBrowserTableSpaces::NewDatafileExecute));
    connect(acAlterDatafile, &QAction::triggered, this, guarded(&TfreBrowserTableSpaces::AlterDatafileExecute));
    connect(acCoalesce, &QAction::triggered, this, guarded(&TfreBrowserTableSpaces::CoalesceExecute));
    connect(acSetQuota, &QAction::triggered, this, guarded(&TfreBrowserTableSpaces::SetQuotaExecute));
    connect(sgFiles, &QTableWidget::cellDoubleClicked, this, [this](int Row, int Col) {
        sgFiles->setCurrentCell(Row, Col);
        BrowserGuarded(this, [this] { AlterDatafileExecute(); });
    });
    connect(sgFiles, &QTableWidget::currentCellChanged, this, [this] { UpdateActions(); });
    connect(pcMain, &TBrowserPageControl::currentChanged, this, [this] { UpdateActions(); });

    SetPageName(tr("Tablespaces"));
    Loaded();
    UpdateActions();
}

bool TfreBrowserTableSpaces::IsAvailable(TConnID AConnID)
{
    (void)AConnID;
    return true;
}

QString TfreBrowserTableSpaces::Tablespace() const
{
    return Selected().Caption;
}

QString TfreBrowserTableSpaces::SelectedFile() const
{
    const int row = sgFiles->currentRow();
    const QTableWidgetItem *item = row >= 0 ? sgFiles->item(row, fcFileName) : nullptr;
    return item ? item->text() : QString();
}

void TfreBrowserTableSpaces::UpdateActions()
{
    const bool selected = !Tablespace().isEmpty();
    const bool named = selected && !SchemaName().isEmpty();
    const bool onFiles = pcMain->currentIndex() == tpFiles;
    bool mayCreate = false;
    if (TOracleManager *manager = TOracleManager::Instance(); manager && ConnID() != NoConnection) {
        mayCreate = manager->HasPrivilege(ConnID(), {opeCreateTablespace});
    }
    acnNewTablespace->setEnabled(mayCreate);
    acnRenameTablespace->setEnabled(named);
    acDropTablespace->setEnabled(named);
    // A tablespace without any file must be able to get one, so no file row is needed here.
    acNewDatafile->setEnabled(selected && onFiles);
    acAlterDatafile->setEnabled(onFiles && !SelectedFile().isEmpty());
    acCoalesce->setEnabled(named);
    acSetQuota->setEnabled(selected);
}

void TfreBrowserTableSpaces::SetSelectedItem(const TSchemaData &Selection)
{
    TfreOracleBrowser::SetSelectedItem(Selection);
    UpdateActions();
}

void TfreBrowserTableSpaces::SetConnID(TConnID Value)
{
    TfreOracleBrowser::SetConnID(Value);
    UpdateActions();
}

void TfreBrowserTableSpaces::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                            const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    if (Parent) {
        return;
    }
    auto ds = Open(TDDQueryTablespaceList::Class());
    for (; !ds->Eof(); ds->Next()) {
        AddProc(this, nullptr, BrowserFieldText(*ds, QStringLiteral("TABLESPACE_NAME")), -1, -1, 0,
                false);
    }
}

std::unique_ptr<TBrenvoDataset> TfreBrowserTableSpaces::Open(TOracleFactoryQueryClass QueryClass,
                                                             const QStringList &CustomInfo)
{
    FSQL.Clear();
    OracleQueryFactory().BuildQuery(ConnID(), SchemaName(), Tablespace(), QueryClass, FSQL,
                                    CustomInfo);
    return std::unique_ptr<TBrenvoDataset>(OpenQuery());
}

void TfreBrowserTableSpaces::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    UpdateActions();
    switch (PageIndex) {
    case tpObjects:
        LoadObjects();
        break;
    case tpFiles:
        LoadFiles();
        break;
    case tpMap:
        LoadMap();
        break;
    case tpQuotas:
        LoadQuotas();
        break;
    case tpExtents:
        LoadExtents();
        break;
    case tpSchemas:
        LoadSchemas();
        break;
    case tpSource:
        LoadSource();
        break;
    default:
        break;
    }
    UpdateActions();
}

void TfreBrowserTableSpaces::LoadObjects()
{
    lvObjects->clear();
    if (Tablespace().isEmpty()) {
        return;
    }
    auto ds = Open(TDDQueryObjectsInTablespace::Class());
    for (; !ds->Eof(); ds->Next()) {
        const double size = FieldNumber(*ds, QStringLiteral("OBJECT_SIZE"));
        BrowserAddLine(lvObjects, {BrowserFieldText(*ds, QStringLiteral("OBJECT_TYPE")),
                                   BrowserFieldText(*ds, QStringLiteral("OBJECT_OWNER")),
                                   BrowserFieldText(*ds, QStringLiteral("OBJECT_NAME")),
                                   BrowserFieldText(*ds, QStringLiteral("OBJECT_SIZE")),
                                   Fixed(size / 1048576, 2),
                                   BrowserFieldText(*ds, QStringLiteral("INITIAL_EXTENT")),
                                   BrowserFieldText(*ds, QStringLiteral("NEXT_EXTENT")),
                                   BrowserFieldText(*ds, QStringLiteral("EXTENTS")),
                                   BrowserFieldText(*ds, QStringLiteral("MAX_EXTENTS"))});
    }
}

void TfreBrowserTableSpaces::LoadFiles()
{
    sgFiles->clearContents();
    // No tablespace (or one just dropped) shows no row, not an empty one.
    sgFiles->setRowCount(0);
    if (Tablespace().isEmpty()) {
        return;
    }
    auto ds = Open(TDDQueryFilesPerTablespace::Class(), {QStringLiteral("USE")});
    int row = 0;
    for (; !ds->Eof(); ds->Next(), ++row) {
        sgFiles->setRowCount(row + 1);
        QStringList texts(9);
        texts[fcFileName] = BrowserFieldText(*ds, QStringLiteral("FILE_NAME"));
        const QStringList sizes = TablespaceFileSizeTexts(FieldNumber(*ds, QStringLiteral("TOTALSIZE")),
                                                          FieldNumber(*ds, QStringLiteral("AVAILSIZE")));
        texts[fcTotal] = sizes[0];
        texts[fcFree] = sizes[1];
        texts[fcUsed] = sizes[2];
        texts[fcAutoExtend] = BrowserFieldText(*ds, QStringLiteral("AUTOEXTENSIBLE"));
        if (texts[fcAutoExtend] == QLatin1String("YES")) {
            texts[fcIncrement] = FormatByteSize(
                static_cast<qint64>(FieldNumber(*ds, QStringLiteral("INCBYTES"))));
            const double maxBytes = FieldNumber(*ds, QStringLiteral("MAXBYTES"));
            texts[fcMaxSize] = maxBytes < 0 ? QStringLiteral("UNLIMITED")
                                            : FormatByteSize(static_cast<qint64>(maxBytes));
        }
        texts[fcStatus] = BrowserFieldText(*ds, QStringLiteral("STATUS"));
        for (int c = 0; c < texts.size(); ++c) {
            auto *item = new QTableWidgetItem(texts[c]);
            if (c >= fcTotal && c <= fcUsed) {
                item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            }
            sgFiles->setItem(row, c, item);
        }
    }
    // Each column as wide as its heading and its widest value, so that neither is cut.
    for (int c = 0; c < sgFiles->columnCount(); ++c) {
        if (c != fcGraph) {
            sgFiles->resizeColumnToContents(c);
        }
    }
    // As in any grid, a cell is current: the first file's.
    if (sgFiles->rowCount() > 0) {
        sgFiles->setCurrentCell(0, fcFileName);
    }
    sgFiles->viewport()->update();
}

void TfreBrowserTableSpaces::LoadMap()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([this] {
        QApplication::restoreOverrideCursor();
        sgMap->ModelChanged();
    });
    TBlockMapModel &model = sgMap->Model();
    model.Clear();
    if (Tablespace().isEmpty()) {
        return;
    }
    {
        auto ds = Open(TDDQueryTablespaceSize::Class());
        if (ds->Eof()) {
            return;
        }
        model.Clear(static_cast<qint64>(FieldNumber(*ds, QStringLiteral("BLOCKS"))));
    }
    auto ds = Open(TDDQueryExtentsPerTablespace::Class());
    TOraField &owner = ds->FieldByName(QStringLiteral("OWNER"));
    TOraField &segment = ds->FieldByName(QStringLiteral("SEGMENT_NAME"));
    TOraField &type = ds->FieldByName(QStringLiteral("SEGMENT_TYPE"));
    TOraField &blockId = ds->FieldByName(QStringLiteral("BLOCK_ID"));
    TOraField &blocks = ds->FieldByName(QStringLiteral("BLOCKS"));
    for (; !ds->Eof(); ds->Next()) {
        model.AddExtent(blockId.AsLargeInt(), blocks.AsLargeInt(),
                        QStringLiteral("Object in this extent: ") + owner.AsString()
                            + QLatin1Char('.') + segment.AsString() + QStringLiteral("   (")
                            + type.AsString() + QLatin1Char(')'));
    }
    model.Finish();
}

void TfreBrowserTableSpaces::LoadQuotas()
{
    lvQuotas->clear();
    if (Tablespace().isEmpty()) {
        return;
    }
    auto ds = Open(TDDQueryQuotasPerTS::Class());
    for (; !ds->Eof(); ds->Next()) {
        const double maxBytes = FieldNumber(*ds, QStringLiteral("MAX_BYTES"));
        const double bytes = FieldNumber(*ds, QStringLiteral("BYTES"));
        QStringList texts{BrowserFieldText(*ds, QStringLiteral("USERNAME"))};
        if (maxBytes < 0) {
            texts << tr("unlimited") << tr("unlimited") << QStringLiteral("n/a");
        } else {
            texts << BrowserFieldText(*ds, QStringLiteral("MAX_BYTES"))
                  << BrowserFieldText(*ds, QStringLiteral("MAX_BLOCKS"))
                  << TablespaceQuotaUsedText(bytes, maxBytes);
        }
        texts << BrowserFieldText(*ds, QStringLiteral("BYTES"))
              << BrowserFieldText(*ds, QStringLiteral("BLOCKS"));
        BrowserAddLine(lvQuotas, texts);
    }
}

void TfreBrowserTableSpaces::LoadExtents()
{
    lvExtents->clear();
    if (Tablespace().isEmpty()) {
        return;
    }
    auto ds = Open(TDDQueryExtentsPerTablespace::Class());
    for (; !ds->Eof(); ds->Next()) {
        QStringList texts;
        for (const char *field : {"SEGMENT_TYPE", "OWNER", "SEGMENT_NAME", "BLOCK_ID", "BLOCKS",
                                  "BYTES", "FILE_NAME"}) {
            texts << BrowserFieldText(*ds, QString::fromLatin1(field));
        }
        BrowserAddLine(lvExtents, texts);
    }
}

void TfreBrowserTableSpaces::LoadSchemas()
{
    lvSchemas->clear();
    if (Tablespace().isEmpty()) {
        return;
    }
    auto ds = Open(TDDQueryTSUsagePerSchema::Class());
    for (; !ds->Eof(); ds->Next()) {
        QStringList texts;
        for (const char *field : {"OWNER", "TOTAL_BYTES", "TOTAL_BLOCKS", "FILE_NAME"}) {
            texts << BrowserFieldText(*ds, QString::fromLatin1(field));
        }
        BrowserAddLine(lvSchemas, texts);
    }
}

void TfreBrowserTableSpaces::LoadSource()
{
    svrViewer->SetConnection(ConnID());
    svrViewer->SetSource(QString(), QString(), 0);
    if (Tablespace().isEmpty()) {
        return;
    }
    svrViewer->SetSource(Tablespace(),
                         BrowserGenerateScript(ConnID(), TScriptGeneratorClass::TScriptTableSpaceGenerator,
                                               QStringLiteral("TABLESPACE"), Tablespace(), QString()),
                         0);
}

void TfreBrowserTableSpaces::NewTablespaceExecute()
{
    if (BrowserRunToolDialog(std::make_unique<TfrmToolCreateNewTablespace>(
            this, ConnID(), SchemaName(), Tablespace()))) {
        RefreshList(true);
    }
}

void TfreBrowserTableSpaces::RenameExecute()
{
    if (SchemaName().isEmpty() || Tablespace().isEmpty()) {
        return;
    }
    RequireVersion(ConnID(), OracleVersion101);
    QString newName;
    if (!BrowserAskNewName(this, tr("Rename tablespace"), tr("Enter a new tablespace name"),
                           Tablespace(), newName)) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Tablespace(),
                          TSQLCommandRenameTableSpace::Class(), FSQL, {newName});
    BrowserRunStatement(this, ConnID(), FSQL);
    RefreshList(true);
}

void TfreBrowserTableSpaces::DropExecute()
{
    if (SchemaName().isEmpty() || Tablespace().isEmpty()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Tablespace(), TSQLCommandDropTablespace::Class(),
                          FSQL);
    if (BrowserRunStatement(this, ConnID(), FSQL,
                            tr("Are you sure you want to drop this tablespace?"))) {
        RefreshList(true);
    }
}

void TfreBrowserTableSpaces::NewDatafileExecute()
{
    if (Tablespace().isEmpty()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolDatafileAdd>(this, ConnID(), SchemaName(),
                                                                   Tablespace()))) {
        LoadFiles();
        UpdateActions();
    }
}

void TfreBrowserTableSpaces::AlterDatafileExecute()
{
    const QString file = SelectedFile();
    if (file.isEmpty()) {
        return;
    }
    if (BrowserRunToolDialog(std::make_unique<TfrmToolDatafileResize>(this, ConnID(), SchemaName(),
                                                                      file))) {
        LoadFiles();
        UpdateActions();
    }
}

void TfreBrowserTableSpaces::CoalesceExecute()
{
    if (SchemaName().isEmpty() || Tablespace().isEmpty()) {
        return;
    }
    BrowserBuildStatement(ConnID(), SchemaName(), Tablespace(),
                          TSQLCommandCoalesceTablespace::Class(), FSQL);
    BrowserRunStatement(this, ConnID(), FSQL);
    if (pcMain->currentIndex() == tpMap) {
        LoadMap();
    } else if (pcMain->currentIndex() == tpExtents) {
        LoadExtents();
    }
}

void TfreBrowserTableSpaces::SetQuotaExecute()
{
    if (Tablespace().isEmpty()) {
        return;
    }
    auto dialog = std::make_unique<TfrmToolSetQuota>(this, ConnID(), SchemaName(), Tablespace());
    dialog->SetTablespace(Tablespace());
    if (BrowserRunToolDialog(std::move(dialog))) {
        LoadQuotas();
    }
}

void RegisterTableSpacesBrowserFrame()
{
    RegisterBrowserFrameClass(
        BrowserFrameClassOf<TfreBrowserTableSpaces>(QStringLiteral("TfreBrowserTableSpaces")));
}
