#include "TestRegistry.h"

#include "EmbeddedTestUtil.h"

#include "dac/OraQuery.h"

#include <QTest>

// Numbers of up to 38 digits go in through parameters and come back through the dataset's
// fields with every digit: text, AsLargeInt and the grid's cells never pass through a double.
class tst_EmbeddedNumbers : public QObject {
    Q_OBJECT
private slots:
    void binds_and_fields_keep_every_digit_data()
    {
        QTest::addColumn<QString>("bound");     // set through SetAsString
        QTest::addColumn<QString>("text");      // AsString of the fetched field
        QTest::addColumn<qint64>("largeInt");   // AsLargeInt of it
        QTest::newRow("38 digits") << "12345678901234567890123456789012345678" << "12345678901234567890123456789012345678"
                                   << qint64(INT64_MAX);
        QTest::newRow("negative 38 digits") << "-12345678901234567890123456789012345678"
                                            << "-12345678901234567890123456789012345678" << qint64(INT64_MIN);
        QTest::newRow("above 2^53") << "9007199254740993" << "9007199254740993" << qint64(9007199254740993LL);
        QTest::newRow("largest 64-bit") << "9223372036854775807" << "9223372036854775807" << qint64(INT64_MAX);
        QTest::newRow("18 digits with a fraction") << "12345678901234567.9" << "12345678901234567.9" << qint64(12345678901234567LL);
        QTest::newRow("negative fraction") << "-98765432109876543.21" << "-98765432109876543.21" << qint64(-98765432109876543LL);
        QTest::newRow("small decimal") << "0.1" << "0.1" << qint64(0);
        QTest::newRow("40 digits of a third") << "0.3333333333333333333333333333333333333333"
                                              << "0.3333333333333333333333333333333333333333" << qint64(0);
    }
    void binds_and_fields_keep_every_digit()
    {
        QFETCH(QString, bound);
        QFETCH(QString, text);
        QFETCH(qint64, largeInt);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        session->ExecSQL("create table nums (id number(3), v number)");
        TOraSQL insert;
        insert.SetSession(session.get());
        insert.SetSQLText("insert into nums values (1, :v)");
        insert.ParamByName("v").SetDataType(ftFloat);
        insert.ParamByName("v").SetAsString(bound);
        insert.Execute();

        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText("select v, to_char(v) t from nums where v = :v");
        query.ParamByName("v").SetAsString(bound);
        query.Open();
        QVERIFY(!query.Eof());
        QCOMPARE(query.FieldByName("V").AsString(), text);
        QCOMPARE(query.FieldByName("V").AsLargeInt(), largeInt);
        // Oracle's own text has no leading zero
        QCOMPARE(query.FieldByName("T").AsString(), text.startsWith(QStringLiteral("0.")) ? text.mid(1) : text);
    }

    // A value typed into a numeric field keeps its digits when posted.
    void edited_field_keeps_every_digit()
    {
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        session->ExecSQL("create table edits (id number(3) primary key, v number)");
        session->ExecSQL("insert into edits values (1, 0)");
        session->Commit();
        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText("select id, v from edits");
        query.Open();
        query.Edit();
        query.FieldByName("V").SetAsString("123456789012345678901234567890.5");
        query.Post();
        QCOMPARE(query.FieldByName("V").AsString(), QString("123456789012345678901234567890.5"));
        QCOMPARE(EmbeddedColumnTexts(*session, "select to_char(v) from edits"), QStringList{"123456789012345678901234567890.5"});
    }

    // A NUMBER of at most 15 digits comes as a double: its text has those digits in the general
    // form (an exponent below 1e-4 and from 1e15), never a digit that was not written.
    void double_cells_text_data()
    {
        QTest::addColumn<QString>("literal");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integral") << "42" << 42.0 << "42";
        QTest::newRow("negative integral") << "-1234567" << -1234567.0 << "-1234567";
        QTest::newRow("one decimal") << "0.1" << 0.1 << "0.1";
        QTest::newRow("fraction") << "123456.789" << 123456.789 << "123456.789";
        QTest::newRow("small, fixed") << "-0.00012" << -0.00012 << "-0.00012";
        QTest::newRow("small, exponent") << "0.00001" << 0.00001 << "1e-05";
        QTest::newRow("smaller, exponent") << "-0.000000123" << -0.000000123 << "-1.23e-07";
        QTest::newRow("15 digits with a fraction") << "12345678901234.5" << 12345678901234.5 << "12345678901234.5";
        QTest::newRow("15 digits, all fraction") << "0.123456789012345" << 0.123456789012345 << "0.123456789012345";
    }
    void double_cells_text()
    {
        QFETCH(QString, literal);
        QFETCH(double, value);
        QFETCH(QString, text);
        TEmbeddedTestDatabase db;
        auto session = db.Connect();
        session->ExecSQL("create table dbls (id number(3), v number)");
        session->ExecSQL(QStringLiteral("insert into dbls values (1, %1)").arg(literal));

        TOraQuery query;
        query.SetSession(session.get());
        query.SetSQLText("select v from dbls");
        query.Open();
        QVERIFY(!query.Eof());
        QCOMPARE(query.FieldByName("V").AsFloat(), value);
        QCOMPARE(query.FieldByName("V").AsString(), text);
    }
};

BRENVO_TEST(tst_EmbeddedNumbers)
#include "tst_EmbeddedNumbers.moc"
