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

    bool QueryRunning() const { return FQueryRunning; }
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

    bool FQueryRunning = false;
    int FEditorLinesCount = 0;
    // Script line at which the element now running starts, and the editor line before the
    // script's first line.
    int FElementLineNr = 0;
    int FScriptLineOffset = 0;
    int FErrorLine = -1;
    int FErrorCaretPos = -1;
    int FErrorMarker = -1;
    TOracleScriptExecutor FExecutor;
};
