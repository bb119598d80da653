#pragma once

#include "core/ModulePanel.h"

#include <QStringList>

class QAction;
class QTabWidget;
class QToolBar;
class TActionList;
class TfreEventMonitorGraph;
class TMonitorTimer;

// "Event monitor": samples the instance's wait events once a second and charts the chosen ones
// over the last 60 samples (waits, timeouts and time waited as increases, the average wait as
// it stands).
class TfrePanelEventMonitor : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfrePanelEventMonitor(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelEventMonitor() override;

    QString GetPanelModuleName() const override { return QStringLiteral("Event monitor"); }

    const QStringList &Monitors() const { return FMonitors; }
    TMonitorTimer *Timer() const { return tmrMonitor; }
    // One sample of the monitored events (a timer tick).
    void Sample();

    QToolBar *tbrMonitor = nullptr;
    TActionList *alMonitor = nullptr;
    QAction *acAddEvents = nullptr;
    QAction *acShowLegend = nullptr;
    QTabWidget *pcMain = nullptr;
    TfreEventMonitorGraph *emhTotalWaits = nullptr;
    TfreEventMonitorGraph *emhTotalTimeOuts = nullptr;
    TfreEventMonitorGraph *emhTimeWaited = nullptr;
    TfreEventMonitorGraph *emhAverageWait = nullptr;
    TMonitorTimer *tmrMonitor = nullptr;

private:
    void acAddEventsExecute();
    void acShowLegendExecute();
    void TimerTick();

    QStringList FMonitors;
};

void RegisterEventMonitorPanel();
