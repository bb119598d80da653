#pragma once

#include "core/Seams.h"

#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QDialog;
class QLabel;
class QMenu;
class TdtmProjectLoader;
class TLRUManager;
class TProject;
class TProjectConnection;
class TProjectFile;
class TProjectFolder;
class TProjectItem;

// The questions the project manager asks the user. The default asks through message boxes and
// file dialogs; tests answer them.
class TProjectQuestions
{
public:
    virtual ~TProjectQuestions() = default;
    // The save question with Yes, No and Cancel.
    virtual QMessageBox::StandardButton ConfirmSave(const QString &Text);
    // "New project": the description, nothing on Cancel.
    virtual std::optional<QString> AskDescription();
    // "Save project" / "Open project" / "Add files to project": empty on Cancel.
    virtual QString AskSaveFileName(const QString &StartFileName);
    virtual QString AskOpenFileName(const QString &StartFolder);
    virtual QStringList AskAddFiles(const QString &StartFolder);
    // One of the item dialogs, filled; true on OK.
    virtual bool RunDialog(QDialog &Dialog);
    virtual void ShowError(const QString &Text);
};

// The open project: new, open, save, close, the recent projects, the title label and the item
// dialogs. Every project that replaces the current one is asked for first (CanCloseProject), and a
// project file that fails to load replaces nothing.
class TdtmProjectManager : public QObject, public TProjectManagerSeam
{
    Q_OBJECT
public:
    explicit TdtmProjectManager(QObject *AOwner = nullptr);
    ~TdtmProjectManager() override;

    void SetQuestions(std::unique_ptr<TProjectQuestions> Questions);
    TProjectQuestions &Questions() const { return *FQuestions; }

    // Set-up, in this order.
    void RegisterProjectTitle(QLabel *ATitleLabel) override;
    void RegisterReopenMenu(QMenu *AMenuItem);
    void Initialize() override;
    void AttachMainWindow(TfrmMain *form) override;

    TProject *Project() const { return FProject.get(); }
    TProjectFolder *ProjectRoot() const;
    QString Description() const;
    void SetDescription(const QString &Value);
    QString FileName() const;
    bool GetModified() override;
    int ItemCount() const;
    TProjectItem *GetItem(int I) const;
    QStringList *TableShortcutList() override;
    QString LastSQLEditorSavePath() const;
    void SetLastSQLEditorSavePath(const QString &Value);
    QString LastPLSQLEditorSavePath() const;
    void SetLastPLSQLEditorSavePath(const QString &Value);
    TLRUManager *LRUManager() const { return FLRUManager; }

    // Project life.
    void NewProject(bool PromptProperties) override;
    // Asks about the current project, then loads FileName; throws when the file cannot be read,
    // and then leaves the current project as it was. False when the user kept the current one.
    bool OpenProject(const QString &FileName, bool ConnectionRelated);
    void OpenProject(const QString &FileName) override;
    bool OpenConnectionProject(const QString &FileName) override;
    // The Reopen menu's entries: as OpenProject, with a failure shown.
    void ReopenProject(const QString &FileName);
    void OpenProjectDialog();
    void SaveProject(const QString &FileName);
    void SaveProjectDialog();
    bool SaveCurrentProject() override;
    int PromptSaveProject() override;
    bool CanCloseProject() override;
    void CloseProject();
    bool HasProject() override;
    bool ProjectsAvailable() const override { return true; }
    bool EditProjectProperties();

    // Items.
    void AddConnectionToFolder(TProjectFolder *AFolder);
    void AddFilesToFolder(TProjectFolder *AFolder);
    void AddFilesToProject();
    void AddFileToFolder(TProjectFolder *AFolder, const QString &FileName, TFileType FileType);
    void AddFileToProject(const QString &FileName, TFileType FileType) override;
    void AddFolderToFolder(TProjectFolder *AFolder);
    void AddFolderToProject();
    void AddItemToFolder(TProjectFolder *AFolder, std::unique_ptr<TProjectItem> AItem);
    bool EditProjectConnection(TProjectConnection *AConnection);
    bool EditProjectFile(TProjectFile *AFile);
    bool EditProjectFolder(TProjectFolder *AFolder);
    void RemoveConnection(TProjectItem *Item);
    void RemoveFile(TProjectItem *Item);
    void RemoveFolder(TProjectItem *Item);
    void MoveItemIntoFolder(TProjectItem *AItem, TProjectFolder *AFolder);
    void SortFolderItems(TProjectFolder *AFolder);
    bool FileInProject(const QString &FileName) override;
    bool HasConnectionFolder() override;
    void AddConnectionToConnectionFolder(const TProjectConnectionData &Connection) override;

    // The type a file added by name gets from its extension.
    static TFileType FileTypeOfName(const QString &FileName);
    // Where the add-files dialog starts.
    QString AddFilesStartFolder() const;

signals:
    // Item is the changed item (a removed one only to compare); RefreshTree when the root changed.
    void OnProjectChange(TProjectItem *Item, bool RefreshTree);

private:
    void ProjectChanged(TProjectItem *Item);
    bool AutoSaveProject();
    void UpdateTitle();
    void UpdateActions();
    void RemoveItem(TProjectItem *Item);
    TdtmProjectLoader &Loader();
    QWidget *DialogOwner() const;

    std::unique_ptr<TProject> FProject;
    std::unique_ptr<TProjectQuestions> FQuestions;
    std::unique_ptr<TdtmProjectLoader> FOwnLoader;
    TLRUManager *FLRUManager = nullptr; // owned as a child
    QPointer<QLabel> FTitleLabel;
    QPointer<QMenu> FReopenMenu;
    QPointer<QWidget> FMainForm; // the TfrmMain
    QString FLastAddedFileFolder;
};

// Installs the project loader and manager in place of the null ones and puts the project template
// into "New".
void RegisterProjectManager();
