#include "TestRegistry.h"

#include "../oracle/OracleManagerTestUtil.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/UnbuiltActions.h"
#include "dac/OraDriver.h"
#include "editors/EditorServices.h"
#include "editors/ParameterManager.h"
#include "editors/SqlEditFrame.h"
#include "editors/SqlEditorWindow.h"
#include "oracle/BrenvoDataset.h"
#include "oracle/ConnectionActions.h"
#include "results/GridNavigator.h"

#include <Qsci/qsciscintilla.h>

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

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
// second SQL editor window on the same connection.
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
        FreeEditorServices();
        Main = std::make_unique<TfrmMain>();
        GeneralConfig()->ConnectionStartType = cstNone;
        Manager = TOracleManager::Instance();
        Manager->SetWaitWindowDelay(600000);
        Main->show();
        QApplication::setActiveWindow(Main.get());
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
        TBrenvoModule *module = ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"));
        module->OpenModule(ConnID);
        Second = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->ActivePanel());
        ModulePanelManager->ActivatePanel(Editor);
        Text()->setText(QStringLiteral("select empno, eName\n  from wemp\n order by empno"));
        Text()->setFocus();
        Editor->acRun->trigger();
        QTRY_COMPARE(Frame()->bgData->Model()->rowCount(), 3);
        Text()->setSelection(0, 14, 0, 19);
        Text()->setFocus();
        Editor->UpdateActions();
        QApplication::clipboard()->setText(QStringLiteral("-- pasted"));
    }
    ~TActionsFixture()
    {
        Answerer.Custom = nullptr;
        if (Main && Main->isVisible()) {
            for (TConnID id : Manager->Connections()) {
                (void)id;
            }
        }
        Main.reset();
        FreeOracleManager();
        FreeEditorServices();
    }
    TfreSQLEdit *Frame() const { return Editor ? Editor->CurrentSQLEdit() : nullptr; }
    QsciScintilla *Text() const { return Frame()->Editor(); }

    TManagerTestDatabase Db;
    TDialogAnswerer Answerer;
    std::unique_ptr<TfrmMain> Main;
    TOracleManager *Manager = nullptr;
    TConnID ConnID = NoConnection;
    QPointer<TfrePanelSQLEditor> Editor;
    QPointer<TfrePanelSQLEditor> Second;
};

bool WindowActionsSkipped(const QAction *action)
{
    return action->isSeparator() || action->objectName().startsWith(QLatin1String("_q_"));
}

// The actions a user can reach in Owner: its own and those of its frames, menus and tool bars.
// Module windows inside the main window are left to their own list.
QList<QAction *> WindowActions(QWidget *Owner, bool SkipModuleWindows)
{
    QList<QAction *> result;
    for (QAction *action : Owner->findChildren<QAction *>()) {
        if (WindowActionsSkipped(action)) {
            continue;
        }
        if (SkipModuleWindows) {
            bool inModule = false;
            for (QObject *o = action->parent(); o && o != Owner; o = o->parent()) {
                inModule = inModule || qobject_cast<TfreBasicModulePanel *>(o) != nullptr;
            }
            if (inModule) {
                continue;
            }
        }
        result.append(action);
    }
    return result;
}

QString WindowActionKey(const QAction *action)
{
    QString path;
    for (QObject *o = action->parent(); o; o = o->parent()) {
        if (!o->objectName().isEmpty()) {
            path = o->objectName();
            break;
        }
    }
    return path + QStringLiteral("/") +
           (action->objectName().isEmpty() ? QStringLiteral("'") + action->text() + QStringLiteral("'")
                                           : action->objectName());
}

} // namespace

class tst_WindowActions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void dump();
};

void tst_WindowActions::init()
{
    if (!TOraDrivers::EmbeddedDriver()) {
        QSKIP("no embedded driver is registered in the data access layer");
    }
}

void tst_WindowActions::dump()
{
    TActionsFixture f;
    for (QAction *a : WindowActions(f.Main.get(), true)) {
        qInfo() << "MAIN" << WindowActionKey(a) << a->text() << a->isEnabled() << a->isVisible()
                << a->shortcuts() << a->metaObject()->className();
    }
    for (QAction *a : WindowActions(f.Editor, false)) {
        qInfo() << "SQL" << WindowActionKey(a) << a->text() << a->isEnabled() << a->isVisible()
                << a->shortcuts() << a->metaObject()->className();
    }
}

BRENVO_TEST(tst_WindowActions)
#include "tst_WindowActions.moc"
