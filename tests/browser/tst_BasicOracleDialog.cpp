#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/BrowserManager.h"
#include "browser/ColumnSelector.h"
#include "browser/ToolIndexDialogs.h"
#include "browser/ToolObjectDialogs.h"
#include "core/XMLSettingsLoader.h"
#include "language/BasicSqlViewer.h"
#include "results/Exporter.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QListWidget>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

namespace
{

// A dialog whose script is a fixed text; counts how often the script was written.
class TScriptDialog : public TfrmBasicOracleDialog
{
public:
    TScriptDialog(TConnID ConnID, const QString &ObjectName = QStringLiteral("MY_TABLE"))
        : TfrmBasicOracleDialog(nullptr, ConnID, QStringLiteral("DEMO"), ObjectName)
    {
    }
    void BuildSQLStatement(const TAddLineProc &AddProc) override
    {
        ++Builds;
        AddProc(Script);
    }
    QString Script;
    int Builds = 0;
};

// Lines of the preview that carry the running-statement marker (0-based).
QList<int> MarkedLines(TfrmBasicOracleDialog &Dialog)
{
    QList<int> lines;
    QsciScintilla *memo = Dialog.bsrPreview->CodeEditor();
    for (int line = 0; line < memo->lines(); ++line) {
        if (memo->markersAtLine(line) & (1u << Dialog.ExecuteMarker())) {
            lines << line;
        }
    }
    return lines;
}

const QString ThreeStatements = QStringLiteral("insert into dlg_t values (1);\n"
                                               "insert into dlg_nosuch values (2);\n"
                                               "insert into dlg_t values (3);");

} // namespace

class tst_BasicOracleDialog : public QObject
{
    Q_OBJECT
private slots:
    void ok_on_general_rebuilds_and_on_source_runs_what_is_shown();
    void an_empty_script_has_nothing_to_do();
    void the_error_prompt_decides_the_rest_of_the_run_data();
    void the_error_prompt_decides_the_rest_of_the_run();
    void yes_to_all_lasts_one_run_only();
    void the_output_page_keeps_every_line_in_order();
    void stopping_during_the_first_statement_keeps_the_dialog_open_data();
    void stopping_during_the_first_statement_keeps_the_dialog_open();
    void a_compilation_error_does_not_prompt();
    void save_script_and_output_propose_their_extensions();
    void open_in_the_sql_editor_proposes_the_lower_case_name();
    void a_failed_check_shows_its_message_and_runs_nothing();
    void recompile_schemas_are_checked_again_after_a_restart();
    void passwords_are_shown_masked_and_run_as_typed();
};

void tst_BasicOracleDialog::ok_on_general_rebuilds_and_on_source_runs_what_is_shown()
{
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_t (n number)"));
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    QCOMPARE(dialog.pcMain->currentWidget(), dialog.tsGeneral);
    QVERIFY(!dialog.pcMain->isTabVisible(dialog.pcMain->indexOf(dialog.tsOutput)));

    // The Source page shows the script of the moment.
    dialog.Script = QStringLiteral("insert into dlg_t values (1);");
    dialog.pcMain->setCurrentWidget(dialog.tsSource);
    QCOMPARE(dialog.bsrPreview->CodeEditor()->text().trimmed(), dialog.Script);
    // OK on the Source page runs what is shown, not a fresh script.
    dialog.Script = QStringLiteral("insert into dlg_t values (2);");
    const int builds = dialog.Builds;
    QVERIFY(RunOk(dialog));
    QCOMPARE(dialog.Builds, builds);
    QCOMPARE(f.Value(QStringLiteral("select sum(n) from dlg_t")), QString("1"));

    // OK on the General page writes the script again from the options.
    TScriptDialog second(f.ConnID);
    second.show();
    second.Script = QStringLiteral("insert into dlg_t values (10);");
    QVERIFY(RunOk(second));
    QCOMPARE(f.Value(QStringLiteral("select sum(n) from dlg_t")), QString("11"));
    QVERIFY(!second.acScriptCancel->isEnabled());
}

void tst_BasicOracleDialog::an_empty_script_has_nothing_to_do()
{
    TToolFixture f;
    TMessageAnswers answers;
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    dialog.Script = QStringLiteral("  ");
    QVERIFY(!RunOk(dialog));
    QCOMPARE(answers.Texts, QStringList{"There is nothing to do!"});
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.pcMain->isTabVisible(dialog.pcMain->indexOf(dialog.tsOutput)));
}

void tst_BasicOracleDialog::the_error_prompt_decides_the_rest_of_the_run_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("sum");
    QTest::newRow("No stops before the third") << "btnNo"
                                               << "1";
    QTest::newRow("Yes runs the third") << "btnYes"
                                        << "4";
    QTest::newRow("Yes to All runs the third") << "btnYesToAll"
                                               << "4";
}

void tst_BasicOracleDialog::the_error_prompt_decides_the_rest_of_the_run()
{
    QFETCH(QString, answer);
    QFETCH(QString, sum);
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_t (n number)"));
    TMessageAnswers answers(answer);
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    dialog.Script = ThreeStatements;
    QList<QList<int>> marked;
    answers.OnBox = [&](QMessageBox *) { marked << MarkedLines(dialog); };
    QVERIFY(!RunOk(dialog));
    QCOMPARE(answers.Texts.size(), 1);
    QVERIFY2(answers.Texts[0].contains("ORA-00942"), qPrintable(answers.Texts[0]));
    QVERIFY(answers.Texts[0].contains("Continue script..."));
    // One marker, on the failing statement's line.
    QCOMPARE(marked, (QList<QList<int>>{{1}}));
    QCOMPARE(f.Value(QStringLiteral("select sum(n) from dlg_t")), sum);
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.pcMain->currentWidget(), dialog.tsOutput);
    QVERIFY(dialog.mmoOutput->toPlainText().contains("ORA-00942"));
    QVERIFY(!dialog.acScriptCancel->isEnabled());
}

void tst_BasicOracleDialog::the_output_page_keeps_every_line_in_order()
{
    // Hundreds of short statements, their feedback in two kinds, then a failing one: the page
    // holds one line per statement in run order, then the error.
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_t (n number)"));
    TMessageAnswers answers(QStringLiteral("btnNo"));
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    const int count = 450;
    QStringList script;
    for (int i = 0; i < count; ++i) {
        script << (i % 7 == 6 ? QStringLiteral("delete from dlg_t where n < 0;")
                              : QStringLiteral("insert into dlg_t values (%1);").arg(i));
    }
    script << QStringLiteral("insert into dlg_nosuch values (0);");
    dialog.Script = script.join(QLatin1Char('\n'));
    QVERIFY(!RunOk(dialog));
    // Each statement's feedback and the blank line after it.
    const QStringList lines = dialog.mmoOutput->toPlainText().split(QLatin1Char('\n'));
    QVERIFY2(lines.size() > 2 * count, qPrintable(QString::number(lines.size())));
    const QString inserted = lines.at(0);
    const QString deleted = lines.at(12);
    QVERIFY2(inserted != deleted && !inserted.isEmpty() && !deleted.isEmpty(),
             qPrintable(lines.mid(0, 14).join(QLatin1Char('|'))));
    for (int i = 0; i < count; ++i) {
        QCOMPARE(lines.at(2 * i), i % 7 == 6 ? deleted : inserted);
        QCOMPARE(lines.at(2 * i + 1), QString());
    }
    QVERIFY(lines.mid(2 * count).join(QLatin1Char('\n')).contains(QStringLiteral("ORA-00942")));
}

void tst_BasicOracleDialog::yes_to_all_lasts_one_run_only()
{
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_t (n number)"));
    TMessageAnswers answers(QStringLiteral("btnYesToAll"));
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    dialog.Script = ThreeStatements + QStringLiteral("\ninsert into dlg_nosuch values (4);");
    QVERIFY(!RunOk(dialog));
    QCOMPARE(answers.Texts.size(), 1);
    // The next press of OK asks again.
    answers.Answer = QStringLiteral("btnNo");
    dialog.pcMain->setCurrentWidget(dialog.tsGeneral);
    QVERIFY(!RunOk(dialog));
    QCOMPARE(answers.Texts.size(), 2);
    QCOMPARE(f.Value(QStringLiteral("select sum(n) from dlg_t")), QString("5"));
}

void tst_BasicOracleDialog::stopping_during_the_first_statement_keeps_the_dialog_open_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel button") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("close button") << "close";
}

void tst_BasicOracleDialog::stopping_during_the_first_statement_keeps_the_dialog_open()
{
    QFETCH(QString, how);
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_t (n number)"));
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    dialog.Script = QStringLiteral("begin dbms_lock.sleep(0.5); end;\n/\n"
                                   "insert into dlg_t values (1);");
    bool runningWhenStopped = false;
    bool cancelEnabled = false;
    QTimer::singleShot(150, &dialog, [&] {
        runningWhenStopped = dialog.IsRunning();
        cancelEnabled = dialog.acScriptCancel->isEnabled();
        if (how == QLatin1String("cancel")) {
            dialog.btnCancel->click();
        } else if (how == QLatin1String("escape")) {
            QTest::keyClick(&dialog, Qt::Key_Escape);
        } else {
            dialog.close();
        }
    });
    QVERIFY(!RunOk(dialog));
    QVERIFY(runningWhenStopped);
    QVERIFY(cancelEnabled);
    QVERIFY(dialog.isVisible());
    QCOMPARE(f.Value(QStringLiteral("select count(*) from dlg_t")), QString("0"));
    QCOMPARE(dialog.pcMain->currentWidget(), dialog.tsOutput);
    // Idle again, Cancel closes the dialog.
    dialog.btnCancel->click();
    QVERIFY(!dialog.isVisible());
}

void tst_BasicOracleDialog::a_compilation_error_does_not_prompt()
{
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_t (n number)"));
    TMessageAnswers answers(QStringLiteral("btnNo"));
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    dialog.Script = QStringLiteral("create or replace procedure dlg_bad is\nbegin\n  nosuch_call;\n"
                                   "end;\n/\ninsert into dlg_t values (1);");
    RunOk(dialog);
    QCOMPARE(answers.Texts, QStringList());
    QCOMPARE(f.Value(QStringLiteral("select count(*) from dlg_t")), QString("1"));
}

void tst_BasicOracleDialog::save_script_and_output_propose_their_extensions()
{
    TToolFixture f;
    QTemporaryDir dir;
    TScriptDialog dialog(f.ConnID);
    dialog.show();
    dialog.Script = QStringLiteral("select 'Größe' as label from dual;");
    QStringList suffixes;
    TResultsFixture::OnModal([&](QDialog *Dialog) {
        if (auto *save = qobject_cast<QFileDialog *>(Dialog)) {
            suffixes << save->defaultSuffix();
            save->selectFile(dir.filePath(save->defaultSuffix() == QLatin1String("sql")
                                              ? QStringLiteral("script")
                                              : QStringLiteral("output")));
            static_cast<QDialog *>(save)->accept();
        }
    });
    dialog.pcMain->setCurrentWidget(dialog.tsSource);
    dialog.acScriptSave->trigger();
    QVERIFY(RunOk(dialog));
    dialog.acOutputSave->trigger();
    CloseUnansweredMessages();
    QCOMPARE(suffixes, (QStringList{"sql", "lst"}));
    QCOMPARE(dialog.sdSource->nameFilters().first(), QString("SQL files (*.sql)"));
    QCOMPARE(dialog.sdOutput->nameFilters().first(), QString("LST files (*.lst)"));
    QFile script(dir.filePath("script.sql"));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(script.readAll()).trimmed(), dialog.Script);
    QFile output(dir.filePath("output.lst"));
    QVERIFY(output.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(output.readAll()).contains(QStringLiteral("Größe")));
}

void tst_BasicOracleDialog::open_in_the_sql_editor_proposes_the_lower_case_name()
{
    TToolFixture f;
    TScriptDialog dialog(f.ConnID, QStringLiteral("EMP_INDEX"));
    dialog.Script = QStringLiteral("select 1\nfrom dual;");
    QString text;
    QString name;
    TConnID conn = NoConnection;
    const auto saved = SqlEditorTarget();
    SqlEditorTarget() = [&](TConnID ConnID, const QString &Text, const QString &ProposedName) {
        conn = ConnID;
        text = Text;
        name = ProposedName;
    };
    dialog.acOpenInSQLEditor->trigger();
    SqlEditorTarget() = saved;
    QCOMPARE(conn, f.ConnID);
    QCOMPARE(text, dialog.Script);
    QCOMPARE(name, QString("emp_index"));
}

void tst_BasicOracleDialog::a_failed_check_shows_its_message_and_runs_nothing()
{
    TToolFixture f;
    f.Exec(QStringLiteral("create table dlg_t (n number)"));
    TMessageAnswers answers;
    TfrmToolNewIndex dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QStringLiteral("DLG_T"));
    dialog.show();
    QCOMPARE(dialog.ColumnSelector->clxColumns->count(), 1);
    dialog.ColumnSelector->clxColumns->item(0)->setCheckState(Qt::Checked);
    QVERIFY(!RunOk(dialog));
    QCOMPARE(answers.Texts, QStringList{"Specify a name for the index first!"});
    QVERIFY(!dialog.pcMain->isTabVisible(dialog.pcMain->indexOf(dialog.tsOutput)));
    QCOMPARE(
        f.Value(QStringLiteral("select count(*) from user_indexes where table_name = 'DLG_T'")),
        QString("0"));
    // A name that is no Oracle name is refused before any script is written.
    dialog.edtIndexName->setText(QStringLiteral("1st-index"));
    QVERIFY(!RunOk(dialog));
    QCOMPARE(answers.Texts.size(), 2);
    QVERIFY(answers.Texts[1].contains("1st-index"));
    QCOMPARE(
        f.Value(QStringLiteral("select count(*) from user_indexes where table_name = 'DLG_T'")),
        QString("0"));
}

void tst_BasicOracleDialog::recompile_schemas_are_checked_again_after_a_restart()
{
    TToolFixture f;
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    f.Exec(QStringLiteral("create view dlg_v as select * from dual"), system);
    const QString file =
        GetSettingsFileName(QString::fromLatin1(TdtmBrowserManager::FileName), true);
    QFile::remove(file);
    auto checked = [&](TfrmToolRecompileObjects &Dialog) {
        QStringList names;
        for (int i = 0; i < Dialog.clxSchemaList->count(); ++i) {
            if (Dialog.clxSchemaList->item(i)->checkState() == Qt::Checked) {
                names << Dialog.clxSchemaList->item(i)->text();
            }
        }
        return names;
    };
    {
        TdtmBrowserManager store;
        TfrmToolRecompileObjects dialog(nullptr, system, QStringLiteral("DEMO"), QString());
        QCOMPARE(checked(dialog), QStringList{"DEMO"});
        const auto found =
            dialog.clxSchemaList->findItems(QStringLiteral("SYSTEM"), Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        found.first()->setCheckState(Qt::Checked);
        dialog.BuildScript();
    }
    TdtmBrowserManager store;
    TfrmToolRecompileObjects dialog(nullptr, system, QStringLiteral("DEMO"), QString());
    QCOMPARE(checked(dialog), (QStringList{"DEMO", "SYSTEM"}));
    QFile::remove(file);
}

BRENVO_TEST(tst_BasicOracleDialog)
#include "tst_BasicOracleDialog.moc"

void tst_BasicOracleDialog::passwords_are_shown_masked_and_run_as_typed()
{
    TToolFixture f;
    QTemporaryDir dir;
    const TConnID system = f.Manager->CreateConnection(QStringLiteral("system"),
                                                       QStringLiteral("manager"), f.DatabasePath());
    TScriptDialog dialog(system, QStringLiteral("DLG_PW"));
    dialog.show();
    dialog.Script = QStringLiteral("create user dlg_pw identified by \"Secret9x\";\n"
                                   "grant create session to dlg_pw;");
    QStringList editorTexts;
    auto &target = SqlEditorTarget();
    const auto savedTarget = target;
    target = [&editorTexts](TConnID, const QString &Text, const QString &) { editorTexts << Text; };
    TResultsFixture::OnModal([&](QDialog *Dialog) {
        if (auto *save = qobject_cast<QFileDialog *>(Dialog)) {
            save->selectFile(dir.filePath(QStringLiteral("script.sql")));
            static_cast<QDialog *>(save)->accept();
        }
    });
    dialog.pcMain->setCurrentWidget(dialog.tsSource);
    const QString shown = dialog.bsrPreview->CodeEditor()->text();
    QVERIFY2(!shown.contains(QStringLiteral("Secret9x")), qPrintable(shown));
    QVERIFY(shown.contains(QStringLiteral("identified by ")));
    QCOMPARE(shown.count(QLatin1Char('\n')), dialog.Script.count(QLatin1Char('\n')));
    dialog.acScriptCopy->trigger();
    QVERIFY(!QApplication::clipboard()->text().contains(QStringLiteral("Secret9x")));
    dialog.acScriptSave->trigger();
    dialog.acOpenInSQLEditor->trigger();
    target = savedTarget;
    QFile script(dir.filePath(QStringLiteral("script.sql")));
    QVERIFY(script.open(QIODevice::ReadOnly));
    QVERIFY(!QString::fromUtf8(script.readAll()).contains(QStringLiteral("Secret9x")));
    // the SQL editor gets the script that runs, with the password as typed
    QCOMPARE(editorTexts, QStringList{dialog.Script});

    CloseUnansweredMessages();
    QVERIFY2(RunOk(dialog), qPrintable(dialog.mmoOutput->toPlainText()));
    QVERIFY(!dialog.mmoOutput->toPlainText().contains(QStringLiteral("Secret9x")));
    // The user was made with the password as typed, case kept.
    const TConnID user = f.Manager->CreateConnection(QStringLiteral("dlg_pw"),
                                                     QStringLiteral("Secret9x"), f.DatabasePath());
    QCOMPARE(f.Value(QStringLiteral("select user from dual"), user), QString("DLG_PW"));
}
