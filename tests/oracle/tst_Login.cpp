#include "OracleManagerTestUtil.h"
#include "TestRegistry.h"

#include "core/ColorSelect.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "core/StateJournal.h"
#include "core/XMLSettingsLoader.h"
#include "dac/OraDriver.h"
#include "oracle/ConnectionDefinitions.h"
#include "oracle/ConnectionHistory.h"
#include "oracle/Login.h"
#include "oracle/ConnectionActions.h"
#include "platform/TypedSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDomDocument>
#include <QFile>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace
{

// Records what the dialogs would have shown and answers questions with a fixed button.
class TLoginTestDialogs : public TDialogManagerSeam
{
public:
    void ShowMessage(QWidget *, const QString &text) override { Messages.append(text); }
    QMessageBox::StandardButton Confirm(QWidget *, const QString &text,
                                        QMessageBox::StandardButtons) override
    {
        Questions.append(text);
        return Answer;
    }
    void ShowError(QWidget *, const QString &text) override { Errors.append(text); }

    static void Reset()
    {
        Messages.clear();
        Questions.clear();
        Errors.clear();
        Answer = QMessageBox::Yes;
    }
    static inline QStringList Messages;
    static inline QStringList Questions;
    static inline QStringList Errors;
    static inline QMessageBox::StandardButton Answer = QMessageBox::Yes;
};

// A tool that only records the connections it was opened for.
class TLoginProbeModule : public TBrenvoModule
{
public:
    void OpenModule(TConnID connID) override { Opened.append(connID); }
    QString GetModuleName() const override { return QStringLiteral("Login probe"); }
    QString ClassName() const override { return QStringLiteral("TModuleLoginProbe"); }
    static inline QList<TConnID> Opened;
};

QString LoginTestHistoryFile()
{
    return GetSettingsFileName(QString::fromLatin1(TdtmConnectionHistory::FileName), true);
}

QByteArray LoginTestRead(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void LoginTestWrite(const QString &name, const QByteArray &content)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void LoginTestRemoveWithBackups(const QString &name)
{
    QFile::remove(name);
    for (int i = 0; i < 10; ++i) {
        QFile::remove(name + QStringLiteral(".~") + QString::number(i));
    }
}

// Answers the next modal dialog: Fill runs on it, then it is accepted (or rejected).
void LoginTestAnswerModal(std::function<void(QDialog *)> fill, bool accept = true)
{
    TDialogManager::SetModalHook([fill, accept](QDialog *dialog) {
        QTimer::singleShot(0, dialog, [dialog, fill, accept] {
            if (fill) {
                fill(dialog);
            }
            if (accept) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
    });
}

void LoginTestClickHeader(QTreeView *view, int section)
{
    QHeaderView *header = view->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(section) + 10, header->height() / 2));
}

// The open project as the login sees it: what it opens and what it adds.
class TLoginTestProjects : public TProjectManagerSeam
{
public:
    bool OpenConnectionProject(const QString &FileName) override
    {
        Opened.append(FileName);
        return true;
    }
    bool HasConnectionFolder() override { return HasFolder; }
    void AddConnectionToConnectionFolder(const TProjectConnectionData &Connection) override
    {
        Added.append(Connection);
    }
    bool HasFolder = false;
    QStringList Opened;
    QList<TProjectConnectionData> Added;
};

// Installs Projects as the program's project manager for the life of one test.
struct TLoginTestProjectsInstalled {
    explicit TLoginTestProjectsInstalled(TLoginTestProjects &Projects) : FSaved(dtmProjectManager)
    {
        dtmProjectManager = &Projects;
    }
    ~TLoginTestProjectsInstalled() { dtmProjectManager = FSaved; }
    TProjectManagerSeam *FSaved;
};

} // namespace

class tst_Login : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        ModuleManager()->RegisterModule(std::make_unique<TLoginProbeModule>());
    }
    void init()
    {
        QSettings::setPath(BrenvoSettingsFormat(), QSettings::UserScope, FSettingsDir.path());
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, FSettingsDir.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FSettingsDir.path());
        CreateConfigStore();
        *GeneralConfig()->DefaultWindows = QStringList{QStringLiteral("TModuleLoginProbe=True")};
        LoginTestRemoveWithBackups(LoginTestHistoryFile());
        LoginTestRemoveWithBackups(GetSettingsFileName(
            QString::fromLatin1(TdtmConnectionManager::FileName), true));

        FDb = std::make_unique<TManagerTestDatabase>();
        FManager = NewTestOracleManager();
        OracleManager = FManager.get();
        TLoginTestDialogs::Reset();
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TLoginTestDialogs>(); });
        FreeDialogManager();
        FJournal = std::make_unique<TdtmBrenvoState>();
        dtmBrenvoState = FJournal.get();
        FWorkArea = std::make_unique<QWidget>();
        FTitle = std::make_unique<QLabel>();
        FPanels = std::make_unique<TModulePanelManager>(FWorkArea.get(), FTitle.get());
        ModulePanelManager = FPanels.get();
        TLoginProbeModule::Opened.clear();
    }
    void cleanup()
    {
        TDialogManager::SetModalHook({});
        SetConnectionManagerDialogHandler({});
        ModulePanelManager = nullptr;
        FPanels.reset();
        FTitle.reset();
        FWorkArea.reset();
        dtmBrenvoState = nullptr;
        FJournal.reset();
        OracleManager = nullptr;
        SetQueryFactoryConnectionInfo(nullptr);
        FManager.reset();
        FDb.reset();
        TSeam<TDialogManagerSeam>::SetFactory({});
        FreeDialogManager();
        FreeConfigStore();
    }

    void successful_login_records_history_journal_and_default_windows()
    {
        {
            TfrmLogin login;
            login.show();
            QCOMPARE(login.vstConnections->model()->rowCount(), 0);
            QVERIFY(login.windowTitle().startsWith(QStringLiteral("Brenvo connect, version ")));
            Fill(login, FDb->Path(), QStringLiteral("demo"), QStringLiteral("demo"));
            // Typed letters turn into upper case.
            QCOMPARE(login.edtUserName->text(), QStringLiteral("DEMO"));
            login.edtDescription->setText(QStringLiteral("First try"));
            login.btnOk->click();
            QCOMPARE(TLoginTestDialogs::Errors, QStringList());
            QCOMPARE(login.result(), int(QDialog::Accepted));
            QVERIFY(!login.isVisible());
            QVERIFY(login.FConnID > 0);
            QCOMPARE(FManager->GetUserName(login.FConnID), QStringLiteral("DEMO"));

            TdtmConnectionHistory *history = login.ConnectionHistory();
            QCOMPARE(history->Count(), 1);
            const THistoricConnection *entry = history->GetItem(0);
            QCOMPARE(entry->FUserName, QStringLiteral("DEMO"));
            QCOMPARE(entry->FDatabase, FDb->Path());
            QCOMPARE(entry->FPassword, QStringLiteral("demo"));
            QCOMPARE(entry->FDescription, QStringLiteral("First try"));

            login.CreateDefaultPanels();
            QCOMPARE(TLoginProbeModule::Opened, QList<TConnID>{login.FConnID});

            QCOMPARE(FJournal->ActiveConnections().size(), size_t(1));
            QCOMPARE(FJournal->ActiveConnections()[0]->FConnID, login.FConnID);
            QCOMPARE(FJournal->ActiveConnections()[0]->FUsername, QStringLiteral("DEMO"));
            // The connect string, not the user@server descriptor.
            QCOMPARE(FJournal->ActiveConnections()[0]->FDatabase, FDb->Path());
        }
        const QString journalFile =
            GetSettingsFileName(QString::fromLatin1(TdtmBrenvoState::FileName), true);
        QDomDocument journal;
        QVERIFY(journal.setContent(LoginTestRead(journalFile)));
        QCOMPARE(journal.documentElement().elementsByTagName(QStringLiteral("connection")).size(), 1);
        // A normal close empties the journal to its root.
        FJournal->ClearMemory();
        QVERIFY(journal.setContent(LoginTestRead(journalFile)));
        QCOMPARE(journal.documentElement().tagName(), QStringLiteral("state"));
        QVERIFY(journal.documentElement().firstChild().isNull());

        // The next dialog offers the saved login; the same login again keeps one entry.
        TfrmLogin again;
        again.show();
        QCOMPARE(again.cbbDatabase->currentText(), FDb->Path());
        QCOMPARE(again.edtUserName->text(), QStringLiteral("DEMO"));
        QCOMPARE(again.edtPassword->text(), QStringLiteral("demo"));
        QCOMPARE(again.edtDescription->text(), QStringLiteral("First try"));
        again.btnOk->click();
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(again.ConnectionHistory()->Count(), 1);
    }

    void a_first_start_offers_the_sandbox_and_its_demo_account()
    {
        // The sandbox of this test class's own data folder, made by the login.
        TfrmLogin login;
        login.show();
        QCOMPARE(login.vstConnections->model()->rowCount(), 0);
        QCOMPARE(login.cbbDatabase->currentText(), QStringLiteral("SANDBOX"));
        QCOMPARE(login.edtUserName->text(), QStringLiteral("DEMO"));
        QVERIFY(login.edtPassword->text().isEmpty());
        QVERIFY(!login.chkDirect->isChecked());
        QCOMPARE(login.focusWidget(), login.edtPassword);
        // The password as the README gives it, typed; OK is all that is left.
        QTest::keyClicks(login.edtPassword, QStringLiteral("demo"));
        login.btnOk->click();
        QCOMPARE(TLoginTestDialogs::Errors, QStringList());
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(FManager->GetUserName(login.FConnID), QStringLiteral("DEMO"));
        QCOMPARE(login.ConnectionHistory()->GetItem(0)->FDatabase, QStringLiteral("SANDBOX"));

        // From then on the history decides what is shown.
        SeedHistory();
        TfrmLogin later;
        later.show();
        QCOMPARE(later.cbbDatabase->currentText(), QStringLiteral("BETA"));
    }

    void wrong_password_shows_the_oracle_error_and_keeps_the_dialog_open()
    {
        TfrmLogin login;
        login.show();
        Fill(login, FDb->Path(), QStringLiteral("demo"), QStringLiteral("wrong"));
        login.btnOk->click();
        QCOMPARE(TLoginTestDialogs::Errors.size(), 1);
        QVERIFY2(TLoginTestDialogs::Errors[0].startsWith(QStringLiteral("ORA-01017")),
                 qPrintable(TLoginTestDialogs::Errors[0]));
        QVERIFY(login.isVisible());
        QCOMPARE(login.FConnID, NoConnection);
        QCOMPARE(login.ConnectionHistory()->Count(), 0);
        QCOMPARE(login.edtPassword->text(), QStringLiteral("wrong"));
        QCOMPARE(FManager->ConnectionCount(), 0);
        QVERIFY(FJournal->ActiveConnections().empty());
    }

    void connect_as_list_and_a_sysdba_login()
    {
        TfrmLogin login;
        login.show();
        QStringList items;
        for (int i = 0; i < login.cbbConnectAs->count(); ++i) {
            items.append(login.cbbConnectAs->itemText(i));
        }
        QCOMPARE(items, (QStringList{"Normal", "SYSDBA", "SYSOPER", "SYSASM", "SYSBACKUP",
                                     "SYSDG", "SYSKM"}));
        QCOMPARE(login.cbbConnectAs->currentIndex(), 0);

        // DEMO has no SYSDBA privilege.
        Fill(login, FDb->Path(), QStringLiteral("demo"), QStringLiteral("demo"));
        login.cbbConnectAs->setCurrentIndex(int(ocaSysDBA));
        login.btnOk->click();
        QVERIFY(login.isVisible());
        QCOMPARE(TLoginTestDialogs::Errors.size(), 1);
        QVERIFY(TLoginTestDialogs::Errors[0].startsWith(QStringLiteral("ORA-01031")));

        login.edtUserName->setText(QStringLiteral("SYS"));
        login.edtPassword->setText(QStringLiteral("change_on_install"));
        login.cbbConnectAs->setCurrentIndex(int(ocaSysDBA));
        login.btnOk->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(login.ConnectionHistory()->GetItem(0)->FConnectAs, ocaSysDBA);
        QCOMPARE(FJournal->ActiveConnections()[0]->FConnectAs, ocaSysDBA);
    }

    void list_shows_newest_first_and_filters()
    {
        SeedHistory();
        TfrmLogin login;
        login.show();
        QCOMPARE(Names(login), (QStringList{"BETA", "gamma", "alpha_db"}));
        // The newest login is chosen and shown, with its connect-as mode.
        QCOMPARE(login.SelectedConnections().size(), 1);
        QCOMPARE(login.cbbDatabase->currentText(), QStringLiteral("BETA"));
        QCOMPARE(login.cbbConnectAs->currentText(), QStringLiteral("SYSOPER"));
        const QModelIndex first = login.vstConnections->model()->index(0, 2);
        QCOMPARE(first.data().toString(), QStringLiteral("2024/03/01, 08:05:09"));
        QCOMPARE(login.vstConnections->model()->index(0, 3).data().toString(),
                 QStringLiteral("SYSOPER"));
        QCOMPARE(login.vstConnections->model()->index(0, 0).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("the beta"));

        QTest::keyClicks(login.edtFilterDatabaseName, QStringLiteral("ALPHA"));
        QCOMPARE(Names(login), QStringList{"alpha_db"});
        login.btnClearFilterDatabaseName->click();
        QVERIFY(login.edtFilterDatabaseName->text().isEmpty());
        QCOMPARE(Names(login).size(), 3);
        QTest::keyClicks(login.edtFilterUserName, QStringLiteral("Alpha"));
        QCOMPARE(Names(login), QStringList{"gamma"});
        QTest::keyClicks(login.edtFilterDatabaseName, QStringLiteral("x"));
        QVERIFY(Names(login).isEmpty());
        login.btnClearFilterUserName->click();
        login.btnClearFilterDatabaseName->click();
        QCOMPARE(Names(login).size(), 3);
    }

    void header_clicks_sort_the_list()
    {
        SeedHistory();
        TfrmLogin login;
        login.show();
        QVERIFY(QTest::qWaitForWindowExposed(&login));
        // Another column keeps the direction (descending).
        LoginTestClickHeader(login.vstConnections, TLoginHistoryModel::lcDatabase);
        QCOMPARE(Names(login), (QStringList{"gamma", "BETA", "alpha_db"}));
        // The same column again turns it.
        LoginTestClickHeader(login.vstConnections, TLoginHistoryModel::lcDatabase);
        QCOMPARE(Names(login), (QStringList{"alpha_db", "BETA", "gamma"}));
        // User names ignore letter case: Alpha_user, hr, SCOTT.
        LoginTestClickHeader(login.vstConnections, TLoginHistoryModel::lcUserName);
        QCOMPARE(Names(login), (QStringList{"gamma", "BETA", "alpha_db"}));
        // "As" orders by database name.
        LoginTestClickHeader(login.vstConnections, TLoginHistoryModel::lcConnectAs);
        QCOMPARE(Names(login), (QStringList{"alpha_db", "BETA", "gamma"}));
        // "Last connect" starts descending.
        LoginTestClickHeader(login.vstConnections, TLoginHistoryModel::lcLastConnect);
        QCOMPARE(Names(login), (QStringList{"BETA", "gamma", "alpha_db"}));
    }

    void replace_mode_hides_project_file_and_open_new_modules_data()
    {
        QTest::addColumn<bool>("Replace");
        QTest::newRow("new") << false;
        QTest::newRow("replace") << true;
    }
    void replace_mode_hides_project_file_and_open_new_modules()
    {
        QFETCH(bool, Replace);
        TfrmLogin login;
        login.FConnectMode = Replace ? TfrmLogin::cmeReplace : TfrmLogin::cmeNew;
        login.show();
        for (QWidget *w : {static_cast<QWidget *>(login.chkCreateDefaultPanels),
                           static_cast<QWidget *>(login.lblCreateDefaultPanels),
                           static_cast<QWidget *>(login.lblProjectFile),
                           static_cast<QWidget *>(login.edtProjectFile),
                           static_cast<QWidget *>(login.sbnProjectFile)}) {
            QCOMPARE(w->isVisible(), !Replace);
        }
        QVERIFY(login.cbbDatabase->isVisible());
        QVERIFY(login.chkCreateDefaultPanels->isEnabled());
    }

    void no_default_window_disables_open_new_modules()
    {
        *GeneralConfig()->DefaultWindows = QStringList{QStringLiteral("TModuleLoginProbe=false")};
        TfrmLogin login;
        login.show();
        QVERIFY(!login.chkCreateDefaultPanels->isEnabled());
        QVERIFY(!login.chkCreateDefaultPanels->isChecked());
        Fill(login, FDb->Path(), QStringLiteral("demo"), QStringLiteral("demo"));
        login.btnOk->click();
        login.CreateDefaultPanels();
        QVERIFY(TLoginProbeModule::Opened.isEmpty());
    }

    void a_history_that_fails_part_way_is_kept_until_changed()
    {
        const QByteArray content =
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<connections Version=\"1\">"
            "<connection Database=\"KEPT\" UserName=\"A\" When=\"45000\"/>"
            "<bogus/><connection Database=\"LOST\" UserName=\"B\"/></connections>\n";
        const QString file = LoginTestHistoryFile();
        LoginTestWrite(file, content);
        {
            TfrmLogin login;
            QCOMPARE(TLoginTestDialogs::Errors.size(), 1);
            QCOMPARE(TLoginTestDialogs::Errors[0],
                     QStringLiteral("Error when loading connection history:\n"
                                    "Invalid node name, \"connection\" expected!"));
            login.show();
            QCOMPARE(Names(login), QStringList{"KEPT"});
            login.btnCancel->click();
        }
        QCOMPARE(LoginTestRead(file), content);
        QVERIFY(!QFile::exists(file + QStringLiteral(".~0")));

        // Once the user changes the list the file is written, and the backup keeps the old one.
        TLoginTestDialogs::Reset();
        {
            TfrmLogin login;
            login.show();
            login.vstConnections->setFocus();
            QTest::keyClick(login.vstConnections, Qt::Key_Delete);
            QVERIFY(Names(login).isEmpty());
            QVERIFY(TLoginTestDialogs::Questions.isEmpty());
            login.btnCancel->click();
        }
        QCOMPARE(LoginTestRead(file + QStringLiteral(".~0")), content);
        TdtmConnectionHistory reread;
        reread.LoadFromFile(file);
        QCOMPARE(reread.Count(), 0);
    }

    void changing_the_login_clears_project_file_and_colour()
    {
        OracleConfig()->ClearConnectionColorOnChange = false;
        SeedHistory();
        TfrmLogin login;
        login.show();
        QCOMPARE(login.fraConnectionColor->SelectionColor(), clRed);
        QCOMPARE(login.edtProjectFile->text(), QStringLiteral("/p/beta.bpx"));
        QTest::keyClicks(login.edtUserName, QStringLiteral("x"));
        QVERIFY(login.edtProjectFile->text().isEmpty());
        QCOMPARE(login.fraConnectionColor->SelectionColor(), clRed);
        QTest::keyClicks(login.cbbDatabase->lineEdit(), QStringLiteral("x"));
        QCOMPARE(login.fraConnectionColor->SelectionColor(), clNone);

        OracleConfig()->ClearConnectionColorOnChange = true;
        login.SelectConnection(login.ConnectionHistory()->GetItem(1));
        QCOMPARE(login.fraConnectionColor->SelectionColor(), clRed);
        QTest::keyClicks(login.edtUserName, QStringLiteral("x"));
        QCOMPARE(login.fraConnectionColor->SelectionColor(), clNone);
    }

    void stored_passwords_show_only_after_the_management_password()
    {
        TfrmLogin login;
        login.show();
        login.edtPassword->setText(QStringLiteral("secret"));
        QTest::mousePress(login.btnShowPassword, Qt::LeftButton);
        QTest::mouseRelease(login.btnShowPassword, Qt::LeftButton);
        QCOMPARE(TLoginTestDialogs::Errors.size(), 1);
        QVERIFY(TLoginTestDialogs::Errors[0].startsWith(
            QStringLiteral("No management password has been set!")));

        OracleConfig()->Connection->ManagementPassword = QStringLiteral("Geh\u00e9im");
        LoginTestAnswerModal([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edtPassword"))
                ->setText(QStringLiteral("geh\u00e9im"));
        });
        QTest::mousePress(login.btnShowPassword, Qt::LeftButton);
        QCOMPARE(TLoginTestDialogs::Errors.last(), QStringLiteral("Invalid password!"));
        QTest::mouseRelease(login.btnShowPassword, Qt::LeftButton);
        QCOMPARE(login.edtPassword->echoMode(), QLineEdit::Password);

        LoginTestAnswerModal([](QDialog *d) {
            d->findChild<QLineEdit *>(QStringLiteral("edtPassword"))
                ->setText(QStringLiteral("Geh\u00e9im"));
        });
        QTest::mousePress(login.btnShowPassword, Qt::LeftButton);
        QTest::mouseRelease(login.btnShowPassword, Qt::LeftButton);
        TDialogManager::SetModalHook([](QDialog *) { QFAIL("asked again"); });
        QTest::mousePress(login.btnShowPassword, Qt::LeftButton);
        QCOMPARE(login.edtPassword->echoMode(), QLineEdit::Normal);
        QTest::mouseRelease(login.btnShowPassword, Qt::LeftButton);
        QCOMPARE(login.edtPassword->echoMode(), QLineEdit::Password);
        QCOMPARE(TLoginTestDialogs::Errors.size(), 2);
    }

    void popup_actions_change_the_history()
    {
        SeedHistory();
        TfrmLogin login;
        login.show();
        THistoricConnection *beta = login.ConnectionHistory()->GetItem(1);
        login.SelectConnection(beta);
        QVERIFY(login.acClearConnectionColor->isEnabled());
        QVERIFY(!login.acAddToProject->isEnabled());

        TLoginTestDialogs::Answer = QMessageBox::No;
        login.acClearConnectionColor->trigger();
        QCOMPARE(beta->FColor, clRed);
        TLoginTestDialogs::Answer = QMessageBox::Yes;
        login.acClearConnectionColor->trigger();
        QCOMPARE(TLoginTestDialogs::Questions.last(),
                 QStringLiteral("Do you want to clear the color for this connection?"));
        QCOMPARE(beta->FColor, clNone);

        // An empty name adds nothing.
        LoginTestAnswerModal([](QDialog *d) { static_cast<QInputDialog *>(d)->setTextValue(QStringLiteral("  ")); });
        login.acAddToConnectionManager->trigger();
        QCOMPARE(TLoginTestDialogs::Errors.last(),
                 QStringLiteral("You must specify a name for the connection"));
        LoginTestAnswerModal([](QDialog *d) {
            QCOMPARE(static_cast<QInputDialog *>(d)->textValue(), QStringLiteral("the beta"));
            static_cast<QInputDialog *>(d)->setTextValue(QStringLiteral("Beta server"));
        });
        login.acAddToConnectionManager->trigger();
        TdtmConnectionManager definitions;
        definitions.Load();
        QCOMPARE(definitions.RootFolder()->Connections.size(), size_t(1));
        const TConnectionDefinition *definition = definitions.RootFolder()->Connections[0].get();
        QCOMPARE(definition->Description, QStringLiteral("Beta server"));
        QCOMPARE(definition->UserName, QStringLiteral("hr"));
        QCOMPARE(definition->Password, QStringLiteral("p\u00e4ss \u20ac"));
        QCOMPARE(definition->ConnectAs, ocaSysOper);

        login.acRemoveConnection->trigger();
        QCOMPARE(Names(login), (QStringList{"gamma", "alpha_db"}));
        QVERIFY(login.CurrentConnection() == nullptr);
        login.btnCancel->click();
        TdtmConnectionHistory reread;
        reread.Load();
        QCOMPARE(reread.Count(), 2);
    }

    void a_login_opens_the_project_its_entry_names()
    {
        TLoginTestProjects projects;
        TLoginTestProjectsInstalled installed(projects);
        TfrmLogin login;
        login.show();
        Fill(login, FDb->Path(), QStringLiteral("demo"), QStringLiteral("wrong"));
        login.edtProjectFile->setText(QStringLiteral(" /work/sales.bpx "));
        login.btnOk->click();
        QVERIFY(login.isVisible()); // refused: nothing opens
        QCOMPARE(projects.Opened, QStringList());
        login.edtPassword->setText(QStringLiteral("demo"));
        login.btnOk->click();
        QCOMPARE(login.result(), int(QDialog::Accepted));
        QCOMPARE(projects.Opened, QStringList({"/work/sales.bpx"}));

        // An entry without a project file opens none.
        TfrmLogin plain;
        plain.show();
        Fill(plain, FDb->Path(), QStringLiteral("demo"), QStringLiteral("demo"));
        plain.edtProjectFile->clear();
        plain.btnOk->click();
        QCOMPARE(plain.result(), int(QDialog::Accepted));
        QCOMPARE(projects.Opened.size(), 1);
    }

    void add_to_project_puts_the_entry_into_the_connection_folder()
    {
        SeedHistory();
        OracleConfig()->RememberPasswords = true;
        TLoginTestProjects projects;
        TLoginTestProjectsInstalled installed(projects);
        TfrmLogin login;
        login.show();
        THistoricConnection *beta = login.ConnectionHistory()->GetItem(1);
        login.SelectConnection(beta);
        QVERIFY(!login.acAddToProject->isEnabled()); // no folder takes connections
        projects.HasFolder = true;
        login.SelectConnection(login.ConnectionHistory()->GetItem(0));
        login.SelectConnection(beta);
        QVERIFY(login.acAddToProject->isEnabled());

        LoginTestAnswerModal(
            [](QDialog *d) { static_cast<QInputDialog *>(d)->setTextValue(QStringLiteral(" ")); });
        login.acAddToProject->trigger();
        QCOMPARE(TLoginTestDialogs::Errors.last(),
                 QStringLiteral("You must specify a name for the connection"));
        QVERIFY(projects.Added.isEmpty());

        LoginTestAnswerModal([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("Add to current project"));
            QCOMPARE(static_cast<QInputDialog *>(d)->textValue(), QStringLiteral("the beta"));
            static_cast<QInputDialog *>(d)->setTextValue(QStringLiteral("Beta server"));
        });
        login.acAddToProject->trigger();
        QCOMPARE(projects.Added.size(), 1);
        const TProjectConnectionData &added = projects.Added.first();
        QCOMPARE(added.Description, QStringLiteral("Beta server"));
        QCOMPARE(added.UserName, beta->FUserName);
        QCOMPARE(added.DatabaseName, QStringLiteral("BETA"));
        QCOMPARE(added.Password, beta->FPassword);
        QCOMPARE(added.ConnectAs, int(ocaSysOper));
        QCOMPARE(added.Color, clRed);
        QVERIFY(added.RememberPassword);
    }

    void connection_manager_link_goes_through_the_handler()
    {
        TfrmLogin login;
        login.show();
        login.lblConnectionManagerClick();
        QCOMPARE(TLoginTestDialogs::Messages.size(), 1);
        QVERIFY(login.isVisible());

        bool connected = false;
        bool hiddenMeanwhile = false;
        SetConnectionManagerDialogHandler([&](QWidget *parent) {
            hiddenMeanwhile = parent == &login && !login.isVisible();
            return connected;
        });
        login.lblConnectionManagerClick();
        QVERIFY(hiddenMeanwhile);
        QVERIFY(login.isVisible());
        connected = true;
        login.lblConnectionManagerClick();
        QVERIFY(!login.isVisible());
        QCOMPARE(login.result(), int(QDialog::Rejected));
    }

    void new_connection_action_opens_the_login_and_the_default_windows()
    {
        TdtmConnections actions;
        QTimer::singleShot(0, this, [this] {
            auto *login = qobject_cast<TfrmLogin *>(QApplication::activeModalWidget());
            QVERIFY(login);
            QCOMPARE(login->MultiSelect(), true);
            Fill(*login, FDb->Path(), QStringLiteral("demo"), QStringLiteral("demo"));
            login->btnOk->click();
        });
        actions.NewConnection();
        QCOMPARE(FManager->ConnectionCount(), 1);
        QCOMPARE(TLoginProbeModule::Opened, QList<TConnID>{FManager->FirstConnection()});
    }

private:
    static void Fill(TfrmLogin &login, const QString &database, const QString &user,
                     const QString &password)
    {
        login.cbbDatabase->setEditText(database);
        login.edtUserName->clear();
        QTest::keyClicks(login.edtUserName, user);
        login.edtPassword->setText(password);
    }
    static QStringList Names(const TfrmLogin &login)
    {
        QStringList names;
        for (const THistoricConnection *entry : login.VisibleConnections()) {
            names.append(entry->FDatabase);
        }
        return names;
    }
    static void SeedHistory()
    {
        TdtmConnectionHistory store;
        THistoricConnection *a = store.Add();
        a->FDatabase = QStringLiteral("alpha_db");
        a->FUserName = QStringLiteral("SCOTT");
        a->FWhen = QDateTime(QDate(2024, 1, 1), QTime(12, 0));
        THistoricConnection *b = store.Add();
        b->FDatabase = QStringLiteral("BETA");
        b->FUserName = QStringLiteral("hr");
        b->FDescription = QStringLiteral("the beta");
        b->FPassword = QStringLiteral("p\u00e4ss \u20ac");
        b->FConnectAs = ocaSysOper;
        b->FColor = clRed;
        b->FProjectFile = QStringLiteral("/p/beta.bpx");
        b->FWhen = QDateTime(QDate(2024, 3, 1), QTime(8, 5, 9));
        THistoricConnection *c = store.Add();
        c->FDatabase = QStringLiteral("gamma");
        c->FUserName = QStringLiteral("Alpha_user");
        c->FWhen = QDateTime(QDate(2024, 2, 1), QTime(12, 0));
        store.Save();
    }

    QTemporaryDir FSettingsDir;
    std::unique_ptr<TManagerTestDatabase> FDb;
    std::unique_ptr<TOracleManager> FManager;
    std::unique_ptr<TdtmBrenvoState> FJournal;
    std::unique_ptr<QWidget> FWorkArea;
    std::unique_ptr<QLabel> FTitle;
    std::unique_ptr<TModulePanelManager> FPanels;
};

BRENVO_TEST(tst_Login)
#include "tst_Login.moc"
