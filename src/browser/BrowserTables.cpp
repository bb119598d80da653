#include "browser/BrowserTables.h"

#include "browser/SourceViewer.h"

#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserFamily.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/SubBrowsers.h"
#include "browser/TableActions.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/CharCase.h"
#include "core/ConfigManager.h"
#include "core/Seams.h"
#include "language/BasicSqlViewer.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DDQueryLists.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/DDQuerySingle.h"

#include <QAction>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

// A list under a caption, inside Parent's layout or splitter.
QWidget *TbCaptioned(QWidget *Parent, const QString &Caption, QWidget *List)
{
    auto *panel = new QWidget(Parent);
    QVBoxLayout *layout = BrowserFlatLayout(panel);
    layout->addWidget(new QLabel(Caption, panel));
    List->setParent(panel);
    layout->addWidget(List, 1);
    return panel;
}

// The first character of a locale format that is no letter of the pattern (the separator).
QString TbSeparator(const QString &Format, const QString &Fallback)
{
    for (const QChar c : Format) {
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace()) {
            return QString(c);
        }
    }
    return Fallback;
}

// A constraint folded from its column rows.
struct TbConstraint {
    QString Name;
    QString Type;
    QString Status;
    QString DeleteRule;
    QString Info;
    bool Validated = true;
};

} // namespace

TfreBrowserTables::TfreBrowserTables(QWidget *AOwner) : TfreOracleBrowser(AOwner)
{
    setObjectName(QStringLiteral("freBrowserTables"));
    const QStringList columnCaptions{tr("Column"), tr("#"), tr("Data type"), tr("Null?"),
                                     tr("Default"), tr("Comments")};
    const QList<int> columnWidths{150, 25, 130, 75, 150, 150};

    // Columns
    tsColumns = BrowserNewPage(QStringLiteral("tsColumns"));
    {
        QVBoxLayout *layout = BrowserFlatLayout(tsColumns);
        lvColumns = BrowserMakeList(tsColumns, QStringLiteral("lvColumns"),
                                    {tr("Column"), tr("#"), tr("Pk"), tr("Data type"), tr("Null?"),
                                     tr("Default"), tr("Comments")},
                                    {150, 25, 25, 130, 75, 150, 150}, {1, 2});
        tbrColumns = new QToolBar(tsColumns);
        tbrColumns->setObjectName(QStringLiteral("tbrColumns"));
        tbrColumns->setToolButtonStyle(Qt::ToolButtonTextOnly);
        acnSetComments = BrowserMakeAction(this, tbrColumns, QStringLiteral("acnSetComments"),
                                           tr("Set comments ..."));
        mmoComments = new QPlainTextEdit(tsColumns);
        mmoComments->setObjectName(QStringLiteral("mmoComments"));
        mmoComments->setReadOnly(true);
        mmoComments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        mmoComments->setMaximumHeight(80);
        mmoComments->viewport()->installEventFilter(this);
        layout->addWidget(lvColumns, 1);
        layout->addWidget(tbrColumns);
        layout->addWidget(mmoComments);
        connect(acnSetComments, &QAction::triggered, this,
                [this] { BrowserGuarded(this, [this] { SetCommentsExecute(); }); });
        connect(lvColumns, &QTreeWidget::itemDoubleClicked, this,
                [this] { FTableActions->acAlterColumn->trigger(); });
    }
    AddPage(tsColumns, tr("Columns"));

    // Data
    tsData = BrowserNewPage(QStringLiteral("tsData"));
    bdnData = new TfreBrowserDataNavigator(tsData);
    bdnData->setObjectName(QStringLiteral("bdnData"));
    BrowserFlatLayout(tsData)->addWidget(bdnData);
    AddPage(tsData, tr("Data"));

    // Indexes
    tsIndexes = BrowserNewPage(QStringLiteral("tsIndexes"));
    sbrIndexes = new TfreSubBrowserIndexes(tsIndexes);
    BrowserFlatLayout(tsIndexes)->addWidget(sbrIndexes);
    AddPage(tsIndexes, tr("Indexes"));

    // Constraints
    tsConstraints = BrowserNewPage(QStringLiteral("tsConstraints"));
    {
        auto *splitter = new QSplitter(Qt::Vertical, tsConstraints);
        lvConstraints = BrowserMakeList(splitter, QStringLiteral("lvConstraints"),
                                        {tr("Constraint name"), tr("Constraint type"),
                                         tr("Information")},
                                        {180, 100, 400});
        bsrConstraintSource = new TfreBasicSqlViewer(splitter);
        bsrConstraintSource->setObjectName(QStringLiteral("bsrConstraintSource"));
        splitter->addWidget(lvConstraints);
        splitter->addWidget(bsrConstraintSource);
        BrowserFlatLayout(tsConstraints)->addWidget(splitter);
        connect(lvConstraints, &QTreeWidget::itemSelectionChanged, this,
                [this] { BrowserGuarded(this, [this] { ShowConstraintSource(); }); });
    }
    AddPage(tsConstraints, tr("Constraints"));

    // Referential
    tsReferential = BrowserNewPage(QStringLiteral("tsReferential"));
    {
        auto *splitter = new QSplitter(Qt::Vertical, tsReferential);
        const QStringList captions{tr("Constraint name"), tr("Table owner"), tr("Table name"),
                                   tr("Delete rule")};
        lvRefsTo = BrowserMakeList(nullptr, QStringLiteral("lvRefsTo"), captions, {180, 100, 180, 100});
        lvRefsFrom =
            BrowserMakeList(nullptr, QStringLiteral("lvRefsFrom"), captions, {180, 100, 180, 100});
        splitter->addWidget(TbCaptioned(splitter, tr("Table has references to"), lvRefsTo));
        splitter->addWidget(TbCaptioned(splitter, tr("Table is referenced by"), lvRefsFrom));
        BrowserFlatLayout(tsReferential)->addWidget(splitter);
        for (QTreeWidget *list : {lvRefsTo, lvRefsFrom}) {
            list->viewport()->installEventFilter(this);
        }
    }
    AddPage(tsReferential, tr("Referential"));

    // Triggers, grants, dependencies
    tsTriggers = BrowserNewPage(QStringLiteral("tsTriggers"));
    sbrTriggers = new TfreSubBrowserTriggers(tsTriggers);
    BrowserFlatLayout(tsTriggers)->addWidget(sbrTriggers);
    AddPage(tsTriggers, tr("Triggers"));
    tsGrants = BrowserNewPage(QStringLiteral("tsGrants"));
    sbrGrants = new TfreSubBrowserGrants(tsGrants);
    BrowserFlatLayout(tsGrants)->addWidget(sbrGrants);
    AddPage(tsGrants, tr("Grants"));
    tsDependencies = BrowserNewPage(QStringLiteral("tsDependencies"));
    sbrDependencies = new TfreSubBrowserDependencies(tsDependencies);
    BrowserFlatLayout(tsDependencies)->addWidget(sbrDependencies);
    AddPage(tsDependencies, tr("Dependencies"));

    // Partitions and subpartitions
    const auto partitionPage = [&](const QString &PageName, const QString &ColumnsCaption,
                                   QTreeWidget *&Columns, const QString &ColumnsName,
                                   QTreeWidget *&Parts, const QString &PartsName,
                                   const QStringList &PartCaptions) {
        QWidget *page = BrowserNewPage(PageName);
        auto *splitter = new QSplitter(Qt::Vertical, page);
        Columns = BrowserMakeList(nullptr, ColumnsName, columnCaptions, columnWidths, {1});
        Parts = BrowserMakeList(splitter, PartsName, PartCaptions,
                                {150, 40, 150, 60, 120, 70, 70, 80, 70});
        splitter->addWidget(TbCaptioned(splitter, ColumnsCaption, Columns));
        splitter->addWidget(Parts);
        BrowserFlatLayout(page)->addWidget(splitter);
        return page;
    };
    tsPartitions = partitionPage(
        QStringLiteral("tsPartitions"), tr("Partitioned columns"), lvPartColumns,
        QStringLiteral("lvPartColumns"), lvPartitions, QStringLiteral("lvPartitions"),
        {tr("Partition name"), tr("#"), tr("Max value"), tr("Length"), tr("Tablespace"),
         tr("Rows"), tr("Blocks"), tr("Empty blocks"), tr("Avg space")});
    AddPage(tsPartitions, tr("Partitions"));
    tsSubPartitions = partitionPage(
        QStringLiteral("tsSubPartitions"), tr("Sub-partitioned columns"), lvSubPartColumns,
        QStringLiteral("lvSubPartColumns"), lvSubPartitions, QStringLiteral("lvSubPartitions"),
        {tr("Sub-partition name"), tr("#"), tr("Partition name"), tr("Tablespace"), tr("Rows"),
         tr("Blocks"), tr("Empty blocks"), tr("Avg space")});
    AddPage(tsSubPartitions, tr("Subpartitions"));

    // Modifications, properties
    tsModifications = BrowserNewPage(QStringLiteral("tsModifications"));
    lvModifications = BrowserMakeList(tsModifications, QStringLiteral("lvModifications"),
                                      {tr("Partition"), tr("Subpartition"), tr("Inserts"),
                                       tr("Updates"), tr("Deletes"), tr("Truncated"),
                                       tr("Timestamp")},
                                      {120, 120, 70, 70, 70, 70, 150});
    BrowserFlatLayout(tsModifications)->addWidget(lvModifications);
    AddPage(tsModifications, tr("Modifications"));
    tsProperties = BrowserNewPage(QStringLiteral("tsProperties"));
    lvwProperties = BrowserMakeList(tsProperties, QStringLiteral("lvwProperties"),
                                    {tr("Name"), tr("Value"), tr("Comments")}, {180, 150, 400});
    BrowserFlatLayout(tsProperties)->addWidget(lvwProperties);
    AddPage(tsProperties, tr("Properties"));

    // Source
    tsSource = BrowserNewPage(QStringLiteral("tsSource"));
    svrViewer = AddSourcePage(tsSource);
    AddPage(tsSource, tr("Source"));

    SetPageName(tr("Tables"));
    // The sub-browsers register their own lists; the dependency trees are trees, not lists.
    BrowserRegisterLists({lvColumns, lvConstraints, lvRefsTo, lvRefsFrom, lvPartColumns,
                          lvPartitions, lvSubPartColumns, lvSubPartitions, lvModifications,
                          lvwProperties});
    FTableActions = new TTableActions(this);
    pcMain->setCurrentIndex(tpColumns);
}

TfreBrowserTables::~TfreBrowserTables() = default;

TfreSourceViewer *TfreBrowserTables::AddSourcePage(QWidget *Page)
{
    auto *viewer = new TfreSourceViewer(Page);
    viewer->setObjectName(QStringLiteral("svrViewer"));
    BrowserFlatLayout(Page)->addWidget(viewer);
    return viewer;
}

bool TfreBrowserTables::IsAvailable(TConnID AConnID)
{
    Q_UNUSED(AConnID);
    return true;
}

QString TfreBrowserTables::GetObjectType()
{
    return QStringLiteral("TABLE");
}

bool TfreBrowserTables::ObjectSelected() const
{
    return BrowserObjectSelected(SchemaName(), Selected().Caption);
}

void TfreBrowserTables::FillBrowseList(TNodeItem *Parent, const QString &ASchemaName,
                                       const TAddNodeProc &AddProc, bool &HasImages)
{
    TfreOracleBrowser::FillBrowseList(Parent, ASchemaName, AddProc, HasImages);
    QString nestedTables = QStringLiteral("0");
    {
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), QString(),
                                   TDDQueryHasNestedTables::Class());
        if (!ds->Eof()) {
            const QString count = BrowserFieldText(*ds, QStringLiteral("NT_COUNT"));
            nestedTables = count.isEmpty() ? QStringLiteral("0") : count;
        }
    }
    FTableNames.clear();
    BrowserFillList(this, AddProc, TDDQueryTableList::Class(), QStringLiteral("TABLE_NAME"),
                    QString(), -1, HasImages, &FTableNames, {nestedTables});
    if (FTableActions) {
        FTableActions->UpdateActions(); // export all follows what is listed
    }
}

void TfreBrowserTables::ReactivatePage(int PageIndex)
{
    TfreOracleBrowser::ReactivatePage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        if (PageIndex == tpData) {
            bdnData->ReOpenDataset();
        } else {
            bdnData->CloseDataset();
        }
    });
    if (FTableActions) {
        FTableActions->UpdateActions();
    }
}

void TfreBrowserTables::LoadPage(int PageIndex)
{
    TfreOracleBrowser::LoadPage(PageIndex);
    BrowserGuarded(this, [this, PageIndex] {
        if (PageIndex != tpData) {
            bdnData->CloseDataset();
        }
        switch (PageIndex) {
        case tpColumns:
            LoadColumns();
            break;
        case tpData:
            LoadData();
            break;
        case tpIndexes:
            sbrIndexes->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), GetObjectType());
            break;
        case tpConstraints:
            LoadConstraints();
            break;
        case tpReferential:
            LoadReferential();
            break;
        case tpTriggers:
            sbrTriggers->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), GetObjectType());
            break;
        case tpGrants:
            sbrGrants->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(), GetObjectType());
            break;
        case tpDependencies:
            sbrDependencies->LoadData(ConnID(), UseDBAViews(), SchemaName(), Selected(),
                                      GetObjectType());
            break;
        case tpPartitions:
            LoadPartitions(false);
            break;
        case tpSubPartitions:
            LoadPartitions(true);
            break;
        case tpModifications:
            LoadModifications();
            break;
        case tpProperties:
            LoadProperties();
            break;
        case tpSource:
            LoadSource();
            break;
        default:
            break;
        }
    });
    if (FTableActions) {
        FTableActions->UpdateActions();
    }
}

void TfreBrowserTables::LoadColumns()
{
    lvColumns->clear();
    const auto comments = qScopeGuard([this] { LoadComments(); });
    if (!ObjectSelected()) {
        return;
    }
    lvColumns->setUpdatesEnabled(false);
    const auto done = qScopeGuard([this] { lvColumns->setUpdatesEnabled(true); });
    {
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                   TDDQueryColumnsPerTable::Class(), {GetObjectType()});
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvColumns, {BrowserFieldText(*ds, QStringLiteral("NAME")),
                                       BrowserFieldText(*ds, QStringLiteral("ID")), QString(),
                                       BrowserDataTypeText(*ds),
                                       BrowserFieldText(*ds, QStringLiteral("NULLABLE")),
                                       BrowserFieldText(*ds, QStringLiteral("DATA_DEFAULT")).trimmed(),
                                       BrowserFieldText(*ds, QStringLiteral("COMMENTS"))});
        }
    }
    const TSchemaBrowserConfig *config = ConfigManager ? ConfigManager->SchemaBrowser() : nullptr;
    const bool underline = !config || config->UnderlinePKColumns;
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryPrimaryKeyPerTable::Class());
    for (; !ds->Eof(); ds->Next()) {
        const QString column = BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME"));
        const QList<QTreeWidgetItem *> found =
            lvColumns->findItems(column, Qt::MatchExactly | Qt::MatchCaseSensitive, 0);
        if (found.isEmpty()) {
            continue;
        }
        QTreeWidgetItem *item = found.constFirst();
        item->setText(2, BrowserFieldText(*ds, QStringLiteral("POSITION")));
        if (underline) {
            QFont font = item->font(0);
            font.setUnderline(true);
            item->setFont(0, font);
        }
    }
}

void TfreBrowserTables::LoadComments()
{
    LoadTableCommentMemo(this, ConnID(), SchemaName(), Selected().Caption, mmoComments);
}

void TfreBrowserTables::LoadData()
{
    if (FDataLoading || !ObjectSelected()) {
        return;
    }
    FDataLoading = true;
    const auto done = qScopeGuard([this] { FDataLoading = false; });
    bdnData->RowIdColumnVisible = false;
    bdnData->SetDataSource(ConnID(), SchemaName(), Selected().Caption, true, QString());
}

QList<TConstraintLine> TfreBrowserTables::FoldConstraintRows(const QList<TConstraintRow> &Rows,
                                                             const QString &SchemaName)
{
    const QString schema = SchemaName.toUpper();
    QList<TConstraintLine> lines;
    const auto emitLine = [&lines](const TbConstraint &C) {
        TConstraintLine line;
        line.Name = C.Name;
        if (C.Type == QLatin1String("R")) {
            line.Type = tr("Foreign key");
        } else if (C.Type == QLatin1String("P")) {
            line.Type = tr("Primary key");
        } else if (C.Type == QLatin1String("C")) {
            line.Type = tr("Check");
        } else if (C.Type == QLatin1String("U")) {
            line.Type = tr("Unique");
        }
        line.Info = C.Info;
        if (C.Type == QLatin1String("R") && !line.Info.isEmpty()) {
            line.Info += QLatin1Char(')');
            if (!C.DeleteRule.isEmpty() && C.DeleteRule != QLatin1String("NO ACTION")) {
                line.Info += QStringLiteral(" ON DELETE ") + C.DeleteRule;
            }
        }
        if (!C.Validated) {
            line.Info += QLatin1Char(' ') + ApplyKeywordCase(QStringLiteral("NOVALIDATE"));
        }
        line.ImageIndex = BrowserEnabledImage(C.Status);
        lines.append(line);
    };
    TbConstraint current;
    bool pending = false;
    for (const TConstraintRow &row : Rows) {
        const QString name = row.value(QStringLiteral("CONSTRAINT_NAME"));
        if (pending && name != current.Name) {
            emitLine(current);
            current = TbConstraint();
        }
        const bool first = !pending || name != current.Name;
        pending = true;
        current.Name = name;
        current.Type = row.value(QStringLiteral("CONSTRAINT_TYPE"));
        current.Status = row.value(QStringLiteral("CONSTRAINT_STATUS"));
        current.DeleteRule = row.value(QStringLiteral("DELETE_RULE"));
        if (current.Type == QLatin1String("R")) {
            // The referenced table, under its owner when that is another schema, and the
            // referenced columns, as REFERENCES reads in DDL.
            const QString column = row.value(QStringLiteral("R_COLUMN_NAME"));
            if (first) {
                const QString owner = row.value(QStringLiteral("R_OWNER"));
                current.Info = QStringLiteral("REFERENCES ");
                if (!owner.isEmpty() && owner != schema) {
                    current.Info += owner + QLatin1Char('.');
                }
                current.Info += row.value(QStringLiteral("TABLE_NAME")) + QStringLiteral(" (") + column;
            } else {
                current.Info += QStringLiteral(", ") + column;
            }
        } else if (current.Type == QLatin1String("P") || current.Type == QLatin1String("U")) {
            if (!current.Info.isEmpty()) {
                current.Info += QStringLiteral(", ");
            }
            current.Info += row.value(QStringLiteral("COLUMN_NAME"));
        } else {
            current.Info = row.value(QStringLiteral("CONSTRAINT_INFO"));
        }
        if (row.value(QStringLiteral("VALIDATED"))
                .compare(QLatin1String("NOT VALIDATED"), Qt::CaseInsensitive)
            == 0) {
            current.Validated = false;
        }
    }
    if (pending) {
        emitLine(current);
    }
    return lines;
}

void TfreBrowserTables::LoadConstraints()
{
    {
        const QSignalBlocker blocker(lvConstraints);
        lvConstraints->clear();
    }
    bsrConstraintSource->Clear();
    if (!ObjectSelected()) {
        return;
    }
    static const QStringList fields{
        QStringLiteral("CONSTRAINT_NAME"), QStringLiteral("CONSTRAINT_TYPE"),
        QStringLiteral("CONSTRAINT_STATUS"), QStringLiteral("DELETE_RULE"),
        QStringLiteral("R_OWNER"), QStringLiteral("TABLE_NAME"), QStringLiteral("COLUMN_NAME"),
        QStringLiteral("R_COLUMN_NAME"), QStringLiteral("CONSTRAINT_INFO"),
        QStringLiteral("VALIDATED")};
    QList<TConstraintRow> rows;
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryConstraintPerTable::Class());
    for (; !ds->Eof(); ds->Next()) {
        TConstraintRow row;
        for (const QString &field : fields) {
            row.insert(field, BrowserFieldText(*ds, field));
        }
        rows.append(row);
    }
    const QSignalBlocker blocker(lvConstraints);
    for (const TConstraintLine &line : FoldConstraintRows(rows, SchemaName())) {
        BrowserAddLine(lvConstraints, {line.Name, line.Type, line.Info}, line.ImageIndex);
    }
}

void TfreBrowserTables::ShowConstraintSource()
{
    bsrConstraintSource->Clear();
    QTreeWidgetItem *item = lvConstraints->currentItem();
    if (!item || !item->isSelected() || !ObjectSelected()) {
        return;
    }
    bsrConstraintSource->SetSource(
        item->text(0),
        BrowserGenerateScript(ConnID(),
                                              TScriptGeneratorClass::TScriptConstraintGenerator,
                                              QStringLiteral("CONSTRAINT"), item->text(0),
                                              SchemaName()),
        0);
}

void TfreBrowserTables::LoadReferential()
{
    lvRefsTo->clear();
    lvRefsFrom->clear();
    if (!ObjectSelected()) {
        return;
    }
    {
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                   TDDQueryRefsPerTable::Class());
        for (; !ds->Eof(); ds->Next()) {
            BrowserAddLine(lvRefsTo,
                           {BrowserFieldText(*ds, QStringLiteral("CONSTRAINT_NAME")),
                            BrowserFieldText(*ds, QStringLiteral("R_OWNER")),
                            BrowserFieldText(*ds, QStringLiteral("R_TABLE_NAME")),
                            BrowserFieldText(*ds, QStringLiteral("DELETE_RULE"))},
                           BrowserEnabledImage(BrowserFieldText(*ds, QStringLiteral("STATUS"))));
        }
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryRefsPerTable::Class(), {QStringLiteral("AllIts")});
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(lvRefsFrom,
                       {BrowserFieldText(*ds, QStringLiteral("CONSTRAINT_NAME")),
                        BrowserFieldText(*ds, QStringLiteral("OWNER")),
                        BrowserFieldText(*ds, QStringLiteral("TABLE_NAME")),
                        BrowserFieldText(*ds, QStringLiteral("DELETE_RULE"))},
                       BrowserEnabledImage(BrowserFieldText(*ds, QStringLiteral("STATUS"))));
    }
}

void TfreBrowserTables::DescribeReference(QTreeWidget *List)
{
    QTreeWidgetItem *item = List->currentItem();
    if (!item || !item->isSelected()) {
        return;
    }
    BrowserDescribe(this, ConnID(), item->text(1), item->text(2), ootTable);
}

void TfreBrowserTables::LoadPartitions(bool Sub)
{
    QTreeWidget *columns = Sub ? lvSubPartColumns : lvPartColumns;
    QTreeWidget *parts = Sub ? lvSubPartitions : lvPartitions;
    columns->clear();
    parts->clear();
    if (!ObjectSelected()) {
        return;
    }
    {
        auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                                   Sub ? TDDQueryTableSubPartitions::Class()
                                       : TDDQueryTablePartitions::Class());
        for (; !ds->Eof(); ds->Next()) {
            const auto f = [&ds](const char *Name) {
                return BrowserFieldText(*ds, QString::fromLatin1(Name));
            };
            if (Sub) {
                BrowserAddLine(parts, {f("SUBPARTITION_NAME"), f("SUBPARTITION_POSITION"),
                                       f("PARTITION_NAME"), f("TABLESPACE_NAME"), f("NUM_ROWS"),
                                       f("BLOCKS"), f("EMPTY_BLOCKS"), f("AVG_SPACE")});
            } else {
                BrowserAddLine(parts, {f("PARTITION_NAME"), f("PARTITION_POSITION"), f("HIGH_VALUE"),
                                       f("HIGH_VALUE_LENGTH"), f("TABLESPACE_NAME"), f("NUM_ROWS"),
                                       f("BLOCKS"), f("EMPTY_BLOCKS"), f("AVG_SPACE")});
            }
        }
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               Sub ? TDDQueryTableSubPartitionColumns::Class()
                                   : TDDQueryTablePartitionColumns::Class());
    for (; !ds->Eof(); ds->Next()) {
        BrowserAddLine(columns, {BrowserFieldText(*ds, QStringLiteral("NAME")),
                                 BrowserFieldText(*ds, QStringLiteral("ID")),
                                 BrowserDataTypeText(*ds),
                                 BrowserFieldText(*ds, QStringLiteral("NULLABLE")),
                                 BrowserFieldText(*ds, QStringLiteral("DATA_DEFAULT")).trimmed(),
                                 BrowserFieldText(*ds, QStringLiteral("COMMENTS"))});
    }
}

QString TfreBrowserTables::ModificationTimestampText(const QDateTime &Timestamp,
                                                     const QLocale &Locale)
{
    if (!Timestamp.isValid()) {
        return {};
    }
    const QString date = TbSeparator(Locale.dateFormat(QLocale::ShortFormat), QStringLiteral("/"));
    const QString time = TbSeparator(Locale.timeFormat(QLocale::ShortFormat), QStringLiteral(":"));
    const QDate d = Timestamp.date();
    const QTime t = Timestamp.time();
    const auto two = [](int Value) { return QStringLiteral("%1").arg(Value, 2, 10, QLatin1Char('0')); };
    return two(d.month()) + date + two(d.day()) + date
           + QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + QStringLiteral(", ")
           + two(t.hour()) + time + two(t.minute()) + time + two(t.second());
}

void TfreBrowserTables::LoadModifications()
{
    lvModifications->clear();
    if (!ObjectSelected()) {
        return;
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryModificationsPerTable::Class());
    for (; !ds->Eof(); ds->Next()) {
        TOraField *stamp = ds->FindField(QStringLiteral("TIMESTAMP"));
        BrowserAddLine(lvModifications,
                       {BrowserFieldText(*ds, QStringLiteral("PARTITION_NAME")),
                        BrowserFieldText(*ds, QStringLiteral("SUBPARTITION_NAME")),
                        BrowserFieldText(*ds, QStringLiteral("INSERTS")),
                        BrowserFieldText(*ds, QStringLiteral("UPDATES")),
                        BrowserFieldText(*ds, QStringLiteral("DELETES")),
                        BrowserFieldText(*ds, QStringLiteral("TRUNCATED")),
                        stamp && !stamp->IsNull() ? ModificationTimestampText(stamp->AsDateTime())
                                                  : QString()});
    }
}

void TfreBrowserTables::LoadProperties()
{
    lvwProperties->clear();
    if (!ObjectSelected()) {
        return;
    }
    QHash<QString, QTreeWidgetItem *> items;
    {
        auto ds = BrowserOpenQuery(this, ConnID(), QStringLiteral("SYS"),
                                   UseDBAViews() ? QStringLiteral("DBA_TABLES")
                                                 : QStringLiteral("ALL_TABLES"),
                                   TDDQueryColumnComments::Class());
        for (; !ds->Eof(); ds->Next()) {
            const QString name = BrowserFieldText(*ds, QStringLiteral("COLUMN_NAME"));
            QTreeWidgetItem *item = BrowserAddLine(
                lvwProperties, {name, QString(), BrowserFieldText(*ds, QStringLiteral("COMMENTS"))});
            if (!items.contains(name)) {
                items.insert(name, item);
            }
        }
    }
    auto ds = BrowserOpenQuery(this, ConnID(), SchemaName(), Selected().Caption,
                               TDDQueryTableProps::Class());
    if (ds->Eof()) {
        return;
    }
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TOraField &field = ds->Fields(i);
        const QString value = field.IsNull() ? QString() : field.AsString();
        if (QTreeWidgetItem *item = items.value(field.FieldName())) {
            item->setText(1, value);
        } else {
            BrowserAddLine(lvwProperties, {field.FieldName(), value, QString()});
        }
    }
}

void TfreBrowserTables::LoadSource()
{
    BrowserLoadSource(svrViewer, ConnID(), TScriptGeneratorClass::TScriptTableGenerator,
                      GetObjectType(), SchemaName(), Selected().Caption);
}

void TfreBrowserTables::SetCommentsExecute()
{
    if (!ObjectSelected()) {
        return;
    }
    if (RunTableCommentsDialog(this, ConnID(), SchemaName(), Selected().Caption, mmoComments)) {
        LoadComments();
    }
}

bool TfreBrowserTables::eventFilter(QObject *Watched, QEvent *Event)
{
    if (Event->type() == QEvent::MouseButtonDblClick) {
        if (Watched == mmoComments->viewport()) {
            BrowserGuarded(this, [this] { SetCommentsExecute(); });
            return true;
        }
        const auto *mouse = static_cast<QMouseEvent *>(Event);
        for (QTreeWidget *list : {lvRefsTo, lvRefsFrom}) {
            if (Watched == list->viewport() && mouse->button() == Qt::LeftButton) {
                BrowserGuarded(this, [this, list] { DescribeReference(list); });
                return true;
            }
        }
    }
    return TfreOracleBrowser::eventFilter(Watched, Event);
}

void RegisterTableBrowserFrame()
{
    RegisterBrowserFrameClass(BrowserFrameClassOf<TfreBrowserTables>(QStringLiteral("TfreBrowserTables")));
}
