#pragma once

#include "editors/FileEditorFrame.h"
#include "language/ScriptExecutor.h"

class QAction;
class QCheckBox;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TfrePLSQLNavigator;

// One tab of the PL/SQL editor window: stored PL/SQL source beside its outline, compiled as a
// whole or unit by unit through the frame's own script executor, with the compilation errors
// listed below the editor and a jump to each error's position.
class TfrePLSQLEdit : public TfreStandardFileEdit
{
    Q_OBJECT
public:
    explicit TfrePLSQLEdit(QWidget *owner = nullptr);
    ~TfrePLSQLEdit() override;

    // Compiles the whole text, or with SelectedObject only the top-level unit at the caret.
    void CompileSource(bool SelectedObject);
    // The entry of the error list (or the nearest one above it that names a unit) as a caret
    // position; nothing without such an entry.
    void JumpToErrorItem(QTreeWidgetItem *Item);

    void AfterLoad() override;
    void SetConnection(TConnID Value) override;
    bool SourceIsModified() override;
    QString RunningCallMessage() const override;
    QStringList GetExecuteText(int &iStart, bool bStripSemicolon) override;
    void NotifySettingsChanged() override;
    // Besides the aliases of the unit at the caret: its parameters, variables and cursor
    // columns.
    void GetTableShortcuts(const QString &Word, QStringList &List, TProposalType AType,
                           QStringList &AList) override;
    // Formatting keeps the editor's marks (bookmarks and the like) on their line numbers.
    void FormatText(TFormatMode Mode) override;
    // With element numbering, line numbers count from the first line of the top-level unit at
    // the caret, as the gutter shows them.
    int GetCurrentLineNr() override;
    void GotoLine(int LineNr) override;

    // The member of the counterpart unit (package and package body, type and type body) that
    // matches Item: by kind, name and header, or ByNameAndOverload by name and overload number.
    // Counterpart gets the counterpart unit when there is one.
    TPLSQLItem *FindCounterpart(TPLSQLItem *Item, bool ByNameAndOverload,
                                TPLSQLItem **Counterpart = nullptr) const;
    // Caret to the counterpart of the member at the caret (declaration and implementation).
    void SourceJumpTo();
    // Adds the counterpart of the member at the caret that the other unit lacks: a declaration
    // in the package, a stub in the body.
    void CompleteSource();

    // The error code an error message names (PLS-00103, ORA-00942), empty when it names none.
    static QString ErrorCodeOfMessage(const QString &Message);
    // Looks the error code of the selected error entry up in the documentation.
    void HelpOnError();

    // The first line of the top-level unit at the caret, 1 for the first unit or none.
    int ElementStartLine() const;
    // The gutter text of an editor line (from 1) with element numbering on.
    QString GutterText(int Line) const;
    bool ShowElementLineNrs() const { return FShowElementLineNrs; }

    // The editor line (from 1) painted as the error line, -1 for none.
    int ErrorLine() const { return FErrorLine; }
    TOracleScriptExecutor &ScriptExecutor() { return FExecutor; }
    TfrePLSQLNavigator *Navigator() const { return pnrSource; }
    // The outline rebuilt from the editor text.
    void ParseSource();

    TfrePLSQLNavigator *pnrSource = nullptr;   // child
    QSplitter *strVert = nullptr;              // child
    QTreeWidget *lvErrors = nullptr;           // child
    QWidget *pnlCompilerOptions = nullptr;     // child
    QCheckBox *chkEnableWarnings = nullptr;    // child
    QAction *acHelpOnError = nullptr;          // child
    QAction *acJumpToError = nullptr;          // child
    QMenu *pmuErrors = nullptr;                // child

private:
    void AddErrorLines(int Row, int Col, const QString &Text);
    void LoadObjectErrors(const QString &Owner, const QString &Name, const QString &ObjectType);
    void GotoErrorPosition(int Line, int Col);
    void ClearErrorLine();
    void ScriptOutput(const QString &Line, TScriptOutputType OutputType);
    void UpdateSelectionPanel();
    void UpdateGutter();
    // Gutter texts of every editor line (index 0 is line 1).
    QStringList GutterTexts() const;

    int FEditorLinesCount = 0;
    // Script line at which the element now running starts, and the editor line before the
    // script's first line.
    int FElementLineNr = 0;
    int FScriptLineOffset = 0;
    int FErrorLine = -1;
    int FErrorCaretPos = -1;
    int FErrorMarker = -1;
    int FErrorIndicator = -1;
    bool FShowElementLineNrs = true;
    TOracleScriptExecutor FExecutor;
};
