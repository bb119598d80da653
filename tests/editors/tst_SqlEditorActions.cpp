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
    void add_to_project_waits_for_a_saved_file_and_adds_it_once();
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

void tst_SqlEditorActions::add_to_project_waits_for_a_saved_file_and_adds_it_once()
{
    TActionsFixture f;
    QVERIFY(!f.Editor->acAddToProject->isEnabled());
    const QString action = QStringLiteral("SQL editor/acAddToProject");
    CHECK_ACTION_ROW(CheckActionCase(f, action, *FindActionCase(SqlEditorCases(), action)));
    QVERIFY(!f.Editor->acAddToProject->isEnabled()); // listed now
    auto *projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
    QVERIFY(projects);
    auto *file = dynamic_cast<TProjectFile *>(projects->GetItem(0));
    QVERIFY(file);
    QCOMPARE(file->FileType(), ftSQL);
    QCOMPARE(file->FileName, f.Frame->FileName());
}

BRENVO_TEST(tst_SqlEditorActions)
#include "tst_SqlEditorActions.moc"
