#include "TestRegistry.h"

#include "../results/ResultsTestUtil.h"

#include "core/ErrorMessage.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "editors/PlsqlDebugFrame.h"
#include "editors/PlsqlDebuggerWindow.h"
#include "editors/RunProcedureDialog.h"
#include "editors/SqlEditFrame.h"
#include "results/GridNavigator.h"
#include "scripting/ScriptGenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QAction>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

namespace
{

// Lines 15 to 110 of the package body: a long run of simple statements.
QString FillerLines()
{
    QString text;
    for (int line = 15; line <= 110; ++line) {
        text += QStringLiteral("    v_total := v_total + 1;\n");
    }
    return text;
}

// Body lines as the stored unit numbers them.
const QString PackageBody = QStringLiteral(
    "create or replace package body dbg_pkg is\n"          // 1
    "  function twice(p_n number) return number is\n"       // 2
    "    v_r number;\n"                                     // 3
    "  begin\n"                                             // 4
    "    v_r := p_n * 2;\n"                                 // 5
    "    return v_r;\n"                                     // 6
    "  end twice;\n"                                        // 7
    "\n"                                                    // 8
    "  procedure run_all is\n"                              // 9
    "    v_total number := 0;\n"                            // 10
    "  begin\n"                                             // 11
    "    v_total := twice(3);\n"                            // 12
    "    dbg_util.note(v_total);\n"                         // 13
    "    g_count := g_count + 1;\n")                        // 14
    + FillerLines() +                                       // 15 .. 110
    QStringLiteral("    dbms_output.put_line('total ' || v_total);\n"  // 111
                   "  end run_all;\n"                                  // 112
                   "end dbg_pkg;");                                    // 113

// Errors, confirmations and messages the window shows; confirmations are answered Yes.
class TDebugDialogs : public TDialogManagerSeam
{
public:
    void ShowMessage(QWidget *, const QString &text) override { Messages.append(text); }
    QMessageBox::StandardButton Confirm(QWidget *, const QString &text,
                                        QMessageBox::StandardButtons) override
    {
        Confirms.append(text);
        return Answer;
    }
    void ShowError(QWidget *, const QString &text) override { Errors.append(text); }
    static inline QStringList Messages;
    static inline QStringList Confirms;
    static inline QStringList Errors;
    static inline QMessageBox::StandardButton Answer = QMessageBox::Yes;
};

// A debugger window on a fresh database holding a package that calls a second one, a
// stand-alone procedure, a procedure that raises and one that sleeps, none compiled with debug
// information. Modal dialogs go to Answer (the run dialog picks RunProc); error dialogs are
// recorded and closed.
class TDebuggerWindowFixture
{
public:
    TDebuggerWindowFixture()
    {
        FSavedManager = OracleManager;
        OracleManager = Db.Manager.get();
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &Generator;
        TDebugDialogs::Messages.clear();
        TDebugDialogs::Confirms.clear();
        TDebugDialogs::Errors.clear();
        TDebugDialogs::Answer = QMessageBox::Yes;
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TDebugDialogs>(); });
        FreeDialogManager();
        for (const QString &sql :
             {QStringLiteral("create or replace package dbg_util is\n"
                             "  procedure note(p_n number);\nend dbg_util;"),
              QStringLiteral("create or replace package body dbg_util is\n"  // 1
                             "  procedure note(p_n number) is\n"            // 2
                             "  begin\n"                                    // 3
                             "    dbms_output.put_line('note ' || p_n);\n"  // 4
                             "  end note;\n"                                // 5
                             "end dbg_util;"),                              // 6
              QStringLiteral("create or replace package dbg_pkg is\n"
                             "  g_count number := 0;\n"
                             "  procedure run_all;\n"
                             "  function twice(p_n number) return number;\nend dbg_pkg;"),
              PackageBody,
              QStringLiteral("create or replace procedure dbg_proc is\n"  // 1
                             "  v_sum number := 0;\n"                     // 2
                             "begin\n"                                    // 3
                             "  for i in 1 .. 3 loop\n"                   // 4
                             "    v_sum := v_sum + i;\n"                  // 5
                             "  end loop;\n"                              // 6
                             "  dbms_output.put_line('sum ' || v_sum);\n" // 7
                             "end;"),                                     // 8
              QStringLiteral("create or replace procedure dbg_fail is\n"                 // 1
                             "begin\n"                                                   // 2
                             "  dbms_output.put_line('before');\n"                       // 3
                             "  raise_application_error(-20001, 'failed on purpose');\n" // 4
                             "end;"),                                                    // 5
              QStringLiteral("create or replace procedure dbg_slow is\n"  // 1
                             "begin\n"                                    // 2
                             "  dbms_output.put_line('slow');\n"          // 3
                             "  dbms_session.sleep(2);\n"                 // 4
                             "  dbms_output.put_line('slept');\n"         // 5
                             "end;"),                                     // 6
              QStringLiteral("create or replace trigger dbg_trg before insert on dbg_tab "
                             "for each row begin null; end;")}) {
            if (sql.contains(QLatin1String("dbg_tab"))) {
                Db.Exec(QStringLiteral("create table dbg_tab (n number)"));
            }
            Db.Exec(sql);
        }
        TResultsFixture::OnModal([this](QDialog *dialog) { AnswerDialog(dialog); });
        Window = new TfrePanelPLSQLDebugger(nullptr, nullptr);
        Window->SetConnection(Db.ConnID);
        Window->resize(1000, 760);
        Window->show();
    }
    ~TDebuggerWindowFixture()
    {
        TDialogManager::SetModalHook({});
        if (Window) {
            if (Window->DebuggerActive() && !Window->CallWaiting()) {
                Window->StopDebugger();
            }
            delete Window.data();
        }
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
        OracleScriptGenerator = FSavedGenerator;
        OracleManager = FSavedManager;
    }

    void AnswerDialog(QDialog *dialog)
    {
        if (auto *select = qobject_cast<TfrmSelectPLSQLObjectDialog *>(dialog)) {
            select->cbxObjectType->setCurrentIndex(select->cbxObjectType->findText(SelectType));
            const QList<QListWidgetItem *> found = select->lbxObjects->findItems(SelectName, Qt::MatchExactly);
            SelectOffered = select->lbxObjects->count();
            if (!found.isEmpty()) {
                select->lbxObjects->setCurrentItem(found.first());
            }
            select->btnOk->click();
        } else if (auto *run = qobject_cast<TfrmRunProcedure *>(dialog)) {
            auto *combo = run->findChild<QComboBox *>(QStringLiteral("cbxProcName"));
            combo->setCurrentIndex(combo->findText(RunProc));
            auto *arguments = run->findChild<QTableWidget *>(QStringLiteral("sgdArguments"));
            for (int row = 0; row < RunValues.size() && row < arguments->rowCount(); ++row) {
                arguments->item(row, 3)->setText(RunValues.at(row));
            }
            run->findChild<QPushButton *>(QStringLiteral("btnOk"))->click();
        } else if (auto *input = qobject_cast<QInputDialog *>(dialog)) {
            InputTitles.append(input->windowTitle() + u'|' + input->labelText() + u'|' +
                               input->textValue());
            input->setTextValue(InputAnswer);
            input->accept();
        } else if (auto *error = qobject_cast<TfrmErrorMessage *>(dialog)) {
            TDebugDialogs::Errors.append(error->lblMessage->text());
            error->close();
        }
    }

    TfrePLSQLDebug *Frame() const { return Window->GetCurrentDebugger(); }
    void Load(const QString &type, const QString &name)
    {
        SelectType = type;
        SelectName = name;
        Window->acLoadObject->trigger();
    }
    QStringList Column(QTreeWidget *list, int column) const
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            texts.append(list->topLevelItem(i)->text(column));
        }
        return texts;
    }
    QStringList Watches() const
    {
        QStringList rows;
        for (int i = 0; i < Frame()->lvWatches->topLevelItemCount(); ++i) {
            rows.append(Frame()->lvWatches->topLevelItem(i)->text(0) + u'=' +
                        Frame()->lvWatches->topLevelItem(i)->text(1));
        }
        return rows;
    }
    // Toggles a breakpoint by a click in the gutter.
    void GutterClick(int line) { emit Frame()->Editor()->marginClicked(1, line - 1, Qt::NoModifier); }
    bool HasMarker(TfrePLSQLDebug *frame, int line, int marker) const
    {
        return (frame->Editor()->markersAtLine(line - 1) & (1 << marker)) != 0;
    }
    int CaretLine(TfrePLSQLDebug *frame) const { return frame->CaretLine(); }
    void Compile()
    {
        Window->acCompile->trigger();
    }
    void AddWatch(const QString &name)
    {
        InputAnswer = name;
        Window->acAddWatch->trigger();
    }
    void Run(const QString &proc)
    {
        RunProc = proc;
        Window->acRunProcedure->trigger();
    }
    // Sessions the engine has open, the counting one not included.
    int EngineSessions()
    {
        const TConnID counter = Db.Manager->CreateConnection(
            QStringLiteral("system"), QStringLiteral("manager"), Db.DatabasePath());
        const int count = Db.Value(QStringLiteral("select count(*) from v$session"), counter).toInt();
        Db.Manager->EndConnection(counter);
        return count - 1;
    }

    TResultsFixture Db;
    TOracleScriptGenerator Generator;
    QPointer<TfrePanelPLSQLDebugger> Window;
    QString SelectType;
    QString SelectName;
    int SelectOffered = 0;
    QString RunProc;
    QStringList RunValues; // the Value column of the run dialog, row by row
    QString InputAnswer;
    QStringList InputTitles;

private:
    TOracleManagerSeam *FSavedManager = nullptr;
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
};

} // namespace

// The PL/SQL debugger window driven through its actions and named widgets on the embedded
// engine, the target block on a worker of its own.
class tst_PlsqlDebugger : public QObject
{
    Q_OBJECT
private slots:
    void loads_an_object_with_marks_and_breakpoints();
    void select_dialog_refuses_other_types_data();
    void select_dialog_refuses_other_types();
    void a_debug_run_steps_traces_and_cancels();
    void standalone_unit_stops_and_refused_breakpoint_is_marked();
    void failing_target_ends_the_run_once();
    void ending_a_run_releases_the_target_data();
    void ending_a_run_releases_the_target();
    void compile_debug_quotes_names();
    void sql_editor_of_the_connection_is_told_busy_during_a_wait();
    void watches_read_a_package_body_at_a_breakpoint_data();
    void watches_read_a_package_body_at_a_breakpoint();
    void a_run_without_the_debug_privilege_names_it();
};

void tst_PlsqlDebugger::loads_an_object_with_marks_and_breakpoints()
{
    TDebuggerWindowFixture f;
    QVERIFY(!f.Window->acRunProcedure->isEnabled());
    f.Load(QStringLiteral("PACKAGE"), QStringLiteral("DBG_PKG"));
    TfrePLSQLDebug *frame = f.Frame();
    QVERIFY(frame);
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QCOMPARE(f.Window->findChild<QTabWidget *>(QStringLiteral("pclMain"))->tabText(0),
             QStringLiteral("DEMO.DBG_PKG"));
    QCOMPARE(frame->ObjectType(), QStringLiteral("PACKAGE"));
    QVERIFY(frame->Editor()->text().startsWith(QLatin1String("CREATE OR REPLACE package body dbg_pkg is")));
    QCOMPARE(frame->Editor()->text(11), QStringLiteral("    v_total := twice(3);\n"));
    // The generator's CR LF text is shown line for line: as many lines as the stored unit.
    QCOMPARE(QString::number(frame->Editor()->lines()),
             f.Db.Value(QStringLiteral("select count(*) from user_source where name = 'DBG_PKG' "
                                       "and type = 'PACKAGE BODY'")));
    QVERIFY(frame->Editor()->isReadOnly());
    QCOMPARE(frame->ProgInfo().NameSpace, 2);
    // Compiled without debug information: no executable-line marks.
    QCOMPARE(frame->LineMarks(), QList<int>());
    QVERIFY(!f.HasMarker(frame, 5, TfrePLSQLDebug::ExecutableLineMarker));
    f.Compile();
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QVERIFY(frame->LineMarks().contains(5));
    QVERIFY(frame->LineMarks().contains(12));
    QVERIFY(!frame->LineMarks().contains(8));
    QVERIFY(f.HasMarker(frame, 12, TfrePLSQLDebug::ExecutableLineMarker));
    QVERIFY(!f.HasMarker(frame, 8, TfrePLSQLDebug::ExecutableLineMarker));

    // F5 on lines 100 and 20, a gutter click on line 3: listed by line number.
    frame->Editor()->setCursorPosition(99, 0);
    f.Window->acSetBreakpoint->trigger();
    frame->Editor()->setCursorPosition(19, 0);
    f.Window->acSetBreakpoint->trigger();
    f.GutterClick(3);
    QCOMPARE(f.Column(frame->lvBreakpoints, 0),
             (QStringList{QStringLiteral("3"), QStringLiteral("20"), QStringLiteral("100")}));
    QVERIFY(f.HasMarker(frame, 20, TfrePLSQLDebug::BreakpointMarker));
    QVERIFY(f.HasMarker(frame, 20, TfrePLSQLDebug::BreakpointLineMarker));
    // Line 3 holds a declaration only: the breakpoint shows in the colour of a line without code.
    QVERIFY(f.HasMarker(frame, 3, TfrePLSQLDebug::InactiveBreakpointLineMarker));
    // A blank line gets none, and F5 is off there.
    frame->Editor()->setCursorPosition(7, 0);
    QTRY_VERIFY(!f.Window->acSetBreakpoint->isEnabled());
    f.GutterClick(8);
    QCOMPARE(frame->BreakpointCount(), 3);
    // A second click takes the breakpoint away.
    f.GutterClick(20);
    QCOMPARE(f.Column(frame->lvBreakpoints, 0), (QStringList{QStringLiteral("3"), QStringLiteral("100")}));
    QVERIFY(!f.HasMarker(frame, 20, TfrePLSQLDebug::BreakpointMarker));

    // A condition is kept and shown.
    f.InputAnswer = QStringLiteral("v_total > 10");
    QTreeWidgetItem *row = frame->lvBreakpoints->topLevelItem(1);
    emit frame->lvBreakpoints->itemDoubleClicked(row, 0);
    QCOMPARE(f.InputTitles.last(), QStringLiteral("Edit breakpoint|Condition|"));
    QCOMPARE(frame->lvBreakpoints->topLevelItem(1)->text(1), QStringLiteral("v_total > 10"));
    QCOMPARE(frame->GetBreakpoint(1).Condition + frame->GetBreakpoint(0).Condition,
             QStringLiteral("v_total > 10"));

    // A watch outside a run: its value is not available; the prompt offers the caret's word.
    frame->Editor()->setCursorPosition(11, 8);
    f.AddWatch(QStringLiteral("V_TOTAL"));
    QCOMPARE(f.InputTitles.last(), QStringLiteral("Add watch|Enter variable name|v_total"));
    QCOMPARE(f.Watches(), QStringList{QStringLiteral("V_TOTAL=n/a")});

    // A second object goes to a new tab; the first keeps its breakpoints.
    f.Load(QStringLiteral("PROCEDURE"), QStringLiteral("DBG_PROC"));
    QCOMPARE(f.Window->DebuggerCount(), 2);
    QCOMPARE(f.Frame()->GetEditorTitle(), QStringLiteral("DEMO.DBG_PROC"));
    QCOMPARE(f.Frame()->ProgInfo().NameSpace, 1);
    QCOMPARE(f.Window->GetDebugger(0)->BreakpointCount(), 2);
    f.Window->acClose->trigger();
    QCOMPARE(f.Window->DebuggerCount(), 1);
}

void tst_PlsqlDebugger::select_dialog_refuses_other_types_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("trigger") << "TRIGGER" << "DBG_TRG" << "Unsupported object type: TRIGGER";
    QTest::newRow("package body") << "PACKAGE BODY" << "DBG_UTIL" << QString();
    QTest::newRow("function list") << "FUNCTION" << "DBG_PKG" << QString();
}

void tst_PlsqlDebugger::select_dialog_refuses_other_types()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, error);
    TDebuggerWindowFixture f;
    f.Load(type, name);
    if (type == QLatin1String("FUNCTION")) {
        // No function in the schema: the dialog offers nothing and OK does not close it.
        QCOMPARE(f.SelectOffered, 0);
        QCOMPARE(f.Frame()->ObjectName(), QString());
        return;
    }
    QVERIFY(f.SelectOffered > 0);
    if (error.isEmpty()) {
        QCOMPARE(TDebugDialogs::Errors, QStringList());
        QCOMPARE(f.Frame()->GetEditorTitle(), QStringLiteral("DEMO.") + name);
    } else {
        QCOMPARE(TDebugDialogs::Errors, QStringList{error});
        QCOMPARE(f.Frame()->ObjectName(), QString());
        QCOMPARE(f.Frame()->Editor()->text(), QString());
    }
}

void tst_PlsqlDebugger::a_debug_run_steps_traces_and_cancels()
{
    TDebuggerWindowFixture f;
    f.Load(QStringLiteral("PACKAGE"), QStringLiteral("DBG_PKG"));
    f.Compile();
    TfrePLSQLDebug *pkg = f.Frame();
    f.GutterClick(12);
    f.AddWatch(QStringLiteral("V_TOTAL"));
    f.AddWatch(QStringLiteral("G_COUNT"));
    // dbg_util must carry debug information for the trace into it.
    f.Db.Exec(QStringLiteral("alter package dbg_util compile debug"));

    f.Run(QStringLiteral("RUN_ALL"));
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    // Every tab's object carries debug information: the run asks nothing.
    QCOMPARE(TDebugDialogs::Confirms, QStringList());
    QVERIFY(f.Window->DebuggerActive());
    QCOMPARE(f.Window->RunInfo()->LineNr, 12);
    QVERIFY(f.HasMarker(pkg, 12, TfrePLSQLDebug::CurrentLineMarker));
    QCOMPARE(f.CaretLine(pkg), 12);
    QCOMPARE(f.Watches(), (QStringList{QStringLiteral("V_TOTAL=0"), QStringLiteral("G_COUNT=0")}));
    QVERIFY(pkg->lbxCallStack->count() >= 2);
    // The oldest frame (the call block) first, the current one last.
    QVERIFY(pkg->lbxCallStack->item(0)->text().contains(QLatin1String("anonymous block")));
    QVERIFY(pkg->lbxCallStack->item(pkg->lbxCallStack->count() - 1)
                ->text()
                .endsWith(QLatin1String("DEMO.DBG_PKG (line 12)")));
    // While the target stands, the idle actions are off and the run's on.
    QVERIFY(!f.Window->acRunProcedure->isEnabled());
    QVERIFY(!f.Window->acCompile->isEnabled());
    QVERIFY(f.Window->acStepOver->isEnabled());
    QVERIFY(f.Window->acCancelDebugger->isEnabled());

    f.Window->acStepOver->trigger();
    QCOMPARE(f.Window->RunInfo()->LineNr, 13);
    QVERIFY(!f.HasMarker(pkg, 12, TfrePLSQLDebug::CurrentLineMarker));
    QVERIFY(f.HasMarker(pkg, 13, TfrePLSQLDebug::CurrentLineMarker));
    QCOMPARE(f.Watches().first(), QStringLiteral("V_TOTAL=6"));

    // A breakpoint toggled twice during the run: the server's breakpoint is gone.
    f.GutterClick(14);
    const int serverId = pkg->GetBreakpoint(1).BreakpointID;
    QVERIFY(serverId > 0);
    f.GutterClick(14);
    QCOMPARE(pkg->BreakpointCount(), 1);
    QCOMPARE(f.Window->Debugger()->DeleteBreakpoint(serverId), 13); // no such breakpoint

    // Trace into a package that no tab shows: its body opens in a new tab on the line.
    f.Window->acTraceInto->trigger();
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QCOMPARE(f.Window->DebuggerCount(), 2);
    TfrePLSQLDebug *util = f.Frame();
    QVERIFY(util != pkg);
    QCOMPARE(util->GetEditorTitle(), QStringLiteral("DEMO.DBG_UTIL"));
    QCOMPARE(f.Window->findChild<QTabWidget *>(QStringLiteral("pclMain"))->currentIndex(), 1);
    QCOMPARE(f.Window->RunInfo()->ProgramInfo.Name, QStringLiteral("DBG_UTIL"));
    QCOMPARE(f.CaretLine(util), f.Window->RunInfo()->LineNr);
    QVERIFY(f.HasMarker(util, f.Window->RunInfo()->LineNr, TfrePLSQLDebug::CurrentLineMarker));
    QVERIFY(!f.HasMarker(pkg, 13, TfrePLSQLDebug::CurrentLineMarker));
    QVERIFY(util->lbxCallStack->count() >= 3);

    // Cancel debugger while the target waits: aborted, detached, target session ended.
    QCOMPARE(f.Db.Manager->ConnectionCount(), 2);
    f.Window->acCancelDebugger->trigger();
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QVERIFY(!f.Window->DebuggerActive());
    QVERIFY(!f.Window->RunInfo());
    QCOMPARE(f.Window->DebugConnID(), NoConnection);
    QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
    QCOMPARE(f.EngineSessions(), 1);
    QCOMPARE(util->lbxCallStack->count(), 0);
    QCOMPARE(pkg->lbxCallStack->count(), 0);
    QCOMPARE(util->mmoDBMSOutput->toPlainText(), QString());
    f.Window->ShowFileIndex(0);
    QCOMPARE(f.Watches(), (QStringList{QStringLiteral("V_TOTAL=n/a"), QStringLiteral("G_COUNT=n/a")}));
    QVERIFY(!f.HasMarker(util, 4, TfrePLSQLDebug::CurrentLineMarker));
    QVERIFY(f.Window->acRunProcedure->isEnabled());
    QVERIFY(!f.Window->acStepOver->isEnabled());

    // A second run with the breakpoint still listed stops there again and can be stepped.
    f.Run(QStringLiteral("RUN_ALL"));
    QCOMPARE(f.Window->RunInfo()->LineNr, 12);
    f.Window->acCancelDebugger->trigger();
    QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
}

void tst_PlsqlDebugger::standalone_unit_stops_and_refused_breakpoint_is_marked()
{
    TDebuggerWindowFixture f;
    f.Load(QStringLiteral("PROCEDURE"), QStringLiteral("DBG_PROC"));
    f.Compile();
    TfrePLSQLDebug *frame = f.Frame();
    QVERIFY(frame->LineMarks().contains(5));
    QVERIFY(!frame->LineMarks().contains(3));
    f.GutterClick(3); // "begin": no code there, the server refuses it
    f.GutterClick(7);
    f.AddWatch(QStringLiteral("V_SUM"));
    f.Run(QStringLiteral("DBG_PROC"));
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QVERIFY(f.Window->DebuggerActive());
    // The stand-alone unit's breakpoint holds (namespace of top-level units).
    QCOMPARE(f.Window->RunInfo()->ProgramInfo.Name, QStringLiteral("DBG_PROC"));
    QCOMPARE(f.Window->RunInfo()->LineNr, 7);
    QCOMPARE(f.Watches(), QStringList{QStringLiteral("V_SUM=6")});
    QCOMPARE(frame->lvBreakpoints->topLevelItem(0)->text(0), QStringLiteral("3"));
    QVERIFY(frame->lvBreakpoints->topLevelItem(0)->text(2).startsWith(QLatin1String("Not set")));
    QCOMPARE(frame->lvBreakpoints->topLevelItem(1)->text(2), QString());
    QVERIFY(frame->GetBreakpoint(1).BreakpointID > 0 || frame->GetBreakpoint(0).BreakpointID > 0);

    // Stepping out into the call block runs on to the end: the run stops by itself and the
    // block's output appears in the active tab.
    f.Window->acStepOver->trigger();
    f.Window->acStepOver->trigger();
    QTRY_VERIFY(!f.Window->DebuggerActive());
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QVERIFY(frame->mmoDBMSOutput->toPlainText().contains(QLatin1String("sum 6")));
    QCOMPARE(f.Watches(), QStringList{QStringLiteral("V_SUM=n/a")});
    QCOMPARE(frame->lvBreakpoints->topLevelItem(0)->text(2), QString());
    QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
    QCOMPARE(f.EngineSessions(), 1);
}

void tst_PlsqlDebugger::failing_target_ends_the_run_once()
{
    TDebuggerWindowFixture f;
    f.Load(QStringLiteral("PROCEDURE"), QStringLiteral("DBG_FAIL"));
    f.Compile();
    f.GutterClick(3);
    f.Run(QStringLiteral("DBG_FAIL"));
    QCOMPARE(f.Window->RunInfo()->LineNr, 3);
    f.Window->acStepOver->trigger();
    if (f.Window->DebuggerActive()) {
        f.Window->acStepOver->trigger();
    }
    QTRY_VERIFY(!f.Window->DebuggerActive());
    QCOMPARE(TDebugDialogs::Errors.size(), 1);
    QVERIFY2(TDebugDialogs::Errors.first().contains(QLatin1String("ORA-20001")),
             qPrintable(TDebugDialogs::Errors.first()));
    QVERIFY(f.Frame()->mmoDBMSOutput->toPlainText().contains(QLatin1String("before")));
    QVERIFY(f.Window->acRunProcedure->isEnabled());
    QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
    // The late end of that block changes nothing, and a new run works.
    QTest::qWait(50);
    QCOMPARE(TDebugDialogs::Errors.size(), 1);
    f.Run(QStringLiteral("DBG_FAIL"));
    QCOMPARE(f.Window->RunInfo()->LineNr, 3);
    f.Window->acCancelDebugger->trigger();
    QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
}

void tst_PlsqlDebugger::ending_a_run_releases_the_target_data()
{
    QTest::addColumn<bool>("close");
    QTest::addColumn<bool>("duringContinue");
    QTest::newRow("cancel at a breakpoint") << false << false;
    QTest::newRow("close at a breakpoint") << true << false;
    QTest::newRow("cancel while continue waits") << false << true;
    QTest::newRow("close while continue waits") << true << true;
}

void tst_PlsqlDebugger::ending_a_run_releases_the_target()
{
    QFETCH(bool, close);
    QFETCH(bool, duringContinue);
    TDebuggerWindowFixture f;
    f.Load(QStringLiteral("PROCEDURE"), QStringLiteral("DBG_SLOW"));
    f.Compile();
    f.GutterClick(4);
    f.Run(QStringLiteral("DBG_SLOW"));
    QCOMPARE(f.Window->RunInfo()->LineNr, 4);
    QCOMPARE(f.Db.Manager->ConnectionCount(), 2);
    // What acCloseWindow of the main window does with the active window.
    auto closeWindow = [&f] {
        if (!f.Window->RefuseCloseWhileRunning() && f.Window->CloseQuery()) {
            delete f.Window.data();
        }
    };
    bool waitedWhenEnded = false;
    if (duringContinue) {
        // The step over the sleep waits two seconds; it is broken a moment after it began.
        QTimer::singleShot(300, f.Window, [&] {
            waitedWhenEnded = f.Window->CallWaiting();
            // Other actions are off while the call waits, Cancel debugger is on.
            QVERIFY(!f.Window->acStepOver->isEnabled());
            QVERIFY(f.Window->acCancelDebugger->isEnabled());
            if (close) {
                closeWindow();
            } else {
                f.Window->acCancelDebugger->trigger();
            }
        });
        f.Window->acStepOver->trigger();
        QVERIFY(waitedWhenEnded);
    } else if (close) {
        closeWindow();
    } else {
        f.Window->acCancelDebugger->trigger();
    }
    if (close) {
        QTRY_VERIFY(f.Window.isNull());
    } else {
        QVERIFY(!f.Window->DebuggerActive());
        QVERIFY(f.Window->acRunProcedure->isEnabled());
    }
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
    QCOMPARE(f.EngineSessions(), 1);
}

void tst_PlsqlDebugger::compile_debug_quotes_names()
{
    TDebuggerWindowFixture f;
    f.Db.Exec(QStringLiteral("create or replace procedure \"Mixed Case\" is\nbegin\n  null;\nend;"));
    QStringList sent;
    TSQLMonitor *monitor = f.Db.Manager->RegisterSQLMonitor(
        f.Db.ConnID, [&](TConnID, const QStringList &SQL) { sent.append(SQL.join(u' ')); });
    TfrePLSQLDebug *frame = f.Window->LoadObjectSource(QStringLiteral("DEMO"), QStringLiteral("Mixed Case"));
    QCOMPARE(frame->GetEditorTitle(), QStringLiteral("DEMO.Mixed Case"));
    QVERIFY(frame->LineMarks().isEmpty());
    f.Compile();
    f.Db.Manager->UnRegisterSQLMonitor(monitor);
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    QVERIFY2(sent.contains(QStringLiteral("ALTER PROCEDURE DEMO.\"Mixed Case\" COMPILE DEBUG")),
             qPrintable(sent.join(u'\n')));
    // A plain name stays bare.
    f.Load(QStringLiteral("PROCEDURE"), QStringLiteral("DBG_PROC"));
    sent.clear();
    monitor = f.Db.Manager->RegisterSQLMonitor(
        f.Db.ConnID, [&](TConnID, const QStringList &SQL) { sent.append(SQL.join(u' ')); });
    f.Compile();
    f.Db.Manager->UnRegisterSQLMonitor(monitor);
    QVERIFY(sent.contains(QStringLiteral("ALTER PROCEDURE DEMO.DBG_PROC COMPILE DEBUG")));
    QVERIFY(f.Frame()->LineMarks().contains(5));
}

void tst_PlsqlDebugger::sql_editor_of_the_connection_is_told_busy_during_a_wait()
{
    TDebuggerWindowFixture f;
    TfreSQLEdit sql;
    sql.SetConnection(f.Db.ConnID);
    sql.resize(600, 400);
    sql.show();
    sql.Editor()->setText(QStringLiteral("select count(*) from dbg_tab"));
    f.Load(QStringLiteral("PROCEDURE"), QStringLiteral("DBG_SLOW"));
    f.Compile();
    f.GutterClick(4);
    f.Run(QStringLiteral("DBG_SLOW"));
    QCOMPARE(f.Window->RunInfo()->LineNr, 4);
    // The step over the sleep waits on the debug session, which the editor shares.
    QString during;
    bool waiting = false;
    QTimer::singleShot(300, &sql, [&] {
        waiting = f.Window->CallWaiting();
        try {
            sql.Run();
        } catch (const std::exception &e) {
            during = QString::fromUtf8(e.what());
        }
    });
    f.Window->acStepOver->trigger();
    QVERIFY(waiting);
    QCOMPARE(during, QStringLiteral("A query is already running for this session!"));
    QCOMPARE(f.Window->RunInfo()->LineNr, 5);
    f.Window->acCancelDebugger->trigger();
    // After the run the editor works again.
    sql.Run();
    auto *grid = sql.findChild<TfreBrowserGridNavigator *>(QStringLiteral("bgData"));
    QTRY_COMPARE(grid->Model()->rowCount(), 1);
    QCOMPARE(TDebugDialogs::Errors, QStringList());
}


void tst_PlsqlDebugger::watches_read_a_package_body_at_a_breakpoint_data()
{
    QTest::addColumn<bool>("compileFirst");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("atBreakpoint");
    const QStringList values{QStringLiteral("v_old=1000"), QStringLiteral("v_new=NULL"),
                             QStringLiteral("p_pct=10"),
                             QStringLiteral("v_none=not available: no such variable or parameter in DEMO.SAL_PKG")};
    const QString missing =
        QStringLiteral("not available: DEMO.SAL_PKG has no debug information (compile it with debug)");
    QTest::newRow("compiled with debug before the run") << true << int(QMessageBox::Yes) << values;
    QTest::newRow("compiled when the run offers it") << false << int(QMessageBox::Yes) << values;
    QTest::newRow("run without debug information")
        << false << int(QMessageBox::No) << QStringList{"v_old=" + missing, "v_new=" + missing,
                                                        "p_pct=" + missing, "v_none=" + missing};
    QTest::newRow("run cancelled") << false << int(QMessageBox::Cancel) << QStringList();
}

void tst_PlsqlDebugger::watches_read_a_package_body_at_a_breakpoint()
{
    QFETCH(bool, compileFirst);
    QFETCH(int, answer);
    QFETCH(QStringList, atBreakpoint);
    TDebuggerWindowFixture f;
    f.Db.Exec(QStringLiteral("create table staff (id number primary key, salary number)"));
    f.Db.Exec(QStringLiteral("insert into staff values (1, 1000)"));
    f.Db.Exec(QStringLiteral("create or replace package sal_pkg is\n"
                             "  procedure raise_pct(p_id number, p_pct number);\n"
                             "end sal_pkg;"));
    f.Db.Exec(QStringLiteral("create or replace package body sal_pkg is\n"                // 1
                             "  procedure raise_pct(p_id number, p_pct number) is\n"     // 2
                             "    v_old number;\n"                                       // 3
                             "    v_new number;\n"                                       // 4
                             "  begin\n"                                                 // 5
                             "    select salary into v_old from staff where id = p_id;\n" // 6
                             "    v_new := v_old * (1 + p_pct / 100);\n"                 // 7
                             "    update staff set salary = v_new where id = p_id;\n"    // 8
                             "  end raise_pct;\n"                                        // 9
                             "end sal_pkg;"));                                           // 10
    f.Load(QStringLiteral("PACKAGE"), QStringLiteral("SAL_PKG"));
    if (compileFirst) {
        f.Compile();
    }
    f.GutterClick(7);
    for (const char *name : {"v_old", "v_new", "p_pct", "v_none"}) {
        f.AddWatch(QString::fromLatin1(name));
    }
    TDebugDialogs::Answer = QMessageBox::StandardButton(answer);
    f.RunValues = {QStringLiteral("1"), QStringLiteral("10")};
    f.Run(QStringLiteral("RAISE_PCT"));
    QCOMPARE(TDebugDialogs::Errors, QStringList());
    // A run is offered the compile only while the package lacks debug information.
    if (compileFirst) {
        QCOMPARE(TDebugDialogs::Confirms, QStringList());
    } else {
        QCOMPARE(TDebugDialogs::Confirms.size(), 1);
        QVERIFY2(TDebugDialogs::Confirms.first().contains(QLatin1String("DEMO.SAL_PKG")),
                 qPrintable(TDebugDialogs::Confirms.first()));
    }
    if (atBreakpoint.isEmpty()) {
        QVERIFY(!f.Window->DebuggerActive());
        QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
        return;
    }
    QVERIFY(f.Window->DebuggerActive());
    QCOMPARE(f.Window->RunInfo()->LineNr, 7);
    QCOMPARE(f.Watches(), atBreakpoint);
    f.Window->acStepOver->trigger();
    QCOMPARE(f.Window->RunInfo()->LineNr, 8);
    if (atBreakpoint.at(1) == QLatin1String("v_new=NULL")) {
        // The step assigned it.
        QCOMPARE(f.Watches().at(1), QStringLiteral("v_new=1100"));
    }
    f.Window->acCancelDebugger->trigger();
    QCOMPARE(f.Watches().first(), QStringLiteral("v_old=n/a"));
    QCOMPARE(f.Db.Manager->ConnectionCount(), 1);
}

void tst_PlsqlDebugger::a_run_without_the_debug_privilege_names_it()
{
    TDebuggerWindowFixture f;
    const TConnID system = f.Db.Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                                          f.Db.DatabasePath());
    f.Db.Exec(QStringLiteral("create user clerk identified by clerk"), system);
    f.Db.Exec(QStringLiteral("grant create session, create procedure to clerk"), system);
    f.Db.Manager->EndConnection(system);
    const TConnID clerk = f.Db.Manager->CreateConnection(QStringLiteral("clerk"), QStringLiteral("clerk"),
                                                         f.Db.DatabasePath());
    f.Db.Exec(QStringLiteral("create or replace procedure tally is\n"
                             "  v_n number := 0;\n"
                             "begin\n"
                             "  v_n := v_n + 1;\n"
                             "end;"),
              clerk);
    f.Window->SetConnection(clerk);
    f.Load(QStringLiteral("PROCEDURE"), QStringLiteral("TALLY"));
    f.Compile();
    f.GutterClick(4);
    f.Run(QStringLiteral("TALLY"));
    QVERIFY(!f.Window->DebuggerActive());
    QCOMPARE(TDebugDialogs::Errors.size(), 1);
    const QString error = TDebugDialogs::Errors.first();
    QVERIFY2(error.contains(QLatin1String("ORA-01031")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("DEBUG CONNECT SESSION")), qPrintable(error));
    QVERIFY2(error.contains(QLatin1String("GRANT DEBUG CONNECT SESSION TO CLERK")), qPrintable(error));
    // No target session is left behind, and the window stays usable.
    QCOMPARE(f.Db.Manager->ConnectionCount(), 2);
    QVERIFY(f.Window->acRunProcedure->isEnabled());
    f.Window->SetConnection(f.Db.ConnID);
    f.Db.Manager->EndConnection(clerk);
}

BRENVO_TEST(tst_PlsqlDebugger)
#include "tst_PlsqlDebugger.moc"
