#pragma once

// The data of the event monitor's charts, apart from the chart widgets: one series per event
// with its last 60 points, and the stacking of the series of a chart.

#include <QColor>
#include <QList>
#include <QPointF>
#include <QString>

#include <deque>
#include <vector>

// One event of a chart. The first sample only primes the previous value; from the second on a
// point is added: the increase since the previous sample (incremental) or the value itself.
class TBrenvoSeries
{
public:
    static constexpr int MaxPoints = 60;

    TBrenvoSeries(const QString &Title, bool Incremental, const QColor &Color);

    const QString &Title() const { return FTitle; }
    const QColor &Color() const { return FColor; }
    bool First() const { return FFirst; }
    bool Incremental() const { return FIncremental; }
    double PrevValue() const { return FPrevValue; }
    const std::deque<QPointF> &Points() const { return FPoints; }

    // A sample at x; the oldest point goes when 60 are there.
    void AddValue(double X, double Value);

private:
    QString FTitle;
    QColor FColor;
    bool FFirst = true;
    bool FIncremental = false;
    double FPrevValue = 0;
    std::deque<QPointF> FPoints;
};

// The colour of series Index of a chart (a table of 22, used again from the 23rd on).
QColor EventMonitorSeriesColor(int Index);

// The lines of one stacked area: Lower is the sum of the series before it at each of its x values,
// Upper adds its own value.
struct TStackedArea {
    QList<QPointF> Lower;
    QList<QPointF> Upper;
};

// The areas of the series in their order, each on top of those before it.
QList<TStackedArea> StackSeries(const std::vector<const TBrenvoSeries *> &Series);
