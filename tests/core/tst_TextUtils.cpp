#include "TestRegistry.h"

#include "core/TextUtils.h"
#include "engine/Engine.h"
#include "language/FormatSQLMgr.h"

#include <QTest>

class tst_TextUtils : public QObject
{
    Q_OBJECT
private slots:
    void split_lines_data();
    void split_lines();
    void format_thousands_data();
    void format_thousands();
    void quote_sql_string_chr_data();
    void quote_sql_string_chr();
    void quoted_sql_string_reads_back_exactly_data();
    void quoted_sql_string_reads_back_exactly();
    void quote_sql_string_nchr_data();
    void quote_sql_string_nchr();
    void nchr_takes_the_case_of_other_words();
    void letter_case_routines_data();
    void letter_case_routines();
    void padding_and_trimming();
    void extract_delimited_field_data();
    void extract_delimited_field();
    void byte_sizes();
    void hex_and_numbers();
    void statement_kind_data();
    void statement_kind();
    void word_positions();
    void table_alias_data();
    void table_alias();
    void string_list_searches();
};

void tst_TextUtils::split_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line") << "abc" << QStringList{"abc"};
    QTest::newRow("LF") << "a\nb" << QStringList{"a", "b"};
    QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
    QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
    QTest::newRow("empty line kept, LF") << "a\n\nb" << QStringList{"a", "", "b"};
    QTest::newRow("empty line kept, CR LF") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
    QTest::newRow("empty line kept, CR") << "a\r\rb" << QStringList{"a", "", "b"};
    QTest::newRow("LF before a later CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
    QTest::newRow("mixed") << "a\r\nb\nc\rd" << QStringList{"a", "b", "c", "d"};
    QTest::newRow("final break adds no line") << "a\n" << QStringList{"a"};
    QTest::newRow("final CR LF adds no line") << "a\r\n" << QStringList{"a"};
    QTest::newRow("only a break") << "\n" << QStringList{""};
    QTest::newRow("leading break") << "\na" << QStringList{"", "a"};
}

void tst_TextUtils::split_lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QStringList got{"kept"};
    SplitLines(text, got);
    QCOMPARE(got, QStringList{"kept"} + lines);
}

void tst_TextUtils::format_thousands_data()
{
    QTest::addColumn<qint64>("value");
    QTest::addColumn<bool>("inKB");
    QTest::addColumn<QString>("text");

    QTest::newRow("small") << qint64(999) << false << "999";
    QTest::newRow("four digits") << qint64(1000) << false << "1,000";
    QTest::newRow("seven digits") << qint64(1234567) << false << "1,234,567";
    QTest::newRow("ten digits") << qint64(1234567890) << false << "1,234,567,890";
    QTest::newRow("thirteen digits") << qint64(1234567890123) << false << "1,234,567,890,123";
    QTest::newRow("KB below 1024") << qint64(1023) << true << "1,023";
    QTest::newRow("KB") << qint64(1536) << true << "1 KB";
    QTest::newRow("KB grouped") << qint64(1024 * 1234567) << true << "1,234,567 KB";
}

void tst_TextUtils::format_thousands()
{
    QFETCH(qint64, value);
    QFETCH(bool, inKB);
    QFETCH(QString, text);
    QCOMPARE(FormatThousands(value, inKB), text);
}

void tst_TextUtils::quote_sql_string_chr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("sql");

    QTest::newRow("empty") << "" << 0 << "''";
    QTest::newRow("plain") << "abc" << 0 << "'abc'";
    QTest::newRow("apostrophe doubled") << "it's" << 0 << "'it''s'";
    QTest::newRow("blanks kept") << "  a  " << 0 << "'  a  '";
    QTest::newRow("accented kept inside") << "caf\u00e9" << 0 << "'caf\u00e9'";
    QTest::newRow("ends above 127") << "a\u20ac" << 0 << "'a\u20ac'";
    QTest::newRow("tab") << "a\tb" << 0 << "'a' || CHR(9) || 'b'";
    QTest::newRow("LF with indent") << "a\nb" << 2 << "'a' || CHR(10) || \r\n  'b'";
    QTest::newRow("CR LF is one line end") << "a\r\nb" << 0 << "'a' || CHR(10) || 'b'";
    QTest::newRow("CR LF with indent") << "a\r\nb" << 2 << "'a' || CHR(10) || \r\n  'b'";
    QTest::newRow("lone CR kept, in the line") << "a\rb" << 2 << "'a' || CHR(13) || 'b'";
    QTest::newRow("CR before CR LF kept") << "a\r\r\nb" << 0 << "'a' || CHR(13) || CHR(10) || 'b'";
    QTest::newRow("LF CR keeps both") << "a\n\rb" << 0 << "'a' || CHR(10) || CHR(13) || 'b'";
    QTest::newRow("ends with control") << "a\n" << 2 << "'a' || CHR(10)";
    QTest::newRow("ends with CR LF CR") << "a\r\n\r" << 0 << "'a' || CHR(10) || CHR(13)";
    QTest::newRow("only controls") << "\t\t" << 0 << "CHR(9) || CHR(9)";
    QTest::newRow("only CR") << "\r" << 0 << "CHR(13)";
}

void tst_TextUtils::quote_sql_string_chr()
{
    QFETCH(QString, text);
    QFETCH(int, indent);
    QFETCH(QString, sql);
    QCOMPARE(QuoteSQLStringChr(text, indent), sql);
}

void tst_TextUtils::quoted_sql_string_reads_back_exactly_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("indent");
    QTest::addColumn<QString>("value"); // what the database gets

    // The program's own text, its lines ended by CR LF as the data layer reads them, goes back
    // to the database with the LF line ends it came from.
    QTest::newRow("CR LF lines") << "begin\r\n  null;\r\nend;" << 4 << "begin\n  null;\nend;";
    QTest::newRow("LF lines") << "begin\n  null;\nend;" << 4 << "begin\n  null;\nend;";
    QTest::newRow("lone CR inside") << "a\rb" << 0 << "a\rb";
    QTest::newRow("CR first and last") << "\rx\r" << 2 << "\rx\r";
    QTest::newRow("CR alone") << "\r" << 0 << "\r";
    QTest::newRow("CR CR LF") << "a\r\r\nb" << 3 << "a\r\nb";
    QTest::newRow("LF CR") << "a\n\rb" << 3 << "a\n\rb";
    QTest::newRow("CR LF CR at the end") << "a\r\n\r" << 0 << "a\n\r";
    QTest::newRow("mixed controls") << QStringLiteral("\t'x'\x01\r\x1b[0m\n\x1f\x7f y ") << 2
                                    << QStringLiteral("\t'x'\x01\r\x1b[0m\n\x1f\x7f y ");
    QTest::newRow("apostrophes around CR") << "it's\r'quoted'\r" << 0 << "it's\r'quoted'\r";
    QTest::newRow("non-ASCII with CR")
        << QStringLiteral("caf\u00e9\r\u20ac\r\n") << 1 << QStringLiteral("caf\u00e9\r\u20ac\n");
    QTest::newRow("script-like lines") << "x\r\n/\r\n;\r--\r\n&v" << 4 << "x\n/\n;\r--\n&v";
}

// The expression selected from the embedded engine gives the text back: every character as it
// was, a CR LF line end as LF.
void tst_TextUtils::quoted_sql_string_reads_back_exactly()
{
    QFETCH(QString, text);
    QFETCH(int, indent);
    QFETCH(QString, value);
    auto session =
        engine::TSession::LogonTrusted(engine::TDatabase::OpenMemory(), QStringLiteral("SYSTEM"));
    const QString expression = QuoteSQLStringChr(text, indent);
    auto stmt =
        session->Prepare(QStringLiteral("select ") + expression + QStringLiteral(" from dual"));
    stmt->Execute();
    QVERIFY(stmt->Next());
    QCOMPARE(stmt->Value(0).toString(), value);
}

void tst_TextUtils::quote_sql_string_nchr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("sql");

    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("percent") << "100%"
                             << "'100' || nchr(37)";
    QTest::newRow("tab after apostrophe") << "it's\t"
                                          << "'it''s' || nchr(9)";
    QTest::newRow("special first") << "&x"
                                   << "nchr(38) || 'x'";
    QTest::newRow("specials in a row") << "a!\"b"
                                       << "'a' || nchr(33) || nchr(34) || 'b'";
    QTest::newRow("latin-1") << "\u00e9"
                             << "nchr(233)";
    QTest::newRow("above 255 inside") << "\u20ac 1"
                                      << "'\u20ac 1'";
}

void tst_TextUtils::quote_sql_string_nchr()
{
    QFETCH(QString, text);
    QFETCH(QString, sql);
    QCOMPARE(QuoteSQLStringNChr(text), sql);
}

void tst_TextUtils::nchr_takes_the_case_of_other_words()
{
    SetCharCaseSettingReader([](TCharCaseSetting s) { return s == ccsOther ? ccUpper : ccLower; });
    const QString sql = QuoteSQLStringNChr("a%");
    SetCharCaseSettingReader(nullptr);
    QCOMPARE(sql, QString("'a' || NCHR(37)"));
}

void tst_TextUtils::letter_case_routines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("initCap");
    QTest::addColumn<QString>("initCapCap");
    QTest::addColumn<QString>("initLowCap");

    QTest::newRow("single") << "x"
                            << "X"
                            << "X"
                            << "x";
    QTest::newRow("leading delimiter") << "_a"
                                       << "_A"
                                       << "_A"
                                       << "_a";
    QTest::newRow("two words") << "HELLO WORLD"
                               << "Hello world"
                               << "HEllo World"
                               << "hEllo world";
    QTest::newRow("my table") << "my table"
                              << "My table"
                              << "MY Table"
                              << "mY table";
    QTest::newRow("package name") << "dbms_output"
                                  << "Dbms_output"
                                  << "DBms_Output"
                                  << "dBms_output";
    QTest::newRow("accents untouched") << "\u00c9T\u00c9"
                                       << "\u00c9t\u00c9"
                                       << "\u00c9T\u00c9"
                                       << "\u00c9T\u00c9";
    QTest::newRow("comma is no delimiter") << "a,b c"
                                           << "A,b c"
                                           << "A,b C"
                                           << "a,b c";
}

void tst_TextUtils::letter_case_routines()
{
    QFETCH(QString, text);
    QFETCH(QString, initCap);
    QFETCH(QString, initCapCap);
    QFETCH(QString, initLowCap);
    QCOMPARE(InitCap(text), initCap);
    QCOMPARE(UpperInitLow(text), initCap);
    QCOMPARE(InitCapCap(text), initCapCap);
    QCOMPARE(InitLowCap(text), initLowCap);
}

void tst_TextUtils::padding_and_trimming()
{
    QCOMPARE(LPad("12345", 3, u'0'), QString("123"));
    QCOMPARE(LPad("7", 3, u'0'), QString("007"));
    QCOMPARE(RPad("7", 3, u'.'), QString("7.."));
    QCOMPARE(LPad("7", 0, u'0'), QString());
    QCOMPARE(TrimRightBlanks("   "), QString());
    QCOMPARE(TrimRightBlanks("ab \t"), QString("ab"));
    QCOMPARE(TrimRightBlanks(QString("a\u3000 ")), QString("a\u3000"));
    QCOMPARE(TrimRightChars(QString("ab\u0100xx"), u"x\u0100"), QString("ab\u0100"));
    QCOMPARE(TrimRightLineBreaks("a \r\n\n"), QString("a "));
    QCOMPARE(RemoveLineBreaks("a\r\nb\nc"), QString("abc"));
    QCOMPARE(KeepChars("a1b2c3", "123"), QString("123"));
    QCOMPARE(DoubleChar("it's 'x'", u'\''), QString("it''s ''x''"));
    QCOMPARE(DoubleChar("", u'\''), QString());
    QCOMPARE(RemoveChars("a-b_c-d", "-_"), QString("abcd"));
    QCOMPARE(RemoveChars(QString("\u00e9t\u00e9"), QString("\u00e9")), QString("t"));
    QCOMPARE(ReplaceChar("a.b.c", u'.', u'_'), QString("a_b_c"));
    QStringList lines{"a\tb", "c"};
    QVERIFY(ExpandTabs(lines, 2));
    QCOMPARE(lines, QStringList({"a  b", "c"}));
    QVERIFY(!ExpandTabs(lines, 2));
    QCOMPARE(MaxStringLength(lines), 4);
    QCOMPARE(MaxStringLength({}), 0);
    QCOMPARE(BoolToText(true), QString("True"));
    QCOMPARE(BoolToInt(false), 0);
}

void tst_TextUtils::extract_delimited_field_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("field");

    QTest::newRow("first") << "a;b" << 1 << "a";
    QTest::newRow("second") << "a;b" << 2 << "b";
    QTest::newRow("one past the end") << "a;b" << 3 << "b";
    QTest::newRow("two past the end") << "a;b" << 4 << "";
    QTest::newRow("zero") << "a;b" << 0 << "";
    QTest::newRow("empty field") << "a;;c" << 2 << "";
    QTest::newRow("trailing delimiter") << "a;" << 2 << "a";
}

void tst_TextUtils::extract_delimited_field()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QFETCH(QString, field);
    QCOMPARE(ExtractDelimitedField(text, u';', index), field);
}

void tst_TextUtils::byte_sizes()
{
    QCOMPARE(FormatByteSize(1572864), QString("1536K"));
    QCOMPARE(FormatByteSize(2097152), QString("2M"));
    QCOMPARE(FormatByteSize(1000), QString("1000"));
    QCOMPARE(FormatByteSize(0), QString("0M"));
    QCOMPARE(FormatByteSizeText("2048"), QString("2K"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, FormatByteSizeText("abc"));
}

void tst_TextUtils::hex_and_numbers()
{
    QCOMPARE(HexToInt("1F"), 31);
    QCOMPARE(HexToInt("ff"), 255);
    QCOMPARE(HexToInt("FFFFFFFF"), -1);
    QVERIFY_THROWS_EXCEPTION(EConvertError, HexToInt("xyz"));
    QVERIFY_THROWS_EXCEPTION(EConvertError, HexToInt(""));
    QVERIFY(IsNumeric("42", false));
    QVERIFY(!IsNumeric("4.5", false));
    QVERIFY(IsNumeric(QLocale::system().toString(4.5), true));
    QVERIFY(!IsNumeric("x", true));
    QCOMPARE(FormatFieldDateTime(QVariant()), QString());
    const QString stamp = FormatFieldDateTime(QDateTime(QDate(2024, 3, 7), QTime(14, 5, 9)));
    QCOMPARE(stamp.left(2), QString("03"));
    QVERIFY(stamp.contains("2024, 14"));
}

void tst_TextUtils::statement_kind_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<bool>("query");
    QTest::addColumn<bool>("block");

    QTest::newRow("empty") << QStringList{} << false << false;
    QTest::newRow("select") << QStringList{"select 1 from dual"} << true << false;
    QTest::newRow("line comment first")
        << QStringList{"-- note", "select 1 from dual"} << true << false;
    QTest::newRow("block comment first")
        << QStringList{"/* a", " b */ WITH x as (select 1)"} << true << false;
    QTest::newRow("indented with tabs") << QStringList{"\t  Select *"} << true << false;
    QTest::newRow("prefix test") << QStringList{"selected"} << true << false;
    QTest::newRow("declare") << QStringList{"declare", "  x number;", "begin null; end;"} << false
                             << true;
    QTest::newRow("begin after comment") << QStringList{"--x", "BEGIN null; END;"} << false << true;
    QTest::newRow("update") << QStringList{"update t set a = 1"} << false << false;
    QTest::newRow("unclosed comment") << QStringList{"/* select"} << false << false;
}

void tst_TextUtils::statement_kind()
{
    QFETCH(QStringList, sql);
    QFETCH(bool, query);
    QFETCH(bool, block);
    QCOMPARE(IsQueryStatement(sql), query);
    QCOMPARE(IsPLSQLBlock(sql), block);
}

void tst_TextUtils::word_positions()
{
    QCOMPARE(FindWordPos("FROM", "SELECT *\nFROM T"), 10);
    QCOMPARE(FindWordPos("SELECT", "SELECT *"), 1);
    QCOMPARE(FindWordPos("T", "SELECT *\nFROM T"), 0);
    QCOMPARE(FindWordPos("X", "a\tX b"), 0);
    // A later pattern further left loses to an earlier pattern.
    QCOMPARE(FindWordPos("A", "b A c\nA\r"), 7);

    QCOMPARE(GetWordAtPos("select SCOTT.EMP from", 10), QString("SCOTT.EMP"));
    QCOMPARE(GetWordAtPos("a=b", 3), QString("b"));
    QCOMPARE(GetWordAtPos("abc", 4), QString("abc"));
    QCOMPARE(GetWordAtPos("", 1), QString());

    QVERIFY(HasNonIdentifierChars("COL-"));
    QVERIFY(!HasNonIdentifierChars("COL_1#"));
    QVERIFY(HasNonIdentifierChars("COL\u00e9"));
}

void tst_TextUtils::table_alias_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("variant");
    QTest::addColumn<QString>("alias");

    QTest::newRow("v0") << "EMPLOYEES" << 0 << "EMP";
    QTest::newRow("v1") << "EMPLOYEES" << 1 << "EMS";
    QTest::newRow("v2") << "EMPLOYEES" << 2 << "EPS";
    QTest::newRow("v3") << "DEPT" << 3 << "DET";
    QTest::newRow("v4") << "DEPT" << 4 << "DPT";
    QTest::newRow("v5") << "EMPLOYEES" << 5 << "EES";
    QTest::newRow("v6") << "EMPLOYEES" << 6 << "ESM";
    QTest::newRow("v7") << "EMPLOYEES" << 7 << "";
    QTest::newRow("v1 no consonant after vowel") << "AAAA" << 1 << "AA";
    QTest::newRow("short v1") << "EMP" << 1 << "EM";
    QTest::newRow("short v2") << "EMP" << 2 << "MP";
    QTest::newRow("short v3") << "EMP" << 3 << "EP";
    QTest::newRow("short other") << " EMP " << 9 << "EMP";
}

void tst_TextUtils::table_alias()
{
    QFETCH(QString, table);
    QFETCH(int, variant);
    QFETCH(QString, alias);
    QCOMPARE(MakeTableAlias(table, variant), alias);
}

void tst_TextUtils::string_list_searches()
{
    const QStringList list{"Alpha one", "beta TWO"};
    QVERIFY(TextContains(list, "two"));
    QVERIFY(!TextContains(list, ""));
    QVERIFY(!TextContains(list, "three"));
    QCOMPARE(IndexOfLineStartingWith(list, "beta"), 1);
    QCOMPARE(IndexOfLineStartingWith(list, "alpha"), -1);
    QCOMPARE(IndexOfLineStartingWith(list, ""), -1);
}

BRENVO_TEST(tst_TextUtils)
#include "tst_TextUtils.moc"
