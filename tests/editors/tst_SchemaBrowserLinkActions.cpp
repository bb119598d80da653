#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's database link and directory frames.
class tst_SchemaBrowserLinkActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserLinkActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserLinkActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("DB links") || Tab == QLatin1String("Directories"); });
}

void tst_SchemaBrowserLinkActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserLinkActions)
#include "tst_SchemaBrowserLinkActions.moc"
