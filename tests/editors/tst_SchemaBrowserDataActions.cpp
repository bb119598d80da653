#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's Data pages: the rows of a table and of a view.
class tst_SchemaBrowserDataActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserDataActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserDataActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &Page) {
        return (Tab == QLatin1String("Tables") || Tab == QLatin1String("Views")) &&
               Page == QLatin1String("Data");
    });
}

void tst_SchemaBrowserDataActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserDataActions)
#include "tst_SchemaBrowserDataActions.moc"
