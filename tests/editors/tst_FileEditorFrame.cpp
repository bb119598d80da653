#include "TestRegistry.h"

#include "editors/EditorSettings.h"
#include "editors/FileEditorFrame.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QsciScintilla *EditorOf(TfreStandardEdit &frame)
{
    return frame.findChild<QsciScintilla *>(QStringLiteral("seEditor"));
}

// The text with "|" where the caret is.
QString TextWithCaret(QsciScintilla *editor)
{
    const QString text = editor->text();
    const QByteArray utf8 = text.toUtf8();
    const int pos = int(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
    const int index = int(QString::fromUtf8(utf8.left(pos)).size());
    return text.left(index) + QLatin1Char('|') + text.mid(index);
}

void TypeAtEnd(QsciScintilla *editor, const QString &text)
{
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    const QByteArray utf8 = text.toUtf8();
    editor->SendScintilla(QsciScintillaBase::SCI_ADDTEXT, long(utf8.size()), utf8.constData());
}

} // namespace

class tst_FileEditorFrame : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void template_file_format();
    void template_expands_at_the_caret_in_keyword_case();
    void built_in_templates_come_with_the_program();
    void aliases_at_the_caret_see_the_block_below();
    void letter_case_commands();
    void split_paste_and_fill();
};

void tst_FileEditorFrame::cleanup()
{
    StandardEditorConfig()->Formatter->FormatSQLCharcaseKeyWord = ccUpper;
    StandardEditorConfig()->PasteInLine = false;
}

void tst_FileEditorFrame::template_file_format()
{
    TAutoCompleteTemplates templates;
    templates.Parse({"file comment", "[sel | select from dual]", "select |", "  from dual", "", "",
                     "[pipe|or]", "a || b", "[nomark]", "x"});
    QCOMPARE(templates.Templates().size(), 3);
    const TAutoCompleteTemplate *sel = templates.Find("SEL");
    QVERIFY(sel);
    QCOMPARE(sel->Comment, QStringLiteral("select from dual"));
    QCOMPARE(sel->Text, QStringLiteral("select \n  from dual"));
    QCOMPARE(sel->CaretPos, 7);
    QCOMPARE(templates.Find("pipe")->Text, QStringLiteral("a | b"));
    QCOMPARE(templates.Find("pipe")->CaretPos, 5);
    QCOMPARE(templates.Find("nomark")->CaretPos, 1);
    QCOMPARE(templates.Find("file"), nullptr);
}

void tst_FileEditorFrame::template_expands_at_the_caret_in_keyword_case()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("my.dci");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[sel | select]\nselect |\n  from dual\n");
    f.close();

    TfreStandardFileEdit frame(nullptr, path);
    QsciScintilla *editor = EditorOf(frame);
    TypeAtEnd(editor, "begin\n  sel");
    QVERIFY(frame.ExpandTemplate());
    // Later lines take the column the word began in; keywords take the formatter's case.
    QCOMPARE(TextWithCaret(editor), QStringLiteral("begin\n  SELECT |\n    FROM DUAL"));
    TypeAtEnd(editor, "\nnothing");
    QVERIFY(!frame.ExpandTemplate());

    StandardEditorConfig()->Formatter->FormatSQLCharcaseKeyWord = ccNone;
    frame.NotifySettingsChanged();
    editor->setText("x.sel");
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    QVERIFY(frame.ExpandTemplate());
    QCOMPARE(TextWithCaret(editor), QStringLiteral("x.select |\n    from dual"));
}

void tst_FileEditorFrame::built_in_templates_come_with_the_program()
{
    for (const QString &name : {QStringLiteral("sql.dci"), QStringLiteral("plsql.dci")}) {
        TfreStandardFileEdit frame(nullptr, name);
        QVERIFY2(frame.AutoCompleteTemplates().Templates().size() >= 5, qPrintable(name));
    }
    TfreStandardFileEdit frame(nullptr, QStringLiteral("sql.dci"));
    QsciScintilla *editor = EditorOf(frame);
    TypeAtEnd(editor, "sfw");
    QVERIFY(frame.ExpandTemplate());
    QCOMPARE(TextWithCaret(editor), QStringLiteral("SELECT *\n  FROM |\n WHERE "));
}

void tst_FileEditorFrame::aliases_at_the_caret_see_the_block_below()
{
    TfreStandardFileEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    editor->setText("select e.ename, d.dname\n\nfrom emp e, dept d\nwhere 1 = 1\n\nselect 1 from bonus b");
    editor->setCursorPosition(0, 9);
    QStringList list;
    QStringList unused;
    frame.GetTableShortcuts("e", list, ptColumn, unused);
    QCOMPARE(list, (QStringList{"E=EMP", "D=DEPT"}));
    list.clear();
    editor->setCursorPosition(5, 3);
    frame.GetTableShortcuts("b", list, ptColumn, unused);
    QCOMPARE(list, QStringList{"B=BONUS"});
}

void tst_FileEditorFrame::letter_case_commands()
{
    QCOMPARE(TfreStandardFileEdit::InitCapsText("select emp_name, 'abc def' from x"),
             QStringLiteral("Select Emp_Name, 'abc def' From X"));
    TfreStandardFileEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    editor->setText("Select x From t");
    editor->setSelection(0, 0, 0, 8);
    frame.MakeUpperCase();
    QCOMPARE(editor->text(), QStringLiteral("SELECT X From t"));
    frame.MakeLowerCase();
    QCOMPARE(editor->text(), QStringLiteral("select x From t"));
    frame.MakeInitCaps();
    QCOMPARE(editor->text(), QStringLiteral("Select X From t"));
}

void tst_FileEditorFrame::split_paste_and_fill()
{
    QCOMPARE(TfreStandardFileEdit::SplitSQLLines({"select nvl(a, b), c from x"}),
             (QStringList{"select nvl(", "   a", ",b", "  )", ",c from x"}));
    QCOMPARE(TfreStandardFileEdit::PasteInLineText("    a\n    b\n", 8),
             QStringLiteral("a\n        b\n"));
    QCOMPARE(TfreStandardFileEdit::PasteInLineText("  a\nb", 4), QStringLiteral("  a\n    b"));

    TfreStandardFileEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    editor->setText("xyz\nxy\nx");
    editor->selectAll();
    frame.FillBlockWith("ab");
    QCOMPARE(editor->text(), QStringLiteral("aba\nba\nb"));

    StandardEditorConfig()->PasteInLine = true;
    editor->setText("begin\n    ");
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    frame.PasteText("  x := 1;\n  y := 2;");
    QCOMPARE(editor->text(), QStringLiteral("begin\n    x := 1;\n    y := 2;"));
}

BRENVO_TEST(tst_FileEditorFrame)
#include "tst_FileEditorFrame.moc"
