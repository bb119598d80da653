#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's trigger, index and constraint frames.
class tst_SchemaBrowserKeyActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserKeyActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserKeyActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) {
        return Tab == QLatin1String("Triggers") || Tab == QLatin1String("Indexes") ||
               Tab == QLatin1String("Constraints");
    });
}

void tst_SchemaBrowserKeyActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserKeyActions)
#include "tst_SchemaBrowserKeyActions.moc"
