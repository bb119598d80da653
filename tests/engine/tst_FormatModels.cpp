#include "TestRegistry.h"

#include "engine/types/FormatModel.h"
#include "engine/types/Nls.h"
#include "engine/types/OraError.h"

#include <QTest>

using engine::TOraTypeCode;

namespace {

// The result of a conversion, or the Oracle error it raised.
template <typename F>
QString Outcome(F f)
{
    try {
        return f();
    } catch (const engine::EOraError &e) {
        return e.Text();
    }
}

engine::TOraDateTime SampleTimestamp()
{
    engine::TOraDateTime d;
    engine::TOraDateTime::Decode(QStringLiteral("2020-01-05 13:04:09.123456789"), d);
    return d;
}

} // namespace

class tst_FormatModels : public QObject {
    Q_OBJECT
private slots:
    void number_to_char_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *tag, double v, const char *f, const char *e) {
            QTest::newRow(tag) << v << QString::fromUtf8(f) << QString::fromUtf8(e);
        };
        row("plain", 1234.567, "9999.99", " 1234.57");
        row("negative", -1234.567, "9999.99", "-1234.57");
        row("no leading zero", 0.5, "9.99", "  .50");
        row("leading zero", 0.5, "0.99", " 0.50");
        row("overflow", 12345, "999", "####");
        row("groups", 1234567, "9,999,999", " 1,234,567");
        row("unused group blank", 123, "9,999", "   123");
        row("zero integer", 0, "999", "   0");
        row("zero with zeros", 0, "990.00", "   0.00");
        row("zero padded", 5, "000", " 005");
        row("zero padded negative", -5, "000", "-005");
        row("fm trims", 1.5, "FM999.99", "1.5");
        row("fm keeps point", 1, "FM999.99", "1.");
        row("fm fraction", 0.5, "FM999.99", ".5");
        row("fm zeros kept", 0, "FM990.00", "0.00");
        row("leading S", 12, "S999", " +12");
        row("trailing S", -12, "999S", " 12-");
        row("MI negative", -12, "999MI", " 12-");
        row("MI positive", 12, "999MI", " 12 ");
        row("PR negative", -12, "999PR", " <12>");
        row("PR positive", 12, "999PR", "  12 ");
        row("dollar", 1234.5, "$9,999.00", " $1,234.50");
        row("currency fm", 1234.5, "FML9999.00", "$1234.50");
        row("fm trims nines", 1234.5, "FML9999.99", "$1234.5");
        row("V multiplies", 12.345, "99V99", " 1235");
        row("B blanks zero", 0, "B999", "    ");
        row("hex", 255, "XX", "FF");
        row("hex padded", 255, "XXXX", "  FF");
        row("hex lower fm", 255, "FMxxxx", "ff");
        row("hex zeros", 10, "0XXX", "000A");
        row("hex overflow", 256, "XX", "###");
        row("roman", 4, "RN", "             IV");
        row("roman fm lower", 1994, "FMrn", "mcmxciv");
        row("exponent", 1234, "FM9.99EEEE", "1.23E+03");
        row("tm", 0.5, "TM", ".5");
        row("tm9", -1234.5, "TM9", "-1234.5");
        row("tme", 1234, "TME", "1.234E+03");
        row("D and G", 1234.5, "9G999D99", " 1,234.50");
    }
    void number_to_char()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const engine::TNlsSettings nls;
        QCOMPARE(Outcome([&] { return engine::NumberToChar(engine::TOraNumber::FromDouble(value), format, nls); }), expected);
    }

    void invalid_number_models_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("two points") << QStringLiteral("9.9.9");
        QTest::newRow("letter") << QStringLiteral("99Q");
        QTest::newRow("MI inside") << QStringLiteral("9MI9");
        QTest::newRow("hex and digits") << QStringLiteral("9XX");
        QTest::newRow("group after point") << QStringLiteral("9.9,9");
    }
    void invalid_number_models()
    {
        QFETCH(QString, format);
        const engine::TNlsSettings nls;
        QCOMPARE(Outcome([&] { return engine::NumberToChar(engine::TOraNumber::FromInt(1), format, nls); }),
                 QStringLiteral("ORA-01481: invalid number format model"));
    }

    void char_to_number_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *tag, const char *t, const char *f, const char *e) {
            QTest::newRow(tag) << QString::fromUtf8(t) << QString::fromUtf8(f) << QString::fromUtf8(e);
        };
        row("currency and groups", "$1,234.50", "$9,999.99", "1234.5");
        row("trailing minus", "12-", "99MI", "-12");
        row("brackets", "<12>", "99PR", "-12");
        row("too many digits", "123", "99", "ORA-01722: invalid number");
        row("letters", "1a", "99", "ORA-01722: invalid number");
        row("hex", "1A", "XX", "26");
        row("no format", " -1.5E2 ", "", "-150");
        row("no format invalid", "1-", "", "ORA-01722: invalid number");
    }
    void char_to_number()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const engine::TNlsSettings nls;
        QCOMPARE(Outcome([&] {
                     return engine::FormatOraNumber(engine::CharToNumber(text, format.isEmpty() ? QString() : format, nls));
                 }),
                 expected);
    }

    void date_to_char_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *f, const char *e) { QTest::newRow(f) << QString::fromUtf8(f) << QString::fromUtf8(e); };
        row("YYYY-MM-DD HH24:MI:SS", "2020-01-05 13:04:09");
        row("DD-MON-YYYY", "05-JAN-2020");
        row("DD-Mon-YY", "05-Jan-20");
        row("dd-mon-rr", "05-jan-20");
        row("MONTH", "JANUARY  ");
        row("FMMonth DD, YYYY", "January 5, 2020");
        row("Day", "Sunday   ");
        row("DY D DDD", "SUN 1 005");
        row("HH:MI AM", "01:04 PM");
        row("HH12 p.m.", "01 p.m.");
        row("SSSSS", "47049");
        row("FF3", "123");
        row("FF", "123456");
        row("J", "2458854");
        row("Q WW IW W", "1 01 01 1");
        row("IYYY CC SYYYY", "2020 21  2020");
        row("YYY YY Y", "020 20 0");
        row("YEAR", "TWENTY TWENTY");
        row("Year", "Twenty Twenty");
        row("DDTH", "05TH");
        row("fmDDth", "5th");
        row("DdSP", "Five");
        row("\"Day\" DD", "Day 05");
        row("YYYY\"年\"MM", "2020年01");
        row("HH24:MI:SSXFF2", "13:04:09.12");
        row("RM", "I   ");
        row("YYYY-QQ", "2020-11");
        row("YYYY-ZZ", "ORA-01821: date format not recognized");
        row("YYYY-MM-DD AM", "2020-01-05 PM");
        row("TZH", "ORA-01821: date format not recognized");
    }
    void date_to_char()
    {
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const engine::TNlsSettings nls;
        QCOMPARE(Outcome([&] { return engine::DateToChar(SampleTimestamp(), format, nls, TOraTypeCode::otTimestamp); }), expected);
    }

    void date_to_char_edges()
    {
        const engine::TNlsSettings nls;
        engine::TOraDateTime d;
        QVERIFY(engine::TOraDateTime::Decode(QStringLiteral("2021-01-01 00:30:00"), d));
        QCOMPARE(engine::DateToChar(d, QStringLiteral("IYYY-IW HH AM D"), nls), QStringLiteral("2020-53 12 AM 6"));
        QVERIFY(engine::TOraDateTime::Decode(QStringLiteral("2020-01-05 13:04:09.000000000 -05:30"), d));
        QCOMPARE(engine::DateToChar(d, QStringLiteral("TZH:TZM TZR"), nls, TOraTypeCode::otTimestampTZ), QStringLiteral("-05:30 -05:30"));
        QCOMPARE(Outcome([&] { return engine::DateToChar(d, QStringLiteral("FF"), nls, TOraTypeCode::otDate); }),
                 QStringLiteral("ORA-01821: date format not recognized"));
        QCOMPARE(engine::DateToChar(d, QString(), nls, TOraTypeCode::otTimestampTZ), QStringLiteral("05-JAN-20 01.04.09.000000 PM -05:30"));
    }

    void char_to_date_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *tag, const char *t, const char *f, const char *e) {
            QTest::newRow(tag) << QString::fromUtf8(t) << QString::fromUtf8(f) << QString::fromUtf8(e);
        };
        row("mon", "05-JAN-2020", "DD-MON-YYYY", "2020-01-05 00:00:00.000000000");
        row("single digits", "5/1/2020", "DD/MM/YYYY", "2020-01-05 00:00:00.000000000");
        row("compact", "20200105", "YYYYMMDD", "2020-01-05 00:00:00.000000000");
        row("other punctuation", "2020/01/05", "YYYY-MM-DD", "2020-01-05 00:00:00.000000000");
        row("month name", "January 5, 2020", "Month DD, YYYY", "2020-01-05 00:00:00.000000000");
        row("lower case mon", "jan 5 2020", "MON DD YYYY", "2020-01-05 00:00:00.000000000");
        row("full name for MON", "05-January-2020", "DD-MON-YYYY", "2020-01-05 00:00:00.000000000");
        row("RR this century", "05-JAN-20", "DD-MON-RR", "2020-01-05 00:00:00.000000000");
        row("RR last century", "05-JAN-99", "DD-MON-RR", "1999-01-05 00:00:00.000000000");
        row("YY current century", "05-JAN-99", "DD-MON-YY", "2099-01-05 00:00:00.000000000");
        row("RR four digits", "05-JAN-1999", "DD-MON-RR", "1999-01-05 00:00:00.000000000");
        row("PM", "2020-01-05 01:30 PM", "YYYY-MM-DD HH:MI AM", "2020-01-05 13:30:00.000000000");
        row("12 AM", "2020-01-05 12:30 AM", "YYYY-MM-DD HH:MI AM", "2020-01-05 00:30:00.000000000");
        row("julian", "2458854", "J", "2020-01-05 00:00:00.000000000");
        row("day of year", "2020 060", "YYYY DDD", "2020-02-29 00:00:00.000000000");
        row("fraction", "2020-01-05 10:11:12.123", "YYYY-MM-DD HH24:MI:SS.FF", "2020-01-05 10:11:12.123000000");
        row("quoted literal", "2020T01", "YYYY\"T\"MM", "2020-01-01 00:00:00.000000000");
        row("short input", "05-JAN-2020", "DD-MON-YYYY HH24:MI:SS", "2020-01-05 00:00:00.000000000");
        row("day name ignored", "Sunday 05-01-2020", "Day DD-MM-YYYY", "2020-01-05 00:00:00.000000000");
        row("timezone offset", "2020-01-05 10:11 -05:30", "YYYY-MM-DD HH24:MI TZH:TZM", "2020-01-05 10:11:00.000000000 -05:30");
        row("timezone region", "2020-01-05 10:11 Europe/Berlin", "YYYY-MM-DD HH24:MI TZR", "2020-01-05 10:11:00.000000000 +01:00");
        row("bad month", "2020-13-05", "YYYY-MM-DD", "ORA-01843: not a valid month");
        row("bad month name", "05-JAX-2020", "DD-MON-YYYY", "ORA-01843: not a valid month");
        row("bad day", "2020-01-32", "YYYY-MM-DD", "ORA-01847: day of month must be between 1 and last day of month");
        row("day for month", "2020-02-30", "YYYY-MM-DD", "ORA-01839: date not valid for month specified");
        row("bad hour", "2020-01-05 25:00", "YYYY-MM-DD HH24:MI", "ORA-01850: hour must be between 0 and 23");
        row("bad hour12", "2020-01-05 13:00", "YYYY-MM-DD HH:MI", "ORA-01849: hour must be between 1 and 12");
        row("bad minute", "2020-01-05 10:61", "YYYY-MM-DD HH24:MI", "ORA-01851: minutes must be between 0 and 59");
        row("bad second", "2020-01-05 10:00:60", "YYYY-MM-DD HH24:MI:SS", "ORA-01852: seconds must be between 0 and 59");
        row("non numeric", "2020-XX-05", "YYYY-MM-DD", "ORA-01858: a non-numeric character was found where a numeric was expected");
        row("literal mismatch", "2020x01", "YYYY\"-\"MM", "ORA-01861: literal does not match format string");
        row("trailing input", "2020-01-05 10", "YYYY-MM-DD", "ORA-01830: date format picture ends before converting entire input string");
        row("year zero", "0000-01-01", "YYYY-MM-DD", "ORA-01841: (full) year must be between -4713 and +9999, and not be 0");
        row("meridian missing", "2020-01-05 10:00 XM", "YYYY-MM-DD HH:MI AM", "ORA-01855: AM/A.M. or PM/P.M. required");
        row("FX exact", "5/1/2020", "FXDD/MM/YYYY", "ORA-01862: the numeric value does not match the length of the format item");
        row("bad model", "2020", "YYYY-BAD", "ORA-01821: date format not recognized");
    }
    void char_to_date()
    {
        QFETCH(QString, text);
        QFETCH(QString, format);
        QFETCH(QString, expected);
        const engine::TNlsSettings nls;
        QCOMPARE(Outcome([&] {
                     const engine::TOraDateTime d = engine::CharToDate(text, format, nls, TOraTypeCode::otTimestampTZ);
                     return d.HasTimeZone ? d.EncodeTimestampTZ() : d.EncodeTimestamp();
                 }),
                 expected);
    }

    void char_to_date_defaults_to_this_month()
    {
        const engine::TNlsSettings nls;
        const engine::TOraDateTime now = engine::TOraDateTime::Now(false);
        const engine::TOraDateTime d = engine::CharToDate(QStringLiteral("10:00"), QStringLiteral("HH24:MI"), nls);
        QCOMPARE(d.Year, now.Year);
        QCOMPARE(d.Month, now.Month);
        QCOMPARE(d.Day, 1);
        QCOMPARE(d.Hour, 10);
        const engine::TOraDateTime s = engine::CharToDate(QStringLiteral("47049"), QStringLiteral("SSSSS"), nls);
        QCOMPARE(s.EncodeDate().mid(11), QStringLiteral("13:04:09"));
    }

    void nls_default_formats_round_trip()
    {
        engine::TNlsSettings nls;
        const engine::TOraDateTime d = SampleTimestamp();
        const QString text = engine::DateToChar(d, QString(), nls, TOraTypeCode::otTimestamp);
        QCOMPARE(text, QStringLiteral("05-JAN-20 01.04.09.123456 PM"));
        QCOMPARE(engine::CharToDate(text, QString(), nls, TOraTypeCode::otTimestamp).EncodeTimestamp(),
                 QStringLiteral("2020-01-05 13:04:09.123456000"));
        QVERIFY(nls.Set(QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral(",.")));
        QCOMPARE(engine::DateToChar(d, QString(), nls, TOraTypeCode::otTimestamp), QStringLiteral("05-JAN-20 01.04.09,123456 PM"));
    }

    void models_are_cached()
    {
        const auto a = engine::TDateFormatModel::Get(QStringLiteral("YYYY-MM-DD"));
        const auto b = engine::TDateFormatModel::Get(QStringLiteral("YYYY-MM-DD"));
        QCOMPARE(a.get(), b.get());
        const auto n1 = engine::TNumberFormatModel::Get(QStringLiteral("999.99"));
        QCOMPARE(n1.get(), engine::TNumberFormatModel::Get(QStringLiteral("999.99")).get());
    }
};

BRENVO_TEST(tst_FormatModels)
#include "tst_FormatModels.moc"
