#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The actions of the schema browser's Scheduler tab, on a job of the schema.
class tst_SchemaBrowserSchedulerActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserSchedulerActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserSchedulerActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &Page) {
        Q_UNUSED(Page);
        return Tab == QLatin1String("Scheduler");
    });
}

void tst_SchemaBrowserSchedulerActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserSchedulerActions)
#include "tst_SchemaBrowserSchedulerActions.moc"
