#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser window's own actions and the table frame's, its Data page aside.
class tst_SchemaBrowserActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &Page) {
        return Tab == QLatin1String("Window") ||
               (Tab == QLatin1String("Tables") && Page != QLatin1String("Data"));
    });
}

void tst_SchemaBrowserActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserActions)
#include "tst_SchemaBrowserActions.moc"
