#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's libraries frame.
class tst_SchemaBrowserLibraryActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserLibraryActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserLibraryActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Libraries"); });
}

void tst_SchemaBrowserLibraryActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserLibraryActions)
#include "tst_SchemaBrowserLibraryActions.moc"
