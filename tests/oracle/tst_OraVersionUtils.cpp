#include "TestRegistry.h"

#include "oracle/OraUtils.h"
#include "oracle/OraVersionUtils.h"

#include <QTest>

Q_DECLARE_METATYPE(TOracleVersion)

class tst_OraVersionUtils : public QObject
{
    Q_OBJECT
private slots:
    void compare_versions_data();
    void compare_versions();
    void version_text_round_trip_data();
    void version_text_round_trip();
    void object_type_from_dictionary_text();
    void data_type_text_data();
    void data_type_text();
    void date_time_literal();
};

void tst_OraVersionUtils::compare_versions_data()
{
    QTest::addColumn<TOracleVersion>("a");
    QTest::addColumn<TOracleVersion>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("23.4 above 12.0") << TOracleVersion{23, 4, 0, 0, 0} << OracleVersion120 << 1;
    QTest::newRow("12.0 equals 12.0.0.0.0") << TOracleVersion{12, 0} << OracleVersion120 << 0;
    QTest::newRow("8.1.7 below 9.0") << TOracleVersion{8, 1, 7} << OracleVersion90 << -1;
    QTest::newRow("19.0 below 21.3") << TOracleVersion{19} << TOracleVersion{21, 3} << -1;
    QTest::newRow("unread below 8.0") << OracleVersionUnknown << OracleVersion80 << -1;
    QTest::newRow("8.1.5 above 8.1") << OracleVersion815 << OracleVersion81 << 1;
    QTest::newRow("10.2.0.5 below 11.0") << TOracleVersion{10, 2, 0, 5} << OracleVersion110 << -1;
}

void tst_OraVersionUtils::compare_versions()
{
    QFETCH(TOracleVersion, a);
    QFETCH(TOracleVersion, b);
    QFETCH(int, expected);
    QCOMPARE(CompareOracleVersion(a, b), expected);
    QCOMPARE(CompareOracleVersion(b, a), -expected);
    QCOMPARE(OracleVersionAtLeast(a, b), expected >= 0);
}

void tst_OraVersionUtils::version_text_round_trip_data()
{
    QTest::addColumn<QString>("serverText");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plain") << "11.2.0.4.0" << "11.2.0.4.0";
    QTest::newRow("banner") << "Release 19.3.0.0.0 - Production" << "19.3.0.0.0";
    QTest::newRow("short") << " 12.1 " << "12.1.0.0.0";
    QTest::newRow("no digits") << "unknown" << "0.0.0.0.0";
    QTest::newRow("empty") << "" << "0.0.0.0.0";
    QTest::newRow("more than five parts") << "1.2.3.4.5.6" << "1.2.3.4.5";
}

void tst_OraVersionUtils::version_text_round_trip()
{
    QFETCH(QString, serverText);
    QFETCH(QString, expected);
    QCOMPARE(OracleVersionToStr(ParseOracleVersion(serverText)), expected);
}

void tst_OraVersionUtils::object_type_from_dictionary_text()
{
    QCOMPARE(StrToOraObjectType("PUBLIC", "SYNONYM"), ootPublicSynonym);
    QCOMPARE(StrToOraObjectType("SCOTT", "SYNONYM"), ootSynonym);
    QCOMPARE(StrToOraObjectType("SCOTT", "JAVA CLASS"), ootUnknown);
    QCOMPARE(StrToOraObjectType("SCOTT", "table"), ootUnknown);
    QCOMPARE(StrToOraObjectType("SCOTT", "PACKAGE BODY"), ootPackageBody);
    QCOMPARE(StrToOraObjectType("SCOTT", "TABLESPACE"), ootTablespace);
    QCOMPARE(OraObjectTypeText(ootMView), QString("MATERIALIZED VIEW"));
    QCOMPARE(OraObjectTypeText(ootUnknown), QString());
}

void tst_OraVersionUtils::data_type_text_data()
{
    QTest::addColumn<QVariantMap>("row");
    QTest::addColumn<QString>("expected");
    const QVariant null;
    QTest::newRow("integer") << QVariantMap{{"TYPE", "NUMBER"}, {"PRECISION", null}, {"SCALE", 0}} << "INTEGER";
    QTest::newRow("number") << QVariantMap{{"TYPE", "NUMBER"}, {"PRECISION", null}, {"SCALE", null}} << "NUMBER";
    QTest::newRow("number(10, 2)") << QVariantMap{{"TYPE", "NUMBER"}, {"PRECISION", 10}, {"SCALE", 2}} << "NUMBER(10, 2)";
    QTest::newRow("float") << QVariantMap{{"TYPE", "FLOAT"}, {"PRECISION", 126}} << "FLOAT(126)";
    QTest::newRow("ref cursor") << QVariantMap{{"TYPE", "REF CURSOR"}} << "SYS_REFCURSOR";
    QTest::newRow("char length 0") << QVariantMap{{"TYPE", "CHAR"}, {"LENGTH", 0}} << "CHAR";
    QTest::newRow("varchar2 char") << QVariantMap{{"TYPE", "VARCHAR2"}, {"LENGTH", 120}, {"CHAR_LENGTH", 30}, {"CHAR_USED", "C"}} << "VARCHAR2(30 CHAR)";
    QTest::newRow("varchar2 byte") << QVariantMap{{"TYPE", "VARCHAR2"}, {"LENGTH", 20}, {"CHAR_USED", "B"}} << "VARCHAR2(20 BYTE)";
    QTest::newRow("nchar no suffix") << QVariantMap{{"TYPE", "NCHAR"}, {"LENGTH", 5}, {"CHAR_USED", "C"}} << "NCHAR(5)";
    QTest::newRow("odd char used") << QVariantMap{{"TYPE", "CHAR"}, {"LENGTH", 3}, {"CHAR_USED", "X"}} << "CHAR(3 X?)";
    QTest::newRow("date") << QVariantMap{{"TYPE", "DATE"}, {"LENGTH", 7}} << "DATE";
    // Sizes as the dictionary gives them, so that the text declares the same column again.
    QTest::newRow("number(*, 2)") << QVariantMap{{"TYPE", "NUMBER"}, {"PRECISION", null}, {"SCALE", 2}} << "NUMBER(*, 2)";
    QTest::newRow("number(*, -2)") << QVariantMap{{"TYPE", "NUMBER"}, {"PRECISION", null}, {"SCALE", -2}} << "NUMBER(*, -2)";
    QTest::newRow("number(4, 0)") << QVariantMap{{"TYPE", "NUMBER"}, {"PRECISION", 4}, {"SCALE", 0}} << "NUMBER(4, 0)";
    QTest::newRow("float, no precision") << QVariantMap{{"TYPE", "FLOAT"}, {"PRECISION", null}} << "FLOAT";
    QTest::newRow("raw(16)") << QVariantMap{{"TYPE", "RAW"}, {"LENGTH", 16}} << "RAW(16)";
    QTest::newRow("raw, argument") << QVariantMap{{"TYPE", "RAW"}, {"LENGTH", null}} << "RAW";
    QTest::newRow("urowid(4000)") << QVariantMap{{"TYPE", "UROWID"}, {"LENGTH", 4000}} << "UROWID(4000)";
    QTest::newRow("timestamp(3)") << QVariantMap{{"TYPE", "TIMESTAMP(3)"}, {"LENGTH", 11}} << "TIMESTAMP(3)";
    QTest::newRow("interval") << QVariantMap{{"TYPE", "INTERVAL DAY(2) TO SECOND(6)"}, {"LENGTH", 11}} << "INTERVAL DAY(2) TO SECOND(6)";
}

void tst_OraVersionUtils::data_type_text()
{
    QFETCH(QVariantMap, row);
    QFETCH(QString, expected);
    const TDataTypeRowReader reader = [&row](const QString &name) -> std::optional<QVariant> {
        if (!row.contains(name)) {
            return std::nullopt;
        }
        return row.value(name);
    };
    QCOMPARE(GetDataTypeText(reader), expected);
}

void tst_OraVersionUtils::date_time_literal()
{
    QCOMPARE(GetDateTimeLiteral(QVariant(), true), QString("null"));
    const QDateTime dt(QDate(2024, 3, 1), QTime(13, 5, 0));
    const QString literal = GetDateTimeLiteral(dt, true);
    QVERIFY2(literal == "TO_TIMESTAMP_TZ('2024-03-01 13:05:00', 'YYYY-MM-DD HH24:MI:SS')", qPrintable(literal));
    QCOMPARE(GetDateTimeLiteral(dt, true, "Europe/Paris"),
             QString("TO_TIMESTAMP_TZ('2024-03-01 13:05:00 Europe/Paris', 'YYYY-MM-DD HH24:MI:SS TZR')"));
}

BRENVO_TEST(tst_OraVersionUtils)
#include "tst_OraVersionUtils.moc"
