#include "TestRegistry.h"

#include "dac/OraError.h"
#include "dac/OraParams.h"

#include <QTest>

class tst_OraParams : public QObject {
    Q_OBJECT
private slots:
    void placeholders_are_found_outside_literals_and_comments_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << "select * from t where a = :a and b = :Bee" << QStringList{"A", "BEE"};
        QTest::newRow("once each") << "select :x, :X, :y from dual" << QStringList{"X", "Y"};
        QTest::newRow("literal") << "select ':no', :yes from dual" << QStringList{"YES"};
        QTest::newRow("q-quote") << "select q'[it's :no]', :yes from dual" << QStringList{"YES"};
        QTest::newRow("line comment") << "select 1 -- :no\n from t where c = :c" << QStringList{"C"};
        QTest::newRow("block comment") << "select /* :no */ :p from dual" << QStringList{"P"};
        QTest::newRow("quoted identifier") << "select \"a:b\" from t where x = :x" << QStringList{"X"};
        QTest::newRow("assignment") << "begin :r := f(:arg); x := 1; end;" << QStringList{"R", "ARG"};
        QTest::newRow("quoted name") << "select :\"mixed\" from dual" << QStringList{"mixed"};
        QTest::newRow("unterminated literal") << "select :a, 'open :b" << QStringList{"A"};
    }
    void placeholders_are_found_outside_literals_and_comments()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QCOMPARE(TOraParams::ParseSQL(sql), names);
    }

    void update_keeps_existing_parameters_and_their_values()
    {
        TOraParams params;
        params.CreateParam(ftInteger, "A", pdInputOutput).SetAsInteger(7);
        params.CreateParam(ftString, "OLD");
        params.Update({"B", "a"});
        QCOMPARE(params.Count(), 2);
        QCOMPARE(params.Items(0).Name(), QString("B"));
        QCOMPARE(params.Items(1).AsInteger(), 7);
        QCOMPARE(params.Items(1).Direction(), pdInputOutput);
        QVERIFY(!params.FindParam("old"));
        QVERIFY_THROWS_EXCEPTION(EOraError, params.ParamByName("OLD"));
    }

    void typed_setters_give_an_untyped_parameter_its_type()
    {
        TOraParams params;
        params.CreateParam(ftUnknown, "I").SetAsInteger(1);
        params.CreateParam(ftUnknown, "L").SetAsLargeInt(1LL << 40);
        params.CreateParam(ftUnknown, "F").SetAsFloat(1.5);
        params.CreateParam(ftUnknown, "D").SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
        params.CreateParam(ftUnknown, "B").SetAsBoolean(true);
        params.CreateParam(ftUnknown, "W").SetAsWideString(QString::fromUtf8("\u00e9t\u00e9"));
        params.CreateParam(ftInteger, "KEEP").SetAsString("12");
        QCOMPARE(params.ParamByName("I").DataType(), ftInteger);
        QCOMPARE(params.ParamByName("L").DataType(), ftLargeint);
        QCOMPARE(params.ParamByName("L").AsLargeInt(), 1LL << 40);
        QCOMPARE(params.ParamByName("F").DataType(), ftFloat);
        QCOMPARE(params.ParamByName("D").DataType(), ftDateTime);
        QCOMPARE(params.ParamByName("D").AsString(), QString("2024-02-29 13:14:15"));
        QCOMPARE(params.ParamByName("B").DataType(), ftBoolean);
        QCOMPARE(params.ParamByName("W").DataType(), ftWideString);
        QCOMPARE(params.ParamByName("KEEP").DataType(), ftInteger);
        QCOMPARE(params.ParamByName("KEEP").AsInteger(), 12);
    }

    void empty_string_is_null_as_in_oracle()
    {
        TOraParam param("S", ftString);
        param.SetAsString("");
        QVERIFY(param.IsNull());
        param.SetAsString("x");
        QVERIFY(!param.IsNull());
        param.Clear();
        QVERIFY(param.IsNull());
    }

    void string_table_is_indexed_from_one()
    {
        TOraParam lines("LINES", ftString, pdOutput);
        lines.SetLength(50);
        QVERIFY(lines.Table());
        QCOMPARE(lines.Length(), 50);
        lines.SetItems({QString("first"), QVariant(), QString("third")});
        QCOMPARE(lines.ItemAsString(1), QString("first"));
        QVERIFY(lines.ItemIsNull(2));
        QCOMPARE(lines.ItemAsString(3), QString("third"));
        QVERIFY(lines.ItemIsNull(50));
        QVERIFY_THROWS_EXCEPTION(EOraError, lines.ItemAsString(0));
        QVERIFY_THROWS_EXCEPTION(EOraError, lines.ItemAsString(51));
    }

    void error_offsets_become_line_and_column_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("column");
        QTest::newRow("no offset") << "select x from dual" << 0 << 0 << 0;
        QTest::newRow("empty text") << "" << 5 << 0 << 0;
        QTest::newRow("first line") << "select x from dual" << 6 << 1 << 7;
        QTest::newRow("crlf") << "abc\r\nxyz" << 5 << 2 << 1;
        QTest::newRow("lf") << "abc\nxyz\nuvw" << 9 << 3 << 2;
        QTest::newRow("lone cr") << "abc\rxyz" << 6 << 2 << 3;
        QTest::newRow("past the end") << "ab" << 10 << 1 << 3;
    }
    void error_offsets_become_line_and_column()
    {
        QFETCH(QString, text);
        QFETCH(int, offset);
        QFETCH(int, line);
        QFETCH(int, column);
        int l = -1;
        int c = -1;
        OraErrorLineCol(text, offset, l, c);
        QCOMPARE(l, line);
        QCOMPARE(c, column);
    }

    void ora_error_carries_code_and_prefixed_message()
    {
        const EOraError error = EOraError::Ora(1013, "user requested cancel of current operation");
        QCOMPARE(error.ErrorCode(), 1013);
        QCOMPARE(error.Message(), QString("ORA-01013: user requested cancel of current operation"));
        QCOMPARE(QString::fromUtf8(error.what()), error.Message());
    }
};

BRENVO_TEST(tst_OraParams)
#include "tst_OraParams.moc"
