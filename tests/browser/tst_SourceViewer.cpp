/*
 * Exercises the source viewer alone and inside a browser frame: which actions are enabled, how
 * text and line tags are kept, and what its actions do. Text enters through SetSource() or
 * AddSource() and is checked in the code editor, the clipboard, a saved file or another window.
 * Where an action opens a modal dialog, the test first queues a TDialogScript step and then
 * triggers the action, since the dialog has to be answered while the call is still running. The
 * find text, the clipboard and the describe window live outside the viewer, so cleanup() resets
 * them after each test.
 */
#include "TestRegistry.h"

#include "../editors/DialogScript.h"
#include "BrowserTestFrames.h"
#include "SourceTestFrames.h"

#include "browser/BrowserUtils.h"
#include "browser/DescribeWindow.h"
#include "browser/SourceViewer.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/SearchManager.h"
#include "editors/EditorFrame.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"

#include <Qsci/qsciscintilla.h>

#include <QApplication>
#include <QClipboard>
#include <QInputDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

namespace
{

// Sizes the viewer so that its memo shows exactly Count lines.
bool ShowLines(TfreSourceViewer &Viewer, int Count)
{
    QsciScintilla *memo = Viewer.CodeEditor();
    // Grows the height pixel by pixel until the count fits. It gives up as soon as the count is
    // passed, for example when 31 lines show and 30 were wanted, because a taller viewer cannot
    // show fewer. The viewer must already be visible.
    for (int height = 100; height < 2000; ++height) {
        Viewer.resize(500, height);
        // Lets the pending resize and layout events run, so that the memo has its new size before
        // it is asked for its line count.
        QApplication::processEvents();
        const int shown = int(memo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
        if (shown == Count) {
            return true;
        }
        if (shown > Count) {
            return false;
        }
    }
    return false;
}

} // namespace

class tst_SourceViewer : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void actions_follow_lines_and_connection_data();
    void actions_follow_lines_and_connection();
    void lines_carry_the_tag_they_were_added_with();
    void save_proposes_the_object_name_and_writes_the_text_data();
    void save_proposes_the_object_name_and_writes_the_text();
    void copy_takes_the_selection_or_the_whole_text();
    void go_to_line_centres_the_entered_line();
    void go_to_line_refuses_a_text_that_is_no_number();
    void find_next_follows_the_shared_find_text();
    void describe_opens_the_word_at_the_caret_data();
    void describe_opens_the_word_at_the_caret();
    void open_in_editor_hands_the_text_to_a_sql_editor();
    void browser_passes_its_connection_and_highlights_its_source_line_data();
    void browser_passes_its_connection_and_highlights_its_source_line();
};

void tst_SourceViewer::cleanup()
{
    // DescribeDialog() is null when a test opened no describe window, and delete accepts null.
    delete DescribeDialog();
    GetSearchManager()->SetFindText(QString());
    QApplication::clipboard()->clear();
}

void tst_SourceViewer::actions_follow_lines_and_connection_data()
{
    QTest::addColumn<bool>("lines");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QStringList>("enabled");
    // Find and go to line stay enabled even for an empty viewer without a connection.
    const QStringList always{"acFind", "acGoToLine"};
    QTest::newRow("empty, no connection") << false << false << always;
    QTest::newRow("empty, connected") << false << true << always;
    QTest::newRow("lines, no connection")
        << true << false
        << always + QStringList{"acCopyToClipboard", "acSaveToFile", "acnSelectAll"};
    // Copy, save and select all need lines only; opening in an editor and describing need a
    // connection too. No row lists acFindNext, because it also needs a find text and cleanup()
    // leaves that empty.
    QTest::newRow("lines, connected")
        << true << true
        << always + QStringList{"acCopyToClipboard", "acSaveToFile", "acnSelectAll",
                                "acOpenInEditor", "acDescribe"};
}

void tst_SourceViewer::actions_follow_lines_and_connection()
{
    QFETCH(bool, lines);
    QFETCH(bool, connected);
    QFETCH(QStringList, enabled);
    TBrowserFixture f;
    TfreSourceViewer viewer;
    viewer.show();
    if (connected) {
        viewer.SetConnection(f.ConnID);
    }
    if (lines) {
        viewer.SetSource(QStringLiteral("EMP"), QStringLiteral("create table emp (id number)"), 0);
        // In this text emp covers columns 13 to 15, so column 14 puts the caret inside a word
        // before the state of the actions is read.
        viewer.CodeEditor()->setCursorPosition(0, 14);
    }
    QStringList shown;
    for (QAction *action : viewer.acViewer->Actions()) {
        if (action->isEnabled()) {
            shown << action->objectName();
        }
    }
    // Both lists are sorted, so the comparison does not depend on the order in which the viewer
    // returns its actions.
    shown.sort();
    enabled.sort();
    QCOMPARE(shown, enabled);
}

void tst_SourceViewer::lines_carry_the_tag_they_were_added_with()
{
    TfreSourceViewer viewer;
    // The result is the number of lines added. The final line break ends line c and does not open
    // a fourth line, hence 3.
    QCOMPARE(viewer.SetSource(QStringLiteral("EMP"), QStringLiteral("a\nb\nc\n"), 7), 3);
    QCOMPARE(viewer.CodeEditor()->lines(), 3);
    // AddSource() appends below the existing lines, and its \r\n comes out as \n in the joined
    // text.
    QCOMPARE(viewer.AddSource(QStringLiteral("DEPT"), QStringLiteral("d\r\ne"), 9), 2);
    QCOMPARE(viewer.CodeEditor()->lines(), 5);
    QCOMPARE(viewer.CodeEditor()->text(), QStringLiteral("a\nb\nc\nd\ne"));
    QCOMPARE((QList<int>{viewer.LineData(0), viewer.LineData(2), viewer.LineData(3),
                         viewer.LineData(4)}),
             (QList<int>{7, 7, 9, 9}));
    // The name given last wins, although the lines of EMP are still there.
    QCOMPARE(viewer.ObjectName(), QStringLiteral("DEPT"));
    QVERIFY(viewer.CodeEditor()->isReadOnly());
    // SetSource starts over.
    QCOMPARE(viewer.SetSource(QString(), QStringLiteral("x"), 1), 1);
    QCOMPARE(viewer.CodeEditor()->text(), QStringLiteral("x"));
    QCOMPARE(viewer.LineData(1), -1);
}

void tst_SourceViewer::save_proposes_the_object_name_and_writes_the_text_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("proposed");
    // The proposed file name is the object name in lower case with .sql added.
    QTest::newRow("named object") << "EMP_HIST" << "emp_hist.sql";
    QTest::newRow("no name") << "" << "";
}

void tst_SourceViewer::save_proposes_the_object_name_and_writes_the_text()
{
    QFETCH(QString, objectName);
    QFETCH(QString, proposed);
    QTemporaryDir dir;
    TfreSourceViewer viewer;
    viewer.SetSource(objectName, QStringLiteral("create table x (a number);\nselect 1 from dual;"),
                     0);
    const QString path = dir.filePath(QStringLiteral("out.sql"));
    QString title;
    QString selected;
    QString suffix;
    TDialogScript script;
    // The step copies what the dialog shows into locals and the test compares them after the
    // trigger returns. A check that fails in here would only end the lambda.
    script.Then([&](QDialog *d) {
        auto *files = qobject_cast<QFileDialog *>(d);
        QVERIFY(files);
        title = files->windowTitle();
        suffix = files->defaultSuffix();
        selected = files->selectedFiles().value(0);
        files->selectFile(path);
        // accept() is protected in QFileDialog, but as a slot it can still be called by name
        // through the meta-object.
        QMetaObject::invokeMethod(files, "accept");
    });
    viewer.acSaveToFile->trigger();
    QCOMPARE(title, QStringLiteral("Save SQL file"));
    QCOMPARE(suffix, QStringLiteral("sql"));
    // Without an object name there is no fixed name to expect and this compares the file name with
    // itself; the condition below then does the checking.
    QCOMPARE(QFileInfo(selected).fileName(), proposed.isEmpty() ? QFileInfo(selected).fileName()
                                                                 : proposed);
    if (proposed.isEmpty()) {
        QVERIFY(!QFileInfo(selected).fileName().endsWith(QLatin1String(".sql")));
    }
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The source has no line break at its end, but the file gets one after the last line.
    QCOMPARE(QString::fromUtf8(file.readAll()),
             QStringLiteral("create table x (a number);\nselect 1 from dual;\n"));
}

void tst_SourceViewer::copy_takes_the_selection_or_the_whole_text()
{
    TfreSourceViewer viewer;
    viewer.SetSource(QStringLiteral("EMP"), QStringLiteral("first line\nsecond line"), 0);
    viewer.acCopyToClipboard->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("first line\nsecond line"));
    // Selects columns 0 to 6 of the second line, which is the word "second". With a selection
    // present, copy must take that alone.
    viewer.CodeEditor()->setSelection(1, 0, 1, 6);
    viewer.acCopyToClipboard->trigger();
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("second"));
}

void tst_SourceViewer::go_to_line_centres_the_entered_line()
{
    TfreSourceViewer viewer;
    viewer.SetSource(QStringLiteral("X"), NumberedLines(100), 0);
    viewer.show();
    // Fixes the page at 30 lines, because the first visible line expected at the end depends on
    // the page size.
    QVERIFY(ShowLines(viewer, 30));
    // The caret goes to line index 4, and the dialog is expected to propose "4": this dialog
    // counts lines from 0, both in what it proposes and in what it accepts.
    viewer.CodeEditor()->setCursorPosition(4, 3);
    QString prefilled;
    QString title;
    QString prompt;
    TDialogScript script;
    script.Then([&](QDialog *d) {
        auto *input = qobject_cast<QInputDialog *>(d);
        QVERIFY(input);
        title = input->windowTitle();
        prompt = input->labelText();
        prefilled = input->textValue();
        input->setTextValue(QStringLiteral("50"));
        input->accept();
    });
    viewer.acGoToLine->trigger();
    QCOMPARE(title, QStringLiteral("Go to line number"));
    QCOMPARE(prompt, QStringLiteral("Enter new line number"));
    QCOMPARE(prefilled, QStringLiteral("4"));
    int line = -1;
    int index = -1;
    viewer.CodeEditor()->getCursorPosition(&line, &index);
    QCOMPARE(line, 50); // the 51st line
    QCOMPARE(index, 0);
    // Half of the 30 visible lines lie above the target, so the top line is 50 - 15 = 35.
    QCOMPARE(viewer.CodeEditor()->firstVisibleLine(), 35);
}

void tst_SourceViewer::go_to_line_refuses_a_text_that_is_no_number()
{
    TfreSourceViewer viewer;
    viewer.SetSource(QStringLiteral("X"), NumberedLines(10), 0);
    viewer.CodeEditor()->setCursorPosition(3, 2);
    TDialogScript script;
    script.Then([](QDialog *d) {
        auto *input = qobject_cast<QInputDialog *>(d);
        // Starts with a digit but is no number as a whole, so accepting the leading 5 would be
        // wrong.
        input->setTextValue(QStringLiteral("5x"));
        input->accept();
    });
    // GoToLine() is called directly rather than through its action, so the exception reaches this
    // macro without having to pass through Qt's signal delivery.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, viewer.GoToLine());
    int line = -1;
    int index = -1;
    viewer.CodeEditor()->getCursorPosition(&line, &index);
    QCOMPARE(line, 3);
    QCOMPARE(index, 2);
}

void tst_SourceViewer::find_next_follows_the_shared_find_text()
{
    TfreSourceViewer viewer;
    viewer.SetSource(QStringLiteral("X"), QStringLiteral("alpha\nbeta\ngamma beta"), 0);
    viewer.show();
    GetSearchManager()->SetFindText(QString());
    viewer.UpdateActions();
    QVERIFY(!viewer.acFindNext->isEnabled());
    GetSearchManager()->SetFindText(QStringLiteral("beta"));
    // The find text belongs to the shared search manager, so UpdateActions() is called after each
    // change to bring the action's state up to date.
    viewer.UpdateActions();
    QVERIFY(viewer.acFindNext->isEnabled());
    viewer.CodeEditor()->setCursorPosition(0, 0);
    viewer.acFindNext->trigger();
    QCOMPARE(viewer.CodeEditor()->selectedText(), QStringLiteral("beta"));
    int line = -1;
    int index = -1;
    viewer.CodeEditor()->getCursorPosition(&line, &index);
    QCOMPARE(line, 1);
}

void tst_SourceViewer::describe_opens_the_word_at_the_caret_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("caption"); // empty: no describe window
    // In the first line emp covers columns 16 to 18, so the carets at 16 and 17 both touch it.
    // Column 6 of the second line has a blank on either side and touches no word, so no window may
    // open.
    QTest::newRow("on a table name") << 0 << 16 << "Describe table DEMO.EMP";
    QTest::newRow("at the end of the name") << 0 << 17 << "Describe table DEMO.EMP";
    QTest::newRow("between two blanks") << 1 << 6 << "";
}

void tst_SourceViewer::describe_opens_the_word_at_the_caret()
{
    QFETCH(int, line);
    QFETCH(int, index);
    QFETCH(QString, caption);
    TBrowserFixture f;
    // Registers the test's table browser under this class name before anything is described; the
    // word found here is a table.
    RegisterBrowserFrameClass(BrowserFrameClassOf<TTestTableBrowser>("TfreBrowserTables"));
    TfreSourceViewer viewer;
    viewer.SetConnection(f.ConnID);
    viewer.SetSource(QStringLiteral("X"), QStringLiteral("select * from   emp\nwhere  ;"), 0);
    viewer.CodeEditor()->setCursorPosition(line, index);
    viewer.acDescribe->trigger();
    if (caption.isEmpty()) {
        QVERIFY(!DescribeDialog());
        return;
    }
    QVERIFY(DescribeDialog());
    QVERIFY(DescribeDialog()->isVisible());
    // The text says only emp; the caption shows that it was resolved to the table in schema DEMO.
    QCOMPARE(DescribeDialog()->windowTitle(), caption);
    QCOMPARE(DescribeDialog()->parentWidget(), &viewer);
}

void tst_SourceViewer::open_in_editor_hands_the_text_to_a_sql_editor()
{
    TBrowserFixture f;
    QWidget workArea;
    QLabel title;
    TModulePanelManager panels(&workArea, &title);
    ModulePanelManager = &panels;
    // The global points at a local object, so it must be reset on every way out, including the
    // early return of a failed QVERIFY. Declared after panels, restore is destroyed first, and the
    // pointer is null before the manager goes away.
    struct TRestore {
        ~TRestore() { ModulePanelManager = nullptr; }
    } restore;
    // The module manager is shared within the process, so the standard modules are registered only
    // if the SQL editor module is not there yet.
    if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
        RegisterStandardModules(ModuleManager());
    }
    RegisterSQLEditorPanel();
    TfreSourceViewer viewer;
    viewer.SetConnection(f.ConnID);
    viewer.SetSource(QStringLiteral("EMP"), QStringLiteral("create table emp\n(id number);"), 0);
    viewer.acOpenInEditor->trigger();
    auto *editor = qobject_cast<TfrePanelSQLEditor *>(panels.ActivePanel());
    QVERIFY(editor);
    QCOMPARE(editor->ConnID(), f.ConnID);
    QCOMPARE(editor->CurrentSQLEdit()->Editor()->text(),
             QStringLiteral("create table emp\n(id number);"));
    QCOMPARE(editor->CurrentSQLEdit()->ProposedName().toLower(), QStringLiteral("emp.sql"));
    // Closes the editor while the panel manager, its work area and the global pointer are all
    // still in place.
    panels.CloseAllPanels();
}

void tst_SourceViewer::browser_passes_its_connection_and_highlights_its_source_line_data()
{
    QTest::addColumn<int>("lineNr");
    QTest::addColumn<int>("topLine");
    QTest::newRow("first line") << 1 << 0;
    QTest::newRow("line 20") << 20 << 14;
}

void tst_SourceViewer::browser_passes_its_connection_and_highlights_its_source_line()
{
    QFETCH(int, lineNr);
    QFETCH(int, topLine);
    TBrowserFixture f;
    TTestSourceBrowser browser;
    browser.resize(600, 400);
    browser.show();
    browser.SetConnID(f.ConnID);
    // The connection was set on the browser only; the embedded viewer must have received it from
    // there.
    QCOMPARE(browser.Viewer->ConnID(), f.ConnID);
    browser.SetSelection(QStringLiteral("DEMO"), QStringLiteral("EMP"), 0, QString());
    QCOMPARE(browser.GetActivePageCaption(), QStringLiteral("Columns"));
    // The browser still shows its Columns page here, so this call has to bring the Source page to
    // the front itself, besides moving the caret.
    browser.HighlightSourceLine(lineNr);
    QCOMPARE(browser.GetActivePageCaption(), QStringLiteral("Source"));
    QsciScintilla *memo = browser.Viewer->CodeEditor();
    QCOMPARE(memo->lines(), 100);
    int line = -1;
    int index = -1;
    memo->getCursorPosition(&line, &index);
    QCOMPARE(line, lineNr - 1);
    QCOMPARE(index, 0);
    QCOMPARE(memo->firstVisibleLine(), topLine);
    // markersAtLine() returns a bit mask, so any value other than 0 means the line carries a
    // marker, whichever one it is.
    QCOMPARE(memo->markersAtLine(lineNr - 1) != 0, true);
}

BRENVO_TEST(tst_SourceViewer)
#include "tst_SourceViewer.moc"
