#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's outlines frame.
class tst_SchemaBrowserOutlineActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserOutlineActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserOutlineActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Outlines"); });
}

void tst_SchemaBrowserOutlineActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserOutlineActions)
#include "tst_SchemaBrowserOutlineActions.moc"
