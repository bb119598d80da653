#include "FrameTestSupport.h"
#include "TestRegistry.h"

#include "browser/BrowserManager.h"
#include "core/DDEServer.h"
#include "core/FrameConfig.h"
#include "core/ImageManager.h"
#include "core/MainForm.h"
#include "core/ModulePanelManager.h"
#include "core/SystemUtils.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

namespace
{

struct TMainFormRecord {
    QStringList Events;
    int NewConnections = 0;
    int ConnectionManagers = 0;
    int JournalClears = 0;
    QList<TConnID> Forgotten;
    QList<TConnID> Dropped;
    int ProjectAsked = 0;
    bool ProjectMayClose = true;
    QMessageBox::StandardButton Answer = QMessageBox::No;
    int Questions = 0;
    bool LoginConnects = true;
};

TMainFormRecord *MainFormRecord = nullptr;

class TRecJournal : public TStateJournalSeam
{
public:
    void Clear() override { ++MainFormRecord->JournalClears; }
    void ForgetConnection(TConnID connID) override { MainFormRecord->Forgotten << connID; }
};

// The login and the connection manager each make connection 1 when LoginConnects is set.
class TRecConnections : public TConnectionActionsSeam
{
public:
    void NewConnection() override
    {
        ++MainFormRecord->NewConnections;
        MainFormRecord->Events << QStringLiteral("login");
        Connect();
    }
    void ConnectionManager() override
    {
        ++MainFormRecord->ConnectionManagers;
        MainFormRecord->Events << QStringLiteral("manager");
        Connect();
    }

private:
    static void Connect()
    {
        if (MainFormRecord->LoginConnects) {
            static_cast<TFakeOracleManager *>(OracleManager)->Connections[1] =
                QStringLiteral("DEMO@SANDBOX");
        }
    }
};

class TRecProject : public TProjectManagerSeam
{
public:
    bool CanCloseProject() override
    {
        ++MainFormRecord->ProjectAsked;
        return MainFormRecord->ProjectMayClose;
    }
};

class TRecDialogs : public TDialogManagerSeam
{
public:
    QMessageBox::StandardButton Confirm(QWidget *, const QString &,
                                        QMessageBox::StandardButtons) override
    {
        ++MainFormRecord->Questions;
        return MainFormRecord->Answer;
    }
    void ShowMessage(QWidget *, const QString &text) override
    {
        MainFormRecord->Events << QStringLiteral("message ") + text;
    }
    void ShowError(QWidget *, const QString &text) override
    {
        MainFormRecord->Events << QStringLiteral("error ") + text;
    }
};

class TRecCompletion : public TCompletionCacheSeam
{
public:
    void DropConnection(TConnID connID) override { MainFormRecord->Dropped << connID; }
};

} // namespace

class tst_MainForm : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        FFiles = std::make_unique<QTemporaryDir>();
        FSettings = std::make_unique<TTempSettings>();
        FRecord = TMainFormRecord();
        MainFormRecord = &FRecord;
        SetLifecycleHook([this](const QString &e) { FRecord.Events << e; });
        TSeam<TStateJournalSeam>::SetFactory([] { return std::make_unique<TRecJournal>(); });
        TSeam<TConnectionActionsSeam>::SetFactory(
            [] { return std::make_unique<TRecConnections>(); });
        TSeam<TProjectManagerSeam>::SetFactory([] { return std::make_unique<TRecProject>(); });
        TSeam<TOracleManagerSeam>::SetFactory([this] {
            auto fake = std::make_unique<TFakeOracleManager>();
            FOracle = fake.get();
            return fake;
        });
        TSeam<TDialogManagerSeam>::SetFactory([] { return std::make_unique<TRecDialogs>(); });
        TSeam<TCompletionCacheSeam>::SetFactory([] { return std::make_unique<TRecCompletion>(); });
        FreeDialogManager();
        FreeCompletionCache();
    }
    void cleanup()
    {
        FreeOracleManager();
        SetLifecycleHook({});
        SetFileOpenHandler(QStringLiteral(".sql"), {});
        TTypedSettings::SetWriteHook({});
        TSeam<TStateJournalSeam>::SetFactory({});
        TSeam<TConnectionActionsSeam>::SetFactory({});
        TSeam<TProjectManagerSeam>::SetFactory({});
        TSeam<TBrowserManagerSeam>::SetFactory({});
        TSeam<TOracleManagerSeam>::SetFactory({});
        TSeam<TDialogManagerSeam>::SetFactory({});
        TSeam<TCompletionCacheSeam>::SetFactory({});
        FreeDialogManager();
        FreeCompletionCache();
        MainFormRecord = nullptr;
        FSettings.reset();
        FFiles.reset();
    }

    void startup_and_shutdown_follow_the_fixed_order()
    {
        RegisterBrowserManager();
        CreateDDEServer();
        auto form = std::make_unique<TfrmMain>();
        const QStringList created = {
            "+DDEServer",        "+ConfigManager",  "+ImageManager",       "+StateJournal",
            "+ParameterManager", "+OracleManager",  "+ModulePanelManager", "+Connections",
            "+ProjectLoader",    "+ProjectManager", "+QueryFactory",       "+BrowserManager",
            "+ScriptGenerator",  "+HelpManager",    "+MainMenu",           "+SoftwareManager"};
        QCOMPARE(FRecord.Events, created);
        // Each manager is reachable through its program-wide variable; the replaced seams are
        // the instances their factories made.
        QVERIFY(ConfigManager && ImageManager && ModulePanelManager && dtmDDEServer);
        QCOMPARE(OracleManager, static_cast<TOracleManagerSeam *>(FOracle));
        QVERIFY(dynamic_cast<TRecConnections *>(dtmConnections));
        QVERIFY(dynamic_cast<TRecJournal *>(dtmBrenvoState));
        QVERIFY(dynamic_cast<TdtmBrowserManager *>(dtmBrowserManager));
        QCOMPARE(static_cast<TBrowserManagerSeam *>(BrowserManager()), dtmBrowserManager);

        QCOMPARE(IsApplicationRestartRegistered(), RestartRegistrationAvailable());
        FRecord.Events.clear();
        QVERIFY(form->close());
        QVERIFY(!IsApplicationRestartRegistered());
        QCOMPARE(FRecord.Events,
                 (QStringList{"PanelsClosed", "PositionSaved", "ConnectionsClosed"}));
        QCOMPARE(FRecord.JournalClears, 1);
        QCOMPARE(FOracle->CloseAllCount, 1);

        FRecord.Events.clear();
        form.reset();
        FreeOracleManager();
        QCOMPARE(
            FRecord.Events,
            (QStringList{"-HelpManager", "-ScriptGenerator", "-QueryFactory", "-ParameterManager",
                         "-DDEServer", "-ModulePanelManager", "-ConfigManager", "-SoftwareManager",
                         "-MainMenu", "-BrowserManager", "-ProjectManager", "-ProjectLoader",
                         "-Connections", "-StateJournal", "-ImageManager", "-OracleManager"}));
        QVERIFY(!ConfigManager && !ImageManager && !ModulePanelManager && !OracleManager);
        QVERIFY(!dtmDDEServer && !dtmConnections && !dtmBrenvoState);
    }

    void the_main_window_has_its_work_area()
    {
        TfrmMain form;
        for (const char *name : {"ammMain", "pnlMain", "pnlHeader", "nvrMain", "strVert",
                                 "pnlContainer", "pnlModuleCaption", "pnlModule", "mtbMain",
                                 "lblCaption", "lblProjectName", "imgCloseWindow"}) {
            QVERIFY2(form.findChild<QWidget *>(QString::fromLatin1(name)), name);
        }
        QCOMPARE(form.objectName(), QStringLiteral("frmMain"));
        QCOMPARE(ModulePanelManager->WorkArea(), form.findChild<QWidget *>("pnlModule"));
        QVERIFY(form.lblCaption->text().isEmpty());
        QCOMPARE(form.lblProjectName->text(), QStringLiteral("[new]"));
        QCOMPARE(form.HelpFile().section(u'/', -1), QStringLiteral("brenvo.chm"));
    }

    void an_empty_work_area_says_how_to_connect()
    {
        TfrmMain form;
        QLabel *hint = form.findChild<QLabel *>(QStringLiteral("lblNoModule"));
        QVERIFY(hint);
        QVERIFY(hint->isVisibleTo(&form));
        QVERIFY2(hint->text().contains(QStringLiteral("Connection \u203a New connection ...")),
                 qPrintable(hint->text()));
        QVERIFY(!hint->text().contains(u'\n'));
        TTestModule module(QStringLiteral("Test editor"), PanelClassOf<TfreTestConnectedPanel>());
        TfreBasicModulePanel *panel = ModulePanelManager->CreateConnectedModulePanel(
            PanelClassOf<TfreTestConnectedPanel>(), &module, 1);
        QVERIFY(!hint->isVisibleTo(&form));
        QVERIFY(ModulePanelManager->ClosePanel(panel));
        QVERIFY(hint->isVisibleTo(&form));
    }

    void first_start_geometry_is_most_of_the_screen_centred_data()
    {
        QTest::addColumn<QRect>("screen");
        QTest::addColumn<QRect>("window");
        QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QRect(160, 100, 1280, 800);
        QTest::newRow("a second screen with a panel on top")
            << QRect(1600, 32, 1280, 992) << QRect(1728, 131, 1024, 793);
        QTest::newRow("no screen") << QRect() << QRect(0, 0, 1024, 700);
    }
    void first_start_geometry_is_most_of_the_screen_centred()
    {
        QFETCH(QRect, screen);
        QFETCH(QRect, window);
        QCOMPARE(FirstStartGeometry(screen), window);
    }

    void the_main_window_opens_at_the_first_start_geometry_until_one_is_saved()
    {
        const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
        {
            TfrmMain form;
            QCOMPARE(form.geometry(), FirstStartGeometry(available));
            form.setGeometry(available.x() + 10, available.y() + 20, 500, 300);
            QVERIFY(form.close());
        }
        TfrmMain again;
        QCOMPARE(again.geometry(), QRect(available.x() + 10, available.y() + 20, 500, 300));
    }

    void a_refusing_module_window_stops_the_close_query()
    {
        TfrmMain form;
        TTestModule module(QStringLiteral("Test editor"), PanelClassOf<TfreTestConnectedPanel>());
        auto *first =
            static_cast<TfreTestConnectedPanel *>(ModulePanelManager->CreateConnectedModulePanel(
                PanelClassOf<TfreTestConnectedPanel>(), &module, 1));
        auto *second =
            static_cast<TfreTestConnectedPanel *>(ModulePanelManager->CreateConnectedModulePanel(
                PanelClassOf<TfreTestConnectedPanel>(), &module, 2));
        first->RefuseClose = true;
        QVERIFY(!form.close());
        QCOMPARE(second->CloseQueryCount, 0);
        QCOMPARE(FRecord.ProjectAsked, 0);
        QCOMPARE(FRecord.JournalClears, 0);
        QCOMPARE(ModulePanelManager->PanelCount(), 2);

        first->RefuseClose = false;
        FRecord.ProjectMayClose = false;
        QVERIFY(!form.close());
        QCOMPARE(FRecord.ProjectAsked, 1);
        QCOMPARE(FRecord.JournalClears, 0);

        FRecord.ProjectMayClose = true;
        QVERIFY(form.close());
        QCOMPARE(FRecord.JournalClears, 1);
        QCOMPARE(ModulePanelManager->PanelCount(), 0);
    }

    void first_activation_offers_the_login_then_opens_queued_files_data()
    {
        QTest::addColumn<int>("startType");
        QTest::addColumn<bool>("connects");
        QTest::addColumn<QStringList>("events");
        const QString noConnection =
            QStringLiteral("error Cannot open file \"%1\" without an active Oracle connection!");
        QTest::newRow("login history")
            << int(cstLoginHistory) << true << QStringList{"login", "open %1 in 1"};
        QTest::newRow("login cancelled")
            << int(cstLoginHistory) << false << QStringList{"login", noConnection};
        QTest::newRow("connection manager")
            << int(cstConnectionManager) << true << QStringList{"manager", "open %1 in 1"};
        QTest::newRow("none") << int(cstNone) << true << QStringList{noConnection};
    }
    void first_activation_offers_the_login_then_opens_queued_files()
    {
        QFETCH(int, startType);
        QFETCH(bool, connects);
        QFETCH(QStringList, events);
        const QString path = Touch("a.sql");
        for (QString &event : events) {
            event = event.arg(path);
        }
        FRecord.LoginConnects = connects;
        CreateDDEServer();
        ExecuteFileRequests({TSingleInstanceGuard::MakeFileOpenMacro(path)});
        SetFileOpenHandler(QStringLiteral(".sql"), [this](const QString &file, TConnID connID) {
            FRecord.Events << QStringLiteral("open %1 in %2").arg(file).arg(connID);
        });
        TfrmMain form;
        GeneralConfig()->ConnectionStartType = TConnectionStartType(startType);
        FRecord.Events.clear();
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitFor([&] { return form.windowTitle().endsWith(ProgramFileVersion()); }));
        QTRY_COMPARE(FRecord.Events, events);
        // Only the first activation continues the start-up.
        form.activateWindow();
        QTest::qWait(20);
        QCOMPARE(FRecord.Events, events);
        QCOMPARE(form.windowTitle().count(ProgramFileVersion()), 1);
        QVERIFY(form.isVisible());
        form.close();
    }

    void the_first_show_starts_the_start_up_without_an_activation()
    {
        // An X server without a window manager maps the window and never activates it.
        class TNoActivation : public QObject
        {
        public:
            bool eventFilter(QObject *, QEvent *event) override
            {
                return event->type() == QEvent::ActivationChange ||
                       event->type() == QEvent::WindowActivate;
            }
        } noActivation;
        TfrmMain form;
        form.installEventFilter(&noActivation);
        GeneralConfig()->ConnectionStartType = cstLoginHistory;
        FRecord.Events.clear();
        form.show();
        QTRY_COMPARE(FRecord.Events, QStringList{"login"});
        QVERIFY(form.windowTitle().endsWith(ProgramFileVersion()));
        // Shown again (restored, another desktop), it starts nothing more.
        form.hide();
        form.show();
        QTest::qWait(20);
        QCOMPARE(FRecord.Events, QStringList{"login"});
        QCOMPARE(form.windowTitle().count(ProgramFileVersion()), 1);
        form.close();
    }

    void a_failing_file_shows_its_error_and_the_next_still_opens()
    {
        CreateDDEServer();
        const QString b = Touch("b.sql");
        const QString broken = Touch("broken.sql");
        const QString c = Touch("c.sql");
        ExecuteFileRequests({TSingleInstanceGuard::MakeFileOpenMacro(Touch("a.txt")),
                             TSingleInstanceGuard::MakeFileOpenMacro(b)});
        SetFileOpenHandler(QStringLiteral(".sql"), [this](const QString &file, TConnID) {
            FRecord.Events << "open " + file;
        });
        TfrmMain form;
        FRecord.Events.clear();
        form.show();
        form.activateWindow();
        QTRY_COMPARE(FRecord.Events,
                     QStringList({"login", "error Unknown file extension: \".txt\"", "open " + b}));
        // Later requests go the same way, and a failure in the opener does not stop the rest.
        SetFileOpenHandler(QStringLiteral(".sql"), [this](const QString &file, TConnID) {
            if (file.contains("broken")) {
                throw std::runtime_error("Cannot read the file");
            }
            FRecord.Events << "open " + file;
        });
        FRecord.Events.clear();
        ExecuteFileRequests({TSingleInstanceGuard::MakeFileOpenMacro(broken),
                             TSingleInstanceGuard::MakeFileOpenMacro(c)});
        QCOMPARE(FRecord.Events, QStringList({"error Cannot read the file", "open " + c}));
        form.close();
    }

    void requested_files_go_by_their_extension_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("file"); // made in a temporary folder, %1 below
        QTest::addColumn<QString>("result");
        QTest::newRow("sql") << true << "a.sql"
                             << "open %1 in 1";
        QTest::newRow("any letter case") << true << "A.SqL"
                                         << "open %1 in 1";
        QTest::newRow("text") << true << "a.txt"
                              << "Unknown file extension: \".txt\"";
        QTest::newRow("no extension") << true << "sql"
                                      << "Unknown file extension: \"\"";
        QTest::newRow("diagram not built yet")
            << true << "a.bdx"
            << "Cannot open \"%1\": diagrams are not available in this version.";
        QTest::newRow("sql without connection")
            << false << "a.sql"
            << "Cannot open file \"%1\" without an active Oracle connection!";
        QTest::newRow("text without connection")
            << false << "a.txt"
            << "Cannot open file \"%1\" without an active Oracle connection!";
        // A project needs no connection; it goes to the project manager.
        QTest::newRow("project without connection") << false << "a.BPX"
                                                    << "project %1";
        QTest::newRow("missing file") << true << "-missing.sql"
                                      << "Cannot open \"%1\": the file does not exist.";
        QTest::newRow("folder") << true << "+folder.sql"
                                << "Cannot open \"%1\": it is a folder, not a file.";
    }
    void requested_files_go_by_their_extension()
    {
        QFETCH(bool, connected);
        QFETCH(QString, file);
        QFETCH(QString, result);
        QString path;
        if (file.startsWith(u'-')) {
            path = FFiles->filePath(file.mid(1));
        } else if (file.startsWith(u'+')) {
            path = FFiles->filePath(file.mid(1));
            QVERIFY(QDir().mkpath(path));
        } else {
            path = Touch(file);
        }
        TSeam<TProjectManagerSeam>::SetFactory([] {
            struct TOpeningProject : TRecProject {
                void OpenProject(const QString &name) override
                {
                    throw std::runtime_error(("project " + name).toStdString());
                }
            };
            return std::make_unique<TOpeningProject>();
        });
        TfrmMain form;
        if (connected) {
            FOracle->Connections[1] = QStringLiteral("DEMO@SANDBOX");
        }
        QString got;
        SetFileOpenHandler(QStringLiteral(".SQL"), [&got](const QString &name, TConnID connID) {
            got = QStringLiteral("open %1 in %2").arg(name).arg(connID);
        });
        try {
            OpenRequestedFile(path);
        } catch (const std::runtime_error &e) {
            got = QString::fromUtf8(e.what());
        }
        QCOMPARE(got, result.contains(u'%') ? result.arg(path) : result);
    }

    void quitting_saves_position_and_navigator_size_only()
    {
        {
            TfrmMain form;
            form.setGeometry(40, 50, 600, 400);
            InterfaceConfig()->MainTreeWidth = 211;
            // Changed in memory, not saved by quitting.
            InterfaceConfig()->TabStyle = tsePyramid;
            GeneralConfig()->CreateNewWindows = cnwUnlimited;
            QStringList writes;
            TTypedSettings::SetWriteHook([&writes](const QString &key, const QString &name) {
                writes << key.section(u'\\', 0, 0).section(u'/', 0, 0) + u'|' + name;
            });
            QVERIFY(form.close());
            TTypedSettings::SetWriteHook({});
            writes.removeDuplicates();
            for (const QString &w : writes) {
                QVERIFY2(w.startsWith(QStringLiteral("FormPos|")) ||
                             w == QStringLiteral("Interface|MainTreeWidth"),
                         qPrintable(w));
            }
            QVERIFY(writes.contains(QStringLiteral("Interface|MainTreeWidth")));
        }
        TfrmMain again;
        QCOMPARE(InterfaceConfig()->MainTreeWidth, 211);
        QCOMPARE(InterfaceConfig()->TabStyle, tseDefault);
        QCOMPARE(GeneralConfig()->CreateNewWindows, cnwOnePerConnection);
        QCOMPARE(again.geometry(), QRect(40, 50, 600, 400));
    }

    void ending_a_connection_data()
    {
        QTest::addColumn<bool>("check");
        QTest::addColumn<bool>("transactions");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<bool>("committed");
        QTest::addColumn<int>("questions");
        QTest::newRow("check off")
            << false << true << int(QMessageBox::Cancel) << true << false << 0;
        QTest::newRow("nothing running")
            << true << false << int(QMessageBox::Cancel) << true << false << 0;
        QTest::newRow("commit") << true << true << int(QMessageBox::Yes) << true << true << 1;
        QTest::newRow("no commit") << true << true << int(QMessageBox::No) << true << false << 1;
        QTest::newRow("cancel") << true << true << int(QMessageBox::Cancel) << false << false << 1;
    }
    void ending_a_connection()
    {
        QFETCH(bool, check);
        QFETCH(bool, transactions);
        QFETCH(int, answer);
        QFETCH(bool, allowed);
        QFETCH(bool, committed);
        QFETCH(int, questions);
        TfrmMain form;
        OracleConfig()->CheckForRunningTransactions = check;
        FOracle->Connections[3] = QStringLiteral("scott@orcl");
        FOracle->Transactions[3] = transactions;
        FRecord.Answer = QMessageBox::StandardButton(answer);
        bool allowClose = true;
        OracleManager->BeforeEndConnection(3, allowClose);
        QCOMPARE(allowClose, allowed);
        QCOMPARE(FOracle->Committed.contains(3), committed);
        QCOMPARE(FRecord.Questions, questions);
        QCOMPARE(FRecord.Dropped, QList<TConnID>{3});
        QCOMPARE(FRecord.Forgotten.contains(3), allowed);
    }

private:
    // An empty file of that name in the test's temporary folder; its path.
    QString Touch(const QString &name)
    {
        QFile file(FFiles->filePath(name));
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        return file.fileName();
    }
    std::unique_ptr<QTemporaryDir> FFiles;
    std::unique_ptr<TTempSettings> FSettings;
    TMainFormRecord FRecord;
    TFakeOracleManager *FOracle = nullptr;
};

BRENVO_TEST(tst_MainForm)
#include "tst_MainForm.moc"
