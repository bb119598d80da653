#include "browser/EventMonitorSeries.h"

#include <QHash>

TBrenvoSeries::TBrenvoSeries(const QString &Title, bool Incremental, const QColor &Color)
    : FTitle(Title)
    , FColor(Color)
    , FIncremental(Incremental)
{
}

void TBrenvoSeries::AddValue(double X, double Value)
{
    if (FFirst) {
        FFirst = false;
    } else {
        while (FPoints.size() >= size_t(MaxPoints)) {
            FPoints.pop_front();
        }
        FPoints.emplace_back(X, FIncremental ? Value - FPrevValue : Value);
    }
    FPrevValue = Value;
}

QColor EventMonitorSeriesColor(int Index)
{
    static const QRgb colors[22] = {0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
                                    0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080,
                                    0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x000000, 0xFFFFFF,
                                    0xC0DCC0, 0xA6CAF0, 0xFFFBF0, 0xA0A0A4};
    return QColor(colors[((Index % 22) + 22) % 22]);
}

QList<TStackedArea> StackSeries(const std::vector<const TBrenvoSeries *> &Series)
{
    QList<TStackedArea> areas;
    // The running sum of the series so far, by x.
    QHash<qint64, double> sums;
    for (const TBrenvoSeries *s : Series) {
        TStackedArea area;
        for (const QPointF &p : s->Points()) {
            const qint64 x = qRound64(p.x());
            const double below = sums.value(x);
            area.Lower.append(QPointF(p.x(), below));
            area.Upper.append(QPointF(p.x(), below + p.y()));
        }
        for (const QPointF &p : s->Points()) {
            sums[qRound64(p.x())] += p.y();
        }
        areas.append(area);
    }
    return areas;
}
