#include "browser/BrowserDataNavigator.h"

#include "browser/BrowserManager.h"
#include "browser/SetDataDialogs.h"
#include "browser/SourceViewerWindow.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/ObjectFileNames.h"
#include "core/SystemUtils.h"
#include "core/TextUtils.h"
#include "core/UnbuiltActions.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/DDQueryPerObject.h"
#include "oracle/OraVersionUtils.h"
#include "oracle/OracleManager.h"
#include "oracle/QueryFactory.h"
#include "results/ExportDialog.h"
#include "results/Exporter.h"
#include "results/RecordDialogs.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QMenu>
#include <QThread>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

std::function<bool()> &NavShiftStateHook()
{
    static std::function<bool()> hook;
    return hook;
}

bool NavShiftHeld()
{
    if (NavShiftStateHook()) {
        return NavShiftStateHook()();
    }
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
}

// A column name as the select list writes it: bare and in lower case when Oracle reads it back
// bare as the same name, otherwise in double quotes exactly as stored.
QString NavSelectColumnName(const QString &Column)
{
    const QString quoted = QuoteOracleNameIfNeeded(Column);
    return quoted == Column ? Column.toLower() : quoted;
}

// The last part of a dotted name, outside double quotes, without its quotes.
QString NavBareTableName(const QString &Name)
{
    QString part;
    bool quoted = false;
    for (const QChar c : Name) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (c == u'.' && !quoted) {
            part.clear();
        } else {
            part += c;
        }
    }
    return part;
}

// The ROWID column of the select, found by its type: the embedded engine names "o.rowid" after
// its whole expression rather than "ROWID".
TOraField *NavRowIdField(TBrenvoDataset &Dataset)
{
    for (int i = 0; i < Dataset.FieldCount(); ++i) {
        if (Dataset.IsRowID(&Dataset.Fields(i))) {
            return &Dataset.Fields(i);
        }
    }
    return nullptr;
}

QString NavResultText(TBrenvoDataset &Dataset, const QString &Column)
{
    TOraField *field = Dataset.FindField(Column);
    return field ? field->AsString() : QString();
}

// The "Define filter" images (36 and 172 of the main list): a funnel, outlined while no filter is
// stored, filled with a check mark when one is.
QIcon NavFilterIcon(bool stored)
{
    QIcon icon;
    for (const int size : {16, 32}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(size / 32.0, size / 32.0);
        QPainterPath funnel;
        funnel.moveTo(3, 4);
        funnel.lineTo(29, 4);
        funnel.lineTo(19, 16);
        funnel.lineTo(19, 27);
        funnel.lineTo(13, 30);
        funnel.lineTo(13, 16);
        funnel.closeSubpath();
        const QColor ink(0x33, 0x33, 0x33);
        p.setPen(QPen(ink, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(stored ? QColor(0x2f, 0x7d, 0xd1) : QColor(Qt::white));
        p.drawPath(funnel);
        if (stored) {
            p.setPen(QPen(QColor(0x1e, 0x90, 0x3c), 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawLine(QPointF(20, 24), QPointF(24, 28));
            p.drawLine(QPointF(24, 28), QPointF(31, 18));
        }
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

void TfreBrowserDataNavigator::SetShiftStateHook(std::function<bool()> Hook)
{
    NavShiftStateHook() = std::move(Hook);
}

TfreBrowserDataNavigator::TfreBrowserDataNavigator(QWidget *AOwner)
    : TfreBrowserGridNavigator(AOwner)
{
    setObjectName(QStringLiteral("freBrowserDataNavigator"));
    acCommit->setText(QStringLiteral("&Commit"));
    acRollback->setText(QStringLiteral("&Rollback"));

    auto make = [this](const char *name, const QString &caption, const QString &hint,
                       std::function<void()> handler) {
        auto *action = new QAction(caption, this);
        action->setObjectName(QLatin1String(name));
        if (!hint.isEmpty()) {
            action->setToolTip(hint);
            action->setStatusTip(hint);
        }
        connect(action, &QAction::triggered, this, [this, handler] {
            try {
                handler();
            } catch (const std::exception &e) {
                ShowError(e);
            }
            UpdateActions();
            UpdateDataActions();
        });
        alGridToolbar->AddAction(action);
        return action;
    };
    acFilter = make("acFilter", QStringLiteral("Define &filter ..."),
                    QStringLiteral("Apply a filter on the dataset"), [this] { acFilterExecute(); });
    acFilter->setCheckable(true);
    acFilter->setIcon(NavFilterIcon(false));
    acSetBookmark =
        make("acSetBookmark", QStringLiteral("Set &bookmark"),
             QStringLiteral("Bookmark the current position"), [this] { acSetBookmarkExecute(); });
    acGotobookmark = make("acGotobookmark", QStringLiteral("&Goto bookmark"),
                          QStringLiteral("Goto the bookmark previously set"),
                          [this] { acGotobookmarkExecute(); });
    acCancel = make("acCancel", QStringLiteral("Cancel"),
                    QStringLiteral("Cancel the current database action"), [] {});
    acCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    acCancel->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acCancel);
    acCancel->setEnabled(false);
    // It also stops a fetch of every row (Last record).
    SetCancelAction(acCancel);
    acExportData =
        make("acExportData", QStringLiteral("&Export data ..."),
             QStringLiteral("Export data to file/clipboard"), [this] { acExportDataExecute(); });
    acEditDialog = make("acEditDialog", QStringLiteral("Edit &dialog ..."),
                        QStringLiteral("Edit record data"), [this] { acEditDialogExecute(); });
    acEditDialog->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    acEditDialog->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acEditDialog);
    acDefineSequence = make("acDefineSequence", QStringLiteral("&Define &sequence ..."),
                            QStringLiteral("Define a sequence on the current column"),
                            [this] { acDefineSequenceExecute(); });
    acShowSQL = make("acShowSQL", QStringLiteral("&Show SQL..."),
                     QStringLiteral("Show the SQL statement for this data browse"),
                     [this] { acShowSQLExecute(); });
    acDuplicateRow = make("acDuplicateRow", QStringLiteral("Duplicate row"), QString(),
                          [this] { acDuplicateRowExecute(); });
    acDuplicateRow->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    acDuplicateRow->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(acDuplicateRow);
    acExportRowSqlInsert = make("acExportRowSqlInsert", QStringLiteral("SQL insert statement"),
                                QString(), [this] { ExportRow(efSQLInsert); });
    acExportRowSqlUpdate = make("acExportRowSqlUpdate", QStringLiteral("SQL update statement"),
                                QString(), [this] { ExportRow(efSQLUpdate); });
    acExportRowSqlDelete = make("acExportRowSqlDelete", QStringLiteral("SQL delete statement"),
                                QString(), [this] { ExportRow(efSQLDelete); });
    acExportRowCSV =
        make("acExportRowCSV", QStringLiteral("CSV line"), QString(), [this] { ExportRow(efCSV); });
    acSetSortOrder =
        make("acSetSortOrder", QStringLiteral("Set sort order"),
             QStringLiteral("Set query sort order"), [this] { acSetSortOrderExecute(); });
    acFindColumn = make("acFindColumn", QStringLiteral("Find column"), QString(),
                        [this] { acFindColumnExecute(); });
    acFindColumn->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    acFindColumn->setShortcutContext(Qt::WidgetShortcut);
    dgData->addAction(acFindColumn);

    AdvToolBar2 = new QToolBar(pnlNavigator);
    AdvToolBar2->setObjectName(QStringLiteral("AdvToolBar2"));
    AdvToolBar2->addAction(acEditDialog);
    AdvToolBar2->addAction(acExportData);
    AdvToolBar2->addSeparator();
    AdvToolBar2->addAction(acFilter);
    tbnFilter = qobject_cast<QToolButton *>(AdvToolBar2->widgetForAction(acFilter));
    if (tbnFilter) {
        tbnFilter->setObjectName(QStringLiteral("tbnFilter"));
        // A right click on the button edits a stored filter as well.
        tbnFilter->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(tbnFilter, &QWidget::customContextMenuRequested, this, [this] {
            if (acFilter->isChecked() && acFilter->isEnabled()) {
                acFilter->trigger();
            }
        });
    }
    AdvToolBar2->addAction(acGotobookmark);
    AdvToolBar2->addAction(acSetBookmark);
    AdvToolBar2->addSeparator();
    AdvToolBar2->addAction(acShowRecordCount);
    AdvToolBar2->addAction(acShowSQL);
    AdvToolBar2->addAction(acSetSortOrder);
    if (auto *bar = qobject_cast<QHBoxLayout *>(pnlNavigator->layout())) {
        bar->insertWidget(bar->count() - 1, AdvToolBar2);
    }

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *bottom = new QHBoxLayout(pnlBottom);
    bottom->setContentsMargins(4, 1, 4, 1);
    lblRecordCount = new QLabel(QStringLiteral("Count: n/a"), pnlBottom);
    lblRecordCount->setObjectName(QStringLiteral("lblRecordCount"));
    bottom->addWidget(lblRecordCount);
    bottom->addStretch();
    static_cast<QVBoxLayout *>(layout())->addWidget(pnlBottom);

    pumGrid = new QMenu(this);
    pumGrid->setObjectName(QStringLiteral("pumGrid"));
    pumGrid->addAction(acDefineSequence);
    pumGrid->addAction(acFilter);
    pumGrid->addSeparator();
    pumGrid->addAction(acGotobookmark);
    pumGrid->addAction(acSetBookmark);
    pumGrid->addSeparator();
    pumGrid->addAction(acCommit);
    pumGrid->addAction(acRollback);
    pumGrid->addSeparator();
    pumGrid->addAction(acExportData);
    mnuExportRow = pumGrid->addMenu(QStringLiteral("Export row to Clipboard"));
    mnuExportRow->setObjectName(QStringLiteral("mnuExportRow"));
    mnuExportRow->addAction(acExportRowSqlInsert);
    mnuExportRow->addAction(acExportRowSqlUpdate);
    mnuExportRow->addAction(acExportRowSqlDelete);
    mnuExportRow->addSeparator();
    mnuExportRow->addAction(acExportRowCSV);
    pumGrid->addSeparator();
    pumGrid->addAction(acDuplicateRow);
    pumGrid->addAction(acEditDialog);
    pumGrid->setDefaultAction(acEditDialog);
    dgData->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(dgData, &QWidget::customContextMenuRequested, this, [this](const QPoint &Pos) {
        FMenuColumn = dgData->columnAt(Pos.x());
        UpdateActions();
        UpdateDataActions();
        pumGrid->popup(dgData->viewport()->mapToGlobal(Pos));
    });

    // The double click edits the record here instead of viewing it.
    disconnect(dgData, &QAbstractItemView::doubleClicked, this, nullptr);
    connect(dgData, &QAbstractItemView::doubleClicked, this, [this] {
        if (BrowserGridConfig()->ShowEditorOnDblClick && acEditDialog->isEnabled()) {
            acEditDialog->trigger();
        }
    });

    QHeaderView *header = dgData->horizontalHeader();
    header->setSectionsMovable(true);
    connect(header, &QHeaderView::sectionMoved, this, [this] { FColumnMoved = true; });
    connect(header, &QHeaderView::sectionClicked, this, [this](int Section) {
        if (FColumnMoved) {
            FColumnMoved = false;
            return;
        }
        TOraField *field = dsData->Field(Section);
        try {
            ChangeSortOrder(field ? field->FieldName() : QString());
        } catch (const std::exception &e) {
            ShowError(e);
        }
    });

    auto dataChange = [this] {
        UpdateRecordCount();
        UpdateDataActions();
    };
    connect(dsData, &QAbstractItemModel::modelReset, this, dataChange);
    connect(dsData, &QAbstractItemModel::rowsInserted, this, dataChange);
    connect(dsData, &QAbstractItemModel::rowsRemoved, this, dataChange);
    connect(dsData, &QAbstractItemModel::dataChanged, this, [this] {
        // A record that ends without a post (cancelled) leaves nothing to copy to.
        TBrenvoDataset *ds = Dataset();
        if (!FPendingCopyColumns.isEmpty() && ds && ds->State() == dsBrowse && !FPostStarted) {
            FPendingCopyColumns.clear();
        }
        UpdateRecordCount();
        UpdateDataActions();
    });

    DisableUnbuiltActions(this);
    UpdateDataActions();
}

TfreBrowserDataNavigator::~TfreBrowserDataNavigator()
{
    FreeDataset();
}

void TfreBrowserDataNavigator::BuildSelectList(bool IncRowID, bool Distinct)
{
    const QString prefix = IncRowID ? QStringLiteral(" ,") : QStringLiteral("  ");
    TOracleManager *manager = TOracleManager::Instance();
    FPlaceholderColumns.clear();
    if (IncRowID && !Distinct && manager &&
        CompareOracleVersion(manager->GetOracleVersion(FConnID), OracleVersion90) >= 0) {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(FConnID, FSchemaName, FItem,
                                        TDDQuerySimpleColumnsPerTable::Class(), sql);
        std::unique_ptr<TBrenvoDataset> columns(manager->OpenQuery(FConnID, this, sql, acCancel));
        struct TColumn {
            QString Name, Type, Owner;
        };
        QList<TColumn> list;
        bool typed = false;
        for (columns->First(); !columns->Eof(); columns->Next()) {
            list.append({NavResultText(*columns, QStringLiteral("COLUMN_NAME")),
                         NavResultText(*columns, QStringLiteral("DATA_TYPE")),
                         NavResultText(*columns, QStringLiteral("DATA_TYPE_OWNER"))});
            typed = typed || !list.last().Owner.isEmpty();
        }
        QSet<QString> collections;
        if (typed) {
            LoadCollectionColumns(collections);
        }
        for (const TColumn &column : list) {
            const QString c = NavSelectColumnName(column.Name);
            QString line;
            if (column.Type == u"CLOB" || column.Type == u"NCLOB") {
                line = QStringLiteral(
                           "case when (o.%1 is null) then to_clob(null) else to_clob('X') end %1")
                           .arg(c);
            } else if (column.Type == u"BLOB") {
                line = QStringLiteral("case when (o.%1 is null) then to_blob(null) else "
                                      "to_blob(utl_raw.cast_to_raw('X')) end %1")
                           .arg(c);
            } else if (column.Type == u"XMLTYPE") {
                line =
                    QStringLiteral("case when (o.%1 is null) then xmltype.createxml(to_clob(null)) "
                                   "else xmltype.createxml(to_clob('<xml/>')) end %1")
                        .arg(c);
            } else if (collections.contains(column.Name)) {
                line =
                    QStringLiteral("case when (o.%1 is null) then '(table)' else '(TABLE)' end %1")
                        .arg(c);
                FNestedTables.append(column.Name);
            } else {
                FSQL.append(prefix + QStringLiteral("o.") + c);
                continue;
            }
            FPlaceholderColumns.append(column.Name);
            FSQL.append(prefix + line);
        }
        if (!list.isEmpty()) {
            return;
        }
        // Nothing in the dictionary under that owner (a public synonym): every column.
    }
    FSQL.append(prefix + QStringLiteral("o.*"));
}

void TfreBrowserDataNavigator::LoadCollectionColumns(QSet<QString> &Columns)
{
    // Nested tables and VARRAYs; object and REF columns also name a type owner but are no
    // collections.
    TSQLLines sql;
    sql.Add(QStringLiteral("select c.column_name"));
    sql.Add(QStringLiteral("from all_tab_columns c, all_coll_types t"));
    sql.Add(QStringLiteral("where c.owner ="));
    sql.AddBind(QStringLiteral(":brenvo__owner"), FSchemaName);
    sql.Add(QStringLiteral("and c.table_name ="));
    sql.AddBind(QStringLiteral(":brenvo__table"), FItem);
    sql.Add(QStringLiteral("and t.owner = c.data_type_owner"));
    sql.Add(QStringLiteral("and t.type_name = c.data_type"));
    std::unique_ptr<TBrenvoDataset> ds(
        TOracleManager::Instance()->OpenQuery(FConnID, this, sql, acCancel));
    for (ds->First(); !ds->Eof(); ds->Next()) {
        Columns.insert(ds->Fields(0).AsString());
    }
}

void TfreBrowserDataNavigator::SetDataSource(TConnID ConnID, const QString &Schema,
                                             const QString &Item, bool IncRowID,
                                             const QString &WhereClause,
                                             const QVariantMap &WhereValues)
{
    dnrData->setEnabled(false);
    // Cancel (Esc) is on for the whole load, dictionary reads included: each of its calls
    // breaks on it, and a window that refuses to close meanwhile says to press it.
    acCancel->setEnabled(true);
    struct TEnableBack {
        QToolBar *Bar;
        QAction *Cancel;
        ~TEnableBack()
        {
            Bar->setEnabled(true);
            Cancel->setEnabled(false);
        }
    } enableBack{dnrData, acCancel};

    FConnID = ConnID;
    const bool sameObject = Schema == FSchemaName && Item == FItem;
    const int columnCount = dsData->columnCount();
    FSchemaName = Schema;
    FItem = Item;
    FIncRowID = IncRowID;
    FBookmark.clear();
    FNestedTables.clear();
    FPlaceholderColumns.clear();
    FPendingCopyColumns.clear();
    FSQL.clear();
    QByteArray layout;
    if (Dataset()) {
        layout = dgData->horizontalHeader()->saveState();
        FreeDataset();
    }
    TdtmBrowserManager *browser = BrowserManager();
    bool fit = BrowserGridConfig()->ColumnAutoSize;
    if (!FSchemaName.isEmpty() && !FItem.isEmpty()) {
        TOracleManager *manager = TOracleManager::Instance();
        if (!manager) {
            throw std::runtime_error("No Oracle manager");
        }
        if (browser && browser->GetSelectDistinct(FConnID, FSchemaName, FItem)) {
            FSQL.append(QStringLiteral("select distinct"));
            BuildSelectList(false, true);
        } else {
            FSQL.append(QStringLiteral("select"));
            if (IncRowID) {
                FSQL.append(QStringLiteral("  o.rowid"));
            }
            BuildSelectList(IncRowID, false);
        }
        FSQL.append(QStringLiteral("from"));
        if (FSchemaName != u"PUBLIC") {
            FSQL.append(QStringLiteral("  ") + QuoteOracleName(FSchemaName) + u'.' +
                        QuoteOracleName(FItem) + QStringLiteral(" o"));
        } else {
            FSQL.append(QStringLiteral("  ") + QuoteOracleName(FItem) + QStringLiteral(" o"));
        }
        if (!WhereClause.isEmpty()) {
            FSQL.append(QStringLiteral("where ") + WhereClause);
        } else if (browser) {
            // An advanced filter comes with the line break of its last line.
            QString filter = browser->GetFilterSQL(FConnID, FSchemaName, FItem);
            while (!filter.isEmpty() && filter.back().isSpace()) {
                filter.chop(1);
            }
            if (!filter.isEmpty()) {
                FSQL.append(QStringLiteral("where ") + filter);
            }
        }
        if (!NavShiftHeld() && browser) {
            const QString order = browser->GetSortOrder(FConnID, FSchemaName, FItem).trimmed();
            if (!order.isEmpty()) {
                FSQL.append(QStringLiteral("order by"));
                FSQL.append(QStringLiteral("  ") + order);
            }
        }
        TBrenvoDataset *ds = nullptr;
        if (WhereValues.isEmpty()) {
            ds = manager->OpenQuery(FConnID, this, FSQL, acCancel, false);
        } else {
            // Typed values: a DATE key stays a date, a text key needs no quoting.
            ds = manager->PrepareDataset(FConnID, this, FSQL);
            for (auto it = WhereValues.cbegin(); it != WhereValues.cend(); ++it) {
                ds->Params().CreateParam(FieldTypeOfValue(it.value()), it.key()).SetValue(it.value());
            }
        }
        ds->SetSchemaName(FSchemaName);
        ds->SetObjectName(FItem);
        ds->SetUpdatingTable(QuoteOracleName(FSchemaName) + u'.' + QuoteOracleName(FItem));
        ds->SetLockMode(lmNone);
        SetDataset(ds);
        // After SetDataset, which drops the dataset's connections to the frame. Post may run on
        // the session's worker: the handler runs where Post runs.
        connect(
            ds, &TOraQuery::BeforePost, this, [this, ds] { DatasetBeforePost(ds); },
            Qt::DirectConnection);
        if (!ds->Active()) {
            try {
                OpenOnWorker(ds);
            } catch (...) {
                FreeDataset();
                throw;
            }
        }
        if (sameObject && !layout.isEmpty() && dsData->columnCount() == columnCount &&
            ds->Active()) {
            dgData->horizontalHeader()->restoreState(layout);
            fit = false;
        }
    }
    FSequenceColumns.clear();
    if (browser) {
        browser->GetSequenceFields(FConnID, FSchemaName, FItem, FSequenceColumns);
    }
    UpdateFilterState();
    if (fit) {
        dgData->viewport()->update();
        if (TBrenvoDataset *ds = Dataset(); ds && ds->Active()) {
            ds->CheckBrowseMode();
        }
    }
    UpdateRecordCount();
    UpdateActions();
    UpdateDataActions();
}

void TfreBrowserDataNavigator::Reload()
{
    if (FSchemaName.isEmpty() || FItem.isEmpty()) {
        return;
    }
    SetDataSource(FConnID, FSchemaName, FItem, FIncRowID);
}

void TfreBrowserDataNavigator::UpdateFilterState()
{
    TdtmBrowserManager *browser = BrowserManager();
    const bool filtered = browser && !FSchemaName.isEmpty() && !FItem.isEmpty() &&
                          !browser->GetFilterSQL(FConnID, FSchemaName, FItem).isEmpty();
    acFilter->setChecked(filtered);
    // The toolbar button shows the action's image.
    acFilter->setIcon(NavFilterIcon(filtered));
}

void TfreBrowserDataNavigator::UpdateRecordCount()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds) {
        lblRecordCount->setText(QStringLiteral("Count: n/a"));
        return;
    }
    const qint64 count = ds->Active() ? ds->FetchedCount() : 0;
    lblRecordCount->setText(QStringLiteral("Count: ") + FormatThousands(count, false));
}

void TfreBrowserDataNavigator::UpdateDataActions()
{
    TBrenvoDataset *ds = Dataset();
    const bool attached = ds != nullptr;
    const bool open = attached && ds->Active();
    const bool rows = open && !ds->IsEmpty();
    const bool object = !FSchemaName.isEmpty() && !FItem.isEmpty();
    acFilter->setEnabled(object && FConnID >= 0);
    acSetSortOrder->setEnabled(object && FConnID >= 0);
    acSetBookmark->setEnabled(rows);
    acGotobookmark->setEnabled(attached && !FBookmark.isEmpty());
    acExportData->setEnabled(attached);
    acEditDialog->setEnabled(open);
    acShowSQL->setEnabled(attached);
    // A copy is an insert: a dataset that takes none (a view's rows) offers none.
    acDuplicateRow->setEnabled(rows && ds->State() == dsBrowse && ds->CanModify());
    for (QAction *action :
         {acExportRowSqlInsert, acExportRowSqlUpdate, acExportRowSqlDelete, acExportRowCSV}) {
        action->setEnabled(rows);
    }
    TOraField *menuField = open ? dsData->Field(FMenuColumn) : nullptr;
    acDefineSequence->setEnabled(menuField && ds->IsNumber(menuField) && !ds->IsRowID(menuField));
    acFindColumn->setEnabled(attached);
}

QColor TfreBrowserDataNavigator::GetCellColor(int Column, bool Selected) const
{
    if (!Selected) {
        if (TOraField *field = dsData->Field(Column);
            field && FSequenceColumns.contains(field->FieldName(), Qt::CaseInsensitive)) {
            return ConfigColor(BrowserGridConfig()->ColorSequenceColumn);
        }
    }
    return TfreBrowserGridNavigator::GetCellColor(Column, Selected);
}

bool TfreBrowserDataNavigator::IsLookupField(const QString &FieldName) const
{
    return FNestedTables.contains(FieldName, Qt::CaseInsensitive);
}

void TfreBrowserDataNavigator::LookupField(const QString &FieldName)
{
    TBrenvoDataset *ds = Dataset();
    TOraField *rowId = ds && ds->Active() ? NavRowIdField(*ds) : nullptr;
    if (!rowId) {
        return;
    }
    TSQLLines sql;
    sql.Add(QStringLiteral("select u.*"));
    const QString table = FSchemaName == u"PUBLIC"
                              ? QuoteOracleName(FItem)
                              : QuoteOracleName(FSchemaName) + u'.' + QuoteOracleName(FItem);
    sql.Add(QStringLiteral("from ") + table + QStringLiteral(" o, table(o.") +
            NavSelectColumnName(FieldName) + QStringLiteral(") u"));
    sql.Add(QStringLiteral("where o.rowid ="));
    sql.AddBind(QStringLiteral(":brenvo__rowid"), rowId->AsString());
    std::unique_ptr<TBrenvoDataset> rows(
        TOracleManager::Instance()->OpenQuery(FConnID, this, sql, nullptr, false));
    TfrmBrowserGrid window(this);
    window.SetData(FItem + u'.' + FieldName, rows.get());
    TDialogManager::ExecModal(&window);
}

void TfreBrowserDataNavigator::DatasetBeforePost(TBrenvoDataset *ds)
{
    if (ds->State() != dsInsert) {
        return;
    }
    if (!FPendingCopyColumns.isEmpty()) {
        FPostStarted = true;
        FRowsBeforePost = ds->Rows().RowCount();
        QMetaObject::invokeMethod(
            this, [this] { CopyServerValues(); }, Qt::QueuedConnection);
    }
    TdtmBrowserManager *browser = BrowserManager();
    if (!browser) {
        return;
    }
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TOraField &field = ds->Fields(i);
        if (!ds->IsNumber(&field) || !field.IsNull()) {
            continue;
        }
        const QString sequence =
            browser->GetSequence(FConnID, FSchemaName, FItem, field.FieldName());
        if (sequence.isEmpty()) {
            continue;
        }
        qint64 next = 0;
        if (QThread::currentThread() == thread()) {
            next = TOracleManager::Instance()->GetSequenceNext(FConnID, FSchemaName, sequence);
        } else {
            // On the session's worker (a post handed to it): the statement runs there at once.
            TOraQuery query;
            query.SetSession(ds->Session());
            query.SetSQL({QStringLiteral("select ") + QuoteOracleName(FSchemaName) + u'.' +
                          QuoteOracleName(sequence) + QStringLiteral(".nextval from dual")});
            query.Open();
            next = query.Fields(0).AsLargeInt();
            query.Close();
        }
        field.SetAsString(QString::number(next));
    }
}

void TfreBrowserDataNavigator::CopyServerValues()
{
    TBrenvoDataset *ds = Dataset();
    if (FPendingCopyColumns.isEmpty() || !ds || !ds->Active()) {
        FPendingCopyColumns.clear();
        FPostStarted = false;
        return;
    }
    TBrenvoSession *session = ds->BrenvoSession();
    if (session && session->PendingCalls() > 0) {
        // The post is still running.
        QTimer::singleShot(2, this, [this] { CopyServerValues(); });
        return;
    }
    FPostStarted = false;
    if (ds->State() == dsInsert) {
        // The post failed; the next one tries again.
        return;
    }
    const QStringList columns = FPendingCopyColumns;
    FPendingCopyColumns.clear();
    if (ds->Rows().RowCount() != FRowsBeforePost + 1) {
        return;
    }
    const QString table = ds->UpdatingTable();
    QStringList sets;
    for (const QString &column : columns) {
        const QString name = QuoteOracleName(column);
        sets.append(name + QStringLiteral(" = (select ") + name + QStringLiteral(" from ") + table +
                    QStringLiteral(" where rowid = :brenvo__source)"));
    }
    TOracleManager *manager = TOracleManager::Instance();
    std::unique_ptr<TBrenvoQuery> query(
        manager->PrepareQuery(FConnID, nullptr,
                              {QStringLiteral("update ") + table + QStringLiteral(" set ") +
                                   sets.join(QStringLiteral(", ")),
                               QStringLiteral("where rowid = :brenvo__target")}));
    query->Params()
        .CreateParam(ftString, QStringLiteral("brenvo__source"))
        .SetAsString(FPendingCopySource);
    TOraField *rowId = NavRowIdField(*ds);
    query->Params()
        .CreateParam(ftString, QStringLiteral("brenvo__target"))
        .SetAsString(rowId ? rowId->AsString() : QString());
    try {
        manager->ExecPreparedQuery(query.get(), this);
        RereadCurrentRow();
    } catch (const std::exception &e) {
        ShowError(e);
    }
    emit DuplicateCopied();
}

void TfreBrowserDataNavigator::RereadCurrentRow()
{
    TBrenvoDataset *ds = Dataset();
    TOraField *rowId = ds ? NavRowIdField(*ds) : nullptr;
    const qsizetype from = FSQL.indexOf(QStringLiteral("from"));
    if (!rowId || rowId->IsNull() || ds->State() != dsBrowse || from < 0 || from + 1 >= FSQL.size()) {
        return;
    }
    // The navigator's own select list (placeholders included) for this one row, read whole, so
    // that its cells can take the places of the row's.
    QStringList sql = FSQL.mid(0, from + 2);
    sql.append(QStringLiteral("where o.rowid = :brenvo__rowid"));
    TOracleManager *manager = TOracleManager::Instance();
    std::unique_ptr<TBrenvoDataset> row(manager->PrepareDataset(FConnID, nullptr, sql));
    row->ParamByName(QStringLiteral("brenvo__rowid")).SetDataType(ftString);
    row->ParamByName(QStringLiteral("brenvo__rowid")).SetAsString(rowId->AsString());
    row->Options().DeferredLobRead = false;
    row->Open();
    if (row->Rows().RowCount() == 1) {
        ds->ReplaceCurrentRow(row->Rows(), 0);
        dgData->viewport()->update();
    }
}

void TfreBrowserDataNavigator::acFilterExecute()
{
    if (FSchemaName.isEmpty() || FItem.isEmpty()) {
        return;
    }
    TfrmSetDataFilter dialog(this);
    dialog.SetDataSource(FConnID, FSchemaName, FItem);
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        Reload();
    }
    UpdateFilterState();
}

void TfreBrowserDataNavigator::ChangeSortOrder(const QString &PreselectedField)
{
    if (FSchemaName.isEmpty() || FItem.isEmpty()) {
        return;
    }
    TfrmSetDataSortOrder dialog(this);
    dialog.SetDataSource(FConnID, FSchemaName, FItem);
    if (!PreselectedField.trimmed().isEmpty()) {
        dialog.SetSelectedColumn(PreselectedField.trimmed());
    }
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        Reload();
    }
}

void TfreBrowserDataNavigator::acSetSortOrderExecute()
{
    ChangeSortOrder(QString());
}

void TfreBrowserDataNavigator::acSetBookmarkExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        return;
    }
    const QModelIndex current = dgData->currentIndex();
    const qint64 recNo = current.isValid() ? ds->RowOffset() + current.row() + 1 : ds->RecNo();
    FBookmark = QByteArray::number(recNo);
}

void TfreBrowserDataNavigator::acGotobookmarkExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || FBookmark.isEmpty()) {
        return;
    }
    const qint64 recNo = FBookmark.toLongLong();
    ds->WaitForFetch();
    while (recNo - ds->RowOffset() > dsData->rowCount() && dsData->canFetchMore(QModelIndex())) {
        dsData->fetchMore(QModelIndex());
        ds->WaitForFetch();
    }
    const int row = int(recNo - ds->RowOffset() - 1);
    if (row >= 0 && row < dsData->rowCount()) {
        const QModelIndex current = dgData->currentIndex();
        dgData->setCurrentIndex(dsData->index(row, current.isValid() ? current.column() : 0));
    }
}

void TfreBrowserDataNavigator::acEditDialogExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active()) {
        return;
    }
    // The dialog edits the record with what the open cell editor holds; an edit that began
    // there is the dialog's to post.
    bool putInEdit = ds->State() == dsBrowse && ds->CanModify() && !ds->IsEmpty();
    if (!CommitCellEditor()) {
        return;
    }
    if (putInEdit && ds->State() == dsBrowse) {
        RunOnSession(ds, [ds] { ds->Edit(); });
    }
    TfrmEditRecordDialog dialog(this);
    dialog.SetSequenceLookup([this](const QString &FieldName) {
        TdtmBrowserManager *browser = BrowserManager();
        return browser ? browser->GetSequence(FConnID, FSchemaName, FItem, FieldName) : QString();
    });
    dialog.SetData(FConnID, ds, FSchemaName, FItem, SelectedField());
    const bool ok = TDialogManager::ExecModal(&dialog) == QDialog::Accepted;
    if (ok && putInEdit) {
        PostOnSession(ds);
    }
    dsData->RecordDone();
}

void TfreBrowserDataNavigator::acDefineSequenceExecute()
{
    TBrenvoDataset *ds = Dataset();
    TOraField *field = ds && ds->Active() ? dsData->Field(FMenuColumn) : nullptr;
    if (!field || !ds->IsNumber(field)) {
        return;
    }
    TfrmSetDataSequence dialog(this);
    dialog.SetDataSource(FConnID, FSchemaName, FItem, field->FieldName());
    if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
        FSequenceColumns.clear();
        if (TdtmBrowserManager *browser = BrowserManager()) {
            browser->GetSequenceFields(FConnID, FSchemaName, FItem, FSequenceColumns);
        }
        dgData->viewport()->update();
    }
}

void TfreBrowserDataNavigator::acShowSQLExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds) {
        return;
    }
    TfrmSourceViewer viewer(this);
    viewer.ShowSource(FConnID, ds->SQL().join(u'\n'));
}

void TfreBrowserDataNavigator::acFindColumnExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active()) {
        return;
    }
    QInputDialog prompt(this);
    prompt.setObjectName(QStringLiteral("InputQuery"));
    prompt.setWindowTitle(QStringLiteral("Find column"));
    prompt.setLabelText(QStringLiteral("ColumnName"));
    prompt.setTextValue(FSearchColumnName);
    if (TDialogManager::ExecModal(&prompt) != QDialog::Accepted) {
        return;
    }
    FSearchColumnName = prompt.textValue();
    QHeaderView *header = dgData->horizontalHeader();
    for (int visual = 0; visual < header->count(); ++visual) {
        const int column = header->logicalIndex(visual);
        TOraField *field = dsData->Field(column);
        if (field && !dgData->isColumnHidden(column) &&
            field->FieldName().contains(FSearchColumnName, Qt::CaseInsensitive)) {
            SetSelectedColumn(column);
            if (!dgData->currentIndex().isValid() && dsData->rowCount() > 0) {
                dgData->setCurrentIndex(dsData->index(0, column));
            }
            return;
        }
    }
}

void TfreBrowserDataNavigator::acExportDataExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds) {
        return;
    }
    TExportParameters params;
    params.Load();
    params.ConnID = FConnID;
    params.SchemaName = FSchemaName;
    params.DataSet = ds;
    // The parameters keep the bare name: no schema, no quotes (a name holding a dot stays whole).
    params.SetTableName(QuoteOracleName(NavBareTableName(TOracleManager::GetUpdateTableName(ds))));
    const QFileInfo previous(params.ExportFileName);
    if (!params.ExportFileName.isEmpty()) {
        const QString suffix = previous.suffix().isEmpty() ? QString() : u'.' + previous.suffix();
        // A table named "../x" must not suggest a file outside the folder.
        params.ExportFileName =
            QDir(previous.path()).filePath(TObjectFileNames::SafeBaseName(params.TableName()) + suffix);
    }
    const bool headerSQL = params.HeaderSQL;
    params.HeaderSQL = false;
    TfrmExportOutputDialog dialog(this, &params);
    const int answer = TDialogManager::ExecModal(&dialog);
    params.HeaderSQL = headerSQL;
    if (answer != QDialog::Accepted) {
        return;
    }
    setEnabled(false);
    const qint64 recNo = ds->RecNo();
    std::exception_ptr error;
    try {
        TExportManager(&params).ExportData(FConnID);
    } catch (...) {
        error = std::current_exception();
    }
    if (recNo > 0 && ds->Active()) {
        try {
            ds->SetRecNo(recNo);
        } catch (const std::exception &) {
            // the position is not essential
        }
    }
    setEnabled(true);
    params.Save();
    if (error) {
        std::rethrow_exception(error);
    }
    if (params.ExportTarget == etFile && params.ViewExport) {
        dgData->viewport()->update();
        ShellExecuteFile(params.ExportFileName, QStringLiteral("opennew"));
    }
}

void TfreBrowserDataNavigator::ExportRow(int Format)
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active() || ds->IsEmpty()) {
        return;
    }
    const QModelIndex current = dgData->currentIndex();
    if (current.isValid()) {
        dsData->SetCurrentRow(current.row());
    }
    TExportParameters params;
    params.ConnID = FConnID;
    params.CSVDateFormat = QStringLiteral("dd-MM-yyyy");
    params.CSVHeader = true;
    params.CSVHeaderFormat = ccNone;
    params.CSVFieldSeparator = QStringLiteral(",");
    params.CSVStringQuotation = QStringLiteral("\"");
    params.CSVTimeFormat = QStringLiteral("hh:mm:ss");
    params.ExportFormat = TExportFormat(Format);
    params.ExportTarget = etClipboard;
    params.SchemaName = FSchemaName;
    params.SetTableName(QuoteOracleName(FItem));
    params.MultipleFiles = false;
    params.ViewExport = false;
    params.SQLIncludeCommit = false;
    params.SQLSequencesFromBrowserMgr = true;
    params.OnlySelectedRow = true;
    params.DataSet = ds;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        params.Columns.append(ds->Fields(i).FieldName());
    }
    TExportManager(&params).ExportData(FConnID);
}

void TfreBrowserDataNavigator::acDuplicateRowExecute()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active() || ds->IsEmpty() || ds->State() != dsBrowse) {
        return;
    }
    const QModelIndex current = dgData->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    dsData->SetCurrentRow(row);
    cdtDuplicateRow.clear();
    for (int i = 0; i < ds->FieldCount(); ++i) {
        cdtDuplicateRow.insert(ds->Fields(i).FieldName(), ds->Fields(i).Value());
    }
    TOraField *rowId = NavRowIdField(*ds);
    const QString sourceRowId = rowId ? rowId->AsString() : QString();

    bool includeKey = true;
    switch (BrowserGridConfig()->DuplicateRowIncludePK) {
    case ipYes:
        break;
    case ipNo:
        includeKey = false;
        break;
    case ipPrompt:
        includeKey =
            Dialogs()->MessageDlg(
                QStringLiteral("Do you want to copy the primary key values as well?"),
                mtConfirmation, QMessageBox::Yes | QMessageBox::No, false) == QMessageBox::Yes;
        break;
    }
    QStringList dropped;
    if (!includeKey) {
        TSQLLines sql;
        OracleQueryFactory().BuildQuery(FConnID, FSchemaName, FItem,
                                        TDDQueryPrimaryKeyPerTable::Class(), sql);
        std::unique_ptr<TBrenvoDataset> keys(
            TOracleManager::Instance()->OpenQuery(FConnID, nullptr, sql));
        for (keys->First(); !keys->Eof(); keys->Next()) {
            dropped.append(NavResultText(*keys, QStringLiteral("COLUMN_NAME")));
        }
    }
    // Placeholders stand for values the grid never read; the copy gets those on the server.
    const QStringList placeholders = sourceRowId.isEmpty() ? QStringList() : FPlaceholderColumns;

    RunOnSession(ds, [ds] { ds->Insert(); });
    dsData->SetInsertRow(std::clamp(row, 0, dsData->rowCount()));
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TOraField &field = ds->Fields(i);
        const QString name = field.FieldName();
        if (ds->IsRowID(&field) || dropped.contains(name, Qt::CaseInsensitive) ||
            placeholders.contains(name)) {
            continue;
        }
        const QVariant value = cdtDuplicateRow.value(name);
        if (value.isNull()) {
            field.Clear();
        } else {
            field.SetValue(value);
        }
    }
    FPendingCopyColumns.clear();
    for (const QString &column : placeholders) {
        if (ds->FindField(column)) {
            FPendingCopyColumns.append(column);
        }
    }
    FPendingCopySource = sourceRowId;
    FPostStarted = false;
    dsData->RecordDone();
    dgData->setCurrentIndex(
        dsData->index(dsData->InsertRow(), current.isValid() ? current.column() : 0));
    if (BrowserGridConfig()->PopupOnAdd && acEditDialog->isEnabled()) {
        acEditDialog->trigger();
    }
}

namespace {

class TNavigatorRowsGrid : public TTableRowsGrid
{
public:
    explicit TNavigatorRowsGrid(QWidget *Parent)
        : FNavigator(new TfreBrowserDataNavigator(Parent))
    {
    }
    TfreBrowserGridNavigator *Grid() const override { return FNavigator; }
    void Load(TConnID ConnID, const QString &Schema, const QString &Item, const QString &Where,
              const QVariantMap &Values) override
    {
        FNavigator->SetDataSource(ConnID, Schema, Item, true, Where, Values);
    }
    void Close() override
    {
        if (FNavigator && FNavigator->Dataset()) {
            FNavigator->SetDataSource(FNavigator->ConnID(), QString(), QString(), true);
        }
    }
    TBrenvoDataset *Dataset() const override { return FNavigator ? FNavigator->Dataset() : nullptr; }

private:
    QPointer<TfreBrowserDataNavigator> FNavigator;
};

} // namespace

void RegisterTableDataNavigator()
{
    SetTableRowsGridFactory([](QWidget *Parent) { return std::make_unique<TNavigatorRowsGrid>(Parent); });
}
