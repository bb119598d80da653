#include "TestRegistry.h"

#include "EngineTestUtil.h"

#include "engine/session/SessionImpl.h"
#include "engine/plsql/PlsqlHost.h"

#include <QElapsedTimer>
#include <QTest>

#include <thread>

using namespace engine;

// Built-in packages implemented in C++, called from blocks, from SQL and by a client.
class tst_PlsqlBuiltins : public QObject {
    Q_OBJECT
private slots:
    // A client reads server output 50 lines at a time through an index-by table bind, as the
    // IDE does after each statement.
    void getLinesFiftyAtATime()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("call dbms_output.enable(20000)"));
        session->Execute(QStringLiteral("begin for i in 1..120 loop dbms_output.put_line('line ' || i); end loop; "
                                        "dbms_output.put('a'); dbms_output.put('b'); dbms_output.new_line; end;"));
        auto stmt = session->Prepare(QStringLiteral("begin  sys.dbms_output.get_lines(lines => :lines, numlines => :numlines); end;"));
        QStringList all;
        QList<int> batches;
        for (;;) {
            TBindValue lines;
            lines.IsArray = true;
            lines.IsOut = true;
            stmt->Bind(QStringLiteral("LINES"), lines);
            stmt->Bind(QStringLiteral("NUMLINES"), QVariant(50));
            stmt->Execute();
            const int n = stmt->BindValue(QStringLiteral("NUMLINES")).Value.toInt();
            const QVariantList got = stmt->BindValue(QStringLiteral("LINES")).Elements;
            batches << n;
            for (int i = 0; i < n; ++i) {
                all << got.value(i).toString();
            }
            if (n < 50) {
                break;
            }
        }
        QCOMPARE(batches, (QList<int>{50, 50, 21}));
        QCOMPARE(all.size(), 121);
        QCOMPARE(all.at(49), QStringLiteral("line 50"));
        QCOMPARE(all.last(), QStringLiteral("ab"));
        // GET_LINE in PL/SQL, and the buffer limit
        session->Execute(QStringLiteral("begin dbms_output.put_line('one'); end;"));
        auto one = session->Prepare(QStringLiteral("begin dbms_output.get_line(:line, :status); end;"));
        one->Bind(QStringLiteral("LINE"), QVariant(QString()));
        one->Bind(QStringLiteral("STATUS"), QVariant());
        one->Execute();
        QCOMPARE(one->BindValue(QStringLiteral("LINE")).Value.toString(), QStringLiteral("one"));
        QCOMPARE(one->BindValue(QStringLiteral("STATUS")).Value.toInt(), 0);
        one->Execute();
        QCOMPARE(one->BindValue(QStringLiteral("STATUS")).Value.toInt(), 1);
        QString message;
        QCOMPARE(enginetest::RunAll(*session, {QStringLiteral("begin dbms_output.enable(2000); "
                                                              "for i in 1..100 loop dbms_output.put_line('%1'); end loop; end;")
                                                                 .arg(QString(50, QLatin1Char('x')))},
                                    nullptr, &message),
                 20000);
        QVERIFY2(message.contains(QStringLiteral("ORU-10027: buffer overflow, limit of 2000 bytes")), qPrintable(message));
        // disabled: nothing is kept
        session->Execute(QStringLiteral("begin dbms_output.disable; dbms_output.put_line('lost'); end;"));
        QVERIFY(PlsqlServerOutput(*session->Impl()).Lines.isEmpty());
    }

    // DBMS_LOCK.SLEEP waits, and Break from another thread ends it with ORA-01013.
    void sleepIsBreakable()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        QElapsedTimer timer;
        timer.start();
        session->Execute(QStringLiteral("begin dbms_lock.sleep(0.2); end;"));
        QVERIFY(timer.elapsed() >= 190);
        timer.restart();
        std::thread breaker([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            session->Break();
        });
        int code = 0;
        try {
            session->Execute(QStringLiteral("begin dbms_session.sleep(30); end;"));
        } catch (const EEngineError &e) {
            code = e.Code();
        }
        breaker.join();
        QCOMPARE(code, 1013);
        QVERIFY(timer.elapsed() < 5000);
        // the session goes on
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select 1 from dual")), QStringLiteral("1"));
    }

    void applicationInfo()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        session->Execute(QStringLiteral("begin dbms_application_info.set_module('Brenvo', 'compile'); "
                                        "dbms_application_info.set_client_info('tester'); end;"));
        QCOMPARE(session->Impl()->Module, QStringLiteral("Brenvo"));
        QCOMPARE(session->Impl()->Action, QStringLiteral("compile"));
        QCOMPARE(session->Impl()->ClientInfo, QStringLiteral("tester"));
        session->Execute(QStringLiteral("begin dbms_application_info.set_action('run'); end;"));
        auto stmt = session->Prepare(QStringLiteral("begin dbms_application_info.read_module(:m, :a); "
                                                    "dbms_application_info.read_client_info(:c); end;"));
        stmt->Bind(QStringLiteral("M"), QVariant(QString()));
        stmt->Bind(QStringLiteral("A"), QVariant(QString()));
        stmt->Bind(QStringLiteral("C"), QVariant(QString()));
        stmt->Execute();
        QCOMPARE(stmt->BindValue(QStringLiteral("M")).Value.toString(), QStringLiteral("Brenvo"));
        QCOMPARE(stmt->BindValue(QStringLiteral("A")).Value.toString(), QStringLiteral("run"));
        QCOMPARE(stmt->BindValue(QStringLiteral("C")).Value.toString(), QStringLiteral("tester"));
    }

    // The smaller packages: DIUTIL, DBMS_WARNING, DBMS_ROWID, DBMS_UTILITY, from PL/SQL and SQL.
    void utilities()
    {
        auto session = enginetest::DemoSession(TDatabase::OpenMemory());
        auto stmt = session->Prepare(QStringLiteral(
            "declare\n  b boolean := sys.diutil.int_to_bool(:i);\nbegin\n  :back := sys.diutil.bool_to_int(not b);\n"
            "  dbms_warning.set_warning_setting_string('ENABLE:ALL', 'SESSION');\n"
            "  :w := dbms_warning.get_warning_setting_string;\n"
            "  begin raise_application_error(-20007, 'deep'); exception when others then\n"
            "    :stack := dbms_utility.format_error_stack; :trace := dbms_utility.format_error_backtrace; end;\nend;"));
        stmt->Bind(QStringLiteral("I"), QVariant(1));
        for (const char *name : {"BACK", "W", "STACK", "TRACE"}) {
            stmt->Bind(QString::fromLatin1(name), QVariant(QString()));
        }
        stmt->Execute();
        QCOMPARE(stmt->BindValue(QStringLiteral("BACK")).Value.toInt(), 0);
        QCOMPARE(stmt->BindValue(QStringLiteral("W")).Value.toString(), QStringLiteral("ENABLE:ALL"));
        QCOMPARE(stmt->BindValue(QStringLiteral("STACK")).Value.toString(), QStringLiteral("ORA-20007: deep\n"));
        QCOMPARE(stmt->BindValue(QStringLiteral("TRACE")).Value.toString(), QStringLiteral("ORA-06512: at line 7\n"));
        // warnings now come with compiles
        session->Execute(QStringLiteral("create procedure warned is begin null; end;"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select attribute, message_number from user_errors where name = 'WARNED'")),
                 QStringLiteral("WARNING|5018"));
        // ROWID parts, from SQL
        const QString rowid = enginetest::QueryText(*session, QStringLiteral("select rowid from dept where deptno = 20"));
        const QString objectId = enginetest::QueryText(*session, QStringLiteral("select object_id from user_objects where object_name = 'DEPT'"));
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select dbms_rowid.rowid_object(rowid) from dept where deptno = 20")),
                 objectId);
        const QString rebuilt = enginetest::QueryText(
            *session, QStringLiteral("select dbms_rowid.rowid_create(1, dbms_rowid.rowid_object(rowid), dbms_rowid.rowid_relative_fno(rowid), "
                                     "dbms_rowid.rowid_block_number(rowid), dbms_rowid.rowid_row_number(rowid)) from dept where deptno = 20"));
        QCOMPARE(rebuilt, rowid);
        QCOMPARE(enginetest::QueryText(*session, QStringLiteral("select count(*) from dept where rowid = '%1'").arg(rebuilt)),
                 QStringLiteral("1"));
    }
};

BRENVO_TEST(tst_PlsqlBuiltins)
#include "tst_PlsqlBuiltins.moc"
