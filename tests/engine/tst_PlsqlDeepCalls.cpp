#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include <QTest>

#include <pthread.h>

using namespace engine;
using namespace enginetest;

// Deep recursion in PL/SQL: what Oracle runs runs here (ten thousand levels in a block, in a
// stored function, inside a pipelined function's fiber, a pipelined function reading itself, on
// a thread with a small stack), and a
// recursion deeper than the engine can hold ends in ORA-06500 with the session and its work
// intact.
class tst_PlsqlDeepCalls : public QObject {
    Q_OBJECT

    std::unique_ptr<TSession> FSession;

private slots:
    void init() { FSession = DemoSession(TDatabase::OpenMemory()); }
    void cleanup() { FSession.reset(); }

    void deep_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("local procedure, 10000 levels")
            << QStringList()
            << "declare\n  k pls_integer := 0;\n  procedure d(n pls_integer) is\n  begin\n    k := k + 1;\n"
               "    if n > 0 then d(n - 1); end if;\n  end;\nbegin\n  d(10000);\n  dbms_output.put_line(k);\nend;"
            << "10001";
        QTest::newRow("local function with a handler on each level, 20000 levels")
            << QStringList()
            << "declare\n  function f(n pls_integer) return pls_integer is\n  begin\n    if n = 0 then return 0; end if;\n"
               "    return f(n - 1) + 1;\n  exception when zero_divide then return -1;\n  end;\n"
               "begin\n  dbms_output.put_line(f(20000));\nend;"
            << "20000";
        QTest::newRow("stored function, 10000 levels")
            << QStringList{"create function depth_of(n number) return number is\nbegin\n"
                           "  if n <= 0 then return 0; end if;\n  return 1 + depth_of(n - 1);\nend;"}
            << "begin dbms_output.put_line(depth_of(10000)); end;" << "10000";
        QTest::newRow("package procedures calling each other, 10000 levels")
            << QStringList{"create package ping_pong is\n  procedure ping(n pls_integer);\n  procedure pong(n pls_integer);\n"
                           "  hits pls_integer := 0;\nend;",
                           "create package body ping_pong is\n"
                           "  procedure ping(n pls_integer) is begin hits := hits + 1; if n > 0 then pong(n - 1); end if; end;\n"
                           "  procedure pong(n pls_integer) is begin hits := hits + 1; if n > 0 then ping(n - 1); end if; end;\n"
                           "end;"}
            << "begin ping_pong.ping(10000); dbms_output.put_line(ping_pong.hits); end;" << "10001";
        QTest::newRow("an error raised at the bottom reaches the top")
            << QStringList()
            << "declare\n  procedure d(n pls_integer) is\n  begin\n    if n = 0 then raise_application_error(-20001, 'bottom'); end if;\n"
               "    d(n - 1);\n  end;\nbegin\n  d(10000);\nexception when others then dbms_output.put_line(sqlerrm);\nend;"
            << "ORA-20001: bottom";
        QTest::newRow("recursion inside a pipelined function")
            << QStringList{"create type deep_nums as table of number",
                           "create function sum_down(n number) return number is\nbegin\n"
                           "  if n = 0 then return 0; end if;\n  return n + sum_down(n - 1);\nend;",
                           "create function deep_rows(n number) return deep_nums pipelined is\nbegin\n"
                           "  for i in 1 .. 2 loop pipe row (sum_down(n * i)); end loop;\n  return;\nend;"}
            << "declare s number := 0;\nbegin\n  for r in (select column_value v from table(deep_rows(10000))) loop\n"
               "    dbms_output.put_line(r.v);\n  end loop;\nend;"
            << "50005000|200010000";
        QTest::newRow("a pipelined function reading itself through SQL, 2000 levels")
            << QStringList{"create type deep_nums as table of number",
                           "create function pf(n number) return deep_nums pipelined is\nbegin\n"
                           "  if n <= 0 then pipe row (0); return; end if;\n"
                           "  for r in (select column_value v from table(pf(n - 1))) loop pipe row (r.v + 1); end loop;\n"
                           "  return;\nend;"}
            << "declare m number;\nbegin\n  select max(column_value) into m from table(pf(2000));\n  dbms_output.put_line(m);\nend;"
            << "2000";
        // each level runs the same statement of the function's code, while the levels above it
        // are still inside theirs
        QTest::newRow("a stored function calling itself through SELECT INTO")
            << QStringList{"create function trail(n number) return varchar2 is s varchar2(4000);\nbegin\n"
                           "  if n = 0 then return 'x'; end if;\n"
                           "  select trail(n - 1) || '-' || n into s from dual;\n  return s;\nend;"}
            << "begin dbms_output.put_line(trail(6)); end;" << "x-1-2-3-4-5-6";
        QTest::newRow("a stored function calling itself twice in one query")
            << QStringList{"create function fib(n number) return number is r number;\nbegin\n"
                           "  if n < 2 then return n; end if;\n"
                           "  select fib(n - 1) + fib(n - 2) into r from dual;\n  return r;\nend;"}
            << "declare r number;\nbegin\n  select fib(15) into r from dual;\n  dbms_output.put_line(r);\nend;" << "610";
    }
    void deep()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(FirstError(*FSession, setup), QString());
        QCOMPARE(BlockOutput(*FSession, block), expected);
    }

    // Endless recursion: ORA-06500 (STORAGE_ERROR, which a handler may catch) once the engine's
    // stack for PL/SQL is used up; the transaction's rows and the session stay.
    void endless_data()
    {
        QTest::addColumn<QStringList>("setup");
        QTest::addColumn<QString>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unhandled")
            << QStringList() << "declare procedure d(n pls_integer) is begin d(n + 1); end; begin d(1); end;" << "ORA-06500";
        QTest::newRow("STORAGE_ERROR caught in the block")
            << QStringList()
            << "declare procedure d(n pls_integer) is begin d(n + 1); end;\n"
               "begin d(1); exception when storage_error then dbms_output.put_line(sqlcode || ' ' || sqlerrm); end;"
            << "-6500 ORA-06500: PL/SQL: storage error";
        QTest::newRow("a stored function calling itself through SQL")
            << QStringList{"create function climb(n number) return number is r number;\n"
                           "begin select climb(n + 1) into r from dual; return r; end;"}
            << "begin dbms_output.put_line(climb(1));\n"
               "exception when storage_error then dbms_output.put_line(substr(sqlerrm, 1, 32)); end;"
            << "ORA-06500: PL/SQL: storage error";
        QTest::newRow("a pipelined function reading itself through SQL, 100000 levels asked")
            << QStringList{"create type deep_nums as table of number",
                           "create function pf(n number) return deep_nums pipelined is\nbegin\n"
                           "  if n <= 0 then pipe row (0); return; end if;\n"
                           "  for r in (select column_value v from table(pf(n - 1))) loop pipe row (r.v + 1); end loop;\n"
                           "  return;\nend;"}
            << "declare m number;\nbegin\n  select max(column_value) into m from table(pf(100000));\n  dbms_output.put_line(m);\n"
               "exception when storage_error then dbms_output.put_line(substr(sqlerrm, 1, 32)); end;"
            << "ORA-06500: PL/SQL: storage error";
    }
    void endless()
    {
        QFETCH(QStringList, setup);
        QFETCH(QString, block);
        QFETCH(QString, expected);
        QCOMPARE(FirstError(*FSession, setup), QString());
        QCOMPARE(FirstError(*FSession, {"create table kept (n number)", "insert into kept values (1)"}), QString());
        QCOMPARE(BlockOutput(*FSession, block), expected);
        QCOMPARE(QueryText(*FSession, "select count(*) from kept"), QString("1"));
        QCOMPARE(BlockOutput(*FSession, "declare procedure d(n pls_integer) is begin if n > 0 then d(n - 1); end if; end;\n"
                                        "begin d(10000); dbms_output.put_line('again'); end;"),
                 QString("again"));
        FSession->Execute("commit");
        QCOMPARE(QueryText(*FSession, "select count(*) from kept"), QString("1"));
    }

    // A session's worker may run on a thread whose stack is smaller than the engine's margin.
    void small_thread_stack()
    {
        QString result;
        struct TArgs {
            TSession *Session;
            QString *Result;
        } args{FSession.get(), &result};
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, size_t(2) << 20);
        pthread_t thread;
        const auto body = [](void *p) -> void * {
            auto *a = static_cast<TArgs *>(p);
            *a->Result = BlockOutput(*a->Session, "declare k pls_integer := 0;\n"
                                                  "  procedure d(n pls_integer) is begin k := k + 1; if n > 0 then d(n - 1); end if; end;\n"
                                                  "begin d(10000); dbms_output.put_line(k); end;");
            return nullptr;
        };
        QCOMPARE(pthread_create(&thread, &attr, body, &args), 0);
        pthread_join(thread, nullptr);
        pthread_attr_destroy(&attr);
        QCOMPARE(result, QString("10001"));
    }
};

BRENVO_TEST(tst_PlsqlDeepCalls)
#include "tst_PlsqlDeepCalls.moc"
