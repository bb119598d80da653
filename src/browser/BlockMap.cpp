#include "browser/BlockMap.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>

void TBlockMapModel::Clear(qint64 Blocks)
{
    FBlocks = std::max<qint64>(Blocks, 0);
    FPending.clear();
    FExtents.clear();
    FMaxEnd.clear();
    FObjects = QStringList{QStringLiteral("DUAL")};
    FObjectIndex.clear();
}

void TBlockMapModel::AddExtent(qint64 BlockId, qint64 Blocks, const QString &Text)
{
    int object = FObjectIndex.value(Text, -1);
    if (object < 0) {
        object = int(FObjects.size());
        FObjects.append(Text);
        FObjectIndex.insert(Text, object);
    }
    if (Blocks <= 0) {
        return;
    }
    FPending.append({BlockId, BlockId + Blocks, object, int(FPending.size())});
}

void TBlockMapModel::Finish()
{
    // A paint while the rows load (the wait for the dictionary serves events) sees the map
    // without extents, never a half-built index.
    FExtents = std::move(FPending);
    FPending = QVector<TExtent>();
    std::stable_sort(FExtents.begin(), FExtents.end(),
                     [](const TExtent &a, const TExtent &b) { return a.Start < b.Start; });
    FMaxEnd.resize(FExtents.size());
    qint64 maxEnd = 0;
    for (int i = 0; i < FExtents.size(); ++i) {
        maxEnd = std::max(maxEnd, FExtents[i].End);
        FMaxEnd[i] = maxEnd;
    }
    // Only needed while loading.
    FObjectIndex = QHash<QString, int>();
}

qint64 TBlockMapModel::MemoryBytes() const
{
    qint64 bytes = (FExtents.capacity() + FPending.capacity()) * qint64(sizeof(TExtent))
                   + FMaxEnd.capacity() * qint64(sizeof(qint64));
    for (const QString &text : FObjects) {
        bytes += qint64(sizeof(QString)) + text.capacity() * 2;
    }
    return bytes;
}

qint64 TBlockMapModel::RowCount() const
{
    return std::max<qint64>(1, (FBlocks + ColCount - 1) / ColCount);
}

QVector<TBlockMapModel::TCell> TBlockMapModel::Cells(qint64 FirstRow, qint64 Count) const
{
    QVector<TCell> cells(std::max<qint64>(Count, 0) * ColCount);
    if (cells.isEmpty()) {
        return cells;
    }
    const qint64 from = FirstRow * ColCount;
    const qint64 to = from + cells.size();
    QVector<int> order(cells.size(), -1);
    // The extents that begin before the range's end, walked back while one of them may still
    // reach into the range.
    auto last = std::lower_bound(FExtents.begin(), FExtents.end(), to,
                                 [](const TExtent &e, qint64 v) { return e.Start < v; });
    for (qint64 i = (last - FExtents.begin()) - 1; i >= 0 && FMaxEnd[i] > from; --i) {
        const TExtent &e = FExtents[i];
        const qint64 a = std::max(e.Start, from);
        const qint64 b = std::min(e.End, to);
        for (qint64 n = a; n < b; ++n) {
            TCell &cell = cells[n - from];
            cell.Mark = cell.Mark == bmFree ? bmGreen : bmRed;
            int &o = order[n - from];
            if (e.Order > o) {
                o = e.Order;
                cell.Object = e.Object;
            }
        }
    }
    return cells;
}

TBlockMapModel::TCell TBlockMapModel::Cell(qint64 Row, int Col) const
{
    if (Row < 0 || Col < 0 || Col >= ColCount) {
        return {};
    }
    QVector<TCell> row = Cells(Row, 1);
    return row[Col];
}

QString TBlockMapModel::HoverText(qint64 Row, int Col) const
{
    if (Row < 0 || Row >= RowCount()) {
        return QString();
    }
    const TCell cell = Cell(Row, Col);
    return cell.Object > 0 ? FObjects.value(cell.Object) : QString();
}

QColor TBlockMapModel::MarkColor(TMark Mark, const QColor &Free)
{
    switch (Mark) {
    case bmGreen:
        return QColor(Qt::green);
    case bmRed:
        return QColor(Qt::red);
    case bmFree:
        break;
    }
    return Free;
}

// ---------------------------------------------------------------------------------------------

TBlockMap::TBlockMap(QWidget *Parent) : QAbstractScrollArea(Parent)
{
    setObjectName(QStringLiteral("sgMap"));
    viewport()->setMouseTracking(true);
    setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(Pitch);
    UpdateScrollBar();
}

void TBlockMap::ModelChanged()
{
    verticalScrollBar()->setValue(0);
    UpdateScrollBar();
    SetLabel(QString());
    viewport()->update();
}

void TBlockMap::UpdateScrollBar()
{
    const int visible = std::max(1, viewport()->height() / Pitch);
    const qint64 rows = FModel.RowCount();
    // Scrolled by rows: a scroll bar value is a row number.
    verticalScrollBar()->setRange(0, int(std::min<qint64>(std::max<qint64>(rows - visible, 0), INT_MAX)));
    verticalScrollBar()->setPageStep(visible);
    const int width = TBlockMapModel::ColCount * Pitch + 1;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

void TBlockMap::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    UpdateScrollBar();
}

bool TBlockMap::CellAt(const QPoint &Pos, qint64 &Row, int &Col) const
{
    const int x = Pos.x() + horizontalScrollBar()->value();
    const int y = Pos.y();
    if (x < 0 || y < 0) {
        return false;
    }
    Col = x / Pitch;
    Row = verticalScrollBar()->value() + y / Pitch;
    return Col < TBlockMapModel::ColCount && Row < FModel.RowCount();
}

void TBlockMap::HoverAt(const QPoint &Pos)
{
    qint64 row = 0;
    int col = 0;
    SetLabel(CellAt(Pos, row, col) ? FModel.HoverText(row, col) : QString());
}

void TBlockMap::SetLabel(const QString &Text)
{
    if (FLabel && FLabel->text() != Text) {
        FLabel->setText(Text);
    }
}

void TBlockMap::mouseMoveEvent(QMouseEvent *Event)
{
    HoverAt(Event->position().toPoint());
    QAbstractScrollArea::mouseMoveEvent(Event);
}

void TBlockMap::leaveEvent(QEvent *Event)
{
    SetLabel(QString());
    QAbstractScrollArea::leaveEvent(Event);
}

void TBlockMap::paintEvent(QPaintEvent *Event)
{
    (void)Event;
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    const qint64 first = verticalScrollBar()->value();
    const qint64 rows = std::min<qint64>(viewport()->height() / Pitch + 1, FModel.RowCount() - first);
    if (rows <= 0) {
        return;
    }
    const int dx = -horizontalScrollBar()->value();
    // The grid lines are what shows between the cells of one fill in their colour.
    painter.fillRect(dx, 0, TBlockMapModel::ColCount * Pitch + 1, int(rows * Pitch) + 1,
                     palette().color(QPalette::Mid));
    const QColor colours[] = {TBlockMapModel::MarkColor(TBlockMapModel::bmFree, palette().color(QPalette::Base)),
                              TBlockMapModel::MarkColor(TBlockMapModel::bmGreen, QColor()),
                              TBlockMapModel::MarkColor(TBlockMapModel::bmRed, QColor())};
    const QVector<TBlockMapModel::TCell> cells = FModel.Cells(first, rows);
    for (qint64 r = 0; r < rows; ++r) {
        const TBlockMapModel::TCell *row = cells.constData() + r * TBlockMapModel::ColCount;
        // A run of cells of one colour is one rectangle with its inner grid lines painted over.
        int c = 0;
        while (c < TBlockMapModel::ColCount) {
            int end = c + 1;
            while (end < TBlockMapModel::ColCount && row[end].Mark == row[c].Mark) {
                ++end;
            }
            painter.fillRect(dx + c * Pitch + 1, int(r * Pitch) + 1, (end - c) * Pitch - 1, CellSize,
                             colours[row[c].Mark]);
            c = end;
        }
    }
    // The column lines inside the runs.
    painter.setPen(palette().color(QPalette::Mid));
    for (int col = 1; col < TBlockMapModel::ColCount; ++col) {
        const int x = dx + col * Pitch;
        painter.drawLine(x, 1, x, int(rows * Pitch) - 1);
    }
}
