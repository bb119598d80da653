#include "TestRegistry.h"

#include "browser/DescribeWindow.h"
#include "browser/PickerTableFrames.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "core/Application.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/MainMenu.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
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
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "editors/TablesColumnsPicker.h"
#include "editors/UnitTesterWindow.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/ConnectionActions.h"
#include "results/GridNavigator.h"
#include "scripting/ScriptGenerator.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QClipboard>
#include <QDialog>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

// Answers every modal dialog that opens while it lives: a message box with No when it has one
// (so that nothing is saved or deleted), anything else with Cancel. What each dialog said is kept.
class TDialogAnswerer
{
public:
    TDialogAnswerer()
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Answer(); });
        FTimer.start();
    }
    QStringList Seen;
    // A test may answer a dialog of its own way; it returns false to leave the dialog to the
    // standard answer.
    std::function<bool(QDialog *)> Custom;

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
        auto *box = qobject_cast<QMessageBox *>(dialog);
        Seen.append(box ? box->text() : dialog->windowTitle() + QStringLiteral(" [") +
                                            dialog->objectName() + QStringLiteral("]"));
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

// The program as a user meets it after a login: the main window, a SQL editor window on the
// embedded engine with three lines of text, a selection and a query's rows in its grid, and a
// second SQL editor window on the same connection, behind the first.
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
        Main = std::make_unique<TfrmMain>();
        GeneralConfig()->ConnectionStartType = cstNone;
        Manager = TOracleManager::Instance();
        Manager->SetWaitWindowDelay(600000);
        Main->show();
        QApplication::setActiveWindow(Main.get());
        // The start-up runs from the event loop once the window is active.
        QTest::qWait(20);
        ConnID = Manager->CreateConnection(QStringLiteral("demo"), QStringLiteral("demo"),
                                           Db.Path());
        for (const char *sql :
             {"create table wemp (empno number(4) primary key, ename varchar2(10))",
              "insert into wemp values (1, 'KING')", "insert into wemp values (2, 'SCOTT')",
              "insert into wemp values (3, 'ADAMS')"}) {
            Manager->ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
        }
        Manager->CommitTransaction(ConnID);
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
              "    dbms_output.put_line('run');\n  end run;\nend wdbg;"}) {
            Manager->ExecQuery(ConnID, nullptr, QString::fromLatin1(sql));
        }
        ModuleManager()->FindModuleByName(QStringLiteral("TModulePLSQLDebugger"))->OpenModule(ConnID);
        Debug = qobject_cast<TfrePanelPLSQLDebugger *>(ModulePanelManager->ActivePanel());
        QVERIFY(Debug);
        DebugFrame = Debug->LoadObjectSource(QStringLiteral("DEMO"), QStringLiteral("WDBG"));
        Text = DebugFrame->Editor();
        Text->setCursorPosition(3, 4);
        Text->setFocus();
        Debug->UpdateActions();
        ModuleManager()->UpdateActions();
    }
    ~TActionsFixture()
    {
        if (FGeneratorSwapped) {
            OracleScriptGenerator = FSavedGenerator;
        }
        SetShellOpenHandler({});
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
    int GridResets = 0;
    int ClientStarts = 0;
    QStringList ShellOpened;
};

// What a user can see change after an action, read before and after it runs.
struct TActionState {
    int Dialogs = 0;
    QSet<QWidget *> Windows;      // visible top-level windows
    QList<QObject *> Panels;      // module windows, active one first
    int Tabs = -1;                // tabs of the fixture's editor window and the current one
    bool Layout[3] = {};          // header, navigator, main window visible
    QString Text;
    QList<int> Selection;         // selection and caret of the fixture's editor
    QString Clipboard;
    QMap<QString, QVariant> Settings;
    QList<QVariant> Results;      // grid, output pages, transaction, started programs
    QStringList Model;            // the unit tester's groups and tests in order
};

TActionState ReadActionState(TActionsFixture &f)
{
    TActionState s;
    s.Dialogs = int(f.Answerer.Seen.size());
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->isWindow() && !qobject_cast<QMenu *>(w)) {
            s.Windows.insert(w);
        }
    }
    if (ModulePanelManager) {
        s.Panels.append(ModulePanelManager->ActivePanel());
        for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
            s.Panels.append(ModulePanelManager->Panels(i));
        }
    }
    if (f.Debug) {
        s.Tabs = f.Debug->FileCount() * 100 + f.Debug->IndexOfFile(f.Debug->GetCurrentFile());
    } else if (f.Plsql) {
        s.Tabs = f.Plsql->FileCount() * 100 + f.Plsql->IndexOfFile(f.Plsql->GetCurrentFile());
    } else if (f.Editor) {
        s.Tabs = f.Editor->FileCount() * 100 + f.Editor->IndexOfFile(f.Editor->GetCurrentFile());
    }
    if (f.Main) {
        s.Layout[0] = f.Main->pnlHeader->isVisible();
        s.Layout[1] = f.Main->nvrMain->isVisible() && f.Main->nvrMain->width() > 0;
        s.Layout[2] = f.Main->isVisible();
    }
    if (f.Text) {
        s.Text = f.Text->text();
        int a = 0, b = 0, c = 0, d = 0, line = 0, index = 0;
        f.Text->getSelection(&a, &b, &c, &d);
        f.Text->getCursorPosition(&line, &index);
        s.Selection = {a, b, c, d, line, index,
                       int(f.Text->SendScintilla(QsciScintillaBase::SCI_GETSELECTIONMODE)),
                       int(f.Text->wrapMode()), int(f.Text->whitespaceVisibility())};
    }
    if (f.Frame) {
        const QModelIndex current = f.Frame->bgData->Grid()->currentIndex();
        s.Selection << current.row() << current.column();
    }
    s.Clipboard = QApplication::clipboard()->text();
    if (f.Main && InterfaceConfig()) {
        const TInterfaceConfig &ui = *InterfaceConfig();
        s.Settings[QStringLiteral("NoBorder")] = ui.NoBorder;
        s.Settings[QStringLiteral("QuickLaunchVisible")] = ui.QuickLaunchVisible;
        s.Settings[QStringLiteral("TaskbarVisible")] = ui.TaskbarVisible;
        s.Settings[QStringLiteral("NavigatorVisible")] = ui.Navigator->NavigatorVisible;
        s.Settings[QStringLiteral("CodeLanguage")] =
            int(StandardEditorConfig()->SQLEditor->CodeLanguage);
        s.Settings[QStringLiteral("NavigatorShowVariables")] =
            StandardEditorConfig()->PLSQLEditor->NavigatorShowVariables;
        s.Settings[QStringLiteral("NavigatorShowLoopCursors")] =
            StandardEditorConfig()->PLSQLEditor->NavigatorShowLoopCursors;
    }
    if (f.Frame) {
        TBrenvoDataset *ds = f.Frame->bgData->Dataset();
        s.Results = {f.GridResets,
                     f.Frame->bgData->Model()->rowCount(),
                     ds && ds->Active(),
                     ds ? int(ds->State()) : -1,
                     f.Frame->mmoScriptOutput->toPlainText(),
                     f.Frame->mmoDBMSOutput->toPlainText(),
                     f.Frame->pcOutput->currentIndex(),
                     f.Frame->acDBMSOutput->isChecked(),
                     f.Frame->acScriptOutput->isChecked(),
                     f.Frame->eppPlan->findChild<QTreeWidget *>(QStringLiteral("vstExplainplan"))
                         ->topLevelItemCount(),
                     int(f.Frame->eppPlan->ExplainPlanManager().Optimization())};
    }
    if (f.Manager && f.Manager->FindSession(f.ConnID)) {
        s.Results.append(f.Manager->HasRunningTransactions(f.ConnID));
    }
    s.Results.append(f.ClientStarts);
    s.Results.append(f.ShellOpened.size());
    if (f.Tester) {
        for (int g = 0; g < f.Tester->Groups().Count(); ++g) {
            TUnitTestGroup *group = f.Tester->Groups().Get(g);
            s.Model.append(group->Name());
            for (int t = 0; t < group->TestCount(); ++t) {
                s.Model.append(QStringLiteral("  ") + group->GetTest(t)->Name());
                s.Results.append(int(group->GetTest(t)->TestResult()));
            }
        }
    }
    if (f.Debug) {
        // Breakpoints, watches, marks and the run's pages of the active tab.
        if (auto *frame = f.Debug->GetCurrentDebugger()) {
            s.Results.append(frame->BreakpointCount());
            s.Results.append(frame->Watches().size());
            s.Results.append(int(frame->LineMarks().size()));
            s.Results.append(frame->mmoDBMSOutput->toPlainText());
            s.Results.append(frame->lbxCallStack->count());
        }
        s.Results.append(f.Debug->DebuggerActive());
    }
    if (f.PlsqlFrame) {
        // A compile fills the error list and the status, and clears them again.
        s.Results.append(f.PlsqlFrame->lvErrors->topLevelItemCount());
        s.Results.append(f.PlsqlFrame->StatusPanelText(3));
    }
    return s;
}

enum TActionEffect : unsigned {
    aeNone = 0,
    aeDialog = 1,     // a dialog was shown (and answered)
    aeWindow = 2,     // a window was opened, closed or activated, or the layout changed
    aeText = 4,       // the editor's text changed
    aeSelection = 8,  // the selection, caret or view mode of the editor or the grid changed
    aeClipboard = 16, // the clipboard changed
    aeSetting = 32,   // a setting changed
    aeRun = 64,       // a statement ran: the grid's data, the output pages, a transaction or a
                      // started program changed (or a unit test's result)
    aeModel = 128,    // the unit tester's groups or tests changed
};

unsigned ActionEffects(const TActionState &a, const TActionState &b)
{
    unsigned e = aeNone;
    if (a.Dialogs != b.Dialogs) {
        e |= aeDialog;
    }
    if (a.Windows != b.Windows || a.Panels != b.Panels || a.Tabs != b.Tabs ||
        a.Layout[0] != b.Layout[0] || a.Layout[1] != b.Layout[1] || a.Layout[2] != b.Layout[2]) {
        e |= aeWindow;
    }
    if (a.Text != b.Text) {
        e |= aeText;
    }
    if (a.Selection != b.Selection) {
        e |= aeSelection;
    }
    if (a.Clipboard != b.Clipboard) {
        e |= aeClipboard;
    }
    if (a.Settings != b.Settings) {
        e |= aeSetting;
    }
    if (a.Results != b.Results) {
        e |= aeRun;
    }
    if (a.Model != b.Model) {
        e |= aeModel;
    }
    return e;
}

QString ActionEffectNames(unsigned e)
{
    static const char *names[] = {"dialog", "window", "text", "selection",
                                  "clipboard", "setting", "run", "model"};
    QStringList list;
    for (int i = 0; i < 8; ++i) {
        if (e & (1u << i)) {
            list.append(QString::fromLatin1(names[i]));
        }
    }
    return list.isEmpty() ? QStringLiteral("none") : list.join(u'|');
}

// Whether a user can reach Action: an entry of a menu or tool bar, or a key.
bool WindowActionReachable(const QAction *action)
{
    // A submenu's own entry only opens it; an action that carries a drop-down menu still runs.
    const bool holder = action->menu() && action->parent() == action->menu();
    if (action->isSeparator() || holder || !action->isVisible()) {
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

void WindowActionsOfMenu(QMenu *menu, QList<QAction *> &result)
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

// The actions a user can reach in the main window (its menus and keys, without what module
// windows merge in) or in a module window (its keys, menus, tool bars and frames).
QList<QAction *> WindowActions(QWidget *Owner)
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
        // The file dialogs the window keeps bring their own actions; they are Qt's.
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

// An action's name in the tables: the nearest named owner and the action's name (or caption).
QString WindowActionKey(const QAction *action)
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

QList<QAction *> FixtureActions(TActionsFixture &f)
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
    return WindowActions(f.Main.get()) + WindowActions(f.Editor);
}

// Runs Action as a click or key does: an error it raises is shown, as the application shows
// every error that reaches its event loop.
void TriggerAsUser(QAction *Action)
{
    try {
        Action->trigger();
    } catch (const std::exception &e) {
        DisplayErrorMessage(QApplication::activeWindow(), e);
    }
}

} // namespace

class tst_WindowActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_action_has_its_effect_data();
    void every_enabled_action_has_its_effect();
    void unbuilt_actions_are_off_and_say_so();
    void window_keys_reach_their_actions_from_the_editor_data();
    void window_keys_reach_their_actions_from_the_editor();
    void every_window_key_is_in_the_key_table();
    void unbuilt_keys_do_nothing_in_the_editor_data();
    void unbuilt_keys_do_nothing_in_the_editor();
    void every_enabled_plsql_window_action_has_its_effect_data();
    void every_enabled_plsql_window_action_has_its_effect();
    void every_enabled_unit_tester_action_has_its_effect_data();
    void every_enabled_unit_tester_action_has_its_effect();
    void every_enabled_debugger_action_has_its_effect_data();
    void every_enabled_debugger_action_has_its_effect();
    void debugger_opens_its_source_in_the_plsql_editor();
};

void tst_WindowActions::init()
{
    if (!TOraDrivers::EmbeddedDriver()) {
        QSKIP("no embedded driver is registered in the data access layer");
    }
}


QAction *FixtureAction(TActionsFixture &f, const QString &key)
{
    for (QAction *a : FixtureActions(f)) {
        if (WindowActionKey(a) == key) {
            return a;
        }
    }
    return nullptr;
}

// What each action of the two windows does in the fixture. An action that changes nothing here
// names the behaviour that makes it so. Setup prepares what the action works on.
struct TActionCase {
    const char *Action; // as WindowActionKey names it
    unsigned Effects;   // every one of them must show
    const char *NoEffectBecause = nullptr;
    std::function<void(TActionsFixture &)> Setup = {};
};

void OpenTransaction(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("update wemp set ename = 'KING' where empno = 1"));
    QVERIFY(f.Manager->HasRunningTransactions(f.ConnID));
}

void ExplainFirst(TActionsFixture &f)
{
    f.Editor->acExplainPlan->trigger();
}

// The statement explained with another goal than the session's own.
void ExplainByRule(TActionsFixture &f)
{
    f.Editor->acExplainPlan->trigger();
    f.Frame->eppPlan->findChild<QAction *>(QStringLiteral("acOptimizeRule"))->trigger();
}

// The caret after a context word, so completion proposes the tables.
void AfterInto(TActionsFixture &f)
{
    f.Text->setText(QStringLiteral("insert into "));
    f.Text->setCursorPosition(0, 12);
}

// The caret in the argument list of a stored procedure.
void InCall(TActionsFixture &f)
{
    f.Manager->ExecQuery(f.ConnID, nullptr,
                         QStringLiteral("create or replace procedure wa_put(p_id number) is "
                                        "begin null; end;"));
    f.Text->setText(QStringLiteral("begin wa_put("));
    f.Text->setCursorPosition(0, 13);
}

// releasenotes.txt beside the program, as an installation has it (removed at the end when the
// test put it there), so that Release notes is on.
void ShippedReleaseNotes(TActionsFixture &)
{
    struct TNotesFile {
        QString Name = QApplication::applicationDirPath() + QStringLiteral("/releasenotes.txt");
        bool Made = false;
        ~TNotesFile()
        {
            if (Made) {
                QFile::remove(Name);
            }
        }
    };
    static TNotesFile notes;
    if (!QFile::exists(notes.Name)) {
        QFile file(notes.Name);
        notes.Made = file.open(QIODevice::WriteOnly) && file.write("Release notes\n") > 0;
    }
    if (auto *menu = dynamic_cast<TBrenvoMainMenu *>(MainMenuMerger)) {
        menu->UpdateActions();
    }
}

void SecondTab(TActionsFixture &f)
{
    f.Editor->acNewFile->trigger();
    QCOMPARE(f.Editor->FileCount(), 2);
}

const QList<TActionCase> &ActionCases()
{
    static const QList<TActionCase> cases = [] {
        QList<TActionCase> list{
        // Main window
        {"frmMain/acFileNewConn", aeDialog},
        {"frmMain/acFileNew", aeDialog},
        {"frmMain/acFileExit", aeWindow},
        {"frmMain/acFullScreen", aeSetting},
        {"frmMain/acToggleNavigator", aeSetting | aeWindow},
        {"frmMain/acToggleQuickLaunch", aeSetting | aeWindow},
        {"frmMain/acToggleTaskbar", aeSetting},
        {"frmMain/acConnectionManager", aeDialog},
        {"frmMain/acReplaceConnection", aeDialog},
        {"frmMain/acEndThisConnection", aeWindow},
        {"frmMain/acEndConnection", aeDialog},
        {"frmMain/acEndAllConnections", aeWindow},
        {"frmMain/acReconnectAll", aeDialog},
        {"frmMain/acTestConnections", aeDialog},
        {"acConnection1", aeNone,
         "Choosing a connection switches the active window to it only when that window is bound "
         "to another connection; otherwise nothing happens."},
        // With one window per connection, the tool shows the connection's window.
        {"TModuleSQLEditor", aeWindow, nullptr,
         [](TActionsFixture &f) { ModulePanelManager->ActivatePanel(f.Second); }},
        {"Window entry", aeWindow, nullptr,
         [](TActionsFixture &f) { ModulePanelManager->ActivatePanel(f.Second); }},
        {"frmMain/acNextWindow", aeWindow},
        {"frmMain/acPriorWindow", aeWindow},
        {"frmMain/acCloseWindow", aeWindow},
        {"frmMain/acReleaseNotes", aeDialog, nullptr, ShippedReleaseNotes},
        {"frmMain/acHelpAbout", aeDialog},
        // The explain plan page: the optimizer goals explain the statement again.
        {"eppPlan/acOptimizeChoose", aeRun, nullptr, ExplainByRule},
        {"eppPlan/acOptimizeCostFirst", aeRun, nullptr, ExplainFirst},
        {"eppPlan/acOptimizeCostAll", aeRun, nullptr, ExplainByRule},
        {"eppPlan/acOptimizeRule", aeRun, nullptr, ExplainFirst},
        {"eppPlan/acnOptimizePrint", aeRun},
        // The result grid
        {"dnrData/nbFirst", aeSelection},
        {"dnrData/nbPrior", aeSelection},
        {"dnrData/nbNext", aeSelection},
        {"dnrData/nbLast", aeSelection},
        {"dnrData/nbInsert", aeRun},
        {"dnrData/nbDelete", aeDialog},
        {"dnrData/nbEdit", aeRun},
        {"bgData/acRefresh", aeRun},
        {"bgData/acCommit", aeRun, nullptr, OpenTransaction},
        {"bgData/acRollback", aeRun, nullptr, OpenTransaction},
        {"bgData/acShowRecordCount", aeDialog},
        {"bgData/acViewRecord", aeDialog},
        {"bgData/acCloseDataset", aeRun},
        // The SQL editor window: files and editing
        {"SQL editor/acNewFile", aeWindow},
        {"SQL editor/acOpenFile", aeDialog},
        {"SQL editor/acSaveFile", aeDialog},
        {"SQL editor/acSaveFileAs", aeDialog},
        {"SQL editor/acCloseFile", aeDialog | aeText},
        {"SQL editor/acCloseCurrentFile", aeDialog | aeText},
        {"SQL editor/acSaveAllFiles", aeDialog},
        {"SQL editor/acOpenLRU", aeNone,
         "Reopen only holds the menu of the recent files; it runs nothing itself."},
        {"SQL editor/acFind", aeDialog},
        {"SQL editor/acReplace", aeDialog},
        {"SQL editor/acGotoLine", aeDialog},
        {"SQL editor/acCut", aeText | aeClipboard},
        {"SQL editor/acCopy", aeClipboard},
        {"SQL editor/acPaste", aeText},
        {"SQL editor/acSelectAll", aeSelection},
        {"SQL editor/acCommentSelectedText", aeText},
        {"SQL editor/acPasteNew", aeWindow},
        {"SQL editor/acCompletionProposal", aeWindow, nullptr, AfterInto},
        {"SQL editor/acParamsProposal", aeWindow, nullptr, InCall},
        {"SQL editor/acNext", aeWindow, nullptr, SecondTab},
        {"SQL editor/acPrev", aeWindow, nullptr, SecondTab},
        {"SQL editor/acPrint", aeDialog},
        // The caret stands on a column name, which names no object: the error says so.
        {"SQL editor/acDescribe", aeDialog},
        // Running
        {"SQL editor/acRun", aeRun},
        {"SQL editor/acRunScript", aeRun},
        {"SQL editor/actRunScriptInSQLplus", aeRun},
        {"SQL editor/acRefresh", aeRun},
        {"SQL editor/acShowRecordCount", aeDialog},
        {"SQL editor/acDataExport", aeDialog},
        {"SQL editor/acCommit", aeRun, nullptr, OpenTransaction},
        {"SQL editor/acRollback", aeRun, nullptr, OpenTransaction},
        {"SQL editor/acRunHistory", aeDialog},
        {"SQL editor/acExplainPlan", aeRun},
        // Tools
        {"SQL editor/acAutoComplete", aeDialog},
        {"SQL editor/acShowColumns", aeWindow},
        {"SQL editor/acConvertTabs", aeDialog},
        {"SQL editor/acMakeCode", aeClipboard | aeDialog},
        {"SQL editor/acStripCode", aeSelection},
        {"SQL editor/acUpperCase", aeText},
        {"SQL editor/acLowerCase", aeText},
        {"SQL editor/acInitCaps", aeText},
        {"SQL editor/acIndent", aeText},
        {"SQL editor/acUnindent", aeText, nullptr,
         [](TActionsFixture &f) { f.Text->setSelection(0, 0, 2, 5); }},
        {"SQL editor/acSplit", aeText, nullptr,
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral("select empno, ename from wemp where empno > 0"));
             f.Text->selectAll();
         }},
        {"SQL editor/acMerge", aeText},
        {"SQL editor/acFormatText", aeDialog},
        {"SQL editor/acStripComment", aeText, nullptr,
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral("select 1 -- one\n  from dual"));
             f.Text->selectAll();
         }},
        {"SQL editor/acFormatSQL", aeText},
        {"SQL editor/acColumnBlocks", aeSelection},
        {"SQL editor/acFillBlock", aeDialog},
        {"SQL editor/acShowSpecialChar", aeSelection},
        {"SQL editor/acWrapText", aeSelection},
        };
        // The code language entries of the Code menu and of the Make code drop-down.
        static QList<QByteArray> names;
        for (int i = 0; i < TfrePanelSQLEditor::CodeLanguageNames().size(); ++i) {
            names.append("pmuMakeCode/tbiCode" + QByteArray::number(i));
            names.append("SQL editor/mimCode" + QByteArray::number(i));
        }
        for (const QByteArray &name : names) {
            const int language = name.mid(name.lastIndexOf('e') + 1).toInt();
            list.append({name.constData(), aeSetting, nullptr, [language](TActionsFixture &) {
                             StandardEditorConfig()->SQLEditor->CodeLanguage =
                                 TEditorCodeLanguage(language == 0 ? 1 : 0);
                         }});
        }
        return list;
    }();
    return cases;
}

const TActionCase *FindActionCase(const QString &key)
{
    for (const TActionCase &c : ActionCases()) {
        if (key == QLatin1String(c.Action)) {
            return &c;
        }
    }
    return nullptr;
}

// Runs the action Key as a user does and checks that each of Expected's effects shows, or that
// nothing changes where the case says why.
void CheckActionCase(TActionsFixture &f, const QString &Key, const TActionCase &Expected)
{
    if (Expected.Setup) {
        Expected.Setup(f);
        QTest::qWait(20);
    }
    QAction *target = FixtureAction(f, Key);
    QVERIFY(target);
    QTRY_VERIFY(target->isEnabled());
    const TActionState before = ReadActionState(f);
    TriggerAsUser(target);
    if (Expected.Effects == aeNone) {
        QVERIFY(Expected.NoEffectBecause);
        QTest::qWait(100);
        QCOMPARE(ActionEffectNames(ActionEffects(before, ReadActionState(f))),
                 QStringLiteral("none"));
        return;
    }
    QTRY_VERIFY2((ActionEffects(before, ReadActionState(f)) & Expected.Effects) ==
                     Expected.Effects,
                 qPrintable(QStringLiteral("%1 showed: %2")
                                .arg(Key, ActionEffectNames(ActionEffects(before, ReadActionState(f))))));
}

void tst_WindowActions::every_enabled_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    QStringList keys;
    for (QAction *a : FixtureActions(f)) {
        const QString key = WindowActionKey(a);
        if (a->isEnabled() && !keys.contains(key)) {
            keys.append(key);
            QTest::newRow(qPrintable(key)) << key;
        }
    }
}

void tst_WindowActions::every_enabled_action_has_its_effect()
{
    QFETCH(QString, action);
    const TActionCase *expected = FindActionCase(action);
    if (expected == nullptr) {
        QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does")
                             .arg(action)));
    }
    TActionsFixture f;
    CheckActionCase(f, action, *expected);
}

QObject *UnbuiltOwner(TActionsFixture &f, const QString &owner)
{
    if (owner == QLatin1String("frmMain")) {
        return f.Main.get();
    }
    if (owner == QLatin1String("frePanelSQLEditor")) {
        return f.Editor;
    }
    if (owner == QLatin1String("freBrowserGridNavigator")) {
        return f.Frame->bgData;
    }
    return nullptr;
}

void tst_WindowActions::unbuilt_actions_are_off_and_say_so()
{
    TActionsFixture f;
    for (const TUnbuiltAction &entry : UnbuiltActions()) {
        QObject *owner = UnbuiltOwner(f, QString::fromLatin1(entry.Owner));
        if (owner == nullptr) {
            continue; // the login and error dialogs have tests of their own
        }
        if (entry.Available && entry.Available()) {
            continue; // offered in this set-up
        }
        const QString name = QString::fromLatin1(entry.Name);
        const QString hint = entry.Hint ? QString::fromLatin1(entry.Hint)
                                        : UnbuiltActionHint(QString::fromLatin1(entry.Feature));
        const TActionState before = ReadActionState(f);
        if (auto *action = owner->findChild<QAction *>(name, Qt::FindDirectChildrenOnly)) {
            QVERIFY2(!action->isEnabled(), entry.Name);
            QCOMPARE(action->toolTip(), hint);
            // Nothing that updates the window's actions brings it back, and a trigger is inert.
            action->setEnabled(true);
            QVERIFY2(!action->isEnabled(), entry.Name);
            action->trigger();
        } else if (auto *menu = owner->findChild<QMenu *>(name)) {
            QVERIFY2(!menu->menuAction()->isVisible(), entry.Name);
            QVERIFY2(menu->actions().isEmpty(), entry.Name);
        } else if (auto *button = owner->findChild<QAbstractButton *>(name)) {
            QVERIFY2(!button->isEnabled(), entry.Name);
            QCOMPARE(button->toolTip(), hint);
            button->click();
        } else {
            QFAIL(qPrintable(QStringLiteral("no component %1 in %2").arg(name, entry.Owner)));
        }
        QTest::qWait(20);
        QCOMPARE(ActionEffectNames(ActionEffects(before, ReadActionState(f))),
                 QStringLiteral("none"));
    }
}

// The window's keys, pressed while the SQL editor's text has the focus. Each runs its action,
// also where the editor's own key map holds the key (Ctrl+Shift+T copies the line there, Ctrl+U
// lowers the case, Ctrl+L cuts the line, Ctrl+W, Ctrl+E ...).
struct TWindowKey {
    const char *Keys;
    const char *Action; // as WindowActionKey names it
};

const QList<TWindowKey> &WindowKeys()
{
    static const QList<TWindowKey> keys{
        // The main window's
        {"F11", "frmMain/acFullScreen"},
        {"Alt+F11", "frmMain/acToggleQuickLaunch"},
        {"Ctrl+Tab", "frmMain/acNextWindow"},
        {"Ctrl+Shift+Tab", "frmMain/acPriorWindow"},
        {"Ctrl+F4", "frmMain/acCloseWindow"},
        // The SQL editor window's
        {"Ctrl+N", "SQL editor/acNewFile"},
        {"Ctrl+O", "SQL editor/acOpenFile"},
        {"Ctrl+Shift+O", "SQL editor/acOpenLRU"},
        {"Ctrl+S", "SQL editor/acSaveFile"},
        {"F12", "SQL editor/acSaveFileAs"},
        {"Shift+F4", "SQL editor/acCloseCurrentFile"},
        {"Ctrl+Shift+S", "SQL editor/acSaveAllFiles"},
        {"Ctrl+F", "SQL editor/acFind"},
        {"Ctrl+R", "SQL editor/acReplace"},
        {"Ctrl+G", "SQL editor/acGotoLine"},
        {"Ctrl+X", "SQL editor/acCut"},
        {"Shift+Del", "SQL editor/acCut"},
        {"Ctrl+C", "SQL editor/acCopy"},
        {"Ctrl+Ins", "SQL editor/acCopy"},
        {"Ctrl+V", "SQL editor/acPaste"},
        {"Shift+Ins", "SQL editor/acPaste"},
        {"Ctrl+A", "SQL editor/acSelectAll"},
        {"Ctrl+Shift+C", "SQL editor/acCommentSelectedText"},
        {"Ctrl+Return", "SQL editor/acRun"},
        {"Ctrl+Enter", "SQL editor/acRun"},
        {"F9", "SQL editor/acRunScript"},
        {"Ctrl+Shift+F9", "SQL editor/actRunScriptInSQLplus"},
        {"F5", "SQL editor/acRefresh"},
        {"Ctrl+H", "SQL editor/acRunHistory"},
        {"Ctrl+E", "SQL editor/acExplainPlan"},
        {"Ctrl+P", "SQL editor/acPrint"},
        {"Ctrl+Alt+E", "SQL editor/acDataExport"},
        {"Ctrl+J", "SQL editor/acAutoComplete"},
        {"Ctrl+Shift+T", "SQL editor/acShowColumns"},
        {"Ctrl+Alt+M", "SQL editor/acMakeCode"},
        {"Ctrl+Alt+S", "SQL editor/acStripCode"},
        {"Ctrl+U", "SQL editor/acUpperCase"},
        {"Ctrl+L", "SQL editor/acLowerCase"},
        {"Ctrl+I", "SQL editor/acInitCaps"},
        {"Ctrl+Shift+I", "SQL editor/acIndent"},
        {"Ctrl+Shift+U", "SQL editor/acUnindent"},
        {"Ctrl+Shift+B", "SQL editor/acSplit"},
        {"Ctrl+Shift+M", "SQL editor/acMerge"},
        {"Ctrl+Shift+F", "SQL editor/acFormatText"},
        {"Ctrl+Shift+E", "SQL editor/acStripComment"},
        {"Ctrl+Shift+R", "SQL editor/acFormatSQL"},
        {"Ctrl+Alt+B", "SQL editor/acColumnBlocks"},
        {"Ctrl+Alt+F", "SQL editor/acFillBlock"},
        {"Ctrl+Shift+A", "SQL editor/acShowSpecialChar"},
        {"Ctrl+W", "SQL editor/acWrapText"},
        {"Alt+Right", "SQL editor/acNext"},
        {"Alt+Left", "SQL editor/acPrev"},
        {"Ctrl+Shift+V", "SQL editor/acPasteNew"},
        {"Ctrl+Space", "SQL editor/acCompletionProposal"},
        {"Ctrl+Alt+Space", "SQL editor/acParamsProposal"},
        {"F4", "SQL editor/acDescribe"},
        {"Alt+Return", "SQL editor/acDescribe"},
    };
    return keys;
}

void tst_WindowActions::window_keys_reach_their_actions_from_the_editor_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("action");
    for (const TWindowKey &k : WindowKeys()) {
        QTest::newRow(k.Keys) << QKeySequence(QString::fromLatin1(k.Keys))
                              << QString::fromLatin1(k.Action);
    }
}

void tst_WindowActions::window_keys_reach_their_actions_from_the_editor()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, action);
    TActionsFixture f;
    QAction *target = FixtureAction(f, action);
    QVERIFY(target);
    // The main window enables its window actions on its idle turn once a window is active.
    QTRY_VERIFY(target->isEnabled());
    int runs = 0;
    QObject::connect(target, &QAction::triggered, [&runs] { ++runs; });
    if (action == QLatin1String("SQL editor/acDescribe")) {
        // On the table name: the describe window shows it.
        f.Text->setCursorPosition(1, 9);
    }
    f.Text->setFocus();
    QVERIFY(f.Text->hasFocus());
    QTest::keySequence(f.Text, keys);
    QTRY_COMPARE(runs, 1);
}

void tst_WindowActions::every_window_key_is_in_the_key_table()
{
    TActionsFixture f;
    QStringList missing;
    for (QAction *a : FixtureActions(f)) {
        if (!a->isEnabled() || a->shortcuts().isEmpty() ||
            a->shortcutContext() == Qt::WidgetShortcut) {
            continue;
        }
        for (const QKeySequence &seq : a->shortcuts()) {
            bool listed = false;
            for (const TWindowKey &k : WindowKeys()) {
                listed = listed || (QKeySequence(QString::fromLatin1(k.Keys)) == seq &&
                                    WindowActionKey(a) == QLatin1String(k.Action));
            }
            if (!listed) {
                missing.append(seq.toString() + QStringLiteral(" ") + WindowActionKey(a));
            }
        }
    }
    QCOMPARE(missing, QStringList());
}

void tst_WindowActions::unbuilt_keys_do_nothing_in_the_editor_data()
{
    QTest::addColumn<QKeySequence>("keys");
    for (const char *keys : {"Ctrl+F1", "F1", "Shift+F1", "Shift+F11", "Ctrl+F11"}) {
        QTest::newRow(keys) << QKeySequence(QString::fromLatin1(keys));
    }
}

void tst_WindowActions::unbuilt_keys_do_nothing_in_the_editor()
{
    QFETCH(QKeySequence, keys);
    TActionsFixture f;
    f.Text->setFocus();
    const TActionState before = ReadActionState(f);
    QTest::keySequence(f.Text, keys);
    QTest::qWait(50);
    QCOMPARE(ActionEffectNames(ActionEffects(before, ReadActionState(f))), QStringLiteral("none"));
    QCOMPARE(f.Answerer.Seen, QStringList());
}

// What each action of the PL/SQL editor window does with the fixture's procedure in front.
const QList<TActionCase> &PlsqlActionCases()
{
    // A package's specification and body: the jumps go between a declaration and its body.
    static const auto package = [](TActionsFixture &f) {
        f.Text->setText(QStringLiteral(
            "create or replace package wpkg is\n  procedure wp(p_a number);\nend wpkg;\n/\n"
            "create or replace package body wpkg is\n  procedure wp(p_a number) is\n  begin\n"
            "    null;\n  end wp;\nend wpkg;\n/\n"));
        f.PlsqlFrame->ParseSource();
        f.Text->setCursorPosition(1, 14);
    };
    static const QList<TActionCase> cases{
        // Files and editing
        {"PL/SQL editor/acNewFile", aeWindow},
        {"PL/SQL editor/acOpenFile", aeDialog},
        {"PL/SQL editor/acSaveFile", aeDialog},
        {"PL/SQL editor/acSaveFileAs", aeDialog},
        {"PL/SQL editor/acCloseFile", aeDialog},
        {"PL/SQL editor/acCloseCurrentFile", aeDialog},
        {"PL/SQL editor/acSaveAllFiles", aeDialog},
        {"PL/SQL editor/acOpenLRU", aeNone,
         "Reopen only holds the menu of the recent files; it runs nothing itself."},
        {"PL/SQL editor/acFind", aeDialog},
        {"PL/SQL editor/acReplace", aeDialog},
        {"PL/SQL editor/acGotoLine", aeDialog},
        {"PL/SQL editor/acUndo", aeText},
        {"PL/SQL editor/acCut", aeText | aeClipboard},
        {"PL/SQL editor/acCopy", aeClipboard},
        {"PL/SQL editor/acPaste", aeText},
        {"PL/SQL editor/acSelectAll", aeSelection},
        {"PL/SQL editor/acCommentSelectedText", aeText},
        {"PL/SQL editor/acPrint", aeDialog},
        {"PL/SQL editor/acNext", aeWindow, nullptr,
         [](TActionsFixture &f) { f.Plsql->acNewFile->trigger(); }},
        {"PL/SQL editor/acPrev", aeWindow, nullptr,
         [](TActionsFixture &f) { f.Plsql->acNewFile->trigger(); }},
        // Compiling
        {"PL/SQL editor/acCompile", aeRun},
        {"PL/SQL editor/acCompileObject", aeRun},
        // Tools
        {"PL/SQL editor/acAutoComplete", aeDialog},
        {"PL/SQL editor/acShowColumns", aeWindow},
        {"PL/SQL editor/acConvertTabs", aeDialog},
        {"PL/SQL editor/acCompletionProposal", aeWindow, nullptr, AfterInto},
        {"PL/SQL editor/acParamsProposal", aeWindow, nullptr, InCall},
        {"PL/SQL editor/acSourceJumpDown", aeSelection, nullptr, package},
        {"PL/SQL editor/acSourceJumpUp", aeSelection, nullptr, package},
        // A body begun after the package header, its member still missing and no "/" after it.
        {"PL/SQL editor/acSourceCompletion", aeText, nullptr,
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral(
                 "create or replace package wpkg is\n  procedure wp(p_a number);\nend wpkg;\n/\n"
                 "create or replace package body wpkg is\nend wpkg;"));
             f.Text->setCursorPosition(1, 14);
         }},
        {"PL/SQL editor/acUpperCase", aeText},
        {"PL/SQL editor/acLowerCase", aeText},
        {"PL/SQL editor/acInitCaps", aeText},
        {"PL/SQL editor/acIndent", aeText},
        {"PL/SQL editor/acUnindent", aeText, nullptr,
         [](TActionsFixture &f) { f.Text->setSelection(0, 0, 3, 4); }},
        {"PL/SQL editor/acSplit", aeText, nullptr,
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral("select empno, ename from wemp where empno > 0"));
             f.Text->selectAll();
         }},
        {"PL/SQL editor/acMerge", aeText, nullptr,
         [](TActionsFixture &f) { f.Text->setSelection(0, 0, 2, 5); }},
        {"PL/SQL editor/acStripComment", aeText, nullptr,
         [](TActionsFixture &f) {
             f.Text->setText(QStringLiteral("select 1 -- one\n  from dual"));
             f.Text->selectAll();
         }},
        {"PL/SQL editor/acFormatSQL", aeText},
        {"PL/SQL editor/acColumnBlocks", aeSelection},
        {"PL/SQL editor/acFillBlock", aeDialog},
        {"PL/SQL editor/acShowSpecialChar", aeSelection},
        {"PL/SQL editor/acWrapText", aeSelection},
        // The caret stands on the table name wEmp: the describe window shows the table.
        {"PL/SQL editor/acDescribe", aeWindow},
        // The outline's own switches
        {"pnrSource/acShowLoopCursors", aeSetting},
        {"pnrSource/acShowGlobalVariables", aeSetting},
    };
    return cases;
}

void tst_WindowActions::every_enabled_plsql_window_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    f.OpenPlsqlWindow();
    QStringList keys;
    // Not judged here yet: the state does not follow the outline's order.
    static const QStringList notJudged{QStringLiteral("pnrSource/acSortByName"),
                                       QStringLiteral("pnrSource/acSortByLineNr"),
                                       QStringLiteral("pnrSource/acRefresh")};
    for (QAction *a : WindowActions(f.Plsql)) {
        const QString key = WindowActionKey(a);
        if (a->isEnabled() && !keys.contains(key) && !notJudged.contains(key)) {
            keys.append(key);
            QTest::newRow(qPrintable(key)) << key;
        }
    }
}

void tst_WindowActions::every_enabled_plsql_window_action_has_its_effect()
{
    QFETCH(QString, action);
    const TActionCase *expected = nullptr;
    for (const TActionCase &c : PlsqlActionCases()) {
        if (action == QLatin1String(c.Action)) {
            expected = &c;
        }
    }
    if (expected == nullptr) {
        QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does")
                             .arg(action)));
    }
    TActionsFixture f;
    f.OpenPlsqlWindow();
    CheckActionCase(f, action, *expected);
}

// What each action of the unit tester window does with its group of three tests.
const QList<TActionCase> &UnitTesterActionCases()
{
    static const QList<TActionCase> cases{
        {"PL/SQL unit tester/acnNewTestGroup", aeDialog},
        {"PL/SQL unit tester/acnDeleteTestGroup", aeDialog},
        {"PL/SQL unit tester/acnRunTestGroup", aeRun},
        {"PL/SQL unit tester/acnNewTest", aeDialog},
        {"PL/SQL unit tester/acnDeleteTest", aeDialog},
        {"PL/SQL unit tester/acnRunTest", aeRun},
        {"PL/SQL unit tester/acnMoveTestUp", aeModel},
        {"PL/SQL unit tester/acnMoveTestDown", aeModel},
        {"PL/SQL unit tester/acnLoadFromFile", aeDialog},
        {"PL/SQL unit tester/acnSaveToFile", aeDialog},
        {"PL/SQL unit tester/acnSaveAsToFile", aeDialog},
        {"freTesterDetailsUnitTest/acGeneratePackageCall", aeDialog},
    };
    return cases;
}

void tst_WindowActions::every_enabled_unit_tester_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("groupSelected");
    for (const bool groupSelected : {false, true}) {
        TActionsFixture f;
        f.OpenUnitTester(groupSelected);
        QStringList keys;
        for (QAction *a : WindowActions(f.Tester)) {
            const QString key = WindowActionKey(a);
            if (a->isEnabled() && !keys.contains(key)) {
                keys.append(key);
                QTest::newRow(qPrintable(key + (groupSelected ? QStringLiteral(" (group)")
                                                              : QStringLiteral(" (test)"))))
                    << key << groupSelected;
            }
        }
    }
}

void tst_WindowActions::every_enabled_unit_tester_action_has_its_effect()
{
    QFETCH(QString, action);
    QFETCH(bool, groupSelected);
    const TActionCase *expected = nullptr;
    for (const TActionCase &c : UnitTesterActionCases()) {
        if (action == QLatin1String(c.Action)) {
            expected = &c;
        }
    }
    if (expected == nullptr) {
        QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does")
                             .arg(action)));
    }
    TActionsFixture f;
    f.OpenUnitTester(groupSelected);
    CheckActionCase(f, action, *expected);
}

// What each action of the PL/SQL debugger window does with its package body, outside a run.
const QList<TActionCase> &DebuggerActionCases()
{
    static const QList<TActionCase> cases{
        {"PL/SQL debugger/acSetBreakpoint", aeRun},
        {"PL/SQL debugger/acRunProcedure", aeDialog},
        {"PL/SQL debugger/acCompile", aeRun},
        {"PL/SQL debugger/acLoadObject", aeDialog},
        {"PL/SQL debugger/acAddWatch", aeDialog},
        {"PL/SQL debugger/acClose", aeText},
        {"PL/SQL debugger/acProcEdit", aeWindow},
        // The caret stands in the debugged procedure: the describe window shows it.
        {"PL/SQL debugger/acDescribe", aeWindow},
        {"pnrSource/acShowLoopCursors", aeSetting},
        {"pnrSource/acShowGlobalVariables", aeSetting},
    };
    return cases;
}

void tst_WindowActions::every_enabled_debugger_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    f.OpenDebuggerWindow();
    QStringList keys;
    // Not judged here yet: the state does not follow the outline's order.
    static const QStringList notJudged{QStringLiteral("pnrSource/acSortByName"),
                                       QStringLiteral("pnrSource/acSortByLineNr"),
                                       QStringLiteral("pnrSource/acRefresh")};
    for (QAction *a : WindowActions(f.Debug)) {
        const QString key = WindowActionKey(a);
        if (a->isEnabled() && !keys.contains(key) && !notJudged.contains(key)) {
            keys.append(key);
            QTest::newRow(qPrintable(key)) << key;
        }
    }
}

void tst_WindowActions::every_enabled_debugger_action_has_its_effect()
{
    QFETCH(QString, action);
    const TActionCase *expected = nullptr;
    for (const TActionCase &c : DebuggerActionCases()) {
        if (action == QLatin1String(c.Action)) {
            expected = &c;
        }
    }
    if (expected == nullptr) {
        QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does")
                             .arg(action)));
    }
    TActionsFixture f;
    f.OpenDebuggerWindow();
    CheckActionCase(f, action, *expected);
}

void tst_WindowActions::debugger_opens_its_source_in_the_plsql_editor()
{
    TActionsFixture f;
    f.OpenDebuggerWindow();
    const QString source = f.DebugFrame->Editor()->text();
    QVERIFY(source.startsWith(QLatin1String("CREATE OR REPLACE package body wdbg")));
    TriggerAsUser(f.Debug->acProcEdit);
    auto *editor = qobject_cast<TfrePanelPLSQLEditor *>(ModulePanelManager->ActivePanel());
    QVERIFY(editor);
    QCOMPARE(editor->ConnID(), f.ConnID);
    TfreStandardEdit *file = editor->GetCurrentFile();
    QCOMPARE(file->Editor()->text(), source);
    // The object name goes in lower case; the editor window gives it its keyword case and the
    // file extension, as it does to every proposed name.
    QCOMPARE(file->ProposedName().toLower(), QStringLiteral("wdbg.sql"));
    QCOMPARE(f.Answerer.Seen, QStringList());
}

BRENVO_TEST(tst_WindowActions)
#include "tst_WindowActions.moc"
