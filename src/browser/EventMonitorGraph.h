#pragma once

#include "browser/EventMonitorSeries.h"
#include "core/BasicForms.h"

#include <QStringList>

#include <memory>
#include <vector>

class QChart;
class TAreaChart;

// One chart of the event monitor: a stacked area per event over the last 60 samples. Qt Charts
// has no stacked areas, so each area's lower line is the sum of the series before it, worked
// out again at each sample. Where the charts module cannot be loaded, a note says so in the
// chart's place and the samples are still kept.
class TfreEventMonitorGraph : public TfreBasic
{
    Q_OBJECT
public:
    explicit TfreEventMonitorGraph(QWidget *AOwner = nullptr);
    ~TfreEventMonitorGraph() override;

    void SetTitle(const QString &Title);
    // A new series per name of List, in order; the sample counter starts again at 0.
    void CreateSeries(const QStringList &List, bool Incremental);
    // The sample of the first series titled SerieName; nothing when there is none.
    void AddValueToSerie(const QString &SerieName, double Value);
    // The next sample; the chart shows the samples so far.
    void Next();

    int Count() const { return FCount; }
    int SeriesCount() const { return int(FSeries.size()); }
    const TBrenvoSeries &Series(int Index) const { return *FSeries.at(size_t(Index)); }
    bool LegendVisible() const;
    void SetLegendVisible(bool Value);

    // The Qt Charts chart; nullptr without the charts module.
    QChart *Chart() const;
    QWidget *chtMonitor = nullptr; // child: the chart's view, or the note in its place

private:
    void UpdateChart();

    std::unique_ptr<TAreaChart> FChart;
    bool FLegendVisible = true;
    int FCount = 0;
    std::vector<std::unique_ptr<TBrenvoSeries>> FSeries;
};
