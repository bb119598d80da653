#pragma once

#include "browser/EventMonitorSeries.h"

#include <QColor>
#include <QList>
#include <QPointF>
#include <QStringList>

#include <memory>

class QChart;
class QLineSeries;
class QValueAxis;
class QWidget;

// The program's charts are drawn by Qt Charts in a module of their own, libbrenvo_charts.so beside
// the program's library, loaded when the first chart is made: a start-up then loads neither Qt
// Charts nor the OpenGL libraries it brings. The windows talk to a chart through these
// interfaces; the Qt Charts objects behind them are there for what reads them directly (tests).

// A chart of stacked areas, one per series, as the event monitor draws them.
class TAreaChart
{
public:
    virtual ~TAreaChart() = default;
    // The chart's widget, owned by the parent it was made with.
    virtual QWidget *View() const = 0;
    virtual QChart *Chart() const = 0;
    virtual void SetTitle(const QString &Title) = 0;
    // One area per name, in order, in its colour; no points yet.
    virtual void SetAreas(const QStringList &Names, const QList<QColor> &Colors) = 0;
    // The areas' lines (as many as SetAreas made, extra ones ignored) and the axes' ranges.
    virtual void ShowAreas(const QList<TStackedArea> &Areas, double MinX, double MaxX, double MinY, double MaxY) = 0;
    virtual bool LegendVisible() const = 0;
    virtual void SetLegendVisible(bool Value) = 0;
};

// Oracle information's DB cache size advice: the estimated physical reads by cache size, and the
// current size as a line across them. A click on a legend entry shows or hides its series.
class TAdviceChart
{
public:
    virtual ~TAdviceChart() = default;
    virtual QWidget *View() const = 0;
    virtual QChart *Chart() const = 0;
    virtual QLineSeries *Advice() const = 0;
    virtual QLineSeries *Current() const = 0;
    virtual QValueAxis *CacheSizeAxis() const = 0;
    virtual QValueAxis *PhysicalReadsAxis() const = 0;
    // The advice's points (size, reads); a CurrentSize above 0 draws the current size from the
    // first point's reads to the last's; the axes span every point of both.
    virtual void ShowAdvice(const QList<QPointF> &Points, double CurrentSize) = 0;
};

// A new chart on Parent; nullptr, with *Error saying why, when the charts module cannot be loaded.
std::unique_ptr<TAreaChart> CreateAreaChart(QWidget *Parent, QString *Error);
std::unique_ptr<TAdviceChart> CreateAdviceChart(QWidget *Parent, QString *Error);
