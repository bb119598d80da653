#include "browser/UsageBarDelegate.h"

#include <QPainter>

#include <algorithm>

TUsageBarDelegate::TUsageBarDelegate(int PercentColumn, QObject *Parent, const QColor &BarColor)
    : QStyledItemDelegate(Parent), FPercentColumn(PercentColumn), FBarColor(BarColor)
{
}

int TUsageBarDelegate::BarWidth(const QString &PercentText, int Width)
{
    bool ok = false;
    const double value = std::min(PercentText.trimmed().toDouble(&ok), 100.0);
    if (!ok || value <= 0) {
        return 0;
    }
    return int(Width * value / 100);
}

void TUsageBarDelegate::paint(QPainter *Painter, const QStyleOptionViewItem &Option,
                              const QModelIndex &Index) const
{
    const QRect cell = Option.rect;
    Painter->save();
    Painter->fillRect(cell, Qt::white);
    const QString percent = Index.siblingAtColumn(FPercentColumn).data().toString();
    const int width = BarWidth(percent, cell.width());
    if (width > 0) {
        Painter->setPen(QPen(Qt::black, 1, Qt::SolidLine));
        Painter->setBrush(FBarColor);
        Painter->drawRect(QRect(cell.left(), cell.top(), width, cell.height()).adjusted(0, 0, -1, -1));
    }
    Painter->restore();
}
