#include "TestRegistry.h"

#include "MonitorActionsFixture.h"

namespace
{

const QList<TActionCase> &EventMonitorCases()
{
    static const QList<TActionCase> cases{
        // The choice of events opens (and is cancelled).
        {"Event monitor/acAddEvents", {Shows("frmSelectEventsDialog")}},
        {"Event monitor/acShowLegend", {Becomes("legend shown", false)}},
    };
    return cases;
}

} // namespace

class tst_EventMonitorActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_event_monitor_action_has_its_effect_data();
    void every_enabled_event_monitor_action_has_its_effect();
};

void tst_EventMonitorActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_EventMonitorActions::every_enabled_event_monitor_action_has_its_effect_data()
{
    MonitorActionRows("TModuleEventMonitor");
}

void tst_EventMonitorActions::every_enabled_event_monitor_action_has_its_effect()
{
    CheckMonitorActionRow("TModuleEventMonitor", EventMonitorCases());
}

BRENVO_TEST(tst_EventMonitorActions)
#include "tst_EventMonitorActions.moc"
