#include "TestRegistry.h"

#include "TableBrowserTestUtil.h"

#include "browser/BrowserFamily.h"
#include "browser/BrowserUtils.h"
#include "browser/JobCommitQuestion.h"
#include "browser/SchedulerBrowser.h"
#include "browser/SchedulerDialogs.h"
#include "browser/SourceViewer.h"
#include "engine/Engine.h"
#include "language/ConnectedCodeEditor.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

namespace
{

// DEMO's scheduler objects, made by SYSTEM: an enabled and a disabled job, a schedule, a program,
// a chain, a destination group; SYS's windows and a window group holding one of them.
class TSchedulerBrowserFixture : public TTableFixture
{
public:
    TSchedulerBrowserFixture()
    {
        RegisterSchedulerBrowserFrames();
        Exec(QStringLiteral("create table sched_ran (n number)"));
        // Windows and window groups are SYS's: DEMO manages them with this right.
        Exec(QStringLiteral("grant manage scheduler to demo"), Sys);
        Exec(QStringLiteral(
                 "begin\n"
                 "  dbms_scheduler.create_job('DEMO.J_ON', 'PLSQL_BLOCK', 'insert into demo.sched_ran values (1);', start_date => systimestamp + 30,\n"
                 "    repeat_interval => 'FREQ=YEARLY', enabled => true, auto_drop => false);\n"
                 "  dbms_scheduler.create_job('DEMO.J_OFF', 'PLSQL_BLOCK', 'null;', start_date => systimestamp + 30,\n"
                 "    repeat_interval => 'FREQ=YEARLY', enabled => false, auto_drop => false);\n"
                 "  dbms_scheduler.create_job('DEMO.J_BARE', 'PLSQL_BLOCK', 'null;', enabled => false);\n"
                 "  dbms_scheduler.create_schedule('DEMO.S1', repeat_interval => 'FREQ=DAILY');\n"
                 "  dbms_scheduler.create_program('DEMO.P1', 'PLSQL_BLOCK', 'null;');\n"
                 "  dbms_scheduler.create_chain('DEMO.C1');\n"
                 "  dbms_scheduler.create_window('WIN_A', null, null, 'FREQ=DAILY', null, interval '1' hour);\n"
                 "  dbms_scheduler.create_window('WIN_B', null, null, 'FREQ=DAILY', null, interval '2' hour);\n"
                 "  dbms_scheduler.create_window_group('WG0', 'WIN_A');\n"
                 "end;"),
             Sys);
        // Confirmations say Yes; any other box is recorded and closed, so an error never waits.
        AnswerConfirmations(true);
        OnDialog = [this](QDialog *Dialog) {
            auto *box = qobject_cast<QMessageBox *>(Dialog);
            Boxes << (box ? box->text() : Dialog->windowTitle());
        };
    }

    // A scheduler frame on DEMO's connection whose object list is the given schema's.
    std::unique_ptr<TfreBrowserScheduler> SchedulerFrame(int Page = TfreBrowserScheduler::scpInfo)
    {
        auto frame = std::make_unique<TfreBrowserScheduler>();
        frame->SetConnID(ConnID);
        frame->pcMain->setCurrentIndex(Page);
        frame->OnGetNodeData = [](TNodeItem *Node, TSchemaData &Data) { Data = Node->Data(); };
        frame->OnRefreshList = [this](QObject *, bool Keep) { Refreshes << Keep; };
        Children(*frame, sncJobs); // the base takes the schema from the list fill
        return frame;
    }

    // The children of a group node as "caption [image/expanded/data]".
    static QStringList Children(TfreBrowserScheduler &Frame, quintptr Group)
    {
        TNodeItem parent;
        parent.Data().Data = Group;
        QStringList added;
        bool images = false;
        Frame.FillBrowseList(&parent, QStringLiteral("DEMO"),
                             [&added](TfreBasic *, TNodeItem *, const QString &Caption, int Image,
                                      int Expanded, quintptr Data, bool) {
                                 added << QStringLiteral("%1 [%2/%3/%4]")
                                              .arg(Caption)
                                              .arg(Image)
                                              .arg(Expanded)
                                              .arg(Data);
                                 return nullptr;
                             },
                             images);
        return added;
    }

    // Selects an object (or a group node) as the object list does.
    static void Select(TfreBrowserScheduler &Frame, quintptr Code, const QString &Caption,
                       int Image = -1)
    {
        TSchemaData s;
        s.Caption = Caption;
        s.Data = Code;
        s.ImageIndex = Image;
        s.ImageIndexExpanded = Image;
        Frame.SetSelectedItem(s);
    }

    QList<bool> Refreshes;
    QStringList Boxes;
};

QString Enabled(const TfreBrowserScheduler &Frame)
{
    QString r;
    for (QAction *a : {Frame.acnNew, Frame.acnEnable, Frame.acnDisable, Frame.acnDrop}) {
        r += a->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    }
    return r;
}

// The Info page's property grid as "Property=Value" lines.
QStringList Properties(QWidget *Info)
{
    auto *grid = Info->findChild<QTreeWidget *>(QStringLiteral("lvProperties"));
    if (!grid) {
        return {QStringLiteral("<no property grid>")};
    }
    QStringList lines;
    for (int i = 0; i < grid->topLevelItemCount(); ++i) {
        lines << grid->topLevelItem(i)->text(0) + QLatin1Char('=') + grid->topLevelItem(i)->text(1);
    }
    return lines;
}

QString Property(QWidget *Info, const QString &Caption)
{
    for (const QString &line : Properties(Info)) {
        if (line.startsWith(Caption + QLatin1Char('='))) {
            return line.mid(Caption.size() + 1);
        }
    }
    return QStringLiteral("<missing>");
}

} // namespace

// The Scheduler tab on the embedded engine: the tree by kind, the info frames, the actions.
class tst_SchedulerBrowser : public QObject
{
    Q_OBJECT
private slots:
    void offered_by_server_version_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<bool>("available");
        QTest::addColumn<QString>("groups");
        const QString common = "Jobs,Job classes,Programs,Schedules,Windows,Window groups";
        QTest::newRow("9.2: no tab") << "9.2.0.1.0" << false << "";
        QTest::newRow("10.1: no chains, no groups") << "10.1.0.2.0" << true << common;
        QTest::newRow("10.2: chains") << "10.2.0.1.0" << true << "Chains," + common;
        QTest::newRow("11.2: still no groups") << "11.2.0.4.0" << true << "Chains," + common;
        QTest::newRow("12.1: groups") << "12.1.0.2.0" << true
                                      << "Chains,Jobs,Job classes,Groups,Programs,Schedules,Windows,Window groups";
    }
    void offered_by_server_version()
    {
        QFETCH(QString, version);
        QFETCH(bool, available);
        QFETCH(QString, groups);
        QTemporaryDir dir;
        const QString path = dir.filePath("sched.db");
        engine::TEngineSettings settings;
        settings.ServerVersion = version;
        const auto database = engine::TDatabase::OpenFile(path, settings);
        auto manager = std::make_unique<TOracleManager>();
        TOracleManagerSeam *saved = OracleManager;
        OracleManager = manager.get();
        SetQueryFactoryConnectionInfo(manager.get());
        const TConnID id = manager->CreateConnection("demo", "demo", path);
        RegisterSchedulerBrowserFrames();
        const TBrowserFrameClass *cls = FindBrowserFrameClass("TfreBrowserScheduler");
        QVERIFY(cls);
        QCOMPARE(cls->IsAvailable(id), available);
        if (available) {
            TfreBrowserScheduler frame;
            frame.SetConnID(id);
            QStringList captions;
            bool images = false;
            frame.FillBrowseList(nullptr, QStringLiteral("DEMO"),
                                 [&captions](TfreBasic *, TNodeItem *, const QString &Caption, int Image,
                                             int, quintptr Data, bool Children) {
                                     if (Image == -1 && Data % 10 == 0 && Children) {
                                         captions << Caption;
                                     }
                                     return nullptr;
                                 },
                                 images);
            QCOMPARE(captions.join(','), groups);
            QVERIFY(images);
        }
        OracleManager = saved;
        manager.reset();
        SetQueryFactoryConnectionInfo(nullptr);
    }

    void objects_by_kind_data()
    {
        QTest::addColumn<quintptr>("group");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("jobs: enabled 194, disabled 195")
            << quintptr(sncJobs) << QStringList{"J_BARE [195/195/21]", "J_OFF [195/195/21]", "J_ON [194/194/21]"};
        QTest::newRow("chains") << quintptr(sncChains) << QStringList{"C1 [195/195/11]"};
        QTest::newRow("programs") << quintptr(sncPrograms) << QStringList{"P1 [195/195/51]"};
        QTest::newRow("schedules: no ENABLED column") << quintptr(sncSchedules) << QStringList{"S1 [-1/-1/61]"};
        QTest::newRow("windows")
            << quintptr(sncWindows) << QStringList{"WIN_A [194/194/71]", "WIN_B [194/194/71]"};
        QTest::newRow("window groups") << quintptr(sncWindowGroups) << QStringList{"WG0 [194/194/81]"};
    }
    void objects_by_kind()
    {
        QFETCH(quintptr, group);
        QFETCH(QStringList, expected);
        TSchedulerBrowserFixture f;
        auto frame = f.SchedulerFrame();
        QStringList children = TSchedulerBrowserFixture::Children(*frame, group);
        if (group == sncWindows || group == sncWindowGroups) {
            // SYS's own windows and groups may be listed besides the fixture's.
            children = children.filter(QRegularExpression("^(WIN_A|WIN_B|WG0) "));
        }
        QCOMPARE(children, expected);
    }

    void actions_follow_the_selection_data()
    {
        QTest::addColumn<quintptr>("code");
        QTest::addColumn<int>("image");
        QTest::addColumn<QString>("enabled"); // New, Enable, Disable, Drop
        QTest::newRow("group node") << quintptr(sncJobs) << -1 << "1000";
        QTest::newRow("enabled job") << quintptr(sncJobs + 1) << 194 << "1011";
        QTest::newRow("disabled job") << quintptr(sncJobs + 1) << 195 << "1101";
        QTest::newRow("schedule: no state") << quintptr(sncSchedules + 1) << -1 << "1001";
        QTest::newRow("nothing selected") << quintptr(0) << -1 << "0000";
    }
    void actions_follow_the_selection()
    {
        QFETCH(quintptr, code);
        QFETCH(int, image);
        QFETCH(QString, enabled);
        TSchedulerBrowserFixture f;
        auto frame = f.SchedulerFrame();
        TSchedulerBrowserFixture::Select(*frame, code, code ? QStringLiteral("J_ON") : QString(), image);
        QCOMPARE(Enabled(*frame), enabled);
    }

    void enable_disable_drop_and_run_now()
    {
        TSchedulerBrowserFixture f;
        auto frame = f.SchedulerFrame();
        const auto state = [&f](const QString &Job) {
            return f.Value(QStringLiteral("select enabled || '/' || run_count from dba_scheduler_jobs "
                                          "where owner = 'DEMO' and job_name = '%1'").arg(Job), f.Sys);
        };
        TSchedulerBrowserFixture::Select(*frame, sncJobs + 1, QStringLiteral("J_OFF"), imgBrowserDisabled);
        frame->acnEnable->trigger();
        QCOMPARE(state("J_OFF"), QStringLiteral("TRUE/0"));
        TSchedulerBrowserFixture::Select(*frame, sncJobs + 1, QStringLiteral("J_ON"), imgBrowserEnabled);
        frame->acnDisable->trigger();
        QCOMPARE(state("J_ON"), QStringLiteral("FALSE/0"));
        QCOMPARE(f.Refreshes, (QList<bool>{true, true}));
        // Run now from the job's info frame: No runs nothing; Yes runs the job in the session (as
        // such a run does, it is not counted among the scheduled runs), and its work is committed.
        auto *info = frame->tsInfo->findChild<TfreInfoBrowserSchedulerJobs *>();
        QVERIFY(info);
        f.AnswerConfirmations(false);
        info->acnRunJob->trigger();
        QCOMPARE(f.Value("select count(*) from demo.sched_ran", f.Sys), QStringLiteral("0"));
        f.AnswerConfirmations(true);
        info->acnRunJob->trigger();
        QCOMPARE(f.Confirmations, QStringList(2, "Are you sure you want to run this job now?"));
        QCOMPARE(f.Value("select count(*) from demo.sched_ran", f.Sys), QStringLiteral("1"));
        QCOMPARE(Property(info, "Job name"), QStringLiteral("J_ON"));
        // Drop: No keeps it, Yes drops it and the list is refilled without the selection.
        f.Confirmations.clear();
        f.AnswerConfirmations(false);
        frame->acnDrop->trigger();
        QCOMPARE(state("J_ON"), QStringLiteral("FALSE/0"));
        f.AnswerConfirmations(true);
        frame->acnDrop->trigger();
        QCOMPARE(f.Confirmations,
                 QStringList(2, "Are you sure you want to drop this scheduler job from the database?"));
        QCOMPARE(state("J_ON"), QStringLiteral("<no row>"));
        QCOMPARE(f.Refreshes.last(), false);
    }

    // Windows and window groups are held by SYS: the actions reach them while DEMO is browsed.
    void sys_held_objects_from_a_browsed_schema()
    {
        TSchedulerBrowserFixture f;
        auto frame = f.SchedulerFrame();
        TSchedulerBrowserFixture::Select(*frame, sncWindows + 1, QStringLiteral("WIN_B"), imgBrowserEnabled);
        frame->acnDisable->trigger();
        QCOMPARE(f.Boxes, QStringList());
        QCOMPARE(f.Value("select enabled from dba_scheduler_windows where window_name = 'WIN_B'", f.Sys),
                 QStringLiteral("FALSE"));
        QCOMPARE(Property(frame->tsInfo->findChild<TfreInfoBrowserSchedulerWindows *>(), "Window name"),
                 QStringLiteral("WIN_B"));
        frame->pcMain->setCurrentIndex(TfreBrowserScheduler::scpSource);
        const QString ddl = frame->svrViewer->findChild<QsciScintilla *>()->text();
        QVERIFY2(ddl.contains(QLatin1String("create_window")) && ddl.contains(QLatin1String("WIN_B")),
                 qPrintable(ddl));
    }

    void new_opens_the_dialog_of_the_kind_data()
    {
        QTest::addColumn<quintptr>("code");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("query");
        QTest::newRow("window groups node") << quintptr(sncWindowGroups) << "Create new scheduler window group"
                                            << "select count(*) from dba_scheduler_window_groups where window_group_name = 'NEW_OBJ'";
        QTest::newRow("job item") << quintptr(sncJobs + 1) << "Create new scheduler job"
                                  << "select count(*) from dba_scheduler_jobs where owner = 'DEMO' and job_name = 'NEW_OBJ'";
        QTest::newRow("schedules node") << quintptr(sncSchedules) << "Create new scheduler schedule"
                                        << "select count(*) from dba_scheduler_schedules where owner = 'DEMO' and schedule_name = 'NEW_OBJ'";
    }
    // The browser is opened by SYSTEM on DEMO: the new object lands in DEMO (or SYS for window
    // groups), where the refreshed tree shows it.
    void new_opens_the_dialog_of_the_kind()
    {
        QFETCH(quintptr, code);
        QFETCH(QString, caption);
        QFETCH(QString, query);
        TSchedulerBrowserFixture f;
        auto frame = std::make_unique<TfreBrowserScheduler>();
        frame->SetConnID(f.Sys);
        frame->OnGetNodeData = [](TNodeItem *Node, TSchemaData &Data) { Data = Node->Data(); };
        frame->OnRefreshList = [&f](QObject *, bool Keep) { f.Refreshes << Keep; };
        TSchedulerBrowserFixture::Children(*frame, sncJobs);
        TSchedulerBrowserFixture::Select(*frame, code, code % 10 ? QStringLiteral("J_ON") : QString());
        QString seen;
        QString output;
        f.AnswerConfirmations(true);
        f.OnDialog = [&](QDialog *Dialog) {
            seen = Dialog->windowTitle();
            auto *dialog = qobject_cast<TfrmBasicOracleDialog *>(Dialog);
            QVERIFY(dialog);
            dialog->findChild<QLineEdit *>("edtName")->setText("new_obj");
            if (auto *what = dialog->findChild<TfreConnectedCodeEditor *>("bsrWhat")) {
                what->CodeEditor()->setText("null;");
            }
            if (auto *frequency = dialog->findChild<QComboBox *>("cbxFrequency")) {
                frequency->setEditText("DAILY");
            }
            dialog->btnOk->click();
            output = dialog->mmoOutput->toPlainText();
        };
        frame->acnNew->trigger();
        QCOMPARE(seen, caption);
        QVERIFY2(f.Value(query, f.Sys) == QLatin1String("1"), qPrintable(output));
        QCOMPARE(f.Refreshes.last(), true);
    }

    void info_frames_data()
    {
        QTest::addColumn<quintptr>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("value");
        QTest::newRow("job never run") << quintptr(sncJobs + 1) << "J_ON" << "Last start date" << "(waiting for first run)";
        QTest::newRow("job without a start date: null") << quintptr(sncJobs + 1) << "J_BARE" << "Start date" << "null";
        QTest::newRow("job state") << quintptr(sncJobs + 1) << "J_OFF" << "Enabled" << "FALSE";
        QTest::newRow("schedule: null end date empty") << quintptr(sncSchedules + 1) << "S1" << "End date" << "";
        QTest::newRow("schedule interval") << quintptr(sncSchedules + 1) << "S1" << "Repeat interval" << "FREQ=DAILY";
        QTest::newRow("program") << quintptr(sncPrograms + 1) << "P1" << "Program action" << "null;";
        QTest::newRow("chain") << quintptr(sncChains + 1) << "C1" << "Chain name" << "C1";
    }
    void info_frames()
    {
        QFETCH(quintptr, code);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, value);
        TSchedulerBrowserFixture f;
        auto frame = f.SchedulerFrame();
        TSchedulerBrowserFixture::Select(*frame, code, name);
        auto infos = frame->tsInfo->findChildren<TfreInfoBrowser *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(infos.size(), 1);
        QCOMPARE(Property(infos[0], caption), value);
        // A group node empties the Info and Source pages.
        TSchedulerBrowserFixture::Select(*frame, code - 1, QString());
        QVERIFY(frame->tsInfo->findChildren<TfreInfoBrowser *>(Qt::FindDirectChildrenOnly).isEmpty());
    }

    void window_group_members()
    {
        TSchedulerBrowserFixture f;
        auto frame = f.SchedulerFrame();
        TSchedulerBrowserFixture::Select(*frame, sncWindowGroups + 1, QStringLiteral("WG0"), imgBrowserEnabled);
        auto *info = frame->tsInfo->findChild<TfreInfoBrowserSchedulerWindowGroups *>();
        QVERIFY(info);
        QCOMPARE(ListLines(info->lvWindows), QStringList{"WIN_A"});
        QCOMPARE(info->lblNumberOfWindows->text(), QStringLiteral("1"));
        QVERIFY(info->acnAddWindow->isEnabled());
        QVERIFY(!info->acnRemoveWindow->isEnabled());
        // Add WIN_B through the add-window dialog.
        f.AnswerConfirmations(true);
        QString output;
        f.OnDialog = [&output](QDialog *Dialog) {
            auto *dialog = qobject_cast<TfrmToolAddWindowToWindowGroup *>(Dialog);
            QVERIFY(dialog);
            auto *list = dialog->findChild<QListWidget *>("clxWindows");
            const auto items = list->findItems("WIN_B", Qt::MatchExactly);
            QCOMPARE(items.size(), 1);
            items[0]->setCheckState(Qt::Checked);
            dialog->btnOk->click();
            output = dialog->mmoOutput->toPlainText();
        };
        info->acnAddWindow->trigger();
        QVERIFY2(ListLines(info->lvWindows) == (QStringList{"WIN_A", "WIN_B"}), qPrintable(output));
        // Remove WIN_A.
        info->lvWindows->setCurrentItem(info->lvWindows->topLevelItem(0));
        QVERIFY(info->acnRemoveWindow->isEnabled());
        info->acnRemoveWindow->trigger();
        QCOMPARE(f.Confirmations.last(),
                 QStringLiteral("Are you sure you want to remove this scheduler window from the window group?"));
        QCOMPARE(ListLines(info->lvWindows), QStringList{"WIN_B"});
        QCOMPARE(f.Value("select listagg(window_name, ',') within group (order by window_name) "
                         "from dba_scheduler_wingroup_members where window_group_name = 'WG0'", f.Sys),
                 QStringLiteral("WIN_B"));
    }

    void commit_question_before_an_action_data()
    {
        QTest::addColumn<bool>("commitAll");
        QTest::newRow("Cancel runs nothing") << false;
        QTest::newRow("Commit all") << true;
    }
    void commit_question_before_an_action()
    {
        QFETCH(bool, commitAll);
        TSchedulerBrowserFixture f;
        auto frame = f.SchedulerFrame();
        f.Exec(QStringLiteral("create table sched_pending (n number)"));
        f.Exec(QStringLiteral("insert into sched_pending values (1)"));
        QStringList asked;
        f.AnswerConfirmations(true);
        f.OnDialog = [&](QDialog *Dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
                asked << box->text();
                box->findChild<QPushButton *>(commitAll ? "btnCommitAll" : "btnCancel")->click();
            }
        };
        TSchedulerBrowserFixture::Select(*frame, sncJobs + 1, QStringLiteral("J_OFF"), imgBrowserDisabled);
        frame->acnEnable->trigger();
        QCOMPARE(asked, QStringList{JobCommitQuestionText()});
        QCOMPARE(f.Value("select enabled from dba_scheduler_jobs where job_name = 'J_OFF'", f.Sys),
                 commitAll ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
        QCOMPARE(f.Value("select count(*) from demo.sched_pending", f.Sys),
                 commitAll ? QStringLiteral("1") : QStringLiteral("0"));
        QCOMPARE(f.Value("select count(*) from sched_pending"), QStringLiteral("1"));
    }
};

BRENVO_TEST(tst_SchedulerBrowser)
#include "tst_SchedulerBrowser.moc"
