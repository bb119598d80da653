#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's type, procedure and operator frames.
class tst_SchemaBrowserCodeActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserCodeActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserCodeActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) {
        return Tab == QLatin1String("Types") || Tab == QLatin1String("Procs") ||
               Tab == QLatin1String("Operators");
    });
}

void tst_SchemaBrowserCodeActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserCodeActions)
#include "tst_SchemaBrowserCodeActions.moc"
