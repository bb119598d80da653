#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's dimensions frame.
class tst_SchemaBrowserDimensionActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserDimensionActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserDimensionActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Dimensions"); });
}

void tst_SchemaBrowserDimensionActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserDimensionActions)
#include "tst_SchemaBrowserDimensionActions.moc"
