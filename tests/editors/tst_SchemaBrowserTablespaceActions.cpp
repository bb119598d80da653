#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's tablespace frame.
class tst_SchemaBrowserTablespaceActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserTablespaceActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserTablespaceActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Tablespaces"); });
}

void tst_SchemaBrowserTablespaceActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserTablespaceActions)
#include "tst_SchemaBrowserTablespaceActions.moc"
