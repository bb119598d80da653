// SQL trace (DBMS_SYSTEM.SET_SQL_TRACE_IN_SESSION, ALTER SESSION SET SQL_TRACE), the diagnostic
// folder with V$DIAG_INFO, and the progress of a table scan in V$SESSION_LONGOPS, each across
// sessions of one database.

#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using namespace engine;
using enginetest::BlockOutput;
using enginetest::FirstError;
using enginetest::QueryText;

namespace
{

// A database whose DEMO may read the V$ views, and a SYSTEM session that may run DBMS_SYSTEM.
struct TTraceFixture {
    // Declared ahead of the sessions because members are destroyed in reverse order: both sessions
    // end before the fixture lets go of the memory database.
    std::shared_ptr<TDatabase> Db = TDatabase::OpenMemory();
    std::unique_ptr<TSession> Admin;
    std::unique_ptr<TSession> Demo;

    // The sys session is local and ends with the constructor, so a test works with two sessions
    // only, Admin and Demo. Both log on after the grants are made.
    TTraceFixture()
    {
        auto sys = TSession::Logon(Db, QStringLiteral("sys"), QStringLiteral("change_on_install"),
                                   TConnectMode::cmSysDba);
        sys->Execute(QStringLiteral("grant execute on dbms_system to system"));
        sys->Execute(QStringLiteral("grant select any dictionary to demo"));
        Admin = TSession::Logon(Db, QStringLiteral("system"), QStringLiteral("manager"));
        Demo = enginetest::DemoSession(Db);
    }

    // "sid, serial#" of the DEMO session.
    QString DemoSession() const
    {
        // Read through Admin, so that asking adds no statement to DEMO's own trace. The text fills
        // the first two arguments of the package call as it stands: sid 12 with serial# 5 gives
        // "12, 5".
        return QueryText(*Admin, QStringLiteral("select sid || ', ' || serial# from v$session "
                                                "where sid = %1")
                                     .arg(Demo->Impl()->Sid));
    }

    // Runs the switch as SYSTEM on the session given as "sid, serial#". The result is whatever
    // BlockOutput gives for the block; the tests take an empty string as success.
    QString SetTrace(const QString &session, bool on) const
    {
        return BlockOutput(*Admin, QStringLiteral("begin dbms_system.set_sql_trace_in_session(%1, %2); end;")
                                       .arg(session, on ? QStringLiteral("true") : QStringLiteral("false")));
    }

    // Has to be asked in the Demo session, since V$DIAG_INFO gives the trace file of the session
    // that queries it. While DEMO is traced, this query is itself one more statement of that
    // session.
    QString DemoTraceFile() const
    {
        return QueryText(*Demo, QStringLiteral("select value from v$diag_info where name = 'Default Trace File'"));
    }
};

// A file that cannot be opened reads as an empty string, the same as an empty file. A test that
// looks for the absence of some text therefore needs another check that the file was there.
QString FileText(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The lines of the trace that follow the PARSING IN CURSOR line of the statement starting with marker:
// that line, the text and END OF STMT, then the cursor's own lines.
QStringList CursorLines(const QString &trace, const QString &marker)
{
    const QStringList lines = trace.split(QLatin1Char('\n'));
    // Starts at 1 because each candidate is checked together with the line before it. The first
    // statement that matches wins, so a marker must be the beginning of a text that is unique in
    // the trace.
    for (int i = 1; i < lines.size(); ++i) {
        if (!lines[i].startsWith(marker) || !lines[i - 1].startsWith(QLatin1String("PARSING IN CURSOR #"))) {
            continue;
        }
        // Split at blanks, "PARSING IN CURSOR #5 len=54" has PARSING, IN and CURSOR as fields 0 to
        // 2 and "#5" as field 3.
        const QString cursor = lines[i - 1].section(QLatin1Char(' '), 3, 3); // "#n"
        QStringList out{lines[i - 1], lines[i]};
        for (int j = i + 1; j < lines.size(); ++j) {
            // The colon keeps cursor "#5" from matching lines of "#51:". END OF STMT carries no
            // cursor number, so those of later statements are collected too; callers read fixed
            // positions only up to index 2 and filter the rest by prefix.
            if (lines[j].contains(cursor + QLatin1Char(':')) || lines[j] == QLatin1String("END OF STMT")) {
                out << lines[j];
            }
        }
        return out;
    }
    // An empty list means that no cursor was opened for such a text, which is what the test of a
    // failing parse expects.
    return {};
}

} // namespace

// Each test opens its own database, so sids, grants and trace settings do not carry over from one
// to the next. A slot ending in _data fills the rows that Qt Test feeds to the slot of the same
// name without the suffix.
class tst_SqlTrace : public QObject
{
    Q_OBJECT

private slots:
    // A session traced by another writes its statements in Oracle's layout from its next call
    // on, passwords masked; after trace is switched off it writes nothing more.
    void traceInAnotherSession()
    {
        TTraceFixture f;
        // Taken while trace is still off, so the query leaves nothing in the file it names.
        const QString file = f.DemoTraceFile();
        // V$DIAG_INFO names the file before it exists; merely asking for the name must not create
        // it.
        QVERIFY(!QFileInfo::exists(file));
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table traced(id number, name varchar2(20))"),
                                      QStringLiteral("insert into traced values (1, 'one')"),
                                      QStringLiteral("insert into traced values (2, 'two')"),
                                      QStringLiteral("commit")}),
                 QString());
        // One query for both columns, used before, during and after the trace. It shows that
        // SET_SQL_TRACE_IN_SESSION switches the waits on along with the trace.
        const QString traceColumns = QStringLiteral("select sql_trace || ' ' || sql_trace_waits from v$session where sid = %1")
                                         .arg(f.Demo->Impl()->Sid);
        QCOMPARE(QueryText(*f.Admin, traceColumns), QStringLiteral("DISABLED FALSE"));
        QCOMPARE(f.SetTrace(f.DemoSession(), true), QString());
        QCOMPARE(QueryText(*f.Admin, traceColumns), QStringLiteral("ENABLED TRUE"));

        // The comment inside the statement reaches the trace unchanged and serves as the marker by
        // which CursorLines finds this cursor again.
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select name /* marker-query */ from traced order by id")),
                 QStringLiteral("one\ntwo"));
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("update traced set name = 'uno' /* marker-dml */ where id = 1"),
                                      QStringLiteral("commit")}),
                 QString());
        // Carries two passwords, the new one and the one after REPLACE; the check of the masked
        // line further down covers both.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("alter user demo identified by Tr4ceSecret replace demo")}), QString());
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("select * from no_such_table /* marker-error */")}),
                 QStringLiteral("ORA-00942"));
        // The block's text begins with "declare", so a search for a line starting with "select
        // count(*)" can find only the inner statement.
        QCOMPARE(BlockOutput(*f.Demo, QStringLiteral("declare n number; begin select count(*) into n "
                                                     "from traced where name like '%marker-inner%'; end;")),
                 QString());

        // Read while trace is still on. This snapshot serves all the layout checks and later shows
        // that the file only grew.
        const QString trace = FileText(file);
        QVERIFY2(trace.startsWith(QStringLiteral("Trace file %1\n").arg(file)), qPrintable(trace.left(200)));
        QVERIFY(trace.contains(QStringLiteral("*** SESSION ID:(%1.").arg(f.Demo->Impl()->Sid)));
        QVERIFY(!trace.contains(QLatin1String("Tr4ceSecret")));
        // Masks out the bits of group and others and expects none to be left: only the owner may
        // read or write a file that holds other people's statements.
        QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFileDevice::Permissions());
        // Both passwords become eight asterisks while the rest of the statement keeps its wording.
        // The line breaks in the pattern make sure that this is the whole text of the statement.
        QVERIFY(trace.contains(QLatin1String("\nalter user demo identified by ******** replace ********\nEND OF STMT\n")));
        // rlbk=0 marks a commit rather than a rollback, and rd_only=0 a transaction that changed
        // data, as the update above did.
        QVERIFY(trace.contains(QRegularExpression(QStringLiteral("\nXCTEND rlbk=0, rd_only=0, tim=\\d+\n"))));
        QVERIFY(trace.contains(QRegularExpression(
            QStringLiteral("\nWAIT #\\d+: nam='SQL\\*Net message from client' ela= \\d+ driver id=1650815232 "
                           "#bytes=1 p3=0 obj#=-1 tim=\\d+\n"))));

        // The common tail of PARSE, EXEC and FETCH lines. %1 stands for the row count r and %2 for
        // the depth, so arg("1", "0") asks for one row in a call made directly by the client.
        const QString calls = QStringLiteral(":c=\\d+,e=\\d+,p=\\d+,cr=\\d+,cu=0,mis=[01],r=%1,dep=%2,og=1,plh=0,tim=\\d+$");
        const QStringList query = CursorLines(trace, QStringLiteral("select name /* marker-query */"));
        // Six is the least a complete query can give: the PARSING line, the text, END OF STMT, and
        // one line each for PARSE, EXEC and FETCH. Waits come on top.
        QVERIFY2(query.size() >= 6, qPrintable(query.join(QLatin1Char('\n'))));
        // len=54 is the length of the statement including its comment, so changing the marker or
        // the query means counting again. oct=3 is Oracle's command code for SELECT.
        QVERIFY2(query[0].contains(QRegularExpression(QStringLiteral(
                     "^PARSING IN CURSOR #\\d+ len=54 dep=0 uid=\\d+ oct=3 lid=\\d+ tim=\\d+ hv=\\d+ "
                     "ad='[0-9a-f]+' sqlid='[0-9a-z]{13}'$"))),
                 qPrintable(query[0]));
        QCOMPARE(query[1], QStringLiteral("select name /* marker-query */ from traced order by id"));
        QCOMPARE(query[2], QStringLiteral("END OF STMT"));
        const QStringList parse = query.filter(QRegularExpression(QStringLiteral("^PARSE #")));
        const QStringList exec = query.filter(QRegularExpression(QStringLiteral("^EXEC #")));
        // r=0 here and for EXEC, since a query delivers its rows only when fetched. The size is
        // tested first so that parse[0] is read only if it exists; a failed check leaves the test
        // before the lines below use it.
        QVERIFY2(parse.size() == 1 && parse[0].contains(QRegularExpression(QStringLiteral("^PARSE #\\d+") + calls.arg("0", "0"))),
                 qPrintable(query.join(QLatin1Char('\n'))));
        QVERIFY2(exec.size() == 1 && exec[0].contains(QRegularExpression(QStringLiteral("^EXEC #\\d+") + calls.arg("0", "0"))),
                 qPrintable(query.join(QLatin1Char('\n'))));
        QVERIFY(query.indexOf(parse[0]) < query.indexOf(exec[0]));
        const QStringList fetches = query.filter(QRegularExpression(QStringLiteral("^FETCH #")));
        // The query returns two rows, yet its first FETCH line must report exactly one; the other
        // row belongs to a later fetch.
        QVERIFY2(!fetches.isEmpty() && fetches.first().contains(QRegularExpression(calls.arg("1", "0"))),
                 qPrintable(query.join(QLatin1Char('\n'))));
        // CursorLines has already dropped the waits of other cursors, so only those of this query
        // count.
        QVERIFY(query.filter(QRegularExpression(QStringLiteral("^WAIT #\\d+: nam='SQL\\*Net message to client'"))).size() >= 2);

        const QStringList dml = CursorLines(trace, QStringLiteral("update traced set name = 'uno' /* marker-dml */"));
        // DML has no fetch, so its row count stands on the EXEC line: r=1, because only the row
        // with id 1 is updated.
        QVERIFY(dml.filter(QRegularExpression(QStringLiteral("^EXEC #\\d+") + calls.arg("1", "0"))).size() == 1);
        const QStringList error = CursorLines(trace, QStringLiteral("select * from no_such_table"));
        // A statement that fails to parse gets no PARSING IN CURSOR line, hence the empty list. It
        // leaves a PARSE ERROR line followed by its text instead, with ORA-00942 written as
        // err=942.
        QVERIFY2(error.isEmpty() && trace.contains(QRegularExpression(QStringLiteral(
                                        "\nPARSE ERROR #\\d+:len=\\d+ dep=0 uid=\\d+ oct=0 lid=\\d+ tim=\\d+ err=942\n"
                                        "select \\* from no_such_table /\\* marker-error \\*/\n"))),
                 qPrintable(trace.right(1500)));
        // the SQL of PL/SQL is one level down
        const QStringList inner = CursorLines(trace, QStringLiteral("select count(*)"));
        // The blanks around dep=1 keep a deeper level such as dep=10 from matching.
        QVERIFY2(!inner.isEmpty() && inner[0].contains(QLatin1String(" dep=1 ")), qPrintable(inner.join(QLatin1Char('\n'))));

        QCOMPARE(f.SetTrace(f.DemoSession(), false), QString());
        QCOMPARE(QueryText(*f.Admin, traceColumns), QStringLiteral("DISABLED FALSE"));
        // Two statements are run after the switch, so that a trace ending one call late would show
        // as well as one that never ends. The marker "after-off" is a prefix of both texts.
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select 'after-off' from dual")), QStringLiteral("after-off"));
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select 'after-off-too' from dual")),
                 QStringLiteral("after-off-too"));
        const QString after = FileText(file);
        QVERIFY(!after.contains(QLatin1String("after-off")));
        // What was written before stays as it was, at the start of the file. This also proves that
        // the file could be read, since an empty string would pass the check above but not this
        // one.
        QVERIFY(after.startsWith(trace));

        // on again: the same file goes on with a new section of the session
        QCOMPARE(f.SetTrace(f.DemoSession(), true), QString());
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select 'again' from dual")), QStringLiteral("again"));
        const QString again = FileText(file);
        // The heading is written once per file, while each switching on adds a SESSION ID line:
        // one heading and two sections after the second start.
        QCOMPARE(again.count(QStringLiteral("Trace file ")), 1);
        QCOMPARE(again.count(QStringLiteral("*** SESSION ID:(")), 2);
        QVERIFY(again.contains(QLatin1String("\nselect 'again' from dual\nEND OF STMT\n")));
    }

    // SET_SQL_TRACE_IN_SESSION needs EXECUTE on the package and an existing sid and serial#.
    void traceRefusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("error");
        // In these rows %1 stands for DEMO's sid, which is known only once the test has opened its
        // database.
        QTest::newRow("unknown sid") << "system" << "99999, 1" << "ORA-00030";
        QTest::newRow("wrong serial#") << "system" << "%1, 424242" << "ORA-00030";
        QTest::newRow("null sid") << "system" << "null, 1" << "ORA-00030";
        // Without the grant the block fails when it is compiled, so the serial# of 1 is never
        // looked at and need not be the right one.
        QTest::newRow("no execute grant") << "demo" << "%1, 1" << "ORA-06550";
    }
    void traceRefusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, session);
        QFETCH(QString, error);
        TTraceFixture f;
        // DEMO calls for itself only in the row without the grant; in the others SYSTEM, which has
        // it, makes the call, so that the arguments are what gets refused.
        TSession &caller = user == QLatin1String("demo") ? *f.Demo : *f.Admin;
        // replace changes the fetched copy in place and leaves rows without %1 as they are. With
        // sid 12, "%1, 424242" becomes "12, 424242".
        QCOMPARE(BlockOutput(caller, QStringLiteral("begin dbms_system.set_sql_trace_in_session(%1, true); end;")
                                         .arg(session.replace(QLatin1String("%1"), QString::number(f.Demo->Impl()->Sid)))),
                 error);
        // A refused call must leave the session untraced. The statement gives a trace a chance to
        // write its file, which the next check then expects to be missing.
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select 1 from dual")), QStringLiteral("1"));
        QVERIFY(!QFileInfo::exists(f.DemoTraceFile()));
    }

    // A session traces itself with ALTER SESSION SET SQL_TRACE; a value that is no boolean fails.
    void alterSessionSqlTrace()
    {
        TTraceFixture f;
        const QString file = f.DemoTraceFile();
        // The order matters: one query inside the traced stretch and one after it, with nothing
        // else between the two switches.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("alter session set sql_trace = true"),
                                      QStringLiteral("select 'self-traced' from dual"),
                                      QStringLiteral("alter session set sql_trace = false"),
                                      QStringLiteral("select 'self-untraced' from dual")}),
                 QString());
        const QString trace = FileText(file);
        QVERIFY2(trace.contains(QLatin1String("\nselect 'self-traced' from dual\nEND OF STMT\n")), qPrintable(trace));
        // The statement that ends the trace is still traced itself, since trace is on when it is
        // parsed.
        QVERIFY(trace.contains(QLatin1String("\nalter session set sql_trace = false\nEND OF STMT\n")));
        QVERIFY(!trace.contains(QLatin1String("self-untraced")));
        // ORA-00096 is Oracle's error for an invalid parameter value.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("alter session set sql_trace = maybe")}),
                 QStringLiteral("ORA-00096"));
    }

    // V$DIAG_INFO names real folders under diagnostic_dest, beside the database file, with a
    // trace file per session that V$PROCESS names too; a memory database's folder goes with it.
    void diagnosticFolder()
    {
        // Declared first so that it is destroyed last: the sessions and the database are closed
        // before the folder with their files is removed.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("diag.db"));
        auto db = TDatabase::OpenFile(path);
        auto system = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        // A second session of the same user, to show that the trace file belongs to the session
        // and not to the user.
        auto other = TSession::Logon(db, QStringLiteral("system"), QStringLiteral("manager"));
        const QString base = QueryText(*system, QStringLiteral("select value from v$parameter where name = 'diagnostic_dest'"));
        // The suffix is added to the complete file name, so diag.db gets diag.db.diag beside it.
        QCOMPARE(base, QFileInfo(path).absoluteFilePath() + QStringLiteral(".diag"));
        const QString info = QueryText(*system, QStringLiteral("select name || '=' || value from v$diag_info order by name"));
        const QString home = base + QStringLiteral("/diag/rdbms/brenvo/brenvo");
        for (const QString &line : {QStringLiteral("ADR Base=") + base, QStringLiteral("ADR Home=") + home,
                                    QStringLiteral("Diag Trace=") + home + QStringLiteral("/trace"),
                                    QStringLiteral("Diag Alert=") + home + QStringLiteral("/alert"),
                                    QStringLiteral("Diag Incident=") + home + QStringLiteral("/incident"),
                                    QStringLiteral("Diag Cdump=") + home + QStringLiteral("/cdump"),
                                    QStringLiteral("Health Monitor=") + home + QStringLiteral("/hm"),
                                    QStringLiteral("Diag Enabled=TRUE")}) {
            QVERIFY2(info.split(QLatin1Char('\n')).contains(line), qPrintable(line + QLatin1Char('\n') + info));
            // Takes everything after the first equals sign, so a path that contains another one
            // stays whole.
            const QString folder = line.section(QLatin1Char('='), 1);
            // The value of Diag Enabled is no path and is let through; the other values must be
            // folders that already exist.
            QVERIFY2(folder == QLatin1String("TRUE") || QFileInfo(folder).isDir(), qPrintable(folder));
        }
        const QString mine = QueryText(*system, QStringLiteral("select value from v$diag_info where name = 'Default Trace File'"));
        const QString theirs = QueryText(*other, QStringLiteral("select value from v$diag_info where name = 'Default Trace File'"));
        QVERIFY(mine != theirs);
        // The folder is escaped because a path may hold characters with a meaning in a pattern,
        // such as the dots in ".diag". The file name ends in the sid, after a number that the test
        // leaves open.
        QVERIFY2(QRegularExpression(QStringLiteral("^%1/trace/brenvo_ora_\\d+_%2\\.trc$")
                                        .arg(QRegularExpression::escape(home))
                                        .arg(system->Impl()->Sid))
                     .match(mine)
                     .hasMatch(),
                 qPrintable(mine));
        QCOMPARE(QueryText(*system, QStringLiteral("select p.tracefile from v$process p join v$session s on s.paddr = p.addr "
                                                   "where s.sid = sys_context('userenv', 'sid')")),
                 mine);

        auto memory = TDatabase::OpenMemory();
        QString memoryBase;
        {
            // The inner block ends this session before the database is released below. The
            // folder's name is kept outside it, for the check after that.
            auto session = TSession::Logon(memory, QStringLiteral("system"), QStringLiteral("manager"));
            memoryBase = QueryText(*session, QStringLiteral("select value from v$diag_info where name = 'ADR Base'"));
            QVERIFY(QFileInfo(memoryBase + QStringLiteral("/diag/rdbms/brenvo/brenvo/trace")).isDir());
            QCOMPARE(QueryText(*session, QStringLiteral("select value from v$parameter where name = 'diagnostic_dest'")),
                     memoryBase);
        }
        // With the session gone, this gives up the test's last reference to the database, and its
        // diagnostic folder must disappear with it.
        memory.reset();
        QVERIFY(!QFileInfo::exists(memoryBase));
    }

    // DBMS_MONITOR.DATABASE_TRACE_ENABLE traces every session, the ones there and those that
    // log on later, into their own trace files; DBA_ENABLED_TRACES lists it with the traces of
    // client identifiers and modules; disabled, the sessions stop tracing.
    void database_trace_traces_every_session()
    {
        TTraceFixture f;
        const QString traced = QStringLiteral("select sql_trace from v$session where sid = %1");
        // The three kinds of trace are enabled with different settings, so that the listing shows
        // which value belongs to which. The calls for the client and the module leave out waits
        // and binds.
        QCOMPARE(BlockOutput(*f.Admin, QStringLiteral("begin dbms_monitor.database_trace_enable(waits => false, binds => true); "
                                                      "dbms_monitor.client_id_trace_enable('CLI7'); "
                                                      "dbms_monitor.serv_mod_act_trace_enable('sys$users', 'PAY', 'RUN', "
                                                      "plan_stat => 'all_executions'); end;")),
                 QString());
        // Nulls show as nothing between the commas. Where no plan_stat was given FIRST_EXEC is
        // listed, 'all_executions' is listed as ALL_EXEC, and the service name given in small
        // letters comes back in capitals.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select trace_type || ',' || primary_id || ',' || qualifier_id1 || ',' || "
                                                    "qualifier_id2 || ',' || waits || ',' || binds || ',' || plan_stats "
                                                    "from dba_enabled_traces order by trace_type")),
                 QStringLiteral("CLIENT_ID,CLI7,,,TRUE,FALSE,FIRST_EXEC\n"
                                "DATABASE,,,,FALSE,TRUE,FIRST_EXEC\n"
                                "SERVICE_MODULE_ACTION,SYS$USERS,PAY,RUN,TRUE,FALSE,ALL_EXEC"));
        // DEMO logged on before the trace was enabled, so this is the case of a session already
        // there.
        QCOMPARE(QueryText(*f.Admin, traced.arg(f.Demo->Impl()->Sid)), QStringLiteral("ENABLED"));
        QCOMPARE(QueryText(*f.Demo, QStringLiteral("select 'present-session' from dual")), QStringLiteral("present-session"));
        QVERIFY(FileText(f.DemoTraceFile()).contains(QLatin1String("\nselect 'present-session' from dual\nEND OF STMT\n")));

        // Logs on while the database trace holds; no call is made for this session in particular.
        auto later = TSession::Logon(f.Db, QStringLiteral("system"), QStringLiteral("manager"));
        QCOMPARE(QueryText(*later, QStringLiteral("select 'later-session' from dual")), QStringLiteral("later-session"));
        const QString laterFile = QueryText(*later, QStringLiteral("select value from v$diag_info where name = 'Default Trace File'"));
        QVERIFY(laterFile != f.DemoTraceFile());
        QVERIFY(FileText(laterFile).contains(QLatin1String("\nselect 'later-session' from dual\nEND OF STMT\n")));
        QCOMPARE(QueryText(*f.Admin, traced.arg(later->Impl()->Sid)), QStringLiteral("ENABLED"));

        QCOMPARE(BlockOutput(*f.Admin, QStringLiteral("begin dbms_monitor.database_trace_disable; end;")), QString());
        // Counts only the DATABASE row, since the traces of the client identifier and the module
        // are still enabled.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from dba_enabled_traces where trace_type = 'DATABASE'")),
                 QStringLiteral("0"));
        QCOMPARE(QueryText(*f.Admin, traced.arg(later->Impl()->Sid)), QStringLiteral("DISABLED"));
        QCOMPARE(QueryText(*later, QStringLiteral("select 'after-disable' from dual")), QStringLiteral("after-disable"));
        QVERIFY(!FileText(laterFile).contains(QLatin1String("after-disable")));
        // a session the database trace had switched on keeps its own client trace
        QCOMPARE(BlockOutput(*later, QStringLiteral("begin dbms_session.set_identifier('CLI7'); end;")), QString());
        QCOMPARE(QueryText(*f.Admin, traced.arg(later->Impl()->Sid)), QStringLiteral("ENABLED"));
    }

    // Statistics aggregation: while CLIENT_ID_STAT_ENABLE / SERV_MOD_ACT_STAT_ENABLE hold, the
    // figures of the calls sessions make under that client identifier or module (and action)
    // add up in V$CLIENT_STATS / V$SERV_MOD_ACT_STATS, ended sessions' too; work before the
    // enable, or under another identifier, does not count; disabled, the rows go.
    void statistics_aggregate_by_client_and_module()
    {
        TTraceFixture f;
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table agg_t(n number)"),
                                      QStringLiteral("insert into agg_t values (0)"), QStringLiteral("commit")}),
                 QString());
        // Sets the identifier and the module first and enables the statistics afterwards, so that
        // the next commit can show that earlier work is left out.
        QCOMPARE(BlockOutput(*f.Demo, QStringLiteral("begin dbms_session.set_identifier('BATCH01'); "
                                                     "dbms_application_info.set_module('PAYROLL', 'CALC'); end;")),
                 QString());
        // before the enable: not counted
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into agg_t values (1)"), QStringLiteral("commit")}), QString());
        // IDLE02 is an identifier that no session takes, and POST an action that DEMO does not
        // have yet, its action being CALC. Both must stay at zero until something runs under them.
        QCOMPARE(BlockOutput(*f.Admin, QStringLiteral("begin dbms_monitor.client_id_stat_enable('BATCH01'); "
                                                      "dbms_monitor.client_id_stat_enable('IDLE02'); "
                                                      "dbms_monitor.serv_mod_act_stat_enable('SYS$USERS', 'PAYROLL'); "
                                                      "dbms_monitor.serv_mod_act_stat_enable('SYS$USERS', 'PAYROLL', 'POST'); end;")),
                 QString());
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select aggregation_type || ',' || primary_id || ',' || qualifier_id1 || ',' || "
                                                    "qualifier_id2 from dba_enabled_aggregations order by 1")),
                 QStringLiteral("CLIENT_ID,BATCH01,,\nCLIENT_ID,IDLE02,,\nSERVICE_MODULE,SYS$USERS,PAYROLL,\n"
                                "SERVICE_MODULE_ACTION,SYS$USERS,PAYROLL,POST"));
        // Three commits under BATCH01 and PAYROLL, which count for the client and for the module
        // alike.
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into agg_t values (2)"), QStringLiteral("commit")}), QString());
        }
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into agg_t values (3)"), QStringLiteral("rollback")}), QString());
        // another identifier: not BATCH01's
        QCOMPARE(BlockOutput(*f.Demo, QStringLiteral("begin dbms_session.set_identifier('OTHER'); end;")), QString());
        // The module is still PAYROLL, so this commit counts for the module although it does not
        // count for BATCH01.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into agg_t values (4)"), QStringLiteral("commit")}), QString());
        // a session that ends leaves its figures
        {
            // This session sets the identifier but no module, so its commit counts for BATCH01
            // only. It ends with the block, before the figures are read.
            auto brief = enginetest::DemoSession(f.Db);
            QCOMPARE(BlockOutput(*brief, QStringLiteral("begin dbms_session.set_identifier('BATCH01'); end;")), QString());
            QCOMPARE(FirstError(*brief, {QStringLiteral("insert into agg_t values (5)"), QStringLiteral("commit")}), QString());
        }
        const QString stat = QStringLiteral("select value from v$client_stats where client_identifier = '%1' and stat_name = '%2'");
        // Three commits from the loop and one from the session that has ended make 4. The commit
        // before the enable and the one under OTHER are left out.
        QCOMPARE(QueryText(*f.Admin, stat.arg("BATCH01", "user commits")), QStringLiteral("4"));
        QCOMPARE(QueryText(*f.Admin, stat.arg("BATCH01", "user rollbacks")), QStringLiteral("1"));
        // The statements alone give ten: six in the loop, two for the insert with its rollback and
        // two in the ended session. It is a lower bound because the blocks that set identifiers
        // may count too.
        QVERIFY(QueryText(*f.Admin, stat.arg("BATCH01", "execute count")).toInt() >= 10);
        QVERIFY(QueryText(*f.Admin, stat.arg("BATCH01", "DB time")).toLongLong() > 0);
        // An enabled identifier has its full set of 14 statistics at once, all zero, even if no
        // session has used it.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) || ' ' || sum(value) from v$client_stats "
                                                    "where client_identifier = 'IDLE02'")),
                 QStringLiteral("14 0"));
        const QString module = QStringLiteral("select aggregation_type || ' ' || nvl(action, '-') || ' ' || value "
                                              "from v$serv_mod_act_stats where stat_name = 'user commits' order by 1");
        // Also 4, but from other commits: three in the loop and the one under OTHER. The ended
        // session had no module. POST is still at 0 because DEMO's action has been CALC.
        QCOMPARE(QueryText(*f.Admin, module), QStringLiteral("SERVICE_MODULE - 4\nSERVICE_MODULE_ACTION POST 0"));
        QCOMPARE(BlockOutput(*f.Demo, QStringLiteral("begin dbms_application_info.set_action('POST'); end;")), QString());
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("insert into agg_t values (6)"), QStringLiteral("commit")}), QString());
        // One commit counts in both rows: the module goes from 4 to 5 and its action POST from 0
        // to 1.
        QCOMPARE(QueryText(*f.Admin, module), QStringLiteral("SERVICE_MODULE - 5\nSERVICE_MODULE_ACTION POST 1"));

        QCOMPARE(BlockOutput(*f.Admin, QStringLiteral("begin dbms_monitor.client_id_stat_disable('BATCH01'); "
                                                      "dbms_monitor.serv_mod_act_stat_disable('SYS$USERS', 'PAYROLL'); end;")),
                 QString());
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from v$client_stats where client_identifier = 'BATCH01'")),
                 QStringLiteral("0"));
        // Of the four enabled, IDLE02 and PAYROLL with POST remain: disabling the module leaves
        // the entry for its action in place.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from dba_enabled_aggregations")), QStringLiteral("2"));
        // enabled again, it starts from nothing
        QCOMPARE(BlockOutput(*f.Admin, QStringLiteral("begin dbms_monitor.client_id_stat_enable('BATCH01'); end;")), QString());
        QCOMPARE(QueryText(*f.Admin, stat.arg("BATCH01", "user commits")), QStringLiteral("0"));
    }

    void monitor_refusals_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("error");
        // The calls are the bare text of a statement; the test puts them between begin and end.
        QTest::newRow("client id null") << "dbms_monitor.client_id_stat_enable(null)" << "ORA-06502";
        QTest::newRow("module required") << "dbms_monitor.serv_mod_act_stat_enable('SYS$USERS', null)" << "ORA-06502";
        // all_modules names no single module, so an action given beside it has nothing to belong
        // to.
        QTest::newRow("action without module")
            << "dbms_monitor.serv_mod_act_trace_enable('SYS$USERS', dbms_monitor.all_modules, 'A')" << "ORA-13859";
        QTest::newRow("plan_stat unknown") << "dbms_monitor.database_trace_enable(plan_stat => 'SOMETIMES')" << "ORA-06502";
    }
    void monitor_refusals()
    {
        QFETCH(QString, call);
        QFETCH(QString, error);
        TTraceFixture f;
        QCOMPARE(FirstError(*f.Admin, {QStringLiteral("begin %1; end;").arg(call)}), error);
        // A refused call must not leave an entry behind. Both lists are checked because the rows
        // mix statistics and trace calls.
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from dba_enabled_aggregations")), QStringLiteral("0"));
        QCOMPARE(QueryText(*f.Admin, QStringLiteral("select count(*) from dba_enabled_traces")), QStringLiteral("0"));
    }

    // A scan of one table shows its blocks in V$SESSION_LONGOPS to another session while it runs
    // (an open cursor read half-way) with a time remaining from its rate, and when it has ended.
    void tableScanProgress()
    {
        TTraceFixture f;
        // The wide rows make the table large enough for the share of blocks read to be a
        // meaningful measure.
        QCOMPARE(FirstError(*f.Demo, {QStringLiteral("create table big_scan(id number, pad varchar2(200))"),
                                      QStringLiteral("insert into big_scan select level, rpad('x', 200, 'y') "
                                                     "from dual connect by level <= 20000"),
                                      QStringLiteral("commit")}),
                 QString());
        const QString blocks = QueryText(*f.Demo, QStringLiteral("select blocks from user_segments where segment_name = 'BIG_SCAN'"));
        QVERIFY2(blocks.toInt() > 500, qPrintable(blocks));

        // Eight fields joined by bars, addressed by position below: 3 is sofar, 4 totalwork, 5
        // time_remaining, 6 the message and 7 elapsed_seconds.
        const QString longops = QStringLiteral(
            "select opname || '|' || target || '|' || units || '|' || sofar || '|' || totalwork || '|' || "
            "nvl(to_char(time_remaining), 'null') || '|' || message || '|' || elapsed_seconds "
            "from v$session_longops where sid = %1")
                                    .arg(f.Demo->Impl()->Sid);
        // The cursor stays open across the checks, so that Admin sees a scan that is neither
        // finished nor closed.
        auto scan = f.Demo->Prepare(QStringLiteral("select id, pad from big_scan"));
        scan->Execute();
        for (int i = 0; i < 10000; ++i) {
            QVERIFY(scan->Next());
        }
        // nothing is shown before the operation has run for six seconds, as in Oracle
        QCOMPARE(QueryText(*f.Admin, longops), QString());
        // The scan itself stands still here; only its age grows, to just over the six seconds.
        QThread::msleep(6100);
        const QStringList running = QueryText(*f.Admin, longops).split(QLatin1Char('|'));
        // Eight fields also mean a single row: a second one would bring seven more bars and make
        // it fifteen.
        QCOMPARE(running.size(), 8);
        QCOMPARE(running[0], QStringLiteral("Table Scan"));
        QCOMPARE(running[1], QStringLiteral("DEMO.BIG_SCAN"));
        QCOMPARE(running[2], QStringLiteral("Blocks"));
        QCOMPARE(running[4], blocks);
        // With 600 blocks, for instance, the bounds below are 240 and 360, both excluded.
        const int soFar = running[3].toInt();
        // half the rows read: about half the blocks
        QVERIFY2(soFar > blocks.toInt() * 4 / 10 && soFar < blocks.toInt() * 6 / 10, qPrintable(running.join('|')));
        // the time left follows from the rate so far: the elapsed seconds (whole, as shown) for
        // the blocks read, the same rate for the blocks left
        const int elapsed = running[7].toInt();
        QVERIFY2(elapsed >= 6, qPrintable(running.join('|')));
        // Blocks left for each block read. With 300 of 600 read this is 1.0, so 6 elapsed seconds
        // allow 5 to 8 remaining: the true time lies between 6 and 7 seconds, and one second
        // either way covers the rounding. soFar is above zero by the check before.
        const double left = double(blocks.toInt() - soFar) / soFar;
        QVERIFY2(running[5].toInt() >= int(elapsed * left) - 1 && running[5].toInt() <= int((elapsed + 1) * left) + 1,
                 qPrintable(running.join('|')));
        QCOMPARE(running[6], QStringLiteral("Table Scan:  DEMO.BIG_SCAN: %1 out of %2 Blocks done").arg(soFar).arg(blocks));

        // Reads the remaining rows; the scan counts as ended once Next finds no more.
        while (scan->Next()) {
        }
        // Compares fields 0 to 6 and leaves out elapsed_seconds, which depends on the machine. At
        // the end sofar equals totalwork and the time remaining is 0.
        QCOMPARE(QueryText(*f.Admin, longops).section(QLatin1Char('|'), 0, 6),
                 QStringLiteral("Table Scan|DEMO.BIG_SCAN|Blocks|%1|%1|0|Table Scan:  DEMO.BIG_SCAN: %1 out of %1 Blocks done")
                     .arg(blocks));
    }
};

// The include after this line brings in the code moc generates, which is needed because the
// Q_OBJECT class is declared in a .cpp file and not in a header.
BRENVO_TEST(tst_SqlTrace)
#include "tst_SqlTrace.moc"
