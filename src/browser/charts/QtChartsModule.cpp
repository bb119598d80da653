// The charts module: the program's charts on Qt Charts, loaded by CreateAreaChart and
// CreateAdviceChart when the first chart is made.

#include "browser/ChartModule.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>

namespace
{

class TQtAreaChart final : public TAreaChart
{
public:
    explicit TQtAreaChart(QWidget *Parent)
    {
        FChart = new QChart();
        FChart->setBackgroundRoundness(0);
        FChart->legend()->setAlignment(Qt::AlignRight);
        FView = new QChartView(FChart, Parent);
        FView->setRenderHint(QPainter::Antialiasing);
        FView->setRubberBand(QChartView::NoRubberBand);
        // The axes are made once; each sample only sets their ranges.
        FAxisX = new QValueAxis(FChart);
        FAxisX->setLabelFormat(QStringLiteral("%d"));
        FAxisY = new QValueAxis(FChart);
        FAxisY->setLabelFormat(QStringLiteral("%g"));
        FChart->addAxis(FAxisX, Qt::AlignBottom);
        FChart->addAxis(FAxisY, Qt::AlignLeft);
        FAxisX->setRange(0, 1);
        FAxisY->setRange(0, 1);
    }

    QWidget *View() const override { return FView; }
    QChart *Chart() const override { return FChart; }
    void SetTitle(const QString &Title) override { FChart->setTitle(Title); }

    void SetAreas(const QStringList &Names, const QList<QColor> &Colors) override
    {
        FChart->removeAllSeries();
        FAreas.clear();
        for (int i = 0; i < Names.size(); ++i) {
            auto *upper = new QLineSeries();
            auto *lower = new QLineSeries();
            auto *area = new QAreaSeries(upper, lower);
            upper->setParent(area);
            lower->setParent(area);
            area->setName(Names.at(i));
            const QColor color = Colors.value(i);
            area->setColor(color);
            area->setBorderColor(color.darker(130));
            FChart->addSeries(area);
            area->attachAxis(FAxisX);
            area->attachAxis(FAxisY);
            FAreas.append(area);
        }
    }

    void ShowAreas(const QList<TStackedArea> &Areas, double MinX, double MaxX, double MinY, double MaxY) override
    {
        for (int i = 0; i < Areas.size() && i < FAreas.size(); ++i) {
            FAreas[i]->upperSeries()->replace(Areas[i].Upper);
            FAreas[i]->lowerSeries()->replace(Areas[i].Lower);
        }
        FAxisX->setRange(MinX, MaxX);
        FAxisY->setRange(MinY, MaxY);
    }

    bool LegendVisible() const override { return FChart->legend()->isVisible(); }
    void SetLegendVisible(bool Value) override { FChart->legend()->setVisible(Value); }

private:
    QChart *FChart = nullptr;     // owned by the view
    QChartView *FView = nullptr;  // owned by its parent
    QValueAxis *FAxisX = nullptr; // owned by the chart
    QValueAxis *FAxisY = nullptr; // owned by the chart
    QList<QAreaSeries *> FAreas;  // owned by the chart
};

class TQtAdviceChart final : public TAdviceChart
{
public:
    explicit TQtAdviceChart(QWidget *Parent)
    {
        FChart = new QChart;
        FChart->setObjectName(QStringLiteral("chtDBCacheAdvice"));
        FChart->setTitle(QStringLiteral("DB cache size advice"));
        FChart->legend()->setAlignment(Qt::AlignBottom);
        FAdvice = new QLineSeries(FChart);
        FAdvice->setObjectName(QStringLiteral("srsAdvice"));
        FAdvice->setName(QStringLiteral("Advice"));
        FCurrent = new QLineSeries(FChart);
        FCurrent->setObjectName(QStringLiteral("srsCurrent"));
        FCurrent->setName(QStringLiteral("Current"));
        FCurrent->setPointsVisible(true);
        FCurrent->setMarkerSize(16);
        QColor marker(Qt::red);
        marker.setAlpha(110);
        FCurrent->setColor(marker);
        FChart->addSeries(FAdvice);
        FChart->addSeries(FCurrent);
        // The axes are attached once; each load sets their ranges.
        FCacheSize = new QValueAxis(FChart);
        FCacheSize->setObjectName(QStringLiteral("axsCacheSize"));
        FCacheSize->setTitleText(QStringLiteral("Cache size"));
        FPhysicalReads = new QValueAxis(FChart);
        FPhysicalReads->setObjectName(QStringLiteral("axsPhysicalReads"));
        FPhysicalReads->setTitleText(QStringLiteral("Physical reads"));
        FChart->addAxis(FCacheSize, Qt::AlignBottom);
        FChart->addAxis(FPhysicalReads, Qt::AlignLeft);
        for (QLineSeries *series : {FAdvice, FCurrent}) {
            series->attachAxis(FCacheSize);
            series->attachAxis(FPhysicalReads);
        }
        // A click on a legend entry shows or hides its series, as a check box does.
        for (QLegendMarker *legendMarker : FChart->legend()->markers()) {
            QObject::connect(legendMarker, &QLegendMarker::clicked, FChart, [legendMarker] {
                legendMarker->series()->setVisible(!legendMarker->series()->isVisible());
                legendMarker->setVisible(true);
                QFont font = legendMarker->font();
                font.setStrikeOut(!legendMarker->series()->isVisible());
                legendMarker->setFont(font);
            });
        }
        FView = new QChartView(FChart, Parent);
        FView->setObjectName(QStringLiteral("chvDBCacheAdvice"));
        FView->setRenderHint(QPainter::Antialiasing);
    }

    QWidget *View() const override { return FView; }
    QChart *Chart() const override { return FChart; }
    QLineSeries *Advice() const override { return FAdvice; }
    QLineSeries *Current() const override { return FCurrent; }
    QValueAxis *CacheSizeAxis() const override { return FCacheSize; }
    QValueAxis *PhysicalReadsAxis() const override { return FPhysicalReads; }

    void ShowAdvice(const QList<QPointF> &Points, double CurrentSize) override
    {
        FAdvice->replace(Points);
        FCurrent->clear();
        if (CurrentSize > 0 && !Points.isEmpty()) {
            FCurrent->append(CurrentSize, Points.first().y());
            FCurrent->append(CurrentSize, Points.last().y());
        }
        // The axes span every point of both series.
        double minX = 0;
        double maxX = 1;
        double minY = 0;
        double maxY = 1;
        bool first = true;
        for (QLineSeries *series : {FAdvice, FCurrent}) {
            for (const QPointF &p : series->points()) {
                minX = first ? p.x() : std::min(minX, p.x());
                maxX = first ? p.x() : std::max(maxX, p.x());
                minY = first ? p.y() : std::min(minY, p.y());
                maxY = first ? p.y() : std::max(maxY, p.y());
                first = false;
            }
        }
        if (maxX <= minX) {
            maxX = minX + 1;
        }
        if (maxY <= minY) {
            maxY = minY + 1;
        }
        FCacheSize->setRange(minX, maxX);
        FPhysicalReads->setRange(minY, maxY);
    }

private:
    QChart *FChart = nullptr;
    QChartView *FView = nullptr;
    QLineSeries *FAdvice = nullptr;
    QLineSeries *FCurrent = nullptr;
    QValueAxis *FCacheSize = nullptr;
    QValueAxis *FPhysicalReads = nullptr;
};

} // namespace

extern "C" Q_DECL_EXPORT TAreaChart *BrenvoChartsCreateAreaChart(QWidget *Parent)
{
    return new TQtAreaChart(Parent);
}

extern "C" Q_DECL_EXPORT TAdviceChart *BrenvoChartsCreateAdviceChart(QWidget *Parent)
{
    return new TQtAdviceChart(Parent);
}
