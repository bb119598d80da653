#pragma once

// The usage bar of the files grids: a white cell with a silver bar over the part of its width
// that the row's "% used" column gives (at most the whole cell).

#include <QColor>
#include <QStyledItemDelegate>

class TUsageBarDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // PercentColumn: the column whose text ("12.5") is the used share of the row; BarColor: the
    // bar's fill (silver unless told).
    TUsageBarDelegate(int PercentColumn, QObject *Parent = nullptr,
                      const QColor &BarColor = QColor(0xC0, 0xC0, 0xC0));

    // The bar's width in a cell Width pixels wide for a "% used" text; 0 for an empty text.
    static int BarWidth(const QString &PercentText, int Width);

    void paint(QPainter *Painter, const QStyleOptionViewItem &Option,
               const QModelIndex &Index) const override;

private:
    int FPercentColumn;
    QColor FBarColor;
};
