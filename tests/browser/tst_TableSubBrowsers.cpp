#include "TableBrowserTestUtil.h"
#include "TestRegistry.h"

#include "browser/ColumnSelector.h"
#include "browser/SubBrowsers.h"
#include "browser/ToolColumnDialogs.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "browser/TriggerBrowsers.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorFrame.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/SqlEditorWindow.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

namespace
{

// The editor windows of a test: a module panel manager over a work area, with the SQL and
// PL/SQL editors registered.
class TEditorWindows
{
public:
    TEditorWindows() : Panels(&WorkArea, &Title)
    {
        ModulePanelManager = &Panels;
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterSQLEditorPanel();
        RegisterPLSQLEditorPanel();
    }
    ~TEditorWindows()
    {
        Panels.CloseAllPanels();
        ModulePanelManager = nullptr;
    }
    // The text and proposed name of the active window's current file.
    QString ActiveText()
    {
        auto *panel = qobject_cast<TfrePanelStandardEditor *>(Panels.ActivePanel());
        return panel && panel->ActiveFile() ? panel->ActiveFile()->Editor()->text() : QString();
    }
    QWidget WorkArea;
    QLabel Title;
    TModulePanelManager Panels;
};

QString TriggerState(TTableFixture &F, const QString &Name)
{
    return F.Value(QStringLiteral("select t.status || '/' || o.status from user_triggers t, "
                                  "user_objects o where o.object_name = t.trigger_name and "
                                  "o.object_type = 'TRIGGER' and t.trigger_name = '%1'")
                       .arg(Name));
}

// How many rows the insert trigger wrote after one more insert into TB_CHILD.
int FiredAfterInsert(TTableFixture &F, int Id)
{
    F.Exec(QStringLiteral("delete from TB_LOG"));
    F.Exec(QStringLiteral("insert into TB_CHILD (id, amount) values (%1, 1)").arg(Id));
    return F.Value(QStringLiteral("select count(*) from TB_LOG")).toInt();
}

} // namespace

class tst_TableSubBrowsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void triggers_list_their_state_and_type_word();
    void trigger_actions_change_the_trigger_data();
    void trigger_actions_change_the_trigger();
    void drop_trigger_asks_first();
    void open_trigger_in_the_plsql_editor();
    void grants_list_table_and_column_grants();
    void revoke_removes_table_and_column_grants();
    void grant_dialog_adds_a_grant_and_reloads();
    void column_privileges_hold_for_the_grantee();
    void indexes_list_one_line_per_index_with_its_owner();
    void drop_index_asks_first_and_drops_under_its_owner();
    void another_schemas_index_shows_to_the_tables_owner();
    void open_all_indexes_asks_each_under_its_owner();
    void new_index_and_rebuild_dialogs_reload_the_list();
    void set_comments_reloads_the_memo_only();
    void column_sub_browser_lists_columns_and_comment();
    void dependencies_load_levels_on_expansion();
    void dependency_double_click_describes_the_node();
    void errors_list_one_type_or_every_type();
};

void tst_TableSubBrowsers::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
}

void tst_TableSubBrowsers::triggers_list_their_state_and_type_word()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpTriggers);
    TfreSubBrowserTriggers *sbr = frame->sbrTriggers;
    QStringList lines;
    for (int i = 0; i < sbr->lvTriggers->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = sbr->lvTriggers->topLevelItem(i);
        lines << QStringLiteral("%1|%2|%3|%4|%5")
                     .arg(item->text(0), item->text(2), item->text(3), item->text(5))
                     .arg(BrowserLineImage(item));
    }
    lines.sort();
    QCOMPARE(lines, QStringList({"TB_CHILD_BAD|INVALID|INSERT|DEMO|16",
                                 "TB_CHILD_OFF|VALID|UPDATE|DEMO|195",
                                 "TB_CHILD_TRG|VALID|INSERT|DEMO|194",
                                 "Tb_Mixed|VALID|DELETE|DEMO|194"}));
    QCOMPARE(sbr->acEnableAllTriggers->toolTip(), QString("Enable all triggers on the selected table"));
    QCOMPARE(sbr->acDisableAllTriggers->toolTip(), QString("Disable all triggers on the selected table"));
    // Actions on one trigger wait for a selection; the source shows the selected one.
    QVERIFY(!sbr->acEnableTrigger->isEnabled());
    QVERIFY(sbr->acEnableAllTriggers->isEnabled());
    QVERIFY(SelectLine(sbr->lvTriggers, QStringLiteral("TB_CHILD_OFF")));
    for (QAction *action : {sbr->acEnableTrigger, sbr->acDisableTrigger, sbr->acRecompile,
                            sbr->acDropTrigger, sbr->acOpenInEditor}) {
        QVERIFY(action->isEnabled());
    }
    // The trigger's own script: its written header after CREATE OR REPLACE, its body and "/",
    // then the statement that leaves it disabled as it is.
    QCOMPARE(sbr->bsrTriggerSource->CodeEditor()->text().remove(u'\r').trimmed(),
             QStringLiteral("CREATE OR REPLACE TRIGGER TB_CHILD_OFF before update on TB_CHILD for "
                            "each row\nbegin\n  null;\nend;\n/\nALTER TRIGGER TB_CHILD_OFF DISABLE;"));
    // On a view the hints end with its type word.
    TfreSubBrowserTriggers view;
    view.LoadData(f.ConnID, false, QStringLiteral("DEMO"), QStringLiteral("TB_CHILD_V"),
                  QStringLiteral("VIEW"));
    QCOMPARE(view.acEnableAllTriggers->toolTip(), QString("Enable all triggers on the selected view"));
    QCOMPARE(view.acDisableAllTriggers->toolTip(), QString("Disable all triggers on the selected view"));
    // Without an object nothing is listed and nothing is offered.
    TfreSubBrowserTriggers none;
    none.LoadData(f.ConnID, false, QStringLiteral("DEMO"), QString(), QStringLiteral("TABLE"));
    QCOMPARE(none.lvTriggers->topLevelItemCount(), 0);
    QVERIFY(!none.acEnableAllTriggers->isEnabled());
}

void tst_TableSubBrowsers::trigger_actions_change_the_trigger_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("fired");
    QTest::newRow("disable") << "TB_CHILD_TRG" << "acDisableTrigger" << "DISABLED/VALID" << 0;
    QTest::newRow("enable") << "TB_CHILD_TRG" << "acEnableTrigger" << "ENABLED/VALID" << 1;
    QTest::newRow("disable all") << "TB_CHILD_TRG" << "acDisableAllTriggers" << "DISABLED/VALID" << 0;
    QTest::newRow("enable all") << "TB_CHILD_OFF" << "acEnableAllTriggers" << "ENABLED/VALID" << 1;
    QTest::newRow("recompile") << "TB_CHILD_TRG" << "acRecompile" << "ENABLED/VALID" << 1;
    QTest::newRow("recompile a mixed-case name") << "Tb_Mixed" << "acRecompile" << "ENABLED/VALID" << 1;
}

void tst_TableSubBrowsers::trigger_actions_change_the_trigger()
{
    QFETCH(QString, trigger);
    QFETCH(QString, action);
    QFETCH(QString, state);
    QFETCH(int, fired);
    TTableFixture f;
    f.AnswerConfirmations(true);
    // The insert trigger starts disabled for the enabling rows, so their effect shows.
    if (action.startsWith(QLatin1String("acEnable"))) {
        f.Exec(QStringLiteral("alter trigger TB_CHILD_TRG disable"));
    }
    // The invalid trigger would stop every insert.
    f.Exec(QStringLiteral("drop trigger TB_CHILD_BAD"));
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpTriggers);
    TfreSubBrowserTriggers *sbr = frame->sbrTriggers;
    QVERIFY(SelectLine(sbr->lvTriggers, trigger));
    auto *act = sbr->findChild<QAction *>(action);
    QVERIFY(act && act->isEnabled());
    act->trigger();
    QCOMPARE(f.Confirmations, QStringList());
    QCOMPARE(TriggerState(f, trigger), state);
    QCOMPARE(FiredAfterInsert(f, 100), fired);
    // The list shows the server's state after the statement.
    QTreeWidgetItem *line = ListLine(sbr->lvTriggers, trigger);
    QVERIFY(line);
    QCOMPARE(BrowserLineImage(line),
             state.startsWith(QLatin1String("ENABLED")) ? imgBrowserEnabled : imgBrowserDisabled);
}

void tst_TableSubBrowsers::drop_trigger_asks_first()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpTriggers);
    TfreSubBrowserTriggers *sbr = frame->sbrTriggers;
    f.AnswerConfirmations(false);
    QVERIFY(SelectLine(sbr->lvTriggers, QStringLiteral("Tb_Mixed")));
    sbr->acDropTrigger->trigger();
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to drop this trigger?"}));
    QCOMPARE(TriggerState(f, QStringLiteral("Tb_Mixed")), QString("ENABLED/VALID"));
    f.AnswerConfirmations(true);
    sbr->acDropTrigger->trigger();
    QCOMPARE(TriggerState(f, QStringLiteral("Tb_Mixed")), QString("<no row>"));
    QVERIFY(!ListLine(sbr->lvTriggers, QStringLiteral("Tb_Mixed")));
}

void tst_TableSubBrowsers::open_trigger_in_the_plsql_editor()
{
    TTableFixture f;
    TEditorWindows windows;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpTriggers);
    TfreSubBrowserTriggers *sbr = frame->sbrTriggers;
    QVERIFY(SelectLine(sbr->lvTriggers, QStringLiteral("TB_CHILD_TRG")));
    sbr->acOpenInEditor->trigger();
    QVERIFY(qobject_cast<TfrePanelPLSQLEditor *>(windows.Panels.ActivePanel()));
    QCOMPARE(windows.ActiveText(), sbr->bsrTriggerSource->CodeEditor()->text());
    QVERIFY(windows.ActiveText().contains(QStringLiteral("TB_LOG")));
}

void tst_TableSubBrowsers::grants_list_table_and_column_grants()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpGrants);
    QCOMPARE(ListLines(frame->sbrGrants->lvGrants),
             QStringList({"TB_USER|SELECT|NO|DEMO|", "TB_USER|UPDATE|NO|DEMO|NOTE"}));
    QVERIFY(!frame->sbrGrants->acRevoke->isEnabled());
    // A table without grants: an empty list, Revoke stays off.
    auto none = f.Frame(QStringLiteral("TB_LOG"), TfreBrowserTables::tpGrants);
    QCOMPARE(none->sbrGrants->lvGrants->topLevelItemCount(), 0);
    QVERIFY(!none->sbrGrants->acRevoke->isEnabled());
    QVERIFY(none->sbrGrants->acGrant->isEnabled());
}

void tst_TableSubBrowsers::revoke_removes_table_and_column_grants()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpGrants);
    TfreSubBrowserGrants *sbr = frame->sbrGrants;
    const auto privileges = [&f] {
        return f.Value(QStringLiteral(
                           "select (select count(*) from all_tab_privs where table_name = 'TB_CHILD' "
                           "and grantee = 'TB_USER') || '/' || (select count(*) from all_col_privs "
                           "where table_name = 'TB_CHILD' and grantee = 'TB_USER') from dual"));
    };
    QCOMPARE(privileges(), QString("1/1"));
    f.AnswerConfirmations(false);
    QVERIFY(SelectLine(sbr->lvGrants, QStringLiteral("TB_USER")));
    QVERIFY(sbr->acRevoke->isEnabled());
    sbr->acRevoke->trigger();
    QCOMPARE(f.Confirmations, QStringList({"Do you want to revoke these rights?"}));
    QCOMPARE(privileges(), QString("1/1"));
    f.AnswerConfirmations(true);
    sbr->acRevoke->trigger();
    QCOMPARE(privileges(), QString("0/1"));
    QCOMPARE(ListLines(sbr->lvGrants), QStringList({"TB_USER|UPDATE|NO|DEMO|NOTE"}));
    QVERIFY(SelectLine(sbr->lvGrants, QStringLiteral("TB_USER")));
    sbr->acRevoke->trigger();
    QCOMPARE(privileges(), QString("0/0"));
    QCOMPARE(sbr->lvGrants->topLevelItemCount(), 0);
}

void tst_TableSubBrowsers::grant_dialog_adds_a_grant_and_reloads()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_LOG"), TfreBrowserTables::tpGrants);
    TfreSubBrowserGrants *sbr = frame->sbrGrants;
    QString type;
    f.OnDialog = [&type](QDialog *Dialog) {
        auto *grant = qobject_cast<TfrmToolGrantRightsOnObject *>(Dialog);
        if (!grant) {
            return;
        }
        type = grant->cbxType->currentText();
        grant->SetUser(QStringLiteral("TB_USER"));
        for (QCheckBox *right : grant->Rights) {
            right->setChecked(false);
        }
        grant->Rights.at(5)->setChecked(true); // INSERT
        grant->btnOk->click();
    };
    f.AnswerConfirmations(true);
    sbr->acGrant->trigger();
    QCOMPARE(type, QString("TABLE"));
    QCOMPARE(ListLines(sbr->lvGrants), QStringList({"TB_USER|INSERT|NO|DEMO|"}));
}

void tst_TableSubBrowsers::column_privileges_hold_for_the_grantee()
{
    TTableFixture f;
    // the fixture's trigger that does not compile would fail the insert (ORA-04098)
    f.Exec(QStringLiteral("drop trigger TB_CHILD_BAD"));
    f.Exec(QStringLiteral("insert into TB_CHILD (id, amount, note) values (1, 5, 'x')"));
    f.Exec(QStringLiteral("commit"));
    const TConnID user = f.Manager->CreateConnection(QStringLiteral("tb_user"), QStringLiteral("tb_pw"),
                                                     f.DatabasePath());
    // The granted column updates.
    f.Exec(QStringLiteral("update DEMO.TB_CHILD set note = 'y' where id = 1"), user);
    f.Exec(QStringLiteral("rollback"), user);
    // Another column is refused.
    int code = 0;
    try {
        f.Exec(QStringLiteral("update DEMO.TB_CHILD set amount = 6 where id = 1"), user);
    } catch (const EBrenvoOracleError &e) {
        code = e.ErrorCode();
    }
    QCOMPARE(code, 1031);
    // Revoked through the grants page, the column is refused too.
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpGrants);
    f.AnswerConfirmations(true);
    QTreeWidgetItem *column = nullptr;
    for (int i = 0; i < frame->sbrGrants->lvGrants->topLevelItemCount(); ++i) {
        if (frame->sbrGrants->lvGrants->topLevelItem(i)->text(4) == QLatin1String("NOTE")) {
            column = frame->sbrGrants->lvGrants->topLevelItem(i);
        }
    }
    QVERIFY(column);
    frame->sbrGrants->lvGrants->setCurrentItem(column);
    column->setSelected(true);
    frame->sbrGrants->acRevoke->trigger();
    code = 0;
    try {
        f.Exec(QStringLiteral("update DEMO.TB_CHILD set note = 'z' where id = 1"), user);
    } catch (const EBrenvoOracleError &e) {
        code = e.ErrorCode();
    }
    QCOMPARE(code, 1031);
}

void tst_TableSubBrowsers::indexes_list_one_line_per_index_with_its_owner()
{
    TTableFixture f;
    // Browsed by SYSTEM, which sees every index.
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpIndexes, f.Sys);
    TfreSubBrowserIndexes *sbr = frame->sbrIndexes;
    QStringList lines = ListLines(sbr->lvIndexes, 4);
    lines.sort();
    QCOMPARE(lines, QStringList({"TB_CHILD_IX|NONUNIQUE|PA, PB, DEPT|DEMO",
                                 "TB_CHILD_OIX|NONUNIQUE|NOTE|TB_USER",
                                 "TB_CHILD_UK|UNIQUE|ID|DEMO"}));
    // "NONUNIQUE" and the columns are not cut
    for (int c = 0; c < sbr->lvIndexes->columnCount(); ++c) {
        for (int r = 0; r < sbr->lvIndexes->topLevelItemCount(); ++r) {
            const QString value = sbr->lvIndexes->topLevelItem(r)->text(c);
            QVERIFY2(sbr->lvIndexes->columnWidth(c) > sbr->lvIndexes->fontMetrics().horizontalAdvance(value),
                     qPrintable(value));
        }
    }
    QVERIFY(!sbr->acnDropIndex->isEnabled());
    QVERIFY(sbr->acnIndexOpenAllInSQL->isEnabled());
    // The selected index's DDL, also another schema's.
    QVERIFY(SelectLine(sbr->lvIndexes, QStringLiteral("TB_CHILD_OIX")));
    const QString ddl = sbr->bsrIndexSource->CodeEditor()->text();
    // Read under its owner TB_USER: its table is DEMO's, so the table is named with its owner.
    QVERIFY2(ddl.contains(QStringLiteral("TB_CHILD_OIX")) &&
                 ddl.contains(QStringLiteral("ON DEMO.TB_CHILD (NOTE)")),
             qPrintable(ddl));
    QVERIFY(sbr->acnDropIndex->isEnabled());
    QVERIFY(sbr->acnIndexOpenInSQL->isEnabled());
}

void tst_TableSubBrowsers::drop_index_asks_first_and_drops_under_its_owner()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpIndexes);
    TfreSubBrowserIndexes *sbr = frame->sbrIndexes;
    const auto count = [&f](const QString &Owner) {
        return f.Value(QStringLiteral("select count(*) from dba_indexes where table_name = "
                                      "'TB_CHILD' and owner = '%1'").arg(Owner),
                       f.Sys);
    };
    f.AnswerConfirmations(false);
    QVERIFY(SelectLine(sbr->lvIndexes, QStringLiteral("TB_CHILD_IX")));
    sbr->acnDropIndex->trigger();
    QCOMPARE(f.Confirmations, QStringList({"Are you sure you want to drop this index?"}));
    QCOMPARE(count(QStringLiteral("DEMO")), QString("2"));
    f.AnswerConfirmations(true);
    sbr->acnDropIndex->trigger();
    QCOMPARE(count(QStringLiteral("DEMO")), QString("1"));
    QVERIFY(!ListLine(sbr->lvIndexes, QStringLiteral("TB_CHILD_IX")));
    // Another schema's index is dropped under its owner (DEMO holds DROP ANY INDEX here only
    // through the connection of SYSTEM, so the browser runs as SYSTEM).
    auto system = std::make_unique<TfreBrowserTables>();
    system->SetConnID(f.Sys);
    system->pcMain->setCurrentIndex(TfreBrowserTables::tpIndexes);
    system->SetSelection(QStringLiteral("DEMO"), QStringLiteral("TB_CHILD"), 0, QString());
    QVERIFY(SelectLine(system->sbrIndexes->lvIndexes, QStringLiteral("TB_CHILD_OIX")));
    system->sbrIndexes->acnDropIndex->trigger();
    QCOMPARE(count(QStringLiteral("TB_USER")), QString("0"));
    QCOMPARE(count(QStringLiteral("DEMO")), QString("1"));
}

void tst_TableSubBrowsers::another_schemas_index_shows_to_the_tables_owner()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpIndexes);
    // Oracle's ALL_INDEXES lists the indexes on the user's tables, whoever owns them.
    QVERIFY(ListLine(frame->sbrIndexes->lvIndexes, QStringLiteral("TB_CHILD_OIX")));
    QCOMPARE(ListLine(frame->sbrIndexes->lvIndexes, QStringLiteral("TB_CHILD_OIX"))->text(3),
             QString("TB_USER"));
}

void tst_TableSubBrowsers::open_all_indexes_asks_each_under_its_owner()
{
    TTableFixture f;
    TEditorWindows windows;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpIndexes, f.Sys);
    TfreSubBrowserIndexes *sbr = frame->sbrIndexes;
    sbr->acnIndexOpenAllInSQL->trigger();
    QVERIFY(qobject_cast<TfrePanelSQLEditor *>(windows.Panels.ActivePanel()));
    const QString text = windows.ActiveText();
    for (const char *index : {"TB_CHILD_IX", "TB_CHILD_OIX", "TB_CHILD_UK"}) {
        QVERIFY2(text.contains(QLatin1String(index)), qPrintable(text));
    }
    // TB_USER's index is read under its owner: its table is named with DEMO before it.
    QVERIFY2(text.contains(QStringLiteral("ON DEMO.TB_CHILD (NOTE)")), qPrintable(text));
    QCOMPARE(text, sbr->AllIndexesSource());
    // One index opens with its own DDL.
    QVERIFY(SelectLine(sbr->lvIndexes, QStringLiteral("TB_CHILD_IX")));
    sbr->acnIndexOpenInSQL->trigger();
    QCOMPARE(windows.ActiveText(), sbr->bsrIndexSource->CodeEditor()->text());
}

void tst_TableSubBrowsers::new_index_and_rebuild_dialogs_reload_the_list()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpIndexes);
    TfreSubBrowserIndexes *sbr = frame->sbrIndexes;
    QString table;
    f.OnDialog = [&table](QDialog *Dialog) {
        if (auto *index = qobject_cast<TfrmToolNewIndex *>(Dialog)) {
            table = index->cbbTableName->currentText();
            index->edtIndexName->setText(QStringLiteral("tb_child_amount"));
            const auto found = index->ColumnSelector->clxColumns->findItems(QStringLiteral("AMOUNT"),
                                                                            Qt::MatchExactly);
            if (!found.isEmpty()) {
                found.constFirst()->setCheckState(Qt::Checked);
            }
            index->btnOk->click();
        }
    };
    f.AnswerConfirmations(true);
    sbr->acnNewIndex->trigger();
    QCOMPARE(table, QString("TB_CHILD"));
    QVERIFY(ListLine(sbr->lvIndexes, QStringLiteral("TB_CHILD_AMOUNT")));
    QString moved;
    f.OnDialog = [&moved](QDialog *Dialog) {
        if (auto *move = qobject_cast<TfrmToolIndexesMove *>(Dialog)) {
            moved = move->ObjectName();
        }
    };
    QVERIFY(SelectLine(sbr->lvIndexes, QStringLiteral("TB_CHILD_IX")));
    sbr->acnRebuildIndexes->trigger();
    QCOMPARE(moved, QString("TB_CHILD_IX"));
}

void tst_TableSubBrowsers::set_comments_reloads_the_memo_only()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpColumns);
    QCOMPARE(frame->mmoComments->toPlainText(), QString("Child rows"));
    QTreeWidgetItem *first = frame->lvColumns->topLevelItem(0);
    first->setText(6, QStringLiteral("kept"));
    QStringList preset;
    f.OnDialog = [&preset](QDialog *Dialog) {
        if (auto *comments = qobject_cast<TfrmToolAlterTableComments *>(Dialog)) {
            preset << comments->mmoComments->toPlainText();
            comments->mmoComments->setPlainText(QStringLiteral("Rows of a parent"));
            comments->btnOk->click();
        }
    };
    f.AnswerConfirmations(true);
    frame->acnSetComments->trigger();
    QCOMPARE(preset, QStringList({"Child rows"}));
    QCOMPARE(f.Value(QStringLiteral("select comments from user_tab_comments where table_name = 'TB_CHILD'")),
             QString("Rows of a parent"));
    QCOMPARE(frame->mmoComments->toPlainText(), QString("Rows of a parent"));
    QCOMPARE(frame->lvColumns->topLevelItem(0), first);
    QCOMPARE(first->text(6), QString("kept"));
}

void tst_TableSubBrowsers::column_sub_browser_lists_columns_and_comment()
{
    TTableFixture f;
    TfreSubBrowserColumns sbr;
    sbr.LoadData(f.ConnID, false, QStringLiteral("DEMO"), QStringLiteral("TB_CHILD_V"),
                 QStringLiteral("VIEW"));
    QCOMPARE(ListLines(sbr.lvColumns), QStringList({"ID|1|NUMBER|NULL||", "NOTE|2|VARCHAR2(40 BYTE)|NULL||"}));
    QCOMPARE(sbr.mmoComments->toPlainText(), QString());
    sbr.LoadData(f.ConnID, false, QStringLiteral("DEMO"), QStringLiteral("TB_CHILD"),
                 QStringLiteral("TABLE"));
    QCOMPARE(sbr.lvColumns->topLevelItemCount(), 6);
    QCOMPARE(sbr.mmoComments->toPlainText(), QString("Child rows"));
    QVERIFY(sbr.acnSetComments->isEnabled());
}

void tst_TableSubBrowsers::dependencies_load_levels_on_expansion()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpDependencies);
    TfreSubBrowserDependencies *sbr = frame->sbrDependencies;
    QStringList usedBy = ListLines(sbr->vstUsedBy);
    usedBy.sort();
    QCOMPARE(usedBy, QStringList({"DEMO|TB_CHILD_BAD|TRIGGER|INVALID",
                                  "DEMO|TB_CHILD_OFF|TRIGGER|VALID",
                                  "DEMO|TB_CHILD_TRG|TRIGGER|VALID",
                                  "DEMO|TB_CHILD_V|VIEW|VALID",
                                  "DEMO|TB_PROC|PROCEDURE|VALID",
                                  "DEMO|Tb_Mixed|TRIGGER|VALID"}));
    QCOMPARE(sbr->vstUsing->topLevelItemCount(), 0);
    // Every node is expandable until it is expanded; then it shows what it has.
    QTreeWidgetItem *trigger = nullptr;
    for (int i = 0; i < sbr->vstUsedBy->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = sbr->vstUsedBy->topLevelItem(i);
        QCOMPARE(item->childIndicatorPolicy(), QTreeWidgetItem::ShowIndicator);
        QCOMPARE(item->childCount(), 0);
        if (item->text(1) == QLatin1String("TB_CHILD_TRG")) {
            trigger = item;
        }
    }
    QVERIFY(trigger);
    trigger->setExpanded(true);
    QCOMPARE(trigger->childCount(), 0);
    QCOMPARE(trigger->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    // The using tree of the procedure lists what it uses; expanding a node looks the level up by
    // the node's own owner, name and type.
    TfreSubBrowserDependencies uses;
    uses.LoadData(f.ConnID, false, QStringLiteral("DEMO"), QStringLiteral("TB_PROC"),
                  QStringLiteral("PROCEDURE"));
    QCOMPARE(ListLines(uses.vstUsing), QStringList({"DEMO|TB_CHILD|TABLE|VALID"}));
    QCOMPARE(uses.vstUsedBy->topLevelItemCount(), 0);
    QTreeWidgetItem *table = uses.vstUsing->topLevelItem(0);
    table->setExpanded(true);
    QCOMPARE(table->childCount(), 0);
    QCOMPARE(table->childIndicatorPolicy(), QTreeWidgetItem::DontShowIndicator);
    QTreeWidgetItem *procNode = nullptr;
    for (int i = 0; i < sbr->vstUsedBy->topLevelItemCount(); ++i) {
        if (sbr->vstUsedBy->topLevelItem(i)->text(1) == QLatin1String("TB_PROC")) {
            procNode = sbr->vstUsedBy->topLevelItem(i);
        }
    }
    QVERIFY(procNode);
    procNode->setExpanded(true);
    QCOMPARE(procNode->childCount(), 0);
    // The child level of a used-by node: what uses the view.
    f.Exec(QStringLiteral("create view TB_CHILD_VV as select * from TB_CHILD_V"));
    auto again = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpDependencies);
    QTreeWidgetItem *view = nullptr;
    for (int i = 0; i < again->sbrDependencies->vstUsedBy->topLevelItemCount(); ++i) {
        if (again->sbrDependencies->vstUsedBy->topLevelItem(i)->text(1) == QLatin1String("TB_CHILD_V")) {
            view = again->sbrDependencies->vstUsedBy->topLevelItem(i);
        }
    }
    QVERIFY(view);
    view->setExpanded(true);
    QCOMPARE(view->childCount(), 1);
    QCOMPARE(view->child(0)->text(1), QString("TB_CHILD_VV"));
}

void tst_TableSubBrowsers::dependency_double_click_describes_the_node()
{
    TTableFixture f;
    auto frame = f.Frame(QStringLiteral("TB_CHILD"), TfreBrowserTables::tpDependencies);
    TfreSubBrowserDependencies *sbr = frame->sbrDependencies;
    frame->show();
    QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    QTreeWidgetItem *proc = nullptr;
    for (int i = 0; i < sbr->vstUsedBy->topLevelItemCount(); ++i) {
        if (sbr->vstUsedBy->topLevelItem(i)->text(1) == QLatin1String("TB_PROC")) {
            proc = sbr->vstUsedBy->topLevelItem(i);
        }
    }
    QVERIFY(proc);
    sbr->vstUsedBy->setCurrentItem(proc);
    emit sbr->vstUsedBy->itemDoubleClicked(proc, 1);
    QCOMPARE(f.Described, QStringList({"DEMO.TB_PROC:PROCEDURE"}));
}

void tst_TableSubBrowsers::errors_list_one_type_or_every_type()
{
    TTableFixture f;
    TfreSubBrowserErrors sbr;
    sbr.LoadData(f.ConnID, false, QStringLiteral("DEMO"), QStringLiteral("TB_CHILD_BAD"),
                 QStringLiteral("TRIGGER"));
    QVERIFY(sbr.lvErrors->topLevelItemCount() > 0);
    QCOMPARE(sbr.lvErrors->topLevelItem(0)->text(3), QString());
    QVERIFY(!sbr.lvErrors->topLevelItem(0)->text(1).isEmpty());
    const int count = sbr.lvErrors->topLevelItemCount();
    // Appended, not replaced.
    sbr.LoadMoreErrors(f.ConnID, false, QStringLiteral("DEMO"), sbr.Selected(), QStringLiteral("TRIGGER"));
    QCOMPARE(sbr.lvErrors->topLevelItemCount(), 2 * count);
    sbr.LoadData(f.ConnID, false, QStringLiteral("DEMO"), QStringLiteral("TB_CHILD_BAD"), QString());
    QCOMPARE(sbr.lvErrors->topLevelItemCount(), count);
    QCOMPARE(sbr.lvErrors->topLevelItem(0)->text(3), QString("TRIGGER"));
}

BRENVO_TEST(tst_TableSubBrowsers)
#include "tst_TableSubBrowsers.moc"
