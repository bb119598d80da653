#include "TestRegistry.h"

#include "dac/OraDriver.h"
#include "dac/OraError.h"
#include "dac/OraHomes.h"
#include "dac/OraPackage.h"
#include "dac/OraQuery.h"
#include "dac/OraSQL.h"
#include "dac/OraSession.h"

#include "engine/Engine.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

// Runs against a real Oracle server through an installed client when BRENVO_OCI_TEST names one
// as "user/password@connect-string"; the client home is BRENVO_OCI_HOME, else ORACLE_HOME, else
// the first client home found. On the OCI road of the tests (BRENVO_TEST_OCI_HOME names the
// stand-in client library) it runs against a database of its own through that library. Skipped
// otherwise.
class tst_OciLive : public QObject {
    Q_OBJECT

    std::unique_ptr<TOraSession> FSession;
    std::unique_ptr<QTemporaryDir> FStandInDir;
    QString FSpec;

    void Login(TOraSession &session)
    {
        const QString spec = FSpec;
        const qsizetype at = spec.lastIndexOf(u'@');
        const QString login = spec.left(at);
        session.SetUsername(login.section(u'/', 0, 0));
        session.SetPassword(login.section(u'/', 1));
        session.SetServer(spec.mid(at + 1));
        const QString homeFolder = qEnvironmentVariable("BRENVO_OCI_HOME");
        if (!homeFolder.isEmpty()) {
            TOraHomes::Instance().AddHome("OciTest", homeFolder, hkInstantClient);
            session.SetHomeName("OciTest");
        }
        session.Connect();
    }

private slots:
    void initTestCase()
    {
        FSpec = qEnvironmentVariable("BRENVO_OCI_TEST");
        if (FSpec.isEmpty() && !qEnvironmentVariableIsEmpty("BRENVO_TEST_OCI_HOME")) {
            // The engine makes the database and lets it go: the client opens it.
            FStandInDir = std::make_unique<QTemporaryDir>();
            const QString path = FStandInDir->filePath(QStringLiteral("live.db"));
            engine::TDatabase::OpenFile(path).reset();
            FSpec = QStringLiteral("demo/demo@") + path;
        }
        const QString spec = FSpec;
        if (spec.isEmpty() || !spec.contains(u'@')) {
            QSKIP("set BRENVO_OCI_TEST=user/password@host:port/service to run against a server");
        }
        FSession = std::make_unique<TOraSession>();
        Login(*FSession);
        QVERIFY(FSession->Connected());
    }

    void cleanupTestCase()
    {
        if (FSession && FSession->Connected()) {
            try {
                FSession->ExecSQL("drop table brenvo_oci_test purge");
            } catch (const EOraError &) {
            }
        }
        FSession.reset();
    }

    void server_version_is_dotted_numbers()
    {
        QVERIFY2(QRegularExpression("^\\d+(\\.\\d+)+$").match(FSession->ServerVersion()).hasMatch(),
                 qPrintable(FSession->ServerVersion()));
    }

    void wrong_password_fails_with_ora_01017()
    {
        TOraSession session;
        session.SetUsername(FSession->Username());
        session.SetPassword("certainly-not-the-password");
        session.SetServer(FSession->Server());
        session.SetHomeName(FSession->HomeName());
        try {
            session.Connect();
            QFAIL("login with a wrong password succeeded");
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 1017);
        }
    }

    void query_columns_and_values()
    {
        TOraQuery query;
        query.SetSession(FSession.get());
        query.SetSQLText("select 42 n, 12.5 f, cast('abc' as varchar2(10)) s, "
                         "date '2024-02-29' + 1/24 d, "
                         "timestamp '2024-02-29 08:30:00.123456 +05:30' tz, "
                         "hextoraw('01AB') r, to_clob('long text') c, "
                         "123456789012345678901234567890 big, cast(null as number) z "
                         "from dual");
        query.Open();
        QCOMPARE(query.FieldByName("N").AsInteger(), 42);
        QCOMPARE(query.FieldByName("F").AsFloat(), 12.5);
        QCOMPARE(query.FieldByName("S").AsString(), QString("abc"));
        QCOMPARE(query.FieldByName("S").Size(), 10);
        QCOMPARE(query.FieldByName("D").AsString(), QString("2024-02-29 01:00:00"));
        QCOMPARE(query.FieldByName("TZ").AsTimeStamp(), QString("2024-02-29 08:30:00.123456000 +05:30"));
        QCOMPARE(query.FieldByName("R").AsBytes(), QByteArray::fromHex("01ab"));
        QCOMPARE(query.FieldByName("C").DataType(), ftOraClob);
        QCOMPARE(query.FieldByName("C").AsString(), QString("long text"));
        QCOMPARE(query.FieldByName("BIG").AsString(), QString("123456789012345678901234567890"));
        QVERIFY(query.FieldByName("Z").IsNull());
        QCOMPARE(query.SQLType(), 4);
    }

    void lobs_and_xml_read_on_demand_by_locator()
    {
        FSession->ExecSQL("create table brenvo_oci_lob (id number primary key, c clob, b blob, x xmltype)");
        // 40,000 characters: more than one VARCHAR2 holds, so built up in a CLOB.
        FSession->ExecSQL("declare c clob := to_clob('y'); begin for i in 1 .. 10 loop "
                          "c := c || rpad('y', case i when 1 then 3999 else 4000 end, 'y'); end loop; "
                          "insert into brenvo_oci_lob values (1, c, hextoraw('00ff10'), xmltype('<a>1</a>')); end;");
        FSession->ExecSQL("insert into brenvo_oci_lob (id) values (2)");
        FSession->Commit();
        for (const bool cache : {true, false}) {
            TOraQuery query;
            query.SetSession(FSession.get());
            query.SetSQLText("select * from brenvo_oci_lob order by id");
            query.Options().DeferredLobRead = true;
            query.Options().CacheLobs = cache;
            const qint64 before = TOraLobStats::Reads();
            query.Open();
            QCOMPARE(TOraLobStats::Reads() - before, qint64(0));
            QCOMPARE(query.FieldByName("X").OraType(), odtXMLType);
            QCOMPARE(query.FieldByName("C").AsString(), QString(40000, u'y'));
            QCOMPARE(query.FieldByName("C").AsString().size(), 40000);
            QCOMPARE(TOraLobStats::Reads() - before, qint64(cache ? 1 : 2));
            QCOMPARE(query.FieldByName("B").AsBytes(), QByteArray::fromHex("00ff10"));
            QVERIFY(query.FieldByName("X").AsString().contains("<a>1</a>"));
            // A selected locator reads the value as of the query.
            TOraSession other;
            Login(other);
            other.ExecSQL("update brenvo_oci_lob set b = hextoraw('01') where id = 1");
            other.Commit();
            QCOMPARE(query.FieldByName("B").AsBytes(), QByteArray::fromHex("00ff10"));
            other.ExecSQL("update brenvo_oci_lob set b = hextoraw('00ff10') where id = 1");
            other.Commit();
            query.Next();
            QVERIFY(query.FieldByName("C").IsNull());
            QVERIFY(query.FieldByName("X").IsNull());
        }
        FSession->ExecSQL("drop table brenvo_oci_lob purge");
    }

    void parameters_of_every_type_in_and_out()
    {
        TOraSQL statement;
        statement.SetSession(FSession.get());
        statement.SetParamCheck(false);
        statement.SetSQLText("begin :i := :i + 1; :l := :l * 2; :f := :f / 2; :s := upper(:s); "
                             ":d := :d + 1; :b := not :b; end;");
        statement.Params().CreateParam(ftInteger, "i", pdInputOutput).SetAsInteger(41);
        statement.Params().CreateParam(ftLargeint, "l", pdInputOutput).SetAsLargeInt(1LL << 40);
        statement.Params().CreateParam(ftFloat, "f", pdInputOutput).SetAsFloat(5);
        statement.Params().CreateParam(ftString, "s", pdInputOutput).SetAsString("abc");
        statement.Params().CreateParam(ftDateTime, "d", pdInputOutput)
            .SetAsDateTime(QDateTime(QDate(2024, 2, 28), QTime(10, 0), Qt::UTC));
        statement.Params().CreateParam(ftBoolean, "b", pdInputOutput).SetAsBoolean(true);
        statement.Execute();
        QCOMPARE(statement.ParamByName("i").AsInteger(), 42);
        QCOMPARE(statement.ParamByName("l").AsLargeInt(), 1LL << 41);
        QCOMPARE(statement.ParamByName("f").AsFloat(), 2.5);
        QCOMPARE(statement.ParamByName("s").AsString(), QString("ABC"));
        QCOMPARE(statement.ParamByName("d").AsDateTime(),
                 QDateTime(QDate(2024, 2, 29), QTime(10, 0), Qt::UTC));
        QCOMPARE(statement.ParamByName("b").AsBoolean(), false);
    }

    void ref_cursor_out_parameter_opens_as_a_dataset()
    {
        TOraSQL statement;
        statement.SetSession(FSession.get());
        statement.SetSQLText("begin open :c for select level n from dual connect by level <= 30; end;");
        statement.ParamByName("c").SetDataType(ftCursor);
        statement.ParamByName("c").SetDirection(pdOutput);
        statement.Execute();
        TOraQuery query;
        query.SetSession(FSession.get());
        query.SetCursor(statement.ParamByName("c").AsCursor());
        query.SetFetchRows(7);
        query.Open();
        query.Last();
        QCOMPARE(query.RecordCount(), 30);
        QCOMPARE(query.Fields(0).AsInteger(), 30);
    }

    void server_output_comes_back_through_a_string_table()
    {
        FSession->ExecSQL("begin dbms_output.enable(20000); for i in 1 .. 120 loop "
                          "dbms_output.put_line('line ' || i); end loop; end;");
        TOraSQL statement;
        statement.SetSession(FSession.get());
        statement.SetSQLText(
            "begin  sys.dbms_output.get_lines(lines => :lines, numlines => :numlines); end;");
        statement.ParamByName("lines").SetDataType(ftString);
        statement.ParamByName("lines").SetDirection(pdOutput);
        statement.ParamByName("lines").SetLength(50);
        statement.ParamByName("numlines").SetDataType(ftInteger);
        statement.ParamByName("numlines").SetDirection(pdInputOutput);
        QStringList lines;
        int n = 0;
        do {
            statement.ParamByName("numlines").SetAsInteger(50);
            statement.Execute();
            n = statement.ParamByName("numlines").AsInteger();
            for (int i = 1; i <= n; ++i) {
                lines.append(statement.ParamByName("lines").ItemAsString(i));
            }
        } while (n == 50);
        QCOMPARE(lines.size(), 120);
        QCOMPARE(lines.last(), QString("line 120"));
    }

    void errors_carry_code_and_offset()
    {
        TOraSQL statement;
        statement.SetSession(FSession.get());
        statement.SetSQLText("select 1 from\nno_such_table_brenvo");
        try {
            statement.Execute();
            QFAIL("the statement should fail");
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 942);
            QVERIFY(e.Message().startsWith("ORA-00942"));
            QCOMPARE(statement.ErrorOffset(), 14);
        }
    }

    void commit_rollback_and_transaction_state()
    {
        try {
            FSession->ExecSQL("drop table brenvo_oci_test purge");
        } catch (const EOraError &) {
        }
        FSession->ExecSQL("create table brenvo_oci_test (id number primary key, "
                          "name varchar2(20) default 'unnamed')");
        QVERIFY(!FSession->InTransaction());
        FSession->ExecSQL("insert into brenvo_oci_test values (1, 'one')");
        QVERIFY(FSession->InTransaction());
        FSession->Rollback();
        QVERIFY(!FSession->InTransaction());
        FSession->ExecSQL("insert into brenvo_oci_test values (2, 'two')");
        FSession->Commit();
        TOraQuery query;
        query.SetSession(FSession.get());
        query.SetSQLText("select rowid, t.* from brenvo_oci_test t");
        query.SetUpdatingTable("BRENVO_OCI_TEST");
        query.Open();
        QCOMPARE(query.RecordCount(), 1);
        query.Edit();
        query.FieldByName("NAME").SetAsString("deux");
        query.Post();
        query.Options().DefaultValues = true;
        query.Append();
        QCOMPARE(query.FieldByName("NAME").AsString(), QString("unnamed"));
        query.FieldByName("ID").SetAsInteger(3);
        query.Post();
        QVERIFY(!query.FieldByName("ROWID").IsNull());
        FSession->Commit();
        query.Refresh();
        QCOMPARE(query.RecordCount(), 2);

        // A single-table SELECT without ROWID gets a hidden one and can be edited.
        TOraQuery plain;
        plain.SetSession(FSession.get());
        plain.SetSQLText("select * from brenvo_oci_test order by id");
        plain.Open();
        QCOMPARE(plain.FieldCount(), 2);
        QVERIFY(plain.CanModify());
        plain.Edit();
        plain.FieldByName("NAME").SetAsString("zwei");
        plain.Post();
        FSession->Rollback();
    }

    void break_from_another_thread_cancels_a_long_call()
    {
        TOraSQL statement;
        statement.SetSession(FSession.get());
        statement.SetSQLText("begin dbms_session.sleep(30); end;");
        QThread *breaker = QThread::create([&] {
            QThread::msleep(1000);
            statement.BreakExec();
        });
        breaker->start();
        QElapsedTimer timer;
        timer.start();
        try {
            statement.Execute();
            QFAIL("the call was not cancelled");
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 1013);
        }
        breaker->wait();
        delete breaker;
        QVERIFY(timer.elapsed() < 20000);
        FSession->ExecSQL("begin null; end;");  // the session is usable again
    }
};

BRENVO_TEST(tst_OciLive)
#include "tst_OciLive.moc"
