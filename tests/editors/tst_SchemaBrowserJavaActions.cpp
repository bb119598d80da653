#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's java frame.
class tst_SchemaBrowserJavaActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserJavaActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserJavaActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Java"); });
}

void tst_SchemaBrowserJavaActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserJavaActions)
#include "tst_SchemaBrowserJavaActions.moc"
