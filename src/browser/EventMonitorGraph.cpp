#include "browser/EventMonitorGraph.h"

#include "browser/ChartModule.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

TfreEventMonitorGraph::TfreEventMonitorGraph(QWidget *AOwner)
    : TfreBasic(AOwner)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    QString error;
    FChart = CreateAreaChart(this, &error);
    if (FChart) {
        chtMonitor = FChart->View();
        FChart->ShowAreas({}, 0, TBrenvoSeries::MaxPoints - 1, 0, 1);
    } else {
        auto *note = new QLabel(error, this);
        note->setWordWrap(true);
        chtMonitor = note;
    }
    chtMonitor->setObjectName(QStringLiteral("chtMonitor"));
    layout->addWidget(chtMonitor);
}

TfreEventMonitorGraph::~TfreEventMonitorGraph() = default;

QChart *TfreEventMonitorGraph::Chart() const
{
    return FChart ? FChart->Chart() : nullptr;
}

void TfreEventMonitorGraph::SetTitle(const QString &Title)
{
    if (FChart) {
        FChart->SetTitle(Title);
    }
}

void TfreEventMonitorGraph::CreateSeries(const QStringList &List, bool Incremental)
{
    FSeries.clear();
    QList<QColor> colors;
    for (int i = 0; i < List.size(); ++i) {
        FSeries.push_back(std::make_unique<TBrenvoSeries>(List.at(i), Incremental, EventMonitorSeriesColor(i)));
        colors.append(EventMonitorSeriesColor(i));
    }
    if (FChart) {
        FChart->SetAreas(List, colors);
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
    if (!FChart) {
        return;
    }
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
    for (int i = 0; i < areas.size() && i < int(FSeries.size()); ++i) {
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
    FChart->ShowAreas(areas, minX, maxX, minY, maxY > minY ? maxY : minY + 1);
}

bool TfreEventMonitorGraph::LegendVisible() const
{
    return FChart ? FChart->LegendVisible() : FLegendVisible;
}

void TfreEventMonitorGraph::SetLegendVisible(bool Value)
{
    FLegendVisible = Value;
    if (FChart) {
        FChart->SetLegendVisible(Value);
    }
}
