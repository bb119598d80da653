#pragma once

// The shared fixture of the window action tests: the program as a user meets it after a login,
// the actions a user can reach in its windows, and the check that runs one action as a user does
// and looks for the effect its row names. An error box the row does not name fails the row, so an
// action that only reports a fault cannot pass as one that works.

#include "browser/BrowserFrames.h"
#include "browser/DescribeWindow.h"
#include "browser/PickerTableFrames.h"
#include "browser/BrowserManager.h"
#include "browser/BrowserPageControl.h"
#include "browser/BrowserUtils.h"
#include "browser/BrowserClusters.h"
#include "browser/BrowserDimensions.h"
#include "browser/BrowserIndexTypes.h"
#include "browser/BrowserJava.h"
#include "browser/BrowserLibraries.h"
#include "browser/BrowserOutlines.h"
#include "browser/BrowserMaterializedViewLogs.h"
#include "browser/BrowserMaterializedViews.h"
#include "browser/OracleBrowser.h"
#include "browser/OracleList.h"
#include "browser/SchemaBrowserWindow.h"
#include "browser/BrowserDataNavigator.h"
#include "browser/BrowserJobs.h"
#include "browser/BrowserMisc.h"
#include "browser/SchedulerBrowser.h"
#include "browser/BrowserQueues.h"
#include "browser/BrowserTableSpaces.h"
#include "browser/BrowserRecycleBin.h"
#include "browser/BrowserRolesProfiles.h"
#include "browser/BrowserUsers.h"
#include "browser/BrowserDBLinks.h"
#include "browser/BrowserDirectories.h"
#include "browser/BrowserProcs.h"
#include "browser/BrowserTriggers.h"
#include "browser/BrowserTables.h"
#include "browser/BrowserViews.h"
#include "browser/SourceViewer.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/MainMenu.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/SystemUtils.h"
#include "core/TabStyling.h"
#include "core/UnbuiltActions.h"
#include "dac/OraDriver.h"
#include "editors/EditorServices.h"
#include "editors/EditorSettings.h"
#include "editors/ExplainPlan.h"
#include "editors/ParameterManager.h"
#include "editors/PlsqlDebugFrame.h"
#include "editors/PlsqlDebuggerWindow.h"
#include "editors/PlsqlEditFrame.h"
#include "editors/PlsqlEditorWindow.h"
#include "editors/PlsqlNavigator.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TablesColumnsPicker.h"
#include "editors/UnitTesterWindow.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/ConnectionActions.h"
#include "results/GridNavigator.h"
#include "scripting/ExportSourceDialog.h"
#include "scripting/ScriptGenerator.h"
#include "workspace/Navigator.h"
#include "workspace/ProjectManager.h"
#include "workspace/ProjectModel.h"
#include "workspace/OracleHelpMgr.h"
#include "workspace/SettingsDialog.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTemporaryDir>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

#include <functional>
#include <memory>

// A modal dialog as the answerer met it.
struct TSeenDialog {
    QString ObjectName;
    QString ClassName;
    QStringList Classes; // the class and its bases
    QString Text;        // a message box's text, the error dialog's message, else the window title
    bool Error = false;  // a critical or warning message box, or the program's error dialog
};

inline QString SeenDialogText(const TSeenDialog &d)
{
    QString name = d.ObjectName.isEmpty() ? d.ClassName : d.ObjectName;
    return (d.Error ? QStringLiteral("error box ") : QString()) + name + QStringLiteral(" \"") +
           d.Text + QStringLiteral("\"");
}

// Whether a dialog is one that reports a failure: a message box with the critical or warning
// icon, or the program's error dialog.
inline bool IsErrorDialog(QDialog *Dialog)
{
    if (auto *box = qobject_cast<QMessageBox *>(Dialog)) {
        return box->icon() == QMessageBox::Critical || box->icon() == QMessageBox::Warning;
    }
    return qobject_cast<TfrmErrorMessage *>(Dialog) != nullptr;
}

// Answers every modal dialog that opens while it lives: a message box with No when it has one
// (so that nothing is saved or deleted), anything else with Cancel. What each dialog was is kept.
class TDialogAnswerer
{
public:
    TDialogAnswerer()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
        FTimer.start();
    }
    QList<TSeenDialog> Seen;
    // A test may answer a dialog of its own way; it returns false to leave the dialog to the
    // standard answer.
    std::function<bool(QDialog *)> Custom;

    QStringList SeenTexts() const
    {
        QStringList texts;
        for (const TSeenDialog &d : Seen) {
            texts.append(SeenDialogText(d));
        }
        return texts;
    }

private:
    void Answer()
    {
        // A dialog that is shown again (the windows keep some) is answered again.
        FAnswered.removeIf([](const QPointer<QDialog> &d) { return !d || !d->isVisible(); });
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || FAnswered.contains(dialog)) {
            return;
        }
        FAnswered.append(dialog);
        TSeenDialog seen;
        seen.ObjectName = dialog->objectName();
        seen.ClassName = QString::fromLatin1(dialog->metaObject()->className());
        for (const QMetaObject *m = dialog->metaObject(); m; m = m->superClass()) {
            seen.Classes.append(QString::fromLatin1(m->className()));
        }
        seen.Error = IsErrorDialog(dialog);
        auto *box = qobject_cast<QMessageBox *>(dialog);
        if (box) {
            seen.Text = box->text();
        } else if (auto *error = qobject_cast<TfrmErrorMessage *>(dialog)) {
            seen.Text = error->lblMessage->text().trimmed();
        } else {
            seen.Text = dialog->windowTitle();
        }
        Seen.append(seen);
        if (Custom && Custom(dialog)) {
            return;
        }
        if (box && box->button(QMessageBox::No)) {
            box->button(QMessageBox::No)->click();
        } else {
            dialog->reject();
        }
    }
    QTimer FTimer;
    QList<QPointer<QDialog>> FAnswered;
};

// The documentation window's catalogue for the window action tests: the version the window
// falls back to ("9.2") with a home page and a keyword index that lists the words the editors
// have selected.
inline void InstallHelpFixture()
{
    static QTemporaryDir dir;
    const QString doc = dir.filePath(QStringLiteral("doc"));
    QDir().mkpath(doc);
    const auto write = [](const QString &Name, const QByteArray &Text) {
        QFile file(Name);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(Text);
        }
    };
    write(doc + QStringLiteral("/index.htm"),
          "<html><head><title>Home</title></head><body>Home</body></html>");
    write(doc + QStringLiteral("/words.htm"),
          "<html><head><title>Words</title></head><body><a href='index.htm'>ENAME</a> "
          "<a href='index.htm'>UPDATE wEmp</a></body></html>");
    const QString catalogue = dir.filePath(QStringLiteral("oracle_helpfiles.xml"));
    write(catalogue,
          QStringLiteral("<oraclehelp><server version=\"9.2\"><locations><file path=\"%1/index.htm\"/>"
                         "</locations><keywords><topic id=\"w\" order=\"1\" path=\"words.htm\"/>"
                         "</keywords></server></oraclehelp>")
              .arg(doc)
              .toUtf8());
    TOracleHelpManager::SetDefaultCatalogueFileName(catalogue);
    RegisterOracleHelp();
}

// The program as a user meets it after a login: the main window, a SQL editor window on the
// embedded engine with three lines of text, a selection and a query's rows in its grid, and a
// second SQL editor window on the same connection, behind the first. The other windows open on
// demand in front of them.
class TActionsFixture
{
public:
    TActionsFixture()
    {
        if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
            RegisterStandardModules(ModuleManager());
        }
        RegisterOracleManager();
        RegisterConnectionActions();
        RegisterParameterManager();
        RegisterSQLEditorPanel();
        RegisterDescribeWindow(); // the editors' describe service, as at start-up
        RegisterPickerFrames();   // the tables picker's list and table frame, as at start-up
        RegisterProjectManager();
        InstallHelpFixture();     // the documentation window on a fixture catalogue
        RegisterSettingsDialog(); // the settings dialog behind "&Settings...", as at start-up
        Main = std::make_unique<TfrmMain>();
        GeneralConfig()->ConnectionStartType = cstNone;
        Manager = TOracleManager::Instance();
        Manager->SetWaitWindowDelay(600000);
        Main->show();
        QApplication::setActiveWindow(Main.get());
        // The start-up runs from the event loop once the window is active.
        QTest::qWait(20);
        ConnID =
            Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"), Db.Path());
        for (const char *sql :
             {"create table wemp (empno number(4) primary key, ename varchar2(10))",
              "insert into wemp values (1, 'KING')", "insert into wemp values (2, 'SCOTT')",
              "insert into wemp values (3, 'ADAMS')"}) {
            Manager->ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
        }
        Manager->CommitTransaction(ConnID);
        FMonitor = Manager->RegisterSQLMonitor(ConnID, [this](TConnID, const QStringList &SQL) {
            if (!FProbing) {
                Statements.append(SQL.join(u' ').simplified());
            }
        });
        ModulePanelManager->CreateDefaultPanels(ConnID);
        Editor = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        // One window per connection is the default; the second one is asked for.
        const TCreateNewWindows policy = GeneralConfig()->CreateNewWindows;
        GeneralConfig()->CreateNewWindows = cnwUnlimited;
        ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))->OpenModule(ConnID);
        GeneralConfig()->CreateNewWindows = policy;
        Second = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        QVERIFY(Second && Second != Editor);
        ModulePanelManager->ActivatePanel(Editor);
        Frame = Editor->CurrentSQLEdit();
        Text = Frame->Editor();
        Text->setText(QStringLiteral("select empno, eName\n  from wemp\n order by empno"));
        Text->setCursorPosition(0, 0);
        Editor->acRun->trigger();
        QTRY_COMPARE(Frame->bgData->Model()->rowCount(), 3);
        QObject::connect(Frame->bgData->Model(), &QAbstractItemModel::modelReset, Main.get(),
                         [this] { ++GridResets; });
        Frame->bgData->Grid()->setCurrentIndex(Frame->bgData->Model()->index(1, 1));
        Text->setSelection(0, 14, 0, 19);
        Text->setFocus();
        Editor->UpdateActions();
        // What the main window's idle turn does: on a busy machine it may not have come yet.
        ModuleManager()->UpdateActions();
        QApplication::clipboard()->setText(QStringLiteral("-- pasted"));
        Editor->OnAskSQLPlusChoice = [] { return TfrePanelSQLEditor::spcStart; };
        // The command-line client and the terminal are stand-ins; the start is recorded.
        OracleConfig()->Tools->SQLPlusPath = QStringLiteral("/bin/true");
        Editor->OnFindExecutable = [](const QString &) { return QStringLiteral("/bin/true"); };
        Editor->OnStartProcess = [this](const QStringList &, const QString &,
                                        const QProcessEnvironment &) {
            ++ClientStarts;
            return true;
        };
        SetShellOpenHandler([this](const QString &FileName, const QString &) {
            ShellOpened.append(FileName);
            return 42;
        });
    }
    // Opens a PL/SQL editor window on the connection in front of the SQL editors, with a
    // procedure of three lines and a selection; its text is then the one the state follows.
    void OpenPlsqlWindow()
    {
        RegisterPLSQLEditorPanel();
        ModuleManager()->FindModuleByName(QStringLiteral("TModulePLSQLEditor"))->OpenModule(ConnID);
        Plsql = qobject_cast<TfrePanelPLSQLEditor *>(ModulePanelManager->ActivePanel());
        QVERIFY(Plsql);
        PlsqlFrame = Plsql->CurrentPLSQLEdit();
        QVERIFY(PlsqlFrame);
        Text = PlsqlFrame->Editor();
        Text->setText(QStringLiteral("create or replace procedure wproc is\nbegin\n  "
                                     "UPDATE wEmp SET ename = ename;\nend;\n"));
        PlsqlFrame->ParseSource();
        Text->setSelection(2, 2, 2, 13);
        Text->setFocus();
        Plsql->UpdateActions();
        ModuleManager()->UpdateActions();
    }
    // Opens a unit tester window on the connection in front of the SQL editors, with one group
    // of three tests (each assigning a group variable) and the middle test or the group selected.
    void OpenUnitTester(bool SelectGroup)
    {
        RegisterUnitTesterPanel();
        ModuleManager()->FindModuleByName(QStringLiteral("TModuleUnitTester"))->OpenModule(ConnID);
        Tester = qobject_cast<TfrePanelUnitTester *>(ModulePanelManager->ActivePanel());
        QVERIFY(Tester);
        TUnitTestGroup *group = Tester->Groups().Add(QStringLiteral("G"));
        TUnitTestGroupVariable *n = group->AddVariable(QStringLiteral("N"));
        n->SetDataType(ptInteger);
        for (const char *name : {"a", "b", "c"}) {
            TUnitTest *t = group->AddTest(QString::fromLatin1(name));
            t->SetScript(QStringLiteral("BEGIN :n := 1; END;"));
            t->AddAssert(n)->SetValue(qint64(1));
        }
        Tester->TreeModel()->Reset();
        Tester->vstUnitTests->expandAll();
        Tester->SelectItem(SelectGroup ? static_cast<TUnitTestItem *>(group)
                                       : static_cast<TUnitTestItem *>(group->GetTest(1)));
        Tester->UpdateActions();
        ModuleManager()->UpdateActions();
    }
    // Opens a PL/SQL debugger window on the connection in front of the SQL editors, with a
    // package body loaded (compiled without debug information) and the caret on a line of code.
    void OpenDebuggerWindow()
    {
        RegisterPLSQLEditorPanel();
        RegisterPLSQLDebuggerPanel();
        // The window reads stored source through the script generator.
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &FGenerator;
        FGeneratorSwapped = true;
        for (const char *sql :
             {"create or replace package wdbg is\n  procedure run;\nend wdbg;",
              "create or replace package body wdbg is\n  procedure run is\n  begin\n"
              "    dbms_output.put_line('run');\n  end run;\n"
              "  procedure alpha is\n  begin\n    null;\n  end alpha;\nend wdbg;"}) {
            Manager->ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
        }
        ModuleManager()
            ->FindModuleByName(QStringLiteral("TModulePLSQLDebugger"))
            ->OpenModule(ConnID);
        Debug = qobject_cast<TfrePanelPLSQLDebugger *>(ModulePanelManager->ActivePanel());
        QVERIFY(Debug);
        DebugFrame = Debug->LoadObjectSource(QStringLiteral("DEMO"), QStringLiteral("WDBG"));
        Text = DebugFrame->Editor();
        Text->setCursorPosition(3, 4);
        Text->setFocus();
        Debug->UpdateActions();
        ModuleManager()->UpdateActions();
    }
    ~TActionsFixture() { Shutdown(); }
    // Closes every window and frees what the fixture made; a derived fixture calls it before its
    // own members go.
    void Shutdown()
    {
        if (FShutDown) {
            return;
        }
        FShutDown = true;
        if (FGeneratorSwapped) {
            OracleScriptGenerator = FSavedGenerator;
        }
        SetShellOpenHandler({});
        if (FMonitor && TOracleManager::Instance()) {
            TOracleManager::Instance()->UnRegisterSQLMonitor(FMonitor);
            FMonitor = nullptr;
        }
        if (Main) {
            OracleConfig()->Tools->SQLPlusPath.clear();
        }
        Answerer.Custom = nullptr;
        if (Main) {
            // Whatever an action left open goes without questions.
            if (ModulePanelManager) {
                for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
                    if (auto *panel = qobject_cast<TfrePanelStandardEditor *>(
                            ModulePanelManager->Panels(i))) {
                        for (int t = 0; t < panel->FileCount(); ++t) {
                            panel->GetFiles(t)->Editor()->setModified(false);
                        }
                    }
                }
            }
            Main->close();
        }
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w != Main.get() && w->isVisible()) {
                w->close();
            }
        }
        delete TfrmColumnDialog::Instance();
        Main.reset();
        FreeOracleManager();
        FreeEditorServices();
    }

    TManagerTestDatabase Db;
    TDialogAnswerer Answerer;
    std::unique_ptr<TfrmMain> Main;
    TOracleManager *Manager = nullptr;
    TConnID ConnID = NoConnection;
    QPointer<TfrePanelSQLEditor> Editor;
    QPointer<TfrePanelSQLEditor> Second;
    QPointer<TfreSQLEdit> Frame;
    QPointer<QsciScintilla> Text;
    QPointer<TfrePanelPLSQLEditor> Plsql;
    QPointer<TfrePLSQLEdit> PlsqlFrame;
    QPointer<TfrePanelUnitTester> Tester;
    QPointer<TfrePanelPLSQLDebugger> Debug;
    QPointer<TfrePLSQLDebug> DebugFrame;
    TOracleScriptGenerator FGenerator;
    TScriptGeneratorSeam *FSavedGenerator = nullptr;
    bool FGeneratorSwapped = false;
    bool FShutDown = false;
    int GridResets = 0;
    int ClientStarts = 0;
    QStringList ShellOpened;
    // Further probes a window family adds to the state (the schema browser's list and pages).
    std::function<void(QMap<QString, QVariant> &)> ExtraProbes;
    // The statements run on the connection since the fixture was made, the probes' own left out.
    QStringList Statements;
    bool FProbing = false;
    TSQLMonitor *FMonitor = nullptr; // owned by the manager
};

// What a user can see, read before and after an action: the dialogs met so far, the visible
// windows, and named probes of the windows, the settings and the results.
struct TActionState {
    int Dialogs = 0;
    QList<QPointer<QWidget>> Windows; // visible top-level windows
    QMap<QString, QVariant> Values;
};

// The active module window as "<module name> <n>", n counting the windows of that module.
inline QString ActiveWindowName()
{
    if (!ModulePanelManager || !ModulePanelManager->ActivePanel()) {
        return QStringLiteral("none");
    }
    auto *active = ModulePanelManager->ActivePanel();
    int n = 0;
    for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
        auto *panel = ModulePanelManager->Panels(i);
        if (panel->GetPanelModuleName() == active->GetPanelModuleName()) {
            ++n;
            if (panel == active) {
                break;
            }
        }
    }
    return active->GetPanelModuleName() + QStringLiteral(" ") + QString::number(n);
}

inline QString TabsOf(TfrePanelStandardEditor *Panel)
{
    return QString::number(Panel->IndexOfFile(Panel->GetCurrentFile()) + 1) + QStringLiteral("/") +
           QString::number(Panel->FileCount());
}

inline TActionState ReadActionState(TActionsFixture &f)
{
    TActionState s;
    s.Dialogs = int(f.Answerer.Seen.size());
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu *>(w)) {
            s.Windows.append(w);
        }
    }
    QMap<QString, QVariant> &v = s.Values;
    if (ModulePanelManager) {
        v[QStringLiteral("window")] = ActiveWindowName();
        v[QStringLiteral("windows")] = ModulePanelManager->PanelCount();
    }
    if (f.Debug) {
        v[QStringLiteral("tab")] = TabsOf(f.Debug);
    } else if (f.Plsql) {
        v[QStringLiteral("tab")] = TabsOf(f.Plsql);
    } else if (f.Editor) {
        v[QStringLiteral("tab")] = TabsOf(f.Editor);
    }
    if (ModulePanelManager) {
        // The text of the front window's current file, wherever it is.
        if (auto *panel =
                qobject_cast<TfrePanelStandardEditor *>(ModulePanelManager->ActivePanel())) {
            TfreStandardEdit *file = panel->GetCurrentFile();
            v[QStringLiteral("front text")] = file ? file->Editor()->text() : QString();
        }
    }
    if (f.Main) {
        v[QStringLiteral("header shown")] = f.Main->pnlHeader->isVisible();
        v[QStringLiteral("navigator shown")] =
            f.Main->nvrMain->isVisible() && f.Main->nvrMain->width() > 0;
        v[QStringLiteral("main window shown")] = f.Main->isVisible();
    }
    if (f.Text) {
        v[QStringLiteral("text")] = f.Text->text();
        v[QStringLiteral("selected text")] = EditorSelectedText(f.Text);
        int line = 0, index = 0;
        f.Text->getCursorPosition(&line, &index);
        v[QStringLiteral("caret")] = QStringLiteral("%1:%2").arg(line).arg(index);
        v[QStringLiteral("block selection")] =
            f.Text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE) != 0;
        v[QStringLiteral("wrapped")] = f.Text->wrapMode() != QsciScintilla::WrapNone;
        v[QStringLiteral("special chars shown")] =
            f.Text->whitespaceVisibility() != QsciScintilla::WsInvisible;
    }
    v[QStringLiteral("clipboard")] = QApplication::clipboard()->text();
    if (f.Main && InterfaceConfig()) {
        const TInterfaceConfig &ui = *InterfaceConfig();
        v[QStringLiteral("setting NoBorder")] = ui.NoBorder;
        v[QStringLiteral("setting QuickLaunchVisible")] = ui.QuickLaunchVisible;
        v[QStringLiteral("setting TaskbarVisible")] = ui.TaskbarVisible;
        v[QStringLiteral("setting NavigatorVisible")] = ui.Navigator->NavigatorVisible;
        v[QStringLiteral("setting CodeLanguage")] =
            int(StandardEditorConfig()->SQLEditor->CodeLanguage);
        v[QStringLiteral("setting NavigatorShowVariables")] =
            StandardEditorConfig()->PLSQLEditor->NavigatorShowVariables;
        v[QStringLiteral("setting NavigatorShowLoopCursors")] =
            StandardEditorConfig()->PLSQLEditor->NavigatorShowLoopCursors;
    }
    if (f.Frame) {
        TBrenvoDataset *ds = f.Frame->bgData->Dataset();
        const QModelIndex current = f.Frame->bgData->Grid()->currentIndex();
        v[QStringLiteral("grid cell")] =
            QStringLiteral("%1:%2").arg(current.row()).arg(current.column());
        v[QStringLiteral("grid fills")] = f.GridResets;
        v[QStringLiteral("grid rows")] = f.Frame->bgData->Model()->rowCount();
        v[QStringLiteral("dataset open")] = ds && ds->Active();
        v[QStringLiteral("dataset state")] = ds ? int(ds->State()) : -1;
        v[QStringLiteral("output")] = f.Frame->mmoScriptOutput->toPlainText();
        v[QStringLiteral("dbms output")] = f.Frame->mmoDBMSOutput->toPlainText();
        v[QStringLiteral("output page")] = f.Frame->pcOutput->currentIndex();
        v[QStringLiteral("dbms output on")] = f.Frame->acDBMSOutput->isChecked();
        v[QStringLiteral("script output on")] = f.Frame->acScriptOutput->isChecked();
        v[QStringLiteral("plan lines")] =
            f.Frame->eppPlan->findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"))
                ->topLevelItemCount();
        v[QStringLiteral("plan goal")] = int(f.Frame->eppPlan->ExplainPlanManager().Optimization());
    }
    if (f.Manager && f.Manager->FindSession(f.ConnID)) {
        v[QStringLiteral("transaction open")] = f.Manager->HasRunningTransactions(f.ConnID);
    }
    v[QStringLiteral("client starts")] = f.ClientStarts;
    v[QStringLiteral("shell opens")] = f.ShellOpened.size();
    if (auto *projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager)) {
        v[QStringLiteral("project items")] = projects->ItemCount();
    }
    if (f.Tester) {
        QStringList tests, results;
        for (int g = 0; g < f.Tester->Groups().Count(); ++g) {
            TUnitTestGroup *group = f.Tester->Groups().Get(g);
            tests.append(group->Name());
            for (int t = 0; t < group->TestCount(); ++t) {
                tests.append(group->Name() + QStringLiteral(".") + group->GetTest(t)->Name());
                results.append(QString::number(int(group->GetTest(t)->TestResult())));
            }
        }
        v[QStringLiteral("tests")] = tests.join(u' ');
        v[QStringLiteral("test results")] = results.join(u' ');
    }
    if (f.Debug) {
        if (auto *frame = f.Debug->GetCurrentDebugger()) {
            v[QStringLiteral("breakpoints")] = frame->BreakpointCount();
            v[QStringLiteral("watches")] = int(frame->Watches().size());
            v[QStringLiteral("line marks")] = int(frame->LineMarks().size());
            v[QStringLiteral("dbms output")] = frame->mmoDBMSOutput->toPlainText();
            v[QStringLiteral("call stack")] = frame->lbxCallStack->count();
        }
        v[QStringLiteral("debugging")] = f.Debug->DebuggerActive();
    }
    for (QWidget *front :
         {static_cast<QWidget *>(f.PlsqlFrame), static_cast<QWidget *>(f.DebugFrame)}) {
        if (auto *outline = front ? front->findChild<TfrePLSQLNavigator *>() : nullptr) {
            // The outline's nodes in their order, a level deeper indented.
            QStringList nodes;
            std::function<void(const QModelIndex &, const QString &)> read =
                [&](const QModelIndex &Parent, const QString &Indent) {
                    QAbstractItemModel *model = outline->vstNavigator->model();
                    for (int i = 0; i < model->rowCount(Parent); ++i) {
                        const QModelIndex index = model->index(i, 0, Parent);
                        nodes << Indent + index.data().toString();
                        read(index, Indent + QStringLiteral(" "));
                    }
                };
            read({}, {});
            v[QStringLiteral("outline")] = nodes.join(u'|');
        }
    }
    if (f.PlsqlFrame) {
        // A compile fills the error list and the status, and clears them again.
        v[QStringLiteral("compile errors")] = f.PlsqlFrame->lvErrors->topLevelItemCount();
        v[QStringLiteral("status")] = f.PlsqlFrame->StatusPanelText(3);
    }
    v[QStringLiteral("statements")] = f.Statements.join(QStringLiteral("\n"));
    if (f.ExtraProbes) {
        f.ExtraProbes(v);
    }
    return s;
}

// The probes whose text a statement writes: an Oracle error that appears there is an error the
// action met, as much as an error box.
inline bool IsOutputProbe(const QString &Probe)
{
    return Probe == QLatin1String("output") || Probe == QLatin1String("dbms output") ||
           Probe == QLatin1String("status") || Probe.startsWith(QLatin1String("output "));
}

// One effect a row expects.
struct TExpect {
    enum TKind {
        ekShown,    // a dialog, a window or a module window by objectName or class, or a message
                    // box by a part of its text
        ekBecomes,  // the probe changed to the value
        ekContains, // the probe changed and now holds the text
        ekLacks,    // the probe changed and no longer holds the text
        ekChanges,  // the probe changed (a switch or a count)
        ekIs,       // the probe has the value afterwards, changed or not (beside an effect)
        ekError,    // an error box or an error in an output, by a part of its text
        ekNothing,  // nothing changes, for the reason given
    };
    TKind Kind = ekNothing;
    QString Subject; // what is shown, the probe, the error text or the reason
    QVariant Value;

    QString Describe() const
    {
        switch (Kind) {
        case ekShown:
            return QStringLiteral("shows %1").arg(Subject);
        case ekBecomes:
            return QStringLiteral("%1 becomes \"%2\"").arg(Subject, Value.toString());
        case ekContains:
            return QStringLiteral("%1 gets \"%2\"").arg(Subject, Value.toString());
        case ekLacks:
            return QStringLiteral("%1 loses \"%2\"").arg(Subject, Value.toString());
        case ekChanges:
            return QStringLiteral("%1 changes").arg(Subject);
        case ekIs:
            return QStringLiteral("%1 is \"%2\"").arg(Subject, Value.toString());
        case ekError:
            return QStringLiteral("error \"%1\"").arg(Subject);
        case ekNothing:
            return QStringLiteral("nothing (%1)").arg(Subject);
        }
        return {};
    }
};

Q_DECLARE_METATYPE(TExpect)

inline TExpect Shows(const char *What)
{
    return {TExpect::ekShown, QString::fromUtf8(What), {}};
}
inline TExpect Becomes(const char *Probe, const QVariant &Value)
{
    return {TExpect::ekBecomes, QString::fromUtf8(Probe), Value};
}
inline TExpect Becomes(const char *Probe, int Value)
{
    return {TExpect::ekBecomes, QString::fromUtf8(Probe), Value};
}
inline TExpect Becomes(const char *Probe, bool Value)
{
    return {TExpect::ekBecomes, QString::fromUtf8(Probe), Value};
}
inline TExpect Becomes(const char *Probe, const char *Value)
{
    return {TExpect::ekBecomes, QString::fromUtf8(Probe), QString::fromUtf8(Value)};
}
inline TExpect Contains(const char *Probe, const char *Text)
{
    return {TExpect::ekContains, QString::fromUtf8(Probe), QString::fromUtf8(Text)};
}
inline TExpect Lacks(const char *Probe, const char *Text)
{
    return {TExpect::ekLacks, QString::fromUtf8(Probe), QString::fromUtf8(Text)};
}
inline TExpect Changes(const char *Probe)
{
    return {TExpect::ekChanges, QString::fromUtf8(Probe), {}};
}
inline TExpect Is(const char *Probe, const QVariant &Value)
{
    return {TExpect::ekIs, QString::fromUtf8(Probe), Value};
}
inline TExpect Is(const char *Probe, int Value)
{
    return {TExpect::ekIs, QString::fromUtf8(Probe), Value};
}
inline TExpect Is(const char *Probe, bool Value)
{
    return {TExpect::ekIs, QString::fromUtf8(Probe), Value};
}
inline TExpect Is(const char *Probe, const char *Value)
{
    return {TExpect::ekIs, QString::fromUtf8(Probe), QString::fromUtf8(Value)};
}
inline TExpect ErrorSays(const char *Text)
{
    return {TExpect::ekError, QString::fromUtf8(Text), {}};
}
inline TExpect Nothing(const char *Because)
{
    return {TExpect::ekNothing, QString::fromUtf8(Because), {}};
}

using TActionSetup = std::function<void(TActionsFixture &)>;

// One row of an action table: the action (as WindowActionKey names it), the effects it must
// show, and what prepares the case.
struct TActionCase {
    const char *Action;
    QList<TExpect> Effects;
    TActionSetup Setup = {};
};

// The outline's refresh and its two switches: alike in every window that shows an outline.
inline QList<TActionCase> OutlineCommonCases()
{
    return {
        // The text changed behind the outline: refresh reads it again.
        {"pnrSource/acRefresh",
         {Becomes("outline", "wother")},
         [](TActionsFixture &f) {
             const QSignalBlocker quiet(f.Text);
             f.Text->setText(
                 QStringLiteral("create or replace procedure wother is\nbegin\n  null;\nend;\n"));
         }},
        {"pnrSource/acShowLoopCursors", {Changes("setting NavigatorShowLoopCursors")}},
        {"pnrSource/acShowGlobalVariables", {Changes("setting NavigatorShowVariables")}},
    };
}

inline QString ExpectedText(const QList<TExpect> &Effects)
{
    QStringList parts;
    for (const TExpect &e : Effects) {
        parts.append(e.Describe());
    }
    return parts.join(QStringLiteral(", "));
}

// What changed between two states, for a failure's message.
inline QString ActionStateChanges(const TActionsFixture &f, const TActionState &Before,
                                  const TActionState &After)
{
    QStringList parts;
    for (int i = Before.Dialogs; i < f.Answerer.Seen.size(); ++i) {
        parts.append(QStringLiteral("dialog: ") + SeenDialogText(f.Answerer.Seen.at(i)));
    }
    for (const QPointer<QWidget> &w : After.Windows) {
        if (w && !Before.Windows.contains(w)) {
            parts.append(
                QStringLiteral("window shown: %1 %2")
                    .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName()));
        }
    }
    for (const QPointer<QWidget> &w : Before.Windows) {
        if (!After.Windows.contains(w)) {
            parts.append(QStringLiteral("window gone"));
        }
    }
    for (auto it = After.Values.cbegin(); it != After.Values.cend(); ++it) {
        const QVariant old = Before.Values.value(it.key());
        if (old != it.value()) {
            QString now = it.value().toString();
            QString was = old.toString();
            if (!was.isEmpty() && now.startsWith(was)) {
                // A growing text (an output, the statements run): what was added.
                parts.append(
                    QStringLiteral("%1 + \"%2\"").arg(it.key(), now.mid(was.size()).left(200)));
                continue;
            }
            if (now.size() > 160) {
                now = now.left(160) + QStringLiteral("...");
            }
            if (was.size() > 80) {
                was = was.left(80) + QStringLiteral("...");
            }
            parts.append(QStringLiteral("%1: \"%2\" -> \"%3\"").arg(it.key(), was, now));
        }
    }
    return parts.isEmpty() ? QStringLiteral("nothing") : parts.join(QStringLiteral("; "));
}

inline bool WidgetIs(const QObject *Object, const QString &Name)
{
    if (Object == nullptr) {
        return false;
    }
    if (Object->objectName() == Name) {
        return true;
    }
    for (const QMetaObject *m = Object->metaObject(); m; m = m->superClass()) {
        if (QLatin1String(m->className()) == Name) {
            return true;
        }
    }
    return false;
}

// The text an Oracle error added to an output probe, empty when none.
inline QString NewOutputError(const QVariant &Before, const QVariant &After)
{
    const QString was = Before.toString();
    const QString now = After.toString();
    const QString added = now.startsWith(was) ? now.mid(was.size()) : now;
    static const QRegularExpression code(QStringLiteral("\\b(ORA|PLS|TNS)-\\d{5}[^\\n]*"));
    const QRegularExpressionMatch m = code.match(added);
    return m.hasMatch() ? m.captured(0) : QString();
}

inline QString AddedText(const QVariant &Before, const QVariant &After)
{
    const QString was = Before.toString();
    const QString now = After.toString();
    return !was.isEmpty() && now.startsWith(was) ? now.mid(was.size()) : now;
}

// Why the state after an action does not show Expected, empty when it does.
inline QString UnmetEffect(const TActionsFixture &f, const TActionState &Before,
                           const TActionState &After, const TExpect &Expected)
{
    const QVariant was = Before.Values.value(Expected.Subject);
    const QVariant now = After.Values.value(Expected.Subject);
    const bool known = After.Values.contains(Expected.Subject);
    switch (Expected.Kind) {
    case TExpect::ekShown: {
        for (int i = Before.Dialogs; i < f.Answerer.Seen.size(); ++i) {
            const TSeenDialog &d = f.Answerer.Seen.at(i);
            if (d.ObjectName == Expected.Subject || d.Classes.contains(Expected.Subject) ||
                (!d.Text.isEmpty() && d.Text.contains(Expected.Subject))) {
                return {};
            }
        }
        for (const QPointer<QWidget> &w : After.Windows) {
            if (w && !Before.Windows.contains(w) && WidgetIs(w, Expected.Subject)) {
                return {};
            }
        }
        if (ModulePanelManager &&
            Before.Values.value(QStringLiteral("window")) !=
                After.Values.value(QStringLiteral("window")) &&
            WidgetIs(ModulePanelManager->ActivePanel(), Expected.Subject)) {
            return {};
        }
        return QStringLiteral("no %1 was shown").arg(Expected.Subject);
    }
    case TExpect::ekBecomes:
        if (!known) {
            return QStringLiteral("no probe %1").arg(Expected.Subject);
        }
        if (now.toString() != Expected.Value.toString() || was == now) {
            return QStringLiteral("%1 is \"%2\"").arg(Expected.Subject, now.toString());
        }
        return {};
    case TExpect::ekContains:
        if (!known) {
            return QStringLiteral("no probe %1").arg(Expected.Subject);
        }
        // What was added to a growing text (an output, the statements run) is the effect.
        if (was == now || !AddedText(was, now).contains(Expected.Value.toString())) {
            return QStringLiteral("%1 is \"%2\"").arg(Expected.Subject, now.toString());
        }
        return {};
    case TExpect::ekLacks:
        if (!known) {
            return QStringLiteral("no probe %1").arg(Expected.Subject);
        }
        if (was == now || now.toString().contains(Expected.Value.toString())) {
            return QStringLiteral("%1 is \"%2\"").arg(Expected.Subject, now.toString());
        }
        return {};
    case TExpect::ekChanges:
        if (!known) {
            return QStringLiteral("no probe %1").arg(Expected.Subject);
        }
        return was == now ? QStringLiteral("%1 stayed \"%2\"").arg(Expected.Subject, now.toString())
                          : QString();
    case TExpect::ekIs:
        if (!known) {
            return QStringLiteral("no probe %1").arg(Expected.Subject);
        }
        return now.toString() != Expected.Value.toString()
                   ? QStringLiteral("%1 is \"%2\"").arg(Expected.Subject, now.toString())
                   : QString();
    case TExpect::ekError: {
        for (int i = Before.Dialogs; i < f.Answerer.Seen.size(); ++i) {
            const TSeenDialog &d = f.Answerer.Seen.at(i);
            if (d.Error && d.Text.contains(Expected.Subject)) {
                return {};
            }
        }
        for (auto it = After.Values.cbegin(); it != After.Values.cend(); ++it) {
            if (IsOutputProbe(it.key()) && NewOutputError(Before.Values.value(it.key()), it.value())
                                               .contains(Expected.Subject)) {
                return {};
            }
        }
        return QStringLiteral("no error \"%1\" was shown").arg(Expected.Subject);
    }
    case TExpect::ekNothing:
        return {};
    }
    return {};
}

// The errors the action showed that no effect of the row names: error boxes and Oracle errors
// written to an output.
inline QStringList UnexpectedErrors(const TActionsFixture &f, const TActionState &Before,
                                    const TActionState &After, const QList<TExpect> &Effects)
{
    const auto named = [&Effects](const QString &Text) {
        for (const TExpect &e : Effects) {
            if ((e.Kind == TExpect::ekError || e.Kind == TExpect::ekShown) &&
                Text.contains(e.Subject)) {
                return true;
            }
        }
        return false;
    };
    QStringList errors;
    for (int i = Before.Dialogs; i < f.Answerer.Seen.size(); ++i) {
        const TSeenDialog &d = f.Answerer.Seen.at(i);
        if (d.Error && !named(d.Text)) {
            errors.append(SeenDialogText(d));
        }
    }
    for (auto it = After.Values.cbegin(); it != After.Values.cend(); ++it) {
        if (!IsOutputProbe(it.key())) {
            continue;
        }
        const QString error = NewOutputError(Before.Values.value(it.key()), it.value());
        if (!error.isEmpty() && !named(error)) {
            errors.append(it.key() + QStringLiteral(": ") + error);
        }
    }
    return errors;
}

// Whether a user can reach Action: an entry of a menu or tool bar, or a key.
inline bool WindowActionReachable(const QAction *action)
{
    // A submenu's own entry only opens it; an action that carries a drop-down menu still runs.
    const bool holder = action->menu() && action->parent() == action->menu();
    // A tool bar holds a widget (a drop-down button) through a nameless action without text.
    const bool widgetHolder = action->objectName().isEmpty() && action->text().isEmpty();
    if (action->isSeparator() || holder || widgetHolder || !action->isVisible()) {
        return false;
    }
    if (!action->shortcuts().isEmpty()) {
        return true;
    }
    for (QObject *o : action->associatedObjects()) {
        if (qobject_cast<QMenu *>(o) || qobject_cast<QToolBar *>(o) ||
            qobject_cast<QToolButton *>(o)) {
            return true;
        }
    }
    return false;
}

inline void WindowActionsOfMenu(QMenu *menu, QList<QAction *> &result)
{
    // The entries are brought up to date as the menu opens.
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        // Entries merged in from the active module window are that window's actions; the entries
        // of the open windows and connections are the main window's own.
        const bool listed = !action->property("Category").toString().isEmpty();
        if ((ComponentTag(action) != 0 && !listed) || !action->isVisible()) {
            continue;
        }
        if (action->menu() && action->parent() == action->menu()) {
            WindowActionsOfMenu(action->menu(), result);
        } else if (WindowActionReachable(action) && !result.contains(action)) {
            result.append(action);
        }
    }
}

// A key of a window's key table and the action it reaches.
struct TWindowKey {
    const char *Keys;
    const char *Action; // as WindowActionKey names it
};

// The actions a user can reach in the main window (its menus and keys, without what module
// windows merge in) or in a module window, frame or dialog (its keys, menus, tool bars and
// frames).
inline QList<QAction *> WindowActions(QWidget *Owner)
{
    QList<QAction *> result;
    if (auto *main = qobject_cast<TfrmMain *>(Owner)) {
        for (QAction *top : main->ammMain->actions()) {
            if (top->menu() && top->isVisible() && ComponentTag(top) == 0) {
                WindowActionsOfMenu(top->menu(), result);
            }
        }
        for (QAction *action : main->actions()) {
            if (WindowActionReachable(action) && !result.contains(action)) {
                result.append(action);
            }
        }
        return result;
    }
    QList<QAction *> toolBarSwitches;
    for (QToolBar *bar : Owner->findChildren<QToolBar *>()) {
        toolBarSwitches.append(bar->toggleViewAction());
    }
    for (QAction *action : Owner->findChildren<QAction *>()) {
        // The file dialogs the window keeps bring their own actions; they are Qt's. So do the
        // dialogs a window keeps made.
        bool inDialog = false;
        for (QObject *o = action->parent(); o && o != Owner; o = o->parent()) {
            inDialog = inDialog || qobject_cast<QDialog *>(o) != nullptr;
        }
        if (!inDialog && WindowActionReachable(action) && !toolBarSwitches.contains(action) &&
            !result.contains(action)) {
            result.append(action);
        }
    }
    return result;
}

// Whether a user sees a way to Action now: a tool bar or button of it that shows, a menu whose
// owner shows, or a key while the widget that holds it shows.
inline bool ActionShown(const QAction *Action)
{
    for (QObject *o : Action->associatedObjects()) {
        auto *w = qobject_cast<QWidget *>(o);
        if (auto *menu = qobject_cast<QMenu *>(o)) {
            w = menu->parentWidget();
            // A browser frame's list popup opens from the object list only: a frame without
            // one (the describe window's) offers none.
            auto *frame = qobject_cast<TfreOracleBrowser *>(w);
            if (frame && menu == frame->pumList && !frame->OnRefreshList) {
                continue;
            }
        }
        // A widget that only holds the action (for its key) shows a way to it through the key.
        const bool holder = !qobject_cast<QMenu *>(o) && !qobject_cast<QToolBar *>(o) &&
                            !qobject_cast<QAbstractButton *>(o);
        if (w && w->isVisible() && (!holder || !Action->shortcuts().isEmpty())) {
            return true;
        }
    }
    return false;
}

// The actions of Owner that a user reaches on what shows now.
inline QList<QAction *> ShownWindowActions(QWidget *Owner)
{
    QList<QAction *> shown;
    for (QAction *a : WindowActions(Owner)) {
        if (ActionShown(a)) {
            shown.append(a);
        }
    }
    return shown;
}

// An action's name in the tables: the nearest named owner and the action's name (or caption).
inline QString WindowActionKey(const QAction *action)
{
    QString owner;
    for (QObject *o = action->parent(); o; o = o->parent()) {
        if (auto *panel = qobject_cast<TfreBasicModulePanel *>(o)) {
            owner = panel->GetPanelModuleName();
            break;
        }
        if (!o->objectName().isEmpty()) {
            owner = o->objectName();
            break;
        }
    }
    QString name = action->objectName();
    if (name.isEmpty()) {
        const QString category = action->property("Category").toString();
        name = category.isEmpty() ? QStringLiteral("'") + QString(action->text()).remove(u'&') +
                                        QStringLiteral("'")
                                  : category + QStringLiteral(" entry");
    }
    return owner.isEmpty() ? name : owner + QStringLiteral("/") + name;
}

// One data row per key of a window's key table: the keys and the action they reach.
inline void AddWindowKeyRows(const QList<TWindowKey> &Table)
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");
    for (const TWindowKey &k : Table) {
        QTest::newRow(k.Keys) << QKeySequence(QString::fromLatin1(k.Keys))
                              << QString::fromLatin1(k.Action);
    }
}

// The enabled window-wide shortcuts of Actions that the key table does not list ("keys action").
inline QStringList UnlistedShortcuts(const QList<QAction *> &Actions, const QList<TWindowKey> &Table)
{
    QStringList missing;
    for (QAction *a : Actions) {
        if (!a->isEnabled() || a->shortcuts().isEmpty() ||
            a->shortcutContext() == Qt::WidgetShortcut) {
            continue;
        }
        for (const QKeySequence &seq : a->shortcuts()) {
            bool listed = false;
            for (const TWindowKey &k : Table) {
                listed = listed || (QKeySequence(QString::fromLatin1(k.Keys)) == seq &&
                                    WindowActionKey(a) == QLatin1String(k.Action));
            }
            if (!listed) {
                missing.append(seq.toString() + QStringLiteral(" ") + WindowActionKey(a));
            }
        }
    }
    return missing;
}

// The actions of the fixture's front window together with the main window's.
inline QList<QAction *> FixtureActions(TActionsFixture &f)
{
    if (f.Debug) {
        return WindowActions(f.Main.get()) + WindowActions(f.Debug);
    }
    if (f.Tester) {
        return WindowActions(f.Main.get()) + WindowActions(f.Tester);
    }
    if (f.Plsql) {
        return WindowActions(f.Main.get()) + WindowActions(f.Plsql);
    }
    if (ModulePanelManager && ModulePanelManager->ActivePanel() &&
        ModulePanelManager->ActivePanel() != f.Editor &&
        ModulePanelManager->ActivePanel() != f.Second) {
        return WindowActions(f.Main.get()) + WindowActions(ModulePanelManager->ActivePanel());
    }
    return WindowActions(f.Main.get()) + WindowActions(f.Editor);
}

inline QAction *FindActionByKey(const QList<QAction *> &Actions, const QString &Key)
{
    for (QAction *a : Actions) {
        if (WindowActionKey(a) == Key) {
            return a;
        }
    }
    return nullptr;
}

inline QAction *FixtureAction(TActionsFixture &f, const QString &Key)
{
    return FindActionByKey(FixtureActions(f), Key);
}

// The keys of the enabled actions among Actions, each once, in order.
inline QStringList EnabledActionKeys(const QList<QAction *> &Actions,
                                     const QStringList &Skipped = {})
{
    QStringList keys;
    for (QAction *a : Actions) {
        const QString key = WindowActionKey(a);
        if (a->isEnabled() && !keys.contains(key) && !Skipped.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

inline const TActionCase *FindActionCase(const QList<TActionCase> &Cases, const QString &Key)
{
    for (const TActionCase &c : Cases) {
        if (Key == QLatin1String(c.Action)) {
            return &c;
        }
    }
    return nullptr;
}

// Runs Action as a click or key does: an error it raises is shown, as the application shows
// every error that reaches its event loop.
inline void TriggerAsUser(QAction *Action)
{
    try {
        Action->trigger();
    } catch (const std::exception &e) {
        DisplayErrorMessage(QApplication::activeWindow(), e);
    }
}

// Runs Action as a user does and tells why the row's effects did not show: an effect missing,
// something changed where the row expects nothing, or an error the row does not name. Empty when
// the row holds.
inline QString CheckActionEffects(TActionsFixture &f, QAction *Action,
                                  const QList<TExpect> &Effects, int TimeoutMs = 5000)
{
    if (Action == nullptr) {
        return QStringLiteral("no such action");
    }
    if (Effects.isEmpty()) {
        return QStringLiteral("the row names no effect");
    }
    // The main window enables its window actions on its idle turn.
    for (int i = 0; i < 200 && !Action->isEnabled(); ++i) {
        QTest::qWait(10);
    }
    if (!Action->isEnabled()) {
        return QStringLiteral("the action is off");
    }
    const bool nothing = Effects.first().Kind == TExpect::ekNothing;
    // The statements probe follows what the action runs.
    f.Statements.clear();
    const TActionState before = ReadActionState(f);
    TriggerAsUser(Action);
    QElapsedTimer clock;
    clock.start();
    QString unmet;
    TActionState after;
    do {
        QTest::qWait(nothing ? 100 : 10);
        after = ReadActionState(f);
        unmet.clear();
        if (!UnexpectedErrors(f, before, after, Effects).isEmpty()) {
            // A late effect cannot mend an error; wait a moment for the rest of what it did.
            QTest::qWait(20);
            after = ReadActionState(f);
            break;
        }
        for (const TExpect &e : Effects) {
            const QString why = UnmetEffect(f, before, after, e);
            if (!why.isEmpty()) {
                unmet = why;
                break;
            }
        }
    } while (!nothing && !unmet.isEmpty() && clock.elapsed() < TimeoutMs);
    const QString changes = ActionStateChanges(f, before, after);
    const QStringList errors = UnexpectedErrors(f, before, after, Effects);
    if (!errors.isEmpty()) {
        return QStringLiteral("unexpected error: %1 (expected: %2; changed: %3)")
            .arg(errors.join(QStringLiteral(", ")), ExpectedText(Effects), changes);
    }
    if (nothing && changes != QLatin1String("nothing")) {
        return QStringLiteral("expected nothing, changed: %1").arg(changes);
    }
    if (!unmet.isEmpty()) {
        return QStringLiteral("%1 (expected: %2; changed: %3)")
            .arg(unmet, ExpectedText(Effects), changes);
    }
    return {};
}

// CheckActionEffects for a row of a table: its setup first.
inline QString CheckActionCase(TActionsFixture &f, const QString &Key, const TActionCase &Case)
{
    if (Case.Setup) {
        Case.Setup(f);
        QTest::qWait(20);
    }
    return CheckActionEffects(f, FixtureAction(f, Key), Case.Effects);
}

// Fails the test with the row's fault.
#define CHECK_ACTION_ROW(Fault)                                                                    \
    do {                                                                                           \
        const QString fault_ = (Fault);                                                            \
        QVERIFY2(fault_.isEmpty(), qPrintable(fault_));                                            \
    } while (false)

// A class of the window action tests fails when the embedded engine is not there to run them.
#define REQUIRE_EMBEDDED_DRIVER()                                                                  \
    QVERIFY2(TOraDrivers::EmbeddedDriver(),                                                        \
             "no embedded driver is registered in the data access layer")

// ---------------------------------------------------------------------------------------------
// The SQL editor window in the program.

inline void OpenSqlTransaction(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("update wemp set ename = 'KING' where empno = 1"));
    QVERIFY(f.Manager->HasRunningTransactions(f.ConnID));
}

inline void ExplainFirst(TActionsFixture &f)
{
    f.Editor->acExplainPlan->trigger();
    QTRY_VERIFY(f.Frame->eppPlan->findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"))
                    ->topLevelItemCount() > 0);
}

// The statement explained with another goal than the session's own.
inline void ExplainByRule(TActionsFixture &f)
{
    ExplainFirst(f);
    f.Frame->eppPlan->findChild<QAction *>(QStringLiteral("acOptimizeRule"))->trigger();
}

// The caret after a context word, so completion proposes the tables.
inline void SqlAfterInto(TActionsFixture &f)
{
    f.Text->setText(QStringLiteral("insert into "));
    f.Text->setCursorPosition(0, 12);
}

// The caret in the argument list of a stored procedure.
inline void SqlInCall(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create or replace procedure wa_put(p_id number) is "
                                        "begin null; end;"));
    f.Text->setText(QStringLiteral("begin wa_put("));
    f.Text->setCursorPosition(0, 13);
}

inline void SqlSecondTab(TActionsFixture &f)
{
    f.Editor->acNewFile->trigger();
    QCOMPARE(f.Editor->FileCount(), 2);
}

// The caret on the table name, nothing selected.
inline void SqlOnTableName(TActionsFixture &f)
{
    f.Text->setCursorPosition(1, 9);
}

// The front window's file is saved beside the test database, so it can join the project.
inline void SaveFrontFile(TActionsFixture &f)
{
    auto *panel = qobject_cast<TfrePanelStandardEditor *>(ModulePanelManager->ActivePanel());
    QVERIFY(panel && panel->GetCurrentFile());
    panel->GetCurrentFile()->SaveToFile(
        QFileInfo(f.Db.Path()).absoluteDir().filePath(QStringLiteral("front.sql")));
    if (f.Plsql) {
        f.Plsql->UpdateActions();
    } else {
        f.Editor->UpdateActions();
    }
}

inline const QList<TActionCase> &SqlEditorCases()
{
    static const QList<TActionCase> cases = [] {
        QList<TActionCase> list{
            // The explain plan page: the optimizer goals explain the statement again, and the
            // plan says which goal it was made for. Choose leaves the goal to the server, whose
            // own is ALL_ROWS.
            {"eppPlan/acOptimizeChoose", {Becomes("plan goal", int(omAllRows))}, ExplainByRule},
            {"eppPlan/acOptimizeCostFirst", {Becomes("plan goal", int(omFirstRows))}, ExplainFirst},
            {"eppPlan/acOptimizeCostAll", {Becomes("plan goal", int(omAllRows))}, ExplainByRule},
            {"eppPlan/acOptimizeRule", {Becomes("plan goal", int(omRule))}, ExplainFirst},
            // Printing hands the plan's page to the desktop's print handler.
            {"eppPlan/acnOptimizePrint", {Becomes("shell opens", 1)}},
            // The result grid, on its second row
            {"dnrData/nbFirst", {Becomes("grid cell", "0:1")}},
            {"dnrData/nbPrior", {Becomes("grid cell", "0:1")}},
            {"dnrData/nbNext", {Becomes("grid cell", "2:1")}},
            {"dnrData/nbLast", {Becomes("grid cell", "2:1")}},
            {"dnrData/nbInsert", {Becomes("grid rows", 4)}},
            {"dnrData/nbDelete", {Shows("Delete record?")}},
            {"dnrData/nbEdit", {Becomes("dataset state", 2)}},
            {"bgData/acRefresh", {Changes("grid fills"), Is("grid rows", 3)}},
            {"bgData/acCommit", {Becomes("transaction open", false)}, OpenSqlTransaction},
            {"bgData/acRollback", {Becomes("transaction open", false)}, OpenSqlTransaction},
            {"bgData/acShowRecordCount", {Shows("Total record count: 3")}},
            {"bgData/acViewRecord", {Shows("frmViewRecordDialog")}},
            {"bgData/acCloseDataset", {Becomes("dataset open", false)}},
            // Files and editing
            {"SQL editor/acNewFile", {Becomes("tab", "2/2")}},
            {"SQL editor/acOpenFile", {Shows("QFileDialog")}},
            {"SQL editor/acSaveFile", {Shows("QFileDialog")}},
            {"SQL editor/acSaveFileAs", {Shows("QFileDialog")}},
            // Enabled once the file has a name the project does not list.
            {"SQL editor/acAddToProject", {Becomes("project items", 1)}, SaveFrontFile},
            // The changed text is not saved; the last file gives way to an empty one.
            {"SQL editor/acCloseFile",
             {Shows("Do you want to save the changes?"), Becomes("text", ""),
              Becomes("grid rows", 0)}},
            {"SQL editor/acCloseCurrentFile",
             {Shows("Do you want to save the changes?"), Becomes("text", ""),
              Becomes("grid rows", 0)}},
            {"SQL editor/acSaveAllFiles", {Shows("QFileDialog")}},
            {"SQL editor/acOpenLRU",
             {Nothing("Reopen only holds the menu of the recent files; it runs nothing itself.")}},
            {"SQL editor/acFind", {Shows("frmSearchDialog")}},
            {"SQL editor/acReplace", {Shows("frmReplaceDialog")}},
            {"SQL editor/acGotoLine", {Shows("dlgGotoLine")}},
            {"SQL editor/acCut", {Becomes("clipboard", "eName"), Lacks("text", "eName")}},
            {"SQL editor/acCopy", {Becomes("clipboard", "eName")}},
            {"SQL editor/acPaste", {Contains("text", "select empno, -- pasted\n")}},
            {"SQL editor/acSelectAll",
             {Becomes("selected text", "select empno, eName\n  from wemp\n order by empno")}},
            // A part of a line goes into a block comment.
            {"SQL editor/acCommentSelectedText", {Contains("text", "select empno, /*\neName\n*/")}},
            // The selection goes to a new file; the clipboard keeps what it held.
            {"SQL editor/acPasteNew",
             {Becomes("tab", "2/2"), Becomes("front text", "eName"), Is("clipboard", "-- pasted")}},
            {"SQL editor/acCompletionProposal", {Shows("CodeProposal")}, SqlAfterInto},
            {"SQL editor/acParamsProposal", {Shows("ParamsProposal")}, SqlInCall},
            {"SQL editor/acNext", {Becomes("tab", "1/2")}, SqlSecondTab},
            {"SQL editor/acPrev", {Becomes("tab", "1/2")}, SqlSecondTab},
            {"SQL editor/acPrint", {Shows("QPrintDialog")}},
            {"SQL editor/acDescribe", {Shows("frmDescribeDialog")}, SqlOnTableName},
            // Running
            {"SQL editor/acRun", {Changes("grid fills"), Is("grid rows", 3)}},
            {"SQL editor/acRunScript", {Contains("output", "3 rows selected")}},
            {"SQL editor/actRunScriptInSQLplus", {Becomes("client starts", 1)}},
            {"SQL editor/acRefresh", {Changes("grid fills"), Is("grid rows", 3)}},
            {"SQL editor/acShowRecordCount", {Shows("Total record count: 3")}},
            {"SQL editor/acDataExport", {Shows("frmExportOutputDialog")}},
            {"SQL editor/acCommit", {Becomes("transaction open", false)}, OpenSqlTransaction},
            {"SQL editor/acRollback", {Becomes("transaction open", false)}, OpenSqlTransaction},
            {"SQL editor/acRunHistory", {Shows("frmHistoryDialog")}},
            // One root line, the SELECT, with the plan below it; the plan page comes to front.
            {"SQL editor/acExplainPlan", {Becomes("plan lines", 1), Becomes("output page", 3)}},
            // Tools
            {"SQL editor/acAutoComplete", {Shows("frmAutoComplete")}},
            {"SQL editor/acShowColumns", {Shows("frmColumnDialog")}},
            // The documentation window on the selected word, found in the fixture's keyword
            // index.
            {"SQL editor/acOracleHelp", {Shows("frmOracleHelp")}},
            // The question is answered No.
            {"SQL editor/acConvertTabs", {Shows("Convert tabs to spaces")}},
            {"SQL editor/acMakeCode", {Contains("clipboard", "eName")}},
            {"SQL editor/acStripCode", {Becomes("selected text", "")}},
            {"SQL editor/acUpperCase", {Contains("text", "select empno, ENAME\n")}},
            {"SQL editor/acLowerCase", {Contains("text", "select empno, ename\n")}},
            {"SQL editor/acInitCaps", {Contains("text", "select empno, Ename\n")}},
            // A word selected: its line moves right by the indent width (one column by default),
            // the word stays.
            {"SQL editor/acIndent",
             {Becomes("text", " select empno, eName\n  from wemp\n order by empno"),
              Is("selected text", "eName")}},
            // The lines move left by the indent width (one column by default).
            {"SQL editor/acUnindent",
             {Becomes("text", "select empno, eName\n from wemp\norder by empno")},
             [](TActionsFixture &f) { f.Text->setSelection(0, 0, 2, 5); }},
            {"SQL editor/acSplit",
             {Contains("text", "\n")},
             [](TActionsFixture &f) {
                 f.Text->setText(QStringLiteral("select empno, ename from wemp where empno > 0"));
                 f.Text->selectAll();
             }},
            {"SQL editor/acMerge",
             {Contains("text", "select empno, eName from wemp")},
             [](TActionsFixture &f) { f.Text->setSelection(0, 0, 2, 5); }},
            {"SQL editor/acFormatText", {Shows("frmFormatDialog")}},
            {"SQL editor/acStripComment",
             {Becomes("text", "select 1\n  from dual")},
             [](TActionsFixture &f) {
                 f.Text->setText(QStringLiteral("select 1 -- one\n  from dual"));
                 f.Text->selectAll();
             }},
            {"SQL editor/acFormatSQL",
             {Becomes("text", "SELECT \n empno \n,ename \nFROM \n wemp \nORDER BY \n empno")}},
            {"SQL editor/acColumnBlocks", {Becomes("block selection", true)}},
            {"SQL editor/acFillBlock", {Shows("Fill block")}},
            {"SQL editor/acShowSpecialChar", {Becomes("special chars shown", true)}},
            {"SQL editor/acWrapText", {Becomes("wrapped", true)}},
        };
        // The code language entries of the Code menu and of the Make code drop-down: each
        // chooses its language, whichever was chosen before.
        static QList<QByteArray> names;
        for (int i = 0; i < TfrePanelSQLEditor::CodeLanguageNames().size(); ++i) {
            names.append("pmuMakeCode/tbiCode" + QByteArray::number(i));
            names.append("SQL editor/mimCode" + QByteArray::number(i));
        }
        for (const QByteArray &name : names) {
            const int language = name.mid(name.lastIndexOf('e') + 1).toInt();
            list.append({name.constData(),
                         {Becomes("setting CodeLanguage", language)},
                         [language](TActionsFixture &) {
                             StandardEditorConfig()->SQLEditor->CodeLanguage =
                                 TEditorCodeLanguage(language == 0 ? 1 : 0);
                         }});
        }
        return list;
    }();
    return cases;
}

// The rows of the enabled actions of the SQL editor window whose key Takes.
inline void SqlEditorActionRows(const std::function<bool(const QString &Key)> &Takes)
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    for (const QString &key : EnabledActionKeys(WindowActions(f.Editor))) {
        if (Takes(key)) {
            QTest::newRow(qPrintable(key)) << key;
        }
    }
}

inline void CheckSqlEditorActionRow()
{
    QFETCH(QString, action);
    const TActionCase *expected = FindActionCase(SqlEditorCases(), action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    TActionsFixture f;
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}

// The actions of the frames on the SQL editor's result pages: the grid and the plan.
inline bool IsSqlResultAction(const QString &Key)
{
    return Key.startsWith(QLatin1String("eppPlan/")) || Key.startsWith(QLatin1String("dnrData/")) ||
           Key.startsWith(QLatin1String("bgData/"));
}

// ---------------------------------------------------------------------------------------------
// The schema browser in the program: the window fixture with a schema of every kind the browser
// frames show, the browser window opened on it, and probes of what the browser shows.

// The objects of the browser fixture's schema, beside the table WEMP of the window fixture.
inline const QStringList &SchemaBrowserObjects()
{
    static const QStringList statements{
        "create index wemp_ename on wemp (ename)",
        "create table wdept (deptno number(2) primary key, dname varchar2(14))",
        "alter table wemp add (deptno number(2) constraint wemp_fk references wdept)",
        "create or replace view wv as select empno, ename from wemp",
        "create sequence wseq",
        "create synonym wsyn for wemp",
        "create or replace type wtype as object (a number)",
        "create or replace procedure wproc(p_a number) is begin null; end;",
        "create or replace package wpkg is procedure p(p_e wemp.ename%type); end wpkg;",
        "create or replace package body wpkg is procedure p(p_e wemp.ename%type) is begin "
        "delete from wemp where ename = p_e; end p; end wpkg;",
        "create or replace trigger wtrg before insert on wemp for each row begin null; end;",
        "grant select on wemp to public",
        "create or replace trigger wv_trg instead of insert on wv for each row begin null; end;",
        "declare j number; begin dbms_job.submit(j, 'wproc(1);', sysdate + 1, 'sysdate + 1'); end;",
        "commit",
        "begin dbms_scheduler.create_job('WJOB', 'PLSQL_BLOCK', 'null;', start_date => systimestamp + 30, "
        "repeat_interval => 'FREQ=YEARLY', enabled => false, auto_drop => false); end;",
    };
    return statements;
}

// The object each kind's frame is shown on: its caption in the object list, and the captions of
// the nodes above it.
struct TBrowserObject {
    const char *Tab;
    QStringList Path;
};

inline const QList<TBrowserObject> &SchemaBrowserTabObjects()
{
    static const QList<TBrowserObject> objects{
        {"Tables", {"WEMP"}},    {"Views", {"WV"}},      {"Types", {"WTYPE"}},
        {"Sequences", {"WSEQ"}}, {"Synonyms", {"WSYN"}}, {"Procs", {"Procedures", "WPROC"}},
        {"Operators", {}},       {"Jobs", {"[1]  wproc(1);"}}, {"Triggers", {"WTRG"}},
        {"Indexes", {"WEMP_ENAME"}}, {"Constraints", {"WEMP_FK"}}, {"Scheduler", {"Jobs", "WJOB"}},
        {"Materialized views", {"WMV"}}, {"Materialized view logs", {"WDEPT"}},
        {"Queues", {"WQT", "WQ"}},
        {"Recyclebin", {"TABLE", "WBIN"}},
        {"Users", {"DEMO"}},
        {"Roles", {"CONNECT"}},
        {"Profiles", {"DEFAULT"}},
        {"Rollback segments", {}},
        {"Clusters", {"WCL"}},
        {"Java", {"Classes", "com.acme.WFoo"}},
        {"Libraries", {"WLIB"}},
        {"Index types", {"WIT"}},
        {"Dimensions", {"WDIM"}},
        {"Outlines", {"DEFAULT", "WOL"}},
        {"Tablespaces", {"WTS"}},
        {"DB links", {"WLINK"}},
        // Directories belong to SYS: DEMO's list is empty.
        {"Directories", {}},
    };
    return objects;
}

inline QStringList BrowserQueryColumn(TActionsFixture &f, const QString &SQL)
{
    QStringList values;
    // The probes' own queries are not the action's statements.
    f.FProbing = true;
    const auto probed = qScopeGuard([&f] { f.FProbing = false; });
    try {
        std::unique_ptr<TBrenvoDataset> rows(f.Manager->OpenQuery(f.ConnID, nullptr, SQL));
        for (; !rows->Eof(); rows->Next()) {
            values << rows->Fields(0).AsString();
        }
    } catch (const std::exception &e) {
        values << QStringLiteral("<%1>").arg(QString::fromUtf8(e.what()));
    }
    return values;
}

// The window fixture with the schema browser in front, showing Tab's object on Page.
class TBrowserActionsFixture : public TActionsFixture
{
public:
    TBrowserActionsFixture()
    {
        RegisterTableDataNavigator();
        RegisterBrowserFrames();
        RegisterExportSourceDialog();
        RegisterSchemaBrowserPanel();
        RegisterPLSQLEditorPanel();
        Store = std::make_unique<TdtmBrowserManager>(nullptr, false);
        // The frames write their scripts through the script generator.
        FSavedGenerator = OracleScriptGenerator;
        OracleScriptGenerator = &FGenerator;
        FGeneratorSwapped = true;
        for (const QString &sql : SchemaBrowserObjects()) {
            Manager->ExecQuery(ConnID, nullptr, sql);
        }
        ExtraProbes = [this](QMap<QString, QVariant> &v) { ReadBrowser(v); };
    }
    ~TBrowserActionsFixture()
    {
        if (FDbaMonitor && TOracleManager::Instance()) {
            TOracleManager::Instance()->UnRegisterSQLMonitor(FDbaMonitor);
        }
        Shutdown();
    }

    // The tabs the browser shows on SYSTEM's connection.
    static QStringList DbaTabs()
    {
        return {QStringLiteral("Profiles"), QStringLiteral("Rollback segments"),
                QStringLiteral("Materialized view logs")};
    }

    // Opens the schema browser on Tab, the tab's object selected and Page shown.
    void OpenBrowser(const QString &Tab, int Page)
    {
        if (Tab == QLatin1String("Queues") || Tab == QLatin1String("Recyclebin")) {
            // A queue table (a table too, so made only for these tabs) with a queue; queue
            // administration is granted by SYSTEM.
            const TConnID system = Manager->CreateConnection(QStringLiteral("system"),
                                                             QStringLiteral("manager"), Db.Path());
            Manager->ExecQuery(system, nullptr,
                               QStringLiteral("grant execute on dbms_aqadm to demo"));
            Manager->EndConnection(system);
            Manager->ExecQuery(ConnID, nullptr,
                               QStringLiteral("begin\n"
                                              "  dbms_aqadm.create_queue_table(queue_table => 'WQT', "
                                              "queue_payload_type => 'RAW');\n"
                                              "  dbms_aqadm.create_queue(queue_name => 'WQ', "
                                              "queue_table => 'WQT');\n"
                                              "end;"));
            // A dropped table for the Recyclebin tab.
            Manager->ExecQuery(ConnID, nullptr, QStringLiteral("create table wbin (n number)"));
            Manager->ExecQuery(ConnID, nullptr, QStringLiteral("drop table wbin"));
        }
        if (Tab == QLatin1String("Users") || Tab == QLatin1String("Roles")
            || Tab == QLatin1String("Profiles") || Tab == QLatin1String("Rollback segments")) {
            // These kinds are read from the DBA views, as a DBA's connection reads them.
            const TConnID system = Manager->CreateConnection(QStringLiteral("system"),
                                                             QStringLiteral("manager"), Db.Path());
            Manager->ExecQuery(system, nullptr, QStringLiteral("grant select any dictionary to demo"));
            Manager->EndConnection(system);
        }
        // The objects of the cluster, Java, library, index type, dimension and outline tabs, with
        // the rights they need granted by SYSTEM.
        const QMap<QString, QStringList> tabObjects{
            {"Clusters", {"create cluster wcl (k number)"}},
            {"Java",
             {"create or replace and compile java source named \"WSrc\" as\n"
              "package com.acme;\npublic class WFoo {\n}\n"}},
            {"Libraries", {"create library wlib as '/usr/lib/libw.so'"}},
            {"Index types",
             {"create or replace function wop_f(a varchar2, b varchar2) return number is "
              "begin return 1; end;",
              "create operator wop binding (varchar2, varchar2) return number using wop_f",
              "create or replace type wit_impl as object (d number)",
              "create indextype wit for wop(varchar2, varchar2) using wit_impl"}},
            {"Dimensions", {"create dimension wdim level e is (wemp.empno)"}},
            {"Outlines", {"create outline wol on select ename from wemp"}},
        };
        if (tabObjects.contains(Tab)) {
            const TConnID system = Manager->CreateConnection(QStringLiteral("system"),
                                                             QStringLiteral("manager"), Db.Path());
            Manager->ExecQuery(system, nullptr,
                               QStringLiteral("grant create library, create dimension, create any "
                                              "outline, alter any outline, drop any outline, "
                                              "select any dictionary to demo"));
            Manager->EndConnection(system);
            for (const QString &sql : tabObjects.value(Tab)) {
                Manager->ExecQuery(ConnID, nullptr, sql);
            }
        }
        if (Tab == QLatin1String("Tablespaces")) {
            // A tablespace of two files with a table in it; DEMO administers storage.
            const TConnID system = Manager->CreateConnection(QStringLiteral("system"),
                                                             QStringLiteral("manager"), Db.Path());
            for (const char *sql :
                 {"grant select any dictionary, create tablespace, alter tablespace, "
                  "drop tablespace, alter database, alter user to demo",
                  "create tablespace wts datafile 'wts1.dbf' size 1M, 'wts2.dbf' size 1M",
                  "create table demo.wts_t (n number) tablespace wts",
                  "alter user demo quota 1M on wts"}) {
                Manager->ExecQuery(system, nullptr, QString::fromUtf8(sql));
            }
            Manager->EndConnection(system);
        }
        if (Tab == QLatin1String("Materialized views") ||
            Tab == QLatin1String("Materialized view logs")) {
            // A log on the department table and a small view over it (tables too, so made only
            // for these tabs), which SYSTEM allows DEMO to make.
            const TConnID system = Manager->CreateConnection(QStringLiteral("system"),
                                                             QStringLiteral("manager"), Db.Path());
            Manager->ExecQuery(system, nullptr,
                               QStringLiteral("grant create materialized view to demo"));
            Manager->EndConnection(system);
            for (const char *sql : {"insert into wdept values (10, 'SALES')",
                                    "insert into wdept values (20, 'RESEARCH')",
                                    "insert into wdept values (30, 'OPERATIONS')", "commit"}) {
                Manager->ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
            }
            Manager->ExecQuery(ConnID, nullptr,
                               QStringLiteral("create materialized view log on wdept with primary key"));
            Manager->ExecQuery(ConnID, nullptr,
                               QStringLiteral("create materialized view wmv as select deptno, dname "
                                              "from wdept"));
        }
        if (Tab == QLatin1String("DB links")) {
            // A private link of DEMO, which SYSTEM allows it to make.
            const TConnID system = Manager->CreateConnection(QStringLiteral("system"),
                                                             QStringLiteral("manager"), Db.Path());
            Manager->ExecQuery(system, nullptr,
                               QStringLiteral("grant create database link to demo"));
            Manager->EndConnection(system);
            Manager->ExecQuery(ConnID, nullptr,
                               QStringLiteral("create database link wlink using 'w'"));
        }
        // The database's own kinds and the materialized view logs' pages are read from the DBA
        // views: those tabs are shown as a DBA sees them, on SYSTEM's connection in DEMO's
        // schema. (DEMO's error for the same lists is the tab menu's row.)
        TConnID browserConn = ConnID;
        if (DbaTabs().contains(Tab)) {
            browserConn = Manager->CreateConnection(QStringLiteral("system"), QStringLiteral("manager"),
                                                    Db.Path());
            FDbaMonitor = Manager->RegisterSQLMonitor(browserConn, [this](TConnID, const QStringList &SQL) {
                if (!FProbing) {
                    Statements.append(SQL.join(u' ').simplified());
                }
            });
        }
        ModuleManager()
            ->FindModuleByName(QStringLiteral("TModuleSchemaBrowser"))
            ->OpenModule(browserConn);
        Browser = qobject_cast<TfrePanelSchemaBrowser *>(ModulePanelManager->ActivePanel());
        QVERIFY(Browser);
        if (browserConn != ConnID) {
            Browser->LoadSchemaList();
            const int demo = Browser->cbbSchemaList->findText(QStringLiteral("DEMO"));
            QVERIFY(demo >= 0);
            Browser->cbbSchemaList->setCurrentIndex(demo);
            QCOMPARE(Browser->GetCurrentSchemaName(), QStringLiteral("DEMO"));
        }
        Browser->SwitchToTab(Tab);
        QCOMPARE(Browser->ShownTabName(), Tab);
        Frame = Browser->CurrentBrowser();
        QVERIFY(Frame);
        // A refill announces the new root nodes together.
        QObject::connect(Browser->oltMain->vstMain->model(), &QAbstractItemModel::rowsInserted,
                         Browser, [this](const QModelIndex &parent) {
                             if (!parent.isValid()) {
                                 ++ListFills;
                             }
                         });
        for (const TBrowserObject &o : SchemaBrowserTabObjects()) {
            if (Tab == QLatin1String(o.Tab) && !o.Path.isEmpty()) {
                QVERIFY2(SelectObject(o.Path), qPrintable(o.Path.join(u'/')));
            }
        }
        if (Page > 0) {
            Frame->pcMain->setCurrentIndex(Page);
        }
        QTest::qWait(20);
        for (auto *data : Frame->findChildren<TfreBrowserDataNavigator *>()) {
            QObject::connect(data->Model(), &QAbstractItemModel::modelReset, Browser,
                             [this] { ++DataFills; });
        }
        ModuleManager()->UpdateActions();
    }

    bool SelectObject(const QStringList &Path)
    {
        QTreeView *tree = Browser->oltMain->vstMain;
        QAbstractItemModel *model = tree->model();
        QModelIndex parent;
        for (const QString &caption : Path) {
            if (parent.isValid()) {
                tree->expand(parent);
                if (model->canFetchMore(parent)) {
                    model->fetchMore(parent);
                }
            }
            QModelIndex found;
            for (int i = 0; i < model->rowCount(parent) && !found.isValid(); ++i) {
                if (model->index(i, 0, parent).data().toString() == caption) {
                    found = model->index(i, 0, parent);
                }
            }
            if (!found.isValid()) {
                return false;
            }
            parent = found;
        }
        tree->setCurrentIndex(parent);
        tree->setFocus();
        return true;
    }

    void ReadBrowser(QMap<QString, QVariant> &v)
    {
        if (Describe) {
            // The describe window in front: its shown frame.
            v[QStringLiteral("describe tab")] = Describe->tclObjects->currentIndex();
            v[QStringLiteral("describe title")] = Describe->windowTitle();
            if (Frame) {
                v[QStringLiteral("page")] = Frame->GetActivePageCaption();
                ReadFrame(Frame, v);
            }
        }
        if (Browser) {
            ReadBrowserWindow(v);
        }
        v[QStringLiteral("data fills")] = DataFills;
        if (v.contains(QStringLiteral("viewer text"))) {
            ShownSource = v.value(QStringLiteral("viewer text")).toString();
        }
        v[QStringLiteral("clipboard holds the source")] =
            !ShownSource.isEmpty() && QApplication::clipboard()->text() == ShownSource;
        v[QStringLiteral("front text holds the source")] =
            !ShownSource.trimmed().isEmpty() &&
            v.value(QStringLiteral("front text")).toString().contains(ShownSource.trimmed());
        v[QStringLiteral("db jobs run")] =
            BrowserQueryColumn(*this, QStringLiteral("select count(*) from user_jobs where "
                                                     "last_date is not null"))
                .join(QStringLiteral(", "));
        v[QStringLiteral("db constraints")] =
            BrowserQueryColumn(*this, QStringLiteral("select constraint_name || ' ' || status from "
                                                     "user_constraints where table_name = 'WEMP' "
                                                     "order by 1"))
                .join(QStringLiteral(", "));
        v[QStringLiteral("db triggers")] =
            BrowserQueryColumn(*this, QStringLiteral("select trigger_name || ' ' || status from "
                                                     "user_triggers order by 1"))
                .join(QStringLiteral(", "));
        v[QStringLiteral("db objects")] =
            BrowserQueryColumn(*this,
                               QStringLiteral("select object_name || ' ' || object_type || "
                                              "' ' || status from user_objects order by 1, 2"))
                .join(QStringLiteral(", "));
    }

    void ReadBrowserWindow(QMap<QString, QVariant> &v)
    {
        v[QStringLiteral("browser tab")] = Browser->ShownTabName();
        v[QStringLiteral("schema")] = Browser->cbbSchemaList->currentText();
        v[QStringLiteral("filter")] = Browser->edtFilter->text();
        v[QStringLiteral("list fills")] = ListFills;
        QTreeView *tree = Browser->oltMain->vstMain;
        v[QStringLiteral("object")] = tree->currentIndex().data().toString();
        QStringList captions;
        for (int i = 0; i < tree->model()->rowCount(); ++i) {
            captions << tree->model()->index(i, 0).data().toString();
        }
        v[QStringLiteral("objects")] = captions.join(u' ');
        v[QStringLiteral("schemas")] = Browser->cbbSchemaList->count();
        v[QStringLiteral("loaded nodes")] = LoadedNodes(tree->model(), {});
        if (TfreOracleBrowser *frame = Browser->CurrentBrowser()) {
            v[QStringLiteral("page")] = frame->GetActivePageCaption();
            ReadFrame(frame, v);
        }
    }

    static int LoadedNodes(QAbstractItemModel *Model, const QModelIndex &Parent)
    {
        int count = Model->rowCount(Parent);
        for (int i = 0; i < Model->rowCount(Parent); ++i) {
            count += LoadedNodes(Model, Model->index(i, 0, Parent));
        }
        return count;
    }

    // What the frame's visible page shows: the rows of its data grid and the selection of its
    // source view.
    static void ReadFrame(QWidget *Frame, QMap<QString, QVariant> &v)
    {
        for (auto *data : Frame->findChildren<TfreBrowserDataNavigator *>()) {
            if (!data->isVisible()) {
                continue;
            }
            TBrenvoDataset *ds = data->Dataset();
            const QModelIndex current = data->Grid()->currentIndex();
            v[QStringLiteral("data cell")] =
                QStringLiteral("%1:%2").arg(current.row()).arg(current.column());
            v[QStringLiteral("data rows")] = data->Model()->rowCount();
            v[QStringLiteral("data open")] = ds && ds->Active();
            v[QStringLiteral("data state")] = ds ? int(ds->State()) : -1;
            v[QStringLiteral("bookmark set")] = data->acGotobookmark->isEnabled();
        }
        for (auto *viewer : Frame->findChildren<TfreSourceViewer *>()) {
            if (viewer->isVisible()) {
                const QString text = viewer->CodeEditor()->text();
                v[QStringLiteral("viewer text")] = text;
                v[QStringLiteral("viewer all selected")] =
                    !text.isEmpty() && EditorSelectedText(viewer->CodeEditor()) == text;
            }
        }
        for (auto *plan : Frame->findChildren<TfreExplainPlan *>()) {
            if (plan->isVisible()) {
                v[QStringLiteral("view plan goal")] =
                    int(plan->ExplainPlanManager().Optimization());
            }
        }
    }

    // Opens the describe window on Name in front, its frame Tab shown on Page.
    void OpenDescribe(const QString &Name, int Tab, int Page)
    {
        Describe = RequireDescribeDialog(Main.get());
        Describe->Describe(ConnID, Name);
        ShowDescribeDialog();
        // Its first activation shows the first frame.
        QVERIFY(QTest::qWaitForWindowActive(Describe));
        QTest::qWait(20);
        Describe->tclObjects->setCurrentIndex(Tab);
        Frame = Describe->Browsers().value(Tab);
        QVERIFY(Frame);
        QTRY_VERIFY(Frame->isVisible());
        if (Page > 0) {
            Frame->pcMain->setCurrentIndex(Page);
        }
        QTest::qWait(20);
        for (auto *data : Frame->findChildren<TfreBrowserDataNavigator *>()) {
            QObject::connect(data->Model(), &QAbstractItemModel::modelReset, Describe,
                             [this] { ++DataFills; });
        }
    }

    std::unique_ptr<TdtmBrowserManager> Store;
    QPointer<TfrmDescribeDialog> Describe;
    QPointer<TfrePanelSchemaBrowser> Browser;
    QPointer<TfreOracleBrowser> Frame;
    int ListFills = 0;
    int DataFills = 0;
    QString ShownSource; // the text of the source view last seen
    TSQLMonitor *FDbaMonitor = nullptr; // SYSTEM's statements on the DBA tabs, owned by the manager
};

// What each action of the schema browser window and of its frames does, keyed by the kind's tab
// and the action's key; the frame shows the tab's object (SchemaBrowserTabObjects) on the page
// where the action is first on.
inline TBrowserActionsFixture &BrowserOf(TActionsFixture &f)
{
    return static_cast<TBrowserActionsFixture &>(f);
}

// The data page's rows all read, the second one current.
inline void OnSecondRow(TActionsFixture &f)
{
    for (auto *data : BrowserOf(f).Frame->findChildren<TfreBrowserDataNavigator *>()) {
        if (data->isVisible()) {
            while (data->Model()->canFetchMore({})) {
                data->Model()->fetchMore({});
            }
            QTRY_COMPARE(data->Model()->rowCount(), 3);
            data->Grid()->setCurrentIndex(data->Model()->index(1, 0));
        }
    }
}

inline void OpenBrowserTransaction(TActionsFixture &f)
{
    OnSecondRow(f);
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("update wemp set ename = 'KING' where empno = 1"));
    QVERIFY(f.Manager->HasRunningTransactions(f.ConnID));
}

inline void DisableConstraints(TActionsFixture &f)
{
    for (const char *sql :
         {"alter table wemp disable constraint wemp_fk", "alter table wemp disable primary key"}) {
        f.Manager->ExecQuery(f.ConnID, nullptr, QString::fromLatin1(sql));
    }
}

inline void DisableTableTrigger(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("alter trigger wtrg disable"));
}

inline void DisableViewTrigger(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr, QStringLiteral("alter trigger wv_trg disable"));
}

// The view's plan explained with the rule goal.
inline void ExplainViewByRule(TActionsFixture &f)
{
    for (auto *plan : BrowserOf(f).Frame->findChildren<TfreExplainPlan *>()) {
        if (plan->isVisible()) {
            plan->findChild<QAction *>(QStringLiteral("acOptimizeRule"))->trigger();
            QTRY_COMPARE(int(plan->ExplainPlanManager().Optimization()), int(omRule));
        }
    }
}

// The caret on the first place of Word in the shown source view.
inline void CaretOnSource(TActionsFixture &f, const char *Word)
{
    for (auto *viewer : BrowserOf(f).Frame->findChildren<TfreSourceViewer *>()) {
        if (viewer->isVisible()) {
            QsciScintilla *text = viewer->CodeEditor();
            const int at = text->text().indexOf(QLatin1String(Word), 0, Qt::CaseInsensitive);
            QVERIFY(at >= 0);
            int line = 0, index = 0;
            text->lineIndexFromPosition(at + 1, &line, &index);
            text->setCursorPosition(line, index);
            viewer->UpdateActions();
        }
    }
}

inline const QList<TActionCase> &SchemaBrowserCases()
{
    static const QList<TActionCase> cases{
        // The schema list is read whole: the schemas of the embedded database.
        {"Window: cbbSchemaList/acnRefreshSchemaList", {Becomes("schemas", 4)}},
        {"Window: Schema browser/acnNextPage", {Becomes("page", "Data")}},
        // The pages wrap: before Columns comes the last one.
        {"Window: Schema browser/acnPriorPage", {Becomes("page", "Source")}},
        // The objects wrap: after WEMP, the last one, comes the first.
        {"Window: Schema browser/acnNextItem", {Becomes("object", "DEPT")}},
        {"Window: Schema browser/acnPriorItem", {Becomes("object", "WDEPT")}},
        {"Window: Schema browser/acnNextBrowser", {Becomes("browser tab", "Views")}},
        // The kinds wrap: before Tables comes the last one offered.
        {"Window: Schema browser/acnPriorBrowser", {Becomes("browser tab", "Recyclebin")}},
        {"Window: Schema browser/acnCustomize", {Shows("frmCheckboxList")}},
        {"Window: pmuTabs/mnuOperators", {Becomes("browser tab", "Operators")}},
        {"Window: pmuTabs/mnuJobs", {Becomes("browser tab", "Jobs")}},
        {"Window: pmuTabs/mnuQueues", {Becomes("browser tab", "Queues")}},
        {"Window: pmuTabs/mnuTablespaces", {Becomes("browser tab", "Tablespaces")}},
        {"Window: Schema browser/acnTablespaces", {Becomes("browser tab", "Tablespaces")}},
        {"Window: pmuTabs/mnuRecyclebin", {Becomes("browser tab", "Recyclebin")}},
        {"Window: pmuTabs/mnuUsers", {Becomes("browser tab", "Users")}},
        {"Window: Schema browser/acnUsers", {Becomes("browser tab", "Users")}},
        {"Window: pmuTabs/mnuRoles", {Becomes("browser tab", "Roles")}},
        // DEMO may not read the DBA views these lists come from: the tab says so.
        {"Window: pmuTabs/mnuProfiles",
         {Becomes("browser tab", "Profiles"), ErrorSays("ORA-00942: table or view does not exist")}},
        {"Window: pmuTabs/mnuRollbacksegments",
         {Becomes("browser tab", "Rollback segments"),
          ErrorSays("ORA-00942: table or view does not exist")}},
        {"Window: Schema browser/acnRecyclebin", {Becomes("browser tab", "Recyclebin")}},
        {"Window: pmuTabs/mnuClusters", {Becomes("browser tab", "Clusters")}},
        {"Window: pmuTabs/mnuJava", {Becomes("browser tab", "Java")}},
        // Java has a quick-navigation button; its tree starts with the four groups.
        {"Window: Schema browser/acnJava",
         {Becomes("browser tab", "Java"), Becomes("objects", "Classes Data Resources Sources")}},
        {"Window: pmuTabs/mnuLibraries", {Becomes("browser tab", "Libraries")}},
        {"Window: pmuTabs/mnuIndextypes", {Becomes("browser tab", "Index types")}},
        {"Window: pmuTabs/mnuDimensions", {Becomes("browser tab", "Dimensions")}},
        {"Window: pmuTabs/mnuOutlines", {Becomes("browser tab", "Outlines")}},
        {"Window: pmuTabs/mnuConstraints", {Becomes("browser tab", "Constraints")}},
        {"Window: pmuTabs/mnuIndexes", {Becomes("browser tab", "Indexes")}},
        {"Window: pmuTabs/mnuTriggers", {Becomes("browser tab", "Triggers")}},
        {"Window: pmuTabs/mnuMaterializedviews", {Becomes("browser tab", "Materialized views")}},
        {"Window: Schema browser/acnMaterializedviews",
         {Becomes("browser tab", "Materialized views")}},
        {"Window: pmuTabs/mnuMaterializedviewlogs",
         {Becomes("browser tab", "Materialized view logs")}},
        {"Window: Schema browser/acnMaterializedviewlogs",
         {Becomes("browser tab", "Materialized view logs")}},
        {"Window: Schema browser/acnConstraints", {Becomes("browser tab", "Constraints")}},
        {"Window: Schema browser/acnIndexes", {Becomes("browser tab", "Indexes")}},
        {"Window: Schema browser/acnTriggers", {Becomes("browser tab", "Triggers")}},
        {"Window: pmuTabs/mnuScheduler", {Becomes("browser tab", "Scheduler")}},
        {"Window: pmuTabs/mnuProcs", {Becomes("browser tab", "Procs")}},
        {"Window: pmuTabs/mnuSequences", {Becomes("browser tab", "Sequences")}},
        {"Window: pmuTabs/mnuSynonyms", {Becomes("browser tab", "Synonyms")}},
        {"Window: pmuTabs/mnuTypes", {Becomes("browser tab", "Types")}},
        {"Window: pmuTabs/mnuViews", {Becomes("browser tab", "Views")}},
        {"Window: pmuTabs/mnuTables", {Nothing("Tables is the kind shown.")}},
        {"Window: Schema browser/acnTables", {Nothing("Tables is the kind shown.")}},
        {"Window: Schema browser/acnViews", {Becomes("browser tab", "Views")}},
        {"Window: Schema browser/acnSequences", {Becomes("browser tab", "Sequences")}},
        {"Window: Schema browser/acnProcs", {Becomes("browser tab", "Procs")}},
        {"Window: Schema browser/acnScheduler", {Becomes("browser tab", "Scheduler")}},
        {"Tables: bsrTables/acGeneralRefresh", {Changes("list fills")}},
        {"Tables: bsrTables/acExportAll", {Shows("frmExportOutputDialog")}},
        {"Tables: bsrTables/acnSetComments", {Shows("Alter table/view comments")}},
        // The confirmation is cancelled: nothing is dropped.
        {"Tables: bsrTables/acDropTable", {Shows("frmConfirmSQL")}},
        {"Tables: bsrTables/acTruncateTable", {Shows("frmConfirmSQL")}},
        {"Tables: bsrTables/acRenameTable", {Shows("dlgRename")}},
        {"Tables: bsrTables/acAnalyze", {Shows("Estimate or calculate statistics")}},
        {"Tables: bsrTables/acMoveTables", {Shows("Move tables to another tablespace")}},
        {"Tables: bsrTables/acnDropObjects", {Shows("Drop objects")}},
        {"Tables: bsrTables/acSelectStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "SELECT")}},
        {"Tables: bsrTables/acInsertStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "INSERT INTO WEMP (")}},
        {"Tables: bsrTables/acUpdateStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "UPDATE WEMP")}},
        {"Tables: bsrTables/acDeleteStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "DELETE FROM WEMP")}},
        {"Tables: bsrTables/acAddColumn", {Shows("Add a new column to table DEMO.WEMP")}},
        {"Tables: bsrTables/acDefineFilter", {Shows("frmSetDataFilter")}},
        {"Tables: bsrTables/acNewConstraint", {Shows("Create a new constraint")}},
        {"Tables: dnrData/nbFirst", {Becomes("data cell", "0:0")}, OnSecondRow},
        {"Tables: dnrData/nbPrior", {Becomes("data cell", "0:0")}, OnSecondRow},
        {"Tables: dnrData/nbNext", {Becomes("data cell", "2:0")}, OnSecondRow},
        {"Tables: dnrData/nbLast", {Becomes("data cell", "2:0")}, OnSecondRow},
        {"Tables: dnrData/nbInsert",
         {Becomes("data state", 3), Becomes("data rows", 4)},
         OnSecondRow},
        // The question is answered No.
        {"Tables: dnrData/nbDelete", {Shows("Delete record?")}, OnSecondRow},
        {"Tables: dnrData/nbEdit", {Becomes("data state", 2)}, OnSecondRow},
        {"Tables: bdnData/acDuplicateRow",
         {Becomes("data state", 3), Becomes("data rows", 4)},
         OnSecondRow},
        {"Tables: bdnData/acRefresh", {Changes("data fills"), Is("data open", true)}, OnSecondRow},
        {"Tables: bdnData/acCommit", {Becomes("transaction open", false)}, OpenBrowserTransaction},
        {"Tables: bdnData/acRollback",
         {Becomes("transaction open", false)},
         OpenBrowserTransaction},
        {"Tables: bdnData/acViewRecord", {Shows("frmViewRecordDialog")}, OnSecondRow},
        {"Tables: bdnData/acShowRecordCount", {Shows("Total record count: 3")}, OnSecondRow},
        {"Tables: bdnData/acCloseDataset", {Becomes("data open", false)}, OnSecondRow},
        {"Tables: bdnData/acFilter", {Shows("frmSetDataFilter")}},
        {"Tables: bdnData/acSetBookmark", {Becomes("bookmark set", true)}, OnSecondRow},
        {"Tables: bdnData/acExportData", {Shows("frmExportOutputDialog")}},
        {"Tables: bdnData/acEditDialog", {Shows("Edit data of DEMO.WEMP")}, OnSecondRow},
        {"Tables: bdnData/acShowSQL", {Shows("frmSourceViewer")}},
        {"Tables: bdnData/acExportRowSqlInsert",
         {Contains("clipboard", "INSERT INTO WEMP (empno, ename, deptno)")},
         OnSecondRow},
        {"Tables: bdnData/acExportRowSqlUpdate",
         {Contains("clipboard", "UPDATE WEMP")},
         OnSecondRow},
        {"Tables: bdnData/acExportRowSqlDelete",
         {Contains("clipboard", "DELETE FROM WEMP")},
         OnSecondRow},
        {"Tables: bdnData/acExportRowCSV",
         {Contains("clipboard", "\"EMPNO\",\"ENAME\",\"DEPTNO\"")},
         OnSecondRow},
        {"Tables: bdnData/acSetSortOrder", {Shows("frmSetDataSortOrder")}},
        {"Tables: bdnData/acFindColumn", {Shows("Find column")}},
        {"Tables: sbrIndexes/acnNewIndex", {Shows("New index")}},
        {"Tables: sbrIndexes/acnRebuildIndexes", {Shows("Move indexes to another tablespace")}},
        {"Tables: sbrIndexes/acnIndexOpenAllInSQL",
         {Becomes("window", "SQL editor 1"), Contains("front text", "WEMP_ENAME")}},
        {"Tables: bsrTables/acEnableAllConstraints",
         {Lacks("db constraints", "DISABLED")},
         DisableConstraints},
        {"Tables: bsrTables/acDisableAllConstraints", {Lacks("db constraints", "ENABLED")}},
        {"Tables: sbrTriggers/acEnableAllTriggers",
         {Becomes("db triggers", "WTRG ENABLED, WV_TRG ENABLED")},
         DisableTableTrigger},
        {"Tables: sbrTriggers/acDisableAllTriggers",
         {Becomes("db triggers", "WTRG DISABLED, WV_TRG ENABLED")}},
        {"Tables: sbrGrants/acGrant", {Shows("Grant rights on object")}},
        {"Tables: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Tables: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Tables: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Tables: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Tables: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        // The caret on a table the source names: the describe window shows it.
        {"Tables: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"Tables: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Views: bsrViews/acGeneralRefresh", {Changes("list fills")}},
        // The materialized view WMV over WDEPT's three rows, and the log on WDEPT, selected.
        {"Materialized views: bsrMaterializedviews/acGeneralRefresh", {Changes("list fills")}},
        {"Materialized views: bsrMaterializedviews/acMViewCompileInvalid",
         {Shows("Recompile objects")}},
        {"Materialized views: bsrMaterializedviews/acnMViewCompile",
         {Changes("list fills"), Contains("statements", "ALTER MATERIALIZED VIEW \"DEMO\".\"WMV\" COMPILE")}},
        // The confirmation is cancelled: the view stays.
        {"Materialized views: bsrMaterializedviews/acnDropMView", {Shows("frmConfirmSQL")}},
        {"Materialized views: bsrMaterializedviews/acDefineFilter", {Shows("frmSetDataFilter")}},
        {"Materialized views: sbrColumns/acnSetComments", {Shows("Alter table/view comments")}},
        {"Materialized views: sbrIndexes/acnNewIndex", {Shows("New index")}},
        {"Materialized views: sbrIndexes/acnRebuildIndexes",
         {Shows("Move indexes to another tablespace")}},
        {"Materialized views: dnrData/nbFirst", {Becomes("data cell", "0:0")}, OnSecondRow},
        {"Materialized views: dnrData/nbPrior", {Becomes("data cell", "0:0")}, OnSecondRow},
        {"Materialized views: dnrData/nbNext", {Becomes("data cell", "2:0")}, OnSecondRow},
        {"Materialized views: dnrData/nbLast", {Becomes("data cell", "2:0")}, OnSecondRow},
        // A new row is begun in the grid (dsInsert); nothing is posted.
        {"Materialized views: dnrData/nbInsert", {Becomes("data state", 3)}, OnSecondRow},
        // The question is answered No: the row stays.
        {"Materialized views: dnrData/nbDelete", {Shows("Delete record?")}, OnSecondRow},
        {"Materialized views: dnrData/nbEdit", {Becomes("data state", 2)}, OnSecondRow},
        {"Materialized views: bdnData/acDuplicateRow",
         {Becomes("data state", 3), Becomes("data rows", 4)},
         OnSecondRow},
        {"Materialized views: bdnData/acRefresh",
         {Changes("data fills"), Is("data open", true)},
         OnSecondRow},
        {"Materialized views: bdnData/acCommit",
         {Becomes("transaction open", false)},
         OpenBrowserTransaction},
        {"Materialized views: bdnData/acRollback",
         {Becomes("transaction open", false)},
         OpenBrowserTransaction},
        {"Materialized views: bdnData/acViewRecord", {Shows("frmViewRecordDialog")}, OnSecondRow},
        {"Materialized views: bdnData/acShowRecordCount",
         {Shows("Total record count: 3")},
         OnSecondRow},
        {"Materialized views: bdnData/acCloseDataset", {Becomes("data open", false)}, OnSecondRow},
        {"Materialized views: bdnData/acFilter", {Shows("frmSetDataFilter")}},
        {"Materialized views: bdnData/acSetBookmark", {Becomes("bookmark set", true)}, OnSecondRow},
        {"Materialized views: bdnData/acExportData", {Shows("frmExportOutputDialog")}},
        {"Materialized views: bdnData/acEditDialog", {Shows("Edit data of DEMO.WMV")}, OnSecondRow},
        {"Materialized views: bdnData/acShowSQL", {Shows("frmSourceViewer")}},
        {"Materialized views: bdnData/acExportRowSqlInsert",
         {Contains("clipboard", "INSERT INTO WMV (deptno, dname)")},
         OnSecondRow},
        {"Materialized views: bdnData/acExportRowSqlUpdate",
         {Contains("clipboard", "UPDATE WMV")},
         OnSecondRow},
        {"Materialized views: bdnData/acExportRowSqlDelete",
         {Contains("clipboard", "DELETE FROM WMV")},
         OnSecondRow},
        {"Materialized views: bdnData/acExportRowCSV",
         {Contains("clipboard", "\"DEPTNO\",\"DNAME\"")},
         OnSecondRow},
        {"Materialized views: bdnData/acSetSortOrder", {Shows("frmSetDataSortOrder")}},
        {"Materialized views: bdnData/acFindColumn", {Shows("Find column")}},
        {"Materialized views: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Materialized views: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Materialized views: svrViewer/acCopyToClipboard",
         {Becomes("clipboard holds the source", true)}},
        {"Materialized views: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Materialized views: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Materialized views: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on an object the script names: the describe window shows it.
        {"Materialized views: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wdept"); }},
        // The log's Columns page reads DBA_MVIEW_LOG_FILTER_COLS, DBA_MVIEW_LOGS and
        // DBA_TAB_COLUMNS, which SYSTEM reads: the list fills without an error.
        {"Materialized view logs: bsrMaterializedviewlogs/acGeneralRefresh", {Changes("list fills")}},
        // The confirmation is cancelled: the log stays.
        {"Materialized view logs: bsrMaterializedviewlogs/acnDropMViewLog",
         {Shows("frmConfirmSQL")}},
        {"Materialized view logs: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Materialized view logs: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Materialized view logs: svrViewer/acCopyToClipboard",
         {Becomes("clipboard holds the source", true)}},
        // A SQL editor of SYSTEM's connection, after DEMO's two.
        {"Materialized view logs: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 3"), Becomes("front text holds the source", true)}},
        {"Materialized view logs: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Materialized view logs: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Materialized view logs: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wdept"); }},
        {"Views: sbrColumns/acnSetComments", {Shows("Alter table/view comments")}},
        {"Views: bsrViews/acDefineFilter", {Shows("frmSetDataFilter")}},
        // The confirmation is cancelled: nothing is dropped.
        {"Views: bsrViews/acViewDrop", {Shows("frmConfirmSQL")}},
        {"Views: bsrViews/acViewRename", {Shows("dlgRename")}},
        {"Views: bsrViews/acViewCompile",
         {Contains("statements", "COMPILE"), Changes("list fills")}},
        {"Views: bsrViews/acViewCompileInvalid", {Shows("Recompile objects")}},
        {"Views: bsrViews/acExportData", {Shows("frmExportOutputDialog")}},
        {"Views: bsrViews/acnDropObjects", {Shows("Drop objects")}},
        {"Views: bsrViews/acQueryInSQLEditor",
         {Becomes("window", "SQL editor 1"),
          Becomes("front text", "select empno, ename from wemp")}},
        {"Views: bsrViews/acnOpenInEditor",
         {Becomes("window", "SQL editor 1"), Contains("front text", "VIEW \"WV\" AS")}},
        {"Views: dnrData/nbFirst", {Becomes("data cell", "0:0")}, OnSecondRow},
        {"Views: dnrData/nbPrior", {Becomes("data cell", "0:0")}, OnSecondRow},
        {"Views: dnrData/nbNext", {Becomes("data cell", "2:0")}, OnSecondRow},
        {"Views: dnrData/nbLast", {Becomes("data cell", "2:0")}, OnSecondRow},
        {"Views: bdnData/acRefresh", {Changes("data fills"), Is("data open", true)}, OnSecondRow},
        {"Views: bdnData/acCommit", {Becomes("transaction open", false)}, OpenBrowserTransaction},
        {"Views: bdnData/acRollback", {Becomes("transaction open", false)}, OpenBrowserTransaction},
        {"Views: bdnData/acViewRecord", {Shows("frmViewRecordDialog")}, OnSecondRow},
        {"Views: bdnData/acShowRecordCount", {Shows("Total record count: 3")}, OnSecondRow},
        {"Views: bdnData/acCloseDataset", {Becomes("data open", false)}, OnSecondRow},
        {"Views: bdnData/acFilter", {Shows("frmSetDataFilter")}},
        {"Views: bdnData/acSetBookmark", {Becomes("bookmark set", true)}, OnSecondRow},
        {"Views: bdnData/acExportData", {Shows("frmExportOutputDialog")}},
        {"Views: bdnData/acEditDialog", {Shows("Edit data of DEMO.WV")}, OnSecondRow},
        {"Views: bdnData/acShowSQL", {Shows("frmSourceViewer")}},
        {"Views: bdnData/acExportRowSqlInsert",
         {Contains("clipboard", "INSERT INTO WV (empno, ename)")},
         OnSecondRow},
        {"Views: bdnData/acExportRowSqlUpdate", {Contains("clipboard", "UPDATE WV")}, OnSecondRow},
        {"Views: bdnData/acExportRowSqlDelete",
         {Contains("clipboard", "DELETE FROM WV")},
         OnSecondRow},
        {"Views: bdnData/acExportRowCSV",
         {Contains("clipboard", "\"EMPNO\",\"ENAME\"")},
         OnSecondRow},
        {"Views: bdnData/acSetSortOrder", {Shows("frmSetDataSortOrder")}},
        {"Views: bdnData/acFindColumn", {Shows("Find column")}},
        {"Views: sbrGrants/acGrant", {Shows("Grant rights on object")}},
        {"Views: sbrTriggers/acEnableAllTriggers",
         {Becomes("db triggers", "WTRG ENABLED, WV_TRG ENABLED")},
         DisableViewTrigger},
        {"Views: sbrTriggers/acDisableAllTriggers",
         {Becomes("db triggers", "WTRG ENABLED, WV_TRG DISABLED")}},
        // The server chooses, after the rule goal: its own goal, ALL_ROWS.
        {"Views: eppPlan/acOptimizeChoose",
         {Becomes("view plan goal", int(omAllRows))},
         ExplainViewByRule},
        {"Views: eppPlan/acOptimizeCostFirst", {Becomes("view plan goal", int(omFirstRows))}},
        {"Views: eppPlan/acOptimizeRule", {Becomes("view plan goal", int(omRule))}},
        {"Views: eppPlan/acnOptimizePrint", {Becomes("shell opens", 1)}},
        {"Views: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Views: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Views: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Views: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Views: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Views: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"Views: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Types: bsrTypes/acGeneralRefresh", {Changes("list fills")}},
        {"Types: bsrTypes/acDrop", {Shows("frmConfirmSQL")}},
        {"Types: bsrTypes/acRecompile", {Shows("Recompile objects")}},
        {"Types: bsrTypes/acnDropObjects", {Shows("Drop objects")}},
        {"Types: sbrGrants/acGrant", {Shows("Grant rights on object")}},
        {"Types: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Types: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Types: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Types: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Types: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Types: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the object's name in its source.
        {"Types: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wtype"); }},
        {"Types: bsrTypes/acOpenInPLSQLeditor",
         {Becomes("window", "PL/SQL editor 1"), Becomes("front text holds the source", true)}},
        // The cluster, Java, library, index type, dimension and outline tabs, each on its
        // object; confirmations are cancelled, so nothing is dropped or rebuilt.
        {"Clusters: bsrClusters/acGeneralRefresh", {Changes("list fills")}},
        {"Clusters: bsrClusters/acDrop", {Shows("frmConfirmSQL")}},
        {"Clusters: sbrColumns/acnSetComments", {Shows("Alter table/view comments")}},
        {"Clusters: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Clusters: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Clusters: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Clusters: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Clusters: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Clusters: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the name the script creates, a cluster, for which the describe window has no
        // page: the window says so.
        {"Clusters: svrViewer/acDescribe",
         {ErrorSays("Unable to describe object: WCL")},
         [](TActionsFixture &f) { CaretOnSource(f, "wcl"); }},
        {"Java: bsrJava/acGeneralRefresh", {Changes("list fills")}},
        {"Java: bsrJava/acDrop", {Shows("frmConfirmSQL")}},
        // The class is compiled by the name the dictionary knows it by.
        {"Java: bsrJava/acRecompile",
         {Contains("statements", "ALTER JAVA CLASS \"DEMO\".\"com/acme/WFoo\" COMPILE"),
          Changes("list fills")}},
        {"Java: bsrJava/acRecompileAll", {Shows("Recompile objects")}},
        {"Java: bsrJava/acDropObjects",
         {Shows("Drop objects"), Contains("statements", "object_type in ('JAVA CLASS')")}},
        {"Java: sbrGrants/acGrant", {Shows("Grant rights on object")}},
        // A class keeps no source: only find and go to line work on the empty viewer.
        {"Java: svrCode/acFind", {Shows("frmSearchDialog")}},
        {"Java: svrCode/acGoToLine", {Shows("dlgGoToLine")}},
        {"Libraries: bsrLibraries/acGeneralRefresh", {Changes("list fills")}},
        {"Libraries: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Libraries: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Libraries: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Libraries: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Libraries: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Libraries: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the name the script creates, a library, for which the describe window has no
        // page: the window says so.
        {"Libraries: svrViewer/acDescribe",
         {ErrorSays("Unable to describe object: WLIB")},
         [](TActionsFixture &f) { CaretOnSource(f, "wlib"); }},
        {"Index types: bsrIndextypes/acGeneralRefresh", {Changes("list fills")}},
        {"Index types: bsrIndextypes/acnDropIndextype", {Shows("frmConfirmSQL")}},
        {"Index types: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Index types: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Index types: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Index types: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Index types: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Index types: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on an object the script names: the describe window shows it.
        {"Index types: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wit_impl"); }},
        {"Dimensions: bsrDimensions/acGeneralRefresh", {Changes("list fills")}},
        {"Dimensions: bsrDimensions/acDrop", {Shows("frmConfirmSQL")}},
        {"Dimensions: bsrDimensions/acCompile",
         {Contains("statements", "ALTER DIMENSION \"DEMO\".\"WDIM\" COMPILE"), Changes("list fills")}},
        {"Dimensions: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Dimensions: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Dimensions: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Dimensions: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Dimensions: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Dimensions: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on an object the script names: the describe window shows it.
        {"Dimensions: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"Outlines: bsrOutlines/acGeneralRefresh", {Changes("list fills")}},
        {"Outlines: bsrOutlines/acDrop", {Shows("frmConfirmSQL")}},
        {"Outlines: bsrOutlines/acRebuild", {Shows("frmConfirmSQL")}},
        {"Outlines: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Outlines: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Outlines: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Outlines: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Outlines: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Outlines: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on an object the script names: the describe window shows it.
        {"Outlines: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"Recyclebin: bsrRecyclebin/acGeneralRefresh", {Changes("list fills")}},
        // The confirmation is cancelled: the bin keeps its objects.
        {"Recyclebin: bsrRecyclebin/acPurgeRecycleBin", {Shows("frmConfirmSQL")}},
        {"Recyclebin: bsrRecyclebin/acEnableRecycleBin", {Changes("list fills")}},
        {"Recyclebin: bsrRecyclebin/acDisableRecycleBin", {Changes("list fills")}},
        {"Users: bsrUsers/acGeneralRefresh", {Changes("list fills")}},
        {"Users: bsrUsers/acNewUser", {Shows("Create a new user")}},
        // The confirmations are cancelled: the user stays as it is.
        {"Users: bsrUsers/acDropUser", {Shows("frmConfirmSQL")}},
        {"Users: bsrUsers/acLockUser", {Shows("frmConfirmSQL")}},
        {"Users: bsrUsers/acnChangeUserPassword", {Shows("frmChangeUserPassword")}},
        {"Users: bsrUsers/acRoleGrant", {Shows("Grant role to user DEMO")}},
        {"Users: bsrUsers/acPrivGrant", {Shows("Grant privileges to user DEMO")}},
        {"Users: bsrUsers/acRightGrant", {Shows("Grant rights on object")}},
        {"Users: bsrUsers/acSetQuota", {Shows("Set quota on tablespace")}},
        {"Users: svrSource/acFind", {Shows("frmSearchDialog")}},
        {"Users: svrSource/acGoToLine", {Shows("dlgGoToLine")}},
        {"Users: svrSource/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Users: svrSource/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Users: svrSource/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Users: svrSource/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the name the script creates, a user, no schema object: the window says so.
        {"Users: svrSource/acDescribe",
         {ErrorSays("Unable to describe object: DEMO")},
         [](TActionsFixture &f) { CaretOnSource(f, "demo"); }},
        {"Roles: bsrRoles/acGeneralRefresh", {Changes("list fills")}},
        {"Roles: bsrRoles/acNewRole", {Shows("Create a new role")}},
        {"Roles: bsrRoles/acDropRole", {Shows("frmConfirmSQL")}},
        {"Roles: bsrRoles/acGrantRole", {Shows("Grant role to role CONNECT")}},
        {"Roles: bsrRoles/acGrantPriv", {Shows("Grant privileges to role CONNECT")}},
        {"Roles: bsrRoles/acGrantRight", {Shows("Grant rights on object")}},
        {"Roles: svrSource/acFind", {Shows("frmSearchDialog")}},
        {"Roles: svrSource/acGoToLine", {Shows("dlgGoToLine")}},
        {"Roles: svrSource/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Roles: svrSource/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Roles: svrSource/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Roles: svrSource/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the name the script creates, a role, no schema object: the window says so.
        {"Roles: svrSource/acDescribe",
         {ErrorSays("Unable to describe object: CONNECT")},
         [](TActionsFixture &f) { CaretOnSource(f, "connect"); }},
        {"Profiles: bsrProfiles/acGeneralRefresh", {Changes("list fills")}},
        {"Profiles: bsrProfiles/acDropProfile", {Shows("frmConfirmSQL")}},
        {"Profiles: svrSource/acFind", {Shows("frmSearchDialog")}},
        {"Profiles: svrSource/acGoToLine", {Shows("dlgGoToLine")}},
        {"Profiles: svrSource/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        // A SQL editor of SYSTEM's connection, after DEMO's two.
        {"Profiles: svrSource/acOpenInEditor",
         {Becomes("window", "SQL editor 3"), Becomes("front text holds the source", true)}},
        {"Profiles: svrSource/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Profiles: svrSource/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the name the script creates, a profile, no schema object: the window says
        // so.
        {"Profiles: svrSource/acDescribe",
         {ErrorSays("Unable to describe object: DEFAULT")},
         [](TActionsFixture &f) { CaretOnSource(f, "default"); }},
        // DEMO owns no rollback segment: the list is read again and stays empty.
        {"Rollback segments: bsrRollbacksegments/acGeneralRefresh",
         {Contains("statements", "from dba_rollback_segs")}},
        {"Rollback segments: svrSource/acFind", {Shows("frmSearchDialog")}},
        {"Rollback segments: svrSource/acGoToLine", {Shows("dlgGoToLine")}},
        {"Queues: bsrQueues/acGeneralRefresh", {Changes("list fills")}},
        {"Queues: bsrQueues/acNewQueue", {Shows("Create new queue")}},
        // The confirmation is cancelled: the queue stays.
        {"Queues: bsrQueues/acDrop", {Shows("frmConfirmSQL")}},
        {"Queues: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Queues: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Queues: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Queues: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Queues: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Queues: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on an object the script names: the describe window shows it.
        {"Queues: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wqt"); }},
        {"Tablespaces: bsrTablespaces/acGeneralRefresh", {Changes("list fills")}},
        {"Tablespaces: bsrTablespaces/acnNewTablespace", {Shows("Create new tablespace")}},
        // The name box is cancelled: the tablespace keeps its name.
        {"Tablespaces: bsrTablespaces/acnRenameTablespace", {Shows("dlgRename")}},
        // The confirmation is cancelled: the tablespace stays.
        {"Tablespaces: bsrTablespaces/acDropTablespace", {Shows("frmConfirmSQL")}},
        {"Tablespaces: bsrTablespaces/acCoalesce", {Contains("statements", "COALESCE")}},
        {"Tablespaces: bsrTablespaces/acNewDatafile", {Shows("Add new datafile to tablespace WTS")}},
        {"Tablespaces: bsrTablespaces/acAlterDatafile", {Shows("Resize data file")}},
        {"Tablespaces: bsrTablespaces/acSetQuota", {Shows("Set quota on tablespace")}},
        {"Tablespaces: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Tablespaces: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Tablespaces: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Tablespaces: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Tablespaces: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Tablespaces: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the name the script creates, a tablespace, no schema object: the window says
        // so.
        {"Tablespaces: svrViewer/acDescribe",
         {ErrorSays("Unable to describe object: WTS")},
         [](TActionsFixture &f) { CaretOnSource(f, "wts"); }},
        {"DB links: bsrDBlinks/acGeneralRefresh", {Changes("list fills")}},
        // The confirmations are cancelled: the link stays.
        {"DB links: bsrDBlinks/acCloseDBLink", {Shows("frmConfirmSQL")}},
        {"DB links: bsrDBlinks/acDropDBLink", {Shows("frmConfirmSQL")}},
        {"DB links: bsrDBlinks/acNewDBLink", {Shows("New database link")}},
        {"DB links: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"DB links: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"DB links: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"DB links: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"DB links: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"DB links: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the name the script creates, a database link, no object the describe window
        // shows: the window says so.
        {"DB links: svrViewer/acDescribe",
         {ErrorSays("Unable to describe object: WLINK")},
         [](TActionsFixture &f) { CaretOnSource(f, "wlink"); }},
        // DEMO owns no directory: the list is read again and stays empty.
        {"Directories: bsrDirectories/acGeneralRefresh",
         {Contains("statements", "select directory_name from ALL_directories")}},
        {"Directories: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Directories: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Window: pmuTabs/mnuDBlinks", {Becomes("browser tab", "DB links")}},
        {"Window: pmuTabs/mnuDirectories", {Becomes("browser tab", "Directories")}},
        {"Jobs: bsrJobs/acGeneralRefresh", {Changes("list fills")}},
        {"Jobs: bsrJobs/acNewJob", {Shows("Create a new job")}},
        {"Jobs: bsrJobs/acModifyJob", {Shows("Modify job")}},
        // The confirmations are cancelled: nothing is removed or changed.
        {"Jobs: bsrJobs/acRemoveJob", {Shows("frmConfirmSQL")}},
        {"Jobs: bsrJobs/acBroken", {Shows("frmConfirmSQL")}},
        // Runs the job at once, commits and refills the list.
        {"Jobs: bsrJobs/acExecute", {Changes("list fills"), Becomes("db jobs run", "1")}},
        {"Jobs: svrWhat/acFind", {Shows("frmSearchDialog")}},
        {"Jobs: svrWhat/acGoToLine", {Shows("dlgGoToLine")}},
        {"Jobs: svrWhat/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Jobs: svrWhat/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Jobs: svrWhat/acSaveToFile", {Shows("sdgSaveSource")}},
        // The caret on an object the script names: the describe window shows it.
        {"Jobs: svrWhat/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wproc"); }},
        {"Jobs: svrWhat/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Jobs: svrSource/acFind", {Shows("frmSearchDialog")}},
        {"Jobs: svrSource/acGoToLine", {Shows("dlgGoToLine")}},
        {"Jobs: svrSource/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Jobs: svrSource/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Jobs: svrSource/acSaveToFile", {Shows("sdgSaveSource")}},
        // The caret on the package the job's script calls: the describe window shows it.
        {"Jobs: svrSource/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "dbms_job"); }},
        {"Jobs: svrSource/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The Scheduler tab on the schema's disabled job WJOB.
        {"Scheduler: bsrScheduler/acGeneralRefresh", {Changes("list fills")}},
        {"Scheduler: bsrScheduler/acnNew", {Shows("Create new scheduler job")}},
        {"Scheduler: bsrScheduler/acnEnable",
         {Contains("statements", "dbms_scheduler.enable(name => 'DEMO.WJOB')"), Changes("list fills")}},
        {"Scheduler: bsrScheduler/acnDrop", {Shows("frmConfirmSQL")}},
        {"Scheduler: tsInfo/acnRunJob", {Shows("frmConfirmSQL")}},
        {"Scheduler: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Scheduler: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Scheduler: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Scheduler: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Scheduler: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        // The caret on an object the script names: the describe window shows it.
        {"Scheduler: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "dbms_scheduler"); }},
        {"Scheduler: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Sequences: bsrSequences/acGeneralRefresh", {Changes("list fills")}},
        {"Sequences: bsrSequences/acDrop", {Shows("frmConfirmSQL")}},
        {"Sequences: bsrSequences/acRename", {Shows("dlgRename")}},
        {"Sequences: bsrSequences/acnDropObjects", {Shows("Drop objects")}},
        {"Sequences: sbrGrants/acGrant", {Shows("Grant rights on object")}},
        {"Sequences: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Sequences: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Sequences: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Sequences: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Sequences: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        // The caret on an object the script names: the describe window shows it.
        {"Sequences: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wseq"); }},
        {"Sequences: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Synonyms: bsrSynonyms/acGeneralRefresh", {Changes("list fills")}},
        // Without a list the shown page is read again.
        {"Synonyms: freBrowserTables/freBrowserTables/acGeneralRefresh",
         {Contains("statements", "select cols.column_id id")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acnSetComments",
         {Shows("Alter table/view comments")}},
        // The confirmation is cancelled: nothing is dropped.
        {"Synonyms: freBrowserTables/freBrowserTables/acDropTable", {Shows("frmConfirmSQL")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acTruncateTable", {Shows("frmConfirmSQL")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acRenameTable", {Shows("dlgRename")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acAnalyze",
         {Shows("Estimate or calculate statistics")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acMoveTables",
         {Shows("Move tables to another tablespace")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acnDropObjects", {Shows("Drop objects")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acSelectStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "SELECT")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acInsertStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "INSERT INTO WEMP (")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acUpdateStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "UPDATE WEMP")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acDeleteStatement",
         {Shows("SQL statement has been copied to the clipboard"),
          Contains("clipboard", "DELETE FROM WEMP")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acAddColumn",
         {Shows("Add a new column to table DEMO.WEMP")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acDefineFilter", {Shows("frmSetDataFilter")}},
        {"Synonyms: freBrowserTables/freBrowserTables/acNewConstraint",
         {Shows("Create a new constraint")}},
        {"Synonyms: bsrSynonyms/acNewSynonym", {Shows("Create a new synonym")}},
        {"Synonyms: bsrSynonyms/acDropSynonym", {Shows("frmConfirmSQL")}},
        {"Synonyms: bsrSynonyms/acRenameSynonym", {Shows("dlgRename")}},
        {"Synonyms: bsrSynonyms/acSynonymCompile",
         {Contains("statements", "COMPILE"), Changes("list fills")}},
        {"Synonyms: bsrSynonyms/acSynonymCompileInvalid", {Shows("Recompile objects")}},
        {"Synonyms: bsrSynonyms/acnDropObjects", {Shows("Drop objects")}},
        {"Synonyms: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Synonyms: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Synonyms: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Synonyms: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Synonyms: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        // The caret on the synonym's name in its script.
        {"Synonyms: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wsyn"); }},
        {"Synonyms: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Procs: bsrProcs/acGeneralRefresh", {Changes("list fills")}},
        {"Procs: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Procs: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Procs: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Procs: svrViewer/acOpenInEditor",
         {Becomes("window", "PL/SQL editor 1"),
          Contains("front text",
                   "CREATE OR REPLACE procedure wproc(p_a number) is begin null; end;")}},
        {"Procs: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Procs: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the object's name in its source.
        {"Procs: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wproc"); }},
        {"Procs: bsrProcs/acRecompile", {Contains("statements", "COMPILE"), Changes("list fills")}},
        {"Procs: bsrProcs/acDrop", {Shows("frmConfirmSQL")}},
        {"Procs: bsrProcs/acRecompileAll", {Shows("Recompile objects")}},
        {"Procs: bsrProcs/acRun", {Shows("frmRunProcedure")}},
        {"Procs: bsrProcs/acnLoadAllObjects", {Becomes("loaded nodes", 9)}},
        {"Procs: bsrProcs/acnDropObjects", {Shows("Drop objects")}},
        // The export-source dialog opens; the answer Cancel writes nothing.
        {"Procs: bsrProcs/acExport", {Shows("frmExportSourceDialog")}},
        {"Views: bsrViews/acExport", {Shows("frmExportSourceDialog")}},
        {"Types: bsrTypes/acExport", {Shows("frmExportSourceDialog")}},
        {"Triggers: bsrTriggers/acExport", {Shows("frmExportSourceDialog")}},
        {"Triggers: bsrTriggers/acGeneralRefresh", {Changes("list fills")}},
        {"Triggers: bsrTriggers/acTriggerDrop", {Shows("frmConfirmSQL")}},
        {"Triggers: bsrTriggers/acTriggerRecompile",
         {Contains("statements", "COMPILE"), Changes("list fills")}},
        {"Triggers: bsrTriggers/acRecompileAll", {Shows("Recompile objects")}},
        {"Triggers: bsrTriggers/acTriggerDisable",
         {Becomes("db triggers", "WTRG DISABLED, WV_TRG ENABLED"), Changes("list fills")}},
        {"Triggers: bsrTriggers/acTriggerEnableAll",
         {Becomes("db triggers", "WTRG ENABLED, WV_TRG ENABLED")},
         DisableTableTrigger},
        {"Triggers: bsrTriggers/acTriggerDisableAll",
         {Becomes("db triggers", "WTRG DISABLED, WV_TRG DISABLED")}},
        {"Triggers: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Triggers: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Triggers: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Triggers: svrViewer/acOpenInEditor",
         {Becomes("window", "PL/SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Triggers: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Triggers: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Triggers: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"Indexes: bsrIndexes/acGeneralRefresh", {Changes("list fills")}},
        {"Indexes: bsrIndexes/acNewIndex", {Shows("New index")}},
        {"Indexes: bsrIndexes/acDropIndex", {Shows("frmConfirmSQL")}},
        {"Indexes: bsrIndexes/acMoveIndexes", {Shows("Move indexes to another tablespace")}},
        {"Indexes: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Indexes: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Indexes: svrViewer/acCopyToClipboard", {Becomes("clipboard holds the source", true)}},
        {"Indexes: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Indexes: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Indexes: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        // The caret on the table the index is on.
        {"Indexes: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp ("); }},
        {"Constraints: bsrConstraints/acGeneralRefresh", {Changes("list fills")}},
        {"Constraints: bsrConstraints/acNewConstraint", {Shows("Create a new constraint")}},
        // A plain Yes/No box; the answer No drops nothing.
        {"Constraints: bsrConstraints/acDrop",
         {Shows("Are you sure you want to drop this constraint?")}},
        {"Constraints: bsrConstraints/acEnable",
         {Lacks("db constraints", "WEMP_FK DISABLED"), Changes("list fills")},
         DisableConstraints},
        {"Constraints: bsrConstraints/acDisable",
         {Contains("db constraints", "WEMP_FK DISABLED"), Changes("list fills")}},
        {"Constraints: bsrConstraints/acEnableAll",
         {Lacks("db constraints", "DISABLED")},
         DisableConstraints},
        {"Constraints: bsrConstraints/acDisableAll", {Lacks("db constraints", "ENABLED")}},
        {"Constraints: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Constraints: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
        {"Constraints: svrViewer/acCopyToClipboard",
         {Becomes("clipboard holds the source", true)}},
        {"Constraints: svrViewer/acOpenInEditor",
         {Becomes("window", "SQL editor 1"), Becomes("front text holds the source", true)}},
        {"Constraints: svrViewer/acSaveToFile", {Shows("sdgSaveSource")}},
        {"Constraints: svrViewer/acnSelectAll", {Becomes("viewer all selected", true)}},
        {"Constraints: svrViewer/acDescribe",
         {Shows("frmDescribeDialog")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"Procs: sbrGrants/acGrant", {Shows("Grant rights on object")}},
        // The schema has no operators: the list is read again and stays empty.
        {"Operators: bsrOperators/acGeneralRefresh",
         {Contains("statements", "from ALL_operators")}},
        {"Operators: svrViewer/acFind", {Shows("frmSearchDialog")}},
        {"Operators: svrViewer/acGoToLine", {Shows("dlgGoToLine")}},
    };
    return cases;
}

// Whether Action belongs to a browser frame (or a frame on one of its pages).
inline bool InBrowserFrame(const QAction *Action)
{
    for (QObject *o = Action->parent(); o; o = o->parent()) {
        if (qobject_cast<TfreOracleBrowser *>(o)) {
            return true;
        }
    }
    return false;
}

inline QList<QAction *> BrowserWindowActions(TBrowserActionsFixture &f)
{
    QList<QAction *> own;
    for (QAction *a : ShownWindowActions(f.Browser)) {
        if (!InBrowserFrame(a)) {
            own.append(a);
        }
    }
    return own;
}

// The enabled actions of the frame of the shown kind and page, or of the window when Page is -1.
inline QList<QAction *> ShownActions(TBrowserActionsFixture &f, int Page)
{
    return Page < 0 ? BrowserWindowActions(f) : ShownWindowActions(f.Frame);
}

// The action's key, behind the name of the frame that holds it when that is a frame embedded in
// the shown one (a synonym's target).
inline QString BrowserActionKey(TBrowserActionsFixture &f, const QAction *Action)
{
    QString key = WindowActionKey(Action);
    for (QObject *o = Action->parent(); o; o = o->parent()) {
        if (auto *frame = qobject_cast<TfreOracleBrowser *>(o)) {
            if (frame != f.Frame) {
                key = frame->objectName() + QStringLiteral("/") + key;
            }
            break;
        }
    }
    return key;
}

inline QStringList ShownActionKeys(TBrowserActionsFixture &f, int Page, const QStringList &Seen)
{
    QStringList keys;
    for (QAction *a : ShownActions(f, Page)) {
        const QString key = BrowserActionKey(f, a);
        if (a->isEnabled() && !keys.contains(key) && !Seen.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

inline QAction *ShownAction(TBrowserActionsFixture &f, int Page, const QString &Key)
{
    for (QAction *a : ShownActions(f, Page)) {
        if (BrowserActionKey(f, a) == Key) {
            return a;
        }
    }
    return nullptr;
}

inline QString CaseKey(const QString &Tab, const QString &Key)
{
    return Tab + QStringLiteral(": ") + Key;
}

// Which rows a class of the browser tests takes, by the kind's tab ("Window" for the window's own
// actions) and the caption of the page where the action is first on.
using TBrowserRowFilter = std::function<bool(const QString &Tab, const QString &Page)>;

// The rows of the enabled actions of the browser window and of each offered kind's frame, each
// action on the first page where a user reaches it.
inline void BrowserActionRows(const TBrowserRowFilter &Takes)
{
    QTest::addColumn<QString>("tab");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    QStringList offered;
    {
        TBrowserActionsFixture f;
        f.OpenBrowser(QStringLiteral("Tables"), 0);
        offered = f.Browser->OfferedTabs();
        if (Takes(QStringLiteral("Window"), QString())) {
            for (const QString &key : ShownActionKeys(f, -1, {})) {
                QTest::newRow(qPrintable(CaseKey(QStringLiteral("Window"), key)))
                    << QStringLiteral("Tables") << -1 << key;
            }
        }
    }
    for (const TBrowserObject &o : SchemaBrowserTabObjects()) {
        const QString tab = QString::fromLatin1(o.Tab);
        // A kind none of whose pages the class takes needs no frame here.
        if (!offered.contains(tab) ||
            !(Takes(tab, QString()) || Takes(tab, QStringLiteral("Data")))) {
            continue;
        }
        TBrowserActionsFixture f;
        f.OpenBrowser(tab, 0);
        QStringList seen;
        for (int page = 0; page < f.Frame->pcMain->count(); ++page) {
            f.Frame->pcMain->setCurrentIndex(page);
            QTest::qWait(20);
            const QString caption = f.Frame->GetActivePageCaption();
            const QStringList keys = ShownActionKeys(f, page, seen);
            seen += keys;
            if (!Takes(tab, caption)) {
                continue;
            }
            for (const QString &key : keys) {
                QTest::newRow(
                    qPrintable(tab + QStringLiteral("/") + caption + QStringLiteral(": ") + key))
                    << tab << page << key;
            }
        }
    }
}

// Runs the row's action as a user does and checks the effect its case names.
inline void CheckBrowserActionRow()
{
    QFETCH(QString, tab);
    QFETCH(int, page);
    QFETCH(QString, action);
    TBrowserActionsFixture f;
    f.OpenBrowser(tab, std::max(page, 0));
    const QString key = CaseKey(page < 0 ? QStringLiteral("Window") : tab, action);
    const TActionCase *expected = FindActionCase(SchemaBrowserCases(), key);
    QAction *target = ShownAction(f, page, action);
    if (expected == nullptr) {
        const QString seen = CheckActionEffects(f, target, {Shows("(unknown)")}, 300);
        QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does: %2")
                             .arg(key, seen)));
    }
    if (expected->Setup) {
        expected->Setup(f);
        QTest::qWait(20);
    }
    CHECK_ACTION_ROW(CheckActionEffects(f, target, expected->Effects));
}

// ---------------------------------------------------------------------------------------------
// The describe window in the program.

// The objects the describe window shows here: a view (the view frame without an object list)
// and a package (the procedure frame twice, header and body). The table frame without a list is
// the one a synonym shows in the schema browser.
struct TDescribed {
    const char *Name;
    const char *Tab; // the schema browser's tab of the same frame, whose cases hold here too
    const char *FrameKey;
};

inline const QList<TDescribed> &DescribedObjects()
{
    static const QList<TDescribed> objects{
        {"WV", "Views", "bsrViews"},
        {"WPKG", "Procs", "bsrProcs"},
        {"WTRG", "Triggers", "bsrTriggers"},
    };
    return objects;
}

// Where the describe window differs from the schema browser: it has no object list, and it shows
// a package rather than a procedure.
inline const QList<TActionCase> &DescribeCases()
{
    static const QList<TActionCase> cases{
        // Without a list the shown page is read again.
        {"WV: DescribeBrowser1/acGeneralRefresh",
         {Contains("statements", "select cols.column_id id")}},
        {"WPKG: DescribeBrowser1/acGeneralRefresh",
         {Contains("statements", "object_type = 'PACKAGE'\n")}},
        {"WPKG: DescribeBrowser2/acGeneralRefresh",
         {Contains("statements", "object_type = 'PACKAGE BODY'")}},
        {"WV: DescribeBrowser1/acViewCompile", {Contains("statements", "COMPILE")}},
        // A trigger's actions act without a list to refill.
        {"WTRG: DescribeBrowser1/acTriggerRecompile", {Contains("statements", "COMPILE")}},
        {"WTRG: DescribeBrowser1/acTriggerDisable",
         {Becomes("db triggers", "WTRG DISABLED, WV_TRG ENABLED")}},
        {"WPKG: DescribeBrowser1/acRecompile", {Contains("statements", "COMPILE")}},
        {"WPKG: DescribeBrowser2/acRecompile", {Contains("statements", "COMPILE")}},
        // The caret on a table the source names: the window describes that table.
        {"WV: svrViewer/acDescribe",
         {Becomes("describe title", "Describe table DEMO.WEMP")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"WTRG: svrViewer/acDescribe",
         {Becomes("describe title", "Describe table DEMO.WEMP")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        // The source and its compile errors read again.
        {"WTRG: DescribeBrowser1/acGeneralRefresh", {Contains("statements", "ALL_errors")}},
        {"WPKG: svrViewer/acDescribe",
         {Becomes("describe title", "Describe table DEMO.WEMP")},
         [](TActionsFixture &f) { CaretOnSource(f, "wemp"); }},
        {"WPKG: svrViewer/acOpenInEditor",
         {Becomes("window", "PL/SQL editor 1"), Contains("front text", "package wpkg")}},
        // The describe window is no module window: the SQL editor in front gets a new file.
        {"WV: DescribeBrowser1/acQueryInSQLEditor",
         {Becomes("tab", "2/2"), Becomes("front text", "select empno, ename from wemp")}},
        {"WV: DescribeBrowser1/acnOpenInEditor",
         {Becomes("tab", "2/2"), Contains("front text", "VIEW \"WV\" AS")}},
        {"WV: svrViewer/acOpenInEditor",
         {Becomes("tab", "2/2"), Becomes("front text holds the source", true)}},
    };
    return cases;
}

inline const TDescribed &Described(const QString &Name)
{
    for (const TDescribed &d : DescribedObjects()) {
        if (Name == QLatin1String(d.Name)) {
            return d;
        }
    }
    return DescribedObjects().first();
}

// The row's case: the describe window's own, else the schema browser's for the same frame.
inline const TActionCase *DescribeCase(const QString &Object, const QString &Key)
{
    if (const TActionCase *own =
            FindActionCase(DescribeCases(), Object + QStringLiteral(": ") + Key)) {
        return own;
    }
    const TDescribed &d = Described(Object);
    QString key = Key;
    for (const char *frame : {"DescribeBrowser1/", "DescribeBrowser2/"}) {
        if (key.startsWith(QLatin1String(frame))) {
            key = QString::fromLatin1(d.FrameKey) + QStringLiteral("/") +
                  key.mid(int(qstrlen(frame)));
        }
    }
    return FindActionCase(SchemaBrowserCases(),
                          QString::fromLatin1(d.Tab) + QStringLiteral(": ") + key);
}

// The rows of the enabled actions of the describe window showing Name, each action on the first
// page of its frame where a user reaches it.
inline void DescribeActionRows(const QString &Name)
{
    QTest::addColumn<QString>("object");
    QTest::addColumn<int>("tab");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("action");
    TBrowserActionsFixture f;
    f.OpenDescribe(Name, 0, 0);
    for (int tab = 0; tab < f.Describe->Browsers().size(); ++tab) {
        f.Describe->tclObjects->setCurrentIndex(tab);
        f.Frame = f.Describe->Browsers().at(tab);
        QStringList seen;
        for (int page = 0; page < f.Frame->pcMain->count(); ++page) {
            f.Frame->pcMain->setCurrentIndex(page);
            QTest::qWait(20);
            for (const QString &key : ShownActionKeys(f, page, seen)) {
                seen.append(key);
                QTest::newRow(qPrintable(QStringLiteral("%1 %2/%3: %4")
                                             .arg(Name, f.Describe->tclObjects->tabText(tab),
                                                  f.Frame->GetActivePageCaption(), key)))
                    << Name << tab << page << key;
            }
        }
    }
}

inline void CheckDescribeActionRow()
{
    QFETCH(QString, object);
    QFETCH(int, tab);
    QFETCH(int, page);
    QFETCH(QString, action);
    TBrowserActionsFixture f;
    f.OpenDescribe(object, tab, page);
    const TActionCase *expected = DescribeCase(object, action);
    QAction *target = ShownAction(f, page, action);
    if (expected == nullptr) {
        const QString seen = CheckActionEffects(f, target, {Shows("(unknown)")}, 300);
        QFAIL(qPrintable(QStringLiteral("%1: %2 is enabled but no table says what it does: %3")
                             .arg(object, action, seen)));
    }
    if (expected->Setup) {
        expected->Setup(f);
        QTest::qWait(20);
    }
    CHECK_ACTION_ROW(CheckActionEffects(f, target, expected->Effects));
}
