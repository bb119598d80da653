#include "TestRegistry.h"

#include "WindowActionsFixture.h"

#include "workspace/ModuleTaskbar.h"
#include "workspace/QuickLaunch.h"

namespace
{

TfreQuickLaunch *QuickLaunchOf(TActionsFixture &f)
{
    return qobject_cast<TfreQuickLaunch *>(f.Main->QuickLaunch);
}

TfreModuleTaskbar *TaskbarOf(TActionsFixture &f)
{
    return qobject_cast<TfreModuleTaskbar *>(f.Main->mtbMain);
}

// The bars as a user sees them: the quick-launch buttons that show, the hidden tools and the
// taskbar's window buttons (the held-down one marked).
void AddBarProbes(TActionsFixture &f)
{
    f.ExtraProbes = [&f](QMap<QString, QVariant> &v) {
        if (!f.Main) {
            return;
        }
        if (TfreQuickLaunch *bar = QuickLaunchOf(f)) {
            QStringList shown;
            for (int i = 0; i < bar->ItemCount(); ++i) {
                if (bar->Items(i)->Button()->isVisibleTo(bar)) {
                    shown << bar->Items(i)->Key();
                }
            }
            v[QStringLiteral("quick-launch buttons")] = shown.join(u',');
        }
        v[QStringLiteral("quick-launch hidden")] =
            QStringList(*InterfaceConfig()->QuickLaunchModules).join(u',');
        if (TfreModuleTaskbar *bar = TaskbarOf(f)) {
            QStringList buttons;
            for (QToolButton *b : bar->WindowButtons()) {
                buttons << b->text() + (b->isChecked() ? QStringLiteral("*") : QString());
            }
            v[QStringLiteral("taskbar")] = buttons.join(u',');
        }
    };
}

// The actions a user reaches on the two bars, the quick-launch popup brought up to date first.
QList<QAction *> BarActions(TActionsFixture &f)
{
    emit QuickLaunchOf(f)->bpmQuickLaunch->aboutToShow();
    return WindowActions(f.Main->QuickLaunch) + WindowActions(f.Main->mtbMain);
}

// Every tool's button shows: a row that hid one has written that into the settings.
void ShowAllButtons(TActionsFixture &f)
{
    InterfaceConfig()->QuickLaunchModules->clear();
    QuickLaunchOf(f)->Repaint();
}

void SecondInFront(TActionsFixture &f)
{
    ModulePanelManager->ActivatePanel(f.Second);
}

// The window-button popup opened on the button of the window behind.
void PopupOnSecondButton(TActionsFixture &f)
{
    TfreModuleTaskbar *bar = TaskbarOf(f);
    bar->PopupForButton(bar->WindowButtons().at(1), QPoint(4, 4));
    bar->apmModule->close();
}

// What each action of the quick-launch bar and the taskbar does with the two SQL editor windows
// open, the first in front.
const QList<TActionCase> &WorkspaceBarsCases()
{
    static const QList<TActionCase> cases{
        // With one window per connection, the tool shows the connection's window.
        {"pnlTModuleSQLEditor/acnTModuleSQLEditor",
         {Becomes("window", "SQL editor 1")},
         SecondInFront},
        {"bpmQuickLaunch/mniTModuleSQLEditor",
         {Becomes("quick-launch hidden", "SQL editor"),
          Lacks("quick-launch buttons", "SQL editor")}},
        {"mtbMain/acnFileExit", {Becomes("main window shown", false)}},
        {"mtbMain/acnWindow1",
         {Nothing("the button's window is in front already; its button stays down")}},
        // The buttons of the two windows say what tells them apart: the first one's statement.
        {"mtbMain/acnWindow2",
         {Becomes("window", "SQL editor 2"),
          Becomes("taskbar", "SQL editor - select empno, eName from wemp\u2026,SQL editor*")}},
        {"mtbMain/acnShowModule", {Becomes("window", "SQL editor 2")}, PopupOnSecondButton},
        {"mtbMain/acnCloseModule",
         {Becomes("windows", 1), Becomes("taskbar", "SQL editor*")},
         PopupOnSecondButton},
        {"mniOpenConnectedModule/TModuleSQLEditor",
         {Becomes("window", "SQL editor 1")},
         SecondInFront},
        // The untitled text is not saved; the connection's windows close.
        {"mniConnection1/acnEndThisConnection",
         {Shows("Do you want to save the changes?"), Becomes("windows", 0),
          Becomes("taskbar", "")}},
        // The caution is answered No: nothing is reconnected.
        {"mniConnection1/acnReconnect",
         {Shows("Caution: This will close and reopen the selected database connection")}},
        // The question is answered No: the connection stays.
        {"mniConnection1/acnReplaceConnection",
         {Shows("Do you want to replace this connection with a new one?")}},
        {"mniConnection1/acnTestConnection", {Shows("The connection is valid")}},
        {"mniConnection1/acnChangePassword", {Shows("frmChangeConnectionPassword")}},
    };
    return cases;
}

} // namespace

class tst_WorkspaceBarsActions : public QObject
{
    Q_OBJECT
private slots:
    void init() { REQUIRE_EMBEDDED_DRIVER(); }

    void every_enabled_bar_action_has_its_effect_data()
    {
        QTest::addColumn<QString>("action");
        TActionsFixture f;
        QVERIFY(QuickLaunchOf(f) && TaskbarOf(f));
        ShowAllButtons(f);
        QStringList keys = EnabledActionKeys(BarActions(f));
        // The popup's actions come on with the popup of a window button.
        keys << QStringLiteral("mtbMain/acnShowModule") << QStringLiteral("mtbMain/acnCloseModule");
        for (const QString &key : keys) {
            QTest::newRow(qPrintable(key)) << key;
        }
    }
    void every_enabled_bar_action_has_its_effect()
    {
        QFETCH(QString, action);
        const TActionCase *expected = FindActionCase(WorkspaceBarsCases(), action);
        if (expected == nullptr) {
            QFAIL(qPrintable(QStringLiteral("%1 is enabled but the table does not say what it does")
                                 .arg(action)));
        }
        TActionsFixture f;
        ShowAllButtons(f);
        AddBarProbes(f);
        if (expected->Setup) {
            expected->Setup(f);
            QTest::qWait(20);
        }
        CHECK_ACTION_ROW(
            CheckActionEffects(f, FindActionByKey(BarActions(f), action), expected->Effects));
    }
};

BRENVO_TEST(tst_WorkspaceBarsActions)
#include "tst_WorkspaceBarsActions.moc"
