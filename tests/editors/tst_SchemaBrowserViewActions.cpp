#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's view frame, its Data page aside, and its sequence frame.
class tst_SchemaBrowserViewActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserViewActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserViewActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &Page) {
        return (Tab == QLatin1String("Views") && Page != QLatin1String("Data")) ||
               Tab == QLatin1String("Sequences");
    });
}

void tst_SchemaBrowserViewActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserViewActions)
#include "tst_SchemaBrowserViewActions.moc"
