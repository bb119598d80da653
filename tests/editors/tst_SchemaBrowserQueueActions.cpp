#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's queue frame.
class tst_SchemaBrowserQueueActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserQueueActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserQueueActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Queues"); });
}

void tst_SchemaBrowserQueueActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserQueueActions)
#include "tst_SchemaBrowserQueueActions.moc"
