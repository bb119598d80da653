#pragma once

#include "core/MainMenu.h"
#include "editors/TabbedEditorPanel.h"

#include <QPoint>
#include <QStringList>

class QHBoxLayout;
class QTimer;
class QToolBar;

class QFileDialog;
class QMenu;
class QMimeData;
class TLRUManager;
class TConfigStringList;
class TFileEditorConfig;

// A tabbed editor window of text files: new, open, save, save as, save all, close, recent files,
// dropped files, find and replace, go to line, the Edit menu's commands, a template menu, and a
// check of every file's time stamp whenever the window or the program is activated.
class TfrePanelStandardFileEditor : public TfrePanelStandardEditor, public TStandardFileEditorMenus
{
    Q_OBJECT
public:
    TfrePanelStandardFileEditor(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelStandardFileEditor() override;

protected:
    // The toolbar area: two rows under each other, two bars to a row, in the order they are made.
    QWidget *BeginToolbarRows();
    QToolBar *AddToolbar(const char *name);
    // Ends the rows and puts the area into the window's dock.
    void EndToolbarRows();

public:

    QString GetPanelCaption() const override;
    void Activate() override;
    void AfterActivate() override;
    void ApplicationActivate() override;
    bool CloseQuery() override;
    bool CanCloseFile(int Index) override;
    void CloseThisFile(TfreStandardEdit *Edit) override;
    TfreStandardEdit *CreateNewEditor() override;
    TfreStandardEdit *OpenThisFile(const QString &FileName) override;

    // TStandardFileEditorMenus
    TFileActions FileActions() const override;
    void BuildReopenMenu(QMenu *menu) override;

    // False (after telling the user and showing its tab) when a tab shows the file already.
    bool AllowOpenFile(const QString &FileName);
    // Opens without the already-open question; PreserveCurrent shows the previous tab again.
    void OpenFile(const QString &FileName, bool PreserveCurrent);
    // Asks to reload every file whose time stamp changed on disk since it was read or saved.
    void CheckFileAge();
    void BuildTemplateMenu(TBrenvoModule *AModule);

    // Saves the tab (Save As for a text without a file); false when Save As was cancelled.
    bool SaveFile(int Index);
    bool SaveFileAs(int Index);
    void SaveAllFiles();
    void CloseOtherFiles();
    TLRUManager *LRUManager() const { return FLRUManager; }

    // Time stamps closer than this count as the same.
    static constexpr qint64 FileAgeToleranceMsecs = 500;
    static bool FileAgeDiffers(const QDateTime &Stored, const QDateTime &OnDisk);

    QAction *acNewFile = nullptr;
    QAction *acOpenFile = nullptr;
    QAction *acSaveFile = nullptr;
    QAction *acSaveFileAs = nullptr;
    QAction *acCloseFile = nullptr;
    QAction *acCloseCurrentFile = nullptr;
    QAction *acSaveAllFiles = nullptr;
    QAction *acCloseOtherFiles = nullptr;
    QAction *acFind = nullptr;
    QAction *acFindNext = nullptr;
    QAction *acReplace = nullptr;
    QAction *acGotoLine = nullptr;
    QAction *acUndo = nullptr;
    QAction *acRedo = nullptr;
    QAction *acCut = nullptr;
    QAction *acCopy = nullptr;
    QAction *acPaste = nullptr;
    QAction *acSelectAll = nullptr;
    QAction *acCopyFilename = nullptr;
    QAction *acCommentSelectedText = nullptr;
    QMenu *pmuTemplates = nullptr;
    QFileDialog *odgMain = nullptr;
    QFileDialog *sdgMain = nullptr;

protected:
    // For descendants with their own frame class (see TfrePanelStandardEditor).
    TfrePanelStandardFileEditor(QWidget *owner, TBrenvoModule *module, bool CreateFirstEditor);

    // The settings item of the window's kind: its save path follows the files saved and opened,
    // and it is written with the window's settings. Null for none.
    virtual TFileEditorConfig *WindowConfig() const { return nullptr; }
    // Hooks of the descendants; the base ones keep the save path of WindowConfig().
    virtual void AfterSaveFile(const QString &FileName);
    virtual void BeforeOpenFile();
    virtual void BeforeSaveFileAs(int Index) { (void)Index; }
    virtual void AfterOpenFile(const QString &Folder);
    virtual void SaveSettings();

    // Takes the recent files and the save folder from the window's settings item
    // (WindowConfig) and lists the recent files in ReopenMenu.
    void ApplyFileSettings(QMenu *ReopenMenu);
    // The tab under FStoredMousePos, or -1.
    int TabAtStoredMousePos() const;
    // Gives the tables-and-columns picker the current frame as its editor.
    void PickerFollowUp();
    void UpdateFileActions();
    // The caption is brought up to date a moment later (the text or the last statement changed).
    void RefreshCaptionSoon();

    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

    bool FInCheckFileAge = false;
    TLRUManager *FLRUManager = nullptr; // child
    QPoint FStoredMousePos{-1, -1};

private:
    void BuildFileActions();
    void acOpenFileExecute();
    void acGotoLineExecute();
    void EditCommand(QAction *Action);
    void OpenFromLRU(const QString &FileName);
    static QStringList DroppedFiles(const QMimeData *Data);
    bool FReadOnlyOpen = false;
    // Brings the window's caption up to date a moment after its text changed, once per burst of
    // typing: the caption shows the text of an untitled tab.
    QTimer *FCaptionRefresh = nullptr; // child

private:
    QWidget *FToolbarArea = nullptr;
    QHBoxLayout *FToolbarRows[2] = {nullptr, nullptr};
    int FToolbarCount = 0;
};
