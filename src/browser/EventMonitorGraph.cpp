#include "browser/EventMonitorGraph.h"

#include <QAreaSeries>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfreEventMonitorGraph::TfreEventMonitorGraph(QWidget *AOwner)
    : TfreBasic(AOwner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FChart = new QChart();
    FChart->setBackgroundRoundness(0);
    FChart->legend()->setAlignment(Qt::AlignRight);
    chtMonitor = new QChartView(FChart, this);
    chtMonitor->setObjectName(QStringLiteral("chtMonitor"));
    chtMonitor->setRenderHint(QPainter::Antialiasing);
    chtMonitor->setRubberBand(QChartView::NoRubberBand);
    layout->addWidget(chtMonitor);
    // The axes are made once; each sample only sets their ranges.
    FAxisX = new QValueAxis(FChart);
    FAxisX->setLabelFormat(QStringLiteral("%d"));
    FAxisY = new QValueAxis(FChart);
    FAxisY->setLabelFormat(QStringLiteral("%g"));
    FChart->addAxis(FAxisX, Qt::AlignBottom);
    FChart->addAxis(FAxisY, Qt::AlignLeft);
    FAxisX->setRange(0, TBrenvoSeries::MaxPoints - 1);
    FAxisY->setRange(0, 1);
}

TfreEventMonitorGraph::~TfreEventMonitorGraph() = default;

void TfreEventMonitorGraph::SetTitle(const QString &Title)
{
    FChart->setTitle(Title);
}

void TfreEventMonitorGraph::CreateSeries(const QStringList &List, bool Incremental)
{
    FChart->removeAllSeries();
    FAreas.clear();
    FSeries.clear();
    for (int i = 0; i < List.size(); ++i) {
        FSeries.push_back(
            std::make_unique<TBrenvoSeries>(List.at(i), Incremental, EventMonitorSeriesColor(i)));
        auto *upper = new QLineSeries();
        auto *lower = new QLineSeries();
        auto *area = new QAreaSeries(upper, lower);
        upper->setParent(area);
        lower->setParent(area);
        area->setName(List.at(i));
        const QColor color = EventMonitorSeriesColor(i);
        area->setColor(color);
        area->setBorderColor(color.darker(130));
        FChart->addSeries(area);
        area->attachAxis(FAxisX);
        area->attachAxis(FAxisY);
        FAreas.append(area);
    }
    FCount = 0;
    UpdateChart();
}

void TfreEventMonitorGraph::AddValueToSerie(const QString &SerieName, double Value)
{
    for (const auto &s : FSeries) {
        if (s->Title() == SerieName) {
            s->AddValue(FCount, Value);
            return;
        }
    }
}

void TfreEventMonitorGraph::Next()
{
    ++FCount;
    UpdateChart();
}

void TfreEventMonitorGraph::UpdateChart()
{
    std::vector<const TBrenvoSeries *> series;
    for (const auto &s : FSeries) {
        series.push_back(s.get());
    }
    const QList<TStackedArea> areas = StackSeries(series);
    double minX = std::max(0, FCount - TBrenvoSeries::MaxPoints);
    double maxX = std::max(double(TBrenvoSeries::MaxPoints - 1), minX + 1);
    double minY = 0;
    double maxY = 0;
    bool any = false;
    for (int i = 0; i < areas.size() && i < FAreas.size(); ++i) {
        FAreas[i]->upperSeries()->replace(areas[i].Upper);
        FAreas[i]->lowerSeries()->replace(areas[i].Lower);
        for (const QList<QPointF> *line : {&areas[i].Upper, &areas[i].Lower}) {
            for (const QPointF &p : *line) {
                minX = any ? std::min(minX, p.x()) : p.x();
                any = true;
                minY = std::min(minY, p.y());
                maxY = std::max(maxY, p.y());
            }
        }
    }
    if (any) {
        maxX = std::max(maxX, minX + TBrenvoSeries::MaxPoints - 1);
    }
    FAxisX->setRange(minX, maxX);
    FAxisY->setRange(minY, maxY > minY ? maxY : minY + 1);
}

bool TfreEventMonitorGraph::LegendVisible() const
{
    return FChart->legend()->isVisible();
}

void TfreEventMonitorGraph::SetLegendVisible(bool Value)
{
    FChart->legend()->setVisible(Value);
}
