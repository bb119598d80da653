#include "TestRegistry.h"

#include "language/BasicCodeEditor.h"
#include "language/BasicSqlViewer.h"

#include <Qsci/qsciscintilla.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

class tst_BasicCodeEditor : public QObject
{
    Q_OBJECT
private slots:
    void only_the_last_highlighted_line_stays();
    void empty_selection_is_no_selection();
    void clear_removes_text_markers_and_highlights();
    void prints_whole_text_and_selection();
    void viewer_refuses_edits();
    void viewer_tags_lines_and_replaces_its_source();
};

void tst_BasicCodeEditor::only_the_last_highlighted_line_stays()
{
    TfreBasicCodeEditor frame;
    QsciScintilla *editor = frame.findChild<QsciScintilla *>("mmoEditor");
    QVERIFY(editor != nullptr);
    editor->setText(QString("x\n").repeated(12));
    frame.SetHighlightedLine(5);
    frame.SetHighlightedLine(9);
    QCOMPARE(frame.HighlightedLines(), QList<int>{9});
    QCOMPARE(editor->markersAtLine(5), 0U);
    QVERIFY(editor->markersAtLine(9) != 0U);
    frame.ClearHighlightedLines();
    QCOMPARE(editor->markersAtLine(9), 0U);
}

void tst_BasicCodeEditor::empty_selection_is_no_selection()
{
    TfreBasicCodeEditor frame;
    frame.CodeEditor()->setText(QStringLiteral("select 1\nfrom dual"));
    QVERIFY(!frame.HasSelection());
    frame.CodeEditor()->setSelection(1, 2, 1, 2);
    QVERIFY(!frame.HasSelection());
    frame.CodeEditor()->setSelection(0, 0, 1, 0);
    QVERIFY(frame.HasSelection());
}

void tst_BasicCodeEditor::clear_removes_text_markers_and_highlights()
{
    TfreBasicCodeEditor frame;
    frame.CodeEditor()->setText(QStringLiteral("a\nb\nc"));
    frame.SetHighlightedLine(1);
    frame.CodeEditor()->markerAdd(2, 3);
    frame.Clear();
    QCOMPARE(frame.CodeEditor()->text(), QString());
    QVERIFY(frame.HighlightedLines().isEmpty());
    QCOMPARE(frame.CodeEditor()->markerFindNext(0, ~0U), -1);
}

void tst_BasicCodeEditor::prints_whole_text_and_selection()
{
    QTemporaryDir dir;
    TfreBasicCodeEditor frame;
    frame.CodeEditor()->setText(QString("select * from dual;\n").repeated(200));
    const QString whole = dir.filePath("whole.pdf");
    frame.SetPrintOutputFileName(whole);
    QVERIFY(frame.Print(QStringLiteral("script.sql")));
    QVERIFY(QFile(whole).size() > 0);
    const QString selection = dir.filePath("selection.pdf");
    frame.SetPrintOutputFileName(selection);
    QVERIFY(!frame.PrintSelection(QStringLiteral("script.sql"))); // nothing selected
    frame.CodeEditor()->setSelection(3, 0, 5, 4);
    QVERIFY(frame.PrintSelection(QStringLiteral("script.sql")));
    QVERIFY(QFile(selection).size() > 0);
    QVERIFY(QFile(selection).size() < QFile(whole).size());
}

void tst_BasicCodeEditor::viewer_refuses_edits()
{
    TfreBasicSqlViewer viewer;
    viewer.resize(400, 300);
    viewer.show();
    QsciScintilla *editor = viewer.findChild<QsciScintilla *>("mmoEditor");
    QCOMPARE(
        viewer.SetSource(QStringLiteral("EMP"), QStringLiteral("create table emp (id number);"), 7),
        1);
    const QString before = editor->text();
    editor->setFocus();
    editor->setCursorPosition(0, 6);
    QTest::keyClicks(editor, QStringLiteral("xyz"));
    QTest::keyClick(editor, Qt::Key_Backspace);
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(editor->text(), before);
    QCOMPARE(editor->edgeMode(), QsciScintilla::EdgeNone);
    // The plain frame takes the same keys.
    TfreBasicCodeEditor frame;
    frame.show();
    frame.CodeEditor()->setFocus();
    QTest::keyClicks(frame.CodeEditor(), QStringLiteral("xyz"));
    QCOMPARE(frame.CodeEditor()->text(), QStringLiteral("xyz"));
}

void tst_BasicCodeEditor::viewer_tags_lines_and_replaces_its_source()
{
    TfreBasicSqlViewer viewer;
    QCOMPARE(viewer.AddSource(QStringLiteral("A"), QStringLiteral("l1\r\nl2\n"), 1), 2);
    QCOMPARE(viewer.AddSource(QStringLiteral("B"), QStringLiteral("l3\rl4\n\nl6"), 2), 4);
    QCOMPARE(viewer.ObjectName(), QStringLiteral("B"));
    QCOMPARE(viewer.CodeEditor()->lines(), 6);
    QCOMPARE(viewer.CodeEditor()->text(3).trimmed(), QStringLiteral("l4"));
    QCOMPARE(viewer.LineData(1), 1);
    QCOMPARE(viewer.LineData(2), 2);
    QCOMPARE(viewer.LineData(5), 2);
    viewer.SetHighlightedLine(2);
    QCOMPARE(viewer.SetSource(QStringLiteral("C"), QStringLiteral("only"), 3), 1);
    QCOMPARE(viewer.CodeEditor()->text(), QStringLiteral("only"));
    QCOMPARE(viewer.LineData(0), 3);
    QCOMPARE(viewer.LineData(1), -1);
    QVERIFY(viewer.HighlightedLines().isEmpty());
    QCOMPARE(viewer.SetSource(QStringLiteral("D"), QString(), 4), 0);
    QCOMPARE(viewer.CodeEditor()->text(), QString());
}

BRENVO_TEST(tst_BasicCodeEditor)
#include "tst_BasicCodeEditor.moc"
