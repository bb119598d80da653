#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

using namespace engine;
using namespace enginetest;

namespace {

int CreateError(TSession &session, const QString &sql)
{
    try {
        session.Execute(sql);
    } catch (const EEngineError &e) {
        return e.Code();
    }
    return 0;
}

// A utility package in the style of a framework's lowest layer: constants, a subtype and types
// that depend on the database version, and a logger whose detail is switched by a flag.
const char *const kUtilSpec =
    "create or replace package util_k as\n"
    "  $if dbms_db_version.version >= 12 $then\n"
    "  c_max_name constant pls_integer := 128;\n"
    "  $else\n"
    "  c_max_name constant pls_integer := 30;\n"
    "  $end\n"
    "  subtype t_name is varchar2(128);\n"
    "  type t_names is table of t_name index by pls_integer;\n"
    "  procedure log(p_text varchar2);\n"
    "end util_k;";
const char *const kUtilBody =
    "create or replace package body util_k as\n"
    "  procedure log(p_text varchar2) is\n"
    "  begin\n"
    "    $if $$trace $then\n"
    "    dbms_output.put_line($$plsql_unit || ':' || $$plsql_line || ' ' || p_text);\n"
    "    $elsif $$trace is null $then\n"
    "    dbms_output.put_line(p_text);\n"
    "    $else\n"
    "    null;\n"
    "    $end\n"
    "  end log;\n"
    "end util_k;";

} // namespace

// Conditional compilation: selection, error and inquiry directives, PLSQL_CCFLAGS from the
// session and from ALTER ... COMPILE, DBMS_DB_VERSION and DBMS_PREPROCESSOR.
class tst_PlsqlConditional : public QObject {
    Q_OBJECT

    std::unique_ptr<TSession> FSession;

private slots:
    void init() { FSession = DemoSession(TDatabase::OpenMemory()); }
    void cleanup() { FSession.reset(); }

    void blocks_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("branch on the database version")
            << ""
            << "begin\n  $if dbms_db_version.version >= 12 $then dbms_output.put_line('12c or later');\n"
               "  $else dbms_output.put_line('older'); $end\nend;"
            << "12c or later";
        QTest::newRow("elsif chain")
            << ""
            << "begin\n  $if dbms_db_version.ver_le_11 $then dbms_output.put_line('11');\n"
               "  $elsif dbms_db_version.ver_le_18 $then dbms_output.put_line('18');\n"
               "  $elsif dbms_db_version.ver_le_19 $then dbms_output.put_line('19');\n"
               "  $else dbms_output.put_line('later'); $end\nend;"
            << "19";
        QTest::newRow("nested, the outer branch not taken")
            << ""
            << "begin\n  $if false $then\n    $if true $then this is not code $end\n  $else dbms_output.put_line('else');\n"
               "  $end\nend;"
            << "else";
        QTest::newRow("session flag")
            << "alter session set plsql_ccflags = 'debug:true, level:3'"
            << "begin\n  $if $$debug and $$level > 2 $then dbms_output.put_line('debug 3'); $end\n"
               "  dbms_output.put_line($$level * 2);\nend;"
            << "debug 3|6";
        QTest::newRow("an unknown flag is null")
            << "" << "begin\n  $if $$nothing is null $then dbms_output.put_line('null'); $end\nend;" << "null";
        QTest::newRow("inquiry directives of a block")
            << ""
            << "begin\n  dbms_output.put_line(nvl($$plsql_unit, 'none') || ' ' || $$plsql_unit_type);\n"
               "  dbms_output.put_line($$plsql_line);\nend;"
            << "none ANONYMOUS BLOCK|3";
        QTest::newRow("directive text in strings and comments is text")
            << "" << "begin\n  -- $if\n  dbms_output.put_line('$if $$x'); /* $end */\nend;" << "$if $$x";
        QTest::newRow("names with a dollar are names")
            << "" << "declare v$x number := 1; begin dbms_output.put_line(v$x); end;" << "1";
        QTest::newRow("version constants in code")
            << ""
            << "begin\n  dbms_output.put_line(dbms_db_version.version || '.' || sys.dbms_db_version.release);\n"
               "  if dbms_db_version.ver_le_12_2 then dbms_output.put_line('old'); end if;\nend;"
            << "19.0";
        QTest::newRow("error directive reached") << "" << "begin\n  $error 'unsupported' $end\nend;" << "ORA-06550";
        QTest::newRow("error directive not reached")
            << "" << "begin\n  $if false $then $error 'unsupported' $end $end\n  dbms_output.put_line('ok');\nend;" << "ok";
        QTest::newRow("condition that is not static") << "" << "begin\n  $if sysdate > 1 $then null; $end\nend;" << "ORA-06550";
        QTest::newRow("missing $end") << "" << "begin\n  $if true $then null;\nend;" << "ORA-06550";
    }
    void blocks()
    {
        QFETCH(QString, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        if (!setup.isEmpty()) {
            QCOMPARE(CreateError(*FSession, setup), 0);
        }
        QCOMPARE(BlockOutput(*FSession, block), expected);
    }

    // A package body compiled with and without a flag; the unit keeps the flags it was
    // compiled with, not the session's of later calls.
    void units_keep_their_flags()
    {
        QCOMPARE(CreateError(*FSession, QString::fromLatin1(kUtilSpec)), 0);
        QCOMPARE(CreateError(*FSession, QString::fromLatin1(kUtilBody)), 0);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin util_k.log('plain'); end;")), QStringLiteral("plain"));
        QCOMPARE(CreateError(*FSession, QStringLiteral("alter package util_k compile body plsql_ccflags = 'trace:true'")), 0);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin util_k.log('traced'); end;")), QStringLiteral("UTIL_K:5 traced"));
        // a spec change invalidates the body; its automatic recompilation keeps its flags
        QCOMPARE(CreateError(*FSession, QString::fromLatin1(kUtilSpec)), 0);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin util_k.log('again'); end;")), QStringLiteral("UTIL_K:5 again"));
        QCOMPARE(CreateError(*FSession, QStringLiteral("alter session set plsql_ccflags = 'trace:false'")), 0);
        QCOMPARE(CreateError(*FSession, QStringLiteral("alter package util_k compile body")), 0);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin util_k.log('silent'); end;")), QString());
        QCOMPARE(CreateError(*FSession, QStringLiteral("alter session set plsql_ccflags = 'trace'")), 2097);
        // three users of the package's constants, subtype and table type
        QCOMPARE(RunAll(*FSession, {QStringLiteral("create or replace function name_limit return pls_integer is begin return "
                                                   "util_k.c_max_name; end;"),
                                    QStringLiteral("create or replace procedure greet(p util_k.t_name) is begin util_k.log('hi ' "
                                                   "|| p); end;"),
                                    QStringLiteral("create or replace procedure greet_all is l util_k.t_names; begin l(1) := 'a'; "
                                                   "l(2) := 'b'; for i in 1 .. l.count loop greet(l(i)); end loop; end;")}),
                 0);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select count(*) from user_objects where status <> 'VALID'")), QStringLiteral("0"));
        QCOMPARE(CreateError(*FSession, QStringLiteral("alter session set plsql_ccflags = ''")), 0);
        QCOMPARE(CreateError(*FSession, QStringLiteral("alter package util_k compile body")), 0);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin greet_all; dbms_output.put_line(name_limit); end;")),
                 QStringLiteral("hi a|hi b|128"));
    }

    // Errors below a directive block are reported at their line in the stored source; an
    // $ERROR directive that is reached is PLS-00179.
    void errors_keep_source_lines()
    {
        QCOMPARE(CreateError(*FSession, QStringLiteral("create or replace procedure cc_bad as\nbegin\n  $if false $then\n"
                                                       "    anything at all\n  $end\n  x := 1;\nend;")),
                 24344);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select line, position, text from user_errors where name = 'CC_BAD' "
                                                     "order by sequence")),
                 QStringLiteral("6|3|PLS-00201: identifier 'X' must be declared\n6|3|PL/SQL: Statement ignored"));
        QCOMPARE(CreateError(*FSession, QStringLiteral("create or replace procedure cc_old as\nbegin\n"
                                                       "  $if dbms_db_version.ver_le_11 $then null;\n"
                                                       "  $else $error 'needs 11g, unit ' || $$plsql_unit $end\n  $end\nend;")),
                 24344);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select line, text from user_errors where name = 'CC_OLD'")),
                 QStringLiteral("4|PLS-00179: $ERROR: needs 11g, unit CC_OLD"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select status from user_objects where object_name = 'CC_OLD'")),
                 QStringLiteral("INVALID"));
    }

    // DBMS_PREPROCESSOR shows the unit as it was compiled: lines where they were, the unselected
    // text and the directives blank; PRINT leaves out blank lines.
    void post_processed_source()
    {
        QCOMPARE(CreateError(*FSession, QString::fromLatin1(kUtilSpec)), 0);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin dbms_preprocessor.print_post_processed_source('PACKAGE', user, "
                                                       "'UTIL_K'); end;")),
                 QStringLiteral("package util_k as|  c_max_name constant pls_integer := 128;|"
                                "  subtype t_name is varchar2(128);|  type t_names is table of t_name index by pls_integer;|"
                                "  procedure log(p_text varchar2);|end util_k;"));
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin\n"
                                                       "  dbms_preprocessor.print_post_processed_source('begin $if true $then x; $end end;');\n"
                                                       "end;")),
                 QStringLiteral("begin                x;      end;"));
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin dbms_preprocessor.print_post_processed_source('PACKAGE', user, "
                                                       "'NO_SUCH'); end;")),
                 QStringLiteral("ORA-24234"));
        // the lines as a SOURCE_LINES_T and the COUNT of the function's result
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("declare\n  l dbms_preprocessor.source_lines_t;\nbegin\n"
                                                       "  l := dbms_preprocessor.get_post_processed_source('PACKAGE', user, 'UTIL_K');\n"
                                                       "  dbms_output.put_line(l.count || ' ' || trim(replace(l(3), chr(10))));\n"
                                                       "  dbms_output.put_line(sys.dbms_preprocessor.get_post_processed_source("
                                                       "'begin\n$if true $then\nnull;\n$end\nend;').count);\nend;")),
                 QStringLiteral("10 c_max_name constant pls_integer := 128;|5"));
    }

    // $IF on BOOLEAN and PLS_INTEGER constants of a package specification; the user depends on
    // the package and takes the other branch once the package changes.
    void package_constants()
    {
        const QString cfg = QStringLiteral("create or replace package cfg as\n  c_debug constant boolean := %1;\n"
                                           "  c_level constant pls_integer := 3;\n  c_quiet constant boolean := not c_debug;\n"
                                           "  c_limit constant binary_integer := -c_level;\n  c_flag boolean := true;\n"
                                           "  c_rate constant number := 1;\nend;");
        QCOMPARE(CreateError(*FSession, cfg.arg(QStringLiteral("true"))), 0);
        QCOMPARE(CreateError(*FSession, QStringLiteral("create or replace procedure cc_user is\nbegin\n"
                                                       "  $if cfg.c_debug and demo.cfg.c_level > 2 $then dbms_output.put_line('debug');\n"
                                                       "  $else dbms_output.put_line('plain'); $end\n"
                                                       "  $if cfg.c_quiet $then null; $else dbms_output.put_line('loud ' || $$plsql_unit); $end\n"
                                                       "  $if cfg.c_limit < 0 $then dbms_output.put_line(cfg.c_limit); $end\nend;")),
                 0);
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin cc_user; end;")), QStringLiteral("debug|loud CC_USER|-3"));
        QCOMPARE(QueryText(*FSession, QStringLiteral("select referenced_name from user_dependencies where name = 'CC_USER' "
                                                     "and referenced_name = 'CFG'")),
                 QStringLiteral("CFG"));
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin $if cfg.c_level = 3 $then dbms_output.put_line('three'); $end end;")),
                 QStringLiteral("three"));
        QCOMPARE(CreateError(*FSession, cfg.arg(QStringLiteral("false"))), 0);
        QCOMPARE(QueryText(*FSession, QStringLiteral("select status from user_objects where object_name = 'CC_USER'")),
                 QStringLiteral("INVALID"));
        QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin cc_user; end;")), QStringLiteral("plain|-3"));
        // a variable, a NUMBER constant and a name the package does not declare are not static
        for (const char *name : {"cfg.c_flag", "cfg.c_rate", "cfg.c_nothing", "nopkg.c_debug"}) {
            QCOMPARE(BlockOutput(*FSession, QStringLiteral("begin $if %1 $then null; $end end;").arg(QLatin1String(name))),
                     QStringLiteral("ORA-06550"));
        }
    }
};

BRENVO_TEST(tst_PlsqlConditional)
#include "tst_PlsqlConditional.moc"
