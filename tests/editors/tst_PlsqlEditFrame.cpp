#include "TestRegistry.h"

#include "../results/ResultsTestUtil.h"

#include "core/ConfigManager.h"
#include "core/LRUManager.h"
#include "core/Seams.h"
#include "core/ModulePanel.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/PlsqlEditFrame.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/PlsqlNavigator.h"
#include "language/TextPositions.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>
#include <QInputDialog>
#include <QTemporaryDir>
#include <QApplication>
#include <QTimer>
#include <QSignalSpy>
#include <QMenu>
#include <QFile>

namespace
{

// A package specification (lines 1-5) and its body (from line 7).
const char *const ValidPackage =
    "CREATE OR REPLACE PACKAGE pe_pkg IS\n"               // 1
    "  FUNCTION twice(p_n NUMBER) RETURN NUMBER;\n"       // 2
    "  PROCEDURE note(p_text VARCHAR2);\n"                // 3
    "END pe_pkg;\n"                                       // 4
    "/\n"                                                 // 5
    "\n"                                                  // 6
    "CREATE OR REPLACE PACKAGE BODY pe_pkg IS\n"          // 7
    "  FUNCTION twice(p_n NUMBER) RETURN NUMBER IS\n"     // 8
    "  BEGIN\n"                                           // 9
    "    RETURN p_n * 2;\n"                               // 10
    "  END twice;\n"                                      // 11
    "  PROCEDURE note(p_text VARCHAR2) IS\n"              // 12
    "  BEGIN\n"                                           // 13
    "    dbms_output.put_line(p_text);\n"                 // 14
    "  END note;\n"                                       // 15
    "END pe_pkg;\n"                                       // 16
    "/\n";                                                // 17

// A PL/SQL editor tab on a fresh database; message boxes are answered and their texts kept.
class TPlsqlFrameFixture
{
public:
    TPlsqlFrameFixture()
    {
        Frame = std::make_unique<TfrePLSQLEdit>();
        Frame->resize(900, 700);
        Frame->show();
        Frame->SetConnection(Db.ConnID);
        TResultsFixture::OnModal([this](QDialog *dialog) {
            if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
                Messages.append(box->text());
                box->accept();
            }
        });
    }
    ~TPlsqlFrameFixture()
    {
        TDialogManager::SetModalHook({});
        Frame.reset();
    }
    QsciScintilla *Editor() const { return Frame->findChild<QsciScintilla *>("seEditor"); }
    QTreeWidget *Errors() const { return Frame->findChild<QTreeWidget *>("lvErrors"); }
    void SetText(const QString &text, int caretLine = 0)
    {
        Editor()->setText(text);
        Editor()->setCursorPosition(caretLine, 0);
    }
    int CaretLine() const
    {
        int line = 0;
        int index = 0;
        Editor()->getCursorPosition(&line, &index);
        return line + 1;
    }
    int CaretColumn() const
    {
        // The column in UTF-16 units of the line, from 1.
        QsciScintilla *editor = Editor();
        const int pos = int(editor->SendScintilla(QsciScintillaBase::SCI_GETCURRENTPOS));
        const int line = int(editor->SendScintilla(QsciScintillaBase::SCI_LINEFROMPOSITION, pos));
        const int start = int(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, line));
        return EditorToTextPos(editor, pos) - EditorToTextPos(editor, start) + 1;
    }
    QString Status() const { return Frame->StatusPanelText(3); }
    QString ObjectStatus(const QString &name, const QString &type)
    {
        return Db.Value(QStringLiteral("select status from user_objects where object_name = '%1' "
                                       "and object_type = '%2'")
                            .arg(name, type));
    }
    QStringList Entry(int row) const
    {
        QTreeWidgetItem *item = Errors()->topLevelItem(row);
        QStringList texts;
        for (int c = 0; c < 5; ++c) {
            texts << item->text(c);
        }
        return texts;
    }

    TResultsFixture Db;
    std::unique_ptr<TfrePLSQLEdit> Frame;
    QStringList Messages;
};

// A specification at line 1 and its body at line 30.
QString SpecAndBodyAt30()
{
    QString text = QString::fromLatin1(ValidPackage).section(u'\n', 0, 4) + u'\n';
    text += QString(24, u'\n');
    text += QString::fromLatin1(ValidPackage).section(u'\n', 6);
    return text;
}

// The gutter text Scintilla holds for a line (from 0).
QString MarginText(QsciScintilla *editor, int line)
{
    const long length = editor->SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT,
                                              (unsigned long)line, (void *)nullptr);
    QByteArray buffer(int(length) + 1, '\0');
    editor->SendScintilla(QsciScintillaBase::SCI_MARGINGETTEXT, (unsigned long)line,
                          (void *)buffer.data());
    return QString::fromUtf8(buffer.constData());
}

// A documentation lookup that keeps the codes it was asked for.
class TRecordingHelpLookup : public TOracleHelpLookupSeam
{
public:
    void LookupErrorCode(QWidget *, const QString &code) override { Codes.append(code); }
    static inline QStringList Codes;
};

// Element line numbering switched on for one test.
struct TElementNumbering {
    explicit TElementNumbering(TfrePLSQLEdit *frame)
    {
        StandardEditorConfig()->PLSQLEditor->ShowElementLineNrs = true;
        frame->NotifySettingsChanged();
    }
    ~TElementNumbering() { StandardEditorConfig()->PLSQLEditor->ShowElementLineNrs = false; }
};

} // namespace

class tst_PlsqlEditFrame : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void valid_package_compiles_to_valid();
    void body_with_mistakes_lists_its_errors();
    void error_jump_lands_on_the_character_data();
    void error_jump_lands_on_the_character();
    void compile_object_compiles_only_the_unit_at_the_caret();
    void compile_object_without_a_whole_unit_runs_nothing_data();
    void compile_object_without_a_whole_unit_runs_nothing();
    void compile_object_of_the_last_unit_needs_no_slash_data();
    void compile_object_of_the_last_unit_needs_no_slash();
    void warning_setting_reaches_the_session();
    void failing_run_leaves_compiling();
    void outline_follows_the_text_and_moves_the_caret();
    void window_compiles_through_its_actions_and_is_offered();
    void window_refuses_to_close_while_compiling();
    void gutter_numbers_each_unit_data();
    void gutter_numbers_each_unit();
    void modified_line_marks_follow_saves_and_clean_compiles();
    void error_line_is_white_on_maroon_until_the_caret_moves();
    void formatting_keeps_bookmarks();
    void error_code_of_a_message_data();
    void error_code_of_a_message();
    void help_on_error_reaches_the_lookup();
    void declaration_and_implementation_jump_data();
    void declaration_and_implementation_jump();
    void complete_source_data();
    void complete_source();
    void open_lru_file_shows_the_recent_files();
    void every_window_key_in_the_editor_runs_its_action();
    void dropped_file_opens_in_the_current_connections_window();
};

void tst_PlsqlEditFrame::initTestCase()
{
    StandardEditorConfig()->PLSQLEditor->ScriptShowExecuteMessage = false;
    StandardEditorConfig()->PLSQLEditor->NavigatorShowVariables = false;
    StandardEditorConfig()->PLSQLEditor->NavigatorShowLoopCursors = false;
}

void tst_PlsqlEditFrame::cleanupTestCase()
{
    StandardEditorConfig()->PLSQLEditor->ScriptShowExecuteMessage = true;
}

void tst_PlsqlEditFrame::valid_package_compiles_to_valid()
{
    TPlsqlFrameFixture f;
    f.SetText(QString::fromLatin1(ValidPackage), 9);
    f.Frame->CompileSource(false);
    QCOMPARE(f.Messages, QStringList());
    QCOMPARE(f.Errors()->topLevelItemCount(), 0);
    QCOMPARE(f.Status(), QStringLiteral("VALID"));
    QCOMPARE(f.ObjectStatus("PE_PKG", "PACKAGE"), QStringLiteral("VALID"));
    QCOMPARE(f.ObjectStatus("PE_PKG", "PACKAGE BODY"), QStringLiteral("VALID"));
    QVERIFY(!f.Frame->QueryRunning());
    QCOMPARE(f.Db.Value("select pe_pkg.twice(21) from dual"), QStringLiteral("42"));
}

void tst_PlsqlEditFrame::body_with_mistakes_lists_its_errors()
{
    TPlsqlFrameFixture f;
    StandardEditorConfig()->PLSQLEditor->ScriptShowExecuteMessage = true;
    struct TRestore {
        ~TRestore() { StandardEditorConfig()->PLSQLEditor->ScriptShowExecuteMessage = false; }
    } restore;
    // The body starts at line 40; its third line refers to an unknown variable.
    QString text = QString::fromLatin1(ValidPackage).section(u'\n', 0, 4) + u'\n';
    text += QString(34, u'\n');
    QCOMPARE(TfreStandardEdit::TextLines(text).size(), 39); // the body starts on line 40
    text += QStringLiteral("CREATE OR REPLACE PACKAGE BODY pe_pkg IS\n"    // 40
                           "  FUNCTION twice(p_n NUMBER) RETURN NUMBER IS\n" // 41
                           "  BEGIN RETURN no_such_thing * 2;\n"             // 42
                           "  END twice;\n"                                  // 43
                           "  PROCEDURE note(p_text VARCHAR2) IS\n"          // 44
                           "  BEGIN\n"                                       // 45
                           "    v_missing := p_text;\n"                      // 46
                           "  END note;\n"                                   // 47
                           "END pe_pkg;\n"                                   // 48
                           "/\n");
    f.SetText(text, 0);
    f.Frame->CompileSource(false);
    QCOMPARE(f.Status(), QStringLiteral("Has errors!"));
    QCOMPARE(f.Messages, QStringList{QStringLiteral("Package body pe_pkg has errors.")});
    QVERIFY2(f.Errors()->topLevelItemCount() >= 2, qPrintable(f.Entry(0).join(u'|')));
    QCOMPARE(f.Entry(0).mid(0, 3),
             (QStringList{QStringLiteral("PACKAGE BODY"), QStringLiteral("pe_pkg"),
                          QStringLiteral("3")}));
    // The caret is on the first error, in the body's own numbering, and its line is marked.
    QCOMPARE(f.CaretLine(), 42);
    QCOMPARE(f.Frame->ErrorLine(), 42);
    QCOMPARE(f.CaretColumn(), f.Entry(0).at(3).toInt());
    // Every entry that names a unit jumps into that unit's lines.
    int second = -1;
    for (int i = 1; i < f.Errors()->topLevelItemCount(); ++i) {
        if (f.Entry(i).at(2) == QLatin1String("7")) {
            second = i;
        }
    }
    QVERIFY2(second > 0, "no entry for line 7 of the body");
    f.Frame->JumpToErrorItem(f.Errors()->topLevelItem(second));
    QCOMPARE(f.CaretLine(), 46);
    // Moving the caret ends the error marking.
    f.Editor()->setCursorPosition(0, 0);
    QTRY_COMPARE(f.Frame->ErrorLine(), -1);
    QCOMPARE(f.ObjectStatus("PE_PKG", "PACKAGE"), QStringLiteral("VALID"));
    QCOMPARE(f.ObjectStatus("PE_PKG", "PACKAGE BODY"), QStringLiteral("INVALID"));
}

void tst_PlsqlEditFrame::error_jump_lands_on_the_character_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::newRow("ASCII") << QStringLiteral("x");
    QTest::newRow("accented") << QStringLiteral("äöü");
    QTest::newRow("outside the basic plane") << QStringLiteral("\U0001F600");
}

void tst_PlsqlEditFrame::error_jump_lands_on_the_character()
{
    QFETCH(QString, prefix);
    TPlsqlFrameFixture f;
    f.SetText(QStringLiteral("CREATE OR REPLACE PROCEDURE pe_proc IS\n"
                             "  v VARCHAR2(20) := '%1';\n"
                             "BEGIN\n"
                             "  v := '%1' || nope;\n"
                             "END;\n"
                             "/\n")
                  .arg(prefix));
    f.Frame->CompileSource(false);
    QVERIFY(f.Errors()->topLevelItemCount() > 0);
    QCOMPARE(f.Entry(0).mid(0, 3), (QStringList{QStringLiteral("PROCEDURE"),
                                                QStringLiteral("pe_proc"), QStringLiteral("4")}));
    QCOMPARE(f.CaretLine(), 4);
    const int col = f.Entry(0).at(3).toInt();
    QCOMPARE(f.CaretColumn(), col);
    const QString line = f.Editor()->text(3);
    QCOMPARE(line.mid(col - 1, 4), QStringLiteral("nope"));
}

void tst_PlsqlEditFrame::compile_object_compiles_only_the_unit_at_the_caret()
{
    TPlsqlFrameFixture f;
    f.SetText(QStringLiteral("CREATE OR REPLACE PROCEDURE pe_a IS\nBEGIN\n  NULL;\nEND;\n/\n\n"
                             "CREATE OR REPLACE PROCEDURE pe_b IS\nBEGIN\n  NULL;\nEND;\n/\n"),
              8);
    f.Frame->CompileSource(true);
    QCOMPARE(f.Status(), QStringLiteral("VALID"));
    QCOMPARE(f.ObjectStatus("PE_B", "PROCEDURE"), QStringLiteral("VALID"));
    QCOMPARE(f.ObjectStatus("PE_A", "PROCEDURE"), QStringLiteral("<no row>"));
    // An error of the unit at the caret is placed in that unit's lines.
    f.SetText(QStringLiteral("CREATE OR REPLACE PROCEDURE pe_a IS\nBEGIN\n  NULL;\nEND;\n/\n\n"
                             "CREATE OR REPLACE PROCEDURE pe_b IS\nBEGIN\n  gone;\nEND;\n/\n"),
              7);
    f.Editor()->setCursorPosition(7, 0);
    f.Frame->CompileSource(true);
    QCOMPARE(f.Status(), QStringLiteral("Has errors!"));
    QCOMPARE(f.Entry(0).mid(0, 3), (QStringList{QStringLiteral("PROCEDURE"), QStringLiteral("pe_b"),
                                                QStringLiteral("3")}));
    QCOMPARE(f.CaretLine(), 9);
    QCOMPARE(f.ObjectStatus("PE_A", "PROCEDURE"), QStringLiteral("<no row>"));
    // The whole text compiles both.
    f.Frame->CompileSource(false);
    QCOMPARE(f.ObjectStatus("PE_A", "PROCEDURE"), QStringLiteral("VALID"));
}

void tst_PlsqlEditFrame::compile_object_without_a_whole_unit_runs_nothing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<QString>("message");
    QTest::newRow("no unit") << QStringLiteral("-- nothing here\n\n") << 1
                             << QStringLiteral("No object found at cursor position.");
    QTest::newRow("no end") << QStringLiteral("CREATE OR REPLACE PROCEDURE pe_open IS\nBEGIN\n  NULL;\n")
                            << 1
                            << QStringLiteral("The end of Procedure pe_open was not found, so it "
                                              "cannot be compiled alone.");
}

void tst_PlsqlEditFrame::compile_object_without_a_whole_unit_runs_nothing()
{
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    QFETCH(QString, message);
    TPlsqlFrameFixture f;
    f.SetText(text, caretLine);
    f.Frame->CompileSource(true);
    QCOMPARE(f.Messages, QStringList{message});
    QCOMPARE(f.Status(), QString());
    QCOMPARE(f.ObjectStatus("PE_OPEN", "PROCEDURE"), QStringLiteral("<no row>"));
    QVERIFY(!f.Frame->QueryRunning());
}

void tst_PlsqlEditFrame::compile_object_of_the_last_unit_needs_no_slash_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretLine"); // from 0
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("type");
    QTest::newRow("procedure") << QStringLiteral(
                                      "CREATE OR REPLACE PROCEDURE pe_ns IS\nBEGIN\n  NULL;\nEND;")
                               << 2 << "PE_NS"
                               << "PROCEDURE";
    QTest::newRow("function with a loop and blank lines after")
        << QStringLiteral(
               "CREATE OR REPLACE FUNCTION pe_ns RETURN NUMBER IS\n  v NUMBER := 0;\nBEGIN\n"
               "  FOR r IN (SELECT 1 x FROM dual) LOOP\n    v := v + r.x;\n  END LOOP;\n"
               "  RETURN v;\nEND pe_ns;\n\n\n")
        << 0 << "PE_NS"
        << "FUNCTION";
    QTest::newRow("second unit after a slash")
        << QStringLiteral("CREATE OR REPLACE PROCEDURE pe_first IS\nBEGIN\n  NULL;\nEND;\n/\n\n"
                          "CREATE OR REPLACE PACKAGE pe_ns IS\n  PROCEDURE a;\nEND pe_ns;\n")
        << 8 << "PE_NS"
        << "PACKAGE";
}

void tst_PlsqlEditFrame::compile_object_of_the_last_unit_needs_no_slash()
{
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    QFETCH(QString, name);
    QFETCH(QString, type);
    TPlsqlFrameFixture f;
    f.SetText(text, caretLine);
    f.Frame->CompileSource(true);
    QCOMPARE(f.Messages, QStringList());
    QCOMPARE(f.Status(), QStringLiteral("VALID"));
    QCOMPARE(f.ObjectStatus(name, type), QStringLiteral("VALID"));
    QCOMPARE(f.ObjectStatus("PE_FIRST", "PROCEDURE"), QStringLiteral("<no row>"));
}

void tst_PlsqlEditFrame::warning_setting_reaches_the_session()
{
    TPlsqlFrameFixture f;
    auto *box = f.Frame->findChild<QCheckBox *>("chkEnableWarnings");
    QVERIFY(box);
    QVERIFY(!box->isChecked());
    QVERIFY(f.Frame->findChild<QWidget *>("pnlCompilerOptions")->isVisible());
    box->setChecked(true);
    f.SetText(QStringLiteral("CREATE OR REPLACE PROCEDURE pe_w IS\nBEGIN\n  NULL;\nEND;\n/\n"));
    f.Frame->CompileSource(false);
    QCOMPARE(f.Db.Value("select dbms_warning.get_warning_setting_string from dual"),
             QStringLiteral("ENABLE:ALL"));
    box->setChecked(false);
    f.Frame->CompileSource(false);
    QCOMPARE(f.Db.Value("select dbms_warning.get_warning_setting_string from dual"),
             QStringLiteral("DISABLE:ALL"));
}

void tst_PlsqlEditFrame::failing_run_leaves_compiling()
{
    TPlsqlFrameFixture f;
    // A statement the connection refuses outright: the error goes to the caller.
    f.SetText(QStringLiteral("CREATE OR REPLACE PROCEDURE pe_x IS\nBEGIN\n  NULL;\nEND;\n/\n"));
    f.Db.Manager->EndConnection(f.Db.ConnID);
    bool raised = false;
    try {
        f.Frame->CompileSource(false);
    } catch (const std::exception &) {
        raised = true;
    }
    QVERIFY(raised);
    QCOMPARE(f.Status(), QStringLiteral("Compiling ..."));
    QVERIFY(!f.Frame->QueryRunning());
    // The next edit clears it.
    f.Editor()->insert(QStringLiteral(" "));
    QCOMPARE(f.Status(), QString());
}

void tst_PlsqlEditFrame::outline_follows_the_text_and_moves_the_caret()
{
    TPlsqlFrameFixture f;
    f.SetText(QString::fromLatin1(ValidPackage));
    auto *tree = f.Frame->findChild<QTreeView *>("vstNavigator");
    QVERIFY(tree);
    QAbstractItemModel *model = tree->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->index(1, 0).data().toString(), QStringLiteral("pe_pkg"));
    QCOMPARE(model->index(1, 0).data(TPLSQLOutlineModel::LineRole).toInt(), 7);
    // A line inserted above the body moves it in the outline.
    f.Editor()->insertAt(QStringLiteral("\n"), 5, 0);
    QCOMPARE(model->index(1, 0).data(TPLSQLOutlineModel::LineRole).toInt(), 8);
    // A click on the body's second member puts the caret on its line.
    const QModelIndex note = model->index(1, 0, model->index(1, 0));
    QCOMPARE(note.data().toString(), QStringLiteral("note"));
    tree->expand(model->index(1, 0));
    tree->scrollTo(note);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(note).center());
    QCOMPARE(f.CaretLine(), 13);
}

void tst_PlsqlEditFrame::window_compiles_through_its_actions_and_is_offered()
{
    TResultsFixture db;
    TModulePLSQLEditor module;
    UnregisterModulePanelClass(QStringLiteral("TfrePanelPLSQLEditor"));
    QVERIFY(!module.IsOffered());
    RegisterPLSQLEditorPanel();
    QVERIFY(module.IsOffered());
    QCOMPARE(module.GetPanelClass()->ClassName(), QStringLiteral("TfrePanelPLSQLEditor"));

    TfrePanelPLSQLEditor panel(nullptr, nullptr);
    panel.SetConnection(db.ConnID);
    panel.resize(900, 700);
    panel.show();
    TfrePLSQLEdit *frame = panel.CurrentPLSQLEdit();
    QVERIFY(frame);
    frame->Editor()->setText(
        QStringLiteral("CREATE OR REPLACE PROCEDURE pe_a IS\nBEGIN\n  NULL;\nEND;\n/\n\n"
                       "CREATE OR REPLACE PROCEDURE pe_b IS\nBEGIN\n  NULL;\nEND;\n/\n"));
    frame->Editor()->setCursorPosition(1, 0);
    QVERIFY(QTest::qWaitForWindowActive(&panel));
    frame->Editor()->setFocus();
    // Ctrl+Enter in the editor compiles the unit at the caret, F9 the whole text.
    QTest::keyClick(frame->Editor(), Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(frame->StatusPanelText(3), QStringLiteral("VALID"));
    QCOMPARE(db.Value("select count(*) from user_objects where object_name like 'PE\\_%' escape '\\'"),
             QStringLiteral("1"));
    QCOMPARE(frame->Editor()->text().count(u'\n'), 11); // the key typed nothing
    QTest::keyClick(frame->Editor(), Qt::Key_F9);
    QCOMPARE(db.Value("select count(*) from user_objects where object_name like 'PE\\_%' escape '\\'"),
             QStringLiteral("2"));
    for (const char *name : {"acAddToProject"}) {
        QVERIFY2(!panel.findChild<QAction *>(QString::fromLatin1(name))->isEnabled(), name);
    }
}

void tst_PlsqlEditFrame::window_refuses_to_close_while_compiling()
{
    TResultsFixture db;
    TfrePanelPLSQLEditor panel(nullptr, nullptr);
    panel.SetConnection(db.ConnID);
    panel.show();
    TfrePLSQLEdit *frame = panel.CurrentPLSQLEdit();
    frame->Editor()->setText(
        QStringLiteral("CREATE OR REPLACE PROCEDURE pe_c IS\nBEGIN\n  NULL;\nEND;\n/\n"));
    // What the window says about closing while the compile's statement runs.
    QStringList during;
    TSQLMonitor *monitor = db.Manager->RegisterSQLMonitor(
        db.ConnID, [&](TConnID, const QStringList &SQL) {
            if (SQL.join(u' ').contains(QLatin1String("pe_c"), Qt::CaseInsensitive)) {
                during.append(panel.RunningCallMessage());
            }
        });
    frame->CompileSource(false);
    db.Manager->UnRegisterSQLMonitor(monitor);
    QVERIFY(!during.isEmpty());
    QCOMPARE(during.first(), RunningStatementCloseMessage());
    QCOMPARE(panel.RunningCallMessage(), QString());
    frame->Editor()->setModified(false);
    QVERIFY(panel.CloseQuery());
}

void tst_PlsqlEditFrame::gutter_numbers_each_unit_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("gutter");
    QTest::addColumn<int>("lineNr");
    QTest::newRow("specification's first line") << 1 << ">> 1" << 1;
    QTest::newRow("specification") << 2 << "2" << 2;
    QTest::newRow("last line before the body") << 29 << "29" << 29;
    QTest::newRow("body's first line") << 30 << ">> 1" << 1;
    QTest::newRow("body") << 31 << "2" << 2;
    QTest::newRow("inside the body") << 35 << "6" << 6;
    QTest::newRow("body's last line") << 39 << "10" << 10;
}

void tst_PlsqlEditFrame::gutter_numbers_each_unit()
{
    QFETCH(int, line);
    QFETCH(QString, gutter);
    QFETCH(int, lineNr);
    TPlsqlFrameFixture f;
    TElementNumbering numbering(f.Frame.get());
    f.SetText(SpecAndBodyAt30());
    QCOMPARE(TfreStandardEdit::TextLines(f.Editor()->text()).at(29),
             QStringLiteral("CREATE OR REPLACE PACKAGE BODY pe_pkg IS"));
    // The gutter shows the text the frame computes.
    QCOMPARE(f.Frame->GutterText(line), gutter);
    QCOMPARE(MarginText(f.Editor(), line - 1), gutter);
    // "Go to line number" proposes the gutter number of the caret line and returns to it.
    f.Editor()->setCursorPosition(line - 1, 0);
    QCOMPARE(f.Frame->GetCurrentLineNr(), lineNr);
    f.Editor()->setCursorPosition(line < 30 ? 0 : 29, 0);
    f.Frame->GotoLine(lineNr);
    QCOMPARE(f.CaretLine(), line);

    // Through the window's dialog: line 35 proposes 6, and 6 returns there.
    if (line == 35) {
        TfrePanelPLSQLEditor panel(nullptr, nullptr);
        panel.SetConnection(f.Db.ConnID);
        panel.show();
        TfrePLSQLEdit *frame = panel.CurrentPLSQLEdit();
        QVERIFY(frame);
        TElementNumbering windowNumbering(frame);
        frame->Editor()->setText(SpecAndBodyAt30());
        QString proposed;
        TResultsFixture::OnModal([&proposed](QDialog *dialog) {
            if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
                proposed = input->textValue();
                input->setTextValue(QStringLiteral("6"));
                input->accept();
            }
        });
        frame->Editor()->setCursorPosition(34, 0);
        panel.findChild<QAction *>(QStringLiteral("acGotoLine"))->trigger();
        QCOMPARE(proposed, QStringLiteral("6"));
        int l = 0;
        int i = 0;
        frame->Editor()->getCursorPosition(&l, &i);
        QCOMPARE(l + 1, 35);
    }
}

void tst_PlsqlEditFrame::modified_line_marks_follow_saves_and_clean_compiles()
{
    TPlsqlFrameFixture f;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pe_pkg.sql"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(ValidPackage);
    }
    f.Frame->OpenThisFile(file);
    QCOMPARE(f.Frame->ChangedLines(), QList<int>());
    QCOMPARE(f.Frame->SavedLines(), QList<int>());
    // A typed change marks its line; a line break marks both lines it touches.
    f.Editor()->insertAt(QStringLiteral("  "), 9, 0);
    f.Editor()->insertAt(QStringLiteral("\n"), 13, 4);
    QCOMPARE(f.Frame->ChangedLines(), (QList<int>{9, 13, 14}));
    f.Frame->SaveToFile(file);
    QCOMPARE(f.Frame->ChangedLines(), QList<int>());
    QCOMPARE(f.Frame->SavedLines(), (QList<int>{9, 13, 14}));
    // A saved line changed again is a changed line; a clean compile saves the marks.
    f.Editor()->insertAt(QStringLiteral(" "), 9, 0);
    f.Editor()->insertAt(QStringLiteral(" "), 2, 0);
    QCOMPARE(f.Frame->ChangedLines(), (QList<int>{2, 9}));
    QCOMPARE(f.Frame->SavedLines(), (QList<int>{13, 14}));
    f.Frame->CompileSource(false);
    QCOMPARE(f.Status(), QStringLiteral("VALID"));
    QCOMPARE(f.Frame->ChangedLines(), QList<int>());
    QCOMPARE(f.Frame->SavedLines(), (QList<int>{2, 9, 13, 14}));
    // A compile with errors keeps the changed marks.
    f.Editor()->insertAt(QStringLiteral("x"), 9, 4);
    f.Frame->CompileSource(false);
    QCOMPARE(f.Status(), QStringLiteral("Has errors!"));
    QCOMPARE(f.Frame->ChangedLines(), QList<int>{9});
    // Loading a text starts without marks.
    f.Frame->OpenThisFile(file);
    QCOMPARE(f.Frame->ChangedLines(), QList<int>());
    QCOMPARE(f.Frame->SavedLines(), QList<int>());
}

void tst_PlsqlEditFrame::error_line_is_white_on_maroon_until_the_caret_moves()
{
    TPlsqlFrameFixture f;
    QString text = QString::fromLatin1(ValidPackage);
    text.replace(QStringLiteral("RETURN p_n * 2;"), QStringLiteral("RETURN p_missing * 2;"));
    f.SetText(text);
    f.Frame->CompileSource(false);
    QCOMPARE(f.Frame->ErrorLine(), 10);
    QsciScintilla *editor = f.Editor();
    const long lineStart = long(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 9L));
    const long lineEnd = long(editor->SendScintilla(QsciScintillaBase::SCI_GETLINEENDPOSITION, 9L));
    const auto whiteAt = [editor](long pos) {
        for (int indicator = 0; indicator < 32; ++indicator) {
            if (editor->SendScintilla(QsciScintillaBase::SCI_INDICATORVALUEAT, long(indicator), pos) != 0 &&
                editor->SendScintilla(QsciScintillaBase::SCI_INDICGETSTYLE, long(indicator)) ==
                    long(QsciScintilla::TextColorIndicator) &&
                editor->SendScintilla(QsciScintillaBase::SCI_INDICGETFORE, long(indicator)) == 0xFFFFFF) {
                return true;
            }
        }
        return false;
    };
    QVERIFY(whiteAt(lineStart));
    QVERIFY(whiteAt(lineEnd - 1));
    QVERIFY(!whiteAt(long(editor->SendScintilla(QsciScintillaBase::SCI_POSITIONFROMLINE, 10L))));
    // The maroon background is the error marker of that line.
    QVERIFY(editor->markersAtLine(9) != 0);
    editor->setCursorPosition(2, 0);
    QCoreApplication::processEvents();
    QCOMPARE(f.Frame->ErrorLine(), -1);
    QVERIFY(!whiteAt(lineStart));
}

void tst_PlsqlEditFrame::formatting_keeps_bookmarks()
{
    TPlsqlFrameFixture f;
    f.SetText(QStringLiteral("create or replace procedure pe_fmt is\n"
                             "begin\n"
                             "for r in (select 1 n from dual) loop\n"
                             "null;\n"
                             "end loop;\n"
                             "end;\n"));
    QsciScintilla *editor = f.Editor();
    const int bookmark = editor->markerDefine(QsciScintilla::Circle, 3);
    editor->markerAdd(1, bookmark);
    editor->markerAdd(4, bookmark);
    const QString before = editor->text();
    editor->selectAll();
    f.Frame->FormatText(fmDefault);
    QVERIFY2(editor->text() != before, qPrintable(editor->text()));
    QList<int> marked;
    for (int line = editor->markerFindNext(0, 1 << bookmark); line >= 0;
         line = editor->markerFindNext(line + 1, 1 << bookmark)) {
        marked.append(line);
    }
    QCOMPARE(marked, (QList<int>{1, 4}));
}

void tst_PlsqlEditFrame::error_code_of_a_message_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::newRow("PLS error") << "PLS-00201: identifier 'NO_SUCH_THING' must be declared"
                               << "PLS-00201";
    QTest::newRow("PL/SQL prefix") << "PL/SQL: ORA-00942: table or view does not exist"
                                   << "ORA-00942";
    QTest::newRow("PL/SQL prefix, any case") << "pl/sql: ora-00904: \"X\": invalid identifier"
                                             << "ORA-00904";
    QTest::newRow("statement ignored") << "PL/SQL: Statement ignored" << "";
    QTest::newRow("SQL statement ignored") << "PL/SQL: SQL Statement ignored" << "";
    QTest::newRow("code without a text") << "PLS-00103:" << "";
    QTest::newRow("code alone") << "  PLS-00103 " << "";
    QTest::newRow("code and a blank") << "  PLS-00103 x" << "PLS-00103";
    QTest::newRow("continuation line") << "   ;" << "";
    QTest::newRow("no number") << "ORA-ABCDE: nothing" << "";
    QTest::newRow("warning") << "PLW-06010: keyword \"NAME\" used as a defined name"
                             << "PLW-06010";
    QTest::newRow("empty") << "" << "";
}

void tst_PlsqlEditFrame::error_code_of_a_message()
{
    QFETCH(QString, message);
    QFETCH(QString, code);
    QCOMPARE(TfrePLSQLEdit::ErrorCodeOfMessage(message), code);
}

void tst_PlsqlEditFrame::help_on_error_reaches_the_lookup()
{
    TPlsqlFrameFixture f;
    QString text = QString::fromLatin1(ValidPackage);
    text.replace(QStringLiteral("RETURN p_n * 2;"), QStringLiteral("RETURN p_missing * 2;"));
    f.SetText(text);
    f.Frame->CompileSource(false);
    QVERIFY(f.Errors()->topLevelItemCount() > 0);
    f.Errors()->setCurrentItem(f.Errors()->topLevelItem(0));
    // Without a documentation lookup the action stays off.
    QVERIFY(!f.Frame->acHelpOnError->isEnabled());
    TSeam<TOracleHelpLookupSeam>::SetFactory(
        [] { return std::make_unique<TRecordingHelpLookup>(); });
    struct TRestore {
        ~TRestore() { TSeam<TOracleHelpLookupSeam>::SetFactory({}); }
    } restore;
    TRecordingHelpLookup::Codes.clear();
    f.Errors()->setCurrentItem(nullptr);
    f.Errors()->setCurrentItem(f.Errors()->topLevelItem(0));
    QVERIFY(f.Frame->acHelpOnError->isEnabled());
    f.Frame->acHelpOnError->trigger();
    const QString expected = TfrePLSQLEdit::ErrorCodeOfMessage(f.Entry(0).at(4));
    QVERIFY2(!expected.isEmpty(), qPrintable(f.Entry(0).at(4)));
    QCOMPARE(TRecordingHelpLookup::Codes, QStringList{expected});
}

void tst_PlsqlEditFrame::declaration_and_implementation_jump_data()
{
    // ValidPackage: twice declared on line 2 and implemented from line 8, note on 3 and 12.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("declaration of twice") << 2 << 8;
    QTest::newRow("declaration of note") << 3 << 12;
    QTest::newRow("implementation header") << 8 << 2;
    QTest::newRow("inside an implementation") << 10 << 2;
    QTest::newRow("inside the second implementation") << 14 << 3;
}

void tst_PlsqlEditFrame::declaration_and_implementation_jump()
{
    QFETCH(int, from);
    QFETCH(int, to);
    TPlsqlFrameFixture f;
    f.SetText(QString::fromLatin1(ValidPackage), from - 1);
    f.Frame->SourceJumpTo();
    QCOMPARE(f.CaretLine(), to);
    // Nothing to jump to outside the members: the caret stays.
    f.SetText(QStringLiteral("CREATE OR REPLACE PROCEDURE pe_x IS\nBEGIN\n  NULL;\nEND;\n"), 2);
    f.Frame->SourceJumpTo();
    QCOMPARE(f.CaretLine(), 3);
}

void tst_PlsqlEditFrame::complete_source_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caretLine");
    QTest::addColumn<bool>("bodyExtraLine");
    QTest::addColumn<QString>("expected");

    const QString spec = "CREATE OR REPLACE PACKAGE pe_cs IS\n"
                         "  PROCEDURE a(p NUMBER);\n"
                         "  PROCEDURE b(p NUMBER);\n"
                         "  PROCEDURE c(p NUMBER);\n"
                         "END pe_cs;\n"
                         "/\n";
    const QString bodyAC = "CREATE OR REPLACE PACKAGE BODY pe_cs IS\n"
                           "  PROCEDURE a(p NUMBER) IS\n"
                           "  BEGIN\n"
                           "    NULL;\n"
                           "  END a;\n"
                           "  PROCEDURE c(p NUMBER) IS\n"
                           "  BEGIN\n"
                           "    NULL;\n"
                           "  END c;\n"
                           "END pe_cs;\n"
                           "/\n";
    const QString stubB = "  PROCEDURE b(p NUMBER) IS\n"
                          "  BEGIN\n"
                          "    Null;\n"
                          "  END b;\n"
                          "\n";
    QString expected = bodyAC;
    expected.insert(expected.indexOf("  PROCEDURE c"), stubB);
    QTest::newRow("stub of B before C") << spec + "\n" + bodyAC << 2 << false << spec + "\n" + expected;
    expected = bodyAC;
    expected.insert(expected.indexOf("  PROCEDURE c"), "\n" + stubB);
    QTest::newRow("stub of B with the extra line") << spec + "\n" + bodyAC << 2 << true
                                                   << spec + "\n" + expected;
    QString bodyA = bodyAC;
    bodyA.remove(bodyA.indexOf("  PROCEDURE c"), bodyA.indexOf("END pe_cs;") - bodyA.indexOf("  PROCEDURE c"));
    expected = bodyA;
    expected.insert(expected.indexOf("END pe_cs;"), "  PROCEDURE c(p NUMBER) IS\n  BEGIN\n    Null;\n  END c;\n\n");
    QTest::newRow("stub of C before the closing END") << spec + "\n" + bodyA << 3 << false
                                                       << spec + "\n" + expected;
    const QString standalone = "CREATE OR REPLACE PROCEDURE pe_alone(p NUMBER) IS\nBEGIN\n  NULL;\nEND;\n/\n";
    QTest::newRow("stand-alone routine") << standalone << 1 << false << standalone;
    QTest::newRow("specification without its body") << spec << 2 << false << spec;
    const QString stubA = "  PROCEDURE a(p NUMBER) IS\n  BEGIN\n    Null;\n  END a;\n\n";
    const QString emptyBody = "CREATE OR REPLACE PACKAGE BODY pe_cs IS\nEND pe_cs;\n";
    expected = emptyBody;
    expected.insert(expected.indexOf("END pe_cs;"), stubA);
    QTest::newRow("first member of an empty body") << spec + "\n" + emptyBody + "/\n"
                                                   << 1 << false << spec + "\n" + expected + "/\n";
    QTest::newRow("empty body at the end without a slash")
        << spec + "\n" + emptyBody << 1 << false << spec + "\n" + expected;
    QTest::newRow("member already in the body") << spec + "\n" + bodyAC << 1 << false
                                                << spec + "\n" + bodyAC;
}

void tst_PlsqlEditFrame::complete_source()
{
    QFETCH(QString, text);
    QFETCH(int, caretLine);
    QFETCH(bool, bodyExtraLine);
    QFETCH(QString, expected);
    TPlsqlFrameFixture f;
    TFormatterConfig *formatter = StandardEditorConfig()->Formatter.get();
    const bool oldExtra = formatter->FormatSQLPackageBodyExtraLineSpace;
    const int oldIndent = formatter->FormatSQLIndent;
    formatter->FormatSQLPackageBodyExtraLineSpace = bodyExtraLine;
    formatter->FormatSQLIndent = 1;
    struct TRestore {
        TFormatterConfig *F;
        bool Extra;
        int Indent;
        ~TRestore()
        {
            F->FormatSQLPackageBodyExtraLineSpace = Extra;
            F->FormatSQLIndent = Indent;
        }
    } restore{formatter, oldExtra, oldIndent};
    f.SetText(text, caretLine);
    f.Frame->CompleteSource();
    QCOMPARE(f.Editor()->text(), expected);
    if (expected != text && expected.contains(QLatin1String("END a;")) &&
        expected.contains(QLatin1String("END b;")) && expected.contains(QLatin1String("END c;"))) {
        // The stub compiles with its package.
        f.Frame->CompileSource(false);
        QCOMPARE(f.Status(), QStringLiteral("VALID"));
    }
}

void tst_PlsqlEditFrame::open_lru_file_shows_the_recent_files()
{
    TResultsFixture db;
    TfrePanelPLSQLEditor panel(nullptr, nullptr);
    panel.SetConnection(db.ConnID);
    panel.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pe_recent.sql"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(ValidPackage);
    }
    panel.LRUManager()->NotifyFileOpened(file);
    QAction *reopen = panel.findChild<QAction *>(QStringLiteral("acOpenLRU"));
    QVERIFY(reopen && reopen->isEnabled());
    QCOMPARE(reopen->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    reopen->trigger();
    auto *menu = panel.findChild<QMenu *>(QStringLiteral("pmuLRU"));
    QVERIFY(menu && menu->isVisible());
    bool listed = false;
    for (QAction *entry : menu->actions()) {
        listed = listed || entry->text().contains(QLatin1String("pe_recent.sql"));
    }
    QVERIFY(listed);
    menu->hide();
}

void tst_PlsqlEditFrame::every_window_key_in_the_editor_runs_its_action()
{
    TResultsFixture db;
    TfrePanelPLSQLEditor panel(nullptr, nullptr);
    panel.SetConnection(db.ConnID);
    panel.resize(900, 700);
    panel.show();
    // Dialogs and menus that an action opens are closed as soon as they show.
    TResultsFixture::OnModal([](QDialog *dialog) { dialog->reject(); });
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
            dialog->reject();
        }
        if (QWidget *popup = QApplication::activePopupWidget()) {
            popup->close();
        }
    });
    closer.start(20);
    QStringList silent;
    int tried = 0;
    for (QAction *action : panel.findChildren<QAction *>()) {
        if (action->shortcut().isEmpty() || action->parent() != &panel) {
            continue;
        }
        TfrePLSQLEdit *frame = panel.CurrentPLSQLEdit();
        QVERIFY(frame);
        QsciScintilla *editor = frame->Editor();
        editor->setText(QString::fromLatin1(ValidPackage));
        editor->setSelection(1, 2, 1, 10);
        panel.UpdateActions();
        // An action whose handler raises an error for the user (Describe of a name that is no
        // object) ran as well; its error ends the key's dispatch before later slots.
        int runs = 0;
        const QMetaObject::Connection seen = QObject::connect(
            action, &QAction::triggered, &panel, [&runs] { ++runs; }, Qt::DirectConnection);
        panel.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&panel));
        editor->setFocus();
        QCoreApplication::processEvents();
        if (!action->isEnabled()) {
            continue;
        }
        bool raised = false;
        try {
            QTest::keySequence(editor, action->shortcut());
        } catch (const std::exception &) {
            raised = true;
        }
        QTest::qWait(30);
        QObject::disconnect(seen);
        ++tried;
        if (raised && runs == 0) {
            runs = 1;
        }
        if (runs != 1) {
            silent.append(action->objectName() + u' ' + action->shortcut().toString());
        }
    }
    closer.stop();
    QVERIFY(tried > 20);
    QVERIFY2(silent.isEmpty(), qPrintable(silent.join(u',')));
}

void tst_PlsqlEditFrame::dropped_file_opens_in_the_current_connections_window()
{
    TResultsFixture db;
    QWidget workArea;
    QLabel title;
    TModulePanelManager panels(&workArea, &title);
    ModulePanelManager = &panels;
    struct TRestore {
        ~TRestore() { ModulePanelManager = nullptr; }
    } restore;
    if (!ModuleManager()->FindModuleByName(QStringLiteral("TModulePLSQLEditor"))) {
        RegisterStandardModules(ModuleManager());
    }
    RegisterPLSQLEditorPanel();
    auto *module = static_cast<TModuleNewWindow *>(
        ModuleManager()->FindModuleByName(QStringLiteral("TModulePLSQLEditor")));
    QVERIFY(module && module->AcceptsDroppedFiles());
    // A window of the connection is the current one.
    QVERIFY(panels.CreateConnectedModulePanel(module->GetPanelClass(), module, db.ConnID));
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pe_dropped.sql"));
    {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(ValidPackage);
    }
    module->DropFile(file);
    auto *window = qobject_cast<TfrePanelPLSQLEditor *>(panels.ActivePanel());
    QVERIFY(window);
    QCOMPARE(window->ConnID(), db.ConnID);
    QCOMPARE(window->CurrentPLSQLEdit()->FileName(), file);
    QCOMPARE(window->CurrentPLSQLEdit()->Editor()->text(), QString::fromLatin1(ValidPackage));
    // Its outline shows the dropped package.
    QCOMPARE(window->CurrentPLSQLEdit()->Navigator()->Analyzer().ItemCount(), 2);
    panels.CloseAllPanels();
}

BRENVO_TEST(tst_PlsqlEditFrame)
#include "tst_PlsqlEditFrame.moc"
