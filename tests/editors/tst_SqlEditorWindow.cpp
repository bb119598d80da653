#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"
#include "DialogScript.h"

#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/ErrorMessage.h"
#include "core/FrameConfig.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "dac/OraDriver.h"
#include "core/LRUManager.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/ExplainPlan.h"
#include "editors/ParameterManager.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "editors/StatementHistory.h"
#include "editors/TablesColumnsPicker.h"
#include "browser/PickerTableFrames.h"
#include "scripting/ScriptGenerator.h"
#include "oracle/BrenvoDataset.h"
#include "results/GridNavigator.h"

#include <Qsci/qsciscintilla.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace
{

// A fresh database with a small table, an Oracle manager logged in as DEMO and a SQL editor
// window on that connection.
class TWindowFixture
{
public:
    TWindowFixture()
    {
        Manager.SetWaitWindowDelay(600000);
        SetQueryFactoryConnectionInfo(&Manager);
        FSavedManager = OracleManager;
        OracleManager = &Manager;
        ParameterManager = &Registry;
        ConnID =
            Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        Manager.ExecQuery(
            ConnID, nullptr,
            QStringLiteral("create table wemp (empno number(4) primary key, ename varchar2(10))"));
        Manager.ExecQuery(ConnID, nullptr,
                          QStringLiteral("create table wdept (deptno number(2), dname varchar2(14))"));
        Manager.ExecQuery(ConnID, nullptr, QStringLiteral("insert into wemp values (1, 'KING')"));
        Manager.ExecQuery(ConnID, nullptr, QStringLiteral("insert into wemp values (2, 'SCOTT')"));
        Manager.CommitTransaction(ConnID);
        RegisterColumnPicker();
        RegisterPickerFrames();
        // DESC shows the table's DDL on the picker's Source page.
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        FreeEditorServices();
        Panel = std::make_unique<TfrePanelSQLEditor>(nullptr, nullptr);
        Panel->SetConnection(ConnID);
        Panel->resize(900, 700);
        Panel->show();
    }
    ~TWindowFixture()
    {
        delete TfrmColumnDialog::Instance();
        Panel.reset();
        TSeam<TColumnPickerSeam>::SetFactory(nullptr);
        SetPickerFramesFactory(nullptr);
        OracleScriptGenerator = FSavedGenerator;
        FreeEditorServices();
        ParameterManager = nullptr;
        SetQueryFactoryConnectionInfo(nullptr);
        OracleManager = FSavedManager;
        OracleConfig()->Tools->SQLPlusPath.clear();
    }
    QAction *Action(const char *name) const
    {
        auto *a = Panel->findChild<QAction *>(QString::fromLatin1(name));
        if (!a) {
            qFatal("no action %s", name);
        }
        return a;
    }
    TfreSQLEdit *Frame() const { return Panel->CurrentSQLEdit(); }
    void SetText(const QString &Text)
    {
        Frame()->Editor()->setText(Text);
        Frame()->Editor()->setCursorPosition(0, 0);
        Panel->UpdateActions();
    }

    TManagerTestDatabase Db;
    TOracleManager Manager;
    TParameterManager Registry;
    TOracleScriptGenerator Generator;
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
    TConnID ConnID = NoConnection;
    std::unique_ptr<TfrePanelSQLEditor> Panel;
    TOracleManagerSeam *FSavedManager = nullptr;
};

QByteArray ReadFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A stand-in client: writes its first input line and its arguments to $BRENVO_FAKE_OUT.
QString WriteFakeClient(const QTemporaryDir &dir)
{
    const QString path = dir.filePath(QStringLiteral("brenvo-sql"));
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\nread -r pw\nprintf '%s|%s\\n' \"$pw\" \"$*\" > \"$BRENVO_FAKE_OUT\"\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

} // namespace

class tst_SqlEditorWindow : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void the_tool_offers_the_window_once_registered();
    void a_login_opens_the_editor_and_it_runs_a_query();
    void a_query_fills_the_grid_and_a_statement_opens_a_transaction();
    void run_as_script_writes_the_output_page();
    void record_count_of_a_statement_ending_in_a_line_comment();
    void window_commit_takes_the_typed_cell_value();
    void last_record_stops_at_the_window_cancel();
    void last_record_shows_the_time_of_its_fetch();
    void a_killed_session_says_so_and_is_offered_a_reconnect();
    void a_script_run_shows_only_its_own_errors();
    void a_plsql_typo_shows_its_cause_in_the_box_and_the_status_bar();
    void a_password_stays_out_of_the_history_and_the_caption();
    void desc_opens_the_picker_on_the_table();
    void explain_plan_shows_the_plan_tree();
    void files_save_reopen_and_outside_changes();
    void client_start_never_carries_the_password();
    void client_start_refuses_without_client_or_terminal_data();
    void client_start_refuses_without_client_or_terminal();
    void failed_or_cancelled_save_starts_no_client_data();
    void failed_or_cancelled_save_starts_no_client();
    void code_language_menus_follow_the_setting();
    void make_and_strip_code_round_trip();
};

void tst_SqlEditorWindow::init()
{
}

void tst_SqlEditorWindow::the_tool_offers_the_window_once_registered()
{
    TModuleSQLEditor module;
    UnregisterModulePanelClass(QStringLiteral("TfrePanelSQLEditor"));
    QVERIFY(!module.IsOffered());
    RegisterSQLEditorPanel();
    QVERIFY(module.IsOffered());
    QCOMPARE(module.GetPanelClass()->ClassName(), QStringLiteral("TfrePanelSQLEditor"));
    QVERIFY(module.GetPanelClass()->IsConnected());
    TSeam<TColumnPickerSeam>::SetFactory(nullptr);
}

void tst_SqlEditorWindow::a_login_opens_the_editor_and_it_runs_a_query()
{
    TWindowFixture f;
    f.Panel.reset();
    QWidget workArea;
    QLabel title;
    TModulePanelManager panels(&workArea, &title);
    ModulePanelManager = &panels;
    struct TRestore {
        ~TRestore() { ModulePanelManager = nullptr; }
    } restore;
    if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
        RegisterStandardModules(ModuleManager());
    }
    RegisterSQLEditorPanel();
    // What the login does once connected: the default windows, by default one SQL editor.
    panels.CreateDefaultPanels(f.ConnID);
    QCOMPARE(panels.PanelCount(), 1);
    auto *window = qobject_cast<TfrePanelSQLEditor *>(panels.ActivePanel());
    QVERIFY(window);
    QCOMPARE(window->ConnID(), f.ConnID);
    window->CurrentSQLEdit()->Editor()->setText(
        QStringLiteral("select ename from wemp order by empno"));
    window->findChild<QAction *>(QStringLiteral("acRun"))->trigger();
    QTRY_COMPARE(window->CurrentSQLEdit()->bgData->Model()->rowCount(), 2);
    panels.CloseAllPanels();
}

void tst_SqlEditorWindow::a_query_fills_the_grid_and_a_statement_opens_a_transaction()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("select empno, ename from wemp order by empno"));
    QVERIFY(f.Action("acRun")->isEnabled());
    QVERIFY(!f.Action("acCancel")->isEnabled());
    f.Action("acRun")->trigger();
    TBrenvoDataset *ds = f.Frame()->bgData->Dataset();
    QVERIFY(ds);
    QTRY_COMPARE(f.Frame()->bgData->Model()->rowCount(), 2);
    QCOMPARE(ds->Fields(1).AsString(), QStringLiteral("KING"));
    f.Panel->UpdateActions();
    QVERIFY(f.Action("acRefresh")->isEnabled());
    QVERIFY(f.Action("acShowRecordCount")->isEnabled());
    {
        TDialogScript script;
        script.Answer(QMessageBox::Ok);
        f.Action("acShowRecordCount")->trigger();
        QCOMPARE(script.Seen().value(0), QStringLiteral(" Total record count: 2 "));
    }
    QVERIFY(f.Action("acRun")->isEnabled()); // enabled again after the call

    f.SetText(QStringLiteral("update wemp set ename = 'QUEEN' where empno = 1;"));
    f.Action("acRun")->trigger();
    QVERIFY(f.Manager.HasRunningTransactions(f.ConnID));
    f.Panel->UpdateActions();
    QVERIFY(!f.Action("acRefresh")->isEnabled()); // no refresh inside an open transaction
    f.Action("acRollback")->trigger();
    QVERIFY(!f.Manager.HasRunningTransactions(f.ConnID));
    std::unique_ptr<TBrenvoDataset> check(f.Manager.OpenQuery(
        f.ConnID, nullptr, QStringLiteral("select ename from wemp where empno = 1")));
    QCOMPARE(check->Fields(0).AsString(), QStringLiteral("KING"));

    f.Action("acRun")->trigger();
    f.Action("acCommit")->trigger();
    QVERIFY(!f.Manager.HasRunningTransactions(f.ConnID));
    check.reset(f.Manager.OpenQuery(f.ConnID, nullptr,
                                    QStringLiteral("select ename from wemp where empno = 1")));
    QCOMPARE(check->Fields(0).AsString(), QStringLiteral("QUEEN"));
}

void tst_SqlEditorWindow::run_as_script_writes_the_output_page()
{
    TWindowFixture f;
    f.SetText(
        QStringLiteral("insert into wemp values (3, 'ADAMS');\nselect count(*) from wemp;\n"));
    TDialogScript script; // the closing message of the run
    f.Action("acRunScript")->trigger();
    QVERIFY(!f.Action("acCancel")->isEnabled());
    QVERIFY(f.Action("acRun")->isEnabled());
    QVERIFY(f.Action("acRunScript")->isEnabled());
    const QString output = f.Frame()->mmoScriptOutput->toPlainText();
    QVERIFY2(output.contains(QStringLiteral("3")), qPrintable(output));
    QVERIFY(f.Manager.HasRunningTransactions(f.ConnID));
    f.Action("acRollback")->trigger();
}

void tst_SqlEditorWindow::record_count_of_a_statement_ending_in_a_line_comment()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("select empno, ename\nfrom wemp -- every employee"));
    f.Action("acRun")->trigger();
    QTRY_COMPARE(f.Frame()->bgData->Model()->rowCount(), 2);
    f.Panel->UpdateActions();
    {
        TDialogScript script;
        script.Answer(QMessageBox::Ok);
        f.Action("acShowRecordCount")->trigger();
        QCOMPARE(script.Seen(), QStringList{QStringLiteral(" Total record count: 2 ")});
    }
    // The grid's own Record count gives the same number.
    {
        TDialogScript script;
        script.Answer(QMessageBox::Ok);
        f.Frame()->bgData->UpdateActions();
        f.Frame()->bgData->acShowRecordCount->trigger();
        QCOMPARE(script.Seen(), QStringList{QStringLiteral("Total record count: 2")});
    }
}

void tst_SqlEditorWindow::window_commit_takes_the_typed_cell_value()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("select empno, ename from wemp order by empno"));
    f.Action("acRun")->trigger();
    TfreBrowserGridNavigator *grid = f.Frame()->bgData;
    QTRY_COMPARE(grid->Model()->rowCount(), 2);
    grid->findChild<QAction *>(QStringLiteral("nbEdit"))->trigger();
    // Typed into the cell, no Enter, then the window's Commit.
    const QModelIndex cell = grid->Model()->index(0, 1);
    grid->Grid()->setCurrentIndex(cell);
    grid->Grid()->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(grid->Grid()->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("QUEEN"));
    f.Action("acCommit")->trigger();
    QCOMPARE(grid->Dataset()->State(), dsBrowse);
    QVERIFY(!f.Manager.HasRunningTransactions(f.ConnID));
    const TConnID other =
        f.Manager.CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), f.Db.Path());
    std::unique_ptr<TBrenvoDataset> check(f.Manager.OpenQuery(
        other, nullptr, QStringLiteral("select ename from wemp where empno = 1")));
    QCOMPARE(check->Fields(0).AsString(), QStringLiteral("QUEEN"));
}

void tst_SqlEditorWindow::last_record_stops_at_the_window_cancel()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("select level n from dual connect by level <= 1000000"));
    f.Action("acRun")->trigger();
    TfreBrowserGridNavigator *grid = f.Frame()->bgData;
    QTRY_VERIFY(grid->Model()->rowCount() > 0);
    QVERIFY(!f.Action("acCancel")->isEnabled());
    grid->findChild<QAction *>(QStringLiteral("nbLast"))->trigger();
    // The window's Cancel stops it; Run waits meanwhile, and the count in the status bar moves.
    QVERIFY(grid->FetchingToEnd());
    QVERIFY(f.Action("acCancel")->isEnabled());
    QVERIFY(!f.Action("acRun")->isEnabled());
    const auto shownCount = [&f]() -> qint64 {
        for (QLabel *label : f.Frame()->findChildren<QLabel *>()) {
            if (label->text().startsWith(QLatin1String("Count: "))) {
                return label->text().mid(7).remove(u',').toLongLong();
            }
        }
        return -1;
    };
    QTRY_VERIFY(shownCount() > 5000);
    f.Action("acCancel")->trigger();
    QTRY_VERIFY(!grid->FetchingToEnd());
    const int kept = grid->Model()->rowCount();
    QVERIFY(kept < 1000000);
    QVERIFY(!f.Action("acCancel")->isEnabled());
    QVERIFY(f.Action("acRun")->isEnabled());
    // The window carries on: the next statement runs on the same session.
    f.SetText(QStringLiteral("select ename from wemp order by empno"));
    f.Action("acRun")->trigger();
    QTRY_COMPARE(grid->Model()->rowCount(), 2);
}

void tst_SqlEditorWindow::last_record_shows_the_time_of_its_fetch()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("select level n, rpad('x', 50, 'x') s from dual connect by level <= 300000"));
    f.Action("acRun")->trigger();
    TfreBrowserGridNavigator *grid = f.Frame()->bgData;
    QTRY_VERIFY(grid->Model()->rowCount() > 0);
    auto *panel = f.Frame()->findChild<QLabel *>(QStringLiteral("sbrMainPanel3"));
    QVERIFY(panel);
    // The elapsed-time panel in milliseconds, from its "ms", "s:ms" or "min:s:ms" form.
    const auto shownMs = [panel]() -> qint64 {
        const QStringList parts = panel->text().section(u' ', 0, 0).split(u':');
        qint64 ms = 0;
        const qint64 scale[] = {1, 1000, 60000};
        for (qsizetype i = 0; i < parts.size() && i < 3; ++i) {
            ms += parts[parts.size() - 1 - i].toLongLong() * scale[i];
        }
        return ms;
    };
    QElapsedTimer clock;
    clock.start();
    grid->findChild<QAction *>(QStringLiteral("nbLast"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(!grid->FetchingToEnd(), 120000);
    const qint64 wall = clock.elapsed();
    QCOMPARE(grid->Model()->rowCount(), 300000);
    // The panel shows the fetch of the remaining rows, not the open's first batch.
    QVERIFY2(shownMs() * 2 >= wall && shownMs() <= wall,
             qPrintable(QStringLiteral("shown %1, fetch took %2 ms").arg(panel->text()).arg(wall)));
}

void tst_SqlEditorWindow::a_killed_session_says_so_and_is_offered_a_reconnect()
{
    TWindowFixture f;
    std::unique_ptr<TBrenvoDataset> me(f.Manager.OpenQuery(
        f.ConnID, nullptr, QStringLiteral("select sys_context('userenv', 'sid') from dual")));
    const QString sid = me->Fields(0).AsString();
    me.reset();
    const TConnID sys =
        f.Manager.CreateConnection(QStringLiteral("system"), QStringLiteral("manager"), f.Db.Path());
    std::unique_ptr<TBrenvoDataset> serial(f.Manager.OpenQuery(
        sys, nullptr, QStringLiteral("select serial# from v$session where sid = %1").arg(sid)));
    const QString id = sid + u',' + serial->Fields(0).AsString();
    serial.reset();
    f.Manager.ExecQuery(sys, nullptr, QStringLiteral("alter system kill session '%1'").arg(id));
    f.SetText(QStringLiteral("select ename from wemp order by empno"));
    // Every statement of the killed session says why it cannot run, not only the first.
    const auto runError = [&f]() -> QString {
        try {
            f.Action("acRun")->trigger();
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    QVERIFY2(runError().startsWith(QLatin1String("ORA-00028: your session has been killed")),
             qPrintable(runError()));
    QString error;
    try {
        f.Action("acRun")->trigger();
    } catch (const EBrenvoOracleError &e) {
        error = e.Message();
        // The program's error handler shows it and offers to reconnect: No keeps the session
        // as it is, Yes logs on again and the statement runs.
        TDialogScript no;
        no.Then([](QDialog *) {}).Answer(QMessageBox::No);
        DisplayErrorMessage(f.Panel.get(), e);
        QCOMPARE(no.Seen().size(), 2);
        QVERIFY2(no.Seen().at(1).contains(QLatin1String("Do you want to reconnect?")),
                 qPrintable(no.Seen().join(u'|')));
        QVERIFY(runError().startsWith(QLatin1String("ORA-00028")));
        TDialogScript yes;
        yes.Then([](QDialog *) {}).Answer(QMessageBox::Yes);
        DisplayErrorMessage(f.Panel.get(), e);
        QCOMPARE(yes.Seen().size(), 2);
    }
    QVERIFY2(error.startsWith(QLatin1String("ORA-00028: your session has been killed")),
             qPrintable(error));
    QCOMPARE(runError(), QString());
    QTRY_COMPARE(f.Frame()->bgData->Model()->rowCount(), 2);
}

void tst_SqlEditorWindow::a_script_run_shows_only_its_own_errors()
{
    TWindowFixture f;
    f.Frame()->acDBMSOutput->setChecked(true);
    f.SetText(QStringLiteral("select no_such_column from wemp;\n"));
    {
        TDialogScript script;
        script.Answer(QMessageBox::No); // do not go on after the error
        f.Action("acRunScript")->trigger();
    }
    QVERIFY2(f.Frame()->mmoScriptOutput->toPlainText().contains(QStringLiteral("ORA-")),
             qPrintable(f.Frame()->mmoScriptOutput->toPlainText()));

    // A run that makes no database call has no error to show.
    f.SetText(QStringLiteral("prompt all is well\n"));
    {
        TDialogScript script;
        f.Action("acRunScript")->trigger();
    }
    const QString output = f.Frame()->mmoScriptOutput->toPlainText();
    QVERIFY2(output.contains(QStringLiteral("all is well")), qPrintable(output));
    QVERIFY2(!output.contains(QStringLiteral("ORA-")), qPrintable(output));
    QVERIFY2(!f.Frame()->mmoDBMSOutput->toPlainText().contains(QStringLiteral("ORA-")),
             qPrintable(f.Frame()->mmoDBMSOutput->toPlainText()));
}

void tst_SqlEditorWindow::a_plsql_typo_shows_its_cause_in_the_box_and_the_status_bar()
{
    TWindowFixture f;
    f.Frame()->acDBMSOutput->setChecked(true);
    f.SetText(QStringLiteral("begin\n  dbms_output.put_line('before');\nend;"));
    f.Action("acRun")->trigger();
    QCOMPARE(f.Frame()->StatusPanelText(4),
             QStringLiteral("PL/SQL procedure successfully completed"));

    f.SetText(QStringLiteral("begin\n  dbms_outpt.put_line('x');\nend;"));
    QString label;
    {
        TDialogScript script;
        script.Then([&label](QDialog *d) {
            if (auto *error = qobject_cast<TfrmErrorMessage *>(d)) {
                label = error->lblMessage->text();
            }
        });
        try {
            f.Action("acRun")->trigger();
            QFAIL("the typo ran");
        } catch (const std::exception &e) {
            // As the application's handler does with every error that reaches it.
            DisplayErrorMessage(f.Panel.get(), e);
        }
    }
    // The box names the cause, not only the position; the status bar has this run's error and
    // the DBMS output page none.
    QVERIFY2(label.startsWith(QStringLiteral("ORA-06550: line 2, column 3:\nPLS-00201: identifier "
                                             "'DBMS_OUTPT.PUT_LINE' must be declared")),
             qPrintable(label));
    QCOMPARE(f.Frame()->StatusPanelText(4), QStringLiteral("ORA-06550: line 2, column 3:"));
    QVERIFY2(!f.Frame()->mmoDBMSOutput->toPlainText().contains(QStringLiteral("ORA-")),
             qPrintable(f.Frame()->mmoDBMSOutput->toPlainText()));
}

void tst_SqlEditorWindow::a_password_stays_out_of_the_history_and_the_caption()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("alter user demo identified by \"Sec ret9\" replace demo;"));
    {
        TDialogScript script; // whatever the engine answers
        f.Action("acRun")->trigger();
    }
    const QStringList items =
        HistoryManager().GetHistoryList(TfreSQLEdit::HistoryListName())->Items();
    QVERIFY(!items.isEmpty());
    QCOMPARE(items.first(),
             QStringLiteral("alter user demo identified by ******** replace ********"));
    QVERIFY2(!f.Frame()->GetDescriptiveCaption().contains(QStringLiteral("Sec")),
             qPrintable(f.Frame()->GetDescriptiveCaption()));
}

void tst_SqlEditorWindow::desc_opens_the_picker_on_the_table()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("desc wemp"));
    f.Action("acRun")->trigger();
    TfrmColumnDialog *picker = TfrmColumnDialog::Instance();
    QVERIFY(picker);
    QCOMPARE(picker->Frames()->SelectedTables(), QStringList{QStringLiteral("WEMP")});
    auto *columns = picker->findChild<QTreeWidget *>(QStringLiteral("lvColumns"));
    QCOMPARE(columns->topLevelItemCount(), 2);
    QCOMPARE(columns->topLevelItem(1)->text(0), QStringLiteral("ENAME"));
    // A second DESC while the picker is open switches it to the other table.
    f.SetText(QStringLiteral("describe wdept"));
    f.Action("acRun")->trigger();
    QCOMPARE(TfrmColumnDialog::Instance(), picker);
    QCOMPARE(picker->Frames()->SelectedTables(), QStringList{QStringLiteral("WDEPT")});
    QCOMPARE(columns->topLevelItem(0)->text(0), QStringLiteral("DEPTNO"));
}

void tst_SqlEditorWindow::explain_plan_shows_the_plan_tree()
{
    TWindowFixture f;
    f.SetText(QStringLiteral("select ename from wemp where empno = 1"));
    f.Action("acExplainPlan")->trigger();
    QCOMPARE(f.Frame()->pcOutput->currentWidget(), f.Frame()->tsExplainplan);
    auto *plan = qobject_cast<TfreExplainPlan *>(f.Frame()->eppPlan);
    if (plan == nullptr) {
        plan = f.Frame()->eppPlan->findChild<TfreExplainPlan *>();
    }
    QVERIFY(plan);
    auto *tree = plan->findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"));
    QVERIFY(tree);
    QVERIFY(tree->topLevelItemCount() > 0);
    QVERIFY2(tree->topLevelItem(0)->text(0).contains(QStringLiteral("SELECT STATEMENT"),
                                                     Qt::CaseInsensitive),
             qPrintable(tree->topLevelItem(0)->text(0)));
    // A new text resets the page.
    f.Action("acNewFile")->trigger();
    f.Frame()->Reset();
}

void tst_SqlEditorWindow::files_save_reopen_and_outside_changes()
{
    TWindowFixture f;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("query.sql"));
    f.SetText(QStringLiteral("select * from wemp"));
    {
        TDialogScript script;
        script.ChooseFile(path);
        f.Action("acSaveFileAs")->trigger();
        QCOMPARE(script.Pending(), 0);
    }
    QCOMPARE(ReadFile(path), QByteArray("select * from wemp"));
    QCOMPARE(StandardEditorConfig()->SQLEditor->SavePath, QFileInfo(path).absolutePath());
    QCOMPARE(f.Panel->LRUManager()->LRUItems().value(0), path);

    // Close the tab, then open the file again through the open dialog.
    f.Action("acCloseCurrentFile")->trigger();
    QVERIFY(f.Frame()->FileName().isEmpty());
    {
        TDialogScript script;
        script.ChooseFile(path);
        f.Action("acOpenFile")->trigger();
    }
    QCOMPARE(f.Frame()->FileName(), path);
    QCOMPARE(f.Frame()->Editor()->text(), QStringLiteral("select * from wemp"));

    // Another program writes the file: activation asks once; No keeps the text.
    {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write("select 1 from dual");
        QVERIFY(out.flush());
        QVERIFY(out.setFileTime(QFileInfo(path).lastModified().addSecs(5),
                                QFileDevice::FileModificationTime));
    }
    {
        TDialogScript script;
        script.Answer(QMessageBox::No);
        f.Panel->AfterActivate();
        QCOMPARE(script.Seen().size(), 1);
        f.Panel->AfterActivate();
        QCOMPARE(script.Seen().size(), 1);
    }
    QCOMPARE(f.Frame()->Editor()->text(), QStringLiteral("select * from wemp"));
}

void tst_SqlEditorWindow::client_start_never_carries_the_password()
{
    TWindowFixture f;
    QTemporaryDir dir;
    const QString client = WriteFakeClient(dir);
    OracleConfig()->Tools->SQLPlusPath = client;
    const QString nlsBefore = QString::fromLocal8Bit(qgetenv("NLS_LANG"));
    const QString script = dir.filePath(QStringLiteral("run.sql"));
    {
        QFile s(script);
        s.open(QIODevice::WriteOnly);
        s.write("select 1 from dual;\n");
    }
    f.Panel->OpenThisFile(script);
    const QString password = QStringLiteral("Pw4711x");
    f.Manager.ChangeConnectionPassword(f.ConnID, password);

    QStringList command;
    QString folder;
    QProcessEnvironment environment;
    f.Panel->OnAskSQLPlusChoice = [] { return TfrePanelSQLEditor::spcRunScript; };
    f.Panel->OnFindExecutable = [](const QString &name) {
        return name == QLatin1String("xterm") ? QStringLiteral("/usr/bin/xterm") : QString();
    };
    f.Panel->OnStartProcess = [&](const QStringList &c, const QString &w,
                                  const QProcessEnvironment &e) {
        command = c;
        folder = w;
        environment = e;
        return true;
    };
    f.Action("actRunScriptInSQLplus")->trigger();
    QCOMPARE(command.value(0), QStringLiteral("/usr/bin/xterm"));
    QVERIFY(
        command.contains(QStringLiteral("SQL*Plus - ") + f.Manager.GetConnDescriptor(f.ConnID)));
    QCOMPARE(folder, dir.path());
    QVERIFY(!command.join(' ').contains(password));
    QVERIFY(!environment.toStringList().join(' ').contains(password));
    QCOMPARE(environment.value(QStringLiteral("NLS_LANG")),
             OracleConfig()->Tools->NLSLanguage.trimmed());
    QCOMPARE(QString::fromLocal8Bit(qgetenv("NLS_LANG")),
             nlsBefore); // the program's own is untouched

    // The credential file is the owner's alone and holds the password.
    const int shellAt = int(command.indexOf(QStringLiteral("/bin/sh")));
    QVERIFY(shellAt > 0);
    const QString credentials = command.value(shellAt + 5);
    QVERIFY(QFileInfo(credentials).isFile());
    QCOMPARE(QFileInfo(credentials).permissions() &
                 (QFileDevice::ReadGroup | QFileDevice::ReadOther),
             QFileDevice::Permissions());
    QCOMPARE(ReadFile(credentials), password.toUtf8() + "\n");

    // Run what the terminal would run: the client gets the password on its input and the login,
    // the database and the script as arguments; the file is gone afterwards.
    QProcess shell;
    QProcessEnvironment shellEnv = environment;
    const QString out = dir.filePath(QStringLiteral("out.txt"));
    shellEnv.insert(QStringLiteral("BRENVO_FAKE_OUT"), out);
    shell.setProcessEnvironment(shellEnv);
    shell.start(command.value(shellAt), command.mid(shellAt + 1));
    QVERIFY(shell.waitForFinished(10000));
    QVERIFY(!QFileInfo::exists(credentials));
    const QString reported = QString::fromUtf8(ReadFile(out)).trimmed();
    QVERIFY2(reported.startsWith(password + QStringLiteral("|--db ")), qPrintable(reported));
    QVERIFY2(reported.endsWith(QStringLiteral(" --login ") + f.Manager.GetUserName(f.ConnID) +
                               QStringLiteral(" --password-stdin ") + script),
             qPrintable(reported));
}

void tst_SqlEditorWindow::client_start_refuses_without_client_or_terminal_data()
{
    QTest::addColumn<QString>("configured");
    QTest::addColumn<bool>("terminal");
    QTest::addColumn<QString>("message");
    QTest::newRow("configured path names nothing")
        << "/nonexistent/sqlplus" << true
        << "SQL*Plus not found on specified path: /nonexistent/sqlplus";
    QTest::newRow("no terminal") << "FAKE" << false << "No terminal window program was found";
}

void tst_SqlEditorWindow::client_start_refuses_without_client_or_terminal()
{
    QFETCH(QString, configured);
    QFETCH(bool, terminal);
    QFETCH(QString, message);
    TWindowFixture f;
    QTemporaryDir dir;
    OracleConfig()->Tools->SQLPlusPath =
        configured == QLatin1String("FAKE") ? WriteFakeClient(dir) : configured;
    bool started = false;
    f.Panel->OnFindExecutable = [terminal](const QString &) {
        return terminal ? QStringLiteral("/usr/bin/xterm") : QString();
    };
    f.Panel->OnStartProcess = [&](const QStringList &, const QString &,
                                  const QProcessEnvironment &) {
        started = true;
        return true;
    };
    try {
        f.Action("actRunScriptInSQLplus")->trigger();
        QFAIL("the start went ahead");
    } catch (const ESQLPlusStartError &e) {
        QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
    }
    QVERIFY(!started);
    try {
        TSQLPlusStart::ResolveClient(QString(), QString());
        QFAIL("a client without a path");
    } catch (const ESQLPlusStartError &e) {
        QCOMPARE(e.Message(),
                 QStringLiteral("No path to SQL*Plus has been specified under Oracle settings!"));
    }
}

void tst_SqlEditorWindow::failed_or_cancelled_save_starts_no_client_data()
{
    QTest::addColumn<bool>("untitled");
    QTest::addColumn<int>("confirm");
    QTest::newRow("Save As cancelled") << true << int(QMessageBox::Yes);
    QTest::newRow("save not confirmed") << false << int(QMessageBox::No);
    QTest::newRow("save fails") << false << int(QMessageBox::Yes);
}

void tst_SqlEditorWindow::failed_or_cancelled_save_starts_no_client()
{
    QFETCH(bool, untitled);
    QFETCH(int, confirm);
    TWindowFixture f;
    QTemporaryDir dir;
    OracleConfig()->Tools->SQLPlusPath = WriteFakeClient(dir);
    const QString path = dir.filePath(QStringLiteral("run.sql"));
    const bool saveFails = !untitled && confirm == QMessageBox::Yes;
    if (!untitled) {
        QFile s(path);
        s.open(QIODevice::WriteOnly);
        s.write("select 1 from dual;\n");
        s.close();
        f.Panel->OpenThisFile(path);
        if (saveFails) {
            // A folder now stands where the file was, so the save cannot replace it.
            QFile::remove(path);
            QVERIFY(QDir().mkpath(path));
        }
    }
    f.Frame()->Editor()->setText(QStringLiteral("select 2 from dual;"));
    bool started = false;
    f.Panel->OnAskSQLPlusChoice = [] { return TfrePanelSQLEditor::spcRunScript; };
    f.Panel->OnFindExecutable = [](const QString &) { return QStringLiteral("/usr/bin/xterm"); };
    f.Panel->OnStartProcess = [&](const QStringList &, const QString &,
                                  const QProcessEnvironment &) {
        started = true;
        return true;
    };
    TDialogScript script;
    script.Answer(QMessageBox::StandardButton(confirm)).Cancel();
    bool raised = false;
    try {
        f.Action("actRunScriptInSQLplus")->trigger();
    } catch (const std::exception &) {
        raised = true;
    }
    QVERIFY(!started);
    QCOMPARE(raised, saveFails);
    QVERIFY(script.Seen().value(0).startsWith(
        QStringLiteral("Since the current file has been modified")));
    QVERIFY(f.Frame()->Editor()->isModified());
}

void tst_SqlEditorWindow::code_language_menus_follow_the_setting()
{
    TWindowFixture f;
    QAction *java = f.Panel->findChild<QAction *>(QStringLiteral("mimCode6"));
    QVERIFY(java);
    QCOMPARE(java->text(), QStringLiteral("Java"));
    java->trigger();
    QCOMPARE(StandardEditorConfig()->SQLEditor->CodeLanguage, clJava);
    QVERIFY(java->isChecked());
    QAction *toolbarItem = f.Panel->findChild<QAction *>(QStringLiteral("tbiCode6"));
    QVERIFY(toolbarItem && toolbarItem->isChecked());
    QVERIFY(!f.Panel->findChild<QAction *>(QStringLiteral("tbiCode5"))->isChecked());
    StandardEditorConfig()->SQLEditor->CodeLanguage = clDelphi;
}

void tst_SqlEditorWindow::make_and_strip_code_round_trip()
{
    TWindowFixture f;
    const QString sql = QStringLiteral("select ename\n  from wemp\n where ename = 'O''Hara'");
    f.SetText(sql);
    f.Panel->findChild<QAction *>(QStringLiteral("mimCode6"))->trigger(); // Java
    struct TRestore {
        ~TRestore() { StandardEditorConfig()->SQLEditor->CodeLanguage = clDelphi; }
    } restore;
    TDialogScript script; // the note that the code is on the clipboard
    f.Frame()->Editor()->selectAll();
    f.Panel->UpdateActions();
    QVERIFY(f.Action("acMakeCode")->isEnabled());
    f.Action("acMakeCode")->trigger();
    const QString code = QGuiApplication::clipboard()->text();
    QVERIFY2(code != sql && code.contains(QStringLiteral("ename")), qPrintable(code));
    f.SetText(code);
    f.Frame()->Editor()->selectAll();
    f.Panel->UpdateActions();
    f.Action("acStripCode")->trigger();
    QCOMPARE(f.Frame()->Editor()->text().trimmed(), sql);
}

BRENVO_TEST(tst_SqlEditorWindow)
#include "tst_SqlEditorWindow.moc"
