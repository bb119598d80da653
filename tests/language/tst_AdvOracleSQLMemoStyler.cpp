#include "TestRegistry.h"

#include "language/AdvOracleSQLMemoStyler.h"
#include "language/BasicCodeEditor.h"
#include "language/TextPositions.h"

#include <Qsci/qsciscintilla.h>

#include <QFontInfo>
#include <QTest>

namespace
{

// Records where each styling run starts, to show that an edit does not restyle the whole text.
class TRecordingStyler : public TAdvOracleSQLMemoStyler
{
public:
    void styleText(int start, int end) override
    {
        Starts.append(start);
        TAdvOracleSQLMemoStyler::styleText(start, end);
    }
    QList<int> Starts;
};

void StyleAll(QsciScintilla *editor)
{
    editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, 0UL, -1L);
}

// Styles what an edit left unstyled, without invalidating anything itself.
void StyleRest(QsciScintilla *editor)
{
    const auto styled = editor->SendScintilla(QsciScintillaBase::SCI_GETENDSTYLED);
    editor->SendScintilla(QsciScintillaBase::SCI_COLOURISE, static_cast<unsigned long>(styled),
                          -1L);
}

int StyleOf(QsciScintilla *editor, const QString &needle, int offset = 0)
{
    const QString text = editor->text();
    const int index = int(text.indexOf(needle));
    if (index < 0) {
        return -1;
    }
    const int pos = TextToEditorPos(editor, index + offset);
    return int(
        editor->SendScintilla(QsciScintillaBase::SCI_GETSTYLEAT, static_cast<unsigned long>(pos)));
}

const char *const StylerSample = "select 'caf\xc3\xa9 \xf0\x9f\x98\x80' zz, q'[it's]' qq, 42 nn, "
                                 "\"Mixed Id\" from dual -- tail note\r\n"
                                 "/* first\r\n"
                                 "   inner words */\n"
                                 "declare v varchar2(10); begin\n"
                                 "  dbms_output.put_line(to_char(sysdate));\n"
                                 "exception when no_data_found then null; end;\n"
                                 "set serveroutput on\n";

} // namespace

class tst_AdvOracleSQLMemoStyler : public QObject
{
    Q_OBJECT
private slots:
    void groups_at_positions_data();
    void groups_at_positions();
    void names_of_a_connection_join_their_groups();
    void comment_restyles_after_edits();
    void an_edit_restyles_from_its_own_line();
    void styles_use_a_fixed_width_font();
};

void tst_AdvOracleSQLMemoStyler::groups_at_positions_data()
{
    QTest::addColumn<QString>("needle");
    QTest::addColumn<int>("offset");
    QTest::addColumn<int>("style");
    QTest::newRow("keyword") << "select" << 0 << int(ossOracleKeywords);
    QTest::newRow("string with non-ASCII")
        << QString::fromUtf8("\xf0\x9f\x98\x80") << 0 << int(ossStrings);
    QTest::newRow("word after non-ASCII string") << "zz" << 0 << int(ossDefault);
    QTest::newRow("q-quote with inner quote") << "it's" << 3 << int(ossStrings);
    QTest::newRow("after q-quote") << "qq" << 0 << int(ossDefault);
    QTest::newRow("number") << "42" << 1 << int(ossNumber);
    QTest::newRow("quoted identifier") << "Mixed Id" << 6 << int(ossQuotedIdent);
    QTest::newRow("line comment") << "tail note" << 5 << int(ossComment);
    QTest::newRow("block comment inner line") << "inner" << 0 << int(ossComment);
    QTest::newRow("block comment end") << "words */" << 7 << int(ossComment);
    QTest::newRow("type") << "varchar2" << 0 << int(ossOracleTypes);
    QTest::newRow("default package") << "dbms_output" << 0 << int(ossOracleDefaultPackages);
    QTest::newRow("function") << "to_char" << 0 << int(ossOracleFunctions);
    QTest::newRow("exception") << "no_data_found" << 0 << int(ossOracleExceptions);
    QTest::newRow("symbol") << "(10)" << 0 << int(ossSymbols);
    QTest::newRow("client command") << "serveroutput" << 0 << int(ossSqlPlusCommands);
}

void tst_AdvOracleSQLMemoStyler::groups_at_positions()
{
    QFETCH(QString, needle);
    QFETCH(int, offset);
    QFETCH(int, style);
    TfreBasicCodeEditor frame;
    frame.CodeEditor()->setText(QString::fromUtf8(StylerSample));
    StyleAll(frame.CodeEditor());
    QCOMPARE(StyleOf(frame.CodeEditor(), needle, offset), style);
}

void tst_AdvOracleSQLMemoStyler::names_of_a_connection_join_their_groups()
{
    TfreBasicCodeEditor frame;
    auto *styler = qobject_cast<TAdvOracleSQLMemoStyler *>(frame.GetStyler());
    QVERIFY(styler != nullptr);
    styler->AddObjectNames({QStringLiteral("emp"), QStringLiteral("SELECT")});
    styler->AddPLSQLName(QStringLiteral("Pkg_Util"));
    frame.CodeEditor()->setText(QStringLiteral("select * from EMP where pkg_util.f(1) = 1"));
    StyleAll(frame.CodeEditor());
    QCOMPARE(StyleOf(frame.CodeEditor(), "EMP"), int(ossTableNames));
    QCOMPARE(StyleOf(frame.CodeEditor(), "pkg_util"), int(ossPLSQLNames));
    // A name that is also a keyword keeps the keyword's colour.
    QCOMPARE(StyleOf(frame.CodeEditor(), "select"), int(ossOracleKeywords));
    QCOMPARE(styler->description(ossTableNames), QStringLiteral("Table names"));
    QCOMPARE(styler->defaultColor(ossOracleTypes), QColor(0x00, 0x80, 0x00));
}

void tst_AdvOracleSQLMemoStyler::comment_restyles_after_edits()
{
    TfreBasicCodeEditor frame;
    QsciScintilla *editor = frame.CodeEditor();
    editor->setText(QStringLiteral("select 1 from dual;\n/* open\nzzz mid\nend */ select 2;\n"
                                   "yyy tail\n"));
    StyleAll(editor);
    QCOMPARE(StyleOf(editor, "zzz"), int(ossComment));

    // An edit inside the comment, on a later line: restyled from the state stored for that line.
    editor->insertAt(QStringLiteral("www "), 2, 0);
    StyleRest(editor);
    QCOMPARE(StyleOf(editor, "www"), int(ossComment));
    QCOMPARE(StyleOf(editor, "zzz"), int(ossComment));
    QCOMPARE(StyleOf(editor, "select 2"), int(ossOracleKeywords));

    // Closing the comment early turns the lines below back into code.
    editor->insertAt(QStringLiteral("*/ "), 2, 0);
    StyleRest(editor);
    QCOMPARE(StyleOf(editor, "zzz"), int(ossDefault));
    QCOMPARE(StyleOf(editor, "select 2"), int(ossOracleKeywords));

    // Opening one on the first line carries into every line after it up to its end.
    editor->insertAt(QStringLiteral("/* "), 0, 0);
    StyleRest(editor);
    QCOMPARE(StyleOf(editor, "select 1"), int(ossComment));
    QCOMPARE(StyleOf(editor, "open"), int(ossComment));
    QCOMPARE(StyleOf(editor, "www"), int(ossDefault));
    QCOMPARE(StyleOf(editor, "yyy"), int(ossDefault));

    // An unclosed string runs on into the next lines until its quote.
    editor->setText(QStringLiteral("select 'one\ntwo\nthree' from dual\n"));
    StyleAll(editor);
    QCOMPARE(StyleOf(editor, "two"), int(ossStrings));
    QCOMPARE(StyleOf(editor, "from"), int(ossOracleKeywords));
}

void tst_AdvOracleSQLMemoStyler::an_edit_restyles_from_its_own_line()
{
    TfreBasicCodeEditor frame;
    QsciScintilla *editor = frame.CodeEditor();
    TRecordingStyler styler;
    editor->setLexer(&styler);
    QString text;
    for (int i = 0; i < 2000; ++i) {
        text += QStringLiteral("select col%1 from tab%1; /* c */\n").arg(i);
    }
    editor->setText(text);
    StyleAll(editor);
    styler.Starts.clear();
    editor->insertAt(QStringLiteral("x"), 1500, 3);
    StyleRest(editor);
    QVERIFY(!styler.Starts.isEmpty());
    const auto lineStart =
        int(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 1500UL));
    for (int start : styler.Starts) {
        QVERIFY2(start >= lineStart, qPrintable(QString::number(start)));
    }
    QCOMPARE(StyleOf(editor, "col1600"), int(ossDefault));
    QCOMPARE(StyleOf(editor, "from tab1999"), int(ossOracleKeywords));
    editor->setLexer(nullptr);
}

void tst_AdvOracleSQLMemoStyler::styles_use_a_fixed_width_font()
{
    TAdvOracleSQLMemoStyler styler;
    QVERIFY(QFontInfo(styler.defaultFont(ossDefault)).fixedPitch());
    QVERIFY(styler.defaultFont(ossOracleKeywords).bold());
    QVERIFY(styler.defaultFont(ossComment).italic());
    QCOMPARE(styler.defaultPaper(ossComment), QColor(0xC0, 0xC0, 0xC0));
}

BRENVO_TEST(tst_AdvOracleSQLMemoStyler)
#include "tst_AdvOracleSQLMemoStyler.moc"
