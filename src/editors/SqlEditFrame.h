#pragma once

#include "editors/FileEditorFrame.h"
#include "editors/SourceCodeManager.h"
#include "language/ScriptExecutor.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class QAction;
class QPlainTextEdit;
class QTabWidget;
class QTimer;
class QWidget;
class TBrenvoDataset;
class TfreBrowserGridNavigator;
class TOracleManager;
class TfreExplainPlan;

// A run the SQL editor refuses before anything reaches the server.
class ESqlEditError : public std::runtime_error
{
public:
    explicit ESqlEditError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// One tab of the SQL editor window: the code editor above the pages Data, DBMS output, Script
// output and Explain plan. It runs the statement at the caret (a query into the result grid,
// anything else executed), asks for bind values, fetches server output, puts the caret on an
// Oracle error, and runs the whole text as a script with its output sorted into the two output
// pages.
class TfreSQLEdit : public TfreStandardFileEdit
{
    Q_OBJECT
public:
    // Shows the tab of FileName in the same window (opening the file when no tab has it) and
    // sets Editor to that tab's frame. Set by the SQL editor window.
    using TOpenFileHook =
        std::function<void(const QString &FileName, TfreSQLEdit *&Editor, bool PreserveCurrent)>;

    explicit TfreSQLEdit(QWidget *owner = nullptr);
    ~TfreSQLEdit() override;

    // The name of the shared statement history list of the SQL editors.
    static QString HistoryListName() { return QStringLiteral("SQL"); }
    static QString HistoryFileName() { return QStringLiteral("brenvo_sqlhistory.xml"); }

    // Runs the statement at the caret (or the selection).
    void Run(QAction *CancelAction = nullptr);
    // Runs slScript, or the whole editor text when it is null, as a script; slDefines holds the
    // caller's NAME=VALUE substitution values, read before and updated after the run.
    void RunScript(QAction *CancelAction, const QStringList *slScript, QStringList *slDefines);
    // Shows the plan of the statement at the caret on the Explain plan page.
    void ExplainPlan();
    // The "SQL statement history" dialog; a chosen statement replaces the selection.
    void RunHistory();
    void PasteHistoryStatement(QObject *Sender);

    void Reset() override;
    void SetConnection(TConnID Value) override;
    QString GetDescriptiveCaption() override;
    // Whether the text still holds the statement run last.
    bool TextHoldsLastStatement() const;
    QStringList GetExecuteText(int &iStart, bool bStripSemicolon) override;
    bool SourceIsModified() override;
    void NotifySettingsChanged() override;

    // The host-language form of the statement at the caret goes to the clipboard; the reverse
    // turns such code at the caret back into SQL in place.
    void MakeCodeStatement();
    void StripCodeStatement();
    void FormatSQLTemplate() {}
    // The result rows through the data export; printing them is not offered yet.
    void ExportData(bool Print);

    // A text whose first word is DESC up to DESCRIBE (4 to 8 letters).
    static bool IsDescribeCommand(const QString &Text);
    // The object name of a DESCRIBE command.
    static QString DescribeObjectName(const QString &Text);
    // A CREATE of a stored PL/SQL unit (function, procedure, package, trigger, type, library,
    // Java source): its final semicolon belongs to the unit.
    static bool IsCreatePLSQLUnit(const QString &Text);
    // The elapsed-time text of the status bar for a duration in milliseconds.
    static QString ExecuteTimeText(qint64 Msecs);
    // Line number and column of an Oracle message's "line L, column C:" part; false without.
    static bool ErrorPositionOfMessage(const QString &Msg, int &Line, int &Col);

    TOpenFileHook OpenFile;

    // Components, named as the window and the tests find them.
    QTabWidget *pcOutput = nullptr;               // child
    QWidget *tsData = nullptr;                    // child
    QWidget *tsDBMSOutput = nullptr;              // child
    QWidget *tsScriptOutput = nullptr;            // child
    QWidget *tsExplainplan = nullptr;             // child
    TfreBrowserGridNavigator *bgData = nullptr;   // child
    QPlainTextEdit *mmoDBMSOutput = nullptr;      // child
    QPlainTextEdit *mmoScriptOutput = nullptr;    // child
    TfreExplainPlan *eppPlan = nullptr;           // child
    QAction *acDBMSOutput = nullptr;              // child
    QAction *acScriptOutput = nullptr;            // child
    QAction *acCopyDBMSOutput = nullptr;          // child
    QAction *acCopyScriptOutput = nullptr;        // child
    QAction *acClearDBMSOutput = nullptr;         // child
    QAction *acClearScriptOutput = nullptr;       // child
    QAction *acPrintDBMSOutput = nullptr;         // child
    QAction *acPrintScriptOutput = nullptr;       // child
    QAction *acPrintDataset = nullptr;            // child

    QString RunningCallMessage() const override;
    QString LastStatement() const { return FLastStatement; }
    QString LastFunctionFeedback() const { return FLastFunctionFeedback; }
    int OracleErrorCount() const { return FOracleErrorCount; }
    bool ScriptCancelled() const { return FCancelScript; }
    // Line (1-based) of the element of a script that runs now, or of the last statement run.
    int ExecuteStartLine() const { return FExecuteStartLine; }
    // The 0-based editor line holding the execute-position mark, or -1.
    int ExecuteMarkLine() const;
    TOracleScriptExecutor &ScriptExecutor() { return FExecutor; }

    void acDBMSOutputExecute();
    void acScriptOutputExecute();
    void acClearDBMSOutputExecute();
    void acClearScriptOutputExecute();
    void acCopyDBMSOutputExecute();
    void acCopyScriptOutputExecute();
    void acPrintDBMSOutputExecute();
    void acPrintScriptOutputExecute();
    // The file of the last print page of this frame, reused by the next print.
    const QString &PrintFilename() const { return FPrintFilename; }
    bool ExportRunning() const { return FExportRunning; }
    void CancelScriptExecute();

protected:
    void resizeEvent(QResizeEvent *Event) override;

private:
    // The steps of a statement run.
    bool AskParameterValues(const QStringList &Lines);
    void ShowParameterValues(const QStringList &Lines);
    void FetchDBMSOutput();
    void DescribeObject(const QString &Text);
    void UpdateStatusPanels();
    void MoveCaretToError(TfreSQLEdit *Target, int StartLine);

    // The execute-position mark of the script editor.
    void MarkExecuteLine(int Line1);
    void ClearExecuteMarks();
    void ShowExecutePosition();

    // The script executor's events.
    void ScriptBeforeExecute(const QString &FileName, int LineNr, bool &GoOn);
    void ScriptAfterExecute(bool &GoOn);
    void ScriptOracleError(const QString &Msg, const QString &FileName, int LineNr, bool &GoOn);
    void ScriptOutput(const QString &Line, TScriptOutputType OutputType);
    void ScriptDefineValue(const QString &AName, QString &AValue, bool &Continue);
    // After a script: the last server output and error, and the caret on that error.
    void ScriptCleanUp(TOracleManager *Manager, QStringList &Lines);
    void JumpToErrorPosition(const QString &Msg, int StartLine);
    void CopyOutputToScriptEditor();
    void CallOpenFile(const QString &FileName);
    static void AppendToMemo(QPlainTextEdit *Memo, const QStringList &Lines);
    // Script output waits here until it is shown in its page.
    void QueueOutput(QPlainTextEdit *Memo, const QStringList &Lines);
    void FlushScriptOutput();
    static void AppendTextToMemo(QPlainTextEdit *Memo, const QString &Text);

    bool FScriptRunning = false;
    bool FExportRunning = false;
    QString FPrintFilename;
    bool FCancelScript = false;
    double FExecuteTime = -1; // in days, as the Oracle manager reports it; -1: none
    int FLastDBMSOutLineCount = 0;
    int FLastScriptOutLineCount = 0;
    QString FLastScriptFileName;
    QString FLastFunctionFeedback;
    QString FLastStatement;
    int FOracleErrorCount = 0;
    int FScriptErrorLine = 0; // line of the editor's script that could not be read, or 0
    bool FScriptIgnoreErrors = false;
    QPointer<TfreSQLEdit> FScriptEditor;
    QStringList FScriptDefines;
    int FExecuteStartLine = 0;
    int FLastExecuteStartLine = 0;
    int FExecuteMarker = -1;
    bool FShownDBMSLines = false;
    TOracleScriptExecutor FExecutor;
    TSourceCodeManager FSourceCodeManager;
    struct TPendingOutput {
        QPointer<QPlainTextEdit> Memo;
        QStringList Lines;
    };
    QList<TPendingOutput> FPendingOutput;
    QElapsedTimer FOutputClock;
    QElapsedTimer FPumpClock;
    QTimer *FOutputTimer = nullptr; // child
};
