#include "TestRegistry.h"

#include "ProjectTestUtil.h"

#include "core/LRUManager.h"
#include "core/MainForm.h"
#include "core/CodeTemplates.h"
#include "editors/EditorTemplates.h"
#include "oracle/ProjectConnection.h"
#include "workspace/ProjectDialogs.h"
#include "workspace/ProjectFile.h"
#include "workspace/ProjectModel.h"

#include <QDir>
#include <QFile>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace
{

void ManagerTestWrite(const QString &name, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(name).path());
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

QByteArray ManagerTestRead(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A project file with one file item and a description.
void WriteProject(const QString &name, const QString &description, const QString &item)
{
    TProject project;
    project.Description = description;
    auto file = std::make_unique<TProjectFile>(project.Root());
    file->FileName = item;
    project.Root()->AddItem(std::move(file));
    TdtmProjectLoader loader;
    loader.SaveToFile(name, project);
}

} // namespace

class tst_ProjectManager : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TProjectTestHome> FHome;
    std::unique_ptr<TdtmProjectManager> FManager;
    std::unique_ptr<QLabel> FTitle;
    TTestProjectQuestions *FQuestions = nullptr; // owned by the manager

    QString Path(const QString &name) const { return FHome->Path(name); }

    // An untitled project with one file: modified, never saved.
    void MakeUnsavedProject()
    {
        FManager->AddFileToProject(Path(QStringLiteral("unsaved.sql")), ftSQL);
        QVERIFY(FManager->GetModified());
        QVERIFY(FManager->FileName().isEmpty());
    }

private slots:
    void initTestCase() { qRegisterMetaType<TProjectItem *>(); }

    void init()
    {
        FHome = std::make_unique<TProjectTestHome>();
        FManager = std::make_unique<TdtmProjectManager>();
        auto questions = std::make_unique<TTestProjectQuestions>();
        FQuestions = questions.get();
        FManager->SetQuestions(std::move(questions));
        FTitle = std::make_unique<QLabel>();
        FManager->RegisterProjectTitle(FTitle.get());
        FManager->Initialize();
    }

    void cleanup()
    {
        FManager.reset();
        FTitle.reset();
        FHome.reset();
    }

    void autosave_on_close_saves_without_a_question()
    {
        ConfigManager->Projects()->AutoSave = true;
        FManager->SaveProject(Path(QStringLiteral("p.bpx")));
        FManager->AddFileToProject(Path(QStringLiteral("a.sql")), ftSQL);
        QVERIFY(!FManager->GetModified()); // the add saved it already
        FManager->SetDescription(QStringLiteral("changed"));
        QVERIFY(FManager->GetModified());
        QVERIFY(FManager->CanCloseProject());
        QVERIFY(FQuestions->Asked.isEmpty());
        QVERIFY(!FManager->GetModified());
        QVERIFY(ManagerTestRead(Path(QStringLiteral("p.bpx"))).contains("changed"));
    }

    void save_question_decides_the_close_data()
    {
        QTest::addColumn<int>("Answer");
        QTest::addColumn<QString>("SaveAs");
        QTest::addColumn<bool>("MayClose");
        QTest::addColumn<bool>("Saved");
        QTest::newRow("yes, saved as") << int(QMessageBox::Yes) << "saved.bpx" << true << true;
        QTest::newRow("yes, save dialog cancelled")
            << int(QMessageBox::Yes) << "" << false << false;
        QTest::newRow("no") << int(QMessageBox::No) << "saved.bpx" << true << false;
        QTest::newRow("cancel") << int(QMessageBox::Cancel) << "saved.bpx" << false << false;
    }
    void save_question_decides_the_close()
    {
        QFETCH(int, Answer);
        QFETCH(QString, SaveAs);
        QFETCH(bool, MayClose);
        QFETCH(bool, Saved);
        ConfigManager->Projects()->AutoSave = true; // untitled: nothing to save to
        MakeUnsavedProject();
        FQuestions->SaveAnswers = {QMessageBox::StandardButton(Answer)};
        FQuestions->SaveFileName = SaveAs.isEmpty() ? QString() : Path(SaveAs);
        QCOMPARE(FManager->CanCloseProject(), MayClose);
        QCOMPARE(FQuestions->Asked.value(0),
                 QStringLiteral("The project [untitled] has changed.\n\nDo you want to save the "
                                "changes?"));
        QCOMPARE(QFile::exists(Path(QStringLiteral("saved.bpx"))), Saved);
        QCOMPARE(FManager->GetModified(), !Saved);
    }

    void replacing_an_unsaved_project_asks_first_data()
    {
        QTest::addColumn<QString>("Road");
        QTest::newRow("open dialog") << "open";
        QTest::newRow("reopen") << "reopen";
        QTest::newRow("file handed over") << "dispatch";
        QTest::newRow("login") << "login";
        QTest::newRow("new project") << "new";
    }
    void replacing_an_unsaved_project_asks_first()
    {
        QFETCH(QString, Road);
        const QString other = Path(QStringLiteral("other.bpx"));
        WriteProject(other, QStringLiteral("Other"), Path(QStringLiteral("x.sql")));
        TProjectManagerSeam *savedSeam = dtmProjectManager;
        dtmProjectManager = FManager.get();
        auto run = [&] {
            if (Road == QLatin1String("open")) {
                FQuestions->OpenFileName = other;
                FManager->OpenProjectDialog();
            } else if (Road == QLatin1String("reopen")) {
                FManager->ReopenProject(other);
            } else if (Road == QLatin1String("dispatch")) {
                OpenRequestedFile(other);
            } else if (Road == QLatin1String("login")) {
                FManager->OpenConnectionProject(other);
            } else {
                // File › New › Project.
                FQuestions->Description = QStringLiteral("Fresh");
                TTemplateProject().Execute(NoConnection);
            }
        };
        MakeUnsavedProject();
        FQuestions->SaveAnswers = {QMessageBox::Cancel};
        run();
        const auto saveQuestions = [this] {
            return FQuestions->Asked.filter(QStringLiteral("has changed")).size();
        };
        QCOMPARE(saveQuestions(), 1);
        QCOMPARE(FManager->ItemCount(), 1); // kept
        QVERIFY(FManager->GetModified());
        QVERIFY(FManager->Description().isEmpty());

        FQuestions->SaveAnswers = {QMessageBox::No};
        run();
        dtmProjectManager = savedSeam;
        QCOMPARE(saveQuestions(), 2);
        QVERIFY(!FManager->GetModified());
        QCOMPARE(FManager->Description(),
                 Road == QLatin1String("new") ? QStringLiteral("Fresh") : QStringLiteral("Other"));
        QCOMPARE(FManager->Project()->IsConnectionRelated, Road == QLatin1String("login"));
        QVERIFY(FQuestions->Errors.isEmpty());
    }

    void failed_load_keeps_the_current_project()
    {
        FManager->SaveProject(Path(QStringLiteral("mine.bpx")));
        FManager->AddFileToProject(Path(QStringLiteral("a.sql")), ftSQL);
        const QByteArray bad = "<?xml version=\"1.0\"?><brenvoproject><file name=\"b.sql\" "
                               "type=\"sql\"/><comment/></brenvoproject>";
        ManagerTestWrite(Path(QStringLiteral("bad.bpx")), bad);
        FQuestions->SaveAnswers = {QMessageBox::No};
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 FManager->OpenProject(Path(QStringLiteral("bad.bpx")), false));
        QCOMPARE(FManager->FileName(), Path(QStringLiteral("mine.bpx")));
        QVERIFY(FManager->GetModified());
        QCOMPARE(FManager->ItemCount(), 1);
        QCOMPARE(FTitle->text(), QStringLiteral("mine.bpx"));
        QCOMPARE(ConfigManager->Projects()->LastProject, Path(QStringLiteral("mine.bpx")));

        // The next autosave writes the current project to its own file, never over bad.bpx.
        ConfigManager->Projects()->AutoSave = true;
        FManager->AddFileToProject(Path(QStringLiteral("c.sql")), ftSQL);
        QCOMPARE(ManagerTestRead(Path(QStringLiteral("bad.bpx"))), bad);
        QVERIFY(ManagerTestRead(Path(QStringLiteral("mine.bpx"))).contains("c.sql"));

        // The reopen road shows the error instead.
        FManager->ReopenProject(Path(QStringLiteral("bad.bpx")));
        QCOMPARE(FQuestions->Errors, QStringList({"Invalid project node encountered: <comment>"}));
        QCOMPARE(FManager->FileName(), Path(QStringLiteral("mine.bpx")));
    }

    void added_files_are_typed_by_extension()
    {
        FQuestions->AddFiles = {Path(QStringLiteral("report.BUTX")),
                                Path(QStringLiteral("model.bdx")),
                                Path(QStringLiteral("notes.txt"))};
        QSignalSpy changes(FManager.get(), &TdtmProjectManager::OnProjectChange);
        FManager->AddFilesToProject();
        QCOMPARE(FManager->ItemCount(), 3);
        QCOMPARE(changes.count(), 4); // each file, then the folder once more
        const TFileType types[] = {ftUnitTest, ftDiagram, ftSQL};
        for (int i = 0; i < 3; ++i) {
            auto *file = dynamic_cast<TProjectFile *>(FManager->GetItem(i));
            QVERIFY(file);
            QCOMPARE(file->FileType(), types[i]);
        }
        changes.clear();
        FManager->AddFileToProject(Path(QStringLiteral("NOTES.TXT")), ftSQL);
        QCOMPARE(FManager->ItemCount(), 3);
        QCOMPARE(changes.count(), 0);
        QVERIFY(FManager->FileInProject(Path(QStringLiteral("notes.txt"))));
        QVERIFY(!FManager->FileInProject(Path(QStringLiteral("other.sql"))));
    }

    void moves_into_the_root_or_a_scanning_folder_are_refused()
    {
        TProjectFolder *root = FManager->ProjectRoot();
        auto plain = std::make_unique<TProjectFolder>(root);
        plain->Name = QStringLiteral("plain");
        TProjectFolder *plainFolder = plain.get();
        FManager->AddItemToFolder(root, std::move(plain));
        auto scan = std::make_unique<TProjectFolder>(root);
        scan->Name = QStringLiteral("scan");
        scan->SetAutoScan(true);
        TProjectFolder *scanFolder = scan.get();
        FManager->AddItemToFolder(root, std::move(scan));
        FManager->AddFileToFolder(plainFolder, Path(QStringLiteral("a.sql")), ftSQL);
        TProjectItem *file = plainFolder->GetItem(0);
        FManager->MoveItemIntoFolder(file, root);
        FManager->MoveItemIntoFolder(file, scanFolder);
        QCOMPARE(file->Folder(), plainFolder);
        QCOMPARE(root->ItemCount(), 2);
        auto other = std::make_unique<TProjectFolder>(root);
        TProjectFolder *otherFolder = other.get();
        FManager->AddItemToFolder(root, std::move(other));
        FManager->MoveItemIntoFolder(file, otherFolder);
        QCOMPARE(file->Folder(), otherFolder);
        QCOMPARE(plainFolder->ItemCount(), 0);
        FManager->RemoveFile(file);
        QCOMPARE(otherFolder->ItemCount(), 0);
    }

    void has_project_and_the_title_follow_the_project()
    {
        QVERIFY(!FManager->HasProject());
        QCOMPARE(FTitle->text(), QStringLiteral("[untitled]"));
        QCOMPARE(FTitle->toolTip(), QStringLiteral("New project"));
        QVERIFY(!FTitle->font().bold());

        FManager->AddFileToProject(Path(QStringLiteral("a.sql")), ftSQL);
        QVERIFY(FManager->HasProject());
        QVERIFY(FTitle->font().bold());

        FManager->SetDescription(QStringLiteral("Sales"));
        FManager->SaveProject(Path(QStringLiteral("sales.bpx")));
        QCOMPARE(FTitle->text(), QStringLiteral("sales.bpx - Sales"));
        QCOMPARE(FTitle->toolTip(), QDir::toNativeSeparators(Path(QStringLiteral("sales.bpx"))));
        QVERIFY(!FTitle->font().bold());

        FManager->CloseProject();
        QVERIFY(!FManager->HasProject());
        QCOMPARE(FTitle->text(), QStringLiteral("[untitled]"));
        QVERIFY(ConfigManager->Projects()->LastProject.isEmpty());
    }

    void open_resolves_relative_names_and_shows_the_title()
    {
        const QString name = Path(QStringLiteral("proj/p.bpx"));
        ManagerTestWrite(name, "<?xml version=\"1.0\"?><brenvoproject description=\"D\">"
                               "<file name=\"../sql/a.sql\" type=\"sql\"/></brenvoproject>");
        const QString current = QDir::currentPath();
        QVERIFY(FManager->OpenProject(name, false));
        QCOMPARE(QDir::currentPath(), current);
        QCOMPARE(dynamic_cast<TProjectFile *>(FManager->GetItem(0))->FileName,
                 Path(QStringLiteral("sql/a.sql")));
        QCOMPARE(FTitle->text(), QStringLiteral("p.bpx - D"));
        QVERIFY(!FTitle->font().bold());
    }

    void new_project_cancelled_keeps_everything()
    {
        FManager->SaveProject(Path(QStringLiteral("keep.bpx")));
        FManager->AddFileToProject(Path(QStringLiteral("a.sql")), ftSQL);
        FQuestions->Description.reset();
        FManager->NewProject(true);
        QCOMPARE(FManager->FileName(), Path(QStringLiteral("keep.bpx")));
        QVERIFY(FManager->GetModified());
        QCOMPARE(FManager->ItemCount(), 1);
    }

    void recent_projects_reach_the_settings_and_reopen()
    {
        WriteProject(Path(QStringLiteral("one.bpx")), QStringLiteral("One"), Path("1.sql"));
        WriteProject(Path(QStringLiteral("two.bpx")), QStringLiteral("Two"), Path("2.sql"));
        QVERIFY(FManager->OpenProject(Path(QStringLiteral("one.bpx")), false));
        QVERIFY(FManager->OpenProject(Path(QStringLiteral("two.bpx")), false));
        QCOMPARE(FManager->LRUManager()->LRUItems(),
                 QStringList({Path(QStringLiteral("two.bpx")), Path(QStringLiteral("one.bpx"))}));
        QVERIFY(FManager->CanCloseProject());
        QCOMPARE(QStringList(*ConfigManager->General()->LRUProjectFiles),
                 FManager->LRUManager()->LRUItems());

        // A Reopen menu entry opens its project.
        QMenu reopen;
        FManager->RegisterReopenMenu(&reopen);
        QCOMPARE(reopen.actions().size(), 2);
        reopen.actions().at(1)->trigger();
        QCOMPARE(FManager->Description(), QStringLiteral("One"));
        QCOMPARE(ConfigManager->Projects()->LastProject, Path(QStringLiteral("one.bpx")));

        // The next start opens the last project.
        TdtmProjectManager next;
        next.Initialize();
        QCOMPARE(next.Description(), QStringLiteral("One"));
        ConfigManager->Projects()->RememberLastProject = false;
        TdtmProjectManager forgetful;
        forgetful.Initialize();
        QVERIFY(!forgetful.HasProject());
    }

    void properties_dialog_stores_the_description_and_filters()
    {
        FQuestions->Dialog = [](QDialog &dialog) {
            auto *edit = dialog.findChild<QLineEdit *>(QStringLiteral("edtDescription"));
            auto *frame = dialog.findChild<TfreProjectFileFilter *>();
            if (!edit || !frame) {
                return false;
            }
            edit->setText(QStringLiteral("Billing"));
            frame->SetFilters({QStringLiteral("*.pkb")});
            QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("btnOk")),
                              Qt::LeftButton);
            return dialog.result() == QDialog::Accepted;
        };
        QVERIFY(FManager->EditProjectProperties());
        QCOMPARE(FManager->Description(), QStringLiteral("Billing"));
        QCOMPARE(FManager->ProjectRoot()->Filters, QStringList({"*.pkb"}));
        QCOMPARE(FTitle->text(), QStringLiteral("[untitled] - Billing"));
    }

    void login_adds_its_connection_to_the_connection_folder()
    {
        QVERIFY(!FManager->HasConnectionFolder());
        auto folder = std::make_unique<TProjectFolder>(FManager->ProjectRoot());
        folder->Name = QStringLiteral("Databases");
        TProjectFolder *databases = folder.get();
        FManager->AddItemToFolder(FManager->ProjectRoot(), std::move(folder));
        QVERIFY(FManager->HasConnectionFolder());
        TProjectConnectionData data;
        data.UserName = QStringLiteral("SYS");
        data.DatabaseName = QStringLiteral("ORCL");
        data.ConnectAs = ocaSysDBA;
        data.Description = QStringLiteral("Admin");
        FManager->AddConnectionToConnectionFolder(data);
        auto *connection = dynamic_cast<TProjectConnection *>(databases->GetItem(0));
        QVERIFY(connection);
        QCOMPARE(connection->ConnectAs, ocaSysDBA);
        QCOMPARE(connection->Description, QStringLiteral("Admin"));
        QCOMPARE(connection->Folder(), databases);
    }

    void connection_dialog_adds_and_edits_a_connection()
    {
        FQuestions->Dialog = [](QDialog &dialog) {
            auto *connection = dynamic_cast<TfrmProjectConnection *>(&dialog);
            if (!connection) {
                return false;
            }
            connection->edtUserName->setText(QStringLiteral(" sys "));
            connection->edtPassword->setText(QStringLiteral("secret"));
            connection->chkRememberPassword->setChecked(true);
            connection->cbbDatabase->setEditText(QStringLiteral("ORCL"));
            connection->cbbConnectAs->setCurrentIndex(int(ocaSysDBA));
            connection->SetConnectionColor(clRed);
            connection->edtDescription->setText(QString()); // no name needed in a project
            connection->btnOkClick();
            return connection->result() == QDialog::Accepted;
        };
        FManager->AddConnectionToFolder(FManager->ProjectRoot());
        auto *added = dynamic_cast<TProjectConnection *>(FManager->GetItem(0));
        QVERIFY(added);
        QCOMPARE(added->UserName, QStringLiteral("sys")); // trimmed
        QCOMPARE(added->Password, QStringLiteral("secret"));
        QVERIFY(added->RememberPassword);
        QCOMPARE(added->ConnectAs, ocaSysDBA);
        QCOMPARE(added->Color, clRed);
        QCOMPARE(added->DatabaseName, QStringLiteral("ORCL"));

        // The edit shows the values and takes back what changed: the password is no longer kept.
        FQuestions->Dialog = [](QDialog &dialog) {
            auto *connection = dynamic_cast<TfrmProjectConnection *>(&dialog);
            if (!connection || connection->cbbConnectAs->currentIndex() != int(ocaSysDBA) ||
                connection->edtPassword->text() != QLatin1String("secret")) {
                return false;
            }
            connection->chkRememberPassword->setChecked(false);
            connection->cbbConnectAs->setCurrentIndex(int(ocaSysOper));
            connection->btnOkClick();
            return connection->result() == QDialog::Accepted;
        };
        QVERIFY(FManager->EditProjectConnection(added));
        QCOMPARE(added->ConnectAs, ocaSysOper);
        QVERIFY(!added->RememberPassword);
        QCOMPARE(added->Password, QString());
    }

    void folder_dialog_adds_a_scanning_folder_and_edits_refuse_scanned_items()
    {
        ManagerTestWrite(Path(QStringLiteral("scripts/a.sql")), "");
        ManagerTestWrite(Path(QStringLiteral("scripts/b.txt")), "");
        FQuestions->Dialog = [this](QDialog &dialog) {
            auto *folder = dynamic_cast<TfrmProjectFolder *>(&dialog);
            // A new folder starts with the root's masks.
            if (!folder || folder->freFileFilter->Filters() != FManager->ProjectRoot()->Filters) {
                return false;
            }
            QTest::mouseClick(folder->chkAutoScan, Qt::LeftButton);
            folder->DirectoryChosen(Path(QStringLiteral("scripts")));
            folder->CheckAndAccept();
            return folder->result() == QDialog::Accepted;
        };
        FManager->AddFolderToProject();
        auto *folder = dynamic_cast<TProjectFolder *>(FManager->GetItem(0));
        QVERIFY(folder);
        QCOMPARE(folder->Name, QStringLiteral("scripts"));
        QVERIFY(folder->AutoScan());
        QCOMPARE(folder->ItemCount(), 1); // scanned at once
        auto *scanned = dynamic_cast<TProjectFile *>(folder->GetItem(0));
        QVERIFY(scanned && scanned->AutoAdded);
        FQuestions->Dialog = [](QDialog &) { return true; };
        QVERIFY(!FManager->EditProjectFile(scanned));
        FManager->MoveItemIntoFolder(scanned, folder);
        QCOMPARE(folder->ItemCount(), 1);
    }

    void failed_autosave_says_so_and_keeps_the_project_modified()
    {
        ConfigManager->Projects()->AutoSave = true;
        QDir().mkpath(Path(QStringLiteral("gone")));
        FManager->SaveProject(Path(QStringLiteral("gone/p.bpx")));
        QVERIFY(QDir(Path(QStringLiteral("gone"))).removeRecursively());
        FManager->AddFileToProject(Path(QStringLiteral("a.sql")), ftSQL);
        QCOMPARE(FQuestions->Errors.size(), 1);
        QVERIFY(FQuestions->Errors.first().startsWith(
            QStringLiteral("Error while saving project file:\n")));
        QVERIFY(FManager->GetModified());
        // The close then asks, and No lets it close.
        FQuestions->SaveAnswers = {QMessageBox::No};
        QVERIFY(FManager->CanCloseProject());
        QCOMPARE(FQuestions->Asked.size(), 1);
    }

    void a_last_project_that_fails_to_load_starts_an_empty_one()
    {
        ManagerTestWrite(Path(QStringLiteral("broken.bpx")), "<?xml version=\"1.0\"?><project/>");
        ConfigManager->Projects()->LastProject = Path(QStringLiteral("broken.bpx"));
        TdtmProjectManager next;
        auto questions = std::make_unique<TTestProjectQuestions>();
        TTestProjectQuestions *asked = questions.get();
        next.SetQuestions(std::move(questions));
        next.Initialize();
        QCOMPARE(asked->Errors, QStringList({"Document element is invalid: <project>"}));
        QVERIFY(!next.HasProject());
    }

    void register_puts_the_project_template_into_new()
    {
        RegisterProjectManager();
        const bool registered =
            TemplateManager()->IndexOfClass(QStringLiteral("TTemplateProject")) >= 0;
        std::unique_ptr<TProjectManagerSeam> made = TSeam<TProjectManagerSeam>::Create();
        TSeam<TProjectManagerSeam>::SetFactory({});
        TSeam<TProjectLoaderSeam>::SetFactory({});
        QVERIFY(registered);
        QVERIFY(dynamic_cast<TdtmProjectManager *>(made.get()));
    }
};

BRENVO_TEST(tst_ProjectManager)
#include "tst_ProjectManager.moc"
