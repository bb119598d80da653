#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's user, role, profile and rollback segment frames.
class tst_SchemaBrowserUserRoleActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserUserRoleActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserUserRoleActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) {
        return Tab == QLatin1String("Users") || Tab == QLatin1String("Roles")
               || Tab == QLatin1String("Profiles") || Tab == QLatin1String("Rollback segments");
    });
}

void tst_SchemaBrowserUserRoleActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserUserRoleActions)
#include "tst_SchemaBrowserUserRoleActions.moc"
