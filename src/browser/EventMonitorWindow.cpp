#include "browser/EventMonitorWindow.h"

#include "browser/BrowserFamily.h"
#include "browser/EventMonitorEventsDialog.h"
#include "browser/EventMonitorGraph.h"
#include "browser/SessionManagerTimer.h"
#include "core/Application.h"
#include "core/DialogManager.h"
#include "core/ModuleManager.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/DynViewQueries.h"
#include "oracle/OracleManager.h"

#include <QAction>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

#include <memory>

TfrePanelEventMonitor::TfrePanelEventMonitor(QWidget *owner, TBrenvoModule *module)
    : TfreBasicConnectedModulePanel(owner, module)
{
    setObjectName(QStringLiteral("frePanelEventMonitor"));
    tmrMonitor = new TMonitorTimer(this);
    tmrMonitor->setObjectName(QStringLiteral("tmrMonitor"));
    tmrMonitor->SetInterval(1000);
    tmrMonitor->OnTimer = [this] { TimerTick(); };

    alMonitor = new TActionList(this);
    alMonitor->setObjectName(QStringLiteral("alMonitor"));
    acAddEvents = new QAction(QStringLiteral("Add events ..."), this);
    acAddEvents->setObjectName(QStringLiteral("acAddEvents"));
    acAddEvents->setToolTip(QStringLiteral("Add events to monitor"));
    alMonitor->AddAction(acAddEvents);
    acShowLegend = new QAction(QStringLiteral("Show legend"), this);
    acShowLegend->setObjectName(QStringLiteral("acShowLegend"));
    acShowLegend->setToolTip(QStringLiteral("Show/Hide the chart legend"));
    acShowLegend->setCheckable(true);
    acShowLegend->setChecked(true);
    alMonitor->AddAction(acShowLegend);
    connect(acAddEvents, &QAction::triggered, this, [this] { acAddEventsExecute(); });
    connect(acShowLegend, &QAction::triggered, this, [this] { acShowLegendExecute(); });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tbrMonitor = new QToolBar(this);
    tbrMonitor->setObjectName(QStringLiteral("tbrMonitor"));
    tbrMonitor->addAction(acAddEvents);
    tbrMonitor->addAction(acShowLegend);
    layout->addWidget(tbrMonitor);
    pcMain = new QTabWidget(this);
    pcMain->setObjectName(QStringLiteral("pcMain"));
    const auto page = [this](const char *Name, const QString &Caption) {
        auto *graph = new TfreEventMonitorGraph(pcMain);
        graph->setObjectName(QString::fromLatin1(Name));
        graph->SetTitle(Caption);
        pcMain->addTab(graph, Caption);
        return graph;
    };
    emhTotalWaits = page("emhTotalWaits", QStringLiteral("Total waits"));
    emhTotalTimeOuts = page("emhTotalTimeOuts", QStringLiteral("Total timeouts"));
    emhTimeWaited = page("emhTimeWaited", QStringLiteral("Time waited"));
    emhAverageWait = page("emhAverageWait", QStringLiteral("Average wait"));
    layout->addWidget(pcMain, 1);
    StyleComponents();
}

TfrePanelEventMonitor::~TfrePanelEventMonitor()
{
    SetDestroying();
    tmrMonitor->SetEnabled(false);
    tmrMonitor->OnTimer = nullptr;
}

void TfrePanelEventMonitor::acAddEventsExecute()
{
    tmrMonitor->SetEnabled(false);
    try {
        TfrmSelectEventsDialog dialog(this);
        dialog.SetConnection(ConnID(), &FMonitors);
        if (TDialogManager::ExecModal(&dialog) == QDialog::Accepted) {
            FMonitors.sort();
            emhTotalWaits->CreateSeries(FMonitors, true);
            emhTotalTimeOuts->CreateSeries(FMonitors, true);
            emhTimeWaited->CreateSeries(FMonitors, true);
            emhAverageWait->CreateSeries(FMonitors, false);
        }
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
    // A cancelled choice resumes the sampling of the events chosen before.
    tmrMonitor->SetEnabled(!FMonitors.isEmpty());
}

void TfrePanelEventMonitor::acShowLegendExecute()
{
    const bool visible = !emhTotalWaits->LegendVisible();
    for (TfreEventMonitorGraph *g : {emhTotalWaits, emhTotalTimeOuts, emhTimeWaited, emhAverageWait}) {
        g->SetLegendVisible(visible);
    }
    acShowLegend->setChecked(emhTotalWaits->LegendVisible());
}

void TfrePanelEventMonitor::TimerTick()
{
    // The connection's session is busy with another window's statement: this sample is skipped.
    TOracleManager *manager = TOracleManager::Instance();
    if (IsDestroying() || !manager || manager->CallRunningOn(ConnID())) {
        return;
    }
    try {
        Sample();
    } catch (const std::exception &e) {
        DisplayErrorMessage(this, e);
    }
}

void TfrePanelEventMonitor::Sample()
{
    {
        std::unique_ptr<TBrenvoDataset> ds = BrowserOpenQuery(
            this, ConnID(), QString(), QString(), TSQLQuerySystemEvents::Class());
        while (!ds->Eof()) {
            const QString event = BrowserFieldText(*ds, QStringLiteral("EVENT"));
            if (FMonitors.contains(event)) {
                const auto value = [&](const char *Field) {
                    TOraField *f = ds->FindField(QString::fromLatin1(Field));
                    return f && !f->IsNull() ? f->AsFloat() : 0.0;
                };
                emhTotalWaits->AddValueToSerie(event, value("TOTAL_WAITS"));
                emhTotalTimeOuts->AddValueToSerie(event, value("TOTAL_TIMEOUTS"));
                emhTimeWaited->AddValueToSerie(event, value("TIME_WAITED"));
                emhAverageWait->AddValueToSerie(event, value("AVERAGE_WAIT"));
            }
            ds->Next();
        }
    }
    for (TfreEventMonitorGraph *g : {emhTotalWaits, emhTotalTimeOuts, emhTimeWaited, emhAverageWait}) {
        g->Next();
    }
}

void RegisterEventMonitorPanel()
{
    RegisterModulePanelClass(PanelClassOf<TfrePanelEventMonitor>());
}
