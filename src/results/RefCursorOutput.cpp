#include "results/RefCursorOutput.h"

#include "core/ConfigManager.h"
#include "core/Seams.h"
#include "results/ResultGridModel.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

QPointer<TfrmRefCursorOutput> &RefCursorWindowRef()
{
    static QPointer<TfrmRefCursorOutput> window;
    return window;
}

} // namespace

TParameterRowsModel::TParameterRowsModel(const QStringList &FieldNames,
                                         const QList<QVariantList> &Rows, QObject *AOwner)
    : QAbstractTableModel(AOwner)
    , FFieldNames(FieldNames)
    , FRows(Rows)
{
}

int TParameterRowsModel::rowCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FRows.size());
}

int TParameterRowsModel::columnCount(const QModelIndex &Parent) const
{
    return Parent.isValid() ? 0 : int(FFieldNames.size());
}

QString TParameterRowsModel::ValueText(const QVariant &Value)
{
    if (!Value.isValid() || Value.isNull()) {
        return QString();
    }
    switch (Value.typeId()) {
    case QMetaType::QByteArray:
        return RawFieldText(Value.toByteArray());
    case QMetaType::QDateTime:
        return Value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return Value.toString();
    }
}

QVariant TParameterRowsModel::data(const QModelIndex &Index, int Role) const
{
    if (!Index.isValid() || Index.row() >= FRows.size()) {
        return QVariant();
    }
    const QVariantList &row = FRows.at(Index.row());
    const QVariant value = Index.column() < row.size() ? row.at(Index.column()) : QVariant();
    if (Role == Qt::DisplayRole) {
        return ValueText(value);
    }
    if (Role == Qt::TextAlignmentRole) {
        const bool number = value.typeId() == QMetaType::Double ||
                            value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int;
        return number ? QVariant(int(Qt::AlignRight | Qt::AlignVCenter))
                      : QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    }
    return QVariant();
}

QVariant TParameterRowsModel::headerData(int Section, Qt::Orientation Orientation, int Role) const
{
    if (Role != Qt::DisplayRole) {
        return QVariant();
    }
    if (Orientation == Qt::Vertical) {
        return Section + 1;
    }
    return Section < FFieldNames.size() ? QVariant(FFieldNames.at(Section)) : QVariant();
}

// ---------------------------------------------------------------------------------------------

TfrmRefCursorOutput::TfrmRefCursorOutput(QWidget *AOwner)
    : TfrmBasic(AOwner, Qt::Window)
{
    setObjectName(QStringLiteral("frmRefCursorOutput"));
    setWindowTitle(QStringLiteral("Ref cursor output"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(700, 450);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    pclGrids = new QTabWidget(this);
    pclGrids->setObjectName(QStringLiteral("pclGrids"));
    layout->addWidget(pclGrids);
    TGridConfig *config = BrowserGridConfig();
    ColumnAutoSize = config->ColumnAutoSize;
    ColumnMaxWidth = config->ColumnMaxWidth;
    ColumnMinSize = config->ColumnMinSize;
    ColumnMinWidth = config->ColumnMinWidth;
    ColumnPreserveTitleWidth = config->ColumnPreserveTitleWidth;
    RefCursorWindowRef() = this;
    FormCreate();
}

TfrmRefCursorOutput::~TfrmRefCursorOutput()
{
    if (RefCursorWindowRef() == this) {
        RefCursorWindowRef() = nullptr;
    }
}

// The rows whose values size the columns when a result is shown, as in the result grids.
constexpr int RefCursorFitRows = 1000;

void TfrmRefCursorOutput::FitColumns(QTableView *Grid, bool SetUp)
{
    if (!ColumnAutoSize) {
        return;
    }
    QAbstractItemModel *model = Grid->model();
    const QFontMetrics metrics(Grid->font());
    const QModelIndex current = Grid->currentIndex();
    const int row = current.isValid() ? current.row() : 0;
    for (int c = 0; c < model->columnCount(); ++c) {
        if (SetUp) {
            int w = metrics.horizontalAdvance(model->headerData(c, Qt::Horizontal).toString().trimmed()) + 6;
            if (ColumnPreserveTitleWidth) {
                w = std::max(w, ColumnMinWidth);
            }
            if (ColumnMinSize) {
                w = ColumnPreserveTitleWidth ? std::max(w, ColumnMinWidth) : w;
            } else {
                w = ColumnPreserveTitleWidth ? w : std::min(w, ColumnMinWidth);
            }
            Grid->setColumnWidth(c, w);
        }
        // The set-up measures the values of the first rows, each later fit the current row's;
        // columns only grow, never past the maximum.
        if (model->rowCount() == 0) {
            continue;
        }
        int m = 0;
        const int first = SetUp ? 0 : row;
        const int last = SetUp ? std::min(model->rowCount(), RefCursorFitRows) - 1 : row;
        for (int r = first; r <= last; ++r) {
            const QVariant value = model->index(r, c).data(Qt::DisplayRole);
            m = std::max(m, metrics.horizontalAdvance(value.toString().trimmed() + u' '));
        }
        int cap = std::min(Grid->columnWidth(c), ColumnMaxWidth);
        if (m > cap) {
            cap = std::min(ColumnMaxWidth, m);
        }
        if (Grid->columnWidth(c) < cap) {
            Grid->setColumnWidth(c, cap);
        }
    }
}

void TfrmRefCursorOutput::SetCursorList(const QList<TParameter *> &Params)
{
    for (TParameter *param : Params) {
        if (!param) {
            continue;
        }
        const TParameterDataset *rows = param->Dataset();
        auto *grid = new QTableView(pclGrids);
        grid->setObjectName(QStringLiteral("dbg") + param->Name);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        auto *model = rows ? new TParameterRowsModel(rows->FieldNames, rows->Rows, grid)
                           : new TParameterRowsModel({}, {}, grid);
        grid->setModel(model);
        connect(grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this, grid] { FitColumns(grid, false); });
        FitColumns(grid, true);
        pclGrids->addTab(grid, param->Name);
        pclGrids->setCurrentWidget(grid);
    }
}

TfrmRefCursorOutput *RefCursorOutputWindow()
{
    return RefCursorWindowRef().data();
}

TfrmRefCursorOutput *ShowRefCursorOutput(QWidget *Owner, const QList<TParameter *> &Params)
{
    TfrmRefCursorOutput *window = RefCursorOutputWindow();
    if (!window) {
        window = new TfrmRefCursorOutput(Owner);
    }
    window->show();
    window->SetCursorList(Params);
    return window;
}
