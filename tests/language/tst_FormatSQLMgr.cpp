#include "TestRegistry.h"

#include "language/FormatSQLMgr.h"

#include <QTest>

Q_DECLARE_METATYPE(TCharCase)

class tst_FormatSQLMgr : public QObject
{
    Q_OBJECT
private slots:
    void cleanup() { SetCharCaseSettingReader(nullptr); }
    void apply_char_case_data();
    void apply_char_case();
    void keyword_case_cases_each_word_data();
    void keyword_case_cases_each_word();
    void keyword_case_reads_the_setting_at_every_call();
};

void tst_FormatSQLMgr::apply_char_case_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<TCharCase>("charCase");
    QTest::addColumn<QString>("result");

    QTest::newRow("upper") << "drop index" << ccUpper << "DROP INDEX";
    QTest::newRow("lower") << "DROP Index" << ccLower << "drop index";
    QTest::newRow("initcap capitalises the first word only")
        << "delete FROM" << ccInitCap << "Delete from";
    QTest::newRow("accents stay upper") << "caf\u00e9" << ccUpper << "CAF\u00e9";
    QTest::newRow("accents stay lower") << "\u00c9TAT" << ccLower << "\u00c9tat";
    QTest::newRow("none") << "dRoP" << ccNone << "dRoP";
    QTest::newRow("as declared") << "dRoP" << ccAsDeclared << "dRoP";
    QTest::newRow("initcapcap") << "dRoP" << ccInitCapCap << "dRoP";
    QTest::newRow("initlowcap") << "dRoP" << ccInitLowCap << "dRoP";
    QTest::newRow("upperinitlow") << "dRoP" << ccUpperInitLow << "dRoP";
    QTest::newRow("empty") << "" << ccUpper << "";
}

void tst_FormatSQLMgr::apply_char_case()
{
    QFETCH(QString, text);
    QFETCH(TCharCase, charCase);
    QFETCH(QString, result);
    QCOMPARE(ApplyCharCase(text, charCase), result);
}

void tst_FormatSQLMgr::keyword_case_cases_each_word_data()
{
    QTest::addColumn<TCharCase>("charCase");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");

    QTest::newRow("upper keeps separators") << ccUpper << "drop  index\t"
                                            << "DROP  INDEX\t";
    QTest::newRow("initcap per word") << ccInitCap << "create table"
                                      << "Create Table";
    QTest::newRow("lower across lines") << ccLower << "ALTER\r\nTRIGGER "
                                        << "alter\r\ntrigger ";
    QTest::newRow("blanks only") << ccUpper << " \r\n\t "
                                 << " \r\n\t ";
    QTest::newRow("empty") << ccInitCap << ""
                           << "";
    QTest::newRow("quotes are not special") << ccUpper << "\"a b\""
                                            << "\"A B\"";
    QTest::newRow("as declared") << ccAsDeclared << "Drop index"
                                 << "Drop index";
    QTest::newRow("initcapcap") << ccInitCapCap << "Drop index"
                                << "Drop index";
    QTest::newRow("initlowcap") << ccInitLowCap << "Drop index"
                                << "Drop index";
    QTest::newRow("upperinitlow") << ccUpperInitLow << "Drop index"
                                  << "Drop index";
}

void tst_FormatSQLMgr::keyword_case_cases_each_word()
{
    QFETCH(TCharCase, charCase);
    QFETCH(QString, text);
    QFETCH(QString, result);
    SetCharCaseSettingReader(
        [charCase](TCharCaseSetting s) { return s == ccsKeyWord ? charCase : ccNone; });
    QCOMPARE(ApplyKeywordCase(text), result);
}

void tst_FormatSQLMgr::keyword_case_reads_the_setting_at_every_call()
{
    QCOMPARE(ApplyKeywordCase("enable"), QString("ENABLE")); // the default setting
    TCharCase setting = ccLower;
    SetCharCaseSettingReader([&setting](TCharCaseSetting) { return setting; });
    QCOMPARE(ApplyKeywordCase("ENABLE"), QString("enable"));
    setting = ccInitCap;
    QCOMPARE(ApplyKeywordCase("ENABLE"), QString("Enable"));
}

BRENVO_TEST(tst_FormatSQLMgr)
#include "tst_FormatSQLMgr.moc"
