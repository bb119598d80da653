#include "TestRegistry.h"

#include "app/StartUp.h"
#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/ErrorMessage.h"
#include "core/MainForm.h"
#include "core/ModuleDescriptors.h"
#include "core/ModuleManager.h"
#include "core/ModulePanelManager.h"
#include "diagram/DiagramBuilderWindow.h"
#include "diagram/DiagramFile.h"
#include "diagram/DiagramModel.h"
#include "editors/EditorFrame.h"
#include "editors/ParameterManager.h"
#include "editors/SqlEditorWindow.h"
#include "editors/UnitTestLoader.h"
#include "editors/UnitTesterWindow.h"
#include "editors/UnitTests.h"
#include "engine/Engine.h"
#include "oracle/ConnectionActions.h"
#include "oracle/OracleManager.h"
#include "platform/PasswordCrypt.h"

#include <Qsci/qsciscintilla.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

namespace
{

const QString CommandLineSql = QStringLiteral("select ename from emp where empno = 7839;\n");

} // namespace

// The files named on the command line and those handed over by later starts, opened by the
// program's own start-up on the embedded engine.
class tst_CommandLineFiles : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void command_line_sql_file_opens_in_the_editor_of_the_new_connection();
    void a_failing_file_neither_ends_the_start_up_nor_holds_up_the_next();
    void cancelled_login_gives_the_message_and_keeps_the_main_window();
    void handed_over_files_open_in_the_current_connection_data();
    void handed_over_files_open_in_the_current_connection();
    void handed_over_requests_go_by_file_kind_data();
    void handed_over_requests_go_by_file_kind();

private:
    // Starts the program's main window as main() does, with the files of a command line.
    void StartMainWindow(const QStringList &files)
    {
        CreateDDEServer();
        ExecuteFileRequests(CommandLineFileRequests(files));
        FMain = std::make_unique<TfrmMain>();
        // No wait window comes between the test and its dialogs.
        if (auto *manager = dynamic_cast<TOracleManager *>(OracleManager)) {
            manager->SetWaitWindowDelay(600000);
        }
        FMain->show();
        FMain->activateWindow();
        QTRY_VERIFY(FLogins > 0);
    }
    void OnModal(QDialog *dialog)
    {
        QPointer<QDialog> guard(dialog);
        if (auto *box = qobject_cast<QMessageBox *>(dialog)) {
            FShown << box->text();
            QTimer::singleShot(0, box, [guard] {
                if (guard) {
                    guard->reject();
                }
            });
            return;
        }
        if (auto *error = qobject_cast<TfrmErrorMessage *>(dialog)) {
            FShown << error->lblMessage->text();
            QTimer::singleShot(0, error, [guard] {
                if (guard) {
                    guard->reject();
                }
            });
            return;
        }
        if (dialog->objectName() == QLatin1String("frmLogin")) {
            ++FLogins;
            QTimer::singleShot(0, dialog, [this, guard] {
                if (!guard) {
                    return;
                }
                if (!FAcceptLogin) {
                    guard->reject();
                    return;
                }
                guard->findChild<QComboBox *>("cbbDatabase")->setEditText(FDatabasePath);
                auto *user = guard->findChild<QLineEdit *>("edtUserName");
                user->clear();
                QTest::keyClicks(user, "DEMO");
                guard->findChild<QLineEdit *>("edtPassword")->setText("demo");
                guard->findChild<QPushButton *>("btnOk")->click();
            });
            return;
        }
        FShown << "unexpected dialog " + dialog->objectName();
        QTimer::singleShot(0, dialog, [guard] {
            if (guard) {
                guard->reject();
            }
        });
    }
    QString WriteFile(const QString &name, const QString &text)
    {
        QFile file(FDir->filePath(name));
        if (!file.open(QIODevice::WriteOnly)) {
            return {};
        }
        file.write(text.toUtf8());
        return file.fileName();
    }
    QList<TfrePanelSQLEditor *> SqlEditors() const
    {
        QList<TfrePanelSQLEditor *> found;
        for (int i = 0; ModulePanelManager && i < ModulePanelManager->PanelCount(); ++i) {
            if (auto *editor = qobject_cast<TfrePanelSQLEditor *>(ModulePanelManager->Panels(i))) {
                found.append(editor);
            }
        }
        return found;
    }
    // The tab of fileName in a SQL editor window, or null.
    TfreStandardEdit *TabOf(const QString &fileName, TfrePanelSQLEditor **window = nullptr) const
    {
        for (TfrePanelSQLEditor *editor : SqlEditors()) {
            for (int i = 0; i < editor->FileCount(); ++i) {
                if (editor->GetFiles(i)->FileName() == fileName) {
                    if (window != nullptr) {
                        *window = editor;
                    }
                    return editor->GetFiles(i);
                }
            }
        }
        return nullptr;
    }

    std::unique_ptr<QTemporaryDir> FDir;
    QByteArray FHome;
    QString FCurrentFolder;
    QString FDatabasePath;
    std::shared_ptr<engine::TDatabase> FDatabase;
    std::unique_ptr<TfrmMain> FMain;
    bool FAcceptLogin = true;
    int FLogins = 0;
    QStringList FShown;
};

void tst_CommandLineFiles::initTestCase()
{
    // What the program entry registers before anything else.
    if (!ModuleManager()->FindModuleByName(QStringLiteral("TModuleSQLEditor"))) {
        RegisterStandardModules(ModuleManager());
    }
    RegisterOracleManager();
    RegisterConnectionActions();
    RegisterParameterManager();
    RegisterSQLEditorPanel();
    RegisterUnitTesterPanel();
    RegisterDiagramBuilderPanel();
}

void tst_CommandLineFiles::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FHome = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(FDir->path()));
    TPasswordKeyStore::Instance().SetKeyFolder(FDir->path());
    FDatabasePath = FDir->filePath("sandbox.db");
    FDatabase = engine::TDatabase::OpenFile(FDatabasePath);
    QVERIFY(FDatabase);
    FCurrentFolder = QDir::currentPath();
    QDir::setCurrent(FDir->path());
    FAcceptLogin = true;
    FLogins = 0;
    FShown.clear();
    TDialogManager::SetModalHook([this](QDialog *dialog) { OnModal(dialog); });
}

void tst_CommandLineFiles::cleanup()
{
    if (FMain) {
        ModulePanelManager->CloseAllPanels();
        FMain.reset();
    }
    FreeOracleManager();
    TDialogManager::SetModalHook({});
    QDir::setCurrent(FCurrentFolder);
    FDatabase.reset();
    TPasswordKeyStore::Instance().SetKeyFolder(QString());
    qputenv("HOME", FHome);
    FDir.reset();
}

void tst_CommandLineFiles::command_line_sql_file_opens_in_the_editor_of_the_new_connection()
{
    const QString path = WriteFile("x.sql", CommandLineSql);
    StartMainWindow({"x.sql"}); // relative to the current folder, as typed
    TfrePanelSQLEditor *window = nullptr;
    QTRY_VERIFY(TabOf(path, &window) != nullptr);
    QCOMPARE(OracleManager->ConnectionCount(), 1);
    QCOMPARE(window->ConnID(), OracleManager->FirstConnection());
    QCOMPARE(TabOf(path)->Editor()->text(), CommandLineSql);
    // By the new-window policy the file goes to the connection's one SQL editor.
    QCOMPARE(SqlEditors().size(), 1);
    QCOMPARE(FLogins, 1);
    QVERIFY2(FShown.isEmpty(), qPrintable(FShown.join(u'|')));
    QVERIFY(FMain->isVisible());
}

void tst_CommandLineFiles::a_failing_file_neither_ends_the_start_up_nor_holds_up_the_next()
{
    const QString notes = WriteFile("notes.txt", "not SQL");
    const QString path = WriteFile("x.sql", CommandLineSql);
    StartMainWindow({notes, FDir->filePath("missing.sql"), path});
    QTRY_VERIFY(TabOf(path) != nullptr);
    QCOMPARE(FShown.value(0), QStringLiteral("Unknown file extension: \".txt\""));
    // The file that is not there gets the editor's own error; the next one still opens.
    QCOMPARE(FShown.size(), 2);
    QVERIFY2(FShown.value(1).contains(FDir->filePath("missing.sql")), qPrintable(FShown.value(1)));
    QCOMPARE(OracleManager->ConnectionCount(), 1);
}

void tst_CommandLineFiles::cancelled_login_gives_the_message_and_keeps_the_main_window()
{
    const QString path = WriteFile("x.sql", CommandLineSql);
    FAcceptLogin = false;
    StartMainWindow({"x.sql"});
    QTRY_COMPARE(FShown.size(), 1);
    QCOMPARE(
        FShown.first(),
        QStringLiteral("Cannot open file \"%1\" without an active Oracle connection!").arg(path));
    QCOMPARE(OracleManager->ConnectionCount(), 0);
    QVERIFY(SqlEditors().isEmpty());
    QTest::qWait(50);
    QVERIFY(FMain->isVisible());
}

void tst_CommandLineFiles::handed_over_files_open_in_the_current_connection_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // %1 is the file's path; empty when it opens
    QTest::newRow("sql") << true << "later.SQL"
                         << "";
    QTest::newRow("text") << true << "later.txt"
                          << "Unknown file extension: \".txt\"";
    QTest::newRow("no extension") << true << "later"
                                  << "Unknown file extension: \"\"";
    QTest::newRow("sql without a connection")
        << false << "later.sql"
        << "Cannot open file \"%1\" without an active Oracle connection!";
}

void tst_CommandLineFiles::handed_over_files_open_in_the_current_connection()
{
    QFETCH(bool, login);
    QFETCH(QString, file);
    QFETCH(QString, message);
    FAcceptLogin = login;
    StartMainWindow({});
    QTRY_VERIFY(!login || !SqlEditors().isEmpty());
    const int panels = ModulePanelManager->PanelCount();

    const QString path = WriteFile(file, CommandLineSql);
    ExecuteFileRequests(CommandLineFileRequests({path}));
    if (message.isEmpty()) {
        TfrePanelSQLEditor *window = nullptr;
        QVERIFY(TabOf(path, &window) != nullptr);
        QCOMPARE(window->ConnID(), ModulePanelManager->GetCurrentConnection());
        QCOMPARE(ModulePanelManager->PanelCount(), panels);
        QVERIFY2(FShown.isEmpty(), qPrintable(FShown.join(u'|')));
    } else {
        QCOMPARE(FShown, QStringList{message.contains("%1") ? message.arg(path) : message});
        QVERIFY(TabOf(path) == nullptr);
    }
    QVERIFY(FMain->isVisible());
}

void tst_CommandLineFiles::handed_over_requests_go_by_file_kind_data()
{
    // Macro lines as a later start hands them over; %D is the folder of the files. opened: the
    // windows' files afterwards, "tester <name>" and "sql <name>".
    QTest::addColumn<bool>("login");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("opened");
    QTest::newRow("unit tests") << true << QStringList{"[FileOpen(\"%D/t.butx\")]"}
                                << QStringList{} << QStringList{"tester t.butx"};
    QTest::newRow("unit tests without a connection")
        << false << QStringList{"[FileOpen(\"%D/t.butx\")]"}
        << QStringList{"Cannot open file \"%D/t.butx\" without an active Oracle connection!"}
        << QStringList{};
    QTest::newRow("project, command in lower case")
        << false << QStringList{"[fileopen(\"%D/p.bpx\")]"}
        << QStringList{"Cannot open \"%D/p.bpx\": projects are not available in this version."}
        << QStringList{};
    QTest::newRow("diagram") << true << QStringList{"[FileOpen(\"%D/d.bdx\")]"} << QStringList{}
                             << QStringList{"diagram d.bdx"};
    QTest::newRow("two names") << true << QStringList{"[FileOpen(%D/a.sql,%D/t.butx)]"}
                               << QStringList{"Invalid DDE Macro command: "
                                              "[FileOpen(%D/a.sql,%D/t.butx)]"}
                               << QStringList{};
    QTest::newRow("text") << true << QStringList{"[FileOpen(\"%D/x.txt\")]"}
                          << QStringList{"Unknown file extension: \".txt\""} << QStringList{};
    QTest::newRow("quoted name with a blank and a comma")
        << true << QStringList{"[FileOpen(\"%D/my, file.sql\")]"} << QStringList{}
        << QStringList{"sql my, file.sql"};
    QTest::newRow("missing file")
        << true << QStringList{"[FileOpen(\"%D/gone.butx\")]"}
        << QStringList{"Cannot open \"%D/gone.butx\": the file does not exist."}
        << QStringList{};
    QTest::newRow("folder") << true << QStringList{"[FileOpen(\"%D/dir.sql\")]"}
                            << QStringList{"Cannot open \"%D/dir.sql\": it is a folder, not a file."}
                            << QStringList{};
    QTest::newRow("no brackets") << true << QStringList{"FileOpen(\"%D/a.sql\")"}
                                 << QStringList{} << QStringList{};
    QTest::newRow("after a failure the rest still opens, each once")
        << true
        << QStringList{"[FileOpen(\"%D/x.txt\")]", "[FileOpen(\"%D/t.butx\")]",
                       "[FileOpen(\"%D/a.sql\")]"}
        << QStringList{"Unknown file extension: \".txt\""}
        << QStringList{"sql a.sql", "tester t.butx"};
}

void tst_CommandLineFiles::handed_over_requests_go_by_file_kind()
{
    QFETCH(bool, login);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, opened);
    for (const char *name : {"a.sql", "my, file.sql", "p.bpx", "d.bdx", "x.txt"}) {
        QVERIFY(!WriteFile(QString::fromUtf8(name), CommandLineSql).isEmpty());
    }
    {
        TBrenvoDiagram diagram;
        diagram.AddTable(QStringLiteral("DEMO"), QStringLiteral("Handed over"));
        TdtmDiagramLoader().SaveToFile(FDir->filePath("d.bdx"), diagram);
    }
    {
        TUnitTestGroupList groups;
        groups.Add(QStringLiteral("Handed over"))->AddTest(QStringLiteral("t"));
        TdtmUnitTestLoader().SaveToFile(FDir->filePath("t.butx"), groups);
    }
    QVERIFY(QDir(FDir->path()).mkdir("dir.sql"));
    const QString folder = FDir->path();
    for (QString &line : lines) {
        line.replace("%D", folder);
    }
    for (QString &message : messages) {
        message.replace("%D", folder);
    }
    FAcceptLogin = login;
    StartMainWindow({});
    QTRY_VERIFY(!login || !SqlEditors().isEmpty());

    ExecuteFileRequests(lines);
    QCOMPARE(FShown, messages);
    QStringList files;
    for (int i = 0; i < ModulePanelManager->PanelCount(); ++i) {
        TfreBasicModulePanel *panel = ModulePanelManager->Panels(i);
        if (auto *tester = qobject_cast<TfrePanelUnitTester *>(panel)) {
            files << "tester " + QFileInfo(tester->FileName()).fileName();
            QCOMPARE(tester->Groups().Get(0)->Name(), QStringLiteral("Handed over"));
        } else if (auto *diagram = qobject_cast<TfrePanelDiagramBuilder *>(panel)) {
            files << "diagram " + QFileInfo(diagram->FileName()).fileName();
            QCOMPARE(diagram->Diagram()->Table(0)->TableName, QStringLiteral("Handed over"));
        } else if (auto *editor = qobject_cast<TfrePanelSQLEditor *>(panel)) {
            for (int t = 0; t < editor->FileCount(); ++t) {
                if (!editor->GetFiles(t)->FileName().isEmpty()) {
                    files << "sql " + QFileInfo(editor->GetFiles(t)->FileName()).fileName();
                }
            }
        }
    }
    files.sort();
    QCOMPARE(files, opened);
    QVERIFY(FMain->isVisible());
}

BRENVO_TEST(tst_CommandLineFiles)
#include "tst_CommandLineFiles.moc"
