#include "TestRegistry.h"

#include "WindowActionsFixture.h"

namespace
{

// The window's keys, pressed while the SQL editor's text has the focus. Each runs its action,
// also where the editor's own key map holds the key (Ctrl+Shift+T copies the line there, Ctrl+U
// lowers the case, Ctrl+L cuts the line, Ctrl+W, Ctrl+E ...).
const QList<TWindowKey> &SqlEditorKeys()
{
    static const QList<TWindowKey> keys{
        {"Ctrl+N", "SQL editor/acNewFile"},
        {"Ctrl+F1", "SQL editor/acOracleHelp"},
        {"Ctrl+O", "SQL editor/acOpenFile"},
        {"Ctrl+Shift+O", "SQL editor/acOpenLRU"},
        {"Ctrl+S", "SQL editor/acSaveFile"},
        {"F12", "SQL editor/acSaveFileAs"},
        {"Shift+F4", "SQL editor/acCloseCurrentFile"},
        {"Ctrl+Shift+S", "SQL editor/acSaveAllFiles"},
        {"Ctrl+F", "SQL editor/acFind"},
        {"Ctrl+R", "SQL editor/acReplace"},
        {"Ctrl+G", "SQL editor/acGotoLine"},
        {"Ctrl+X", "SQL editor/acCut"},
        {"Shift+Del", "SQL editor/acCut"},
        {"Ctrl+C", "SQL editor/acCopy"},
        {"Ctrl+Ins", "SQL editor/acCopy"},
        {"Ctrl+V", "SQL editor/acPaste"},
        {"Shift+Ins", "SQL editor/acPaste"},
        {"Ctrl+A", "SQL editor/acSelectAll"},
        {"Ctrl+Shift+C", "SQL editor/acCommentSelectedText"},
        {"Ctrl+Return", "SQL editor/acRun"},
        {"Ctrl+Enter", "SQL editor/acRun"},
        {"F9", "SQL editor/acRunScript"},
        {"Ctrl+Shift+F9", "SQL editor/actRunScriptInSQLplus"},
        {"F5", "SQL editor/acRefresh"},
        {"Ctrl+H", "SQL editor/acRunHistory"},
        {"Ctrl+E", "SQL editor/acExplainPlan"},
        {"Ctrl+P", "SQL editor/acPrint"},
        {"Ctrl+Alt+E", "SQL editor/acDataExport"},
        {"Ctrl+J", "SQL editor/acAutoComplete"},
        {"Ctrl+Shift+T", "SQL editor/acShowColumns"},
        {"Ctrl+Alt+M", "SQL editor/acMakeCode"},
        {"Ctrl+Alt+S", "SQL editor/acStripCode"},
        {"Ctrl+U", "SQL editor/acUpperCase"},
        {"Ctrl+L", "SQL editor/acLowerCase"},
        {"Ctrl+I", "SQL editor/acInitCaps"},
        {"Ctrl+Shift+I", "SQL editor/acIndent"},
        {"Ctrl+Shift+U", "SQL editor/acUnindent"},
        {"Ctrl+Shift+B", "SQL editor/acSplit"},
        {"Ctrl+Shift+M", "SQL editor/acMerge"},
        {"Ctrl+Shift+F", "SQL editor/acFormatText"},
        {"Ctrl+Shift+E", "SQL editor/acStripComment"},
        {"Ctrl+Shift+R", "SQL editor/acFormatSQL"},
        {"Ctrl+Alt+B", "SQL editor/acColumnBlocks"},
        {"Ctrl+Alt+F", "SQL editor/acFillBlock"},
        {"Ctrl+Shift+A", "SQL editor/acShowSpecialChar"},
        {"Ctrl+W", "SQL editor/acWrapText"},
        {"Alt+Right", "SQL editor/acNext"},
        {"Alt+Left", "SQL editor/acPrev"},
        {"Ctrl+Shift+V", "SQL editor/acPasteNew"},
        {"Ctrl+Space", "SQL editor/acCompletionProposal"},
        {"Ctrl+Alt+Space", "SQL editor/acParamsProposal"},
        {"F4", "SQL editor/acDescribe"},
        {"Alt+Return", "SQL editor/acDescribe"},
    };
    return keys;
}

} // namespace

// The SQL editor window's keys, pressed in its text.
class tst_SqlEditorKeys : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void window_keys_reach_their_actions_from_the_editor_data();
    void window_keys_reach_their_actions_from_the_editor();
    void every_window_key_is_in_the_key_table();
    void unbuilt_keys_do_nothing_in_the_editor_data();
    void unbuilt_keys_do_nothing_in_the_editor();
};

void tst_SqlEditorKeys::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_SqlEditorKeys::window_keys_reach_their_actions_from_the_editor_data()
{
    AddWindowKeyRows(SqlEditorKeys());
}

void tst_SqlEditorKeys::window_keys_reach_their_actions_from_the_editor()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);
    TActionsFixture f;
    QAction *target = FixtureAction(f, action);
    QVERIFY(target);
    QTRY_VERIFY(target->isEnabled());
    int runs = 0;
    QObject::connect(target, &QAction::triggered, [&runs] { ++runs; });
    if (action == QLatin1String("SQL editor/acDescribe")) {
        SqlOnTableName(f);
    }
    f.Text->setFocus();
    QVERIFY(f.Text->hasFocus());
    QTest::keySequence(f.Text, keys);
    QTRY_COMPARE(runs, 1);
}

void tst_SqlEditorKeys::every_window_key_is_in_the_key_table()
{
    TActionsFixture f;
    QCOMPARE(UnlistedShortcuts(WindowActions(f.Editor), SqlEditorKeys()), QStringList());
}

void tst_SqlEditorKeys::unbuilt_keys_do_nothing_in_the_editor_data()
{
    QTest::addColumn<QKeySequence>("keys");
    for (const char *keys : {"F1", "Shift+F11"}) {
        QTest::newRow(keys) << QKeySequence(QString::fromLatin1(keys));
    }
}

void tst_SqlEditorKeys::unbuilt_keys_do_nothing_in_the_editor()
{
    QFETCH(QKeySequence, keys);
    TActionsFixture f;
    f.Text->setFocus();
    const TActionState before = ReadActionState(f);
    QTest::keySequence(f.Text, keys);
    QTest::qWait(50);
    QCOMPARE(ActionStateChanges(f, before, ReadActionState(f)), QStringLiteral("nothing"));
    QCOMPARE(f.Answerer.SeenTexts(), QStringList());
}

BRENVO_TEST(tst_SqlEditorKeys)
#include "tst_SqlEditorKeys.moc"
