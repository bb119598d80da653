#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The actions of the SQL editor window's result pages: the grid of the query's rows and the
// explain plan.
class tst_SqlEditorResultActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_result_page_action_has_its_effect_data();
    void every_enabled_result_page_action_has_its_effect();
};

void tst_SqlEditorResultActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SqlEditorResultActions::every_enabled_result_page_action_has_its_effect_data()
{
    SqlEditorActionRows([](const QString &Key) { return IsSqlResultAction(Key); });
}

void tst_SqlEditorResultActions::every_enabled_result_page_action_has_its_effect()
{
    CheckSqlEditorActionRow();
}

BRENVO_TEST(tst_SqlEditorResultActions)
#include "tst_SqlEditorResultActions.moc"
