#pragma once

#include "core/ModulePanel.h"
#include "editors/FileEditorFrame.h"

#include <QStringList>

class QAction;
class QLabel;
class QMenu;
class QTabWidget;
class QToolBar;
class TActionList;
class TOraHomes;

// The editor of one network configuration file: the file editor without its bottom area. Saving
// writes through symbolic links to their target and keeps the file's permissions.
class TfreLocalOracleInfoEdit : public TfreStandardFileEdit
{
    Q_OBJECT
public:
    explicit TfreLocalOracleInfoEdit(QWidget *owner = nullptr);

    void SaveToFile(const QString &FileName) override;
};

// Writes Data to FileName: a symbolic link is followed to its target, the file's permissions are
// kept, and the text goes through a temporary file beside it. When only the file, not its folder,
// may be written, the old text is first copied to BackupFolder and the file is written in place.
// Raises with the reason and leaves the file as it was when it cannot be written.
void SaveLocalConfigFile(const QString &FileName, const QByteArray &Data,
                         const QString &BackupFolder);

// The configuration folders of the client homes, "name=folder", sorted: each home's
// network/admin, else its net80/admin; a folder named by TnsAdmin is a home named "TNS_ADMIN".
QStringList LocalOracleConfigFolders(const TOraHomes &Homes, const QString &TnsAdmin);

// "Local Oracle info": the tnsnames.ora and sqlnet.ora of every Oracle client home on this
// machine, each in a tab with a text editor.
class TfrePanelLocalOracleInfo : public TfreBasicModulePanel
{
    Q_OBJECT
public:
    TfrePanelLocalOracleInfo(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelLocalOracleInfo() override;

    QString GetPanelModuleName() const override { return QStringLiteral("Local Oracle info"); }
    void NotifySettingsChanged() override;
    void RegisterMenus(const TRegisterMenuProc &registerProc) override;

    const QStringList &OraHomes() const { return slOraHomes; }
    const QStringList &Files() const { return slFiles; }
    // The editor of the active tab; null without tabs.
    TfreLocalOracleInfoEdit *CurrentEditor() const;
    TfreLocalOracleInfoEdit *EditorOf(int Tab) const;
    void UpdateActions();

    // The action handlers.
    void Save();
    void SaveAs();
    void SaveAll();
    void GotoLine();
    void NextTab();
    void PrevTab();
    void CopyFileName();

    QTabWidget *pclMain = nullptr;
    QLabel *lblNothingFound = nullptr; // shown instead of the tabs when no file was found
    QToolBar *tbrMain = nullptr;
    TActionList *altStandardFile = nullptr;
    QAction *acSave = nullptr;
    QAction *acSaveAs = nullptr;
    QAction *acSaveAll = nullptr;
    QAction *acUndo = nullptr;
    QAction *acRedo = nullptr;
    QAction *acCut = nullptr;
    QAction *acCopy = nullptr;
    QAction *acPaste = nullptr;
    QAction *acSelectAll = nullptr;
    QAction *acFind = nullptr;
    QAction *acFindNext = nullptr;
    QAction *acReplace = nullptr;
    QAction *acGotoLine = nullptr;
    QAction *acNext = nullptr;
    QAction *acPrev = nullptr;
    QAction *acCopyFileName = nullptr;
    QMenu *pmuFile = nullptr;
    QMenu *pmuSearch = nullptr;
    QMenu *pmuEdit = nullptr;
    QMenu *pmuEditor = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void BuildActions();
    void OpenFile(const QString &HomeName, const QString &FileName);
    void pclMainChange();
    void Guarded(const std::function<void()> &Body);

    QStringList slOraHomes;
    QStringList slFiles;
};

void RegisterLocalOracleInfoPanel();
