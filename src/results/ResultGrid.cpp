#include "results/ResultGrid.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/SystemUtils.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "results/FieldEditorDialogs.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace
{

bool GridIsLobKind(TFieldType Type)
{
    return Type == ftBlob || Type == ftMemo || Type == ftOraBlob || Type == ftOraClob ||
           Type == ftWideMemo;
}

bool GridIsMemoKind(TFieldType Type)
{
    return Type == ftMemo || Type == ftOraClob || Type == ftWideMemo;
}

// The kinds whose width follows their values even without ColumnMinSize.
bool GridFitsByDefault(TFieldType Type)
{
    return Type == ftString || Type == ftWideString || Type == ftInteger || Type == ftFloat ||
           Type == ftLargeint || Type == ftVariant;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// TBrowserGridView

TBrowserGridView::TBrowserGridView(QWidget *AOwner)
    : QTableView(AOwner)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setWordWrap(false);
}

QRect TBrowserGridView::ButtonRect(const QRect &Cell)
{
    const int side = std::min(Cell.height(), 18);
    return QRect(Cell.right() - side + 1, Cell.top(), side, Cell.height());
}

void TBrowserGridView::CheckFetchMore()
{
    QAbstractItemModel *source = model();
    if (!source || !source->canFetchMore(QModelIndex())) {
        return;
    }
    // By the row's place alone: the first column may be hidden (a table's ROWID), and a hidden
    // cell has no rectangle to be in sight.
    const int last = source->rowCount() - 1;
    if (last < 0 || rowViewportPosition(last) < viewport()->height()) {
        source->fetchMore(QModelIndex());
    }
}

bool TBrowserGridView::edit(const QModelIndex &Index, EditTrigger Trigger, QEvent *Event)
{
    const bool wasEditing = Editing();
    const bool result = QTableView::edit(Index, Trigger, Event);
    if (result && !wasEditing && Editing()) {
        FEditIndex = Index;
    }
    if (Editing() != wasEditing) {
        emit EditingChanged();
    }
    return result;
}

void TBrowserGridView::closeEditor(QWidget *Editor, QAbstractItemDelegate::EndEditHint Hint)
{
    QTableView::closeEditor(Editor, Hint);
    emit EditingChanged();
}

bool TBrowserGridView::CommitEditor()
{
    if (state() != QAbstractItemView::EditingState) {
        return true;
    }
    QWidget *editor = indexWidget(FEditIndex.isValid() ? QModelIndex(FEditIndex) : currentIndex());
    if (!editor) {
        return true;
    }
    commitData(editor);
    if (auto *grid = qobject_cast<TBrowserGridModel *>(model()); grid && grid->EditRefused()) {
        return false;
    }
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

void TBrowserGridView::DiscardEditor()
{
    if (state() != QAbstractItemView::EditingState) {
        return;
    }
    if (QWidget *editor =
            indexWidget(FEditIndex.isValid() ? QModelIndex(FEditIndex) : currentIndex())) {
        closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
}

void TBrowserGridView::updateGeometries()
{
    QTableView::updateGeometries();
    // The item view asks for more rows here only while its first column shows; this asks by
    // rows, once the events of the change have been handled.
    if (!FFetchCheckQueued) {
        FFetchCheckQueued = true;
        QTimer::singleShot(0, this, [this] {
            FFetchCheckQueued = false;
            CheckFetchMore();
        });
    }
}

void TBrowserGridView::wheelEvent(QWheelEvent *Event)
{
    // Each notch moves the current row, as the arrow keys do.
    const int delta = Event->angleDelta().y();
    if (delta == 0 || !model() || model()->rowCount() == 0) {
        QTableView::wheelEvent(Event);
        return;
    }
    const QModelIndex current = currentIndex();
    const int column = current.isValid() ? current.column() : 0;
    const int row = current.isValid() ? current.row() : 0;
    const int target = std::clamp(delta > 0 ? row - 1 : row + 1, 0, model()->rowCount() - 1);
    setCurrentIndex(model()->index(target, column));
    Event->accept();
}

void TBrowserGridView::mousePressEvent(QMouseEvent *Event)
{
    const QModelIndex index = indexAt(Event->position().toPoint());
    if (Event->button() == Qt::LeftButton && index.isValid() && index == currentIndex() &&
        HasButton(index.column()) &&
        ButtonRect(visualRect(index)).contains(Event->position().toPoint())) {
        Event->accept();
        emit EditButtonClicked();
        return;
    }
    QTableView::mousePressEvent(Event);
}

// ---------------------------------------------------------------------------------------------
// TBrowserGridDelegate

TBrowserGridDelegate::TBrowserGridDelegate(TfreBrowserGrid *AGrid)
    : QStyledItemDelegate(AGrid)
    , FGrid(AGrid)
{
}

void TBrowserGridDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                                 const QModelIndex &Index) const
{
    const bool selected = Option.state & QStyle::State_Selected;
    const QColor background = FGrid->GetCellColor(Index.column(), selected);
    Painter->save();
    Painter->fillRect(Option.rect, background);
    Painter->setPen(FGrid->GetCellFontColor(Index.column(), selected, background));
    Painter->setFont(Option.font);
    TBrowserGridModel *model = FGrid->Model();
    TOraField *field = model->Field(Index.column());
    QString text = field ? model->CellText(Index.row(), Index.column()) : QString();
    if (text.contains(u'\n') || text.contains(u'\r')) {
        // One line per cell: a line break shows as the blank it separates words with (drawn as
        // it is, it would vanish and join the words around it).
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        text.replace(lineBreak, QStringLiteral(" "));
    }
    if (!text.isEmpty()) {
        const QFontMetrics metrics(Option.font);
        const int width = metrics.horizontalAdvance(text);
        const QRect cell = Option.rect;
        int x = cell.left() + 2;
        const Qt::Alignment align =
            Qt::Alignment(model->data(Index, Qt::TextAlignmentRole).toInt());
        QString shown = text;
        if (align & Qt::AlignRight) {
            x = cell.right() + 1 - width - 3;
            if (x < cell.left() + 2) {
                // Cut on the left, a number would read as another one: it starts at the left
                // edge instead and ends in an ellipsis, which shows that it is cut.
                x = cell.left() + 2;
                shown = metrics.elidedText(text, Qt::ElideRight, std::max(cell.width() - 4, 0));
            }
        } else if (align & Qt::AlignHCenter) {
            x = cell.left() + cell.width() / 2 - width / 2;
        }
        Painter->setClipRect(cell);
        Painter->drawText(QPoint(x, cell.top() + 2 + metrics.ascent()), shown);
        FGrid->MeasureCell(field, text, metrics);
        if (field->Tag() > cell.width() && !FGrid->FFitPending && FGrid->ColumnAutoSize &&
            cell.width() < FGrid->ColumnMaxWidth) {
            // A value wider than its column was painted: the column widens to it (no further
            // than the maximum width) once painting is done.
            FGrid->FFitPending = true;
            QMetaObject::invokeMethod(
                FGrid,
                [grid = QPointer<TfreBrowserGrid>(FGrid)] {
                    if (grid) {
                        grid->FFitPending = false;
                        grid->FitColumnsToData();
                    }
                },
                Qt::QueuedConnection);
        }
    }
    if (FGrid->Grid()->HasButton(Index.column()) && Index == FGrid->Grid()->currentIndex()) {
        const QRect button = TBrowserGridView::ButtonRect(Option.rect);
        Painter->setClipping(false);
        Painter->fillRect(button, Option.palette.button());
        Painter->setPen(Option.palette.buttonText().color());
        Painter->drawRect(button.adjusted(0, 0, -1, -1));
        Painter->drawText(button, Qt::AlignCenter, QStringLiteral("..."));
    }
    Painter->restore();
}

// ---------------------------------------------------------------------------------------------
// TfreBrowserGrid

TfreBrowserGrid::TfreBrowserGrid(QWidget *AOwner)
    : TfreBasic(AOwner)
{
    setObjectName(QStringLiteral("freBrowserGrid"));
    FDefaultFontName = font().family();
    dsData = new TBrowserGridModel(this);
    dsData->setObjectName(QStringLiteral("dsData"));
    dgData = new TBrowserGridView(this);
    dgData->setObjectName(QStringLiteral("dgData"));
    dgData->setModel(dsData);
    dgData->setItemDelegate(new TBrowserGridDelegate(this));
    dgData->horizontalHeader()->setMouseTracking(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(dgData);

    connect(dgData, &TBrowserGridView::EditButtonClicked, this,
            [this] { dgDataEditButtonClick(); });
    connect(dgData->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &Current) {
                if (Current.isValid()) {
                    FSelectedColumn = Current.column();
                }
            });
    connect(dgData->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &Current) {
                if (!Current.isValid() || FSettingUp) {
                    return;
                }
                try {
                    dsData->SetCurrentRow(Current.row());
                } catch (const std::exception &e) {
                    ShowError(e);
                }
            });
    connect(dsData, &TBrowserGridModel::FetchPossible, dgData, &TBrowserGridView::CheckFetchMore);
    connect(dsData, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &, int First, int Last) {
                MeasureRows(First, Last);
                FitColumnsToData();
            });
    connect(dsData, &TBrowserGridModel::FetchFailed, this, [this](const QString &Message) {
        DialogManager()->ShowError(this, Message);
    });
    connect(dgData->horizontalHeader(), &QHeaderView::sectionResized, this,
            [this](int Section, int, int NewSize) {
                // A column the user drags keeps its width; fitting leaves it alone.
                TOraField *field = dsData->Field(Section);
                if (FSettingUp || !field || !ColumnAutoSize ||
                    !dgData->horizontalHeader()->underMouse()) {
                    return;
                }
                if (field->Tag() > 0 && field->Tag() != NewSize) {
                    slSizedCols.insert(field->FieldNo());
                }
            });
    StyleComponents();
    NotifySettingsChanged();
}

TfreBrowserGrid::~TfreBrowserGrid()
{
    SetDestroying();
    if (TBrenvoDataset *ds = Dataset()) {
        ds->SetOnDataEvent(nullptr);
    }
}

void TfreBrowserGrid::NotifySettingsChanged()
{
    TfreBasic::NotifySettingsChanged();
    if (IsDestroying()) {
        return;
    }
    TGridConfig *config = BrowserGridConfig();
    ColumnAutoSize = config->ColumnAutoSize;
    ColumnMaxWidth = config->ColumnMaxWidth;
    ColumnMinSize = config->ColumnMinSize;
    ColumnMinWidth = config->ColumnMinWidth;
    ColumnPreserveTitleWidth = config->ColumnPreserveTitleWidth;
    if (TBrenvoDataset *ds = Dataset(); ds && ds->Active()) {
        for (int i = 0; i < ds->FieldCount(); ++i) {
            ds->Fields(i).SetTag(0);
        }
    }
    QFont gridFont = font();
    gridFont.setFamily(config->DefaultFontName);
    dgData->setFont(gridFont);
    dgData->setEditTriggers(config->AlwaysShowEditor
                                ? QAbstractItemView::CurrentChanged |
                                      QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed
                                : QAbstractItemView::EditKeyPressed |
                                      QAbstractItemView::AnyKeyPressed |
                                      QAbstractItemView::SelectedClicked);
    dgData->viewport()->update();
}

TBrenvoDataset *TfreBrowserGrid::Dataset() const
{
    return dsData->Dataset();
}

void TfreBrowserGrid::SetDataset(TBrenvoDataset *Value)
{
    if (TBrenvoDataset *old = Dataset(); old && old != Value) {
        old->SetOnDataEvent(nullptr);
        disconnect(old, nullptr, this, nullptr);
    }
    dsData->SetDataset(Value);
    if (Value) {
        QPointer<TfreBrowserGrid> self(this);
        Value->SetOnDataEvent([self] {
            if (self) {
                self->FitColumnsToData();
            }
        });
        disconnect(Value, nullptr, this, nullptr);
        connect(Value, &TOraQuery::AfterOpen, this, [this] {
            if (FExpectedOpens > 0) {
                --FExpectedOpens;
                return;
            }
            SetupColumns();
        });
        if (Value->Active()) {
            SetupColumns();
        }
    }
}

void TfreBrowserGrid::ReOpenDataset()
{
    if (TBrenvoDataset *ds = Dataset()) {
        OpenOnWorker(ds);
    }
}

void TfreBrowserGrid::OpenOnWorker(TBrenvoDataset *ds)
{
    ds->WaitForFetch();
    if (ds->Active()) {
        return;
    }
    // The open runs on the session's worker; the data-event handler touches widgets, so it waits
    // until the dataset is back in this thread.
    TDataEventProc handler = ds->OnDataEvent();
    ds->SetOnDataEvent(nullptr);
    // The open signals from the worker; the model and the columns are set up here instead.
    dsData->ExpectOpen();
    ++FExpectedOpens;
    try {
        if (TBrenvoSession *session = ds->BrenvoSession()) {
            session->Call([ds] { ds->Open(); });
        } else {
            ds->Open();
        }
    } catch (...) {
        // No open, so no signal to wait for.
        dsData->ExpectOpen(false);
        --FExpectedOpens;
        ds->SetOnDataEvent(handler);
        dsData->Reset();
        throw;
    }
    ds->SetOnDataEvent(handler);
    dsData->Reset();
    SetupColumns();
}

void TfreBrowserGrid::CloseDataset()
{
    if (TBrenvoDataset *ds = Dataset()) {
        ds->WaitForFetch();
        ds->Close();
        dsData->Reset();
    }
}

void TfreBrowserGrid::FreeDataset()
{
    if (TBrenvoDataset *ds = Dataset()) {
        SetDataset(nullptr);
        // Also called while the grid is destroyed: no event loop may run here.
        ds->AbandonFetch();
        delete ds;
    }
}

void TfreBrowserGrid::SetupColumns()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds || !ds->Active()) {
        return;
    }
    FSettingUp = true;
    slSizedCols.clear();
    QSet<int> buttons;
    QHeaderView *header = dgData->horizontalHeader();
    const QFontMetrics titleMetrics(header->font());
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TOraField *field = &ds->Fields(i);
        const TFieldType type = field->DataType();
        dgData->setColumnHidden(i, false);
        if (type == ftDateTime || GridIsLobKind(type) || type == ftOraXML ||
            IsLookupField(field->FieldName())) {
            buttons.insert(i);
        } else if (ds->IsRowID(field)) {
            buttons.insert(i);
            dgData->setColumnHidden(i, !RowIdColumnVisible);
        }
        if (ds->IsRowID(field)) {
            buttons.insert(i);
        }
        if (ColumnAutoSize && !(GridIsLobKind(type) && !ColumnMinSize)) {
            int w = titleMetrics.horizontalAdvance(field->DisplayName().trimmed()) + 6;
            if (ColumnPreserveTitleWidth) {
                w = std::max(w, ColumnMinWidth);
            }
            if (type == ftString || type == ftWideString || ColumnMinSize) {
                if (ColumnMinSize) {
                    w = ColumnPreserveTitleWidth ? std::max(w, ColumnMinWidth) : w;
                } else {
                    w = ColumnPreserveTitleWidth ? w : std::min(w, ColumnMinWidth);
                }
                dgData->setColumnWidth(i, w);
            }
        }
    }
    if (!FDefaultFontName.isEmpty()) {
        QFont titleFont = header->font();
        titleFont.setFamily(FDefaultFontName);
        header->setFont(titleFont);
    }
    dgData->SetButtonColumns(buttons);
    FSettingUp = false;
    // The rows the open brought count as the first ones whose values set the widths.
    MeasureRows(0, dsData->rowCount() - 1);
    FitColumnsToData();
    dgData->viewport()->update();
}

void TfreBrowserGrid::MeasureRows(int First, int Last)
{
    TBrenvoDataset *ds = Dataset();
    if (!ColumnAutoSize || !ds || !ds->Active()) {
        return;
    }
    // Only the first batch: later rows widen a column when they are painted.
    Last = std::min(Last, ColumnFitRows - 1);
    First = std::max(First, 0);
    if (First > Last) {
        return;
    }
    const QFontMetrics metrics(dgData->font());
    QStringList texts;
    for (int i = 0; i < ds->FieldCount(); ++i) {
        TOraField *field = &ds->Fields(i);
        if (!ColumnMinSize && !GridFitsByDefault(field->DataType())) {
            continue;
        }
        // Measuring is the costly part: only the longest texts of the column are measured (a few
        // dozen, of at least three quarters of the longest length), which hold the widest.
        texts.clear();
        qsizetype longest = 0;
        for (int row = First; row <= Last; ++row) {
            if (row == dsData->InsertRow()) {
                continue;
            }
            QString text = dsData->CellText(row, i);
            longest = std::max(longest, text.size());
            if (text.size() * 4 >= longest * 3) {
                texts.append(std::move(text));
            }
        }
        const qsizetype measured = std::min<qsizetype>(texts.size(), 32);
        std::partial_sort(texts.begin(), texts.begin() + measured, texts.end(),
                          [](const QString &A, const QString &B) { return A.size() > B.size(); });
        for (qsizetype t = 0; t < measured; ++t) {
            MeasureCell(field, texts.at(t), metrics);
        }
    }
}

void TfreBrowserGrid::MeasureCell(TOraField *Field, const QString &Text,
                                  const QFontMetrics &Metrics) const
{
    const TFieldType type = Field->DataType();
    if (GridIsLobKind(type) || type == ftOraXML) {
        return;
    }
    // Numbers are measured as they are painted too: a number cut short reads as another one.
    if (!(type == ftString || type == ftWideString || ColumnMinSize ||
          Dataset()->IsTimestamp(Field) || Dataset()->IsNumber(Field))) {
        return;
    }
    const int width = Metrics.horizontalAdvance(u' ' + Text.trimmed() + u' ');
    if (width > Field->Tag()) {
        Field->SetTag(width);
    }
}

void TfreBrowserGrid::FitColumnWidth(int Column)
{
    TOraField *field = dsData->Field(Column);
    if (!field) {
        return;
    }
    const TFieldType type = field->DataType();
    if (GridIsLobKind(type) || type == ftOraXML || slSizedCols.contains(field->FieldNo())) {
        return;
    }
    int cap = std::min(dgData->columnWidth(Column), ColumnMaxWidth);
    int measured = field->Tag();
    if (measured == 0 && !field->IsNull()) {
        const QModelIndex current = dgData->currentIndex();
        const int row = current.isValid() ? current.row() : 0;
        measured = dgData->fontMetrics().horizontalAdvance(
            dsData->CellText(row, Column).trimmed() + u' ');
    }
    if (measured > cap) {
        cap = std::min(ColumnMaxWidth, measured);
    }
    if (dgData->columnWidth(Column) < cap) {
        FSettingUp = true;
        dgData->setColumnWidth(Column, cap);
        FSettingUp = false;
    }
}

void TfreBrowserGrid::FitColumnsToData()
{
    TBrenvoDataset *ds = Dataset();
    if (!ColumnAutoSize || !ds || !ds->Active()) {
        return;
    }
    for (int i = 0; i < ds->FieldCount(); ++i) {
        if (ColumnMinSize || GridFitsByDefault(ds->Fields(i).DataType())) {
            FitColumnWidth(i);
        }
    }
}

bool TfreBrowserGrid::PostPendingEdit()
{
    if (!CommitCellEditor()) {
        return false;
    }
    TBrenvoDataset *ds = Dataset();
    if (ds && ds->Active() && (ds->State() == dsEdit || ds->State() == dsInsert)) {
        PostOnSession(ds);
        dsData->RecordDone();
    }
    return true;
}

bool TfreBrowserGrid::FinishPendingEdit()
{
    try {
        if (!CommitCellEditor()) {
            return false;
        }
        TBrenvoDataset *ds = Dataset();
        if (!ds || !ds->Active() || (ds->State() != dsEdit && ds->State() != dsInsert)) {
            return true;
        }
        if (ds->Modified()) {
            PostOnSession(ds);
        } else {
            ds->Cancel();
        }
        dsData->RecordDone();
        return true;
    } catch (const std::exception &e) {
        ShowError(e);
        return false;
    }
}

QColor TfreBrowserGrid::GetCellColor(int Column, bool Selected) const
{
    if (Selected) {
        return palette().color(QPalette::Highlight);
    }
    TBrenvoDataset *ds = Dataset();
    TOraField *field = dsData->Field(Column);
    if (ds && field && ds->IsRowID(field)) {
        return ConfigColor(BrowserGridConfig()->ColorRowIdColumn);
    }
    return palette().color(QPalette::Base);
}

QColor TfreBrowserGrid::GetCellFontColor(int Column, bool Selected, const QColor &Background) const
{
    Q_UNUSED(Column);
    const QColor normal =
        Selected ? palette().color(QPalette::HighlightedText) : palette().color(QPalette::Text);
    if (ColorLuminance(Background) >= 128 || ColorLuminance(normal) >= 192) {
        return normal;
    }
    return QColor(Qt::white);
}

bool TfreBrowserGrid::IsLookupField(const QString &FieldName) const
{
    Q_UNUSED(FieldName);
    return false;
}

void TfreBrowserGrid::LookupField(const QString &FieldName)
{
    Q_UNUSED(FieldName);
}

TOraField *TfreBrowserGrid::SelectedField() const
{
    return dsData->Field(FSelectedColumn);
}

void TfreBrowserGrid::SetSelectedColumn(int Column)
{
    FSelectedColumn = std::max(Column, 0);
    const QModelIndex current = dgData->currentIndex();
    if (current.isValid() && current.column() != FSelectedColumn) {
        dgData->setCurrentIndex(dsData->index(current.row(), FSelectedColumn));
    }
}

void TfreBrowserGrid::ShowError(const std::exception &Error)
{
    DialogManager()->ShowError(this, QString::fromUtf8(Error.what()));
}

void TfreBrowserGrid::PutIntoEdit()
{
    TBrenvoDataset *ds = Dataset();
    if (!ds->CanModify() || ds->State() == dsEdit || ds->State() == dsInsert) {
        return;
    }
    if (ds->IsEmpty()) {
        // Every row is fetched here first, so the append on the worker has nothing to fetch.
        ds->WaitForFetch();
        ds->Last();
        RunOnSession(ds, [ds] { ds->Append(); });
        dsData->SetInsertRow(dsData->rowCount());
    } else {
        RunOnSession(ds, [ds] { ds->Edit(); });
    }
}

void TfreBrowserGrid::dgDataEditButtonClick()
{
    TBrenvoDataset *ds = Dataset();
    TOraField *field = SelectedField();
    if (!ds || !field) {
        return;
    }
    try {
        if (IsLookupField(field->FieldName())) {
            LookupField(field->FieldName());
            return;
        }
        const TFieldType type = field->DataType();
        std::unique_ptr<TfrmStandardEditFieldDialog> dialog;
        bool edit = true;
        if (type == ftDateTime && ds->IsTimestamp(field)) {
            dialog = std::make_unique<TfrmEditTimeStampField>(this);
            edit = false;
        } else if (type == ftDateTime) {
            dialog = std::make_unique<TfrmEditDateTimeField>(this);
        } else if (type == ftBlob || type == ftOraBlob) {
            dialog = std::make_unique<TfrmEditBlobField>(this);
        } else if ((GridIsMemoKind(type) && ds->IsXMLType(field)) || type == ftOraXML) {
            dialog = std::make_unique<TfrmEditXMLField>(this);
        } else if (GridIsMemoKind(type)) {
            dialog = std::make_unique<TfrmEditMemoField>(this);
        } else if (ds->IsRowID(field)) {
            dialog = std::make_unique<TfrmEditRowIDField>(this);
            edit = false;
        } else {
            return;
        }
        if (edit) {
            PutIntoEdit();
        }
        dialog->SetField(&ds->Fields(FSelectedColumn));
        TDialogManager::ExecModal(dialog.get());
        dsData->RecordDone();
    } catch (const std::exception &e) {
        ShowError(e);
    }
}
