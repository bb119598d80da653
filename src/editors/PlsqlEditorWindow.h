#pragma once

#include "editors/FileEditorPanel.h"

#include <functional>

class QMenu;
class QToolBar;
class TfrePLSQLEdit;

// The PL/SQL editor window: a tabbed file editor whose tabs are PL/SQL editor frames on the
// window's connection, with the compile commands, the text commands and the recent files of the
// PL/SQL editor settings.
class TfrePanelPLSQLEditor : public TfrePanelStandardFileEditor
{
    Q_OBJECT
public:
    TfrePanelPLSQLEditor(QWidget *owner, TBrenvoModule *module);
    ~TfrePanelPLSQLEditor() override;

    QString GetPanelModuleName() const override { return QStringLiteral("PL/SQL editor"); }
    QString RunningCallMessage() const override;
    void RegisterMenus(const TRegisterMenuProc &registerProc) override;
    TfreStandardEdit *CreateEditorFrame() override;

    TfrePLSQLEdit *CurrentPLSQLEdit() const;
    void UpdateActions();

    QAction *acCompileObject = nullptr;
    QAction *acCompile = nullptr;
    QAction *acAutoComplete = nullptr;
    QAction *acShowColumns = nullptr;
    QAction *acShowSpecialChar = nullptr;
    QAction *acWrapText = nullptr;
    QAction *acFormatSQL = nullptr;
    QAction *acIndent = nullptr;
    QAction *acUnindent = nullptr;
    QAction *acColumnBlocks = nullptr;
    QAction *acFillBlock = nullptr;
    QAction *acUpperCase = nullptr;
    QAction *acLowerCase = nullptr;
    QAction *acInitCaps = nullptr;
    QAction *acSplit = nullptr;
    QAction *acMerge = nullptr;
    QAction *acStripComment = nullptr;
    QAction *acConvertTabs = nullptr;
    QAction *acCompletionProposal = nullptr;
    QAction *acParamsProposal = nullptr;
    QAction *acNext = nullptr;
    QAction *acPrev = nullptr;
    QAction *acSourceCompletion = nullptr;
    QAction *acSourceJumpDown = nullptr;
    QAction *acSourceJumpUp = nullptr;
    QAction *acOracleHelp = nullptr;
    QAction *acPrint = nullptr;
    QAction *acOpenLRU = nullptr;
    QAction *acAddToProject = nullptr;

    QMenu *pmuRun = nullptr;
    QMenu *pmuSearch = nullptr;
    QMenu *pmuTools = nullptr;
    QMenu *pmuEditor = nullptr;
    QMenu *pmuLRU = nullptr;
    QToolBar *tbrFile = nullptr;
    QToolBar *tbrEdit = nullptr;
    QToolBar *tbrView = nullptr;
    QToolBar *tbrBlock = nullptr;

protected:
    TFileEditorConfig *WindowConfig() const override;
    void AfterSaveFile(const QString &FileName) override;
    void AfterOpenFile(const QString &Folder) override;

private:
    void BuildActions();
    void BuildMenus();
    void BuildToolbars();
    void WithFrame(const std::function<void(TfrePLSQLEdit *)> &Proc);

    QList<QAction *> FSelectionActions;
};

// Makes the PL/SQL editor window available to its tool; the program calls it at start-up.
void RegisterPLSQLEditorPanel();
