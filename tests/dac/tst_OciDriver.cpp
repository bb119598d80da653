#include "TestRegistry.h"

#include "dac/OciApi.h"
#include "dac/OciCursor.h"
#include "dac/OciDriver.h"
#include "dac/OraError.h"
#include "dac/OraSession.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace {
QString DacOciFixture(const QString &name)
{
    return QDir::cleanPath(TestDataPath(QStringLiteral("/homes/")) + name);
}

QString DacLoadError(const TOraHome &home)
{
    try {
        TOciDriver::ForHome(home);
    } catch (const EOraError &e) {
        return e.Message();
    }
    return QString();
}
} // namespace

class tst_OciDriver : public QObject {
    Q_OBJECT
private slots:
    void oracle_numbers_decode_to_exact_text_data()
    {
        QTest::addColumn<QByteArray>("number");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << QByteArray::fromHex("80") << "0";
        QTest::newRow("one") << QByteArray::fromHex("c102") << "1";
        QTest::newRow("minus one") << QByteArray::fromHex("3e6466") << "-1";
        QTest::newRow("123.45") << QByteArray::fromHex("c202182e") << "123.45";
        QTest::newRow("hundred") << QByteArray::fromHex("c202") << "100";
        QTest::newRow("minus hundred") << QByteArray::fromHex("3d6466") << "-100";
        QTest::newRow("0.01") << QByteArray::fromHex("c002") << "0.01";
        QTest::newRow("0.5") << QByteArray::fromHex("c033") << "0.5";
        QTest::newRow("-0.5") << QByteArray::fromHex("3f3366") << "-0.5";
        QTest::newRow("1e20") << QByteArray::fromHex("cb02") << "100000000000000000000";
        QTest::newRow("38 digits")
            << QByteArray::fromHex("d30d23394f5b0d23394f5b0d23394f5b0d23394f")
            << "12345678901234567890123456789012345678";
        QTest::newRow("+infinity") << QByteArray::fromHex("ff65") << "~";
        QTest::newRow("-infinity") << QByteArray::fromHex("00") << "-~";
    }
    void oracle_numbers_decode_to_exact_text()
    {
        QFETCH(QByteArray, number);
        QFETCH(QString, text);
        QByteArray vnu;
        vnu.append(char(number.size()));
        vnu.append(number);
        QCOMPARE(oci::DecodeNumber(reinterpret_cast<const oci::ub1 *>(vnu.constData())), text);
    }

    // A fetched NUMBER is read from its bytes into the cell its decimal text gives: the text's
    // integer, or the text's double when it has at most 15 significant digits; the others (kind 0)
    // still go through the text.
    void numbers_read_from_their_bytes_give_what_their_text_gives_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::newRow("zero") << "0" << 1;
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("minus hundred") << "-100" << 1;
        QTest::newRow("12 000 000") << "12000000" << 1;
        QTest::newRow("18 digits") << "123456789012345678" << 1;
        QTest::newRow("minus 18 digits") << "-999999999999999999" << 1;
        QTest::newRow("19 digits") << "1234567890123456789" << 0;
        QTest::newRow("beyond 64 bits") << "100000000000000000000" << 0;
        QTest::newRow("0.1") << "0.1" << 2;
        QTest::newRow("-0.1") << "-0.1" << 2;
        QTest::newRow("123.45") << "123.45" << 2;
        QTest::newRow("2.675") << "2.675" << 2;
        QTest::newRow("0.000001") << "0.000001" << 2;
        QTest::newRow("15 digits") << "3.14159265358979" << 2;
        QTest::newRow("minus 15 digits") << "-99999999999999.9" << 2;
        QTest::newRow("1e-22") << "1e-22" << 2;
        QTest::newRow("16 digits") << "1.234567890123456" << 0;
        QTest::newRow("1e-30") << "1e-30" << 0;
        QTest::newRow("1.5e-30") << "-1.5e-30" << 0;
    }
    void numbers_read_from_their_bytes_give_what_their_text_gives()
    {
        QFETCH(QString, text);
        QFETCH(int, kind);
        const QByteArray vnu = oci::EncodeNumber(text);
        QVERIFY(!vnu.isEmpty());
        const auto *bytes = reinterpret_cast<const oci::ub1 *>(vnu.constData());
        const QString decimal = oci::DecodeNumber(bytes);
        qint64 whole = -7;
        double real = -7;
        QCOMPARE(oci::DecodeNumberValue(bytes, whole, real), kind);
        bool ok = false;
        if (kind == 1) {
            QCOMPARE(whole, decimal.toLongLong(&ok));
            QVERIFY(ok);
        } else if (kind == 2) {
            decimal.toLongLong(&ok);
            QVERIFY(!ok);
            const double expected = decimal.toDouble(&ok);
            QVERIFY(ok && oci::SignificantDigits(decimal) <= 15);
            QCOMPARE(QByteArray::number(real, 'g', 17), QByteArray::number(expected, 'g', 17));
        }
    }

    // Decimal text into Oracle's NUMBER bytes without a double on the way.
    void decimal_text_encodes_exactly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("number");
        QTest::newRow("zero") << "0" << QByteArray::fromHex("80");
        QTest::newRow("one") << "1" << QByteArray::fromHex("c102");
        QTest::newRow("minus one") << "-1" << QByteArray::fromHex("3e6466");
        QTest::newRow("123.45") << "123.45" << QByteArray::fromHex("c202182e");
        QTest::newRow("hundred, written with zeros") << "0100.00" << QByteArray::fromHex("c202");
        QTest::newRow("minus hundred") << "-100" << QByteArray::fromHex("3d6466");
        QTest::newRow("0.01") << "0.01" << QByteArray::fromHex("c002");
        QTest::newRow("-0.5") << "-.5" << QByteArray::fromHex("3f3366");
        QTest::newRow("exponent") << "1e20" << QByteArray::fromHex("cb02");
        QTest::newRow("small exponent") << "5E-3" << QByteArray::fromHex("bf33");
    }

    void decimal_text_encodes_exactly()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, number);
        const QByteArray vnu = oci::EncodeNumber(text);
        QCOMPARE(vnu.size(), 22);
        QCOMPARE(vnu.mid(1, uchar(vnu.at(0))).toHex(), number.toHex());
        QCOMPARE(oci::DecodeNumber(reinterpret_cast<const oci::ub1 *>(vnu.constData())),
                 oci::DecodeNumber(reinterpret_cast<const oci::ub1 *>((QByteArray(1, char(number.size())) + number).constData())));
    }

    void text_that_is_no_number_is_not_encoded()
    {
        QVERIFY(oci::EncodeNumber(QStringLiteral("12a")).isEmpty());
        QVERIFY(oci::EncodeNumber(QString()).isEmpty());
        QVERIFY(oci::EncodeNumber(QString(41, u'9')).isEmpty());  // more digits than NUMBER keeps
    }

    void dates_round_trip_through_the_seven_byte_form()
    {
        oci::ub1 dat[7];
        oci::EncodeDate(2024, 2, 29, 13, 14, 15, dat);
        QCOMPARE(QByteArray(reinterpret_cast<char *>(dat), 7), QByteArray::fromHex("787c021d0e0f10"));
        QCOMPARE(oci::DecodeDate(dat), QString("2024-02-29 13:14:15"));
        oci::EncodeDate(1, 1, 1, 0, 0, 0, dat);
        QCOMPARE(oci::DecodeDate(dat), QString("0001-01-01 00:00:00"));
    }

    void a_missing_or_broken_client_gives_a_clear_error_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no library") << DacOciFixture("nolib") << int(hkClient)
                                    << "No Oracle client library (libclntsh.so) has been found";
        QTest::newRow("not a library") << DacOciFixture("fakelib") << int(hkClient)
                                       << "cannot be loaded";
        QTest::newRow("instant client, not a library")
            << DacOciFixture("instant") << int(hkInstantClient) << "cannot be loaded";
        QTest::newRow("missing folder") << DacOciFixture("gone") << int(hkInstantClient)
                                        << "No Oracle client library";
    }
    void a_missing_or_broken_client_gives_a_clear_error()
    {
        QFETCH(QString, folder);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        const QString message = DacLoadError(TOraHome{"Fixture", folder, TOraHomeKind(kind)});
        QVERIFY2(message.contains(expected), qPrintable(message));
        QVERIFY2(message.contains(folder), qPrintable(message));
    }

    void a_library_that_is_not_an_oracle_client_is_refused()
    {
        const QString zlib = "/usr/lib/x86_64-linux-gnu/libz.so.1";
        if (!QFile::exists(zlib)) {
            QSKIP("no zlib to stand in for a foreign library");
        }
        QTemporaryDir dir;
        QVERIFY(QFile::link(zlib, dir.filePath("libclntsh.so")));
        const QString message = DacLoadError(TOraHome{"Fixture", dir.path(), hkInstantClient});
        QVERIFY2(message.contains("is not a usable Oracle client library"), qPrintable(message));
        QVERIFY2(message.contains("OCIEnvNlsCreate"), qPrintable(message));
    }

    void a_session_on_a_home_without_client_fails_without_crashing()
    {
        TOraHomes::Instance().AddHome("FixtureBroken", DacOciFixture("fakelib"), hkClient);
        TOraSession session;
        session.SetHomeName("FixtureBroken");
        session.SetUsername("scott");
        session.SetPassword("tiger");
        session.SetServer("ORCL");
        QVERIFY_THROWS_EXCEPTION(EOraError, session.InitHome());
        QVERIFY_THROWS_EXCEPTION(EOraError, session.Connect());
        QVERIFY(!session.Connected());
        QVERIFY_THROWS_EXCEPTION(EOraError, session.Connect());  // and again, the same way

        // The engine's own names never go to the client, whatever home the session has: the
        // engine itself refuses this login.
        session.SetServer("sandbox");
        try {
            session.Connect();
            QFAIL("the engine knows no user SCOTT");
        } catch (const EOraError &e) {
            QCOMPARE(e.ErrorCode(), 1017);
        }
    }

    void xmltype_columns_are_read_as_clob_text_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QList<int>>("xml");
        QTest::addColumn<QString>("expected");
        QTest::newRow("xml among others")
            << "select * from docs order by id" << QStringList{"ID", "DOC", "Note"} << QList<int>{1}
            << "select brenvo__q.\"ID\", brenvo__q.\"DOC\".getClobVal() \"DOC\", brenvo__q.\"Note\" "
               "from (\nselect * from docs order by id\n) brenvo__q";
        QTest::newRow("trailing comment")
            << "select x from t -- the doc;\n" << QStringList{"X"} << QList<int>{0}
            << "select brenvo__q.\"X\".getClobVal() \"X\" from (\nselect x from t -- the doc;\n) brenvo__q";
        // An expression's column is named by its text, which may hold what no quoted name can:
        // the query cannot name it and stays as it is.
        QTest::newRow("quote in a name") << "select '\"', x from t" << QStringList{"'\"'", "X"}
                                         << QList<int>{1} << "";
        QTest::newRow("line break in a name") << "select 'a\n/\nb', x from t" << QStringList{"'A\n/\nB'", "X"}
                                              << QList<int>{1} << "";
        QTest::newRow("tab in a name") << "select 'a\tb', x from t" << QStringList{"'A\tB'", "X"}
                                       << QList<int>{1} << "";
        QTest::newRow("no xml: unchanged") << "select a from t" << QStringList{"A"} << QList<int>{} << "";
        QTest::newRow("shared names cannot be named") << "select x, x from t" << QStringList{"X", "X"}
                                                      << QList<int>{0} << "";
    }

    void xmltype_columns_are_read_as_clob_text()
    {
        QFETCH(QString, sql);
        QFETCH(QStringList, names);
        QFETCH(QList<int>, xml);
        QFETCH(QString, expected);
        QList<TOraColumnDesc> columns;
        for (int i = 0; i < names.size(); ++i) {
            TOraColumnDesc column;
            column.Name = names.at(i);
            column.OraType = xml.contains(i) ? odtXMLType : odtVarchar2;
            columns.append(column);
        }
        QCOMPARE(oci::OciXmlAsClobSql(sql, columns), expected);
    }
};

BRENVO_TEST(tst_OciDriver)
#include "tst_OciDriver.moc"
