#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's clusters frame.
class tst_SchemaBrowserClusterActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserClusterActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserClusterActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Clusters"); });
}

void tst_SchemaBrowserClusterActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserClusterActions)
#include "tst_SchemaBrowserClusterActions.moc"
