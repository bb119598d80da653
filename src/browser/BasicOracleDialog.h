#pragma once

#include "core/BasicForms.h"
#include "core/CoreTypes.h"
#include "language/ScriptExecutor.h"
#include "oracle/QueryFactory.h"

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <stdexcept>

class QAction;
class QComboBox;
class QFileDialog;
class QPlainTextEdit;
class QTabWidget;
class QToolBar;
class TBrenvoDataset;
class TfreBasicSqlViewer;

// A missing or wrong choice in a tool dialog's options: its message is shown and nothing runs.
class EToolDialogError : public std::runtime_error
{
public:
    explicit EToolDialogError(const QString &AMessage)
        : std::runtime_error(AMessage.toStdString()), FMessage(AMessage)
    {
    }
    QString Message() const { return FMessage; }

private:
    QString FMessage;
};

// Base of the administration dialogs. A derived dialog collects its options on the General page
// and writes the statements they mean through BuildSQLStatement; the base shows them as a script
// on the Source page (copy, save, open in the SQL editor) and runs it statement by statement with
// the output on the Output page. OK closes the dialog only after a run without any error, so the
// caller reloads what it shows exactly when the change was made.
class TfrmBasicOracleDialog : public TfrmBasicOkCancelDialog
{
    Q_OBJECT
public:
    // Receives one text of the script; line breaks inside it start new lines.
    using TAddLineProc = std::function<void(const QString &Line)>;

    TfrmBasicOracleDialog(QWidget *AOwner, TConnID AConnID, const QString &ASchemaName,
                          const QString &AnObjectName);
    ~TfrmBasicOracleDialog() override;

    // The last check before a run; false stops it.
    virtual bool ConfirmExecute();
    // Writes the script of the current options; a wrong choice raises EToolDialogError.
    virtual void BuildSQLStatement(const TAddLineProc &AddProc);

    // The script the current options make, as the Source page shows it.
    QStringList BuildScript();
    // Builds the script when the Source page is not shown, then runs it (the OK button).
    void ExecuteScript();
    bool IsRunning() const { return FRunning; }
    TConnID ConnID() const { return FConnID; }
    const QString &SchemaName() const { return FSchemaName; }
    const QString &ObjectName() const { return FObjectName; }
    // The marker number that shows the running statement in the preview.
    int ExecuteMarker() const { return FExecuteMarker; }
    TOracleScriptExecutor &Executor() { return FExecutor; }

    QTabWidget *pcMain = nullptr;
    QWidget *tsGeneral = nullptr;
    QWidget *tsSource = nullptr;
    QWidget *tsOutput = nullptr;
    QPlainTextEdit *mmoOutput = nullptr;
    TfreBasicSqlViewer *bsrPreview = nullptr;
    QAction *acScriptSave = nullptr;
    QAction *acScriptCopy = nullptr;
    QAction *acOpenInSQLEditor = nullptr;
    QAction *acScriptCancel = nullptr;
    QAction *acOutputSave = nullptr;
    QAction *acOutputCopy = nullptr;
    QFileDialog *sdSource = nullptr;
    QFileDialog *sdOutput = nullptr;

public slots:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    // Called once a run has ended (Clean: no error, not stopped), before a clean run closes the
    // dialog; a dialog reports here what the run did.
    virtual void AfterRun(bool Clean) { (void)Clean; }

    // A dictionary query of the query factory, opened on the dialog's connection.
    std::unique_ptr<TBrenvoDataset> OpenDictionary(TOracleFactoryQueryClass QueryClass,
                                                   const QString &ASchemaName,
                                                   const QString &AnObjectName,
                                                   const QStringList &CustomInfo = {});
    // One column of every row of a dictionary query.
    QStringList DictionaryValues(TOracleFactoryQueryClass QueryClass, const QString &ASchemaName,
                                 const QString &AnObjectName, const QString &Column,
                                 const QStringList &CustomInfo = {});
    // Runs Body and shows an error it raises; false when it raised one.
    bool Guarded(const std::function<void()> &Body);

    // Keyword text in the formatter's keyword letter case.
    static QString Kw(const QString &Keywords);
    // A name from the dictionary as a script writes it: bare when Oracle reads it back so, else
    // in double quotes.
    static QString DictName(const QString &Name);
    // The Oracle name a user typed into an edit (see TypedOracleName): EmptyMessage when nothing
    // was typed, the name rule's message when the text is no name.
    static QString TypedName(const QString &Text, const QString &EmptyMessage);

    bool FCancelScript = false;
    TConnID FConnID = NoConnection;
    QString FObjectName;
    QString FSchemaName;
    TSQLLines FSQL;
    bool FScriptIgnoreErrors = false;
    bool FUseDBAViews = false;

private:
    void AddPreviewLine(const QString &Line);
    void RefreshPreview();
    QString MaskedPreviewText() const;
    void ShowPreview();
    void RunScript();
    void ScriptBeforeExecute(int LineNr, bool &GoOn);
    void ScriptAfterExecute(bool &GoOn);
    void ScriptOracleError(int ErrorCode, const QString &Msg, bool &GoOn);
    void ScriptOutput(const QString &Line, TScriptOutputType OutputType);
    void FlushOutput();
    void SaveLines(QFileDialog *Dialog, const QString &Text);
    void OpenInSQLEditor();
    void CancelScript();

    TOracleScriptExecutor FExecutor;
    // The script as written, passwords in clear: this is what runs, never what is shown.
    QStringList FPreviewLines;
    bool FPreviewComplete = false;
    QElapsedTimer FPumpClock;
    QStringList FPendingOutput;
    int FMarkedLine = -1;
    int FPendingMarkLine = -1; // the statement announced last; marked when the window is painted
    void ShowExecuteMarker();
    int FExecuteMarker = -1;
    bool FRunning = false;
};
