#include "BrowserTestFrames.h"
#include "DataNavigatorTestUtil.h"
#include "TestRegistry.h"
#include "ToolDialogTestUtil.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/JobCommitQuestion.h"
#include "browser/JobScripts.h"
#include "browser/SourceViewer.h"
#include "browser/ToolJobDialogs.h"
#include "core/ConfigManager.h"
#include "core/TextUtils.h"
#include "core/ConfirmSQL.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorFrame.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TabbedEditorPanel.h"
#include "engine/Engine.h"
#include "engine/session/DatabaseImpl.h"
#include "engine/session/JobRunner.h"
#include "language/ConnectedCodeEditor.h"
#include "oracle/OracleManager.h"
#include "scripting/ScriptGenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

namespace
{

const QDateTime kStart(QDate(2026, 3, 10), QTime(10, 0, 0));

// The database of the job tests: the engine clock stopped at kStart, DEMO's log table that the
// jobs write, and the frame's script generator. Confirmations, the commit question and tool
// dialogs are answered by the test; every box shown is recorded.
class TJobsFixture : public TDataFixture
{
public:
    TJobsFixture()
    {
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        RegisterJobsBrowserFrame();
        Db = engine::TDatabase::OpenFile(DatabasePath());
        Db->Impl()->Clock->Set(kStart);
        Exec(QStringLiteral("create table job_log (n number)"));
        OnModal([this](QDialog *Dialog) {
            if (auto *confirm = qobject_cast<TfrmConfirmSQL *>(Dialog)) {
                Shown << confirm->lblMessage->text().trimmed();
                (ConfirmYes ? confirm->btnOk : confirm->btnCancel)->click();
            } else if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                Shown << box->text();
                const QString name = box->objectName() == QLatin1String("dlgJobCommitQuestion")
                                         ? (CommitAll ? QStringLiteral("btnCommitAll")
                                                      : QStringLiteral("btnCancel"))
                                         : QString();
                auto *button = name.isEmpty() ? nullptr : box->findChild<QAbstractButton *>(name);
                if (button) {
                    button->click();
                } else {
                    box->reject();
                }
            } else if (OnDialog) {
                OnDialog(Dialog);
            } else {
                Dialog->reject();
            }
        });
    }
    ~TJobsFixture() { OracleScriptGenerator = FSavedGenerator; }

    // Submits a job of DEMO due Seconds after kStart and commits; returns its number.
    qint64 Submit(const QString &What, const QString &Interval = QStringLiteral("sysdate + 1"),
                  int Seconds = 60)
    {
        Exec(QStringLiteral("declare j number; begin dbms_job.submit(j, %1, "
                            "to_date('2026/03/10 10:00:00', 'YYYY/MM/DD HH24:MI:SS') + %2 / 86400, %3); end;")
                 .arg(QuoteSQLStringChr(What, 0))
                 .arg(Seconds)
                 .arg(QuoteSQLStringChr(Interval, 0)));
        Exec(QStringLiteral("commit"));
        return Value(QStringLiteral("select max(job) from user_jobs")).toLongLong();
    }

    // Moves the engine clock and lets the job runner do what is due.
    void ClockTo(const QDateTime &At)
    {
        Db->Impl()->Clock->Set(At);
        QVERIFY(Db->Impl()->Runner->WaitIdle(20000));
    }

    QString Job(qint64 JobNo, const QString &Columns)
    {
        return Value(QStringLiteral("select %1 from user_jobs where job = %2").arg(Columns).arg(JobNo));
    }

    // What another session sees of the log: committed rows only.
    QString CommittedLog()
    {
        if (Other == NoConnection) {
            Other = System();
        }
        return Value(QStringLiteral("select count(*) from demo.job_log"), Other);
    }

    // A jobs frame on DEMO's jobs, the list filled and the job selected (-1: none).
    std::unique_ptr<TfreBrowserJobs> Frame(qint64 JobNo = -1, int Page = TfreBrowserJobs::jpInfo,
                                           const QString &Schema = QStringLiteral("DEMO"))
    {
        auto frame = std::make_unique<TfreBrowserJobs>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->OnRefreshList = [this](QObject *, bool KeepSelection) {
            Refills << KeepSelection;
        };
        frame->SetSelection(Schema, QString(), 0, QString());
        if (JobNo >= 0) {
            Select(*frame, JobNo);
        }
        return frame;
    }

    // Selects the job as the object list does: the node the frame filled.
    void Select(TfreBrowserJobs &Frame, qint64 JobNo)
    {
        TNodeItem root;
        std::vector<std::unique_ptr<TNodeItem>> nodes;
        bool hasImages = false;
        TSchemaData found;
        Frame.FillBrowseList(nullptr, Frame.SchemaName(),
                             [&](TfreBasic *, TNodeItem *, const QString &Caption, int Image, int,
                                 quintptr, bool) {
                                 nodes.push_back(std::make_unique<TNodeItem>());
                                 nodes.back()->Data().Caption = Caption;
                                 nodes.back()->Data().ImageIndex = Image;
                                 return nodes.back().get();
                             },
                             hasImages);
        for (const auto &node : nodes) {
            if (node->Data().CustomNr == JobNo) {
                found = node->Data();
            }
        }
        QVERIFY2(!found.Caption.isEmpty(), qPrintable(QString::number(JobNo)));
        Frame.SetSelectedItem(found);
    }

    TOracleScriptGenerator Generator;
    std::shared_ptr<engine::TDatabase> Db;
    TConnID Other = NoConnection;
    bool ConfirmYes = true;
    bool CommitAll = true;
    QStringList Shown;
    QList<bool> Refills;
    std::function<void(QDialog *)> OnDialog;

private:
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
};

// The SQL editor windows of a test.
class TJobEditorWindows
{
public:
    TJobEditorWindows() : Panels(&WorkArea, &Title)
    {
        ModulePanelManager = &Panels;
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterSQLEditorPanel();
    }
    ~TJobEditorWindows()
    {
        Panels.CloseAllPanels();
        ModulePanelManager = nullptr;
    }
    TfreStandardEdit *ActiveFile()
    {
        auto *panel = qobject_cast<TfrePanelStandardEditor *>(Panels.ActivePanel());
        return panel ? panel->ActiveFile() : nullptr;
    }
    QWidget WorkArea;
    QLabel Title;
    TModulePanelManager Panels;
};

void SetWhen(TfrmToolJobs &Dialog, const QDateTime &When)
{
    Dialog.findChild<QDateEdit *>(QStringLiteral("dprDate"))->setDate(When.date());
    Dialog.findChild<QTimeEdit *>(QStringLiteral("dprTime"))->setTime(When.time());
}

QsciScintilla *WhatEditor(QWidget &Dialog)
{
    return Dialog.findChild<TfreConnectedCodeEditor *>(QStringLiteral("bsrWhat"))->CodeEditor();
}

QString Lines(const QStringList &L)
{
    return L.join(QLatin1Char('\n'));
}

} // namespace

class tst_BrowserJobs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void new_job_script_data();
    void new_job_script();
    void alter_job_script_data();
    void alter_job_script();
    void convert_script_data();
    void convert_script();
    void job_number_of_data();
    void job_number_of();
    void new_job_runs_at_its_time_only_after_the_commit_data();
    void new_job_runs_at_its_time_only_after_the_commit();
    void new_job_action_commits_and_refreshes();
    void modify_changes_only_what_changed_data();
    void modify_changes_only_what_changed();
    void modify_without_change_has_nothing_to_do();
    void list_shows_jobs_with_broken_image();
    void actions_follow_the_browsed_schema();
    void broken_and_back();
    void execute_runs_the_job_and_info_shows_it();
    void remove_asks_and_removes();
    void commit_question_data();
    void commit_question();
    void source_page_shows_the_submit_block();
    void convert_opens_the_script_in_the_sql_editor();
    void deprecation_panel_from_10_0_data();
    void deprecation_panel_from_10_0();
};

// ---------------------------------------------------------------------------------------------
// Script builders

void tst_BrowserJobs::new_job_script_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<int>("forced");
    QTest::addColumn<QString>("expected");
    QTest::newRow("submit") << "null;" << "SYSDATE + 1" << -1
                            << "declare\n  jobno number;\nbegin\n  dbms_job.submit(job => jobno\n"
                               "                 ,what => 'null;'\n"
                               "                 ,next_date => to_date('2026/03/10 10:01:00', 'YYYY/MM/DD HH24:MI:SS')\n"
                               "                 ,interval => 'SYSDATE + 1');\nend;\n/";
    QTest::newRow("isubmit") << "null;" << "SYSDATE + 1" << 42
                             << "begin\n  dbms_job.isubmit(job => 42\n"
                                "                  ,what => 'null;'\n"
                                "                  ,next_date => to_date('2026/03/10 10:01:00', 'YYYY/MM/DD HH24:MI:SS')\n"
                                "                  ,interval => 'SYSDATE + 1');\nend;\n/";
    // Quotes doubled, a line break continued at the indent of the what value.
    QTest::newRow("quotes and lines")
        << "begin\n  log('it''s');\nend;" << "trunc(sysdate) + 'x'" << -1
        << "declare\n  jobno number;\nbegin\n  dbms_job.submit(job => jobno\n"
           "                 ,what => 'begin' || CHR(10) || \r\n"
           "                          '  log(''it''''s'');' || CHR(10) || \r\n"
           "                          'end;'\n"
           "                 ,next_date => to_date('2026/03/10 10:01:00', 'YYYY/MM/DD HH24:MI:SS')\n"
           "                 ,interval => 'trunc(sysdate) + ''x''');\nend;\n/";
    QTest::newRow("forced, line break") << "a;\nb;" << "null" << 0
                                        << "begin\n  dbms_job.isubmit(job => 0\n"
                                           "                  ,what => 'a;' || CHR(10) || \r\n"
                                           "                           'b;'\n"
                                           "                  ,next_date => to_date('2026/03/10 10:01:00', 'YYYY/MM/DD HH24:MI:SS')\n"
                                           "                  ,interval => 'null');\nend;\n/";
}

void tst_BrowserJobs::new_job_script()
{
    QFETCH(QString, what);
    QFETCH(QString, interval);
    QFETCH(int, forced);
    QFETCH(QString, expected);
    QCOMPARE(Lines(NewJobScript({QStringLiteral("2026/03/10 10:01:00"), interval, what}, forced)),
             expected);
}

void tst_BrowserJobs::alter_job_script_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("expected");
    const QString nextDate = "  dbms_job.next_date(job => 7\n"
                             "                    ,next_date => to_date('2026/04/01 08:30:00', 'YYYY/MM/DD HH24:MI:SS'));\n";
    const QString intervalCall = "  dbms_job.interval(job => 7\n"
                                 "                   ,interval => 'sysdate + 1/24');\n";
    const QString whatCall = "  dbms_job.what(job => 7\n"
                             "               ,what => 'x(''a'');' || CHR(10) || \r\n"
                             "                        'y;');\n";
    const QString orgWhen = "2026/03/10 10:01:00", orgInterval = "sysdate + 1", orgWhat = "null;";
    const QString when = "2026/04/01 08:30:00", interval = "sysdate + 1/24", what = "x('a');\ny;";
    QTest::newRow("nothing") << orgWhen << orgInterval << orgWhat << "";
    QTest::newRow("when") << when << orgInterval << orgWhat << "begin\n" + nextDate + "end;\n/";
    QTest::newRow("interval") << orgWhen << interval << orgWhat << "begin\n" + intervalCall + "end;\n/";
    QTest::newRow("what") << orgWhen << orgInterval << what << "begin\n" + whatCall + "end;\n/";
    QTest::newRow("when and what") << when << orgInterval << what
                                   << "begin\n" + nextDate + whatCall + "end;\n/";
    QTest::newRow("interval and what") << orgWhen << interval << what
                                       << "begin\n" + intervalCall + whatCall + "end;\n/";
    QTest::newRow("all") << when << interval << what
                         << "begin\n" + nextDate + intervalCall + whatCall + "end;\n/";
}

void tst_BrowserJobs::alter_job_script()
{
    QFETCH(QString, when);
    QFETCH(QString, interval);
    QFETCH(QString, what);
    QFETCH(QString, expected);
    const TJobScriptFields org{QStringLiteral("2026/03/10 10:01:00"), QStringLiteral("sysdate + 1"),
                               QStringLiteral("null;")};
    QCOMPARE(Lines(AlterJobScript(7, org, {when, interval, what})), expected);
}

void tst_BrowserJobs::convert_script_data()
{
    QTest::addColumn<int>("keywordCase");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper") << int(ccUpper) << "sysdate + 1"
                           << "BEGIN\n  DBMS_SCHEDULER.CREATE_JOB(\n"
                              "    job_name        => 'converted_job_12'\n"
                              "   ,job_type        => 'PLSQL_BLOCK'\n"
                              "   ,job_action      => 'a(''x'');' || CHR(10) || \r\n"
                              "                       'b;'\n"
                              "   ,start_date      => SYSTIMESTAMP\n"
                              "   ,repeat_interval => 'sysdate + 1');\n\n"
                              "  DBMS_JOB.REMOVE(job => '12');\nEND;\n/";
    // The interval's quotes are doubled, so the block still parses.
    QTest::newRow("lower, quoted interval") << int(ccLower) << "next_day(sysdate, 'MONDAY')"
                                            << "begin\n  dbms_scheduler.create_job(\n"
                                               "    job_name        => 'converted_job_12'\n"
                                               "   ,job_type        => 'PLSQL_BLOCK'\n"
                                               "   ,job_action      => 'a(''x'');' || CHR(10) || \r\n"
                                               "                       'b;'\n"
                                               "   ,start_date      => systimestamp\n"
                                               "   ,repeat_interval => 'next_day(sysdate, ''MONDAY'')');\n\n"
                                               "  dbms_job.remove(job => '12');\nend;\n/";
}

void tst_BrowserJobs::convert_script()
{
    QFETCH(int, keywordCase);
    QFETCH(QString, interval);
    QFETCH(QString, expected);
    TKeywordCase kc{TCharCase(keywordCase)};
    QCOMPARE(Lines(ConvertJobScript(12, QStringLiteral("a('x');\nb;"), interval)), expected);
}

void tst_BrowserJobs::job_number_of_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("number");
    QTest::newRow("plain") << "42" << qint64(42);
    QTest::newRow("caption") << "[7]  null;" << qint64(7);
    QTest::newRow("text") << "null;" << qint64(-1);
    QTest::newRow("injection") << "1); drop table x; --" << qint64(-1);
    QTest::newRow("empty") << "" << qint64(-1);
}

void tst_BrowserJobs::job_number_of()
{
    QFETCH(QString, text);
    QFETCH(qint64, number);
    QCOMPARE(JobNumberOf(text), number);
}

// ---------------------------------------------------------------------------------------------
// Dialogs on the engine

void tst_BrowserJobs::new_job_runs_at_its_time_only_after_the_commit_data()
{
    QTest::addColumn<int>("forced");
    QTest::newRow("submit") << -1;
    QTest::newRow("isubmit 4711") << 4711;
}

void tst_BrowserJobs::new_job_runs_at_its_time_only_after_the_commit()
{
    QFETCH(int, forced);
    TJobsFixture f;
    TfrmToolNewJob dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
    QCOMPARE(dialog.windowTitle(), QString("Create a new job"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("edtInterval"))->text(),
             QString("SYSDATE + 1"));
    SetWhen(dialog, kStart.addSecs(60));
    WhatEditor(dialog)->setText(QStringLiteral("insert into job_log values (1);"));
    if (forced >= 0) {
        dialog.findChild<QCheckBox *>(QStringLiteral("chkForceJobNo"))->setChecked(true);
        dialog.findChild<QSpinBox *>(QStringLiteral("edtJobNo"))->setValue(forced);
    }
    QVERIFY2(RunOk(dialog), qPrintable(dialog.mmoOutput->toPlainText()));
    const QString job = f.Value(QStringLiteral("select max(job) from user_jobs"));
    if (forced >= 0) {
        QCOMPARE(job, QString::number(forced));
    }
    QCOMPARE(f.Job(job.toLongLong(), QStringLiteral("to_char(next_date, 'yyyy-mm-dd hh24:mi:ss')")),
             QString("2026-03-10 10:01:00"));
    // Not committed: the queue does not run it, even when it is due.
    f.ClockTo(kStart.addSecs(120));
    QCOMPARE(f.CommittedLog(), QString("0"));
    f.ClockTo(kStart);
    CommitJobChange(f.ConnID);
    f.ClockTo(kStart.addSecs(59));
    QCOMPARE(f.CommittedLog(), QString("0"));
    f.ClockTo(kStart.addSecs(60));
    QCOMPARE(f.CommittedLog(), QString("1"));
    QCOMPARE(f.Job(job.toLongLong(), QStringLiteral("to_char(next_date, 'yyyy-mm-dd hh24:mi:ss')")),
             QString("2026-03-11 10:01:00"));
}

void tst_BrowserJobs::new_job_action_commits_and_refreshes()
{
    TJobsFixture f;
    auto frame = f.Frame();
    QVERIFY(frame->acNewJob->isEnabled());
    f.OnDialog = [](QDialog *Dialog) {
        auto *dialog = qobject_cast<TfrmToolNewJob *>(Dialog);
        QVERIFY(dialog);
        SetWhen(*dialog, kStart.addSecs(30));
        WhatEditor(*dialog)->setText(QStringLiteral("insert into job_log values (2);"));
        dialog->btnOk->click();
    };
    frame->acNewJob->trigger();
    QCOMPARE(f.Shown, QStringList());
    QCOMPARE(f.Refills, QList<bool>{true});
    f.ClockTo(kStart.addSecs(30));
    QCOMPARE(f.CommittedLog(), QString("1"));
    // Cancel in the dialog: nothing committed, no refill.
    f.OnDialog = [](QDialog *Dialog) { Dialog->reject(); };
    frame->acNewJob->trigger();
    QCOMPARE(f.Refills.size(), 1);
}

void tst_BrowserJobs::modify_changes_only_what_changed_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("expected");
    QTest::newRow("interval") << "interval"
                              << "2026-03-10 10:01:00|sysdate + 2|insert into job_log values (1);";
    QTest::newRow("when") << "when" << "2026-03-12 09:00:00|sysdate + 1|insert into job_log values (1);";
    QTest::newRow("what") << "what" << "2026-03-10 10:01:00|sysdate + 1|insert into job_log values ('it''s');";
}

void tst_BrowserJobs::modify_changes_only_what_changed()
{
    QFETCH(QString, field);
    QFETCH(QString, expected);
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("insert into job_log values (1);"));
    auto frame = f.Frame(job);
    QVERIFY(frame->acModifyJob->isEnabled());
    QString script;
    f.OnDialog = [&](QDialog *Dialog) {
        auto *dialog = qobject_cast<TfrmToolAlterJob *>(Dialog);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QString("Modify job"));
        QCOMPARE(dialog->Original(),
                 (TJobScriptFields{"2026/03/10 10:01:00", "sysdate + 1", "insert into job_log values (1);"}));
        if (field == "interval") {
            dialog->findChild<QLineEdit *>(QStringLiteral("edtInterval"))->setText("sysdate + 2");
        } else if (field == "when") {
            SetWhen(*dialog, QDateTime(QDate(2026, 3, 12), QTime(9, 0)));
        } else {
            WhatEditor(*dialog)->setText(QStringLiteral("insert into job_log values ('it''s');"));
        }
        script = ScriptText(*dialog);
        dialog->btnOk->click();
    };
    frame->acModifyJob->trigger();
    QCOMPARE(script.count(QStringLiteral("dbms_job.")), 1);
    QVERIFY2(script.endsWith("end;\n/"), qPrintable(script));
    QCOMPARE(f.Refills, QList<bool>{true});
    QCOMPARE(f.Value(QStringLiteral("select to_char(next_date, 'yyyy-mm-dd hh24:mi:ss') || '|' || "
                                    "interval || '|' || what from dba_jobs where job = %1")
                         .arg(job),
                     f.System()),
             expected);
}

void tst_BrowserJobs::modify_without_change_has_nothing_to_do()
{
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("null;"));
    TfrmToolAlterJob dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString::number(job));
    QCOMPARE(ScriptText(dialog), QString());
    QVERIFY(!RunOk(dialog));
    QCOMPARE(f.Shown, QStringList{"There is nothing to do!"});
}

// ---------------------------------------------------------------------------------------------
// The frame on the engine

void tst_BrowserJobs::list_shows_jobs_with_broken_image()
{
    TJobsFixture f;
    const qint64 a = f.Submit(QStringLiteral("null;"));
    const qint64 b = f.Submit(QStringLiteral("null;"));
    f.Exec(QStringLiteral("begin dbms_job.broken(%1, true); end;").arg(b));
    f.Exec(QStringLiteral("commit"));
    auto frame = f.Frame();
    bool hasImages = false;
    bool flat = true;
    std::vector<TSchemaData> nodes;
    std::vector<std::unique_ptr<TNodeItem>> items;
    const auto fill = [&] {
        nodes.clear();
        frame->FillBrowseList(nullptr, QStringLiteral("DEMO"),
                              [&](TfreBasic *, TNodeItem *Parent, const QString &Caption, int Image,
                                  int, quintptr, bool HasChilds) -> TNodeItem * {
                                  flat = flat && !Parent && !HasChilds;
                                  items.push_back(std::make_unique<TNodeItem>());
                                  items.back()->Data().Caption = Caption;
                                  items.back()->Data().ImageIndex = Image;
                                  return items.back().get();
                              },
                              hasImages);
        for (const auto &item : items) {
            nodes.push_back(item->Data());
        }
        items.clear();
    };
    fill();
    QVERIFY(hasImages);
    QVERIFY(flat);
    QCOMPARE(int(nodes.size()), 2);
    QCOMPARE(nodes[0].Caption, QStringLiteral("[%1]  null;").arg(a));
    QCOMPARE(nodes[0].ImageIndex, -1);
    QCOMPARE(nodes[0].CustomNr, a);
    QCOMPARE(nodes[0].CustomInfo, QString("N"));
    QCOMPARE(nodes[1].ImageIndex, imgBrowserInvalid);
    QCOMPARE(nodes[1].CustomInfo, QString("Y"));
    // Without job numbers, two jobs with the same code look alike.
    TScopedBrowserConfig config;
    config.SchemaBrowser()->ShowJobNumbers = false;
    fill();
    QCOMPARE(nodes[0].Caption, QString("null;"));
    QCOMPARE(nodes[1].Caption, QString("null;"));
    QCOMPARE(nodes[1].CustomNr, b);
}

void tst_BrowserJobs::actions_follow_the_browsed_schema()
{
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("null;"));
    auto own = f.Frame(job);
    for (QAction *a : {own->acNewJob, own->acModifyJob, own->acRemoveJob, own->acExecute, own->acBroken}) {
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }
    QVERIFY(!own->acBroken->isChecked());
    // Another schema: only Remove follows the session's current schema.
    auto other = f.Frame(-1, TfreBrowserJobs::jpInfo, QStringLiteral("SYSTEM"));
    other->SetSelectedItem(own->Selected());
    for (QAction *a : {other->acNewJob, other->acModifyJob, other->acExecute, other->acBroken, other->acRemoveJob}) {
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    }
    f.Manager->SetCurrentSchema(f.ConnID, QStringLiteral("SYSTEM"));
    other->SetSelectedItem(own->Selected());
    QVERIFY(other->acRemoveJob->isEnabled());
    QVERIFY(!other->acModifyJob->isEnabled());
    // No job selected.
    auto none = f.Frame();
    QVERIFY(none->acNewJob->isEnabled());
    QVERIFY(!none->acModifyJob->isEnabled());
    QVERIFY(!none->btnConvert->isEnabled());
}

void tst_BrowserJobs::broken_and_back()
{
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("null;"));
    auto frame = f.Frame(job);
    frame->OnRefreshList = [&](QObject *, bool) { f.Select(*frame, job); };
    frame->acBroken->trigger();
    QCOMPARE(f.Shown, QStringList{"Are you sure you want to change this job's broken state?"});
    QCOMPARE(f.Job(job, QStringLiteral("broken")), QString("Y"));
    QCOMPARE(f.Value(QStringLiteral("select broken from dba_jobs where job = %1").arg(job), f.System()),
             QString("Y"));
    QVERIFY(frame->acBroken->isChecked());
    frame->acBroken->trigger();
    QCOMPARE(f.Job(job, QStringLiteral("broken")), QString("N"));
    QVERIFY(!frame->acBroken->isChecked());
    // A refused confirmation changes nothing.
    f.ConfirmYes = false;
    frame->acBroken->trigger();
    QCOMPARE(f.Job(job, QStringLiteral("broken")), QString("N"));
    QVERIFY(!frame->acBroken->isChecked());
}

void tst_BrowserJobs::execute_runs_the_job_and_info_shows_it()
{
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("insert into job_log values (5);"), QStringLiteral("sysdate + 1"), 3600);
    auto frame = f.Frame(job);
    QCOMPARE(frame->lblLastDate->text(), QString("(waiting for first run)"));
    QCOMPARE(frame->lblThisDate->text(), QString("(idle)"));
    QCOMPARE(frame->lblNextDate->text(), QString("03/10/2026, 11:00:00"));
    QCOMPARE(frame->svrWhat->CodeEditor()->text(), QString("insert into job_log values (5);"));
    QCOMPARE(frame->Interval(), QString("sysdate + 1"));
    frame->OnRefreshList = [&](QObject *, bool) { f.Select(*frame, job); };
    frame->acExecute->trigger();
    QCOMPARE(f.Shown, QStringList());
    QCOMPARE(f.CommittedLog(), QString("1"));
    QCOMPARE(frame->lblLastDate->text(), QString("03/10/2026, 10:00:00"));
    QCOMPARE(frame->lblNextDate->text(), QString("03/11/2026, 10:00:00"));
    QCOMPARE(frame->lblFailures->text(), QString("0"));
    QVERIFY2(frame->lblTotalTime->text().endsWith(" seconds"), qPrintable(frame->lblTotalTime->text()));
}

void tst_BrowserJobs::remove_asks_and_removes()
{
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("null;"));
    auto frame = f.Frame(job);
    f.ConfirmYes = false;
    frame->acRemoveJob->trigger();
    QCOMPARE(f.Shown, QStringList{"Are you sure you want to remove this job?"});
    QCOMPARE(f.Job(job, QStringLiteral("count(*)")), QString("1"));
    QVERIFY(f.Refills.isEmpty());
    f.ConfirmYes = true;
    frame->acRemoveJob->trigger();
    QCOMPARE(f.Refills, QList<bool>{true});
    QCOMPARE(f.Value(QStringLiteral("select count(*) from dba_jobs where job = %1").arg(job), f.System()),
             QString("0"));
}

void tst_BrowserJobs::commit_question_data()
{
    QTest::addColumn<bool>("openWork");
    QTest::addColumn<bool>("commitAll");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("log"); // rows another session sees
    QTest::newRow("no open transaction") << false << true << false << "1";
    QTest::newRow("open, commit all") << true << true << true << "2";
    QTest::newRow("open, cancel") << true << false << true << "0";
}

void tst_BrowserJobs::commit_question()
{
    QFETCH(bool, openWork);
    QFETCH(bool, commitAll);
    QFETCH(bool, asked);
    QFETCH(QString, log);
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("insert into job_log values (5);"), QStringLiteral("sysdate + 1"), 3600);
    auto frame = f.Frame(job);
    if (openWork) {
        // Work an SQL editor of the connection left uncommitted.
        f.Exec(QStringLiteral("insert into job_log values (99)"));
    }
    f.CommitAll = commitAll;
    frame->acExecute->trigger();
    const QStringList question{
        "This connection has uncommitted changes. The job change is committed together with them."};
    QCOMPARE(f.Shown, asked ? question : QStringList());
    QCOMPARE(f.CommittedLog(), log);
    if (openWork && !commitAll) {
        // Nothing ran and the user's work is still open in the session.
        QCOMPARE(f.Job(job, QStringLiteral("nvl(to_char(last_date), 'never')")), QString("never"));
        QCOMPARE(f.Value(QStringLiteral("select count(*) from job_log")), QString("1"));
        QVERIFY(f.Manager->HasRunningTransactions(f.ConnID));
        QVERIFY(f.Refills.isEmpty());
        // Cancel before a dialog action: the dialog does not open.
        bool opened = false;
        f.OnDialog = [&opened](QDialog *Dialog) {
            opened = true;
            Dialog->reject();
        };
        f.Shown.clear();
        frame->acNewJob->trigger();
        QCOMPARE(f.Shown, question);
        QVERIFY(!opened);
    }
}

void tst_BrowserJobs::source_page_shows_the_submit_block()
{
    TJobsFixture f;
    const qint64 job = f.Submit(QStringLiteral("null;"));
    auto frame = f.Frame(job, TfreBrowserJobs::jpSource);
    const QString text = frame->svrSource->CodeEditor()->text();
    QVERIFY2(text.contains(QStringLiteral("dbms_job.")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("null;")), qPrintable(text));
}

void tst_BrowserJobs::convert_opens_the_script_in_the_sql_editor()
{
    TJobsFixture f;
    TJobEditorWindows windows;
    const qint64 job = f.Submit(QStringLiteral("insert into job_log values ('x');"),
                                QStringLiteral("trunc(sysdate) + 1"));
    auto frame = f.Frame(job);
    QVERIFY(frame->pnlDeprecated->isVisibleTo(frame.get()));
    QTest::mouseClick(frame->btnConvert, Qt::LeftButton);
    TfreStandardEdit *file = windows.ActiveFile();
    QVERIFY(file);
    QVERIFY(qobject_cast<TfrePanelSQLEditor *>(windows.Panels.ActivePanel()));
    QCOMPARE(file->ProposedName().toLower(), QStringLiteral("converted_job_%1.sql").arg(job));
    const QString script = file->Editor()->text();
    QVERIFY2(script.contains(QStringLiteral("job_action      => 'insert into job_log values (''x'');'")),
             qPrintable(script));
    QVERIFY2(script.contains(QStringLiteral("repeat_interval => 'trunc(sysdate) + 1');")), qPrintable(script));
    // Only shown, not run.
    QCOMPARE(f.Job(job, QStringLiteral("count(*)")), QString("1"));
    // The script itself runs on the engine: the scheduler job is made and the queue job removed.
    QString sql = script;
    sql.remove(QRegularExpression(QStringLiteral("\\s*/\\s*$")));
    f.Exec(sql);
    QCOMPARE(f.Job(job, QStringLiteral("count(*)")), QString("0"));
    QCOMPARE(f.Value(QStringLiteral("select count(*) from user_scheduler_jobs where job_name = "
                                    "'CONVERTED_JOB_%1'")
                         .arg(job)),
             QString("1"));
}

void tst_BrowserJobs::deprecation_panel_from_10_0_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("shown");
    QTest::newRow("9.2") << "9.2.0.1.0" << false;
    QTest::newRow("10.0") << "10.0.0.0.0" << true;
    QTest::newRow("10.1") << "10.1.0.2.0" << true;
}

void tst_BrowserJobs::deprecation_panel_from_10_0()
{
    QFETCH(QString, version);
    QFETCH(bool, shown);
    QTemporaryDir dir;
    const QString path = dir.filePath("old.db");
    engine::TEngineSettings settings;
    settings.ServerVersion = version;
    const auto database = engine::TDatabase::OpenFile(path, settings);
    auto manager = std::make_unique<TOracleManager>();
    manager->SetWaitWindowDelay(600000);
    TOracleManagerSeam *saved = OracleManager;
    OracleManager = manager.get();
    SetQueryFactoryConnectionInfo(manager.get());
    const TConnID id = manager->CreateConnection("demo", "demo", path);
    RegisterJobsBrowserFrame();
    const TBrowserFrameClass *jobs = FindBrowserFrameClass("TfreBrowserJobs");
    QVERIFY(jobs);
    QVERIFY(jobs->IsAvailable(id));
    {
        TfreBrowserJobs frame;
        frame.SetConnID(id);
        QCOMPARE(frame.pnlDeprecated->isVisibleTo(&frame), shown);
        QCOMPARE(frame.btnConvert->isVisibleTo(&frame), shown);
    }
    OracleManager = saved;
    manager.reset();
    SetQueryFactoryConnectionInfo(nullptr);
}

BRENVO_TEST(tst_BrowserJobs)
#include "tst_BrowserJobs.moc"
