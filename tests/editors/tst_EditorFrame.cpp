#include "TestRegistry.h"

#include "editors/EditorFrame.h"
#include "editors/EditorServices.h"

#include <Qsci/qsciscintilla.h>

#include <QBuffer>
#include <QFile>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

namespace
{

QsciScintilla *EditorOf(TfreStandardEdit &frame)
{
    return frame.findChild<QsciScintilla *>(QStringLiteral("seEditor"));
}

// Selects the UTF-16 range From..To of the editor's text.
void SelectText(QsciScintilla *editor, int from, int to)
{
    const QString text = editor->text();
    editor->SendScintilla(QsciScintillaBase::SCI_SETSEL, long(text.left(from).toUtf8().size()),
                          long(text.left(to).toUtf8().size()));
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void WriteAll(const QString &path, const QByteArray &data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Knows the table EMP of SCOTT and records what the describe window was asked to show.
class TTestDescriber : public TEditorDescribeSeam
{
public:
    TOraObjectType ResolveObjectType(TConnID, QString &Name, QString &Prefix, QString &Schema) override
    {
        Resolved.append(Schema + "|" + Prefix + "|" + Name);
        if (Name.compare("emp", Qt::CaseInsensitive) == 0 && (Prefix.isEmpty() || Prefix == "SCOTT")) {
            Schema = "SCOTT";
            Prefix.clear();
            Name = "EMP";
            return ootTable;
        }
        return ootUnknown;
    }
    void Describe(QWidget *, TConnID, const QString &SchemaName, const QString &ObjectName,
                  const QString &Member, TOraObjectType) override
    {
        Shown.append(SchemaName + "." + ObjectName + (Member.isEmpty() ? QString() : "." + Member));
    }
    static inline QStringList Resolved;
    static inline QStringList Shown;
};

} // namespace

class tst_EditorFrame : public QObject
{
    Q_OBJECT
private slots:
    void statement_at_caret_data();
    void statement_at_caret();
    void comment_selection_and_strip_comments();
    void comment_without_selection_wraps_the_text();
    void prefix_and_postfix_keep_indentation();
    void format_replaces_only_the_statement();
    void save_keeps_line_ends_and_encoding_data();
    void save_keeps_line_ends_and_encoding();
    void new_text_is_saved_as_utf8_with_lf();
    void failed_save_keeps_the_old_file();
    void source_names_titles_and_captions();
    void describe_splits_the_word_at_the_caret();
};

void tst_EditorFrame::statement_at_caret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<int>("selFrom"); // UTF-16 positions of a selection, -1 for none
    QTest::addColumn<int>("selTo");
    QTest::addColumn<bool>("strip");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("iStart");
    QTest::addColumn<int>("executeStart"); // line breaks count as two characters
    QTest::addColumn<int>("executeEnd");

    const QString two = "select 1\nfrom dual;\n\nselect 2\nfrom dual;\n";
    const QStringList first{"select 1", "from dual"};
    const QStringList second{"select 2", "from dual"};
    for (const QString &eol : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        const QString t = QString(two).replace("\n", eol);
        const QByteArray tag = eol == "\n" ? "LF" : "CR LF";
        QTest::newRow(tag + ": caret in the first statement") << t << 1 << -1 << -1 << true << first << 1 << 0 << 22;
        QTest::newRow(tag + ": caret on the empty line below it") << t << 2 << -1 << -1 << true << first << 1 << 0 << 22;
        QTest::newRow(tag + ": caret in the second statement") << t << 3 << -1 << -1 << true << second << 4 << 24 << 46;
        QTest::newRow(tag + ": caret on the last, empty line") << t << 5 << -1 << -1 << true << second << 4 << 24 << 46;
        QTest::newRow(tag + ": no stripping") << t << 0 << -1 << -1 << false
                                              << QStringList{"select 1", "from dual;"} << 1 << 0 << 22;
    }
    QTest::newRow("between empty lines: the whole text")
        << "\n\nselect 1\n\n\nselect 2" << 4 << -1 << -1 << true
        << QStringList{"select 1", "", "", "select 2"} << 3 << 4 << 26;
    QTest::newRow("a last line of blanks keeps the semicolon above")
        << "select 1;\n   \n\n" << 3 << -1 << -1 << true << QStringList{"select 1;", "   "} << 1 << 0 << 16;
    QTest::newRow("semicolon and blanks go") << "select 1;  " << 0 << -1 << -1 << true
                                             << QStringList{"select 1"} << 1 << 0 << 11;
    QTest::newRow("begin block keeps its semicolon") << "begin null; end;" << 0 << -1 << -1 << true
                                                     << QStringList{"begin null; end;"} << 1 << 0 << 16;
    QTest::newRow("declare block keeps its semicolon")
        << "declare x number; begin null; end;" << 0 << -1 << -1 << true
        << QStringList{"declare x number; begin null; end;"} << 1 << 0 << 34;
    QTest::newRow("only five letters are compared") << "beginx;" << 0 << -1 << -1 << true
                                                    << QStringList{"beginx;"} << 1 << 0 << 7;
    QTest::newRow("positions count characters, not bytes")
        << "select '\u00e9\u00e9'\nfrom dual" << 1 << -1 << -1 << true
        << QStringList{"select '\u00e9\u00e9'", "from dual"} << 1 << 0 << 22;
    QTest::newRow("selection of nine characters") << "select 1 from dual;\nx" << 0 << 0 << 9 << true
                                                  << QStringList{"select 1 "} << 1 << 0 << 9;
    QTest::newRow("selection of eight characters is ignored")
        << "select 1 from dual;\nx" << 0 << 0 << 8 << true
        << QStringList{"select 1 from dual;", "x"} << 1 << 0 << 22;
    QTest::newRow("selection opening with two empty lines")
        << "x\n\n\nselect 1\n" << 0 << 2 << 13 << true << QStringList{"select 1"} << 4 << 3 << 17;
    QTest::newRow("empty text") << "" << 0 << -1 << -1 << true << QStringList{} << 1 << 0 << 0;
}

void tst_EditorFrame::statement_at_caret()
{
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    QFETCH(int, selFrom);
    QFETCH(int, selTo);
    QFETCH(bool, strip);
    QFETCH(QStringList, lines);
    QFETCH(int, iStart);
    QFETCH(int, executeStart);
    QFETCH(int, executeEnd);

    TfreStandardEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    QVERIFY(editor);
    editor->setText(text);
    editor->setCursorPosition(caretLine, 0);
    if (selFrom >= 0) {
        SelectText(editor, selFrom, selTo);
    }
    int start = -1;
    QCOMPARE(frame.GetExecuteText(start, strip), lines);
    if (!lines.isEmpty()) {
        QCOMPARE(start, iStart);
        QCOMPARE(frame.ExecuteStart(), executeStart);
        QCOMPARE(frame.ExecuteEnd(), executeEnd);
        QCOMPARE(frame.LastExecuteStart(), executeStart);
    }
}

void tst_EditorFrame::comment_selection_and_strip_comments()
{
    for (const QString &eol : {QStringLiteral("\n"), QStringLiteral("\r\n")}) {
        TfreStandardEdit frame;
        QsciScintilla *editor = EditorOf(frame);
        editor->setEolMode(eol == "\n" ? QsciScintilla::EolUnix : QsciScintilla::EolWindows);
        const QString text = "select 1" + eol + "from dual" + eol + "where 1 = 1";
        editor->setText(text);
        editor->setSelection(0, 0, 2, 0);
        frame.CommentSelectedText();
        QCOMPARE(editor->text(),
                 "/*" + eol + "select 1" + eol + "from dual" + eol + "*/" + eol + "where 1 = 1");

        // Stripping comments drops the commented-out lines and keeps the code around them.
        editor->setSelection(0, 0, 4, 11);
        frame.StripCommentFromSelectedText();
        QCOMPARE(editor->text().trimmed(), QStringLiteral("where 1 = 1"));

        editor->setText("select 1 -- one" + eol + "/* two */ from dual" + eol + "x");
        editor->setSelection(0, 0, 1, 19);
        frame.StripCommentFromSelectedText();
        const QString after = editor->text();
        QVERIFY2(!after.contains("one") && !after.contains("two"), qPrintable(after));
        QVERIFY2(after.contains("select 1") && after.contains("from dual"), qPrintable(after));
        QVERIFY(after.endsWith(eol + "x"));
    }
}

void tst_EditorFrame::comment_without_selection_wraps_the_text()
{
    TfreStandardEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    editor->setText("select 1\nfrom dual");
    frame.CommentSelectedText();
    QCOMPARE(editor->text(), QStringLiteral("/*\nselect 1\nfrom dual\n*/\n"));
    editor->undo();
    QCOMPARE(editor->text(), QStringLiteral("select 1\nfrom dual"));
}

void tst_EditorFrame::prefix_and_postfix_keep_indentation()
{
    TfreStandardEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    editor->setText("a\n   b\n\nrest");
    editor->setSelection(0, 0, 3, 0);
    frame.AddPrePostfixToSelectedText("'", "' ||", true);
    QCOMPARE(editor->text(), QStringLiteral("'a' ||\n   'b' ||\n'' ||\nrest"));
    editor->setText("   b\nrest");
    editor->setSelection(0, 0, 1, 0);
    frame.AddPrePostfixToSelectedText("-- ", "", false);
    QCOMPARE(editor->text(), QStringLiteral("--    b\nrest"));
}

void tst_EditorFrame::format_replaces_only_the_statement()
{
    TfreStandardEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    const QString original = "first;\n\nselect a, b from t where x = 1 and y = 2\n\nlast;";
    editor->setText(original);
    editor->setCursorPosition(2, 5);
    frame.FormatText(fmDefault);
    const QString formatted = editor->text();
    QVERIFY2(formatted != original, qPrintable(formatted));
    QVERIFY2(formatted.startsWith("first;\n\n"), qPrintable(formatted));
    QVERIFY2(formatted.endsWith("\n\nlast;"), qPrintable(formatted));
    int line = 0;
    int index = 0;
    editor->getCursorPosition(&line, &index);
    QCOMPARE(line, 2);
    editor->undo();
    QCOMPARE(editor->text(), original);
}

void tst_EditorFrame::save_keeps_line_ends_and_encoding_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("LF, UTF-8") << QByteArray("a\nb \xc3\xa9\n") << QByteArray("a\nb \xc3\xa9\nc\n");
    QTest::newRow("CR LF, UTF-8 with BOM")
        << QByteArray("\xEF\xBB\xBF" "a\r\nb\r\n") << QByteArray("\xEF\xBB\xBF" "a\r\nb\r\nc\r\n");
    QTest::newRow("lone CR, one byte per character")
        << QByteArray("a\rb \xe9\r") << QByteArray("a\rb \xe9\rc\r");
    QTest::newRow("UTF-16 with BOM") << QByteArray("\xFF\xFE" "a\0\r\0\n\0", 8)
                                     << QByteArray("\xFF\xFE" "a\0\r\0\n\0c\0\r\0\n\0", 14);
    QTest::newRow("mixed breaks take the first one")
        << QByteArray("a\r\nb\n") << QByteArray("a\r\nb\r\nc\r\n");
}

void tst_EditorFrame::save_keeps_line_ends_and_encoding()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString path = dir.filePath("script.sql");
    WriteAll(path, file);
    TfreStandardEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    frame.OpenThisFile(path);
    QCOMPARE(frame.FileName(), path);
    QVERIFY(!editor->isModified());
    // The user types a line at the end.
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor->insert("c");
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    QVERIFY(editor->isModified());
    QCOMPARE(frame.StatusPanelText(1), QStringLiteral("Modified"));
    frame.SaveToFile(path);
    QCOMPARE(ReadAll(path), saved);
    QVERIFY(!editor->isModified());
    QCOMPARE(frame.StatusPanelText(1), QString());
    QCOMPARE(frame.FileAge(), QFileInfo(path).lastModified());
}

void tst_EditorFrame::new_text_is_saved_as_utf8_with_lf()
{
    QTemporaryDir dir;
    TfreStandardEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    QVERIFY(frame.CanBeReUsed());
    editor->insert("select '\u20ac'");
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor->SendScintilla(QsciScintillaBase::SCI_NEWLINE);
    editor->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
    editor->insert("from dual");
    QVERIFY(!frame.CanBeReUsed());
    const QString path = dir.filePath("new.sql");
    frame.SaveToFile(path);
    QCOMPARE(ReadAll(path), QByteArray("select '\xe2\x82\xac'\nfrom dual"));
}

void tst_EditorFrame::failed_save_keeps_the_old_file()
{
    QTemporaryDir dir;
    TfreStandardEdit frame;
    EditorOf(frame)->setText("x");
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, frame.SaveToFile(dir.filePath("no/such/folder/x.sql")));
    QVERIFY(frame.FileName().isEmpty());
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, frame.OpenThisFile(dir.filePath("missing.sql")));
}

void tst_EditorFrame::source_names_titles_and_captions()
{
    TfreStandardEdit frame;
    QCOMPARE(frame.GetEditorTitle(), QStringLiteral("(untitled)"));
    QByteArray data("select *\n  from emp\n where 1 = 1 and 2 = 2\n order by 1");
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    frame.OpenThisSource(buffer, QStringLiteral("EMP_PKG"));
    QCOMPARE(frame.GetEditorTitle(), QStringLiteral("EMP_PKG.sql"));
    QVERIFY(EditorOf(frame)->isModified()); // a source from the database counts as changed
    QCOMPARE(frame.GetDescriptiveCaption(), QStringLiteral(" select * from emp where 1 = 1 and 2 = 2"));
    buffer.seek(0);
    frame.OpenThisSource(buffer, QStringLiteral("x.pks"));
    QCOMPARE(frame.GetEditorTitle(), QStringLiteral("x.pks"));
    frame.Reset();
    QCOMPARE(frame.GetEditorTitle(), QStringLiteral("(untitled)"));
    QVERIFY(frame.CanBeReUsed());
    QVERIFY(frame.findChild<QStatusBar *>("sbrMain"));
}

void tst_EditorFrame::describe_splits_the_word_at_the_caret()
{
    TSeam<TEditorDescribeSeam>::SetFactory([] { return std::make_unique<TTestDescriber>(); });
    FreeEditorServices();
    TfreStandardEdit frame;
    QsciScintilla *editor = EditorOf(frame);
    editor->setText("select * from scott.emp;\nselect emp.ename from x;\nselect nothing");
    editor->setCursorPosition(0, 16);
    frame.Describe();
    editor->setCursorPosition(1, 11);
    frame.Describe(); // table.column describes the table
    editor->setCursorPosition(2, 9);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, frame.Describe());
    QCOMPARE(TTestDescriber::Shown, (QStringList{"SCOTT.EMP", "SCOTT.EMP"}));
    QCOMPARE(TTestDescriber::Resolved.first(), QStringLiteral("|SCOTT|emp"));
    QCOMPARE(TTestDescriber::Resolved.at(1), QStringLiteral("|EMP|ename"));
    TSeam<TEditorDescribeSeam>::SetFactory({});
    FreeEditorServices();
}

BRENVO_TEST(tst_EditorFrame)
#include "tst_EditorFrame.moc"
