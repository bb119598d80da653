#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/OraError.h"
#include "dac/OraPackage.h"
#include "dac/OraQuery.h"
#include "dac/OraSQL.h"

#include <QTest>

Q_DECLARE_METATYPE(TFieldType)

class tst_EmbeddedParams : public QObject {
    Q_OBJECT
private slots:
    void every_parameter_type_goes_in_and_comes_out_data()
    {
        QTest::addColumn<TFieldType>("type");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QVariant>("expected");
        const QDateTime leap(QDate(2024, 2, 29), QTime(23, 30, 15), Qt::UTC);
        const QString wide = QString::fromUtf8("Gr\u00fc\u00dfe \u2713 \U0001F600");
        const QString longText(5000, u'x');
        QTest::newRow("integer") << ftInteger << QVariant(41) << ":i + 1" << QVariant(42);
        QTest::newRow("64-bit") << ftLargeint << QVariant(qint64(1) << 40) << ":i * 2"
                                << QVariant(qint64(1) << 41);
        QTest::newRow("float") << ftFloat << QVariant(1.25) << ":i * 2" << QVariant(2.5);
        QTest::newRow("string") << ftString << QVariant("abc") << ":i || 'd'" << QVariant("abcd");
        QTest::newRow("wide string") << ftWideString << QVariant(wide) << ":i || '!'"
                                     << QVariant(wide + "!");
        QTest::newRow("long") << ftMemo << QVariant(longText) << ":i" << QVariant(longText);
        QTest::newRow("date-time") << ftDateTime << QVariant(leap) << ":i + 1"
                                   << QVariant(leap.addDays(1));
        QTest::newRow("boolean") << ftBoolean << QVariant(true) << "not :i" << QVariant(false);
        QTest::newRow("null string") << ftString << QVariant() << ":i" << QVariant();
        QTest::newRow("null integer") << ftInteger << QVariant() << ":i + 1" << QVariant();
    }
    void every_parameter_type_goes_in_and_comes_out()
    {
        QFETCH(TFieldType, type);
        QFETCH(QVariant, input);
        QFETCH(QString, expression);
        QFETCH(QVariant, expected);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraSQL statement;
        statement.SetSession(session.get());
        statement.SetParamCheck(false);
        statement.SetSQLText("begin :o := " + expression + "; end;");
        TOraParam &in = statement.Params().CreateParam(type, "i", pdInput);
        in.SetValue(input);
        statement.Params().CreateParam(type, "o", pdOutput);
        statement.Execute();
        const TOraParam &out = statement.ParamByName("o");
        QCOMPARE(out.IsNull(), expected.isNull());
        if (!expected.isNull()) {
            QCOMPARE(out.Value().typeId(), expected.typeId());
            QCOMPARE(out.Value(), expected);
        }
    }

    void in_out_parameters_are_read_and_written_back()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraSQL statement;
        statement.SetSession(session.get());
        statement.SetSQLText("begin :n := :n * 3; :s := lower(:s); end;");
        statement.ParamByName("N").SetDataType(ftInteger);
        statement.ParamByName("N").SetDirection(pdInputOutput);
        statement.ParamByName("N").SetAsInteger(14);
        statement.ParamByName("S").SetDirection(pdInputOutput);
        statement.ParamByName("S").SetAsString("MiXeD");
        statement.Execute();
        QCOMPARE(statement.ParamByName("n").AsInteger(), 42);
        QCOMPARE(statement.ParamByName("s").AsString(), QString("mixed"));
        // Executed again, the values that came back go in.
        statement.Execute();
        QCOMPARE(statement.ParamByName("n").AsInteger(), 126);
    }

    void query_parameters_bind_by_name_and_type()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText("select ename, hiredate from emp where deptno = :dept and hiredate >= :since "
                         "and ename like :pattern order by ename");
        query.ParamByName("dept").SetAsInteger(10);
        query.ParamByName("since").SetAsDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
        query.ParamByName("pattern").SetAsString("%");
        query.Open();
        int rows = 0;
        for (; !query.Eof(); query.Next()) {
            ++rows;
            QVERIFY(query.FieldByName("HIREDATE").AsDateTime().isValid());
        }
        QCOMPARE(rows, 2);

        // A placeholder nobody gave a value stays unbound and the engine says so.
        TOraQuery unbound;
        unbound.SetSession(session.get());
        unbound.SetSQLText("select * from emp where empno = :missing");
        try {
            unbound.Open();
            QFAIL("an unbound placeholder must fail");
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 1008);
        }
    }

    void package_calls_pass_named_values()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraPackage package;
        package.SetSession(session.get());
        package.SetPackageName("dbms_output");
        package.ExecProcEx("enable", {{"buffer_size", 20000}});
        package.ExecProcEx("put_line", {{"a", "hello"}});
        TOraSQL read;
        read.SetSession(session.get());
        read.SetSQLText("declare l varchar2(100); s integer; begin dbms_output.get_line(l, s); "
                        ":line := l; :status := s; end;");
        read.ParamByName("line").SetDataType(ftString);
        read.ParamByName("line").SetDirection(pdOutput);
        read.ParamByName("status").SetDataType(ftInteger);
        read.ParamByName("status").SetDirection(pdOutput);
        read.Execute();
        QCOMPARE(read.ParamByName("line").AsString(), QString("hello"));
        QCOMPARE(read.ParamByName("status").AsInteger(), 0);
    }

    void a_ref_cursor_parameter_opens_as_a_dataset()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraSQL statement;
        statement.SetSession(session.get());
        statement.SetSQLText("begin open :c for select empno, ename, hiredate from emp "
                             "where deptno = :d order by empno; end;");
        statement.ParamByName("c").SetDataType(ftCursor);
        statement.ParamByName("c").SetDirection(pdOutput);
        statement.ParamByName("d").SetAsInteger(10);
        try {
            statement.Execute();
        } catch (const EOraError &e) {
            QFAIL(qPrintable("needs engine ref cursors: " + e.Message()));
        }
        std::shared_ptr<TOraCursor> cursor = statement.ParamByName("c").AsCursor();
        if (!cursor) {
            QFAIL("needs engine ref cursors");
        }
        TOraQuery dataset;
        dataset.SetSession(session.get());
        dataset.SetFetchRows(2);
        dataset.SetCursor(cursor);
        dataset.Open();
        QCOMPARE(dataset.FieldCount(), 3);
        QCOMPARE(dataset.Fields(1).FieldName(), QString("ENAME"));
        QVERIFY(!dataset.CanModify());
        QStringList names;
        for (; !dataset.Eof(); dataset.Next()) {
            names.append(dataset.FieldByName("ENAME").AsString());
            QVERIFY(dataset.FieldByName("HIREDATE").AsDateTime().isValid());
        }
        QCOMPARE(names, EmbeddedColumnTexts(*session, "select ename from emp where deptno = 10 "
                                                      "order by empno"));
    }

    void server_output_comes_back_through_a_50_element_string_table()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        session->ExecSQL("begin dbms_output.enable(100000); end;");
        session->ExecSQL("begin for i in 1 .. 120 loop dbms_output.put_line('line ' || i); "
                         "end loop; end;");
        TOraSQL get;
        get.SetSession(session.get());
        get.SetSQLText("begin  sys.dbms_output.get_lines(lines => :lines, numlines => :numlines); end;");
        TOraParam &lines = get.ParamByName("lines");
        lines.SetDataType(ftString);
        lines.SetDirection(pdOutput);
        lines.SetTable(true);
        lines.SetLength(50);
        TOraParam &count = get.ParamByName("numlines");
        count.SetDataType(ftInteger);
        count.SetDirection(pdInputOutput);
        QStringList received;
        QList<int> batches;
        int n = 0;
        do {
            count.SetAsInteger(50);
            try {
                get.Execute();
            } catch (const EOraError &e) {
                QFAIL(qPrintable("needs engine ref cursors (PL/SQL string tables): " + e.Message()));
            }
            n = count.AsInteger();
            batches.append(n);
            for (int i = 1; i <= n; ++i) {
                received.append(lines.ItemAsString(i));
            }
        } while (n == 50 && batches.size() < 10);
        if (received.isEmpty() || received.first().isEmpty()) {
            QFAIL("needs engine ref cursors (PL/SQL string tables)");
        }
        QCOMPARE(batches, (QList<int>{50, 50, 20}));
        QCOMPARE(received.size(), 120);
        QCOMPARE(received.first(), QString("line 1"));
        QCOMPARE(received.last(), QString("line 120"));
    }

    void a_string_table_goes_in()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        TOraSQL statement;
        statement.SetSession(session.get());
        statement.SetSQLText("begin :total := :t(1) || '-' || :t(50) || '-' || :t.count; end;");
        TOraParam &table = statement.ParamByName("t");
        table.SetDataType(ftString);
        table.SetTable(true);
        table.SetLength(50);
        for (int i = 1; i <= 50; ++i) {
            table.SetItemAsString(i, QStringLiteral("e%1").arg(i));
        }
        statement.ParamByName("total").SetDataType(ftString);
        statement.ParamByName("total").SetDirection(pdOutput);
        try {
            statement.Execute();
        } catch (const EOraError &e) {
            QFAIL(qPrintable("needs engine ref cursors (PL/SQL string tables): " + e.Message()));
        }
        QCOMPARE(statement.ParamByName("total").AsString(), QString("e1-e50-50"));
    }
};

BRENVO_TEST(tst_EmbeddedParams)
#include "tst_EmbeddedParams.moc"
