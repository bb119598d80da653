#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's recycle-bin frame.
class tst_SchemaBrowserRecycleBinActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserRecycleBinActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserRecycleBinActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows([](const QString &Tab, const QString &) { return Tab == QLatin1String("Recyclebin"); });
}

void tst_SchemaBrowserRecycleBinActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserRecycleBinActions)
#include "tst_SchemaBrowserRecycleBinActions.moc"
