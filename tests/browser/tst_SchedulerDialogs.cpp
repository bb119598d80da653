#include "TestRegistry.h"

#include "ToolDialogTestUtil.h"

#include "browser/JobCommitQuestion.h"
#include "browser/SchedulerDialogs.h"
#include "core/Seams.h"
#include "language/ConnectedCodeEditor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <Qsci/qsciscintilla.h>

#include <functional>
#include <memory>

namespace
{

using TDialogMaker =
    std::function<std::unique_ptr<TfrmBasicOracleDialog>(TConnID Conn, const QString &Schema)>;
// Multi-line values are read back with their line feeds shown as "~", so that a carriage return
// written into the value would show.
// objectName -> value: an edit's or a memo's text, a combo box's text, a spin box's value, the
// code of "What to execute", or the comma-separated windows to check in a check list.
using TFieldValues = QList<QPair<QString, QString>>;

template <class T>
TDialogMaker Maker(const QString &Object = QString())
{
    return [Object](TConnID Conn, const QString &Schema) {
        return std::unique_ptr<TfrmBasicOracleDialog>(new T(nullptr, Conn, Schema, Object));
    };
}

// Fills the dialog's fields through the widgets of the given names; a missing widget fails.
bool Fill(QWidget &Dialog, const TFieldValues &Values)
{
    for (const auto &[name, value] : Values) {
        QWidget *w = Dialog.findChild<QWidget *>(name);
        if (!w) {
            qWarning("no widget %s", qPrintable(name));
            return false;
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            edit->setText(value);
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(w)) {
            memo->setPlainText(value);
        } else if (auto *combo = qobject_cast<QComboBox *>(w)) {
            if (combo->isEditable()) {
                combo->setEditText(value);
            } else {
                combo->setCurrentIndex(combo->findText(value));
            }
        } else if (auto *spin = qobject_cast<QSpinBox *>(w)) {
            spin->setValue(value.toInt());
        } else if (auto *code = qobject_cast<TfreConnectedCodeEditor *>(w)) {
            code->CodeEditor()->setText(value);
        } else if (auto *list = qobject_cast<QListWidget *>(w)) {
            const QStringList wanted = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            int found = 0;
            for (int i = 0; i < list->count(); ++i) {
                const bool on = wanted.contains(list->item(i)->text());
                found += on ? 1 : 0;
                list->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            }
            if (found != wanted.size()) {
                qWarning("windows listed: %d of %d", found, int(wanted.size()));
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

// The database of the scheduler dialogs: two windows and an empty window group held by SYS, a
// table of the DEMO schema, and a SYSTEM connection besides DEMO's.
class TSchedulerFixture : public TToolFixture
{
public:
    TSchedulerFixture()
    {
        System = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                           DatabasePath());
        Exec(QStringLiteral("begin dbms_scheduler.create_window('WIN_A', null, null, 'FREQ=DAILY', null, "
                            "interval '1' hour); dbms_scheduler.create_window('WIN_B', null, null, "
                            "'FREQ=DAILY', null, interval '2' hour); dbms_scheduler.create_window_group('WG0'); end;"),
             System);
        Exec(QStringLiteral("create table sched_work (n number)"));
        FSavedManager = OracleManager;
        OracleManager = Manager.get();
    }
    ~TSchedulerFixture() { OracleManager = FSavedManager; }

    TConnID System = NoConnection;

private:
    TOracleManagerSeam *FSavedManager = nullptr;
};

} // namespace

Q_DECLARE_METATYPE(TDialogMaker)
Q_DECLARE_METATYPE(TFieldValues)

// The scheduler dialogs run on the embedded engine: each creates its object where the browser
// shows it, and a run never commits other work of the connection unasked.
class tst_SchedulerDialogs : public QObject
{
    Q_OBJECT
private slots:
    void ok_creates_the_object_data()
    {
        QTest::addColumn<TDialogMaker>("maker");
        QTest::addColumn<TFieldValues>("fields");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::newRow("chain") << Maker<TfrmToolCreateNewSchedulerChain>()
                               << TFieldValues{{"edtName", "nightly_chain"}, {"mmoComments", "a\nb"}}
                               << "select owner || '|' || chain_name || '|' || replace(comments, chr(10), '~') "
                                  "from dba_scheduler_chains"
                               << "DEMO|NIGHTLY_CHAIN|a~b";
        QTest::newRow("job with quotes and two lines")
            << Maker<TfrmToolCreateNewSchedulerJob>()
            << TFieldValues{{"edtName", "\"Night's job\""},
                            {"bsrWhat", "begin\n  insert into demo.sched_work values (1);\nend;"},
                            {"mmoComments", "it's"}}
            << "select owner || '|' || job_name || '|' || replace(job_action, chr(10), '~') || '|' || enabled "
               "|| '|' || comments "
               "from dba_scheduler_jobs where owner = 'DEMO'"
            << "DEMO|Night's job|begin~  insert into demo.sched_work values (1);~end;|TRUE|it's";
        QTest::newRow("job class") << Maker<TfrmToolCreateNewSchedulerJobClass>()
                                   << TFieldValues{{"edtName", "batch_class"}, {"mmoComments", "Batch"}}
                                   << "select job_class_name || '|' || comments from dba_scheduler_job_classes "
                                      "where job_class_name = 'BATCH_CLASS'"
                                   << "BATCH_CLASS|Batch";
        QTest::newRow("group") << Maker<TfrmToolCreateNewSchedulerGroup>()
                               << TFieldValues{{"edtName", "targets"}, {"mmoComments", ""}}
                               << "select owner || '|' || group_name || '|' || group_type from dba_scheduler_groups "
                                  "where group_name = 'TARGETS'"
                               << "DEMO|TARGETS|DB_DEST";
        QTest::newRow("program") << Maker<TfrmToolCreateNewSchedulerProgram>()
                                 << TFieldValues{{"edtName", "prg"},
                                                 {"cbxProgramType", "PLSQL_BLOCK"},
                                                 {"bsrWhat", "begin null; end;"}}
                                 << "select owner || '|' || program_name || '|' || program_type || '|' || "
                                    "program_action || '|' || enabled from dba_scheduler_programs"
                                 << "DEMO|PRG|PLSQL_BLOCK|begin null; end;|TRUE";
        QTest::newRow("schedule") << Maker<TfrmToolCreateNewSchedulerSchedule>()
                                  << TFieldValues{{"edtName", "twice_daily"},
                                                  {"cbxFrequency", "DAILY"},
                                                  {"edtByHour", "6,18"}}
                                  << "select owner || '|' || schedule_name || '|' || repeat_interval "
                                     "from dba_scheduler_schedules where schedule_name = 'TWICE_DAILY'"
                                  << "DEMO|TWICE_DAILY|FREQ=DAILY;INTERVAL=1;BYHOUR=6,18";
        QTest::newRow("window") << Maker<TfrmToolCreateNewSchedulerWindow>()
                                << TFieldValues{{"edtName", "\"Weekend's\""},
                                                {"cbxFrequency", "WEEKLY"},
                                                {"speInterval", "0"},
                                                {"edtByDay", "SAT"},
                                                {"speDuration", "90"},
                                                {"cbxPriority", "HIGH"}}
                                << "select owner || '|' || window_name || '|' || repeat_interval || '|' || "
                                   "window_priority || '|' || (extract(hour from duration) * 60 + extract(minute from duration)) "
                                   "from dba_scheduler_windows where window_name like 'Weekend%'"
                                << "SYS|Weekend's|FREQ=WEEKLY;BYDAY=SAT|HIGH|90";
        QTest::newRow("window group") << Maker<TfrmToolCreateNewSchedulerWindowGroup>()
                                      << TFieldValues{{"edtName", "both"},
                                                      {"mmoComments", "x"},
                                                      {"clxWindows", "WIN_A,WIN_B"}}
                                      << "select g.window_group_name || '|' || g.comments || '|' || "
                                         "(select listagg(window_name, ',') within group (order by window_name) "
                                         "from dba_scheduler_wingroup_members m where m.window_group_name = "
                                         "g.window_group_name) from dba_scheduler_window_groups g "
                                         "where g.window_group_name = 'BOTH'"
                                      << "BOTH|x|WIN_A,WIN_B";
        QTest::newRow("windows added to a group")
            << Maker<TfrmToolAddWindowToWindowGroup>(QStringLiteral("WG0"))
            << TFieldValues{{"clxWindows", "WIN_A,WIN_B"}}
            << "select listagg(window_name, ',') within group (order by window_name) "
               "from dba_scheduler_wingroup_members where window_group_name = 'WG0'"
            << "WIN_A,WIN_B";
    }
    // Opened by SYSTEM while browsing DEMO: the object is not created in the login schema.
    void ok_creates_the_object()
    {
        QFETCH(TDialogMaker, maker);
        QFETCH(TFieldValues, fields);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        TSchedulerFixture f;
        TMessageAnswers answers;
        auto dialog = maker(f.System, QStringLiteral("DEMO"));
        QVERIFY(Fill(*dialog, fields));
        QVERIFY2(RunOk(*dialog), qPrintable(answers.Texts.join('\n') + dialog->mmoOutput->toPlainText()));
        QCOMPARE(f.Value(query, f.System), expected);
        QCOMPARE(answers.Texts, QStringList());
    }

    // What the job dialog always writes is on its General page, and the job made has it.
    void fixed_values_are_shown_and_made()
    {
        TSchedulerFixture f;
        TMessageAnswers answers;
        TfrmToolCreateNewSchedulerJob dialog(nullptr, f.System, QStringLiteral("DEMO"), QString());
        const auto shown = [&dialog](const char *Name) {
            auto *label = dialog.tsGeneral->findChild<QLabel *>(QLatin1String(Name));
            return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(Name));
        };
        QVERIFY(shown("lblStartDate").contains(QStringLiteral("systimestamp + (1/24)")));
        QCOMPARE(shown("lblEndDate"), QString("none"));
        QVERIFY(Fill(dialog, TFieldValues{{"edtName", "fixed_job"}, {"bsrWhat", "begin null; end;"}}));
        QVERIFY2(RunOk(dialog), qPrintable(answers.Texts.join('\n') + dialog.mmoOutput->toPlainText()));
        QCOMPARE(f.Value(QStringLiteral("select job_type || '|' || repeat_interval || '|' || job_class || '|' || enabled || '|' || "
                                        "auto_drop || '|' || nvl2(end_date, 'end', 'no end') || '|' || "
                                        "case when start_date > systimestamp + (50/1440) then 'later' end "
                                        "from dba_scheduler_jobs where job_name = 'FIXED_JOB'"),
                         f.System),
                 QStringList({shown("lblJobType"), shown("lblRepeatInterval"), shown("lblJobClass"), "TRUE", "TRUE",
                              "no end", "later"})
                     .join(u'|'));
        for (const auto &[maker, labels] :
             std::initializer_list<std::pair<TDialogMaker, QStringList>>{
                 {Maker<TfrmToolCreateNewSchedulerSchedule>(), {"lblStartDate", "lblEndDate"}},
                 {Maker<TfrmToolCreateNewSchedulerWindow>(), {"lblResourcePlan", "lblStartDate", "lblEndDate"}},
                 {Maker<TfrmToolCreateNewSchedulerJobClass>(), {"lblLoggingLevel"}},
                 {Maker<TfrmToolCreateNewSchedulerProgram>(), {"lblNumberOfArguments", "lblEnabled"}}}) {
            auto other = maker(f.System, QStringLiteral("DEMO"));
            for (const QString &name : labels) {
                auto *label = other->tsGeneral->findChild<QLabel *>(name);
                QVERIFY2(label && !label->text().isEmpty(), qPrintable(other->windowTitle() + ": " + name));
            }
        }
    }

    void window_dialogs_list_the_windows_and_the_group()
    {
        TSchedulerFixture f;
        TfrmToolAddWindowToWindowGroup add(nullptr, f.System, QStringLiteral("DEMO"), QStringLiteral("WG0"));
        QCOMPARE(add.findChild<QLabel *>(QStringLiteral("lblWindowGroup"))->text(), QStringLiteral("WG0"));
        auto *list = add.findChild<QListWidget *>(QStringLiteral("clxWindows"));
        QStringList names;
        for (int i = 0; i < list->count(); ++i) {
            names << list->item(i)->text();
        }
        QVERIFY2(names.contains(QStringLiteral("WIN_A")) && names.contains(QStringLiteral("WIN_B")),
                 qPrintable(names.join(',')));
        // Nothing checked: nothing to do, and nothing runs.
        TMessageAnswers answers;
        QVERIFY(!RunOk(add));
        QCOMPARE(answers.Texts, QStringList{QStringLiteral("There is nothing to do!")});
        // A window group needs a name; the preview says so.
        TfrmToolCreateNewSchedulerWindowGroup group(nullptr, f.System, QStringLiteral("DEMO"), QString());
        QCOMPARE(ScriptText(group), QStringLiteral("<Please fill in a window group name!>"));
    }

    void repeat_interval_frame_data()
    {
        QTest::addColumn<TFieldValues>("fields");
        QTest::addColumn<QString>("expected");
        QTest::newRow("as it starts") << TFieldValues{} << "FREQ=;INTERVAL=1";
        QTest::newRow("daily at 6 and 18") << TFieldValues{{"cbxFrequency", "DAILY"}, {"edtByHour", "6,18"}}
                                           << "FREQ=DAILY;INTERVAL=1;BYHOUR=6,18";
        QTest::newRow("interval 0 left out")
            << TFieldValues{{"cbxFrequency", "MONTHLY"}, {"speInterval", "0"}, {"edtByMonthDay", "-1"},
                            {"edtBySecond", "30"}}
            << "FREQ=MONTHLY;BYMONTHDAY=-1;BYSECOND=30";
    }
    void repeat_interval_frame()
    {
        QFETCH(TFieldValues, fields);
        QFETCH(QString, expected);
        QWidget host;
        auto *frame = new TfreSchedulerRepeatInterval(&host);
        QVERIFY(Fill(host, fields));
        QCOMPARE(frame->GetRepeatInterval(), expected);
    }

    void commit_question_data()
    {
        QTest::addColumn<bool>("openTransaction");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("created");
        QTest::newRow("no open transaction: no question") << false << "" << true;
        QTest::newRow("open transaction, Cancel") << true << "btnCancel" << false;
        QTest::newRow("open transaction, Commit all") << true << "btnCommitAll" << true;
    }
    // Another statement of the connection left a row uncommitted; the scheduler call would commit
    // it with the new job.
    void commit_question()
    {
        QFETCH(bool, openTransaction);
        QFETCH(QString, answer);
        QFETCH(bool, created);
        TSchedulerFixture f;
        if (openTransaction) {
            f.Exec(QStringLiteral("insert into sched_work values (7)"));
        }
        TMessageAnswers answers(answer);
        TfrmToolCreateNewSchedulerJob dialog(nullptr, f.ConnID, QStringLiteral("DEMO"), QString());
        QVERIFY(Fill(dialog, {{"edtName", "asked_job"}, {"bsrWhat", "null;"}}));
        const bool closed = RunOk(dialog);
        QCOMPARE(closed, created);
        QCOMPARE(answers.Texts, openTransaction ? QStringList{JobCommitQuestionText()} : QStringList());
        QCOMPARE(f.Value(QStringLiteral("select count(*) from dba_scheduler_jobs where job_name = 'ASKED_JOB'"),
                         f.System),
                 created ? QStringLiteral("1") : QStringLiteral("0"));
        // SYSTEM sees the row only when it was committed; DEMO's own work is kept either way.
        QCOMPARE(f.Value(QStringLiteral("select count(*) from demo.sched_work"), f.System),
                 openTransaction && created ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(f.Value(QStringLiteral("select count(*) from sched_work")),
                 openTransaction ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(f.Manager->HasRunningTransactions(f.ConnID), openTransaction && !created);
    }
};

BRENVO_TEST(tst_SchedulerDialogs)
#include "tst_SchedulerDialogs.moc"
