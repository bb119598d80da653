#include "results/ResultGridModel.h"

#include "core/ConfigManager.h"
#include "core/Seams.h"
#include "dac/OraField.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/BrenvoSession.h"
#include "oracle/OraUtils.h"

#include <QSet>

#include <cmath>

namespace
{

// Shortest text that reads back as the same double, as the fields show it.
QString GridModelFloatText(double Value)
{
    if (std::isfinite(Value) && Value == std::floor(Value) && std::fabs(Value) < 1e15) {
        return QString::number(qint64(Value));
    }
    QString text = QString::number(Value, 'g', 15);
    if (text.toDouble() != Value) {
        text = QString::number(Value, 'g', 17);
    }
    return text;
}

// A stored TIMESTAMP shows as many fraction digits as its column declares, then its zone.
QString GridModelTimestampText(const QString &Stored, int Scale)
{
    if (Stored.size() < 20 || Stored.at(19) != u'.') {
        return Stored;
    }
    qsizetype end = 20;
    while (end < Stored.size() && Stored.at(end).isDigit()) {
        ++end;
    }
    const int keep = std::clamp(Scale, 0, 9);
    return Stored.left(keep == 0 ? 19 : 20 + keep) + Stored.mid(end);
}

bool GridModelIsLobKind(TFieldType Type)
{
    return Type == ftBlob || Type == ftMemo || Type == ftOraBlob || Type == ftOraClob ||
           Type == ftWideMemo;
}

bool GridModelIsMemoKind(TFieldType Type)
{
    return Type == ftMemo || Type == ftOraClob || Type == ftWideMemo;
}

QString GridModelLobName(TFieldType Type)
{
    switch (Type) {
    case ftBlob: return QStringLiteral("Blob");
    case ftMemo: return QStringLiteral("Memo");
    case ftOraBlob: return QStringLiteral("OraBlob");
    case ftOraClob: return QStringLiteral("OraClob");
    case ftWideMemo: return QStringLiteral("WideMemo");
    default: return QString();
    }
}

QString GridModelTrimDisplay(const QString &Text)
{
    qsizetype begin = 0;
    qsizetype end = Text.size();
    while (begin < end && Text.at(begin).unicode() < 33) {
        ++begin;
    }
    while (end > begin && Text.at(end - 1).unicode() < 33) {
        --end;
    }
    return Text.mid(begin, end - begin);
}

} // namespace

TGridConfig *BrowserGridConfig()
{
    if (ConfigManager && ConfigManager->SchemaBrowser() && ConfigManager->SchemaBrowser()->Grid) {
        return ConfigManager->SchemaBrowser()->Grid.get();
    }
    static std::unique_ptr<TSchemaBrowserConfig> defaults =
        TConfigItem::Make<TSchemaBrowserConfig>(nullptr, QStringLiteral("SchemaBrowser"));
    return defaults->Grid.get();
}

// Datasets whose rows a step on the worker may be changing: their cells read as empty until it
// has ended (the GUI thread keeps painting while it waits).
QSet<const TBrenvoDataset *> &GridBusyDatasets()
{
    static QSet<const TBrenvoDataset *> busy;
    return busy;
}

void RunOnSession(TBrenvoDataset *Dataset, const std::function<void()> &Work)
{
    TBrenvoSession *session = Dataset ? Dataset->BrenvoSession() : nullptr;
    if (!session) {
        Work();
        return;
    }
    const bool added = !GridBusyDatasets().contains(Dataset);
    GridBusyDatasets().insert(Dataset);
    struct TBusyEnd {
        TBrenvoDataset *Dataset;
        bool Added;
        ~TBusyEnd()
        {
            if (Added) {
                GridBusyDatasets().remove(Dataset);
            }
        }
    } busyEnd{Dataset, added};
    session->Call(Work);
}

void PostOnSession(TBrenvoDataset *Dataset)
{
    if (Dataset && Dataset->Active() &&
        (Dataset->State() == dsEdit || Dataset->State() == dsInsert)) {
        RunOnSession(Dataset, [Dataset] { Dataset->Post(); });
    }
}

QString RawFieldText(const QByteArray &Bytes)
{
    QStringList parts;
    parts.reserve(Bytes.size());
    for (const char b : Bytes) {
        parts.append(QStringLiteral("%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper());
    }
    return parts.join(u'-');
}

// ---------------------------------------------------------------------------------------------

TBrowserGridModel::TBrowserGridModel(QObject *AOwner)
    : QAbstractTableModel(AOwner)
{
    FIdleTimer.setInterval(50);
    connect(&FIdleTimer, &QTimer::timeout, this, [this] {
        if (!FDataset || SessionIdle()) {
            FIdleTimer.stop();
            if (FDataset) {
                emit FetchPossible();
            }
        }
    });
}

TBrowserGridModel::~TBrowserGridModel() = default;

void TBrowserGridModel::SetDataset(TBrenvoDataset *Value)
{
    beginResetModel();
    for (const QMetaObject::Connection &c : std::as_const(FConnections)) {
        disconnect(c);
    }
    FConnections.clear();
    FDataset = Value;
    FInsertRow = -1;
    CountHeldRows();
    if (Value) {
        FConnections.append(connect(Value, &TBrenvoDataset::RowsAboutToBeAdded, this,
                                    [this](qint64 First, int Count) {
                                        if (FInsertRow >= 0 || !FDataset ||
                                            !FDataset->Active()) {
                                            return;
                                        }
                                        beginInsertRows(QModelIndex(), int(First),
                                                        int(First) + Count - 1);
                                        FInsertingRows = true;
                                        FPendingRows = Count;
                                    }));
        FConnections.append(connect(Value, &TBrenvoDataset::RowsAdded, this, [this] {
            if (FInsertingRows) {
                FInsertingRows = false;
                FHeldRows += FPendingRows;
                endInsertRows();
            }
        }));
        FConnections.append(connect(Value, &TBrenvoDataset::FetchFinished, this, [this](int Added) {
            if (Added < 0 && FDataset) {
                emit FetchFailed(FDataset->FetchError());
            }
        }));
        FConnections.append(connect(Value, &TOraQuery::AfterOpen, this, [this] {
            if (FExpectedOpens > 0) {
                --FExpectedOpens;
                return;
            }
            Reset();
        }));
        FConnections.append(
            connect(Value, &QObject::destroyed, this, [this] { SetDataset(nullptr); }));
    }
    endResetModel();
}

void TBrowserGridModel::Reset()
{
    beginResetModel();
    FInsertRow = -1;
    CountHeldRows();
    endResetModel();
}

void TBrowserGridModel::RecordDone()
{
    const int held = FDataset && FDataset->Active() ? int(FDataset->Rows().RowCount()) : 0;
    if (FInsertRow >= 0 && held == FHeldRows + 1 && FDataset->State() == dsBrowse) {
        // The inserted record was posted: its row stays, now read from the store.
        FInsertRow = -1;
        FHeldRows = held;
    } else if (FInsertRow >= 0 && FDataset && FDataset->State() != dsInsert) {
        SetInsertRow(-1);
    }
    if (rowCount() > 0 && columnCount() > 0) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    }
}

void TBrowserGridModel::RecordDeleted(int Row)
{
    const int held = FDataset && FDataset->Active() ? int(FDataset->Rows().RowCount()) : 0;
    if (held == FHeldRows - 1 && Row >= 0 && Row < rowCount()) {
        beginRemoveRows(QModelIndex(), Row, Row);
        FHeldRows = held;
        endRemoveRows();
    } else if (held != FHeldRows) {
        Reset();
    }
}

void TBrowserGridModel::SetInsertRow(int Row)
{
    if (Row == FInsertRow) {
        return;
    }
    if (FInsertRow >= 0) {
        beginRemoveRows(QModelIndex(), FInsertRow, FInsertRow);
        FInsertRow = -1;
        endRemoveRows();
    }
    if (Row >= 0) {
        beginInsertRows(QModelIndex(), Row, Row);
        FInsertRow = Row;
        endInsertRows();
    }
}

TRowCountState TBrowserGridModel::RowCountState() const
{
    if (!FDataset || !FDataset->Active()) {
        return rcsUnknown;
    }
    if (FDataset->FetchedAll()) {
        return rcsComplete;
    }
    return HeldRows() > 0 ? rcsPartial : rcsUnknown;
}

int TBrowserGridModel::HeldRows() const
{
    return FHeldRows;
}

void TBrowserGridModel::CountHeldRows()
{
    FHeldRows = FDataset && FDataset->Active() ? int(FDataset->Rows().RowCount()) : 0;
}

int TBrowserGridModel::StoreRow(int Row) const
{
    if (FInsertRow >= 0) {
        if (Row == FInsertRow) {
            return -1;
        }
        return Row > FInsertRow ? Row - 1 : Row;
    }
    return Row;
}

TOraField *TBrowserGridModel::Field(int Column) const
{
    if (!FDataset || !FDataset->Active() || Column < 0 || Column >= FDataset->FieldCount()) {
        return nullptr;
    }
    return &FDataset->Fields(Column);
}

void TBrowserGridModel::SetCurrentRow(int Row)
{
    if (!FDataset || !FDataset->Active()) {
        return;
    }
    const int store = StoreRow(Row);
    if (store < 0 || store >= HeldRows() || FDataset->RecNo() == FDataset->RowOffset() + store + 1) {
        return;
    }
    // Leaving a record posts it, on the worker.
    const bool editing = FDataset->State() != dsBrowse;
    PostOnSession(FDataset);
    if (editing) {
        RecordDone();
    }
    FDataset->SetRecNo(FDataset->RowOffset() + store + 1);
}

QString TBrowserGridModel::CellText(int Row, int Column) const
{
    TOraField *field = Field(Column);
    if (!field || GridBusyDatasets().contains(FDataset.data()) || FDataset->IsEmpty() || Row < 0 ||
        Row >= rowCount()) {
        return QString();
    }
    TBrenvoDataset &ds = *FDataset;
    const int store = StoreRow(Row);
    const bool editing = ds.State() == dsEdit || ds.State() == dsInsert;
    // The record being edited or inserted reads its edit values through the field.
    const bool fromField =
        store < 0 || (editing && ds.State() == dsEdit && ds.RecNo() == ds.RowOffset() + store + 1);
    if (store >= HeldRows() || store >= ds.Rows().RowCount()) {
        return QString();
    }
    const int column = field->Index();
    const bool isNull = fromField ? field->IsNull() : ds.Rows().IsNull(store, column);
    const TFieldType type = field->DataType();
    if (GridModelIsLobKind(type)) {
        // The content of a LOB is never read to show it.
        const QString name = GridModelIsMemoKind(type) && ds.IsXMLType(field)
                                 ? QStringLiteral("XMLType")
                                 : GridModelLobName(type);
        const QString shown = isNull ? name.left(1).toUpper() + name.mid(1).toLower() : name.toUpper();
        return u'(' + shown + u')';
    }
    if (isNull) {
        return BrowserGridConfig()->ShowNullValues ? QStringLiteral("(null)") : QString();
    }
    if (fromField) {
        if (type == ftVarBytes) {
            return RawFieldText(field->AsBytes());
        }
        const QString text = field->AsString();
        return type == ftString ? GridModelTrimDisplay(text) : text;
    }
    const TOraRowStore &rows = ds.Rows();
    if (!field->DisplayFormat().isEmpty() && ds.IsNumber(field)) {
        // A field given a display format shows its numbers through it.
        switch (rows.Kind(store, column)) {
        case ckInt:
            return FormatNumericDisplay(double(rows.Int(store, column)), field->DisplayFormat());
        case ckDouble:
            return FormatNumericDisplay(rows.Double(store, column), field->DisplayFormat());
        case ckText: {
            bool ok = false;
            const double value = rows.Text(store, column).toDouble(&ok);
            if (ok) {
                return FormatNumericDisplay(value, field->DisplayFormat());
            }
            break;
        }
        default:
            break;
        }
    }
    switch (rows.Kind(store, column)) {
    case ckInt:
        if (type == ftBoolean) {
            return rows.Int(store, column) != 0 ? QStringLiteral("True") : QStringLiteral("False");
        }
        return QString::number(rows.Int(store, column));
    case ckDouble:
        return GridModelFloatText(rows.Double(store, column));
    case ckBytes:
        return RawFieldText(rows.Raw(store, column).toByteArray());
    case ckText: {
        const QString text = rows.Text(store, column);
        if (ds.IsTimestamp(field)) {
            return GridModelTimestampText(text, field->Scale());
        }
        return type == ftString ? GridModelTrimDisplay(text) : text;
    }
    case ckNull:
    case ckLob:  // LOB kinds are named above, never read
        break;
    }
    return QString();
}

int TBrowserGridModel::rowCount(const QModelIndex &Parent) const
{
    if (Parent.isValid()) {
        return 0;
    }
    return HeldRows() + (FInsertRow >= 0 ? 1 : 0);
}

int TBrowserGridModel::columnCount(const QModelIndex &Parent) const
{
    if (Parent.isValid() || !FDataset || !FDataset->Active()) {
        return 0;
    }
    return FDataset->FieldCount();
}

QVariant TBrowserGridModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= rowCount() || Index.column() >= columnCount()) {
        return QVariant();
    }
    switch (Role) {
    case Qt::DisplayRole:
        return CellText(Index.row(), Index.column());
    case Qt::EditRole: {
        TOraField *field = Field(Index.column());
        const int store = StoreRow(Index.row());
        if (FDataset->State() != dsBrowse &&
            (store < 0 || FDataset->RecNo() == FDataset->RowOffset() + store + 1)) {
            return field->AsString();
        }
        return CellText(Index.row(), Index.column());
    }
    case Qt::TextAlignmentRole:
        return FDataset->IsNumber(Field(Index.column()))
                   ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                   : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    default:
        return QVariant();
    }
}

QVariant TBrowserGridModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Orientation == Qt::Vertical) {
        return Role == Qt::DisplayRole ? QVariant(Section + 1) : QVariant();
    }
    TOraField *field = Field(Section);
    if (!field) {
        return QVariant();
    }
    if (Role == Qt::DisplayRole || Role == Qt::ToolTipRole) {
        return field->DisplayName();
    }
    return QVariant();
}

Qt::ItemFlags TBrowserGridModel::flags(const QModelIndex &Index) const
{
    Qt::ItemFlags result = QAbstractTableModel::flags(Index);
    TOraField *field = Index.isValid() ? Field(Index.column()) : nullptr;
    if (!field || FReadOnly || !FDataset->CanModify()) {
        return result;
    }
    const TFieldType type = field->DataType();
    if (field->ReadOnly() || FDataset->IsRowID(field) || field->IsBlob() || type == ftVarBytes ||
        FDataset->IsTimestamp(field)) {
        return result;
    }
    return result | Qt::ItemIsEditable;
}

bool TBrowserGridModel::setData(const QModelIndex &Index, const QVariant &Value, int Role)
{
    FEditRefused = false;
    if (Role != Qt::EditRole || !(flags(Index) & Qt::ItemIsEditable)) {
        return false;
    }
    try {
        if (StoreRow(Index.row()) >= 0) {
            SetCurrentRow(Index.row());
        }
        if (FDataset->State() == dsBrowse) {
            TBrenvoDataset *ds = FDataset;
            RunOnSession(ds, [ds] { ds->Edit(); });
        }
        Field(Index.column())->SetAsString(Value.toString());
    } catch (const std::exception &e) {
        FEditRefused = true;
        DialogManager()->ShowError(nullptr, QString::fromUtf8(e.what()));
        return false;
    }
    emit dataChanged(index(Index.row(), 0), index(Index.row(), columnCount() - 1));
    return true;
}

bool TBrowserGridModel::SessionIdle() const
{
    TBrenvoSession *session = FDataset ? FDataset->BrenvoSession() : nullptr;
    return session && !session->IsQueryRunning() && session->PendingCalls() == 0;
}

void TBrowserGridModel::WatchForIdle()
{
    if (!FIdleTimer.isActive()) {
        FIdleTimer.start();
    }
}

bool TBrowserGridModel::canFetchMore(const QModelIndex &Parent) const
{
    if (Parent.isValid() || !FDataset || !FDataset->Active() || FDataset->FetchedAll() ||
        FDataset->FetchPending() || FDataset->State() == dsInsert) {
        return false;
    }
    if (!SessionIdle()) {
        // Asked while the session runs something else: say so again once it is free.
        const_cast<TBrowserGridModel *>(this)->WatchForIdle();
        return false;
    }
    return true;
}

void TBrowserGridModel::fetchMore(const QModelIndex &Parent)
{
    if (canFetchMore(Parent)) {
        FDataset->FetchAsync(FFetchRows);
    }
}
