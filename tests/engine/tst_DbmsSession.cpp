#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace
{


// A context set only through DEMO.CTX_PKG, and a package that tries without being named.
void BuildContextFixture(const std::shared_ptr<TDatabase> &db, TSession &demo)
{
    auto system = SystemSession(db);
    QCOMPARE(RunAll(*system, {"create context app_ctx using demo.ctx_pkg"}), 0);
    QCOMPARE(RunAll(demo, {"create or replace package ctx_pkg as\n"
                           "  procedure set_value(p_attr varchar2, p_value varchar2);\n"
                           "  procedure clear_value(p_attr varchar2);\n"
                           "  procedure clear_all;\n"
                           "end;",
                           "create or replace package body ctx_pkg as\n"
                           "  procedure set_value(p_attr varchar2, p_value varchar2) is\n"
                           "  begin\n"
                           "    dbms_session.set_context('app_ctx', p_attr, p_value);\n"
                           "  end;\n"
                           "  procedure clear_value(p_attr varchar2) is\n"
                           "  begin\n"
                           "    dbms_session.clear_context('APP_CTX', attribute => p_attr);\n"
                           "  end;\n"
                           "  procedure clear_all is\n"
                           "  begin\n"
                           "    dbms_session.clear_all_context('APP_CTX');\n"
                           "  end;\n"
                           "end;",
                           "create or replace procedure rogue_set is\n"
                           "begin\n"
                           "  dbms_session.set_context('APP_CTX', 'ROLE', 'admin');\n"
                           "end;"}),
             0);
}

} // namespace

// DBMS_SESSION: the client identifier, application contexts and their DDL, NLS settings, roles
// and package state.
class tst_DbmsSession : public QObject
{
    Q_OBJECT
private slots:
    void client_identifier_shows_in_userenv_and_v_session()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        auto system = SystemSession(db);
        const QString sid = QueryText(*demo, "select sys_context('USERENV', 'SID') from dual");
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_identifier('web-42'); end;"}), 0);
        QCOMPARE(QueryText(*demo, "select sys_context('USERENV', 'CLIENT_IDENTIFIER') from dual"),
                 QStringLiteral("web-42"));
        QCOMPARE(
            BlockOutput(
                *demo,
                "begin dbms_output.put_line(sys_context('userenv', 'client_identifier')); end;"),
            QStringLiteral("web-42"));
        QCOMPARE(
            QueryText(
                *system,
                QStringLiteral("select client_identifier from v$session where sid = %1").arg(sid)),
            QStringLiteral("web-42"));
        QCOMPARE(RunAll(*demo, {"call dbms_session.clear_identifier()"}), 0);
        QCOMPARE(
            QueryText(*demo,
                      "select nvl(sys_context('USERENV', 'CLIENT_IDENTIFIER'), '-') from dual"),
            QStringLiteral("-"));
        QCOMPARE(QueryText(*system,
                           QStringLiteral(
                               "select nvl(client_identifier, '-') from v$session where sid = %1")
                               .arg(sid)),
                 QStringLiteral("-"));
    }

    void only_the_named_package_sets_a_context()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildContextFixture(db, *demo);
        QCOMPARE(RunAll(*demo, {"begin ctx_pkg.set_value('role', 'admin'); "
                                "ctx_pkg.set_value('Region', 'EU'); end;"}),
                 0);
        QCOMPARE(QueryText(*demo, "select sys_context('app_ctx', 'ROLE'), sys_context('APP_CTX', "
                                  "'region') from dual"),
                 QStringLiteral("admin|EU"));
        QCOMPARE(BlockOutput(*demo, "declare v varchar2(30); begin v := sys_context('APP_CTX', "
                                    "'ROLE'); dbms_output.put_line(v); end;"),
                 QStringLiteral("admin"));
        // an anonymous block and another unit are refused
        QString message;
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_context('APP_CTX', 'ROLE', 'root'); end;"},
                        nullptr, &message),
                 1031);
        QVERIFY2(message.startsWith(QLatin1String("ORA-01031: insufficient privileges")),
                 qPrintable(message));
        QCOMPARE(RunAll(*demo, {"begin rogue_set; end;"}), 1031);
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_context('NO_SUCH_CTX', 'A', 'B'); end;"}),
                 1031);
        QCOMPARE(QueryText(*demo, "select sys_context('APP_CTX', 'ROLE') from dual"),
                 QStringLiteral("admin"));
        // values belong to the session that set them
        auto other = DemoSession(db);
        QCOMPARE(QueryText(*other, "select nvl(sys_context('APP_CTX', 'ROLE'), '-') from dual"),
                 QStringLiteral("-"));
        // clearing one attribute, then all
        QCOMPARE(RunAll(*demo, {"begin ctx_pkg.clear_value('ROLE'); end;"}), 0);
        QCOMPARE(QueryText(*demo, "select nvl(sys_context('APP_CTX', 'ROLE'), '-'), "
                                  "sys_context('APP_CTX', 'REGION') from dual"),
                 QStringLiteral("-|EU"));
        QCOMPARE(RunAll(*demo, {"begin ctx_pkg.clear_all; end;"}), 0);
        QCOMPARE(QueryText(*demo, "select nvl(sys_context('APP_CTX', 'REGION'), '-') from dual"),
                 QStringLiteral("-"));
        QCOMPARE(RunAll(*demo, {"begin dbms_session.clear_all_context('APP_CTX'); end;"}), 1031);
    }

    void context_ddl_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("statements");
        QTest::addColumn<int>("code");
        QTest::newRow("create and replace")
            << "system"
            << QStringList{"create context c1 using demo.p1",
                           "create or replace context c1 using demo.p2", "drop context c1"}
            << 0;
        QTest::newRow("accessed globally")
            << "system" << QStringList{"create context c2 using demo.p1 accessed globally"} << 0;
        QTest::newRow("twice") << "system"
                               << QStringList{"create context c1 using p1",
                                              "create context c1 using p1"}
                               << 955;
        QTest::newRow("drop unknown") << "system" << QStringList{"drop context nope"} << 4043;
        QTest::newRow("without CREATE ANY CONTEXT")
            << "demo" << QStringList{"create context c3 using ctx_pkg"} << 1031;
        QTest::newRow("drop without DROP ANY CONTEXT")
            << "demo" << QStringList{"drop context app_ctx"} << 1031;
        QTest::newRow("schema on the namespace")
            << "system" << QStringList{"create context demo.c4 using p1"} << 905;
        QTest::newRow("no USING") << "system" << QStringList{"create context c5"} << 905;
    }

    void context_ddl()
    {
        QFETCH(QString, user);
        QFETCH(QStringList, statements);
        QFETCH(int, code);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*system, {"create context app_ctx using demo.ctx_pkg"}), 0);
        auto session = user == QLatin1String("demo") ? DemoSession(db) : SystemSession(db);
        QCOMPARE(RunAll(*session, statements), code);
    }

    void replaced_context_follows_its_new_package()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        BuildContextFixture(db, *demo);
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*system, {"create or replace context app_ctx using demo.rogue_set"}), 0);
        QCOMPARE(RunAll(*demo, {"begin ctx_pkg.set_value('ROLE', 'x'); end;"}), 1031);
        QCOMPARE(RunAll(*demo, {"begin rogue_set; end;"}), 0);
        QCOMPARE(QueryText(*demo, "select sys_context('APP_CTX', 'ROLE') from dual"),
                 QStringLiteral("admin"));
        QCOMPARE(RunAll(*system, {"drop context app_ctx"}), 0);
        QCOMPARE(RunAll(*demo, {"begin rogue_set; end;"}), 1031);
    }

    // A context ACCESSED GLOBALLY holds values every session of the database reads, each set for
    // a user name and a client identifier or for any. A session with a client identifier sees
    // only the values set for it (a logging library's per-client settings rest on that), one
    // without sees those set without one. A context accessed locally stays its session's own.
    void global_context_values_by_client_identifier_data()
    {
        QTest::addColumn<QStringList>("writes");  // blocks the writing session runs
        QTest::addColumn<QString>("reader");      // the reading session's user
        QTest::addColumn<QString>("identifier");  // and its client identifier
        QTest::addColumn<QString>("ns");
        QTest::addColumn<QString>("expected");
        const QString any = "begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'debug'); end;";
        QTest::newRow("set for any client, read without an identifier") << QStringList{any} << "demo" << "" << "GLOB_CTX" << "debug";
        QTest::newRow("set for any client, read by another user") << QStringList{any} << "system" << "" << "GLOB_CTX" << "debug";
        QTest::newRow("set for any client, read with an identifier") << QStringList{any} << "demo" << "web-1" << "GLOB_CTX" << "null";
        QTest::newRow("set for the reader's identifier")
            << QStringList{"begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'trace', p_client => 'web-1'); end;"} << "system" << "web-1"
            << "GLOB_CTX" << "trace";
        QTest::newRow("set for another identifier")
            << QStringList{"begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'trace', p_client => 'web-2'); end;"} << "demo" << "web-1"
            << "GLOB_CTX" << "null";
        QTest::newRow("set for the reader's user")
            << QStringList{"begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'mine', p_user => 'demo'); end;"} << "demo" << "" << "GLOB_CTX"
            << "mine";
        QTest::newRow("set for another user")
            << QStringList{"begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'mine', p_user => 'demo'); end;"} << "system" << "" << "GLOB_CTX"
            << "null";
        QTest::newRow("the user's value before any user's")
            << QStringList{any, "begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'mine', p_user => 'DEMO'); end;"} << "demo" << ""
            << "GLOB_CTX" << "mine";
        QTest::newRow("set again for the same client replaces")
            << QStringList{any, "begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'error'); end;"} << "system" << "" << "GLOB_CTX" << "error";
        QTest::newRow("CLEAR_ALL_CONTEXT clears every client's values")
            << QStringList{"begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'trace', p_client => 'web-1'); end;",
                           "begin gctx_pkg.clear_all('GLOB_CTX'); end;"}
            << "demo" << "web-1" << "GLOB_CTX" << "null";
        QTest::newRow("CLEAR_CONTEXT clears one client's value")
            << QStringList{"begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'one', p_client => 'web-1'); end;",
                           "begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'two', p_client => 'web-2'); end;",
                           "begin gctx_pkg.clear('GLOB_CTX', 'web-1', 'LEVEL'); end;"}
            << "demo" << "web-2" << "GLOB_CTX" << "two";
        QTest::newRow("CLEAR_CONTEXT of the cleared client")
            << QStringList{"begin gctx_pkg.put('GLOB_CTX', 'LEVEL', 'one', p_client => 'web-1'); end;",
                           "begin gctx_pkg.clear('GLOB_CTX', 'web-1', 'LEVEL'); end;"}
            << "demo" << "web-1" << "GLOB_CTX" << "null";
        QTest::newRow("a context accessed locally stays the session's")
            << QStringList{"begin gctx_pkg.put('LOC_CTX', 'LEVEL', 'debug'); end;"} << "demo" << "" << "LOC_CTX" << "null";
    }

    void global_context_values_by_client_identifier()
    {
        QFETCH(QStringList, writes);
        QFETCH(QString, reader);
        QFETCH(QString, identifier);
        QFETCH(QString, ns);
        QFETCH(QString, expected);
        auto db = TDatabase::OpenMemory();
        auto system = SystemSession(db);
        QCOMPARE(RunAll(*system, {"create context glob_ctx using demo.gctx_pkg accessed globally",
                                  "create context loc_ctx using demo.gctx_pkg"}),
                 0);
        auto writer = DemoSession(db);
        QCOMPARE(RunAll(*writer, {"create or replace package gctx_pkg as\n"
                                  "  procedure put(p_ns varchar2, p_attr varchar2, p_value varchar2,\n"
                                  "                p_user varchar2 default null, p_client varchar2 default null);\n"
                                  "  procedure clear(p_ns varchar2, p_client varchar2, p_attr varchar2);\n"
                                  "  procedure clear_all(p_ns varchar2);\n"
                                  "end;",
                                  "create or replace package body gctx_pkg as\n"
                                  "  procedure put(p_ns varchar2, p_attr varchar2, p_value varchar2,\n"
                                  "                p_user varchar2 default null, p_client varchar2 default null) is\n"
                                  "  begin\n"
                                  "    dbms_session.set_context(namespace => p_ns, attribute => p_attr, value => p_value,\n"
                                  "                             username => p_user, client_id => p_client);\n"
                                  "  end;\n"
                                  "  procedure clear(p_ns varchar2, p_client varchar2, p_attr varchar2) is\n"
                                  "  begin\n"
                                  "    dbms_session.clear_context(namespace => p_ns, client_id => p_client, attribute => p_attr);\n"
                                  "  end;\n"
                                  "  procedure clear_all(p_ns varchar2) is\n"
                                  "  begin\n"
                                  "    dbms_session.clear_all_context(p_ns);\n"
                                  "  end;\n"
                                  "end;"}),
                 0);
        QCOMPARE(RunAll(*writer, writes), 0);
        auto session = reader == QLatin1String("demo") ? DemoSession(db) : SystemSession(db);
        if (!identifier.isEmpty()) {
            QCOMPARE(RunAll(*session, {QStringLiteral("begin dbms_session.set_identifier('%1'); end;").arg(identifier)}), 0);
        }
        QCOMPARE(QueryText(*session, QStringLiteral("select nvl(sys_context('%1', 'LEVEL'), 'null') from dual").arg(ns)),
                 expected);
    }

    void set_nls_changes_the_session()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo,
                        {"begin dbms_session.set_nls('nls_date_format', '''YYYY/MM/DD'''); end;"}),
                 0);
        QCOMPARE(QueryText(*demo, "select to_char(date '2024-01-02') from dual"),
                 QStringLiteral("2024/01/02"));
        QCOMPARE(
            RunAll(*demo, {"begin dbms_session.set_nls('NLS_NUMERIC_CHARACTERS', ''',.'''); end;"}),
            0);
        QCOMPARE(QueryText(*demo, "select to_char(1.5) from dual"), QStringLiteral("1,5"));
        // only NLS parameters, and only a literal or a word as the value
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_nls('current_schema', 'SYS'); end;"}),
                 2248);
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_nls('nls_date_format', '''DD'' "
                                "nls_language = ''x'''); end;"}),
                 2248);
        QCOMPARE(QueryText(*demo, "select to_char(date '2024-01-02') from dual"),
                 QStringLiteral("2024/01/02"));
    }

    void roles_and_session_id()
    {
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(BlockOutput(*demo,
                             "begin\n"
                             "  dbms_output.put_line(case when "
                             "dbms_session.is_role_enabled('CONNECT') then 'Y' else 'N' end);\n"
                             "  dbms_output.put_line(case when dbms_session.is_role_enabled('dba') "
                             "then 'Y' else 'N' end);\n"
                             "end;"),
                 QStringLiteral("Y|N"));
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_role('connect, resource'); end;",
                                "begin dbms_session.set_role('NONE'); end;"}),
                 0);
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_role('no_such_role'); end;"}), 1919);
        QCOMPARE(RunAll(*demo, {"begin dbms_session.set_role('connect; drop table emp'); end;"}),
                 1919);
        QCOMPARE(QueryText(*demo, "select count(*) from user_tables where table_name = 'EMP'"),
                 QStringLiteral("1"));
        const QString id = QueryText(*demo, "select dbms_session.unique_session_id from dual");
        QCOMPARE(id.size(), 12);
        QCOMPARE(QueryText(*demo, "select dbms_session.unique_session_id from dual"), id);
        auto other = DemoSession(db);
        QVERIFY(QueryText(*other, "select dbms_session.unique_session_id from dual") != id);
    }

    void reset_package_starts_packages_afresh_data()
    {
        QTest::addColumn<QString>("reset");
        QTest::newRow("reset_package") << "dbms_session.reset_package";
        QTest::newRow("reinitialize")
            << "dbms_session.modify_package_state(dbms_session.reinitialize)";
        QTest::newRow("free all resources")
            << "dbms_session.modify_package_state(dbms_session.free_all_resources)";
    }

    void reset_package_starts_packages_afresh()
    {
        QFETCH(QString, reset);
        auto db = TDatabase::OpenMemory();
        auto demo = DemoSession(db);
        QCOMPARE(RunAll(*demo, {"create or replace package counter as n number := 0; function next "
                                "return number; end;",
                                "create or replace package body counter as function next return "
                                "number is begin n := n + 1; "
                                "return n; end; end;"}),
                 0);
        QCOMPARE(BlockOutput(*demo, "begin dbms_output.put_line(counter.next); "
                                    "dbms_output.put_line(counter.next); end;"),
                 QStringLiteral("1|2"));
        QCOMPARE(RunAll(*demo, {QStringLiteral("begin %1; end;").arg(reset)}), 0);
        QCOMPARE(BlockOutput(*demo, "begin dbms_output.put_line(counter.next); end;"),
                 QStringLiteral("1"));
        QCOMPARE(RunAll(*demo, {"begin dbms_session.modify_package_state(7); end;"}), 6502);
    }
};

BRENVO_TEST(tst_DbmsSession)
#include "tst_DbmsSession.moc"
