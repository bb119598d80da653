#include "TestRegistry.h"

#include "engine/types/Nls.h"
#include "engine/types/OraDateTime.h"
#include "engine/types/OraError.h"
#include "engine/types/OraNumber.h"
#include "engine/types/OraType.h"
#include "engine/types/OraValue.h"

#include <QTest>

using engine::TOraType;
using C = engine::TOraTypeCode;

Q_DECLARE_METATYPE(engine::TOraType)

namespace {

template <typename F>
QString Outcome(F f)
{
    try {
        return f();
    } catch (const engine::EOraError &e) {
        return e.Text();
    }
}

} // namespace

class tst_OraTypes : public QObject {
    Q_OBJECT
private slots:
    void type_descriptions_data()
    {
        QTest::addColumn<engine::TOraType>("type");
        QTest::addColumn<QString>("declaration");
        QTest::addColumn<QString>("dataType");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("sqlite");
        auto row = [](const char *tag, const TOraType &t, const char *decl, const char *dt, int code, const char *sqlite) {
            QTest::newRow(tag) << t << QString::fromUtf8(decl) << QString::fromUtf8(dt) << code << QString::fromUtf8(sqlite);
        };
        row("varchar2 char", TOraType::Varchar2(30, true), "VARCHAR2(30 CHAR)", "VARCHAR2", 1, "TEXT");
        row("varchar2 byte", TOraType::Varchar2(30), "VARCHAR2(30)", "VARCHAR2", 1, "TEXT");
        row("nvarchar2", TOraType::NVarchar2(10), "NVARCHAR2(10)", "NVARCHAR2", 1, "TEXT");
        row("char", TOraType::Char(1), "CHAR(1)", "CHAR", 96, "TEXT");
        row("nchar", TOraType::NChar(5), "NCHAR(5)", "NCHAR", 96, "TEXT");
        row("number", TOraType::Number(), "NUMBER", "NUMBER", 2, "NUMERIC");
        row("number p,s", TOraType::Number(10, 2), "NUMBER(10,2)", "NUMBER", 2, "NUMERIC");
        row("number star", TOraType::Number(-1, 2), "NUMBER(*,2)", "NUMBER", 2, "NUMERIC");
        row("integer", TOraType::Integer(), "NUMBER(38)", "NUMBER", 2, "NUMERIC");
        row("float", TOraType::Float(), "FLOAT(126)", "FLOAT", 2, "NUMERIC");
        row("binary_double", TOraType::Simple(C::otBinaryDouble), "BINARY_DOUBLE", "BINARY_DOUBLE", 101, "NUMERIC");
        row("date", TOraType::Simple(C::otDate), "DATE", "DATE", 12, "TEXT");
        row("timestamp", TOraType::Timestamp(3), "TIMESTAMP(3)", "TIMESTAMP(3)", 180, "TEXT");
        row("timestamp tz", TOraType::TimestampTZ(), "TIMESTAMP(6) WITH TIME ZONE", "TIMESTAMP(6) WITH TIME ZONE", 181, "TEXT");
        row("timestamp ltz", TOraType::TimestampLTZ(), "TIMESTAMP(6) WITH LOCAL TIME ZONE", "TIMESTAMP(6) WITH LOCAL TIME ZONE", 231, "TEXT");
        row("interval ym", TOraType::IntervalYM(), "INTERVAL YEAR(2) TO MONTH", "INTERVAL YEAR(2) TO MONTH", 182, "TEXT");
        row("interval ds", TOraType::IntervalDS(3, 0), "INTERVAL DAY(3) TO SECOND(0)", "INTERVAL DAY(3) TO SECOND(0)", 183, "TEXT");
        row("raw", TOraType::Raw(16), "RAW(16)", "RAW", 23, "BLOB");
        row("long raw", TOraType::Simple(C::otLongRaw), "LONG RAW", "LONG RAW", 24, "BLOB");
        row("clob", TOraType::Simple(C::otClob), "CLOB", "CLOB", 112, "TEXT");
        row("blob", TOraType::Simple(C::otBlob), "BLOB", "BLOB", 113, "BLOB");
        row("rowid", TOraType::Simple(C::otRowid), "ROWID", "ROWID", 69, "TEXT");
        row("urowid", TOraType::Simple(C::otUrowid), "UROWID", "UROWID", 208, "TEXT");
        row("xmltype", TOraType::Simple(C::otXmlType), "XMLTYPE", "XMLTYPE", 58, "TEXT");
        row("boolean", TOraType::Simple(C::otBoolean), "BOOLEAN", "BOOLEAN", 252, "INTEGER");
    }
    void type_descriptions()
    {
        QFETCH(engine::TOraType, type);
        QFETCH(QString, declaration);
        QFETCH(QString, dataType);
        QFETCH(int, code);
        QFETCH(QString, sqlite);
        QCOMPARE(type.DeclarationText(), declaration);
        QCOMPARE(type.DataTypeName(), dataType);
        QCOMPARE(type.OracleTypeCode(), code);
        QCOMPARE(type.SqliteDeclaration(), sqlite);
    }

    void types_from_sql_names()
    {
        TOraType t;
        QVERIFY(TOraType::FromName(QStringLiteral("timestamp  with local time zone"), 3, -1, false, t));
        QCOMPARE(t, TOraType::TimestampLTZ(3));
        QVERIFY(TOraType::FromName(QStringLiteral("INTEGER"), -1, -1, false, t));
        QCOMPARE(t.DeclarationText(), QStringLiteral("NUMBER(38)"));
        QVERIFY(TOraType::FromName(QStringLiteral("NUMBER"), 5, -1, false, t));
        QCOMPARE(t.DeclarationText(), QStringLiteral("NUMBER(5)"));
        QVERIFY(TOraType::FromName(QStringLiteral("INTERVAL DAY TO SECOND"), -1, 3, false, t));
        QCOMPARE(t.DeclarationText(), QStringLiteral("INTERVAL DAY(2) TO SECOND(3)"));
        QVERIFY(TOraType::FromName(QStringLiteral("VARCHAR2"), 30, -1, true, t));
        QCOMPARE(t.DataLength(), 120);
        QCOMPARE(t.CharLength(), 30);
        QVERIFY(!TOraType::FromName(QStringLiteral("WIDGET"), -1, -1, false, t));
    }

    void number_text_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("oracle");
        QTest::addColumn<QString>("display");
        QTest::newRow("0.3") << 0.3 << ".3" << "0.3";
        QTest::newRow("0.1+0.2") << (0.1 + 0.2) << ".3" << "0.3";
        QTest::newRow("-0.5") << -0.5 << "-.5" << "-0.5";
        QTest::newRow("100") << 100.0 << "100" << "100";
        QTest::newRow("1/3") << (1.0 / 3.0) << ".333333333333333" << "0.333333333333333";
        QTest::newRow("2/3") << (2.0 / 3.0) << ".666666666666667" << "0.666666666666667";
        QTest::newRow("1e20") << 1e20 << "100000000000000000000" << "100000000000000000000";
        QTest::newRow("1.5e-7") << 1.5e-7 << ".00000015" << "0.00000015";
        QTest::newRow("1e100") << 1e100 << "1.0E+100" << "1.0E+100";
        QTest::newRow("1234.5678") << 1234.5678 << "1234.5678" << "1234.5678";
    }
    void number_text()
    {
        QFETCH(double, value);
        QFETCH(QString, oracle);
        QFETCH(QString, display);
        const engine::TOraNumber n = engine::TOraNumber::FromDouble(value);
        QCOMPARE(engine::FormatOraNumber(n), oracle);
        QCOMPARE(engine::FormatNumberForDisplay(n), display);
    }

    void integers_stay_exact()
    {
        const engine::TOraNumber n = engine::ParseOraNumber(QStringLiteral("999999999999999999"));
        QVERIFY(n.IsInt);
        QCOMPARE(engine::FormatOraNumber(n), QStringLiteral("999999999999999999"));
        QVERIFY(!engine::ParseOraNumber(QStringLiteral("9999999999999999999")).IsInt);
        QVERIFY(engine::ParseOraNumber(QStringLiteral("1.5e3")).IsInt);
        QVERIFY(engine::TOraNumber::FromDouble(12.0).IsInt);
    }

    void number_parsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        auto row = [](const char *t, const char *e) { QTest::newRow(t) << QString::fromUtf8(t) << QString::fromUtf8(e); };
        row("  12 ", "12");
        row("+3", "3");
        row("-.5", "-.5");
        row("5.", "5");
        row("0001", "1");
        row("1e3", "1000");
        row("2.5E-1", ".25");
        row("-", "ORA-01722: invalid number");
        row("1,5", "ORA-01722: invalid number");
        row("1 2", "ORA-01722: invalid number");
        row("e5", "ORA-01722: invalid number");
        row("1e", "ORA-01722: invalid number");
        row("", "ORA-01722: invalid number");
    }
    void number_parsing()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(Outcome([&] { return engine::FormatOraNumber(engine::ParseOraNumber(text)); }), expected);
    }

    void number_rounding_and_precision_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("precision");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("half away from zero") << 2.5 << -1 << 0 << "3";
        QTest::newRow("negative half") << -2.5 << -1 << 0 << "-3";
        QTest::newRow("decimal half") << 1.005 << 10 << 2 << "1.01";
        QTest::newRow("fits") << 123.456 << 5 << 2 << "123.46";
        QTest::newRow("rounds over") << 99.995 << 4 << 2 << "ORA-01438: value larger than specified precision allowed for this column";
        QTest::newRow("negative scale") << 12345.0 << 5 << -2 << "12300";
        QTest::newRow("scale above precision") << 0.001234 << 2 << 4 << ".0012";
        QTest::newRow("scale above precision overflow") << 0.1 << 2 << 3 << "ORA-01438: value larger than specified precision allowed for this column";
        QTest::newRow("unconstrained") << 1.23456789 << -1 << -1 << "1.23456789";
    }
    void number_rounding_and_precision()
    {
        QFETCH(double, value);
        QFETCH(int, precision);
        QFETCH(int, scale);
        QFETCH(QString, expected);
        QCOMPARE(Outcome([&] {
                     return engine::FormatOraNumber(engine::CoerceToNumberType(engine::TOraNumber::FromDouble(value), precision, scale));
                 }),
                 expected);
    }

    void datetime_encodings()
    {
        engine::TOraDateTime d;
        QVERIFY(engine::TOraDateTime::Decode(QStringLiteral("2020-02-29 23:59:58"), d));
        QCOMPARE(d.EncodeDate(), QStringLiteral("2020-02-29 23:59:58"));
        QCOMPARE(d.EncodeTimestamp(), QStringLiteral("2020-02-29 23:59:58.000000000"));
        QVERIFY(engine::TOraDateTime::Decode(QStringLiteral("2020-01-01 00:00:00.5 -05:30"), d));
        QCOMPARE(d.TzMinutes, -330);
        QCOMPARE(d.Nanos, 500000000);
        QCOMPARE(d.EncodeTimestampTZ(), QStringLiteral("2020-01-01 00:00:00.500000000 -05:30"));
        QCOMPARE(d.ToUtc().EncodeTimestamp(), QStringLiteral("2020-01-01 05:30:00.500000000"));
        QCOMPARE(d.Encode(C::otTimestampLTZ), QStringLiteral("2020-01-01 05:30:00.500000000"));
        QVERIFY(engine::TOraDateTime::Decode(QStringLiteral("0001-01-01"), d));
        QVERIFY(!engine::TOraDateTime::Decode(QStringLiteral("2020-13-01 00:00:00"), d));
        QVERIFY(!engine::TOraDateTime::Decode(QStringLiteral("2021-02-29 00:00:00"), d));
        QVERIFY(!engine::TOraDateTime::Decode(QStringLiteral("05-JAN-20"), d));
        QVERIFY(!engine::TOraDateTime::Decode(QStringLiteral("2020-01-01 00:00:00 junk"), d));
    }

    void datetime_arithmetic()
    {
        engine::TOraDateTime d;
        QVERIFY(engine::TOraDateTime::Decode(QStringLiteral("2020-01-31 10:00:00"), d));
        QCOMPARE(d.AddMonths(1).EncodeDate(), QStringLiteral("2020-02-29 10:00:00"));
        QCOMPARE(d.AddMonths(-2).EncodeDate(), QStringLiteral("2019-11-30 10:00:00"));
        QCOMPARE(d.AddDays(1.5).EncodeDate(), QStringLiteral("2020-02-01 22:00:00"));
        QCOMPARE(d.DayOfWeek(), 6);
        QCOMPARE(d.DayOfYear(), 31);
        QCOMPARE(engine::TOraDateTime::FromEpochSeconds(-1).EncodeDate(), QStringLiteral("1969-12-31 23:59:59"));
        QCOMPARE(engine::TOraDateTime::FromDayNumber(d.DayNumber()).EncodeDate(), QStringLiteral("2020-01-31 00:00:00"));
    }

    void intervals()
    {
        const engine::TOraIntervalDS ds = engine::TOraIntervalDS::FromNanos(-1, 3600LL * 1000000000LL);
        QCOMPARE(ds.Encode(), QStringLiteral("-000000000 23:00:00.000000000"));
        QCOMPARE(ds.ToOracleText(2, 6), QStringLiteral("-00 23:00:00.000000"));
        engine::TOraIntervalDS back;
        QVERIFY(engine::TOraIntervalDS::Decode(ds.Encode(), back));
        QCOMPARE(back.Encode(), ds.Encode());
        QCOMPARE(engine::ParseDSInterval(QStringLiteral("+01 02:03:04.5")).ToOracleText(2, 1), QStringLiteral("+01 02:03:04.5"));
        QCOMPARE(engine::ParseDSInterval(QStringLiteral("PT90M")).ToOracleText(2, 0), QStringLiteral("+00 01:30:00"));
        QCOMPARE(Outcome([] { return engine::ParseDSInterval(QStringLiteral("1 25:00:00")).Encode(); }),
                 QStringLiteral("ORA-01850: hour must be between 0 and 23"));
        engine::TOraIntervalYM ym;
        ym.Months = -14;
        QCOMPARE(ym.Encode(), QStringLiteral("-000000001-02"));
        QCOMPARE(ym.ToOracleText(), QStringLiteral("-01-02"));
        QCOMPARE(engine::ParseYMInterval(QStringLiteral("P2Y3M")).Months, qint64(27));
        QCOMPARE(Outcome([] { return engine::ParseYMInterval(QStringLiteral("1-13")).Encode(); }), QStringLiteral("ORA-01843: not a valid month"));
    }

    void nls_settings()
    {
        engine::TNlsSettings nls;
        QCOMPARE(nls.Get(QStringLiteral("nls_date_format")), QStringLiteral("DD-MON-RR"));
        QVERIFY(nls.Set(QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("'YYYY-MM-DD HH24:MI:SS'")));
        QCOMPARE(nls.DateFormat, QStringLiteral("YYYY-MM-DD HH24:MI:SS"));
        QVERIFY(nls.Set(QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral("',.'")));
        QCOMPARE(nls.DecimalChar(), QLatin1Char(','));
        QCOMPARE(nls.GroupChar(), QLatin1Char('.'));
        QString error;
        QVERIFY(!nls.Set(QStringLiteral("NLS_NUMERIC_CHARACTERS"), QStringLiteral("'..'"), &error));
        QVERIFY(error.startsWith(QLatin1String("ORA-12705")));
        QVERIFY(!nls.Set(QStringLiteral("NLS_BOGUS"), QStringLiteral("1"), &error));
        QCOMPARE(error, QStringLiteral("ORA-02248: invalid option for ALTER SESSION"));
        QVERIFY(nls.Set(QStringLiteral("TIME_ZONE"), QStringLiteral("'-3:00'")));
        QCOMPARE(nls.SessionTimeZoneName(), QStringLiteral("-03:00"));
        QCOMPARE(nls.TimeZoneOffsetMinutes(0), -180);
        QVERIFY(nls.Set(QStringLiteral("TIME_ZONE"), QStringLiteral("'Europe/Berlin'")));
        QCOMPARE(nls.SessionTimeZoneName(), QStringLiteral("Europe/Berlin"));
        QCOMPARE(nls.TimeZoneOffsetMinutes(1593561600), 120); // 2020-07-01, summer time
        QVERIFY(!nls.Set(QStringLiteral("TIME_ZONE"), QStringLiteral("'Nowhere/Land'"), &error));
        QCOMPARE(error, QStringLiteral("ORA-01882: timezone region not found"));
        const auto params = nls.Parameters();
        QCOMPARE(params.first().first, QStringLiteral("NLS_LANGUAGE"));
        QVERIFY(params.contains(qMakePair(QStringLiteral("NLS_DATE_FORMAT"), QStringLiteral("YYYY-MM-DD HH24:MI:SS"))));
    }

    void values_for_storage_and_display()
    {
        const engine::TNlsSettings nls;
        const QString col = QStringLiteral("\"T\".\"C\"");
        QCOMPARE(engine::CoerceForStore(QVariant(QStringLiteral("12.5")), TOraType::Number(4, 0), col, nls), QVariant(qlonglong(13)));
        QCOMPARE(engine::CoerceForStore(QVariant(0.25), TOraType::Number(), col, nls), QVariant(0.25));
        QCOMPARE(engine::CoerceForStore(QVariant(QString()), TOraType::Varchar2(5), col, nls), QVariant());
        QCOMPARE(engine::CoerceForStore(QVariant(QStringLiteral("05-JAN-20")), TOraType::Timestamp(0), col, nls),
                 QVariant(QStringLiteral("2020-01-05 00:00:00.000000000")));
        QCOMPARE(Outcome([&] { return engine::CoerceForStore(QVariant(QStringLiteral("abcdef")), TOraType::Char(3, true), col, nls).toString(); }),
                 QStringLiteral("ORA-12899: value too large for column \"T\".\"C\" (actual: 6, maximum: 3)"));
        QCOMPARE(engine::DisplayText(QVariant(0.5), TOraType::Number()), QStringLiteral("0.5"));
        QCOMPARE(engine::DisplayText(QVariant(QStringLiteral("2020-01-05 10:00:00.123456789")), TOraType::Timestamp(3)),
                 QStringLiteral("2020-01-05 10:00:00.123"));
        QCOMPARE(engine::DisplayText(QVariant(QStringLiteral("+000000001 02:00:00.000000000")), TOraType::IntervalDS(2, 0)),
                 QStringLiteral("+01 02:00:00"));
        QCOMPARE(engine::DisplayText(QVariant(QByteArray("\x01\xab", 2)), TOraType::Raw(2)), QStringLiteral("01AB"));
        QCOMPARE(engine::DisplayText(QVariant(), TOraType::Number()), QString());
        QCOMPARE(engine::OracleText(QVariant(QStringLiteral("2020-01-05 10:00:00")), TOraType::Simple(C::otDate), nls), QStringLiteral("05-JAN-20"));
        QCOMPARE(engine::OracleText(QVariant(0.5), TOraType::Number(), nls), QStringLiteral(".5"));
    }
};

BRENVO_TEST(tst_OraTypes)
#include "tst_OraTypes.moc"
