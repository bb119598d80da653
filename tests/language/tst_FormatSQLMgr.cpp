#include "TestRegistry.h"

#include "LanguageTestUtil.h"
#include "language/FormatSQLMgr.h"
#include "language/SQLContextParser.h"
#include "language/SQLFormatLoader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// The SQL and PL/SQL files the formatter is tried on.
QStringList FormatterSampleFiles()
{
    QStringList files = LanguageDataFiles();
    QDir dir(TestDataPath(QStringLiteral("/formatter")));
    for (const QString &name : dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name)) {
        files << dir.filePath(name);
    }
    return files;
}

// What formatting may not change: every token but blanks and line ends, literals, quoted names
// and comments exactly, other words without letter case, multi-word keywords word by word.
QStringList MeaningOf(const QString &text, bool withComments = true)
{
    TSQLContextParser parser;
    parser.StartParser(text);
    QStringList words;
    for (TTokenType kind = parser.Next(); kind != ttNull; kind = parser.Next()) {
        const QString t = parser.TokenText(kind);
        if (kind == ttSpace || kind == ttNewLine) {
            continue;
        }
        if (kind >= ttComment && kind <= ttCommentL) {
            if (withComments) {
                words << t.trimmed();
            }
        } else if (kind == ttString) {
            words << t;
        } else {
            for (const QString &w : t.simplified().split(u' ', Qt::SkipEmptyParts)) {
                words << w.toUpper();
            }
        }
    }
    return words;
}

QString Format(TFormatSQLManager &m, const QString &text)
{
    m.SetSQL(text);
    m.FormatSQL();
    return m.SQL();
}

QString Strip(TFormatSQLManager &m, const QString &text)
{
    m.SetSQL(text);
    return m.StripCommentSQL();
}

} // namespace

Q_DECLARE_METATYPE(TCharCase)

class tst_FormatSQLMgr : public QObject
{
    Q_OBJECT
    void samples_data();
private slots:
    void cleanup() { SetCharCaseSettingReader(nullptr); }
    void apply_char_case_data();
    void apply_char_case();
    void keyword_case_cases_each_word_data();
    void keyword_case_cases_each_word();
    void keyword_case_reads_the_setting_at_every_call();

    void formatting_keeps_the_meaning_of_real_code_data() { samples_data(); }
    void formatting_keeps_the_meaning_of_real_code();
    void formatting_twice_changes_nothing_without_comments_data() { samples_data(); }
    void formatting_twice_changes_nothing_without_comments();
    void merge_joins_a_statement_into_one_line();
    void merge_keeps_a_line_comment_from_swallowing_code();
    void strip_removes_comments_and_nothing_else_data() { samples_data(); }
    void strip_removes_comments_and_nothing_else();
    void strip_removes_a_comment_line_with_its_line_break();
    void empty_text_gives_empty_results();
    void unformatted_region_is_left_as_written();
    void client_commands_and_regions_keep_their_blanks_data();
    void client_commands_and_regions_keep_their_blanks();
    void text_being_typed_comes_back_unchanged_data();
    void text_being_typed_comes_back_unchanged();
    void letter_case_follows_the_settings();
    void variables_keep_their_declared_spelling();
    void order_by_is_one_node_or_two();
    void line_breaks_are_line_feeds();
    void node_file_round_trips();
    void node_file_errors();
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

void tst_FormatSQLMgr::samples_data()
{
    QTest::addColumn<QString>("file");
    for (const QString &file : FormatterSampleFiles()) {
        QTest::newRow(qPrintable(QFileInfo(file).fileName())) << file;
    }
}

void tst_FormatSQLMgr::formatting_keeps_the_meaning_of_real_code()
{
    QFETCH(QString, file);
    const QString text = ReadLanguageDataFile(file);
    QVERIFY(!text.isEmpty());
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    const QString formatted = Format(m, text);
    QVERIFY2(formatted != text, "the sample was handed back unformatted");
    QCOMPARE(MeaningOf(formatted), MeaningOf(text));
    // comments stay byte for byte, their line ends too; every other line end is a line feed
    QVERIFY(!Strip(m, formatted).contains(u'\r'));
}

void tst_FormatSQLMgr::formatting_twice_changes_nothing_without_comments()
{
    QFETCH(QString, file);
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    const QString plain = Strip(m, ReadLanguageDataFile(file));
    const QString once = Format(m, plain);
    QVERIFY(once != plain);
    const QString twice = Format(m, once);
    if (twice != once) {
        int i = 0;
        while (i < once.size() && i < twice.size() && once[i] == twice[i]) {
            ++i;
        }
        QFAIL(qPrintable("first difference: [" + once.mid(i - 80, 160) + "] became [" +
                         twice.mid(i - 80, 160) + "]"));
    }
}

void tst_FormatSQLMgr::merge_joins_a_statement_into_one_line()
{
    TFormatSQLManager m;
    m.SetSQL("select a,\n       b\n  from t\n order   by a");
    const QString merged = m.MergeSQL();
    QCOMPARE(merged.trimmed(), QString("select a, b from t order by a"));
    QCOMPARE(m.SQL(), merged);
}

void tst_FormatSQLMgr::merge_keeps_a_line_comment_from_swallowing_code()
{
    TFormatSQLManager m;
    m.SetSQL("select a -- the key\n  from t");
    const QString merged = m.MergeSQL();
    QVERIFY(merged.contains("-- the key\n"));
    QCOMPARE(MeaningOf(merged), MeaningOf("select a -- the key\n  from t"));
}

void tst_FormatSQLMgr::strip_removes_comments_and_nothing_else()
{
    QFETCH(QString, file);
    TFormatSQLManager m;
    const QString text = ReadLanguageDataFile(file);
    const QString stripped = Strip(m, text);
    QCOMPARE(MeaningOf(stripped), MeaningOf(text, false));
    QCOMPARE(MeaningOf(stripped, false), MeaningOf(stripped));
}

void tst_FormatSQLMgr::strip_removes_a_comment_line_with_its_line_break()
{
    TFormatSQLManager m;
    QCOMPARE(Strip(m, "select a\n-- whole line\n  from t"), QString("select a\n  from t"));
    QCOMPARE(Strip(m, "select a -- behind code\nfrom t"), QString("select a\nfrom t"));
    QCOMPARE(Strip(m, "select a/* x */from t"), QString("select a from t"));
}

void tst_FormatSQLMgr::empty_text_gives_empty_results()
{
    TFormatSQLManager m;
    QCOMPARE(Format(m, QString()), QString());
    m.SetSQL(QString());
    QCOMPARE(m.MergeSQL(), QString());
    QCOMPARE(Strip(m, QString()), QString());
}

void tst_FormatSQLMgr::unformatted_region_is_left_as_written()
{
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    const QString region = "/*F-*/\nselect   A ,b\n\tfrom    T /*F+*/";
    const QString result = Format(m, "select x from y;\n" + region + "\nselect z from w");
    QVERIFY2(result.contains("\n" + region), qPrintable(result));
    QVERIFY(result.startsWith("SELECT"));
    QVERIFY(result.endsWith("w"));
}

void tst_FormatSQLMgr::client_commands_and_regions_keep_their_blanks_data()
{
    // Blank runs and line breaks written as read: those of the lines of script client commands
    // and of unformatted regions, and the one right before a region; every other one is replaced.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("line breaks before a command become line feeds")
        << "select a from t;\r\n\r\nset serveroutput on\r\nselect b from u"
        << "SELECT \n a \nFROM \n t;\n\nset serveroutput on\n\nSELECT \n b \nFROM \n u";
    QTest::newRow("a line command comment keeps its line")
        << "select a from t;\r\n  prompt hello   there\r\nselect b from u"
        << "SELECT \n a \nFROM \n t;\nprompt hello   there\nSELECT \n b \nFROM \n u";
    QTest::newRow("script call and a command at the end")
        << "select a from t;\n@script.sql arg\n\n  select b from u;\nexec p(1)"
        << "SELECT \n a \nFROM \n t;\n@script.sql arg\n\nSELECT \n b \nFROM \n u;\nexec p(1)";
    QTest::newRow("only the blank run right before a region is kept")
        << "select a from t \n  \t/*F-*/  select   B\r\n from T\r\n/*F+*/  where c=1"
        << "SELECT \n a \nFROM \n t   \t/*F-*/  select   B\r\n from T\r\n/*F+*/\n"
           "         WHERE \n          c = 1";
    QTest::newRow("a command inside a region ends its line with a line feed")
        << "select a from t;/*F-*/\n\tselect   B from T;\r\n  set   echo on\r\n  /*F+*/\n"
           "select c from v"
        << "SELECT \n a \nFROM \n t ;/*F-*/\n\tselect   B from T;\r\n  set   echo on\n  /*F+*/\n"
           "SELECT \n c \nFROM \n v";
}

void tst_FormatSQLMgr::client_commands_and_regions_keep_their_blanks()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    QCOMPARE(Format(m, text), result);
}

void tst_FormatSQLMgr::text_being_typed_comes_back_unchanged_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("open literal") << "select 'abc from dual";
    QTest::newRow("open quoted name") << "select \"abc from dual";
    QTest::newRow("open comment") << "select a /* note";
    QTest::newRow("open parenthesis") << "select count(a from t";
    QTest::newRow("stray closing parenthesis") << "select a) from t";
    QTest::newRow("not sql") << "Dear team, the build is \x01 broken!";
    QTest::newRow("lone keywords") << "end end end loop if";
    QTest::newRow("half a block") << "begin\n  if x then\n    y := (";
}

void tst_FormatSQLMgr::text_being_typed_comes_back_unchanged()
{
    QFETCH(QString, text);
    TFormatSQLManager m;
    const QString result = Format(m, text);
    QCOMPARE(MeaningOf(result), MeaningOf(text));
    // every prefix of the text, as the user types it, is handled without a crash
    for (int i = 0; i <= text.size(); ++i) {
        const QString part = text.left(i);
        QCOMPARE(MeaningOf(Format(m, part)), MeaningOf(part));
    }
}

void tst_FormatSQLMgr::letter_case_follows_the_settings()
{
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    // every line but the last ends in the blank written behind its last token
    QCOMPARE(Format(m, "select EMP.Name from Emp"), QString("SELECT \n emp.name \nFROM \n emp"));
    m.Case_Key = ccLower;
    m.Case_Other = ccUpper;
    QCOMPARE(Format(m, "select EMP.Name from Emp"), QString("select \n EMP.NAME \nfrom \n EMP"));
    m.Case_Key = ccInitCap;
    m.Case_Other = ccNone;
    QCOMPARE(Format(m, "SELECT EMP.Name FROM Emp"), QString("Select \n EMP.Name \nFrom \n Emp"));
    // literals and quoted names keep their letters
    m.Case_Other = ccLower;
    QCOMPARE(Format(m, "select 'ABC', \"Col\" from T"),
             QString("Select \n 'ABC' \n,\"Col\" \nFrom \n t"));
}

void tst_FormatSQLMgr::variables_keep_their_declared_spelling()
{
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    const QString result =
        Format(m, "declare\n vCount number;\nbegin\n VCOUNT := 1;\n vcount := vCOUNT + 1;\nend;");
    QCOMPARE(result.count("vCount"), 4);
    m.Case_Variable = ccUpper;
    QVERIFY(Format(m, "declare\n vCount number;\nbegin\n null;\nend;").contains("VCOUNT"));
}

void tst_FormatSQLMgr::order_by_is_one_node_or_two()
{
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    Format(m, "select a from t order\n by a");
    const auto tokens = [&m]() {
        QStringList list;
        for (int i = 0; i < m.LastFormatList()->Count(); ++i) {
            const TFormatNode *n = m.LastFormatList()->Node(i);
            if (n->TokenType != ttSpace && n->TokenType != ttNewLine) {
                list << n->Token;
            }
        }
        return list;
    };
    QVERIFY(tokens().contains("ORDER BY"));
    m.BreakOrderGroupBy = true;
    Format(m, "select a from t order by a");
    QVERIFY(!tokens().contains("ORDER BY"));
    QVERIFY(tokens().contains("ORDER"));
    QVERIFY(tokens().contains("BY"));
}

void tst_FormatSQLMgr::line_breaks_are_line_feeds()
{
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    const QString result = Format(m, "begin\r\n  x := 1;\r\nend;\r\n");
    QVERIFY(!result.contains(u'\r'));
    QCOMPARE(result, QString("BEGIN\n x := 1;\nEND;\n"));
}

void tst_FormatSQLMgr::node_file_round_trips()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    TFormatSQLManager m;
    m.UseOwnSettings = true;
    Format(m, "select a,  b\r\n  from t -- note\nwhere x = 'it''s'");
    TFormatList *list = m.LastFormatList();
    QVERIFY(list != nullptr && list->Count() > 5);
    list->FormatType = "sql";
    list->Description = "sample <&>";
    list->Node(0)->Prefix = "  \r\n";
    const QString file = dir.filePath("nodes.xml");
    m.Loader()->SaveToFile(file, *list);
    const std::unique_ptr<TFormatList> loaded = m.Loader()->LoadFromFile(file);
    QCOMPARE(loaded->FormatType, QString("sql"));
    QCOMPARE(loaded->Description, QString("sample <&>"));
    QCOMPARE(loaded->Count(), list->Count());
    for (int i = 0; i < list->Count(); ++i) {
        const TFormatNode *a = list->Node(i);
        const TFormatNode *b = loaded->Node(i);
        QCOMPARE(b->Token, a->Token);
        QCOMPARE(int(b->TokenType), int(a->TokenType));
        QCOMPARE(int(b->SQLElementType), int(a->SQLElementType));
        QCOMPARE(b->Prefix, a->Prefix);
        QCOMPARE(b->Postfix, a->Postfix);
    }
    QFile raw(file);
    QVERIFY(raw.open(QIODevice::ReadOnly));
    const QByteArray xml = raw.readAll();
    QVERIFY(xml.contains("<prefix>#32#32#13#10</prefix>"));
    QVERIFY(!xml.contains("LastUpdated"));
    QCOMPARE(m.Loader()->LoadFromFile(dir.filePath("missing.xml"))->Count(), 0);
}

void tst_FormatSQLMgr::node_file_errors()
{
    QTemporaryDir dir;
    const auto write = [&dir](const QString &name, const QByteArray &text) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(text);
        return dir.filePath(name);
    };
    TdtmSQLFormatLoader loader;
    const auto message = [&loader](const QString &file) {
        try {
            loader.LoadFromFile(file);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    QCOMPARE(message(write("a.xml", "<other/>")), QString("Document element is invalid: <other>"));
    QCOMPARE(message(write("b.xml", "<brenvoformat><item/></brenvoformat>")),
             QString("Invalid format node encountered: <item>"));
    QVERIFY(!message(write("c.xml", "<brenvoformat><node><elementclass>x</elementclass>"
                                    "</node></brenvoformat>"))
                 .isEmpty());
    QCOMPARE(TdtmSQLFormatLoader::DecodeCharCodes(""), QString());
    QCOMPARE(TdtmSQLFormatLoader::DecodeCharCodes("#13#10#32"), QString("\r\n "));
}

BRENVO_TEST(tst_FormatSQLMgr)
#include "tst_FormatSQLMgr.moc"
