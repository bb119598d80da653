#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's DBMS_JOB jobs frame.
class tst_SchemaBrowserJobActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserJobActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserJobActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Jobs"); });
}

void tst_SchemaBrowserJobActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserJobActions)
#include "tst_SchemaBrowserJobActions.moc"
