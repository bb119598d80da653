#include "TestRegistry.h"

#include "WindowActionsFixture.h"

// The SQL editor window's own actions: files, editing, running and its tools.
class tst_SqlEditorActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_sql_editor_action_has_its_effect_data();
    void every_enabled_sql_editor_action_has_its_effect();
    void describe_on_a_column_name_is_an_error_not_the_window();
};

void tst_SqlEditorActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SqlEditorActions::every_enabled_sql_editor_action_has_its_effect_data()
{
    SqlEditorActionRows([](const QString &Key) { return !IsSqlResultAction(Key); });
}

void tst_SqlEditorActions::every_enabled_sql_editor_action_has_its_effect()
{
    CheckSqlEditorActionRow();
}

// The caret on a column name names no object: describe says so in an error box, which a row
// expecting the describe window must not take for it.
void tst_SqlEditorActions::describe_on_a_column_name_is_an_error_not_the_window()
{
    TActionsFixture f;
    f.Text->setCursorPosition(0, 16);
    const QString fault = CheckActionEffects(f, f.Editor->acDescribe, {Shows("frmDescribeDialog")});
    QVERIFY2(fault.startsWith(QLatin1String("unexpected error")), qPrintable(fault));
    QVERIFY2(fault.contains(QLatin1String("Unable to describe")), qPrintable(fault));
}

BRENVO_TEST(tst_SqlEditorActions)
#include "tst_SqlEditorActions.moc"
