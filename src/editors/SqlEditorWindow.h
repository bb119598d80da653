#pragma once

#include "editors/FileEditorPanel.h"
#include "editors/SqlPlusStarter.h"

#include <QStringList>

#include <functional>

class QMenu;
class QToolBar;
class TfreSQLEdit;
class TfreStandardFileEdit;

// The SQL editor window: a tabbed file editor whose tabs are SQL editor frames on the window's
// connection. It holds the run, script, transaction, explain plan, history and text commands,
// the recent files of the SQL editor settings, and starts the command-line client.
class TfrePanelSQLEditor : public TfrePanelStandardFileEditor
{
    Q_OBJECT
public:
    TfrePanelSQLEditor(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelSQLEditor() override;

    QString GetPanelModuleName() const override { return QStringLiteral("SQL editor"); }
    QString RunningCallMessage() const override;
    void RegisterMenus(const TRegisterMenuProc &registerProc) override;
    TfreStandardEdit *CreateEditorFrame() override;

    // Shows the tab of FileName (opening it when no tab has it); AEditor gets the active frame.
    void CheckAndOpenFile(const QString &FileName, TfreSQLEdit *&AEditor, bool PreserveCurrent);
    TfreSQLEdit *CurrentSQLEdit() const;
    QStringList &ScriptDefines() { return FScriptDefines; }

    // The start of the command-line client; a test replaces how the process starts, how the
    // terminal is found, and the task dialog's choice.
    enum TSQLPlusChoice { spcCancel, spcRunScript = 100, spcStart = 101 };
    std::function<TSQLPlusChoice()> OnAskSQLPlusChoice;
    std::function<QString(const QString &)> OnFindExecutable;
    std::function<bool(const QStringList &Command, const QString &WorkingFolder,
                       const QProcessEnvironment &Environment)>
        OnStartProcess;
    // Builds the client start of the current tab after the checks and the save; nothing when the
    // user cancelled or the save did not succeed.
    bool PrepareSQLPlusStart(TSQLPlusStart &Start);
    void actRunScriptInSQLplusExecute();
    // The client that comes with the connection's Oracle home (brenvo-sql for the engine).
    QString DetectedSQLPlusClient() const;

    void acShowRecordCountExecute();
    void acPasteNewExecute();
    void UpdateActions();

    static QStringList CodeLanguageNames();

    QAction *acRun = nullptr;
    QAction *acCancel = nullptr;
    QAction *acRunScript = nullptr;
    QAction *actRunScriptInSQLplus = nullptr;
    QAction *acRefresh = nullptr;
    QAction *acShowRecordCount = nullptr;
    QAction *acCommit = nullptr;
    QAction *acRollback = nullptr;
    QAction *acRunHistory = nullptr;
    QAction *acExplainPlan = nullptr;
    QAction *acDataExport = nullptr;
    QAction *acPrint = nullptr;
    QAction *acAddToProject = nullptr;
    QAction *acShowColumns = nullptr;
    QAction *acConvertTabs = nullptr;
    QAction *acMakeCode = nullptr;
    QAction *acStripCode = nullptr;
    QAction *acUpperCase = nullptr;
    QAction *acLowerCase = nullptr;
    QAction *acInitCaps = nullptr;
    QAction *acIndent = nullptr;
    QAction *acUnindent = nullptr;
    QAction *acSplit = nullptr;
    QAction *acMerge = nullptr;
    QAction *acFormatText = nullptr;
    QAction *acStripComment = nullptr;
    QAction *acFormatSQL = nullptr;
    QAction *acFormatSQLTemplate = nullptr;
    QAction *acAutoComplete = nullptr;
    QAction *acColumnBlocks = nullptr;
    QAction *acFillBlock = nullptr;
    QAction *acShowSpecialChar = nullptr;
    QAction *acWrapText = nullptr;
    QAction *acOpenLRU = nullptr;
    QAction *acNext = nullptr;
    QAction *acPrev = nullptr;
    QAction *acOracleHelp = nullptr;
    QAction *acCodeLanguage = nullptr;
    QAction *acPasteNew = nullptr;
    QAction *acCompletionProposal = nullptr;
    QAction *acParamsProposal = nullptr;

    QMenu *pmuRun = nullptr;
    QMenu *pmuSearch = nullptr;
    QMenu *pmuTools = nullptr;
    QMenu *pmuData = nullptr;
    QMenu *pmuEditor = nullptr;
    QMenu *pmuTCMain = nullptr;
    QMenu *pmuLRU = nullptr;
    QMenu *pmuMakeCode = nullptr;
    QMenu *mimLanguage = nullptr;
    QToolBar *tbrRun = nullptr;
    QToolBar *tbrFile = nullptr;
    QToolBar *tbrEdit = nullptr;
    QToolBar *tbrTools = nullptr;

protected:
    TFileEditorConfig *WindowConfig() const override;
    void AfterSaveFile(const QString &FileName) override;
    void AfterOpenFile(const QString &Folder) override;
    void BeforeSaveFileAs(int Index) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolbars();
    void BuildCodeLanguageMenus();
    void WriteSettings();
    void WithSQLEdit(const std::function<void(TfreSQLEdit *)> &Proc);
    void WithFileEdit(const std::function<void(TfreStandardFileEdit *)> &Proc);

    QStringList FScriptDefines;
    QList<QAction *> FSelectionActions;
    QList<QAction *> FCodeLanguageActions;
};

// Makes the SQL editor window available to its tool (and the tables-and-columns picker to the
// editors), and lets ".sql" files named at start-up open in it; the program calls it at start-up.
void RegisterSQLEditorPanel();
// Opens FileName in a new tab of the SQL editor of ConnID, the window reused or made by the
// new-window policy. Throws std::runtime_error when the SQL editor is not available.
void OpenSQLFileInEditor(const QString &FileName, TConnID ConnID);
