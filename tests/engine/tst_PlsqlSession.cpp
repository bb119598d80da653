#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QTest>

#include <thread>

using namespace engine;

// Anonymous blocks sent by a client through the statement layer.
class tst_PlsqlSession : public QObject {
    Q_OBJECT
private slots:
    void bindsInAndOut()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        auto stmt = session->Prepare(QStringLiteral(
            "declare\n  n number := :n;\nbegin\n  :doubled := n * 2;\n  :text := 'n=' || n;\n  :flag := n > 1;\n"
            "  :day := :day + 1;\nend;"));
        QCOMPARE(stmt->BindNames(), (QStringList{"N", "DOUBLED", "TEXT", "FLAG", "DAY"}));
        stmt->Bind(QStringLiteral("N"), QVariant(21));
        stmt->Bind(QStringLiteral("DOUBLED"), QVariant());
        stmt->Bind(QStringLiteral("TEXT"), QVariant(QString()));
        stmt->Bind(QStringLiteral("FLAG"), QVariant(false));
        stmt->Bind(QStringLiteral(":day"), QVariant(QDateTime(QDate(2024, 2, 28), QTime(10, 30))));
        stmt->Execute();
        QCOMPARE(stmt->BindValue(QStringLiteral("DOUBLED")).Value.toLongLong(), 42LL);
        QCOMPARE(stmt->BindValue(QStringLiteral("TEXT")).Value.toString(), QStringLiteral("n=21"));
        QCOMPARE(stmt->BindValue(QStringLiteral("FLAG")).Value.toBool(), true);
        QCOMPARE(stmt->BindValue(QStringLiteral("DAY")).Value.toDateTime(), QDateTime(QDate(2024, 2, 29), QTime(10, 30)));
    }

    // SELECT INTO, DML and the implicit cursor's attributes, with PL/SQL variables as binds.
    void embeddedSql()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("create table pl_t (id number primary key, name varchar2(20))"));
        session->Execute(QStringLiteral(
            "declare\n  n number;\n  nm varchar2(20);\n  k pls_integer := 3;\nbegin\n"
            "  dbms_output.enable(null);\n"
            "  for i in 1..k loop insert into pl_t (id, name) values (i, 'row' || i); end loop;\n"
            "  update pl_t set name = upper(name) where id >= 2;\n"
            "  dbms_output.put_line('updated ' || sql%rowcount);\n"
            "  select count(*) into n from pl_t;\n"
            "  select name into nm from pl_t where id = k;\n"
            "  dbms_output.put_line(n || ' ' || nm);\n"
            "  begin select name into nm from pl_t where id = 99; exception when no_data_found then dbms_output.put_line('none'); end;\n"
            "  begin select name into nm from pl_t; exception when too_many_rows then dbms_output.put_line('many'); end;\n"
            "  begin insert into pl_t values (1, 'dup'); exception when dup_val_on_index then dbms_output.put_line('dup'); end;\n"
            "  delete from pl_t where id = 1;\n"
            "  if sql%found then dbms_output.put_line('deleted ' || sql%rowcount); end if;\n"
            "  commit;\n"
            "end;"));
        TPlsqlOutput &out = PlsqlServerOutput(*session->Impl());
        QCOMPARE(out.Lines.join(QLatin1Char('|')), QStringLiteral("updated 2|3 ROW3|none|many|dup|deleted 1"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select id, name from pl_t order by id")),
                 QStringLiteral("2|ROW2\n3|ROW3"));
    }

    void serverOutput()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("begin dbms_output.enable(null); for i in 1..120 loop dbms_output.put_line('line ' || i); end loop; end;"));
        const TPlsqlOutput &out = PlsqlServerOutput(*session->Impl());
        QCOMPARE(out.Lines.size(), 120);
        QCOMPARE(out.Lines.at(119), QStringLiteral("line 120"));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("syntax") << "begin\n  x := ;\nend;" << 6550
                                << "ORA-06550: line 2, column 8:\nPLS-00103: Encountered the symbol \";\" when expecting one of the following:";
        QTest::newRow("runtime") << "declare\n  n number;\nbegin\n  n := 1 / 0;\nend;" << 1476
                                 << "ORA-01476: divisor is equal to zero\nORA-06512: at line 4";
        QTest::newRow("application") << "begin\n  raise_application_error(-20777, 'stop here');\nend;" << 20777
                                     << "ORA-20777: stop here\nORA-06512: at line 2";
    }
    void errors()
    {
        QFETCH(QString, block);
        QFETCH(int, code);
        QFETCH(QString, message);
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        try {
            session->Execute(block);
            QFAIL("no error");
        } catch (const EEngineError &e) {
            QCOMPARE(e.Code(), code);
            QVERIFY2(e.Message().startsWith(message), qPrintable(e.Message()));
        }
    }

    // Break from another thread ends an endless loop with ORA-01013; the session stays usable.
    void breakEndsEndlessLoop()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        std::thread breaker([&session] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            session->Break();
        });
        int code = 0;
        try {
            session->Execute(QStringLiteral("begin loop null; end loop; end;"));
        } catch (const EEngineError &e) {
            code = e.Code();
        }
        breaker.join();
        QCOMPARE(code, 1013);
        auto stmt = session->Prepare(QStringLiteral("begin :x := 5; end;"));
        stmt->Bind(1, QVariant());
        stmt->Execute();
        QCOMPARE(stmt->BindValue(QStringLiteral("X")).Value.toInt(), 5);
    }
};

BRENVO_TEST(tst_PlsqlSession)
#include "tst_PlsqlSession.moc"
