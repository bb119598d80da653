#include "TestRegistry.h"

#include "ConnectionTestUtil.h"
#include "OracleManagerTestUtil.h"

#include "core/BasicForms.h"
#include "core/FrameConfig.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanel.h"
#include "core/ModulePanelManager.h"
#include "dac/OraDriver.h"
#include "oracle/ConnectionActions.h"
#include "oracle/ConnectionDialogs.h"
#include "oracle/ConnectionManager.h"
#include "oracle/Login.h"
#include "platform/PasswordCrypt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace
{

// A module window that may refuse to close.
class TfreConnActTestPanel : public TfreBasicConnectedModulePanel
{
    Q_OBJECT
public:
    TfreConnActTestPanel(QWidget *owner, TBrenvoModule *module)
        : TfreBasicConnectedModulePanel(owner, module)
    {
    }
    bool CloseQuery() override { return !RefuseClose; }
    bool RefuseClose = false;
};

class TConnActTestModule : public TModuleNewWindow
{
public:
    QString ClassName() const override { return QStringLiteral("TConnActTestModule"); }
    QString GetModuleName() const override { return QStringLiteral("Connection test window"); }
    const TBasicModulePanelClass *GetPanelClass() const override
    {
        return PanelClassOf<TfreConnActTestPanel>();
    }
};

// Checks the chooser's entries of the given connections and presses OK.
TConnectionModalScript::TStep ConnActChoose(QList<TConnID> ids)
{
    return [ids](QDialog *dialog) {
        auto *chooser = qobject_cast<TfrmSelectSession *>(dialog);
        QVERIFY(chooser);
        for (TConnID id : ids) {
            chooser->SetSelectedConnection(id);
        }
        chooser->findChild<QPushButton *>("btnOk")->click();
    };
}

} // namespace

class tst_ConnectionActions : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FHome;
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TfrmMain> FMain;
    TOracleManager *FManager = nullptr;
    TdtmConnections *FActions = nullptr;
    TConnActTestModule FModule;
    TConnectionModalScript FScript;

    // The user name as the login dialog passes it on: in upper case.
    TConnID Demo(const QString &password = QStringLiteral("demo"))
    {
        return FManager->CreateConnection("DEMO", password, FDb->Path());
    }
    TfreConnActTestPanel *Window(TConnID id)
    {
        return static_cast<TfreConnActTestPanel *>(ModulePanelManager->CreateConnectedModulePanel(
            PanelClassOf<TfreConnActTestPanel>(), &FModule, id));
    }
    QString Count(TConnID id, const QString &where)
    {
        std::unique_ptr<TBrenvoDataset> ds(
            FManager->OpenQuery(id, nullptr, "select count(*) from emp where " + where));
        return ds->Fields(0).AsString();
    }
    void Run(QAction *action, TConnID tag = NoConnection)
    {
        if (tag != NoConnection) {
            FActions->SetActionsConnectionId(tag);
        }
        FActions->UpdateActions();
        QVERIFY2(action->isEnabled(), qPrintable(action->objectName()));
        action->trigger();
    }

private slots:
    void init()
    {
        FDir = std::make_unique<QTemporaryDir>();
        QVERIFY(FDir->isValid());
        FHome = qgetenv("HOME");
        qputenv("HOME", FDir->path().toUtf8());
        TPasswordKeyStore::Instance().SetKeyFolder(FDir->path());
        FDb = std::make_unique<TManagerTestDatabase>();
        InterfaceConfig()->SuppressedMessages->clear();
        OracleConfig()->CheckForRunningTransactions = true;
        GeneralConfig()->CreateNewWindows = cnwUnlimited;
        FScript = TConnectionModalScript();
        FScript.Install();
        TSeam<TOracleManagerSeam>::SetFactory([]() -> std::unique_ptr<TOracleManagerSeam> {
            return std::make_unique<TOracleManager>();
        });
        RegisterConnectionActions();
        FMain = std::make_unique<TfrmMain>();
        FManager = dynamic_cast<TOracleManager *>(OracleManager);
        QVERIFY(FManager);
        FManager->SetWaitWindowDelay(600000);
        FActions = dynamic_cast<TdtmConnections *>(dtmConnections);
        QVERIFY(FActions);
    }

    void cleanup()
    {
        if (FMain) {
            ModulePanelManager->CloseAllPanels();
            FMain.reset();
        }
        FreeOracleManager();
        TSeam<TOracleManagerSeam>::SetFactory({});
        TSeam<TConnectionActionsSeam>::SetFactory({});
        SetConnectionManagerDialogHandler({});
        TConnectionModalScript::Uninstall();
        InterfaceConfig()->SuppressedMessages->clear();
        GeneralConfig()->CreateNewWindows = cnwOnePerConnection;
        FDb.reset();
        TPasswordKeyStore::Instance().SetKeyFolder(QString());
        qputenv("HOME", FHome);
        FDir.reset();
    }

    void actions_are_enabled_by_the_open_connections()
    {
        FActions->UpdateActions();
        for (QAction *a :
             FActions->altConnections->Actions() + FActions->altConnection->Actions()) {
            const bool always =
                a == FActions->acnNewConnection || a == FActions->acnConnectionManager;
            QCOMPARE(a->isEnabled(), always);
        }
        QVERIFY(!FActions->ActionEnabled(caEndAllConnections));
        const TConnID first = Demo();
        FActions->UpdateActions();
        QVERIFY(FActions->acnEndThisConnection->isEnabled());
        QVERIFY(FActions->ActionEnabled(caTestConnections));
        Window(first);
        QVERIFY(!FActions->ActionEnabled(caChangeModuleConnection)); // only one connection
        Demo();
        QVERIFY(FActions->ActionEnabled(caChangeModuleConnection));
        ModulePanelManager->CloseAllPanels();
        QVERIFY(!FActions->ActionEnabled(caChangeModuleConnection)); // no connected window
    }

    void end_all_stops_at_a_window_that_refuses()
    {
        const TConnID a = Demo();
        const TConnID b = Demo();
        const TConnID c = Demo();
        Window(a);
        Window(b)->RefuseClose = true;
        Window(c);
        Run(FActions->acnEndAllConnections);
        QVERIFY(!FManager->FindSession(a));
        QVERIFY(FManager->FindSession(b));
        QVERIFY(FManager->FindSession(c));
        QCOMPARE(ModulePanelManager->PanelCount(), 2);
        // End this connection acts on the tagged connection only.
        Run(FActions->acnEndThisConnection, c);
        QVERIFY(!FManager->FindSession(c));
        QVERIFY(FManager->FindSession(b));
        // A sender that is not the action does nothing.
        FActions->acnEndThisConnectionExecute(nullptr);
        QVERIFY(FManager->FindSession(b));
    }

    void commit_question_before_the_end_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<QString>("remaining");
        QTest::newRow("commit") << int(QMessageBox::Yes) << true << "0";
        QTest::newRow("roll back") << int(QMessageBox::No) << true << "1";
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << false << "0";
    }
    void commit_question_before_the_end()
    {
        QFETCH(int, answer);
        QFETCH(bool, ended);
        QFETCH(QString, remaining);
        const TConnID busy = Demo();
        const TConnID later = Demo();
        FManager->ExecQuery(busy, nullptr, QStringLiteral("delete from emp where empno = 7190"));
        FScript.Answers << QMessageBox::StandardButton(answer);
        Run(FActions->acnEndAllConnections);
        QCOMPARE(FScript.Shown.size(), 1);
        QVERIFY(FScript.Shown.at(0).contains("has running transactions"));
        QCOMPARE(!FManager->FindSession(busy), ended);
        // Cancel stops the loop: the later connection stays too.
        QCOMPARE(!FManager->FindSession(later), ended);
        const TConnID check = ended ? Demo() : busy;
        QCOMPARE(Count(check, "empno = 7190"), remaining);
        if (!ended) {
            QVERIFY(FManager->HasRunningTransactions(busy));
        }
    }

    void end_connection_ends_the_chosen_ones()
    {
        const TConnID a = Demo();
        const TConnID b = Demo();
        const TConnID c = Demo();
        Window(a)->RefuseClose = true;
        FScript.Steps << [a, b](QDialog *dialog) {
            auto *chooser = qobject_cast<TfrmSelectSession *>(dialog);
            QVERIFY(chooser);
            QVERIFY(chooser->windowTitle().endsWith("(s)"));
            QCOMPARE(chooser->lbxSessions->count(), 3);
            ConnActChoose({a, b})(dialog);
        };
        Run(FActions->acnEndConnection);
        // The refusing window keeps its connection; the other chosen one still ends.
        QVERIFY(FManager->FindSession(a));
        QVERIFY(!FManager->FindSession(b));
        QVERIFY(FManager->FindSession(c));
    }

    void reconnect_all_visits_each_connection_once()
    {
        QList<TConnID> ids{Demo(), Demo(), Demo()};
        QList<TConnID> reconnected;
        FManager->OnConnectionCreated = [&](TConnID id) { reconnected << id; };
        FScript.Answers << QMessageBox::No;
        Run(FActions->acnReconnectAll);
        QVERIFY(reconnected.isEmpty());
        // Yes, and stop asking.
        FScript.SuppressNext = true;
        Run(FActions->acnReconnectAll);
        QCOMPARE(FScript.Shown.size(), 2);
        QVERIFY(FScript.Shown.at(1).startsWith("Caution: This will close and reopen all current"));
        QCOMPARE(reconnected, ids);
        // The stored answer runs the next one without a question.
        reconnected.clear();
        Run(FActions->acnReconnectAll);
        QCOMPARE(FScript.Shown.size(), 2);
        QCOMPARE(reconnected, ids);
        // Reconnect acts on the tagged connection.
        reconnected.clear();
        Run(FActions->acnReconnect, ids.at(1));
        QCOMPARE(reconnected, QList<TConnID>{ids.at(1)});
        QVERIFY(
            FScript.Shown.last().startsWith("Caution: This will close and reopen the selected"));
    }

    void test_connections_restore_broken_sessions()
    {
        const TConnID a = Demo();
        const TConnID b = Demo();
        const TConnID c = Demo();
        Run(FActions->acnTestConnections);
        QCOMPARE(FScript.Shown.last(), QStringLiteral("All connections are valid"));
        for (TConnID id : {a, c}) {
            TBrenvoSession *s = FManager->FindSession(id);
            s->Call([s] { s->Disconnect(); });
        }
        Run(FActions->acnTestConnections);
        QCOMPARE(FScript.Shown.last(), QStringLiteral("2 invalid connections have been restored!"));
        for (TConnID id : {a, b, c}) {
            QVERIFY(FManager->TestConnection(id));
        }
        Run(FActions->acnTestConnection, b);
        QCOMPARE(FScript.Shown.last(), QStringLiteral("The connection is valid"));
        TBrenvoSession *s = FManager->FindSession(b);
        s->Call([s] { s->Disconnect(); });
        Run(FActions->acnTestConnection, b);
        QCOMPARE(FScript.Shown.last(), QStringLiteral("Invalid connection has been restored!"));
        QVERIFY(FManager->TestConnection(b));
    }

    void replace_moves_the_windows_to_the_new_connection()
    {
        const TConnID old = Demo();
        auto *window = Window(old);
        FScript.Answers << QMessageBox::Yes;
        FScript.Steps << [this](QDialog *dialog) {
            auto *login = qobject_cast<TfrmLogin *>(dialog);
            QVERIFY(login);
            QCOMPARE(login->FConnectMode, TfrmLogin::cmeReplace);
            login->cbbDatabase->setEditText(FDb->Path());
            login->edtUserName->setText("SYSTEM");
            login->edtPassword->setText("manager");
            login->btnOk->click();
        };
        Run(FActions->acnReplaceConnection, old);
        QVERIFY(FScript.Shown.at(0).startsWith(
            "Do you want to replace this connection with a new one?"));
        QVERIFY(FScript.Shown.at(0).contains(QStringLiteral("DEMO@"), Qt::CaseInsensitive));
        QVERIFY(!FManager->FindSession(old));
        QCOMPARE(FManager->ConnectionCount(), 1);
        const TConnID now = FManager->GetConnection(0);
        QCOMPARE(window->ConnID(), now);
        QCOMPARE(FManager->GetUserName(now).toUpper(), QStringLiteral("SYSTEM"));
        QCOMPARE(ModulePanelManager->PanelCount(), 1);
    }

    void change_password_then_log_in_with_it()
    {
        const TConnID id = Demo();
        FScript.Steps << [](QDialog *dialog) {
            auto *form = qobject_cast<TfrmChangeConnectionPassword *>(dialog);
            QVERIFY(form);
            form->edtCurrentPassword->setText("demo");
            form->edtNewPassword->setText("Fresh1");
            form->edtValidateNewPassword->setText("Fresh1");
            form->findChild<QPushButton *>("btnOk")->click();
            if (form->isVisible()) {
                form->reject();
            }
        };
        Run(FActions->acnChangePassword, id);
        QVERIFY2(!FScript.Shown.isEmpty(), "no message");
        QCOMPARE(FScript.Shown.last(), QStringLiteral("Your password has been changed"));
        // Reconnects use the new password; a new login needs it.
        FManager->ReConnect(id);
        QVERIFY(FManager->TestConnection(id));
        QVERIFY(Demo("Fresh1") > 0);
        QVERIFY_THROWS_EXCEPTION(std::exception, Demo("demo"));
    }

    void change_module_connection_switches_the_active_window()
    {
        const TConnID a = Demo();
        const TConnID b = Demo();
        auto *window = Window(a);
        FScript.Steps << [b](QDialog *dialog) {
            auto *chooser = qobject_cast<TfrmSelectSession *>(dialog);
            QVERIFY(chooser);
            QVERIFY(!chooser->FMultiSelect);
            ConnActChoose({b})(dialog);
        };
        Run(FActions->acnChangeModuleConnection);
        QCOMPARE(window->ConnID(), b);
    }

    void new_connection_and_the_manager_from_the_login()
    {
        FScript.Steps << [this](QDialog *dialog) {
            auto *login = qobject_cast<TfrmLogin *>(dialog);
            QVERIFY(login);
            QVERIFY(login->MultiSelect());
            login->cbbDatabase->setEditText(FDb->Path());
            login->edtUserName->setText("DEMO");
            login->edtPassword->setText("demo");
            login->btnOk->click();
        };
        Run(FActions->acnNewConnection);
        QCOMPARE(FManager->ConnectionCount(), 1);
        // The login dialog's link opens the connection manager.
        bool managerShown = false;
        FScript.Steps << [&managerShown](QDialog *dialog) {
            managerShown = qobject_cast<TfrmConnectionManager *>(dialog) != nullptr;
            dialog->reject();
        };
        TfrmLogin login;
        login.lblConnectionManagerClick();
        QVERIFY(managerShown);
    }
};

BRENVO_TEST(tst_ConnectionActions)
#include "tst_ConnectionActions.moc"
