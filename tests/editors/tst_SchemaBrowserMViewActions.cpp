#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's materialized view and materialized view log frames.
class tst_SchemaBrowserMViewActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserMViewActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserMViewActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) {
        return Tab == QLatin1String("Materialized views") ||
               Tab == QLatin1String("Materialized view logs");
    });
}

void tst_SchemaBrowserMViewActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserMViewActions)
#include "tst_SchemaBrowserMViewActions.moc"
