#include "workspace/ProjectManager.h"

#include "workspace/Navigator.h"

#include "core/ConfigManager.h"
#include "core/DialogManager.h"
#include "core/FrameConfig.h"
#include "core/LRUManager.h"
#include "core/MainForm.h"
#include "editors/EditorTemplates.h"
#include "oracle/ProjectConnection.h"
#include "workspace/ModuleTaskbar.h"
#include "workspace/ProjectDialogs.h"
#include "workspace/ProjectFile.h"
#include "workspace/ProjectModel.h"
#include "workspace/QuickLaunch.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>

#include <stdexcept>

namespace
{

TProjectsConfig *ProjectsSettings()
{
    if (ConfigManager) {
        return ConfigManager->Projects();
    }
    static std::unique_ptr<TProjectsConfig> defaults =
        TConfigItem::Make<TProjectsConfig>(nullptr, QStringLiteral("Projects"));
    return defaults.get();
}

QString ProjectExistingFolder(const QStringList &Candidates)
{
    for (const QString &candidate : Candidates) {
        if (!candidate.trimmed().isEmpty() && QFileInfo(candidate).isDir()) {
            return candidate;
        }
    }
    return QString();
}

QString ProjectDocumentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

// Runs a user's action: a failure is shown, nothing more.
template <class F> void ProjectAction(TProjectQuestions &Questions, F &&Action)
{
    try {
        Action();
    } catch (const std::exception &e) {
        Questions.ShowError(QString::fromUtf8(e.what()));
    }
}

// Double clicks on the main window's project panel open the project properties.
class TProjectPanelClicks : public QObject
{
public:
    TProjectPanelClicks(TdtmProjectManager *AManager, QObject *AOwner)
        : QObject(AOwner), FManager(AManager)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick && FManager) {
            ProjectAction(FManager->Questions(), [this] { FManager->EditProjectProperties(); });
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<TdtmProjectManager> FManager;
};

} // namespace

// --- TProjectQuestions ----------------------------------------------------------------------

QMessageBox::StandardButton TProjectQuestions::ConfirmSave(const QString &Text)
{
    return DialogManager()->Confirm(QApplication::activeWindow(), Text,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
}

std::optional<QString> TProjectQuestions::AskDescription()
{
    QInputDialog input(QApplication::activeWindow());
    input.setObjectName(QStringLiteral("dlgNewProject"));
    input.setWindowTitle(QObject::tr("New project"));
    input.setLabelText(QObject::tr("Project description"));
    if (TDialogManager::ExecModal(&input) != QDialog::Accepted) {
        return std::nullopt;
    }
    return input.textValue();
}

QString TProjectQuestions::AskSaveFileName(const QString &StartFileName)
{
    QFileDialog dialog(QApplication::activeWindow(), QObject::tr("Save project"), StartFileName,
                       QObject::tr("Brenvo project (*.bpx)"));
    dialog.setObjectName(QStringLiteral("sdgProject"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("bpx"));
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Save"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}

QString TProjectQuestions::AskOpenFileName(const QString &StartFolder)
{
    QFileDialog dialog(QApplication::activeWindow(), QObject::tr("Open project"), StartFolder,
                       QObject::tr("Brenvo projects (*.bpx);;All files (*)"));
    dialog.setObjectName(QStringLiteral("odgProject"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bpx"));
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Open"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return QString();
    }
    return dialog.selectedFiles().first();
}

QStringList TProjectQuestions::AskAddFiles(const QString &StartFolder)
{
    const QString all = QObject::tr("All files (*)");
    QFileDialog dialog(QApplication::activeWindow(), QObject::tr("Add files to project"),
                       StartFolder,
                       QObject::tr("SQL files (*.sql);;Brenvo unit tests (*.butx);;") + all);
    dialog.setObjectName(QStringLiteral("odgSelectFiles"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.selectNameFilter(all);
    dialog.setLabelText(QFileDialog::Accept, QObject::tr("Add to project"));
    if (dialog.exec() != QDialog::Accepted) {
        return {};
    }
    return dialog.selectedFiles();
}

bool TProjectQuestions::RunDialog(QDialog &Dialog)
{
    return TDialogManager::ExecModal(&Dialog) == QDialog::Accepted;
}

void TProjectQuestions::ShowError(const QString &Text)
{
    DialogManager()->ShowError(QApplication::activeWindow(), Text);
}

// --- TdtmProjectManager ---------------------------------------------------------------------

TdtmProjectManager::TdtmProjectManager(QObject *AOwner)
    : QObject(AOwner), FProject(std::make_unique<TProject>()),
      FQuestions(std::make_unique<TProjectQuestions>())
{
    setObjectName(QStringLiteral("dtmProjectManager"));
    FLRUManager = new TLRUManager(this);
    if (ConfigManager) {
        FLRUManager->SetLRUItems(ConfigManager->General()->LRUProjectFiles.get());
    }
    FLRUManager->SetOnOpenFile(
        [this](QObject *, const QString &FileName) { ReopenProject(FileName); });
}

TdtmProjectManager::~TdtmProjectManager() = default;

void TdtmProjectManager::SetQuestions(std::unique_ptr<TProjectQuestions> Questions)
{
    FQuestions = Questions ? std::move(Questions) : std::make_unique<TProjectQuestions>();
}

void TdtmProjectManager::RegisterProjectTitle(QLabel *ATitleLabel)
{
    FTitleLabel = ATitleLabel;
    if (ATitleLabel) {
        ATitleLabel->setAttribute(Qt::WA_AlwaysShowToolTips);
    }
    UpdateTitle();
}

void TdtmProjectManager::RegisterReopenMenu(QMenu *AMenuItem)
{
    FReopenMenu = AMenuItem;
    FLRUManager->RegisterMenus(AMenuItem, nullptr);
}

void TdtmProjectManager::Initialize()
{
    TProjectsConfig *settings = ProjectsSettings();
    const QString last = settings->LastProject;
    if (settings->RememberLastProject && !last.isEmpty() && QFileInfo(last).isFile()) {
        try {
            OpenProject(last, false);
            return;
        } catch (const std::exception &e) {
            FQuestions->ShowError(QString::fromUtf8(e.what()));
        }
    }
    NewProject(false);
}

void TdtmProjectManager::AttachMainWindow(TfrmMain *form)
{
    if (!form) {
        return;
    }
    FMainForm = form;
    RegisterProjectTitle(form->lblProjectName);
    connect(form->acFileNewProject, &QAction::triggered, this, [this] {
        ProjectAction(*FQuestions, [this] {
            if (CanCloseProject()) {
                NewProject(true);
            }
        });
    });
    connect(form->acFileOpenProject, &QAction::triggered, this,
            [this] { ProjectAction(*FQuestions, [this] { OpenProjectDialog(); }); });
    connect(form->acFileSaveProject, &QAction::triggered, this,
            [this] { ProjectAction(*FQuestions, [this] { SaveProjectDialog(); }); });
    connect(form->acFileCloseProject, &QAction::triggered, this,
            [this] { ProjectAction(*FQuestions, [this] { CloseProject(); }); });
    connect(form->acEditProjectProperties, &QAction::triggered, this,
            [this] { ProjectAction(*FQuestions, [this] { EditProjectProperties(); }); });
    auto *clicks = new TProjectPanelClicks(this, form);
    for (QWidget *w : {form->pnlProject, static_cast<QWidget *>(form->lblProject),
                       static_cast<QWidget *>(form->lblProjectName)}) {
        if (w) {
            w->installEventFilter(clicks);
        }
    }
    UpdateActions();
}

TProjectFolder *TdtmProjectManager::ProjectRoot() const
{
    return FProject->Root();
}

QString TdtmProjectManager::Description() const
{
    return FProject->Description;
}

void TdtmProjectManager::SetDescription(const QString &Value)
{
    if (Value != FProject->Description) {
        FProject->Description = Value;
        ProjectChanged(FProject->Root());
    }
}

QString TdtmProjectManager::FileName() const
{
    return FProject->FileName;
}

bool TdtmProjectManager::GetModified()
{
    return FProject->Modified;
}

int TdtmProjectManager::ItemCount() const
{
    return FProject->ItemCount();
}

TProjectItem *TdtmProjectManager::GetItem(int I) const
{
    return FProject->GetItem(I);
}

QStringList *TdtmProjectManager::TableShortcutList()
{
    return &FProject->TableShortcutList;
}

QString TdtmProjectManager::LastSQLEditorSavePath() const
{
    return FProject->LastSQLEditorSavePath;
}

void TdtmProjectManager::SetLastSQLEditorSavePath(const QString &Value)
{
    if (Value != FProject->LastSQLEditorSavePath) {
        FProject->LastSQLEditorSavePath = Value;
        FProject->Modified = true;
        UpdateTitle();
    }
}

QString TdtmProjectManager::LastPLSQLEditorSavePath() const
{
    return FProject->LastPLSQLEditorSavePath;
}

void TdtmProjectManager::SetLastPLSQLEditorSavePath(const QString &Value)
{
    if (Value != FProject->LastPLSQLEditorSavePath) {
        FProject->LastPLSQLEditorSavePath = Value;
        FProject->Modified = true;
        UpdateTitle();
    }
}

// --- project life ---------------------------------------------------------------------------

void TdtmProjectManager::NewProject(bool PromptProperties)
{
    QString description;
    if (PromptProperties) {
        const std::optional<QString> answer = FQuestions->AskDescription();
        if (!answer) {
            return;
        }
        description = *answer;
    }
    FProject = std::make_unique<TProject>();
    FProject->Description = description;
    ProjectChanged(FProject->Root());
    FProject->Modified = false;
    UpdateTitle();
    ProjectsSettings()->LastProject.clear();
}

bool TdtmProjectManager::OpenProject(const QString &FileName, bool ConnectionRelated)
{
    if (!CanCloseProject()) {
        return false;
    }
    const QString name = QFileInfo(FileName).absoluteFilePath();
    // Read into a project of its own: a file that fails half-way replaces nothing.
    auto project = std::make_unique<TProject>();
    Loader().LoadFromFile(name, *project);
    project->IsConnectionRelated = ConnectionRelated;
    project->FileName = name;
    FProject = std::move(project);
    ProjectChanged(FProject->Root());
    FProject->Modified = false;
    UpdateTitle();
    FLRUManager->NotifyFileOpened(name);
    ProjectsSettings()->LastProject = name;
    return true;
}

void TdtmProjectManager::OpenProject(const QString &FileName)
{
    OpenProject(FileName, false);
}

bool TdtmProjectManager::OpenConnectionProject(const QString &FileName)
{
    try {
        return OpenProject(FileName, true);
    } catch (const std::exception &e) {
        FQuestions->ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

void TdtmProjectManager::ReopenProject(const QString &FileName)
{
    ProjectAction(*FQuestions, [&] { OpenProject(FileName, false); });
}

void TdtmProjectManager::OpenProjectDialog()
{
    QString start = GeneralConfig()->OpenProjectPath;
    if (start.isEmpty()) {
        start = QDir::currentPath();
    }
    const QString chosen = FQuestions->AskOpenFileName(start);
    if (chosen.isEmpty()) {
        return;
    }
    GeneralConfig()->OpenProjectPath = QFileInfo(chosen).absolutePath();
    OpenProject(chosen, false);
}

void TdtmProjectManager::SaveProject(const QString &FileName)
{
    const QString name = QFileInfo(FileName).absoluteFilePath();
    Loader().SaveToFile(name, *FProject);
    FProject->FileName = name;
    ProjectsSettings()->LastProject = name;
    FProject->Modified = false;
    FLRUManager->NotifyFileOpened(name);
    UpdateTitle();
}

void TdtmProjectManager::SaveProjectDialog()
{
    const QString start =
        QDir(ProjectDocumentsFolder()).filePath(QFileInfo(FProject->FileName).fileName());
    const QString chosen = FQuestions->AskSaveFileName(start);
    if (!chosen.isEmpty()) {
        SaveProject(chosen);
    }
}

bool TdtmProjectManager::SaveCurrentProject()
{
    if (!FProject->FileName.isEmpty()) {
        SaveProject(FProject->FileName);
        return true;
    }
    const QString chosen = FQuestions->AskSaveFileName(ProjectDocumentsFolder());
    if (chosen.isEmpty()) {
        return false;
    }
    SaveProject(chosen);
    return true;
}

int TdtmProjectManager::PromptSaveProject()
{
    const QString name =
        FProject->FileName.isEmpty() ? QStringLiteral("[untitled]") : FProject->FileName;
    return FQuestions->ConfirmSave(tr("The project %1 has changed.\n\nDo you want to save the "
                                      "changes?")
                                       .arg(name));
}

bool TdtmProjectManager::CanCloseProject()
{
    bool result = true;
    if (FProject->Modified && !AutoSaveProject()) {
        switch (PromptSaveProject()) {
        case QMessageBox::Yes:
            // A save that fails keeps the project open: closing would lose it.
            try {
                result = SaveCurrentProject();
            } catch (const std::exception &e) {
                FQuestions->ShowError(
                    tr("Error while saving project file:\n%1").arg(QString::fromUtf8(e.what())));
                result = false;
            }
            break;
        case QMessageBox::No:
            result = true;
            break;
        default:
            result = false;
            break;
        }
    }
    if (result) {
        FLRUManager->SaveToConfiguration();
        if (ConfigManager) {
            ConfigManager->WriteConfigItem(ConfigManager->General());
        }
    }
    return result;
}

void TdtmProjectManager::CloseProject()
{
    if (CanCloseProject()) {
        NewProject(false);
    }
}

bool TdtmProjectManager::HasProject()
{
    return !FProject->FileName.isEmpty() || FProject->Modified || FProject->ItemCount() > 0;
}

bool TdtmProjectManager::EditProjectProperties()
{
    TfrmProjectProperties dialog(DialogOwner());
    dialog.SetData(FProject->Description, FProject->Root()->Filters,
                   [this](const QString &Description, const QStringList &Filters) {
                       SetDescription(Description);
                       FProject->Root()->Filters = Filters;
                   });
    if (!FQuestions->RunDialog(dialog)) {
        return false;
    }
    AutoSaveProject();
    UpdateTitle();
    return true;
}

// --- items ----------------------------------------------------------------------------------

void TdtmProjectManager::AddConnectionToFolder(TProjectFolder *AFolder)
{
    TfrmProjectConnection dialog(DialogOwner(), false);
    if (!FQuestions->RunDialog(dialog)) {
        return;
    }
    auto connection = std::make_unique<TProjectConnection>(AFolder);
    connection->Color = dialog.ConnectionColor();
    connection->ConnectAs = dialog.ConnectAs();
    connection->DatabaseName = dialog.DatabaseName();
    connection->Description = dialog.Description();
    connection->DirectMode = dialog.DirectMode();
    connection->Password = dialog.Password();
    connection->RememberPassword = dialog.RememberPassword();
    connection->UserName = dialog.UserName();
    TProjectConnection *item = connection.get();
    AFolder->AddItem(std::move(connection));
    ProjectChanged(item);
    AutoSaveProject();
}

void TdtmProjectManager::AddFilesToFolder(TProjectFolder *AFolder)
{
    const QStringList files = FQuestions->AskAddFiles(AddFilesStartFolder());
    for (const QString &file : files) {
        FLastAddedFileFolder = QFileInfo(file).absolutePath();
        AddFileToFolder(AFolder, QFileInfo(file).absoluteFilePath(), FileTypeOfName(file));
    }
    if (!files.isEmpty()) {
        ProjectChanged(AFolder);
        AutoSaveProject();
    }
}

void TdtmProjectManager::AddFilesToProject()
{
    AddFilesToFolder(FProject->Root());
}

void TdtmProjectManager::AddFileToFolder(TProjectFolder *AFolder, const QString &FileName,
                                         TFileType FileType)
{
    if (AFolder->ContainsFile(FileName)) {
        return;
    }
    auto file = std::make_unique<TProjectFile>(AFolder);
    file->FileName = FileName;
    file->SetFileType(FileType);
    TProjectFile *item = file.get();
    AFolder->AddItem(std::move(file));
    ProjectChanged(item);
    AutoSaveProject();
}

void TdtmProjectManager::AddFileToProject(const QString &FileName, TFileType FileType)
{
    AddFileToFolder(FProject->Root(), FileName, FileType);
}

void TdtmProjectManager::AddFolderToFolder(TProjectFolder *AFolder)
{
    TfrmProjectFolder dialog(DialogOwner());
    dialog.freFileFilter->SetFilters(FProject->Root()->Filters);
    if (!FQuestions->RunDialog(dialog)) {
        return;
    }
    auto folder = std::make_unique<TProjectFolder>(AFolder);
    dialog.GetData(*folder);
    TProjectFolder *item = folder.get();
    AFolder->AddItem(std::move(folder));
    item->Refresh();
    ProjectChanged(item);
    AutoSaveProject();
}

void TdtmProjectManager::AddFolderToProject()
{
    AddFolderToFolder(FProject->Root());
}

void TdtmProjectManager::AddItemToFolder(TProjectFolder *AFolder,
                                         std::unique_ptr<TProjectItem> AItem)
{
    TProjectItem *item = AItem.get();
    item->SetFolder(AFolder);
    AFolder->AddItem(std::move(AItem));
    AFolder->Refresh();
    ProjectChanged(item);
    AutoSaveProject();
}

bool TdtmProjectManager::EditProjectConnection(TProjectConnection *AConnection)
{
    TfrmProjectConnection dialog(DialogOwner(), false);
    dialog.SetUserName(AConnection->UserName);
    dialog.SetRememberPassword(AConnection->RememberPassword);
    dialog.SetPassword(AConnection->Password);
    dialog.SetDatabaseName(AConnection->DatabaseName);
    dialog.SetConnectAs(AConnection->ConnectAs);
    dialog.SetDirectMode(AConnection->DirectMode);
    dialog.SetConnectionColor(AConnection->Color);
    dialog.SetDescription(AConnection->Description);
    if (!FQuestions->RunDialog(dialog)) {
        return false;
    }
    AConnection->UserName = dialog.UserName();
    AConnection->RememberPassword = dialog.RememberPassword();
    AConnection->Password = dialog.Password();
    if (!AConnection->Password.isEmpty() || !AConnection->RememberPassword) {
        AConnection->UnreadablePassword.clear();
    }
    AConnection->DatabaseName = dialog.DatabaseName();
    AConnection->ConnectAs = dialog.ConnectAs();
    AConnection->DirectMode = dialog.DirectMode();
    AConnection->Color = dialog.ConnectionColor();
    AConnection->Description = dialog.Description();
    ProjectChanged(AConnection);
    AutoSaveProject();
    return true;
}

bool TdtmProjectManager::EditProjectFile(TProjectFile *AFile)
{
    if (AFile->AutoAdded) {
        return false;
    }
    TfrmProjectFile dialog(DialogOwner());
    dialog.SetFileName(AFile->FileName);
    dialog.SetFileType(AFile->FileType());
    if (!FQuestions->RunDialog(dialog)) {
        return false;
    }
    AFile->SetFileType(dialog.FileType());
    ProjectChanged(AFile);
    AutoSaveProject();
    return true;
}

bool TdtmProjectManager::EditProjectFolder(TProjectFolder *AFolder)
{
    if (AFolder->AutoAdded) {
        return false;
    }
    TfrmProjectFolder dialog(DialogOwner());
    dialog.SetData(*AFolder);
    if (!FQuestions->RunDialog(dialog)) {
        return false;
    }
    dialog.GetData(*AFolder);
    AFolder->Refresh();
    ProjectChanged(AFolder);
    AutoSaveProject();
    return true;
}

void TdtmProjectManager::RemoveItem(TProjectItem *Item)
{
    if (!Item || Item == FProject->Root()) {
        return;
    }
    TProjectFolder *folder = Item->Folder() ? Item->Folder() : FProject->Root();
    if (folder->IndexOf(Item) < 0) {
        return;
    }
    folder->DeleteItem(Item);
    // The receivers only compare the removed item; it is gone.
    ProjectChanged(Item);
    AutoSaveProject();
}

void TdtmProjectManager::RemoveConnection(TProjectItem *Item)
{
    RemoveItem(Item);
}

void TdtmProjectManager::RemoveFile(TProjectItem *Item)
{
    RemoveItem(Item);
}

void TdtmProjectManager::RemoveFolder(TProjectItem *Item)
{
    RemoveItem(Item);
}

void TdtmProjectManager::MoveItemIntoFolder(TProjectItem *AItem, TProjectFolder *AFolder)
{
    if (!AItem || !AFolder || AFolder == FProject->Root() || AItem == FProject->Root() ||
        AFolder->AutoScan()) {
        return;
    }
    TProjectFolder *from = AItem->Folder();
    AFolder->MoveItemIntoFolder(AItem);
    if (AItem->Folder() != from) {
        ProjectChanged(FProject->Root());
        AutoSaveProject();
    }
}

void TdtmProjectManager::SortFolderItems(TProjectFolder *AFolder)
{
    AFolder->SortItems();
}

bool TdtmProjectManager::FileInProject(const QString &FileName)
{
    return FProject->Root()->ContainsFile(FileName);
}

bool TdtmProjectManager::HasConnectionFolder()
{
    return FProject->Root()->GetConnectionFolder() != nullptr;
}

void TdtmProjectManager::AddConnectionToConnectionFolder(const TProjectConnectionData &Connection)
{
    TProjectFolder *folder = FProject->Root()->GetConnectionFolder();
    if (!folder) {
        throw std::runtime_error(
            tr("The project has no folder that can take connections.").toStdString());
    }
    auto item = std::make_unique<TProjectConnection>(folder);
    item->UserName = Connection.UserName;
    item->Password = Connection.Password;
    item->DatabaseName = Connection.DatabaseName;
    item->Description = Connection.Description;
    item->ConnectAs = TOracleConnectAs(Connection.ConnectAs);
    item->Color = Connection.Color;
    item->DirectMode = Connection.DirectMode;
    item->RememberPassword = Connection.RememberPassword;
    AddItemToFolder(folder, std::move(item));
}

TFileType TdtmProjectManager::FileTypeOfName(const QString &FileName)
{
    const QString suffix = QFileInfo(FileName).suffix();
    if (suffix.compare(u"butx", Qt::CaseInsensitive) == 0) {
        return ftUnitTest;
    }
    if (suffix.compare(u"bdx", Qt::CaseInsensitive) == 0) {
        return ftDiagram;
    }
    return ftSQL;
}

QString TdtmProjectManager::AddFilesStartFolder() const
{
    QStringList candidates{FLastAddedFileFolder};
    if (!FProject->FileName.isEmpty()) {
        candidates << QFileInfo(FProject->FileName).absolutePath();
    }
    if (ConfigManager) {
        candidates << ConfigManager->StandardEditor()->SQLEditor->SavePath
                   << ConfigManager->StandardEditor()->PLSQLEditor->SavePath;
    }
    candidates << ProjectDocumentsFolder();
    return ProjectExistingFolder(candidates);
}

// --- internals ------------------------------------------------------------------------------

void TdtmProjectManager::ProjectChanged(TProjectItem *Item)
{
    FProject->Modified = true;
    UpdateTitle();
    emit OnProjectChange(Item, Item == FProject->Root());
}

bool TdtmProjectManager::AutoSaveProject()
{
    if (!ProjectsSettings()->AutoSave || FProject->FileName.isEmpty()) {
        return false;
    }
    try {
        SaveProject(FProject->FileName);
        return true;
    } catch (const std::exception &e) {
        FQuestions->ShowError(
            tr("Error while saving project file:\n%1").arg(QString::fromUtf8(e.what())));
        return false;
    }
}

void TdtmProjectManager::UpdateTitle()
{
    UpdateActions();
    if (!FTitleLabel) {
        return;
    }
    QFont font = FTitleLabel->font();
    font.setBold(FProject->Modified);
    FTitleLabel->setFont(font);
    QString text;
    if (FProject->FileName.isEmpty()) {
        text = tr("[untitled]");
        FTitleLabel->setToolTip(tr("New project"));
    } else {
        text = QFileInfo(FProject->FileName).fileName();
        FTitleLabel->setToolTip(QDir::toNativeSeparators(FProject->FileName));
    }
    if (!FProject->Description.isEmpty()) {
        text += QStringLiteral(" - ") + FProject->Description;
    }
    FTitleLabel->setText(text);
}

void TdtmProjectManager::UpdateActions()
{
    if (auto *form = qobject_cast<TfrmMain *>(FMainForm.data())) {
        form->acFileCloseProject->setEnabled(HasProject());
    }
}

TdtmProjectLoader &TdtmProjectManager::Loader()
{
    if (auto *loader = dynamic_cast<TdtmProjectLoader *>(dtmProjectLoader)) {
        return *loader;
    }
    if (!FOwnLoader) {
        FOwnLoader = std::make_unique<TdtmProjectLoader>();
    }
    return *FOwnLoader;
}

QWidget *TdtmProjectManager::DialogOwner() const
{
    if (FMainForm) {
        return FMainForm;
    }
    return QApplication::activeWindow();
}

void RegisterProjectManager()
{
    TSeam<TProjectLoaderSeam>::SetFactory([] { return std::make_unique<TdtmProjectLoader>(); });
    TSeam<TProjectManagerSeam>::SetFactory([] { return std::make_unique<TdtmProjectManager>(); });
    RegisterProjectTemplate();
    RegisterNavigator();
    RegisterQuickLaunch();
    RegisterModuleTaskbar();
}
