#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The schema browser's synonym frame, with the frame of the synonym's table inside it.
class tst_SchemaBrowserSynonymActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_browser_action_has_its_effect_data();
    void every_enabled_browser_action_has_its_effect();
};

void tst_SchemaBrowserSynonymActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SchemaBrowserSynonymActions::every_enabled_browser_action_has_its_effect_data()
{
    BrowserActionRows(
        [](const QString &Tab, const QString &) { return Tab == QLatin1String("Synonyms"); });
}

void tst_SchemaBrowserSynonymActions::every_enabled_browser_action_has_its_effect()
{
    CheckBrowserActionRow();
}

BRENVO_TEST(tst_SchemaBrowserSynonymActions)
#include "tst_SchemaBrowserSynonymActions.moc"
