#include "TestRegistry.h"

#include "WindowActionsFixture.h"

#include "core/BasicSettingsPage.h"
#include "dac/OraError.h"
#include "language/AdvOracleSQLMemoStyler.h"
#include "workspace/SettingsDialog.h"

#include <Qsci/qsciscintilla.h>

namespace
{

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

// The open project holds the SQL editor's file and is not saved.
void UnsavedProject(TActionsFixture &)
{
    dtmProjectManager->AddFileToProject(QDir::temp().filePath(QStringLiteral("w.sql")), ftSQL);
}

TfreNavigator *NavigatorOf(TActionsFixture &f)
{
    return f.Main->findChild<TfreNavigator *>(QStringLiteral("nvrMain"));
}

// The navigator node of a project item.
const TNavigatorNode *ProjectNode(TfreNavigator *Navigator, const TProjectItem *Item)
{
    std::function<const TNavigatorNode *(const TNavigatorNode *)> find =
        [&](const TNavigatorNode *Node) -> const TNavigatorNode * {
        for (const auto &c : Node->Children) {
            if (c->Item == Item) {
                return c.get();
            }
            if (const TNavigatorNode *found = find(c.get())) {
                return found;
            }
        }
        return nullptr;
    };
    return find(Navigator->Model()->Root(nntProjectRoot));
}

// The project holds a file, selected in the navigator.
void SelectedProjectFile(TActionsFixture &f)
{
    UnsavedProject(f);
    auto *projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
    TfreNavigator *navigator = NavigatorOf(f);
    navigator->BuildProject();
    navigator->SelectNode(ProjectNode(navigator, projects->GetItem(0)));
}

// The project holds a folder that scans a directory of two SQL files, not scanned yet and
// selected in the navigator; the probe counts the project's nodes.
void SelectedScanFolder(TActionsFixture &f)
{
    static QTemporaryDir dir;
    for (const char *name : {"a.sql", "b.sql"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    auto *projects = dynamic_cast<TdtmProjectManager *>(dtmProjectManager);
    auto folder = std::make_unique<TProjectFolder>(projects->ProjectRoot());
    folder->Name = QStringLiteral("scripts");
    folder->PathName = dir.path();
    folder->Filters = QStringList{QStringLiteral("*.sql")};
    folder->SetAutoScan(true);
    TProjectFolder *added = folder.get();
    projects->ProjectRoot()->AddItem(std::move(folder));
    TfreNavigator *navigator = NavigatorOf(f);
    navigator->BuildProject();
    navigator->SelectNode(ProjectNode(navigator, added));
    f.ExtraProbes = [navigator](QMap<QString, QVariant> &v) {
        int count = 0;
        std::function<void(const TNavigatorNode *)> walk = [&](const TNavigatorNode *n) {
            for (const auto &c : n->Children) {
                ++count;
                walk(c.get());
            }
        };
        walk(navigator->Model()->Root(nntProjectRoot));
        v[QStringLiteral("project nodes")] = count;
    };
}

void SecondInFront(TActionsFixture &f)
{
    ModulePanelManager->ActivatePanel(f.Second);
}

// What each action of the main window does with the two SQL editor windows open.
const QList<TActionCase> &MainWindowCases()
{
    static const QList<TActionCase> cases{
        {"frmMain/acFileNewConn", {Shows("frmLogin")}},
        {"frmMain/acFileNew", {Shows("frmSelectTemplate")}},
        {"frmMain/acFileExit", {Becomes("main window shown", false)}},
        {"frmMain/acFullScreen", {Changes("setting NoBorder")}},
        {"frmMain/acToggleQuickLaunch",
         {Changes("setting QuickLaunchVisible"), Changes("header shown")}},
        {"frmMain/acToggleTaskbar", {Changes("setting TaskbarVisible")}},
        {"frmMain/acConnectionManager", {Shows("frmConnectionManager")}},
        // The question is answered No: the connection stays.
        {"frmMain/acReplaceConnection",
         {Shows("Do you want to replace this connection with a new one?")}},
        // The untitled text is not saved; the connection's windows close.
        {"frmMain/acEndThisConnection",
         {Shows("Do you want to save the changes?"), Becomes("windows", 0)}},
        {"frmMain/acEndConnection", {Shows("frmSelectSession")}},
        {"frmMain/acEndAllConnections",
         {Shows("Do you want to save the changes?"), Becomes("windows", 0)}},
        // The caution is answered No: nothing is reconnected.
        {"frmMain/acReconnectAll",
         {Shows("This will close and reopen all current database connections")}},
        {"frmMain/acTestConnections",
         {Shows("This will validate all current database connections")}},
        {"acConnection1",
         {Nothing("Choosing a connection switches the active window to it only when that window "
                  "is bound to another connection; otherwise nothing happens.")}},
        // With one window per connection, the tool shows the connection's window.
        {"TModuleSQLEditor", {Becomes("window", "SQL editor 1")}, SecondInFront},
        {"Window entry", {Becomes("window", "SQL editor 1")}, SecondInFront},
        {"frmMain/acNextWindow", {Becomes("window", "SQL editor 2")}},
        {"frmMain/acPriorWindow", {Becomes("window", "SQL editor 2")}},
        {"frmMain/acCloseWindow", {Becomes("windows", 1)}},
        {"frmMain/acReleaseNotes", {Shows("frmReleaseNotes")}, ShippedReleaseNotes},
        {"frmMain/acHelpAbout", {Shows("frmAbout")}},
        // Cancelled: nothing is written.
        {"frmMain/acEditSettings", {Shows("frmSettings")}},
        // Each question is cancelled: the project stays as it was.
        {"frmMain/acFileNewProject", {Shows("New project")}},
        {"frmMain/acFileOpenProject", {Shows("odgProject")}},
        {"frmMain/acFileSaveProject", {Shows("sdgProject")}},
        {"frmMain/acEditProjectProperties", {Shows("frmProjectProperties")}},
        // Enabled once there is a project; its save question is answered No.
        {"frmMain/acFileCloseProject",
         {Shows("has changed."), Becomes("project items", 0)},
         UnsavedProject},
        {"frmMain/acHelpOracle", {Shows("frmOracleHelp")}},
        {"frmMain/acToggleNavigator",
         {Changes("setting NavigatorVisible"), Changes("navigator shown")}},
        // The Project menu: the navigator's project actions. Each dialog is cancelled.
        {"mnuProject/acNewProject", {Shows("New project")}},
        {"mnuProject/acOpenProject", {Shows("odgProject")}},
        {"mnuProject/acSaveProject", {Shows("sdgProject")}},
        {"mnuProject/acProjectProperties", {Shows("frmProjectProperties")}},
        {"mnuProject/acAddFilesToProject", {Shows("odgSelectFiles")}},
        {"mnuProject/acAddFolderToProject", {Shows("frmProjectFolder")}},
        // These two act on the project item selected in the navigator.
        {"mnuProject/acRemoveFile",
         {Shows("Do you want to remove this file from the project?")},
         SelectedProjectFile},
        {"mnuProject/acRefreshFolder", {Becomes("project nodes", 3)}, SelectedScanFolder},
    };
    return cases;
}

// The owners of the entries of the registry of unbuilt actions that this fixture shows.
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

// The main window's keys, pressed while the SQL editor's text has the focus.
const QList<TWindowKey> &MainWindowKeys()
{
    static const QList<TWindowKey> keys{
        {"F11", "frmMain/acFullScreen"},
        {"Shift+F1", "frmMain/acHelpOracle"},
        {"Alt+F11", "frmMain/acToggleQuickLaunch"},
        {"Ctrl+Tab", "frmMain/acNextWindow"},
        {"Ctrl+Shift+Tab", "frmMain/acPriorWindow"},
        {"Ctrl+F4", "frmMain/acCloseWindow"},
        {"Ctrl+F11", "frmMain/acToggleNavigator"},
    };
    return keys;
}

// Actions made for the test of the check: each shows what its name says.
QAction *ShowingAction(QObject *Owner, const QString &What)
{
    auto *action = new QAction(What, Owner);
    QObject::connect(action, &QAction::triggered, Owner, [What] {
        if (What == QLatin1String("critical box")) {
            QMessageBox::critical(QApplication::activeWindow(), QStringLiteral("Login"),
                                  QStringLiteral("Access denied"));
        } else if (What == QLatin1String("warning box")) {
            QMessageBox::warning(QApplication::activeWindow(), QStringLiteral("Login"),
                                 QStringLiteral("Access denied"));
        } else if (What == QLatin1String("error dialog")) {
            ShowOracleErrorDialog(QApplication::activeWindow(),
                                  QStringLiteral("ORA-00942: table or view does not exist"));
        } else if (What == QLatin1String("raised error")) {
            throw EOraError(942, QStringLiteral("ORA-00942: table or view does not exist"));
        } else if (What == QLatin1String("login")) {
            QDialog dialog(QApplication::activeWindow());
            dialog.setObjectName(QStringLiteral("frmLogin"));
            TDialogManager::ExecModal(&dialog);
        }
    });
    return action;
}

// Stands in for the Editors settings page: OK stores a new editor font size.
class TEditorFontTestPage : public TfreBasicSettingsPage
{
public:
    explicit TEditorFontTestPage(QWidget *owner) : TfreBasicSettingsPage(owner) {}
    QString GetDescription() const override { return QStringLiteral("Editors"); }
    void LoadSettings() override {}
    void SaveSettings() override { ConfigManager->StandardEditor()->EditFontSize = 19; }
};

} // namespace

class tst_MainWindowActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void every_enabled_main_window_action_has_its_effect_data();
    void every_enabled_main_window_action_has_its_effect();
    void close_project_asks_about_an_unsaved_project();
    void project_panel_shows_the_project_and_opens_its_properties();
    void project_menu_entries_on_the_navigator_selection_data();
    void project_menu_entries_on_the_navigator_selection();
    void header_icons_carry_the_navigator_popups();
    void connections_icon_runs_its_one_enabled_action_or_opens_the_popup();
    void unbuilt_actions_are_off_and_say_so();
    void main_window_keys_reach_their_actions_from_the_editor_data();
    void main_window_keys_reach_their_actions_from_the_editor();
    void every_main_window_key_is_in_the_key_table();
    void an_error_fails_a_row_that_does_not_name_it_data();
    void an_error_fails_a_row_that_does_not_name_it();
    void settings_ok_reaches_the_open_editor_and_writes_the_configuration();
};

void tst_MainWindowActions::init()
{
    REQUIRE_EMBEDDED_DRIVER();
}

void tst_MainWindowActions::every_enabled_main_window_action_has_its_effect_data()
{
    QTest::addColumn<QString>("action");
    TActionsFixture f;
    for (const QString &key : EnabledActionKeys(WindowActions(f.Main.get()))) {
        QTest::newRow(qPrintable(key)) << key;
    }
}

void tst_MainWindowActions::every_enabled_main_window_action_has_its_effect()
{
    QFETCH(QString, action);
    const TActionCase *expected = FindActionCase(MainWindowCases(), action);
    if (expected == nullptr) {
        QFAIL(qPrintable(
            QStringLiteral("%1 is enabled but the table does not say what it does").arg(action)));
    }
    TActionsFixture f;
    CHECK_ACTION_ROW(CheckActionCase(f, action, *expected));
}

void tst_MainWindowActions::close_project_asks_about_an_unsaved_project()
{
    TActionsFixture f;
    QVERIFY(!f.Main->acFileCloseProject->isEnabled()); // nothing to close yet
    const QString action = QStringLiteral("frmMain/acFileCloseProject");
    CHECK_ACTION_ROW(CheckActionCase(f, action, *FindActionCase(MainWindowCases(), action)));
}

void tst_MainWindowActions::project_panel_shows_the_project_and_opens_its_properties()
{
    TActionsFixture f;
    QCOMPARE(f.Main->lblProjectName->text(), QStringLiteral("[untitled]"));
    QCOMPARE(f.Main->lblProjectName->toolTip(), QStringLiteral("New project"));
    QVERIFY(f.Main->imgProjectManager->isEnabled());
    QTest::mouseClick(f.Main->imgProjectManager, Qt::LeftButton);
    QTRY_COMPARE(f.Answerer.Seen.size(), 1);
    QCOMPARE(f.Answerer.Seen.last().ObjectName, QStringLiteral("frmProjectProperties"));
    QTest::mouseDClick(f.Main->lblProjectName, Qt::LeftButton);
    QTRY_COMPARE(f.Answerer.Seen.size(), 2);
    QCOMPARE(f.Answerer.Seen.last().ObjectName, QStringLiteral("frmProjectProperties"));
    UnsavedProject(f);
    QVERIFY(f.Main->lblProjectName->font().bold());
    QVERIFY(f.Main->acFileCloseProject->isEnabled());
}

void tst_MainWindowActions::project_menu_entries_on_the_navigator_selection_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Remove file") << QStringLiteral("mnuProject/acRemoveFile");
    QTest::newRow("Refresh") << QStringLiteral("mnuProject/acRefreshFolder");
}

void tst_MainWindowActions::project_menu_entries_on_the_navigator_selection()
{
    QFETCH(QString, action);
    TActionsFixture f;
    // Off without a selected project item.
    QAction *entry = FixtureAction(f, action);
    QVERIFY(entry);
    QVERIFY(!entry->isEnabled());
    CHECK_ACTION_ROW(CheckActionCase(f, action, *FindActionCase(MainWindowCases(), action)));
}

void tst_MainWindowActions::header_icons_carry_the_navigator_popups()
{
    TActionsFixture f;
    TfreNavigator *navigator = NavigatorOf(f);
    QVERIFY(navigator);
    const QList<std::pair<QWidget *, QMenu *>> cases{
        {f.Main->imgConnections, navigator->pumConnections},
        {f.Main->imgProjectManager, navigator->pumProject},
        {f.Main->pnlProject, navigator->pumProject},
        {f.Main->lblProjectName, navigator->pumProject},
    };
    for (const auto &[control, popup] : cases) {
        QCOMPARE(control->contextMenuPolicy(), Qt::CustomContextMenu);
        emit control->customContextMenuRequested(QPoint(2, 2));
        QTRY_VERIFY2(popup->isVisible(), qPrintable(control->objectName()));
        popup->close();
        QTRY_VERIFY(!popup->isVisible());
    }
    // The project popup lists the recent projects through the project manager.
    QVERIFY(navigator->pumProject->actions().contains(navigator->mnuReopen->menuAction()));
}

void tst_MainWindowActions::connections_icon_runs_its_one_enabled_action_or_opens_the_popup()
{
    TActionsFixture f;
    TfreNavigator *navigator = NavigatorOf(f);
    auto *connections = dynamic_cast<TdtmConnections *>(dtmConnections);
    QVERIFY(navigator && connections);
    // With a connection several actions are on: the popup opens.
    QTest::mouseClick(f.Main->imgConnections, Qt::LeftButton);
    QTRY_VERIFY(navigator->pumConnections->isVisible());
    navigator->pumConnections->close();
    QCOMPARE(f.Answerer.Seen.size(), 0);
    // Only New connection on: it runs at once, without the popup.
    QObject::connect(navigator->pumConnections, &QMenu::aboutToShow, navigator, [&] {
        for (QAction *a : navigator->pumConnections->actions()) {
            a->setEnabled(a == connections->acnNewConnection);
        }
    });
    QTest::mouseClick(f.Main->imgConnections, Qt::LeftButton);
    QTRY_COMPARE(f.Answerer.Seen.size(), 1);
    QCOMPARE(f.Answerer.Seen.last().ObjectName, QStringLiteral("frmLogin"));
    QVERIFY(!navigator->pumConnections->isVisible());
}

void tst_MainWindowActions::unbuilt_actions_are_off_and_say_so()
{
    TActionsFixture f;
    for (const TUnbuiltAction &entry : UnbuiltActions()) {
        QObject *owner = UnbuiltOwner(f, QString::fromLatin1(entry.Owner));
        if (owner == nullptr) {
            continue; // the login, error and browser windows have tests of their own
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
        QCOMPARE(ActionStateChanges(f, before, ReadActionState(f)), QStringLiteral("nothing"));
    }
}

void tst_MainWindowActions::main_window_keys_reach_their_actions_from_the_editor_data()
{
    AddWindowKeyRows(MainWindowKeys());
}

void tst_MainWindowActions::main_window_keys_reach_their_actions_from_the_editor()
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
    f.Text->setFocus();
    QVERIFY(f.Text->hasFocus());
    QTest::keySequence(f.Text, keys);
    QTRY_COMPARE(runs, 1);
}

void tst_MainWindowActions::every_main_window_key_is_in_the_key_table()
{
    TActionsFixture f;
    QCOMPARE(UnlistedShortcuts(WindowActions(f.Main.get()), MainWindowKeys()), QStringList());
}

// The check itself: a row that expects a dialog or a statement's result fails when an error box
// or an Oracle error stands in for it, and passes when it names that error by its text.
void tst_MainWindowActions::an_error_fails_a_row_that_does_not_name_it_data()
{
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QList<TExpect>>("effects");
    QTest::addColumn<bool>("holds");
    QTest::newRow("critical box for a dialog")
        << "critical box" << QList<TExpect>{Shows("frmLogin")} << false;
    QTest::newRow("warning box for a dialog")
        << "warning box" << QList<TExpect>{Shows("frmLogin")} << false;
    QTest::newRow("error dialog for a dialog")
        << "error dialog" << QList<TExpect>{Shows("frmLogin")} << false;
    QTest::newRow("error dialog named by its object")
        << "error dialog" << QList<TExpect>{Shows("frmErrorMessage")} << false;
    QTest::newRow("raised error for a dialog")
        << "raised error" << QList<TExpect>{Shows("frmLogin")} << false;
    QTest::newRow("critical box for nothing")
        << "critical box" << QList<TExpect>{Nothing("a test")} << false;
    QTest::newRow("critical box named by its text")
        << "critical box" << QList<TExpect>{ErrorSays("Access denied")} << true;
    QTest::newRow("error dialog named by its text")
        << "error dialog" << QList<TExpect>{ErrorSays("ORA-00942")} << true;
    QTest::newRow("raised error named by its text")
        << "raised error" << QList<TExpect>{ErrorSays("ORA-00942")} << true;
    QTest::newRow("the dialog itself") << "login" << QList<TExpect>{Shows("frmLogin")} << true;
    QTest::newRow("another dialog") << "login" << QList<TExpect>{Shows("frmAbout")} << false;
}

void tst_MainWindowActions::an_error_fails_a_row_that_does_not_name_it()
{
    QFETCH(QString, shown);
    QFETCH(QList<TExpect>, effects);
    QFETCH(bool, holds);
    TActionsFixture f;
    QAction *action = ShowingAction(f.Main.get(), shown);
    const QString fault = CheckActionEffects(f, action, effects, 300);
    QVERIFY2(fault.isEmpty() == holds,
             qPrintable(fault.isEmpty() ? QStringLiteral("held") : fault));
}

BRENVO_TEST(tst_MainWindowActions)
#include "tst_MainWindowActions.moc"

void tst_MainWindowActions::settings_ok_reaches_the_open_editor_and_writes_the_configuration()
{
    TActionsFixture f;
    RegisterSettingsPage(QStringLiteral("TfreSettingsStandardEditor"),
                         [](QWidget *owner) { return new TEditorFontTestPage(owner); });
    auto *text = f.Editor->findChild<QsciScintilla *>();
    QVERIFY(text);
    auto *styler = qobject_cast<TAdvOracleSQLMemoStyler *>(text->lexer());
    QVERIFY(styler);
    QVERIFY(styler->BaseFont().pointSize() != 19);
    {
        TConfigManager stored;
        QVERIFY(stored.StandardEditor()->EditFontSize != 19);
    }
    QStringList shown;
    TDialogManager::SetModalHook([&shown](QDialog *dialog) {
        shown << dialog->objectName();
        if (dialog->objectName() == QLatin1String("frmSettings")) {
            QTimer::singleShot(0, dialog, &QDialog::accept);
        } else {
            QTimer::singleShot(0, dialog, &QDialog::reject);
        }
    });
    f.Main->acEditSettings->trigger();
    TDialogManager::SetModalHook({});
    QCOMPARE(shown, QStringList{"frmSettings"});
    // The open editor took the new font at once, and the configuration is on disk.
    QCOMPARE(styler->BaseFont().pointSize(), 19);
    TConfigManager stored;
    QCOMPARE(stored.StandardEditor()->EditFontSize, 19);
    // Cancel changes nothing.
    ConfigManager->StandardEditor()->EditFontSize = 12;
    TDialogManager::SetModalHook(
        [](QDialog *dialog) { QTimer::singleShot(0, dialog, &QDialog::reject); });
    f.Main->acEditSettings->trigger();
    TDialogManager::SetModalHook({});
    QCOMPARE(ConfigManager->StandardEditor()->EditFontSize, 12);
    QCOMPARE(styler->BaseFont().pointSize(), 19);
    RegisterSettingsPage(QStringLiteral("TfreSettingsStandardEditor"), {});
}
