#include "TestRegistry.h"

#include "ScriptFixture.h"

#include <QHash>
#include <QScopeGuard>
#include <QTest>

// The PL/SQL blocks of DBMS_JOB jobs, queue tables, queues and scheduler objects, byte for byte
// (CR LF between lines), under both job-number settings, both letter cases and both modes; the
// round trip: every block run into a fresh database recreates its object, whose block is then the
// same; and the kinds a server of an older version does not have.
//
// BRENVO_UPDATE_GOLDEN=1 writes the expected files anew instead of comparing.
class tst_ScriptJobs : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void golden_texts_data();
    void golden_texts();
    void round_trip_data();
    void round_trip();
    void new_job_number_round_trip();
    void version_branches_data();
    void version_branches();

private:
    std::unique_ptr<TScriptFixture> FFixture;
    TConnID FTarget = NoConnection;            // DEMO in a fresh database
    TConnID FTargetSystem = NoConnection;      // SYSTEM there
    QHash<QString, QStringList> FTargetErrors; // by object: what its block raised there
};

namespace
{

using G = TScriptGeneratorClass;

const QString BlockOnly = QStringLiteral("begin\r\nend;\r\n/\r\n");

QString GoldenPath(const QString &File)
{
    return TestDataPath(QStringLiteral("/golden/") + File);
}

// What the fixture's objects need beside themselves: the rights, a payload type and the
// procedure the programs and jobs run; Demo and System are DEMO and SYSTEM of one database.
void Prepare(TScriptFixture &Fixture, TConnID Demo, TConnID System)
{
    Fixture.Exec(QStringLiteral("grant create session, create procedure, create type, create job, "
                                "manage scheduler, select any dictionary to demo"),
                 System);
    Fixture.Exec(QStringLiteral("grant aq_administrator_role to demo"), System);
    Fixture.Exec(QStringLiteral("create type g_msg_t as object (id number, txt varchar2(100))"),
                 Demo);
    Fixture.Exec(
        QStringLiteral("create procedure g_log(msg varchar2, lvl number) is begin null; end;"),
        Demo);
}

struct TDatabaseLogins {
    TConnID Demo = NoConnection;
    TConnID System = NoConnection;
};

// A fresh database of the server version with the rights and types of Prepare.
TDatabaseLogins NewDatabase(TScriptFixture &Fixture, const QString &Name,
                            const QString &Version = QString())
{
    engine::TEngineSettings settings;
    if (!Version.isEmpty()) {
        settings.ServerVersion = Version;
    }
    TDatabaseLogins logins;
    logins.System = Fixture.LoginToNewDatabase(Name, QStringLiteral("system"), settings);
    logins.Demo = Fixture.LoginToNewDatabase(Name, QStringLiteral("demo"), settings);
    Prepare(Fixture, logins.Demo, logins.System);
    return logins;
}

// The scheduler's objects of SYS (job classes, windows, window groups), which a DBA recreates.
bool IsSysObject(G Generator)
{
    return Generator == G::TScriptSchedulerJobClassGenerator ||
           Generator == G::TScriptSchedulerWindowGenerator ||
           Generator == G::TScriptSchedulerWindowGroupGenerator;
}

void RunFile(TScriptFixture &Fixture, const QString &File)
{
    QFile f(TestDataPath(File));
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(File));
    QStringList errors;
    QVERIFY2(Fixture.RunScript(QString::fromUtf8(f.readAll()), Fixture.ConnID, &errors),
             qPrintable(errors.join(u'\n')));
}

struct TJobObject {
    G Generator;
    const char *Name;
};

// The round trip's objects in the order their blocks run.
const TJobObject RoundTripObjects[] = {
    {G::TScriptQueueTableGenerator, "G_QT_RAW"},
    {G::TScriptQueueTableGenerator, "G_QT_MULTI"},
    {G::TScriptQueueGenerator, "G_Q_MULTI"},
    {G::TScriptQueueGenerator, "my queue"},
    {G::TScriptSchedulerProgramGenerator, "G_PRG"},
    {G::TScriptSchedulerProgramGenerator, "G_PRG_BLOCK"},
    {G::TScriptSchedulerScheduleGenerator, "G_NIGHTLY"},
    {G::TScriptSchedulerChainGenerator, "G_CHAIN"},
    {G::TScriptSchedulerJobClassGenerator, "G_JC"},
    {G::TScriptSchedulerJobGenerator, "G_JOB_INLINE"},
    {G::TScriptSchedulerJobGenerator, "G_JOB_SCHED"},
    {G::TScriptSchedulerJobGenerator, "G_JOB_PRG"},
    {G::TScriptSchedulerJobGenerator, "G_JOB_EVENT"},
    {G::TScriptSchedulerJobGenerator, "my job"},
    {G::TScriptSchedulerWindowGenerator, "G_WIN"},
    {G::TScriptSchedulerWindowGenerator, "G_WIN2"},
    {G::TScriptSchedulerWindowGroupGenerator, "G_WG"},
    {G::TScriptSchedulerWindowGroupGenerator, "G_WG_EMPTY"},
    {G::TScriptSchedulerGroupGenerator, "G_DESTS"},
    {G::TScriptJobGenerator, "101"},
    {G::TScriptJobGenerator, "102"},
    {G::TScriptJobGenerator, "103"},
};

QString Generate(TConnID Conn, G Generator, const QString &Object)
{
    TOracleScriptGenerator gen;
    return gen.GenerateScript(Conn, Generator, QString(), Object, QStringLiteral("DEMO"));
}

} // namespace

void tst_ScriptJobs::initTestCase()
{
    FFixture = std::make_unique<TScriptFixture>();
    const TConnID system = FFixture->Login(QStringLiteral("system"));
    Prepare(*FFixture, FFixture->ConnID, system);
    FFixture->Manager->EndConnection(system);
    RunFile(*FFixture, QStringLiteral("/fixture-jobs.sql"));
}

void tst_ScriptJobs::cleanupTestCase()
{
    FFixture.reset();
}

void tst_ScriptJobs::golden_texts_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("object");
    QTest::addColumn<bool>("preserveJobNos");
    QTest::addColumn<bool>("exportMode");
    QTest::addColumn<bool>("lower");   // keywords and type names in lower case
    QTest::addColumn<QString>("file"); // empty: no script

    const auto row = [](const char *Name, G Generator, const char *Object, bool Preserve,
                        bool Export, bool Lower, const char *File) {
        QTest::newRow(Name) << int(Generator) << QString::fromUtf8(Object) << Preserve << Export
                            << Lower << QString::fromLatin1(File);
    };
    // DBMS_JOB
    row("job, old number", G::TScriptJobGenerator, "101", true, false, false, "job_repeat.sql");
    row("job, new number", G::TScriptJobGenerator, "101", false, false, false,
        "job_repeat_new.sql");
    row("one-off job, old number", G::TScriptJobGenerator, "102", true, false, false,
        "job_once.sql");
    row("one-off job, new number, lower", G::TScriptJobGenerator, "102", false, false, true,
        "job_once_new_lower.sql");
    row("broken job, old number", G::TScriptJobGenerator, "103", true, false, false,
        "job_broken.sql");
    row("broken job, new number, export", G::TScriptJobGenerator, "103", false, true, false,
        "job_broken_new.sql");
    row("unknown job", G::TScriptJobGenerator, "999", true, false, false, "");
    // DBMS_AQADM
    row("queue table, raw", G::TScriptQueueTableGenerator, "G_QT_RAW", true, false, false,
        "job_qt_raw.sql");
    row("queue table, multiple consumers", G::TScriptQueueTableGenerator, "G_QT_MULTI", true, false,
        true, "job_qt_multi.sql");
    row("unknown queue table", G::TScriptQueueTableGenerator, "G_NO_QT", true, false, false, "");
    row("queue with subscribers", G::TScriptQueueGenerator, "G_Q_MULTI", true, false, false,
        "job_q_multi.sql");
    row("queue with subscribers, export", G::TScriptQueueGenerator, "G_Q_MULTI", true, true, false,
        "job_q_multi_export.sql");
    row("queue with a mixed-case name", G::TScriptQueueGenerator, "my queue", true, false, false,
        "job_q_mixed.sql");
    row("unknown queue", G::TScriptQueueGenerator, "G_NO_Q", true, false, false, "");
    // DBMS_SCHEDULER
    row("program with arguments", G::TScriptSchedulerProgramGenerator, "G_PRG", true, false, false,
        "job_program_args.sql");
    row("program, block", G::TScriptSchedulerProgramGenerator, "G_PRG_BLOCK", true, false, false,
        "job_program_block.sql");
    row("schedule", G::TScriptSchedulerScheduleGenerator, "G_NIGHTLY", true, false, false,
        "job_schedule.sql");
    row("schedule, lower", G::TScriptSchedulerScheduleGenerator, "G_NIGHTLY", true, false, true,
        "job_schedule_lower.sql");
    row("chain", G::TScriptSchedulerChainGenerator, "G_CHAIN", true, false, false, "job_chain.sql");
    row("job class", G::TScriptSchedulerJobClassGenerator, "G_JC", true, false, false,
        "job_class.sql");
    row("scheduler job, inline", G::TScriptSchedulerJobGenerator, "G_JOB_INLINE", true, false,
        false, "job_sched_inline.sql");
    row("scheduler job, schedule", G::TScriptSchedulerJobGenerator, "G_JOB_SCHED", true, false,
        false, "job_sched_schedule.sql");
    row("scheduler job, program and schedule", G::TScriptSchedulerJobGenerator, "G_JOB_PRG", true,
        false, false, "job_sched_program.sql");
    row("scheduler job, event", G::TScriptSchedulerJobGenerator, "G_JOB_EVENT", true, false, false,
        "job_sched_event.sql");
    row("scheduler job, mixed-case name", G::TScriptSchedulerJobGenerator, "my job", true, false,
        false, "job_sched_mixed.sql");
    row("window", G::TScriptSchedulerWindowGenerator, "G_WIN", true, false, false,
        "job_window.sql");
    row("window on a schedule", G::TScriptSchedulerWindowGenerator, "G_WIN2", true, false, false,
        "job_window_schedule.sql");
    row("window group", G::TScriptSchedulerWindowGroupGenerator, "G_WG", true, false, false,
        "job_wingroup.sql");
    row("window group without members", G::TScriptSchedulerWindowGroupGenerator, "G_WG_EMPTY", true,
        false, false, "job_wingroup_empty.sql");
    row("destination group", G::TScriptSchedulerGroupGenerator, "G_DESTS", true, false, false,
        "job_group_dest.sql");
    row("unknown scheduler job", G::TScriptSchedulerJobGenerator, "G_NO_JOB", true, false, false,
        "job_sched_unknown.sql");
}

void tst_ScriptJobs::golden_texts()
{
    QFETCH(int, generator);
    QFETCH(QString, object);
    QFETCH(bool, preserveJobNos);
    QFETCH(bool, exportMode);
    QFETCH(bool, lower);
    QFETCH(QString, file);

    TSourceConfig &source = FFixture->Source();
    source.PreserveJobNos = preserveJobNos;
    const auto restore = qScopeGuard([&] {
        source.PreserveJobNos = true;
        TScriptFixture::SetCase(ccUpper, ccUpper);
    });
    TScriptFixture::SetCase(lower ? ccLower : ccUpper, lower ? ccLower : ccUpper);

    TOracleScriptGenerator gen;
    QString script;
    if (exportMode) {
        TScriptExportModeGuard guard(gen);
        script = gen.GenerateScript(FFixture->ConnID, G(generator), QString(), object,
                                    QStringLiteral("DEMO"));
    } else {
        script = gen.GenerateScript(FFixture->ConnID, G(generator), QString(), object,
                                    QStringLiteral("DEMO"));
    }
    if (file.isEmpty()) {
        QCOMPARE(script, QString());
        return;
    }
    const QByteArray actual = script.toUtf8();
    const QString path = GoldenPath(file);
    if (qEnvironmentVariableIntValue("BRENVO_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(actual);
        return;
    }
    QFile in(path);
    QVERIFY2(in.open(QIODevice::ReadOnly), qPrintable(path));
    QCOMPARE(actual, in.readAll());
}

void tst_ScriptJobs::round_trip_data()
{
    QTest::addColumn<int>("generator");
    QTest::addColumn<QString>("object");
    for (const TJobObject &o : RoundTripObjects) {
        QTest::newRow(o.Name) << int(o.Generator) << QString::fromUtf8(o.Name);
    }
}

void tst_ScriptJobs::round_trip()
{
    QFETCH(int, generator);
    QFETCH(QString, object);

    if (FTarget == NoConnection) {
        // Every block, in order, into a fresh database: SYS's objects by SYSTEM, the others by
        // DEMO.
        const TDatabaseLogins target = NewDatabase(*FFixture, QStringLiteral("target"));
        FTarget = target.Demo;
        FTargetSystem = target.System;
        for (const TJobObject &o : RoundTripObjects) {
            QStringList errors;
            FFixture->RunScript(Generate(FFixture->ConnID, o.Generator, QString::fromUtf8(o.Name)),
                                IsSysObject(o.Generator) ? FTargetSystem : FTarget, &errors);
            FTargetErrors.insert(QString::fromUtf8(o.Name), errors);
        }
    }
    const QStringList errors = FTargetErrors.value(object);
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(u'\n')));
    const QString original = Generate(FFixture->ConnID, G(generator), object);
    QVERIFY(original.size() > BlockOnly.size());
    QCOMPARE(Generate(FTarget, G(generator), object), original);
}

void tst_ScriptJobs::new_job_number_round_trip()
{
    // Without PreserveJobNos the block submits the job under a new number; the job under that
    // number gives the same block again.
    TSourceConfig &source = FFixture->Source();
    source.PreserveJobNos = false;
    const auto restore = qScopeGuard([&] { source.PreserveJobNos = true; });
    for (const char *job : {"101", "102", "103"}) {
        const QString original =
            Generate(FFixture->ConnID, G::TScriptJobGenerator, QLatin1String(job));
        QVERIFY(original.contains(QLatin1String("dbms_job.submit(job => jobno")));
        const QString before = FFixture->Value(QStringLiteral("select max(job) from user_jobs"));
        QStringList errors;
        QVERIFY2(FFixture->RunScript(original, FFixture->ConnID, &errors),
                 qPrintable(errors.join(u'\n')));
        const QString added = FFixture->Value(QStringLiteral("select max(job) from user_jobs"));
        QVERIFY(added.toLongLong() > before.toLongLong());
        QCOMPARE(Generate(FFixture->ConnID, G::TScriptJobGenerator, added), original);
        FFixture->Exec(QStringLiteral("begin dbms_job.remove(%1); end;").arg(added));
    }
}

void tst_ScriptJobs::version_branches_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("chain"); // the chain's block has its calls
    QTest::addColumn<bool>("group"); // the group's block has its calls

    QTest::newRow("10.1: neither") << QStringLiteral("10.1.0.5.0") << false << false;
    QTest::newRow("10.2: chains, no groups") << QStringLiteral("10.2.0.5.0") << true << false;
    QTest::newRow("12.2: chains and groups") << QStringLiteral("12.2.0.1.0") << true << true;
}

void tst_ScriptJobs::version_branches()
{
    QFETCH(QString, version);
    QFETCH(bool, chain);
    QFETCH(bool, group);

    const TConnID demo = NewDatabase(*FFixture, QStringLiteral("v") + version, version).Demo;
    QStringList errors;
    QVERIFY2(
        FFixture->RunScript(
            QStringLiteral(
                "begin\n"
                "  dbms_scheduler.create_program(program_name => 'G_PRG_BLOCK'\n"
                "                               ,program_type => 'PLSQL_BLOCK'\n"
                "                               ,program_action => 'begin null; end;'\n"
                "                               ,enabled => true);\n"
                "  dbms_scheduler.create_chain(chain_name => 'G_CHAIN', comments => 'A chain');\n"
                "  dbms_scheduler.define_chain_step('G_CHAIN', 'STEP1', 'DEMO.G_PRG_BLOCK');\n"
                "  dbms_scheduler.create_group(group_name => 'G_DESTS', group_type => 'DB_DEST'"
                ", comments => 'Targets');\n"
                "end;\n/\n"),
            demo, &errors),
        qPrintable(errors.join(u'\n')));

    const QString chainScript =
        Generate(demo, G::TScriptSchedulerChainGenerator, QStringLiteral("G_CHAIN"));
    const QString groupScript =
        Generate(demo, G::TScriptSchedulerGroupGenerator, QStringLiteral("G_DESTS"));
    if (chain) {
        QCOMPARE(chainScript,
                 QStringLiteral("begin\r\n"
                                "  dbms_scheduler.create_chain(chain_name => 'G_CHAIN'\r\n"
                                "                             ,rule_set_name => ''\r\n"
                                "                             ,evaluation_interval => null\r\n"
                                "                             ,comments => 'A chain');\r\n"
                                "\r\n"
                                "  dbms_scheduler.define_chain_step(chain_name => 'G_CHAIN'\r\n"
                                "                                  ,step_name => 'STEP1'\r\n"
                                "                                  ,program_name => "
                                "'DEMO.G_PRG_BLOCK');\r\n"
                                "end;\r\n/\r\n"));
    } else {
        QCOMPARE(chainScript, BlockOnly);
    }
    if (group) {
        QCOMPARE(groupScript,
                 QStringLiteral("begin\r\n"
                                "  dbms_scheduler.create_group(group_name => 'G_DESTS'\r\n"
                                "                             ,group_type => 'DB_DEST'\r\n"
                                "                             ,member     => null\r\n"
                                "                             ,comments   => 'Targets');\r\n"
                                "end;\r\n/\r\n"));
    } else {
        QCOMPARE(groupScript, BlockOnly);
    }
}

BRENVO_TEST(tst_ScriptJobs)
#include "tst_ScriptJobs.moc"
