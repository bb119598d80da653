#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's index types frame.
class tst_SchemaBrowserIndexTypeActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserIndexTypeActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserIndexTypeActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Index types"); });
}

void tst_SchemaBrowserIndexTypeActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserIndexTypeActions)
#include "tst_SchemaBrowserIndexTypeActions.moc"
